// The BSIM4 temperature update: model values at the device temperature,
// each device's effective sizes and binned set, then the instance steps
// (bsim4_instance.cpp) and the model check, device after device.
#include <cmath>
#include <exception>
#include <string>

#include "catalog/bsim4_rows.h"
#include "catalog/model_parameter.h"
#include "circuit/attributes.h"
#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "devices/bsim4/bsim4.h"
#include "devices/bsim4/bsim4_preprocess.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

using namespace b4row;
using namespace b4const;

double BandGap(Bsim4Pass& p, double kelvin) {
  if (p.m(MTRLMOD) == 0.0) return 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108.0);
  return p.m(BG0SUB) - p.m(TBGASUB) * kelvin * kelvin / (kelvin + p.m(TBGBSUB));
}

// The temperatures of this device.
void Temperatures(Bsim4Pass& p, double circuitCelsius) {
  // The result is written back into the model, so this choice is made once and later devices of
  // the model find it set. A given TNOM wins over the circuit option.
  if (IsNotGiven(p.m(T_MEASURED))) p.m(T_MEASURED) = p.given(TNOM) ? p.m(TNOM) : p.context.options.TNOM;
  p.Tnom = p.m(T_MEASURED) + kCelsiusToKelvin;
  const double celsius =
      GuardedDeviceTemperature(p.context, p.model, circuitCelsius, T_ABS, T_REL_GLOBAL, T_REL_LOCAL);
  p.entry(kB4ModelDeviceCelsius) = celsius;
  p.T = celsius + kCelsiusToKelvin;
  // The steps below scale either with this difference or with the ratio. From 27 C to 127 C the
  // difference is 100 and the ratio 400.15 / 300.15 = 1.333.
  p.dT = p.T - p.Tnom;
  p.ratio = p.T / p.Tnom;
  // Potentials works with this nominal thermal voltage; the one at device temperature enters the
  // scaling of the junction currents.
  p.vt0 = kB4BoltzmannOverQ * p.Tnom;
  p.vt = kB4BoltzmannOverQ * p.T;
  // Exactly -1 or 1, with 0 counted as 1. Potentials multiplies by it and also compares it with
  // 1.0, so no other value may be stored.
  p.type = p.entry(kB4ModelChannelType) < 0 ? -1.0 : 1.0;
  // The limiting voltage carries the model's own NFACTOR, unbinned.
  p.d.vtmJunction = p.m(NFACTOR) * p.T * kB4Boltzmann / kB4Charge;
}

// The built-in potential floors; each changes the model value, so
// it is reported once per model.
void PotentialFloors(Bsim4Pass& p) {
  // This has to run before ModelTemperature, which shifts these values with temperature and
  // applies its own floor of 0.01. A PBS of 0.05 becomes 0.1 here, and the shift then starts from
  // 0.1.
  const struct {
    int row;
    const char* message;
  } floors[] = {{PBS, "Given pbs is less than 0.1. Pbs is set to 0.1.\n"},
                {PBSWS, "Given pbsws is less than 0.1. Pbsws is set to 0.1.\n"},
                {PBSWGS, "Given pbswgs is less than 0.1. Pbswgs is set to 0.1.\n"},
                {PBD, "Given pbd is less than 0.1. Pbd is set to 0.1.\n"},
                {PBSWD, "Given pbswd is less than 0.1. Pbswd is set to 0.1.\n"},
                {PBSWGD, "Given pbswgd is less than 0.1. Pbswgd is set to 0.1.\n"}};
  for (const auto& f : floors)
    if (p.m(f.row) < 0.1) {
      p.m(f.row) = 0.1;
      p.Say(f.message);
    }
}

