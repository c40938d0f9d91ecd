// The paged store of run data: one double per column for every stored point
// index, in blocks of 4096 points. A block lives in memory, or, once the
// machine runs short of memory, in a spill file in the private temp folder.
// One writer (the run) and one reader (plotting, post-processing) page blocks
// through working buffers of their own and hand the store over through two
// busy flags. Every plot document embeds a store; every simulation context
// is one.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

namespace orvx {

class CThread;

inline constexpr int kPointsPerBlock = 4096;
inline constexpr int kPointBlockShift = 12;
inline constexpr int kPointOffsetMask = kPointsPerBlock - 1;
inline constexpr std::int64_t kSpillColumnBytes = kPointsPerBlock * sizeof(double);  // 32768
// Below this much available memory new blocks go to the spill file.
inline constexpr std::uint64_t kSpillThreshold = 0x3200000;  // 50 MiB
inline constexpr int kBlockTableGrowth = 100;

// Block states.
inline constexpr std::int32_t kBlockCreated = 0;
inline constexpr std::int32_t kBlockInFile = 1;
inline constexpr std::int32_t kBlockInMemory = 3;

// Sides, and the special values of a side's current block.
inline constexpr int kWriterSide = 0;
inline constexpr int kReaderSide = 1;
inline constexpr std::int32_t kSideFailed = -1;     // stores or reads nothing more until Restart
inline constexpr std::int32_t kSideLookAgain = -2;  // no block current: look it up on the next access

// Spill file names of the plot documents' stores.
inline constexpr const char* kSpillName2D = "graph11.tmp";
inline constexpr const char* kSpillNamePerformance = "graph11p.tmp";
inline constexpr const char* kSpillNameFFT = "graphFFT.tmp";

struct PointBlock {
  std::int32_t state = kBlockCreated;
  std::int32_t slot = 0;       // state kBlockInFile: its slot in the spill file
  double** columns = nullptr;  // state kBlockInMemory: one array of 4096 per column
};

class CPointStore {
 public:
  CPointStore() = default;
  explicit CPointStore(const char* spillName) : spillName(spillName ? spillName : "") {}
  // Frees everything; a spill file still open is closed and removed.
  virtual ~CPointStore();
  CPointStore(const CPointStore&) = delete;
  CPointStore& operator=(const CPointStore&) = delete;

  // Prepares the store for a run of columnCount columns (set by the caller).
  // With keep set and result 0 the blocks keep their values and grow to the
  // new width, new columns zero. Returns result, or 15055 after an
  // out-of-memory report.
  int Setup(int keep, int oldColumnCount, int result);
  // Starts a new sequence of points in the existing table.
  void Restart();
  // 0 when the side's current block exists or was made, 1 on failure.
  int NewBlock(int side);
  // 1 on success or when there was nothing to write, 0 on failure.
  int FlushBlock(int side);
  void ReadBlock(int side);
  // The cell of a column at a point for the side, or null.
  double* Locate(int column, int point, int side);
  // Writes the writer's working buffer out when it holds unwritten values;
  // 1 on success or when there was nothing to write.
  int FlushWriter();
  void FreeAll();
  void FreeWorkBuffers();
  // Closes the spill file and removes it when it was made.
  void CloseSpillFile();

  // The reader's and the writer's access with the busy-flag hand-over. A
  // read never fails: it returns a copy of the value, valid until the
  // reader's next access, or a shared constant 0.0 for a value that cannot
  // be reached; neither may be written. A write returns the stored cell,
  // null when the value was dropped.
  const double* ReadPoint(int column, int point);
  double* WritePoint(int column, int point, const double* value);
  // count values into a column from point first on, as that many WritePoint
  // calls in order would write them, claiming the store once a block. The
  // number written: short when a write was dropped (the rest are not tried).
  int WriteRun(int column, int first, const double* values, int count);
  // count values of a column from point first on, as that many ReadPoint
  // calls would read them, claiming the store once; only the points of
  // first's block are read. The number read: 0 when first's cell cannot be
  // reached (nothing is copied).
  int ReadRun(int column, int first, double* values, int count);
  // Makes every block up to the one of point, as a write there would; true
  // when each of them lives in memory at the store's width.
  bool ReserveInMemory(int point);

  // "%s_%s_%d": the circuit's file name without its folder, the spill name
  // of the document's store and the context's number.
  void SetStoreName(const char* circuitPath, const char* documentSpillName, int contextNumber);
  const std::string& StoreName() const { return spillName; }
  int Columns() const { return columnCount; }
  // The spill file made for the store ("" until one is made).
  const std::string& SpillPath() const { return spillPath; }
  // Bytes the store holds in memory: blocks and working buffers.
  std::uint64_t MemoryBytes() const;
  // Counts every write, set-up, restart and release: a value rewritten in
  // place changes it even when the number of points stays.
  std::uint64_t WriteCount() const { return generation.load(std::memory_order_acquire); }

  std::FILE* spillFile = nullptr;
  std::string spillName;  // bare name; the file gets a unique name made from it
  std::string spillPath;
  double** buffers[2] = {};  // writer, reader
  std::int32_t columnCount = 0;
  std::int32_t bufferColumns = 0;
  std::int32_t highestSlotWritten = -1;
  // Bit 1 writer busy, bit 2 reader busy: one word, so that a claim of one
  // side excludes the other side's claim.
  std::atomic<std::int32_t> busy{0};
  std::atomic<std::uint64_t> generation{0};  // see WriteCount
  double readValue = 0;                      // the reader's copy of the last value read
  std::int32_t currentBlock[2] = {kSideLookAgain, kSideLookAgain};  // writer, reader
  std::int32_t failed = 0;
  std::int32_t slotsUsed = 0;
  std::int32_t writerDirty = 0;
  PointBlock* blocks = nullptr;
  std::int32_t blockCount = 0;
  std::int32_t blockCapacity = 0;
  // Columns of every memory block (they all have the same width), and of
  // the slots in the spill file.
  std::int32_t blockColumns = 0;
  std::int32_t spillColumns = 0;
  // A side whose spill file could not be made or read stays failed until
  // Restart.
  std::int32_t sideFailed[2] = {};

 private:
  // available: the memory the machine has left, -1 until it is asked (a
  // block made lowers it), -2 when it cannot be read.
  double** AllocBlock(int side, std::int64_t* available);
  double** AllocColumns(int count);
  void FreeColumns(double** columns, int count);
  void FreeBlocks();
  void DropBuffers();
  void TruncateAtFirstFileBlock();
  bool WidenMemoryBlocks();
  int OpenSpillFile(int side);
  void SpillFailed(int code, bool report);
  int WidenFileBlocks(int oldColumns);
  void ClaimSide(std::int32_t mine);
  void ReleaseSide(std::int32_t mine);
};

// The store a plot document's access goes to: the context's own store when
// the context was not the first one started in its batch and its points have
// not been handed to the document yet; otherwise the document's store.
CPointStore& ChoosePointStore(CPointStore& documentStore, CThread* context);

// How a store that runs short of memory in Setup reports it: the run layer,
// which keeps the once-per-run mark, installs its report at start-up
// (InstallRunMemoryReport). Null: nothing is shown, Setup still fails.
using ShortOfMemoryReport = void (*)();
void SetShortOfMemoryReport(ShortOfMemoryReport report);

}  // namespace orvx
