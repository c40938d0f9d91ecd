// The models of the SPICE export adapted to the target dialect: parameters
// a dialect does not know leave the .MODEL line for a comment, SPICE2G
// MOSFET geometry moves to the device lines, digital timing values that are
// not given are dropped and expression values get braces.
#include <gtest/gtest.h>

#include <string>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/tests/schematic_context.h"
#include "engine/context/define_table.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/model_filter.h"
#include "tools/spice_export/netlist_writer.h"
#include "tools/spice_export/part_lines.h"
#include "tools/tests/export_line_text.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

// Puts model entries straight into the schematic's current model list, runs the filter or the
// bracing on them and reads the changed entries back. ModelLines then shows how such an entry is
// written. Both steps rewrite entries in place, so a test that tries several dialects has to clear
// the list and add its models afresh. The order matters for device lines as well: the filter has
// to run first, since it leaves there what the device lines must add.
class SpiceExportModels : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    SetSpiceExportStartupDefaults(options);
  }

  // Returns the entry just added so that a test can alter it. Use the reference before the next
  // Model call, which adds to the same list.
  ModelListEntry& Model(const char* name, const char* type, const char* params) {
    ModelListEntry entry;
    entry.name = name;
    entry.modelType = entry.levelType = ModelTypeIndex(type);
    entry.parameterText = params;
    // Instance 1 is the main circuit, the same group the tests pass to WriteModelLines and
    // ConvertPartLines.
    entry.place.macroInstance = 1;
    auto& entries = CurrentModelList(*c).entries;
    entries.push_back(entry);
    return entries.back();
  }
  const ModelListEntry& Entry(std::size_t i) { return CurrentModelList(*c).entries[i]; }

  std::string ModelLines(int dialect) {
    options.SpiceType = dialect;
    ExportLineList list;
    EXPECT_EQ(WriteModelLines(*c, list, 1, options), 0);
    // Inside this namespace a plain testing:: means orvx::testing; the GoogleTest base class needs
    // the leading :: for that reason.
    return testing::JoinedExportText(list);
  }

  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  // Initialised from the schematic, so it has to stay declared after it.
  SchematicBuilder b{*c};
  SpiceExportOptions options;
};

