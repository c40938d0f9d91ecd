#include "circuit/node_numbering.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

class NodeNumberingTest : public CircuitTest {
 protected:
  void TearDown() override {
    NumberingEnvironment::Reset();
    CircuitTest::TearDown();
  }
};

TEST(NodeGeometry, GridStepsAndRotation) {
  struct Step {
    int value, steps;
  } steps[] = {{0, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {-3, 0}, {-4, 0}, {-5, -1}, {-12, -1}, {-13, -2}};
  for (const Step& s : steps) EXPECT_EQ(ToGridSteps(s.value), s.steps) << s.value;

  struct Turn {
    int code, x, y;
  } turns[] = {{0, 2, 1},  {1, -1, 2},  {2, -2, -1}, {3, 1, -2},
               {4, 2, -1}, {5, -1, -2}, {6, -2, 1},  {7, 1, 2}};
  for (const Turn& t : turns) {
    std::int32_t x = 0, y = 0;
    RotateOffset(t.code, &x, &y, 2, 1);
    EXPECT_EQ(x, t.x) << t.code;
    EXPECT_EQ(y, t.y) << t.code;
  }
}

TEST(NodeGeometry, GridJoinsKeepGroundAndGroups) {
  NodeGrid grid;
  for (int x = 0; x < 6; ++x) grid.AddEnd(0, GridPoint{x, 0}, 0);
  grid.AddEnd(0, GridPoint{0, 0}, 3);  // a second end at the first point
  grid.Finish();
  ASSERT_EQ(grid.SlotCount(), 7);
  EXPECT_EQ(grid.cells[0].ends, 2);
  EXPECT_EQ(grid.cells[0].weight, 3);
  EXPECT_EQ(grid.SlotAt(0, GridPoint{9, 9}), 0);

  grid.Join(1, 2);  // two unconnected slots: a new temporary group
  EXPECT_EQ(grid.Label(1), -2);
  EXPECT_EQ(grid.Label(2), -2);
  grid.Join(3, 4);
  EXPECT_EQ(grid.Label(3), -3);
  grid.Join(2, 3);  // the first group takes the second's label
  EXPECT_EQ(grid.Label(1), -3);
  grid.Ground(5);
  grid.Join(6, 5);  // an unconnected slot takes ground
  EXPECT_EQ(grid.Label(6), 0);
  grid.Join(4, 5);  // ground absorbs the whole group
  for (int slot = 1; slot <= 6; ++slot) EXPECT_EQ(grid.Label(slot), 0) << slot;
}

TEST_F(NodeNumberingTest, TwoResistorsJoinedByAWire) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  DrawingItem* r1 = b.Resistor(10, 10);
  DrawingItem* r2 = b.Resistor(20, 10);
  DrawingItem* w = b.Wire(14, 10, 20, 10);
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "2,3");
  EXPECT_EQ(static_cast<WireItem*>(w)->node, 2);

  const CircuitSection& s = doc->circuit.sections[0];
  EXPECT_EQ(s.analogNodeCount, 3);
  ASSERT_EQ(s.nodeCount, 3);
  EXPECT_EQ(doc->circuit.numbering.nodeEquationCount, 3);
  EXPECT_EQ(s.nodeTable[0].kind, kNodeNotMade);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(s.nodeTable[n].kind, kNodeAnalog);
    EXPECT_EQ(s.nodeTable[n].sequence, n);
    EXPECT_EQ(s.nodeTable[n].number, n);
  }
  // Node 2 is drawn at the first pin met on it: R1's second pin.
  EXPECT_EQ(s.nodeTable[2].referenceX, 14 * 8);
  EXPECT_EQ(s.nodeTable[2].referenceY, 10 * 8);
  EXPECT_EQ(s.nodeCapacity, s.analogNodeCount + 10);

  // Connection points: two ends meet at (14,10) and at (20,10), one end
  // at the open pins.
  ASSERT_EQ(s.connectionPointCount, 4);
  std::string points;
  for (int i = 0; i < s.connectionPointCount; ++i) {
    const ConnectionPoint& p = s.connectionPoints[i];
    points += std::to_string(p.x) + ":" + std::to_string(p.junction) + std::to_string(p.open) + " ";
  }
  EXPECT_EQ(points, "10:01 14:00 20:00 24:01 ");
}

