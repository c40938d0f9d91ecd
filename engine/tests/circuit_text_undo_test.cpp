// Undo and redo of circuit and text documents: section snapshots, page
// fonts, editor states, trimming, out of memory and exceptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/circuit_services.h"
#include "core/errors/math_error.h"
#include "core/mem/mem.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

CMDIView* Token() { return reinterpret_cast<CMDIView*>(std::uintptr_t{0x1000}); }

class CircuitTextUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetWindows(&windows);
    Services::SetMessages(&messages);
    doc = NewCTDocument(kKindSpiceText);
    ASSERT_NE(doc, nullptr);
    doc->view = Token();
    CThread* c = GetDocThread(doc);
    ASSERT_EQ(c->SetSectionCount(1), 0);
    ASSERT_EQ(c->SetPageCount(0, 2), 0);
    ASSERT_NE(str_pcpy(&c->sections[0].Name, "Main"), nullptr);
    ASSERT_EQ(c->sections[0].pages[0].SetType(kKindSpiceText, kPageText, "Text"), 0);
    ASSERT_EQ(c->sections[0].pages[1].SetType(kKindSpiceText, kPageInfo, "Info"), 0);
    for (int p = 0; p < 2; ++p) {
      CircuitPage& page = c->sections[0].pages[p];
      if (!page.textWindow) page.textWindow = CircuitServices::TextEdits().NewTextEdit();
      page.display.textFont.height = -10;
    }
  }
  void TearDown() override {
    FailNextHeapCalls(0);
    delete doc;
  }
  CTxtEdit* Editor(int page = 0) { return GetDocThread(doc)->sections[0].pages[page].textWindow; }
  FontDesc& Font(int page = 0) { return GetDocThread(doc)->sections[0].pages[page].display.textFont; }

  ScopedServicesReset reset;
  doubles::RecordingWindows windows;
  doubles::RecordingMessages messages;
  CCTDoc* doc = nullptr;
};

TEST_F(CircuitTextUndoTest, ConstructionMarksTheDocumentAndUsesTheCircuitRecord) {
  EXPECT_NE(doc->flags & kDocCircuitOrText, 0);
  EXPECT_EQ(doc->undoList.nodeSize, static_cast<std::int32_t>(sizeof(CTUndoRecord)));
  EXPECT_EQ(doc->undoList.insertMode, 2);
}

TEST_F(CircuitTextUndoTest, EditorStateRoundTripsExactly) {
  Editor()->SetText("first\r\nsecond\r\nthird\r\n");
  Editor()->SetSelection(7, 13);
  Editor()->ScrollToLine(1);
  doc->SaveEditorUndo("Upper Case", 0, 0);
  ASSERT_EQ(doc->undoList.count, 1);
  Editor()->SetText("FIRST\r\nSECOND\r\nTHIRD\r\n");
  Editor()->SetSelection(0, 5);
  Editor()->ScrollToLine(2);
  EXPECT_EQ(doc->UndoMenuText(), "&Undo Upper Case");

  doc->Undo();
  std::int64_t s = 0, e = 0;
  Editor()->GetSelection(&s, &e);
  EXPECT_EQ(Editor()->GetText(), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(s, 7);
  EXPECT_EQ(e, 13);
  EXPECT_EQ(Editor()->FirstVisibleLine(), 1);
  doc->Redo();
  Editor()->GetSelection(&s, &e);
  EXPECT_EQ(Editor()->GetText(), "FIRST\r\nSECOND\r\nTHIRD\r\n");
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, 5);
  EXPECT_EQ(Editor()->FirstVisibleLine(), 2);
}

TEST_F(CircuitTextUndoTest, FontRecordsSwapSoUndoAndRedoAlternate) {
  FontDesc bigger = Font();
  bigger.height = -12;
  ASSERT_TRUE(doc->ChangeFont(0, 0, bigger, "Font Change"));
  EXPECT_EQ(Font().height, -12);
  EXPECT_TRUE(doc->modified);
  doc->Undo();
  EXPECT_EQ(Font().height, -10);
  doc->Redo();
  EXPECT_EQ(Font().height, -12);                               // the changed font again
  EXPECT_FALSE(doc->ChangeFont(0, 5, bigger, "Font Change"));  // no such page
}

