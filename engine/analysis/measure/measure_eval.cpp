#include "engine/analysis/measure/measure_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/math/guarded_math.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kDivideByZero = 15102;
// Bounds a little outside the window, so that a point written exactly at a
// window end is inside it whatever its last digit.
constexpr double kLowFactor = 0.999999999999;
constexpr double kHighFactor = 1.00000000000001;

double LogAxis(double x) { return x == 0 ? -50.0 : std::log10(std::fabs(x)); }

void StoreResult(MeasureStatement& m, int branch, double value) {
  if (branch < 0) return;
  if (m.results.size() <= static_cast<std::size_t>(branch))
    m.results.resize(static_cast<std::size_t>(branch) + 1);
  m.results[static_cast<std::size_t>(branch)] = {value, 0.0};
}

bool Rises(int crossing) { return crossing == kCrossCross || crossing == kCrossRise; }
bool Falls(int crossing) { return crossing == kCrossCross || crossing == kCrossFall; }

// The running state of a function measurement's walk over the points,
// one point at a time in order.
struct FunctionWalk {
  MeasureEvalContext window;  // the bounds
  int function = 0;
  double x0 = 0;
  // Spans run from the window's start towards its end: over a sweep run
  // downwards they are measured the other way (by 1.0 upwards, exact).
  double toward = 1;
  double prev = 0, result = 0, yprev = 0, xprev = 0, high = 0, low = 0;
  double lastX = 0, lastY = 0;
  bool any = false, havePrevious = false;

  __attribute__((always_inline)) void Step(double x, double y) {
    const bool inside = window.InWindow(x);
    const bool firstInside = inside && !any;
    // The average and RMS start from the value at the window's start: the
    // first point's own value, or the line from the point before it.
    if (firstInside && (function == kMeasureAvg || function == kMeasureRms)) {
      double start = y;
      if (x != x0 && havePrevious && lastX != x) start = lastY + (x0 - lastX) / (x - lastX) * (y - lastY);
      yprev = function == kMeasureRms ? start * start : start;
    }
    havePrevious = true;
    lastX = x;
    lastY = y;
    if (!inside) return;
    switch (function) {
      case kMeasureAvg:
        if (x == x0) {
          prev = x;
        } else {
          const double span = std::max(toward * (prev - x0), 0.0);
          const double width = toward * (x - x0);
          result = ((y + yprev) * 0.5 * (width - span) + span * result) / width;
          yprev = y;
          prev = x;
        }
        break;
      case kMeasureRms:
        // The window's start only sets where the trapezoids begin (a sweep
        // through X = 0 keeps the point there).
        if (x == x0) {
          prev = x;
        } else {
          const double q = y * y;
          const double span = std::max(toward * (prev - x0), 0.0);
          const double width = toward * (x - x0);
          const double g = (q + yprev) * 0.5 * (width - span) + result * result * span;
          result = (g >= 0 && x != x0) ? std::sqrt(g / width) : 0;
          yprev = q;
          prev = x;
        }
        break;
      case kMeasureInteg:
        if (any) result += (y + yprev) * 0.5 * (x - xprev);
        yprev = y;
        xprev = x;
        break;
      default:  // MIN, MAX, PP
        if (!any || y > high) high = y;
        if (!any || y < low) low = y;
        result = function == kMeasureMax ? high : function == kMeasureMin ? low : high - low;
        break;
    }
    any = true;
  }
  // A run of stored points, with the state in a copy of its own (kept in
  // registers over the run).
  void Run(const double* xs, const double* ys, int n) {
    FunctionWalk w = *this;
    for (int k = 0; k < n; ++k) w.Step(xs[k], ys[k]);
    *this = w;
  }
};

}  // namespace

double InterpolateX(double x0, double y0, double x1, double y1, double y, bool logX) {
  if (y0 == y1) {
    if (!logX) return 0.5 * (x0 + x1);
    return std::pow(10.0, 0.5 * (LogAxis(x0) + LogAxis(x1)));
  }
  const double t = (y - y0) / (y1 - y0);
  if (!logX) return x0 + t * (x1 - x0);
  const double l0 = LogAxis(x0), l1 = LogAxis(x1);
  return std::pow(10.0, l0 + t * (l1 - l0));
}

double InterpolateAt(double x0, double f0, double x1, double f1, double x, bool logX) {
  const double a = logX ? LogAxis(x0) : x0;
  const double b = logX ? LogAxis(x1) : x1;
  const double c = logX ? LogAxis(x) : x;
  if (a == b) return 0.5 * (f0 + f1);
  return f0 + (c - a) / (b - a) * (f1 - f0);
}

