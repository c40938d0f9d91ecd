/*
 * Calculates the 1 dB compression point and the second and third order intercepts of power sweeps
 * from the slopes between neighbouring points. FindLinearPoint gives the fundamental's
 * small-signal gain, which FindDrop uses for compression and InterceptOf for intercepts;
 * BestProductPair gives the product's side. FormatP1dB and FindIntercept work on points already
 * collected, while FormatP1dBText and FormatInterceptText fetch theirs through the evaluate
 * callback. StoreInterceptSample fills the entries that FindIntercept reads. Points must be in
 * sweep order, as only neighbours are paired.
 */
#include "plots/distortion/distortion_intercepts.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "catalog/analysis_kinds.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

// The small-signal window of the fundamental and the order window of a product.
constexpr double kLinearLow = 0.9, kLinearHigh = 1.1;
constexpr double kOrderWindow = 0.2;

double Slope(const DistSweepPoint& a, const DistSweepPoint& b) {
  return b.x == a.x ? 1.0 : (b.y - a.y) / (b.x - a.x);
}

const char* DbUnit(std::uint32_t code) { return (code & kDistDb) ? "dB" : "dBm"; }

// The first segment whose end lies 1 dB or more below the line of gain G,
// and where the segment crosses that 1 dB line. Segments with equal inputs
// have no crossing and are passed over, as are segments parallel to it.
bool FindDrop(std::span<const DistSweepPoint> points, double gain, double* x1, double* y1) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    const DistSweepPoint& p = points[i - 1];
    const DistSweepPoint& c = points[i];
    if (c.x == p.x) continue;
    // The gain line is y = x + gain, so this is how far the segment's end lies below it.
    if (c.x + gain - c.y < 1) continue;
    const double m = (c.y - p.y) / (c.x - p.x);
    if (m == 1) continue;
    // Solves m * x + b = x + gain - 1. With gain 10, the segment from (0, 10) to (4, 12) has m =
    // 0.5 and b = 10, so it crosses at x = 2, y = 11, which is 1 below the gain line's 12.
    const double b = p.y - m * p.x;
    *x1 = (b + 1 - gain) / (1 - m);
    *y1 = m * *x1 + b;
    return true;
  }
  return false;
}

// The product's best pair: the slope closest to the order (pairs with
// equal inputs skipped) and the pair's point of smaller input.
bool BestProductPair(std::span<const DistSweepPoint> points, int order, double* slope, DistSweepPoint* low) {
  double best = 100000;
  bool found = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const DistSweepPoint& a = points[i - 1];
    const DistSweepPoint& b = points[i];
    if (a.x == b.x) continue;
    const double s = (a.y - b.y) / (a.x - b.x);
    // The strict comparison keeps the earlier pair on a tie. The outputs are written only when a
    // pair is found.
    if (std::fabs(order - s) < best) {
      best = std::fabs(order - s);
      *slope = s;
      *low = a.x < b.x ? a : b;
      found = true;
    }
  }
  return found;
}

// The window is half open: order 3 takes slopes from 2.8 up to just below 3.2.
bool WithinOrder(double slope, int order) {
  return slope >= order - kOrderWindow && slope < order + kOrderWindow;
}

// Intersects the fundamental's line of slope 1 through (x0, y0) with a product line through low
// whose slope is exactly the order, not the measured slope. For order 3, gain 10 and low at (-20,
// -50), iip = (10 - 60 + 50) / 2 = 0 and oip = -50 + 60 = 10, which is iip plus the gain. The
// order must be at least 2, or the division is by zero.
void InterceptOf(int order, double x0, double y0, const DistSweepPoint& low, double* iip, double* oip) {
  const int c = order - 1;
  *iip = (y0 - x0 + (c + 1) * low.x - low.y) / c;
  *oip = (c + 1) * *iip + low.y - (c + 1) * low.x;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The points of a column list for an X and a Y code; columns whose values
// are not available are left out.
std::vector<DistSweepPoint> ColumnPoints(std::span<const int> columns, std::uint32_t xCode,
                                         std::uint32_t yCode, const DistColumnValue& evaluate) {
  std::vector<DistSweepPoint> points;
  for (int column : columns) {
    DistSweepPoint p;
    // A point needs both values, so the result can be shorter than the column list and its indexes
    // need not match it.
    if (evaluate(column, xCode, &p.x) && evaluate(column, yCode, &p.y)) points.push_back(p);
  }
  return points;
}

// Keeps the 0x6C0 bits of the Y code and replaces the rest with the input power measure.
// FormatInterceptText builds its fundamental's code with the same mask, so X, product and
// fundamental agree in those bits.
std::uint32_t InputPowerCode(std::uint32_t code) { return (code & 0x6C0) | kDistPin; }

}  // namespace

bool FindLinearPoint(std::span<const DistSweepPoint> points, double* x0, double* y0) {
  double best = 1e30;
  bool found = false;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double m = Slope(points[i - 1], points[i]);
    // Segments outside the window never count as small signal. Of slopes 0.95, 1.02 and 0.7 the
    // second is nearest to 1, and the start of that segment is returned.
    if (m < kLinearLow || m > kLinearHigh) continue;
    if (std::fabs(m - 1) < best) {
      best = std::fabs(m - 1);
      *x0 = points[i - 1].x;
      *y0 = points[i - 1].y;
      found = true;
    }
  }
  return found;
}

