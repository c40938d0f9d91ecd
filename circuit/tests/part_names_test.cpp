/*
 * Checks how new parts get names, default attributes and packages, and how a part is placed in a
 * circuit. Names come from counters kept per section; asking for a name moves most of them on, and
 * a recount sets them from the names in use. Placing takes two calls: PlaceComponent adds the item
 * with its undo step, then CompleteNewComponent names it and fills in its attributes, or removes
 * it again. Texts come from the definition, from a like part already in the circuit, or from the
 * package library.
 */
#include "circuit/part_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "circuit/analog_led_type.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

class PartNamesTest : public CircuitTest {
 protected:
  void SetUp() override { BuildAttributeLetterIndex(); }
  // The placing test installs callbacks that refer to its own local variables, so they must be
  // dropped before another test can call them.
  void TearDown() override {
    PartPlacementServices::Reset();
    CircuitTest::TearDown();
  }
  // Asks for a name in section 0. This is not a plain query, since the counter moves on with the
  // call. size is the room reported to MakePartName and must not exceed the 32 characters of the
  // buffer.
  static std::string Name(CCirThread& c, int type, int size = 32) {
    char buffer[32] = "";
    c.MakePartName(0, buffer, size, type);
    return buffer;
  }
  static const char* Text(const DrawingItem* item, const char* attribute) {
    return GetAttributeText(item, LookupAttributeIndex(attribute));
  }
};

TEST_F(PartNamesTest, DefaultNamesCountPerPrefix) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  std::vector<std::string> names;
  // R and L count on their own, while SW, Meter and Part share one counter and so give SW1, Meter2
  // and Part3. Type 23, the tie, takes the current T number without using it up, so it gives T1
  // twice.
  for (int type : {2, 2, 2, 12, 142, 23, 23, 18, 3}) names.push_back(Name(c, type));
  EXPECT_EQ(names, (std::vector<std::string>{"R1", "R2", "R3", "SW1", "Meter2", "T1", "T1", "Part3", "L1"}));
  // A size of 4 leaves three characters and the terminator. The lost name still used number 4,
  // which is why SW5 comes next.
  EXPECT_EQ(Name(c, 18, 4), "Par");  // no room for the number; the counter still moves
  EXPECT_EQ(Name(c, 12), "SW5");
  char bus[16];
  // Buses have a counter of their own, so they start at 1 although the shared one stands at 5.
  c.MakeBusName(0, bus, sizeof bus);
  EXPECT_STREQ(bus, "Bus1");
  c.MakeBusName(0, bus, sizeof bus);
  EXPECT_STREQ(bus, "Bus2");
  // Sections count apart; a section that does not exist names nothing.
  ASSERT_EQ(c.AppendMacroSection("M"), 1);
  char other[16];
  c.MakePartName(1, other, sizeof other, 2);
  EXPECT_STREQ(other, "R1");
  // The buffer still holds R1 from the call above and must be emptied, not left with a stale name.
  EXPECT_EQ(c.MakePartName(7, other, sizeof other, 2), 0);
  EXPECT_STREQ(other, "");
}

TEST_F(PartNamesTest, UsedNumbersRaiseTheCounters) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10, 0, 0, "R1");
  DrawingItem* r17 = b.Resistor(20, 10, 0, 0, "R17");
  b.Resistor(30, 10, 0, 0, "Q7");
  b.Resistor(40, 10, 0, 0, "RLOAD");
  b.Resistor(50, 10, 0, 0, "R99999999999");  // too large to count with
  b.Resistor(60, 10, 0, 0, "9R5");           // no letter: no counter
  b.Part(b.Def(12, {{0, 0}, {2, 0}}), 70, 10, 0, 0, 0, "SW4");
  b.Tie(80, 10, "T3");
  DrawingItem* bus = b.Bus(90, 10, {"A"});
  c.SetAttribute(bus, kAttrIdPart, "Bus6", false);
  // The recount takes the largest number found for a letter, not the first gap: R1 and R17 make
  // the next name R18.
  c.ResetPartCounters(-1);
  EXPECT_EQ(Name(c, 2), "R18");
  EXPECT_EQ(Name(c, 23), "T3");  // ties take the current T number
  EXPECT_EQ(Name(c, 12), "SW5");
  // The letter of the name decides, not the type: Q7 was given to a resistor.
  EXPECT_EQ(c.sections[0].partCounters['Q' - 'A'], 7);
  EXPECT_EQ(c.sections[0].partCounters[kPartCounterBus], 6);

  // Renaming to X9 raises the X counter.
  SetValue(FindAttribute(r17, kAttrIdPart), "X9");
  // SetValue changed the text directly, so the counter learns of X9 through this call.
  c.NotePartNumber(r17);
  EXPECT_EQ(c.sections[0].partCounters['X' - 'A'], 9);
  // Deleting parts lowers nothing until a recount.
  c.DeleteItem(r17);
  EXPECT_EQ(c.sections[0].partCounters['X' - 'A'], 9);
  c.ResetPartCounters(0);
  EXPECT_EQ(c.sections[0].partCounters['X' - 'A'], 0);
  // R17 is gone. Of the remaining R names R1 is the one with a usable number, since RLOAD has none
  // and R99999999999 is too large.
  EXPECT_EQ(c.sections[0].partCounters['R' - 'A'], 1);
  // Clearing does not look at the parts: R1 is still placed, yet the counter goes to 0.
  c.ClearPartCounters(0);
  EXPECT_EQ(c.sections[0].partCounters['R' - 'A'], 0);
}

