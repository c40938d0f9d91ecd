/*
 * Plans the time window of a distortion run and measures the THD over one stored period.
 * DistortionCommonPeriod supplies the period that IntermodulationWindow multiplies, while
 * HarmonicWindow works from the fundamental alone. PeriodTHD resamples one period, transforms it
 * and passes nine magnitudes to WindowTHD. The two stop-test helpers only compute: the caller has
 * to store the new period count and THD in THDTestMemory between tests.
 */
#include "plots/distortion/distortion_window.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/math/fourier_transform.h"
#include "core/numbers/engineering_numbers.h"

namespace orvx {

double DistortionCommonPeriod(double f1, double f2, double lo) {
  if (!(f2 > f1) || f1 == 0 || f2 == 0) return 0;
  // The products are accepted only a little above a whole number: the
  // accumulated period may fall just short of it, so a one-sided window
  // with a small offset keeps the search from accepting rounding noise.
  const double step = 1 / f1;
  double t = 0;
  for (int n = 1; n <= 1000000; ++n) {
    // With f1 = 2, f2 = 3 and no oscillator the step is 0.5: t = 0.5 gives 1.5 and fails, t = 1
    // gives 3 and is returned.
    t += step;
    const double a = f2 * t + 1e-15;
    const bool onF2 = a - std::floor(a) < 1e-7;
    bool onLO = true;
    if (lo != 0) {
      const double b = t * lo + 1e-15;
      onLO = b - std::floor(b) < 1e-7;
    }
    if (onF2 && onLO) return t;
  }
  return 0;
}

DistortionWindow HarmonicWindow(double fundamental, int cycles, double tolerance) {
  DistortionWindow w;
  if (fundamental == 0) return w;
  w.stopTime = cycles / fundamental;
  w.startTime = tolerance == 0 ? w.stopTime - 1 / fundamental : 0;
  w.fourierStart = (cycles - 1) / fundamental;
  return w;
}

DistortionWindow IntermodulationWindow(double period, int cycles, bool periodicSteadyState) {
  DistortionWindow w;
  w.stopTime = cycles * period;
  w.startTime = periodicSteadyState ? 0 : (cycles - 2) * period;
  // Five periods of 1 ms give a stop time of 5 ms and a Fourier start of 4 ms.
  if (cycles != 0) w.fourierStart = (1 - 1.0 / cycles) * w.stopTime;
  return w;
}

double WindowTHD(std::span<const double> magnitudes) {
  if (magnitudes.size() < 2 || magnitudes[1] == 0) return 0;
  double sum = 0;
  for (std::size_t k = 2; k <= 8 && k < magnitudes.size(); ++k) sum += magnitudes[k] * magnitudes[k];
  return 100 * std::sqrt(sum) / magnitudes[1];
}

int PeriodTHD(const std::function<double(int)>& x, const std::function<double(int)>& y, int first, int last,
              double t, double period, int n, FourierTwiddles& twiddles, double* thd, bool* found) {
  *thd = 0;
  *found = false;
  if (n < 2 || last <= first) return 0;
  int i = first;
  while (i <= last && x(i) < t - period) ++i;
  if (i > last || x(i) > t || (i == first && x(first) > t - period)) return 0;
  // Step back to the point before the period's start, so the first sample has a point on each
  // side.
  if (i > first) --i;
  std::vector<double> re, im;
  try {
    re.assign(static_cast<std::size_t>(n), 0.0);
    im.assign(static_cast<std::size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  for (int k = 0; k < n; ++k) {
    // The end time t is not sampled, because in a periodic wave it repeats the first sample.
    const double at = t - period + period * k / n;
    while (i + 1 < last && x(i + 1) < at) ++i;
    const double x1 = x(i), x2 = x(i + 1), y1 = y(i), y2 = y(i + 1);
    re[static_cast<std::size_t>(k)] = x2 == x1 ? y1 : y1 + (y2 - y1) * (at - x1) / (x2 - x1);
  }
  if (const int code = fouriertransform(re.data(), im.data(), n, kFourierForward, twiddles)) return code;
  // Bins 0 to 8: the window is one period, so bin k is harmonic k.
  double magnitudes[9] = {};
  for (std::size_t b = 0; b < 9 && b < re.size(); ++b) magnitudes[b] = std::hypot(re[b], im[b]);
  *thd = WindowTHD(magnitudes);
  *found = true;
  return 0;
}

int THDTestPeriodsAt(double t, double stopTime, double fundamental, const THDTestMemory& memory) {
  if (t < 0.75 * stopTime) return -1;
  // For 1000 Hz and a stop time of 80 ms counting starts at 60 ms, so the first test, 15 periods
  // on, falls near 75 ms.
  const int k = ClampToInt((t - 0.75 * stopTime) * fundamental);
  if (k < 2 || k != memory.periods + 10) return -1;
  return k;
}

double RelativeTHDChange(double thd, double previous) {
  double divisor = std::max(previous, thd);
  if (!(divisor > 1e-9)) divisor = 1e-9;
  return std::fabs(thd - previous) / divisor;
}

}  // namespace orvx
