/*
 * Builds the title text that tells one branch of a run from another: temperature, Monte Carlo
 * case, accumulated run, stepped parameters and second DC sweep. The two fill functions copy run
 * data from the document into a BranchTitleState, the general one first, because the stepping one
 * writes only into branches the state already has. BuildTitleMacroList then picks which "$" macros
 * apply, and Expand replaces them one kind after another in a single string. Values come either
 * from live contexts or from the stored branch, and "NA" stands where a value can't be found.
 */
#include "plots/curves/branch_titles.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_record.h"
#include "engine/context/run_branches.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {

constexpr std::size_t kMaxMacroList = 200;
constexpr int kLabelRun = 20961;
constexpr int kLabelTemperature = 20962;
constexpr int kLabelCase = 20964;

std::string Label(int id, const char* fallback) {
  char buffer[128];
  LoadResText(buffer, sizeof buffer, id);
  return buffer[0] ? std::string(buffer) : std::string(fallback);
}

std::string Pair(const std::string& name, const std::string& value) { return name + "=" + value; }
std::string Range(const std::string& name, const std::string& low, const std::string& high) {
  return name + "=" + low + "..." + high;
}

// The contexts of the document's run threads (the owner's contexts 1 and up
// when it runs them, else none).
std::vector<CThread*> RunContexts(const CG2DDoc& doc) {
  std::vector<CThread*> out;
  CCTDoc* owner = doc.ownerDoc;
  if (!owner || !owner->threads || owner->runThreadCount <= 0) return out;
  for (int i = 0; i < owner->threadCapacity; ++i)
    if (CThread* t = owner->threads[i]) out.push_back(t);
  return out;
}

// Joins the distinct texts in order with ",".
std::string JoinDistinct(const std::vector<std::string>& texts) {
  // Order of first appearance is kept: "27", "50", "27" gives "27,50". Threads that share a value
  // therefore show it once.
  std::vector<std::string> seen;
  std::string out;
  for (const std::string& t : texts) {
    if (std::find(seen.begin(), seen.end(), t) != seen.end()) continue;
    seen.push_back(t);
    if (!out.empty()) out += ",";
    out += t;
  }
  return out;
}

// A null context reads entry 0, the one FillTitleSteppingFromRun writes. A context without an
// entry gives null, which StepValue turns into "NA". The pointer refers into the state, so it must
// not be held across a refill.
const std::vector<int>* LiveSteps(const BranchTitleState& state, CThread* context) {
  const int i = context ? context->contextIndex : 0;
  if (i < 0 || static_cast<std::size_t>(i) >= state.liveStepIndex.size()) return nullptr;
  return &state.liveStepIndex[static_cast<std::size_t>(i)];
}

// Goes through two indices: e is the parameter's position in the state, and steps[e] is the
// position in that parameter's value list. With values 1k, 2k, 5k and steps[e] = 1 the result is
// "2k". Either index out of range gives "NA".
std::string StepValue(const TitleParameter& p, const std::vector<int>* steps, std::size_t e) {
  if (!steps || e >= steps->size()) return "NA";
  const int index = (*steps)[e];
  if (index < 0 || static_cast<std::size_t>(index) >= p.values.size()) return "NA";
  return p.values[static_cast<std::size_t>(index)];
}

// The line end is added only to a non-empty source text, so an absent second source leaves no
// blank line in a multi-line title.
void DefaultDCSweepTitle(CG2DDoc&, const BranchTitleState& state, CThread*, std::string& text, bool,
                         bool multiLine, bool) {
  str_replace_all_nocase(text, "$DCSource2", state.dcSource2.empty() ? state.dcSource2 : state.dcSource2 + (multiLine ? "\n" : ""));
}

// Shared by all documents and never null, since the setter puts the default in place of null;
// Expand calls it without a check.
DCSweepTitleExpander g_dcSweepTitle = DefaultDCSweepTitle;

}  // namespace

// Returns the expander in force before, so a caller can put it back later. Passing null restores
// the default.
DCSweepTitleExpander SetDCSweepTitleExpander(DCSweepTitleExpander expander) {
  DCSweepTitleExpander previous = g_dcSweepTitle;
  g_dcSweepTitle = expander ? expander : DefaultDCSweepTitle;
  return previous;
}

