// The DC part of the BSIM3 3.3 model: effective body bias, threshold
// voltage with its short-channel, narrow-width and DIBL terms, subthreshold
// swing, poly-gate depletion, effective overdrive, bulk-charge factor,
// mobility, saturation voltage, effective drain voltage, output resistance
// terms, drain and substrate currents with their derivatives.
#include <algorithm>
#include <cmath>

#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/device_constants.h"
#include "engine/devices/expansion_records.h"

namespace orvx {
namespace {

// 1e6 x electron charge x silicon permittivity (poly depletion).
constexpr double kPolyDepletionProduct = 1.6597727086e-23;

// x (1 + 2x) with x = e^t, t floored at the smallest exponent: the short-
// channel shape of the threshold terms, with its derivative factor
// (1 + 4x) x.
struct ShortChannelShape {
  double value, x, slope;  // slope: d value / d t
};
// Since the value is x + 2x^2 with dx/dt = x, the slope is x + 4x^2. At t = -1, x is 0.368, the
// value 0.639 and the slope 0.909. Below the threshold the value is a constant, so the slope
// returned must be 0 to stay consistent with it.
ShortChannelShape Shape(double t) {
  if (t > -kB3ExpThreshold) {
    const double x = std::exp(t);
    return {x * (1 + 2 * x), x, (1 + 4 * x) * x};
  }
  return {kB3MinExp * (1 + 2 * kB3MinExp), kB3MinExp, 0};
}

// The characteristic length of the threshold roll-off with its body-bias
// derivative; the DVT2 factor is smoothed below -0.5.
void RollOffLength(double factor1, double sqrtXdep, double dXdep_dVb, double dvt2, double vbseff, double* lt,
                   double* dlt_dVb) {
  double t1, t2;
  const double t0 = dvt2 * vbseff;
  // Below -0.5 the factor 1 + t0 gives way to (1 + 3 t0) / (3 + 8 t0), which meets it at 0.5 with
  // the same slope and tends to 0.375. At t0 = -1 it gives -2 / -5 = 0.4 where the straight line
  // would reach 0. This keeps the length positive, which matters because ThresholdVoltage divides
  // by it.
  if (t0 >= -0.5) {
    t1 = 1 + t0;
    t2 = dvt2;
  } else {
    const double t4 = 1 / (3 + 8 * t0);
    t1 = (1 + 3 * t0) * t4;
    t2 = dvt2 * t4 * t4;
  }
  *lt = factor1 * sqrtXdep * t1;
  *dlt_dVb = factor1 * (0.5 / sqrtXdep * t1 * dXdep_dVb + sqrtXdep * t2);
}

}  // namespace

// The table is built once, on the first call, since a function-local static is initialised a
// single time even with several threads. Later calls return the same object, so a reference to it
// can be kept.
const Bsim3ModelSlots& Bsim3Slots() {
  static const Bsim3ModelSlots s = [] {
    Bsim3ModelSlots x{};
    // Each pair holds a pointer into the local x, so the loop below fills the struct through the
    // table before x is returned. A new parameter needs both a field in the struct and a row here.
    const std::pair<int*, const char*> names[] = {
        {&x.rds, "RDS"},         {&x.nj, "NJ"},         {&x.pb, "PB"},         {&x.pbsw, "PBSW"},
        {&x.pbswg, "PBSWG"},     {&x.mj, "MJ"},         {&x.mjsw, "MJSW"},     {&x.mjswg, "MJSWG"},
        {&x.tt, "TT"},           {&x.tMeasured, "T_MEASURED"},                  {&x.mobmod, "MOBMOD"},
        {&x.capmod, "CAPMOD"},   {&x.ijth, "IJTH"},     {&x.xpart, "XPART"},   {&x.tox, "TOX"},
        {&x.vth0m, "VTH0M"},     {&x.dvt0, "DVT0"},     {&x.dvt1, "DVT1"},     {&x.dvt2, "DVT2"},
        {&x.dvt0w, "DVT0W"},     {&x.dvt1w, "DVT1W"},   {&x.dvt2w, "DVT2W"},   {&x.nlx, "NLX"},
        {&x.kt1, "KT1"},         {&x.kt1l, "KT1L"},     {&x.kt2, "KT2"},       {&x.k1, "K1"},
        {&x.k2, "K2"},           {&x.k3, "K3"},         {&x.k3b, "K3B"},       {&x.w0, "W0"},
        {&x.eta0, "ETA0"},       {&x.etab, "ETAB"},     {&x.nfactor, "NFACTOR"},
        {&x.cdsc, "CDSC"},       {&x.cdscb, "CDSCB"},   {&x.cdscd, "CDSCD"},   {&x.cit, "CIT"},
        {&x.ngate, "NGATE"},     {&x.voff, "VOFF"},     {&x.dwg, "DWG"},       {&x.dwb, "DWB"},
        {&x.prwg, "PRWG"},       {&x.prwb, "PRWB"},     {&x.a0, "A0"},         {&x.ags, "AGS"},
        {&x.b0, "B0"},           {&x.b1, "B1"},         {&x.xj, "XJ"},         {&x.keta, "KETA"},
        {&x.ua, "UA"},           {&x.ub, "UB"},         {&x.uc, "UC"},         {&x.a1, "A1"},
        {&x.a2, "A2"},           {&x.delta, "DELTA"},   {&x.pclm, "PCLM"},     {&x.pdiblb, "PDIBLCB"},
        {&x.pvag, "PVAG"},       {&x.pscbe1, "PSCBE1"}, {&x.pscbe2, "PSCBE2"}, {&x.alpha0, "ALPHA0"},
        {&x.alpha1, "ALPHA1"},   {&x.beta0, "BETA0"},   {&x.noff, "NOFF"},     {&x.voffcv, "VOFFCV"},
        {&x.acde, "ACDE"},       {&x.moin, "MOIN"},     {&x.cgdl, "CGDL"},     {&x.cgsl, "CGSL"},
        {&x.ckappa, "CKAPPA"},   {&x.vfbcv, "VFBCV"}};
    // A negative result from the lookup becomes slot 0, so every index stored here can be used as
    // a subscript without a further check.
    for (auto [slot, name] : names) *slot = std::max(Bsim3Slot(name), 0);
    return x;
  }();
  return s;
}

namespace {

// One channel evaluation, step by step in the order the model builds it.
// Each step reads the bias and what the steps before it left in the
// members, and leaves its own results there and in the channel record.
struct ChannelEvaluation {
  // Members are initialised in the order of their declaration, not of this list. model and s must
  // therefore stay declared ahead of tox and cox, and M ahead of weffOne. cox is worked out from
  // tox when the stored value is not positive, and M falls back to 1 in the same case, so weffOne
  // does not divide by zero.
  ChannelEvaluation(const CMosfetRecord& record, const double* modelValues, const Bsim3Bias& bias,
                    Bsim3Channel* out)
      : q(record),
        model(modelValues),
        c(*out),
        s(Bsim3Slots()),
        p(record.sizeParams.data()),
        e(record.derived.data()),
        Vds(bias.vds),
        Vgs(bias.vgs),
        Vbs(bias.vbs),
        type(model[kB3ModelType] < 0 ? -1.0 : 1.0),
        tox(model[s.tox]),
        cox(model[kB3ModelCox] > 0 ? model[kB3ModelCox] : 3.453133e-11 / tox),
        Vtm(model[kB3ModelVtm]),
        factor1(model[kB3ModelFactor1]),
        M(record.m > 0 ? record.m : 1.0),
        Leff(record.leff),
        weffOne(record.weff / M),
        phi(e[kB3Phi]),
        sqrtPhi(e[kB3SqrtPhi]) {}

