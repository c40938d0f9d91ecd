#include "core/mem/mem.h"

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>

#include "core/log/verbose_log.h"
#include "core/mem/undo_trim.h"

namespace orvx {

alignas(8) const char kEmptyStringStorage[2] = {0, 0};

namespace {

// Source name in the log lines of this layer and of the string library.
constexpr const char* kSourceName = "str";

std::atomic<char*> g_reserve{nullptr};
// Test hook state: the fast path reads only g_failNext.
std::atomic<int> g_failNext{0};
std::mutex g_injectMutex;  // guards g_skipNext and the decrements
int g_skipNext = 0;

// True when an injected failure is due; consumes it.
bool InjectedFailure() {
  if (g_failNext.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> lock(g_injectMutex);
  if (g_skipNext > 0) {
    --g_skipNext;
    return false;
  }
  int pending = g_failNext.load(std::memory_order_relaxed);
  if (pending == 0) return false;
  g_failNext.store(pending - 1, std::memory_order_relaxed);
  return true;
}

thread_local int t_cacheLineScopes = 0;

void* HeapMalloc(std::uint64_t size) {
  if (InjectedFailure()) return nullptr;
  return CacheLineBlockWanted(size) ? CacheLineBlock(size) : std::malloc(size);
}
// Zeroed by the library, which knows when fresh pages from the system are
// zeros already: a large block is then never written before its first use,
// so pages the caller never touches cost neither a page fault nor memory.
void* HeapCalloc(std::uint64_t size) {
  if (InjectedFailure()) return nullptr;
  if (!CacheLineBlockWanted(size)) return std::calloc(1, size);
  void* block = CacheLineBlock(size);
  if (block) std::memset(block, 0, size);
  return block;
}
void* HeapRealloc(void* block, std::uint64_t size) {
  if (InjectedFailure()) return nullptr;
  if (!CacheLineBlockWanted(size)) return std::realloc(block, size);
  void* moved = CacheLineBlock(size);
  if (moved && block) {
    std::memcpy(moved, block, std::min<std::uint64_t>(size, malloc_usable_size(block)));
    std::free(block);
  }
  return moved;
}

// The out-of-memory step. Only the first step after the reserve was made
// releases it: the pointer is taken in one exchange, so two threads failing at
// once never release it twice.
void OutOfMemoryStep(const char* routine, const char* sourcePath, int line) {
  FreeEmergencyReserve();
  if (VerboseLevel() == 0) return;
  // Writing the line may itself need memory; the allocators never throw.
  try {
    VerboseLog("out of mem in %s %s %d\n", routine, sourcePath, line);
  } catch (...) {
  }
}

// count x size, or false when the product does not fit.
bool MultiplySize(std::uint64_t count, std::uint64_t size, std::uint64_t* bytes) {
  return !__builtin_mul_overflow(count, size, bytes);
}

// One allocation with the recovery step: after a failure the undo
// histories of the open documents are trimmed and the allocation is tried
// once more.
inline void* AllocateWithRecovery(std::uint64_t size, void* (*allocate)(std::uint64_t)) {
  if (void* block = allocate(size)) return block;
  if (size == 0) return nullptr;
  TrimUndoHistoryOfOpenDocuments();
  if (void* block = allocate(size)) return block;
  OutOfMemoryStep("MyMalloc", kSourceName, __LINE__);
  return nullptr;
}

}  // namespace

CacheLineBlockScope::CacheLineBlockScope(bool active) : active_(active) {
  if (active_) ++t_cacheLineScopes;
}

CacheLineBlockScope::~CacheLineBlockScope() {
  if (active_) --t_cacheLineScopes;
}

bool CacheLineBlockWanted(std::size_t size) { return t_cacheLineScopes != 0 && size >= kCacheLineBytes; }

void* CacheLineBlock(std::size_t size) {
  if (size > std::numeric_limits<std::size_t>::max() - kCacheLineBytes) return nullptr;
  return std::aligned_alloc(kCacheLineBytes, (size + kCacheLineBytes - 1) / kCacheLineBytes * kCacheLineBytes);
}

void* MyMalloc(std::uint64_t size) { return AllocateWithRecovery(size, HeapMalloc); }

void* MyCalloc(std::uint64_t size) {
  void* block = AllocateWithRecovery(size, HeapCalloc);
  if (!block && size != 0) OutOfMemoryStep("MyCalloc", kSourceName, __LINE__);
  return block;
}

void* MyRealloc(void* block, std::uint64_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  if (void* grown = HeapRealloc(block, size)) return grown;
  TrimUndoHistoryOfOpenDocuments();
  if (void* grown = HeapRealloc(block, size)) return grown;
  OutOfMemoryStep("MyRealloc", kSourceName, __LINE__);
  return nullptr;
}

namespace {

void* MapPages(std::uint64_t bytes, bool hugePages) {
  if (InjectedFailure()) return nullptr;
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) return nullptr;
  // Only advice: the pages work the same without it.
  if (hugePages) madvise(pages, bytes, MADV_HUGEPAGE);
  return pages;
}

}  // namespace

void* MyMapPages(std::uint64_t bytes, bool hugePages) {
  if (bytes == 0) return nullptr;
  if (void* pages = MapPages(bytes, hugePages)) return pages;
  TrimUndoHistoryOfOpenDocuments();
  if (void* pages = MapPages(bytes, hugePages)) return pages;
  OutOfMemoryStep("MyMapPages", kSourceName, __LINE__);
  return nullptr;
}

void MyUnmapPages(void* pages, std::uint64_t bytes) {
  if (pages) munmap(pages, bytes);
}

void* CRealloc(void** holder, std::uint64_t newSize, std::uint64_t oldSize) {
  if (!IsEmptyString(*holder)) {
    if (oldSize == 0) {
      std::free(*holder);
      *holder = nullptr;
    } else {
      void* block = MyRealloc(*holder, newSize);
      if (!block) {
        // A new size of 0 freed the block: the holder must not keep it.
        if (newSize == 0) {
          *holder = nullptr;
          return nullptr;
        }
        OutOfMemoryStep("CRealloc", kSourceName, __LINE__);
        return nullptr;
      }
      *holder = block;
      if (newSize > oldSize) std::memset(static_cast<char*>(block) + oldSize, 0, newSize - oldSize);
      return block;
    }
  }
  *holder = MyCalloc(newSize);
  return *holder;
}

void* alloc1(std::uint64_t count, std::uint64_t size) {
  if (count == 0 || size == 0) return nullptr;
  std::uint64_t bytes = 0;
  void* block = MultiplySize(count, size, &bytes) ? MyCalloc(bytes) : nullptr;
  if (!block) OutOfMemoryStep("alloc1", kSourceName, __LINE__);
  return block;
}

void* alloc1(void** holder, std::uint64_t count, std::uint64_t size) {
  mem_detail::FreeBlock(*holder);
  *holder = nullptr;
  if (count != 0 && size != 0) *holder = alloc1(count, size);
  return *holder;
}

std::uint64_t str_msize(const void* block) {
  if (IsEmptyString(block)) return 2;
  if (!block) return 0;
  return malloc_usable_size(const_cast<void*>(block));
}

void* str_resize(void** holder, std::uint64_t newSize) {
  void* old = IsEmptyString(*holder) ? nullptr : *holder;
  void* block = MyRealloc(old, newSize);
  if (block || newSize == 0) *holder = block;
  return block;
}

void AllocEmergencyReserve() {
  if (g_reserve.load(std::memory_order_acquire)) return;
  // The object allocator, so a failure here goes through the application's
  // handler for failed object allocations.
  char* block = new (std::nothrow) char[kEmergencyReserveSize];
  if (!block) return;
  std::memcpy(block, "mem", 4);
  char* expected = nullptr;
  if (!g_reserve.compare_exchange_strong(expected, block, std::memory_order_acq_rel)) delete[] block;
}

void TuneHeap() {
  // The system's default step is 128 KiB: a large circuit's records (about a
  // kilobyte each) grew the heap by a system call every hundred devices, and
  // pages given back at the top after a free were asked for again soon after.
  // Address space taken but never touched costs no memory; pages touched and
  // freed do, up to the pad, in every thread's heap.
  mallopt(M_TOP_PAD, static_cast<int>(kHeapGrowthPad));
  // A block of its own mapping has fresh pages, each faulted in and cleared
  // on first touch, and gives them all back when freed; the system's
  // default (128 KiB, rising with the blocks freed) maps a large circuit's
  // vectors, the ordering's line arrays and the AC sweep's lanes so, one
  // after another. From the heap, the next large block takes the pages the
  // last one left: a 20,000-section ladder's AC sweep faults 1,000 pages
  // fewer and runs 2 % quicker, and a million resistors' operating point
  // keeps the same peak.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMappedBlockThreshold));
}

void FreeEmergencyReserve() { delete[] g_reserve.exchange(nullptr, std::memory_order_acq_rel); }

const char* EmergencyReserve() { return g_reserve.load(std::memory_order_acquire); }

void OutOfMemoryReport(const char* routine, const char* sourcePath, int line) {
  OutOfMemoryStep(routine, sourcePath, line);
}

void MyNewHandler() {
  // Writing the report may allocate objects; a failure there must not come
  // back into this handler.
  thread_local bool reporting = false;
  if (!reporting) {
    reporting = true;
    OutOfMemoryReport("MyNewHandler", "orvx", __LINE__);
    reporting = false;
  }
  // A handler that returns makes operator new try again forever; failing here
  // gives the caller the failed allocation it asked for (null from nothrow new).
  throw std::bad_alloc();
}

std::int32_t GrowSize(std::int32_t current) {
  // Upper end of each band of capacities and the step added within it.
  static constexpr struct {
    std::int64_t upTo;
    std::int64_t step;
  } kBands[] = {{10, 3},     {50, 5},     {100, 25},     {500, 50},
                {1024, 250}, {5120, 500}, {10240, 2048}, {102400, 3072}};
  std::int64_t step = 51200;
  for (const auto& band : kBands) {
    if (current <= band.upTo) {
      step = band.step;
      break;
    }
  }
  // A capacity never wraps to a negative number near the top of the range.
  const std::int64_t next = current + step;
  return next > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(next);
}

namespace mem_detail {

void* Alloc2Data(std::uint64_t elementSize, std::uint64_t rows, std::uint64_t columns) {
  std::uint64_t rowBytes = 0;
  std::uint64_t bytes = 0;
  void* data = MultiplySize(elementSize, columns, &rowBytes) && MultiplySize(rowBytes, rows, &bytes)
                   ? MyCalloc(bytes)
                   : nullptr;
  if (!data) OutOfMemoryStep("alloc2 1", kSourceName, __LINE__);
  return data;
}

void* Alloc2Rows(std::uint64_t rows, std::uint64_t pointerSize, void* data) {
  std::uint64_t bytes = 0;
  void* rowArray = MultiplySize(rows == 0 ? 1 : rows, pointerSize, &bytes) ? MyMalloc(bytes) : nullptr;
  if (!rowArray) {
    OutOfMemoryStep("alloc2 2", kSourceName, __LINE__);
    std::free(data);
  }
  return rowArray;
}

void FreeBlock(void* block) {
  if (!IsEmptyString(block)) std::free(block);
}

}  // namespace mem_detail

void FailNextHeapCalls(int count, int skip) {
  std::lock_guard<std::mutex> lock(g_injectMutex);
  g_skipNext = skip < 0 ? 0 : skip;
  g_failNext.store(count < 0 ? 0 : count, std::memory_order_relaxed);
}
int PendingHeapFailures() { return g_failNext.load(std::memory_order_relaxed); }

}  // namespace orvx
