// Ordering and factorisation of the sparse matrix. The first factorisation
// picks pivots by Markowitz's criterion (fewest operations and fill-ins) under
// a relative and an absolute threshold, exchanging rows and columns and
// creating fill-ins as it eliminates. Later factorisations reuse that order
// column by column and create nothing.
//
// Factors in place: diag[k] holds the reciprocal of the k-th pivot, the
// elements below it the column of L as eliminated, the elements right of it
// the row of U divided by the pivot.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/errors/fp_guard.h"
#include "core/mem/mem.h"
#include "core/sparse/sparse_lines.h"
#include "core/sparse/sparse_matrix.h"
#include "core/sparse/sparse_numbers.h"

namespace orvx {

using namespace sparse_numbers;

namespace {

// Columns up to this many slots are walked, not searched, for the first
// target of an elimination step.
constexpr std::int32_t kWalkedColumn = 256;

// Targets are walked to without a bound or a search when the column has at
// most this many slots per target from the first on.
constexpr std::int32_t kCloseTargets = 8;

// Column-mode counts of every column, into the two flag arrays given; false
// without memory for the counts.
bool SetColumnModes(SparseMatrix* m, std::uint8_t* realDirect, std::uint8_t* complexDirect) {
  const int n = m->size;
  // Elements below the diagonal, per column.
  auto* below =
      static_cast<std::int32_t*>(MyMalloc((static_cast<std::size_t>(n) + 2) * sizeof(std::int32_t)));
  if (!below) return false;
  if (m->compactReady) {  // the same counts from the column arrays, which lie together
    const std::int32_t* start = m->colStart;
    const std::int32_t* rows = m->colRows;
    for (int c = 1; c <= n; ++c) {
      std::int32_t q = start[c + 1];
      while (q > start[c] && rows[q - 1] > c) --q;
      below[c] = start[c + 1] - q;
    }
    for (int k = 1; k <= n; ++k) {
      int nm = 0;
      std::int64_t no = 0;
      for (std::int32_t q = start[k]; q < start[k + 1] && rows[q] < k; ++q) {
        ++nm;
        no += below[rows[q]];
      }
      const int nc = start[k + 1] - start[k];
      const int clampedNo = static_cast<int>(std::min<std::int64_t>(no, 1 << 30));
      if (realDirect) realDirect[k] = UseDirectAddressing(nc, nm, clampedNo, false);
      if (complexDirect) complexDirect[k] = UseDirectAddressing(nc, nm, clampedNo, true);
    }
    std::free(below);
    return true;
  }
  for (int c = 1; c <= n; ++c) {
    std::int32_t count = 0;
    for (const SparseElement* e = m->firstInCol[c]; e; e = e->nextInCol)
      if (e->row > c) ++count;
    below[c] = count;
  }
  for (int k = 1; k <= n; ++k) {
    int nc = 0;
    int nm = 0;
    std::int64_t no = 0;
    for (const SparseElement* e = m->firstInCol[k]; e; e = e->nextInCol) {
      ++nc;
      if (e->row < k) {
        ++nm;
        no += below[e->row];
      }
    }
    const int clampedNo = static_cast<int>(std::min<std::int64_t>(no, 1 << 30));
    if (realDirect) realDirect[k] = UseDirectAddressing(nc, nm, clampedNo, false);
    if (complexDirect) complexDirect[k] = UseDirectAddressing(nc, nm, clampedNo, true);
  }
  std::free(below);
  return true;
}
}  // namespace

bool UseDirectAddressing(int nc, int nm, int no, bool complex) {
  const std::int64_t work = static_cast<std::int64_t>(nm) + no;
  if (complex) return work > 7 * static_cast<std::int64_t>(nc) - 4 * static_cast<std::int64_t>(nm);
  return work > 3 * static_cast<std::int64_t>(nc) - 2 * static_cast<std::int64_t>(nm);
}

void SparseMatrix::AddToDiagonal(double value) {
  if (value == 0 || std::isnan(value)) return;
  BringRecordsUpToDate();  // a diagonal may be a fill-in
  for (int i = size; i >= 1; --i)
    if (diag[i]) diag[i]->re += value;
}

int SparseMatrix::FailAtStep(int step) {
  singularRow = intToExtRow[step];
  singularCol = intToExtCol[step];
  error = kErrSingularMatrix;
  return kErrSingularMatrix;
}

namespace {

// The least of the products from first to last (a block, cut short at the
// end of the products) besides the one at `skip`, which is left out: its
// lower 31 bits are set, which makes INT32_MAX of it (it is a position's product,
// never below 0; were it the search's sentinel, -1 would stay -1, a bound
// below the least all the same).
[[gnu::noinline]] std::int32_t LeastInBlockBesides(const std::int32_t* mp, int first, int last, int skip) {
#ifdef __SSE2__
  if (last - first == kProductBlock - 1) {
    static_assert(kProductBlock == 16);
    const __m128i skipped = _mm_set1_epi32(skip - first);
    const __m128i low31 = _mm_set1_epi32(INT32_MAX);
    // The lesser of a and b, lane by lane.
    auto lesser = [](__m128i a, __m128i b) {
      const __m128i above = _mm_cmpgt_epi32(a, b);
      return _mm_or_si128(_mm_and_si128(above, b), _mm_andnot_si128(above, a));
    };
    auto four = [&](int i, __m128i lanes) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mp + first + i));
      return _mm_or_si128(v, _mm_and_si128(_mm_cmpeq_epi32(lanes, skipped), low31));
    };
    __m128i m = lesser(four(0, _mm_setr_epi32(0, 1, 2, 3)), four(4, _mm_setr_epi32(4, 5, 6, 7)));
    m = lesser(m, lesser(four(8, _mm_setr_epi32(8, 9, 10, 11)), four(12, _mm_setr_epi32(12, 13, 14, 15))));
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
    m = lesser(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(m);
  }
#endif
  std::int32_t m = INT32_MAX;
  for (int i = first; i <= last; ++i)
    if (i != skip) m = std::min(m, mp[i]);
  return m;
}

}  // namespace