  const CMosfetRecord& q;
  const double* model;
  // A reference to the caller's record: the steps write straight into it, so out must point to a
  // live record for as long as this object is used.
  Bsim3Channel& c;
  const Bsim3ModelSlots& s;
  const double* p;
  const double* e;
  const double Vds, Vgs, Vbs;
  const double type, tox, cox, Vtm, factor1, M, Leff, weffOne, phi, sqrtPhi;

  // The per-size parameters use the same slot numbers as the model array, so one index from s
  // serves both. A slot read through model[] gives the model card's value, while P() gives the
  // value held for this device's size.
  double P(int slot) const { return p[slot]; }

  // Body bias, surface potential and depletion width.
  double Vbseff = 0, sqrtPhis = 0, dsqrtPhis_dVb = 0, Xdep = 0, dXdep_dVb = 0;
  // Threshold, swing and gate overdrive.
  double Theta0 = 0, dTheta0_dVb = 0, Vth = 0, dVth_dVb = 0, dVth_dVd = 0;
  double n = 0, dn_dVb = 0, dn_dVd = 0;
  double Vgs_eff = 0, dVgs_eff_dVg = 0, Vgst = 0;
  // These three slopes are taken by Vgs, Vds and Vbseff. In the quantities built from Vgsteff
  // onwards, a suffix dVg means the slope by Vgsteff, and dVd and dVb hold Vgsteff fixed.
  // DrainCurrent and SubstrateCurrent join the two sets by the chain rule at the very end, so a
  // new term must follow the same convention.
  double Vgsteff = 0, dVgsteff_dVg = 0, dVgsteff_dVd = 0, dVgsteff_dVb = 0;
  // Width, series resistance and bulk charge.
  double t9w = 0, Weff = 0, dWeff_dVg = 0, dWeff_dVb = 0;
  double Rds = 0, dRds_dVg = 0, dRds_dVb = 0;
  double Abulk0 = 0, dAbulk0_dVb = 0, Abulk = 0, dAbulk_dVb = 0, dAbulk_dVg = 0;
  // Mobility and saturation.
  double ueff = 0, dueff_dVg = 0, dueff_dVd = 0, dueff_dVb = 0;
  double WVCoxRds = 0, Esat = 0, EsatL = 0, dEsatL_dVg = 0, dEsatL_dVd = 0, dEsatL_dVb = 0;
  double Lambda = 0, Vgst2Vtm = 0;
  // dLambda_dVg / Lambda^2, and the slopes of ln(Rds Weff) by Vg and Vb.
  double lambdaSlope = 0, dlnWR_dVg = 0, dlnWR_dVb = 0;
  double Vdsat = 0, dVdsat_dVg = 0, dVdsat_dVd = 0, dVdsat_dVb = 0;
  double Vdseff = 0, dVdseff_dVg = 0, dVdseff_dVd = 0, dVdseff_dVb = 0, diffVds = 0;
  // Early voltages.
  double Vasat = 0, dVasat_dVg = 0, dVasat_dVd = 0, dVasat_dVb = 0;
  double litl = 0;
  double VACLM = 0, dVACLM_dVg = 0, dVACLM_dVd = 0, dVACLM_dVb = 0;
  double VADIBL = 0, dVADIBL_dVg = 0, dVADIBL_dVd = 0, dVADIBL_dVb = 0;
  double Va = 0, dVa_dVg = 0, dVa_dVd = 0, dVa_dVb = 0;
  double VASCBE = 0, dVASCBE_dVg = 0, dVASCBE_dVd = 0, dVASCBE_dVb = 0;
  // Currents.
  double Idl = 0, dIdl_dVg = 0, dIdl_dVd = 0, dIdl_dVb = 0;
  double Idsa = 0, dIdsa_dVg = 0, dIdsa_dVd = 0, dIdsa_dVb = 0;

  // The effective body bias, smooth above the clamp vbsc.
  void EffectiveBodyBias() {
    const double vbsc = e[kB3Vbsc];
    {
      // vbsc has to be negative, or the radicand may drop below zero. The constants are paired so
      // that zero bias maps to itself: with vbsc = -3 and Vbs = 0, t0 is 2.999, t1 is 3.001, and
      // the result is -3 + 0.5 * 6 = 0.
      const double t0 = Vbs - vbsc - 0.001;
      const double t1 = std::sqrt(t0 * t0 - 0.004 * vbsc);
      c.vbseff = vbsc + 0.5 * (t0 + t1);
      c.dVbseff_dVb = 0.5 * (1 + t0 / t1);
      // For forward bias the smooth expression comes out slightly below Vbs, and Vbs itself is
      // taken instead. The slope computed above is kept.
      if (c.vbseff < Vbs) c.vbseff = Vbs;
    }
    Vbseff = c.vbseff;
  }

  // The surface potential and the depletion width.
  void SurfacePotential() {
    // In forward bias phi - Vbseff could reach zero or turn negative and break the root, so a form
    // that stays positive replaces it. With phi = 0.8 and Vbseff = 0.2, t0 is 0.8 and phis is 0.64
    // instead of 0.6. Both forms of phis give phi with slope -1 at zero bias. sqrtPhis has its own
    // expression here and is not the exact root of phis.
    if (Vbseff > 0) {
      const double t0 = phi / (phi + Vbseff);
      c.phis = phi * t0;
      c.dPhis_dVb = -t0 * t0;
      c.sqrtPhis = e[kB3Phis3] / (phi + 0.5 * Vbseff);
      c.dSqrtPhis_dVb = -0.5 * c.sqrtPhis * c.sqrtPhis / e[kB3Phis3];
    } else {
      c.phis = phi - Vbseff;
      c.dPhis_dVb = -1;
      c.sqrtPhis = std::sqrt(c.phis);
      c.dSqrtPhis_dVb = -0.5 / c.sqrtPhis;
    }
    sqrtPhis = c.sqrtPhis, dsqrtPhis_dVb = c.dSqrtPhis_dVb;
    // The width follows the root of the surface potential, so at zero body bias, where sqrtPhis
    // equals sqrtPhi, it is Xdep0. Its slope is the same constant times the slope of sqrtPhis.
    Xdep = e[kB3Xdep0] * sqrtPhis / sqrtPhi;
    dXdep_dVb = e[kB3Xdep0] / sqrtPhi * dsqrtPhis_dVb;
  }

