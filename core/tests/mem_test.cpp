#include "core/mem/mem.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/mem/undo_trim.h"
#include "core/tests/mem_test_log.h"

namespace orvx {
namespace {

using MemTest = OutOfMemoryLogTest;

TEST(GrowSizeTest, StepGrowsWithTheCapacity) {
  const std::pair<int, int> cases[] = {
      {-5, -2},     {0, 3},       {10, 13},       {11, 16},       {50, 55},         {51, 76},
      {100, 125},   {101, 151},   {500, 550},     {501, 751},     {1024, 1274},     {1025, 1525},
      {5120, 5620}, {5121, 7169}, {10240, 12288}, {10241, 13313}, {102400, 105472}, {102401, 153601},
  };
  for (auto [n, next] : cases) EXPECT_EQ(GrowSize(n), next) << n;
  EXPECT_EQ(GrowSize(2147483600), 2147483647);  // never wraps negative
}

// Every allocator returns null after exactly one retry, logs its own name (and
// those of the routines it calls, in order) and releases the reserve.
TEST_F(MemTest, FailedRequestIsRetriedOnceThenReportedAndReleasesReserve) {
  struct Case {
    const char* what;
    int skip;                   // heap calls that succeed before the failures start
    std::function<bool()> run;  // true when the result is null as expected
    std::vector<std::string> logged;
  };
  void* block = nullptr;
  const Case cases[] = {
      {"MyMalloc", 0, [] { return MyMalloc(16) == nullptr; }, {"MyMalloc"}},
      {"MyCalloc", 0, [] { return MyCalloc(16) == nullptr; }, {"MyMalloc", "MyCalloc"}},
      {"MyRealloc of null", 0, [] { return MyRealloc(nullptr, 16) == nullptr; }, {"MyRealloc"}},
      {"MyRealloc", 0, [&] { return MyRealloc(block, 64) == nullptr; }, {"MyRealloc"}},
      {"CRealloc", 0, [&] { return CRealloc(&block, 64, 16) == nullptr; }, {"MyRealloc", "CRealloc"}},
      {"alloc1", 0, [] { return alloc1(4, 4) == nullptr; }, {"MyMalloc", "MyCalloc", "alloc1"}},
      {"alloc1 holder",
       0,
       [] {
         void* held = nullptr;
         return alloc1(&held, 4, 4) == nullptr && held == nullptr;
       },
       {"MyMalloc", "MyCalloc", "alloc1"}},
      {"alloc2 data",
       0,
       [] {
         double** table = nullptr;
         return alloc2(&table, 8, 2, 2) == nullptr && table == nullptr;
       },
       {"MyMalloc", "MyCalloc", "alloc2 1"}},
      {"alloc2 rows",
       1,
       [] {
         double** table = nullptr;  // the data block is freed again (leak check)
         return alloc2(&table, 8, 2, 2) == nullptr && table == nullptr;
       },
       {"MyMalloc", "alloc2 2"}},
      {"MyMapPages", 0, [] { return MyMapPages(kHugePageSize) == nullptr; }, {"MyMapPages"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(VerboseLogPath());
    block = std::malloc(16);
    std::memcpy(block, "0123456789abcde", 16);
    AllocEmergencyReserve();
    ASSERT_NE(EmergencyReserve(), nullptr);

    FailNextHeapCalls(3, c.skip);
    EXPECT_TRUE(c.run());
    // First try and one retry; the third failure is left over.
    EXPECT_EQ(PendingHeapFailures(), 1);
    EXPECT_EQ(EmergencyReserve(), nullptr);
    EXPECT_EQ(LoggedRoutines(), c.logged);
    // A failed resize leaves the old block as it was.
    EXPECT_STREQ(static_cast<char*>(block), "0123456789abcde");
    std::free(block);
  }
}

TEST_F(MemTest, RetrySucceedsAfterOneFailure) {
  FailNextHeapCalls(1);
  void* block = MyMalloc(32);
  EXPECT_NE(block, nullptr);
  EXPECT_TRUE(LogIsEmpty());
  std::free(block);

  // Mapped pages come zeroed and writable.
  FailNextHeapCalls(1);
  auto* pages = static_cast<unsigned char*>(MyMapPages(kHugePageSize + 4096));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages[0] | pages[kHugePageSize + 4095], 0);
  pages[kHugePageSize + 4095] = 1;
  MyUnmapPages(pages, kHugePageSize + 4096);
  EXPECT_TRUE(LogIsEmpty());
}

TEST_F(MemTest, NothingIsLoggedAtLevelZeroButTheReserveIsStillReleased) {
  SetVerboseLevel(0);
  AllocEmergencyReserve();
  FailNextHeapCalls(2);
  EXPECT_EQ(MyCalloc(8), nullptr);
  EXPECT_EQ(EmergencyReserve(), nullptr);
  EXPECT_TRUE(LogIsEmpty());
}

TEST_F(MemTest, ZeroByteRequestsNeverRecoverOrReport) {
  AllocEmergencyReserve();
  FailNextHeapCalls(5);
  EXPECT_EQ(MyMalloc(0), nullptr);
  EXPECT_EQ(MyCalloc(0), nullptr);
  EXPECT_EQ(PendingHeapFailures(), 3);  // one heap call each, no retry
  FailNextHeapCalls(0);

  // Size 0 frees the block (the leak check sees it) without a heap call.
  FailNextHeapCalls(5);
  EXPECT_EQ(MyRealloc(std::malloc(10), 0), nullptr);
  EXPECT_EQ(PendingHeapFailures(), 5);
  EXPECT_NE(EmergencyReserve(), nullptr);
  EXPECT_TRUE(LogIsEmpty());
}

TEST_F(MemTest, ReserveIsMadeOnceAndReleasedOnce) {
  AllocEmergencyReserve();
  const char* reserve = EmergencyReserve();
  ASSERT_NE(reserve, nullptr);
  EXPECT_EQ(std::memcmp(reserve, "mem", 4), 0);
  EXPECT_GE(str_msize(reserve), kEmergencyReserveSize);
  AllocEmergencyReserve();
  EXPECT_EQ(EmergencyReserve(), reserve);

  // Many threads failing at once: exactly one releases it (a second release
  // would be a double delete, which the sanitizer build catches).
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { OutOfMemoryReport("MyMalloc", "str", 1); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(EmergencyReserve(), nullptr);
  EXPECT_EQ(LoggedRoutines().size(), 8u);

  // A later step only logs.
  OutOfMemoryReport("alloc1", "str", 2);
  EXPECT_EQ(LoggedRoutines().back(), "alloc1");
  FreeEmergencyReserve();  // harmless without a reserve
}

TEST_F(MemTest, NewHandlerReportsAndLetsTheAllocationFail) {
  AllocEmergencyReserve();
  EXPECT_THROW(MyNewHandler(), std::bad_alloc);
  EXPECT_EQ(EmergencyReserve(), nullptr);
  std::ifstream in(VerboseLogPath());
  std::string line;
  std::getline(in, line);
  EXPECT_NE(line.find("out of mem in MyNewHandler orvx "), std::string::npos) << line;
}

// Installed, the handler makes a failed object allocation fail (null from a
// nothrow new) instead of retrying for ever.
TEST_F(MemTest, InstalledNewHandlerEndsAFailedObjectAllocation) {
  std::new_handler previous = std::set_new_handler(MyNewHandler);
  volatile std::size_t huge = std::size_t{1} << 60;
  char* block = new (std::nothrow) char[huge];
  std::set_new_handler(previous);
  EXPECT_EQ(block, nullptr);
  delete[] block;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator fails without calling the handler
  std::ifstream in(VerboseLogPath());
  std::string line;
  std::getline(in, line);
  EXPECT_NE(line.find("out of mem in MyNewHandler orvx "), std::string::npos) << line;
#endif
}

// Blocks of a line or more taken inside a scope own whole cache lines: no
// other block, small or large, inside the scope or after it, starts on one
// of their lines. Smaller blocks are the heap's own.
TEST(CacheLineBlockTest, BlocksInAScopeOwnWholeLines) {
  constexpr std::uintptr_t kLine = kCacheLineBytes;
  auto line = [&](const void* p) { return reinterpret_cast<std::uintptr_t>(p) / kLine; };
  auto lastLine = [&](const void* p, std::size_t n) { return line(static_cast<const char*>(p) + n - 1); };
  EXPECT_FALSE(CacheLineBlockWanted(kLine));
  struct Block {
    void* p;
    std::size_t n;
    bool padded;
  };
  std::vector<Block> blocks;
  std::vector<std::unique_ptr<char[]>> objects;
  {
    CacheLineBlockScope outer;
    {
      CacheLineBlockScope off(false);
      CacheLineBlockScope inner;
    }
    EXPECT_TRUE(CacheLineBlockWanted(kLine));
    EXPECT_FALSE(CacheLineBlockWanted(kLine - 1));
    for (std::size_t n : {1, 8, 63, 64, 65, 200}) {
      blocks.push_back({MyMalloc(n), n, n >= kLine});
      blocks.push_back({MyCalloc(n + 1), n + 1, n + 1 >= kLine});
      objects.emplace_back(new char[n]);
    }
    void* grown = MyMalloc(10);
    ASSERT_NE(grown, nullptr);
    std::memcpy(grown, "0123456789", 10);
    grown = MyRealloc(grown, 300);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(grown), 10), "0123456789");
    blocks.push_back({grown, 300, true});
  }
  EXPECT_FALSE(CacheLineBlockWanted(kLine));
  const std::size_t own = blocks.size();
  std::size_t k = 0;
  // Under a sanitizer the object allocator is the sanitizer's own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  constexpr bool kObjectsPadded = false;
#else
  constexpr bool kObjectsPadded = true;
#endif
  for (std::size_t n : {1, 8, 63, 64, 65, 200}) blocks.push_back({objects[k++].get(), n, kObjectsPadded && n >= kLine});
  for (int i = 0; i < 4; ++i) blocks.push_back({MyMalloc(24), 24, false});  // after the scope
  for (const Block& b : blocks) {
    ASSERT_NE(b.p, nullptr);
    if (!b.padded) continue;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.p) % kLine, 0u) << b.n;
    EXPECT_GE(malloc_usable_size(b.p), (b.n + kLine - 1) / kLine * kLine) << b.n;
    for (const Block& o : blocks) {
      if (&o == &b) continue;
      const bool apart = lastLine(o.p, o.n) < line(b.p) || line(o.p) > lastLine(b.p, b.n);
      EXPECT_TRUE(apart) << b.n << " and " << o.n;
    }
  }
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if (i < own || i >= own + objects.size()) std::free(blocks[i].p);
}

