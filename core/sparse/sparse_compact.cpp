// The compact form of the factored matrix and the factorisations over it.
// After the first factorisation has fixed the order, the elements are laid
// out by column (and the upper rows again by row), and every later
// factorisation, real or complex, runs over those arrays in the fixed order,
// creating nothing.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/errors/fp_guard.h"
#include "core/mem/mem.h"
#include "core/sparse/sparse_lines.h"
#include "core/sparse/sparse_matrix.h"
#include "core/sparse/sparse_numbers.h"

namespace orvx {

using namespace sparse_numbers;

namespace {

// Byte offsets of the compact arrays in their block: the arrays of one
// entry per equation first (their place depends on the size alone), the
// values last.
struct CompactLayout {
  std::size_t colStart, colDiag, rowStart, rowSlot, rowNext;
  std::size_t colRows, valueSlot, rowCols, lowerPlain, upperPlain;
  std::size_t colValues, rowValues, total;
};

CompactLayout LayOutCompact(int n, std::size_t entries, std::size_t upper, int width) {
  const std::size_t n2 = static_cast<std::size_t>(n) + 2;
  const std::size_t index = sizeof(std::int32_t);
  CompactLayout l{};
  std::size_t at = 0;
  auto take = [&at](std::size_t bytes) {
    const std::size_t offset = at;
    at += bytes;
    return offset;
  };
  l.colStart = take(n2 * index);
  l.colDiag = take(n2 * index);
  l.rowStart = take(n2 * index);
  l.rowSlot = take(n2 * index);
  l.rowNext = take(n2 * index);
  l.colRows = take(std::max<std::size_t>(entries, 1) * index);
  l.valueSlot = take(std::max<std::size_t>(entries, 1) * index);
  l.rowCols = take(std::max<std::size_t>(upper, 1) * index);
  l.lowerPlain = take(n2);
  l.upperPlain = take(n2);
  at = (at + 15) / 16 * 16;
  const std::size_t value = static_cast<std::size_t>(width) * sizeof(double);
  l.colValues = take(std::max<std::size_t>(entries, 1) * value);
  l.rowValues = take(std::max<std::size_t>(upper, 1) * value);
  l.total = at;
  return l;
}

// One entry of the row-ordered pass of the finish: the column of a record
// and its place in the pools' order.
struct RecordInRow {
  std::int32_t col;
  std::int32_t record;
};

}  // namespace

// Gives every record the positions of its row and column, links the column
// lists afresh, sorted, and (with compact) builds the fixed structure of
// the solve and the refactorisation. The line arrays' block, read no more,
// becomes the compact block: its pages are in use already, where a fresh
// block would be taken from the system page by page. After a whole
// ordering the rows' arrays give the structure (FinishFromLines); else two
// counting sorts over the records, in the order they lie in memory: by
// row, then stably by column, which leaves every column sorted by row; the
// sorts' scratch lies where the values go later, and with compact the
// finish leaves the factors there. False without memory (the lists are
// linked all the same).
bool SparseMatrix::FinishStructure(bool compact) {
  const int n = size;
  SparseLineIndex* x = lineIndex;
  const std::size_t n2 = static_cast<std::size_t>(n) + 2;
  void* block = x->block;
  std::size_t blockBytes = x->blockBytes;
  x->block = nullptr;
  x->blockBytes = 0;
  if (compact && block) {
    const int done = FinishFromLines(&block, &blockBytes);
    if (done != 0) return done > 0;
  }
  // The counts go where colStart and rowNext will be.
  const CompactLayout front = LayOutCompact(n, 0, 0, 1);
  if (block && blockBytes < front.colRows) {
    void* grown = MyRealloc(block, front.colRows);
    if (!grown) std::free(block);
    block = grown;
  }
  std::int32_t* colCount = nullptr;
  std::int32_t* rowCount = nullptr;
  if (block) {
    colCount = reinterpret_cast<std::int32_t*>(static_cast<char*>(block) + front.colStart);
    rowCount = reinterpret_cast<std::int32_t*>(static_cast<char*>(block) + front.rowNext);
    std::fill(colCount, colCount + n2, 0);
    std::fill(rowCount, rowCount + n2, 0);
  }
  std::size_t count = 0;
  std::size_t upper = 0;
  ForEachRecord([&](SparseElement& e) {
    e.row = x->rowPos[e.row];
    e.col = x->colPos[e.col];
    ++count;
    if (e.row < e.col) ++upper;
    if (colCount) {
      ++colCount[e.col + 1];
      ++rowCount[e.row + 1];
    }
  });
  if (!block || !AllocateCompact(count, upper, complex ? 2 : 1, block)) {
    // Without the arrays the lists are linked from the records one by one.
    LinkRecordsSlowly();
    error = kErrOutOfMemory;
    return false;
  }
  // colStart[c] and rowNext[r] are now the first entry of column c and of
  // row r (every entry).
  for (int i = 1; i <= n; ++i) {
    colStart[i + 1] += colStart[i];
    rowNext[i + 1] += rowNext[i];
  }
  auto* inRow = reinterpret_cast<RecordInRow*>(colValues);
  std::int32_t k = 0;
  ForEachRecord([&](const SparseElement& e) { inRow[rowNext[e.row]++] = {e.col, k++}; });
  // rowNext[r] is now the end of row r, the start of row r + 1; rowSlot is
  // the next free entry of every column.
  std::int32_t* colNext = rowSlot;
  for (int c = 1; c <= n; ++c) {
    colNext[c] = colStart[c];
    colDiag[c] = -1;
  }
  std::int32_t from = 0;
  for (int r = 1; r <= n; ++r) {
    const std::int32_t end = rowNext[r];
    for (std::int32_t j = from; j < end; ++j) {
      const RecordInRow entry = inRow[j];
      const std::int32_t p = colNext[entry.col]++;
      colRows[p] = r;
      valueSlot[entry.record] = p;
      if (entry.col == r) colDiag[r] = p;
    }
    from = end;
  }
  // The record of every entry, in column order, where the values go later.
  auto* atSlot = reinterpret_cast<SparseElement**>(colValues);
  k = 0;
  ForEachRecord([&](SparseElement& e) { atSlot[valueSlot[k++]] = &e; });
  // The lists are linked from the last entry back, and with compact every
  // entry's value replaces its record's address, which is read by then (a
  // complex pair covers the addresses of two later entries).
  for (int i = 0; i <= n; ++i) firstInCol[i] = nullptr;
  auto* pairs = reinterpret_cast<SparseComplex*>(colValues);
  for (int c = n; c >= 1; --c) {
    SparseElement* next = nullptr;
    for (std::int32_t p = colStart[c + 1] - 1; p >= colStart[c]; --p) {
      SparseElement* e = atSlot[p];
      e->nextInCol = next;
      next = e;
      if (!compact) continue;
      if (complex)
        pairs[p] = {e->re, e->im};
      else
        colValues[p] = e->re;
    }
    firstInCol[c] = next;
  }
  if (!compact) {
    FreeCompact();
    return true;
  }
  valuesComplex = complex ? 1 : 0;
  // The step counts may be what sent the finish here: the rows' lengths and
  // the diagonals' places are counted again from the columns as sorted (the
  // ordering's counts are not read after the finish).
  for (int i = 1; i <= n; ++i) markowitzRow[i] = markowitzCol[i] = 0;
  for (int c = 1; c <= n; ++c)
    for (std::int32_t p = colStart[c]; p < colStart[c + 1]; ++p) {
      const int r = colRows[p];
      if (r < c)
        ++markowitzRow[r];
      else if (r > c)
        ++markowitzCol[c];
    }
  FinishUpperRows();
  return true;
}

void SparseMatrix::LinkRecordsSlowly() {
  const int n = size;
  for (int i = 0; i <= n; ++i) firstInCol[i] = nullptr;
  ForEachRecord([this](SparseElement& e) {
    e.nextInCol = firstInCol[e.col];
    firstInCol[e.col] = &e;
  });
  columnsUnsorted = 1;
  SortColumns();
}

int SparseMatrix::OrderSteps() {
  CountRowsAndColumns(1);
  ComputeProducts(1);
  for (int k = 1; k <= size; ++k) {
    SparseElement* pivot = SelectPivot(k);
    if (!pivot) FailAtStep(k);
    if (pivot) {
      BringPivotToStep(pivot, k);
      if (complex)
        EliminateComplex(pivot);
      else
        EliminateReal(pivot);
    }
    if (error > 100) return error;
    UpdateCounts();
  }
  return 0;
}

bool SparseMatrix::ReadyToRefactor() {
  if (!compactReady && !BuildCompact()) return false;
  if (!columnModesChosen) ChooseColumnModes();
  return columnModesChosen != 0;
}

int SparseMatrix::Factor() {
  SyncElements();
  if (needsOrdering || !workVectorsReady) return OrderAndFactor(0, 0);
  if (!ReadyToRefactor()) return error;
  return complex ? FactorComplex() : FactorReal();
}

int SparseMatrix::FactorAndSolveComplex(const double* rhs, double* solution) {
  complex = 1;
  SyncElements();
  if (needsOrdering || !workVectorsReady) {
    const int code = OrderAndFactor(0, 0);
    if (code == 0) SolveComplex(rhs, solution);
    return code;
  }
  return ReadyToRefactor() ? FactorComplex(rhs, solution) : error;
}

void SparseMatrix::FreeCompact() {
  SyncElements();
  DropSchedule();
  std::free(compactBlock);
  compactBlock = nullptr;
  colStart = colDiag = colRows = valueSlot = rowStart = rowCols = rowSlot = rowNext = nullptr;
  lowerPlain = upperPlain = nullptr;
  colValues = rowValues = nullptr;
  valuesWidth = 0;
  compactReady = 0;
}

namespace {
template <typename T>
T* At(void* block, std::size_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(block) + offset);
}

// Points the matrix's compact arrays into block b, laid out as l, with
// width doubles per value.
void PointIntoCompact(SparseMatrix* m, void* b, const CompactLayout& l, int width) {
  m->compactBlock = b;
  m->colStart = At<std::int32_t>(b, l.colStart);
  m->colDiag = At<std::int32_t>(b, l.colDiag);
  m->rowStart = At<std::int32_t>(b, l.rowStart);
  m->rowSlot = At<std::int32_t>(b, l.rowSlot);
  m->rowNext = At<std::int32_t>(b, l.rowNext);
  m->colRows = At<std::int32_t>(b, l.colRows);
  m->valueSlot = At<std::int32_t>(b, l.valueSlot);
  m->rowCols = At<std::int32_t>(b, l.rowCols);
  m->lowerPlain = At<std::uint8_t>(b, l.lowerPlain);
  m->upperPlain = At<std::uint8_t>(b, l.upperPlain);
  m->colValues = At<double>(b, l.colValues);
  m->rowValues = At<double>(b, l.rowValues);
  m->valuesWidth = width;
}

}  // namespace

