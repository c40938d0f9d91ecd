// The MOSFET of the SPICE levels in the small-signal analysis: the Meyer,
// overlap and junction capacitances and the conductances of the last
// operating-point load with the gate and bulk series resistances, normal
// or reverse mode; complex power and terminal currents; the series
// resistance, channel thermal and flicker noise.
#include <cmath>

#include "devices/common/model_slots.h"
#include "devices/common/small_signal.h"
#include "devices/mosfet/mosfet.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

using MosValues = MosSmallSignal;

MosValues ValuesOf(const SmallSignalContext& t, const CMosfetRecord& q) {
  MosValues s{};
  s.G = q.gate;
  s.Gp = q.innerGate;
  s.D = q.drain;
  s.Dp = q.innerDrain;
  s.S = q.source;
  s.Sp = q.innerSource;
  s.B = q.bulk;
  s.Bp = q.innerBody;
  const bool normal = q.modeSign >= 0;
  s.xnrm = normal ? 1 : 0;
  s.xrev = normal ? 0 : 1;
  s.gG = q.gateConductance;
  s.gD = q.drainConductance;
  s.gS = q.sourceConductance;
  s.gB = q.bulkConductance;
  s.gm = q.gm;
  s.gds = q.gds;
  s.gmbs = q.gmbs;
  s.gbd = q.gbd;
  s.gbs = q.gbs;
  const double w = t.ac.omega;
  // The Meyer capacitances are kept as halves.
  s.xgs = w * (2 * q.capgs0 + q.gateSourceOverlapCap);
  s.xgd = w * (2 * q.capgd0 + q.gateDrainOverlapCap);
  s.xgb = w * (2 * q.capgb0 + q.gateBulkOverlapCap);
  s.xbd = w * q.capbd;
  s.xbs = w * q.capbs;
  return s;
}

ComplexValue Negated(ComplexValue z) { return {-z.re, -z.im}; }

void Power(SmallSignalContext& t, CMosfetRecord& q, const MosValues& s) {
  q.ClearPower();
  ComplexValue unused, ig, id, is, ib;
  ConductancePower(t, q.acDissipated, ig, s.gG, s.G, s.Gp);
  ConductancePower(t, q.acDissipated, id, s.gD, s.D, s.Dp);
  ConductancePower(t, q.acDissipated, is, s.gS, s.S, s.Sp);
  ConductancePower(t, q.acDissipated, ib, s.gB, s.B, s.Bp);
  ConductancePower(t, q.acDissipated, unused, s.gds, s.Dp, s.Sp);
  ConductancePower(t, q.acDissipated, unused, s.gbd, s.Bp, s.Dp);
  ConductancePower(t, q.acDissipated, unused, s.gbs, s.Bp, s.Sp);
  // The channel current flows drain to source in normal mode, controlled
  // from the source side; reversed, from the drain side.
  if (s.xnrm != 0) {
    TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gm, 0}, s.Gp, s.Sp, s.Dp, s.Sp);
    TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gmbs, 0}, s.Bp, s.Sp, s.Dp, s.Sp);
  } else {
    TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gm, 0}, s.Gp, s.Dp, s.Sp, s.Dp);
    TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gmbs, 0}, s.Bp, s.Dp, s.Sp, s.Dp);
  }
  SusceptancePower(t, q.acStored, unused, s.xgs, s.Gp, s.Sp);
  SusceptancePower(t, q.acStored, unused, s.xgd, s.Gp, s.Dp);
  SusceptancePower(t, q.acStored, unused, s.xgb, s.Gp, s.Bp);
  SusceptancePower(t, q.acStored, unused, s.xbd, s.Bp, s.Dp);
  SusceptancePower(t, q.acStored, unused, s.xbs, s.Bp, s.Sp);
  // Terminal currents at the internal nodes: what the device's equations
  // draw from each (the row sums of the small-signal stamp).
  const auto row = [&t, &s](int node) {
    const int nodes[4] = {s.Gp, s.Dp, s.Sp, s.Bp};
    ComplexValue v[4];
    for (int k = 0; k < 4; ++k) v[k] = SolutionValue(t, nodes[k]);
    ComplexValue out{};
    const auto add = [&out](double g, double x, ComplexValue a, ComplexValue b) {
      const ComplexValue d{a.re - b.re, a.im - b.im};
      out.re += g * d.re - x * d.im;
      out.im += g * d.im + x * d.re;
    };
    const ComplexValue &vg = v[0], &vd = v[1], &vs = v[2], &vb = v[3];
    const double dir = s.xnrm - s.xrev;
    ComplexValue channel{};  // drain to source
    const ComplexValue ctl = s.xnrm != 0 ? vs : vd;
    channel.re = dir * (s.gm * (vg.re - ctl.re) + s.gmbs * (vb.re - ctl.re)) + s.gds * (vd.re - vs.re);
    channel.im = dir * (s.gm * (vg.im - ctl.im) + s.gmbs * (vb.im - ctl.im)) + s.gds * (vd.im - vs.im);
    if (node == 0) {
      add(0, s.xgs, vg, vs);
      add(0, s.xgd, vg, vd);
      add(0, s.xgb, vg, vb);
    } else if (node == 1) {
      out = channel;
      add(s.gbd, s.xbd, vd, vb);
      add(0, s.xgd, vd, vg);
    } else if (node == 2) {
      out = Negated(channel);
      add(s.gbs, s.xbs, vs, vb);
      add(0, s.xgs, vs, vg);
    } else {
      add(s.gbd, s.xbd, vb, vd);
      add(s.gbs, s.xbs, vb, vs);
      add(0, s.xgb, vb, vg);
    }
    return out;
  };
  for (int k = 0; k < 4; ++k) q.acCurrent[k] = row(k);
}

}  // namespace

int MosfetAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamMosfet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!Usable(q, kMosSlotCount)) continue;
    const MosValues s = ValuesOf(context, q);
    if (flag == 0) {
      if (const int code = StampMosSmallSignal(context, s)) return code;
    } else {
      Power(context, q, s);
    }
  }
  return 0;
}

int MosfetNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamMosfet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CMosfetRecord*>(p);
    if (!Usable(q, kMosSlotCount)) continue;
    const ModelRecord& model = *q.model;
    const double* v = model.ModelValues.data();
    const double T = v[kMosDeviceTemp];  // kelvin
    const double fourKT = kNoiseFourK * T;
    for (int& index : q.noiseIndex) index = -1;
    q.noiseIndex[0] = AddNoiseSource(context, q.drain, q.innerDrain, std::sqrt(fourKT * q.drainConductance));
    q.noiseIndex[1] =
        AddNoiseSource(context, q.source, q.innerSource, std::sqrt(fourKT * q.sourceConductance));
    q.noiseIndex[2] = AddNoiseSource(context, q.gate, q.innerGate, std::sqrt(fourKT * q.gateConductance));
    q.noiseIndex[3] = AddNoiseSource(context, q.bulk, q.innerBody, std::sqrt(fourKT * q.bulkConductance));
    const int nlev = model.Given(kMosNlev) ? static_cast<int>(v[kMosNlev]) : -1;
    double thermal = kNoiseEightKThird * T * std::fabs(q.gm);
    if (nlev == 3) {
      const bool reversed = q.modeSign < 0;
      const double vgs = reversed ? q.vgs - q.vds : q.vgs;
      const double vds = std::fabs(q.vds), vdsat = std::fabs(q.vdsat);
      const double eta = vds <= vdsat && vdsat > 0 ? 1 - vds / vdsat : 0;
      thermal = kNoiseEightKThird * T * std::fabs((vgs - q.von) * q.beta) * (1 + eta + eta * eta) /
                (1 + eta) * v[kMosGdsnoi];
    }
    q.noiseIndex[4] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(std::fabs(thermal)));
    const double cox = model.Given(kMosTox) ? v[kMosTox] : 0;  // per area after the model check
    const double flicker = MosfetFlickerPower(nlev, v[kMosKf], v[kMosAf], q.cd, q.gm, cox, q.weff, q.leff, f);
    q.noiseIndex[5] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(std::fabs(flicker)));
  }
  return 0;
}

}  // namespace orvx
