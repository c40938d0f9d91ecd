// The EKV 2.6 model evaluation: the interpolation of the normalised
// currents, the static model (pinch-off voltage, slope factor, velocity
// saturation, channel-length modulation, mobility reduction, impact
// ionisation) and the intrinsic gate capacitances. Every quantity is
// carried with its derivatives against the bulk-referred gate, source and
// drain voltages, so the conductances are those of the very expressions
// that give the current.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/common/device_constants.h"
#include "devices/common/slopes.h"
#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// The drain current is built in stages: biases are referred to the bulk, the pinch-off chain turns
// them into a pinch-off voltage, the interpolation turns normalised voltages into forward and
// reverse currents, and slope factor, mobility and equivalent length scale their difference.
// EvaluateEkv leaves its operating point in the device record. EkvCapacitances reads that point
// back, so it must follow an evaluation at the same bias. Both need a record whose
// temperature-adjusted values are already set.
constexpr double kEpsSi = 1.03594314e-10;  // F/m, the model's own silicon permittivity

// A value with its partial derivatives against VG, VS and VD.
using D3 = Slopes<3>;

// The interpolation on values with derivatives; y is the derivative term.
struct Interp {
  D3 i, y;
};
// Returns a current i and its slope y = di/dv. With ekvint 1 the closed form ln²(1 + e^(v/2)) is
// used; otherwise y solves v = 2y + ln y and i = y² + y, whose slope is again y. The tiny
// constants in the far negative tails keep i above zero, which the logarithm of f.i in EvaluateEkv
// requires.
Interp Interpolate(const D3& v, int ekvint) {
  if (ekvint == 1) {
    const D3 u = v * 0.5;
    // Beyond u = 20, ln(1 + e^u) exceeds u by only about 2e-9, so the linear form replaces it and
    // no large exponential is formed.
    if (u.v > 20) return {u * u, u};
    if (u.v > -18) {
      const D3 e = Exp(u);
      const D3 l = Log(e + 1.0);
      return {l * l, l * e / (e + 1.0)};
    }
    const D3 e = Exp(u) + 1e-32;
    return {e * e, e * Exp(u)};
  }
  D3 y;
  if (v.v > -15) {
    // z0 and z1 are successive estimates of 1/y. For v = 0: z0 = 2.410, z1 = 2.346, y = 0.4263 and
    // i = 0.608, and 2y + ln y is back at 0.
    const D3 z0 = v.v > -0.35 ? D3(2.0) / (v + 1.3 - Log(v + 1.6)) : Exp(-v) + 1.55;
    const D3 z1 = (z0 + 2.0) / (Log(z0) + v + 1.0);
    y = (Log(z1) + v + 1.0) / (z1 + 2.0);
  } else if (v.v > -23) {
    y = D3(1.0) / (Exp(-v) + 2.0);
  } else {
    y = Exp(v) + 1e-64;
  }
  return {y * (y + 1.0), y};
}

// What the static model and the charges share: the pinch-off chain.
struct Pinch {
  D3 vgstar, vgprime, gammaPrime, vp, sqrtPhiVs, phiSqrt;
};

struct Inputs {
  const double* m;
  const CEkvRecord* q;
  double vt, phi, gamma, vto;
};

Inputs InputsOf(const CEkvRecord& q) {
  const double* m = q.model->ModelValues.data();
  const double p = m[kEkvPolarity] < 0 ? -1.0 : 1.0;
  const double T = q.deviceTemperature > 0 ? q.deviceTemperature : 300.15;
  // The threshold is multiplied by the polarity sign, so a p-channel vtoT of -0.5 enters the
  // equations as +0.5.
  return {m, &q, kBoltzmannOverCharge * T, q.phiT, m[kEkvGamma], p * q.vtoT};
}