// The bound of the block of the product at index, which changes from old to
// now; the look again leaves that product out and takes now instead, so it
// may be stored before or after.
[[gnu::always_inline]] inline void SparseMatrix::BlockLeastAfter(int index, std::int32_t old,
                                                                 std::int32_t now) {
  if (lineIndex) NoteProductChange(lineIndex->searchMemo, index);
  const int block = static_cast<unsigned>(index) / kProductBlock;
  std::int32_t& least = productBlockLeast[block];
  if (now <= least) {
    least = now;
  } else if (old == least) {  // it may have been the least: look again
    const int first = block * kProductBlock;
    least = std::min(
        now, LeastInBlockBesides(markowitzProduct, first, std::min(size, first + kProductBlock - 1), index));
  }
}

// Every change of a count comes through here, several times a step: the
// usual case (a product at or below its block's bound, or above a bound
// some other product holds) is inline.
[[gnu::always_inline]] inline void SparseMatrix::SetProduct(int index) {
  const std::int32_t old = markowitzProduct[index];
  const std::int32_t now = CappedProduct(markowitzRow[index], markowitzCol[index]);
  BlockLeastAfter(index, old, now);
  // Stored last: the look again reads the block in vector loads, and one
  // over a product just stored would wait for the store to complete.
  markowitzProduct[index] = now;
}

inline void SparseMatrix::ProductChanged(int index, std::int32_t old) {
  BlockLeastAfter(index, old, markowitzProduct[index]);
}

void SparseMatrix::FixStructure() {
  SortColumns();
  structureFixed = 1;
}

void SparseMatrix::MakeWorkVectors(bool workVector) {
  const std::size_t n1 = static_cast<std::size_t>(size) + 1;
  // The counts and products of positions 1..size are set as an ordering
  // starts; the entries around them read as zero.
  auto counts = [](std::int32_t** a, std::size_t entries) {
    if (*a) return;
    *a = static_cast<std::int32_t*>(MyMalloc(entries * sizeof(std::int32_t)));
    if (!*a) return;
    (*a)[0] = 0;
    (*a)[entries - 1] = 0;
  };
  counts(&markowitzRow, n1);
  counts(&markowitzCol, n1);
  counts(&markowitzProduct, n1 + 1);
  if (!doRealDirect) doRealDirect = static_cast<std::uint8_t*>(MyCalloc(n1));
  if (complex && !doComplexDirect) doComplexDirect = static_cast<std::uint8_t*>(MyCalloc(n1));
  const bool vectorMade = !workVector || EnsureIntermediate(complex != 0);
  if (!productBlockLeast) {
    const std::size_t blocks = n1 / kProductBlock + 1;
    productBlockLeast = static_cast<std::int32_t*>(MyMalloc(blocks * sizeof(std::int32_t)));
    // No block is skipped until the products are first computed.
    if (productBlockLeast) std::fill(productBlockLeast, productBlockLeast + blocks, INT32_MIN);
  }
  if (!markowitzRow || !markowitzCol || !markowitzProduct || !doRealDirect || (complex && !doComplexDirect) ||
      !vectorMade || !productBlockLeast) {
    error = kErrOutOfMemory;
    return;
  }
  if (workVector) workVectorsReady = 1;
}

