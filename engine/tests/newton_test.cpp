// The Newton loop, its convergence tests and failure list, the factor-and-
// solve step and the step limiting of the device models.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/devices/modes.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

// V1 = 1 V (1-0), R1 1k (1-2), R2 1k (2-0), E1 = 10·V(2) at node 3, RL 1k.
class FiveUnknowns : public SolveTest {
 protected:
  void Build() {
    v1 = V(1, 0, 1);
    R(1, 2, 1e3);
    R(2, 0, 1e3);
    e1 = Dependent(28, 2, 0, 3, 0, 10);
    R(3, 0, 1e3);
  }
  TestVoltageSource* v1 = nullptr;
  CDependentSourceRecord* e1 = nullptr;
};

TEST_F(FiveUnknowns, OperatingPointConvergesOnTheThirdLoad) {
  Build();
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  ASSERT_EQ(SetUpOperatingPoint(3), 0);
  EXPECT_EQ(t.equationCount, 5);
  EXPECT_EQ(v1->branch, 4);
  EXPECT_EQ(e1->branch, 5);
  const int loadsBefore = v1->loads;
  ASSERT_EQ(t.iter8(100, 0), 0);
  Services::SetStatus(nullptr);
  EXPECT_EQ(t.iteration, 3);
  EXPECT_EQ(v1->loads - loadsBefore, 3);
  EXPECT_EQ(t.totalIterations, 2);  // two solves
  EXPECT_DOUBLE_EQ(NodeVoltage(t, 1), 1.0);
  EXPECT_DOUBLE_EQ(NodeVoltage(t, 2), 0.5);
  EXPECT_DOUBLE_EQ(NodeVoltage(t, 3), 5.0);
  // Branch currents flow into the + terminal of each source.
  EXPECT_DOUBLE_EQ(NodeVoltage(t, 4), -0.5e-3);
  EXPECT_DOUBLE_EQ(NodeVoltage(t, 5), -5e-3);
  EXPECT_EQ(NodeVoltage(t, 0), 0);
  ASSERT_EQ(status.prompts.size(), 3u);
  EXPECT_EQ(status.prompts[0], "Operating point, iteration 0");
  EXPECT_EQ(status.prompts[2], "Operating point, iteration 2");
}

TEST_F(FiveUnknowns, AgreesWithTheReferenceSimulator) {
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice is not installed";
  const std::map<std::string, double> ref = RunReferenceSimulator(
      "five unknowns\n"
      "V1 1 0 DC 1\nR1 1 2 1k\nR2 2 0 1k\nE1 3 0 2 0 10\nRL 3 0 1k\n.op\n.end\n");
  Build();
  ASSERT_EQ(SetUpOperatingPoint(3), 0);
  ASSERT_EQ(t.iter8(100, 0), 0);
  const std::pair<const char*, int> unknowns[] = {
      {"v(1)", 1}, {"v(2)", 2}, {"v(3)", 3}, {"i(v1)", 4}, {"i(e1)", 5}};
  for (auto [name, index] : unknowns) {
    ASSERT_TRUE(ref.count(name)) << name;
    EXPECT_NEAR(NodeVoltage(t, index), ref.at(name), 1e-9 * std::fabs(ref.at(name))) << name;
  }
}

