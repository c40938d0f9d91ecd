/*
 * Finds where a stored curve column reaches a given level and returns the value of a second column
 * there, together with a point index. PointAtX builds the request from a document's curve, while
 * FindLevelCrossingFrom takes a ready request and may first move its start forward by bisection;
 * both end in FindLevelCrossing. That function picks a segment, then takes a stored value, a
 * linear or logarithmic interpolation, or a polynomial through nearby points. Data is read through
 * a ColumnReader, so the search itself does not depend on the document.
 */
#include "plots/numeric_output/level_crossing.h"

#include <algorithm>
#include <cmath>

#include "core/math/guarded_math.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

// Zero maps to -50, which keeps the interpolation finite, and the sign is dropped: 100 and -100
// both give 2.
double Log10OrFloor(double v) { return v == 0 ? -50.0 : std::log10(std::fabs(v)); }

// Relative closeness of two values of the same sign.
bool Close(double a, double b, double tolerance) {
  // Equality comes first so that two zeros count as close; the scale test below would reject them.
  if (a == b) return true;
  if ((a < 0) != (b < 0)) return false;
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return scale > 0 && std::fabs(a - b) / scale < tolerance;
}

}  // namespace

// The reader keeps a reference to the document and must not outlive it.
ColumnReader DocumentColumns(CAPDoc& document, CThread* context) {
  return
      [&document, context](int column, int index) { return *document.GetPointValue(context, column, index); };
}

double LinearInterpolateAt(double y1, double y2, double x, double x1, double x2) {
  const double dx = x2 - x1;
  // A segment without width gives the mean of its ends, so 2 and 4 give 3. Otherwise x is not
  // clamped, and a value outside the segment extrapolates.
  if (dx == 0 || std::isnan(dx)) return 0.5 * (y1 + y2);
  return y1 + (y2 - y1) * (x - x1) / dx;
}

// Mind the argument order: the right-hand point comes before the left-hand one, unlike in
// LinearInterpolateAt. With log X, x = 10 between 1 and 100 lies halfway; with log Y, halfway
// between 1 and 100 gives 10.
double InterpolateLinLog(int flags, double y2, double y1, double x, double x2, double x1) {
  if (flags & kInterpolateLogX) {
    x = Log10OrFloor(x);
    x1 = Log10OrFloor(x1);
    x2 = Log10OrFloor(x2);
  }
  if (!(flags & kInterpolateLogY)) return LinearInterpolateAt(y1, y2, x, x1, x2);
  if ((x == x2 && y2 == 0) || (x == x1 && y1 == 0) || (y1 == 0 && y2 == 0)) return 1e-50;
  const double l = LinearInterpolateAt(Log10OrFloor(y1), Log10OrFloor(y2), x, x1, x2);
  return limited_exp(l * std::log(10.0));
}

int PolynomialInterpolate(const double* xs, const double* ys, int n, double x, double* out) {
  if (n < 1 || n > 8) return 1;
  double p[8];
  for (int i = 0; i < n; ++i) p[i] = ys[i];
  for (int m = 1; m < n; ++m)
    for (int i = 0; i < n - m; ++i) {
      const double d = xs[i] - xs[i + m];
      if (d == 0 || std::isnan(d)) return 1;
      p[i] = ((x - xs[i + m]) * p[i] + (xs[i] - x) * p[i + 1]) / d;
    }
  *out = p[0];
  return std::isfinite(p[0]) ? 0 : 1;
}

int InterpolationOrder(CAPDoc& document) {
  CThread* first = document.ownerDoc ? GetDocThread(document.ownerDoc) : nullptr;
  if (!first) return 3;
  int order = first->options.INTERPOLATION_ORDER;
  // An order outside 1-5 becomes 2, and digital nodes limit it to 2: a setting of 4 then gives 2,
  // a setting of 1 stays.
  if (order < 1 || order > 5) order = 2;
  if (first->digitalNodeCount > 0) order = std::min(order, 2);
  return order;
}

