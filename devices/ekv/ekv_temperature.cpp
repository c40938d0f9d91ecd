// The EKV temperature update: device temperature, the model values at the
// device temperature, junction areas, perimeters, capacitances and
// saturation currents, series resistances and terminal conductances. The
// junction geometry and the resistances follow the area calculation method
// chosen by ACM (0 to 3).
#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/ekv/ekv.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// Brings the devices of the family to a new temperature, after which the current and capacitance
// equations can run. EkvUpdateTemperature handles one device at a time: it fixes the temperature,
// clamps shared model values, fills default areas, then derives channel values, junction values
// and conductances in that order, because later steps read earlier results. The area-method
// helpers share one geometry calculation and choose their formulas by ACM. Model slots are
// modified in place, so devices sharing a model see the same clamped values.
double EkvBandGap(double T) { return 1.16 - 7.02e-4 * T * T / (T + 1108); }

// Tests bit i of the device's mask of explicitly given parameters. A filled-in default does not
// set its bit.
bool Given(const CEkvRecord& d, int i) { return d.given >> i & 1; }

// Uses the current list entry when the index is in range, otherwise the record's own scoped name.
std::string NameOf(LoadContext& context, const ModelRecord& model) {
  ModelList& list = context.services.CurrentModels();
  if (model.entryIndex >= 0 && model.entryIndex < list.Count())
    return list.entries[static_cast<std::size_t>(model.entryIndex)].name;
  return model.scopedName;
}

// The geometry the area method works with.
struct AcmGeometry {
  double scale, np, wmlt, scalm, weff, h;
};
// The width correction is added to one finger before multiplying by the finger count: W = 10u, DW
// = -0.1u, NP = 2 and unit scales give weff = 19.8u. A non-positive scale or a zero NP falls back
// to 1.
AcmGeometry GeometryOf(const ModelRecord& model, const CEkvRecord& d) {
  const double* m = model.ModelValues.data();
  const double scale = d.values[kEkvSCALE] > 0 ? d.values[kEkvSCALE] : 1;
  const double np = d.values[kEkvNP] != 0 ? d.values[kEkvNP] : 1;
  const double wmlt = m[kEkvWmlt], scalm = m[kEkvScalm] > 0 ? m[kEkvScalm] : 1;
  return {scale,
          np,
          wmlt,
          scalm,
          (scale * d.values[kEkvW] * wmlt + scalm * m[kEkvDw]) * np,
          scalm * m[kEkvHdif] * wmlt};
}

// Forward-bias coefficients f2, f3, f4 of a junction.
void ForwardCoefficients(double cj, double cjsw, double mj, double mjsw, double fc, double pb, double* f) {
  // Requires fc below 1, since a is the base of the powers and a divisor; EkvUpdateTemperature
  // clamps FC for this reason.
  const double a = 1 - fc, s = std::pow(a, -mj), ssw = std::pow(a, -mjsw), c = fc * pb;
  // Above c = fc * pb the depletion law is replaced by its tangent f[0] + f[1] * V. With cj = 1,
  // cjsw = 0, mj = fc = 0.5 and pb = 0.8, f[0] is 0.707 and f[1] is 1.768; at V = 0.4 they sum to
  // 1.414, the value of the depletion law there.
  f[0] = (cj * (1 - (1 + mj) * fc) * s + cjsw * (1 - (1 + mjsw) * fc) * ssw) / a;
  f[1] = pb != 0 ? (cj * mj * s + cjsw * mjsw * ssw) / (a * pb) : 0;
  // The integration constant that makes the charge continuous at c: the depletion charge up to c
  // minus the tangent's own charge up to c.
  f[2] =
      pb * cj * (1 - a * s) / (1 - mj) + pb * cjsw * (1 - a * ssw) / (1 - mjsw) - f[1] * c * c / 2 - c * f[0];
}

// Zero resistance gives 0 instead of a division by zero.
double Conductance(double r) { return r != 0 ? 1 / r : 0; }

}  // namespace

double SqrtAbs(double x) { return std::sqrt(std::fabs(x)); }

void EkvDeviceTemperature(LoadContext& context, CEkvRecord& d, double T) {
  ModelRecord& model = *d.model;
  const double celsius = GuardedDeviceTemperature(context, model, T, kEkvTAbs, kEkvTRelGlobal, kEkvTRelLocal);
  // The model slot receives the guarded temperature even when the device has its own TEMP, which
  // then affects this device alone.
  model.ModelValues[kEkvModelCelsius] = celsius;
  d.deviceTemperature = (Given(d, kEkvTEMP) ? d.values[kEkvTEMP] : celsius) + kCelsiusToKelvin;
}

