// Drain-current equations of the MOSFET levels 2 (Grove-Frohman with the
// SPICE3 short-channel, narrow-width, mobility, velocity-saturation and
// weak-inversion terms) and 3 (the semi-empirical short-channel model).
// Square roots are of absolute values and exponentials are limited, so an
// iterate far from the solution gives finite values.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/math/guarded_math.h"
#include "devices/common/device_constants.h"
#include "devices/mosfet/mosfet.h"

namespace orvx {
namespace {

constexpr int kRegionSaturation = 1;
constexpr int kRegionCutOff = 3;
constexpr int kRegionLinear = 6;
constexpr int kRegionWeak = 7;
constexpr double kZeroVds = 1e-10;
constexpr double kFloorGdsat = 1e-12;

double Root(double x) { return std::sqrt(std::fabs(x)); }
double CubeRoot(double x) { return limited_exp(std::log(std::fabs(x)) / 3); }
double Polarity(const double* m) { return m[kMosPolarity] < 0 ? -1.0 : 1.0; }

// A square-root body term of phi - v and its first two derivatives in v,
// with the published continuation for forward bias.
struct BodyRoot {
  double value, d1, d2;
};
BodyRoot BodyTerm(double phi, double v) {
  if (v <= 0) {
    const double value = Root(phi - v);
    const double d1 = -0.5 / value;
    return {value, d1, 0.5 * d1 / (phi - v)};
  }
  const double sphi = Root(phi), sphi3 = phi * sphi;
  const double value = sphi / (1 + 0.5 * v / phi);
  const double t = value / sphi3;
  const double d1 = -0.5 * value * t;
  return {value, d1, -d1 * t};
}

// The smallest admissible root of the velocity-saturation quartic
// x^4 + a1 x^3 + b1 x^2 + c1 x + d1 = 0 (solved through its cubic
// resolvent); false when none is positive with a residual of at most 1e-6.
bool QuarticRoot(double a1, double b1, double c1, double d1, double* root) {
  const double a = -b1, b = a1 * c1 - 4 * d1, c = -d1 * (a1 * a1 - 4 * b1) - c1 * c1;
  const double r = -a * a / 3 + b, s = 2 * a * a * a / 27 - a * b / 3 + c;
  const double p = s * s / 4 + r * r * r / 27;
  const double p2 = Root(p);
  double y3;
  if (p < 0) {
    const double ro = CubeRoot(Root(s * s / 4 - p));
    const double fi = std::atan(-2 * p2 / s);
    y3 = 2 * ro * std::cos(fi / 3) - a / 3;
  } else {
    y3 = CubeRoot(-s / 2 + p2) + CubeRoot(-s / 2 - p2) - a / 3;
  }
  const double a3 = Root(a1 * a1 / 4 - b1 + y3), b3 = Root(y3 * y3 / 4 - d1);
  bool found = false;
  const double signs1[4] = {1, -1, 1, -1}, signs2[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    const double a4 = a1 / 2 + signs1[i] * a3, b4 = y3 / 2 + signs2[i] * b3;
    const double delta = a4 * a4 / 4 - b4;
    if (delta < 0) continue;
    for (double x : {-a4 / 2 + Root(delta), -a4 / 2 - Root(delta)}) {
      if (x <= 0) continue;
      const double residual = (((x + a1) * x + b1) * x + c1) * x + d1;
      if (std::fabs(residual) > 1e-6) continue;
      if (!found || x < *root) *root = x;
      found = true;
    }
  }
  return found;
}

}  // namespace

MosEquationResult MosfetLevel2(const CMosfetRecord& d, const double* m, double vgs, double vds, double vbs,
                               double vt) {
  MosEquationResult r;
  const double phi = d.phi, leff = d.leff, cox = m[kMosTox];
  const double gamma = m[kMosGamma], xd = m[kMosDepletion], xj = m[kMosXj], nfs = m[kMosNfs];
  const double vmax = m[kMosVmax], nsub = m[kMosNsub];
  double lambda = m[kMosLambda];
  const double phiMinVbs = phi - vbs;
  const BodyRoot s1 = BodyTerm(phi, vbs);
  BodyRoot b1 = BodyTerm(phi, vbs - vds);
  const double sarg1 = s1.value, dsrgdb = s1.d1, d2sdb2 = s1.d2;
  double barg = b1.value, dbrgdb = b1.d1;
  const double d2bdb2 = b1.d2;

  // Threshold with the narrow-channel and short-channel corrections.
  const double factor = d.oxideCap != 0 ? m[kMosDelta] * 0.125 * 2 * std::numbers::pi * kSiliconPermittivity *
                                              leff * d.m / d.oxideCap
                                        : 0;
  const double eta = 1 + factor;
  const double vbin = d.vbi * Polarity(m) + factor * phiMinVbs;
  double gamasd = gamma, dgddvb = 0, dgdvds = 0, dgddb2 = 0;
  if (gamma > 0 || nsub > 0) {
    const double xwd = xd * barg, xws = xd * sarg1;
    double argss = 0, argsd = 0, dbargs = 0, dbargd = 0, args = 0, argd = 0;
    if (xj > 0) {
      const double argxs = 1 + 2 * xws / xj, argxd = 1 + 2 * xwd / xj;
      args = Root(argxs);
      argd = Root(argxd);
      argss = 0.5 * xj / leff * (args - 1);
      argsd = 0.5 * xj / leff * (argd - 1);
      dbargs = 0.5 / leff * xd * dsrgdb / args;
      dbargd = 0.5 / leff * xd * dbrgdb / argd;
      const double dasdb2 = -xd * (d2sdb2 + dsrgdb * dsrgdb * xd / (xj * argxs)) / (leff * args);
      const double daddb2 = -xd * (d2bdb2 + dbrgdb * dbrgdb * xd / (xj * argxd)) / (leff * argd);
      dgddb2 = -0.5 * gamma * (dasdb2 + daddb2);
      dgdvds = -gamma * 0.5 * (-xd * dbrgdb) / (leff * argd);
    }
    gamasd = gamma * (1 - argss - argsd);
    dgddvb = -gamma * (dbargs + dbargd);
  }
  double von = vbin + gamasd * sarg1;
  const double vth = von;
  double vdsat = 0;
  const bool weak = nfs != 0 && d.oxideCap != 0;
  double xn = 0, argg = 0;
  auto cutOff = [&]() {
    r.region = kRegionCutOff;
    r.von = von;
    r.vdsat = vdsat;
    return r;
  };
  if (weak) {
    const double cdonco = -(gamasd * dsrgdb + dgddvb * sarg1) + factor;
    xn = 1 + kCharge * nfs / cox + cdonco;
    von += vt * xn;
    argg = 1 / (vt * xn);
  } else if (vgs <= vbin) {
    return cutOff();
  }

  const double sarg3 = sarg1 * sarg1 * sarg1;
  const double sbiarg = Root(d.bulkPot);
  double gammad = gamasd;
  double dgdvbs = dgddvb;
  double body = barg * barg * barg - sarg3;
  double gdbdv = 2 * gammad * (barg * barg * dbrgdb - sarg1 * sarg1 * dsrgdb);
  double dodvbs = -factor + dgdvbs * sarg1 + gammad * dsrgdb;
  double dodvds = 0, dxndvd = 0, dxndvb = 0;
  if (weak) {
    dxndvb = 2 * dgdvbs * dsrgdb + gammad * d2sdb2 + dgddb2 * sarg1;
    dodvbs += vt * dxndvb;
    dxndvd = dgdvds * dsrgdb;
    dodvds = dgdvds * sarg1 + vt * dxndvd;
  }

  // Effective mobility.
  const double vgst = vgs - von;
  double ufact = 1, dudvgs = 0, dudvbs = 0;
  const double dudvds = 0;
  const double critical = m[kMosUcrit];
  if (d.oxideCap > 0 && vgst > critical) {
    ufact = limited_exp(m[kMosUexp] * std::log(critical / vgst));
    dudvgs = -ufact * m[kMosUexp] / vgst;
    dudvbs = m[kMosUexp] * ufact * dodvbs / vgst;
  }
  const double ueff = m[kMosUo] * ufact;

  // Saturation voltage: square-root form, then the velocity-saturation quartic.
  const double vgsx = weak ? std::max(vgs, von) : vgs;
  gammad = gamasd / eta;
  double dsdvgs = 1, dsdvbs = 0;
  if (gammad > 0) {
    const double gammd2 = gammad * gammad;
    const double argv = (vgsx - vbin) / eta + phiMinVbs;
    if (argv <= 0) {
      vdsat = dsdvgs = dsdvbs = 0;
    } else {
      const double arg1 = Root(1 + 4 * argv / gammd2);
      vdsat = (vgsx - vbin) / eta + gammd2 * (1 - arg1) / 2;
      // Where the saturation voltage is held at zero the current is zero
      // whatever the bias, and so are its slopes: the unheld formula's
      // slopes would give a transconductance of several mS with no current,
      // which Newton cannot converge with once the device sits there.
      if (vdsat > 0) {
        dsdvgs = (1 - 1 / arg1) / eta;
        dsdvbs =
            (gammad * (1 - arg1) + 2 * argv / (gammad * arg1)) / eta * dgdvbs + 1 / arg1 + factor * dsdvgs;
      } else {
        vdsat = dsdvgs = dsdvbs = 0;
      }
    }
  } else {
    vdsat = std::max((vgsx - vbin) / eta, 0.0);
  }
  if (vmax > 0) {
    const double v1 = (vgsx - vbin) / eta + phiMinVbs, v2 = phiMinVbs;
    const double xv = vmax * leff / ueff;
    const double a1 = gammad / 0.75, bq = -2 * (v1 + xv), c1 = -2 * gammad * xv;
    const double d1 = 2 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gammad * sarg3;
    double x = 0;
    if (QuarticRoot(a1, bq, c1, d1, &x)) vdsat = x * x - phiMinVbs;
  }

  // Effective channel length.
  double dldvgs = 0, dldvds = 0, dldvbs = 0;
  double bsarg = 0, dbsrdb = 0, bodys = 0, gdbdvs = 0;
  if (vds != 0) {
    gammad = gamasd;
    const BodyRoot bs = BodyTerm(phi, vbs - vdsat);
    bsarg = bs.value;
    dbsrdb = vbs - vdsat <= 0 ? -0.5 / bsarg : -0.5 * bsarg * bsarg / (phi * Root(phi));
    bodys = bsarg * bsarg * bsarg - sarg3;
    gdbdvs = 2 * gammad * (bsarg * bsarg * dbsrdb - sarg1 * sarg1 * dsrgdb);
    bool modulated = false;
    double dldsat = 0;
    if (vmax <= 0) {
      if (nsub != 0 && !(lambda > 0)) {
        const double argv = (vds - vdsat) / 4;
        const double sargv = Root(1 + argv * argv);
        const double arg1 = Root(argv + sargv);
        lambda = xd / (leff * vds) * arg1;
        dldsat = vds * lambda / (8 * sargv);
        modulated = true;
      }
    } else {
      const double argv = (vgsx - vbin) / eta - vdsat;
      const double xdv = xd / Root(m[kMosNeff]);
      const double xlv = vmax * xdv / (2 * ueff);
      const double vqchan = argv - gammad * bsarg;
      const double dqdsat = -1 + gammad * dbsrdb;
      const double vl = vmax * leff;
      const double dfunds = vl * dqdsat - ueff * vqchan;
      const double dfundg = (vl - ueff * vdsat) / eta;
      const double dfundb = -vl * (1 + dqdsat - factor / eta) + ueff * (gdbdvs - dgdvbs * bodys / 1.5) / eta;
      dsdvgs = -dfundg / dfunds;
      dsdvbs = -dfundb / dfunds;
      if (nsub != 0 && !(lambda > 0)) {
        const double xls = Root(xlv * xlv + std::max(vds - vdsat, 0.0));
        lambda = xdv / (leff * vds) * (xls - xlv);
        dldsat = xdv / (2 * xls) / leff;
        modulated = true;
      }
    }
    if (modulated) {
      dldvgs = dldsat * dsdvgs;
      dldvds = -lambda + dldsat;
      dldvbs = dldsat * dsdvbs;
    }
  }

  // Channel shortening held at punch-through.
  double xwb = xd * sbiarg;
  const double xld = leff - xwb;
  double clfact = 1 - lambda * vds;
  dldvds = -lambda - dldvds;
  const double xleff = leff * clfact;
  const double deltal = lambda * vds * leff;
  if (nsub == 0) xwb = 0.25e-6;
  if (xleff < xwb) {
    const double limited = xwb / (1 + (deltal - xld) / xwb);
    clfact = limited / leff;
    const double dfact = limited * limited / (xwb * xwb);
    dldvgs *= dfact;
    dldvds *= dfact;
    dldvbs *= dfact;
  }
  const double beta1 = d.beta * ufact / clfact;
  gammad = gamasd;
  dgdvbs = dgddvb;

  r.von = von;
  r.vdsat = vdsat;
  if (vds <= kZeroVds) {
    // Only the output conductance: the linear slope, or the weak-inversion
    // exponential below von.
    if (vgs <= von) {
      r.region = kRegionCutOff;
      if (weak) r.gds = beta1 * (von - vbin - gammad * sarg1) * limited_exp(argg * (vgs - von));
      return r;
    }
    r.region = kRegionLinear;
    r.gds = beta1 * (vgs - vbin - gammad * sarg1);
    return r;
  }
  if (weak && vgs <= von) {
    // Weak inversion: the current at von scaled by the exponential; the
    // region code is left as it was.
    if (vdsat <= 0) {
      if (vgs <= vth) r.region = kRegionCutOff;
      return r;
    }
    const double vdson = std::min(vdsat, vds);
    if (vds > vdsat) {
      barg = bsarg;
      dbrgdb = dbsrdb;
      body = bodys;
      gdbdv = gdbdvs;
    }
    const double cdson = beta1 * ((von - vbin - eta * vdson * 0.5) * vdson - gammad * body / 1.5);
    const double didvds = beta1 * (von - vbin - eta * vdson - gammad * barg);
    double gdson = -cdson * dldvds / clfact - beta1 * dgdvds * body / 1.5;
    if (vds < vdsat) gdson += didvds;
    double gbson =
        -cdson * dldvbs / clfact + beta1 * (dodvbs * vdson + factor * vdson - dgdvbs * body / 1.5 - gdbdv);
    if (vds > vdsat) gbson += didvds * dsdvbs;
    const double expg = limited_exp(argg * (vgs - von));
    r.cdrain = cdson * expg;
    const double gmw = r.cdrain * argg;
    r.gm = vds > vdsat ? gmw + didvds * dsdvgs * expg : gmw;
    const double t = gmw * (vgs - von) / xn;
    r.gds = gdson * expg - r.gm * dodvds - t * dxndvd;
    r.gmbs = gbson * expg - r.gm * dodvbs - t * dxndvb;
    return r;
  }
  if (vds <= vdsat) {
    r.region = kRegionLinear;
    r.cdrain = beta1 * ((vgs - vbin - eta * vds / 2) * vds - gammad * body / 1.5);
    r.gm = r.cdrain * (dudvgs / ufact - dldvgs / clfact) + beta1 * vds;
    r.gds = r.cdrain * (dudvds / ufact - dldvds / clfact) +
            beta1 * (vgs - vbin - eta * vds - gammad * barg - dgdvds * body / 1.5);
    r.gmbs =
        r.cdrain * (dudvbs / ufact - dldvbs / clfact) - beta1 * (gdbdv + dgdvbs * body / 1.5 - factor * vds);
  } else {
    r.region = kRegionSaturation;
    r.cdrain = beta1 * ((vgs - vbin - eta * vdsat / 2) * vdsat - gammad * bodys / 1.5);
    const double over = vgs - vbin - eta * vdsat - gammad * bsarg;
    r.gm = r.cdrain * (dudvgs / ufact - dldvgs / clfact) + beta1 * vdsat + beta1 * over * dsdvgs;
    r.gds = -r.cdrain * dldvds / clfact - beta1 * dgdvds * bodys / 1.5;
    r.gmbs = r.cdrain * (dudvbs / ufact - dldvbs / clfact) -
             beta1 * (gdbdvs + dgdvbs * bodys / 1.5 - factor * vdsat) + beta1 * over * dsdvbs;
  }
  return r;
}

MosEquationResult MosfetLevel3(const CMosfetRecord& d, const double* m, double vgs, double vds, double vbs,
                               double vt) {
  constexpr double kCoeff0 = 0.0631353, kCoeff1 = 0.8013292, kCoeff2 = -0.01110777;
  MosEquationResult r;
  const double leff = d.leff, weff = d.m > 0 ? d.weff / d.m : d.weff, phi = d.phi;
  const double xj = m[kMosXj], depletion = m[kMosDepletion], gamma = m[kMosGamma];
  const double narrow = m[kMosDelta], theta = m[kMosTheta], vmax = m[kMosVmax], nfs = m[kMosNfs];
  const double kappa = m[kMosKappa], alpha = m[kMosLambda], cox = m[kMosTox];
  const double oneOverL = 1 / leff;
  const double eta = m[kMosUexp] / (leff * leff * leff);

  // Square-root term.
  double phibs, sqphbs, dsqdvb;
  if (vbs <= 0) {
    phibs = phi - vbs;
    sqphbs = Root(phibs);
    dsqdvb = -0.5 / sqphbs;
  } else {
    const double sqphis = Root(phi), sqphs3 = phi * sqphis;
    sqphbs = sqphis / (1 + vbs / (phi + phi));
    phibs = sqphbs * sqphbs;
    dsqdvb = -phibs / (sqphs3 + sqphs3);
  }
  // Short-channel factor.
  double fshort = 1, dfsdvb = 0;
  if (xj != 0 && depletion != 0) {
    const double wps = depletion * sqphbs;
    const double wponxj = wps / xj, xjonxl = xj * oneOverL, djonxj = m[kMosLd] / xj;
    const double wconxj = kCoeff0 + kCoeff1 * wponxj + kCoeff2 * wponxj * wponxj;
    const double arga = wconxj + djonxj, argc = wponxj / (1 + wponxj);
    const double argb = Root(1 - argc * argc);
    fshort = 1 - xjonxl * (arga * argb - djonxj);
    const double dwpdvb = depletion * dsqdvb;
    const double dadvb = (kCoeff1 + kCoeff2 * (wponxj + wponxj)) * dwpdvb / xj;
    const double dbdvb = -argc * argc * (1 - argc) * dwpdvb / (argb * wps);
    dfsdvb = -xjonxl * (dadvb * argb + arga * dbdvb);
  }
  // Body effect, static feedback and threshold.
  const double gammas = gamma * fshort;
  const double fbodys = 0.5 * gammas / (sqphbs + sqphbs);
  const double fbody = fbodys + narrow / weff;
  const double onfbdy = 1 / (1 + fbody);
  const double dfbdvb = -fbodys * dsqdvb / sqphbs + fbodys * dfsdvb / fshort;
  const double qbonco = gammas * sqphbs + narrow * phibs / weff;
  const double dqbdvb = gammas * dsqdvb + gamma * dfsdvb * sqphbs - narrow / weff;
  const double vbix = d.vbi * Polarity(m) - eta * vds;
  const double vth = vbix + qbonco;
  const double dvtdvd = -eta, dvtdvb = dqbdvb;
  double von = vth, xn = 0, dxndvb = 0, dvodvd = 0, dvodvb = 0;
  r.von = von;
  if (nfs != 0) {
    const double csonco = cox != 0 ? kCharge * nfs / cox : 0;
    const double cdonco = qbonco / (phibs + phibs);
    xn = 1 + csonco + cdonco;
    von = vth + vt * xn;
    dxndvb = dqbdvb / (phibs + phibs) - qbonco * dsqdvb / (phibs * sqphbs);
    dvodvd = dvtdvd;
    dvodvb = dvtdvb + vt * dxndvb;
  } else if (vgs <= von) {
    r.region = kRegionCutOff;
    return r;
  }
  r.von = von;

  // Mobility modulation by the gate.
  const double vgsx = std::max(vgs, von);
  const double onfg = 1 + theta * (vgsx - vth);
  const double fgate = 1 / onfg;
  const double us = d.surfaceMobility * fgate;
  const double dfgdvg = -theta * fgate * fgate, dfgdvd = -dfgdvg * dvtdvd, dfgdvb = -dfgdvg * dvtdvb;

  // Saturation voltage.
  double vdsat = (vgsx - vth) * onfbdy, dvsdvg, dvsdvd, dvsdvb, onvdsc = 0;
  if (vmax <= 0) {
    dvsdvg = onfbdy;
    dvsdvd = -dvsdvg * dvtdvd;
    dvsdvb = -dvsdvg * dvtdvb - vdsat * dfbdvb * onfbdy;
  } else {
    const double vdsc = leff * vmax / us;
    onvdsc = 1 / vdsc;
    const double arga = (vgsx - vth) * onfbdy;
    const double argb = Root(arga * arga + vdsc * vdsc);
    vdsat = arga + vdsc - argb;
    const double dvsdga = (1 - arga / argb) * onfbdy;
    dvsdvg = dvsdga - (1 - vdsc / argb) * vdsc * dfgdvg * onfg;
    dvsdvd = -dvsdvg * dvtdvd;
    dvsdvb = -dvsdvg * dvtdvb - arga * dvsdga * dfbdvb;
  }
  r.vdsat = vdsat;

  double beta = d.beta;
  const double vdsx = std::min(vds, vdsat);
  if (vdsx == 0) {
    // Zero drain-source voltage: only the output conductance.
    r.gds = beta * fgate * (vgsx - vth);
    if (nfs != 0 && vgs < von) r.gds *= limited_exp((vgs - von) / (vt * xn));
    r.region = kRegionLinear;
    return r;
  }
  const double cdo = vgsx - vth - 0.5 * (1 + fbody) * vdsx;
  const double dcodvb = -dvtdvb - 0.5 * dfbdvb * vdsx;
  const double cdnorm = cdo * vdsx;
  double gm = vdsx;
  double gds = vds > vdsat ? -dvtdvd * vdsx : vgsx - vth - (1 + fbody + dvtdvd) * vdsx;
  double gmbs = dcodvb * vdsx;
  const double cd1 = beta * cdnorm;
  beta *= fgate;
  double cdrain = beta * cdnorm;
  gm = beta * gm + dfgdvg * cd1;
  gds = beta * gds + dfgdvd * cd1;
  gmbs = beta * gmbs + dfgdvb * cd1;
  // Velocity saturation.
  double fdrain = 0, dfddvg = 0, dfddvd = 0, dfddvb = 0;
  if (vmax > 0) {
    fdrain = 1 / (1 + vdsx * onvdsc);
    const double fd2 = fdrain * fdrain;
    const double arga = fd2 * vdsx * onvdsc * onfg;
    dfddvg = -dfgdvg * arga;
    dfddvd = vds > vdsat ? -dfgdvd * arga : -dfgdvd * arga - fd2 * onvdsc;
    dfddvb = -dfgdvb * arga;
    gm = fdrain * gm + dfddvg * cdrain;
    gds = fdrain * gds + dfddvd * cdrain;
    gmbs = fdrain * gmbs + dfddvb * cdrain;
    cdrain *= fdrain;
    beta *= fdrain;
  }
  r.region = kRegionLinear;
  // Channel-length modulation. Without velocity saturation it starts below
  // the saturation voltage, growing as (VDS/Vdsat)^4 up to the value at Vdsat
  // of the form used above it, sqrt(KAPPA alpha (VDS - Vdsat + Vdsat/8)), so
  // that the current and its slope run on through Vdsat; with velocity
  // saturation the shortening comes from the field at the drain, scaled by
  // KAPPA, and only above Vdsat.
  double gds0 = 0;
  const bool belowSat = vds <= vdsat;
  const bool modulated = belowSat ? vmax <= 0 && alpha != 0 : vmax <= 0 || alpha != 0;
  if (modulated) {
    double delxl, dldvd, ddldvg = 0, ddldvd, ddldvb = 0;
    if (belowSat) {
      const double ratio = vds / vdsat;
      const double atVdsat = Root(kappa * alpha * vdsat / 8);
      dldvd = 4 * atVdsat * ratio * ratio * ratio / vdsat;
      delxl = atVdsat * ratio * ratio * ratio * ratio;
      ddldvd = -dldvd;
    } else if (vmax > 0) {
      const double cdsat = cdrain;
      const double gdsat = std::max(kFloorGdsat, cdsat * (1 - fdrain) * onvdsc);
      const double gdoncd = gdsat / cdsat, gdonfd = gdsat / (1 - fdrain), gdonfg = gdsat * onfg;
      const double dgdvg = gdoncd * gm - gdonfd * dfddvg + gdonfg * dfgdvg;
      const double dgdvd = gdoncd * gds - gdonfd * dfddvd + gdonfg * dfgdvd;
      const double dgdvb = gdoncd * gmbs - gdonfd * dfddvb + gdonfg * dfgdvb;
      const double emax = kappa * cdsat * oneOverL / gdsat;
      const double emoncd = emax / cdsat, emongd = emax / gdsat;
      const double demdvg = emoncd * gm - emongd * dgdvg;
      const double demdvd = emoncd * gds - emongd * dgdvd;
      const double demdvb = emoncd * gmbs - emongd * dgdvb;
      const double arga = 0.5 * emax * alpha, argc = kappa * alpha;
      const double argb = Root(arga * arga + argc * (vds - vdsat));
      delxl = argb - arga;
      double dldem = 0;
      dldvd = 0;
      if (argb != 0) {
        dldvd = argc / (argb + argb);
        dldem = 0.5 * (arga / argb - 1) * alpha;
      }
      ddldvg = dldem * demdvg;
      ddldvd = dldem * demdvd - dldvd;
      ddldvb = dldem * demdvb;
    } else {
      const double over = vds - vdsat + vdsat / 8;
      delxl = Root(kappa * alpha * over);
      dldvd = over != 0 ? 0.5 * delxl / over : 0;
      ddldvd = -dldvd;
    }
    // Punch-through.
    if (delxl > 0.5 * leff) {
      delxl = leff - leff * leff / (4 * delxl);
      const double arga = 4 * (leff - delxl) * (leff - delxl) / (leff * leff);
      ddldvg *= arga;
      ddldvd *= arga;
      ddldvb *= arga;
      dldvd *= arga;
    }
    const double xlfact = 1 / (1 - delxl * oneOverL);
    cdrain *= xlfact;
    const double diddl = cdrain / (leff - delxl);
    gm = gm * xlfact + diddl * ddldvg;
    gmbs = gmbs * xlfact + diddl * ddldvb;
    gds0 = diddl * ddldvd;
    gm += gds0 * dvsdvg;
    gmbs += gds0 * dvsdvb;
    gds = gds * xlfact + diddl * dldvd + gds0 * dvsdvd;
    if (!belowSat) r.region = kRegionSaturation;
  }
  // Weak inversion.
  if (vgs < von) {
    const double onxn = 1 / xn, ondvt = onxn / vt;
    const double wfact = limited_exp((vgs - von) * ondvt);
    cdrain *= wfact;
    const double gms = gm * wfact, gmw = cdrain * ondvt;
    gm = gmw;
    if (vds > vdsat) gm += gds0 * dvsdvg * wfact;
    gds = gds * wfact + (gms - gmw) * dvodvd;
    gmbs = gmbs * wfact + (gms - gmw) * dvodvb - gmw * (vgs - von) * onxn * dxndvb;
    r.region = kRegionWeak;
  }
  r.cdrain = cdrain;
  r.gm = gm;
  r.gds = gds;
  r.gmbs = gmbs;
  return r;
}

}  // namespace orvx
