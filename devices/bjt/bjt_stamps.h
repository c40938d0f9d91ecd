// The 40-row stamp table of the bipolar family, shared by the set-up (which
// reserves the elements of the rows that apply) and the load (which adds
// the values in the same order).
#pragma once

#include "devices/bjt/bjt.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// B, E, C, S external; B', E', C' intrinsic; C'' behind RC with
// quasi-saturation; Cx the node RC ends at; Sx the node the substrate
// junction ends at (B' for the lateral PNP, else C').
struct BipolarNodes {
  int b = 0, e = 0, c = 0, s = 0, bp = 0, ep = 0, cp = 0, cpp = 0, cx = 0, sx = 0;
};
// The three are read at every load of every device: defined here so that
// the load inlines them.
// The device's model has every slot of the bipolar table.
inline bool BipolarModelUsable(const CBipolarRecord& q) {
  return q.model && q.model->ModelValues.size() >= kBjtSlotCount;
}
// RCO > 0: the device has an epitaxial collector region.
inline bool BipolarQuasiSaturation(const CBipolarRecord& q) {
  return BipolarModelUsable(q) && q.model->ModelValues[kBjtRco] > 0;
}
// The nodes of a device whose quasi-saturation test is known.
inline BipolarNodes BipolarNodesOf(const CBipolarRecord& q, bool quasi) {
  BipolarNodes n;
  n.b = q.base;
  n.e = q.emitter;
  n.c = q.collector;
  n.s = q.substrate;
  n.bp = q.innerBase;
  n.ep = q.innerEmitter;
  n.cp = q.innerCollector;
  n.cpp = q.secondCollector;
  n.cx = quasi ? q.secondCollector : q.innerCollector;
  n.sx = q.modelKind == kModelLpnp ? q.innerBase : q.innerCollector;
  return n;
}
inline BipolarNodes BipolarNodesOf(const CBipolarRecord& q) { return BipolarNodesOf(q, BipolarQuasiSaturation(q)); }

// The values the table adds (gpi and gmu include the capacitance
// conductances; gcs the substrate diode's).
struct BipolarConductances {
  double gx = 0, geqbx = 0, gpi = 0, gmu = 0, gm = 0, go = 0, geqcb = 0, gcs = 0;
  double g1 = 0, g2 = 0, geqo = 0, geqw = 0;
};

// Calls f(row, column, value) for every row of the table that applies to
// the device, in table order.
// The load, which has the nodes and the quasi-saturation test already, gives
// them; the set-up takes them from the record.
template <class F>
void ForEachBipolarStamp(const CBipolarRecord& q, const BipolarNodes& n, bool quasi, const BipolarConductances& g,
                         F f) {
  const double* v = q.model->ModelValues.data();
  const bool lpnp = q.modelKind == kModelLpnp;
  const double gE = v[kBjtRe] * q.area, gC = v[kBjtRc] * q.area;
  f(n.b, n.b, g.gx + g.geqbx);
  if (gE != 0) {
    f(n.e, n.e, gE);
    f(n.e, n.ep, -gE);
    f(n.ep, n.e, -gE);
  }
  if (gC != 0) {
    f(n.c, n.cx, -gC);
    f(n.cx, n.c, -gC);
    f(n.c, n.c, gC);
    f(n.cx, n.cx, gC);
  }
  f(n.cp, n.cp, g.gmu + g.go + g.geqbx + (lpnp ? 0 : g.gcs));
  f(n.bp, n.bp, g.gx + g.gpi + g.gmu + g.geqcb + (lpnp ? g.gcs : 0));
  if (quasi) {
    f(n.cpp, n.bp, g.g1);
    f(n.cpp, n.cp, -g.g1);
    f(n.cp, n.bp, -g.g1);
    f(n.cp, n.cp, g.g1);
    f(n.cpp, n.bp, g.g2);
    f(n.cpp, n.cpp, -g.g2);
    f(n.cp, n.bp, -g.g2);
    f(n.cp, n.cpp, g.g2);
    f(n.bp, n.bp, g.geqo);
    f(n.cp, n.cp, g.geqo);
    f(n.bp, n.cp, -g.geqo);
    f(n.cp, n.bp, -g.geqo);
    f(n.bp, n.bp, g.geqw);
    f(n.cpp, n.cpp, g.geqw);
    f(n.bp, n.cpp, -g.geqw);
    f(n.cpp, n.bp, -g.geqw);
  }
  f(n.ep, n.ep, g.gpi + gE + g.gm + g.go);
  f(n.b, n.bp, -g.gx);
  f(n.cp, n.bp, g.gm - g.gmu);
  f(n.cp, n.ep, -(g.gm + g.go));
  f(n.bp, n.b, -g.gx);
  f(n.bp, n.cp, -(g.gmu + g.geqcb));
  f(n.bp, n.ep, -g.gpi);
  f(n.ep, n.cp, g.geqcb - g.go);
  f(n.ep, n.bp, -(g.gpi + g.gm + g.geqcb));
  f(n.s, n.s, g.gcs);
  f(n.sx, n.s, -g.gcs);
  f(n.s, n.sx, -g.gcs);
  f(n.b, n.cp, -g.geqbx);
  f(n.cp, n.b, -g.geqbx);
}
template <class F>
void ForEachBipolarStamp(const CBipolarRecord& q, const BipolarConductances& g, F f) {
  ForEachBipolarStamp(q, BipolarNodesOf(q), BipolarQuasiSaturation(q), g, f);
}

}  // namespace orvx
