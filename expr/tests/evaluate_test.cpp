// The walk of compiled expressions: fast path, stack discipline, failures
// and their texts, complex mode, nested evaluations and the point cache.
#include "catalog/analysis_kinds.h"
#include "expr/eval/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "expr/analysis_type.h"
#include "expr/eval/eval_context.h"
#include "expr/symbol_lookup.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

// The evaluator works on one shared standalone context here, so whatever a test leaves in it
// reaches the next one. The fixture resets the stack, the nesting depth, the analysis type and the
// two pointers that tests aim at their own locals. Tests that set other fields, such as T,
// threadIndex or clampSubscripts, put them back themselves.
class EvaluateTest : public ::testing::Test {
 protected:
  // A failed ASSERT can end a test halfway, so stack and depth are zeroed before each test, not
  // only checked at its end.
  void SetUp() override {
    ctx().stackTop = 0;
    ctx().depth = 0;
    SetCurrentAnalysisType(kAnalysisKindNone);
  }
  // The plot data and definitions are locals of the test body and are gone by now; a pointer kept
  // here would dangle in the next test.
  void TearDown() override {
    ctx().plotData = nullptr;
    ctx().definitions = nullptr;
    SetCurrentAnalysisType(kAnalysisKindNone);
  }
  static ExprContext& ctx() { return StandaloneExprContext(); }
};

TEST_F(EvaluateTest, ConstantByFastPathAndByWalk) {
  Rpn five;
  five.c(5);
  EXPECT_EQ(five.Eval().re, 5);
  Rpn sum;
  // Adding 0 leaves the value at 5 but turns the list into three nodes, so it can no longer be
  // answered as a lone constant.
  sum.c(5).c(0).op(112);
  int code = -1;
  ComplexValue r = sum.Eval(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r.re, 5);
  EXPECT_EQ(r.im, 0);
  EXPECT_EQ(ctx().stackTop, 0);
  EXPECT_EQ(ctx().depth, 0);
}

// One compiled node serves both kinds of analysis: the run state flags of the context, not the
// node, decide which solution vector is read.
TEST_F(EvaluateTest, NodeVoltageIsComplexInAcAndRealOtherwise) {
  double real[3] = {0, 1.5, 2.5};
  ComplexValue cplx[3] = {{0, 0}, {1, 2}, {3, 4}};
  // Both vectors are locals that TearDown does not clear, so the test sets the pointers back to
  // null at its end.
  ctx().realSolution = real;
  ctx().complexSolution = cplx;
  ctx().solutionSize = 3;
  Rpn v;
  v.push(144, 2);
  ComplexValue ac = v.Eval();
  EXPECT_EQ(ac.re, 3);
  EXPECT_EQ(ac.im, 4);
  // With this flag up the same node reads entry 2 of the real vector, 2.5, instead of 3 + 4i.
  ctx().runStateFlags[1] = 1;
  ComplexValue tr = v.Eval();
  EXPECT_EQ(tr.re, 2.5);
  EXPECT_EQ(tr.im, 0);
  ctx().runStateFlags[1] = 0;
  Rpn outside;  // an index past the vector reads 0, never memory beyond it
  outside.push(144, 7).c(1).op(112);
  EXPECT_EQ(outside.Eval().re, 1);
  ctx().realSolution = nullptr;
  ctx().complexSolution = nullptr;
  ctx().solutionSize = 0;
}

