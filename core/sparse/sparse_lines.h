// While an ordering runs, every row and every column of the sparse matrix
// keeps its elements in an array of slots keyed by the fixed identity of
// the crossing line: the position that line had when the ordering started.
// Exchanging two rows or two columns then only exchanges entries of the
// maps between identities and positions, and no array moves. The ordering
// works on these arrays alone. A column's array is sorted by key: fill-ins
// find their place by a search over contiguous keys instead of a walk along
// a linked list, and the elimination merges against them. A row's array is
// not: its elements are only ever walked, or reached from their column's
// slot, which names the element's slot in its row (a column's slot holds no
// element pointer of its own: the elimination walks columns far more often
// than it needs an element). An element whose row has been eliminated
// leaves its column's array, the slots after it moving down by one; in
// a long column it is left as a tombstone instead (a slot whose row slot is
// below 0) that keeps its key, so that the column stays sorted, and the
// column compacts itself once tombstones are a quarter of it. One whose column
// has been eliminated stays in its row's array, marked as no longer active
// (a row never drops a slot, so that its slots stay put). While
// the ordering runs, every element's row and column hold the identities of
// its lines; the column lists are left as they were and linked afresh from
// the element records, with positions, when the ordering ends (also when it
// fails), so that everything after it sees the structure it always saw.
//
// A column's slots also carry the values of their elements: the elimination
// updates them where the column's keys lie instead of through element
// pointers scattered over the pools. An element's record gets its value
// when the element leaves the active submatrix (its row or its column is
// eliminated), and every active element's when an ordering stops part way,
// so that the records hold what they would had every update gone to them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/mem/mem.h"
#include "core/sparse/sparse_matrix.h"

