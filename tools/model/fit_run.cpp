// The engine as the optimizer's objective, the run of one graph through its
// method list, one method on one graph, the percent error and the title.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/run/run_utilities.h"
#include "tools/model/fit_runner.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"

namespace orvx {

// A number outside 0 to 3 gives a null pointer, so callers have to test before printing.
const char* MdlMethodName(int method) {
  static const char* const kNames[] = {"Powell", "Hooke", "LM", "DE"};
  return method >= 0 && method < 4 ? kNames[method] : nullptr;
}

// Each refused byte is replaced in place and the length stays the same: "1N 4148#" becomes
// "1N_4148_". A character stored in several bytes becomes several underscores.
void SanitisePartName(std::string& name) {
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool keep = (u < 128 && std::isalnum(u)) || std::strchr("$%*+-/_", c) != nullptr;
    // strchr also finds the terminating zero of its list, so an embedded zero byte would count as
    // kept without the second test.
    if (!keep || c == '\0') c = '_';
  }
}

MdlFitRunner::MdlFitRunner(CMDLDoc& document) : MdlFitEngine(document) {}

MdlFitRunner::~MdlFitRunner() {
  // Only this runner's own registration is removed, so the global pointer does not outlive it and
  // another runner's entry stays in place.
  if (RunningMdlEngine() == this) SetRunningMdlEngine(nullptr);
}

MdlGraph* MdlFitRunner::CurrentGraph() {
  MdlPart* part = Part();
  return part ? part->GetGraph(GraphIndex()) : nullptr;
}

// The result is a reference to the live settings, so a caller that changes it changes the graph's
// own settings or the global ones.
OptimizerSettings& MdlFitRunner::SettingsInForce(MdlGraph& graph) {
  return graph.localSettings ? graph.settings : GlobalMdlSettings();
}

// User parts count only their active slots, while standard parts count all of them. The cap
// matches the fixed arrays of kMdlMaxSlots entries that this count is used with.
int MdlFitRunner::ActiveCount(const MdlPart& part, int graph) const {
  const MdlGraph* g = part.GetGraph(graph);
  if (!g) return 0;
  const int n = std::min(g->paramCount, static_cast<int>(g->slots.size()));
  if (!part.IsUser()) return std::min(n, kMdlMaxSlots);
  int k = 0;
  for (int s = 0; s < n; ++s)
    if (part.IsSlotActive(graph, s)) ++k;
  return std::min(k, kMdlMaxSlots);
}

// ------------------------------------------------------------ objective

double MdlFitRunner::Evaluate(double* x, int& err) {
  // A stopped candidate must never look like a perfect fit.
  if (abort) {
    err = kErrAlreadyReported;
    return kMdlFailed;
  }
  // A nested call while an evaluation is running gets a failed cost and leaves the workspace of
  // the outer one alone.
  if (evaluating) return kMdlFailed;
  MdlPart* part = Part();
  MdlGraph* graph = CurrentGraph();
  // EvaluateCurrentGraph sets evaluationIdle to 0 around its call, so evaluations for the percent
  // error are not counted as optimizer work.
  if (evaluationIdle == 1 && graph) ++graph->evaluationCount;
  evaluating = true;
  // pointCount stays at 1 after the call. Core parts are exempt and keep all their points.
  if (singlePointEstimate && part && part->type != kMdlCore) pointCount = 1;
  double e = 0;
  if (part && part->IsUser()) {
    double result = kMdlLogFailed;
    UserPartError(x, 1, &result);
    e = result;
    if (abort) err = kErrAlreadyReported;
  } else if (part) {
    // The residual buffer is in force for this one call only; the earlier pointer comes back
    // afterwards.
    double* kept = pointErrors;
    if (residuals) pointErrors = residuals;
    e = EvaluatePart(x);
    pointErrors = kept;
  }
  evaluating = false;
  return e;
}

