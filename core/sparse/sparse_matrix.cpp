// Structure of the sparse matrix: creation, element handles, index maps,
// pools, clearing, the diagonal preorder, removal of fill-ins, the solve and
// destruction.
#include "core/sparse/sparse_matrix.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/mem/mem.h"
#include "core/sparse/sparse_lines.h"

namespace orvx {

// The record is allocated zero-filled and freed as a plain block.
static_assert(std::is_trivial_v<SparseMatrix> && std::is_standard_layout_v<SparseMatrix>);
static_assert(std::is_trivial_v<SparseElement> && offsetof(SparseElement, im) == sizeof(double));

namespace {

template <typename T>
T* AllocateArray(std::size_t count) {
  return static_cast<T*>(MyMalloc(count * sizeof(T)));
}

template <typename T>
bool ResizeArray(T*& array, std::size_t count) {
  T* grown = static_cast<T*>(MyRealloc(array, count * sizeof(T)));
  if (!grown) return false;
  array = grown;
  return true;
}

// Blocks of the program heap are C library blocks.
template <typename T>
void FreeArray(T*& array) {
  std::free(array);
  array = nullptr;
}

void FreeWorkVectors(SparseMatrix* m) {
  FreeArray(m->markowitzRow);
  FreeArray(m->markowitzCol);
  FreeArray(m->markowitzProduct);
  FreeArray(m->productBlockLeast);
  FreeArray(m->doRealDirect);
  FreeArray(m->doComplexDirect);
  FreeArray(m->intermediate);
  m->intermediateComplex = 0;
  m->FreeCompact();
  m->workVectorsReady = 0;
}

// Grown capacities take at least half as much again, so that naming indices
// one by one reallocates only logarithmically often.
std::int64_t GrownCapacity(std::int64_t wanted, std::int64_t old) { return std::max(wanted, old * 3 / 2); }

}  // namespace

SparseMatrix* SparseMatrix::Create(const MatrixContext* context, int size, bool complex, int* code) {
  int ignored;
  if (!code) code = &ignored;
  *code = 0;
  if (size < 0) {
    *code = kSparseBadSize;
    return nullptr;
  }
  const int equations = context ? context->equationCount : 0;
  const int capacity = std::max({size, 6, equations});

  auto* m = static_cast<SparseMatrix*>(MyCalloc(sizeof(SparseMatrix)));
  if (!m) {
    *code = kErrOutOfMemory;
    return nullptr;
  }
  m->allocatedSize = capacity;
  m->allocatedExtSize = capacity;
  m->complex = complex ? 1 : 0;
  m->previousWasComplex = m->complex;
  m->size = size;
  m->needsOrdering = 1;
  const MatrixContext defaults;
  m->relThreshold = context ? context->PIVREL : defaults.PIVREL;
  m->absThreshold = context ? context->PIVTOL : defaults.PIVTOL;
  if (!m->RecordBlock(m)) {  // the record has been freed with the failure
    *code = kErrOutOfMemory;
    return nullptr;
  }

  const std::size_t entries = static_cast<std::size_t>(capacity) + 1;
  m->diag = AllocateArray<SparseElement*>(entries);
  m->firstInCol = AllocateArray<SparseElement*>(entries);
  m->intToExtCol = AllocateArray<std::int32_t>(entries);
  m->intToExtRow = AllocateArray<std::int32_t>(entries);
  m->extToIntCol = AllocateArray<std::int32_t>(entries);
  m->extToIntRow = AllocateArray<std::int32_t>(entries);
  bool ok = m->diag && m->firstInCol && m->intToExtCol && m->intToExtRow && m->extToIntCol && m->extToIntRow;
  if (ok) {
    for (std::size_t i = 0; i < entries; ++i) {
      m->diag[i] = m->firstInCol[i] = nullptr;
      m->intToExtCol[i] = m->intToExtRow[i] = static_cast<std::int32_t>(i);
      m->extToIntCol[i] = m->extToIntRow[i] = -1;
    }
    m->extToIntCol[0] = m->extToIntRow[0] = 0;

    // The element and fill-in pools take their first blocks when the first
    // records are asked for.
  }
  if (!ok) {
    Destroy(m);
    *code = kErrOutOfMemory;
    return nullptr;
  }
  return m;
}

bool SparseMatrix::RecordBlock(void* block) {
  if (!block) {
    error = kErrOutOfMemory;
    return false;
  }
  if (allocFree == 0) {
    auto* list = AllocateArray<SparseAllocRecord>(kSparseAllocListEntries);
    if (!list) {
      error = kErrOutOfMemory;
      std::free(block);  // may be this record: nothing of it is read after
      return false;
    }
    // The first entry of a list block records the list block itself.
    list[0] = {list, allocTop};
    allocTop = list;
    allocFree = kSparseAllocListEntries - 1;
  }
  allocTop[1] = {block, allocTop};
  ++allocTop;
  --allocFree;
  return true;
}

// Pool blocks start small and grow with the pool to the full block size, so
// that a small matrix holds little more than it uses.
static std::int32_t NextBlockRecords(std::int64_t used) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(used, 32, kSparseBlockRecords));
}

SparseElement* SparseMatrix::NewElement() {
  if (elementsLeft == 0) {
    const std::int32_t records = NextBlockRecords(elementCount);
    auto* block = AllocateArray<SparseElement>(records);
    if (!RecordBlock(block)) return nullptr;
    auto* node = AllocateArray<SparseFillinBlock>(1);
    if (!RecordBlock(node)) return nullptr;
    *node = {block, records, nullptr};
    (lastElementBlock ? lastElementBlock->next : firstElementBlock) = node;
    lastElementBlock = node;
    nextElement = block;
    elementsLeft = records;
  }
  --elementsLeft;
  ++elementCount;
  return nextElement++;
}

