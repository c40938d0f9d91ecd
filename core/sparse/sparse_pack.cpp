// A matrix packed while it is not in use, and made again from the packed
// record: positions, pivot order and column modes survive; the values, the
// fill-in pools' spare room, the solve's arrays and the handle table do not.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/mem/mem.h"
#include "core/sparse/sparse_matrix.h"

namespace orvx {

// The scalar state of the packed matrix is copied field by field onto a
// fresh record, never as a whole: no pointer of the packed matrix can
// survive into the new one.
struct SparsePacked {
  double absThreshold;
  double relThreshold;
  std::int32_t allocatedSize;
  std::int32_t allocatedExtSize;
  std::int32_t complex;
  std::int32_t previousWasComplex;
  std::int32_t nextIndex;
  std::int32_t size;
  std::int32_t fillinCount;
  std::int32_t fillinHandedOut;
  std::int32_t columnModesChosen;
  std::int32_t intermediateComplex;
  std::int32_t singularRow;
  std::int32_t singularCol;
  std::int32_t singletons;
  std::int32_t elementCount;
  std::int64_t records;  // elements, then fill-ins, in the order they lay in the pools
  std::size_t handleCount;
  std::int32_t* intToExtRow;  // allocatedSize + 1 entries each
  std::int32_t* intToExtCol;
  std::int32_t* extToIntRow;  // allocatedExtSize + 1 entries each
  std::int32_t* extToIntCol;
  std::uint8_t* doRealDirect;  // size + 1 entries, or null
  std::uint8_t* doComplexDirect;
  std::int32_t* rows;  // internal row and column of every record
  std::int32_t* cols;
  // Per handle: its record, or kOutside (left alone) or kTrash.
  std::int32_t* handleRecord;
};

namespace {

constexpr std::int32_t kOutside = -1;
constexpr std::int32_t kTrash = -2;

template <typename T>
T* CopyOf(const T* from, std::size_t count, bool* ok) {
  if (!from || !*ok) return nullptr;
  auto* to = static_cast<T*>(MyMalloc(std::max<std::size_t>(count, 1) * sizeof(T)));
  if (!to) {
    *ok = false;
    return nullptr;
  }
  std::memcpy(to, from, count * sizeof(T));
  return to;
}

// The ordering's settings and its row, column and direct-update arrays, which
// a matrix and its packed form hold under the same names.
template <class From, class To>
void CopyOrdering(const From& from, To& to, bool* ok) {
  to.absThreshold = from.absThreshold;
  to.relThreshold = from.relThreshold;
  to.allocatedSize = from.allocatedSize;
  to.allocatedExtSize = from.allocatedExtSize;
  to.complex = from.complex;
  to.previousWasComplex = from.previousWasComplex;
  to.nextIndex = from.nextIndex;
  to.size = from.size;
  to.fillinCount = from.fillinCount;
  to.fillinHandedOut = from.fillinHandedOut;
  to.columnModesChosen = from.columnModesChosen;
  to.singularRow = from.singularRow;
  to.singularCol = from.singularCol;
  to.singletons = from.singletons;
  const auto internal = static_cast<std::size_t>(from.allocatedSize) + 1;
  const auto external = static_cast<std::size_t>(from.allocatedExtSize) + 1;
  const auto lines = static_cast<std::size_t>(from.size) + 1;
  to.intToExtRow = CopyOf(from.intToExtRow, internal, ok);
  to.intToExtCol = CopyOf(from.intToExtCol, internal, ok);
  to.extToIntRow = CopyOf(from.extToIntRow, external, ok);
  to.extToIntCol = CopyOf(from.extToIntCol, external, ok);
  to.doRealDirect = CopyOf(from.doRealDirect, lines, ok);
  to.doComplexDirect = CopyOf(from.doComplexDirect, lines, ok);
}

// A used stretch of a pool block and the index of its first record.
struct RecordRun {
  const SparseElement* first;
  std::int64_t count;
  std::int64_t index;
};

}  // namespace

std::int64_t SparseMatrix::RecordCount() const {
  std::int64_t count = elementCount;
  for (const SparseFillinBlock* b = currentFillinBlock ? firstFillinBlock : nullptr; b; b = b->next) {
    count += b == currentFillinBlock ? b->count - fillinsLeft : b->count;
    if (b == currentFillinBlock) break;
  }
  return count;
}

void SparseMatrix::FreePacked(SparsePacked* p) {
  if (!p) return;
  for (void* a : {static_cast<void*>(p->intToExtRow), static_cast<void*>(p->intToExtCol),
                  static_cast<void*>(p->extToIntRow), static_cast<void*>(p->extToIntCol),
                  static_cast<void*>(p->doRealDirect), static_cast<void*>(p->doComplexDirect),
                  static_cast<void*>(p->rows), static_cast<void*>(p->cols), static_cast<void*>(p->handleRecord)})
    std::free(a);
  std::free(p);
}

SparsePacked* SparseMatrix::Pack(SparseMatrix* m, double* const* handles, std::size_t count) {
  // Only a matrix ordered and at rest: the next factorisation of the new one
  // must be a refactorisation in the same order, from the same structure.
  if (!m || m->error || m->needsOrdering || !m->structureFixed || !m->workVectorsReady || m->lineIndex ||
      !m->compactReady || m->columnsUnsorted || m->markowitzRow || m->markowitzCol || m->markowitzProduct)
    return nullptr;
  for (int c = 1; c <= m->size; ++c) {
    const SparseElement* d = m->diag[c];
    if (!d || d->row != c || d->col != c) return nullptr;
  }
  auto* p = static_cast<SparsePacked*>(MyCalloc(sizeof(SparsePacked)));
  if (!p) return nullptr;
  p->intermediateComplex = m->intermediateComplex;
  p->elementCount = m->elementCount;
  p->records = m->RecordCount();
  p->handleCount = count;

  bool ok = true;
  CopyOrdering(*m, *p, &ok);
  const auto records = static_cast<std::size_t>(p->records);
  p->rows = static_cast<std::int32_t*>(MyMalloc(std::max<std::size_t>(records, 1) * sizeof(std::int32_t)));
  p->cols = static_cast<std::int32_t*>(MyMalloc(std::max<std::size_t>(records, 1) * sizeof(std::int32_t)));
  p->handleRecord = static_cast<std::int32_t*>(MyMalloc(std::max<std::size_t>(count, 1) * sizeof(std::int32_t)));
  // The used stretches of the pools, sorted by address, to tell the record
  // a handle names.
  std::int64_t runCount = 0;
  for (SparseFillinBlock* b = m->firstElementBlock; b; b = b->next) ++runCount;
  for (SparseFillinBlock* b = m->currentFillinBlock ? m->firstFillinBlock : nullptr; b; b = b->next) {
    ++runCount;
    if (b == m->currentFillinBlock) break;
  }
  auto* runs = static_cast<RecordRun*>(
      MyMalloc(static_cast<std::size_t>(std::max<std::int64_t>(runCount, 1)) * sizeof(RecordRun)));
  if (!ok || !p->rows || !p->cols || !p->handleRecord || !runs) {
    std::free(runs);
    FreePacked(p);
    return nullptr;
  }
  std::int64_t k = 0;
  m->ForEachRecord([p, &k](const SparseElement& e) {
    p->rows[k] = e.row;
    p->cols[k++] = e.col;
  });
  std::int64_t r = 0;
  std::int64_t index = 0;
  for (SparseFillinBlock* b = m->firstElementBlock; b; b = b->next) {
    const std::int64_t used = b == m->lastElementBlock ? b->count - m->elementsLeft : b->count;
    runs[r++] = {b->first, used, index};
    index += used;
  }
  for (SparseFillinBlock* b = m->currentFillinBlock ? m->firstFillinBlock : nullptr; b; b = b->next) {
    const std::int64_t used = b == m->currentFillinBlock ? b->count - m->fillinsLeft : b->count;
    runs[r++] = {b->first, used, index};
    index += used;
    if (b == m->currentFillinBlock) break;
  }
  const std::less<const SparseElement*> before;
  std::sort(runs, runs + r, [&before](const RecordRun& x, const RecordRun& y) { return before(x.first, y.first); });
  for (std::size_t i = 0; i < count; ++i) {
    const auto* e = reinterpret_cast<const SparseElement*>(handles[i]);
    std::int32_t record = e == &m->trash ? kTrash : kOutside;
    const RecordRun* after = std::upper_bound(
        runs, runs + r, e, [&before](const SparseElement* x, const RecordRun& run) { return before(x, run.first); });
    if (after != runs) {
      const RecordRun& run = after[-1];
      if (before(e, run.first + run.count)) record = static_cast<std::int32_t>(run.index + (e - run.first));
    }
    p->handleRecord[i] = record;
  }
  std::free(runs);
  return p;
}

SparseMatrix* SparseMatrix::Unpack(const SparsePacked* p, double** handles, std::size_t count, int* code) {
  int ignored;
  if (!code) code = &ignored;
  *code = 0;
  if (!p || count != p->handleCount) {
    *code = kSparseBadSize;
    return nullptr;
  }
  auto* m = static_cast<SparseMatrix*>(MyCalloc(sizeof(SparseMatrix)));
  if (!m || !m->RecordBlock(m)) {  // the record has been freed with the failure
    *code = kErrOutOfMemory;
    return nullptr;
  }
  m->structureFixed = 1;
  m->workVectorsReady = 1;
  // The handle table is made again by the first handle asked for.
  m->handlesDropped = 1;

  bool ok = true;
  CopyOrdering(*p, *m, &ok);
  const auto internal = static_cast<std::size_t>(p->allocatedSize) + 1;
  m->diag = static_cast<SparseElement**>(MyCalloc(internal * sizeof(SparseElement*)));
  m->firstInCol = static_cast<SparseElement**>(MyCalloc(internal * sizeof(SparseElement*)));
  ok = ok && m->diag && m->firstInCol && m->EnsureIntermediate(p->intermediateComplex != 0);

  // One block per pool, handed out whole: the records lie in their old order.
  auto pool = [m, &ok](std::int64_t records, SparseFillinBlock** node) -> SparseElement* {
    if (!ok || records == 0) return nullptr;
    auto* block = static_cast<SparseElement*>(MyCalloc(static_cast<std::size_t>(records) * sizeof(SparseElement)));
    if (!m->RecordBlock(block)) {
      ok = false;
      return nullptr;
    }
    *node = static_cast<SparseFillinBlock*>(MyMalloc(sizeof(SparseFillinBlock)));
    if (!m->RecordBlock(*node)) {
      ok = false;
      return nullptr;
    }
    **node = {block, static_cast<std::int32_t>(records), nullptr};
    return block;
  };
  const std::int64_t fillins = p->records - p->elementCount;
  SparseFillinBlock* elementNode = nullptr;
  SparseFillinBlock* fillinNode = nullptr;
  SparseElement* elements = pool(p->elementCount, &elementNode);
  SparseElement* fills = pool(fillins, &fillinNode);
  if (!ok) {
    Destroy(m);
    *code = kErrOutOfMemory;
    return nullptr;
  }
  if (elements) {
    m->firstElementBlock = m->lastElementBlock = elementNode;
    m->nextElement = elements + p->elementCount;
  }
  m->elementCount = p->elementCount;
  if (fills) {
    m->firstFillinBlock = m->currentFillinBlock = fillinNode;
    m->nextFillin = fills + fillins;
    m->fillinBlockCount = 1;
  }
  std::int64_t k = 0;
  m->ForEachRecord([p, &k](SparseElement& e) {
    e.row = p->rows[k];
    e.col = p->cols[k++];
  });
  m->LinkRecordsSlowly();
  for (int c = 1; c <= m->size; ++c) {
    SparseElement* e = m->firstInCol[c];
    while (e && e->row < c) e = e->nextInCol;
    if (!e || e->row != c) {  // cannot happen for a record Pack made
      Destroy(m);
      *code = kSparseBadSize;
      return nullptr;
    }
    m->diag[c] = e;
  }
  auto recordAt = [elements, fills, p](std::int32_t i) {
    return i < p->elementCount ? elements + i : fills + (i - p->elementCount);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t record = p->handleRecord[i];
    if (record >= 0)
      handles[i] = &recordAt(record)->re;
    else if (record == kTrash)
      handles[i] = &m->trash.re;
  }
  return m;
}

}  // namespace orvx
