// The 27 functions of the performance table over one curve of one run
// branch, built from the event search, the digital state search and the
// extremes of the counted points; and the margins, which pair a dB curve
// with its phase curve.
#include "circuit/file/performance_functions.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/run_branches.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/expr_plot.h"
#include "expr/eval/evaluate.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/performance/performance_context.h"

namespace orvx {

namespace {

constexpr int kMsgNoCompanionCurve = 5550;
constexpr int kMsgNotDbOrPhaseCurve = 5551;
// A window's ends are widened by these factors so that stored points a
// rounding step off the limits still count; on a negative limit the
// factor widens by the same relative amount instead of narrowing.
constexpr double kWindowLow = 0.999999999999;
constexpr double kWindowHigh = 1.00000000000001;
double WidenedLow(double s) { return s >= 0 ? s * kWindowLow : s * (2 - kWindowLow); }
double WidenedHigh(double e) { return e >= 0 ? e * kWindowHigh : e * (2 - kWindowHigh); }

// What a search found: its point and value.
struct Found {
  int index = 0;
  double x = 0, y = 0, value = 0, other = 0;
};

Found Take(const PerformanceContext& c) { return {c.firstIndex, c.x1, c.y1, c.value, c.other}; }

bool Failed(int code) { return code != 0 && code != kPerfConditionFailed; }
int Merge(int a, int b) {
  return (a == kPerfConditionFailed || b == kPerfConditionFailed) ? kPerfConditionFailed : 0;
}

// Two events: the result is B's value minus A's, the markers A and B.
int Span(PerformanceContext& c, const Found& a, const Found& b, int code) {
  c.value = b.value - a.value;
  c.firstIndex = a.index;
  c.x1 = a.x;
  c.y1 = a.y;
  c.secondIndex = b.index;
  c.x2 = b.x;
  c.y2 = b.y;
  return code;
}

// Analog: A = N-th event of kind a at level la, B = first event of kind b
// at level lb from A.
int AnalogSpan(PerformanceContext& c, int n, int kindA, double la, int kindB, double lb) {
  const int m = c.Neighbours();
  const int ra = c.FindEvent(n, m, kindA, la, -1);
  if (Failed(ra)) return ra;
  const Found a = Take(c);
  const int rb = c.FindEvent(1, m, kindB, lb, a.index);
  if (Failed(rb)) return rb;
  return Span(c, a, Take(c), Merge(ra, rb));
}

// Digital: A = N-th point in the state, B = the first point from A not in it.
int DigitalSpan(PerformanceContext& c, int n, char state) {
  const int ra = c.FindDigitalState(n, state, -1, true);
  if (ra) return ra;
  const Found a = Take(c);
  const int rb = c.FindDigitalState(1, state, a.index, false);
  if (rb) return rb;
  return Span(c, a, Take(c), 0);
}

// The largest or smallest Y (or X) of the counted points of the window;
// the first of equal extremes wins.
int Extreme(PerformanceContext& c, int axis, bool largest, bool giveX) {
  c.ResetResults();
  int best = -1;
  double bestValue = 0;
  for (int p = c.WindowStart(); p <= c.WindowEnd(); ++p) {
    int failed = 0;
    if (!c.TestCondition(p, failed)) {
      if (failed) return failed;
      continue;
    }
    const double v = axis == 0 ? c.X(p) : c.Y(p);
    if (best < 0 || (largest ? v > bestValue : v < bestValue)) {
      best = p;
      bestValue = v;
    }
  }
  if (best < 0) return kPerfNotFound;
  const double x = c.X(best), y = c.Y(best);
  c.firstIndex = c.secondIndex = best;
  c.x1 = c.x2 = x;
  c.y1 = c.y2 = y;
  c.value = giveX ? x : y;
  c.other = giveX ? y : x;
  return 0;
}

int PeakOrValley(PerformanceContext& c, int n, bool peak, bool giveX) {
  const int r = c.FindEvent(n, c.Neighbours(), peak ? kEventPeak : kEventValley, 0, -1);
  if (r == kPerfNotFound && n == 1) return Extreme(c, 1, peak, giveX);
  if (Failed(r)) return r;
  if (giveX) {
    c.value = c.x1;
    c.other = c.y1;
  }
  return r;
}

int Period(PerformanceContext& c, int n) {
  if (c.curve->digital) {
    int r = c.FindDigitalState(n, '1', -1, true);
    if (r) return r;
    const Found a = Take(c);
    if ((r = c.FindDigitalState(1, '0', a.index, true))) return r;
    if ((r = c.FindDigitalState(1, '1', c.firstIndex, true))) return r;
    const Found b = Take(c);
    Span(c, a, b, 0);
    c.other = b.value;
    return 0;
  }
  double sum = 0;
  int counted = 0;
  for (int p = c.WindowStart(); p <= c.WindowEnd(); ++p) {
    int failed = 0;
    if (!c.TestCondition(p, failed)) {
      if (failed) return failed;
      continue;
    }
    sum += c.Y(p);
    ++counted;
  }
  const double level = counted ? sum / counted : 1.0;
  const int r = AnalogSpan(c, n, kEventRising, level, kEventRising, level);
  if (!Failed(r)) c.other = c.x2;
  return r;
}

int Width(PerformanceContext& c, int n, double level) {
  if (c.curve->digital) {
    // The pulse ends at the first '0' point after A; without one it is not
    // found (an 'F' point alone does not end it).
    int r = c.FindDigitalState(n, '1', -1, true);
    if (r) return r;
    const Found a = Take(c);
    if ((r = c.FindDigitalState(1, '0', a.index, true))) return r;
    return Span(c, a, Take(c), 0);
  }
  const int r = AnalogSpan(c, n, kEventRising, level, kEventFalling, level);
  if (r != kPerfNotFound) return r;
  return AnalogSpan(c, n, kEventFalling, level, kEventRising, level);
}

int YLevel(PerformanceContext& c, int n, double xLevel) {
  const int r = c.FindEvent(n, c.Neighbours(), kEventXReaches, xLevel, -1);
  if (Failed(r)) return r;
  if (c.curve->digital) {
    c.value = c.RawY(c.firstIndex);
    c.x1 = c.value;
    c.y2 = c.y1;
  }
  std::swap(c.x1, c.y1);
  std::swap(c.x2, c.y2);
  return r;
}

int Slope(PerformanceContext& c, int n, double xValue) {
  const int r = YLevel(c, n, xValue);
  if (Failed(r) || c.curve->digital) return r;
  const int found = c.firstIndex;
  // Both neighbours must be stored points of the branch.
  const std::size_t b = static_cast<std::size_t>(c.branch);
  if (found - 1 < c.curve->firstPoint[b] || found + 1 > c.curve->lastPoint[b]) return kPerfNotFound;
  c.firstIndex = found - 1;
  c.secondIndex = found + 1;
  c.x1 = c.X(found - 1);
  c.y1 = c.RawY(found - 1);
  c.x2 = c.X(found + 1);
  c.y2 = c.RawY(found + 1);
  if (c.x2 == c.x1) return kPerfNotFound;
  c.value = c.other = (c.y2 - c.y1) / (c.x2 - c.x1);
  return r;
}

// The boundaries of a range scan in index order, widened by one point on
// each side that lies in the same branch; false when they meet.
bool RangeBounds(const PerformanceContext& c, int a, int b, int& low, int& high) {
  low = std::min(a, b);
  high = std::max(a, b);
  if (FindBranchOfPoint(*c.curve, low - 1) == c.branch) --low;
  if (FindBranchOfPoint(*c.curve, high + 1) == c.branch) ++high;
  return low < high;
}

// One boundary of a range: the N-th time the curve reaches the level, or
// for N = 1 the extreme point that stands in.
int RangeBoundary(PerformanceContext& c, int n, bool onX, double level, bool largest, int& index) {
  const int r = onX ? YLevel(c, n, level) : c.FindEvent(n, c.Neighbours(), kEventYReachesPlain, level, -1);
  if (r == kPerfNotFound && n == 1) {
    const int e = Extreme(c, onX ? 0 : 1, largest, false);
    if (e) return e;
  } else if (Failed(r)) {
    return r;
  }
  index = c.firstIndex;
  return 0;
}

// The scan of X_Range (scanX false: candidates are limited in Y, the X
// extremes kept) and of Y_Range (the mirror image).
int RangeScan(PerformanceContext& c, int low, int high, double levelLow, double levelHigh, bool mirror) {
  c.ResetResults();
  const double lo = std::min(levelLow, levelHigh), hi = std::max(levelLow, levelHigh);
  bool any = false;
  double least = 0, most = 0;
  for (int p = low; p < high; ++p) {
    const double xa = c.X(p), ya = c.Y(p), xb = c.X(p + 1), yb = c.Y(p + 1);
    double x = xa, y = ya;
    for (double level : {levelLow, levelHigh}) {
      if (!mirror && std::min(ya, yb) <= level && level <= std::max(ya, yb)) {
        x = LinearInterpolate(xa, xb, level, ya, yb);
        y = level;
      } else if (mirror && std::min(xa, xb) <= level && level <= std::max(xa, xb)) {
        y = LinearInterpolate(ya, yb, level, xa, xb);
        x = level;
      }
    }
    const double limited = mirror ? x : y, kept = mirror ? y : x;
    if (limited < lo || limited > hi) continue;
    if (!any || kept < least) {
      least = kept;
      c.firstIndex = p;
      c.x1 = mirror ? y : x;
      c.y1 = mirror ? x : y;
    }
    if (!any || kept > most) {
      most = kept;
      c.secondIndex = p;
      c.x2 = mirror ? y : x;
      c.y2 = mirror ? x : y;
    }
    any = true;
  }
  if (!any) return kPerfNotFound;
  c.value = std::fabs(most - least);
  if (mirror && c.firstIndex > c.secondIndex) {
    std::swap(c.firstIndex, c.secondIndex);
    std::swap(c.x1, c.x2);
    std::swap(c.y1, c.y2);
  }
  return 0;
}

int XRange(PerformanceContext& c, int n, double yLow, double yHigh) {
  int a = 0, b = 0;
  if (c.curve->digital) {
    int r = c.FindDigitalState(n, 'R', -1, true);
    if (r) return r;
    a = c.firstIndex;
    if ((r = c.FindDigitalState(1, 'R', a, false))) return r;
    b = c.firstIndex;
  } else {
    if (int r = RangeBoundary(c, n, false, yLow, false, a)) return r;
    if (int r = RangeBoundary(c, n, false, yHigh, true, b)) return r;
  }
  int low = 0, high = 0;
  if (!RangeBounds(c, a, b, low, high)) return kPerfNotFound;
  return RangeScan(c, low, high, yLow, yHigh, false);
}

int YRange(PerformanceContext& c, int n, double xLow, double xHigh) {
  if (c.curve->digital) return kPerfNotFound;
  int a = 0, b = 0;
  if (int r = RangeBoundary(c, n, true, xLow, false, a)) return r;
  if (int r = RangeBoundary(c, n, true, xHigh, true, b)) return r;
  int low = 0, high = 0;
  if (!RangeBounds(c, a, b, low, high)) return kPerfNotFound;
  return RangeScan(c, low, high, xLow, xHigh, true);
}

int YDelta(PerformanceContext& c, int n, double xLow, double xHigh) {
  if (c.curve->digital) return kPerfNotFound;
  int ra = YLevel(c, n, xLow);
  if (Failed(ra)) return ra;
  const Found a = Take(c);
  int rb = YLevel(c, n, xHigh);
  if (Failed(rb)) return rb;
  const Found b = Take(c);
  Span(c, a, b, 0);
  c.value = std::fabs(b.value - a.value);
  return Merge(ra, rb);
}

// The window of XMin and XMax from the analysis's first X (the first
// stored point of the branch).
struct Window {
  double start = 0;
  double end = 0;
  bool Holds(double x) const { return WidenedLow(start) <= x && x <= WidenedHigh(end); }
};

Window WindowOf(PerformanceContext& c, double xMin, double xMax) {
  const double first = c.X(c.WindowStart());
  return {std::max(xMin, first), xMax};
}

// Calls f(x, y) for every counted point of the window; 0 or 15055.
template <class F>
int ForWindowPoints(PerformanceContext& c, const Window& w, F&& f) {
  for (int p = c.WindowStart(); p <= c.WindowEnd(); ++p) {
    const double x = c.X(p);
    if (!w.Holds(x)) continue;
    int failed = 0;
    if (!c.TestCondition(p, failed)) {
      if (failed) return failed;
      continue;
    }
    f(p, x, c.Y(p));
  }
  return 0;
}

void WindowResult(PerformanceContext& c, double lastX, double result) {
  c.firstIndex = c.secondIndex = c.WindowEnd();
  c.x1 = c.x2 = lastX;
  c.y1 = c.y2 = result;
  c.value = c.other = result;
}

int Integral(PerformanceContext& c, double xMin, double xMax) {
  const Window w = WindowOf(c, xMin, xMax);
  double area = 0, prevX = 0, prevY = 0, lastX = 0;
  bool started = false;
  const int r = ForWindowPoints(c, w, [&](int, double x, double y) {
    if (started) area += (y + prevY) / 2 * (x - prevX);
    started = true;
    prevX = lastX = x;
    prevY = y;
  });
  if (r) return r;
  WindowResult(c, lastX, area);
  return 0;
}

int Average(PerformanceContext& c, double xMin, double xMax) {
  const Window w = WindowOf(c, xMin, xMax);
  const double s = w.start;
  double prevX = s, prevY = 0, mean = 0, lastX = 0;
  bool added = false;
  const int r = ForWindowPoints(c, w, [&](int, double x, double y) {
    if (x != s) {
      const double held = std::max(prevX - s, 0.0);
      mean = ((y + prevY) / 2 * (x - s - held) + held * mean) / (x - s);
      added = true;
      lastX = x;
    }
    prevX = x;
    prevY = y;
  });
  if (r) return r;
  if (!added) return kPerfNotFound;
  WindowResult(c, lastX, mean);
  return 0;
}

// The running scheme of Average on Y squared. A point at the window start
// adds nothing and only becomes the previous point (as in Average), so a
// window that starts below 0 keeps its interval across X = 0.
int Rms(PerformanceContext& c, double xMin, double xMax) {
  const Window w = WindowOf(c, xMin, xMax);
  const double s = w.start;
  double prevX = s, prevY2 = 0, rms = 0, lastX = 0;
  const int r = ForWindowPoints(c, w, [&](int, double x, double y) {
    const double y2 = y * y;
    if (x != s) {
      const double held = std::max(prevX - s, 0.0);
      const double a = (y2 + prevY2) / 2 * (x - s - held) + rms * rms * held;
      rms = a >= 0 ? std::sqrt(a / (x - s)) : 0;
      lastX = x;
    }
    prevX = x;
    prevY2 = y2;
  });
  if (r) return r;
  WindowResult(c, lastX, rms);
  return 0;
}

int PeakToPeak(PerformanceContext& c, double xMin, double xMax) {
  const Window w = WindowOf(c, xMin, xMax);
  bool any = false;
  double least = 0, most = 0;
  const int r = ForWindowPoints(c, w, [&](int p, double x, double y) {
    if (!any || y < least) {
      least = y;
      c.firstIndex = p;
      c.x1 = x;
      c.y1 = y;
    }
    if (!any || y > most) {
      most = y;
      c.secondIndex = p;
      c.x2 = x;
      c.y2 = y;
    }
    any = true;
  });
  if (r) return r;
  c.value = c.other = any ? most - least : 0;
  return 0;
}

// ---- margins

// "DB" or "PH" when the text is that function applied to the rest; "" else.
std::string OutermostFunction(std::string_view text) {
  text = str_trim_blanks(text);
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos || text.empty() || text.back() != ')') return {};
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && --depth == 0 && i + 1 != text.size()) return {};
  }
  const std::string_view name = str_trim_blanks(text.substr(0, open));
  if (str_equal_nocase(name, "DB")) return "DB";
  if (str_equal_nocase(name, "PH")) return "PH";
  return {};
}

