// The digital parts of the SPICE export: U-device lines with their sizes,
// default power nodes and models, stimulus widths and bodies whose pin names
// become node names; SPICE2G writes the unsupported-part comment.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/node_names.h"
#include "circuit/tests/schematic_builder.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/tests/schematic_context.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/spice_export/digital_parts.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/part_lines.h"
#include "tools/tests/export_line_text.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

// Tests add their parts, set attributes and then ask Lines for the exported text in one dialect.
// Node numbers follow the order in which parts and their pins were added, which is why the
// expected lines count on from one part to the next.
class SpiceExportDigital : public ::testing::Test {
 protected:
  // The services receive pointers to members of this fixture, and all of this must be in place
  // before Lines converts anything.
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
  }

  // A part whose pins, named as given, each stand on their own node.
  ComponentItem* Add(int type, std::initializer_list<const char*> pins, const char* name, int inputs = 0) {
    // Pins stand 4 apart and parts 10 apart, so no two pins meet and none share a node. A part
    // with four pins has them at x = 0, 4, 8 and 12.
    ComponentDef* def = b.Def(type, {});
    int x = 0;
    for (const char* pin : pins) {
      def->pins.push_back(PinDef{pin, "", x, 0, 'a'});
      x += 4;
    }
    // Tells the export how many of the pins are inputs: 3 makes the four-pin gate an AND(3). Types
    // that take their sizes from elsewhere leave it at 0.
    def->inputPins = inputs;
    return static_cast<ComponentItem*>(b.Part(def, 0, 10 * parts++, 0, 0, 0, name));
  }

  std::string Lines(int dialect) {
    // Numbering happens once, on the first call, so every part must be added before it. Attributes
    // and node names may still change between calls, and the tests use this to export one circuit
    // several times. EXPECT_EQ is used because ASSERT_EQ cannot stand in a function that returns a
    // value.
    if (!numbered) {
      EXPECT_EQ(b.Number(), 0);
      numbered = true;
    }
    ExportLineList list;
    AppendExportText(list, "");
    EXPECT_EQ(ConvertPartLines(*c, list, 1, dialect), 0);
    return testing::JoinedExportText(list);
  }

  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  SchematicBuilder b{*c};
  int parts = 0;
  bool numbered = false;
};