// Fills in LD and DL from XJ or from each other, keeping DL = -2 LD, then scales the resistances.
// XJ = 0.1u alone gives LD = 0.075u and DL = -0.15u. The given flags are left alone, so a repeated
// call reaches the same values.
void UpdateEkvResistances(ModelRecord& model, CEkvRecord& d, double T) {
  double* m = model.ModelValues.data();
  const bool ld = model.Given(kEkvLd), dl = model.Given(kEkvDl);
  if (model.Given(kEkvXj) && !ld && !dl) {
    m[kEkvLd] = 0.75 * m[kEkvXj];
    m[kEkvDl] = -1.5 * m[kEkvXj];
  } else if (dl && !ld) {
    m[kEkvLd] = -m[kEkvDl] / 2;
  } else if (ld && !dl) {
    m[kEkvDl] = -2 * m[kEkvLd];
  }
  const double tn = m[kEkvTnom] + kCelsiusToKelvin;
  // The deviation is relative, not in degrees: T = 330 and tn = 300 give t = 0.1, hence a factor
  // of 1 + 0.1 TR1 + 0.01 TR2.
  const double t = tn != 0 ? (T - tn) / tn : 0;
  const double f = 1 + m[kEkvTr1] * t + m[kEkvTr2] * t * t;
  d.acmRs = m[kEkvRs] * f;
  d.acmRd = m[kEkvRd] * f;
  d.acmRsh = m[kEkvRsh] * f;
  d.acmRsc = m[kEkvRsc] * f;
  d.acmRdc = m[kEkvRdc] * f;
}

void AcmJunctionCapacitances(int side, const ModelRecord& model, CEkvRecord& d, double* sidewall,
                             double* bottom) {
  const double* m = model.ModelValues.data();
  const AcmGeometry g = GeometryOf(model, d);
  const bool drain = side == 0;
  const double A = d.values[drain ? kEkvAD : kEkvAS], P = d.values[drain ? kEkvPD : kEkvPS];
  const bool aGiven = Given(d, drain ? kEkvAD : kEkvAS), pGiven = Given(d, drain ? kEkvPD : kEkvPS);
  const double r = d.cjswT / g.scalm;
  // Capacitance along the gate edge; without CJGATE that edge counts like the rest of the
  // sidewall.
  const double cg = model.Given(kEkvCjgate) ? m[kEkvCjgate] : d.cjswT;
  const double scaledA = A * g.np * g.wmlt * g.wmlt * g.scale * g.scale;
  const double scaledP = P * g.np * g.wmlt * g.scale;
  const bool wide = d.geometry == 0 || d.geometry == 2;
  const int acm = static_cast<int>(m[kEkvAcm]);
  double t, area;
  // Whether the area is already multiplied by SCALE squared.
  bool areaScaled = false;
  switch (acm) {
    case 1:
      t = g.weff;
      *sidewall = t * r;
      area = aGiven ? A : g.weff * g.wmlt;
      break;
    case 2:
      // This perimeter includes the gate edge. With weff = 10 and h = 1 it is 24, of which 10 is
      // charged at the gate-edge value and 14 at the sidewall value. A perimeter shorter than weff
      // is taken entirely as gate edge.
      t = pGiven ? scaledP : 2 * g.weff + 4 * g.h;
      *sidewall = g.weff <= t ? (t - g.weff) * r + cg * g.weff / g.scalm : cg * t / g.scalm;
      area = aGiven ? scaledA : 2 * g.h * g.weff;
      areaScaled = aGiven;
      break;
    case 3:
      // Unlike method 2, the perimeter here excludes the gate edge, which is added separately. For
      // weff = 10 and h = 1 the wide form gives perimeter 14 and area 20, the other form 2 and 10.
      t = pGiven ? scaledP : (wide ? 4 * g.h + g.weff : 2 * g.h);
      *sidewall = cg * g.weff / g.scalm + t * r;
      area = aGiven ? scaledA : (wide ? 2 * g.h * g.weff : g.h * g.weff);
      areaScaled = aGiven;
      break;
    default:
      t = scaledP;
      *sidewall = t * r;
      area = scaledA;
      areaScaled = true;
      break;
  }
  // A given area is scaled once (it already carries SCALE squared).
  const double cbx = drain ? d.cbdT : d.cbsT;
  // A given CBD or CBS is a total capacitance and takes precedence over the area times CJ. With
  // neither given, the bottom capacitance is 0.
  if (model.Given(drain ? kEkvCbd : kEkvCbs))
    *bottom = cbx;
  else if (model.Given(kEkvCj))
    *bottom = area * d.cjT * (areaScaled ? 1 : g.scale * g.scale);
  else
    *bottom = 0;
  (drain ? d.drainArea : d.sourceArea) = area;
  (drain ? d.drainPerimeter : d.sourcePerimeter) = t;
}

