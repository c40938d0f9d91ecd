// The DC evaluation of one BSIM4 instance: junction diodes with their
// trap-assisted tunnelling, mode, threshold, effective gate voltage,
// mobility, saturation, the channel current with its output-resistance
// terms, impact ionisation, bias-dependent series resistances, GIDL and
// GISL, gate tunnelling, gate resistance and the noise values. The
// equations are those of the published model; the exponentials are
// guarded as it guards them.
#include <cmath>

#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_load.h"
#include "devices/bsim4/bsim4_preprocess.h"

namespace orvx {
namespace {

using namespace b4row;
using b4const::kExpThreshold;
using b4const::kMaxExp;
using b4const::kMinExp;

constexpr double kDelta3 = 0.02, kDelta4 = 0.02;
constexpr double kExplThreshold = 100.0, kMaxExpl = 2.688117142e43, kMinExpl = 3.720075976e-44;
constexpr double kMm = 3.0;  // smoothing exponent of the ballistic velocity limit

// The general guarded exponential with its slope.
void GuardedExp(double x, double* y, double* dy) {
  if (x > kExpThreshold) {
    *y = kMaxExp * (1.0 + x - kExpThreshold);
    *dy = kMaxExp;
  } else if (x < -kExpThreshold) {
    *y = kMinExp;
    *dy = 0.0;
  } else {
    *y = std::exp(x);
    *dy = *y;
  }
}

// The short-channel function of x = k L / l and its slope in Vb, where the
// characteristic length l has the slope dl_dVb (so dx/dVb = -x dl_dVb / l).
void ShortChannelTheta(double x, double dl_dVb, double l, double* theta, double* dtheta_dVb) {
  if (x < kExpThreshold) {
    const double T1 = std::exp(x);
    const double T2 = T1 - 1.0;
    const double T3 = T2 * T2;
    const double T4 = T3 + 2.0 * T1 * kMinExp;
    *theta = T1 / T4;
    const double dT1_dVb = -x * T1 * dl_dVb / l;
    *dtheta_dVb = dT1_dVb * (T4 - 2.0 * T1 * (T2 + kMinExp)) / T4 / T4;
  } else {
    *theta = 1.0 / (kMaxExp - 2.0);
    *dtheta_dVb = 0.0;
  }
}

// One junction diode by DIOMOD. side: the saturation current, emission
// voltage, breakdown values and break points of the side.
struct DiodeSide {
  double isat, nvtm, bv, xjbv;
  const Bsim4JunctionLimits& lim;
};
void JunctionDiode(int dioMod, const DiodeSide& s, double v, double gmin, double* i, double* g) {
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
void TrapTerm(double vts, double nvtm, double v, double* t, double* dt) {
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
bool TrapTermFinite(double vts, double nvtm, double v) {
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

// exp(T12 (a + (a c - b) V - b c V^2)) with the general guard; the slope
// by V in *slope (0 at the guard).
double TunnelFactor(double T12v, double a, double b, double cc, double V, double* slope) {
  const double t3 = a * cc - b, t4 = b * cc;
  const double t5 = T12v * (a + t3 * V - t4 * V * V);
  if (t5 > kExpThreshold) {
    *slope = 0.0;
    return kMaxExp;
  }
  if (t5 < -kExpThreshold) {
    *slope = 0.0;
    return kMinExp;
  }
  const double t6 = std::exp(t5);
  *slope = t6 * T12v * (t3 - 2.0 * t4 * V);
  return t6;
}

// One DC evaluation, step by step in the order the model builds it. Each
// step reads the bias and what the steps before it left in the members, and
// leaves its own results there (and in the device's evaluation record).
struct DcEvaluation {
  DcEvaluation(const Bsim4Context& context, const Bsim4Bias& bias, Bsim4Intermediate* intermediate)
      : c(context),
        v(bias),
        m(context.m),
        d(context.d),
        e(context.d.eval),
        s(context.d.size),
        out(intermediate),
        nf(s.nf),
        gmin(context.gmin),
        vtm(m[kB4ModelVtm]),
        vtm0(m[kB4ModelVtm0]),
        coxe(m[kB4ModelCoxe]),
        vbs_jct(bias.vbs_jct),
        vbd_jct(bias.vbd_jct),
        vds(bias.vds),
        vgs(bias.vgs),
        vbs(bias.vbs),
        vgd(bias.vgd),
        vbd(bias.vbd) {}

  const Bsim4Context& c;
  const Bsim4Bias& v;
  const double* m;
  CBSim4Device& d;
  Bsim4Evaluation& e;
  const Bsim4SizeValues& s;
  Bsim4Intermediate* out;
  const double nf, gmin, vtm, vtm0, coxe;
  const double vbs_jct, vbd_jct;
  const double vds, vgs, vbs, vgd, vbd;

  // A binned parameter by its row, the row's slot found when compiling (the
  // search would otherwise run at every use).
  template <int Row>
  double B() const {
    constexpr int slot = Bsim4BinnedSlot(Row);
    static_assert(slot >= 0, "not a binned parameter");
    return d.binned[slot];
  }

  // The mode's frame, the material and the effective body bias.
  double Vds = 0, Vgs = 0, Vbs = 0;
  double epsrox = 0, toxe = 0, epssub = 0;
  double Vbseff = 0, dVbseff_dVb = 0;
  double Phis = 0, dPhis_dVb = 0, sqrtPhis = 0, dsqrtPhis_dVb = 0, Xdep = 0, dXdep_dVb = 0, Leff = 0;
  // Threshold and swing.
  double Theta0 = 0, dTheta0_dVb = 0, Vth_NarrowW = 0, Lpe_Vb = 0;
  double Vth = 0, dVth_dVb = 0, dVth_dVd = 0;
  double n = 0, dn_dVb = 0, dn_dVd = 0;
  // Gate overdrive.
  double Vgs_eff = 0, dVgs_eff_dVg = 0, Vgst = 0;
  double Vgsteff = 0, dVgsteff_dVg = 0, dVgsteff_dVd = 0, dVgsteff_dVb = 0;
  // Width, series resistance and bulk charge.
  double Weff = 0, dWeff_dVg = 0, dWeff_dVb = 0;
  bool rdsMod = false;
  double Rds = 0, dRds_dVg = 0, dRds_dVb = 0;
  double Abulk0 = 0, dAbulk0_dVb = 0, Abulk = 0, dAbulk_dVg = 0, dAbulk_dVb = 0;
  // Mobility and saturation.
  double ueff = 0, dueff_dVg = 0, dueff_dVd = 0, dueff_dVb = 0;
  double WVCoxRds = 0, Esat = 0, EsatL = 0, dEsatL_dVg = 0, dEsatL_dVd = 0, dEsatL_dVb = 0;
  double Lambda = 0, Vgst2Vtm = 0;
  // dLambda_dVg / Lambda^2, and the slopes of ln(Rds Weff) by Vg and Vb.
  double lambdaSlope = 0, dlnWR_dVg = 0, dlnWR_dVb = 0;
  double Vdsat = 0, dVdsat_dVg = 0, dVdsat_dVd = 0, dVdsat_dVb = 0;
  double Vdseff = 0, dVdseff_dVg = 0, dVdseff_dVd = 0, dVdseff_dVb = 0, diffVds = 0;
  double Vasat = 0, dVasat_dVg = 0, dVasat_dVb = 0, dVasat_dVd = 0;
  // Oxide capacitance, gain and the linear-region current.
  double Coxeff = 0, CoxeffWovL = 0, beta = 0, dbeta_dVg = 0, dbeta_dVd = 0, dbeta_dVb = 0;
  double gche = 0, Idl = 0, dIdl_dVg = 0, dIdl_dVd = 0, dIdl_dVb = 0;
  // Output resistance.
  double FP = 0, dFP_dVg = 0;
  double Cclm = 0, dCclm_dVg = 0, dCclm_dVb = 0, dCclm_dVd = 0;
  double VACLM = 0, dVACLM_dVg = 0, dVACLM_dVb = 0, dVACLM_dVd = 0;
  double VADIBL = 0, dVADIBL_dVg = 0, dVADIBL_dVb = 0, dVADIBL_dVd = 0;
  double Va = 0, dVa_dVg = 0, dVa_dVb = 0, dVa_dVd = 0;
  double VADITS = 0, dVADITS_dVg = 0, dVADITS_dVd = 0;
  double VASCBE = 0, dVASCBE_dVg = 0, dVASCBE_dVd = 0, dVASCBE_dVb = 0;
  // Currents.
  double Idsa = 0, dIdsa_dVg = 0, dIdsa_dVd = 0, dIdsa_dVb = 0;
  double Ids = 0, Gm = 0, Gds = 0, Gmb = 0, cdrain = 0;
  // The slopes of Ids by the terminal voltages, through Vgsteff.
  double dIds_dVd = 0, dIds_dVb = 0, dIds_dVg = 0;
  // Gate tunnelling.
  bool igc = false, igb = false;
  double Vfb = 0, Voxacc = 0, dVoxacc_dVg = 0, dVoxacc_dVb = 0;
  double Voxdepinv = 0, dVoxdepinv_dVg = 0, dVoxdepinv_dVd = 0, dVoxdepinv_dVb = 0;
  double vtTunnel = 0;

  // The source and drain junction diodes by DIOMOD, with their trap-assisted
  // tunnelling and recombination under reverse bias.
  void JunctionDiodes() {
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
    const auto side = [&](double& g, double& i, double v, const double (&vts)[3], const double (&njts)[3],
                          const double (&sat)[3]) {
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

  // The mode (drain and source exchanged for a negative Vds) and the oxide
  // and substrate of the material model.
  void ModeAndMaterial() {
    if (vds >= 0.0) {
      d.mode = 1;
      Vds = vds, Vgs = vgs, Vbs = vbs;
    } else {
      d.mode = -1;
      Vds = -vds, Vgs = vgd, Vbs = vbd;
    }

    // ---- material
    if (m[MTRLMOD] != 0.0) {
      epsrox = 3.9;
      toxe = m[EOT];
      epssub = b4const::kB4Eps0 * m[EPSRSUB];
    } else {
      epsrox = m[EPSROX];
      toxe = m[TOXE];
      epssub = b4const::kB4EpsSi;
    }
  }

  // The effective body bias, clamped below the surface potential, and the
  // depletion width it gives.
  void EffectiveBodyBias() {
    {
      const double t0 = Vbs - d.vbsc - 0.001;
      const double t1 = std::sqrt(t0 * t0 - 0.004 * d.vbsc);
      if (t0 >= 0.0) {
        Vbseff = d.vbsc + 0.5 * (t0 + t1);
        dVbseff_dVb = 0.5 * (1.0 + t0 / t1);
      } else {
        const double t2 = -0.002 / (t1 - t0);
        Vbseff = d.vbsc * (1.0 + t2);
        dVbseff_dVb = t2 * d.vbsc / t1;
      }
      const double t9 = 0.95 * d.phi;
      const double u0 = t9 - Vbseff - 0.001;
      const double u1 = std::sqrt(u0 * u0 + 0.004 * t9);
      Vbseff = t9 - 0.5 * (u0 + u1);
      dVbseff_dVb *= 0.5 * (1.0 + u0 / u1);
    }
    Phis = d.phi - Vbseff, dPhis_dVb = -1.0;
    sqrtPhis = std::sqrt(Phis), dsqrtPhis_dVb = -0.5 / sqrtPhis;
    Xdep = s.xdep0 * sqrtPhis / s.sqrtPhi;
    dXdep_dVb = (s.xdep0 / s.sqrtPhi) * dsqrtPhis_dVb;
    Leff = d.leff;
  }

  // The threshold voltage: body effect, short-channel and narrow-width
  // roll-off, temperature and DIBL.
  void ThresholdVoltage() {
    double T0, T1, T3, T4, T5, T9;
    T3 = std::sqrt(Xdep);
    const double V0 = s.vbi - d.phi;
    const auto shortChannelFactor = [Vbseff = Vbseff](double coefficient, double* dval) {
      const double t0 = coefficient * Vbseff;
      if (t0 >= -0.5) {
        *dval = coefficient;
        return 1.0 + t0;
      }
      const double t4 = 1.0 / (3.0 + 8.0 * t0);
      *dval = coefficient * t4 * t4;
      return (1.0 + 3.0 * t0) * t4;
    };
    double f2;
    T1 = shortChannelFactor(B<DVT2>(), &f2);
    const double lt1 = m[kB4ModelFactor1] * T3 * T1;
    const double dlt1_dVb = m[kB4ModelFactor1] * (0.5 / T3 * T1 * dXdep_dVb + T3 * f2);
    T1 = shortChannelFactor(B<DVT2W>(), &f2);
    const double ltw = m[kB4ModelFactor1] * T3 * T1;
    const double dltw_dVb = m[kB4ModelFactor1] * (0.5 / T3 * T1 * dXdep_dVb + T3 * f2);

    double theta0, dtheta0_dVb;
    ShortChannelTheta(B<DVT1>() * Leff / lt1, dlt1_dVb, lt1, &theta0, &dtheta0_dVb);
    Theta0 = theta0, dTheta0_dVb = dtheta0_dVb;
    e.thetavth = B<DVT0>() * Theta0;
    const double Delt_vth = e.thetavth * V0;
    const double dDelt_vth_dVb = B<DVT0>() * dTheta0_dVb * V0;

    double dT5_dVb;
    ShortChannelTheta(B<DVT1W>() * d.weff * Leff / ltw, dltw_dVb, ltw, &T5, &dT5_dVb);
    T0 = B<DVT0W>() * T5;
    const double T2w = T0 * V0;
    const double dT2w_dVb = B<DVT0W>() * dT5_dVb * V0;

    const double TempRatio = (m[kB4ModelDeviceCelsius] + 273.15) / (m[T_MEASURED] + 273.15) - 1.0;
    T0 = std::sqrt(1.0 + B<LPE0>() / Leff);
    T1 = s.k1ox * (T0 - 1.0) * s.sqrtPhi + (B<KT1>() + B<KT1L>() / Leff + B<KT2>() * Vbseff) * TempRatio;
    Vth_NarrowW = toxe * d.phi / (d.weff + B<W0>());
    T3 = d.eta0 + B<ETAB>() * Vbseff;
    if (T3 < 1.0e-4) {
      T9 = 1.0 / (3.0 - 2.0e4 * T3);
      T3 = (2.0e-4 - T3) * T9;
      T4 = T9 * T9;
    } else {
      T4 = 1.0;
    }
    const double dDIBL_Sft_dVd = T3 * s.theta0vb0;
    const double DIBL_Sft = dDIBL_Sft_dVd * Vds;
    Lpe_Vb = std::sqrt(1.0 + B<LPEB>() / Leff);
    Vth = c.type * d.vth0 + (s.k1ox * sqrtPhis - B<K1>() * s.sqrtPhi) * Lpe_Vb - d.k2ox * Vbseff - Delt_vth -
          T2w + (B<K3>() + B<K3B>() * Vbseff) * Vth_NarrowW + T1 - DIBL_Sft;
    dVth_dVb = Lpe_Vb * s.k1ox * dsqrtPhis_dVb - d.k2ox - dDelt_vth_dVb - dT2w_dVb + B<K3B>() * Vth_NarrowW -
               B<ETAB>() * Vds * s.theta0vb0 * T4 + B<KT2>() * TempRatio;
    dVth_dVd = -dDIBL_Sft_dVd;
  }

  // The subthreshold swing factor n.
  void SubthresholdSwing() {
    double T0;
    // Subthreshold swing.
    {
      const double tmp1 = epssub / Xdep;
      d.nstar = vtm / b4const::kB4ChargeRounded * (coxe + tmp1 + B<CIT>());
      const double tmp2 = B<NFACTOR>() * tmp1;
      const double tmp3 = B<CDSC>() + B<CDSCB>() * Vbseff + B<CDSCD>() * Vds;
      const double tmp4 = (tmp2 + tmp3 * Theta0 + B<CIT>()) / coxe;
      const double base = (-tmp2 / Xdep * dXdep_dVb + tmp3 * dTheta0_dVb + B<CDSCB>() * Theta0) / coxe;
      if (tmp4 >= -0.5) {
        n = 1.0 + tmp4;
        dn_dVb = base;
        dn_dVd = B<CDSCD>() * Theta0 / coxe;
      } else {
        T0 = 1.0 / (3.0 + 8.0 * tmp4);
        n = (1.0 + 3.0 * tmp4) * T0;
        T0 *= T0;
        dn_dVb = base * T0;
        dn_dVd = B<CDSCD>() * Theta0 / coxe * T0;
      }
    }
  }

  // The drain-induced threshold shift of the pocket implant.
  void PocketImplantShift() {
    double T0, T2, T3, T4, T10;
    // Drain-induced threshold shift of the pocket implant.
    if (B<DVTP0>() > 0.0) {
      double dT2_dVd;
      T0 = -B<DVTP1>() * Vds;
      if (T0 < -kExpThreshold) {
        T2 = kMinExp;
        dT2_dVd = 0.0;
      } else {
        T2 = std::exp(T0);
        dT2_dVd = -B<DVTP1>() * T2;
      }
      T3 = Leff + B<DVTP0>() * (1.0 + T2);
      const double dT3_dVd = B<DVTP0>() * dT2_dVd;
      const double vt = m[TEMPMOD] < 2 ? vtm : vtm0;
      T4 = vt * std::log(Leff / T3);
      const double dT4_dVd = -vt * dT3_dVd / T3;
      Vth -= n * T4;
      dVth_dVd -= dn_dVd * T4 + n * dT4_dVd;
      dVth_dVb -= T4 * dn_dVb;
    }
    if (B<DVTP4>() != 0.0 && s.dvtp2factor != 0.0) {
      GuardedExp(2.0 * B<DVTP4>() * Vds, &T0, &T10);
      Vth -= s.dvtp2factor * (T0 - 1) / (T0 + 1);
      dVth_dVd -= s.dvtp2factor * B<DVTP4>() * 4.0 * T10 / ((T0 + 1) * (T0 + 1));
    }
    e.von = Vth;
  }

  // Poly-gate depletion and the effective gate overdrive Vgsteff, smooth
  // from subthreshold to strong inversion.
  void EffectiveGateOverdrive() {
    double T0, T1, T2, T3, T4, T5, T9, T10, T11;
    {
      const double epsgate = m[MTRLMOD] == 0.0 ? b4const::kB4EpsSi : m[EPSRGATE] * b4const::kB4Eps0;
      PolyGateDepletion(d.vfb + d.phi, B<NGATE>(), epsgate, coxe, vgs, &e.vgs_eff, &e.dvgs_eff_dvg);
      PolyGateDepletion(d.vfb + d.phi, B<NGATE>(), epsgate, coxe, vgd, &e.vgd_eff, &e.dvgd_eff_dvg);
    }
    Vgs_eff = d.mode > 0 ? e.vgs_eff : e.vgd_eff;
    dVgs_eff_dVg = d.mode > 0 ? e.dvgs_eff_dvg : e.dvgd_eff_dvg;
    Vgst = Vgs_eff - Vth;

    // ---- effective gate overdrive
    {
      double dT10_dVg, dT10_dVd, dT10_dVb, dT9_dVg, dT9_dVd, dT9_dVb;
      T0 = n * vtm;
      T1 = s.mstar * Vgst;
      T2 = T1 / T0;
      if (T2 > kExpThreshold) {
        T10 = T1;
        dT10_dVg = s.mstar * dVgs_eff_dVg;
        dT10_dVd = -dVth_dVd * s.mstar;
        dT10_dVb = -dVth_dVb * s.mstar;
      } else if (T2 < -kExpThreshold) {
        T10 = vtm * std::log(1.0 + kMinExp);
        dT10_dVg = 0.0;
        dT10_dVd = T10 * dn_dVd;
        dT10_dVb = T10 * dn_dVb;
        T10 *= n;
      } else {
        const double ex = std::exp(T2);
        T3 = vtm * std::log(1.0 + ex);
        T10 = n * T3;
        dT10_dVg = s.mstar * ex / (1.0 + ex);
        dT10_dVb = T3 * dn_dVb - dT10_dVg * (dVth_dVb + Vgst * dn_dVb / n);
        dT10_dVd = T3 * dn_dVd - dT10_dVg * (dVth_dVd + Vgst * dn_dVd / n);
        dT10_dVg *= dVgs_eff_dVg;
      }
      T1 = s.voffcbn - (1.0 - s.mstar) * Vgst;
      T2 = T1 / T0;
      if (T2 < -kExpThreshold || T2 > kExpThreshold) {
        T3 = coxe * (T2 < 0 ? kMinExp : kMaxExp) / s.cdep0;
        T9 = s.mstar + T3 * n;
        dT9_dVg = 0.0;
        dT9_dVd = dn_dVd * T3;
        dT9_dVb = dn_dVb * T3;
      } else {
        const double ex = std::exp(T2);
        T3 = coxe / s.cdep0;
        T4 = T3 * ex;
        T5 = T1 * T4 / T0;
        T9 = s.mstar + n * T4;
        dT9_dVg = T3 * (s.mstar - 1.0) * ex / vtm;
        dT9_dVb = T4 * dn_dVb - dT9_dVg * dVth_dVb - T5 * dn_dVb;
        dT9_dVd = T4 * dn_dVd - dT9_dVg * dVth_dVd - T5 * dn_dVd;
        dT9_dVg *= dVgs_eff_dVg;
      }
      e.Vgsteff = Vgsteff = T10 / T9;
      T11 = T9 * T9;
      dVgsteff_dVg = (T9 * dT10_dVg - T10 * dT9_dVg) / T11;
      dVgsteff_dVd = (T9 * dT10_dVd - T10 * dT9_dVd) / T11;
      dVgsteff_dVb = (T9 * dT10_dVb - T10 * dT9_dVb) / T11;
    }
  }

  // The bias-dependent effective width and the channel's series resistance.
  void EffectiveWidthAndSeriesResistance() {
    double T0, T1, T2, T3, T4, T9;
    T9 = sqrtPhis - s.sqrtPhi;
    Weff = d.weff - 2.0 * (B<DWG>() * Vgsteff + B<DWB>() * T9);
    dWeff_dVg = -2.0 * B<DWG>();
    dWeff_dVb = -2.0 * B<DWB>() * dsqrtPhis_dVb;
    if (Weff < 2.0e-8) {
      T0 = 1.0 / (6.0e-8 - 2.0 * Weff);
      Weff = 2.0e-8 * (4.0e-8 - Weff) * T0;
      T0 *= T0 * 4.0e-16;
      dWeff_dVg *= T0;
      dWeff_dVb *= T0;
    }
    rdsMod = m[RDSMOD] != 0.0;
    Rds = 0, dRds_dVg = 0, dRds_dVb = 0;
    if (m[RDSMOD] != 1.0) {
      T0 = 1.0 + B<PRWG>() * Vgsteff;
      const double dT0_dVg = -B<PRWG>() / T0 / T0;
      T1 = B<PRWB>() * T9;
      const double dT1_dVb = B<PRWB>() * dsqrtPhis_dVb;
      T2 = 1.0 / T0 + T1;
      T3 = T2 + std::sqrt(T2 * T2 + 0.01);
      double dT3_dVg = 1.0 + T2 / (T3 - T2);
      const double dT3_dVb = dT3_dVg * dT1_dVb;
      dT3_dVg *= dT0_dVg;
      T4 = d.rds * 0.5;
      Rds = d.rdswmin + T3 * T4;
      dRds_dVg = T4 * dT3_dVg;
      dRds_dVb = T4 * dT3_dVb;
      e.grdsw = Rds > 0.0 ? 1.0 / Rds * nf : 0.0;
    }
  }

  // The bulk charge factor Abulk.
  void BulkChargeFactor() {
    double T0, T1, T2, T5, T6, T7, T8, T9, T10;
    T9 = 0.5 * s.k1ox * Lpe_Vb / sqrtPhis;
    T1 = T9 + d.k2ox - B<K3B>() * Vth_NarrowW;
    double dT1_dVb = -T9 / sqrtPhis * dsqrtPhis_dVb;
    T9 = std::sqrt(B<XJ>() * Xdep);
    double tmp1 = Leff + 2.0 * T9;
    T5 = Leff / tmp1;
    double tmp2 = B<A0>() * T5;
    double tmp3 = d.weff + B<B1>();
    double tmp4 = B<B0>() / tmp3;
    T2 = tmp2 + tmp4;
    const double dT2_dVb = -T9 / tmp1 / Xdep * dXdep_dVb;
    T6 = T5 * T5;
    T7 = T5 * T6;
    Abulk0 = 1.0 + T1 * T2;
    dAbulk0_dVb = T1 * tmp2 * dT2_dVb + T2 * dT1_dVb;
    T8 = B<AGS>() * B<A0>() * T7;
    dAbulk_dVg = -T1 * T8;
    Abulk = Abulk0 + dAbulk_dVg * Vgsteff;
    dAbulk_dVb = dAbulk0_dVb - T8 * Vgsteff * (dT1_dVb + 3.0 * T1 * dT2_dVb);
    if (Abulk0 < 0.1) {
      T9 = 1.0 / (3.0 - 20.0 * Abulk0);
      Abulk0 = (0.2 - Abulk0) * T9;
      dAbulk0_dVb *= T9 * T9;
    }
    if (Abulk < 0.1) {
      T9 = 1.0 / (3.0 - 20.0 * Abulk);
      Abulk = (0.2 - Abulk) * T9;
      T10 = T9 * T9;
      dAbulk_dVb *= T10;
      dAbulk_dVg *= T10;
    }
    e.Abulk = Abulk;
    {
      double dT0_dVb;
      T2 = B<KETA>() * Vbseff;
      if (T2 >= -0.9) {
        T0 = 1.0 / (1.0 + T2);
        dT0_dVb = -B<KETA>() * T0 * T0;
      } else {
        T1 = 1.0 / (0.8 + T2);
        T0 = (17.0 + 20.0 * T2) * T1;
        dT0_dVb = -B<KETA>() * T1 * T1;
      }
      dAbulk_dVg *= T0;
      dAbulk_dVb = dAbulk_dVb * T0 + Abulk * dT0_dVb;
      dAbulk0_dVb = dAbulk0_dVb * T0 + Abulk0 * dT0_dVb;
      Abulk *= T0;
      Abulk0 *= T0;
    }
  }

  // The effective mobility by MOBMOD.
  void Mobility() {
    double T0, T1, T2, T3, T4, T6, T7, T8, T9, T10, T11, T12, T13, T14;
    T14 = (m[MTRLMOD] != 0.0 && m[MTRLCOMPATMOD] == 0.0)
              ? 2.0 * c.type * (m[PHIG] - m[EASUB] - 0.5 * m[kB4ModelEg0] + 0.45)
              : 0.0;
    const int mobMod = static_cast<int>(m[MOBMOD]);
    double Denomi_arg, dDenomi_dVg, dDenomi_dVd, dDenomi_dVb;
    if (mobMod == 0 || mobMod == 1) {
      T0 = Vgsteff + Vth + Vth - T14;
      T3 = T0 / toxe;
      T12 = std::sqrt(Vth * Vth + 0.0001);
      T9 = 1.0 / (Vgsteff + 2 * T12);
      T10 = T9 * toxe;
      T8 = B<UD>() * T10 * T10 * Vth;
      T6 = T8 * Vth;
      T7 = -2.0 * T6 * T9;
      T11 = T7 * Vth / T12;
      if (mobMod == 0) {
        T2 = B<UA>() + B<UC>() * Vbseff;
        Denomi_arg = T3 * (T2 + B<UB>() * T3) + T6;
        dDenomi_dVg = (T2 + 2.0 * B<UB>() * T3) / toxe;
        T13 = 2.0 * (dDenomi_dVg + T11 + T8);
        dDenomi_dVd = T13 * dVth_dVd;
        dDenomi_dVb = T13 * dVth_dVb + B<UC>() * T3;
      } else {
        T2 = 1.0 + B<UC>() * Vbseff;
        T4 = T3 * (B<UA>() + B<UB>() * T3);
        Denomi_arg = T4 * T2 + T6;
        dDenomi_dVg = (B<UA>() + 2.0 * B<UB>() * T3) * T2 / toxe;
        T13 = 2.0 * (dDenomi_dVg + T11 + T8);
        dDenomi_dVd = T13 * dVth_dVd;
        dDenomi_dVb = T13 * dVth_dVb + B<UC>() * T4;
      }
      dDenomi_dVg += T7;
    } else if (mobMod == 2) {
      T0 = (Vgsteff + d.vtfbphi1) / toxe;
      T1 = std::exp(B<EU>() * std::log(T0));
      const double dT1_dVg = T1 * B<EU>() / T0 / toxe;
      T2 = B<UA>() + B<UC>() * Vbseff;
      T12 = std::sqrt(Vth * Vth + 0.0001);
      T9 = 1.0 / (Vgsteff + 2 * T12);
      T10 = T9 * toxe;
      T8 = B<UD>() * T10 * T10 * Vth;
      T6 = T8 * Vth;
      Denomi_arg = T1 * T2 + T6;
      T7 = -2.0 * T6 * T9;
      T11 = T7 * Vth / T12;
      dDenomi_dVg = T2 * dT1_dVg + T7;
      T13 = 2.0 * (T11 + T8);
      dDenomi_dVd = T13 * dVth_dVd;
      dDenomi_dVb = T13 * dVth_dVb + T1 * B<UC>();
    } else {
      T0 = (Vgsteff + d.vtfbphi1) * 1.0e-8 / toxe / 6.0;
      T1 = std::exp(B<EU>() * std::log(T0));
      const double dT1_dVg = T1 * B<EU>() * 1.0e-8 / T0 / toxe / 6.0;
      T2 = B<UA>() + B<UC>() * Vbseff;
      const double VgsteffVth = s.vgsteffVth;
      T10 = std::exp(B<UCS>() * std::log(0.5 + 0.5 * Vgsteff / VgsteffVth));
      T11 = B<UD>() / T10;
      const double dT11_dVg = -0.5 * B<UCS>() * T11 / (0.5 + 0.5 * Vgsteff / VgsteffVth) / VgsteffVth;
      dDenomi_dVg = T2 * dT1_dVg + dT11_dVg;
      dDenomi_dVd = 0.0;
      dDenomi_dVb = T1 * B<UC>();
      Denomi_arg = T1 * T2 + T11;
    }
    double Denomi;
    if (Denomi_arg >= -0.8) {
      Denomi = 1.0 + Denomi_arg;
    } else {
      T9 = 1.0 / (7.0 + 10.0 * Denomi_arg);
      Denomi = (0.6 + Denomi_arg) * T9;
      T9 *= T9;
      dDenomi_dVg *= T9;
      dDenomi_dVd *= T9;
      dDenomi_dVb *= T9;
    }
    ueff = e.ueff = d.u0temp / Denomi;
    T9 = -ueff / Denomi;
    dueff_dVg = T9 * dDenomi_dVg, dueff_dVd = T9 * dDenomi_dVd, dueff_dVb = T9 * dDenomi_dVb;
  }

  // The saturation field and the saturation voltage Vdsat.
  void SaturationVoltage() {
    double T0, T1, T2, T3, T6, T7, T8, T9, tmp1, tmp2, tmp3;
    const double WVCox = Weff * d.vsattemp * coxe;
    WVCoxRds = WVCox * Rds;
    Esat = 2.0 * d.vsattemp / ueff;
    EsatL = e.EsatL = Esat * Leff;
    T0 = -EsatL / ueff;
    dEsatL_dVg = T0 * dueff_dVg, dEsatL_dVd = T0 * dueff_dVd, dEsatL_dVb = T0 * dueff_dVb;

    double dLambda_dVg;
    const double a1 = B<A1>();
    if (a1 == 0.0) {
      Lambda = B<A2>();
      dLambda_dVg = 0.0;
    } else if (a1 > 0.0) {
      T0 = 1.0 - B<A2>();
      T1 = T0 - a1 * Vgsteff - 0.0001;
      T2 = std::sqrt(T1 * T1 + 0.0004 * T0);
      Lambda = B<A2>() + T0 - 0.5 * (T1 + T2);
      dLambda_dVg = 0.5 * a1 * (1.0 + T1 / T2);
    } else {
      T1 = B<A2>() + a1 * Vgsteff - 0.0001;
      T2 = std::sqrt(T1 * T1 + 0.0004 * B<A2>());
      Lambda = 0.5 * (T1 + T2);
      dLambda_dVg = 0.5 * a1 * (1.0 + T1 / T2);
    }
    Vgst2Vtm = Vgsteff + 2.0 * vtm;
    if (Rds > 0) {
      tmp2 = dRds_dVg / Rds + dWeff_dVg / Weff;
      tmp3 = dRds_dVb / Rds + dWeff_dVb / Weff;
    } else {
      tmp2 = dWeff_dVg / Weff;
      tmp3 = dWeff_dVb / Weff;
    }
    if (Rds == 0.0 && Lambda == 1.0) {
      T0 = 1.0 / (Abulk * EsatL + Vgst2Vtm);
      tmp1 = 0.0;
      T1 = T0 * T0;
      T2 = Vgst2Vtm * T0;
      T3 = EsatL * Vgst2Vtm;
      Vdsat = T3 * T0;
      const double dT0_dVg = -(Abulk * dEsatL_dVg + EsatL * dAbulk_dVg + 1.0) * T1;
      const double dT0_dVd = -(Abulk * dEsatL_dVd) * T1;
      const double dT0_dVb = -(Abulk * dEsatL_dVb + dAbulk_dVb * EsatL) * T1;
      dVdsat_dVg = T3 * dT0_dVg + T2 * dEsatL_dVg + EsatL * T0;
      dVdsat_dVd = T3 * dT0_dVd + T2 * dEsatL_dVd;
      dVdsat_dVb = T3 * dT0_dVb + T2 * dEsatL_dVb;
    } else {
      tmp1 = dLambda_dVg / (Lambda * Lambda);
      T9 = Abulk * WVCoxRds;
      T8 = Abulk * T9;
      T7 = Vgst2Vtm * T9;
      T6 = Vgst2Vtm * WVCoxRds;
      T0 = 2.0 * Abulk * (T9 - 1.0 + 1.0 / Lambda);
      const double dT0_dVg = 2.0 * (T8 * tmp2 - Abulk * tmp1 + (2.0 * T9 + 1.0 / Lambda - 1.0) * dAbulk_dVg);
      const double dT0_dVb =
          2.0 * (T8 * (2.0 / Abulk * dAbulk_dVb + tmp3) + (1.0 / Lambda - 1.0) * dAbulk_dVb);
      const double dT0_dVd = 0.0;
      T1 = Vgst2Vtm * (2.0 / Lambda - 1.0) + Abulk * EsatL + 3.0 * T7;
      const double dT1_dVg = (2.0 / Lambda - 1.0) - 2.0 * Vgst2Vtm * tmp1 + Abulk * dEsatL_dVg +
                             EsatL * dAbulk_dVg + 3.0 * (T9 + T7 * tmp2 + T6 * dAbulk_dVg);
      const double dT1_dVb2 = Abulk * dEsatL_dVb + EsatL * dAbulk_dVb + 3.0 * (T6 * dAbulk_dVb + T7 * tmp3);
      const double dT1_dVd = Abulk * dEsatL_dVd;
      T2 = Vgst2Vtm * (EsatL + 2.0 * T6);
      const double dT2_dVg = EsatL + Vgst2Vtm * dEsatL_dVg + T6 * (4.0 + 2.0 * Vgst2Vtm * tmp2);
      const double dT2_dVb2 = Vgst2Vtm * (dEsatL_dVb + 2.0 * T6 * tmp3);
      const double dT2_dVd = Vgst2Vtm * dEsatL_dVd;
      T3 = std::sqrt(T1 * T1 - 2.0 * T0 * T2);
      Vdsat = (T1 - T3) / T0;
      dVdsat_dVg = (dT1_dVg - (T1 * dT1_dVg - dT0_dVg * T2 - T0 * dT2_dVg) / T3 - Vdsat * dT0_dVg) / T0;
      dVdsat_dVb = (dT1_dVb2 - (T1 * dT1_dVb2 - dT0_dVb * T2 - T0 * dT2_dVb2) / T3 - Vdsat * dT0_dVb) / T0;
      dVdsat_dVd = (dT1_dVd - (T1 * dT1_dVd - T0 * dT2_dVd) / T3) / T0;
      (void)dT0_dVd;
    }
    e.vdsat = Vdsat;
    lambdaSlope = tmp1, dlnWR_dVg = tmp2, dlnWR_dVb = tmp3;
  }

  // The effective drain voltage Vdseff, smooth through Vdsat.
  void EffectiveDrainVoltage() {
    double T0, T1, T2, T3, T4, T5, T6, T9;
    {
      const double delta = B<DELTA>();
      T1 = Vdsat - Vds - delta;
      const double dT1_dVg = dVdsat_dVg, dT1_dVd = dVdsat_dVd - 1.0, dT1_dVb2 = dVdsat_dVb;
      T2 = std::sqrt(T1 * T1 + 4.0 * delta * Vdsat);
      T0 = T1 / T2;
      T9 = 2.0 * delta;
      T3 = T9 / T2;
      const double dT2_dVg = T0 * dT1_dVg + T3 * dVdsat_dVg;
      const double dT2_dVd = T0 * dT1_dVd + T3 * dVdsat_dVd;
      const double dT2_dVb2 = T0 * dT1_dVb2 + T3 * dVdsat_dVb;
      if (T1 >= 0.0) {
        Vdseff = Vdsat - 0.5 * (T1 + T2);
        dVdseff_dVg = dVdsat_dVg - 0.5 * (dT1_dVg + dT2_dVg);
        dVdseff_dVd = dVdsat_dVd - 0.5 * (dT1_dVd + dT2_dVd);
        dVdseff_dVb = dVdsat_dVb - 0.5 * (dT1_dVb2 + dT2_dVb2);
      } else {
        T4 = T9 / (T2 - T1);
        T5 = 1.0 - T4;
        T6 = Vdsat * T4 / (T2 - T1);
        Vdseff = Vdsat * T5;
        dVdseff_dVg = dVdsat_dVg * T5 + T6 * (dT2_dVg - dT1_dVg);
        dVdseff_dVd = dVdsat_dVd * T5 + T6 * (dT2_dVd - dT1_dVd);
        dVdseff_dVb = dVdsat_dVb * T5 + T6 * (dT2_dVb2 - dT1_dVb2);
      }
      if (Vds == 0.0) {
        Vdseff = 0.0;
        dVdseff_dVg = 0.0;
        dVdseff_dVb = 0.0;
      }
      if (Vdseff > Vds) Vdseff = Vds;
    }
    diffVds = Vds - Vdseff;
    e.Vdseff = Vdseff;
  }

  // Velocity overshoot raising the saturation field.
  void VelocityOvershoot() {
    double T1, T2, T3, T4, T5, T6, T7, T8, T9, T10;
    if (c.Given(LAMBDA) && m[LAMBDA] > 0.0) {
      T1 = Leff * ueff;
      T2 = B<LAMBDA>() / T1;
      T3 = -T2 / T1 * Leff;
      const double dT2_dVd = T3 * dueff_dVd, dT2_dVg = T3 * dueff_dVg, dT2_dVb2 = T3 * dueff_dVb;
      T5 = 1.0 / (Esat * s.litl);
      T4 = -T5 / EsatL;
      const double dT5_dVg = dEsatL_dVg * T4, dT5_dVd = dEsatL_dVd * T4, dT5_dVb2 = dEsatL_dVb * T4;
      T6 = 1.0 + diffVds * T5;
      const double dT6_dVg = dT5_dVg * diffVds - dVdseff_dVg * T5;
      const double dT6_dVd = dT5_dVd * diffVds + (1.0 - dVdseff_dVd) * T5;
      const double dT6_dVb = dT5_dVb2 * diffVds - dVdseff_dVb * T5;
      T7 = 2.0 / (T6 * T6 + 1.0);
      T8 = 1.0 - T7;
      T9 = T6 * T7 * T7;
      const double dT8_dVg = T9 * dT6_dVg, dT8_dVd = T9 * dT6_dVd, dT8_dVb = T9 * dT6_dVb;
      T10 = 1.0 + T2 * T8;
      double dT10_dVg = dT2_dVg * T8 + T2 * dT8_dVg;
      double dT10_dVd = dT2_dVd * T8 + T2 * dT8_dVd;
      double dT10_dVb = dT2_dVb2 * T8 + T2 * dT8_dVb;
      if (T10 == 1.0) dT10_dVg = dT10_dVd = dT10_dVb = 0.0;
      dEsatL_dVg = dEsatL_dVg * T10 + EsatL * dT10_dVg;
      dEsatL_dVd = dEsatL_dVd * T10 + EsatL * dT10_dVd;
      dEsatL_dVb = dEsatL_dVb * T10 + EsatL * dT10_dVb;
      EsatL *= T10;
      Esat = EsatL / Leff;
      e.EsatL = EsatL;
    }
  }

  // The Early voltage at saturation Vasat.
  void SaturationEarlyVoltage() {
    double T0, T1, T7, T8, T9, tmp4;
    const double tmp1 = lambdaSlope, tmp2 = dlnWR_dVg, tmp3 = dlnWR_dVb;
    {
      tmp4 = 1.0 - 0.5 * Abulk * Vdsat / Vgst2Vtm;
      T9 = WVCoxRds * Vgsteff;
      T8 = T9 / Vgst2Vtm;
      T0 = EsatL + Vdsat + 2.0 * T9 * tmp4;
      T7 = 2.0 * WVCoxRds * tmp4;
      const double dT0_dVg = dEsatL_dVg + dVdsat_dVg + T7 * (1.0 + tmp2 * Vgsteff) -
                             T8 * (Abulk * dVdsat_dVg - Abulk * Vdsat / Vgst2Vtm + Vdsat * dAbulk_dVg);
      const double dT0_dVb =
          dEsatL_dVb + dVdsat_dVb + T7 * tmp3 * Vgsteff - T8 * (dAbulk_dVb * Vdsat + Abulk * dVdsat_dVb);
      const double dT0_dVd = dEsatL_dVd + dVdsat_dVd - T8 * Abulk * dVdsat_dVd;
      T9 = WVCoxRds * Abulk;
      T1 = 2.0 / Lambda - 1.0 + T9;
      const double dT1_dVg = -2.0 * tmp1 + WVCoxRds * (Abulk * tmp2 + dAbulk_dVg);
      const double dT1_dVb2 = dAbulk_dVb * WVCoxRds + T9 * tmp3;
      Vasat = T0 / T1;
      dVasat_dVg = (dT0_dVg - Vasat * dT1_dVg) / T1;
      dVasat_dVb = (dT0_dVb - Vasat * dT1_dVb2) / T1;
      dVasat_dVd = dT0_dVd / T1;
    }
  }

  // The effective oxide capacitance of the DC current and the gain factor beta.
  void OxideCapacitanceAndBeta() {
    double T0, T1, T2, T3, tmp1, tmp2, tmp3;
    double dCoxeff_dVg;
    {
      tmp1 = d.vtfbphi2;
      tmp2 = 2.0e8 * m[TOXP];
      const double dT0_dVg = 1.0 / tmp2;
      T0 = (Vgsteff + tmp1) * dT0_dVg;
      tmp3 = std::exp(m[BDOS] * 0.7 * std::log(T0));
      T1 = 1.0 + tmp3;
      T2 = m[BDOS] * 0.7 * tmp3 / T0;
      const double Tcen = m[ADOS] * 1.9e-9 / T1;
      const double dTcen_dVg = -Tcen * T2 * dT0_dVg / T1;
      Coxeff = epssub * m[kB4ModelCoxp] / (epssub + m[kB4ModelCoxp] * Tcen);
      e.Coxeff = Coxeff;
      dCoxeff_dVg = -Coxeff * Coxeff * dTcen_dVg / epssub;
    }
    CoxeffWovL = Coxeff * Weff / Leff;
    beta = ueff * CoxeffWovL;
    T3 = ueff / Leff;
    dbeta_dVg = CoxeffWovL * dueff_dVg + T3 * (Weff * dCoxeff_dVg + Coxeff * dWeff_dVg);
    dbeta_dVd = CoxeffWovL * dueff_dVd;
    dbeta_dVb = CoxeffWovL * dueff_dVb + T3 * Coxeff * dWeff_dVb;
  }

  // The linear-region current with the series resistance.
  void LinearRegionCurrent() {
    double T0, T1, T2, T9;
    e.AbovVgst2Vtm = Abulk / Vgst2Vtm;
    double dgche_dVg, dgche_dVd, dgche_dVb;
    {
      T0 = 1.0 - 0.5 * Vdseff * e.AbovVgst2Vtm;
      const double dT0_dVg =
          -0.5 * (Abulk * dVdseff_dVg - Abulk * Vdseff / Vgst2Vtm + Vdseff * dAbulk_dVg) / Vgst2Vtm;
      const double dT0_dVd = -0.5 * Abulk * dVdseff_dVd / Vgst2Vtm;
      const double dT0_dVb = -0.5 * (Abulk * dVdseff_dVb + dAbulk_dVb * Vdseff) / Vgst2Vtm;
      const double fgche1 = Vgsteff * T0;
      const double dfgche1_dVg = Vgsteff * dT0_dVg + T0;
      const double dfgche1_dVd = Vgsteff * dT0_dVd;
      const double dfgche1_dVb = Vgsteff * dT0_dVb;
      T9 = Vdseff / EsatL;
      const double fgche2 = 1.0 + T9;
      const double dfgche2_dVg = (dVdseff_dVg - T9 * dEsatL_dVg) / EsatL;
      const double dfgche2_dVd = (dVdseff_dVd - T9 * dEsatL_dVd) / EsatL;
      const double dfgche2_dVb = (dVdseff_dVb - T9 * dEsatL_dVb) / EsatL;
      gche = beta * fgche1 / fgche2;
      dgche_dVg = (beta * dfgche1_dVg + fgche1 * dbeta_dVg - gche * dfgche2_dVg) / fgche2;
      dgche_dVd = (beta * dfgche1_dVd + fgche1 * dbeta_dVd - gche * dfgche2_dVd) / fgche2;
      dgche_dVb = (beta * dfgche1_dVb + fgche1 * dbeta_dVb - gche * dfgche2_dVb) / fgche2;
      T0 = 1.0 + gche * Rds;
      Idl = gche / T0;
      T1 = (1.0 - Idl * Rds) / T0;
      T2 = Idl * Idl;
      dIdl_dVg = T1 * dgche_dVg - T2 * dRds_dVg;
      dIdl_dVd = T1 * dgche_dVd;
      dIdl_dVb = T1 * dgche_dVb - T2 * dRds_dVb;
    }
  }

  // The Early voltages of channel-length modulation and DIBL.
  void ClmAndDiblEarlyVoltages() {
    double T0, T1, T2, T3, T4, T7, T8, T9;
    if (B<FPROUT>() <= 0.0) {
      FP = 1.0;
      dFP_dVg = 0.0;
    } else {
      T9 = B<FPROUT>() * std::sqrt(Leff) / Vgst2Vtm;
      FP = 1.0 / (1.0 + T9);
      dFP_dVg = FP * FP * T9 / Vgst2Vtm;
    }
    double PvagTerm, dPvagTerm_dVg, dPvagTerm_dVb, dPvagTerm_dVd;
    T8 = B<PVAG>() / EsatL;
    T9 = T8 * Vgsteff;
    if (T9 > -0.9) {
      PvagTerm = 1.0 + T9;
      dPvagTerm_dVg = T8 * (1.0 - Vgsteff * dEsatL_dVg / EsatL);
      dPvagTerm_dVb = -T9 * dEsatL_dVb / EsatL;
      dPvagTerm_dVd = -T9 * dEsatL_dVd / EsatL;
    } else {
      T4 = 1.0 / (17.0 + 20.0 * T9);
      PvagTerm = (0.8 + T9) * T4;
      T4 *= T4;
      dPvagTerm_dVg = T8 * (1.0 - Vgsteff * dEsatL_dVg / EsatL) * T4;
      T9 *= T4 / EsatL;
      dPvagTerm_dVb = -T9 * dEsatL_dVb;
      dPvagTerm_dVd = -T9 * dEsatL_dVd;
    }
    if (B<PCLM>() > kMinExp && diffVds > 1.0e-10) {
      T0 = 1.0 + Rds * Idl;
      const double dT0_dVg = dRds_dVg * Idl + Rds * dIdl_dVg;
      const double dT0_dVd = Rds * dIdl_dVd;
      const double dT0_dVb = dRds_dVb * Idl + Rds * dIdl_dVb;
      T2 = Vdsat / Esat;
      T1 = Leff + T2;
      const double dT1_dVg = (dVdsat_dVg - T2 * dEsatL_dVg / Leff) / Esat;
      const double dT1_dVd = (dVdsat_dVd - T2 * dEsatL_dVd / Leff) / Esat;
      const double dT1_dVb2 = (dVdsat_dVb - T2 * dEsatL_dVb / Leff) / Esat;
      Cclm = FP * PvagTerm * T0 * T1 / (B<PCLM>() * s.litl);
      dCclm_dVg = Cclm * (dFP_dVg / FP + dPvagTerm_dVg / PvagTerm + dT0_dVg / T0 + dT1_dVg / T1);
      dCclm_dVb = Cclm * (dPvagTerm_dVb / PvagTerm + dT0_dVb / T0 + dT1_dVb2 / T1);
      dCclm_dVd = Cclm * (dPvagTerm_dVd / PvagTerm + dT0_dVd / T0 + dT1_dVd / T1);
      VACLM = Cclm * diffVds;
      dVACLM_dVg = dCclm_dVg * diffVds - dVdseff_dVg * Cclm;
      dVACLM_dVb = dCclm_dVb * diffVds - dVdseff_dVb * Cclm;
      dVACLM_dVd = dCclm_dVd * diffVds + (1.0 - dVdseff_dVd) * Cclm;
    } else {
      VACLM = Cclm = kMaxExp;
      dVACLM_dVd = dVACLM_dVg = dVACLM_dVb = 0.0;
      dCclm_dVd = dCclm_dVg = dCclm_dVb = 0.0;
    }
    if (s.thetaRout > kMinExp) {
      T8 = Abulk * Vdsat;
      T0 = Vgst2Vtm * T8;
      const double dT0_dVg = Vgst2Vtm * Abulk * dVdsat_dVg + T8 + Vgst2Vtm * Vdsat * dAbulk_dVg;
      const double dT0_dVb = Vgst2Vtm * (dAbulk_dVb * Vdsat + Abulk * dVdsat_dVb);
      const double dT0_dVd = Vgst2Vtm * Abulk * dVdsat_dVd;
      T1 = Vgst2Vtm + T8;
      const double dT1_dVg = 1.0 + Abulk * dVdsat_dVg + Vdsat * dAbulk_dVg;
      const double dT1_dVb2 = Abulk * dVdsat_dVb + dAbulk_dVb * Vdsat;
      const double dT1_dVd = Abulk * dVdsat_dVd;
      T9 = T1 * T1;
      T2 = s.thetaRout;
      VADIBL = (Vgst2Vtm - T0 / T1) / T2;
      dVADIBL_dVg = (1.0 - dT0_dVg / T1 + T0 * dT1_dVg / T9) / T2;
      dVADIBL_dVb = (-dT0_dVb / T1 + T0 * dT1_dVb2 / T9) / T2;
      dVADIBL_dVd = (-dT0_dVd / T1 + T0 * dT1_dVd / T9) / T2;
      T7 = B<PDIBLCB>() * Vbseff;
      if (T7 >= -0.9) {
        T3 = 1.0 / (1.0 + T7);
        VADIBL *= T3;
        dVADIBL_dVg *= T3;
        dVADIBL_dVb = (dVADIBL_dVb - VADIBL * B<PDIBLCB>()) * T3;
        dVADIBL_dVd *= T3;
      } else {
        T4 = 1.0 / (0.8 + T7);
        T3 = (17.0 + 20.0 * T7) * T4;
        dVADIBL_dVg *= T3;
        dVADIBL_dVb = dVADIBL_dVb * T3 - VADIBL * B<PDIBLCB>() * T4 * T4;
        dVADIBL_dVd *= T3;
        VADIBL *= T3;
      }
      dVADIBL_dVg = dVADIBL_dVg * PvagTerm + VADIBL * dPvagTerm_dVg;
      dVADIBL_dVb = dVADIBL_dVb * PvagTerm + VADIBL * dPvagTerm_dVb;
      dVADIBL_dVd = dVADIBL_dVd * PvagTerm + VADIBL * dPvagTerm_dVd;
      VADIBL *= PvagTerm;
    } else {
      VADIBL = kMaxExp;
      dVADIBL_dVd = dVADIBL_dVg = dVADIBL_dVb = 0.0;
    }
    Va = Vasat + VACLM;
    dVa_dVg = dVasat_dVg + dVACLM_dVg;
    dVa_dVb = dVasat_dVb + dVACLM_dVb;
    dVa_dVd = dVasat_dVd + dVACLM_dVd;
  }

  // The Early voltages of drain-induced threshold shift and of the
  // substrate current's body effect.
  void DitsAndScbeEarlyVoltages() {
    double T0, T1, T2;
    {
      double dT1_dVd;
      T0 = B<PDITSD>() * Vds;
      if (T0 > kExpThreshold) {
        T1 = kMaxExp;
        dT1_dVd = 0;
      } else {
        T1 = std::exp(T0);
        dT1_dVd = T1 * B<PDITSD>();
      }
      if (B<PDITS>() > kMinExp) {
        T2 = 1.0 + m[PDITSL] * Leff;
        VADITS = (1.0 + T2 * T1) / B<PDITS>();
        dVADITS_dVg = VADITS * dFP_dVg;
        dVADITS_dVd = FP * T2 * dT1_dVd / B<PDITS>();
        VADITS *= FP;
      } else {
        VADITS = kMaxExp;
        dVADITS_dVg = dVADITS_dVd = 0;
      }
    }
    if (B<PSCBE2>() > 0.0 && B<PSCBE1>() >= 0.0) {
      if (diffVds > B<PSCBE1>() * s.litl / kExpThreshold) {
        T0 = B<PSCBE1>() * s.litl / diffVds;
        VASCBE = Leff * std::exp(T0) / B<PSCBE2>();
        T1 = T0 * VASCBE / diffVds;
        dVASCBE_dVg = T1 * dVdseff_dVg;
        dVASCBE_dVd = -T1 * (1.0 - dVdseff_dVd);
        dVASCBE_dVb = T1 * dVdseff_dVb;
      } else {
        VASCBE = kMaxExp * Leff / B<PSCBE2>();
        dVASCBE_dVg = dVASCBE_dVd = dVASCBE_dVb = 0.0;
      }
    } else {
      VASCBE = kMaxExp;
      dVASCBE_dVg = dVASCBE_dVd = dVASCBE_dVb = 0.0;
    }
  }

  // The channel current with the output-resistance terms.
  void ChannelCurrent() {
    double T0, T1, T9;
    T9 = diffVds / VADIBL;
    T0 = 1.0 + T9;
    Idsa = Idl * T0;
    dIdsa_dVg = T0 * dIdl_dVg - Idl * (dVdseff_dVg + T9 * dVADIBL_dVg) / VADIBL;
    dIdsa_dVd = T0 * dIdl_dVd + Idl * (1.0 - dVdseff_dVd - T9 * dVADIBL_dVd) / VADIBL;
    dIdsa_dVb = T0 * dIdl_dVb - Idl * (dVdseff_dVb + T9 * dVADIBL_dVb) / VADIBL;
    T9 = diffVds / VADITS;
    T0 = 1.0 + T9;
    dIdsa_dVg = T0 * dIdsa_dVg - Idsa * (dVdseff_dVg + T9 * dVADITS_dVg) / VADITS;
    dIdsa_dVd = T0 * dIdsa_dVd + Idsa * (1.0 - dVdseff_dVd - T9 * dVADITS_dVd) / VADITS;
    dIdsa_dVb = T0 * dIdsa_dVb - Idsa * dVdseff_dVb / VADITS;
    Idsa *= T0;
    T0 = std::log(Va / Vasat);
    {
      const double dT0_dVg = dVa_dVg / Va - dVasat_dVg / Vasat;
      const double dT0_dVb = dVa_dVb / Va - dVasat_dVb / Vasat;
      const double dT0_dVd = dVa_dVd / Va - dVasat_dVd / Vasat;
      T1 = T0 / Cclm;
      T9 = 1.0 + T1;
      const double dT9_dVg = (dT0_dVg - T1 * dCclm_dVg) / Cclm;
      const double dT9_dVb = (dT0_dVb - T1 * dCclm_dVb) / Cclm;
      const double dT9_dVd = (dT0_dVd - T1 * dCclm_dVd) / Cclm;
      dIdsa_dVg = dIdsa_dVg * T9 + Idsa * dT9_dVg;
      dIdsa_dVb = dIdsa_dVb * T9 + Idsa * dT9_dVb;
      dIdsa_dVd = dIdsa_dVd * T9 + Idsa * dT9_dVd;
      Idsa *= T9;
    }
  }

  // The substrate current of impact ionisation.
  void ImpactIonisation() {
    double T0, T1, T2, T3, T4;
    {
      const double tmp = B<ALPHA0>() + B<ALPHA1>() * Leff;
      double Isub = 0, Gbd = 0, Gbb = 0, Gbg = 0;
      if (tmp > 0.0 && B<BETA0>() > 0.0) {
        double dT1_dVg, dT1_dVd, dT1_dVb2;
        T2 = tmp / Leff;
        if (diffVds > B<BETA0>() / kExpThreshold) {
          T0 = -B<BETA0>() / diffVds;
          T1 = T2 * diffVds * std::exp(T0);
          T3 = T1 / diffVds * (T0 - 1.0);
          dT1_dVg = T3 * dVdseff_dVg;
          dT1_dVd = T3 * (dVdseff_dVd - 1.0);
          dT1_dVb2 = T3 * dVdseff_dVb;
        } else {
          T3 = T2 * kMinExp;
          T1 = T3 * diffVds;
          dT1_dVg = -T3 * dVdseff_dVg;
          dT1_dVd = T3 * (1.0 - dVdseff_dVd);
          dT1_dVb2 = -T3 * dVdseff_dVb;
        }
        T4 = Idsa * Vdseff;
        Isub = T1 * T4;
        Gbg = T1 * (dIdsa_dVg * Vdseff + Idsa * dVdseff_dVg) + T4 * dT1_dVg;
        Gbd = T1 * (dIdsa_dVd * Vdseff + Idsa * dVdseff_dVd) + T4 * dT1_dVd;
        Gbb = T1 * (dIdsa_dVb * Vdseff + Idsa * dVdseff_dVb) + T4 * dT1_dVb2;
        Gbd += Gbg * dVgsteff_dVd;
        Gbb += Gbg * dVgsteff_dVb;
        Gbg *= dVgsteff_dVg;
        Gbb *= dVbseff_dVb;
      }
      e.csub = Isub;
      e.gbbs = Gbb;
      e.gbgs = Gbg;
      e.gbds = Gbd;
    }
  }

  // The drain current with the substrate current's body effect and
  // ballistic transport, and its conductances.
  void DrainCurrent() {
    double T0, T1, T2, T3, T4, T9, T10, T11, T12;
    T9 = diffVds / VASCBE;
    T0 = 1.0 + T9;
    Ids = Idsa * T0;
    Gm = T0 * dIdsa_dVg - Idsa * (dVdseff_dVg + T9 * dVASCBE_dVg) / VASCBE;
    Gds = T0 * dIdsa_dVd + Idsa * (1.0 - dVdseff_dVd - T9 * dVASCBE_dVd) / VASCBE;
    Gmb = T0 * dIdsa_dVb - Idsa * (dVdseff_dVb + T9 * dVASCBE_dVb) / VASCBE;
    dIds_dVd = Gds + Gm * dVgsteff_dVd;
    dIds_dVb = Gmb + Gm * dVgsteff_dVb;
    dIds_dVg = Gm;
    Gm = (Ids * dVdseff_dVg + Vdseff * dIds_dVg) * dVgsteff_dVg;
    Gds = Ids * (dVdseff_dVd + dVdseff_dVg * dVgsteff_dVd) + Vdseff * dIds_dVd;
    Gmb = (Ids * (dVdseff_dVb + dVdseff_dVg * dVgsteff_dVb) + Vdseff * dIds_dVb) * dVbseff_dVb;
    cdrain = Ids * Vdseff;

    // Ballistic transport.
    if (c.Given(VTL) && m[VTL] > 0.0) {
      T12 = 1.0 / Leff / CoxeffWovL;
      T11 = T12 / Vgsteff;
      T10 = -T11 / Vgsteff;
      const double vs = cdrain * T11;
      const double dvs_dVg = Gm * T11 + cdrain * T10 * dVgsteff_dVg;
      const double dvs_dVd = Gds * T11 + cdrain * T10 * dVgsteff_dVd;
      const double dvs_dVb = Gmb * T11 + cdrain * T10 * dVgsteff_dVb;
      T0 = 2 * kMm;
      T1 = vs / (B<VTL>() * s.tfactor);
      double Fsevl = 1.0, dFsevl_dVg = 0, dFsevl_dVd = 0, dFsevl_dVb = 0;
      if (T1 > 0.0) {
        T2 = 1.0 + std::exp(T0 * std::log(T1));
        T3 = (T2 - 1.0) * T0 / vs;
        Fsevl = 1.0 / std::exp(std::log(T2) / T0);
        T4 = -1.0 / T0 * Fsevl / T2;
        dFsevl_dVg = T4 * T3 * dvs_dVg;
        dFsevl_dVd = T4 * T3 * dvs_dVd;
        dFsevl_dVb = T4 * T3 * dvs_dVb;
      }
      Gm = Gm * Fsevl + cdrain * dFsevl_dVg;
      Gmb = Gmb * Fsevl + cdrain * dFsevl_dVb;
      Gds = Gds * Fsevl + cdrain * dFsevl_dVd;
      cdrain *= Fsevl;
    }
    e.gds = Gds;
    e.gm = Gm;
    e.gmbs = Gmb;
    e.IdovVds = Ids;
    if (e.IdovVds <= 1.0e-9) e.IdovVds = 1.0e-9;
  }

  // The intrinsic-input conductance of the gate-resistance and NQS models.
  void GateResistanceConductance() {
    double T0, T9, T10, T11, T12;
    if (d.rgateMod > 1 || d.trnqsMod != 0 || d.acnqsMod != 0) {
      T9 = B<XRCRG2>() * vtm;
      T0 = T9 * beta;
      const double dT0_dVd = (dbeta_dVd + dbeta_dVg * dVgsteff_dVd) * T9;
      const double dT0_dVb = (dbeta_dVb + dbeta_dVg * dVgsteff_dVb) * T9;
      const double dT0_dVg = dbeta_dVg * T9;
      e.gcrg = B<XRCRG1>() * (T0 + Ids);
      e.gcrgd = B<XRCRG1>() * (dT0_dVd + dIds_dVd);
      e.gcrgb = B<XRCRG1>() * (dT0_dVb + dIds_dVb) * dVbseff_dVb;
      e.gcrgg = B<XRCRG1>() * (dT0_dVg + dIds_dVg) * dVgsteff_dVg;
      if (nf != 1.0) {
        e.gcrg *= nf;
        e.gcrgg *= nf;
        e.gcrgd *= nf;
        e.gcrgb *= nf;
      }
      if (d.rgateMod == 2) {
        T10 = d.gateConductance * d.gateConductance;
        T11 = d.gateConductance + e.gcrg;
        e.gcrg = d.gateConductance * e.gcrg / T11;
        T12 = T10 / T11 / T11;
        e.gcrgg *= T12;
        e.gcrgd *= T12;
        e.gcrgb *= T12;
      }
      e.gcrgs = -(e.gcrgg + e.gcrgd + e.gcrgb);
    }
  }

  // The bias-dependent source and drain resistances.
  void SeriesResistances() {
    double T2;
    if (rdsMod) {
      const auto series = [this](double vgx, double vbx, double r0, double rmin, double g0, double* gtot,
                                 double* dg_dvg, double* dg_dvb) {
        double t0 = vgx - s.vfbsd;
        double t1 = std::sqrt(t0 * t0 + 1.0e-4);
        const double veff = 0.5 * (t0 + t1);
        const double dveff = veff / t1;
        t0 = 1.0 + B<PRWG>() * veff;
        const double dt0 = -B<PRWG>() / t0 / t0 * dveff;
        t1 = -B<PRWB>() * vbx;
        const double dt1 = -B<PRWB>();
        const double t2 = 1.0 / t0 + t1;
        const double t3 = t2 + std::sqrt(t2 * t2 + 0.01);
        double dt3g = t3 / (t3 - t2);
        const double dt3b = dt3g * dt1;
        dt3g *= dt0;
        const double t4 = r0 * 0.5;
        const double r = rmin + t3 * t4;
        *gtot = g0 / (1.0 + g0 * r);
        const double k = -*gtot * *gtot;
        *dg_dvg = k * t4 * dt3g;
        *dg_dvb = k * t4 * dt3b;
      };
      double dgs_dvg, dgs_dvb, dgd_dvg, dgd_dvb;
      series(vgs, vbs, s.rsw, s.rswmin, d.sourceConductance, &e.gstot, &dgs_dvg, &dgs_dvb);
      series(vgd, vbd, s.rdw, s.rdwmin, d.drainConductance, &e.gdtot, &dgd_dvg, &dgd_dvb);
      const double dgs_dvd = 0.0, dgs_dvs = -(dgs_dvg + dgs_dvb + dgs_dvd);
      const double dgd_dvs = 0.0, dgd_dvd = -(dgd_dvg + dgd_dvb + dgd_dvs);
      e.gstotd = v.vses * dgs_dvd;
      e.gstotg = v.vses * dgs_dvg;
      e.gstots = v.vses * dgs_dvs;
      e.gstotb = v.vses * dgs_dvb;
      T2 = v.vdes - vds;
      e.gdtotd = T2 * dgd_dvd;
      e.gdtotg = T2 * dgd_dvg;
      e.gdtots = T2 * dgd_dvs;
      e.gdtotb = T2 * dgd_dvb;
    } else {
      e.gstot = e.gstotd = e.gstotg = e.gstots = e.gstotb = 0.0;
      e.gdtot = e.gdtotd = e.gdtotg = e.gdtots = e.gdtotb = 0.0;
    }
  }

  // Gate-induced drain and source leakage.
  void GidlAndGisl() {
    double T1, T4, T5, T6, T7, T8;
    {
      const double Tg = m[MTRLMOD] == 0.0 ? 3.0 * toxe : m[EPSRSUB] * toxe / epsrox;
      const double shift = m[MTRLMOD] == 0.0 ? 0.0 : s.vfbsd;
      double Igidl = 0, Ggidld = 0, Ggidlg = 0, Ggidlb = 0, Igisl = 0, Ggisls = 0, Ggislg = 0, Ggislb = 0;
      // The field term and its current before the body factor.
      const auto field = [&Tg, &d = d](double t1, double a, double b, double dgdv, double* i, double* gd,
                                       double* gg, double limitFloor) {
        const double dT1_dVd = 1.0 / Tg, dT1_dVg = -dgdv * dT1_dVd;
        const double t2 = b / t1;
        if (t2 < kExplThreshold) {
          *i = a * d.weffCJ * t1 * std::exp(-t2);
          const double t3 = *i * (1.0 + t2) / t1;
          *gd = t3 * dT1_dVd;
          *gg = t3 * dT1_dVg;
        } else {
          const double t3 = a * d.weffCJ * limitFloor;
          *i = t3 * t1;
          *gd = t3 * dT1_dVd;
          *gg = t3 * dT1_dVg;
        }
      };
      if (m[GIDLMOD] == 0.0) {
        T1 = (vds - e.vgs_eff - B<EGIDL>() + shift) / Tg;
        if (!(B<AGIDL>() <= 0.0 || B<BGIDL>() <= 0.0 || T1 <= 0.0 || B<CGIDL>() <= 0.0 || vbd > 0.0)) {
          field(T1, B<AGIDL>(), B<BGIDL>(), e.dvgs_eff_dvg, &Igidl, &Ggidld, &Ggidlg, kMinExpl);
          T4 = vbd * vbd;
          T5 = -vbd * T4;
          T6 = B<CGIDL>() + T5;
          T7 = T5 / T6;
          T8 = 3.0 * B<CGIDL>() * T4 / T6 / T6;
          Ggidld = Ggidld * T7 + Igidl * T8;
          Ggidlg = Ggidlg * T7;
          Ggidlb = -Igidl * T8;
          Igidl *= T7;
        }
        T1 = (-vds - e.vgd_eff - B<EGISL>() + shift) / Tg;
        if (!(B<AGISL>() <= 0.0 || B<BGISL>() <= 0.0 || T1 <= 0.0 || B<CGISL>() <= 0.0 || vbs > 0.0)) {
          field(T1, B<AGISL>(), B<BGISL>(), e.dvgd_eff_dvg, &Igisl, &Ggisls, &Ggislg, kMinExpl);
          T4 = vbs * vbs;
          T5 = -vbs * T4;
          T6 = B<CGISL>() + T5;
          T7 = T5 / T6;
          T8 = 3.0 * B<CGISL>() * T4 / T6 / T6;
          Ggisls = Ggisls * T7 + Igisl * T8;
          Ggislg = Ggislg * T7;
          Ggislb = -Igisl * T8;
          Igisl *= T7;
        }
      } else {
        // The body factor exp(k / (vb - f)), saturated at the GIDL guard.
        const auto body = [](double vb, double f, double k, double i, double* gb) {
          const double t4 = vb - f;
          const double t5 = t4 == 0 ? kExplThreshold : k / t4;
          if (t5 < kExplThreshold) {
            const double t6 = std::exp(t5);
            *gb = -i * t6 * t5 / t4;
            return t6;
          }
          *gb = 0.0;
          return kMaxExpl;
        };
        T1 = (-vds - B<RGISL>() * e.vgd_eff - B<EGISL>() + shift) / Tg;
        if (!(B<AGISL>() <= 0.0 || B<BGISL>() <= 0.0 || T1 <= 0.0 || B<CGISL>() < 0.0)) {
          field(T1, B<AGISL>(), B<BGISL>(), B<RGISL>() * e.dvgd_eff_dvg, &Igisl, &Ggisls, &Ggislg, kMinExpl);
          const double t6 = body(vbs, B<FGISL>(), B<KGISL>(), Igisl, &Ggislb);
          Ggisls *= t6;
          Ggislg *= t6;
          Igisl *= t6;
        }
        T1 = (vds - B<RGIDL>() * e.vgs_eff - B<EGIDL>() + shift) / Tg;
        if (!(B<AGIDL>() <= 0.0 || B<BGIDL>() <= 0.0 || T1 <= 0.0 || B<CGIDL>() < 0.0)) {
          field(T1, B<AGIDL>(), B<BGIDL>(), B<RGIDL>() * e.dvgs_eff_dvg, &Igidl, &Ggidld, &Ggidlg, kMinExpl);
          const double t6 = body(vbd, B<FGIDL>(), B<KGIDL>(), Igidl, &Ggidlb);
          Ggidld *= t6;
          Ggidlg *= t6;
          Igidl *= t6;
        }
      }
      e.Igidl = Igidl, e.ggidld = Ggidld, e.ggidlg = Ggidlg, e.ggidlb = Ggidlb;
      e.Igisl = Igisl, e.ggisls = Ggisls, e.ggislg = Ggislg, e.ggislb = Ggislb;
    }
  }

  // The oxide voltages in accumulation and in depletion or inversion that
  // drive gate tunnelling.
  void OxideVoltages() {
    double T0, T1, T2, T3;
    igc = m[IGCMOD] != 0.0, igb = m[IGBMOD] != 0.0;
    Vfb = 0, Voxacc = 0, dVoxacc_dVg = 0, dVoxacc_dVb = 0;
    Voxdepinv = 0, dVoxdepinv_dVg = 0, dVoxdepinv_dVd = 0, dVoxdepinv_dVb = 0;
    if (igc || igb) {
      Vfb = d.vfbzb;
      const double V3 = Vfb - Vgs_eff + Vbseff - kDelta3;
      T0 = Vfb <= 0.0 ? std::sqrt(V3 * V3 - 4.0 * kDelta3 * Vfb) : std::sqrt(V3 * V3 + 4.0 * kDelta3 * Vfb);
      T1 = 0.5 * (1.0 + V3 / T0);
      const double Vfbeff = Vfb - 0.5 * (V3 + T0);
      const double dVfbeff_dVg = T1 * dVgs_eff_dVg, dVfbeff_dVb = -T1;
      Voxacc = Vfb - Vfbeff;
      dVoxacc_dVg = -dVfbeff_dVg;
      dVoxacc_dVb = -dVfbeff_dVb;
      if (Voxacc < 0.0) Voxacc = dVoxacc_dVg = dVoxacc_dVb = 0.0;
      T0 = 0.5 * s.k1ox;
      T3 = Vgs_eff - Vfbeff - Vbseff - Vgsteff;
      if (s.k1ox == 0.0) {
        Voxdepinv = dVoxdepinv_dVg = dVoxdepinv_dVd = dVoxdepinv_dVb = 0.0;
      } else if (T3 < 0.0) {
        Voxdepinv = -T3;
        dVoxdepinv_dVg = -dVgs_eff_dVg + dVfbeff_dVg + dVgsteff_dVg;
        dVoxdepinv_dVd = dVgsteff_dVd;
        dVoxdepinv_dVb = dVfbeff_dVb + 1.0 + dVgsteff_dVb;
      } else {
        T1 = std::sqrt(T0 * T0 + T3);
        T2 = T0 / T1;
        Voxdepinv = s.k1ox * (T1 - T0);
        dVoxdepinv_dVg = T2 * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg);
        dVoxdepinv_dVd = -T2 * dVgsteff_dVd;
        dVoxdepinv_dVb = -T2 * (dVfbeff_dVb + 1.0 + dVgsteff_dVb);
      }
      Voxdepinv += Vgsteff;
      dVoxdepinv_dVg += dVgsteff_dVg;
      dVoxdepinv_dVd += dVgsteff_dVd;
      dVoxdepinv_dVb += dVgsteff_dVb;
    }
    vtTunnel = m[TEMPMOD] < 2 ? vtm : vtm0;
  }

  // Gate-to-channel tunnelling split between source and drain, and the
  // source and drain edge tunnelling.
  void GateChannelTunnelling() {
    double T0, T1, T2, T6, T7, T8, T9, T10, T11, T12, T13, T14;
    if (igc) {
      double Vaux = 0, dVaux_dVg = 0, dVaux_dVd = 0, dVaux_dVb = 0;
      T0 = vtTunnel * B<NIGC>();
      const double ref = m[IGCMOD] == 1 ? c.type * d.vth0 : e.von;
      const double VxNVt = (Vgs_eff - ref) / T0;
      if (VxNVt > kExpThreshold) {
        Vaux = Vgs_eff - ref;
        dVaux_dVg = dVgs_eff_dVg;
        if (m[IGCMOD] != 1) {
          dVaux_dVd = -dVth_dVd;
          dVaux_dVb = -dVth_dVb;
        }
      } else if (VxNVt < -kExpThreshold) {
        Vaux = T0 * std::log(1.0 + kMinExp);
      } else {
        const double ex = std::exp(VxNVt);
        Vaux = T0 * std::log(1.0 + ex);
        dVaux_dVg = ex / (1.0 + ex);
        if (m[IGCMOD] != 1) {
          dVaux_dVd = -dVgs_eff_dVg * dVth_dVd;
          dVaux_dVb = -dVgs_eff_dVg * dVth_dVb;
        }
        dVaux_dVg *= dVgs_eff_dVg;
      }
      T2 = Vgs_eff * Vaux;
      const double dT2_dVg = dVgs_eff_dVg * Vaux + Vgs_eff * dVaux_dVg;
      const double dT2_dVd = Vgs_eff * dVaux_dVd;
      const double dT2_dVb2 = Vgs_eff * dVaux_dVb;
      double slope;
      T6 = TunnelFactor(s.bechvb, B<AIGC>(), B<BIGC>(), B<CIGC>(), Voxdepinv, &slope);
      const double dT6_dVg = slope * dVoxdepinv_dVg, dT6_dVd = slope * dVoxdepinv_dVd,
                   dT6_dVb = slope * dVoxdepinv_dVb;
      const double Igc = s.aechvb * T2 * T6;
      const double dIgc_dVg = s.aechvb * (T2 * dT6_dVg + T6 * dT2_dVg);
      const double dIgc_dVd = s.aechvb * (T2 * dT6_dVd + T6 * dT2_dVd);
      const double dIgc_dVb = s.aechvb * (T2 * dT6_dVb + T6 * dT2_dVb2);

      double Pigcd, dPigcd_dVg, dPigcd_dVd, dPigcd_dVb;
      if (c.Given(PIGCD)) {
        Pigcd = B<PIGCD>();
        dPigcd_dVg = dPigcd_dVd = dPigcd_dVb = 0.0;
      } else {
        T11 = -s.bechvb;
        T12 = Vgsteff + 1.0e-20;
        T13 = T11 / T12 / T12;
        T14 = -T13 / T12;
        Pigcd = T13 * (1.0 - 0.5 * Vdseff / T12);
        dPigcd_dVg = T14 * (2.0 + 0.5 * (dVdseff_dVg - 3.0 * Vdseff / T12));
        dPigcd_dVd = 0.5 * T14 * dVdseff_dVd;
        dPigcd_dVb = 0.5 * T14 * dVdseff_dVb;
      }
      T7 = -Pigcd * Vdseff;
      double dT7_dVg = -Vdseff * dPigcd_dVg - Pigcd * dVdseff_dVg;
      const double dT7_dVd = -Vdseff * dPigcd_dVd - Pigcd * dVdseff_dVd + dT7_dVg * dVgsteff_dVd;
      double dT7_dVb = -Vdseff * dPigcd_dVb - Pigcd * dVdseff_dVb + dT7_dVg * dVgsteff_dVb;
      dT7_dVg *= dVgsteff_dVg;
      dT7_dVb *= dVbseff_dVb;
      T8 = T7 * T7 + 2.0e-4;
      double dT8_dVg = 2.0 * T7;
      const double dT8_dVd = dT8_dVg * dT7_dVd;
      const double dT8_dVb = dT8_dVg * dT7_dVb;
      dT8_dVg *= dT7_dVg;
      double dT9_dVg = 0, dT9_dVd = 0, dT9_dVb = 0;
      if (T7 > kExpThreshold) {
        T9 = kMaxExp;
      } else if (T7 < -kExpThreshold) {
        T9 = kMinExp;
      } else {
        T9 = std::exp(T7);
        dT9_dVg = T9 * dT7_dVg;
        dT9_dVd = T9 * dT7_dVd;
        dT9_dVb = T9 * dT7_dVb;
      }
      T1 = T9 - 1.0 + 1.0e-4;
      T10 = (T1 - T7) / T8;
      double dT10_dVg = (dT9_dVg - dT7_dVg - T10 * dT8_dVg) / T8;
      double dT10_dVd = (dT9_dVd - dT7_dVd - T10 * dT8_dVd) / T8;
      double dT10_dVb = (dT9_dVb - dT7_dVb - T10 * dT8_dVb) / T8;
      const double Igcs = Igc * T10;
      e.Igcs = Igcs;
      e.gIgcsg = dIgc_dVg * T10 + Igc * dT10_dVg;
      e.gIgcsd = dIgc_dVd * T10 + Igc * dT10_dVd;
      e.gIgcsb = (dIgc_dVb * T10 + Igc * dT10_dVb) * dVbseff_dVb;
      T1 = T9 - 1.0 - 1.0e-4;
      T10 = (T7 * T9 - T1) / T8;
      dT10_dVg = (dT7_dVg * T9 + (T7 - 1.0) * dT9_dVg - T10 * dT8_dVg) / T8;
      dT10_dVd = (dT7_dVd * T9 + (T7 - 1.0) * dT9_dVd - T10 * dT8_dVd) / T8;
      dT10_dVb = (dT7_dVb * T9 + (T7 - 1.0) * dT9_dVb - T10 * dT8_dVb) / T8;
      e.Igcd = Igc * T10;
      e.gIgcdg = dIgc_dVg * T10 + Igc * dT10_dVg;
      e.gIgcdd = dIgc_dVd * T10 + Igc * dT10_dVd;
      e.gIgcdb = (dIgc_dVb * T10 + Igc * dT10_dVb) * dVbseff_dVb;

      // Source and drain edge tunnelling.
      const auto edge = [this](double vgx, double aech, double a, double b, double cc, double* ig,
                               double* dig) {
        const double t0 = vgx - (s.vfbsd + B<VFBSDOFF>());
        const double veff = std::sqrt(t0 * t0 + 1.0e-4);
        const double dveff = t0 / veff;
        const double t2 = vgx * veff;
        const double dt2 = vgx * dveff + veff;
        double sl;
        const double t6 = TunnelFactor(s.bechvbEdge, a, b, cc, veff, &sl);
        const double dt6 = sl * dveff;
        *ig = aech * t2 * t6;
        *dig = aech * (t2 * dt6 + t6 * dt2);
      };
      edge(vgs, s.aechvbEdgeS, B<AIGS>(), B<BIGS>(), B<CIGS>(), &e.Igs, &e.gIgsg);
      e.gIgss = -e.gIgsg;
      edge(vgd, s.aechvbEdgeD, B<AIGD>(), B<BIGD>(), B<CIGD>(), &e.Igd, &e.gIgdg);
      e.gIgdd = -e.gIgdg;
    } else {
      e.Igcs = e.gIgcsg = e.gIgcsd = e.gIgcsb = 0.0;
      e.Igcd = e.gIgcdg = e.gIgcdd = e.gIgcdb = 0.0;
      e.Igs = e.gIgsg = e.gIgss = 0.0;
      e.Igd = e.gIgdg = e.gIgdd = 0.0;
    }
  }

  // Gate-to-body tunnelling in accumulation and in depletion or inversion.
  void GateBulkTunnelling() {
    double T0, T1, T2, T6, T11, T12;
    if (igb) {
      double Vaux, dVaux_dVg, dVaux_dVb, dVaux_dVd = 0;
      T0 = vtTunnel * B<NIGBACC>();
      T1 = -Vgs_eff + Vbseff + Vfb;
      double VxNVt = T1 / T0;
      if (VxNVt > kExpThreshold) {
        Vaux = T1;
        dVaux_dVg = -dVgs_eff_dVg;
        dVaux_dVb = 1.0;
      } else if (VxNVt < -kExpThreshold) {
        Vaux = T0 * std::log(1.0 + kMinExp);
        dVaux_dVg = dVaux_dVb = 0.0;
      } else {
        const double ex = std::exp(VxNVt);
        Vaux = T0 * std::log(1.0 + ex);
        dVaux_dVb = ex / (1.0 + ex);
        dVaux_dVg = -dVaux_dVb * dVgs_eff_dVg;
      }
      T2 = (Vgs_eff - Vbseff) * Vaux;
      double dT2_dVg = dVgs_eff_dVg * Vaux + (Vgs_eff - Vbseff) * dVaux_dVg;
      double dT2_dVb2 = -Vaux + (Vgs_eff - Vbseff) * dVaux_dVb;
      T11 = 4.97232e-7 * d.weff * d.leff * s.toxRatio;
      T12 = -7.45669e11 * toxe;
      double slope;
      T6 = TunnelFactor(T12, B<AIGBACC>(), B<BIGBACC>(), B<CIGBACC>(), Voxacc, &slope);
      double dT6_dVg = slope * dVoxacc_dVg, dT6_dVb = slope * dVoxacc_dVb;
      const double Igbacc = T11 * T2 * T6;
      const double dIgbacc_dVg = T11 * (T2 * dT6_dVg + T6 * dT2_dVg);
      const double dIgbacc_dVb = T11 * (T2 * dT6_dVb + T6 * dT2_dVb2);

      T0 = vtTunnel * B<NIGBINV>();
      T1 = Voxdepinv - B<EIGBINV>();
      VxNVt = T1 / T0;
      if (VxNVt > kExpThreshold) {
        Vaux = T1;
        dVaux_dVg = dVoxdepinv_dVg;
        dVaux_dVd = dVoxdepinv_dVd;
        dVaux_dVb = dVoxdepinv_dVb;
      } else if (VxNVt < -kExpThreshold) {
        Vaux = T0 * std::log(1.0 + kMinExp);
        dVaux_dVg = dVaux_dVd = dVaux_dVb = 0.0;
      } else {
        const double ex = std::exp(VxNVt);
        Vaux = T0 * std::log(1.0 + ex);
        dVaux_dVg = ex / (1.0 + ex);
        dVaux_dVd = dVaux_dVg * dVoxdepinv_dVd;
        dVaux_dVb = dVaux_dVg * dVoxdepinv_dVb;
        dVaux_dVg *= dVoxdepinv_dVg;
      }
      T2 = (Vgs_eff - Vbseff) * Vaux;
      dT2_dVg = dVgs_eff_dVg * Vaux + (Vgs_eff - Vbseff) * dVaux_dVg;
      const double dT2_dVd = (Vgs_eff - Vbseff) * dVaux_dVd;
      dT2_dVb2 = -Vaux + (Vgs_eff - Vbseff) * dVaux_dVb;
      T11 *= 0.75610;
      T12 *= 1.31724;
      T6 = TunnelFactor(T12, B<AIGBINV>(), B<BIGBINV>(), B<CIGBINV>(), Voxdepinv, &slope);
      dT6_dVg = slope * dVoxdepinv_dVg;
      const double dT6_dVd = slope * dVoxdepinv_dVd;
      dT6_dVb = slope * dVoxdepinv_dVb;
      const double Igbinv = T11 * T2 * T6;
      const double dIgbinv_dVg = T11 * (T2 * dT6_dVg + T6 * dT2_dVg);
      const double dIgbinv_dVd = T11 * (T2 * dT6_dVd + T6 * dT2_dVd);
      const double dIgbinv_dVb = T11 * (T2 * dT6_dVb + T6 * dT2_dVb2);
      e.Igb = Igbinv + Igbacc;
      e.gIgbg = dIgbinv_dVg + dIgbacc_dVg;
      e.gIgbd = dIgbinv_dVd;
      e.gIgbb = (dIgbinv_dVb + dIgbacc_dVb) * dVbseff_dVb;
    } else {
      e.Igb = e.gIgbg = e.gIgbd = e.gIgbs = e.gIgbb = 0.0;
    }
  }

  // The currents and conductances of all fingers, and the sums of each group.
  void FingerScaling() {
    if (nf != 1.0) {
      cdrain *= nf;
      for (double* x :
           {&e.gds,    &e.gm,     &e.gmbs,   &e.IdovVds, &e.gbbs,   &e.gbgs,   &e.gbds,   &e.csub,  &e.Igidl,
            &e.ggidld, &e.ggidlg, &e.ggidlb, &e.Igisl,   &e.ggisls, &e.ggislg, &e.ggislb, &e.Igcs,  &e.gIgcsg,
            &e.gIgcsd, &e.gIgcsb, &e.Igcd,   &e.gIgcdg,  &e.gIgcdd, &e.gIgcdb, &e.Igs,    &e.gIgsg, &e.gIgss,
            &e.Igd,    &e.gIgdg,  &e.gIgdd,  &e.Igb,     &e.gIgbg,  &e.gIgbd,  &e.gIgbb})
        *x *= nf;
    }
    e.ggidls = -(e.ggidld + e.ggidlg + e.ggidlb);
    e.ggisld = -(e.ggisls + e.ggislg + e.ggislb);
    e.gIgbs = -(e.gIgbg + e.gIgbd + e.gIgbb);
    e.gIgcss = -(e.gIgcsg + e.gIgcsd + e.gIgcsb);
    e.gIgcds = -(e.gIgcdg + e.gIgcdd + e.gIgcdb);
    e.cd = cdrain;
  }

  // The values the noise model reads.
  void NoiseValues() {
    double T0, T1, T2, T3;
    if (m[TNOIMOD] == 0.0) {
      const double AbulkN = Abulk0 * s.abulkCVfactor;
      const double VdsatN = Vgsteff / AbulkN;
      T0 = VdsatN - Vds - kDelta4;
      T1 = std::sqrt(T0 * T0 + 4.0 * kDelta4 * VdsatN);
      double VdseffN =
          T0 >= 0.0 ? VdsatN - 0.5 * (T0 + T1) : VdsatN * (1.0 - (kDelta4 + kDelta4) / (T1 - T0));
      if (Vds == 0.0) VdseffN = 0.0;
      T0 = AbulkN * VdseffN;
      T1 = 12.0 * (Vgsteff - 0.5 * T0 + 1.0e-20);
      T2 = VdseffN / T1;
      T3 = T0 * T2;
      e.qinv = Coxeff * d.weffCV * nf * d.leffCV * (Vgsteff - 0.5 * T0 + AbulkN * T3);
    } else if (m[TNOIMOD] == 2.0) {
      e.noiGd0 = nf * beta * Vgsteff / (1.0 + gche * Rds);
    }
  }

  // What the charge model reads, in the mode's frame.
  void Publish() {
    out->Vds = Vds, out->Vgs = Vgs, out->Vbs = Vbs;
    out->Vgs_eff = Vgs_eff, out->dVgs_eff_dVg = dVgs_eff_dVg;
    out->Vbseff = Vbseff, out->dVbseff_dVb = dVbseff_dVb;
    out->Phis = Phis, out->dPhis_dVb = dPhis_dVb, out->sqrtPhis = sqrtPhis,
    out->dsqrtPhis_dVb = dsqrtPhis_dVb;
    out->n = n, out->dn_dVb = dn_dVb, out->dn_dVd = dn_dVd;
    out->Vth = Vth, out->dVth_dVb = dVth_dVb, out->dVth_dVd = dVth_dVd, out->Vgst = Vgst;
    out->Abulk0 = Abulk0, out->dAbulk0_dVb = dAbulk0_dVb;
    out->Vtm = vtm, out->epssub = epssub;
  }
};

}  // namespace

// Flattened: with every step inlined the working record stays in
// registers, and its clearing where a step overwrites it is dropped.
[[gnu::flatten]] void Bsim4EvaluateDc(const Bsim4Context& c, const Bsim4Bias& v, Bsim4Intermediate* out) {
  DcEvaluation w(c, v, out);
  w.JunctionDiodes();
  w.ModeAndMaterial();
  w.EffectiveBodyBias();
  w.ThresholdVoltage();
  w.SubthresholdSwing();
  w.PocketImplantShift();
  w.EffectiveGateOverdrive();
  w.EffectiveWidthAndSeriesResistance();
  w.BulkChargeFactor();
  w.Mobility();
  w.SaturationVoltage();
  w.EffectiveDrainVoltage();
  w.VelocityOvershoot();
  w.SaturationEarlyVoltage();
  w.OxideCapacitanceAndBeta();
  w.LinearRegionCurrent();
  w.ClmAndDiblEarlyVoltages();
  w.DitsAndScbeEarlyVoltages();
  w.ChannelCurrent();
  w.ImpactIonisation();
  w.DrainCurrent();
  w.GateResistanceConductance();
  w.SeriesResistances();
  w.GidlAndGisl();
  w.OxideVoltages();
  w.GateChannelTunnelling();
  w.GateBulkTunnelling();
  w.FingerScaling();
  w.NoiseValues();
  w.Publish();
}

}  // namespace orvx
