// The op-amp subcircuits of the SPICE export: the three levels' element
// lines, one subcircuit per model, the refusals of models that cannot make
// a working subcircuit, and an inverting amplifier of each level run by
// ngspice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/tests/schematic_context.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/opamp_macro.h"
#include "tools/tests/export_line_text.h"
#include "tools/tests/filter_test_util.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

// Component type of the op-amp, from which the fixture makes its one part definition.
constexpr int kOpampRow = 19;

// Places op-amp parts and OPA models in a small schematic, exports their subcircuits and checks
// the element values against formulas worked out in the tests. A part finds its model by name, so
// a test can swap the model in the list and keep the part. Text starts a new line list and group
// count at each call, which makes calls independent of one another. Messages collect in the
// recording host until they are cleared, and the last test hands the exported text to ngspice.
class SpiceExportOpamp : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    def = b.Def(kOpampRow, {});
    // The order of the pins fixes the subcircuit's node numbers 1 to 5. The x position is worked
    // out before the pin is added, so the pins lie at 0, 4, 8, 12 and 16.
    for (const char* pin : {"NC+", "NC-", "VEE", "VO", "VCC"})
      def->pins.push_back(PinDef{pin, "", 4 * static_cast<int>(def->pins.size()), 0, 'a'});
  }

  ComponentItem* Opamp(const char* name, const char* model) {
    // The counter puts each part ten rows below the one before, so their pins do not touch.
    auto* part = static_cast<ComponentItem*>(b.Part(def, 0, 10 * parts++, 0, 0, 0, name));
    SetAttribute(part, kAttrIdModel, model);
    return part;
  }

  void Model(const char* name, const char* params) {
    ModelListEntry entry;
    entry.name = name;
    entry.modelType = entry.levelType = ModelTypeIndex("OPA");
    entry.parameterText = params;
    entry.place.macroInstance = 1;
    CurrentModelList(*c).entries.push_back(entry);
  }

  // The subcircuits of every op-amp part, from group 2 on.
  std::string Text(int dialect, int expected = 0) {
    ExportLineList list;
    // The count stands at the main circuit's group and is raised before use, so the first
    // subcircuit gets group 2.
    int groups = 1;
    EXPECT_EQ(ExportOpAmpModels(*c, list, groups, dialect), expected);
    return testing::JoinedExportText(list);
  }

  // The number after "<prefix>" on the line that starts with it.
  static double Value(const std::string& text, const std::string& prefix) {
    // The newline in front ties the match to the start of a line, which also means that the very
    // first line of the text cannot be found.
    const std::size_t at = text.find("\n" + prefix);
    // NAN makes the caller's EXPECT_NEAR fail, since a comparison with it is false.
    if (at == std::string::npos) return NAN;
    return std::strtod(text.c_str() + at + 1 + prefix.size(), nullptr);
  }

  // Whether the error window shows message `id`: its text after the
  // op-amp's name.
  bool Reported(int id) const {
    std::string text(ProgramString(id));
    // The message is expected to hold a "%s" for the op-amp's name. What follows is cut at the
    // next format sign, or kept to the end if there is none, and so can be compared without the
    // filled-in values.
    text = text.substr(text.find("%s") + 2);
    text = text.substr(0, text.find('%'));
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }
  void ClearReports() { host.errorWindow.clear(); }

  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  SchematicBuilder b{*c};
  ComponentDef* def = nullptr;
  int parts = 0;
};

// Two parts share one model and give one subcircuit. The gain of 2e5 is split into GOUT times
// ROUT: 1000 * 200.
TEST_F(SpiceExportOpamp, LevelOneDefaultsOncePerModel) {
  Model("IDEAL", "LEVEL=1");
  Opamp("X1", "IDEAL");
  Opamp("X2", "IDEAL");
  EXPECT_EQ(Text(kSpice3),
            "* OPAMP\n"
            "* PINS:  1=NC+ 2=NC- 3=VEE 4=VO 5=VCC\n"
            ".SUBCKT IDEAL 1 2 3 4 5\n"
            "RSUPPLUS 5 0 1\n"
            "RSUPMIN  3 0 1\n"
            "ROUT 4 0 200\n"
            "GOUT 0 4 1 2 1000\n"
            "RIN 1 2 1G\n"
            ".ENDS IDEAL\n"
            "*\n");
}

