// The optimizer session over a scripted analysis: the objective's sums and
// penalties, the run control's method list and progress text, the Optimize
// command's checks and restores, the AutoRun expectation lines, and an RC
// low-pass whose R is fitted to a -3 dB point at 1 kHz by every method.
#include "tools/optimizer/optimizer_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/optimizer/methods/optimizer_methods.h"
#include "tools/tests/optimizer/optimizer_test_host.h"

namespace orvx::testing_optimizer {
namespace {

// With C = 100 nF and f = 1 kHz, 2*pi*f*C is 6.283e-4, so a -3 dB point needs R1 near 1588 ohms.
// That lies inside the 100 to 10k range of the fixture, away from both bounds.
constexpr double kC = 100e-9;
constexpr double kF = 1000;

// Closed-form gain of a first-order low-pass at kF, standing in for an analysis result. It reads
// R1 back from the host, so the goal value follows whatever the session last applied. The
// frequency is fixed here and does not depend on the range the host was given. At the starting R1
// = 1000, wrc is 0.628 and the gain about -1.44 dB, so there is a real distance to the -3 dB goal.
double GainDb(ScriptedHost& h) {
  const double wrc = 2 * std::numbers::pi * kF * h.Get("R1") * kC;
  return 20 * std::log10(1 / std::sqrt(1 + wrc * wrc));
}

// One parameter and one Equates goal, filled in as text the way a user's table would be, so that
// Optimize has to parse the bounds and the target itself. The goal's function text is also the key
// into the host's functions and levelPoints, so the three strings must stay identical. Tests hand
// doc and host to a session and read the results back from them, so the fixture has to outlive the
// session.
struct RcFixture {
  OptimizeDocument doc;
  ScriptedHost host;
  RcFixture() {
    host.circuit["R1"] = 1000;
    host.functions["Y_Level(DB(V(OUT)),1,1,1k)"] = GainDb;
    host.levelPoints["Y_Level(DB(V(OUT)),1,1,1k)"] = 1000;
    ValueChange& r = doc.problem.params[0];
    r.Target = "R1";
    r.LowText = "100";
    r.HighText = "10k";
    GoalRow& g = doc.problem.goals[0];
    g.kind = kGoalEquates;
    g.function = "Y_Level(DB(V(OUT)),1,1,1k)";
    g.to = "-3";
  }
};

TEST(tools_optimizer_session, RcLowPassReachesTheHandValueWithEachMethod) {
  // From 1 + (2*pi*f*R*C)^2 = 10^(3/10) = 1.99526 it follows that 2*pi*f*R*C = 0.99763, which
  // gives R = 1587.8 ohms.
  const double hand = std::sqrt(std::pow(10.0, 0.3) - 1) / (2 * std::numbers::pi * kF * kC);
  for (int method : {kMethodPowell, kMethodHooke, kMethodLevenbergMarquardt, kMethodDifferentialEvolution}) {
    RcFixture f;
    // The list is cleared first so that the method under test is entry 0, the index read for
    // resultCode below.
    f.doc.problem.settings.methods.Clear();
    f.doc.problem.settings.methods.Append(method);
    OptimizerSession session(f.doc, f.host);
    ASSERT_EQ(session.Optimize(), 0) << method;
    const ValueChange& r = f.doc.problem.params[0];
    std::printf("%s: R1=%.6g (hand %.6g) percent=%g progress \"%s\"\n", MethodLongName(method), r.Value, hand,
                session.percentErrorShown, session.ProgressText().c_str());
    // The band is 0.2 %, about 3.2 ohms, wide enough for methods that stop at different distances
    // from the optimum.
    EXPECT_NEAR(r.Value, hand, hand * 2e-3) << MethodLongName(method);
    EXPECT_EQ(session.resultLabel, MethodLongName(method));
    // The final evaluation at the best point leaves the circuit there.
    EXPECT_NEAR(f.host.applied["R1"], r.Value, 1e-9 * hand);
    EXPECT_EQ(f.doc.problem.settings.methods[0].resultCode, 0);
    // Apply writes the best value into the circuit.
    session.Apply();
    EXPECT_EQ(f.host.annotated, "R1=" + f.host.FormatValue(r.Value) + ";");
    // Only the goal's frequency was asked of the AC run, and the range is back.
    EXPECT_EQ(f.host.frequency, "1k,10k,10");
    EXPECT_EQ(f.host.frequencyMode, 2);
    EXPECT_EQ(f.host.switches, 7u);
    EXPECT_TRUE(f.host.accumulate);
  }
}

TEST(tools_optimizer_session, AcRunOnlyAtTheLevelPointsOfItsGoals) {
  RcFixture f;
  // Keeps only the first frequency text it sees. It has to be caught while trials run, because the
  // session puts the user's range back before Optimize returns.
  struct Probe : OptimizerObserver {
    ScriptedHost* host;
    std::string seen;
    void ShowTrials() override {
      if (seen.empty()) seen = host->frequency;
    }
  } probe;
  probe.host = &f.host;
  f.doc.problem.goals[1] = f.doc.problem.goals[0];
  f.doc.problem.goals[1].function = "Y_Level(DB(V(OUT)),1,1,2.5k)";
  f.host.functions["Y_Level(DB(V(OUT)),1,1,2.5k)"] = GainDb;
  // The level point is 2500.5 although the function text says 2.5k. The expected list can
  // therefore only come from levelPoints, not from reading a number out of the text.
  f.host.levelPoints["Y_Level(DB(V(OUT)),1,1,2.5k)"] = 2500.5;
  f.doc.problem.settings.methods.Clear();
  f.doc.problem.settings.methods.Append(kMethodPowell);
  OptimizerSession session(f.doc, f.host, &probe);
  session.Optimize();
  EXPECT_EQ(probe.seen, "1000,2500.5");
  EXPECT_EQ(f.host.frequency, "1k,10k,10");
}

TEST(tools_optimizer_session, DynamicAcRunsAtOneFrequencyAndTakesMagnitudes) {
  RcFixture f;
  f.host.dynamicKind = 6;
  f.doc.problem.goals[0].kind = kGoalMinimizes;
  // The goal is a constant, so the parameter has no influence on it. What counts is how the
  // complex value becomes a number: its magnitude sqrt(9 + 16) = 5 in the dynamic mode, its real
  // part 3 otherwise.
  f.doc.problem.goals[0].function = "3+4j";
  f.doc.problem.settings.methods.Clear();
  f.doc.problem.settings.methods.Append(kMethodHooke);
  struct Probe : OptimizerObserver {
    ScriptedHost* host;
    std::string seen;
    // No guard for the first call here, unlike a probe that keeps one value: seen must be
    // overwritten by the second Optimize, which is expected to run at 2000.
    void ShowTrials() override { seen = host->frequency; }
  } probe;
  probe.host = &f.host;
  OptimizerSession s(f.doc, f.host, &probe);
  ASSERT_EQ(s.Optimize(), 0);
  EXPECT_EQ(probe.seen, "1e+06");
  EXPECT_EQ(f.doc.problem.goals[0].current, 5);
  EXPECT_EQ(f.host.frequency, "1k,10k,10");
  f.host.dynamicFrequency = "2k";
  s.Optimize();
  EXPECT_EQ(probe.seen, "2000");
  // Without the dynamic mode a complex value keeps its real part.
  f.host.dynamicKind = 0;
  s.Optimize();
  EXPECT_EQ(f.doc.problem.goals[0].current, 3);
}

// Calls Evaluate directly, without Optimize. The numeric bounds, the active flag, the parameter
// reference and the compiled goals are therefore set by hand, and each block below relies on the
// state the previous one left.
TEST(tools_optimizer_session, ObjectiveSumsAndPenalties) {
  OptimizeDocument doc;
  ScriptedHost host;
  host.circuit["R1"] = 1;
  host.functions["a"] = [](ScriptedHost&) { return 1.1; };
  host.functions["b"] = [](ScriptedHost&) { return 2.2; };
  host.functions["zero"] = [](ScriptedHost&) { return 0.0; };
  host.functions["fails"] = [](ScriptedHost&) { return std::nan(""); };
  OptimizerSession s(doc, host);
  OptimizationProblem& p = doc.problem;
  p.params[0].Target = "R1";
  p.params[0].Active = 1;
  p.params[0].Low = 0;
  p.params[0].High = 10;
  host.SetReference(0, "R1", true);
  // Replaces the whole goal table: four blank rows, an empty list of compiled goals, then one
  // compile per given goal. Clearing both keeps a goal of the previous block from adding to the
  // next sum.
  const auto setGoals = [&](std::vector<std::tuple<int, std::string, double>> goals) {
    p.goals.assign(4, GoalRow{});
    host.compiled.clear();
    for (std::size_t i = 0; i < goals.size(); ++i) {
      auto [kind, text, target] = goals[i];
      p.goals[i].kind = kind;
      p.goals[i].function = text;
      p.goals[i].target = target;
      host.CompileGoal(static_cast<int>(i), text);
    }
  };
  double x[kOptimizerVectorSize] = {5};
  int err = 0;

  setGoals({{kGoalEquates, "a", 1}, {kGoalEquates, "b", 2}});
  s.equatesMode = 1;
  // The errors are 0.1 and 0.2, so the root mean square is sqrt(0.05 / 2) = 0.158.
  EXPECT_NEAR(s.Evaluate(x, err), std::sqrt((0.01 + 0.04) / 2), 1e-12);
  // The percentage is taken against the value reached, not the target: 0.1 / 1.1 and 0.2 / 2.2 are
  // both 1/11, or 9.09 %. Against the targets it would be 10 %.
  EXPECT_NEAR(s.percentError, 100.0 / 11, 1e-9);
  EXPECT_EQ(host.trial[0], "5");

  // Goals whose value is exactly 0 add nothing to the sum. With targets 1 and 2 the plain root
  // mean square would be 1.58, but the expected result is 0.
  setGoals({{kGoalEquates, "zero", 1}, {kGoalEquates, "zero", 2}});
  EXPECT_EQ(s.Evaluate(x, err), 0);

  s.equatesMode = 0;
  host.functions["three"] = [](ScriptedHost&) { return 3.0; };
  host.functions["five"] = [](ScriptedHost&) { return 5.0; };
  // Outside the Equates mode the goals are summed with a sign, minimized ones added and maximized
  // ones subtracted: 3 - 5 = -2. Lower is better for both kinds.
  setGoals({{kGoalMinimizes, "three", 0}, {kGoalMaximizes, "five", 0}});
  EXPECT_EQ(s.Evaluate(x, err), -2);

  // The function returns NaN, which must become a finite ranking value for the methods rather than
  // spread through their comparisons.
  setGoals({{kGoalMinimizes, "fails", 0}});
  EXPECT_EQ(s.Evaluate(x, err), kUnevaluablePenalty);

  // Out of bounds: the entry moves onto the bound, nothing runs.
  const int runs = host.runs;
  double below[kOptimizerVectorSize] = {-1};
  EXPECT_EQ(s.Evaluate(below, err), kInfeasiblePenalty);
  EXPECT_EQ(below[0], 0);
  EXPECT_EQ(host.runs, runs);

  // A failed analysis sets the stop flag; evaluations then give 0.
  host.failRunAt = host.runs + 1;
  setGoals({{kGoalMinimizes, "three", 0}});
  EXPECT_EQ(s.Evaluate(x, err), 0);
  EXPECT_TRUE(host.stop);
  EXPECT_EQ(s.Evaluate(x, err), 0);

  s.abort = 1;
  // Cleared so that the 15055 below is known to come from this call. An abort is reported through
  // err, while the returned cost is a plain 0 that must not be taken for a perfect fit.
  err = 0;
  EXPECT_EQ(s.Evaluate(x, err), 0);
  EXPECT_EQ(err, 15055);
}

TEST(tools_optimizer_session, ProgressTextFormats) {
  OptimizeDocument doc;
  ScriptedHost host;
  OptimizerSession s(doc, host);
  OptimizerSettings& st = doc.problem.settings;
  st.methods.Clear();
  st.methods.Append(kMethodPowell);
  st.methods.Append(kMethodHooke);
  st.powellTol = st.hookeTol = 1e-6;
  // Results are written straight into the entries, since only the text is under test: 12.34 is cut
  // to one decimal, and codes 15056 and 1 become "User Break" and "Error".
  st.methods[0].best = 12.34;
  st.methods[0].evaluations = 7;
  st.methods[1].evaluations = 3;
  st.methods[1].resultCode = 15056;
  doc.problem.goals[0].kind = kGoalEquates;
  doc.problem.goals[0].target = 1;
  s.equatesMode = 1;
  EXPECT_EQ(s.ProgressText(), "Powell=12.3% 7, Hooke=0.0% 3 User Break");
  doc.problem.goals[0].target = 0;  // no percent against a target near zero
  st.methods[1].resultCode = 1;
  EXPECT_EQ(s.ProgressText(), "Powell 7, Hooke 3 Error");
  s.equatesMode = 0;
  // For the entry now running, the session's live count replaces the stored one, so Powell shows 9
  // instead of 7. Hooke is not current and keeps its own 3.
  s.currentEntry = 0;
  s.evaluations = 9;
  EXPECT_EQ(s.ProgressText(), "Powell=9, Hooke=3 Error");
  s.elapsedShown = 1500;
  EXPECT_EQ(s.ElapsedText(), "1.5 sec");
  // Values shown in the document's number format, trimmed.
  OptimizerHost& plain = host;
  // The qualified name calls the base class version directly, past any override in ScriptedHost.
  EXPECT_EQ(plain.OptimizerHost::FormatValue(1587.77, "3F"), "1587.77");
  EXPECT_EQ(plain.OptimizerHost::FormatValue(2.5, "3F"), "2.5");
}

TEST(tools_optimizer_session, RunControlStartValuesAndMethodRefusals) {
  RcFixture f;
  f.host.circuit["R1"] = 0;  // no present value: High is the start
  OptimizationProblem& p = f.doc.problem;
  p.settings.methods.Clear();
  p.settings.methods.Append(kMethodLevenbergMarquardt);
  p.goals[0].kind = kGoalMinimizes;  // not all Equates: refused
  // Above the accepted maximum: parsing brings 80 down to 50, as checked after the run.
  p.settings.deMultiplierText = "80";
  p.settings.methods.Append(kMethodDifferentialEvolution);
  OptimizerSession s(f.doc, f.host);
  // The refused first entry does not fail the command. It is reported, makes no evaluations, and
  // the list goes on to the next method.
  ASSERT_EQ(s.Optimize(), 0);
  ASSERT_FALSE(f.host.reports.empty());
  EXPECT_EQ(f.host.reports[0].first, kMsgLmNotAllEquates);
  EXPECT_EQ(p.settings.deMultiplier, 50);
  EXPECT_EQ(s.directions[0], 10000);  // the start value on the diagonal
  EXPECT_EQ(p.settings.methods[0].evaluations, 0);
  // The final evaluation is not counted: the entry's count is what ran.
  EXPECT_GT(p.settings.methods[1].evaluations, 0);

  // Start fallbacks: High, then Low, then 0.001.
  for (auto [low, high, expect] : {std::tuple{0.0, 0.0, 0.001}, std::tuple{-2.0, 0.0, -2.0}}) {
    OptimizeDocument doc;
    ScriptedHost host;
    host.circuit["X"] = 0;
    host.functions["g"] = [](ScriptedHost& h) { return h.Get("X"); };
    doc.problem.params[0].Target = "X";
    doc.problem.params[0].Active = 1;
    doc.problem.params[0].Low = low;
    doc.problem.params[0].High = high;
    host.SetReference(0, "X", true);
    doc.problem.settings.methods.Clear();
    doc.problem.settings.methods.Append(kMethodHooke);
    OptimizerSession session(doc, host);
    // RunOptimizer is entered without the checks of Optimize, which would refuse the first pair
    // because its High is not above its Low. A bound of 0 counts as no start value: (0, 0) falls
    // through to 0.001, while (-2, 0) skips High and takes Low.
    session.RunOptimizer();
    EXPECT_EQ(session.directions[0], expect);
  }
}

TEST(tools_optimizer_session, EachEntryStartsWhereTheListSays) {
  for (int initializeEach : {0, 1}) {
    RcFixture f;
    OptimizerSettings& st = f.doc.problem.settings;
    st.methods.Clear();
    st.methods.Append(kMethodPowell);
    st.methods.Append(kMethodHooke);
    st.methods.Append(kMethodPowell);
    st.initializeEach = initializeEach;
    // Records the trial text at the first evaluation of an entry. The session's count starts again
    // with each entry, so first fills up in list order.
    struct FirstPoints : OptimizerObserver {
      OptimizerSession* s = nullptr;
      ScriptedHost* host = nullptr;
      std::vector<std::string> first;
      void ShowTrials() override {
        if (s->evaluations == 1) first.push_back(host->trial[0]);
      }
    } watch;
    watch.host = &f.host;
    OptimizerSession s(f.doc, f.host, &watch);
    // The session takes the observer in its constructor, so the pointer back to it can only be set
    // afterwards. It must be in place before Optimize, as ShowTrials dereferences it.
    watch.s = &s;
    ASSERT_EQ(s.Optimize(), 0);
    ASSERT_GE(watch.first.size(), 3u);
    // Hooke-Jeeves always starts from the start point (the present 1k).
    EXPECT_EQ(watch.first[0], "1000");
    EXPECT_EQ(watch.first[1], "1000");
    // The second Powell entry goes on from where Hooke left, unless every
    // entry starts afresh.
    if (initializeEach) {
      EXPECT_EQ(watch.first[2], "1000");
    } else {
      EXPECT_NE(watch.first[2], "1000");
    }
    for (int e = 0; e < 3; ++e) EXPECT_EQ(st.methods[e].resultCode, 0);
  }
}

TEST(tools_optimizer_session, CommandChecksTheTableInRowOrder) {
  // One table row and its expected outcome. A message of 0 or a null context means that this kind
  // of report is not checked, and kNone means the row is accepted and the run completes.
  struct Case {
    const char* low;
    const char* initial;
    const char* high;
    int useInitial;
    int message;
    OptimizerCellColumn column;
    const char* context;
  };
  const Case cases[] = {
      {"1k", "20k", "10k", 1, kMsgInitialAboveHigh, OptimizerCellColumn::kInitial, nullptr},
      {"1k", "500", "10k", 1, kMsgInitialBelowLow, OptimizerCellColumn::kInitial, nullptr},
      {"1k", "20k", "10k", 0, 0, OptimizerCellColumn::kNone, nullptr},
      {"1k", "1k", "1k", 0, kMsgHighNotAboveLow, OptimizerCellColumn::kHigh, nullptr},
      {"1k+", "1k", "2k", 0, 0, OptimizerCellColumn::kLow, "Illegal Low:1k+"},
      {"1k", "1k", "2k)", 0, 0, OptimizerCellColumn::kHigh, "Illegal High:2k)"},
  };
  for (const Case& c : cases) {
    RcFixture f;
    ValueChange& r = f.doc.problem.params[0];
    r.LowText = c.low;
    r.InitialText = c.initial;
    r.HighText = c.high;
    f.doc.problem.useInitialValue = c.useInitial;
    f.doc.problem.settings.methods.Clear();
    f.doc.problem.settings.methods.Append(kMethodHooke);
    OptimizerSession s(f.doc, f.host);
    const int code = s.Optimize();
    EXPECT_EQ(s.errorCell.column, c.column) << c.low << " " << c.initial << " " << c.high;
    if (c.column == OptimizerCellColumn::kNone) {
      EXPECT_EQ(code, 0);
      continue;
    }
    EXPECT_EQ(code, 15055);
    EXPECT_EQ(f.host.runs, 1);  // only the baseline run
    if (c.message) {
      ASSERT_EQ(f.host.reports.size(), 1u);
      EXPECT_EQ(f.host.reports[0], std::make_pair(c.message, std::string("R1")));
    }
    if (c.context) {
      EXPECT_EQ(f.host.contexts, std::vector<std::string>{c.context});
    }
    // A refused command has to leave the host as it found it, just as a finished one does.
    EXPECT_EQ(f.host.switches, 7u);
    EXPECT_TRUE(f.host.accumulate);
    EXPECT_EQ(f.doc.optimizing, 0);
  }
  // A bad target and a goal that does not compile.
  RcFixture f;
  // This bad target stays in place for the next two calls as well. They still end with 17000 and
  // 17001, so a function or constraint that does not compile takes precedence over a target that
  // cannot be read.
  f.doc.problem.goals[0].to = "-3dB(";
  OptimizerSession s(f.doc, f.host);
  EXPECT_EQ(s.Optimize(), 15055);
  EXPECT_EQ(s.errorCell.column, OptimizerCellColumn::kTo);
  f.doc.problem.goals[0].function = "nothing";
  EXPECT_EQ(s.Optimize(), 17000);
  EXPECT_EQ(s.errorCell.column, OptimizerCellColumn::kFunction);
  f.doc.problem.goals[0].function = "Y_Level(DB(V(OUT)),1,1,1k)";
  f.doc.problem.constraints[2] = "bad";
  EXPECT_EQ(s.Optimize(), 17001);
  EXPECT_EQ(f.host.reports.back(), std::make_pair(17001, std::string("bad")));
}

TEST(tools_optimizer_session, AutoRunExpectationLines) {
  RcFixture f;
  f.doc.problem.settings.methods.Clear();
  f.doc.problem.settings.methods.Append(kMethodPowell);
  OptimizerSession s(f.doc, f.host);
  ASSERT_EQ(s.Optimize(), 0);
  const double r = f.doc.problem.params[0].Value;
  OptimizeExpectations met;
  met.label = "rc.cir";
  met.labelWidth = 10;
  // The lower-case name must still match the parameter R1. The fitted value of about 1587.8 is
  // well inside 1588 plus or minus 5.
  met.find.push_back({"r1", 1588, 5});
  met.hasPercentError = 1;
  met.percentError = 0;
  met.percentErrorTol = 0.1;
  EXPECT_EQ(s.CheckExpectations(met), "");

  // Copied from met, so the percent error check is still present and still passes. It must add no
  // line to the expected text.
  OptimizeExpectations missed = met;
  missed.find = {{"R1", 1500, 10}, {"C1", 1, 1}};
  missed.that = {{"Y_Level(DB(V(OUT)),1,1,1k)", -3, 1e-6}, {"V(2)", 0, 1}};
  const std::string value = f.host.FormatValue(r);
  const std::string diff = f.host.FormatValue(std::fabs(r - 1500));
  const std::string best = f.host.FormatValue(f.doc.problem.goals[0].best);
  const std::string thatDiff = f.host.FormatValue(std::fabs(f.doc.problem.goals[0].best + 3));
  // How close the fit comes to -3 dB depends on the method's stopping rule, so whether the 1e-6
  // tolerance is missed is worked out from the result instead of assumed.
  const bool thatMissed = std::fabs(f.doc.problem.goals[0].best + 3) > 1e-6;
  // The label is padded to labelWidth: "rc.cir" has 6 characters and gets 4 blanks to reach 10.
  // Lines for /find come before those for /that, each group in its list order.
  std::string expected = "rc.cir    Error /Find R1 Target=1500 Actual=" + value + " Error=" + diff + "\n" +
                         "rc.cir    Error Did not find /Find C1\n";
  if (thatMissed)
    expected += "rc.cir    Error /That Y_Level(DB(V(OUT)),1,1,1k) Target=-3 Actual=" + best + " Error=" + thatDiff + "\n";
  expected += "rc.cir    Error Did not find /That V(2)\n";
  EXPECT_EQ(s.CheckExpectations(missed), expected);

  // Exactly at target plus tolerance is met; NaN never is.
  OptimizeExpectations edge;
  edge.label = "x";
  edge.labelWidth = 2;
  // r and r - 1 both lie between 1024 and 2048, where doubles have the same spacing, so the
  // difference is exactly 1 and tests the limit itself without rounding.
  edge.find = {{"R1", r - 1, 1}};
  EXPECT_EQ(s.CheckExpectations(edge), "");
  edge.find = {{"R1", std::nan(""), 1}};
  // Only the start of the message is compared, which leaves the printed form of NaN open.
  EXPECT_NE(s.CheckExpectations(edge).find("Error /Find R1"), std::string::npos);
  s.percentValid = 0;
  edge.find.clear();
  edge.hasPercentError = 1;
  EXPECT_EQ(s.CheckExpectations(edge), "x Error No Percent Error found\n");
}


// A run error during the optimization shows the limits dialog: before it
// opens, the running session has put the user's frequency range and run
// switches back (the optimizer asked its runs for the goal's point only).
TEST(tools_optimizer_session, ARunErrorSeesTheUsersLimits) {
  RestoreRunningOptimizerLimits();  // nothing runs: nothing to do
  RcFixture f;
  f.doc.problem.settings.methods.Clear();
  f.doc.problem.settings.methods.Append(kMethodPowell);
  // Acts on the first trial only: once restored is filled, later calls return at once. The initial
  // -1 and 99 differ from the expected 2 and 7, so the checks fail if no trial was ever shown.
  struct Watch : OptimizerObserver {
    RcFixture* f;
    std::string during, restored;
    int mode = -1;
    std::uint32_t switches = 99;
    void ShowTrials() override {
      if (!restored.empty()) return;
      during = f->host.frequency;
      RestoreRunningOptimizerLimits();
      restored = f->host.frequency;
      mode = f->host.frequencyMode;
      switches = f->host.switches;
    }
  } watch;
  watch.f = &f;
  OptimizerSession s(f.doc, f.host, &watch);
  s.Optimize();
  EXPECT_EQ(watch.during, "1000");
  EXPECT_EQ(watch.restored, "1k,10k,10");
  EXPECT_EQ(watch.mode, 2);
  EXPECT_EQ(watch.switches, 7u);
  // The limits were already put back in the middle of the run. The normal restore at the end must
  // still leave the same text.
  EXPECT_EQ(f.host.frequency, "1k,10k,10");
}

TEST(tools_optimizer_session, RunningSessionRecompilesAndMarksTargets) {
  EXPECT_EQ(CheckOptimizeExpressions(), 0);  // nothing runs
  RcFixture f;
  f.doc.problem.settings.methods.Clear();
  f.doc.problem.settings.methods.Append(kMethodPowell);
  f.doc.problem.updatePlot = 1;
  struct Watch : OptimizerObserver {
    RcFixture* f;
    int checks = 0, code = -1, plots = 0;
    bool running = false;
    void ShowTrials() override {
      running = RunningOptimizerSession() != nullptr;
      if (checks++ == 0) {
        // Removing the function during the first trial makes the recompile fail while a session is
        // running, which is the only time CheckOptimizeExpressions has goals to check.
        f->host.functions.erase("Y_Level(DB(V(OUT)),1,1,1k)");
        code = CheckOptimizeExpressions();
      }
    }
    void UpdatePlot(bool) override { ++plots; }
  } watch;
  watch.f = &f;
  OptimizerSession s(f.doc, f.host, &watch);
  s.Optimize();
  EXPECT_TRUE(watch.running);
  EXPECT_EQ(RunningOptimizerSession(), nullptr);
  EXPECT_EQ(watch.code, 17000);  // the regenerated goal no longer compiles: the run stops
  EXPECT_TRUE(f.host.stop);
  EXPECT_EQ(s.succeeded, 0);

  OptimizeDocument doc;
  doc.showTargets = 1;
  doc.problem.goals[0].kind = kGoalEquates;
  doc.problem.goals[0].hasMarker = 1;
  doc.problem.goals[0].markerX = 10;
  doc.problem.goals[0].target = 2;
  doc.problem.goals[0].curveIndex = 1;
  doc.problem.goals[1] = doc.problem.goals[0];  // a copy has curve 0 and no marker
  const auto x = [](int, double v) { return v * 2; };
  const auto y = [](int, double v) { return 100 - v; };
  const auto marks = OptimizerTargetMarks(doc, 2, false, nullptr, x, y);
  ASSERT_EQ(marks.size(), 1u);
  // The mark reaches 4 units out from its point. Marker x = 10 maps to 20, so left is 16; target 2
  // maps to 98, and as y grows downward the bottom is 102.
  EXPECT_EQ(marks[0].left, 16);
  EXPECT_EQ(marks[0].bottom, 102);
  EXPECT_TRUE(OptimizerTargetMarks(doc, 1, false, nullptr, x, y).empty());
  // The callback is asked about a curve by its index. Answering true for curve 1, the curve of the
  // only goal with a marker, suppresses the mark.
  EXPECT_TRUE(OptimizerTargetMarks(doc, 2, false, [](int c) { return c == 1; }, x, y).empty());
  EXPECT_TRUE(OptimizerTargetMarks(doc, 2, true, nullptr, x, y).empty());
}

}  // namespace
}  // namespace orvx::testing_optimizer
