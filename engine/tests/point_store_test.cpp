#include "engine/context/point_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/utilities/memory_status.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;
std::atomic<std::uint64_t> g_available{8192 * kMiB};

int FakeMemory(MemoryStatus* record) {
  *record = MemoryStatus{};
  record->length = sizeof(MemoryStatus);
  record->availVirtual = record->availPageFile = g_available.load();
  return 1;
}

double Value(int column, int point) { return column * 1e6 + point + 0.25; }

// A private temp folder and a memory figure of the test's choosing.
class PointStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base_ = fs::temp_directory_path() /
            ("orvx_points_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_);
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old;
    ::setenv("TMPDIR", base_.c_str(), 1);
    InitTempFolder();
    InstallRunMemoryReport();
    g_available = 8192 * kMiB;
    SetMemoryStatusProvider(&FakeMemory);
    Services::SetMessages(&messages);
    ResetRunKeyboard();
  }
  void TearDown() override {
    SetMemoryStatusProvider(nullptr);
    SetRunDocument(nullptr);
    ResetRunKeyboard();
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    InitTempFolder();
    fs::remove_all(base_);
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TempFolder())) names.push_back(e.path().filename().string());
    return names;
  }

  static void Prepare(CPointStore& s, int columns) {
    s.columnCount = columns;
    ASSERT_EQ(s.Setup(0, 0, 0), kOk);
    s.Restart();
  }
  static void Write(CPointStore& s, int from, int to) {
    for (int i = from; i < to; ++i)
      for (int c = 0; c < s.columnCount; ++c) {
        const double v = Value(c, i);
        ASSERT_NE(s.WritePoint(c, i, &v), nullptr) << c << " " << i;
      }
  }
  static void ExpectValues(CPointStore& s, int from, int to) {
    for (int i = from; i < to; ++i)
      for (int c = 0; c < s.columnCount; ++c) ASSERT_EQ(*s.ReadPoint(c, i), Value(c, i)) << c << " " << i;
  }

  ScopedServicesReset reset;
  doubles::RecordingMessages messages;
  fs::path base_;
  std::optional<std::string> oldTmp_;
};

TEST_F(PointStoreTest, PlentifulMemoryKeepsEveryBlockInMemoryAndMakesNoFile) {
  CPointStore s(kSpillName2D);
  Prepare(s, 3);
  Write(s, 0, 4096);
  EXPECT_EQ(s.blockCount, 1);  // 4095 is the last point of block 0
  Write(s, 4096, 4097);
  EXPECT_EQ(s.blockCount, 2);
  Write(s, 4097, 20000);
  ExpectValues(s, 0, 20000);
  for (int b = 0; b < s.blockCount; ++b) EXPECT_EQ(s.blocks[b].state, kBlockInMemory);
  // The block after the last one, read before it is written, is made,
  // zero-filled; a read further out makes nothing.
  EXPECT_EQ(*s.ReadPoint(1, 20480), 0.0);
  EXPECT_EQ(s.blockCount, 6);
  EXPECT_EQ(*s.ReadPoint(1, 2000000000), 0.0);
  EXPECT_EQ(s.blockCount, 6);
  s.CloseSpillFile();
  EXPECT_TRUE(TempFiles().empty());
  // Bad columns and points never reach a cell.
  const double v = 1;
  EXPECT_EQ(s.WritePoint(3, 0, &v), nullptr);
  EXPECT_EQ(s.WritePoint(0, -1, &v), nullptr);
  EXPECT_EQ(*s.ReadPoint(-1, 0), 0.0);
}