bool SparseMatrix::EnsureIntermediate(bool complexPairs) {
  if (intermediate && (intermediateComplex || !complexPairs)) return true;
  // Scratch only: nothing in it is kept from one use to the next.
  std::free(intermediate);
  const std::size_t n1 = static_cast<std::size_t>(size) + 1;
  intermediate =
      static_cast<SparseComplex*>(MyMalloc(n1 * (complexPairs ? sizeof(SparseComplex) : sizeof(double))));
  intermediateComplex = intermediate && complexPairs ? 1 : 0;
  if (!intermediate) {
    error = kErrOutOfMemory;
    return false;
  }
  return true;
}

void SparseMatrix::FreeOrderingVectors() {
  for (std::int32_t** a : {&markowitzRow, &markowitzCol, &markowitzProduct, &productBlockLeast}) {
    std::free(*a);
    *a = nullptr;
  }
}

void SparseMatrix::ChooseColumnModes() {
  if (!SetColumnModes(this, doRealDirect, doComplexDirect)) {
    error = kErrOutOfMemory;
    return;
  }
  columnModesChosen = 1;
}

// A matrix first ordered in real mode gets its complex column modes when it
// is first factored in complex mode.
bool SparseMatrix::EnsureComplexModes() {
  if (doComplexDirect) return true;
  doComplexDirect = static_cast<std::uint8_t*>(MyCalloc(static_cast<std::size_t>(size) + 1));
  if (!doComplexDirect) {
    error = kErrOutOfMemory;
    return false;
  }
  if (!SetColumnModes(this, nullptr, doComplexDirect)) {
    std::free(doComplexDirect);
    doComplexDirect = nullptr;
    error = kErrOutOfMemory;
    return false;
  }
  return true;
}

void SparseMatrix::CountRowsAndColumns(int step) {
  // As an ordering starts, the line index has set them from the lines' lengths.
  if (lineIndex && step == 1) return;
  for (int i = step; i <= size; ++i) markowitzRow[i] = markowitzCol[i] = -1;
  for (int c = step; c <= size; ++c)
    for (const SparseElement* e = firstInCol[c]; e; e = e->nextInCol)
      if (e->row >= step) {
        ++markowitzRow[e->row];
        ++markowitzCol[c];
      }
}

void SparseMatrix::ComputeProducts(int step) {
  singletons = 0;
  for (int i = step; i <= size; ++i) {
    markowitzProduct[i] = CappedProduct(markowitzRow[i], markowitzCol[i]);
    if (markowitzProduct[i] == 0) ++singletons;
  }
  // The least product of every block, over every index it holds (those
  // before the step too: a bound below the true one only skips less).
  for (int b = 0; b * kProductBlock <= size; ++b) {
    const int last = std::min(size, b * kProductBlock + kProductBlock - 1);
    std::int32_t m = INT32_MAX;
    for (int i = b * kProductBlock; i <= last; ++i) m = std::min(m, markowitzProduct[i]);
    productBlockLeast[b] = m;
  }
}

// Rows and columns are exchanged in the maps alone: every array is keyed by
// identities, which exchanges leave as they are.
// Both are inline in the one place that exchanges lines, once every other
// step on a ladder.
inline void SparseMatrix::SwapRows(int a, int b) {
  if (a == b) return;
  SparseLineIndex* x = lineIndex;
  std::swap(x->rowAt[a], x->rowAt[b]);
  x->rowPos[x->rowAt[a]] = a;
  x->rowPos[x->rowAt[b]] = b;
  std::swap(intToExtRow[a], intToExtRow[b]);
  extToIntRow[intToExtRow[a]] = a;
  extToIntRow[intToExtRow[b]] = b;
  if (markowitzRow) std::swap(markowitzRow[a], markowitzRow[b]);
}

