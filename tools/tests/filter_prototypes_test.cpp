/*
 * Checks the analog low-pass prototypes that PrototypePoles leaves in the coefficient tables. One
 * test compares the third-order Butterworth slots with closed-form values. The other rebuilds the
 * elliptic response from the tables with Magnitude and measures ripple, pass-band edge and stop
 * band on frequency grids. The rebuilt response carries no gain factor, so the checks on it
 * compare ratios of magnitudes and not absolute levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tools/filters/filter_design.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;

using testing::TestFilter;

// |H(jw)| of the prototype in the tables: a product of factors
// (zero-side over pole-side), unnormalised.
double Magnitude(const CFilter& f, int response, int n, double w) {
  std::complex<double> s(0, w), h(1, 0);
  const bool elliptic = response == kElliptic;
  // Elliptic n = 5 gives 3 slots: quadratics in slots 0 and 1, and the real pole s + T5 in slot 2.
  const int factors = elliptic || response == kBessel ? n / 2 + n % 2 : n;
  for (int j = 0; j < factors; ++j) {
    const bool firstOrder = (elliptic && n % 2 == 1 && j == n / 2);
    if (firstOrder)
      h /= s + f.T5[j];
    else
      h /= s * s + f.T2[j] * s + f.T1[j];
    if (ResponseHasZeros(response) && !firstOrder) h *= s * s + f.T7[j];
  }
  return std::abs(h);
}

TEST(FilterPrototypes, ButterworthOrderThreeSlots) {
  TestFilter f;
  ASSERT_EQ(f.PrototypePoles(kButterworth, 3, 0, 0, 0), 0);
  EXPECT_NEAR(f.T5[0], 0.5, 1e-15);
  EXPECT_NEAR(f.T5[1], 1, 1e-15);
  EXPECT_NEAR(f.T5[2], 0.5, 1e-15);
  EXPECT_NEAR(f.T6[1], 0, 1e-15);
  EXPECT_NEAR(f.T6[0], std::sqrt(3) / 2, 1e-15);
  // Slots 0 and 2 describe the same conjugate pair, so their quadratic coefficients must agree;
  // slot 1 is the real pole.
  EXPECT_DOUBLE_EQ(f.T1[2], f.T1[0]);
  EXPECT_DOUBLE_EQ(f.T2[2], f.T2[0]);
  EXPECT_NEAR(f.Q0[0], 1.0, 1e-15);  // sqrt(1) / (2 sin 30°)
}

TEST(FilterPrototypes, EllipticMeetsRippleAndStopBand) {
  struct Case {
    int n;
    double ripple, steepness;
  } cases[] = {{2, 1, 1.5}, {3, 0.5, 1.2}, {4, 1, 2}, {5, 0.1, 1.05}, {7, 1, 1.5}, {8, 0.2, 3}};
  for (const Case& c : cases) {
    TestFilter f;
    ASSERT_EQ(f.PrototypePoles(kElliptic, c.n, c.ripple, c.steepness, 0), 0) << c.n;
    double maxPass = 0, minPass = 1e300, maxStop = 0;
    for (int i = 0; i <= 2000; ++i) {
      const double w = i / 2000.0;
      const double m = Magnitude(f, kElliptic, c.n, w);
      maxPass = std::max(maxPass, m);
      minPass = std::min(minPass, m);
    }
    for (int i = 0; i <= 4000; ++i) {
      // Runs from the stop edge itself up to 41 times that frequency.
      const double w = c.steepness * (1 + i / 100.0);
      maxStop = std::max(maxStop, Magnitude(f, kElliptic, c.n, w));
    }
    EXPECT_NEAR(20 * std::log10(maxPass / minPass), c.ripple, 1e-6 + c.ripple * 1e-4) << c.n;
    EXPECT_NEAR(20 * std::log10(Magnitude(f, kElliptic, c.n, 1) / maxPass), -c.ripple, c.ripple * 1e-4)
        << c.n;
    EXPECT_GT(20 * std::log10(maxPass / maxStop), 10) << c.n;
  }
}

}  // namespace
}  // namespace orvx