int EvalFunction(MeasureStatement& m, MeasureEvalContext& c) {
  MeasurePointSource& s = *c.source;
  const double start = s.SweepStart(), end = s.SweepEnd();
  c.ascending = end >= start;
  c.fromGiven = !m.from.empty();
  c.toGiven = !m.to.empty();
  c.from = start;
  c.to = end;
  if (c.fromGiven)
    if (int rc = s.Constant(m, m.from, &c.from)) return rc;
  if (c.toGiven)
    if (int rc = s.Constant(m, m.to, &c.to)) return rc;
  // The bounds lie a little outside the window whichever way the sweep
  // runs and whatever the sign, so that a point written exactly at a window
  // end is inside it.
  // A transient puts a breakpoint on each bound, but only to its time unit
  // (a billionth of the run): the bounds take that in too.
  const double outward = c.ascending ? 1.0 : -1.0;
  const double tolerance = std::max(s.BoundTolerance(), 0.0);
  c.lowBound = c.from - outward * std::max(std::fabs(c.from) * (1 - kLowFactor), tolerance);
  c.highBound = c.to + outward * std::max(std::fabs(c.to) * (kHighFactor - 1), tolerance);
  s.ResetRunning(m, m.expression);

  if (m.function == kMeasureParam) {
    double y = 0;
    int rc = s.ValueAt(m, m.expression, c.firstPoint, &y);
    StoreResult(m, c.branch, y);
    return rc;
  }
  FunctionWalk w;
  w.window = c;
  w.function = m.function;
  w.x0 = c.from;
  w.toward = c.ascending ? 1.0 : -1.0;
  w.prev = w.x0;
  int rc = 0;
  // Values stored as they are read come a block at a time; the rest (and
  // all of them once a block cannot be had) point by point.
  bool runs = true;
  for (int j = c.firstPoint; j <= c.lastPoint;) {
    if (runs) {
      const double* ys = nullptr;
      const double* xs = nullptr;
      if (const int n = s.StoredRun(m, m.expression, j, c.lastPoint - j + 1, &ys, &xs); n > 0) {
        w.Run(xs, ys, n);
        j += n;
        continue;
      }
      runs = false;
    }
    double y = 0;
    rc = s.ValueAt(m, m.expression, j, &y);
    if (rc) break;
    s.AdvanceRunning(m, m.expression);
    w.Step(s.X(j), y);
    ++j;
  }
  StoreResult(m, c.branch, w.any ? w.result : 0);
  return rc;
}

int FindCrossing(MeasureStatement& m, double* out, int side, MeasureEvalContext& c, bool rise, bool fall) {
  MeasurePointSource& s = *c.source;
  const bool findWhen = m.kind == kMeasureFindWhen;
  const bool atMode = findWhen && m.findCrossing == kCrossAt;
  const bool findMode = findWhen && !m.find.empty();
  const bool slopeMode = findWhen && m.find.empty() && !m.derivative.empty();
  const bool twoCurve = findWhen && m.rightVaries;
  const bool logX = s.LogX();
  const std::string& searched = findWhen ? m.whenLeft : m.sideExpression[side];
  const std::string& findText = findMode ? m.find : m.derivative;
  const std::string& tdText = findWhen ? m.findTd : m.td[side];
  const int n = c.count[side];
  const double v = c.val[side];
  double a = 0;
  *out = 0;
  // A point stored at a sweep's end may miss the value it was swept to by
  // its last digit (a log sweep's first frequency is a power of the step):
  // AT takes that in, as the window bounds do.
  double atSlack = 0;
  if (atMode) {
    if (int rc = s.Constant(m, m.findAt, &a)) return rc;
    atSlack = std::max(std::fabs(a) * (1 - kLowFactor), std::max(s.BoundTolerance(), 0.0));
  } else {
    s.ResetRunning(m, searched);
    if (twoCurve) s.ResetRunning(m, m.whenRight);
  }
  if (findMode || slopeMode) s.ResetRunning(m, findText);

  int found = 0;
  double held = 0;
  int failure = 0;
  double y0 = 0, y1 = 0, r0 = 0, r1 = 0, f0 = 0, f1 = 0;
  auto values = [&](int point, double& y, double& r, double& f) -> int {
    if (!atMode)
      if (int rc = s.ValueAt(m, searched, point, &y)) return rc;
    if (twoCurve)
      if (int rc = s.ValueAt(m, m.whenRight, point, &r)) return rc;
    if (findMode || slopeMode)
      if (int rc = s.ValueAt(m, findText, point, &f)) return rc;
    return 0;
  };
  auto advance = [&] {
    if (!atMode) s.AdvanceRunning(m, searched);
    if (twoCurve) s.AdvanceRunning(m, m.whenRight);
    if (findMode || slopeMode) s.AdvanceRunning(m, findText);
  };
  if (atMode && c.firstPoint == c.lastPoint && c.firstPoint >= 0) {
    // A single stored point: AT finds it there.
    failure = values(c.firstPoint, y0, r0, f0);
    if (!failure && std::fabs(s.X(c.firstPoint) - a) <= atSlack) {
      held = f0;
      found = 1;
    }
  }
  for (int j = c.firstPoint; j < c.lastPoint; ++j) {
    if (j == c.firstPoint) {
      failure = values(j, y0, r0, f0);
      if (failure) break;
      advance();
    } else {
      y0 = y1;
      r0 = r1;
      f0 = f1;
    }
    failure = values(j + 1, y1, r1, f1);
    if (failure) break;
    const double x0 = s.X(j), x1 = s.X(j + 1);
    bool crossed = true;
    double p = 0;
    if (!atMode) {
      const double l0 = twoCurve ? r0 : v, l1 = twoCurve ? r1 : v;
      crossed = (rise && y0 <= l0 && y1 >= l1) || (fall && y0 >= l0 && y1 <= l1);
    }
    if (crossed) {
      if (atMode) {
        // Either way the sweep runs; the value read no further out than
        // the stored points.
        const double lo = std::min(x0, x1), hi = std::max(x0, x1);
        crossed = lo - atSlack <= a && a <= hi + atSlack;
        p = std::clamp(a, lo, hi);
      } else if (twoCurve) {
        const double X0 = logX ? LogAxis(x0) : x0, X1 = logX ? LogAxis(x1) : x1;
        if (X1 == X0) {
          failure = kDivideByZero;
          break;
        }
        const double sr = (r1 - r0) / (X1 - X0), sy = (y1 - y0) / (X1 - X0);
        if (sr == sy) {
          failure = kDivideByZero;
          break;
        }
        const double P = ((y1 - sy * X1) - (r1 - sr * X1)) / (sr - sy);
        p = logX ? limited_exp(P * std::log(10.0)) : P;
      } else {
        p = InterpolateX(x0, y0, x1, y1, v, logX);
      }
    }
    if (crossed && !tdText.empty() && p < c.td[side]) crossed = false;
    if (crossed) {
      if (findMode)
        held = InterpolateAt(x0, f0, x1, f1, p, logX);
      else if (slopeMode)
        held = (f1 - f0) / (x1 - x0);
      else
        held = p;
      ++found;
      if (atMode) break;
    }
    if (!atMode && n != kMeasureCountLast && found == n) break;
    advance();
  }
  const bool success = atMode ? found > 0 : (found == n || (n == kMeasureCountLast && found > 0));
  if (success) {
    *out = held;
    return 0;
  }
  if (failure) {
    if (n == kMeasureCountLast && found > 0) *out = held;
    return failure;
  }
  if (!m.silent) s.ReportNeverMet(m);
  return kAlreadyReported;
}

