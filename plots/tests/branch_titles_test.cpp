// Titles of the runs of stepped, temperature, Monte Carlo and accumulated
// analyses.
#include "plots/curves/branch_titles.h"

#include <gtest/gtest.h>

#include <string>

#include "core/str/str.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_record.h"

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// Tests set the fields of state and doc by hand, or fill state from doc, and compare the expanded
// text. The title functions read the document, the state and the thread together, so the three
// have to agree.
class BranchTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    context = GetDocThread(circuit);
    doc.ownerDoc = circuit;
  }
  void TearDown() override {
    // doc is a member and outlives TearDown, so its pointer to the circuit is cleared before the
    // circuit is deleted; otherwise doc would be left with a dangling owner.
    doc.ownerDoc = nullptr;
    delete circuit;
  }
  // The result is optional. A missing value becomes "<null>", so a test can tell it from a title
  // that expanded to nothing.
  std::string Expand(const std::string& text, TitleExpansion options = {}) {
    return ExpandTitleMacros(doc, state, context, text, options).value_or("<null>");
  }
  void TwoParameters() {
    state.parameterStepping = 1;
    state.parameters = {{"R1", "1k", "3k", {"1k", "2k", "3k"}, true}, {"C1", "1u", "2u", {"1u", "2u"}, true}};
    // The fields are temperature, Monte Carlo case, accumulated run and one value index per
    // parameter. Indexes {1, 0} pick the second value of R1 and the first of C1, hence 2k and 1u.
    state.branches = {{27, 0, 1, {1, 0}}};
  }

  CCTDoc* circuit = nullptr;
  CThread* context = nullptr;
  CAnalysisLimitsDoc doc{0};
  BranchTitleState state;
};

TEST_F(BranchTitles, ASingleRunHasNoTitle) {
  EXPECT_EQ(BuildTitleMacroList(doc, state, context, false, 0, false), "");
  EXPECT_EQ(Expand(""), "");
  EXPECT_EQ(OutputBranchTitle(doc, state, context, 0, {}).value_or("<null>"), "");
  EXPECT_FALSE(HasMultipleBranches(doc, state));
}

TEST_F(BranchTitles, MacroListFollowsWhatTheRunSteps) {
  state.branches = {TitleBranch{}, TitleBranch{}};
  state.branches[1].temperature = 50;
  state.temperatureStepping = 1;
  state.parameterStepping = 1;
  state.accumulatedRuns = 2;
  doc.monteCarloActive = 1;
  EXPECT_TRUE(HasMultipleBranches(doc, state));
  EXPECT_EQ(BuildTitleMacroList(doc, state, context, false, 0, false),
            "$Accumulated $Temperature $Stepping $case");
  // The first branch only: stepping and cases count from their second run.
  EXPECT_EQ(BuildTitleMacroList(doc, state, context, true, 0, false), "$Accumulated $Temperature");
  // With -1 in place of branch 0 the list is no longer held to the first branch, so $Stepping and
  // $case return. The last argument is also true here, and $Temperature is gone.
  EXPECT_EQ(BuildTitleMacroList(doc, state, context, true, -1, true), "$Accumulated $Stepping $case");
}

TEST_F(BranchTitles, TemperatureInAnyCaseAndAcrossThreads) {
  state.branches = {TitleBranch{}, TitleBranch{}};
  state.branches[1].temperature = 75;
  // Without a branch in the options, expansion uses state.currentBranch, so 75 comes from the
  // second branch; an explicit branch 0 overrides it and gives 27.
  state.currentBranch = 1;
  EXPECT_EQ(Expand("$TEMPERATURE"), "Temperature=75");
  EXPECT_EQ(Expand("$temperature / $TempCurrent"), "Temperature=75 / 75");
  TitleExpansion branch0;
  branch0.branch = 0;
  EXPECT_EQ(Expand("$Temperature", branch0), "Temperature=27");
  doc.temperatures.values = {27, 75};
  TitleExpansion all;
  all.allBranches = true;
  EXPECT_EQ(Expand("$Temperature", all), "Temperature=27...75");
  EXPECT_EQ(Expand("$TempLow $TempHigh"), "27 75");

  // Two running threads at one temperature list it once.
  CThread* second = CCTDoc::GetThread(circuit, 1);
  ASSERT_NE(second, nullptr);
  // During a run the values come from the threads' own options: 50 is in neither branch, as those
  // hold 27 and 75.
  context->options.TEMP = 50;
  second->options.TEMP = 50;
  circuit->runThreadCount = 2;
  doc.runFlag = 1;
  TitleExpansion threads;
  threads.listThreads = true;
  EXPECT_EQ(Expand("$TempCurrent", threads), "50");
  second->options.TEMP = 60;
  EXPECT_EQ(Expand("$TempCurrent", threads), "50,60");
  doc.runFlag = 0;
  circuit->runThreadCount = 0;
}

