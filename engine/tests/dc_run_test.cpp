// The DC sweep run on a resistive divider (test families, operating points
// through the transient driver's dctran): nested sweeps and their branches,
// the auto method's step control, skipped points, batches of contexts, Esc,
// and the refusals before any case runs.
#include "engine/analysis/dc_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/dc_sweep_settings.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/run_error_codes.h"
#include "engine/tests/solve_fixtures.h"
#include "expr/analysis_type.h"

namespace orvx::testing {
namespace {

std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;

// V1 1 0, R1 1 2, R2 2 0 in each context.
struct Divider {
  TestVoltageSource* v1 = nullptr;
  TestConductance* r1 = nullptr;
  TestConductance* r2 = nullptr;
};
std::map<int, Divider> g_dividers;

struct Point {
  int context, branch;
  double v1, outer, v2;
};

class Plot : public CG2DDoc {
 public:
  Plot() : CG2DDoc(2, 0) {}
  std::map<int, std::string> fields;
  std::vector<Point> points;
  double yRange = 0;
  std::mutex lock;  // cases of a batch store from their worker threads
  std::string LimitFieldText(int field) override {
    const auto it = fields.find(field);
    return it == fields.end() ? std::string() : it->second;
  }
  bool DCFirstCurve(CThread* t, double* y, double* range) override {
    *y = t->solution.size() > 2 ? t->solution[2] : 0;
    *range = yRange;
    return true;
  }
  std::vector<double> progress;  // the first context's, per stored point
  void RescaleDuringRun(CThread* t, const double* fraction, int) override {
    std::lock_guard<std::mutex> hold(lock);
    if (t->contextIndex == 0) progress.push_back(*fraction);
  }
  bool storeCurves = false;  // the curve X = V1, Y = V(2) is stored as a run stores it
  int PlotDCPoint(CThread* t) override {
    const DCSweepState& s = SweepStateOf(*this, *t);
    std::lock_guard<std::mutex> hold(lock);
    points.push_back({t->contextIndex, t->currentBranch, s.value[0], s.value[1], t->solution[2]});
    if (!storeCurves) return 0;
    PlotWaveformContext& r = plotRecords[0].contexts[static_cast<std::size_t>(t->contextIndex)];
    r.xValue.re = s.value[0];
    r.yValue.re = t->solution[2];
    return CG2DDoc::PlotDCPoint(t);
  }
};

class DCRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The batches the tests ask for, whatever this machine's processor count.
    savedThreads = ThreadSettings();
    ThreadSettings().useThreads = 1;
    ThreadSettings().processorsToUse = 8;
    RegisterFamilyOperations(kFamResistor, {nullptr, nullptr, ConductanceLoad, ConductanceSetup});
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    ResetRunKeyboard();
    messages.mainWindow = true;
    SetRunHost(&host);
    Services::SetReportHost(&messages);
    Services::SetStatus(&status);
    SetRunErrorSink(RecordCodes);
    g_codes.clear();
    g_dividers.clear();
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    // The circuit is built by hand in context 0: its runs keep to that one
    // context (no other is filled from a document).
    circuit->runThreadCount = 1;
    t = GetDocThread(circuit);
    plot.ownerDoc = circuit;
    SetRunDocument(&plot);
    Fill(*t);
    DCSweepHooks().componentCell = [](CThread& c, const std::string& name, int* kind) -> double* {
      Divider& d = g_dividers[c.contextIndex];
      *kind = name == "V1" ? 30 : name[0] == 'R' ? 2 : 0;
      return name == "V1" ? &d.v1->value : name == "R1" ? &d.r1->value : name == "R2" ? &d.r2->value : nullptr;
    };
    plot.fields[kDCFieldTemperature] = "27";
    plot.fields[kDCFieldName1] = "V1";
    plot.fields[kDCFieldRange1] = "2,0,0.5";
    plot.fields[kDCFieldName2] = "R2";
    plot.fields[kDCFieldRange2] = "1k,3k,2k";
    plot.sweepMethod[0] = kSweepLinear;
    plot.sweepMethod[1] = kSweepList;
    plot.sweepStep[0] = plot.sweepStep[1] = 0;
  }
  ThreadPreferences savedThreads;
  void TearDown() override {
    ThreadSettings() = savedThreads;
    for (int f : {kFamResistor, kFamSpiceSource}) RegisterFamilyOperations(f, {});
    DCSweepHooks() = DCSweepServices{};
    DCHooks() = DCRunHooks{};
    SetRunErrorSink(nullptr);
    SetRunDocument(nullptr);
    SetRunHost(nullptr);
    plot.ownerDoc = nullptr;
    delete circuit;
    g_dividers.clear();
  }
  static void Fill(CThread& c) {
    SolveTest::SolveOptions(c.options);
    c.options.ITL1 = 100;
    Divider& d = g_dividers[c.contextIndex];
    d.v1 = new TestVoltageSource;
    d.v1->node1 = 1;
    d.r1 = Element(1, 2, 1e3);
    d.r2 = Element(2, 0, 1e3);
    Add(c, kFamSpiceSource, d.v1);
    Add(c, kFamResistor, d.r1);
    Add(c, kFamResistor, d.r2);
    c.nodeCount = 2;
  }
  static TestConductance* Element(int a, int b, double value) {
    auto* r = new TestConductance;
    r->node1 = a;
    r->node2 = b;
    r->value = r->nominalValue = value;
    return r;
  }
  static void Add(CThread& c, int family, CDevice* d) {
    d->header = &c.families[family];
    c.families[family].AddDevice(d);
  }
  int Run() {
    plot.points.clear();
    g_codes.clear();
    return plot.DCAnalysis();
  }
  std::vector<double> Inner(int branch = 0) const {
    std::vector<double> v;
    for (const Point& p : plot.points)
      if (p.branch == branch) v.push_back(p.v1);
    return v;
  }
  bool Reported(long long id) const { return std::find(g_codes.begin(), g_codes.end(), id) != g_codes.end(); }
  bool Shown(const std::string& text) const {
    for (const auto& e : messages.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }

  struct StatusBarHost : IRunHost {
    bool shown = true;
    bool StatusBarShown() override { return shown; }
  } host;
  doubles::RecordingReportHost messages;
  doubles::RecordingStatus status;
  ScopedServicesReset services;
  CCTDoc* circuit = nullptr;
  CThread* t = nullptr;
  Plot plot;
};

TEST_F(DCRun, NestedSweepGivesOneBranchPerOuterValueWithTheDividersVoltages) {
  g_dividers[0].v1->value = 7;
  ASSERT_EQ(Run(), 0);
  // The swept parts hold their values from before the run again.
  EXPECT_EQ(g_dividers[0].v1->value, 7);
  EXPECT_EQ(g_dividers[0].r2->value, 1e3);
  ASSERT_EQ(plot.points.size(), 15u);
  EXPECT_EQ(plot.branches.size(), 3u);
  EXPECT_EQ(Inner(0), (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  // The list keeps its order: 1k, 3k, 2k.
  const double outer[] = {1e3, 3e3, 2e3};
  for (const Point& p : plot.points) {
    ASSERT_GE(p.branch, 0);
    ASSERT_LT(p.branch, 3);
    EXPECT_EQ(p.outer, outer[p.branch]);
    EXPECT_NEAR(p.v2, p.v1 * p.outer / (1e3 + p.outer), 1e-9) << p.branch << " " << p.v1;
  }
  EXPECT_EQ(plot.casesFinished, 3);
  // Each branch keeps the outer value it ran at; the titles name it.
  for (std::size_t b = 0; b < 3; ++b) {
    EXPECT_EQ(plot.branches[b].dcIndex2, static_cast<int>(b));
    EXPECT_EQ(plot.branches[b].dcValue2, outer[b]);
  }
  std::string title = "$DCSource2";
  t->currentBranch = 1;
  SetDCSource2Macros(plot, t, title, false, false, false);
  EXPECT_EQ(title, "R2=3000");
  title = "$DCSource2";
  SetDCSource2Macros(plot, t, title, true, false, false);
  EXPECT_EQ(title, "R2=1000...3000");
  // The plot follows the run: the sweep's progress at every stored point.
  EXPECT_EQ(plot.progress, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 0, 0.25, 0.5, 0.75, 1, 0, 0.25, 0.5, 0.75, 1}));
}

TEST_F(DCRun, DownwardAndSingleValueSweeps) {
  plot.fields[kDCFieldRange1] = "0,2,0.5";  // from 2 down to 0
  plot.sweepMethod[1] = kSweepNone;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Inner(0), (std::vector<double>{2, 1.5, 1, 0.5, 0}));
  // DCMIN and DCMAX read the run's range, whichever way it goes.
  EXPECT_EQ(DcSweepMinimum(), 0);
  EXPECT_EQ(DcSweepMaximum(), 2);
  // One value: start equals final.
  plot.fields[kDCFieldRange1] = "1,1";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Inner(0), (std::vector<double>{1}));
  // A rising range written with a negative step runs upwards, with either
  // method (the automatic one starting at a hundredth of the step).
  plot.fields[kDCFieldRange1] = "2,0,-0.5";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Inner(0), (std::vector<double>{0, 0.5, 1, 1.5, 2}));
  plot.sweepMethod[0] = kSweepAuto;
  plot.fields[kDCFieldRange1] = "0.02,0,-1";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Inner(0), (std::vector<double>{0, 0.01, 0.02}));
}

