// The transient run's entry, case body and time-step loop on the solve
// tests' stand-in families: limits and their errors, the maximum step, the
// batches of a run with several contexts, skipped cases, continued cases,
// the Convergence Assist retries and the time-step-too-small end.
#include "engine/analysis/transient.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "circuit/initial_conditions.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/device_preparation.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/modes.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/case_temperature_fixture.h"
#include "engine/tests/running_maximum_runs.h"
#include "engine/tests/solve_fixtures.h"
#include "engine/tests/text_limits_doc.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/run_services.h"
#include "expr/tests/calculator_expressions.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class LimitsDoc : public TextLimitsDoc {
 public:
  explicit LimitsDoc(int type = 0) : TextLimitsDoc(type) {}
  // Stepping stand-in: the value of the divider's lower resistor per step
  // index (none: left alone); a code fails the case.
  std::vector<double> steppedLower;
  int failPreparation = 0;
  // The schematic's live values refreshed at accepted points (from every
  // worker of a threaded run).
  std::atomic<int> displayUpdates{0};
  void UpdateRunDisplay(CThread*, int) override { ++displayUpdates; }
  // A stepping table walked per case instead (its first values at the
  // first case of each temperature).
  SteppingTable* stepping = nullptr;
  // The stand-in's case values, then the case temperature as the document's
  // own preparation ends.
  int PrepareRunCase(CThread* context, int) override {
    if (const int code = PrepareCaseValues(context)) return code;
    return PrepareCaseTemperature(*context);
  }
  int PrepareCaseValues(CThread* context) {
    if (failPreparation) return failPreparation;
    if (stepping) {
      if (stepIndex == 1)
        if (const int code = SetFirstStepValues(*stepping, *context, 0)) return code;
      int regenerate = 0;
      return ApplySteps(*stepping, *context, 0, true, &regenerate, nullptr);
    }
    if (steppedLower.empty()) return 0;
    CDevice* lower = CDeviceHeader::Next(context->families[kFamResistor].First());
    static_cast<TestConductance*>(lower)->value = steppedLower[static_cast<std::size_t>(stepIndex - 1)];
    return 0;
  }
};

struct Point {
  const CThread* context;
  int branch;
  double time;
  double value;
};

class TransientTest : public SolveTest {
 public:
  void SetUp() override {
    SolveTest::SetUp();
    // The batches the tests ask for, whatever this machine's processor count.
    savedThreads = ThreadSettings();
    ThreadSettings().useThreads = 1;
    ThreadSettings().processorsToUse = 8;
    Services::SetReportHost(&host);
    current = this;
    contexts.push_back(&t);
    Prepare(t);
    TranHooks().runContext = [](CG2DDoc&, int index) {
      return index < static_cast<int>(current->contexts.size())
                 ? current->contexts[static_cast<std::size_t>(index)]
                 : nullptr;
    };
    // Workers of a threaded run record their points too.
    TranHooks().plotDataPoint = [](CThread& c) {
      static std::mutex lock;
      std::lock_guard<std::mutex> hold(lock);
      current->points.push_back({&c, c.currentBranch, c.time, c.solution[2]});
    };
    SetRunErrorSink([](CThread*, const char*, std::span<const ReportArg> args) {
      for (const ReportArg& a : args)
        if (const auto* n = std::get_if<std::int64_t>(&a.value))
          current->runErrors.push_back(static_cast<int>(*n));
      return 0;
    });
    doc.fields = {{0, "1m"}, {2, "101"}, {3, "27"}};
  }
  ThreadPreferences savedThreads;
  void TearDown() override {
    ThreadSettings() = savedThreads;
    TranHooks() = TransientHooks{};
    TransientPrefs() = TransientPreferences{};
    SolveHooks().newtonStarts = nullptr;
    RegisterDevicePreparation({});
    SetRunErrorSink(nullptr);
    for (CThread* c : contexts) {
      c->runPlotDocument = nullptr;
      c->FreeBreakpoints();
    }
    SolveTest::TearDown();
  }
  // A divider: 1 V, 1k, 1k (node 2 at 0.5 V).
  void Prepare(CThread& c) {
    SolveOptions(c.options);
    c.options.ITL1 = 100;
    c.options.ITL4 = 10;
    c.options.integrationMethod = kMethodTrapezoidal;
    c.nodeCount = 2;
    auto add = [&c](int family, CDevice* d) {
      d->header = &c.families[family];
      c.families[family].AddDevice(d);
    };
    auto* v = new TestVoltageSource;
    v->node1 = 1;
    v->value = 1;
    add(kFamSpiceSource, v);
    for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 0}}) {
      auto* r = new TestConductance;
      r->node1 = a;
      r->node2 = b;
      r->value = r->nominalValue = 1e3;
      add(kFamResistor, r);
    }
  }
  CThread& MoreContext() {
    owned.push_back(std::make_unique<CThread>());
    CThread& c = *owned.back();
    Prepare(c);
    contexts.push_back(&c);
    return c;
  }
  // The run's cases spread over that many contexts (the ones beside the
  // test's own made here, each prepared as a divider of its own).
  void SpreadCases(int contextCount, int cases) {
    while (static_cast<int>(contexts.size()) < contextCount) MoreContext();
    doc.transientRun.runContexts = contextCount;
    doc.stepCases = cases;
    TranHooks().prepareContext = [](CThread&) { return 0; };
  }
  std::vector<Point> PointsOf(int branch) const {
    std::vector<Point> out;
    for (const Point& p : points)
      if (p.branch == branch) out.push_back(p);
    return out;
  }
  bool ErrorWindowHas(const std::string& text) const {
    return std::any_of(host.errorWindow.begin(), host.errorWindow.end(),
                       [&](const auto& e) { return e.text.find(text) != std::string::npos; });
  }

  static TransientTest* current;
  doubles::RecordingReportHost host;
  LimitsDoc doc;
  std::vector<CThread*> contexts;
  std::vector<std::unique_ptr<CThread>> owned;
  std::vector<Point> points;
  std::vector<int> runErrors;
  std::vector<std::size_t> batches;
  std::vector<int> failing;  // branches whose operating point fails
};
TransientTest* TransientTest::current = nullptr;

