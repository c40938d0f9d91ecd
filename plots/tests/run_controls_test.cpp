// The 2D plot window's run controls, frame close, stability switches, panel
// grid commands and the min/max envelope, on documents without a window.
#include "plots/plot2d/run_controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "plots/plot2d/envelope.h"

namespace orvx {
namespace {

// A host that records what the controls asked of the window layer.
struct FakeHost : PlotFrameHost {
  CG2DDoc* doc = nullptr;
  int type = kAnalysisTransient;
  bool probe = false;
  std::vector<std::string> calls;
  std::function<int()> onRun;    // the run's body (RunActive is set around it)
  std::function<bool()> onPump;  // one pumped event while a pause waits
  CG2DDoc* Document() override { return doc; }
  int AnalysisType() override { return type; }
  bool ProbeState(CG2DDoc&) override { return probe; }
  void RerunProbe(CG2DDoc&) override { calls.push_back("probe"); }
  int RunAnalysis(CG2DDoc&, int t) override {
    calls.push_back("run " + std::to_string(t));
    // Held at 1 while onRun executes, so controls called from the body see a running analysis, and
    // cleared before the code goes back to the caller.
    RunFlags().runActive.store(1);
    const int code = onRun ? onRun() : 0;
    RunFlags().runActive.store(0);
    return code;
  }
  void PostEscape() override { calls.push_back("esc"); }
  void PostMainCommand(int id) override { calls.push_back("post " + std::to_string(id)); }
  // Calling an empty std::function throws, so a host without onPump answers false instead.
  bool PumpEvents() override { return onPump && onPump(); }
  void SavePlacements(CG2DDoc&) override { calls.push_back("placements"); }
  void RestoreCircuitMenus(CG2DDoc&) override { calls.push_back("menus"); }
  void CloseDependentWindows(CG2DDoc&) override { calls.push_back("dependents"); }
  void ResetRunStateOnClose(CG2DDoc&) override { calls.push_back("reset"); }
  void DestroyFrame(CG2DDoc&) override { calls.push_back("destroy"); }
  // Builds a recognisable text from the id, so the log test can look for "A13980" without real
  // string resources.
  std::string StringText(int id) override { return "A" + std::to_string(id); }
  bool schematicActive = false;
  bool outputWritten = false;
  bool ActiveDocumentIsSchematic() override { return schematicActive; }
  bool NumericOutputWritten(CG2DDoc&) override { return outputWritten; }
};

class RunControlsTest : public ::testing::Test {
 protected:
  // The flags are shared by all tests in the process. Clearing them on both sides keeps a test
  // that stops early at a failed ASSERT from leaving a run or pause behind for the next one.
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    GlobalRunFlags& f = RunFlags();
    f.runActive.store(0);
    f.runPaused.store(0);
    f.closePendingAfterPause.store(0);
    f.closePendingAfterStop.store(0);
    f.runCommandActive.store(0);
    DemoPlayer().running.store(0);
  }
  CG2DDoc doc{kAnalysisTransient};
  // Points the host at the fixture's own document. GoogleTest builds a new fixture for each test,
  // so the call log starts empty every time.
  FakeHost host = [this] {
    FakeHost h;
    h.doc = &doc;
    return h;
  }();
};

TEST(PlotWindowCommandsTest, KeywordsOfTheWindowsCommands) {
  // Takes the first row whose inclusive id range holds the id. "?" means that no row matched,
  // which is different from a row with an empty keyword, as 18418 has.
  auto keyword = [](int id) -> std::string {
    for (const PlotViewCommand& c : PlotWindowCommandTable())
      if (id >= c.first && id <= c.last) return c.keyword;
    return "?";
  };
  EXPECT_EQ(keyword(16068), "START");
  EXPECT_EQ(keyword(16067), "PAUSE");
  EXPECT_EQ(keyword(16069), "STOP");
  EXPECT_EQ(keyword(17176), "ENVELOPE");
  EXPECT_EQ(keyword(17291), "AOUTPUT");
  EXPECT_EQ(keyword(334), "PKEY");
  EXPECT_EQ(keyword(17503), "SPLITCIRTEXTV");
  EXPECT_EQ(keyword(17507), "SPLITCIRTEXTH");
  EXPECT_EQ(keyword(17501), "NORMALCIR");
  EXPECT_EQ(keyword(17502), "SPACE_SPLITTERS_EVENLY");
  EXPECT_EQ(keyword(18418), "");
  // No id is both a window command and another command of the view.
  for (const PlotViewCommand& c : PlotWindowCommandTable())
    EXPECT_EQ(FindPlotViewCommand(c.first), nullptr) << c.first;
}

TEST_F(RunControlsTest, EnableRulesFollowTheRunState) {
  struct Case {
    int active, paused;
    bool probe;
    bool start, pause, pauseChecked, stop, resume;
  } cases[] = {
      {0, 0, false, true, false, false, false, false},  // idle
      {1, 0, false, false, true, false, true, false},   // running
      {1, 0, true, false, true, false, false, false},   // running a probe
      {1, 1, false, false, true, true, true, true},     // paused
  };
  // Start needs an idle state and Resume a paused one. Pause stays enabled and becomes checked
  // while paused, because choosing it again resumes; a running probe offers Pause but not Stop.
  for (const Case& c : cases) {
    RunFlags().runActive.store(c.active);
    RunFlags().runPaused.store(c.paused);
    host.probe = c.probe;
    EXPECT_EQ(PlotCommandUpdate(host, kCmdRunPlot).enabled, c.start) << c.active << c.paused;
    EXPECT_EQ(PlotCommandUpdate(host, kCmdPausePlotView).enabled, c.pause);
    EXPECT_EQ(PlotCommandUpdate(host, kCmdPausePlotView).checked, c.pauseChecked);
    EXPECT_EQ(PlotCommandUpdate(host, kCmdStopPlot).enabled, c.stop);
    EXPECT_EQ(PlotCommandUpdate(host, kCmdResumeRun).enabled, c.resume);
  }
  // Back to idle, where Run would be enabled, so the missing document is the one reason left for
  // the disabled answer.
  Clear();
  host.doc = nullptr;
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdRunPlot).enabled);  // no current plot document
}

