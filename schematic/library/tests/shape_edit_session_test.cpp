// The shape editor's editing without its window: the tools and the mouse
// of the drawing area driven in pixels, the undo list, paste placement and
// the selection commands, checked on the edited shape's objects.
#include "schematic/library/shape_edit_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/commands/command_ids.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/shape_object_list.h"

namespace orvx {
namespace {

// Drives the session through commands and pixel positions and then reads the objects of the edited
// shape, Part, directly. SetUp gives the test one writable library with Part empty and selected in
// the model, zoom 1 and scroll origin 0, so a pixel equals a drawing unit until a test changes the
// view. The library list, view, clipboard and line style are reached through global functions and
// outlive a test, which is why they are put back to defaults here. Objects placed with Add skip
// the session and leave no undo step, while commands and mouse calls go through it.
class ShapeEditSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ShapeLibraries().Clear();
    library_ = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), dir_.Path("edit.shp").c_str()));
    library_->header.writable = 1;
    shape_ = library_->AddShape("Part");
    other_ = library_->AddShape("Other");
    AddShapeObject(*other_, kKindRectangle)->rect = {0, 0, 16, 16};
    ShapeEditorView() = ShapeEditorViewState();
    ShapeEditorView().zoom = 1;
    ShapeEditorView().scrollX = ShapeEditorView().scrollY = 0;
    ShapeClipboard() = ShapeEditClipboard();
    ShapeEditorLineStyle() = ShapeLineStyle();
    model_.Select(shape_);
    // Takes the place of the window: the drawing area is 400 by 400 pixels, so a pointer at x = -5
    // counts as outside it.
    session_.hooks.areaSize = [](int& w, int& h) { w = h = 400; };
  }
  // Runs while model_ and session_ still exist, so both outlive the shapes they were working on
  // and must not need them when they are destroyed.
  void TearDown() override {
    ShapeLibraries().Clear();
    ShapeEditorView() = ShapeEditorViewState();
    ShapeEditorLineStyle() = ShapeLineStyle();
  }
  // Press and release on the same pixel with no move between them, which is what lets a tool tell
  // a click from a drag.
  void Click(int x, int y, bool shift = false, bool ctrl = false) {
    session_.ButtonDown(false, x, y, shift, ctrl);
    session_.ButtonUp(x, y);
  }
  // Goes through the midpoint, so a drag is at least two moves. From 120 to 133 the moves end at
  // 126 and 133, and the result must depend on the whole distance, not on how it was divided.
  void Drag(int x0, int y0, int x1, int y1, bool ctrl = false) {
    session_.ButtonDown(false, x0, y0, false, ctrl);
    session_.PointerMove((x0 + x1) / 2, (y0 + y1) / 2, ctrl);
    session_.PointerMove(x1, y1, ctrl);
    session_.ButtonUp(x1, y1);
  }
  // The reference points into the shape's object vector. Use it before the next Add, command or
  // undo, since growing or replacing the vector leaves it dangling.
  ShapeObject& Add(std::int16_t kind, Rect rect, bool selected = true) {
    ShapeObject* object = AddShapeObject(*shape_, kind);
    object->rect = rect;
    if (selected) object->flags |= kObjectSelected;
    return shape_->objects.back();
  }

  testing::ScratchFolder dir_;
  ShapeLibrary* library_ = nullptr;
  ShapeDef* shape_ = nullptr;
  ShapeDef* other_ = nullptr;
  // Must stay declared before session_, which is built from it; members are initialised in the
  // order of declaration.
  ShapeEditorModel model_{false, ShapeLibraries()};
  ShapeEditSession session_{model_};
};

