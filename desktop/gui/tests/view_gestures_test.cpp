// The left-button gestures of the SELECT and shape tools: the Tracking
// states a press leaves, the tracker commands and the selection toggles.
#include "desktop/gui/view_gestures.h"

#include <gtest/gtest.h>

#include "core/commands/command_ids.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"

namespace orvx {
namespace {

using testing_views::FakeDoc;
using testing_views::ScopedHost;

// A view whose hit test finds one configured object: any object at the
// press, and only a selected one (or its handle) when dragging.
struct HitView : testing_views::FakeView {
  using FakeView::FakeView;
  // What HitTest reports; a null object inside it means that the pointer is over empty space.
  HitResult object;
  bool handleHit = false;
  std::string formula = "1";
  int rotations = 0;
  // The object's flags are read through its pointer, so a test that sets an object must set flags
  // as well. On a miss, out is left as it was.
  void* HitTest(QPoint, int mode, HitResult* out, bool wantHandle) override {
    if (!object.object) return nullptr;
    if (wantHandle && !handleHit) return nullptr;
    // Bit 2 of the mode limits the search to selected objects, and bit 1 of the object's flags
    // marks it as selected.
    if ((mode & 2) && !(*object.flags & 1)) return nullptr;
    *out = object;
    return object.object;
  }
  std::string SwitchFormula(void*) override { return formula; }
  void SetSwitchFormula(void*, const std::string& text) override { formula = text; }
  void StartTextRotation(void*) override { ++rotations; }
};

class GestureTest : public QtAppTest {
 protected:
  // Declared first so that the host is registered before the view is built and stays registered
  // until the view is destroyed.
  ScopedHost scoped;
  testing_views::FakeHost& host = scoped.host;
  FakeDoc doc;
  HitView view{&doc};
  // The hit object points at this variable, so a selection made by the view can be read here
  // directly.
  std::uint32_t flags = 0;
  // Just its address is used, as the identity of the object.
  int token = 0;
  void SetUp() override { view.kind = kKindCircuit; }
  // Starts from a fresh result, which also resets handle, part and record; tests set those after
  // this call. The flags value and handleHit are left as they are. The rectangle contains (20,
  // 20), where most presses land.
  void GiveObject(int objectKind, int itemKind, int shapeKind = 0) {
    view.object = CMDIView::HitResult{};
    view.object.object = &token;
    view.object.objectKind = objectKind;
    view.object.itemKind = itemKind;
    view.object.shapeKind = shapeKind;
    view.object.flags = &flags;
    view.object.rect = QRect(10, 10, 40, 20);
  }
  // A press followed by the first move with the button held.
  void PressAndDrag(int keyFlags = 0) {
    view.ClickSelect(false, QPoint(20, 20), 0, keyFlags);
    view.ClickSelect(false, QPoint(20, 20), 1, keyFlags);
  }
};

TEST_F(GestureTest, TrackingStatesOfTheSelectTool) {
  // A click on nothing stays idle; a drag over nothing is a rubber band.
  view.ClickSelect(false, QPoint(5, 5), 0, 0);
  EXPECT_EQ(doc.tracking, kTrackNone);
  // The third argument is 0 for the press and 1 for a move with the button held.
  view.ClickSelect(false, QPoint(5, 5), 1, 0);
  EXPECT_EQ(doc.tracking, kTrackRubberBand);
  EXPECT_EQ(host.Opcodes(), (std::vector<std::uint32_t>{0x20008f14, kTrackOpPane, kTrackOpView}));
  // The band starts with no size, both corners at the press point.
  EXPECT_EQ(doc.selectionRect, (DocRect{5, 5, 5, 5}));
  // A drag that starts inside the selection area moves it.
  doc.tracking = kTrackNone;
  // No object is configured, so the area around (20, 20) alone decides that this drag is a move.
  doc.selectionRect = DocRect{0, 0, 50, 50};
  doc.selectionSection = doc.selectionPage = -1;
  view.ClickSelect(false, QPoint(20, 20), 1, 0);
  EXPECT_EQ(doc.tracking, kTrackDragSelection);
  EXPECT_EQ(doc.undoLabels.back(), "Move");
}

TEST_F(GestureTest, HandlesResizeShapesChangeWiresAndRotateTexts) {
  struct Case {
    int objectKind, itemKind, shapeKind, handle;
    int tracking;
    const char* label;
    // The handle is combined into the opcode. 0x6017 | 4 stays 0x6017 because that bit is already
    // set, while 0xa00 | 0x401d becomes 0x4a1d.
    std::uint32_t firstOpcode;
  } cases[] = {
      {1, 2, 3, 4, kTrackResize, "Resize", 0x6017 | 4},
      {1, 1, 0, 2, kTrackResize, "Wire change", 0x20002016 | 2},
      {3, 0, 12, 0xa00, kTrackRotate, "Rotate Text", 0xa00 | 0x401d},
      {3, 0, 3, 1, kTrackResize, "Resize", 0x6017 | 1},
      {2, 0, 0, 0x200, kTrackRotate, "Rotate Text", 0x200 | 0x401d},
  };
  for (const Case& c : cases) {
    GiveObject(c.objectKind, c.itemKind, c.shapeKind);
    // Set after GiveObject, which clears it.
    view.object.handle = c.handle;
    view.handleHit = true;
    // The object must count as selected, since a drag looks for selected objects and their
    // handles.
    flags = 1;
    doc.tracking = kTrackNone;
    doc.undoLabels.clear();
    host.tracker.clear();
    view.ClickSelect(false, QPoint(20, 20), 1, 0);
    EXPECT_EQ(doc.tracking, c.tracking) << c.label << c.objectKind;
    EXPECT_EQ(doc.undoLabels, std::vector<std::string>{c.label});
    // Keeps front() from being called on an empty list.
    ASSERT_FALSE(host.tracker.empty());
    EXPECT_EQ(host.tracker.front().second, c.firstOpcode);
  }
  // A resized plot object records its device rectangle and its record.
  GiveObject(3, 0, 8);
  // The handle is still reported as hit from the loop above, so this drag resizes as well.
  view.object.recordIndex = 4;
  host.tracker.clear();
  doc.tracking = kTrackNone;
  view.ClickSelect(false, QPoint(20, 20), 1, 0);
  EXPECT_EQ(doc.trackObject, &token);
  // Right and bottom are left plus width and top plus height: 10 + 40 = 50 and 10 + 20 = 30.
  // QRect's own right() would give 49.
  EXPECT_EQ(doc.trackRect, (DocRect{10, 10, 50, 30}));
  EXPECT_EQ(host.Opcodes(),
            (std::vector<std::uint32_t>{0x6017, kTrackOpStyle, kTrackOpView, kTrackOpPlotObject,
                                        kTrackOpRecord, kTrackOpSecondPoint}));
}

TEST_F(GestureTest, ShiftClickTogglesOnlyTheObjectAndEmptySpaceClearsTheArea) {
  GiveObject(1, 0);
  view.ClickSelect(true, QPoint(20, 20), 0, kMkShift);
  EXPECT_EQ(flags, 1u);
  view.ClickSelect(true, QPoint(20, 20), 0, kMkShift);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(view.hints.back(), 8u);
  // On empty space Shift clears the selection area and leaves objects.
  view.object.object = nullptr;
  doc.selected = 2;
  doc.selectionRect = DocRect{0, 0, 50, 50};
  view.hints.clear();
  view.ClickSelect(true, QPoint(200, 200), 0, kMkShift);
  // A left edge of -1 means that there is no selection area.
  EXPECT_EQ(doc.selectionRect.left, -1);
  EXPECT_EQ(view.hints, (std::vector<std::uint32_t>{0xc02a08, 0x18}));
}

TEST_F(GestureTest, APlainClickSelectsOneObjectAndAWireOffersItsTip) {
  GiveObject(1, 1);
  view.ClickSelect(false, QPoint(20, 20), 0, 0);
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(host.tips, std::vector<int>{kTipWire});
  // Dragging the selected wire moves the selection; with Ctrl it copies.
  view.ClickSelect(false, QPoint(20, 20), 1, kMkControl);
  EXPECT_EQ(doc.tracking, kTrackDragSelection);
  EXPECT_EQ(doc.undoLabels.back(), "Drag Copy");
  EXPECT_EQ(doc.dragCopy, 1);
}

TEST_F(GestureTest, CtrlPressInsideTheAreaWaitsForTheMove) {
  doc.selectionRect = DocRect{0, 0, 50, 50};
  doc.selectionSection = doc.selectionPage = -1;
  view.ClickSelect(false, QPoint(20, 20), 0, kMkControl);
  EXPECT_EQ(doc.tracking, kTrackNone);
  // The undo step is saved with the move and not with the press, so a Ctrl click without a drag
  // leaves none behind.
  EXPECT_TRUE(doc.undoLabels.empty());
  EXPECT_NE(doc.selectionRect.left, -1);  // the area survives the press
  view.ClickSelect(false, QPoint(20, 20), 1, kMkControl);
  EXPECT_EQ(doc.tracking, kTrackDragSelection);
  EXPECT_EQ(doc.undoLabels, std::vector<std::string>{"Drag Copy"});
}

TEST_F(GestureTest, TheSwitchValueBoxTogglesTheFormula) {
  GiveObject(1, 2);
  view.object.part = kHitSwitchValueBox;
  view.object.hasSwitchFormula = true;
  view.ClickSelect(false, QPoint(20, 20), 0, 0);
  EXPECT_EQ(view.formula, "0");
  view.ClickSelect(false, QPoint(20, 20), 0, 0);
  EXPECT_EQ(view.formula, "1");
  // Anything other than "1" turns into "1", so a written formula is replaced by the first click.
  view.formula = "x>2";
  view.ClickSelect(false, QPoint(20, 20), 0, 0);
  EXPECT_EQ(view.formula, "1");
  EXPECT_EQ(flags, 0u);  // not selected by the toggle
  // One notification for each of the three clicks.
  EXPECT_EQ(doc.changes, 3);
  EXPECT_EQ(view.hints.back(), 0x10438u);
}

TEST_F(GestureTest, ShapeToolsStartTheTrackerFromTheTable) {
  // Each row holds the tool's command, its tracker flags and its shape kind.
  const int tools[][3] = {{kCmdLine, 7, 1},
                          {kCmdEllipse, 0x8007, 2},
                          {kCmdRect, 0x8007, 3},
                          {kCmdDiam, 0x8007, 4},
                          {kCmdArc, 7, 5},
                          {kCmdPie, 7, 6},
                          {kCmdPictureTool, 0x88007, 10},
                          {kCmdPolyClosedTool, 7, 11},
                          {kCmdLeftBrk, 0x8007, 13},
                          {kCmdRightBrk, 0x8007, 14},
                          {kCmdBothBrk, 0x8007, 15},
                          {kCmdRegionEnable, 0x8007, 18},
                          {kCmdTitleBlockTool, 0x88007, 19}};
  for (const auto& row : tools) {
    ShapeToolStart start;
    ASSERT_TRUE(ShapeToolStartOf(row[0], &start));
    EXPECT_EQ(start.trackerFlags, static_cast<std::uint32_t>(row[1]));
    EXPECT_EQ(start.shapeKind, row[2]);
  }
  // A command that is no shape tool is refused before the result is written, so null is accepted
  // here.
  EXPECT_FALSE(ShapeToolStartOf(kCmdSelect, nullptr));

  view.StartShapeTool(kCmdPictureTool, QPoint(3, 4), nullptr);
  EXPECT_EQ(doc.tracking, kTrackNewShape);
  // The tool's flags are combined with the start command: 0x88007 | 0x4510 is 0x8c517.
  EXPECT_EQ(host.Opcodes(), (std::vector<std::uint32_t>{0x88007 | 0x4510, kTrackOpStyle, kTrackOpView,
                                                        kTrackOpPane, kTrackOpShapeKind, kTrackOpPicture}));
  // A polygon being drawn is not restarted.
  host.tracker.clear();
  // Tracking is still kTrackNewShape from the picture tool, which is enough for the polygon tool
  // to send nothing. Once it is back to kTrackNone the same call starts.
  view.StartShapeTool(kCmdPolyClosedTool, QPoint(3, 4), nullptr);
  EXPECT_TRUE(host.tracker.empty());
  doc.tracking = kTrackNone;
  view.StartShapeTool(kCmdPolyClosedTool, QPoint(3, 4), nullptr);
  EXPECT_EQ(host.Opcodes().back(), kTrackOpPolygonList);
  EXPECT_EQ(doc.tracking, kTrackNewShape);
}

TEST_F(GestureTest, DeselectAllRefreshesByTheBlockSelectSetting) {
  // With nothing selected the answer is false and no refresh is sent, so the list at the end holds
  // two hints and not three.
  EXPECT_FALSE(view.DeselectAll());
  doc.selected = 1;
  EXPECT_TRUE(view.DeselectAll());
  host.blockSelect = true;
  // The fake's count is a fixed number that deselecting does not lower, so the second call finds a
  // selection again.
  EXPECT_TRUE(view.DeselectAll());
  EXPECT_EQ(view.hints, (std::vector<std::uint32_t>{0xc0a218, 0xc02218}));
}

TEST(BoundsTest, ExtendFromEmptyGivesTheRectangleAndGrows) {
  RectI box;
  InitBounds(&box);
  // The empty box is turned inside out, with left at 30000 and bottom at -30000, so the first
  // rectangle within that range replaces every edge: the smaller of 30000 and -5 is -5.
  EXPECT_EQ(box.left, 30000);
  EXPECT_EQ(box.bottom, -30000);
  ExtendBounds(&box, RectI{-5, 2, 40, 30});
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.right, 40);
  EXPECT_EQ(box.bottom, 30);
  // Each edge moves outwards or not at all: top goes from 2 to -8 and right from 40 to 60, while
  // left and bottom already reach further.
  ExtendBounds(&box, RectI{10, -8, 60, 12});
  EXPECT_EQ(box.top, -8);
  EXPECT_EQ(box.right, 60);
  EXPECT_EQ(box.left, -5);
  EXPECT_EQ(box.bottom, 30);
}

}  // namespace
}  // namespace orvx
