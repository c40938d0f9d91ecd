/*
 * These tests drive the analysis window functions against a window double and fake documents, then
 * compare one shared event log with the exact expected order of steps. The fixture installs the
 * double, lists documents A, B and C, and keeps P apart as the current analysis document. Because
 * documents and double write to the same vector, a missing, extra or reordered step fails the
 * comparison. Tests clear the log after their setup where earlier steps would otherwise be
 * counted. A few cases run without the fixture, to check the tick arithmetic and the behaviour
 * with no window service installed.
 */
#include "core/lists/analysis_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/services/test_doubles.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

using Events = std::vector<std::string>;

// An analysis document that logs its hooks into the window double's events.
class FakeAnalysisDoc : public CAnalysisDoc {
 public:
  FakeAnalysisDoc(const char* name, Events* log) : log_(log) {
    pathName = name;
  }
  // Logs document, mode and option, so "recalc:A:1:0" means mode 1, option 0 on document A. The
  // result is whatever the test put in code, which lets a test make chosen documents report an
  // error.
  int Recalculate(int mode, int option) override {
    log_->push_back("recalc:" + std::string(pathName) + ":" + std::to_string(mode) + ":" +
                    std::to_string(option));
    return code;
  }
  void FreeAnalysisData() override { log_->push_back("free:" + std::string(pathName)); }
  int PrepareWindows() override {
    log_->push_back("prepare:" + std::string(pathName));
    return 1;
  }
  void EndWindows() override { log_->push_back("end:" + std::string(pathName)); }
  int code = 0;

 private:
  Events* log_;
};

// Narrowed to 32 bits like the values given to RepaintIntervalElapsed, so it wraps with them.
std::uint32_t Now() { return static_cast<std::uint32_t>(sys::TickMilliseconds()); }

// Clears whatever math error an earlier test left pending on this thread.
void DropPendingMathError() {
  // The records must exist before the status and the pending code are cleared. A failed ASSERT
  // returns only from this helper; the calling test goes on.
  ASSERT_TRUE(InitError(2));
  ClearFPUStatus();
  (void)GetMathError(nullptr);
}

// Needs this thread's record to exist already, since the pointer is used unchecked;
// DropPendingMathError in SetUp sees to that.
void SetPendingMathError(int code) { GetThreadMathRecord()->code = code; }

// Members are destroyed in reverse order: the documents go before the window double whose event
// vector they point to, and reset goes last.
class AnalysisWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    ObjListInit(&list);
    // The order fixes the indexes: Doc(0) is A, Doc(1) is B and Doc(2) is C, which are also their
    // positions in the list.
    for (const char* name : {"A", "B", "C"}) {
      docs.push_back(std::make_unique<FakeAnalysisDoc>(name, &windows.events));
      ObjListAdd(&list, docs.back().get());
    }
    DropPendingMathError();
  }
  void TearDown() override { FreeErrorRecords(); }
  FakeAnalysisDoc& Doc(int i) { return *docs[i]; }

  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  FakeAnalysisDoc plot{"P", &windows.events};  // current analysis document
  AnalysisDocList list;
  std::vector<std::unique_ptr<FakeAnalysisDoc>> docs;
};

