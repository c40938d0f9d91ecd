/*
 * Exercises snapping of points, whole items and text to the nearest pin or wire end. Positions are
 * kept in drawing units, while distances are judged in grid steps of 8 units. Each test makes its
 * own circuit, fills it through the helpers Part and Wire, calls one snap function and then checks
 * both the returned flag and the coordinates. For items and text, true means that something moved,
 * so a second call on a snapped object returns false.
 */
#include "engine/snap/pin_snap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class PinSnapTest : public CircuitTest {
 protected:
  // A three-pin part at (x, y): pins at grid (x/8, y/8), (x/8 + 2, y/8) and (x/8, y/8 + 2).
  ComponentItem* Part(CCirThread& c, int x, int y) {
    // All parts of a test share the fixture's def_, so a change to it would show in each of them.
    ComponentItem* part = c.NewComponent();
    part->definition = &def_;
    part->x = x;
    part->y = y;
    return part;
  }
  WireItem* Wire(CCirThread& c, int x1, int y1, int x2, int y2) {
    // The ends are drawing units and need not lie on the grid; one test uses 106 to start a wire
    // off it.
    WireItem* wire = c.NewWire();
    wire->x = x1;
    wire->y = y1;
    wire->endX = x2;
    wire->endY = y2;
    return wire;
  }
  ComponentDef def_ = testing_support::ThreePinDef();
};

TEST(PinSnapGrid, RoundsToTheNearerStepOnBothSidesOfTheOrigin) {
  // Halves round away from zero: 4/8 = 0.5 gives 1 and -4/8 gives -1. INT_MAX/8 is just under
  // 268435456 and rounds up to it, so adding half a step in int before dividing would overflow.
  const std::pair<int, int> cases[] = {{0, 0},
                                       {3, 0},
                                       {4, 1},
                                       {5, 1},
                                       {8, 1},
                                       {12, 2},
                                       {-3, 0},
                                       {-4, -1},
                                       {-5, -1},
                                       {-12, -2},
                                       {INT_MAX, 268435456},
                                       {INT_MIN, -268435456}};
  for (auto [c, index] : cases) EXPECT_EQ(SnapGridIndex(c), index) << c;
}

TEST_F(PinSnapTest, PointSnapsWithinOneStep) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  Part(c, 80, 40);      // pins at grid (10,5), (12,5), (10,7)
  // The second pin (12,5) is one step away as well, so the expected 80 also relies on the earlier
  // pin winning a tie.
  GridPoint p{85, 40};  // rounds to grid 11: one step right of the first pin
  EXPECT_TRUE(SnapPointToPin(c, &p));
  EXPECT_EQ(p.x, 80);
  EXPECT_EQ(p.y, 40);

  GridPoint far{112, 40};  // grid 14: two steps from the nearest pin
  EXPECT_FALSE(SnapPointToPin(c, &far));
  EXPECT_EQ(far.x, 112);
  EXPECT_EQ(far.y, 40);

  // -85/8 is about -10.6 and rounds to -11, one step from the first pin of the part added below at
  // (-10,-5).
  GridPoint left{-85, -40};  // nothing on that side
  EXPECT_FALSE(SnapPointToPin(c, &left));
  Part(c, -80, -40);
  EXPECT_TRUE(SnapPointToPin(c, &left));
  EXPECT_EQ(left.x, -80);
  EXPECT_EQ(left.y, -40);
}

TEST_F(PinSnapTest, EqualDistancesKeepTheFirstItem) {
  // Both orders are tried, so the winner of the tie is shown to depend on creation order and not
  // on the kind of item.
  for (bool partFirst : {true, false}) {
    auto doc = NewCircuit();
    CCirThread& c = doc->circuit;
    if (partFirst) Part(c, 80, 40);
    Wire(c, 96, 56, 96, 72);  // grid (12,7) .. (12,9)
    if (!partFirst) Part(c, 80, 40);
    GridPoint p{88, 56};  // grid (11,7): one step from the part's pin (10,7) and the wire's (12,7)
    EXPECT_TRUE(SnapPointToPin(c, &p));
    EXPECT_EQ(p.x, partFirst ? 80 : 96) << partFirst;
  }
}

TEST_F(PinSnapTest, OnlyPinsAndWiresOfTheCurrentPageCount) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // The same point snapped to this part in the first point test; here only the page differs. The
  // graphic object sits at the same place but offers no pin.
  Part(c, 80, 40)->place.page = 3;
  GraphicObjectItem* object = c.NewGraphicObject();
  object->x = 80;
  object->y = 40;
  GridPoint p{85, 40};
  EXPECT_FALSE(SnapPointToPin(c, &p));
}

TEST_F(PinSnapTest, ItemMovesOntoTheNearestPin) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  Part(c, 80, 40);                             // pin (12,5)
  // 106/8 = 13.25 rounds to grid 13, one step from the pin at x = 96. The shift is therefore -10
  // units and applies to both ends.
  WireItem* wire = Wire(c, 106, 40, 106, 80);  // grid (13,5) .. (13,10)
  EXPECT_TRUE(SnapItemToPins(c, wire));
  EXPECT_EQ(wire->x, 96);
  EXPECT_EQ(wire->y, 40);
  EXPECT_EQ(wire->endX, 96);  // the wire moves whole
  EXPECT_EQ(wire->endY, 80);
  EXPECT_EQ(wire->attributesDirty, 1);
  EXPECT_EQ(wire->boundsDirty, 1);

  // Its end now lies on the pin: distance 0, same position, nothing changes.
  wire->attributesDirty = wire->boundsDirty = 0;
  EXPECT_FALSE(SnapItemToPins(c, wire));
  EXPECT_EQ(wire->x, 96);
  EXPECT_EQ(wire->boundsDirty, 0);

  WireItem* lone = Wire(c, 400, 400, 400, 480);
  EXPECT_FALSE(SnapItemToPins(c, lone));
  EXPECT_EQ(lone->x, 400);
}

struct RedrawRecorder : ICircuitViewHost {
  // Storing the coordinates at the time of the call shows the order: 83, 45 can only be recorded
  // if the redraw comes before the move.
  void RedrawText(const GridTextItem* text, int mode) override { calls.push_back({text->x, text->y, mode}); }
  struct Call {
    int x, y, mode;
  };
  std::vector<Call> calls;
};

TEST_F(PinSnapTest, TextIsRedrawnAtItsOldPlaceBeforeItMoves) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  CCirView view(&c);
  RedrawRecorder recorder;
  view.host = &recorder;
  // The view and the recorder are locals that die before the circuit, so the circuit's own view
  // pointer has to be put back at the end.
  CCirView* saved = c.view;
  c.view = &view;
  Part(c, 80, 40);
  GridTextItem* text = c.NewGridTextOnPage();
  ASSERT_NE(text, nullptr);
  text->x = 83;
  text->y = 45;
  EXPECT_TRUE(SnapTextToPin(c, text));
  EXPECT_EQ(text->x, 80);
  EXPECT_EQ(text->y, 40);
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].x, 83);
  EXPECT_EQ(recorder.calls[0].y, 45);
  EXPECT_EQ(recorder.calls[0].mode, 1);
  EXPECT_FALSE(SnapTextToPin(c, text));  // already on the pin
  EXPECT_EQ(recorder.calls.size(), 1u);
  c.view = saved;
}

}  // namespace
}  // namespace orvx