// Standard parts go row by row through Evaluate, which does its own counting. User parts are
// passed on in blocks, so their whole batch is counted at once here. Rows of vectors are
// kOptimizerVectorSize apart, but rows of a block only kMdlMaxSlots.
void MdlFitRunner::EvaluateBatch(double* costs, const double* vectors, int n, int count, int& err) {
  if (count <= 0) return;
  if (abort) {
    err = kErrAlreadyReported;
    std::fill(costs, costs + count, 0.0);
  }
  MdlPart* part = Part();
  n = std::clamp(n, 0, kOptimizerVectorSize);
  if (!part || !part->IsUser()) {
    double x[kOptimizerVectorSize];
    for (int i = 0; i < count; ++i) {
      std::memcpy(x, vectors + static_cast<std::size_t>(i) * kOptimizerVectorSize, sizeof(double) * n);
      costs[i] = Evaluate(x, err);
    }
    return;
  }
  if (MdlGraph* g = CurrentGraph(); g && evaluationIdle == 1) g->evaluationCount += count;
  const int p = std::min(n, kMdlMaxSlots);
  std::vector<double> block;
  try {
    // One buffer serves all blocks. Since every row copies the same p entries, the columns beyond
    // them stay 0 throughout.
    block.assign(static_cast<std::size_t>(kMdlUserBatchVectors) * kMdlMaxSlots, 0.0);
  } catch (const std::bad_alloc&) {
    err = kErrOutOfMemory;
    return;
  }
  // One circuit run per block of at most 1000 rows of 20 parameters.
  for (int start = 0; start < count; start += kMdlUserBatchVectors) {
    // The last block may be shorter: with 1000 rows to a block, 2500 candidates run as 1000, 1000
    // and 500.
    const int rows = std::min(kMdlUserBatchVectors, count - start);
    for (int r = 0; r < rows; ++r)
      std::memcpy(&block[static_cast<std::size_t>(r) * kMdlMaxSlots],
                  vectors + static_cast<std::size_t>(start + r) * kOptimizerVectorSize, sizeof(double) * p);
    UserPartError(block.data(), rows, costs + start);
    if (abort) err = kErrAlreadyReported;
  }
}

int MdlFitRunner::ClampToBounds(double* x) {
  MdlPart* part = Part();
  if (!part || !x) return 0;
  // User parts and standard parts have separate clamping rules; both work on x in place and report
  // whether a value moved.
  const bool moved = part->IsUser() ? ClampUserGraphParameters(*part, GraphIndex(), x)
                                    : ClampGraphParameters(*part, GraphIndex(), x);
  return moved ? 1 : 0;
}

double MdlFitRunner::ShowProgress(const double* x) {
  MdlGraph* graph = CurrentGraph();
  if (!graph) return 0;
  const int n = std::clamp(graph->fittedCount, 0, kMdlMaxSlots);
  std::copy(x, x + n, doc.workValues);
  // The redraw computes the percent error through EvaluateCurrentGraph, which clears abort.
  // Without putting the flag back, a stop requested during the fit would be lost.
  const std::int32_t kept = abort;
  RefreshAfterFit();
  abort = kept;
  return doc.percentError[GraphIndex()];
}

void MdlFitRunner::Refresh() { UpdateGraphTitle(GraphIndex()); }

// ---------------------------------------------------------- user seams

int MdlFitRunner::PrepareGraphRun(MdlPart& part, int, bool) {
  // A return of 0 lets the run go ahead. For a user part the lock changed here is set back by
  // EndUserRun, which FitGraph and EvaluateCurrentGraph call even when this returns nonzero.
  if (!part.IsUser()) return 0;
  SetRunLock(0);
  // Without the test-circuit runner no user graph can be measured.
  return 1;
}

void MdlFitRunner::EndUserRun(MdlPart& part) {
  if (part.IsUser()) SetRunLock(1);
}

int MdlFitRunner::UserPartError(const double*, int count, double* results) {
  // All candidates get the same cost, so none of them can look better than another.
  for (int i = 0; i < count; ++i) results[i] = singlePointEstimate ? 1 : kMdlLogFailed;
  return 0;
}

// A failed allocation returns null instead of throwing, and RunEvolution turns that into
// kErrOutOfMemory. The block comes from new[], so it has to go back through FreePopulation.
double* MdlFitRunner::AllocatePopulation(std::size_t doubles) { return new (std::nothrow) double[doubles](); }
void MdlFitRunner::FreePopulation(double* block) { delete[] block; }

// --------------------------------------------------------------- fitting

