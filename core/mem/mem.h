// The program's heap layer. Every block of its own records, strings, arrays
// and tables comes from here. A failed request drops the undo history of the
// open documents and is tried once more; when that fails too the emergency
// reserve goes back to the heap, the failure is logged (verbose logging on)
// and null is returned. Nothing here throws or shows a message: callers turn
// null into kErrOutOfMemory.
//
// A "holder" is a pointer variable passed by address: the holder functions
// free what it held and store the new block in it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors/result_codes.h"

namespace orvx {

// Size of the emergency reserve.
inline constexpr std::uint64_t kEmergencyReserveSize = 0x800000;

// The shared empty string: one read-only, zero-length string that the whole
// program uses for "empty". A holder on it holds an empty string it does not
// own; it is never freed, written or reallocated.
extern const char kEmptyStringStorage[2];
inline char* EmptyString() { return const_cast<char*>(kEmptyStringStorage); }
inline bool IsEmptyString(const void* p) { return p == kEmptyStringStorage; }

// New uninitialised block, or null after the recovery.
void* MyMalloc(std::uint64_t size);
// MyMalloc, then zeroed.
void* MyCalloc(std::uint64_t size);
// Resized block (contents kept up to the smaller size) or null; a null result
// leaves the old block as it was. A size of 0 frees the block and returns null.
void* MyRealloc(void* block, std::uint64_t size);

// Fresh zeroed pages of bytes bytes, taken from the system apart from the
// heap and advised for huge pages (of kHugePageSize each), or null after the
// recovery (as MyMalloc). For large scratch areas that live for one
// computation: they leave the heap as it was, and a walk over them misses the
// address translation once per huge page instead of once per 4 KiB. Given
// back, with the same size, by MyUnmapPages. Without hugePages the pages are
// made resident one at a time, for areas that grow as they are written.
inline constexpr std::uint64_t kHugePageSize = std::uint64_t{1} << 21;
void* MyMapPages(std::uint64_t bytes, bool hugePages = true);
void MyUnmapPages(void* pages, std::uint64_t bytes);

// Grows or shrinks the held block and zeroes the bytes from oldSize up to
// newSize. On failure returns null and the holder keeps its block.
void* CRealloc(void** holder, std::uint64_t newSize, std::uint64_t oldSize);

// Zeroed block of count x size bytes; null without a report when either is 0.
void* alloc1(std::uint64_t count, std::uint64_t size);
// Frees what the holder held, then stores a zeroed block of count x size
// bytes in it (null when either is 0). Returns what the holder holds.
void* alloc1(void** holder, std::uint64_t count, std::uint64_t size);

// Usable size of a heap block (2 for the shared empty string, 0 for null).
std::uint64_t str_msize(const void* block);
// Reallocates the held block (a holder on the shared empty string gets a fresh
// one). On failure returns null and leaves the holder's block as it was; a size
// of 0 frees the block and leaves the holder null.
void* str_resize(void** holder, std::uint64_t newSize);

// The reserve is made at start-up and after every netlist generation run, and
// released by the first out-of-memory step after that or at exit.
void AllocEmergencyReserve();
void FreeEmergencyReserve();

// Sets how much more than a request the heap takes from the system each time
// it grows (kHeapGrowthPad), and keeps that much when it gives pages back at
// its top; and the size from which a block is mapped on its own rather than
// taken from the heap (kMappedBlockThreshold). Called once, first thing at
// start-up. Every run thread's heap keeps its pad too: the pages a case freed
// stay with its thread (a batch of 16 cases side by side kept 24 MB more at
// 16 MiB than at 4 MiB).
inline constexpr std::uint64_t kHeapGrowthPad = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kMappedBlockThreshold = std::uint64_t{64} << 20;
void TuneHeap();

// The out-of-memory step for callers outside this layer: releases the reserve
// when held, then logs "out of mem in <routine> <sourcePath> <line>" when
// verbose logging is on.
void OutOfMemoryReport(const char* routine, const char* sourcePath, int line);

// Handler for failed object allocations (std::set_new_handler), installed by
// the application shell: reports "MyNewHandler" and then lets the allocation
// fail (std::bad_alloc, or null from a nothrow new) instead of retrying.
void MyNewHandler();

// Run contexts that work at the same time on different threads must not
// share a cache line: a write by one makes the line miss in the others. While
// a scope lives, every block of a line or more that this thread takes from
// the heap (this layer's and the object allocator's) starts on a line and
// fills whole lines; smaller blocks stay the heap's own (padding each would
// spread a context's many small records over several times the lines, and
// they never share a line with a padded block). Scopes nest; a scope made
// with `active` false changes nothing.
inline constexpr std::size_t kCacheLineBytes = 64;
class CacheLineBlockScope {
 public:
  explicit CacheLineBlockScope(bool active = true);
  ~CacheLineBlockScope();
  CacheLineBlockScope(const CacheLineBlockScope&) = delete;
  CacheLineBlockScope& operator=(const CacheLineBlockScope&) = delete;

