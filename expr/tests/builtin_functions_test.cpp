// Operators and built-in functions on node lists, against hand-computed
// values and the C library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "catalog/analysis_kinds.h"
#include "core/errors/fp_guard.h"
#include "expr/analysis_type.h"
#include "expr/eval/digital_expressions.h"
#include "expr/eval/eval_context.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

using test::Rpn;

// Hands out a reference to one shared context, so whatever a test writes through it (T, CASE,
// monteCarlo) is still there for the next evaluation and the next test. Tests that depend on these
// fields set them first.
ExprContext& ctx() { return StandaloneExprContext(); }

// One row of a table: build pushes the operands and the operator onto an empty node list, and re
// and im are the expected result. A tol of 0 asks for exact equality; otherwise it is an absolute
// tolerance on both parts.
struct FunctionCase {
  const char* name;
  std::function<void(Rpn&)> build;
  double re, im;
  double tol = 0;
};

void Check(const FunctionCase& c, int smooth = 0) {
  SCOPED_TRACE(c.name);
  Rpn e;
  e.h->smoothLimit = smooth;
  c.build(e);
  // Starts at a value no case expects, so an Eval that left the code unwritten would fail the next
  // check.
  int code = -1;
  ComplexValue r = e.Eval(&code);
  EXPECT_EQ(code, 0) << e.h->errorText;
  // Exact comparison still takes -0.0 and 0.0 as equal, so the sign of a zero needs a signbit
  // check of its own.
  if (c.tol == 0) {
    EXPECT_EQ(r.re, c.re);
    EXPECT_EQ(r.im, c.im);
  } else {
    EXPECT_NEAR(r.re, c.re, c.tol);
    EXPECT_NEAR(r.im, c.im, c.tol);
  }
}

// The closure runs only after this function has returned, so x and op must be captured by value.
auto Unary(double x, int op) {
  return [=](Rpn& e) { e.c(x).op(op); };
}
// Pushes a first, which makes it the left operand: Binary(7, 3, 89) is 7 MOD 3.
auto Binary(double a, double b, int op) {
  return [=](Rpn& e) { e.c(a).c(b).op(op); };
}

TEST(BuiltinFunctions, LibraryRangeErrorsAreReportedWithTheirArguments) {
  InitError(2);
  Rpn e;
  // 10 to the 400th is beyond the largest double, about 1.8e308, so the library call itself
  // overflows.
  Binary(10, 400, 170)(e);  // PWRS(10,400)
  int code = -1;
  {
    MathGuardScope guard;  // a run evaluates under the guard
    e.Eval(&code);
  }
  EXPECT_EQ(code, 15060);
  EXPECT_NE(e.h->errorText.find("pow(10,400) Overflow range error"), std::string::npos) << e.h->errorText;
}

