// The component editor's pin rules without its window: the IBIS sets of a
// subcircuit, new pins of the digital primitives in their kind order, the
// PINDLY pair, the count fields' captions, and the pins placed on the free
// ends of a symbol's leads.
#include "schematic/library/component_editor_pins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

std::string PinList(const ComponentDef& def) {
  std::string out;
  for (const PinDef& pin : def.pins)
    out += (out.empty() ? "" : " ") + pin.name + ":" + pin.kind + "@" + std::to_string(pin.x) + "," +
           std::to_string(pin.y);
  return out;
}

ComponentDef WithPins(int type, const std::vector<PinDef>& pins) {
  ComponentDef def;
  def.type = type;
  def.pins = pins;
  return def;
}

TEST(ComponentEditorPins, IbisSetsKeepTheirNamesAndReuseTheFreedPlaces) {
  // "x" goes and lends its place to the missing "En".
  ComponentDef output = WithPins(kRowSubckt, {{"in", "", 0, 0, 'd'}, {"x", "", 4, 1, 'a'}, {"Out", "", 8, 0, 'a'}});
  EXPECT_TRUE(ApplyIbisPinSet(output, 3));
  EXPECT_EQ(PinList(output), "in:a@0,0 Out:a@8,0 En:a@4,1");
  EXPECT_EQ(output.ClassifyPinSet(), 3);
  EXPECT_NE(output.flags & kMaskPinSetClass, 0u);
  // A second pin of a name met before is not kept.
  ComponentDef twice = WithPins(kRowSubckt, {{"In", "", 0, 0, 'a'}, {"In", "", 0, 2, 'a'}});
  EXPECT_TRUE(ApplyIbisPinSet(twice, 1));
  EXPECT_EQ(PinList(twice), "In:a@0,0");
  // Names no pin lends a place to go one grid unit below the pin before.
  ComponentDef supplies = WithPins(kRowSubckt, {{"In", "", 2, 3, 'a'}});
  EXPECT_TRUE(ApplyIbisPinSet(supplies, 2));
  EXPECT_EQ(PinList(supplies), "In:a@2,3 Vcc:a@2,4 Vee:a@2,5");
  // Only a subcircuit's pins form a set; "Standard" clears the mark.
  ComponentDef macro = WithPins(kRowMacro, {{"In", "", 0, 0, 'a'}});
  EXPECT_FALSE(ApplyIbisPinSet(macro, 1));
  EXPECT_EQ(macro.flags & kMaskPinSetClass, 0u);
  EXPECT_TRUE(ApplyIbisPinSet(output, 0));
  EXPECT_EQ(output.flags & kMaskPinSetClass, 0u);
  EXPECT_EQ(output.PinCount(), 3);
}

TEST(ComponentEditorPins, NewDigitalPinsKeepTheKindOrder) {
  ComponentDef logic = WithPins(kRowLogicExpression, {{"A", "", 0, 0, 'i'}, {"Y", "", 4, 0, 'o'}});
  AddPinAt(logic, 'o', "Z", "", 4, 2);
  AddPinAt(logic, 'i', "B", "", 0, 2);
  EXPECT_EQ(PinList(logic), "A:i@0,0 B:i@0,2 Y:o@4,0 Z:o@4,2");
  // The pair: the output one grid unit below the input; the enables and
  // references between the inputs and the outputs.
  ComponentDef delay = WithPins(kRowPinDelayDef, {{"EN", "", 0, 0, 'e'}});
  AddDelayPairAt(delay, "IN1", "OUT1", 3, 5);
  AddPinAt(delay, 'r', "REF", "", 1, 1);
  EXPECT_EQ(PinList(delay), "IN1:i@3,5 REF:r@1,1 EN:e@0,0 OUT1:o@3,6");
  int input = -1, output = -1;
  delay.CountDigitalPinKinds();
  delay.GetPinPair(3, &input, &output);
  EXPECT_EQ(input, 0);
  EXPECT_EQ(output, 3);
  // A macro's pin takes its second name.
  ComponentDef macro = WithPins(kRowMacro, {});
  AddPinAt(macro, 'd', "CLK", "CLOCK", -1, 2);
  EXPECT_EQ(macro.pins[0].altName, "CLOCK");
  EXPECT_EQ(macro.pins[0].kind, 'D');
  EXPECT_TRUE(DefinitionStoresPinNames(kRowMacro));
  EXPECT_TRUE(DefinitionStoresPinNames(kRowConstraintDef));
  EXPECT_FALSE(DefinitionStoresPinNames(kRowResistor));
}