bool SparseMatrix::NextFillinBlock() {
  if (currentFillinBlock && currentFillinBlock->next) {  // a block kept from before a strip
    currentFillinBlock = currentFillinBlock->next;
  } else {
    const std::int32_t records = NextBlockRecords(fillinCount);
    auto* block = AllocateArray<SparseElement>(records);
    if (!RecordBlock(block)) return false;
    auto* node = AllocateArray<SparseFillinBlock>(1);
    if (!RecordBlock(node)) return false;
    *node = {block, records, nullptr};
    ++fillinBlockCount;
    if (currentFillinBlock)
      currentFillinBlock->next = node;
    else
      firstFillinBlock = node;
    currentFillinBlock = node;
  }
  nextFillin = currentFillinBlock->first;
  fillinsLeft = currentFillinBlock->count;
  return true;
}

void SparseMatrix::Destroy(SparseMatrix* m) {
  if (!m) return;
  FreeArray(m->intToExtCol);
  FreeArray(m->intToExtRow);
  FreeArray(m->extToIntCol);
  FreeArray(m->extToIntRow);
  FreeArray(m->diag);
  FreeArray(m->firstInCol);
  FreeWorkVectors(m);
  FreeLineIndex(m->lineIndex);
  m->lineIndex = nullptr;
  FreeArray(m->handles);
  FreeArray(m->fillinBlocksByAddress);
  // The record itself is one of the recorded blocks: read nothing of it from
  // here on.
  SparseAllocRecord* entry = m->allocTop;
  while (entry) {
    SparseAllocRecord* previous = entry->previous;
    std::free(entry->address);
    entry = previous;
  }
}

// Columns up to this length are scanned rather than looked up: a short scan
// of records close together is cheaper than a probe into a large table.
constexpr int kShortColumn = 8;

SparseElement* SparseMatrix::GetElement(int row, int column) {
  BringRecordsUpToDate();
  if (row < 0 || column < 0) {  // the maps are indexed directly: refuse
    error = kSparseBadSize;
    return nullptr;
  }
  if (row == 0 || column == 0) return &trash;
  int r = 0;
  int c = 0;
  MapIndices(row, column, &r, &c);
  if (error == kErrOutOfMemory) return nullptr;
  if (r == c && diag[r]) {
    if (structureFixed) NoteHandedOut(diag[r]);
    return diag[r];
  }
  SparseElement** place = &firstInCol[c];
  if (!structureFixed && !lineIndex) {
    // A short column is scanned whole and kept sorted; a long one is looked
    // up in the table, which holds every element of every long column, and
    // takes new positions at its head (it is sorted once, later).
    int seen = 0;
    SparseElement* e = *place;
    for (; e && seen < kShortColumn; e = e->nextInCol, ++seen)
      if (e->row == r) return e;
    if (e) {
      if (SparseElement* known = FindHandle(row, column)) return known;
      if (!ReserveHandles(1)) return nullptr;
      SparseElement* added = InsertElement(r, c, place, false);
      if (added) AddHandle(row, column, added);
      return added;
    }
    const bool becomesLong = seen == kShortColumn;
    if (becomesLong && !ReserveHandles(kShortColumn + 1)) return nullptr;
    while (*place && (*place)->row < r) place = &(*place)->nextInCol;
    SparseElement* added = InsertElement(r, c, place, false);
    if (added && becomesLong)
      for (SparseElement* k = firstInCol[c]; k; k = k->nextInCol) AddHandle(intToExtRow[k->row], column, k);
    return added;
  }
  // Elements of short columns and fill-ins are missing from the table.
  if (handlesDropped && !RebuildHandles()) return nullptr;
  if (SparseElement* known = FindHandle(row, column)) return known;
  while (*place && (*place)->row < r) place = &(*place)->nextInCol;
  if (*place && (*place)->row == r) {
    NoteHandedOut(*place);
    return *place;
  }
  return InsertElement(r, c, place, false);
}

namespace {
std::size_t HandleHash(int row, int column, std::int32_t capacity) {
  const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
                            static_cast<std::uint32_t>(column);
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) &
         static_cast<std::size_t>(capacity - 1);
}
}  // namespace

SparseElement* SparseMatrix::FindHandle(int row, int column) const {
  if (!handles) return nullptr;
  for (std::size_t i = HandleHash(row, column, handleCapacity);; i = (i + 1) & (handleCapacity - 1)) {
    const SparseHandleSlot& slot = handles[i];
    if (!slot.e) return nullptr;
    if (slot.row == row && slot.col == column) return slot.e;
  }
}

bool SparseMatrix::ReserveHandles(int more) {
  // At most three quarters full, so that probes stay short.
  const std::int64_t wanted = static_cast<std::int64_t>(handleCount) + more;
  if (4 * wanted <= 3 * static_cast<std::int64_t>(handleCapacity)) return true;
  std::int64_t capacity = handleCapacity ? 2 * static_cast<std::int64_t>(handleCapacity) : 64;
  while (4 * wanted > 3 * capacity) capacity *= 2;
  auto* grown = capacity > (std::int64_t{1} << 30)
                    ? nullptr
                    : static_cast<SparseHandleSlot*>(
                          MyCalloc(static_cast<std::size_t>(capacity) * sizeof(SparseHandleSlot)));
  if (!grown) {
    error = kErrOutOfMemory;
    return false;
  }
  SparseHandleSlot* old = handles;
  const std::int32_t oldCapacity = handleCapacity;
  handles = grown;
  handleCapacity = static_cast<std::int32_t>(capacity);
  handleCount = 0;
  for (std::int32_t i = 0; i < oldCapacity; ++i)
    if (old[i].e) AddHandle(old[i].row, old[i].col, old[i].e);
  std::free(old);
  return true;
}