TEST_F(PartNamesTest, CountersSaturateAtTheLargestNumber) {
  EXPECT_EQ(TrailingPartNumber("R2147483646"), INT_MAX - 1);
  // The largest int itself is refused, so adding one to an accepted number cannot overflow.
  EXPECT_EQ(TrailingPartNumber("R2147483647"), -1);
  // Leading zeros do not count against the limit; the value does.
  EXPECT_EQ(TrailingPartNumber("R00000000000000000000012"), 12);
  EXPECT_EQ(TrailingPartNumber("R"), -1);
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10, 0, 0, "R2147483646");
  c.ResetPartCounters(-1);
  EXPECT_EQ(Name(c, 2), "R2147483647");
  // At the limit the counter stays put, so the name repeats instead of wrapping to a negative
  // number.
  EXPECT_EQ(Name(c, 2), "R2147483647");
}

TEST_F(PartNamesTest, DefaultAttributeTexts) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  struct Case {
    int type, pins;
    std::vector<std::pair<const char*, const char*>> texts;
  } cases[] = {
      {59,
       2,
       {{"TIMING MODEL", "MODELTEXT"},
        {"I/O MODEL", "IO_STD"},
        {"MNTYMXDLY", "0"},
        {"IO_LEVEL", "0"},
        {"POWER NODE", "$G_DPWR"},
        {"GROUND NODE", "$G_DGND"},
        {"SHAPEGROUP", "Default"}}},
      {117, 4, {{"FORMAT", "1111"}, {"COMMAND", ""}, {"TIMESTEP", "0"}, {"SEED", ""}}},
      {142,
       2,
       {{"LOW", "0"},
        {"HIGH", "10"},
        {"SCALE", "None"},
        {"AUTOSCALE", "On"},
        {"ANALOG OR DIGITAL", "Digital"},
        {"AMPS OR VOLTS", "Volts"}}},
      {143, 2, {{"LOW", "0"}, {"HIGH", "10"}}},
      {144,
       4,
       {{"LIN", "100m"},
        {"RIN", "100"},
        {"ION", "10m"},
        {"IOFF", "9m"},
        {"RON", "1m"},
        {"ROFF", "1e15"},
        {"BIDIRECTIONAL", "No"}}},
      {154,
       2,
       {{"FILE", "FIRSTTEXT"}, {"CHANNEL", "0"}, {"SCALE", "1"}, {"REPEAT", "1"}, {"ENABLE_EXPR", "1"}}},
      {22, 2, {{"FILE", "Def"}}},
      {128, 1, {{"STATE", "1"}}},
      {137, 2, {{"STATE", "Open"}}},
      {138, 3, {{"STATE", "Up"}}},
      {35, 2, {{"VALUE", "FIRSTTEXT"}, {"DERIVATIVE", "Default"}, {"SMOOTHING", "No"}, {"FRACTION", ".1"}}},
      {2, 2, {{"RESISTANCE", "FIRSTTEXT"}, {"FREQ", ""}, {"MODEL", "MODELTEXT"}, {"PART", ""}}},
  };
  for (const Case& k : cases) {
    ComponentDef* def = b.Def(k.type, {});
    def->name = "Def";
    def->pins.resize(static_cast<std::size_t>(k.pins));
    auto* item = static_cast<ComponentItem*>(b.Part(def, 10, 10));
    // The marker words show which argument ends up in which attribute: FIRSTTEXT is the first
    // value and MODELTEXT the model text. Type 22 takes its FILE from the definition's name
    // instead, and FORMAT holds one 1 for each pin, four of them for type 117.
    c.AddDefaultAttributes(item, "", nullptr, "FIRSTTEXT", "MODELTEXT", "", nullptr, 1, true);
    for (auto [name, text] : k.texts) {
      // Checked before the text is read, so a missing attribute is told apart from an empty one.
      ASSERT_NE(FindAttribute(item, LookupAttributeIndex(name)), nullptr) << k.type << " " << name;
      EXPECT_STREQ(Text(item, name), text) << k.type << " " << name;
    }
  }
  // Grounds and blank texts get no PART; a jumper gets nothing at all.
  for (int type : {18, 47, 20}) {
    auto* item = static_cast<ComponentItem*>(b.Part(b.Def(type, {{0, 0}}), 10, 10));
    c.AddAllDefaultAttributes(item);
    EXPECT_EQ(FindAttribute(item, kAttrIdPart), nullptr) << type;
    // The jumper is type 20. The other two still get a shape group, though no PART.
    EXPECT_EQ(FindAttribute(item, kAttrIdShapeGroup) != nullptr, type != 20) << type;
  }
  // A stimulus has at most 512 format characters.
  ComponentDef* wide = b.Def(117, {});
  // 600 pins would ask for 600 format characters, so the cut at 512 shows.
  wide->pins.resize(600);
  auto* stim = static_cast<ComponentItem*>(b.Part(wide, 10, 10));
  c.AddAllDefaultAttributes(stim);
  EXPECT_EQ(std::string(Text(stim, "FORMAT")), std::string(512, '1'));
}

