// The AC run on a small RC low-pass (test families for the operating point
// and the AC stamps): the four sweep methods and their limits, the
// operating-point reuse with its counters, noise-curve checks, skipped
// Monte Carlo cases, non-convergence at the end of a run, prompts and the
// auto method's step control.
#include "engine/analysis/ac/ac_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_sweep.h"
#include "engine/context/ac_system.h"
#include "engine/context/device_preparation.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/case_temperature_fixture.h"
#include "engine/tests/run_error_codes.h"
#include "engine/tests/running_maximum_runs.h"
#include "engine/tests/solve_fixtures.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/run_services.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;

std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;
bool Reported(long long id) { return testing_support::RunCodeReported(id); }

int g_acLoads = 0;
// AC stamps of the test families: conductances, capacitors (a
// TestConductance in the capacitor slot holds C) and unit AC sources.
int ResistorAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  ++g_acLoads;
  for (CDevice* d = t.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<TestConductance*>(d);
    if (const int code = StampConductance(t, r->node1, r->node2, 1 / r->value)) return code;
  }
  return 0;
}
int CapacitorAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamCapacitor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<TestConductance*>(d);
    const double b = t.ac.omega * c->value;
    int code = StampImag(t, c->node1, c->node1, b);
    if (!code) code = StampImag(t, c->node2, c->node2, b);
    if (!code) code = StampImag(t, c->node1, c->node2, -b);
    if (!code) code = StampImag(t, c->node2, c->node1, -b);
    if (code) return code;
  }
  return 0;
}
int SourceAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* v = static_cast<TestVoltageSource*>(d);
    if (const int code = StampBranch(t, v->branch, v->node1, v->node2)) return code;
    t.rhs[2 * static_cast<std::size_t>(v->branch)] += 1;
  }
  return 0;
}

struct Point {
  double f;
  Complex v2;
};

class Plot : public CG2DDoc {
 public:
  Plot() : CG2DDoc(1, 0) {}
  std::string fields[14];
  std::vector<Point> points;
  std::string LimitFieldText(int field) override { return field >= 0 && field < 14 ? fields[field] : ""; }
  int PlotACPoint(CThread* t) override {
    const std::size_t k = 4;  // node 2: real part at 4
    points.push_back({t->ac.frequency, {t->solution[k], t->solution[k + 1]}});
    return CG2DDoc::PlotACPoint(t);
  }
  std::string order;  // 'n' noise totals, 'c' curves, in the run's order
  int EvaluateCurvePoint(CThread* context, int curve, int mode) override {
    order += 'c';
    return CG2DDoc::EvaluateCurvePoint(context, curve, mode);
  }
  // Contexts beside context 0 get their circuit from here (there is no
  // document to generate it from).
  std::function<int(CThread*)> regenerate;
  int ReRunGenerate(CThread* context, int flags) override {
    return regenerate ? regenerate(context) : CG2DDoc::ReRunGenerate(context, flags);
  }
  std::vector<int> percents;  // the progress shown
  void ShowProgressPercent(int percent) override { percents.push_back(percent); }
  std::vector<double> Frequencies() const {
    std::vector<double> f;
    for (const Point& p : points) f.push_back(p.f);
    return f;
  }
};

