// Running-state functions over scripted runs: reset, then per point a
// normal evaluation followed by the commit (and DELAY's history) pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_context.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

// One context object is shared by the whole file and the tests write to it directly, so SetUp has
// to put back the fields a previous test may have moved.
ExprContext& ctx() { return StandaloneExprContext(); }

class RunningStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentAnalysisType(kAnalysisTransient);
    ctx().T = ctx().F = ctx().runStart = 0;
    ctx().TMAX = 1;
    ctx().phaseUnwrap = 1;
  }
  void TearDown() override {
    SetCurrentAnalysisType(kAnalysisKindNone);
    // A test may register a recorder living on its own stack, while the context outlives it, so
    // the pointer must not stay set once the test has ended.
    ctx().breakpoints = nullptr;
  }

  // Runs the expression over the points: y takes values[i] at T = times[i].
  std::vector<ComplexValue> Run(Rpn& e, double& y, const std::vector<double>& times,
                                const std::vector<double>& values, bool history = false) {
    std::vector<ComplexValue> out;
    EXPECT_EQ(e.Pass(ExprPass::Reset), 0);
    // The expression reads y and T through their addresses, so both are written before Eval. The y
    // passed in must be the variable the expression was built on, and values needs at least as
    // many entries as times.
    for (size_t i = 0; i < times.size(); ++i) {
      ctx().T = times[i];
      y = values[i];
      // Starting from -1 makes the check below fail if Eval never stores a code.
      int code = -1;
      out.push_back(e.Eval(&code));
      EXPECT_EQ(code, 0) << e.h->errorText;
      EXPECT_EQ(e.Pass(ExprPass::Commit), 0);
      if (history) {
        EXPECT_EQ(e.Pass(ExprPass::History), 0);
      }
      CommitMinMax(*e.h);
    }
    return out;
  }
  static std::vector<double> Re(const std::vector<ComplexValue>& v) {
    std::vector<double> r;
    for (auto& z : v) r.push_back(z.re);
    return r;
  }
};

// The results trace as 5 - 1 = 4, then 7 - 5 = 2 and 7 - 7 = 0.
TEST_F(RunningStateTest, DelStartsFromOneAfterAReset) {
  double y = 0;
  Rpn e;
  e.push(4, 0, &y).stateful(kOpDel);
  EXPECT_EQ(Re(Run(e, y, {0, 1, 2}, {5, 7, 7})), (std::vector<double>{4, 2, 0}));
  // Repeated normal evaluations at one point leave the history alone.
  y = 10;
  // Had this uncommitted call moved the history on to 10, the next one would give 0 instead of 10
  // - 7 = 3.
  e.Eval();
  EXPECT_EQ(e.Eval().re, 3);
}