TEST_F(DCRun, AutoStepDoublesOnAFlatCurveUpToTheMaximumAndShrinksOnAJump) {
  // The curve is V(2) with V1 swept: R2 = 1 mOhm keeps it nearly flat.
  plot.sweepMethod[0] = kSweepAuto;
  plot.sweepMethod[1] = kSweepNone;
  plot.fields[kDCFieldRange1] = "10,0,0.5";
  plot.fields[kDCFieldMaxChange] = "10";
  plot.yRange = 1;
  g_dividers[0].r2->value = 1e-3;
  ASSERT_EQ(Run(), 0);
  std::vector<double> steps;
  const std::vector<double> v = Inner(0);
  for (std::size_t i = 1; i < v.size(); ++i) steps.push_back(v[i] - v[i - 1]);
  // First step 0.5 x 0.01; it doubles once three points are stored, up to 0.5.
  ASSERT_GE(steps.size(), 6u);
  EXPECT_NEAR(steps[0], 0.005, 1e-12);
  EXPECT_NEAR(steps[1], 0.005, 1e-12);
  EXPECT_NEAR(steps[2], 0.005, 1e-12);
  EXPECT_NEAR(steps[3], 0.01, 1e-12);
  EXPECT_NEAR(steps[4], 0.02, 1e-12);
  EXPECT_NEAR(*std::max_element(steps.begin(), steps.end()), 0.5, 1e-12);
  EXPECT_EQ(v.back(), 10);

  // A steep curve (V(2) = V1 / 2, change per point limited to 0.1 x 0.01):
  // each point's change stays below 1.25 x the limit once the step settles.
  g_dividers[0].r2->value = 1e3;
  plot.yRange = 0.01;
  plot.fields[kDCFieldRange1] = "1,0,0.5";
  ASSERT_EQ(Run(), 0);
  const std::vector<double> w = Inner(0);
  ASSERT_GT(w.size(), 100u);
  for (std::size_t i = 2; i < plot.points.size(); ++i)
    EXPECT_LE(std::fabs(plot.points[i].v2 - plot.points[i - 1].v2), 1.25 * 0.001 + 1e-12) << i;
  EXPECT_EQ(w.back(), 1);
}

