/*
 * Turns the power sweeps of a plot into P1dB labels, intercept labels and extrapolated lines, all
 * in plot values. The numbers come from FormatP1dB, FindIntercept and FindLinearPoint; the code
 * here chooses which curves and columns to give them and drops those without a result. Work goes
 * column by column, with a product's samples in column j matched to the fundamental's points in
 * the same column j. Analyses other than kAnalysisImDistortion give empty results.
 */
#include "plots/distortion/distortion_intercept_plot.h"

#include "catalog/analysis_kinds.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

constexpr std::uint32_t kUnitBits = kDistDb | kDistDbm;

bool HasH1(const DistSweepRecord& r) { return (r.yCode & kDistH1) != 0; }

// Strips spaces only; a text of nothing but spaces becomes empty, which the label code takes as no
// label.
std::string Trim(std::string text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A line from (x0, y0) to (x1, y1), extended beyond its end by factor
// times its x span at its own slope.
DistLine Extended(int curve, int column, double x0, double y0, double x1, double y1, double factor) {
  // With factor 0.1 a line from (0, 0) to (10, 10) ends at (11, 11). A line without x span keeps
  // its end point, since it has no slope to follow.
  DistLine line{curve, column, x0, y0, x1, y1};
  const double span = x1 - x0;
  if (span != 0) {
    const double slope = (y1 - y0) / span;
    line.x1 = x1 + factor * span;
    line.y1 = y1 + slope * factor * span;
  }
  return line;
}

// Gives null both for a column that does not exist and for one without samples, so callers need a
// single test.
const InterceptEntry* Samples(const DistSweepRecord& r, int column) {
  if (column < 0 || column >= static_cast<int>(r.samples.size())) return nullptr;
  const InterceptEntry& e = r.samples[static_cast<std::size_t>(column)];
  return e.points.empty() ? nullptr : &e;
}

// A missing column gives an empty span, in which no linear point can be found, so a curve with
// fewer columns than its partner needs no check by the callers.
std::span<const DistSweepPoint> Column(const DistSweepRecord& r, int column) {
  if (column < 0 || column >= static_cast<int>(r.columns.size())) return {};
  return r.columns[static_cast<std::size_t>(column)];
}

}  // namespace

bool IsDistPowerSweepRow(const DistSweepRecord& r) {
  const std::uint32_t yUnit = r.yCode & kUnitBits;
  // X and Y must carry the same unit, because the slope tests take a slope of 1 as constant gain.
  return !r.hidden && (r.xCode & kDistPin) && (r.yCode & kDistPower) && yUnit != 0 &&
         yUnit == (r.xCode & kUnitBits);
}

std::vector<DistLabel> P1dBLabels(int analysis, const DistSweepRecord& curve, bool showP1dB) {
  std::vector<DistLabel> labels;
  if (analysis != kAnalysisImDistortion || !showP1dB || !IsDistPowerSweepRow(curve) || !HasH1(curve))
    return labels;
  for (int j = 0; j < static_cast<int>(curve.columns.size()); ++j) {
    DistLabel label;
    // The call fills the label's position as well as its text; an empty text means that the column
    // has no compression point.
    label.text = FormatP1dB(Column(curve, j), curve.yCode, &label.x, &label.y);
    if (label.text.empty()) continue;
    label.column = j;
    label.tagFlags = kP1dBTagFlags;
    labels.push_back(label);
  }
  return labels;
}

std::vector<DistLabel> InterceptLabels(int analysis, const std::vector<DistSweepRecord>& plot, int curve,
                                       bool showIP2, bool showIP3) {
  std::vector<DistLabel> labels;
  if (analysis != kAnalysisImDistortion || curve < 0 || curve >= static_cast<int>(plot.size())) return labels;
  const DistSweepRecord& r = plot[static_cast<std::size_t>(curve)];
  if (!IsDistPowerSweepRow(r) || r.samples.empty()) return labels;
  if ((r.yCode & kDistIm2) && !showIP2) return labels;
  if ((r.yCode & kDistIm3) && !showIP3) return labels;
  const DistSweepRecord* fundamental = nullptr;
  // The fundamental is looked up by the product's own unit, so dB and dBm products in one plot
  // each find their own H1 sweep.
  for (const DistSweepRecord& f : plot)
    if (IsDistPowerSweepRow(f) && HasH1(f) && (f.yCode & kUnitBits) == (r.yCode & kUnitBits)) {
      fundamental = &f;
      break;
    }
  if (!fundamental) return labels;
  for (int j = 0; j < static_cast<int>(r.samples.size()); ++j) {
    const InterceptEntry* entry = Samples(r, j);
    if (!entry) continue;
    std::string text;
    InterceptBlock block;
    if (!FindIntercept(*entry, Column(*fundamental, j), &text, &block)) continue;
    // FindIntercept's text starts with a space, which a label does not want.
    text = Trim(text);
    if (text.empty()) continue;
    labels.push_back({text, block.iip, block.oip, j, kInterceptTagFlags});
  }
  return labels;
}