TEST(NumericOutputCommandTest, EnabledBetweenRunsForTheShownOutput) {
  struct Case {
    bool busy, shown, dynamic, schematic, curves, written, enabled;
  } cases[] = {
      {false, true, false, false, true, false, true},    // a plot with curves, after its run
      {true, true, false, false, true, true, false},     // a run active or paused
      {false, false, false, false, true, true, false},   // no analysis shown
      {false, true, true, false, true, true, false},     // dynamic mode over the plot
      {false, false, true, true, true, false, true},     // dynamic mode over a schematic
      {false, true, false, false, false, false, false},  // no curves and nothing written
      {false, true, false, false, false, true, true},    // no curves, but its output written
      {false, false, true, true, false, false, false},   // dynamic, no curves, nothing written
  };
  // The rows agree with one rule: no run is busy, the analysis is shown (or, in dynamic mode, a
  // schematic is active), and there are curves or a written output. Row 5 passes although nothing
  // is shown, because dynamic mode asks about the schematic instead.
  for (const Case& c : cases) {
    NumericOutputCommandState s;
    s.runBusy = c.busy, s.analysisShown = c.shown, s.dynamicMode = c.dynamic;
    s.activeIsSchematic = c.schematic, s.plottedCurves = c.curves, s.outputWritten = c.written;
    // A failing row prints its six inputs as digits; the first row reads 010010.
    EXPECT_EQ(NumericOutputCommandEnabled(s), c.enabled)
        << c.busy << c.shown << c.dynamic << c.schematic << c.curves << c.written;
  }
}

// The plot window's update of 17291 asks the rule with the window's state:
// a plot with no curves drawn is offered once its output file exists, and
// in dynamic mode only while a schematic is worked in.
TEST_F(RunControlsTest, NumericOutputFollowsTheShownAnalysisAndItsFile) {
  CurrentAnalysisState& current = CurrentAnalysis();
  // A full copy, put back at the end: circuitDocument will point to a local document that is gone
  // after this test.
  const CurrentAnalysisState saved = current;
  CCTDoc circuit(2);
  current.currentKind = kAnalysisTransient;
  current.dynamicMode = -1;
  current.circuitDocument = &circuit;
  // Without curves, the written-output flag alone decides the next two answers.
  ASSERT_FALSE(doc.HasPlottableCurves());
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdNumericOutput).enabled);
  host.outputWritten = true;
  EXPECT_TRUE(PlotCommandUpdate(host, kCmdNumericOutput).enabled);
  // The active flag stays 0 here, so a pause by itself must count as busy.
  RunFlags().runPaused.store(1);
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdNumericOutput).enabled);
  RunFlags().runPaused.store(0);
  current.dynamicMode = 6;
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdNumericOutput).enabled);
  host.schematicActive = true;
  EXPECT_TRUE(PlotCommandUpdate(host, kCmdNumericOutput).enabled);
  current = saved;
}

