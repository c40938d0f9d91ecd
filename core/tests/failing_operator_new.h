// A test binary's own operator new, which fails once at a chosen allocation
// of the current thread and counts the bytes the thread asks for. Include
// it in exactly one source file of the binary: it defines the replaceable
// allocation functions.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace orvx::testing {
// Allocations left before the one that fails; -1: none fails.
inline thread_local long g_allocationsBeforeFailure = -1;
// Bytes asked for on this thread.
inline thread_local std::size_t g_bytesAllocated = 0;
}  // namespace orvx::testing

void* operator new(std::size_t size) {
  long& before = orvx::testing::g_allocationsBeforeFailure;
  if (before >= 0 && before-- == 0) throw std::bad_alloc();
  orvx::testing::g_bytesAllocated += size;
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
// Every other form goes through the one above, so each allocation is
// counted once and every pair matches (the aligned forms are left alone).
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