int EvalTrigTarg(MeasureStatement& m, MeasureEvalContext& c) {
  MeasurePointSource& s = *c.source;
  for (int side = 0; side < 2; ++side) {
    if (!(side ? m.targetGiven : m.triggerGiven)) continue;
    if (m.crossing[side] == kCrossAt) {
      s.Constant(m, m.at[side], &c.at[side]);
      continue;
    }
    c.val[side] = 0;
    c.td[side] = 0;
    if (int rc = s.Constant(m, m.val[side], &c.val[side])) return rc;
    if (!m.td[side].empty())
      if (int rc = s.Constant(m, m.td[side], &c.td[side])) return rc;
    if (int rc = s.Count(m, m.count[side], &c.count[side])) return rc;
  }
  double position[2];
  for (int side = 0; side < 2; ++side) {
    const bool given = side ? m.targetGiven : m.triggerGiven;
    if (!given) {
      position[side] = s.X(side ? c.lastPoint : c.firstPoint);
    } else if (m.crossing[side] == kCrossAt) {
      position[side] = c.at[side];
    } else if (int rc = FindCrossing(m, &position[side], side, c, Rises(m.crossing[side]),
                                     Falls(m.crossing[side]))) {
      return rc;
    }
  }
  StoreResult(m, c.branch, position[1] - position[0]);
  return 0;
}

int EvalFindWhen(MeasureStatement& m, MeasureEvalContext& c) {
  MeasurePointSource& s = *c.source;
  c.val[0] = 0;
  c.td[0] = 0;
  c.count[0] = 1;
  if (m.findCrossing != kCrossAt) {
    if (!m.rightVaries)
      if (int rc = s.Constant(m, m.whenRight, &c.val[0])) return rc;
    if (!m.findTd.empty())
      if (int rc = s.Constant(m, m.findTd, &c.td[0])) return rc;
    if (int rc = s.Count(m, m.findCount, &c.count[0])) return rc;
  }
  double value = 0;
  int rc = FindCrossing(m, &value, 0, c, Rises(m.findCrossing), Falls(m.findCrossing));
  StoreResult(m, c.branch, value);
  return rc;
}

int EvaluateMeasure(MeasureStatement& m, MeasureEvalContext& c) {
  switch (m.kind) {
    case kMeasureFunction:
      return EvalFunction(m, c);
    case kMeasureTrigTarg:
      return EvalTrigTarg(m, c);
    case kMeasureFindWhen:
      return EvalFindWhen(m, c);
    default:
      return 0;
  }
}

}  // namespace orvx
