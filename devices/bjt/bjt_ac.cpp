// The Gummel-Poon transistor in the small-signal analysis: the conductances
// and capacitances of the last operating-point load with the excess phase
// at the point's omega, the device's complex power and terminal currents,
// and its thermal, shot and flicker noise.
#include <cmath>

#include "devices/bjt/bjt.h"
#include "devices/bjt/bjt_stamps.h"
#include "devices/common/small_signal.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// One device's small-signal values at one frequency: matrix node numbers, conductances in the g
// members and susceptances, already multiplied by omega, in the B members from Bpi on. BipolarAC
// builds it afresh for stamping and again for power, so the two agree as long as the record and
// omega stay the same between those calls. Without quasi-saturation, Cpp, gq, g1 and g2 keep their
// initial 0.
struct BipolarValues {
  int C, Cp, B, Bp, E, Ep, S, W;
  bool quasi;
  int Cpp;  // with quasi-saturation: the node RC ends at, before the epitaxial region
  double gcpr, gepr, gpi, gmu, gm, go, gx, gsub, xgm;
  double gq, g1, g2;  // quasi-saturation: RC's conductance and the epitaxial current's derivatives
  double Bpi, Bmu, Bbx, Bcs, Bmcb;
};

// Copies the record's last load into stamp form, then applies what depends on omega: the excess
// phase on gm and the factor on each capacitance. The record itself is left unchanged, so the
// function can run at every frequency point.
BipolarValues ValuesOf(const SmallSignalContext& t, const CBipolarRecord& q) {
  BipolarValues s{};
  s.C = q.collector;
  s.Cp = q.innerCollector;
  s.B = q.base;
  s.Bp = q.innerBase;
  s.E = q.emitter;
  s.Ep = q.innerEmitter;
  s.S = q.substrate;
  // The lateral PNP's substrate junction sits at the inner base.
  s.W = q.modelKind == kModelLpnp ? s.Bp : s.Cp;
  s.gcpr = q.collectorConductance;
  if (BipolarQuasiSaturation(q)) {
    // RC ends at C'' and the epitaxial region joins C'' to C': the entries
    // of RC move there (after the device's own list).
    s.quasi = true;
    s.Cpp = q.secondCollector;
    s.gq = s.gcpr;
    // With gcpr at 0, the C to C' entries in the common list of Stamp add nothing, and Power can
    // use gcpr + gq without counting RC twice.
    s.gcpr = 0;
    s.g1 = q.gepiBc;
    s.g2 = q.gepiBcx;
  }
  s.gepr = q.emitterConductance;
  s.gpi = q.gpi;
  s.gmu = q.gmu;
  s.gm = q.gm;
  s.go = q.go;
  s.gx = q.gx;
  s.gsub = q.gsubDiode;
  const double omega = t.ac.omega;
  // A missing model or a short table gives no delay; xgm then stays 0 and gm keeps its loaded
  // value.
  const double td = q.model && q.model->ModelValues.size() > kBjtPtf ? q.model->ModelValues[kBjtPtf] : 0;
  if (td != 0) {
    const double arg = td * omega;
    // The phase turns the whole forward term gm + go, and go is then taken off the real part
    // again: gm + j*xgm = (gm + go)*exp(-j*arg) - go. xgm has to come first because the next line
    // overwrites gm. With gm = 0.039, go = 0.001 and arg = pi/2, xgm becomes -0.04 and gm becomes
    // -0.001.
    s.xgm = -(s.gm + s.go) * std::sin(arg);
    s.gm = (s.gm + s.go) * std::cos(arg) - s.go;
  }
  s.Bpi = omega * q.capbe;
  s.Bmu = omega * q.capbc;
  s.Bbx = omega * q.capbx;
  s.Bcs = omega * q.capcs;
  // geqcb is the change of base-emitter charge with the base-collector voltage. It is a
  // capacitance after a small-signal load; a transient load leaves it multiplied by the
  // integration factor ag[0], so omega must not be applied to a record in that state.
  s.Bmcb = omega * q.geqcb;
  return s;
}

