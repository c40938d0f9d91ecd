// Showing the place of an error in the circuit window: a part's page is
// brought up (by selecting it, or in the focus pane), the part is scrolled
// to and alone selected; a text line gets its whole statement selected in
// the Text page's editor, and an offset scrolls six lines above its line
// into view with the caret at the offset.
#include "schematic/ctwindow/error_place_view.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/cir_view.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

const char* const kText =
    "* error place\n"  // 0
    "V1 in 0 1\n"      // 1
    "R1 in mid 1k\n"   // 2
    "* between\n"      // 3
    "+ out\n"          // 4
    "C1 out 0 1u\n"    // 5
    "L1 out 0 1m\n"    // 6
    "R2 out 0 1k\n"    // 7
    "R3 out 0 1k\n"    // 8
    "R4 out 0 1k\n"    // 9
    ".TRAN 1m\n"       // 10
    ".END\n";          // 11

class ErrorPlaceView : public ::testing::Test {
 protected:
  void SetUp() override {
    CircuitServices::SetTextEdits(&factory);
    circuit = GetDocThread(&doc);
    ASSERT_NE(circuit, nullptr);
    ASSERT_EQ(circuit->SetSectionCount(1), 0);
    ASSERT_EQ(circuit->SetPageCount(0, 3), 0);
    circuit->sections[0].Type = kSectionMain;
    ASSERT_EQ(circuit->sections[0].pages[0].SetType(circuit->documentKind, kPageSchematic, "One"), 0);
    ASSERT_EQ(circuit->sections[0].pages[1].SetType(circuit->documentKind, kPageSchematic, "Two"), 0);
    ASSERT_EQ(circuit->sections[0].pages[2].SetType(circuit->documentKind, kPageText, "Text"), 0);
    editor = dynamic_cast<TextPageEditor*>(circuit->sections[0].pages[2].textWindow);
    ASSERT_NE(editor, nullptr);
    editor->Create(100);
    editor->SetText(kText);
    editor->view.Resize(4, 40);
    circuit->view = &view;
    DocListAdd(&GetOpenDocumentList(), &doc);
    SetErrorPlaceWindows(&windows);
  }
  void TearDown() override {
    SetErrorPlaceWindows(nullptr);
    DocListRemove(&GetOpenDocumentList(), &doc);
    circuit->view = nullptr;
    ErrorPlace::Current().Clear();
  }
  ErrorPlace& TextPlace(std::int64_t position, int offsetFlag) {
    ErrorPlace& place = ErrorPlace::Current();
    place.kind = kErrorPlaceText;
    place.document = &doc;
    place.section = 0;
    place.page = 2;
    place.position = position;
    place.offsetFlag = offsetFlag;
    return place;
  }

  ScopedCircuitServicesReset reset;
  TextPageEditorFactory factory;
  CCTDoc doc{kDocSchematic};
  CThread* circuit = nullptr;
  CCirView view{nullptr};
  TextPageEditor* editor = nullptr;
  CircuitErrorPlaceWindows windows;
};