TEST_F(DCRun, PointThatDoesNotConvergeIsSkippedWithAWarning) {
  DCHooks().operatingPoint = [](CThread& c, bool) {
    if (std::fabs(g_dividers[c.contextIndex].v1->value - 1) < 1e-9) return kErrIterationLimit;
    c.initMode = kInitFloat;
    return c.iter8(100, 0);
  };
  plot.sweepMethod[1] = kSweepNone;
  // The warning names the run by its title.
  const NumericOutputHooks saved = GetNumericOutputHooks();
  NumericOutputHooks titled = saved;
  titled.branchTitle = [](CG2DDoc&, CThread& c) { return "Case=" + std::to_string(c.currentBranch + 1); };
  SetNumericOutputHooks(titled);
  const int code = Run();
  SetNumericOutputHooks(saved);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(Inner(0), (std::vector<double>{0, 0.5, 1.5, 2}));
  EXPECT_NE(std::find(status.prompts.begin(), status.prompts.end(),
                      "*Warning Data point skipped while doing Case=1.\n"),
            status.prompts.end());

  // Driven by the model program the failure ends the run with 14192 and the value.
  int driver = 0;
  plot.modelProgramDriver = &driver;
  EXPECT_EQ(Run(), kErrAlreadyReported);
  EXPECT_TRUE(Shown("did not converge at the sweep value 1"));
  EXPECT_EQ(plot.failedSweepValue, 1);
  plot.modelProgramDriver = nullptr;
}

TEST_F(DCRun, FiveOuterValuesOnTwoContextsRunInBatchesOfTwoTwoOne) {
  circuit->runThreadCount = 2;
  DCHooks().prepareContext = [](CThread& c, CThread&) {
    if (!g_dividers.count(c.contextIndex)) Fill(c);
    return 0;
  };
  std::vector<std::size_t> batches;
  DCHooks().runBatch = [&batches](std::vector<CThread*>& batch) {
    batches.push_back(batch.size());
    for (CThread* c : batch) c->resultCode = c->DCThread();
  };
  plot.sweepMethod[1] = kSweepLinear;
  plot.fields[kDCFieldRange2] = "5k,1k,1k";
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(batches, (std::vector<std::size_t>{2, 2, 1}));
  ASSERT_EQ(plot.points.size(), 25u);
  for (const Point& p : plot.points) {
    EXPECT_EQ(p.context, p.branch % 2);
    EXPECT_NEAR(p.outer, 1e3 * (p.branch + 1), 1e-6);
    EXPECT_NEAR(p.v2, p.v1 * p.outer / (1e3 + p.outer), 1e-9);
  }

  // The same in worker threads (the recording status sink is for one thread).
  host.shown = false;
  for (int i = 0; i < 2; ++i) CCTDoc::GetThread(circuit, i)->statusDisplay = 0;
  DCHooks().runBatch = nullptr;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(plot.points.size(), 25u);
}