bool SparseMatrix::RebuildHandles() {
  const std::size_t n2 = static_cast<std::size_t>(size) + 2;
  auto* length = static_cast<std::int32_t*>(MyCalloc(n2 * sizeof(std::int32_t)));
  if (!length) {
    error = kErrOutOfMemory;
    return false;
  }
  ForEachRecord([length](const SparseElement& e) { ++length[e.col]; });
  std::int64_t count = 0;
  ForEachElementRecord([length, &count](const SparseElement& e) {
    if (length[e.col] > kShortColumn) ++count;
  });
  if (count > 0 && !ReserveHandles(static_cast<int>(std::min<std::int64_t>(count, INT32_MAX)))) {
    std::free(length);
    return false;
  }
  ForEachElementRecord([this, length](SparseElement& e) {
    if (length[e.col] > kShortColumn) AddHandle(intToExtRow[e.row], intToExtCol[e.col], &e);
  });
  std::free(length);
  handlesDropped = 0;
  return true;
}

void SparseMatrix::DropHandles() {
  FreeArray(handles);
  handleCapacity = 0;
  handleCount = 0;
  handlesDropped = 1;
}

void SparseMatrix::AddHandle(int row, int column, SparseElement* e) {
  std::size_t i = HandleHash(row, column, handleCapacity);
  while (handles[i].e) i = (i + 1) & (handleCapacity - 1);
  handles[i] = {row, column, e};
  ++handleCount;
}

namespace {
// Merge sort of one column's list by row; no memory beyond the stack.
SparseElement* SortByRow(SparseElement* head, std::int32_t length) {
  if (length < 2) {
    if (head) head->nextInCol = nullptr;
    return head;
  }
  const std::int32_t half = length / 2;
  SparseElement* second = head;
  for (std::int32_t i = 0; i < half; ++i) second = second->nextInCol;
  SparseElement* a = SortByRow(head, half);  // cuts the list at `second`
  SparseElement* b = SortByRow(second, length - half);
  SparseElement* merged = nullptr;
  SparseElement** tail = &merged;
  while (a && b) {
    SparseElement*& low = a->row < b->row ? a : b;
    *tail = low;
    tail = &low->nextInCol;
    low = low->nextInCol;
  }
  *tail = a ? a : b;
  return merged;
}
}  // namespace

void SparseMatrix::SortColumns() {
  if (!columnsUnsorted) return;
  for (int c = 1; c <= size; ++c) {
    std::int32_t length = 0;
    bool sorted = true;
    for (const SparseElement* e = firstInCol[c]; e; e = e->nextInCol, ++length)
      if (e->nextInCol && e->nextInCol->row < e->row) sorted = false;
    if (!sorted) firstInCol[c] = SortByRow(firstInCol[c], length);
  }
  columnsUnsorted = 0;
}

bool SparseMatrix::GrowExternal(int largest) {
  const std::int64_t capacity = GrownCapacity(largest, allocatedExtSize);
  const std::size_t entries = static_cast<std::size_t>(capacity) + 1;
  if (!ResizeArray(extToIntCol, entries) || !ResizeArray(extToIntRow, entries)) {
    error = kErrOutOfMemory;
    return false;
  }
  for (std::int64_t i = static_cast<std::int64_t>(allocatedExtSize) + 1; i <= capacity; ++i)
    extToIntCol[i] = extToIntRow[i] = -1;
  allocatedExtSize = static_cast<std::int32_t>(capacity);
  return true;
}

void SparseMatrix::MapIndices(int row, int column, int* intRow, int* intCol) {
  if (row > allocatedExtSize || column > allocatedExtSize) {
    if (!GrowExternal(std::max(row, column))) return;
  }
  for (int external : {row, column}) {
    if (extToIntRow[external] != -1) continue;
    const int index = nextIndex + 1;
    if (index > size) Grow(index);
    if (error == kErrOutOfMemory) return;
    nextIndex = index;
    extToIntRow[external] = extToIntCol[external] = index;
    intToExtRow[index] = intToExtCol[index] = external;
  }
  *intRow = extToIntRow[row];
  *intCol = extToIntCol[column];
}

void SparseMatrix::Grow(int newSize) {
  if (newSize > allocatedSize) {
    const std::int64_t capacity = GrownCapacity(newSize, allocatedSize);
    const std::size_t entries = static_cast<std::size_t>(capacity) + 1;
    // The size is raised only once every array has room, so that a failure
    // leaves a consistent (if full) matrix behind.
    if (!ResizeArray(intToExtCol, entries) || !ResizeArray(intToExtRow, entries) ||
        !ResizeArray(diag, entries) || !ResizeArray(firstInCol, entries)) {
      error = kErrOutOfMemory;
      return;
    }
    for (std::int64_t i = static_cast<std::int64_t>(allocatedSize) + 1; i <= capacity; ++i) {
      intToExtCol[i] = intToExtRow[i] = static_cast<std::int32_t>(i);
      diag[i] = firstInCol[i] = nullptr;
    }
    allocatedSize = static_cast<std::int32_t>(capacity);
  }
  if (newSize > size) {
    FreeWorkVectors(this);
    size = newSize;
  }
}

SparseElement* SparseMatrix::InsertElement(int row, int col, SparseElement** place, bool fillin) {
  if (lineIndex) return InsertIndexed(lineIndex->rowAt[row], lineIndex->colAt[col], fillin);
  SparseElement* e;
  if (structureFixed && fillin) {
    e = NewFillin();
    if (e) ++fillinCount;
  } else {
    if (structureFixed && !ReserveHandles(1)) return nullptr;
    e = NewElement();
    // A new position after ordering invalidates the order; the table keeps
    // it, as the sorted walk below the table is not the quick path any more.
    if (e && structureFixed) {
      needsOrdering = 1;
      AddHandle(intToExtRow[row], intToExtCol[col], e);
    }
  }
  if (!e) return nullptr;
  PlaceNewElement(e, row, col);
  e->nextInCol = *place;
  *place = e;
  if (e->nextInCol && e->nextInCol->row < row) columnsUnsorted = 1;
  return e;
}