namespace orvx {

// A row's slot. A row's array is not sorted: a new element goes to its end,
// and slots never move within it, so that a column's slot can name the
// slot of its element in the row. An element whose column is eliminated
// stays in its row with the lowest bit of its address set (records are
// aligned): it takes no further part in the ordering, and the finish reads
// every entry back from the rows alone. The slot is the element alone: its
// key, the column identity, is the record's column while the ordering runs
// (RowKey), and a walk of a row reads the records of its entries all the
// same. Rows take most of the line arrays' block, with room for fill-ins
// that a ladder's never get, and the arrays are the largest thing an
// ordering holds beside the records.
struct SparseSlot {
  SparseElement* e;
};

// An entry gathered from a row: its key and its element (the elimination's
// scratch).
struct SparseEntry {
  std::int32_t pos;  // the column identity
  SparseElement* e;
};

inline SparseElement* LeftInRow(SparseElement* e) {
  return reinterpret_cast<SparseElement*>(reinterpret_cast<std::uintptr_t>(e) | 1);
}
inline bool ActiveInRow(const SparseSlot& s) { return (reinterpret_cast<std::uintptr_t>(s.e) & 1) == 0; }
inline SparseElement* ElementInRow(const SparseSlot& s) {
  return reinterpret_cast<SparseElement*>(reinterpret_cast<std::uintptr_t>(s.e) & ~std::uintptr_t{1});
}
// The column identity of a row slot's element.
inline std::int32_t RowKey(const SparseSlot& s) { return ElementInRow(s)->col; }

// A column's slot: its key is the row identity, and W values follow (the
// real value, and the imaginary one when W is 2). A real matrix whose
// records all have zero imaginary values keeps one; a magnitude read from
// it is the one the record would give. The element is reached through its
// row (SlotElement): 16 bytes a slot, or 24 with two values, is what every
// walk of a column reads.
template <int W>
struct SparseValueSlot {
  std::int32_t pos;
  std::int32_t rowSlot;  // the element's slot in its row's array; kBuried for a tombstone
  double v[W];
};

inline constexpr std::int32_t kBuried = -1;

template <int W>
inline bool SlotLive(const SparseValueSlot<W>& s) {
  return s.rowSlot >= 0;
}

struct SparseNoKeys {};
struct SparseNoTombstones {};
template <typename Slot>
inline constexpr bool kSortedSlot = false;
template <int W>
inline constexpr bool kSortedSlot<SparseValueSlot<W>> = true;

// Key indices an ordering makes at most: each costs four bytes per row of
// the matrix.
inline constexpr std::int32_t kMaxKeyedColumns = 16;

// The key indices of the ordering running on this thread, by their
// columns' numbers (1 up, in the order made): so few columns have one that
// a pointer in every column's record was 8 MB of a million-node ordering.
inline thread_local std::int32_t* tColumnKeys[kMaxKeyedColumns + 1] = {};

// A row's record is 16 bytes, a column's 24: a million-node circuit's
// ordering holds a million of each.
inline constexpr std::int32_t kLineCapacity = (1 << 29) - 1;
template <typename Slot>
struct SparseLineOf {
  Slot* slots;
  std::int32_t count;
  std::int32_t capacity : 30;  // at most kLineCapacity
  // kInShare: the slots are a share of the common block; else a block of
  // their own.
  std::uint32_t own : 2;
  // A column's tombstones among its slots (a row keeps its own, marked in
  // the slots).
  [[no_unique_address]] std::conditional_t<kSortedSlot<Slot>, std::int32_t, SparseNoTombstones> dead;
  // The number of a long column's index of its keys in tColumnKeys (0:
  // none; a row has no room for one). keys[0] is the largest key it covers
  // (the matrix's size), and keys[k] for k from 1 on the first slot whose
  // key is k or above (count when none): what a search of the slots would
  // find, in one load. A supply rail's column holds a slot for most rows,
  // and every elimination step next to the rail searches it two or three
  // times.
  [[no_unique_address]] std::conditional_t<kSortedSlot<Slot>, std::int32_t, SparseNoKeys> keyed;
  std::int32_t* Keys() const { return tColumnKeys[keyed]; }
};

using SparseLine = SparseLineOf<SparseSlot>;
template <int W>
using SparseColumn = SparseLineOf<SparseValueSlot<W>>;
static_assert(sizeof(SparseLine) == 16 && sizeof(SparseColumn<1>) == 24);

// The element of a live column slot, from its row's slot (marked there once
// its column is eliminated). Every reader of a column slot's element comes
// through here.
template <int W>
inline SparseElement* SlotElement(const SparseLine* rows, const SparseValueSlot<W>& s) {
  return ElementInRow(rows[s.pos].slots[s.rowSlot]);
}

// |re| + |im| of a column slot's values.
template <int W>
double SlotMagnitude(const SparseValueSlot<W>& s) {
  if constexpr (W == 1) {
    return std::fabs(s.v[0]);
  } else {
    return std::fabs(s.v[0]) + std::fabs(s.v[1]);
  }
}

// Writes a column slot's values into its element's record.
template <int W>
void WriteBack(const SparseValueSlot<W>& s, SparseElement* e) {
  e->re = s.v[0];
  if constexpr (W == 2) e->im = s.v[1];
}

struct SparseCandidate {
  const SparseElement* diagonal;  // the candidate this is about; null: nothing known
  double magnitude;               // its magnitude
  double largest;                 // the largest other magnitude in its column; below 0: not asked yet
  // largest / magnitude, made with largest (meaningless while largest is
  // below 0): ties are compared by it at every step, mostly unchanged.
  double ratio;
  // The position this is known of; another position sharing the slot knows
  // nothing here.
  std::int32_t pos;
};

// A matrix of more lines is large: its ordering is its run's peak (a
// million resistors' line arrays took 216 MB beside their elements' 96 MB),
// and it keeps less. Its positions share this many slots of what is known
// of their candidates, a slot to every position equal modulo the count (a
// search reads a few positions at a time, near each other, and one not
// known is learnt again), and its lines start with less room for fill-ins
// (see ColumnShare).
inline constexpr std::int32_t kLargeLines = 1 << 17;

// What a quick diagonal search found at one position it stopped at (one
// whose product was at most the bound it searched with), so that the next
// search takes it again without reading the position's candidate, as long
// as nothing changed there. Its candidate is the diagonal at the position
// (the step's for size + 1): a change of the diagonal there is a change of
// the product too.
struct SparseSeen {
  std::int32_t pos;      // the position; size + 1 for the step, which every search looks at first
  std::int32_t product;  // its product then
  std::int32_t bound;    // the bound the search went on with below it
  std::int32_t state;    // one of the kSeen values
  double ratio;          // largest other magnitude in the column over the candidate's; below 0: not asked
};

inline constexpr std::int32_t kSeenUnread = 0;     // passed over without reading its candidate
inline constexpr std::int32_t kSeenRefused = 1;    // no diagonal, or one at or below the absolute threshold
inline constexpr std::int32_t kSeenCandidate = 2;  // a diagonal above the absolute threshold
inline constexpr std::int32_t kSeenCapacity = 256;
inline constexpr std::int32_t kTouchedCapacity = 512;
// Positions a tie run keeps (a search over more is not kept): a ladder's
// searches go over a few dozen.
inline constexpr std::int32_t kTieRunCapacity = 256;

// A quick search without the memo that ended with enough ties of the
// product its step's own candidate has, which none smaller came to spoil:
// from bottom up to the top of the matrix, what each position was to it
// (passed over, a stop refused, or a tie with its ratio). The next search
// is the same from the top down to bottom as long as every position changed
// since is to it what it was: only the ties whose positions changed are
// read again, and the step's candidate is compared with the first least
// ratio of the run.
struct SparseTieRun {
  std::int32_t product;  // 0: nothing recorded
  std::int32_t bottom;
  std::int32_t stops;    // the search's stops, the step's candidate included
  std::int32_t stretch;  // the positions it searched, as its memo was told
  std::int32_t bestAt;   // the first position with the least ratio below infinity; 0: none
  double bestRatio;
  // By position - bottom: the ratio of a tie (infinity elsewhere, which no
  // ratio is compared below; a NaN would raise the invalid flag in every
  // comparison, and the engine reads a raised flag as a math error), and what
  // the position was to the search.
  double ratio[kTieRunCapacity];
  std::uint8_t state[kTieRunCapacity];
};

// The positions the last quick diagonal search stopped at, in the order it
// looked at them, and a bit for every position whose product (with it the
// diagonal candidate and what is known of it) changed since. Between two
// steps a few products change, while a search stops at scores of positions
// scattered through the matrix, most of them as it found them the step
// before.
struct SparseSearchMemo {
  // After the last entry, one at position -1, below every position. Three
  // lists: the last search's, the one's before it, and the one being written.
  SparseSeen seen[3][kSeenCapacity + 1];
  // Per entry of seen, one past the last entry of the run of further ties
  // it lies in: entries side by side, each a candidate of the same product
  // whose stretch above was searched with a bound of at least that product.
  // The entry itself for one outside such a run. Lets the next search take
  // a run as it stands without reading every entry of it.
  std::int32_t tiesEnd[3][kSeenCapacity];
  std::int32_t last;       // seen[last] holds the last search
  std::int32_t count;      // its entries
  std::int32_t step;       // the step it searched at; 0: nothing to go by
  std::int32_t exhausted;  // it went down to its step, and every stop is recorded
  // The search before the last, in seen[older], the same way. A search that
  // found a smaller product than the one before it stops at few positions,
  // with a low bound between them: the next search, whose least product is
  // mostly back where it was, goes by the one before instead, with the
  // changes since it (those before the last search and those after).
  std::int32_t older;
  std::int32_t olderCount;
  std::int32_t olderStep;  // 0: nothing to go by
  std::int32_t olderExhausted;
  std::int32_t plain;      // the next search scans without the memo, and records nothing
  std::int32_t scansOnly;  // a small matrix's: every search scans, and only a tie run is recorded
  // Changes are noted while the last search or its tie run is something to
  // go by (step or run.product not 0).
  std::int32_t noting;
  std::uint64_t* changed;  // a bit per position, in the memo's own block after it
  // A bit per word of changed, set while the word has a bit set (after
  // changed in the block): the highest change below a position is found
  // reading a word per 4096 positions where nothing changed.
  std::uint64_t* changedWords;
  // The words of changed with a bit set, to clear them after a search.
  std::int32_t touchedCount;
  std::int32_t* touched;
  // The same for the changes between the search before the last and the
  // last (the two sets trade places after every search).
  std::uint64_t* earlier;
  std::uint64_t* earlierWords;
  std::int32_t earlierCount;
  std::int32_t* earlierTouched;
  std::int32_t touchedSpace[2][kTouchedCapacity];
  SparseTieRun run;
};

// Records a change of the product at a position since the last search; when
// the changes touch more words than the memo keeps track of, the next search
// goes by nothing.
inline void NoteProductChange(SparseSearchMemo* memo, std::int32_t index) {
  if (!memo || memo->noting == 0) return;
  std::uint64_t& word = memo->changed[index >> 6];
  if (!word) {
    if (memo->touchedCount == kTouchedCapacity) {
      memo->step = 0;
      memo->olderStep = 0;
      memo->run.product = 0;
      memo->noting = 0;
      return;
    }
    memo->touched[memo->touchedCount++] = index >> 6;
    memo->changedWords[index >> 12] |= std::uint64_t{1} << ((index >> 6) & 63);
  }
  word |= std::uint64_t{1} << (index & 63);
}

// Where the lines' blocks of their own come from. The first kArenaGrowths
// growths of an ordering go to the heap; after them, an ordering that grows
// many lines (a mesh's columns grow tens of thousands of times) takes its
// blocks from an area of its own: chunks of pages mapped for it, advised
// for huge pages, doubling in size, all given back when the ordering ends.
// A line that outgrows its block there takes the next bytes of the last
// chunk, or extends its block in place when it is the last one taken. From
// the heap, every growth is a call to the allocator and a move to wherever
// the heap had room, and the elimination walks columns spread over pages of
// 4 KiB; an ordering that grows few lines keeps to the heap, where a chunk's
// first pages would cost more than its growths. The blocks a line leaves in
// the area are not taken again: a mesh's columns grow in step, and by the
// time one gives back a block of a size, none asks for one that small.
inline constexpr std::int32_t kArenaGrowths = 1024;
struct SparseArena {
  char* next;              // the first free byte of the last chunk
  char* end;               // its end
  char* chunks;            // the last chunk; its first bytes name the one before and its size
  std::size_t chunkBytes;  // the size of the next chunk; 0: none mapped yet
  std::int32_t heapGrowths;
  // The lines that left their shares for a heap block, as their records'
  // addresses (a row's or a column's): only they have a heap block to give
  // back when the ordering ends, which then reads no other line's record.
  std::int32_t heapLineCount;
  void* heapLines[kArenaGrowths];
};

// What a line's slots are: a share of the common block, a block of the
// heap or one of the area.
inline constexpr std::uint32_t kInShare = 0;
inline constexpr std::uint32_t kOwnOnHeap = 1;
inline constexpr std::uint32_t kOwnInArena = 2;

// A line's block `slots` (of had bytes, the first used of them in use; *own
// as for the line) grown to bytes in the area, which maps its first chunk
// when it has none: in place, or moved (a heap block is freed). Null without
// memory (the block unchanged); else *own is kOwnInArena.
void* GrowInArena(SparseArena* arena, void* slots, std::uint32_t* own, std::size_t had, std::size_t used,
                  std::size_t bytes);
// Gives every chunk back.
void FreeArena(SparseArena* arena);

struct SparseLineIndex {
  SparseLine* rows;  // by identity, 1..size
  // The columns by identity, with values of the width below (the other
  // pointer is null).
  SparseColumn<1>* cols1;
  SparseColumn<2>* cols2;
  std::int32_t width;
  std::int32_t size;
  void* block;  // the common block the lines start in
  std::size_t blockBytes;
  // Identity of the row (column) at every position, and the position of
  // every identity.
  std::int32_t* rowAt;
  std::int32_t* rowPos;
  std::int32_t* colAt;
  std::int32_t* colPos;
  // Scratch of the elimination: the live elements below the pivot (with
  // their values, of the columns' width) and right of it.
  SparseValueSlot<1>* lower1;
  SparseValueSlot<2>* lower2;
  SparseEntry* upper;
  std::int32_t scratchCapacity;
  // The entries of lower and upper the last elimination step filled: the
  // step's count update walks them instead of the pivot's lines, which
  // keep their tombstones.
  std::int32_t lowerCount;
  std::int32_t upperCount;
  // By row identity, while an elimination step runs: 1 + the row's index
  // among the live elements below the pivot, 0 for every other row.
  std::int32_t* lowerAt;
  // By column identity, the column's entries right of the pivots of the
  // steps so far: with its diagonal and its count below it, the length of
  // the column when the ordering is done. Made with lowerAt, by the first
  // elimination step.
  std::int32_t* aboveCount;
  // The fill-ins of one target column, made before they are merged into it
  // at once: their indices among the rows below the pivot, and their slots.
  std::int32_t* fillAt;
  SparseValueSlot<1>* made1;
  SparseValueSlot<2>* made2;
  // Per column position, what the pivot search last learnt of the diagonal
  // candidate there; an elimination step forgets it for every column it
  // changes, and an exchange of columns moves it along. Pivot searches ask
  // again and again about columns far from where the elimination works, and
  // read these in the order they scan the products instead of loading the
  // candidates' records.
  SparseCandidate* candidates;
  std::int32_t candidateMask;  // the slots' count - 1 (a power of two)
  // Made by the first quick diagonal search; none without memory for it.
  SparseSearchMemo* searchMemo;
  // Key indices made for long columns so far (see KeyColumn).
  std::int32_t keyedColumns;
  SparseArena arena;

