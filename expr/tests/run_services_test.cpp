/*
 * Exercises the work done on compiled expressions around a run rather than their plain evaluation:
 * state passes, redrawing of random nodes, breakpoints for interval randoms and searches for
 * particular nodes. The expressions are built node by node, so their feature flags are set by
 * hand, and those flags decide whether a service touches an expression at all. Plot data and the
 * random generator belong to shared default objects. Tests therefore install plot data through a
 * scope and predict draws from a copy of the generator taken before the call.
 */
#include "expr/eval/run_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/math/random.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

// Counts the evaluations of expressions that read a measurement: the
// measurement operand asks the plot data for its table size each time.
class CountingPlotData : public IExprPlotData {
 public:
  int MeasurementCount(void*) override {
    ++evaluations;
    return 1;
  }
  bool MeasurementValue(void*, int, int, ComplexValue& out, int& code) override {
    out = {1, 0};
    code = 0;
    return true;
  }
  int evaluations = 0;
};

// Takes the plot data out again when the test ends, even by a failed ASSERT. It must be declared
// after the data it points to, so that it is destroyed first.
struct PlotDataScope {
  explicit PlotDataScope(IExprPlotData* data) { StandaloneExprContext().plotData = data; }
  ~PlotDataScope() { StandaloneExprContext().plotData = nullptr; }
};

// Each row pairs feature flags with one pass and says whether the expression is evaluated. Running
// state, for example, asks for the breakpoint and commit passes but not for the history pass.
TEST(RunServices, PassesRunOnlyWhenTheFeatureFlagsAskForThem) {
  CountingPlotData data;
  PlotDataScope scope(&data);
  struct Case {
    uint64_t flags;
    int pass;
    bool evaluated;
  };
  const Case cases[] = {
      {0, kPassBreakpoint, false},
      {0, kPassReset, false},
      {0, kPassCommit, false},
      {0, kPassHistory, false},
      {kFeatureHistory, kPassBreakpoint, true},
      {kFeatureRunningState, kPassBreakpoint, true},
      {kFeatureWholeWaveform, kPassBreakpoint, false},
      {kFeatureWholeWaveform, kPassReset, true},
      {kFeatureWholeWaveform2, kPassReset, true},
      {kFeatureRunningState, kPassCommit, true},
      {kFeatureHistory, kPassCommit, false},
      {kFeatureHistory, kPassHistory, true},
      {kFeatureRunningState, kPassHistory, false},
      {kFeatureMinMax | kFeatureRandom, kPassCommit, false},
      // Any other pass number is the commit pass.
      {kFeatureRunningState, 7, true},
      {kFeatureHistory, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << " pass " << c.pass);
    Rpn e;
    // A single measurement operand asks for the table size once per evaluation, so the counter
    // reads 1 or 0.
    e.push(400, 0);
    e.h->featureFlags = c.flags;
    data.evaluations = 0;
    EXPECT_EQ(e.h->UpdateState(c.pass, nullptr), 0);
    EXPECT_EQ(data.evaluations, c.evaluated ? 1 : 0);
    // The pass flags are down again after the call.
    EXPECT_EQ(e.h->stateUpdate | e.h->resetQualifier | e.h->breakpointFlag | e.h->historyFlag, 0);
  }
}

TEST(RunServices, PassReturnsTheEvaluatorsCode) {
  Rpn e;
  // The scope of the previous test has removed its plot data, so no index can be valid here.
  e.push(400, 3);  // no measurement table: the operand fails
  e.h->featureFlags = kFeatureRunningState;
  EXPECT_EQ(e.h->UpdateState(kPassCommit, nullptr), 15060);
  EXPECT_NE(e.h->errorText.find("Measurement 3"), std::string::npos);
}

// Values the generator of an unbound expression gives next.
std::vector<double> NextDraws(int n) {
  // Drawing from a copy leaves the real generator where it is, so these are the values the next
  // refresh will use. The copy has to be taken before that refresh.
  RandomContext copy = CircuitOfContext(nullptr).Random();
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(NextRandom(copy));
  return out;
}

TEST(RunServices, RandomsOfOneKindAreDrawnOnlyUnderTheirFlag) {
  Rpn e;
  // The -1 marks a node that has not been drawn. The three operands are RND, RNDR and RNDC, in
  // that order, and the list is never evaluated.
  e.push(99).value(-1).push(179).value(-1).push(180).value(-1).op(2).op(2);
  RPNNode* rnd = e.h->first;
  RPNNode* rndr = rnd->next;
  RPNNode* rndc = rndr->next;

  e.h->featureFlags = kFeatureRandomRun;  // no RND flag: RND stays
  e.h->RefreshRandoms(kRandomPoint);
  EXPECT_EQ(rnd->value.re, -1);

  std::vector<double> next = NextDraws(1);
  e.h->RefreshRandoms(kRandomRun);
  EXPECT_EQ(rndr->value.re, next[0]);
  EXPECT_EQ(rnd->value.re, -1);
  EXPECT_EQ(rndc->value.re, -1);

  e.h->featureFlags = kFeatureRandomInterval;
  next = NextDraws(1);
  e.h->RefreshRandoms(kRandomCase);
  EXPECT_EQ(rndc->value.re, next[0]);
  EXPECT_EQ(RandomKindFlag(kRandomPoint), kFeatureRandom);
  EXPECT_EQ(RandomKindFlag(kRandomRun), kFeatureRandomRun);
  EXPECT_EQ(RandomKindFlag(kRandomCase), kFeatureRandomInterval);
  // An unknown kind falls to the interval flag.
  EXPECT_EQ(RandomKindFlag(12345), kFeatureRandomInterval);
}