// The same while an ordering keeps its arrays, by the identities of the row
// and the column: the arrays take the new element (the place in the list is
// not used).
SparseElement* SparseMatrix::InsertIndexed(int rowId, int colId, bool fillin) {
  return WithColumns(lineIndex, [&](auto* cols) -> SparseElement* {
    auto& colLine = cols[colId];
    if (!ReserveColumnSlot(lineIndex->arena, colLine)) {
      error = kErrOutOfMemory;
      return nullptr;
    }
    std::int32_t rowSlot = 0;
    SparseElement* e = NewActiveElement(rowId, colId, fillin, &rowSlot);
    if (!e) return nullptr;
    PlaceSlot(colLine, FindSlot(colLine, rowId), rowId, rowSlot);
    return e;
  });
}

SparseElement* SparseMatrix::NewActiveElement(int rowId, int colId, bool fillin, std::int32_t* rowSlot) {
  if (fillin) return NewActiveFillin(rowId, colId, rowSlot);
  SparseLine& rowLine = lineIndex->rows[rowId];
  if (!ReserveSlot(lineIndex->arena, rowLine)) {
    error = kErrOutOfMemory;
    return nullptr;
  }
  const int row = lineIndex->rowPos[rowId];
  const int col = lineIndex->colPos[colId];
  if (!ReserveHandles(1)) return nullptr;
  SparseElement* e = NewElement();
  if (!e) return nullptr;
  needsOrdering = 1;
  AddHandle(intToExtRow[row], intToExtCol[col], e);
  TakeActive(e, rowLine, rowId, colId, rowSlot);
  return e;
}

bool GrowScratch(SparseLineIndex* index, std::int32_t count) {
  const std::int32_t capacity = std::max(count, 2 * index->scratchCapacity);
  const std::size_t entries = static_cast<std::size_t>(capacity);
  auto grow = [entries](auto** a) {
    using Entry = std::remove_reference_t<decltype(**a)>;
    auto* grown = static_cast<Entry*>(MyRealloc(*a, entries * sizeof(Entry)));
    if (!grown) return false;
    *a = grown;
    return true;
  };
  const bool valued = index->width == 1 ? grow(&index->lower1) : grow(&index->lower2);
  if (!valued || !grow(&index->upper)) return false;
  const bool made = index->width == 1 ? grow(&index->made1) : grow(&index->made2);
  if (!made || !grow(&index->fillAt)) return false;
  if (!index->lowerAt) {
    // aboveCount shares the block.
    const std::size_t lines = static_cast<std::size_t>(index->size) + 1;
    index->lowerAt = static_cast<std::int32_t*>(MyCalloc(2 * lines * sizeof(std::int32_t)));
    if (!index->lowerAt) return false;
    index->aboveCount = index->lowerAt + lines;
  }
  index->scratchCapacity = capacity;
  return true;
}

namespace {

// Bytes of a block of the area for a request of `bytes`.
constexpr std::size_t ArenaBytes(std::size_t bytes) { return (bytes + 15) & ~std::size_t{15}; }

// The chunk's first bytes: the chunk mapped before it and its own size.
struct ArenaChunk {
  char* previous;
  std::size_t bytes;
};
constexpr std::size_t kChunkHeader = ArenaBytes(sizeof(ArenaChunk));
// Chunks double up to this size.
constexpr std::size_t kLargestChunk = std::size_t{256} << 20;

bool NewChunk(SparseArena* a, std::size_t bytes) {
  std::size_t size = a->chunkBytes;
  while (size < bytes + kChunkHeader) size *= 2;
  auto* chunk = static_cast<char*>(MyMapPages(size));
  if (!chunk) return false;
  *reinterpret_cast<ArenaChunk*>(chunk) = {a->chunks, size};
  a->chunks = chunk;
  a->next = chunk + kChunkHeader;
  a->end = chunk + size;
  a->chunkBytes = std::min(2 * size, std::max(kLargestChunk, size));
  return true;
}

}  // namespace

void* GrowInArena(SparseArena* a, void* slots, std::uint32_t* own, std::size_t had, std::size_t used,
                  std::size_t bytes) {
  if (!a->chunkBytes) a->chunkBytes = kHugePageSize;
  const std::size_t wanted = ArenaBytes(bytes);
  if (*own == kOwnInArena) {
    auto* b = static_cast<char*>(slots);
    if (b + ArenaBytes(had) == a->next && static_cast<std::size_t>(a->end - b) >= wanted) {
      a->next = b + wanted;
      return slots;
    }
  }
  if (static_cast<std::size_t>(a->end - a->next) < wanted && !NewChunk(a, wanted)) return nullptr;
  void* grown = a->next;
  a->next += wanted;
  std::memcpy(grown, slots, used);
  if (*own == kOwnOnHeap) std::free(slots);
  *own = kOwnInArena;
  return grown;
}

void FreeArena(SparseArena* a) {
  while (a->chunks) {
    const ArenaChunk chunk = *reinterpret_cast<ArenaChunk*>(a->chunks);
    MyUnmapPages(a->chunks, chunk.bytes);
    a->chunks = chunk.previous;
  }
  a->next = a->end = nullptr;
}

