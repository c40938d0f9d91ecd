// Special functions against the C library and hand-computed values.
#include "expr/eval/higher_functions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "expr/compiler/expr_opcodes.h"
#include "expr/eval/calculate_text.h"
#include "expr/eval/eval_context.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

ComplexValue Eval(Rpn& e, int* code = nullptr) { return e.Eval(code); }

TEST(SpecialFunctions, RealBesselFunctionsComeFromTheCLibrary) {
  struct Case {
    int op;
    double x;
    double expected;
  } cases[] = {
      {568, 0, 1}, {568, 2.5, j0(2.5)}, {569, 2.5, j1(2.5)}, {571, 0, y0(1e-15)}, {572, -1, y1(1e-15)},
  };
  for (const Case& c : cases) {
    Rpn e;
    e.c(c.x).op(c.op);
    EXPECT_EQ(Eval(e).re, c.expected) << c.op << " " << c.x;
  }
  struct OrderCase {
    int op;
    double n, x, expected;
  } orders[] = {
      {570, 2, 1, jn(2, 1)},  {570, 0, 3, j0(3)},      {570, 1, 3, j1(3)},
      {573, 3, 2, yn(3, 2)},  {570, -3, 2, -jn(3, 2)},  // J of a negative order: (-1)^n J_n
      {573, -2, 2, yn(2, 2)},
  };
  for (const OrderCase& c : orders) {
    Rpn e;
    e.c(c.n).c(c.x).c(-10).op(c.op);
    EXPECT_EQ(Eval(e).re, c.expected) << c.op << " " << c.n;
  }
}

TEST(SpecialFunctions, BesselSeriesAgreeWithTheCLibrary) {
  // JN(2, 1, 10) takes the series.
  Rpn e;
  e.c(2).c(1).c(10).op(kOpJn);
  EXPECT_NEAR(Eval(e).re, jn(2, 1), 1e-10);
  for (int n : {0, 1, 3}) {
    for (double x : {0.5, 2.0, 4.0}) {
      ComplexValue j, y;
      ComplexBesselJ(j, n, {x, 0}, 40);
      ComplexBesselY(y, n, {x, 0}, 40);
      EXPECT_NEAR(j.re, jn(n, x), 1e-12) << n << " " << x;
      EXPECT_NEAR(y.re, yn(n, x), 1e-9) << n << " " << x;
    }
  }
  // J0 of an imaginary argument is the modified I0: I0(1) = 1.2660658777520082.
  Rpn i0;
  i0.push(171).op(568);
  EXPECT_NEAR(Eval(i0).re, 1.2660658777520082, 1e-9);
}

TEST(SpecialFunctions, LambertW) {
  Rpn one;
  one.c(1).op(614);
  EXPECT_NEAR(Eval(one).re, 0.5671432904097838, 1e-15);
  Rpn zero;
  zero.c(0).op(614);
  EXPECT_NEAR(Eval(zero).re, 0, 1e-14);
  for (double x : {0.1, 2.0, 10.0, 1e6}) {
    ComplexValue w{x, 0};
    LambertW(w);
    EXPECT_NEAR(w.re * std::exp(w.re), x, 1e-12 * x) << x;
  }
}

TEST(SpecialFunctions, Legendre) {
  Rpn half;
  half.c(2).c(0.5).op(kOpPn);
  EXPECT_DOUBLE_EQ(Eval(half).re, -0.125);
  for (double x : {-0.7, 0.3, 2.0}) {
    Rpn p3;
    p3.c(3).c(x).op(kOpPn);
    EXPECT_NEAR(Eval(p3).re, (5 * x * x * x - 3 * x) / 2, 1e-14) << x;
  }
  // Higher orders against Bonnet's recurrence (n+1) P(n+1) = (2n+1) x Pn - n P(n-1).
  // The explicit coefficients cancel heavily at high orders, hence the tolerance.
  for (double x : {0.3, 1.0}) {
    double p0 = 1, p1 = x;
    for (int n = 1; n < 31; ++n) {
      double p2 = ((2 * n + 1) * x * p1 - n * p0) / (n + 1);
      p0 = p1;
      p1 = p2;
      if (n + 1 == 10 || n + 1 == 20 || n + 1 == 31) {
        Rpn e;
        e.c(n + 1).c(x).op(kOpPn);
        EXPECT_NEAR(Eval(e).re, p1, n + 1 == 31 ? 1e-5 : 1e-9) << n + 1 << " " << x;
      }
    }
  }
  for (double order : {-1.0, 32.0, 2.5, 1e300}) {
    Rpn bad;
    bad.c(order).c(0.5).op(kOpPn);
    int code = 0;
    EXPECT_EQ(Eval(bad, &code).re, 1) << order;
    EXPECT_EQ(code, 15060);
    EXPECT_FALSE(bad.h->errorText.empty());
  }
}

