// Whether a plot curve needs the pass that evaluates end-of-run functions
// after a run: the plot documents ask it for every curve.
#pragma once

#include <cstdint>

namespace orvx {

class CRPNHeader;

// Function-use bits of the end-of-run functions in a compiled expression.
inline constexpr std::uint64_t kEndOfRunFunctions = 0x10000080000000ULL;

// What the test reads of a curve: its two final-value integers and the
// compiled X and Y expressions of its first per-branch record (either may be
// null).
struct CurveFinalPassFields {
  std::int32_t finalValue[2] = {0, 0};
  const CRPNHeader* x = nullptr;
  const CRPNHeader* y = nullptr;
};

// 1 when a final value is set or either expression uses an end-of-run
// function; else 0.
int NeedsFinalPass(const CurveFinalPassFields& curve);

}  // namespace orvx
