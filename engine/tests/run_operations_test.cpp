// The plot document's operations at fixed points of a run: the end of the
// driver (final redraw, a failure before anything was plotted told once),
// the re-generation for the next case, the dependent result windows, the
// start's header when the model checks found something, value lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/cir_view.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/eval/run_services.h"

namespace orvx {
namespace {

CMDIView* const kSomeView = reinterpret_cast<CMDIView*>(0x1000);

// A result window that counts what it is asked.
class ResultDoc : public CANDoc {
 public:
  int Recalculate(int, int) override {
    ++recalculations;
    return 0;
  }
  void FreeAnalysisData() override { ++releases; }
  int recalculations = 0, releases = 0;
};

class FailingPlot : public CG2DDoc {
 public:
  FailingPlot() : CG2DDoc(0) {}
  int ReRunGenerate(CThread*, int) override { return generateCode; }
  void FreeAnalysisData() override { ++freed; }
  int generateCode = 0, freed = 0;
};

struct Calls {
  int finalRedraws = 0, refreshes = 0, closed = 0, reopened = 0, headers = 0, opens = 0;
  std::vector<int> viewModes;
} g_calls;

class RunOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls = Calls{};
    host.mainWindow = true;
    Services::SetReportHost(&host);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    plot.ownerDoc = circuit;
    plot.analysisKind = kAnalysisTransient;
    RunLifecycleHooks& h = LifecycleHooks();
    h.finalRedraw = [](CG2DDoc&) { ++g_calls.finalRedraws; };
    h.refreshResultWindows = [](CG2DDoc&, int, int, int, int) { ++g_calls.refreshes; };
    h.closeDocumentWindow = [](CANDoc& d) {
      ++g_calls.closed;
      d.view = nullptr;
    };
    h.reopenDocumentWindow = [](CANDoc& d) {
      ++g_calls.reopened;
      d.view = kSomeView;
    };
    h.setViewToolMode = [](CANDoc& d, int mode) {
      g_calls.viewModes.push_back(mode);
      d.tool = mode;
    };
  }
  void TearDown() override {
    LifecycleHooks() = RunLifecycleHooks{};
    CurrentAnalysis() = CurrentAnalysisState{};
    RunFlags().editReRun = 0;
    for (auto& lists : circuit->resultDocs)
      for (auto& list : lists) list.clear();
    delete circuit;
    Services::SetReportHost(nullptr);
  }
  // Gives the plot one stored point, so the run counts as plotted.
  void Plotted() {
    if (!plot.plotRecords) {
      ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, 0, &plot.recordCapacity, 0), 0);
      plot.recordTotal = plot.recordCount = 1;
    }
    plot.plotRecords[0].branchStarts = {0};
  }
  doubles::RecordingReportHost host;
  CCTDoc* circuit = nullptr;
  FailingPlot plot;
};

TEST_F(RunOperations, TheDriversEndRedrawsOrTellsAFailureOnce) {
  struct Case {
    bool plotted;
    int code, expected, redraws, reports;
  } cases[] = {
      {true, 0, 0, 1, 0},
      {true, kErrUserStop, kErrUserStop, 1, 0},   // a stopped run keeps its curves
      {false, 0, 0, 0, 0},                        // nothing to redraw
      {true, 10401, 10401, 0, 0},                 // failed after plotting: the end of the run tells it
      {false, 10401, kErrAlreadyReported, 0, 1},  // failed before plotting: told here, once
      {false, kErrAlreadyReported, kErrAlreadyReported, 0, 0},
  };
  for (const Case& c : cases) {
    g_calls = Calls{};
    host.errorWindow.clear();
    plot.runFailureMark = 0;
    if (c.plotted) Plotted();
    int code = c.code;
    plot.CompleteRun(&code);
    EXPECT_EQ(code, c.expected) << c.code << " " << c.plotted;
    EXPECT_EQ(g_calls.finalRedraws, c.redraws) << c.code;
    EXPECT_EQ(static_cast<int>(host.errorWindow.size()), c.reports) << c.code;
    EXPECT_EQ(g_calls.refreshes, c.code ? 1 : 0);
    // FinishRun does not tell it again.
    host.errorWindow.clear();
    plot.ReportRunFailure(code);
    EXPECT_EQ(static_cast<int>(host.errorWindow.size()), code == 10401 ? 1 : 0);
    if (c.plotted) plot.plotRecords[0].branchStarts.clear();
  }
}