TEST_F(CircuitTextUndoTest, SnapshotRestoresSectionsAndKeepsTheLiveEditor) {
  Editor()->SetText("R1 1 0 1k\r\n");
  doc->selectionRect = DocRect{1, 2, 3, 4};
  ASSERT_EQ(doc->SaveUndo("Delete"), 0);
  CTxtEdit* live = Editor();
  Editor()->SetText("changed\r\n");
  doc->selectionRect = DocRect{};
  str_pcpy(&GetDocThread(doc)->sections[0].Name, "Renamed");

  doc->Undo();
  EXPECT_STREQ(GetDocThread(doc)->sections[0].Name, "Main");
  EXPECT_EQ(Editor(), live);  // the same editor shows the restored text
  EXPECT_EQ(Editor()->GetText(), "R1 1 0 1k\r\n");
  EXPECT_EQ(doc->selectionRect, (DocRect{1, 2, 3, 4}));
  doc->Redo();
  EXPECT_STREQ(GetDocThread(doc)->sections[0].Name, "Renamed");
  EXPECT_EQ(Editor()->GetText(), "changed\r\n");
}

TEST_F(CircuitTextUndoTest, NewEditAfterTwoUndosDropsTheirRecordsAndEmptyEndsDoNothing) {
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  doc->Undo();
  doc->Redo();
  EXPECT_EQ(host.editClears, 0);  // nothing to undo or redo: no step taken
  EXPECT_TRUE(messages.messages.empty());
  for (int i = 0; i < 4; ++i) doc->SaveEditorUndo(("step " + std::to_string(i)).c_str(), 0, 0);
  doc->Undo();
  doc->Undo();
  EXPECT_EQ(host.editClears, 2);  // each step clears the error bar (when its option says so)
  doc->SaveEditorUndo("new", 0, 0);
  EXPECT_EQ(doc->undoList.count, 3);
  EXPECT_EQ(doc->RedoMenuText(), "");
  doc->Redo();  // at the end: nothing
  EXPECT_EQ(doc->UndoMenuText(), "&Undo new");
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(CircuitTextUndoTest, OutOfMemoryLeavesNoPartialRecord) {
  Editor()->SetText("R1 1 0 1k\r\n");
  int failures = 0;
  for (int skip = 0; skip < 12; ++skip) {
    SCOPED_TRACE(skip);
    const int before = doc->undoList.count;
    FailNextHeapCalls(1000, skip);  // the heap stays exhausted after skip calls
    const int rc = doc->SaveUndo("Snapshot");
    FailNextHeapCalls(0);
    if (rc == 0) {
      EXPECT_EQ(doc->undoList.count, before + 1);
      continue;
    }
    ++failures;
    EXPECT_EQ(rc, 15002);
    EXPECT_EQ(doc->undoList.count, before);
  }
  EXPECT_GT(failures, 2);  // the record, its label and the section copies
}

TEST_F(CircuitTextUndoTest, WithoutAViewNothingIsRecorded) {
  doc->view = nullptr;
  EXPECT_EQ(doc->SaveUndo("x"), 0);
  doc->SaveEditorUndo("y", 0, 0);
  EXPECT_EQ(doc->undoList.count, 0);
}

TEST_F(CircuitTextUndoTest, ViewRefreshFlagsFollowTheStepAndTheDocumentKind) {
  class Refreshing : public CCTDoc {
   public:
    explicit Refreshing(int kind) : CCTDoc(kind) {}
    void RefreshView(int flags) override { refreshed.push_back(flags); }
    std::vector<int> refreshed;
  };
  for (int kind : {kKindCircuit, kKindSpiceText}) {
    Refreshing d(kind);
    d.view = Token();
    ASSERT_EQ(d.SaveUndo("Snapshot"), 0);
    d.AddUndoRecord(kUndoObject, "Move");
    d.Undo();
    d.Undo();
    EXPECT_EQ(d.refreshed, (std::vector<int>{197688, kind == kKindCircuit ? 66616 : 65592}));
  }
}

TEST_F(CircuitTextUndoTest, ApplyTextFontReachesEveryTextPageAndItsEditor) {
  FontDesc font;
  font.height = -14;
  doc->ApplyTextFont(&font);
  for (int p = 0; p < 2; ++p) EXPECT_EQ(Font(p).height, -14) << p;
  EXPECT_EQ(static_cast<HeadlessTextEdit*>(Editor(1))->Font().height, -14);
  EXPECT_EQ(doc->undoList.count, 0);  // no undo step of its own
}

// The editor state a kind-11 record owns is freed against the editor its
// page has at that time, never one the record remembered.
std::vector<const CTxtEdit*> g_freedAgainst;
TEST_F(CircuitTextUndoTest, TextEditRecordsFindTheirEditorByPageWhenFreed) {
  SetEditorUndoFree([](void* state, CTxtEdit* live) {
    delete static_cast<int*>(state);
    g_freedAgainst.push_back(live);
  });
  g_freedAgainst.clear();
  for (int page : {0, 1}) {
    auto* record = static_cast<CTUndoRecord*>(doc->MakeUndoRecord(kUndoTextPage, "Text change"));
    ASSERT_NE(record, nullptr);
    record->section = 0;
    record->page = page;
    record->editorUndo = new int(page);
  }
  // The Info page goes (its editor with it) while its record remains.
  CircuitPage& info = GetDocThread(doc)->sections[0].pages[1];
  const CTxtEdit* textEditor = Editor(0);
  info.Free();
  info.Type = kPageSchematic;
  doc->ClearUndo();
  EXPECT_EQ(g_freedAgainst, (std::vector<const CTxtEdit*>{textEditor, nullptr}));
  SetEditorUndoFree(nullptr);
}

TEST(UndoTrim, LimitFollowsTheCircuitSize) {
  EXPECT_EQ(UndoTrimLimit(999), 100);
  EXPECT_EQ(UndoTrimLimit(20000), 10);
  EXPECT_EQ(UndoTrimLimit(0), 200);
  EXPECT_EQ(UndoTrimLimit(-5), 200);
}

TEST_F(CircuitTextUndoTest, CircuitListsAreTrimmedBeforeARecordIsAdded) {
  CCTDoc* circuit = NewCTDocument(kKindCircuit);
  ASSERT_NE(circuit, nullptr);
  circuit->view = Token();
  CThread* c = GetDocThread(circuit);
  c->items.count = 20000;  // only the count is read
  for (int i = 0; i < 30; ++i) circuit->AddUndoRecord(kUndoSnapshot, "step");
  EXPECT_EQ(circuit->undoList.count, 11);  // ten kept, then the new one
  c->items.count = 0;
  for (int i = 0; i < 300; ++i) circuit->AddUndoRecord(kUndoSnapshot, "step");
  EXPECT_EQ(circuit->undoList.count, 201);
  doc->view = Token();
  for (int i = 0; i < 300; ++i) doc->AddUndoRecord(kUndoSnapshot, "text");
  EXPECT_EQ(doc->undoList.count, 300);  // text documents keep every record
  delete circuit;
}

TEST_F(CircuitTextUndoTest, AnExceptionInsideAStepIsReportedWithTheMethod) {
  class Throwing : public CCTDoc {
   public:
    Throwing() : CCTDoc(kKindSpiceText) {}
    int RestoreRecord(UndoRecord*) override { throw CMathErrorStr("broken step", 15159, 0); }
  };
  Throwing throwing;
  throwing.view = Token();
  throwing.AddUndoRecord(kUndoEditorState, "x");
  EXPECT_EQ(throwing.Undo(), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  const std::string& text = messages.messages.back().text;
  EXPECT_NE(text.find("broken step"), std::string::npos);
  EXPECT_NE(text.find("CDoc::UndoRedoCommand"), std::string::npos);
  EXPECT_NE(throwing.CurrentUndoRecord(), nullptr);  // the failed step did not move the list
}

}  // namespace
}  // namespace orvx
