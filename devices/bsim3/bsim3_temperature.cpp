// The BSIM3 devices' preparation in the temperature update: the version
// and temperature defaults, the effective geometry, the binned parameters,
// the junction values at the device temperature and the derived terms the
// loader uses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/param_arrays.h"
#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/bsim/bsim.h"
#include "devices/bsim3/bsim3.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {

// Prepares each BSIM3 device for evaluation whenever the circuit temperature is set. Parameter
// names are resolved to slot numbers by a linear table search, and the results are kept in static
// tables, so the string comparisons are not repeated per device. For each device the preparation
// then works on three arrays: the model's values, shared by its devices and completed with
// defaults in place; a per-device copy, binned and corrected; and a zeroed array of derived terms.
// Junction values come first, then sizes, binning, the parameter check and the threshold and C-V
// terms, each stage reading what the earlier ones wrote.
int Bsim3Slot(const char* name) {
  for (int i = 0; i < 421; ++i)
    if (std::strcmp(g_bsim3Params[i].Name, name) == 0) return i;
  return -1;
}

namespace {

// The order of these members must match the initialiser in B3 name for name. They are all plain
// ints, so a swapped pair would still compile and silently read the wrong parameter.
struct Bsim3Slots {
  int version, tnom, tMeasured, tAbs, tRelGlobal, tRelLocal, pb, pbsw, pbswg, binunit, binflag, lref, wref;
  int lint, wint, ll, lln, lw, lwn, lwl, wl, wln, ww, wwn, wwl, dlc, dwc, llc, lwc, lwlc, wlc, wwc, wwlc;
  int nch, nsub, xt, vbm, gamma1, gamma2, vbx, k1, k2, vth0, ngate, tox, toxm, lintnoi, nlx, xj, dvt1, dvt1w,
      w0, dsub, b1, u0, ute, delta, vsat, at, pclm, drout, noff, voffcv, clc, moin, capmod, acde, paramchk,
      dvt0, nfactor, cdsc, cdscd, eta0, a1, a2, rdsw, prt, wr, pdiblc1, pdiblc2, cgdo, cgso, cgbo, ijth, js,
      jsw, nj, xti, cj, cjsw, cjswg, tcj, tcjsw, tcjswg, tpb, tpbsw, tpbswg, cle, ua, ub, uc, ua1, ub1, uc1,
      elm, cf, dvt0w, k3, kt1, kt1l, vfb, polarity;
};
const Bsim3Slots& B3() {
  // Looked up once, on the first call. Each name must exist in the parameter table, because the
  // slots are used as array indices directly. The last entry is no parameter but slot 421, the
  // first one after them, which holds the channel sign.
  static const Bsim3Slots s{
      Bsim3Slot("VERSION"),      Bsim3Slot("TNOM"),        Bsim3Slot("T_MEASURED"), Bsim3Slot("T_ABS"),
      Bsim3Slot("T_REL_GLOBAL"), Bsim3Slot("T_REL_LOCAL"), Bsim3Slot("PB"),         Bsim3Slot("PBSW"),
      Bsim3Slot("PBSWG"),        Bsim3Slot("BINUNIT"),     Bsim3Slot("BINFLAG"),    Bsim3Slot("LREF"),
      Bsim3Slot("WREF"),         Bsim3Slot("LINT"),        Bsim3Slot("WINT"),       Bsim3Slot("LL"),
      Bsim3Slot("LLN"),          Bsim3Slot("LW"),          Bsim3Slot("LWN"),        Bsim3Slot("LWL"),
      Bsim3Slot("WL"),           Bsim3Slot("WLN"),         Bsim3Slot("WW"),         Bsim3Slot("WWN"),
      Bsim3Slot("WWL"),          Bsim3Slot("DLC"),         Bsim3Slot("DWC"),        Bsim3Slot("LLC"),
      Bsim3Slot("LWC"),          Bsim3Slot("LWLC"),        Bsim3Slot("WLC"),        Bsim3Slot("WWC"),
      Bsim3Slot("WWLC"),         Bsim3Slot("NCH"),         Bsim3Slot("NSUB"),       Bsim3Slot("XT"),
      Bsim3Slot("VBM"),          Bsim3Slot("GAMMA1"),      Bsim3Slot("GAMMA2"),     Bsim3Slot("VBX"),
      Bsim3Slot("K1"),           Bsim3Slot("K2"),          Bsim3Slot("VTH0"),       Bsim3Slot("NGATE"),
      Bsim3Slot("TOX"),          Bsim3Slot("TOXM"),        Bsim3Slot("LINTNOI"),    Bsim3Slot("NLX"),
      Bsim3Slot("XJ"),           Bsim3Slot("DVT1"),        Bsim3Slot("DVT1W"),      Bsim3Slot("W0"),
      Bsim3Slot("DSUB"),         Bsim3Slot("B1"),          Bsim3Slot("U0"),         Bsim3Slot("UTE"),
      Bsim3Slot("DELTA"),        Bsim3Slot("VSAT"),        Bsim3Slot("AT"),         Bsim3Slot("PCLM"),
      Bsim3Slot("DROUT"),        Bsim3Slot("NOFF"),        Bsim3Slot("VOFFCV"),     Bsim3Slot("CLC"),
      Bsim3Slot("MOIN"),         Bsim3Slot("CAPMOD"),      Bsim3Slot("ACDE"),       Bsim3Slot("PARAMCHK"),
      Bsim3Slot("DVT0"),         Bsim3Slot("NFACTOR"),     Bsim3Slot("CDSC"),       Bsim3Slot("CDSCD"),
      Bsim3Slot("ETA0"),         Bsim3Slot("A1"),          Bsim3Slot("A2"),         Bsim3Slot("RDSW"),
      Bsim3Slot("PRT"),          Bsim3Slot("WR"),          Bsim3Slot("PDIBLC1"),    Bsim3Slot("PDIBLC2"),
      Bsim3Slot("CGDO"),         Bsim3Slot("CGSO"),        Bsim3Slot("CGBO"),       Bsim3Slot("IJTH"),
      Bsim3Slot("JS"),           Bsim3Slot("JSW"),         Bsim3Slot("NJ"),         Bsim3Slot("XTI"),
      Bsim3Slot("CJ"),           Bsim3Slot("CJSW"),        Bsim3Slot("CJSWG"),      Bsim3Slot("TCJ"),
      Bsim3Slot("TCJSW"),        Bsim3Slot("TCJSWG"),      Bsim3Slot("TPB"),        Bsim3Slot("TPBSW"),
      Bsim3Slot("TPBSWG"),       Bsim3Slot("CLE"),         Bsim3Slot("UA"),         Bsim3Slot("UB"),
      Bsim3Slot("UC"),           Bsim3Slot("UA1"),         Bsim3Slot("UB1"),        Bsim3Slot("UC1"),
      Bsim3Slot("ELM"),          Bsim3Slot("CF"),          Bsim3Slot("DVT0W"),      Bsim3Slot("K3"),
      Bsim3Slot("KT1"),          Bsim3Slot("KT1L"),        Bsim3Slot("VFB"),        421};
  return s;
}

// Computed slots after the parameters.
constexpr std::size_t kB3DeviceTemperature = 422, kB3OxideFactor = 423, kB3OxideCapacitance = 424,
                      kB3ThermalVoltage = 425;
// The model's oxide capacitance per area is this over TOX.
constexpr double kB3OxideCapPerTox = 3.453133e-11;
// In farads per metre. Dopings are kept per cubic centimetre, so formulas that combine the two
// multiply the doping by 1e6.
constexpr double kB3SiliconPermittivity = 1.03594e-10;
constexpr double kB3Charge = 1.60219e-19;

// The binned quadruples: the value slot with its L, W and P terms, found by
// name from VTH0 on.
struct Quadruple {
  // All four are slot numbers, not values, so one list serves every model.
  int value, l, w, p;
};
const std::vector<Quadruple>& Bsim3Quadruples() {
  static const std::vector<Quadruple> list = [] {
    std::vector<Quadruple> q;
    // A missing VTH0 gives -1, and the loop then leaves the list empty.
    for (int i = Bsim3Slot("VTH0"); i >= 0 && i < 421; ++i) {
      const std::string name = g_bsim3Params[i].Name;
      const int l = Bsim3Slot(("L" + name).c_str()), w = Bsim3Slot(("W" + name).c_str()),
                p = Bsim3Slot(("P" + name).c_str());
      // A parameter counts as binned only when all three companions exist: VTH0 needs LVTH0, WVTH0
      // and PVTH0. Others keep the plain copy of the model's value.
      if (l >= 0 && w >= 0 && p >= 0) q.push_back({i, l, w, p});
    }
    return q;
  }();
  return list;
}

// The junction values of a BSIM3 model at the device temperature. They
// are read from the model's own values, which this does not change (a
// negative temperature factor only clears a positive capacitance), so every
// device of the model gets the same values.
void Bsim3JunctionTemperature(double* v, double Tn, double Td, double* e) {
  const Bsim3Slots& s = B3();
  // Thermal voltages at the model's reference temperature and at the device temperature, both from
  // kelvin.
  const double vtm0 = kBoltzmannOverCharge * Tn, vtm = kBoltzmannOverCharge * Td;
  double factor = 1;
  if (Td != Tn)
    factor = std::exp((BandGap(Tn) / vtm0 - BandGap(Td) / vtm + v[s.xti] * std::log(Td / Tn)) / v[s.nj]);
  // The exponential scales both densities alike. A negative given density ends as 0 here, so it
  // cannot produce a negative saturation current.
  e[kB3JsT] = std::max(v[s.js] * factor, 0.0);
  e[kB3JswT] = std::max(v[s.jsw] * factor, 0.0);
  const double dT = Td - Tn;
  for (auto [cap, coefficient, out] :
       {std::tuple{s.cj, s.tcj, kB3CjT}, {s.cjsw, s.tcjsw, kB3CjswT}, {s.cjswg, s.tcjswg, kB3CjswgT}}) {
    // The capacitance changes linearly with temperature: a coefficient of -0.01 over 50 degrees
    // gives t0 = -0.5 and halves it. Over 120 degrees t0 would be -1.2, which would turn the sign,
    // so the result is 0 instead.
    const double t0 = v[coefficient] * dT;
    if (t0 >= -1) {
      e[out] = v[cap] * (1 + t0);
    } else {
      e[out] = 0;
      if (v[cap] > 0) v[cap] = 0;
    }
  }
  // The floor keeps the potentials positive when the linear fall overshoots: 0.8 V with 0.005 V
  // per degree over 175 degrees would be -0.075 V and becomes 0.01 V.
  e[kB3PhiB] = std::max(v[s.pb] - v[s.tpb] * dT, 0.01);
  e[kB3PhiBsw] = std::max(v[s.pbsw] - v[s.tpbsw] * dT, 0.01);
  e[kB3PhiBswg] = std::max(v[s.pbswg] - v[s.tpbswg] * dT, 0.01);
  e[kB3Vtm] = vtm;
}

// Saturation current of one junction: the densities times area and
// perimeter, or a small fixed current for a junction without either.
double Bsim3SatCurrent(const double* e, double area, double perimeter) {
  // Both must be absent for the fixed value. With only one of them positive, the densities decide,
  // and the result may be 0 if they are 0.
  if (area <= 0 && perimeter <= 0) return 1e-14;
  return area * e[kB3JsT] + perimeter * e[kB3JswT];
}

// The terms the BSIM3 loader takes from the binned set at the device
// temperature: body-effect and depletion values, the flat-band voltage and
// threshold, short-channel and DIBL factors and the C-V values.
void Bsim3DerivedValues(const CMosfetRecord& q, const ModelRecord& model, double* p, double* e, double phi,
                        double ni, double vtm0, double tRatio) {
  // Needs the binned set with doping, K1 and K2 already resolved and the mobility at temperature
  // already in e, so it runs after the parameter check.
  const Bsim3Slots& s = B3();
  const double* v = model.ModelValues.data();
  const double type = IsNChannel(model) ? 1 : -1;
  // Without TOXM the ratio tox / toxm is 1, and the scaled body factors below equal K1 and K2.
  const double tox = v[s.tox], toxm = model.Given(s.toxm) ? v[s.toxm] : tox;
  const double cox = kOxidePermittivity / tox;
  const double leff = q.leff, weff = q.weff, leffCV = q.leffCV, weffCV = q.weffCV;
  const double npeak = p[s.nch];
  e[kB3AbulkCvFactor] = 1 + std::pow(p[s.clc] / leffCV, p[s.cle]);
  e[kB3Tconst] = e[kB3U0Temp] * p[s.elm] / (cox * weffCV * leffCV * leffCV * leffCV);
  e[kB3Phi] = phi;
  e[kB3SqrtPhi] = std::sqrt(phi);
  e[kB3Phis3] = e[kB3SqrtPhi] * phi;
  // The depletion width in metres at zero body bias: a doping of 1.7e17 with phi 0.81 gives about
  // 7.85e-8. Several lengths below are built on it, so it has to come first.
  e[kB3Xdep0] = std::sqrt(2 * kB3SiliconPermittivity / (kB3Charge * npeak * 1e6)) * e[kB3SqrtPhi];
  e[kB3SqrtXdep0] = std::sqrt(e[kB3Xdep0]);
  e[kB3Litl] = std::sqrt(3 * p[s.xj] * tox);
  e[kB3Vbi] = vtm0 * std::log(1e20 * npeak / (ni * ni));
  e[kB3Cdep0] = std::sqrt(kB3Charge * kB3SiliconPermittivity * npeak * 1e6 / 2 / phi);
  e[kB3Ldeb] = std::sqrt(kB3SiliconPermittivity * vtm0 / (kB3Charge * npeak * 1e6)) / 3;
  // Rescales the device's copy, after the check has tested the unscaled value. The copy is
  // refilled from the model at each preparation, so the factor does not build up.
  p[s.acde] *= std::pow(npeak / 2e16, -0.25);

  // The most negative body bias the threshold formula holds for.
  double vbsc = -30;
  if (p[s.k2] < 0) {
    // With K2 negative, the limit is set 10 percent short of the formula's own turning point. K1
    // 0.5, K2 -0.1 and phi 0.85 give t0 = -2.5 and 0.9 * (0.85 - 6.25) = -4.86 V, inside the
    // clamp. A K2 near zero runs into the -30 V end.
    const double t0 = 0.5 * p[s.k1] / p[s.k2];
    vbsc = std::clamp(0.9 * (phi - t0 * t0), -30.0, -3.0);
  }
  // The more negative of the two wins, so VBM can widen the range but not narrow it.
  e[kB3Vbsc] = std::min(vbsc, p[s.vbm]);

  // Flat-band voltage and threshold, each from the other when not given.
  double vfb = p[s.vfb], vth0 = p[s.vth0];
  // With only VTH0 given, the flat-band voltage is solved from it: 0.5 V, phi 0.81 and K1 0.5 give
  // 0.5 - 0.81 - 0.45 = -0.76 V. A P-channel threshold of -0.5 V gives the same through the sign.
  // With neither given, -1 V is assumed and the next line derives the threshold from it, not from
  // the VTH0 default.
  if (!model.Given(s.vfb)) vfb = model.Given(s.vth0) ? type * vth0 - phi - p[s.k1] * e[kB3SqrtPhi] : -1;
  if (!model.Given(s.vth0)) vth0 = type * (vfb + phi + p[s.k1] * e[kB3SqrtPhi]);
  e[kB3Vfb] = vfb;
  e[kB3Vth0] = vth0;
  e[kB3K1ox] = p[s.k1] * tox / toxm;
  e[kB3K2ox] = p[s.k2] * tox / toxm;

  // Short-channel and DIBL factors.
  const auto shortChannel = [](double x) {
    // Replaces the exponential by a tiny constant for strongly negative x, so long channels get a
    // practically vanishing effect without underflow. For x = -2 the function gives 0.135 * 1.271,
    // about 0.172.
    const double t1 = x > -kB3ExpThreshold ? std::exp(x) : kB3MinExp;
    return t1 * (1 + 2 * t1);
  };
  const double lt = std::sqrt(kB3SiliconPermittivity / kOxidePermittivity * tox * e[kB3Xdep0]);
  e[kB3Theta0vb0] = shortChannel(-0.5 * p[s.dsub] * leff / lt);
  e[kB3ThetaRout] = p[s.pdiblc1] * shortChannel(-0.5 * p[s.drout] * leff / lt) + p[s.pdiblc2];

  // Flat-band voltage at zero body bias, with the narrow-width, short-channel
  // and temperature shifts of the threshold taken out.
  const double tmp1 = e[kB3Vbi] - phi;
  const double tmp2 = std::sqrt(kB3SiliconPermittivity / kOxidePermittivity * tox) * e[kB3SqrtXdep0];
  const double narrow = p[s.dvt0w] * shortChannel(-0.5 * p[s.dvt1w] * weff * leff / tmp2) * tmp1;
  const double shortL = p[s.dvt0] * shortChannel(-0.5 * p[s.dvt1] * leff / tmp2) * tmp1;
  const double t4 = tox * phi / (weff + p[s.w0]);
  // The temperature part is zero at the reference temperature, where tRatio is 1. The first part
  // is the lateral doping shift, which fades as the channel gets longer.
  const double t5 = e[kB3K1ox] * (std::sqrt(1 + p[s.nlx] / leff) - 1) * e[kB3SqrtPhi] +
                    (p[s.kt1] + p[s.kt1l] / leff) * (tRatio - 1);
  const double vth = type * vth0 - narrow - shortL + p[s.k3] * t4 + t5;
  // Inverts the threshold relation at zero body bias, so the terms in vth must stay in step with
  // the threshold equation the loader evaluates.
  e[kB3Vfbzb] = vth - phi - p[s.k1] * e[kB3SqrtPhi];
}

std::string ModelNameOf(LoadContext& context, const ModelRecord& m) {
  ModelList& list = context.services.CurrentModels();
  // An index outside the current list yields the placeholder name, so messages can still be
  // written.
  if (m.entryIndex >= 0 && m.entryIndex < list.Count())
    return list.entries[static_cast<std::size_t>(m.entryIndex)].name;
  return "NA";
}

int PrepareBsim3Device(LoadContext& context, CMosfetRecord& q, double T) {
  // Three arrays are in play: v is the model's own set and is changed for all its devices, p is
  // this device's binned copy, and e holds its derived terms. A size that is not positive returns
  // at once; a failed parameter check only records the error, and the remaining values are still
  // computed.
  const Bsim3Slots& s = B3();
  ModelRecord& model = *q.model;
  double* v = model.ModelValues.data();
  const auto given = [&model](int slot) { return model.Given(slot); };
  // 1-2: version, temperature, potentials and C-V length coefficients.
  if (!given(s.version)) v[s.version] = 3.3;
  // Tests the stored value, not a given flag, so once filled it stays for the model's later
  // devices. TNOM of the card comes before the circuit option.
  if (IsNotGiven(v[s.tMeasured])) v[s.tMeasured] = given(s.tnom) ? v[s.tnom] : context.options.TNOM;
  const double Td =
      GuardedDeviceTemperature(context, model, T, s.tAbs, s.tRelGlobal, s.tRelLocal) + kCelsiusToKelvin;
  const double Tn = v[s.tMeasured] + kCelsiusToKelvin;
  // Slots 421 to 425 exist only in an array of at least 426 values, while the caller guarantees no
  // more than the 421 parameters.
  if (model.ModelValues.size() > kB3ThermalVoltage) {
    v[421] = IsNChannel(model) ? 1 : -1;
    v[kB3DeviceTemperature] = Td - kCelsiusToKelvin;
    v[kB3OxideCapacitance] = kB3OxideCapPerTox / v[B3().tox];
    v[kB3OxideFactor] = std::sqrt(kB3SiliconPermittivity / kOxidePermittivity * v[s.tox]);
    v[kB3ThermalVoltage] = kBoltzmannOverCharge * Td;
  }
  // The floors come before PBSWG is copied from PBSW, so the copy receives the raised value.
  if (v[s.pb] < 0.1) v[s.pb] = 0.1;
  if (v[s.pbsw] < 0.1) v[s.pbsw] = 0.1;
  if (!given(s.pbswg)) v[s.pbswg] = v[s.pbsw];
  // The gate-edge sidewall junction takes the field sidewall's values
  // unless given.
  if (!given(s.cjswg)) v[s.cjswg] = v[s.cjsw];
  if (static const int mjswg = Bsim3Slot("MJSWG"), mjsw = Bsim3Slot("MJSW"); !given(mjswg))
    v[mjswg] = v[mjsw];
  // Clears the terms of an earlier preparation and fixes the array's size before the pointer is
  // taken. Resizing it later would leave e dangling.
  q.derived.assign(kB3DerivedCount, 0.0);
  double* e = q.derived.data();
  Bsim3JunctionTemperature(v, Tn, Td, e);
  for (auto [cv, plain] : {std::pair{s.llc, s.ll},
                           {s.lwc, s.lw},
                           {s.lwlc, s.lwl},
                           {s.wlc, s.wl},
                           {s.wwc, s.ww},
                           {s.wwlc, s.wwl}})
    if (!given(cv)) v[cv] = v[plain];
  // Must precede the overlap defaults, which read DWC, and the effective C-V sizes, which read
  // both.
  if (!given(s.dlc)) v[s.dlc] = v[s.lint];
  if (!given(s.dwc)) v[s.dwc] = v[s.wint];
  // Parameters whose default depends on others: the marker of a value not
  // given must never reach the equations (as UC it made the mobility's
  // body derivative 1e24, as CGBO a gate-bulk capacitance of farads).
  {
    static const int mobmod = Bsim3Slot("MOBMOD"), cgdl = Bsim3Slot("CGDL"), cgsl = Bsim3Slot("CGSL");
    // Mobility mode 3 takes these coefficients in another scale, so its defaults are 1e9 times
    // larger.
    const bool third = static_cast<int>(v[mobmod]) == 3;
    if (!given(s.uc)) v[s.uc] = third ? -0.0465 : -0.0465e-9;
    if (!given(s.uc1)) v[s.uc1] = third ? -0.056 : -0.056e-9;
    if (!given(s.dsub)) v[s.dsub] = v[s.drout];
    const double oxide = kB3OxideCapPerTox / v[s.tox];
    // A DLC copied from LINT above does not count as given; the overlap then follows from the
    // junction depth. With TOX 1e-8, the oxide value is 3.45e-3 F/m^2, so a given DLC of 1e-7
    // yields 3.45e-10 F/m before CGDL or CGSL is taken off.
    const bool dlcGiven = given(s.dlc) && v[s.dlc] > 0;
    if (!given(s.cgdo))
      v[s.cgdo] = dlcGiven ? std::max(v[s.dlc] * oxide - v[cgdl], 0.0) : 0.6 * v[s.xj] * oxide;
    if (!given(s.cgso))
      v[s.cgso] = dlcGiven ? std::max(v[s.dlc] * oxide - v[cgsl], 0.0) : 0.6 * v[s.xj] * oxide;
    if (!given(s.cgbo)) v[s.cgbo] = 2 * v[s.dwc] * oxide;
  }

  // 3: effective lengths.
  const double L = q.l, W = q.w;
  const double t0 = std::pow(L, v[s.lln]), t1 = std::pow(W, v[s.lwn]);
  // The loss at one end of the channel, hence the factor 2 below: L 1e-6 with LINT 5e-8 and no
  // other terms leaves 9e-7.
  const double dl = v[s.lint] + v[s.ll] / t0 + v[s.lw] / t1 + v[s.lwl] / (t0 * t1);
  const double dlc = v[s.dlc] + v[s.llc] / t0 + v[s.lwc] / t1 + v[s.lwlc] / (t0 * t1);
  const double t2 = std::pow(L, v[s.wln]), t3 = std::pow(W, v[s.wwn]);
  const double dw = v[s.wint] + v[s.wl] / t2 + v[s.ww] / t3 + v[s.wwl] / (t2 * t3);
  const double dwc = v[s.dwc] + v[s.wlc] / t2 + v[s.wwc] / t3 + v[s.wwlc] / (t2 * t3);
  q.leff = L - 2 * dl;
  // W is the width of all M parallel parts: each part loses its own edges.
  q.weff = W - 2 * dw * q.m;
  q.leffCV = L - 2 * dlc;
  q.weffCV = W - 2 * dwc;
  // Written as a negated comparison so that a NaN from the powers above fails as well. The return
  // comes before the binned set is refilled.
  if (!(q.weff > 0)) return GeometryFailure(q, kMsgWeffNotPositive, q.weff);
  if (!(q.leff > 0)) return GeometryFailure(q, kMsgLeffNotPositive, q.leff);
  if (!(q.leffCV > 0)) return GeometryFailure(q, kMsgLeffCvNotPositive, q.leffCV);
  if (!(q.weffCV > 0)) return GeometryFailure(q, kMsgWeffCvNotPositive, q.weffCV);

  // Model defaults of the threshold parameters, binned below like the rest.
  const double polarity = model.ModelValues.size() > 421 && model.ModelValues[421] < 0 ? -1 : 1;
  // These go into the model's values before the copy to the device is made, so the L, W and P
  // terms are added to a default just as to a given value.
  const std::pair<int, double> defaults[] = {
      {s.nch, 1.7e17},
      {s.nsub, 6e16},
      {s.xt, 1.55e-7},
      {s.vbm, -3},
      {s.vth0, polarity > 0 ? 0.7 : -0.7},
      // Without NGATE the gate is not depleted (the marker of a value not
      // given lies inside the doping range that turns the depletion on).
      {s.ngate, 0.0}};
  for (auto [slot, value] : defaults)
    if (!given(slot)) v[slot] = value;

  // 4: binning. BINUNIT 1 (the default) means the L, W and P terms were
  // fitted in micrometres, as in the published model.
  const double c = v[s.binunit] == 1 ? 1e-6 : 1;
  double invL = c / q.leff, invW = c / q.weff, invLW = c * c / (q.leff * q.weff);
  // Measures the size terms from a reference device: at leff = LREF and weff = WREF all three
  // become zero and the parameters equal their base values.
  if (v[s.binflag] > 0.9 && given(s.lref) && given(s.wref)) {
    invL -= c / v[s.lref];
    invW -= c / v[s.wref];
    invLW -= c * c / (v[s.lref] * v[s.wref]);
  }
  // Copies every slot, so parameters without binning can be read from p too. Later corrections are
  // made in p and leave the model's card alone for devices of other sizes.
  q.sizeParams.assign(model.ModelValues.begin(), model.ModelValues.end());
  double* p = q.sizeParams.data();
  // Sums from v into p, so repeating the preparation never adds the size terms twice.
  for (const Quadruple& b : Bsim3Quadruples())
    p[b.value] = v[b.value] + v[b.l] * invL + v[b.w] * invW + v[b.p] * invLW;

  // 5-6: defaults and conversions of the threshold parameters.
  int result = 0;
  // Dopings given per cubic metre are taken per cubic centimetre.
  if (p[s.nch] > 1e20) p[s.nch] *= 1e-6;
  if (p[s.ngate] > 1e23) p[s.ngate] *= 1e-6;
  if (given(s.ngate) && !(p[s.ngate] > 0)) {
    ReportMessage(context.owner, 0, "NE", q.part, 14562, p[s.ngate]);
    result = kErrAlreadyReported;
  }
  // One of K1 and K2 is enough to choose this form of the threshold model. The other then gets a
  // fixed default with a message, and the doping-based parameters are reported when they were
  // given too.
  if (given(s.k1) || given(s.k2)) {
    const std::string name = ModelNameOf(context, model);
    if (!given(s.k1)) {
      p[s.k1] = 0.53;
      ReportMessage(context.owner, 0, "E", 13680, name.c_str());
    }
    if (!given(s.k2)) {
      p[s.k2] = -0.0186;
      ReportMessage(context.owner, 0, "E", 13681, name.c_str());
    }
    const int ignored[6][2] = {{s.nsub, 13682}, {s.xt, 13683},     {s.vbx, 13684},
                               {s.vbm, 13685},  {s.gamma1, 13686}, {s.gamma2, 13687}};
    for (const auto& [slot, message] : ignored)
      if (given(slot)) ReportMessage(context.owner, 0, "E", message, name.c_str());
  }

  // Body factors and, without K1 and K2, the two-slope threshold terms from
  // the doping (the published derivation at the reference temperature).
  const double cox = kOxidePermittivity / v[s.tox];
  const double vtm0 = kBoltzmannOverCharge * Tn;
  // Intrinsic carrier density per cubic centimetre at the model's reference temperature, not the
  // device's.
  const double ni = 1.45e10 * (Tn / kReferenceKelvin) * std::sqrt(Tn / kReferenceKelvin) *
                    std::exp(21.5565981 - BandGap(Tn) / (2 * vtm0));
  // Without NCH, a given GAMMA1 sets the doping.
  if (!given(s.nch) && given(s.gamma1)) p[s.nch] = 3.021e22 * (p[s.gamma1] * cox) * (p[s.gamma1] * cox);
  // Must follow the line above, which may still replace the doping. For 1.7e17 and ni 1.45e10 at
  // 300.15 K this is 2 * 0.02586 * 16.28, about 0.84 V.
  const double phi = 2 * vtm0 * std::log(p[s.nch] / ni);
  if (!given(s.gamma1)) p[s.gamma1] = 5.753e-12 * std::sqrt(p[s.nch]) / cox;
  if (!given(s.gamma2)) p[s.gamma2] = 5.753e-12 * std::sqrt(p[s.nsub]) / cox;
  if (!given(s.k1) && !given(s.k2)) {
    // The body bias at which the depletion reaches the depth XT. The defaults 1.7e17 and 1.55e-7
    // give 0.84 - 3.16, about -2.3 V.
    if (!given(s.vbx)) p[s.vbx] = phi - 7.7348e-4 * p[s.nch] * p[s.xt] * p[s.xt];
    // Both biases may be written with either sign. They are made negative so that the square roots
    // below have arguments no smaller than phi.
    if (p[s.vbx] > 0) p[s.vbx] = -p[s.vbx];
    if (p[s.vbm] > 0) p[s.vbm] = -p[s.vbm];
    const double sqrtPhi = std::sqrt(phi);
    const double t0 = p[s.gamma1] - p[s.gamma2];
    const double t1 = std::sqrt(phi - p[s.vbx]) - sqrtPhi;
    const double t2 = std::sqrt(phi * (phi - p[s.vbm])) - phi;
    // K2 has to be found first, since K1 is expressed through it.
    p[s.k2] = t0 * t1 / (2 * t2 + p[s.vbm]);
    p[s.k1] = p[s.gamma2] - 2 * p[s.k2] * std::sqrt(phi - p[s.vbm]);
  }

  // 7: the parameter check.
  // Mobility, saturation velocity and source/drain resistance at the
  // device temperature; a mobility above 1 was given in cm^2/Vs.
  const double tRatio = Td / Tn;
  // These shifts vanish when the device is at the reference temperature. They are added to the
  // freshly filled copy, so they do not accumulate over temperature steps.
  p[s.ua] += p[s.ua1] * (tRatio - 1);
  p[s.ub] += p[s.ub1] * (tRatio - 1);
  p[s.uc] += p[s.uc1] * (tRatio - 1);
  // A value of 670 becomes 0.067 m^2/Vs. This must happen before the temperature power is applied,
  // as the loader's value is taken from the result.
  if (p[s.u0] > 1) p[s.u0] /= 1e4;
  const double u0T = e[kB3U0Temp] = p[s.u0] * std::pow(tRatio, p[s.ute]);
  const double vsatT = e[kB3VsatTemp] = p[s.vsat] - p[s.at] * (tRatio - 1);
  // The width enters in micrometres: RDSW 1000 with weff 10 um and WR 1 gives 100 ohms.
  e[kB3Rds0] = (p[s.rdsw] + p[s.prt] * (tRatio - 1)) / std::pow(q.weff * 1e6, p[s.wr]);
  const double leff = q.leff, weff = q.weff;
  // Reports and goes on, so one pass shows all the failed tests of a device.
  auto fatal = [&](bool condition, int message, double value) {
    if (!condition) return;
    ReportMessage(context.owner, 0, "NE", q.part, message, value);
    result = kErrAlreadyReported;
  };
  auto warn = [&](bool condition, int message, double value) {
    if (condition) ReportMessage(context.owner, 0, "NE", q.part, message, value);
  };
  fatal(p[s.nlx] < -leff, 14500, p[s.nlx]);
  fatal(!(v[s.tox] > 0), 14501, v[s.tox]);
  fatal(given(s.toxm) && !(v[s.toxm] > 0), 14552, v[s.toxm]);
  fatal(v[s.lintnoi] > leff / 2, 14561, v[s.lintnoi]);
  fatal(!(p[s.nch] > 0), 14502, p[s.nch]);
  fatal(!(p[s.nsub] > 0), 14503, p[s.nsub]);
  fatal(p[s.ngate] > 1e35, 14505, p[s.ngate]);
  fatal(!(p[s.xj] > 0), 14506, p[s.xj]);
  fatal(p[s.dvt1] < 0, 14507, p[s.dvt1]);
  fatal(p[s.dvt1w] < 0, 14508, p[s.dvt1w]);
  // Exactly this value would make weff + W0 zero, which the derived threshold terms divide by.
  fatal(p[s.w0] == -weff, 14509, p[s.w0]);
  fatal(p[s.dsub] < 0, 14510, p[s.dsub]);
  fatal(p[s.b1] == -weff, 14511, p[s.b1]);
  fatal(!(u0T > 0), 14512, u0T);
  fatal(p[s.delta] < 0, 14513, p[s.delta]);
  fatal(!(vsatT > 0), 14514, vsatT);
  fatal(!(p[s.pclm] > 0), 14515, p[s.pclm]);
  fatal(p[s.drout] < 0, 14516, p[s.drout]);
  warn(p[s.noff] < 0.1, 14553, p[s.noff]);
  fatal(p[s.noff] > 4, 14554, p[s.noff]);
  fatal(p[s.voffcv] < -0.5, 14555, p[s.voffcv]);
  fatal(p[s.voffcv] > 0.5, 14556, p[s.voffcv]);
  fatal(p[s.clc] < 0, 14519, p[s.clc]);
  fatal(p[s.moin] < 5, 14557, p[s.moin]);
  fatal(p[s.moin] > 25, 14558, p[s.moin]);
  // ACDE is tested only for the capacitance model 3, and before its doping correction.
  if (v[s.capmod] == 3) {
    fatal(p[s.acde] < 0.4, 14559, p[s.acde]);
    fatal(p[s.acde] > 1.6, 14560, p[s.acde]);
  }
  fatal(v[s.ijth] < 0, 14563, v[s.ijth]);
  // Besides warning, this block corrects some values, so A2 and RDSW are limited only when
  // PARAMCHK is 1.
  if (v[s.paramchk] == 1) {
    warn(leff <= 5e-8, 14520, leff);
    warn(q.leffCV <= 5e-8, 14521, q.leffCV);
    warn(weff <= 1e-7, 14522, weff);
    warn(q.weffCV <= 1e-7, 14523, q.weffCV);
    warn(p[s.nlx] < 0, 14524, p[s.nlx]);
    warn(v[s.tox] < 1e-9, 14525, v[s.tox]);
    if (p[s.nch] <= 1e15)
      warn(true, 14526, p[s.nch]);
    else
      warn(p[s.nch] >= 1e21, 14527, p[s.nch]);
    if (p[s.nsub] <= 1e14)
      warn(true, 14528, p[s.nsub]);
    else
      warn(p[s.nsub] >= 1e21, 14529, p[s.nsub]);
    warn(p[s.ngate] > 0 && p[s.ngate] <= 1e18, 14530, p[s.ngate]);
    warn(p[s.dvt0] < 0, 14531, p[s.dvt0]);
    // The condition means that W0 + weff is less than 1e-7 m in magnitude.
    warn(std::fabs(1e-6 / (p[s.w0] + weff)) > 10, 14532, 1e-6 / (p[s.w0] + weff));
    warn(p[s.nfactor] < 0, 14533, p[s.nfactor]);
    warn(p[s.cdsc] < 0, 14534, p[s.cdsc]);
    warn(p[s.cdscd] < 0, 14535, p[s.cdscd]);
    warn(p[s.eta0] < 0, 14536, p[s.eta0]);
    warn(std::fabs(1e-6 / (p[s.b1] + weff)) > 10, 14537, 1e-6 / (p[s.b1] + weff));
    if (p[s.a2] < 0.01) {
      warn(true, 14538, p[s.a2]);
      p[s.a2] = 0.01;
    } else if (p[s.a2] > 1) {
      // The warning comes before the reset so that it shows the value the user gave. Above 1, A1
      // is cleared as well.
      warn(true, 14539, p[s.a2]);
      p[s.a2] = 1;
      p[s.a1] = 0;
    }
    if (p[s.rdsw] < 0) {
      warn(true, 14540, p[s.rdsw]);
      p[s.rdsw] = 0;
      // The resistance was already computed from the negative RDSW above, so it has to be cleared
      // too.
      e[kB3Rds0] = 0;
    }
    // A positive RDSW can still lead here through a large negative PRT term at temperature.
    if (e[kB3Rds0] < 0) {
      warn(true, 14541, e[kB3Rds0]);
      e[kB3Rds0] = 0;
    }
    warn(vsatT < 1e3, 14542, vsatT);
    warn(p[s.pdiblc1] < 0, 14543, p[s.pdiblc1]);
    warn(p[s.pdiblc2] < 0, 14544, p[s.pdiblc2]);
  }
  // The reset to 0 does not depend on PARAMCHK, only the warning does. A given value is reset in
  // the model itself, so the model's next device finds 0 and stays quiet.
  for (auto [slot, message] : {std::pair{s.cgdo, 14545}, {s.cgso, 14546}, {s.cgbo, 14547}})
    if (v[slot] < 0) {
      if (v[s.paramchk] == 1) warn(true, message, v[slot]);
      v[slot] = 0;
    }
  // 8: the derived values. The fringing capacitance, when not given,
  // follows from the oxide thickness.
  if (!given(s.cf)) p[s.cf] = 2 * kOxidePermittivity / std::numbers::pi * std::log(1 + 0.4e-6 / v[s.tox]);
  q.gateSourceOverlapCap = (v[s.cgso] + p[s.cf]) * q.weffCV;
  q.gateDrainOverlapCap = (v[s.cgdo] + p[s.cf]) * q.weffCV;
  q.gateBulkOverlapCap = v[s.cgbo] * q.leffCV;
  q.cox = cox;
  Bsim3DerivedValues(q, model, p, e, phi, ni, vtm0, tRatio);
  // Junction values of the device.
  q.junctionVt = e[kB3Vtm] * v[s.nj];
  q.sourceSatCur = Bsim3SatCurrent(e, q.as, q.ps);
  q.drainSatCur = Bsim3SatCurrent(e, q.ad, q.pd);
  const double vt0 = kBoltzmannOverCharge * kReferenceKelvin;
  // The critical voltage uses the fixed reference temperature and a fixed current of 1e-14 A, so
  // it is the same for every device, about 0.73 V.
  q.sourceVcrit = q.drainVcrit = vt0 * std::log(vt0 / (std::sqrt(2.0) * 1e-14));
  // Zero-bias capacitances from the areas and perimeters, with the densities already at device
  // temperature.
  q.cbs0 = e[kB3CjT] * q.as;
  q.cbd0 = e[kB3CjT] * q.ad;
  q.cbssw = e[kB3CjswT] * q.ps;
  q.cbdsw = e[kB3CjswT] * q.pd;
  q.bulkPot = e[kB3PhiB];
  q.threshold = e[kB3Vth0];
  // Discards the voltage history, so the next solution does not continue from voltages found with
  // the old values.
  q.vgs1 = q.vbs1 = q.vds1 = q.vgs2 = q.vbs2 = q.vds2 = 0;
  return result;
}

}  // namespace

// A failing device does not end the walk, so the messages of all devices appear in one run. The
// code returned is that of the last device that failed, or 0.
int PrepareBsim3Devices(LoadContext& context, double T) {
  int result = 0;
  for (CDevice* d = context.families[kFamBsim3].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    // Devices without a model, or with fewer values than the parameter table has entries, are
    // skipped without an error; the slots could not be indexed otherwise.
    if (!q->model || q->model->ModelValues.size() < 421) continue;
    if (const int code = PrepareBsim3Device(context, *q, T)) result = code;
  }
  return result;
}

}  // namespace orvx