TEST_F(PartNamesTest, LibraryRecordCostPowerAndLedColours) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  ComponentDef* def = b.Def(2, {{0, 0}, {4, 0}});
  def->cost = 1.25;
  def->power = 0.1;
  def->flags = kDefShowModelValue | kDefShowFirstValue;
  auto* r = static_cast<ComponentItem*>(b.Part(def, 10, 10));
  // The definition is passed a second time as the library record, the source of COST and POWER.
  // Its two flags make the model and the first value visible.
  c.AddDefaultAttributes(r, "", "", "1k", "", "", def, 0, true);
  EXPECT_STREQ(Text(r, "COST"), "1.25");
  EXPECT_STREQ(Text(r, "POWER"), "0.1");
  EXPECT_TRUE(FindAttribute(r, kAttrIdModel)->displayFlags & kAttrShowValue);
  EXPECT_TRUE(FindAttribute(r, kAttrIdResistance)->displayFlags & kAttrShowValue);
  EXPECT_STREQ(Text(r, "PACKAGE"), "");
  // U goes before the part name unless the name begins with it. The name is empty here, so U alone
  // is left; X4 gives UX4 and U3 stays U3.
  EXPECT_STREQ(Text(r, "COMPNAME"), "U");

  // Without a record or with a zero value the texts are empty; existing
  // attributes keep their node and take the new text.
  AttributeNode* cost = FindAttribute(r, LookupAttributeIndex("COST"));
  c.AddDefaultAttributes(r, "", "", "2k", "", "", nullptr, 0, true);
  // The same node is reused, so pointers to an attribute stay valid when the defaults are applied
  // again.
  EXPECT_EQ(FindAttribute(r, LookupAttributeIndex("COST")), cost);
  EXPECT_STREQ(Text(r, "COST"), "");
  EXPECT_STREQ(Text(r, "RESISTANCE"), "2k");

  // An analog LED takes the first LED type's texts and colour.
  ComponentDef* led = b.Def(141, {{0, 0}, {2, 0}});
  auto* part = static_cast<ComponentItem*>(b.Part(led, 10, 10));
  c.AddAllDefaultAttributes(part);
  // The list is shared beyond this test, so it is emptied before the case without LED types and
  // again at the end.
  AnalogLedTypes().clear();
  c.AddAllDefaultAttributes(part);
  EXPECT_STREQ(Text(part, "COLOR"), "");  // no LED types: plain empty defaults
  // The colour keeps red in its lowest byte: 0x34AB12 is red 12, green AB and blue 34, written as
  // #12AB34. COLOR joins the other five fields with commas.
  AnalogLedTypes().emplace_back("Red", "2", "10m", "1.8", "20m", 0x34AB12);
  c.AddAllDefaultAttributes(part);
  EXPECT_STREQ(Text(part, "COLOR"), "Red,2,10m,1.8,20m");
  EXPECT_STREQ(Text(part, "COLOR_REF"), "#12AB34");  // red, green, blue
  AnalogLedTypes().clear();
  EXPECT_TRUE(FindAttribute(part, LookupAttributeIndex("COLOR_REF"))->displayFlags & kAttrWarningText);
}

