// Functions that depend on the history of a run: change since the last
// accepted point, unwrapped phase and group delay, running integral,
// average and RMS, the value N points back, a time delay, and running
// extremes. Each keeps its state in the block of its node; the pass flags
// of the header say whether a point is evaluated, accepted (commit), the
// history starts over (reset), breakpoints are collected or DELAY's history
// grows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/math/complex_value.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_internal.h"

namespace orvx {
namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kCyclesPerRad = 0.15915494309189535;  // 1 / 2 pi

// An evaluation writes only current, and a commit moves it to previous. A point evaluated several
// times before it is accepted is therefore compared with the same accepted point.
struct ChangeState {  // DEL, PH
  ComplexValue current, previous;
};
struct GroupDelayState {
  ComplexValue currentPhase, previousPhase;
  double currentGd, previousGd, gdBefore;
};
struct SumState {
  ComplexValue currentX, previousX, currentY, previousY, currentSum, previousSum;
  uint8_t startFlag;
  int32_t count;
};
static_assert(offsetof(SumState, startFlag) == kSumStartFlagOffset);
struct AverageState {  // AVG, RMS
  double previousX;
  ComplexValue currentResult, previousResult, previousY, currentY;
  double currentX;
};
struct MinMaxState {
  double running;
  ComplexValue last;  // the candidate of the latest evaluation
};

template <typename T>
T* StateOf(RPNNode& n) {
  // SumState reaches the limit exactly: six 16-byte values, the flag with three bytes of padding,
  // and the count. A field added there would no longer fit.
  static_assert(sizeof(T) <= 104);
  return static_cast<T*>(n.state);
}

// Turns seconds into whole time units: 2.5e-9 s with a quantum of 1e-15 s is unit 2500000. Without
// a breakpoint store, or for NaN or a time beyond the integer range, it does nothing and returns
// 0.
int AddBreakpointAt(ExprContext& c, double seconds) {
  if (!c.breakpoints) return 0;
  double q = c.timeQuantum > 0 ? c.timeQuantum : 1e-15;
  double units = std::nearbyint(seconds / q);
  if (!(std::fabs(units) < 9.2e18)) return 0;  // beyond any run
  return c.breakpoints->AddBreakpoint(static_cast<int64_t>(units));
}

// Moves the phase by whole turns, up to 160, to bring it closest to the previous one; a step of
// 180 degrees or less stays as it is. From 175 to -170 the difference is 345, and one turn more
// gives 190, only 15 away.
double Unwrap(double phase, double previous) {
  if (std::fabs(phase - previous) <= 180) return phase;
  double best = phase, bestDistance = std::fabs(phase - previous);
  for (double c = 360; c <= 57600; c += 360) {
    double minus = phase - c, plus = phase + c;
    double dm = std::fabs(minus - previous), dp = std::fabs(plus - previous);
    if (dm < bestDistance && dm < dp) {
      best = minus;
      bestDistance = dm;
    }
    if (dp < bestDistance) {
      best = plus;
      bestDistance = dp;
    }
  }
  return best;
}

double PhaseOf(const EvalFrame& f, const ComplexValue& y, double previous) {
  double phase = complex_phase_deg(y);
  return f.context.phaseUnwrap ? Unwrap(phase, previous) : phase;
}

int OpDel(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<ChangeState>(n);
  ExprStackEntry& y = f.at(f.top());
  if (!s) return 1;
  if (f.InResetPass()) {
    s->previous = {1, 0};
  } else if (f.InCommitPass()) {
    s->previous = s->current;
  } else {
    s->current = y.value;
    y.value = {y.value.re - s->previous.re, y.value.im - s->previous.im};
  }
  y.digital = 0;
  return 0;
}

int OpPhase(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<ChangeState>(n);
  ExprStackEntry& y = f.at(f.top());
  if (!s) return 1;
  if (f.InResetPass()) {
    s->previous = {1, 0};
  } else if (f.InCommitPass()) {
    s->previous = s->current;
  } else {
    double phase = PhaseOf(f, y.value, s->previous.re);
    // With unwrapping on, the stored phase includes the added turns, so they carry over to the
    // next point once this one is committed.
    s->current = {phase, 0};
    y.value = {phase, 0};
  }
  y.digital = 0;
  return 0;
}

int OpGroupDelay(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<GroupDelayState>(n);
  ExprStackEntry& y = f.at(f.top());
  if (!s) return 1;
  y.digital = 0;
  if (f.InResetPass()) {
    s->previousPhase = {1, 0};
    s->previousGd = s->gdBefore = 1;
    return 0;
  }
  if (f.InCommitPass()) {
    // Oldest first: gdBefore must take previousGd before that is overwritten.
    s->gdBefore = s->previousGd;
    s->previousPhase = s->currentPhase;
    s->previousGd = s->currentGd;
    return 0;
  }
  const ExprContext& c = f.context;
  double dF = c.F - c.previousF;
  // Without a frequency step the quotient is undefined; a tiny nonzero value is returned, and the
  // stored phase and delay stay as they were.
  if (dF == 0) {
    y.value = {1e-50, 0};
    return 0;
  }
  double phase = PhaseOf(f, y.value, s->previousPhase.re);
  s->currentPhase = {phase, 0};
  // Minus the phase change in cycles per hertz: from 0 to -36 degrees over 1000 Hz is 0.1 cycle,
  // so the delay is 1e-4 s.
  double gd = -(phase / kRadToDeg - s->previousPhase.re / kRadToDeg) * kCyclesPerRad / dF;
  if (c.phaseUnwrap > 2) {
    // Smoothing: a jump of more than a factor 5 is replaced by the trend
    // of the two points before.
    double m = std::min(std::fabs(gd), std::fabs(s->previousGd));
    if (m != 0 && (std::fabs(gd) / m > 5 || std::fabs(gd) / m < 0.2) && c.fBeforePrevious != c.previousF)
      gd = s->previousGd + (s->previousGd - s->gdBefore) * dF / (c.previousF - c.fBeforePrevious);
  }
  y.value = {gd, 0};
  // The delay is stored after any smoothing, so the next trend builds on the smoothed value.
  s->currentGd = gd;
  return 0;
}

int OpSum(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<SumState>(n);
  int k = f.top();
  if (!s) return 1;
  ComplexValue y = f.at(k - 2).value, x = f.at(k - 1).value;
  // The slight reduction lets an x that equals a positive start, up to rounding, count as past it.
  double start = f.at(k).value.re * 0.999999999999;
  ExprStackEntry& r = f.Take(3);
  r.digital = 0;
  bool beforeStart = s->startFlag && !(x.re > start);
  if (f.InStatePass()) {
    // A commit before the start clears the state like a reset, so nothing from before the start
    // enters the integral.
    if (f.InResetPass() || beforeStart) {
      // The start flag comes from the compile: it survives a new history.
      uint8_t flag = s->startFlag;
      std::memset(static_cast<void*>(s), 0, sizeof *s);
      s->startFlag = flag;
    } else {
      s->previousY = s->currentY;
      s->previousX = s->currentX;
      s->previousSum = s->currentSum;
    }
    r.value = s->currentSum;
    return 0;
  }
  if (f.header.breakpointFlag) {
    if (int code = AddBreakpointAt(f.context, start)) return code;
  }
  if (beforeStart) {
    r.value = {0, 0};
    s->count = 0;
    return 0;
  }
  s->currentY = y;
  ++s->count;
  // The first interval is not integrated while the previous x is exactly 0.
  if (s->count == 2 && s->previousX.re == 0) s->count = 1;
  ComplexValue result;
  // The first point has no interval behind it, so it gives 0 and only sets the base. With accepted
  // points (1, 2) and then (3, 4) the second adds (2 + 4) / 2 * 2 = 6.
  if (s->count < 2) {
    s->previousSum = {0, 0};
  } else {
    double dx = x.re - s->previousX.re;
    result = {(s->previousY.re + y.re) / 2 * dx + s->previousSum.re,
              (s->previousY.im + y.im) / 2 * dx + s->previousSum.im};
  }
  r.value = result;
  s->currentSum = result;
  s->currentX = x;
  return 0;
}

bool PastStart(const ExprContext& c, double start) {
  if (CurrentAnalysisType() >= kAnalysisDynamicAC) return true;  // no sweep range is defined there
  double x = CurrentSweepValue(c);
  // A falling sweep passes the start downwards: from 5 to 0 with start 3, the value 2 is past it
  // and 4 is not.
  if (SweepStartValue(c) >= SweepEndValue(c)) return x <= start;
  return x >= start;
}

int OpAverage(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<AverageState>(n);
  int k = f.top();
  if (!s) return 1;
  ComplexValue y = f.at(k - 1).value;
  double start = f.at(k).value.re;
  ExprStackEntry& r = f.Take(2);
  r.digital = 0;
  double X = CurrentSweepValue(f.context);
  bool past = PastStart(f.context, start);
  if (f.InStatePass()) {
    s->previousX = s->currentX;
    if (f.InResetPass() || !past) {
      s->previousResult = s->previousY = {0, 0};
    } else {
      s->previousResult = s->currentResult;
      s->previousY = s->currentY;
    }
    r.value = s->currentResult;
    return 0;
  }
  if (f.header.breakpointFlag) {
    if (int code = AddBreakpointAt(f.context, start)) return code;
  }
  if (!past) {
    r.value = {0, 0};
    return 0;
  }
  s->currentY = y;
  // D is the length from the start to the present point, E the part the previous result already
  // covers, held at 0 when the previous point lies before the start.
  double D = X - start, E = std::max(0.0, s->previousX - start);
  r.value = y;
  if (D != 0) {
    if (n.op == kOpAvg) {
      // The new trapezoid and the old average are weighted by length. With start 0, previous point
      // (1, 2), previous average 2 and new point (2, 4) this is (3 * 1 + 1 * 2) / 2 = 2.5.
      r.value = {((s->previousY.re + y.re) / 2 * (D - E) + E * s->previousResult.re) / D,
                 ((s->previousY.im + y.im) / 2 * (D - E) + E * s->previousResult.im) / D};
    } else {
      auto part = [&](double py, double yy, double pr, bool imaginary) {
        // The previous RMS is squared back into a mean square before it is weighted, and the new
        // interval contributes the mean of its two squared end values.
        double M = (py * py + yy * yy) / 2 * (D - E) + pr * pr * E;
        if (imaginary) return M > 0 ? std::sqrt(M / D) : 0.0;
        return M >= 0 ? std::sqrt(M / D) : 0.0;
      };
      r.value = {part(s->previousY.re, y.re, s->previousResult.re, false),
                 part(s->previousY.im, y.im, s->previousResult.im, true)};
    }
  }
  s->currentX = X;
  s->currentResult = r.value;
  return 0;
}

// The ring keeps the last N committed values, the oldest at head; one more
// slot past them holds the value of the latest evaluation, which a commit
// appends.
ComplexValue* LastCurrent(LastRunningState* s) {
  if (s->size <= 0) return nullptr;
  if (!s->filled) {
    void* grown = std::realloc(s->ring, (static_cast<size_t>(s->size) + 1) * sizeof(ComplexValue));
    if (!grown) return nullptr;
    s->ring = static_cast<ComplexValue*>(grown);
    s->ring[s->size] = {};
    s->filled = 1;
  }
  return &s->ring[s->size];
}

int OpLast(EvalFrame& f, RPNNode& n) {
  auto* s = static_cast<LastRunningState*>(n.state);
  if (!s) return 1;
  ExprStackEntry& r = f.Take(2);  // the count was fixed when the node was made
  r.digital = 0;
  if (s->size <= 0) return 0;
  ComplexValue* current = LastCurrent(s);
  if (!current) return kErrOutOfMemory;
  if (f.InResetPass()) {
    std::fill(s->ring, s->ring + s->size + 1, ComplexValue{});
    s->head = 0;
  } else if (f.InCommitPass()) {
    // Overwriting the oldest value and stepping on leaves the next oldest at head.
    s->ring[s->head] = *current;
    s->head = (s->head + 1) % s->size;
  } else {
    *current = r.value;
    // With N = 2 after a reset, inputs 5, 6 and 7, committed in turn, give 0, 0 and 5: zeros
    // appear until N points are committed.
    r.value = s->ring[s->head];
  }
  return 0;
}

// DELAY keeps two tables of 16-byte elements: times (element 0 holds the
// entry count, the search position and the capacity) and values (element 0
// holds the latest input).
struct DelayHeader {
  // Counts element 0 as well, so the entries are 1 to count - 1; 0 means that nothing has been
  // recorded.
  int32_t count;
  int32_t position;
  int32_t capacity;
  int32_t unused;
};
static_assert(sizeof(DelayHeader) == sizeof(ComplexValue));
inline constexpr int kDelayGrowth = 250;

DelayHeader* HeaderOf(DelayRunningState* s) { return static_cast<DelayHeader*>(s->first); }
ComplexValue* Times(DelayRunningState* s) { return static_cast<ComplexValue*>(s->first); }
ComplexValue* Values(DelayRunningState* s) { return static_cast<ComplexValue*>(s->second); }

bool GrowDelay(DelayRunningState* s) {
  int old = s->first ? HeaderOf(s)->capacity : 0;
  int capacity = old + kDelayGrowth;
  size_t bytes = static_cast<size_t>(capacity) * sizeof(ComplexValue);
  void* times = std::realloc(s->first, bytes);
  if (!times) return false;
  s->first = times;
  // Cleared at once so that the capacity reads 0 if the second allocation fails.
  if (old == 0) std::memset(times, 0, sizeof(ComplexValue));
  void* values = std::realloc(s->second, bytes);
  if (!values) return false;  // the times keep their old capacity number
  s->second = values;
  std::memset(static_cast<char*>(times) + old * sizeof(ComplexValue), 0, bytes - old * sizeof(ComplexValue));
  std::memset(static_cast<char*>(values) + old * sizeof(ComplexValue), 0, bytes - old * sizeof(ComplexValue));
  // Set last, because for a new table the clearing above wipes the header too.
  HeaderOf(s)->capacity = capacity;
  return true;
}

void FreeDelay(DelayRunningState* s) {
  std::free(s->first);
  std::free(s->second);
  s->first = s->second = nullptr;
}

int OpDelay(EvalFrame& f, RPNNode& n) {
  auto* s = static_cast<DelayRunningState*>(n.state);
  if (!s) return 1;
  int k = f.top();
  double d = std::max(0.0, f.at(k).value.re);
  ExprStackEntry& r = f.Take(2);
  r.digital = 0;
  ExprContext& c = f.context;
  if (f.header.breakpointFlag && c.breakpoints) {
    if (int code = c.breakpoints->AddDelayedBreakpoints(d)) return code;
  }
  if (f.InResetPass()) {
    FreeDelay(s);
    return 0;
  }
  if (f.InCommitPass()) return 0;
  if (f.header.historyFlag) {
    if (!s->first) return 0;
    DelayHeader* h = HeaderOf(s);
    int index = h->count == 0 ? 1 : h->count;
    if (h->capacity <= index && !GrowDelay(s)) return kErrOutOfMemory;
    // The entry pairs the present time with the latest input, which the evaluation left in element
    // 0 of the values.
    Times(s)[index] = {c.T, 0};
    Values(s)[index] = Values(s)[0];
    HeaderOf(s)->count = index + 1;
    return 0;
  }
  if (!s->first && !GrowDelay(s)) return kErrOutOfMemory;
  DelayHeader* h = HeaderOf(s);
  ComplexValue* t = Times(s);
  ComplexValue* v = Values(s);
  const int count = h->count;
  const double target = c.T - d;
  // Resuming at the last hit saves walking the whole history while the target moves forward; index
  // 0 is the header, never an entry.
  int i = std::max(h->position, 1);
  bool found = false, ranToEnd = true;
  while (i < count - 1) {
    if (t[i].re > target) {
      ranToEnd = false;
      break;
    }
    if (target <= t[i + 1].re) {
      found = true;
      break;
    }
    ++i;
  }
  ComplexValue input = r.value;
  ComplexValue result;
  int position = 1;
  if (found) {
    result = {LinearInterpolate(v[i].re, v[i + 1].re, target, t[i].re, t[i + 1].re), 0};
    position = std::max(i, 1);
  } else if (target >= 0 && ranToEnd && count > 1) {
    // The target lies after the last recorded entry, so the present input serves as the right end:
    // entry (1 s, 10), input 20 at T = 2 s and a delay of 0.5 s give 15.
    result = {LinearInterpolate(v[count - 1].re, input.re, target, t[count - 1].re, c.T), 0};
  } else {
    // With no history yet the input passes through; a target before the first entry gets the first
    // recorded value.
    result = count <= 1 ? input : v[1];
  }
  if (h->capacity <= count) {
    if (!GrowDelay(s)) return kErrOutOfMemory;
    // Growing may move both tables, so h and v are fetched again; t is not used past this point.
    h = HeaderOf(s);
    v = Values(s);
  }
  v[0] = input;
  h->position = position;
  r.value = result;
  return 0;
}

int OpMinMax(EvalFrame& f, RPNNode& n) {
  auto* s = StateOf<MinMaxState>(n);
  ExprStackEntry& r = f.at(f.top());
  if (!s) return 1;
  r.digital = 0;
  bool isMin = n.op == kOpMinr;
  if (f.InResetPass()) {
    s->running = isMin ? 1e200 : -1e200;
    // Makes a CommitMinMax before the first evaluation leave the running extreme unchanged.
    s->last.re = s->running;
    r.value = {s->running, 0};
    return 0;
  }
  if (f.InCommitPass()) {
    r.value = {s->running, 0};
    return 0;
  }
  // Real values keep their sign, complex ones count by magnitude: -3 stays -3, 3 + 4i becomes 5.
  double x = r.value.im == 0 ? r.value.re : complex_abs(r.value.re, r.value.im);
  r.value = {isMin ? std::min(x, s->running) : std::max(x, s->running), 0};
  // Only the candidate is stored; running moves in CommitMinMaxNodes, so a candidate replaced by a
  // later evaluation before that call leaves no trace in the extreme.
  s->last = r.value;
  return 0;
}

void CommitMinMaxNodes(CRPNHeader& h) {
  for (RPNNode* n = h.first; n; n = n->next) {
    if ((n->op == kOpMinr || n->op == kOpMaxr) && n->state) {
      auto* s = static_cast<MinMaxState*>(n->state);
      s->running = n->op == kOpMinr ? std::min(s->running, s->last.re) : std::max(s->running, s->last.re);
    }
  }
  // Sub-expressions can hold MINR and MAXR nodes of their own, which the walk over this node list
  // does not reach.
  for (auto& b : h.branches)
    if (b) CommitMinMaxNodes(*b);
  for (auto& p : h.preSubs)
    if (p) CommitMinMaxNodes(*p);
}

}  // namespace

