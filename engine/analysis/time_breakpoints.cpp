// Building the breakpoint list of a case and inserting into it.
#include "engine/analysis/time_breakpoints.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

constexpr int kPromptBreakpoints = 17912;
constexpr int kMsgExcessiveSourcePoints = 13544;
constexpr unsigned kStyleYesNoDefaultNo = 0x124;  // Yes/No, question icon, No as default
constexpr int kAnswerNo = 7;

std::mutex& SourceListLock() {
  static std::mutex lock;
  return lock;
}
std::vector<BreakpointSource>& BreakpointSources() {
  static std::vector<BreakpointSource> sources;
  return sources;
}
std::vector<BreakpointRelease>& BreakpointReleases() {
  static std::vector<BreakpointRelease> releases;
  return releases;
}

template <class Hook>
void RegisterHook(std::vector<Hook>& hooks, Hook hook) {
  std::lock_guard<std::mutex> hold(SourceListLock());
  if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

template <class Hook>
std::vector<Hook> HookCopy(const std::vector<Hook>& hooks) {
  std::lock_guard<std::mutex> hold(SourceListLock());
  return hooks;
}

// Units of a time for a breakpoint request; false for times no breakpoint
// can take (negative, not a number, beyond the counter).
bool RequestUnits(const CThread& t, double time, std::uint32_t* units) {
  std::uint32_t u = 0;
  const bool inRange = t.TimeToUnits(time, &u);
  if (!inRange && (u == 0 || u == kUnitsSaturated)) return false;
  *units = u;
  return true;
}

}  // namespace

void RegisterBreakpointSource(BreakpointSource source) { RegisterHook(BreakpointSources(), source); }

void RegisterBreakpointRelease(BreakpointRelease release) { RegisterHook(BreakpointReleases(), release); }

BreakpointSettings& BreakpointPreferences() {
  static BreakpointSettings settings;
  return settings;
}

bool CThread::KeepsBreakpoints() const {
  return analysisKind != kAnalysisAC && analysisKind != kAnalysisDC && analysisKind != kAnalysisStability;
}

bool CThread::TimeToUnits(double t, std::uint32_t* units) const {
  *units = 0;
  if (!(digitalTimeStep > 0)) return false;
  const double x = t / digitalTimeStep + 0.5;
  if (!(x >= 0)) return false;  // negative or not a number
  if (x > static_cast<double>(kUnitsSaturated)) {
    *units = kUnitsSaturated;
    return false;
  }
  *units = static_cast<std::uint32_t>(x);
  return *units <= kUnitsAtEnd;
}

std::uint32_t CThread::StartUnits() const {
  std::uint32_t u = 0;
  TimeToUnits(caseStartTime, &u);
  return u;
}

int CThread::AddBreakpoint(std::uint32_t t, std::uint8_t b1, std::uint8_t b2, std::uint8_t kind,
                           std::int32_t id1, std::int32_t id2, std::int32_t value) {
  if (!KeepsBreakpoints()) return 0;
  if (!threaded) CheckUserBreak(1000);
  if (RunKeyboard().stopFlag.load()) return kErrUserStop;
  if (runPlotDocument)
    if (int pending = runPlotDocument->pendingRunError.load()) return pending;

  BreakpointList& bp = breakpoints;
  const std::uint32_t start = StartUnits();
  if (t < start || t > kUnitsAccepted) {
    bp.cursor = nullptr;
    return 0;
  }
  TimeBreakpoint* previous = nullptr;
  TimeBreakpoint* node = bp.First();
  if (bp.useCursor && bp.cursor && bp.cursor->time < t) {
    previous = bp.cursor;
    node = BreakpointList::Next(previous);
  }
  const bool merge = (kind == kBreakAnalog || kind == kBreakDelay) && t != start;
  for (; node && node->time <= t; node = BreakpointList::Next(node)) {
    if (kind == kBreakDigitalEvent && node->time == t && node->firstId == id1 && node->secondId == id2) {
      node->value = value;
      bp.cursor = previous;
      return 0;
    }
    previous = node;
  }
  if (merge &&
      ((previous && t - previous->time <= kMergeDistance) || (node && node->time - t <= kMergeDistance))) {
    bp.cursor = previous;
    return 0;
  }
  if (kind == kBreakDigitalEvent) {
    if (previous && t - previous->time <= kMergeDistance) {
      previous->breakKind = kBreakDigitalEvent;
      t = previous->time;
      if (previous->firstId == id1 && previous->secondId == id2) {
        previous->value = value;
        previous->strengthLow = b1;
        previous->strengthHigh = b2;
        bp.cursor = previous;
        return 0;
      }
    } else if (node && node->time - t <= kMergeDistance) {
      node->breakKind = kBreakDigitalEvent;
      t = node->time;
    }
  }
  auto* fresh = static_cast<TimeBreakpoint*>(bp.list.NewNode(0));
  if (!fresh) return kErrOutOfMemory;
  fresh->time = t;
  fresh->strengthLow = b1;
  fresh->strengthHigh = b2;
  if (kind == kBreakDigitalEvent) {
    fresh->firstId = id1;
    fresh->secondId = id2;
    fresh->value = value;
  }
  fresh->breakKind = kind;
  if (node)
    bp.list.InsertBefore(node, fresh);
  else
    bp.list.AddTail(fresh);
  bp.cursor = previous;
  return 0;
}

