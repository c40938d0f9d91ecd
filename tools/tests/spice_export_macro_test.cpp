// Subcircuit definitions of the SPICE export: one ".SUBCKT" block per
// distinct macro, the pin checks, SPICE2G pin numbers, protection and the
// copy of a library subcircuit from its file.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <string>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "circuit/grid_text.h"
#include "circuit/node_names.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/files/spice_dialect.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/tests/file_test_util.h"
#include "devices/tests/schematic_context.h"
#include "engine/context/measure_statement.h"
#include "engine/gen/expansion.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"
#include "tools/spice_export/export_lines.h"
#include "tools/spice_export/export_options.h"
#include "tools/spice_export/macro_definitions.h"
#include "tools/spice_export/netlist_writer.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

class SpiceExportMacros : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallMeasurementPasses();
    ASSERT_NE(c, nullptr);
    // Built here rather than by a member initialiser: the builder is declared ahead of the
    // schematic it needs, which does not exist yet when the builder member is initialised.
    builder = std::make_unique<SchematicBuilder>(*c);
    // The device lines of a group stand in as one resistor naming it.
    SetSpiceExportPartLines([](CThread&, ExportLineList& list, int group, int) {
      // The group number in the name shows which instance a line came from. The main circuit is 1,
      // so the first macro a test adds is written as R2 and the second as R3.
      AppendExportLine(list, group, "R%d 1 2 1k\n", group);
      return 0;
    });
    macro = builder->Def(kRowMacro, {});
    for (const char* pin : {"IN", "OUT", "REF"}) macro->pins.push_back(PinDef{pin, "", 0, 0, 'a'});
    SetSpiceExportStartupDefaults(options);
  }
  void TearDown() override { SetSpiceExportPartLines(nullptr); }

  // A macro instance of that name called by a new part of the main circuit.
  int AddInstance(int kind, const char* name) {
    const int index = c->AddMacroInstance(kind, name, nullptr);
    // The owner uses the three-pin definition for library subcircuits too, whatever kind the
    // instance has.
    auto* owner = static_cast<ComponentItem*>(builder->Part(macro, 0, 0));
    owner->place.macroInstance = 1;
    c->instances[index].owner = owner;
    return index;
  }
  // Node `number` named `pin` inside the instance.
  void Node(int instance, const char* pin, int number) {
    // The entry name is qualified by the instance, as in "AMP.IN", and the instance index is
    // stored beside it. The schematic's node count is left as it was.
    NodeNameEntry entry;
    entry.name = std::string(c->instances[instance].name) + "." + pin;
    entry.number = number;
    entry.instance = instance;
    c->nodeNames.entries.push_back(entry);
  }

  std::string Text(int dialect, int expected = 0) {
    options.SpiceType = dialect;
    ExportLineList list;
    // The sort leaves this header in front, which is why the expected texts begin with "title".
    AppendExportText(list, "title\n");
    // A wrong result code is only noted, and the text is still returned, so a test can look at
    // what was written before a failure.
    EXPECT_EQ(ExportMacroDefinitions(*c, list, options, circuit), expected);
    SortExportLines(list);
    std::string text = ExportListText(list, dialect, 80, false);
    FreeExportLines(list);
    return text;
  }

  // As the first member it is destroyed last. The host and the expression service also come before
  // the schematic and therefore outlive it.
  ScopedServicesReset reset;
  doubles::RecordingReportHost host;
  testing_doubles::CalculatorExpressions expressions;
  // Declared before the schematic so that the definitions outlive its parts.
  std::unique_ptr<SchematicBuilder> builder;
  testing_support::SchematicContext c = testing_support::NewOnePageSchematic();
  // Points at a definition kept by the builder; the fixture does not own it.
  ComponentDef* macro = nullptr;
  SpiceExportOptions options;
  SpiceExportCircuit circuit;
  ScratchFolder folder;
};

