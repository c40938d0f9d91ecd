// A test binary's own operator new, which fails once at a chosen allocation
// of the current thread and counts the bytes the thread asks for. Include
// it in exactly one source file of the binary: it defines the replaceable
// allocation functions.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/tests/allocation_count.h"

namespace orvx::testing {
// Allocations left before the one that fails; -1: none fails.
inline thread_local long g_allocationsBeforeFailure = -1;
// Bytes asked for on this thread.
inline thread_local std::size_t g_bytesAllocated = 0;

// The k-th allocation of this thread from now on fails (0: the next one).
inline void FailAllocation(long k) { g_allocationsBeforeFailure = k; }

// Runs attempt(k) for k = 0, 1, ... until an attempt makes no failing
// allocation; each attempt prepares what it needs, then calls
// FailAllocation(k) right before the work under test. An out-of-memory
// exception that escapes an attempt is a test failure. failed(k) is called
// after each attempt whose allocation failed, done() after the last one.
// Returns the number of attempts whose allocation failed.
template <typename Attempt, typename Failed, typename Done>
int FailEachAllocationInTurn(Attempt attempt, Failed failed, Done done, long limit = 100000) {
  int failures = 0;
  for (long k = 0; k < limit; ++k) {
    try {
      attempt(k);
    } catch (const std::bad_alloc&) {
      g_allocationsBeforeFailure = -1;
      ADD_FAILURE() << "out of memory escaped at allocation " << k;
      continue;
    }
    const bool hit = g_allocationsBeforeFailure < 0;
    g_allocationsBeforeFailure = -1;
    if (!hit) {
      done();
      return failures;
    }
    ++failures;
    failed(k);
  }
  return failures;
}
}  // namespace orvx::testing

void* operator new(std::size_t size) {
  long& before = orvx::testing::g_allocationsBeforeFailure;
  if (before >= 0 && before-- == 0) throw std::bad_alloc();
  orvx::testing::g_bytesAllocated += size;
  ++orvx::testing::g_allocationCount;
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
#include "core/mem/malloc_object_forms.h"  // NOLINT: defines the other forms