// With y at 1, the interval from 0 to 1e-3 adds nothing, the next adds 2e-3 and the last 1e-3.
TEST_F(RunningStateTest, SumIntegratesFromTheSecondInterval) {
  double y = 0;
  Rpn e;
  e.push(4, 0, &y).push(4, 0, &ctx().T).c(0).stateful(kOpSum, 0);
  auto r = Re(Run(e, y, {0, 1e-3, 3e-3, 4e-3}, {1, 1, 1, 1}));
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(r[1], 0);
  EXPECT_DOUBLE_EQ(r[2], 2e-3);
  EXPECT_DOUBLE_EQ(r[3], 3e-3);

  // With a start given, nothing is integrated before it; a point on the
  // start counts as past it (the start is taken a hair early).
  Rpn started;
  started.push(4, 0, &y).push(4, 0, &ctx().T).c(2e-3).stateful(kOpSum, 1);
  // The point at 2e-3 opens the integral with 0, and each later interval adds 2 * 1e-3, so three
  // of them reach 6e-3 at T = 5e-3.
  r = Re(Run(started, y, {0, 1e-3, 2e-3, 3e-3, 4e-3, 5e-3}, {2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(r[2], 0);
  EXPECT_DOUBLE_EQ(r[3], 2 * 1e-3);
  EXPECT_DOUBLE_EQ(r[5], 6 * 1e-3);
}

TEST_F(RunningStateTest, AverageAndRms) {
  double y = 0;
  Rpn onPoint;
  onPoint.push(4, 0, &y).c(1).stateful(kOpAvg);
  EXPECT_EQ(Re(Run(onPoint, y, {0, 1, 2, 3}, {3, 3, 3, 3})), (std::vector<double>{0, 3, 3, 3}));
  Rpn between;
  between.push(4, 0, &y).c(1.5).stateful(kOpAvg);
  // The average runs from 1.5, not from the point at 1. At T = 2 the area is 0.5 * (0 + 3) / 2 =
  // 0.75, over 0.5 gives 1.5; at T = 3 it is 0.75 + 3 = 3.75, over 1.5 gives 2.5.
  auto r = Re(Run(between, y, {0, 1, 2, 3}, {3, 3, 3, 3}));
  EXPECT_EQ(r[1], 0);
  EXPECT_DOUBLE_EQ(r[2], 1.5);  // averages in the zeroed previous value
  EXPECT_DOUBLE_EQ(r[3], 2.5);

  // RMS of a sine of amplitude 2 over two whole periods.
  Rpn rms;
  rms.push(4, 0, &y).c(0).stateful(kOpRms);
  std::vector<double> times, values;
  for (int i = 0; i <= 2000; ++i) {
    times.push_back(i / 1000.0);
    values.push_back(2 * std::sin(2 * M_PI * i / 1000.0));
  }
  // SetUp leaves TMAX at 1, but this run ends at T = 2, so it is raised before the first
  // evaluation.
  ctx().TMAX = 2;
  r = Re(Run(rms, y, times, values));
  EXPECT_NEAR(r.back(), 2 / std::sqrt(2.0), 1e-5);
}

TEST_F(RunningStateTest, PhaseUnwrapsAcrossMinus180) {
  ComplexValue y;
  Rpn e;
  e.push(6, 0, &y).stateful(kOpPh);
  auto at = [](double deg) { return ComplexValue{std::cos(deg * M_PI / 180), std::sin(deg * M_PI / 180)}; };
  ASSERT_EQ(e.Pass(ExprPass::Reset), 0);
  std::vector<double> out;
  // The turn is chosen afresh against the previous output: -179 becomes 181 after 179, and -90
  // becomes 270 after 181. A carried offset of 360 would turn the final 170 into 530.
  for (double deg : {179.0, -179.0, -90.0, 170.0}) {
    y = at(deg);
    out.push_back(e.Eval().re);
    e.Pass(ExprPass::Commit);
  }
  EXPECT_NEAR(out[0], 179, 1e-12);
  EXPECT_NEAR(out[1], 181, 1e-12);
  EXPECT_NEAR(out[2], 270, 1e-12);
  EXPECT_NEAR(out[3], 170, 1e-12);  // within 180 of 270: no wrap
  // The last committed phase is 170, so with unwrapping still on, -179 would come out as 181.
  ctx().phaseUnwrap = 0;
  y = at(-179);
  EXPECT_NEAR(e.Eval().re, -179, 1e-12);
}

TEST_F(RunningStateTest, GroupDelayOfAPureDelay) {
  SetCurrentAnalysisType(kAnalysisAC);
  const double tau = 0.01;
  ComplexValue y;
  Rpn e;
  e.push(6, 0, &y).stateful(kOpGd);
  ASSERT_EQ(e.Pass(ExprPass::Reset), 0);
  double previousF = 0;
  std::vector<double> out;
  // The caller supplies previousF as well as F, while the previous phase comes from the committed
  // state. The step from 3 to 5 is uneven so that a result ignoring the step width would show.
  for (double f : {1.0, 2.0, 3.0, 5.0}) {
    ctx().previousF = previousF;
    ctx().F = f;
    double phase = -2 * M_PI * f * tau;
    y = {std::cos(phase), std::sin(phase)};
    out.push_back(e.Eval().re);
    e.Pass(ExprPass::Commit);
    previousF = f;
  }
  // Delay is minus the phase change over 2 pi times the frequency change, which is tau here. The
  // first point has no committed predecessor and is left out.
  for (size_t i = 1; i < out.size(); ++i) EXPECT_NEAR(out[i], tau, 1e-15) << i;
  ctx().previousF = ctx().F;  // no frequency step
  EXPECT_EQ(e.Eval().re, 1e-50);
}

// With N = 3, the fourth point is the first with a value three back, so it returns the 1 from T =
// 0.
TEST_F(RunningStateTest, LastGivesTheValueNPointsBack) {
  double y = 0;
  Rpn e;
  e.push(4, 0, &y).c(3).stateful(kOpLast);
  EXPECT_EQ(Re(Run(e, y, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6})), (std::vector<double>{0, 0, 0, 1, 2, 3}));
  // A reset starts over.
  EXPECT_EQ(Re(Run(e, y, {0, 1}, {9, 9})), (std::vector<double>{0, 0}));
}

TEST_F(RunningStateTest, ACopiedStateBelongsToTheCopy) {
  // LAST's ring, DELAY's two tables (past a growth) and AVG's fixed block.
  double y = 0;
  Rpn last, delay, average;
  last.push(4, 0, &y).c(3).stateful(kOpLast);
  delay.push(4, 0, &y).c(1e-3).stateful(kOpDelay);
  average.push(4, 0, &y).stateful(kOpAvg);
  std::vector<double> times, values;
  for (int i = 0; i < 300; ++i) {
    times.push_back(i * 1e-5);
    values.push_back(i);
  }
  Run(last, y, times, values);
  Run(delay, y, times, values, true);
  Run(average, y, times, values);
  // Equal bytes at different addresses show that the copy owns its own storage; a shared pointer
  // would fail on a != b.
  auto same = [](const void* a, const void* b, size_t bytes) {
    return a != b && a && b && std::memcmp(a, b, bytes) == 0;
  };
  RPNNode copy;
  const RPNNode& l = *last.h->last;
  copy.op = l.op;
  ASSERT_EQ(CRPNHeader::CopyNodePayload(copy, l), 0);
  const auto* lf = static_cast<const LastRunningState*>(l.state);
  const auto* lc = static_cast<const LastRunningState*>(copy.state);
  EXPECT_EQ(lc->size, 3);
  EXPECT_EQ(lc->head, lf->head);
  EXPECT_TRUE(same(lc->ring, lf->ring, 3 * sizeof(ComplexValue)));

  // The old state is released while copy.op still names the function it belongs to; only then is
  // the node reused for the next one.
  FreeRunningState(&copy);
  const RPNNode& d = *delay.h->last;
  copy.op = d.op;
  ASSERT_EQ(CRPNHeader::CopyNodePayload(copy, d), 0);
  const auto* df = static_cast<const DelayRunningState*>(d.state);
  const auto* dc = static_cast<const DelayRunningState*>(copy.state);
  int32_t capacity = 0;
  // The table keeps its capacity as a 32-bit integer 8 bytes in. It is read out here to know how
  // many bytes to compare, and a value above 250 shows that the table has grown.
  std::memcpy(&capacity, static_cast<const char*>(df->first) + 8, sizeof capacity);
  EXPECT_GT(capacity, 250);
  EXPECT_TRUE(same(dc->first, df->first, static_cast<size_t>(capacity) * sizeof(ComplexValue)));
  EXPECT_TRUE(same(dc->second, df->second, static_cast<size_t>(capacity) * sizeof(ComplexValue)));

  FreeRunningState(&copy);
  const RPNNode& a = *average.h->last;
  copy.op = a.op;
  ASSERT_EQ(CRPNHeader::CopyNodePayload(copy, a), 0);
  EXPECT_TRUE(same(copy.state, a.state, static_cast<size_t>(RunningStateSize(kOpAvg))));
  FreeRunningState(&copy);
}

TEST_F(RunningStateTest, DelayInterpolatesItsHistory) {
  double y = 0;
  Rpn e;
  e.push(4, 0, &y).c(1e-3).stateful(kOpDelay);
  ASSERT_EQ(e.Pass(ExprPass::Reset), 0);
  // Before any history the current input comes through.
  ctx().T = 0;
  y = 7;
  EXPECT_EQ(e.Eval().re, 7);
  // y = 1000 T sampled every 1e-5 s: 600 points, past two growths of the tables.
  std::vector<double> times, values;
  // The delay of 1e-3 spans 100 samples and y rises by 0.01 per sample, so the delayed value is
  // the current one minus 1.
  for (int i = 0; i < 600; ++i) {
    times.push_back(i * 1e-5);
    values.push_back(1000 * i * 1e-5 + 2);
  }
  auto r = Re(Run(e, y, times, values, true));
  EXPECT_EQ(r[50], 2);  // before 1e-3: the first stored value
  for (int i : {100, 101, 350, 599}) EXPECT_NEAR(r[i], values[i] - 1, 1e-9) << i;
  // Between stored points and the current input.
  ctx().T = 599e-5 + 0.5e-5;
  // The delayed time falls halfway between samples 499 and 500, which hold 6.99 and 7.00, so 6.995
  // is expected, and that is y - 1.
  y = 1000 * ctx().T + 2;
  EXPECT_NEAR(e.Eval().re, y - 1, 1e-9);
}

// The first value seeds both extremes. A minimum that started from zero would never rise to the 3
// expected at the first point.
TEST_F(RunningStateTest, MinrAndMaxrFollowCommittedCandidates) {
  double y = 0;
  Rpn mn, mx;
  mn.push(4, 0, &y).stateful(kOpMinr);
  mx.push(4, 0, &y).stateful(kOpMaxr);
  EXPECT_EQ(Re(Run(mn, y, {0, 1, 2}, {3, 1, 2})), (std::vector<double>{3, 1, 1}));
  EXPECT_EQ(Re(Run(mx, y, {0, 1, 2}, {3, 1, 2})), (std::vector<double>{3, 3, 3}));
}

// Records the requests in call order, absolute times in integer time quanta and delays in seconds,
// and reports success with 0.
struct Breakpoints : IExprBreakpoints {
  std::vector<int64_t> at;
  std::vector<double> delays;
  int AddBreakpoint(int64_t units) override {
    at.push_back(units);
    return 0;
  }
  int AddDelayedBreakpoints(double d) override {
    delays.push_back(d);
    return 0;
  }
};

TEST_F(RunningStateTest, BreakpointsOfStartsStepsAndImpulses) {
  Breakpoints bp;
  ctx().breakpoints = &bp;
  // At this quantum 1e-3 s is 1e15 units. The start of 2e-3 is 2e15 units, and the early factor
  // takes off 2000 of them.
  ctx().timeQuantum = 1e-18;
  double y = 1;
  Rpn sum;
  sum.push(4, 0, &y).push(4, 0, &ctx().T).c(2e-3).stateful(kOpSum, 1);
  EXPECT_EQ(sum.Pass(ExprPass::Breakpoint), 0);
  ASSERT_EQ(bp.at.size(), 1u);
  EXPECT_EQ(bp.at[0], 1999999999998000);  // the start times 0.999999999999
  Rpn delay;
  // A negative delay is requested as 0, not as -1.
  delay.push(4, 0, &y).c(-1).stateful(kOpDelay);
  EXPECT_EQ(delay.Pass(ExprPass::Breakpoint), 0);
  EXPECT_EQ(bp.delays, (std::vector<double>{0}));

  bp.at.clear();
  Rpn steps;  // STP(1e-3) + IMPULSE(1000)
  steps.c(1e-3).op(160).c(1000).op(161).op(112);
  steps.h->featureFlags = (1ULL << 29) | (1ULL << 30);
  EXPECT_EQ(CollectStepBreakpoints(*steps.h, ctx()), 0);
  // STP at 1e-3; IMPULSE: b = 1e-3, c = 1e-7 at c, c + b, 2c + b.
  EXPECT_EQ(bp.at,
            (std::vector<int64_t>{1000000000000000, 100000000000, 1000100000000000, 1000200000000000}));
  // The same expression under AC analysis still succeeds but requests no breakpoints.
  SetCurrentAnalysisType(kAnalysisAC);
  bp.at.clear();
  EXPECT_EQ(CollectStepBreakpoints(*steps.h, ctx()), 0);
  EXPECT_TRUE(bp.at.empty());
}

}  // namespace
}  // namespace orvx
