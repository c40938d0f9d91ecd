/*
 * Both functions read the standard steady clock; the millisecond count is cut to whole units, the
 * seconds keep their fraction.
 */
#include "platform/sys/tick.h"

#include <chrono>

namespace orvx::sys {

std::uint64_t TickMilliseconds() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

double TickSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace orvx::sys
