// The static IGBT model: MOS channel current, the base width left by the
// base-collector depletion, the emitter-edge carrier density (an inner
// Newton solve), the base charge, the conductivity-modulated base
// resistance, the PNP currents, thermal generation and avalanche
// multiplication.
//
// Every quantity is carried with its partial derivatives by the four
// controlling voltages, so the load's conductances are the exact slopes of
// the currents it stamps, through every branch of the model.
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/common/device_constants.h"
#include "devices/common/slopes.h"
#include "devices/igbt/igbt.h"

namespace orvx {
namespace {

enum : int { kVgs, kVds, kVeb, kVae };

// A value and its slopes by (vgs, vds, veb, vae).
using Value = Slopes<4>;

IgbtDerivative Out(const Value& a) {
  IgbtDerivative r;
  r.v = a.v;
  for (int i = 0; i < 4; ++i) r.d[i] = a.d[i];
  return r;
}

// Where r of the effective doping comes too close to 1 its atanh is taken
// as atanh(0.999) = ln(1999)/2.
constexpr double kAtanhLimit = 0.99999999;
const double kAtanhReplacement = std::log(1999.0) / 2;
// The base is never narrower than this share of W_B.
constexpr double kMinimumWidthShare = 0.05;
constexpr double kBuiltInPotential = 0.6;
constexpr double kMultiplicationRatio = 0.99999999;
// e^(veb/Vt) below e^-200 is taken as 0.
constexpr double kExponentFloor = -200;

// The emitter-edge density: Newton's method on
// F(P0) = (NB + P0)^(1-g) (P0/ni^2 + 1/NB) - e/NB^g, from its low-injection
// value; F is increasing and convex there, so the steps come down to the
// root from above.
double EmitterEdgeDensity(double NB, const IgbtConstants& k, double e, int limit, bool* failed,
                          double* slope) {
  const double ni2 = kIgbtIntrinsicSquared, g = k.exponentG, target = e / k.dopingPowerG;
  double p0 = e > 1 ? (e - 1) * ni2 / NB : ni2;
  auto dF = [&](double p) {
    const double base = NB + p;
    return (1 - g) * std::pow(base, -g) * (p / ni2 + 1 / NB) + std::pow(base, 1 - g) / ni2;
  };
  for (int steps = 0;;) {
    const double residual = std::pow(NB + p0, 1 - g) * (p0 / ni2 + 1 / NB) - target;
    if (std::fabs(residual) <= 1e-15) break;
    const double step = -residual / dF(p0);
    const double next = p0 + step;
    // A step to a value that is not positive is not taken.
    const double taken = next > 0 ? step : 0;
    p0 += taken;
    ++steps;
    if (next > 0 && std::fabs(taken / p0) <= 1e-9) break;
    if (steps > limit) {
      *failed = true;
      break;
    }
  }
  // dP0/de from F(P0, e) = 0.
  *slope = 1 / (k.dopingPowerG * dF(p0));
  return p0;
}

}  // namespace

IgbtStaticResult IgbtStaticModel(const double* m, const IgbtConstants& k, double vgsIn, double vdsIn,
                                 double vebIn, double vaeIn, int iterationLimit) {
  IgbtStaticResult out;
  const Value vgs = Value::Variable(vgsIn, kVgs), vds = Value::Variable(vdsIn, kVds),
              veb = Value::Variable(vebIn, kVeb), vae = Value::Variable(vaeIn, kVae);
  const double NB = m[kIgbtNb], KF = m[kIgbtKf], MUN = m[kIgbtMun], MUP = m[kIgbtMup];
  const double A = k.area, WB = k.baseWidth, L = k.diffusionLength, b = k.mobilityRatio;
  const double esi = kIgbtSiliconPermittivity, q = kCharge;

  // MOS channel.
  Value imos;
  const Value vgst = vgs - m[kIgbtVt];
  if (vgst.v >= 0) {
    const Value f = Value(1) / (Value(1) + m[kIgbtTheta] * vgst);
    if (std::fabs(vdsIn) > vgst.v / KF) {
      imos = k.kp * vgst * vgst / 2 * f;
      if (vdsIn < 0) imos = -imos;
    } else {
      const Value absVds = vdsIn < 0 ? -vds : vds;
      imos = k.kp * KF * f * (vgst * vds - KF * vds * absVds / 2);
    }
  }

  // Base width.
  Value W(WB);
  if (vdsIn > -kBuiltInPotential) W = WB - Sqrt(2 * esi * (vds + kBuiltInPotential) / (q * NB));
  if (W.v < kMinimumWidthShare * WB) W = kMinimumWidthShare * WB;
  const Value Qbi = q * A * NB * W;

  // Base charge and the PNP currents.
  const Value e = vebIn / k.vt >= kExponentFloor ? Exp(veb / k.vt) : Value(0);
  const Value qdep = vebIn < kBuiltInPotential
                         ? k.zeroBiasCharge - A * Sqrt(2 * esi * q * NB * (kBuiltInPotential - veb))
                         : Value(0);
  const Value halfWidth = W / (2 * L), tanhHalf = Tanh(halfWidth);
  Value Q, icss, ibss, it;
  if (vebIn > 0) {
    double slope = 0;
    const double p0Value = EmitterEdgeDensity(NB, k, e.v, iterationLimit, &out.innerFailed, &slope);
    Value p0 = e.Apply(p0Value, slope);
    Q = q * A * L * tanhHalf * p0;
    if (vebIn < kBuiltInPotential && qdep.v > Q.v) {
      Q = qdep;
      p0 = Q / (q * A * L * tanhHalf);
    }
    const Value edge = p0 / Sinh(W / L);
    const Value root = Sqrt(edge * edge + NB * NB);
    const Value r = root / (edge + NB / tanhHalf);
    const Value atanhR =
        std::fabs(r.v) > kAtanhLimit ? Value(r.v < 0 ? -kAtanhReplacement : kAtanhReplacement) : Atanh(r);
    const Value neff = root * halfWidth / atanhR;
    const Value mueff = MUN + MUP * Q / (Q + Qbi);
    const Value Rb = W / (q * A * mueff * neff);
    it = vae / Rb;
    icss = k.diffusionFactor * Q / (W * W) + it / (1 + b);
    const Value injected = 2 * NB * Q / Qbi;
    ibss = Q / k.tau + injected * injected * k.emitterSaturation / (k.ni * k.ni);
  } else {
    Q = qdep;
    const Value Rb = W / (q * A * MUN * NB);
    it = vae / Rb;
  }

  // Thermal generation and avalanche multiplication in the base-collector
  // depletion region.
  Value igen;
  if (vdsIn > 0) igen = Sqrt(2 * vds / NB) * k.generationFactor;
  Value M(1);
  if (vdsIn >= 0) {
    const double BVN = m[kIgbtBvn], ratio = vdsIn / k.breakdown;
    if (ratio >= kMultiplicationRatio) {
      M = k.maxMultiplication;
    } else {
      const double M0 = 1 / (1 - std::pow(ratio, BVN));
      const double slope = vdsIn == 0 || BVN <= 1
                               ? 0
                               : M0 * M0 * BVN * guarded_pow(vdsIn, BVN - 1) / guarded_pow(k.breakdown, BVN);
      M = vds.Apply(M0, slope);
    }
  }
  const Value imult = (M - 1) * (imos + icss) + M * igen;

  out.imos = Out(imos);
  out.ibss = Out(ibss);
  out.icss = Out(icss);
  out.imult = Out(imult);
  out.it = Out(it);
  out.charge = Out(Q);
  out.width = Out(W);
  out.multiplication = M.v;
  return out;
}

}  // namespace orvx