// F, G and H outputs against hand values: each drives RL = 1k from the
// current or voltage of the divider V1, R1, R2.
TEST_F(SolveTest, ControlledSourcesOfEveryKindSolve) {
  struct Case {
    int kind;
    double gain;
    double expected;  // V(3)
  };
  // The F and H sense branch sits between nodes 2 and 4, with R2 from 4 to
  // ground; the divider current is 0.5 mA.
  const Case cases[] = {{26, 2e-3, -1.0}, {27, 3, -1.5}, {28, 10, 5.0}, {29, 2e3, 1.0}};
  for (const Case& c : cases) {
    CThread fresh;
    SolveOptions(fresh.options);
    auto add = [&fresh](int family, CDevice* d) {
      d->header = &fresh.families[family];
      fresh.families[family].AddDevice(d);
    };
    auto r = [&](int a, int b, double value) {
      auto* x = new TestConductance;
      x->node1 = a;
      x->node2 = b;
      x->value = value;
      add(kFamResistor, x);
    };
    auto* source = new TestVoltageSource;
    source->node1 = 1;
    source->value = 1;
    add(kFamSpiceSource, source);
    r(1, 2, 1e3);
    r(4, 0, 1e3);
    r(3, 0, 1e3);
    auto* d = new CDependentSourceRecord;
    d->recordKind = c.kind;
    const bool currentControlled = c.kind == 27 || c.kind == 29;
    d->controlPlus = 2;
    d->controlMinus = currentControlled ? 4 : 0;
    d->outputPlus = 3;
    d->outputMinus = 0;
    d->gain = c.gain;
    add(kFamDependentSource, d);
    if (!currentControlled) r(2, 4, 1e-3);  // keeps the divider for G and E
    fresh.nodeCount = 4;
    fresh.operatingPoint = 1;
    fresh.analysisMode = kModeDc;
    ASSERT_EQ(fresh.SetUp(1, &fresh.dcMatrix[0], &fresh.elementHandles), 0) << c.kind;
    fresh.initMode = kInitFloat;
    ASSERT_EQ(fresh.iter8(100, 0), 0) << c.kind;
    EXPECT_NEAR(NodeVoltage(fresh, 3), c.expected, 1e-6 * std::fabs(c.expected)) << "kind " << c.kind;
  }
}

TEST_F(SolveTest, JunctionLimitedDiodeReachesTheOperatingPoint) {
  // 5 V through 1 kΩ into a diode: solve Is·(exp(v/Vt)-1) = (5-v)/1k by
  // bisection for the reference.
  V(1, 0, 5);
  R(1, 2, 1e3);
  auto* diode = new TestDiode;
  diode->node1 = 2;
  Add(kFamDiode, diode);
  ASSERT_EQ(SetUpOperatingPoint(2), 0);
  ASSERT_EQ(t.iter8(100, 0), 0);
  double lo = 0, hi = 1;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (1e-14 * (std::exp(mid / kDiodeVt) - 1) - (5 - mid) / 1e3 > 0 ? hi : lo) = mid;
  }
  EXPECT_NEAR(NodeVoltage(t, 2), lo, 1e-5);
  EXPECT_GT(t.iteration, 3);
}

TEST_F(SolveTest, TheIterationLimitFailsOnlyTheOperatingPoint) {
  R(1, 0, 1e3)->stubborn = true;
  V(1, 0, 1);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  EXPECT_EQ(t.iter8(5, 0), kErrIterationLimit);
  EXPECT_EQ(t.iterationLimit, 1);
  EXPECT_EQ(t.iteration, 5);

  t.operatingPoint = 0;
  t.analysisMode = kModeTransient;
  EXPECT_EQ(t.iter8(5, 0), 0);
  EXPECT_EQ(t.iterationLimit, 1);
}

TEST_F(SolveTest, TransientConvergesOnTheFirstLoadWithoutFailures) {
  R(1, 0, 1e3);
  V(1, 0, 1);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  t.operatingPoint = 0;
  t.analysisMode = kModeTransient;
  EXPECT_EQ(t.iter8(5, 0), 0);
  EXPECT_EQ(t.iteration, 1);
}

TEST_F(SolveTest, AnAcTypeAnalysisWithoutIterationLoadsOnce) {
  V(1, 0, 1);
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  t.operatingPoint = 0;
  t.analysisMode = kModeAc;
  t.analysisKind = kAnalysisAC;
  t.acIteration = 0;
  EXPECT_EQ(t.iter8(100, 0), 0);
  EXPECT_EQ(t.iteration, 1);
  EXPECT_EQ(t.totalIterations, 0);
  EXPECT_EQ(NodeVoltage(t, 1), 0);  // nothing solved
}

