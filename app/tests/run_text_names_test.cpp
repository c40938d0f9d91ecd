// Rename Components on a schematic read from a file: the part names in the
// analysis limits' fields and plot rows follow the new names, as whole names
// only, with the program's services installed as at start-up.
#include "app/run_text_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/tests/program_services_for_tests.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/file/circuit_file.h"
#include "circuit/rename_references.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/plot_graphic_object.h"
#include "plots/limits/limits_doc.h"
#include "schematic/library/library_startup.h"
#include "schematic/rename_components.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/schematic_run.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

std::string ExamplePath(const char* name) {
  return (std::filesystem::path(ORVX_TEST_DATA).parent_path().parent_path().parent_path() / "examples" / name)
      .string();
}

class RunTextNamesTest : public ::testing::Test {
 protected:
  // The settings root of the test resets the services when it ends.
  void SetUp() override { testing::InstallProgramServicesForTests(); }
  ProgramBatchHost batch_;  // its plot template makes the analyses' limits documents

  // The example schematic read from its file, and the limits of its first
  // analysis.
  static void OpenExample(CCirDoc** schematic, CAnalysisLimitsDoc** limits) {
    ASSERT_EQ(LoadStartupLibraries(), 0);
    int code = 0;
    *schematic = OpenCircuitDocument(ExamplePath("rc_lowpass_schematic.cir").c_str(), 0, &code);
    ASSERT_NE(*schematic, nullptr) << code;
    CSchematicRunDoc* run = SchematicRunDocumentOf(**schematic);
    ASSERT_NE(run, nullptr);
    for (CG2DDoc* plot : run->analysisDocs)
      if (!*limits) *limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
    ASSERT_NE(*limits, nullptr);
  }
};

TEST_F(RunTextNamesTest, RenameComponentsRewritesTheAnalysisLimitsTexts) {
  testing::SettingsRoot root;
  CCirDoc* schematic = nullptr;
  CAnalysisLimitsDoc* limits = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExample(&schematic, &limits));
  ASSERT_FALSE(limits->rows.empty());

  // Two parts of the drawing whose names the rename changes are swapped in
  // the first run of the test: give them names that cannot be defaults.
  std::vector<DrawingItem*> parts;
  for (CNode* n = schematic->circuit.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind == kItemComponent && TakesPartInRename(schematic->circuit, item, 0)) parts.push_back(item);
  }
  ASSERT_GE(parts.size(), 2u);
  schematic->circuit.SetAttribute(parts[0], kAttrIdPart, "ZQA", false);
  schematic->circuit.SetAttribute(parts[1], kAttrIdPart, "ZQB", false);
  limits->rows[0].yExp = "V(ZQA)*2+I(ZQB)";
  limits->rows[0].xExp = "T+ZQAX";  // not a whole name: kept
  limits->rows[0].yRng = "X.ZQB";   // after a full stop: kept
  limits->limitStrings[0] = "ZQB";
  limits->limitsChanged = 0;

  RenameComponents(*schematic, true);
  const std::string a = GetAttributeText(parts[0], kAttrIdPart);
  const std::string b = GetAttributeText(parts[1], kAttrIdPart);
  ASSERT_NE(a, "ZQA");
  ASSERT_NE(b, "ZQB");
  EXPECT_EQ(limits->rows[0].yExp, "V(" + a + ")*2+I(" + b + ")");
  EXPECT_EQ(limits->rows[0].xExp, "T+ZQAX");
  EXPECT_EQ(limits->rows[0].yRng, "X.ZQB");
  EXPECT_EQ(limits->limitStrings[0], b);
  EXPECT_EQ(limits->limitsChanged, 1);

  // Swapped names in the drawing swap in the texts as well.
  schematic->circuit.SetAttribute(parts[0], kAttrIdPart, b.c_str(), false);
  schematic->circuit.SetAttribute(parts[1], kAttrIdPart, a.c_str(), false);
  RenameComponents(*schematic, true);
  EXPECT_EQ(limits->rows[0].yExp, "V(" + b + ")*2+I(" + a + ")");
  EXPECT_EQ(limits->limitStrings[0], a);
  CloseAndDeleteDocument(schematic);
}

