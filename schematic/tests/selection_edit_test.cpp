// The selection commands on a circuit document without a view: Step,
// Mirror, Rotate and the flips change a small fixture exactly, each as one
// undo step; the copy limit takes the whole step back; Rename Components
// names by position and rewrites references; a wire is cut at the
// selection rectangle's edges.
#include "schematic/selection_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/rename_references.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/test_doubles.h"
#include "schematic/rename_components.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

// Builder calls take grid steps of 8 units, while SetRect and the item fields hold plain units:
// Resistor(1, 3, ...) lands at x 8, y 24. Keep the two scales apart when adding a case.
class SelectionEditTest : public CircuitTest {
 protected:
  // Members are initialised in the order they are declared, so doc_ has to stay ahead of c_ and
  // b_, which both bind to its circuit. Undo is switched on here because nearly every test checks
  // what a command records.
  SelectionEditTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    doc_->undoEnabled = 1;
  }

  void SetRect(int l, int t, int r, int b) {
    doc_->selectionRect = {l, t, r, b};
    doc_->selectionSection = 0;
    doc_->selectionPage = 0;
  }

  // Returns items in list order, and the tests lean on that: a copy is expected after the items
  // that were there before it. The pointers are a snapshot, so tests that call Undo list the items
  // again instead of reusing an old result.
  std::vector<DrawingItem*> Items(int kind) const {
    std::vector<DrawingItem*> out;
    for (CNode* n = c_.items.head; n; n = n->next)
      if (static_cast<DrawingItem*>(n)->kind == kind) out.push_back(static_cast<DrawingItem*>(n));
    return out;
  }
  std::vector<GridTextItem*> Texts() const {
    std::vector<GridTextItem*> out;
    for (CNode* n = c_.gridTexts.head; n; n = n->next) out.push_back(static_cast<GridTextItem*>(n));
    return out;
  }
  // Counts flag 8 over both lists, since parts, wires and grid texts can each carry it. The
  // copying commands must leave this at zero, or a later copy could meet old marks.
  int Marked() const {
    int marks = 0;
    for (CNode* n = c_.items.head; n; n = n->next)
      marks += (static_cast<DrawingItem*>(n)->style.flags & 8) != 0;
    for (CNode* n = c_.gridTexts.head; n; n = n->next)
      marks += (static_cast<GridTextItem*>(n)->style.flags & 8) != 0;
    return marks;
  }
  static void Select(DrawingItem* item) { item->style.flags |= kStyleSelected; }

  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
  doubles::RecordingReportHost reports_;
};