double AcmSaturationCurrent(const ModelRecord& model, const CEkvRecord& d, double P, bool pGiven, double A,
                            bool aGiven) {
  const double* m = model.ModelValues.data();
  const AcmGeometry g = GeometryOf(model, d);
  const double j = d.jsT / (g.scalm * g.scalm), jsw = d.jswT / g.scalm;
  const double scaledA = g.np * A * g.wmlt * g.wmlt * g.scale * g.scale;
  // Despite its name this is already a current, because jsw is included; it must not be multiplied
  // by jsw again below.
  const double scaledP = g.np * P * g.wmlt * g.scale * jsw;
  const bool wide = d.geometry == 0 || d.geometry == 2;
  double is;
  switch (static_cast<int>(m[kEkvAcm])) {
    case 1:
      is = j * g.wmlt * g.weff + jsw * g.weff;
      break;
    case 2:
      is = j * (aGiven ? scaledA : 2 * g.h * g.weff) + (pGiven ? scaledP : jsw * (2 * g.weff + 4 * g.h));
      break;
    case 3:
      is = j * (aGiven ? scaledA : (wide ? 2 * g.h * g.weff : g.h * g.weff)) +
           (pGiven ? scaledP : (wide ? (4 * g.h + g.weff) * jsw : 2 * g.h * jsw));
      break;
    default:
      is = j * scaledA + scaledP;
      break;
  }
  // When the geometry yields no positive current, for instance with JS and JSW at zero, the plain
  // saturation current times the finger count is used.
  return is > 0 ? is : g.np * d.isT;
}

double AcmSeriesResistance(ModelRecord& model, CEkvRecord& d, double R, double nr, bool nrGiven, double RC,
                           double T) {
  // Must come before the reads below: it may set LD in the model and it computes acmRsh for this
  // temperature.
  UpdateEkvResistances(model, d, T);
  const double* m = model.ModelValues.data();
  const AcmGeometry g = GeometryOf(model, d);
  const double rsh = d.acmRsh;
  // R acts here as a resistance for a unit length-to-width ratio, so it is multiplied by the
  // diffusion length and divided by weff. The default method instead takes R as a complete
  // resistance.
  const double diffusion = g.scalm * (m[kEkvLdif] + m[kEkvLd]) * R;
  const double perWidth = g.weff != 0 ? diffusion / g.weff : 0;
  switch (static_cast<int>(m[kEkvAcm])) {
    case 2:
    case 3:
      // Without a given square count, the sheet resistance covers length h over width weff. A zero
      // weff returns 0 instead of dividing.
      if (!nrGiven) return g.weff != 0 ? (g.h * rsh + diffusion) / g.weff + RC / g.np : 0;
      return (nr * rsh + RC) / g.np + perWidth;
    case 1:
      if (m[kEkvUpdate] == 0) return (nr * rsh + RC) / g.np + perWidth;
      return m[kEkvLdif] != 0 ? 0 : (nr * rsh + R + RC) / g.np;
    default:
      // A positive sheet term replaces R and is not added to it. With nr = 2, rsh = 25, RC = 10
      // and NP = 2 the result is (50 + 10) / 2 = 30.
      return ((nr * rsh > 0 ? nr * rsh : R) + RC) / g.np;
  }
}

// The contact resistance is passed once, apart from RD (RS).
double AcmDrainResistance(ModelRecord& model, CEkvRecord& d, double T) {
  // The call below reads acmRd and acmRdc as arguments before the callee does its own refresh, so
  // they have to be current here.
  UpdateEkvResistances(model, d, T);
  return AcmSeriesResistance(model, d, d.acmRd, d.values[kEkvNRD], Given(d, kEkvNRD), d.acmRdc, T);
}
double AcmSourceResistance(ModelRecord& model, CEkvRecord& d, double T) {
  UpdateEkvResistances(model, d, T);
  return AcmSeriesResistance(model, d, d.acmRs, d.values[kEkvNRS], Given(d, kEkvNRS), d.acmRsc, T);
}

