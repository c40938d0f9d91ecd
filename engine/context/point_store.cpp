#include "engine/context/point_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/folders/folders.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/saved_prompt.h"
#include "core/services/services.h"
#include "core/utilities/memory_status.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/run_keyboard.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// The constant a read hands out when a value cannot be reached.
const double kUnreachable = 0.0;

constexpr std::int32_t kWriterBusy = 1;
constexpr std::int32_t kReaderBusy = 2;

// String shown while a new sequence of points is prepared.
constexpr int kStrPreparingPoints = 17918;

std::int64_t SlotOffset(std::int32_t slot, std::int32_t columns) {
  return static_cast<std::int64_t>(slot) * columns * kSpillColumnBytes;
}

void ZeroColumns(double** columns, int count) {
  for (int c = 0; c < count; ++c) std::memset(columns[c], 0, kSpillColumnBytes);
}

ShortOfMemoryReport g_shortOfMemoryReport = nullptr;

bool ProbeRun() {
  CG2DDoc* plot = GetRunDocument();
  return plot && plot->probeMode != 0;
}

std::FILE* MakeSpillFile(const std::string& spillName, std::string& path, int& code) {
  // A unique name in the private temp folder: two stores (or two instances
  // of the program) never share a file, whatever their spill names.
  std::string prefix = spillName + "-";
  SanitizeFileName(prefix, false);
  code = CreateUniqueTempFile(prefix, "", path);
  if (code != 0) return nullptr;
  std::FILE* file = std::fopen(path.c_str(), "wb+");
  if (file) return file;
  code = ErrnoToCodeNonZero(errno);
  std::remove(path.c_str());
  path.clear();
  return nullptr;
}

}  // namespace

CPointStore::~CPointStore() {
  CloseSpillFile();
  FreeAll();
}

// ---- allocation

double** CPointStore::AllocColumns(int count) {
  if (count <= 0) return nullptr;
  auto** columns = static_cast<double**>(alloc1(static_cast<std::uint64_t>(count), sizeof(double*)));
  if (!columns) return nullptr;
  for (int c = 0; c < count; ++c) {
    columns[c] = static_cast<double*>(alloc1(kPointsPerBlock, sizeof(double)));
    if (!columns[c]) {
      FreeColumns(columns, c);
      return nullptr;
    }
  }
  return columns;
}

void CPointStore::FreeColumns(double** columns, int count) {
  if (!columns) return;
  for (int c = 0; c < count; ++c) std::free(columns[c]);
  std::free(columns);
}

double** CPointStore::AllocBlock(int side, std::int64_t* available) {
  if (slotsUsed != 0) return nullptr;  // spilling is one-way within a run
  // The machine's memory is asked once for the blocks made together; a
  // status that cannot be read says nothing: the allocation decides.
  if (*available == -1) {
    MemoryStatus status;
    *available = QueryMemoryStatus(&status)
                     ? static_cast<std::int64_t>(std::min<std::uint64_t>(AvailableMemory(status), INT64_MAX))
                     : -2;
  }
  if (*available >= 0 && static_cast<std::uint64_t>(*available) < kSpillThreshold) return nullptr;
  // Every memory block has the width of the others.
  const std::int32_t width = blockColumns > 0 ? blockColumns : columnCount;
  double** columns = AllocColumns(width);
  if (!columns) return nullptr;
  if (*available >= 0)
    *available = std::max<std::int64_t>(0, *available - static_cast<std::int64_t>(width) * (kSpillColumnBytes + 8));
  // A store without a spill name keeps its block like any other: the name
  // only matters once a block has to go to the file.
  PointBlock& block = blocks[currentBlock[side]];
  block.columns = columns;
  block.state = kBlockInMemory;
  blockColumns = width;
  return columns;
}

