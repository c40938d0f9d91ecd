#include "engine/fourier/work_buffers.h"

#include <cstdlib>

#include "catalog/program_globals_records.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"

namespace orvx {

static_assert(FourierSettings::kMethodNoSampling == kFftPointsModeDefault);

int FourierWorkSet::Allocate(int n) {
  result = 0;
  if (n < 0) n = 0;
  for (double*& array : arrays) {
    if (array) continue;
    array = static_cast<double*>(alloc1(static_cast<std::uint64_t>(n) + 1, sizeof(double)));
    if (!array) {
      result = kErrOutOfMemory;
      break;
    }
  }
  return result;
}

void FourierWorkSet::Release() {
  for (double*& array : arrays) {
    std::free(array);
    array = nullptr;
  }
}

int PagedComplexColumns::Init(int columns) {
  Release();
  if (columns <= 0) return 0;
  tables = static_cast<double***>(alloc1(static_cast<std::uint64_t>(columns), sizeof(double**)));
  if (!tables) return kErrOutOfMemory;
  columnCount = columns;
  return 0;
}

int PagedComplexColumns::Reserve() {
  if (columnCount <= 0 || !tables) return 0;
  const std::int32_t a = (valueCount + 1) / kValuesPerBlock;
  while (!tables[0] || a >= tableCapacity) {
    const std::uint64_t oldBytes = static_cast<std::uint64_t>(tableCapacity) * sizeof(double*);
    const std::uint64_t newBytes = oldBytes + kTableGrowth * sizeof(double*);
    for (std::int32_t c = 0; c < columnCount; ++c) {
      void* holder = tables[c];
      // A column grown before a later one failed keeps its larger table.
      if (!CRealloc(&holder, newBytes, oldBytes)) return kErrOutOfMemory;
      tables[c] = static_cast<double**>(holder);
    }
    tableCapacity += kTableGrowth;
  }
  if (a < blocksAllocated) return 0;
  // A block is made for every column or for none, and the count moves only
  // then: a failure is seen again on the next call instead of leaving a
  // column without its block.
  for (std::int32_t block = blocksAllocated; block <= a; ++block) {
    for (std::int32_t c = 0; c < columnCount; ++c) {
      tables[c][block] = static_cast<double*>(alloc1(2 * kValuesPerBlock, sizeof(double)));
      if (!tables[c][block]) {
        for (std::int32_t k = 0; k < c; ++k) {
          std::free(tables[k][block]);
          tables[k][block] = nullptr;
        }
        return kErrOutOfMemory;
      }
    }
    blocksAllocated = block + 1;
  }
  return 0;
}

double* PagedComplexColumns::Value(int column, int index) {
  if (column < 0 || column >= columnCount || index < 0) return nullptr;
  const int block = index / kValuesPerBlock;
  if (block >= blocksAllocated) return nullptr;
  return tables[column][block] + 2 * (index % kValuesPerBlock);
}

void PagedComplexColumns::Release() {
  for (std::int32_t c = 0; tables && c < columnCount; ++c) {
    for (std::int32_t b = 0; tables[c] && b < blocksAllocated; ++b) std::free(tables[c][b]);
    std::free(tables[c]);
  }
  std::free(tables);
  *this = PagedComplexColumns{};
}

}  // namespace orvx