TEST_F(RunOperations, ANextCaseThatFailsInAnEditReRunDropsTheRunData) {
  CThread* zero = GetDocThread(circuit);
  for (int edit : {0, 1}) {
    plot.freed = 0;
    plot.runCount = 3;
    RunFlags().editReRun = edit;
    zero->regenerateFlag = 1;
    plot.generateCode = 10401;
    EXPECT_EQ(plot.PrepareNextCase(zero), 10401);
    EXPECT_EQ(zero->regenerateFlag, 0);
    EXPECT_EQ(plot.freed, edit);
    EXPECT_EQ(plot.runCount, edit ? 0 : 3);
  }
  // A failure the generation told itself leaves the data to the caller.
  plot.freed = 0;
  plot.generateCode = kErrAlreadyReported;
  EXPECT_EQ(plot.PrepareNextCase(zero), kErrAlreadyReported);
  EXPECT_EQ(plot.freed, 0);
}

TEST_F(RunOperations, DependentWindowsOfTheKind) {
  // 3D plot, Monte Carlo histogram, performance plot, FFT window of the
  // transient, and a performance plot of the AC kind.
  ResultDoc windows[4], other;
  for (int i = 0; i < 4; ++i) {
    circuit->resultDocs[kAnalysisTransient][i].push_back(&windows[i]);
    windows[i].view = kSomeView;
    windows[i].docFlags = kAnalysisDataReleasable;
  }
  circuit->resultDocs[kAnalysisAC][2].push_back(&other);
  other.view = kSomeView;
  other.docFlags = kAnalysisDataReleasable;
  windows[3].docFlags = 0;

  plot.RefreshDependentDocuments();
  EXPECT_EQ(windows[0].recalculations, 0) << "3D plots are not recomputed from the plot";
  EXPECT_EQ(windows[1].recalculations + windows[2].recalculations + windows[3].recalculations, 3);
  EXPECT_EQ(other.recalculations, 0);
  plot.ReleaseDependentData();
  EXPECT_EQ(windows[0].releases + windows[1].releases + windows[2].releases, 3);
  EXPECT_EQ(windows[3].releases, 0) << "not marked releasable";
  // Dynamic mode leaves them all alone; a probe plot does not use the
  // Monte Carlo list.
  CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
  plot.RefreshDependentDocuments();
  plot.ReleaseDependentData();
  EXPECT_EQ(windows[2].recalculations, 1);
  EXPECT_EQ(windows[2].releases, 1);
  CurrentAnalysis().dynamicMode = -1;
  plot.probeMode = 1;
  plot.RefreshDependentDocuments();
  EXPECT_EQ(windows[1].recalculations, 1);
  EXPECT_EQ(windows[2].recalculations, 2);
  plot.probeMode = 0;

  // The steady-state iteration drops the last point of the performance and
  // FFT windows and recomputes the histogram.
  static int drops;
  drops = 0;
  LifecycleHooks().dropLastPoint = [](CANDoc&) { ++drops; };
  plot.TrimDependentLastPoints();
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(windows[1].recalculations, 2);
  plot.optimizerRun = 1;  // quiet runs leave them
  plot.TrimDependentLastPoints();
  EXPECT_EQ(drops, 2);
  plot.optimizerRun = 0;

  // Closing and reopening brings back exactly the windows that were open,
  // the kind's slider windows with them.
  static std::vector<bool> sliders;
  sliders.clear();
  LifecycleHooks().showSliderWindows = [](CG2DDoc&, bool show) { sliders.push_back(show); };
  windows[1].view = nullptr;
  plot.CloseDependentWindows();
  EXPECT_EQ(g_calls.closed, 3);
  plot.ReopenDependentWindows();
  EXPECT_EQ(g_calls.reopened, 3);
  EXPECT_EQ(sliders, (std::vector<bool>{false, true}));
  EXPECT_EQ(windows[1].view, nullptr);
  EXPECT_EQ(windows[0].view, kSomeView);

  // Saved tool modes go back to performance and FFT windows: through the
  // view when there is one, else into the document.
  windows[2].savedTool = kCmdCursor;
  windows[3].savedTool = kCmdCursor;
  windows[3].view = nullptr;
  windows[0].savedTool = kCmdCursor;  // a 3D plot keeps its own
  plot.RestoreDependentToolModes();
  EXPECT_EQ(g_calls.viewModes, (std::vector<int>{kCmdCursor}));
  EXPECT_EQ(windows[3].tool, kCmdCursor);
  EXPECT_NE(windows[0].tool, kCmdCursor);
}

