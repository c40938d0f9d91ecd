// Intrinsic charges and capacitances of the BSIM3 3.3 capacitance models:
// the long-channel model (CAPMOD 0), the piecewise short-channel model
// (CAPMOD 1), the smooth model (CAPMOD 2) and the charge-thickness model
// (CAPMOD 3), each with the 0/100, 50/50 and 40/60 partitions.
#include <cmath>

#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/charge_partition.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// Widths in volts that round two corners: kDelta3 in FlatBand, and kDelta4 where the effective
// drain voltage passes from Vds to saturation. Larger values give smoother capacitances but move
// the charges further from the sharp limits.
constexpr double kDelta3 = 0.02, kDelta4 = 0.02;

enum class Partition { Zero100, Fifty50, Forty60 };
// The parameter works as a three-way switch, not as a fraction: 1 gives 0/100, 0 gives 40/60, and
// just the exact value 0.5 gives 50/50.
Partition PartitionOf(double xpart) {
  if (xpart > 0.5) return Partition::Zero100;
  if (xpart < 0.5) return Partition::Forty60;
  return Partition::Fifty50;
}

// The nine capacitances from the gate, bulk and source derivatives by
// terminal (g, d, b).
void StoreCapacitances(Bsim3Charges& r, double Cgg, double Cgd, double Cgb, double Cbg, double Cbd, double Cbb,
                       double Csg, double Csd, double Csb) {
  // Moving all terminals together changes no charge, so the source entry of a row is minus the sum
  // of its g, d and b entries: 3, -1 and -0.5 give cgsb = -1.5. The charges add up to zero, so the
  // drain row is minus the gate, bulk and source rows. Both rules together make cdsb the sum of
  // all nine inputs.
  r.cggb = Cgg;
  r.cgsb = -(Cgg + Cgd + Cgb);
  r.cgdb = Cgd;
  r.cdgb = -(Cgg + Cbg + Csg);
  r.cdsb = Cgg + Cgd + Cgb + Cbg + Cbd + Cbb + Csg + Csd + Csb;
  r.cddb = -(Cgd + Cbd + Csd);
  r.cbgb = Cbg;
  r.cbsb = -(Cbg + Cbd + Cbb);
  r.cbdb = Cbd;
}