// Folds the candidates of MINR and MAXR into their running extremes (after
// an accepted point).
void CommitMinMax(CRPNHeader& header) { CommitMinMaxNodes(header); }

double CurrentSweepValue(const ExprContext& c) {
  int type = CurrentAnalysisType();
  if (type == kAnalysisAC || type == kAnalysisStability || type >= 6) return c.F;
  if (type == kAnalysisDC) return c.dcSweep;
  return c.T;
}

// Picks, by the current analysis type, one of the three ways a sweep is
// measured: in frequency, in the DC sweep value, or in time (none for the
// types that have no sweep range).
static double ByAnalysis(double frequency, double dc, double time) {
  int type = CurrentAnalysisType();
  if (type == kAnalysisAC || type == kAnalysisStability) return frequency;
  if (type == kAnalysisDC) return dc;
  if (type >= 6) return 0;
  return time;
}

double SweepStartValue(const ExprContext& c) { return ByAnalysis(c.fmin, c.dcStart, c.runStart); }

double SweepEndValue(const ExprContext& c) { return ByAnalysis(c.fmax, c.dcEnd, c.TMAX); }

// Differs from SweepStartValue only for time sweeps, where it takes TSTART instead of runStart.
double StoredDataStart(const ExprContext& c) { return ByAnalysis(c.fmin, c.dcStart, c.TSTART); }

