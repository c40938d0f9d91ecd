/*
 * Compares histogram settings field by field, holds the program's one set of defaults, and passes
 * a document's recompute, range and repaint requests on to its histogram. The document borrows
 * settings and histogram through plain pointers and accepts null for both: without a histogram the
 * requests do nothing and the range is 0 to 0.
 */
#include "plots/montecarlo/mc_histogram_settings.h"

#include <algorithm>

#include "core/numbers/engineering_numbers.h"
#include "plots/montecarlo/mc_histogram.h"

namespace orvx {

// Colour 0 lives in the font, so the font comparison covers it. A field added to the settings has
// to be added here too, or a change in it would pass as equal.
bool SameSettings(const McHistogramSettings& a, const McHistogramSettings& b) {
  const PlotRowExtra &s = a.selection, &t = b.selection;
  if (s.temperature != t.temperature || s.monteCarlo != t.monteCarlo || s.secondSweep != t.secondSweep ||
      s.run != t.run || !std::equal(std::begin(s.steps), std::end(s.steps), std::begin(t.steps)))
    return false;
  const auto sameFont = [](const FontDesc& x, const FontDesc& y) {
    return x.colour == y.colour && x.height == y.height && x.face == y.face && x.style == y.style;
  };
  return a.expression == b.expression && a.titleText == b.titleText && a.autoTitle == b.autoTitle &&
         std::equal(std::begin(a.options), std::end(a.options), std::begin(b.options)) &&
         std::equal(std::begin(a.formats), std::end(a.formats), std::begin(b.formats)) &&
         std::equal(std::begin(a.axes), std::end(a.axes), std::begin(b.axes)) && a.state == b.state &&
         sameFont(a.font, b.font) &&
         std::equal(std::begin(a.colours), std::end(a.colours), std::begin(b.colours));
}

McHistogramDefaults& McHistogramDefaultSettings() {
  // Built at the first call; callers share this object, so a change shows everywhere.
  static McHistogramDefaults defaults;
  return defaults;
}

void McHistogramDocument::Recompute() {
  if (histogram_) histogram_->Update();
}

void McHistogramDocument::DataRange(double& low, double& high) const {
  // Set before the early return, so both results are defined without values.
  low = high = 0;
  if (!histogram_ || histogram_->Count() == 0) return;
  const MonteCarloSummary summary = histogram_->Statistics();
  low = summary.minimum;
  high = summary.maximum;
}

std::string McHistogramDocument::FormatGridStep(double step) const {
  // The data axis's format; an engineering text with three digits by default.
  const FormatSpec* format = settings_ ? &settings_->formats[1] : nullptr;
  const int digits = format && format->digits > 0 ? format->digits : 3;
  return FormatNumber(step, digits, format ? format->letter : 0, 0);
}

void McHistogramDocument::Repaint() {
  if (histogram_) histogram_->Repaint();
}

}  // namespace orvx