Pinch PinchOff(const Inputs& in, const D3& VG, const D3& VS, const D3& VD) {
  const double* m = in.m;
  const CEkvRecord& q = *in.q;
  const double vt = in.vt, phi = in.phi, gamma = in.gamma, cox = m[kEkvCox];
  const double vt16 = 16 * vt * vt;
  // Reverse short-channel shift of the flat-band voltage.
  double dvfb = 0;
  const double v0 = cox != 0 ? 2 * m[kEkvQ0] / cox : 0;
  if (v0 != 0) {
    const double lk = m[kEkvLk] != 0 ? m[kEkvLk] : 2.9e-7;
    const double ns = q.values[kEkvNS] != 0 ? q.values[kEkvNS] : 1;
    // The shift fades as the channel grows. With leff equal to lk * ns, xi is 0.252, s is 1.254
    // and dvfb is about 0.64 of v0. Since s stays above 1, the shift is smaller than v0 in
    // magnitude.
    const double xi = 0.28 * (q.leff / (lk * ns) - 0.1);
    const double s = 1 + (xi + std::sqrt(xi * xi + 0.001936)) / 2;
    dvfb = v0 / (s * s);
  }
  Pinch r;
  r.phiSqrt = std::sqrt(std::max(phi, 0.0));
  r.vgstar = VG - (in.vto + dvfb - phi - gamma * r.phiSqrt.v);
  // A smooth maximum of vgstar and zero: at vgstar = 0 it gives about 2.8 vt. It stays positive
  // and differentiable, so the roots below have valid arguments in depletion and accumulation too.
  r.vgprime = (r.vgstar + Sqrt(r.vgstar * r.vgstar + 2 * vt16)) * 0.5;
  auto sqrtPhiPlus = [&](const D3& v) {
    const D3 a = v + phi;
    return Sqrt((a + Sqrt(a * a + vt16)) * 0.5);
  };
  r.sqrtPhiVs = sqrtPhiPlus(VS);
  const D3 sqrtPhiVd = sqrtPhiPlus(VD);
  const D3 bigVp0 = Sqrt(r.vgprime + 0.25 * gamma * gamma);
  // First pass with the plain gamma, needed because the short and narrow channel corrections below
  // depend on a pinch-off voltage. Algebraically vp0 + phi equals (bigVp0 - gamma/2)², so it does
  // not go negative. The second pass with gammaPrime has the same form, which is what later roots
  // of vp + phi rely on.
  const D3 vp0 = r.vgprime - phi - (bigVp0 - 0.5 * gamma) * gamma;
  const D3 sqrtPhiVp0 = Sqrt(vp0 + (phi + 0.1 * vt));
  const D3 gstar = D3(gamma) - (r.sqrtPhiVs + sqrtPhiVd) * q.shortFactor + sqrtPhiVp0 * q.narrowFactor;
  r.gammaPrime = (gstar + Sqrt(gstar * gstar + 0.1 * vt)) * 0.5;
  const D3 bigVp = Sqrt(r.vgprime + r.gammaPrime * r.gammaPrime * 0.25);
  r.vp = r.vgprime - phi - r.gammaPrime * (bigVp - r.gammaPrime * 0.5);
  return r;
}

}  // namespace

EkvInterpolation EkvInterpolate(double v, int ekvint) {
  const Interp r = Interpolate(D3(v), ekvint == 1 ? 1 : 0);
  return {r.i.v, std::sqrt(r.i.v), r.y.v};
}