TEST_F(ShapeEditSessionTest, BlockClickAsksPinsAndMotorClickHasItsSize) {
  // Answers the pin question without a dialog. The odd 5 is deliberate input: the block ends up
  // with 6 pins, and the added one, pins[5], has the style none.
  session_.hooks.askBlockPins = [] { return 5; };
  session_.OnCommand(kCmdBlockTool);
  Click(40, 40);
  ASSERT_EQ(shape_->ObjectCount(), 1);
  const ShapeObject& block = shape_->objects[0];
  EXPECT_EQ(block.kind, kKindBlock);
  EXPECT_EQ(block.rect.right - block.rect.left, 24);
  EXPECT_EQ(block.rect.bottom - block.rect.top, 48);
  ASSERT_EQ(block.PinCount(), 6);
  EXPECT_EQ(block.pins[5].style, kPinStyleNone);
  EXPECT_TRUE(block.Selected());
  EXPECT_EQ(session_.UndoList().back()->label, "Add Block");

  session_.OnCommand(17617);
  // No drag gives a size here, so the 48 by 40 checked below is the motor's own.
  Click(80, 80);
  ASSERT_EQ(shape_->ObjectCount(), 2);
  const ShapeObject& motor = shape_->objects[1];
  EXPECT_EQ(motor.kind, kKindAnimatedMotor);
  EXPECT_EQ(motor.rect.right - motor.rect.left, 48);
  EXPECT_EQ(motor.rect.bottom - motor.rect.top, 40);
  EXPECT_EQ(session_.UndoList().back()->label, "Add Animated Motor");
  // A drag with the Rectangle tool makes the dragged rectangle.
  session_.OnCommand(17570);
  // All the coordinates are multiples of 8, so grid snapping, on by default, leaves the rectangle
  // exactly as dragged.
  Drag(200, 200, 240, 216);
  EXPECT_EQ(shape_->objects.back().kind, kKindRectangle);
  EXPECT_EQ(shape_->objects.back().rect.right, 240);
}

TEST_F(ShapeEditSessionTest, MovesSnapByKindWithSnappingOffAndAreClamped) {
  // With the view's snapping off, any snapping still seen comes from the object's kind.
  ShapeEditorView().snapShapes = false;
  // The displacement expected from a drag of 13 units both ways. A switch moves 8, the multiple of
  // 8 below 13, a line moves the full 13, and the analog LED is held to the grid in x only.
  struct Case {
    std::int16_t kind;
    int dx, dy;
  } cases[] = {{kKindSwitch, 8, 8}, {kKindLine, 13, 13}, {kKindAnimatedAnalogLed, 8, 13}};
  for (const Case& c : cases) {
    ClearShapeObjects(*shape_);
    Add(c.kind, {100, 100, 140, 140});
    // Presses at the centre of the 100 to 140 box, which also lies on the diagonal line, so all
    // three kinds are hit.
    Drag(120, 120, 133, 133);
    ASSERT_EQ(shape_->ObjectCount(), 1);
    EXPECT_EQ(shape_->objects[0].rect.left - 100, c.dx) << c.kind;
    EXPECT_EQ(shape_->objects[0].rect.top - 100, c.dy) << c.kind;
  }
  // The left edge never goes below -64.
  ClearShapeObjects(*shape_);
  Add(kKindRectangle, {0, 0, 20, 20});
  // With the origin at -200, pixel 210 is unit 10, inside the rectangle, and pixel 10 is unit
  // -190. The drag asks for a move of -200, far past the limit of -64, without leaving the 400
  // pixel area.
  ShapeEditorView().scrollX = ShapeEditorView().scrollY = -200;
  Drag(210, 210, 10, 10);
  EXPECT_EQ(shape_->objects[0].rect.left, -64);
  EXPECT_EQ(shape_->objects[0].rect.top, -64);
  EXPECT_EQ(session_.UndoList().back()->label, "Move");
}

TEST_F(ShapeEditSessionTest, ClosedPolygonEndsOnItsFirstPointOpenOneDoesNot) {
  ShapeEditorView().snapShapes = false;
  // The same four clicks are given to the closed polygon tool, 17588, and the open one, 17600.
  for (int command : {17588, 17600}) {
    ClearShapeObjects(*shape_);
    session_.OnCommand(command);
    Click(10, 10);
    Click(50, 10);
    Click(50, 50);
    Click(11, 11);  // within one unit of the first point
    if (command == 17588) {
      EXPECT_EQ(session_.dragState, 0u);
      ASSERT_EQ(shape_->ObjectCount(), 1);
      EXPECT_EQ(shape_->objects[0].kind, kKindPolyClosed);
      // The closing click only ends the polygon and adds no point, so four clicks leave three
      // points.
      EXPECT_EQ(shape_->objects[0].PointCount(), 3);
    } else {
      EXPECT_EQ(session_.dragState, kDragPolygon);
      EXPECT_EQ(session_.PolygonPoints().size(), 4u);
      // Ends the open polygon where its fourth point already lies. The count stays at 4, so the
      // double click must not add that point again.
      session_.DoubleClick(11, 11);
      ASSERT_EQ(shape_->ObjectCount(), 1);
      EXPECT_EQ(shape_->objects[0].kind, kKindPolyOpen);
      EXPECT_EQ(shape_->objects[0].PointCount(), 4);
    }
    EXPECT_EQ(session_.UndoList().back()->label, "Add Poly");
  }
}