void FreeLineIndex(SparseLineIndex* index) {
  if (!index) return;
  // Only the lines that took a heap block have anything of their own (a
  // long ladder's line records would be read from memory once more for
  // nothing), beside the key indices.
  for (std::int32_t k = 1; k <= std::min(index->keyedColumns, kMaxKeyedColumns); ++k) {
    std::free(tColumnKeys[k]);
    tColumnKeys[k] = nullptr;
  }
  auto freeLines = [index](auto* lines) {
    if (!lines) return;
    const auto first = reinterpret_cast<std::uintptr_t>(lines);
    const auto end = reinterpret_cast<std::uintptr_t>(lines + index->size + 1);
    for (std::int32_t i = 0; i < index->arena.heapLineCount; ++i) {
      const auto at = reinterpret_cast<std::uintptr_t>(index->arena.heapLines[i]);
      if (at < first || at >= end) continue;
      auto& line = lines[(at - first) / sizeof(*lines)];
      if (line.own == kOwnOnHeap) std::free(line.slots);
      line.own = kInShare;
    }
    std::free(lines);
  };
  freeLines(index->rows);
  freeLines(index->cols1);
  freeLines(index->cols2);
  std::free(index->block);
  for (std::int32_t* map : {index->rowAt, index->rowPos, index->colAt, index->colPos}) std::free(map);
  std::free(index->lower1);
  std::free(index->lower2);
  std::free(index->upper);
  std::free(index->lowerAt);
  std::free(index->fillAt);
  std::free(index->made1);
  std::free(index->made2);
  std::free(index->candidates);
  std::free(index->searchMemo);
  FreeArena(&index->arena);
  std::free(index);
}

namespace {

// Every line starts in one common block, with room for the fill-ins to
// come; a line that outgrows its share moves to a block of its own. A full
// column first makes room by dropping its tombstones, so that a quarter
// more and one seldom leaves a short one wanting (every page of the block
// is memory the system hands over one by one); a row, which keeps its
// tombstones, gets a quarter more and three: a short row takes about as
// many fill-ins as it has elements (every other row of a ladder ends with
// three of each), and a block of its own is a call to the allocator, a
// copy and a release for a few slots. A large matrix gives each line a
// quarter more and no more: a million-resistor ladder, which takes no
// fill-in, had 40 MB of room there it never used.
std::int32_t LargeLines(const SparseMatrix* m) { return m->largeLines > 0 ? m->largeLines : kLargeLines; }
std::int32_t ColumnShare(std::int32_t count, bool lean) { return count + count / 4 + (lean ? 0 : 1); }
std::int32_t RowShare(std::int32_t count, bool lean) { return count + count / 4 + (lean ? 0 : 3); }

// Slots a record placed in its column as it is read may pass on the way to
// its place; the longest column of a matrix whose columns are filled so
// (one with longer ones, a circuit's with its rails, has its records in the
// order of its devices, which scatter over every column); and the fewest
// records it takes (below them the records and the rows stay in the cache
// for the second walk, which then costs less than placing each slot).
constexpr std::int32_t kNearSlots = 4;
constexpr std::int32_t kNearColumn = 32;
constexpr std::int32_t kNearRecords = 1 << 17;

// Fills the columns with every record as it is placed in its row (toRow
// gives the row slot), in the order the records lie; true when every record
// found its place within kNearSlots of its column's end. Else the rows are
// filled all the same, and the columns are left empty.
template <int W, typename ToRow>
bool FillInOrder(SparseMatrix* m, SparseColumn<W>* cols, ToRow toRow) {
  bool inOrder = true;
  m->ForEachRecord([toRow, cols, &inOrder](SparseElement& e) {
    const std::int32_t rowSlot = toRow(e);
    if (!inOrder) return;
    SparseColumn<W>& col = cols[e.col];
    SparseValueSlot<W>* slots = col.slots;
    std::int32_t at = col.count++;
    if (at > 0 && slots[at - 1].pos > e.row) {
      const std::int32_t stop = std::max(at - kNearSlots, 0);
      do {
        slots[at] = slots[at - 1];
        --at;
      } while (at > stop && slots[at - 1].pos > e.row);
      if (at > 0 && slots[at - 1].pos > e.row) {
        inOrder = false;
        return;
      }
    }
    slots[at].pos = e.row;
    slots[at].rowSlot = rowSlot;
    slots[at].v[0] = e.re;
    if constexpr (W == 2) slots[at].v[1] = e.im;
  });
  if (inOrder) return true;
  for (std::int32_t c = 1; c <= m->size; ++c) cols[c].count = 0;
  return false;
}

// Fills the columns from the rows, row by row: they come out sorted by row.
template <int W>
void FillColumnsFromRows(const SparseLine* rows, SparseColumn<W>* cols, int n) {
  for (int r = 1; r <= n; ++r) {
    const SparseSlot* inRow = rows[r].slots;
    const std::int32_t used = rows[r].count;
    for (std::int32_t i = 0; i < used; ++i) {
      const SparseElement* e = inRow[i].e;
      SparseColumn<W>& col = cols[e->col];
      SparseValueSlot<W>& slot = col.slots[col.count++];
      slot.pos = r;
      slot.rowSlot = i;
      slot.v[0] = e->re;
      if constexpr (W == 2) slot.v[1] = e->im;
    }
  }
}

// The columns of a line index with values of width W and the rows, in their
// shares of the common block (the columns first, their slots being the
// wider), of the lengths counted in the maps from positions (colAt and
// rowAt), which the same walk of the lengths gives their identities (every
// line's identity is its position as the ordering starts) and which also
// sets the first step's counts (a walk of their own would read the lengths
// from memory again). The rows are placed from the records, in the order
// they lie in memory, and the columns sorted by row. Rows need no order
// (every target of a step is updated once, whichever comes first), and
// their slots stay where they are put. lean: the shares of a large matrix.
template <int W>
void FillLines(SparseMatrix* m, SparseLineIndex* index, bool placeAsRead, bool lean) {
  const int n = m->size;
  SparseColumn<W>* cols = index->Cols<W>();
  auto* slots = static_cast<SparseValueSlot<W>*>(index->block);
  std::int32_t* colAt = index->colAt;
  std::int32_t* colPos = index->colPos;
  std::int32_t* markowitzCol = m->markowitzCol;
  cols[0] = {};
  colAt[0] = colPos[0] = 0;
  for (int i = 1; i <= n; ++i) {
    const std::int32_t count = colAt[i];
    const std::int32_t capacity = ColumnShare(count, lean);
    cols[i] = {slots, 0, capacity, kInShare, 0, {}};
    slots += capacity;
    markowitzCol[i] = count - 1;
    colAt[i] = colPos[i] = i;
  }
  SparseLine* rows = index->rows;
  auto* rowSlots = reinterpret_cast<SparseSlot*>(slots);
  std::int32_t* rowAt = index->rowAt;
  std::int32_t* rowPos = index->rowPos;
  std::int32_t* markowitzRow = m->markowitzRow;
  rows[0] = {};
  rowAt[0] = rowPos[0] = 0;
  for (int i = 1; i <= n; ++i) {
    const std::int32_t count = rowAt[i];
    const std::int32_t capacity = RowShare(count, lean);
    rows[i] = {rowSlots, 0, capacity, kInShare, {}, {}};
    rowSlots += capacity;
    markowitzRow[i] = count - 1;
    rowAt[i] = rowPos[i] = i;
  }
  // Records mostly lie in the order their stamps were asked for, which a
  // ladder's or a mesh's netlist gives node by node: a column's entries then
  // come close together and nearly in row order, and each is placed in its
  // column as its record is read (a few slots moved at most), without a
  // second walk of the rows and the records, which a long ladder reads from
  // memory again. Once a record is further out of order, the columns are
  // filled from the rows instead, when the rows are done (as a matrix with
  // long columns always is).
  auto toRow = [rows](SparseElement& e) {
    SparseLine& row = rows[e.row];
    const std::int32_t rowSlot = row.count++;
    row.slots[rowSlot] = {&e};
    return rowSlot;
  };
  if (!placeAsRead) {
    m->ForEachRecord(toRow);
  } else if (FillInOrder<W>(m, cols, toRow)) {
    return;
  }
  FillColumnsFromRows(rows, cols, n);
}

}  // namespace