TEST_F(RunOperations, TimeFunctionCurvesAndTheTransientFlag) {
  EXPECT_FALSE(plot.HasTimeFunctionCurves());
  Plotted();
  ASSERT_EQ(plot.plotRecords[0].AllocBranches(1), 0);
  plot.plotRecords[0].branches[0].compiled[1] = std::make_unique<CRPNHeader>();
  EXPECT_FALSE(plot.HasTimeFunctionCurves());
  plot.plotRecords[0].branches[0].compiled[1]->featureFlags = kFeatureTimeFunction;
  EXPECT_TRUE(plot.HasTimeFunctionCurves());
  plot.plotRecords[0].plotKind = kPlotSmith;
  plot.plotRecords[0].ResetPlotStyle();
  EXPECT_EQ(plot.plotRecords[0].plotKind, 0);
  for (int kind :
       {kAnalysisTransient, kAnalysisAC, kAnalysisDC, kAnalysisHmDistortion, kAnalysisImDistortion}) {
    plot.analysisKind = kind;
    plot.runFailureMark = 1;
    plot.ResetRunState();
    EXPECT_EQ(plot.runFailureMark, 0);
    EXPECT_EQ(plot.transientTypeRun, kind == kAnalysisAC || kind == kAnalysisDC ? 0 : 1) << kind;
  }
}

// While the plot window is up the schematic's panes keep their pages:
// the set-up notes each pane's use and page, the close gives them back.
TEST(RunOperationsPanes, TheSchematicPanesGetTheirPagesBack) {
  CCTDoc* circuit = NewCTDocument(kKindSchematic);
  ASSERT_NE(circuit, nullptr);
  CThread* zero = GetDocThread(circuit);
  ASSERT_EQ(zero->SetSectionCount(1), 0);
  ASSERT_EQ(zero->SetPageCount(0, 3), 0);
  zero->sections[0].Type = kSectionMain;
  for (int p = 0; p < 3; ++p)
    ASSERT_EQ(zero->sections[0].pages[p].SetType(zero->documentKind, kPageSchematic, "Page"), 0);
  SaveCircuitPanePages(*circuit);  // no view: nothing is kept
  EXPECT_EQ(circuit->savedPanes[0].page, -1);
  CCirView view(zero);
  zero->view = &view;
  view.paneInUse[1] = true;
  zero->sections[0].CurrentPage[0] = 2;
  zero->sections[0].CurrentPage[1] = 1;
  SaveCircuitPanePages(*circuit);
  // The run moves the panes about.
  view.paneInUse[1] = false;
  zero->sections[0].CurrentPage[0] = zero->sections[0].CurrentPage[1] = 0;
  RestoreCircuitPanePages(*circuit);
  EXPECT_TRUE(view.paneInUse[1]);
  EXPECT_EQ(zero->sections[0].CurrentPage[0], 2);
  EXPECT_EQ(zero->sections[0].CurrentPage[1], 1);
  EXPECT_EQ(circuit->savedPanes[0].page, -1) << "given back once";
  zero->view = nullptr;
  delete circuit;
}

TEST(RunOperationsLists, AnAbortIsEscOrTheContextsStop) {
  CThread context;
  RunKeyboard().lastKey = 0;
  EXPECT_FALSE(UserAbortRequested(context));
  context.stopFlag = 1;
  EXPECT_TRUE(UserAbortRequested(context));
  context.stopFlag = 0;
  RunKeyboard().lastKey = kKeyEscape;
  EXPECT_TRUE(UserAbortRequested(context));
  RunKeyboard().lastKey = 0;
}

TEST(RunOperationsLists, SmallestAndLargestOfAValueList) {
  CThread context;
  struct Case {
    const char* text;
    double low, high;
  } cases[] = {{"1,3,2", 1, 3}, {"", 0, 0}, {"max(4,9), -2", -2, 9}, {"1, )bad(", 0, 0}};
  for (const Case& c : cases) {
    double low = -1, high = -1;
    ListMinMax(context, c.text, &low, &high);
    EXPECT_EQ(low, c.low) << c.text;
    EXPECT_EQ(high, c.high) << c.text;
  }
}

// The model checks of a start found something: case 0's file, opened
// before them, gets its header at once and the user is told (not in a
// batch run).
class BatchHost : public IRunHost {
 public:
  bool BatchRun() override { return batch; }
  bool batch = false;
};

