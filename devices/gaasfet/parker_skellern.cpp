// The Parker-Skellern level: gate diodes with breakdown, the drain current
// with low-frequency dispersion, subthreshold, knee and thermal reduction
// (and its exact derivatives), the charge function, the advance of the
// filtered states after an accepted point and the small-signal admittance.
#include <algorithm>
#include <cmath>

#include "devices/common/device_constants.h"
#include "devices/common/model_slots.h"
#include "devices/common/model_walk.h"
#include "devices/gaasfet/gaasfet.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"

namespace orvx {
namespace {

// The exponent beyond which the diode and breakdown currents continue
// linearly, its exponential, and the one below which they are constant.
constexpr double kLinearAbove = 40;
constexpr double kExp40 = 2.3538526683702e17;
constexpr double kConstantBelow = -10;
// Smoothing of the charge function's pinch-off corner (0.2 V squared).
constexpr double kChargeSmoothing = 0.04;

// Gate diode and breakdown current at v.
void GateDiode(const double* m, double area, double is, double nvt, double gmin, double v, double* i,
               double* g) {
  const double x = v / nvt;
  if (x <= kConstantBelow) {
    *g = gmin;
    *i = gmin * v - is;
  } else if (x >= kLinearAbove) {
    *g = is * kExp40 / nvt + gmin;
    *i = (x - kLinearAbove + 1) * is * kExp40 - is + gmin * v;
  } else {
    const double e = std::exp(x);
    *g = is * e / nvt + gmin;
    *i = is * (e - 1) + gmin * v;
  }
  const double ib = area * m[kPsIbd], vbd = m[kPsVbd];
  if (ib == 0 || vbd == 0) return;
  const double y = -v / vbd;
  if (y <= kConstantBelow) {
    *i += ib;
  } else if (y >= kLinearAbove) {
    *i += ib * (1 - kExp40 * (y - kLinearAbove + 1));
    *g += ib * kExp40 / vbd;
  } else {
    const double e = std::exp(y);
    *i += ib * (1 - e);
    *g += ib * e / vbd;
  }
}

double Weight(double tau, double delta) {
  if (tau + delta / 4 == 0) return 0;
  const double w = tau / (tau + delta / 4);
  return w * w * w * w;
}

}  // namespace

ParkerSkellernResult ParkerSkellernLoad(LoadContext& t, CGaAsFetRecord& g, double vgs, double vgd) {
  ParkerSkellernResult r;
  if (!Usable(g, kPsSlotCount)) return r;
  const double* m = g.model->ModelValues.data();
  const double area = g.area, gmin = t.options.GMIN;
  const double vt = kBoltzmannOverCharge * (m[kPsDeviceTemp] + kCelsiusToKelvin), nvt = m[kPsN] * vt;
  GateDiode(m, area, area * g.psIs, nvt, gmin, vgs, &r.cgs, &r.ggs);
  GateDiode(m, area, area * g.psIs, nvt, gmin, vgd, &r.cgd, &r.ggd);

  // Filtered gate voltages (dispersion only in transient runs).
  const bool transient = t.analysisMode == kModeTransient;
  const double wg = transient ? Weight(m[kPsTaug], t.dt) : 0;
  g.psVgsLf = transient ? wg * g.psVgsLf1 + (1 - wg) * vgs : vgs;
  g.psVgdLf = transient ? wg * g.psVgdLf1 + (1 - wg) * vgd : vgd;
  const double vsf = g.psVgsLf, vdf = g.psVgdLf, a = 1 - wg;
  const double vds = vgs - vgd;

  // Feedback terms and the controlling voltage, with their derivatives by
  // vgs (at fixed vgd) and by vgd (at fixed vgs).
  const double hfeta = m[kPsHfeta] - m[kPsHfe1] * vdf + m[kPsHfe2] * vsf;
  const double hfgam = m[kPsHfgam] - m[kPsHfg1] * vsf + m[kPsHfg2] * vdf;
  const double lfgam = m[kPsLfgam] - m[kPsLfg1] * vsf + m[kPsLfg2] * vdf;
  const double vto = m[kPsVto];
  const double vg = vgs - vto - lfgam * vdf + (vsf - vgs) * hfeta + (vdf - vgd) * hfgam;
  const double dvgS = 1 + m[kPsLfg1] * a * vdf + (a - 1) * hfeta + (vsf - vgs) * m[kPsHfe2] * a -
                      (vdf - vgd) * m[kPsHfg1] * a;
  const double dvgD = -(m[kPsLfg2] * a * vdf + lfgam * a) - (vsf - vgs) * m[kPsHfe1] * a + (a - 1) * hfgam +
                      (vdf - vgd) * m[kPsHfg2] * a;

  // Subthreshold.
  const double vst = m[kPsVst] * (1 + m[kPsMvst] * vds), dvst = m[kPsVst] * m[kPsMvst];  // by vds
  double id0 = 0, dS = 0, dD = 0;  // Id0 and its derivatives by vgs and vgd
  if (vg > kConstantBelow * vst) {
    double vgt = vg, dvgtVg = 1, dvgtVst = 0;
    if (vg <= kLinearAbove * vst) {
      const double e = std::exp(vg / vst);
      vgt = vst * std::log1p(e);
      dvgtVg = 1 - 1 / (1 + e);
      dvgtVst = std::log1p(e) - vg / vst * dvgtVg;
    }
    // Knee.
    const double den = m[kPsMxi] * vgt + g.psVknee;
    const double mk = vgt / den, dmk = g.psVknee / (den * den);
    const double vsat = vgt / (1 + mk), dvsat = (1 + mk - vgt * dmk) / ((1 + mk) * (1 + mk));
    const double P = m[kPsP], Q = m[kPsQ], pf = g.psPowerFactor;
    const double vgtPow = std::pow(vgt, P - Q);
    const double vdp = vds * pf * vgtPow;
    const double dvdpVds = pf * vgtPow, dvdpVgt = vds * pf * (P - Q) * std::pow(vgt, P - Q - 1);
    const double z = m[kPsZ], zt = m[kPsZTerm];
    const double o = zt * vdp + vsat / 2;
    const double r1 = std::sqrt(o * o + z * vsat * vsat / 4);
    const double r2 = std::sqrt((o - vsat) * (o - vsat) + z * vsat * vsat / 4);
    const double vdt = r1 - r2;
    const double dvdtO = o / r1 - (o - vsat) / r2;
    const double dvdtVsat = (z * vsat / 4) / r1 - (-(o - vsat) + z * vsat / 4) / r2;
    const double prod = 1 + m[kPsLambda] * vds, ab = area * m[kPsBeta];
    const double rest = std::max(vgt - vdt, 0.0);
    const double restPow = std::pow(rest, Q);
    id0 = ab * prod * (std::pow(vgt, Q) - restPow);
    const double dIdVgt = ab * prod * Q * (std::pow(vgt, Q - 1) - (rest > 0 ? std::pow(rest, Q - 1) : 0));
    const double dIdVdt = ab * prod * Q * (rest > 0 ? std::pow(rest, Q - 1) : 0);
    const double dIdVds = ab * m[kPsLambda] * (std::pow(vgt, Q) - restPow);
    // The chain through one variable: its derivative of vg and of vds.
    auto through = [&](double dvg, double dvds) {
      const double dvgt = dvgtVg * dvg + dvgtVst * dvst * dvds;
      const double dvs = dvsat * dvgt;
      const double dvdp = dvdpVds * dvds + dvdpVgt * dvgt;
      const double dvdt = dvdtO * (zt * dvdp + dvs / 2) + dvdtVsat * dvs;
      return dIdVgt * dvgt + dIdVdt * dvdt + dIdVds * dvds;
    };
    dS = through(dvgS, 1);
    dD = through(dvgD, -1);
  }
  const double gm0 = dS + dD, gds0 = -dD;

  // Thermal reduction.
  const double wd = transient ? Weight(m[kPsTaud], t.dt) : 0;
  const double h = m[kPsDelta] / area;
  g.psPower = (1 - wd) * vds * id0 + wd * g.psPower1;
  const double rr = 1 / (1 + h * g.psPower);
  r.cdrain = id0 * rr;
  const double keep = 1 + wd * h * g.psPower1;
  r.gm = gm0 * keep * rr * rr;
  r.gds = gds0 * keep * rr * rr - (1 - wd) * h * r.cdrain * r.cdrain;
  return r;
}

GateCharge ParkerSkellernChargeFunction(const CGaAsFetRecord& g, double vgs, double vgd) {
  GateCharge r;
  if (!Usable(g, kPsSlotCount)) return r;
  const double* m = g.model->ModelValues.data();
  const double acgam = m[kPsAcgam], xc = m[kPsXc], vbi = g.psVbi;
  const double c = g.area * m[kPsCgs], cgd = g.area * m[kPsCgd];
  const double d = vgs - vgd, o = std::sqrt(d * d + g.psVknee2), rr = (d / o + 1) / 2;
  const double ve = (vgs + vgd + o) / 2 + acgam * d;
  const double u = (ve - m[kPsVto]) * (1 - xc);
  const double root = std::sqrt(u * u + kChargeSmoothing);
  const double vn = (root - u) / 2 + ve;
  const double du = u * (1 - xc) / root + 1 + xc;
  double f;
  if (vn >= g.psHalf) {
    const double b = std::sqrt(1 - g.psHalf / vbi), hh = (vn - g.psHalf) / 2, k = hh / (vbi - g.psHalf) + 1;
    f = du * (c / 2) * k / b;
    r.charge = c * (2 * vbi * (1 - b) + (k + 1) * hh / b);
  } else {
    const double s = std::sqrt(1 - vn / vbi);
    f = du * (c / 2) / s;
    r.charge = 2 * c * vbi * (1 - s);
  }
  r.charge += cgd * (ve - o);
  r.capgs = (rr + acgam) * f + (rr - d / o + acgam) * cgd;
  r.capgd = (rr - d / o - acgam) * f + (rr - acgam) * cgd;
  return r;
}

void ParkerSkellernCharge(LoadContext& t, CGaAsFetRecord& g, double vgs, double vgd) {
  const GateCharge q1 = ParkerSkellernChargeFunction(g, vgs, vgd);
  if (t.analysisMode != kModeTransient) {
    g.capgs = q1.capgs;
    g.capgd = q1.capgd;
    g.psQgs = g.psQgd = g.psQgs1 = g.psQgd1 = q1.charge;
    return;
  }
  const GateCharge q2 = ParkerSkellernChargeFunction(g, g.psVgs1, vgd);
  const GateCharge q3 = ParkerSkellernChargeFunction(g, vgs, g.psVgd1);
  const GateCharge q4 = ParkerSkellernChargeFunction(g, g.psVgs1, g.psVgd1);
  g.psQgs = g.psQgs1 + (q1.charge - q2.charge + q3.charge - q4.charge) / 2;
  g.psQgd = g.psQgd1 + (q1.charge - q3.charge + q2.charge - q4.charge) / 2;
  g.capgs = (q3.capgs + q1.capgs) / 2;
  g.capgd = (q2.capgd + q1.capgd) / 2;
}

void ParkerSkellernAdvance(LoadContext&, CDeviceHeader& header) {
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* g = static_cast<CGaAsFetRecord*>(d);
    if (g->modelKind != kModelTypeParkerSkellern) continue;
    g->psPower1 = g->psPower;
    g->psVgsLf1 = g->psVgsLf;
    g->psVgdLf1 = g->psVgdLf;
    g->psQgs1 = g->psQgs;
    g->psQgd1 = g->psQgd;
    g->psVgs1 = g->vgs;
    g->psVgd1 = g->vgd;
  }
}