  // The threshold voltage: body effect, short-channel and narrow-width
  // roll-off, temperature and DIBL.
  void ThresholdVoltage() {
    const double sqrtXdep = std::sqrt(Xdep);
    const double V0 = e[kB3Vbi] - phi;
    double lt1, dlt1_dVb, ltw, dltw_dVb;
    // The length and the narrow-width roll-off share one formula and differ only in the body-bias
    // coefficient, DVT2 or DVT2W.
    RollOffLength(factor1, sqrtXdep, dXdep_dVb, P(s.dvt2), Vbseff, &lt1, &dlt1_dVb);
    RollOffLength(factor1, sqrtXdep, dXdep_dVb, P(s.dvt2w), Vbseff, &ltw, &dltw_dVb);

    // t0 has the form -k / lt1, so its slope by body bias is -t0 / lt1 times the slope of lt1. The
    // narrow-width term below uses the same rule.
    double t0 = -0.5 * P(s.dvt1) * Leff / lt1;
    const ShortChannelShape lshape = Shape(t0);
    // Theta0 is kept without the DVT0 factor because SubthresholdSwing weighs the coupling terms
    // with the bare shape.
    Theta0 = lshape.value;
    dTheta0_dVb = lshape.slope * (-t0 / lt1 * dlt1_dVb);
    c.thetavth = P(s.dvt0) * Theta0;
    const double deltVth = c.thetavth * V0;
    const double dDeltVth_dVb = P(s.dvt0) * dTheta0_dVb * V0;

    t0 = -0.5 * P(s.dvt1w) * weffOne * Leff / ltw;
    const ShortChannelShape wshape = Shape(t0);
    const double dWshape_dVb = wshape.slope * (-t0 / ltw * dltw_dVb);
    const double narrowVth = P(s.dvt0w) * wshape.value * V0;
    const double dNarrowVth_dVb = P(s.dvt0w) * dWshape_dVb * V0;

    const double Tn = model[s.tMeasured] + kCelsiusToKelvin;
    // The ratio is zero at the measuring temperature, which removes the KT1, KT1L and KT2 terms
    // there. For a model measured at 27 C and run at 127 C it is 400.15 / 300.15 - 1, about 0.333.
    const double tempRatio = (model[kB3ModelCelsius] + kCelsiusToKelvin) / Tn - 1;
    const double nlxTerm = std::sqrt(1 + P(s.nlx) / Leff);
    const double tempTerm =
        e[kB3K1ox] * (nlxTerm - 1) * sqrtPhi + (P(s.kt1) + P(s.kt1l) / Leff + P(s.kt2) * Vbseff) * tempRatio;
    const double k3Width = tox * phi / (weffOne + P(s.w0));

    double dibl = P(s.eta0) + P(s.etab) * Vbseff;
    double diblSlope = 1;
    // The DIBL coefficient must not turn negative under strong body bias. Below 1e-4 it follows a
    // curve that starts at 1e-4 with slope 1 and levels off at 5e-5; a raw value of 0, for
    // example, gives 2e-4 / 3 = 6.7e-5. diblSlope carries the change into dVth_dVb.
    if (dibl < 1e-4) {
      const double t9 = 1 / (3 - 2e4 * dibl);
      dibl = (2e-4 - dibl) * t9;
      diblSlope = t9 * t9;
    }
    const double dDiblSft_dVd = dibl * e[kB3Theta0vb0];
    const double diblSft = dDiblSft_dVd * Vds;

    // The extra VTH0M shift shrinks with the root of the gate area. It uses the full width q.weff,
    // whereas the narrow-width terms use the width of one part.
    const double vth0 = e[kB3Vth0] + (model[s.vth0m] != 0 ? model[s.vth0m] / std::sqrt(Leff * q.weff) : 0.0);
    // VTH0 is the one term multiplied by type, and no step changes the sign of a bias. The
    // voltages must therefore arrive in the n-channel sense for p-channel devices too, and the
    // threshold and currents come out in that sense.
    Vth = type * vth0 - P(s.k1) * sqrtPhi + e[kB3K1ox] * sqrtPhis - e[kB3K2ox] * Vbseff - deltVth -
          narrowVth + (P(s.k3) + P(s.k3b) * Vbseff) * k3Width + tempTerm - diblSft;
    dVth_dVb = e[kB3K1ox] * dsqrtPhis_dVb - e[kB3K2ox] - dDeltVth_dVb - dNarrowVth_dVb + P(s.k3b) * k3Width -
               P(s.etab) * Vds * e[kB3Theta0vb0] * diblSlope + P(s.kt2) * tempRatio;
    dVth_dVd = -dDiblSft_dVd;
    c.vth = Vth;
    c.dVth_dVb = dVth_dVb;
    c.dVth_dVd = dVth_dVd;
  }

  // The subthreshold swing factor n.
  void SubthresholdSwing() {
    {
      const double tmp2 = P(s.nfactor) * kB3EpsSi / Xdep;
      const double tmp3 = P(s.cdsc) + P(s.cdscb) * Vbseff + P(s.cdscd) * Vds;
      // The sum adds the depletion, drain and source coupling and interface terms relative to cox.
      // The coupling part is weighted by Theta0, so it fades as the channel gets longer.
      const double tmp4 = (tmp2 + tmp3 * Theta0 + P(s.cit)) / cox;
      const double dnb = (-tmp2 / Xdep * dXdep_dVb + tmp3 * dTheta0_dVb + P(s.cdscb) * Theta0) / cox;
      const double dnd = P(s.cdscd) * Theta0 / cox;
      // n divides the exponents of EffectiveOverdrive and must stay positive. Below -0.5 the curve
      // continues from 0.5 with equal slope and tends to 0.375, and its derivative is the plain
      // one times t squared.
      if (tmp4 >= -0.5) {
        c.n = 1 + tmp4;
        c.dn_dVb = dnb;
        c.dn_dVd = dnd;
      } else {
        const double t = 1 / (3 + 8 * tmp4);
        c.n = (1 + 3 * tmp4) * t;
        c.dn_dVb = dnb * t * t;
        c.dn_dVd = dnd * t * t;
      }
    }
    n = c.n, dn_dVb = c.dn_dVb, dn_dVd = c.dn_dVd;
  }

  // Poly-gate depletion.
  void GateDepletion() {
    {
      const double ngate = P(s.ngate), t = e[kB3Vfb] + phi;
      // Depletion is applied only for a doping strictly inside this range and a gate voltage above
      // the flat-band voltage plus phi. Outside it the gate voltage passes through with slope 1.
      if (ngate > 1e18 && ngate < 1e35 && Vgs > t) {
        const double t1 = kPolyDepletionProduct * ngate / (cox * cox);
        const double t4 = std::sqrt(1 + 2 * (Vgs - t) / t1);
        const double t2 = t1 * (t4 - 1);
        const double vpoly = 0.5 * t2 * t2 / t1;
        // t5 follows vpoly but is held smoothly below 1.12 V. The constants make it start at
        // exactly zero: with vpoly = 0, t7 is 1.07, t6 is the root of 1.3689 = 1.17, and t5 is
        // 1.12 - 0.5 * 2.24 = 0. The effective gate voltage thus has no step where depletion sets
        // in.
        const double t7 = 1.12 - vpoly - 0.05;
        const double t6 = std::sqrt(t7 * t7 + 0.224);
        const double t5 = 1.12 - 0.5 * (t7 + t6);
        c.vgsEff = Vgs - t5;
        c.dVgsEff_dVg = 1 - (0.5 - 0.5 / t4) * (1 + t7 / t6);
      } else {
        c.vgsEff = Vgs;
        c.dVgsEff_dVg = 1;
      }
    }
    Vgs_eff = c.vgsEff, dVgs_eff_dVg = c.dVgsEff_dVg;
    Vgst = c.vgst = Vgs_eff - Vth;
  }

