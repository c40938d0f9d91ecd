// Align Attributes over a small circuit: positions between parts a quarter
// turn apart are skipped (or laid out afresh when asked), a turned copy of
// the same turn takes the offsets, a wire gives its colour to plain wires
// only, and the names the dialog shows.
#include "schematic/attribute_align.h"

#include <gtest/gtest.h>

#include "circuit/attributes.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

class AttributeAlignTest : public CircuitTest {
 protected:
  AttributeAlignTest() : doc_(NewCircuit()), c_(doc_->circuit), b_(c_) {
    reports_.mainWindow = true;
    Services::SetReportHost(&reports_);
    doc_->undoEnabled = 1;
  }
  static AttributeNode* First(DrawingItem* item) { return static_cast<AttributeNode*>(item->attributes.head); }
  doubles::RecordingReportHost reports_;
  testing_support::DocPtr doc_;
  CCirThread& c_;
  SchematicBuilder b_;
};

TEST_F(AttributeAlignTest, QuarterTurnedSourceMovesNothingUnlessLaidOutAfresh) {
  DrawingItem* source = b_.Resistor(10, 10, 0, 0, "R1");
  DrawingItem* target = b_.Resistor(30, 10, 0, 0, "R2");
  source->rotation = 1;
  First(source)->offsetX = 100, First(source)->offsetY = 50;
  First(target)->offsetX = 7, First(target)->offsetY = 9;
  AttributeAlignOptions o;
  o.positions = true;
  AlignAttributes(*doc_, *source, o);
  EXPECT_EQ(First(target)->offsetX, 7);
  EXPECT_EQ(First(target)->offsetY, 9);
  EXPECT_EQ(doc_->UndoMenuText(), "&Undo Align Attributes");

  o.turned = true;  // now the target's texts are laid out for its own turn
  AlignAttributes(*doc_, *source, o);
  DrawingItem* fresh = b_.Resistor(50, 10, 0, 0, "R3");
  LayoutAttributeTexts(fresh);
  EXPECT_EQ(First(target)->offsetX, First(fresh)->offsetX);
  EXPECT_EQ(First(target)->offsetY, First(fresh)->offsetY);

  // The same turn: the offsets are copied as they are.
  target->rotation = 1;
  AlignAttributes(*doc_, *source, o);
  EXPECT_EQ(First(target)->offsetX, 100);
  EXPECT_EQ(First(target)->offsetY, 50);
}

TEST_F(AttributeAlignTest, WireColourGoesToPlainWiresOnly) {
  DrawingItem* wire = b_.Wire(0, 0, 10, 0);
  DrawingItem* plain = b_.Wire(0, 5, 10, 5);
  DrawingItem* bus = b_.Wire(0, 9, 10, 9);
  static_cast<WireItem*>(bus)->extra = 3;
  wire->style.borderColour = 0xFF;
  AttributeAlignOptions o;
  o.colours = true;
  AlignAttributes(*doc_, *wire, o);
  EXPECT_EQ(plain->style.borderColour, 0xFFu);
  EXPECT_NE(bus->style.borderColour, 0xFFu);
}

TEST_F(AttributeAlignTest, NamesOfWhatIsAligned) {
  std::string name, plural;
  DrawingItem* r = b_.Resistor(10, 10, 0, 0, "R1");
  AlignmentNames(*r, &name, &plural);
  EXPECT_EQ(name, "R1");
  EXPECT_EQ(plural, static_cast<ComponentItem*>(r)->definition->name + "s");
  DrawingItem* wire = b_.Wire(0, 0, 10, 0);
  AlignmentNames(*wire, &name, &plural);
  EXPECT_EQ(name, "Selected Wire");
  EXPECT_EQ(plural, "Wires");
  static_cast<WireItem*>(wire)->extra = 2;
  AlignmentNames(*wire, &name, &plural);
  EXPECT_EQ(name, "Selected Bus Wire");
  EXPECT_EQ(plural, "Bus Wires");
  ComponentDef battery;
  battery.name = "Battery";
  const ComponentDef* own = static_cast<ComponentItem*>(r)->definition;
  static_cast<ComponentItem*>(r)->definition = &battery;
  c_.SetAttribute(r, kAttrIdPart, "", false);
  AlignmentNames(*r, &name, &plural);
  EXPECT_EQ(name, "Battery");
  EXPECT_EQ(plural, "Batteries");
  static_cast<ComponentItem*>(r)->definition = own;
  const int inverse[8] = {0, 3, 2, 1, 4, 5, 6, 7};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(InverseRotation(code), inverse[code]);
}

}  // namespace
}  // namespace orvx