class AcRun : public ::testing::Test {
 protected:
  void SetUp() override {
    SetStampCheck(true);
    RegisterFamilyOperations(kFamResistor, {nullptr, nullptr, ConductanceLoad, ConductanceSetup});
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    // Capacitors are open at DC: nothing to load.
    RegisterFamilyOperations(kFamCapacitor, {nullptr, nullptr, [](CDeviceHeader&) { return 0; },
                                             [](CDeviceHeader&) { return 0; }});
    RegisterACRoutine(kFamResistor, ResistorAC);
    RegisterACRoutine(kFamCapacitor, CapacitorAC);
    RegisterACRoutine(kFamSpiceSource, SourceAC);
    ResetRunKeyboard();
    messages.mainWindow = true;
    Services::SetReportHost(&messages);
    Services::SetStatus(&status);
    SetRunErrorSink(RecordCodes);
    g_codes.clear();
    g_acLoads = 0;
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    // The circuit is built by hand in context 0: its runs keep to that one
    // context (no other is filled from a document).
    circuit->runThreadCount = 1;
    t = GetDocThread(circuit);
    plot.ownerDoc = circuit;
    SetRunDocument(&plot);
    SolveTest::SolveOptions(t->options);
    t->options.ITL1 = 100;
    ACHooks().operatingPoint = [this](CThread& c) {
      ++solves;
      if (failingCase == c.caseNumber) return kErrIterationLimit;
      c.initMode = kInitFloat;
      return c.iter8(100, 0);
    };
    OPState().retrySetting = 0;
    BuildCircuit(*t);
    plot.fields[1] = "0";
    plot.fields[2] = "27";
    plot.fields[3] = "10";
  }
  void TearDown() override {
    for (int f : {kFamResistor, kFamSpiceSource, kFamCapacitor}) RegisterFamilyOperations(f, {});
    for (int f : {kFamResistor, kFamCapacitor, kFamSpiceSource}) RegisterACRoutine(f, nullptr);
    ACHooks() = {};
    RegisterDevicePreparation({});
    OPState().retrySetting = 1;
    plot.TestingOPMethods = 0;
    SetRunErrorSink(nullptr);
    SetRunDocument(nullptr);
    plot.ownerDoc = nullptr;
    delete circuit;
  }
  static TestConductance* Element(int a, int b, double value) {
    auto* r = new TestConductance;
    r->node1 = a;
    r->node2 = b;
    r->value = r->nominalValue = value;
    return r;
  }
  // V1 1 0 AC 1, R1 1 2 1k, C1 2 0 1u.
  static void BuildCircuit(CThread& c) {
    auto* v = new TestVoltageSource;
    v->node1 = 1;
    v->value = 1;
    Add(c, kFamSpiceSource, v);
    Add(c, kFamResistor, Element(1, 2, 1e3));
    Add(c, kFamCapacitor, Element(2, 0, 1e-6));
    c.nodeCount = 2;
  }
  static void Add(CThread& c, int family, CDevice* d) {
    d->header = &c.families[family];
    c.families[family].AddDevice(d);
  }
  int Run(int method, const std::string& range, const std::string& count = "0", int type = kAnalysisAC) {
    plot.chosenMethod = method;
    plot.fields[0] = range;
    plot.fields[1] = count;
    plot.points.clear();
    g_codes.clear();
    return plot.ACAnalysis(type);
  }
  // A curve whose expressions have the used-quantity words given.
  void AddCurve(std::uint64_t xWord, std::uint64_t yWord) {
    const int n = plot.recordTotal;
    ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, n + 1, n, &plot.recordCapacity, 10), 0);
    plot.recordTotal = plot.recordCount = n + 1;
    PlotWaveform& curve = plot.plotRecords[n];
    curve.contexts.resize(1);
    for (auto [slot, word] :
         {std::pair{&curve.contexts[0].x, xWord}, std::pair{&curve.contexts[0].y, yWord}}) {
      test::Rpn constant;
      constant.c(1);
      *slot = std::move(constant.h);
      (*slot)->featureFlags = word;
    }
  }

  bool ErrorShown(const std::string& text) const {
    for (const auto& e : messages.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }
  doubles::RecordingReportHost messages;
  doubles::RecordingStatus status;
  ScopedServicesReset services;
  CCTDoc* circuit = nullptr;
  CThread* t = nullptr;
  Plot plot;
  int solves = 0;
  int failingCase = -1;
};

// A curve MAXR(y) over two AC runs, y 2 in the first and 1 in the second:
// with "StateVar" Leave the second run keeps the first's maximum; with Zero
// it starts again (as the transient runs do).
TEST_F(AcRun, ACurvesRunningMaximumCarriesIntoTheNextRunWithLeave) {
  AddCurve(0, 0);
  ASSERT_NO_FATAL_FAILURE(PrepareRunningMaximumCurve(plot));
  const auto run = [this] { return Run(kSweepLog, "1k,100", "3"); };
  EXPECT_EQ(RunningMaximumEnds(plot, 0, run), (std::vector<double>{2, 1}));
  EXPECT_EQ(RunningMaximumEnds(plot, 2, run), (std::vector<double>{2, 2}));
  plot.plotRecords[0].contexts[0].y.reset();
  plot.stateVariableMode = kStatesZero;
  plot.FreeFunctionStates(nullptr);
}