TEST_F(TransientTest, PurelyResistiveCircuitStepsAtMostThePrintStep) {
  static int stimuli;
  stimuli = 0;
  TranHooks().doStim = [](CThread&) { return ++stimuli, 0; };
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(stimuli, 1);  // the digital stimuli are played once per case
  ASSERT_GE(points.size(), 101u);
  EXPECT_EQ(points.front().time, 0);
  EXPECT_DOUBLE_EQ(points.back().time, 1e-3);
  for (std::size_t i = 1; i < points.size(); ++i) {
    EXPECT_LE(points[i].time - points[i - 1].time, 1e-5 * (1 + 1e-9)) << i;
    EXPECT_NEAR(points[i].value, 0.5, 1e-9);
  }
  EXPECT_NE(t.textOutput.find("Starting transient analysis."), std::string::npos);
  EXPECT_NE(t.textOutput.find("Transient Analysis start AC Fillins="), std::string::npos);
  EXPECT_NE(t.textOutput.find("Transient Analysis end AC Fillins="), std::string::npos);
  // Each Newton iteration is counted once in the run's total: beyond the
  // case's own iterations only the operating point's few remain.
  EXPECT_GE(t.transient.caseIterations, static_cast<std::int64_t>(points.size()));
  EXPECT_LE(t.totalIterations - t.transient.caseIterations, 10);
}

// Every stored point passes the run's progress to the plot's rescale, so
// the plot rescales at a quarter and at half of the run.
TEST_F(TransientTest, StoredPointsPassTheRunsProgressToTheRescale) {
  struct Rescaling : LimitsDoc {
    std::vector<double> progress;
    void RescaleDuringRun(CThread* context, const double* at, int force) override {
      progress.push_back(*at);
      CG2DDoc::RescaleDuringRun(context, at, force);
    }
  } rescaling;
  rescaling.fields = doc.fields;
  ASSERT_EQ(Transient(rescaling), 0);
  ASSERT_GE(rescaling.progress.size(), 101u);
  EXPECT_EQ(rescaling.progress.front(), 0);
  EXPECT_DOUBLE_EQ(rescaling.progress.back(), 1);
  EXPECT_TRUE(std::is_sorted(rescaling.progress.begin(), rescaling.progress.end()));
  EXPECT_EQ(rescaling.rescaleRequested[0], 1);
  EXPECT_EQ(rescaling.rescaleRequested[1], 1);
}

// An initial condition V(2)=0.8 on the divider holds node 2 while the
// operating point is found (its first point), and lets go of it in the time
// integration, where the divider gives 0.5.
TEST_F(TransientTest, InitialConditionsHoldTheirNodesOnlyForTheOperatingPoint) {
  NodeCondition held;
  held.kind = 'V';
  held.value[0] = 0.8;
  held.firstNode = 2;
  t.nodeConditions.conditions.push_back(held);
  t.nodeConditions.icsPresent = true;
  ASSERT_EQ(Transient(doc), 0);
  t.nodeConditions.conditions.clear();
  t.nodeConditions.icsPresent = false;
  ASSERT_GE(points.size(), 3u);
  EXPECT_NEAR(points.front().value, 0.8, 1e-3);
  EXPECT_NEAR(points[1].value, 0.5, 1e-9);
  EXPECT_NEAR(points.back().value, 0.5, 1e-9);
}

// The initial conditions of a run start every copy of the solution at
// their node voltages (a voltage between two nodes from the second node's
// value) and force digital nodes with full strength; node sets do not.
TEST_F(TransientTest, InitialConditionsSetTheSolutionsAndDigitalStates) {
  t.solution = {0, 0.25, 0, 0};
  t.previousSolution = t.acceptedSolution[0] = t.acceptedSolution[1] = {0, 0, 0, 0};
  t.digitalNodeStates.assign(4, 0x1fc);
  NodeCondition between, set, digital;
  between.value[0] = 0.5;
  between.firstNode = 2;
  between.secondNode = 1;
  set.value[0] = 9;
  set.firstNode = 3;
  set.origin = kOriginNodeSet;
  digital.kind = 'D';
  digital.state = 3;  // '1'
  digital.firstNode = 2;
  t.nodeConditions.conditions = {between, set, digital};
  ApplyInitialConditions(t);
  t.nodeConditions.conditions.clear();
  for (const std::vector<double>* v : {&t.solution, &t.previousSolution, &t.acceptedSolution[0]})
    EXPECT_EQ((*v)[2], 0.75);
  EXPECT_EQ(t.solution[3], 0);
  EXPECT_EQ(t.digitalNodeStates[2], 3 | kForcedStrength);
  EXPECT_EQ(t.digitalNodeStates[3], 0x1fc);
}

// Devices without initial values of their own take them from the solution
// the initial conditions left; an inductor with one holds its current in
// every copy of the solution.
TEST_F(TransientTest, DevicesWithoutInitialValuesTakeThemFromTheSolution) {
  const std::vector<double> start = {0, 0.25, 0.75, 0, 0.002};
  t.solution = start;
  t.previousSolution = t.acceptedSolution[0] = t.acceptedSolution[1] = std::vector<double>(5, 0.0);
  auto add = [this](int family, auto* d) {
    d->header = &t.families[family];
    t.families[family].AddDevice(d);
    return d;
  };
  auto* given = add(kFamCapacitor, new CCapacitorRecord);
  given->node1 = 1, given->node2 = 2;
  given->instance.Set(PassiveInstance::kInitial, 3), given->instance.initialGiven = 1;
  auto* solved = add(kFamCapacitor, new CCapacitorRecord);
  solved->node1 = 2, solved->node2 = 1;
  auto* held = add(kFamInductor, new CInductorRecord);
  held->branch = 3;
  held->instance.Set(PassiveInstance::kInitial, 0.01), held->instance.initialGiven = 1;
  auto* free = add(kFamInductor, new CInductorRecord);
  free->branch = 4;
  auto* diode = add(kFamDiode, new CDiodeRecord);
  diode->anode = 2, diode->innerCathode = 1;
  auto* fixed = add(kFamDiode, new CDiodeRecord);
  fixed->anode = 2, fixed->initialVoltage = 7, fixed->initialGiven = 1;
  ApplyInitialConditions(t);
  EXPECT_EQ(given->instance.Get(PassiveInstance::kInitial), 3);
  EXPECT_EQ(solved->instance.Get(PassiveInstance::kInitial), 0.5);
  for (const std::vector<double>* v : {&t.solution, &t.previousSolution, &t.acceptedSolution[0]})
    EXPECT_EQ((*v)[3], 0.01);
  EXPECT_EQ(free->instance.Get(PassiveInstance::kInitial), 0.002);
  EXPECT_FALSE(free->instance.initialGiven);
  EXPECT_EQ(diode->initialVoltage, 0.5);
  EXPECT_EQ(fixed->initialVoltage, 7);
}