SparseLineIndex* BuildLineIndex(SparseMatrix* m) {
  const int n = m->size;
  // A line of every row (and its room) must fit a line's capacity.
  if (n > kLineCapacity / 2) return nullptr;
  auto* index = static_cast<SparseLineIndex*>(MyCalloc(sizeof(SparseLineIndex)));
  if (!index) return nullptr;
  index->size = n;
  const std::size_t lines = static_cast<std::size_t>(n) + 1;
  const std::size_t mapBytes = lines * sizeof(std::int32_t);
  // The line records are written whole once the common block is had.
  index->rows = static_cast<SparseLine*>(MyMalloc(lines * sizeof(SparseLine)));
  // Every line's identity is its position as the ordering starts; the maps
  // from positions count the lines' elements first.
  bool mapped = true;
  for (std::int32_t** map : {&index->rowAt, &index->rowPos, &index->colAt, &index->colPos}) {
    *map = static_cast<std::int32_t*>(MyMalloc(mapBytes));
    mapped = mapped && *map;
  }
  const std::size_t large = static_cast<std::size_t>(LargeLines(m));
  std::size_t candidateSlots = 1;
  while (candidateSlots < lines && candidateSlots < large) candidateSlots *= 2;
  index->candidateMask = static_cast<std::int32_t>(candidateSlots - 1);
  index->candidates = static_cast<SparseCandidate*>(MyMalloc(candidateSlots * sizeof(SparseCandidate)));
  auto freeUnwritten = [index] {
    std::free(index->rows);  // nothing in them yet
    index->rows = nullptr;
    std::free(index->cols1);
    index->cols1 = nullptr;
    std::free(index->cols2);
    index->cols2 = nullptr;
    FreeLineIndex(index);
  };
  if (!index->rows || !mapped || !index->candidates) {
    freeUnwritten();
    return nullptr;
  }
  // Nothing is known of any candidate yet (what else a candidate holds is
  // read only while its diagonal is the one asked about).
  for (std::size_t i = 0; i < candidateSlots; ++i) index->candidates[i] = {nullptr, 0.0, -1.0, 0.0, -1};
  // The records are read in the order they lie in memory (every record is
  // in the structure) to count both kinds of line. A real matrix keeps one
  // value per column slot unless a record has an imaginary value, which
  // every magnitude the pivot search reads takes in.
  std::int32_t* colCount = index->colAt;
  std::int32_t* rowCount = index->rowAt;
  std::memset(colCount, 0, mapBytes);
  std::memset(rowCount, 0, mapBytes);
  bool imaginary = m->complex != 0;
  m->ForEachRecord([colCount, rowCount, &imaginary](SparseElement& e) {
    ++colCount[e.col];
    ++rowCount[e.row];
    imaginary |= e.im != 0;
  });
  index->width = imaginary ? 2 : 1;
  const std::size_t colSlot = imaginary ? sizeof(SparseValueSlot<2>) : sizeof(SparseValueSlot<1>);
  std::size_t colSlots = 0;
  std::size_t rowSlots = 0;
  std::int32_t longest = 0;
  const bool lean = n > LargeLines(m);
  for (int i = 1; i <= n; ++i) {
    colSlots += static_cast<std::size_t>(ColumnShare(colCount[i], lean));
    rowSlots += static_cast<std::size_t>(RowShare(rowCount[i], lean));
    longest = std::max(longest, colCount[i]);
  }
  if (index->width == 1) {
    index->cols1 = static_cast<SparseColumn<1>*>(MyMalloc(lines * sizeof(SparseColumn<1>)));
  } else {
    index->cols2 = static_cast<SparseColumn<2>*>(MyMalloc(lines * sizeof(SparseColumn<2>)));
  }
  index->blockBytes = std::max<std::size_t>(colSlots * colSlot + rowSlots * sizeof(SparseSlot), 1);
  index->block = (index->cols1 || index->cols2) ? MyMalloc(index->blockBytes) : nullptr;
  if (!index->block) {
    freeUnwritten();
    return nullptr;
  }
  const bool placeAsRead = longest <= kNearColumn && m->elementCount >= kNearRecords;
  if (index->width == 1)
    FillLines<1>(m, index, placeAsRead, lean);
  else
    FillLines<2>(m, index, placeAsRead, lean);
  return index;
}