void FillTitleStateFromRun(const CG2DDoc& doc, BranchTitleState& state, CThread* context) {
  state.temperatureStepping = doc.temperatures.values.size() > 1 ? 1 : 0;
  state.accumulatedRuns = doc.keepPreviousRuns ? doc.keptRuns : 0;
  state.currentCase = doc.monteCarloIndex;
  state.currentStep = doc.stepIndex;
  if (context) state.currentBranch = context->currentBranch;
  const std::size_t n = doc.branches.size();
  // Resizing keeps the entries already there, and with them any run number of 1 or more set
  // earlier. An entry below 1 takes its position counted from 1, so index 2 becomes run 3.
  state.branches.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    state.branches[i].temperature = doc.branches[i].temperature;
    state.branches[i].caseNumber = doc.branches[i].caseNumber;
    if (state.branches[i].runNumber < 1) state.branches[i].runNumber = static_cast<int>(i) + 1;
  }
  state.dcSecondSweep = doc.analysisKind == kAnalysisDC && !doc.sweepText[1].empty() ? 1 : 0;
}

void FillTitleSteppingFromRun(CG2DDoc& doc, BranchTitleState& state) {
  // Everything is cleared before the early return, so a run with stepping off or an optimizer run
  // leaves no parameters of an earlier run in the titles.
  state.parameters.clear();
  state.liveStepIndex.clear();
  state.parameterStepping = 0;
  for (TitleBranch& b : state.branches) b.stepIndex.clear();
  if (!doc.stepping || doc.stepping->steppingOff || doc.optimizerRun) return;
  std::vector<int> rows;
  std::vector<int> live;
  for (ParamIterator it(doc, false); it.Current() && it.Index() < kCaseStepRows; it.Next()) {
    const CStepping& s = *it.Current();
    // Skipped rows make the position in the state differ from the stepping row: with rows 0 and 2
    // active, the parameters are 0 and 1 while rows holds {0, 2}. The list count test also ensures
    // that front() and back() below have a value to read.
    if (!(s.flags & kStepOn) || (s.flags & kStepVariable) || s.ListCount() < 1) continue;
    TitleParameter p;
    p.name = s.GetParamName(false);
    for (int i = 0; i < s.ListCount(); ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // The text kept for a list value is preferred; the number is formatted only when that text
      // is missing or empty.
      p.values.push_back(k < s.listTexts.size() && !s.listTexts[k].empty()
                             ? s.listTexts[k]
                             : FormatValueTrim(s.listValues[k]));
    }
    // These are the first and last values in list order, not the smallest and largest: a list of
    // 10, 5, 1 has low 10 and high 1.
    p.low = p.values.front();
    p.high = p.values.back();
    // A parameter with a single value is still listed and can be named by its macros, but does not
    // by itself count as stepping.
    if (p.values.size() > 1) state.parameterStepping = 1;
    state.parameters.push_back(std::move(p));
    rows.push_back(it.Index());
    live.push_back(s.currentIndex);
  }
  const std::size_t n = std::min(doc.branches.size(), state.branches.size());
  // Branch indices are stored in the same order as state.parameters, so stepIndex[e] belongs to
  // parameters[e]. The shorter of the two branch lists sets the limit.
  for (std::size_t b = 0; b < n; ++b)
    for (const int row : rows) state.branches[b].stepIndex.push_back(doc.branches[b].steppedIndices[row]);
  state.liveStepIndex.push_back(std::move(live));
}

bool HasMultipleBranches(const CG2DDoc& doc, const BranchTitleState& state) {
  return state.temperatureStepping || doc.monteCarloActive || state.secondStepping ||
         state.accumulatedRuns > 1 || state.dcSecondSweep;
}

// temperatureFlag has three meanings: 0 follows the state, -1 leaves "$Temperature" out, and other
// values ask for it even without temperature stepping. A DC analysis with suppressed temperature
// overrides such a request in the plot and attribute plot kinds.
std::string BuildTitleMacroList(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                bool firstBranchOnly, int temperatureFlag, bool force) {
  // A document that is not a 2D plot takes the Monte Carlo flag from its owner's current analysis
  // document, if there is one; the other conditions still read doc and the state.
  const CG2DDoc* d = &doc;
  if (doc.kind != kKindPlot2D && doc.ownerDoc && doc.ownerDoc->currentAnalysisDoc)
    d = doc.ownerDoc->currentAnalysisDoc;
  const bool plotKinds = doc.kind == kKindPlot2D || doc.kind == kKindAttributePlot;
  bool temperature = state.temperatureStepping || temperatureFlag != 0;
  if (doc.analysisKind == kAnalysisDC && plotKinds && state.dcSuppressTemperature) temperature = false;
  std::string list;
  if ((doc.kind == kKindPlot2D || doc.kind == kKindFFT) && state.accumulatedRuns != 0) list += "$Accumulated ";
  if (!state.branches.empty() && temperature && temperatureFlag != -1) list += "$Temperature ";
  if (doc.kind == kKindPlot2D || doc.kind == kKindAttributePlot || doc.kind == kKindFFT) {
    // With firstBranchOnly set and force clear, stepping and case are named only once the current
    // step or case is past 1.
    const bool rule = !firstBranchOnly || force;
    if (state.parameterStepping && (state.currentStep > 1 || rule)) list += "$Stepping ";
    if (d->monteCarloActive && (state.currentCase > 1 || rule)) list += "$case ";
  }
  if (doc.analysisKind == kAnalysisDC && plotKinds && context && state.dcSecondSweep) list += "$DCSource2";
  while (!list.empty() && list.back() == ' ') list.pop_back();
  // The five macros with their spaces come to 52 characters at most, so the present list stays
  // well below the limit.
  if (list.size() > kMaxMacroList) list.resize(kMaxMacroList);
  return list;
}

