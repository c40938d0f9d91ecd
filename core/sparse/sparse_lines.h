// While an ordering runs, every row and every column of the sparse matrix
// keeps its elements in an array of (key, element) pairs sorted by key. A
// key is the fixed identity of the crossing line: the position that line
// had when the ordering started. Exchanging two rows or two columns then
// only exchanges entries of the maps between identities and positions, and
// no array moves. The ordering works on these arrays alone: fill-ins find
// their place by a search over contiguous keys instead of a walk along a
// linked list, and the elimination merges against them. An element whose
// row or column has been eliminated is left in the other line's array as a
// tombstone (a null element) that keeps its key, so that the array stays
// sorted; a line compacts itself once tombstones are the greater part. While
// the ordering runs, every element's row and column hold the identities of
// its lines; the column lists are left as they were and linked afresh from
// the element records, with positions, when the ordering ends (also when it
// fails), so that everything after it sees the structure it always saw.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/sparse/sparse_matrix.h"

namespace orvx {

struct SparseSlot {
  std::int32_t pos;  // key: row identity in a column's array, column identity in a row's array
  SparseElement* e;  // null: a tombstone
};

struct SparseLine {
  SparseSlot* slots;
  std::int32_t count;
  std::int32_t capacity;
  std::int32_t dead;  // tombstones among the slots
  std::int32_t own;   // the slots are a block of their own, not a share of the common one
};

struct SparseCandidate {
  const SparseElement* diagonal;  // the candidate this is about; null: nothing known
  double magnitude;               // its magnitude
  double largest;                 // the largest other magnitude in its column; below 0: not asked yet
};

// What a quick diagonal search found at one position it stopped at (one
// whose product was at most the bound it searched with), so that the next
// search takes it again without reading the position's candidate, as long
// as nothing changed there.
struct SparseSeen {
  std::int32_t pos;      // the position; size + 1 for the step, which every search looks at first
  std::int32_t product;  // its product then
  std::int32_t bound;    // the bound the search went on with below it
  std::int32_t state;    // one of the kSeen values
  SparseElement* diagonal;
  double ratio;  // largest other magnitude in the column over the candidate's; below 0: not asked
};

inline constexpr std::int32_t kSeenUnread = 0;     // passed over without reading its candidate
inline constexpr std::int32_t kSeenRefused = 1;    // no diagonal, or one at or below the absolute threshold
inline constexpr std::int32_t kSeenCandidate = 2;  // a diagonal above the absolute threshold
inline constexpr std::int32_t kSeenCapacity = 256;
inline constexpr std::int32_t kTouchedCapacity = 512;

// The positions the last quick diagonal search stopped at, in the order it
// looked at them, and a bit for every position whose product (with it the
// diagonal candidate and what is known of it) changed since. Between two
// steps a few products change, while a search stops at scores of positions
// scattered through the matrix, most of them as it found them the step
// before.
struct SparseSearchMemo {
  SparseSeen seen[2][kSeenCapacity];
  std::int32_t last;       // seen[last] holds the last search
  std::int32_t count;      // its entries
  std::int32_t step;       // the step it searched at; 0: nothing to go by
  std::int32_t exhausted;  // it went down to its step, and every stop is recorded
  std::int32_t plain;      // the next search scans without the memo, and records nothing
  std::uint64_t* changed;  // a bit per position, in the memo's own block after it
  // The words of changed with a bit set, to clear them after a search.
  std::int32_t touchedCount;
  std::int32_t touched[kTouchedCapacity];
};

// Records a change of the product at a position since the last search; when
// the changes touch more words than the memo keeps track of, the next search
// goes by nothing.
inline void NoteProductChange(SparseSearchMemo* memo, std::int32_t index) {
  if (!memo || memo->step == 0) return;
  std::uint64_t& word = memo->changed[index >> 6];
  if (!word) {
    if (memo->touchedCount == kTouchedCapacity) {
      memo->step = 0;
      return;
    }
    memo->touched[memo->touchedCount++] = index >> 6;
  }
  word |= std::uint64_t{1} << (index & 63);
}

struct SparseLineIndex {
  SparseLine* rows;  // by identity, 1..size
  SparseLine* cols;
  std::int32_t size;
  SparseSlot* block;  // the common block the lines start in
  std::size_t blockSlots;
  // Identity of the row (column) at every position, and the position of
  // every identity.
  std::int32_t* rowAt;
  std::int32_t* rowPos;
  std::int32_t* colAt;
  std::int32_t* colPos;
  // Scratch of the elimination: the live elements below the pivot and right
  // of it, and the targets of one element of the pivot row, one per element
  // below the pivot.
  SparseSlot* lower;
  SparseSlot* upper;
  SparseElement** targets;
  std::int32_t scratchCapacity;
  // Per column position, what the pivot search last learnt of the diagonal
  // candidate there; an elimination step forgets it for every column it
  // changes, and an exchange of columns moves it along. Pivot searches ask
  // again and again about columns far from where the elimination works, and
  // read these in the order they scan the products instead of loading the
  // candidates' records.
  SparseCandidate* candidates;
  // Made by the first quick diagonal search; none without memory for it.
  SparseSearchMemo* searchMemo;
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

// Room for count entries in each scratch array; false without memory.
bool ReserveScratch(SparseLineIndex* index, std::int32_t count);

// Places a new element with the given key at slot `at` (the first slot whose
// key is above it): into a tombstone next to that place when there is one,
// else by moving the slots from `at` on. Returns the slot it took. The line
// has room for one more slot.
inline std::int32_t PlaceSlot(SparseLine& line, std::int32_t at, std::int32_t key, SparseElement* e) {
  if (line.dead > 0) {
    if (at > 0 && !line.slots[at - 1].e) {
      line.slots[at - 1] = {key, e};
      --line.dead;
      return at - 1;
    }
    if (at < line.count && !line.slots[at].e) {
      line.slots[at] = {key, e};
      --line.dead;
      return at;
    }
  }
  MoveSlots(line.slots + at + 1, line.slots + at, line.count - at);
  line.slots[at] = {key, e};
  ++line.count;
  return at;
}

// Turns the live slot with the given key into a tombstone; the line drops
// its tombstones once they are a quarter of it.
inline void BuryKey(SparseLine& line, std::int32_t key) {
  const std::int32_t at = FindSlot(line, key);
  if (at >= line.count || line.slots[at].pos != key || !line.slots[at].e) return;
  line.slots[at].e = nullptr;
  if (++line.dead <= 4 || 4 * line.dead <= line.count) return;
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < line.count; ++i)
    if (line.slots[i].e) line.slots[kept++] = line.slots[i];
  line.count = kept;
  line.dead = 0;
}

// Arrays of the matrix as its records stand (the structure fixed); null without memory.
SparseLineIndex* BuildLineIndex(SparseMatrix* m);
void FreeLineIndex(SparseLineIndex* index);

}  // namespace orvx