// The model lies in the main circuit and is the same for both parts; only the instance that holds
// the part decides. The second export writes the subcircuit on account of X2 alone.
TEST_F(SpiceExportOpamp, OpampsOfProtectedMacrosAreNotRead) {
  Model("IDEAL", "LEVEL=1");
  const int open = c->AddMacroInstance(kRowMacro, "OPEN", nullptr);
  const int closed = c->AddMacroInstance(kRowMacro, "CLOSED", nullptr);
  c->instances[closed].protectedMark = 1;
  Opamp("X1", "IDEAL")->place.macroInstance = closed;
  EXPECT_EQ(Text(kSpice3), "");
  Opamp("X2", "IDEAL")->place.macroInstance = open;
  EXPECT_NE(Text(kSpice3).find(".SUBCKT IDEAL 1 2 3 4 5\n"), std::string::npos);
}

TEST_F(SpiceExportOpamp, LevelTwoPolesAndSlewLimitedFirstStage) {
  Model("THREE", "LEVEL=2");
  Opamp("X1", "THREE");
  // Three stages of equal gain share the open-loop gain, so (g * R) cubed is A. The cube root of
  // 2e5 is about 58.5, which over 200 ohms gives g of about 0.292.
  const double A = 2e5, R = 200, GBW = 1e6, g = std::cbrt(A) / R;
  // Puts the first pole at GBW / A = 5 Hz, which takes about 159 uF with 200 ohms.
  const double C1 = A / (2 * M_PI * GBW * R);
  // The second pole: GBW / tan(90 - PM) for a large gain.
  const double C2 = std::tan(M_PI / 2 - std::atan(A) + M_PI / 2 - M_PI / 3) / (2 * M_PI * GBW * R);
  // The two later stages multiply the voltage on C1 by A to the power 2/3, about 3420. For 5e5 V/s
  // at the output C1 has to move at only about 146 V/s, which takes roughly 23 mA.
  const double Ip = C1 * 5e5 / std::pow(A, 2.0 / 3.0);
  const std::string text = Text(kPSpice);
  // The tolerance is relative, so the exported text has to carry nearly all the digits of a
  // double.
  EXPECT_NEAR(Value(text, "C1 6 0 "), C1, C1 * 1e-12);
  EXPECT_NEAR(Value(text, "C2 7 0 "), C2, C2 * 1e-12);
  EXPECT_NEAR(Value(text, "G2 0 7 6 0 "), g, g * 1e-12);
  EXPECT_NEAR(Value(text, "GOUT 0 4 7 0 "), g, g * 1e-12);
  const std::size_t table = text.find("\nG1 0 6 TABLE {V(1,2)} = (");
  ASSERT_NE(table, std::string::npos) << text;
  double limits[4] = {};
  // All four numbers have to be read before the limits are compared. They are two points, input
  // voltage and current, one for each slewing direction.
  ASSERT_EQ(std::sscanf(text.c_str() + table, "\nG1 0 6 TABLE {V(1,2)} = (%lg,%lg) (%lg,%lg)\n", &limits[0],
                        &limits[1], &limits[2], &limits[3]),
            4);
  const double expected[4] = {-Ip / g, -Ip, Ip / g, Ip};  // equal slew rates
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(limits[i], expected[i], std::fabs(expected[i]) * 1e-12);
  EXPECT_NE(text.find("\nR1 6 0 200\nG1"), std::string::npos);
  EXPECT_NE(text.find("\nROUT 4 0 200\nGOUT"), std::string::npos);

  // SPICE2G has no table source: the plain transconductance.
  const std::string plain = Text(kSpice2G);
  EXPECT_NEAR(Value(plain, "G1 0 6 1 2 "), g, g * 1e-12);
  EXPECT_EQ(plain.find("TABLE"), std::string::npos);
}