// The two counts are extra columns and rows, not totals: 2 by 2 gives a 3 by 3 grid with the
// originals in one cell, so eight copies of each selected part.
TEST_F(SelectionEditTest, StepTwoByTwoMakesEightCopiesInAGridOneUndoStep) {
  DrawingItem* r1 = b_.Resistor(1, 1, 0, 0, "R1");
  DrawingItem* e1 = b_.Resistor(1, 3, 0, 0, "E1");
  // The value refers to R1 by name. When both parts are copied, the text has to follow the new
  // name of the copied partner, which the end of this test checks.
  c_.SetAttribute(e1, kAttrIdValue, "2*V(R1)", false);
  b_.Resistor(20, 20, 0, 0, "R9");  // not selected: stays alone
  Select(r1), Select(e1);
  // The size of the rectangle is the pitch of the grid: copies land 40 units apart in x and 32
  // apart in y.
  SetRect(0, 0, 40, 32);
  std::vector<std::string> prompts;
  ASSERT_EQ(StepSelection(*doc_, 2, 2, false, [&](const std::string& p) { prompts.push_back(p); }), 0);

  const std::vector<DrawingItem*> parts = Items(kItemComponent);
  ASSERT_EQ(parts.size(), 3u + 16u);
  std::set<std::pair<int, int>> places;
  std::set<std::string> names;
  for (DrawingItem* p : parts) {
    places.insert({p->x, p->y});
    names.insert(GetAttributeText(p, kAttrIdPart));
  }
  // A set drops duplicates, so equal sizes prove that no two of the 19 parts share a name.
  EXPECT_EQ(names.size(), parts.size());  // every copy named afresh
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // For i = 2, j = 1 the copy of R1 is expected at (88, 40) and that of E1 at (88, 56). Index
      // 0, 0 is the original pair.
      EXPECT_TRUE(places.count({8 + 40 * i, 8 + 32 * j})) << i << "," << j;
      EXPECT_TRUE(places.count({8 + 40 * i, 24 + 32 * j})) << i << "," << j;
    }
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts.back(), "Copying 100% complete.");
  // The rectangle covers the grid; copies are selected; no mark is left.
  EXPECT_EQ(doc_->selectionRect, (DocRect{0, 0, 120, 96}));
  // The two originals stay selected beside their 16 copies. R9 was never selected and is not
  // counted.
  EXPECT_EQ(c_.CountSelected(1, nullptr), 18);
  EXPECT_EQ(Marked(), 0);
  // Each copy of E1 names the copy of R1 made with it.
  int named = 0;
  for (DrawingItem* p : parts) {
    const std::string value = GetAttributeText(p, kAttrIdValue);
    // Parts without a value are skipped, and so is the original E1, which rightly still names R1.
    if (value.empty() || p == e1) continue;
    // Cuts the name out of a text such as "2*V(R5)": four characters go in front and one behind,
    // so a size of 7 leaves two characters, "R5".
    const std::string partner = value.substr(4, value.size() - 5);
    EXPECT_NE(partner, "R1") << GetAttributeText(p, kAttrIdPart);
    for (DrawingItem* q : parts)
      if (GetAttributeText(q, kAttrIdPart) == partner) named += q->x == p->x && q->y == p->y - 16;
  }
  // E1 sits 16 units below R1, so a copy scores only if the part it names is 16 above it in the
  // same cell. A reference into a neighbouring cell would lower the count.
  EXPECT_EQ(named, 8);
  EXPECT_EQ(doc_->UndoMenuText().find("Step") != std::string::npos, true);
  // A single Undo has to remove all 16 copies, which shows that they were recorded together.
  doc_->Undo();
  EXPECT_EQ(Items(kItemComponent).size(), 3u);
}

TEST_F(SelectionEditTest, StepCountsZeroAndOneDirection) {
  DrawingItem* r1 = b_.Resistor(1, 1, 0, 0, "R1");
  Select(r1);
  SetRect(0, 0, 16, 16);
  EXPECT_EQ(StepSelection(*doc_, 0, 0, false), 0);
  EXPECT_EQ(Items(kItemComponent).size(), 1u);
  EXPECT_TRUE(doc_->CanUndo());  // the step was recorded all the same
  // With a count of zero in y the copies run along x only. The rectangle is 16 wide, so x goes 8,
  // 24, 40, 56, and the unsorted comparison also fixes the order of the list.
  EXPECT_EQ(StepSelection(*doc_, 3, 0, false), 0);
  std::vector<int> xs;
  for (DrawingItem* p : Items(kItemComponent)) xs.push_back(p->x);
  EXPECT_EQ(xs, (std::vector<int>{8, 24, 40, 56}));
}

// R1 starts at x 248000 and the pitch is 8000. Two steps would take the right edge to 255000 + 2 *
// 8000 = 271000, past the 256000 that the message names.
TEST_F(SelectionEditTest, StepBeyondTheLimitIsRefusedAndTakenBack) {
  DrawingItem* r1 = b_.Resistor(31000, 1, 0, 0, "R1");
  Select(r1);
  SetRect(247000, 0, 255000, 16);
  // Taken before the command, so that the refused step can be shown to leave no entry behind. The
  // parts and the rectangle must also be as they were.
  const int undoSteps = doc_->undoList.count;
  EXPECT_EQ(StepSelection(*doc_, 2, 0, false), 15055);
  EXPECT_EQ(Items(kItemComponent).size(), 1u);
  EXPECT_EQ(doc_->undoList.count, undoSteps);
  ASSERT_EQ(reports_.dialogs.size(), 1u);
  EXPECT_NE(reports_.dialogs[0].text.find("256000"), std::string::npos);
  EXPECT_EQ(doc_->selectionRect, (DocRect{247000, 0, 255000, 16}));
}