// Oxide thicknesses, materials, the oxide capacitances and
// the overlap-capacitance defaults.
void Oxide(Bsim4Pass& p) {
  // The thicknesses are tied by TOXE = TOXP + DTOX, and a missing TOXE or TOXP is derived from the
  // other. A TOXE of 3e-9 with a DTOX of 1e-10 gives a TOXP of 2.9e-9. With neither given, both
  // keep their values.
  if (p.m(MTRLMOD) == 0.0) {
    const double toxe = p.m(TOXE), toxp = p.m(TOXP), dtox = p.m(DTOX);
    // Thicknesses are around 1e-9, so the mismatch is judged relative to the largest of them
    // rather than as an absolute length.
    const double largest = std::fabs(std::fmax(toxe, std::fmax(toxp, dtox)));
    if (p.given(TOXE) && p.given(TOXP) && p.given(DTOX) && std::fabs(toxe - toxp - dtox) / largest > 1e-15) {
      p.Say("Warning: toxe, toxp and dtox all given and toxe != toxp + dtox; dtox ignored.\n");
    } else if (p.given(TOXE) && !p.given(TOXP)) {
      p.m(TOXP) = toxe - dtox;
    } else if (!p.given(TOXE) && p.given(TOXP)) {
      p.m(TOXE) = toxp + dtox;
      if (!p.given(TOXM)) p.m(TOXM) = p.m(TOXE);
    }
  } else if (p.m(MTRLCOMPATMOD) != 0.0) {
    // EOT is a thickness at permittivity 3.9, and this ratio turns it into the physical one. With
    // EPSROX 7.8 the ratio is 2, so an EOT of 1e-9 stands for TOXP + DTOX = 2e-9.
    const double r = p.m(EPSROX) / 3.9;
    if (p.given(EOT) && p.given(TOXP) && p.given(DTOX) &&
        std::fabs(p.m(EOT) * r - (p.m(TOXP) + p.m(DTOX))) > 1e-20) {
      p.Say("Warning: eot, toxp and dtox all given and eot * EPSROX / 3.9 != toxp + dtox; dtox ignored.\n");
    } else if (p.given(EOT) && !p.given(TOXP)) {
      p.m(TOXP) = r * p.m(EOT) - p.m(DTOX);
    } else if (!p.given(EOT) && p.given(TOXP)) {
      p.m(EOT) = (p.m(TOXP) + p.m(DTOX)) / r;
      if (!p.given(TOXM)) p.m(TOXM) = p.m(EOT);
    }
  }
  if (p.m(MTRLMOD) == 0.0) {
    p.epsrox = p.m(EPSROX);
    p.tox = p.m(TOXE);
    p.epssub = kB4EpsSi;
  } else {
    // EOT is defined against 3.9, so the two must be used as a pair; taking EPSROX here would
    // count the material twice.
    p.epsrox = 3.9;
    p.tox = p.m(EOT);
    p.epssub = p.m(EPSRSUB) * kB4Eps0;
  }
  // Needs the thickness settled above. For 3.9 and 2e-9 m it is about 0.0173 F/m^2.
  p.coxe = p.entry(kB4ModelCoxe) = p.epsrox * kB4Eps0 / p.tox;
  if (p.m(MTRLMOD) == 0.0 || p.m(MTRLCOMPATMOD) != 0.0)
    p.entry(kB4ModelCoxp) = p.m(EPSROX) * kB4Eps0 / p.m(TOXP);
  // Default for an overlap capacitance that was not given: a positive given DLC times the oxide
  // capacitance, less the bias-dependent part, or else 0.6 of the junction depth times the oxide
  // capacitance. It needs the oxide capacitance, so it cannot move further up.
  const auto overlap = [&](int row, int length) {
    if (p.given(row)) return;
    p.m(row) = p.given(DLC) && p.m(DLC) > 0.0 ? p.m(DLC) * p.coxe - p.m(length) : 0.6 * p.m(XJ) * p.coxe;
  };
  overlap(CGDO, CGDL);
  overlap(CGSO, CGSL);
  if (!p.given(CGBO)) p.m(CGBO) = 2.0 * p.m(DWC) * p.coxe;
}