// An I entry gives its current to the inductor it names: the part's own
// inductor, or a transformer's primary or secondary winding; an inductor's
// own initial current wins.
TEST_F(TransientTest, InductorEntriesFindTheirWindings) {
  t.solution = t.previousSolution = t.acceptedSolution[0] = t.acceptedSolution[1] =
      std::vector<double>(8, 0.0);
  auto add = [this](int family, auto* d) {
    d->header = &t.families[family];
    t.families[family].AddDevice(d);
    return d;
  };
  ComponentItem* coil = t.NewComponent();
  ComponentItem* transformer = t.NewComponent();
  auto* own = add(kFamInductor, new CInductorRecord);
  own->part = coil;
  own->branch = 3;
  auto* mutual = add(kFamMutualInductor, new CMutualInductorRecord);
  mutual->part = transformer;
  auto* primary = add(kFamInductor, new CInductorRecord);
  primary->OwnedBy(mutual, "LP");
  primary->branch = 4;
  auto* secondary = add(kFamInductor, new CInductorRecord);
  secondary->OwnedBy(mutual, "LS");
  secondary->branch = 5;
  secondary->instance.Set(PassiveInstance::kInitial, 0.5), secondary->instance.initialGiven = 1;
  auto entry = [](const ComponentItem* part, int winding, double value) {
    NodeCondition c;
    c.kind = 'I';
    c.part = part;
    c.winding = winding;
    c.value[0] = value;
    return c;
  };
  t.nodeConditions.conditions = {entry(coil, kWindingInductor, 1), entry(transformer, kWindingPrimary, 2),
                                 entry(transformer, kWindingSecondary, 3)};
  ApplyInitialConditions(t);
  EXPECT_EQ(t.nodeConditions.conditions[0].device, own);
  EXPECT_EQ(t.nodeConditions.conditions[1].device, primary);
  EXPECT_EQ(t.nodeConditions.conditions[2].device, secondary);
  t.nodeConditions.conditions.clear();
  EXPECT_EQ(own->instance.Get(PassiveInstance::kInitial), 1);
  EXPECT_TRUE(own->instance.initialGiven);
  EXPECT_EQ(primary->instance.Get(PassiveInstance::kInitial), 2);
  EXPECT_EQ(secondary->instance.Get(PassiveInstance::kInitial), 0.5);
  // The currents are where the operating point and the first step read them.
  EXPECT_EQ(t.solution[3], 1);
  EXPECT_EQ(t.acceptedSolution[0][4], 2);
  EXPECT_EQ(t.solution[5], 0.5);
  t.transient.entryInductors.clear();
  own->part = mutual->part = nullptr;
  t.FreeAllObjects();
}

// What a run shows of itself goes through the run host at its accepted
// points: the open state-variables editor follows every one of them.
class RecordingRunHost : public IRunHost {
 public:
  int editorRefreshes = 0;
  void RefreshStateVariablesEditor(CThread&) override { ++editorRefreshes; }
  unsigned BatchStateFlags() override { return 0x8; }  // no state file
};

TEST_F(TransientTest, TheRunShowsItsStepsThroughTheRunHost) {
  RecordingRunHost recording;
  SetRunHost(&recording);
  doc.stepCases = 2;
  doc.stateMode = 1;  // the batch switch turns the state file off
  static int reads;
  reads = 0;
  TranHooks().readStateVariables = [](CThread&) { return ++reads, 0; };
  const int code = Transient(doc);
  SetRunHost(nullptr);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(doc.stateMode, 0);
  EXPECT_GE(doc.displayUpdates, 100);
  EXPECT_GT(recording.editorRefreshes, doc.displayUpdates);
  EXPECT_EQ(reads, 0);  // state mode Zero reads no state variables

  // State mode Read reads them at every case start, and so does the
  // operating point of a circuit whose text asks for them.
  points.clear();
  doc.stateVariableMode = kStatesRead;
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(reads, 2);
  doc.stateVariableMode = kStatesZero;
  reads = 0;
  t.transient.savedStatesAsked = 1;
  ASSERT_EQ(Transient(doc), 0);
  t.transient.savedStatesAsked = 0;
  EXPECT_EQ(reads, 2);
}

TEST_F(TransientTest, MaximumStepFromTheFieldTheRunLengthAndMaxTimeStep) {
  t.runPlotDocument = &doc;
  doc.transientRun.printPoints = 11;
  ASSERT_EQ(CalcTime(t, 1, 0), 0);
  EXPECT_DOUBLE_EQ(t.transient.printStep, 1e-4);
  EXPECT_DOUBLE_EQ(t.digitalTimeStep, 1e-12);
  const struct {
    const char* field;
    double maxTimeStep;
    double expected;
  } cases[] = {{"", 0, 1e-3 / 50}, {"", 1e-6, 1e-6}, {"2u", 0, 2e-6}, {"2u", 1e-6, 1e-6}, {"2u", 5e-6, 2e-6}};
  for (const auto& c : cases) {
    doc.fields[1] = c.field;
    t.options.MAXTIMESTEP = c.maxTimeStep;
    ASSERT_EQ(SetMaxTimeStep(&doc, t), 0);
    EXPECT_DOUBLE_EQ(t.TMAX, c.expected) << c.field << " " << c.maxTimeStep;
    EXPECT_DOUBLE_EQ(t.dt, c.expected * 0.5);
  }
}

