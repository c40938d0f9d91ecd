/*
 * Computes the number a measure code asks for, for one run case. DistCaseInputs copies the case's
 * curve points and branch values into a plain input record; EvalDistMeasure clears the display
 * bits to find the quantity, answers the input, output and frequency levels itself and passes the
 * rest to the harmonic or intermodulation routine. Values stay linear until ToUnits turns the
 * result into dB or dBm as the last step. The record's curve pointers lead into the caller's
 * DistCaseStorage, so that storage has to outlive the evaluations made with it.
 */
#include "plots/distortion/distortion_measures.h"

#include <algorithm>
#include <cmath>

#include "catalog/analysis_kinds.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kTiny = 1e-100;  // values at or below it count as none
constexpr double kPowerFloor = 1e-200;
constexpr double kLevelFloor = 1e-50;  // what dB and dBm show for nothing

constexpr std::uint32_t kDisplayBits =
    kDistPercent | kDistDb | kDistDbm | kDistPlain | kDistPeak | kDistRms | kDistVoltage | kDistPower;
// These quantities are already ratios, and Harmonic carries them in percent until its last step.
// Intermodulation reuses three of the bits for H1, IM2 and IM3, so the mask has no meaning there.
constexpr std::uint32_t kThdGroup = kDistThd | kDistThdn | kDistSinad | kDistSnr;

int NotAvailable(double* out, double value) {
  *out = value;
  return 1;
}

double Rms(double v, std::uint32_t code) { return (code & kDistRms) ? v / kSqrt2 : v; }

double ToUnits(double v, std::uint32_t code) {
  // The voltage bit, VIN and VOUT select 20 per decade, other quantities 10: a value of 0.1 gives
  // -20 dB as a voltage and -10 dB as a power. Percent is not scaled here, so the caller must have
  // done it.
  if (code & kDistDb) {
    if (std::fabs(v) <= kLevelFloor) return kLevelFloor;
    const bool voltage = (code & (kDistVoltage | kDistVin | kDistVout)) != 0;
    return (voltage ? 20 : 10) * std::log10(std::fabs(v));
  }
  if (code & kDistDbm) {
    if (std::fabs(v) <= kLevelFloor) return kLevelFloor;
    return 10 * std::log10(1000 * std::fabs(v));
  }
  return v;
}

// Point index of a case's curve, kept inside its points.
double CurveValue(const DistCurvePoints& curve, long k) {
  if (curve.y.empty()) return 0;
  const long last = static_cast<long>(curve.y.size()) - 1;
  return curve.y[static_cast<std::size_t>(std::clamp(k, 0L, last))];
}

