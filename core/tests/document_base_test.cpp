// The document base: undo records and redo, titles, tool lists, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/lists/doc_list.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

class DocumentBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetWindows(&windows); }
  void TearDown() override { FailNextHeapCalls(0); }

  // Labels of the records in list order, the current one marked with '*'.
  static std::string Undo(const CDoc& doc) {
    std::string out;
    for (CNode* n = doc.undoList.head; n; n = n->next) {
      out += static_cast<UndoRecord*>(n)->label;
      if (n == doc.currentUndo) out += '*';
      out += ' ';
    }
    return out;
  }
  static int Count(const std::vector<std::string>& events, const std::string& e) {
    return static_cast<int>(std::count(events.begin(), events.end(), e));
  }

  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
};

// A document whose recorded steps move a counter, to see undo and redo run.
class CountingDoc : public CDoc {
 public:
  int value = 0;
  int RestoreRecord(UndoRecord* record) override {
    value += record == restoringRecord ? 1 : 100;
    return 0;
  }
};

TEST_F(DocumentBaseTest, NewRecordDropsTheRedoTail) {
  CountingDoc doc;
  windows.OpenView(&doc);
  for (const char* label : {"a", "b", "c", "d", "e"}) doc.AddUndoRecord(13, label);
  EXPECT_EQ(Undo(doc), "a b c d e* ");
  for (int i = 0; i < 3; ++i) doc.Undo();
  EXPECT_EQ(doc.value, 3);
  EXPECT_EQ(Undo(doc), "a b* c d e ");
  EXPECT_TRUE(doc.CanRedo());
  EXPECT_EQ(doc.RedoMenuText(), "&Redo c");
  EXPECT_EQ(doc.UndoMenuText(), "&Undo b");
  doc.AddUndoRecord(13, "f");
  EXPECT_EQ(Undo(doc), "a b f* ");
  EXPECT_EQ(doc.undoList.count, 3);
  EXPECT_FALSE(doc.CanRedo());
  EXPECT_EQ(doc.RedoMenuText(), "");

  // Undo everything: nothing to undo, the first record can be redone; a new
  // step then frees the whole old list.
  while (doc.CanUndo()) doc.Undo();
  EXPECT_EQ(doc.currentUndo, nullptr);
  EXPECT_EQ(doc.RedoMenuText(), "&Redo a");
  doc.Redo();
  EXPECT_EQ(Undo(doc), "a* b f ");
  doc.Undo();
  doc.AddUndoRecord(13, "g");
  EXPECT_EQ(Undo(doc), "g* ");
  const auto* record = doc.CurrentUndoRecord();
  EXPECT_EQ(record->kind, kUndoNodeTag);
  EXPECT_EQ(record->recordKind, 13);
}

TEST_F(DocumentBaseTest, NothingIsRecordedWithoutAViewOrWhileLocked) {
  CDoc doc;
  doc.AddUndoRecord(12, "Cut");
  EXPECT_EQ(doc.SaveUndo("Paste"), 0);
  EXPECT_EQ(doc.undoList.count, 0);
  windows.OpenView(&doc);
  doc.undoLocked = 1;
  doc.AddUndoRecord(12, "Cut");
  doc.DropLastUndo(0);
  EXPECT_EQ(doc.undoList.count, 0);
  doc.undoLocked = 0;
  doc.SaveUndo("Cut");
  doc.undoLocked = 1;
  doc.DropLastUndo(0);
  EXPECT_EQ(doc.undoList.count, 1);
}

TEST_F(DocumentBaseTest, SelectionSnapshotSwapsBackAndForth) {
  CDoc doc;
  windows.OpenView(&doc);
  doc.selectionRect = {1, 2, 3, 4};
  ASSERT_EQ(doc.SaveUndo("Resize"), 0);
  doc.selectionRect = {10, 20, 30, 40};
  doc.Undo();
  EXPECT_EQ(doc.selectionRect, (DocRect{1, 2, 3, 4}));
  doc.Redo();
  EXPECT_EQ(doc.selectionRect, (DocRect{10, 20, 30, 40}));
  doc.ClearSelectionArea();
  EXPECT_EQ(doc.selectionRect, DocRect{});
  EXPECT_EQ(doc.selectionPage, -1);
}

TEST_F(DocumentBaseTest, OutOfMemoryRecordsNothingAndSaveUndoSays15002) {
  CDoc doc;
  windows.OpenView(&doc);
  doc.SaveUndo("first");
  FailNextHeapCalls(1000);
  EXPECT_EQ(doc.SaveUndo("second"), kErrOutOfMemory);
  FailNextHeapCalls(0);
  // The list stays on the step in effect: nothing to redo, "first" undoable.
  EXPECT_EQ(Undo(doc), "first* ");
  EXPECT_FALSE(doc.CanRedo());
  doc.Undo();
  FailNextHeapCalls(1000);
  EXPECT_EQ(doc.SaveUndo("third"), kErrOutOfMemory);
  FailNextHeapCalls(0);
  EXPECT_EQ(Undo(doc), "");  // the undone step was a redo tail: dropped
  EXPECT_EQ(doc.currentUndo, nullptr);
}

TEST_F(DocumentBaseTest, DropLastUndoMakesThePreviousRecordCurrent) {
  CountingDoc doc;
  windows.OpenView(&doc);
  doc.AddUndoRecord(13, "a");
  doc.AddUndoRecord(13, "b");
  doc.DropLastUndo(1);
  EXPECT_EQ(doc.value, 1);  // undone first
  EXPECT_EQ(Undo(doc), "a* ");
  doc.DropLastUndo(0);
  EXPECT_EQ(doc.value, 1);
  EXPECT_EQ(Undo(doc), "");
}