// The model's values at the device temperature.
int ModelTemperature(Bsim4Pass& p) {
  const double vtj = p.d.vtmJunction;
  // Relies on the limiting voltage set in Temperatures. With NFACTOR 1 at 300 K it is 0.0259 *
  // ln(0.0259 / 1.414e-14), about 0.73 V.
  p.entry(kB4ModelVcrit) = vtj * std::log(vtj / (std::sqrt(2.0) * 1.0e-14));
  // Potentials multiplies this by the root of the depletion width to get a characteristic length,
  // so it must be stored before that step.
  p.entry(kB4ModelFactor1) = std::sqrt(p.epssub / (p.epsrox * kB4Eps0) * p.tox);
  p.entry(kB4ModelVtm0) = p.vt0;
  p.eg0 = BandGap(p, p.Tnom);
  // This is (Tnom / 300.15) to the power 1.5. At 300.15 K it is 1 and the exponents below are
  // practically zero, so the intrinsic density is then 1.45e10 or NI0SUB itself.
  const double scale = (p.Tnom / 300.15) * std::sqrt(p.Tnom / 300.15);
  if (p.m(MTRLMOD) == 0.0)
    p.ni = 1.45e10 * scale * limited_exp(21.5565981 - p.eg0 / (2.0 * p.vt0));
  else
    p.ni =
        p.m(NI0SUB) * scale *
        std::exp((p.m(BG0SUB) - p.m(TBGASUB) * 90090.0225 / (300.15 + p.m(TBGBSUB)) - p.eg0) / (2.0 * p.vt0));
  p.entry(kB4ModelEg0) = p.eg0;
  p.entry(kB4ModelVtm) = p.vt;

  // The emission coefficients divide here, so a coefficient that is
  // not positive is refused before it is used.
  if (p.m(NJS) <= 0.0 || p.m(NJD) <= 0.0) {
    // Both coefficients are tested before returning, so one run names both.
    if (p.m(NJS) <= 0.0) p.Say("Fatal: Njs = %g is not positive.\n", p.m(NJS));
    if (p.m(NJD) <= 0.0) p.Say("Fatal: Njd = %g is not positive.\n", p.m(NJD));
    return kErrAlreadyReported;
  }
  double sourceFactor = 1.0, drainFactor = 1.0;
  if (p.Tnom != p.T) {
    // Gap over thermal voltage at nominal temperature less the same at device temperature. Going
    // from 300.15 K to 310.15 K in silicon gives about 1.49; with XTIS 3 and NJS 1 the source
    // factor is then exp(1.59), nearly 5.
    const double f = p.eg0 / p.vt0 - BandGap(p, p.T) / p.vt;
    const double lnRatio = std::log(p.ratio);
    sourceFactor = limited_exp((p.m(XTIS) * lnRatio + f) / p.m(NJS));
    drainFactor = limited_exp((p.m(XTID) * lnRatio + f) / p.m(NJD));
  }
  const struct {
    std::size_t slot;
    int row;
    double factor;
  } densities[] = {{kB4ModelJss, JSS, sourceFactor},     {kB4ModelJsws, JSWS, sourceFactor},
                   {kB4ModelJswgs, JSWGS, sourceFactor}, {kB4ModelJsd, JSD, drainFactor},
                   {kB4ModelJswd, JSWD, drainFactor},    {kB4ModelJswgd, JSWGD, drainFactor}};
  // A negative density ends as 0 without a message.
  for (const auto& j : densities) p.entry(j.slot) = std::fmax(p.m(j.row) * j.factor, 0.0);

  // A capacitance the temperature drives below zero is 0, even one
  // whose parameter was not positive (nothing stale is left in its entry).
  const auto capacitances = [&](double t, int sRow, int dRow, std::size_t sSlot, std::size_t dSlot,
                                const char* sMessage, const char* dMessage) {
    // The argument is coefficient times temperature difference: 1e-3 over 100 degrees scales by
    // 1.1. At exactly -1 the result is 0 by this branch and nothing is reported.
    if (t >= -1.0) {
      p.entry(sSlot) = p.m(sRow) * (1.0 + t);
      p.entry(dSlot) = p.m(dRow) * (1.0 + t);
      return;
    }
    p.entry(sSlot) = 0.0;
    p.entry(dSlot) = 0.0;
    if (p.m(sRow) > 0.0) p.Say(sMessage);
    if (p.m(dRow) > 0.0) p.Say(dMessage);
  };
  capacitances(p.m(TCJ) * p.dT, CJS, CJD, kB4ModelCjs, kB4ModelCjd,
               "Temperature effect has caused cjs to be negative. Cjs is clamped to zero.\n",
               "Temperature effect has caused cjd to be negative. Cjd is clamped to zero.\n");
  // Clamped in the model before the scaling below, whose first branch would carry a negative value
  // through. The stored 0 also keeps the message from coming again for the next device.
  if (p.m(CJSWS) < 0.0) {
    p.m(CJSWS) = 0.0;
    p.Say("CJSWS is negative. Cjsws is clamped to zero.\n");
  }
  if (p.m(CJSWD) < 0.0) {
    p.m(CJSWD) = 0.0;
    p.Say("CJSWD is negative. Cjswd is clamped to zero.\n");
  }
  capacitances(p.m(TCJSW) * p.dT, CJSWS, CJSWD, kB4ModelCjsws, kB4ModelCjswd,
               "Temperature effect has caused cjsws to be negative. Cjsws is clamped to zero.\n",
               "Temperature effect has caused cjswd to be negative. Cjswd is clamped to zero.\n");
  capacitances(p.m(TCJSWG) * p.dT, CJSWGS, CJSWGD, kB4ModelCjswgs, kB4ModelCjswgd,
               "Temperature effect has caused cjswgs to be negative. Cjswgs is clamped to zero.\n",
               "Temperature effect has caused cjswgd to be negative. Cjswgd is clamped to zero.\n");

  // The bottom potentials are held below 0.01, the sidewall ones
  // at or below.
  const struct {
    std::size_t slot;
    int row, coefficient;
    // Tells whether a result of exactly 0.01 is reported too. The stored value is 0.01 either way.
    bool atFloor;
    const char* message;
  } potentials[] = {
      {kB4ModelPhiBS, PBS, TPB, false,
       "Temperature effect has caused pbs to be less than 0.01. Pbs is clamped to 0.01.\n"},
      {kB4ModelPhiBD, PBD, TPB, false,
       "Temperature effect has caused pbd to be less than 0.01. Pbd is clamped to 0.01.\n"},
      {kB4ModelPhiBSWS, PBSWS, TPBSW, true,
       "Temperature effect has caused pbsws to be less than 0.01. Pbsws is clamped to 0.01.\n"},
      {kB4ModelPhiBSWD, PBSWD, TPBSW, true,
       "Temperature effect has caused pbswd to be less than 0.01. Pbswd is clamped to 0.01.\n"},
      {kB4ModelPhiBSWGS, PBSWGS, TPBSWG, true,
       "Temperature effect has caused pbswgs to be less than 0.01. Pbswgs is clamped to 0.01.\n"},
      {kB4ModelPhiBSWGD, PBSWGD, TPBSWG, true,
       "Temperature effect has caused pbswgd to be less than 0.01. Pbswgd is clamped to 0.01.\n"}};
  for (const auto& v : potentials) {
    // A reference, so the clamp lands in the entry while the model parameter stays as it was; each
    // device that gets too hot is reported. With PBS 1 and TPB 0.005, 100 degrees give 0.5, and
    // 200 degrees give 0, which becomes 0.01.
    double& phi = p.entry(v.slot);
    phi = p.m(v.row) - p.m(v.coefficient) * p.dT;
    if (phi < 0.01 || (v.atFloor && phi == 0.01)) {
      phi = 0.01;
      p.Say(v.message);
    }
  }

  // The diode limits.
  const auto reset = [&](int row, bool when, const char* message) {
    if (!when) return;
    p.m(row) = 0.0;
    p.Say(message, 0.0);
  };
  reset(IJTHDFWD, p.m(IJTHDFWD) <= 0.0, "Ijthdfwd reset to %g.\n");
  reset(IJTHSFWD, p.m(IJTHSFWD) <= 0.0, "Ijthsfwd reset to %g.\n");
  reset(IJTHDREV, p.m(IJTHDREV) <= 0.0, "Ijthdrev reset to %g.\n");
  reset(IJTHSREV, p.m(IJTHSREV) <= 0.0, "Ijthsrev reset to %g.\n");
  const double dioMod = p.m(DIOMOD);
  // With DIOMOD 2 a factor of 0 is reset and reported as well, with DIOMOD 0 only a negative one.
  // Any other DIOMOD leaves the factor alone.
  const auto junctionFactor = [&](double x) {
    return (x <= 0.0 && dioMod == 2.0) || (x < 0.0 && dioMod == 0.0);
  };
  reset(XJBVD, junctionFactor(p.m(XJBVD)), "Xjbvd reset to %g.\n");
  reset(BVD, p.m(BVD) <= 0.0, "BVD reset to %g.\n");
  reset(XJBVS, junctionFactor(p.m(XJBVS)), "Xjbvs reset to %g.\n");
  reset(BVS, p.m(BVS) <= 0.0, "BVS reset to %g.\n");
  return 0;
}

