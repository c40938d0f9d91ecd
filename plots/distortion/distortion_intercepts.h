// The 1 dB compression point and the second- and third-order intercept
// points of an intermodulation run whose input level is swept: the
// small-signal point of the fundamental, where it falls 1 dB below its
// line, and where the fundamental's line of slope 1 meets a product's line
// of slope 2 or 3. Everything works in dB or dBm on both axes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orvx {

// One point of a sweep: input power and output level (dB or dBm).
struct DistSweepPoint {
  double x = 0, y = 0;
};

// The small-signal point of a fundamental sweep: of the consecutive pairs
// with slope 0.9 to 1.1 (equal inputs count as slope 1) the one closest to
// 1 gives its first point. False when no pair counts.
bool FindLinearPoint(std::span<const DistSweepPoint> points, double* x0, double* y0);

// The compression point on the plot: "P1%s %.1f,%.1f" with "dB" (yCode
// has 0x40) or "dBm", and the point; empty without a linear point or a
// drop of 1 dB.
std::string FormatP1dB(std::span<const DistSweepPoint> points, std::uint32_t yCode, double* x1, double* y1);

// Intercept samples of a product curve in one column: per sweep point the
// input power in dB and in dBm and the product's value.
struct InterceptSample {
  double inputDb = 0, inputDbm = 0, value = 0;
};
struct InterceptEntry {
  std::uint32_t code = 0;
  std::vector<InterceptSample> points;
};
// Where the product line leaves (x_low, y_low) and meets the fundamental.
struct InterceptBlock {
  double xLow = 0, yLow = 0, iip = 0, oip = 0;
};
// The product of order 2 (IM2 in the code) or 3; true and the block (and
// " IP%d=%.1f,%.1f" in text when given) when the best slope lies within
// 0.2 of the order and the fundamental has a linear point.
bool FindIntercept(const InterceptEntry& entry, std::span<const DistSweepPoint> fundamental,
                   std::string* text, InterceptBlock* block);

// Values of the numeric output over a list of run cases (columns in sweep
// order): evaluate(column, code, &value) is false when not available.
using DistColumnValue = std::function<bool(int column, std::uint32_t code, double* value)>;
// "1dB compression point: P1%s %.1f,%.1f" of an H1 sweep, or "Can't
// calculate P1dB. Never found 1dB point drop."; empty for other codes.
std::string FormatP1dBText(int analysis, std::span<const int> columns, std::uint32_t code,
                           const DistColumnValue& evaluate);
// " IIP%d=%g%s  OIP%d=%g%s" of an IM2 or IM3 sweep, the slope message when
// the best slope is too far from the order, empty without a product pair.
std::string FormatInterceptText(int analysis, std::span<const int> columns, std::uint32_t code,
                                const DistColumnValue& evaluate);

// Records an intercept sample: entry j of the table and its point a are
// made when missing (nothing is stored when memory runs out); the three
// values come from evaluate for the case with the codes
// (code & 0x600) | 0x50, (code & 0x600) | 0x90 and code.
void StoreInterceptSample(std::vector<InterceptEntry>& table, int j, int a, int caseIndex, std::uint32_t code,
                          const DistColumnValue& evaluate);

}  // namespace orvx
