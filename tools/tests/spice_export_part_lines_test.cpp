// The device lines of the SPICE export: the line forms of each type in
// each dialect, the elements the export adds and the comment block for a
// part a dialect cannot express.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/nport/nport.h"
#include "devices/tests/schematic_context.h"
#include "core/tests/file_test_util.h"
#include "engine/gen/expansion.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/part_lines.h"
#include "tools/spice_export/source_models.h"
#include "catalog/model_types.h"
#include "engine/spice/model_statement.h"
#include "tools/tests/export_line_text.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

// Builds single parts with given pin counts and attributes, numbers the circuit and compares the
// device lines written for a dialect. Add puts a part on a row of its own, which makes its node
// numbers predictable, and Lines does the numbering, conversion, sorting and joining. The sort
// orders the elements by name, so the expected texts do not follow the order in which parts were
// added. All parts have to be in place before the first Lines call, while attributes may still
// change between calls.
class SpiceExportPartLines : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
  }

  // A part of the type with `pins` pins, each on its own grid point from
  // x = 0 upwards along the row y; the first pin is grounded when asked.
  ComponentItem* Add(int type, int pins, const char* name, int y, bool grounded = true) {
    // Each part gets a definition of its own, so changing one definition, as the subcircuit test
    // does, touches no other part.
    ComponentDef* def = b.Def(type, {});
    for (int pin = 0; pin < pins; ++pin)
      def->pins.push_back(PinDef{std::string(1, static_cast<char>('A' + pin)), "", pin * 4, 0, 'a'});
    auto* part = static_cast<ComponentItem*>(b.Part(def, 0, y, 0, 0, 0, name));
    // The ground lies on pin A, so the first node in the expected lines is 0. Parts on different
    // rows are joined through ground only.
    if (grounded) b.Ground(0, y);
    return part;
  }

  void AddModel(const char* name, const char* type, const char* params) {
    ModelListEntry entry;
    entry.name = name;
    entry.modelType = ModelTypeIndex(type);
    entry.parameterText = params;
    entry.place.macroInstance = 1;
    CurrentModelList(*c).entries.push_back(entry);
  }

  std::string Lines(int dialect, int* rc = nullptr) {
    // Nodes are numbered once, on the first call; later calls in other dialects reuse the numbers,
    // and a part added in between would have none.
    if (!numbered) {
      EXPECT_EQ(b.Number(), 0);
      numbered = true;
    }
    ExportLineList list;
    AppendExportText(list, "");  // the header the sort leaves in front
    const int result = ConvertPartLines(*c, list, 1, dialect);
    // A caller that passes rc judges the result itself; otherwise a non-zero result fails the
    // test.
    if (rc) *rc = result;
    else EXPECT_EQ(result, 0);
    SortExportLines(list);
    std::string text = testing::JoinedExportText(list);
    FreeExportLines(list);
    return text;
  }

  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  SchematicBuilder b{*c};
  bool numbered = false;
};