int Harmonic(const DistMeasureInputs& in, std::uint32_t code, std::uint32_t base, int arg, double* out) {
  const bool spectrumMeasure = (base & (kDistHarmonic | kDistGain | kDistPhase)) != 0;
  // SNR also needs the THDN curve to be present, although its value comes from the noise pair
  // alone. GetDistMeasureCurve makes the same choice among the document's curves, so the two have
  // to change together.
  const DistCurvePoints* curve = spectrumMeasure ? in.spectrum : (base & kDistThd) ? in.thd : in.thdn;
  if (!curve) return NotAvailable(out, 0);
  long k = 0;
  if (base & kDistHarmonic)
    k = std::clamp(arg, 1, kDistMaxHarmonic);
  else if (base & (kDistGain | kDistPhase))
    k = 1;
  else
    k = static_cast<long>(curve->pointsPerHarmonic) * in.harmonicCount;
  double v = CurveValue(*curve, k);
  const bool power = !(code & kDistVoltage);
  const bool ratio = (base & kThdGroup) != 0;

  // The curve holds percent and SINAD is its inverse, again in percent: 1 % gives d = 0.01 and v =
  // 10000, which the last step turns into 100, or 40 dB as a voltage.
  if (base & kDistSinad) {
    const double d = std::fabs(0.01 * v) <= kLevelFloor ? kLevelFloor : 0.01 * v;
    v = 100 / d;
  } else if (base & kDistSnr) {
    double d = kSqrt2 * in.noiseN;
    if (std::fabs(d) <= kLevelFloor) d = kSqrt2 * kLevelFloor;
    v = 100 * in.noiseS / d;
  } else if (base & kDistGain) {
    if (std::fabs(in.vin) <= kTiny) return NotAvailable(out, 0);
    v = v / in.vin;
  } else if (base & kDistPhase) {
    v = in.phase;
  }
  if (!ratio) v = Rms(v, code);

  if (power) {
    if (base & kDistHarmonic) {
      if (in.rl == 0) return NotAvailable(out, 0);
      v = std::fabs(v) <= kTiny ? kPowerFloor : v * v / in.rl;
    } else if (ratio) {
      // A power ratio is the square of the voltage ratio, taken on the fraction and not on the
      // percent figure: 10 % becomes 0.1 * 0.1 * 100 = 1 %. In dB both forms agree at -20.
      v = std::fabs(0.01 * v) <= kTiny ? kPowerFloor * 100 : (0.01 * v) * (0.01 * v) * 100;
    } else {
      const double amplitude = in.vin * v;
      const double pin = DistInputPower(in, code);
      if (in.rl == 0) return NotAvailable(out, 0);
      if (std::fabs(amplitude) <= kTiny)
        v = kPowerFloor;
      else
        v = pin == 0 ? 1e200 : amplitude * amplitude / in.rl / pin;
    }
  }
  if ((code & kDistPercent) && !ratio) {
    double r = CurveValue(in.spectrum ? *in.spectrum : *curve, 1);
    if (power) r = in.rl == 0 ? 0 : r * r / in.rl;
    if (r == 0) return NotAvailable(out, 0);
    v = 100 * v / r;
  }
  if (ratio && !(code & kDistPercent)) v *= 0.01;
  *out = ToUnits(v, code);
  return 0;
}

int Intermodulation(const DistMeasureInputs& in, std::uint32_t code, std::uint32_t base, double* out) {
  if (!in.spectrum) return NotAvailable(out, 0);
  const double fl = (code & kDistMinusLO) ? -in.fl : in.fl;
  const bool power = !(code & kDistVoltage);
  const auto perLoad = [&](double p) { return power ? (in.rl == 0 ? 0.0 : p / in.rl) : p; };
  double v = 0;
  if (base & kDistH1) {
    v = perLoad(HarmPowerAt(in, in.f2 + fl, code));
  } else {
    // Terms are summed as squared amplitudes, and the voltage form takes its square root only
    // after the division. The RMS noise N enters as 2 * N * N, the square of its peak amplitude.
    double numerator = (code & kDistWithNoise) ? 2 * in.noiseN * in.noiseN : 0;
    const double f1 = in.f1, f2 = in.f2;
    struct Product {
      std::uint32_t group, bit;
      double f;
    } const products[] = {{kDistIm2, kDistF1PlusF2, f1 + f2},       {kDistIm2, kDistF2MinusF1, f2 - f1},
                          {kDistIm3, kDist2F2MinusF1, 2 * f2 - f1}, {kDistIm3, kDist2F2PlusF1, 2 * f2 + f1},
                          {kDistIm3, kDist2F1MinusF2, 2 * f1 - f2}, {kDistIm3, kDist2F1PlusF2, 2 * f1 + f2}};
    // A product counts only when its group and its own bit are both set. With F1 = 1000, F2 = 1100
    // and no offset, IM3 with 2F2-F1 and 2F1-F2 adds the squares at 1200 and 900.
    for (const Product& p : products)
      if ((base & p.group) && (base & p.bit)) numerator += HarmPowerAt(in, p.f + fl, code);
    numerator = perLoad(numerator);
    const double reference = (code & kDistRefF2) ? perLoad(HarmPowerAt(in, f2 + fl, code)) : 0;
    // Without kDistRefOne a reference is required, so a code that lacks kDistRefF2 as well, or a
    // power with no load resistance, is not available. A silent F2 line still divides, because
    // HarmPowerAt returns its floor and not 0.
    if (code & kDistRefOne)
      v = numerator;
    else if (reference == 0)
      return NotAvailable(out, 0);
    else
      v = numerator / reference;
  }
  if (!power) v = std::sqrt(std::fabs(v));
  if (code & kDistPercent) v = (base & kDistH1) ? 100 : v * 100;
  *out = ToUnits(v, code);
  return 0;
}

}  // namespace