TEST_F(RunOperations, AStartWhoseChecksWarnWritesTheHeaderAndTellsTheUser) {
  BatchHost runHost;
  SetRunHost(&runHost);
  host.timeout = 5;  // the message is a timed one
  NumericOutputHooks hooks;
  hooks.open = [](CG2DDoc&, CThread&, int useDocumentStream) {
    if (useDocumentStream) ++g_calls.opens;
    return 0;
  };
  hooks.writeHeader = [](CG2DDoc&, CThread&, int withOperatingPoint, int) {
    if (!withOperatingPoint) ++g_calls.headers;
  };
  SetNumericOutputHooks(hooks);
  CG2DDoc* transient = new CG2DDoc(0);
  circuit->analysisDocs[0] = transient;
  transient->numericOut.settings.write = 1;
  static bool warn;
  LifecycleHooks().generate = [](CThread& c, int, int) {
    if (warn) {
      ModelWarning w;
      w.text = "Warning unknown parameter XYZ in model QN.";
      w.kind = 1;
      c.runPlotDocument->numericOut.warnings.Record(w);
    }
    return 0;
  };
  LifecycleHooks().transientSetUp = [](CThread&) { return 0; };
  struct Case {
    bool warn, batch;
    int headers;
    bool told;
  } cases[] = {{false, false, 0, false}, {true, false, 1, true}, {true, true, 1, false}};
  for (const Case& c : cases) {
    g_calls = Calls{};
    host.errorWindow.clear();
    host.dialogs.clear();
    warn = c.warn;
    runHost.batch = c.batch;
    ASSERT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 0);
    EXPECT_EQ(g_calls.opens, 1);
    EXPECT_EQ(g_calls.headers, c.headers) << c.warn;
    bool told = false;
    for (const auto& e : host.errorWindow) told |= e.text.find("Model warnings") != std::string::npos;
    for (const auto& d : host.dialogs) told |= d.text.find("Model warnings") != std::string::npos;
    EXPECT_EQ(told, c.told) << c.warn << c.batch;
    circuit->closeallanalysisports(1);
  }
  SetNumericOutputHooks(NumericOutputHooks{});
  SetRunHost(nullptr);
}

// The command line's numeric-output file names every run's analysis file
// with the tail "NO", whoever asks.
TEST(RunOperationsPaths, TheCommandLineFileIsOneStore) {
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  circuit->pathName = "/data/amp.cir";
  CurrentAnalysis().currentKind = kAnalysisAC;
  IRunHost::CommandLineNumericOutputPath() = "/out/result";
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "NO", false), "/out/result.ANO");
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "SV", false), "/data/amp.ASV");
  IRunHost::CommandLineNumericOutputPath().clear();
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "NO", false), "/data/amp.ANO");
  CurrentAnalysis() = CurrentAnalysisState{};
  delete circuit;
}

// The end of the run: a normal interactive run that succeeded or was
// stopped is heard and refreshes its result windows; a failed one only
// tells its failure.
TEST_F(RunOperations, TheEndOfANormalRunBeepsAndRefreshesTheResultWindows) {
  struct Case {
    int code, runMode, beeps, refreshes;
  } cases[] = {
      {0, 0, 1, 1}, {kErrUserStop, 0, 1, 1}, {10401, 0, 2, 0} /* its message beeps too */, {0, 1, 0, 1}};
  for (const Case& c : cases) {
    g_calls = Calls{};
    host.beeps.clear();
    plot.runMode = c.runMode;
    plot.retraceLastRun = 1;
    plot.FinishRun(c.code);
    EXPECT_EQ(static_cast<int>(host.beeps.size()), c.beeps) << c.code << " " << c.runMode;
    EXPECT_EQ(g_calls.refreshes, c.refreshes) << c.code << " " << c.runMode;
  }
}

// Leaving analysis mode of a SPICE text writes its limits back into the
// text unless the caller keeps them; a schematic has no text to write.
TEST_F(RunOperations, LeavingAnalysisModeOfATextWritesItsLimitsBack) {
  static int writes;
  writes = 0;
  LifecycleHooks().writeLimitsAsDotCommands = [](CCTDoc&, CG2DDoc&) { ++writes; };
  struct Case {
    int kind, keep, writes;
  } cases[] = {{kKindSpiceText, 0, 1}, {kKindSpiceText, 1, 0}, {kKindCircuit, 0, 0}};
  for (const Case& c : cases) {
    writes = 0;
    circuit->kind = c.kind;
    circuit->currentAnalysisDoc = &plot;
    circuit->closeallanalysisports(c.keep);
    EXPECT_EQ(writes, c.writes) << c.kind << " " << c.keep;
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  }
  circuit->currentAnalysisDoc = nullptr;
}

}  // namespace
}  // namespace orvx