inline void SparseMatrix::SwapColumns(int a, int b) {
  if (a == b) return;
  SparseLineIndex* x = lineIndex;
  std::swap(x->colAt[a], x->colAt[b]);
  x->SwapCandidates(a, b);
  x->colPos[x->colAt[a]] = a;
  x->colPos[x->colAt[b]] = b;
  std::swap(intToExtCol[a], intToExtCol[b]);
  extToIntCol[intToExtCol[a]] = a;
  extToIntCol[intToExtCol[b]] = b;
  if (markowitzCol) std::swap(markowitzCol[a], markowitzCol[b]);
}

void SparseMatrix::BringPivotToStep(SparseElement* pivot, int step) {
  const int r = lineIndex->rowPos[pivot->row];
  const int c = lineIndex->colPos[pivot->col];
  if (r == step && c == step) return;
  if (r == c) {
    SwapRows(step, r);
    SwapColumns(step, r);
    std::swap(markowitzProduct[step], markowitzProduct[r]);
    ProductChanged(step, markowitzProduct[r]);
    ProductChanged(r, markowitzProduct[step]);
    std::swap(diag[step], diag[r]);
    return;
  }
  const std::int32_t oldK = markowitzProduct[step];
  const std::int32_t oldR = markowitzProduct[r];
  const std::int32_t oldC = markowitzProduct[c];
  auto recompute = [this](int index, std::int32_t old) {
    SetProduct(index);
    const bool wasZero = old == 0;
    if (wasZero != (markowitzProduct[index] == 0)) singletons += wasZero ? -1 : 1;
  };
  auto findDiagonal = [this](int index) {
    diag[index] = WithColumns(lineIndex, [this, index](const auto* cols) -> SparseElement* {
      const auto& line = cols[lineIndex->colAt[index]];
      const std::int32_t key = lineIndex->rowAt[index];
      const int i = FindSlot(line, key);
      if (i == line.count || line.slots[i].pos != key || !SlotLive(line.slots[i])) return nullptr;
      return SlotElement(lineIndex->rows, line.slots[i]);
    });
  };
  if (r != step) {
    SwapRows(step, r);
    recompute(r, oldR);
  }
  if (c != step) {
    SwapColumns(step, c);
    recompute(c, oldC);
    findDiagonal(c);
  }
  if (r != step) findDiagonal(r);
  findDiagonal(step);
  recompute(step, oldK);
}

SparseElement* SparseMatrix::AddFillin(int row, int col, SparseElement** place) {
  SparseElement* e = InsertElement(row, col, place, true);
  if (e) CountFillin(row, col);
  return e;
}

// While an ordering runs, a fill-in lies in a row below the pivot and a
// column right of it, whose products the step's count update sets afresh
// once their counts are final: nothing reads a product in between, and a
// mesh's step makes scores of fill-ins in the same few lines.
inline void SparseMatrix::CountActiveFillin(int row, int col) {
  ++markowitzRow[row];
  if (markowitzRow[row] == 1 && markowitzCol[row] != 0) --singletons;
  ++markowitzCol[col];
  if (markowitzRow[col] != 0 && markowitzCol[col] == 1) --singletons;
}

void SparseMatrix::CountFillin(int row, int col) {
  CountActiveFillin(row, col);
  if (lineIndex) return;
  // The product of the row's position reads no count of the column's
  // unless they are one position, which the second product sets last.
  SetProduct(row);
  SetProduct(col);
}