// The header is written before the values are checked, so a refused model leaves the comment lines
// and the .SUBCKT line behind, with the already-reported code. For the last case, half of IOFF is
// 20n, more than the IBIAS of 10n, so one input's share would be -10n.
TEST_F(SpiceExportOpamp, RefusesModelsWithoutAWorkingSubcircuit) {
  const struct {
    const char* params;
    int message;
  } cases[] = {
      {"LEVEL=2 PM=90", 15015},  // the second capacitor would be infinite or negative
      {"LEVEL=2 PM=120", 15015},
      {"LEVEL=2 GBW=0", 15014},
      {"LEVEL=3 C=0", 15014},
      {"LEVEL=3 C=30p IBIAS=10n IOFF=40n", 15016},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.params);
    CurrentModelList(*c).entries.clear();
    // Messages of the previous case would otherwise satisfy the check for this one.
    ClearReports();
    Model("BAD", test.params);
    // One part is enough for the whole table, since it refers to the model by name and the list is
    // refilled each time.
    if (parts == 0) Opamp("X1", "BAD");
    const std::string text = Text(kSpice3, kErrAlreadyReported);
    EXPECT_TRUE(Reported(test.message));
    // The subcircuit stays open after its header.
    EXPECT_EQ(text, "* OPAMP\n* PINS:  1=NC+ 2=NC- 3=VEE 4=VO 5=VCC\n.SUBCKT BAD 1 2 3 4 5\n");
  }
  CurrentModelList(*c).entries.clear();
  EXPECT_EQ(Text(kSpice3, kErrAlreadyReported), "");  // no model to attach
}

// TYPE=3 gives a P-channel JFET pair. Its drain resistors go to pin 3, the negative supply, and
// the tail current comes from pin 5. T_ABS is carried over to the diode model as well as to the
// input transistors.
TEST_F(SpiceExportOpamp, BoyleJfetInputAndTemperatureKeys) {
  Model("JIN", "LEVEL=3 TYPE=3 C=30p IBIAS=50p IOFF=20p VOFF=3m T_ABS=50");
  Opamp("X1", "JIN");
  const std::string text = Text(kSpice3);
  for (const char* line : {"\nISS 5 10 ", "\nRC1 3 6 ", "\nRC2 3 7 ", "\nRP 3 5 ", "\nJ1 6 2 8 J1\nJ2 7 1 9 J2\n*\n",
                           "\nE1 14 0 POLY(2) 3 0 5 0   0 0.5 0.5\n", "\n.MODEL D D ( T_ABS=50)\n",
                           "\n.MODEL J1 PJF (BETA="})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // ISS = C SRN; the pair's current gives BETA = GA^2 / (2 ISS) with GA = 2 pi GBW C.
  const double iss = 30e-12 * 5e5, ga = 2 * M_PI * 1e6 * 30e-12;
  EXPECT_NEAR(Value(text, "ISS 5 10 "), iss, iss * 1e-12);
  EXPECT_NEAR(Value(text, "GA 12 0 6 7   "), ga, ga * 1e-12);
  EXPECT_NEAR(Value(text, ".MODEL J1 PJF (BETA="), ga * ga / (2 * iss), ga * ga / iss * 1e-12);
  const std::size_t j2 = text.find(".MODEL J2 PJF (");
  ASSERT_NE(j2, std::string::npos);
  // Searched from J2's own statement onwards, so that another model's IS is not picked up.
  const std::size_t is = text.find(" IS=", j2);
  ASSERT_NE(is, std::string::npos);
  // Half of what is left of IBIAS after half the offset current: (50p - 10p) / 2 = 20p.
  EXPECT_NEAR(std::strtod(text.c_str() + is + 4, nullptr), (50e-12 - 10e-12) / 2, 1e-24);
  // The 3 mV of VOFF appears in J2's threshold as -2 + 0.003 = -1.997.
  EXPECT_NE(text.find(" VTO=-1.997 T_ABS=50)\n", j2), std::string::npos) << text.substr(j2);
  EXPECT_EQ(text.find("Q1"), std::string::npos);
}