TEST_F(AcRun, SweepMethodsRunTheirFrequencies) {
  struct Case {
    int method;
    const char* range;
    const char* count;
    std::vector<double> frequencies;
  };
  std::vector<double> linear;
  for (int i = 0; i < 51; ++i) linear.push_back(50 + i);
  const std::vector<Case> cases = {
      {kSweepLog, "1E8,1Meg", "3", {1e6, 1e7, 1e8}},
      {kSweepLinear, "100,50", "0", linear},                // 0 points: 51
      {kSweepList, "10,1K,100", "0", {10, 100, 1000}},      // sorted
      {kSweepLog, "1K", "0", {1000}},                       // one value: a list
      {kSweepList, "0,10", "0", {1e-30, 10}},               // 0 Hz runs at 1e-30
      {kSweepLog, "1.00000001,1", "1e8", {1, 1.00000001}},  // a step that cannot move F ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    ASSERT_EQ(Run(c.method, c.range, c.count), 0);
    if (std::string(c.range) == "1K") {
      EXPECT_EQ(plot.chosenMethod, kSweepList);
    }  // a list from now on
    const std::vector<double> f = plot.Frequencies();
    ASSERT_EQ(f.size(), c.frequencies.size());
    for (std::size_t i = 0; i < f.size(); ++i)
      EXPECT_NEAR(f[i], c.frequencies[i], 1e-9 * c.frequencies[i]) << i;
    // The RC low-pass at every point: 1/(1 + j w RC).
    for (const Point& p : plot.points) {
      const Complex h = 1.0 / Complex(1, kTwoPi * p.f * 1e-3);
      EXPECT_NEAR(std::abs(p.v2 - h), 0, 1e-9) << p.f;
    }
  }

  // Logarithmic with 0 points uses 10, and the last point is the upper
  // frequency exactly.
  ASSERT_EQ(Run(kSweepLog, "1K,1", "0"), 0);
  ASSERT_EQ(plot.points.size(), 10u);
  EXPECT_EQ(plot.points.back().f, 1000.0);
  EXPECT_NEAR(plot.points[1].f, std::pow(1000.0, 1.0 / 9), 1e-12);

  // With the zero-frequency flag a list entry of 0 stays 0.
  plot.zeroFrequencyFlag = 1;
  ASSERT_EQ(Run(kSweepList, "0,10"), 0);
  EXPECT_EQ(plot.points.front().f, 0.0);
  EXPECT_NEAR(std::abs(plot.points.front().v2 - Complex(1, 0)), 0, 1e-12);
}

TEST_F(AcRun, BadLimitsAreReportedOnTheRangeField) {
  struct Case {
    int method;
    const char* range;
    int thd;
    long long message;
  };
  const std::vector<Case> cases = {
      {kSweepLog, "1K,0", 0, 13577},      {kSweepLog, "1K,0", 1, 14000},  {kSweepLinear, "10,100", 0, 13578},
      {kSweepLinear, "1e31,1", 0, 13578}, {kSweepAuto, "1K,0", 0, 13579}, {kSweepAuto, "1K,-1", 1, 13580},
      {kSweepList, "", 0, 13576},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.range) + " method " + std::to_string(c.method));
    plot.thdnFlag = c.thd;
    EXPECT_EQ(Run(c.method, c.range), kErrAlreadyReported);
    EXPECT_TRUE(Reported(c.message));
    EXPECT_TRUE(plot.points.empty());
  }
  plot.thdnFlag = 0;
  // A list that cannot be split: its own text, nothing runs.
  EXPECT_EQ(Run(kSweepList, "10,(1"), kErrAlreadyReported);
  EXPECT_TRUE(plot.points.empty());
  EXPECT_EQ(solves, 0);
  EXPECT_DOUBLE_EQ(MaxOfValueList(*t, "3,10,1K,7"), 1000);
  EXPECT_EQ(MaxOfValueList(*t, ""), 0);
}

