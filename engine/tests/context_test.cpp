#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

#include "circuit/grid_text.h"
#include "core/errors/fp_guard.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "core/utilities/random.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"

namespace orvx {
namespace {

class FourProcessors : public IRunHost {
 public:
  int ProcessorCount() override { return 4; }
  int RunThreadCount() override { return 4; }
};

struct HostScope {
  explicit HostScope(IRunHost* host) { SetRunHost(host); }
  ~HostScope() { SetRunHost(nullptr); }
};

TEST(engine_context_documents, VariantsByDocumentKind) {
  struct Case {
    int kind;
    int panes;
    bool schematic;
  };
  for (Case c : {Case{1, 4, true}, Case{2, 1, false}, Case{5, 1, false}}) {
    SCOPED_TRACE(c.kind);
    int code = -1;
    CCTDoc* doc = NewCTDocument(c.kind, &code);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(code, kOk);
    CThread* t = GetDocThread(doc);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->paneCount, c.panes);
    EXPECT_EQ(dynamic_cast<CSchematicThread*>(t) != nullptr, c.schematic);
    EXPECT_EQ(t->threadIndex, 0);
    EXPECT_EQ(t->ownerDocument, doc);
    EXPECT_EQ(t->documentKind, c.kind);
    EXPECT_EQ(t->runDisplayDocument, c.kind <= 2 ? doc : nullptr);
    EXPECT_EQ(doc->threadsInUse, 1);
    delete doc;
  }
}

TEST(engine_context_documents, ItemListsFreedOnlyWhenOwned) {
  CCTDoc* doc = NewCTDocument(1);
  ASSERT_NE(doc, nullptr);
  CThread* zero = GetDocThread(doc);
  ASSERT_NE(zero->NewGridText(), nullptr);
  delete doc;  // context 0 frees its own grid texts (the leak check sees it)

  // A run context of a schematic borrows context 0's items but copies its
  // drawn grid texts: generation drops and adds statement records on the
  // run context's own list, and context 0's list stays whole.
  CCTDoc* lender = NewCTDocument(kKindSchematic);
  ASSERT_NE(lender, nullptr);
  CThread* first = GetDocThread(lender);
  CThread* one = CCTDoc::GetThread(lender, 1);
  ASSERT_NE(one, nullptr);
  GridTextItem* drawn = first->NewGridText();
  GridTextItem* record = first->NewGridText();
  ASSERT_TRUE(drawn && record);
  drawn->block.text = str_dup("Rload");
  drawn->labelNode = 3;  // a node label the numbering bound to node 3
  drawn->word1 = 3;
  record->block.text = str_dup(".OPTIONS GMIN=1p");
  record->place.placeKind = kPlaceTextLine;  // the last reading's statement record
  ASSERT_EQ(one->CopyFromContext(*first), 0);
  ASSERT_EQ(one->gridTexts.count, 1);
  auto* copy = static_cast<GridTextItem*>(one->gridTexts.head);
  EXPECT_NE(copy, drawn);
  EXPECT_STREQ(copy->block.text, "Rload");
  EXPECT_EQ(copy->labelNode, 3);
  EXPECT_EQ(copy->word1, 3);
  one->DeleteGridText(copy);
  ASSERT_NE(one->NewGridText(), nullptr);
  EXPECT_EQ(first->gridTexts.count, 2);
  EXPECT_EQ(first->gridTexts.head, drawn);
  EXPECT_EQ(first->gridTexts.tail, record);
  EXPECT_EQ(record->next, nullptr);
  ASSERT_EQ(one->CopyFromContext(*first), 0);  // a second fill frees the first one's copies
  delete lender;  // each list is freed once, by its own context (the leak check sees it)
}

TEST(engine_context_documents, MatricesGoWithTheContext) {
  auto* t = new CThread();
  MatrixContext settings;
  settings.equationCount = 3;
  ASSERT_EQ(MatrixCreate(&settings, &t->dcMatrix[0]), 0);
  t->dcMatrix[1] = t->dcMatrix[0];  // one matrix selected twice is freed once
  ASSERT_EQ(MatrixCreate(&settings, &t->transientMatrix[1]), 0);
  delete t;  // the leak and double-free checks of the sanitizer build see the rest
}

TEST(engine_context_documents, ContextDefaults) {
  CThread t;
  EXPECT_EQ(t.caseNumber, -1);
  EXPECT_EQ(t.integrationOrder, 1);
  EXPECT_EQ(t.caseTemperature, 25.0);
  EXPECT_EQ(t.caseValue, -1.0);
  EXPECT_EQ(t.caseIndex, -1);
  EXPECT_EQ(t.includeDepth, -1);
  EXPECT_EQ(t.allFamilyCount, 67);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.timings[i], 0);
  CSchematicThread s;
  EXPECT_EQ(s.ones[0], 1);
  EXPECT_EQ(s.ones[1], 1);
  EXPECT_EQ(s.minusOne, -1);
}

