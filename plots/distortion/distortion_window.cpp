#include "plots/distortion/distortion_window.h"

#include <algorithm>
#include <cmath>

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
  if (cycles != 0) w.fourierStart = (1 - 1.0 / cycles) * w.stopTime;
  return w;
}

double WindowTHD(std::span<const double> magnitudes) {
  if (magnitudes.size() < 2 || magnitudes[1] == 0) return 0;
  double sum = 0;
  for (std::size_t k = 2; k <= 8 && k < magnitudes.size(); ++k) sum += magnitudes[k] * magnitudes[k];
  return 100 * std::sqrt(sum) / magnitudes[1];
}

int THDTestPeriodsAt(double t, double stopTime, double fundamental, const THDTestMemory& memory) {
  if (t < 0.75 * stopTime) return -1;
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