TEST_F(AcRun, OperatingPointIsReusedUntilSomethingChanges) {
  ASSERT_EQ(Run(kSweepLog, "1K,10", "3"), 0);
  EXPECT_EQ(solves, 1);
  EXPECT_EQ(t->ac.setupPasses, 1);
  EXPECT_EQ(status.prompts.back(), "Running the AC analysis...");

  // Nothing changed: no operating point, no new AC matrix.
  ASSERT_EQ(Run(kSweepLog, "1K,10", "3"), 0);
  EXPECT_EQ(solves, 1);
  EXPECT_EQ(t->ac.setupPasses, 1);
  EXPECT_EQ(plot.points.size(), 3u);

  struct Change {
    const char* what;
    std::function<void()> apply;
    bool recomputes;
  };
  const std::vector<Change> changes = {
      {"temperature +0.0005", [&] { plot.fields[2] = "27.0005"; }, false},
      {"temperature +0.002", [&] { plot.fields[2] = "27.0025"; }, true},
      {"a limit edited", [&] { plot.limitsChanged = 1; }, true},
      {"markers reset", [&] { plot.ResetRunMarkers(); }, true},
      {"the AC limits opened", [&] { EXPECT_EQ(plot.OpenACLimits(), 0); }, true},
      {"an ONOISE curve added", [&] { AddCurve(0, kQuantityNoise); }, true},
      {"the ONOISE curve kept", [] {}, false},
      {"methods test run", [&] { plot.TestingOPMethods = 1; }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const int before = solves;
    const std::int64_t passes = t->ac.setupPasses;
    c.apply();
    ASSERT_EQ(Run(kSweepLog, "1K,10", "3"), 0);
    EXPECT_EQ(solves - before, c.recomputes ? 1 : 0);
    EXPECT_EQ(t->ac.setupPasses - passes, c.recomputes ? 1 : 0);
    EXPECT_EQ(plot.limitsChanged, 0);  // cleared by every run
  }
  plot.TestingOPMethods = 0;

  // Removing the noise curve recomputes too: the system was transposed.
  plot.DestroyPlotRecords();
  const int before = solves;
  ASSERT_EQ(Run(kSweepLog, "1K,10", "3"), 0);
  EXPECT_EQ(solves - before, 1);
  EXPECT_NEAR(std::abs(plot.points.front().v2 - 1.0 / Complex(1, kTwoPi * 10 * 1e-3)), 0, 1e-9);

  // A loop-gain run shows its own prompt; a stepped run recomputes every case.
  ASSERT_EQ(Run(kSweepLog, "1K,10", "3", kAnalysisStability), 0);
  EXPECT_EQ(status.prompts.back(), "Running the loop gain analysis...");
  plot.stepCases = 2;
  const int stepped = solves;
  ASSERT_EQ(Run(kSweepLog, "1K,10", "3"), 0);
  EXPECT_EQ(solves - stepped, 2);
  EXPECT_EQ(plot.points.size(), 6u);
}

TEST_F(AcRun, OperatingPointOfEachTemperatureComesFromTheTransientDriver) {
  ACHooks().operatingPoint = nullptr;
  UseCaseTemperatureFixture();
  // omega = 1000: H = 1 / (1 + j omega R C) with R = 1k at 27 and 2k at 127.
  plot.fields[2] = "127,27,100";  // final, start, step
  const int first = Run(kSweepList, "159.15494309189535");
  const bool solvedByDctran = t->transient.opComputed != 0;
  plot.fields[2] = "127";
  const int second = Run(kSweepList, "159.15494309189535");
  ASSERT_EQ(first, 0);
  EXPECT_TRUE(solvedByDctran);
  EXPECT_EQ(g_caseTemperatures, (std::vector<double>{27, 127}));  // the second run reused the last one
  EXPECT_EQ(g_modelChecks, 2);
  ASSERT_EQ(second, 0);
  ASSERT_EQ(plot.points.size(), 1u);
  EXPECT_NEAR(std::abs(plot.points[0].v2 - Complex(0.2, -0.4)), 0, 1e-9);
  plot.fields[2] = "127,27,100";  // final, start, step
  ASSERT_EQ(Run(kSweepList, "159.15494309189535"), 0);
  ASSERT_EQ(plot.points.size(), 2u);
  EXPECT_NEAR(std::abs(plot.points[0].v2 - Complex(0.5, -0.5)), 0, 1e-9);
  EXPECT_NEAR(std::abs(plot.points[1].v2 - Complex(0.2, -0.4)), 0, 1e-9);
}

TEST_F(AcRun, NoiseFunctionsWithQuantitiesANoiseRunLacksAreRefused) {
  AddCurve(0, kQuantityNoise);
  AddCurve(0, 1);  // bit 0 of the mask
  EXPECT_EQ(Run(kSweepLog, "1K,10", "3"), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgNoiseMixed));
  EXPECT_EQ(plot.noiseFlag, 0);
  EXPECT_TRUE(plot.points.empty());
  EXPECT_EQ(solves, 0);
}