 private:
  bool active_;
};
// Whether a block of `size` bytes taken now on this thread is whole lines.
bool CacheLineBlockWanted(std::size_t size);
// A heap block of whole cache lines holding size bytes, or null (no recovery
// step: the callers' own).
void* CacheLineBlock(std::size_t size);

// Next capacity of a growing array: the step grows with the size.
std::int32_t GrowSize(std::int32_t current);

// Typed holder forms.
template <class T>
T* CRealloc(T** holder, std::uint64_t newSize, std::uint64_t oldSize) {
  void* block = *holder;
  void* result = CRealloc(&block, newSize, oldSize);
  *holder = static_cast<T*>(block);
  return static_cast<T*>(result);
}
template <class T>
T* alloc1(T** holder, std::uint64_t count, std::uint64_t size) {
  void* block = *holder;
  void* result = alloc1(&block, count, size);
  *holder = static_cast<T*>(block);
  return static_cast<T*>(result);
}
template <class T>
T* str_resize(T** holder, std::uint64_t newSize) {
  void* block = *holder;
  void* result = str_resize(&block, newSize);
  *holder = static_cast<T*>(block);
  return static_cast<T*>(result);
}

namespace mem_detail {
// Zeroed data block of a two-level table, reported as "alloc2 1" on failure.
void* Alloc2Data(std::uint64_t elementSize, std::uint64_t rows, std::uint64_t columns);
// Row array of a two-level table (at least one entry, so entry 0 always keeps
// the data block); on failure reported as "alloc2 2" and the data block freed.
void* Alloc2Rows(std::uint64_t rows, std::uint64_t pointerSize, void* data);
void FreeBlock(void* block);  // free, unless null or the shared empty string
}  // namespace mem_detail

// Frees a two-level table: its data block (row 0) and its row array; the
// holder is left null.
template <class T>
void free2(T*** holder) {
  if (!holder || !*holder) return;
  T** rows = *holder;
  mem_detail::FreeBlock(static_cast<void*>(rows[0]));
  rows[0] = nullptr;
  mem_detail::FreeBlock(static_cast<void*>(rows));
  *holder = nullptr;
}

// Two-level table: one zeroed block of rows x columns x elementSize bytes and
// a row array whose row i points at byte i x columns x elementSize of it. Frees
// the table the holder held first. Returns the row array, or null.
template <class T>
T** alloc2(T*** holder, std::uint64_t elementSize, std::uint64_t rows, std::uint64_t columns) {
  free2(holder);
  char* data = static_cast<char*>(mem_detail::Alloc2Data(elementSize, rows, columns));
  if (!data) return nullptr;
  T** rowArray = static_cast<T**>(mem_detail::Alloc2Rows(rows, sizeof(T*), data));
  if (!rowArray) return nullptr;
  rowArray[0] = static_cast<T*>(static_cast<void*>(data));
  for (std::uint64_t i = 1; i < rows; ++i)
    rowArray[i] = static_cast<T*>(static_cast<void*>(data + i * elementSize * columns));
  *holder = rowArray;
  return rowArray;
}

// Test hook: after skip heap calls that succeed, the next count heap calls
// made by this layer fail as if the heap were exhausted. PendingHeapFailures
// tells how many failures are left.
void FailNextHeapCalls(int count, int skip = 0);
int PendingHeapFailures();

// The reserve block, or null (for tests and diagnostics; never written).
const char* EmergencyReserve();

}  // namespace orvx