bool SparseMatrix::AllocateCompact(std::size_t entries, std::size_t upper, int width, void* block) {
  FreeCompact();
  const CompactLayout l = LayOutCompact(size, entries, upper, width);
  void* b = block ? MyRealloc(block, l.total) : MyMalloc(l.total);
  if (!b) {
    std::free(block);
    error = kErrOutOfMemory;
    return false;
  }
  PointIntoCompact(this, b, l, width);
  // Nothing counts as plain until factors have been looked at.
  const std::size_t n2 = static_cast<std::size_t>(size) + 2;
  std::fill(lowerPlain, lowerPlain + n2, std::uint8_t{0});
  std::fill(upperPlain, upperPlain + n2, std::uint8_t{0});
  return true;
}

// The finish of an ordering that went through every step, from the line
// arrays. Every row's array then holds every entry of its row: active
// those right of the diagonal and the diagonal, marked those that left with
// their column. A walk of the rows from the last position up places every
// entry of a column in row order and links each column's list, with no
// sort of the records and no read of the columns. Its writes before the
// values' arrays lie below the rows' shares of the block, which the walk
// reads; a block too small for them grows first (*blockAt and *bytesAt
// say where it went). 1 when done; 0 when not taken (the arrays disagree
// with the records, or no memory to grow the block or move rows), with
// nothing changed; -1 without memory (the block is freed, the lists are
// linked). Both 1 and -1 give the line index back (lineIndex is null).
int SparseMatrix::FinishFromLines(void** blockAt, std::size_t* bytesAt) {
  const int n = size;
  SparseLineIndex* x = lineIndex;
  const int width = complex ? 2 : 1;
  const CompactLayout front = LayOutCompact(n, 0, 0, width);
  // Every entry is the diagonal of a step, or was right of it (in the
  // step's row count) or below it (in its column count); every row's array
  // holds every entry of its row (counted in the same walk).
  SparseLine* rows = x->rows;
  std::size_t count = static_cast<std::size_t>(n);
  std::size_t upper = 0;
  std::size_t rowEntries = 0;
  for (int i = 1; i <= n; ++i) {
    upper += static_cast<std::size_t>(markowitzRow[i]);
    count += static_cast<std::size_t>(markowitzCol[i]);
    rowEntries += static_cast<std::size_t>(rows[i].count);
  }
  count += upper;
  if (count != static_cast<std::size_t>(elementCount) + static_cast<std::size_t>(fillinCount) ||
      rowEntries != count || (n > 0 && !x->aboveCount))
    return 0;
  // The rows' shares in the block that lie below the end of colRows (a
  // matrix that fills in much) move to a scratch block of their own first.
  // A mesh of a hundred thousand nodes ends with some fifteen entries for
  // every one it started with, more than its whole block holds: the block
  // grows, the rows' shares in it going along.
  void* block = *blockAt;
  std::size_t blockBytes = *bytesAt;
  const std::size_t needed = front.colRows + count * sizeof(std::int32_t);
  if (needed > blockBytes) {
    const auto was = reinterpret_cast<std::uintptr_t>(block);
    void* grown = MyRealloc(block, needed);
    if (!grown) return 0;
    for (int r = 1; r <= n; ++r) {
      if (rows[r].own) continue;
      const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(rows[r].slots) - was;
      rows[r].slots = reinterpret_cast<SparseSlot*>(static_cast<char*>(grown) + at);
    }
    *blockAt = block = grown;
    *bytesAt = blockBytes = needed;
  }
  char* b = static_cast<char*>(block);
  std::size_t moveFrom = blockBytes;
  std::size_t moveTo = 0;
  for (int r = 1; r <= n; ++r) {
    if (rows[r].own != kInShare) continue;
    const auto at = static_cast<std::size_t>(reinterpret_cast<char*>(rows[r].slots) - b);
    if (at >= needed) break;  // the shares lie in the order of the rows
    moveFrom = std::min(moveFrom, at);
    moveTo = at + static_cast<std::size_t>(rows[r].capacity) * sizeof(SparseSlot);
  }
  char* moved = nullptr;
  if (moveTo > moveFrom) {
    moved = static_cast<char*>(MyMalloc(moveTo - moveFrom));
    if (!moved) return 0;
    std::memcpy(moved, b + moveFrom, moveTo - moveFrom);
    for (int r = 1; r <= n; ++r) {
      if (rows[r].own != kInShare) continue;
      const auto at = static_cast<std::size_t>(reinterpret_cast<char*>(rows[r].slots) - b);
      if (at >= moveTo) break;
      rows[r].slots = reinterpret_cast<SparseSlot*>(moved + (at - moveFrom));
    }
  }
  // Only the walks below read the moved rows.
  struct FreeMoved {
    char* block;
    ~FreeMoved() { std::free(block); }
  } freeMoved{moved};
  // The end of every column in column order (the entries of the columns up
  // to it): a column holds its entries right of the steps before it, its
  // diagonal and its entries below.
  const std::int32_t* colPos = x->colPos;
  const std::int32_t* colAt = x->colAt;
  const std::int32_t* aboveCount = x->aboveCount;
  auto* starts = reinterpret_cast<std::int32_t*>(b + front.colStart);
  SparseElement** first = firstInCol;
  first[0] = nullptr;
  starts[0] = 0;
  std::int32_t end = 0;
  for (int c = 1; c <= n; ++c) {
    end += aboveCount[colAt[c]] + 1 + markowitzCol[c];
    starts[c] = end;
    first[c] = nullptr;
  }
  if (static_cast<std::size_t>(end) != count) return 0;
  starts[n + 1] = end;
  // Every column is filled from its end, the rows taken from the last up,
  // which leaves starts[c] at the start of column c; each record keeps its
  // entry's place in column order in its row until the records are read
  // in their order.
  auto* rowOf = reinterpret_cast<std::int32_t*>(b + front.colRows);
  const std::int32_t* rowAt = x->rowAt;
  for (int r = n; r >= 1; --r) {
    const SparseSlot* slots = rows[rowAt[r]].slots;
    const std::int32_t used = rows[rowAt[r]].count;
    for (std::int32_t i = 0; i < used; ++i) {
      SparseElement* e = ElementInRow(slots[i]);
      const int c = colPos[e->col];
      const std::int32_t p = --starts[c];
      rowOf[p] = r;
      e->nextInCol = first[c];
      first[c] = e;
      e->row = p;
      e->col = c;
    }
  }
  // Nothing reads the lines from here on: they go back before the block
  // grows to the factors' size, which would else be taken on top of them
  // at the ordering's peak.
  FreeLineIndex(x);
  lineIndex = nullptr;
  std::free(moved);
  freeMoved.block = nullptr;
  FreeCompact();
  const CompactLayout l = LayOutCompact(n, count, upper, width);
  void* grown = MyRealloc(block, l.total);
  if (!grown) {
    ForEachRecord([rowOf](SparseElement& e) { e.row = rowOf[e.row]; });
    std::free(block);
    error = kErrOutOfMemory;
    return -1;
  }
  PointIntoCompact(this, grown, l, width);
  std::int32_t k = 0;
  if (complex) {
    auto* pairs = reinterpret_cast<SparseComplex*>(colValues);
    ForEachRecord([&](SparseElement& e) {
      const std::int32_t p = e.row;
      e.row = colRows[p];
      valueSlot[k++] = p;
      pairs[p] = {e.re, e.im};
    });
  } else {
    ForEachRecord([&](SparseElement& e) {
      const std::int32_t p = e.row;
      e.row = colRows[p];
      valueSlot[k++] = p;
      colValues[p] = e.re;
    });
  }
  valuesComplex = complex ? 1 : 0;
  FinishUpperRows();
  return 1;
}