TEST_F(ShapeEditSessionTest, CtrlDragCopiesRightPressSwapsArcEndsRightDragPans) {
  ShapeEditorView().snapShapes = false;
  Add(kKindRectangle, {100, 100, 120, 120});
  // The copy takes the drag's 30 units, from 100 to 130, and the selection with it; the original
  // keeps its place and index.
  Drag(110, 110, 140, 110, true);
  ASSERT_EQ(shape_->ObjectCount(), 2);
  EXPECT_EQ(shape_->objects[0].rect.left, 100);
  EXPECT_FALSE(shape_->objects[0].Selected());
  EXPECT_EQ(shape_->objects[1].rect.left, 130);
  EXPECT_TRUE(shape_->objects[1].Selected());

  ClearShapeObjects(*shape_);
  session_.OnCommand(17572);
  session_.ButtonDown(false, 10, 10, false, false);
  session_.PointerMove(60, 40, false);
  // The right press comes while the left button still holds the arc's drag. It exchanges the ends,
  // so the start becomes the release point (60, 40) and the end the press point (10, 10). The
  // right release that follows must not finish the drag.
  session_.ButtonDown(true, 60, 40, false, false);
  session_.RightButtonUp();
  session_.ButtonUp(60, 40);
  ASSERT_EQ(shape_->ObjectCount(), 1);
  EXPECT_EQ(shape_->objects[0].arcStart, (ShapePoint{60, 40}));
  EXPECT_EQ(shape_->objects[0].arcEnd, (ShapePoint{10, 10}));

  session_.OnCommand(kCmdSelect);
  session_.ButtonDown(true, 100, 100, false, false);
  session_.PointerMove(60, 70, false);
  session_.RightButtonUp();
  // The origin moves against the pointer so that the drawing follows it: from 100 to 60 in x adds
  // 40, from 100 to 70 in y adds 30.
  EXPECT_EQ(ShapeEditorView().scrollX, 40);
  EXPECT_EQ(ShapeEditorView().scrollY, 30);
}

TEST_F(ShapeEditSessionTest, PastePlacesBySelectionCornerOrByTheClick) {
  ShapeEditorView().zoom = 2;
  Add(kKindRectangle, {40, 40, 60, 60});
  session_.OnCommand(kCmdCopy);
  // Copied objects are stored relative to their own corner, so the left edge of 40 becomes 0.
  EXPECT_EQ(ShapeClipboard().shape.objects[0].rect.left, 0);
  session_.OnCommand(kCmdPaste);
  // No click has been made yet, so the place comes from the selection's corner: 40 plus 5.
  EXPECT_EQ(shape_->objects.back().rect.left, 45);
  session_.OnCommand(kCmdPaste);
  EXPECT_EQ(shape_->objects.back().rect.left, 49);  // round(8 / zoom) further
  EXPECT_EQ(session_.UndoList().back()->label, "Paste");
  // After a click (snapping on) the paste lands on the grid: 8 + 8k.
  ShapeEditorView().zoom = 1;
  // The nearest grid lines are 304 for 301 and 200 for 203, so one axis rounds up and the other
  // down.
  Click(301, 203);
  session_.OnCommand(kCmdPaste);
  EXPECT_EQ(shape_->objects.back().rect.left, 304);
  EXPECT_EQ(shape_->objects.back().rect.top, 200);
  // Cut leaves its objects 6 further than Copy.
  session_.OnCommand(kCmdCut);
  EXPECT_EQ(ShapeClipboard().shape.objects[0].rect.left, 6);
  EXPECT_EQ(session_.UndoList().back()->label, "Cut");
}

