// Monotonic tick count: the process-wide clock used for progress, seeding
// and time-outs.
#pragma once

#include <cstdint>

namespace orvx::sys {

// Milliseconds since an arbitrary fixed point; never goes backwards.
std::uint64_t TickMilliseconds();

// The same clock read to the scheduler's tick (a few milliseconds) at a
// tenth of the cost, for the time accounts of a run: they sum millions of
// intervals of microseconds (a device load, a solve), each counted in whole
// milliseconds, so a reading's resolution does not bias the sum; the
// precise clock cost a small circuit's run a tenth of its time.
std::uint64_t CoarseTickMilliseconds();

// The same clock in seconds.
double TickSeconds();

}  // namespace orvx::sys