// Effective sizes, each tested as soon as it is known.
int EffectiveSizes(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  p.lnew = d.values[kB4L] + p.m(XL);
  // Width is per finger from here on: 10 um over 5 fingers with XW 0 gives 2 um.
  p.wnew = d.values[kB4W] / d.values[kB4NF] + p.m(XW);
  // These powers serve both length offsets, the direct one and the C-V one, which differ only in
  // their coefficients. The width offsets have their own exponents below.
  const double a = std::pow(p.lnew, p.m(LLN)), bw = std::pow(p.wnew, p.m(LWN));
  Bsim4SizeValues& s = d.size;
  s.dl = p.m(LINT) + p.m(LL) / a + p.m(LW) / bw + p.m(LWL) / (a * bw);
  s.dlc = p.m(DLC) + p.m(LLC) / a + p.m(LWC) / bw + p.m(LWLC) / (a * bw);
  const double c = std::pow(p.lnew, p.m(WLN)), e = std::pow(p.wnew, p.m(WWN));
  s.dw = p.m(WINT) + p.m(WL) / c + p.m(WW) / e + p.m(WWL) / (c * e);
  // Shared by the C-V and junction widths, which differ only in their constant part.
  const double widthCV = p.m(WLC) / c + p.m(WWC) / e + p.m(WWLC) / (c * e);
  s.dwc = p.m(DWC) + widthCV;
  s.dwj = p.m(DWJ) + widthCV;
  const struct {
    double* value;
    double drawn, offset;
    const char* message;
  } sizes[] = {
      {&d.leff, p.lnew, s.dl, "BSIM4: mosfet %s, model %s: Effective channel length <= 0"},
      {&d.weff, p.wnew, s.dw, "BSIM4: mosfet %s, model %s: Effective channel width <= 0"},
      {&d.leffCV, p.lnew, s.dlc, "BSIM4: mosfet %s, model %s: Effective channel length for C-V <= 0"},
      {&d.weffCV, p.wnew, s.dwc, "BSIM4: mosfet %s, model %s: Effective channel width for C-V <= 0"},
      {&d.weffCJ, p.wnew, s.dwj,
       "BSIM4: mosfet %s, model %s: Effective channel width for S/D junctions <= 0"}};
  // Each offset counts twice, once per edge: 100 nm drawn with an offset of 5 nm leaves 90 nm. The
  // first size that is not positive ends the device, and the sizes after it in the table are not
  // written.
  for (const auto& z : sizes) {
    *z.value = z.drawn - 2.0 * z.offset;
    if (*z.value <= 0.0) {
      const char* partName = GetAttributeText(d.part, kAttrIdPart);
      const std::string model = ModelName(p.context, p.model);
      p.Say(z.message, partName ? partName : "", model.c_str());
      return kErrAlreadyReported;
    }
  }
  return 0;
}

// The binned set.
void Binning(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  // With BINUNIT 1 the sizes count in micrometres, so a length of 1e-7 m gives an inverse of 10
  // instead of 1e7. The binning coefficients must be in the matching unit.
  const double u = p.m(BINUNIT) == 1.0 ? 1.0e-6 : 1.0;
  double invL = u / d.leff, invW = u / d.weff, invLW = u * u / (d.leff * d.weff);
  // Subtracting the reference inverses makes every size term vanish at LREF and WREF, so the base
  // values are those of the reference device. Both references must be given.
  if (p.m(BINFLAG) > 0.9 && p.given(LREF) && p.given(WREF)) {
    invL -= u / p.m(LREF);
    invW -= u / p.m(WREF);
    invLW -= u * u / (p.m(LREF) * p.m(WREF));
  }
  for (std::size_t i = 0; i < kBsim4BinTerms.size(); ++i) {
    const Bsim4BinTerms& t = kBsim4BinTerms[i];
    // A term left unset by a card the defaults never completed adds nothing.
    const auto term = [&](int row, double factor) { return IsNotGiven(p.m(row)) ? 0.0 : p.m(row) * factor; };
    // An unset base passes its unset mark on instead of turning into a number. Otherwise a base of
    // 0.4 with a length term of 0.01 and an inverse length of 10 gives 0.5.
    d.binned[i] = IsNotGiven(p.m(t.base))
                      ? p.m(t.base)
                      : p.m(t.base) + term(t.length, invL) + term(t.width, invW) + term(t.product, invLW);
  }
  // Must follow the loop, which would overwrite it. The shift falls with the root of the area:
  // 3e-9 at 0.1 um by 1 um adds about 9.5 mV.
  p.b(VTH0) += p.m(VTH0M) / std::sqrt(d.leff * d.weff);
}

