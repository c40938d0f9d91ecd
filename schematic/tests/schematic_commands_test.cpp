// The circuit window's schematic commands without a window: the display
// switches and grid styles, the zoom Fit picks, disabling and enabling,
// the flags' labels and menu, the next object under the selected one and
// alignment to the first selected object.
#include "schematic/schematic_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/grid_text.h"
#include "circuit/item_bounds.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/commands/command_ids.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/text/rich_text.h"
#include "circuit/attributes.h"
#include "schematic/items_extent.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

// Holds one fresh circuit per test. The members are built in the order of their declaration, so
// doc_ must stay before c_, which refers to its circuit, and c_ before b_, which adds objects
// through it.
class SchematicCommandsTest : public CircuitTest {
 protected:
  // Undo is switched on here because the tests read the name of the last step from UndoMenuText.
  // The report host gets a pointer to reports_, which is declared before doc_ and so is still
  // there while the document is destroyed.
  SchematicCommandsTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    doc_->undoEnabled = 1;
  }
  // A flag is an ordinary grid text with the marker bit set, so it lands in the same list as the
  // labels and only that bit tells them apart.
  GridTextItem* Flag(const char* text, int gx, int gy, int page = 0) {
    GridTextItem* t = b_.Label(text, gx, gy, page);
    t->flags |= kGridTextFlagMarker;
    return t;
  }
  // Sets the bit directly and leaves other objects alone, so repeated calls build up a multiple
  // selection.
  static void Select(DrawingItem* item) { item->style.flags |= kStyleSelected; }
  static void Select(GridTextItem* text) { text->style.flags |= kStyleSelected; }

  doubles::RecordingReportHost reports_;
  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
};

TEST(SchematicDisplayOptions, GridStylesAndBordersToggleBackToNone) {
  // One settings object goes through all the steps, so each expectation depends on the commands
  // before it.
  CircuitFileSettings s;
  ApplyDisplayOption(s, kCmdGridNormal);
  EXPECT_EQ(s.layout.gridType, kCmdGridNormal);
  EXPECT_TRUE(DisplayOptionChecked(s, kCmdGridNormal));
  EXPECT_TRUE(DisplayOptionChecked(s, kCmdShowGrid));
  ApplyDisplayOption(s, kCmdGridNormal);
  EXPECT_EQ(s.layout.gridType, kCmdGridNone);
  ApplyDisplayOption(s, kCmdGridBold5);
  ApplyDisplayOption(s, kCmdGraphPaper);  // another style replaces it
  EXPECT_EQ(s.layout.gridType, kCmdGraphPaper);

  // Each border command writes its own value, 1 for kCmdBorder and 2 for kCmdBorderSingle, and
  // goes to 0 only from that value. Starting at 2, kCmdBorder therefore gives 1 and then 0;
  // starting at 1, kCmdBorderSingle gives 2 and then 0.
  s.titleBlockBorder = 2;
  ApplyDisplayOption(s, kCmdBorder);
  EXPECT_EQ(s.titleBlockBorder, 1);
  ApplyDisplayOption(s, kCmdBorder);
  EXPECT_EQ(s.titleBlockBorder, 0);
  s.titleBlockBorder = 1;
  ApplyDisplayOption(s, kCmdBorderSingle);
  EXPECT_EQ(s.titleBlockBorder, 2);
  ApplyDisplayOption(s, kCmdBorderSingle);
  EXPECT_EQ(s.titleBlockBorder, 0);

  // Node numbers ask for a renumbering, attribute texts do not.
  EXPECT_TRUE(ApplyDisplayOption(s, kCmdNodeNumbers));
  EXPECT_EQ(s.show[0], 1);
  EXPECT_FALSE(ApplyDisplayOption(s, kCmdCompText));
  EXPECT_EQ(s.show[8], 0);
  EXPECT_FALSE(DisplayOptionChecked(s, kCmdCompText));
}

