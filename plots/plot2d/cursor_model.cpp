/*
 * Computes cursor destinations from plain columns of points without touching a view or document.
 * FindCursorTarget is the entry for key moves: it finds the branch of the start point, then steps,
 * walks to a turn or scans for an extreme, calling itself when an up or down key must land on
 * another branch first. NextInCursorX works on axis limits alone, while the crossing search and
 * the clamp work on the stored points. Nothing is kept between calls, so the caller passes the
 * current point or X each time.
 */
#include "plots/plot2d/cursor_model.h"

#include <algorithm>
#include <cmath>

#include "core/commands/command_ids.h"
#include "core/math/guarded_math.h"

namespace orvx {

namespace {

// The smaller of the two sizes, so an index below it is valid in both branch arrays even when they
// differ in length.
int BranchCount(const CursorCurveData& c) {
  return static_cast<int>(std::min(c.branchStart.size(), c.branchEnd.size()));
}
bool BranchEmpty(const CursorCurveData& c, int b) { return c.branchEnd[b] < c.branchStart[b]; }
// Limited to the branch end, so a branch shorter than the skipped lead still yields one of its own
// points.
int FirstUsable(const CursorCurveData& c, int b) {
  return std::min(c.branchStart[b] + c.leadingPoints, c.branchEnd[b]);
}

// The point of greatest (high) or least Y from first to last, the first one
// on ties.
int ExtremePoint(const CursorCurveData& c, int first, int last, bool high) {
  // Needs first to be a valid index; when last is not beyond it, the result is first itself.
  int best = first;
  for (int i = first + 1; i <= last; ++i)
    if (high ? c.y[i] > c.y[best] : c.y[i] < c.y[best]) best = i;
  return best;
}

// The point of branch b whose X is nearest to xs.
int NearestXInBranch(const CursorCurveData& c, int b, double xs) {
  const int first = c.branchStart[b], last = c.branchEnd[b];
  bool increased = false;
  for (int i = first; i < last; ++i) {
    const double a = c.x[i], w = c.x[i + 1];
    if (w > a) increased = true;
    // The first enclosing segment in index order wins, and a tie keeps its earlier point. With X =
    // 1, 2, 4, a target of 3 gives index 1 and 3.5 gives index 2.
    if (std::min(a, w) <= xs && xs <= std::max(a, w))
      return std::fabs(w - xs) < std::fabs(a - xs) ? i + 1 : i;
  }
  // No pair encloses xs: the end on xs's side.
  const int smallEnd = increased ? first : last, largeEnd = increased ? last : first;
  // Without an enclosing pair all X of the branch lie on one side of xs, so comparing with the
  // first point decides the side. For X = 5, 3, 1 and xs = 0, nothing increased, so the small end
  // is the last point.
  return xs < c.x[first] ? smallEnd : largeEnd;
}

// The steepness without its sign; a vertical step counts as 0 to avoid dividing by zero.
double SlopeBetween(const CursorCurveData& c, int a, int b) {
  const double dx = c.x[b] - c.x[a];
  return dx == 0 ? 0 : std::fabs((c.y[b] - c.y[a]) / dx);
}

// The walk of PEAK, VALLEY and INFLECTN from s in direction d.
int WalkToExtremum(const CursorCurveData& c, int b, int s, int d, int mode) {
  // Compares each value with the one before it in walking direction and stops where a climb turns
  // into a fall (the reverse for a valley). Y = 0, 1, 3, 2 walked right from index 0 returns index
  // 2. Equal neighbours leave the state alone, so a flat top is still found, at its far end.
  const int first = c.branchStart[b], last = c.branchEnd[b];
  const bool inflection = mode == kCmdCursorModeInflection;
  const bool valley = mode == kCmdCursorModeValley;
  // For inflection the value is the slope of the segment just crossed, so the turn found is the
  // far end of the steepest segment: Y = 0, 1, 5, 6 at unit X spacing has slopes 1, 4, 1 and gives
  // index 2.
  auto value = [&](int i, int from) { return inflection ? SlopeBetween(c, from, i) : c.y[i]; };
  int state = 0;  // 1 rising, -1 falling
  bool wrapped = false;
  // A slope needs two points, so the first one met serves only as the reference for the next.
  bool havePrev = !inflection;
  double prev = inflection ? 0 : c.y[s];
  int i = s + d;
  for (int guard = 0; guard <= 2 * (last - first + 2); ++guard) {
    if (i < first || i > last) {
      const int limit = i - d;
      // A branch end reached while still climbing (falling for a valley) counts as the extremum,
      // since no later point can show the turn.
      if ((!valley && state == 1) || (valley && state == -1)) return limit;
      if (wrapped) break;
      wrapped = true;
      // The state is cleared because a rise before the jump to the other end says nothing about
      // the points after it.
      state = 0;
      i = d > 0 ? first + 1 : last - 1;
      havePrev = !inflection;
      prev = inflection ? 0 : c.y[i - d];
      // A branch of one point has no neighbour to walk to and goes to the fallback below.
      if (i < first || i > last) break;
    }
    const double v = value(i, i - d);
    if (havePrev) {
      if (v > prev) {
        if (valley && state == -1) return i - d;
        state = 1;
      } else if (v < prev) {
        if (!valley && state == 1) return i - d;
        state = -1;
      }
    }
    prev = v;
    havePrev = true;
    if (wrapped && i == s) break;
    i += d;
  }
  // Back at the start without a turn.
  if (mode == kCmdCursorModePeak) return ExtremePoint(c, first, last, true);
  if (mode == kCmdCursorModeValley) return ExtremePoint(c, first, last, false);
  return s;
}

}  // namespace

int CursorBranchOfPoint(const CursorCurveData& curve, int point) {
  for (int b = 0; b < BranchCount(curve); ++b)
    if (!BranchEmpty(curve, b) && point >= curve.branchStart[b] && point <= curve.branchEnd[b]) return b;
  return -1;
}

int NextCursorBranch(const CursorCurveData& curve, int branch, int step) {
  const int n = BranchCount(curve);
  if (n <= 0) return branch;
  for (int k = 1; k < n; ++k) {
    // The second remainder brings negative values back into range: branch 0, step -1 and n = 3
    // give -1, then 2.
    const int b = ((branch + step * k) % n + n) % n;
    if (!BranchEmpty(curve, b)) return b;
  }
  return branch;
}

int FindCursorTarget(const CursorCurveData& curve, int start, int key, int mode) {
  const int b = CursorBranchOfPoint(curve, start);
  if (b < 0) return -1;
  const int d = key == kCmdCursorKeyLeft ? -1 : key == kCmdCursorKeyRight ? 1 : 0;
  const int e = key == kCmdCursorKeyUp ? 1 : key == kCmdCursorKeyDown ? -1 : 0;
  const int last = curve.branchEnd[b];
  switch (mode) {
    case kCmdCursorNext: {
      if (e != 0) return NearestXInBranch(curve, NextCursorBranch(curve, b, e), curve.x[start]);
      // Steps wrap inside the branch and pass over its leading points. In a branch 0..100 with 2
      // leading points, right from 100 gives 2 and left from 2 gives 100.
      const int p = start + d;
      if (p > last) return FirstUsable(curve, b);
      if (p < FirstUsable(curve, b)) return last;
      return p;
    }
    case kCmdCursorModePeak:
    case kCmdCursorModeValley:
    case kCmdCursorModeInflection: {
      if (d != 0) return WalkToExtremum(curve, b, start, d, mode);
      if (e == 0) return start;
      // Up and down first go to the nearest X on the neighbouring branch, then one point left, so
      // that the walk to the right can stop on the landing point itself if it is a turn.
      const int moved = FindCursorTarget(curve, start, key, kCmdCursorNext);
      const int back = FindCursorTarget(curve, moved, kCmdCursorKeyLeft, kCmdCursorNext);
      return FindCursorTarget(curve, back, kCmdCursorKeyRight, mode);
    }
    case kCmdCursorModeHigh:
    case kCmdCursorModeLow: {
      const int nb = e != 0 ? NextCursorBranch(curve, b, e) : b;
      return ExtremePoint(curve, curve.branchStart[nb], curve.branchEnd[nb], mode == kCmdCursorModeHigh);
    }
    case kCmdCursorModeGlobalHigh:
    case kCmdCursorGlobalLow: {
      // The global modes scan the columns across branch limits, so the cursor may land in another
      // branch than the one it left.
      const int lastPoint = static_cast<int>(std::min(curve.x.size(), curve.y.size())) - 1;
      const int from = std::min(curve.leadingPoints, lastPoint);
      return ExtremePoint(curve, from, lastPoint, mode == kCmdCursorModeGlobalHigh);
    }
    default:
      return start;
  }
}

double NextInCursorX(double x, double axisMin, double axisMax, bool logarithmic, bool minorLog, int key) {
  if (!logarithmic) {
    const double span = axisMax - axisMin;
    // The step is a hundredth of a power of ten taken from the span: a span of 5 gives 10 and a
    // step of 0.1, a span of 0.05 gives 0.01 and a step of 0.0001.
    double e = -50;
    if (span != 0) {
      const double l = std::log10(std::fabs(span));
      e = l < 0 ? std::floor(l) : std::ceil(l);
    }
    const double step = std::pow(10.0, e) * 0.01;
    // Snapping to the grid comes before the move: with step 0.1, right from 0.234 goes to 0.2 and
    // then 0.3.
    double q = std::round(x / step);
    if (key == kCmdCursorKeyLeft) q -= 1;
    if (key == kCmdCursorKeyRight) q += 1;
    return q * step;
  }
  // Written as negated comparisons so that NaN limits also leave x where it is.
  if (!(axisMin > 0) || !(axisMax > axisMin)) return x;
  const double top = axisMax * 1.000001;
  // The stops: from the decade at or below the minimum upward in steps of
  // the current decade; without the minor grid only the decades and the
  // last value before the maximum.
  std::vector<double> stops;
  double v = floor_pow10(axisMin);
  double prevDecade = 0;
  for (int guard = 0; guard < 100000 && v <= top; ++guard) {
    // The small factor lets a sum that landed just under a power of ten count as the new decade.
    const double decade = floor_pow10(v * (1 + 1e-9));
    const double next = v + decade;
    const bool newDecade = stops.empty() || std::fabs(decade - prevDecade) > 1e-6 * decade;
    // For an axis of 1 to 500 without the minor grid the stops are 1, 10, 100 and 500; with it
    // they are 1, 2, ... 9, 10, 20 and so on.
    if (minorLog || newDecade || next > top) stops.push_back(v);
    prevDecade = decade;
    v = next;
  }
  double target = x;
  bool found = false;
  if (key == kCmdCursorKeyLeft) {
    for (auto it = stops.rbegin(); it != stops.rend(); ++it)
      if (*it < x) {
        target = *it, found = true;
        break;
      }
    // With no stop below x, a left key takes the smallest stop at or above it.
    if (!found)
      for (double s : stops)
        if (s >= x) {
          target = s, found = true;
          break;
        }
  } else {
    for (double s : stops)
      if (key == kCmdCursorKeyRight ? s > x : s >= x) {
        target = s, found = true;
        break;
      }
  }
  return found && target <= top ? target : x;
}

CursorCrossing FindCursorValueCrossing(const CursorCurveData& curve, double target, int axis, int startOffset,
                                       int branch) {
  CursorCrossing out;
  if (branch < 0 || branch >= BranchCount(curve) || BranchEmpty(curve, branch)) return out;
  const std::vector<double>& v = axis == 1 ? curve.y : curve.x;
  const int first = curve.branchStart[branch], last = curve.branchEnd[branch];
  // The offset counts from the branch's first point and is limited to the branch.
  const int s = std::clamp(first + startOffset, first, last);
  const bool forward = axis != 0 || curve.xNotMonotonic || target > v[s];
  // Whether the segment from point i reaches the target, rising or falling. The last point is
  // compared with itself and so holds only when it equals the target.
  auto holds = [&](int i) {
    const double u = v[i], w = i < last ? v[i + 1] : u;
    return (u > target && target >= w) || (u <= target && target <= w) || u == target;
  };
  auto found = [&](int i) {
    out.point = i;
    const int j = i < last ? i + 1 : i;
    const double u = v[i], w = v[j];
    // The share of the segment before the crossing: from 2 to 6 a target of 3 gives 0.25, so X
    // from 10 to 14 gives 11. A flat segment uses its first point.
    const double f = w == u ? 0 : (target - u) / (w - u);
    out.x = curve.x[i] + f * (curve.x[j] - curve.x[i]);
    out.y = curve.y[i] + f * (curve.y[j] - curve.y[i]);
    return out;
  };
  if (forward) {
    for (int i = s; i <= last; ++i)
      if (holds(i)) return found(i);
    for (int i = first; i < s; ++i)
      if (holds(i)) return found(i);
  } else {
    for (int i = s; i >= first; --i)
      if (holds(i)) return found(i);
    for (int i = last; i > s; --i)
      if (holds(i)) return found(i);
  }
  return out;
}

CursorCrossing ClampCursorToCurve(const CursorCurveData& curve, int point, double x, double y) {
  CursorCrossing out{point, x, y};
  const int n = static_cast<int>(std::min(curve.x.size(), curve.y.size()));
  if (n == 0) return out;
  // Both ends are searched for because X need not be sorted; equal values keep the earliest point.
  int maxPoint = 0, minPoint = 0;
  for (int i = 1; i < n; ++i) {
    if (curve.x[i] > curve.x[maxPoint]) maxPoint = i;
    if (curve.x[i] < curve.x[minPoint]) minPoint = i;
  }
  if (x > curve.x[maxPoint])
    out = {maxPoint, curve.x[maxPoint], curve.y[maxPoint]};
  else if (x < curve.x[minPoint])
    out = {minPoint, curve.x[minPoint], curve.y[minPoint]};
  return out;
}

}  // namespace orvx