TEST_F(RunControlsTest, RunRunsOnceAndPostsTheNextQueuedCommand) {
  int nested = 0;
  // Runs inside the outer OnRunPlot. If the inner call started another analysis, it would enter
  // this body again, and the log would show a second "run 0".
  host.onRun = [&] {
    OnRunPlot(host);  // re-entered through the message pump: returns at once
    ++nested;
    return 0;
  };
  OnRunPlot(host);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"run 0", "post 2698"}));
  // The guard must be released at the end, or every later Run would return at once like the nested
  // one.
  EXPECT_EQ(RunFlags().runCommandActive.load(), 0);

  // A demonstration posts nothing; a probe document re-runs its probe.
  host.calls.clear();
  // TearDown clears this flag again, so the test needs no cleanup of its own.
  DemoPlayer().running.store(1);
  host.probe = true;
  OnRunPlot(host);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"probe"}));
}

TEST_F(RunControlsTest, VerboseLogTellsTheRunAndEachCurvesPoints) {
  namespace fs = std::filesystem;
  const fs::path folder = orvx::testing::MakePrivateFolder("orvx_run_log");
  fs::create_directories(folder);
  SetVerboseLogFolder(folder.string());
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
  doc.recordTotal = doc.recordCount = 1;
  doc.plotRecords[0].expressionText[1] = "V(OUTPUT_OF_A_VERY_LONG_NAMED_NODE)";
  // The index of the last point, counted from 0, so 12344 is reported as 12,345 points.
  doc.plotRecords[0].currentPoint = 12344;
  doc.branches.resize(3);
  // Logging is on just around the run; going back to level 0 keeps later tests from writing to
  // this log.
  SetVerboseLevel(1);
  OnRunPlot(host);
  SetVerboseLevel(0);
  std::ifstream in(VerboseLogPath(), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string log = all.str();
  EXPECT_NE(log.find("Run A13980"), std::string::npos);
  // The measured time differs from run to run, so just its label is looked for.
  EXPECT_NE(log.find("   Run Time = "), std::string::npos);
  EXPECT_NE(log.find("   Branches = 3"), std::string::npos);
  // The expression is cut at 25 characters; the count has separators.
  EXPECT_NE(log.find("   V(OUTPUT_OF_A_VERY_LONG_N = 12,345 Data Pts"), std::string::npos);
  EXPECT_NE(log.find("Finished A13980 Run"), std::string::npos);
  fs::remove_all(folder);
}

TEST_F(RunControlsTest, RunDoesNothingWhilePausedOrWithoutAnAnalysis) {
  // No run is active, so the pause flag alone has to hold the command back. It is cleared before
  // the second case, where the missing analysis kind must do the same.
  RunFlags().runPaused.store(1);
  OnRunPlot(host);
  RunFlags().runPaused.store(0);
  host.type = kAnalysisKindNone;
  OnRunPlot(host);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(RunControlsTest, PauseWaitsUntilResumedAndStopEndsThePause) {
  OnPausePlot(host);  // idle: nothing
  EXPECT_EQ(RunFlags().runPaused.load(), 0);

  RunFlags().runActive.store(1);
  int pumped = 0;
  // Called from within OnPausePlot, which keeps pumping events while the pause lasts. The first
  // pass leaves the pause standing and the second stops it, so pumped ends at 2 and shows that the
  // wait really loops.
  host.onPump = [&] {
    ++pumped;
    EXPECT_EQ(RunFlags().runPaused.load(), 1);
    OnRunPlot(host);  // Run while paused: nothing
    if (pumped == 2) OnStopPlot(host);
    return true;
  };
  OnPausePlot(host);
  EXPECT_EQ(pumped, 2);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"esc"}));  // the stop reaches the run loops

  // A second Pause while paused resumes.
  host.onPump = [&] {
    // This nested call clears the pause flag and the outer call then leaves its wait. If it did
    // not, the wait would go on pumping.
    OnPausePlot(host);
    return true;
  };
  OnPausePlot(host);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);

  // Stop while idle only clears the pause flag.
  RunFlags().runActive.store(0);
  // Paused without an active run: the flag must fall, but no escape is posted because no run loop
  // is there to receive it.
  RunFlags().runPaused.store(1);
  host.calls.clear();
  OnStopPlot(host);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(RunControlsTest, CloseWaitsForThePauseOrTheStopAndKeepsTheDocument) {
  RunFlags().runActive.store(1);
  RunFlags().runPaused.store(1);
  // While paused, the close is just noted in a flag; nothing is posted or torn down until the
  // pause ends.
  EXPECT_EQ(CloseG2DFrame(host), kCloseAfterPause);
  EXPECT_EQ(RunFlags().closePendingAfterPause.load(), 1);
  EXPECT_TRUE(host.calls.empty());

  // Both flags are reset by hand so that the next close meets a run that is active but not paused,
  // the case that posts an escape.
  RunFlags().runPaused.store(0);
  RunFlags().closePendingAfterPause.store(0);
  EXPECT_EQ(CloseG2DFrame(host), kCloseAfterStop);
  EXPECT_EQ(RunFlags().closePendingAfterStop.load(), 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"esc"}));

  Clear();
  host.calls.clear();
  // The document is a member of the fixture, not a heap object, so the close may unlink it from
  // the list but must not delete it.
  DocListAdd(&GetOpenDocumentList(), &doc);
  ASSERT_EQ(doc.homeList, &GetOpenDocumentList());
  EXPECT_EQ(CloseG2DFrame(host), kFrameClosed);
  // The order matters: placements are saved while the windows still exist, and the frame goes
  // last, after the dependent windows and the run state.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"placements", "menus", "dependents", "reset", "destroy"}));
  EXPECT_EQ(doc.homeList, nullptr);  // unlinked, not closed
}

