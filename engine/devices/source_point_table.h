// A source's table of point times.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

// The times of a source's point table: the sources fill it, the breakpoint
// pass reads it.
struct SourcePointTable {
  std::vector<double> times;
  std::int32_t firstSettable = 0;  // times below this index are fixed
  std::int32_t noBreakpoints = 0;  // the source asks for no breakpoints at its points
};

}  // namespace orvx
