// Function state carried between runs: with "StateVar" Leave a curve's SUM
// continues from where the last run ended; an edited text, a restructured
// expression, the modes Zero and Read and DC runs start afresh; two SUMs of
// one expression keep their own states; a LAST ring whose length changed
// keeps its fresh state.
#include "engine/context/function_states.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/eval_context.h"
#include "expr/eval/run_services.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

ExprContext& ctx() { return StandaloneExprContext(); }

class FunctionStates : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentAnalysisType(kAnalysisTransient);
    ctx().T = 0;
    ctx().TMAX = 1;
    ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 1, 0, &plot.recordCapacity, 0), 0);
    plot.recordTotal = plot.recordCount = 1;
    ASSERT_EQ(Curve().AllocBranches(1), 0);
    Curve().rowId = 3;
    Curve().expressionText[1] = "SUM(V(1),T)+SUM(V(2),T)";
    plot.analysisKind = kAnalysisTransient;
    plot.stateVariableMode = kStatesLeave;  // Leave
    context.contextIndex = 0;
  }
  void TearDown() override { SetCurrentAnalysisType(kAnalysisKindNone); }
  PlotWaveform& Curve() { return plot.plotRecords[0]; }

  // Y = SUM(y1, T) + SUM(y2, T), compiled afresh (as each run's curve set-up does).
  void Compile() {
    Rpn e;
    e.push(4, 0, &y1).push(4, 0, &ctx().T).c(0).stateful(kOpSum, 0);
    e.push(4, 0, &y2).push(4, 0, &ctx().T).c(0).stateful(kOpSum, 0).op(kOpAdd);
    e.h->featureFlags |= kFeatureRunningState;
    Curve().contexts[0].y = std::move(e.h);
    ASSERT_EQ(RunExprPass(Y(), ExprPass::Reset), 0);
  }
  CRPNHeader& Y() { return *Curve().contexts[0].y; }
  // A run: the points from T = t0 in steps of 1 ms; the last value.
  double Run(double t0, int points) {
    ComplexValue value;
    for (int i = 0; i < points; ++i) {
      ctx().T = t0 + i * 1e-3;
      EXPECT_EQ(RPNGetTotal(Y(), nullptr, &value, nullptr), 0);
      EXPECT_EQ(RunExprPass(Y(), ExprPass::Commit), 0);
    }
    return value.re;
  }
  // The state blocks of the two SUM nodes.
  std::vector<std::vector<unsigned char>> SumStates() {
    std::vector<std::vector<unsigned char>> out;
    for (RPNNode* n = Y().first; n; n = n->next)
      if (n->op == kOpSum) {
        const auto* bytes = static_cast<const unsigned char*>(n->state);
        out.emplace_back(bytes, bytes + FunctionStateBytes(kOpSum));
      }
    return out;
  }

  CG2DDoc plot{0};
  CThread context;
  double y1 = 1, y2 = 10;
};

TEST_F(FunctionStates, LeaveCarriesEachSumIntoTheNextRun) {
  Compile();
  const double first = Run(0, 5);  // integrates 1 and 10 over 3 ms
  EXPECT_NEAR(first, 11 * 3e-3, 1e-15);
  const auto ended = SumStates();
  plot.SaveFunctionStates(&context, nullptr);
  ASSERT_EQ(plot.functionStates.size(), 2u);
  EXPECT_NE(plot.functionStates[0].position, plot.functionStates[1].position);

  // The next run: recompiled, reset, restored. Each SUM has its own end
  // state back, and the integral goes on from there.
  Compile();
  plot.RestoreFunctionStates(&context, nullptr);
  EXPECT_EQ(SumStates(), ended);
  EXPECT_NEAR(Run(5e-3, 2), first + 11 * 2e-3, 1e-15);

  // An edited Y text starts afresh.
  plot.SaveFunctionStates(&context, nullptr);
  Curve().expressionText[1] = "SUM(V(1),T)+SUM(V(3),T)";
  Compile();
  plot.RestoreFunctionStates(&context, nullptr);
  EXPECT_NEAR(Run(0, 3), 11 * 1e-3, 1e-15);
}

TEST_F(FunctionStates, ZeroReadAndDCCarryNothing) {
  struct Case {
    int mode, kind;
  } cases[] = {{0, kAnalysisTransient}, {1, kAnalysisTransient}, {2, kAnalysisDC}};
  for (const Case& c : cases) {
    plot.stateVariableMode = c.mode;
    plot.analysisKind = c.kind;
    Compile();
    Run(0, 4);
    plot.SaveFunctionStates(&context, nullptr);
    EXPECT_TRUE(plot.functionStates.empty()) << c.mode << " " << c.kind;
  }
  // A record kept from before is not given back in those modes either.
  plot.stateVariableMode = kStatesLeave;
  plot.analysisKind = kAnalysisTransient;
  Compile();
  Run(0, 4);
  plot.SaveFunctionStates(&context, nullptr);
  plot.stateVariableMode = kStatesZero;
  Compile();
  plot.RestoreFunctionStates(&context, nullptr);
  EXPECT_NEAR(Run(0, 2), 11 * 0.0, 1e-15);
}

TEST_F(FunctionStates, ARestructuredNodeOrAResizedRingKeepsItsFreshState) {
  Compile();
  Run(0, 4);
  plot.SaveFunctionStates(&context, nullptr);
  // Same text and row, but the nodes at the saved positions hold other
  // functions now.
  Rpn other;
  other.push(4, 0, &y1).stateful(kOpDel).push(4, 0, &y2).push(4, 0, &ctx().T).c(0).stateful(kOpSum, 0);
  other.h->featureFlags |= kFeatureRunningState;
  Curve().contexts[0].y = std::move(other.h);
  plot.RestoreFunctionStates(&context, nullptr);
  for (RPNNode* n = Y().first; n; n = n->next)
    if (n->state && n->op != kOpSum) {
      const auto* bytes = static_cast<const unsigned char*>(n->state);
      for (int i = 0; i < FunctionStateBytes(n->op); ++i) ASSERT_EQ(bytes[i], 0) << n->op;
    }

  // LAST(y, 3) saved; the count became 4: the ring is not overrun.
  auto last = [&](double count) {
    Rpn e;
    e.push(4, 0, &y1).c(count).stateful(kOpLast);
    e.h->featureFlags |= kFeatureRunningState;
    Curve().contexts[0].y = std::move(e.h);
    return static_cast<LastRunningState*>(Y().last->state);
  };
  LastRunningState* ring = last(3);
  for (int i = 0; i < 3; ++i) ring->ring[i] = {1.0 + i, 0};
  ring->filled = 3;
  plot.SaveFunctionStates(&context, nullptr);
  ASSERT_EQ(plot.functionStates.size(), 1u);
  ring = last(4);
  plot.RestoreFunctionStates(&context, nullptr);
  EXPECT_EQ(ring->filled, 0);
  EXPECT_EQ(ring->ring[0].re, 0);
  ring = last(3);
  plot.RestoreFunctionStates(&context, nullptr);
  EXPECT_EQ(ring->filled, 3);
  EXPECT_EQ(ring->ring[2].re, 3);
}

}  // namespace
}  // namespace orvx
