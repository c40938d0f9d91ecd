// The Info page listing: definitions, variables and arrays, models with
// their AKO column, locations with one or two sections, "Out of Memory".
#include "engine/gen/info_listing.h"

#include <gtest/gtest.h>

#include <string>

#include <filesystem>
#include <fstream>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/circuit_services.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "core/tests/file_test_util.h"
#include "engine/context/array_statement.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/expansion.h"
#include "engine/gen/passives.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// The match is exact and the first one wins. Rows without a keyword are skipped before a
// std::string is built from a null pointer. An unknown keyword gives -1, and the callers below use
// the result as a row index without a test, so their keyword has to be in the table.
int ModelTypeOf(const char* keyword) {
  for (int row = 0; row < 114; ++row)
    if (ModelTypeRow(row).Keyword && std::string(ModelTypeRow(row).Keyword) == keyword) return row;
  return -1;
}

// Gives a circuit of one section with a schematic page, which place points at, and an Info page
// reached through info. Members are destroyed in reverse order, so the context goes before the
// doubles and the services reset goes last.
class InfoPage : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    // The scripted outcomes stand in for an evaluator: value[0] is the real part and value[1] the
    // imaginary one, which is why the listing shows 1+2J as r=1 i=2 and 1+2 as a plain 3.
    expressions.outcomes["1+2"].value[0] = 3;
    expressions.outcomes["1+2J"].value[0] = 1;
    expressions.outcomes["1+2J"].value[1] = 2;
    ASSERT_EQ(context.SetSectionCount(1), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
    info = context.AddPage(0, kPageInfo, "Info", false);
    ASSERT_GE(info, 0);
    context.SelectDefinitionTable(0);
    ASSERT_NE(context.definitions, nullptr);
    context.definitions->context = &context;
    place.placeKind = kPlaceGridText;
    place.macroInstance = 1;
    place.section = 0;
    place.page = 0;
  }
  void TearDown() override { context.FreeAllObjects(); }
  std::string PageText() { return context.GetPage(0, info)->textWindow->GetText(); }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  doubles::ScriptedExpressions expressions;
  CThread context;
  SourcePos place{};
  int info = -1;
};

