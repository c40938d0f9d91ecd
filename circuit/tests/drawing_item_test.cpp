/*
 * Builds small circuits and checks what happens to the items in them: creation and defaults, list
 * order, connection points, selection, shape choice, lookups and release of what they own. A test
 * usually takes a new document from the fixture and works on its circuit directly, where the
 * linked list `items` keeps drawing items in creation order and its head, tail and count are read
 * to verify a step. Bus geometry and stand-alone items are tested without a document. Libraries,
 * the open document list, the environment and the heap failure counter lie outside the document,
 * so tests that fill libraries or that list empty them again before they end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/node_numbering.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/source_names/source_names.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class DrawingItemTest : public CircuitTest {};

// A refused kind must leave no trace: nothing is added to the list, and its nodeSize still reads
// the base item size, so a failed call cannot affect how later nodes are sized.
TEST_F(DrawingItemTest, NewItemRefusesUnknownKinds) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  EXPECT_EQ(c.NewItem(4), nullptr);
  EXPECT_EQ(c.NewItem(-1), nullptr);
  EXPECT_EQ(c.NewItemByTable(7), nullptr);
  EXPECT_EQ(c.items.count, 0);
  EXPECT_EQ(c.items.nodeSize, static_cast<int>(sizeof(DrawingItem)));
}

TEST_F(DrawingItemTest, ToFrontAndToBackKeepTheOrderOfTheSelectedItems) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  std::vector<DrawingItem*> made;
  for (int i = 0; i < 5; ++i) {
    made.push_back(c.NewItem(kItemWire));
    if (i % 2 == 0) made.back()->style.flags |= kStyleSelected;  // 0, 2, 4
  }
  // Walks the list from the head and turns each node back into its creation index, so that an
  // expected order can be written as plain numbers.
  auto order = [&] {
    std::vector<int> out;
    for (CNode* n = c.items.head; n; n = n->next)
      for (int i = 0; i < 5; ++i)
        if (made[static_cast<std::size_t>(i)] == n) out.push_back(i);
    return out;
  };
  // Mode 2 moves the selected items to the tail and mode 1 moves them to the head. From 0 1 2 3 4
  // with 0, 2 and 4 selected, the first call gives 1 3 0 2 4 and the second 0 2 4 1 3; neither
  // group is reordered within itself.
  doc->BringSelectionToFront(2);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 0, 2, 4}));
  doc->BringSelectionToFront(1);
  EXPECT_EQ(order(), (std::vector<int>{0, 2, 4, 1, 3}));
  // The last call passed 1, yet the list's insertMode must read 2 afterwards, so the move may not
  // leave its own mode behind.
  EXPECT_EQ(c.items.insertMode, 2);
}

TEST_F(DrawingItemTest, DefaultsOfEachKind) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // Set before the items are made, because creation stamps the circuit's current index into
  // place.fileIndex.
  c.fileNameIndex = 7;
  struct Row {
    int kind;
    std::uint32_t border, fill;
    int fillPattern, dialect;
  } rows[] = {
      {kItemComponent, ColorDefault, ColorDefault, 0, kDialectNone},
      {kItemWire, ColorDefault, ColorNone, 0, kDialectNone},
      {kItemGraphicObject, ColorNone, ColorNone, 10, kDialectNone},
      {kItemBus, ColorDefault, ColorNone, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    DrawingItem* item = c.NewItem(row.kind);
    ASSERT_NE(item, nullptr);
    // There are two fields called kind: the one in the CNode base tags the node as a drawing item,
    // and the one in DrawingItem, which hides it, tells which sort of item it is. The cast reaches
    // the base one.
    EXPECT_EQ(static_cast<CNode*>(item)->kind, kTagDrawingItem);
    EXPECT_EQ(item->kind, row.kind);
    EXPECT_EQ(item->place.placeKind, kPlaceDrawingItem);
    EXPECT_EQ(item->place.macroInstance, 1);
    EXPECT_EQ(item->place.fileIndex, 7);
    EXPECT_EQ(item->style.borderColour, row.border);
    EXPECT_EQ(item->style.fillColour, row.fill);
    EXPECT_EQ(item->style.weight, 1);
    EXPECT_EQ(item->style.fillPattern, row.fillPattern);
    EXPECT_EQ(item->spiceDialect, row.dialect);
    EXPECT_EQ(item->boundsDirty, 1);
    EXPECT_EQ(c.items.tail, item);  // appended in creation order
  }
  // These casts rely on the row order above: appending makes the component the head, the wire its
  // successor and the bus the tail. A reordered table would cast to the wrong types.
  auto* part = static_cast<ComponentItem*>(c.items.head);
  EXPECT_EQ(part->showCurrent + part->showPower + part->showCondition, 3);
  auto* wire = static_cast<WireItem*>(part->next);
  // A wire's node array is the single field inside the wire itself. The pointer therefore refers
  // into its own record and must not be released as a heap block.
  EXPECT_EQ(wire->nodes, &wire->node);
  auto* bus = static_cast<BusItem*>(c.items.tail);
  EXPECT_EQ(bus->spacing, 2);
  EXPECT_EQ(bus->nodePlacement, kBusPlacementTop);
  EXPECT_EQ(bus->wireNodeAlignment, kWireAlignStraight);
  // Pins the number itself, since the rows above compare with the constant by name and would still
  // pass if its value changed.
  EXPECT_EQ(kDialectNone, 19607);
}

TEST_F(DrawingItemTest, BusConnectionPointsFollowPlacementAlignmentAndRotation) {
  struct Case {
    int lines, spacing, placement, alignment, rotation, line;
    GridPoint64 offset;  // grid steps before rotation
    GridPoint grid;      // at position (80, 160): grid (10, 20)
  } cases[] = {
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 0, -1, {2, 3}, {12, 23}},  // 7 / 2 rounds down
      {8, 1, kBusPlacementTop, kWireAlignStraight, 0, -1, {2, 0}, {12, 20}},
      {8, 1, kBusPlacementBottom, kWireAlignStraight, 0, -1, {2, 8}, {12, 28}},
      {8, 2, kBusPlacementTop, kWireAlignStraight, 0, 0, {0, 2}, {10, 22}},  // lines start a spacing on
      {8, 2, kBusPlacementMiddle, kWireAlignStraight, 0, 3, {0, 6}, {10, 26}},
      {8, 2, kBusPlacementBottom, kWireAlignUp, 0, 3, {0, 5}, {10, 25}},
      {8, 2, kBusPlacementBottom, kWireAlignDown, 0, 3, {0, 7}, {10, 27}},
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 1, -1, {2, 3}, {7, 22}},   // (x, y) -> (-y, x)
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 2, -1, {2, 3}, {8, 17}},   // both negated
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 4, -1, {2, 3}, {12, 17}},  // mirrored in y
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 6, -1, {2, 3}, {8, 23}},   // mirrored in x
      {8, 1, kBusPlacementMiddle, kWireAlignStraight, 7, -1, {2, 3}, {13, 22}},  // (x, y) -> (y, x)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "placement " << c.placement << " alignment " << c.alignment
                                    << " rotation " << c.rotation << " line " << c.line);
    BusItem bus{};
    // The initialiser comes first so that its defaults cannot overwrite the values of the case.
    InitStandAloneItem(&bus, kItemBus);
    bus.x = 80, bus.y = 160;
    bus.nodeCount = c.lines, bus.spacing = c.spacing;
    bus.nodePlacement = c.placement, bus.wireNodeAlignment = c.alignment;
    bus.rotation = static_cast<std::int16_t>(c.rotation);
    const GridPoint64 offset = bus.GetPinOffsetUnrotated(c.line);
    EXPECT_EQ(offset.x, c.offset.x);
    EXPECT_EQ(offset.y, c.offset.y);
    const GridPoint grid = bus.GetPinGridPos(c.line), units = bus.GetPinOffset(c.line);
    EXPECT_EQ(grid.x, c.grid.x);
    EXPECT_EQ(grid.y, c.grid.y);
    // One grid step is 8 units, so both results must name the same point: grid x 12 means 80 + 8 *
    // (12 - 10) = 96 units.
    EXPECT_EQ(units.x, 80 + 8 * (c.grid.x - 10));
    EXPECT_EQ(units.y, 160 + 8 * (c.grid.y - 20));
    if (c.line >= 0) {  // the lines are where the numbering connects them
      const GridPoint pin = GetPinGridPos(&bus, c.line);
      EXPECT_EQ(pin.x, grid.x);
      EXPECT_EQ(pin.y, grid.y);
    }
    // The line count was set by hand with no name or class arrays behind it, so it goes back to 0
    // before the item is torn down.
    bus.nodeCount = 0;
    DestroyStandAloneItem(&bus);
  }
}

TEST_F(DrawingItemTest, GenerationMarksNewComponents) {
  auto doc = NewCircuit();
  // The setting sits in the environment, not in the document, and takes effect as an item is
  // created. A component made now is marked, while a wire made under the same setting is not.
  CircuitServices::Environment().generating = true;
  EXPECT_TRUE(doc->circuit.NewComponent()->style.flags & kStyleGenerated);
  EXPECT_FALSE(doc->circuit.NewWire()->style.flags & kStyleGenerated);
}

TEST_F(DrawingItemTest, OutOfMemoryGivesNullAndRestoresNodeSize) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // The count is large enough to cover both creations. It is set back to 0 before the checks, so
  // that later work on the document has a working heap again.
  FailNextHeapCalls(100);
  EXPECT_EQ(c.NewItem(kItemComponent), nullptr);
  EXPECT_EQ(c.NewGridText(), nullptr);
  FailNextHeapCalls(0);
  EXPECT_EQ(c.items.count, 0);
  EXPECT_EQ(c.items.nodeSize, static_cast<int>(sizeof(DrawingItem)));
}

// A netlist of a million resistors holds a million two-pin parts: their
// nodes live in the part's record, not in a heap block of their own, and the
// nodes kept carry over when a part grows past its own slots and back.
TEST_F(DrawingItemTest, TwoPinPartsKeepTheirNodesInTheirRecord) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  auto* part = static_cast<ComponentItem*>(c.NewItem(kItemComponent));
  ASSERT_NE(part, nullptr);
  // With heap calls failing, sizes 1 and 2 can only succeed if the nodes come from the slots
  // inside the part. Growing from 1 to 2 has to keep the 7 and clear the new slot.
  FailNextHeapCalls(100);
  std::int32_t* nodes = SizeNodeArray(part, 1);
  ASSERT_NE(nodes, nullptr);
  nodes[0] = 7;
  nodes = SizeNodeArray(part, 2);
  FailNextHeapCalls(0);
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(part->nodeCount, 2);
  EXPECT_EQ(nodes[0], 7);
  EXPECT_EQ(nodes[1], 0);
  nodes[1] = 9;
  // Three pins take a heap block with the nodes carried over; the block goes
  // with the part (ASan reports a leak or a bad free).
  nodes = SizeNodeArray(part, 3);
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes[0], 7);
  EXPECT_EQ(nodes[1], 9);
  EXPECT_EQ(nodes[2], 0);
  // Size 0 returns null and forgets the nodes. The part's own slots are used again afterwards, so
  // they must be cleared: the old 7 and 9 may not reappear at size 2.
  EXPECT_EQ(SizeNodeArray(part, 0), nullptr);
  nodes = SizeNodeArray(part, 2);
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes[0], 0);
  EXPECT_EQ(nodes[1], 0);
  c.items.RemoveAndFree(part);
}

TEST_F(DrawingItemTest, FreeingReleasesOwnedParts) {
  // ASan reports any leak of the parts hung on the items.
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentItem* part = c.NewComponent();
  // Both setters take over the new object, which is why nothing here deletes it; it has to go when
  // the part is freed.
  ASSERT_TRUE(part->SetDisplayObject(new CircuitObject()));
  ASSERT_TRUE(part->SetRunTimeObject(new RunTimeObject()));
  part->nodes = static_cast<std::int32_t*>(alloc1(3, sizeof(std::int32_t)));
  SetAttribute(part, kAttrIdPart, "R1_long_value");
  // This object lives on the stack and has owned off, so a part that released it would free memory
  // that never came from the heap.
  RunTimeObject shared;
  shared.owned = false;
  ComponentItem* other = c.NewComponent();
  ASSERT_TRUE(other->SetRunTimeObject(&shared));  // not owned: must survive the part
  BusItem* bus = c.NewBus();
  // The count has to match the names set below. Each name is a block of its own and the array
  // carries no length, so freeing them depends on this number.
  bus->nodeCount = 2;
  bus->lineNames = static_cast<char**>(alloc1(2, sizeof(char*)));
  bus->lineNames[0] = str_dup("D0");
  bus->lineNames[1] = str_dup("D1");
  bus->lineClasses = static_cast<std::int32_t*>(alloc1(2, sizeof(std::int32_t)));
  c.NewGraphicObject()->object = new GraphicPrimitive();
  // This part goes while `shared` is still alive. `shared` is declared after the document and so
  // is destroyed before it, and a part left in the list would then hold a dangling pointer.
  c.DeleteItem(other);
  c.FreeAllObjects();
  EXPECT_EQ(c.items.count, 0);
}

TEST_F(DrawingItemTest, StandAloneItems) {
  // The item is laid over zeroed bytes, so no constructor or destructor runs for it.
  // InitStandAloneItem has to give it its defaults, and ResetStandAloneObject has to release the
  // primitive and the attribute.
  alignas(GraphicObjectItem) unsigned char storage[sizeof(GraphicObjectItem)] = {};
  auto* item = reinterpret_cast<GraphicObjectItem*>(storage);
  InitStandAloneItem(item, kItemGraphicObject);
  EXPECT_EQ(item->style.borderColour, ColorNone);
  EXPECT_EQ(item->style.fillColour, ColorNone);
  // An item outside a circuit belongs to no instance and no file, hence 0 and -1 where an item
  // made by NewItem gets 1 and the circuit's file index.
  EXPECT_EQ(item->place.macroInstance, 0);
  EXPECT_EQ(item->place.fileIndex, -1);
  EXPECT_EQ(item->words[2], 3);
  EXPECT_EQ(item->words[3], 1);
  item->object = new GraphicPrimitive();
  SetAttribute(item, kAttrIdPart, "a long attribute value");
  ResetStandAloneObject(item);
  EXPECT_EQ(item->object, nullptr);
  EXPECT_EQ(item->attributes.count, 0);
}

// Values outside 0 to 7 fall back to 0. The -1 case tells this apart from masking the low three
// bits, which would give 7.
TEST_F(DrawingItemTest, RotationFromFile) {
  EXPECT_EQ(RotationFromFile(7), 7);
  EXPECT_EQ(RotationFromFile(8), 0);
  EXPECT_EQ(RotationFromFile(-1), 0);
}

// Takes grid coordinates and stores them as units, 8 to a step, so INT_MAX / 8 is the largest that
// fits: 268435455 * 8 = 2147483640. The wire stays in the circuit after the call. The point array
// belongs to the caller and is copied before it is given back to FreeGridPoints.
std::vector<std::pair<int, int>> WirePoints(CCirThread& c, int x1, int y1, int x2, int y2) {
  WireItem* wire = c.NewWire();
  wire->x = x1 * 8;
  wire->y = y1 * 8;
  wire->endX = x2 * 8;
  wire->endY = y2 * 8;
  // Starts at -1 so that a count left unset gives an empty result instead of reading points that
  // are not there.
  int count = -1;
  GridPoint* points = GetGridPoints(wire, &count);
  std::vector<std::pair<int, int>> result;
  for (int i = 0; i < count; ++i) result.emplace_back(points[i].x, points[i].y);
  FreeGridPoints(points);
  return result;
}

TEST_F(DrawingItemTest, WireGridPoints) {
  auto doc = NewCircuit();
  using P = std::vector<std::pair<int, int>>;
  EXPECT_EQ(WirePoints(doc->circuit, 2, 3, 2, 7), (P{{2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}}));
  // Points run from the wire's first end to its second, both included, so a wire drawn leftwards
  // counts down.
  EXPECT_EQ(WirePoints(doc->circuit, 5, 1, 2, 1), (P{{5, 1}, {4, 1}, {3, 1}, {2, 1}}));
  // A diagonal wire connects at its ends only, and a wire of no length gives its point once, not
  // twice.
  EXPECT_EQ(WirePoints(doc->circuit, 1, 1, 4, 3), (P{{1, 1}, {4, 3}}));
  EXPECT_EQ(WirePoints(doc->circuit, 3, 3, 3, 3), (P{{3, 3}}));
  // A straight wire longer than any page gives its two ends, as a diagonal
  // one does, instead of one point per grid step.
  EXPECT_EQ(WirePoints(doc->circuit, 0, 0, INT_MAX / 8, 0), (P{{0, 0}, {INT_MAX / 8, 0}}));
  // The limit applies to the length, not the sign of the direction, so a long wire running towards
  // negative coordinates is cut to its ends too.
  EXPECT_EQ(WirePoints(doc->circuit, 7, 0, 7, -(1 << 20)), (P{{7, 0}, {7, -(1 << 20)}}));
  // Both ends count, so ending at kMaxWireGridPoints - 1 gives exactly the limit, the longest wire
  // that still gets a point per step.
  EXPECT_EQ(WirePoints(doc->circuit, 0, 0, 0, kMaxWireGridPoints - 1).size(),
            static_cast<std::size_t>(kMaxWireGridPoints));
}

TEST_F(DrawingItemTest, ComponentAndObjectGridPoints) {
  auto doc = NewCircuit();
  ComponentDef def = testing_support::ThreePinDef();
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = 80;
  part->y = 40;
  part->rotation = 1;  // a quarter turn: (x, y) -> (-y, x)
  int count = 0;
  GridPoint* points = GetGridPoints(part, &count);
  ASSERT_EQ(count, 3);
  // The part sits at grid (80 / 8, 40 / 8) = (10, 5). A pin offset of (2, 0) turns into (0, 2) and
  // lands on (10, 7); an offset of (0, 2) turns into (-2, 0) and lands on (8, 5).
  EXPECT_EQ(points[1].x, 10);
  EXPECT_EQ(points[1].y, 7);
  EXPECT_EQ(points[2].x, 8);
  EXPECT_EQ(points[2].y, 5);
  FreeGridPoints(points);
  // Graphic objects have no connection points. The count still holds 3 from the part, so this also
  // shows that it is overwritten with 0.
  EXPECT_EQ(GetGridPoints(doc->circuit.NewGraphicObject(), &count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(DrawingItemTest, EnablingTestFollowsSectionAndPage) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentItem* part = c.NewComponent();
  // Section -1 accepts the part whatever its section, while any other number has to equal the
  // part's own, which is 0 here.
  EXPECT_TRUE(c.IsComponentEnabled(part, -1));
  EXPECT_TRUE(c.IsComponentEnabled(part, 0));
  EXPECT_FALSE(c.IsComponentEnabled(part, 1));
  c.sections[0].pages[0].Enable = 0;
  EXPECT_FALSE(c.IsComponentEnabled(part, -1));
  part->place.macroInstance = 2;  // inside a macro instance the page does not count
  EXPECT_TRUE(c.IsComponentEnabled(part, -1));
  part->style.disabled = 1;
  EXPECT_FALSE(c.IsComponentEnabled(part, -1));
  part->style.disabled = 0;
  part->style.flags |= kStyleExcluded;
  EXPECT_FALSE(c.IsComponentEnabled(part, -1));
  // The earlier reasons for being disabled are undone first, so that in the last two checks only
  // the page number can make the answer false.
  part->style.flags = 0;
  part->place.macroInstance = 1;
  c.sections[0].pages[0].Enable = 1;
  part->place.page = 1;  // a Text page never holds parts that take part
  EXPECT_FALSE(c.IsComponentEnabled(part, -1));
  part->place.page = 99;  // out of range: never trusted
  EXPECT_FALSE(c.IsComponentEnabled(part, -1));
}

TEST_F(DrawingItemTest, SelectionOnAPage) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  DrawingItem* a = c.NewWire();
  DrawingItem* b = c.NewComponent();
  b->place.page = 3;  // another page
  GraphicObjectItem* flag = c.NewGraphicObject();
  flag->objectType = 19;
  GridTextItem* text = c.NewGridTextOnPage();
  // The mask picks the lists: 1 for drawing items, 2 for grid texts. The result says whether
  // anything changed, not how many items did: the wire and the text are both selected here, yet it
  // is 1.
  EXPECT_EQ(c.SetSelection(0, 0, 1 | 2, true), 1);
  EXPECT_TRUE(a->style.flags & kStyleSelected);
  EXPECT_FALSE(b->style.flags & kStyleSelected);
  EXPECT_FALSE(flag->style.flags & kStyleSelected);
  EXPECT_TRUE(text->style.flags & kStyleSelected);
  EXPECT_EQ(c.SetSelection(0, 0, 1 | 2, true), 0);  // nothing changes
  void* last = nullptr;
  // `last` receives the item counted last. Texts are counted after drawing items, so with both
  // lists in the mask it is the text, although the wire was found as well.
  EXPECT_EQ(c.CountSelected(1 | 2, &last), 2);
  EXPECT_EQ(last, text);
  EXPECT_EQ(CountSelectedItems(doc.get(), 1, &last), 1);
  EXPECT_EQ(last, a);
  // The second argument is not the mask that CountSelected takes: 3 would be both lists there and
  // find two items, but here it finds none.
  EXPECT_EQ(CountSelectedItems(doc.get(), 3, &last), 0);
  flag->style.flags |= kStyleSelected;
  EXPECT_EQ(c.SetSelection(0, 0, 1 | 2, false), 1);
  EXPECT_FALSE(flag->style.flags & kStyleSelected);  // deselecting clears it
  EXPECT_EQ(c.CountSelected(1 | 2 | 8, nullptr), 0);
  // An object of type 19 was passed over above while it had no primitive; with a primitive of mode
  // 4 the same call selects it.
  GraphicPrimitive mode4;
  mode4.mode = 4;
  flag->object = &mode4;
  EXPECT_EQ(c.SetSelection(0, 0, 1, true), 1);
  EXPECT_TRUE(flag->style.flags & kStyleSelected);
  // The primitive is a local variable, and items free the object they hold, so it has to be
  // detached before the document goes.
  flag->object = nullptr;
}

TEST_F(DrawingItemTest, SelectionOrigin) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  // With nothing selected both coordinates come back as 30000, which a caller must not take for
  // the position of an item.
  GridPoint none = c.GetSelectionOrigin();
  EXPECT_EQ(none.x, 30000);
  EXPECT_EQ(none.y, 30000);
  DrawingItem* a = c.NewWire();
  a->x = 40;
  a->y = 200;
  GridTextItem* t = c.NewGridTextOnPage();
  t->x = 120;
  t->y = 16;
  c.SetSelection(0, 0, 1 | 2, true);
  // The minimum is taken for each axis alone: x 40 comes from the wire and y 16 from the text, so
  // the origin need not be a point where an item sits.
  GridPoint origin = c.GetSelectionOrigin();
  EXPECT_EQ(origin.x, 40);
  EXPECT_EQ(origin.y, 16);
}

TEST_F(DrawingItemTest, ShapeGroupChoice) {
  auto doc = NewCircuit();
  ComponentShape own{"Resistor", {}}, euro{"ResistorEuro", {}};
  ComponentDef def = testing_support::ThreePinDef();
  def.shape = &own;
  def.aliases = {{"Euro", &euro, euro.name}};
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  struct Case {
    const char* shapeGroup;
    std::vector<std::string> list;
    const ComponentShape* expected;
  } cases[] = {
      {nullptr, {"Main", "Euro"}, &own}, {nullptr, {"euro", "Main"}, &euro}, {nullptr, {}, &own},
      {nullptr, {"US"}, &own},           {"Euro", {"Main"}, &euro},  // the part's own group is tried first
  };
  // The first group in the list that the definition knows wins, "Main" being its own shape.
  // Unknown names are passed over, and if none fits the own shape stays. The attribute is never
  // taken off the part, so the case that sets it has to be the last.
  for (const Case& test : cases) {
    if (test.shapeGroup) SetAttribute(part, kAttrIdShapeGroup, test.shapeGroup);
    doc->circuit.ApplyShapeGroup(part, test.list);
    EXPECT_EQ(GetShape(part), test.expected);
  }
  // Both searches ignore case and return an index into the aliases, with -1 for no match; 0 is a
  // valid hit.
  EXPECT_EQ(def.FindAliasByGroup("EURO"), 0);
  EXPECT_EQ(def.FindAliasByShape("resistoreuro"), 0);
  EXPECT_EQ(def.FindAliasByGroup("US"), -1);
}

TEST_F(DrawingItemTest, SyncShapeGroupList) {
  std::vector<std::string> list{"Euro", "Old", "Main"};
  // The order and spelling already in the list are kept: "Old" is dropped as no longer available,
  // "EURO" matches the existing "Euro", and "US" is new and goes to the end.
  SyncShapeGroupList(list, {"Main", "EURO", "US"});
  EXPECT_EQ(list, (std::vector<std::string>{"Euro", "Main", "US"}));

  ComponentShape euro{"E", {}};
  ComponentDef def;
  def.aliases = {{"Euro", &euro, euro.name}, {"main", &euro, euro.name}};
  GetComponentLibrary(AddComponentLibrary("groups.cmp"))->AddCopy(def);
  // "Main" heads the result, and the alias group "main" adds no second entry because names are
  // compared without case.
  EXPECT_EQ(CollectShapeGroups(), (std::vector<std::string>{"Main", "Euro"}));
  // Libraries are shared by the whole program, so they are emptied before the next test and while
  // the local shape that the copy refers to still exists.
  RemoveAllLibraries();
}

TEST_F(DrawingItemTest, GeometryHelpers) {
  EXPECT_EQ(PointNear(10, 10, {10, 10}, 0), 1);
  // The reach is a square, not a circle: (7, 13) is 3 away on both axes, about 4.2 in a straight
  // line, and still counts.
  EXPECT_EQ(PointNear(10, 10, {7, 13}, 3), 1);
  EXPECT_EQ(PointNear(10, 10, {13, 10}, 3), 1);  // x + c is inside, x + c + 1 is not
  EXPECT_EQ(PointNear(10, 10, {14, 10}, 3), 0);
  EXPECT_EQ(PointNear(10, 10, {6, 10}, 3), 0);
  GridPoint a{5, 1}, b{2, 9};
  // Each axis is sorted alone, so the result may mix the two points: (5, 1) and (2, 9) become (2,
  // 1) and (5, 9).
  NormalizeCorners(&a, &b);
  EXPECT_EQ(a.x, 2);
  EXPECT_EQ(a.y, 1);
  EXPECT_EQ(b.x, 5);
  EXPECT_EQ(b.y, 9);
  RotatedRect turned{0, {}, {{4, 0}, {8, 4}, {4, 8}, {0, 4}}};
  Rect bounds{};
  turned.GetBounds(&bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, 8);
  EXPECT_EQ(bounds.bottom, 8);
  // When the rectangle is not turned, the bounds come from the plain rectangle instead of the four
  // corners, and swapped sides are put in order.
  RotatedRect flat{RotatedRect::kNotTurned, {9, 9, 1, 2}, {}};
  flat.GetBounds(&bounds);
  EXPECT_EQ(bounds.left, 1);
  EXPECT_EQ(bounds.bottom, 9);
}

TEST_F(DrawingItemTest, LookupsOfErrorPlaces) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentDef def = testing_support::ThreePinDef();
  ComponentItem* part = c.NewComponent();
  part->definition = &def;
  part->x = 16;
  part->y = 24;
  SetAttribute(part, kAttrIdPart, "R1");
  GraphicObjectItem* formula = c.NewGraphicObject();
  formula->objectType = 18;
  SetAttribute(formula, kAttrIdFormula, "V(1)");
  // Name, position, definition and the leading section number must all agree; only the case of the
  // name is ignored. The formula search below also accepts -1 for the section.
  EXPECT_EQ(c.FindComponentAt(0, "r1", {16, 24}, &def), part);
  EXPECT_EQ(c.FindComponentAt(0, "R1", {16, 32}, &def), nullptr);
  EXPECT_EQ(c.FindComponentAt(1, "R1", {16, 24}, &def), nullptr);
  EXPECT_EQ(c.FindFormulaObjectAt(-1, "v(1)", {0, 0}), formula);
  EXPECT_EQ(c.ContainsObject(part), 1);
  // The pointer asked about need not be an item at all, so the answer has to come from comparing
  // addresses, without reading through it.
  int local = 0;
  EXPECT_EQ(c.ContainsObject(&local), 0);
}

TEST_F(DrawingItemTest, EffectiveTypeOfGeneratedSources) {
  auto doc = NewCircuit();
  ComponentDef def;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  // The hook can replace the type only for certain definition types. It would answer 38 for type
  // 36 too, but is not followed there, and an answer of -1 keeps the definition's own type, as
  // with 41.
  CircuitServices::Environment().generatedDeviceType = [](const ComponentItem*) { return 38; };
  def.type = 35;
  EXPECT_EQ(doc->circuit.GetEffectiveType(part), 38);
  def.type = 36;  // not a type whose device may choose
  EXPECT_EQ(doc->circuit.GetEffectiveType(part), 36);
  CircuitServices::Environment().generatedDeviceType = [](const ComponentItem*) { return -1; };
  def.type = 41;
  EXPECT_EQ(doc->circuit.GetEffectiveType(part), 41);
  def.type = 150;
  EXPECT_TRUE(IsDefinitionInRange148To153(part));
}

TEST_F(DrawingItemTest, TextDocumentsMakePlainObjects) {
  testing_support::DocPtr doc(NewSpiceTextDocument());
  CCirThread& c = doc->circuit;
  c.SetFileNameIndex("deck.cir");
  DrawingItem* item = c.CreateItem(kItemComponent);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->style.weight, 0);  // the table form: no colours, no weight
  EXPECT_EQ(item->style.fillPattern, 10);
  EXPECT_EQ(item->place.fileIndex, c.fileNameIndex);
  EXPECT_STREQ(GetSourceName(c.fileNameIndex), "deck.cir");
  GridTextItem* text = c.CreateGridText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->place.section, 0);
  // Renaming the file also reaches the items that exist already, in both the item list and the
  // text list, so their places keep naming the right source.
  c.SetFileNameIndex("other.cir");
  EXPECT_EQ(item->place.fileIndex, c.fileNameIndex);
  EXPECT_EQ(text->place.fileIndex, c.fileNameIndex);
}

TEST_F(DrawingItemTest, OpenDocumentWalks) {
  auto doc = NewCircuit();
  ComponentShape own{"R", {}}, euro{"RE", {}};
  ComponentDef def = testing_support::ThreePinDef();
  def.name = "Resistor";
  def.shape = &own;
  def.aliases = {{"Euro", &euro, euro.name}};
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  // The walks below take no document and go through the global list of open ones. The document has
  // to be added first, and removed again before it is destroyed.
  DocListAdd(&GetOpenDocumentList(), doc.get());
  EXPECT_EQ(IsDefinitionUsed("RESISTOR"), 1);
  EXPECT_EQ(IsDefinitionUsed("Capacitor"), 0);
  // The refresh reads the available groups from the libraries, so the definition must be in one.
  // "Old" then disappears, "Euro" stays first and "Main" is appended, which is why the part takes
  // the Euro shape afterwards.
  GetComponentLibrary(AddComponentLibrary("walks.cmp"))->AddCopy(def);
  doc->shapeGroups = {"Old", "Euro"};
  RefreshShapeGroupLists();
  EXPECT_EQ(doc->shapeGroups, (std::vector<std::string>{"Euro", "Main"}));
  RefreshAllComponentShapes();
  EXPECT_EQ(GetShape(part), &euro);
  RemoveAllLibraries();
  DocListRemove(&GetOpenDocumentList(), doc.get());
  EXPECT_TRUE(IsAutoRunEnabled(false, false, testing_support::DocPtr(NewSpiceTextDocument()).get()));
  EXPECT_FALSE(IsAutoRunEnabled(false, false, doc.get()));
  EXPECT_FALSE(IsAutoRunEnabled(true, false, nullptr));
}

TEST_F(DrawingItemTest, MacroInstanceItemsAndOwners) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentItem* owner = c.NewComponent();
  // Index 1 is the top level, where ordinary items are placed, so the first instance added gets 2.
  int instance = c.AddMacroInstance(1, "X1", nullptr);
  ASSERT_EQ(instance, 2);
  c.instances[instance].owner = owner;
  DrawingItem* inner = c.NewItemInInstance(kItemWire, instance);
  DrawingItem* second = c.NewItemInInstance(kItemWire, instance);
  GridTextItem* text = c.NewGridTextInInstance(instance);
  // Only the first item made in the instance is recorded; the second wire does not replace it.
  EXPECT_EQ(c.instances[instance].firstItem, inner);
  EXPECT_EQ(c.instances[instance].firstGridText, text);
  EXPECT_EQ(second->place.macroInstance, instance);
  EXPECT_EQ(c.GetTopLevelOwner(second), owner);
  EXPECT_EQ(c.GetTopLevelOwner(nullptr), nullptr);
  c.DeleteItem(inner);
  // Deleting the recorded item clears the pointer instead of moving it on to the second wire, so
  // null does not mean that the instance is empty.
  EXPECT_EQ(c.instances[instance].firstItem, nullptr);
}

}  // namespace
}  // namespace orvx
