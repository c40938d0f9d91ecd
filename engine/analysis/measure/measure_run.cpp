/*
 * Prepares the measurement lists of a document for a run and takes them down again. OrderMeasures
 * turns the references between statements into the evaluation order kept in the lists,
 * AllocMeasureResults gives each statement one result and one failure slot per branch, and
 * AddMeasureBreakpoints makes a transient run stop at the times the measurements name. The
 * functions that can fail return 0 or an error code. The order holds indices into the statement
 * list, so it has to be built again once statements are removed.
 */
#include "engine/analysis/measure/measure_run.h"

#include <cmath>
#include <string>

#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/report/report_message.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/define_table.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

constexpr int kAlreadyReported = 15055;
constexpr int kMsgCircle = 11023;
constexpr std::size_t kCircleTextLimit = 1000;

}  // namespace

// Walks from the back so that an erase only shifts statements already looked at.
void DropFormulaMeasures(MeasureLists& lists) {
  for (std::size_t i = lists.statements.size(); i-- > 0;)
    if (lists.statements[i].formulaMark) lists.statements.erase(lists.statements.begin() + static_cast<long>(i));
}

void FreeMeasureRunData(MeasureLists& lists) {
  for (MeasureStatement& m : lists.statements) m.FreeRunData();
  lists.order.clear();
  lists.instanceCounter = 0;
}

void ClearMeasures(CThread& context) {
  if (context.contextIndex != 0 || !context.runPlotDocument) return;
  context.runPlotDocument->measures = MeasureLists();
}

// Statements that already have results keep them and their size, so a repeated call fills in only
// those still empty. A negative branch count is taken as zero.
int AllocMeasureResults(MeasureLists& lists, int branches) {
  if (branches < 0) branches = 0;
  try {
    for (MeasureStatement& m : lists.statements) {
      if (!m.results.empty()) continue;
      m.results.assign(static_cast<std::size_t>(branches), {0.0, 0.0});
      m.failures.assign(static_cast<std::size_t>(branches), 0);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

int OrderMeasures(CThread& context, MeasureLists& lists, const MeasureDependencies& dependencies) {
  lists.order.clear();
  const std::size_t n = lists.statements.size();
  if (n == 0) return 0;
  std::vector<std::vector<std::uint32_t>> refs(n);
  for (std::size_t i = 0; i < n; ++i) {
    // An unset statement keeps an empty reference list and is therefore placed with the
    // independent ones.
    if (lists.statements[i].kind == kMeasureUnset) continue;
    std::optional<std::vector<std::uint32_t>> d = dependencies(static_cast<int>(i));
    if (!d) {
      // Reported when the measurements are compiled for the run.
      for (std::size_t k = 0; k < n; ++k) lists.order.push_back(static_cast<std::uint32_t>(k));
      // With unknown references the statements keep their list order, and the call still succeeds.
      return 0;
    }
    refs[i] = std::move(*d);
  }
  std::vector<char> placed(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!refs[i].empty()) continue;
    lists.order.push_back(static_cast<std::uint32_t>(i));
    placed[i] = 1;
  }
  // Each pass places statements whose references are all placed. If 0 refers to 2 and 2 to 1, the
  // order starts as 1, the first pass adds 2 and the second adds 0. A pass that can place nothing
  // leaves a circle, so n passes are enough.
  for (std::size_t pass = 0; pass < n; ++pass) {
    for (std::size_t i = 0; i < n; ++i) {
      if (placed[i]) continue;
      bool ready = true;
      // An index outside the list never counts as placed, so its statement ends up in the circle
      // message.
      for (std::uint32_t r : refs[i]) ready = ready && r < n && placed[r];
      if (!ready) continue;
      lists.order.push_back(static_cast<std::uint32_t>(i));
      placed[i] = 1;
    }
  }
  if (lists.order.size() == n) return 0;
  std::string names;
  const MeasureStatement* first = nullptr;
  // The names also include statements that merely depend on a circle. The length is tested before
  // appending, so the last name may run past the limit.
  for (std::size_t i = 0; i < n && names.size() <= kCircleTextLimit; ++i) {
    if (placed[i]) continue;
    const MeasureStatement& m = lists.statements[i];
    if (!first) first = &m;
    if (!names.empty()) names += "\n";
    names += m.name;
    if (m.block >= 0 && m.block < static_cast<int>(lists.blocks.size()))
      names += " from Block " + lists.blocks[static_cast<std::size_t>(m.block)].name;
  }
  ReportMessage(&context, 0, "EW", kMsgCircle, &first->place, names.c_str());
  return kAlreadyReported;
}

int AddMeasureBreakpoints(CThread& context, MeasureLists& lists) {
  if (MeasureAnalysisType(context) != kAnalysisTransient) return 0;
  const MeasureStatement* statement = nullptr;
  auto add = [&](const std::string& text) -> int {
    if (text.empty()) return 0;
    // The statement's own scope: a bound may name a parameter of the
    // deck or of the subcircuit instance that holds it.
    std::string expanded = text;
    if (context.definitions) {
      std::string out;
      // If substitution fails, the text is evaluated as written.
      if (context.definitions->Substitute(out, statement->place.macroInstance, text, 1, 0, 0,
                                          &statement->place, -1) == 0)
        expanded = std::move(out);
    }
    std::string error;
    const double t = EvaluateTextInContext(expanded.c_str(), &error, &context, -1, 0, 0);
    std::uint32_t units = 0;
    // A time that cannot be converted to units gets no breakpoint and is not an error.
    if (!context.TimeToUnits(t, &units)) return 0;
    return context.AddBreakpoint(units, 0, 0, kBreakAnalog, 0, 0, 0);
  };
  for (const MeasureStatement& m : lists.statements) {
    int rc = 0;
    // The lambda reads this pointer for scope and place, so it must be set before add is called.
    statement = &m;
    if (m.kind == kMeasureFunction) {
      if ((rc = add(m.from)) || (rc = add(m.to))) return rc;
    } else if (m.kind == kMeasureTrigTarg) {
      // Index 0 is the trigger and 1 the target.
      for (int s = 0; s < 2; ++s)
        if ((s ? m.targetGiven : m.triggerGiven) && m.crossing[s] == kCrossAt && (rc = add(m.at[s]))) return rc;
    } else if (m.kind == kMeasureFindWhen && m.findCrossing == kCrossAt) {
      if ((rc = add(m.findAt))) return rc;
    }
  }
  return 0;
}

}  // namespace orvx