TEST_F(NodeNumberingTest, JunctionOfThreeEnds) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  b.Resistor(10, 10);
  b.Wire(14, 10, 14, 20);
  b.Wire(14, 10, 20, 10);
  ASSERT_EQ(b.Number(), 0);
  const CircuitSection& s = doc->circuit.sections[0];
  int junctions = 0;
  for (int i = 0; i < s.connectionPointCount; ++i)
    if (s.connectionPoints[i].junction == 1) {
      ++junctions;
      EXPECT_EQ(s.connectionPoints[i].x, 14);
      EXPECT_EQ(s.connectionPoints[i].y, 10);
    }
  EXPECT_EQ(junctions, 1);
}

TEST_F(NodeNumberingTest, GroundMakesTheGroupZeroInAnyListOrder) {
  for (bool groundFirst : {true, false}) {
    auto doc = NewCircuit();
    SchematicBuilder b(doc->circuit);
    if (groundFirst) b.Ground(20, 20);
    DrawingItem* r1 = b.Resistor(10, 10);
    b.Wire(14, 10, 20, 10);
    b.Wire(20, 10, 20, 20);
    DrawingItem* r2 = b.Resistor(30, 20);
    b.Wire(20, 20, 30, 20);
    if (!groundFirst) b.Ground(20, 20);
    ASSERT_EQ(b.Number(), 0);
    EXPECT_EQ(b.Nodes(r1), "1,0") << groundFirst;
    EXPECT_EQ(b.Nodes(r2), "0,2") << groundFirst;
  }
}

// Numbering is idempotent: a second numbering of an unchanged schematic
// gives every pin and wire the node it had, ground included.
TEST_F(NodeNumberingTest, NumberingAgainKeepsEveryNode) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  ComponentDef* battery = b.Def(1, {{0, 0}, {0, 4}});
  ComponentDef* upright = b.Def(2, {{0, 0}, {0, 4}});
  DrawingItem* v1 = b.Part(battery, 10, 10, 0, 0, 0, "V1");
  DrawingItem* r1 = b.Resistor(10, 10, 0, 0, "R1");
  DrawingItem* r2 = b.Part(upright, 14, 10, 0, 0, 0, "R2");
  DrawingItem* w = b.Wire(10, 14, 14, 14);
  b.Ground(10, 14);
  ASSERT_EQ(b.Number(), 0);
  const std::vector<std::string> first{b.Nodes(v1), b.Nodes(r1), b.Nodes(r2),
                                       std::to_string(static_cast<WireItem*>(w)->node)};
  EXPECT_EQ(first, (std::vector<std::string>{"1,0", "1,2", "2,0", "0"}));
  for (int round = 2; round <= 3; ++round) {
    ASSERT_EQ(b.Number(), 0);
    EXPECT_EQ((std::vector<std::string>{b.Nodes(v1), b.Nodes(r1), b.Nodes(r2),
                                        std::to_string(static_cast<WireItem*>(w)->node)}),
              first)
        << round;
    EXPECT_EQ(doc->circuit.sections[0].nodeCount, 2) << round;
  }
}

TEST_F(NodeNumberingTest, JumperJoinsItsTwoPins) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  DrawingItem* r1 = b.Resistor(10, 10);
  b.Part(b.Def(20, {{0, 0}, {6, 0}}), 14, 10);  // jumper from (14,10) to (20,10)
  DrawingItem* r2 = b.Resistor(20, 10);
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "2,3");
}

TEST_F(NodeNumberingTest, TiesJoinByNameAcrossPages) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AddPage(0, kPageSchematic, "Second", false), 4);
  SchematicBuilder b(c);
  DrawingItem* r1 = b.Resistor(10, 10);
  b.Tie(14, 10, "T5");
  DrawingItem* r2 = b.Resistor(10, 10, 4);
  b.Tie(14, 10, "t5", 4);
  DrawingItem* r3 = b.Resistor(10, 30, 4);
  b.Tie(14, 30, "T6", 4);
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "3,2");
  EXPECT_EQ(b.Nodes(r3), "4,5");
}