TEST_F(ShapeEditSessionTest, UndoRedoExchangeSnapshotsAndNameTheirSteps) {
  EXPECT_EQ(session_.UndoRedoHint(true), "Can't Undo");
  EXPECT_EQ(session_.UndoRedoHint(false), "Can't Redo");
  Add(kKindRectangle, {0, 0, 20, 10});
  session_.OnCommand(kCmdShapeRotate);
  // Taken by value, because the undo below exchanges the shape's objects for the earlier ones.
  const Rect turned = shape_->objects[0].rect;
  EXPECT_EQ(session_.UndoRedoHint(true), "(Rotate)");
  EXPECT_TRUE(session_.CommandEnabled(kCmdUndo));
  EXPECT_FALSE(session_.CommandEnabled(kCmdRedo));
  session_.OnCommand(kCmdUndo);
  EXPECT_EQ(shape_->objects[0].rect.right, 20);
  EXPECT_EQ(session_.UndoRedoHint(false), "(Rotate)");
  EXPECT_EQ(session_.UndoRedoHint(true), "Can't Undo");
  session_.OnCommand(kCmdRedo);
  EXPECT_EQ(shape_->objects[0].rect.right, turned.right);
  // A new step after an undo drops the steps after it.
  session_.OnCommand(kCmdUndo);
  session_.OnCommand(kCmdShapeFlipX);
  // The undone Rotate is gone and only Flip X is left, so there is nothing to redo into.
  EXPECT_EQ(session_.UndoList().size(), 1u);
  EXPECT_EQ(session_.UndoRedoHint(true), "(Flip X)");
}

TEST_F(ShapeEditSessionTest, RotateFourTimesMirrorEdgeToEdgeSelectNextWraps) {
  Add(kKindRectangle, {0, 0, 40, 16});
  ShapeObject& text = Add(kKindText, {8, 30, 8, 30});
  text.text = "A";
  // A full copy, since the turns change the objects in place. Four quarter turns must bring back
  // box and text alignment alike, with no rounding left over.
  const std::vector<ShapeObject> before = shape_->objects;
  for (int i = 0; i < 4; ++i) session_.OnCommand(kCmdShapeRotate);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(shape_->objects[i].rect.left, before[i].rect.left);
    EXPECT_EQ(shape_->objects[i].rect.bottom, before[i].rect.bottom);
    EXPECT_EQ(shape_->objects[i].textAlign, before[i].textAlign);
  }
  ClearShapeObjects(*shape_);
  Add(kKindRectangle, {0, 0, 40, 16});
  session_.hooks.askMirror = [] { return kMirrorChoiceRight; };
  session_.OnCommand(kCmdShapeMirror);
  ASSERT_EQ(shape_->ObjectCount(), 2);
  EXPECT_FALSE(shape_->objects[0].Selected());
  EXPECT_TRUE(shape_->objects[1].Selected());
  // The mirror line is the original's right edge, so 0 to 40 becomes 40 to 80 and the two touch
  // without overlapping.
  EXPECT_EQ(shape_->objects[1].rect.left, 40);
  EXPECT_EQ(shape_->objects[1].rect.right, 80);
  // Select next walks the objects and wraps.
  session_.OnCommand(kCmdSelectNext);
  EXPECT_TRUE(shape_->objects[0].Selected());
  EXPECT_FALSE(shape_->objects[1].Selected());
  // From object 0 the first step selects object 1 and the second wraps back to 0.
  session_.OnCommand(kCmdSelectNext);
  session_.OnCommand(kCmdSelectNext);
  EXPECT_TRUE(shape_->objects[0].Selected());
}

TEST_F(ShapeEditSessionTest, ReadOnlyLibraryRefusesEveryChange) {
  Add(kKindRectangle, {0, 0, 40, 16});
  library_->header.writable = 0;
  const std::vector<ShapeObject> before = shape_->objects;
  for (int command : {kCmdShapeRotate, kCmdShapeFlipY, kCmdClear, kCmdCut, kCmdSelectNext, kCmdPaste})
    session_.OnCommand(command);
  session_.OnCommand(17570);
  Drag(100, 100, 150, 150);
  ASSERT_EQ(shape_->ObjectCount(), 1);
  EXPECT_EQ(shape_->objects[0].rect.right, before[0].rect.right);
  // A refused command must not record a step either, or Undo would offer a change that never
  // happened.
  EXPECT_TRUE(session_.UndoList().empty());
  EXPECT_FALSE(session_.CommandEnabled(kCmdShapeRotate));
}

