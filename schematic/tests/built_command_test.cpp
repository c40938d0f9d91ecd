// A built command put where the circuit window stands: a schematic page
// gets a grid text 24 units in from the pane's origin, on the grid when its
// snap is on, as one undo step; a Text page gets it on its own line at the
// caret, in place of the selection.
#include "schematic/built_command.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/grid_text.h"
#include "circuit/sections.h"
#include "circuit/tests/circuit_fixture.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"

namespace orvx {
namespace {

class BuiltCommandTest : public testing_support::CircuitTest {
 protected:
  void SetUp() override { CircuitServices::SetTextEdits(&editors_); }
  TextPageEditorFactory editors_;
};

TEST_F(BuiltCommandTest, SchematicPageGetsAGridTextNearThePaneOrigin) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  doc->undoEnabled = 1;
  CircuitPage* page = c.GetCurrentPageOfView(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Type, kPageSchematic);
  struct Case {
    int scrollX, scrollY, snap, x, y;
  };
  for (const Case& k : {Case{0, 0, 1, 24, 24}, Case{101, 13, 1, 128, 40}, Case{101, 13, 0, 125, 37}}) {
    page->scrollX[0] = k.scrollX;
    page->scrollY[0] = k.scrollY;
    page->display.gridTextSnap = static_cast<std::uint8_t>(k.snap);
    ASSERT_EQ(InsertBuiltCommand(*doc, 0, 1, ".MEASURE m1 MAX V(OUT)"), 0);
    const auto* t = static_cast<const GridTextItem*>(c.gridTexts.tail);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->block.text, ".MEASURE m1 MAX V(OUT)");
    EXPECT_EQ(t->x, k.x) << k.scrollX << " snap " << k.snap;
    EXPECT_EQ(t->y, k.y);
    EXPECT_EQ(t->place.page, c.GetCurrentPageIndexOfView(0));
    EXPECT_EQ(doc->UndoMenuText(), std::string("&Undo ") + kBuildCommandUndoLabel);
  }
  EXPECT_EQ(PaneGridTexts(*doc, 0, 1).size(), 3u);
  // Undo takes the last one back.
  doc->UndoRedoCommand(1);
  EXPECT_EQ(PaneGridTexts(*doc, 0, 1).size(), 2u);
}

TEST_F(BuiltCommandTest, TextPageGetsTheCommandOnItsOwnLineAtTheCaret) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  int textPage = -1;
  for (int p = 0; p < c.GetPageCount(0); ++p)
    if (c.GetPage(0, p)->Type == kPageText) textPage = p;
  ASSERT_GE(textPage, 0);
  CircuitPage* page = c.GetPage(0, textPage);
  ASSERT_NE(page->textWindow, nullptr);
  page->textWindow->SetText(".TRAN 1u 1m\r\n.END");
  page->textWindow->SetSelection(11, 11);  // after ".TRAN 1u 1m"
  c.sections[0].CurrentPage[0] = textPage;
  const int textsBefore = static_cast<int>(PaneGridTexts(*doc, 0, 1).size());
  ASSERT_EQ(InsertBuiltCommand(*doc, 0, 1, ".DEFINE RV 2k"), 0);
  EXPECT_EQ(page->textWindow->GetText(), ".TRAN 1u 1m\r\n.DEFINE RV 2k\r\n\r\n.END");
  EXPECT_EQ(static_cast<int>(PaneGridTexts(*doc, 0, 1).size()), textsBefore);
  // A selection is replaced.
  page->textWindow->SetSelection(0, 11);
  ASSERT_EQ(InsertBuiltCommand(*doc, 0, 1, ".HELP R \"r\""), 0);
  EXPECT_EQ(page->textWindow->GetText(), "\r\n.HELP R \"r\"\r\n\r\n.DEFINE RV 2k\r\n\r\n.END");
}

}  // namespace
}  // namespace orvx