TEST_F(NodeNumberingTest, LabelsJoinWithinASectionOnly) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AddPage(0, kPageSchematic, "Second", false), 4);
  ASSERT_EQ(c.AppendMacroSection("Other"), 1);
  ASSERT_EQ(c.AddPage(1, kPageSchematic, "Sheet", false), 0);
  SchematicBuilder b(c);
  DrawingItem* r1 = b.Resistor(10, 10);
  GridTextItem* l1 = b.Label("OUT", 14, 10);
  DrawingItem* r2 = b.Resistor(10, 10, 4);
  b.Label("out", 14, 10, 4);
  DrawingItem* r3 = b.Resistor(10, 10, 0, 1);
  b.Label("OUT", 14, 10, 0, 1);
  GridTextItem* loose = b.Label("OUT", 40, 40);  // on nothing: makes no connection
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "3,2");
  EXPECT_EQ(b.Nodes(r3), "1,2");  // numbered in its own section
  EXPECT_EQ(l1->labelNode, 2);
  EXPECT_EQ(loose->labelNode, -1);
  const CircuitSection& s = c.sections[0];
  EXPECT_TRUE(s.nodeTable[2].flags & kNodeLabelled);
  EXPECT_FALSE(s.nodeTable[1].flags & kNodeLabelled);
  // The label point is a junction-3 record that closes the open pin there.
  int labelPoints = 0;
  for (int i = 0; i < s.connectionPointCount; ++i) {
    const ConnectionPoint& p = s.connectionPoints[i];
    if (p.x == 14 && p.y == 10) {
      EXPECT_EQ(p.open, 0);
      labelPoints += p.junction == 3;
    }
  }
  EXPECT_EQ(labelPoints, 2);  // one per page
}

TEST_F(NodeNumberingTest, BusLinesOfOneNameJoin) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  // Top placement: the lines begin one spacing below the bus, at y 10.
  DrawingItem* bus1 = b.Bus(10, 9, {"A", "B"});
  DrawingItem* bus2 = b.Bus(30, 9, {"B", "C"});
  // A bus wire between the two bus nodes puts both on one bus.
  GridPoint n1 = BusNodeGridPos(static_cast<BusItem*>(bus1)),
            n2 = BusNodeGridPos(static_cast<BusItem*>(bus2));
  DrawingItem* busWire = b.Wire(n1.x, n1.y, n2.x, n2.y);
  DrawingItem* ra = b.Resistor(6, 10);    // its pin 2 on line A of bus 1
  DrawingItem* rb = b.Resistor(6, 11);    // on line B of bus 1
  DrawingItem* rb2 = b.Resistor(26, 10);  // on line B of bus 2
  DrawingItem* rc = b.Resistor(26, 11);   // on line C of bus 2
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(doc->circuit.numbering.busCount, 1);
  EXPECT_EQ(busWire->nodeCount, 0);
  EXPECT_EQ(static_cast<WireItem*>(busWire)->node, -1);
  EXPECT_EQ(b.Nodes(ra), "1,2");
  EXPECT_EQ(b.Nodes(rb), "3,4");
  EXPECT_EQ(b.Nodes(rb2), "5,4");
  EXPECT_EQ(b.Nodes(rc), "6,7");
  EXPECT_EQ(b.Nodes(bus1), "2,4");
  EXPECT_EQ(b.Nodes(bus2), "4,7");
}