TEST_F(PointStoreTest, OnceMemoryRunsShortEveryLaterBlockGoesToTheFile) {
  CPointStore s(kSpillName2D);
  Prepare(s, 3);
  Write(s, 0, 2 * 4096);
  g_available = 40 * kMiB;
  Write(s, 2 * 4096, 5 * 4096);
  g_available = 8192 * kMiB;  // memory "returns": the run keeps spilling
  Write(s, 5 * 4096, 7 * 4096 + 10);
  ASSERT_EQ(s.blockCount, 8);
  for (int b = 0; b < 8; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(s.blocks[b].state, b < 2 ? kBlockInMemory : kBlockInFile);
    if (b >= 2) {
      EXPECT_EQ(s.blocks[b].slot, b - 2);
    }
  }
  ASSERT_EQ(s.FlushWriter(), 1);
  const std::string path = s.SpillPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(fs::path(path).parent_path().string() + "/", TempFolder());
  EXPECT_EQ(fs::path(path).filename().string().rfind("graph11.tmp-", 0), 0u) << path;
  EXPECT_EQ(fs::file_size(path), std::uintmax_t{6} * 3 * 32768);
  // Slot k starts at k x 3 x 32768: column c of block k + 2, 4096 doubles.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (int slot = 0; slot < 6; ++slot)
    for (int c = 0; c < 3; ++c) {
      double first;
      std::memcpy(&first, bytes.data() + (slot * 3 + c) * 32768, 8);
      EXPECT_EQ(first, Value(c, (slot + 2) * 4096)) << slot << " " << c;
    }
  ExpectValues(s, 0, 7 * 4096 + 10);
  EXPECT_EQ(*s.ReadPoint(0, 7 * 4096 + 11), 0.0);  // not written yet
  s.CloseSpillFile();
  EXPECT_FALSE(fs::exists(path));
}

// A run of values written at once is what the single writes would leave,
// across block ends, in memory and in the spill file, with the same count.
TEST_F(PointStoreTest, AWrittenRunEqualsItsSingleWritesInMemoryAndInTheFile) {
  for (const bool spill : {false, true}) {
    SCOPED_TRACE(spill);
    CPointStore single(kSpillName2D), run(kSpillName2D);
    Prepare(single, 2);
    Prepare(run, 2);
    const std::uint64_t counted[2] = {single.WriteCount(), run.WriteCount()};
    if (spill) g_available = 40 * kMiB;
    for (int c = 0; c < 2; ++c) {
      std::vector<double> values;
      for (int i = 100; i < 3 * 4096 + 7; ++i) values.push_back(Value(c, i));
      for (int i = 100; i < 3 * 4096 + 7; ++i) ASSERT_NE(single.WritePoint(c, i, &values[i - 100]), nullptr);
      EXPECT_EQ(run.WriteRun(c, 100, values.data(), static_cast<int>(values.size())),
                static_cast<int>(values.size()));
    }
    g_available = 8192 * kMiB;
    EXPECT_EQ(run.WriteCount() - counted[1], single.WriteCount() - counted[0]);
    ASSERT_EQ(run.blockCount, single.blockCount);
    for (int b = 0; b < run.blockCount; ++b) EXPECT_EQ(run.blocks[b].state, single.blocks[b].state);
    for (int i = 0; i < 3 * 4096 + 7; ++i)
      for (int c = 0; c < 2; ++c) ASSERT_EQ(*run.ReadPoint(c, i), *single.ReadPoint(c, i)) << c << " " << i;
    // A run read at once gives the single reads, up to the end of its block.
    for (int first : {0, 100, 4096 + 50, 3 * 4096}) {
      std::vector<double> got(5000, -1.0);
      const int n = run.ReadRun(1, first, got.data(), 5000);
      ASSERT_EQ(n, 4096 - (first & 4095)) << first;
      for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], *single.ReadPoint(1, first + i)) << first + i;
    }
    double none = -1;
    EXPECT_EQ(run.ReadRun(2, 0, &none, 1), 0);
    EXPECT_EQ(none, -1);
    // Blocks made ahead are in memory only while memory lasts; a bad column
    // writes nothing.
    EXPECT_EQ(run.ReserveInMemory(5 * 4096), !spill);
    EXPECT_EQ(run.blockCount, 6);
    const double v = 1;
    EXPECT_EQ(run.WriteRun(2, 0, &v, 1), 0);
    run.CloseSpillFile();
    single.CloseSpillFile();
  }
}

TEST_F(PointStoreTest, ReaderOfTheWritersBlockGetsTheWritersValues) {
  CPointStore s(kSpillName2D);
  g_available = 10 * kMiB;
  Prepare(s, 2);
  Write(s, 0, 4096 + 100);  // block 0 is in the file, the writer is in block 1
  ASSERT_EQ(s.blocks[1].state, kBlockInFile);
  EXPECT_EQ(*s.ReadPoint(1, 4096 + 99), Value(1, 4096 + 99));
  // After a write into the reader's block, the next read looks again.
  const double v = -7.5;
  ASSERT_NE(s.WritePoint(1, 4096 + 99, &v), nullptr);
  EXPECT_EQ(s.currentBlock[kReaderSide], kSideLookAgain);
  EXPECT_EQ(*s.ReadPoint(1, 4096 + 99), -7.5);
  EXPECT_EQ(*s.ReadPoint(0, 5), Value(0, 5));  // block 0 from the file
  EXPECT_EQ(*s.ReadPoint(0, 4096 + 100), 0.0);
  s.CloseSpillFile();
}