  // The effective gate overdrive Vgsteff, smooth from subthreshold to strong
  // inversion.
  void EffectiveOverdrive() {
    const double cdep0 = e[kB3Cdep0], voff = P(s.voff);
    {
      // Three ranges keep the exponentials finite. Far above threshold Vgsteff is Vgst itself, far
      // below it is a pure exponential, and between them it is t1 / t2. For large Vgst t1 tends to
      // Vgst and t2 to 1; for very negative Vgst the quotient tends to the exponential, so the
      // ranges join.
      const double t10 = 2 * n * Vtm;
      const double vgstNVt = Vgst / t10;
      const double expArg = (2 * voff - Vgst) / t10;
      if (vgstNVt > kB3ExpThreshold) {
        Vgsteff = Vgst;
        dVgsteff_dVg = dVgs_eff_dVg;
        dVgsteff_dVd = -dVth_dVd;
        dVgsteff_dVb = -dVth_dVb;
      } else if (expArg > kB3ExpThreshold) {
        const double t = (Vgst - voff) / (n * Vtm);
        Vgsteff = Vtm * cdep0 / cox * std::exp(t);
        // Never exactly zero: later terms divide by it.
        if (Vgsteff >= 0 && Vgsteff <= 1e-50)
          Vgsteff = 1e-50;
        else if (Vgsteff < 0 && Vgsteff >= -1e-50)
          Vgsteff = -1e-50;
        // At this point the slope is by Vgst, which is what the drain and body slopes on the next
        // two lines need. The factor dVgs_eff_dVg must be applied after them, or the poly
        // depletion would leak into both.
        dVgsteff_dVg = Vgsteff / (n * Vtm);
        dVgsteff_dVd = -dVgsteff_dVg * (dVth_dVd + t * Vtm * dn_dVd);
        dVgsteff_dVb = -dVgsteff_dVg * (dVth_dVb + t * Vtm * dn_dVb);
        dVgsteff_dVg *= dVgs_eff_dVg;
      } else {
        const double expVgst = std::exp(vgstNVt);
        const double t1 = t10 * std::log(1 + expVgst);
        const double dT1_dVg = expVgst / (1 + expVgst);
        const double dT1_dVb = -dT1_dVg * (dVth_dVb + Vgst / n * dn_dVb) + t1 / n * dn_dVb;
        const double dT1_dVd = -dT1_dVg * (dVth_dVd + Vgst / n * dn_dVd) + t1 / n * dn_dVd;
        const double dT2_dVg = -cox / (Vtm * cdep0) * std::exp(expArg);
        // dT2_dVg already holds the exponential, so t2 is built from it: the product is negative
        // and t2 stays above 1. The same shortcut gives t2 - 1 as the part that scales with n in
        // the two slopes below.
        const double t2 = 1 - t10 * dT2_dVg;
        const double dT2_dVd = -dT2_dVg * (dVth_dVd - 2 * Vtm * expArg * dn_dVd) + (t2 - 1) / n * dn_dVd;
        const double dT2_dVb = -dT2_dVg * (dVth_dVb - 2 * Vtm * expArg * dn_dVb) + (t2 - 1) / n * dn_dVb;
        Vgsteff = t1 / t2;
        const double t3 = t2 * t2;
        dVgsteff_dVg = (t2 * dT1_dVg - t1 * dT2_dVg) / t3 * dVgs_eff_dVg;
        dVgsteff_dVd = (t2 * dT1_dVd - t1 * dT2_dVd) / t3;
        dVgsteff_dVb = (t2 * dT1_dVb - t1 * dT2_dVb) / t3;
      }
    }
    c.vgsteff = Vgsteff;
  }

  // The bias-dependent width: M parts of the per-part width.
  void EffectiveWidth() {
    // Kept in a member because SeriesResistance uses the same difference of roots for its PRWB
    // term. It is zero at zero body bias.
    t9w = sqrtPhis - sqrtPhi;
    Weff = weffOne - 2 * (P(s.dwg) * Vgsteff + P(s.dwb) * t9w);
    dWeff_dVg = -2 * P(s.dwg);
    dWeff_dVb = -2 * P(s.dwb) * dsqrtPhis_dVb;
    // The floor acts on a single part, before the multiplication by M, so that many parallel parts
    // cannot hide one that is too narrow. The curve leaves 2e-8 with slope 1 and tends to 1e-8; a
    // raw width of 0 gives 2e-8 * 4e-8 / 6e-8 = 1.33e-8. Later steps divide by Weff and rely on it
    // being positive.
    if (Weff < 2e-8) {
      double t = 1 / (6e-8 - 2 * Weff);
      Weff = 2e-8 * (4e-8 - Weff) * t;
      t *= t * 4e-16;
      dWeff_dVg *= t;
      dWeff_dVb *= t;
    }
    // The derivatives scale with the width so that the Jacobian stays exact.
    Weff *= M;
    dWeff_dVg *= M;
    dWeff_dVb *= M;
  }

  // The source-drain resistance.
  void SeriesResistance() {
    const double rds0 = e[kB3Rds0];
    {
      const double t = P(s.prwg) * Vgsteff + P(s.prwb) * t9w;
      // Below -0.9 the factor 1 + t is replaced by a curve that starts at the same 0.1 and tends
      // to 0.05, so a positive rds0 cannot give a zero or negative resistance. With rds0 = 0 the
      // result is exactly 0, a case SaturationVoltage tests for.
      if (t >= -0.9) {
        Rds = rds0 * (1 + t);
        dRds_dVg = rds0 * P(s.prwg);
        dRds_dVb = rds0 * P(s.prwb) * dsqrtPhis_dVb;
      } else {
        double t1 = 1 / (17 + 20 * t);
        Rds = rds0 * (0.8 + t) * t1;
        t1 *= t1;
        dRds_dVg = rds0 * P(s.prwg) * t1;
        dRds_dVb = rds0 * P(s.prwb) * dsqrtPhis_dVb * t1;
      }
    }
    c.rds = Rds;
  }

  // The bulk-charge factor Abulk.
  void BulkChargeFactor() {
    {
      const double t1 = 0.5 * e[kB3K1ox] / sqrtPhis;
      const double dT1_dVb = -t1 / sqrtPhis * dsqrtPhis_dVb;
      const double t9 = std::sqrt(P(s.xj) * Xdep);
      const double tmp1 = Leff + 2 * t9;
      const double t5 = Leff / tmp1;
      const double tmp2 = P(s.a0) * t5;
      const double tmp4 = P(s.b0) / (weffOne + P(s.b1));
      const double t2 = tmp2 + tmp4;
      // This is the relative slope of t5, that is its derivative divided by t5 itself. It is
      // therefore multiplied by tmp2 for the A0 term and by 3 for the cubed term t7.
      const double dT2_dVb = -t9 / tmp1 / Xdep * dXdep_dVb;
      const double t7 = t5 * t5 * t5;
      Abulk0 = 1 + t1 * t2;
      dAbulk0_dVb = t1 * tmp2 * dT2_dVb + t2 * dT1_dVb;
      const double t8 = P(s.ags) * P(s.a0) * t7;
      dAbulk_dVg = -t1 * t8;
      Abulk = Abulk0 + dAbulk_dVg * Vgsteff;
      dAbulk_dVb = dAbulk0_dVb - t8 * Vgsteff * (dT1_dVb + 3 * t1 * dT2_dVb);
      // Both bulk-charge factors are held above 0.05 by a curve that joins at 0.1 with slope 1.
      // Abulk is a divisor in ChannelLengthModulation and SaturationVoltage, so it must not reach
      // zero.
      if (Abulk0 < 0.1) {
        const double t = 1 / (3 - 20 * Abulk0);
        Abulk0 = (0.2 - Abulk0) * t;
        dAbulk0_dVb *= t * t;
      }
      if (Abulk < 0.1) {
        const double t = 1 / (3 - 20 * Abulk);
        Abulk = (0.2 - Abulk) * t;
        dAbulk_dVb *= t * t;
        dAbulk_dVg *= t * t;
      }
      // abulk is stored before the KETA factor k is applied, whereas abulk0 is stored after it.
      // Code that reads both fields has to allow for this difference.
      c.abulk = Abulk;
      const double t2k = P(s.keta) * Vbseff;
      double k, dk_dVb;
      // 1 / (1 + t2k) would blow up near -1. From -0.9 down another curve takes over at the same
      // value, 10, and rises no further than 20.
      if (t2k >= -0.9) {
        k = 1 / (1 + t2k);
        dk_dVb = -P(s.keta) * k * k;
      } else {
        const double t = 1 / (0.8 + t2k);
        k = (17 + 20 * t2k) * t;
        dk_dVb = -P(s.keta) * t * t;
      }
      dAbulk_dVg *= k;
      // The product rule needs Abulk and Abulk0 without k, so the values themselves are scaled
      // only after their slopes.
      dAbulk_dVb = dAbulk_dVb * k + Abulk * dk_dVb;
      dAbulk0_dVb = dAbulk0_dVb * k + Abulk0 * dk_dVb;
      Abulk *= k;
      Abulk0 *= k;
    }
    c.abulk0 = Abulk0;
    c.dAbulk0_dVb = dAbulk0_dVb;
  }

