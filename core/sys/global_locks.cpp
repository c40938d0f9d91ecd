#include "core/sys/global_locks.h"

#include <array>

namespace orvx::sys {

std::recursive_mutex& GetGlobalLock(GlobalLock which) {
  // Function-local static: made on first use, which is the first start-up
  // step, and never destroyed before the threads that use it end.
  static std::array<std::recursive_mutex, kGlobalLockCount> locks;
  return locks[static_cast<int>(which)];
}

}  // namespace orvx::sys