void MdlFitRunner::FitGraph(int g) {
  // Each applicable method of the list runs on the graph, and the one with the lowest percent
  // error decides the values the part keeps. g has to be the current graph, because OptimizeGraph
  // works on GraphIndex() and takes no graph number.
  MdlRunHost& host = GetMdlRunHost();
  doc.modified = true;
  RunKeyboard().lastKey.store(0);
  MdlPart* part = Part();
  if (!part) return;
  MdlGraph* graph = part->GetGraph(g);
  if (!graph) return;
  graph->runningMethod = kMdlIdleMethod;
  if (PrepareGraphRun(*part, g, true) == 0) {
    // A graph of this style is not optimized; it only receives its initial parameters.
    if (graph->style == 1) {
      InitGraphParameters(*part, g);
      host.RedrawGraphs(-1, true);
    } else {
      host.SetModePane(kStrMdlFitting);
      double best = kMdlNoBestError;
      // An index of -1 means that no method has beaten the starting bound, and then the part is
      // not rewritten after the loop.
      int bestEntry = -1;
      double bestVector[kMdlMaxSlots] = {};
      const int k = ActiveCount(*part, g);
      bool ranAny = false;
      const OptimizerSettings& settings = SettingsInForce(*graph);
      const int entries = std::min(settings.methods.Count(), kMaxMethodListEntries);
      // The results must exist before the loop, which reads entry i even if OptimizeGraph returned
      // early.
      if (static_cast<int>(graph->results.size()) < entries)
        graph->results.resize(static_cast<std::size_t>(entries));
      for (int i = 0; i < entries; ++i) {
        const int m = settings.methods[i].method;
        if (!graph->MethodApplies(m, part->type, g)) continue;
        char prompt[256];
        std::snprintf(prompt, sizeof prompt, "%s Optimizer %s %s", MdlMethodName(m) ? MdlMethodName(m) : "",
                      part->name.c_str(), GetGraphMenuName(*part, *graph).c_str());
        host.SetPromptText(prompt);
        AdjustRunningOptimizerMethods(1);
        graph->runningMethod = m;
        graph->evaluationCount = 0;
        // The first method always starts from the part's present values. Later ones continue from
        // what the previous method left, unless the settings ask for a fresh start each time.
        if (ranAny && settings.initializeEach) {
          InitGraphParameters(*part, g);
          host.RedrawGraphs(-1, true);
        }
        // Powell is repeated on standard parts: each repeat starts from the values the last one
        // stored and gets a new set of directions. A nonzero result ends the repeats.
        const int repeats = (m == kMethodPowell && !part->IsUser()) ? 3 : 1;
        graph->startTick = static_cast<std::int32_t>(host.TickCount());
        for (int r = 0; r < repeats; ++r)
          if (OptimizeGraph(m, i) != 0) break;
        ranAny = true;
        const double error = graph->results[static_cast<std::size_t>(i)].error;
        // The comparison is strict, so on a tie the earlier method wins: errors of 3.2, 1.5 and
        // 1.5 keep the second entry.
        if (error < best) {
          best = error;
          bestEntry = i;
          std::copy(doc.workValues, doc.workValues + k, bestVector);
        }
        // The counter is lowered before the stop test, so leaving the loop early keeps it
        // balanced.
        AdjustRunningOptimizerMethods(-1);
        if (host.StopFlag() || abort) break;
      }
      host.ClearPrompt();
      host.UpdateModePane();
      if (bestEntry >= 0) {
        graph->runningMethod = settings.methods[bestEntry].method;
        // The last method run need not be the best one, so the winning vector replaces the part's
        // values. Reading them back then makes workValues agree with what the part really holds.
        part->TransferParameters(g, true, bestVector, part->values.data());
        part->TransferParameters(g, false, doc.workValues, part->values.data());
        doc.percentError[g] = best;
        RefreshAfterFit();
      }
      graph->runningMethod = kMdlIdleMethod;
      // The title no longer reports a running method.
      UpdateGraphTitle(g);
    }
  }
  EndUserRun(*part);
}