TEST_F(SpiceExportDigital, GatesNameTheirSizeDefaultNodesAndModels) {
  // A1 sets no attributes and so shows the defaults: $G_DPWR, $G_DGND, the timing model word Model
  // and IO_STD. The inverter below overrides all but the ground node.
  Add(60 /* AND */, {"1", "2", "3", "4"}, "A1", 3);
  ComponentItem* inv = Add(59 /* INV */, {"A", "Y"}, "U2");
  SetAttribute(inv, 6 /* TIMING MODEL */, "D_INV");
  SetAttribute(inv, 7 /* I/O MODEL */, "IO_HC");
  SetAttribute(inv, 8 /* MNTYMXDLY */, "2");
  SetAttribute(inv, 10 /* POWER NODE */, "VDD");
  Add(69 /* NANDA */, {"A1", "A2", "B1", "B2", "Y1", "Y2"}, "U3", 2);
  Add(98 /* PULLUP */, {"P1", "P2"}, "U4");  // its type has no timing model
  const std::string text = Lines(kPSpice);
  for (const char* expected : {"A1 AND(3) $G_DPWR $G_DGND  1 2 3 4\n+ Model IO_STD\n",
                               "U2 INV VDD $G_DGND  5 6\n+ D_INV IO_HC MNTYMXDLY=2\n",
                               "U3 NANDA(2,1) $G_DPWR $G_DGND  7 8 9 10 11 12\n+ Model IO_STD\n",
                               "U4 PULLUP(2) $G_DPWR $G_DGND  13 14\n+ IO_STD\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // A power node the node table ties to ground is written 0.
  NodeNameEntry ground;
  ground.name = "VGND";
  ground.number = 0;
  ground.instance = 1;
  c->nodeNames.entries.push_back(ground);
  // VDD has no entry in the node table and is written by name, while VGND is found there with
  // number 0. The pins keep nodes 5 and 6 because the circuit is not numbered again.
  SetAttribute(inv, 11 /* GROUND NODE */, "VGND");
  EXPECT_NE(Lines(kPSpice).find("U2 INV VDD 0  5 6\n"), std::string::npos);
  // SPICE2G has no digital devices.
  EXPECT_NE(Lines(kSpice2G).find("* Error: AND A1 not supported by SPICE2G\n"), std::string::npos);
}

TEST_F(SpiceExportDigital, StimulusWidthsTimeStepsAndCommands) {
  // Each digit is the number of bits it stands for, and the width is their sum: 1+1+1+1 = 4 and
  // 4+4 = 8. The sum ends at the first character that is no digit, so "4x4" gives 4.
  EXPECT_EQ(StimFormatWidth("1111"), 4);
  EXPECT_EQ(StimFormatWidth("44"), 8);
  EXPECT_EQ(StimFormatWidth("4x4"), 4);
  EXPECT_EQ(StimFormatWidth(""), 0);
  ComponentItem* stim = Add(117 /* STIM */, {"O1", "O2", "O3", "O4"}, "U1");
  SetAttribute(stim, 12 /* FORMAT */, "1111");
  // A step of "0" leaves the TIMESTEP word out, whereas the bus below, with 10n, gets it on the
  // model line.
  SetAttribute(stim, 14 /* TIMESTEP */, "0");
  SetAttribute(stim, 13 /* COMMAND */, "0s 0000 10n 1111");
  // Eight pins to match the width of format "44". No command is set, so an empty line follows the
  // model line.
  ComponentItem* bus = Add(117, {"B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}, "U2");
  SetAttribute(bus, 12, "44");
  SetAttribute(bus, 14, "10n");
  // A fixed state has no stimulus line of its own kind: it becomes a one-bit STIM whose body sets
  // the value 1 at time 0.
  ComponentItem* state = Add(130 /* DIGITAL STATE */, {"S"}, "U3");
  SetAttribute(state, kAttrIdValue, "1");
  const std::string text = Lines(kPSpice);
  for (const char* expected : {"U1 STIM(4,1111) $G_DPWR $G_DGND  1 2 3 4\n+ IO_STD\n+ 0s 0000 10n 1111 \n",
                               "U2 STIM(8,44) $G_DPWR $G_DGND  5 6 7 8 9 10 11 12\n+ IO_STD TIMESTEP=10n\n\n",
                               "U3 STIM(1,1) $G_DPWR $G_DGND  13\n+ IO_STD\n+ 0 1 \n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  const std::string own = Lines(kOrvxSpice);
  EXPECT_NE(own.find("+ IO_STD\n+ 0s 0000 10n 1111 \n"), std::string::npos) << own;
}

TEST_F(SpiceExportDigital, BodiesWritePinNamesAsTheirNodes) {
  ComponentItem* logic = Add(120 /* LOGICEXP */, {"in1", "in2", "out1"}, "U1");
  // in10 is no pin and must survive. Names are matched as whole words: replacing in1 inside it
  // would leave "10", which reads like a node.
  SetAttribute(logic, 15 /* LOGIC */, "out1 = {in1 & in2 & in10}");
  // No input count is passed, yet the line says (2,1,3): the sizes follow from the pin names, two
  // starting with i, one with e and three with r.
  Add(121 /* PINDLY */, {"i1", "i2", "e1", "r1", "r2", "r3"}, "U2");
  ComponentItem* pla = Add(101 /* PLAND */, {"I1", "I2", "O1"}, "U3", 2);
  // The data goes out unchanged behind DATA=, unlike the logic body above, whose pin names turn
  // into nodes 1, 2 and 3.
  SetAttribute(pla, 18 /* DATA */, "B$ 0 1 $");
  const std::string text = Lines(kPSpice);
  for (const char* expected : {"U1 LOGICEXP(2,1) $G_DPWR $G_DGND  1 2 3\n+ Model IO_STD\n+ 3 = {1 & 2 & in10}\n",
                               "U2 PINDLY(2,1,3) $G_DPWR $G_DGND  4 5 6 7 8 9\n+ IO_STD\n",
                               "U3 PLAND(2,1) $G_DPWR $G_DGND  10 11 12\n+ Model IO_STD\n+ DATA=B$ 0 1 $\n+\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
}  // namespace orvx::testing
