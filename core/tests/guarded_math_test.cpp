/*
 * Pins down the values the guarded functions return where the plain library would give infinity,
 * NaN or a fault, and checks the random generator and its deviates. Most functions clamp their
 * arguments first and then compute normally, so many expected numbers are simply the result for
 * the clamped input. guarded_pow also depends on whether a math guard is open on the thread, which
 * gets a test of its own with the status flags cleared before and after.
 */
#include "core/math/guarded_math.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "core/errors/fp_guard.h"
#include "core/math/random.h"

using namespace orvx;

TEST(GuardedMath, LimitedExp) {
  const double e300 = std::exp(300.0);
  EXPECT_DOUBLE_EQ(limited_exp(300), 1.9424263952412558e130);
  EXPECT_EQ(limited_exp(300), e300);
  // Above 300 the curve continues as a straight line, e300 * (1 + x - 300): 301 gives 2 * e300 and
  // 1000 gives 701 * e300. Below -300 it stays constant, and NaN is treated the same way.
  EXPECT_EQ(limited_exp(301), 2 * e300);
  EXPECT_EQ(limited_exp(1000), 701 * e300);
  EXPECT_DOUBLE_EQ(limited_exp(-300), 5.148200222412013e-131);
  EXPECT_EQ(limited_exp(-1000), limited_exp(-300));
  EXPECT_EQ(limited_exp(NAN), limited_exp(-300));
  EXPECT_EQ(limited_exp(0), 1.0);
}

TEST(GuardedMath, Powers) {
  struct Case {
    double base, exponent, safe;
  } safe_cases[] = {
      {0, 0, 1},           {5, 0, 1},         {0, 2, 0},   {0, -2, 1e20}, {1e-30, 2, 1e-40},
      {-1e-30, 3, -1e-60}, {1e30, 0.5, 1e10}, {NAN, 2, 0}, {7, NAN, 1},   {2, 10, 1024},
  };
  for (const Case& c : safe_cases)
    EXPECT_DOUBLE_EQ(safe_pow(c.base, c.exponent), c.safe) << c.base << "^" << c.exponent;
  EXPECT_TRUE(std::isnan(safe_pow(-2, 0.5)));

  EXPECT_EQ(guarded_pow(0, -1), 1e50);
  EXPECT_EQ(guarded_pow(0, 3), 0);
  EXPECT_EQ(guarded_pow(1e-150, 1.5), std::pow(1e-150, 1.5));  // base unchanged below 2
  // From exponent 2 on, a tiny base is first raised to 1e-100.
  EXPECT_EQ(guarded_pow(1e-150, 2), std::pow(1e-100, 2));
  EXPECT_EQ(guarded_pow(1e200, 2), 1e200);      // clamped to 1e100 first
  EXPECT_EQ(guarded_pow(1e100, 10), INFINITY);  // not armed: the library's value
}

TEST(GuardedMath, GuardedPowInsideGuard) {
  ClearFPUStatus();
  MathGuardScope guard;
  // When the power overflows or underflows inside a guard, the clamped base is returned instead,
  // with its sign: 1e100^10 gives 1e100.
  EXPECT_EQ(guarded_pow(1e100, 10), 1e100);
  EXPECT_EQ(guarded_pow(-1e100, 5), -1e100);
  EXPECT_EQ(guarded_pow(-1e100, 3), -1e300);  // no overflow: the true power
  EXPECT_EQ(guarded_pow(1e-100, 4), 1e-100);
  EXPECT_EQ(guarded_pow(-1e-100, 5), -1e-100);
  EXPECT_NO_THROW(guard.Check());                     // the faults were absorbed
  EXPECT_TRUE(std::isnan(guarded_pow(-8, 1.0 / 3)));  // invalid: not trapped
  EXPECT_NE(std::fetestexcept(FE_INVALID), 0);
  ClearFPUStatus();
}