  // The effective mobility; any model other than 1 and 2 acts as 3.
  void Mobility() {
    double denomi, dDenomi_dVg, dDenomi_dVd, dDenomi_dVb, t5;
    {
      const int mobmod = static_cast<int>(model[s.mobmod]);
      const double ua = P(s.ua), ub = P(s.ub), uc = P(s.uc);
      if (mobmod == 1) {
        // Vth enters twice and depends on the drain and body bias. That is why the Vd and Vb
        // slopes reuse dDenomi_dVg times twice the slope of Vth. Model 2 has no Vth term, hence
        // its zero drain slope.
        const double t = Vgsteff + Vth + Vth;
        const double t2 = ua + uc * Vbseff;
        const double t3 = t / tox;
        t5 = t3 * (t2 + ub * t3);
        dDenomi_dVg = (t2 + 2 * ub * t3) / tox;
        dDenomi_dVd = dDenomi_dVg * 2 * dVth_dVd;
        dDenomi_dVb = dDenomi_dVg * 2 * dVth_dVb + uc * t3;
      } else if (mobmod == 2) {
        t5 = Vgsteff / tox * (ua + uc * Vbseff + ub * Vgsteff / tox);
        dDenomi_dVg = (ua + uc * Vbseff + 2 * ub * Vgsteff / tox) / tox;
        dDenomi_dVd = 0;
        dDenomi_dVb = Vgsteff * uc / tox;
      } else {
        const double t = Vgsteff + Vth + Vth;
        const double t2 = 1 + uc * Vbseff;
        const double t3 = t / tox;
        const double t4 = t3 * (ua + ub * t3);
        t5 = t4 * t2;
        dDenomi_dVg = (ua + 2 * ub * t3) * t2 / tox;
        dDenomi_dVd = dDenomi_dVg * 2 * dVth_dVd;
        dDenomi_dVb = dDenomi_dVg * 2 * dVth_dVb + uc * t4;
      }
      // The denominator joins the curve at 0.2 and stays above 0.1, so the mobility remains
      // positive and below ten times its low-field value even when UA, UB or UC make t5 strongly
      // negative.
      if (t5 >= -0.8) {
        denomi = 1 + t5;
      } else {
        double t = 1 / (7 + 10 * t5);
        denomi = (0.6 + t5) * t;
        t *= t;
        dDenomi_dVg *= t;
        dDenomi_dVd *= t;
        dDenomi_dVb *= t;
      }
    }
    ueff = c.ueff = e[kB3U0Temp] / denomi;
    dueff_dVg = -ueff / denomi * dDenomi_dVg;
    dueff_dVd = -ueff / denomi * dDenomi_dVd;
    dueff_dVb = -ueff / denomi * dDenomi_dVb;
  }

  // The saturation field and the saturation voltage Vdsat.
  void SaturationVoltage() {
    const double vsat = e[kB3VsatTemp];
    const double WVCox = Weff * vsat * cox;
    WVCoxRds = WVCox * Rds;
    Esat = 2 * vsat / ueff;
    EsatL = Esat * Leff;
    dEsatL_dVg = -EsatL / ueff * dueff_dVg;
    dEsatL_dVd = -EsatL / ueff * dueff_dVd;
    dEsatL_dVb = -EsatL / ueff * dueff_dVb;

    double dLambda_dVg;
    {
      const double a1 = P(s.a1), a2 = P(s.a2);
      // Lambda starts at A2 for zero overdrive and moves with slope A1, bending smoothly towards 1
      // when A1 is positive and towards 0 when it is negative. With A2 = 0.4, A1 = 0.1 and Vgsteff
      // = 1, it is 0.49998 rather than 0.5. Because 1 / Lambda is used below, it must not reach 0.
      if (a1 == 0) {
        Lambda = a2;
        dLambda_dVg = 0;
      } else if (a1 > 0) {
        const double t = 1 - a2;
        const double t1 = t - a1 * Vgsteff - 0.0001;
        const double t2 = std::sqrt(t1 * t1 + 0.0004 * t);
        Lambda = a2 + t - 0.5 * (t1 + t2);
        dLambda_dVg = 0.5 * a1 * (1 + t1 / t2);
      } else {
        const double t1 = a2 + a1 * Vgsteff - 0.0001;
        const double t2 = std::sqrt(t1 * t1 + 0.0004 * a2);
        Lambda = 0.5 * (t1 + t2);
        dLambda_dVg = 0.5 * a1 * (1 + t1 / t2);
      }
    }
    Vgst2Vtm = Vgsteff + 2 * Vtm;
    c.abovVgst2Vtm = Abulk / Vgst2Vtm;

    double tmp2, tmp3;
    // WVCoxRds is proportional to Rds times Weff, so its slopes are the product times these
    // relative ones. With no resistance the Rds part is left out to avoid 0 / 0.
    if (Rds > 0) {
      tmp2 = dRds_dVg / Rds + dWeff_dVg / Weff;
      tmp3 = dRds_dVb / Rds + dWeff_dVb / Weff;
    } else {
      tmp2 = dWeff_dVg / Weff;
      tmp3 = dWeff_dVb / Weff;
    }
    double tmp1;
    // In this case the coefficient a of the quadratic below is exactly 0 and its root would be 0 /
    // 0, so the closed form is needed. With Abulk, EsatL and Vgst2Vtm all 1, it gives 1 / 2.
    if (Rds == 0 && Lambda == 1) {
      const double t = 1 / (Abulk * EsatL + Vgst2Vtm);
      tmp1 = 0;
      const double t1 = t * t, t2 = Vgst2Vtm * t, t3 = EsatL * Vgst2Vtm;
      Vdsat = t3 * t;
      const double dT0_dVg = -(Abulk * dEsatL_dVg + EsatL * dAbulk_dVg + 1) * t1;
      const double dT0_dVd = -(Abulk * dEsatL_dVd) * t1;
      const double dT0_dVb = -(Abulk * dEsatL_dVb + dAbulk_dVb * EsatL) * t1;
      dVdsat_dVg = t3 * dT0_dVg + t2 * dEsatL_dVg + EsatL * t;
      dVdsat_dVd = t3 * dT0_dVd + t2 * dEsatL_dVd;
      dVdsat_dVb = t3 * dT0_dVb + t2 * dEsatL_dVb;
    } else {
      tmp1 = dLambda_dVg / (Lambda * Lambda);
      const double t9 = Abulk * WVCoxRds, t8 = Abulk * t9, t7 = Vgst2Vtm * t9, t6 = Vgst2Vtm * WVCoxRds;
      const double a = 2 * Abulk * (t9 - 1 + 1 / Lambda);
      const double da_dVg = 2 * (t8 * tmp2 - Abulk * tmp1 + (2 * t9 + 1 / Lambda - 1) * dAbulk_dVg);
      const double da_dVb = 2 * (t8 * (2 / Abulk * dAbulk_dVb + tmp3) + (1 / Lambda - 1) * dAbulk_dVb);
      const double b = Vgst2Vtm * (2 / Lambda - 1) + Abulk * EsatL + 3 * t7;
      const double db_dVg = (2 / Lambda - 1) - 2 * Vgst2Vtm * tmp1 + Abulk * dEsatL_dVg + EsatL * dAbulk_dVg +
                            3 * (t9 + t7 * tmp2 + t6 * dAbulk_dVg);
      const double db_dVb = Abulk * dEsatL_dVb + EsatL * dAbulk_dVb + 3 * (t6 * dAbulk_dVb + t7 * tmp3);
      const double db_dVd = Abulk * dEsatL_dVd;
      const double cc = Vgst2Vtm * (EsatL + 2 * t6);
      const double dc_dVg = EsatL + Vgst2Vtm * dEsatL_dVg + t6 * (4 + 2 * Vgst2Vtm * tmp2);
      const double dc_dVb = Vgst2Vtm * (dEsatL_dVb + 2 * t6 * tmp3);
      const double dc_dVd = Vgst2Vtm * dEsatL_dVd;
      // Vdsat is the smaller root of (a / 2) V^2 - b V + cc = 0. Its slopes come from
      // differentiating that root. The drain slope has no da term because Abulk, Rds and Lambda do
      // not depend on Vds at fixed overdrive.
      const double root = std::sqrt(b * b - 2 * a * cc);
      Vdsat = (b - root) / a;
      dVdsat_dVg = (db_dVg - (b * db_dVg - da_dVg * cc - a * dc_dVg) / root - Vdsat * da_dVg) / a;
      dVdsat_dVb = (db_dVb - (b * db_dVb - da_dVb * cc - a * dc_dVb) / root - Vdsat * da_dVb) / a;
      dVdsat_dVd = (db_dVd - (b * db_dVd - a * dc_dVd) / root) / a;
    }
    c.vdsat = Vdsat;
    // Saved for SaturationEarlyVoltage, which differentiates the same Lambda and Rds Weff terms.
    lambdaSlope = tmp1, dlnWR_dVg = tmp2, dlnWR_dVb = tmp3;
  }

