// The life of an analysis run: the start from a circuit document (the
// generation, its failures reported once, analysis mode left after one),
// the dispatch with the retrace loop, the run's start and end (codes, the
// stopped-by-user flag, one report at most), output file paths, case seeds.
#include "engine/analysis/documents/run_lifecycle.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/utilities/random.h"
#include "engine/analysis/quiet_warnings.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_binding.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/final_pass.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

class PathHost : public IRunHost {
 public:
  std::string NumericOutputPath() override { return nofPath; }
  std::string nofPath;
};

// A plot document whose limit fields and re-generation the tests set.
class RunPlot : public CG2DDoc {
 public:
  explicit RunPlot(int type) : CG2DDoc(type) {}
  std::map<int, std::string> fields;
  std::string LimitFieldText(int field) override { return fields.count(field) ? fields[field] : ""; }
  int EvalLimitFieldValues(int n, double* v1, double*, double*, int* count) override {
    *v1 = std::atof(LimitFieldText(n).c_str());
    *count = 1;
    return 0;
  }
  int ReRunGenerate(CThread*, int) override {
    ++regenerations;
    return 0;
  }
  int regenerations = 0;
};

struct DriverCall {
  int type;
  int lastRun;
};
std::vector<DriverCall> g_calls;
std::vector<int> g_driverCodes;  // code of each call in turn (0 after the list)
struct GenerateCall {
  int section, flags;
};
std::vector<GenerateCall> g_generates;
int g_generateCode = 0;
int g_setUps = 0;

class RunLifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    SetRunHost(&runHost);
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    circuit->pathName = "/tmp/rc filter.cir";
    zero = GetDocThread(circuit);
    for (int k = 0; k < 6; ++k) {
      plots[k] = new RunPlot(k);
      circuit->analysisDocs[k] = plots[k];
    }
    g_calls.clear();
    g_driverCodes.clear();
    g_generates.clear();
    g_generateCode = 0;
    g_setUps = 0;
    RunLifecycleHooks& h = LifecycleHooks();
    h.generate = [](CThread& c, int section, int flags) {
      g_generates.push_back({section, flags});
      if (g_generateCode == kErrMessageReady) c.ErrorText = errorText;
      return g_generateCode;
    };
    h.transientSetUp = [](CThread&) {
      ++g_setUps;
      return 0;
    };
    h.driver = [](CG2DDoc& doc, int type) {
      const std::size_t n = g_calls.size();
      g_calls.push_back({type, doc.retraceLastRun});
      return n < g_driverCodes.size() ? g_driverCodes[n] : 0;
    };
  }
  void TearDown() override {
    LifecycleHooks() = RunLifecycleHooks{};
    CurrentAnalysis() = CurrentAnalysisState{};
    RunFlags().stoppedByUser = 0;
    delete circuit;
    SetRunHost(nullptr);
    Services::SetReportHost(nullptr);
  }
  int Reports() const { return static_cast<int>(host.errorWindow.size()); }
  bool Reported(const std::string& text) const {
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    for (const auto& d : host.dialogs)
      if (d.text.find(text) != std::string::npos) return true;
    return false;
  }

  static std::string errorText;
  doubles::RecordingReportHost host;
  PathHost runHost;
  CCTDoc* circuit = nullptr;
  CThread* zero = nullptr;
  RunPlot* plots[6] = {};
};
std::string RunLifecycle::errorText;

TEST_F(RunLifecycle, StartGeneratesAndEntersAnalysisMode) {
  static int placements;
  placements = 0;
  LifecycleHooks().keepCircuitPlacement = [](CCTDoc&) { ++placements; };
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 0);
  ASSERT_EQ(g_generates.size(), 1u);
  EXPECT_EQ(g_generates[0].flags, kGenerateForAnalysis);
  EXPECT_EQ(host.runClears, 1) << "the error bar's ClearOnRun";
  EXPECT_EQ(placements, 1);
  EXPECT_EQ(g_setUps, 1);
  EXPECT_EQ(circuit->currentAnalysisDoc, plots[0]);
  EXPECT_EQ(zero->runPlotDocument, plots[0]);
  EXPECT_EQ(CurrentAnalysis().currentKind, 0);
  EXPECT_EQ(CurrentAnalysis().analysisValue, 0.0);
  EXPECT_EQ(GetCurrentCircuitDocument(), circuit);
  EXPECT_EQ(Reports(), 0);
  // A second command while the analysis is active does nothing (but it
  // still closes the component editor and saves the settings).
  static int before;
  before = 0;
  LifecycleHooks().beforeAnalysisCommand = [] { ++before; };
  EXPECT_EQ(RunAnalysisCommand(circuit, kCmdAC), -1);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(circuit->analysisDocUsed[kAnalysisAC], 0);
  circuit->closeallanalysisports(1);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  EXPECT_EQ(CurrentAnalysis().analysisValue, -1.0);
  // The probe form starts probe mode on success (its branch equations
  // numbered at the start); the kind's plot settings are now written with
  // the circuit.
  zero->equationCount = -5;
  EXPECT_EQ(RunAnalysisCommand(circuit, kCmdProbeAC), 0);
  EXPECT_EQ(plots[1]->probeMode, 1);
  EXPECT_EQ(zero->equationCount, zero->NumberBranchEquations());
  EXPECT_EQ(circuit->analysisDocUsed[kAnalysisAC], 1);
  EXPECT_EQ(g_setUps, 1) << "only transient-type starts set up the engine";
}

// Leaving analysis mode ends each context's run: the AC system (its
// handles point into the devices) and the stability probe go before the
// run data are freed, and a new start after it generates afresh.
TEST_F(RunLifecycle, ClosingEndsEveryContextsRunBeforeFreeingItsData) {
  struct Case {
    int kind;
    bool acSystem;
  } cases[] = {
      {kAnalysisAC, true}, {kAnalysisStability, true}, {kAnalysisTransient, false}, {kAnalysisDC, false}};
  CThread* second = CCTDoc::GetThread(circuit, 1);
  ASSERT_NE(second, nullptr);
  for (const Case& c : cases) {
    g_generates.clear();
    ASSERT_EQ(circuit->RunAnalysis(c.kind, 0), 0) << c.kind;
    for (CThread* t : {zero, second}) {
      t->solution.assign(4, 1.0);
      t->ac.matrix = nullptr;
      ASSERT_EQ(BuildACSystem(*t), 0);
      t->loopGain.probe = reinterpret_cast<CLoopGainProbeRecord*>(t);  // never read
      t->runPlotDocument = plots[c.kind];
    }
    plots[c.kind]->stabilityBranches.resize(2);
    plots[c.kind]->measures.statements.resize(1);
    plots[c.kind]->measures.statements[0].results = {{1.0, 0.0}};
    circuit->closeallanalysisports(1);
    // The measurements go with their run data: the next set-up reads them again.
    EXPECT_TRUE(plots[c.kind]->measures.statements.empty()) << c.kind;
    for (CThread* t : {zero, second}) {
      EXPECT_TRUE(t->solution.empty()) << c.kind;
      EXPECT_EQ(t->runPlotDocument, nullptr);
      EXPECT_EQ(t->ac.matrix == nullptr, c.acSystem) << c.kind;
      EXPECT_EQ(t->loopGain.probe == nullptr, c.kind == kAnalysisStability) << c.kind;
      FreeACSystem(*t);
      t->loopGain.probe = nullptr;
    }
    EXPECT_EQ(plots[c.kind]->stabilityBranches.empty(), c.kind == kAnalysisStability);
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  }
  // Each start generated its circuit again.
  EXPECT_EQ(g_generates.size(), 1u);
}