TEST_F(SolveTest, EscAndTheStopFlagEndTheLoop) {
  V(1, 0, 1);
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  RunKeyboard().lastKey.store(kKeyEscape);
  EXPECT_EQ(t.iter8(100, 0), kErrUserStop);
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  ResetRunKeyboard();
  RunKeyboard().stopFlag.store(1);
  EXPECT_EQ(t.iter8(100, 0), kErrUserStop);
  EXPECT_EQ(t.iteration, 0);
}

TEST_F(SolveTest, ASingularMatrixEndsTheLoop) {
  R(1, 2, 1e3);  // nothing ties the two nodes to ground
  ASSERT_EQ(SetUpOperatingPoint(2), 0);
  EXPECT_EQ(t.iter8(100, 0), kErrSingularMatrix);
}

// A ring of 60 transconductances, each node held to ground by 1e-12 S
// alone and node 1 fed from 1 V through 1k. Its solution is plain (node 60
// carries the 1 mA of node 1 through the ring's last gain: 1 V; the nodes
// before it fall by 1e-9 per stage), but a pivot order chosen while the
// gains were 0 takes the tiny diagonals as pivots, whose factors grow by
// 1e9 per stage past the double range.
TEST_F(SolveTest, ASolveThatOverflowsIsDoneAgainInANewPivotOrder) {
  constexpr int kStages = 60;
  std::vector<CDependentSourceRecord*> gains;
  for (int i = 1; i <= kStages; ++i) {
    R(i, 0, 1e12);
    gains.push_back(Dependent(26, i == 1 ? kStages : i - 1, 0, i, 0, 0));
  }
  V(kStages + 1, 0, 1);
  R(kStages + 1, 1, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(kStages + 1), 0);
  ASSERT_EQ(t.iter8(100, 0), 0);  // orders the matrix with the gains at 0
  for (CDependentSourceRecord* g : gains) g->gain = 1e-3;
  ASSERT_EQ(t.iter8(100, 0), 0);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
  EXPECT_EQ(GetMathError(&t), 0);
  EXPECT_NEAR(std::fabs(NodeVoltage(t, kStages)), 1.0, 1e-6);
  for (int i = 1; i < kStages; ++i) EXPECT_LT(std::fabs(NodeVoltage(t, i)), 1e-6) << i;
}

// A solution beyond the double range (1e300 V amplified by 1e10) has no
// pivot order that helps: the loop ends as for a singular matrix, a
// convergence failure, and leaves no overflow pending for the run.
TEST_F(SolveTest, ASolveThatOverflowsInEveryOrderEndsAsASingularMatrix) {
  V(1, 0, 1e300);
  Dependent(28, 1, 0, 2, 0, 1e10);
  R(2, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(2), 0);
  EXPECT_EQ(t.iter8(100, 0), kErrSingularMatrix);
  EXPECT_EQ(std::fetestexcept(FE_OVERFLOW), 0);
  EXPECT_EQ(GetMathError(&t), 0);
}

TEST_F(SolveTest, AMovingNodeIsListedWithItsPreviousValue) {
  V(1, 0, 1)->ramped = true;  // 1 V more at every load
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  EXPECT_EQ(t.iter8(3, 0), kErrIterationLimit);
  ASSERT_EQ(t.failureCount, 1);
  EXPECT_EQ(t.failures[0].kind, kFailNode);
  EXPECT_EQ(t.failures[0].node, 1);
  // The node was found moving after the second solve; it is listed with
  // the first solve's value, not the second's.
  EXPECT_DOUBLE_EQ(t.failures[0].value, NodeVoltage(t, 1) - 1);
}

int ThrowingLoad(CDeviceHeader&) { throw CMathErrorStr("#Ecrash", kErrAccessViolation, 0); }