  // The effective drain voltage Vdseff, smooth through Vdsat.
  void EffectiveDrainVoltage() {
    const double delta = P(s.delta);
    {
      // Vdseff follows Vds well below Vdsat and levels off at Vdsat above it, with DELTA setting
      // the width of the bend. With Vdsat = 0.5, DELTA = 0.01 and Vds = 1, t1 is -0.51, t2 is
      // 0.529 and Vdseff is 0.490.
      const double t1 = Vdsat - Vds - delta;
      const double dT1_dVg = dVdsat_dVg, dT1_dVd = dVdsat_dVd - 1, dT1_dVb = dVdsat_dVb;
      const double t2 = std::sqrt(t1 * t1 + 4 * delta * Vdsat);
      const double r = t1 / t2, t3 = 2 * delta / t2;
      const double dT2_dVg = r * dT1_dVg + t3 * dVdsat_dVg;
      const double dT2_dVd = r * dT1_dVd + t3 * dVdsat_dVd;
      const double dT2_dVb = r * dT1_dVb + t3 * dVdsat_dVb;
      Vdseff = Vdsat - 0.5 * (t1 + t2);
      dVdseff_dVg = dVdsat_dVg - 0.5 * (dT1_dVg + dT2_dVg);
      dVdseff_dVd = dVdsat_dVd - 0.5 * (dT1_dVd + dT2_dVd);
      dVdseff_dVb = dVdsat_dVb - 0.5 * (dT1_dVb + dT2_dVb);
      // At Vds = 0 the formula gives t2 = Vdsat + delta and so zero, but rounding can leave a
      // residue, which would appear as current at zero bias. The slope by Vds is kept, since it
      // carries the output conductance at that point.
      if (Vds == 0) {
        Vdseff = 0;
        dVdseff_dVg = 0;
        dVdseff_dVb = 0;
      }
    }
  }

  // The saturation part of the Early voltage; then Vdseff clamped at Vds.
  void SaturationEarlyVoltage() {
    const double tmp1 = lambdaSlope, tmp2 = dlnWR_dVg, tmp3 = dlnWR_dVb;
    {
      const double tmp4 = 1 - 0.5 * Abulk * Vdsat / Vgst2Vtm;
      const double t9 = WVCoxRds * Vgsteff, t8 = t9 / Vgst2Vtm;
      const double num = EsatL + Vdsat + 2 * t9 * tmp4;
      const double t7 = 2 * WVCoxRds * tmp4;
      const double dNum_dVg = dEsatL_dVg + dVdsat_dVg + t7 * (1 + tmp2 * Vgsteff) -
                              t8 * (Abulk * dVdsat_dVg - Abulk * Vdsat / Vgst2Vtm + Vdsat * dAbulk_dVg);
      const double dNum_dVb =
          dEsatL_dVb + dVdsat_dVb + t7 * tmp3 * Vgsteff - t8 * (dAbulk_dVb * Vdsat + Abulk * dVdsat_dVb);
      const double dNum_dVd = dEsatL_dVd + dVdsat_dVd - t8 * Abulk * dVdsat_dVd;
      // The slope of 2 / Lambda is -2 times lambdaSlope, which is why the saved value is already
      // divided by Lambda squared.
      const double den = 2 / Lambda - 1 + WVCoxRds * Abulk;
      const double dDen_dVg = -2 * tmp1 + WVCoxRds * (Abulk * tmp2 + dAbulk_dVg);
      const double dDen_dVb = dAbulk_dVb * WVCoxRds + WVCoxRds * Abulk * tmp3;
      Vasat = num / den;
      dVasat_dVg = (dNum_dVg - Vasat * dDen_dVg) / den;
      dVasat_dVb = (dNum_dVb - Vasat * dDen_dVb) / den;
      dVasat_dVd = dNum_dVd / den;
    }
    // The smoothing can overshoot Vds by rounding. The clamp has to come before diffVds is formed,
    // as the Early voltage and current steps that follow take diffVds as the non-negative drop
    // beyond Vdseff.
    if (Vdseff > Vds) Vdseff = Vds;
    diffVds = Vds - Vdseff;
    c.vdseff = Vdseff;
  }

  // The Early voltage of channel-length modulation.
  void ChannelLengthModulation() {
    litl = e[kB3Litl];
    // A huge Early voltage stands for an effect that is switched off: EarlyVoltage combines VACLM
    // and VADIBL in parallel, so the smaller one wins. It is also used when diffVds is practically
    // zero, where the formula would otherwise give a vanishing voltage.
    VACLM = kB3MaxExp, dVACLM_dVg = 0, dVACLM_dVd = 0, dVACLM_dVb = 0;
    if (P(s.pclm) > 0 && diffVds > 1e-10) {
      const double t = 1 / (P(s.pclm) * Abulk * litl);
      const double dT_dVb = -t / Abulk * dAbulk_dVb, dT_dVg = -t / Abulk * dAbulk_dVg;
      const double t2 = Vgsteff / EsatL;
      const double t1 = Leff * (Abulk + t2);
      const double dT1_dVg = Leff * ((1 - t2 * dEsatL_dVg) / EsatL + dAbulk_dVg);
      const double dT1_dVb = Leff * (dAbulk_dVb - t2 * dEsatL_dVb / EsatL);
      const double dT1_dVd = -t2 * dEsatL_dVd / Esat;
      const double t9 = t * t1;
      VACLM = t9 * diffVds;
      // diffVds is Vds - Vdseff, so its slopes are -dVdseff_dVg, -dVdseff_dVb and 1 - dVdseff_dVd.
      // This explains the signs in the three lines here and in the later steps.
      dVACLM_dVg = t * dT1_dVg * diffVds - t9 * dVdseff_dVg + t1 * diffVds * dT_dVg;
      dVACLM_dVb = (dT_dVb * t1 + t * dT1_dVb) * diffVds - t9 * dVdseff_dVb;
      dVACLM_dVd = t * dT1_dVd * diffVds + t9 * (1 - dVdseff_dVd);
    }
  }

