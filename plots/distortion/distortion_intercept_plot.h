// What the distortion plot shows of the compression and intercept points:
// the P1dB and intercept labels of its power sweeps and the extrapolated
// lines of the fundamental and the products, in plot values. The window
// layer turns labels into text tags and lines into pixels (clipped to the
// plot); nothing here draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plots/distortion/distortion_intercepts.h"

namespace orvx {

// One curve of a distortion plot: its X and Y measure codes, whether it is
// hidden, its points per column (a column is a case group, points in sweep
// order) and its intercept samples per column.
struct DistSweepRecord {
  std::uint32_t xCode = 0, yCode = 0;
  bool hidden = false;
  std::vector<std::vector<DistSweepPoint>> columns;
  std::vector<InterceptEntry> samples;
};

// Not hidden, X the input power, Y a power, both in dB or both in dBm.
bool IsDistPowerSweepRow(const DistSweepRecord& record);

inline constexpr unsigned kP1dBTagFlags = 0x3000;
inline constexpr unsigned kInterceptTagFlags = 0x1000;

struct DistLabel {
  std::string text;
  double x = 0, y = 0;
  int column = 0;
  unsigned tagFlags = 0;
};

// The P1dB labels of an H1 power sweep, one per column that compresses.
std::vector<DistLabel> P1dBLabels(int analysis, const DistSweepRecord& curve, bool showP1dB);
// The intercept labels of product curve `curve` of the plot; the
// fundamental is the plot's first H1 power sweep with the same unit.
std::vector<DistLabel> InterceptLabels(int analysis, const std::vector<DistSweepRecord>& plot, int curve,
                                       bool showIP2, bool showIP3);

struct DistLine {
  int curve = -1, column = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // extended past its end point
};
struct InterceptLineSet {
  std::vector<DistLine> lines;
  // The intercepts the lines went to (the last column's), -1 when none.
  int ip2Curve = -1, ip3Curve = -1;
  double iip2 = 0, oip2 = 0, iip3 = 0, oip3 = 0;
};
// The lines of one plot: the fundamental's line of slope 1 to the nearer
// intercept (or across the sweep), the products' lines to theirs.
InterceptLineSet InterceptLines(int analysis, const std::vector<DistSweepRecord>& plot, bool showIP2,
                                bool showIP3);

}  // namespace orvx