double HarmValueAt(const DistCurvePoints* curve, double f) {
  if (!curve || curve->x.empty() || curve->y.empty()) return 0;
  const std::size_t n = std::min(curve->x.size(), curve->y.size());
  std::size_t best = 0;
  double bestDistance = std::fabs(curve->x[0] - f);
  // Relies on X rising. The first step that does not come closer ends the scan, so a tie keeps the
  // lower point: for X of 0, 100 and 200 and f = 150, the value at 100 is returned.
  for (std::size_t i = 1; i < n; ++i) {
    const double d = std::fabs(curve->x[i] - f);
    if (!(d < bestDistance)) break;
    bestDistance = d;
    best = i;
  }
  return curve->y[best];
}

double HarmPowerAt(const DistMeasureInputs& in, double f, std::uint32_t code) {
  const double a = Rms(HarmValueAt(in.spectrum, std::fabs(f)), code);
  return std::fabs(a) <= kTiny ? kPowerFloor : a * a;
}

double DistInputPower(const DistMeasureInputs& in, std::uint32_t code) {
  const double v = Rms(in.vin, code);
  if (std::fabs(v) <= kTiny) return kPowerFloor;
  if (in.sourceIsNone) {
    const double f = in.analysis == kAnalysisHmDistortion ? in.f0 : in.f1;
    return Rms(HarmValueAt(in.inputCurrent, f), code) * v;
  }
  // No source resistance gives no defined power; the floor keeps the
  // ratios that divide by it finite.
  if (!(std::fabs(in.rs) > 0)) return kPowerFloor;
  // Half the source voltage across the source resistance is the power into a matched input: 2 V
  // and 50 ohms give 1 / 50 = 0.02 W.
  return (v / 2) * (v / 2) / in.rs;
}

int EvalDistMeasure(const DistMeasureInputs& in, std::uint32_t code, int arg, double* out) {
  const std::uint32_t base = code & ~kDisplayBits;
  switch (base) {
    case kDistFrequency:
      *out = ToUnits(in.f0, code);
      return 0;
    case kDistVin:
      *out = ToUnits(Rms(in.vin, code), code);
      return 0;
    case kDistPin:
      *out = ToUnits(DistInputPower(in, code), code);
      return 0;
    case kDistVout:
    case kDistPout: {
      if (!in.spectrum) return NotAvailable(out, 1);
      double a = 0;
      if (in.analysis == kAnalysisHmDistortion) {
        double sum = 0;
        // Index 0 is left out, and harmonics 1 to H combine as the root of their summed squares:
        // amplitudes 3 and 4 give 5. The size test ends the sum early for a spectrum shorter than
        // H.
        for (int k = 1; k <= in.harmonicCount && k < static_cast<int>(in.spectrum->y.size()); ++k) {
          const double y = in.spectrum->y[static_cast<std::size_t>(k)];
          if (std::fabs(y) > kTiny) sum += y * y;
        }
        a = std::sqrt(sum);
      } else {
        a = HarmValueAt(in.spectrum, in.f2);
      }
      a = Rms(a, code);
      double v = a;
      if (base == kDistPout) {
        if (in.rl == 0) return NotAvailable(out, 0);
        v = std::fabs(a) <= kTiny ? kPowerFloor : a * a / in.rl;
      }
      *out = ToUnits(v, code);
      return 0;
    }
    default:
      break;
  }
  if (in.analysis == kAnalysisHmDistortion) return Harmonic(in, code, base, arg, out);
  return Intermodulation(in, code, base, out);
}