EkvStatic EvaluateEkv(CEkvRecord& q, double vds, double vbs, double vgs) {
  const Inputs in = InputsOf(q);
  const double* m = in.m;
  const double vt = in.vt, phi = in.phi, gamma = in.gamma;
  const int ekvint = m[kEkvEkvint] == 1 ? 1 : 0;
  // The second argument is the derivative slot: 0 for gate, 1 for source, 2 for drain. The
  // conductances below are read back by these indices.
  const D3 VG = D3::Variable(vgs - vbs, 0), VS = D3::Variable(-vbs, 1), VD = D3::Variable(vds - vbs, 2);
  const Pinch pc = PinchOff(in, VG, VS, VD);
  const D3& vp = pc.vp;

  // Forward current and saturation voltage.
  const Interp f = Interpolate((vp - VS) * (1 / vt), ekvint);
  const D3 sqrtIf = Sqrt(f.i);
  const double ucrit = q.ucritT, lambda = m[kEkvLambda];
  const double vc = ucrit * q.leff;
  // A zero vc would break both the logarithm and the quotient, so both terms become 0 in that
  // case.
  const double logVcVt = vc > 0 ? vt * (std::log(0.5 * vc / vt) - 0.6) : 0;
  const double vtVc = vc != 0 ? vt / vc : 0;
  const D3 vdss = (Sqrt(sqrtIf * vtVc + 0.25) - 0.5) * vc;
  const D3 vdsHalf = (VD - VS) * 0.5;
  const double vt16 = 16 * vt * vt;
  // Width of the smoothing around saturation. As vdss does not exceed vt * sqrtIf, the bracket is
  // not negative, and with lambda at or above zero dv2 is at least vt²/4, which keeps the roots
  // below away from zero.
  const D3 dv2 = (sqrtIf - vdss * (1 / vt)) * (lambda * vt16) + vt16 / 64;
  // Voltages here are half values. Ignoring dv2, vip follows vdsHalf below saturation and becomes
  // 2 vdss - vdsHalf above it. With vdss = 0.1 and vdsHalf = 0.5, vip is -0.3: the sum vdsHalf +
  // vip stays at 0.2, the saturation voltage, while the difference 0.8 is the excess that shortens
  // the channel.
  const D3 vip = Sqrt(vdss * vdss + dv2) - Sqrt((vdsHalf - vdss) * (vdsHalf - vdss) + dv2);
  const D3 vdssPrime = (Sqrt((sqrtIf - Log(f.i) * 0.75) * vtVc + 0.25) - 0.5) * vc + logVcVt;
  // At VD = VS this is -vdssPrime, so the two roots in the next expression cancel and the reverse
  // current equals the forward one, giving zero channel current. Far into saturation the roots
  // differ by a constant, which stops the reverse current from following VD.
  const D3 vdsPrime = vdsHalf - vdssPrime;
  // Reverse current with velocity saturation.
  const Interp rp = Interpolate(
      (vp - vdsHalf - VS - Sqrt(vdssPrime * vdssPrime + dv2) + Sqrt(vdsPrime * vdsPrime + dv2)) * (1 / vt),
      ekvint);

  // Channel-length modulation and the equivalent length.
  const double xj = m[kEkvXj], cox = m[kEkvCox];
  const double lc = cox > 0 && xj > 0 ? std::sqrt(kEpsSi * xj / cox) : 0;
  const D3 dl = lc * ucrit != 0 ? Log((vdsHalf - vip) * (1 / (lc * ucrit)) + 1.0) * (lambda * lc) : D3(0);
  const D3 lprime = D3(q.leff) - dl + (vdsHalf + vip) * (ucrit != 0 ? 1 / ucrit : 0);
  const double lmin = 0.1 * q.leff;
  // Smooth lower limit: leq stays positive and is 0.05 leff when lprime is 0, so the division in
  // beta holds even when modulation would consume the channel.
  const D3 leq = (lprime + Sqrt(lprime * lprime + lmin * lmin)) * 0.5;

  // Mobility reduction.
  const Interp r = Interpolate((vp - VD) * (1 / vt), ekvint);
  const double kpw = q.kpT * q.weff;
  D3 beta;
  const double e0 = m[kEkvE0];
  if (e0 == 0) {
    const D3 vpPrime = (vp + Sqrt(vp * vp + 2 * vt * vt)) * 0.5;
    beta = D3(kpw) / (leq * (vpPrime * q.thetaT + 1.0));
  } else {
    const D3 sif = Sqrt(f.i + 0.25), sir = Sqrt(r.i + 0.25);
    const D3 root2 = Sqrt(vp + (phi + 1e-6)) * 2.0;
    const D3 n1 = D3(gamma) / root2;
    const D3 n1n = D3(gamma) / (root2 + gamma);
    // The inversion charge, negative by convention. With both currents zero, sif and sir are 0.5,
    // the bracket is 4/3 * 0.75 - 1 = 0 and the charge vanishes.
    const D3 qi = -(n1 + 1.0) * vt * ((sir * sir + sir * sif + sif * sif) / (sif + sir) * (4.0 / 3) - 1.0);
    const D3 qb = -(root2 * (0.5 * gamma)) - n1n * qi;
    const double eta = m[kEkvPolarity] < 0 ? 1.0 / 3 : 0.5;
    const double t0 = cox / (kEpsSi * e0);
    // The numerator offsets the bulk charge at vp = 0 without inversion charge, so beta is then
    // kpw / leq, up to the 1e-6 inside root2.
    beta = D3(kpw * (1 + t0 * gamma * pc.phiSqrt.v)) / (leq * (Abs(qb + qi * eta) * t0 + 1.0));
  }
  const D3 n = D3(1.0) + D3(gamma) / (Sqrt(vp + (phi + 4 * vt)) * 2.0);
  const D3 id = beta * n * (2 * vt * vt) * (f.i - rp.i);

  // Impact ionisation.
  const double ibb = q.ibbT, iba = m[kEkvIba];
  const double ibaIbb = ibb != 0 ? iba / ibb : 0;
  D3 isub(0);
  const D3 vib = VD - VS - vdss * (2 * m[kEkvIbn]);
  if (vib.v > 0 && ibaIbb > 0) {
    D3 x = D3(-lc * ibb) / vib;
    // Limits the exponent as vib approaches zero. The constant has no derivatives, so below -35
    // the exponential no longer contributes to the conductances.
    if (x.v < -35) x = D3(-35);
    isub = vib * Exp(x) * id * ibaIbb;
  }
  const D3 total = id + isub;

  EkvStatic s;
  s.cdrain = total.v;
  s.isub = isub.v;
  s.gm = total.d[0];
  s.gms = -total.d[1];
  s.gds = total.d[2];
  // Raising vbs at fixed vgs and vds lowers all three bulk-referred voltages together, so the bulk
  // conductance is minus the sum of the three derivatives.
  s.gmbs = s.gms - s.gm - s.gds;
  s.von = in.vto + pc.gammaPrime.v * (pc.sqrtPhiVs.v - pc.phiSqrt.v);
  s.vdsat = vt * (2 * sqrtIf.v + 4);

  q.eval = {beta.v, pc.vgstar.v, pc.vgprime.v, vp.v, n.v, f.i.v, r.i.v, rp.y.v};
  q.lastGate = VG.v;
  q.cd = s.cdrain;
  q.isub = s.isub;
  q.gm = s.gm;
  q.gms = s.gms;
  q.gds = s.gds;
  q.gmbs = s.gmbs;
  return s;
}

