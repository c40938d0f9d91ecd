// The drag tracker driven by command sequences from a fake view (no
// window unless a test gives it one): each track leaves the expected target
// rectangle, wire segments, object or angle.
#include "schematic/drag_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/auto_macro_pins.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

struct Segment {
  GridPoint a, b;
  int index;
};

class FakeTrackerView : public IDragTrackerView {
 public:
  bool window = false;
  bool snap = false, highlight = false;
  bool printer = false;
  TrackPrinterMetrics metrics;
  double printScale = 1;
  std::vector<Segment> segments;
  std::vector<std::string> undo;
  std::vector<Rect> drawnObjects;
  int feedbacks = 0, marks = 0, scrolls = 0;
  int flip = 0;

  bool HasWindow() const override { return window; }
  bool IsSchematicView() const override { return true; }
  void DrawFeedback(const DragTracker&, const Rect&) override { ++feedbacks; }
  void AutoScroll(int, GridPoint, int) override { ++scrolls; }
  void MarkConnections(int, GridPoint, GridPoint) override { ++marks; }
  bool NodeSnapOn() const override { return snap; }
  bool NodeHighlightOn() const override { return highlight; }
  // A connection point at (64, 64) catches ends within one grid step.
  bool SnapToConnectionPoint(int, GridPoint* p) override {
    if (std::abs(p->x - 64) > 8 || std::abs(p->y - 64) > 8) return false;
    *p = {64, 64};
    return true;
  }
  void SaveWireUndo() override { undo.push_back("Wire"); }
  void AddWireSegment(int, GridPoint a, GridPoint b, int index) override {
    segments.push_back({a, b, index});
  }
  int AddDrawnObject(int, int, const Rect& r, int) override {
    drawnObjects.push_back(r);
    return 1;
  }
  bool QueryPrinter(TrackPrinterMetrics* m) override {
    if (printer) *m = metrics;
    return printer;
  }
  double PrintScale(int) const override { return printScale; }
  void SetPrintScale(int, double s) override { printScale = s; }
  int TextFlip(const DragTracker&) const override { return flip; }
};

std::intptr_t Arg(const void* p) { return reinterpret_cast<std::intptr_t>(p); }

class DragTrackerTest : public testing::Test {
 protected:
  DragTracker t_;
  FakeTrackerView view_;
  Rect target_{0, 0, 0, 0};

  int Run(std::intptr_t argument, std::uint32_t word) { return DragTrackerCommand(t_, argument, word); }
  void Begin(std::uint32_t word, Rect start) {
    target_ = start;
    Run(Arg(&target_), word);
    Run(Arg(&view_), kTrackAttachView);
  }
  void Move(int x, int y, bool shift = false) {
    const GridPoint p{x, y};
    Run(Arg(&p), kTrackMoveTo | (shift ? kTrackShiftHeld : 0));
  }
};

TEST_F(DragTrackerTest, CommandMaskAndUnknownCommands) {
  // Bits outside 0x9BF000F0 travel as data: a start word keeps them.
  EXPECT_EQ(Run(0, 0x4000 | kTrackStart | 0x5), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(Run(0, kTrackGetFlags)), 0x4000u | 0x10u | 0x5u | kTrackDegenerate);
  // A masked value that names no command does nothing and answers 1.
  EXPECT_EQ(Run(0, 0x40000000), 1);
  EXPECT_EQ(Run(0, 0x20), 1);  // a move without a point
  Run(77, kTrackSetValue);
  EXPECT_EQ(Run(0, kTrackGetValue), 77);
}

TEST_F(DragTrackerTest, RubberBandIgnoresItsAnchorRowAndNormalises) {
  Begin(kTrackStart | kTrackRectangle | kTrackWholeCorner | kTrackNormalise | kTrackViewCoordinates,
        {100, 100, 100, 100});
  Move(150, 100);  // in line with the anchor: not tracked
  EXPECT_EQ(t_.movingX, 100);
  Move(40, 60);
  Rect result{};
  EXPECT_EQ(Run(Arg(&result), kTrackFinish), 1);
  EXPECT_EQ(result.left, 40);
  EXPECT_EQ(result.top, 60);
  EXPECT_EQ(result.right, 100);
  EXPECT_EQ(result.bottom, 100);
  // A band that never moved is a single point: the finish answers 0.
  Begin(kTrackStart | kTrackRectangle | kTrackWholeCorner, {5, 5, 5, 5});
  EXPECT_EQ(Run(0, kTrackFinish), 0);
}

