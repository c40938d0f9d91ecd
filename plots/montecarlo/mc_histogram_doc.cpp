/*
 * Sorts Monte Carlo results into bars and keeps the axis numbers in step with the texts of the
 * window's edits. LayoutHistogram settles the X range, the Y range and the bin width in that
 * order, counts the values, and with automatic Y takes the range from the counts. It writes the
 * outcome back into the state, which the next layout starts from. BarUnderPosition and BarTipText
 * read that state together with the returned bins, so they belong after a layout of the same
 * values. The other functions carry the settings to and from the circuit record and build the
 * report text of a case.
 */
#include "plots/montecarlo/mc_histogram_doc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/file/result_windows.h"
#include "core/numbers/engineering_numbers.h"
#include "core/numbers/evaluate_text.h"
#include "engine/analysis/documents/auto_scale.h"

namespace orvx {

namespace {

std::string Trimmed(std::string s) {
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(static_cast<unsigned char>(s.back()))) s.pop_back();
  std::size_t i = 0;
  while (i < s.size() && blank(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

// A typed text: a number with engineering suffixes, else an expression.
double TextValue(const std::string& text) {
  int error = 0;
  const double v = ParseNumber(text.c_str(), &error);
  if (!error) return v;
  std::string ignored;
  const double e = EvaluateTextDefault(text.c_str(), &ignored);
  // An expression that comes out infinite or not a number counts as 0, and the evaluator's message
  // is dropped.
  return std::isfinite(e) ? e : 0.0;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. Not-a-number passes through, which
// the bin count step in LayoutHistogram has to catch.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

std::string IntText(double v) {
  char buf[32];
  // The fraction is cut, not rounded: 2.8 is written as 2.
  std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
  return buf;
}

// One manual axis: its step and limits from the texts. A limit whose text
// still shows the limit in force keeps that value at full precision; one
// that shows the data's extreme takes the extreme itself.
void ManualAxis(const McHistogramState& s, int axis, double dataMin, double dataMax, double storedLow,
                double storedHigh, double& step, double& low, double& high) {
  const McAxisTexts& t = s.axis[axis];
  const auto limit = [&](const std::string& text, double stored, double extreme) {
    // If a limit of 1.23456 shows as 1.23, parsing the text would give 1.23 and move the limit
    // although nobody edited it.
    if (text == s.FormatAxisValue(axis, stored)) return stored;
    if (s.ValueCount() > 0 && text == s.FormatAxisValue(axis, extreme)) return extreme;
    return TextValue(text);
  };
  step = TextValue(t.step);
  low = limit(t.low, storedLow, dataMin);
  high = limit(t.high, storedHigh, dataMax);
  // Limits typed the wrong way round are put in order as numbers; the texts stay as typed.
  if (high < low) std::swap(low, high);
}

}  // namespace

void ComputeStatistics(const std::vector<double>& values, int count, double* minimum, double* mean,
                       double* maximum, double* sigma) {
  // A count beyond the list is cut to its size, which also keeps the index in the loops valid.
  const int n = std::min(count, static_cast<int>(values.size()));
  double lo = 0, hi = 0, m = 0, sd = 0;
  if (n > 0) {
    lo = 1e18;
    hi = -1e18;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      lo = std::min(lo, values[static_cast<std::size_t>(i)]);
      hi = std::max(hi, values[static_cast<std::size_t>(i)]);
      sum += values[static_cast<std::size_t>(i)];
    }
    m = sum / n;
    double squares = 0;
    for (int i = 0; i < n; ++i) {
      const double d = m - values[static_cast<std::size_t>(i)];
      squares += d * d;
    }
    // For the values 1 and 3 the mean is 2, the squares add up to 2, and sigma is 1.
    sd = std::sqrt(squares / n);
  }
  if (minimum) *minimum = lo;
  if (maximum) *maximum = hi;
  if (mean) *mean = m;
  if (sigma) *sigma = sd;
}

McHistogramState::McHistogramState() {
  SetFormatSpec(&formulaFormat, "3");
  SetFormatSpec(&xFormat, "3");
  SetFormatSpec(&yFormat, "2");
}

// Index i means the same run in all four lists, so they are emptied together. Texts, formats and
// ranges stay.
void McHistogramState::ClearValues() {
  values.clear();
  runBranch.clear();
  cursorX1.clear();
  cursorX2.clear();
}

void McHistogramState::KeepValues(int count) {
  const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
  // Without this return a larger count would make resize append runs with the value 0. A negative
  // count has become 0 above and empties the lists.
  if (n >= values.size()) return;
  values.resize(n);
  runBranch.resize(n);
  cursorX1.resize(n);
  cursorX2.resize(n);
}

void McHistogramState::AddValue(double value, int branch, double x1, double x2) {
  values.push_back(value);
  runBranch.push_back(branch);
  cursorX1.push_back(x1);
  cursorX2.push_back(x2);
}

std::string McHistogramState::FormatAxisValue(int axis, double value) const {
  // A format without a positive digit count falls back to three digits. The padding is trimmed
  // because ManualAxis compares the result with the edit texts.
  const FormatSpec& f = axis == 0 ? xFormat : yFormat;
  return Trimmed(FormatNumber(value, f.digits > 0 ? f.digits : 3, f.letter, 0));
}

McBins LayoutHistogram(McHistogramState& s) {
  McBins out;
  double dataMin = 0, dataMax = 0;
  ComputeStatistics(s.values, s.ValueCount(), &dataMin, nullptr, &dataMax, nullptr);

  // X range.
  double xLow = 0, xHigh = 0, w = 0;
  if (s.autoX) {
    const double typed = TextValue(Trimmed(s.barCountText));
    // Clamping before the cast matters, since converting a double outside the range of int is
    // undefined. A typed 5000 ends as 1000 bars and a typed 1 as 2, and the text is rewritten to
    // show it.
    const int count = std::isfinite(typed) ? static_cast<int>(std::clamp(typed, -1e9, 1e9)) : kMcBarCountMin;
    s.barCount = std::clamp(count, kMcBarCountMin, kMcBarCountMax);
    s.barCountText = IntText(s.barCount);
    double a = 0, b = 0, step = 0;
    if (NiceAxisRange(dataMax, dataMin, s.barCount, &a, &b, &step) == 0) {
      xHigh = a;
      xLow = b;
      w = step;
    } else {
      // Without a rounded range the data's own extremes serve: 0 to 22 with 11 bars gives a width
      // of 2.
      xLow = dataMin;
      xHigh = dataMax;
      w = (dataMax - dataMin) / s.barCount;
    }
    if (xHigh < xLow) std::swap(xLow, xHigh);
  } else {
    ManualAxis(s, 0, dataMin, dataMax, s.xLow, s.xHigh, w, xLow, xHigh);
  }

  // Y range.
  double yLow = 0, yHigh = 100, yStep = 20;
  if (!s.autoY) ManualAxis(s, 1, dataMin, dataMax, s.yLow, s.yHigh, yStep, yLow, yHigh);
  // Kept so that the texts are rewritten further down just where a limit had to move.
  const double typedYLow = yLow, typedYHigh = yHigh;
  if (s.showHits) {
    yLow = std::max(yLow, 0.0);
    yHigh = std::max(yHigh, 0.0);
  } else {
    // Typed limits of -5 and 120 become 0 and 100. Hits have no upper bound, so the other branch
    // holds them at 0 or more.
    yLow = std::clamp(yLow, 0.0, 100.0);
    yHigh = std::clamp(yHigh, 0.0, 100.0);
  }
  // Opening an empty range comes before the text comparison, so the edit shows the moved upper
  // limit too.
  if (yLow == yHigh) yHigh += 1;
  if (!s.autoY) {
    if (yLow != typedYLow) s.axis[1].low = s.FormatAxisValue(1, yLow);
    if (yHigh != typedYHigh) s.axis[1].high = s.FormatAxisValue(1, yHigh);
  }

  xLow = std::clamp(xLow, -1e200, 1e200);
  xHigh = std::clamp(xHigh, -1e200, 1e200);
  // When all values are 5 and the fallback above gave a width of 0, the range becomes 5 to 6 and
  // the bin count step makes 11 bins of 1/11 each.
  if (xLow == xHigh) xHigh += 1;
  s.xLow = xLow;
  s.xHigh = xHigh;
  s.yLow = yLow;
  s.yHigh = yHigh;
  s.xBinWidth = w;
  s.yStep = yStep;
  const double xs[3] = {w, xLow, xHigh}, ys[3] = {yStep, yLow, yHigh};
  for (int axis = 0; axis < 2; ++axis) {
    const bool automatic = axis == 0 ? s.autoX : s.autoY;
    const double* v = axis == 0 ? xs : ys;
    std::string* texts[3] = {&s.axis[axis].step, &s.axis[axis].low, &s.axis[axis].high};
    // On a manual axis a filled text is left as typed, while an empty one receives the value in
    // force.
    for (int i = 0; i < 3; ++i)
      if (automatic || texts[i]->empty()) *texts[i] = s.FormatAxisValue(axis, v[i]);
  }
  // A grid step outside 0 to 100 is replaced by a fifth of the range: 0 to 50 gives 10.
  if (s.yStep <= 0 || s.yStep > 100) {
    s.yStep = (s.yHigh - s.yLow) * 0.2;
    s.axis[1].step = s.FormatAxisValue(1, s.yStep);
  }

  // Bin count: a width that does not divide the range into 1 to 1000 bins
  // is replaced by the one that does.
  int n = 11;
  bool forced = true;
  if (s.xBinWidth > 0) {
    // For a range of 0 to 10, width 3 gives 3.33, so 3 bins and the width stays 3. Width 0.001
    // gives 10000, so 1000 bins of 0.01 replace it. Width 50 gives 0 and becomes one bin of 10.
    const double q = RoundHalfAway((s.xHigh - s.xLow) / s.xBinWidth);
    // Written as a negated test so that a quotient that is not a number is forced as well.
    forced = !(q >= 1 && q <= kMcMaxBins);
    n = static_cast<int>(std::clamp(std::isfinite(q) ? q : 1.0, 1.0, static_cast<double>(kMcMaxBins)));
  }
  if (forced) {
    s.xBinWidth = (s.xHigh - s.xLow) / n;
    s.axis[0].step = s.FormatAxisValue(0, s.xBinWidth);
  }
  out.bins = n;
  out.counts.assign(static_cast<std::size_t>(n) + 1, 0);
  w = s.xBinWidth;
  // With an upper limit of 1000 the width has to exceed 0.01 for bars to be drawn.
  out.drawBars = w > std::fabs(s.xHigh * 1e-5) && w > 1e-18;
  const int valueCount = s.ValueCount();
  if (!out.drawBars || valueCount == 0) return out;

  for (double v : s.values) {
    const double t = (v - s.xLow) / w;
    // A hundredth of a bin is allowed at both ends for rounding. The negated test also skips a
    // value that is not a number.
    if (!(t >= -0.01 && t <= n + 0.01)) continue;
    // A value on the right edge is a run like any other: it goes into the
    // last bar rather than into a bin that is never drawn.
    const int bin = t < 1 ? 0 : std::min(static_cast<int>(t), n - 1);
    ++out.counts[static_cast<std::size_t>(bin)];
  }

  if (s.autoY) {
    // The extra entry at the end takes part and is 0, so the lowest count found is 0.
    const auto [lo, hi] = std::minmax_element(out.counts.begin(), out.counts.end());
    if (s.showHits) {
      s.yLow = *lo;
      s.yHigh = *hi;
      s.axis[1].low = IntText(s.yLow);
      s.axis[1].high = IntText(s.yHigh);
    } else {
      s.yLow = std::max(0.0, RoundHalfAway((double(*lo) / valueCount - 0.09) * 10) * 0.1 * 100);
      // The limit lands on a multiple of 10 percent: a highest bar of 30 percent gives (0.30 +
      // 0.09) * 10 = 3.9, rounded to 4, so 40 percent.
      s.yHigh = std::min(100.0, RoundHalfAway((double(*hi) / valueCount + 0.09) * 10) * 0.1 * 100);
      s.axis[1].low = s.FormatAxisValue(1, s.yLow);
      s.axis[1].high = s.FormatAxisValue(1, s.yHigh);
    }
    s.yStep = (s.yHigh - s.yLow) * 0.2;
    s.axis[1].step = s.showHits ? IntText(s.yStep) : s.FormatAxisValue(1, s.yStep);
    // The values in force are those the texts show.
    s.yLow = TextValue(s.axis[1].low);
    s.yHigh = TextValue(s.axis[1].high);
    s.yStep = TextValue(s.axis[1].step);
  } else {
    s.yLow = std::trunc(s.yLow);
    s.yHigh = std::trunc(s.yHigh);
  }
  // Percentages are of all runs, so values outside the X range leave the total below 100.
  for (int i = 0; i < n; ++i) out.totalPercent += out.Percent(i, valueCount);
  return out;
}

int BarUnderPosition(const McHistogramState& s, const McBins& bins, double b) {
  // The negated comparisons also turn away values that are not numbers. A position past the end
  // belongs to the last bar: with 11 bins, 12.5 gives 10.
  if (!(s.xBinWidth > 0) || bins.bins <= 0 || !(b > 0)) return -1;
  const int c = static_cast<int>(std::min(b, static_cast<double>(bins.bins - 1)));
  return c < bins.bins ? c : -1;
}

std::string BarTipText(const McHistogramState& s, const McBins& bins, int bin) {
  if (bin < 0 || bin >= bins.bins) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", bins.Percent(bin, s.ValueCount()));
  const double w = s.xBinWidth;
  // With a low limit of 10 and a width of 5, bin 2 reaches from 20 to 25.
  return "Y=" + std::string(buf) + " XLow=" + s.FormatAxisValue(0, bin * w + s.xLow) +
         " XHigh=" + s.FormatAxisValue(0, (bin + 1) * w + s.xLow);
}

// The record takes the axis texts rather than the numbers in force, which a layout works out
// again. A setting added here needs its counterpart in LoadHistogramSettings.
void StoreHistogramSettings(const McHistogramState& s, MonteCarloWindow& w) {
  w.backgroundColor = s.backgroundColor;
  w.gridColor = s.gridColor;
  w.foreColor = s.foreColor;
  w.shadowColor = s.shadowColor;
  for (int axis = 0; axis < 2; ++axis) {
    w.gridSpacing[axis] = s.axis[axis].step;
    w.rangeLow[axis] = s.axis[axis].low;
    w.rangeHigh[axis] = s.axis[axis].high;
  }
  w.autoRange[0] = s.autoX;
  w.autoRange[1] = s.autoY;
  w.barCount = s.barCountText;
  w.formulaFormat = s.formulaFormat;
  w.valueFormat = s.xFormat;
  w.showValues = s.showValues;
  w.showHits = s.showHits;
  w.trackerMouse = s.trackerMouse;
}

void LoadHistogramSettings(const MonteCarloWindow& w, McHistogramState& s) {
  // A colour the record marks as absent leaves the state's present colour alone.
  const auto colour = [](std::uint32_t stored, std::uint32_t& into) {
    if (stored != kNoColor) into = stored;
  };
  colour(w.backgroundColor, s.backgroundColor);
  colour(w.gridColor, s.gridColor);
  colour(w.foreColor, s.foreColor);
  colour(w.shadowColor, s.shadowColor);
  for (int axis = 0; axis < 2; ++axis) {
    s.axis[axis].step = w.gridSpacing[axis];
    s.axis[axis].low = w.rangeLow[axis];
    s.axis[axis].high = w.rangeHigh[axis];
  }
  s.autoX = w.autoRange[0];
  s.autoY = w.autoRange[1];
  // Files before 11.0 have no bar count: the default stays.
  if (!Trimmed(w.barCount).empty()) s.barCountText = Trimmed(w.barCount);
  // An empty format text leaves the state's format in place.
  if (w.formulaFormat.text[0]) s.formulaFormat = w.formulaFormat;
  if (w.valueFormat.text[0]) s.xFormat = w.valueFormat;
  s.showValues = w.showValues;
  s.showHits = w.showHits;
  s.trackerMouse = w.trackerMouse;
}

McCaseText CaseParameterText(const McCaseDraw& draw) {
  McCaseText out;
  const auto number = [](double v) { return Trimmed(FormatNumber(v, 16, 0, 0)); };
  for (const McCaseModel& m : draw.models) {
    // A card without an equals sign assigns no parameter, so it is passed over along with models
    // that did not deviate.
    if (!m.toleranced || !m.deviated || m.cardText.find('=') == std::string::npos) continue;
    std::string card;
    for (char c : m.cardText)
      if (c != '\r') card += c;
    // Gathered while the part names are written, because the scale lines follow the card.
    std::string scaleLines;
    out.text += "model for:";
    for (const McCasePart& p : m.parts) {
      if (p.disabled || p.unusedInstance) continue;
      out.text += p.name + " ";
      if (!p.scaleAttribute.empty())
        scaleLines += p.name + " " + p.scaleAttribute + "=" + number(p.scaleValue) + "\n";
    }
    out.text += "\n" + card + "\n" + scaleLines;
    out.modelOrDefine = true;
  }
  // A part with tolerance 0 did not vary. Parts leave modelOrDefine alone, so a case with parts
  // alone gets no blank line in CaseReportBlock.
  for (const McTolerancedPart& p : draw.parts)
    if (p.tolerance != 0) out.text += "component for:" + p.name + "=" + number(p.value) + "\n";
  for (const McCaseDefine& d : draw.defines)
    if (d.toleranced && d.tolerance != 0) {
      out.text += ".define " + d.name + " " + d.valueText + "\n";
      out.modelOrDefine = true;
    }
  return out;
}

std::string CaseReportBlock(const std::string& condition, const std::string& header, const McCaseText& text) {
  std::string out = text.modelOrDefine ? "\n" : "";
  if (text.text.empty()) return out;
  return out + condition + " occurred for the following parameters:\n" + header + text.text;
}

bool McCaseTexts::Store(int caseNumber, std::string text) {
  if (caseNumber < 0 || caseNumber >= Count()) return false;
  texts_[static_cast<std::size_t>(caseNumber)] = Trimmed(std::move(text));
  return true;
}

const std::string* McCaseTexts::Text(int caseNumber) const {
  if (caseNumber < 0 || caseNumber >= Count()) return nullptr;
  // The pointer leads into the list: Reset ends it, and another Store for the same case changes
  // the text behind it.
  return &texts_[static_cast<std::size_t>(caseNumber)];
}

}  // namespace orvx