// Mobility, velocity and resistances at temperature.
void SizeTemperature(Bsim4Pass& p) {
  // The binned values are changed in place from here on, so this step may run only once after each
  // Binning; a second run would apply the temperature terms twice.
  CBSim4Device& d = p.d;
  Bsim4SizeValues& s = d.size;
  const double nf = d.values[kB4NF];
  s.wdrawn = d.values[kB4W];
  s.ldrawn = d.values[kB4L];
  s.nf = nf;
  s.abulkCVfactor = 1.0 + std::pow(p.b(CLC) / d.leffCV, p.b(CLE));
  // Width in micrometres to the power WR, times the fingers. At 2 um, WR 1 and 5 fingers it is 10.
  const double widthFactor = std::pow(d.weffCJ * 1.0e6, p.b(WR)) * nf;
  p.b(UCS) *= std::pow(p.ratio, p.b(UCSTE));
  const double r1 = p.ratio - 1.0;
  const double tempMod = p.m(TEMPMOD);
  const bool rdsMod = p.m(RDSMOD) != 0.0;
  double rdw = 0, rdwmin = 0, rsw = 0, rswmin = 0;
  // With TEMPMOD 0 the coefficients multiply the relative temperature change and are added; in the
  // other branch they act as factors on the base value.
  if (tempMod == 0.0) {
    for (auto [row, coefficient] : {std::pair{UA, UA1}, {UB, UB1}, {UC, UC1}, {UD, UD1}})
      p.b(row) += p.b(coefficient) * r1;
    d.binnedVsatTemp = p.b(VSAT) - p.b(AT) * r1;
    // One absolute shift for all the resistances here, while the other branch scales each by the
    // same factor.
    const double shift = p.b(PRT) * r1;
    if (rdsMod) {
      rdw = p.b(RDW) + shift;
      rdwmin = p.m(RDWMIN) + shift;
      rsw = p.b(RSW) + shift;
      rswmin = p.m(RSWMIN) + shift;
    }
    // The finger count cancels against the width factor, so this is the resistance of one finger:
    // 100 at 2 um and WR 1 gives 50. The separate source and drain values below keep the count and
    // describe the whole device, 10 with 5 fingers.
    d.rds = (p.b(RDSW) + shift) * nf / widthFactor;
    d.rdswmin = (p.m(RDSWMIN) + shift) * nf / widthFactor;
  } else {
    for (auto [row, coefficient] : {std::pair{UA, UA1}, {UB, UB1}, {UC, UC1}, {UD, UD1}}) {
      // Only TEMPMOD 3 uses powers of the temperature ratio; the remaining nonzero modes are
      // linear in the temperature difference.
      if (tempMod == 3.0)
        p.b(row) *= std::pow(p.ratio, p.b(coefficient));
      else
        p.b(row) *= 1.0 + p.b(coefficient) * p.dT;
    }
    d.binnedVsatTemp = p.b(VSAT) * (1.0 - p.b(AT) * p.dT);
    const double factor = 1.0 + p.b(PRT) * p.dT;
    if (rdsMod) {
      rdw = p.b(RDW) * factor;
      rdwmin = p.m(RDWMIN) * factor;
      rsw = p.b(RSW) * factor;
      rswmin = p.m(RSWMIN) * factor;
    }
    d.rds = p.b(RDSW) * factor * nf / widthFactor;
    d.rdswmin = p.m(RDSWMIN) * factor * nf / widthFactor;
  }
  // Takes a reference, so the clamp must come before the division by the width factor. With RDSMOD
  // 0 the four values are still 0 and pass silently.
  const auto notNegative = [&](double& r, const char* message) {
    if (r < 0.0) {
      r = 0.0;
      p.Say(message);
    }
  };
  notNegative(rdw, "Warning: Rdw at current temperature is negative; set to 0.\n");
  notNegative(rdwmin, "Warning: Rdwmin at current temperature is negative; set to 0.\n");
  notNegative(rsw, "Warning: Rsw at current temperature is negative; set to 0.\n");
  notNegative(rswmin, "Warning: Rswmin at current temperature is negative; set to 0.\n");
  s.rdw = rdw / widthFactor;
  s.rdwmin = rdwmin / widthFactor;
  s.rsw = rsw / widthFactor;
  s.rswmin = rswmin / widthFactor;

  // A mobility above 1 was given in cm^2/Vs.
  if (p.b(U0) > 1.0) p.b(U0) *= 1.0e-4;
  // The unit conversion has to come first: 400 becomes 0.04. With UP 0, a temperature ratio of
  // 1.333 and UTE -1.5, that drops to about 0.026.
  s.u0temp = p.b(U0) * (1.0 - p.b(UP) * limited_exp(-d.leff / p.b(LP))) * std::pow(p.ratio, p.b(UTE));
  if (p.b(EU) < 0.0) {
    p.b(EU) = 0.0;
    p.Say("Warning: eu has been negative; reset to 0.0.\n");
  }
  if (p.b(UCS) < 0.0) {
    p.b(UCS) = 0.0;
    p.Say("Warning: ucs has been negative; reset to 0.0.\n");
  }
  p.b(VFBSDOFF) *= 1.0 + p.b(TVFBSDOFF) * p.dT;
  // VOFF and VOFFCV must be at temperature before Potentials adds their length terms.
  p.b(VOFF) *= 1.0 + p.b(TVOFF) * p.dT;
  // The quotient is the temperature ratio less 1, so a TNFACTOR of 0.3 adds 0.1 for a rise from
  // 300.15 K to 400.15 K.
  p.b(NFACTOR) += p.b(TNFACTOR) * p.dT / p.Tnom;
  p.b(VOFFCV) *= 1.0 + p.b(TVOFFCV) * p.dT;
  p.b(ETA0) += p.b(TETA0) * p.dT / p.Tnom;

  // Source-end velocity limit.
  if (p.given(VTL) && p.m(VTL) > 0.0) {
    d.lc = std::fmax(p.m(LC), 0.0);
    // With LC 0 and XN 3 this is 1/3, and the factor becomes (2/3) / (4/3) = 0.5.
    const double t = d.leff / (p.b(XN) * d.leff + d.lc);
    s.tfactor = (1.0 - t) / (1.0 + t);
  } else {
    d.lc = p.m(LC);
  }

  // Overlap capacitances.
  s.cgdo = (p.m(CGDO) + p.b(CF)) * d.weffCV;
  s.cgso = (p.m(CGSO) + p.b(CF)) * d.weffCV;
  // Multiplied by the finger count, unlike the two overlaps above, which cover the width of one
  // finger.
  s.cgbo = p.m(CGBO) * d.leffCV * nf;
}