TEST_F(SpiceExportMacros, TwoInstancesOfOneMacroGiveOneDefinitionWithPinChecks) {
  const int amp = AddInstance(kRowMacro, "AMP");
  AddInstance(kRowMacro, "amp");  // the same macro, named in another case
  // IN and OUT share node 5, which draws the same-node message, and REF on node 0 draws the
  // grounding one. Both are written as comments inside the block, and the export still returns 0.
  Node(amp, "IN", 5);
  Node(amp, "OUT", 5);
  Node(amp, "REF", 0);
  const std::string text = Text(kPSpice);
  EXPECT_NE(text.find(".SUBCKT AMP  IN OUT REF\n"), std::string::npos) << text;
  EXPECT_NE(text.find(";*** Error pin 'IN' and 'OUT' are both assigned to the same node.\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find(";*** Warning pin 'REF' should be Grounded.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("R2 1 2 1k\n.ENDS AMP\n*\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("R3 "), std::string::npos) << text;  // the second instance is not written again
  // Searching again from just past the first ".SUBCKT" catches a second block under whatever name
  // it has.
  EXPECT_EQ(text.find(".SUBCKT", text.find(".SUBCKT") + 1), std::string::npos) << text;
}

// OUT has a label inside the instance and takes its number, 4. IN and REF have none, so they count
// on from the schematic's 7 nodes in pin order: IN gets 8 and REF gets 9, which gives "8 4 9".
TEST_F(SpiceExportMacros, Spice2GPinsAreLabelNumbersOrTheNextFreeNode) {
  const int amp = AddInstance(kRowMacro, "AMP");
  c->nodeCount = 7;
  auto* label = static_cast<GridTextItem*>(builder->Label("OUT", 20, 20));
  // No numbering run is made in this test, so the flag and the node number are set by hand.
  label->flags |= kGridTextNodeLabel;
  label->labelNode = 4;
  // The label has to lie in the macro's own instance to name one of its pins.
  label->place.macroInstance = amp;
  // The file is not created. A macro's text comes from the schematic, and the path serves only the
  // origin comment, which shows the file name without its folder and in capitals for SPICE2G.
  c->instances[amp].sourceIndex = AddSourceName(folder.Path("amp.cir").c_str());
  const std::string text = Text(kSpice2G);
  EXPECT_NE(text.find("*** FROM FILE AMP.CIR\n.SUBCKT AMP  8 4 9\n"), std::string::npos) << text;
  options.noOriginComments = 1;
  EXPECT_EQ(Text(kSpice2G).find("FROM FILE"), std::string::npos);
}

// The whole text is compared, so a header, a device line, an ".ENDS" or a closing "*" would each
// fail the test. The kind of the instance chooses between the words "Macro" and "Subckt".
TEST_F(SpiceExportMacros, ProtectedDefinitionsWriteOnlyTheirComment) {
  const int amp = AddInstance(kRowMacro, "AMP");
  c->instances[amp].protectedMark = 1;
  const int lib = AddInstance(kRowSubckt, "LIB1");
  c->instances[lib].protectedMark = 1;
  const std::string text = Text(kSpice3);
  EXPECT_EQ(text, "title\n* Macro AMP is protected\n* Subckt LIB1 is protected\n");
}

// LIB1 stands between two other subcircuits, and its block is copied as written, with the
// lower-case keyword and the tab kept. OTHER is called by LIB1 but is not brought along.
TEST_F(SpiceExportMacros, ALibrarySubcircuitIsCopiedFromItsFileWhenExpanded) {
  const std::string path = folder.Path("parts.lib");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the export opens it. Binary mode keeps the line ends as they are.
  std::ofstream(path, std::ios::binary) << "* parts\n.SUBCKT OTHER A B\nR1 A B 1\n.ENDS\n"
                                        << ".subckt LIB1 A B\nX1 A B\tOTHER\n.ENDS LIB1\n.SUBCKT LAST A\n.ENDS\n";
  const int lib = AddInstance(kRowSubckt, "LIB1");
  c->instances[lib].sourceIndex = AddSourceName(path.c_str());
  EXPECT_EQ(Text(kPSpice), "title\n*** From file parts.lib\n.subckt LIB1 A B\nX1 A B\tOTHER\n.ENDS LIB1\n*\n");
  // With expansion off the subcircuit is left out without an error.
  options.ExpandSubckt = 0;
  EXPECT_EQ(Text(kPSpice), "title\n");
  options.ExpandSubckt = 1;
  c->instances[lib].sourceIndex = AddSourceName(folder.Path("missing.lib").c_str());
  // A file that cannot be found gives its error code, yet the separator line is still in the text.
  EXPECT_NE(Text(kPSpice, kErrNoSuchFile).find("*\n"), std::string::npos);
}

TEST_F(SpiceExportMacros, FullModelStatementsReplaceCopiedModelLines) {
  const std::string path = folder.Path("diodes.lib");
  std::ofstream(path, std::ios::binary) << ".SUBCKT LIB2 A B\n.MODEL DX D (IS=2e-15\n+ N=1.5)\nD1 A B DX\n.ENDS\n";
  const int lib = AddInstance(kRowSubckt, "LIB2");
  c->instances[lib].sourceIndex = AddSourceName(path.c_str());
  ModelListEntry entry;
  entry.name = "DX";
  entry.modelType = entry.levelType = ModelTypeIndex("D");
  entry.parameterText = "IS=2e-15 N=1.5";
  // Ties the model to the library subcircuit's section. The copy looks there for the name on a
  // .MODEL line.
  entry.place.macroInstance = lib;
  CurrentModelList(*c).entries.push_back(entry);
  options.FullModelStatements = 1;
  const std::string text = Text(kPSpice);
  const std::size_t model = text.find(".MODEL DX D");
  // These are fatal checks because substr would throw if it were given npos as its start.
  ASSERT_NE(model, std::string::npos) << text;
  // D1 follows straight after the closing bracket, so the file's "+ N=1.5" continuation has been
  // replaced together with its first line.
  const std::size_t end = text.find(")\nD1 A B DX\n.ENDS\n*\n", model);
  ASSERT_NE(end, std::string::npos) << text;
  const std::string statement = text.substr(model, end - model);
  // IS and N are the values the entry gives; CJO and BV are not in the file and show that the
  // remaining parameters were filled in.
  for (const char* pair : {"IS=2e-15", "N=1.5", "CJO=", "BV="})
    EXPECT_NE(statement.find(pair), std::string::npos) << statement;
  // A line that names no model of the section stays as written.
  CurrentModelList(*c).entries.clear();
  EXPECT_NE(Text(kPSpice).find(".MODEL DX D (IS=2e-15\n+ N=1.5)\nD1"), std::string::npos);
}

TEST_F(SpiceExportMacros, TextPageBlocksAreCopiedBetweenOriginComments) {
  // Fatal, because pages[1] exists only once the section has two pages.
  ASSERT_EQ(c->SetPageCount(0, 2), 0);
  CircuitPage& page = c->sections[0].pages[1];
  ASSERT_EQ(page.SetType(c->documentKind, kPageText, "Notes"), 0);
  ASSERT_EQ(CCirThread::SetPageText(page,
                                    "R9 1 0 1k\n.SPICE\nV9 1 0 1\n.TRAN 1n 1u\n.INC parts.lib\n.ENDSPICE\n"
                                    ".spice\n.SUBCKT S A\nR1 A 0 1\n.ENDS\nx1 1 s\n+label=1\n.ENDSPICE\n"),
            0);
  c->SetFileNameIndex(folder.Path("amp.cir").c_str());
  const std::string section = c->sections[0].Name ? c->sections[0].Name : "";
  for (const int dialect : {kPSpice, kSpice2G}) {
    SCOPED_TRACE(dialect);
    ExportLineList list;
    AppendExportText(list, "title\n");
    EXPECT_EQ(CopyTextPageLines(*c, list, 1, dialect), 0);
    SortExportLines(list);
    // The origin comment repeats the block's keyword in the case the page uses, except that
    // SPICE2G text is in capitals.
    const std::string head = dialect == kSpice2G ? "SPICE" : "spice";
    std::string expected = "\n*** From .SPICE File=amp.cir Section=" + section +
                           " Page=Notes\nV9 1 0 1\n.INC parts.lib\n*\n\n*** From ." + head +
                           " File=amp.cir Section=" + section + " Page=Notes\n";
    expected += dialect == kSpice2G ? "X1 1 S\n+ LABEL=1\n" : "x1 1 s\n+ label=1\n";
    expected += "*\n\n";
    std::string text = ExportListText(list, dialect, 80, false);
    FreeExportLines(list);
    // The section name is whatever the new schematic carries, so the whole expectation is raised
    // to capitals here. The title is added afterwards and stays in lower case. The cast to
    // unsigned char is needed because toupper is undefined for negative values.
    if (dialect == kSpice2G) expected = [&] {
        std::string upper = expected;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return upper;
      }();
    EXPECT_EQ(text, "title\n" + expected);
  }
}

// The page's "amp" is skipped because the macro AMP, equal but for case, already writes that
// definition. FILT is copied with INNER nested in it, and R5 lies outside any subcircuit and is
// left out.
TEST_F(SpiceExportMacros, TextPageSubcircuitsGetTheirOwnGroupsUnlessAMacroWritesThem) {
  AddInstance(kRowMacro, "AMP");
  ASSERT_EQ(c->SetPageCount(0, 2), 0);
  CircuitPage& page = c->sections[0].pages[1];
  ASSERT_EQ(page.SetType(c->documentKind, kPageText, "Subs"), 0);
  ASSERT_EQ(CCirThread::SetPageText(page,
                                    ".SUBCKT amp 1 2\nR1 1 2 1\n.ENDS\n"
                                    ".SUBCKT FILT A B\n.SUBCKT INNER X\nC1 X 0 1u\n.ENDS INNER\n"
                                    "R1 A B 1k\n.ENDS FILT\nR5 1 0 1\n"),
            0);
  c->SetFileNameIndex(folder.Path("top.cir").c_str());
  const std::string section = c->sections[0].Name ? c->sections[0].Name : "";
  ExportLineList list;
  AppendExportText(list, "title\n");
  // Starts at the highest instance index, here 2, so that text subcircuits are numbered after the
  // macros. FILT becomes group 3, and INNER, being nested, takes no group of its own.
  int groups = c->instanceCount - 1;
  EXPECT_EQ(CopyTextPageSubckts(*c, list, 1, groups), 0);
  EXPECT_EQ(groups, 3);
  EXPECT_EQ(list.highestGroup, 3);
  SortExportLines(list);
  EXPECT_EQ(ExportListText(list, kPSpice, 80, false),
            "title\n*\n*** From File=top.cir Section=" + section +
                " Page=Subs\n.SUBCKT FILT A B\n.SUBCKT INNER X\nC1 X 0 1u\n.ENDS INNER\n*\n"
                "R1 A B 1k\n.ENDS FILT\n*\n\n");
  FreeExportLines(list);
}

}  // namespace
}  // namespace orvx::testing
