// PWL and NOISE tables of the SPICE-style sources: built once per run from
// the point list (through its repeat blocks) or from the random generator,
// looked up at every time point, and restarted by a trigger.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "core/utilities/random.h"
#include "devices/common/family_load.h"
#include "devices/sources/independent_sources.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/devices/transient_context.h"
#include "engine/run/source_value_text.h"

namespace orvx {
namespace {
constexpr int kMsgTableOrder = 10631;
constexpr int kMsgManyPoints = 13554;
constexpr unsigned kStyleYesNoQuestion = 0x24;
constexpr int kAnswerYes = 6;
constexpr int kPreviewForeverPasses = 2;
constexpr int kPreviewPoints = 2000;
constexpr int kLookupStepBack = 10;

// Null until SetSourceTriggerEvaluator is called; until then SourceTriggerState reports 3 for
// every source.
SourceTriggerEvaluator& TriggerEvaluator() {
  static SourceTriggerEvaluator evaluator = nullptr;
  return evaluator;
}

DrawingItem* PartOf(const CIndependentSourceRecord& s) { return static_cast<DrawingItem*>(s.part); }

bool PlaysTime(int kind) {
  return kind == kAnalysisTransient || kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
}

// The question asked once per build when a table passes a million points;
// beyond the hard limit a table is refused whatever the answer. 0 or 15055.
int CheckTableSize(TransientContext& run, const CIndependentSourceRecord& source, double points,
                   bool* asked) {
  if (points > static_cast<double>(kTableHardLimit)) return kErrOutOfMemory;
  if (!(points > kMillionPoints) || *asked) return 0;
  *asked = true;
  // Held by reference because its address goes to ReportMessage with the question. At zero, tables
  // up to the hard limit pass without one.
  int& preference = BreakpointPreferences().excessiveSourcePointsWarning;
  if (!preference) return 0;
  // A pseudo-transient solve does not stop to ask; it takes the refusal at once.
  if (run.loadContext.pseudoTransient) return kErrAlreadyReported;
  const int answer = ReportMessage(run.loadContext.owner, 0, "ASCNE", kStyleYesNoQuestion, &preference,
                                   PartOf(source), kMsgManyPoints);
  return answer == kAnswerYes ? 0 : kErrAlreadyReported;
}

int BuildNoiseTable(TransientContext& run, CIndependentSourceRecord& source) {
  SourceDescription& d = source.description;
  double* p = d.parameters;
  const double start0 = run.caseStartTime;
  if (d.parameterCount <= 1) p[1] = 1;
  if (d.parameterCount <= 2) p[2] = start0;
  if (d.parameterCount <= 3) p[3] = run.stopTime;
  const double interval = p[0], amplitude = p[1], start = p[2], end = p[3];
  // The count is formed in double: a tiny interval must not wrap it.
  double n = interval > 0 && end > start ? std::ceil((end - start) / interval) + 1 : 0;
  bool asked = false;
  if (int code = CheckTableSize(run, source, n, &asked)) return code;
  std::vector<double>& times = source.table.times;
  std::vector<double>& values = source.tableValues;
  times.clear();
  values.clear();
  // Room for the three fixed points and at most n random ones, so the vectors do not grow while
  // filling.
  times.reserve(static_cast<std::size_t>(n) + 3);
  values.reserve(static_cast<std::size_t>(n) + 3);
  auto add = [&](double t, double v) {
    times.push_back(t);
    values.push_back(v);
  };
  add(start0, d.dc);
  add(start0 + start, d.dc);
  // Clamped while still a double, since converting a value outside the range of int is undefined.
  const double seedValue = std::clamp(p[4], static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
  // The run's generator is borrowed: the seed returned here is put back after the last point. An
  // early return added between the two would leave the run on this source's sequence.
  const int previous = SeedRandom(&run.random, static_cast<int>(seedValue), nullptr);
  const double last = start0 + end;
  // With start 0, interval 1 and end 10 the random points fall at 2, 3, up to 9. The first two
  // entries and the closing one at 10 hold the dc value.
  for (std::int64_t k = 2; k <= static_cast<std::int64_t>(n) + 1; ++k) {
    const double u = start0 + start + static_cast<double>(k) * interval;
    // The tolerance catches a point that rounding leaves just short of the end, which would
    // otherwise nearly coincide with the closing entry.
    if (u >= last || std::fabs(u - last) <= 1e-14 * std::fabs(last)) break;
    add(u, d.dc + (NextRandom(run.random) - 0.5) * amplitude);
  }
  add(last, d.dc);
  SetRandomSeed(&run.random, previous);
  return 0;
}

// One open REPEAT block; nested blocks form a stack with the innermost at the back.
struct RepeatLevel {
  std::size_t entry;   // index of the REPEAT entry
  std::int32_t count;  // passes left, -1 forever
  double base;         // the level's base time
  double lastEnd;      // stored time at the end of the previous pass
};

// Unrolls the point list by moving the index i back to a block's start for each further pass.
// Entry times are relative to base, which a replay sets to the last point reached. Entries of 1
// and 2 ms repeated twice thus give 1, 2, 3 and 4 ms.
int BuildPwlTable(TransientContext& run, CIndependentSourceRecord& source, bool previewOnly) {
  SourceDescription& d = source.description;
  std::vector<double>& times = source.table.times;
  std::vector<double>& values = source.tableValues;
  times.clear();
  values.clear();
  source.table.noBreakpoints = d.noBreakpoints;
  std::vector<RepeatLevel> stack;
  double base = 0, lastPoint = 0;
  int foreverPasses = 0;
  bool asked = false;
  const bool timeBased = PlaysTime(run.analysisKind);
  for (std::size_t i = 0; i < d.points.size(); ++i) {
    const PwlEntry& e = d.points[i];
    if (e.kind == kPwlRepeatStart) {
      // Minus infinity lets the first pass count as progress. The running base is left alone, so
      // an inner block's first pass plays from the base of the block around it.
      stack.push_back({i, e.repeatCount, 0, -std::numeric_limits<double>::infinity()});
      continue;
    }
    if (e.kind == kPwlRepeatEnd) {
      if (stack.empty()) continue;
      RepeatLevel& top = stack.back();
      // Counts the pass just finished: a count of 3 drops to 2 and 1 with a replay each, then to
      // 0, which closes the block after three passes. A count of 0 plays once.
      if (top.count > 0) --top.count;
      // A pass that does not move the stored time on would repeat forever
      // without reaching the run end: the block ends there.
      const double storedEnd = lastPoint * d.timeScale;
      const bool advanced = storedEnd > top.lastEnd;
      top.lastEnd = storedEnd;
      if ((top.count > 0 || top.count == kPwlForever) && advanced) {
        i = top.entry;  // the loop's ++i continues after the REPEAT
        top.base = lastPoint;
        base = top.base;
        if (top.count == kPwlForever) ++foreverPasses;
        if (previewOnly && foreverPasses > kPreviewForeverPasses) break;
      } else {
        stack.pop_back();
        // Closing a block returns to the enclosing block's base, or to 0 at the outermost level.
        base = stack.empty() ? 0.0 : stack.back().base;
      }
      continue;
    }
    const double a = base + e.time;
    const double stored = a * d.timeScale;
    lastPoint = a;
    times.push_back(stored);
    values.push_back(EvaluateTextValue(e.valueText.c_str(), run.loadContext.owner) * d.valueScale);
    // Checked at each point, because repeats can make the table far longer than the point list.
    if (int code = CheckTableSize(run, source, static_cast<double>(times.size()), &asked)) return code;
    // Tested after the point is stored, so the table keeps one point past the stop time and a
    // lookup near the end can still interpolate.
    if (!previewOnly && stored > run.stopTime) break;
    // Analyses that do not play time need the first point only.
    if (!timeBased) break;
    if (run.loadContext.pseudoTransient && stored > run.caseStartTime) break;
    if (previewOnly && times.size() > static_cast<std::size_t>(kPreviewPoints)) break;
  }
  return 0;
}

}  // namespace

void SetSourceTriggerEvaluator(SourceTriggerEvaluator evaluator) { TriggerEvaluator() = evaluator; }

// Gives 1 for a nonzero expression and 0 for zero; 3 means that there is no compiled expression or
// that it failed to evaluate.
int EvaluatePwlTrigger(TransientContext& run, CIndependentSourceRecord& source, double* value) {
  if (!source.triggerExpression.compiled) return 3;
  if (EvaluateRecordExpression(run.loadContext, &source, source.triggerExpression, value) != 0) return 3;
  return *value != 0 ? 1 : 0;
}

// Returns 0 or 1 for a trigger that is off or on, and 3 when none applies. Callers treat 3 as
// playing. The call has side effects: it updates triggerLast and may count a nonconverged item, so
// it is not a plain query.
int SourceTriggerState(TransientContext& run, CIndependentSourceRecord& source) {
  if (!PlaysTime(run.analysisKind) || source.description.trigger.empty() || !TriggerEvaluator()) return 3;
  double value = 0;
  const int state = TriggerEvaluator()(run, source, &value);
  if (state != 0 && state != 1) return 3;
  // The trigger reads the circuit: a change keeps the iteration going.
  const WorkingTolerances& tolerances = run.loadContext.tolerances;
  // With RELTOL 0.001 and VNTOL 1e-6, a move from 4.99 to 5 exceeds the tolerance of 0.005001 and
  // asks for another iteration. Iteration 0 always does.
  const double tolerance =
      tolerances.RELTOL * std::max(std::fabs(value), std::fabs(source.triggerLast)) + tolerances.VNTOL;
  if (run.loadContext.iteration == 0 || std::fabs(value - source.triggerLast) > tolerance)
    ++run.loadContext.nonConverged;
  source.triggerLast = value;
  return state;
}

int BuildSourceTable(TransientContext& run, CIndependentSourceRecord& source, bool previewOnly) {
  // The cursor indexes the old table and could lie past the end of a shorter new one.
  source.cursor = 0;
  const int kind = source.description.transientType;
  if (kind == kSourceFunctionNoise) return BuildNoiseTable(run, source);
  if (kind == kSourceFunctionPwl) return BuildPwlTable(run, source, previewOnly);
  return 0;
}

int BuildSourceTables(TransientContext& run) {
  for (CDevice* d = run.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CIndependentSourceRecord*>(d))
      if (int code = BuildSourceTable(run, *s, false)) return code;
  return 0;
}

// Maps x to table time through the trigger, then searches from the cursor the last lookup left, so
// steadily advancing times cost few comparisons. Times outside the table give its first or last
// value.
int LookupSourceTable(TransientContext& run, CIndependentSourceRecord& source, double x, double* result) {
  const std::vector<double>& times = source.table.times;
  const std::vector<double>& values = source.tableValues;
  const int s = SourceTriggerState(run, source);
  const double start = run.caseStartTime;
  const int n = static_cast<int>(times.size());
  double xp = start;
  // A trigger that is on while triggerTime still equals the start time gives the last value of the
  // table and leaves the cursor alone.
  if (source.triggerTime == start && s == 1) {
    *result = n ? values[n - 1] : 0.0;
    return 0;
  }
  if (s != 0) {
    const bool playing = run.analysisKind == kAnalysisTransient &&
                         source.description.transientType == kSourceFunctionPwl && !source.triggerLatched;
    // A trigger time of 2 ms with start 0 makes x = 2.5 ms read the table at 0.5 ms. An unlatched
    // PWL source counts from the present time instead, and state 0 skips this, which holds xp at
    // the start.
    xp = start + x - (playing ? run.time : source.triggerTime);
  }
  if (n == 0) {
    *result = 0;
    return 0;
  }
  // The cursor is only a hint: when xp has moved back, the line below retreats ten entries at a
  // time until it is at or before xp, and the forward search finds the segment.
  int i = std::max(source.cursor - 1, 0);
  while (i > 0 && xp < times[i]) i = std::max(i - kLookupStepBack, 0);
  if (xp <= times[i]) {
    source.cursor = i;
    // A vertical step (two points at one time) gives the middle of the step.
    *result = i + 1 < n && times[i + 1] == times[i] && xp == times[i] ? 0.5 * (values[i] + values[i + 1])
                                                                      : values[i];
    return 0;
  }
  for (int j = i + 1; j < n; ++j) {
    // Order is checked only on pairs the search passes, so a backward pair is reported when a
    // lookup reaches it, not when the table is built.
    if (times[j] < times[j - 1]) {
      ReportMessage(run.loadContext.owner, 0, "dNE", static_cast<CMDIView*>(nullptr), PartOf(source),
                    kMsgTableOrder);
      *result = 0;
      source.cursor = j;
      return kErrAlreadyReported;
    }
    if (times[j] >= xp) {
      source.cursor = j;
      // Times 0, 1, 1, 2 with values 0, 0, 5, 5 give 2.5 at xp = 1, where j is 1, and 5 at xp =
      // 1.5, where j is 3.
      if (times[j] == times[j - 1]) {
        *result = 0.5 * (values[j - 1] + values[j]);
      } else if (j + 1 < n && times[j + 1] == times[j] && xp == times[j]) {
        *result = 0.5 * (values[j] + values[j + 1]);
      } else {
        *result =
            values[j - 1] + (values[j] - values[j - 1]) * (xp - times[j - 1]) / (times[j] - times[j - 1]);
      }
      return 0;
    }
  }
  source.cursor = n - 1;
  *result = values[n - 1];
  return 0;
}

// Has to run before LatchSourceTriggers at the start of a run, since a latch left set would keep
// the old trigger time.
void ResetSourceTriggers(TransientContext& run) {
  for (CDevice* d = run.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d))
    if (auto* s = dynamic_cast<CIndependentSourceRecord*>(d))
      if (s->description.transientType == kSourceFunctionPwl) {
        s->triggerLatched = 0;
        s->triggerTime = run.caseStartTime;
      }
}

void LatchSourceTriggers(TransientContext& run) {
  for (CDevice* d = run.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* s = dynamic_cast<CIndependentSourceRecord*>(d);
    if (!s || s->description.transientType != kSourceFunctionPwl) continue;
    // State 3 latches too, so a PWL source without a trigger gets its time origin here. Only the
    // change from unlatched records the time; later calls keep it.
    if (SourceTriggerState(run, *s) != 0) {
      if (!s->triggerLatched) s->triggerTime = run.time;
      s->triggerLatched = 1;
    } else {
      // Releasing the latch lets the next trigger restart the table at its own time.
      s->triggerLatched = 0;
    }
  }
}

}  // namespace orvx
