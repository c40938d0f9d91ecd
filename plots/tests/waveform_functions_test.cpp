/*
 * Checks ApplyWaveformFunction against spectra, sums and correlations that can be worked out by
 * hand. A Grid describes one sampled period and owns the line frequencies; each test fills arrays
 * with a waveform or a spectrum, applies an opcode and compares the result. The result replaces
 * the first operand's arrays, so tests copy or refill them before the next opcode. Some opcodes
 * take a time waveform and others a spectrum, so the order of calls matters.
 */
#include "plots/fourier/waveform_functions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace orvx::testing {
namespace {

constexpr double kPi = std::numbers::pi;

// N samples of one period T of a waveform on a transient grid.
struct Grid {
  explicit Grid(int n, double period = 1e-3) {
    setup.points = n;
    setup.range = period;
    setup.end = period;
    setup.analysis = kFourierTransient;
    lines.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) lines[static_cast<std::size_t>(k)] = k / period;
    // The work record borrows this storage, so lines must not be resized afterwards and a copied
    // Grid would still point at the source's array.
    work.lineFrequencies = lines.data();
  }
  // Sample i is taken at i * range / points, so the period's end point is left out and the period
  // repeats without a doubled sample.
  template <class F>
  void Fill(std::vector<double>& re, std::vector<double>& im, F f) const {
    re.assign(static_cast<std::size_t>(setup.points), 0.0);
    im.assign(static_cast<std::size_t>(setup.points), 0.0);
    for (int i = 0; i < setup.points; ++i) re[static_cast<std::size_t>(i)] = f(i * setup.range / setup.points);
  }
  // Runs in place on a0 and i0 and returns 0 on success. Operands an opcode doesn't use stay null.
  int Apply(int opcode, std::vector<double>& a0, std::vector<double>& i0, double* a1 = nullptr,
            double* i1 = nullptr, double* a2 = nullptr, int* fundamental = nullptr) {
    return ApplyWaveformFunction(thread, setup, work, request, opcode, a0.data(), i0.data(), a1, i1, a2, nullptr,
                                 nullptr, fundamental);
  }
  FFTSetup setup;
  CG2DThread thread;
  FourierRequest request;
  WaveformFunctionWork work;
  std::vector<double> lines;
};

TEST(WaveformFunctions, HarmAndBandwidthMerging) {
  Grid g(64);
  std::vector<double> re, im;
  auto wave = [](double t) { return 2 * std::sin(2 * kPi * 1e3 * t) + 0.5 * std::cos(2 * kPi * 3e3 * t); };
  g.Fill(re, im, wave);
  std::vector<double> none(64, 0.0);
  // A zero bandwidth merges nothing, so each line keeps the amplitude of its own sine or cosine.
  ASSERT_EQ(g.Apply(kOpHarm, re, im, none.data()), 0);
  EXPECT_NEAR(re[1], 2, 1e-12);
  EXPECT_NEAR(re[3], 0.5, 1e-12);
  EXPECT_NEAR(re[2], 0, 1e-12);
  const std::vector<double> plain = re;
  // Three line spacings: line j sums lines j-1, j, j+1 of the plain spectrum.
  g.Fill(re, im, wave);
  std::vector<double> band(64, 3e3);
  ASSERT_EQ(g.Apply(kOpHarm, re, im, band.data()), 0);
  for (int j = 1; j < 63; ++j) EXPECT_NEAR(re[j], plain[j - 1] + plain[j] + plain[j + 1], 1e-12) << j;
  EXPECT_NEAR(re[0], plain[0] + plain[1], 1e-12);
}

TEST(WaveformFunctions, HarmonicSumsOverEvenAndOddLines) {
  Grid g(64);
  auto wave = [](double t) {
    double v = 0;
    for (int h = 1; h <= 12; ++h) v += h * std::cos(2 * kPi * h * 1e3 * t);  // line h has magnitude h
    return v;
  };
  const struct {
    int opcode;
    double lo, hi, sum;
  } cases[] = {{kOpHe, 1, 10, 2 + 4 + 6 + 8 + 10}, {kOpHo, 2, 10, 3 + 5 + 7 + 9}, {kOpHa, 3, 5, 12},
               {kOpHa, -4, 2, 3}, {kOpHa, 11, 1e9, 11 + 12}};
  for (const auto& c : cases) {
    std::vector<double> re, im, lo(64, c.lo), hi(64, c.hi);
    g.Fill(re, im, wave);
    ASSERT_EQ(g.Apply(c.opcode, re, im, lo.data(), nullptr, hi.data()), 0);
    EXPECT_NEAR(re[0], c.sum, 1e-10) << c.opcode << " " << c.lo;
    // The sum is a single number spread over the whole array, so the last element must match the
    // first.
    EXPECT_NEAR(re[63], c.sum, 1e-10);
  }
}