// The axis is the right edge at x = 32, so a copy goes to 64 - x: the part moves from 8 to 56 and
// the text from 16 to 48. The originals stay and the rectangle doubles in width.
TEST_F(SelectionEditTest, MirrorLeftRightPutsTheCopyBesideTheRightEdge) {
  DrawingItem* r1 = b_.Resistor(1, 1, 0, 0, "R1");
  r1->rotation = 1;
  GridTextItem* text = b_.Label("note here", 2, 3);
  text->block.angle = 90;
  text->block.justifyH = 1;
  text->style.flags |= kStyleSelected;
  DrawingItem* stale = b_.Resistor(30, 30, 0, 0, "R7");
  stale->style.flags |= 8;  // a mark an earlier copy left behind
  Select(r1);
  SetRect(0, 0, 32, 32);
  ASSERT_EQ(MirrorSelection(*doc_, kMirrorLeftRight, true), 0);
  const std::vector<DrawingItem*> parts = Items(kItemComponent);
  ASSERT_EQ(parts.size(), 3u);  // the stale mark copied nothing
  const DrawingItem* copy = parts[2];
  EXPECT_EQ(copy->x, 64 - 8);
  EXPECT_EQ(copy->y, 8);
  // The exclusive or with 6 turns code 1 into 7, which is in the mirrored half of the codes, 4 to
  // 7.
  EXPECT_EQ(copy->rotation, 1 ^ 6);
  EXPECT_EQ(std::string(GetAttributeText(copy, kAttrIdPart)), "R2");
  const std::vector<GridTextItem*> texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1]->x, 64 - 16);
  // A mirrored text turns from 90 to 270 degrees and swaps horizontal justification 1 for 2,
  // besides moving its anchor.
  EXPECT_EQ(texts[1]->block.angle, 270);
  EXPECT_EQ(texts[1]->block.justifyH, 2);
  EXPECT_EQ(doc_->selectionRect, (DocRect{0, 0, 64, 32}));
  EXPECT_EQ(Marked(), 0);
}

// The axis is the bottom edge at y = 32, so y becomes 64 - y while x is kept. The wire (0, 8)-(16,
// 24) gives (0, 56)-(16, 40), and its ends keep their order.
TEST_F(SelectionEditTest, MirrorTopBottomReflectsAWireBelow) {
  DrawingItem* wire = b_.Wire(0, 1, 2, 3);
  Select(wire);
  SetRect(0, 0, 32, 32);
  ASSERT_EQ(MirrorSelection(*doc_, kMirrorTopBottom, false), 0);
  const std::vector<DrawingItem*> wires = Items(kItemWire);
  ASSERT_EQ(wires.size(), 2u);
  EXPECT_EQ(wires[1]->x, 0);
  EXPECT_EQ(wires[1]->y, 64 - 8);
  EXPECT_EQ(wires[1]->endX, 16);
  EXPECT_EQ(wires[1]->endY, 64 - 24);
  EXPECT_EQ(doc_->selectionRect.bottom, 64);
}

