// The DC evaluation of one BSIM4 instance (Bsim4EvaluateDc) and its
// channel steps: mode, threshold, effective gate voltage, mobility,
// saturation, the channel current with its output-resistance terms, impact
// ionisation, the gate resistance's conductance, bias-dependent series
// resistances, finger scaling and the noise values; the junction diodes and
// the gate currents are in bsim4_dc_junctions.h and bsim4_dc_gate.h. The
// equations are those of the published model; the exponentials are guarded
// as it guards them.
#include <cmath>

#include "devices/bsim4/bsim4_dc_gate.h"
#include "devices/bsim4/bsim4_dc_junctions.h"
#include "devices/bsim4/bsim4_dc_steps.h"

namespace orvx::b4dc {

namespace {

// Rounding width, in volts, of the change from Vds to VdsatN in NoiseValues.
constexpr double kDelta4 = 0.02;
constexpr double kMm = 3.0;  // smoothing exponent of the ballistic velocity limit

// The short-channel function of x = k L / l and its slope in Vb, where the
// characteristic length l has the slope dl_dVb (so dx/dVb = -x dl_dVb / l).
void ShortChannelTheta(double x, double dl_dVb, double l, double* theta, double* dtheta_dVb) {
  // Theta is e^x / (e^x - 1)^2, with a tiny kMinExp term that keeps the divisor above zero at x =
  // 0. For x = 1 it is 2.718 / 2.952, about 0.92, and it decays roughly as e^-x. Beyond the
  // threshold it is held constant with zero slope, so the exponential cannot overflow.
  if (x < kExpThreshold) {
    const double T1 = std::exp(x);
    const double T2 = T1 - 1.0;
    const double T3 = T2 * T2;
    const double T4 = T3 + 2.0 * T1 * kMinExp;
    *theta = T1 / T4;
    // The minus sign comes from l standing in the divisor of x: a longer characteristic length
    // makes x smaller and theta larger.
    const double dT1_dVb = -x * T1 * dl_dVb / l;
    *dtheta_dVb = dT1_dVb * (T4 - 2.0 * T1 * (T2 + kMinExp)) / T4 / T4;
  } else {
    *theta = 1.0 / (kMaxExp - 2.0);
    *dtheta_dVb = 0.0;
  }
}

}  // namespace

// The mode (drain and source exchanged for a negative Vds) and the oxide
// and substrate of the material model.
inline void DcEvaluation::ModeAndMaterial() {
  // From here on the channel steps see a Vds that is not negative. With vds = -0.4 and vgd = 0.9
  // the mode is -1, Vds is 0.4 and Vgs is 0.9. A vds of exactly zero counts as forward.
  if (vds >= 0.0) {
    d.mode = 1;
    Vds = vds, Vgs = vgs, Vbs = vbs;
  } else {
    d.mode = -1;
    Vds = -vds, Vgs = vgd, Vbs = vbd;
  }

  // ---- material
  if (m[MTRLMOD] != 0.0) {
    // EOT is a thickness of silicon dioxide with equal capacitance, so it must go together with
    // the permittivity of silicon dioxide, 3.9, and not with EPSROX.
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
inline void DcEvaluation::EffectiveBodyBias() {
  {
    // Smooth lower clamp at vbsc, which must be negative for the root to be real. With vbsc = -3
    // and Vbs = 0, t0 is 2.999 and t1 is 3.001, so Vbseff is -3 + 3 = 0: a zero bias stays exactly
    // zero.
    const double t0 = Vbs - d.vbsc - 0.001;
    const double t1 = std::sqrt(t0 * t0 - 0.004 * d.vbsc);
    if (t0 >= 0.0) {
      Vbseff = d.vbsc + 0.5 * (t0 + t1);
      dVbseff_dVb = 0.5 * (1.0 + t0 / t1);
    } else {
      // The same curve in another form. Here t0 is negative, so t0 + t1 would subtract two nearly
      // equal numbers and lose digits; dividing by t1 - t0 avoids that.
      const double t2 = -0.002 / (t1 - t0);
      Vbseff = d.vbsc * (1.0 + t2);
      dVbseff_dVb = t2 * d.vbsc / t1;
    }
    // Smooth upper clamp at 95 percent of phi. It keeps Phis above zero, so the root below is real
    // and its reciprocal finite. Its slope multiplies the one from the lower clamp, because the
    // two clamps are applied one after the other.
    const double t9 = 0.95 * d.phi;
    const double u0 = t9 - Vbseff - 0.001;
    const double u1 = std::sqrt(u0 * u0 + 0.004 * t9);
    Vbseff = t9 - 0.5 * (u0 + u1);
    dVbseff_dVb *= 0.5 * (1.0 + u0 / u1);
  }
  // From here on names ending in dVb are mostly slopes in Vbseff, not in the terminal voltage. The
  // factor dVbseff_dVb is applied only when final conductances are formed, as in ImpactIonisation
  // and DrainCurrent.
  Phis = d.phi - Vbseff, dPhis_dVb = -1.0;
  sqrtPhis = std::sqrt(Phis), dsqrtPhis_dVb = -0.5 / sqrtPhis;
  // The depletion width grows with the root of Phis and equals xdep0 where sqrtPhis equals
  // sqrtPhi.
  Xdep = s.xdep0 * sqrtPhis / s.sqrtPhi;
  dXdep_dVb = (s.xdep0 / s.sqrtPhi) * dsqrtPhis_dVb;
  Leff = d.leff;
}

// The threshold voltage: body effect, short-channel and narrow-width
// roll-off, temperature and DIBL.
inline void DcEvaluation::ThresholdVoltage() {
  double T0, T1, T3, T4, T5, T9;
  T3 = std::sqrt(Xdep);
  const double V0 = s.vbi - d.phi;
  // Gives 1 + t0 for moderate bias and a fraction that levels off at 3/8 for strongly negative t0,
  // so the characteristic length cannot turn negative. Both forms give 0.5 with the same slope at
  // t0 = -0.5; at t0 = -1 the result is -2 / -5 = 0.4 and not 0.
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
  // Product rule over the two parts that move with body bias: the root of the depletion width and
  // the factor whose slope the helper left in f2.
  const double dlt1_dVb = m[kB4ModelFactor1] * (0.5 / T3 * T1 * dXdep_dVb + T3 * f2);
  T1 = shortChannelFactor(B<DVT2W>(), &f2);
  const double ltw = m[kB4ModelFactor1] * T3 * T1;
  const double dltw_dVb = m[kB4ModelFactor1] * (0.5 / T3 * T1 * dXdep_dVb + T3 * f2);

  double theta0, dtheta0_dVb;
  // Theta0 is kept as a member because SubthresholdSwing reuses it with its slope; the
  // narrow-width value below stays local.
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

  // Relative rise above the temperature of measurement, with both turned into kelvin. At 127
  // degrees with parameters measured at 27 it is 400.15 / 300.15 - 1, about 0.333; at equal
  // temperatures it is zero.
  const double TempRatio = (m[kB4ModelDeviceCelsius] + 273.15) / (m[T_MEASURED] + 273.15) - 1.0;
  T0 = std::sqrt(1.0 + B<LPE0>() / Leff);
  T1 = s.k1ox * (T0 - 1.0) * s.sqrtPhi + (B<KT1>() + B<KT1L>() / Leff + B<KT2>() * Vbseff) * TempRatio;
  Vth_NarrowW = toxe * d.phi / (d.weff + B<W0>());
  T3 = d.eta0 + B<ETAB>() * Vbseff;
  // Keeps the DIBL coefficient positive, so a higher drain voltage cannot raise the threshold
  // through this term. Below 1e-4 the value bends towards 5e-5: a T3 of 0 becomes 2e-4 / 3, about
  // 6.7e-5. T4 is the slope of that bend and is needed in dVth_dVb.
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
  // The type factor turns the sign of vth0 for a p-channel device, so one set of equations serves
  // both polarities. PocketImplantShift may still change this sum and its slopes.
  Vth = c.type * d.vth0 + (s.k1ox * sqrtPhis - B<K1>() * s.sqrtPhi) * Lpe_Vb - d.k2ox * Vbseff - Delt_vth -
        T2w + (B<K3>() + B<K3B>() * Vbseff) * Vth_NarrowW + T1 - DIBL_Sft;
  dVth_dVb = Lpe_Vb * s.k1ox * dsqrtPhis_dVb - d.k2ox - dDelt_vth_dVb - dT2w_dVb + B<K3B>() * Vth_NarrowW -
             B<ETAB>() * Vds * s.theta0vb0 * T4 + B<KT2>() * TempRatio;
  dVth_dVd = -dDIBL_Sft_dVd;
}

// The subthreshold swing factor n.
inline void DcEvaluation::SubthresholdSwing() {
  double T0;
  // Subthreshold swing.
  {
    // Depletion capacitance per area. It enters the swing factor through NFACTOR, together with
    // the interface term CIT and the coupling terms scaled by Theta0.
    const double tmp1 = epssub / Xdep;
    d.nstar = vtm / b4const::kB4ChargeRounded * (coxe + tmp1 + B<CIT>());
    const double tmp2 = B<NFACTOR>() * tmp1;
    const double tmp3 = B<CDSC>() + B<CDSCB>() * Vbseff + B<CDSCD>() * Vds;
    const double tmp4 = (tmp2 + tmp3 * Theta0 + B<CIT>()) / coxe;
    const double base = (-tmp2 / Xdep * dXdep_dVb + tmp3 * dTheta0_dVb + B<CDSCB>() * Theta0) / coxe;
    // The swing factor must stay positive, since later steps divide by n * vtm. Below -0.5 it uses
    // the same bend as the body factor in ThresholdVoltage, so tmp4 = -1 gives 0.4 and n cannot
    // fall below 3/8. Both slopes then carry the squared divisor.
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
inline void DcEvaluation::PocketImplantShift() {
  double T0, T2, T3, T4, T10;
  // Drain-induced threshold shift of the pocket implant.
  if (B<DVTP0>() > 0.0) {
    // The logarithm below is negative because T3 exceeds Leff, so this step raises Vth, and less
    // so as the drain voltage grows. With Leff = 1e-7, DVTP0 = 1e-8 and Vds = 0, T3 is 1.2e-7 and
    // the logarithm is about -0.182. It needs n and its slopes, so it must follow
    // SubthresholdSwing.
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
    // The quotient of T0 - 1 and T0 + 1 is the hyperbolic tangent of DVTP4 * Vds, so the shift
    // levels off at dvtp2factor for a large drain voltage.
    GuardedExp(2.0 * B<DVTP4>() * Vds, &T0, &T10);
    Vth -= s.dvtp2factor * (T0 - 1) / (T0 + 1);
    dVth_dVd -= s.dvtp2factor * B<DVTP4>() * 4.0 * T10 / ((T0 + 1) * (T0 + 1));
  }
  // Stored only now, because both shifts above change Vth.
  e.von = Vth;
}

// Poly-gate depletion and the effective gate overdrive Vgsteff, smooth
// from subthreshold to strong inversion.
inline void DcEvaluation::EffectiveGateOverdrive() {
  double T0, T1, T2, T3, T4, T5, T9, T10, T11;
  {
    const double epsgate = m[MTRLMOD] == 0.0 ? b4const::kB4EpsSi : m[EPSRGATE] * b4const::kB4Eps0;
    // Both ends of the channel are computed whatever the mode, since both results are published.
    // The two lines after them then choose the end that acts as the source.
    PolyGateDepletion(d.vfb + d.phi, B<NGATE>(), epsgate, coxe, vgs, &e.vgs_eff, &e.dvgs_eff_dvg);
    PolyGateDepletion(d.vfb + d.phi, B<NGATE>(), epsgate, coxe, vgd, &e.vgd_eff, &e.dvgd_eff_dvg);
  }
  Vgs_eff = d.mode > 0 ? e.vgs_eff : e.vgd_eff;
  dVgs_eff_dVg = d.mode > 0 ? e.dvgs_eff_dvg : e.dvgd_eff_dvg;
  Vgst = Vgs_eff - Vth;

  // ---- effective gate overdrive
  {
    double dT10_dVg, dT10_dVd, dT10_dVb, dT9_dVg, dT9_dVd, dT9_dVb;
    // Vgsteff is the quotient T10 / T9. The numerator is n * vtm * ln(1 + e^T2), which tends to
    // mstar * Vgst far above threshold and to an exponential far below. With n = 1.2, vtm =
    // 0.02585 and Vgst = 0 it is about 0.0215 V. The outer two branches replace the exponential
    // where it would overflow or vanish.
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
      // The factor n comes last, because the two slopes above need the value without it.
      T10 *= n;
    } else {
      const double ex = std::exp(T2);
      T3 = vtm * std::log(1.0 + ex);
      T10 = n * T3;
      dT10_dVg = s.mstar * ex / (1.0 + ex);
      dT10_dVb = T3 * dn_dVb - dT10_dVg * (dVth_dVb + Vgst * dn_dVb / n);
      dT10_dVd = T3 * dn_dVd - dT10_dVg * (dVth_dVd + Vgst * dn_dVd / n);
      // Until this line dT10_dVg is the slope in Vgst, which the drain and body slopes above need;
      // only now does it become the slope in the gate voltage.
      dT10_dVg *= dVgs_eff_dVg;
    }
    // The denominator is mstar plus an exponential that dies out as Vgst grows, leaving T10 /
    // mstar, which is Vgst itself. Below threshold the exponential dominates and sets the
    // subthreshold current. Both ends of the exponent are bounded in the next branch.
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
      // The part of the slope that comes from n inside the exponent. It is subtracted below
      // because a larger n makes the exponent smaller in size.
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
inline void DcEvaluation::EffectiveWidthAndSeriesResistance() {
  double T0, T1, T2, T3, T4, T9;
  T9 = sqrtPhis - s.sqrtPhi;
  Weff = d.weff - 2.0 * (B<DWG>() * Vgsteff + B<DWB>() * T9);
  dWeff_dVg = -2.0 * B<DWG>();
  dWeff_dVb = -2.0 * B<DWB>() * dsqrtPhis_dVb;
  // Keeps the width positive under strong bias. Below 2e-8 it bends towards 1e-8: a Weff of 0
  // becomes 2e-8 * 4e-8 / 6e-8, about 1.33e-8. T0 is then turned into the slope of the bend, which
  // is 1 at the limit, so value and slope join there.
  if (Weff < 2.0e-8) {
    T0 = 1.0 / (6.0e-8 - 2.0 * Weff);
    Weff = 2.0e-8 * (4.0e-8 - Weff) * T0;
    T0 *= T0 * 4.0e-16;
    dWeff_dVg *= T0;
    dWeff_dVb *= T0;
  }
  rdsMod = m[RDSMOD] != 0.0;
  // RDSMOD equal to 1 leaves these zeros in place, which makes the channel steps work without an
  // internal resistance; SeriesResistances then accounts for it at the terminals.
  Rds = 0, dRds_dVg = 0, dRds_dVb = 0;
  if (m[RDSMOD] != 1.0) {
    T0 = 1.0 + B<PRWG>() * Vgsteff;
    const double dT0_dVg = -B<PRWG>() / T0 / T0;
    T1 = B<PRWB>() * T9;
    const double dT1_dVb = B<PRWB>() * dsqrtPhis_dVb;
    T2 = 1.0 / T0 + T1;
    // The sum of T2 and its root is about twice T2 when positive and stays above zero when
    // negative, so the bias cannot make the resistance fall below rdswmin for a non-negative rds.
    // With T2 = 1, T3 is 2.005 and Rds is rdswmin plus 1.0025 times rds.
    T3 = T2 + std::sqrt(T2 * T2 + 0.01);
    // T3 - T2 is the root just taken, so this is first the slope of T3 in T2. The body slope uses
    // it in that form before the gate factor is multiplied in.
    double dT3_dVg = 1.0 + T2 / (T3 - T2);
    const double dT3_dVb = dT3_dVg * dT1_dVb;
    dT3_dVg *= dT0_dVg;
    T4 = d.rds * 0.5;
    Rds = d.rdswmin + T3 * T4;
    dRds_dVg = T4 * dT3_dVg;
    dRds_dVb = T4 * dT3_dVb;
    // Stored for the whole device, with the finger count already in it, so FingerScaling leaves it
    // out. A zero resistance is stored as zero conductance to avoid the division.
    e.grdsw = Rds > 0.0 ? 1.0 / Rds * nf : 0.0;
  }
}

// The bulk charge factor Abulk.
inline void DcEvaluation::BulkChargeFactor() {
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
  // This is the relative slope of T5, not the slope of T2. It is therefore multiplied by tmp2 for
  // the A0 term below, and by 3 where T5 enters as a cube.
  const double dT2_dVb = -T9 / tmp1 / Xdep * dXdep_dVb;
  T6 = T5 * T5;
  T7 = T5 * T6;
  Abulk0 = 1.0 + T1 * T2;
  dAbulk0_dVb = T1 * tmp2 * dT2_dVb + T2 * dT1_dVb;
  T8 = B<AGS>() * B<A0>() * T7;
  dAbulk_dVg = -T1 * T8;
  Abulk = Abulk0 + dAbulk_dVg * Vgsteff;
  dAbulk_dVb = dAbulk0_dVb - T8 * Vgsteff * (dT1_dVb + 3.0 * T1 * dT2_dVb);
  // Keeps the bulk charge factor positive, as later steps divide by it. Below 0.1 the value bends
  // towards 0.05: 0 becomes 0.2 / 3, about 0.067. Abulk needs its own test, since the gate term
  // may push it below the limit while Abulk0 is still above it.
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
  // Published before the KETA factor is applied, so e.Abulk differs from the member Abulk that the
  // later steps use.
  e.Abulk = Abulk;
  {
    double dT0_dVb;
    // Body bias scales the factor by 1 / (1 + T2). That would blow up at T2 = -1, so below -0.9
    // another fraction takes over; both give 10 with the same slope at the joint, and the second
    // levels off at 20.
    T2 = B<KETA>() * Vbseff;
    if (T2 >= -0.9) {
      T0 = 1.0 / (1.0 + T2);
      dT0_dVb = -B<KETA>() * T0 * T0;
    } else {
      T1 = 1.0 / (0.8 + T2);
      T0 = (17.0 + 20.0 * T2) * T1;
      dT0_dVb = -B<KETA>() * T1 * T1;
    }
    // The slopes are updated first because they need Abulk and Abulk0 without the new factor.
    dAbulk_dVg *= T0;
    dAbulk_dVb = dAbulk_dVb * T0 + Abulk * dT0_dVb;
    dAbulk0_dVb = dAbulk0_dVb * T0 + Abulk0 * dT0_dVb;
    Abulk *= T0;
    Abulk0 *= T0;
  }
}

// The effective mobility by MOBMOD.
inline void DcEvaluation::Mobility() {
  double T0, T1, T2, T3, T4, T6, T7, T8, T9, T10, T11, T12, T13, T14;
  // Correction for a gate and substrate other than the standard pair. It is zero for the silicon
  // model and where the compatibility switch is set.
  T14 = (m[MTRLMOD] != 0.0 && m[MTRLCOMPATMOD] == 0.0)
            ? 2.0 * c.type * (m[PHIG] - m[EASUB] - 0.5 * m[kB4ModelEg0] + 0.45)
            : 0.0;
  const int mobMod = static_cast<int>(m[MOBMOD]);
  double Denomi_arg, dDenomi_dVg, dDenomi_dVd, dDenomi_dVb;
  if (mobMod == 0 || mobMod == 1) {
    T0 = Vgsteff + Vth + Vth - T14;
    T3 = T0 / toxe;
    // A smoothed size of Vth, at least 0.01, so the divisor on the next line stays positive even
    // when Vth is zero or negative.
    T12 = std::sqrt(Vth * Vth + 0.0001);
    T9 = 1.0 / (Vgsteff + 2 * T12);
    T10 = T9 * toxe;
    T8 = B<UD>() * T10 * T10 * Vth;
    T6 = T8 * Vth;
    T7 = -2.0 * T6 * T9;
    T11 = T7 * Vth / T12;
    // The modes differ in how body bias enters: mode 0 adds UC * Vbseff to UA, while mode 1 scales
    // the whole field term by 1 + UC * Vbseff.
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
    // T7 is added last because T13 above needs the gate slope without it; the Vth dependence of
    // that term is already covered by T11 and T8.
    dDenomi_dVg += T7;
  } else if (mobMod == 2) {
    T0 = (Vgsteff + d.vtfbphi1) / toxe;
    // A power written as an exponential of a logarithm, so Vgsteff + vtfbphi1 must be positive.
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
    // Any MOBMOD other than 0, 1 and 2 comes here. The Coulomb term UD / T10 fades as the gate
    // overdrive grows: at Vgsteff equal to VgsteffVth the base is 1 and the term is just UD. Vth
    // does not enter, hence the zero drain slope below.
    T10 = std::exp(B<UCS>() * std::log(0.5 + 0.5 * Vgsteff / VgsteffVth));
    T11 = B<UD>() / T10;
    const double dT11_dVg = -0.5 * B<UCS>() * T11 / (0.5 + 0.5 * Vgsteff / VgsteffVth) / VgsteffVth;
    dDenomi_dVg = T2 * dT1_dVg + dT11_dVg;
    dDenomi_dVd = 0.0;
    dDenomi_dVb = T1 * B<UC>();
    Denomi_arg = T1 * T2 + T11;
  }
  double Denomi;
  // Negative coefficients could take the divisor through zero. Below -0.8 it bends towards 0.1
  // instead: an argument of -1 gives -0.4 / -3, about 0.133. The mobility therefore stays under
  // ten times u0temp.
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
inline void DcEvaluation::SaturationVoltage() {
  double T0, T1, T2, T3, T6, T7, T8, T9, tmp1, tmp2, tmp3;
  const double WVCox = Weff * d.vsattemp * coxe;
  WVCoxRds = WVCox * Rds;
  Esat = 2.0 * d.vsattemp / ueff;
  EsatL = e.EsatL = Esat * Leff;
  T0 = -EsatL / ueff;
  dEsatL_dVg = T0 * dueff_dVg, dEsatL_dVd = T0 * dueff_dVd, dEsatL_dVb = T0 * dueff_dVb;

  double dLambda_dVg;
  // Lambda is A2 + A1 * Vgsteff with smooth limits: a positive A1 is held below 1 and a negative
  // A1 is held above 0. Zero is split off because no smoothing is needed there.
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
  // Relative slopes of the product Weff * Rds. The resistance part is dropped when Rds is zero, as
  // it would divide zero by zero.
  if (Rds > 0) {
    tmp2 = dRds_dVg / Rds + dWeff_dVg / Weff;
    tmp3 = dRds_dVb / Rds + dWeff_dVb / Weff;
  } else {
    tmp2 = dWeff_dVg / Weff;
    tmp3 = dWeff_dVb / Weff;
  }
  // The quadratic below has a leading coefficient of zero in exactly this case, so the closed form
  // is needed. With Abulk, EsatL and Vgst2Vtm all 1, Vdsat is 1 / (1 + 1) = 0.5.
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
    const double dT0_dVb = 2.0 * (T8 * (2.0 / Abulk * dAbulk_dVb + tmp3) + (1.0 / Lambda - 1.0) * dAbulk_dVb);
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
    // The smaller root of T0 / 2 * V^2 - T1 * V + T2 = 0. With Rds = 0, Lambda = 0.5 and the other
    // inputs 1, T0 is 2, T1 is 4 and T2 is 1, so Vdsat is (4 - 3.464) / 2, about 0.268.
    Vdsat = (T1 - T3) / T0;
    dVdsat_dVg = (dT1_dVg - (T1 * dT1_dVg - dT0_dVg * T2 - T0 * dT2_dVg) / T3 - Vdsat * dT0_dVg) / T0;
    dVdsat_dVb = (dT1_dVb2 - (T1 * dT1_dVb2 - dT0_dVb * T2 - T0 * dT2_dVb2) / T3 - Vdsat * dT0_dVb) / T0;
    dVdsat_dVd = (dT1_dVd - (T1 * dT1_dVd - T0 * dT2_dVd) / T3) / T0;
    (void)dT0_dVd;
  }
  e.vdsat = Vdsat;
  // Kept for SaturationEarlyVoltage, which differentiates the same Lambda and the same product of
  // width and resistance.
  lambdaSlope = tmp1, dlnWR_dVg = tmp2, dlnWR_dVb = tmp3;
}

// The effective drain voltage Vdseff, smooth through Vdsat.
inline void DcEvaluation::EffectiveDrainVoltage() {
  double T0, T1, T2, T3, T4, T5, T6, T9;
  {
    const double delta = B<DELTA>();
    // DELTA sets how wide the rounding around Vdsat is. With Vdsat = 0.5, DELTA = 0.01 and Vds =
    // 1, T1 is -0.51, T2 about 0.529 and Vdseff about 0.490.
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
      // For a negative T1 the sum T1 + T2 would lose digits by cancellation, so the same curve is
      // computed from a quotient.
      T4 = T9 / (T2 - T1);
      T5 = 1.0 - T4;
      T6 = Vdsat * T4 / (T2 - T1);
      Vdseff = Vdsat * T5;
      dVdseff_dVg = dVdsat_dVg * T5 + T6 * (dT2_dVg - dT1_dVg);
      dVdseff_dVd = dVdsat_dVd * T5 + T6 * (dT2_dVd - dT1_dVd);
      dVdseff_dVb = dVdsat_dVb * T5 + T6 * (dT2_dVb2 - dT1_dVb2);
    }
    // Rounding could leave a tiny voltage here and so a current at zero bias. The drain slope is
    // kept, because it carries the channel conductance at Vds = 0.
    if (Vds == 0.0) {
      Vdseff = 0.0;
      dVdseff_dVg = 0.0;
      dVdseff_dVb = 0.0;
    }
    // Guards against rounding above Vds, so that diffVds, a divisor and a range test later, does
    // not turn negative.
    if (Vdseff > Vds) Vdseff = Vds;
  }
  diffVds = Vds - Vdseff;
  e.Vdseff = Vdseff;
}

// Velocity overshoot raising the saturation field.
inline void DcEvaluation::VelocityOvershoot() {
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
    // T8 rises from 0 at diffVds = 0 towards 1 as the drain goes deeper into saturation: T6 = 3
    // gives T7 = 0.2 and T8 = 0.8. LAMBDA over Leff * ueff sets how much of that reaches the
    // field.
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
    // The slopes above need the old EsatL, so it is scaled after them. Vdsat keeps the value found
    // with the old field, while the steps from here on read the raised one.
    EsatL *= T10;
    Esat = EsatL / Leff;
    e.EsatL = EsatL;
  }
}

// The Early voltage at saturation Vasat.
inline void DcEvaluation::SaturationEarlyVoltage() {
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
    // With Rds = 0 and Lambda = 1 this reduces to EsatL + Vdsat; the other terms are the effect of
    // the series resistance and of Lambda.
    Vasat = T0 / T1;
    dVasat_dVg = (dT0_dVg - Vasat * dT1_dVg) / T1;
    dVasat_dVb = (dT0_dVb - Vasat * dT1_dVb2) / T1;
    dVasat_dVd = dT0_dVd / T1;
  }
}

// The effective oxide capacitance of the DC current and the gain factor beta.
inline void DcEvaluation::OxideCapacitanceAndBeta() {
  double T0, T1, T2, T3, tmp1, tmp2, tmp3;
  double dCoxeff_dVg;
  {
    // The inversion charge sits at a depth Tcen below the oxide, which acts as a capacitance in
    // series with Coxp. More overdrive makes T0 larger and Tcen smaller, so Coxeff rises towards
    // Coxp. T0 must be positive for the logarithm.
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
inline void DcEvaluation::LinearRegionCurrent() {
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
    // Series resistance lowers the channel conductance: a gche of 1e-3 with an Rds of 1000 gives
    // 5e-4. Idl, and Idsa and Ids built on it, are currents per volt of Vdseff; DrainCurrent
    // multiplies by Vdseff at the end.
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
inline void DcEvaluation::ClmAndDiblEarlyVoltages() {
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
  // PVAG lets the gate raise or lower the Early voltages. A strongly negative product would turn
  // the factor negative, so at -0.9 and below it bends towards 0.05; T9 = -1 gives -0.2 / -3,
  // about 0.067.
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
  // Without channel-length modulation, or with almost no voltage beyond Vdseff, the huge values in
  // the else branch make its factor in ChannelCurrent practically 1.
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
    // Equal to Vgst2Vtm^2 / (Vgst2Vtm + Abulk * Vdsat) / thetaRout. With both voltages 1 and
    // thetaRout 0.01 it is 0.5 / 0.01 = 50 V. A thetaRout near zero takes the else branch, where
    // the effect is switched off by a huge voltage.
    VADIBL = (Vgst2Vtm - T0 / T1) / T2;
    dVADIBL_dVg = (1.0 - dT0_dVg / T1 + T0 * dT1_dVg / T9) / T2;
    dVADIBL_dVb = (-dT0_dVb / T1 + T0 * dT1_dVb2 / T9) / T2;
    dVADIBL_dVd = (-dT0_dVd / T1 + T0 * dT1_dVd / T9) / T2;
    T7 = B<PDIBLCB>() * Vbseff;
    if (T7 >= -0.9) {
      T3 = 1.0 / (1.0 + T7);
      // The order differs between the two branches for a reason: here the body slope is written
      // with the scaled VADIBL, while the other branch needs the unscaled one and so scales it
      // last.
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
inline void DcEvaluation::DitsAndScbeEarlyVoltages() {
  double T0, T1, T2;
  {
    double dT1_dVd;
    // The drain voltage raises this Early voltage exponentially, so the exponent is capped. Past
    // the cap the value is constant and its slope is zero.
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
      // Uses VADITS before FP is multiplied in two lines below; moving that line up would count FP
      // twice in this slope.
      dVADITS_dVg = VADITS * dFP_dVg;
      dVADITS_dVd = FP * T2 * dT1_dVd / B<PDITS>();
      VADITS *= FP;
    } else {
      VADITS = kMaxExp;
      dVADITS_dVg = dVADITS_dVd = 0;
    }
  }
  if (B<PSCBE2>() > 0.0 && B<PSCBE1>() >= 0.0) {
    // Compares diffVds with the bound instead of testing the exponent, so a diffVds of zero goes
    // to the else branch before anything is divided by it.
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
inline void DcEvaluation::ChannelCurrent() {
  double T0, T1, T9;
  // Each effect multiplies the current by 1 plus a voltage ratio: diffVds = 0.5 with VADIBL = 50
  // gives 1.01. At each stage the slopes are updated before Idsa, since they need the current
  // without the new factor.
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
  // Va is Vasat plus VACLM, which is not negative, so the logarithm starts at zero and grows
  // slowly with the drain voltage.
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
inline void DcEvaluation::ImpactIonisation() {
  double T0, T1, T2, T3, T4;
  {
    // The substrate current is the channel current Idsa * Vdseff times a factor that rises steeply
    // with diffVds. Idsa has no VASCBE factor at this point; DrainCurrent puts that into Ids.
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
        // Here T3 is the slope in diffVds, whereas in the branch above it is the negative of that
        // slope. This is why the signs of the three lines are reversed.
        dT1_dVg = -T3 * dVdseff_dVg;
        dT1_dVd = T3 * (1.0 - dVdseff_dVd);
        dT1_dVb2 = -T3 * dVdseff_dVb;
      }
      T4 = Idsa * Vdseff;
      Isub = T1 * T4;
      Gbg = T1 * (dIdsa_dVg * Vdseff + Idsa * dVdseff_dVg) + T4 * dT1_dVg;
      Gbd = T1 * (dIdsa_dVd * Vdseff + Idsa * dVdseff_dVd) + T4 * dT1_dVd;
      Gbb = T1 * (dIdsa_dVb * Vdseff + Idsa * dVdseff_dVb) + T4 * dT1_dVb2;
      // Gbd and Gbb take their share through Vgsteff first, while Gbg is still a slope in Vgsteff.
      // Only then is Gbg turned into a slope in the gate voltage.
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
inline void DcEvaluation::DrainCurrent() {
  double T0, T1, T2, T3, T4, T9, T10, T11, T12;
  T9 = diffVds / VASCBE;
  T0 = 1.0 + T9;
  Ids = Idsa * T0;
  Gm = T0 * dIdsa_dVg - Idsa * (dVdseff_dVg + T9 * dVASCBE_dVg) / VASCBE;
  Gds = T0 * dIdsa_dVd + Idsa * (1.0 - dVdseff_dVd - T9 * dVASCBE_dVd) / VASCBE;
  Gmb = T0 * dIdsa_dVb - Idsa * (dVdseff_dVb + T9 * dVASCBE_dVb) / VASCBE;
  // Slopes of Ids alone, with Vgsteff already followed through to drain and body. They are kept as
  // members because GateResistanceConductance needs them after Gm, Gds and Gmb have become slopes
  // of the whole current.
  dIds_dVd = Gds + Gm * dVgsteff_dVd;
  dIds_dVb = Gmb + Gm * dVgsteff_dVb;
  dIds_dVg = Gm;
  Gm = (Ids * dVdseff_dVg + Vdseff * dIds_dVg) * dVgsteff_dVg;
  Gds = Ids * (dVdseff_dVd + dVdseff_dVg * dVgsteff_dVd) + Vdseff * dIds_dVd;
  Gmb = (Ids * (dVdseff_dVb + dVdseff_dVg * dVgsteff_dVb) + Vdseff * dIds_dVb) * dVbseff_dVb;
  cdrain = Ids * Vdseff;

  // Ballistic transport.
  if (c.Given(VTL) && m[VTL] > 0.0) {
    // cdrain divided by Coxeff * Weff * Vgsteff is the average carrier velocity vs, which the
    // lines below compare with the limit VTL * tfactor.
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
    // A zero current leaves the factor at 1 and avoids the logarithm of zero. Otherwise the factor
    // is (1 + T1^6)^(-1/6): at T1 = 1, where the velocity equals the limit, it is about 0.89.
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
    // Scaled after the conductances, which need the current without the factor.
    cdrain *= Fsevl;
  }
  e.gds = Gds;
  e.gm = Gm;
  e.gmbs = Gmb;
  e.IdovVds = Ids;
  // Keeps the published ratio away from zero; the member Ids is not limited.
  if (e.IdovVds <= 1.0e-9) e.IdovVds = 1.0e-9;
}

// The intrinsic-input conductance of the gate-resistance and NQS models.
inline void DcEvaluation::GateResistanceConductance() {
  double T0, T9, T10, T11, T12;
  if (d.rgateMod > 1 || d.trnqsMod != 0 || d.acnqsMod != 0) {
    T9 = B<XRCRG2>() * vtm;
    T0 = T9 * beta;
    const double dT0_dVd = (dbeta_dVd + dbeta_dVg * dVgsteff_dVd) * T9;
    const double dT0_dVb = (dbeta_dVb + dbeta_dVg * dVgsteff_dVb) * T9;
    const double dT0_dVg = dbeta_dVg * T9;
    // The sum of a diffusion part, proportional to beta and vtm, and the current per volt Ids. Ids
    // is taken without the ballistic factor, which DrainCurrent applies to cdrain only.
    e.gcrg = B<XRCRG1>() * (T0 + Ids);
    e.gcrgd = B<XRCRG1>() * (dT0_dVd + dIds_dVd);
    e.gcrgb = B<XRCRG1>() * (dT0_dVb + dIds_dVb) * dVbseff_dVb;
    e.gcrgg = B<XRCRG1>() * (dT0_dVg + dIds_dVg) * dVgsteff_dVg;
    // Scaled here and not in FingerScaling, because the series combination below must see the
    // conductance of the whole device.
    if (nf != 1.0) {
      e.gcrg *= nf;
      e.gcrgg *= nf;
      e.gcrgd *= nf;
      e.gcrgb *= nf;
    }
    if (d.rgateMod == 2) {
      // Puts the gate electrode in series with the channel part. A gateConductance of 3 and a gcrg
      // of 6 give 18 / 9 = 2, and the slopes shrink by (3 / 9)^2 = 1 / 9.
      T10 = d.gateConductance * d.gateConductance;
      T11 = d.gateConductance + e.gcrg;
      e.gcrg = d.gateConductance * e.gcrg / T11;
      T12 = T10 / T11 / T11;
      e.gcrgg *= T12;
      e.gcrgd *= T12;
      e.gcrgb *= T12;
    }
    // Moving all terminals together changes nothing, so the four slopes must add to zero; the
    // source slope follows from the others.
    e.gcrgs = -(e.gcrgg + e.gcrgd + e.gcrgb);
  }
}

// The bias-dependent source and drain resistances.
inline void DcEvaluation::SeriesResistances() {
  double T2;
  if (rdsMod) {
    const auto series = [this](double vgx, double vbx, double r0, double rmin, double g0, double* gtot,
                               double* dg_dvg, double* dg_dvb) {
      // The difference smoothed so that it stays above zero: an overdrive well below the flat-band
      // voltage gives almost no gate effect instead of a negative one.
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
      // r is the bias-dependent part, in series with the fixed conductance g0. With g0 = 0.01 and
      // r = 100 the total is 0.01 / 2 = 0.005. The slope of the total in r is minus its square,
      // which is k.
      const double r = rmin + t3 * t4;
      *gtot = g0 / (1.0 + g0 * r);
      const double k = -*gtot * *gtot;
      *dg_dvg = k * t4 * dt3g;
      *dg_dvb = k * t4 * dt3b;
    };
    double dgs_dvg, dgs_dvb, dgd_dvg, dgd_dvb;
    // These use the terminal voltages as given and not the exchanged Vgs and Vbs, since source and
    // drain resistances belong to fixed terminals whatever the mode.
    series(vgs, vbs, s.rsw, s.rswmin, d.sourceConductance, &e.gstot, &dgs_dvg, &dgs_dvb);
    series(vgd, vbd, s.rdw, s.rdwmin, d.drainConductance, &e.gdtot, &dgd_dvg, &dgd_dvb);
    const double dgs_dvd = 0.0, dgs_dvs = -(dgs_dvg + dgs_dvb + dgs_dvd);
    const double dgd_dvs = 0.0, dgd_dvd = -(dgd_dvg + dgd_dvb + dgd_dvs);
    e.gstotd = v.vses * dgs_dvd;
    e.gstotg = v.vses * dgs_dvg;
    e.gstots = v.vses * dgs_dvs;
    e.gstotb = v.vses * dgs_dvb;
    // Voltage across the drain resistance. Multiplied by the slopes of the conductance it gives
    // the extra Jacobian terms, as vses does on the source side.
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

// The currents and conductances of all fingers, and the sums of each group.
inline void DcEvaluation::FingerScaling() {
  // The values listed are those of one finger until here, so the steps that set them must have
  // run. Entries that already include nf, such as gcrg and grdsw, are left out, or they would be
  // scaled twice.
  if (nf != 1.0) {
    cdrain *= nf;
    for (double* x :
         {&e.gds,    &e.gm,     &e.gmbs,   &e.IdovVds, &e.gbbs,   &e.gbgs,   &e.gbds,   &e.csub,  &e.Igidl,
          &e.ggidld, &e.ggidlg, &e.ggidlb, &e.Igisl,   &e.ggisls, &e.ggislg, &e.ggislb, &e.Igcs,  &e.gIgcsg,
          &e.gIgcsd, &e.gIgcsb, &e.Igcd,   &e.gIgcdg,  &e.gIgcdd, &e.gIgcdb, &e.Igs,    &e.gIgsg, &e.gIgss,
          &e.Igd,    &e.gIgdg,  &e.gIgdd,  &e.Igb,     &e.gIgbg,  &e.gIgbd,  &e.gIgbb})
      *x *= nf;
  }
  // Formed after the scaling, so these sums need no factor of their own. Each closes its group to
  // zero over the terminals.
  e.ggidls = -(e.ggidld + e.ggidlg + e.ggidlb);
  e.ggisld = -(e.ggisls + e.ggislg + e.ggislb);
  e.gIgbs = -(e.gIgbg + e.gIgbd + e.gIgbb);
  e.gIgcss = -(e.gIgcsg + e.gIgcsd + e.gIgcsb);
  e.gIgcds = -(e.gIgcdg + e.gIgcdd + e.gIgcdb);
  e.cd = cdrain;
}

// The values the noise model reads.
inline void DcEvaluation::NoiseValues() {
  double T0, T1, T2, T3;
  // Mode 0 needs the inversion charge and mode 2 the conductance at zero drain bias; other modes
  // write neither. Both multiply by nf themselves.
  if (m[TNOIMOD] == 0.0) {
    const double AbulkN = Abulk0 * s.abulkCVfactor;
    const double VdsatN = Vgsteff / AbulkN;
    T0 = VdsatN - Vds - kDelta4;
    T1 = std::sqrt(T0 * T0 + 4.0 * kDelta4 * VdsatN);
    // The same rounding as in EffectiveDrainVoltage, with the wider kDelta4 and with the quotient
    // form for a negative T0. VdsatN = 0.5 and Vds = 1 give about 0.481.
    double VdseffN = T0 >= 0.0 ? VdsatN - 0.5 * (T0 + T1) : VdsatN * (1.0 - (kDelta4 + kDelta4) / (T1 - T0));
    if (Vds == 0.0) VdseffN = 0.0;
    T0 = AbulkN * VdseffN;
    // The tiny constant keeps the divisor from being exactly zero when there is no inversion
    // charge.
    T1 = 12.0 * (Vgsteff - 0.5 * T0 + 1.0e-20);
    T2 = VdseffN / T1;
    T3 = T0 * T2;
    e.qinv = Coxeff * d.weffCV * nf * d.leffCV * (Vgsteff - 0.5 * T0 + AbulkN * T3);
  } else if (m[TNOIMOD] == 2.0) {
    e.noiGd0 = nf * beta * Vgsteff / (1.0 + gche * Rds);
  }
}

// What the charge model reads, in the mode's frame.
inline void DcEvaluation::Publish() {
  // When d.mode is -1 these are the exchanged voltages, and the reader must exchange them back.
  // The body slopes of n, Vth and Abulk0 are in Vbseff, which is why dVbseff_dVb is handed over as
  // well.
  out->Vds = Vds, out->Vgs = Vgs, out->Vbs = Vbs;
  out->Vgs_eff = Vgs_eff, out->dVgs_eff_dVg = dVgs_eff_dVg;
  out->Vbseff = Vbseff, out->dVbseff_dVb = dVbseff_dVb;
  out->Phis = Phis, out->dPhis_dVb = dPhis_dVb, out->sqrtPhis = sqrtPhis, out->dsqrtPhis_dVb = dsqrtPhis_dVb;
  out->n = n, out->dn_dVb = dn_dVb, out->dn_dVd = dn_dVd;
  out->Vth = Vth, out->dVth_dVb = dVth_dVb, out->dVth_dVd = dVth_dVd, out->Vgst = Vgst;
  out->Abulk0 = Abulk0, out->dAbulk0_dVb = dAbulk0_dVb;
  out->Vtm = vtm, out->epssub = epssub;
}

}  // namespace orvx::b4dc

namespace orvx {

// Flattened: with every step inlined the working record stays in
// registers, and its clearing where a step overwrites it is dropped.
[[gnu::flatten]] void Bsim4EvaluateDc(const Bsim4Context& c, const Bsim4Bias& v, Bsim4Intermediate* out) {
  // The steps pass their results through the members of this one record, so their order is part of
  // the calculation: a step moved up would read values that are not set yet.
  b4dc::DcEvaluation w(c, v, out);
  // Runs before the mode is chosen, so it cannot rely on the exchanged Vds, Vgs and Vbs.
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
  // Must stay between the effective drain voltage, whose diffVds it reads, and the steps that use
  // the raised EsatL.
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
  // Follows the leakage and tunnelling steps, because their currents are in its scaling list too.
  w.FingerScaling();
  w.NoiseValues();
  w.Publish();
}

}  // namespace orvx