// CAPMOD 0: accumulation, depletion and the inversion regions with their
// partitions.
void LongChannel(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias, const Bsim3Channel& c,
                 Bsim3Charges& r) {
  const Bsim3ModelSlots& s = Bsim3Slots();
  const double* p = q.sizeParams.data();
  const double* e = q.derived.data();
  const double Vds = bias.vds, phi = e[kB3Phi], k1ox = e[kB3K1ox];
  double Vbseff, dVbseff_dVb;
  // From zero effective body bias upward, the value is taken back from the channel's surface
  // potential, so that it and its slope stay consistent with the sqrtPhis used in Vth below.
  if (c.vbseff < 0) {
    Vbseff = bias.vbs;
    dVbseff_dVb = 1;
  } else {
    Vbseff = phi - c.phis;
    dVbseff_dVb = -c.dPhis_dVb;
  }
  const double Vfb = p[s.vfbcv];
  // This threshold is built from vfbcv and the body term alone and is separate from c.vth, which
  // the other capacitance models use through the channel data.
  const double Vth = Vfb + phi + k1ox * c.sqrtPhis;
  const double Vgs_eff = c.vgsEff, dVgs_eff_dVg = c.dVgsEff_dVg;
  const double Vgst = Vgs_eff - Vth;
  const double dVth_dVb = k1ox * c.dSqrtPhis_dVb;
  const double CoxWL = model[kB3ModelCox] * q.weffCV * q.leffCV;
  const double Arg1 = Vgs_eff - Vbseff - Vfb;

  // Accumulation: gate and bulk form a plain capacitor and the channel holds no charge. The
  // drain-related capacitances are not written here or in depletion; they keep what the reset in
  // EvaluateBsim3Charges gave them.
  if (Arg1 <= 0) {
    r.qgate = CoxWL * Arg1;
    r.qbulk = -r.qgate;
    r.qdrn = 0;
    r.cggb = CoxWL * dVgs_eff_dVg;
    r.cgsb = CoxWL * (dVbseff_dVb - dVgs_eff_dVg);
    r.cbgb = -CoxWL * dVgs_eff_dVg;
    r.cbsb = -r.cgsb;
    r.qinv = 0;
    return;
  }
  // Depletion: Arg1 is positive by now, so the root is real. With k1ox = 0.6 and Arg1 = 0.16, t1
  // is 0.3, t2 is 0.5 and the gate charge is 0.12 CoxWL. At Arg1 = 0 the charge is zero and the
  // slope t1 / t2 is 1, which joins accumulation without a step.
  if (Vgst <= 0) {
    const double t1 = 0.5 * k1ox, t2 = std::sqrt(t1 * t1 + Arg1);
    r.qgate = CoxWL * k1ox * (t2 - t1);
    r.qbulk = -r.qgate;
    r.qdrn = 0;
    const double t0 = CoxWL * t1 / t2;
    r.cggb = t0 * dVgs_eff_dVg;
    r.cgsb = t0 * (dVbseff_dVb - dVgs_eff_dVg);
    r.cbgb = -r.cggb;
    r.cbsb = -r.cgsb;
    r.qinv = 0;
    return;
  }

  const double third = CoxWL / 3, twoThirds = 2 * third;
  const double AbulkCV = c.abulk0 * e[kB3AbulkCvFactor];
  const double dAbulkCV_dVb = e[kB3AbulkCvFactor] * c.dAbulk0_dVb;
  const double Vdsat = Vgst / AbulkCV;
  const double dVdsat_dVg = dVgs_eff_dVg / AbulkCV;
  const double dVdsat_dVb = -(Vdsat * dAbulkCV_dVb + dVth_dVb) / AbulkCV;
  const Partition part = PartitionOf(model[s.xpart]);

  if (Vds >= Vdsat) {
    // Saturation: the shares of the inversion charge are fixed.
    r.qgate = CoxWL * (Vgs_eff - Vfb - phi - Vdsat / 3);
    // The pinched-off channel holds two thirds of CoxWL * Vgst. The bulk charge then follows from
    // neutrality, and Vds no longer enters any charge, hence the zero drain columns.
    const double qinvSat = -twoThirds * Vgst;
    r.qbulk = -(r.qgate + qinvSat);
    r.cggb = third * (3 - dVdsat_dVg) * dVgs_eff_dVg;
    const double t2 = -third * dVdsat_dVb;
    r.cgsb = -(r.cggb + t2);
    r.cgdb = 0;
    r.cbgb = -(r.cggb - twoThirds * dVgs_eff_dVg);
    const double t3 = -(t2 + twoThirds * dVth_dVb);
    r.cbsb = -(r.cbgb + t3);
    r.cbdb = 0;
    // The 0/100 partition is strictly linear-saturation switched at
    // Vdsat <= Vds; the others at Vds >= Vdsat: the same point.
    const double share = FixedDrainShare(model[s.xpart]);
    r.qdrn = share * qinvSat;
    r.cdgb = -share * twoThirds * dVgs_eff_dVg;
    r.cddb = 0;
    r.cdsb = -(share * twoThirds * dVth_dVb + r.cdgb);
    if (part == Partition::Zero100) r.cdgb = r.cdsb = 0;
    r.qinv = -(r.qgate + r.qbulk);
    return;
  }

  // Linear region.
  const double Alphaz = Vgst / Vdsat;
  // Vds is below Vdsat here, so t1 stays above Vdsat and can be a divisor. At Vds = Vdsat, t2 is
  // 1/3 and t3 is Vds / 3, so the gate charge term 0.5 * (Vds - t3) becomes Vdsat / 3, the same as
  // in saturation.
  const double t1 = 2 * Vdsat - Vds;
  const double t2 = Vds / (3 * t1);
  const double t3 = t2 * Vds;
  const double t9 = 0.25 * CoxWL;
  const double t4 = t9 * Alphaz;
  r.qgate = CoxWL * (Vgs_eff - Vfb - phi - 0.5 * (Vds - t3));
  const double t5 = t3 / t1;
  r.cggb = CoxWL * (1 - t5 * dVdsat_dVg) * dVgs_eff_dVg;
  // The body derivative has no field of its own in the result; it is folded into the source entry
  // so that the row sums to zero.
  const double cgbPart = -CoxWL * t5 * dVdsat_dVb;
  r.cgdb = CoxWL * (t2 - 0.5 + 0.5 * t5);
  r.cgsb = -(r.cggb + r.cgdb + cgbPart);
  const double t6 = 1 / Vdsat;
  const double dAlphaz_dVg = t6 * (1 - Alphaz * dVdsat_dVg);
  const double dAlphaz_dVb = -t6 * (dVth_dVb + Alphaz * dVdsat_dVb);

  if (part == Partition::Zero100) {
    // t7 shapes the drain charge and t8 the source charge. At Vds = 0 both are -2 Vdsat, which
    // gives half of CoxWL * Vgst to each end. At Vds = Vdsat, t7 is 0 and t8 is -8/3 Vdsat, so the
    // source holds the full two thirds, as in saturation.
    double t7 = 2 * Vds - t1 - 3 * t3;
    double t8 = t3 - t1 - 2 * Vds;
    const double t10 = t4 * t8;
    r.qdrn = t4 * t7;
    r.qbulk = -(r.qgate + r.qdrn + t10);
    // From here t7 and t8 are derivatives with respect to Alphaz, since t4 is t9 * Alphaz. The
    // charges above need the unscaled values, so this must follow them.
    t7 *= t9;
    t8 *= t9;
    double u9 = 2 * t4 * (1 - 3 * t5);
    r.cdgb = (t7 * dAlphaz_dVg - u9 * dVdsat_dVg) * dVgs_eff_dVg;
    const double t12 = t7 * dAlphaz_dVb - u9 * dVdsat_dVb;
    r.cddb = t4 * (3 - 6 * t2 - 3 * t5);
    r.cdsb = -(r.cdgb + t12 + r.cddb);
    u9 = 2 * t4 * (1 + t5);
    // b10, b11 and b12 are the source charge derivatives by gate, body and drain, and b0 closes
    // that row. The bulk row is minus the gate, drain and source rows.
    const double b10 = (t8 * dAlphaz_dVg - u9 * dVdsat_dVg) * dVgs_eff_dVg;
    const double b11 = t8 * dAlphaz_dVb - u9 * dVdsat_dVb;
    const double b12 = t4 * (2 * t2 + t5 - 1);
    const double b0 = -(b10 + b11 + b12);
    r.cbgb = -(r.cggb + r.cdgb + b10);
    r.cbdb = -(r.cgdb + r.cddb + b12);
    r.cbsb = -(r.cgsb + r.cdsb + b0);
  } else if (part == Partition::Forty60) {
    // At Vds = Vdsat this polynomial is 3.2 Vdsat squared and t7 becomes -3.2/3 Vdsat, so the
    // drain charge is -0.267 CoxWL * Vgst: 40 percent of the two thirds held in saturation. At Vds
    // = 0 it is half of the channel charge.
    const double u6 = 8 * Vdsat * Vdsat - 6 * Vdsat * Vds + 1.2 * Vds * Vds;
    const double t8 = t2 / t1;
    double t7 = Vds - t1 - t8 * u6;
    r.qdrn = t4 * t7;
    t7 *= t9;
    const double tmp = t8 / t1;
    const double tmp1 = t4 * (2 - 4 * tmp * u6 + t8 * (16 * Vdsat - 6 * Vds));
    r.cdgb = (t7 * dAlphaz_dVg - tmp1 * dVdsat_dVg) * dVgs_eff_dVg;
    double t10 = t7 * dAlphaz_dVb - tmp1 * dVdsat_dVb;
    r.cddb = t4 * (2 - (1 / (3 * t1 * t1) + 2 * tmp) * u6 + t8 * (6 * Vdsat - 2.4 * Vds));
    r.cdsb = -(r.cdgb + t10 + r.cddb);
    // t4 * u7 is the size of the whole inversion charge, drain and source together. The source
    // derivatives below come from this total less the drain part.
    double u7 = 2 * (t1 + t3);
    r.qbulk = -(r.qgate - t4 * u7);
    u7 *= t9;
    const double u0 = 4 * t4 * (1 - t5);
    const double t12 = (-u7 * dAlphaz_dVg - r.cdgb - u0 * dVdsat_dVg) * dVgs_eff_dVg;
    const double t11 = -u7 * dAlphaz_dVb - t10 - u0 * dVdsat_dVb;
    // t10 held the body derivative of the drain charge, which t11 has just used. It now becomes
    // the drain derivative of the source charge, so these two lines cannot change places.
    t10 = -4 * t4 * (t2 - 0.5 + 0.5 * t5) - r.cddb;
    const double rest = -(t10 + t11 + t12);
    r.cbgb = -(r.cggb + r.cdgb + t12);
    r.cbdb = -(r.cgdb + r.cddb + t10);
    r.cbsb = -(r.cgsb + r.cdsb + rest);
  } else {
    // Source and drain carry equal charge here, so the bulk row needs just the gate row and twice
    // the drain row.
    double t7 = t1 + t3;
    r.qdrn = -t4 * t7;
    r.qbulk = -(r.qgate + r.qdrn + r.qdrn);
    t7 *= t9;
    const double u0 = t4 * (2 * t5 - 2);
    r.cdgb = (u0 * dVdsat_dVg - t7 * dAlphaz_dVg) * dVgs_eff_dVg;
    const double t12 = u0 * dVdsat_dVb - t7 * dAlphaz_dVb;
    r.cddb = t4 * (1 - 2 * t2 - t5);
    r.cdsb = -(r.cdgb + t12 + r.cddb);
    r.cbgb = -(r.cggb + 2 * r.cdgb);
    r.cbdb = -(r.cgdb + 2 * r.cddb);
    r.cbsb = -(r.cgsb + 2 * r.cdsb);
  }
  r.qinv = -(r.qgate + r.qbulk);
}