int CPointStore::NewBlock(int side) {
  std::int32_t& current = currentBlock[side];
  if (current >= 0 && current < blockCount) return 0;
  if (current < 0) return 1;
  // A point index may skip blocks: every block up to the one asked for is
  // made, so the table never has a hole.
  const std::int32_t wanted = current;
  std::int64_t available = -1;
  while (blockCount <= wanted) {
    if (failed) {
      current = kSideFailed;
      return 1;
    }
    if (blockCount >= blockCapacity) {
      const std::int32_t capacity = blockCount + kBlockTableGrowth;
      void* holder = blocks;
      if (!CRealloc(&holder, static_cast<std::uint64_t>(capacity) * sizeof(PointBlock),
                    static_cast<std::uint64_t>(blockCapacity) * sizeof(PointBlock))) {
        current = kSideFailed;
        failed = 1;
        return 1;
      }
      blocks = static_cast<PointBlock*>(holder);
      blockCapacity = capacity;
    }
    const std::int32_t index = blockCount++;
    blocks[index] = PointBlock{};
    current = index;
    if (!AllocBlock(side, &available)) {
      if (spillName.empty()) {
        // Nothing can hold this block: forget it again.
        --blockCount;
        current = wanted;
        return 1;
      }
      blocks[index].state = kBlockInFile;
      blocks[index].slot = slotsUsed++;
    }
    current = wanted;
  }
  return 0;
}

void CPointStore::FreeBlocks() {
  for (std::int32_t b = 0; b < blockCount; ++b)
    if (blocks[b].state == kBlockInMemory) FreeColumns(blocks[b].columns, blockColumns);
  std::free(blocks);
  blocks = nullptr;
  blockCount = blockCapacity = 0;
  blockColumns = 0;
}

void CPointStore::DropBuffers() {
  for (double**& buffer : buffers) {
    FreeColumns(buffer, bufferColumns);
    buffer = nullptr;
  }
  bufferColumns = 0;
  writerDirty = 0;
  // No buffer holds a block any more: both sides look their block up again.
  for (std::int32_t& current : currentBlock)
    if (current >= 0) current = kSideLookAgain;
}

void CPointStore::FreeWorkBuffers() {
  FlushWriter();
  DropBuffers();
}

void CPointStore::FreeAll() {
  FreeBlocks();
  DropBuffers();
  columnCount = 0;
  generation.fetch_add(1, std::memory_order_release);
}

std::uint64_t CPointStore::MemoryBytes() const {
  std::uint64_t columns = 0;
  for (std::int32_t b = 0; b < blockCount; ++b)
    if (blocks[b].state == kBlockInMemory) columns += static_cast<std::uint64_t>(blockColumns);
  columns += 2 * static_cast<std::uint64_t>(bufferColumns);
  return columns * kSpillColumnBytes + static_cast<std::uint64_t>(blockCapacity) * sizeof(PointBlock);
}

// ---- run set-up

int CPointStore::Setup(int keep, int oldColumnCount, int result) {
  (void)oldColumnCount;  // the blocks and the file know their own width
  // Values the writer has not written out yet would go with its buffer.
  FlushWriter();
  bool outOfMemory = false;
  if (keep && result == 0) {
    if (blockColumns > 0 && columnCount > blockColumns) outOfMemory = !WidenMemoryBlocks();
    if (!outOfMemory && spillFile && spillColumns < columnCount && WidenFileBlocks(spillColumns) != 0)
      outOfMemory = true;
  } else if (!keep && blockCount > 0 && blockColumns != columnCount) {
    // Values that are not kept and blocks of another width: start afresh.
    FreeBlocks();
  }
  DropBuffers();
  if (result == 0 && !outOfMemory && columnCount > 0) {
    buffers[kWriterSide] = AllocColumns(columnCount);
    buffers[kReaderSide] = buffers[kWriterSide] ? AllocColumns(columnCount) : nullptr;
    if (buffers[kReaderSide]) {
      bufferColumns = columnCount;
    } else {
      FreeColumns(buffers[kWriterSide], columnCount);
      buffers[kWriterSide] = nullptr;
      outOfMemory = true;
    }
  }
  if (outOfMemory) {
    if (g_shortOfMemoryReport) g_shortOfMemoryReport();
    result = kErrAlreadyReported;
  }
  writerDirty = 0;
  generation.fetch_add(1, std::memory_order_release);
  return result;
}