// The document's curves as the curve-text search sees them (one group).
class DocumentCurves final : public IExprPlot {
 public:
  explicit DocumentCurves(CAPDoc& document) : records_(document.InUseRecords()) {}
  int CurveCount() override { return static_cast<int>(records_.size()); }
  ExprCurveText Curve(int index) override {
    ExprCurveText t;
    if (index < 0 || index >= CurveCount()) return t;
    t.x = records_[static_cast<std::size_t>(index)].expressionText[0];
    t.y = records_[static_cast<std::size_t>(index)].expressionText[1];
    return t;
  }

 private:
  std::span<PlotWaveform> records_;
};

// The other curve of a dB and phase pair; null after reporting why not.
PlotWaveform* FindCompanionCurve(PerformanceContext& c, const char* function, bool& isDb) {
  const std::string& text = c.curve->expressionText[1];
  const std::string outer = OutermostFunction(text);
  if (outer.empty()) {
    ReportMessage(c.thread, kReportNoDialogInRun, "E", kMsgNotDbOrPhaseCurve, function);
    return nullptr;
  }
  isDb = outer == "DB";
  std::string companion = (isDb ? "PH" : "DB") + text.substr(text.find('('));
  IExpressionService& expressions = Services::Expressions();
  std::string expanded;
  if (expressions.Substitute(c.thread, expressions.CurrentSection(c.thread), -1, companion, &expanded) == 0)
    companion = expanded;
  DocumentCurves curves(*c.document);
  const int found = FindCurveByText(curves, companion, 0);
  if (found >= 0 && (found & 1)) {
    PlotWaveform& other = c.document->InUseRecords()[static_cast<std::size_t>(found / 2)];
    if (OutermostFunction(other.expressionText[1]) == (isDb ? "PH" : "DB")) return &other;
  }
  ReportMessage(c.thread, kReportNoDialogInRun, "E", kMsgNoCompanionCurve, function, companion.c_str(),
                companion.c_str());
  return nullptr;
}