TEST_F(TransientTest, BadTimeRangesEndTheRunBeforeAnyCase) {
  for (const char* range : {"0", "-1m", "1m,2m", "1m,1m", "1m,-1u"}) {
    runErrors.clear();
    doc.fields[0] = range;
    EXPECT_EQ(Transient(doc), kErrAlreadyReported) << range;
    EXPECT_NE(std::find(runErrors.begin(), runErrors.end(), kMsgTimeRange), runErrors.end()) << range;
  }
  // A temperature range that fails (a zero step) with its start outside
  // -10000..10000 is marked once more with the range message.
  doc.fields[0] = "1m";
  for (const auto& [range, marked] : {std::pair{"50,-20000,0", true}, std::pair{"50,-20,0", false}}) {
    runErrors.clear();
    doc.fields[3] = range;
    EXPECT_EQ(Transient(doc), kErrAlreadyReported) << range;
    EXPECT_EQ(std::count(runErrors.begin(), runErrors.end(), kMsgTemperatureRange), marked ? 1 : 0) << range;
  }
  EXPECT_TRUE(points.empty());
}

TEST_F(TransientTest, ExcessiveRangeAnsweredNoStopsTheRun) {
  doc.fields[1] = "1e-13";  // 1e10 maximum steps in 1 ms
  EXPECT_EQ(Transient(doc), kErrAlreadyReported);
  EXPECT_TRUE(points.empty());
}

TEST_F(TransientTest, ConvolutionSampleCounts) {
  EXPECT_EQ(ConvolutionBaseCount(1e-3), 512);
  EXPECT_EQ(ConvolutionBaseCount(1e-6), 4096);
  EXPECT_EQ(ConvolutionSampleCount(1e-3, 1, 0), 512);         // no maximum step: the base
  EXPECT_EQ(ConvolutionSampleCount(1e-3, 1, 1e-3), 8192);     // at least 8192
  EXPECT_EQ(ConvolutionSampleCount(1e-3, 1, 1e-5), 131072);   // 1e5 up to a power of two
  EXPECT_EQ(ConvolutionSampleCount(1e-3, 1, 1e-9), 1048576);  // at most 2^20
}

TEST_F(TransientTest, FourContextsRunTenCasesInBatchesOfFourFourAndTwo) {
  SpreadCases(4, 10);
  TranHooks().runBatch = [](std::vector<CThread*>& batch) {
    current->batches.push_back(batch.size());
    for (CThread* c : batch) TransientThread(*c);
  };
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(batches, (std::vector<std::size_t>{4, 4, 2}));
  EXPECT_EQ(doc.branches.size(), 10u);
  for (int branch = 0; branch < 10; ++branch) {
    const std::vector<Point> p = PointsOf(branch);
    ASSERT_FALSE(p.empty()) << branch;
    EXPECT_EQ(p.front().time, 0);
    EXPECT_DOUBLE_EQ(p.back().time, 1e-3);
    EXPECT_EQ(p.front().context, contexts[static_cast<std::size_t>(branch % 4)]);
    // The branch keeps the range its case ran over (its spectrum is taken
    // over that range).
    const double* range = doc.branches[static_cast<std::size_t>(branch)].runRange;
    EXPECT_EQ((std::vector<double>{range[0], range[1], range[2]}), (std::vector<double>{0, 1e-3, 1e-3}))
        << branch;
  }
}

TEST_F(TransientTest, ContextsRunInWorkerThreads) {
  SpreadCases(4, 4);
  ASSERT_EQ(Transient(doc), 0);
  for (int branch = 0; branch < 4; ++branch) {
    const std::vector<Point> p = PointsOf(branch);
    ASSERT_FALSE(p.empty()) << branch;
    EXPECT_DOUBLE_EQ(p.back().time, 1e-3);
  }
}

// Stand-in writers of the numeric output: case 0 writes the document's file,
// every later case a side file of its own ("<file><case>"), one line each.
std::filesystem::path g_numericFolder;
int OpenCaseFile(CG2DDoc& plot, CThread& c, int useDocumentStream) {
  const std::string path = (g_numericFolder / "amp.TNO").string();
  if (!useDocumentStream && c.caseNumber > 0) {
    c.outputFileName = path + std::to_string(c.caseNumber);
    c.outputFile = std::fopen(c.outputFileName.c_str(), "w");
  } else {
    if (!plot.numericOut.documentStream) plot.numericOut.documentStream = std::fopen(path.c_str(), "w");
    c.outputFile = plot.numericOut.documentStream;
  }
  return c.outputFile ? 0 : kErrInvalidArgument;
}
void WriteCaseLine(CG2DDoc& plot, CThread& c, int, int) {
  if (!c.outputFile) OpenCaseFile(plot, c, 0);
  if (c.outputFile) std::fprintf(c.outputFile, "case %d\n", c.caseNumber);
}

TEST_F(TransientTest, ThreadedStepCasesLeaveOneNumericOutputInCaseOrder) {
  g_numericFolder = orvx::testing::MakePrivateFolder("orvx_tran_numout");
  std::filesystem::create_directories(g_numericFolder);
  SpreadCases(3, 3);
  NumericOutputHooks hooks;
  hooks.open = OpenCaseFile;
  hooks.writeHeader = WriteCaseLine;
  SetNumericOutputHooks(hooks);
  ASSERT_EQ(OpenCaseFile(doc, t, 1), 0);
  ASSERT_EQ(Transient(doc), 0);
  SetNumericOutputHooks({});
  EXPECT_EQ(CloseDocumentOutput(doc), 0);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(g_numericFolder))
    files.push_back(entry.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"amp.TNO"});
  std::ifstream in(g_numericFolder / "amp.TNO");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "case 0\ncase 1\ncase 2\n");
  std::filesystem::remove_all(g_numericFolder);
}