bool CPointStore::WidenMemoryBlocks() {
  // Every new column of every block is made first, so a failure leaves each
  // block as it was.
  const std::int32_t oldColumns = blockColumns;
  std::vector<double**> widened;
  bool complete = true;
  for (std::int32_t b = 0; b < blockCount && complete; ++b) {
    if (blocks[b].state != kBlockInMemory) continue;
    auto** columns = static_cast<double**>(alloc1(static_cast<std::uint64_t>(columnCount), sizeof(double*)));
    complete = columns != nullptr;
    for (std::int32_t c = oldColumns; complete && c < columnCount; ++c) {
      columns[c] = static_cast<double*>(alloc1(kPointsPerBlock, sizeof(double)));
      complete = columns[c] != nullptr;
    }
    if (columns) widened.push_back(columns);
  }
  if (!complete) {
    for (double** columns : widened) {
      for (std::int32_t c = oldColumns; c < columnCount; ++c) std::free(columns[c]);
      std::free(columns);
    }
    return false;
  }
  std::size_t next = 0;
  for (std::int32_t b = 0; b < blockCount; ++b) {
    if (blocks[b].state != kBlockInMemory) continue;
    double** columns = widened[next++];
    std::memcpy(columns, blocks[b].columns, static_cast<std::size_t>(oldColumns) * sizeof(double*));
    std::free(blocks[b].columns);
    blocks[b].columns = columns;
  }
  blockColumns = columnCount;
  return true;
}

void CPointStore::TruncateAtFirstFileBlock() {
  for (std::int32_t b = 0; b < blockCount; ++b)
    if (blocks[b].state != kBlockInMemory) {
      blockCount = b;
      return;
    }
}

void CPointStore::Restart() {
  ScopedPrompt prompt(kStrPreparingPoints);
  currentBlock[kWriterSide] = currentBlock[kReaderSide] = 0;
  failed = 0;
  sideFailed[kWriterSide] = sideFailed[kReaderSide] = 0;
  slotsUsed = 0;
  highestSlotWritten = -1;
  // The slots of the last sequence are handed out again from 0: its file
  // blocks must not keep theirs.
  TruncateAtFirstFileBlock();
  NewBlock(kWriterSide);
  NewBlock(kReaderSide);
  currentBlock[kWriterSide] = currentBlock[kReaderSide] = kSideLookAgain;
  writerDirty = 0;
  generation.fetch_add(1, std::memory_order_release);
}

// ---- spill file

void CPointStore::SpillFailed(int code, bool report) {
  failed = 1;
  if (ProbeRun()) RunKeyboard().lastKey.store(kKeyEscape);
  if (report) {
    const std::string path = spillPath.empty() ? TempFilePath(spillName) : spillPath;
    ReportMessage(nullptr, 0, "PE", Services::ReportHost().MainWindow(), code, path.c_str());
  }
}

int CPointStore::OpenSpillFile(int side) {
  int code = 0;
  spillFile = MakeSpillFile(spillName, spillPath, code);
  if (spillFile) return 0;
  currentBlock[side] = kSideFailed;
  sideFailed[side] = 1;
  SpillFailed(code, true);
  return code;
}

int CPointStore::FlushBlock(int side) {
  writerDirty = 0;
  const std::int32_t b = currentBlock[side];
  if (b < 0 || b >= blockCount || blocks[b].state != kBlockInFile || spillName.empty()) return 1;
  // Slots are as wide as the working buffers: a set-up that widens the
  // store writes the last block out at the width it was written with.
  const std::int32_t width = bufferColumns;
  if (!buffers[side] || width <= 0) return 0;
  CriticalSectionGuard hold(kCsPointStoreSpill);
  const std::int32_t slot = blocks[b].slot;
  if (slot > highestSlotWritten) highestSlotWritten = slot;
  // The file is made by the first block written, whichever slot that is.
  if (!spillFile && OpenSpillFile(side) != 0) return 0;
  spillColumns = width;
  bool complete = fseeko(spillFile, SlotOffset(slot, width), SEEK_SET) == 0;
  for (std::int32_t c = 0; complete && c < width; ++c)
    complete = std::fwrite(buffers[side][c], sizeof(double), kPointsPerBlock, spillFile) == kPointsPerBlock;
  if (complete) return 1;
  const int code = ErrnoToCodeNonZero(errno);
  SpillFailed(code, ProbeRun());
  return 0;
}

