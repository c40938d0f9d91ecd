/*
 * Checks how a part's attributes are named, stored, shown, laid out and copied. An attribute
 * starts as a nameless node from AddAttribute; SetIndex gives it an identity and SetValue its
 * text, while SetAttribute does both and reuses a node that already has that identity. The layout
 * functions then write text offsets into the nodes, working from the part's definition, position
 * and rotation. Some tests also change state outside the circuit: the shared environment settings,
 * and the count of heap calls that are to fail, which goes back to 0 before the test continues.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "catalog/attribute_names.h"
#include "circuit/edit_mark.h"
#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;

class AttributeTest : public CircuitTest {};

TEST_F(AttributeTest, StandardNamesAndLookup) {
  struct Row {
    int index;
    const char* name;
  } rows[] = {
      {1, "PART"},        {2, "VALUE"},    {29, "PARAMS:"},   {32, " ISDTOA "},  {41, " TEMPPART"},
      {95, "SHAPEGROUP"}, {114, "#TITLE"}, {128, " WARNING"}, {131, "FRACTION"}, {62, "TURN-ON VOLTAGES"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(GetAttributeName(row.index), row.name);
    EXPECT_EQ(LookupAttributeIndex(row.name), static_cast<AttributeId>(row.index));
  }
  // Every standard name finds its own row, whatever its first byte.
  for (int i = 1; i <= kStandardAttributeCount; ++i) {
    // The lookup ignores case, so the lowered copy must lead back to the same row. A table
    // searched by first byte has to cope with names that start with a blank or "#".
    std::string lower = GetAttributeName(i);
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(LookupAttributeIndex(lower.c_str()), static_cast<AttributeId>(i)) << lower;
  }
  EXPECT_EQ(GetAttributeName(0), nullptr);
  const char* own = "MyParam";
  // An unknown name comes back as an identity made from the caller's own pointer, so it is good
  // only while that string lives. SetIndex makes the lasting copy.
  EXPECT_EQ(LookupAttributeIndex(own), AttrName(own));
  EXPECT_GE(LookupAttributeIndex("TEMPPART"), 256u);  // the blank belongs to the name
}

TEST_F(AttributeTest, IdentityIsStoredAsIndexOrOwnedName) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  AttributeNode* node = AddAttribute(part);
  // A standard name given as text is turned into its index, so the node holds no string for it and
  // a search by either form finds it.
  ASSERT_EQ(SetIndex(node, AttrName("Value")), 0);
  EXPECT_EQ(node->identity, kAttrIdValue);
  EXPECT_EQ(FindAttribute(part, AttrName("value")), node);
  AttributeNode* mine = AddAttribute(part);
  char name[] = "MYVALUE";
  ASSERT_EQ(SetIndex(mine, AttrName(name)), 0);
  EXPECT_NE(mine->identity, AttrName(name));  // an owned copy
  EXPECT_EQ(FindAttribute(part, AttrName("myvalue")), mine);
  EXPECT_EQ(FindAttribute(part, kAttrIdValue), node);
  // Here the argument is the very string the node owns. Freeing the old name before looking at the
  // new one would leave the node with a dangling identity.
  ASSERT_EQ(SetIndex(mine, mine->identity), 0);  // its own name: kept
  EXPECT_EQ(FindAttribute(part, AttrName("MYVALUE")), mine);
  ASSERT_EQ(SetIndex(mine, 5), 0);  // frees the copy (ASan watches)
  EXPECT_EQ(mine->identity, 5u);
  EXPECT_EQ(FindAttribute(nullptr, 1), nullptr);
  EXPECT_EQ(FindAttribute(part, 0), nullptr);
  // A missing attribute reads as an empty text, not as null, so the result can go straight into a
  // string comparison.
  EXPECT_STREQ(GetAttributeText(part, kAttrIdModel), "");
}

TEST_F(AttributeTest, FontsOfEveryAttributeBecomeUnset) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  AttributeNode* a = AddAttribute(part);
  AttributeNode* b = AddAttribute(part);
  a->font.height = -20;
  SetAttributeFontsUnset(part);
  EXPECT_TRUE(a->font.IsUnset());
  EXPECT_TRUE(b->font.IsUnset());
  // A null part is accepted and nothing happens.
  SetAttributeFontsUnset(nullptr);
}

TEST_F(AttributeTest, ShortValuesStayInline) {
  auto doc = NewCircuit();
  AttributeNode* node = AddAttribute(doc->circuit.NewComponent());
  // Seven characters and the terminator still fit in the node itself; the eighth character moves
  // the text to the heap. Code that frees a value must therefore first tell the two apart.
  ASSERT_EQ(SetValue(node, "1234567"), 0);
  EXPECT_EQ(node->value, node->inlineValue);
  ASSERT_EQ(SetValue(node, "12345678"), 0);
  EXPECT_NE(node->value, node->inlineValue);
  EXPECT_STREQ(node->value, "12345678");
  // The new text lies inside the buffer it is about to replace, so it has to be copied before that
  // buffer is freed. "12345678" from its fifth character is "5678", short enough to go back
  // inline.
  ASSERT_EQ(SetValue(node, node->value + 4), 0);  // its own tail
  EXPECT_STREQ(node->value, "5678");
  EXPECT_EQ(node->value, node->inlineValue);
  FailNextHeapCalls(10);
  EXPECT_EQ(SetValue(node, "a value too long for inline"), kErrOutOfMemory);
  FailNextHeapCalls(0);
  // After a failed allocation the value is null and the earlier "5678" is gone, so readers of
  // value must allow for null.
  EXPECT_EQ(node->value, nullptr);
}

TEST_F(AttributeTest, DisplayText) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  AttributeNode* node = SetAttribute(part, kAttrIdPart, "R1");
  int allocated = 0;
  // Bit 0x1000 asks for the name and 0x2000 for the value. Both together need a new string, which
  // sets allocated to 1 and leaves the caller to free it. The value alone is handed out as the
  // node's own pointer, with allocated 0, and must not be freed.
  char* both = GetDisplayText(node, 0x3000, &allocated, false);
  EXPECT_STREQ(both, "PART=R1");
  EXPECT_EQ(allocated, 1);
  str_free(&both);
  EXPECT_EQ(GetDisplayText(node, 0x2000, &allocated, false), node->value);
  EXPECT_EQ(allocated, 0);
  EXPECT_STREQ(GetDisplayText(node, 0, &allocated, false), "");
  AttributeNode* param = SetAttribute(part, AttrName("Param:Gain"), "10");
  // The last flag drops the "Param:" prefix from the name; the stored identity keeps it.
  EXPECT_STREQ(GetDisplayText(param, 0x1000, &allocated, true), "Gain");
  // Without an allocated pointer the caller gets no word on ownership and must know that name plus
  // value is a new string.
  char* stripped = GetDisplayText(param, 0x3000, nullptr, true);
  EXPECT_STREQ(stripped, "Gain=10");
  str_free(&stripped);
  EXPECT_EQ(GetDisplayText(nullptr, 0x3000, nullptr, false), nullptr);
  // A file name is shortened to the window with "..." but keeps its file.
  AttributeNode* file = SetAttribute(part, kAttrIdFile, "/very/long/folder/name/data.txt");
  // The window is 140 wide and a character 7, with 2 to spare, so 19 characters fit. "FILE=" takes
  // 5 of them, which leaves 14 for the path, and ".../data.txt" needs 12. The full text would have
  // 36.
  char* fitted = GetDisplayText(file, 0x3000, nullptr, false, 7 * 20);
  EXPECT_LE(std::strlen(fitted) * 7 + 2, 7u * 20);
  EXPECT_NE(std::strstr(fitted, ".../data.txt"), nullptr);
  EXPECT_EQ(std::strncmp(fitted, "FILE=", 5), 0);
  str_free(&fitted);
}

TEST_F(AttributeTest, StateAndDisplayTests) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  // With no STATE the part counts as state 1, yet IsStateUp stays 0 because it looks for the word
  // itself.
  EXPECT_EQ(GetStateAttribute(part), 1);  // no STATE
  EXPECT_EQ(IsOnStateNotLow(part), 1);
  EXPECT_EQ(IsDigitalDisplay(part), 1);
  EXPECT_EQ(IsStateUp(part), 0);
  struct Case {
    const char* value;
    int expected;
    const char* after;
  } cases[] = {{"0", 0, "0"}, {"1", 1, "1"}, {"Up", 0, "Up"}, {"5", 1, "1"}, {"-3", 1, "1"}};
  // Reading the state can also rewrite it: a number other than 0 and 1 gives 1, and the stored
  // text is changed to match, so "5" and "-3" both end as "1". A word such as "Up" gives 0 and is
  // left as it is.
  for (const Case& c : cases) {
    SetAttribute(part, kAttrIdState, c.value);
    EXPECT_EQ(GetStateAttribute(part), c.expected) << c.value;
    EXPECT_STREQ(GetAttributeText(part, kAttrIdState), c.after);
  }
  // Five values were set in turn, but on one node: SetAttribute overwrites the attribute it finds.
  EXPECT_EQ(part->attributes.count, 1);
  SetAttribute(part, kAttrIdState, "closed");
  EXPECT_EQ(IsStateClosed(part), 1);
  SetAttribute(part, kAttrIdOnState, "LOW");
  EXPECT_EQ(IsOnStateNotLow(part), 0);
  SetAttribute(part, kAttrIdAnalogOrDigital, "analog");
  EXPECT_EQ(IsDigitalDisplay(part), 0);
  SetAttribute(part, kAttrIdAmpsOrVolts, "Amps");
  EXPECT_EQ(IsAmpsDisplay(part), 1);
}

TEST_F(AttributeTest, SwitchAndRelayResistances) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  SetAttribute(part, kAttrIdRon, "1m");
  SetAttribute(part, kAttrIdRoff, "1MEG");
  int status = 0;
  // The flag picks one side of the switch. With no STATE the true side conducts at RON and the
  // false side has ROFF; "Up" below turns the true side to ROFF.
  EXPECT_DOUBLE_EQ(SwitchStateResistance(&doc->circuit, part, true, &status), 1e-3);
  EXPECT_DOUBLE_EQ(SwitchStateResistance(&doc->circuit, part, false, &status), 1e6);
  // A relay conducts only once its state is "Closed"; without a STATE it gives ROFF, unlike the
  // true side of the switch.
  EXPECT_DOUBLE_EQ(RelayStateResistance(&doc->circuit, part, &status), 1e6);
  SetAttribute(part, kAttrIdState, "Up");
  EXPECT_DOUBLE_EQ(SwitchStateResistance(&doc->circuit, part, true, &status), 1e6);
  SetAttribute(part, kAttrIdState, "Closed");
  EXPECT_DOUBLE_EQ(RelayStateResistance(&doc->circuit, part, &status), 1e-3);
  EXPECT_EQ(status, 0);
  status = 7;  // an earlier failure: nothing is evaluated
  EXPECT_EQ(RelayStateResistance(&doc->circuit, part, &status), 0.0);
  EXPECT_EQ(status, 7);
  status = 0;
  SetAttribute(part, kAttrIdRon, "fast");
  // The state is still "Closed", so RON is the text evaluated, and "fast" is no number. The 0.0
  // that comes back looks like a perfect contact; only the status tells the failure apart.
  EXPECT_EQ(RelayStateResistance(&doc->circuit, part, &status), 0.0);
  EXPECT_NE(status, 0);
}

TEST_F(AttributeTest, PageFontOfNewAttributes) {
  auto doc = NewCircuit();
  // The page font is changed before the attribute exists, because it is taken over when the
  // circuit's SetAttribute creates the node.
  doc->circuit.sections[0].pages[0].display.attributeFont.height = 33;
  ComponentItem* part = doc->circuit.NewComponent();
  AttributeNode* node = doc->circuit.SetAttribute(part, kAttrIdPart, "R1", true);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->font.height, 33);
  // The second call finds the node of the first and changes its text alone, so pointers to the
  // node stay good.
  EXPECT_EQ(doc->circuit.SetAttribute(part, kAttrIdPart, "R2", true), node);
  EXPECT_STREQ(node->value, "R2");
}

TEST_F(AttributeTest, ValueAttributeIndex) {
  auto doc = NewCircuit();
  ComponentItem* part = doc->circuit.NewComponent();
  ComponentDef def;
  part->definition = &def;
  struct Case {
    int type, expected;
  } cases[] = {{2, 101}, {3, 102}, {4, 103}, {123, 22}, {1, 2}, {22, 2}};
  // Types 2, 3, 4 and 123 have an attribute of their own for the value. The others tried fall back
  // to 2, which is VALUE; type 22 does too, although 22 is itself the index used for type 123.
  for (const Case& c : cases) {
    def.type = c.type;
    EXPECT_EQ(GetValueAttributeIndex(part), c.expected) << c.type;
  }
}

TEST_F(AttributeTest, WarningsAndTransientAttributes) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentItem* part = c.NewComponent();
  // A second warning is joined to the first with a comma and a blank, so the part keeps one
  // WARNING attribute however the two calls follow each other.
  ASSERT_EQ(AddWarning(part, "a"), 0);
  ASSERT_EQ(AddWarning(part, "b"), 0);
  AttributeNode* warning = FindAttribute(part, kAttrIdWarning);
  ASSERT_NE(warning, nullptr);
  EXPECT_STREQ(warning->value, "a, b");
  EXPECT_EQ(warning->displayFlags, 0x100);
  EXPECT_EQ(part->attributes.count, 1);
  SetAttribute(part, kAttrIdPart, "R1");
  AttributeNode* temp = SetAttribute(part, 41, "X");
  temp->displayFlags = kAttrTransient | kAttrShowValue;
  c.RemoveAllTransientAttributes();
  c.RemoveWarnings();
  // Of PART, WARNING and the transient node only PART is left, so the two removals take nothing
  // that belongs to the user.
  EXPECT_EQ(part->attributes.count, 1);
  EXPECT_STREQ(GetAttributeText(part, kAttrIdPart), "R1");
}

TEST_F(AttributeTest, AddedAttributesStackDownwards) {
  auto doc = NewCircuit();
  CircuitServices::Environment().attributeLineSpacing = 12;
  ComponentItem* part = doc->circuit.NewComponent();
  // Cleared by hand so that the 1 checked below can come only from AddAttribute.
  part->attributesDirty = 0;
  AttributeNode* first = AddAttribute(part);
  AttributeNode* second = AddAttribute(part);
  EXPECT_EQ(first->offsetY, 0);
  // A new node is placed one line spacing below the one before it, here 0 + 12. Its identity stays
  // 0 until SetIndex names it.
  EXPECT_EQ(second->offsetY, 12);
  EXPECT_EQ(part->attributesDirty, 1);
  EXPECT_EQ(first->identity, 0u);
}

TEST_F(AttributeTest, CopyAttributes) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ComponentDef def = testing_support::ThreePinDef();
  ComponentItem* source = c.NewComponent();
  source->definition = &def;
  AttributeNode* a = SetAttribute(source, kAttrIdPart, "R1");
  a->offsetX = 5;
  a->state = 1;
  SetAttribute(source, AttrName("Param:LongName"), "a long value text");
  ComponentItem* target = c.NewComponent();
  SetAttribute(target, kAttrIdModel, "old");
  // The copy replaces the target's attributes, so the old MODEL is gone and the count is 2, not 3.
  // The definition is shared as a pointer, not duplicated.
  ASSERT_EQ(CopyAttributes(target, source), 0);
  EXPECT_EQ(target->definition, &def);
  EXPECT_EQ(target->attributes.count, 2);
  auto* copy = static_cast<AttributeNode*>(target->attributes.head);
  EXPECT_EQ(copy->offsetX, 5);
  EXPECT_EQ(copy->state, 0);  // selection is not copied
  EXPECT_STREQ(GetAttributeText(target, AttrName("param:longname")), "a long value text");
  // A source marked as being edited gives its attributes, not its definition.
  ComponentDef other = testing_support::ThreePinDef();
  target->definition = &other;
  {
    // The mark lasts as long as this block. While it is set, the target keeps the definition it
    // had and only the attributes are replaced.
    ScopedBeingEdited mark(source);
    ASSERT_EQ(CopyAttributes(target, source), 0);
  }
  EXPECT_EQ(target->definition, &other);
  EXPECT_EQ(target->attributes.count, 2);
  EXPECT_FALSE(IsBeingEdited(source));  // the mark goes with the guard
  // Any failure is reported: a copy with attributes missing is never success.
  for (int skip = 0; skip < 8; ++skip) {
    FailNextHeapCalls(10, skip);
    int rc = CopyAttributes(target, source);
    FailNextHeapCalls(0);
    if (rc == 0) {
      EXPECT_EQ(target->attributes.count, 2) << skip;
    } else {
      EXPECT_EQ(rc, kErrOutOfMemory);
    }
  }
}

TEST_F(AttributeTest, LayoutByRotation) {
  // Hand values: x1 = 10, y1 = 4, x2 = 20, y2 = 6, width w = 7 * 2 = 14 and
  // line height h = 16 of the headless metrics, one text at A = 4, B = 6.
  struct Case {
    int r, x, y;
  } cases[] = {{0, 10, 4},   {1, 20, 6},   {2, -24, -20}, {3, -34, -22},
               {4, 10, -20}, {5, 20, -22}, {6, -24, 4},   {7, -34, 6}};
  for (const Case& c : cases) {
    // The two x values come before the two y values. Even rotations start from (x1, y1), odd ones
    // from (x2, y2). Where an axis is turned, the offset is negated and the text's own size taken
    // off as well, so that it ends at the corner: for rotation 2, x = -10 - 14 = -24 and y = -4 -
    // 16 = -20.
    GridPoint p = ComputeTextOffset(c.r, 10, 20, 4, 6, 14, 16);
    EXPECT_EQ(p.x, c.x) << c.r;
    EXPECT_EQ(p.y, c.y) << c.r;
  }
  auto doc = NewCircuit();
  ComponentDef def;
  def.labelX1 = 10;
  def.labelY1 = 4;
  def.labelX2 = 20;
  def.labelY2 = 6;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = 1000;
  part->y = 1000;
  SetAttribute(part, kAttrIdPart, "R1");
  SetAttribute(part, kAttrIdValue, "")->displayFlags = 0x2000;  // empty: (0, 0), no advance
  SetAttribute(part, kAttrIdModel, "M7");
  part->rotation = 2;
  LayoutAttributeTexts(part);
  auto* first = static_cast<AttributeNode*>(part->attributes.head);
  auto* empty = static_cast<AttributeNode*>(first->next);
  auto* third = static_cast<AttributeNode*>(empty->next);
  EXPECT_EQ(first->offsetX, -24);
  EXPECT_EQ(first->offsetY, -20);
  EXPECT_EQ(empty->offsetX, 0);
  EXPECT_EQ(empty->offsetY, 0);
  // With rotation 2 the lines run upwards: -20 - 16 = -36. The empty text between them took no
  // line.
  EXPECT_EQ(third->offsetY, -36);  // one line further
}

// Only texts the part did not show before are placed: the name the user
// moved stays, the model given its first value takes its line.
TEST_F(AttributeTest, LayoutOfTextsShownAnewKeepsTheOthers) {
  auto doc = NewCircuit();
  ComponentDef def;
  def.labelX1 = 4;
  def.labelY1 = -30;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = part->y = 1000;
  SetAttribute(part, kAttrIdPart, "D1");
  SetAttribute(part, kAttrIdModel, "")->displayFlags = 0x2000;
  LayoutAttributeTexts(part);
  auto* name = static_cast<AttributeNode*>(part->attributes.head);
  auto* model = static_cast<AttributeNode*>(name->next);
  ASSERT_EQ(model->offsetY, 0);
  name->offsetX = 40;  // moved by the user
  // This is a snapshot of the part before the edit. LayoutTextsShownAnew compares against it, so
  // it has to be filled before the model gets its value.
  ComponentItem before{};
  before.kind = kItemComponent;
  ASSERT_EQ(CopyAttributes(&before, part), 0);
  SetAttribute(part, kAttrIdModel, "DMOD");
  LayoutTextsShownAnew(part, before);
  EXPECT_EQ(name->offsetX, 40);
  EXPECT_EQ(model->offsetX, 4);
  // The name still counts as the first line although it was moved and is not placed again, so the
  // model lands one line height below -30.
  EXPECT_EQ(model->offsetY, -30 + CircuitServices::Fonts().LineHeight(model->font));
  // Shown already: a changed model keeps its place.
  model->offsetX = 70;
  // The snapshot is a local item outside the circuit, so the test empties it itself, here and at
  // the end.
  before.attributes.FreeAll();
  ASSERT_EQ(CopyAttributes(&before, part), 0);
  SetAttribute(part, kAttrIdModel, "DOTHER");
  LayoutTextsShownAnew(part, before);
  EXPECT_EQ(model->offsetX, 70);
  before.attributes.FreeAll();
}

TEST_F(AttributeTest, LayoutClampsAtThePageOrigin) {
  auto doc = NewCircuit();
  ComponentDef def;
  def.labelX1 = 10;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = 16;
  part->y = 400;
  part->rotation = 2;
  SetAttribute(part, kAttrIdPart, "LONGNAME");
  LayoutAttributeTexts(part);
  // Unlimited, the offset would be -10 - 56 = -66, the text being 8 characters of 7. From x = 16
  // that is left of the page, so it is held at -16, where the text starts at 0.
  EXPECT_EQ(static_cast<AttributeNode*>(part->attributes.head)->offsetX, -16);
  CircuitServices::Environment().componentEditorOpen = true;
  LayoutAttributeTexts(part);
  // In the component editor there is no page origin to respect, and the full offset stands.
  EXPECT_EQ(static_cast<AttributeNode*>(part->attributes.head)->offsetX, -10 - 56);
}

TEST_F(AttributeTest, LayoutAtTheCoordinateLimits) {
  auto doc = NewCircuit();
  ComponentDef def;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  part->x = INT_MIN;
  part->y = INT_MIN;
  SetAttribute(part, kAttrIdPart, "R1");
  SetAttribute(part, kAttrIdValue, "10k");
  auto* first = static_cast<AttributeNode*>(part->attributes.head);
  auto* second = static_cast<AttributeNode*>(first->next);
  // Keeping the texts right of and below the page origin asks for offsets of
  // 2^31: held at the largest offset there is.
  LayoutAttributeTexts(part);
  EXPECT_EQ(first->offsetX, INT_MAX);
  EXPECT_EQ(first->offsetY, INT_MAX);
  // Label corners at the ends of the range: the running offsets and the
  // turned ones are held there too.
  CircuitServices::Environment().componentEditorOpen = true;
  // With the editor flag set the page limit is off, so what is tested is the sum itself: the
  // second line would be INT_MAX + 16, which overflows an int.
  def.labelX1 = INT_MAX;
  def.labelY1 = INT_MAX;
  LayoutAttributeTexts(part);
  EXPECT_EQ(first->offsetY, INT_MAX);
  EXPECT_EQ(second->offsetY, INT_MAX);
  part->rotation = 2;
  LayoutAttributeTexts(part);
  // Turned, the offset would be -INT_MAX - 14, which is below INT_MIN, so the limit has to hold at
  // the lower end too.
  EXPECT_EQ(first->offsetX, INT_MIN);
  EXPECT_EQ(first->offsetY, INT_MIN);
  EXPECT_EQ(second->offsetY, INT_MIN);
}

TEST_F(AttributeTest, BusAndMeterLayout) {
  auto doc = NewCircuit();
  BusItem* bus = doc->circuit.NewBus();
  bus->x = bus->y = 800;
  SetAttribute(bus, kAttrIdPart, "B1");
  SetAttribute(bus, kAttrIdValue, "V");
  LayoutAttributeTexts(bus);
  auto* first = static_cast<AttributeNode*>(bus->attributes.head);
  EXPECT_EQ(first->offsetX, 0);
  // A bus has no definition to take label corners from; its texts start at a fixed -22 and go down
  // by the line height of 16.
  EXPECT_EQ(first->offsetY, -22);
  EXPECT_EQ(static_cast<AttributeNode*>(first->next)->offsetY, -22 + 16);

  ComponentShape meterShape{"Meter", {-40, -30, 40, 30}};
  ComponentDef meter;
  // For this type LOW and HIGH are placed from the shape's box, not from the label corners, which
  // are left unset here. The place is worked out unturned and then rotated with the part.
  meter.type = 142;
  meter.shape = &meterShape;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &meter;
  part->x = part->y = 800;
  SetAttribute(part, kAttrIdLow, "0");
  SetAttribute(part, kAttrIdHigh, "10");
  part->rotation = 1;  // (x, y) -> (-y, x)
  LayoutAttributeTexts(part);
  AttributeNode* low = FindAttribute(part, kAttrIdLow);
  AttributeNode* high = FindAttribute(part, kAttrIdHigh);
  EXPECT_EQ(low->offsetX, -(30 - 16));  // (left + 8, bottom - 16) = (-32, 14)
  EXPECT_EQ(low->offsetY, -32);
  EXPECT_EQ(high->offsetX, -14);  // (right - 16, bottom - 16) = (24, 14)
  EXPECT_EQ(high->offsetY, 24);
}

}  // namespace
}  // namespace orvx