// Leaving analysis mode closes the analysis's dialogs only after a
// successful generation, clears the probe lists of a probe run, and an
// exception on the way is reported once and leaves nothing half set.
TEST_F(RunLifecycle, ClosingStepsAndAnExceptionOnTheWay) {
  static std::vector<std::string> steps;
  steps.clear();
  RunLifecycleHooks& h = LifecycleHooks();
  h.closeRunDialogs = [](CG2DDoc&) { steps.push_back("dialogs"); };
  h.closeRunWindows = [](CG2DDoc&) { steps.push_back("windows"); };
  h.clearProbeLists = [](CCTDoc&, int kind) { steps.push_back("probes " + std::to_string(kind)); };
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisAC, 1), 0);
  circuit->closeallanalysisports(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"dialogs", "windows", "probes 1"}));
  EXPECT_EQ(plots[kAnalysisAC]->probeMode, 0);
  // A failed generation has no dialogs to close.
  steps.clear();
  g_generateCode = 10100;
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisDC, 0), 10100);
  EXPECT_EQ(steps, (std::vector<std::string>{"windows"}));
  g_generateCode = 0;
  const int before = Reports();
  h.closeRunWindows = [](CG2DDoc&) { throw std::runtime_error("window gone"); };
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisDC, 0), 0);
  circuit->closeallanalysisports(1);
  EXPECT_EQ(Reports(), before + 1);
  EXPECT_TRUE(Reported("window gone"));
  EXPECT_EQ(RunFlags().closingAnalysis.load(), 0);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1) << "analysis mode ends all the same";
}

// The measurements bar's table: the end of a run marks every entry of
// every cell changed; a new run starts without rows.
// The measurement table is shown afresh when a run's cases start, at the
// run's end and by the main frame's measurements command.
TEST_F(RunLifecycle, TheMeasurementTableIsMarkedChanged) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  auto fill = [&] {
    plot.measurementTable.assign(2, std::vector<CG2DDoc::MeasurementCell>(3));
    for (auto& row : plot.measurementTable)
      for (auto& cell : row) cell.changed.assign(4, 0);
    plot.measurementTable[1][2].changed.clear();  // a cell without entries
  };
  auto allMarked = [&] {
    for (const auto& row : plot.measurementTable)
      for (const auto& cell : row)
        for (std::uint8_t flag : cell.changed)
          if (flag != 1) return false;
    return true;
  };
  fill();
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_TRUE(allMarked());
  fill();
  std::vector<CThread*> none;
  RunCaseBatch(plot, none, [](CThread&) { return 0; });
  EXPECT_TRUE(allMarked()) << "the start of a batch's cases";
  fill();
  plot.StartRunThreads(nullptr);
  EXPECT_TRUE(allMarked()) << "the start of the run threads";
  fill();
  static int toggles;
  toggles = 0;
  LifecycleHooks().toggleMeasurementsBar = [](CG2DDoc&) { ++toggles; };
  MeasurementsCommand(nullptr);
  EXPECT_EQ(toggles, 0) << "no current plot document, nothing to do";
  MeasurementsCommand(&plot);
  EXPECT_TRUE(allMarked());
  EXPECT_EQ(toggles, 1);
  plot.ResetRunState();
  EXPECT_TRUE(plot.measurementTable.empty());
}

// The performance cells: a run's start frees their caches, a run that
// ended well gives them stale caches for its branches and writes the
// measurement outputs; a failed run writes none.
TEST_F(RunLifecycle, TheMeasurementSetFollowsTheRuns) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  MeasurementSet& set = plot.measurementSet;
  set.functionNames = {"High_Y"};
  set.columns = {{"v(1)", 100}};
  set.cells.SetSize(1, 1);
  plot.branches.resize(3);
  static int writes;
  writes = 0;
  LifecycleHooks().writeMeasurementOutputs = [](CG2DDoc&) { ++writes; };
  EXPECT_EQ(plot.FinishRun(0), 0);
  const MeasurementCell& cell = set.cells.At(0, 0);
  ASSERT_TRUE(cell.HasCache());
  EXPECT_EQ(cell.states, (std::vector<std::uint8_t>{kCellStale, kCellStale, kCellStale}));
  EXPECT_EQ(writes, 1);
  plot.FinishRun(kErrOutOfMemory);
  EXPECT_EQ(writes, 1) << "a failed run writes nothing";
  LifecycleHooks().writeMeasurementOutputs = nullptr;
  plot.ResetRunState();
  EXPECT_FALSE(set.cells.At(0, 0).HasCache());
}

TEST_F(RunLifecycle, FailedStartsAreReportedOnceAndLeaveAnalysisMode) {
  struct Case {
    int kind, generateCode;
    std::string text;
    int reports;
    int code;
  } cases[] = {
      {kAnalysisTransient, kErrMessageReady, "#EThe netlist is bad.", 1, kErrMessageReady},
      {kAnalysisTransient, kErrMessageReady, "", 0, kErrMessageReady},  // nothing to show
      {kAnalysisAC, 10401, "", 1, 10401},
      {kAnalysisAC, kErrAlreadyReported, "", 0, kErrAlreadyReported},
  };
  for (const Case& c : cases) {
    host.errorWindow.clear();
    zero->ErrorText.clear();
    g_generateCode = c.generateCode;
    errorText = c.text;
    EXPECT_EQ(circuit->RunAnalysis(c.kind, 0), c.code);
    EXPECT_EQ(Reports(), c.reports) << c.generateCode << " " << c.text;
    if (!c.text.empty()) {
      EXPECT_TRUE(Reported("The netlist is bad."));
    }
    EXPECT_EQ(CurrentAnalysis().currentKind, -1);
    EXPECT_EQ(circuit->currentAnalysisDoc, nullptr);
  }
  g_generateCode = 0;
  // Stability needs its probe, distortion a source.
  LifecycleHooks().stabilityPrecondition = [](CThread&) { return false; };
  LifecycleHooks().hasDistortionSource = [](CThread&) { return false; };
  host.errorWindow.clear();
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisStability, 0), kMsgNoStabilityProbe);
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisHmDistortion, 0), kMsgNoDistortionSource);
  EXPECT_EQ(Reports(), 2);
  EXPECT_EQ(g_setUps, 0);

  // A plot with a window is closed through its frame, which ends analysis
  // mode; the text pages are coloured again by the definitions read anew.
  struct PaneDoc : CCTDoc {
    PaneDoc() : CCTDoc(kKindSpiceText) {}
    void ReclassifyTextPanes(int section, bool repaint) override {
      if (section == -1 && repaint) ++reclassified;
    }
    int reclassified = 0;
  } text;
  RunPlot textPlot(kAnalysisAC);
  text.analysisDocs[kAnalysisAC] = &textPlot;
  textPlot.view = reinterpret_cast<CMDIView*>(0x1000);
  static int frameCloses;
  frameCloses = 0;
  LifecycleHooks().closePlotFrame = [](CG2DDoc& plot) {
    ++frameCloses;
    plot.ownerDoc->closeallanalysisports(1);
  };
  g_generateCode = 10401;
  EXPECT_EQ(text.RunAnalysis(kAnalysisAC, 0), 10401);
  EXPECT_EQ(frameCloses, 1);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  EXPECT_EQ(text.reclassified, 1);
  g_generateCode = 0;
  textPlot.view = nullptr;
  text.analysisDocs[kAnalysisAC] = nullptr;
  if (GetCurrentCircuitDocument() == &text) SetCurrentCircuitDocument(nullptr);
}

// The generation of a start keeps its code in the context and hides the
// other windows only for an interactive start that generated.
TEST_F(RunLifecycle, GenerationSetUpHidesTheOtherWindowsOfAnInteractiveStart) {
  static int hides;
  hides = 0;
  LifecycleHooks().hideOtherWindows = [](CG2DDoc&) { ++hides; };
  struct Case {
    int generateCode, dynamicMode, hides;
  } cases[] = {{0, -1, 1}, {10401, -1, 0}, {0, kAnalysisDynamicAC, 0}};
  for (const Case& c : cases) {
    hides = 0;
    g_generateCode = c.generateCode;
    CurrentAnalysis().dynamicMode = c.dynamicMode;
    zero->runPlotDocument = plots[kAnalysisTransient];
    EXPECT_EQ(setupforgen(*zero), c.generateCode);
    EXPECT_EQ(zero->generationResult, c.generateCode);
    EXPECT_EQ(hides, c.hides) << c.generateCode << " " << c.dynamicMode;
    EXPECT_EQ(plots[kAnalysisTransient]->otherWindowsHidden, c.hides);
  }
  g_generateCode = 0;
  // Leaving analysis mode shows them again, once.
  static int shows;
  shows = 0;
  LifecycleHooks().showOtherWindows = [](CG2DDoc&) { ++shows; };
  CurrentAnalysis().dynamicMode = -1;
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 0);
  circuit->closeallanalysisports(1);
  circuit->closeallanalysisports(1);
  EXPECT_EQ(shows, 1);
}

