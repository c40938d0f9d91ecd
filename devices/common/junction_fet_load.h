// The load stages the junction-gate FET families (JFET, GaAsFET) share:
// start voltages by initialization mode, predicted currents with bypass,
// the integration of the two gate charges, the convergence test, the
// operating values kept in the record and the values a convergence-failure
// line shows. The records differ in their fields but name these alike.
#pragma once

#include <cstddef>

#include "devices/common/family_load.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"

namespace orvx {

// Start voltages vgs, vgd of the load (p the polarity sign); true when they
// come from the solution or a prediction and are to be limited and
// evaluated. icInDcOnly: the instance's initial voltages apply only in the
// DC analysis (else in every analysis using initial conditions).
template <class Record>
bool JunctionFetStartVoltages(LoadContext& t, Record& r, double p, bool icInDcOnly, int gate, int drain, int source,
                              double* vgs, double* vgd) {
  const int mode = t.initMode;
  const bool uic = t.operatingPoint == 2 && t.useInitialConditions;
  *vgs = *vgd = 0;
  if (mode == kInitJunction) {
    if (uic && (!icInDcOnly || t.analysisMode == kModeDc)) {
      *vgs = p * r.initialVgs;
      *vgd = *vgs - p * r.initialVds;
    } else if (!r.off) {
      *vgs = *vgd = -1;
    }
    return false;
  }
  if (mode == kInitFixed && r.off) return false;
  if (mode == kInitSmallSignal || mode == kInitTransientStart) {
    *vgs = r.vgs;
    *vgd = r.vgd;
    return false;
  }
  if (mode == kInitPredict) {
    r.vgs = p * AcceptedVoltage(t, 0, gate, source);
    r.vgd = p * AcceptedVoltage(t, 0, gate, drain);
    const double x = t.stepRatio;
    *vgs = (1 + x) * r.vgs - x * p * AcceptedVoltage(t, 1, gate, source);
    *vgd = (1 + x) * r.vgd - x * p * AcceptedVoltage(t, 1, gate, drain);
    return true;
  }
  const auto node = [&t](int n) { return t.solution[static_cast<std::size_t>(n)]; };
  *vgs = p * (node(gate) - node(source));
  *vgd = p * (node(gate) - node(drain));
  return true;
}

// The gate and drain currents predicted from the record's last values, and
// whether the device may be bypassed at vgs, vgd.
template <class Record>
bool JunctionFetPredict(LoadContext& t, const Record& r, double vgs, double vgd, double* cghat, double* cdhat) {
  const double dvgs = vgs - r.vgs, dvgd = vgd - r.vgd;
  *cghat = r.cg + r.ggd * dvgd + r.ggs * dvgs;
  *cdhat = r.cd + r.gm * dvgs + r.gds * (dvgs - dvgd) - r.ggd * dvgd;
  return t.bypassAllowed && t.VoltageConverged(vgs, r.vgs) && t.VoltageConverged(vgd, r.vgd) &&
         t.CurrentConverged(*cghat, r.cg) && t.CurrentConverged(*cdhat, r.cd);
}

// Integrates the gate-source and gate-drain charges at state offsets qgs,
// qgd (qs, cs the device's charge and current states): adds the charge
// conductances to g and gives the charge currents. In the first transient
// point (mode 5) the previous slots take the present values. The
// steady-state search collects the conductances between gateNode and the
// inner source and drain.
template <class Record, class Conductances>
void JunctionFetGateCharges(LoadContext& t, const Record& r, int gateNode, double capgs, double capgd, int qgs,
                            int qgd, double* qs, double* cs, Conductances& g, double* cqgs, double* cqgd) {
  const bool first = t.initMode == kInitTransientStart;
  if (first) {
    qs[qgs + 1] = qs[qgs];
    qs[qgd + 1] = qs[qgd];
  }
  double geq = 0;
  IntegrateChargeConductance(t, &geq, capgs, r.firstState + qgs);
  g.ggs += geq;
  *cqgs = cs[qgs];
  if (t.collectAuxMatrix) StampAuxMatrix(t, geq, gateNode, r.innerSource);
  IntegrateChargeConductance(t, &geq, capgd, r.firstState + qgd);
  g.ggd += geq;
  *cqgd = cs[qgd];
  if (t.collectAuxMatrix) StampAuxMatrix(t, geq, gateNode, r.innerDrain);
  if (first) {
    cs[qgs + 1] = cs[qgs];
    cs[qgd + 1] = cs[qgd];
  }
}

// The convergence test of the load (skipped for a device off in the
// initial-fix mode); failure kinds in the order junction, gate, drain.
template <class Record>
void JunctionFetConvergence(LoadContext& t, Record* r, bool limited, double cg, double cghat, double cd, double cdhat,
                            int failJunction) {
  if (t.initMode == kInitFixed && r->off) return;
  auto fail = [&t, r](int reason, double value) {
    ++t.nonConverged;
    t.RecordDeviceFailure(r, reason, value);
  };
  if (limited)
    fail(failJunction, 0);
  else if (!t.CurrentConverged(cg, cghat))
    fail(failJunction + 1, cghat);
  else if (t.nonConverged == 0 && !t.CurrentConverged(cd, cdhat))
    fail(failJunction + 2, cdhat);
}

// The operating values the next load predicts and bypasses from.
template <class Record, class Conductances>
void JunctionFetKeep(Record& r, double vgs, double vgd, double cg, double cd, double cgs, double cgd,
                     const Conductances& g) {
  r.vgs = vgs;
  r.vgd = vgd;
  r.cg = cg;
  r.cd = cd;
  r.cgs = cgs;
  r.cgd = cgd;
  r.gm = g.gm;
  r.gds = g.gds;
  r.ggs = g.ggs;
  r.ggd = g.ggd;
}

// Convergence-failure values of the family's gate kind (failJunction + 1)
// and drain kind: the gate or the drain current.
template <class Record, int FailJunction>
void JunctionFetFailureValues(const CDevice* device, int kind, double values[4]) {
  const auto* r = dynamic_cast<const Record*>(device);
  if (!r) return;
  values[0] = kind == FailJunction + 1 ? r->cg : r->cd;
}

}  // namespace orvx