TEST_F(DragTrackerTest, BentWireBendByFirstMoveFlippedByCommand64) {
  Begin(kTrackStart | kTrackBentWire | kTrackTopLeft | kTrackGridSnap, {16, 16, 16, 16});
  Move(16 + 40, 16 + 8);  // farther across than down: horizontal first
  EXPECT_EQ(t_.bend, 1);
  Move(16 + 8, 16 + 80);  // later moves keep the bend
  EXPECT_EQ(t_.bend, 1);
  Run(0, kTrackToggleBend);
  EXPECT_EQ(t_.bend, 0);
  EXPECT_EQ(t_.drawnBend, 0);
  EXPECT_EQ(Run(0, kTrackFinish), 1);
  ASSERT_EQ(view_.segments.size(), 2u);
  EXPECT_EQ(view_.undo, std::vector<std::string>{"Wire"});
  // Vertical first: (16,16)-(16,96) then (16,96)-(24,96).
  EXPECT_EQ(view_.segments[0].b.x, 16);
  EXPECT_EQ(view_.segments[0].b.y, 96);
  EXPECT_EQ(view_.segments[1].b.x, 24);

  // A finished track is idle: a stray finish or move does nothing again.
  EXPECT_EQ(Run(0, kTrackFinish), 1);
  Move(200, 200);
  EXPECT_EQ(view_.segments.size(), 2u);
  EXPECT_EQ(view_.undo.size(), 1u);

  // A wire finished without moving adds nothing but keeps its undo step.
  view_.segments.clear();
  Begin(kTrackStart | kTrackBentWire | kTrackTopLeft | kTrackGridSnap, {16, 16, 16, 16});
  Run(0, kTrackFinish);
  EXPECT_TRUE(view_.segments.empty());
  EXPECT_EQ(view_.undo.size(), 2u);
}