TEST_F(RunLifecycle, DynamicModeShowsItsOwnKind) {
  CurrentAnalysis().dynamicMode = kAnalysisDynamicDC;
  circuit->analysisDocs[kAnalysisDynamicDC] = new RunPlot(kAnalysisDC);
  static int placements;
  placements = 0;
  LifecycleHooks().keepCircuitPlacement = [](CCTDoc&) { ++placements; };
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 0);
  EXPECT_EQ(placements, 0) << "a quiet start keeps no window placement";
  EXPECT_EQ(circuit->currentAnalysisDoc, circuit->analysisDocs[kAnalysisDynamicDC]);
  EXPECT_EQ(CurrentAnalysis().shownKind, kAnalysisDynamicDC);  // kind 0 shows 7
  EXPECT_EQ(CurrentAnalysis().analysisValue, 7.0);
  LifecycleHooks().worstCaseOpen = [] { return true; };
  circuit->closeallanalysisports(1);
  zero->acRun.operatingPointValid = 1;
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisAC, 0), 0);
  EXPECT_EQ(CurrentAnalysis().shownKind, kAnalysisDynamicAC);
  EXPECT_EQ(CurrentAnalysis().analysisValue, 9.0);  // the worst-case dialog is open
  EXPECT_EQ(zero->acRun.operatingPointValid, 0) << "a quiet AC start resets the run markers";
  circuit->closeallanalysisports(1);

  // A failed start leaves dynamic mode for a schematic, unless the
  // worst-case dialog drives it; a SPICE text keeps it.
  CCTDoc* schematic = NewCTDocument(kKindSchematic);
  ASSERT_NE(schematic, nullptr);
  for (int k = 0; k < 8; ++k) schematic->analysisDocs[k] = new RunPlot(k < 6 ? k : kAnalysisAC);
  circuit->analysisDocs[kAnalysisDynamicAC] = new RunPlot(kAnalysisAC);
  g_generateCode = 10401;
  struct Case {
    CCTDoc* document;
    bool worstCase;
    int dynamicAfter;
  } cases[] = {
      {circuit, false, kAnalysisDynamicAC}, {schematic, true, kAnalysisDynamicAC}, {schematic, false, -1}};
  static bool worstCase;
  LifecycleHooks().worstCaseOpen = [] { return worstCase; };
  for (const Case& c : cases) {
    CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
    worstCase = c.worstCase;
    EXPECT_EQ(c.document->RunAnalysis(kAnalysisAC, 0), 10401);
    EXPECT_EQ(CurrentAnalysis().dynamicMode, c.dynamicAfter) << c.worstCase;
  }
  g_generateCode = 0;
  CurrentAnalysis() = CurrentAnalysisState{};
  delete schematic;
}

// The cases' model checks run quietly while the run is under way, and the
// document is marked running; both are clear again when it ends, failed or
// not.
TEST_F(RunLifecycle, WarningsAreQuietOnlyWhileTheRunIsUnderWay) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  static int quietDuringRun, runningDuringRun;
  quietDuringRun = runningDuringRun = -1;
  LifecycleHooks().driver = [](CG2DDoc& doc, int) {
    quietDuringRun = QuietWarnings() ? 1 : 0;
    runningDuringRun = doc.runFlag.load();
    return g_driverCodes.empty() ? 0 : g_driverCodes.front();
  };
  EXPECT_FALSE(QuietWarnings());
  ASSERT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  EXPECT_EQ(quietDuringRun, 1);
  EXPECT_EQ(runningDuringRun, 1);
  EXPECT_FALSE(QuietWarnings());
  EXPECT_EQ(plot.runFlag.load(), 0);
  g_driverCodes = {10401};
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), kErrAlreadyReported);
  EXPECT_FALSE(QuietWarnings());
  EXPECT_EQ(plot.runFlag.load(), 0);
}

TEST_F(RunLifecycle, RetraceRunsTheTransientForEachRunWithTheLastFlagOnTheLast) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  plot.stateVariableMode = kStatesRetrace;
  plot.fields[4] = "3";
  ASSERT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[0].lastRun, 0);
  EXPECT_EQ(g_calls[1].lastRun, 0);
  EXPECT_EQ(g_calls[2].lastRun, 1);
  EXPECT_EQ(plot.runFinished, 1);
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  EXPECT_EQ(host.barClears, 1) << "the error bar's messages go when the run starts";

  // A failure in the second run stops the loop; it is reported once.
  g_calls.clear();
  g_driverCodes = {0, 10401};
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), kErrAlreadyReported);
  EXPECT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(Reports(), 1);

  // Other types run once; types above 5 do nothing.
  g_calls.clear();
  g_driverCodes.clear();
  plots[1]->ownerDoc = circuit;
  EXPECT_EQ(plots[1]->RunAnalysis(kAnalysisAC), 0);
  EXPECT_EQ(plots[1]->RunAnalysis(6), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].type, kAnalysisAC);
}

// The plot layer prepares its views before each run's first point; a plot
// whose curves disagree ends the start before the driver runs.
TEST_F(RunLifecycle, EachRunStartsItsPlottingBeforeTheDriver) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  static std::vector<int> starts;  // driver calls seen at each start
  static int startCode = 0;
  starts.clear();
  startCode = 0;
  LivePlotting().runStarting = [](CG2DDoc& doc, CThread* context) {
    EXPECT_EQ(context, GetDocThread(doc.ownerDoc));
    starts.push_back(static_cast<int>(g_calls.size()));
    return startCode;
  };
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  EXPECT_EQ(starts, (std::vector<int>{0}));
  EXPECT_EQ(g_calls.size(), 1u);
  startCode = kErrAlreadyReported;
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), kErrAlreadyReported);
  EXPECT_EQ(starts, (std::vector<int>{0, 1}));
  EXPECT_EQ(g_calls.size(), 1u);  // the driver did not run
  EXPECT_EQ(Reports(), 0);        // the check told its own error
  LivePlotting() = {};
}

TEST_F(RunLifecycle, EndOfRunCodes) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  // A stop by the user: no report, the flag set, the code kept.
  g_driverCodes = {kErrUserStop};
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), kErrUserStop);
  EXPECT_EQ(RunFlags().stoppedByUser.load(), 1);
  EXPECT_EQ(Reports(), 0);
  // A message of context 0 is shown with its caption, then 15055.
  zero->ErrorText = "#EDevice R1 failed.";
  EXPECT_EQ(plot.FinishRun(kErrMessageReady), kErrAlreadyReported);
  EXPECT_EQ(RunFlags().stoppedByUser.load(), 0);
  EXPECT_EQ(Reports(), 1);
  EXPECT_TRUE(Reported("Device R1 failed."));
  // Already reported: nothing more; any other code once by number.
  EXPECT_EQ(plot.FinishRun(kErrAlreadyReported), kErrAlreadyReported);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(plot.FinishRun(kErrOutOfMemory), kErrAlreadyReported);
  EXPECT_EQ(Reports(), 2);
  // A run warning is told after the run.
  plot.warningFlag = 1;
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(Reports(), 3);
}