// Doping, potentials, tunnelling factors, K1 and K2, the
// flat band and the short-channel factors.
void Potentials(Bsim4Pass& p) {
  CBSim4Device& d = p.d;
  Bsim4SizeValues& s = d.size;
  const double coxe = p.coxe;
  // Roughly the inverse of the GAMMA1 formula further down, and it must come first because nearly
  // everything below uses the doping. GAMMA1 0.5 with an oxide capacitance of 0.0173 gives about
  // 2.25e18.
  if (!p.given(NDEP) && p.given(GAMMA1)) {
    const double g = p.b(GAMMA1) * coxe;
    p.b(NDEP) = 3.01248e22 * g * g;
  }
  const double ndep = p.b(NDEP);
  // A doping of 1.7e17 against an intrinsic 1.45e10 gives 0.421 at 300.15 K; with PHIN 0 the
  // potential is 0.821.
  d.phi = p.vt0 * std::log(ndep / p.ni) + p.b(PHIN) + 0.4;
  s.sqrtPhi = std::sqrt(d.phi);
  s.phis3 = s.sqrtPhi * d.phi;
  // The factor 1e6 turns a doping per cm^3 into one per m^3, to match the permittivity.
  s.xdep0 = std::sqrt(2.0 * p.epssub / (kB4ChargeRounded * ndep * 1.0e6)) * s.sqrtPhi;
  s.sqrtXdep0 = std::sqrt(s.xdep0);
  const double relativeSub = p.m(MTRLMOD) == 0.0 ? 11.7 : p.m(EPSRSUB);
  s.litl = std::sqrt(relativeSub / p.epsrox * p.b(XJ) * p.tox);
  s.vbi = p.vt0 * std::log(p.b(NSD) * ndep / (p.ni * p.ni));
  if (p.m(MTRLMOD) == 0.0) {
    // A gate doping of 0 or less has no logarithm and gives no flat-band offset.
    s.vfbsd = p.b(NGATE) > 0.0 ? p.vt0 * std::log(p.b(NGATE) / p.b(NSD)) : 0.0;
  } else {
    const double half = 0.5 * p.eg0;
    // Capped at half the gap, so heavy doping cannot push the level outside it. The channel type
    // then picks the side of mid-gap.
    const double fermi = std::fmin(half, p.vt0 * std::log(p.b(NSD) / p.ni));
    s.vfbsd = p.m(PHIG) - (p.m(EASUB) + half - p.type * fermi);
  }
  s.cdep0 = std::sqrt(kB4ChargeRounded * p.epssub * ndep * 1.0e6 / 2.0 / d.phi);

  const double tox = p.tox;
  // This is (TOXREF / tox) to the power NTOX, over tox squared. The edge version replaces tox by
  // tox times POXEDGE, and with POXEDGE 1 the two agree.
  s.toxRatio = limited_exp(p.b(NTOX) * std::log(p.m(TOXREF) / tox)) / (tox * tox);
  const double poxedge = p.b(POXEDGE);
  s.toxRatioEdge =
      limited_exp(p.b(NTOX) * std::log(p.m(TOXREF) / (tox * poxedge))) / (tox * tox) / (poxedge * poxedge);
  const bool nChannel = p.type == 1.0;
  const double A = nChannel ? 4.97232e-7 : 3.42537e-7;
  const double B = nChannel ? 7.45669e11 : 1.16645e12;
  s.aechvbEdgeS = A * d.weff * p.m(DLCIG) * s.toxRatioEdge;
  s.aechvbEdgeD = A * d.weff * p.m(DLCIGD) * s.toxRatioEdge;
  s.bechvbEdge = -B * tox * poxedge;
  s.aechvb = A * d.leff * d.weff * s.toxRatio;
  s.bechvb = -B * tox;
  constexpr double kPi = 3.14159265358979323846;
  // Maps any MINV into the range 0 to 1: 0 gives 0.5 and 1 gives 0.75.
  s.mstar = 0.5 + std::atan(p.b(MINV)) / kPi;
  s.mstarcv = 0.5 + std::atan(p.b(MINVCV)) / kPi;
  s.voffcbn = p.b(VOFF) + p.m(VOFFL) / d.leff;
  s.voffcbncv = p.b(VOFFCV) + p.m(VOFFCVL) / d.leff;
  s.ldeb = std::sqrt(p.epssub * p.vt0 / (kB4ChargeRounded * ndep * 1.0e6)) / 3.0;
  // Equals 1 at a doping of 2e16; at 3.2e17 the factor is 16 to the power -0.25, which is 0.5.
  p.b(ACDE) *= std::pow(ndep / 2.0e16, -0.25);

  // K1 and K2.
  if (!p.given(K1) && !p.given(K2)) {
    // With neither K1 nor K2 given, both follow from the doping. A doping of 1.7e17, XT 1.55e-7
    // and a potential of 0.821 put VBX at about -2.34.
    if (!p.given(VBX)) p.b(VBX) = d.phi - 7.7348e-4 * ndep * p.b(XT) * p.b(XT);
    // Both voltages are turned to zero or below, whichever sign the card used, so the roots below
    // never see less than the surface potential.
    if (p.b(VBX) > 0.0) p.b(VBX) = -p.b(VBX);
    if (p.b(VBM) > 0.0) p.b(VBM) = -p.b(VBM);
    if (!p.given(GAMMA1)) p.b(GAMMA1) = 5.753e-12 * std::sqrt(ndep) / coxe;
    if (!p.given(GAMMA2)) p.b(GAMMA2) = 5.753e-12 * std::sqrt(p.b(NSUB)) / coxe;
    const double t0 = p.b(GAMMA1) - p.b(GAMMA2);
    const double t1 = std::sqrt(d.phi - p.b(VBX)) - s.sqrtPhi;
    const double t2 = std::sqrt(d.phi * (d.phi - p.b(VBM))) - d.phi;
    // K2 first, because K1 is built from it. Together they make K1 + 2 * K2 * sqrt(phi - VBM)
    // equal GAMMA2.
    p.b(K2) = t0 * t1 / (2.0 * t2 + p.b(VBM));
    p.b(K1) = p.b(GAMMA2) - 2.0 * p.b(K2) * std::sqrt(d.phi - p.b(VBM));
  } else {
    // With just one of the pair given, the other takes a fixed value instead of being derived from
    // doping.
    if (!p.given(K1)) {
      p.Say("Warning: k1 should be specified with k2.\n");
      p.b(K1) = 0.53;
    }
    if (!p.given(K2)) {
      p.Say("Warning: k2 should be specified with k1.\n");
      p.b(K2) = -0.0186;
    }
    const struct {
      int row;
      const char* message;
    } ignored[] = {{NSUB, "Warning: nsub is ignored because k1 or k2 is given.\n"},
                   {XT, "Warning: xt is ignored because k1 or k2 is given.\n"},
                   {VBX, "Warning: vbx is ignored because k1 or k2 is given.\n"},
                   {GAMMA1, "Warning: gamma1 is ignored because k1 or k2 is given.\n"},
                   {GAMMA2, "Warning: gamma2 is ignored because k1 or k2 is given.\n"}};
    for (const auto& i : ignored)
      if (p.given(i.row)) p.Say(i.message);
  }

  // Flat band and threshold.
  if (!p.given(VFB)) {
    if (p.given(VTH0)) {
      // The threshold equation solved for the flat band, so a given threshold is kept. For an
      // n-channel device with 0.4, a potential of 0.82 and K1 0.5 it gives about -0.873.
      p.b(VFB) = p.type * p.b(VTH0) - d.phi - p.b(K1) * s.sqrtPhi;
    } else if (p.m(MTRLMOD) != 0.0 && p.given(PHIG) && p.given(NSUB)) {
      const double half = 0.5 * p.eg0;
      const double fermi = std::fmin(half, p.vt0 * std::log(p.b(NSUB) / p.ni));
      p.b(VFB) = p.m(PHIG) - (p.m(EASUB) + half + p.type * fermi);
    } else {
      p.b(VFB) = -1.0;
    }
  }
  // A computed threshold replaces the binned one, its matching term too.
  if (!p.given(VTH0)) p.b(VTH0) = p.type * (p.b(VFB) + d.phi + p.b(K1) * s.sqrtPhi);
  // Needs the final K1, given or derived. It rescales K1 from the thickness TOXM to the one in
  // use.
  s.k1ox = p.b(K1) * tox / p.m(TOXM);

  // Short-channel factors.
  const auto theta = [](double x) { return Bsim4Theta(x, limited_exp); };
  const double l0 = std::sqrt(p.epssub / (p.epsrox * kB4Eps0) * tox * s.xdep0);
  s.theta0vb0 = theta(p.b(DSUB) * d.leff / l0);
  s.thetaRout = p.b(PDIBLC1) * theta(p.b(DROUT) * d.leff / l0) + p.b(PDIBLC2);
  const double lt = p.entry(kB4ModelFactor1) * s.sqrtXdep0;
  const double v0 = s.vbi - d.phi;
  const double t8 = p.b(DVT0W) * theta(p.b(DVT1W) * d.weff * d.leff / lt) * v0;
  const double t9 = p.b(DVT0) * theta(p.b(DVT1) * d.leff / lt) * v0;
  const double t4 = tox * d.phi / (d.weff + p.b(W0));
  const double tempMod = p.m(TEMPMOD);
  // TEMPMOD 0 and 1 include the length term KT1L; the other modes drop it and take KT1 with the
  // opposite sign.
  const double t3 = (tempMod == 0.0 || tempMod == 1.0) ? (p.b(KT1) + p.b(KT1L) / d.leff) * (p.ratio - 1.0)
                                                       : -p.b(KT1) * (p.ratio - 1.0);
  const double t5 = s.k1ox * (std::sqrt(1.0 + p.b(LPE0) / d.leff) - 1.0) * s.sqrtPhi + t3;
  // Collects the part of the threshold that does not depend on bias. The flat band and VTH0 are
  // not in it.
  s.vfbzbfactor = -t8 - t9 + p.b(K3) * t4 + t5 - d.phi - p.b(K1) * s.sqrtPhi;
}

