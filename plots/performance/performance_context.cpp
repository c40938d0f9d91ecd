/*
 * Searches the stored points of one curve in one run branch for events and digital states, and
 * leaves what it finds in the PerformanceContext. EvaluatePerformanceFunction checks the curve,
 * the branch and its point window, then hands over to ApplyPerformanceFunction; the window methods
 * rely on those checks and index the branch tables directly. Both searches reset the result
 * fields, walk the window point by point and put a point through TestCondition before it can
 * count. Y and RawY substitute a derived curve's expression for the stored Y when one is set.
 */
#include "plots/performance/performance_context.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "circuit/file/performance_functions.h"
#include "core/math/complex_value.h"
#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/evaluate.h"
#include "plots/numeric_output/device_listing.h"

namespace orvx {

namespace {

constexpr int kDefaultNeighbours = 2;
constexpr int kMaxNeighbours = 10;
constexpr double kNearEquality = 1e-12;
// Natural logarithm of 10, used to turn a log10 value back through the exponential.
constexpr double kLn10 = 2.302585092994046;

double Log10Magnitude(double v) { return v == 0 ? -50.0 : std::log10(std::fabs(v)); }

// The value equals the level, or lies within the relative near-equality
// when the two do not have opposite signs.
bool NearlyEqual(double value, double level) {
  if (value == level) return true;
  if ((value < 0 && level > 0) || (value > 0 && level < 0)) return false;
  // Relative to the larger magnitude, so the tolerance follows the scale of the data. A level of 0
  // matches just an exact 0: 1e-15 against 0 gives a ratio of 1.
  const double scale = std::max(std::fabs(value), std::fabs(level));
  return scale > 0 && std::fabs(value - level) / scale < kNearEquality;
}

bool Between(double level, double a, double b) { return std::min(a, b) <= level && level <= std::max(a, b); }

}  // namespace

double DigitalStateLevel(char state) {
  switch (state) {
    case '0':
      return 0;
    case '1':
      return 100;
    case 'F':
    case 'R':
      return 50;
    default:
      return 1;
  }
}

char StateLetterOf(double word) {
  // Converting a double outside the unsigned range is undefined, so the range is tested first. NaN
  // fails both comparisons and becomes word 0.
  const bool isWord = word >= 0 && word < 4294967296.0;
  return DigitalStateChar(isWord ? static_cast<unsigned>(word) : 0u);
}

double InterpolateAtLevel(double level, double out1, double out2, double in1, double in2, int flags) {
  if (flags & 1) {
    out1 = Log10Magnitude(out1);
    out2 = Log10Magnitude(out2);
  }
  if (flags & 2) {
    in1 = Log10Magnitude(in1);
    in2 = Log10Magnitude(in2);
    // The level lies on the input axis, so it must be converted together with the inputs.
    level = Log10Magnitude(level);
  }
  // Level 5 with inputs 0 and 10 and outputs 1 and 3 gives 2. Equal inputs would divide by zero,
  // so the mean of the outputs is used; with logarithmic outputs that is their geometric mean, 100
  // for 10 and 1000.
  const double g = in2 != in1 ? (out2 - out1) / (in2 - in1) * (level - in1) + out1 : (out1 + out2) / 2;
  return (flags & 1) ? limited_exp(g * kLn10) : g;
}

double CurvePointValue(CAPDoc& document, const PlotWaveform& curve, int axis, int point, CThread* thread) {
  const double* v = document.GetPointValue(thread, axis == 0 ? curve.xColumn : curve.yColumn, point);
  // A point without a stored value reads as 0.
  const double stored = v ? *v : 0.0;
  if (axis == 0 || !curve.digital) return stored;
  return DigitalStateLevel(StateLetterOf(stored));
}

void PerformanceContext::ResetResults() {
  firstIndex = secondIndex = 0;
  value = 0;
  other = 0.9;
  x1 = 0.9;
  x2 = 0;
  y1 = 0.9;
  y2 = 0;
}

// The pointers are not owned, so they are just dropped.
void PerformanceContext::Reset() {
  ResetResults();
  document = nullptr;
  curve = nullptr;
  condition = nullptr;
  derivedY = nullptr;
  thread = nullptr;
  branch = 0;
  conditionReported = false;
}

int PerformanceContext::WindowStart() const {
  const std::size_t b = static_cast<std::size_t>(branch);
  // skipCount hides the first points of the branch: first point 100 with skipCount 3 starts at
  // 103.
  return curve->firstPoint[b] + curve->skipCount;
}

int PerformanceContext::WindowEnd() const { return curve->lastPoint[static_cast<std::size_t>(branch)]; }

bool PerformanceContext::LogX() const { return curve->axisLinear[0] == 0; }
bool PerformanceContext::LogY() const { return curve->axisLinear[1] == 0; }

int PerformanceContext::Neighbours() const {
  if (!thread) return kDefaultNeighbours;
  return std::clamp<int>(thread->options.PERFORM_M, 0, kMaxNeighbours);
}

double PerformanceContext::X(int point) const { return CurvePointValue(*document, *curve, 0, point, thread); }
double PerformanceContext::DerivedY(int point) const {
  // Point and branch are set on the shared expression before each evaluation, so this const method
  // still changes derivedY.
  derivedY->pointIndex = point;
  derivedY->caseIndex = branch;
  ComplexValue v;
  return derivedY->gettotal(nullptr, &v) == 0 ? v.re : 0.0;
}
double PerformanceContext::Y(int point) const {
  if (derivedY) return DerivedY(point);
  return CurvePointValue(*document, *curve, 1, point, thread);
}
// Skips the mapping to plot levels, because FindDigitalState needs the stored word to recover the
// state letter.
double PerformanceContext::RawY(int point) const {
  if (derivedY) return DerivedY(point);
  const double* v = document->GetPointValue(thread, curve->yColumn, point);
  return v ? *v : 0.0;
}

void PerformanceContext::ReportConditionFailure() {
  if (conditionReported) return;
  // Set before reporting, so a condition failing at thousands of points gives one message.
  conditionReported = true;
  std::string text =
      condition->errorText.empty() ? std::string("The condition cannot be evaluated.") : condition->errorText;
  if (!condition->templateText.empty()) text += "\r\n" + condition->templateText;
  ReportMessage(thread, kReportNoDialogInRun, "d%SZ", document ? document->view : nullptr, text.c_str());
}

bool PerformanceContext::TestCondition(int point, int& result) {
  if (!condition) return true;
  const RPNNode* only = condition->first;
  // A condition that is a single constant is answered without running the evaluator at each point.
  if (only && only == condition->last && only->op == kOpConstant) return only->value.re != 0;
  condition->pointIndex = point;
  condition->caseIndex = branch;
  ComplexValue v;
  if (condition->gettotal(nullptr, &v) != 0) {
    ReportConditionFailure();
    // result is written on failure alone. Callers must zero it first, since false by itself means
    // just that the point does not count.
    result = kPerfConditionFailed;
    return false;
  }
  return v.re != 0 || v.im != 0;
}

int PerformanceContext::FindEvent(int n, int neighbours, int kind, double level, int start) {
  ResetResults();
  const int last = WindowEnd();
  if (start == -1) start = WindowStart();
  // A one-point branch gets one extra step, so the loop runs once with that point as both current
  // and previous sample.
  const int end = start == last ? last + 1 : last;
  const int flags = ScaleFlags();
  // InterpolateAtLevel takes the output scale in bit 0 and the input scale in bit 1. The flags fit
  // X as output; when Y is the output the two bits trade places.
  const int swapped = ((flags & 1) << 1) | ((flags & 2) >> 1);
  if (condition) RunExprPass(*condition, ExprPass::Reset);
  if (curve->currentPoint < 0) return kPerfNotFound;

  int result = 0;
  int count = 0;
  bool peakSeen = false, valleySeen = false;
  for (int i = start + 1; i <= end; ++i) {
    const int used = std::min(i, last);  // the point a one-point branch examines twice
    if (condition) {
      int failed = 0;
      const bool counts = TestCondition(used, failed);
      if (failed) {
        // A failure does not stop the search. An event found later fills the results but returns
        // this code, while a search that finds none returns kPerfNotFound.
        result = failed;
        continue;
      }
      // Runs after each successful evaluation, also for points the condition rejects, and is
      // skipped for failed ones.
      RunExprPass(*condition, ExprPass::Commit);
      if (!counts) continue;
    }
    // The previous sample is taken without testing it, so an event may begin at a point the
    // condition rejects.
    const int previous = i - 1;
    const double curX = X(used), curY = Y(used);
    const double prevX = X(previous), prevY = Y(previous);

    bool event = false;
    bool interpolate = false;
    double g = 0;
    switch (kind) {
      case kEventRising:
        // Strict on the previous side, so a sample resting on the level counts once: Y of 0, 5, 10
        // crosses 5 in the first interval, not in the second.
        event = curY >= level && prevY < level;
        interpolate = true;
        break;
      case kEventFalling:
        event = curY <= level && prevY > level;
        interpolate = true;
        break;
      case kEventXReaches:
      case kEventYReaches: {
        const double cur = kind == kEventXReaches ? curX : curY;
        const double prev = kind == kEventXReaches ? prevX : prevY;
        // Near equality is accepted just at the two ends of the search, where rounding can leave a
        // level slightly outside the stored values and no further interval could contain it.
        event = Between(level, prev, cur) || (i == end && NearlyEqual(cur, level)) ||
                (i == start + 1 && NearlyEqual(prev, level));
        interpolate = true;
        break;
      }
      case kEventYReachesPlain:
        event = Between(level, prevY, curY);
        interpolate = true;
        break;
      case kEventPeak:
      case kEventValley:
      case kEventPeakValley: {
        bool peak = kind != kEventValley, valley = kind != kEventPeak;
        for (int direction = -1; direction <= 1 && (peak || valley); direction += 2) {
          for (int k = 1; k <= neighbours && (peak || valley); ++k) {
            const int j = i + direction * k;
            // Every neighbour must exist: one at or before the start or past the last point
            // disqualifies the candidate, as does the last point itself.
            if (j <= start || j > last || i >= last) {
              peak = valley = false;
              break;
            }
            const double yj = Y(j);
            // Strict comparison, written so that equal neighbours and NaN both fail; flat tops are
            // not peaks.
            if (!(curY > yj)) peak = false;
            if (!(curY < yj)) valley = false;
          }
        }
        if (kind == kEventPeakValley) {
          if (peak) {
            x1 = curX;
            y1 = curY;
            firstIndex = i;
            peakSeen = true;
          } else if (valley) {
            x2 = curX;
            y2 = curY;
            secondIndex = i;
            valleySeen = true;
          }
          // Counting begins once both kinds were seen, and each further extremum counts again with
          // the latest opposite one. For peak, valley, peak, N = 2 measures from the valley to the
          // second peak.
          if ((peak || valley) && peakSeen && valleySeen) {
            if (++count >= n) {
              if (count != n || firstIndex == secondIndex) return kPerfNotFound;
              value = std::fabs(y2 - y1);
              return result;
            }
          }
          continue;
        }
        event = kind == kEventPeak ? peak : valley;
        break;
      }
      default:
        return kPerfNotFound;  // kind 6 and unknown kinds find nothing
    }
    if (!event) continue;
    if (interpolate) {
      // Reaching an X level yields Y there; the other kinds yield the X at which Y meets the
      // level.
      g = kind == kEventXReaches ? InterpolateAtLevel(level, prevY, curY, prevX, curX, swapped)
                                 : InterpolateAtLevel(level, prevX, curX, prevY, curY, flags);
    }
    // N of 0 or less accepts the first event here, whereas the peak-and-valley branch above finds
    // nothing for it.
    if (++count < n) continue;
    firstIndex = secondIndex = used;
    if (interpolate) {
      value = g;
      other = level;
      x1 = g;
      y1 = level;
    } else {
      value = curY;
      y1 = curY;
      other = x1 = curX;
    }
    // A digital state holds until the next stored change, so a level before the current X belongs
    // to the previous point.
    if (kind == kEventXReaches && curve->digital && level < curX) firstIndex = secondIndex = i - 1;
    return result;
  }
  return kPerfNotFound;
}

int PerformanceContext::FindDigitalState(int n, char state, int start, bool match) {
  ResetResults();
  if (start == -1) start = WindowStart();
  const int last = WindowEnd();
  int count = 0;
  for (int p = std::max(start, 0); p <= last; ++p) {
    int failed = 0;
    if (!TestCondition(p, failed)) {
      if (failed) return failed;
      continue;
    }
    const double word = RawY(p);
    const bool same = StateLetterOf(word) == state;
    if (same != match) continue;
    // Equality means N of 0 or less finds nothing.
    if (++count == n) {
      // y1 keeps the raw state word, while value and x1 hold the X of the point.
      y1 = word;
      firstIndex = secondIndex = p;
      value = x1 = X(p);
      return 0;
    }
  }
  return kPerfNotFound;
}

int EvaluatePerformanceFunction(PerformanceContext& context, int code, const double* args, int count) {
  if (code >= kPerformanceMeasurementBase) {
    auto* plot = dynamic_cast<CG2DDoc*>(context.document);
    const int index = code - kPerformanceMeasurementBase;
    // An index past the measurements is not found, never a throw: it may be
    // met on a worker thread during a run.
    if (!plot || index >= static_cast<int>(plot->measures.statements.size())) return kPerfNotFound;
    const MeasureStatement& m = plot->measures.statements[static_cast<std::size_t>(index)];
    // Measurement results are stored per branch; a negative branch reads the first.
    const std::size_t b = static_cast<std::size_t>(std::max(0, context.branch));
    if (b >= m.results.size()) return kPerfNotFound;
    context.value = m.results[b].real();
    return b < m.failures.size() ? m.failures[b] : 0;
  }
  if (code < 0 || code >= kPerformanceFunctionCount) return 0;
  PlotWaveform* curve = context.curve;
  if (!curve || curve->firstPoint.empty() || curve->lastPoint.empty() || !context.document) return 0;
  if (context.branch < 0 || static_cast<std::size_t>(context.branch) >= curve->firstPoint.size() ||
      static_cast<std::size_t>(context.branch) >= curve->lastPoint.size())
    return kPerfNotFound;
  // A branch with no stored point has nothing to find (and no index to read).
  const std::size_t b = static_cast<std::size_t>(context.branch);
  // The skipped points can use up the branch: first point 10, skipCount 5 and last point 14 leave
  // no window.
  if (curve->firstPoint[b] < 0 || curve->lastPoint[b] < curve->firstPoint[b] + curve->skipCount)
    return kPerfNotFound;
  double levels[3] = {0, 0, 0};
  double first = count > 0 && args ? args[0] : 0;
  // levels keeps the argument positions, so N stays in slot 0: arguments 2 and 5 give N = 2 and
  // levels 2, 5, 0.
  for (int i = 0; i < 3 && args; ++i)
    if (i < count) levels[i] = args[i];
  // N is truncated to an integer; the levels and limits follow it.
  const double clamped = std::clamp(first, -2147483647.0, 2147483647.0);
  const int n = std::isfinite(clamped) ? static_cast<int>(clamped) : 0;
  context.conditionReported = false;
  return ApplyPerformanceFunction(context, code, n, levels);
}

}  // namespace orvx