int CThread::AddPulseCorners(const double* period, double* base, std::uint8_t b1, std::uint8_t b2,
                             std::uint32_t* outUnits) {
  int code = 0;
  for (int i = 0; i < 4 && code == 0; ++i) {
    std::uint32_t u = 0;
    TimeToUnits(*base + period[2 + i], &u);
    *outUnits = u;
    if (u == kUnitsSaturated || u > kUnitsAtEnd) break;
    code = AddBreakpoint(u, b1, b2, kBreakAnalog, 0, 0, 0);
  }
  *base += period[6];
  return code;
}

int CThread::AddSourceTimePoints(const SourcePointTable& source) {
  if (source.noBreakpoints) return 0;
  for (double time : source.times) {
    std::uint32_t u = 0;
    if (!RequestUnits(*this, time, &u)) continue;
    if (int code = AddBreakpoint(u, 0, 0, kBreakAnalog, 0, 0, 0)) return code;
  }
  return 0;
}

void CThread::SetSourcePointTime(SourcePointTable& source, int index, double time) {
  if (index < source.firstSettable || index < 0) return;
  if (static_cast<std::size_t>(index) >= source.times.size()) source.times.resize(index + 1, time);
  source.times[index] = time;
}

int CThread::AddDelayBreakpoints(double d) {
  if (!KeepsBreakpoints()) return 0;
  double s = TMAX;  // the largest time step
  if (d != 0 && d < s) s = d;
  const double start = caseStartTime;
  if (s > 1e-9 && start <= stopTime) {
    // Points closer than the merge distance fold into their predecessor
    // anyway; stepping by less only spins.
    s = std::max(s, (kMergeDistance + 1) * digitalTimeStep);
    for (double t = start; t <= stopTime; t += s) {
      std::uint32_t u = 0;
      if (!RequestUnits(*this, t + d, &u)) break;
      if (int code = AddBreakpoint(u, 0, 0, kBreakDelay, 0, 0, 0)) return code;
    }
  }
  std::vector<std::uint32_t> analog;
  for (TimeBreakpoint* b = breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakAnalog) analog.push_back(b->time);
  const double shift = digitalTimeStep > 0 ? d / digitalTimeStep : 0;
  for (std::uint32_t units : analog) {
    const double x = units + shift + 0.5;
    if (!(x >= 0) || x > kUnitsAccepted) continue;
    if (int code = AddBreakpoint(static_cast<std::uint32_t>(x), 0, 0, kBreakDelay, 0, 0, 0)) return code;
  }
  return 0;
}

int CThread::AddOptionTableBreakpoints(const std::vector<TimeValuePair>& table) {
  for (const TimeValuePair& pair : table) {
    std::uint32_t u = 0;
    if (!RequestUnits(*this, pair.time, &u)) continue;
    if (int code = AddBreakpoint(u, 0, 0, kBreakAnalog, 0, 0, 0)) return code;
  }
  return 0;
}

int CThread::WarnSourcePoints(double period, int* warned, const char* sourceName) {
  CG2DDoc* doc = runPlotDocument;
  if (threadIndex != 0 || !BreakpointPreferences().excessiveSourcePointsWarning) return 0;
  if (doc && (doc->monteCarloRun || doc->probeMode == 3)) return 0;
  if (*warned || !(period > 0)) return 0;
  const double ratio = stopTime / period;
  if (!(ratio > 1e6)) return 0;
  *warned = 1;
  int showAgain = BreakpointPreferences().excessiveSourcePointsWarning;
  const int answer = ReportMessage(this, 0, "ESC", kMsgExcessiveSourcePoints, kStyleYesNoDefaultNo,
                                   &showAgain, sourceName ? sourceName : "", ratio);
  BreakpointPreferences().excessiveSourcePointsWarning = showAgain;
  return answer == kAnswerNo ? kErrUserStop : 0;
}

