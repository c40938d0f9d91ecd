#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/op/op_methods.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx {
namespace {

using testing::ConductanceLoad;
using testing::TestDiode;
using testing::TestVoltageSource;

// Newton solves are counted as they start; a script decides which of them
// cannot converge (the conductances then report non-convergence at every
// load).
int g_calls = 0;
std::function<bool(const CThread&, int call)> g_fails;
std::vector<int> g_passStarts;  // the solve count at every prepared starting point

int ScriptedConductanceLoad(CDeviceHeader& h) {
  const int code = ConductanceLoad(h);
  if (g_fails && g_fails(*h.owner, g_calls)) ++h.owner->nonConverged;
  return code;
}

// The source scaled by the source factor, as every independent source is.
int ScaledSourceLoad(CDeviceHeader& h) {
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<TestVoltageSource*>(d);
    h.owner->StampVoltageSource(r->branch, r->value * h.owner->sourceFactor);
  }
  return 0;
}

class StatusShown final : public IRunHost {
 public:
  bool StatusBarShown() override { return true; }
};

class engine_op_methods : public testing::SolveTest {
 protected:
  void SetUp() override {
    testing::SolveTest::SetUp();
    RegisterFamilyOperations(kFamResistor,
                             {nullptr, nullptr, ScriptedConductanceLoad, testing::ConductanceSetup});
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, ScaledSourceLoad, testing::SourceSetup});
    g_calls = 0;
    g_fails = nullptr;
    g_passStarts.clear();
    SolveHooks().newtonStarts = [](CThread&) { ++g_calls; };
    SolveHooks().prepareStartingPoint = [](CThread&) {
      g_passStarts.push_back(g_calls);
      return 0;
    };
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    t.ownerDocument = doc;
    t.runPlotDocument = &plot;
    t.options.ITL1 = 10;
    t.options.ITL2 = 10;
    t.options.ITL4 = 10;
    t.savedGmin = t.options.GMIN;
    t.sourceFactor = 1;
    t.operatingPoint = 1;
    t.analysisMode = 1;
    ResetOperatingPointAttempts();
    OPState().retrySetting = 1;
    OPState().timingMode = 0;
    SetRunHost(&host);
    Services::SetStatus(&status);
  }
  void TearDown() override {
    SolveHooks().newtonStarts = nullptr;
    SolveHooks().prepareStartingPoint = nullptr;
    g_fails = nullptr;
    SetRunHost(nullptr);
    t.ownerDocument = nullptr;
    t.runPlotDocument = nullptr;
    delete doc;
    OPState().timingMode = 0;
    ResetOperatingPointAttempts();
    testing::SolveTest::TearDown();
  }
  void Order(std::initializer_list<int> methods) {
    OPMethodsRecord& record = doc->opMethods[t.analysisKind];
    int i = 0;
    for (int m : methods) record.order[i++] = m;
    for (; i < kOPMethodCount; ++i) record.order[i] = -1;
  }
  // 1 V through two 1 kOhm resistors: node 2 at 0.5 V.
  void Divider() {
    V(1, 0, 1.0);
    R(1, 2, 1000);
    R(2, 0, 1000);
    t.nodeCount = 2;
  }
  // 5 V through 1 kOhm into a diode.
  TestDiode* DiodeCircuit() {
    V(1, 0, 5.0);
    R(1, 2, 1000);
    auto* d = new TestDiode;
    d->node1 = 2;
    d->node2 = 0;
    Add(kFamDiode, d);
    t.nodeCount = 2;
    return d;
  }
  // The output lines, without the indent and line ends of the numeric output.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < t.textOutput.size()) {
      std::size_t end = t.textOutput.find("\r\n", at);
      if (end == std::string::npos) end = t.textOutput.size();
      lines.push_back(t.textOutput.substr(at + 4, end - at - 4));
      at = end + 2;
    }
    return lines;
  }
  std::string Line(const char* format, auto... values) const {
    char buffer[200];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
  }
  int Fillins() const { return t.dcMatrix[0] ? t.dcMatrix[0]->fillinCount : 0; }

  CCTDoc* doc = nullptr;
  CG2DDoc plot;
  StatusShown host;
  doubles::RecordingStatus status;
  ScopedServicesReset reset;
};

