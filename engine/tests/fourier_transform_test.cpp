#include "engine/fourier/fourier_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/fourier/fft_setup.h"

namespace orvx::testing {
namespace {

constexpr double kPi = std::numbers::pi;

TEST(FourierTransform, ForwardMatchesNumpyAndInverseRestoresSamples) {
  // Reference: numpy.fft.fft of x + iy (tolerance 1e-12).
  std::vector<double> re{0.5, -1.25, 2.0, 0.75, -0.5, 3.0, 1.5, -2.25};
  std::vector<double> im{0.1, 0.0, -0.3, 0.2, 0.0, 0.4, -0.1, 0.05};
  const std::vector<double> re0 = re, im0 = im;
  const double wantRe[] = {3.75, -4.5033008588991068, -3.35, 6.1497474683058337,
                           3.25, 6.1033008588991065,  -3.65, -3.7497474683058334};
  const double wantIm[] = {0.35, 0.094974746830583157, -2.75, 1.8727922061357858,
                           -0.95, -0.8949747468305832, 3.75, -0.67279220613578572};
  CG2DThread thread;
  FourierRequest request;
  ASSERT_EQ(thread.fouriertransform(request, 8, re.data(), im.data(), 0), 0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(re[k], wantRe[k], 1e-12) << k;
    EXPECT_NEAR(im[k], wantIm[k], 1e-12) << k;
  }
  EXPECT_EQ(thread.CachedDirection(), -1);
  ASSERT_EQ(thread.fouriertransform(request, 8, re.data(), im.data(), kFourierKindIft), 0);
  EXPECT_EQ(thread.CachedDirection(), 1);  // the inverse filled its own sine table
  for (int k = 0; k < 8; ++k) {
    EXPECT_NEAR(re[k], re0[k], 1e-13);
    EXPECT_NEAR(im[k], im0[k], 1e-13);
  }
  thread.FreeFourierTables();
  EXPECT_EQ(thread.CachedSize(), -1);
  EXPECT_EQ(thread.CachedAngle(), -1.0);
}

TEST(FourierTransform, NormalisedLinesReadCosineAndSineAmplitudes) {
  CG2DThread thread;
  FourierRequest request;
  struct Case {
    double dc, a, b;  // x = dc + a cos + b sin, one period over 8 samples
  } cases[] = {{0, 1, 0}, {0, 0, 1}, {2.5, 0, 0}, {0.5, -1.5, 0.75}};
  for (const Case& c : cases) {
    std::vector<double> re(8), im(8, 0.0);
    for (int n = 0; n < 8; ++n) re[n] = c.dc + c.a * std::cos(2 * kPi * n / 8) + c.b * std::sin(2 * kPi * n / 8);
    ASSERT_EQ(thread.fouriertransform(request, 8, re.data(), im.data(), 0), 0);
    EXPECT_NEAR(re[1], 4 * c.a, 1e-12);  // raw: N/2 times the amplitude
    NormalizeFourierLines(8, re.data(), im.data(), kNormalizeToLines);
    EXPECT_NEAR(re[0], c.dc, 1e-12);
    EXPECT_NEAR(im[0], 0, 1e-12);
    EXPECT_NEAR(re[1], c.a, 1e-12);
    EXPECT_NEAR(im[1], c.b, 1e-12);
    for (int k = 2; k <= 6; ++k) EXPECT_NEAR(std::hypot(re[k], im[k]), 0, 1e-12) << k;
    std::vector<double> r2 = re, i2 = im;
    NormalizeFourierLines(8, r2.data(), i2.data(), kNormalizeToRaw);
    NormalizeFourierLines(8, r2.data(), i2.data(), kNormalizeToLines);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(r2[k] - re[k] + i2[k] - im[k], 0, 1e-12);
  }
}

TEST(FourierTransform, SmallestAndInvalidSizes) {
  CG2DThread thread;
  FourierRequest request;
  double re[3] = {1, 3, 7}, im[3] = {0, 0, 0};
  ASSERT_EQ(thread.fouriertransform(request, 2, re, im, 0), 0);
  EXPECT_DOUBLE_EQ(re[0], 4);
  EXPECT_DOUBLE_EQ(re[1], -2);
  // A size that is not a power of two never reaches the butterflies.
  EXPECT_EQ(thread.fouriertransform(request, 3, re, im, 0), 15002);
  EXPECT_EQ(thread.fouriertransform(request, 0, re, im, 0), 15002);
  EXPECT_DOUBLE_EQ(re[2], 7);
}

TEST(FourierTransform, HarmonicMagnitudesAndPhaseReferredToSine) {
  CG2DThread thread;
  FourierRequest request;
  std::vector<double> re(16), im(16, 0.0);
  for (int n = 0; n < 16; ++n) re[n] = 0.25 + 2 * std::sin(2 * kPi * n / 16 + 0.5) + 0.5 * std::cos(6 * kPi * n / 16);
  double phase = 0;
  ASSERT_EQ(HarmonicMagnitudes(thread, request, 16, re.data(), im.data(), &phase), 0);
  // atan2(b_1, a_1) - 90 degrees: sin(wt + p) reads -p.
  EXPECT_NEAR(phase, -0.5 * 180 / kPi, 1e-9);
  EXPECT_NEAR(re[0], 0.25, 1e-12);
  EXPECT_NEAR(re[1], 2, 1e-12);
  EXPECT_NEAR(re[3], 0.5, 1e-12);
  EXPECT_NEAR(re[2], 0, 1e-12);
  for (double v : im) EXPECT_EQ(v, 0);
}

TEST(FourierTransform, DirectMethodIntegratesUnevenSamples) {
  // a cos(2 pi x / T) + b sin(4 pi x / T) + dc on unevenly spaced abscissae
  // over one period from 0; quadratic segments give about 1e-4 here.
  const double a = 1.5, b = -0.75, dc = 0.3, period = 2e-3;
  const int n = 201;
  std::vector<double> x(n), re(n), im(n, 0.0);
  for (int i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / (n - 1);
    x[i] = period * (u + 0.03 * std::sin(2 * kPi * u));
    re[i] = dc + a * std::cos(2 * kPi * x[i] / period) + b * std::sin(4 * kPi * x[i] / period);
  }
  const double beyond = re[4];
  CG2DThread thread;
  FourierRequest request{x.data(), period, 3, kFourierMethodDirect};
  ASSERT_EQ(thread.fouriertransform(request, n, re.data(), im.data(), 0), 0);
  EXPECT_EQ(re[4], beyond);  // lines above H are left as they were
  NormalizeFourierLines(n, re.data(), im.data(), kNormalizeToLines);
  // The raw scaling uses N*0.5, the normalisation the integer N/2.
  const double fix = (n / 2) / (n * 0.5);
  EXPECT_NEAR(re[0], dc, 1e-4);
  EXPECT_NEAR(re[1] * fix, a, 1e-4);
  EXPECT_NEAR(im[1] * fix, 0, 1e-4);
  EXPECT_NEAR(re[2] * fix, 0, 1e-4);
  EXPECT_NEAR(im[2] * fix, b, 1e-4);
}

TEST(FourierTransform, DirectMethodBadSampleSets) {
  CG2DThread thread;
  // Fewer than three samples: nothing to fit, arrays untouched.
  double x2[2] = {0, 1}, re2[2] = {5, 6}, im2[2] = {1, 1};
  FourierRequest r2{x2, 1.0, 2, kFourierMethodDirect};
  EXPECT_EQ(thread.fouriertransform(r2, 2, re2, im2, 0), 0);
  EXPECT_EQ(re2[0], 5);
  EXPECT_EQ(im2[0], 1);
  // Repeated abscissae (a run's duplicate time points) stay finite.
  double x[6] = {0, 0.25, 0.25, 0.5, 0.75, 1.0};
  double re[6] = {1, 0, 0, -1, 0, 1}, im[6] = {};
  FourierRequest r{x, 1.0, 2, kFourierMethodDirect};
  EXPECT_EQ(thread.fouriertransform(r, 6, re, im, 0), 0);
  for (int k = 0; k <= 2; ++k) EXPECT_TRUE(std::isfinite(re[k]) && std::isfinite(im[k])) << k;
  EXPECT_NEAR(re[1] / 3, 1, 0.2);  // still roughly the cosine
}

TEST(FourierTransform, FitPolynomialThroughThreePoints) {
  const double x[3] = {1, 2, 4}, y[3] = {3, 11, 45};  // 3x^2 - x + 1
  double c[3];
  ASSERT_EQ(FitPolynomial(2, 3, x, y, c), 0);
  EXPECT_NEAR(c[0], 1, 1e-12);
  EXPECT_NEAR(c[1], -1, 1e-12);
  EXPECT_NEAR(c[2], 3, 1e-12);
  const double same[3] = {2, 2, 2};
  EXPECT_NE(FitPolynomial(2, 3, same, y, c), 0);
}

}  // namespace
}  // namespace orvx::testing