// The entries right of the diagonal by row with their factors, after a
// whole ordering (the columns in colStart, colRows and colValues): a pass
// over the columns in order leaves every row sorted by column. The step
// counts give every row's length and the place of every diagonal: the
// entries of column c below its diagonal are those its step eliminated.
// For real factors it also marks the plain rows and columns.
void SparseMatrix::FinishUpperRows() {
  DropSchedule();
  const int n = size;
  // rowStart[r + 1] is the next free slot of row r until the pass is done,
  // and then the start of row r + 1. A row of real factors is plain until
  // one of its factors is not above the limit; complex factors mark none.
  const std::uint8_t plain = valuesComplex ? 0 : 1;
  rowStart[1] = 0;
  std::int32_t at = 0;
  for (int r = 1; r <= n; ++r) {
    rowStart[r + 1] = at;
    at += markowitzRow[r];
    upperPlain[r] = plain;
    lowerPlain[r] = 0;
  }
  upperPlain[0] = upperPlain[n + 1] = lowerPlain[0] = lowerPlain[n + 1] = 0;
  if (valuesComplex) {
    const auto* v = reinterpret_cast<const SparseComplex*>(colValues);
    auto* u = reinterpret_cast<SparseComplex*>(rowValues);
    for (int c = 1; c <= n; ++c) {
      const std::int32_t d = colStart[c + 1] - 1 - markowitzCol[c];
      colDiag[c] = d;
      for (std::int32_t q = colStart[c]; q < d; ++q) {
        const std::int32_t p = rowStart[colRows[q] + 1]++;
        rowCols[p] = c;
        u[p] = v[q];
      }
    }
  } else {
    const double* v = colValues;
    double* u = rowValues;
    for (int c = 1; c <= n; ++c) {
      const std::int32_t d = colStart[c + 1] - 1 - markowitzCol[c];
      colDiag[c] = d;
      for (std::int32_t q = colStart[c]; q < d; ++q) {
        const int r = colRows[q];
        const std::int32_t p = rowStart[r + 1]++;
        rowCols[p] = c;
        u[p] = v[q];
        if (!(std::fabs(v[q]) > kTiny)) upperPlain[r] = 0;
      }
      std::uint8_t level = 2;
      for (std::int32_t q = d + 1; q < colStart[c + 1]; ++q) level = std::min(level, PlainLevel(v[q]));
      lowerPlain[c] = level;
    }
  }
  compactReady = 1;
}

