// The charges of one BSIM4 instance: the intrinsic charges and
// capacitances of the three capacitance models with their partitions, the
// charge-deficit values and the junction charges, as the published model
// forms them (the overlap charges and the capacitive conductances are
// with the load).
#include <cmath>

#include "devices/bsim4/bsim4_load.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/common/charge_partition.h"

namespace orvx {
namespace {

using namespace b4row;
using b4const::kExpThreshold;
using b4const::kMaxExp;
using b4const::kMinExp;

// Smoothing widths in volts: kDelta3 rounds the flat-band corner and kDelta4 the corner between
// the linear and saturated drain voltage.
constexpr double kDelta3 = 0.02, kDelta4 = 0.02;

// The 16 intrinsic capacitances from the nine independent ones of the
// charge models (by gate, drain and body voltage of gate, body and source
// charge).
void StoreCapacitances(Bsim4Evaluation& e, double Cgg, double Cgd, double Cgb, double Cbg, double Cbd,
                       double Cbb, double Csg, double Csd, double Csb) {
  // The remaining entries follow from two rules: a row adds to zero over the terminal voltages,
  // and a column adds to zero over the charges. With Cgg = 4, Cgd = -1 and Cgb = -1, cgsb is -2.
  // The source row is used in the sums but not stored; Bsim4IntrinsicCharges forms it again from
  // the columns.
  e.cggb = Cgg;
  e.cgsb = -(Cgg + Cgd + Cgb);
  e.cgdb = Cgd;
  e.cdgb = -(Cgg + Cbg + Csg);
  // The drain charge by the source voltage is the corner where both rules meet, so it is the plain
  // sum of the nine inputs.
  e.cdsb = (Cgg + Cgd + Cgb + Cbg + Cbd + Cbb + Csg + Csd + Csb);
  e.cddb = -(Cgd + Cbd + Csd);
  e.cbgb = Cbg;
  e.cbsb = -(Cbg + Cbd + Cbb);
  e.cbdb = Cbd;
}

// The long-channel charge model.
void LongChannelCharges(const Bsim4Context& c, const Bsim4Intermediate& x, double* qgate, double* qbulk,
                        double* qdrn) {
  // Unlike the short-channel path, this one writes the capacitances into the evaluation itself,
  // region by region, without StoreCapacitances.
  CBSim4Device& d = c.d;
  Bsim4Evaluation& e = d.eval;
  const double xpart = c.m[XPART];
  double VbseffCV, dVbseffCV_dVb;
  if (x.Vbseff < 0.0) {
    VbseffCV = x.Vbs;
    dVbseffCV_dVb = 1.0;
  } else {
    VbseffCV = d.phi - x.Phis;
    // Slopes here are by the actual body voltage, so dVbseff_dVb is multiplied in at once.
    // ShortChannelCharges leaves that factor to its end.
    dVbseffCV_dVb = -x.dPhis_dVb * x.dVbseff_dVb;
  }
  const double Vfb = c.B(VFBCV);
  const double k1ox = d.size.k1ox;
  const double Vth = Vfb + d.phi + k1ox * x.sqrtPhis;
  const double Vgst = x.Vgs_eff - Vth;
  const double dVth_dVb = k1ox * x.dsqrtPhis_dVb * x.dVbseff_dVb;
  const double dVgs_eff_dVg = x.dVgs_eff_dVg;
  const double CoxWL = c.m[kB4ModelCoxe] * d.weffCV * d.leffCV * d.size.nf;
  const double Arg1 = x.Vgs_eff - VbseffCV - Vfb;
  const double Vds = x.Vds;
  // The two early returns rely on these zeros, since they leave the drain row and column unset.
  // The saturated region relies on them for cgdb, cddb and cbdb, because its charges do not depend
  // on the drain voltage.
  e.cgdb = e.cdgb = e.cddb = e.cdsb = e.cbdb = 0.0;
  if (Arg1 <= 0.0) {
    *qgate = CoxWL * Arg1;
    *qbulk = -*qgate;
    *qdrn = 0.0;
    // Below flat band the gate charge follows the voltage linearly and the bulk mirrors it, with
    // no channel charge. The source slope is minus the sum of the gate and body slopes.
    e.cggb = CoxWL * dVgs_eff_dVg;
    e.cgsb = CoxWL * (dVbseffCV_dVb - dVgs_eff_dVg);
    e.cbgb = -CoxWL * dVgs_eff_dVg;
    e.cbsb = -e.cgsb;
    return;
  }
  if (Vgst <= 0.0) {
    const double T1 = 0.5 * k1ox;
    // Arg1 is positive here, so the root is too and the division by T2 below holds. With k1ox =
    // 0.5 and Arg1 = 0.1875, T1 is 0.25 and T2 is 0.5, giving a gate charge of 0.125 * CoxWL. At
    // Arg1 = 0 the charge is zero and meets the region above.
    const double T2 = std::sqrt(T1 * T1 + Arg1);
    *qgate = CoxWL * k1ox * (T2 - T1);
    *qbulk = -*qgate;
    *qdrn = 0.0;
    const double T0 = CoxWL * T1 / T2;
    e.cggb = T0 * dVgs_eff_dVg;
    e.cgsb = T0 * (dVbseffCV_dVb - dVgs_eff_dVg);
    e.cbgb = -e.cggb;
    e.cbsb = -e.cgsb;
    return;
  }
  const double One_Third_CoxWL = CoxWL / 3.0, Two_Third_CoxWL = 2.0 * One_Third_CoxWL;
  const double AbulkCV = x.Abulk0 * d.size.abulkCVfactor;
  const double dAbulkCV_dVb = d.size.abulkCVfactor * x.dAbulk0_dVb * x.dVbseff_dVb;
  const double dVdsat_dVg = 1.0 / AbulkCV;
  const double Vdsat = Vgst * dVdsat_dVg;
  const double dVdsat_dVb = -(Vdsat * dAbulkCV_dVb + dVth_dVb) * dVdsat_dVg;
  const double phi = d.phi;
  const bool saturated = xpart > 0.5 ? Vdsat <= Vds : Vds >= Vdsat;
  // Equality counts as saturated, so the linear branch below has Vds < Vdsat and its divisor 2 *
  // Vdsat - Vds stays above Vdsat.
  if (saturated) {
    const double T1 = Vdsat / 3.0;
    *qgate = CoxWL * (x.Vgs_eff - Vfb - phi - T1);
    // T2 is the channel charge, two thirds of CoxWL * Vgst with a negative sign. For CoxWL = 3 fF
    // and Vgst = 0.6 V it is -1.2 fC. The bulk takes what balances gate and channel.
    double T2 = -Two_Third_CoxWL * Vgst;
    *qbulk = -(*qgate + T2);
    const double share = FixedDrainShare(xpart);
    *qdrn = share * T2;
    e.cggb = One_Third_CoxWL * (3.0 - dVdsat_dVg) * dVgs_eff_dVg;
    // T2 is reused from here on: it now holds the slope of the gate charge by the body voltage.
    T2 = -One_Third_CoxWL * dVdsat_dVb;
    e.cgsb = -(e.cggb + T2);
    if (xpart > 0.5) {
      e.cdgb = e.cdsb = 0.0;
    } else {
      const double T3 = share * Two_Third_CoxWL;
      e.cdgb = -T3 * dVgs_eff_dVg;
      e.cdsb = -(T3 * dVth_dVb + e.cdgb);
    }
    e.cbgb = -(e.cggb - Two_Third_CoxWL * dVgs_eff_dVg);
    const double T3 = -(T2 + Two_Third_CoxWL * dVth_dVb);
    e.cbsb = -(e.cbgb + T3);
    return;
  }
  // Linear region.
  const double Alphaz = Vgst / Vdsat;
  const double T1 = 2.0 * Vdsat - Vds;
  const double T2 = Vds / (3.0 * T1);
  // For Vdsat = 0.6 and Vds = 0.3, T1 is 0.9, T2 is 0.111 and T3 is 0.033. At Vds = Vdsat, T3
  // becomes Vdsat / 3, so 0.5 * (Vds - T3) equals Vdsat / 3 and the gate charge joins the
  // saturated one.
  const double T3 = T2 * Vds;
  double T9 = 0.25 * CoxWL;
  const double T4 = T9 * Alphaz;
  *qgate = CoxWL * (x.Vgs_eff - Vfb - phi - 0.5 * (Vds - T3));
  const double T5 = T3 / T1;
  e.cggb = CoxWL * (1.0 - T5 * dVdsat_dVg) * dVgs_eff_dVg;
  const double tmpg = -CoxWL * T5 * dVdsat_dVb;
  e.cgdb = CoxWL * (T2 - 0.5 + 0.5 * T5);
  e.cgsb = -(e.cggb + tmpg + e.cgdb);
  const double T6i = 1.0 / Vdsat;
  const double dAlphaz_dVg = T6i * (1.0 - Alphaz * dVdsat_dVg);
  const double dAlphaz_dVb = -T6i * (dVth_dVb + Alphaz * dVdsat_dVb);
  if (xpart > 0.5) {
    // This partition leaves the drain no channel charge in saturation: at Vds = Vdsat, T7 is 2 *
    // Vdsat - Vdsat - Vdsat = 0. At Vds = 0 the drain holds half of the channel charge.
    double T7 = 2.0 * Vds - T1 - 3.0 * T3;
    double T8 = T3 - T1 - 2.0 * Vds;
    const double T10q = T4 * T8;
    *qdrn = T4 * T7;
    *qbulk = -(*qgate + *qdrn + T10q);
    // T9 still holds a quarter of CoxWL for this line and the next, turning both brackets into
    // slopes by Alphaz. It is overwritten straight after, so the order matters.
    T7 = T9 * T7;
    T8 = T9 * T8;
    T9 = 2.0 * T4 * (1.0 - 3.0 * T5);
    e.cdgb = (T7 * dAlphaz_dVg - T9 * dVdsat_dVg) * dVgs_eff_dVg;
    const double T12 = T7 * dAlphaz_dVb - T9 * dVdsat_dVb;
    e.cddb = T4 * (3.0 - 6.0 * T2 - 3.0 * T5);
    e.cdsb = -(e.cdgb + T12 + e.cddb);
    T9 = 2.0 * T4 * (1.0 + T5);
    const double T10 = (T8 * dAlphaz_dVg - T9 * dVdsat_dVg) * dVgs_eff_dVg;
    const double T11 = T8 * dAlphaz_dVb - T9 * dVdsat_dVb;
    const double T12b = T4 * (2.0 * T2 + T5 - 1.0);
    const double T0 = -(T10 + T11 + T12b);
    e.cbgb = -(e.cggb + e.cdgb + T10);
    e.cbdb = -(e.cgdb + e.cddb + T12b);
    e.cbsb = -(e.cgsb + e.cdsb + T0);
  } else if (xpart < 0.5) {
    // At Vds = Vdsat, T6 is 3.2 * Vdsat^2 and T7 is -1.0667 * Vdsat, so the drain holds -0.2667 *
    // CoxWL * Vgst. That is 40 percent of the saturated channel charge; the source keeps 60.
    const double T6 = 8.0 * Vdsat * Vdsat - 6.0 * Vdsat * Vds + 1.2 * Vds * Vds;
    const double T8 = T2 / T1;
    double T7 = Vds - T1 - T8 * T6;
    *qdrn = T4 * T7;
    T7 *= T9;
    double tmp = T8 / T1;
    const double tmp1 = T4 * (2.0 - 4.0 * tmp * T6 + T8 * (16.0 * Vdsat - 6.0 * Vds));
    e.cdgb = (T7 * dAlphaz_dVg - tmp1 * dVdsat_dVg) * dVgs_eff_dVg;
    double T10 = T7 * dAlphaz_dVb - tmp1 * dVdsat_dVb;
    e.cddb = T4 * (2.0 - (1.0 / (3.0 * T1 * T1) + 2.0 * tmp) * T6 + T8 * (6.0 * Vdsat - 2.4 * Vds));
    e.cdsb = -(e.cdgb + T10 + e.cddb);
    // T4 * T7 is now the size of the whole channel charge, from which the bulk charge follows by
    // balance.
    T7 = 2.0 * (T1 + T3);
    *qbulk = -(*qgate - T4 * T7);
    T7 *= T9;
    const double T0 = 4.0 * T4 * (1.0 - T5);
    // T12, T11 and T10 become the source-charge slopes by gate, body and drain voltage: the slopes
    // of the whole channel charge less the drain's share. The bulk row below is minus the other
    // three rows.
    const double T12 = (-T7 * dAlphaz_dVg - T0 * dVdsat_dVg) * dVgs_eff_dVg - e.cdgb;
    const double T11 = -T7 * dAlphaz_dVb - T10 - T0 * dVdsat_dVb;
    T10 = -4.0 * T4 * (T2 - 0.5 + 0.5 * T5) - e.cddb;
    tmp = -(T10 + T11 + T12);
    e.cbgb = -(e.cggb + e.cdgb + T12);
    e.cbdb = -(e.cgdb + e.cddb + T10);
    e.cbsb = -(e.cgsb + e.cdsb + tmp);
  } else {
    // Equal partition: the drain holds half of the channel charge, so the bulk balance counts it
    // twice, in the charge and in the three slopes below.
    double T7 = T1 + T3;
    *qdrn = -T4 * T7;
    *qbulk = -(*qgate + *qdrn + *qdrn);
    T7 *= T9;
    const double T0 = T4 * (2.0 * T5 - 2.0);
    e.cdgb = (T0 * dVdsat_dVg - T7 * dAlphaz_dVg) * dVgs_eff_dVg;
    const double T12 = T0 * dVdsat_dVb - T7 * dAlphaz_dVb;
    e.cddb = T4 * (1.0 - 2.0 * T2 - T5);
    e.cdsb = -(e.cdgb + T12 + e.cddb);
    e.cbgb = -(e.cggb + 2.0 * e.cdgb);
    e.cbdb = -(e.cgdb + 2.0 * e.cddb);
    e.cbsb = -(e.cgsb + 2.0 * e.cdsb);
  }
}

// The effective drain voltage of the charge models with its slopes by the
// overdrive variable (g), the drain and the body voltage.
struct VdseffCv {
  double v, g, d, b;
};
// A smooth minimum of VdsatCV and Vds. With VdsatCV = 0.5, Vds = 0.1 gives about 0.095 and Vds =
// 1.0 gives about 0.481, so the linear and saturated regions share one expression with continuous
// slopes.
VdseffCv EffectiveDrainCv(double VdsatCV, double dVdsat_dg, double dVdsat_db, double Vds) {
  const double T0 = VdsatCV - Vds - kDelta4;
  const double dT0_dVg = dVdsat_dg, dT0_dVb = dVdsat_db;
  const double T1 = std::sqrt(T0 * T0 + 4.0 * kDelta4 * VdsatCV);
  // This is first the slope by VdsatCV. The body slope is formed from it two lines down, before
  // the gate factor is multiplied in; swapping those steps would put the gate factor into the body
  // slope.
  double dT1_dVg = (T0 + kDelta4 + kDelta4) / T1;
  const double dT1_dVd = -T0 / T1;
  const double dT1_dVb = dT1_dVg * dT0_dVb;
  dT1_dVg *= dT0_dVg;
  VdseffCv r;
  if (T0 >= 0.0) {
    r = {VdsatCV - 0.5 * (T0 + T1), 0.5 * (dT0_dVg - dT1_dVg), 0.5 * (1.0 - dT1_dVd),
         0.5 * (dT0_dVb - dT1_dVb)};
  } else {
    // For negative T0 the sum T0 + T1 would subtract nearly equal numbers. As T1^2 - T0^2 = 4 *
    // kDelta4 * VdsatCV, half that sum can be written as VdsatCV * T3, which keeps the precision.
    const double T3 = (kDelta4 + kDelta4) / (T1 - T0);
    const double T4 = 1.0 - T3;
    const double T5 = VdsatCV * T3 / (T1 - T0);
    r = {VdsatCV * T4, dT0_dVg * T4 + T5 * (dT1_dVg - dT0_dVg), T5 * (dT1_dVd + 1.0),
         dT0_dVb * (T4 - T5) + T5 * dT1_dVb};
  }
  // The formula gives zero here up to rounding. Setting it exactly removes the residue; the slope
  // by the drain voltage is not zero and is kept.
  if (Vds == 0.0) r.v = r.g = r.b = 0.0;
  return r;
}

// The short-channel charge models (CAPMOD 1 and 2).
void ShortChannelCharges(const Bsim4Context& c, const Bsim4Intermediate& x, double* qgate, double* qbulk,
                         double* qdrn) {
  CBSim4Device& d = c.d;
  Bsim4Evaluation& e = d.eval;
  const Bsim4SizeValues& s = d.size;
  const double* m = c.m;
  const double xpart = m[XPART];
  const double coxe = m[kB4ModelCoxe];
  const double Vtm = x.Vtm, n = x.n, Vgst = x.Vgst, Vds = x.Vds, dVgs_eff_dVg = x.dVgs_eff_dVg;
  double VbseffCV, dVbseffCV_dVb;
  // Slopes in this function are by the effective body voltage; the factor dVbseff_dVb is applied
  // once to the body terms at the end.
  if (x.Vbseff < 0.0) {
    VbseffCV = x.Vbseff;
    dVbseffCV_dVb = 1.0;
  } else {
    VbseffCV = d.phi - x.Phis;
    dVbseffCV_dVb = -x.dPhis_dVb;
  }
  const double CoxWL = coxe * d.weffCV * d.leffCV * s.nf;

  // Overdrive of the charges.
  double Vgsteff, dVgsteff_dVg, dVgsteff_dVd, dVgsteff_dVb;
  if (m[CVCHARGEMOD] == 0.0) {
    const double noff = n * c.B(NOFF);
    const double dnoff_dVd = c.B(NOFF) * x.dn_dVd, dnoff_dVb = c.B(NOFF) * x.dn_dVb;
    const double T0 = Vtm * noff;
    const double voffcv = c.B(VOFFCV);
    const double VgstNVt = (Vgst - voffcv) / T0;
    // The three ranges keep the exponential within bounds: far above threshold the overdrive is
    // the plain difference, far below it is a tiny positive value. In between, at VgstNVt = 0, it
    // is T0 * ln 2, about 0.018 V for T0 = 0.026 V.
    if (VgstNVt > kExpThreshold) {
      Vgsteff = Vgst - voffcv;
      dVgsteff_dVg = dVgs_eff_dVg;
      dVgsteff_dVd = -x.dVth_dVd;
      dVgsteff_dVb = -x.dVth_dVb;
    } else if (VgstNVt < -kExpThreshold) {
      Vgsteff = T0 * std::log(1.0 + kMinExp);
      dVgsteff_dVg = 0.0;
      // Holds Vgsteff / noff for the moment. The body slope on the next line needs it in that
      // form, before the drain factor is applied.
      dVgsteff_dVd = Vgsteff / noff;
      dVgsteff_dVb = dVgsteff_dVd * dnoff_dVb;
      dVgsteff_dVd *= dnoff_dVd;
    } else {
      const double ex = std::exp(VgstNVt);
      Vgsteff = T0 * std::log(1.0 + ex);
      // This stays the slope by Vgst while the drain and body slopes use it, and is converted to
      // the gate voltage only after them.
      dVgsteff_dVg = ex / (1.0 + ex);
      dVgsteff_dVd =
          -dVgsteff_dVg * (x.dVth_dVd + (Vgst - voffcv) / noff * dnoff_dVd) + Vgsteff / noff * dnoff_dVd;
      dVgsteff_dVb =
          -dVgsteff_dVg * (x.dVth_dVb + (Vgst - voffcv) / noff * dnoff_dVb) + Vgsteff / noff * dnoff_dVb;
      dVgsteff_dVg *= dVgs_eff_dVg;
    }
  } else {
    double T10, dT10_dVg, dT10_dVd, dT10_dVb, T9, dT9_dVg, dT9_dVd, dT9_dVb;
    // The second form is a quotient T10 / T9. Well above threshold, with mstarcv below one, T10
    // tends to mstarcv * Vgst and T9 to mstarcv, so the overdrive tends to Vgst.
    const double T0 = n * Vtm;
    double T1 = s.mstarcv * Vgst;
    double T2 = T1 / T0;
    if (T2 > kExpThreshold) {
      T10 = T1;
      dT10_dVg = s.mstarcv * dVgs_eff_dVg;
      dT10_dVd = -x.dVth_dVd * s.mstarcv;
      dT10_dVb = -x.dVth_dVb * s.mstarcv;
    } else if (T2 < -kExpThreshold) {
      T10 = Vtm * std::log(1.0 + kMinExp);
      dT10_dVg = 0.0;
      // T10 lacks its factor n until two lines down, so multiplying by the slope of n here gives
      // the right derivative.
      dT10_dVd = T10 * x.dn_dVd;
      dT10_dVb = T10 * x.dn_dVb;
      T10 *= n;
    } else {
      const double ex = std::exp(T2);
      const double T3 = Vtm * std::log(1.0 + ex);
      T10 = n * T3;
      dT10_dVg = s.mstarcv * ex / (1.0 + ex);
      dT10_dVb = T3 * x.dn_dVb - dT10_dVg * (x.dVth_dVb + Vgst * x.dn_dVb / n);
      dT10_dVd = T3 * x.dn_dVd - dT10_dVg * (x.dVth_dVd + Vgst * x.dn_dVd / n);
      dT10_dVg *= dVgs_eff_dVg;
    }
    T1 = s.voffcbncv - (1.0 - s.mstarcv) * Vgst;
    T2 = T1 / T0;
    if (T2 < -kExpThreshold || T2 > kExpThreshold) {
      // With the exponential clamped to a constant, T9 still varies through n, so the drain and
      // body slopes remain while the gate slope is zero.
      const double T3 = coxe * (T2 < 0 ? kMinExp : kMaxExp) / s.cdep0;
      T9 = s.mstarcv + T3 * n;
      dT9_dVg = 0.0;
      dT9_dVd = x.dn_dVd * T3;
      dT9_dVb = x.dn_dVb * T3;
    } else {
      const double ex = std::exp(T2);
      const double T3 = coxe / s.cdep0;
      const double T4 = T3 * ex;
      const double T5 = T1 * T4 / T0;
      T9 = s.mstarcv + n * T4;
      dT9_dVg = T3 * (s.mstarcv - 1.0) * ex / Vtm;
      dT9_dVb = T4 * x.dn_dVb - dT9_dVg * x.dVth_dVb - T5 * x.dn_dVb;
      dT9_dVd = T4 * x.dn_dVd - dT9_dVg * x.dVth_dVd - T5 * x.dn_dVd;
      dT9_dVg *= dVgs_eff_dVg;
    }
    // The value and its three slopes follow the quotient rule, so the branches above must leave
    // both T10 and T9 with finished gate slopes.
    Vgsteff = T10 / T9;
    const double T11 = T9 * T9;
    dVgsteff_dVg = (T9 * dT10_dVg - T10 * dT9_dVg) / T11;
    dVgsteff_dVd = (T9 * dT10_dVd - T10 * dT9_dVd) / T11;
    dVgsteff_dVb = (T9 * dT10_dVb - T10 * dT9_dVb) / T11;
  }

  // Flat-band smoothing.
  const double vfbzb = d.vfbzb;
  // Vfbeff is a smooth minimum: near vfbzb when the gate-to-body voltage lies well above it, and
  // near that voltage when well below. The sign test on vfbzb keeps the term added under the root
  // from being negative.
  double V3 = vfbzb - x.Vgs_eff + VbseffCV - kDelta3;
  double T0 =
      vfbzb <= 0.0 ? std::sqrt(V3 * V3 - 4.0 * kDelta3 * vfbzb) : std::sqrt(V3 * V3 + 4.0 * kDelta3 * vfbzb);
  double T1 = 0.5 * (1.0 + V3 / T0);
  const double Vfbeff = vfbzb - 0.5 * (V3 + T0);
  const double dVfbeff_dVg = T1 * dVgs_eff_dVg;
  const double dVfbeff_dVb = -T1 * dVbseffCV_dVb;
  const double AbulkCV = x.Abulk0 * s.abulkCVfactor;
  const double dAbulkCV_dVb = s.abulkCVfactor * x.dAbulk0_dVb;
  const double k1ox = s.k1ox;
  double Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb, qsrc;

  if (m[CAPMOD] == 1.0) {
    // The accumulation charge fades out as Vfbeff approaches vfbzb.
    const double Qac0 = CoxWL * (Vfbeff - vfbzb);
    const double dQac0_dVg = CoxWL * dVfbeff_dVg, dQac0_dVb = CoxWL * dVfbeff_dVb;
    T0 = 0.5 * k1ox;
    double T3 = x.Vgs_eff - Vfbeff - VbseffCV - Vgsteff;
    double T2;
    // With k1ox zero there is no depletion charge, and this case avoids the division by it below.
    if (k1ox == 0.0) {
      T1 = T2 = 0.0;
    } else if (T3 < 0.0) {
      // For negative T3 the square root gives way to its tangent, so Qsub0 is CoxWL * T3. Value
      // and slope agree with the root form at T3 = 0.
      T1 = T0 + T3 / k1ox;
      T2 = CoxWL;
    } else {
      T1 = std::sqrt(T0 * T0 + T3);
      T2 = CoxWL * T0 / T1;
    }
    const double Qsub0 = CoxWL * k1ox * (T1 - T0);
    const double dQsub0_dVg = T2 * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg);
    const double dQsub0_dVd = -T2 * dVgsteff_dVd;
    const double dQsub0_dVb = -T2 * (dVfbeff_dVb + dVbseffCV_dVb + dVgsteff_dVb);
    const double VdsatCV = Vgsteff / AbulkCV;
    const VdseffCv v = EffectiveDrainCv(VdsatCV, 1.0 / AbulkCV, -VdsatCV * dAbulkCV_dVb / AbulkCV, Vds);
    const double VdseffCV = v.v;
    T0 = AbulkCV * VdseffCV;
    // The 1.0e-20 keeps the divisor above zero when both the overdrive and the effective drain
    // voltage vanish.
    T1 = 12.0 * (Vgsteff - 0.5 * T0 + 1.0e-20);
    T2 = VdseffCV / T1;
    T3 = T0 * T2;
    double T4 = (1.0 - 12.0 * T2 * T2 * AbulkCV);
    double T5 = (6.0 * T0 * (4.0 * Vgsteff - T0) / (T1 * T1) - 0.5);
    double T6 = 12.0 * T2 * T2 * Vgsteff;
    *qgate = CoxWL * (Vgsteff - 0.5 * VdseffCV + T3);
    // Cgg1 is first the slope by Vgsteff. The drain and body terms use it in that form through the
    // chain rule, and only then is it converted to the gate voltage. Cbg1 and Csg below follow the
    // same order.
    double Cgg1 = CoxWL * (T4 + T5 * v.g);
    const double Cgd1 = CoxWL * T5 * v.d + Cgg1 * dVgsteff_dVd;
    const double Cgb1 = CoxWL * (T5 * v.b + T6 * dAbulkCV_dVb) + Cgg1 * dVgsteff_dVb;
    Cgg1 *= dVgsteff_dVg;
    // The bulk part of the channel term vanishes when AbulkCV is one.
    double T7 = 1.0 - AbulkCV;
    *qbulk = CoxWL * T7 * (0.5 * VdseffCV - T3);
    T4 = -T7 * (T4 - 1.0);
    T5 = -T7 * T5;
    T6 = -(T7 * T6 + (0.5 * VdseffCV - T3));
    double Cbg1 = CoxWL * (T4 + T5 * v.g);
    const double Cbd1 = CoxWL * T5 * v.d + Cbg1 * dVgsteff_dVd;
    const double Cbb1 = CoxWL * (T5 * v.b + T6 * dAbulkCV_dVb) + Cbg1 * dVgsteff_dVb;
    Cbg1 *= dVgsteff_dVg;
    if (xpart > 0.5) {
      T1 = T1 + T1;
      // T1 was just doubled to 24 times the bracket. In saturation T0 equals Vgsteff, and the
      // source gets -(0.5 + 0.25 - 0.0833) = -0.667 times CoxWL * Vgsteff, which is the whole
      // channel charge, so the drain is left with none.
      qsrc = -CoxWL * (0.5 * Vgsteff + 0.25 * T0 - T0 * T0 / T1);
      T7 = (4.0 * Vgsteff - T0) / (T1 * T1);
      T4 = -(0.5 + 24.0 * T0 * T0 / (T1 * T1));
      T5 = -(0.25 * AbulkCV - 12.0 * AbulkCV * T0 * T7);
      T6 = -(0.25 * VdseffCV - 12.0 * T0 * VdseffCV * T7);
      Csg = CoxWL * (T4 + T5 * v.g);
      Csd = CoxWL * T5 * v.d + Csg * dVgsteff_dVd;
      Csb = CoxWL * (T5 * v.b + T6 * dAbulkCV_dVb) + Csg * dVgsteff_dVb;
      Csg *= dVgsteff_dVg;
    } else if (xpart < 0.5) {
      // Undoes the factor 12. In saturation, with T0 = Vgsteff, T3 is 0.2 * Vgsteff^3 and the
      // source gets -0.4 * CoxWL * Vgsteff, or 60 percent of the channel charge.
      T1 = T1 / 12.0;
      T2 = 0.5 * CoxWL / (T1 * T1);
      T3 = Vgsteff * (2.0 * T0 * T0 / 3.0 + Vgsteff * (Vgsteff - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0;
      qsrc = -T2 * T3;
      T7 = 4.0 / 3.0 * Vgsteff * (Vgsteff - T0) + 0.4 * T0 * T0;
      T4 = -2.0 * qsrc / T1 - T2 * (Vgsteff * (3.0 * Vgsteff - 8.0 * T0 / 3.0) + 2.0 * T0 * T0 / 3.0);
      T5 = (qsrc / T1 + T2 * T7) * AbulkCV;
      T6 = (qsrc / T1 * VdseffCV + T2 * T7 * VdseffCV);
      Csg = (T4 + T5 * v.g);
      Csd = T5 * v.d + Csg * dVgsteff_dVd;
      Csb = (T5 * v.b + T6 * dAbulkCV_dVb) + Csg * dVgsteff_dVb;
      Csg *= dVgsteff_dVg;
    } else {
      qsrc = -0.5 * (*qgate + *qbulk);
      Csg = -0.5 * (Cgg1 + Cbg1);
      Csb = -0.5 * (Cgb1 + Cbb1);
      Csd = -0.5 * (Cgd1 + Cbd1);
    }
    *qgate += Qac0 + Qsub0;
    *qbulk -= (Qac0 + Qsub0);
    *qdrn = -(*qgate + *qbulk + qsrc);
    // Qac0 and Qsub0 go to gate and bulk with opposite signs. They cancel in the channel charge,
    // so the source slopes need no term for them.
    Cgg = dQac0_dVg + dQsub0_dVg + Cgg1;
    Cgd = dQsub0_dVd + Cgd1;
    Cgb = dQac0_dVb + dQsub0_dVb + Cgb1;
    Cbg = Cbg1 - dQac0_dVg - dQsub0_dVg;
    Cbd = Cbd1 - dQsub0_dVd;
    Cbb = Cbb1 - dQac0_dVb - dQsub0_dVb;
  } else {
    // Charge-thickness model.
    const double Cox = m[kB4ModelCoxp];
    // The factor 1.0e8 puts T0 in megavolts per centimetre when TOXP is in metres.
    double Tox = 1.0e8 * m[TOXP];
    T0 = (x.Vgs_eff - VbseffCV - vfbzb) / Tox;
    const double dT0_dVg = dVgs_eff_dVg / Tox, dT0_dVb = -dVbseffCV_dVb / Tox;
    double tmp = T0 * c.B(ACDE);
    double Tcen, dTcen_dVg, dTcen_dVb, dTcen_dVd;
    if (-kExpThreshold < tmp && tmp < kExpThreshold) {
      Tcen = s.ldeb * std::exp(tmp);
      // Again held as the slope by T0 until the body slope has used it. In the clamped case below
      // the thickness is constant and both slopes are zero.
      dTcen_dVg = c.B(ACDE) * Tcen;
      dTcen_dVb = dTcen_dVg * dT0_dVb;
      dTcen_dVg *= dT0_dVg;
    } else {
      Tcen = s.ldeb * (tmp <= -kExpThreshold ? kMinExp : kMaxExp);
      dTcen_dVg = dTcen_dVb = 0.0;
    }
    const double LINK = 1.0e-3 * m[TOXP];
    // Limits the charge thickness smoothly to ldeb, with a corner one thousandth of TOXP wide; T1
    // then carries the limit into the slopes.
    V3 = s.ldeb - Tcen - LINK;
    const double V4 = std::sqrt(V3 * V3 + 4.0 * LINK * s.ldeb);
    Tcen = s.ldeb - 0.5 * (V3 + V4);
    T1 = 0.5 * (1.0 + V3 / V4);
    dTcen_dVg *= T1;
    dTcen_dVb *= T1;
    double Ccen = x.epssub / Tcen;
    // The oxide and the charge layer act as capacitors in series: if Ccen equals Cox, Coxeff is
    // half of Cox. The slope by Ccen is T2 squared, and T3 is the slope of Ccen by the thickness.
    double T2 = Cox / (Cox + Ccen);
    double Coxeff = T2 * Ccen;
    double T3 = -Ccen / Tcen;
    double dCoxeff_dVg = T2 * T2 * T3;
    double dCoxeff_dVb = dCoxeff_dVg * dTcen_dVb;
    dCoxeff_dVg *= dTcen_dVg;
    double CoxWLcen = CoxWL * Coxeff / coxe;
    const double Qac0 = CoxWLcen * (Vfbeff - vfbzb);
    // Charge over Coxeff, times a slope of Coxeff, is the product-rule term for the bias-dependent
    // capacitance. QovCox is reloaded for each charge below and must match the one being
    // differentiated.
    double QovCox = Qac0 / Coxeff;
    const double dQac0_dVg = CoxWLcen * dVfbeff_dVg + QovCox * dCoxeff_dVg;
    const double dQac0_dVb = CoxWLcen * dVfbeff_dVb + QovCox * dCoxeff_dVb;
    T0 = 0.5 * k1ox;
    T3 = x.Vgs_eff - Vfbeff - VbseffCV - Vgsteff;
    if (k1ox == 0.0) {
      T1 = T2 = 0.0;
    } else if (T3 < 0.0) {
      T1 = T0 + T3 / k1ox;
      T2 = CoxWLcen;
    } else {
      T1 = std::sqrt(T0 * T0 + T3);
      T2 = CoxWLcen * T0 / T1;
    }
    const double Qsub0 = CoxWLcen * k1ox * (T1 - T0);
    QovCox = Qsub0 / Coxeff;
    const double dQsub0_dVg = T2 * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg) + QovCox * dCoxeff_dVg;
    const double dQsub0_dVd = -T2 * dVgsteff_dVd;
    const double dQsub0_dVb = -T2 * (dVfbeff_dVb + dVbseffCV_dVb + dVgsteff_dVb) + QovCox * dCoxeff_dVb;

    // Quantum-mechanical surface-potential shift.
    double Denomi;
    if (k1ox <= 0.0) {
      // Stands in as if k1ox were 0.5, since a zero k1ox would make Denomi zero and break the
      // division in the logarithm.
      Denomi = 0.25 * c.B(MOIN) * Vtm;
      T0 = 0.5 * s.sqrtPhi;
    } else {
      Denomi = c.B(MOIN) * Vtm * k1ox * k1ox;
      T0 = k1ox * s.sqrtPhi;
    }
    T1 = 2.0 * T0 + Vgsteff;
    const double DeltaPhi = Vtm * std::log(1.0 + T1 * Vgsteff / Denomi);
    const double dDeltaPhi_dVg = 2.0 * Vtm * (T1 - T0) / (Denomi + T1 * Vgsteff);
    // VgDP is a smooth positive form of Vgsteff - DeltaPhi, so the shift cannot drive the drive
    // voltage of the channel charge below zero. Its slope is by Vgsteff, not by the gate voltage.
    T0 = Vgsteff - DeltaPhi - 0.001;
    const double dT0dg = 1.0 - dDeltaPhi_dVg;
    T1 = std::sqrt(T0 * T0 + Vgsteff * 0.004);
    const double VgDP = 0.5 * (T0 + T1);
    const double dVgDP_dVg = 0.5 * (dT0dg + (T0 * dT0dg + 0.002) / T1);

    // Doubles the scaled thickness for the field of the inversion layer; Tox no longer means what
    // it did above.
    Tox += Tox;
    T0 = (Vgsteff + d.vtfbphi2) / Tox;
    // T0 raised to the power 0.7 * BDOS, written through the logarithm, which needs Vgsteff +
    // vtfbphi2 above zero. T2 below is the slope of that power by Vgsteff.
    tmp = std::exp(m[BDOS] * 0.7 * std::log(T0));
    T1 = 1.0 + tmp;
    T2 = m[BDOS] * 0.7 * tmp / (T0 * Tox);
    Tcen = m[ADOS] * 1.9e-9 / T1;
    dTcen_dVg = -Tcen * T2 / T1;
    dTcen_dVd = dTcen_dVg * dVgsteff_dVd;
    dTcen_dVb = dTcen_dVg * dVgsteff_dVb;
    dTcen_dVg *= dVgsteff_dVg;
    // Coxeff and CoxWLcen are formed anew for the channel charge. Qac0 and Qsub0 have already used
    // the accumulation values, so this step cannot move up. The new thickness depends on Vgsteff,
    // which brings in a drain slope.
    Ccen = x.epssub / Tcen;
    T0 = Cox / (Cox + Ccen);
    Coxeff = T0 * Ccen;
    T1 = -Ccen / Tcen;
    dCoxeff_dVg = T0 * T0 * T1;
    const double dCoxeff_dVd = dCoxeff_dVg * dTcen_dVd;
    dCoxeff_dVb = dCoxeff_dVg * dTcen_dVb;
    dCoxeff_dVg *= dTcen_dVg;
    CoxWLcen = CoxWL * Coxeff / coxe;

    const double VdsatCV = VgDP / AbulkCV;
    const VdseffCv v = EffectiveDrainCv(VdsatCV, dVgDP_dVg / AbulkCV, -VdsatCV * dAbulkCV_dVb / AbulkCV, Vds);
    const double VdseffCV = v.v;
    T0 = AbulkCV * VdseffCV;
    T1 = VgDP;
    T2 = 12.0 * (T1 - 0.5 * T0 + 1.0e-20);
    T3 = T0 / T2;
    double T4 = 1.0 - 12.0 * T3 * T3;
    double T5 = AbulkCV * (6.0 * T0 * (4.0 * T1 - T0) / (T2 * T2) - 0.5);
    double T6 = T5 * VdseffCV / AbulkCV;
    *qgate = CoxWLcen * (T1 - T0 * (0.5 - T3));
    QovCox = *qgate / Coxeff;
    double Cgg1 = CoxWLcen * (T4 * dVgDP_dVg + T5 * v.g);
    const double Cgd1 = CoxWLcen * T5 * v.d + Cgg1 * dVgsteff_dVd + QovCox * dCoxeff_dVd;
    const double Cgb1 =
        CoxWLcen * (T5 * v.b + T6 * dAbulkCV_dVb) + Cgg1 * dVgsteff_dVb + QovCox * dCoxeff_dVb;
    Cgg1 = Cgg1 * dVgsteff_dVg + QovCox * dCoxeff_dVg;
    double T7 = 1.0 - AbulkCV;
    const double T8 = T2 * T2;
    const double T9 = 12.0 * T7 * T0 * T0 / (T8 * AbulkCV);
    const double T10 = T9 * dVgDP_dVg;
    const double T11 = -T7 * T5 / AbulkCV;
    const double T12 = -(T9 * T1 / AbulkCV + VdseffCV * (0.5 - T0 / T2));
    *qbulk = CoxWLcen * T7 * (0.5 * VdseffCV - T0 * VdseffCV / T2);
    QovCox = *qbulk / Coxeff;
    double Cbg1 = CoxWLcen * (T10 + T11 * v.g);
    const double Cbd1 = CoxWLcen * T11 * v.d + Cbg1 * dVgsteff_dVd + QovCox * dCoxeff_dVd;
    const double Cbb1 =
        CoxWLcen * (T11 * v.b + T12 * dAbulkCV_dVb) + Cbg1 * dVgsteff_dVb + QovCox * dCoxeff_dVb;
    Cbg1 = Cbg1 * dVgsteff_dVg + QovCox * dCoxeff_dVg;
    if (xpart > 0.5) {
      // The partitions repeat those of CAPMOD 1, with VgDP in place of Vgsteff and CoxWLcen in
      // place of CoxWL. Here T2 still has the factor 12; it is doubled only afterwards for the
      // slopes.
      qsrc = -CoxWLcen * (T1 / 2.0 + T0 / 4.0 - 0.5 * T0 * T0 / T2);
      QovCox = qsrc / Coxeff;
      T2 += T2;
      T3 = T2 * T2;
      T7 = -(0.25 - 12.0 * T0 * (4.0 * T1 - T0) / T3);
      T4 = -(0.5 + 24.0 * T0 * T0 / T3) * dVgDP_dVg;
      T5 = T7 * AbulkCV;
      T6 = T7 * VdseffCV;
      Csg = CoxWLcen * (T4 + T5 * v.g);
      Csd = CoxWLcen * T5 * v.d + Csg * dVgsteff_dVd + QovCox * dCoxeff_dVd;
      Csb = CoxWLcen * (T5 * v.b + T6 * dAbulkCV_dVb) + Csg * dVgsteff_dVb + QovCox * dCoxeff_dVb;
      Csg = Csg * dVgsteff_dVg + QovCox * dCoxeff_dVg;
    } else if (xpart < 0.5) {
      T2 = T2 / 12.0;
      T3 = 0.5 * CoxWLcen / (T2 * T2);
      T4 = T1 * (2.0 * T0 * T0 / 3.0 + T1 * (T1 - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0;
      qsrc = -T3 * T4;
      QovCox = qsrc / Coxeff;
      const double T8b = 4.0 / 3.0 * T1 * (T1 - T0) + 0.4 * T0 * T0;
      T5 = -2.0 * qsrc / T2 - T3 * (T1 * (3.0 * T1 - 8.0 * T0 / 3.0) + 2.0 * T0 * T0 / 3.0);
      T6 = AbulkCV * (qsrc / T2 + T3 * T8b);
      T7 = T6 * VdseffCV / AbulkCV;
      Csg = T5 * dVgDP_dVg + T6 * v.g;
      Csd = Csg * dVgsteff_dVd + T6 * v.d + QovCox * dCoxeff_dVd;
      Csb = Csg * dVgsteff_dVb + T6 * v.b + T7 * dAbulkCV_dVb + QovCox * dCoxeff_dVb;
      Csg = Csg * dVgsteff_dVg + QovCox * dCoxeff_dVg;
    } else {
      qsrc = -0.5 * *qgate;
      Csg = -0.5 * Cgg1;
      Csd = -0.5 * Cgd1;
      Csb = -0.5 * Cgb1;
    }
    *qgate += Qac0 + Qsub0 - *qbulk;
    *qbulk -= (Qac0 + Qsub0);
    *qdrn = -(*qgate + *qbulk + qsrc);
    // The bulk slopes must be finished first, because the gate slopes subtract them just as the
    // gate charge subtracted the bulk charge.
    Cbg = Cbg1 - dQac0_dVg - dQsub0_dVg;
    Cbd = Cbd1 - dQsub0_dVd;
    Cbb = Cbb1 - dQac0_dVb - dQsub0_dVb;
    Cgg = Cgg1 - Cbg;
    Cgd = Cgd1 - Cbd;
    Cgb = Cgb1 - Cbb;
  }
  // Converts the body terms to the actual body voltage. This has to come before StoreCapacitances,
  // which derives the source and drain entries from sums containing them; scaling later would
  // break the zero sums.
  Cgb *= x.dVbseff_dVb;
  Cbb *= x.dVbseff_dVb;
  Csb *= x.dVbseff_dVb;
  StoreCapacitances(e, Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb);
}

// One junction's depletion charge and capacitance (bottom, sidewall and
// gate-edge parts).
void JunctionCharge(double v, const double (&c0)[3], const double (&pb)[3], const double (&mj)[3], double* q,
                    double* cap) {
  if (v == 0.0) {
    *q = 0.0;
    *cap = c0[0] + c0[1] + c0[2];
    return;
  }
  // Under reverse bias the depletion law applies. For v = -3, pb = 1 and mj = 0.5, arg is 4 and
  // sarg 0.5, so a part has the charge -2 * c0 and the capacitance 0.5 * c0.
  if (v < 0.0) {
    *q = 0.0;
    *cap = 0.0;
    // The gate-edge sidewall takes the sidewall's potential and grading
    // unless given its own: its power is then the sidewall's, not taken
    // again.
    int last = -1;
    double lastSarg = 0.0;
    for (int k = 0; k < 3; ++k) {
      // A part without positive capacitance is skipped and does not update last, so the comparison
      // below is with the last part actually computed.
      if (!(c0[k] > 0.0)) continue;
      const double arg = 1.0 - v / pb[k];
      const double sarg = last >= 0 && pb[k] == pb[last] && mj[k] == mj[last] ? lastSarg
                          : mj[k] == 0.5                                      ? 1.0 / std::sqrt(arg)
                                         : std::exp(-mj[k] * std::log(arg));
      last = k;
      lastSarg = sarg;
      *q += pb[k] * c0[k] * (1.0 - arg * sarg) / (1.0 - mj[k]);
      *cap += c0[k] * sarg;
    }
    return;
  }
  // Under forward bias the capacitance continues as a straight line, since the depletion law would
  // diverge at v = pb. With c0 = 1, mj = 0.5, pb = 1 and v = 0.4, the capacitance is 1.2 and the
  // charge 0.44. Value and slope match the reverse side at zero.
  const double t0 = c0[0] + c0[1] + c0[2];
  const double t1 = v * (c0[0] * mj[0] / pb[0] + c0[1] * mj[1] / pb[1] + c0[2] * mj[2] / pb[2]);
  *q = v * (t0 + 0.5 * t1);
  *cap = t0 + t1;
}

}  // namespace

// Runs the selected charge model, then completes the 4 by 4 capacitance set and the source charge.
// The output qcheq is written only when a charge-deficit option is on; otherwise the caller's
// value stays as it was.
[[gnu::flatten]] void Bsim4IntrinsicCharges(const Bsim4Context& c, const Bsim4Intermediate& x,
                                            double* qcheq) {
  CBSim4Device& d = c.d;
  Bsim4Evaluation& e = d.eval;
  double qgate = 0, qbulk = 0, qdrn = 0;
  if (c.m[CAPMOD] == 0.0)
    LongChannelCharges(c, x, &qgate, &qbulk, &qdrn);
  else
    ShortChannelCharges(c, x, &qgate, &qbulk, &qdrn);
  // The source row comes from the column sums and the body column from the row sums. The last
  // entry, csbb, needs the three body-column values above it, so the order is fixed.
  e.csgb = -e.cggb - e.cdgb - e.cbgb;
  e.csdb = -e.cgdb - e.cddb - e.cbdb;
  e.cssb = -e.cgsb - e.cdsb - e.cbsb;
  e.cgbb = -e.cgdb - e.cggb - e.cgsb;
  e.cdbb = -e.cddb - e.cdgb - e.cdsb;
  e.cbbb = -e.cbgb - e.cbdb - e.cbsb;
  e.csbb = -e.cgbb - e.cdbb - e.cbbb;
  e.qgate = qgate;
  e.qbulk = qbulk;
  e.qdrn = qdrn;
  e.qsrc = -(qgate + qbulk + qdrn);
  if (d.trnqsMod || d.acnqsMod) {
    // The channel charge is minus gate plus bulk, that is the drain and source charges together,
    // and its four slopes are built the same way.
    e.qchqs = *qcheq = -(qbulk + qgate);
    e.cqgb = -(e.cggb + e.cbgb);
    e.cqdb = -(e.cgdb + e.cbdb);
    e.cqsb = -(e.cgsb + e.cbsb);
    e.cqbb = -(e.cqgb + e.cqdb + e.cqsb);
    const double CoxWL = c.m[kB4ModelCoxe] * d.weffCV * d.size.nf * d.leffCV;
    // gcrg over the oxide capacitance is a rate, so gcrg must be evaluated before this call. With
    // 1e-3 S and 1e-15 F it is 1e12 per second and taunet is 1e-12 s, the lag time the
    // small-signal entries use.
    const double T1 = e.gcrg / CoxWL;
    e.gtau = T1 * kB4NqsScale;
    if (d.acnqsMod) e.taunet = 1.0 / T1;
  }
}

[[gnu::flatten]] void Bsim4JunctionCharges(const Bsim4Context& c, double vbs_jct, double vbd_jct, double* qbs,
                                           double* qbd) {
  const double* m = c.m;
  CBSim4Device& d = c.d;
  const double wnf = d.weffCJ * d.size.nf;
  // The three arrays of a junction share one order: bottom, sidewall, gate edge. JunctionCharge
  // pairs them by index, so a change of order must be made in the capacitances, potentials and
  // gradings together.
  const double cs[3] = {m[kB4ModelCjs] * d.aseff, m[kB4ModelCjsws] * d.pseff, m[kB4ModelCjswgs] * wnf};
  const double ps[3] = {m[kB4ModelPhiBS], m[kB4ModelPhiBSWS], m[kB4ModelPhiBSWGS]};
  const double ms[3] = {m[MJS], m[MJSWS], m[MJSWGS]};
  const double cd[3] = {m[kB4ModelCjd] * d.adeff, m[kB4ModelCjswd] * d.pdeff, m[kB4ModelCjswgd] * wnf};
  const double pd[3] = {m[kB4ModelPhiBD], m[kB4ModelPhiBSWD], m[kB4ModelPhiBSWGD]};
  const double md[3] = {m[MJD], m[MJSWD], m[MJSWGD]};
  // The charges go back through the pointers, while the capacitances are stored in the evaluation,
  // where the small-signal entries read capbs and capbd.
  JunctionCharge(vbs_jct, cs, ps, ms, qbs, &d.eval.capbs);
  JunctionCharge(vbd_jct, cd, pd, md, qbd, &d.eval.capbd);
}

}  // namespace orvx