int MdlFitRunner::RunEvolution(MdlPart& part, MdlGraph& graph, int g, int n) {
  OptimizerSettings& settings = SettingsInForce(graph);
  // The cap is written back into the settings together with its text, so the stored number and the
  // text stay the same.
  if (settings.deMultiplier > kMdlMaxPopulationFactor) {
    settings.deMultiplier = kMdlMaxPopulationFactor;
    settings.deMultiplierText = std::to_string(kMdlMaxPopulationFactor);
  }
  double* population = AllocatePopulation(kMdlPopulationDoubles);
  if (!population) return kErrOutOfMemory;
  std::fill(population, population + kMdlPopulationDoubles, 0.0);
  ResetOptimizerRandom();
  // The population has n times the multiplier members: 3 parameters and a multiplier of 10 make 30
  // rows. Rows that do not fit in the block are not drawn.
  const int members = std::max(0, n * settings.deMultiplier);
  const std::size_t room = kMdlPopulationDoubles / kOptimizerVectorSize;
  for (int m = 0; m < members && static_cast<std::size_t>(m) < room; ++m)
    for (int j = 0; j < n; ++j) {
      double lo = 0, hi = 0;
      GetParameterLimits(part, g, j, &lo, &hi);
      // Each entry is spread evenly over its range: limits of 0.5 and 5 with a random number of
      // 0.2 give 1.4. All members thus start inside the limits.
      population[static_cast<std::size_t>(m) * kOptimizerVectorSize + static_cast<std::size_t>(j)] =
          lo + OptimizerRandom() * (hi - lo);
    }
  const int rc = GetMdlOptimizerMethods().Evolution(*this, n, doc.workValues, population, settings);
  FreePopulation(population);
  return rc;
}

// One method runs once on workValues, from loading the start values to the final clamp. The values
// are not written to the part here; OptimizeGraph does that after drawing.
int MdlFitRunner::FitPass(MdlPart& part, MdlGraph& graph, int g, int method) {
  double* work = doc.workValues;
  part.TransferParameters(g, false, work, part.values.data());
  int n = 0;
  const int slots = std::min(graph.paramCount, static_cast<int>(graph.slots.size()));
  if (part.IsUser()) {
    for (int s = 0; s < slots && n < kMdlMaxSlots; ++s) {
      if (!part.IsSlotActive(g, s)) continue;
      // Active slots are packed to the front, in the order TransferParameters expects when it
      // writes them back.
      work[n++] = GetParameterStart(part, g, s);
    }
  } else {
    n = std::clamp(std::min(graph.fittedCount, slots), 0, kMdlMaxSlots);
    // A stored 0 counts as not set and is replaced by the start value; other stored values are the
    // starting point of the fit.
    for (int j = 0; j < n; ++j)
      if (work[j] == 0) work[j] = GetParameterStart(part, g, j);
  }
  // The fit starts inside the limits: from a start outside them every
  // candidate is refused and the methods wander off (N 500 of a range
  // 0.5 .. 5 ended at N = 117777).
  if (n > 0) ClampToBounds(work);
  // The flag is still set when this returns, so OptimizeGraph has to clear it.
  limitCheck = true;
  abort = 0;
  pointCount = graph.pointCount;
  if (!graph.MethodApplies(method, part.type, g)) return 0;
  const OptimizerSettings& settings = SettingsInForce(graph);
  MdlOptimizerMethods& methods = GetMdlOptimizerMethods();
  int rc = 0;
  switch (method) {
    case kMethodPowell:
      // Each parameter gets its own axis, scaled by its start value. For a start of (2, 0.5) the
      // directions are (2, 0) and (0, 0.5), which suits parameters of very different size.
      std::fill(directions, directions + static_cast<std::size_t>(n) * kOptimizerVectorSize, 0.0);
      for (int j = 0; j < n; ++j)
        directions[static_cast<std::size_t>(j) * kOptimizerVectorSize + j] = work[j];
      rc = methods.Powell(*this, work, n, settings);
      break;
    case kMethodHooke: {
      // The method takes its start and its result as separate vectors, so the start is copied
      // before work is overwritten.
      double start[kOptimizerVectorSize] = {};
      std::copy(work, work + n, start);
      rc = methods.Hooke(*this, n, start, work, settings);
      break;
    }
    case kMethodLevenbergMarquardt:
      rc = methods.LevenbergMarquardt(*this, pointCount, n, work);
      break;
    case kMethodDifferentialEvolution:
      rc = RunEvolution(part, graph, g, n);
      break;
    default:
      break;
  }
  // Whatever a method ended on, the part keeps values inside the limits.
  if (n > 0) ClampToBounds(work);
  // An abort that the method did not report becomes an error code, because the loops in
  // OptimizeGraph and FitGraph stop only on a nonzero result.
  if (abort && rc == 0) rc = kErrAlreadyReported;
  return rc;
}

