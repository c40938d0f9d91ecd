#include <gtest/gtest.h>

#include <thread>

#include "core/sys/global_locks.h"
#include "core/sys/tick.h"

using namespace orvx::sys;

TEST(GlobalLocks, AreRecursiveAndDistinct) {
  GlobalLockGuard outer(GlobalLock::DocumentList);
  GlobalLockGuard inner(GlobalLock::DocumentList);  // same thread may re-enter
  EXPECT_NE(&GetGlobalLock(GlobalLock::DocumentList), &GetGlobalLock(GlobalLock::SourceNames));
  bool other_got_it = true;
  std::thread t([&] { other_got_it = GetGlobalLock(GlobalLock::DocumentList).try_lock(); });
  t.join();
  EXPECT_FALSE(other_got_it);
}

TEST(Tick, NeverGoesBackwards) {
  double a = TickSeconds();
  double b = TickSeconds();
  EXPECT_LE(a, b);
  // Named first: the two arguments of one call may be evaluated in
  // either order.
  const auto earlier = TickMilliseconds();
  const auto later = TickMilliseconds();
  EXPECT_LE(earlier, later);
}
