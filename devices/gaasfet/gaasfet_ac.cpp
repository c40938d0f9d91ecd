// The GaAsFET in the small-signal analysis: the shared field-effect stamp
// with the gate resistance, the drain-source capacitance and, for the
// Parker-Skellern model, the frequency dispersion of gm and gds; complex
// power and the thermal and flicker noise.
#include <cmath>
#include <complex>

#include "devices/common/model_slots.h"
#include "devices/common/model_walk.h"
#include "devices/common/small_signal.h"
#include "devices/gaasfet/gaasfet.h"
#include "devices/gaasfet/gaasfet_stamps.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"

namespace orvx {

// The record itself is passed as the output argument in GaAsFetAC, so the terminal currents and
// complex power end up in the device's own fields.
void FieldEffectPower(SmallSignalContext& t, SmallSignalFields& out, const JfetSmallSignal& s);

namespace {

// KF sits directly below AF in both tables: slot 30 for GASFET and slot 20 for Parker-Skellern,
// indexes that the enums leave unnamed.
constexpr int kGasKf = kGasAf - 1, kPsKf = kPsAf - 1;

bool Parker(const CGaAsFetRecord& q) { return q.modelKind == kModelTypeParkerSkellern; }
// The slot of a value in the model's table (the two types keep it apart).
int Slot(bool parker, int parkerSlot, int gasfetSlot) { return parker ? parkerSlot : gasfetSlot; }

// Gathers one device's small-signal values from the operating point its last load kept. The drain
// and source conductances scale with area while the gate conductance does not, matching the load;
// a mismatch would make the two analyses solve different circuits.
JfetSmallSignal ValuesOf(const SmallSignalContext& t, const CGaAsFetRecord& q) {
  const double* m = q.model->ModelValues.data();
  const bool ps = Parker(q);
  JfetSmallSignal s;
  s.G = q.gate;
  s.Gi = q.innerGate;
  s.D = q.drain;
  s.Di = q.innerDrain;
  s.S = q.source;
  s.Si = q.innerSource;
  s.gG = m[Slot(ps, kPsRg, kGasRg)];
  s.gD = q.area * m[Slot(ps, kPsRd, kGasRd)];
  s.gS = q.area * m[Slot(ps, kPsRs, kGasRs)];
  s.gm = q.gm;
  s.gds = q.gds;
  s.ggs = q.ggs;
  s.ggd = q.ggd;
  const double omega = t.ac.omega;
  s.Bgs = omega * q.capgs;
  s.Bgd = omega * q.capgd;
  if (ps) {
    std::complex<double> gm(q.gm, 0), gds(q.gds, 0);
    // The load keeps cd as the channel current minus cgd, so adding cgd back gives the channel
    // current: 10.001 mA plus -0.001 mA is 10 mA. The real parts replace gm and gds, and the
    // imaginary parts become susceptances, so Bds comes from this call and not from omega*cds.
    ParkerSkellernAdmittance(q, q.vgs, q.vgd, q.cd + q.cgd, omega, gm, gds);
    s.gm = gm.real();
    s.xgm = gm.imag();
    s.gds = gds.real();
    s.Bds = gds.imag();
  } else {
    s.Bds = omega * q.cds;
  }
  return s;
}

}  // namespace

int GaAsFetAC(SmallSignalContext& context, int flag) {
  for (CDevice* p = context.families[kFamGaAsFet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CGaAsFetRecord*>(p);
    if (!Usable(q, SlotCountOf(q))) continue;
    const JfetSmallSignal s = ValuesOf(context, q);
    if (flag == 0) {
      // A failed stamp ends the walk at once with its code, leaving the later devices unstamped.
      if (const int code = StampJfetSmallSignal(context, s)) return code;
    } else {
      FieldEffectPower(context, q, s);
    }
  }
  return 0;
}

int GaAsFetNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamGaAsFet].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CGaAsFetRecord*>(p);
    if (!Usable(q, SlotCountOf(q))) continue;
    const double* m = q.model->ModelValues.data();
    const bool ps = Parker(q);
    const double T = m[Slot(ps, kPsDeviceTemp, kGasDeviceTemp)] + kNoiseKelvin, fourKT = kNoiseFourK * T;
    // Indexes from an earlier frequency are cleared first, so a source that is skipped below reads
    // as -1 and not as a stale entry.
    for (int& index : q.noiseIndex) index = -1;
    if (fourKT > 0) {
      q.noiseIndex[0] =
          AddNoiseSource(context, q.gate, q.innerGate, std::sqrt(fourKT * m[Slot(ps, kPsRg, kGasRg)]));
      q.noiseIndex[1] = AddNoiseSource(context, q.drain, q.innerDrain,
                                       std::sqrt(fourKT * m[Slot(ps, kPsRd, kGasRd)] * q.area));
      q.noiseIndex[2] = AddNoiseSource(context, q.source, q.innerSource,
                                       std::sqrt(fourKT * m[Slot(ps, kPsRs, kGasRs)] * q.area));
    }
    // The channel noise density is 8kT/3 times gm. The absolute value is needed because reverse
    // mode stores a negative gm, which would otherwise put a negative number under the root.
    q.noiseIndex[3] = AddNoiseSource(context, q.innerDrain, q.innerSource,
                                     std::sqrt(kNoiseEightKThird * T * std::fabs(q.gm)));
    const double kf = m[Slot(ps, kPsKf, kGasKf)], af = m[Slot(ps, kPsAf, kGasAf)];
    // The density is KF*|cd|^AF/f, and a frequency of 0 gives no flicker noise instead of a
    // division by zero. With KF 1e-14, AF 1, cd 10 mA and f 100 the density is 1e-18, so the
    // source's amplitude is 1e-9.
    const double flicker = f > 0 ? kf * std::pow(std::fabs(q.cd), af) / f : 0;
    q.noiseIndex[4] = AddNoiseSource(context, q.innerDrain, q.innerSource, std::sqrt(std::fabs(flicker)));
  }
  return 0;
}

}  // namespace orvx