void CThread::CarryBreakpoints() {
  BreakpointList& bp = breakpoints;
  const int carryMode = stateVariablesMode;
  const bool laterCase = runPlotDocument && runPlotDocument->casesFinished > 0;
  if (carryMode == kStatesRetrace && laterCase && digitalTimeStep > 0) {
    CNodeList old = bp.list;
    bp.list.head = bp.list.tail = nullptr;
    bp.list.count = 0;
    bp.cursor = nullptr;
    const double limit = bp.previousEnd * (1 + 1e-14);
    for (CNode* n = old.head; n;) {
      auto* b = static_cast<TimeBreakpoint*>(n);
      const double time = b->time * bp.previousUnit + caseStartTime;
      std::uint32_t u = 0;
      if (time > limit && RequestUnits(*this, time, &u))
        AddBreakpoint(u, b->strengthLow, b->strengthHigh, b->breakKind, b->firstId, b->secondId, b->value);
      n = n->next;
    }
    old.FreeAll();
  } else if (carryMode == kStatesLeave && bp.previousUnit > 0) {
    const double lowered = bp.previousEnd / bp.previousUnit + 0.5;
    const std::uint32_t by =
        lowered >= kUnitsSaturated ? kUnitsSaturated : static_cast<std::uint32_t>(lowered);
    // Breakpoints the last case reached are dropped rather than wrapped round.
    for (CNode* n = bp.list.head; n;) {
      auto* b = static_cast<TimeBreakpoint*>(n);
      if (b->time < by) {
        n = bp.list.RemoveAndFree(n);
        continue;
      }
      b->time -= by;
      n = n->next;
    }
  } else {
    bp.Clear();
  }
  bp.previousEnd = stopTime;
  bp.previousUnit = digitalTimeStep;
}

int CThread::SetupBreakpoints() {
  const auto began = std::chrono::steady_clock::now();
  const bool first = threadIndex == 0;
  std::string savedPrompt;
  if (first) {
    savedPrompt = Services::Status().CurrentPrompt();
    Services::Status().SetPrompt(Services::Strings().GetString(kPromptBreakpoints));
    ++Generation().busyCounter;
  }
  BreakpointList& bp = breakpoints;
  bp.cursor = nullptr;
  bp.useCursor = 1;
  expression.breakpoints = &breakpointHook;
  expression.timeQuantum = digitalTimeStep > 0 ? digitalTimeStep : expression.timeQuantum;
  const bool replaying = runPlotDocument && runPlotDocument->stateMode == 2;

  int code = 0;
  if (!replaying) CarryBreakpoints();
  if (KeepsBreakpoints()) {
    std::uint32_t printStart = 0;
    if (RequestUnits(*this, startTime, &printStart))
      code = AddBreakpoint(printStart, 0, 0, kBreakAnalog, 0, 0, 0);
    if (!code) code = AddBreakpoint(StartUnits(), 0, 0, kBreakAnalog, 0, 0, 0);
    if (!code) code = AddBreakpoint(kUnitsAtEnd, 0, 0, kBreakAnalog, 0, 0, 0);
  }
  if (!code) {
    for (BreakpointSource source : HookCopy(BreakpointSources()))
      if ((code = source(*this)) != 0) break;
  }
  if (!code && runPlotDocument) code = AddDistortionBreakpoints();
  if (!code) code = AddOptionTableBreakpoints(reltolTable);
  if (!code) code = AddOptionTableBreakpoints(maxStepTable);
  if (!code && runPlotDocument) {
    if (first) --Generation().busyCounter;
    code = runPlotDocument->ImportAllWaveforms(this);
    if (first) ++Generation().busyCounter;
  }
  if (!code && !replaying) {
    UpdateExpressionStates(nullptr, 1);
    if (runPlotDocument) code = runPlotDocument->AddMeasureBreakpoints(this);
    // The interval randoms (RNDI) of the expressions add their interval ends.
    if (!code) CollectIntervalRandoms();
  }

  bp.cursor = nullptr;
  bp.useCursor = 0;
  if (first) {
    --Generation().busyCounter;
    Services::Status().SetPrompt(savedPrompt);
  }
  bp.buildMilliseconds +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  return code;
}

int CThread::AddDistortionBreakpoints() {
  const int type = runPlotDocument->analysisKind;
  if (type != kAnalysisHmDistortion && type != kAnalysisImDistortion) return 0;
  const double f =
      type == kAnalysisHmDistortion ? distortionFrequency : runPlotDocument->intermodulationFrequency;
  if (!(f > 0)) return 0;
  for (int k = 1; k < runPlotDocument->distortionPeriods && k / f <= stopTime; ++k) {
    std::uint32_t u = 0;
    if (!RequestUnits(*this, k / f, &u)) break;
    if (int code = AddBreakpoint(u, 0, 0, kBreakAnalog, 0, 0, 0)) return code;
  }
  return 0;
}

void CThread::FreeBreakpoints() {
  breakpoints.Clear();
  for (BreakpointRelease release : HookCopy(BreakpointReleases())) release(*this);
}

}  // namespace orvx