// Where one curve of the pair reaches a level (searchY: on its Y, the X
// there; else on its X, the Y there), in the branch's window.
bool CrossingOn(PerformanceContext& c, const PlotWaveform& curve, bool searchY, double level, double& value,
                int& index) {
  const std::size_t b = static_cast<std::size_t>(c.branch);
  if (b >= curve.firstPoint.size() || b >= curve.lastPoint.size()) return false;
  LevelCrossingRequest request;
  request.level = level;
  request.searchColumn = searchY ? curve.yColumn : curve.xColumn;
  request.valueColumn = searchY ? curve.xColumn : curve.yColumn;
  request.start = curve.firstPoint[b] + curve.skipCount;
  request.last = curve.lastPoint[b];
  request.flags = CurveLogAxesCode(curve, searchY);
  if (request.last < request.start) return false;
  int found = 0;
  index = FindLevelCrossing(DocumentColumns(*c.document, c.thread), request, &value, &found);
  return found != 0;
}

int Margin(PerformanceContext& c, bool phaseMargin) {
  c.ResetResults();
  const char* name = PerformanceFunctionTable[phaseMargin ? kPerfPhaseMargin : kPerfGainMargin].name;
  bool isDb = false;
  PlotWaveform* companion = FindCompanionCurve(c, name, isDb);
  if (!companion) return kPerfNotFound;
  const PlotWaveform& db = isDb ? *c.curve : *companion;
  const PlotWaveform& phase = isDb ? *companion : *c.curve;
  double x = 0, y = 0;
  int index = 0, ignored = 0;
  if (phaseMargin) {
    if (!CrossingOn(c, db, true, 0.0, x, index) || !CrossingOn(c, phase, false, x, y, ignored))
      return kPerfNotFound;
    c.value = y + 180;
  } else {
    if (!CrossingOn(c, phase, true, -180.0, x, index) || !CrossingOn(c, db, false, x, y, ignored))
      return kPerfNotFound;
    c.value = -y;
  }
  c.firstIndex = c.secondIndex = index;
  c.x1 = c.x2 = x;
  c.y1 = c.y2 = c.value;
  return 0;
}

}  // namespace