// Values that divide before the model check would refuse them: refused
// here with the check's own texts.
int RefuseDividingValues(Bsim4Pass& p) {
  // The code is collected rather than returned at once, so one run reports all three conditions.
  int result = 0;
  if (p.d.values[kB4NF] < 1.0) {
    p.Say("Fatal: Number of finger = %g is smaller than one.\n", p.d.values[kB4NF]);
    result = kErrAlreadyReported;
  }
  if (p.d.values[kB4NGCON] < 1.0) {
    p.Say("Fatal: The parameter ngcon cannot be smaller than one.\n");
    result = kErrAlreadyReported;
  }
  // Equality is refused too, since the difference would then be zero.
  if (p.d.values[kB4L] + p.m(XL) <= p.m(XGL)) {
    p.Say("Fatal: The parameter xgl must be smaller than Ldrawn+XL.\n");
    result = kErrAlreadyReported;
  }
  return result;
}

// Everything but the model check for one device at the circuit
// temperature (Celsius).
int Preprocess(LoadContext& context, CBSim4Device& d, double circuitCelsius) {
  // One pass object carries the results from step to step, so the order is fixed: temperatures
  // before oxide and model values, the intrinsic density and oxide capacitance before Potentials,
  // sizes before Binning, and binned values before the steps that adjust them. A nonzero code
  // stops at once and leaves the later results unwritten.
  Bsim4Pass p{context, *d.model, d};
  if (const int code = RefuseDividingValues(p)) return code;
  Temperatures(p, circuitCelsius);
  PotentialFloors(p);
  Oxide(p);
  if (const int code = ModelTemperature(p)) return code;
  if (const int code = EffectiveSizes(p)) return code;
  Binning(p);
  SizeTemperature(p);
  Potentials(p);
  Bsim4InstanceCorrections(p);
  return 0;
}

}  // namespace