// Bit 0 stands for a logarithmic X axis and bit 1 for Y. A log X with linear Y gives 1, or 2 when
// swapped.
int CurveLogAxesCode(const PlotWaveform& curve, bool swapped) {
  const int x = curve.axisLinear[0] ? 0 : 1;
  const int y = curve.axisLinear[1] ? 0 : 1;
  return swapped ? (y | (x << 1)) : (x | (y << 1));
}

int FindLevelCrossing(const ColumnReader& columns, const LevelCrossingRequest& r, double* value, int* found) {
  if (found) *found = 1;
  const int start = r.start;
  const int last = std::max(r.last, start);
  const double level = r.level;
  auto S = [&](int i) { return columns(r.searchColumn, i); };
  auto V = [&](int i) { return columns(r.valueColumn, i); };
  double y0 = S(start);
  // A single point at or below the level counts as found. One above it falls through to the end of
  // the search, which returns the same value but sets found to 0.
  if (start == last && !(y0 > level)) {
    *value = V(start);
    return start;
  }
  // A column swept downwards has its range's start at its high end: a
  // level above the first value lies before the range, one below the last
  // value beyond it.
  const bool falling = start < last && S(last) < y0;
  auto beforeStart = [&](double first) { return falling ? first < level : first > level; };
  auto notBeyondEnd = [&](double end) { return falling ? !(level < end) : !(level > end); };
  int i = start;
  double y1 = y0;
  double segmentY0 = y0;
  bool useSegment = false;
  if (r.searchColumn == 0 && r.allowOutside && beforeStart(y0) && start < last) {
    // The level lies before the range: extrapolate along the first segment.
    y1 = S(start + 1);
    if (found) *found = 0;
    useSegment = true;
  } else {
    bool crossed = false;
    double a = y0;
    for (int k = start; k < last; ++k) {
      const double b = S(k + 1);
      // Both ends are included, so a level equal to a stored value matches the segment that ends
      // there. For 0, 1, 2 and level 1 the first crossing returns index 0 with the value of point
      // 1; with the last-crossing flag it returns index 1.
      if ((level >= a && level <= b) || (level <= a && level >= b)) {
        crossed = true;
        i = k;
        segmentY0 = a;
        y1 = b;
        if (!(r.flags & kInterpolateLastCrossing)) break;
      }
      a = b;
    }
    if (crossed) {
      y0 = segmentY0;
      useSegment = true;
    } else {
      if (found) *found = 0;
      // After the scan, a holds the last value. A level past the end gets the last point's value,
      // while one on the near side extends the first segment.
      if ((r.searchColumn == 0 || r.allowOutside) && notBeyondEnd(a) && start < last) {
        i = start;
        y0 = S(start);
        y1 = S(start + 1);
        useSegment = true;
      } else {
        *value = V(last);
        return last;
      }
    }
  }
  if (!useSegment || i >= last) {
    *value = V(i);
    return i;
  }
  // Exact hits return the stored value, free of the rounding that interpolation would add.
  if (level == y0) {
    *value = V(i);
    return i;
  }
  if (level == y1) {
    *value = y0 == y1 ? V(i) : V(i + 1);
    return i;
  }
  // Despite the mode's name, the left point's value holds across the segment until the level
  // practically equals the right end.
  if (r.mode == kCrossingNearestPoint) {
    const double tolerance = i + 1 == last ? 1e-14 : 1e-15;
    *value = Close(level, y1, tolerance) ? V(i + 1) : V(i);
    return i;
  }
  if (!r.orderBase) {
    *value = InterpolateLinLog(r.flags, V(i + 1), V(i), level, y1, y0);
    return i;
  }
  // Polynomial through nearby points, lowering the order until it works.
  const int nl = std::max(0, std::min(3, i + 1 - *r.orderBase));
  const int nr = std::max(0, std::min(3, last - i));
  // The window takes points on both sides of the crossing. Order 3 at i = 10 uses points 9 to 12
  // if both sides have enough; near an end fewer are taken. Coinciding xs make the fit fail, and
  // the next lower order is tried.
  for (int order = r.order; order >= 1; --order) {
    int left = 1, right = 1;
    if (order >= 5 && nl >= 3 && nr >= 3) {
      left = 3;
      right = 3;
    } else if (order >= 4 && nl >= 3 && nr >= 2) {
      left = 3;
      right = 2;
    } else if (order >= 3 && nl >= 2 && nr >= 2) {
      left = 2;
      right = 2;
    } else if (order >= 2 && nl >= 2 && nr >= 1) {
      left = 2;
      right = 1;
    }
    double xs[6], ys[6];
    int n = 0;
    for (int k = i + 1 - left; k <= i + right; ++k, ++n) {
      xs[n] = S(k);
      ys[n] = V(k);
    }
    if (PolynomialInterpolate(xs, ys, n, level, value) == 0) return i;
  }
  return i;
}

