// Drain-current equations of the Curtice, Statz and TriQuint levels (in the
// conducting direction) and the Statz gate charge.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/gaasfet/gaasfet.h"

namespace orvx {
namespace {

constexpr int kRegionSaturation = 1, kRegionConducting = 2, kRegionCutOff = 3, kRegionLinear = 6;

// alpha*vds at and above which the Statz and TriQuint levels saturate.
constexpr double kSaturationKnee = 3;

// Zeroes the current and both derivatives together, so no value from an earlier evaluation
// survives in the scratch.
void CutOff(GaasfetScratch& s) {
  s.cdrain = s.gm = s.gds = 0;
  s.region = kRegionCutOff;
}

}  // namespace

// The current is beta*(1 + lambda*vds)*vgst^2*tanh(alpha*vds). With beta 0.01, vgst 1, lambda 0,
// alpha 2 and vds 1, tanh(2) is 0.964, giving 9.64 mA and a gm of 19.3 mS.
void CurticeCurrent(GaasfetScratch& s) {
  const double vgst = s.vgs - s.vto;
  if (vgst <= 0) return CutOff(s);
  // tanh from two limited exponentials, so a large alpha*vds stays finite.
  const double ep = limited_exp(s.alpha * s.vds), em = limited_exp(-s.alpha * s.vds);
  const double th = (ep - em) / (ep + em);
  const double prod = 1 + s.lambda * s.vds;
  s.cdrain = s.beta * prod * vgst * vgst * th;
  s.gm = 2 * s.beta * prod * vgst * th;
  // The second term uses 1 - tanh^2 = 4/(ep + em)^2, the slope of the tanh, which avoids
  // subtracting two nearly equal numbers at large vds.
  s.gds = s.lambda * s.beta * vgst * vgst * th +
          4 * s.alpha * s.beta * prod * vgst * vgst / ((ep + em) * (ep + em));
  s.region = kRegionConducting;
}

void StatzCurrent(GaasfetScratch& s) {
  const double vgst = s.vgs - s.vto;
  if (vgst <= 0) return CutOff(s);
  const double d = 1 + s.b * vgst, prod = 1 + s.lambda * s.vds;
  const double a = s.beta * vgst * vgst / d;                     // the saturated current without CLM
  const double da = s.beta * vgst * (2 + s.b * vgst) / (d * d);  // its derivative by vgs
  if (s.alpha * s.vds >= kSaturationKnee) {
    s.cdrain = a * prod;
    s.gm = da * prod;
    s.gds = s.lambda * a;
    s.region = kRegionSaturation;
    return;
  }
  // The cubic stands in for the tanh below the knee. At alpha*vds = 3, k is 0, so f is 1 with zero
  // slope and the current and gds join the saturated branch without a step. With alpha 2 and vds
  // 0.75, k is 0.5 and f is 0.875.
  const double k = 1 - s.alpha * s.vds / 3, f = 1 - k * k * k;
  s.cdrain = a * prod * f;
  s.gm = da * prod * f;
  s.gds = s.lambda * a * f + a * prod * s.alpha * k * k;
  s.region = kRegionLinear;
}

void TriQuintCurrent(GaasfetScratch& s) {
  // The threshold falls by gamma*vds, which is why gds below carries a dpower*gamma term. The
  // cut-off test also keeps the base of both powers positive.
  const double vgst = s.vgs - (s.vto - s.gamma * s.vds);
  if (vgst <= 0) return CutOff(s);
  const double power = s.beta * std::pow(vgst, s.q), dpower = s.beta * s.q * std::pow(vgst, s.q - 1);
  double f = 1, df = 0;  // the knee factor and its derivative by vds
  s.region = kRegionSaturation;
  if (s.alpha * s.vds < kSaturationKnee) {
    const double k = 1 - s.alpha * s.vds / 3;
    f = 1 - k * k * k;
    df = s.alpha * k * k;
    s.region = kRegionLinear;
  }
  const double ido = power * f;
  const double didoVg = dpower * f, didoVds = dpower * s.gamma * f + power * df;
  // Feedback divides the current: ido 10 mA, delta 0.2 and vds 5 give den 1.01 and 9.90 mA. In the
  // quotient rule the terms in delta*vds cancel, leaving the short forms below.
  const double den = 1 + s.delta * s.vds * ido;
  s.cdrain = ido / den;
  s.gm = didoVg / (den * den);
  s.gds = (didoVds - s.delta * ido * ido) / (den * den);
}

GateCharge StatzCharge(double vgs, double vgd, double vbi, double inverseAlpha, double vto, double vdelta,
                       double vmax, double cgs, double cgd) {
  GateCharge r;
  const double d = vgs - vgd;
  const double veroot = std::sqrt(d * d + inverseAlpha * inverseAlpha);
  // veff1 is a smooth maximum of vgs and vgd and veff2 a smooth minimum, rounded over 1/ALPHA, so
  // the charge has no kink where the device reverses.
  const double veff1 = (vgs + vgd + veroot) / 2, veff2 = veff1 - veroot;
  const double vnroot = std::sqrt((veff1 - vto) * (veff1 - vto) + vdelta * vdelta);
  const double vnew = (veff1 + vto + vnroot) / 2;
  const double qroot = std::sqrt(1 - std::min(vnew, vmax) / vbi);
  // Above vmax the charge continues as a straight line with the slope it has at vmax, so the
  // root's argument stops falling there.
  const double beyond = vnew > vmax ? (vnew - vmax) / std::sqrt(1 - vmax / vbi) : 0;
  r.charge = cgs * (2 * vbi * (1 - qroot) + beyond) + cgd * veff2;
  const double f = ((veff1 - vto) / vnroot + 1) / 2 * cgs / qroot;
  // u and w are the derivatives of veff1 by vgs and by vgd and add up to 1; for veff2 they swap.
  // With d/veroot 0.6, u is 0.8 and w is 0.2.
  const double u = (d / veroot + 1) / 2, w = u - d / veroot;
  r.capgs = u * f + w * cgd;
  r.capgd = w * f + u * cgd;
  return r;
}

}  // namespace orvx