TEST_F(ShapeEditSessionTest, LineAndFillChoicesRecordAndApplyNewObjectsTakeKindDefaults) {
  ShapeObject& line = Add(kKindLine, {0, 0, 40, 0});
  line.lineEnds = 0;
  Add(kKindText, {0, 20, 0, 20}).text = "T";
  EXPECT_EQ(session_.LineStylePopupFlags(), 47);
  EXPECT_EQ(session_.FillPopupFlags(), 29);
  session_.ChooseLineStyle(0x0000ff, {3, 2, 0x11});
  EXPECT_EQ(session_.UndoList().back()->label, "Line Color");
  EXPECT_EQ(shape_->objects[0].bColor, 0x0000ff);
  EXPECT_EQ(shape_->objects[0].weight, 3);
  EXPECT_EQ(shape_->objects[0].lineEnds, 0x11);
  // The text takes the colour but not the weight, although both come from the same choice.
  EXPECT_EQ(shape_->objects[1].bColor, 0x0000ff);
  EXPECT_EQ(shape_->objects[1].weight, kDefaultLineWeight);  // texts keep their style
  Add(kKindRectangle, {60, 0, 80, 20});
  // The flags depend on the kinds selected: the rectangle raises 29 to 31, adding the bit of value
  // 2.
  EXPECT_EQ(session_.FillPopupFlags(), 31);
  session_.ChooseFillColour(0x00ff00);
  EXPECT_EQ(session_.UndoList().back()->label, "Fill Color");
  EXPECT_EQ(shape_->objects[2].fColor, 0x00ff00);
  // New objects take the chosen style; a meter keeps its own face.
  session_.OnCommand(17570);
  Drag(200, 200, 240, 240);
  EXPECT_EQ(shape_->objects.back().fColor, 0x00ff00);
  EXPECT_EQ(shape_->objects.back().lineEnds, 0);  // line ends only for lines
  session_.OnCommand(17612);
  Drag(300, 200, 340, 260);
  // Neither the chosen fill 0x00ff00 nor the line colour 0x0000ff reaches a new meter.
  EXPECT_EQ(shape_->objects.back().fColor, 15000804);
  EXPECT_EQ(shape_->objects.back().bColor, 0);
}

TEST_F(ShapeEditSessionTest, AutoScrollCarriesTheDragAlongButNeverAPan) {
  ShapeEditorView().snapShapes = false;
  Add(kKindRectangle, {100, 100, 120, 120});
  // A move whose pointer has left the area on the left: the step scrolls
  // 8 units and the selection follows the pointer over the drawing.
  ShapeEditorView().scrollX = 100;
  // Pixel 10 is unit 110 with the origin at 100, inside the rectangle. Moving to pixel -5 is unit
  // 95, 15 to the left, which gives 85.
  session_.ButtonDown(false, 10, 110, false, false);
  session_.PointerMove(-5, 110, false);
  EXPECT_EQ(shape_->objects[0].rect.left, 85);
  EXPECT_TRUE(session_.AutoScroll(-5, 110));
  EXPECT_EQ(ShapeEditorView().scrollX, 92);
  // The pointer repeats the same pixel, but with the origin at 92 it is now unit 87, 23 left of
  // the press, so the edge goes to 77.
  session_.PointerMove(-5, 110, false);
  session_.ButtonUp(-5, 110);
  EXPECT_EQ(shape_->objects[0].rect.left, 77);
  // Inside the area, idle, or panning: nothing scrolls.
  EXPECT_FALSE(session_.AutoScroll(-5, 110));
  session_.ButtonDown(false, 300, 300, false, false);
  EXPECT_FALSE(session_.AutoScroll(200, 200));
  session_.ButtonUp(300, 300);
  session_.ButtonDown(true, 300, 300, false, false);
  session_.PointerMove(290, 300, false);
  EXPECT_EQ(session_.dragState, kDragPan);
  // The pointer is outside the area, but a pan sets the origin itself and a scroll step would work
  // against it.
  EXPECT_FALSE(session_.AutoScroll(-5, 300));
  session_.RightButtonUp();
  // The extents: at least 1000, else the objects' right and bottom + 200.
  session_.UpdateScrollExtents();
  EXPECT_EQ(session_.xMax, 1000);
  Add(kKindRectangle, {0, 0, 2000, 30});
  session_.UpdateScrollExtents();
  // The axes are worked out separately: 2000 + 200 exceeds 1000 in x, while the lowest object in y
  // stays well under it.
  EXPECT_EQ(session_.xMax, 2200);
  EXPECT_EQ(session_.yMax, 1000);
}