// A failed evaluation still writes its result: 1 + 0i replaces the -999 that Rpn::Eval puts there
// beforehand. The stack top and depth must come back to their values at entry, whatever the walk
// had pushed by then.
TEST_F(EvaluateTest, StackOverflowFailsAndLeavesTheStackAsItWas) {
  Rpn deep;
  for (int i = 0; i < 1050; ++i) deep.c(1);
  ctx().stackTop = 0;
  int code = 0;
  ComplexValue r = deep.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_FALSE(deep.h->errorText.empty());
  EXPECT_EQ(r.re, 1);
  EXPECT_EQ(r.im, 0);
  EXPECT_EQ(ctx().stackTop, 0);
  EXPECT_EQ(ctx().depth, 0);

  // A nested evaluation entered with a full stack fails without writing past it.
  ctx().stackTop = 1049;
  // Depth 1 stands for an evaluation already under way that holds 1049 values. The nested call
  // must hand back 1049, its own entry level, and not 0.
  ctx().depth = 1;
  Rpn nested;
  nested.c(1).c(2).op(112);
  r = nested.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_EQ(r.re, 1);
  EXPECT_EQ(ctx().stackTop, 1049);
  // Back to an empty stack at the outermost level; otherwise the next expression would start on
  // top of the 1049 values.
  ctx().stackTop = ctx().depth = 0;

  Rpn fits;  // 1049 live values are allowed
  for (int i = 0; i < 1049; ++i) fits.c(1);
  // 1049 ones need 1048 additions to fold into a single value, so the sum is 1049 and exactly one
  // result remains.
  for (int i = 0; i < 1048; ++i) fits.op(112);
  r = fits.Eval(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(r.re, 1049);
}

// Two outcomes are kept apart. MOD by zero and unknown operators fail with 15060, the value 1 and
// an error text. Division by zero is no failure: it gives 1e50 with code 0 and no text, and only
// raises divByZero in the header.
TEST_F(EvaluateTest, FailuresGiveOneAndTheirText) {
  struct Case {
    const char* name;
    int op;  // applied to 1 and 0
    int code;
    double re;
    bool divByZero;
  } cases[] = {
      {"MOD by zero", 89, 15060, 1, false},       {"divide by zero", 111, 0, 1e50, true},
      {"DIV by zero", 90, 0, 1e50, true},         {"op beyond the table", 700, 15060, 1, false},
      {"op without handler", 2, 15060, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rpn e;
    // The 1 is pushed first, so the 0 on top of the stack is the divisor.
    e.c(1).c(0).op(c.op);
    int code = -1;
    ComplexValue r = e.Eval(&code);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(r.re, c.re);
    EXPECT_EQ(e.h->divByZero != 0, c.divByZero);
    EXPECT_EQ(e.h->errorText.empty(), c.code == 0);
    EXPECT_EQ(ctx().stackTop, 0);
  }
}

// A damaged list never makes a node read below the walk's own operands:
// the evaluation fails, and a caller's values below stay as they were.
TEST_F(EvaluateTest, NodesShortOfOperandsFail) {
  // Each row gives an operator and a count of operands too small for it. Op 165, for instance,
  // chooses between two values by a third, so it needs three and gets two here.
  struct Case {
    int op;
    int given;  // fewer operands than the op takes
  } cases[] = {{110, 1}, {112, 0}, {88, 1},  {580, 0}, {165, 2}, {625, 4},
               {617, 2}, {162, 1}, {181, 0}, {585, 0}, {172, 1}};
  for (const Case& c : cases) {
    Rpn e;
    for (int i = 0; i < c.given; ++i) e.c(2);
    e.op(c.op);
    int code = -1;
    e.Eval(&code);
    EXPECT_EQ(code, 15060) << c.op;
    EXPECT_EQ(ctx().stackTop, 0);
  }
  // "** 1 ~ ~ ~ 7", the list an unchecked 7(~~**~1) once made.
  Rpn damaged;
  // The power operator heads the list, so it meets an empty stack although a constant follows
  // later.
  damaged.op(88).c(1).op(114).op(114).op(114).c(7);
  int code = -1;
  damaged.Eval(&code);
  EXPECT_EQ(code, 15060);
}

// Op 89 with a zero divisor fails with 15060 in a normal evaluation, so a return of 0 shows that
// the Commit and Reset passes step over the arithmetic. These passes exist to update running
// state, and a zero divisor must not stop them.
TEST_F(EvaluateTest, StatePassesNeverDivide) {
  for (int op : {89, 90, 111, 119}) {
    Rpn e;
    e.c(7).c(0).op(op);
    EXPECT_EQ(e.Pass(ExprPass::Commit), 0) << op;
    EXPECT_EQ(e.Pass(ExprPass::Reset), 0) << op;
  }
}

TEST_F(EvaluateTest, ComplexPowerTurnsComplexModeOnForTheRestOfTheCall) {
  // (-8)**(1/3) is the principal root 1 + i sqrt(3); with complex mode on,
  // the following product is complex as well.
  Rpn e;
  // Op 171 pushes i, so the product is (1 + i sqrt(3)) * i = -sqrt(3) + i. With real parts alone
  // it would be 1 * 0 = 0.
  e.c(-8).c(1.0 / 3).op(88).push(171).op(110);
  ComplexValue r = e.Eval();
  EXPECT_NEAR(r.re, -std::sqrt(3.0), 1e-14);
  EXPECT_NEAR(r.im, 1, 1e-14);

  // Without the switch the product of a real and i keeps the real parts only.
  Rpn plain;
  // Only the real parts enter, 2 * 0 = 0. Setting complex in the header starts the walk in complex
  // mode, and the same list then gives 2i.
  plain.c(2).push(171).op(110);
  r = plain.Eval();
  EXPECT_EQ(r.re, 0);
  plain.h->complex = 1;
  r = plain.Eval();
  EXPECT_EQ(r.re, 0);
  EXPECT_EQ(r.im, 2);
}

// A sub-expression attached to the header is evaluated before the main list and leaves its result
// in a slot, which the main list reads by address. Both walks share one value stack, so neither
// may disturb what the other has there.
TEST_F(EvaluateTest, NestedEvaluationLeavesTheCallersValuesIntact) {
  Rpn e;
  CRPNHeader* sub = e.h->AddPreSubExpr(0);
  ASSERT_NE(sub, nullptr);
  // The slot has to exist before the main list is built, because the reading node stores its raw
  // address.
  sub->resultSlot = std::make_unique<ComplexValue>();
  RPNNode* a = sub->NewNode(kNodeTagCompiled);
  a->op = 7;
  a->pushes = 1;
  a->value = {20, 0};
  sub->LinkNode(a);
  RPNNode* b = sub->NewNode(kNodeTagCompiled);
  b->op = 7;
  b->pushes = 1;
  b->value = {22, 0};
  sub->LinkNode(b);
  RPNNode* add = sub->NewNode(kNodeTagCompiled);
  add->op = 112;
  sub->LinkNode(add);
  // Op 6 reads the slot, which holds 20 + 22 = 42 by then; subtracting 1 gives 41.
  e.push(6, 0, sub->resultSlot.get()).c(1).op(113);
  EXPECT_EQ(e.Eval().re, 41);

  // A value below the caller's frame survives a nested walk.
  ctx().stackTop = 5;
  // The slot at index stackTop is itself in use: with stackTop 5, slot 5 holds a live value and a
  // nested walk may write only from slot 6 up.
  ctx().stack[5].value = {123, 0};
  ctx().depth = 1;
  Rpn inner;
  inner.c(2).c(3).op(110);
  EXPECT_EQ(inner.Eval().re, 6);
  EXPECT_EQ(ctx().stack[5].value.re, 123);
  EXPECT_EQ(ctx().stackTop, 5);
}

// In logic level mode an operand counts as true when it lies above logicThreshold, and a result is
// trueLevel or falseLevel instead of 1 or 0. The mode belongs to the header, so the same list can
// be evaluated both ways.
TEST_F(EvaluateTest, LogicLevelModeComparesWithTheThreshold) {
  ctx().logicThreshold = 2.5;
  ctx().trueLevel = 5;
  ctx().falseLevel = 0.2;
  Rpn gt;
  gt.c(3).c(1).op(104);
  EXPECT_EQ(gt.Eval().re, 1);
  gt.h->mode = kHeaderModeLogicLevel;
  EXPECT_EQ(gt.Eval().re, 5);
  Rpn numeric;  // ops 608 to 611 always give 1 or 0
  // The comparison is false and gives a plain 0 even in logic level mode, not the false level of
  // 0.2.
  numeric.c(1).c(3).op(609);
  numeric.h->mode = kHeaderModeLogicLevel;
  EXPECT_EQ(numeric.Eval().re, 0);
  Rpn both;
  // 3 lies above the threshold of 2.5 but 2 does not, so the result is the false level. As plain
  // numbers both operands would be nonzero.
  both.c(3).c(2).op(115);
  both.h->mode = kHeaderModeLogicLevel;
  EXPECT_EQ(both.Eval().re, 0.2);
  Rpn pick;
  // The first operand selects: 2.6 is above 2.5, so the second operand, 10, is taken and not 20.
  pick.c(2.6).c(10).c(20).op(165);
  pick.h->mode = kHeaderModeLogicLevel;
  EXPECT_EQ(pick.Eval().re, 10);
}

// Offers two measurements: index 0 reads 10 without error, while index 1 is inside the table but
// reports an error code of its own.
struct RecordingPlot : IExprPlotData {
  int count = 2;
  int MeasurementCount(void*) override { return count; }
  bool MeasurementValue(void*, int index, int, ComplexValue& out, int& code) override {
    out = {10.0 + index, 0};
    code = index == 1 ? 15103 : 0;
    return true;
  }
};

// The row for index 1 shows that a code from the plot data also ends the evaluation, and that the
// caller sees 15060 and not the 15103 the plot data gave. The other failing rows lie outside the
// table of two.
TEST_F(EvaluateTest, MeasurementIndexOutsideTheTableIsAnError) {
  RecordingPlot plot;
  ctx().plotData = &plot;
  struct Case {
    // The index is held in 64 bits: 1LL << 40 cut to 32 bits would be 0, a valid index, and would
    // quietly read the first measurement.
    int64_t index;
    int code;
    double re;
  } cases[] = {{0, 0, 10}, {1, 15060, 1}, {2, 15060, 1}, {-1, 15060, 1}, {1LL << 40, 15060, 1}};
  for (const Case& c : cases) {
    Rpn e;
    e.push(400, c.index);
    int code = -1;
    ComplexValue r = e.Eval(&code);
    EXPECT_EQ(code, c.code) << c.index;
    EXPECT_EQ(r.re, c.re) << c.index;
  }
}

// No plot data is set here, so there is nothing to carry out the function. That must come back as
// an ordinary failure with a text.
TEST_F(EvaluateTest, PerformanceFunctionsReportWhileTheirEngineIsMissing) {
  Rpn e;
  e.push(516, 2).push(553, 0).c(0.5).op(534);
  int code = 0;
  ComplexValue r = e.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_EQ(e.h->errorText, "Not found");
  EXPECT_EQ(r.re, 1);
}

TEST_F(EvaluateTest, WindowOperatorsApplyTheDataWindows) {
  // HAN(2) at T = W/4 of TMAX = W: 2 x 0.5 (1 - cos(pi/2)) = 1; outside the
  // span the weight is 0.
  ctx().T = 0.25e-3;
  ctx().TMAX = 1e-3;
  Rpn window;
  window.c(2).op(kWindowHann);
  int code = -1;
  EXPECT_NEAR(window.Eval(&code).re, 1.0, 1e-15);
  EXPECT_EQ(code, 0);
  // T now lies beyond TMAX. The weight of 0 is a valid result, so the code stays 0.
  ctx().T = 2e-3;
  EXPECT_EQ(window.Eval(&code).re, 0);
  EXPECT_EQ(code, 0);
  // Each window's operator name is the keyword its id is stored under.
  for (const DataWindowInfo& w : DataWindowTable())
    if (w.id != kWindowRectangular) {
      // A missing name turns into an empty text, so it shows up as a mismatch that names the
      // window id.
      EXPECT_EQ(OpcodeName(w.id).value_or(""), w.keyword) << w.id;
    }
  ctx().T = ctx().TMAX = 0;
}

// Records what the evaluator passes on and answers with fixed values. The recorded numbers start
// at -1, so a call that never came cannot pass for one with index 0.
struct EnginePlot : IExprPlotData {
  int curve = -1, function = -1, paramCount = -1;
  double firstParam = 0;
  CRPNHeader* branch = nullptr;
  int Performance(void*, CThread*, int f, int c, int, CRPNHeader* b, const double* params, int count,
                  double& value, ComplexValue& aux1, ComplexValue& aux2) override {
    function = f;
    curve = c;
    branch = b;
    paramCount = count;
    // With no parameters the array is not read at all.
    firstParam = count ? params[0] : 0;
    value = 7;
    aux1 = {1, 2};
    aux2 = {3, 4};
    return 0;
  }
  // The count includes the curve operand. Op 534 arrives as function 14, an offset of 520, so op
  // 541 is function 21: a curve and one number. The others here take a curve, a branch and a
  // number.
  int PerformanceArgCount(int f) override { return f == 21 ? 2 : 3; }
  int FirstCurveOfRun(void*) override { return 10; }
  int FirstCaseOfRun(void*) override { return 2; }
  // Curve and case are packed into the value so that a test can read both back: 1204 means curve
  // 12, case 4. Raising position shows that the evaluator keeps it between calls.
  ComplexValue CurveValueOfCase(void*, CThread*, int c, int caseIndex, double, int64_t& position) override {
    ++position;
    return {c * 100.0 + caseIndex, 0};
  }
  bool Stability(void*, int, StabilityResults& out) override {
    for (int i = 0; i < 7; ++i) out.values[i] = i + 0.5;
    return true;
  }
};

TEST_F(EvaluateTest, PerformanceFunctionsCallTheEngine) {
  EnginePlot plot;
  ctx().plotData = &plot;
  Rpn e;  // X_Level(curve 2 Y, branch 0, 0.5) + 1
  CRPNHeader* branch = e.h->AddBranch();
  // Curve operands carry both the curve and its axis in the index: 5 stands for curve 2, Y. The
  // engine returns 7, and the added 1 gives 8, which shows that its result goes on through the
  // walk as a normal value.
  e.push(516, 5).push(553, 0).c(0.5).op(534).c(1).op(112);
  ComplexValue aux1, aux2;
  // The two extra results of the engine reach the caller only through these pointers in the
  // header.
  e.h->auxResult1 = &aux1;
  e.h->auxResult2 = &aux2;
  int code = -1;
  EXPECT_EQ(e.Eval(&code).re, 8);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(plot.function, 14);
  EXPECT_EQ(plot.curve, 2);
  // The operand 553 with index 0 refers to the first branch of the header, and the engine gets
  // that sub-expression itself, not a value computed from it.
  EXPECT_EQ(plot.branch, branch);
  EXPECT_EQ(plot.paramCount, 1);
  EXPECT_EQ(plot.firstParam, 0.5);
  EXPECT_EQ(aux2.im, 4);
  EXPECT_EQ(e.Pass(ExprPass::Commit), 0);
  // Phase_Margin takes only numbers after its curve.
  Rpn pm;
  // There is no branch operand in this list, so the 3 right after the curve is the single
  // parameter.
  pm.push(516, 6).c(3).op(541);
  EXPECT_EQ(pm.Eval().re, 7);
  EXPECT_EQ(plot.paramCount, 1);
  EXPECT_EQ(plot.firstParam, 3);
}

TEST_F(EvaluateTest, CurveOfAnotherCaseAndStabilityResults) {
  EnginePlot plot;
  ctx().plotData = &plot;
  ctx().currentCase = 0;
  // name@3 counts within the run group (first case 2); name@@3 does not.
  Rpn within, absolute;
  // op() takes no index, so the curve index is written into the node afterwards.
  within.c(3).op(628).last->index = 1;
  absolute.c(3).op(629).last->index = 1;
  // Case numbers in the text count from 1: 3 becomes 2, and the first case of the run group, 2, is
  // added to give 4. The absolute form below stays at 2.
  EXPECT_EQ(within.Eval().re, 1200 + 4);
  EXPECT_EQ(absolute.Eval().re, 1200 + 2);
  EXPECT_EQ(absolute.last->value.im, 1);  // the search position kept in the node
  Rpn stability;
  stability.push(643);
  // The operator picks entry 3 of the seven results, 3 + 0.5. Without plot data it reads 0.
  EXPECT_EQ(stability.Eval().re, 3.5);
  ctx().plotData = nullptr;
  EXPECT_EQ(stability.Eval().re, 0);
}

// Stands for a math error raised deep inside an operator, which the evaluator has to catch and
// turn into a code and a text.
struct ThrowingPlot : IExprPlotData {
  int Window(int, double, double&, double, double&, std::string&) override {
    throw CMathErrorStr("Floating-point overflow.", 15103, 3);
  }
};

TEST_F(EvaluateTest, ExceptionTextNamesTheOpAndThread) {
  ThrowingPlot plot;
  ctx().plotData = &plot;
  ctx().threadIndex = 3;
  Rpn e;
  e.c(1).op(208);
  int code = 0;
  ComplexValue r = e.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_EQ(r.re, 1);
  // The text of the exception comes first, then the operator's number, its name and the thread
  // index. The code thrown, 15103, is not passed on: the evaluation returns 15060.
  EXPECT_EQ(e.h->errorText, "Floating-point overflow.\n\nc=208 HAN ti=3");
  // The exception left the walk in the middle, yet the depth must be back at 0, or the next call
  // would count as nested.
  EXPECT_EQ(ctx().depth, 0);
  ctx().threadIndex = 0;
}

TEST_F(EvaluateTest, DefinedNamesAndUserFunctions) {
  std::vector<DefinitionEntry> defs(3);
  defs[0].name = "GAIN";
  defs[0].elements.resize(1);
  defs[0].elements[0].fixedValue = true;
  defs[0].elements[0].value = {4, 0};
  // Row 1, column 2 is element 1 * 3 + 2 = 5, whose value is 105.
  defs[1].name = "TBL";  // a 2 x 3 array: element = row * 3 + column
  defs[1].dims = {2, 3};
  defs[1].elements.resize(6);
  for (int i = 0; i < 6; ++i) {
    defs[1].elements[i].fixedValue = true;
    defs[1].elements[i].value = {100.0 + i, 0};
  }
  defs[2].name = "BAD";
  defs[2].elements.resize(1);
  defs[2].elements[0].pendingMessage = "BAD is not defined.";
  ctx().definitions = &defs;

  Rpn gain;
  // The index of op 630 is the position in the definition list: 0 is GAIN, so this is 4 + 1.
  gain.push(630, 0).c(1).op(112);
  EXPECT_EQ(gain.Eval().re, 5);
  Rpn unmarked;  // the compiler does not mark the node as pushing
  // The operator has to push its value whatever the node's mark says; otherwise the addition would
  // find only the 1.
  unmarked.c(1).op(630).op(112);
  EXPECT_EQ(unmarked.Eval().re, 5);

  struct Case {
    double row, column;
    int code;
    double re;
  } cases[] = {{1, 2, 0, 105}, {0, 0, 0, 100}, {2, 0, 15060, 1}, {0, 1e12, 15060, 1}, {-1, 0, 15060, 1}};
  for (const Case& c : cases) {
    Rpn call;
    call.c(c.row).c(c.column).push(604, 1);
    // push() marks the node as an operand, but this call takes its two subscripts from the stack,
    // so the mark is taken off again.
    call.last->pushes = 0;
    int code = -1;
    ComplexValue r = call.Eval(&code);
    EXPECT_EQ(code, c.code) << c.row << "," << c.column;
    EXPECT_EQ(r.re, c.re);
    if (code) {
      EXPECT_NE(call.h->errorText.find("TBL"), std::string::npos) << call.h->errorText;
    }
  }
  ctx().clampSubscripts = 1;
  Rpn clamped;
  // With clamping on, row 5 becomes 1 and column 1e12 becomes 2, the last of each, which is
  // element 5 again. Without it such subscripts fail, as the cases above show.
  clamped.c(5).c(1e12).push(604, 1);
  clamped.last->pushes = 0;
  EXPECT_EQ(clamped.Eval().re, 105);
  ctx().clampSubscripts = 0;

  Rpn bad;
  // The third definition has no value but a pending message, and that message becomes the error
  // text word for word when the name is used.
  bad.push(630, 2);
  int code = 0;
  bad.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_EQ(bad.h->errorText, "BAD is not defined.");
  Rpn missing;
  // Index 9 lies beyond the three definitions and fails like any other evaluation error.
  missing.push(630, 9);
  missing.Eval(&code);
  EXPECT_EQ(code, 15060);
}

TEST_F(EvaluateTest, DefinitionsNestedTooDeeplyFail) {
  // Each element's expression reads the next definition: 150 levels.
  constexpr int kLevels = 150;
  std::vector<DefinitionEntry> defs(kLevels);
  std::vector<std::unique_ptr<Rpn>> exprs;
  for (int i = 0; i < kLevels; ++i) {
    defs[i].name = "D" + std::to_string(i);
    defs[i].elements.resize(1);
    auto e = std::make_unique<Rpn>();
    if (i + 1 < kLevels)
      e->push(630, i + 1).c(1).op(112);
    else
      e->c(0).c(0).op(112);
    // The definitions hold plain pointers to the headers. The list of unique_ptr owns the
    // expressions, so the headers stay in place while that list grows.
    defs[i].elements[0].expr = e->h.get();
    exprs.push_back(std::move(e));
  }
  ctx().definitions = &defs;
  Rpn top;
  top.push(630, 0).c(0).op(112);
  int code = 0;
  top.Eval(&code);
  EXPECT_EQ(code, 15060);
  EXPECT_NE(top.h->errorText.find("nested"), std::string::npos) << top.h->errorText;
  // The counter must unwind on failure too, or later evaluations would start with part of the
  // allowed nesting used up.
  EXPECT_EQ(ctx().parameterNesting, 0);

  // 50 levels are fine; the values are cached once evaluated.
  std::vector<DefinitionEntry> shallow(defs.begin() + 100, defs.end());
  for (int i = 0; i < 50; ++i) {
    Rpn* e = exprs[100 + i].get();
    // The copied definitions 100 to 149 now sit at 0 to 49, so the first node of each expression
    // has to point to the new position of its successor. The last one refers to no other
    // definition.
    if (i + 1 < 50) e->h->first->index = i + 1;
  }
  ctx().definitions = &shallow;
  // The innermost definition gives 0 and each of the 49 above it adds 1.
  EXPECT_EQ(top.Eval(&code).re, 49);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(shallow[0].elements[0].evaluated);
}

TEST_F(EvaluateTest, ReplayStopsAtAWholeWaveformFunction) {
  ComplexValue v1{2, 3};
  Rpn fft;
  fft.push(6, 0, &v1).op(48);
  // The builder sets no feature flags, so the one this evaluation depends on is set by hand.
  fft.h->featureFlags = 1ULL << 19;
  ExprPointCache cache;
  cache.replay = 1;
  cache.replayIndex = 0;
  int code = -1;
  ComplexValue r = fft.Eval(&code, &cache);
  EXPECT_EQ(code, 0);
  // The walk ends at the FFT without carrying it out; the cache names the operator that stopped
  // it, and the result is that operator's operand.
  EXPECT_EQ(cache.stopOp, 48);
  EXPECT_EQ(r.re, 2);
  EXPECT_EQ(r.im, 0);  // a replay takes real parts only
  ASSERT_NE(cache.At(0, 0), nullptr);
  EXPECT_EQ(cache.At(0, 0)->re, 2);

  // Point by point, FFT passes its operand through; recording stores the
  // pushed values per point and advances the point index at the commit.
  ExprPointCache rec;
  SetCurrentAnalysisType(kAnalysisTransient);
  r = fft.Eval(&code, &rec);
  EXPECT_EQ(code, 0);
  // While recording, the result at this point is 0; the same list without a cache passes the 2
  // through, as the evaluation below shows.
  EXPECT_EQ(r.re, 0);
  EXPECT_EQ(rec.nextIndex, 1);
  // Recording keeps the imaginary part, unlike the replay above.
  EXPECT_EQ(rec.At(0, 0)->im, 3);
  EXPECT_EQ(fft.Eval().re, 2);
  EXPECT_EQ(RunExprPass(*fft.h, ExprPass::Commit, &rec), 0);
  EXPECT_EQ(rec.recordIndex, 1);
}

TEST_F(EvaluateTest, GuardedEvaluationReportsFloatingPointFaults) {
  ASSERT_TRUE(InitError(2));
  ThreadRecord guard;  // a record without an owner stands for the calling thread's
  Rpn product;
  // The product, 1e400, is beyond the largest double, about 1.8e308.
  product.c(1e200).c(1e200).op(110);
  ComplexValue r{};
  EXPECT_EQ(RPNGetTotal(*product.h, &guard, &r, nullptr), 15060);
  EXPECT_EQ(r.re, 1);
  EXPECT_FALSE(product.h->errorText.empty());
  EXPECT_FALSE(InMathGuard());
  // Without the guard the overflow stands in the result.
  EXPECT_EQ(RPNGetTotal(*product.h, nullptr, &r, nullptr), 0);
  EXPECT_TRUE(std::isinf(r.re));
  // The overflow without a guard leaves its mark in the floating-point status; cleared here, it
  // cannot be taken for a fault of the next guarded evaluation.
  ClearFPUStatus();
  // guarded_pow keeps its own overflow finite inside the guard.
  Rpn power;
  // The exact power would be 1e800. The handler returns 1e100 instead, and no fault is reported.
  power.c(1e200).c(4).op(88);
  EXPECT_EQ(RPNGetTotal(*power.h, &guard, &r, nullptr), 0);
  EXPECT_EQ(r.re, 1e100);
}

}  // namespace
}  // namespace orvx