namespace {

std::optional<std::string> Expand(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                  std::string_view text, const TitleExpansion& o) {
  const std::string runLabel = o.alternateLabels ? Label(kLabelRun, "Run") : "Run";
  const std::string tempLabel = o.alternateLabels ? Label(kLabelTemperature, "Temperature") : "Temperature";
  const std::string caseLabel = o.alternateLabels ? Label(kLabelCase, "Case") : "Case";
  const std::string na = "NA";
  const std::string end = o.multiLine ? "\n" : "";
  const int branchCount = static_cast<int>(state.branches.size());
  // The inner max keeps the upper bound at 0 when there are no branches; std::clamp must not be
  // given an upper bound below the lower one.
  const int current = std::clamp(state.currentBranch, 0, std::max(0, branchCount - 1));

  std::string out(text);
  // A branch number outside the stored branches falls back to the current branch.
  const int b = o.branch >= 0 && o.branch < branchCount ? o.branch : current;
  // Live values are used when no particular branch is asked for and the run is going and not
  // paused. They are also used when no branch is stored, so in the other case branch below is not
  // null.
  const bool live = (o.branch < 0 && doc.runFlag.load() && !doc.pauseFlag.load()) || branchCount == 0;
  const std::vector<CThread*> threads = live && o.listThreads ? RunContexts(doc) : std::vector<CThread*>{};
  const bool listForm = !threads.empty();
  const TitleBranch* branch = branchCount ? &state.branches[static_cast<std::size_t>(b)] : nullptr;

  // Temperature.
  std::string low = na, high = na, now = na, temperature;
  if (!(doc.analysisKind == kAnalysisDC && state.dcSuppressTemperature)) {
    const TemperatureList& list = doc.temperatures;
    if (!list.values.empty()) {
      // allBranches shows the true extremes while range shows the list's ends. For 50, 27, 100 the
      // first gives "27...100" and the second "50...100"; "$TempLow" and "$TempHigh" follow the
      // same choice. The extremes are compared as formatted text, so values that print alike count
      // as one.
      const auto [lo, hi] = std::minmax_element(list.values.begin(), list.values.end());
      low = FormatValueTrim(*lo);
      high = FormatValueTrim(*hi);
    }
    if (o.allBranches && low != high) {
      temperature = Range(tempLabel, low, high);
    } else if (o.range && !list.values.empty()) {
      low = FormatValueTrim(list.values.front());
      high = FormatValueTrim(list.values.back());
      temperature = Range(tempLabel, low, high);
    } else {
      if (listForm) {
        std::vector<std::string> values;
        for (CThread* t : threads) values.push_back(FormatValueTrim(t->options.TEMP));
        now = JoinDistinct(values);
      } else if (live && context) {
        now = FormatValueTrim(context->options.TEMP);
      } else if (branch) {
        now = FormatValueTrim(branch->temperature);
      }
      temperature = Pair(tempLabel, now);
    }
  }
  str_replace_all_nocase(out, "$TempLow", low + end);
  str_replace_all_nocase(out, "$TempHigh", high + end);
  str_replace_all_nocase(out, "$TempCurrent", now + end);
  str_replace_all_nocase(out, "$Temperature", temperature.empty() ? std::string() : temperature + end);
  // The expander edits the text in place. In other analyses a "$DCSource2" stays in the text and
  // reaches ExpandTextMacros.
  if (doc.analysisKind == kAnalysisDC) g_dcSweepTitle(doc, state, context, out, o.allBranches, o.multiLine, o.range);

  // Monte Carlo case.
  std::string mccase;
  if (o.allBranches) {
    mccase = std::to_string(state.currentCase);
  } else if (listForm) {
    std::vector<std::string> values;
    for (CThread* t : threads) values.push_back(std::to_string(static_cast<int>(t->caseValue)));
    mccase = JoinDistinct(values);
  } else if (live && context) {
    mccase = std::to_string(static_cast<int>(context->caseValue));
  } else if (branch) {
    mccase = std::to_string(branch->caseNumber);
  }
  // "$mccase" gives the bare number whether or not Monte Carlo is active; "$case" gives the
  // labelled pair, such as "Case=3", and vanishes when it is not.
  str_replace_all_nocase(out, "$mccase", mccase + end);
  str_replace_all_nocase(out, "$case", doc.monteCarloActive ? Pair(caseLabel, mccase) + end : std::string());

  // Accumulated runs.
  std::string accumulated;
  if (const int n = state.accumulatedRuns; n > 0) {
    // With 3 runs, allBranches gives "Run=1...3", a stored branch gives its own run number, and a
    // live title gives "Run=3". A single run under allBranches is "Run=1", but range keeps the
    // span form even then.
    if ((n != 1 && o.allBranches) || o.range)
      accumulated = runLabel + "=1..." + std::to_string(n);
    else if (!live && branch && !o.allBranches)
      accumulated = Pair(runLabel, std::to_string(branch->runNumber));
    else
      accumulated = Pair(runLabel, std::to_string(n));
    accumulated += end;
  }
  str_replace_all_nocase(out, "$accumulated", accumulated);

  // Stepped parameters, from the highest index down so "$StepLow1" never
  // takes the front of "$StepLow12".
  std::string stepping;
  if (!doc.optimizerRun) {
    // A stability title may ask for more parameters than the state holds; the surplus ones come
    // out as "NA".
    const std::size_t count =
        o.stability && doc.analysisKind == kAnalysisStability
            ? static_cast<std::size_t>(std::max(0, state.stabilityParameterCount))
            : state.parameters.size();
    std::vector<std::string> perParameter(count);
    const std::vector<int>* steps = live ? LiveSteps(state, context) : (branch ? &branch->stepIndex : nullptr);
    // Testing before decrementing lets the unsigned index reach 0 without wrapping, and skips the
    // loop when count is 0.
    for (std::size_t e = count; e-- > 0;) {
      const TitleParameter* p = e < state.parameters.size() ? &state.parameters[e] : nullptr;
      std::string name = na, lo = na, hi = na, value = na, text;
      if (p && p->active) {
        name = p->name;
        lo = p->low;
        hi = p->high;
        if (listForm) {
          std::vector<std::string> values;
          for (CThread* t : threads) values.push_back(StepValue(*p, LiveSteps(state, t), e));
          value = JoinDistinct(values);
        } else {
          value = StepValue(*p, steps, e);
        }
        if ((o.allBranches && lo != hi && !hi.empty()) || o.range)
          text = Range(name, lo, hi);
        else
          text = Pair(name, value);
      } else {
        text = na;
      }
      const std::string n = std::to_string(e + 1);
      str_replace_all_nocase(out, "$StepLow" + n, lo + end);
      str_replace_all_nocase(out, "$StepHigh" + n, hi + end);
      str_replace_all_nocase(out, "$StepCurrent" + n, value + end);
      str_replace_all_nocase(out, "$StepName" + n, name + end);
      str_replace_all_nocase(out, "$Stepping" + n, text + end);
      // Kept without the line end, since the join below puts separators only between parameters;
      // "$Stepping" thus adds no line end after the last one.
      perParameter[e] = text;
    }
    for (const std::string& t : perParameter) {
      if (t.empty()) continue;
      if (!stepping.empty()) stepping += o.multiLine ? "\n" : " ";
      stepping += t;
    }
  }
  // Must follow the numbered macros: done earlier, it would take the front of "$Stepping1" and
  // leave a stray "1".
  str_replace_all_nocase(out, "$Stepping", stepping);
  // A negative page leaves "$pagename" untouched here, whereas a page out of range or a document
  // without the panel grid replaces it with nothing.
  if (o.page >= 0) {
    const bool grid = (doc.flags & kDocPanelGrid) != 0;
    const std::string name =
        grid && o.page < doc.PageCount() ? doc.pages[static_cast<std::size_t>(o.page)].name : std::string();
    str_replace_all_nocase(out, "$pagename", name);
  }
  // Named values of the circuit and the title-block macros.
  return doc.ExpandTextMacros(context, out);
}

}  // namespace

// Running out of memory gives an empty optional instead of an exception; other exceptions pass
// through to the caller.
std::optional<std::string> ExpandTitleMacros(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                             std::string_view text, const TitleExpansion& options) {
  try {
    return Expand(doc, state, context, text, options);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

std::optional<std::string> OutputBranchTitle(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                             int temperatureFlag, const TitleExpansion& options) {
  // With firstBranchOnly false, stepping and case are named from the first branch on. A list of
  // "$Temperature $case" can then become "Temperature=27 Case=3".
  const std::string list = BuildTitleMacroList(doc, state, context, false, temperatureFlag, false);
  return ExpandTitleMacros(doc, state, context, list, options);
}

}  // namespace orvx