// The two random operands in front of GAUSS are drawn as a pair and rejected together until they
// fall inside the unit disk. The test repeats that rule on a copy of the generator and expects the
// same numbers, so the order of the draws counts as well.
TEST(RunServices, GaussOperandsGetAPairStrictlyInsideTheUnitDisk) {
  int redrawn = 0;
  for (uint32_t seed = 1; seed < 60; ++seed) {
    CircuitOfContext(nullptr).Random().randomState = seed;
    Rpn e;
    e.c(1).c(0.1).push(99).push(99).op(kOpGauss);
    e.h->featureFlags = kFeatureRandom;
    // The expected pair: draws in twos until one lies inside.
    RandomContext copy = CircuitOfContext(nullptr).Random();
    // Each draw u is mapped to 2u - 1. The pair 0.9, 0.9 gives 0.64 + 0.64 = 1.28 and is drawn
    // again, while 0.5, 0.9 gives 0 + 0.64 and is kept.
    double u1, u2;
    int draws = 0;
    do {
      u1 = NextRandom(copy);
      u2 = NextRandom(copy);
      ++draws;
    } while ((2 * u1 - 1) * (2 * u1 - 1) + (2 * u2 - 1) * (2 * u2 - 1) >= 1);
    if (draws > 1) ++redrawn;
    e.h->RefreshRandoms(kRandomPoint);
    // The third node, after the constants 1 and 0.1, is the first of the pair.
    RPNNode* a = e.h->first->next->next;
    EXPECT_EQ(a->value.re, u1);
    EXPECT_EQ(a->next->value.re, u2);
    // The constants before them are not random nodes and stay.
    EXPECT_EQ(e.h->first->value.re, 1);
  }
  EXPECT_GT(redrawn, 0);  // some seeds needed a second pair
}

class RecordingBreakpoints : public IExprBreakpoints {
 public:
  int AddBreakpoint(int64_t units) override {
    added.push_back(units);
    // A refused request is recorded as well. With refuseAfter 1 the first call succeeds and the
    // second returns 15056, so two entries remain; -1 refuses nothing.
    return refuseAfter >= 0 && static_cast<int>(added.size()) > refuseAfter ? 15056 : 0;
  }
  std::vector<int64_t> added;
  int refuseAfter = -1;
};

// RNDI(d) as the compiler leaves it: the interval's node, then RNDI.
Rpn IntervalRandom(double d) {
  // The nodes belong to the header on the heap, so the pointer in last stays valid when the
  // builder is returned by value.
  Rpn e;
  e.c(d).push(kOpRndi);
  e.h->featureFlags = kFeatureRandomInterval;
  return e;
}

// A transient run from start to end in femtosecond units.
IntervalRandomRun TransientRun(double start, double end, IExprBreakpoints& breakpoints) {
  IntervalRandomRun run;
  run.transient = true;
  run.start = start;
  run.end = end;
  run.unit = 1e-15;
  run.breakpoints = &breakpoints;
  return run;
}

TEST(RunServices, IntervalRandomsRegisterBreakpointsUpToThePointBeyondTheEnd) {
  Rpn e = IntervalRandom(1e-3);
  RecordingBreakpoints bp;
  IntervalRandomRun run = TransientRun(0, 2.5e-3, bp);
  std::vector<RPNNode*> list;
  ASSERT_EQ(CountIntervalRandoms(*e.h), 1);
  e.h->CollectIntervalRandoms(list, run);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], e.h->last);
  // An interval of 1e-3 is 1e12 units of 1e-15. The end lies at 2.5e12, so the multiples run on to
  // 3e12, the first one beyond it.
  EXPECT_EQ(bp.added, (std::vector<int64_t>{0, 1000000000000, 2000000000000, 3000000000000}));
  EXPECT_EQ(run.truncated, 0);

  // Outside a transient run the node is listed but no breakpoint is asked for.
  bp.added.clear();
  run.transient = false;
  e.h->CollectIntervalRandoms(list, run);
  // The call appends to the list without clearing it, so the same node is now in it twice.
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(bp.added.empty());

  // A refused registration ends the node's breakpoints.
  run.transient = true;
  bp.refuseAfter = 1;
  e.h->CollectIntervalRandoms(list, run);
  EXPECT_EQ(bp.added.size(), 2u);
}