TEST_F(NodeNumberingTest, GateOnAnAnalogNodeGetsOneInterfaceEntry) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  b.Resistor(10, 10);
  const ComponentDef* inv = b.Def(59, {{0, 0}, {4, 0}}, 1);  // INV: input, output
  DrawingItem* g1 = b.Part(inv, 14, 10);                     // its input on R's pin 2
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(g1), "2,3");
  const CircuitSection* s = &doc->circuit.sections[0];
  EXPECT_EQ(s->analogNodeCount, 3);
  EXPECT_EQ(s->nodeTable[3].kind, kNodeDigital);  // the gate output: a digital node
  ASSERT_EQ(s->nodeCount, 4);
  EXPECT_EQ(s->nodeTable[4].kind, kNodeDigital);
  EXPECT_EQ(s->nodeTable[4].number, 2);
  EXPECT_EQ(s->nodeTable[4].interfaceKind, kInterfaceAtoD);
  std::string number;
  s->nodeTable[4].FormatName(&number, nullptr, true, false, nullptr);
  EXPECT_EQ(number, "2$ATOD");

  b.Part(inv, 18, 10, 0, 0, 2);  // a second gate, turned: its output on R's pin 2
  ASSERT_EQ(b.Number(), 0);
  s = &doc->circuit.sections[0];
  int interfaces = 0;
  for (int i = 1; i <= s->nodeCount; ++i)
    if (s->nodeTable[i].kind != kNodeNotMade && s->nodeTable[i].interfaceKind != 0) {
      ++interfaces;
      EXPECT_EQ(s->nodeTable[i].interfaceKind, kInterfaceDtoA);
      EXPECT_EQ(s->nodeTable[i].number, 2);
    }
  EXPECT_EQ(interfaces, 1);
}

TEST_F(NodeNumberingTest, PinlessWireGroupKeepsATemporaryNumber) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  DrawingItem* r = b.Resistor(10, 10);
  DrawingItem* w1 = b.Wire(40, 40, 50, 40);
  DrawingItem* w2 = b.Wire(50, 40, 50, 50);
  DrawingItem* dot = b.Wire(60, 60, 60, 60);  // zero length: a group of its own
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r), "1,2");
  EXPECT_LT(static_cast<WireItem*>(w1)->node, -1);
  EXPECT_EQ(static_cast<WireItem*>(w1)->node, static_cast<WireItem*>(w2)->node);
  EXPECT_LT(static_cast<WireItem*>(dot)->node, -1);
  EXPECT_NE(static_cast<WireItem*>(dot)->node, static_cast<WireItem*>(w1)->node);
}

TEST_F(NodeNumberingTest, GlobalPinsConnectByLabel) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  ComponentDef* macro = b.Def(22, {{0, 0}, {4, 0}, {2, 2}});
  macro->pins[2].name = "VDD";
  macro->pins[2].kind = 'A';
  DrawingItem* x1 = b.Part(macro, 10, 10);
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(x1), "1,2,0");
  EXPECT_STREQ(c.sections[0].unresolvedPinName, "VDD");
  EXPECT_EQ(c.sections[0].unresolvedPinPart, x1);

  DrawingItem* r = b.Resistor(30, 10);
  b.Label("VDD", 34, 10);
  c.renumberFlag = 1;
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r), "3,4");
  EXPECT_EQ(b.Nodes(x1), "1,2,4");
  EXPECT_EQ(c.sections[0].unresolvedPinName, nullptr);
}

TEST_F(NodeNumberingTest, TieTextJoinsNamedPins) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  DrawingItem* r1 = b.Resistor(10, 10, 0, 0, "R1");
  DrawingItem* r2 = b.Resistor(10, 20, 0, 0, "R2");
  DrawingItem* r3 = b.Resistor(10, 30, 0, 0, "R3");
  GridTextItem* tie = b.Label(".tie resistor B R1,R3", 60, 60);
  tie->flags = 0;
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "3,4");
  EXPECT_EQ(b.Nodes(r3), "5,2");
}

TEST_F(NodeNumberingTest, NegativeAndFarCoordinatesNumber) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  DrawingItem* r1 = b.Resistor(-30, -5);
  DrawingItem* r2 = b.Resistor(-26, -5);
  DrawingItem* r3 = b.Resistor(3000000, 2000000);
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r1), "1,2");
  EXPECT_EQ(b.Nodes(r2), "2,3");
  EXPECT_EQ(b.Nodes(r3), "4,5");
}