void SparseLineIndex::SwapCandidates(int a, int b) const {
  SparseCandidate& atA = CandidateSlot(a);
  SparseCandidate& atB = CandidateSlot(b);
  if (&atA == &atB) {
    if (atA.pos == a || atA.pos == b) atA.pos = a + b - atA.pos;
    return;
  }
  const bool knowsA = atA.pos == a;
  const bool knowsB = atB.pos == b;
  const SparseCandidate fromA = atA;
  if (knowsB) {
    atA = atB;
    atA.pos = a;
  } else if (knowsA) {
    atA.pos = -1;  // a's column leaves, and b's brings nothing
  }
  if (knowsA) {
    atB = fromA;
    atB.pos = b;
  } else if (knowsB) {
    atB.pos = -1;
  }
}

void SparseMatrix::Clear() {
  const bool clearImaginary = complex || previousWasComplex;
  // Every value is zeroed: the factors need not go back first, unless
  // imaginary parts are kept.
  if (valuesComplex && !clearImaginary) SyncElements();
  factorsInValuesOnly = 0;
  // Every record of the element pool, in the order they lie in memory:
  // those not handed out yet get their value when they are placed, so
  // zeroing them changes nothing. The fill-ins are left for later (zeros
  // owed) unless a caller may have loaded values into one.
  for (SparseFillinBlock* b = firstElementBlock; b; b = b->next) {
    SparseElement* e = b->first;
    if (clearImaginary) {
      for (std::int32_t i = 0; i < b->count; ++i) e[i].re = e[i].im = 0;
    } else {
      for (std::int32_t i = 0; i < b->count; ++i) e[i].re = 0;
    }
  }
  fillinsToClear = std::max(fillinsToClear, clearImaginary ? 2 : 1);
  if (fillinHandedOut) ClearFillins();
  trash.re = 0;
  trash.im = 0;
  error = 0;
  factored = 0;
  singularRow = 0;
  singularCol = 0;
  previousWasComplex = complex;
}

int SparseMatrix::CountTwins(int col, SparseElement** twin1, SparseElement** twin2) {
  int twins = 0;
  for (SparseElement* a = firstInCol[col]; a; a = a->nextInCol) {
    if (std::fabs(a->re) != 1.0) continue;
    const int row = a->row;
    SparseElement* b = firstInCol[row];
    while (b && b->row != col) b = b->nextInCol;
    if (!b || std::fabs(b->re) != 1.0) continue;
    if (++twins >= 2) return twins;
    // The columns the pair lie in, which SwapTwins exchanges.
    (*twin1 = a)->col = col;
    (*twin2 = b)->col = row;
  }
  return twins;
}

void SparseMatrix::SwapTwins(SparseElement* twin1, SparseElement* twin2) {
  const int c1 = twin1->col;
  const int c2 = twin2->col;
  std::swap(firstInCol[c1], firstInCol[c2]);
  // The records of both columns take their new column at once, so that
  // every record's column stays right.
  for (int c : {c1, c2})
    for (SparseElement* e = firstInCol[c]; e; e = e->nextInCol) e->col = c;
  std::swap(intToExtCol[c1], intToExtCol[c2]);
  extToIntCol[intToExtCol[c1]] = c1;
  extToIntCol[intToExtCol[c2]] = c2;
  diag[c1] = twin2;
  diag[c2] = twin1;
}

void SparseMatrix::Preorder() {
  if (structureFixed) return;
  SortColumns();
  int start = 1;
  bool anotherPass;
  do {
    anotherPass = false;
    bool swapped = false;
    for (int j = start; j <= size; ++j) {
      if (diag[j]) continue;
      SparseElement* t1 = nullptr;
      SparseElement* t2 = nullptr;
      const int twins = CountTwins(j, &t1, &t2);
      if (twins == 1) {
        SwapTwins(t1, t2);
        swapped = true;
      } else if (twins > 1 && !anotherPass) {
        anotherPass = true;
        start = j;
      }
    }
    // Only ambiguous columns are left: settle the first one and try again.
    if (anotherPass && !swapped) {
      for (int j = start; j <= size; ++j) {
        if (diag[j]) continue;
        SparseElement* t1 = nullptr;
        SparseElement* t2 = nullptr;
        CountTwins(j, &t1, &t2);
        if (t1) SwapTwins(t1, t2);
        break;
      }
    }
  } while (anotherPass);
}

void SparseMatrix::StripFillins() {
  BringRecordsUpToDate();  // nothing may zero the records once they are reused
  if (fillinCount == 0 || !firstFillinBlock) return;
  needsOrdering = 1;
  compactReady = 0;
  fillinCount = 0;
  currentFillinBlock = firstFillinBlock;
  nextFillin = firstFillinBlock->first;
  fillinsLeft = firstFillinBlock->count;
  // Mark every fill-in record, then drop the marked ones from the lists.
  for (SparseFillinBlock* b = firstFillinBlock; b; b = b->next)
    for (int i = 0; i < b->count; ++i) b->first[i].row = 0;
  for (int c = 1; c <= size; ++c) {
    SparseElement** link = &firstInCol[c];
    while (*link) {
      if ((*link)->row == 0) {
        if (diag[c] == *link) diag[c] = nullptr;
        *link = (*link)->nextInCol;
      } else {
        link = &(*link)->nextInCol;
      }
    }
  }
}