void CPointStore::ReadBlock(int side) {
  const std::int32_t b = currentBlock[side];
  const std::int32_t width = bufferColumns;
  if (b < 0 || b >= blockCount || !buffers[side] || width <= 0) return;
  if (slotsUsed != 0 && side == kReaderSide && b == currentBlock[kWriterSide] && buffers[kWriterSide]) {
    // The writer's buffer holds newer values than the file.
    for (std::int32_t c = 0; c < width; ++c)
      std::memcpy(buffers[kReaderSide][c], buffers[kWriterSide][c], kSpillColumnBytes);
    return;
  }
  const std::int32_t slot = blocks[b].slot;
  if (!spillFile || slot > highestSlotWritten) {
    // Never written: it holds zeros, as a new memory block does.
    ZeroColumns(buffers[side], width);
    return;
  }
  CriticalSectionGuard hold(kCsPointStoreSpill);
  bool complete = fseeko(spillFile, SlotOffset(slot, width), SEEK_SET) == 0;
  for (std::int32_t c = 0; complete && c < width; ++c)
    complete = std::fread(buffers[side][c], sizeof(double), kPointsPerBlock, spillFile) == kPointsPerBlock;
  if (!complete) {
    currentBlock[side] = kSideFailed;
    sideFailed[side] = 1;
  }
}

int CPointStore::FlushWriter() {
  if (!writerDirty || failed) return 1;
  if (!FlushBlock(kWriterSide)) return 0;
  if (spillFile) {
    CriticalSectionGuard hold(kCsPointStoreSpill);
    std::fflush(spillFile);
  }
  return 1;
}

int CPointStore::WidenFileBlocks(int oldColumns) {
  if (!spillFile || highestSlotWritten < 0) return 0;
  double* column = static_cast<double*>(alloc1(kPointsPerBlock, sizeof(double)));
  if (!column) return kErrOutOfMemory;  // the file stays as it is
  // The slot layout depends on the width: write every slot again, at the
  // new width with zero columns added, into a new file.
  std::FILE* oldFile = spillFile;
  const std::string oldPath = spillPath;
  spillPath.clear();
  const std::int32_t newColumns = columnCount;
  int code = 0;
  spillFile = MakeSpillFile(spillName, spillPath, code);
  CriticalSectionGuard hold(kCsPointStoreSpill);
  for (std::int32_t slot = 0; code == 0 && slot <= highestSlotWritten; ++slot) {
    for (std::int32_t c = 0; code == 0 && c < newColumns; ++c) {
      if (c < oldColumns) {
        if (fseeko(oldFile, SlotOffset(slot, oldColumns) + c * kSpillColumnBytes, SEEK_SET) != 0 ||
            std::fread(column, sizeof(double), kPointsPerBlock, oldFile) != kPointsPerBlock)
          std::memset(column, 0, kSpillColumnBytes);  // a slot cut short reads as zeros
      } else {
        std::memset(column, 0, kSpillColumnBytes);
      }
      if (fseeko(spillFile, SlotOffset(slot, newColumns) + c * kSpillColumnBytes, SEEK_SET) != 0 ||
          std::fwrite(column, sizeof(double), kPointsPerBlock, spillFile) != kPointsPerBlock)
        code = ErrnoToCodeNonZero(errno);
    }
  }
  std::free(column);
  std::fclose(oldFile);
  std::remove(oldPath.c_str());
  if (code == 0 && std::fflush(spillFile) != 0) code = ErrnoToCodeNonZero(errno);
  if (code == 0) {
    spillColumns = newColumns;
    return 0;
  }
  if (spillFile) {
    std::fclose(spillFile);
    spillFile = nullptr;
    std::remove(spillPath.c_str());
    spillPath.clear();
  }
  // The spilled values are lost; the store goes on without its file blocks.
  failed = 1;
  ReportMessage(nullptr, 0, "PE", Services::ReportHost().MainWindow(), code, TempFilePath(spillName).c_str());
  TruncateAtFirstFileBlock();
  highestSlotWritten = -1;
  return 0;
}