int MdlFitRunner::OptimizeGraph(int method, int index) {
  MdlPart* part = Part();
  const int g = GraphIndex();
  MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  // Op-amp parts and graphs without data have nothing to fit; they return success and record no
  // result.
  if (!part || !graph || part->type == kMdlOpamp || graph->pointCount <= 0) return 0;
  SortGraphData(g);
  GetMdlRunHost().RefreshCells();
  // A core table left from an earlier evaluation may belong to other parameters, so it is marked
  // for rebuilding.
  rebuildTables = true;
  const bool mosfet = part->type == kMdlMosfet;
  // Graph 5 of a MOSFET is fitted twice, the second pass starting from the values the first one
  // wrote to the part.
  const int passes = mosfet && g == 5 ? 2 : 1;
  int rc = 0;
  for (int pass = 0; pass < passes; ++pass) {
    // Without a fit for such a graph, the drawing, the recorded result and the transfer below
    // still take place.
    const bool skip = mosfet && g == 6 && !graph->x.empty() && graph->x[0] == 0;
    if (!skip) rc = FitPass(*part, *graph, g, method);
    // The graph drawn alone: drawing computes its percent error.
    DrawGraph(g, g, true);
    // The recorded error is the one the drawing just computed, so this must come after DrawGraph.
    // A negative index runs the method without recording a result.
    if (index >= 0) {
      if (static_cast<int>(graph->results.size()) <= index)
        graph->results.resize(static_cast<std::size_t>(index) + 1);
      graph->results[static_cast<std::size_t>(index)].method = method;
      graph->results[static_cast<std::size_t>(index)].error = doc.percentError[g];
    }
    limitCheck = false;
    // The part is updated before the refresh, so other graphs that share a parameter are redrawn
    // with the new values. This also happens after an error, before the loop ends.
    part->TransferParameters(g, true, doc.workValues, part->values.data());
    RefreshAfterFit();
    if (rc) break;
  }
  return rc;
}

int MdlFitRunner::EvaluateCurrentGraph() {
  // The test precedes the clearing of abort, so a call from inside a running evaluation cannot
  // wipe out a stop request.
  if (evaluating) return 0;
  abort = 0;
  RunKeyboard().lastKey.store(0);
  MdlPart* part = Part();
  if (!part) return 0;
  const int g = GraphIndex();
  int err = PrepareGraphRun(*part, g, false);
  if (err == 0) {
    evaluationIdle = 0;
    Evaluate(doc.workValues, err);
    evaluationIdle = 1;
  }
  EndUserRun(*part);
  return err;
}

void MdlFitRunner::ComputePercentError() {
  MdlPart* part = Part();
  const int g = GraphIndex();
  MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  if (!graph) return;
  errorComputed = true;
  const int n = std::clamp(graph->pointCount, 0, kMdlPositions);
  for (int i = 0; i < n; ++i) invalidPoint[0][g][i] = 0;
  // The model must be evaluated at the data points, so curve mode and the point count are switched
  // for this call and put back afterwards.
  const bool savedMode = curveMode;
  const int savedCount = pointCount;
  curveMode = false;
  pointCount = graph->pointCount;
  EvaluateCurrentGraph();
  curveMode = savedMode;
  pointCount = savedCount;
  const bool mosfet = part->type == kMdlMosfet;
  bool sum = !(mosfet && (g == 4 || g == 5));
  if (mosfet && g == 6 && (graph->x.empty() || graph->x[0] == 0)) sum = false;
  double total = 0;
  int counted = 0;
  if (sum)
    for (int j = 0; j < n; ++j) {
      // Invalid points, zeros and values that are not finite are left out of both the sum and the
      // count, so they do not dilute the mean.
      if (invalidPoint[0][g][j]) continue;
      const std::size_t k = static_cast<std::size_t>(j);
      const double d =
          graph->xFromY ? (k < graph->x.size() ? graph->x[k] : 0) : (k < graph->y.size() ? graph->y[k] : 0);
      const double f = graph->xFromY ? modelX[g][j] : modelY[g][j];
      if (d == 0 || f == 0) continue;
      // Dividing by the larger magnitude treats both directions alike: data 10 with model 8, or
      // data 8 with model 10, gives 20 percent. Values of the same sign stay below 100 percent.
      const double s = std::max(std::fabs(d), std::fabs(f));
      if (s == 0 || !std::isfinite(s)) continue;
      total += std::fabs(d - f) / s;
      ++counted;
    }
  double error = counted ? 100 * total / counted : 0;
  // Errors this small become an exact 0. Methods that all get below 0.05 percent therefore tie in
  // FitGraph, and the first of them is kept.
  if (error < 0.05) error = 0;
  doc.percentError[g] = error;
}

