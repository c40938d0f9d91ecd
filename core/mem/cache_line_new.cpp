// The object allocator: plain heap blocks, or whole cache lines for blocks
// of a line or more while this thread is in a CacheLineBlockScope. A binary
// that brings its own (a test counting or failing allocations) replaces
// every form defined here, so this file is then not linked in; the aligned
// forms are left to the library, which frees them with free() as well.
// Under a sanitizer its own allocator stays (it checks what this would hide).
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/mem/mem.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVX_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVX_SANITIZED_ALLOCATOR 1
#endif

#ifndef ORVX_SANITIZED_ALLOCATOR
namespace {

void* Allocate(std::size_t size) {
  for (;;) {
    void* block = orvx::CacheLineBlockWanted(size) ? orvx::CacheLineBlock(size) : std::malloc(size ? size : 1);
    if (block) return block;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }

#include "core/mem/malloc_object_forms.h"  // NOLINT: defines the other forms
#endif