// Every element below the pivot leaves the active submatrix: its record
// gets its value when the step's count update marks it in its row (which
// reads the row slot that leads to the record). Then, for every element u right of the pivot, in the
// pivot row's order: scale(values) works on u's values where its column
// keeps them and says whether u takes part in updates; u's record gets its
// values, and its slot is buried (u leaves the active submatrix too). Then,
// for every element l below the pivot for which takes(l) holds (when u
// takes part), update(target, l, u) works on the values of the element of
// u's column in l's row; that element is made as a fill-in when missing
// (also when u or l takes no part), in the order of the elements below the
// pivot. False when a fill-in could not be had.
//
// Every target is met once per step, so the updates are the same in the
// same order whatever the layout of the slots.
template <int W, typename Scale, typename Takes, typename Update>
bool SparseMatrix::ForEachTarget(SparseElement* pivot, Scale scale, Takes takes, Update update) {
  SparseLineIndex* x = lineIndex;
  SparseColumn<W>* cols = x->Cols<W>();
  const SparseLine& pivotRow = x->rows[pivot->row];
  const SparseColumn<W>& pivotCol = cols[pivot->col];
  if (!ReserveScratch(x, std::max(pivotRow.count, pivotCol.count))) return false;
  // The live elements below the pivot, by key, with their values, and those
  // right of it.
  SparseValueSlot<W>* lower = x->Lower<W>();
  std::int32_t below = 0;
  bool allTake = true;
  const std::int32_t pivotKey = pivot->row;
  for (std::int32_t i = 0; i < pivotCol.count; ++i) {
    const SparseValueSlot<W>& s = pivotCol.slots[i];
    if (!SlotLive(s) || s.pos == pivotKey) continue;
    allTake = allTake && takes(s.v);
    lower[below++] = s;
  }
  SparseEntry* upper = x->upper;
  std::int32_t right = 0;
  const std::int32_t pivotColumn = pivot->col;
  for (std::int32_t i = 0; i < pivotRow.count; ++i) {
    SparseElement* e = pivotRow.slots[i].e;
    if (ActiveInRow(pivotRow.slots[i]) && e->col != pivotColumn) upper[right++] = {e->col, e};
  }
  x->lowerCount = below;
  x->upperCount = right;
  // Each column's diagonal is found among the rows below the pivot through
  // their marks, which the step takes away when it is done.
  std::int32_t* lowerAt = x->lowerAt;
  for (std::int32_t li = 0; li < below; ++li) lowerAt[lower[li].pos] = li + 1;
  struct Unmark {
    std::int32_t* lowerAt;
    const SparseValueSlot<W>* lower;
    std::int32_t below;
    ~Unmark() {
      for (std::int32_t li = 0; li < below; ++li) lowerAt[lower[li].pos] = 0;
    }
  } unmark{lowerAt, lower, below};
  const std::int32_t lastKey = below > 0 ? lower[below - 1].pos : 0;
  // The columns to update lie anywhere in memory: the line records of the
  // next two and the slots of the next one are fetched ahead.
  if (right > 0) __builtin_prefetch(&cols[upper[0].pos]);
  if (right > 1) __builtin_prefetch(&cols[upper[1].pos]);
  if (right > 0) __builtin_prefetch(cols[upper[0].pos].slots);
  for (std::int32_t ui = 0; ui < right; ++ui) {
    if (ui + 2 < right) __builtin_prefetch(&cols[upper[ui + 2].pos]);
    if (ui + 1 < right) __builtin_prefetch(cols[upper[ui + 1].pos].slots);
    const int col = upper[ui].pos;
    const int at = x->colPos[col];
    // The column's active part changes; its diagonal's magnitude is known
    // again below when the diagonal is a target.
    x->ForgetLargest(at);
    SparseCandidate& known = x->CandidateSlot(at);
    const std::int32_t diagonalKey = x->rowAt[at];
    SparseColumn<W>& line = cols[col];
    double u[W];
    bool counts;
    {
      // The pivot row's slot: read for in order from the start of a
      // column of a few hundred slots, as the first target below (the
      // lines it reads are those the walk to the targets reads next; a
      // binary search waits on each of its loads), searched in a longer one.
      std::int32_t slot = 0;
      if (line.count <= kWalkedColumn) {
        slot = WalkSlots<true>(line.slots, 0, line.count, pivotKey);
      } else {
        if (!line.keyed && line.count >= kKeyedColumn) KeyColumn(x, line);
        slot = FindSlot(line, pivotKey);
      }
      SparseValueSlot<W>& s = line.slots[slot];
      counts = scale(s.v);
      WriteBack(s, upper[ui].e);
      for (int w = 0; w < W; ++w) u[w] = s.v[w];
      RemoveSlot(line, slot, kWalkedColumn);
    }
    if (below == 0) continue;
    // The first key below the pivot: a column of a few hundred slots is
    // read from its start (in order, as the memory delivers it), a longer
    // one searched.
    SparseValueSlot<W>* slots = line.slots;
    std::int32_t count = line.count;
    std::int32_t i = 0;
    if (count <= kWalkedColumn) {
      i = WalkSlots(slots, 0, count, lower[0].pos);
    } else {
      i = FindSlot(line, lower[0].pos);
    }
    // The diagonal's index among the targets (below: none).
    const std::int32_t diagonalAt = lowerAt[diagonalKey] - 1;
    std::int32_t li = 0;
    // Targets that lie close together in a column that ends at or past the
    // last of them are found by a plain walk, which needs no bound: most of
    // an elimination's targets, in all but long columns. The walk stops at
    // the diagonal, and where a target is missing; the missing ones are
    // noted and merged into the column at once when the walk is done, so
    // that each slot moves once.
    if (counts && allTake && count - i <= kCloseTargets * below && count > 0 &&
        slots[count - 1].pos >= lastKey) {
      std::int32_t* fillAt = x->fillAt;
      std::int32_t fills = 0;
      while (li < below) {
        const std::int32_t stop = li <= diagonalAt ? diagonalAt : below;
        SparseValueSlot<W>* p = slots + i;
        const SparseValueSlot<W>* l = lower + li;
        const SparseValueSlot<W>* const end = lower + stop;
        for (; l != end; ++l, ++p) {
          const std::int32_t row = l->pos;
          // A dense step's targets mostly follow each other.
          if (p->pos != row) [[unlikely]] {
            while (p->pos < row) ++p;
            if (p->pos != row) break;
          }
          update(p->v, l->v, u);
        }
        li = static_cast<std::int32_t>(l - lower);
        i = static_cast<std::int32_t>(p - slots);
        if (li == below) break;
        // A missing target, or the diagonal.
        const std::int32_t row = lower[li].pos;
        while (slots[i].pos < row) ++i;
        if (slots[i].pos != row) {
          fillAt[fills++] = li++;
          continue;
        }
        SparseValueSlot<W>& target = slots[i++];
        update(target.v, lower[li].v, u);
        if (li == diagonalAt) known = {diag[at], SlotMagnitude(target), -1.0, 0.0, at};
        ++li;
      }
      if (fills > 0 && !MergeFillins<W>(line, lower, fills, col, u, diagonalAt, known, update)) return false;
      continue;
    }
    for (; li < below; ++li) {
      const std::int32_t row = lower[li].pos;
      // A few steps along the column, then a binary search: a long column
      // (a supply rail's) is not walked through for every pivot. One with
      // an index of its keys reads the slot from it.
      if (line.keyed) {
        i = FindSlot(line, row, i);
      } else {
        for (int steps = 0; i < count && slots[i].pos < row; ++i)
          if (++steps == 8) {
            i = FindSlot(line, row, i);
            break;
          }
      }
      if (i >= count || slots[i].pos != row) {
        i = PlaceFillin(line, i, row, col);
        if (i < 0) return false;
        slots = line.slots;
        count = line.count;
      }
      SparseValueSlot<W>& target = slots[i++];
      if (counts && takes(lower[li].v)) update(target.v, lower[li].v, u);
      if (li == diagonalAt) known = {diag[at], SlotMagnitude(target), -1.0, 0.0, at};
    }
  }
  return true;
}