// The centre is (16, 16), and an offset (dx, dy) from it becomes (dy, -dx). R1 at (24, 16) has
// offset (8, 0), which turns into (0, -8) and so gives (16, 8). A text on the centre keeps its
// place and only its angle changes.
TEST_F(SelectionEditTest, RotateTurnsAQuarterAboutTheGridCentre) {
  // A wire across the middle of a 4 x 4 step rectangle and a part one step
  // right of the centre.
  DrawingItem* wire = b_.Wire(0, 2, 4, 2);
  DrawingItem* r1 = b_.Resistor(3, 2, 0, 0, "R1");
  GridTextItem* text = b_.Label("T", 2, 2);
  Select(wire), Select(r1);
  text->style.flags |= kStyleSelected;
  SetRect(0, 0, 32, 32);
  RotateSelection(*doc_, true);
  EXPECT_EQ(wire->x, 16);
  EXPECT_EQ(wire->y, 32);
  EXPECT_EQ(wire->endX, 16);
  EXPECT_EQ(wire->endY, 0);
  EXPECT_EQ(r1->x, 16);  // one step above the centre
  EXPECT_EQ(r1->y, 8);
  EXPECT_EQ(r1->rotation, 3);
  EXPECT_EQ(text->x, 16);
  EXPECT_EQ(text->y, 16);
  EXPECT_EQ(text->block.angle, 90);
  EXPECT_EQ(doc_->selectionRect, (DocRect{0, 0, 32, 32}));
  // Rotation codes: 0 3 2 1 0 unmirrored, 4 5 6 7 4 mirrored.
  RotateSelection(*doc_, true);
  EXPECT_EQ(r1->rotation, 2);
  // Set by hand to reach the mirrored codes. This is no command and records nothing, so the three
  // rotations are matched by the three Undo calls below.
  r1->rotation = 7;
  RotateSelection(*doc_, true);
  EXPECT_EQ(r1->rotation, 4);
  doc_->Undo();
  doc_->Undo();
  doc_->Undo();
  // The wire is looked up again because Undo may have put other objects in the list, and the
  // pointer from before the rotations is not relied on.
  const std::vector<DrawingItem*> wires = Items(kItemWire);
  ASSERT_EQ(wires.size(), 1u);
  EXPECT_EQ(wires[0]->y, 16);
  EXPECT_EQ(wires[0]->endX, 32);
}

// Flips move the originals and make no copies. About x = 16 a point goes to 32 - x, so the part
// moves from 24 to 8 and the text from 8 to 24.
TEST_F(SelectionEditTest, FlipsMirrorInPlaceAndKeepTheBounds) {
  DrawingItem* r1 = b_.Resistor(3, 1, 0, 0, "R1");
  GridTextItem* text = b_.Label("T", 1, 1);
  text->block.angle = 90;
  text->block.justifyH = 1;
  text->block.justifyV = 1;
  Select(r1);
  text->style.flags |= kStyleSelected;
  SetRect(0, 0, 32, 16);
  FlipSelection(*doc_, 1);  // FLIPY mirrors x about x = 16
  EXPECT_EQ(r1->x, 8);
  EXPECT_EQ(r1->rotation, 6);
  EXPECT_EQ(text->x, 24);
  EXPECT_EQ(text->block.justifyH, 2);
  EXPECT_EQ(text->block.angle, 270);
  FlipSelection(*doc_, 0);  // FLIPX mirrors y about y = 8
  // The part already lies on the axis y = 8, so its position stays and only the rotation code
  // shows the flip, going from 6 to 2.
  EXPECT_EQ(r1->y, 8);
  EXPECT_EQ(r1->rotation, 2);
  EXPECT_EQ(text->block.justifyV, 2);
  EXPECT_EQ(doc_->selectionRect, (DocRect{0, 0, 32, 16}));
  EXPECT_NE(doc_->UndoMenuText().find("Flip"), std::string::npos);
}

