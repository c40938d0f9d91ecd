// While an ordering runs, every row and every column of the sparse matrix
// keeps its elements in an array of (position, element) pairs sorted by
// position. The ordering works on these arrays alone: exchanges and fill-ins
// find their place by a binary search over contiguous positions instead of a
// walk along a linked list, and the elimination merges against them. The
// linked lists are left as they were and linked afresh from the arrays when
// the ordering ends (also when it fails), so that everything after it sees
// the structure it always saw.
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
  std::int32_t finished;    // slots before the current step (they never move again)
  std::int32_t own;         // the slots are a block of their own, not a share of the common one
  std::int32_t renumbered;  // positions changed after the line was finished
};

struct SparseLineIndex {
  SparseLine* rows;  // 1..size
  SparseLine* cols;
  std::int32_t size;
  SparseSlot* block;  // the common block the lines start in
  // Scratch of the elimination: the targets of one element of the pivot
  // row, one per element below the pivot.
  SparseElement** targets;
  std::int32_t targetCapacity;
};

// Moves count slots from `from` to `to` (overlapping); short runs, the usual
// case, without a library call.
inline void MoveSlots(SparseSlot* to, const SparseSlot* from, std::int32_t count) {
  if (count > 16) {
    std::memmove(to, from, static_cast<std::size_t>(count) * sizeof(SparseSlot));
  } else if (to < from) {
    for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    for (std::int32_t i = count - 1; i >= 0; --i) to[i] = from[i];
  }
}

// Ranges up to this many slots are searched by a walk from their start.
inline constexpr std::int32_t kLinearSlots = 32;

// First slot from `from` on whose position is pos or above (count when
// none). A short range is walked: its slots share a few cache lines that
// the walk reads in order, where each step of a binary search waits on the
// load before it (the lines searched are scattered through memory). A long
// one is searched branch-free: the comparisons are not predictable.
inline std::int32_t FindSlot(const SparseLine& line, std::int32_t pos, std::int32_t from = 0) {
  std::int32_t length = line.count - from;
  if (length <= kLinearSlots) {
    std::int32_t i = from;
    while (i < line.count && line.slots[i].pos < pos) ++i;
    return i;
  }
  const SparseSlot* first = line.slots + from;
  while (length > 1) {
    const std::int32_t half = length / 2;
    first = first[half].pos < pos ? first + half : first;
    length -= half;
  }
  return static_cast<std::int32_t>(first - line.slots) + (length == 1 && first->pos < pos ? 1 : 0);
}

// Room for one more slot; false without memory (the line is unchanged).
bool ReserveSlot(SparseLine& line);

inline void InsertSlot(SparseLine& line, std::int32_t at, std::int32_t pos, SparseElement* e) {
  MoveSlots(line.slots + at + 1, line.slots + at, line.count - at);
  line.slots[at] = {pos, e};
  ++line.count;
}

// Arrays of the matrix as its lists stand (rows linked); null without memory.
SparseLineIndex* BuildLineIndex(const SparseMatrix* m);
void FreeLineIndex(SparseLineIndex* index);

}  // namespace orvx