constexpr double kDiodeVoltage = 0.6925436331805306;  // (5 - v)/1000 = 1e-14 (exp(v/0.025852) - 1)

TEST(engine_op_names, MethodNames) {
  const char* names[] = {"Standard Newton-Raphson", "Source Stepping", "Diagonal Gmin Stepping",
                         "Junction Gmin Stepping", "Pseudo Transient"};
  for (int m = 0; m < kOPMethodCount; ++m) EXPECT_STREQ(OPMethodName(m), names[m]);
  EXPECT_STREQ(OPMethodName(5), "");
}

TEST_F(engine_op_methods, LinearCircuitNeedsOnlyNewton) {
  Divider();
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), 0);
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{
                "Phase 1: Solving for the operating point...\n",
                Line("Phase 1: Standard Newton-Raphson. Succeeded. Iterations =    3 Fillins = %3d\n",
                     Fillins())}));
  EXPECT_DOUBLE_EQ(t.solution[2], 0.5);
  EXPECT_EQ(t.methodSucceeded[kMethodNewtonRaphson], 1);
  ASSERT_GE(status.prompts.size(), 2u);
  EXPECT_EQ(status.prompts[1], "Preparing the DC analysis matrix.\n");
}

TEST_F(engine_op_methods, RetryLadder) {
  Divider();
  g_fails = [](const CThread&, int) { return true; };
  Order({kMethodNewtonRaphson});
  t.transientRetry = 1;
  struct Step {
    int retry;
    int itl1;
    double pivrel;
    int phase;
  };
  // Attempt 1 asks for a retry; attempt 2 tightens; a third failure is final.
  for (const Step& s : {Step{1, 10, 1e-3, 1}, Step{1, 250, 1.0, 2}, Step{0, 250, 1.0, 3}}) {
    SCOPED_TRACE(s.phase);
    t.textOutput.clear();
    int retry = 0;
    EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
    EXPECT_EQ(retry, s.retry);
    EXPECT_EQ(t.options.ITL1, s.itl1);
    EXPECT_EQ(t.options.PIVREL, s.pivrel);
    EXPECT_EQ(Lines().front(), Line("Phase %d: Solving for the operating point...\n", s.phase));
  }
  EXPECT_EQ(t.retryFlag, 1);
  EXPECT_EQ(t.options.ITL4, 50);
  EXPECT_EQ(OPState().tightenedLevel.load(), 2);

  // DC sweeps always retry, print no solving line and the Newton solve uses ITL2.
  t.textOutput.clear();
  t.dcSweepMode = 1;
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(retry, 1);
  EXPECT_TRUE(t.textOutput.empty());
  EXPECT_EQ(t.iteration, 10);

  // Without the retry setting the failure is returned as it is.
  t.dcSweepMode = 0;
  OPState().retrySetting = 0;
  ResetOperatingPointAttempts();
  retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(OPState().attempt.load(), 1);
}

TEST_F(engine_op_methods, DiagonalGminPassesDoubleUntilOneSucceeds) {
  TestDiode* d = DiodeCircuit();
  // Newton fails, then the last solve of the 21 and of the 41 fail.
  g_fails = [](const CThread&, int call) { return call == 1 || call == 22 || call == 63; };
  Order({kMethodNewtonRaphson, kMethodDiagonalGmin});
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), 0);
  // Newton's start, the method's own start, then one per pass.
  ASSERT_EQ(g_passStarts.size(), 5u);
  EXPECT_EQ(g_passStarts[3] - g_passStarts[2], 21);
  EXPECT_EQ(g_passStarts[4] - g_passStarts[3], 41);
  EXPECT_EQ(g_calls - g_passStarts[4], 81 + 1);  // and the verification
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], Line("Phase 1: Diagonal Gmin stepping.  Succeeded. Iterations = %4d Fillins = %3d\n",
                           t.methodIterations[kMethodDiagonalGmin], Fillins()));
  EXPECT_NEAR(d->vd, kDiodeVoltage, 1e-6);
  EXPECT_NEAR(t.solution[2], kDiodeVoltage, 1e-6);
  EXPECT_EQ(t.diagonalGmin, 0);
  EXPECT_EQ(t.iterationLimit, 0);
}