// Makes the fill-in of column col in row `row` (identities) and places it
// at slot `at` of the column (the first whose key is above it) or in a
// tombstone next to it. Returns the slot it took; -1 without memory.
template <int W>
std::int32_t SparseMatrix::PlaceFillin(SparseColumn<W>& line, std::int32_t at, int row, int col) {
  if (!ReserveColumnSlot(lineIndex->arena, line, &at)) {
    error = kErrOutOfMemory;
    return -1;
  }
  std::int32_t rowSlot = 0;
  SparseElement* e = NewActiveFillin(row, col, &rowSlot);
  if (!e) return -1;
  at = PlaceSlot(line, at, row, rowSlot);
  CountActiveFillin(lineIndex->rowPos[row], lineIndex->colPos[col]);
  return at;
}

// Makes the fill-ins noted in the line index's fillAt (their rows among
// the elements below the pivot, in order), updates each by its row's
// element below the pivot and u, and merges them into the column from its
// end, which moves each slot once. False without memory: the fill-ins
// made by then are in the column.
template <int W, typename Update>
bool SparseMatrix::MergeFillins(SparseColumn<W>& line, const SparseValueSlot<W>* lower, std::int32_t fills,
                                int col, const double* u, std::int32_t diagonalAt, SparseCandidate& known,
                                Update update) {
  SparseLineIndex* x = lineIndex;
  if (!ReserveColumnSlots(x->arena, line, fills)) {
    error = kErrOutOfMemory;
    return false;
  }
  const std::int32_t* fillAt = x->fillAt;
  SparseValueSlot<W>* made = x->Made<W>();
  std::int32_t count = 0;
  bool ok = true;
  for (; count < fills; ++count) {
    const SparseValueSlot<W>& l = lower[fillAt[count]];
    SparseValueSlot<W>& s = made[count];
    s = {};
    s.pos = l.pos;
    if (!NewActiveFillin(l.pos, col, &s.rowSlot)) {
      ok = false;
      break;
    }
    CountActiveFillin(x->rowPos[l.pos], x->colPos[col]);
    update(s.v, l.v, u);
  }
  SparseValueSlot<W>* slots = line.slots;
  std::int32_t from = line.count - 1;
  std::int32_t to = line.count + count - 1;
  for (std::int32_t k = count - 1; k >= 0; --k) {
    const std::int32_t key = made[k].pos;
    while (from >= 0 && slots[from].pos > key) slots[to--] = slots[from--];
    slots[to] = made[k];
    if (fillAt[k] == diagonalAt)
      known = {diag[x->colPos[col]], SlotMagnitude(made[k]), -1.0, 0.0, x->colPos[col]};
    --to;
  }
  line.count += count;
  if (line.keyed && count > 0) IndexKeysFrom(line, made[0].pos, to + 1);
  return ok;
}

