/*
 * Builds small circuits in grid units, runs CleanUpWires on them and compares the wires that
 * remain as sorted text. The table test covers the whole circuit, with a null object; later tests
 * pass one object and check that the work stays around it. The result of the call and the
 * document's change count show whether anything was altered. The last test covers AddWireSegment,
 * which only leaves a request for a clean-up.
 */
#include "schematic/wire_cleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

// The circuit's wires as sorted "page:x1,y1-x2,y2" in grid units.
std::string Wires(const CCirThread& c) {
  std::vector<std::string> wires;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* w = static_cast<DrawingItem*>(n);
    if (w->kind != kItemWire) continue;
    // Positions are stored in units of 8 per grid step. The division drops any remainder, so a
    // wire off the grid would look as if it were on it.
    wires.push_back(std::to_string(w->place.page) + ":" + std::to_string(w->x / 8) + "," + std::to_string(w->y / 8) +
                    "-" + std::to_string(w->endX / 8) + "," + std::to_string(w->endY / 8));
  }
  // The order is that of text, not of numbers: "0:5,0-10,0" comes before "0:5,0-5,5", and
  // "0:6,-3-6,0" before "0:6,0-8,0". Expected strings must be written in this order.
  std::sort(wires.begin(), wires.end());
  std::string text;
  for (const std::string& w : wires) text += (text.empty() ? "" : " ") + w;
  return text;
}

class WireCleanUpTest : public CircuitTest {
 protected:
  WireCleanUpTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {}
  // Members are initialised in the order they are declared, so the document has to stay first: the
  // circuit reference is taken from it and the builder from that reference.
  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
};

TEST_F(WireCleanUpTest, SplitsJoinsAndRemovesByTheRules) {
  struct Case {
    const char* name;
    std::function<void(SchematicBuilder&)> build;
    // Passed as the third argument of CleanUpWires; when true, wires that merely cross are split
    // where they meet.
    bool walk;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"T-junction splits the through wire",
       [](SchematicBuilder& b) {
         b.Wire(0, 0, 10, 0);
         b.Wire(5, 0, 5, 5);
       },
       false, "0:0,0-5,0 0:5,0-10,0 0:5,0-5,5"},
      {"end to end with nothing else joins, reversed ends oriented",
       [](SchematicBuilder& b) {
         b.Wire(5, 0, 0, 0);
         b.Wire(5, 0, 10, 0);
       },
       false, "0:0,0-10,0"},
      {"a third wire at the meeting point keeps them apart",
       [](SchematicBuilder& b) {
         b.Wire(0, 0, 5, 0);
         b.Wire(5, 0, 10, 0);
         b.Wire(5, 0, 5, 5);
       },
       false, "0:0,0-5,0 0:5,0-10,0 0:5,0-5,5"},
      {"a pin at the meeting point keeps them apart",
       [](SchematicBuilder& b) {
         b.Wire(0, 0, 0, 5);
         b.Wire(0, 5, 0, 10);
         b.Ground(0, 5);
       },
       false, "0:0,0-0,5 0:0,5-0,10"},
      {"a node name at the meeting point keeps them apart",
       [](SchematicBuilder& b) {
         b.Wire(0, 0, 5, 0);
         b.Wire(5, 0, 10, 0);
         b.Label("OUT", 5, 0);
       },
       false, "0:0,0-5,0 0:5,0-10,0"},
      {"overlapping wires become one spanning both",
       [](SchematicBuilder& b) {
         // The spans 0 to 6, 4 to 10 and 2 to 3 merge into 0 to 10, whichever way each was drawn.
         b.Wire(0, 0, 6, 0);
         b.Wire(10, 0, 4, 0);
         b.Wire(2, 0, 3, 0);
       },
       false, "0:0,0-10,0"},
      {"a zero-length wire disappears",
       [](SchematicBuilder& b) {
         b.Wire(3, 3, 3, 3);
         b.Wire(0, 0, 0, 4);
       },
       false, "0:0,0-0,4"},
      {"a diagonal wire is untouched, its end splits others",
       [](SchematicBuilder& b) {
         // The two diagonals meet end to end in one line and still stay apart. Their shared end
         // (4,4) lies inside the horizontal wire, which becomes 2 to 4 and 4 to 8.
         b.Wire(0, 0, 4, 4);
         b.Wire(4, 4, 8, 8);
         b.Wire(2, 4, 8, 4);
       },
       false, "0:0,0-4,4 0:2,4-4,4 0:4,4-8,4 0:4,4-8,8"},
      {"crossing wires stay unconnected",
       [](SchematicBuilder& b) {
         b.Wire(0, 5, 10, 5);
         b.Wire(5, 0, 5, 10);
       },
       false, "0:0,5-10,5 0:5,0-5,10"},
      {"walking mode splits each crossing wire",
       [](SchematicBuilder& b) {
         // Both wires are cut at (5,5), giving four pieces; the case above has the same wires and
         // leaves them whole.
         b.Wire(0, 5, 10, 5);
         b.Wire(5, 0, 5, 10);
       },
       true, "0:0,5-5,5 0:5,0-5,5 0:5,5-10,5 0:5,5-5,10"},
      {"wires of different pages never meet",
       [](SchematicBuilder& b) {
         // The last argument is the page. The first two wires would join at (5,0) if they were on
         // the same page.
         b.Wire(0, 0, 5, 0, 0);
         b.Wire(5, 0, 10, 0, 1);
         b.Wire(2, 0, 2, 4, 1);
       },
       false, "0:0,0-5,0 1:2,0-2,4 1:5,0-10,0"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The cases share one circuit, so the wires of the previous case must go first.
    c_.FreeAllObjects();
    test.build(b_);
    CleanUpWires(c_, nullptr, test.walk, false);
    EXPECT_EQ(Wires(c_), test.after);
  }
}

