/*
 * These tests pin down complex arithmetic and functions in three ways: exact results at zeros,
 * poles and limits, agreement with the standard library at ordinary points, and the branch taken
 * on cuts. Many functions change their argument in place, so Apply gives them a copy and returns
 * it; others write to a separate result. Division by zero is mostly expected to give large finite
 * numbers in place of infinity, and several later expectations follow from that.
 */
#include "core/math/complex_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace orvx;
using std::numbers::pi;

namespace {

using Std = std::complex<double>;

// z is taken by value, so the caller's number stays as it was and temporaries can be passed.
ComplexValue Apply(void (*f)(ComplexValue&), ComplexValue z) {
  f(z);
  return z;
}

void ExpectNear(const ComplexValue& got, const Std& want, const char* what) {
  // Relative for large results and absolute for small ones: a magnitude of 5 allows 5e-12, while
  // 0.1 still allows 1e-12.
  double tolerance = 1e-12 * std::max(1.0, std::abs(want));
  EXPECT_NEAR(got.re, want.real(), tolerance) << what;
  EXPECT_NEAR(got.im, want.imag(), tolerance) << what;
}

}  // namespace

// A zero denominator multiplies the numerator by 1e50, so -2/0 gives -2e50 and 0/0 stays 0. An
// ordinary case: (1+2i)/(3+4i) = (11+2i)/25 = 0.44+0.08i.
TEST(ComplexValue, GuardedArithmetic) {
  struct Case {
    ComplexValue num, den, quotient;
  } cases[] = {
      {{1, 0}, {0, 0}, {1e50, 0}}, {{-2, 0}, {0, 0}, {-2e50, 0}},
      {{0, 0}, {0, 0}, {0, 0}},    {{1, 1}, {0, 0}, {1e50, 1e50}},  // scaled like the real path, not zero
      {{6, 0}, {3, 0}, {2, 0}},    {{1, 2}, {3, 4}, {0.44, 0.08}},
  };
  for (const Case& c : cases) {
    ComplexValue a = c.num;
    complex_div(a, c.den);
    EXPECT_DOUBLE_EQ(a.re, c.quotient.re);
    EXPECT_DOUBLE_EQ(a.im, c.quotient.im);
  }
  ComplexValue r;
  real_over_complex(r, 5, {0, 0});
  EXPECT_EQ(r.re, 1e50);
  real_over_complex(r, 2, {0, 1});
  // 2/i is -2i.
  EXPECT_EQ(r.im, -2);
  ComplexValue z{0, 0};
  complex_reciprocal(z);
  EXPECT_EQ(z.re, 1e50);
  z = {0, 2};
  complex_reciprocal(z);
  EXPECT_EQ(z.re, 0);
  EXPECT_EQ(z.im, -0.5);

  ComplexValue m{2, 0};
  complex_mul(m, {3, 0});
  EXPECT_EQ(m.re, 6);
  // EXPECT_EQ takes -0 and 0 as equal, so the sign bit is checked separately.
  EXPECT_EQ(std::signbit(m.im), false);
  EXPECT_EQ(m.im, 0);
  m = {1, 2};
  complex_mul(m, {3, -1});
  // (1+2i)(3-i) = 3 - i + 6i + 2 = 5+5i.
  EXPECT_EQ(m.re, 5);
  EXPECT_EQ(m.im, 5);

  complex_div_real_to(r, {1, 0}, 0);
  EXPECT_EQ(r.re, INFINITY);  // not guarded
  complex_apply_op({1, 2}, '/', {3, 4}, r);
  EXPECT_DOUBLE_EQ(r.re, 0.44);
}

TEST(ComplexValue, MagnitudePhaseLevels) {
  EXPECT_EQ(complex_abs(3, 4), 5);
  // Squaring 1e300 directly would overflow a double, so the magnitude has to be computed with
  // scaling.
  EXPECT_DOUBLE_EQ(complex_abs(1e300, 1e300), 1e300 * std::sqrt(2.0));
  EXPECT_EQ(complex_abs(0, -2), 2);
  // A purely real value keeps its sign here, unlike in complex_mag.
  EXPECT_EQ(complex_real_or_mag({-3, 0}), -3);
  EXPECT_EQ(complex_mag({-3, 0}), 3);
  EXPECT_EQ(complex_phase(0, 0), 0);
  EXPECT_EQ(complex_phase_deg({0, 1}), 90);
  EXPECT_EQ(complex_phase_deg({0, 0}), 0);
  // Zero has a fixed floor of -1000 dB, not minus infinity.
  EXPECT_EQ(complex_db({0, 0}), -1000);
  EXPECT_DOUBLE_EQ(complex_db({0, 10}), 20);

  ComplexValue r;
  complex_dbm(r, {1e-3, 0});
  EXPECT_NEAR(r.re, 0, 1e-12);
  EXPECT_EQ(r.im, 0);
  complex_dbm(r, {0, 0});
  // Follows from ln 0 being taken as -1e50: 10 * -1e50 / ln 10 is about -4.34e50, beside which the
  // 30 added for milliwatts vanishes.
  EXPECT_DOUBLE_EQ(r.re, -4.342944819032518e50);
  complex_dbm(r, {0, 1});
  EXPECT_DOUBLE_EQ(r.re, 30);
}

