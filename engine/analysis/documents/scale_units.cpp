/*
 * Turns an axis's range or its scale-unit text into the factor and letter its number formats write
 * values with. UpdateScaleUnits first lets each format choose a scale from the range, then
 * ApplyScaleUnitText overwrites that choice if ParseScaleUnit finds a fixed unit.
 */
#include "engine/analysis/documents/scale_units.h"

#include <cctype>
#include <cmath>

#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/plot_mapping.h"

namespace orvx {

namespace {

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  // True only if both texts end together, so "m" doesn't match "MEG".
  return *a == *b;
}

}  // namespace

double DecadeSpan(double a, double b) {
  const double la = std::round(a == 0 ? kLogOfZero : std::log10(std::fabs(a)));
  const double lb = std::round(b == 0 ? kLogOfZero : std::log10(std::fabs(b)));
  // 1 and 1e6 are six decades apart and give 999999; 2000 and 5 round to decades 3 and 1 and give
  // 2000.
  if (std::fabs(la - lb) >= 4) return std::fabs(b - a);
  return ((lb < la && la != 0) || lb == 0) ? a : b;
}

int ParseScaleUnit(const char* text, char* letter, double* factor) {
  if (!text || SameIgnoringCase(text, "Auto") || SameIgnoringCase(text, "None")) return 0;
  double value = 1;
  // An unread suffix or a zero value counts as 1, which keeps the division below from dividing by
  // zero.
  if (ParseEngSuffix(&value, text) == 0 || !(value != 0)) value = 1;
  if (factor) *factor = 1 / value;
  if (letter) {
    // Case is ignored, so a lone "M" gives 'm'.
    if (SameIgnoringCase(text, "MEG"))
      *letter = 'M';
    else if (SameIgnoringCase(text, "m"))
      *letter = 'm';
    else
      *letter = text[0];
  }
  return 1;
}

int ApplyScaleUnitText(PlotWaveform& curve, int axis) {
  if (axis < 0 || axis >= kPlotAxes) return 0;
  char letter = 0;
  double factor = 1;
  if (!ParseScaleUnit(curve.scaleUnit[axis].c_str(), &letter, &factor)) return 0;
  for (auto& type : curve.numberFormats) {
    type[axis].scale = factor;
    type[axis].suffixLetter = letter;
  }
  return 1;
}

void UpdateScaleUnits(PlotWaveform& curve, int axis, const double* xChartRange) {
  if (axis != 0 && axis != 1) return;
  const bool chart = curve.plotKind == kPlotPolar || curve.plotKind == kPlotSmith;
  // The caller's range counts only for X on a chart.
  const double* range = chart ? (axis == 0 ? xChartRange : nullptr) : nullptr;
  const double low = chart ? (range ? range[0] : 0) : curve.rangeLow[axis];
  const double high = chart ? (range ? range[1] : 0) : curve.rangeHigh[axis];
  for (auto& type : curve.numberFormats) {
    ValueFormat& f = type[axis];
    if (chart && !range) {
      f.scale = 1;
      f.suffixLetter = 0;
    } else {
      f.SetScaleFromValue(DecadeSpan(low, high));
    }
  }
  // Must come last, or the range's choice would replace the fixed unit.
  ApplyScaleUnitText(curve, axis);
}

void SaveRestoreCopies(PlotWaveform& curve) {
  for (int a = 0; a < 2; ++a) {
    curve.restoreLow[a] = curve.rangeLow[a];
    curve.restoreHigh[a] = curve.rangeHigh[a];
    curve.restoreStep[a] = curve.gridStep[a];
    curve.restoreBold[a] = curve.boldStep[a];
  }
}

}  // namespace orvx