TEST(BuiltinFunctions, ElementaryValues) {
  const double kSqrt2 = 1.4142135623730951;
  // Many rows pin the replacement values used at singular or huge arguments. DB(0) is 20
  // log10(1e-50) = -1000, EXP(301) matches exp(300) * (1 + 301 - 300), and SINH(1000) equals
  // sinh(500). HYPOT(3e200,4e200) must come out near 5e200 although the squares of its arguments
  // overflow. INT and NINT return arguments as large as 1e12 and -3e10 unchanged, fraction
  // included.
  FunctionCase cases[] = {
      {"2**0.5", Binary(2, 0.5, 88), kSqrt2, 0},
      {"(-2)**3 real power", Binary(-2, 3, 88), -8, 0},
      {"2^3 numbers", Binary(2, 3, 116), 8, 0},
      {"0**-1", Binary(0, -1, 88), 1e50, 0},
      {"PWR(-2,2)", Binary(-2, 2, 169), 4, 0},
      {"PWRS(-2,2)", Binary(-2, 2, 170), -4, 0},
      {"7 MOD 3", Binary(7, 3, 89), 1, 0},
      {"-7 DIV 2", Binary(-7, 2, 90), -3, 0},
      {"DB(0)", Unary(0, 96), -1000, 0},
      {"DB(10)", Unary(10, 96), 20, 0, 1e-15},
      {"LN(0)", Unary(0, 91), -1e50, 0},
      {"LN(-1)", Unary(-1, 91), 0, M_PI},
      {"LOG(1000)", Unary(1000, 95), 3, 0, 1e-15},
      {"SQRT(-4)", Unary(-4, 97), 0, 2},
      {"DBM(0)", Unary(0, 627), -4.342944819032518e50, 0},
      {"DBM(1)", Unary(1, 627), 30, 0, 1e-13},
      {"EXP(301)", Unary(301, 92), std::exp(300.0) * 2, 0, 1e117},
      {"EXP(-400)", Unary(-400, 92), std::exp(-300.0), 0},
      {"NINT(-2.5)", Unary(-2.5, 616), -3, 0},
      {"NINT(2.5)", Unary(2.5, 616), 3, 0},
      {"INT(-2.5)", Unary(-2.5, 615), -2, 0},
      {"CEIL(-2.5)", Unary(-2.5, 647), -2, 0},
      {"FLOOR(-2.5)", Unary(-2.5, 648), -3, 0},
      {"INT(1e12) too big to truncate", Unary(1e12 + 0.5, 615), 1e12 + 0.5, 0},
      {"NINT(-3e10)", Unary(-3e10 - 0.25, 616), -3e10 - 0.25, 0},
      {"FLOOR(1e30)", Unary(1e30, 648), 1e30, 0},
      {"U(0)", Unary(0, 657), 0, 0},
      {"URAMP(-1)", Unary(-1, 658), 0, 0},
      {"URAMP(2)", Unary(2, 658), 2, 0},
      {"SGN(-3)", Unary(-3, 98), -1, 0},
      {"ABS(-3)", Unary(-3, 93), 3, 0},
      {"HYPOT(3e200,4e200)", Binary(3e200, 4e200, 28), 5e200, 0, 1e185},
      {"SIN(0)", Unary(0, 580), 1e-50, 0},
      {"COS(0)", Unary(0, 581), 1, 0},
      {"SINH(1000)", Unary(1000, 592), std::sinh(500.0), 0, 1e202},
      // Beyond +-1 the logarithmic formulas put real arguments on the side
      // of the cut ATANH uses too: asin 2 = pi/2 - i ln(2 + sqrt 3).
      {"ASIN(2)", Unary(2, 586), M_PI / 2, -std::log(2 + std::sqrt(3.0)), 1e-14},
      {"ASIN(-2)", Unary(-2, 586), -M_PI / 2, std::log(2 + std::sqrt(3.0)), 1e-14},
      {"ACOS(2)", Unary(2, 587), 0, std::log(2 + std::sqrt(3.0)), 1e-14},
      {"ASEC(0.5)", Unary(0.5, 590), 0, std::log(2 + std::sqrt(3.0)), 1e-14},
      {"ACSC(0.5)", Unary(0.5, 591), M_PI / 2, -std::log(2 + std::sqrt(3.0)), 1e-14},
      {"ATANH(2)", Unary(2, 600), std::atanh(0.5), -M_PI / 2, 1e-14},
      {"ATAN2(1,1)", Binary(1, 1, 162), M_PI / 4, 0, 1e-15},
      {"EXPL(2,1)", Binary(2, 1, 192), std::exp(1.0) * 2, 0, 1e-15},
      {"EXPLP(2,1)", Binary(2, 1, 193), std::exp(1.0), 0},
      {"MIN", Binary(2, -1, 163), -1, 0},
      {"3 != 3", Binary(3, 3, 107), 0, 0},
      {"2 XOR 0", Binary(2, 0, 102), 1, 0},
      {"NAND(1,1)", Binary(1, 1, 125), 0, 0},
      {"NOT 0", Unary(0, 94), 1, 0},
      {"~ number", Unary(5, 114), 0, 0},
  };
  for (const FunctionCase& c : cases) Check(c);
}

TEST(BuiltinFunctions, DegreesScaleTrigonometryOnly) {
  struct Case {
    int op;
    double x, expected;
  } cases[] = {{580, 30, 0.5}, {588, 1, 45}, {592, 1, std::sinh(1.0)}, {162, 1, 45}};
  for (const Case& c : cases) {
    Rpn e;
    e.h->degrees = 1;
    e.c(c.x);
    // ATAN2 takes two operands, so its row becomes ATAN2(1,1).
    if (c.op == 162) e.c(1);
    e.op(c.op);
    EXPECT_NEAR(e.Eval().re, c.expected, 1e-12) << c.op;
  }
}