// Needs a column that runs in one direction. The start moves up only to points the level lies
// strictly beyond, so the crossing stays ahead of it. For values equal to their index, range 0-100
// and level 37, it returns 34.
int BisectStart(const ColumnReader& columns, double level, int low, int high, int column) {
  const bool falling = high > low && columns(column, high) < columns(column, low);
  while (high >= low && high - low + 1 >= 5) {
    const int m = low + (high - low) / 2;
    const double v = columns(column, m);
    if (falling ? level < v : level > v)
      low = m;
    else
      high = m;
  }
  return low;
}

int FindLevelCrossingFrom(const ColumnReader& columns, const PlotWaveform& curve, int branch,
                          LevelCrossingRequest request, double* value, int* found, bool monotonic) {
  const int first = branch >= 0 && static_cast<std::size_t>(branch) < curve.firstPoint.size()
                        ? curve.firstPoint[static_cast<std::size_t>(branch)]
                        : 0;
  // Bisection is limited to searches from the branch's first point; a later start is scanned from
  // where it is. The request is a copy, so the caller's start and allowOutside stay unchanged.
  if (request.start == first && monotonic)
    request.start = BisectStart(columns, request.level, request.start, request.last, request.searchColumn);
  request.allowOutside = monotonic;
  return FindLevelCrossing(columns, request, value, found);
}

int PointAtX(CAPDoc& document, int curve, double x, int start, double* value, int* found) {
  if (found) *found = 0;
  if (curve < 0 || curve >= document.recordCount || !document.plotRecords) return -1;
  const PlotWaveform& c = document.plotRecords[curve];
  // Like a bad curve number, a curve without points returns -1 and leaves value untouched.
  if (c.currentPoint < 0) return -1;
  const ColumnReader columns = DocumentColumns(document, nullptr);
  LevelCrossingRequest request;
  request.level = x;
  request.mode = c.digital ? kCrossingNearestPoint : kCrossingInterpolate;
  request.searchColumn = c.xColumn;
  request.valueColumn = c.yColumn;
  request.last = c.currentPoint;
  request.start = std::clamp(start, 0, c.currentPoint);
  request.flags = CurveLogAxesCode(c, false);
  // Outside the stored range only an X that never falls extrapolates.
  bool monotonic = true;
  // Checks from the clamped start onwards, not from the first point. Equal neighbours pass; one
  // falling step ends the scan.
  for (int i = request.start + 1; i <= c.currentPoint && monotonic; ++i)
    monotonic = columns(c.xColumn, i) >= columns(c.xColumn, i - 1);
  request.allowOutside = monotonic;
  double y = 0;
  const int point = FindLevelCrossing(columns, request, &y, found);
  if (value) *value = y;
  return point;
}

}  // namespace orvx