TEST(ComponentEditorPins, CountFieldsFollowTheDefinition) {
  struct Case {
    int type;
    std::int32_t data1, data2;
    std::vector<PinDef> pins;
    bool captionShown, firstShown;
    const char* firstCaption;
    const char* firstText;
    bool secondShown;
    const char* secondCaption;
    bool readOnly;
  };
  const Case cases[] = {
      {kRowResistor, 0, 0, {}, false, false, "", "0", false, "", false},
      {kRowNPort, 3, 0, {}, true, true, "Ports", "3", false, "", false},
      {kRowSubckt, 0, 0, {}, true, false, "Type", "0", false, "", false},
      {kRowAdc, 8, 0, {}, true, true, "Address", "8", false, "", false},
      {kRowStim, 0, 4, {}, false, false, "", "0", true, "Width", false},
      {kRowLogicExpression, 0, 0, {{"A", "", 0, 0, 'i'}, {"B", "", 0, 1, 'i'}, {"Y", "", 0, 2, 'o'}}, true, true,
       "Pins", "(2,1)", false, "", true},
      {kRowPinDelayDef, 0, 0, {{"A", "", 0, 0, 'i'}, {"E", "", 0, 1, 'e'}, {"Y", "", 0, 2, 'o'}}, true, true,
       "Pins", "(1,1,0)", false, "", true},
      {kRowConstraintDef, 0, 0, {{"A", "", 0, 0, 'i'}, {"B", "", 0, 1, 'i'}}, true, true, "Pins", "(2)", false,
       "", true},
  };
  for (const Case& c : cases) {
    ComponentDef def = WithPins(c.type, c.pins);
    def.data1 = c.data1;
    def.data2 = c.data2;
    const CountFields f = DescribeCountFields(def);
    SCOPED_TRACE(ComponentTypeRow(c.type).name);
    EXPECT_EQ(f.captionShown, c.captionShown);
    EXPECT_EQ(f.firstShown, c.firstShown);
    if (c.captionShown) {
      EXPECT_EQ(f.firstCaption, c.firstCaption);
    }
    if (c.firstShown) {
      EXPECT_EQ(f.firstText, c.firstText);
    }
    EXPECT_EQ(f.secondShown, c.secondShown);
    if (c.secondShown) {
      EXPECT_EQ(f.secondCaption, c.secondCaption);
    }
    EXPECT_EQ(f.readOnly, c.readOnly);
  }
  // The count a definition would have with other counts; none for ports
  // without a port.
  ComponentDef ports = WithPins(kRowNPort, {});
  EXPECT_EQ(ComputePinCount(ports, 2, 0), 4);
  EXPECT_EQ(ComputePinCount(ports, 0, 0), -1);
  EXPECT_EQ(ports.data1, 0);
}

TEST(ComponentEditorPins, PinsGoToTheFreeEndsOfTheLeads) {
  // A box and three leads touching it at one end, drawn in this order;
  // a line inside the box touching it at both ends is no lead.
  std::vector<PreviewSegment> segments = {
      {0, 0, 32, 32, 1},     // the box
      {-16, 8, 0, 8, 0},     // left lead, free end first
      {32, 8, 48, 8, 0},     // right lead, free end last
      {0, 16, 32, 16, 0},    // across the box
      {-16, 24, 0, 24, 0},   // lower left lead
      {100, 100, 120, 100, 0},  // far away
  };
  ComponentDef def = WithPins(kRowMacro, {{"A"}, {"B"}, {"C"}, {"D"}});
  PlacePinsFromShape(def, segments);
  EXPECT_EQ(segments[1].mark, 2);
  EXPECT_EQ(segments[2].mark, 2);
  EXPECT_EQ(segments[2].x1, 48);  // turned: the free end first
  EXPECT_EQ(segments[3].mark, 0);
  EXPECT_EQ(segments[5].mark, 0);
  EXPECT_EQ(PinList(def), "A:a@-2,1 B:a@6,1 C:a@-2,3 D:a@0,5");
  // Grid units of the segments: halves up from 0, negative values toward 0.
  EXPECT_EQ(SegmentGrid(12), 2);
  EXPECT_EQ(SegmentGrid(11), 1);
  EXPECT_EQ(SegmentGrid(-12), -1);
  EXPECT_TRUE(PointOnGridSegment(-1, 17, {0, 0, 32, 32, 1}));
  EXPECT_FALSE(PointOnGridSegment(8, 17, {0, 0, 32, 32, 1}));
}

TEST(ComponentEditorPins, AutoMacroBlocksResizeByTheirHandles) {
  // A block without width or height is drawn 6 grid units wide and high.
  ComponentDef def = WithPins(kRowMacro, {{"A", "", -2, 1, 'a'}, {"Y", "", 6, 1, 'a'}, {"T", "", 2, -2, 'a'}});
  def.autoRect = {2, 2, 2, 2};
  GiveDefaultBlock(def);
  EXPECT_EQ(def.autoRect.right, 8);
  EXPECT_EQ(def.autoRect.bottom, 8);
  def.autoRect = {0, 0, 4, 4};
  // Corners and edge middles, 4 drawing units either way (the far edge
  // excluded); the inside is no handle.
  EXPECT_EQ(HitBlockHandle(def.autoRect, 0, 0), 0);
  EXPECT_EQ(HitBlockHandle(def.autoRect, 16, -4), 1);
  EXPECT_EQ(HitBlockHandle(def.autoRect, 35, 35), 4);
  EXPECT_EQ(HitBlockHandle(def.autoRect, 36, 32), -1);
  EXPECT_EQ(HitBlockHandle(def.autoRect, 16, 16), -1);
  // The right edge dragged to 7: the right pin follows it, the others stay.
  const Rect start = def.autoRect;
  const std::vector<PinDef> pins = def.pins;
  DragBlockHandle(def, start, pins, 3, 7, 2);
  EXPECT_EQ(def.autoRect.right, 7);
  EXPECT_EQ(PinList(def), "A:a@-2,1 Y:a@9,1 T:a@2,-2");
  // Past the left edge the block stays normalised.
  DragBlockHandle(def, start, pins, 3, -3, 2);
  EXPECT_EQ(def.autoRect.left, -3);
  EXPECT_EQ(def.autoRect.right, 0);
  // A pin faces the box from a side, not from a corner or the inside.
  EXPECT_TRUE(PinFacesBlock(start, -2, 1));
  EXPECT_TRUE(PinFacesBlock(start, 2, 6));
  EXPECT_FALSE(PinFacesBlock(start, -2, -2));
  EXPECT_FALSE(PinFacesBlock(start, 2, 2));
}

}  // namespace
}  // namespace orvx