// PSPICE and the program's own dialect put the model before the value, SPICE3 and HSPICE put it
// after, and SPICE2G gets no model name on a resistor. A missing value is written as 0 for a
// resistor, but for a capacitor only the blank before it remains.
TEST_F(SpiceExportPartLines, ModelAndValueOrderFollowTheDialect) {
  ComponentItem* r = Add(kRowResistor, 2, "R1", 0);
  SetAttribute(r, kAttrIdResistance, "1k");
  SetAttribute(r, kAttrIdModel, "RMOD");
  Add(kRowCapacitor, 2, "C1", 10);   // no value: stays empty
  Add(kRowResistor, 2, "R2", 20);    // no value: 0
  const struct {
    int dialect;
    const char* expected;
  } cases[] = {
      {kPSpice, "C1 0 2 \nR1 0 1 RMOD 1k\nR2 0 3 0\n"},
      {kOrvxSpice, "C1 0 2 \nR1 0 1 RMOD 1k\nR2 0 3 0\n"},
      {kSpice3, "C1 0 2 \nR1 0 1 1k RMOD\nR2 0 3 0\n"},
      {kHSpice, "C1 0 2 \nR1 0 1 1k RMOD\nR2 0 3 0\n"},
      {kSpice2G, "C1 0 2 \nR1 0 1 1k\nR2 0 3 0\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(SpiceTypeName(test.dialect));
    EXPECT_EQ(Lines(test.dialect), test.expected);
  }
}

// The brackets around the diode value are removed, and PSPICE keeps only its area factor, 2. The
// fourth transistor node stands in square brackets for SPICE3 and PSPICE. SPICE2G gets an
// underscore before a model name that begins with a digit.
TEST_F(SpiceExportPartLines, SemiconductorValuesAndFourthNodes) {
  ComponentItem* d = Add(5 /* Diode */, 2, "D1", 0);
  SetAttribute(d, kAttrIdModel, "DMOD");
  SetAttribute(d, kAttrIdValue, "(2 OFF IC=0.6)");
  ComponentItem* q = Add(36 /* NPN4 */, 4, "Q1", 10);
  SetAttribute(q, kAttrIdModel, "2N1");
  const struct {
    int dialect;
    const char* expected;
  } cases[] = {
      {kSpice3, "D1 0 1 DMOD 2 OFF IC=0.6\nQ1 0 2 3 [4] 2N1\n"},
      {kHSpice, "D1 0 1 DMOD 2 OFF IC=0.6\nQ1 0 2 3 4 2N1\n"},
      {kPSpice, "D1 0 1 DMOD 2\nQ1 0 2 3 [4] 2N1\n"},
      {kSpice2G, "D1 0 1 DMOD 2 OFF IC=0.6\nQ1 0 2 3 4 _2N1\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(SpiceTypeName(test.dialect));
    EXPECT_EQ(Lines(test.dialect), test.expected);
  }
}

// The area may stand alone or after AREA=, and it is 1 when left out. A key without its number or
// an unknown key makes the scan fail.
TEST_F(SpiceExportPartLines, SemiconductorValueTemplate) {
  const struct {
    const char* text;
    bool ok;
    double area;
    int off;
    double ic1, ic2;
  } cases[] = {
      {"", true, 1, 0, 0, 0},
      {"3", true, 3, 0, 0, 0},
      {"AREA=2.5 OFF", true, 2.5, 1, 0, 0},
      {"IC=0.6,0.2", true, 1, 0, 0.6, 0.2},
      {"2 OFF IC=0.6", true, 2, 1, 0.6, 0},
      {"AREA=", false, 0, 0, 0, 0},
      {"W=2u", false, 0, 0, 0, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.text);
    SemiconductorValue value;
    ASSERT_EQ(ScanSemiconductorValue(test.text, value), test.ok);
    // After a failed scan the fields are not looked at.
    if (!test.ok) continue;
    EXPECT_EQ(value.area, test.area);
    EXPECT_EQ(value.off, test.off);
    EXPECT_EQ(value.ic1, test.ic1);
    EXPECT_EQ(value.ic2, test.ic2);
  }
}

// Voltage-controlled sources get a 1G resistor across their controlling nodes, which would
// otherwise have no element on them here. Current-controlled ones get a 0 V source between those
// nodes, since SPICE names a voltage source to say which current controls. F1, for example, reads
// the current of VF1 between nodes 11 and 12.
TEST_F(SpiceExportPartLines, ControlledSourcesGetTheirAddedElements) {
  SetAttribute(Add(28 /* VofV */, 4, "E1", 0), kAttrIdValue, "10");
  SetAttribute(Add(26 /* IofV */, 4, "G1", 10), kAttrIdValue, "2m");
  SetAttribute(Add(29 /* VofI */, 4, "H1", 20), kAttrIdValue, "100");
  SetAttribute(Add(27 /* IofI */, 4, "F1", 30), kAttrIdValue, "5");
  EXPECT_EQ(Lines(kSpice3),
            "E1 0 1 2 3 10\n"
            "F1 0 10 VF1 5\n"
            "G1 0 4 5 6 2m\n"
            "H1 0 7 VH1 {100}\n"
            "RE1 2 3 1G;added by E1\n"
            "RG1 5 6 1G ;added by G1\n"
            "VF1 11 12 0 ;added by F1\n"
            "VH1 8 9 0 ;added by H1\n");
}

// The three fields are the two inductances and the coupling. The first inductance goes to the
// third and fourth pins, the second to the first two, and the names L1_1 and L1_2 on the K line
// tie them together.
TEST_F(SpiceExportPartLines, TransformerSplitsIntoCoupledInductors) {
  SetAttribute(Add(10 /* Transformer */, 4, "K1", 0), kAttrIdValue, "1m,4m,0.99");
  EXPECT_EQ(Lines(kPSpice),
            "K1 L1_1 L1_2 0.99\n"
            "L1_1 2 3 1m ;added by K1\n"
            "L1_2 0 1 4m ;added by K1\n");
}

// A missing field is an error of the circuit and not a limit of the dialect, so the walk ends with
// a code. The comment written up to then stays in the list.
TEST_F(SpiceExportPartLines, TransformerWithoutThreeFieldsStopsWithTheError) {
  SetAttribute(Add(10 /* Transformer */, 4, "K1", 0), kAttrIdValue, "1m,4m");
  int rc = 0;
  const std::string text = Lines(kSpice3, &rc);
  EXPECT_EQ(rc, kErrAlreadyReported);
  EXPECT_EQ(text, "* K1 Error: A value is missing.\n");
  EXPECT_FALSE(host.errorWindow.empty());
}

// A SPICE2G coupling line takes two inductors, so a core with three becomes one line for each
// pair: 1-2, 1-3 and 2-3. A counter after the part name keeps the element names apart.
TEST_F(SpiceExportPartLines, SpiceTwoGCouplesEveryPairOfInductors) {
  // The core has no pins, so there is nothing to ground.
  ComponentItem* k = Add(kRowCouplingCore, 0, "K1", 0, false);
  SetAttribute(k, kAttrIdInductors, "L1 L2 L3");
  SetAttribute(k, kAttrIdCoupling, "0.9");
  EXPECT_EQ(Lines(kSpice2G), "K11 L1 L2 0.9\nK12 L1 L3 0.9\nK13 L2 L3 0.9\n");
}

// Unlike a missing value, a type the dialect lacks is not a failure: its nodes and attributes are
// kept as comments, the result is 0 and R1 is still written.
TEST_F(SpiceExportPartLines, InexpressiblePartsBecomeACommentAndTheExportGoesOn) {
  ComponentItem* gaas = Add(48 /* GaAsFET */, 3, "B1", 0);
  SetAttribute(gaas, kAttrIdModel, "GMOD");
  SetAttribute(Add(kRowResistor, 2, "R1", 10), kAttrIdResistance, "1k");
  EXPECT_EQ(Lines(kSpice2G),
            "***\n* Error: GaAsFET B1 not supported by SPICE2G\n* Nodes: 0 1 2\n* Attributes:\n"
            "*   MODEL: GMOD\n"
            "R1 0 3 1k\n");
}

// An N-port is written as its expansion, with the part's nodes as the
// export names them: per Y element a FREQ-table source and its 1G resistor
// (the table: ten interpolated entries per interval, then the last point).
// Without the expansion registered it stays the unsupported-part comment.
TEST_F(SpiceExportPartLines, AnNPortIsWrittenAsItsExpansion) {
  ScratchFolder folder;
  // The temporary stream closes the file within this statement, before the export reads it. The
  // data are real and imaginary parts, so the first point is Y = 1 and the second Y = j.
  std::ofstream(folder.Path("one.s1p")) << "# Hz Y RI\n1000 1 0\n2000 0 1\n";
  ComponentItem* port = Add(kRowNPort, 2, "X1", 0);
  SetAttribute(port, kAttrIdFile, folder.Path("one.s1p").c_str());
  EXPECT_NE(Lines(kPSpice).find("* Error: N_PORT X1 not supported by PSPICE\n* Nodes: 0 1\n"),
            std::string::npos);

  // The writer is set for the whole program and not for the fixture, so it is taken out again
  // below.
  SetNPortLineWriter(ExpandNPortDevice);
  std::string expanded;
  // Called directly with the nodes 0 and 1 that the export gives this part, to have a text to
  // compare with.
  ASSERT_EQ(ExpandNPortDevice(*c, expanded, *port, "X1", {"0", "1"}), 0);
  const std::string lines = Lines(kPSpice);
  SetNPortLineWriter(nullptr);
  EXPECT_EQ(lines, expanded);
  // The first entry: 1 kHz, |Y| = 1 (0 dB) at 0 degrees.
  const std::string first =
      "G_Y11_X1 0 1 FREQ {V(0,1)} =DB DEG \n+(1.0000000000000000e+03,0.0000000000000000e+00,0.0";
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // beginning of the text.
  EXPECT_EQ(lines.rfind(first, 0), 0u) << lines;
  EXPECT_NE(lines.find("\nR_Y11_X1 0 1 1G ; Expanded from X1\n"), std::string::npos) << lines;
  // A dialog shown on the way would mean trouble with the file, so its text is reported as a
  // failure.
  for (const auto& d : host.dialogs) ADD_FAILURE() << d.text;
}

// The control voltage and the transfer function each get braces, and the source still receives its
// 1G resistor across the controlling nodes.
TEST_F(SpiceExportPartLines, LaplaceAndTableSourcesOutsideSpiceTwoG) {
  SetAttribute(Add(33 /* LFVofV */, 4, "E1", 0), kAttrIdValue, "1/(1+s)");
  EXPECT_EQ(Lines(kPSpice),
            "E1 0 1 LAPLACE {V(2,3)} = {1/(1+s)}\n"
            "RE1 2 3 1G ;added by E1\n");
}

// z = exp(s / f_clock) turns a z-domain source into a Laplace one; without
// a clock the message is shown and the function is written as it stands.
TEST_F(SpiceExportPartLines, ZDomainSourcesBecomeLaplaceWithTheClock) {
  ComponentItem* z = Add(133 /* ZLFVofV */, 4, "E1", 0);
  // The z is replaced together with its own brackets, so 0.5*z becomes 0.5*(EXP(S/(1MEG))) and the
  // product stays intact.
  SetAttribute(z, kAttrIdValue, "0.5/(1-0.5*z)");
  SetAttribute(z, 36 /* CLOCK FREQUENCY */, "1MEG");
  // No clock is set for G2, so its "Z+1" goes out unchanged, and the export still returns 0.
  SetAttribute(Add(131 /* ZLFIofV */, 4, "G2", 10), kAttrIdValue, "Z+1");
  EXPECT_EQ(Lines(kPSpice),
            "E1 0 1 LAPLACE {V(2,3)} = {0.5/(1-0.5*(EXP(S/(1MEG))))}\n"
            "G2 0 4 LAPLACE {V(5,6)} = {Z+1}\n"
            "RE1 2 3 1G ;added by E1\n"
            "RG2 5 6 1G ;added by G2\n");
  bool reported = false;
  // The message is recognised by the name of the missing attribute.
  for (const auto& e : host.errorWindow) reported = reported || e.text.find("CLOCK FREQUENCY") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(SpiceExportPartLines, TablesAndSwitchesOutsideSpiceTwoG) {
  SetAttribute(Add(39 /* NTIofV */, 4, "G1", 0), kAttrIdValue, "(0,0) (1,1m)");
  ComponentItem* w = Add(116 /* W switch */, 2, "W1", 10);
  SetAttribute(w, kAttrIdModel, "WMOD");
  ComponentItem* s1 = Add(115 /* S switch */, 4, "S1", 20);
  SetAttribute(s1, kAttrIdModel, "SMOD");
  EXPECT_EQ(Lines(kSpice3),
            "G1 0 1 TABLE {V(2,3)} = (0,0) (1,1m)\n"
            "RG1 2 3 1G;added by G1\n"
            "S1 0 5 6 7 SMOD\n"
            "W1 0 4 V WMOD\n");
  // The same circuit in SPICE2G: each of the three parts turns into a comment, and the result is
  // still 0.
  const std::string spice2g = Lines(kSpice2G);
  for (const char* comment : {"* Error: NTIofV G1 not supported by SPICE2G", "W1 not supported", "S1 not supported"})
    EXPECT_NE(spice2g.find(comment), std::string::npos) << comment << "\n" << spice2g;
}

TEST_F(SpiceExportPartLines, SubcircuitCallCarriesItsParameterLists) {
  ComponentItem* x = Add(kRowSubckt, 3, "X1", 0);
  // The part sees its definition as const, but Add created it as a changeable object, so the cast
  // is valid. The definition's name is the subcircuit that the X line calls.
  const_cast<ComponentDef*>(x->definition)->name = "AMP";
  // The prefix of the attribute name picks the list: $XP goes to PARAMS:, $XO to OPTIONAL: and $XT
  // to TEXT:. The formula 2*K gets braces, while the other two values are written as they stand.
  SetAttribute(x, AttrName("$XP GAIN"), "2*K");
  SetAttribute(x, AttrName("$XO TOL"), "1%");
  SetAttribute(x, AttrName("$XT NAME"), "A");
  SetAttribute(Add(19 /* Opamp */, 5, "X2", 10), kAttrIdModel, "LF411");
  EXPECT_EQ(Lines(kPSpice),
            "X1 0 1 2 AMP PARAMS: GAIN={2*K}  OPTIONAL: TOL=1%  TEXT: NAME=A \n"
            "X2 0 3 4 5 6 LF411\n");  // an op-amp calls its model's subcircuit
  // A long list goes on a continuation line.
  SetAttribute(x, AttrName("$XP GAIN"), std::string(70, 'G').c_str());
  // The first 17 characters reach just into the second line, far enough to show the break after
  // the subcircuit name and the "+" in front of the list.
  EXPECT_EQ(Lines(kSpice3).substr(0, 17), "X1 0 1 2 AMP\n+PAR");
}

// The model gives points in time and SPICE wants durations. With 100n, 110n, 500n, 510n and 1u the
// delay is 100n, the rise 110n - 100n = 10n, the fall 510n - 500n = 10n and the width 500n - 110n
// = 390n, followed by the period.
TEST_F(SpiceExportPartLines, PulseModelBecomesTheInlineList) {
  const double defaults[7] = {0, 5, 100e-9, 110e-9, 500e-9, 510e-9, 1e-6};
  EXPECT_EQ(PulseToSpiceValues(defaults), "0 5 1e-07 1e-08 1e-08 3.9e-07 1e-06 ");
  // Here the third time lies before the second, so the width would be 200n - 300n. It is written
  // as 0 and not as a negative number.
  const double p3BeforeP2[7] = {0, 5, 100e-9, 300e-9, 200e-9, 210e-9, 1e-6};
  EXPECT_EQ(PulseToSpiceValues(p3BeforeP2), "0 5 1e-07 2e-07 1e-08 0 1e-06 ");

  // Only the two levels are given; the times come from the model's defaults and match the first
  // list above.
  AddModel("CLK", "PUL", "VZERO=1 VONE=3");
  SetAttribute(Add(13 /* Pulse source */, 2, "V1", 0), kAttrIdModel, "CLK");
  EXPECT_EQ(Lines(kSpice3), "V1 0 1 DC 1 PULSE (1 3 1e-07 1e-08 1e-08 3.9e-07 1e-06)\n");
  SetExportSourcesAc(true);
  // SPICE2G takes the list without brackets and in capitals. The AC entry comes from the switch
  // set just before.
  EXPECT_EQ(Lines(kSpice2G), "V1 0 1 AC 1 DC 1 PULSE 1 3 1E-07 1E-08 1E-08 3.9E-07 1E-06 \n");
  // The switch is not part of the fixture, so it is turned off for the tests that follow.
  SetExportSourcesAc(false);
}

TEST_F(SpiceExportPartLines, SineModelWithSeriesResistance) {
  // The phase is in radians and SPICE wants degrees, so PH=1 is written as 57.2958. RS=50 becomes
  // a resistor of its own, with an added node between it and the source.
  AddModel("S1", "SIN", "F=1k A=2 PH=1 RS=50");
  // TAU=0 has to come out as a damping of 0 and not as a division by zero.
  AddModel("S0", "SIN", "F=1k A=2 TAU=0");
  SetAttribute(Add(17 /* Sine source */, 2, "V1", 0), kAttrIdModel, "S1");
  SetAttribute(Add(17 /* Sine source */, 2, "V2", 10), kAttrIdModel, "S0");
  const std::string spice3 = Lines(kSpice3);
  EXPECT_NE(spice3.find("V1 INTERIOR_NONE1 1 SIN (0 2 1k 0 0 57.2958)\nRV1 0 INTERIOR_NONE1 50 ;added by V1\n"),
            std::string::npos)
      << spice3;
  // Without RS the source sits directly on its own nodes.
  EXPECT_NE(spice3.find("V2 0 2 SIN (0 2 1k 0 0 0)\n"), std::string::npos) << spice3;
  const std::string spice2g = Lines(kSpice2G);
  // For SPICE2G the list ends after the damping, with no phase field.
  EXPECT_NE(spice2g.find("V2 0 2 SIN 0 2 1K 0 0 \n"), std::string::npos) << spice2g;
}

// A source cannot be written without its model's values, so the walk stops with the
// already-reported code and a message in the error window.
TEST_F(SpiceExportPartLines, MissingSourceModelStopsTheWalk) {
  SetAttribute(Add(13 /* Pulse source */, 2, "V1", 0), kAttrIdModel, "NONE");
  int rc = 0;
  Lines(kPSpice, &rc);
  EXPECT_EQ(rc, kErrAlreadyReported);
  EXPECT_FALSE(host.errorWindow.empty());
}

}  // namespace
}  // namespace orvx::testing
