// While an ordering runs, every row and every column of the sparse matrix
// also keeps its elements in an array of (position, element) pairs sorted by
// position, in step with the linked lists. Exchanges and fill-ins then find
// their place in a list by a binary search over contiguous positions instead
// of a walk along the list, and the elimination merges against the array.
// The lists stay the structure of record; the arrays go with the ordering.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/sparse/sparse_matrix.h"

namespace orvx {

struct SparseSlot {
  std::int32_t pos;  // row in a column's array, column in a row's array
  SparseElement* e;
};

struct SparseLine {
  SparseSlot* slots;
  std::int32_t count;
  std::int32_t capacity;
};

struct SparseLineIndex {
  SparseLine* rows;  // 1..size
  SparseLine* cols;
  std::int32_t size;
};

// First slot whose position is pos or above (count when none).
inline std::int32_t FindSlot(const SparseLine& line, std::int32_t pos) {
  std::int32_t lo = 0;
  std::int32_t hi = line.count;
  while (lo < hi) {
    const std::int32_t mid = (lo + hi) >> 1;
    if (line.slots[mid].pos < pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Room for one more slot; false without memory (the line is unchanged).
bool ReserveSlot(SparseLine& line);

inline void InsertSlot(SparseLine& line, std::int32_t at, std::int32_t pos, SparseElement* e) {
  std::memmove(line.slots + at + 1, line.slots + at,
               static_cast<std::size_t>(line.count - at) * sizeof(SparseSlot));
  line.slots[at] = {pos, e};
  ++line.count;
}

// Arrays of the matrix as its lists stand (rows linked); null without memory.
SparseLineIndex* BuildLineIndex(const SparseMatrix* m);
void FreeLineIndex(SparseLineIndex* index);

}  // namespace orvx
