#include "plots/distortion/distortion_noise.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace orvx {

int NoiseCasesPerValue(bool harmonic, bool linked, int levelSteps, int f0Steps) {
  if (linked) return 1;
  const int levels = std::max(1, levelSteps);
  return harmonic ? levels * std::max(1, f0Steps) : levels;
}

bool FillNoiseTable(std::vector<std::pair<double, double>>& table, std::span<const double> integratedNoise,
                    int casesPerValue, int firstSlot) {
  // The two counts come from different runs; a disagreement must not write
  // past the table.
  bool complete = true;
  long slot = std::max(0, firstSlot);
  const long size = static_cast<long>(table.size());
  for (double x : integratedNoise) {
    const double rms = std::sqrt(std::max(0.0, x));
    for (int k = 0; k < std::max(1, casesPerValue); ++k, ++slot) {
      if (slot >= size) {
        complete = false;
        continue;
      }
      table[static_cast<std::size_t>(slot)].second = rms;
    }
  }
  return complete;
}

bool ResizeNoiseTable(std::vector<std::pair<double, double>>& table, int slots, int runNumber, int firstSlot) {
  try {
    std::vector<std::pair<double, double>> fresh(static_cast<std::size_t>(std::max(0, slots)), {0.0, 0.0});
    if (runNumber >= 2) {
      const auto keep = static_cast<std::size_t>(std::clamp(firstSlot, 0, std::min(slots, static_cast<int>(table.size()))));
      std::copy_n(table.begin(), keep, fresh.begin());
    }
    table.swap(fresh);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace orvx
