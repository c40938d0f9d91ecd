#include "plots/distortion/distortion_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/fourier_transform.h"

namespace orvx {
namespace {

TEST(plots_distortion_window, CommonPeriodOfTwoTones) {
  // 13 kHz and 14 kHz meet after 13 periods of F1.
  EXPECT_NEAR(DistortionCommonPeriod(13e3, 14e3, 0), 1e-3, 1e-15);
  EXPECT_EQ(DistortionCommonPeriod(13e3, 13e3, 0), 0);
  EXPECT_EQ(DistortionCommonPeriod(14e3, 13e3, 0), 0);
  EXPECT_EQ(DistortionCommonPeriod(0, 13e3, 0), 0);
  // A local oscillator must also complete whole periods: 1 kHz, 1.5 kHz
  // and 250 Hz meet after 4 ms.
  EXPECT_NEAR(DistortionCommonPeriod(1e3, 1.5e3, 0), 2e-3, 1e-15);
  EXPECT_NEAR(DistortionCommonPeriod(1e3, 1.5e3, 250), 4e-3, 1e-15);
  // Tones with no common period inside a million periods of F1.
  EXPECT_EQ(DistortionCommonPeriod(1.0, std::sqrt(2.0), 0), 0);
}

TEST(plots_distortion_window, OneSidedAcceptance) {
  // The search accepts F2 t only just above a whole number. Compare with a
  // plain walk over the multiples of 1/F1 with the same arithmetic.
  const double f1 = 7e3, f2 = 7.3e3;
  double t = 0, expected = 0;
  for (int n = 1; n <= 1000000 && expected == 0; ++n) {
    t += 1 / f1;
    const double a = f2 * t + 1e-15;
    if (a - std::floor(a) < 1e-7) expected = t;
  }
  ASSERT_GT(expected, 0);
  EXPECT_EQ(DistortionCommonPeriod(f1, f2, 0), expected);
  // 70 periods would be exact arithmetic; the accumulated period lands
  // below a whole number there and the search goes on.
  EXPECT_GT(expected * f1, 70.5);
}

TEST(plots_distortion_window, RunWindows) {
  const DistortionWindow h = HarmonicWindow(1e3, 50, 0);
  EXPECT_DOUBLE_EQ(h.stopTime, 50e-3);
  EXPECT_DOUBLE_EQ(h.startTime, 49e-3);
  EXPECT_DOUBLE_EQ(h.fourierStart, 49e-3);
  EXPECT_EQ(HarmonicWindow(1e3, 50, 1e-6).startTime, 0);
  EXPECT_EQ(HarmonicWindow(0, 50, 0).stopTime, 0);

  const DistortionWindow im = IntermodulationWindow(DistortionCommonPeriod(13e3, 14e3, 0), 4, false);
  EXPECT_NEAR(im.stopTime, 4e-3, 1e-15);
  EXPECT_NEAR(im.startTime, 2e-3, 1e-15);
  EXPECT_NEAR(im.fourierStart, 3e-3, 1e-15);
  EXPECT_EQ(IntermodulationWindow(1e-3, 4, true).startTime, 0);
}

TEST(plots_distortion_window, StopTestSchedule) {
  // Walk every period boundary of a run and note where the test acts.
  const auto actsAt = [](int cycles) {
    const double f = 1e3, stop = cycles / f;
    THDTestMemory memory;
    std::vector<int> periods;
    for (int p = 0; p <= cycles; ++p) {
      const double t = (p + 0.5) / f;
      const int k = THDTestPeriodsAt(t, stop, f, memory);
      if (k >= 0) {
        memory.periods = k;
        periods.push_back(p);
      }
    }
    return periods;
  };
  EXPECT_EQ(actsAt(200), (std::vector<int>{165, 175, 185, 195}));
  EXPECT_TRUE(actsAt(50).empty());
}

TEST(plots_distortion_window, WindowTHDAndChange) {
  // A square wave's odd harmonics 1/3, 1/5, 1/7 up to the 8th bin.
  std::vector<double> bins = {0.3, 1, 0, 1.0 / 3, 0, 1.0 / 5, 0, 1.0 / 7, 0, 1.0 / 9};
  EXPECT_NEAR(WindowTHD(bins), 100 * std::sqrt(1.0 / 9 + 1.0 / 25 + 1.0 / 49), 1e-12);
  bins[1] = 0;
  EXPECT_EQ(WindowTHD(bins), 0);
  EXPECT_NEAR(RelativeTHDChange(1.01, 1.0), 0.01 / 1.01, 1e-15);
  EXPECT_DOUBLE_EQ(RelativeTHDChange(0, 0), 0);
  EXPECT_DOUBLE_EQ(RelativeTHDChange(1e-12, 0), 1e-3);
}

// The THD of one period of a waveform, sampled at n points, through the
// program's transform.
double SampledTHD(double (*waveform)(double phase), int n) {
  std::vector<double> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) re[static_cast<std::size_t>(k)] = waveform(2 * M_PI * k / n);
  FourierTwiddles twiddles;
  EXPECT_EQ(fouriertransform(re.data(), im.data(), n, kFourierForward, twiddles), 0);
  std::vector<double> bins(9);
  for (std::size_t b = 0; b < bins.size(); ++b) bins[b] = std::hypot(re[b], im[b]);
  return WindowTHD(bins);
}

TEST(plots_distortion_window, THDOfKnownWaveforms) {
  // A stage y = x + 0.1 x^2 + 0.05 x^3 driven by 0.5 sin: the power series
  // gives H1 = 0.5 + 3/4 0.05 0.125, H2 = 0.1 0.25 / 2, H3 = 0.05 0.125 / 4.
  const double h1 = 0.5 + 0.75 * 0.05 * 0.125, h2 = 0.1 * 0.25 / 2, h3 = 0.05 * 0.125 / 4;
  const double series = SampledTHD(
      [](double p) {
        const double x = 0.5 * std::sin(p);
        return x + 0.1 * x * x + 0.05 * x * x * x;
      },
      1024);
  EXPECT_NEAR(series, 100 * std::hypot(h2, h3) / h1, 1e-9);
  // A sine clipped at 0.8: numpy's FFT of the same 1024 samples gives
  // 8.891466981953105 %.
  const double clipped = SampledTHD([](double p) { return std::clamp(std::sin(p), -0.8, 0.8); }, 1024);
  EXPECT_NEAR(clipped, 8.891466981953105, 1e-9);
}

}  // namespace
}  // namespace orvx