int CollectStepBreakpoints(const CRPNHeader& h, ExprContext& c) {
  if (CurrentAnalysisType() != kAnalysisTransient) return 0;
  constexpr uint64_t kStepFeatures = (1ULL << 29) | (1ULL << 30);
  if (!(h.featureFlags & kStepFeatures)) return 0;
  // Says that the node just before left a plain value in a. Other nodes clear it, so only a step
  // whose argument is a single operand yields breakpoints, not one with a computed argument.
  bool known = false;
  double a = 0;
  for (const RPNNode* n = h.first; n; n = n->next) {
    switch (n->op) {
      case 4:
        known = n->address != nullptr;
        a = known ? *static_cast<const double*>(n->address) : 0;
        continue;
      case 7:
        known = true;
        a = n->value.re;
        continue;
      case 11:
        known = n->address != nullptr;
        a = known ? *static_cast<const int*>(n->address) : 0;
        continue;
      case 145:
        known = c.stateVector && n->index >= 0 && n->index < c.stateSize;
        a = known ? c.stateVector[n->index] : 0;
        continue;
      case 160:
        if (known) {
          if (int code = AddBreakpointAt(c, a)) return code;
        }
        break;
      case 161:
        if (known) {
          double x = a == 0 ? 1e9 : a;
          // For a = 1000, b is 1e-3 and e is 1e-7, so the breakpoints fall at 1e-7, 1.0001e-3 and
          // 1.0002e-3 s.
          double b = 1 / x, e = b * 1e-4;
          for (double t : {e, e + b, 2 * e + b}) {
            if (int code = AddBreakpointAt(c, t)) return code;
          }
        }
        break;
      default:
        break;
    }
    known = false;
  }
  return 0;
}

void RegisterRunningStateHandlers(OpHandler* t) {
  t[kOpDel] = OpDel;
  t[kOpPh] = OpPhase;
  t[kOpGd] = OpGroupDelay;
  t[kOpSum] = OpSum;
  // AVG and RMS share one handler, as do MINR and MAXR below; n.op tells them apart.
  t[kOpAvg] = t[kOpRms] = OpAverage;
  t[kOpLast] = OpLast;
  t[kOpDelay] = OpDelay;
  t[kOpMinr] = t[kOpMaxr] = OpMinMax;
}

}  // namespace orvx