TEST_F(RunLifecycle, PrepareRunTakesTheMonteCarloSeedAndRegeneratesWhenAsked) {
  RunPlot& plot = *plots[5];
  plot.ownerDoc = circuit;
  plot.monteCarloActive = 1;
  for (auto [text, seed] : {std::pair{"2.5", 3}, std::pair{"-2.5", -3}, std::pair{"7", 7}}) {
    plot.seedText = text;
    ASSERT_EQ(plot.PrepareRun(), 0) << text;
    EXPECT_EQ(plot.monteCarloSeed, seed) << text;
  }
  // A seed or a performance expression that fails asks for the options
  // dialog again; the run count comes from its text.
  std::vector<int> posted;
  const PlotSteppingHooks savedHooks = SteppingDocumentHooks();
  SteppingDocumentHooks().postCommand = [&posted](CG2DDoc&, int command) { posted.push_back(command); };
  plot.seedText = "x";
  EXPECT_EQ(plot.PrepareRun(), kErrAlreadyReported);
  EXPECT_TRUE(Reported("In Monte Carlo Options Seed"));
  EXPECT_EQ(posted, std::vector<int>{kCmdMonteCarloOptions});
  plot.seedText = "1";
  plot.runsText = "5";
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.monteCarloRuns, 5);
  plot.performanceText = "(1+";
  EXPECT_NE(plot.PrepareRun(), 0);
  EXPECT_EQ(posted, (std::vector<int>{kCmdMonteCarloOptions, kCmdMonteCarloOptions}));
  plot.performanceText.clear();
  SteppingDocumentHooks() = savedHooks;
  plot.seedText.clear();
  // Stability: a change of method or loop-gain name generates again (the
  // start made the circuit for the method and name it found).
  zero->tianMethod = 0;
  zero->loopGainName.clear();
  plot.fields[3] = "LOOP_GAIN";
  plot.fields[4] = "Tian";
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.regenerations, 1);
  plot.fields[3] = "loop_gain";  // the name compares without case
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.regenerations, 1);
  plot.fields[4] = "Middlebrook";
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.regenerations, 2);
}

std::uint32_t FixedTick() { return 4242; }

// The start of a run: context 0 draws from its seed (the tick count without
// one), the last run's measurement results go, a distortion run sets up
// its distortion, and breakpoint conditions that cannot be compiled stop
// the run after one report.
TEST_F(RunLifecycle, PrepareRunSeedsClearsAndSetsUp) {
  struct DistortionPlot : RunPlot {
    using RunPlot::RunPlot;
    int SetupDistortion(CThread*) override {
      ++setUps;
      return code;
    }
    int setUps = 0, code = 0;
  };
  DistortionPlot plot(kAnalysisHmDistortion);
  plot.ownerDoc = circuit;
  plot.analysisKind = kAnalysisHmDistortion;
  auto firstDraw = [](int seed) {
    RandomContext r;
    SetRandomSeed(&r, seed);
    return NextRandom(r);
  };
  zero->options.SEED = 9;
  plot.measures.statements.resize(1);
  plot.measures.statements[0].results = {{1.0, 0.0}};
  plot.measures.statements[0].failures = {0};
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(NextRandom(zero->random), firstDraw(9));
  EXPECT_TRUE(plot.measures.statements[0].results.empty());
  EXPECT_TRUE(plot.measures.statements[0].failures.empty());
  EXPECT_EQ(plot.setUps, 1);
  zero->options.SEED = 0;
  SetRandomTickSource(&FixedTick);
  ASSERT_EQ(plot.PrepareRun(), 0);
  SetRandomTickSource(nullptr);
  EXPECT_NE(zero->random.randomState, 9u);
  // A failing distortion set-up ends the start with its code.
  plot.code = 10500;
  EXPECT_EQ(plot.PrepareRun(), 10500);
  plot.code = 0;
  plot.analysisKind = kAnalysisTransient;
  EXPECT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.setUps, 3) << "only distortion runs set it up";
  // Breakpoint conditions: compiled for context 0, freed at the run's end.
  static int compiled, freed, result;
  compiled = freed = result = 0;
  LifecycleHooks().compileBreakpoints = [](CG2DDoc&, CThread& c) {
    EXPECT_EQ(c.contextIndex, 0);
    ++compiled;
    return result;
  };
  LifecycleHooks().freeBreakpoints = [](CG2DDoc&) { ++freed; };
  EXPECT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(compiled, 1);
  EXPECT_EQ(freed, 1);
  result = kErrOutOfMemory;
  const int before = Reports();
  EXPECT_EQ(plot.PrepareRun(), kErrAlreadyReported);
  EXPECT_EQ(Reports(), before + 1);
  EXPECT_EQ(RunFlags().runActive.load(), 0);
  EXPECT_EQ(plot.FinishRun(kErrAlreadyReported), kErrAlreadyReported);
  EXPECT_EQ(Reports(), before + 1) << "told once";
}

// The start of a normal interactive run gives the plot its saved tool
// back; a quiet run works in the select tool.
TEST_F(RunLifecycle, PrepareRunChoosesTheTool) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  plot.savedTool = kCmdCursor;
  plot.tool = kCmdSelect;
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.tool, kCmdCursor);
  plot.tool = 0;
  plot.optimizerRun = 1;  // quiet
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.tool, kCmdSelect);
  plot.optimizerRun = 0;
  RunFlags().runActive = 0;
}

// The run's start in the windows and the views: the meters follow the
// circuit's switches, an animated run keeps the schematic in sight and
// reads its threshold, the progress shows the run, the demonstration player
// waits for the run, cursors are drawn afresh in cursor mode, selections
// and hovers are forgotten, an Esc from before the run is dropped and a
// re-plot has no steady-state end to run.
TEST_F(RunLifecycle, PrepareRunReadiesTheWindowsAndViews) {
  struct StatusHost : PathHost {
    bool StatusDisplayOn() override { return true; }
    void SetModePane(int id) override { panes.push_back(id); }
    std::vector<int> panes;
  } status;
  SetRunHost(&status);
  struct CursorPlot : RunPlot {
    using RunPlot::RunPlot;
    void ShowCursors(int show, int, int) override { shown.push_back(show); }
    std::vector<int> shown;
  };
  CCTDoc* schematic = NewCTDocument(kKindSchematic);
  ASSERT_NE(schematic, nullptr);
  schematic->statistics.rms = 1;
  schematic->statistics.peak = 1;
  CursorPlot plot(kAnalysisTransient);
  plot.ownerDoc = schematic;
  plot.tool = kCmdCursor;
  plot.animationMode = 1;
  plot.animationThresholdText = "2.5m";
  plot.pssEnabled = 1;
  PlotGraphicObject* object = plot.NewGraphicObject();
  object->flags |= kObjSelected;
  static std::vector<std::string> steps;
  steps.clear();
  RunLifecycleHooks& h = LifecycleHooks();
  h.focusTopChildFrame = [] { steps.push_back("focus"); };
  h.setRunProgress = [](int percent) { steps.push_back("progress " + std::to_string(percent)); };
  h.showSchematicForAnimation = [](CG2DDoc&) { steps.push_back("animation"); };
  h.closeWindowsAtRunStart = [] { steps.push_back("close marked"); };
  h.demoPlayer = [](bool run) { steps.push_back(run ? "player on" : "player off"); };
  RunKeyboard().lastKey.store(27);

  ASSERT_EQ(plot.PrepareRun(), 0);
  auto* meters = dynamic_cast<CSchematicThread*>(GetDocThread(schematic));
  ASSERT_NE(meters, nullptr);
  EXPECT_EQ(meters->statisticsRms, 1);
  EXPECT_EQ(meters->statisticsAverage, 0);
  EXPECT_EQ(meters->statisticsPeak, 1);
  EXPECT_DOUBLE_EQ(plot.animationThreshold, 2.5e-3);
  EXPECT_EQ(plot.pssEndPending, 1);
  EXPECT_EQ(RunKeyboard().lastKey.load(), 0);
  EXPECT_FALSE(object->flags & kObjSelected);
  EXPECT_EQ(plot.shown, std::vector<int>{1});
  EXPECT_EQ(status.panes, std::vector<int>{kModePaneRun});
  EXPECT_EQ(steps,
            (std::vector<std::string>{"focus", "player off", "progress 100", "animation", "close marked"}));
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(steps.back(), "player on");

  // A quiet run (an optimizer drives it) touches none of the windows; a
  // re-plot ends no steady-state search; a threshold that does not evaluate
  // is told and leaves none.
  steps.clear();
  plot.shown.clear();
  plot.optimizerRun = 1;
  plot.runMode = 3;
  plot.animationThresholdText = "(";
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.pssEndPending, 0);
  EXPECT_EQ(plot.animationThreshold, 0.0);
  EXPECT_TRUE(Reported("In Animation Threshold"));
  EXPECT_TRUE(plot.shown.empty());
  EXPECT_EQ(steps, (std::vector<std::string>{"player off", "close marked"}));
  plot.FinishRun(0);
  // A model program that drives the document sets up its run; its failure
  // ends the start.
  int driver = 0;
  plot.modelProgramDriver = &driver;
  h.modelProgramSetUp = [](CG2DDoc&) { return 10401; };
  EXPECT_EQ(plot.PrepareRun(), 10401);
  plot.modelProgramDriver = nullptr;
  EXPECT_EQ(plot.PrepareRun(), 0);
  plot.FinishRun(0);
  plot.ownerDoc = nullptr;
  delete schematic;
  SetRunHost(&runHost);
}