TEST_F(SolveTest, ACrashInALoadCarriesTheCallersOnItsStack) {
  V(1, 0, 1);
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  RegisterFamilyOperations(kFamResistor, {nullptr, nullptr, ThrowingLoad, ConductanceSetup});
  try {
    t.iter8(10, 0);
    FAIL() << "no exception";
  } catch (const CMathErrorStr& e) {
    EXPECT_NE(e.text.find("\tCThread::Devices\n\tCThread::iter8\n"), std::string::npos) << e.text;
  }
  t.matrixReady = 0;
  try {
    t.SetUp(0, &t.dcMatrix[0], &t.elementHandles);
    FAIL() << "no exception";
  } catch (const CMathErrorStr& e) {
    EXPECT_NE(e.text.find("\tCThread::Devices\n\tCThread::SetUp\n"), std::string::npos) << e.text;
  }
}

TEST_F(SolveTest, TheFailureListHoldsTwentyRecords) {
  t.time = 2.5;
  for (int i = 0; i < 21; ++i) t.RecordDeviceFailure(nullptr, 6, i);
  EXPECT_EQ(t.failureCount, 20);
  EXPECT_EQ(t.failures[19].value, 19);
  EXPECT_EQ(t.failureTime, 2.5);
  t.RecordNodeFailure(3, 1.5);
  EXPECT_EQ(t.failureCount, 20);
}

TEST_F(SolveTest, ConvergenceTestsUseTheirTolerances) {
  t.DeriveTolerances();  // RELTOL 1e-3, VNTOL 1e-6, ABSTOL 1e-12
  struct Case {
    double a, b;
    int node, current, voltageConverged, currentConverged;
  };
  const Case cases[] = {
      {1.0, 1.0005, 0, 0, 1, 1},  // within RELTOL·max
      {1.0, 1.0011, 1, 1, 0, 0},  // beyond it
      {0.0, 5e-7, 0, 1, 1, 0},    // within VNTOL only
      {0.0, 5e-13, 0, 0, 1, 1},   // within ABSTOL
  };
  for (const Case& c : cases) {
    t.nonConverged = 0;
    EXPECT_EQ(t.TestNodeConvergence(c.a, c.b), c.node) << c.a << " " << c.b;
    EXPECT_EQ(t.TestCurrentConvergence(c.a, c.b), c.current) << c.a << " " << c.b;
    EXPECT_EQ(t.nonConverged, c.node + c.current);
    EXPECT_EQ(t.VoltageConverged(c.a, c.b), c.voltageConverged);
    EXPECT_EQ(t.CurrentConverged(c.a, c.b), c.currentConverged);
  }
  double stored = 1;
  t.nonConverged = 0;
  EXPECT_EQ(t.TestAndStoreValue(1.0 + 1e-4, stored), 0);
  EXPECT_EQ(stored, 1.0 + 1e-4);
  EXPECT_EQ(t.TestAndStoreValue(2, stored), 1);
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(t.nonConverged, 1);
}

TEST_F(SolveTest, ASolveWithoutSetUpIsRefusedWithACode) {
  t.nodeCount = 2;  // nodes, but neither matrix nor vectors
  EXPECT_EQ(t.iter8(10, 0), kErrInvalidArgument);
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  t.nodeCount = 3;  // more nodes than the set-up numbered
  EXPECT_EQ(t.iter8(10, 0), kErrInvalidArgument);
  t.nodeCount = 1;
  EXPECT_EQ(t.iter8(10, 0), 0);
}