TEST_F(InfoPage, ListsWhatTheCircuitDefinesAndUses) {
  ASSERT_EQ(context.definitions->AddDefinition("A", nullptr, "5", place, kDefineKind, nullptr), 0);
  ASSERT_EQ(context.definitions->AddDefinition("B", nullptr, "6", place, kDefineKind, nullptr), 0);
  // Marks A as used. B keeps its unused state, so it is missing from the default listing and turns
  // up as (not used) once listAll is set.
  context.definitions->rows[1][0].used = 1;
  ASSERT_EQ(ReadArrayStatement(context, ".VAR X=1+2", place, nullptr), 0);
  ASSERT_EQ(ReadArrayStatement(context, ".ARRAY M(2,2) {1,2},{3,1+2J}", place, nullptr), 0);
  for (ArrayDefinition& record : CurrentArrays(context)) record.used = 1;
  ModelList& models = CurrentModelList(context);
  ModelListEntry base, derived;
  base.name = "DBASE";
  base.modelType = ModelTypeOf("D");
  base.place = place;
  base.bound = 1;
  // Copied after the shared fields are set, so D1 has the type, place and bound mark of DBASE and
  // differs by its name and its AKO parent.
  derived = base;
  derived.name = "D1";
  derived.hasAkoParent = true;
  derived.akoParentName = "DBASE";
  models.entries.push_back(base);
  models.entries.push_back(derived);
  context.nodeCount = 3;

  const std::string text = WriteInfoPage(context, 0);
  EXPECT_EQ(PageText(), text);
  EXPECT_EQ(context.infoListingLength, static_cast<std::int64_t>(text.size()));
  const char* description = ModelTypeRow(ModelTypeOf("D")).Description;
  // B is left out. Array elements run row by row, so {1,2},{3,1+2J} puts 3 at (1,0). The type
  // column of the models lines up: 'DBASE' with 12 spaces and 'D1' AKO:'DBASE' with 3 both fill 19
  // columns.
  const std::string expected =
      "Circuit definitions\r\n"
      "Global definitions of \r\n"
      "\r\n"
      "Circuit \r\n"
      "    .DEFINE 'A' '5' at Page 1 (used)\r\n"
      "    .VAR 'X' '1+2'=3 is constant at Page 1 (used)\r\n"
      "    .ARRAY 'M(2,2)' at Page 1 (used)\r\n"
      "        (0,0)='1'=1 is constant\r\n"
      "        (0,1)='2'=2 is constant\r\n"
      "        (1,0)='3'=3 is constant\r\n"
      "        (1,1)='1+2J'=r=1 i=2 is constant\r\n"
      "    .model 'DBASE'            'D'   '" +
      std::string(description) +
      "' at Page 1 (used)\r\n"
      "    .model 'D1' AKO:'DBASE'   'D'   '" +
      std::string(description) +
      "' at Page 1 (used)\r\n"
      "\r\n"
      "Files used\r\n"
      "\r\n"
      "Analog nodes: 3\r\n"
      "Digital nodes: 0\r\n\r\n";
  EXPECT_EQ(text, expected);

  // Unused items are listed when asked for; two sections name the section.
  InfoListingHooks hooks;
  hooks.options = [](CThread&) {
    InfoListingOptions o;
    o.listAll = true;
    return o;
  };
  SetInfoListingHooks(hooks);
  const std::string all = WriteInfoPage(context, 0);
  EXPECT_NE(all.find("    .DEFINE 'B' '6' at Page 1 (not used)\r\n"), std::string::npos) << all;
  SetInfoListingHooks({});
  // With a single section the page name stands alone. Index 9 is past the pages SetUp adds and
  // gives the deleted-page text.
  EXPECT_EQ(DescribeLocation(context, 1, 0, 0), "Page 1");
  EXPECT_EQ(DescribeLocation(context, 2, 0, 9), "(deleted page)");

  // Run information replaces what follows the listing, each time anew.
  const std::string listing = PageText();
  hooks = {};
  int runs = 0;
  // The counter lets the two calls be told apart: the first appends Run 1, the second has to take
  // it away and leave Run 2 alone, so the page ends as the listing plus one block.
  hooks.runInformation = [&runs](CThread&) { return "Run " + std::to_string(++runs) + "\r\n"; };
  SetInfoListingHooks(hooks);
  AppendRunInfo(context);
  AppendRunInfo(context);
  EXPECT_EQ(PageText(), listing + "Run 2\r\n");
  // The hook holds a reference to the local runs, so it must be removed before the test ends.
  SetInfoListingHooks({});

  EXPECT_EQ(WriteInfoPage(context, kErrOutOfMemory), "Out of Memory");
  EXPECT_EQ(PageText(), "Out of Memory");
  context.contextIndex = 1;  // only the first context writes
  EXPECT_EQ(WriteInfoPage(context, 0), "");
  context.contextIndex = 0;  // later contexts borrow their windows: the first frees them
}

