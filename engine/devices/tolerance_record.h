// The LOT and DEV tolerance of one value: what a bound model keeps per
// parameter and a source or an expansion record per value it draws.
#pragma once

#include <cstdint>

namespace orvx {

// Distributions of a tolerance.
inline constexpr std::uint8_t kDistributionDefault = 0;
inline constexpr std::uint8_t kDistributionGauss = 1;
inline constexpr std::uint8_t kDistributionUniform = 2;
inline constexpr std::uint8_t kDistributionWcase = 3;
inline constexpr std::uint8_t kNoToleranceNumber = 255;

struct ToleranceRecord {
  double lot = 0;
  double dev = -1;  // -1: not given
  std::uint8_t lotNumber = kNoToleranceNumber;
  std::uint8_t devNumber = kNoToleranceNumber;
  std::uint8_t lotDistribution = kDistributionDefault;
  std::uint8_t devDistribution = kDistributionDefault;
  std::uint8_t percent = 0;
};

}  // namespace orvx