// A block taken outside any scope is the heap's own: the scope is per thread.
TEST(CacheLineBlockTest, OtherThreadsAreNotPadded) {
  CacheLineBlockScope lines;
  bool otherWanted = true;
  std::thread([&] { otherWanted = CacheLineBlockWanted(kCacheLineBytes); }).join();
  EXPECT_FALSE(otherWanted);
  EXPECT_TRUE(CacheLineBlockWanted(kCacheLineBytes));
}

TEST(CReallocTest, ZeroesOnlyTheGrownPart) {
  char* held = static_cast<char*>(std::malloc(10));
  std::memset(held, 'x', 10);
  ASSERT_NE(CRealloc(&held, 20, 10), nullptr);
  EXPECT_EQ(std::string(held, 10), std::string(10, 'x'));
  EXPECT_EQ(std::string(held + 10, 10), std::string(10, '\0'));

  std::memset(held, 'y', 20);
  ASSERT_NE(CRealloc(&held, 10, 20), nullptr);  // shrinking zeroes nothing
  EXPECT_EQ(std::string(held, 10), std::string(10, 'y'));

  // Old size 0 on a real block: the old contents are discarded.
  ASSERT_NE(CRealloc(&held, 12, 0), nullptr);
  EXPECT_EQ(std::string(held, 12), std::string(12, '\0'));

  // New size 0 frees the block and leaves the holder null, not dangling.
  EXPECT_EQ(CRealloc(&held, 0, 12), nullptr);
  EXPECT_EQ(held, nullptr);
}