TEST_F(SelectionEditTest, NothingSelectedDoesNothingAndTheRuleGreysTheCommands) {
  b_.Resistor(1, 1, 0, 0, "R1");
  EXPECT_FALSE(SelectionCommandEnabled(*doc_, kCmdRotate, 1, false));
  EXPECT_EQ(StepSelection(*doc_, 1, 1, false), 0);
  RotateSelection(*doc_, true);
  FlipSelection(*doc_, 0);
  // With nothing selected no command may record a step. This differs from a step of 0 by 0 with a
  // selection, which does record one.
  EXPECT_FALSE(doc_->CanUndo());
  Select(Items(kItemComponent)[0]);
  EXPECT_TRUE(SelectionCommandEnabled(*doc_, kCmdRotate, 1, false));
  EXPECT_FALSE(SelectionCommandEnabled(*doc_, kCmdRotate, 2, false));  // inside a subcircuit
  // Make Macro wants more than a selected part: it stays disabled until the selection rectangle is
  // set as well.
  EXPECT_FALSE(SelectionCommandEnabled(*doc_, kCmdMakeMacro, 1, false));
  SetRect(0, 0, 16, 16);
  EXPECT_TRUE(SelectionCommandEnabled(*doc_, kCmdMakeMacro, 1, false));
}

// The centre is (16, 8). R1 at (32, 8) would turn to (16, -8), and the rectangle would reach from
// y = -8 to 24. Everything is then moved down by 8, including R2, which took no part in the turn.
TEST_F(SelectionEditTest, ResultsBelowZeroShiftThePageIntoPositiveCoordinates) {
  DrawingItem* r1 = b_.Resistor(4, 1, 0, 0, "R1");
  DrawingItem* r2 = b_.Resistor(10, 10, 0, 0, "R2");
  Select(r1);
  SetRect(0, 0, 32, 16);
  RotateSelection(*doc_, true);  // the turn takes R1 one step above the page
  EXPECT_EQ(r1->x, 16);
  EXPECT_EQ(r1->y, 0);
  EXPECT_EQ(r2->y, 88);  // the whole page moved down one step
  EXPECT_EQ(doc_->selectionRect, (DocRect{8, 0, 24, 32}));
}

// The first pass, with true, goes row by row; the second, with false, goes column by column. The
// same four parts therefore get different numbers, and every reference has to follow.
TEST_F(SelectionEditTest, RenameComponentsNamesByPositionAndRewritesReferences) {
  // Sort keys (16, 8), (104, 8) and (0, 16); one part off the grid.
  DrawingItem* a = b_.Resistor(2, 1, 0, 0, "RA");
  DrawingItem* b = b_.Resistor(13, 1, 0, 0, "RB");
  DrawingItem* c = b_.Resistor(0, 2, 0, 0, "RC");
  DrawingItem* off = b_.Resistor(0, 0, 0, 0, "ROFF");
  // Neither 100 nor 3 is a multiple of 8. The part is named last in both passes, although y = 3
  // would put it first by rows and x = 100 would put it ahead of RB by columns.
  off->x = 100, off->y = 3;
  c_.SetAttribute(c, kAttrIdResistance, "2*RB + RA", false);
  GridTextItem* param = b_.Label(".PARAM K=RA", 30, 30);
  GridTextItem* plain = b_.Label("K=RA", 30, 40);
  auto names = [&] {
    return std::string(GetAttributeText(a, kAttrIdPart)) + " " + GetAttributeText(b, kAttrIdPart) + " " +
           GetAttributeText(c, kAttrIdPart) + " " + GetAttributeText(off, kAttrIdPart);
  };
  EXPECT_EQ(RenameComponents(*doc_, true), 4);
  EXPECT_EQ(names(), "R1 R2 R3 R4");
  EXPECT_EQ(std::string(GetAttributeText(c, kAttrIdResistance)), "2*R2 + R1");
  EXPECT_EQ(std::string(param->block.text), ".PARAM K=R1");
  // A label is rewritten only as a .PARAM line. The same text without that prefix is plain writing
  // and must stay as typed.
  EXPECT_EQ(std::string(plain->block.text), "K=RA");
  // Columns: the part at x 0 first; the swap of names rewrites both ways.
  EXPECT_EQ(RenameComponents(*doc_, false), 4);
  // By columns RC at x 0 comes first, then RA at 16 and RB at 104. Names move from R1 to R2, R2 to
  // R3 and R3 to R1, so replacing them one after another would mix them up.
  EXPECT_EQ(names(), "R2 R3 R1 R4");
  EXPECT_EQ(std::string(GetAttributeText(c, kAttrIdResistance)), "2*R3 + R2");
  EXPECT_EQ(std::string(param->block.text), ".PARAM K=R2");
  for (CNode* n = c_.items.head; n; n = n->next)
    for (CNode* at = static_cast<DrawingItem*>(n)->attributes.head; at; at = at->next)
      EXPECT_EQ(static_cast<AttributeNode*>(at)->identity == 41, false);
  // Undo puts the circuit of before the step back in place.
  doc_->Undo();
  std::string live;
  for (CNode* n = c_.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    // The part is found by its position, as the pointers taken before Undo may no longer be in the
    // list. R1 is the name from the first pass, so only the second was undone.
    if (item->x == 16 && item->y == 8) live = GetAttributeText(item, kAttrIdPart);
  }
  EXPECT_EQ(live, "R1");
}