void SparseMatrix::BuildUpperRows() {
  DropSchedule();
  const int n = size;
  // The entries right of the diagonal by row: a count per row, then a pass
  // over the columns in order leaves every row sorted by column.
  std::int32_t* next = rowSlot;  // scratch: the next free slot of every row
  for (int r = 0; r <= n + 1; ++r) next[r] = 0;
  for (int c = 1; c <= n; ++c)
    for (std::int32_t q = colStart[c]; q < colStart[c + 1] && colRows[q] < c; ++q) ++next[colRows[q]];
  std::int32_t upper = 0;
  for (int r = 1; r <= n; ++r) {
    rowStart[r] = upper;
    upper += next[r];
  }
  rowStart[n + 1] = upper;
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  for (int c = 1; c <= n; ++c)
    for (std::int32_t q = colStart[c]; q < colStart[c + 1] && colRows[q] < c; ++q)
      rowCols[next[colRows[q]]++] = c;
  compactReady = 1;
}

bool SparseMatrix::BuildCompact() {
  const int n = size;
  std::size_t count = 0;
  std::size_t upper = 0;
  for (int c = 1; c <= n; ++c)
    for (const SparseElement* e = firstInCol[c]; e; e = e->nextInCol) {
      ++count;
      if (e->row < c) ++upper;
    }
  if (!AllocateCompact(count, upper, complex ? 2 : 1)) return false;
  std::int32_t p = 0;
  for (int c = 1; c <= n; ++c) {
    colStart[c] = p;
    colDiag[c] = -1;
    for (SparseElement* e = firstInCol[c]; e; e = e->nextInCol, ++p) {
      if (e == diag[c]) colDiag[c] = p;
      colRows[p] = e->row;
    }
  }
  colStart[n + 1] = p;
  // Every record in the pools' used parts is in the structure, at the
  // (row, column) it carries; columns are sorted by row.
  std::int32_t k = 0;
  bool mapped = true;
  ForEachRecord([&](SparseElement& e) {
    const std::int32_t* first = colRows + colStart[e.col];
    const std::int32_t* last = colRows + colStart[e.col + 1];
    const std::int32_t* at = std::lower_bound(first, last, e.row);
    if (at == last || *at != e.row || k == p) {
      mapped = false;
      return;
    }
    valueSlot[k++] = static_cast<std::int32_t>(at - colRows);
  });
  if (!mapped || k != p) {
    // Cannot happen while the pools and the lists agree; a fresh ordering
    // rebuilds both.
    FreeCompact();
    needsOrdering = 1;
    error = kErrSingularMatrix;
    return false;
  }
  BuildUpperRows();
  return true;
}