void ParkerSkellernAdmittance(const CGaAsFetRecord& g, double vgs, double vgd, double id, double omega,
                              std::complex<double>& gm, std::complex<double>& gds) {
  if (!Usable(g, kPsSlotCount)) return;
  const double* m = g.model->ModelValues.data();
  const double vds = vgs - vgd;
  const double h = m[kPsDelta] / g.area * id;
  const double l = 1 / (1 - vds * h);
  const double mm = omega * m[kPsTaud], o = 1 / (1 + mm * mm);
  const double tt = (l - 1) * o, d = l - tt;
  const double hf = m[kPsHfeta] - vgd * m[kPsHfe1] + vgs * m[kPsHfe2];
  const double hg = m[kPsHfgam] - vgs * m[kPsHfg1] + vgd * m[kPsHfg2];
  const double lf = m[kPsLfgam] - m[kPsLfg1] * vgs + 2 * m[kPsLfg2] * vgd;
  const double A = gm.real() / (1 - lf + m[kPsLfg1] * vgd);
  const double e = omega * m[kPsTaug];
  const double B = A / (1 + e * e);
  const double C = (hg - lf) * B;
  const double g1 = (m[kPsLfg1] * vgd + hf) * B + C;
  const double u = (1 - hf - hg) * A + g1;
  gm = {d * u + tt * mm * g1 * e, tt * mm * u - d * g1 * e};
  const double v = (hg - lf) * A - C + gds.real();
  const double k = h * id * l * mm * o;
  gds = {d * v - tt * mm * C * e + k * mm, tt * mm * v + d * C * e + k};
}

}  // namespace orvx
