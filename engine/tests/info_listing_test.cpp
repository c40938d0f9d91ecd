// The Info page listing: definitions, variables and arrays, models with
// their AKO column, locations with one or two sections, "Out of Memory".
#include "engine/spice/info_listing.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/model_types.h"
#include "circuit/circuit_services.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/numbers/evaluate_text.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "engine/context/thread.h"
#include "engine/spice/array_statement.h"
#include "engine/spice/define_table.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

int ModelTypeOf(const char* keyword) {
  for (int row = 0; row < 114; ++row)
    if (ModelTypeRow(row).Keyword && std::string(ModelTypeRow(row).Keyword) == keyword) return row;
  return -1;
}

class InfoPage : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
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
  EXPECT_EQ(DescribeLocation(context, 1, 0, 0), "Page 1");
  EXPECT_EQ(DescribeLocation(context, 2, 0, 9), "(deleted page)");

  // Run information replaces what follows the listing, each time anew.
  const std::string listing = PageText();
  hooks = {};
  int runs = 0;
  hooks.runInformation = [&runs](CThread&) { return "Run " + std::to_string(++runs) + "\r\n"; };
  SetInfoListingHooks(hooks);
  AppendRunInfo(context);
  AppendRunInfo(context);
  EXPECT_EQ(PageText(), listing + "Run 2\r\n");
  SetInfoListingHooks({});

  EXPECT_EQ(WriteInfoPage(context, kErrOutOfMemory), "Out of Memory");
  EXPECT_EQ(PageText(), "Out of Memory");
  context.contextIndex = 1;  // only the first context writes
  EXPECT_EQ(WriteInfoPage(context, 0), "");
  context.contextIndex = 0;  // later contexts borrow their windows: the first frees them
}

TEST(InfoLocations, TwoSectionsNameTheSectionToo) {
  CThread context;
  ASSERT_EQ(context.SetSectionCount(2), 0);
  str_free(&context.GetSection(0)->Name);
  context.GetSection(0)->Name = str_dup("Main");
  ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
  EXPECT_EQ(DescribeLocation(context, 1, 0, 0), "Main:Page 1");
  context.FreeAllObjects();
}

}  // namespace
}  // namespace orvx