// Connection points as "x,y:junction open" texts.
std::vector<std::string> Points(const CircuitSection& s) {
  std::vector<std::string> points;
  for (int i = 0; i < s.connectionPointCount; ++i) {
    const ConnectionPoint& p = s.connectionPoints[i];
    points.push_back(std::to_string(p.x) + "," + std::to_string(p.y) + ":" + std::to_string(p.junction) +
                     std::to_string(p.open));
  }
  return points;
}

TEST_F(NodeNumberingTest, EachInstanceNumbersOnlyItsOwnItems) {
  auto doc = NewCircuit();
  auto macro = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AddMacroInstance(22, "X1", &macro->circuit), 2);
  ASSERT_EQ(c.AddMacroInstance(22, "X2", &macro->circuit), 3);
  ASSERT_EQ(c.BuildMacroInstanceSections(2, 0), 0);
  ASSERT_EQ(c.BuildMacroInstanceSections(3, 0), 0);
  // One resistor at the same place in the circuit and in both instances;
  // only X2 has a wire on its second pin.
  SchematicBuilder b(c);
  DrawingItem* top = b.Resistor(10, 10);
  DrawingItem* x1 = b.InInstance(b.Resistor(10, 10), 2);
  DrawingItem* x2 = b.InInstance(b.Resistor(10, 10), 3);
  DrawingItem* x2wire = b.InInstance(b.Wire(14, 10, 20, 10), 3);
  c.numbering.batchMode = 1;
  auto number = [&](int instance) {
    c.renumberFlag = 1;
    return c.UpDateTheNodes(true, false, instance, -1);
  };
  const std::vector<std::string> open{"10,10:01", "14,10:01"};

  ASSERT_EQ(number(1), 0);
  EXPECT_EQ(b.Nodes(top), "1,2");
  EXPECT_EQ(x1->nodes, nullptr);  // instance items are not the circuit's
  EXPECT_EQ(x2->nodes, nullptr);
  EXPECT_EQ(Points(c.sections[0]), open);

  ASSERT_EQ(number(2), 0);
  EXPECT_EQ(b.Nodes(x1), "1,2");
  EXPECT_EQ(x2->nodes, nullptr);  // a later instance of the same macro
  EXPECT_EQ(Points(c.instances[2].sections[0]), open);

  ASSERT_EQ(number(3), 0);
  EXPECT_EQ(b.Nodes(x2), "1,2");
  EXPECT_EQ(static_cast<WireItem*>(x2wire)->node, 2);
  EXPECT_EQ(Points(c.instances[3].sections[0]),
            (std::vector<std::string>{"10,10:01", "14,10:00", "20,10:01"}));
  EXPECT_EQ(Points(c.instances[2].sections[0]), open);
  EXPECT_EQ(b.Nodes(top), "1,2");
}

TEST_F(NodeNumberingTest, ConnectionPointsKeepFarCoordinatesApart) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  b.Resistor(10, 10);
  b.Resistor(10 + 65536, 10);
  b.Label("FAR", 14 + 65536, 10);  // on the far resistor's second pin
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(Points(doc->circuit.sections[0]),
            (std::vector<std::string>{"10,10:01", "14,10:01", "65546,10:01", "65550,10:00", "65550,10:30"}));
}

TEST_F(NodeNumberingTest, PinsBeyondTheCoordinateRangeConnectNowhere) {
  auto doc = NewCircuit();
  SchematicBuilder b(doc->circuit);
  // Pin B of this definition lies 2^31 grid steps to the right of the anchor.
  const ComponentDef* far = b.Def(2, {{0, 0}, {INT_MAX, 0}});
  DrawingItem* p1 = b.Part(far, 10, 10);
  DrawingItem* p2 = b.Part(far, 10, 10);
  DrawingItem* p3 = b.Part(far, 10, 12, 0, 0, 2);  // turned: pin B far left, drawn beyond the range
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(p1), "1,2");
  EXPECT_EQ(b.Nodes(p2), "1,3");
  EXPECT_EQ(b.Nodes(p3), "4,5");
  // The drawn reference of such a node is held at the range's end.
  EXPECT_EQ(doc->circuit.sections[0].nodeTable[2].referenceX, INT_MAX);
  EXPECT_EQ(doc->circuit.sections[0].nodeTable[5].referenceX, INT_MIN);
}