  // The Early voltage of drain-induced barrier lowering.
  void DiblEarlyVoltage() {
    VADIBL = kB3MaxExp, dVADIBL_dVg = 0, dVADIBL_dVd = 0, dVADIBL_dVb = 0;
    if (e[kB3ThetaRout] > 0) {
      const double t8 = Abulk * Vdsat;
      const double a = Vgst2Vtm * t8;
      const double da_dVg = Vgst2Vtm * Abulk * dVdsat_dVg + t8 + Vgst2Vtm * Vdsat * dAbulk_dVg;
      const double da_dVb = Vgst2Vtm * (dAbulk_dVb * Vdsat + Abulk * dVdsat_dVb);
      const double da_dVd = Vgst2Vtm * Abulk * dVdsat_dVd;
      const double b = Vgst2Vtm + t8;
      const double db_dVg = 1 + Abulk * dVdsat_dVg + Vdsat * dAbulk_dVg;
      const double db_dVb = Abulk * dVdsat_dVb + dAbulk_dVb * Vdsat;
      const double db_dVd = Abulk * dVdsat_dVd;
      const double b2 = b * b, rout = e[kB3ThetaRout];
      // The bracket equals Vgst2Vtm squared over Vgst2Vtm + Abulk Vdsat. With Vgst2Vtm = 1 and
      // Abulk Vdsat = 0.5 it is 1 - 0.5 / 1.5 = 0.667.
      VADIBL = (Vgst2Vtm - a / b) / rout;
      dVADIBL_dVg = (1 - da_dVg / b + a * db_dVg / b2) / rout;
      dVADIBL_dVb = (-da_dVb / b + a * db_dVb / b2) / rout;
      dVADIBL_dVd = (-da_dVd / b + a * db_dVd / b2) / rout;
      const double t7 = P(s.pdiblb) * Vbseff;
      if (t7 >= -0.9) {
        const double t3 = 1 / (1 + t7);
        // Here VADIBL is scaled first because the body slope below needs the scaled value, with
        // the remaining t3 taken outside the bracket. The other branch uses the unscaled value in
        // its slope and so scales VADIBL last. The two orders cannot be swapped.
        VADIBL *= t3;
        dVADIBL_dVg *= t3;
        dVADIBL_dVb = (dVADIBL_dVb - VADIBL * P(s.pdiblb)) * t3;
        dVADIBL_dVd *= t3;
      } else {
        const double t4 = 1 / (0.8 + t7);
        const double t3 = (17 + 20 * t7) * t4;
        dVADIBL_dVg *= t3;
        dVADIBL_dVb = dVADIBL_dVb * t3 - VADIBL * P(s.pdiblb) * t4 * t4;
        dVADIBL_dVd *= t3;
        VADIBL *= t3;
      }
    }
  }

  // The Early voltage.
  void EarlyVoltage() {
    {
      const double t8 = P(s.pvag) / EsatL;
      double t9 = t8 * Vgsteff;
      double f, df_dVg, df_dVb, df_dVd;
      // The PVAG factor is 1 + t9 down to 0.1, then a curve that tends to 0.05, so a negative PVAG
      // cannot reverse the sign of the combined Early voltage.
      if (t9 > -0.9) {
        f = 1 + t9;
        df_dVg = t8 * (1 - Vgsteff * dEsatL_dVg / EsatL);
        df_dVb = -t9 * dEsatL_dVb / EsatL;
        df_dVd = -t9 * dEsatL_dVd / EsatL;
      } else {
        double t1 = 1 / (17 + 20 * t9);
        f = (0.8 + t9) * t1;
        t1 *= t1;
        df_dVg = t8 * (1 - Vgsteff * dEsatL_dVg / EsatL) * t1;
        t9 *= t1 / EsatL;
        df_dVb = -t9 * dEsatL_dVb;
        df_dVd = -t9 * dEsatL_dVd;
      }
      const double sq1 = VACLM * VACLM, sq2 = VADIBL * VADIBL;
      double sum = VACLM + VADIBL;
      // The two voltages combine like parallel resistors: 10 and 40 give 400 / 50 = 8. The plain
      // sum is needed for this line, and only afterwards is it squared for the slopes.
      const double par = VACLM * VADIBL / sum;
      sum *= sum;
      const double dPar_dVg = (sq1 * dVADIBL_dVg + sq2 * dVACLM_dVg) / sum;
      const double dPar_dVd = (sq1 * dVADIBL_dVd + sq2 * dVACLM_dVd) / sum;
      const double dPar_dVb = (sq1 * dVADIBL_dVb + sq2 * dVACLM_dVb) / sum;
      Va = Vasat + f * par;
      dVa_dVg = dVasat_dVg + par * df_dVg + f * dPar_dVg;
      dVa_dVd = dVasat_dVd + par * df_dVd + f * dPar_dVd;
      dVa_dVb = dVasat_dVb + par * df_dVb + f * dPar_dVb;
    }
  }

  // The Early voltage of the substrate current's body effect.
  void ScbeEarlyVoltage() {
    VASCBE = kB3MaxExp, dVASCBE_dVg = 0, dVASCBE_dVd = 0, dVASCBE_dVb = 0;
    if (P(s.pscbe2) > 0) {
      // The test bounds the exponent PSCBE1 * litl / diffVds by the threshold. For a positive
      // PSCBE1 it also keeps diffVds = 0 away from the division. Below the limit VASCBE is a
      // constant, so its slopes stay at zero.
      if (diffVds > P(s.pscbe1) * litl / kB3ExpThreshold) {
        const double t = P(s.pscbe1) * litl / diffVds;
        VASCBE = Leff * std::exp(t) / P(s.pscbe2);
        const double t1 = t * VASCBE / diffVds;
        dVASCBE_dVg = t1 * dVdseff_dVg;
        dVASCBE_dVd = -t1 * (1 - dVdseff_dVd);
        dVASCBE_dVb = t1 * dVdseff_dVb;
      } else {
        VASCBE = kB3MaxExp * Leff / P(s.pscbe2);
      }
    }
  }