TEST_F(WireCleanUpTest, SplitWireKeepsItsStyleAndTellsTheDocument) {
  auto* through = static_cast<WireItem*>(b_.Wire(0, 0, 10, 0));
  through->node = 7;
  through->style.weight = 3;
  through->style.borderColour = 0x123456;
  through->style.flags |= kStyleSelected;
  b_.Wire(5, 0, 5, 5);
  // Taken after the wires are built, so that only changes made by the clean-up count.
  const int before = doc_->changeCount;
  EXPECT_TRUE(CleanUpWires(c_, nullptr, false, false));
  EXPECT_GT(doc_->changeCount, before);
  ASSERT_EQ(c_.items.count, 3);
  // The through wire keeps the first half and the new second half is appended to the list, so it
  // is found at the tail. Grid 5 to 10 is 40 to 80 in stored units.
  auto* tail = static_cast<WireItem*>(c_.items.tail);
  EXPECT_EQ(tail->x, 40);
  EXPECT_EQ(tail->endX, 80);
  EXPECT_EQ(tail->node, 7);
  EXPECT_EQ(tail->style.weight, 3);
  EXPECT_EQ(tail->style.borderColour, 0x123456u);
  EXPECT_TRUE(tail->style.flags & kStyleSelected);
  // Both halves have new extents, the old wire as well as the added one, so both must have their
  // bounds worked out again.
  EXPECT_TRUE(tail->boundsDirty && through->boundsDirty);

  // A clean circuit stays as it is and the document is not told.
  const int clean = doc_->changeCount;
  EXPECT_FALSE(CleanUpWires(c_, nullptr, false, false));
  EXPECT_EQ(doc_->changeCount, clean);
}

TEST_F(WireCleanUpTest, AroundOneObject) {
  // A component splits wires at its pins only; nothing is joined.
  b_.Wire(0, 0, 4, 0);
  b_.Wire(4, 0, 8, 0);
  b_.Wire(2, -4, 2, 4);
  // The ground's pin at (2,0) lies inside both the first wire and the vertical one, so each is cut
  // there. The wires meeting at (4,0) stay separate.
  DrawingItem* ground = b_.Ground(2, 0);
  CleanUpWires(c_, ground, false, false);
  EXPECT_EQ(Wires(c_), "0:0,0-2,0 0:2,-4-2,0 0:2,0-2,4 0:2,0-4,0 0:4,0-8,0");

  // A wire given as the object splits, then joins only itself.
  c_.FreeAllObjects();
  b_.Wire(0, 0, 4, 0);
  // This wire joins the one before it into 0 to 8, and the end of the upright wire at (6,0) cuts
  // that into 0 to 6 and 6 to 8. The pair in row 4 could join too, but does not touch the object.
  DrawingItem* drawn = b_.Wire(4, 0, 8, 0);
  b_.Wire(0, 4, 4, 4);
  b_.Wire(4, 4, 8, 4);
  b_.Wire(6, 0, 6, -3);
  CleanUpWires(c_, drawn, false, false);
  EXPECT_EQ(Wires(c_), "0:0,0-6,0 0:0,4-4,4 0:4,4-8,4 0:6,-3-6,0 0:6,0-8,0");

  // A zero-length wire given as the object just goes.
  c_.FreeAllObjects();
  DrawingItem* dot = b_.Wire(1, 1, 1, 1);
  EXPECT_TRUE(CleanUpWires(c_, dot, false, false));
  EXPECT_EQ(c_.items.count, 0);
}