TEST(WaveformFunctions, SeriesAndResidue) {
  Grid g(32);
  auto wave = [](double t) { return 0.7 + std::cos(2 * kPi * 1e3 * t) + 0.25 * std::sin(2 * kPi * 3e3 * t); };
  std::vector<double> re, im, one(32, 1.0);
  g.Fill(re, im, wave);
  // Limits 1 and 1 keep only the first harmonic; the 0.7 offset and the third harmonic drop out.
  ASSERT_EQ(g.Apply(kOpFs, re, im, one.data(), nullptr, one.data()), 0);
  for (int i = 0; i < 32; ++i) EXPECT_NEAR(re[i], std::cos(2 * kPi * i / 32), 1e-12);
  g.Fill(re, im, wave);
  ASSERT_EQ(g.Apply(kOpRes, re, im, one.data(), nullptr, one.data()), 0);
  for (int i = 0; i < 32; ++i) EXPECT_NEAR(re[i], 0.7 + 0.25 * std::sin(6 * kPi * i / 32), 1e-12);
}

TEST(WaveformFunctions, CorrelationsAndCoherence) {
  Grid g(32);
  auto wave = [](double t) { return std::sin(2 * kPi * 1e3 * t) + 0.3 * std::cos(2 * kPi * 5e3 * t) + 0.2; };
  std::vector<double> u, ui, v, vi, w, wi;
  g.Fill(u, ui, wave);
  g.Fill(v, vi, wave);
  ASSERT_EQ(g.Apply(kOpCc, u, ui, v.data(), vi.data()), 0);
  g.Fill(w, wi, wave);
  ASSERT_EQ(g.Apply(kOpAc, w, wi), 0);
  for (int i = 0; i < 32; ++i) {
    EXPECT_NEAR(u[i], w[i], 1e-15);
    // Negative lags wrap to the end of the array; the modulo maps lag 0 onto itself.
    EXPECT_NEAR(w[i], w[(32 - i) % 32], 1e-15);  // symmetric about lag 0
  }
  // Lag 0 of the autocorrelation is the energy times the step.
  double energy = 0;
  for (int i = 0; i < 32; ++i) energy += std::pow(wave(i * 1e-3 / 32), 2);
  // The mean square is 0.5 + 0.045 + 0.04 = 0.585, so over 1 ms lag 0 comes to 5.85e-4.
  EXPECT_NEAR(w[0], energy * 1e-3 / 32, 1e-15);
  g.Fill(u, ui, wave);
  g.Fill(v, vi, wave);
  ASSERT_EQ(g.Apply(kOpCoh, u, ui, v.data(), vi.data()), 0);
  // A waveform compared with itself gives 1/sqrt(2) here, not 1.
  EXPECT_NEAR(u[0], 1 / std::sqrt(2.0), 1e-12);
}