// Several contexts set up and solve at once, one per thread, as the run
// threads of a stepped analysis do; the thread sanitizer build watches the
// shared tables they read.
TEST_F(SolveTest, ContextsSetUpAndSolveInParallel) {
  auto solveDivider = [](int threadIndex, double gain, double* out) {
    CThread c;
    c.threadIndex = threadIndex;  // each run context has math-error records of its own
    SolveOptions(c.options);
    auto add = [&c](int family, CDevice* d) {
      d->header = &c.families[family];
      c.families[family].AddDevice(d);
    };
    auto* source = new TestVoltageSource;
    source->node1 = 1;
    source->value = 1;
    add(kFamSpiceSource, source);
    for (auto [a, b] : {std::pair{1, 2}, {2, 0}, {3, 0}}) {
      auto* r = new TestConductance;
      r->node1 = a;
      r->node2 = b;
      r->value = r->nominalValue = 1e3;
      add(kFamResistor, r);
    }
    auto* e = new CDependentSourceRecord;  // the fixture's fixed-gain source
    e->recordKind = 28;
    e->controlPlus = 2;
    e->outputPlus = 3;
    e->gain = gain;
    add(kFamDependentSource, e);
    c.nodeCount = 3;
    c.operatingPoint = 1;
    c.analysisMode = kModeDc;
    *out = -1;
    if (c.SetUp(1, &c.dcMatrix[0], &c.elementHandles) == 0 && c.iter8(100, 0) == 0) *out = c.solution[3];
  };
  for (int round = 0; round < 10; ++round) {
    double first = 0, second = 0;
    std::thread a(solveDivider, 1, 10.0, &first);
    std::thread b(solveDivider, 2, 4.0, &second);
    a.join();
    b.join();
    EXPECT_DOUBLE_EQ(first, 5.0);
    EXPECT_DOUBLE_EQ(second, 2.0);
  }
}

// Stopping a context's worker ends the solve it is in at the next
// iteration, and stops no other run thread.
TEST_F(SolveTest, StoppingAWorkerEndsItsSolve) {
  static std::atomic<bool> started;
  started = false;
  const auto savedStarts = SolveHooks().newtonStarts;
  SolveHooks().newtonStarts = [](CThread&) { started = true; };
  auto* c = new CThread;
  SolveOptions(c->options);
  auto* r = new TestConductance;  // never converges
  r->node1 = 1;
  r->value = r->nominalValue = 1e3;
  r->stubborn = true;
  r->header = &c->families[kFamResistor];
  c->families[kFamResistor].AddDevice(r);
  c->nodeCount = 1;
  c->operatingPoint = 1;
  c->analysisMode = kModeDc;
  ASSERT_EQ(c->SetUp(1, &c->dcMatrix[0], &c->elementHandles), 0);
  constexpr int kLimit = 1000000;
  std::atomic<int> code{-1};
  std::atomic<int> iterations{-1};
  ASSERT_TRUE(c->CreateWorker([c, &code, &iterations] {
    code = c->iter8(kLimit, 0);
    iterations = c->iteration;
  }));
  c->worker->Resume();
  while (!started) std::this_thread::yield();
  c->StopWorker();
  EXPECT_EQ(code.load(), kErrUserStop);
  EXPECT_LT(iterations.load(), kLimit);
  EXPECT_EQ(RunKeyboard().stopFlag.load(), 0);  // the other run threads go on
  delete c;
  SolveHooks().newtonStarts = savedStarts;
}

TEST(StepLimiting, JunctionStepAgainstHandValues) {
  const double vt = 0.025, vcrit = 0.6;
  struct Case {
    double newValue, oldValue, expected;
    int flag;
  };
  const Case cases[] = {
      {0.9, 0.7, 0.7 + vt * std::log(1 + 0.2 / vt), 1},  // old > 0
      {0.9, -0.2, vt * std::log(0.9 / vt), 1},           // old <= 0
      {0.9, 0.0, vt * std::log(0.9 / vt), 1},
      {0.72, 0.7, 0.72, 0},  // step within 2 Vt
      {0.5, 0.0, 0.5, 0},    // below Vcrit
  };
  for (const Case& c : cases) {
    int flag = -1;
    EXPECT_DOUBLE_EQ(LimitJunctionStep(c.newValue, c.oldValue, vt, vcrit, &flag), c.expected)
        << c.newValue << " from " << c.oldValue;
    EXPECT_EQ(flag, c.flag);
    double inPlace = c.newValue;
    int kept = 7;
    LimitJunctionVoltage(inPlace, c.oldValue, vt, vcrit, &kept);
    EXPECT_DOUBLE_EQ(inPlace, c.expected);
    EXPECT_EQ(kept, c.flag ? 7 : 0);  // only ever cleared
  }
}