TEST_F(ShapeEditSessionTest, ToolBarListsHintIdsAndDrawingFlagsPerMode) {
  const std::vector<int> shapes = ShapeEditorToolBar(false), blocks = ShapeEditorToolBar(true);
  EXPECT_EQ(shapes.size(), 74u);
  EXPECT_EQ(blocks.size(), 61u);
  // Asks for exactly one occurrence, so an id listed twice also fails where it is expected.
  const auto has = [](const std::vector<int>& bar, int id) { return std::count(bar.begin(), bar.end(), id) == 1; };
  for (int id : {12122, 17603, 17605, 17611, 17618}) {
    EXPECT_TRUE(has(shapes, id)) << id;
    EXPECT_FALSE(has(blocks, id)) << id;
  }
  for (int id : {12190, 12191, 12192, 12193}) {
    EXPECT_FALSE(has(shapes, id)) << id;
    EXPECT_TRUE(has(blocks, id)) << id;
  }
  // Both end with the group commands and Help; the title blocks' without
  // the gaps around the turning group.
  EXPECT_EQ(std::vector<int>(shapes.end() - 5, shapes.end()), (std::vector<int>{0, 12374, 12354, 0, 9}));
  EXPECT_EQ(std::vector<int>(blocks.end() - 9, blocks.end()),
            (std::vector<int>{17452, 12130, 12131, 12133, 12132, 12374, 12354, 0, 9}));

  // Ids with no entry for the mode come back unchanged, as 12101 does for shapes and 17570 for
  // title blocks.
  const struct {
    int id;
    bool titleBlock;
    int hint;
  } hints[] = {{23, false, 12111}, {23, true, 14005},    {12101, true, 14002}, {12107, true, 14004},
               {17601, true, 14006}, {12212, true, 14019}, {12126, true, 14018}, {12101, false, 12101},
               {17570, true, 17570}};
  for (const auto& h : hints) EXPECT_EQ(ShapeEditorHintId(h.id, h.titleBlock), h.hint) << h.id;
  // The object list: fields by axis, a block's row pictures by the style of
  // the pin shown in the row, its own Close and Delete texts.
  ShapeObject block(kKindBlock);
  block.pins.resize(4);
  block.pins[3].style = 2;
  // With the rows scrolled by 2, 12215 gets a picture's hint from the block's pins, while 12221
  // falls back on its own id.
  const struct {
    int id, scroll;
    bool titleBlock;
    int hint;
  } list[] = {{12228, 0, false, 12228}, {12231, 0, false, 12229}, {12243, 0, false, 12229},
              {12215, 2, false, 13389},  {12221, 2, false, 12221}, {23, 0, true, 12227},
              {25, 0, false, 12226},     {12212, 0, true, 14019},  {12212, 0, false, 12212}};
  for (const auto& h : list) EXPECT_EQ(ObjectListHintId(h.id, h.titleBlock, &block, h.scroll), h.hint) << h.id;

  // The two switches each add one bit to the base 0x80f7: the first 0x4000, the second 0x1000.
  EXPECT_EQ(ShapeAreaDrawFlags(kInitialViewFlags, false, false), 0x80f7u);
  EXPECT_EQ(ShapeAreaDrawFlags(kInitialViewFlags, true, false), 0xc0f7u);
  EXPECT_EQ(ShapeAreaDrawFlags(kInitialViewFlags, false, true), 0x90f7u);
}

}  // namespace
}  // namespace orvx