// The CV overdrive shared by CAPMOD 1-3.
struct CvOverdrive {
  // The overdrive and its derivatives by gate, drain and body voltage. The body derivative is by
  // the effective body bias; ShortChannel applies the factor to the real one at its end.
  double v, dg, dd, db;
};
// The overdrive is t0 * log(1 + exp(arg)): close to vgst - voffcv well above threshold and
// decaying exponentially below it. At arg = 0 it is 0.693 t0 and its slope by vgst is one half.
CvOverdrive CvVgsteff(const CMosfetRecord& q, const double* model, const Bsim3Channel& c) {
  const Bsim3ModelSlots& s = Bsim3Slots();
  const double* p = q.sizeParams.data();
  const double Vtm = model[kB3ModelVtm];
  const double noff = c.n * p[s.noff];
  const double dnoff_dVd = p[s.noff] * c.dn_dVd, dnoff_dVb = p[s.noff] * c.dn_dVb;
  const double t0 = Vtm * noff;
  const double voffcv = p[s.voffcv];
  const double arg = (c.vgst - voffcv) / t0;
  CvOverdrive o{};
  // For a large argument the logarithm equals arg itself, so t0 cancels and the overdrive is
  // linear. Taking this limit directly keeps the exponential from overflowing.
  if (arg > kB3ExpThreshold) {
    o = {c.vgst - voffcv, c.dVgsEff_dVg, -c.dVth_dVd, -c.dVth_dVb};
  } else if (arg < -kB3ExpThreshold) {
    // The exponential is held at a fixed floor, so the gate slope is zero and the drain and body
    // slopes come through noff alone.
    o.v = t0 * std::log(1 + kB3MinExp);
    o.dg = 0;
    o.dd = o.v / noff * dnoff_dVd;
    o.db = o.v / noff * dnoff_dVb;
  } else {
    const double ex = std::exp(arg);
    o.v = t0 * std::log(1 + ex);
    const double dg = ex / (1 + ex);
    // Two effects add up: noff changes the argument of the exponential and also the factor t0 in
    // front of the logarithm. dg must still be the bare slope here; the gate factor is applied
    // last.
    o.dd = -dg * (c.dVth_dVd + (c.vgst - voffcv) / noff * dnoff_dVd) + o.v / noff * dnoff_dVd;
    o.db = -dg * (c.dVth_dVb + (c.vgst - voffcv) / noff * dnoff_dVb) + o.v / noff * dnoff_dVb;
    o.dg = dg * c.dVgsEff_dVg;
  }
  return o;
}

// The accumulation/depletion effective flat-band voltage of CAPMOD 2/3.
void FlatBand(double vfbzb, double Vgs_eff, double dVgs_eff_dVg, double VbseffCV, double dVbseffCV_dVb,
              double* vfbeff, double* dg, double* db) {
  // A smooth minimum of vfbzb and the gate-to-bulk voltage. With vfbzb = -0.9 and a gate-to-bulk
  // voltage of 1.08, v3 is -2 and the result is about -0.909, just under vfbzb. For a strongly
  // negative gate, v3 is large and the result follows the gate voltage.
  const double v3 = vfbzb - Vgs_eff + VbseffCV - kDelta3;
  // The sign is chosen so that the term added to the square is not negative for either sign of
  // vfbzb, which keeps the root real.
  const double t0 = vfbzb <= 0 ? std::sqrt(v3 * v3 - 4 * kDelta3 * vfbzb) : std::sqrt(v3 * v3 + 4 * kDelta3 * vfbzb);
  const double t1 = 0.5 * (1 + v3 / t0);
  *vfbeff = vfbzb - 0.5 * (v3 + t0);
  *dg = t1 * dVgs_eff_dVg;
  *db = -t1 * dVbseffCV_dVb;
}