TEST(NodeGeometry, ExtremePositionsAreHeldAtTheRangeEnds) {
  ComponentDef def = testing_support::ThreePinDef();
  ComponentItem part{};
  InitStandAloneItem(&part, kItemComponent);
  part.definition = &def;
  part.x = INT_MAX;
  part.y = INT_MIN;
  EXPECT_EQ(GetPinPos(&part, 0).x, INT_MAX);
  EXPECT_EQ(GetPinPos(&part, 1).x, INT_MAX);  // 16 units past the end
  EXPECT_EQ(GetPinPos(&part, 2).y, INT_MIN + 16);
  part.rotation = 2;
  EXPECT_EQ(GetPinPos(&part, 2).y, INT_MIN);
  DestroyStandAloneItem(&part);

  BusItem bus{};
  InitStandAloneItem(&bus, kItemBus);
  bus.x = INT_MAX;
  bus.y = INT_MAX;
  bus.nodeCount = INT_MAX;
  bus.spacing = INT_MAX;
  bus.nodePlacement = kBusPlacementBottom;
  GridPoint node = BusNodeGridPos(&bus);
  EXPECT_EQ(node.x, INT_MAX / 8 + 2);
  EXPECT_EQ(node.y, INT_MAX);
  EXPECT_EQ(GetPinPos(&bus, -1).y, INT_MAX);
  bus.nodeCount = 0;
  DestroyStandAloneItem(&bus);
}

TEST_F(NodeNumberingTest, DisabledPagesAndPartsTakeNoPart) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AddPage(0, kPageSchematic, "Off", false), 4);
  c.sections[0].pages[4].Enable = 0;
  SchematicBuilder b(c);
  DrawingItem* off = b.Resistor(10, 10, 4);
  DrawingItem* r = b.Resistor(10, 10);
  DrawingItem* disabled = b.Resistor(14, 10);
  disabled->style.disabled = 1;
  DrawingItem* w = b.Wire(0, 0, 0, 8);
  w->style.disabled = 1;
  w->style.flags = 0x80;
  off->nodes = nullptr;
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(b.Nodes(r), "1,2");
  EXPECT_EQ(off->nodes, nullptr);
  EXPECT_EQ(static_cast<WireItem*>(w)->node, -1);
  EXPECT_EQ(w->style.flags & 0x80, 0);
}

TEST_F(NodeNumberingTest, OffsetsFollowTheirNodeThroughRenumbering) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  DrawingItem* r2 = b.Resistor(20, 10);
  ASSERT_EQ(b.Number(), 0);
  c.sections[0].nodeTable[3].offsetX = 12;
  c.sections[0].nodeTable[3].offsetY = -8;
  c.sections[0].nodeTable[2].offsetX = 5;
  // An offset stays while its node keeps number, page and reference pin;
  // moving the second resistor moves node 3's reference pin.
  c.renumberFlag = 1;
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(c.sections[0].nodeTable[3].offsetX, 12);
  EXPECT_EQ(c.sections[0].nodeTable[3].offsetY, -8);
  EXPECT_EQ(c.sections[0].nodeTable[2].offsetX, 5);
  r2->x += 8;
  c.renumberFlag = 1;
  ASSERT_EQ(b.Number(), 0);
  EXPECT_EQ(c.sections[0].nodeTable[3].offsetX, 0);
  EXPECT_EQ(c.sections[0].nodeTable[2].offsetX, 5);
}

TEST_F(NodeNumberingTest, EntriesAppendedForPartsAddedLater) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  ASSERT_EQ(b.Number(), 0);
  // Generation adds a part on node 2 and a new node 5 after numbering.
  DrawingItem* added = b.Resistor(14, 10);
  ASSERT_NE(SizeNodeArray(added, 2), nullptr);
  added->nodes[0] = 2;
  added->nodes[1] = 5;
  CircuitSection& s = c.sections[0];
  ASSERT_EQ(c.FixUpNodes(nullptr, 0, 1, added, s.nodeCount), 0);
  EXPECT_EQ(s.nodeCount, 5);
  EXPECT_EQ(s.nodeTable[5].kind, kNodeAnalog);
  EXPECT_EQ(s.nodeTable[5].sequence, 3);
  EXPECT_EQ(s.nodeTable[5].referenceX, 18 * 8);
  EXPECT_EQ(s.nodeTable[3].kind, kNodeNotMade);
  EXPECT_EQ(s.nodeTable[2].referenceX, 14 * 8);  // made before: kept
}

