// Where a stored column of a run reaches a level, and another column's
// value there: the one search the numeric output's sampled tables, the
// cursors and the waveform functions share. Columns are read through a
// reader, so the search works on a plot document's store or on plain arrays.
#pragma once

#include <functional>

namespace orvx {

class CAPDoc;
class CThread;
struct PlotWaveform;

// Interpolation flags.
inline constexpr int kInterpolateLogX = 0x1;  // on log10 of the searched column
inline constexpr int kInterpolateLogY = 0x2;  // on log10 of the value, power taken again
inline constexpr int kInterpolateLastCrossing = 0x4;

// Search modes.
inline constexpr int kCrossingInterpolate = 0;
inline constexpr int kCrossingNearestPoint = 1;  // a stored value, never interpolated

// The value of data column `column` at stored point `index`.
using ColumnReader = std::function<double(int column, int index)>;

// The reader of a plot document's stored data as the context sees it.
ColumnReader DocumentColumns(CAPDoc& document, CThread* context);

// y on the line through (x1, y1) and (x2, y2) at x; the mean of y1 and y2
// when x2 - x1 is 0 or not a number.
double LinearInterpolateAt(double y1, double y2, double x, double x1, double x2);
// Interpolation between (x1, y1) and (x2, y2) by the flags: with
// kInterpolateLogX on log10 |x| (-50 for 0); with kInterpolateLogY on
// log10 |y| (1e-50 for a zero end met exactly, or both ends 0).
double InterpolateLinLog(int flags, double y2, double y1, double x, double x2, double x1);
// Neville's scheme through the n points (xs[i], ys[i]) at x. Non-zero when
// two points share an X value (no polynomial).
int PolynomialInterpolate(const double* xs, const double* ys, int n, double x, double* out);

// The run option INTERPOLATION_ORDER (1-5) of the document's first context,
// 2 when unset; 3 without a context; at most 2 with digital nodes.
int InterpolationOrder(CAPDoc& document);
// Bits 0 and 1 from the curve's axes (X, Y not linear); swapped trades them.
int CurveLogAxesCode(const PlotWaveform& curve, bool swapped);

struct LevelCrossingRequest {
  double level = 0;
  int mode = kCrossingInterpolate;
  int searchColumn = 0;
  int valueColumn = 0;
  int last = 0;   // highest index the search may use
  int start = 0;  // first index of the range
  int flags = 0;
  bool allowOutside = false;
  const int* orderBase = nullptr;  // polynomial interpolation from this index on; null: two-point
  int order = 2;                   // the interpolation order (used with orderBase)
};

// The value of the value column where the search column reaches the level,
// in `*value`; the index of the segment used is returned. *found (when
// given) is 0 when the level was not met inside the range.
int FindLevelCrossing(const ColumnReader& columns, const LevelCrossingRequest& request, double* value,
                      int* found);

// Bisects [low, high] of a rising or falling column down to fewer than 5
// points: the start from which a search for the level may begin.
int BisectStart(const ColumnReader& columns, double level, int low, int high, int column);

// A search from the curve's first stored point of the branch: bisects first
// when start is that point and the curve's X is monotonic, which also
// allows extrapolation outside the range.
int FindLevelCrossingFrom(const ColumnReader& columns, const PlotWaveform& curve, int branch,
                          LevelCrossingRequest request, double* value, int* found, bool monotonic = true);

// The stored point of curve `curve` under X value x, searched from point
// `start`: a digital curve's nearest stored point (its state in *value),
// else the segment where the curve's X reaches x (the interpolated Y in
// *value). What the plot tooltips and the read-out under the mouse show.
int PointAtX(CAPDoc& document, int curve, double x, int start, double* value, int* found);

}  // namespace orvx