TEST(StepLimiting, DrainVoltageAgainstHandValues) {
  struct Case {
    double newValue, oldValue, expected;
  };
  const Case cases[] = {
      {20, 4, 14},               // increase from above 3.5: at most 3·old + 2
      {10, 4, 10},   {1, 4, 2},  // decrease below 3.5: at least 2
      {3.6, 5, 3.6},             // decrease staying above 3.5
      {6, 1, 4},                 // increase from below 3.5: at most 4
      {-3, 1, -0.5},             // decrease from below 3.5: at least -0.5
      {0.5, 1, 0.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(LimitDrainVoltage(c.newValue, c.oldValue), c.expected)
        << c.newValue << " from " << c.oldValue;
}

// The limits' own lesser and greater give what the library's fmin and fmax
// give, bit for bit, for every pair of a table of ordinary and special values
// (zeros of opposite sign aside: either sign is a valid result there, and an
// unoptimised and an optimised build of this test differ on it).
TEST(StepLimiting, LesserAndGreaterAreTheLibrarysMinimumAndMaximum) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double values[] = {-inf, -4.0, -0.5, -1e-300, -0.0, 0.0, 1e-300, 2.0, 3.5, 4.0, inf, nan};
  auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (double a : values) {
    for (double b : values) {
      if (a == 0 && b == 0 && std::signbit(a) != std::signbit(b)) continue;
      const double lesser = LesserOf(a, b), greater = GreaterOf(a, b);
      const double fmin = std::fmin(a, b), fmax = std::fmax(a, b);
      if (std::isnan(fmin)) EXPECT_TRUE(std::isnan(lesser)) << a << " " << b;
      else EXPECT_EQ(bits(lesser), bits(fmin)) << a << " " << b;
      if (std::isnan(fmax)) EXPECT_TRUE(std::isnan(greater)) << a << " " << b;
      else EXPECT_EQ(bits(greater), bits(fmax)) << a << " " << b;
    }
  }
}

TEST(StepLimiting, FetAgainstHandValues) {
  const double vto = 1;
  struct Case {
    double newValue, oldValue, expected;
  };
  // On (old >= 4.5): hi = |2(old-1)|+2, lo = hi/2+2. For old = 6: hi 12, lo 8.
  // Off (old < 1): for old = -2: hi 8, lo 6.
  const Case cases[] = {
      {5, 6, 5},      {4.6, 14, 4.6},  // decrease staying on
      {0, 6, 3},                       // decrease leaving on: at least Vto + 2
      {30, 6, 18},    {8, 6, 8},       // increase limited to hi
      {-3, 2, 0.5},   {0.7, 2, 0.7},   // middle: at least Vto - 0.5
      {9, 2, 5},      {4, 2, 4},       // middle: at most Vto + 4
      {-20, -2, -10}, {-5, -2, -5},    // off: decrease limited to hi
      {3, -2, 1.5},                    // off: increase past Vto + 0.5
      {1.2, -6, 1.2},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(FetLimit(c.newValue, c.oldValue, vto), c.expected)
        << c.newValue << " from " << c.oldValue;
    double inPlace = c.newValue;
    FetLimitInPlace(inPlace, c.oldValue, vto);
    EXPECT_DOUBLE_EQ(inPlace, c.expected);
  }
}

}  // namespace
}  // namespace orvx::testing