TEST(SpecialFunctions, Factorial) {
  struct Case {
    double n, expected;
  } cases[] = {{5, 120},   {0, 1}, {-3, 1}, {5.9, 120}, {200, Factorial(170)}, {1e300, Factorial(170)},
               {-1e300, 1}};
  for (const Case& c : cases) {
    Rpn e;
    e.c(c.n).op(kOpFact);
    EXPECT_EQ(Eval(e).re, c.expected) << c.n;
  }
  EXPECT_NEAR(Factorial(170), 7.257415615307994e306, 1e292);
  EXPECT_EQ(HarmonicNumber(4), 1 + 0.5 + 1.0 / 3 + 0.25);
  EXPECT_EQ(IntegerPower(2, -3), 0.125);
}

// SERIES(k, start, end, term) with the term in a branch sub-expression that
// reads the loop slot.
struct LoopExpr {
  Rpn e;
  double slot = 0;
  LoopExpr(int op, double start, double end, bool square = false) {
    CRPNHeader* term = e.h->AddBranch();
    RPNNode* k = term->NewNode(kNodeTagCompiled);
    k->op = 4;
    k->pushes = 1;
    k->address = &slot;
    term->LinkNode(k);
    if (square) {
      RPNNode* k2 = term->NewNode(kNodeTagCompiled);
      *k2 = *k;
      k2->next = k2->prev = nullptr;
      term->LinkNode(k2);
      RPNNode* mul = term->NewNode(kNodeTagCompiled);
      mul->op = 110;
      term->LinkNode(mul);
    }
    e.push(576, 0, &slot).c(start).c(end).push(553, 0).op(op);
  }
};

TEST(SpecialFunctions, SeriesAndProducts) {
  struct Case {
    int op;
    double start, end;
    bool square;
    double expected;
  } cases[] = {
      {kOpSeries, 1, 10, false, 55}, {kOpProd, 1, 5, false, 120}, {kOpSeries, 5, 1, false, 0},
      {kOpProd, 5, 1, false, 1},     {kOpSeries, 1, 3, true, 14}, {kOpSeries, 1.9, 3.9, false, 6},
  };
  for (const Case& c : cases) {
    LoopExpr l(c.op, c.start, c.end, c.square);
    int code = -1;
    EXPECT_EQ(Eval(l.e, &code).re, c.expected) << c.op << " " << c.start << " " << c.end;
    EXPECT_EQ(code, 0);
  }
}

// One bound on loop steps for the whole evaluation: a far start, nested
// loops and long Y series all stop there instead of running for hours.
TEST(SpecialFunctions, LoopStepsAreBoundedOverTheWholeEvaluation) {
  ExprContext& context = StandaloneExprContext();
  EXPECT_EQ(CalculateText("SERIES(K,1,100,SERIES(M,1,100,1))").value.re, 10000);
  context.loopStepLimit = 1000;
  EXPECT_EQ(CalculateText("SERIES(K,-2E9,1,1)").value.re, 1000);
  // Each outer step takes its inner 100 steps and one of its own.
  EXPECT_EQ(CalculateText("SERIES(K,1,100,SERIES(M,1,100,1))").value.re, 9 * 100 + 91);
  EXPECT_EQ(CalculateText("PROD(K,-2E9,1,1)").code, 0);
  context.loopStepLimit = kLoopStepLimit;
  // A million Y terms cost a million steps, not half a million million:
  // harmonic numbers and factorials are not summed again at every term
  // (the powers of 2 overflow long before the end, which the guard reports).
  EXPECT_EQ(CalculateText("YN(2,0.5+0.5*I,1000000)").code, 15060);
  CalculatedValue y = CalculateText("YN(2,0.5+0.5*I,60)");
  ComplexValue reference;
  ComplexBesselY(reference, 2, {0.5, 0.5}, 40);
  ASSERT_EQ(y.code, 0) << y.error;
  EXPECT_NEAR(y.value.re, reference.re, 1e-12);
  EXPECT_NEAR(y.value.im, reference.im, 1e-12);
}

}  // namespace
}  // namespace orvx
