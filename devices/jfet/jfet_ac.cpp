// The JFET in the small-signal analysis, and the field-effect stamp it
// shares with the GaAsFET: conductances and capacitances of the last
// operating-point load, complex power and terminal currents, and the
// thermal and flicker noise.
#include <cmath>

#include "devices/common/model_slots.h"
#include "devices/common/small_signal.h"
#include "devices/jfet/jfet.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// Adds the device to the complex matrix, 'R' for real and 'I' for imaginary parts. Each branch
// adds its value to two diagonals and subtracts it at the two crossings, while gm and xgm sit in
// the inner drain and source rows under the controlling gate and inner source columns. Every row
// and every column therefore sums to zero, which is a quick check after a change. Where G and Gi
// are one node, the four gG entries fall on the same element and cancel.
int StampJfetSmallSignal(SmallSignalContext& t, const JfetSmallSignal& s) {
  return StampEntries(t, {
                             {'R', s.G, s.G, s.gG},
                             {'R', s.G, s.Gi, -s.gG},
                             {'R', s.Gi, s.G, -s.gG},
                             {'R', s.D, s.D, s.gD},
                             {'R', s.Gi, s.Gi, s.ggd + s.gG + s.ggs},
                             {'I', s.Gi, s.Gi, s.Bgs + s.Bgd},
                             {'R', s.S, s.S, s.gS},
                             {'R', s.Di, s.Di, s.gD + s.gds + s.ggd},
                             {'I', s.Di, s.Di, s.Bgd + s.Bds},
                             {'R', s.Si, s.Si, s.gS + s.gds + s.gm + s.ggs},
                             {'I', s.Si, s.Si, s.Bgs + s.Bds + s.xgm},
                             {'R', s.D, s.Di, -s.gD},
                             {'R', s.Gi, s.Di, -s.ggd},
                             {'I', s.Gi, s.Di, -s.Bgd},
                             {'R', s.Gi, s.Si, -s.ggs},
                             {'I', s.Gi, s.Si, -s.Bgs},
                             {'R', s.S, s.Si, -s.gS},
                             {'R', s.Di, s.D, -s.gD},
                             {'R', s.Di, s.Gi, s.gm - s.ggd},
                             {'I', s.Di, s.Gi, s.xgm - s.Bgd},
                             {'R', s.Di, s.Si, -(s.gds + s.gm)},
                             {'R', s.Si, s.Gi, -(s.ggs + s.gm)},
                             {'I', s.Si, s.Gi, -(s.Bgs + s.xgm)},
                             {'R', s.Si, s.S, -s.gS},
                             {'R', s.Si, s.Di, -s.gds},
                             {'I', s.Si, s.Di, -s.Bds},
                             {'I', s.Di, s.Si, -(s.Bds + s.xgm)},
                         });
}

// The device's complex power and its gate, drain and source currents from
// the solution (shared with the GaAsFET).
void FieldEffectPower(SmallSignalContext& t, SmallSignalFields& out, const JfetSmallSignal& s) {
  // Cleared first, because several branches below share the same dissipated and stored totals.
  out.ClearPower();
  ComplexValue unused, igs, igsC, igd, igdC, ich, ids, idsC;
  // The series branches count for power only; their currents go to a scratch value, since the
  // terminal currents are built from the inner branches.
  ConductancePower(t, out.acDissipated, unused, s.gG, s.G, s.Gi);
  ConductancePower(t, out.acDissipated, unused, s.gD, s.D, s.Di);
  ConductancePower(t, out.acDissipated, unused, s.gS, s.S, s.Si);
  ConductancePower(t, out.acDissipated, igs, s.ggs, s.Gi, s.Si);
  ConductancePower(t, out.acDissipated, igd, s.ggd, s.Gi, s.Di);
  ConductancePower(t, out.acDissipated, ids, s.gds, s.Di, s.Si);
  TransconductancePower(t, out.acGenerated, ich, ComplexValue{s.gm, s.xgm}, s.Gi, s.Si, s.Di, s.Si);
  SusceptancePower(t, out.acStored, igsC, s.Bgs, s.Gi, s.Si);
  SusceptancePower(t, out.acStored, igdC, s.Bgd, s.Gi, s.Di);
  SusceptancePower(t, out.acStored, idsC, s.Bds, s.Di, s.Si);
  // Gate current is the sum of the conductive and capacitive parts towards source and drain. The
  // gate-drain parts are counted from gate to drain, so they are subtracted from the drain
  // current.
  ComplexValue gate, drain;
  ComplexAdd(gate, igs, igsC);
  ComplexAdd(gate, gate, igd);
  ComplexAdd(gate, gate, igdC);
  ComplexAdd(drain, ich, ids);
  ComplexAdd(drain, drain, idsC);
  ComplexSubtract(drain, drain, igd);
  ComplexSubtract(drain, drain, igdC);
  out.acCurrent[0] = gate;
  out.acCurrent[1] = drain;
  ComplexValue source;
  // Kirchhoff's law gives the source: a gate current of 0.1 and a drain current of 2 make it -2.1.
  ComplexAdd(source, gate, drain);
  out.acCurrent[2] = ComplexValue{-source.re, -source.im};
}