// The values live in colValues, in column order, so that the columns read
// again and again are read from contiguous memory. A wider value type
// extends the compact block, where the values lie last.
bool SparseMatrix::AllocateValues(int width) {
  if (!compactBlock) return false;
  if (valuesWidth >= width) return true;
  const std::size_t entries = static_cast<std::size_t>(colStart[size + 1]);
  const std::size_t upper = static_cast<std::size_t>(rowStart[size + 1]);
  const CompactLayout l = LayOutCompact(size, entries, upper, width);
  void* b = MyRealloc(compactBlock, l.total);
  if (!b) {
    error = kErrOutOfMemory;
    return false;
  }
  PointIntoCompact(this, b, l, width);
  return true;
}

std::uint8_t SparseMatrix::LowerColumnPlain(int k) const {
  std::uint8_t level = 2;
  for (std::int32_t p = colDiag[k] + 1, end = colStart[k + 1]; p < end; ++p)
    level = std::min(level, PlainLevel(colValues[p]));
  return level;
}

void SparseMatrix::GatherValues(bool withImaginary, double* into) {
  const std::int32_t* slot = valueSlot;
  double* const values = into ? into : colValues;
  valuesComplex = withImaginary ? 1 : 0;
  // Fill-ins a clear left alone are zeros (the part a real clear kept is
  // not read).
  const bool zeroFillins = fillinsToClear == 2 || (fillinsToClear == 1 && !withImaginary);
  const std::int32_t* fillinSlots = slot + elementCount;
  const std::int32_t* end = slot + colStart[size + 1];
  if (withImaginary) {
    auto* c = reinterpret_cast<SparseComplex*>(values);
    auto gather = [&c, &slot](const SparseElement& e) { c[*slot++] = {e.re, e.im}; };
    ForEachElementRecord(gather);
    if (zeroFillins) {
      for (const std::int32_t* k = fillinSlots; k < end; ++k) c[*k] = {0.0, 0.0};
    } else {
      if (fillinsToClear) ClearFillins();  // the imaginary parts were kept
      ForEachFillinRecord(gather);
    }
  } else {
    double* v = values;
    auto gather = [&v, &slot](const SparseElement& e) { v[*slot++] = e.re; };
    ForEachElementRecord(gather);
    if (zeroFillins) {
      for (const std::int32_t* k = fillinSlots; k < end; ++k) v[*k] = 0.0;
    } else {
      ForEachFillinRecord(gather);
    }
  }
}

void SparseMatrix::ClearFillins() {
  if (!fillinsToClear) return;
  if (fillinsToClear == 2)
    ForEachFillinRecord([](SparseElement& e) { e.re = e.im = 0; });
  else
    ForEachFillinRecord([](SparseElement& e) { e.re = 0; });
  fillinsToClear = 0;
}

void SparseMatrix::BringRecordsUpToDate() {
  SyncElements();
  ClearFillins();
}

bool SparseMatrix::IsFillin(const SparseElement* e) {
  // The fill-in blocks by address, made again when blocks were added.
  if (fillinBlocksSorted != fillinBlockCount) {
    std::free(fillinBlocksByAddress);
    fillinBlocksByAddress = static_cast<SparseFillinBlock*>(MyMalloc(
        std::max<std::size_t>(static_cast<std::size_t>(fillinBlockCount), 1) * sizeof(SparseFillinBlock)));
    fillinBlocksSorted = 0;
    if (!fillinBlocksByAddress) return true;  // taken for one: only slower
    std::int32_t count = 0;
    for (const SparseFillinBlock* b = firstFillinBlock; b && count < fillinBlockCount; b = b->next)
      fillinBlocksByAddress[count++] = *b;
    std::sort(fillinBlocksByAddress, fillinBlocksByAddress + count,
              [](const SparseFillinBlock& x, const SparseFillinBlock& y) {
                return std::less<const SparseElement*>()(x.first, y.first);
              });
    fillinBlocksSorted = count;
  }
  const SparseFillinBlock* begin = fillinBlocksByAddress;
  const SparseFillinBlock* end = begin + fillinBlocksSorted;
  const SparseFillinBlock* after =
      std::upper_bound(begin, end, e, [](const SparseElement* x, const SparseFillinBlock& b) {
        return std::less<const SparseElement*>()(x, b.first);
      });
  if (after == begin) return false;
  const SparseFillinBlock& b = after[-1];
  return !std::less<const SparseElement*>()(e, b.first) &&
         std::less<const SparseElement*>()(e, b.first + b.count);
}

