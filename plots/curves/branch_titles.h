// Titles of the runs (branches) of a stepped, temperature, Monte Carlo or
// accumulated analysis: the list of "$" macros a title is made of, and the
// expansion of those macros from a context's live values or a stored
// branch ("Temperature=27", "R1=1k...10k", "Case=3", "Run=1...4").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvx {

class CThread;
class CG2DDoc;

// A stepped parameter as titles show it.
struct TitleParameter {
  std::string name;
  std::string low, high;            // first and last value (or name) as texts
  std::vector<std::string> values;  // the value (or name) of each step index
  bool active = true;
};

// A stored branch of the run: what its title shows.
struct TitleBranch {
  double temperature = 27;
  int caseNumber = 0;
  int runNumber = 1;
  std::vector<int> stepIndex;  // per stepped parameter
};

// What the titles read of the run besides the plot document's own fields;
// the run's set-up fills it.
struct BranchTitleState {
  int temperatureStepping = 0;
  int parameterStepping = 0;
  int secondStepping = 0;
  int accumulatedRuns = 0;
  int dcSecondSweep = 0;        // the DC run has a second sweep
  int dcSuppressTemperature = 0;  // a DC setting that keeps the temperature out of titles
  int currentBranch = 0;
  std::vector<TitleBranch> branches;
  std::vector<TitleParameter> parameters;
  int stabilityParameterCount = 0;
  // The step indexes of each context while it runs (by context index).
  std::vector<std::vector<int>> liveStepIndex;
  // Process-wide: the Monte Carlo case and step number of the run being
  // prepared.
  int currentCase = 0;
  int currentStep = 1;
  std::string dcSource2;  // the text of the DC run's second sweep
};

// Options of an expansion.
struct TitleExpansion {
  bool allBranches = false;
  bool multiLine = false;
  int page = -1;  // expands "$pagename" when given
  bool range = false;
  bool listThreads = false;
  bool alternateLabels = false;
  int branch = -1;  // a stored branch, -1 the document's current one
  bool stability = false;
};

// The macros of a title (at most 200 characters): "$Accumulated",
// "$Temperature", "$Stepping", "$case", "$DCSource2" as they apply.
std::string BuildTitleMacroList(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                bool firstBranchOnly, int temperatureFlag, bool force);
// Every macro of the text replaced (case ignored) from the context's live
// values or the chosen branch; missing values become "NA" or nothing.
std::optional<std::string> ExpandTitleMacros(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                             std::string_view text, const TitleExpansion& options);
// The title of a run: the expansion of the macro list.
std::optional<std::string> OutputBranchTitle(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                             int temperatureFlag, const TitleExpansion& options);
// The run has several branches to tell apart.
bool HasMultipleBranches(const CG2DDoc& doc, const BranchTitleState& state);

// Takes what the titles show from the plot document's run: temperature
// stepping (more than one temperature), accumulated runs, stepping and Monte
// Carlo counters, the branch records (temperature and case) and whether the
// DC run has a second sweep. Step indexes, parameters and the second
// sweep's text (the DC run's) stay as they are.
void FillTitleStateFromRun(const CG2DDoc& doc, BranchTitleState& state, CThread* context);

// Takes the stepped quantities of the plot document's rows into the state
// (a stepped temperature is the temperature's, not a parameter's): the
// name and step values of each row the run steps, each branch's step
// indexes and the indexes the rows stand at now (context 0's live values).
// Nothing steps while an optimizer drives the document or the rows are
// set not to step.
void FillTitleSteppingFromRun(CG2DDoc& doc, BranchTitleState& state);

// The DC run's second-sweep macros in a title text. The DC sweep run
// registers its own expansion; the default puts the state's second-sweep
// text in place of "$DCSource2". Returns the previous expander.
using DCSweepTitleExpander = void (*)(CG2DDoc& doc, const BranchTitleState& state, CThread* context,
                                      std::string& text, bool allBranches, bool multiLine, bool force);
DCSweepTitleExpander SetDCSweepTitleExpander(DCSweepTitleExpander expander);


}  // namespace orvx
