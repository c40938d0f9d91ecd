// Temperature update of the SPICE-level MOSFETs, and the junction values at
// the device temperature they share with the BSIM1 and BSIM2 devices.
#include <cmath>
#include <numbers>

#include "core/errors/result_codes.h"
#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/mosfet/mosfet.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

bool NotGiven(double v) { return IsNotGiven(v); }

// Zero counts as positive, so the result is always a usable sign factor.
double Polarity(const double* v) { return v[kMosPolarity] < 0 ? -1.0 : 1.0; }

// The Fermi-level temperature term of a potential: pbfact at T kelvin.
double PotentialFactor(double kelvin) {
  const double vt = kBoltzmannOverCharge * kelvin;
  return -2 * vt *
         (1.5 * std::log(kelvin / kReferenceKelvin) +
          kCharge * (kBandGapAtReference / (2 * kBoltzmann * kReferenceKelvin) -
                     BandGap(kelvin) / (2 * kBoltzmann * kelvin)));
}

// The initializers are positional and must follow the member order of MosJunctionSlots; this table
// lets the shared junction code read a model array with its own slot numbering.
constexpr MosJunctionSlots kSpiceJunction{kMosIs,  kMosJs, kMosJsw,  kMosN,  kMosPb,   kMosPbsw, kMosCbd,
                                          kMosCbs, kMosCj, kMosCjsw, kMosMj, kMosMjsw, kMosFc};

}  // namespace

// Tn is the temperature the model values were measured at and Td the device temperature, both in
// kelvin. The model values are only read; results go into the device record. With Tn equal to Td
// each scaling cancels out and the model values come back, apart from rounding.
void MosJunctionTemperature(CMosfetRecord& device, const double* v, const MosJunctionSlots& slots, double Tn,
                            double Td) {
  CMosfetRecord* q = &device;
  const double fact1 = Tn / kReferenceKelvin, fact2 = Td / kReferenceKelvin;
  const double vtn = kBoltzmannOverCharge * Tn, vt = kBoltzmannOverCharge * Td;
  const double pbfact1 = PotentialFactor(Tn), pbfact2 = PotentialFactor(Td);
  q->junctionVt = v[slots.n] * vt;
  const double satFactor = limited_exp(BandGap(Tn) / vtn - BandGap(Td) / vt);
  const double isT = v[slots.is] * satFactor, jsT = v[slots.js] * satFactor;
  // The potential is first taken back from Tn to the reference temperature, then forward to Td.
  // The same mapping is used for the sidewall potential and for phi.
  q->bulkPot = (v[slots.pb] - pbfact1) / fact1 * fact2 + pbfact2;
  const double F = v[slots.fc];
  q->depCap = q->bulkPot * F;
  // Junction capacitances at the device temperature.
  auto scaled = [&](double value, double pb, double grading) {
    const double pbo = (pb - pbfact1) / fact1;
    const double pbT = pbo * fact2 + pbfact2;
    // Dividing by the factor at Tn and multiplying by the one at Td moves the capacitance through
    // the reference temperature. A grading of 0 leaves it unchanged.
    const double old = 1 + grading * (4e-4 * (Tn - kReferenceKelvin) - (pb - pbo) / pbo);
    const double now = 1 + grading * (4e-4 * (Td - kReferenceKelvin) - (pbT - pbo) / pbo);
    return value / old * now;
  };
  const double mj = v[slots.mj], mjsw = v[slots.mjsw];
  const double cbdT = scaled(v[slots.cbd], v[slots.pb], mj);
  const double cbsT = scaled(v[slots.cbs], v[slots.pb], mj);
  const double cjT = scaled(v[slots.cj], v[slots.pb], mj);
  const double cjswT = scaled(v[slots.cjsw], v[slots.pbsw], mjsw);
  // Both areas must be nonzero: if only one is missing, both junctions fall back to the total
  // saturation current.
  const bool densities = jsT != 0 && q->ad != 0 && q->as != 0;
  if (densities) {
    q->drainVcrit = vt * std::log(vt / (std::numbers::sqrt2 * jsT * q->ad));
    q->sourceVcrit = vt * std::log(vt / (std::numbers::sqrt2 * jsT * q->as));
  } else {
    // With vt = 0.02585 and isT = 1e-14 this gives about 0.73 V.
    q->drainVcrit = q->sourceVcrit = vt * std::log(vt / (std::numbers::sqrt2 * isT));
  }
  const double a = 1 - F;
  const double s = std::pow(a, -mj), sw = std::pow(a, -mjsw);
  // The coefficients continue the capacitance as the line f2 + f3 * V from depCap upward, and f4
  // makes the charge meet there too. For F = mj = 0.5, c0 = 1 and no sidewall, f2 and f3 * depCap
  // are both 0.707; their sum 1.414 equals s, the value of the curve at that point.
  auto side = [&](double c0, double csw, double* f2, double* f3, double* f4) {
    *f2 = ((1 - (1 + mjsw) * F) * csw * sw + (1 - (1 + mj) * F) * c0 * s) / a;
    *f3 = (csw * mjsw * sw + c0 * mj * s) / a / q->bulkPot;
    *f4 = (1 - sw * a) * q->bulkPot * csw / (1 - mjsw) + (1 - s * a) * q->bulkPot * c0 / (1 - mj) -
          q->depCap * q->depCap * *f3 / 2 - q->depCap * *f2;
  };
  // A nonzero total capacitance takes precedence over the one per area; the sidewall part is added
  // separately in either case.
  q->cbd0 = cbdT != 0 ? cbdT : cjT * q->ad;
  q->cbdsw = cjswT * q->pd;
  side(q->cbd0, q->cbdsw, &q->f2d, &q->f3d, &q->f4d);
  q->cbs0 = cbsT != 0 ? cbsT : cjT * q->as;
  q->cbssw = cjswT * q->ps;
  side(q->cbs0, q->cbssw, &q->f2s, &q->f3s, &q->f4s);
  // The sidewall saturation current density is not temperature scaled.
  const double jsw = v[slots.jsw];
  // This must follow the same choice as the critical voltages above, so that both describe the
  // same current.
  if (densities) {
    q->drainSatCur = q->ad * jsT + (jsw != 0 ? q->pd * jsw : 0);
    q->sourceSatCur = q->as * jsT + (jsw != 0 ? q->ps * jsw : 0);
  } else {
    q->drainSatCur = q->sourceSatCur = isT;
  }
}