// Adds one device to the matrix and returns the first non-zero code from the stamp helpers, 0 on
// success.
int Stamp(SmallSignalContext& t, const BipolarValues& s) {
  if (s.quasi) {
    int code = StampConductance(t, s.C, s.Cpp, s.gq);
    // The epitaxial current g1*v(B',C') + g2*v(B',C'') leaves C'' and enters C'. The two rows
    // therefore hold the same terms with opposite signs, and the three terms of each row sum to
    // zero.
    if (!code)
      code = StampEntries(t, {{'R', s.Cpp, s.Bp, s.g1 + s.g2},
                              {'R', s.Cpp, s.Cp, -s.g1},
                              {'R', s.Cp, s.Bp, -(s.g1 + s.g2)},
                              {'R', s.Cp, s.Cp, s.g1},
                              {'R', s.Cpp, s.Cpp, -s.g2},
                              {'R', s.Cp, s.Cpp, s.g2}});
    if (code) return code;
  }
  // Real and imaginary entries each sum to zero along every row and every column, so no current is
  // lost and a shift common to all nodes changes nothing. Any term added here needs its
  // counterparts to keep that. W equals C' or B', so its entries fall on elements that other
  // entries also use and have to accumulate.
  return StampEntries(t, {
                             {'R', s.W, s.S, -s.gsub},
                             {'R', s.S, s.W, -s.gsub},
                             {'R', s.S, s.S, s.gsub},
                             {'R', s.W, s.W, s.gsub},
                             {'R', s.C, s.C, s.gcpr},
                             {'R', s.B, s.B, s.gx},
                             {'I', s.B, s.B, s.Bbx},
                             {'R', s.E, s.E, s.gepr},
                             {'R', s.Cp, s.Cp, s.go + s.gmu + s.gcpr},
                             {'I', s.W, s.W, s.Bcs},
                             {'I', s.Cp, s.Cp, s.Bbx + s.Bmu},
                             {'R', s.Bp, s.Bp, s.gx + s.gpi + s.gmu},
                             {'I', s.Bp, s.Bp, s.Bmu + s.Bpi + s.Bmcb},
                             {'R', s.Ep, s.Ep, s.gpi + s.gepr + s.gm + s.go},
                             {'I', s.Ep, s.Ep, s.Bpi + s.xgm},
                             {'R', s.C, s.Cp, -s.gcpr},
                             {'R', s.B, s.Bp, -s.gx},
                             {'R', s.E, s.Ep, -s.gepr},
                             {'R', s.Cp, s.C, -s.gcpr},
                             {'R', s.Cp, s.Bp, s.gm - s.gmu},
                             {'I', s.Cp, s.Bp, s.xgm - s.Bmu},
                             {'R', s.Cp, s.Ep, -(s.gm + s.go)},
                             {'I', s.Cp, s.Ep, -s.xgm},
                             {'R', s.Bp, s.B, -s.gx},
                             {'R', s.Bp, s.Cp, -s.gmu},
                             {'I', s.Bp, s.Cp, -(s.Bmu + s.Bmcb)},
                             {'R', s.Bp, s.Ep, -s.gpi},
                             {'I', s.Bp, s.Ep, -s.Bpi},
                             {'R', s.Ep, s.E, -s.gepr},
                             {'R', s.Ep, s.Cp, -s.go},
                             {'I', s.Ep, s.Cp, s.Bmcb},
                             {'R', s.Ep, s.Bp, -(s.gpi + s.gm)},
                             {'I', s.Ep, s.Bp, -(s.Bpi + s.xgm + s.Bmcb)},
                             {'I', s.S, s.S, s.Bcs},
                             {'I', s.W, s.S, -s.Bcs},
                             {'I', s.S, s.W, -s.Bcs},
                             {'I', s.B, s.Cp, -s.Bbx},
                             {'I', s.Cp, s.B, -s.Bbx},
                         });
}

ComplexValue Plus(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }

// Fills the device's complex power and phasor terminal currents from the solved node voltages.
// Conductances go to the dissipated sum, the controlled source to the generated one and
// susceptances to the stored one. The sums are cleared first because several elements share each
// of them.
void Power(SmallSignalContext& t, CBipolarRecord& q, const BipolarValues& s) {
  q.ClearPower();
  const double* v = q.model && q.model->ModelValues.size() > kBjtRbm ? q.model->ModelValues.data() : nullptr;
  // The base resistance at its zero-bias value.
  const double rb = v ? std::max(v[kBjtRb], v[kBjtRbm]) : 0;
  // The base resistance scales inversely with area: RB = 100 and area = 2 give 0.02. Zero
  // resistance gives a conductance of 0 instead of a division by zero. The stamps use the
  // bias-dependent gx instead.
  const double gb = rb != 0 ? q.area / rb : 0;
  ComplexValue ic, ib, ibx, ie, isub, isubc, unused;
  ConductancePower(t, q.acDissipated, ic, s.gcpr + s.gq, s.C, s.quasi ? s.Cpp : s.Cp);
  ConductancePower(t, q.acDissipated, ie, s.gepr, s.E, s.Ep);
  ConductancePower(t, q.acDissipated, ib, gb, s.B, s.Bp);
  ConductancePower(t, q.acDissipated, unused, s.gpi, s.Bp, s.Ep);
  ConductancePower(t, q.acDissipated, unused, s.gmu, s.Bp, s.Cp);
  ConductancePower(t, q.acDissipated, unused, s.go, s.Cp, s.Ep);
  // The substrate junction runs from the substrate for the PNP type.
  if (q.modelKind == kModelPnp)
    ConductancePower(t, q.acDissipated, isub, s.gsub, s.W, s.S);
  else
    ConductancePower(t, q.acDissipated, isub, s.gsub, s.S, s.W);
  // The source current flows between C' and E' and is controlled by the voltage from B' to E'; xgm
  // as imaginary part carries the excess phase into the generated power.
  TransconductancePower(t, q.acGenerated, unused, ComplexValue{s.gm, s.xgm}, s.Bp, s.Ep, s.Cp, s.Ep);
  SusceptancePower(t, q.acStored, unused, s.Bpi, s.Bp, s.Ep);
  SusceptancePower(t, q.acStored, unused, s.Bmu, s.Bp, s.Cp);
  SusceptancePower(t, q.acStored, ibx, s.Bbx, s.B, s.Cp);
  SusceptancePower(t, q.acStored, isubc, s.Bcs, s.S, s.W);
  SusceptancePower(t, q.acStored, unused, s.Bmcb, s.Bp, s.Cp);
  q.acCurrent[0] = ic;
  // The outer base feeds both the base resistance and the capacitance from B to C', so its
  // terminal current is the sum of the two branches.
  q.acCurrent[1] = Plus(ib, ibx);
  q.acCurrent[2] = ie;
  q.acCurrent[3] = Plus(isub, isubc);
}

}  // namespace

// Flag 0 needs a finished operating-point load in each record; any other flag also needs the
// solution at this omega. A stamp error ends the walk at once, leaving the later devices
// unstamped.
int BipolarAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamBipolar].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CBipolarRecord*>(p);
    const BipolarValues s = ValuesOf(context, q);
    if (flag == 0) {
      if (const int code = Stamp(context, s)) return code;
    } else {
      Power(context, q, s);
    }
  }
  return 0;
}

int BipolarNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamBipolar].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CBipolarRecord*>(p);
    if (!q.model || q.model->ModelValues.size() < kBjtSlotCount) continue;
    const double* v = q.model->ModelValues.data();
    const double fourKT = kNoiseFourK * (v[kBjtDeviceTemp] + kNoiseKelvin);
    // -1 marks a source that has not been added; the three resistor sources keep it when the
    // temperature factor is not positive.
    for (int& index : q.noiseIndex) index = -1;
    if (fourKT > 0) {
      const double RB = v[kBjtRb];
      // Thermal noise of a resistor as a current amplitude, the root of 4kT times its conductance.
      // That conductance is area / RB here, while the collector and emitter records already hold
      // theirs; RB = 0 gives amplitude 0.
      q.noiseIndex[0] =
          AddNoiseSource(context, q.base, q.innerBase, RB != 0 ? std::sqrt(fourKT * q.area / RB) : 0);
      q.noiseIndex[1] =
          AddNoiseSource(context, q.collector, q.innerCollector, std::sqrt(fourKT * q.collectorConductance));
      q.noiseIndex[2] =
          AddNoiseSource(context, q.emitter, q.innerEmitter, std::sqrt(fourKT * q.emitterConductance));
    }
    // Shot noise depends on the size of the current, so the sign, which can be negative, is
    // dropped before the root and before the power in the flicker term.
    const double ic = std::fabs(q.cc), ib = std::fabs(q.cb);
    q.noiseIndex[3] = AddNoiseSource(context, q.innerCollector, q.innerEmitter, std::sqrt(kNoiseTwoQ * ic));
    q.noiseIndex[4] = AddNoiseSource(context, q.innerBase, q.innerEmitter, std::sqrt(kNoiseTwoQ * ib));
    // Flicker density is KF * ib^AF / f, left at 0 for f = 0 to avoid the division. KF = 1e-15, AF
    // = 1, ib = 1e-5 and f = 10 give 1e-21, an amplitude of about 3.2e-11. The absolute value
    // below keeps a negative KF from producing a not-a-number.
    const double flicker = f > 0 ? v[kBjtKf] * std::pow(ib, v[kBjtAf]) / f : 0;
    q.noiseIndex[5] = AddNoiseSource(context, q.innerBase, q.innerEmitter, std::sqrt(std::fabs(flicker)));
  }
  return 0;
}

}  // namespace orvx