TEST_F(PartNamesTest, PackagesFromLikePartsAndTheLibrary) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  ComponentDef* def = b.Def(59, {{0, 0}, {2, 0}});
  auto* first = static_cast<ComponentItem*>(b.Part(def, 10, 10, 0, 0, 0, "U3"));
  auto* second = static_cast<ComponentItem*>(b.Part(def, 20, 10, 0, 0, 0, "X4"));
  // The first like part without a package decides: nothing more.
  c.AssignPackage(second, true);
  EXPECT_NE(FindAttribute(second, LookupAttributeIndex("PACKAGE")), nullptr);
  EXPECT_EQ(FindAttribute(second, LookupAttributeIndex("COMPNAME")), nullptr);

  c.SetAttribute(first, LookupAttributeIndex("PACKAGE"), "DIP14", false);
  c.SetAttribute(first, LookupAttributeIndex("GATE"), "C", false);
  c.AssignPackage(second, true);
  EXPECT_STREQ(Text(second, "PACKAGE"), "DIP14");
  EXPECT_STREQ(Text(second, "GATE"), "C");
  // Package and gate are copied from the like part, but this name is built from the part's own X4.
  EXPECT_STREQ(Text(second, "COMPNAME"), "UX4");

  PackageLibraryEntry entry;
  entry.name = "SO8";
  entry.type = 59;
  entry.pinCount = 2;
  entry.assignsGates = true;
  entry.gateLetters = {"*", "B", "A"};
  PartPlacementServices::Get().packages = {entry};
  c.SetAttribute(first, kAttrIdModel, "so8", false);
  // With false the library is used: the like part still has DIP14, yet SO8 is the result. GATE
  // becomes B, the letter after the * entry.
  c.AssignPackage(first, false);  // same type, pins and data; model name equal without case
  EXPECT_STREQ(Text(first, "PACKAGE"), "SO8");
  EXPECT_STREQ(Text(first, "GATE"), "B");
  EXPECT_STREQ(Text(first, "COMPNAME"), "U3");
  // An entry marked invalid is passed over although its type, pins and model still match.
  PartPlacementServices::Get().packages[0].valid = false;
  EXPECT_EQ(FindPartPackage(first), nullptr);
}