// All three models here build gate, bulk and source derivatives by gate, drain and effective body
// bias. The source charge sets the partition, the drain charge follows from neutrality, and the
// body columns are scaled by dVbseff_dVb once, just before StoreCapacitances.
void ShortChannel(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias, const Bsim3Channel& c,
                  int capmod, Bsim3Charges& r) {
  const Bsim3ModelSlots& s = Bsim3Slots();
  const double* p = q.sizeParams.data();
  const double* e = q.derived.data();
  const double Vds = bias.vds, phi = e[kB3Phi], k1ox = e[kB3K1ox], Vtm = model[kB3ModelVtm];
  const double Vgs_eff = c.vgsEff, dVgs_eff_dVg = c.dVgsEff_dVg;
  double VbseffCV, dVbseffCV_dVb;
  if (c.vbseff < 0) {
    VbseffCV = c.vbseff;
    dVbseffCV_dVb = 1;
  } else {
    VbseffCV = phi - c.phis;
    dVbseffCV_dVb = -c.dPhis_dVb;
  }
  const double CoxWL = model[kB3ModelCox] * q.weffCV * q.leffCV;
  const CvOverdrive o = CvVgsteff(q, model, c);
  const double Vgsteff = o.v, dVgsteff_dVg = o.dg, dVgsteff_dVd = o.dd, dVgsteff_dVb = o.db;
  const double AbulkCV = c.abulk0 * e[kB3AbulkCvFactor];
  const double dAbulkCV_dVb = e[kB3AbulkCvFactor] * c.dAbulk0_dVb;
  const double vfbzb = e[kB3Vfbzb];
  const Partition part = PartitionOf(model[s.xpart]);
  const double dVbseff_dVb = c.dVbseff_dVb;
  double qsrc, Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb;

  if (capmod == 1) {
    // Subtracting Vgsteff stops the depletion charge from growing once inversion takes up further
    // gate voltage.
    const double Arg1 = Vgs_eff - VbseffCV - vfbzb - Vgsteff;
    if (Arg1 <= 0) {
      r.qgate = CoxWL * Arg1;
      Cgg = CoxWL * (dVgs_eff_dVg - dVgsteff_dVg);
      Cgd = -CoxWL * dVgsteff_dVd;
      Cgb = -CoxWL * (dVbseffCV_dVb + dVgsteff_dVb);
    } else {
      const double t0 = 0.5 * k1ox, t1 = std::sqrt(t0 * t0 + Arg1), t2 = CoxWL * t0 / t1;
      r.qgate = CoxWL * k1ox * (t1 - t0);
      Cgg = t2 * (dVgs_eff_dVg - dVgsteff_dVg);
      Cgd = -t2 * dVgsteff_dVd;
      Cgb = -t2 * (dVbseffCV_dVb + dVgsteff_dVb);
    }
    r.qbulk = -r.qgate;
    Cbg = -Cgg;
    Cbd = -Cgd;
    Cbb = -Cgb;
    const double third = CoxWL / 3, twoThirds = 2 * third;
    const double VdsatCV = Vgsteff / AbulkCV;
    // Saturation: the gate gains CoxWL * (Vgsteff - VdsatCV / 3) and the bulk a third of CoxWL *
    // (VdsatCV - Vgsteff). Their sum, two thirds of CoxWL * Vgsteff, balances the channel charge.
    if (VdsatCV < Vds) {
      const double dVdsatCV_dVg = 1 / AbulkCV;
      const double dVdsatCV_dVb = -VdsatCV * dAbulkCV_dVb / AbulkCV;
      double t0 = Vgsteff - VdsatCV / 3, dT0_dVg = 1 - dVdsatCV_dVg / 3, dT0_dVb = -dVdsatCV_dVb / 3;
      r.qgate += CoxWL * t0;
      double Cgg1 = CoxWL * dT0_dVg;
      const double Cgb1 = CoxWL * dT0_dVb + Cgg1 * dVgsteff_dVb;
      const double Cgd1 = Cgg1 * dVgsteff_dVd;
      // Until this line Cgg1 is the slope per volt of Vgsteff, the form that Cgb1 and Cgd1 need
      // for their chain rule. Scaling it earlier would put the gate factor into the drain and body
      // columns. The same order holds for the bulk and source terms in all three models.
      Cgg1 *= dVgsteff_dVg;
      Cgg += Cgg1;
      Cgb += Cgb1;
      Cgd += Cgd1;
      t0 = VdsatCV - Vgsteff;
      dT0_dVg = dVdsatCV_dVg - 1;
      dT0_dVb = dVdsatCV_dVb;
      r.qbulk += third * t0;
      double Cbg1 = third * dT0_dVg;
      const double Cbb1 = third * dT0_dVb + Cbg1 * dVgsteff_dVb;
      const double Cbd1 = Cbg1 * dVgsteff_dVd;
      Cbg1 *= dVgsteff_dVg;
      Cbg += Cbg1;
      Cbb += Cbb1;
      Cbd += Cbd1;
      // The source takes all, 60 percent or half of the two-thirds channel charge: 2/3, 0.4 or 1/3
      // of CoxWL * Vgsteff.
      const double share = part == Partition::Zero100 ? -twoThirds : part == Partition::Forty60 ? -0.4 * CoxWL
                                                                                               : -third;
      qsrc = share * Vgsteff;
      Csg = share * dVgsteff_dVg;
      Csb = share * dVgsteff_dVb;
      Csd = share * dVgsteff_dVd;
    } else {
      const double t0 = AbulkCV * Vds;
      // The small constant keeps the divisor from being zero when Vgsteff and Vds are both zero.
      // At Vds = VdsatCV, t1 is 6 Vgsteff and t3 is Vds / 6, so the gate charge meets the
      // saturation branch.
      double t1 = 12 * (Vgsteff - 0.5 * t0 + 1e-20);
      const double t2 = Vds / t1;
      const double t3 = t0 * t2;
      const double dT3_dVg = -12 * t2 * t2 * AbulkCV;
      const double dT3_dVd = 6 * t0 * (4 * Vgsteff - t0) / t1 / t1 - 0.5;
      const double dT3_dVb = 12 * t2 * t2 * dAbulkCV_dVb * Vgsteff;
      r.qgate += CoxWL * (Vgsteff - 0.5 * Vds + t3);
      double Cgg1 = CoxWL * (1 + dT3_dVg);
      const double Cgb1 = CoxWL * dT3_dVb + Cgg1 * dVgsteff_dVb;
      const double Cgd1 = CoxWL * dT3_dVd + Cgg1 * dVgsteff_dVd;
      Cgg1 *= dVgsteff_dVg;
      Cgg += Cgg1;
      Cgb += Cgb1;
      Cgd += Cgd1;
      r.qbulk += CoxWL * (1 - AbulkCV) * (0.5 * Vds - t3);
      double Cbg1 = -CoxWL * ((1 - AbulkCV) * dT3_dVg);
      const double Cbb1 =
          -CoxWL * ((1 - AbulkCV) * dT3_dVb + (0.5 * Vds - t3) * dAbulkCV_dVb) + Cbg1 * dVgsteff_dVb;
      const double Cbd1 = -CoxWL * (1 - AbulkCV) * dT3_dVd + Cbg1 * dVgsteff_dVd;
      Cbg1 *= dVgsteff_dVg;
      Cbg += Cbg1;
      Cbb += Cbb1;
      Cbd += Cbd1;
      if (part == Partition::Zero100) {
        t1 = t1 + t1;
        qsrc = -CoxWL * (0.5 * Vgsteff + 0.25 * t0 - t0 * t0 / t1);
        Csg = -CoxWL * (0.5 + 24 * t0 * Vds / t1 / t1 * AbulkCV);
        Csb = -CoxWL * (0.25 * Vds * dAbulkCV_dVb - 12 * t0 * Vds / t1 / t1 * (4 * Vgsteff - t0) * dAbulkCV_dVb) +
              Csg * dVgsteff_dVb;
        Csd = -CoxWL * (0.25 * AbulkCV - 12 * AbulkCV * t0 / t1 / t1 * (4 * Vgsteff - t0)) + Csg * dVgsteff_dVd;
        Csg *= dVgsteff_dVg;
      } else if (part == Partition::Forty60) {
        // Undoes the factor 12, leaving Vgsteff - t0 / 2. At saturation t0 equals Vgsteff, u3 is
        // 0.2 Vgsteff cubed and u2 is 2 CoxWL / Vgsteff squared, so the source holds 0.4 CoxWL *
        // Vgsteff, matching the share above.
        t1 = t1 / 12;
        const double u2 = 0.5 * CoxWL / (t1 * t1);
        const double u3 = Vgsteff * (2 * t0 * t0 / 3 + Vgsteff * (Vgsteff - 4 * t0 / 3)) - 2 * t0 * t0 * t0 / 15;
        qsrc = -u2 * u3;
        const double u4 = 4.0 / 3 * Vgsteff * (Vgsteff - t0) + 0.4 * t0 * t0;
        Csg = -2 * qsrc / t1 - u2 * (Vgsteff * (3 * Vgsteff - 8 * t0 / 3) + 2 * t0 * t0 / 3);
        Csb = (qsrc / t1 * Vds + u2 * u4 * Vds) * dAbulkCV_dVb + Csg * dVgsteff_dVb;
        Csd = (qsrc / t1 + u2 * u4) * AbulkCV + Csg * dVgsteff_dVd;
        Csg *= dVgsteff_dVg;
      } else {
        // The accumulation and depletion parts are opposite in gate and bulk and cancel in this
        // sum, so half of it is half of the channel charge.
        qsrc = -0.5 * (r.qgate + r.qbulk);
        Csg = -0.5 * (Cgg1 + Cbg1);
        Csb = -0.5 * (Cgb1 + Cbb1);
        Csd = -0.5 * (Cgd1 + Cbd1);
      }
    }
    Cgb *= dVbseff_dVb;
    Cbb *= dVbseff_dVb;
    Csb *= dVbseff_dVb;
    r.qdrn = -(r.qgate + r.qbulk + qsrc);
    StoreCapacitances(r, Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb);
    r.qinv = -(r.qgate + r.qbulk);
    return;
  }

  double Vfbeff, dVfbeff_dVg, dVfbeff_dVb;
  FlatBand(vfbzb, Vgs_eff, dVgs_eff_dVg, VbseffCV, dVbseffCV_dVb, &Vfbeff, &dVfbeff_dVg, &dVfbeff_dVb);

  if (capmod == 2) {
    const double Qac0 = CoxWL * (Vfbeff - vfbzb);
    const double dQac0_dVg = CoxWL * dVfbeff_dVg, dQac0_dVb = CoxWL * dVfbeff_dVb;
    const double t0 = 0.5 * k1ox;
    double t3 = Vgs_eff - Vfbeff - VbseffCV - Vgsteff;
    double t1, t2;
    // Without a body effect there is no depletion charge, and this case avoids dividing by k1ox.
    // For negative t3 the next case continues the square root along its tangent at zero, so charge
    // and slope stay continuous.
    if (k1ox == 0) {
      t1 = t2 = 0;
    } else if (t3 < 0) {
      t1 = t0 + t3 / k1ox;
      t2 = CoxWL;
    } else {
      t1 = std::sqrt(t0 * t0 + t3);
      t2 = CoxWL * t0 / t1;
    }
    const double Qsub0 = CoxWL * k1ox * (t1 - t0);
    const double dQsub0_dVg = t2 * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg);
    const double dQsub0_dVd = -t2 * dVgsteff_dVd;
    const double dQsub0_dVb = -t2 * (dVfbeff_dVb + dVbseffCV_dVb + dVgsteff_dVb);

    const double VdsatCV = Vgsteff / AbulkCV;
    // VdseffCV is a smooth minimum of Vds and VdsatCV. One set of charge formulas then covers the
    // linear and saturation regions, with VdseffCV in the place Vds has in CAPMOD 1.
    const double V4 = VdsatCV - Vds - kDelta4;
    // The magnitude under the root keeps it real for any bias.
    const double r0 = std::sqrt(std::fabs(V4 * V4 + 4 * kDelta4 * VdsatCV));
    double VdseffCV = VdsatCV - 0.5 * (V4 + r0);
    const double u1 = 0.5 * (1 + V4 / r0), u2 = kDelta4 / r0;
    const double u3 = (1 - u1 - u2) / AbulkCV;
    double dVdseffCV_dVg = u3, dVdseffCV_dVd = u1, dVdseffCV_dVb = -u3 * VdsatCV * dAbulkCV_dVb;
    if (Vds == 0) {
      // At zero Vds the root equals VdsatCV + kDelta4 and the formula cancels to zero; the
      // assignment removes any rounding residue.
      VdseffCV = 0;
      dVdseffCV_dVg = dVdseffCV_dVd = dVdseffCV_dVb = 0;
    }
    const double a0 = AbulkCV * VdseffCV;
    double a1 = 12 * (Vgsteff - 0.5 * a0 + 1e-20);
    const double a2 = VdseffCV / a1;
    const double a3 = a0 * a2;
    // a4, a5 and a6 are the slopes of the gate charge by Vgsteff, VdseffCV and AbulkCV. They are
    // turned into the bulk slopes further down, so the gate capacitances must be finished first.
    double a4 = 1 - 12 * a2 * a2 * AbulkCV;
    double a5 = 6 * a0 * (4 * Vgsteff - a0) / (a1 * a1) - 0.5;
    double a6 = 12 * a2 * a2 * Vgsteff;
    const double qinoi = -CoxWL * (Vgsteff - 0.5 * a0 + AbulkCV * a3);
    r.qgate = CoxWL * (Vgsteff - 0.5 * VdseffCV + a3);
    double Cgg1 = CoxWL * (a4 + a5 * dVdseffCV_dVg);
    const double Cgd1 = CoxWL * a5 * dVdseffCV_dVd + Cgg1 * dVgsteff_dVd;
    const double Cgb1 = CoxWL * (a5 * dVdseffCV_dVb + a6 * dAbulkCV_dVb) + Cgg1 * dVgsteff_dVb;
    Cgg1 *= dVgsteff_dVg;
    const double a7 = 1 - AbulkCV;
    r.qbulk = CoxWL * a7 * (0.5 * VdseffCV - a3);
    a4 = -a7 * (a4 - 1);
    a5 = -a7 * a5;
    a6 = -(a7 * a6 + (0.5 * VdseffCV - a3));
    double Cbg1 = CoxWL * (a4 + a5 * dVdseffCV_dVg);
    const double Cbd1 = CoxWL * a5 * dVdseffCV_dVd + Cbg1 * dVgsteff_dVd;
    const double Cbb1 = CoxWL * (a5 * dVdseffCV_dVb + a6 * dAbulkCV_dVb) + Cbg1 * dVgsteff_dVb;
    Cbg1 *= dVgsteff_dVg;
    if (part == Partition::Zero100) {
      a1 = a1 + a1;
      qsrc = -CoxWL * (0.5 * Vgsteff + 0.25 * a0 - a0 * a0 / a1);
      const double b7 = (4 * Vgsteff - a0) / (a1 * a1);
      const double b4 = -(0.5 + 24 * a0 * a0 / (a1 * a1));
      const double b5 = -(0.25 * AbulkCV - 12 * AbulkCV * a0 * b7);
      const double b6 = -(0.25 * VdseffCV - 12 * a0 * VdseffCV * b7);
      Csg = CoxWL * (b4 + b5 * dVdseffCV_dVg);
      Csd = CoxWL * b5 * dVdseffCV_dVd + Csg * dVgsteff_dVd;
      Csb = CoxWL * (b5 * dVdseffCV_dVb + b6 * dAbulkCV_dVb) + Csg * dVgsteff_dVb;
      Csg *= dVgsteff_dVg;
    } else if (part == Partition::Forty60) {
      a1 = a1 / 12;
      const double b2 = 0.5 * CoxWL / (a1 * a1);
      const double b3 = Vgsteff * (2 * a0 * a0 / 3 + Vgsteff * (Vgsteff - 4 * a0 / 3)) - 2 * a0 * a0 * a0 / 15;
      qsrc = -b2 * b3;
      const double b7 = 4.0 / 3 * Vgsteff * (Vgsteff - a0) + 0.4 * a0 * a0;
      const double b4 = -2 * qsrc / a1 - b2 * (Vgsteff * (3 * Vgsteff - 8 * a0 / 3) + 2 * a0 * a0 / 3);
      const double b5 = (qsrc / a1 + b2 * b7) * AbulkCV;
      const double b6 = qsrc / a1 * VdseffCV + b2 * b7 * VdseffCV;
      Csg = b4 + b5 * dVdseffCV_dVg;
      Csd = b5 * dVdseffCV_dVd + Csg * dVgsteff_dVd;
      Csb = b5 * dVdseffCV_dVb + b6 * dAbulkCV_dVb + Csg * dVgsteff_dVb;
      Csg *= dVgsteff_dVg;
    } else {
      qsrc = -0.5 * (r.qgate + r.qbulk);
      Csg = -0.5 * (Cgg1 + Cbg1);
      Csb = -0.5 * (Cgb1 + Cbb1);
      Csd = -0.5 * (Cgd1 + Cbd1);
    }
    // The accumulation and depletion charges go to the gate and, with opposite sign, to the bulk,
    // so the channel charge and its partition are unaffected.
    r.qgate += Qac0 + Qsub0;
    r.qbulk -= Qac0 + Qsub0;
    r.qdrn = -(r.qgate + r.qbulk + qsrc);
    Cgg = dQac0_dVg + dQsub0_dVg + Cgg1;
    Cgd = dQsub0_dVd + Cgd1;
    Cgb = dQac0_dVb + dQsub0_dVb + Cgb1;
    Cbg = Cbg1 - dQac0_dVg - dQsub0_dVg;
    Cbd = Cbd1 - dQsub0_dVd;
    Cbb = Cbb1 - dQac0_dVb - dQsub0_dVb;
    Cgb *= dVbseff_dVb;
    Cbb *= dVbseff_dVb;
    Csb *= dVbseff_dVb;
    StoreCapacitances(r, Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb);
    r.qinv = qinoi;
    return;
  }

  // CAPMOD 3: the charge-thickness model.
  const double Cox = model[kB3ModelCox];
  // This scaled thickness serves as a divisor in the two centroid expressions and is doubled
  // before the second. The smoothing width below uses the unscaled model value.
  double Tox = 1e8 * model[s.tox];
  const double ldeb = e[kB3Ldeb], acde = p[s.acde];
  double Tcen, dTcen_dVg, dTcen_dVb;
  {
    const double t0 = (Vgs_eff - VbseffCV - vfbzb) / Tox;
    const double dT0_dVg = dVgs_eff_dVg / Tox, dT0_dVb = -dVbseffCV_dVb / Tox;
    const double x = t0 * acde;
    if (-kB3ExpThreshold < x && x < kB3ExpThreshold) {
      Tcen = ldeb * std::exp(x);
      dTcen_dVg = acde * Tcen;
      dTcen_dVb = dTcen_dVg * dT0_dVb;
      dTcen_dVg *= dT0_dVg;
    } else if (x <= -kB3ExpThreshold) {
      Tcen = ldeb * kB3MinExp;
      dTcen_dVg = dTcen_dVb = 0;
    } else {
      Tcen = ldeb * kB3MaxExp;
      dTcen_dVg = dTcen_dVb = 0;
    }
    // Limits the centroid smoothly to ldeb. A raw value of 0 stays 0, because the root is then
    // ldeb + link, and a very large one approaches ldeb.
    const double link = 1e-3 * model[s.tox];
    const double v3 = ldeb - Tcen - link;
    const double v4 = std::sqrt(v3 * v3 + 4 * link * ldeb);
    Tcen = ldeb - 0.5 * (v3 + v4);
    const double t1 = 0.5 * (1 + v3 / v4);
    dTcen_dVg *= t1;
    dTcen_dVb *= t1;
  }
  double Ccen = kB3EpsSi / Tcen;
  // The oxide and the charge layer act as capacitors in series: if Ccen equals Cox, Coxeff is half
  // of Cox.
  double t2 = Cox / (Cox + Ccen);
  double Coxeff = t2 * Ccen;
  double t3 = -Ccen / Tcen;
  double dCoxeff_dVg = t2 * t2 * t3;
  double dCoxeff_dVb = dCoxeff_dVg * dTcen_dVb;
  dCoxeff_dVg *= dTcen_dVg;
  double CoxWLcen = CoxWL * Coxeff / Cox;

  const double Qac0 = CoxWLcen * (Vfbeff - vfbzb);
  // Coxeff itself depends on bias, so each charge also contributes its value per unit of Coxeff
  // times the slope of Coxeff.
  double QovCox = Qac0 / Coxeff;
  const double dQac0_dVg = CoxWLcen * dVfbeff_dVg + QovCox * dCoxeff_dVg;
  const double dQac0_dVb = CoxWLcen * dVfbeff_dVb + QovCox * dCoxeff_dVb;

  double Qsub0, dQsub0_dVg, dQsub0_dVd, dQsub0_dVb;
  {
    const double t0 = 0.5 * k1ox;
    const double x = Vgs_eff - Vfbeff - VbseffCV - Vgsteff;
    double t1, g;
    if (k1ox == 0) {
      t1 = g = 0;
    } else if (x < 0) {
      t1 = t0 + x / k1ox;
      g = CoxWLcen;
    } else {
      t1 = std::sqrt(t0 * t0 + x);
      g = CoxWLcen * t0 / t1;
    }
    Qsub0 = CoxWLcen * k1ox * (t1 - t0);
    QovCox = Qsub0 / Coxeff;
    dQsub0_dVg = g * (dVgs_eff_dVg - dVfbeff_dVg - dVgsteff_dVg) + QovCox * dCoxeff_dVg;
    dQsub0_dVd = -g * dVgsteff_dVd;
    dQsub0_dVb = -g * (dVfbeff_dVb + dVbseffCV_dVb + dVgsteff_dVb) + QovCox * dCoxeff_dVb;
  }

  // Gate-bias dependent surface-potential shift.
  double denomi, t0;
  // With k1ox at zero the divisor would vanish, so the shift is computed as if k1ox were 0.5: 0.25
  // is its square.
  if (k1ox <= 0) {
    denomi = 0.25 * p[s.moin] * Vtm;
    t0 = 0.5 * e[kB3SqrtPhi];
  } else {
    denomi = p[s.moin] * Vtm * k1ox * k1ox;
    t0 = k1ox * e[kB3SqrtPhi];
  }
  double t1 = 2 * t0 + Vgsteff;
  const double DeltaPhi = Vtm * std::log(1 + t1 * Vgsteff / denomi);
  const double dDeltaPhi_dVg = 2 * Vtm * (t1 - t0) / (denomi + t1 * Vgsteff);
  double VgDP, dVgDP_dVg;
  {
    // Keeps the reduced overdrive from going negative. At Vgsteff = 0 the shift is 0, a is -0.001
    // and the root is 0.001, so VgDP is exactly zero at that end.
    const double a = Vgsteff - DeltaPhi - 0.001;
    const double da = 1 - dDeltaPhi_dVg;
    const double root = std::sqrt(a * a + Vgsteff * 0.004);
    VgDP = 0.5 * (a + root);
    dVgDP_dVg = 0.5 * (da + (a * da + 0.002) / root);
  }

  // Inversion-layer centroid.
  double dTcen_dVd;
  {
    const double t = 4 * (c.vth - vfbzb - phi);
    Tox += Tox;
    double x, dx_dVd, dx_dVb;
    if (t >= 0) {
      x = (Vgsteff + t) / Tox;
      dx_dVd = (dVgsteff_dVd + 4 * c.dVth_dVd) / Tox;
      dx_dVb = (dVgsteff_dVb + 4 * c.dVth_dVb) / Tox;
    } else {
      // When the threshold term is negative it is dropped, and the small constant keeps the
      // logarithm below defined for a zero overdrive.
      x = (Vgsteff + 1e-20) / Tox;
      dx_dVd = dVgsteff_dVd / Tox;
      dx_dVb = dVgsteff_dVb / Tox;
    }
    const double pw = std::exp(0.7 * std::log(x));
    const double d = 1 + pw;
    const double slope = 0.7 * pw / (x * Tox);
    Tcen = 1.9e-9 / d;
    dTcen_dVg = -1.9e-9 * slope / d / d;
    // slope contains 1 / Tox, so multiplying by Tox gives the slope by x, which the drain and body
    // chains need. The gate factor is applied after them.
    dTcen_dVd = Tox * dTcen_dVg;
    dTcen_dVb = dTcen_dVd * dx_dVb;
    dTcen_dVd *= dx_dVd;
    dTcen_dVg *= dVgsteff_dVg;
  }
  Ccen = kB3EpsSi / Tcen;
  // Coxeff and CoxWLcen are replaced by the values for the inversion layer. Qac0 and Qsub0 use the
  // earlier ones and must already be complete.
  t0 = Cox / (Cox + Ccen);
  Coxeff = t0 * Ccen;
  t1 = -Ccen / Tcen;
  dCoxeff_dVg = t0 * t0 * t1;
  const double dCoxeff_dVd = dCoxeff_dVg * dTcen_dVd;
  dCoxeff_dVb = dCoxeff_dVg * dTcen_dVb;
  dCoxeff_dVg *= dTcen_dVg;
  CoxWLcen = CoxWL * Coxeff / Cox;

  const double VdsatCV = VgDP / AbulkCV;
  double VdseffCV, dVdseffCV_dVg, dVdseffCV_dVd, dVdseffCV_dVb;
  {
    const double v4 = VdsatCV - Vds - kDelta4;
    const double dv4_dVg = dVgDP_dVg / AbulkCV;
    const double dv4_dVb = -VdsatCV * dAbulkCV_dVb / AbulkCV;
    const double root = std::sqrt(v4 * v4 + 4 * kDelta4 * VdsatCV);
    double dr_dVg = (v4 + kDelta4 + kDelta4) / root;
    const double dr_dVd = -v4 / root;
    const double dr_dVb = dr_dVg * dv4_dVb;
    dr_dVg *= dv4_dVg;
    if (v4 >= 0) {
      VdseffCV = VdsatCV - 0.5 * (v4 + root);
      dVdseffCV_dVg = 0.5 * (dv4_dVg - dr_dVg);
      dVdseffCV_dVd = 0.5 * (1 - dr_dVd);
      dVdseffCV_dVb = 0.5 * (dv4_dVb - dr_dVb);
    } else {
      // The same smooth minimum, rewritten so that v4 and root, nearly equal and opposite for
      // large Vds, are not added. With VdsatCV = 0.5 and Vds = 2, v4 is -1.52, root about 1.533
      // and a about 0.0131, which gives 0.493.
      const double a = (kDelta4 + kDelta4) / (root - v4);
      const double b = 1 - a;
      const double f = VdsatCV * a / (root - v4);
      VdseffCV = VdsatCV * b;
      dVdseffCV_dVg = dv4_dVg * b + f * (dr_dVg - dv4_dVg);
      dVdseffCV_dVd = f * (dr_dVd + 1);
      dVdseffCV_dVb = dv4_dVb * (1 - f) + f * dr_dVb;
    }
    if (Vds == 0) {
      VdseffCV = 0;
      dVdseffCV_dVg = 0;
      dVdseffCV_dVb = 0;
    }
  }

  const double a0 = AbulkCV * VdseffCV;
  const double a1 = VgDP;
  double a2 = 12 * (a1 - 0.5 * a0 + 1e-20);
  double a3 = a0 / a2;
  double a4 = 1 - 12 * a3 * a3;
  double a5 = AbulkCV * (6 * a0 * (4 * a1 - a0) / (a2 * a2) - 0.5);
  double a6 = a5 * VdseffCV / AbulkCV;
  const double qinoi = CoxWLcen * (a1 - a0 * (0.5 - a3));
  // For now qgate holds just the size of the channel charge. The 50/50 partition halves it in this
  // form, and the real gate charge is put together after the partition.
  r.qgate = qinoi;
  QovCox = r.qgate / Coxeff;
  double Cgg1 = CoxWLcen * (a4 * dVgDP_dVg + a5 * dVdseffCV_dVg);
  const double Cgd1 = CoxWLcen * a5 * dVdseffCV_dVd + Cgg1 * dVgsteff_dVd + QovCox * dCoxeff_dVd;
  const double Cgb1 =
      CoxWLcen * (a5 * dVdseffCV_dVb + a6 * dAbulkCV_dVb) + Cgg1 * dVgsteff_dVb + QovCox * dCoxeff_dVb;
  Cgg1 = Cgg1 * dVgsteff_dVg + QovCox * dCoxeff_dVg;

  const double a7 = 1 - AbulkCV;
  const double a8 = a2 * a2;
  const double a9 = 12 * a7 * a0 * a0 / (a8 * AbulkCV);
  const double a10 = a9 * dVgDP_dVg;
  const double a11 = -a7 * a5 / AbulkCV;
  const double a12 = -(a9 * a1 / AbulkCV + VdseffCV * (0.5 - a0 / a2));
  r.qbulk = CoxWLcen * a7 * (0.5 * VdseffCV - a0 * VdseffCV / a2);
  QovCox = r.qbulk / Coxeff;
  double Cbg1 = CoxWLcen * (a10 + a11 * dVdseffCV_dVg);
  const double Cbd1 = CoxWLcen * a11 * dVdseffCV_dVd + Cbg1 * dVgsteff_dVd + QovCox * dCoxeff_dVd;
  const double Cbb1 =
      CoxWLcen * (a11 * dVdseffCV_dVb + a12 * dAbulkCV_dVb) + Cbg1 * dVgsteff_dVb + QovCox * dCoxeff_dVb;
  Cbg1 = Cbg1 * dVgsteff_dVg + QovCox * dCoxeff_dVg;

  if (part == Partition::Zero100) {
    qsrc = -CoxWLcen * (a1 / 2 + a0 / 4 - 0.5 * a0 * a0 / a2);
    QovCox = qsrc / Coxeff;
    // Doubled after the source charge has used it; the slopes below expect 24 rather than 12 times
    // the bracket.
    a2 += a2;
    a3 = a2 * a2;
    const double b7 = -(0.25 - 12 * a0 * (4 * a1 - a0) / a3);
    a4 = -(0.5 + 24 * a0 * a0 / a3) * dVgDP_dVg;
    a5 = b7 * AbulkCV;
    a6 = b7 * VdseffCV;
    Csg = CoxWLcen * (a4 + a5 * dVdseffCV_dVg);
    Csd = CoxWLcen * a5 * dVdseffCV_dVd + Csg * dVgsteff_dVd + QovCox * dCoxeff_dVd;
    Csb = CoxWLcen * (a5 * dVdseffCV_dVb + a6 * dAbulkCV_dVb) + Csg * dVgsteff_dVb + QovCox * dCoxeff_dVb;
    Csg = Csg * dVgsteff_dVg + QovCox * dCoxeff_dVg;
  } else if (part == Partition::Forty60) {
    a2 = a2 / 12;
    a3 = 0.5 * CoxWLcen / (a2 * a2);
    a4 = a1 * (2 * a0 * a0 / 3 + a1 * (a1 - 4 * a0 / 3)) - 2 * a0 * a0 * a0 / 15;
    qsrc = -a3 * a4;
    QovCox = qsrc / Coxeff;
    const double b8 = 4.0 / 3 * a1 * (a1 - a0) + 0.4 * a0 * a0;
    a5 = -2 * qsrc / a2 - a3 * (a1 * (3 * a1 - 8 * a0 / 3) + 2 * a0 * a0 / 3);
    a6 = AbulkCV * (qsrc / a2 + a3 * b8);
    const double b7 = a6 * VdseffCV / AbulkCV;
    Csg = a5 * dVgDP_dVg + a6 * dVdseffCV_dVg;
    Csd = Csg * dVgsteff_dVd + a6 * dVdseffCV_dVd + QovCox * dCoxeff_dVd;
    Csb = Csg * dVgsteff_dVb + a6 * dVdseffCV_dVb + b7 * dAbulkCV_dVb + QovCox * dCoxeff_dVb;
    Csg = Csg * dVgsteff_dVg + QovCox * dCoxeff_dVg;
  } else {
    qsrc = -0.5 * r.qgate;
    Csg = -0.5 * Cgg1;
    Csd = -0.5 * Cgd1;
    Csb = -0.5 * Cgb1;
  }
  // The gate balances the channel and bulk charges. This line needs qbulk before the next one
  // changes it; in the other order Qac0 and Qsub0 would count twice in the gate.
  r.qgate += Qac0 + Qsub0 - r.qbulk;
  r.qbulk -= Qac0 + Qsub0;
  r.qdrn = -(r.qgate + r.qbulk + qsrc);
  Cbg = Cbg1 - dQac0_dVg - dQsub0_dVg;
  Cbd = Cbd1 - dQsub0_dVd;
  Cbb = Cbb1 - dQac0_dVb - dQsub0_dVb;
  // The gate row is the channel row less the complete bulk row, so it picks up the accumulation
  // and depletion slopes through Cbg, Cbd and Cbb.
  Cgg = Cgg1 - Cbg;
  Cgd = Cgd1 - Cbd;
  Cgb = Cgb1 - Cbb;
  Cgb *= dVbseff_dVb;
  Cbb *= dVbseff_dVb;
  Csb *= dVbseff_dVb;
  StoreCapacitances(r, Cgg, Cgd, Cgb, Cbg, Cbd, Cbb, Csg, Csd, Csb);
  // qinoi is positive in this model but already negative in CAPMOD 2, hence the sign here.
  r.qinv = -qinoi;
}

}  // namespace

void EvaluateBsim3Charges(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias,
                          const Bsim3Channel& c, Bsim3Charges* out) {
  *out = Bsim3Charges{};
  // The cast drops any fraction. Values other than 0, 1 and 2 select the charge-thickness model.
  // The reset above matters because LongChannel leaves some fields unwritten in accumulation and
  // depletion.
  const int capmod = static_cast<int>(model[Bsim3Slots().capmod]);
  if (capmod == 0)
    LongChannel(q, model, bias, c, *out);
  else
    ShortChannel(q, model, bias, c, capmod == 1 || capmod == 2 ? capmod : 3, *out);
}

}  // namespace orvx
