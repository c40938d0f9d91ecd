// The number of allocations this thread made through operator new, kept by
// the test binary's own operator new (failing_operator_new.h, included in
// one source file of the binary). Other sources of that binary include only
// this header to read it.
#pragma once

#include <cstddef>

namespace orvx::testing {
inline thread_local std::size_t g_allocationCount = 0;
}  // namespace orvx::testing