TEST_F(WireCleanUpTest, RemovesAWireShortingASelectedTwoPinPart) {
  for (bool removeShorts : {false, true}) {
    SCOPED_TRACE(removeShorts);
    c_.FreeAllObjects();
    DrawingItem* r = b_.Resistor(0, 0);
    r->style.flags |= kStyleSelected;
    // Drawn from right to left, so the test also shows that a short is found whichever way the
    // wire runs.
    b_.Wire(4, 0, 0, 0);
    DrawingItem* kept = b_.Wire(0, 0, 4, 0);
    kept->style.flags |= kStyleSelected;  // selected wires stay
    CleanUpWires(c_, r, false, removeShorts);
    // Without removal the two equal wires both remain, because a component given as the object
    // does not merge wires.
    EXPECT_EQ(Wires(c_), removeShorts ? "0:0,0-4,0" : "0:0,0-4,0 0:0,0-4,0");
  }
}

// Moves a bus so that the given point of it (line, or -1 its bus node) lies
// at grid (gx, gy).
void PlaceBusPoint(DrawingItem* bus, int line, int gx, int gy) {
  // Reads where the point lies now and shifts the whole connector by the difference, so the test
  // needs no knowledge of the connector's shape. From (3,1) to (20,4) the shift would be 17 * 8 =
  // 136 and 3 * 8 = 24.
  const GridPoint p = line < 0 ? BusNodeGridPos(static_cast<BusItem*>(bus)) : GetPinGridPos(bus, line);
  bus->x += (gx - p.x) * 8;
  bus->y += (gy - p.y) * 8;
}

TEST_F(WireCleanUpTest, BusWiresSplitOnlyAtBusConnectionPoints) {
  // A wire from a bus connector's bus node carries the bus: a line point of
  // another connector inside it does not split it, another bus node does.
  PlaceBusPoint(b_.Bus(0, 0, {"A", "B"}), -1, 20, 0);
  b_.Wire(20, 0, 20, 12);
  PlaceBusPoint(b_.Bus(0, 0, {"C", "D"}), 0, 20, 4);
  PlaceBusPoint(b_.Bus(0, 0, {"E"}), -1, 20, 8);
  // The same line points inside a plain wire split it.
  b_.Wire(40, 0, 40, 12);
  PlaceBusPoint(b_.Bus(0, 0, {"F", "G"}), 0, 40, 4);
  CleanUpWires(c_, nullptr, false, false);
  // The bus wire is cut only at (20,8), by the bus node of E. The plain wire is cut at both line
  // points of the last connector, which lie one grid step apart, at 4 and 5.
  EXPECT_EQ(Wires(c_), "0:20,0-20,8 0:20,8-20,12 0:40,0-40,4 0:40,4-40,5 0:40,5-40,12");
}

TEST_F(WireCleanUpTest, AWireLongerThanAnyPageWalksByItsEndsOnly) {
  // AddWire takes stored units, not grid units: 2000000000 / 8 = 250000000. The other wire crosses
  // it at x = 80, which is grid 10.
  AddWire(c_, 0, 0, 2000000000, 0);
  AddWire(c_, 80, -80, 80, 80);
  // Walked point by point the long wire would split the crossing one; by its
  // ends it does not, and the two stay unconnected.
  CleanUpWires(c_, nullptr, true, false);
  EXPECT_EQ(Wires(c_), "0:0,0-250000000,0 0:10,-10-10,10");
}

TEST_F(WireCleanUpTest, AddedSegmentsAreSelectedAndAskForCleanUp) {
  // A segment without length is refused with null and leaves no request behind.
  EXPECT_EQ(AddWireSegment(c_, 8, 8, 8, 8), nullptr);
  EXPECT_EQ(c_.wireCleanUpRequest, 0);
  WireItem* w = AddWireSegment(c_, 0, 0, 16, 0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->style.flags & kStyleSelected);
  EXPECT_EQ(w->node, -1);
  // Adding a segment only records that a clean-up is wanted.
  EXPECT_EQ(c_.wireCleanUpRequest, kWireCleanUpPlain);
  WireItem* plain = AddWire(c_, 0, 0, 0, 16);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->style.flags & kStyleSelected);
  EXPECT_EQ(plain->kind, kItemWire);
}

}  // namespace
}  // namespace orvx