// The end of a run in the windows: an interactive run refreshes its curve
// fits and ends its run display, the watch and tool windows are refreshed,
// the .WARNING conditions are evaluated with the last context started, and
// the state file closes; a quiet run leaves the interactive steps out.
TEST_F(RunLifecycle, FinishRunRefreshesTheWindows) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  static std::vector<std::string> steps;
  static CThread* warnedWith;
  steps.clear();
  warnedWith = nullptr;
  RunLifecycleHooks& h = LifecycleHooks();
  h.refreshCurveFits = [](CG2DDoc&) { steps.push_back("fits"); };
  h.refreshWatchWindow = [] { steps.push_back("watch"); };
  h.endRunDisplay = [](CG2DDoc&) { steps.push_back("display"); };
  h.refreshToolWindow = [] { steps.push_back("tool window"); };
  h.designerEndOfRun = [](CG2DDoc&) { steps.push_back("designer"); };
  h.endOfRunWarnings = [](CG2DDoc&, CThread& last) { warnedWith = &last; };
  CThread* third = CCTDoc::GetThread(circuit, 2);
  ASSERT_NE(third, nullptr);
  plot.startedSlots = {0, 2};
  plot.stateFile.open = 1;
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"fits", "watch", "display", "tool window"}));
  EXPECT_EQ(warnedWith, third);
  EXPECT_EQ(plot.stateFile.open, 0);

  steps.clear();
  plot.optimizerRun = 1;  // quiet
  plot.startedSlots.clear();
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"watch", "tool window"}));
  EXPECT_EQ(warnedWith, zero) << "context 0 when no slot was started";
  plot.optimizerRun = 0;

  // A stability run places its margin texts.
  h.stabilityMarginTexts = [](CG2DDoc&) { steps.push_back("margins"); };
  steps.clear();
  plot.startedSlots = {0};
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"fits", "watch", "display", "tool window"}));
  plot.stabilityFlag = 1;
  steps.clear();
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"fits", "margins", "watch", "display", "tool window"}));
  plot.stabilityFlag = 0;
}

// The end of a run detaches the contexts beside context 0 from it; context 0
// keeps the circuit's current plot document.
TEST_F(RunLifecycle, FinishRunDetachesTheRunsContexts) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  CThread* second = CCTDoc::GetThread(circuit, 1);
  ASSERT_NE(second, nullptr);
  second->runPlotDocument = &plot;
  zero->runPlotDocument = &plot;
  CG2DDoc other(kAnalysisAC);
  CThread* third = CCTDoc::GetThread(circuit, 2);
  ASSERT_NE(third, nullptr);
  third->runPlotDocument = &other;  // another document's run is not this one's to end
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(second->runPlotDocument, nullptr);
  EXPECT_EQ(zero->runPlotDocument, &plot);
  EXPECT_EQ(third->runPlotDocument, &other);
  third->runPlotDocument = nullptr;
}

// The end of a run computes the curves that need all of it: their failure
// is the run's error, told once with its text.
TEST_F(RunLifecycle, FinishRunTellsAFailedFinalPass) {
  struct FinalPlot : RunPlot {
    using RunPlot::RunPlot;
    int EvaluateCurvePoint(CThread* c, int, int) override {
      c->ErrorText = "#EDivision by zero in the final curve.";
      return kErrMessageReady;
    }
  };
  FinalPlot plot(kAnalysisTransient);
  plot.ownerDoc = circuit;
  plot.branches = {BranchRecord{}};
  ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, 0, &plot.recordCapacity, 0), 0);
  plot.recordTotal = plot.recordCount = 1;
  PlotWaveform& curve = plot.plotRecords[0];
  curve.contexts.resize(1);
  curve.contexts[0].y = std::make_unique<CRPNHeader>();
  curve.firstPoint = {0};
  curve.lastPoint = {3};
  // An ordinary curve: the pass does nothing and the run's code stands.
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(Reports(), 0);
  curve.contexts[0].y->featureFlags = kEndOfRunFunctions;
  EXPECT_EQ(plot.FinishRun(0), kErrAlreadyReported);
  EXPECT_EQ(Reports(), 1);
  EXPECT_TRUE(Reported("Division by zero in the final curve."));
  // A probe run plots nothing and computes nothing at its end.
  plot.runMode = 1;
  EXPECT_EQ(plot.FinishRun(0), 0);
  EXPECT_EQ(Reports(), 1);
  plot.DestroyPlotRecords();
  plot.recordTotal = plot.recordCount = 0;
}

// The device-value recording mode of a run: the document's own, 1 for a
// probe run (its meters need the values), 2 for a re-plot.
TEST_F(RunLifecycle, ProbeRunsRecordDeviceValues) {
  RunPlot& plot = *plots[kAnalysisTransient];
  plot.ownerDoc = circuit;
  plot.deviceValueModeDefault = 0;
  struct Case {
    int runMode, mode;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}};
  for (const Case& c : cases) {
    plot.runMode = c.runMode;
    ASSERT_EQ(plot.PrepareRun(), 0);
    EXPECT_EQ(plot.deviceValueMode, c.mode) << c.runMode;
  }
  plot.runMode = 0;
  plot.deviceValueModeDefault = 1;
  ASSERT_EQ(plot.PrepareRun(), 0);
  EXPECT_EQ(plot.deviceValueMode, 1);
  RunFlags().runActive = 0;
}

TEST_F(RunLifecycle, OutOfRangeRetraceCountsAndSeedsAreTold) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  plot.stateVariableMode = kStatesRetrace;
  // A count below one runs once (not nothing, which would pass for
  // success); a huge one is bounded. Each is told.
  for (auto [text, runs] : {std::pair{"0", 1}, std::pair{"-3", 1}, std::pair{"1e9", kMaxRetraceRuns}}) {
    host.errorWindow.clear();
    host.dialogs.clear();
    g_calls.clear();
    plot.fields[4] = text;
    if (runs > 1) g_driverCodes = {kErrUserStop};  // stop the long one at once
    plot.RunAnalysis(kAnalysisTransient);
    g_driverCodes.clear();
    EXPECT_EQ(plot.retraceRuns, runs) << text;
    EXPECT_EQ(g_calls.size(), 1u) << text;
    EXPECT_TRUE(Reported("Retrace runs")) << text;
  }
  // A seed beyond the whole numbers is refused like a bad text.
  RunPlot& mc = *plots[1];
  mc.ownerDoc = circuit;
  mc.monteCarloActive = 1;
  mc.seedText = "1e12";
  EXPECT_EQ(mc.PrepareRun(), kErrAlreadyReported);
  EXPECT_TRUE(Reported("In Monte Carlo Options Seed"));
}

