#include "core/sys/tick.h"

#include <chrono>
#include <ctime>

namespace orvx::sys {

std::uint64_t TickMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t CoarseTickMilliseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  // CLOCK_MONOTONIC is steady_clock's clock on Linux: the coarse reading is
  // of the same clock.
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
#endif
  return TickMilliseconds();
}

double TickSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace orvx::sys