TEST_F(DragTrackerTest, ShiftConstrainsWiresLinesAndShapes) {
  // Equal distances make a wire vertical.
  Begin(kTrackStart | kTrackStraightWire | kTrackTopLeft, {0, 0, 0, 0});
  Move(30, 30, true);
  EXPECT_EQ(t_.movingX, 0);
  EXPECT_EQ(t_.movingY, 30);
  Move(40, 10, true);
  EXPECT_EQ(t_.movingY, 0);
  // A line snaps to 0, 45 or 90 degrees.
  struct {
    int x, y, wantX, wantY;
  } const lines[] = {{100, 104, 104, 104}, {100, 10, 100, 0}, {3, 100, 0, 100}, {-90, 100, -100, 100}};
  for (const auto& c : lines) {
    Begin(kTrackStart | kTrackObject | kTrackWholeCorner, {0, 0, 0, 0});
    Run(1, kTrackSetObjectType);
    Move(c.x, c.y, true);
    EXPECT_EQ(t_.movingX, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(t_.movingY, c.wantY) << c.x << "," << c.y;
  }
  // Any other shape becomes a square.
  Begin(kTrackStart | kTrackObject | kTrackWholeCorner, {10, 10, 10, 10});
  Run(3, kTrackSetObjectType);
  Move(50, 30, true);
  EXPECT_EQ(t_.movingX, 30);
  EXPECT_EQ(t_.movingY, 30);
}

TEST_F(DragTrackerTest, AspectRatioResizeStopsAtZero) {
  view_.window = true;  // negative points are clamped to 0
  // 200 x 100 dragged by its top-left corner: the anchor is (300, 200).
  Begin(kTrackStart | kTrackRectangle | kTrackTopLeft | kTrackKeepAspect | kTrackNormalise,
        {100, 100, 300, 200});
  EXPECT_DOUBLE_EQ(t_.aspect, 2.0);
  Move(-50, 150);
  EXPECT_EQ(t_.movingX, 0);
  EXPECT_EQ(t_.movingY, 50);
  // y dominates and would push x below 0: x stops at 0, y follows from it.
  Move(10, -10);
  EXPECT_EQ(t_.movingX, 0);
  EXPECT_EQ(t_.movingY, 50);
  Move(200, 160);  // x dominates: the height follows the width
  EXPECT_EQ(t_.movingX, 200);
  EXPECT_EQ(t_.movingY, 150);
  // A rectangle of zero width has ratio 0: heights stay finite, no crash.
  Begin(kTrackStart | kTrackRectangle | kTrackBottomRight | kTrackKeepAspect, {100, 100, 100, 200});
  EXPECT_DOUBLE_EQ(t_.aspect, 0.0);
  Move(140, 260);
  EXPECT_EQ(t_.movingX, 100);
}

TEST_F(DragTrackerTest, TextRotationAngles) {
  struct {
    int dx, dy, flip, angle;
  } const cases[] = {{50, 0, 0, 0},    {0, -50, 0, 90}, {50, 0, 1, 180}, {0, -50, 1, 270},
                     {-50, 0, 0, 180}, {0, 50, 0, 270}, {50, -50, 0, 45}};
  for (const auto& c : cases) {
    GridTextItem text{};
    text.x = 200, text.y = 200;
    view_.flip = c.flip;
    Begin(kTrackStart | kTrackRotateText | kTrackViewCoordinates | kTrackDegenerate | 0x600, {0, 0, 0, 0});
    Run(Arg(&text), kTrackSetGridText);
    Move(200 + c.dx, 200 + c.dy);
    Run(0, kTrackFinish);
    EXPECT_EQ(text.block.angle, c.angle) << c.dx << "," << c.dy << " flip " << c.flip;
  }
  EXPECT_EQ(kTrackInversePi, 0.3183098861837907);
}

TEST_F(DragTrackerTest, PrintEdgeDragSetsTheScaleWithAFloor) {
  TrackPrinterMetrics p;
  p.printerDpiX = p.printerDpiY = 600;
  p.screenDpiX = 96;
  p.printableWidth = 4800, p.printableHeight = 6600;
  // 767 + 1 screen pixels over 4800 printer pixels of 600 / 96 each: 1.0.
  EXPECT_DOUBLE_EQ(TrackedPrintScale(kTrackPrintRight, 767, p), 768.0 * 600 / 96 / 4800);
  EXPECT_DOUBLE_EQ(TrackedPrintScale(kTrackPrintBottom, 1055, p), 1.0);
  // Below 1/6 (100 / scale over 600) the scale becomes 1/6.
  EXPECT_DOUBLE_EQ(TrackedPrintScale(kTrackPrintRight, 10, p), 1.0 / 6);

  // Driven by commands in a window with a printer.
  view_.window = true;
  view_.printer = true;
  view_.metrics = p;
  Begin(kTrackStart | kTrackPrintRight | kTrackEdgeRight | kTrackViewCoordinates, {0, 0, 100, 100});
  Move(767, 50);
  EXPECT_DOUBLE_EQ(view_.printScale, 1.0);
  Run(0, kTrackFinish);
  // Without a printer (the headless answer) the scale is left alone.
  view_.printer = false;
  view_.printScale = 0.5;
  Begin(kTrackStart | kTrackPrintRight | kTrackEdgeRight | kTrackViewCoordinates, {0, 0, 100, 100});
  Move(300, 50);
  Run(0, kTrackFinish);
  EXPECT_DOUBLE_EQ(view_.printScale, 0.5);
}

TEST_F(DragTrackerTest, NodeSnapAndHighlight) {
  view_.window = true;
  view_.snap = true;
  view_.highlight = true;
  Begin(kTrackStart | kTrackStraightWire | kTrackTopLeft, {0, 0, 0, 0});
  Move(60, 70);
  EXPECT_GT(view_.marks, 0);
  Run(0, kTrackFinish);
  ASSERT_EQ(view_.segments.size(), 1u);
  EXPECT_EQ(view_.segments[0].b.x, 64);
  EXPECT_EQ(view_.segments[0].b.y, 64);
  // Both ends on the same connection point: the far end keeps its place.
  view_.segments.clear();
  Begin(kTrackStart | kTrackStraightWire | kTrackTopLeft, {60, 60, 60, 60});
  Move(70, 66);
  Run(0, kTrackFinish);
  ASSERT_EQ(view_.segments.size(), 1u);
  EXPECT_EQ(view_.segments[0].a.x, 64);
  EXPECT_EQ(view_.segments[0].b.x, 70);
  EXPECT_EQ(view_.segments[0].b.y, 66);
}

TEST_F(DragTrackerTest, DrawnObjectsNeedAnAreaUnlessDegenerate) {
  Begin(kTrackStart | kTrackObject | kTrackWholeCorner | kTrackNormalise, {10, 10, 10, 10});
  Run(3, kTrackSetObjectType);
  EXPECT_EQ(Run(0, kTrackFinish), 0);  // a click makes no rectangle
  EXPECT_TRUE(view_.drawnObjects.empty());
  Begin(kTrackStart | kTrackObject | kTrackWholeCorner | kTrackNormalise, {10, 10, 10, 10});
  Run(3, kTrackSetObjectType);
  Move(50, 4);
  EXPECT_EQ(Run(0, kTrackFinish), 1);
  ASSERT_EQ(view_.drawnObjects.size(), 1u);
  EXPECT_EQ(view_.drawnObjects[0].top, 4);
  EXPECT_EQ(view_.drawnObjects[0].bottom, 10);
  // A polygon's click is a point: the click test answers 1, other types 0.
  Begin(kTrackStart | kTrackObject | kTrackWholeCorner, {10, 10, 10, 10});
  Run(11, kTrackSetObjectType);
  EXPECT_EQ(Run(0, kTrackClickTest), 1);
  Run(0, kTrackSetObjectType);
  EXPECT_EQ(Run(0, kTrackClickTest), 0);
}

class MacroPinTrackTest : public testing_support::CircuitTest {};

TEST_F(MacroPinTrackTest, FrameMoveRefusesToSwallowAPinAndReanchors) {
  auto doc = NewCircuit();
  ComponentDef def;
  def.autoRect = {0, 0, 4, 4};
  def.SetPinCount(2);
  def.pins[0].x = -2, def.pins[0].y = 1;
  def.pins[1].x = 6, def.pins[1].y = 1;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = 80, part->y = 80;
  CreateAutoMacroPins(part);
  ASSERT_NE(part->autoMacroPins, nullptr);
  AutoMacroPinBlock* block = part->autoMacroPins;
  DragTracker t;
  FakeTrackerView view;
  DragTrackerCommand(t, Arg(&block->frame),
                     kTrackStart | kTrackMacroPins | kTrackBottomRight | kTrackCallerResult);
  DragTrackerCommand(t, Arg(&view), kTrackAttachView);
  DragTrackerCommand(t, Arg(part), kTrackSetObject);
  EXPECT_EQ(t.anchorX, 80);
  EXPECT_EQ(t.movingX, 80 + 32);
  // Over the right pin (x 48): refused, the frame stays as it was.
  GridPoint p{80 + 64, 80 + 40};
  DragTrackerCommand(t, Arg(&p), kTrackMoveTo);
  EXPECT_EQ(block->frame.right, 32);
  p = {80 + 40, 80 + 40};
  DragTrackerCommand(t, Arg(&p), kTrackMoveTo);
  EXPECT_EQ(block->frame.right, 40);
  EXPECT_EQ(block->frame.bottom, 40);
  EXPECT_EQ(DragTrackerCommand(t, 0, kTrackFinish), 1);
  // The left pin lies at -16: the part moves there and the block follows,
  // so the pins stay where they were on the page.
  EXPECT_EQ(part->x, 64);
  EXPECT_EQ(block->frame.left, 16);
  EXPECT_EQ(block->pins[0].x1, 0);
  EXPECT_EQ(block->pins[1].x1, 8);
}

}  // namespace
}  // namespace orvx