// Compares addresses, not names, so a different document with the same path does not count.
bool InOpenDocumentList(const CDoc* doc) {
  for (const CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
    if (d == doc) return true;
  return false;
}

TEST_F(AnalysisWindowsTest, ShowOneWindow) {
  // Without a window: frame made, placed, painted, then recalculated.
  ShowAnalysisWindow(&Doc(0));
  // Showing recalculates with mode 1, while the refresh tests further down expect mode 0.
  EXPECT_EQ(windows.events, (Events{"create:A", "place:A:1:1", "fill:A", "recalc:A:1:0"}));
  EXPECT_NE(Doc(0).view, nullptr);
  EXPECT_TRUE(InOpenDocumentList(&Doc(0)));

  // With one: only brought to the top.
  windows.events.clear();
  ShowAnalysisWindow(&Doc(0));
  EXPECT_EQ(windows.events, (Events{"activate:A"}));

  // A frame that cannot be made ends the step: no recalculation.
  windows.events.clear();
  windows.createFails = true;
  ShowAnalysisWindow(&Doc(1));
  EXPECT_EQ(windows.events, (Events{"create:B"}));
  EXPECT_EQ(Doc(1).view, nullptr);
}

// An index from 0 up picks one document; -1 picks those whose reopen flag is set. The prepare and
// end steps concern P, the current document, and drop out when there is none. With index 3 in a
// list of three, P still gets its end step but no prepare.
TEST_F(AnalysisWindowsTest, ShowByIndexAndByReopenFlag) {
  struct Case {
    const char* what;
    int index;
    bool withCurrent;
    Events expected;
  };
  const Case cases[] = {
      {"second document",
       1,
       true,
       {"prepare:P", "create:B", "place:B:1:1", "fill:B", "recalc:B:1:0", "end:P", "panels:32"}},
      {"index past the end: nothing shown, no panel refresh", 3, true, {"end:P"}},
      {"reopen flags: A made, C (open) activated, B skipped",
       -1,
       true,
       {"prepare:P", "create:A", "place:A:1:1", "fill:A", "recalc:A:1:0", "prepare:P", "activate:C", "end:P",
        "panels:32"}},
      {"no current analysis document",
       0,
       false,
       {"create:A", "place:A:1:1", "fill:A", "recalc:A:1:0", "panels:32"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the fixture's documents, so frames and flags left by the case before are
    // undone first.
    for (auto& d : docs) {
      if (d->view) windows.CloseFrameKeepDocument(d->view);
      d->reopen = 0;
    }
    Doc(0).reopen = 1;
    Doc(2).reopen = 1;
    // C already has a window here, so the reopen case must activate it instead of creating a
    // second frame.
    windows.OpenView(&Doc(2));
    windows.current = c.withCurrent ? &plot : nullptr;
    windows.events.clear();
    ShowAnalysisWindows(&list, c.index);
    EXPECT_EQ(windows.events, c.expected);
  }
}

// Closing writes each reopen flag afresh from whether the document had a window, and a later call
// with -1 uses those flags. A and C therefore come back, while B's old flag is cleared and B stays
// without a view.
TEST_F(AnalysisWindowsTest, CloseRemembersWhichHadAWindowAndReopens) {
  windows.current = &plot;
  ShowAnalysisWindow(&Doc(0));
  windows.OpenView(&Doc(2));
  Doc(1).reopen = 1;  // stale: B has no window
  windows.events.clear();

  CloseAnalysisWindows(&list);
  EXPECT_EQ(windows.events, (Events{"close:A", "close:C"}));
  EXPECT_EQ(Doc(0).reopen, 1);
  EXPECT_EQ(Doc(1).reopen, 0);
  EXPECT_EQ(Doc(2).reopen, 1);
  for (auto& d : docs) EXPECT_EQ(d->view, nullptr);
  EXPECT_EQ(list.count, 3);  // the documents stay
  EXPECT_FALSE(InOpenDocumentList(&Doc(0)));

  windows.events.clear();
  ShowAnalysisWindows(&list, -1);
  EXPECT_EQ(windows.events,
            (Events{"prepare:P", "create:A", "place:A:1:1", "fill:A", "recalc:A:1:0", "prepare:P", "create:C",
                    "place:C:1:1", "fill:C", "recalc:C:1:0", "end:P", "panels:32"}));
  EXPECT_EQ(Doc(1).view, nullptr);
}

TEST_F(AnalysisWindowsTest, FreeFlaggedNeedsViewAndFlag) {
  auto d = std::make_unique<FakeAnalysisDoc>("D", &windows.events);
  // The list is given the plain pointer while d keeps ownership, so d has to live until the call
  // below is done.
  ObjListAdd(&list, d.get());
  windows.OpenView(&Doc(0));
  Doc(0).docFlags = kAnalysisDataReleasable;
  windows.OpenView(&Doc(1));                  // view, no flag
  Doc(2).docFlags = kAnalysisDataReleasable;  // flag, no view
  windows.OpenView(d.get());
  // D carries 0x401, two bits at once, and is still expected to be freed.
  d->docFlags = 0x401;
  windows.events.clear();

  FreeFlaggedAnalysisData(&list);
  EXPECT_EQ(windows.events, (Events{"free:A", "free:D"}));
}

// The second argument limits the refresh to visible windows and the third forces the repaint. B
// has no window and so never shows up in the log.
TEST_F(AnalysisWindowsTest, RefreshRecalculatesOpenVisibleWindows) {
  windows.OpenView(&Doc(0));
  windows.OpenView(&Doc(2));
  windows.covered.insert(&Doc(2));

  // Forced: every open window, covered or not, recalculates and repaints.
  std::uint32_t before = Now();
  EXPECT_EQ(RefreshAnalysisWindows(&list, 0, 1), 0);
  EXPECT_EQ(windows.events, (Events{"recalc:A:0:0", "repaint:A", "recalc:C:0:0", "repaint:C"}));
  // The stamp must fall between a tick read before the call and one read after it, as its exact
  // value cannot be known.
  EXPECT_GE(Doc(0).lastRepaintTick, before);
  EXPECT_LE(Doc(0).lastRepaintTick, Now());

  // Only visible: the covered window is skipped altogether.
  windows.events.clear();
  EXPECT_EQ(RefreshAnalysisWindows(&list, 1, 1), 0);
  EXPECT_EQ(windows.events, (Events{"recalc:A:0:0", "repaint:A"}));
}

// The interval holds back only the repaint: both documents recalculate, but B was painted just
// now, so it gets no repaint and keeps its stamp.
TEST_F(AnalysisWindowsTest, RefreshRepaintsAtMostEveryIntervalUnlessForced) {
  windows.OpenView(&Doc(0));
  windows.OpenView(&Doc(1));
  std::uint32_t now = Now();
  Doc(0).lastRepaintTick = now - 10 * kRepaintIntervalMs;  // long ago
  Doc(1).lastRepaintTick = now;                            // just now
  EXPECT_EQ(RefreshAnalysisWindows(&list, 0, 0), 0);
  EXPECT_EQ(windows.events, (Events{"recalc:A:0:0", "repaint:A", "recalc:B:0:0"}));
  EXPECT_GE(Doc(0).lastRepaintTick, now);
  EXPECT_EQ(Doc(1).lastRepaintTick, now);
}

TEST(RepaintIntervalTest, ElapsedAcrossTickWrapAround) {
  struct Case {
    std::uint32_t now, last;
    bool due;
  };
  // The comparison is strict: 100 ms is not yet due, 101 ms is. Elapsed time is the unsigned
  // difference modulo 2^32, so 0x10 - 0xFFFFFFF0 gives 0x20, or 32 ms, across the wrap.
  const Case cases[] = {
      {100, 0, false},
      {101, 0, true},
      {0xFFFFFFF5u, 0xFFFFFFF0u, false},  // last + 100 would wrap: still only 5 ms
      {0x10u, 0xFFFFFFF0u, false},        // tick wrapped, 32 ms
      {0x100u, 0xFFFFFF00u, true},        // tick wrapped, 512 ms
  };
  for (const Case& c : cases)
    EXPECT_EQ(RepaintIntervalElapsed(c.now, c.last), c.due) << c.now << " " << c.last;
}

TEST_F(AnalysisWindowsTest, RefreshResultLastCodeElseMathError) {
  for (auto& d : docs) windows.OpenView(d.get());
  // C keeps code 0. The results come in as 5, 7, 0, and the final zero must not replace the 7.
  Doc(0).code = 5;
  Doc(1).code = 7;
  SetPendingMathError(15020);

  // The last non-zero recalculation code wins; the math error stays pending.
  EXPECT_EQ(RefreshAnalysisWindows(&list, 0, 0), 7);
  Doc(0).code = Doc(1).code = 0;
  EXPECT_EQ(RefreshAnalysisWindows(&list, 0, 0), 15020);
  EXPECT_EQ(RefreshAnalysisWindows(&list, 0, 0), 0);  // taken by the call before

  // An empty list also hands over the pending code.
  AnalysisDocList empty;
  SetPendingMathError(15021);
  EXPECT_EQ(RefreshAnalysisWindows(&empty, 0, 0), 15021);
}

// Without a window double, showing does nothing at all, not even a recalculation. The test stands
// outside the fixture, so it has to prepare and free the error records itself.
TEST(AnalysisWindowsHeadlessTest, NoWindowsAreMade) {
  ScopedServicesReset reset;
  Events log;
  FakeAnalysisDoc doc("A", &log);
  doc.reopen = 1;
  AnalysisDocList list;
  ObjListAdd(&list, &doc);
  ShowAnalysisWindows(&list, -1);
  ShowAnalysisWindow(&doc);
  EXPECT_EQ(doc.view, nullptr);
  EXPECT_TRUE(log.empty());
  CloseAnalysisWindows(&list);
  // The document never got a view, so closing clears the flag that was set above.
  EXPECT_EQ(doc.reopen, 0);
  // A code left pending by an earlier test would otherwise come back as the refresh result.
  DropPendingMathError();
  EXPECT_EQ(RefreshAnalysisWindows(&list, 1, 1), 0);
  EXPECT_TRUE(log.empty());
  FreeErrorRecords();
}

}  // namespace
}  // namespace orvx