void CPointStore::CloseSpillFile() {
  if (spillFile) {
    CriticalSectionGuard hold(kCsPointStoreSpill);
    std::fclose(spillFile);
    spillFile = nullptr;
  }
  // Only the file this store made goes; a file of the same name that some
  // other store or program keeps is never touched.
  if (!spillPath.empty()) {
    std::remove(spillPath.c_str());
    spillPath.clear();
  }
}

// ---- access

double* CPointStore::Locate(int column, int point, int side) {
  if (column < 0 || column >= columnCount || point < 0) return nullptr;
  std::int32_t& current = currentBlock[side];
  if (sideFailed[side]) return nullptr;
  const std::int32_t b = point >> kPointBlockShift;
  const int offset = point & kPointOffsetMask;
  if (side == kWriterSide) {
    const std::int32_t old = current;
    if (old != b && old >= 0 && old < blockCount && !failed && writerDirty &&
        blocks[old].state == kBlockInFile && !FlushBlock(kWriterSide))
      return nullptr;
  }
  // A read beyond the next block finds nothing written there; it makes no
  // blocks, so no read asks for memory out of proportion to the run.
  if (side == kReaderSide && b > blockCount) return nullptr;
  const std::int32_t previous = current;
  current = b;
  const bool beyond = b >= blockCount;
  const bool changed = b != previous;
  if (side == kReaderSide) {
    if (beyond && NewBlock(kReaderSide) != 0) return nullptr;
    if (current != kSideFailed && changed && blocks[b].state == kBlockInFile && !spillName.empty())
      ReadBlock(kReaderSide);
  } else {
    if (changed && !beyond && blocks[b].state == kBlockInFile && !spillName.empty()) {
      // A file block never written before holds nothing to read.
      if (blocks[b].slot <= highestSlotWritten)
        ReadBlock(kWriterSide);
      else if (buffers[kWriterSide] && bufferColumns >= columnCount)
        ZeroColumns(buffers[kWriterSide], columnCount);
    }
    writerDirty = 1;
    if (beyond) {
      if (NewBlock(kWriterSide) != 0) return nullptr;
      if (blocks[b].state == kBlockInFile && buffers[kWriterSide] && bufferColumns >= columnCount)
        ZeroColumns(buffers[kWriterSide], columnCount);
    }
  }
  if (current == kSideFailed) return nullptr;
  PointBlock& block = blocks[b];
  if (block.state == kBlockInMemory) return column < blockColumns ? &block.columns[column][offset] : nullptr;
  if (!buffers[side] || bufferColumns < columnCount) return nullptr;
  return &buffers[side][column][offset];
}

void CPointStore::ClaimSide(std::int32_t mine) {
  for (int tries = 0;; ++tries) {
    std::int32_t expected = 0;
    if (busy.compare_exchange_weak(expected, mine, std::memory_order_acquire, std::memory_order_relaxed))
      return;
    // The other side holds the store for one value: wait a moment.
    if (tries > 64) std::this_thread::yield();
  }
}

// A claim takes the word from 0, so the holder is its only bit: the release
// stores 0 rather than clearing the bit by a locked instruction (a run's
// points are written one value at a time, and each locked instruction cost
// a third of a write).
void CPointStore::ReleaseSide(std::int32_t mine) {
  (void)mine;
  busy.store(0, std::memory_order_release);
}

const double* CPointStore::ReadPoint(int column, int point) {
  ClaimSide(kReaderBusy);
  const double* cell = Locate(column, point, kReaderSide);
  // The value is copied while the store is held: the writer may write into
  // the cell as soon as it is released.
  if (cell) readValue = *cell;
  ReleaseSide(kReaderBusy);
  return cell ? &readValue : &kUnreachable;
}