TEST_F(RunLifecycle, EveryPathClosesTheNumericOutput) {
  RunPlot& plot = *plots[0];
  // A failed start, a successful start, a failed run.
  g_generateCode = 10401;
  plot.numericOut.documentStream = std::tmpfile();
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 10401);
  EXPECT_EQ(plot.numericOut.documentStream, nullptr);
  g_generateCode = 0;
  plot.numericOut.documentStream = std::tmpfile();
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisTransient, 0), 0);
  EXPECT_EQ(plot.numericOut.documentStream, nullptr);
  LifecycleHooks().driver = [](CG2DDoc& doc, int) {
    doc.numericOut.documentStream = std::tmpfile();
    return 10401;
  };
  EXPECT_EQ(plot.RunAnalysis(kAnalysisTransient), kErrAlreadyReported);
  EXPECT_EQ(plot.numericOut.documentStream, nullptr);
}

TEST_F(RunLifecycle, BranchEndKeepsTheFirstFailureAndMarksFinalValues) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  plot.analysisKind = kAnalysisTransient;
  // The Fourier step fails; the added curves after it succeed: the branch
  // still fails with the Fourier step's code.
  LifecycleHooks().fourierBranch = [](CG2DDoc&, CThread&) { return 10401; };
  // A failed branch's Fourier objects clean up; the waveform buffers take
  // every branch.
  static int cleanUps, buffers;
  cleanUps = buffers = 0;
  LifecycleHooks().fourierBranchFailed = [](CG2DDoc&, CThread&) { ++cleanUps; };
  LifecycleHooks().branchWaveformBuffers = [](CG2DDoc&, CThread&) { ++buffers; };
  int code = 0;
  plot.FinishThreadBranch(zero, &code);
  EXPECT_EQ(code, 10401);
  EXPECT_EQ(cleanUps, 1);
  // A DC branch has no Fourier step.
  plot.analysisKind = kAnalysisDC;
  code = 0;
  plot.FinishThreadBranch(zero, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(cleanUps, 1);
  EXPECT_EQ(buffers, 2);
  // With final values on, the branch leaves its mark in its output.
  plot.finalValuesOutput = 1;
  zero->currentBranch = 3;
  zero->outputFile = std::tmpfile();
  plot.FinishThreadBranch(zero, &code);
  std::rewind(zero->outputFile);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, zero->outputFile), nullptr);
  EXPECT_STREQ(line, "$$WaveformFinalExpr$$=3\n");
  std::fclose(zero->outputFile);
  zero->outputFile = nullptr;
}

TEST_F(RunLifecycle, WaveformFileOfASingleBranchRun) {
  RunPlot& plot = *plots[0];
  plot.ownerDoc = circuit;
  plot.waveformFileOption = 1;
  plot.waveformFileName = "sound.WaV";
  static std::vector<std::pair<std::string, bool>> files;
  static std::size_t branches;
  files.clear();
  LifecycleHooks().writeWaveformFile = [](CG2DDoc&, const std::string& path, bool wav) {
    files.push_back({path, wav});
    return 0;
  };
  LifecycleHooks().driver = [](CG2DDoc& doc, int) {
    doc.branches.assign(branches, BranchRecord{});
    return 0;
  };
  branches = 1;
  ASSERT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  branches = 2;
  ASSERT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  plot.waveformFileName = "wave.txt";
  branches = 1;
  ASSERT_EQ(plot.RunAnalysis(kAnalysisTransient), 0);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0], (std::pair<std::string, bool>{"sound.WaV", true}));
  EXPECT_EQ(files[1], (std::pair<std::string, bool>{"wave.txt", false}));
}

TEST_F(RunLifecycle, PlotWindowSetUpAndItsFailure) {
  circuit->view = reinterpret_cast<CMDIView*>(0x1000);
  static int frames = 0;
  frames = 0;
  LifecycleHooks().makePlotFrame = [](CG2DDoc&, int) { return ++frames < 2; };
  ASSERT_EQ(circuit->RunAnalysis(kAnalysisAC, 0), 0);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(CurrentAnalysis().plotDocument, plots[1]);
  EXPECT_TRUE(plots[1]->plotOptions & CG2DDoc::kKeepViewSelections);
  circuit->closeallanalysisports(1);
  // The second window cannot be made: 15002, reported once, no analysis.
  host.errorWindow.clear();
  EXPECT_EQ(circuit->RunAnalysis(kAnalysisAC, 0), kErrOutOfMemory);
  EXPECT_EQ(Reports(), 1);
  EXPECT_EQ(CurrentAnalysis().currentKind, -1);
  circuit->view = nullptr;
}

TEST_F(RunLifecycle, AnalysisFilePaths) {
  const char* letters[] = {"T", "A", "D", "H", "I", "S"};
  for (int kind = 0; kind < 6; ++kind) {
    CurrentAnalysis().currentKind = kind;
    EXPECT_EQ(BuildAnalysisFilePath(circuit, "NO", false),
              std::string("/tmp/rc filter.") + letters[kind] + "NO");
  }
  CurrentAnalysis().currentKind = 0;
  CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "NO", false), "/tmp/rc filter.DANO");
  CurrentAnalysis().dynamicMode = kAnalysisDynamicDC;
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "", false), "/tmp/rc filter.DD");
  CurrentAnalysis().dynamicMode = -1;
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "SV", true), "/tmp/rc filter_cir.TSV");
  // The command line's numeric-output file serves the tail "NO" only.
  runHost.nofPath = "/out/run.txt";
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "no", false), "/out/run.txt");
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "SV", false), "/tmp/rc filter.TSV");
  runHost.nofPath = "/out/run";
  EXPECT_EQ(BuildAnalysisFilePath(circuit, "NO", false), "/out/run.TNO");
}

TEST(RunLifecycleValues, CommandsSeedsAndThresholds) {
  struct Command {
    int command, kind, probe;
  } commands[] = {{17622, 0, 0}, {17623, 1, 0}, {17624, 2, 0}, {17630, 3, 0}, {17631, 4, 0},
                  {17632, 5, 0}, {17625, 0, 1}, {17626, 1, 1}, {17627, 2, 1}, {18899, -1, 0}};
  for (const Command& c : commands) {
    int probe = 0;
    EXPECT_EQ(AnalysisKindOfCommand(c.command, &probe), c.kind) << c.command;
    EXPECT_EQ(probe, c.probe) << c.command;
  }
  EXPECT_EQ(BranchSeed(5, 0), 5);
  const std::uint32_t mixed = (5u * 2u * 248273u) >> 16 & 0x7FFF;
  EXPECT_EQ(BranchSeed(5, 2), static_cast<int>(mixed));
  // Unsigned wrap: 40000 * 3 * 248273 overflows 32 bits.
  EXPECT_EQ(BranchSeed(40000, 3), static_cast<int>((40000u * 3u * 248273u) >> 16 & 0x7FFF));
  EXPECT_EQ(BranchSeed(0, 2), 0);
  EXPECT_EQ(BranchSeed(-4, 0), 0);
  CG2DDoc plot(0);
  EXPECT_EQ(MonteCarloThreshold(plot, false), 1);
  plot.zeroTolerance = 1;
  EXPECT_EQ(MonteCarloThreshold(plot, false), 2);
  EXPECT_EQ(MonteCarloThreshold(plot, true), 1);
  CThread context;
  plot.analysisKind = kAnalysisDC;
  EXPECT_EQ(EvaluateFourierWindow(plot, context), 0);
}