  // The one of a pair of arrays kept per width that has width W.
  template <int W, typename One, typename Two>
  static auto* OfWidth(One* one, Two* two) {
    if constexpr (W == 1) {
      return one;
    } else {
      return two;
    }
  }
  template <int W>
  SparseColumn<W>* Cols() const {
    return OfWidth<W>(cols1, cols2);
  }
  template <int W>
  SparseValueSlot<W>* Lower() const {
    return OfWidth<W>(lower1, lower2);
  }
  template <int W>
  SparseValueSlot<W>* Made() const {
    return OfWidth<W>(made1, made2);
  }
  // The slot of what is known of the candidate at pos.
  SparseCandidate& CandidateSlot(int pos) const { return candidates[pos & candidateMask]; }
  // The candidate at pos is d, and its magnitude is known.
  bool Knows(const SparseCandidate& known, int pos, const SparseElement* d) const {
    return known.diagonal == d && known.pos == pos;
  }
  // Its column changed: what is known of its largest other magnitude goes.
  void ForgetLargest(int pos) const {
    SparseCandidate& known = CandidateSlot(pos);
    if (known.pos == pos) known.largest = -1.0;
  }
  // An exchange of the columns at a and b: what is known goes with them.
  void SwapCandidates(int a, int b) const;
};

// Calls f with the columns, typed by their width.
template <typename F>
decltype(auto) WithColumns(const SparseLineIndex* x, F f) {
  if (x->width == 1) return f(x->cols1);
  return f(x->cols2);
}

// Moves count slots from `from` to `to` (overlapping); short runs, the usual
// case, without a library call.
template <typename Slot>
void MoveSlots(Slot* to, const Slot* from, std::int32_t count) {
  if (count > 16) {
    std::memmove(to, from, static_cast<std::size_t>(count) * sizeof(Slot));
  } else if (to < from) {
    for (std::int32_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    for (std::int32_t i = count - 1; i >= 0; --i) to[i] = from[i];
  }
}

// First slot from `from` on, below `count`, whose position is pos or above
// (count when none), walked in order four slots a step: a walk reads the
// lines of a column as the memory delivers them. With Present, such a slot
// is known to lie below count, and the last steps need no bound.
template <bool Present = false, typename Slot>
std::int32_t WalkSlots(const Slot* slots, std::int32_t from, std::int32_t count, std::int32_t pos) {
  while (from + 3 < count && slots[from + 3].pos < pos) from += 4;
  while ((Present || from < count) && slots[from].pos < pos) ++from;
  return from;
}

// Ranges up to this many slots are searched by a walk from their start.
inline constexpr std::int32_t kLinearSlots = 32;

// First slot from `from` on whose position is pos or above (count when
// none), by a search: a short range is walked (its slots share a few cache
// lines that the walk reads in order, where each step of a binary search
// waits on the load before it, the lines searched being scattered through
// memory), a long one searched branch-free (the comparisons are not
// predictable).
template <typename Slot>
std::int32_t SearchSlots(const SparseLineOf<Slot>& line, std::int32_t pos, std::int32_t from) {
  std::int32_t length = line.count - from;
  if (length <= kLinearSlots) {
    std::int32_t i = from;
    while (i < line.count && line.slots[i].pos < pos) ++i;
    return i;
  }
  const Slot* first = line.slots + from;
  while (length > 1) {
    const std::int32_t half = length / 2;
    first = first[half].pos < pos ? first + half : first;
    length -= half;
  }
  return static_cast<std::int32_t>(first - line.slots) + (length == 1 && first->pos < pos ? 1 : 0);
}

// First slot from `from` on whose position is pos or above (count when
// none): read from a column's key index when it has one (its slots being
// sorted, the first from `from` on is the first of all, or `from` when
// that lies before it), else searched.
template <typename Slot>
[[gnu::always_inline]] inline std::int32_t FindSlot(const SparseLineOf<Slot>& line, std::int32_t pos,
                                                    std::int32_t from = 0) {
  if constexpr (kSortedSlot<Slot>) {
    if (line.keyed) return std::max(from, line.Keys()[pos]);
  }
  return SearchSlots(line, pos, from);
}

// Columns of at least this many slots, and an eighth of the matrix's rows,
// may have their keys indexed; an index is given back when its column falls
// below a quarter of that, or below a sixteenth of the rows (a column's
// tombstones are dropped a few dozen times while it shrinks, and each drop
// sets its index for every key above the first of them).
inline constexpr std::int32_t kKeyedColumn = 1024;

// Sets a column's key index from key `key` on, `at` being the first slot
// whose key is `key` or above (the index below `key` holds).
template <typename Slot>
void IndexKeysFrom(SparseLineOf<Slot>& line, std::int32_t key, std::int32_t at) {
  std::int32_t* keys = line.Keys();
  const std::int32_t last = keys[0];
  for (std::int32_t i = at; i < line.count; ++i) {
    const std::int32_t pos = line.slots[i].pos;
    for (; key <= pos; ++key) keys[key] = i;
  }
  for (; key <= last; ++key) keys[key] = line.count;
}

// Gives a column index `number` of its keys 1..size; false without memory
// (the column is searched as before).
template <typename Slot>
bool IndexKeys(SparseLineOf<Slot>& line, std::int32_t number, std::int32_t size) {
  auto* keys =
      static_cast<std::int32_t*>(MyMalloc((static_cast<std::size_t>(size) + 1) * sizeof(std::int32_t)));
  if (!keys) return false;
  keys[0] = size;
  tColumnKeys[number] = keys;
  line.keyed = number;
  IndexKeysFrom(line, 1, 0);
  return true;
}

// Gives a long column an index of its keys when it holds an eighth of the
// matrix's rows or more (the index is then at most 4/3 of the column's own
// slots) and the ordering has made fewer than kMaxKeyedColumns. A column
// without one is searched as before.
template <typename Slot>
void KeyColumn(SparseLineIndex* x, SparseLineOf<Slot>& line) {
  if (x->keyedColumns >= kMaxKeyedColumns || 8 * static_cast<std::int64_t>(line.count) < x->size) return;
  IndexKeys(line, ++x->keyedColumns, x->size);
}

// Room for `more` slots (one by default); false without memory (the line
// is unchanged).
template <typename Slot>
bool ReserveSlot(SparseArena& arena, SparseLineOf<Slot>& line, std::int32_t more = 1) {
  if (line.count + more <= line.capacity) return true;
  if (std::int64_t{line.count} + more > kLineCapacity) return false;
  const std::int64_t wanted = std::max<std::int64_t>(line.capacity < 4 ? 8 : std::int64_t{line.capacity} * 2,
                                                     std::int64_t{line.count} + more);
  const auto capacity = static_cast<std::int32_t>(std::min<std::int64_t>(wanted, kLineCapacity));
  const std::size_t bytes = static_cast<std::size_t>(capacity) * sizeof(Slot);
  const std::size_t used = static_cast<std::size_t>(line.count) * sizeof(Slot);
  void* grown;
  if (!arena.chunkBytes && ++arena.heapGrowths <= kArenaGrowths) {
    if (line.own == kOwnOnHeap) {
      grown = MyRealloc(line.slots, bytes);
      if (!grown) return false;
    } else {  // leaves its share of the common block
      grown = MyMalloc(bytes);
      if (!grown) return false;
      std::memcpy(grown, line.slots, used);
      arena.heapLines[arena.heapLineCount++] = &line;
    }
    line.own = kOwnOnHeap;
  } else {
    std::uint32_t own = line.own;
    grown = GrowInArena(&arena, line.slots, &own, static_cast<std::size_t>(line.capacity) * sizeof(Slot),
                        used, bytes);
    if (!grown) return false;
    line.own = own;
  }
  line.slots = static_cast<Slot*>(grown);
  line.capacity = capacity;
  return true;
}

// Drops a column's tombstones (a row never does: columns name the slots of
// their elements in it). *keep, when given, is a slot index that moves to
// the same place among the slots kept. A key index is left as it was
// (DropTombstones keeps it).
template <typename Slot>
[[gnu::always_inline]] inline void DropTombstonesOnly(SparseLineOf<Slot>& line, std::int32_t* keep) {
  std::int32_t kept = 0;
  std::int32_t keptBefore = keep ? *keep : 0;
  for (std::int32_t i = 0; i < line.count; ++i) {
    if (SlotLive(line.slots[i])) {
      line.slots[kept++] = line.slots[i];
    } else if (keep && i < *keep) {
      --keptBefore;
    }
  }
  if (keep) *keep = keptBefore;
  line.count = kept;
  line.dead = 0;
}

// DropTombstonesOnly for a column with a key index: the index is set in the
// same pass from the first tombstone on (nothing moves before it), or given
// back once the column is short, or short for the matrix.
template <typename Slot>
[[gnu::noinline]] void DropKeyedTombstones(SparseLineOf<Slot>& line, std::int32_t* keep) {
  std::int32_t* keys = line.Keys();
  const std::int32_t live = line.count - line.dead;
  if (live < kKeyedColumn / 4 || 16 * static_cast<std::int64_t>(live) < keys[0]) {
    std::free(keys);
    tColumnKeys[line.keyed] = nullptr;
    line.keyed = 0;
    DropTombstonesOnly(line, keep);
    return;
  }
  std::int32_t keptBefore = keep ? *keep : 0;
  std::int32_t i = 0;
  while (i < line.count && SlotLive(line.slots[i])) ++i;
  std::int32_t kept = i;
  std::int32_t key = i < line.count ? line.slots[i].pos : keys[0] + 1;
  for (; i < line.count; ++i) {
    if (SlotLive(line.slots[i])) {
      for (const std::int32_t pos = line.slots[i].pos; key <= pos; ++key) keys[key] = kept;
      line.slots[kept++] = line.slots[i];
    } else if (keep && i < *keep) {
      --keptBefore;
    }
  }
  for (const std::int32_t last = keys[0]; key <= last; ++key) keys[key] = kept;
  if (keep) *keep = keptBefore;
  line.count = kept;
  line.dead = 0;
}

template <typename Slot>
void DropTombstones(SparseLineOf<Slot>& line, std::int32_t* keep = nullptr) {
  if constexpr (kSortedSlot<Slot>) {
    if (line.keyed) [[unlikely]] {
      DropKeyedTombstones(line, keep);
      return;
    }
  }
  DropTombstonesOnly(line, keep);
}

// ReserveColumnSlots for a column without room.
template <int W>
bool MakeColumnRoom(SparseArena& arena, SparseLineOf<SparseValueSlot<W>>& line, std::int32_t more,
                    std::int32_t* keep) {
  if (line.dead > 0 && (line.capacity <= 32 || 8 * line.dead >= line.count)) {
    DropTombstones(line, keep);
    if (line.count + more <= line.capacity) return true;
  }
  return ReserveSlot(arena, line, more);
}

// Room for `more` slots in a column, which may drop its tombstones
// instead: a full column with enough of them to pay for the pass (a short
// one always, a long one once an eighth is dead) squeezes them out rather
// than move to a block of its own, as most short columns would during an
// ordering. *keep as for DropTombstones. False without memory (the column
// keeps its slots). A column mostly has room, which is checked inline.
template <int W>
inline bool ReserveColumnSlots(SparseArena& arena, SparseLineOf<SparseValueSlot<W>>& line, std::int32_t more,
                               std::int32_t* keep = nullptr) {
  return line.count + more <= line.capacity || MakeColumnRoom(arena, line, more, keep);
}

template <int W>
inline bool ReserveColumnSlot(SparseArena& arena, SparseLineOf<SparseValueSlot<W>>& line,
                              std::int32_t* keep = nullptr) {
  return ReserveColumnSlots(arena, line, 1, keep);
}

// Room for count entries in each scratch array; false without memory.
// Every elimination step asks, and the room is mostly there.
bool GrowScratch(SparseLineIndex* index, std::int32_t count);
inline bool ReserveScratch(SparseLineIndex* index, std::int32_t count) {
  return count <= index->scratchCapacity || GrowScratch(index, count);
}

// Places a new element with the given key (and zero values), at rowSlot in
// its row's array, at slot `at` (the first slot whose key is above it):
// into a tombstone next to that place when there is one, else by moving the
// slots from `at` on. Returns the slot it took. The line has room for one
// more slot. A key index is left as it was (PlaceSlot keeps it).
template <typename Slot>
[[gnu::always_inline]] inline std::int32_t PlaceSlotOnly(SparseLineOf<Slot>& line, std::int32_t at,
                                                         std::int32_t key, std::int32_t rowSlot) {
  Slot placed{};
  placed.pos = key;
  placed.rowSlot = rowSlot;
  if (line.dead > 0) {
    if (at > 0 && !SlotLive(line.slots[at - 1])) {
      line.slots[at - 1] = placed;
      --line.dead;
      return at - 1;
    }
    if (at < line.count && !SlotLive(line.slots[at])) {
      line.slots[at] = placed;
      --line.dead;
      return at;
    }
  }
  MoveSlots(line.slots + at + 1, line.slots + at, line.count - at);
  line.slots[at] = placed;
  ++line.count;
  return at;
}

// PlaceSlotOnly for a column with a key index, which it keeps.
template <typename Slot>
[[gnu::noinline]] std::int32_t PlaceKeyedSlot(SparseLineOf<Slot>& line, std::int32_t at, std::int32_t key,
                                              std::int32_t rowSlot) {
  std::int32_t* keys = line.Keys();
  const std::int32_t count = line.count;
  const std::int32_t before = at > 0 ? line.slots[at - 1].pos : 0;
  const std::int32_t after = at < count ? line.slots[at].pos : 0;
  const std::int32_t got = PlaceSlotOnly(line, at, key, rowSlot);
  if (line.count > count) {
    // The slots from `at` on moved up one.
    for (std::int32_t k = key + 1, last = keys[0]; k <= last; ++k) ++keys[k];
  } else if (got < at) {
    // Into the tombstone before: keys above the tombstone's, up to the new
    // one, now find its slot.
    for (std::int32_t k = before + 1; k <= key; ++k) keys[k] = got;
  } else {
    // Into the tombstone at `at`: keys above the new one, up to the
    // tombstone's, now find the slot after it.
    for (std::int32_t k = key + 1; k <= after; ++k) keys[k] = got + 1;
  }
  return got;
}

template <typename Slot>
std::int32_t PlaceSlot(SparseLineOf<Slot>& line, std::int32_t at, std::int32_t key, std::int32_t rowSlot) {
  if constexpr (kSortedSlot<Slot>) {
    if (line.keyed) [[unlikely]]
      return PlaceKeyedSlot(line, at, key, rowSlot);
  }
  return PlaceSlotOnly(line, at, key, rowSlot);
}

// Turns the live slot `at` of a column into a tombstone; the column drops
// its tombstones once they are a quarter of it.
template <typename Slot>
void BuryAt(SparseLineOf<Slot>& line, std::int32_t at) {
  line.slots[at].rowSlot = kBuried;
  if (++line.dead > 4 && 4 * line.dead > line.count) DropTombstones(line);
}

// Takes the live slot `at` out of a column whose row is eliminated: the
// slots after it move down by one. (Moving those before it up when they
// are fewer walks no less, but the column then starts a slot later in its
// block and outgrows it sooner: a mesh's ordering took 2 MB more.) A column
// without tombstones is shorter for every walk that passes it, and needs no
// pass to drop them. A column of more than `longest` slots (a supply
// rail's, searched rather than walked) keeps the slot as a tombstone
// instead: it would move hundreds of slots at every step, where the
// tombstones cost a pass every few dozen; so does one with a key index,
// which moving its slots would move.
template <typename Slot>
void RemoveSlot(SparseLineOf<Slot>& line, std::int32_t at, std::int32_t longest) {
  if (line.count > longest || line.keyed) {
    BuryAt(line, at);
    return;
  }
  MoveSlots(line.slots + at, line.slots + at + 1, line.count - at - 1);
  --line.count;
}

inline void SparseMatrix::PlaceNewElement(SparseElement* e, int row, int col) {
  compactReady = 0;
  if (row == col) diag[row] = e;
  e->row = row;
  e->col = col;
  e->re = 0;
  e->im = 0;
}

// An ordering makes thousands of fill-ins, and a block holds thousands of
// them: the record is taken inline, the next block in a call of its own.
inline SparseElement* SparseMatrix::NewFillin() {
  if (fillinsLeft == 0 && !NextFillinBlock()) return nullptr;
  --fillinsLeft;
  return nextFillin++;
}

inline void SparseMatrix::TakeActive(SparseElement* e, SparseLine& rowLine, int rowId, int colId,
                                     std::int32_t* rowSlot) {
  // PlaceNewElement with the record's line identities; the compact arrays
  // are not ready while an ordering runs.
  const int row = lineIndex->rowPos[rowId];
  if (row == lineIndex->colPos[colId]) diag[row] = e;
  e->re = 0;
  e->im = 0;
  e->row = rowId;
  e->col = colId;
  // The lists are linked from the records when the ordering ends.
  e->nextInCol = nullptr;
  *rowSlot = rowLine.count;
  rowLine.slots[rowLine.count++] = {e};
}

inline SparseElement* SparseMatrix::NewActiveFillin(int rowId, int colId, std::int32_t* rowSlot) {
  SparseLine& rowLine = lineIndex->rows[rowId];
  if (rowLine.count == rowLine.capacity && !ReserveSlot(lineIndex->arena, rowLine)) {
    error = kErrOutOfMemory;
    return nullptr;
  }
  SparseElement* e = NewFillin();
  if (!e) return nullptr;
  ++fillinCount;
  TakeActive(e, rowLine, rowId, colId, rowSlot);
  return e;
}

// Arrays of the matrix as its records stand (the structure fixed); null without memory.
SparseLineIndex* BuildLineIndex(SparseMatrix* m);
void FreeLineIndex(SparseLineIndex* index);

}  // namespace orvx