TEST_F(RunControlsTest, ACloseAskedDuringAPauseStopsTheRunWhenThePauseEnds) {
  RunFlags().runActive.store(1);
  // The close asked here ends the pause by itself. On the way out OnPausePlot turns the pending
  // close from "after pause" into "after stop" and posts the escape, so the frame can close once
  // the run has ended.
  host.onPump = [&] {
    EXPECT_EQ(CloseG2DFrame(host), kCloseAfterPause);
    return true;
  };
  OnPausePlot(host);
  EXPECT_EQ(RunFlags().runPaused.load(), 0);
  EXPECT_EQ(RunFlags().closePendingAfterPause.load(), 0);
  EXPECT_EQ(RunFlags().closePendingAfterStop.load(), 1);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"esc"}));
}

TEST_F(RunControlsTest, MarginTextOffRemovesOnlyTheMarginTexts) {
  auto add = [&](int kind, int sub) {
    PlotGraphicObject* o = doc.NewGraphicObject();
    o->objectKind = kind;
    o->subKind = sub;
    return o;
  };
  // Five objects in all. The two margin texts go with the first switch, leaving 3, and the Nyquist
  // text with the later one, leaving 2. The tag shares a margin text's sub-kind but stays, so the
  // object kind must be compared as well.
  add(kObjText, kMarginTextGain);
  add(kObjText, kMarginTextPhase);
  add(kObjText, kNyquistTextGain);
  add(kObjText, 0);
  add(kObjTag, kMarginTextGain);
  auto count = [&] {
    int n = 0;
    for (CNode* node = doc.graphicObjects.head; node; node = node->next) ++n;
    return n;
  };
  // Starts switched on, so the first toggle is the one that turns the texts off and removes them.
  doc.displayOptions.stabilityMarks[0] = 1;
  EXPECT_EQ(ToggleStabilitySwitch(doc, kCmdMarginText), 1);
  EXPECT_EQ(doc.displayOptions.stabilityMarks[0], 0);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(ToggleStabilitySwitch(doc, kCmdMarginText), 1);  // on again: nothing made
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(ToggleStabilitySwitch(doc, kCmdMarginLine), 1);
  EXPECT_EQ(doc.displayOptions.marginLine, 1);
  EXPECT_EQ(count(), 3);
  doc.displayOptions.stabilityMarks[1] = 1;
  ToggleStabilitySwitch(doc, kCmdNyquistText);
  EXPECT_EQ(count(), 2);
  // An id that is none of the stability switches is answered with 0 and changes nothing.
  EXPECT_EQ(ToggleStabilitySwitch(doc, 18400), 0);

  // Enabled only for a stability run with data, idle or paused.
  host.type = kAnalysisStability;
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdMarginLine).enabled);  // no data
}

TEST_F(RunControlsTest, CurveLabelSwitchToggles) {
  EXPECT_FALSE(PlotCommandUpdate(host, kCmdCurveLabels).checked);
  // The function gives a reference to the document's own switch, so this assignment is what the
  // command update reads next.
  CurveLabelSwitch(doc) = !CurveLabelSwitch(doc);
  EXPECT_TRUE(PlotCommandUpdate(host, kCmdCurveLabels).checked);
  EXPECT_TRUE(PlotCommandUpdate(host, kCmdCurveLabels).enabled);
}