// A case's generator is seeded from the context's SEED by the branch it
// fills (the same draws whichever context runs the case); a seed of 0 keeps
// the sequence going.
TEST(RunCasePreparation, SeedsTheGeneratorByBranch) {
  CG2DDoc plot(0);
  plot.analysisKind = kAnalysisAC;
  CThread context;
  auto firstDraw = [](int seed) {
    RandomContext r;
    SetRandomSeed(&r, seed);
    return NextRandom(r);
  };
  const int mixed = static_cast<int>(((5u * 2u * 248273u) >> 16) & 0x7FFF);
  struct Case {
    int seed, branches, expected;
  } cases[] = {{5, 0, 5}, {5, 2, mixed}};
  for (const Case& c : cases) {
    NextRandom(context.random);
    context.options.SEED = c.seed;
    plot.branches.assign(static_cast<std::size_t>(c.branches), BranchRecord{});
    context.pointCounter = 41;  // the last case's points
    ASSERT_EQ(plot.PrepareRunCase(&context, 0), 0);
    EXPECT_EQ(NextRandom(context.random), firstDraw(c.expected)) << c.branches;
    EXPECT_EQ(context.pointCounter, -1) << "each case numbers its points afresh";
  }
  context.options.SEED = 0;
  RandomContext untouched = context.random;
  static int familyResets;
  familyResets = 0;
  LifecycleHooks().resetCaseFamilies = [](CThread&) { ++familyResets; };
  ASSERT_EQ(plot.PrepareRunCase(&context, 0), 0);
  LifecycleHooks() = RunLifecycleHooks{};
  EXPECT_EQ(NextRandom(context.random), NextRandom(untouched));
  EXPECT_EQ(familyResets, 1) << "every case starts its stateful families afresh";
}

// Every case starts the kit devices afresh (their analysis record reset,
// their first start values); a single pass (the optimizer's and the model
// program's second runs) returns before that and leaves them where the
// last run left them.
TEST(RunCasePreparation, KitDevicesStartEachCaseButNotASinglePass) {
  struct CountingKit : IKitBinding {
    int SetTerminalVoltages(CDeviceHeader&) override { return 0; }
    void LoadRecord(CDevice&, KitSimulatorInterface&) override {}
    double RecordConvergenceMeasure(const CDevice&) override { return 0; }
    void ResetAnalysisContext(CThread&) override { ++resets; }
    int resets = 0;
  } kit;
  RegisterKitBinding(&kit);
  CG2DDoc plot(0);
  plot.analysisKind = kAnalysisAC;
  CThread context;
  plot.singlePass = 1;
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), 0);
  EXPECT_EQ(kit.resets, 0);
  plot.singlePass = 0;
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), 0);
  EXPECT_EQ(kit.resets, 1);
  RegisterKitBinding(nullptr);
}

// A case number below the one the context ran last starts its cases
// again; a DC sweep whose second source moved on does not.
TEST(RunCasePreparation, RestartFlagsFollowTheCaseNumbers) {
  struct SweepPlot : CG2DDoc {
    SweepPlot() : CG2DDoc(2) {}
    bool CaseContinuesSweep(CThread*) override { return continues; }
    bool continues = true;
  } plot;
  plot.analysisKind = kAnalysisAC;
  CThread context;
  struct Case {
    int step, monteCarlo, continues, stepRestart, caseRestart;
  } cases[] = {
      {1, 1, 1, 0, 0}, {2, 1, 1, 0, 0}, {3, 2, 1, 0, 0}, {1, 2, 1, 1, 0},
      {1, 1, 1, 0, 1}, {3, 3, 1, 0, 0}, {1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    plot.stepIndex = c.step;
    plot.monteCarloIndex = c.monteCarlo;
    plot.continues = c.continues != 0;
    ASSERT_EQ(plot.PrepareRunCase(&context, 0), 0);
    EXPECT_EQ(context.stepRestart, c.stepRestart) << c.step << " " << c.monteCarlo;
    EXPECT_EQ(context.caseRestart, c.caseRestart) << c.step << " " << c.monteCarlo;
    EXPECT_EQ(context.lastStepCase, c.step);
    EXPECT_EQ(context.lastMonteCarloCase, c.monteCarlo);
  }
}

// A context's run set-up starts its statistics and the evaluator's per-run
// decisions afresh.
TEST(RunCasePreparation, TheRunSetUpResetsTheContextsCounters) {
  CG2DDoc plot(0);
  CThread context;
  for (std::int32_t& t : context.timings) t = 7;
  context.expression.forceFirstRecordIndex = 1;
  context.expression.holdNextIndex = 1;
  context.expression.errorText = "left from the last run";
  PrepareContextForRun(plot, &context);
  for (std::int32_t t : context.timings) EXPECT_EQ(t, 0);
  EXPECT_EQ(context.expression.forceFirstRecordIndex, 0);
  EXPECT_EQ(context.expression.holdNextIndex, 0);
  EXPECT_TRUE(context.expression.errorText.empty());
}

// A case that a transfer-function run drives sets up its request; its
// failure stops the case.
TEST(RunCasePreparation, TransferFunctionRequestsAreSetUp) {
  CG2DDoc plot(1);
  plot.analysisKind = kAnalysisAC;
  CThread context;
  static int setUps, code;
  setUps = code = 0;
  LifecycleHooks().transferFunctionRun = [](CThread&) { return true; };
  LifecycleHooks().setupTransferFunction = [](CThread&) {
    ++setUps;
    return code;
  };
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), 0);
  code = 10100;
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), 10100);
  EXPECT_EQ(setUps, 2);
  LifecycleHooks().transferFunctionRun = [](CThread&) { return false; };
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), 0);
  EXPECT_EQ(setUps, 2);
  LifecycleHooks() = RunLifecycleHooks{};
}

// The Monte Carlo deviates of a case: with the zero-tolerance option the
// first run keeps the nominal values, without it every run deviates; a
// failure of the deviates stops the case with its code.
TEST(RunCasePreparation, ZeroToleranceKeepsTheFirstRunNominal) {
  CG2DDoc plot(0);
  plot.analysisKind = kAnalysisAC;
  plot.monteCarloActive = 1;
  CThread context;
  std::vector<int> deviates;
  int failure = 0;
  SteppingDocumentHooks().setupMonteCarloCase = [&](CG2DDoc&, CThread&, bool d) {
    deviates.push_back(d ? 1 : 0);
    return failure;
  };
  for (int zero : {1, 0})
    for (int run = 1; run <= 3; ++run) {
      plot.zeroTolerance = zero;
      plot.monteCarloIndex = run;
      ASSERT_EQ(plot.PrepareRunCase(&context, 0), 0);
      EXPECT_EQ(context.caseValue, run);
    }
  EXPECT_EQ(deviates, (std::vector<int>{0, 1, 1, 1, 1, 1}));
  failure = kErrAlreadyReported;
  EXPECT_EQ(plot.PrepareRunCase(&context, 0), kErrAlreadyReported);
  SteppingDocumentHooks().setupMonteCarloCase = nullptr;
}

// The recording mark goes on every family and device while the run needs
// device values and comes off otherwise; the marks of the compiled
// expressions and listings stay either way.
TEST(RunCasePreparation, DeviceRunFlagsFollowTheRunsNeeds) {
  CThread context;
  auto* record = new CResistorRecord();
  context.families[kFamResistor].AddDevice(record);
  struct Case {
    int kind, valueMode, optimizer;
    bool records;
  } cases[] = {{kAnalysisTransient, 0, 0, false},
               {kAnalysisDC, 0, 0, true},
               {kAnalysisAC, 1, 0, true},
               {kAnalysisAC, 0, 1, true},
               {kAnalysisAC, 0, 0, false}};
  for (const Case& c : cases) {
    CG2DDoc plot(c.kind);
    plot.analysisKind = c.kind;
    plot.deviceValueMode = c.valueMode;
    plot.optimizerRun = c.optimizer;
    record->valueMark = 0x80 | (c.records ? 0 : kDeviceRecordingMark);
    SetDeviceRunFlags(plot, &context);
    const std::uint8_t expected = 0x80 | (c.records ? kDeviceRecordingMark : 0);
    EXPECT_EQ(record->valueMark, expected) << c.kind;
    EXPECT_EQ(record->variableMark & kDeviceRecordingMark, c.records ? kDeviceRecordingMark : 0) << c.kind;
    EXPECT_EQ(context.families[kFamResistor].valueMark & kDeviceRecordingMark,
              c.records ? kDeviceRecordingMark : 0);
  }
}