TEST_F(PointStoreTest, CloseSpillFileRemovesOnlyTheFileTheStoreMade) {
  // A file of the bare name belongs to someone else.
  { std::ofstream(TempFilePath(kSpillName2D)) << "other"; }
  CPointStore quiet(kSpillName2D);
  Prepare(quiet, 1);
  Write(quiet, 0, 5000);
  quiet.CloseSpillFile();
  EXPECT_TRUE(fs::exists(TempFilePath(kSpillName2D)));

  CPointStore a(kSpillName2D), b(kSpillName2D);
  g_available = 1 * kMiB;
  Prepare(a, 1);
  Prepare(b, 1);
  Write(a, 0, 5000);
  Write(b, 0, 5000);
  ASSERT_NE(a.SpillPath(), b.SpillPath());  // same name, two files
  ExpectValues(a, 0, 5000);
  const std::string pathA = a.SpillPath();
  a.CloseSpillFile();
  EXPECT_FALSE(fs::exists(pathA));
  EXPECT_TRUE(fs::exists(b.SpillPath()));
  ExpectValues(b, 0, 5000);
  b.CloseSpillFile();
  EXPECT_TRUE(fs::exists(TempFilePath(kSpillName2D)));
  EXPECT_EQ(TempFiles().size(), 1u);
}

TEST_F(PointStoreTest, SpillFileThatCannotBeMadeIsReportedOnceAndStopsAProbeRun) {
  CG2DDoc plot;
  plot.probeMode = 1;
  SetRunDocument(&plot);
  CPointStore s(std::string(300, 'x').c_str());  // too long a name for the system
  Prepare(s, 2);
  Write(s, 0, 4096);
  g_available = 1 * kMiB;
  Write(s, 4096, 8192);  // block 1 goes to the file, written when the writer leaves it
  const double v = 3;
  EXPECT_EQ(s.WritePoint(0, 8192, &v), nullptr);
  EXPECT_EQ(s.currentBlock[kWriterSide], kSideFailed);
  EXPECT_EQ(s.failed, 1);
  EXPECT_EQ(RunKeyboard().lastKey.load(), kKeyEscape);
  EXPECT_EQ(s.WritePoint(0, 8193, &v), nullptr);
  EXPECT_EQ(s.WritePoint(0, 10, &v), nullptr);  // the writer stays failed
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find("xxxx"), std::string::npos) << messages.messages[0].text;
  // Memory blocks stay readable; nothing else can be reached.
  EXPECT_EQ(*s.ReadPoint(1, 100), Value(1, 100));
  EXPECT_EQ(*s.ReadPoint(1, 5000), 0.0);
  EXPECT_EQ(*s.ReadPoint(1, 9000), 0.0);
  EXPECT_TRUE(TempFiles().empty());
  // Restart begins afresh.
  g_available = 8192 * kMiB;
  s.Restart();
  Write(s, 0, 9000);
  ExpectValues(s, 0, 9000);
}

// A file that cannot grow (a full disk) cuts the second slot short: the
// store fails quietly, or, in a probe run, reports and stops the run.
TEST_F(PointStoreTest, ShortWriteSetsTheFailedFlag) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  for (int probe : {0, 1}) {
    SCOPED_TRACE(probe);
    CG2DDoc plot;
    plot.probeMode = probe;
    SetRunDocument(&plot);
    ResetRunKeyboard();
    messages.messages.clear();
    CPointStore s(kSpillName2D);
    g_available = 1 * kMiB;
    Prepare(s, 1);
    rlimit small = old;
    small.rlim_cur = 32768 + 16384;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Write(s, 0, 2 * 4096);
    const double v = 1;
    EXPECT_EQ(s.WritePoint(0, 2 * 4096, &v), nullptr);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(s.failed, 1);
    EXPECT_EQ(messages.messages.size(), probe ? 1u : 0u);
    EXPECT_EQ(RunKeyboard().lastKey.load(), probe ? kKeyEscape : 0);
    EXPECT_EQ(*s.ReadPoint(0, 5), Value(0, 5));  // slot 0 was written whole
    s.CloseSpillFile();
  }
  std::signal(SIGXFSZ, SIG_DFL);
}