TEST(CReallocTest, SharedEmptyStringIsReplacedNotTouched) {
  char* held = EmptyString();
  char* block = CRealloc(&held, 6, 99);
  ASSERT_NE(block, nullptr);
  EXPECT_NE(block, EmptyString());
  EXPECT_EQ(held, block);
  EXPECT_EQ(std::string(block, 6), std::string(6, '\0'));
  EXPECT_EQ(kEmptyStringStorage[0], '\0');
  EXPECT_EQ(str_msize(EmptyString()), 2u);
  std::free(block);
}

TEST(Alloc1Test, ZeroCountOrSizeGivesNullAndHolderFormFreesTheOldBlock) {
  EXPECT_EQ(alloc1(0, 8), nullptr);
  EXPECT_EQ(alloc1(8, 0), nullptr);
  int* held = static_cast<int*>(std::malloc(4));  // freed by alloc1 (leak check)
  EXPECT_EQ(alloc1(&held, 0, 4), nullptr);
  EXPECT_EQ(held, nullptr);

  ASSERT_NE(alloc1(&held, 5, sizeof(int)), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(held[i], 0);
  char* empty = EmptyString();  // never freed
  EXPECT_NE(alloc1(&empty, 1, 1), nullptr);
  std::free(empty);
  std::free(held);
  // A count x size that does not fit is a failed request, not a short block.
  EXPECT_EQ(alloc1(std::uint64_t{1} << 40, std::uint64_t{1} << 40), nullptr);
}

TEST(Alloc2Test, OneZeroedDataBlockWithRowPointers) {
  char** table = nullptr;
  ASSERT_NE(alloc2(&table, 16, 3, 4), nullptr);
  EXPECT_GE(str_msize(table[0]), 192u);
  EXPECT_EQ(std::string(table[0], 192), std::string(192, '\0'));
  EXPECT_EQ(table[1] - table[0], 64);
  EXPECT_EQ(table[2] - table[0], 128);

  // A second table replaces the first (the leak check sees the first freed).
  double** values = nullptr;
  ASSERT_NE(alloc2(&values, sizeof(double), 2, 3), nullptr);
  values[1][2] = 4.5;
  EXPECT_EQ(values[0][5], 4.5);
  ASSERT_NE(alloc2(&values, sizeof(double), 1, 1), nullptr);
  EXPECT_EQ(values[0][0], 0.0);
  free2(&values);
  EXPECT_EQ(values, nullptr);
  free2(&values);  // null holder value: nothing
  free2(&table);
}

TEST(StrResizeTest, ResizesAndKeepsTheBlockOnFailure) {
  char* held = EmptyString();
  ASSERT_NE(str_resize(&held, 8), nullptr);
  std::strcpy(held, "abcdefg");
  char* before = held;
  FailNextHeapCalls(2);
  EXPECT_EQ(str_resize(&held, 1 << 20), nullptr);
  EXPECT_EQ(held, before);
  EXPECT_STREQ(held, "abcdefg");
  ASSERT_NE(str_resize(&held, 4), nullptr);
  EXPECT_EQ(std::string(held, 4), "abcd");
  EXPECT_EQ(str_resize(&held, 0), nullptr);
  EXPECT_EQ(held, nullptr);
}

// A document registered in the open-document list with a number of undo
// records; the free callback counts freed records.
std::atomic<int> g_freedRecords{0};

struct FakeDocument {
  CDoc doc;
  explicit FakeDocument(int records) {
    doc.undoList.nodeSize = sizeof(CNode);
    doc.undoList.freeCallback = [](CNode*) { ++g_freedRecords; };
    for (int i = 0; i < records; ++i) doc.currentUndo = doc.undoList.AddNew(i);
    DocListAdd(&GetOpenDocumentList(), &doc);
  }
  ~FakeDocument() { DocListRemove(&GetOpenDocumentList(), &doc); }
};

TEST_F(MemTest, FailedRequestTrimsUndoHistoryOfOpenDocuments) {
  FakeDocument five(5), two(2);
  CNode* first = five.doc.undoList.head;
  g_freedRecords = 0;

  FailNextHeapCalls(1);
  void* block = MyMalloc(64);  // the retry after the trimming succeeds
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(PendingHeapFailures(), 0);
  std::free(block);

  EXPECT_EQ(five.doc.undoList.count, 1);
  EXPECT_EQ(five.doc.undoList.head, first);
  EXPECT_EQ(five.doc.undoList.tail, first);
  EXPECT_EQ(first->next, nullptr);
  EXPECT_EQ(five.doc.currentUndo, first);  // not left on a freed record
  EXPECT_EQ(two.doc.undoList.count, 0);
  EXPECT_EQ(two.doc.undoList.head, nullptr);
  EXPECT_EQ(two.doc.currentUndo, nullptr);
  EXPECT_EQ(g_freedRecords, 6);
  EXPECT_TRUE(LogIsEmpty());
}

TEST_F(MemTest, DocumentWhoseUndoHistoryIsBeingEditedIsLeftAlone) {
  FakeDocument busy(4), idle(3);
  // Also the case of an allocation failing inside an undo edit on this thread.
  std::lock_guard<UndoListLock> editing(busy.doc.undoLock);
  TrimUndoHistoryOfOpenDocuments();
  EXPECT_EQ(busy.doc.undoList.count, 4);
  EXPECT_EQ(idle.doc.undoList.count, 1);
}

// The UI thread edits an undo history under its lock while a worker trims;
// the sanitizer build catches any use of a freed record.
TEST_F(MemTest, TrimmingFromAWorkerDoesNotRaceUndoEdits) {
  FakeDocument doc(3);
  std::atomic<bool> done{false};
  std::atomic<int> trims{0};
  std::thread worker([&] {
    while (!done) {
      TrimUndoHistoryOfOpenDocuments();
      ++trims;
    }
  });
  for (int i = 0; i < 2000 || trims < 100; ++i) {
    std::lock_guard<UndoListLock> editing(doc.doc.undoLock);
    CNode* record = doc.doc.undoList.AddNew(i);
    if (record) doc.doc.currentUndo = record;
    if (doc.doc.currentUndo) doc.doc.currentUndo->kind = i;  // write through the current record
  }
  done = true;
  worker.join();
  // The current record is null or one of the records still in the list.
  bool found = doc.doc.currentUndo == nullptr;
  int count = 0;
  for (CNode* n = doc.doc.undoList.head; n; n = n->next, ++count) found = found || n == doc.doc.currentUndo;
  EXPECT_TRUE(found);
  EXPECT_EQ(count, doc.doc.undoList.count);
}

}  // namespace
}  // namespace orvx