TEST_F(PartNamesTest, PlacingParts) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  ComponentDef* inv = b.Def(59, {{0, 0}, {4, 0}});
  inv->flags = 0x200 | kDefShowPartValue | kDefShowPinNames;  // rotation code 2
  const ComponentDef* current = nullptr;
  std::vector<const ComponentDef*> used, recent;
  auto& services = PartPlacementServices::Get();
  // current is captured by reference, so setting it further down changes what PlaceComponent
  // finds.
  services.currentDefinition = [&] { return current; };
  services.markDefinitionUsed = [&](const ComponentDef* d) { used.push_back(d); };
  services.addRecentComponent = [&](const ComponentDef* d) { recent.push_back(d); };

  EXPECT_EQ(c.PlaceComponent(GridPoint{10, 10}), nullptr);  // nothing chosen
  EXPECT_EQ(doc->undoList.count, 0);
  current = inv;
  // This part serves as the source from which the placed one takes its POWER NODE text.
  auto* gate = b.Part(inv, 40, 40);
  c.SetAttribute(gate, LookupAttributeIndex("POWER NODE"), "VCC", false);

  for (GridPoint bad : {GridPoint{0, 10}, GridPoint{10, 32000}, GridPoint{-5, 10}})
    EXPECT_EQ(c.PlaceComponent(bad), nullptr);
  // A refused position must leave neither an item nor an empty undo step behind.
  EXPECT_EQ(doc->undoList.count, 0);
  EXPECT_EQ(c.items.count, 1);

  ComponentItem* item = c.PlaceComponent(GridPoint{10, 12});
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(doc->undoList.count, 1);
  EXPECT_STREQ(doc->CurrentUndoRecord()->label, "Add");
  // Grid positions are stored times 8, so 10 and 12 become 80 and 96.
  EXPECT_EQ(item->x, 80);
  EXPECT_EQ(item->y, 96);
  EXPECT_EQ(item->rotation, 2);
  EXPECT_TRUE(item->style.flags & kStyleSelected);
  EXPECT_EQ(testing_support::SchematicBuilder::Nodes(item), "0,0");
  // One entry shows that the refused positions above did not mark the definition as used.
  EXPECT_EQ(used, (std::vector<const ComponentDef*>{inv}));

  c.CompleteNewComponent(item);
  EXPECT_STREQ(Text(item, "PART"), "U1");
  // The flag comes from kDefShowPartValue in the definition. Without it the name stays hidden, as
  // the last test shows.
  EXPECT_EQ(FindAttribute(item, kAttrIdPart)->displayFlags, kAttrShowValue);
  EXPECT_STREQ(Text(item, "POWER NODE"), "VCC");  // from the gate already there
  EXPECT_STREQ(Text(item, "GROUND NODE"), "$G_DGND");
  EXPECT_STREQ(Text(item, "COMPNAME"), "U1");
  EXPECT_TRUE(item->displayFlags & 0x8000);
  EXPECT_EQ(recent, (std::vector<const ComponentDef*>{inv}));
  // Placing and completing together count as one change.
  EXPECT_EQ(doc->changeCount, 1);

  // A cancelled attribute dialog removes the part and its undo step, and the
  // counters are recounted.
  services.editPlacedParts = true;
  services.attributeDialog = [](CCirThread&, ComponentItem*) { return false; };
  ComponentItem* cancelled = c.PlaceComponent(GridPoint{20, 12});
  ASSERT_NE(cancelled, nullptr);
  EXPECT_EQ(doc->undoList.count, 2);
  c.CompleteNewComponent(cancelled);
  EXPECT_EQ(doc->undoList.count, 1);
  // The first gate and the completed part are left.
  EXPECT_EQ(c.items.count, 2);
  EXPECT_EQ(c.sections[0].partCounters['U' - 'A'], 1);

  // A part whose bounds begin left of the page is removed as well.
  services.editPlacedParts = false;
  ComponentItem* outside = c.PlaceComponent(GridPoint{1, 1});
  ASSERT_NE(outside, nullptr);
  // Set by hand, because the position itself is accepted; the bounds are looked at when the part
  // is completed.
  outside->bounds.left = -4;
  c.CompleteNewComponent(outside);
  EXPECT_EQ(c.items.count, 2);
}

TEST_F(PartNamesTest, DefinitionNameAsModelAndPackageSource) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  ComponentDef* def = b.Def(2, {{0, 0}, {4, 0}});
  def->name = "RMOD";
  def->flags = kDefNameIsModel | kDefShowModelValue;
  auto* like = static_cast<ComponentItem*>(b.Part(def, 40, 40, 0, 0, 0, "R1"));
  c.SetAttribute(like, kAttrIdResistance, "4k7", false);
  c.SetAttribute(like, LookupAttributeIndex("PACKAGE"), "0805", false);
  c.SetAttribute(like, LookupAttributeIndex("COMPNAME"), "UR1", false);
  like->showPinMarkers = 1;
  // Counts the R1 placed above, so the new part becomes R2.
  c.ResetPartCounters(-1);
  auto* r = static_cast<ComponentItem*>(b.Part(def, 10, 10));
  c.CompleteNewComponent(r);
  EXPECT_STREQ(Text(r, "PART"), "R2");
  EXPECT_EQ(FindAttribute(r, kAttrIdPart)->displayFlags, 0);
  EXPECT_STREQ(Text(r, "RESISTANCE"), "4k7");  // first default from a like part
  // The model text is the definition's own name, because kDefNameIsModel is set.
  EXPECT_STREQ(Text(r, "MODEL"), "RMOD");
  EXPECT_TRUE(FindAttribute(r, kAttrIdModel)->displayFlags & kAttrShowValue);
  EXPECT_STREQ(Text(r, "PACKAGE"), "0805");
  // Taken over from the like part as it stands; a name built from R2 would be UR2.
  EXPECT_STREQ(Text(r, "COMPNAME"), "UR1");
  EXPECT_EQ(r->showPinMarkers, 1);
}

}  // namespace
}  // namespace orvx