TEST_F(AcRun, NoiseTotalsOfAPointComeBeforeItsCurves) {
  AddCurve(0, kQuantityNoise);
  ACHooks().computeNoiseTotals = [this](CThread&) {
    plot.order += 'n';
    return 0;
  };
  // An open state-variables editor is shown again after each accepted point.
  struct EditorHost : IRunHost {
    std::string* order = nullptr;
    void RefreshStateVariablesEditor(CThread&) override { *order += 'r'; }
  } editor;
  editor.order = &plot.order;
  SetRunHost(&editor);
  const int code = Run(kSweepLog, "1K,10", "3");
  SetRunHost(nullptr);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(plot.order, "ncrncrncr");
}

TEST_F(AcRun, MonteCarloCaseThatDoesNotConvergeLeavesAnEmptyBranch) {
  plot.monteCarloActive = 1;
  plot.monteCarloRuns = 3;
  failingCase = 1;
  ASSERT_EQ(Run(kSweepList, "10,100"), 0);
  ASSERT_EQ(plot.branches.size(), 3u);
  EXPECT_EQ(plot.branches[0].code, 0);
  EXPECT_EQ(plot.branches[1].code, kErrIterationLimit);
  EXPECT_EQ(plot.branches[2].code, 0);
  EXPECT_EQ(plot.points.size(), 4u);  // two cases of two points
  EXPECT_TRUE(ErrorShown("The AC analysis did not converge. Run=2 skipped."));

  // Without Monte Carlo the same failure ends the run: 14191, then 15055,
  // the context marked and the markers reset.
  plot.monteCarloActive = 0;
  failingCase = 0;
  EXPECT_EQ(Run(kSweepList, "10,100"), kErrAlreadyReported);
  EXPECT_TRUE(ErrorShown("did not converge"));
  EXPECT_EQ(t->acRun.failureMark, 1);
  EXPECT_EQ(t->acRun.operatingPointTemperature, -1e30);
  EXPECT_TRUE(plot.points.empty());
  // A run that ended another way clears the mark.
  failingCase = -1;
  plot.fields[2] = "-300";  // below absolute zero
  EXPECT_EQ(Run(kSweepList, "10,100"), kErrAlreadyReported);
  EXPECT_EQ(t->acRun.failureMark, 0);
}