TEST_F(PointStoreTest, ShortReadFailsTheReaderUntilRestart) {
  CPointStore s(kSpillName2D);
  g_available = 1 * kMiB;
  Prepare(s, 1);
  Write(s, 0, 3 * 4096 + 5);
  ASSERT_EQ(s.FlushWriter(), 1);
  ASSERT_EQ(::truncate(s.SpillPath().c_str(), 32768 / 2), 0);
  EXPECT_EQ(*s.ReadPoint(0, 4096 + 3), 0.0);
  EXPECT_EQ(s.currentBlock[kReaderSide], kSideFailed);
  EXPECT_EQ(*s.ReadPoint(0, 3 * 4096 + 1), 0.0);  // even the writer's block
  s.Restart();
  Write(s, 0, 2 * 4096);
  ExpectValues(s, 0, 2 * 4096);
  s.CloseSpillFile();
}

TEST_F(PointStoreTest, SetupKeepsUnwrittenValuesAndWidensEveryBlock) {
  CPointStore s(kSpillName2D);
  Prepare(s, 2);
  Write(s, 0, 4096);
  g_available = 1 * kMiB;
  Write(s, 4096, 3 * 4096 + 7);  // the writer's last block was never written out
  s.columnCount = 3;
  ASSERT_EQ(s.Setup(1, 2, 0), kOk);
  EXPECT_EQ(fs::file_size(s.SpillPath()), std::uintmax_t{3} * 3 * 32768);
  for (int i : {0, 4095, 4096, 8000, 3 * 4096 + 6}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(*s.ReadPoint(0, i), Value(0, i));
    EXPECT_EQ(*s.ReadPoint(1, i), Value(1, i));
    EXPECT_EQ(*s.ReadPoint(2, i), 0.0);
  }
  // The new column takes values in every kind of block.
  for (int i : {10, 5000, 3 * 4096 + 6}) {
    const double v = i + 0.5;
    ASSERT_NE(s.WritePoint(2, i, &v), nullptr);
  }
  for (int i : {10, 5000, 3 * 4096 + 6}) EXPECT_EQ(*s.ReadPoint(2, i), i + 0.5);
  EXPECT_EQ(*s.ReadPoint(0, 5000), Value(0, 5000));
  s.CloseSpillFile();
}

TEST_F(PointStoreTest, OutOfMemoryInSetupIsReportedOncePerRun) {
  static std::vector<std::string> codes;
  codes.clear();
  SetRunErrorSink([](CThread*, const char* c, std::span<const ReportArg>) {
    codes.emplace_back(c);
    return 0;
  });
  CG2DDoc plot;
  SetRunDocument(&plot);
  CPointStore s(kSpillName2D);
  s.columnCount = 4;
  // Each request is tried twice before it fails.
  FailNextHeapCalls(2, 2);
  EXPECT_EQ(s.Setup(0, 0, 0), kErrAlreadyReported);
  FailNextHeapCalls(2);
  EXPECT_EQ(s.Setup(0, 0, 0), kErrAlreadyReported);
  FailNextHeapCalls(0);
  EXPECT_EQ(codes.size(), 1u);
  EXPECT_EQ(plot.shortOfMemory, 1);
  EXPECT_EQ(s.bufferColumns, 0);
  // A result handed in goes back unchanged and makes no buffers.
  EXPECT_EQ(s.Setup(0, 0, 15040), 15040);
  EXPECT_EQ(s.bufferColumns, 0);
  EXPECT_EQ(s.Setup(0, 0, 0), kOk);
  EXPECT_EQ(s.bufferColumns, 4);
  SetRunErrorSink(nullptr);
}

TEST_F(PointStoreTest, RestartShowsItsPromptAndReusesMemoryBlocks) {
  InitError(4);  // makes this thread the main thread, which owns the prompt
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  status.SetPrompt("Ready");
  CPointStore s(kSpillName2D);
  Prepare(s, 1);
  EXPECT_EQ(status.prompts.size(), 3u);
  EXPECT_EQ(status.prompts[1], Services::Strings().GetString(17918));
  EXPECT_EQ(status.current, "Ready");
  Write(s, 0, 4096);
  g_available = 1 * kMiB;
  Write(s, 4096, 3 * 4096);
  g_available = 8192 * kMiB;
  s.Restart();
  // Memory blocks stay; the file blocks of the last sequence are dropped, so
  // no two blocks ever share a slot.
  EXPECT_EQ(s.blockCount, 1);
  Write(s, 0, 3 * 4096);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(s.blocks[b].state, kBlockInMemory);
  ExpectValues(s, 0, 3 * 4096);
  s.CloseSpillFile();
}