TEST_F(BranchTitles, SteppedParameters) {
  TwoParameters();
  EXPECT_EQ(Expand("$Stepping"), "R1=2k C1=1u");
  // $Stepping is also the start of $Stepping1. Replacing the short macro first would turn
  // $Stepping1 into "R1=2k C1=1u1", so the numbered macro has to be expanded earlier or matched
  // whole.
  EXPECT_EQ(Expand("$Stepping1|$Stepping"), "R1=2k|R1=2k C1=1u");
  EXPECT_EQ(Expand("$StepName2 $StepLow2 $StepHigh2 $StepCurrent2"), "C1 1u 2u 1u");
  TitleExpansion all;
  all.allBranches = true;
  EXPECT_EQ(Expand("$Stepping", all), "R1=1k...3k C1=1u...2u");
  TitleExpansion lines;
  lines.multiLine = true;
  EXPECT_EQ(Expand("$Stepping1", lines), "R1=2k\n");
  // An inactive parameter shows "NA".
  state.parameters[1].active = false;
  EXPECT_EQ(Expand("$StepName2 $StepLow2"), "NA NA");
}

TEST_F(BranchTitles, TenOrMoreParametersKeepTheirOwnMacros) {
  state.parameterStepping = 1;
  for (int i = 1; i <= 12; ++i)
    state.parameters.push_back({"P" + std::to_string(i), "0", "1", {"v" + std::to_string(i)}, true});
  // Twelve zero indexes, one per parameter, pick the single value of each, so $StepCurrent10 is
  // v10. The macros count parameters from 1, the vector from 0.
  state.branches = {{27, 0, 1, std::vector<int>(12, 0)}};
  EXPECT_EQ(Expand("$StepName1 $StepName12 $StepCurrent10"), "P1 P12 v10");
}

TEST_F(BranchTitles, CasesRunsAndPages) {
  state.branches = {{27, 4, 2, {}}};
  EXPECT_EQ(Expand("[$case]"), "[]");  // no Monte Carlo
  doc.monteCarloActive = 1;
  EXPECT_EQ(Expand("$case $mccase"), "Case=4 4");
  state.accumulatedRuns = 3;
  // The run number is the branch's own 2, while accumulatedRuns, 3, is the upper end of the range
  // below.
  EXPECT_EQ(Expand("$accumulated"), "Run=2");
  TitleExpansion all;
  all.allBranches = true;
  EXPECT_EQ(Expand("$ACCUMULATED", all), "Run=1...3");
  // The page name only in grid mode.
  doc.pages.resize(2);
  doc.pages[0].name = "Main";
  doc.pages[1].name = "Detail";
  TitleExpansion page;
  page.page = 1;
  EXPECT_EQ(Expand("<$pagename>", page), "<>");
  doc.flags |= kDocPanelGrid;
  EXPECT_EQ(Expand("<$pagename>", page), "<Detail>");
  doc.flags &= ~kDocPanelGrid;
  // The alternate labels come from the string table.
  TitleExpansion alternate;
  alternate.alternateLabels = true;
  EXPECT_EQ(Expand("$case", alternate), "Case=4");
}