void SparseMatrix::NoteHandedOut(const SparseElement* e) {
  if (!fillinHandedOut && fillinBlockCount > 0 && IsFillin(e)) fillinHandedOut = 1;
}

void SparseMatrix::ScatterValues(bool withImaginary) {
  const std::int32_t* slot = valueSlot;
  if (withImaginary) {
    const auto* c = reinterpret_cast<const SparseComplex*>(colValues);
    ForEachRecord([&c, &slot](SparseElement& e) {
      e.re = c[*slot].re;
      e.im = c[*slot++].im;
    });
  } else {
    const double* v = colValues;
    ForEachRecord([&v, &slot](SparseElement& e) { e.re = v[*slot++]; });
  }
}

void SparseMatrix::SyncElements() {
  if (!factorsInValuesOnly) return;
  factorsInValuesOnly = 0;
  if (!colValues || !valueSlot) return;
  ClearFillins();  // what a real copy leaves (the imaginary parts) must read zero
  ScatterValues(valuesComplex != 0);
}

// A refactorisation gathers the loaded values into colValues and leaves the
// factors there (also after a failure, partly eliminated as ever): the
// element records are brought up to date only when the solver reads them
// again.
int SparseMatrix::FactorReal() {
  const int n = size;
  if (n >= 1) {
    SparseElement* first = diag[1];
    if (!first || IsZeroOrNaN(first->re)) return FailAtStep(1);
  }
  if (!AllocateValues(1)) return error;
  GatherValues(false);
  factorsInValuesOnly = 1;
  double* v = colValues;
  if (scheduleState == 0) MakeSchedule();
  const int code = scheduleState == 1 ? FactorRealScheduled()
                                      : FactorRealWith([v](std::int32_t p) -> double& { return v[p]; });
  if (code != 0) {
    // The columns not reached keep the values of the last factorisation:
    // none counts as plain.
    std::fill(lowerPlain, lowerPlain + size + 2, std::uint8_t{0});
    std::fill(upperPlain, upperPlain + size + 2, std::uint8_t{0});
    return code;
  }
  factored = 1;
  error = 0;
  return 0;
}

template <typename Value>
int SparseMatrix::FactorRealWith(Value value) {
  const int n = size;
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  // Every factor right of the diagonal is final once its column is done
  // with it: it goes to its row's copy at once, and a row is plain until
  // one of its factors is not above the limit.
  std::int32_t* next = rowNext;
  double* u = rowValues;
  for (int r = 1; r <= n; ++r) {
    next[r] = rowStart[r];
    upperPlain[r] = 1;
  }
  auto toRow = [next, u, this](int r, double x) {
    u[next[r]++] = x;
    if (!(std::fabs(x) > kTiny)) upperPlain[r] = 0;
  };
  if (n >= 1) {
    value(dpos[1]) = 1.0 / value(dpos[1]);
    lowerPlain[1] = LowerColumnPlain(1);
  }
  for (int k = 2; k <= n; ++k) {
    if (!diag[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    double pivot;
    if (doRealDirect[k]) {
      // Dense scatter of the column, updated by every earlier column it
      // names above the diagonal, then gathered back. The work vector's
      // pairs serve as plain doubles: half the memory to touch.
      double* w = reinterpret_cast<double*>(intermediate);
      for (int p = begin; p < end; ++p) w[rows[p]] = value(p);
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const double m = w[r] * value(dpos[r]);
        value(p) = m;
        toRow(r, m);
        if (!(std::fabs(m) > kTiny)) continue;
        if (lowerPlain[r]) {  // every l passes the test below
          for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) w[rows[q]] -= m * value(q);
          continue;
        }
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const double l = value(q);
          if (std::fabs(l) > kTiny) w[rows[q]] -= m * l;
        }
      }
      std::uint8_t plain = 2;  // every l strictly between the magnitude limits
      for (int p = dk + 1; p < end; ++p) {
        const double l = w[rows[p]];
        value(p) = l;
        plain = std::min(plain, PlainLevel(l));
      }
      lowerPlain[k] = plain;
      pivot = w[k];
    } else {
      // Indirect: a table of the column's entries by row.
      std::int32_t* at = rowSlot;
      for (int p = begin; p < end; ++p) at[rows[p]] = p;
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const double dr = value(dpos[r]);
        double m = 0;
        if (std::fabs(dr) > kTiny && std::fabs(value(p)) > kTiny) {
          value(p) *= dr;
          m = value(p);
        } else {
          value(p) = 0;
        }
        toRow(r, value(p));
        if (lowerPlain[r] == 2) {  // every l is its own limited value
          for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) value(at[rows[q]]) -= value(q) * m;
          continue;
        }
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q)
          value(at[rows[q]]) -= Limited(value(q)) * m;
      }
      pivot = value(dk);
      std::uint8_t plain = 2;
      for (int p = dk + 1; p < end; ++p) plain = std::min(plain, PlainLevel(value(p)));
      lowerPlain[k] = plain;
    }
    if (IsZeroOrNaN(pivot)) return FailAtStep(k);
    value(dk) = 1.0 / pivot;
  }
  return 0;
}