TEST(WaveformFunctions, DistortionOfAClippedSineMatchesReferenceFourier) {
  // A 1 kHz sine of amplitude 1 clipped at +-0.5, one period on 1024 points.
  // The reference simulator's Fourier analysis of the same waveform (20
  // harmonics, 4096-point grid) gives THD 23.2853 % over harmonics 2 ... 19.
  Grid g(1024);
  std::vector<double> re, im, none(1024, 0.0), f(1024, 1e3);
  g.Fill(re, im, [](double t) { return std::clamp(std::sin(2 * kPi * 1e3 * t), -0.5, 0.5); });
  ASSERT_EQ(g.Apply(kOpHarm, re, im, none.data()), 0);
  EXPECT_NEAR(re[1], 0.608998, 0.01 * 0.608998);
  EXPECT_NEAR(re[3], 0.137832, 0.01 * 0.137832);
  // THD, THDN and IHD work on the HARM spectrum, and THD overwrites it, so a copy is kept for the
  // other two.
  std::vector<double> harm = re, harmIm = im;
  // Starts at -1 so that a 1 shows the call found the line of the 1 kHz request.
  int fundamental = -1;
  ASSERT_EQ(g.Apply(kOpThd, re, im, f.data(), nullptr, nullptr, &fundamental), 0);
  EXPECT_EQ(fundamental, 1);
  EXPECT_EQ(re[0], 0);
  EXPECT_EQ(re[1], 0);
  // Element n holds the distortion in percent accumulated up to harmonic n, so element 19 covers
  // the reference's range 2 to 19.
  EXPECT_NEAR(re[19], 23.2853, 0.01 * 23.2853);
  for (int i = 3; i <= 512; ++i) EXPECT_GE(re[i], re[i - 1]) << i;
  // Accumulation ends at line N/2 = 512; the upper half is cleared.
  EXPECT_EQ(re[513], 0);
  // Without a noise record THDN equals THD; IHD is each line alone.
  std::vector<double> thdn = harm, thdnIm = harmIm, ihd = harm, ihdIm = harmIm;
  ASSERT_EQ(g.Apply(kOpThdn, thdn, thdnIm, f.data()), 0);
  ASSERT_EQ(g.Apply(kOpIhd, ihd, ihdIm, f.data()), 0);
  EXPECT_DOUBLE_EQ(thdn[19], re[19]);
  EXPECT_NEAR(ihd[3], 100 * 0.137832 / 0.608998, 0.3);
  // HARMN divides by the fundamental's line.
  g.Fill(re, im, [](double t) { return std::clamp(std::sin(2 * kPi * 1e3 * t), -0.5, 0.5); });
  // Unlike THD, HARMN takes the waveform itself, hence the refill.
  ASSERT_EQ(g.Apply(kOpHarmn, re, im, f.data()), 0);
  EXPECT_DOUBLE_EQ(re[1], 1);
  EXPECT_NEAR(re[3], harm[3] / harm[1], 1e-12);
}

TEST(WaveformFunctions, SpectrumPartsAndTransforms) {
  Grid g(8);
  std::vector<double> re{3, -4, 0, 1, 2, 0, 0, 0}, im{4, 3, 0, 0, -2, 0, 0, 1};
  std::vector<double> r = re, i = im;
  ASSERT_EQ(g.Apply(kOpSpectrumMag, r, i), 0);
  EXPECT_DOUBLE_EQ(r[0], 5);
  r = re, i = im;
  ASSERT_EQ(g.Apply(kOpSpectrumPh, r, i), 0);
  // The phase is in degrees: 2 - 2i gives -45.
  EXPECT_DOUBLE_EQ(r[4], -45);
  r = re, i = im;
  ASSERT_EQ(g.Apply(kOpSpectrumIm, r, i), 0);
  EXPECT_EQ(r[0], 4);
  EXPECT_EQ(i[0], 0);
  r = re, i = im;
  ASSERT_EQ(g.Apply(kOpSpectrumRms, r, i), 0);
  EXPECT_DOUBLE_EQ(r[1], std::sqrt(50.0));
  EXPECT_DOUBLE_EQ(r[3], std::sqrt(51.0));
  EXPECT_EQ(r[4], 2);  // from N/2 on the values stay
  // FFTS lines are X_0/N and X_k*2/N; IFTS of normalised lines restores.
  std::vector<double> x{1, 2, 0, -1, 3, 0.5, -2, 1}, xi(8, 0.0), none(8, 0.0);
  r = x, i = xi;
  ASSERT_EQ(g.Apply(kOpFfts, r, i, none.data()), 0);
  std::vector<double> raw = x, rawIm = xi;
  ASSERT_EQ(g.Apply(kOpFft, raw, rawIm), 0);
  EXPECT_NEAR(r[0], raw[0] / 8, 1e-12);
  EXPECT_NEAR(i[2], rawIm[2] * 2 / 8, 1e-12);
  // IFTS expects the opposite sign of the imaginary part from the one FFTS leaves. Without this
  // the samples would return in reversed time order, x[7] in place of x[1].
  NegateArray(8, i.data());
  ASSERT_EQ(g.Apply(kOpIfts, r, i), 0);
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(r[k], x[k], 1e-12);
  // An opcode outside the table changes nothing.
  r = re, i = im;
  // The return value is 0 here too, so a caller can't tell from it that nothing was done.
  EXPECT_EQ(g.Apply(kOpNorm, r, i), 0);
  EXPECT_EQ(r, re);
  EXPECT_EQ(i, im);
}

}  // namespace
}  // namespace orvx::testing