// Operating points of the cases named fail: the divider's conductance
// reports non-convergence at every load of an operating point.
class FailingOperatingPoints : public TransientTest {
 public:
  void SetUp() override {
    TransientTest::SetUp();
    SolveHooks().newtonStarts = [](CThread& c) {
      const bool fail = (c.operatingPoint || c.pseudoTransient) && c.transient.opFlag &&
                        std::find(current->failing.begin(), current->failing.end(), c.currentBranch) !=
                            current->failing.end();
      for (CDevice* d = c.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d))
        static_cast<TestConductance*>(d)->stubborn = fail;
    };
  }
};

TEST_F(FailingOperatingPoints, AFailedCaseAmongSeveralIsSkipped) {
  doc.stepCases = 3;
  failing = {1};
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_FALSE(PointsOf(0).empty());
  EXPECT_TRUE(PointsOf(1).empty());
  EXPECT_FALSE(PointsOf(2).empty());
  EXPECT_TRUE(ErrorWindowHas("*Error...The analysis did not converge at T=0. Run=2 skipped."))
      << (host.errorWindow.empty() ? "" : host.errorWindow[0].text);
  // The skipped branch keeps why it is empty.
  ASSERT_EQ(doc.branches.size(), 3u);
  EXPECT_EQ(doc.branches[1].code, kErrIterationLimit);
  EXPECT_EQ(doc.branches[0].code, 0);
}

// A case's failed attempts raise only its own context's attempt number:
// the case beside it starts at phase 1 and tightens nothing.
TEST_F(FailingOperatingPoints, AttemptsOfOneContextLeaveTheOthersAlone) {
  SpreadCases(2, 2);
  CThread& other = *contexts[1];
  failing = {0};
  TranHooks().runBatch = [](std::vector<CThread*>& batch) {
    for (CThread* c : batch) TransientThread(*c);
  };
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_GT(t.opAttempt, 1);
  EXPECT_TRUE(PointsOf(0).empty());
  EXPECT_FALSE(PointsOf(1).empty());
  EXPECT_EQ(other.opAttempt, 1);
  EXPECT_EQ(other.opTightenedLevel, 0);
  EXPECT_NE(other.textOutput.find("Phase 1: Solving for the operating point"), std::string::npos)
      << other.textOutput;
  EXPECT_EQ(other.textOutput.find("Phase 2"), std::string::npos) << other.textOutput;
  EXPECT_EQ(other.options.ITL1, 100);
}

TEST_F(FailingOperatingPoints, ConvergenceAssistRestartsTwiceThenStartsFromZero) {
  failing = {0};
  ResetOperatingPointAttempts(t);
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_NE(t.textOutput.find("Phase 3: Operating point failed. Trying transient analysis with zero initial "
                              "conditions."),
            std::string::npos)
      << t.textOutput;
  // The run went on from zero initial conditions.
  ASSERT_FALSE(points.empty());
  EXPECT_DOUBLE_EQ(points.back().time, 1e-3);
  EXPECT_NEAR(points.back().value, 0.5, 1e-6);
  // The raised options are remembered for the write-back.
  EXPECT_EQ(t.transient.rememberedPhase, 2);
}

TEST_F(FailingOperatingPoints, WithoutConvergenceAssistTheRunStartsFromZeroAtOnce) {
  failing = {0};
  TransientPrefs().convergenceAssist = 0;
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_NE(t.textOutput.find("Phase 1: Operating point failed."), std::string::npos) << t.textOutput;
  ASSERT_FALSE(points.empty());
  EXPECT_DOUBLE_EQ(points.back().time, 1e-3);
}

// The only case's operating point does not converge (an operating-point-only
// run, which tries no start from zero initial conditions): the run ends
// with 14190 at the failure time, reported once.
TEST_F(FailingOperatingPoints, NonConvergenceOfTheOnlyCaseIsReportedWithItsTime) {
  failing = {0};
  host.mainWindow = true;
  doc.transientRun.operatingPointOnly = 1;
  EXPECT_EQ(Transient(doc), kErrAlreadyReported);
  doc.transientRun.operatingPointOnly = 0;
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("The analysis did not converge at T=0."), std::string::npos)
      << host.errorWindow[0].text;
  EXPECT_TRUE(t.transient.failureMark);
  EXPECT_TRUE(points.empty());
}

// The options the Convergence Assist raised go into the circuit's .OPTIONS
// after the run, as one undo step: an operating point that failed twice
// (the methods' second retry raised ITL1 and PIVREL), and a time step too
// small after a good operating point (the restart raised ITL4 and ITL1).
TEST_F(TransientTest, ConvergenceAssistOptionsAreWrittenIntoTheCircuit) {
  struct Circuit : CCTDoc {
    Circuit() : CCTDoc(2) {}
    int SaveUndo(const char* label) override {
      labels.push_back(label);
      return 0;
    }
    std::vector<std::string> labels;
  };
  static bool stepTooSmall;
  SolveHooks().newtonStarts = [](CThread& c) {
    const bool fail = stepTooSmall ? c.analysisMode == kModeTransient && c.time > 0.5e-3
                                   : c.operatingPoint && c.transient.phaseCounter < 2;
    for (CDevice* d = c.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d))
      static_cast<TestConductance*>(d)->stubborn = fail;
  };
  ASSERT_EQ(t.SetSectionCount(1), 0);
  CTxtEdit* editor = t.GetPage(0, t.AddPage(0, kPageText, "Text", false))->textWindow;
  ASSERT_NE(editor, nullptr);
  const struct {
    bool stepTooSmall;
    int code;
    const char* options;
  } cases[] = {{false, 0, ".OPTIONS ITL1=250\r\n.OPTIONS PIVREL=1\r\n"},
               {true, kErrAlreadyReported, ".OPTIONS ITL4=50\r\n.OPTIONS ITL1=500\r\n"}};
  for (const auto& c : cases) {
    Circuit circuit;
    t.ownerDocument = &circuit;
    t.options.ITL1 = 100;
    t.options.ITL4 = 10;
    editor->SetText("R1 1 0 1k\r\n");
    stepTooSmall = c.stepTooSmall;
    EXPECT_EQ(Transient(doc), c.code) << c.stepTooSmall;
    EXPECT_EQ(editor->GetText(), std::string("R1 1 0 1k\r\n") + c.options) << c.stepTooSmall;
    EXPECT_EQ(circuit.labels, std::vector<std::string>{".OPTIONS change"}) << c.stepTooSmall;
    EXPECT_TRUE(circuit.modified);
    t.ownerDocument = nullptr;
  }
}