// The Boyle subcircuit of an NPN-input model: its elements in their order,
// the supply-referred stages toward pin 5.
TEST_F(SpiceExportOpamp, BoyleNpnInputElementOrder) {
  Model("BOY", "LEVEL=3");
  Opamp("X1", "BOY");
  const std::string text = Text(kSpice3);
  std::string names;
  // Collects the first word of each line. The loop relies on the text ending with a newline,
  // because end + 1 would wrap to 0 after a failed find.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    names += line.substr(0, line.find(' ')) + " ";
    at = end + 1;
  }
  EXPECT_EQ(names,
            "* * .SUBCKT IEE VS1 VC VE VLP VLN VS2 F1 E1 H1 GCM GA C1 CE C2 RC1 RC2 RE1 RE2 RE RP R2 RO2 "
            "ROUTAC D5 D3 D4 D1 D2 Q1 Q2 * .MODEL .MODEL .MODEL .ENDS * ");
  // Compared with the JFET case the supplies change places: the collector resistors go to pin 5
  // and the tail current to pin 3.
  for (const char* line : {"\nIEE 10 3 ", "\nE1 14 0 POLY(2) 5 0 3 0   0 0.5 0.5\n", "\nRC1 5 6 ", "\nRP 5 3 ",
                           "\nQ1 6 2 8 QINN\nQ2 7 1 9 QINP\n*\n.MODEL D D ()\n.MODEL QINN NPN (BF=",
                           "\n.MODEL QINP NPN (BF="})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// An inverting amplifier (gain -10) as ngspice runs the exported
// subcircuit of each level: the closed-loop gain of a 2e5 open loop, and for
// the Boyle model an output offset of about (1 + R2/R1) VOFF.
TEST_F(SpiceExportOpamp, InvertingAmplifierRunsInNgspiceAtEveryLevel) {
  REQUIRE_NGSPICE();
  Opamp("X1", "AMP");
  const struct {
    const char* params;
    // The closed loop multiplies the input offset by 1 + 10k/1k = 11, so 11 mV at the output
    // stands for 1 mV at the input.
    double offset;
  } levels[] = {{"LEVEL=1", 0}, {"LEVEL=2", 0}, {"LEVEL=3 C=30p IBIAS=80n IOFF=20n", 11e-3}};
  for (const auto& level : levels) {
    SCOPED_TRACE(level.params);
    CurrentModelList(*c).entries.clear();
    Model("AMP", level.params);
    ExportLineList list;
    AppendExportText(list, "");
    AppendExportText(list, Text(kSpice3));
    // Passes the subcircuit through the text step of the export, so that ngspice reads the lines
    // in their final folded form.
    const std::string folded = ExportListText(list, kSpice3, 80, false);
    std::vector<double> outputs;
    // Inputs of equal size and opposite sign give the gain without the offset, and the zero input
    // gives the offset alone.
    for (const char* vin : {"0.1", "-0.1", "0"}) {
      // SPICE takes the first line of a deck as its title. The call grounds the non-inverting
      // input and puts the inverting one on node 2, between the two resistors.
      const std::string deck = std::string("inverting amplifier\nVCC 5 0 15\nVEE 3 0 -15\nVIN 10 0 ") + vin +
                               "\nR1 10 2 1k\nR2 2 4 10k\nX1 0 2 3 4 5 AMP\n" + folded +
                               "\n.control\nop\nlet g = v(4)\nprint g\n.endc\n.end\n";
      const std::vector<double> g = RunNgspice(deck);
      ASSERT_EQ(g.size(), 1u) << deck;
      outputs.push_back(g[0]);
    }
    // The finite loop gain lowers the ideal -10 only to about -9.99945, well inside the tolerance.
    EXPECT_NEAR((outputs[0] - outputs[1]) / 0.2, -10 / (1 + 11 / 2e5), 2e-3);
    // The size of the offset is checked and its sign is left open.
    EXPECT_NEAR(std::fabs(outputs[2]), level.offset, 2e-3);
  }
}

}  // namespace
}  // namespace orvx::testing