TEST(BuiltinFunctions, LimitAndTable) {
  auto limit = [](double x, double a, double b) { return [=](Rpn& e) { e.c(x).c(a).c(b).op(166); }; };
  FunctionCase hard[] = {
      {"LIMIT(5,1,10)", limit(5, 1, 10), 5, 0},
      {"LIMIT(10,1,10)", limit(10, 1, 10), 10, 0},
      {"LIMIT(-3,10,1) bounds either way", limit(-3, 10, 1), 1, 0},
  };
  for (const auto& c : hard) Check(c);
  // With smoothing on, a value sitting on a bound is pulled inward by 0.025 here: 10 gives 9.975
  // and 1 gives 1.025. Mid-range values, values well outside and the row with a bound of 0 keep
  // the hard result.
  FunctionCase smooth[] = {
      {"smoothed LIMIT(5,1,10)", limit(5, 1, 10), 5, 0},
      {"smoothed LIMIT(10,1,10)", limit(10, 1, 10), 9.975, 0, 1e-14},
      {"smoothed LIMIT(10,0,10)", limit(10, 0, 10), 10, 0},
      {"smoothed LIMIT(1,1,10)", limit(1, 1, 10), 1.025, 0, 1e-14},
      {"smoothed LIMIT(12,1,10) outside the band", limit(12, 1, 10), 10, 0},
  };
  for (const auto& c : smooth) Check(c, 1);

  // The trailing 5 counts the operands before it: x and two (x, y) pairs. For x = 5 between (0,0)
  // and (10,100) the result is 100 * 5 / 10 = 50; outside the pairs the end value holds.
  auto table = [](double x) { return [=](Rpn& e) { e.c(x).c(0).c(0).c(10).c(100).c(5).op(172); }; };
  // Falling x values interpolate too: 2 between (4,1) and (0,9) gives 9 - 8 * 2 / 4 = 5. Two
  // points at the same x give the mean of their y values, (2 + 4) / 2 = 3.
  FunctionCase tables[] = {
      {"TABLE(5,...)", table(5), 50, 0},
      {"TABLE(-1,...)", table(-1), 0, 0},
      {"TABLE(20,...)", table(20), 100, 0},
      {"TABLE(10,...)", table(10), 100, 0},
      {"TABLE falling", [](Rpn& e) { e.c(2).c(4).c(1).c(0).c(9).c(5).op(172); }, 5, 0},
      {"TABLE equal x", [](Rpn& e) { e.c(1).c(1).c(2).c(1).c(4).c(5).op(172); }, 3, 0},
  };
  for (const auto& c : tables) Check(c);
}

TEST(BuiltinFunctions, DigitalOperatorsUseTheStateTables) {
  // R ^ 0 is F by the XOR table; & and | follow AND and OR.
  Rpn x;
  x.d(kStateRising).d(kStateLow).op(116);
  // A digital result is a plain number, 504 plus the state index, so the seven states occupy 504
  // to 510.
  EXPECT_EQ(x.Eval().re, 504 + kStateFalling);
  for (int a = 0; a < 7; ++a) {
    for (int b = 0; b < 7; ++b) {
      Rpn andE, orE;
      andE.d(a).d(b).op(115);
      orE.d(a).d(b).op(117);
      EXPECT_EQ(andE.Eval().re, 504 + kDigitalAnd[a][b]);
      EXPECT_EQ(orE.Eval().re, 504 + kDigitalOr[a][b]);
    }
    Rpn notE;
    notE.d(a).op(114);
    EXPECT_EQ(notE.Eval().re, 504 + kDigitalNot[a]);
  }
  // BIN of '1','0','1','1' (hidden count 4) is 11, not a digital value.
  Rpn bin;
  // The first operand is the most significant bit: 8 + 0 + 2 + 1 = 11.
  bin.d(3).d(0).d(3).d(3).c(4).op(131);
  EXPECT_EQ(bin.Eval().re, 11);
  // DIFD: equal states give "0", Z against a plain number too, else "1".
  struct Difd {
    double a, b, expected;
  } difd[] = {{507, 507, 504}, {509, 2.0, 504}, {507, 504, 507}, {1e300, 504, 504}};
  for (const Difd& c : difd) {
    Rpn e;
    e.c(c.a).c(c.b).c(0).op(137);
    EXPECT_EQ(e.Eval().re, c.expected) << c.a << " " << c.b;
  }
  Rpn difa;
  // The third operand is the allowed difference: |1 - 1.5| = 0.5 exceeds 0.25, hence 1.
  difa.c(1).c(1.5).c(0.25).op(132);
  EXPECT_EQ(difa.Eval().re, 1);
}