// A Newton failure in the time integration retries the point from the last
// accepted one with an eighth of the step, at order 1.
TEST_F(TransientTest, NewtonFailureRetriesWithAnEighthOfTheStepAtOrderOne) {
  struct Attempt {
    double told, time, dt;
    int order;
  };
  static std::vector<Attempt> attempts;
  static bool failed;
  attempts.clear();
  failed = false;
  SolveHooks().newtonStarts = [](CThread& c) {
    if (c.analysisMode != kModeTransient) return;
    attempts.push_back({c.transient.told, c.time, c.dt, c.integrationOrder});
    const bool fail = !failed && c.time > 0.5e-3;
    failed = failed || fail;
    for (CDevice* d = c.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d))
      static_cast<TestConductance*>(d)->stubborn = fail;
  };
  ASSERT_EQ(Transient(doc), 0);
  const auto at =
      std::find_if(attempts.begin(), attempts.end(), [](const Attempt& a) { return a.time > 0.5e-3; });
  ASSERT_NE(at, attempts.end());
  ASSERT_NE(at + 1, attempts.end());
  EXPECT_EQ(at->order, 2);
  EXPECT_EQ((at + 1)->told, at->told);
  EXPECT_DOUBLE_EQ((at + 1)->dt, at->dt * 0.125);
  EXPECT_EQ((at + 1)->order, 1);
  EXPECT_DOUBLE_EQ(points.back().time, 1e-3);
}

// A circuit without analog nodes doubles its step after each point, up to
// the maximum step (here the print step, 10 us), and ends at TMAX.
TEST_F(TransientTest, ADigitalOnlyCircuitDoublesItsStep) {
  owned.push_back(std::make_unique<CThread>());
  CThread& empty = *owned.back();
  SolveOptions(empty.options);
  empty.options.integrationMethod = kMethodTrapezoidal;
  contexts = {&empty};
  static std::vector<double> times;
  times.clear();
  TranHooks().plotDataPoint = [](CThread& c) { times.push_back(c.time); };
  ASSERT_EQ(Transient(doc), 0);
  ASSERT_GE(times.size(), 4u);
  EXPECT_DOUBLE_EQ(times.back(), 1e-3);
  std::vector<double> steps;
  for (std::size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
  EXPECT_LT(steps.front(), 1e-5 / 4);
  for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
    const double grown = std::min(2 * steps[i - 1], 1e-5);
    EXPECT_NEAR(steps[i], std::max(grown, steps[i - 1]), 1e-12) << i;
  }
}

// A curve MAXR(y) over two runs, y 2 in the first and 1 in the second: with
// "StateVar" Leave the second run keeps the first's maximum; with Zero it
// starts again. The runs are probe runs: the curve is evaluated, but nothing
// is stored.
TEST_F(TransientTest, ACurvesRunningMaximumCarriesIntoTheNextRunWithLeave) {
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, 0, &doc.recordCapacity, 0), 0);
  doc.recordTotal = doc.recordCount = 1;
  ASSERT_NO_FATAL_FAILURE(PrepareRunningMaximumCurve(doc));
  const auto run = [this] { return Transient(doc); };
  EXPECT_EQ(RunningMaximumEnds(doc, 0, run), (std::vector<double>{2, 1}));
  EXPECT_EQ(RunningMaximumEnds(doc, 2, run), (std::vector<double>{2, 2}));
  PlotWaveform& curve = doc.plotRecords[0];
  EXPECT_TRUE(curve.lastPoint.empty()) << "a probe run stores no curve point";
  curve.contexts[0].y.reset();
}

TEST_F(TransientTest, ContinuedCasesFollowEachOther) {
  doc.stateVariableMode = kStatesRetrace;
  doc.stepCases = 4;
  ASSERT_EQ(Transient(doc), 0);
  for (int branch = 0; branch < 4; ++branch) {
    const std::vector<Point> p = PointsOf(branch);
    ASSERT_FALSE(p.empty()) << branch;
    EXPECT_NEAR(p.front().time, branch * 1e-3, 1e-15) << branch;
    EXPECT_NEAR(p.back().time, (branch + 1) * 1e-3, 1e-15) << branch;
  }
}

TEST_F(TransientTest, DistortionRunsUseTheirOwnPrintPoints) {
  LimitsDoc harmonic(kAnalysisHmDistortion);
  harmonic.fields = {{0, "1m"}, {2, "7"}, {6, "27"}, {11, "5"}, {12, "3"}};
  ASSERT_EQ(Transient(harmonic), 0);
  EXPECT_EQ(harmonic.transientRun.printPoints, kDistortionPrintPoints);
  EXPECT_EQ(harmonic.transientRun.caseCounts[0], 5);
  EXPECT_EQ(harmonic.transientRun.caseCounts[1], 3);
}

// A harmonic distortion run of the divider: the distortion set-up gives the
// times and a 100 Hz fundamental, the base step is 1e-3 of its period. The
// maximum step is 100 bases in the first half of the run, 25 up to three
// quarters and one base after that.
TEST_F(TransientTest, DistortionStepsFollowTheirSchedule) {
  LimitsDoc harmonic(kAnalysisHmDistortion);
  harmonic.fields = {{6, "27"}, {9, "1"}, {11, "1"}, {12, "1"}};
  harmonic.transientRun.distortionStepFactor = 1e-3;
  TranHooks().setDistortionLimits = [](CG2DDoc&, CThread& c) {
    c.stopTime = 0.16;
    c.startTime = 0;
    c.distortionFrequency = 100;
    return 0;
  };
  static std::vector<double> times;
  times.clear();
  TranHooks().plotDataPoint = [](CThread& c) { times.push_back(c.time); };
  ASSERT_EQ(Transient(harmonic), 0);
  ASSERT_GT(times.size(), 10u);
  EXPECT_DOUBLE_EQ(times.back(), 0.16);
  const double base = 1e-5;
  double largest[3] = {0, 0, 0};
  for (std::size_t i = 1; i < times.size(); ++i) {
    const double from = times[i - 1] / 0.16;
    const int part = from < 0.5 ? 0 : from < 0.75 ? 1 : 2;
    largest[part] = std::max(largest[part], times[i] - times[i - 1]);
  }
  EXPECT_NEAR(largest[0], 100 * base, 1e-9);
  EXPECT_NEAR(largest[1], 25 * base, 1e-9);
  EXPECT_NEAR(largest[2], base, 1e-9);
}