TEST_F(NodeNumberingTest, WhenToRenumber) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  c.renumberFlag = 1;
  // Without a view and without a batch mode nothing happens.
  EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(c.sections[0].nodeTable, nullptr);
  EXPECT_EQ(c.renumberFlag, 1);

  for (unsigned bit : {0x1u, 0x2u, 0x200u, 0x800u}) {
    c.numbering.batchMode = bit;
    c.renumberFlag = 1;
    c.sections[0].FreeNodeTable();
    EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 0);
    EXPECT_EQ(c.sections[0].nodeCount, 2) << bit;
    EXPECT_EQ(c.renumberFlag, 0);
  }

  // At or above "NodeRecalc" items a pending renumbering only drops the table,
  // unless nodes are shown or it is forced.
  NumberingEnvironment::Get().nodeRecalc = 1;
  c.renumberFlag = 1;
  EXPECT_EQ(c.UpDateTheNodes(false, false, 1, -1), 0);
  EXPECT_EQ(c.sections[0].nodeTable, nullptr);
  EXPECT_EQ(c.sections[0].analogNodeCount, 0);
  c.numbering.showNodes = true;
  EXPECT_EQ(c.UpDateTheNodes(false, false, 1, -1), 0);
  EXPECT_EQ(c.sections[0].nodeCount, 2);
  c.numbering.showNodes = false;
  c.numbering.showVoltages = true;
  c.numbering.holdsRunResults = true;
  c.renumberFlag = 1;
  c.sections[0].FreeNodeTable();
  EXPECT_EQ(c.UpDateTheNodes(false, false, 1, -1), 0);
  EXPECT_EQ(c.sections[0].nodeCount, 2);

  // A requested wire clean-up runs first, once, in the mode asked for, and
  // asks for a renumbering.
  std::vector<bool> tidies;
  NumberingEnvironment::Get().tidyWires = [&](CCirThread&, bool walk) { tidies.push_back(walk); };
  c.wireCleanUpRequest = 3;
  c.sections[0].FreeNodeTable();
  EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(tidies, std::vector<bool>{true});
  EXPECT_EQ(c.wireCleanUpRequest, 0);
  EXPECT_EQ(c.sections[0].nodeCount, 2);
  EXPECT_EQ(c.numbering.currentSection, -1);
  EXPECT_EQ(c.numbering.currentInstance, 1);

  // Rereading definitions regenerates, evaluates the formulas and renumbers.
  std::vector<std::string> calls;
  NumberingEnvironment::Get().regenerateSections = [&](CCirThread&, int section) {
    calls.push_back("regenerate " + std::to_string(section));
    return 0;
  };
  NumberingEnvironment::Get().evaluateGridTextFormulas = [&](CCirThread&) { calls.push_back("formulas"); };
  c.sections[0].FreeNodeTable();
  EXPECT_EQ(c.UpDateTheNodes(true, true, 1, 0), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"regenerate 0", "formulas"}));
  EXPECT_EQ(c.sections[0].nodeCount, 2);
}

TEST_F(NodeNumberingTest, OutOfMemoryIsReportedAndLeavesNoTable) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  c.numbering.batchMode = 1;
  c.renumberFlag = 1;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  FailNextHeapCalls(10);
  EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 15055);
  FailNextHeapCalls(0);
  EXPECT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(c.sections[0].nodeTable, nullptr);
  EXPECT_EQ(c.renumberFlag, 1);
  EXPECT_EQ(c.UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_EQ(c.sections[0].nodeCount, 2);
}

}  // namespace
}  // namespace orvx