InterceptLineSet InterceptLines(int analysis, const std::vector<DistSweepRecord>& plot, bool showIP2,
                                bool showIP3) {
  InterceptLineSet set;
  if (analysis != kAnalysisImDistortion) return set;
  int fundamental = -1;
  for (int i = 0; i < static_cast<int>(plot.size()) && fundamental < 0; ++i)
    if (IsDistPowerSweepRow(plot[static_cast<std::size_t>(i)]) && HasH1(plot[static_cast<std::size_t>(i)]))
      fundamental = i;
  if (fundamental < 0) return set;
  const DistSweepRecord& f = plot[static_cast<std::size_t>(fundamental)];
  // Here the first H1 power sweep fixes the unit for the whole plot, and sweeps in the other unit
  // get no lines.
  const std::uint32_t unit = f.yCode & kUnitBits;
  const auto sameUnitSweep = [&](const DistSweepRecord& r) {
    return IsDistPowerSweepRow(r) && (r.yCode & kUnitBits) == unit;
  };
  for (int j = 0; j < static_cast<int>(f.columns.size()); ++j) {
    // The intercepts of this column: the first IM2 and the first IM3 sweep.
    bool has2 = false, has3 = false;
    InterceptBlock ip2, ip3;
    int im2 = -1, im3 = -1;
    for (int i = 0; i < static_cast<int>(plot.size()); ++i) {
      const DistSweepRecord& r = plot[static_cast<std::size_t>(i)];
      const InterceptEntry* entry = Samples(r, j);
      if (!entry || !sameUnitSweep(r)) continue;
      // The index is set even when the search fails, so a later IM2 sweep is not tried for this
      // column. IM3 below works the same way.
      if (showIP2 && im2 < 0 && (r.yCode & kDistIm2)) {
        im2 = i;
        has2 = FindIntercept(*entry, Column(f, j), nullptr, &ip2);
      }
      if (showIP3 && im3 < 0 && (r.yCode & kDistIm3)) {
        im3 = i;
        has3 = FindIntercept(*entry, Column(f, j), nullptr, &ip3);
      }
    }
    // A product's line to its intercept, which the plot then records.
    const auto productLine = [&](int i, const InterceptBlock& ip, int* curve, double* iip, double* oip) {
      // The line runs from the product's low point through the intercept and 10 percent of its
      // span beyond. The recorded values are overwritten by each later column that has an
      // intercept.
      set.lines.push_back(Extended(i, j, ip.xLow, ip.yLow, ip.iip, ip.oip, 0.1));
      *curve = i;
      *iip = ip.iip;
      *oip = ip.oip;
    };
    bool fundamentalDone = false;
    for (int i = 0; i < static_cast<int>(plot.size()); ++i) {
      const DistSweepRecord& r = plot[static_cast<std::size_t>(i)];
      const std::span<const DistSweepPoint> points = Column(r, j);
      if (!sameUnitSweep(r) || points.empty()) continue;
      double x0 = 0, y0 = 0;
      // The flag is set only once a linear point is found, so a later H1 sweep of the same unit
      // can supply the line when an earlier one has none in this column.
      if (!fundamentalDone && HasH1(r) && FindLinearPoint(points, &x0, &y0)) {
        fundamentalDone = true;
        if (has3 && (!has2 || ip3.iip > ip2.iip)) {
          set.lines.push_back(Extended(i, j, x0, y0, ip3.iip, ip3.oip, 0.1));
        } else if (has2) {
          set.lines.push_back(Extended(i, j, x0, y0, ip2.iip, ip2.oip, 0.1));
        } else {
          // Without an intercept the line keeps slope 1 up to the last input and goes on for half
          // its span. From (-30, -20) with last input 0 it reaches (0, 10) and ends at (15, 25).
          const double last = points.back().x;
          set.lines.push_back(Extended(i, j, x0, y0, last, last - x0 + y0, 0.5));
        }
      }
      if (has2 && i == im2) productLine(i, ip2, &set.ip2Curve, &set.iip2, &set.oip2);
      if (has3 && i == im3) productLine(i, ip3, &set.ip3Curve, &set.iip3, &set.oip3);
    }
  }
  return set;
}

}  // namespace orvx