int EkvUpdateTemperature(LoadContext& context, double T) {
  int result = 0;
  for (CDevice* device = context.families[kFamEkv].First(); device; device = CDeviceHeader::Next(device)) {
    auto& d = *static_cast<CEkvRecord*>(device);
    // Devices without a model, or whose model has too few value slots, are skipped without an
    // error, since the slot indices below would be out of range.
    if (!d.model || d.model->ModelValues.size() < kEkvSlotCount) continue;
    ModelRecord& model = *d.model;
    double* m = model.ModelValues.data();
    // 1-2: temperatures and the model's working clamps.
    EkvDeviceTemperature(context, d, T);
    // PB is a divisor further down, so it needs this positive floor. The clamp writes to the
    // shared model and persists.
    for (int slot : {kEkvPhi, kEkvPb, kEkvPbsw}) m[slot] = std::max(m[slot], 0.1);
    if (m[kEkvFc] >= 1) m[kEkvFc] = 0.99;
    d.forwardThreshold = m[kEkvFc] * m[kEkvPb];
    // 3: default areas.
    const double scale = d.values[kEkvSCALE] > 0 ? d.values[kEkvSCALE] : 1;
    // Dividing by SCALE squared cancels the later multiplication: DEFAD = 1e-10 with SCALE = 0.5
    // is stored as 4e-10 and returns to 1e-10. The given bit stays clear, so methods 2 and 3 still
    // use their own geometric area.
    if (!Given(d, kEkvAD)) d.values[kEkvAD] = context.options.DEFAD / (scale * scale);
    if (!Given(d, kEkvAS)) d.values[kEkvAS] = context.options.DEFAS / (scale * scale);
    // 4: the equations divide by the effective length and width and take
    // their roots: such a device is refused, not run into NaN.
    if (!(d.leff > 0) || !(d.weff > 0)) {
      const std::string name = NameOf(context, model);
      ReportPartText(context.owner, 0, d.part,
                     !(d.leff > 0) ? "%s: effective channel length less than zero"
                                   : "%s: effective channel width less than zero",
                     name.c_str());
      // The error is remembered while the loop goes on, so other devices are still updated. The
      // refused device keeps its earlier derived values.
      result = kErrAlreadyReported;
      continue;
    }
    // 5: channel values.
    const double Td = d.deviceTemperature, Tn = m[kEkvTMeasured] + kCelsiusToKelvin;
    const double vt = kBoltzmannOverCharge * Td, vtn = kBoltzmannOverCharge * Tn;
    const double rho = Td / Tn, dT = Td - Tn, f = d.mismatch;
    const double p = m[kEkvPolarity] < 0 ? -1.0 : 1.0;
    const double egT = EkvBandGap(Td), egN = EkvBandGap(Tn);
    // The polarity sign moves both types towards weaker thresholds on heating: with TCV = 1e-3 and
    // dT = 50, the n-channel value drops by 0.05 and the negative p-channel value rises by 0.05.
    d.vtoT = m[kEkvVto] + m[kEkvAvto] * f - p * m[kEkvTcv] * dT;
    d.kpT = m[kEkvKp] * (1 + m[kEkvAkp] * f) * std::pow(rho, m[kEkvBex]);
    d.ucritT = m[kEkvUcrit] * std::pow(rho, m[kEkvUcex]);
    d.thetaT = m[kEkvTheta] / (rho * rho);
    // Shared band-gap correction for PHI, PB and PBSW. At the measurement temperature rho is 1 and
    // v is 0, leaving these values unchanged.
    const double v = egT - 3 * vt * std::log(rho) - rho * egN;
    d.phiT = rho * m[kEkvPhi] + v;
    d.ibbT = m[kEkvIbb] * (1 + m[kEkvIbbt] * dT);
    // 6: saturation currents.
    const double w = std::exp(egN / vtn - egT / vt) * std::pow(rho, m[kEkvXti]);
    d.isT = m[kEkvIs] * w;
    d.jsT = m[kEkvJs] * w;
    d.jswT = m[kEkvJsw] * w;
    // 7: junction potentials and capacitances.
    d.pbT = rho * m[kEkvPb] + v;
    d.pbswT = rho * m[kEkvPbsw] + v;
    // Uses pbT, so the junction potential has to be updated first. At dT = 0, D and the ratio are
    // both 1 and the capacitances keep their model values.
    const double D = 1 + 4e-4 * dT, pbRatio = d.pbT / m[kEkvPb];
    d.cbdT = m[kEkvCbd] * (1 + m[kEkvMj] * (D - pbRatio));
    d.cbsT = m[kEkvCbs] * (1 + m[kEkvMj] * (D - pbRatio));
    d.cjT = m[kEkvCj] * (1 + m[kEkvMj] * (D - pbRatio));
    d.cjswT = m[kEkvCjsw] * (1 + m[kEkvMjsw] * (D - pbRatio));
    // 8: resistances.
    const double t = (Td - Tn) / Tn, F = 1 + m[kEkvTr1] * t + m[kEkvTr2] * t * t;
    d.sourceTotalT = (m[kEkvRs] + m[kEkvRsc]) * F;
    d.drainTotalT = (m[kEkvRd] + m[kEkvRdc]) * F;
    d.rgT = m[kEkvRg] * F;
    d.rbT = m[kEkvRb] * F;
    d.rgshT = m[kEkvRgsh] * F;
    d.rbshT = m[kEkvRbsh] * F;
    d.rshT = m[kEkvRsh] * F;
    d.rscT = m[kEkvRsc] * F;
    d.rdcT = m[kEkvRdc] * F;
    // 9: critical voltages.
    const double ad = d.values[kEkvAD], as = d.values[kEkvAS];
    // The area form needs both areas; if either is zero, both junctions use the plain saturation
    // current. At vt = 0.02585 and isT = 1e-14 the critical voltage is about 0.73.
    if (d.jsT != 0 && ad != 0 && as != 0) {
      d.drainVcrit = vt * std::log(vt / (std::sqrt(2.0) * d.jsT * ad));
      d.sourceVcrit = vt * std::log(vt / (std::sqrt(2.0) * d.jsT * as));
    } else {
      d.drainVcrit = d.sourceVcrit = vt * std::log(vt / (std::sqrt(2.0) * d.isT));
    }
    // 10-11: junction capacitances and their forward-bias continuation.
    AcmJunctionCapacitances(0, model, d, &d.czbdsw, &d.czbd);
    AcmJunctionCapacitances(1, model, d, &d.czbssw, &d.czbs);
    // Runs after the two capacitance calls, because it continues the very values they have just
    // written.
    ForwardCoefficients(d.czbd, d.czbdsw, m[kEkvMj], m[kEkvMjsw], m[kEkvFc], d.pbT, d.drainF);
    ForwardCoefficients(d.czbs, d.czbssw, m[kEkvMj], m[kEkvMjsw], m[kEkvFc], d.pbT, d.sourceF);
    // 12: terminal conductances (the contact resistance enters once).
    d.drainConductance = Conductance(
        AcmSeriesResistance(model, d, m[kEkvRd] * F, d.values[kEkvNRD], Given(d, kEkvNRD), d.rdcT, Td));
    d.sourceConductance = Conductance(
        AcmSeriesResistance(model, d, m[kEkvRs] * F, d.values[kEkvNRS], Given(d, kEkvNRS), d.rscT, Td));
    // The given flag decides, not the value: an explicit RG of 0 yields conductance 0 and still
    // keeps the sheet resistance out. The bulk follows the same rule.
    if (model.Given(kEkvRg))
      d.gateConductance = Conductance(d.rgT);
    else
      d.gateConductance = model.Given(kEkvRgsh) ? Conductance(d.values[kEkvNRG] * d.rgshT) : 0;
    if (model.Given(kEkvRb))
      d.bulkConductance = Conductance(d.rbT);
    else
      d.bulkConductance = model.Given(kEkvRbsh) ? Conductance(d.values[kEkvNRB] * d.rbshT) : 0;
    // 13: saturation currents of the junctions.
    d.sourceSatCur = AcmSaturationCurrent(model, d, d.values[kEkvPS], Given(d, kEkvPS), as, Given(d, kEkvAS));
    d.drainSatCur = AcmSaturationCurrent(model, d, d.values[kEkvPD], Given(d, kEkvPD), ad, Given(d, kEkvAD));
  }
  return result;
}

}  // namespace orvx