TEST_F(engine_op_methods, GminLinesNameTheFailure) {
  DiodeCircuit();
  Order({kMethodNewtonRaphson, kMethodDiagonalGmin});
  // Every pass fails at its second solve (the fixed-ratio method makes 1 +
  // 7 x 2 solves), then nothing converges: the last failing diagonal Gmin
  // is 1e-12 x 1e20 / 1e20^(1/1280); the adaptive method fails at its first
  // Gmin of 10 and then steps above it.
  g_fails = [](const CThread&, int call) { return call == 1 || call >= 16 || call % 2 == 1; };
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("Phase 1: Diagonal Gmin stepping.  Failed.    Iterations = "), std::string::npos);
  EXPECT_NE(lines[2].find(" Gmin = 9.64662e+07\n"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("Phase 1: Diagonal Gmin stepping2. Failed.    Iterations = "), std::string::npos);
  EXPECT_NE(lines[3].find(" Gmin = 10\n"), std::string::npos) << lines[3];

  // Only the verification fails: the fixed-ratio line says so; the adaptive
  // method then succeeds.
  ResetOperatingPointAttempts();
  t.textOutput.clear();
  g_calls = 0;
  g_fails = [](const CThread&, int call) { return call == 1 || call == 23; };
  EXPECT_EQ(t.OPMethod(&retry), 0);
  lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("Failed.    Iterations = "), std::string::npos);
  EXPECT_NE(lines[2].find(" (Failed Verify)\n"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("Phase 1: Diagonal Gmin stepping2. Succeeded. Iterations = "), std::string::npos);

  // With the check bypassed the fixed-ratio method reports success whatever
  // its solves gave.
  ResetOperatingPointAttempts();
  t.textOutput.clear();
  g_calls = 0;
  t.options.BYPASS_OP_CHECK = 1;
  g_fails = [](const CThread&, int) { return true; };
  EXPECT_EQ(t.OPMethod(&retry), 0);
  lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[2].find("Phase 1: Diagonal Gmin stepping.  Succeeded."), std::string::npos);
}

TEST_F(engine_op_methods, JunctionGminSteppingRestoresGmin) {
  TestDiode* d = DiodeCircuit();
  Order({kMethodNewtonRaphson, kMethodJunctionGmin});
  t.options.ITL1 = 100;  // the first pass converges from its start
  std::vector<double> gmins;
  g_fails = [&gmins](const CThread& c, int call) {
    if (gmins.empty() || gmins.back() != c.options.GMIN) gmins.push_back(c.options.GMIN);
    return call == 1;
  };
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), 0);
  // 1e-12 x 1e10 first, then down by 1e10^(1/5) = 100 to the saved GMIN.
  ASSERT_EQ(gmins.size(), 7u);
  EXPECT_EQ(gmins[6], 1e-12);
  EXPECT_DOUBLE_EQ(gmins[1], 1e-12 * std::pow(std::pow(1e10, 0.2), 5));
  EXPECT_NEAR(gmins[2] / gmins[1], std::pow(1e10, -0.2), 1e-12);
  EXPECT_EQ(t.options.GMIN, 1e-12);
  EXPECT_NE(Lines()[2].find("Phase 1: Junction Gmin stepping.  Succeeded. Iterations = "), std::string::npos);
  EXPECT_NEAR(d->vd, kDiodeVoltage, 1e-6);

  // Both fixed-ratio passes fail at their first solve (1e-2 both times);
  // the adaptive method starts at 10 and grows its step fourfold after
  // every success: 10, 10/8, 10/8/32 ...
  ResetOperatingPointAttempts();
  t.textOutput.clear();
  g_calls = 0;
  gmins.clear();
  g_fails = [&gmins](const CThread& c, int call) {
    if (gmins.empty() || gmins.back() != c.options.GMIN) gmins.push_back(c.options.GMIN);
    return call <= 3;
  };
  EXPECT_EQ(t.OPMethod(&retry), 0);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find("Phase 1: Junction Gmin stepping.  Failed.    Iterations = "), std::string::npos);
  EXPECT_NE(lines[2].find(" Gmin = 0.01\n"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("Phase 1: Junction Gmin stepping2. Succeeded. Iterations = "), std::string::npos);
  // Newton's GMIN, the two passes' tops (rounded apart), then the adaptive ones.
  ASSERT_GE(gmins.size(), 6u);
  EXPECT_NEAR(gmins[2], 0.01, 1e-15);
  EXPECT_EQ(gmins[3], 10);
  EXPECT_EQ(gmins[4], 1.25);
  EXPECT_EQ(gmins[5], 1.25 / 32);
  EXPECT_EQ(t.options.GMIN, 1e-12);
}