// Two temperatures on two contexts in worker threads: the second case's
// operating point fails and aborts the run; the first, stopped by that
// abort, ends with 15056, yet the run reports the failure (14191), not a
// stop by the user.
TEST_F(AcRun, ACaseThatFailsBesideAnotherReportsItsFailureNotTheStopItCaused) {
  const ThreadPreferences saved = ThreadSettings();
  ThreadSettings().useThreads = 1;
  ThreadSettings().processorsToUse = 2;
  circuit->runThreadCount = 2;
  plot.regenerate = [](CThread* c) {
    if (!c->families[kFamResistor].First()) BuildCircuit(*c);
    return 0;
  };
  for (int i = 0; i < 2; ++i) CCTDoc::GetThread(circuit, i)->statusDisplay = 0;
  std::atomic<int> attempts{0};  // the cases run in two threads
  ACHooks().operatingPoint = [this, &attempts](CThread& c) {
    ++attempts;
    if (c.caseNumber == 1) return kErrIterationLimit;
    // The first case goes on only once the second has aborted the run.
    for (int i = 0; i < 10000 && !plot.abortAll; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    c.initMode = kInitFloat;
    return c.iter8(100, 0);
  };
  plot.fields[2] = "127,27,100";  // final, start, step: two temperatures
  const int code = Run(kSweepList, "10,100");
  ThreadSettings() = saved;
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(code, kErrAlreadyReported);
  EXPECT_TRUE(ErrorShown("did not converge"));
  EXPECT_EQ(CCTDoc::GetThread(circuit, 1)->acRun.failureMark, 1);
  EXPECT_EQ(CCTDoc::GetThread(circuit, 0)->acRun.failureMark, 0);
}

// Two step cases over 10 and 100 Hz: the progress counts the finished
// cases and how far the present one has swept, each value shown once.
TEST_F(AcRun, ProgressCountsFinishedCasesAndTheSweptPart) {
  plot.stepCases = 2;
  ASSERT_EQ(Run(kSweepList, "10,100"), 0);
  EXPECT_EQ(plot.percents, (std::vector<int>{0, 50, 100}));
}

// In dynamic AC a stepped run waits on the stepping panel between its step
// cases: the case before has been swept when the wait starts, the break
// check reads 0 meanwhile, a wait asked during a wait returns at once, and
// a Stop ends the run before the next case.
TEST_F(AcRun, DynamicModeWaitsForTheNextStepCase) {
  struct Panel : DynamicStepPanel {
    explicit Panel(Plot& plot) : plot(plot) {}
    bool WaitForNextCase(CG2DDoc&, const std::string& suffix) override {
      if (waiting) return false;
      waiting = true;
      suffixes.push_back(suffix);
      pointsSeen.push_back(plot.points.size());
      breakCalls.push_back(RunKeyboard().calls.load());
      nestedAnswer = DynamicCaseWait(plot, *GetDocThread(plot.ownerDoc));  // F17: no second wait
      waiting = false;
      return static_cast<int>(suffixes.size()) < goOnFor;
    }
    Plot& plot;
    bool waiting = false, nestedAnswer = true;
    int goOnFor = 99;
    std::vector<std::string> suffixes;
    std::vector<std::size_t> pointsSeen;
    std::vector<std::uint32_t> breakCalls;
  };
  Panel panel(plot);
  SetDynamicStepPanel(&panel);
  CurrentAnalysis().dynamicMode = 6;
  plot.stepCases = 3;
  RunKeyboard().calls = 17;
  EXPECT_EQ(Run(kSweepList, "10,100"), 0);
  EXPECT_EQ(panel.pointsSeen, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(plot.points.size(), 6u);
  EXPECT_EQ(panel.suffixes, (std::vector<std::string>{" Frequency=100", " Frequency=100"}));
  EXPECT_EQ(panel.breakCalls, (std::vector<std::uint32_t>{0, 0}));
  EXPECT_FALSE(panel.nestedAnswer);

  panel.suffixes.clear();
  panel.pointsSeen.clear();
  panel.goOnFor = 1;  // Stop at the first wait
  EXPECT_EQ(Run(kSweepList, "10,100"), 0);
  EXPECT_EQ(panel.suffixes.size(), 1u);
  EXPECT_EQ(plot.points.size(), 2u);

  // Outside a dynamic mode nothing waits.
  CurrentAnalysis().dynamicMode = -1;
  panel.suffixes.clear();
  EXPECT_EQ(Run(kSweepList, "10,100"), 0);
  EXPECT_TRUE(panel.suffixes.empty());
  EXPECT_EQ(plot.points.size(), 6u);
  SetDynamicStepPanel(nullptr);
}

TEST_F(AcRun, ReplayReadsTheSavedPointsAndNeverSolves) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Dir();
  circuit->pathName = (folder / "rc.cir").string();
  plot.stateMode = 1;
  ASSERT_EQ(Run(kSweepLog, "1K,10", "5"), 0);
  const std::vector<Point> saved = plot.points;
  ASSERT_EQ(saved.size(), 5u);

  plot.stateMode = 2;
  const int before = solves, loads = g_acLoads;
  ASSERT_EQ(Run(kSweepLog, "1K,10", "5"), 0);
  EXPECT_EQ(solves, before);
  EXPECT_EQ(g_acLoads, loads);
  ASSERT_EQ(plot.points.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_DOUBLE_EQ(plot.points[i].f, saved[i].f);
    EXPECT_EQ(plot.points[i].v2, saved[i].v2);
  }
}

TEST_F(AcRun, AutoMethodDoublesOnFlatCurvesAndHalvesOnSharpOnes) {
  // A flat curve: the step doubles at every accepted point.
  AddCurve(0, 0);
  ASSERT_EQ(Run(kSweepAuto, "1K,100", "2"), 0);
  EXPECT_EQ(plot.Frequencies(), (std::vector<double>{100, 110, 130, 170, 250, 410, 730, 1000}));

  // The decision itself on fixed screen points.
  class Sharp : public Plot {
   public:
    double y = 100;
    bool ACScreenPoint(CThread*, double* x, double* yOut, int* height, bool* outside) override {
      *x = 1;
      *yOut = y;
      *height = 200;
      *outside = false;
      return true;
    }
  } sharp;
  sharp.activeMethod = kSweepAuto;
  sharp.maxChange = 0.1;
  sharp.lowerChange = 0.04;
  sharp.recordTotal = plot.recordTotal;
  sharp.plotRecords = plot.plotRecords;  // borrowed: has curves
  t->runPlotDocument = &sharp;
  ACRunState& run = t->acRun;
  run.hasPreviousPoint = 1;
  run.visibleCounter = 3;
  run.previousScreenX = run.previousScreenY = run.previousAngle = 0;
  run.previousFrequency = 1000;
  run.autoStep = 100;
  run.halvings = 0;
  for (int i = 1; i <= 20; ++i) {
    t->ac.frequency = 1100;
    ASSERT_EQ(t->AutoFrequencyStep(), 1) << i;
    EXPECT_EQ(t->ac.frequency, 1000);
  }
  EXPECT_DOUBLE_EQ(run.autoStep, 100 * std::ldexp(1.0, -20));
  EXPECT_EQ(t->AutoFrequencyStep(), 0);  // the 21st is accepted anyway
  EXPECT_EQ(run.halvings, 0);
  // A step already tiny against F is not halved further.
  run.autoStep = 1e-8;
  EXPECT_EQ(t->AutoFrequencyStep(), 0);
  EXPECT_EQ(run.halvings, 1);
  // Nothing moves on the screen: the step doubles.
  sharp.y = 0;
  run.autoStep = 1;
  EXPECT_EQ(t->AutoFrequencyStep(), 0);
  EXPECT_EQ(run.autoStep, 2);
  sharp.plotRecords = nullptr;
  sharp.recordTotal = 0;
  t->runPlotDocument = &plot;
}

TEST(AcSweep, ClampAndRecordDefaults) {
  CG2DDoc doc(1, 0);
  EXPECT_EQ(doc.chosenMethod, kSweepLog);
  EXPECT_TRUE(doc.frequencyList.empty());
  EXPECT_EQ(doc.operatingPointStepCases, -1);
  EXPECT_EQ(doc.operatingPointMonteCarloRuns, -1);
  const std::vector<std::pair<double, double>> cases = {{0, 1e-30},       {1e-40, 1e-30}, {1e40, 1e30},
                                                        {-1e-40, -1e-30}, {-1e40, -1e30}, {5, 5}};
  for (auto [in, out] : cases) {
    double f = in;
    ClampFrequency(doc, f);
    EXPECT_EQ(f, out) << in;
  }
  CThread t;
  EXPECT_EQ(t.acRun.noiseNodesAtOperatingPoint[0], -1);
  EXPECT_EQ(t.acRun.operatingPointTemperature, -1e30);
  EXPECT_EQ(t.acRun.noiseFlagAtOperatingPoint, -1);
}

}  // namespace
}  // namespace orvx::testing
