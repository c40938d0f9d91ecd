// The step record flags and Monte Carlo option bits that circuit files, the
// stepping statements of SPICE text, the plot documents and the engine's
// stepping records share, and the number of step records a file or a
// statement addresses.
#pragma once

#include <cstdint>

namespace orvx {

// Step record flags: method (log, linear, list), parameter type (model
// parameter, component, symbolic .define), status (on) and variable.
inline constexpr std::int32_t kStepLog = 0x1;
inline constexpr std::int32_t kStepLinear = 0x2;
inline constexpr std::int32_t kStepModel = 0x4;
inline constexpr std::int32_t kStepComponent = 0x8;
inline constexpr std::int32_t kStepOn = 0x10;
inline constexpr std::int32_t kStepSymbolic = 0x20;
inline constexpr std::int32_t kStepList = 0x40;
inline constexpr std::int32_t kStepVariable = 0x80;
// Records a file ("Index" 1 to 50) or the .STEP statements address.
inline constexpr int kStepFileRecords = 50;

// Monte Carlo options of an analysis: the option word holds the
// distribution in bits 0-1 (1 Normal, 2 Linear, 3 Worst Case, 0 none) and
// kMonteCarloOn.
inline constexpr std::int32_t kMonteCarloOn = 0x1000;
inline constexpr std::int32_t kDistributionBits = 0x3;

}  // namespace orvx
