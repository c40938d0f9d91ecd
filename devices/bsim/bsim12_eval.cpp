// Drain current and derivatives of the BSIM1 and BSIM2 MOSFETs in the
// normal-mode frame (vds >= 0), from the size-dependent parameter set the
// temperature update prepared.
#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim/bsim12.h"
#include "devices/common/device_constants.h"

namespace orvx {
namespace {

// Slots of the BSIM1 table (value slot of each binned triple).
constexpr int kB1Vfb = 35, kB1Phi = 38, kB1K1 = 41, kB1K2 = 44, kB1Eta = 47, kB1EtaB = 50, kB1EtaD = 53,
              kB1Beta0 = 56, kB1Beta0B = 57, kB1BetaVdd = 60, kB1BetaVddB = 63, kB1BetaVddD = 66, kB1Ugs = 69,
              kB1UgsB = 72, kB1Uds = 75, kB1UdsB = 78, kB1UdsD = 81, kB1N0 = 84, kB1NB = 87, kB1ND = 90,
              kB1Vdd = 93;
// Slots of the BSIM2 table.
constexpr int kB2Vfb = 35, kB2Phi = 38, kB2K1 = 41, kB2K2 = 44, kB2Eta0 = 47, kB2EtaB = 50, kB2Beta0 = 53,
              kB2Beta0B = 54, kB2Betas0 = 57, kB2BetasB = 60, kB2Beta20 = 63, kB2Beta2B = 66, kB2Beta2G = 69,
              kB2Beta30 = 72, kB2Beta3B = 75, kB2Beta3G = 78, kB2Beta40 = 81, kB2Beta4B = 84, kB2Beta4G = 87,
              kB2Ua0 = 90, kB2UaB = 93, kB2Ub0 = 96, kB2UbB = 99, kB2U10 = 102, kB2U1B = 105, kB2U1D = 108,
              kB2N0 = 111, kB2NB = 114, kB2ND = 117, kB2Vof0 = 120, kB2VofB = 123, kB2VofD = 126, kB2Ai0 = 129,
              kB2AiB = 132, kB2Bi0 = 135, kB2BiB = 138, kB2Vghigh = 141, kB2Vglow = 144, kB2Vdd = 147,
              kB2Vdd2 = 154, kB2Vgg2 = 155, kB2Vbb2 = 156, kB2Vtm = 157;
// These two slots are looked up in the model's own value table, as the supply voltage is, whereas
// the size-dependent slots above index the record's sizeParams. The two tables must not be
// swapped.
constexpr int kB1Xpart = 94, kB2Xpart = 150;

// When charges are computed, the charge model runs after the current part and its region
// overwrites the one set there. A BSIM1 device marked subthreshold by its current therefore ends
// up as depletion or accumulation if that is where its charges place it.
constexpr int kRegionSaturation = 1, kRegionSubthreshold = 3, kRegionLinear = 6, kRegionDepletion = 9,
              kRegionAccumulation = 10;

// Thermal voltage at the nominal 27 degrees the BSIM1 subthreshold current
// is characterised at.
constexpr double kVtNominal = kBoltzmannOverCharge * kReferenceKelvin;

// The BSIM1 charge model: accumulation below flat band, depletion below the
// zero-drain threshold, then the triode and saturated channel, with the
// drain taking 0% (0/100 partition) or 40% (40/60) of the saturated
// channel charge. The bulk-drain and bulk-bulk capacitances only serve to
// form the source columns (each row sums to zero).
void Bsim1Charges(double wlCox, double Vfb, double Phi, double K1, double Vpb, double SqrtVpb, double vds,
                  double vbs, double vgs, bool fortySixty, Bsim12Result& r) {
  // The array arrives zeroed, so the branches below write just the entries that differ from zero.
  // A caller passing a reused result would keep stale capacitances.
  double* c = r.c;
  // With Vpb = 0.8 the fit gives 1.744 + 0.669 = 2.413 and G = 0.586. K1 = 0.5 then makes A = 1 +
  // 0.5 * 0.586 * 0.5 / 0.894 = 1.164.
  const double G = 1. - 1. / (1.744 + 0.8364 * Vpb);
  const double A = std::max(1. + 0.5 * G * K1 / SqrtVpb, 1.0);
  // Vpb falls as vbs rises, so the 1/sqrt factor contributes the positive G / Vpb term and G
  // itself the negative one.
  const double dAdVbs = 0.5 * K1 * (0.5 * G / Vpb - 0.8364 * (1 - G) * (1 - G)) / SqrtVpb;
  const double dVthdVbs = -0.5 * K1 / SqrtVpb;
  // This threshold leaves out the K2 and Eta terms of the current part's Vth. The region
  // boundaries of the charges can therefore lie at a different gate voltage from those of the
  // current.
  const double Vth0 = Vfb + Phi + K1 * SqrtVpb;
  const double Vgs_Vth = vgs - Vth0;
  const double Arg1 = A * vds;
  const double Arg3 = vds - Arg1;
  // Below pinch-off A*vds is less than the overdrive, so this value stays above half the
  // overdrive. The floor matters only for overdrives under about 2e-8 V, where the divisions below
  // would otherwise lose meaning.
  const double Ent = std::max(Vgs_Vth - 0.5 * Arg1, 1.0e-8);
  const double dEntdVds = -0.5 * A;
  const double dEntdVbs = -dVthdVbs - 0.5 * vds * dAdVbs;
  const double VdsPinchoff = std::max(Vgs_Vth / A, 0.0);
  const double Vgb_Vfb = vgs - vbs - Vfb;
  // In accumulation and depletion the charge depends on the gate-bulk voltage alone, apart from
  // the threshold test. The drain and source columns stay zero, and the early returns skip the
  // source-column step at the end, which would put the bulk share into the source.
  if (Vgb_Vfb < 0) {
    r.region = kRegionAccumulation;
    r.qg = wlCox * Vgb_Vfb;
    r.qb = -r.qg;
    c[kCgg] = wlCox;
    c[kCbg] = -wlCox;
    return;
  }
  if (vgs < Vth0) {
    r.region = kRegionDepletion;
    // The gate charge solves the depletion equation in closed form, and its slope is wlCox / root.
    // For K1 = 0.5 and 0.5 V over flat band the root is sqrt(1 + 2 / 0.25) = 3, so qg = 0.25 *
    // wlCox and cgg = wlCox / 3.
    const double root = std::sqrt(1 + 4 * Vgb_Vfb / (K1 * K1));
    r.qg = 0.5 * wlCox * K1 * K1 * (root - 1);
    r.qb = -r.qg;
    c[kCgg] = wlCox / root;
    c[kCbg] = -c[kCgg];
    return;
  }
  double cgbb, cbbb, cdbb;
  // At exactly zero overdrive the pinch-off voltage is 0, so with vds = 0 the saturated branch is
  // taken and no division by the effective overdrive occurs.
  if (vds < VdsPinchoff) {
    r.region = kRegionLinear;
    const double Ent2 = Ent * Ent, twelveEnt2 = 12 * Ent2, oneMinusA = 1.0 - A, Arg1Vds = Arg1 * vds;
    const double Vcom = Vgs_Vth * Vgs_Vth / 6.0 - 0.125 * Arg1 * Vgs_Vth + 0.025 * Arg1 * Arg1;
    // When the floor is active the ratios are replaced by their values at pinch-off. There A*vds
    // equals the overdrive V and Ent is V / 2, which gives 2 for the ratio and (V*V / 15) / (V*V /
    // 4) = 4/15 for Vcom / Ent2.
    const bool tiny = !(Ent > 1.0e-8);
    const double ratio = tiny ? 2.0 : Arg1 / Ent;  // A·vds over the effective overdrive
    r.qg = wlCox * (vgs - Vfb - Phi - 0.5 * vds + vds * ratio / 12);
    r.qb = wlCox * (-Vth0 + Vfb + Phi + 0.5 * Arg3 - Arg3 * ratio / 12);
    c[kCgg] = wlCox * (1.0 - Arg1Vds / twelveEnt2);
    c[kCgd] = wlCox * (-0.5 + Arg1 / (6 * Ent) - Arg1Vds * dEntdVds / twelveEnt2);
    cgbb = wlCox * (vds * vds * dAdVbs * Ent - Arg1Vds * dEntdVbs) / twelveEnt2;
    c[kCbg] = wlCox * Arg1Vds * oneMinusA / twelveEnt2;
    c[kCbd] = wlCox * oneMinusA * (0.5 - Arg1 / (6 * Ent) + Arg1Vds * dEntdVds / twelveEnt2);
    cbbb = -wlCox * (dVthdVbs + 0.5 * vds * dAdVbs +
                     vds * vds * ((1.0 - 2.0 * A) * dAdVbs * Ent - oneMinusA * A * dEntdVbs) / twelveEnt2);
    if (fortySixty) {
      const double share = tiny ? 4.0 / 15 : Vcom / Ent2;
      const double cube = Vcom / Ent / Ent2;
      // At vds = 0 the drain holds half the channel charge, -0.5 * wlCox * Vgs_Vth. At pinch-off
      // the first term vanishes and the share is 4/15, which meets the saturated value below, so
      // the charge is continuous.
      r.qd = -wlCox * (0.5 * (Vgs_Vth - Arg1) + Arg1 * share);
      c[kCdg] = -wlCox * (0.5 + Arg1 * (4.0 * Vgs_Vth - 1.5 * Arg1) / twelveEnt2 - 2.0 * Arg1 * cube);
      c[kCdd] = wlCox * (0.5 * A + 2.0 * Arg1 * dEntdVds * cube -
                         A * (2.0 * Vgs_Vth * Vgs_Vth - 3.0 * Arg1 * Vgs_Vth + 0.9 * Arg1 * Arg1) / twelveEnt2);
      cdbb = wlCox * (0.5 * dVthdVbs + 0.5 * vds * dAdVbs + 2.0 * Arg1 * dEntdVbs * cube -
                      vds *
                          (2.0 * Vgs_Vth * Vgs_Vth * dAdVbs - 4.0 * A * Vgs_Vth * dVthdVbs -
                           3.0 * Arg1 * Vgs_Vth * dAdVbs + 1.5 * A * Arg1 * dVthdVbs + 0.9 * Arg1 * Arg1 * dAdVbs) /
                          twelveEnt2);
    } else {
      // This is the magnitude of the slope of the last qd term with respect to Ent. Since Ent
      // follows vgs one for one, it appears unscaled in the gate column and multiplied by the Ent
      // derivatives in the others.
      const double half = 0.125 * ratio * ratio;
      // At pinch-off the ratio is 2 and Arg1 equals the overdrive, so the terms are 0.5 - 0.75 +
      // 0.25 = 0. That joins the saturated 0/100 case, where the drain charge is left at zero.
      r.qd = -wlCox * (0.5 * Vgs_Vth - 0.75 * Arg1 + 0.125 * Arg1 * ratio);
      c[kCdg] = -wlCox * (0.5 - half);
      c[kCdd] = wlCox * (0.75 * A - 0.25 * A * Arg1 / Ent + half * dEntdVds);
      cdbb = wlCox * (0.5 * dVthdVbs + vds * dAdVbs * (0.75 - 0.25 * ratio) + half * dEntdVbs);
    }
  } else {
    // Nothing here depends on vds, since the channel is pinched off, so the drain column of all
    // three rows keeps its zeros.
    r.region = kRegionSaturation;
    const double third = 1.0 / (3.0 * A);
    r.qg = wlCox * (vgs - Vfb - Phi - Vgs_Vth * third);
    r.qb = wlCox * (Vfb + Phi - Vth0 + (1.0 - A) * Vgs_Vth * third);
    c[kCgg] = wlCox * (1.0 - third);
    cgbb = wlCox * third * (dVthdVbs + Vgs_Vth * dAdVbs / A);
    c[kCbg] = wlCox * (third - 1.0 / 3.0);
    cbbb = -wlCox * ((2.0 / 3.0 + third) * dVthdVbs + Vgs_Vth * third * dAdVbs / A);
    cdbb = 0;
    if (fortySixty) {
      // The whole saturated channel holds two thirds of wlCox times the overdrive, and 40% of 2/3
      // is 4/15.
      constexpr double kFourFifteenths = 4.0 / 15.0;
      r.qd = -kFourFifteenths * wlCox * Vgs_Vth;
      c[kCdg] = -kFourFifteenths * wlCox;
      cdbb = kFourFifteenths * wlCox * dVthdVbs;
    }
  }
  // Each source entry is the negative sum of the other three in its row, because shifting all
  // terminals together moves no charge. This must come after the gate, drain and bulk entries are
  // final; a term added to one of those is balanced here automatically.
  c[kCgs] = -(c[kCgg] + c[kCgd] + cgbb);
  c[kCbs] = -(c[kCbg] + c[kCbd] + cbbb);
  c[kCds] = -(c[kCdg] + c[kCdd] + cdbb);
}

// What the BSIM2 charge model takes from the current part.
struct Bsim2ChargeInputs {
  // Voltages, slopes and mobility terms are handed over rather than recomputed, so current and
  // charges share one clamped bias point. The caller must fill every field, because none has a
  // default.
  double coxWL, vfb, phi, vghigh, Vgs, Vds, Vbs, Vgst, dVth_dVd, dVth_dVb, Phisb, dPhisb_dVb;
  double Ua, Ub, UaB, UbB, U1s, U1B, Inv_Aa, dAa_dVb;
  double Vdsat, dVdsat_dVd, dVdsat_dVg, dVdsat_dVb;  // in: above VGHIGH; out: the one used
};

// The BSIM2 charge model: accumulation, depletion, then the channel in the
// linear and saturated regions with the 40/60 drain/source partition.
void Bsim2Charges(Bsim2ChargeInputs& in, Bsim12Result& r) {
  double* c = r.c;
  const double coxWL = in.coxWL, third = coxWL / 3.0, twoThirds = 2.0 * third;
  // For forward bias the surface potential is compressed rather than reduced in step with Vbs.
  // With phi = 0.8 and Vbs = 0.2, Phisb is 0.64 and the effective bias is 0.16, with slope 0.64.
  // At Vbs = 0 both forms give 0 with slope 1.
  const double Vbseff = in.Vbs < 0.0 ? in.Vbs : in.phi - in.Phisb;
  const double dVbseff_dVb = in.Vbs < 0.0 ? 1.0 : -in.dPhisb_dVb;
  const double Arg1 = in.Vgs - Vbseff - in.vfb;  // gate over flat band
  const double Vgst = in.Vgst;
  // The gate voltage cancels in this difference, leaving threshold minus effective body bias minus
  // flat band. The bulk charge in inversion is thus independent of the gate, and cbg stays zero in
  // the two channel regions.
  const double Qbulk = third * (Arg1 - Vgst);
  const double dQbulk_dVb = third * (in.dVth_dVb - dVbseff_dVb);
  const double dQbulk_dVd = third * in.dVth_dVd;
  // This branch and the next assign no region, so the one chosen by the current part remains in
  // the result.
  if (Arg1 <= 0.0) {
    r.qg = coxWL * Arg1;
    r.qb = -r.qg;
    c[kCgg] = coxWL;
    // The source entry balances the gate and bulk columns. For reverse body bias the slope is 1
    // and it vanishes; under forward bias the compressed part appears here.
    c[kCgs] = -coxWL * (1.0 - dVbseff_dVb);
    c[kCbg] = -coxWL;
    c[kCbs] = -c[kCgs];
    return;
  }
  if (Vgst <= 0.0) {
    // T2 runs from 0 at flat band to 1 at threshold, where the gate charge becomes coxWL * Arg1 /
    // 3 and meets Qbulk. For Arg1 = 0.5 and Vgst = -0.5, T2 is 0.5, qg is 0.292 * coxWL and cgg is
    // 0.25 * coxWL.
    const double T2 = Arg1 / (Arg1 - Vgst);
    const double T3 = T2 * T2 * (coxWL - twoThirds * T2);
    r.qg = coxWL * Arg1 * (1.0 - T2 * (1.0 - T2 / 3.0));
    r.qb = -r.qg;
    c[kCgg] = coxWL * (1.0 - T2 * (2.0 - T2));
    c[kCgd] = T3 * in.dVth_dVd;
    c[kCgs] = -(c[kCgg] + c[kCgd] + T3 * in.dVth_dVb - (c[kCgg] + T3) * dVbseff_dVb);
    c[kCbg] = -c[kCgg];
    c[kCbd] = -c[kCgd];
    c[kCbs] = -c[kCgs];
    return;
  }
  // The recomputed voltage and its three slopes are written back into the inputs. The saturation
  // test, the linear branch and the caller's reported vdsat then all use the same value.
  if (Vgst < in.vghigh) {
    // Below VGHIGH the current part used the smoothed overdrive: the
    // saturation voltage of the charges comes from the overdrive itself.
    const double Uvert = std::max(1.0 + Vgst * (in.Ua + Vgst * in.Ub), 0.2), Inv_Uvert = 1.0 / Uvert;
    const double dUvert_dVg = in.Ua + 2.0 * in.Ub * Vgst;
    const double dUvert_dVd = -dUvert_dVg * in.dVth_dVd;
    const double dUvert_dVb = -dUvert_dVg * in.dVth_dVb + Vgst * (in.UaB + Vgst * in.UbB);
    double T8 = in.U1s * in.Inv_Aa * Inv_Uvert;
    const double Vc = T8 * Vgst, T9 = Vc * Inv_Uvert;
    const double dVc_dVg = T8 - T9 * dUvert_dVg;
    const double dVc_dVd = -T8 * in.dVth_dVd - T9 * dUvert_dVd;
    const double dVc_dVb = -T8 * in.dVth_dVb + in.U1B * Vgst * in.Inv_Aa * Inv_Uvert - Vc * in.Inv_Aa * in.dAa_dVb -
                           T9 * dUvert_dVb;
    const double root = std::sqrt(1.0 + 2.0 * Vc);
    // Velocity saturation lowers the saturation voltage by the square root of Kk. With Vc = 0, Kk
    // is 1 and nothing changes; with Vc = 4 the root is 3 and Kk = 0.5 * (1 + 4 + 3) = 4, which
    // halves it.
    const double Kk = 0.5 * (1.0 + Vc + root), dKk_dVc = 0.5 + 0.5 / root;
    T8 = in.Inv_Aa / std::sqrt(Kk);
    in.Vdsat = Vgst * T8;
    // This is the factor by which a change in Vc lowers the saturation voltage, from
    // differentiating 1 / sqrt(Kk). The body slope needs one more term because Aa also varies with
    // Vbs.
    const double T = 0.5 * in.Vdsat / Kk * dKk_dVc;
    in.dVdsat_dVd = -T8 * in.dVth_dVd - T * dVc_dVd;
    in.dVdsat_dVg = T8 - T * dVc_dVg;
    in.dVdsat_dVb = -T8 * in.dVth_dVb - T * dVc_dVb - in.Vdsat * in.Inv_Aa * in.dAa_dVb;
  }
  if (in.Vds >= in.Vdsat) {
    r.region = kRegionSaturation;
    c[kCgg] = twoThirds;
    c[kCgd] = -twoThirds * in.dVth_dVd + dQbulk_dVd;
    c[kCgs] = -(c[kCgg] + c[kCgd] - twoThirds * in.dVth_dVb + dQbulk_dVb);
    c[kCbd] = -dQbulk_dVd;
    c[kCbs] = dQbulk_dVd + dQbulk_dVb;
    // The drain charge and the other drain-row entries are formed from this one, so it has to be
    // assigned first. The factor 0.4 of two thirds is the drain's 4/15 share.
    c[kCdg] = -0.4 * twoThirds;
    c[kCdd] = -c[kCdg] * in.dVth_dVd;
    c[kCds] = -(c[kCdg] + c[kCdd] - c[kCdg] * in.dVth_dVb);
    r.qb = -Qbulk;
    r.qg = twoThirds * Vgst + Qbulk;
    r.qd = c[kCdg] * Vgst;
    return;
  }
  r.region = kRegionLinear;
  // Reaching this point means 0 <= Vds < Vdsat in the normal-mode frame, so Vdsat is positive and
  // T7 lies below 1.
  const double T7 = in.Vds / in.Vdsat, T8 = Vgst / in.Vdsat, T6 = T7 * T8, T9 = 1.0 - T7;
  const double Vgdt = Vgst * T9;  // the overdrive at the drain end
  // T0 and T1 are the source-end and drain-end shares of the overdrive and add up to 1. At Vds = 0
  // both are 0.5 and T5 is 0.25, giving qg = coxWL * Vgst + Qbulk and qd = -0.5 * coxWL * Vgst. At
  // Vdsat they become 1 and 0, and qd reaches the saturated 4/15.
  const double T0 = Vgst / (Vgst + Vgdt), T1 = Vgdt / (Vgst + Vgdt), T5 = T0 * T1;
  // T2 and T3 are the partial slopes of the gate charge against Vgst and Vgdt, up to the factor
  // twoThirds. They are reassigned further down for the drain charge, so the gate row must be
  // finished before that point.
  double T2 = 1.0 - T1 + T5, T3 = 1.0 - T0 + T5;
  // The drain-end overdrive moves with the gate directly through T9 and indirectly through Vdsat,
  // weighted by T6. The drain slope adds -T8 for Vds itself.
  const double dVgdt_dVg = T9 + T6 * in.dVdsat_dVg;
  const double dVgdt_dVd = T6 * in.dVdsat_dVd - T8 - T9 * in.dVth_dVd;
  const double dVgdt_dVb = T6 * in.dVdsat_dVb - T9 * in.dVth_dVb;
  r.qg = twoThirds * (Vgst + Vgdt - Vgdt * T0) + Qbulk;
  r.qb = -Qbulk;
  r.qd = -third * (0.2 * Vgdt + 0.8 * Vgst + Vgdt * T1 + 0.2 * T5 * (Vgdt - Vgst));
  c[kCgg] = twoThirds * (T2 + T3 * dVgdt_dVg);
  c[kCgd] = twoThirds * (T3 * dVgdt_dVd - T2 * in.dVth_dVd) + dQbulk_dVd;
  c[kCgs] = -(c[kCgg] + c[kCgd] + dQbulk_dVb + twoThirds * (T3 * dVgdt_dVb - T2 * in.dVth_dVb));
  // From here the two weights belong to the drain charge, with the factor -third applied where
  // they are used.
  T2 = 0.8 - 0.4 * T1 * (2.0 * T1 + T0 + T0 * (T1 - T0));
  T3 = 0.2 + T1 + T0 * (1.0 - 0.4 * T0 * (T1 + 3.0 * T0));
  c[kCdg] = -third * (T2 + T3 * dVgdt_dVg);
  c[kCdd] = third * (T2 * in.dVth_dVd - T3 * dVgdt_dVd);
  c[kCds] = -(c[kCdg] + c[kCdd] + third * (T2 * in.dVth_dVb - T3 * dVgdt_dVb));
  c[kCbd] = -dQbulk_dVd;
  c[kCbs] = dQbulk_dVd + dQbulk_dVb;
}

// The drain-current output: the current floored at 1e-50, or for an XPART
// from -2 to -24 the diagnostic quantity in its place (charges and
// capacitances in pico units).
double Bsim2Output(const Bsim12Result& r, double Ids, int xpart) {
  // Reads the finished result, so gm, gds, gmbs and, for the charge outputs, the charges and
  // capacitances must already be stored when this is called.
  const double* c = r.c;
  constexpr double kPico = 1e12;
  switch (xpart) {
    case -2: return r.gm;
    case -3: return r.gds;
    // The caller floors gds at 1e-20 before this point, so the reciprocal stays finite, at most
    // 1e20.
    case -4: return 1.0 / r.gds;
    case -5: return r.gmbs;
    case -6: return r.qg * kPico;
    case -7: return r.qb * kPico;
    case -8: return r.qd * kPico;
    // The source charge is not stored; it is what makes the four terminal charges sum to zero. The
    // bulk column and source row of the capacitances below are likewise rebuilt as negative sums.
    case -9: return -(r.qb + r.qg + r.qd) * kPico;
    case -10: return c[kCgg] * kPico;
    case -11: return c[kCgd] * kPico;
    case -12: return c[kCgs] * kPico;
    case -13: return -(c[kCgg] + c[kCgd] + c[kCgs]) * kPico;
    case -14: return c[kCbg] * kPico;
    case -15: return c[kCbd] * kPico;
    case -16: return c[kCbs] * kPico;
    case -17: return -(c[kCbg] + c[kCbd] + c[kCbs]) * kPico;
    case -18: return c[kCdg] * kPico;
    case -19: return c[kCdd] * kPico;
    case -20: return c[kCds] * kPico;
    case -21: return -(c[kCdg] + c[kCdd] + c[kCds]) * kPico;
    // Negating a column sum over gate, drain and bulk yields the matching entry of the source row,
    // while the row sums above yield the bulk column.
    case -22: return -(c[kCgg] + c[kCdg] + c[kCbg]) * kPico;
    case -23: return -(c[kCgd] + c[kCdd] + c[kCbd]) * kPico;
    case -24: return -(c[kCgs] + c[kCds] + c[kCbs]) * kPico;
    // Selectors outside the diagnostic range, including the ordinary partition choices, come here.
    // A zero or negative current is returned as 1e-50, so the reported current is strictly
    // positive.
    default: return std::max(Ids, 1e-50);
  }
}

}  // namespace

// Builds the threshold and its bias slopes first, then the strong-inversion current if the gate is
// above threshold, and adds the subthreshold current on top. Charges come last and reuse the body
// terms. Derivatives are analytic, so a change to a current formula needs the same change in gm,
// gds and gmbs.
Bsim12Result EvaluateBsim1(const CMosfetRecord& q, const double* model, double vds, double vbs, double vgs,
                           bool charges) {
  Bsim12Result r;
  const double* p = q.sizeParams.data();
  const double Vfb = p[kB1Vfb], Phi = p[kB1Phi], K1 = p[kB1K1], K2 = p[kB1K2], Vdd = model[kB1Vdd];
  double Ugs = p[kB1Ugs] + p[kB1UgsB] * vbs, dUgsdVbs = p[kB1UgsB];
  // A clamped coefficient also gets a zero slope, so that the derivatives describe the constant
  // actually used. Uds and Eta below follow the same rule.
  if (Ugs <= 0) Ugs = dUgsdVbs = 0;
  double Uds = p[kB1Uds] + p[kB1UdsB] * vbs + p[kB1UdsD] * (vds - Vdd), dUdsdVbs = 0, dUdsdVds = 0;
  if (Uds <= 0) {
    Uds = 0;
  } else {
    // A device with leff = 2e-6 divides by 2. The slopes are divided by the same length to stay in
    // step with Uds.
    const double leffMicron = q.leff * 1e6;  // mobility degradation is per micron of channel
    Uds /= leffMicron;
    dUdsdVbs = p[kB1UdsB] / leffMicron;
    dUdsdVds = p[kB1UdsD] / leffMicron;
  }
  double Eta = p[kB1Eta] + p[kB1EtaB] * vbs + p[kB1EtaD] * (vds - Vdd), dEtadVds = 0, dEtadVbs = 0;
  if (Eta <= 0) {
    Eta = 0;
  } else if (Eta > 1) {
    Eta = 1;
  } else {
    dEtadVds = p[kB1EtaD];
    dEtadVbs = p[kB1EtaB];
  }
  // No forward-bias extension of the depletion term.
  const double Vpb = vbs < 0 ? Phi - vbs : Phi;
  const double SqrtVpb = std::sqrt(Vpb);
  const double Vth = Vfb + Phi + K1 * SqrtVpb - K2 * Vpb - Eta * vds;
  r.von = Vth;
  // Eta itself varies with vds between its limits, so the product rule adds the second term; at
  // either limit that slope is zero and only -Eta is left.
  const double dVthdVds = -Eta - dEtadVds * vds;
  const double dVthdVbs = K2 - 0.5 * K1 / SqrtVpb - dEtadVbs * vds;
  const double Vgs_Vth = vgs - Vth;
  const double G = 1. - 1. / (1.744 + 0.8364 * Vpb);
  const double A = std::max(1. + 0.5 * G * K1 / SqrtVpb, 1.0);
  // With Ugs clamped to be non-negative, this exceeds 1 only above threshold, so the gate field
  // can lower Beta but not raise it.
  const double Arg = std::max(1 + Ugs * Vgs_Vth, 1.0);
  const double dGdVbs = -0.8364 * (1 - G) * (1 - G);
  const double dAdVbs = 0.25 * K1 / SqrtVpb * (2 * dGdVbs + G / Vpb);
  double Id = 0, gm = 0, gds = 0, gmbs = 0;
  // Below threshold the strong-inversion terms and vdsat keep their zeros, and any current comes
  // from the subthreshold block alone.
  if (Vgs_Vth < 0) {
    r.region = kRegionSubthreshold;
  } else {
    // Beta at vgs = 0 interpolated quadratically in vds up to VDD.
    const double BetaVds0 = p[kB1Beta0] + p[kB1Beta0B] * vbs;
    const double BetaVdd = p[kB1BetaVdd] + p[kB1BetaVddB] * vbs;
    const double dBetaVddDVds = std::max(p[kB1BetaVddD], 0.0);
    double Beta0, dBeta0dVds, dBeta0dVbs;
    // Above VDD the curve continues as a straight line with the end slope, which keeps both Beta0
    // and its vds slope continuous there.
    if (vds > Vdd) {
      Beta0 = BetaVdd + dBetaVddDVds * (vds - Vdd);
      dBeta0dVds = dBetaVddDVds;
      dBeta0dVbs = p[kB1BetaVddB];
    } else {
      const double Vdd2 = Vdd * Vdd;
      // The coefficients make the parabola start at BetaVds0 and reach BetaVdd at VDD with slope
      // dBetaVddDVds. For 100, 120, slope 2 and VDD = 5, C1 is -0.4 and C2 is 6: at vds = 5 the
      // value is (-2 + 6) * 5 + 100 = 120 and the slope -4 + 6 = 2.
      const double C1 = (-BetaVdd + BetaVds0 + dBetaVddDVds * Vdd) / Vdd2;
      const double C2 = 2 * (BetaVdd - BetaVds0) / Vdd - dBetaVddDVds;
      const double dC1dVbs = (p[kB1Beta0B] - p[kB1BetaVddB]) / Vdd2;
      const double dC2dVbs = dC1dVbs * (-2) * Vdd;
      Beta0 = (C1 * vds + C2) * vds + BetaVds0;
      dBeta0dVds = 2 * C1 * vds + C2;
      dBeta0dVbs = dC1dVbs * vds * vds + dC2dVbs * vds + p[kB1Beta0B];
    }
    const double Beta = Beta0 / Arg;
    const double dBetadVgs = -Beta * Ugs / Arg;
    // The drain also acts on Arg through the threshold, so the gate slope is reused with the sign
    // of dVthdVds reversed.
    const double dBetadVds = dBeta0dVds / Arg - dBetadVgs * dVthdVds;
    const double dBetadVbs =
        dBeta0dVbs / Arg + Beta * Ugs * dVthdVbs / Arg - Beta * Vgs_Vth * dUgsdVbs / Arg;
    // Without lateral degradation Uds is 0, hence Vc = 0, K = 1 and vdsat is simply Vgs_Vth / A.
    const double Vc = std::max(Uds * Vgs_Vth / A, 0.0);
    const double Term1 = std::sqrt(1 + 2 * Vc);
    const double K = 0.5 * (1 + Vc + Term1);
    r.vdsat = std::max(Vgs_Vth / (A * std::sqrt(K)), 0.0);
    if (vds < r.vdsat) {
      r.region = kRegionLinear;
      const double Argl1 = std::max(1 + Uds * vds, 1.);
      const double Argl2 = Vgs_Vth - 0.5 * A * vds;
      Id = Beta * Argl2 * vds / Argl1;
      gm = (dBetadVgs * Argl2 * vds + Beta * vds) / Argl1;
      // The Id term is the quotient rule for the Argl1 denominator, whose vds slope is Uds plus
      // vds times the slope of Uds. Id must already hold the divided current.
      gds = (dBetadVds * Argl2 * vds + Beta * (Vgs_Vth - vds * dVthdVds - A * vds) -
             Id * (vds * dUdsdVds + Uds)) /
            Argl1;
      gmbs = (dBetadVbs * Argl2 * vds + Beta * vds * (-dVthdVbs - 0.5 * vds * dAdVbs) - Id * vds * dUdsdVbs) /
             Argl1;
    } else {
      r.region = kRegionSaturation;
      const double Args1 = 1. + 1. / Term1;
      const double dVcdVgs = Uds / A;
      const double dVcdVds = Vgs_Vth * dUdsdVds / A - dVcdVgs * dVthdVds;
      const double dVcdVbs = (Vgs_Vth * dUdsdVbs - Uds * (dVthdVbs + Vgs_Vth * dAdVbs / A)) / A;
      const double dKdVc = 0.5 * Args1;
      const double Args2 = Vgs_Vth / A / K;
      const double Args3 = Args2 * Vgs_Vth;
      // With Uds = 0, A = 1.25 and an overdrive of 2 this gives 0.5 * 4 / 1.25 = 1.6 times Beta.
      // The linear formula at vdsat = 1.6 gives (2 - 1) * 1.6, the same value, so the current is
      // continuous.
      Id = 0.5 * Beta * Args3;
      gm = 0.5 * Args3 * dBetadVgs + Beta * Args2 - Id * dKdVc * dVcdVgs / K;
      gds = 0.5 * Args3 * dBetadVds - Beta * Args2 * dVthdVds - Id * dKdVc * dVcdVds / K;
      // Unlike the gate and drain slopes, this one carries a term for A, which depends on the body
      // bias alone.
      gmbs = 0.5 * dBetadVbs * Args3 - Beta * Args2 * dVthdVbs - Id * (dAdVbs / A + dKdVc * dVcdVbs / K);
    }
  }
  // Subthreshold current, always added unless N0 turns it off.
  const double N0 = p[kB1N0];
  // An N0 of 200 or more switches the block off, which leaves zero current below threshold.
  if (N0 < 200) {
    // The floor keeps the divisor in the exponent positive whatever the bias terms do.
    const double N = std::max(N0 + p[kB1NB] * vbs + p[kB1ND] * vds, 0.5);
    const double vt = kVtNominal;
    const double Warg1 = limited_exp(-vds / vt);
    // This factor is zero at vds = 0, so no subthreshold current flows without drain bias.
    const double Wds = 1 - Warg1;
    const double Wgs = limited_exp(Vgs_Vth / (N * vt));
    const double Warg2 = 6.04965 * vt * vt * p[kB1Beta0];
    const double Ilimit = 4.5 * vt * vt * p[kB1Beta0];
    const double Iexp = Warg2 * Wgs * Wds;
    // The exponential keeps growing above threshold, so it is combined with a ceiling: equal
    // values give half of Ilimit, and a very large Iexp gives almost Ilimit. The addition
    // therefore fades into a constant in strong inversion.
    Id += Ilimit * Iexp / (Ilimit + Iexp);
    // The square of this fraction is the slope of the limited current against Iexp. It tends to
    // zero once the ceiling dominates, so gm gains almost nothing there.
    double T1 = Ilimit / (Ilimit + Iexp);
    T1 *= T1;
    double T3 = Ilimit / (Ilimit + Wgs * Warg2);
    T3 = T3 * T3 * Warg2 * Wgs;
    gm += T1 * Iexp / (N * vt);
    gds += T3 * (-Wds / N / vt * (dVthdVds + Vgs_Vth * p[kB1ND] / N) + Warg1 / vt);
    gmbs -= T1 * Iexp * (dVthdVbs + Vgs_Vth * p[kB1NB] / N) / (N * vt);
  }
  // Clipping waits until both current parts are summed, so a negative slope from one part can
  // still be offset by the other.
  r.cdrain = std::max(Id, 0.0);
  r.gm = std::max(gm, 0.0);
  r.gds = std::max(gds, 0.0);
  r.gmbs = std::max(gmbs, 0.0);
  // The factor 1e4 reconciles an oxide capacitance per square centimetre with channel dimensions
  // in metres. An XPART below 1 selects the 40/60 partition, otherwise 0/100 applies.
  if (charges)
    Bsim1Charges(q.cox * q.leff * q.weff * 1e4, Vfb, std::max(Phi, 0.1), K1, Vpb, SqrtVpb, vds, vbs, vgs,
                 model[kB1Xpart] < 1, r);
  return r;
}

// Turns the gate overdrive into an effective one that is positive and smooth through threshold,
// and computes the current and slopes from it. The charges work from the raw overdrive instead.
// The output selection comes last, since it may replace the current by any of the other results.
Bsim12Result EvaluateBsim2(const CMosfetRecord& q, const double* model, double Vds, double Vbs, double Vgs,
                           bool charges) {
  Bsim12Result r;
  const double* p = q.sizeParams.data();
  const double* e = q.derived.data();
  // The limits act on one side each: Vbs from below, Vgs and Vds from above. The parameters are
  // local copies, so the caller's bias is unchanged, and the slopes returned are those at the
  // limited point.
  if (Vbs < model[kB2Vbb2]) Vbs = model[kB2Vbb2];
  if (Vgs > model[kB2Vgg2]) Vgs = model[kB2Vgg2];
  if (Vds > model[kB2Vdd2]) Vds = model[kB2Vdd2];
  const double Vtm = model[kB2Vtm], Vdd = model[kB2Vdd], phi = p[kB2Phi];
  double Phisb, dPhisb_dVb, T1s, dT1s_dVb;
  // Forward bias uses a rational form that stays positive where phi - Vbs would reach zero. For
  // phi = 0.8 and Vbs = 0.2, t is 0.8 and Phisb 0.64; its slope -t*t equals -1 at Vbs = 0,
  // matching the reverse branch.
  if (Vbs <= 0.0) {
    Phisb = phi - Vbs;
    dPhisb_dVb = -1.0;
    T1s = std::sqrt(Phisb);
    dT1s_dVb = -0.5 / T1s;
  } else {
    const double t = phi / (phi + Vbs);
    Phisb = phi * t;
    dPhisb_dVb = -t * t;
    T1s = e[kB2Phis3] / (phi + 0.5 * Vbs);
    dT1s_dVb = -0.5 * T1s * T1s / e[kB2Phis3];
  }
  const double Eta = p[kB2Eta0] + p[kB2EtaB] * Vbs;
  const double Ua = p[kB2Ua0] + p[kB2UaB] * Vbs;
  const double Ub = p[kB2Ub0] + p[kB2UbB] * Vbs;
  const double U1s = p[kB2U10] + p[kB2U1B] * Vbs;
  const double Vth = p[kB2Vfb] + phi + p[kB2K1] * T1s - p[kB2K2] * Phisb - Eta * Vds;
  r.von = Vth;
  const double dVth_dVd = -Eta;
  const double dVth_dVb = p[kB2K1] * dT1s_dVb + p[kB2K2] - p[kB2EtaB] * Vds;
  const double Vgst = Vgs - Vth;
  // This temporary is reused below for 0.5 / (n * Vtm), so Gg and its slope must be taken before
  // then.
  double tmp = 1.0 / (1.744 + 0.8364 * Phisb);
  const double Gg = 1.0 - tmp;
  const double dGg_dVb = 0.8364 * tmp * tmp * dPhisb_dVb;
  const double Aa = 1.0 + 0.5 * Gg / T1s * p[kB2K1];
  const double dAa_dVb = (Aa - 1.0) * (dGg_dVb / Gg - dT1s_dVb / T1s);
  const double Inv_Aa = 1.0 / Aa;
  const double Vghigh = p[kB2Vghigh], Vglow = p[kB2Vglow];
  double Vgeff, dVgeff_dVg, dVgeff_dVd, dVgeff_dVb;
  double Exp0 = 0, Exp1 = 0, n = 0;
  // Here the overdrive is used unsmoothed and may be zero or negative when N0 is 0, in which case
  // the current block is skipped. Exp0, Exp1 and n remain zero on this path.
  if (Vgst >= Vghigh || p[kB2N0] == 0.0) {
    Vgeff = Vgst;
    dVgeff_dVg = 1.0;
    dVgeff_dVd = -dVth_dVd;
    dVgeff_dVb = -dVth_dVb;
  } else {
    const double Vof = p[kB2Vof0] + p[kB2VofB] * Vbs + p[kB2VofD] * Vds;
    n = p[kB2N0] + p[kB2NB] / T1s + p[kB2ND] * Vds;
    tmp = 0.5 / (n * Vtm);
    Exp1 = limited_exp(std::max(-Vds / Vtm, -30.0));
    // At Vds = 0 Exp1 is 1 and the difference would be zero; the floor keeps the later division by
    // tmp1 finite.
    const double tmp1 = std::max(1.0 - Exp1, 1.0e-18);
    const double tmp2 = 2.0 * Aa * tmp1;
    if (Vgst <= Vglow) {
      Exp0 = limited_exp(0.5 * Vof + std::max(Vgst * tmp, -30.0));
      // The value is chosen so that 0.5 * Vgeff * Vgeff / Aa equals Vtm * Vtm * Exp0 * Exp0 * (1 -
      // Exp1). The saturation formula then leads over into the weak-inversion current used further
      // down.
      Vgeff = std::sqrt(tmp2) * Vtm * Exp0;
      const double T0 = n * Vtm;
      dVgeff_dVg = Vgeff * tmp;
      dVgeff_dVd = dVgeff_dVg * (n / tmp1 * Exp1 - dVth_dVd - Vgst * p[kB2ND] / n + T0 * p[kB2VofD]);
      dVgeff_dVb = dVgeff_dVg * (p[kB2VofB] * T0 - dVth_dVb + p[kB2NB] * Vgst / (n * T1s * T1s) * dT1s_dVb +
                                 T0 * Inv_Aa * dAa_dVb);
    } else {
      // Cubic transition between VGLOW and VGHIGH.
      Exp0 = limited_exp(0.5 * Vof + std::max(Vglow * tmp, -30.0));
      const double Con3 = std::sqrt(2.0 * Aa * (1.0 - Exp1)) * Vtm * Exp0;
      // The cubic takes value Con3 and slope Con4 at VGLOW, and value VGHIGH and slope 1 at
      // VGHIGH, so it joins both neighbours smoothly. With limits 0 and 1, Con3 = 0.05 and Con4 =
      // 0.2, the coefficients are 0.05, 0.2, 1.45 and -0.7, and Vgst = 0.5 gives 0.425.
      const double Con1 = Vghigh, Con4 = Con3 * tmp;
      const double SqrVghigh = Vghigh * Vghigh, SqrVglow = Vglow * Vglow;
      const double T0 = 2.0 * Vghigh, T1 = 2.0 * Vglow, T2 = 3.0 * SqrVghigh, T3 = 3.0 * SqrVglow;
      const double T4 = Vghigh - Vglow, T5 = SqrVghigh - SqrVglow, T6 = Vghigh * SqrVghigh - Vglow * SqrVglow;
      const double T7 = Con1 - Con3;
      // This branch needs VGLOW < Vgst < VGHIGH, so the two limits differ whenever the reciprocal
      // is taken.
      const double delta = 1.0 / ((T1 - T0) * T6 + (T2 - T3) * T5 + (T0 * T3 - T1 * T2) * T4);
      const double Cb = (T1 - Con4 * T0) * T6 + (Con4 * T2 - T3) * T5 + (T0 * T3 - T1 * T2) * T7;
      const double Cc = (Con4 - 1.0) * T6 + (T2 - T3) * T7 + (T3 - Con4 * T2) * T4;
      const double Cd = (T1 - T0) * T7 + (1.0 - Con4) * T5 + (Con4 * T0 - T1) * T4;
      const double Ca = SqrVghigh * (Cc + Cd * T0);
      Vgeff = (Ca + Vgst * (Cb + Vgst * (Cc + Vgst * Cd))) * delta;
      dVgeff_dVg = (Cb + Vgst * (2.0 * Cc + 3.0 * Vgst * Cd)) * delta;
      const double U7 = Con3 * tmp;
      const double U8 = dT1s_dVb * p[kB2NB] / (T1s * T1s * n);
      const double U9 = n * Vtm;
      const double dCon3_dVd = U7 * (n * Exp1 / tmp1 - Vglow * p[kB2ND] / n + U9 * p[kB2VofD]);
      const double dCon3_dVb = U7 * (U9 * Inv_Aa * dAa_dVb + Vglow * U8 + U9 * p[kB2VofB]);
      // Con4 is Con3 times tmp, and tmp contains n, so the drain and body slopes of n enter a
      // second time here.
      const double dCon4_dVd = tmp * dCon3_dVd - U7 * p[kB2ND] / n;
      const double dCon4_dVb = tmp * dCon3_dVb + U7 * U8;
      // The coefficients are linear in Con3 and Con4, so feeding in their slopes yields the change
      // of the cubic at fixed Vgst. The movement of Vgst with the threshold is added separately by
      // the callers.
      auto slope = [&](double dCon4, double dCon3) {
        const double db = dCon4 * (T2 * T5 - T0 * T6) + dCon3 * (T1 * T2 - T0 * T3);
        const double dc = dCon4 * (T6 - T2 * T4) + dCon3 * (T3 - T2);
        const double dd = dCon4 * (T0 * T4 - T5) + dCon3 * (T0 - T1);
        const double da = SqrVghigh * (dc + dd * T0);
        return (da + Vgst * (db + Vgst * (dc + Vgst * dd))) * delta;
      };
      dVgeff_dVd = -dVgeff_dVg * dVth_dVd + slope(dCon4_dVd, dCon3_dVd);
      dVgeff_dVb = -dVgeff_dVg * dVth_dVb + slope(dCon4_dVb, dCon3_dVb);
    }
  }
  double Ids = 0, gm = 0, gds = 0, gmb = 0;
  // The saturation voltage of the current part and its derivatives (the
  // charge part takes them above VGHIGH).
  double VdsatI = 0, dVdsatI_dVd = 0, dVdsatI_dVg = 0, dVdsatI_dVb = 0;
  if (Vgeff > 0.0) {
    const double Uvert = std::max(1.0 + Vgeff * (Ua + Vgeff * Ub), 0.2);
    const double Inv_Uvert = 1.0 / Uvert;
    double T8 = Ua + 2.0 * Ub * Vgeff;
    const double dUvert_dVg = T8 * dVgeff_dVg, dUvert_dVd = T8 * dVgeff_dVd;
    const double dUvert_dVb = T8 * dVgeff_dVb + Vgeff * (p[kB2UaB] + Vgeff * p[kB2UbB]);
    T8 = U1s * Inv_Aa * Inv_Uvert;
    const double Vc = T8 * Vgeff;
    const double T9 = Vc * Inv_Uvert;
    const double dVc_dVg = T8 * dVgeff_dVg - T9 * dUvert_dVg;
    const double dVc_dVd = T8 * dVgeff_dVd - T9 * dUvert_dVd;
    const double dVc_dVb =
        T8 * dVgeff_dVb + p[kB2U1B] * Vgeff * Inv_Aa * Inv_Uvert - Vc * Inv_Aa * dAa_dVb - T9 * dUvert_dVb;
    const double root = std::sqrt(1.0 + 2.0 * Vc);
    const double Kk = 0.5 * (1.0 + Vc + root), Inv_Kk = 1.0 / Kk;
    const double dKk_dVc = 0.5 + 0.5 / root;
    const double S8 = Inv_Aa / std::sqrt(Kk);
    // The floor keeps the reciprocal below finite when the effective overdrive is extremely small.
    const double Vdsat = std::max(Vgeff * S8, 1.0e-18);
    r.vdsat = Vdsat;
    const double Inv_Vdsat = 1.0 / Vdsat;
    const double S9 = 0.5 * Vdsat * Inv_Kk * dKk_dVc;
    const double dVdsat_dVd = S8 * dVgeff_dVd - S9 * dVc_dVd;
    const double dVdsat_dVg = S8 * dVgeff_dVg - S9 * dVc_dVg;
    const double dVdsat_dVb = S8 * dVgeff_dVb - S9 * dVc_dVb - Vdsat * Inv_Aa * dAa_dVb;
    VdsatI = Vdsat, dVdsatI_dVd = dVdsat_dVd, dVdsatI_dVg = dVdsat_dVg, dVdsatI_dVb = dVdsat_dVb;
    const double Beta0 = p[kB2Beta0] + p[kB2Beta0B] * Vbs;
    const double Betas = p[kB2Betas0] + p[kB2BetasB] * Vbs;
    const double Beta2 = p[kB2Beta20] + p[kB2Beta2B] * Vbs + p[kB2Beta2G] * Vgs;
    const double Beta3 = p[kB2Beta30] + p[kB2Beta3B] * Vbs + p[kB2Beta3G] * Vgs;
    const double Beta4 = p[kB2Beta40] + p[kB2Beta4B] * Vbs + p[kB2Beta4G] * Vgs;
    // Beta1 is set so that Beta equals Betas at Vds = VDD once the tanh term has reached 1. With
    // Beta0 = 100, Betas = 130, Beta3 = 4, Beta4 = 0.2 and VDD = 5, Beta1 is 130 - (100 + 15) =
    // 15, and 100 + 15 + 15 returns 130.
    const double Beta1 = Betas - (Beta0 + Vdd * (Beta3 - Vdd * Beta4));
    // The tanh and its slope are built from one exponential. Capping the argument at 30 bounds
    // that exponential, and tanh is indistinguishable from 1 there.
    const double T0 = std::min(Vds * Beta2 * Inv_Vdsat, 30.0);
    const double T1 = limited_exp(T0);
    const double T2 = T1 * T1, T3 = T2 + 1.0;
    const double th = (T2 - 1.0) / T3;
    const double sech2 = 4.0 * T2 / (T3 * T3);
    const double Beta = Beta0 + Beta1 * th + Vds * (Beta3 - Beta4 * Vds);
    const double T4 = Beta1 * sech2 * Inv_Vdsat;
    const double T5 = Vdd * th;
    const double dBeta_dVd = Beta3 - 2.0 * Beta4 * Vds + T4 * (Beta2 - T0 * dVdsat_dVd);
    // Beta3 and Beta4 depend on the gate and also sit inside Beta1 with the opposite sign, hence
    // the differences with T5.
    const double dBeta_dVg = T4 * (p[kB2Beta2G] * Vds - T0 * dVdsat_dVg) + p[kB2Beta3G] * (Vds - T5) -
                             p[kB2Beta4G] * (Vds * Vds - Vdd * T5);
    // The derived value stands where the product rule puts the body slope of Beta1, so a change to
    // the Beta1 formula must be matched where that value is prepared.
    const double dBeta_dVb = p[kB2Beta0B] + e[kB2Arg] * th + Vds * (p[kB2Beta3B] - Vds * p[kB2Beta4B]) +
                             T4 * (p[kB2Beta2B] * Vds - T0 * dVdsat_dVb);
    // Output-resistance factor beyond saturation.
    double FR = 1.0, dFR_dVd = 0, dFR_dVg = 0, dFR_dVb = 0;
    // Called only with Vds above Vdsat, so the divisor is positive. Just past saturation the
    // exponent is capped at 30 and the factor is practically 1, which avoids a step. For Ai = 10,
    // Bi = 15 and 3 V beyond Vdsat it is 1 + 10 * exp(-5) = 1.067.
    auto outputFactor = [&] {
      const double Ai = p[kB2Ai0] + p[kB2AiB] * Vbs;
      const double Bi = p[kB2Bi0] + p[kB2BiB] * Vbs;
      const double U5 = std::min(Bi / (Vds - Vdsat), 30.0);
      const double U6 = limited_exp(-U5);
      FR = 1.0 + Ai * U6;
      const double U8 = (1.0 - FR) * U5 / (Vds - Vdsat);
      dFR_dVd = U8 * (dVdsat_dVd - 1.0);
      dFR_dVg = U8 * dVdsat_dVg;
      dFR_dVb = U8 * dVdsat_dVb + U6 * (p[kB2AiB] - Ai * p[kB2BiB] / (Vds - Vdsat));
    };
    if (Vgst > Vglow) {
      if (Vds <= Vdsat) {
        r.region = kRegionLinear;
        const double R3 = Vds * Inv_Vdsat, R4 = R3 - 1.0;
        // The lateral degradation rises from U1s * (1 - U1D) at Vds = 0 to the full U1s at Vdsat,
        // where its U1D slope vanishes.
        const double R2 = 1.0 - p[kB2U1D] * R4 * R4;
        const double U1 = U1s * R2;
        const double Utot = std::max(Uvert + U1 * Vds, 0.5), Inv_Utot = 1.0 / Utot;
        const double R5 = 2.0 * U1s * p[kB2U1D] * Inv_Vdsat * R4;
        const double dU1_dVd = R5 * (R3 * dVdsat_dVd - 1.0);
        const double dU1_dVg = R5 * R3 * dVdsat_dVg;
        const double dU1_dVb = R5 * R3 * dVdsat_dVb + p[kB2U1B] * R2;
        const double dUtot_dVd = dUvert_dVd + U1 + Vds * dU1_dVd;
        const double dUtot_dVg = dUvert_dVg + Vds * dU1_dVg;
        const double dUtot_dVb = dUvert_dVb + Vds * dU1_dVb;
        const double a1 = Vgeff - 0.5 * Aa * Vds;
        const double Betaeff = Beta * Inv_Utot;
        Ids = Betaeff * a1 * Vds;
        const double R6 = Ids / Betaeff * Inv_Utot;
        gds = R6 * (dBeta_dVd - Betaeff * dUtot_dVd) + Betaeff * (a1 + (dVgeff_dVd - 0.5 * Aa) * Vds);
        gm = R6 * (dBeta_dVg - Betaeff * dUtot_dVg) + Betaeff * Vds * dVgeff_dVg;
        gmb = R6 * (dBeta_dVb - Betaeff * dUtot_dVb) + Betaeff * Vds * (dVgeff_dVb - 0.5 * Vds * dAa_dVb);
      } else {
        const double a1 = Vgeff * Inv_Aa * Inv_Kk;
        const double Betaeff = Beta * Inv_Uvert;
        Ids = Betaeff * 0.5 * Vgeff * a1;
        const double R0 = Ids / Betaeff * Inv_Uvert;
        const double R1 = Betaeff * Vgeff * Inv_Aa * Inv_Kk;
        const double R2 = Ids * Inv_Kk * dKk_dVc;
        if (p[kB2Ai0] != 0.0) outputFactor();
        gds = (R0 * (dBeta_dVd - Betaeff * dUvert_dVd) + R1 * dVgeff_dVd - R2 * dVc_dVd) * FR + Ids * dFR_dVd;
        gm = (R0 * (dBeta_dVg - Betaeff * dUvert_dVg) + R1 * dVgeff_dVg - R2 * dVc_dVg) * FR + Ids * dFR_dVg;
        gmb = (R0 * (dBeta_dVb - Betaeff * dUvert_dVb) + R1 * dVgeff_dVb - R2 * dVc_dVb -
               Ids * Inv_Aa * dAa_dVb) *
                  FR +
              Ids * dFR_dVb;
        // The factor is applied to the current last, because the three slopes above need the
        // unscaled Ids for both their own terms and the factor's derivative.
        Ids *= FR;
      }
    } else {
      // Weak inversion.
      const double W0 = Exp0 * Exp0, W1 = Exp1;
      Ids = Beta * Vtm * Vtm * W0 * (1.0 - W1);
      const double W2 = Ids / Beta, W4 = n * Vtm, W3 = Ids / W4;
      // At or below Vdsat the factor stays 1 with zero slopes, so the expressions below hold
      // without a separate case.
      if (Vds > Vdsat && p[kB2Ai0] != 0.0) outputFactor();
      gds = (W2 * dBeta_dVd + W3 * (p[kB2VofD] * W4 - dVth_dVd - p[kB2ND] * Vgst / n) + Beta * Vtm * W0 * W1) *
                FR +
            Ids * dFR_dVd;
      gm = (W2 * dBeta_dVg + W3) * FR + Ids * dFR_dVg;
      gmb = (W2 * dBeta_dVb +
             W3 * (p[kB2VofB] * W4 - dVth_dVb + p[kB2NB] * Vgst / (n * T1s * T1s) * dT1s_dVb)) *
                FR +
            Ids * dFR_dVb;
      Ids *= FR;
    }
  }
  r.gm = gm;
  // Only the output conductance is floored; gm and gmbs keep their sign, unlike in the BSIM1
  // evaluation.
  r.gds = std::max(gds, 1.0e-20);
  r.gmbs = gmb;
  const int xpart = static_cast<int>(model[kB2Xpart]);
  // An XPART above 1 skips the charges altogether. At -5 and below they are computed even when not
  // requested, because the output selection may report them.
  if (xpart <= 1 && (charges || xpart <= -5)) {
    Bsim2ChargeInputs in;
    in.coxWL = e[kB2CoxWL];
    in.vfb = p[kB2Vfb];
    in.phi = phi;
    in.vghigh = Vghigh;
    in.Vgs = Vgs, in.Vds = Vds, in.Vbs = Vbs;
    in.Vgst = Vgst;
    in.dVth_dVd = dVth_dVd, in.dVth_dVb = dVth_dVb;
    in.Phisb = Phisb, in.dPhisb_dVb = dPhisb_dVb;
    in.Ua = Ua, in.Ub = Ub, in.UaB = p[kB2UaB], in.UbB = p[kB2UbB];
    in.U1s = U1s, in.U1B = p[kB2U1B];
    in.Inv_Aa = Inv_Aa, in.dAa_dVb = dAa_dVb;
    // At or above VGHIGH these values are used as they are. For an overdrive between zero and
    // VGHIGH the charge model replaces them in this structure, which is why it is passed by
    // reference and read again afterwards.
    in.Vdsat = VdsatI, in.dVdsat_dVd = dVdsatI_dVd, in.dVdsat_dVg = dVdsatI_dVg, in.dVdsat_dVb = dVdsatI_dVb;
    Bsim2Charges(in, r);
    // The saturation voltage of the charge part is the one reported.
    if (Vgst > 0.0) r.vdsat = in.Vdsat;
  }
  r.cdrain = Bsim2Output(r, Ids, xpart);
  return r;
}

}  // namespace orvx