void SparseMatrix::DropSchedule() {
  std::free(laneBlock);
  laneBlock = nullptr;
  std::free(updateSteps);
  updateSteps = nullptr;
  updateTargets = nullptr;
  scheduleState = 0;
}

// Updates beyond this many per entry of the matrix are not scheduled: a
// matrix with much fill-in (a large mesh) would hold several times its own
// size in addresses, and is refactored rarely.
constexpr std::size_t kScheduledUpdatesPerEntry = 2;

bool SparseMatrix::MakeSchedule() {
  DropSchedule();
  scheduleState = -1;
  const int n = size;
  if (n < 1 || !compactReady) return false;
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  std::size_t upper = 0;
  std::size_t updates = 0;
  for (int k = 1; k <= n; ++k)
    if (dpos[k] < start[k] || dpos[k] >= start[k + 1]) return false;  // a column without its diagonal
  for (int k = 1; k <= n; ++k)
    for (std::int32_t p = start[k]; p < dpos[k]; ++p) {
      const int r = rows[p];
      if (r < 1 || r > n) return false;
      ++upper;
      updates += static_cast<std::size_t>(start[r + 1] - dpos[r] - 1);
    }
  const std::size_t entries = static_cast<std::size_t>(start[n + 1]);
  if (upper != static_cast<std::size_t>(rowStart[n + 1]) || updates > kScheduledUpdatesPerEntry * entries)
    return false;
  // The steps first (their alignment), then the targets.
  const std::size_t bytes = upper * sizeof(SparseUpdateStep) + updates * sizeof(std::int32_t);
  auto* block = static_cast<SparseUpdateStep*>(MyMalloc(std::max<std::size_t>(bytes, 1)));
  if (!block) return false;  // only slower
  SparseUpdateStep* step = block;
  auto* const targets = reinterpret_cast<std::int32_t*>(block + upper);
  std::int32_t* target = targets;
  // Every row's copy fills in column order; every update's target is the
  // entry of its row in the column being factored, which a complete
  // structure has (else the tables would be the way).
  std::int32_t* next = rowNext;
  std::int32_t* at = rowSlot;
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  for (int k = 1; k <= n; ++k) {
    const std::int32_t begin = start[k];
    const std::int32_t end = start[k + 1];
    for (std::int32_t p = begin; p < end; ++p) at[rows[p]] = p;
    for (std::int32_t p = begin; p < dpos[k]; ++p) {
      const int r = rows[p];
      bool found = next[r] < rowStart[r + 1];
      *step++ = {dpos[r], start[r + 1] - dpos[r] - 1, r, next[r]++};
      for (std::int32_t q = dpos[r] + 1, qend = start[r + 1]; found && q < qend; ++q) {
        const int row = rows[q];
        const std::int32_t t = row >= 1 && row <= n ? at[row] : -1;
        found = t >= begin && t < end && rows[t] == row;
        *target++ = t;
      }
      if (!found) {
        std::free(block);
        return false;
      }
    }
  }
  updateSteps = block;
  updateTargets = targets;
  scheduleState = 1;
  return true;
}