// Zero, negative and NaN intervals yield no sequence of times, so neither a breakpoint nor a
// redraw may come from them. The node's value of 0.25 must survive a refresh at time 0, where a
// usable interval would redraw.
TEST(RunServices, IntervalRandomsWithoutAUsableIntervalRegisterNothing) {
  for (double d : {0.0, -1e-3, std::nan("")}) {
    Rpn e = IntervalRandom(d);
    RecordingBreakpoints bp;
    IntervalRandomRun run = TransientRun(0, 1, bp);
    std::vector<RPNNode*> list;
    e.h->CollectIntervalRandoms(list, run);
    EXPECT_TRUE(bp.added.empty());
    e.h->last->value = {0.25, 0};
    RandomContext generator;
    RefreshIntervalRandomNodes(list, 0.0, generator);
    EXPECT_EQ(e.h->last->value.re, 0.25);  // never redrawn
  }
  // An end before the start registers nothing either.
  Rpn e = IntervalRandom(1e-3);
  RecordingBreakpoints bp;
  IntervalRandomRun run = TransientRun(1, 0.5, bp);
  std::vector<RPNNode*> list;
  e.h->CollectIntervalRandoms(list, run);
  EXPECT_TRUE(bp.added.empty());
}

TEST(RunServices, ATinyIntervalOverALongRunStopsAtTheLimit) {
  Rpn e = IntervalRandom(1e-15);
  RecordingBreakpoints bp;
  IntervalRandomRun run = TransientRun(0, 1, bp);
  // The run would ask for about 1 / 1e-15 = 1e15 breakpoints; the limit ends it after 1000 and the
  // cut is reported in truncated.
  run.limit = 1000;
  std::vector<RPNNode*> list;
  e.h->CollectIntervalRandoms(list, run);
  EXPECT_EQ(bp.added.size(), 1000u);
  EXPECT_EQ(run.truncated, 1);
}

TEST(RunServices, IntervalRandomsAreRedrawnAtMultiplesOfTheirInterval) {
  Rpn e = IntervalRandom(1e-3);
  std::vector<RPNNode*> list{e.h->last};
  RandomContext generator;
  generator.randomState = 7;
  struct Case {
    double time;
    bool redrawn;
  };
  // Time need not hit a multiple exactly: with an interval of 1e-3, being 5e-15 short of 2e-3
  // still counts, while 5e-13 short does not.
  for (Case c : {Case{0, true}, Case{1e-3, true}, Case{2e-3, true}, Case{1.5e-3, false},
                 Case{2e-3 - 5e-15, true}, Case{2e-3 - 5e-13, false}, Case{0.0024, false}}) {
    SCOPED_TRACE(c.time);
    e.h->last->value = {-1, 0};
    // The copy must be taken before the refresh, which moves the generator on whenever it redraws.
    RandomContext expected = generator;
    RefreshIntervalRandomNodes(list, c.time, generator);
    if (c.redrawn)
      EXPECT_EQ(e.h->last->value.re, NextRandom(expected));
    else
      EXPECT_EQ(e.h->last->value.re, -1);
  }
}

// Values pass from node to node by position, and only where both lists hold a run random. Lists of
// different length are left alone, and so is a target without the run random flag.
TEST(RunServices, RunRandomsAreCopiedOnlyBetweenMatchingExpressions) {
  Rpn from, to, shorter;
  from.push(179).value(0.3).push(99).value(0.4).op(2);
  to.push(179).value(0).push(179).value(0).op(2);
  shorter.push(179).value(0);
  for (Rpn* e : {&from, &to, &shorter}) e->h->featureFlags = kFeatureRandomRun;
  CopyRunRandoms(*to.h, *from.h);
  EXPECT_EQ(to.h->first->value.re, 0.3);
  EXPECT_EQ(to.h->first->next->value.re, 0);  // RND in the source: not copied
  CopyRunRandoms(*shorter.h, *from.h);
  EXPECT_EQ(shorter.h->first->value.re, 0);
  // The earlier copy left 0.3 here; it is cleared so that an unwanted second copy would show.
  to.h->first->value = {0, 0};
  to.h->featureFlags = 0;
  CopyRunRandoms(*to.h, *from.h);
  EXPECT_EQ(to.h->first->value.re, 0);
}

TEST(RunServices, AddAndDifferenceNodesAreFound) {
  Rpn add;
  add.c(0).c(0).c(2).c(0).c(1e-3).stateful(kOpAddCurves);
  EXPECT_EQ(FindAddNode(*add.h), add.last);
  ASSERT_NE(add.last->state, nullptr);
  // The temporary builder lives until the end of the whole statement, so its header is still there
  // during the search.
  EXPECT_EQ(FindAddNode(*Rpn().c(1).h), nullptr);

  Rpn dif;
  // The tolerance is the constant directly before the operator, after the two digital operands.
  dif.d(1).d(3).c(2e-9).op(kOpDifd);
  double tolerance = 0;
  ASSERT_TRUE(DigitalDifferenceTolerance(*dif.h, tolerance));
  EXPECT_EQ(tolerance, 2e-9);
  EXPECT_FALSE(DigitalDifferenceTolerance(*add.h, tolerance));
}

}  // namespace
}  // namespace orvx