TEST_F(DocumentBaseTest, TitleFollowsTheFullPathPreferenceAndRebuildsTabsOnlyOnChange) {
  CDoc doc;
  doc.ioDocument = 1;
  doc.SetTitle("/home/user/circuits/amp.cir");
  EXPECT_EQ(doc.title, "amp.cir");
  EXPECT_EQ(doc.pathName, "/home/user/circuits/amp.cir");
  doc.SetTitle("/home/user/circuits/amp.cir");
  EXPECT_EQ(Count(windows.events, "tabs:0"), 1);

  doc.SetTitle("<Examples>filters/notch.cir");
  EXPECT_EQ(doc.title, "notch.cir");
  windows.fullPaths = true;
  doc.SetTitle("<Examples>filters/notch2.cir");
  EXPECT_EQ(doc.title, "<Examples>filters/notch2.cir");
  EXPECT_EQ(Count(windows.events, "tabs:0"), 3);

  CDoc plot;  // not file based: the text is the title
  plot.SetTitle("Transient Analysis");
  EXPECT_EQ(plot.title, "Transient Analysis");
  EXPECT_EQ(plot.pathName, "Transient Analysis");
}

TEST_F(DocumentBaseTest, ProbeModeHidesTheToolAndFallsBackToSelect) {
  CDoc doc;
  doc.tool = kCmdProbe;
  doc.previousTool = kCmdProbe;
  doc.SetProbeMode(true);
  EXPECT_EQ(doc.tool, kCmdSelect);
  EXPECT_EQ(doc.previousTool, kCmdSelect);
  doc.tool = kCmdCursor;
  doc.SetProbeMode(true);
  EXPECT_EQ(doc.tool, kCmdCursor);  // another tool stays
  doc.SetProbeMode(false);
  EXPECT_EQ(doc.tool, kCmdProbe);
  EXPECT_EQ(Count(windows.events, "hide-tool:17590"), 2);
  EXPECT_EQ(Count(windows.events, "show-tool:17590"), 1);
}

TEST_F(DocumentBaseTest, LongPathsAreKeptWholeAndComparedWhole) {
  // Two paths that agree in their first 300 bytes: a cut path would make
  // them one document and save the second through the first's name.
  const std::string folder = "/data/" + std::string(300, 'd') + "/";
  CDoc doc;
  doc.ioDocument = 1;
  doc.SetTitle((folder + "first.cir").c_str());
  EXPECT_EQ(doc.pathName, folder + "first.cir");
  EXPECT_EQ(doc.title, "first.cir");
  doc.SetTitle((folder + "first.cir").c_str());
  EXPECT_EQ(Count(windows.events, "tabs:0"), 1);  // the same long path again
  doc.SetTitle((folder + "second.cir").c_str());
  EXPECT_EQ(doc.pathName, folder + "second.cir");
  EXPECT_EQ(Count(windows.events, "tabs:0"), 2);
}

TEST_F(DocumentBaseTest, ToolListComesFromTheKindAndKeepsMarginToolsForStabilityOnly) {
  SetKindCommandList(kKindPlot2D, {{kCmdSelect, kCmdMarginLine, kCmdCursor, kCmdMarginArrow}, 2});
  CDoc doc;
  doc.kind = kKindPlot2D;
  ASSERT_TRUE(doc.LoadKindToolbar(0));
  EXPECT_EQ(doc.toolCommands, (std::vector<std::int32_t>{kCmdSelect, kCmdCursor}));
  EXPECT_EQ(doc.toolCount, 2);
  EXPECT_EQ(doc.kindToolbarSide, 2);
  ASSERT_TRUE(doc.LoadKindToolbar(5));
  EXPECT_EQ(doc.toolCount, 4);
  EXPECT_TRUE(doc.ReloadKindToolbar());
  EXPECT_EQ(doc.toolCount, 2);
  doc.kind = kKindThumbnail;  // no list of its own
  EXPECT_FALSE(doc.LoadKindToolbar(-1));
  SetKindCommandList(kKindPlot2D, {});
}

TEST_F(DocumentBaseTest, ClosingLeavesTheListAndClearsOnlyItsOwnStartupMark) {
  CDoc startup, other;
  other.kind = kKindModelProgram;
  DocListAdd(&GetOpenDocumentList(), &startup);
  DocListAdd(&GetOpenDocumentList(), &other);
  SetStartupDoc(&startup);
  other.OnCloseDocument();
  EXPECT_EQ(GetStartupDoc(), &startup);
  EXPECT_EQ(other.homeList, nullptr);
  EXPECT_EQ(Count(windows.events, "model-program-panel"), 1);
  EXPECT_EQ(Count(windows.events, "tabs:1"), 1);
  startup.OnCloseDocument();
  EXPECT_EQ(GetStartupDoc(), nullptr);
  EXPECT_EQ(startup.homeList, nullptr);
}

TEST_F(DocumentBaseTest, NewDocumentStartsAsTheTextSays) {
  CDoc doc;
  EXPECT_EQ(doc.kind, -1);
  EXPECT_EQ(doc.selectionRect.left, -1);
  EXPECT_EQ(doc.selectionPage, 0);
  EXPECT_EQ(doc.activeViewSlot, &doc.view);
  EXPECT_EQ(doc.BkColor(), 0xFFFFFFu);
  EXPECT_EQ(doc.tool, 0);
  EXPECT_EQ(doc.undoList.nodeSize, static_cast<int>(sizeof(UndoRecord)));
  EXPECT_FALSE(doc.OnSaveDocument("x"));
}

}  // namespace
}  // namespace orvx