TEST_F(InfoPage, FilesPartWarningsInterfacePartsAndProtectedInstances) {
  const testing::ScratchFolder scratch;
  const std::filesystem::path folder = scratch.Dir();
  const std::string table = (folder / "r1.fsv").string(), sound = (folder / "in.wav").string();
  // The streams are temporaries that close at the end of their statements, so both files are
  // complete on disk before the listing looks for them.
  std::ofstream(table) << "1k 1\n";
  std::ofstream(sound) << "RIFF";

  // A resistor with an existing frequency table and a warning, one whose
  // table is missing, and a capacitor of a macro instance with a warning.
  ComponentDef resistor{}, capacitor{};
  resistor.type = kTypeResistor;
  capacitor.type = kTypeCapacitor;
  ComponentItem* r1 = context.NewComponent();
  r1->definition = &resistor;
  SetAttribute(r1, kAttrIdPart, "R1");
  SetAttribute(r1, kAttrIdFsv, ("\"" + table + "\"").c_str());
  SetAttribute(r1, kAttrIdWarning, "check the tolerance");
  ComponentItem* r2 = context.NewComponent();
  r2->definition = &resistor;
  SetAttribute(r2, kAttrIdPart, "R2");
  SetAttribute(r2, kAttrIdFsv, (folder / "missing.fsv").string().c_str());

  // X1 made from an interface part generation inserted; X2 protected, so
  // X2.X3 inside it is left out.
  ComponentItem* bridge = context.NewComponent();
  SetAttribute(bridge, kAttrIdPart, "X1");
  bridge->place.placeKind = kPlaceGenerated;
  // Three lines are given, and the listing joins them as first, third, second: 'N1' (aka 'A'),
  // then 'N1$D', then 'U1','U2'.
  SetAttribute(bridge, AttrName("JUCTION"), "'N1' (aka 'A')\n'U1','U2'\n'N1$D'");
  const int x1 = context.AddMacroInstance(0, "X1", nullptr);
  const int x2 = context.AddMacroInstance(0, "X2", nullptr);
  const int x3 = context.AddMacroInstance(0, "X2.X3", nullptr);
  ASSERT_GE(x1, 2);
  ASSERT_GE(x3, 2);
  context.instances[x1].owner = bridge;
  context.instances[x2].protectedMark = 1;
  ComponentItem* c1 = context.NewComponent();
  c1->definition = &capacitor;
  // Placing C1 in X1's instance is what makes its warning appear as X1.C1, while R1 has no prefix.
  c1->place.macroInstance = x1;
  SetAttribute(c1, kAttrIdPart, "C1");
  SetAttribute(c1, kAttrIdWarning, "inside X1");

  context.generation.includeList.push_back(AddSourceName("/lib/parts.inc"));
  GenerationNotes() = "Q1: TEMP given\r\n";
  InfoListingHooks hooks;
  hooks.dataFiles = [&sound](CThread&, bool) {
    InfoDataFiles files;
    files.files.push_back("/data/filter.s2p");
    // A source pairs the line to print with the path to look up. V2's line is printed though its
    // file does not exist, but its path stays out of Files used.
    files.wavSources.push_back({"    V1 in.wav\n", sound});
    files.wavSources.push_back({"    V2 gone.wav\n", "/nowhere/gone.wav"});
    return files;
  };
  SetInfoListingHooks(hooks);

  const std::string text = WriteInfoPage(context, 0);
  auto has = [&text](const std::string& piece) { return text.find(piece) != std::string::npos; };
  EXPECT_TRUE(has("    Made from a part with an interface description\r\n"
                  "    'N1' (aka 'A') 'N1$D' 'U1','U2'\r\n")) << text;
  EXPECT_TRUE(has("    Macro is password protected\r\n")) << text;
  EXPECT_FALSE(has("X2.X3")) << text;
  EXPECT_TRUE(has("\nWAV File Sources:\n    V1 in.wav\n    V2 gone.wav\n")) << text;
  EXPECT_TRUE(has("\r\nPart warnings\r\n    R1 check the tolerance\r\n    X1.C1 inside X1\r\n")) << text;
  // Files used: only those that exist, once each, and the reader's files.
  const std::size_t files = text.find("Files used\r\n");
  ASSERT_NE(files, std::string::npos) << text;
  // The searches are limited to the tail after the heading, because gone.wav also stands in the
  // WAV section above and would make the negative check fail on the whole text.
  const std::string used = text.substr(files);
  EXPECT_NE(used.find("    /data/filter.s2p\r\n"), std::string::npos) << used;
  EXPECT_NE(used.find("    " + sound + "\r\n"), std::string::npos) << used;
  EXPECT_NE(used.find("    " + table + "\r\n"), std::string::npos) << used;
  EXPECT_NE(used.find("    /lib/parts.inc\r\n"), std::string::npos) << used;
  EXPECT_EQ(used.find("missing.fsv"), std::string::npos) << used;
  EXPECT_EQ(used.find("gone.wav"), std::string::npos) << used;
  // The generation notes close the listing.
  EXPECT_EQ(text.substr(text.size() - 20), "\r\n\r\nQ1: TEMP given\r\n") << text;

  // The hook refers to the local sound, and the notes are not reached through the context, so both
  // are cleared here to keep them from later tests.
  SetInfoListingHooks({});
  GenerationNotes().clear();
}

// Uses its own context because the fixture is set up with one section, and the section prefix
// needs two.
TEST(InfoLocations, TwoSectionsNameTheSectionToo) {
  CThread context;
  ASSERT_EQ(context.SetSectionCount(2), 0);
  // The section owns its name, so the old string is freed before a duplicated one takes its place.
  str_free(&context.GetSection(0)->Name);
  context.GetSection(0)->Name = str_dup("Main");
  ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
  EXPECT_EQ(DescribeLocation(context, 1, 0, 0), "Main:Page 1");
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