// The per-point callback: extents by slot 0 only, the periodic redraw under
// the plot lock, parking on the hold flag and its release by Esc.
class CountingPlot : public CG2DDoc {
 public:
  CountingPlot() : CG2DDoc(0) {}
  void DrawCurvesInViews(int curve) override { redraws.push_back(curve); }
  void ShowCursors(int show, int, int) override { cursorCalls.push_back(show); }
  std::vector<int> redraws;
  std::vector<int> cursorCalls;
};

class PlotDataPointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, 0, &plot.recordCapacity, 0), 0);
    plot.recordTotal = plot.recordCount = 1;
    ASSERT_EQ(Curve().AllocBranches(2), 0);
    Curve().lastPoint = {0};
    for (int i = 0; i < 2; ++i) {
      contexts[i].contextIndex = i;
      contexts[i].caseSlot = i;
      contexts[i].pointCounter = 0;
      contexts[i].currentBranch = 0;
    }
    ResetRunKeyboard();
  }
  void TearDown() override {
    plot.view = nullptr;
    ResetRunKeyboard();
  }
  PlotWaveform& Curve() { return plot.plotRecords[0]; }
  void Point(CThread& c, double x, double y) {
    Curve().contexts[static_cast<std::size_t>(c.contextIndex)].xValue = {x, 0};
    Curve().contexts[static_cast<std::size_t>(c.contextIndex)].yValue = {y, 0};
    plot.PlotDataPoint(&c);
  }
  CountingPlot plot;
  CThread contexts[2];
};

TEST_F(PlotDataPointTest, OnlySlotZeroKeepsExtentsAndRedraws) {
  Point(contexts[1], 5, 50);  // slot 1 stores but never changes the extents
  EXPECT_EQ(Curve().extents.maxY, -1e200);
  Point(contexts[0], 1, 10);
  EXPECT_EQ(Curve().extents.maxY, 10);
  EXPECT_TRUE(plot.redraws.empty()) << "periodic redraw is off by default";
  // With N = 1 slot 0 redraws everything at each point; slot 1 never.
  plot.view = reinterpret_cast<CMDIView*>(0x1000);
  plot.periodicRedraw = 1;
  plot.SetRefreshInterval(1);
  Point(contexts[0], 2, 20);
  Point(contexts[0], 3, 30);
  Point(contexts[1], 4, 40);
  EXPECT_EQ(plot.redraws, (std::vector<int>{-1, -1}));
  // A probe run keeps no extents but still redraws.
  plot.runMode = 1;
  Point(contexts[0], 9, 90);
  EXPECT_EQ(Curve().extents.maxY, 30);
  EXPECT_EQ(plot.redraws.size(), 3u);
  // Dynamic mode plots nothing, unless a worst-case run plots.
  plot.runMode = 0;
  CurrentAnalysis().dynamicMode = kAnalysisDynamicAC;
  Point(contexts[0], 10, 100);
  EXPECT_EQ(Curve().extents.maxY, 30);
  EXPECT_EQ(plot.redraws.size(), 3u);
  LifecycleHooks().worstCasePlots = [] { return true; };
  Point(contexts[0], 11, 110);
  EXPECT_EQ(Curve().extents.maxY, 110);
  LifecycleHooks() = RunLifecycleHooks{};
  CurrentAnalysis() = CurrentAnalysisState{};
}

TEST_F(PlotDataPointTest, HoldParksTheThreadUntilReleasedOrEscaped) {
  for (int release = 0; release < 2; ++release) {
    plot.holdFlag = 1;
    std::thread worker([&] { Point(contexts[0], 1, 1); });
    while (!contexts[0].waitingAtPause.load()) std::this_thread::yield();
    if (release == 0)
      plot.holdFlag = 0;  // resumed
    else
      RunKeyboard().lastKey = kKeyEscape;  // Esc releases a parked thread
    worker.join();
    EXPECT_EQ(contexts[0].waitingAtPause.load(), 0);
  }
  plot.holdFlag = 0;
}

// In cursor mode, outside a run in progress, the right cursor follows the
// newest stored point (erased before, shown after); during a run it stays.
TEST_F(PlotDataPointTest, CursorModeFollowsTheNewestPointOutsideARun) {
  plot.view = reinterpret_cast<CMDIView*>(0x1000);
  plot.tool = kCmdCursor;
  Curve().lastPoint = {7};
  Curve().cursorPoint[0] = 5;  // the left cursor is elsewhere
  RunFlags().runActive = 1;
  Point(contexts[0], 2, 20);
  EXPECT_TRUE(plot.cursorCalls.empty());
  EXPECT_EQ(plot.cursorMoved, 0);
  RunFlags().runActive = 0;
  Point(contexts[0], 3, 30);
  EXPECT_EQ(plot.cursorCalls, (std::vector<int>{0, 1}));
  EXPECT_EQ(Curve().cursorPoint[1], 7);
  EXPECT_EQ(Curve().cursorRight[0], 3);
  EXPECT_EQ(Curve().cursorRight[1], 30);
  EXPECT_EQ(plot.cursorMoved, 1);
  // Another tool leaves the cursors alone.
  plot.tool = kCmdSelect;
  plot.cursorCalls.clear();
  Point(contexts[0], 4, 40);
  EXPECT_TRUE(plot.cursorCalls.empty());
  EXPECT_EQ(Curve().cursorRight[0], 3);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The performance plot of a distortion run: made once per analysis type and
// probe state, never for other analyses or when told not to, and made again
// after the user closed it.
TEST_F(RunLifecycle, DistortionRunsKeepOnePerformancePlotPerTypeAndProbeState) {
  static std::vector<std::unique_ptr<CANDoc>> made;
  made.clear();
  LifecycleHooks().makeDistortionPlot = [](CG2DDoc& plot) -> CANDoc* {
    made.push_back(std::make_unique<CANDoc>());
    CANDoc* shown = made.back().get();
    shown->kind = kKindPerformance;
    shown->analysisKind = plot.analysisKind;
    shown->ownerDoc = plot.ownerDoc;
    plot.ownerDoc->AddResultDocument(shown);
    return shown;
  };
  for (RunPlot* plot : plots) plot->ownerDoc = circuit;
  for (int kind : {kAnalysisTransient, kAnalysisAC, kAnalysisDC, kAnalysisStability}) {
    plots[kind]->analysisKind = kind;
    plots[kind]->OpenDistPlotWindow(0);
  }
  EXPECT_TRUE(made.empty());
  RunPlot& harmonic = *plots[kAnalysisHmDistortion];
  harmonic.analysisKind = kAnalysisHmDistortion;
  harmonic.OpenDistPlotWindow(1);
  EXPECT_TRUE(made.empty());
  harmonic.OpenDistPlotWindow(0);
  harmonic.OpenDistPlotWindow(0);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(circuit->distortionPlots[0][0], made[0].get());
  // The intermodulation plot and the probe runs' plot are others.
  RunPlot& intermod = *plots[kAnalysisImDistortion];
  intermod.analysisKind = kAnalysisImDistortion;
  intermod.OpenDistPlotWindow(0);
  harmonic.probeMode = 1;
  CurrentAnalysis().plotDocument = &harmonic;
  harmonic.OpenDistPlotWindow(0);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(circuit->distortionPlots[0][1], made[1].get());
  EXPECT_EQ(circuit->distortionPlots[1][0], made[2].get());
  // Closed by the user: the next run makes it again.
  made[2]->OnCloseDocument();
  made.erase(made.begin() + 2);
  EXPECT_EQ(circuit->distortionPlots[1][0], nullptr);
  harmonic.OpenDistPlotWindow(0);
  ASSERT_EQ(made.size(), 3u);
  EXPECT_EQ(circuit->distortionPlots[1][0], made[2].get());
  for (auto& doc : made) doc->OnCloseDocument();
  made.clear();
}

}  // namespace
}  // namespace orvx
