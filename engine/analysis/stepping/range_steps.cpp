/*
 * Turns a from, to and step into a usable step and a value count. The counts follow the step's
 * sign or factor as given, so AdjustStep has to run first, and the logarithmic one needs ends that
 * pass CheckLogRange.
 */
#include "engine/analysis/stepping/range_steps.h"

#include <algorithm>
#include <cmath>

namespace orvx {
bool CloseToRangeEnd(double value, double end) {
  // The 1e-50 floor avoids dividing 0 by 0 when both values are zero.
  const double scale = std::max({std::fabs(value), std::fabs(end), 1e-50});
  return std::fabs(end - value) / scale < 1e-6;
}

double AdjustStep(double start, double end, double step, bool logarithmic) {
  if (!logarithmic) {
    // The step runs towards the end whatever sign it was given with (a
    // falling sweep is usually written with a negative step).
    const double span = end - start, size = std::fabs(step);
    return span > 0 ? std::min(span, size) : -std::min(size, std::fabs(span));
  }
  if (!(step > 0)) return step;
  double c = std::fabs(step);
  if (std::fabs(start) > std::fabs(end)) {
    // A falling range needs a factor below 1: 100 to 1 by 10 steps by 0.1.
    if (c > 1) c = 1 / c;
    if (start != 0 && end / start > c) return end / start;
    return c;
  }
  if (std::fabs(start) == std::fabs(end)) return c;
  if (c < 1) c = 1 / c;
  if (start == 0) return c;
  return std::min(c, end / start);
}

int StepCountLinear(double start, double end, double step) {
  if (step == 0) return 1;
  double value = start;
  for (int count = 1; count < kMaxRangeValues; ++count) {
    if (CloseToRangeEnd(value, end)) return count;
    value += step;
    const bool beyond = step > 0 ? value > end : value < end;
    // From 0 to 1 by 0.3, the fourth round reaches 1.2, so the count is 5 and the last value is 1.
    if (beyond) return count + 1;
  }
  return kMaxRangeValues;
}

int StepCountLog(double start, double end, double factor) {
  double value = start;
  for (int count = 1; count < kMaxRangeValues; ++count) {
    if (CloseToRangeEnd(value, end)) return count;
    value *= factor;
    // Comparing magnitudes lets negative ranges work: -1 to -100 by 10 gives 3 values.
    const bool beyond = factor > 1 ? std::fabs(value) > std::fabs(end) : std::fabs(value) < std::fabs(end);
    if (beyond) return count + 1;
  }
  return kMaxRangeValues;
}

int CheckLogRange(double start, double end, double factor) {
  if (factor == 1 || !(factor > 0)) return 13586;
  if (start == 0 || end == 0) return 13587;
  if ((start < 0) != (end < 0)) return 13585;
  return 0;
}

}  // namespace orvx