TEST(engine_context_documents, GetThreadMakesOnceAndDeleteRunThreadsKeepsContextZero) {
  FourProcessors host;
  HostScope scope(&host);
  CCTDoc* doc = NewCTDocument(1);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->threadCapacity, 8);
  EXPECT_EQ(doc->runThreadCount, 4);
  CThread* zero = GetDocThread(doc);

  CThread* three = CCTDoc::GetThread(doc, 3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(doc->threadsInUse, 4);
  EXPECT_EQ(three->threadIndex, 3);
  EXPECT_EQ(three->ownerDocument, doc);
  EXPECT_NE(dynamic_cast<CSchematicThread*>(three), nullptr);
  EXPECT_EQ(CCTDoc::GetThread(doc, 3), three);
  EXPECT_EQ(CCTDoc::GetThread(doc, 1)->threadIndex, 1);
  EXPECT_EQ(doc->threadsInUse, 4);
  EXPECT_EQ(CCTDoc::GetThread(doc, 8), nullptr);  // past the array: no write out of it
  EXPECT_EQ(CCTDoc::GetThread(doc, -1), nullptr);

  CG2DDoc plot;
  plot.ownerDoc = doc;
  plot.preparedCount = 3;
  plot.startedCount = 2;
  plot.DeleteRunThreads();
  EXPECT_EQ(GetDocThread(doc), zero);
  for (int i = 1; i < doc->threadCapacity; ++i) EXPECT_EQ(doc->threads[i], nullptr);
  EXPECT_EQ(doc->threadsInUse, 0);
  EXPECT_EQ(plot.preparedCount, 0);
  EXPECT_EQ(plot.startedCount, 0);
  delete doc;
}

// After a run's contexts went (none in use, context 0 kept), a start opens
// the document's numeric output for context 0; dropping or closing it must
// detach context 0 too, or the next run writes to a closed file.
TEST(engine_context_documents, DroppedNumericOutputDetachesContextZeroAfterARun) {
  FourProcessors host;
  HostScope scope(&host);
  CCTDoc* doc = NewCTDocument(1);
  ASSERT_NE(doc, nullptr);
  CThread* zero = GetDocThread(doc);
  CG2DDoc plot;
  plot.ownerDoc = doc;
  plot.DeleteRunThreads();
  ASSERT_EQ(doc->threadsInUse, 0);
  for (bool keep : {false, true}) {
    plot.numericOut.documentStream = std::tmpfile();
    ASSERT_NE(plot.numericOut.documentStream, nullptr);
    zero->outputFile = plot.numericOut.documentStream;
    if (keep)
      CloseDocumentOutput(plot);
    else
      DiscardDocumentOutput(plot);
    EXPECT_EQ(plot.numericOut.documentStream, nullptr) << keep;
    EXPECT_EQ(zero->outputFile, nullptr) << keep;
  }
  delete doc;
}

TEST(engine_context_documents, FailedContextZeroFailsTheDocument) {
  SetContextMaker([](int) -> CThread* { return nullptr; });
  int code = 0;
  CCTDoc* doc = NewCTDocument(1, &code);
  SetContextMaker(nullptr);
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(code, kErrOutOfMemory);

  EXPECT_EQ(GetDocThread(nullptr), nullptr);
}

TEST(engine_context_documents, CurrentThreadContextOnMainAndWorker) {
  InitError(4);  // makes this thread the main thread
  CCTDoc* doc = NewCTDocument(2);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(GetCurrentThreadContext(), nullptr);  // no current circuit document
  SetCurrentCircuitDocument(doc);
  EXPECT_EQ(GetCurrentThreadContext(), GetDocThread(doc));

  CThread* one = CCTDoc::GetThread(doc, 1);
  CThread* seen = reinterpret_cast<CThread*>(1);
  CThread* stranger = reinterpret_cast<CThread*>(1);
  ThreadRecord* record = nullptr;
  ASSERT_TRUE(one->CreateWorker([&] {
    seen = GetCurrentThreadContext();
    record = GetThreadRecord();
  }));
  EXPECT_FALSE(one->CreateWorker([] {}));  // one worker per context
  one->worker->Resume();
  one->worker->Join();
  EXPECT_EQ(record, &one->threadRecord);             // the worker's guard record is its context's
  EXPECT_NE(GetThreadRecord(), &one->threadRecord);  // the main thread keeps its own
  std::thread other([&] { stranger = GetCurrentThreadContext(); });
  other.join();
  EXPECT_EQ(seen, one);
  EXPECT_EQ(stranger, nullptr);
  delete doc;  // also forgets it as the current document
  EXPECT_EQ(GetCurrentCircuitDocument(), nullptr);
}