namespace {

// The stored points of a curve for one branch; false without a curve.
bool CasePoints(CG2DDoc& document, int curve, int branch, DistCurvePoints& points) {
  if (curve < 0 || curve >= document.recordCount) return false;
  const PlotWaveform& record = document.plotRecords[curve];
  points = DistCurvePoints{};
  const auto b = static_cast<std::size_t>(branch);
  // A branch without stored entries gets the range 0 to -1 and so an empty curve, but the result
  // is still true. Only a missing curve leaves a null pointer in the inputs.
  if (b < record.firstPoint.size() || b < record.lastPoint.size()) {
    const int first = b < record.firstPoint.size() ? record.firstPoint[b] : 0;
    const int last = b < record.lastPoint.size() ? record.lastPoint[b] : -1;
    for (int i = std::max(0, first); i <= last; ++i) {
      points.x.push_back(*document.GetPointValue(nullptr, record.xColumn, i));
      points.y.push_back(*document.GetPointValue(nullptr, record.yColumn, i));
    }
  }
  return true;
}

}  // namespace

DistMeasureInputs DistCaseInputs(CG2DDoc& document, int caseIndex, DistCaseStorage& storage) {
  DistMeasureInputs in;
  in.analysis = document.analysisKind;
  in.harmonicCount = document.harmonicCount;
  in.f1 = document.F1;
  in.f2 = document.F2;
  in.sourceIsNone = str_equal_nocase(document.sourceResistorName, "none");
  if (CasePoints(document, document.spectrumCurve, caseIndex, storage.spectrum))
    in.spectrum = &storage.spectrum;
  if (CasePoints(document, document.inputCurrentCurve, caseIndex, storage.inputCurrent))
    in.inputCurrent = &storage.inputCurrent;
  if (CasePoints(document, document.thdCurve, caseIndex, storage.thd)) in.thd = &storage.thd;
  if (CasePoints(document, document.thdnCurve, caseIndex, storage.thdn)) in.thdn = &storage.thdn;
  if (caseIndex >= 0 && caseIndex < static_cast<int>(document.branches.size())) {
    const BranchRecord& branch = document.branches[static_cast<std::size_t>(caseIndex)];
    in.f0 = document.analysisKind == kAnalysisHmDistortion ? branch.steppedValues[50] : document.F1;
    in.vin = branch.steppedValues[51];
    in.rl = branch.loadResistance;
    in.rs = branch.sourceResistance;
    in.fl = branch.loFrequency;
    in.phase = branch.phase;
  }
  // A case past the end of the noise table keeps S and N at 0; its SNR then divides 0 by the floor
  // and does not fail.
  if (caseIndex >= 0 && caseIndex < static_cast<int>(document.noiseTable.size())) {
    in.noiseS = document.noiseTable[static_cast<std::size_t>(caseIndex)].first;
    in.noiseN = document.noiseTable[static_cast<std::size_t>(caseIndex)].second;
  }
  return in;
}

int EvalDistMeasureAt(CG2DDoc& document, double* out, int caseIndex, std::uint32_t code, int arg) {
  if (caseIndex < 0 || caseIndex >= static_cast<int>(document.branches.size())) {
    *out = 0;
    return 1;
  }
  DistCaseStorage storage;
  return EvalDistMeasure(DistCaseInputs(document, caseIndex, storage), code, arg, out);
}

int GetDistMeasureCurve(const CG2DDoc& document, std::uint32_t code) {
  if (document.analysisKind != kAnalysisHmDistortion) return document.spectrumCurve;
  if (code & (kDistHarmonic | kDistGain | kDistPhase)) return document.spectrumCurve;
  return (code & kDistThd) ? document.thdCurve : document.thdnCurve;
}

}  // namespace orvx