// At 8 units a step, a sort that visited grid points would pass 250 million of them along each
// axis to reach the far part. The far part is added first, so the list really has to be reordered.
TEST_F(SelectionEditTest, HugeCoordinatesSortWithoutWalkingTheGrid) {
  DrawingItem* far = b_.Resistor(0, 0, 0, 0, "RF");
  far->x = 2000000000, far->y = 2000000000;
  DrawingItem* near = b_.Resistor(1, 1, 0, 0, "RN");
  SortItemsByPosition(c_, true);
  EXPECT_EQ(c_.items.head, near);
  EXPECT_EQ(c_.items.tail, far);
}

TEST_F(SelectionEditTest, NameReplacementTakesWholeNamesOnly) {
  // A swap shows whether replacement is done in one pass. Applying the pairs in turn would make
  // "R1*R2" into "R1*R1" instead of "R2*R1".
  const NamePairs swap{{"R1", "R2"}, {"R2", "R1"}};
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"R1+R10+R1A", "R2+R10+R1A"}, {"X.R1", "X.R1"}, {"V(R1)", "V(R2)"}, {"R1*R2", "R2*R1"}, {"r1", "R2"},
  };
  for (const Case& k : cases) {
    std::string text = k.text;
    // A name counts only when it stands alone: R10 and R1A are longer names, and X.R1 is a
    // qualified one. Case is ignored, so r1 is replaced too.
    ApplyNameMap(&text, swap, false);
    EXPECT_EQ(text, k.expected) << k.text;
  }
}