TEST(GuardedMath, ClampsReciprocalsAndLogs) {
  double x = 1e-60;
  // Returns the original value and clamps the variable itself, so both have to be checked. Zero is
  // left alone.
  EXPECT_EQ(clamp_magnitude(x), 1e-60);
  EXPECT_EQ(x, 1e-50);
  x = -1e60;
  clamp_magnitude(x);
  EXPECT_EQ(x, -1e50);
  x = 0;
  clamp_magnitude(x);
  EXPECT_EQ(x, 0);

  struct Case {
    double x, reciprocal;
  } reciprocals[] = {{0, 1e50}, {-1e-60, -1e50}, {1e60, 1e-50}, {4, 0.25}, {-1e60, -1e-50}};
  // The argument is clamped to magnitudes from 1e-50 to 1e50 before dividing, and zero counts as
  // positive.
  for (const Case& c : reciprocals) EXPECT_DOUBLE_EQ(safe_reciprocal(c.x), c.reciprocal) << c.x;

  EXPECT_EQ(safe_log10(0), -50);
  EXPECT_EQ(safe_log10(-3), -50);
  EXPECT_EQ(safe_log10(NAN), -50);
  // A non-zero first argument selects the natural logarithm: ln(1e-50) = -115.129. Zero selects
  // base ten.
  EXPECT_NEAR(safe_log(1, 0), -115.12925464970229, 1e-12);
  EXPECT_DOUBLE_EQ(safe_log(0, 1000), 3);

  struct Pow10 {
    double x, floor;
  } floors[] = {{0.0999999999, 0.1}, {950, 100}, {-950, 100}, {0, 1e-50}, {1, 1}, {0.05, 0.01}};
  // Gives the largest power of ten not above the magnitude, so -950 gives 100. A value a hair
  // under a power, such as 0.0999999999, counts as that power.
  for (const Pow10& c : floors) EXPECT_DOUBLE_EQ(floor_pow10(c.x), c.floor) << c.x;

  double v = 0.5;
  // Arguments below 1 are raised to 1 in the caller's variable, giving 0 rather than NaN.
  EXPECT_EQ(real_acosh(v), 0);
  EXPECT_EQ(v, 1);
  v = 2;
  EXPECT_DOUBLE_EQ(real_acosh(v), std::log(2 + std::sqrt(3.0)));
}

TEST(GuardedMath, RandomGeneratorAndDeviates) {
  RandomContext context;
  context.randomState = 1;
  // state 1 * 214013 + 2531011 = 2745024; bits 16-30 = 41.
  EXPECT_EQ(NextRandom(context), 41.0 / 32767);
  EXPECT_EQ(context.randomState, 2745024u);
  context.randomState = 0xFFFFFFFFu;  // wraps: 4294967295 * 214013 + 2531011 mod 2^32 = 2316998
  EXPECT_EQ(NextRandom(context), 35.0 / 32767);
  EXPECT_EQ(context.randomState, 2316998u);
  for (int i = 0; i < 1000; ++i) {
    double u = NextRandom(context);
    ASSERT_GE(u, 0.0);
    ASSERT_LE(u, 1.0);
    // Each draw is a whole number of 32767ths, and both 0 and 1 can occur.
    ASSERT_EQ(std::round(u * 32767), u * 32767);
  }

  RandomContext nominal;
  nominal.nominalMode = true;
  nominal.randomState = 7;
  EXPECT_DOUBLE_EQ(NextRandom(nominal), 0.499984740745262);
  // Nominal mode returns the constant 16383/32767 and does not advance the state.
  EXPECT_EQ(nominal.randomState, 7u);

  double u1 = 0, u2 = 0;
  double s = draw_polar_pair(nominal, u1, u2);
  EXPECT_EQ(u1, 16383.0 / 32767);
  EXPECT_EQ(u2, u1);
  // The return value is S = (2 u1 - 1)^2 + (2 u2 - 1)^2, here twice the same square.
  EXPECT_DOUBLE_EQ(s, 2 * std::pow(2 * u1 - 1, 2));
  EXPECT_EQ(gauss_deviate(10, 0, 3, u1, u2), 10);

  // b = 2 u1 - 1 = -0.6, c = 0.2, S = 0.4.
  EXPECT_DOUBLE_EQ(gauss_deviate(1, 0.3, 3, 0.2, 0.6), 1 + 0.1 * -0.6 * std::sqrt(-2 * std::log(0.4) / 0.4));
  EXPECT_EQ(uniform_deviate(5, 1, 0), 4);
  EXPECT_EQ(uniform_deviate(5, 1, 1), 6);

  RandomContext drawn;
  drawn.randomState = 12345;
  // Pairs are redrawn until S is below 1, which keeps log(S) negative and the square root in
  // gauss_deviate real.
  for (int i = 0; i < 100; ++i) ASSERT_LT(draw_polar_pair(drawn, u1, u2), 1);
}