// FactorRealWith's operations, with every column updated in place: the
// direct columns' dense work vector and the indirect columns' table of
// rows give way to the schedule's targets, which are the same entries, and
// each factor's row, pivot and pivot column come from its step instead of
// the structure's arrays.
int SparseMatrix::FactorRealScheduled() {
  const int n = size;
  double* v = colValues;
  double* u = rowValues;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  const SparseUpdateStep* step = updateSteps;
  const std::int32_t* target = updateTargets;
  // The marks are bytes, which may alias anything: through locals, storing
  // one does not make every member be read again.
  SparseElement* const* const pivots = diag;
  const std::uint8_t* const direct = doRealDirect;
  std::uint8_t* const lowerMarks = lowerPlain;
  std::uint8_t* const upperMarks = upperPlain;
  std::fill(upperMarks + 1, upperMarks + n + 1, std::uint8_t{1});
  v[dpos[1]] = 1.0 / v[dpos[1]];
  lowerMarks[1] = LowerColumnPlain(1);
  for (int k = 2; k <= n; ++k) {
    if (!pivots[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    if (direct[k]) {
      for (int p = begin; p < dk; ++p, ++step) {
        const SparseUpdateStep s = *step;
        const double m = v[p] * v[s.pivotAt];
        v[p] = m;
        u[s.rowSlot] = m;
        const double* l = v + s.pivotAt + 1;
        const std::int32_t* t = target;
        target += s.count;
        if (!(std::fabs(m) > kTiny)) {
          upperMarks[s.row] = 0;
          continue;
        }
        if (lowerMarks[s.row]) {  // every l passes the test below
          for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= m * l[q];
          continue;
        }
        for (std::int32_t q = 0; q < s.count; ++q) {
          if (std::fabs(l[q]) > kTiny) v[t[q]] -= m * l[q];
        }
      }
    } else {
      for (int p = begin; p < dk; ++p, ++step) {
        const SparseUpdateStep s = *step;
        const double dr = v[s.pivotAt];
        const double c = v[p];
        double m = 0;
        if (std::fabs(dr) > kTiny && std::fabs(c) > kTiny) m = c * dr;
        v[p] = m;
        u[s.rowSlot] = m;
        if (!(std::fabs(m) > kTiny)) upperMarks[s.row] = 0;
        const double* l = v + s.pivotAt + 1;
        const std::int32_t* t = target;
        target += s.count;
        if (lowerMarks[s.row] == 2) {  // every l is its own limited value
          for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= l[q] * m;
          continue;
        }
        for (std::int32_t q = 0; q < s.count; ++q) v[t[q]] -= Limited(l[q]) * m;
      }
    }
    std::uint8_t plain = 2;  // every l strictly between the magnitude limits
    for (int p = dk + 1; p < end; ++p) plain = std::min(plain, PlainLevel(v[p]));
    lowerMarks[k] = plain;
    const double pivot = v[dk];
    if (IsZeroOrNaN(pivot)) return FailAtStep(k);
    v[dk] = 1.0 / pivot;
  }
  return 0;
}

int SparseMatrix::FactorComplex(const double* rhs, double* solution) {
  if (!EnsureComplexModes() || !EnsureIntermediate(true)) return error;
  const int n = size;
  if (n >= 1) {
    SparseElement* first = diag[1];
    if (!first || ComplexPivotFails(first->re, first->im)) return FailAtStep(1);
  }
  if (!AllocateValues(2)) return error;
  GatherValues(true);
  factorsInValuesOnly = 1;
  if (rhs && scheduleState == 0) MakeSchedule();
  const bool together = rhs && scheduleState == 1;
  std::fexcept_t flagsBefore{};
  if (together) {
    std::fegetexceptflag(&flagsBefore, FE_ALL_EXCEPT);
    LoadComplexRhs(rhs);
  }
  // Alone, the tables' way is the quicker: by the addresses each column
  // waits on the one before it all the same, with nothing to overlap.
  int code = together ? FactorComplexScheduled() : FactorComplexValues();
  if (code != 0 && together) {
    // A factorisation that fails solves nothing: the forward steps it took
    // may have raised floating-point flags a lone factorisation would not
    // have, so it is made again alone, from the loaded values the records
    // still hold, with the flags as they were.
    std::fesetexceptflag(&flagsBefore, FE_ALL_EXCEPT);
    GatherValues(true);
    code = FactorComplexValues();
  }
  if (code != 0) return code;
  factored = 1;
  error = 0;
  if (together)
    BackSubstituteComplex(solution);
  else if (rhs)
    SolveComplex(rhs, solution);
  return 0;
}

int SparseMatrix::FactorComplexValues() {
  const int n = size;
  auto* v = reinterpret_cast<SparseComplex*>(colValues);
  const std::int32_t* rows = colRows;
  const std::int32_t* dpos = colDiag;
  const std::int32_t* start = colStart;
  // Every factor right of the diagonal goes to its row's copy as soon as
  // it is final.
  std::int32_t* next = rowNext;
  auto* u = reinterpret_cast<SparseComplex*>(rowValues);
  for (int r = 1; r <= n; ++r) next[r] = rowStart[r];
  if (n >= 1) {
    SparseComplex& first = v[dpos[1]];
    ComplexReciprocal(first.re, first.im, &first.re, &first.im);
  }
  for (int k = 2; k <= n; ++k) {
    if (!diag[k]) return FailAtStep(k);
    const int begin = start[k];
    const int dk = dpos[k];
    const int end = start[k + 1];
    SparseComplex pivot;
    if (doComplexDirect[k]) {
      SparseComplex* w = intermediate;
      for (int p = begin; p < end; ++p) w[rows[p]] = v[p];
      for (int p = begin; p < dk; ++p) {
        const int r = rows[p];
        const SparseComplex& d = v[dpos[r]];
        const SparseComplex m{w[r].re * d.re - w[r].im * d.im, w[r].re * d.im + w[r].im * d.re};
        v[p] = m;
        u[next[r]++] = m;
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const SparseComplex& l = v[q];
          SparseComplex& t = w[rows[q]];
          SubtractProduct(t.re, t.im, m.re, m.im, l.re, l.im);
        }
      }
      for (int p = dk + 1; p < end; ++p) v[p] = w[rows[p]];
      pivot = w[k];
    } else {
      std::int32_t* at = rowSlot;
      for (int p = begin; p < end; ++p) at[rows[p]] = p;
      for (int p = begin; p < dk; ++p) {
        SparseComplex& c = v[p];
        const int r = rows[p];
        const SparseComplex& d = v[dpos[r]];
        const double re = c.re * d.re - c.im * d.im;
        c.im = c.re * d.im + c.im * d.re;
        c.re = re;
        u[next[r]++] = c;
        for (int q = dpos[r] + 1, qend = start[r + 1]; q < qend; ++q) {
          const SparseComplex& l = v[q];
          SparseComplex& target = v[at[rows[q]]];
          SubtractProduct(target.re, target.im, c.re, c.im, l.re, l.im);
        }
      }
      pivot = v[dk];
    }
    if (ComplexPivotFails(pivot.re, pivot.im)) return FailAtStep(k);
    ComplexReciprocal(pivot.re, pivot.im, &v[dk].re, &v[dk].im);
  }
  return 0;
}

int MatrixFactor(const MatrixContext* context, SparseMatrix* matrix, double conductance) {
  if (context && !context->refactor) return 0;
  if (!matrix) return SparseMatrix::Error(matrix);
  matrix->UseReal();
  if (context && context->diagonalGmin) matrix->AddToDiagonal(conductance);
  return matrix->Factor();
}

int MatrixFactorComplex(SparseMatrix* matrix) {
  if (!matrix) return SparseMatrix::Error(matrix);
  SparseMatrix::UseComplex(matrix);
  return matrix->Factor();
}

int MatrixFactorSolveComplex(SparseMatrix* matrix, const double* rhs, double* solution) {
  if (!matrix) return SparseMatrix::Error(matrix);
  return matrix->FactorAndSolveComplex(rhs, solution);
}

}  // namespace orvx
