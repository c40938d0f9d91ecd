// The junction diodes of the BSIM4 DC evaluation: the source and drain
// diodes by DIOMOD with their breakdown, and the trap-assisted tunnelling
// and recombination currents under reverse bias. Inline definitions for
// bsim4_dc.cpp alone (bsim4_dc_steps.h says why).
#pragma once

#include <cmath>

#include "devices/bsim4/bsim4_dc_steps.h"

namespace orvx::b4dc {

// One junction diode by DIOMOD. side: the saturation current, emission
// voltage, breakdown values and break points of the side.
struct DiodeSide {
  double isat, nvtm, bv, xjbv;
  const Bsim4JunctionLimits& lim;
};
inline void JunctionDiode(int dioMod, const DiodeSide& s, double v, double gmin, double* i, double* g) {
  if (s.isat <= 0.0) {
    *g = gmin;
    *i = gmin * v;
    return;
  }
  const double nv = s.nvtm;
  switch (dioMod) {
    case 0: {
      const double ev = std::exp(v / nv);
      const double t1 = s.xjbv * std::exp(-(s.bv + v) / nv);
      *g = s.isat * (ev + t1) / nv + gmin;
      *i = s.isat * (ev + s.lim.xExpBV - t1 - 1.0) + gmin * v;
      break;
    }
    case 1: {
      const double t2 = v / nv;
      if (t2 < -kExpThreshold) {
        *g = gmin;
        *i = s.isat * (kMinExp - 1.0) + gmin * v;
      } else if (v <= s.lim.vjmFwd) {
        const double ev = std::exp(t2);
        *g = s.isat * ev / nv + gmin;
        *i = s.isat * (ev - 1.0) + gmin * v;
      } else {
        const double t0 = s.lim.ivjmFwd / nv;
        *g = t0 + gmin;
        *i = s.lim.ivjmFwd - s.isat + t0 * (v - s.lim.vjmFwd) + gmin * v;
      }
      break;
    }
    case 2: {
      if (v < s.lim.vjmRev) {
        const double t0 = v / nv;
        double ev, dev;
        if (t0 < -kExpThreshold) {
          ev = kMinExp;
          dev = 0.0;
        } else {
          ev = std::exp(t0);
          dev = ev / nv;
        }
        const double t1 = ev - 1.0;
        const double t2 = s.lim.ivjmRev + s.lim.slopeRev * (v - s.lim.vjmRev);
        *g = dev * t2 + t1 * s.lim.slopeRev + gmin;
        *i = t1 * t2 + gmin * v;
      } else if (v <= s.lim.vjmFwd) {
        const double t0 = v / nv;
        double ev, dev;
        if (t0 < -kExpThreshold) {
          ev = kMinExp;
          dev = 0.0;
        } else {
          ev = std::exp(t0);
          dev = ev / nv;
        }
        const double t1 = (s.bv + v) / nv;
        double t2, t3;
        if (t1 > kExpThreshold) {
          t2 = kMinExp;
          t3 = 0.0;
        } else {
          t2 = std::exp(-t1);
          t3 = -t2 / nv;
        }
        *g = s.isat * (dev - s.xjbv * t3) + gmin;
        *i = s.isat * (ev + s.lim.xExpBV - 1.0 - s.xjbv * t2) + gmin * v;
      } else {
        *g = s.lim.slopeFwd + gmin;
        *i = s.lim.ivjmFwd + s.lim.slopeFwd * (v - s.lim.vjmFwd) + gmin * v;
      }
      break;
    }
    default:
      break;
  }
}

// One trap-assisted tunnelling term exp(-v vts / (nvtm (vts - v))) - 1 with
// its slope; within a thousandth of the threshold the fixed factor 1000
// replaces 1 / (vts - v).
inline void TrapTerm(double vts, double nvtm, double v, double* t, double* dt) {
  double y, dy;
  if (vts - v < vts * 1e-3) {
    const double t9 = 1.0e3;
    GuardedExp(-v / nvtm * t9, &y, &dy);
    *dt = dy / nvtm * t9;
  } else {
    const double t9 = 1.0 / (vts - v);
    const double t0 = -v / nvtm * vts * t9;
    const double dt0 = vts / nvtm * (t9 + v * t9 * t9);
    GuardedExp(t0, &y, &dy);
    *dt = dy * dt0;
  }
  *t = y;
}

// Whether TrapTerm(vts, nvtm, v) is finite in both results, found without
// its exponential: its argument and the slope's other factor finite and
// small enough that the guarded exponential (at most kMaxExp times the
// argument) keeps them so.
inline bool TrapTermFinite(double vts, double nvtm, double v) {
  constexpr double kBound = 1e250;
  double x, factor;
  if (vts - v < vts * 1e-3) {
    x = -v / nvtm * 1.0e3;
    factor = 1.0e3 / nvtm;
  } else {
    const double t9 = 1.0 / (vts - v);
    x = -v / nvtm * vts * t9;
    factor = vts / nvtm * (t9 + v * t9 * t9);
  }
  return std::fabs(x) < kBound && std::fabs(factor) < kBound;
}

// The source and drain junction diodes by DIOMOD, with their trap-assisted
// tunnelling and recombination under reverse bias.
inline void DcEvaluation::JunctionDiodes() {
  const int dioMod = static_cast<int>(m[DIOMOD]);
  const double sourceSat =
      (d.aseff <= 0.0 && d.pseff <= 0.0)
          ? 0.0
          : d.aseff * m[kB4ModelJss] + d.pseff * m[kB4ModelJsws] + d.weffCJ * nf * m[kB4ModelJswgs];
  const double drainSat =
      (d.adeff <= 0.0 && d.pdeff <= 0.0)
          ? 0.0
          : d.adeff * m[kB4ModelJsd] + d.pdeff * m[kB4ModelJswd] + d.weffCJ * nf * m[kB4ModelJswgd];
  JunctionDiode(dioMod, {sourceSat, vtm * m[NJS], m[BVS], m[XJBVS], d.sourceLimits}, vbs_jct, gmin, &e.cbs,
                &e.gbs);
  JunctionDiode(dioMod, {drainSat, vtm * m[NJD], m[BVD], m[XJBVD], d.drainLimits}, vbd_jct, gmin, &e.cbd,
                &e.gbd);

  // Trap-assisted tunnelling and recombination under reverse bias. A side
  // whose three saturation currents are 0 (the default) adds a sum of
  // zero products while the terms are finite, which leaves the
  // conductance and the current as they are unless one is a negative
  // zero: its exponentials are skipped.
  const auto negativeZero = [](double x) { return x == 0.0 && std::signbit(x); };
  const auto side = [&](double& g, double& i, double v, const double(&vts)[3], const double(&njts)[3],
                        const double(&sat)[3]) {
    // A term with the same threshold and ideality as the one before it
    // (the sidewall ones default to the area's) is as finite as that one.
    const auto sameAsBefore = [&](int k) { return vts[k] == vts[k - 1] && njts[k] == njts[k - 1]; };
    if (sat[0] == 0.0 && sat[1] == 0.0 && sat[2] == 0.0 && !negativeZero(g) && !negativeZero(i) &&
        TrapTermFinite(vts[0], vtm0 * njts[0], v) &&
        (sameAsBefore(1) || TrapTermFinite(vts[1], vtm0 * njts[1], v)) &&
        (sameAsBefore(2) || TrapTermFinite(vts[2], vtm0 * njts[2], v)))
      return;
    double t[3], dt[3];
    for (int k = 0; k < 3; ++k) TrapTerm(vts[k], vtm0 * njts[k], v, &t[k], &dt[k]);
    g += sat[0] * dt[0] + sat[1] * dt[1] + sat[2] * dt[2];
    i -= sat[0] * (t[0] - 1.0) + sat[1] * (t[1] - 1.0) + sat[2] * (t[2] - 1.0);
  };
  side(e.gbs, e.cbs, vbs_jct, {m[VTSS], m[VTSSWS], m[VTSSWGS]},
       {m[kB4ModelNjtsT], m[kB4ModelNjtsswT], m[kB4ModelNjtsswgT]},
       {d.sjctTempRevSatCur, d.sswTempRevSatCur, d.sswgTempRevSatCur});
  side(e.gbd, e.cbd, vbd_jct, {m[VTSD], m[VTSSWD], m[VTSSWGD]},
       {m[kB4ModelNjtsdT], m[kB4ModelNjtsswdT], m[kB4ModelNjtsswgdT]},
       {d.djctTempRevSatCur, d.dswTempRevSatCur, d.dswgTempRevSatCur});
}

}  // namespace orvx::b4dc