template <int W>
SparseValueSlot<W>& SparseMatrix::ActiveSlot(const SparseElement* e) {
  SparseColumn<W>& line = lineIndex->Cols<W>()[e->col];
  return line.slots[FindSlot(line, e->row)];
}

void SparseMatrix::EliminateReal(SparseElement* pivot) {
  if (lineIndex->width == 1)
    EliminateRealWith<1>(pivot);
  else
    EliminateRealWith<2>(pivot);
}

template <int W>
void SparseMatrix::EliminateRealWith(SparseElement* pivot) {
  SparseValueSlot<W>& slot = ActiveSlot<W>(pivot);
  if (IsZeroOrNaN(slot.v[0])) {
    FailAtStep(lineIndex->rowPos[pivot->row]);
    return;
  }
  slot.v[0] = 1.0 / slot.v[0];
  WriteBack(slot, pivot);
  const double p = slot.v[0];
  const bool ok = ForEachTarget<W>(
      pivot,
      [p](double* u) {
        u[0] *= p;
        return std::fabs(u[0]) > kTiny;
      },
      [](const double* l) { return std::fabs(l[0]) > kTiny; },
      [](double* target, const double* l, const double* u) { target[0] -= l[0] * u[0]; });
  if (!ok) error = kErrOutOfMemory;
}

void SparseMatrix::EliminateComplex(SparseElement* pivot) {
  SparseValueSlot<2>& slot = ActiveSlot<2>(pivot);
  if (SlotMagnitude(slot) == 0 || std::isnan(slot.v[0]) || std::isnan(slot.v[1])) {
    FailAtStep(lineIndex->rowPos[pivot->row]);
    return;
  }
  ComplexReciprocal(slot.v[0], slot.v[1], &slot.v[0], &slot.v[1]);
  WriteBack(slot, pivot);
  const double pr = slot.v[0];
  const double pi = slot.v[1];
  const bool ok = ForEachTarget<2>(
      pivot,
      [pr, pi](double* u) {
        const double re = u[0] * pr - u[1] * pi;
        u[1] = u[0] * pi + u[1] * pr;
        u[0] = re;
        return true;
      },
      [](const double*) { return true; },
      [](double* target, const double* l, const double* u) {
        SubtractProduct(target[0], target[1], l[0], l[1], u[0], u[1]);
      });
  if (!ok) error = kErrOutOfMemory;
}