void EkvCapacitances(const CEkvRecord& q, double vds, double vbs, double* capgs, double* capgd,
                     double* capgb) {
  *capgs = *capgd = *capgb = 0;
  if (!q.model) return;
  const double* m = q.model->ModelValues.data();
  if (m[kEkvEkvdyn] == 0) return;
  const double unit = m[kEkvCox] * q.weff * q.leff;
  const double gamma = m[kEkvGamma];
  if (m[kEkvXqc] == 1) {
    const double xf = std::sqrt(q.eval.forward + 0.25), xr = std::sqrt(q.eval.reverse + 0.25);
    const double s2 = (xf + xr) * (xf + xr);
    // With forward 90 and reverse 0, xf is 9.5, xr is 0.5 and s2 is 100: cgs is 2/3 * 0.945 = 0.63
    // and cgd is exactly 0, as in saturation.
    const double cgs = 2.0 / 3 * (1 - (xr * xr + xr + xf / 2) / s2);
    const double cgd = 2.0 / 3 * (1 - (xf * xf + xf + xr / 2) / s2);
    const double cgb =
        gamma / (2 * std::sqrt(std::max(q.phiT + q.eval.vp + 1e-6, 0.0)) + gamma) * (1 - cgs - cgd);
    *capgs = cgs * unit;
    *capgd = cgd * unit;
    *capgb = cgb * unit;
    return;
  }
  // The 0.4 partition: the gate charge of the published charge model,
  // differentiated against source, drain and gate at the given bias (the
  // gate voltage of the evaluation that preceded).
  const Inputs in = InputsOf(q);
  const int ekvint = m[kEkvEkvint] == 1 ? 1 : 0;
  // The gate voltage comes from the record because it is not an argument; vds and vbs must belong
  // to that same evaluation.
  const D3 VG = D3::Variable(q.lastGate, 0), VS = D3::Variable(-vbs, 1), VD = D3::Variable(vds - vbs, 2);
  const Pinch pc = PinchOff(in, VG, VS, VD);
  const double vt = in.vt, phi = in.phi;
  const D3 fi = Interpolate((pc.vp - VS) * (1 / vt), ekvint).i;
  const D3 ri = Interpolate((pc.vp - VD) * (1 / vt), ekvint).i;
  const D3 sif = Sqrt(fi + 0.25), sir = Sqrt(ri + 0.25);
  const D3 sif2 = sif * sif, sir2 = sir * sir, sif3 = sif2 * sif, sir3 = sir2 * sir;
  const D3 s2 = (sif + sir) * (sif + sir);
  const D3 root = Sqrt(pc.vp * 0.5 + phi) * 2.0;
  const D3 nVtCox = (pc.gammaPrime / root + 1.0) * (vt * unit);
  const D3 qd =
      -nVtCox * ((sir3 * 3.0 + sir2 * sif * 6.0 + sir * sif2 * 4.0 + sif3 * 2.0) / s2 * (4.0 / 15) - 0.5);
  const D3 qs =
      -nVtCox * ((sif3 * 3.0 + sif2 * sir * 6.0 + sif * sir2 * 4.0 + sir3 * 2.0) / s2 * (4.0 / 15) - 0.5);
  const D3 qi = qs + qd;
  const D3 root2 = Sqrt(pc.vp + (phi + 1e-6)) * 2.0;
  const D3 qb = (-(pc.gammaPrime * root2 * 0.5) + pc.vgprime - pc.vgstar) * unit -
                qi * pc.gammaPrime / (pc.gammaPrime + root);
  // Charge neutrality fixes the gate charge. Capacitance to bulk is taken as the remainder, so the
  // three values sum to the derivative of qg against the gate.
  const D3 qg = -qi - qb;
  *capgs = -qg.d[1];
  *capgd = -qg.d[2];
  *capgb = qg.d[0] - *capgs - *capgd;
}

}  // namespace orvx