TEST(BuiltinFunctions, ImpulseHasUnitArea) {
  SetCurrentAnalysisType(kAnalysisTransient);
  Rpn e;
  e.c(1000).op(161);
  // Height 1000 for 1e-3 s plus two ramps of 1e-7 s: 1 + 1000 x 1e-7 by
  // hand; integrated by the trapezoid rule on a grid that resolves the ramps.
  double area = 0, previous = 0, t = 0;
  struct Segment {
    double end, dt;
  } grid[] = {{1e-6, 1e-9}, {0.999e-3, 1e-6}, {1.002e-3, 1e-9}, {1.2e-3, 1e-6}};
  ctx().T = 0;
  previous = e.Eval().re;
  for (const Segment& g : grid) {
    // t accumulates rounding error, so the half-step margin keeps a segment from taking one step
    // too many or too few.
    while (t < g.end - g.dt / 2) {
      t += g.dt;
      ctx().T = t;
      double v = e.Eval().re;
      area += (previous + v) / 2 * g.dt;
      previous = v;
    }
  }
  EXPECT_NEAR(area, 1.0001, 1e-9);
  ctx().T = 0.5e-3;
  EXPECT_EQ(e.Eval().re, 1000);
  EXPECT_EQ(e.Pass(ExprPass::Commit), 0);
  ctx().T = 0;
  Rpn stp;
  stp.c(1e-3).op(160);
  EXPECT_EQ(stp.Eval().re, 0);
  ctx().T = 2e-3;
  EXPECT_EQ(stp.Eval().re, 1);
  // The analysis type is global and would otherwise stay transient for later tests.
  SetCurrentAnalysisType(kAnalysisKindNone);
}

TEST(BuiltinFunctions, TolerancesApplyOnlyInMonteCarloCases) {
  // The operands are nominal value, relative tolerance and a fixed draw in place of a random one:
  // 100 * (1 + 0.1 * (2 * 0.75 - 1)) = 105.
  auto unif = [](Rpn& e) { e.c(100).c(0.1).c(0.75).op(617); };
  // The draws 0.9 and 0.6 map to 0.8 and 0.2 by 2u - 1, and w is the sum of their squares. The
  // deviation is 100 * 0.1 / 3, the 3 being the number of sigmas the tolerance spans.
  auto gauss = [](Rpn& e) { e.c(100).c(0.1).c(3).c(0.9).c(0.6).op(625); };
  Check({"nominal UNIF", unif, 100, 0});
  ctx().monteCarlo = 1;
  ctx().CASE = 1;
  Check({"UNIF", unif, 105, 0, 1e-12});
  // a = 0.2, b = 0.8, w = 0.68: 100 + (10/3) 0.8 sqrt(-2 ln w / w)
  Check({"GAUSS", gauss, 100 + 10.0 / 3 * 0.8 * std::sqrt(-2 * std::log(0.68) / 0.68), 0, 1e-12});
  ctx().monteCarloSecond = 1;
  Check({"UNIF in the first case of a second setting", unif, 100, 0});
  // Restores the shared context, or later evaluations would still apply tolerances.
  ctx().monteCarlo = ctx().monteCarloSecond = 0;
  ctx().CASE = 0;
}

TEST(BuiltinFunctions, ComplexArithmeticFollowsTheComplexModeFlag) {
  // (1+2i)/(3+4i) = (11 + 2i)/25 in complex mode.
  Rpn q;
  q.h->complex = 1;
  q.c(1).c(2).push(171).op(110).op(112).c(3).c(4).push(171).op(110).op(112).op(111);
  ComplexValue r = q.Eval();
  EXPECT_NEAR(r.re, 0.44, 1e-15);
  EXPECT_NEAR(r.im, 0.08, 1e-15);
  // A complex zero divisor counts as 1e-50 squared magnitude: finite.
  Rpn z;
  z.h->complex = 1;
  // Computes I / (0 * I). The numerator times the conjugate of zero is zero, and 0 / 1e-50 stays 0
  // where a true zero divisor would give NaN.
  z.push(171).c(0).push(171).op(110).op(111);
  int code = -1;
  ComplexValue zr = z.Eval(&code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(zr.re, 0);
  EXPECT_EQ(zr.im, 0);
  // Safe division by zero gives 0.
  Rpn s;
  s.c(3).c(0).op(119);
  EXPECT_EQ(s.Eval().re, 0);
  // Unary minus keeps an imaginary zero positive.
  Rpn n;
  n.c(3).op(120);
  ComplexValue m = n.Eval();
  EXPECT_EQ(m.re, -3);
  // A negative zero would put the value on the other side of the branch cut, turning the imaginary
  // part of a logarithm of -3 from pi to -pi.
  EXPECT_FALSE(std::signbit(m.im));
}

}  // namespace
}  // namespace orvx