TEST_F(BranchTitles, StateTakenFromTheRunAndTheDcSecondSweep) {
  doc.temperatures.values = {0, 50};
  doc.keepPreviousRuns = 1;
  doc.keptRuns = 2;
  doc.monteCarloIndex = 3;
  doc.branches = {BranchRecord{0, 1, 0}, BranchRecord{50, 2, 0}};
  // The thread's current branch decides which record the titles use: record 1 holds temperature
  // 50, record 0 holds 0.
  context->currentBranch = 1;
  FillTitleStateFromRun(doc, state, context);
  EXPECT_EQ(state.temperatureStepping, 1);
  EXPECT_EQ(state.accumulatedRuns, 2);
  EXPECT_EQ(state.currentCase, 3);
  ASSERT_EQ(state.branches.size(), 2u);
  EXPECT_EQ(Expand("$Temperature"), "Temperature=50");
  EXPECT_EQ(state.dcSecondSweep, 0);
  EXPECT_EQ(doc.BuildTitleMacroList(0), "$Accumulated $Temperature");  // the document fills its own

  // A DC run with a second sweep: its macro is listed and expanded by the
  // DC run's expander when one is registered, else from the state's text.
  doc.analysisKind = kAnalysisDC;
  doc.sweepText[1] = "0,5,1";
  // The temperatures and kept runs are switched off before the refill, which leaves the second
  // sweep alone in the macro list.
  doc.temperatures.values.clear();
  doc.keepPreviousRuns = 0;
  FillTitleStateFromRun(doc, state, context);
  EXPECT_EQ(state.dcSecondSweep, 1);
  EXPECT_EQ(BuildTitleMacroList(doc, state, context, false, 0, false), "$DCSource2");
  state.dcSource2 = "V2=1";
  EXPECT_EQ(Expand("[$dcsource2]"), "[V2=1]");
  // The registration lasts beyond this test, so the earlier expander returned here is kept and put
  // back at the end; otherwise later expansions would still reach this lambda.
  const DCSweepTitleExpander previous = SetDCSweepTitleExpander(
      [](CG2DDoc&, const BranchTitleState&, CThread* c, std::string& text, bool all, bool, bool) {
        // currentBranch is still 1 from the first half of the test, which makes the single-branch
        // text V2=1; a request for all branches gets the range.
        str_replace_all_nocase(text, "$DCSource2", all ? "V2=0...5" : "V2=" + std::to_string(c->currentBranch));
      });
  EXPECT_EQ(Expand("$DCSource2"), "V2=1");
  TitleExpansion all;
  all.allBranches = true;
  EXPECT_EQ(Expand("$DCSource2", all), "V2=0...5");
  SetDCSweepTitleExpander(previous);
  doc.analysisKind = kAnalysisTransient;
}

// The stepped rows of the run as titles name them: a stepped temperature is
// the temperature's (not a parameter), each branch keeps its own indexes,
// and nothing steps when the rows are set not to or an optimizer runs.
TEST_F(BranchTitles, SteppingComesFromTheRowsTheRunStepped) {
  doc.stepping = std::make_shared<PlotStepping>();
  CStepping temperature, load, unused;
  temperature.name = "TEMP";
  temperature.flags = kStepOn | kStepVariable | kStepList;
  temperature.listValues = {27, 77};
  load.name = "RL";
  load.flags = kStepOn | kStepComponent | kStepList;
  load.listValues = {1e3, 3e3};
  unused.name = "C1";
  unused.flags = kStepComponent | kStepList;  // not on
  unused.listValues = {1e-6, 2e-6};
  doc.stepping->records = {temperature, unused, load};
  doc.branches.resize(2);
  // steppedIndices is indexed by the row in records, counting rows that are off or step the
  // temperature, so RL is row 2. In the title state its index moves to position 0, as RL is the
  // one parameter left.
  doc.branches[1].steppedIndices[2] = 1;
  FillTitleStateFromRun(doc, state, nullptr);
  FillTitleSteppingFromRun(doc, state);
  ASSERT_EQ(state.parameters.size(), 1u);
  EXPECT_EQ(state.parameters[0].name, "RL");
  EXPECT_EQ(state.parameterStepping, 1);
  ASSERT_EQ(state.branches.size(), 2u);
  EXPECT_EQ(state.branches[1].stepIndex, std::vector<int>{1});
  TitleExpansion all, second;
  all.allBranches = true;
  second.branch = 1;
  EXPECT_EQ(Expand("$Stepping", all), "RL=1K...3K");
  EXPECT_EQ(Expand("$Stepping", second), "RL=3K");

  // Each pass turns on one cause alone: off = 0 sets steppingOff without an optimizer, off = 1
  // clears steppingOff and sets optimizerRun. On the first pass state still holds RL, so the
  // refill has to empty it.
  for (int off : {0, 1}) {
    doc.stepping->steppingOff = off == 0;
    doc.optimizerRun = off;
    FillTitleSteppingFromRun(doc, state);
    EXPECT_TRUE(state.parameters.empty()) << off;
    EXPECT_EQ(state.parameterStepping, 0) << off;
  }
  doc.stepping->steppingOff = false;
  doc.optimizerRun = 0;
}

}  // namespace
}  // namespace orvx