TEST_F(DCRun, EscEndsTheRunAndTheStepCaseDoesNotAdvance) {
  plot.stepCases = 3;
  plot.sweepMethod[1] = kSweepNone;
  int solves = 0;
  DCHooks().operatingPoint = [&solves, this](CThread& c, bool) {
    // Esc during the second step case.
    if (++solves == 7) RunKeyboard().lastKey = kKeyEscape;
    c.initMode = kInitFloat;
    return c.iter8(100, 0);
  };
  EXPECT_EQ(Run(), kErrUserStop);
  EXPECT_EQ(plot.stepIndex, 2);
  // The point solved when Esc came is not stored.
  EXPECT_EQ(plot.points.size(), 6u);
  EXPECT_EQ(RunKeyboard().lastKey.load(), 0);
}

TEST_F(DCRun, ReadBackGivesTheSavedPointsWithoutSolving) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Dir();
  circuit->pathName = (folder / "divider.cir").string();
  int solves = 0;
  DCHooks().operatingPoint = [&solves](CThread& c, bool) {
    ++solves;
    c.initMode = kInitFloat;
    return c.iter8(100, 0);
  };
  plot.stateMode = 1;
  ASSERT_EQ(Run(), 0);
  const std::vector<Point> saved = plot.points;
  ASSERT_EQ(saved.size(), 15u);
  plot.stateMode = 2;
  const int before = solves;
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(solves, before);
  ASSERT_EQ(plot.points.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(plot.points[i].v1, saved[i].v1);
    EXPECT_EQ(plot.points[i].v2, saved[i].v2);
  }
}

TEST_F(DCRun, RefusalsBeforeAnyCaseRuns) {
  // A second variable with an optimizer.
  plot.optimizerRun = 1;
  EXPECT_EQ(Run(), kErrAlreadyReported);
  EXPECT_TRUE(Shown("parameter sliders or an optimizer"));
  EXPECT_TRUE(plot.points.empty());
  plot.sweepMethod[1] = kSweepNone;
  EXPECT_EQ(Run(), 0);
  plot.optimizerRun = 0;
  // Unknown part.
  plot.fields[kDCFieldName1] = "Q9";
  EXPECT_EQ(Run(), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgUnknownSweepPart));
  EXPECT_TRUE(plot.points.empty());
}

TEST_F(DCRun, EachCaseOpensItsBranchInTheCurveOnOneOrTwoContexts) {
  ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, plot.recordTotal, &plot.recordCapacity, 4), 0);
  plot.recordTotal = plot.recordCount = 1;
  plot.plotRecords[0].contexts.resize(2);
  plot.kind = kKindPlot2D;
  plot.storeCurves = true;
  DCHooks().prepareContext = [](CThread& c, CThread&) {
    if (!g_dividers.count(c.contextIndex)) Fill(c);
    return 0;
  };
  DCHooks().runBatch = [](std::vector<CThread*>& batch) {
    for (CThread* c : batch) c->resultCode = c->DCThread();
  };
  const double outer[] = {1e3, 3e3, 2e3};
  for (int contexts : {1, 2}) {
    circuit->runThreadCount = contexts;
    ASSERT_EQ(plot.PrepareRunStorage(0, -1), 0);
    plot.pointStore.Restart();
    ASSERT_EQ(Run(), 0);
    const PlotWaveform& c = plot.plotRecords[0];
    ASSERT_EQ(plot.branches.size(), 3u);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(c.firstPoint[static_cast<std::size_t>(b)], 5 * b) << contexts;
      EXPECT_EQ(c.lastPoint[static_cast<std::size_t>(b)], 5 * b + 4) << contexts;
      EXPECT_EQ(plot.branches[static_cast<std::size_t>(b)].dcValue2, outer[b]);
      EXPECT_EQ(FindBranchOfPoint(plot, 5 * b + 2, 0), b);
      for (int k = 0; k < 5; ++k) {
        const double x = GetBranchPointValue(plot, c.xColumn, k, 0, b);
        EXPECT_EQ(x, 0.5 * k);
        EXPECT_NEAR(GetBranchPointValue(plot, c.yColumn, k, 0, b), x * outer[b] / (1e3 + outer[b]), 1e-9)
            << contexts << " " << b << " " << k;
      }
    }
    EXPECT_EQ(c.currentPoint, 14);
  }
}

}  // namespace
}  // namespace orvx::testing