namespace {

JfetSmallSignal ValuesOf(const SmallSignalContext& t, const CJfetRecord& j) {
  JfetSmallSignal s;
  // The JFET has no gate resistance, so outer and inner gate are the same node.
  s.G = s.Gi = j.gate;
  s.D = j.drain;
  s.Di = j.innerDrain;
  s.S = j.source;
  s.Si = j.innerSource;
  const double* m = j.model->ModelValues.data();
  // The RD and RS slots hold conductances after the model check, so area multiplies them.
  s.gD = j.area * m[kJfRd];
  s.gS = j.area * m[kJfRs];
  s.gm = j.gm;
  s.gds = j.gds;
  s.ggs = j.ggs;
  s.ggd = j.ggd;
  // Susceptance is omega*C: 1e6 rad/s and 2 pF give 2e-6 S. The capacitances are those LoadJfet
  // last stored in the record.
  s.Bgs = t.ac.omega * j.capgs;
  s.Bgd = t.ac.omega * j.capgd;
  return s;
}

}  // namespace

int JfetAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamJfet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& j = *static_cast<CJfetRecord*>(p);
    if (!Usable(j, kJfSlotCount)) continue;
    // Gathered again on each call, because the susceptances follow the current omega.
    const JfetSmallSignal s = ValuesOf(context, j);
    if (flag == 0) {
      if (const int code = StampJfetSmallSignal(context, s)) return code;
    } else {
      FieldEffectPower(context, j, s);
    }
  }
  return 0;
}

int JfetNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamJfet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& j = *static_cast<CJfetRecord*>(p);
    if (!Usable(j, kJfSlotCount)) continue;
    const double* m = j.model->ModelValues.data();
    const double T = m[kJfDeviceTemp] + kNoiseKelvin, fourKT = kNoiseFourK * T;
    // A source that is not added in this call keeps -1 instead of an index from an earlier one.
    for (int& index : j.noiseIndex) index = -1;
    if (fourKT > 0) {
      // AddNoiseSource gets amplitudes, hence the square root of 4kT*g. The four indices follow
      // the order of kJfetNoiseSources: RD, RS, ID, FN.
      j.noiseIndex[0] = AddNoiseSource(context, j.drain, j.innerDrain, std::sqrt(fourKT * m[kJfRd] * j.area));
      j.noiseIndex[1] =
          AddNoiseSource(context, j.source, j.innerSource, std::sqrt(fourKT * m[kJfRs] * j.area));
    }
    // The load makes gm negative when drain and source swap roles, so the root takes its
    // magnitude.
    j.noiseIndex[2] = AddNoiseSource(context, j.innerDrain, j.innerSource,
                                     std::sqrt(kNoiseEightKThird * T * std::fabs(j.gm)));
    // With KF = 1e-15, AF = 1, a drain current of 1 mA and f = 100 this is 1e-20, an amplitude of
    // 1e-10. A frequency of zero gives no flicker noise instead of a division by zero.
    const double flicker = f > 0 ? m[kJfKf] * std::pow(std::fabs(j.cd), m[kJfAf]) / f : 0;
    j.noiseIndex[3] = AddNoiseSource(context, j.innerDrain, j.innerSource, std::sqrt(std::fabs(flicker)));
  }
  return 0;
}

}  // namespace orvx