void SparseMatrix::WriteBackActive() {
  WithColumns(lineIndex, [this](const auto* cols) {
    for (int c = 1; c <= size; ++c)
      for (std::int32_t i = 0; i < cols[c].count; ++i)
        if (SlotLive(cols[c].slots[i]))
          WriteBack(cols[c].slots[i], SlotElement(lineIndex->rows, cols[c].slots[i]));
  });
}

// The counts of the lines the pivot's row and column cross, which the
// elimination step just gathered (in the order of their slots); the pivot
// column's elements also leave the active rows they lie in, their records
// getting their values (the elimination took the pivot row's out of the
// active columns).
void SparseMatrix::UpdateCounts() {
  const SparseLineIndex* x = lineIndex;
  // The counts first, then every changed product once: a position is most
  // often both a row below the pivot and a column right of it.
  auto update = [this, x](const auto* lower) {
    const SparseEntry* upper = x->upper;
    for (std::int32_t i = 0; i < x->lowerCount; ++i) {
      SparseSlot& inRow = x->rows[lower[i].pos].slots[lower[i].rowSlot];
      WriteBack(lower[i], inRow.e);
      inRow.e = LeftInRow(inRow.e);
      const int r = x->rowPos[lower[i].pos];
      if (--markowitzRow[r] == 0) ++singletons;
    }
    for (std::int32_t i = 0; i < x->upperCount; ++i) {
      ++x->aboveCount[upper[i].pos];
      const int c = x->colPos[upper[i].pos];
      if (--markowitzCol[c] == 0 && markowitzRow[c] != 0) ++singletons;
    }
    for (std::int32_t i = 0; i < x->lowerCount; ++i) SetProduct(x->rowPos[lower[i].pos]);
    for (std::int32_t i = 0; i < x->upperCount; ++i) {
      const int c = x->colPos[upper[i].pos];
      // Unchanged (set already as a row's, or the row is empty): the column's
      // candidate changed all the same.
      if (markowitzProduct[c] == CappedProduct(markowitzRow[c], markowitzCol[c]))
        NoteProductChange(x->searchMemo, c);
      else
        SetProduct(c);
    }
  };
  if (x->width == 1)
    update(x->lower1);
  else
    update(x->lower2);
}

int SparseMatrix::OrderAndFactor(double relative, double absolute) {
  BringRecordsUpToDate();
  error = 0;
  compactReady = 0;
  if (relative > 0 && relative <= 1) relThreshold = relative;
  if (absolute >= 0) absThreshold = absolute;
  if (!structureFixed) FixStructure();
  // The ordering's own arrays are given back when it ends; the work vector
  // comes then.
  MakeWorkVectors(false);
  if (error > 100) return error;

  lineIndex = BuildLineIndex(this);
  if (!lineIndex) {
    error = kErrOutOfMemory;
    return error;
  }
  const int code = OrderSteps();
  // An ordering stopped part way leaves values in the active columns alone.
  if (code != 0) WriteBackActive();
  if (code == 0 && error == 0) error = GetMathError();
  // The fixed structure for solves and refactorisations, and the factors
  // where the solve reads them (a failure sets the error).
  FinishStructure(code == 0 && error == 0);
  FreeLineIndex(lineIndex);
  lineIndex = nullptr;
  FreeOrderingVectors();
  // The work vector of the refactorisation and the solve comes once the
  // ordering's arrays are given back: the ordering never reads it, and it
  // holds the most memory of the run.
  if (EnsureIntermediate(complex != 0)) {
    workVectorsReady = 1;
  } else {
    workVectorsReady = 0;
    needsOrdering = 1;
    factored = 0;
    return error;
  }
  if (code > 100) {
    // The values are partly eliminated: the next attempt orders anew.
    needsOrdering = 1;
    factored = 0;
    return code;
  }
  if (error != 0) {
    needsOrdering = 1;
    factored = 0;
  } else {
    needsOrdering = 0;
    factored = 1;
    // Handles are rarely asked for once the structure is ordered: the table
    // is made again when one is.
    DropHandles();
  }
  return error;
}

}  // namespace orvx