// An intermodulation run's base step is TStepRatio over the second tone
// F2, not over the common period's frequency (here half of F2): 1e-3 of
// 1/2000 s, with the same 100 / 25 / 1 schedule over the run.
TEST_F(TransientTest, IntermodulationStepsFollowTheSecondTone) {
  LimitsDoc im(kAnalysisImDistortion);
  im.fields = {{9, "27"}, {11, "1e-3"}, {12, "1"}, {13, "1"}};
  im.transientRun.distortionStepFactor = 1e-3;
  im.F1 = 1000;
  im.F2 = 2000;
  im.intermodulationFrequency = 1000;
  TranHooks().setDistortionLimits = [](CG2DDoc&, CThread& c) {
    c.stopTime = 4e-3;
    c.startTime = 0;
    c.distortionFrequency = 1000;
    return 0;
  };
  static std::vector<double> times;
  times.clear();
  TranHooks().plotDataPoint = [](CThread& c) { times.push_back(c.time); };
  ASSERT_EQ(Transient(im), 0);
  ASSERT_GT(times.size(), 10u);
  EXPECT_DOUBLE_EQ(times.back(), 4e-3);
  const double base = 1e-3 / 2000;
  double largest[3] = {0, 0, 0};
  for (std::size_t i = 1; i < times.size(); ++i) {
    const double from = times[i - 1] / 4e-3;
    const int part = from < 0.5 ? 0 : from < 0.75 ? 1 : 2;
    largest[part] = std::max(largest[part], times[i] - times[i - 1]);
  }
  EXPECT_NEAR(largest[0], 100 * base, 1e-12);
  EXPECT_NEAR(largest[1], 25 * base, 1e-12);
  EXPECT_NEAR(largest[2], base, 1e-12);
}

// Esc in the second of three harmonic distortion cases stops the run: that
// case's branch goes, the first stays, the third never runs.
TEST_F(TransientTest, EscDropsTheInterruptedDistortionCase) {
  LimitsDoc harmonic(kAnalysisHmDistortion);
  harmonic.fields = {{0, "1m"}, {6, "27"}, {11, "1"}, {12, "1"}};
  harmonic.stepCases = 3;
  TranHooks().plotDataPoint = [](CThread& c) {
    current->points.push_back({&c, c.currentBranch, c.time, 0});
    if (c.currentBranch == 1 && c.time > 0.5e-3) {
      RunKeyboard().lastKey.store(kKeyEscape);
      RunKeyboard().stoppedByKey.store(1);
    }
  };
  EXPECT_EQ(Transient(harmonic), kErrUserStop);
  RunKeyboard().stoppedByKey.store(0);
  RunKeyboard().lastKey.store(0);
  EXPECT_EQ(harmonic.branches.size(), 1u);
  EXPECT_DOUBLE_EQ(PointsOf(0).back().time, 1e-3);
  EXPECT_LT(PointsOf(1).back().time, 0.6e-3);
  EXPECT_TRUE(PointsOf(2).empty());
}

// The divider's conductance stops converging in the time integration after
// half the run.
TEST_F(TransientTest, TimeStepTooSmallRestartsOnceThenEndsTheCase) {
  SolveHooks().newtonStarts = [](CThread& c) {
    const bool fail = c.analysisMode == kModeTransient && c.time > 0.5e-3;
    for (CDevice* d = c.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d))
      static_cast<TestConductance*>(d)->stubborn = fail;
  };
  // The restart solves the operating point again; its report is written once.
  static int headers;
  headers = 0;
  const NumericOutputHooks saved = GetNumericOutputHooks();
  NumericOutputHooks counting;
  counting.writeHeader = [](CG2DDoc&, CThread&, int, int) { ++headers; };
  SetNumericOutputHooks(counting);
  EXPECT_EQ(Transient(doc), kErrAlreadyReported);  // the case failed, its curves stay
  SetNumericOutputHooks(saved);
  EXPECT_EQ(headers, 1);
  EXPECT_NE(t.textOutput.find("Transient analysis failed at T="), std::string::npos);
  EXPECT_NE(t.textOutput.find("Restarting at T=0."), std::string::npos);
  EXPECT_NE(t.textOutput.find("Transient analysis failed with a time step too small error at T="),
            std::string::npos);
  EXPECT_TRUE(t.transient.failureMark);
  ASSERT_FALSE(points.empty());
  EXPECT_LT(points.back().time, 0.51e-3);
  EXPECT_GT(points.back().time, 0.49e-3);
}

// The DC matrix packed over the time integration is made again for the
// restart's operating point: the run's points are bit for bit those of a
// run that kept it whole.
TEST_F(TransientTest, RestartSolvesTheOperatingPointOnTheDcMatrixMadeAgain) {
  static bool packedInTime;
  static int unpackedOperatingPoints;
  SolveHooks().newtonStarts = [](CThread& c) {
    const bool fail = c.analysisMode == kModeTransient && c.time > 0.5e-3;
    for (CDevice* d = c.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d))
      static_cast<TestConductance*>(d)->stubborn = fail;
    if (c.analysisMode == kModeTransient && c.dcMatrixPacked && !c.dcMatrix[0]) packedInTime = true;
    if (c.analysisMode != kModeTransient && c.dcMatrix[0] && !c.dcMatrixPacked) ++unpackedOperatingPoints;
  };
  const SimulatorOptions options = t.options;
  std::vector<Point> kept;
  for (const std::int64_t fromRecords : {std::int64_t{1} << 40, std::int64_t{0}}) {
    t.FreeAnalysisMatrices();
    t.options = options;
    points.clear();
    t.textOutput.clear();
    packedInTime = false;
    unpackedOperatingPoints = 0;
    TransientPrefs().packedDCMatrixRecords = fromRecords;
    EXPECT_EQ(Transient(doc), kErrAlreadyReported);
    EXPECT_NE(t.textOutput.find("Restarting at T=0."), std::string::npos);
    EXPECT_EQ(packedInTime, fromRecords == 0);
    EXPECT_GT(unpackedOperatingPoints, 1);  // the first and the restart's
    ASSERT_FALSE(points.empty());
    if (kept.empty()) {
      kept = points;
      continue;
    }
    ASSERT_EQ(points.size(), kept.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_EQ(std::memcmp(&points[i].time, &kept[i].time, sizeof(double)), 0) << i;
      EXPECT_EQ(std::memcmp(&points[i].value, &kept[i].value, sizeof(double)), 0) << i;
    }
  }
}