// Values at or below 1e-100 in magnitude are treated as zero and values of
// 1e100 or more are not propagated: such terms cannot change a solution that
// means anything. A term dropped because one factor is that large would leave
// the solution silently wrong, so it raises the overflow status, which the
// engine's math-error check reports.
void SparseMatrix::Solve(const double* rhs, double* solution) {
  if (complex) {
    SolveComplex(rhs, solution);
    return;
  }
  if (!compactReady || !colValues || valuesComplex) return;
  constexpr double kTiny = 1e-100;
  constexpr double kHuge = 1e100;
  // Every array through a local: the stores into the work vector and the
  // solution then never make the compiler read the members again.
  const double* const v = colValues;
  const std::int32_t* const diagAt = colDiag;
  const std::int32_t* const colEnd = colStart + 1;
  const std::int32_t* const rows = colRows;
  const std::uint8_t* const lowerMarks = lowerPlain;
  const std::uint8_t* const upperMarks = upperPlain;
  const std::int32_t* const upperStart = rowStart;
  const std::int32_t* const cols = rowCols;
  const double* const u = rowValues;
  const std::int32_t* const fromExt = intToExtRow;
  double* const b = reinterpret_cast<double*>(intermediate);  // as plain doubles
  const int n = size;
  for (int i = 1; i <= n; ++i) b[i] = rhs[fromExt[i]];

  bool dropped = false;
  for (int i = 1; i <= n; ++i) {
    double t = b[i];
    if (!(std::fabs(t) > kTiny)) continue;
    const int di = diagAt[i];
    const double d = v[di];
    t = std::fabs(d) > kTiny ? t * d : 0.0;
    b[i] = t;
    const double at = std::fabs(t);
    if (!(at > kTiny)) continue;
    const int first = di + 1;
    const int end = colEnd[i];
    if (lowerMarks[i]) {  // every l passes its tests below
      if (at < kHuge) {
        for (int p = first; p < end; ++p) b[rows[p]] -= v[p] * t;
      } else if (first < end) {
        dropped = true;
      }
      continue;
    }
    for (int p = first; p < end; ++p) {
      const double l = v[p];
      const double al = std::fabs(l);
      if (!(al > kTiny)) continue;
      if (at < kHuge && al < kHuge)
        b[rows[p]] -= l * t;
      else
        dropped = true;
    }
  }

  // Each unknown is final once its row is done: it goes to the solution
  // at once, in the external order.
  const std::int32_t* const toExt = intToExtCol;
  for (int i = n; i >= 1; --i) {
    double t = b[i];
    const int begin = upperStart[i];
    const int end = upperStart[i + 1];
    if (upperMarks[i]) {  // every u passes its test below
      for (int p = begin; p < end; ++p) {
        const double x = b[cols[p]];
        const double ax = std::fabs(x);
        if (!(ax > kTiny)) continue;
        if (ax < kHuge)
          t -= u[p] * x;
        else
          dropped = true;
      }
      b[i] = t;
      solution[toExt[i]] = t;
      continue;
    }
    for (int p = begin; p < end; ++p) {
      const double x = b[cols[p]];
      const double ax = std::fabs(x);
      const double up = u[p];
      if (!(ax > kTiny) || !(std::fabs(up) > kTiny)) continue;
      if (ax < kHuge)
        t -= up * x;
      else
        dropped = true;
    }
    b[i] = t;
    solution[toExt[i]] = t;
  }
  if (dropped) std::feraiseexcept(FE_OVERFLOW);
}

void SparseMatrix::LoadComplexRhs(const double* rhs, SparseComplex* into) {
  SparseComplex* const b = into ? into : intermediate;
  const std::int32_t* const fromExt = intToExtRow;
  const int n = size;
  for (int i = 1; i <= n; ++i) {
    const int e = fromExt[i];
    b[i].re = rhs[2 * e];
    b[i].im = rhs[2 * e + 1];
  }
}

void SparseMatrix::SolveComplex(const double* rhs, double* solution) {
  if (!compactReady || !colValues || !valuesComplex || !intermediateComplex) return;
  const auto* const v = reinterpret_cast<const SparseComplex*>(colValues);
  SparseComplex* const b = intermediate;
  const std::int32_t* const dpos = colDiag;
  const std::int32_t* const start = colStart;
  const std::int32_t* const rows = colRows;
  const int n = size;
  LoadComplexRhs(rhs);
  for (int i = 1; i <= n; ++i) ForwardStepComplex(b, v, rows, dpos[i], start[i + 1], i);
  BackSubstituteComplex(solution);
}

int MatrixCreate(const MatrixContext* context, SparseMatrix** matrix) {
  int code = 0;
  *matrix = SparseMatrix::Create(context, 0, true, &code);
  return code;
}

SparseElement* MatrixGetElement(SparseMatrix* matrix, int row, int column) {
  return matrix ? matrix->GetElement(row, column) : nullptr;
}

int MatrixPreorder(SparseMatrix* matrix) {
  if (matrix) matrix->Preorder();
  return SparseMatrix::Error(matrix);
}

void MatrixClear(SparseMatrix* matrix) {
  if (matrix) matrix->Clear();
}

void MatrixSolve(SparseMatrix* matrix, const double* rhs, double* solution) {
  if (matrix) matrix->Solve(rhs, solution);
}

void MatrixDestroy(SparseMatrix* matrix) { SparseMatrix::Destroy(matrix); }

}  // namespace orvx
