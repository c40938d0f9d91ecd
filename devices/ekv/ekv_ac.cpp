// The EKV MOSFET in the small-signal analysis: the stamp of the SPICE-level
// MOSFET with the EKV's own capacitances and conductances, and its noise
// sources. The value pass leaves EKV devices alone (their power fields keep
// what the operating point wrote).
#include <algorithm>
#include <cmath>

#include "devices/common/model_slots.h"
#include "devices/common/small_signal.h"
#include "devices/ekv/ekv.h"
#include "engine/analysis/ac/noise.h"
#include "engine/context/ac_system.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// Oxide thickness taken when the model gives none, metres.
constexpr double kEkvNoiseDefaultTox = 1e-7;

MosSmallSignal ValuesOf(const SmallSignalContext& t, const CEkvRecord& q) {
  const double* m = q.model->ModelValues.data();
  MosSmallSignal s{};
  s.D = q.pins[0];
  s.G = q.pins[1];
  s.S = q.pins[2];
  s.B = q.pins[3];
  // A device without a gate or bulk resistance has its prime node on the
  // terminal; with one, the series conductance joins the two (otherwise
  // the internal node would float in the small-signal system).
  s.Dp = q.drainPrime > 0 ? q.drainPrime : s.D;
  s.Gp = q.gatePrime > 0 ? q.gatePrime : s.G;
  s.Sp = q.sourcePrime > 0 ? q.sourcePrime : s.S;
  s.Bp = q.bulkPrime > 0 ? q.bulkPrime : s.B;
  const bool normal = q.mode >= 0;
  s.xnrm = normal ? 1 : 0;
  s.xrev = normal ? 0 : 1;
  s.gG = s.Gp != s.G ? q.gateConductance : 0;
  s.gD = s.Dp != s.D ? q.drainConductance : 0;
  s.gS = s.Sp != s.S ? q.sourceConductance : 0;
  s.gB = s.Bp != s.B ? q.bulkConductance : 0;
  s.gm = q.gm;
  s.gds = q.gds;
  s.gmbs = q.gmbs;
  s.gbd = q.gbd;
  s.gbs = q.gbs;
  // Overlaps per unit width (gate-source, gate-drain) and per unit length
  // (gate-bulk) on the effective geometry, as in the transient load; the
  // intrinsic capacitances are kept as halves.
  const double w = t.ac.omega;
  s.xgs = w * (2 * q.capgs + m[kEkvCgso] * q.weff);
  s.xgd = w * (2 * q.capgd + m[kEkvCgdo] * q.weff);
  s.xgb = w * (2 * q.capgb + m[kEkvCgbo] * q.leff);
  s.xbd = w * q.capbd;
  s.xbs = w * q.capbs;
  return s;
}

}  // namespace

int EkvAC(SmallSignalContext& context, int flag) {
  if (flag != 0) return 0;
  for (CDevice* p = context.families[kFamEkv].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CEkvRecord*>(p);
    if (!Usable(q, kEkvSlotCount)) continue;
    if (const int code = StampMosSmallSignal(context, ValuesOf(context, q))) return code;
  }
  return 0;
}

int EkvNoise(SmallSignalContext& context, double f) {
  for (CDevice* p = context.families[kFamEkv].First(); p; p = CDeviceHeader::Next(p)) {
    auto& q = *static_cast<CEkvRecord*>(p);
    for (int& index : q.noiseIndex) index = -1;
    if (!Usable(q, kEkvSlotCount)) continue;
    const ModelRecord& model = *q.model;
    const double* v = model.ModelValues.data();
    const MosSmallSignal s = ValuesOf(context, q);
    const double T = q.deviceTemperature;  // kelvin
    const double fourKT = kNoiseFourK * T;
    const auto root = [](double power) { return std::sqrt(std::fabs(power)); };
    q.noiseIndex[0] = AddNoiseSource(context, s.D, s.Dp, root(fourKT * q.drainConductance));
    q.noiseIndex[1] = AddNoiseSource(context, s.S, s.Sp, root(fourKT * q.sourceConductance));
    q.noiseIndex[2] = AddNoiseSource(context, s.G, s.Gp, root(fourKT * q.gateConductance));
    q.noiseIndex[3] = AddNoiseSource(context, s.B, s.Bp, root(fourKT * q.bulkConductance));

    const double tox = model.Given(kEkvTox) && v[kEkvTox] > 0 ? v[kEkvTox] : kEkvNoiseDefaultTox;
    const double cox = kNoiseOxidePermittivity / tox;
    int nlev = static_cast<int>(v[kEkvNlev]);
    if (nlev != 0 && nlev != 1 && nlev != 2) nlev = 3;
    const double kf = v[kEkvKf], af = v[kEkvAf];
    double thermal = 0, flicker = 0;
    if (model.Given(kEkvNlevel)) {
      // The EKV's own forms: the channel noise from the forward and
      // reverse normalised currents and the source transconductance,
      // between weak-inversion shot noise and strong-inversion 2/3 gm.
      if (nlev == 1) {
        thermal = kNoiseEightKThird * T * std::fabs(q.gm);
      } else {
        const double a = q.eval.forward;
        const double b = a > 0 ? q.eval.reverse / a : 0;
        const double c = std::sqrt(std::max(b, 0.0)) + 1;
        thermal = fourKT * std::fabs(q.gms) * ((c + b) * (2.0 / 3.0) * a + (b + 1) * 0.5) / ((a + 1) * c);
      }
      if (v[kEkvNlevel] == 1) {
        const double area = q.leff * q.leff * cox * f;
        flicker = area > 0 ? kf * std::pow(std::max(std::fabs(q.cdrain), 1e-38), af) / area : 0;
      } else {
        const double area = std::pow(f, af) * q.weff * q.leff * cox;
        flicker = area > 0 ? kf * q.gm * q.gm / area : 0;
      }
    } else {
      thermal = kNoiseEightKThird * T * std::fabs(q.gm);
      if (nlev == 3) {
        const double vds = std::fabs(q.vds), vdsat = std::fabs(q.vdsat);
        const double eta = vds <= vdsat && vdsat > 0 ? 1 - vds / vdsat : 0;
        // von is kept with the polarity applied; the bias is in the
        // device's own frame.
        const double polarity = v[kEkvPolarity] < 0 ? -1 : 1;
        thermal = kNoiseEightKThird * T * std::fabs((q.vgs - polarity * q.von) * q.eval.beta) *
                  (1 + eta + eta * eta) / (1 + eta) * v[kEkvGdsnoi];
      }
      flicker = MosfetFlickerPower(nlev, kf, af, q.cdrain, q.gm, cox, q.weff, q.leff, f);
    }
    q.noiseIndex[4] = AddNoiseSource(context, s.Dp, s.Sp, root(thermal));
    q.noiseIndex[5] = AddNoiseSource(context, s.Dp, s.Sp, root(flicker));
  }
  return 0;
}

}  // namespace orvx