// Runs the same steps for one device at a temperature in kelvin. It does not look at the device's
// own TEMP or run the model check, and it refuses a device bound to another model.
int ComputeBsim4SizeValues(LoadContext& context, ModelRecord& model, CBSim4Device& d, double kelvin) {
  if (d.model != &model) return kErrAlreadyReported;
  return Preprocess(context, d, kelvin - kCelsiusToKelvin);
}

int BSIM4temp(LoadContext& context, const double& celsius) {
  // Declared outside the try block so that the handler can name the device that was being
  // processed.
  CDevice* device = nullptr;
  try {
    // Each device goes through its steps and its check before the next one starts, because they
    // write into the model. The first failure ends the loop, and devices after it are not updated.
    for (device = context.families[kFamBsim4].First(); device; device = CDeviceHeader::Next(device)) {
      auto* d = static_cast<CBSim4Device*>(device);
      if (!d->model) continue;
      // A device's own TEMP stands in for the circuit temperature.
      const double circuit = d->temperatureGiven ? d->temperature : celsius;
      if (const int code = Preprocess(context, *d, circuit)) return code;
      // A floating-point fault of this device's values is its own failure,
      // reported before the check reads them.
      CheckMathGuard();
      // The model check of the device just processed.
      if (BSIM4check(context, *d->model, *d) != 0) return kErrAlreadyReported;
    }
    return 0;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::BSIM4temp");
    // An exception before the first device leaves the pointer null, and the report then carries an
    // empty name.
    const char* name = device && device->part ? GetAttributeText(device->part, kAttrIdPart) : nullptr;
    return ReportRunException(context.errors, nullptr, e, name ? name : "", device ? device->part : nullptr);
  } catch (...) {
    return kErrStructuredOther;
  }
}

}  // namespace orvx