std::string MdlFitRunner::UpdateGraphTitle(int g) {
  MdlRunHost& host = GetMdlRunHost();
  MdlPart* part = Part();
  const MdlGraph* graph = part ? part->GetGraph(g) : nullptr;
  // In quiet mode the text is neither built nor shown, and the caller receives an empty string.
  if (!graph || host.QuietMode()) return {};
  std::string title = GetGraphMenuName(*part, *graph);
  if (graph->plotFlag == 0) title += " Can't plot model values";
  const OptimizerSettings& settings = graph->EffectiveSettings();
  char cell[160];
  for (int i = 0; i < settings.methods.Count(); ++i) {
    const int m = settings.methods[i].method;
    const std::string value = graph->FormatMethodResult("%.1f%%", "NA", i, part->type, g);
    std::snprintf(cell, sizeof cell, " %s=%s", MdlMethodName(m) ? MdlMethodName(m) : "", value.c_str());
    title += cell;
  }
  if (graph->runningMethod != kMdlIdleMethod) {
    // The tick count is cut to 32 bits like startTick and then widened, so the subtraction cannot
    // overflow. A difference of 2500 prints as 2.50 seconds.
    const std::int64_t now = static_cast<std::int32_t>(host.TickCount());
    const double seconds = static_cast<double>(now - graph->startTick) * 0.001;
    std::snprintf(cell, sizeof cell, "\n%s=%3.1f%% %d %.2f(secs)",
                  MdlMethodName(graph->runningMethod) ? MdlMethodName(graph->runningMethod) : "",
                  doc.percentError[g], graph->evaluationCount, seconds);
    title += cell;
  }
  host.ShowGraphTitle(g, title);
  return title;
}

// Two graphs are related when any of their slots refer to the same value index of the part. For
// user parts, inactive slots do not count.
bool MdlFitRunner::SharesParameter(const MdlPart& part, int graph, int other) const {
  const MdlGraph* a = part.GetGraph(graph);
  const MdlGraph* b = part.GetGraph(other);
  if (!a || !b) return false;
  const int na = std::min(a->paramCount, static_cast<int>(a->slots.size()));
  const int nb = std::min(b->paramCount, static_cast<int>(b->slots.size()));
  for (int i = 0; i < na; ++i) {
    if (part.IsUser() && !part.IsSlotActive(graph, i)) continue;
    for (int j = 0; j < nb; ++j) {
      if (part.IsUser() && !part.IsSlotActive(other, j)) continue;
      if (a->slots[static_cast<std::size_t>(i)].index == b->slots[static_cast<std::size_t>(j)].index)
        return true;
    }
  }
  return false;
}

void MdlFitRunner::RefreshAfterFit() {
  MdlRunHost& host = GetMdlRunHost();
  host.RefreshCells();
  MdlPart* part = Part();
  if (!part) return;
  const int current = GraphIndex();
  // When a single graph is on display but it is not the current one, the display switches to the
  // current graph, so the fitted result becomes visible.
  if (CountShownGraphs() == 1) {
    const std::int32_t* shown = ShownFlagOf(doc, *part, current);
    if (shown && *shown) {
      DrawGraphs(current, true);
    } else {
      doc.ShowOnlyCurrentGraph();
      host.ResetLayout();
      DrawGraphs(-1, true);
    }
    return;
  }
  for (int g = 0; g < part->graphCount; ++g) {
    const std::int32_t* shown = ShownFlagOf(doc, *part, g);
    if (!shown || !*shown) continue;
    // Of the other shown graphs, only those sharing a parameter with the current one are redrawn.
    if (g == current || SharesParameter(*part, current, g)) DrawGraphs(g, true);
  }
}

}  // namespace orvx
