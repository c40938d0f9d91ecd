// Monotonic tick count: the process-wide clock used for progress, seeding
// and time-outs.
#pragma once

#include <cstdint>

namespace orvx::sys {

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t TickMilliseconds();

// The same clock in seconds.
double TickSeconds();

}  // namespace orvx::sys