// The maps are z = (1+g)/(1-g) and g = (z-1)/(z+1), and both take i to i. Their poles are treated
// differently: g = 1 gives 1e20, while z = -1 gives 0.
TEST(ComplexValue, SmithMaps) {
  struct Case {
    void (*map)(ComplexValue&, const ComplexValue&);
    ComplexValue in, out;
  } cases[] = {
      {reflection_to_impedance, {0, 0}, {1, 0}},
      {reflection_to_impedance, {1, 0}, {1e20, 0}},  // open circuit: a large impedance
      {reflection_to_impedance, {0, 1}, {0, 1}},
      {impedance_to_reflection, {0, 0}, {-1, 0}},
      {impedance_to_reflection, {1, 0}, {0, 0}},
      {impedance_to_reflection, {-1, 0}, {0, 0}},
      {impedance_to_reflection, {0, 1}, {0, 1}},
  };
  for (const Case& c : cases) {
    ComplexValue r;
    c.map(r, c.in);
    EXPECT_DOUBLE_EQ(r.re, c.out.re) << c.in.re << "," << c.in.im;
    EXPECT_DOUBLE_EQ(r.im, c.out.im) << c.in.re << "," << c.in.im;
  }
}

// Large arguments are capped: sin 2e8 is taken at 1e8, and cosh 1000 at 500, since the true value
// would overflow. At zero, sin gives 1e-50 rather than 0, csch gives 1e50, and coth gives 0. atanh
// 2 lies on a branch cut, and the table fixes its imaginary part at -pi/2.
TEST(ComplexValue, EdgeValues) {
  struct Case {
    void (*f)(ComplexValue&);
    ComplexValue in, out;
    const char* what;
  } cases[] = {
      {complex_ln, {0, 0}, {-1e50, 0}, "ln 0"},
      {complex_ln, {-1, 0}, {0, pi}, "ln -1"},
      {complex_ln, {std::exp(1.0), 0}, {1, 0}, "ln e"},
      {complex_sin, {0, 0}, {1e-50, 0}, "sin 0"},
      {complex_sin, {2e8, 0}, {std::sin(1e8), 0}, "sin 2e8"},
      {complex_cos, {0, 0}, {1, 0}, "cos 0"},
      {complex_cosh, {1000, 0}, {std::cosh(500.0), 0}, "cosh 1000"},
      {complex_coth, {0, 0}, {0, 0}, "coth 0"},
      {complex_csch, {0, 0}, {1e50, 0}, "csch 0"},
      {complex_atanh, {2, 0}, {std::log(3.0) / 2, -pi / 2}, "atanh 2"},
      {complex_asinh, {0, 0}, {0, 0}, "asinh 0"},
  };
  for (const Case& c : cases) {
    ComplexValue z = Apply(c.f, c.in);
    EXPECT_DOUBLE_EQ(z.re, c.out.re) << c.what;
    EXPECT_DOUBLE_EQ(z.im, c.out.im) << c.what;
  }
  // EXPECT_DOUBLE_EQ in the loop accepts a few units in the last place; this one accepts none.
  EXPECT_EQ(Apply(complex_cos, {0, 0}).re, 1.0);  // exactly

  ComplexValue r;
  complex_sqrt(r, {-4, 0});
  EXPECT_EQ(r.re, 0);
  EXPECT_EQ(r.im, 2);
  complex_sqrt(r, {0, 2});
  EXPECT_NEAR(r.re, 1, 1e-15);
  EXPECT_NEAR(r.im, 1, 1e-15);

  // The cut of acosh runs along the real axis below 1. A negative zero counts as being on the axis
  // and takes the upper side; only a truly negative imaginary part takes the lower.
  EXPECT_GE(Apply(complex_acosh, {0.5, -0.0}).im, 0);
  EXPECT_LT(Apply(complex_acosh, {0.5, -1e-3}).im, 0);

  // acsch (0, 0.5): the reciprocal is (0, -2); the real part of asinh (0, -2) negated.
  ComplexValue w = Apply(complex_asinh, {0, -2});
  ComplexValue v = Apply(complex_acsch, {0, 0.5});
  EXPECT_EQ(v.re, -w.re);
  EXPECT_EQ(v.im, w.im);

  // Real work stays real.
  for (auto f :
       {complex_sin, complex_cos, complex_tan, complex_sinh, complex_cosh, complex_tanh, complex_sec})
    EXPECT_EQ(Apply(f, {0.7, 0}).im, 0);
}