TEST(SchematicFit, ZoomIsTheSmallestFactorThatFitsAndAgainReturns) {
  const struct {
    // The result is a zoom step not below the need: 3 goes up to 4, 1.1 to 4/3, and an exact 4
    // stays. The exception is the top end, where 20 gets only 16.
    double need, zoom;
  } cases[] = {{3, 4}, {20, 16}, {4, 4}, {1.1, 4.0 / 3}, {0.6, 2.0 / 3}, {0.3, 0.5}, {0.1, 0.25}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(FitZoom(c.need), c.zoom) << c.need;
  double current = 1, previous = 1;
  // Both zooms are updated in place. The first call moves 1 into previous and 4 into current; the
  // second finds current already at the fitted 4 and swaps the two.
  ChooseFitZoom(3, &current, &previous);
  EXPECT_EQ(current, 4);
  EXPECT_EQ(previous, 1);
  ChooseFitZoom(3, &current, &previous);  // already fitted: back to 1
  EXPECT_EQ(current, 1);
  EXPECT_EQ(previous, 4);
}

TEST_F(SchematicCommandsTest, DisableLeavesGraphicObjectsAndFlagsAlone) {
  DrawingItem* r = b_.Resistor(10, 10);
  DrawingItem* box = c_.NewItem(kItemGraphicObject);
  GridTextItem* flag = Flag("here", 20, 20);
  GridTextItem* text = b_.Label("note text", 30, 30);
  for (DrawingItem* i : {r, box}) Select(i);
  Select(flag);
  Select(text);
  // Four objects are selected but only the resistor and the plain text count, since the graphic
  // object and the flag are passed over.
  EXPECT_EQ(SetSelectionEnabled(*doc_, false), 2);
  EXPECT_EQ(r->style.disabled, 1);
  EXPECT_EQ(text->style.disabled, 1);
  EXPECT_EQ(box->style.disabled, 0);
  EXPECT_EQ(flag->style.disabled, 0);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Disable");
  // The result counts objects whose state changes, not selected ones, so repeating the command
  // gives 0.
  EXPECT_EQ(SetSelectionEnabled(*doc_, false), 0);  // nothing left to disable
  EXPECT_EQ(SetSelectionEnabled(*doc_, true), 2);
  EXPECT_EQ(r->style.disabled, 0);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Enable");
}

TEST_F(SchematicCommandsTest, FlagLabelsAndTheMenuOfAtMost500InColumnsOf20) {
  GridTextItem* a = Flag("in", 1, 1);
  EXPECT_EQ(FlagLabel(c_, *a), "in");
  b_.Label("not a flag", 2, 2);
  GridTextItem* empty = Flag("", 3, 3);
  (void)empty;
  // Of the three texts only "in" is listed: the label lacks the marker bit and the other flag has
  // no text to show.
  ASSERT_EQ(FlagTexts(c_).size(), 1u);
  // Together with "in" this makes 601 flags with text, more than the menu takes. The last of the
  // 500 entries carries kCmdFlagLast, so the limit and the range of command ids must change
  // together.
  for (int i = 0; i < 600; ++i) Flag(("f" + std::to_string(i)).c_str(), i, 5);
  const std::vector<FlagMenuEntry> menu = FlagMenuEntries(c_);
  ASSERT_EQ(menu.size(), 500u);
  EXPECT_EQ(menu.front().id, kCmdFlagFirst);
  EXPECT_EQ(menu.back().id, kCmdFlagLast);
  // Entries count from 0, so 20 opens the second column and 40 the third.
  EXPECT_FALSE(menu[19].newColumn);
  EXPECT_TRUE(menu[20].newColumn);
  EXPECT_TRUE(menu[40].newColumn);
  EXPECT_FALSE(menu[41].newColumn);
}

TEST_F(SchematicCommandsTest, SelectNextCyclesThroughStackedObjects) {
  DrawingItem* first = b_.Resistor(10, 10);
  DrawingItem* second = b_.Resistor(10, 10);
  b_.Resistor(60, 60);  // far away: never found
  GridTextItem* text = b_.Label("over", 11, 10);
  Select(first);
  // The same rectangle is handed to all three calls of the cycle, and it is zeroed again below
  // before the search turns to another place.
  Rect search{0, 0, 0, 0};
  EXPECT_EQ(SelectNextObject(*doc_, 0, 0, &search), second);
  EXPECT_FALSE(first->style.flags & kStyleSelected);
  // Items come before grid texts, so the text is reached only after both resistors.
  EXPECT_EQ(SelectNextObject(*doc_, 0, 0, &search), text);
  EXPECT_EQ(SelectNextObject(*doc_, 0, 0, &search), first);  // round again
  EXPECT_EQ(c_.CountSelected(3, nullptr), 1);

  // Alone on its place it is found again and stays selected.
  first->style.flags &= ~kStyleSelected;
  // The old selection was cleared by hand just above, which leaves this resistor as the only
  // starting point.
  DrawingItem* alone = b_.Resistor(100, 100);
  Select(alone);
  search = Rect{0, 0, 0, 0};
  EXPECT_EQ(SelectNextObject(*doc_, 0, 0, &search), alone);
  EXPECT_TRUE(alone->style.flags & kStyleSelected);
}

TEST_F(SchematicCommandsTest, AlignMovesSelectedTextsToTheReferenceEdge) {
  GridTextItem* reference = b_.Label("first", 10, 10);
  GridTextItem* other = b_.Label("second text", 30, 20);
  // Snapping is off for the text that moves, so the grid plays no part when its edges are compared
  // with the reference.
  other->gridSnap = 0;
  Select(reference);
  Select(other);
  // The reference is looked up once and serves all three alignments; it stays where it is and the
  // other text moves to it.
  const AlignReference ref = FindAlignReference(*doc_, 0, 0);
  ASSERT_EQ(ref.text, reference);
  ASSERT_TRUE(AlignSelection(*doc_, ref, 1, "Align Left"));
  EXPECT_EQ(GridTextRect(other).left, GridTextRect(reference).left);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Align Left");
  // False means that nothing had to move.
  EXPECT_FALSE(AlignSelection(*doc_, ref, 1, "Align Left"));  // already there
  ASSERT_TRUE(AlignSelection(*doc_, ref, 4, "Align Bottom"));
  EXPECT_EQ(GridTextRect(other).bottom, GridTextRect(reference).bottom);
}

TEST_F(SchematicCommandsTest, ColourGoesToTheSelectionAndItsTexts) {
  DrawingItem* r = b_.Resistor(10, 10, 0, 0, "R1");
  DrawingItem* other = b_.Resistor(30, 10, 0, 0, "R2");
  GridTextItem* text = b_.Label("note text", 30, 30);
  // With nothing selected there is no colour to offer, which is reported as -1.
  EXPECT_EQ(SelectionColour(*doc_), -1);
  EXPECT_FALSE(ApplyColourToSelection(*doc_, 0xFF));  // nothing selected: no step
  Select(r);
  Select(text);
  // An attribute text has its selection bit in its own state, apart from its part's style flags.
  // R2 itself stays unselected, so its label takes the colour while its border does not.
  auto* label = static_cast<AttributeNode*>(other->attributes.head);
  label->state |= 1;  // R2's PART text alone
  r->style.fillColour = ColorNone;
  ASSERT_TRUE(ApplyColourToSelection(*doc_, 0xFF));
  EXPECT_EQ(r->style.borderColour, 0xFFu);
  EXPECT_EQ(r->style.fillColour, ColorNone);  // no fill stays none
  // R1's label was not selected itself; it takes the colour because its part was.
  EXPECT_EQ(static_cast<AttributeNode*>(r->attributes.head)->font.colour, 0xFFu);
  EXPECT_EQ(label->font.colour, 0xFFu);
  EXPECT_NE(other->style.borderColour, 0xFFu);
  EXPECT_EQ(text->font.colour, 0xFFu);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Color Change");
}

TEST_F(SchematicCommandsTest, MoveTextBetweenTheSchematicAndItsTextPage) {
  int textPage = -1;
  const CircuitSection* section = c_.GetSection(0);
  // Keeps the first Text page of the section. Without a section or such a page the index stays -1
  // and the assertion below ends the test before it is used.
  for (int i = 0; section && i < section->pageCount; ++i)
    if (section->pages[i].Type == kPageText && textPage < 0) textPage = i;
  ASSERT_GE(textPage, 0);
  CircuitPage* page = c_.GetPage(0, textPage);
  // The page already ends in a line break, so the moved text starts a line of its own without
  // another break.
  CCirThread::SetPageText(*page, ".tran 1m\r\n");
  GridTextItem* keep = b_.Label("stays", 5, 5);
  GridTextItem* moved = b_.Label(".param a=1", 10, 10);
  Select(moved);
  std::int64_t start = 0, end = 0;
  ASSERT_TRUE(MoveGridTextsToTextPage(*doc_, 0, 0, textPage, &start, &end));
  EXPECT_EQ(CCirThread::GetPageText(*page), ".tran 1m\r\n.param a=1");
  // The range covers the added text: ".tran 1m" and its two line break characters take 0 to 9, and
  // the ten characters of ".param a=1" end before 20.
  EXPECT_EQ(start, 10);
  EXPECT_EQ(end, 20);
  ASSERT_EQ(c_.gridTexts.count, 1);
  EXPECT_EQ(static_cast<GridTextItem*>(c_.gridTexts.head), keep);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Move Text");
  EXPECT_FALSE(MoveGridTextsToTextPage(*doc_, 0, 0, textPage, &start, &end));  // nothing selected now

  // And back: the line leaves the Text page as a selected grid text.
  ASSERT_TRUE(MoveTextToSchematic(*doc_, 0, textPage, 10, 20, {80, 96}));
  EXPECT_EQ(CCirThread::GetPageText(*page), ".tran 1m\r\n");
  ASSERT_EQ(c_.gridTexts.count, 2);
  // The new grid text is appended, so it is the tail of the list, behind the one that stayed.
  auto* back = static_cast<GridTextItem*>(c_.gridTexts.tail);
  EXPECT_STREQ(back->block.text, ".param a=1");
  EXPECT_TRUE(back->style.flags & kStyleSelected);
  EXPECT_GE(back->x, 80);
  EXPECT_FALSE(MoveTextToSchematic(*doc_, 0, textPage, 3, 3, {0, 0}));  // an empty range
}

TEST_F(SchematicCommandsTest, FontGoesToTheSelectedTextsKeepingTheirColour) {
  DrawingItem* r = b_.Resistor(10, 10, 0, 0, "R1");
  GridTextItem* text = b_.Label("note", 30, 30);
  FontDesc offered;
  EXPECT_FALSE(SelectionFont(*doc_, &offered));
  Select(text);
  // The offered font is read after this colour is set, and a different one is put into it below,
  // to show that the font command ignores the colour it is given.
  text->font.colour = 0x123456;
  ASSERT_TRUE(SelectionFont(*doc_, &offered));
  FontDesc big = offered;
  big.height = 40;
  big.colour = 0xFF;
  ASSERT_TRUE(ApplyFontToSelection(*doc_, big));
  EXPECT_EQ(text->font.height, 40);
  EXPECT_EQ(text->font.colour, 0x123456u);
  // R1 is not selected, so its label keeps its font.
  EXPECT_NE(static_cast<AttributeNode*>(r->attributes.head)->font.height, 40);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Font Change");
}

// A rich grid text takes the colour and the font through its rich text too;
// its text and the formatting the command does not set stay.
TEST_F(SchematicCommandsTest, ColourAndFontReachTheRichTextOfAGridText) {
  GridTextItem* text = b_.Label("bold plain", 30, 30);
  // The block gets an allocated copy instead of the literal. Its plain text matches the label's
  // "bold plain"; the first word is bold, the second underlined, and both use colour entry 1,
  // green.
  text->block.richText = str_dup(
      "{\\rtf1{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green128\\blue0;}"
      "\\f0\\fs20\\cf1{\\b bold} {\\ul plain}}");
  ASSERT_NE(text->block.richText, nullptr);
  Select(text);
  ASSERT_TRUE(ApplyColourToSelection(*doc_, 0x0000FF));
  RichText coloured;
  ASSERT_TRUE(coloured.Load(text->block.richText));
  EXPECT_EQ(coloured.Plain(), "bold plain");
  // There is one format per character, ten for "bold plain", so index 0 is the bold "b" and index
  // 9 the underlined "n".
  ASSERT_EQ(coloured.Formats().size(), 10u);
  for (const RichFormat& f : coloured.Formats()) {
    // Checked before the index is used below; 0 would mean the text has no colour entry of its
    // own.
    ASSERT_GT(f.colour, 0);
    EXPECT_EQ(coloured.Colours()[static_cast<std::size_t>(f.colour)], 0x0000FFu);
    EXPECT_EQ(coloured.FontName(f.font), "Courier New");
  }
  EXPECT_TRUE(coloured.Formats()[0].bold);
  EXPECT_TRUE(coloured.Formats()[9].underline);
  FontDesc font;
  font.face = static_cast<std::int16_t>(FontFaceIndex("Arial"));
  font.height = 12;
  // Italic alone, without bold, so the bold of the first word has to go.
  font.style = kFontItalic;
  ASSERT_TRUE(ApplyFontToSelection(*doc_, font));
  RichText restyled;
  ASSERT_TRUE(restyled.Load(text->block.richText));
  EXPECT_EQ(restyled.Plain(), "bold plain");
  for (const RichFormat& f : restyled.Formats()) {
    EXPECT_EQ(restyled.FontName(f.font), "Arial");
    // Rich text sizes are in half points, so a height of 12 gives 24.
    EXPECT_EQ(f.halfPoints, 24);
    EXPECT_TRUE(f.italic);
    EXPECT_FALSE(f.bold);
    // The colour from the earlier command must survive the font change.
    ASSERT_GT(f.colour, 0);
    EXPECT_EQ(restyled.Colours()[static_cast<std::size_t>(f.colour)], 0x0000FFu);
  }
}

TEST_F(SchematicCommandsTest, ResetNodePositionsPutsDraggedNodeLabelsBack) {
  CircuitSection* s = c_.GetSection(0);
  SchematicNode table[3] = {};
  // The section borrows an array on this function's stack. It is detached again at the end,
  // because the document outlives the array; the checks between are all EXPECT, which do not leave
  // the function early, so that step is reached.
  s->nodeTable = table;
  s->nodeCount = s->nodeCapacity = 3;
  EXPECT_FALSE(ResetNodeLabelOffsets(*doc_, 0));
  // The last of the three entries is moved, so the reset has to go through the whole table to find
  // it.
  table[2].offsetX = 16;
  table[2].offsetY = -8;
  EXPECT_TRUE(ResetNodeLabelOffsets(*doc_, 0));
  EXPECT_EQ(table[2].offsetX, 0);
  EXPECT_EQ(table[2].offsetY, 0);
  s->nodeTable = nullptr;
  s->nodeCount = s->nodeCapacity = 0;
}

}  // namespace
}  // namespace orvx