// The result is the number of edges crossed, 0 for a wire wholly inside and -1 for one that stays
// outside. An end that just touches an edge leaves the wire outside.
TEST_F(SelectionEditTest, WireClippingAtTheSelectionRectangle) {
  SetRect(16, 16, 48, 48);
  struct Case {
    int x1, y1, x2, y2, crossings;
  } cases[] = {
      {24, 24, 40, 40, 0},  // inside
      {0, 0, 8, 0, -1},     // outside
      {0, 32, 64, 32, 2},   // through
      {0, 32, 32, 32, 1},   // ends inside
      {0, 32, 32, 0, 1},    // through a corner: its two edges cross once
      {0, 32, 16, 32, -1},  // a crossing on a wire end is not counted
  };
  for (const Case& k : cases) {
    WireItem wire{};
    wire.x = k.x1, wire.y = k.y1, wire.endX = k.x2, wire.endY = k.y2;
    // Two crossings split a wire into three segments, so both arrays need three entries.
    GridPoint starts[3], ends[3];
    EXPECT_EQ(ClipWireAtSelection(*doc_, wire, starts, ends), k.crossings) << k.x1 << "," << k.y1;
  }
  WireItem through{};
  // Drawn from right to left, yet the segments come back from left to right: 0 to 16, 16 to 48, 48
  // to 64. The caller cannot rely on the direction of drawing.
  through.x = 64, through.y = 32, through.endX = 0, through.endY = 32;
  GridPoint starts[3], ends[3];
  ASSERT_EQ(ClipWireAtSelection(*doc_, through, starts, ends), 2);
  EXPECT_EQ(starts[0].x, 0);
  EXPECT_EQ(ends[0].x, 16);
  EXPECT_EQ(ends[1].x, 48);
  EXPECT_EQ(ends[2].x, 64);
  // This wire starts inside and leaves at x = 48. It is turned round so that segment 0 is the
  // outside piece, 64 to 48, and segment 1 the inside one, 48 to 32.
  WireItem inward{};
  inward.x = 32, inward.y = 32, inward.endX = 64, inward.endY = 32;
  ASSERT_EQ(ClipWireAtSelection(*doc_, inward, starts, ends), 1);
  EXPECT_EQ(starts[0].x, 64);  // segment 0 starts outside
  EXPECT_EQ(ends[1].x, 32);
  std::int32_t points[6];
  GetRectHandlePoints(points, Rect{0, 0, 10, 20}, 3);
  // The six numbers are three x, y pairs. The first two lie 3 left of the edge and 3 below the
  // middle (10) and the bottom (20); the last is the centre (5, 10).
  EXPECT_EQ(std::vector<int>(points, points + 6), (std::vector<int>{-3, 13, -3, 23, 5, 10}));
}

TEST_F(SelectionEditTest, ClearAndCutWiresKeepsThePiecesOutsideTheBox) {
  SetRect(16, 16, 48, 48);
  DrawingItem* through = b_.Wire(0, 4, 8, 4);  // (0,32)-(64,32): two pieces outside
  DrawingItem* inward = b_.Wire(4, 3, 8, 3);   // (32,24)-(64,24): one piece outside
  DrawingItem* inside = b_.Wire(3, 3, 5, 3);   // wholly inside: deleted
  DrawingItem* away = b_.Wire(0, 9, 2, 9);     // never selected: untouched
  for (DrawingItem* w : {through, inward, inside}) w->style.flags |= kStyleSelected;
  (void)away;
  EXPECT_EQ(ClearAndCutWires(*doc_), kHintClearCutWires);
  std::vector<std::string> wires;
  for (CNode* n = c_.items.head; n; n = n->next) {
    const auto* w = static_cast<const DrawingItem*>(n);
    if (w->kind != kItemWire) continue;
    // The pieces that remain must come out unselected, or repeating the command would work on them
    // again.
    EXPECT_FALSE(w->style.flags & kStyleSelected);
    wires.push_back(std::to_string(w->x) + "," + std::to_string(w->y) + "-" + std::to_string(w->endX) + "," +
                    std::to_string(w->endY));
  }
  // Sorting the texts makes the check independent of where the new pieces are put in the list.
  std::sort(wires.begin(), wires.end());
  // The piece of the inward wire reads 64,24-48,24 because clipping puts its outside end first.
  // Its direction is reversed against the wire it came from.
  EXPECT_EQ(wires, (std::vector<std::string>{"0,32-16,32", "0,72-16,72", "48,32-64,32", "64,24-48,24"}));
  // One undo step brings the three wires back as they were.
  doc_->Undo();
  int count = 0;
  for (CNode* n = c_.items.head; n; n = n->next) ++count;
  EXPECT_EQ(count, 4);
  // Nothing selected: nothing happens, no undo step.
  for (CNode* n = c_.items.head; n; n = n->next) static_cast<DrawingItem*>(n)->style.flags &= ~kStyleSelected;
  // Read after the Undo above, so the comparison covers only the call that follows.
  const int steps = doc_->undoList.count;
  EXPECT_EQ(ClearAndCutWires(*doc_), 0);
  EXPECT_EQ(doc_->undoList.count, steps);
}

}  // namespace
}  // namespace orvx