TEST_F(ErrorPlaceView, APartsPageIsShownAndThePartAloneSelected) {
  view.circuit = circuit;
  ComponentItem* other = circuit->NewComponent();
  ComponentItem* part = circuit->NewComponent();
  other->style.flags |= kStyleSelected;
  part->place.section = 0;
  part->place.page = 1;

  struct Case {
    int paneFlag;
    int expectedPane;
  };
  // Without the pane flag the page is selected in the view; with it the
  // focus pane (here the second of a split view) shows it, even though the
  // first pane shows it already.
  for (const Case c : {Case{0, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.paneFlag);
    view.paneInUse[1] = c.paneFlag != 0;
    view.currentPane = c.expectedPane;
    circuit->sections[0].CurrentPage[0] = c.paneFlag ? 1 : 0;
    circuit->sections[0].CurrentPage[1] = 0;
    view.scrollTarget = {};
    part->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
    other->style.flags |= kStyleSelected;

    ErrorPlace& place = ErrorPlace::Current();
    place.kind = kErrorPlaceItem;
    place.item = part;
    place.document = &doc;
    place.paneFlag = c.paneFlag;
    place.Show();

    EXPECT_EQ(circuit->sections[0].CurrentPage[c.expectedPane], 1);
    EXPECT_EQ(view.scrollTarget.pane, c.expectedPane);
    EXPECT_EQ(view.scrollTarget.item, part);
    EXPECT_TRUE(part->style.flags & kStyleSelected);
    EXPECT_FALSE(other->style.flags & kStyleSelected);
    EXPECT_FALSE(ErrorPlace::Current().Filled());
  }

  // A part removed since the error was found is not looked for.
  view.scrollTarget = {};
  ErrorPlace& place = ErrorPlace::Current();
  place.kind = kErrorPlaceItem;
  place.item = reinterpret_cast<const void*>(0x10);
  place.document = &doc;
  place.Show();
  EXPECT_EQ(view.scrollTarget.item, nullptr);
  EXPECT_TRUE(part->style.flags & kStyleSelected);
}

TEST_F(ErrorPlaceView, ATextLineSelectsItsStatementAndAnOffsetScrollsToIt) {
  view.circuit = circuit;
  // A continuation line: the statement from its first line to the "+" line,
  // the comment between them included.
  TextPlace(4, 0).Show();
  EXPECT_EQ(circuit->sections[0].CurrentPage[0], 2);
  EXPECT_TRUE(editor->HasFocus());
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  const std::string crlf = editor->GetText();
  EXPECT_EQ(crlf.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
            "R1 in mid 1k\r\n* between\r\n+ out");
  EXPECT_LE(editor->FirstVisibleLine(), 2);
  EXPECT_GE(editor->FirstVisibleLine() + editor->view.rows, 4);

  // An offset: its line less six is the first visible line, the caret sits
  // at the offset and nothing is selected.
  const std::int64_t offset = static_cast<std::int64_t>(crlf.find("R4 out"));  // line 9
  TextPlace(offset, 1).Show();
  EXPECT_EQ(editor->FirstVisibleLine(), 3);
  EXPECT_EQ(editor->buffer.caret, offset);
  EXPECT_FALSE(editor->buffer.HasSelection());
  EXPECT_EQ(editor->view.caretCell.row, 6);
  // Near the top the first visible line stays 0.
  TextPlace(static_cast<std::int64_t>(crlf.find("R1 in")), 1).Show();
  EXPECT_EQ(editor->FirstVisibleLine(), 0);
  EXPECT_EQ(editor->buffer.LineFromChar(editor->buffer.caret), 2);
}

// A SPICE text document has its text on its only page, whatever section and
// page the place names.
TEST(ErrorPlaceTextDocument, TheLineIsShownOnTheOnlyPage) {
  ScopedCircuitServicesReset reset;
  TextPageEditorFactory factory;
  CircuitServices::SetTextEdits(&factory);
  CCTDoc doc{kDocSpiceText};
  CThread* text = GetDocThread(&doc);
  ASSERT_NE(text, nullptr);
  ASSERT_EQ(text->SetSectionCount(1), 0);
  ASSERT_EQ(text->SetPageCount(0, 1), 0);
  text->sections[0].Type = kSectionMain;
  ASSERT_EQ(text->sections[0].pages[0].SetType(text->documentKind, kPageText, "Text"), 0);
  auto* editor = dynamic_cast<TextPageEditor*>(text->sections[0].pages[0].textWindow);
  ASSERT_NE(editor, nullptr);
  editor->Create(100);
  editor->SetText("V1 1 0 1\nR1 1 0 1k\n+ tc=0\n.END\n");
  CCirView view(text, 2);
  text->view = &view;
  DocListAdd(&GetOpenDocumentList(), &doc);
  CircuitErrorPlaceWindows windows;
  SetErrorPlaceWindows(&windows);
  ErrorPlace& place = ErrorPlace::Current();
  place.kind = kErrorPlaceText;
  place.document = &doc;
  place.section = 3;  // of the circuit the text was read into: not this document's
  place.page = 2;
  place.position = 2;
  place.Show();
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  EXPECT_EQ(editor->GetText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
            "R1 1 0 1k\r\n+ tc=0");
  EXPECT_TRUE(editor->HasFocus());
  SetErrorPlaceWindows(nullptr);
  DocListRemove(&GetOpenDocumentList(), &doc);
  text->view = nullptr;
}

TEST_F(ErrorPlaceView, ScrollingFromOutsideKeepsTheSelection) {
  editor->SetSelection(3, 8);
  editor->ScrollToLine(5);
  EXPECT_EQ(editor->FirstVisibleLine(), 5);
  std::int64_t start = 0, end = 0;
  editor->GetSelection(&start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 8);
}

}  // namespace
}  // namespace orvx