TEST_F(TransientTest, EachCaseGetsItsSteppedValuesAndTemperature) {
  UseCaseTemperatureFixture();
  doc.fields[3] = "50,27,23";  // final, start, step
  doc.stepCases = 2;
  doc.steppedLower = {1e3, 3e3};
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(g_caseTemperatures, (std::vector<double>{27, 27, 50, 50}));
  EXPECT_EQ(g_modelChecks, 4);
  // V(2) = lower / (upper + lower), upper = 1k at 27 and 1.23k at 50.
  const double expected[4] = {0.5, 0.75, 1 / 2.23, 3 / 4.23};
  for (int branch = 0; branch < 4; ++branch) {
    const std::vector<Point> p = PointsOf(branch);
    ASSERT_FALSE(p.empty()) << branch;
    EXPECT_NEAR(p.back().value, expected[branch], 1e-9) << branch;
  }
}

// The stepping walk drives the run: the lower divider resistor stepped
// 1k..5k by 2k, nested in two temperatures, then put back.
TEST_F(TransientTest, SteppedResistorAndTemperatureCases) {
  ScopedServicesReset services;
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  UseCaseTemperatureFixture();
  auto* lower = static_cast<TestConductance*>(CDeviceHeader::Next(t.families[kFamResistor].First()));
  const double original = lower->value;
  SteppingHooks().findTarget = [lower](CThread&, const CStepping& r) {
    SteppingTarget target;
    if (r.lookupName == "R2") target.value = &lower->value;
    return target;
  };
  CStepping records[1];
  records[0].ParseDesignation("R2");
  records[0].fromText = "1k";
  records[0].toText = "5k";
  records[0].stepText = "2k";
  SteppingTable table{records};
  ASSERT_EQ(SetupSteps(table, t, 0), 0);
  ASSERT_EQ(SaveSteppedOriginals(table, t, 0), 0);
  doc.stepping = &table;
  doc.stepCases = table.stepCases;
  doc.fields[3] = "50,27,23";
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(g_caseTemperatures, (std::vector<double>{27, 27, 27, 50, 50, 50}));
  // V(2) = lower / (upper + lower), upper = 1k at 27 and 1.23k at 50.
  const double expected[6] = {0.5, 0.75, 5 / 6.0, 1 / 2.23, 3 / 4.23, 5 / 6.23};
  for (int branch = 0; branch < 6; ++branch) {
    const std::vector<Point> p = PointsOf(branch);
    ASSERT_FALSE(p.empty()) << branch;
    EXPECT_NEAR(p.back().value, expected[branch], 1e-9) << branch;
  }
  ASSERT_EQ(RestoreSteppedValues(table, t, 0), 0);
  EXPECT_EQ(lower->value, original);
  SteppingHooks() = {};
}

TEST_F(TransientTest, AFailedCasePreparationIsTheRunsCode) {
  doc.failPreparation = kErrOutOfMemory;
  EXPECT_EQ(Transient(doc), kErrOutOfMemory);
  EXPECT_TRUE(points.empty());
}

// An RC charging curve (V1 1 0 1, R 1k, C 1u as a state) is not needed:
// the predictor's extrapolation is checked on the vectors themselves.
TEST_F(TransientTest, PredictorExtrapolatesTheLastTwoAcceptedPoints) {
  t.solution = {0, 1, 2, 4};
  t.acceptedSolution[0] = {0, 1, 2, 4};  // at Told
  t.acceptedSolution[1] = {0, 1, 1, 5};  // one previous step (2 us) before
  t.stepSizes[1] = 2e-6;
  t.dt = 1e-6;
  PredictSolution(t);
  EXPECT_EQ(t.solution, (std::vector<double>{0, 1, 2.5, 3.5}));
  // Without a previous step nothing is predicted.
  t.stepSizes[1] = 0;
  t.solution = {0, 1, 2, 4};
  PredictSolution(t);
  EXPECT_EQ(t.solution, (std::vector<double>{0, 1, 2, 4}));
}

TEST_F(TransientTest, ReplayOutputsTheSavedPointsWithoutSolving) {
  CCTDoc* circuit = NewCTDocument(2);
  ASSERT_NE(circuit, nullptr);
  const testing::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Dir();
  circuit->pathName = (folder / "divider.cir").string();
  doc.ownerDoc = circuit;
  doc.stateMode = 1;
  doc.fields[2] = "11";
  ASSERT_EQ(Transient(doc), 0);
  const std::vector<Point> saved = points;
  ASSERT_GE(saved.size(), 11u);

  points.clear();
  doc.stateMode = 2;
  int newtonStarts = 0;
  static int* starts = nullptr;
  starts = &newtonStarts;
  SolveHooks().newtonStarts = [](CThread&) { ++*starts; };
  // The replayed points come from the file, not from the circuit.
  static_cast<TestConductance*>(t.families[kFamResistor].First())->value = 3e3;
  ASSERT_EQ(Transient(doc), 0);
  EXPECT_EQ(newtonStarts, 0);
  ASSERT_EQ(points.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i].time, saved[i].time) << i;
    EXPECT_DOUBLE_EQ(points[i].value, saved[i].value) << i;
  }
  doc.ownerDoc = nullptr;
  delete circuit;
}

}  // namespace
}  // namespace orvx::testing