// T is in Celsius, like TNOM. Returns 0, or kErrAlreadyReported once any device has been refused.
int MosfetTemperature(LoadContext& context, double T) {
  int result = 0;
  for (CDevice* d = context.families[kFamMosfet].First(); d; d = CDeviceHeader::Next(d)) {
    auto* q = static_cast<CMosfetRecord*>(d);
    ModelRecord* model = q->model;
    // Such a device is skipped without an error and its record stays untouched; the size check
    // covers the slot accesses below.
    if (!model || model->ModelValues.size() < kMosSlotCount) continue;
    double* v = model->ModelValues.data();
    // The default is stored in the model itself, so later passes find it given.
    if (NotGiven(v[kMosTMeasured])) v[kMosTMeasured] = context.options.TNOM;
    const double p = Polarity(v);
    const double Tn = v[kMosTMeasured] + kCelsiusToKelvin;
    const double Td = GuardedDeviceTemperature(context, *model, T, kMosTAbs, kMosTRelGlobal, kMosTRelLocal) +
                      kCelsiusToKelvin;
    v[kMosDeviceTemp] = Td;
    const double r = Td / Tn, fact1 = Tn / kReferenceKelvin, fact2 = Td / kReferenceKelvin;
    const double vt = kBoltzmannOverCharge * Td;
    const double pbfact1 = PotentialFactor(Tn), pbfact2 = PotentialFactor(Td);
    // Mobility and beta fall as temperature rises: from 300 K to 400 K the factor is about 0.65.
    const double ratio15 = std::pow(r, -1.5);
    q->surfaceMobility = v[kMosUo] * ratio15;
    q->phi = (v[kMosPhi] - pbfact1) / fact1 * fact2 + pbfact2;
    const double egTn = BandGap(Tn), egTd = BandGap(Td);
    // This removes the body term at the measured phi, then shifts for band gap and phi. The next
    // step adds the body term back with the new phi, so phi must be updated first.
    q->vbi = v[kMosVto] - p * v[kMosGamma] * SafeSqrt(context, v[kMosPhi], Td, model->entryIndex) +
             (egTn - egTd) / 2 + p * (q->phi - v[kMosPhi]) / 2;
    q->vto = q->vbi + p * v[kMosGamma] * SafeSqrt(context, q->phi, Td, model->entryIndex);
    v[kMosVt] = vt;
    MosJunctionTemperature(*q, v, kSpiceJunction, Tn, Td);
    // The width reduction counts once per m, the length reduction once: w = 20, wd = 0.5 and m = 2
    // leave 18.
    q->weff = q->w - 2 * v[kMosWd] * q->m;
    q->leff = q->l - 2 * v[kMosLd];
    // The drain-current equations divide by both: such a device is refused
    // rather than simulated with an infinite or negative gain (the messages
    // of the BSIM devices).
    if (!(q->weff > 0) || !(q->leff > 0)) {
      // If both sizes fail, only the width is reported. The loop continues, so one pass reports
      // each refused device.
      const bool width = !(q->weff > 0);
      ReportMessage(context.owner, 0, "NE", q->part, width ? kMsgMosWeffNotPositive : kMsgMosLeffNotPositive,
                    width ? q->weff : q->leff);
      result = kErrAlreadyReported;
      continue;
    }
    q->gateSourceOverlapCap = q->weff * v[kMosCgso];
    q->gateDrainOverlapCap = q->weff * v[kMosCgdo];
    q->gateBulkOverlapCap = q->leff * v[kMosCgbo];
    q->beta = v[kMosKp] * ratio15 * q->weff / q->leff;
    // The slot multiplies the gate area, so it must hold a capacitance per area here, not a
    // thickness.
    q->oxideCap = q->weff * q->leff * v[kMosTox];
    // AC and stability analyses keep the gate capacitances already in the record.
    if (context.analysisKind != kAnalysisAC && context.analysisKind != kAnalysisStability)
      q->capgs0 = q->capgs1 = q->capgd0 = q->capgd1 = q->capgb0 = q->capgb1 = 1e-12;
    q->vgs1 = q->vbs1 = q->vds1 = q->vgs2 = q->vbs2 = q->vds2 = 0;
  }
  return result;
}

}  // namespace orvx