int ApplyPerformanceFunction(PerformanceContext& c, int code, int n, const double* v) {
  const bool digital = c.curve->digital != 0;
  switch (code) {
    case kPerfRiseTime:
      return digital ? DigitalSpan(c, n, 'R') : AnalogSpan(c, n, kEventRising, v[1], kEventRising, v[2]);
    case kPerfFallTime:
      return digital ? DigitalSpan(c, n, 'F') : AnalogSpan(c, n, kEventFalling, v[2], kEventFalling, v[1]);
    case kPerfXDelta: {
      if (digital) return DigitalSpan(c, n, 'R');
      const int m = c.Neighbours();
      const int ra = c.FindEvent(n, m, kEventYReachesPlain, v[1], -1);
      if (Failed(ra)) return ra;
      const Found a = Take(c);
      const int rb = c.FindEvent(n, m, kEventYReachesPlain, v[2], -1);
      if (Failed(rb)) return rb;
      return Span(c, a, Take(c), Merge(ra, rb));
    }
    case kPerfPeriod:
      return Period(c, n);
    case kPerfFrequency: {
      const int r = Period(c, n);
      if (Failed(r)) return r;
      c.value = c.value != 0 ? 1 / c.value : 0;
      return r;
    }
    case kPerfWidth:
      return Width(c, n, v[1]);
    case kPerfPeakY:
      return PeakOrValley(c, n, true, false);
    case kPerfPeakX:
      return PeakOrValley(c, n, true, true);
    case kPerfValleyY:
      return PeakOrValley(c, n, false, false);
    case kPerfValleyX:
      return PeakOrValley(c, n, false, true);
    case kPerfPeakValley:
      return c.FindEvent(n, c.Neighbours(), kEventPeakValley, 0, -1);
    case kPerfXLevel:
      if (digital) {
        const char state = StateLetterOf(v[1]);
        return c.FindDigitalState(n, state, -1, true);
      }
      return c.FindEvent(n, c.Neighbours(), kEventYReaches, v[1], -1);
    case kPerfYLevel:
      return YLevel(c, n, v[1]);
    case kPerfSlope:
      return Slope(c, n, v[1]);
    case kPerfHighY:
      return Extreme(c, 1, true, false);
    case kPerfHighX:
      return Extreme(c, 1, true, true);
    case kPerfLowY:
      return Extreme(c, 1, false, false);
    case kPerfLowX:
      return Extreme(c, 1, false, true);
    case kPerfXRange:
      return XRange(c, n, v[1], v[2]);
    case kPerfYRange:
      return YRange(c, n, v[1], v[2]);
    case kPerfYDelta:
      return YDelta(c, n, v[1], v[2]);
    case kPerfIntegral:
      return Integral(c, v[0], v[1]);
    case kPerfAverage:
      return Average(c, v[0], v[1]);
    case kPerfRms:
      return Rms(c, v[0], v[1]);
    case kPerfPP:
      return PeakToPeak(c, v[0], v[1]);
    case kPerfPhaseMargin:
      return Margin(c, true);
    case kPerfGainMargin:
      return Margin(c, false);
    default:
      return 0;
  }
}

}  // namespace orvx