  // The gain factor and the linear-region current with the series
  // resistance.
  void LinearRegionCurrent() {
    const double CoxWovL = cox * Weff / Leff;
    const double beta = ueff * CoxWovL;
    const double dbeta_dVg = CoxWovL * dueff_dVg + beta * dWeff_dVg / Weff;
    const double dbeta_dVd = CoxWovL * dueff_dVd;
    const double dbeta_dVb = CoxWovL * dueff_dVb + beta * dWeff_dVb / Weff;

    const double f1 = 1 - 0.5 * Abulk * Vdseff / Vgst2Vtm;
    const double dF1_dVg =
        -0.5 * (Abulk * dVdseff_dVg - Abulk * Vdseff / Vgst2Vtm + Vdseff * dAbulk_dVg) / Vgst2Vtm;
    const double dF1_dVd = -0.5 * Abulk * dVdseff_dVd / Vgst2Vtm;
    const double dF1_dVb = -0.5 * (Abulk * dVdseff_dVb + dAbulk_dVb * Vdseff) / Vgst2Vtm;
    const double fgche1 = Vgsteff * f1;
    const double dfgche1_dVg = Vgsteff * dF1_dVg + f1;
    const double dfgche1_dVd = Vgsteff * dF1_dVd;
    const double dfgche1_dVb = Vgsteff * dF1_dVb;
    const double r = Vdseff / EsatL;
    const double fgche2 = 1 + r;
    const double dfgche2_dVg = (dVdseff_dVg - r * dEsatL_dVg) / EsatL;
    const double dfgche2_dVd = (dVdseff_dVd - r * dEsatL_dVd) / EsatL;
    const double dfgche2_dVb = (dVdseff_dVb - r * dEsatL_dVb) / EsatL;
    const double gche = beta * fgche1 / fgche2;
    const double dgche_dVg = (beta * dfgche1_dVg + fgche1 * dbeta_dVg - gche * dfgche2_dVg) / fgche2;
    const double dgche_dVd = (beta * dfgche1_dVd + fgche1 * dbeta_dVd - gche * dfgche2_dVd) / fgche2;
    const double dgche_dVb = (beta * dfgche1_dVb + fgche1 * dbeta_dVb - gche * dfgche2_dVb) / fgche2;

    // gche is the channel conductance without the series resistance, and den adds the voltage lost
    // across Rds. With gche = 1e-3, Rds = 100 and Vdseff = 0.5, den is 1.1 and Idl is 0.455 mA.
    const double den = 1 + gche * Rds;
    const double q9 = Vdseff / den;
    Idl = gche * q9;
    // The effect of gche on den is already included: it cancels part of the numerator and leaves
    // q9 * dgche / den. Only Rds needs a separate term, and Rds has no drain slope.
    dIdl_dVg = (gche * dVdseff_dVg + q9 * dgche_dVg) / den - Idl * gche / den * dRds_dVg;
    dIdl_dVd = (gche * dVdseff_dVd + q9 * dgche_dVd) / den;
    dIdl_dVb = (gche * dVdseff_dVb + q9 * dgche_dVb - Idl * dRds_dVb * gche) / den;
  }

  // The drain current with the output-resistance terms, and its
  // conductances.
  void DrainCurrent() {
    double ra = diffVds / Va, fa = 1 + ra;
    // Idsa holds the current with the first output-resistance factor only. It stays in a member
    // with its slopes by Vgsteff because SubstrateCurrent builds on it, not on the final ids.
    Idsa = Idl * fa;
    dIdsa_dVg = fa * dIdl_dVg - Idl * (dVdseff_dVg + ra * dVa_dVg) / Va;
    dIdsa_dVd = fa * dIdl_dVd + Idl * (1 - dVdseff_dVd - ra * dVa_dVd) / Va;
    dIdsa_dVb = fa * dIdl_dVb - Idl * (dVdseff_dVb + ra * dVa_dVb) / Va;

    ra = diffVds / VASCBE;
    fa = 1 + ra;
    c.ids = Idsa * fa;
    double Gm = fa * dIdsa_dVg - Idsa * (dVdseff_dVg + ra * dVASCBE_dVg) / VASCBE;
    double Gds = fa * dIdsa_dVd + Idsa * (1 - dVdseff_dVd - ra * dVASCBE_dVd) / VASCBE;
    double Gmb = fa * dIdsa_dVb - Idsa * (dVdseff_dVb + ra * dVASCBE_dVb) / VASCBE;
    // Here the slopes by Vgsteff become slopes by the terminal voltages. Gds and Gmb must take
    // their share of Gm before Gm is multiplied by dVgsteff_dVg, and Gmb is converted from Vbseff
    // to Vbs last.
    Gds += Gm * dVgsteff_dVd;
    Gmb += Gm * dVgsteff_dVb;
    Gm *= dVgsteff_dVg;
    Gmb *= c.dVbseff_dVb;
    c.gm = Gm;
    c.gds = Gds;
    c.gmbs = Gmb;
  }

  // The substrate current of impact ionisation.
  void SubstrateCurrent() {
    const double alpha = P(s.alpha0) + P(s.alpha1) * Leff, beta0 = P(s.beta0);
    // With either value not positive nothing is written, so isub, gbg, gbd and gbb keep what the
    // caller put in the record.
    if (alpha > 0 && beta0 > 0) {
      const double t2 = alpha / Leff;
      double f, df_dVg, df_dVd, df_dVb;
      if (diffVds > beta0 / kB3ExpThreshold) {
        const double t = -beta0 / diffVds;
        f = t2 * diffVds * std::exp(t);
        // The slope of f by diffVds is f / diffVds * (1 - t). The sign is turned here because
        // diffVds falls as Vdseff rises, so the slopes of Vdseff can be used directly. With BETA0
        // = 30 and diffVds = 1.5, t is -20 and t3 is -14 f.
        const double t3 = f / diffVds * (t - 1);
        df_dVg = t3 * dVdseff_dVg;
        df_dVd = t3 * (dVdseff_dVd - 1);
        df_dVb = t3 * dVdseff_dVb;
      } else {
        const double t3 = t2 * kB3MinExp;
        f = t3 * diffVds;
        df_dVg = -t3 * dVdseff_dVg;
        df_dVd = t3 * (1 - dVdseff_dVd);
        df_dVb = -t3 * dVdseff_dVb;
      }
      c.isub = f * Idsa;
      double gbg = f * dIdsa_dVg + Idsa * df_dVg;
      double gbd = f * dIdsa_dVd + Idsa * df_dVd;
      double gbb = f * dIdsa_dVb + Idsa * df_dVb;
      // The same conversion as in DrainCurrent, with the same order: gbd and gbb read gbg while it
      // is still the slope by Vgsteff.
      gbd += gbg * dVgsteff_dVd;
      gbb += gbg * dVgsteff_dVb;
      gbg *= dVgsteff_dVg;
      gbb *= c.dVbseff_dVb;
      c.gbg = gbg;
      c.gbd = gbd;
      c.gbb = gbb;
    }
  }
};

}  // namespace

// The order of the calls is fixed, since each step reads members left by earlier ones and nothing
// checks that they are set; a step called too early would work with zeros. In particular Vth comes
// before the overdrive, Rds and Abulk before Vdsat, and the clamp in SaturationEarlyVoltage before
// the steps that use diffVds. The working object lives for one call, so the results that remain
// are those in out.
void EvaluateBsim3Channel(const CMosfetRecord& q, const double* model, const Bsim3Bias& bias,
                          Bsim3Channel* out) {
  ChannelEvaluation w(q, model, bias, out);
  w.EffectiveBodyBias();
  w.SurfacePotential();
  w.ThresholdVoltage();
  w.SubthresholdSwing();
  w.GateDepletion();
  w.EffectiveOverdrive();
  w.EffectiveWidth();
  w.SeriesResistance();
  w.BulkChargeFactor();
  w.Mobility();
  w.SaturationVoltage();
  w.EffectiveDrainVoltage();
  w.SaturationEarlyVoltage();
  w.ChannelLengthModulation();
  w.DiblEarlyVoltage();
  w.EarlyVoltage();
  w.ScbeEarlyVoltage();
  w.LinearRegionCurrent();
  w.DrainCurrent();
  w.SubstrateCurrent();
}

}  // namespace orvx