TEST_F(engine_op_methods, SourceSteppingSearchesDownThenRamps) {
  DiodeCircuit();
  Order({kMethodNewtonRaphson, kMethodSourceStepping});
  auto sources = [this] {
    std::vector<std::string> out;
    for (const std::string& p : status.prompts)
      if (p.rfind("Sources at ", 0) == 0) out.push_back(p);
    return out;
  };
  struct Case {
    const char* what;
    std::function<bool(const CThread&, int)> fails;
    int code;
    std::vector<std::string> prompts;
  };
  const Case cases[] = {
      {"never converges",
       [](const CThread&, int) { return true; },
       kErrIterationLimit,
       {"Sources at 3.125%.", "Sources at 1.5625%.", "Sources at 0.78125%.", "Sources at 0.390625%."}},
      {"converges at every factor",
       [](const CThread&, int call) { return call == 1; },
       0,
       {"Sources at 3.125%.", "Sources at 6.25%.", "Sources at 12.5%.", "Sources at 25%.", "Sources at 50%.",
        "Sources at 100%."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetOperatingPointAttempts();
    status.prompts.clear();
    t.textOutput.clear();
    g_calls = 0;
    g_fails = c.fails;
    int retry = 0;
    EXPECT_EQ(t.OPMethod(&retry), c.code);
    EXPECT_EQ(sources(), c.prompts);
    EXPECT_EQ(t.sourceFactor, 1);
    if (c.code) {
      EXPECT_EQ(t.initMode, 2);
    }
    const std::string line = Lines()[2];
    EXPECT_EQ(line.rfind(c.code ? "Phase 1: Power supply stepping.   Failed.    Iterations = "
                                : "Phase 1: Power supply stepping.   Succeeded. Iterations = ",
                         0),
              0u)
        << line;
  }
  EXPECT_NEAR(t.solution[2], kDiodeVoltage, 1e-6);

  // Above 10 % of the sources nothing converges: after every failure the
  // growth is square-rooted, 2, 2^(1/2) ... 2^(1/4096), and the next root
  // (1.0000846) ends the stepping: 13 failed ramp points.
  ResetOperatingPointAttempts();
  g_calls = 0;
  t.options.ITL1 = 100;
  std::set<int> failedCalls;
  g_fails = [&failedCalls](const CThread& c, int call) {
    const bool fails = call == 1 || c.sourceFactor > 0.1;
    if (fails && call > 1) failedCalls.insert(call);
    return fails;
  };
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(failedCalls.size(), 13u);
  EXPECT_EQ(t.sourceFactor, 1);
}

TEST_F(engine_op_methods, GuardsSkipMethodsThatCannotApply) {
  Divider();
  g_fails = [](const CThread&, int) { return true; };
  struct Case {
    const char* what;
    std::function<void(CThread&)> set;
    std::vector<int> skipped;
  };
  const Case cases[] = {
      {"digital random timing",
       [](CThread& c) { c.digitalRandomTiming = 1; },
       {kMethodDiagonalGmin, kMethodJunctionGmin, kMethodPseudoTransient}},
      {"lossy line", [](CThread& c) { c.families[46].count = 1; }, {kMethodPseudoTransient}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CThread fresh;  // the guard reads nothing else
    for (int m : c.skipped) {
      c.set(fresh);
      fresh.allMethods = 1;
      int code = 12345;
      switch (m) {
        case kMethodDiagonalGmin:
          code = fresh.DiagonalGminStepping(12345);
          code = code == 12345 ? fresh.DiagonalGminStepping2(12345) : code;
          break;
        case kMethodJunctionGmin:
          code = fresh.JunctionGminStepping(12345);
          code = code == 12345 ? fresh.JunctionGminStepping2(12345) : code;
          break;
        default:
          code = fresh.PseudoTransient(12345);
      }
      EXPECT_EQ(code, 12345) << m;
      EXPECT_TRUE(fresh.textOutput.empty());
    }
    fresh.families[46].count = 0;
  }
  // Without analog nodes every method is skipped and counts as succeeded.
  CThread none;
  none.noAnalogNodes = 1;
  EXPECT_EQ(none.PowerSupplyStepping(14190), 14190);
  for (int flag : none.methodSucceeded) EXPECT_EQ(flag, 1);
  // After a success only the all-methods flag runs the rest.
  EXPECT_EQ(none.DiagonalGminStepping(0), 0);
}

TEST(engine_op_timing, FastestFirstFailedLast) {
  struct Case {
    std::int32_t times[5];
    std::int32_t order[5];
    std::int32_t sorted[5];
  };
  for (const Case& c : {Case{{30, 10, -2, 20, 5}, {4, 1, 3, 0, 2}, {5, 10, 20, 30, -2}},
                        Case{{-2, -2, 0, -2, 7}, {2, 4, 0, 1, 3}, {0, 7, -2, -2, -2}},
                        Case{{3, 3, 3, 3, 3}, {0, 1, 2, 3, 4}, {3, 3, 3, 3, 3}}}) {
    OPMethodsRecord record;
    for (int i = 0; i < 5; ++i) record.times[i] = c.times[i];
    const std::int64_t counts[5] = {100, 101, 102, 103, 104};
    ReorderMethodsByTime(record, counts);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(record.order[i], c.order[i]) << i;
      EXPECT_EQ(record.times[i], c.sorted[i]) << i;
      EXPECT_EQ(record.counts[i], 100 + c.order[i]) << i;
    }
  }
}

TEST_F(engine_op_methods, TimingRunTriesAllFiveAndPassesOnItsCode) {
  Divider();
  g_fails = [](const CThread&, int) { return true; };
  OPState().timingMode = 1;
  int retry = 0;
  // Every method failed: no operating point, and no retry either.
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(retry, 0);
  const OPMethodsRecord& record = doc->opMethods[t.analysisKind];
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(record.order[i], i);
    EXPECT_EQ(record.times[i], -2);
  }
  // One line per method, the Gmin methods two each.
  EXPECT_EQ(Lines().size(), 1u + 1 + 1 + 2 + 2 + 1);
}

TEST_F(engine_op_methods, SteadyStateTest) {
  t.options.ITL1 = 2;
  t.nodeCount = 2;
  t.solution = {0, 1.0, 2.0, 0};
  // Two calls never count; the first steady point is noted, the second ends.
  EXPECT_EQ(t.PseudoTransientSteady(), 1);
  EXPECT_EQ(t.PseudoTransientSteady(), 1);
  EXPECT_EQ(t.PseudoTransientSteady(), 1);
  EXPECT_EQ(t.PseudoTransientSteady(), 0);
  // A move beyond 0.001 relative + 1e-6 restarts the count.
  t.solution[2] = 2.0 * 1.0011;
  EXPECT_EQ(t.PseudoTransientSteady(), 1);
  EXPECT_EQ(t.steadyPoints, 0);
  t.solution[2] *= 1.0005;  // within the loosened tolerance
  EXPECT_EQ(t.PseudoTransientSteady(), 1);
  EXPECT_EQ(t.PseudoTransientSteady(), 0);
  // Beyond 50 x ITL1 calls it gives up.
  while (t.methodIterations[kMethodPseudoTransient] < 100) t.PseudoTransientSteady();
  EXPECT_EQ(t.PseudoTransientSteady(), 2);
}

// What the transient loop sees while the pseudo-transient runs.
struct PseudoSettings {
  double stopTime, startTime, maxStep, reltol;
  int itl4, method, analysisMode, operatingPoint;
};
PseudoSettings g_seen;

TEST_F(engine_op_methods, PseudoTransientTimeScale) {
  Divider();
  PseudoHooks().transientLoop = [](CThread& c) {
    g_seen = {c.stopTime,       c.startTime,     c.TMAX,
              c.options.RELTOL, c.options.ITL4,  c.options.integrationMethod,
              c.analysisMode,   c.operatingPoint};
    return 0;
  };
  // TSTOP x 1e5 between 0.1 s and 10000 s; steps of at most 1 % of it.
  for (auto [stop, scaled] : {std::pair{1e-3, 100.0}, {1e-9, 0.1}, {1.0, 10000.0}}) {
    SCOPED_TRACE(stop);
    t.stopTime = stop;
    t.startTime = 2e-4;
    t.allMethods = 1;
    EXPECT_EQ(t.PseudoTransient(kErrIterationLimit), 0);
    EXPECT_DOUBLE_EQ(g_seen.stopTime, scaled);
    EXPECT_EQ(g_seen.startTime, 0);
    EXPECT_DOUBLE_EQ(g_seen.maxStep, scaled / 100);
    EXPECT_EQ(g_seen.reltol, 0.001);
    EXPECT_EQ(g_seen.itl4, 50);
    EXPECT_EQ(g_seen.method, 1);
    EXPECT_EQ(g_seen.analysisMode, 2);
    EXPECT_EQ(g_seen.operatingPoint, 0);
    EXPECT_EQ(t.stopTime, stop);
    EXPECT_DOUBLE_EQ(t.runSpan, stop - 2e-4);
  }
  PseudoHooks().transientLoop = nullptr;
}

TEST_F(engine_op_methods, PseudoTransientSettlesAndRestoresTheRun) {
  TestDiode* d = DiodeCircuit();
  Order({kMethodNewtonRaphson, kMethodPseudoTransient});
  g_fails = [](const CThread&, int call) { return call == 1; };
  t.stopTime = 1e-3;
  t.TMAX = 1e-5;
  t.options.integrationMethod = 2;
  const double reltol = t.options.RELTOL;
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), 0);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], Line("Phase 1: Pseudo transient.        Succeeded. Iterations = %4d\n",
                           t.methodIterations[kMethodPseudoTransient]));
  EXPECT_NEAR(d->vd, kDiodeVoltage, 1e-5);
  // Time span 1e5 x 1e-3 = 100 s, steps of 1 s.
  EXPECT_EQ(t.stopTime, 1e-3);
  EXPECT_EQ(t.TMAX, 1e-5);
  EXPECT_EQ(t.options.integrationMethod, 2);
  EXPECT_EQ(t.options.ITL4, 10);
  EXPECT_EQ(t.options.RELTOL, reltol);
  EXPECT_EQ(t.operatingPoint, 1);
  EXPECT_EQ(t.analysisMode, 1);
  EXPECT_EQ(t.transientMatrix[0], nullptr);
  EXPECT_NE(t.dcMatrix[0], nullptr);
  EXPECT_EQ(t.pseudoTransient, 0);
  EXPECT_EQ(t.pointsAccepted, 0);
  std::vector<std::string> expected = {"Preparing the matrix for pseudo transient analysis.\n",
                                       "Starting Pseudo-Transient Analysis.\n"};
  std::vector<std::string> seen;
  for (const std::string& p : status.prompts)
    if (p == expected[0] || p == expected[1]) seen.push_back(p);
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace orvx