double* CPointStore::WritePoint(int column, int point, const double* value) {
  ClaimSide(kWriterBusy);
  double* cell = Locate(column, point, kWriterSide);
  if (cell) {
    // The reader must not keep a copy of the block that is being written.
    if (currentBlock[kReaderSide] == currentBlock[kWriterSide]) currentBlock[kReaderSide] = kSideLookAgain;
    *cell = value ? *value : 0.0;
  }
  // Only the writer's claim writes here, so the count needs no locked
  // add; the set-ups that count without the claim run while no run writes.
  generation.store(generation.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  ReleaseSide(kWriterBusy);
  return cell;
}

int CPointStore::WriteRun(int column, int first, const double* values, int count) {
  int written = 0;
  while (written < count) {
    const int point = first + written;
    // The rest of the block the point falls in: its cells follow each other
    // in the column, in a memory block and in the writer's buffer alike.
    const int chunk = std::min(count - written, kPointsPerBlock - (point & kPointOffsetMask));
    ClaimSide(kWriterBusy);
    double* cell = Locate(column, point, kWriterSide);
    if (cell) {
      if (currentBlock[kReaderSide] == currentBlock[kWriterSide]) currentBlock[kReaderSide] = kSideLookAgain;
      std::memcpy(cell, values + written, static_cast<std::size_t>(chunk) * sizeof(double));
    }
    // One count a value, as the single writes give.
    generation.store(generation.load(std::memory_order_relaxed) + (cell ? chunk : 1), std::memory_order_release);
    ReleaseSide(kWriterBusy);
    if (!cell) break;
    written += chunk;
  }
  return written;
}

int CPointStore::ReadRun(int column, int first, double* values, int count) {
  count = std::min(count, kPointsPerBlock - (first & kPointOffsetMask));
  if (count <= 0 || first < 0) return 0;
  ClaimSide(kReaderBusy);
  // The cells of one block follow each other in the column, in a memory
  // block and in the reader's buffer alike.
  const double* cell = Locate(column, first, kReaderSide);
  if (cell) std::memcpy(values, cell, static_cast<std::size_t>(count) * sizeof(double));
  ReleaseSide(kReaderBusy);
  return cell ? count : 0;
}

bool CPointStore::ReserveInMemory(int point) {
  if (point < 0 || failed || sideFailed[kWriterSide] || columnCount <= 0) return false;
  const std::int32_t b = point >> kPointBlockShift;
  if (b >= blockCount) {
    // The writer's block stays the one it was: only the table grows.
    ClaimSide(kWriterBusy);
    std::int32_t& current = currentBlock[kWriterSide];
    const std::int32_t previous = current;
    current = b;
    const int made = NewBlock(kWriterSide);
    if (current != kSideFailed) current = previous;
    ReleaseSide(kWriterBusy);
    if (made != 0) return false;
  }
  if (blockColumns < columnCount) return false;
  for (std::int32_t k = 0; k <= b; ++k)
    if (blocks[k].state != kBlockInMemory) return false;
  return true;
}

void CPointStore::SetStoreName(const char* circuitPath, const char* documentSpillName, int contextNumber) {
  const char* path = circuitPath ? circuitPath : "";
  // Either separator ends the folder part: names from files may use both.
  const char* file = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') file = p + 1;
  const char* plot = documentSpillName ? documentSpillName : "";
  int n = std::snprintf(nullptr, 0, "%s_%s_%d", file, plot, contextNumber);
  std::string name(static_cast<std::size_t>(n), '\0');
  std::snprintf(name.data(), name.size() + 1, "%s_%s_%d", file, plot, contextNumber);
  spillName = std::move(name);
}

void SetShortOfMemoryReport(ShortOfMemoryReport report) { g_shortOfMemoryReport = report; }

CPointStore& ChoosePointStore(CPointStore& documentStore, CThread* context) {
  if (context && context->caseSlot != 0 && !context->pointsInDocumentStore.load(std::memory_order_acquire))
    return *context;
  return documentStore;
}

}  // namespace orvx