std::string FormatP1dB(std::span<const DistSweepPoint> points, std::uint32_t yCode, double* x1, double* y1) {
  double x0 = 0, y0 = 0;
  if (!FindLinearPoint(points, &x0, &y0)) return {};
  // The difference y0 - x0 is the small-signal gain. The outputs are written only when a drop is
  // found, so callers must test for the empty text first.
  if (!FindDrop(points, y0 - x0, x1, y1)) return {};
  char text[96];
  std::snprintf(text, sizeof text, "P1%s %.1f,%.1f", DbUnit(yCode), *x1, *y1);
  return text;
}

bool FindIntercept(const InterceptEntry& entry, std::span<const DistSweepPoint> fundamental,
                   std::string* text, InterceptBlock* block) {
  // A code without the IM2 bit is treated as third order.
  const int order = (entry.code & kDistIm2) ? 2 : 3;
  std::vector<DistSweepPoint> points;
  points.reserve(entry.points.size());
  for (const InterceptSample& s : entry.points)
    points.push_back({(entry.code & kDistDb) ? s.inputDb : s.inputDbm, s.value});
  double slope = 0, x0 = 0, y0 = 0;
  DistSweepPoint low;
  // The order of the tests matters: slope and low hold a result only after BestProductPair
  // succeeds.
  const bool found = BestProductPair(points, order, &slope, &low) && WithinOrder(slope, order) &&
                     FindLinearPoint(fundamental, &x0, &y0);
  if (!found) {
    // Only the intercept is zeroed; xLow and yLow keep their earlier values, so the return value
    // decides whether the block may be used.
    block->iip = block->oip = 0;
    if (text) text->clear();
    return false;
  }
  block->xLow = low.x;
  block->yLow = low.y;
  InterceptOf(order, x0, y0, low, &block->iip, &block->oip);
  if (text) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, " IP%d=%.1f,%.1f", order, block->iip, block->oip);
    *text = Trimmed(buffer);
  }
  return true;
}

std::string FormatP1dBText(int analysis, std::span<const int> columns, std::uint32_t code,
                           const DistColumnValue& evaluate) {
  if (analysis != kAnalysisImDistortion || !(code & kDistH1)) return {};
  const std::string never = "Can't calculate P1dB. Never found 1dB point drop.";
  // One point makes no segment, so there is neither a gain nor a drop to find.
  if (columns.size() < 2) return never;
  const std::vector<DistSweepPoint> points = ColumnPoints(columns, InputPowerCode(code), code, evaluate);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!FindLinearPoint(points, &x0, &y0) || !FindDrop(points, y0 - x0, &x1, &y1)) return never;
  char text[128];
  std::snprintf(text, sizeof text, "1dB compression point: P1%s %.1f,%.1f", DbUnit(code), x1, y1);
  return text;
}

std::string FormatInterceptText(int analysis, std::span<const int> columns, std::uint32_t code,
                                const DistColumnValue& evaluate) {
  if (analysis != kAnalysisImDistortion) return {};
  const int order = (code & kDistIm2) ? 2 : 3;
  const std::uint32_t xCode = InputPowerCode(code);
  const std::vector<DistSweepPoint> product = ColumnPoints(columns, xCode, code, evaluate);
  double slope = 0;
  DistSweepPoint low;
  if (!BestProductPair(product, order, &slope, &low)) return {};
  const std::uint32_t fundamentalCode =
      (code & 0x6C0) | (code & (kDistPlusLO | kDistMinusLO)) | kDistH1 | kDistPower;
  const std::vector<DistSweepPoint> fundamental = ColumnPoints(columns, xCode, fundamentalCode, evaluate);
  double x0 = 0, y0 = 0;
  char text[160];
  // A product slope outside the window and a fundamental without a linear segment both end in this
  // message, which shows the product's slope.
  if (!FindLinearPoint(fundamental, &x0, &y0) || !WithinOrder(slope, order)) {
    std::snprintf(text, sizeof text, " IIP%d: Slope (%g) too inaccurate to calculate OIP%d.", order, slope,
                  order);
    return text;
  }
  double iip = 0, oip = 0;
  InterceptOf(order, x0, y0, low, &iip, &oip);
  const char* unit = DbUnit(code);
  std::snprintf(text, sizeof text, " IIP%d=%g%s  OIP%d=%g%s", order, iip, unit, order, oip, unit);
  return Trimmed(text);
}

void StoreInterceptSample(std::vector<InterceptEntry>& table, int j, int a, int caseIndex, std::uint32_t code,
                          const DistColumnValue& evaluate) {
  if (j < 0 || a < 0) return;
  try {
    // Both lists grow to fit the indexes, so samples may arrive in any order and gaps hold default
    // entries. The reference to the entry is taken after this resize, which can move the entries.
    if (static_cast<int>(table.size()) <= j) table.resize(static_cast<std::size_t>(j) + 1);
    InterceptEntry& entry = table[static_cast<std::size_t>(j)];
    if (static_cast<int>(entry.points.size()) <= a) entry.points.resize(static_cast<std::size_t>(a) + 1);
    entry.code = code;
    InterceptSample& s = entry.points[static_cast<std::size_t>(a)];
    // The input is stored in both units, because FindIntercept picks one later by the entry's
    // code.
    evaluate(caseIndex, (code & 0x600) | 0x50, &s.inputDb);
    evaluate(caseIndex, (code & 0x600) | 0x90, &s.inputDbm);
    evaluate(caseIndex, code, &s.value);
  } catch (const std::bad_alloc&) {
    // The table keeps what it had; the sample is not stored.
  }
}

}  // namespace orvx