TEST(engine_context_documents, DestroyingAContextStopsItsParkedOrRunningWorker) {
  auto* t = new CThread();
  std::atomic<bool> sawStop{false};
  t->worker = std::make_unique<CWinThread>();
  CThread* self = t;
  ASSERT_TRUE(t->worker->Create([self, &sawStop] {
    while (!self->stopFlag.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawStop = true;
  }));
  t->worker->Resume();
  delete t;  // sets the stop flag and joins: the worker never outlives the context
  EXPECT_TRUE(sawStop);

  auto* parked = new CThread();
  parked->worker = std::make_unique<CWinThread>();
  bool ran = false;
  ASSERT_TRUE(parked->worker->Create([&ran] { ran = true; }));
  delete parked;  // never resumed: the body does not run
  EXPECT_FALSE(ran);
}

// A body may delete its own context (and with it the worker record) while
// the thread that resumed it is still returning from Resume; the sanitizer
// builds watch for anything touched after the free.
TEST(engine_context_documents, AWorkerMayDeleteItsOwnContext) {
  for (int round = 0; round < 20; ++round) {
    auto* t = new CThread();
    std::atomic<bool> deleted{false};
    CThread* self = t;
    ASSERT_TRUE(t->CreateWorker([self, &deleted] {
      delete self;
      deleted = true;
    }));
    t->worker->Resume();
    while (!deleted) std::this_thread::yield();
  }
  // The detached threads end on their own; give them time to do so while
  // the sanitizers still look.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(engine_context_seeds, CaseSeedsAndTickSeeds) {
  EXPECT_EQ(CaseSeed(5, 0), 5);
  EXPECT_EQ(CaseSeed(5, 1), 18);  // 5 * 248273 >> 16 = 18
  EXPECT_EQ(CaseSeed(5, 2), 37);  // 10 * 248273 >> 16 = 37
  // Unsigned 32-bit product: wraps instead of overflowing.
  EXPECT_EQ(CaseSeed(2147483647, 3), static_cast<int>(((2147483647u * 3u * 248273u) >> 16) & 0x7FFF));

  CThread contexts[3];
  for (int i = 0; i < 3; ++i) {
    contexts[i].threadIndex = i;
    contexts[i].options.SEED = 5;
    EXPECT_EQ(contexts[i].SeedCase(), CaseSeed(5, i));
    EXPECT_EQ(static_cast<int>(contexts[i].random.randomState), CaseSeed(5, i));
  }

  SetRandomTickSource([]() -> std::uint32_t { return 777; });
  std::set<int> seeds;
  for (CThread& t : contexts) {
    t.options.SEED = 0;
    seeds.insert(t.SeedCase());
  }
  SetRandomTickSource(nullptr);
  EXPECT_EQ(seeds.size(), 3u);  // one tick, three different seeds
}

TEST(engine_context_sections, SeventeenDistinctSectionsSharedWithThePlatformNames) {
  InitCriticalSections();
  EXPECT_TRUE(CriticalSectionsReady());
  std::set<const std::recursive_mutex*> locks;
  for (int i = 0; i < kCriticalSectionCount; ++i) locks.insert(&GetCriticalSection(i));
  EXPECT_EQ(locks.size(), 17u);
  EXPECT_EQ(&GetCriticalSection(kCsDocumentList), &sys::GetGlobalLock(sys::GlobalLock::DocumentList));
  EXPECT_EQ(&GetCriticalSection(kCsSourceNames), &sys::GetGlobalLock(sys::GlobalLock::SourceNames));
  EXPECT_EQ(&GetCriticalSection(kCsPlotDrawing), &sys::GetGlobalLock(sys::GlobalLock::PlotDraw));
  EXPECT_EQ(&GetCriticalSection(kCsPathSearch), &sys::GetGlobalLock(sys::GlobalLock::PathSearch));
  {
    CriticalSectionGuard outer(kCsRandomSeeds);
    CriticalSectionGuard inner(kCsRandomSeeds);  // re-entrant for its holder
  }
  EXPECT_THROW(GetCriticalSection(17), std::out_of_range);
}

TEST(engine_context_store, PointStoreName) {
  CThread t;
  struct Case {
    const char* path;
    const char* plot;
    int index;
    const char* name;
  };
  for (Case c : {Case{"/home/u/amp.cir", "Transient", 2, "amp.cir_Transient_2"},
                 Case{"C:\\work\\osc.cir", "AC", 0, "osc.cir_AC_0"}, Case{nullptr, nullptr, 1, "__1"}}) {
    t.SetStoreName(c.path, c.plot, c.index);
    EXPECT_EQ(t.StoreName(), c.name);
  }
}

struct CountingResets : IGenerationServices {
  std::vector<int> sections;
  void ResetSections(CThread&, int section) override { sections.push_back(section); }
};

TEST(engine_context_documents, ClosingADocumentResetsTheSectionsOfEveryContext) {
  CountingResets resets;
  SetGenerationServices(&resets);
  InstallGenerationCalls();
  CCTDoc* doc = NewCTDocument(1);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(CCTDoc::GetThread(doc, 2), nullptr);
  std::vector<int> expected;
  for (int i = 0; i < doc->threadCapacity; ++i)
    if (doc->threads[i]) expected.push_back(-1);
  ASSERT_GE(expected.size(), 2u);
  delete doc;
  SetGenerationServices(nullptr);
  EXPECT_EQ(resets.sections, expected);  // every context, all sections
}

}  // namespace
}  // namespace orvx