TEST_F(PointStoreTest, APointIndexThatSkipsBlocksMakesTheBlocksBetween) {
  CPointStore s(kSpillName2D);
  Prepare(s, 1);
  const double v = 2;
  ASSERT_NE(s.WritePoint(0, 5 * 4096 + 1, &v), nullptr);
  EXPECT_EQ(s.blockCount, 6);
  EXPECT_EQ(*s.ReadPoint(0, 5 * 4096 + 1), 2.0);
  EXPECT_EQ(*s.ReadPoint(0, 3 * 4096), 0.0);
}

TEST_F(PointStoreTest, AStoreWithoutNameKeepsMemoryBlocksButCannotSpill) {
  CPointStore s;
  Prepare(s, 1);
  Write(s, 0, 100);
  g_available = 1 * kMiB;
  const double v = 1;
  EXPECT_EQ(s.WritePoint(0, 5000, &v), nullptr);
  EXPECT_EQ(*s.ReadPoint(0, 50), Value(0, 50));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(PointStoreTest, DocumentAccessGoesToTheStoreOfTheBatch) {
  CG2DDoc plot;
  plot.pointStore.columnCount = 1;
  ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), kOk);
  plot.pointStore.Restart();
  CThread first, second;
  second.caseSlot = 1;
  second.SetStoreName("/c/amp.cir", plot.pointStore.StoreName().c_str(), 1);
  EXPECT_EQ(second.StoreName(), "amp.cir_graph11.tmp_1");
  second.columnCount = 1;
  ASSERT_EQ(second.Setup(0, 0, 0), kOk);
  second.Restart();
  EXPECT_EQ(&ChoosePointStore(plot.pointStore, nullptr), &plot.pointStore);
  EXPECT_EQ(&ChoosePointStore(plot.pointStore, &first), &plot.pointStore);
  EXPECT_EQ(&ChoosePointStore(plot.pointStore, &second), static_cast<CPointStore*>(&second));
  const double v = 4;
  ASSERT_NE(plot.SetPointValue(&second, 0, 7, &v), nullptr);
  EXPECT_EQ(*second.ReadPoint(0, 7), 4.0);
  EXPECT_EQ(*plot.GetPointValue(nullptr, 0, 7), 0.0);
  second.pointsInDocumentStore = 1;
  EXPECT_EQ(*plot.GetPointValue(&second, 0, 7), 0.0);
}

// One writer and one reader thread on a million points, spilling from block
// 50 on: every value the writer has published reads back exactly.
TEST_F(PointStoreTest, WriterAndReaderThreadsOnAMillionPoints) {
  constexpr int kPoints = 1000000;
  CPointStore s(kSpillName2D);
  Prepare(s, 2);
  std::atomic<int> published{0};
  std::atomic<bool> mismatch{false};
  std::thread writer([&] {
    for (int i = 0; i < kPoints; ++i) {
      if (i == 50 * 4096) g_available = 1 * kMiB;
      for (int c = 0; c < 2; ++c) {
        const double v = Value(c, i);
        if (!s.WritePoint(c, i, &v)) mismatch = true;
      }
      published.store(i + 1, std::memory_order_release);
    }
  });
  std::thread reader([&] {
    unsigned step = 0;
    while (published.load(std::memory_order_acquire) < kPoints) {
      const int n = published.load(std::memory_order_acquire);
      if (n == 0) continue;
      const int i = static_cast<int>((++step * 7919u) % static_cast<unsigned>(n));
      const int latest = n - 1;
      if (*s.ReadPoint(0, i) != Value(0, i) || *s.ReadPoint(1, latest) != Value(1, latest)) mismatch = true;
    }
  });
  writer.join();
  reader.join();
  EXPECT_FALSE(mismatch.load());
  for (int i = 0; i < kPoints; i += 997) ASSERT_EQ(*s.ReadPoint(1, i), Value(1, i)) << i;
  s.CloseSpillFile();
}

}  // namespace
}  // namespace orvx