// The analyses' other texts follow the rename as whole names, and Edit >
// Undo Rename Components takes every one of them back (Redo renames again).
TEST_F(RunTextNamesTest, RenameRewritesTheOtherAnalysisTextsAndUndoTakesThemBack) {
  testing::SettingsRoot root;
  CCirDoc* schematic = nullptr;
  CAnalysisLimitsDoc* limits = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenExample(&schematic, &limits));
  // Undo exchanges the drawing with its copies: look the part up afresh.
  auto findPart = [&](const char* name) -> DrawingItem* {
    for (CNode* n = schematic->circuit.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind == kItemComponent && TakesPartInRename(schematic->circuit, item, 0) &&
          (!name || std::string(GetAttributeText(item, kAttrIdPart)) == name))
        return item;
    }
    return nullptr;
  };
  DrawingItem* part = findPart(nullptr);
  ASSERT_NE(part, nullptr);
  schematic->circuit.SetAttribute(part, kAttrIdPart, "ZQA", false);

  // Each text, what it holds before, and what the rename leaves in it
  // ("@" stands for the part's new name).
  struct Case {
    std::string* text;
    const char* before;
    const char* after;
  };
  limits->stepRecords[0].name = "ZQA";
  limits->stepRecords[0].fromText = "ZQA.R*2";  // a part's parameter names the part
  limits->reportWhenText = "I(ZQA)>1m";
  schematic->fileSettings.worstCase[kWcTargetTransient].outputs = {"V(ZQA)", "V(ZQAB)"};
  schematic->fileSettings.tolerances.inputNames = {"ZQA", "X.ZQA"};
  PlotGraphicObject* tag = limits->NewGraphicObject();
  PlotGraphicObject* formula = limits->NewGraphicObject();
  PlotGraphicObject* plain = limits->NewGraphicObject();
  ASSERT_TRUE(tag && formula && plain);
  tag->objectKind = kObjPointTag;
  str_pcpy(&tag->expression, "PEAK(V(ZQA))");
  formula->objectKind = kObjText;
  str_pcpy(&formula->text, "=ZQA*2");
  plain->objectKind = kObjText;
  str_pcpy(&plain->text, "ZQA is the load");  // a caption, not a formula: kept
  const Case cases[] = {
      {&limits->stepRecords[0].name, "ZQA", "@"},
      {&limits->stepRecords[0].fromText, "ZQA.R*2", "@.R*2"},
      {&limits->reportWhenText, "I(ZQA)>1m", "I(@)>1m"},
      {&schematic->fileSettings.worstCase[kWcTargetTransient].outputs[0], "V(ZQA)", "V(@)"},
      {&schematic->fileSettings.worstCase[kWcTargetTransient].outputs[1], "V(ZQAB)", "V(ZQAB)"},
      {&schematic->fileSettings.tolerances.inputNames[0], "ZQA", "@"},
      {&schematic->fileSettings.tolerances.inputNames[1], "X.ZQA", "X.ZQA"},
  };
  limits->limitsChanged = 0;

  ASSERT_GT(RenameComponents(*schematic, true), 0);
  const std::string name = GetAttributeText(part, kAttrIdPart);
  ASSERT_NE(name, "ZQA");
  auto expand = [&](const char* pattern) {
    std::string out;
    for (const char* p = pattern; *p; ++p) out += *p == '@' ? name : std::string(1, *p);
    return out;
  };
  for (const Case& c : cases) EXPECT_EQ(*c.text, expand(c.after)) << c.before;
  EXPECT_STREQ(tag->expression, ("PEAK(V(" + name + "))").c_str());
  EXPECT_STREQ(formula->text, ("=" + name + "*2").c_str());
  EXPECT_STREQ(plain->text, "ZQA is the load");
  EXPECT_EQ(limits->limitsChanged, 1);

  ASSERT_TRUE(schematic->CanUndo());
  schematic->Undo();
  EXPECT_NE(findPart("ZQA"), nullptr);
  for (const Case& c : cases) EXPECT_EQ(*c.text, c.before) << c.before;
  EXPECT_STREQ(tag->expression, "PEAK(V(ZQA))");
  EXPECT_STREQ(formula->text, "=ZQA*2");

  schematic->UndoRedoCommand(0);
  for (const Case& c : cases) EXPECT_EQ(*c.text, expand(c.after)) << c.before;
  EXPECT_STREQ(formula->text, ("=" + name + "*2").c_str());
  CloseAndDeleteDocument(schematic);
}

}  // namespace
}  // namespace orvx