// Columns of a small store: X in column 0, Y in column 1.
ColumnReader Columns(const std::vector<double>& x, const std::vector<double>& y) {
  // Captures copies of both vectors, so the reader stays valid after the caller's temporaries are
  // gone. An index outside the column reads as 0.0.
  return [x, y](int column, int index) {
    const auto& v = column == 0 ? x : y;
    return index >= 0 && static_cast<std::size_t>(index) < v.size() ? v[static_cast<std::size_t>(index)]
                                                                    : 0.0;
  };
}

TEST(EnvelopeTest, ForwardHalfIsTheMinimumAndReturnHalfTheMaximum) {
  PlotWaveform curve;
  curve.xColumn = 0;
  curve.yColumn = 1;
  // Three branches over X 0..3; branch 2 is sampled at other X values.
  const std::vector<double> x = {0, 1, 2, 3, /**/ 0, 1, 2, 3, /**/ 0, 1.5, 3};
  const std::vector<double> y = {1, 2, 3, 4, /**/ 2, 0, 5, 3, /**/ 0, 4, 8};
  // First and last are inclusive indices into the shared columns: branch 2 takes entries 8 to 10.
  curve.firstPoint = {0, 4, 8};
  curve.lastPoint = {3, 7, 10};
  // At X 1 the branches give 2, 0 and 8/3 (4 * 1 / 1.5), so the minimum is 0 and the maximum 8/3.
  // At X 2 they give 3, 5 and 16/3. Branch 2's own X 1.5 yields no vertex.
  const std::vector<EnvelopeVertex> v = BuildEnvelope(Columns(x, y), curve);
  // Branch 2 at X 1 and 2 interpolates to 8/3 and 16/3.
  const std::vector<EnvelopeVertex> expected = {{0, 0}, {1, 0},        {2, 3},       {3, 3},
                                                {3, 8}, {2, 16.0 / 3}, {1, 8.0 / 3}, {0, 2}};
  ASSERT_EQ(v.size(), expected.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    EXPECT_DOUBLE_EQ(v[i].x, expected[i].x) << i;
    EXPECT_DOUBLE_EQ(v[i].y, expected[i].y) << i;
  }
}

TEST(EnvelopeTest, CompactionDropsRepeatsAndMergesFlatRuns) {
  // The repeated (0,1) and (3,2) are dropped, and (1,1) and (2,1) go because they lie inside the
  // flat run from X 0 to 3. The vertical step at X 3 keeps both ends, so 8 vertices become 4.
  const std::vector<EnvelopeVertex> in = {{0, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 2}, {0, 2}};
  const std::vector<EnvelopeVertex> out = {{0, 1}, {3, 1}, {3, 2}, {0, 2}};
  EXPECT_EQ(CompactEnvelope(in), out);
}

TEST(EnvelopeTest, AddEnvelopeMakesTheFilledPolygonAndRefusesAnEmptyBranch) {
  CG2DDoc doc{kAnalysisTransient};
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
  doc.recordTotal = doc.recordCount = 1;
  PlotWaveform& c = doc.plotRecords[0];
  c.xColumn = 0;
  c.yColumn = 1;
  c.plotGroup = 2;
  doc.pointStore.columnCount = 2;
  ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  c.firstPoint = {0, 0};
  // A last index one below the first marks a branch without points.
  c.lastPoint = {-1, -1};
  EXPECT_EQ(AddEnvelope(doc), nullptr);  // branch 0 has no points
  // Branch 0 is (0,1), (1,3) and branch 1 is (0,2), (1,0). The minimum is 1 then 0 going forward,
  // and the maximum is 3 then 2 coming back.
  const double points[][2] = {{0, 1}, {1, 3}, {0, 2}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    doc.SetPointValue(nullptr, 0, i, &points[i][0]);
    doc.SetPointValue(nullptr, 1, i, &points[i][1]);
  }
  c.firstPoint = {0, 2};
  c.lastPoint = {1, 3};
  PlotGraphicObject* o = AddEnvelope(doc);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->objectKind, kObjPolygon);
  EXPECT_EQ(o->fillColour, 0x00FFFFu);
  EXPECT_EQ(o->lineColour, 0u);
  EXPECT_EQ(o->width, 1);
  EXPECT_TRUE(o->flags2 & kObjBoundToCurve);
  EXPECT_EQ(o->plotGroup, 2);
  ASSERT_EQ(o->pointCount, 4);
  // X and Y alternate in the object's point array, so 4 vertices fill 8 numbers.
  const double expected[] = {0, 1, 1, 0, 1, 3, 0, 2};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(o->points[i], expected[i]) << i;
  // The points are still there, so the digital flag alone causes the refusal.
  c.digital = 1;
  EXPECT_EQ(AddEnvelope(doc), nullptr);
}

}  // namespace
}  // namespace orvx
