// Running out of memory while a BSIM4 device makes an internal node, through
// this test binary's operator new (it fails once, at a chosen allocation of
// the current thread, and every allocation of the node's creation is tried
// in turn): the creation reports 15002, never lets the exception out, and a
// later creation of the same device makes no node.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "core/errors/result_codes.h"
#include "devices/bsim4/bsim4.h"
#include "devices/tests/device_fixture.h"

namespace {
// Allocations left before the one that fails; -1: none fails.
thread_local long g_allocationsBeforeFailure = -1;
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) throw std::bad_alloc();
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
// Every other form goes through the one above, so every pair matches (the
// aligned forms are left alone).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Kept out of line: inlined, the compiler sees free() given memory from
// operator new and warns, not knowing this operator new is malloc.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace orvx::testing {
namespace {

class InternalNodeMemory : public DeviceTest {};

TEST_F(InternalNodeMemory, AFailedAllocationGivesOutOfMemory) {
  DrawingItem* part = Part("M1");
  int failures = 0;
  for (long k = 0; k < 10000; ++k) {
    const std::string suffix = "_GATE_INT" + std::to_string(k);
    int code = 0;
    const int nodesBefore = t.nodeCount;
    try {
      g_allocationsBeforeFailure = k;
      BSIM4NewNode(t, part, suffix.c_str(), &code);
    } catch (const std::bad_alloc&) {
      g_allocationsBeforeFailure = -1;
      ADD_FAILURE() << "out of memory escaped at allocation " << k;
      continue;
    }
    const bool failed = g_allocationsBeforeFailure < 0;
    g_allocationsBeforeFailure = -1;
    if (!failed) {
      // Every allocation of the creation has been made to fail once.
      EXPECT_EQ(code, 0);
      EXPECT_EQ(t.nameTries.FindNode("M1" + suffix), t.nodeCount);
      break;
    }
    ++failures;
    EXPECT_EQ(code, kErrOutOfMemory) << k;
    // The device's next node is not made once a creation has failed.
    EXPECT_EQ(BSIM4NewNode(t, part, "_BODY_INT", &code), 0);
    EXPECT_EQ(code, kErrOutOfMemory);
    EXPECT_LE(t.nodeCount, nodesBefore + 1);
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace orvx::testing