TEST_F(SpiceExportModels, ParametersTheDialectLacksBecomeAComment) {
  // LEVEL and RL only this program's own dialect reads; ISR PSPICE and
  // SPICE3 read too, SPICE2G does not.
  const char* text = "LEVEL=1 IS=1e-14 ISR=2e-12 RL=5";
  // Kept and dropped parameters both hold their original order. For SPICE2G the four parameters
  // split into "IS=1e-14" and "LEVEL=1 ISR=2e-12 RL=5".
  const struct {
    int dialect;
    const char* kept;
    const char* dropped;
  } cases[] = {
      {kPSpice, "IS=1e-14 ISR=2e-12", "LEVEL=1 RL=5"},
      {kSpice3, "IS=1e-14 ISR=2e-12", "LEVEL=1 RL=5"},
      {kSpice2G, "IS=1e-14", "LEVEL=1 ISR=2e-12 RL=5"},
      {kOrvxSpice, text, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(SpiceTypeName(test.dialect));
    // The filter has already shortened the entry for the previous dialect, so each case starts
    // from a new one.
    CurrentModelList(*c).entries.clear();
    Model("DX", "D", text);
    ASSERT_EQ(FilterModelsForDialect(*c, test.dialect), 0);
    EXPECT_EQ(Entry(0).parameterText, test.kept);
    EXPECT_EQ(Entry(0).unsupportedParams, test.dropped);
    const std::string lines = ModelLines(test.dialect);
    const std::string comment = std::string("*** Params not used in spice ") + test.dropped + "\n";
    // Checks both directions: the comment must be there when something was dropped and must be
    // missing when the dropped list is empty, as for the program's own dialect.
    EXPECT_EQ(lines.find(comment) != std::string::npos, *test.dropped != 0) << lines;
    EXPECT_NE(lines.find(std::string(" ") + test.kept + "\n"), std::string::npos) << lines;
  }
}

// L and W leave the model text and are kept with a leading blank, ready to be appended to a device
// line. NSUB and NFS go when they are 0, while NSUB=1e15 in the second model stays.
TEST_F(SpiceExportModels, SpiceTwoGMosfetGeometryMovesToTheDeviceLines) {
  Model("NM", "NMOS", "VTO=1 L=2u W=10u NSUB=0 NSS=1e10 NFS=0");
  Model("NX", "NMOS", "NSUB=1e15");
  ASSERT_EQ(FilterModelsForDialect(*c, kSpice2G), 0);
  EXPECT_EQ(Entry(0).parameterText, "VTO=1 NSS=1e10");
  EXPECT_EQ(Entry(0).deviceLineExtras, " L=2u W=10u");
  EXPECT_EQ(Entry(1).parameterText, "NSUB=1e15");

  ComponentDef* def = b.Def(9 /* NMOS */, {});
  // The pins lie at x = 0, 4 and 8, and the two parts are ten rows apart, so no pins coincide.
  for (int pin = 0; pin < 3; ++pin) def->pins.push_back(PinDef{std::string(1, 'A' + pin), "", pin * 4, 0, 'a'});
  auto* own = static_cast<ComponentItem*>(b.Part(def, 0, 0, 0, 0, 0, "M1"));
  SetAttribute(own, kAttrIdModel, "NM");
  // Only W is given here, so L=2u still has to come from the model.
  SetAttribute(own, kAttrIdValue, "W=20u");
  auto* plain = static_cast<ComponentItem*>(b.Part(def, 0, 10, 0, 0, 0, "M2"));
  SetAttribute(plain, kAttrIdModel, "NM");
  // Numbering needs the parts in place and has to come before the conversion, which writes the
  // node numbers.
  ASSERT_EQ(b.Number(), 0);
  ExportLineList list;
  AppendExportText(list, "");
  ASSERT_EQ(ConvertPartLines(*c, list, 1, kSpice2G), 0);
  const std::string text = testing::JoinedExportText(list);
  // The part's own W wins over the model's.
  EXPECT_NE(text.find(" NM L=2u W=20u\n"), std::string::npos) << text;
  // M2 gives no value of its own and receives both model dimensions.
  EXPECT_NE(text.find(" NM L=2u W=10u\n"), std::string::npos) << text;

  // A device whose model is missing stops the walk after its report.
  SetAttribute(plain, kAttrIdModel, "NONE");
  ExportLineList failed;
  // The code tells the caller that the message has already been shown.
  EXPECT_EQ(ConvertPartLines(*c, failed, 1, kSpice2G), kErrAlreadyReported);
}

// Names and formulas are wrapped, plain numbers such as 10 and 2p are left alone, and {ISX} does
// not get a second pair.
TEST_F(SpiceExportModels, ExpressionValuesGetBraces) {
  Model("DX", "D", "RS=R1*2 IS={ISX} BV=10 N=NX CJO=2p\n+ TT=T0/2");
  BraceModelExpressions(*c);
  // The brace closes before a continuation line.
  EXPECT_EQ(Entry(0).parameterText, "RS={R1*2} IS={ISX} BV=10 N={NX} CJO=2p\n+ TT={T0/2}");
}

TEST_F(SpiceExportModels, SpiceTwoGExpandsDefinitionsInModelValues) {
  CDefineTable table;
  table.context = c.get();
  // The schematic only borrows this table, which is local to the test.
  c->definitions = &table;
  SourcePos place;
  place.placeKind = 2;
  place.macroInstance = 1;
  // A non-fatal check, so that the test runs on to the end, where the schematic lets go of the
  // table.
  EXPECT_EQ(table.ReadDefinitionLine(".define RSX 5", place, kDefineKind), 0);
  Model("DX", "D", "RS=RSX IS=1e-14");
  // SPICE2G gets the defined value itself: RSX becomes 5, a plain number that needs no braces.
  BraceModelExpressions(*c, kSpice2G);
  EXPECT_EQ(Entry(0).parameterText, "RS=5 IS=1e-14");
  Model("DY", "D", "RS=RSX");
  // This call goes over the whole list again; the first entry now holds only numbers and stays
  // unchanged.
  BraceModelExpressions(*c, kPSpice);  // the others keep the name, in braces
  EXPECT_EQ(Entry(1).parameterText, "RS={RSX}");
  // The fixture's schematic outlives the local table, so the pointer is cleared before the table
  // is destroyed.
  c->definitions = nullptr;
}

// The value -1 stands for a timing that was not given. It is recognised by value and not by
// spelling, since "-1.0" is dropped like "-1".
TEST_F(SpiceExportModels, UngivenDigitalTimingsAreDropped) {
  Model("G1", "UGATE", "TPLHMN=-1 TPLHTY=5n TPHLMX=-1.0");
  ASSERT_EQ(FilterModelsForDialect(*c, kPSpice), 0);
  EXPECT_EQ(Entry(0).parameterText, "TPLHTY=5n");

  CurrentModelList(*c).entries.clear();
  Model("G2", "UGATE", "TPLHMN TPLHTY=5n");  // a name without its value
  EXPECT_EQ(FilterModelsForDialect(*c, kPSpice), kErrAlreadyReported);
}

// The last argument asks for full models. The first model cannot be filled in, but the ordinary
// filter still runs on it, moving LEVEL and RL out, and the call returns 0 with the second model
// completed.
TEST_F(SpiceExportModels, FullModelsCarryEveryParameterAndAFailureStopsNoOther) {
  ModelListEntry& broken = Model("DB", "D", "LEVEL=1 RL=2");
  broken.levelType = -1;  // cannot be bound: keeps its text
  Model("DX", "D", "IS=2e-15");
  ASSERT_EQ(FilterModelsForDialect(*c, kPSpice, true), 0);
  EXPECT_EQ(Entry(0).parameterText, "");
  EXPECT_EQ(Entry(0).unsupportedParams, "LEVEL=1 RL=2");
  const std::string& full = Entry(1).parameterText;
  // IS is the given value; the others are filled in without having been in the text.
  for (const char* pair : {"IS=2e-15", "N=1", "CJO=0", "BV="}) EXPECT_NE(full.find(pair), std::string::npos) << full;
  // Filling in comes under the dialect's rules too, so LEVEL does not appear for PSPICE. The
  // brackets belong to the .MODEL line and not to the parameter text.
  EXPECT_EQ(full.find("LEVEL="), std::string::npos) << full;
  EXPECT_EQ(full.find(')'), std::string::npos) << full;
}

}  // namespace
}  // namespace orvx::testing
