// The run statistics switches a schematic keeps (RMS, average and peak of
// the followed values, the one shown); the plot document holds them, the
// run's statistics table (engine/run/value_statistics.h) reads them.
#pragma once

#include <cstdint>

namespace orvx {

// The statistics switches of a schematic document.
struct StatisticsSettings {
  std::int32_t rms = 0;
  std::int32_t average = 0;
  std::int32_t peak = 0;
  std::int32_t shown = 0;  // 0 none, 1 RMS, 2 average, 3 peak
  std::int32_t branchVoltageRequest = 0;
};

}  // namespace orvx