// Functions the standard library lacks are built from reciprocals: 1/f for cot, sec and the like,
// and the inverse of 1/z for acot, asec and their kin. This also fixes which branch they must
// return.
TEST(ComplexValue, FunctionsAgreeWithTextbookValues) {
  struct Fn {
    const char* name;
    void (*f)(ComplexValue&);
    Std (*reference)(Std);
  } functions[] = {
      {"sin", complex_sin, [](Std z) { return std::sin(z); }},
      {"cos", complex_cos, [](Std z) { return std::cos(z); }},
      {"tan", complex_tan, [](Std z) { return std::tan(z); }},
      {"cot", complex_cot, [](Std z) { return 1.0 / std::tan(z); }},
      {"sec", complex_sec, [](Std z) { return 1.0 / std::cos(z); }},
      {"csc", complex_csc, [](Std z) { return 1.0 / std::sin(z); }},
      {"sinh", complex_sinh, [](Std z) { return std::sinh(z); }},
      {"cosh", complex_cosh, [](Std z) { return std::cosh(z); }},
      {"tanh", complex_tanh, [](Std z) { return std::tanh(z); }},
      {"coth", complex_coth, [](Std z) { return 1.0 / std::tanh(z); }},
      {"sech", complex_sech, [](Std z) { return 1.0 / std::cosh(z); }},
      {"csch", complex_csch, [](Std z) { return 1.0 / std::sinh(z); }},
      {"asin", complex_asin, [](Std z) { return std::asin(z); }},
      {"acos", complex_acos, [](Std z) { return std::acos(z); }},
      {"atan", complex_atan, [](Std z) { return std::atan(z); }},
      {"asinh", complex_asinh, [](Std z) { return std::asinh(z); }},
      {"acosh", complex_acosh, [](Std z) { return std::acosh(z); }},
      {"atanh", complex_atanh, [](Std z) { return std::atanh(z); }},
      {"acot", complex_acot, [](Std z) { return std::atan(1.0 / z); }},
      {"asec", complex_asec, [](Std z) { return std::acos(1.0 / z); }},
      {"acsc", complex_acsc, [](Std z) { return std::asin(1.0 / z); }},
      {"acoth", complex_acoth, [](Std z) { return std::atanh(1.0 / z); }},
      {"asech", complex_asech, [](Std z) { return std::acosh(1.0 / z); }},
      {"acsch", complex_acsch, [](Std z) { return std::asinh(1.0 / z); }},
      {"ln", complex_ln, [](Std z) { return std::log(z); }},
  };
  // One point in each quadrant and none on an axis, so the cuts stay out of this comparison.
  const Std points[] = {{0.3, 0.7}, {-1.2, 0.4}, {2.0, -1.5}, {-0.6, -2.2}};
  for (const Fn& fn : functions)
    for (const Std& p : points) ExpectNear(Apply(fn.f, {p.real(), p.imag()}), fn.reference(p), fn.name);

  // These write to a separate result and so do not fit the table's signature.
  for (const Std& p : points) {
    ComplexValue r;
    complex_exp(r, {p.real(), p.imag()});
    ExpectNear(r, std::exp(p), "exp");
    complex_sqrt(r, {p.real(), p.imag()});
    ExpectNear(r, std::sqrt(p), "sqrt");
    complex_pow(r, {p.real(), p.imag()}, {0.5, -1.25});
    ExpectNear(r, std::pow(p, Std(0.5, -1.25)), "pow");
    complex_pow_real(r, {p.real(), p.imag()}, 2.5);
    ExpectNear(r, std::pow(p, 2.5), "pow_real");
  }
  ComplexValue r;
  complex_pow_real(r, {-8, 0}, 1.0 / 3);
  EXPECT_TRUE(std::isnan(r.re));  // a real base takes the real power
  // The complex power gives the principal root, 1 + 1.732i, and not -2.
  complex_pow(r, {-8, 0}, {1.0 / 3, 0});
  ExpectNear(r, std::pow(Std(-8, 0), 1.0 / 3), "cube root of -8");
}
