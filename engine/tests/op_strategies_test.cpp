#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/devices/modes.h"
#include "engine/op/op_methods.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx {
namespace {

using testing::ConductanceLoad;
using testing::ReferenceSimulatorPresent;
using testing::RunReferenceSimulator;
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
    t.analysisMode = kModeDc;
    ResetOperatingPointAttempts(t);
    OPState().retrySetting = 1;
    plot.TestingOPMethods = 0;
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
    plot.TestingOPMethods = 0;
    ResetOperatingPointAttempts(t);
    testing::SolveTest::TearDown();
  }
  void Order(std::initializer_list<int> methods) {
    OPMethodList& list = doc->opMethods[t.analysisKind];
    int i = 0;
    for (int m : methods) list.Method[i++] = m;
    for (; i < kOPMethodCount; ++i) list.Method[i] = -1;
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
  EXPECT_EQ(t.opTightenedLevel, 2);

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
  ResetOperatingPointAttempts(t);
  retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(retry, 0);
  EXPECT_EQ(t.opAttempt, 1);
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
  ResetOperatingPointAttempts(t);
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
  ResetOperatingPointAttempts(t);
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
  ResetOperatingPointAttempts(t);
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
    ResetOperatingPointAttempts(t);
    status.prompts.clear();
    t.textOutput.clear();
    g_calls = 0;
    g_fails = c.fails;
    int retry = 0;
    EXPECT_EQ(t.OPMethod(&retry), c.code);
    EXPECT_EQ(sources(), c.prompts);
    EXPECT_EQ(t.sourceFactor, 1);
    EXPECT_EQ(t.iterationLimit, 0);  // cleared on the way out, failed or not
    if (c.code) {
      EXPECT_EQ(t.initMode, kInitJunction);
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
  ResetOperatingPointAttempts(t);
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

// The keys of the run and the solve during which Esc is pressed.
doubles::ScriptedKeys* g_keys = nullptr;
int g_escapeAt = 0;

// Esc pressed during a stepping method: the method ends with the stop at
// once, no later solve runs, no other method or retry follows, and the
// settings the method changed are back.
TEST_F(engine_op_methods, EscapeEndsEachSteppingMethodAndTheRetryLadder) {
  Divider();
  doubles::ScriptedKeys keys;
  Services::SetKeys(&keys);
  g_keys = &keys;
  // Every solve fails, so without the stop each method would go on.
  g_fails = [](const CThread&, int) { return true; };
  SolveHooks().newtonStarts = [](CThread&) {
    if (++g_calls == g_escapeAt) g_keys->keys.push_back(kKeyEscape);
  };
  struct Case {
    const char* what;
    int method;
    int escapeAt;  // the solve during which Esc is pressed
  };
  // Diagonal Gmin: seven fixed-ratio passes of one failed solve each, then
  // the adaptive form; junction Gmin: two passes, then the adaptive form.
  const Case cases[] = {
      {"source stepping, searching down", kMethodSourceStepping, 2},
      {"diagonal Gmin, fixed ratio", kMethodDiagonalGmin, 3},
      {"diagonal Gmin, adaptive", kMethodDiagonalGmin, 9},
      {"junction Gmin, fixed ratio", kMethodJunctionGmin, 2},
      {"junction Gmin, adaptive", kMethodJunctionGmin, 4},
      {"pseudo-transient", kMethodPseudoTransient, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRunKeyboard();
    ResetOperatingPointAttempts(t);
    keys.keys.clear();
    keys.next = 0;
    g_calls = 0;
    g_escapeAt = c.escapeAt;
    t.retryFlag = 0;
    t.options.ITL1 = 10;
    Order({c.method, kMethodNewtonRaphson});
    ASSERT_EQ(SelectDCMatrix(t, 0), 0);  // as the driver does before the operating point
    int retry = 0;
    EXPECT_EQ(t.OPMethod(&retry), kErrUserStop);
    EXPECT_EQ(g_calls, c.escapeAt);
    EXPECT_EQ(retry, 0);
    EXPECT_EQ(t.retryFlag, 0);
    EXPECT_EQ(t.opAttempt, 1);
    EXPECT_EQ(t.options.ITL1, 10);  // nothing tightened
    EXPECT_EQ(t.sourceFactor, 1);
    EXPECT_EQ(t.options.GMIN, t.savedGmin);
    EXPECT_EQ(t.diagonalGmin, 0);
    EXPECT_EQ(RunKeyboard().stopFlag.load(), 1);
  }
  Services::SetKeys(nullptr);
  g_keys = nullptr;
}

// A junction diode with the reference simulator's default model (IS 1e-14,
// N 1, 27 degrees, GMIN across the junction) but without any step limiting
// of its own: each Newton step goes where the linearised diode sends it.
// Above 80 thermal voltages the exponential is held, so far steps cost
// iterations instead of overflowing. A solve converges only when the
// current predicted from the last linearisation matches the new one.
class PlainDiode : public TestDiode {
 public:
  double id = 0, gd = 0;
  void Forget() { vd = id = gd = 0; }
};
// k T / q at 300.15 K with the constants of the reference simulator.
constexpr double kReferenceVt = 1.38064852e-23 * 300.15 / 1.6021766208e-19;

int PlainDiodeLoad(CDeviceHeader& h) {
  CThread& t = *h.owner;
  const double gmin = t.options.GMIN;
  for (CDevice* d = h.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<PlainDiode*>(d);
    const double v =
        t.solution[static_cast<std::size_t>(r->node1)] - t.solution[static_cast<std::size_t>(r->node2)];
    const double predicted = r->id + r->gd * (v - r->vd);
    const double e = std::exp(std::min(v / kReferenceVt, 80.0));
    r->id = r->Is * (e - 1) + gmin * v;
    r->gd = r->Is * e / kReferenceVt + gmin;
    r->vd = v;
    t.TestCurrentConvergence(predicted, r->id);
    const double ieq = r->id - r->gd * v;
    for (double x : {-r->gd, -r->gd, r->gd, r->gd}) t.Stamp(x);
    t.rhs[static_cast<std::size_t>(r->node1)] -= ieq;
    t.rhs[static_cast<std::size_t>(r->node2)] += ieq;
  }
  return 0;
}

// A gain-1000 voltage-controlled voltage source drives the diode through
// 1 ohm: from the all-zero start the first solve puts 100 V on the diode,
// and plain Newton then walks down one thermal voltage per iteration.
// Source stepping and Gmin stepping reach the point; both agree with the
// reference simulator.
TEST_F(engine_op_methods, HardCircuitNeedsSteppingAndAgreesWithTheReference) {
  RegisterFamilyOperations(kFamDiode, {nullptr, nullptr, PlainDiodeLoad, testing::DiodeSetup});
  TestVoltageSource* v1 = V(1, 0, 0.1);
  R(1, 0, 1e3);
  CDependentSourceRecord* e1 = Dependent(28, 1, 0, 2, 0, 1000);
  R(2, 3, 1);
  auto* d1 = new PlainDiode;
  d1->node1 = 3;
  Add(kFamDiode, d1);
  t.nodeCount = 3;
  t.options.ITL1 = 100;
  const std::string deck =
      "gain-1000 source, 1 ohm, diode\n"
      "V1 1 0 DC 0.1\nR1 1 0 1k\nE1 2 0 1 0 1000\nR2 2 3 1\nD1 3 0 DX\n.model DX D(IS=1e-14)\n"
      ".op\n.end\n";
  std::map<std::string, double> reference;
  if (ReferenceSimulatorPresent()) {
    reference = RunReferenceSimulator(deck);
    EXPECT_FALSE(reference.empty()) << "the reference simulator produced no operating point";
  }

  struct Case {
    const char* what;
    int method;
    int code;
  };
  for (const Case& c : {Case{"plain Newton", kMethodNewtonRaphson, kErrIterationLimit},
                        Case{"source stepping", kMethodSourceStepping, 0},
                        Case{"diagonal Gmin stepping", kMethodDiagonalGmin, 0}}) {
    SCOPED_TRACE(c.what);
    ResetOperatingPointAttempts(t);
    OPState().retrySetting = 0;
    std::fill(t.solution.begin(), t.solution.end(), 0.0);
    d1->Forget();
    Order({c.method});
    ASSERT_EQ(SelectDCMatrix(t, 0), 0);
    int retry = 0;
    ASSERT_EQ(t.OPMethod(&retry), c.code);
    if (c.code) continue;
    // Independent check: Kirchhoff at node 3 with the diode's own law.
    const double v3 = t.solution[3];
    EXPECT_NEAR((100 - v3) / 1, 1e-14 * (std::exp(v3 / kReferenceVt) - 1) + 1e-12 * v3, 1e-6 * 100);
    for (const auto& [name, index] : {std::pair<std::string, int>{"v(1)", 1},
                                      {"v(2)", 2},
                                      {"v(3)", 3},
                                      {"i(v1)", v1->branch},
                                      {"i(e1)", e1->branch}}) {
      if (reference.empty()) break;
      ASSERT_TRUE(reference.count(name)) << name;
      const double expected = reference.at(name);
      EXPECT_NEAR(t.solution[static_cast<std::size_t>(index)], expected, 1e-5 * std::fabs(expected) + 1e-12)
          << name;
    }
  }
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
    OPMethodList list;
    const std::int64_t counts[5] = {100, 101, 102, 103, 104};
    ReorderMethodsByTime(list, c.times, counts);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(list.Method[i], c.order[i]) << i;
      EXPECT_EQ(list.TimeMs[i], c.sorted[i]) << i;
      EXPECT_EQ(list.Iterations[i], 100 + c.order[i]) << i;
    }
  }
}

TEST_F(engine_op_methods, TimingRunTriesAllFiveAndPassesOnItsCode) {
  Divider();
  g_fails = [](const CThread&, int) { return true; };
  plot.TestingOPMethods = 1;
  int retry = 0;
  // Every method failed: no operating point, and no retry either.
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(retry, 0);
  const OPMethodList& list = doc->opMethods[t.analysisKind];
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Method[i], i);
    EXPECT_EQ(list.TimeMs[i], -2);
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
    EXPECT_EQ(g_seen.analysisMode, kModeTransient);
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
  t.options.integrationMethod = kMethodTrapezoidal;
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
  EXPECT_EQ(t.options.integrationMethod, kMethodTrapezoidal);
  EXPECT_EQ(t.options.ITL4, 10);
  EXPECT_EQ(t.options.RELTOL, reltol);
  EXPECT_EQ(t.operatingPoint, 1);
  EXPECT_EQ(t.analysisMode, kModeDc);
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

namespace orvx {
namespace {

// The injected clock of the timing test: each method's start and end.
std::vector<std::uint64_t> g_ticks;
std::size_t g_tick = 0;
std::uint64_t ScriptedTicks() { return g_tick < g_ticks.size() ? g_ticks[g_tick++] : 0; }

TEST_F(engine_op_methods, TimingTestRewritesTheListFastestFirst) {
  Divider();
  // Start and end of methods 0 to 4: 30, 10, 20, 5 and 40 ms.
  g_ticks = {100, 130, 200, 210, 300, 320, 400, 405, 500, 540};
  g_tick = 0;
  SetOPMethodClock(ScriptedTicks);
  plot.TestingOPMethods = 1;
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), 0);
  SetOPMethodClock(nullptr);
  const OPMethodList& list = doc->opMethods[t.analysisKind];
  EXPECT_EQ(std::vector<int>(list.Method, list.Method + 5), (std::vector<int>{3, 1, 2, 0, 4}));
  EXPECT_EQ(std::vector<int>(list.TimeMs, list.TimeMs + 5), (std::vector<int>{5, 10, 20, 30, 40}));
  EXPECT_EQ(list.Iterations[3], t.methodIterations[kMethodNewtonRaphson]);
}

OPMethodModes g_modes;
OPMethodModes ScriptedModes(const CThread&) { return g_modes; }

TEST_F(engine_op_methods, TheModesChooseTheList) {
  struct Case {
    OPMethodModes modes;
    int list;  // -1 none
  } cases[] = {
      {{false, false, -1, 2}, 2}, {{false, false, -1, 5}, 5}, {{false, false, -1, 6}, -1},
      {{false, true, 7, 1}, 7},   {{false, true, 6, 1}, 6},   {{false, true, 3, 1}, -1},
      {{true, true, 7, 4}, 4},    {{true, false, -1, 7}, 7},  {{false, false, -1, -1}, -1},
  };
  SetOPMethodModesSource(ScriptedModes);
  for (const Case& c : cases) {
    g_modes = c.modes;
    EXPECT_EQ(GetCurrentOPMethodList(&t), c.list < 0 ? nullptr : &doc->opMethods[c.list]) << c.list;
  }
  SetOPMethodModesSource(nullptr);
  // Without a list the default order runs: an emptied list is no list.
  g_modes = {false, false, -1, -1};
  CThread alone;
  EXPECT_EQ(GetCurrentOPMethodList(&alone), nullptr);
  // The engine follows the current list: with every slot emptied it tries nothing.
  Divider();
  Order({});
  int retry = 0;
  EXPECT_EQ(t.OPMethod(&retry), kErrIterationLimit);
  EXPECT_EQ(g_calls, 0);
}

}  // namespace
}  // namespace orvx
