// A schematic that places a drawn macro twice: the macro's parts and texts
// are copied into one scope per placement, its parameters take each part's
// values, and the operating point matches the flat circuit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/device_fixture.h"
#include "devices/tests/generated_operating_point.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/gen/generation_services.h"
#include "engine/spice/macro_expansion.h"
#include "engine/spice/macro_process.h"
#include "engine/tests/reference_simulator.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx::testing {
namespace {

using testing_support::SchematicBuilder;

class DrawnMacro : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    Services::SetExpressions(&expressions);
    InstallExpansionHandlers();
    InstallDeviceFamilies();
    InstallMacroProcessing();
    ASSERT_EQ(c->SetSectionCount(2), 0);
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(c->SetPageCount(s, 1), 0);
      ASSERT_EQ(c->sections[s].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
    }
    c->sections[0].Type = kSectionMain;
    c->sections[1].Type = kSectionMacro;
    str_free(&c->sections[1].Name);
    c->sections[1].Name = str_dup("DIV");
    c->generation.currentSection = 0;
    c->numbering.batchMode = 1;

    // The macro: A -RT- B -RB- ground, parameters with defaults.
    ComponentDef* ground = b.Def(kRowGround, {{0, 0}});
    SetAttribute(b.Resistor(50, 10, 0, 1, "RT"), kAttrIdResistance, "{RT}");
    SetAttribute(b.Resistor(54, 10, 0, 1, "RB"), kAttrIdResistance, "{RB}");
    b.Part(ground, 58, 10, 0, 1);
    b.Label("A", 50, 10, 0, 1);
    b.Label("B", 54, 10, 0, 1);
    b.Label(".PARAMETERS(RT=1k, RB=1k)", 60, 20, 0, 1);
    b.Label(".MODEL DX D", 60, 24, 0, 1);
  }
  // Records the scopes of the .MODEL texts read.
  struct ModelTexts : IGenerationServices {
    int ReadModelStatement(CThread&, std::string_view, const PlaceRecord& place) override {
      scopes.push_back(place.macroInstance);
      return 0;
    }
    std::vector<int> scopes;
  };
  void TearDown() override {
    SetMacroPartExpander(nullptr);
    c->FreeAllObjects();
  }

  doubles::RecordingReportHost host;
  ScopedServicesReset reset;
  testing_doubles::CalculatorExpressions expressions;
  std::unique_ptr<CThread, void (*)(CThread*)> c{ConstructSchematicThread(), [](CThread* t) { delete t; }};
  SchematicBuilder b{*c};
};

TEST_F(DrawnMacro, TwoPlacementsWithParametersMatchTheFlatCircuit) {
  ComponentDef* battery = b.Def(1, {{0, 0}, {0, 4}});
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  DrawingItem* v1 = b.Part(battery, 10, 10, 0, 0, 0, "V1");
  SetAttribute(v1, kAttrIdValue, "2");
  b.Ground(10, 14);
  b.Wire(10, 10, 10, 6);
  b.Wire(10, 6, 12, 6);
  DrawingItem* x1 = b.Part(divider, 12, 6, 0, 0, 0, "X1");  // defaults: 1k, 1k
  SetAttribute(x1, kAttrIdFile, "DIV");
  DrawingItem* x2 = b.Part(divider, 16, 6, 0, 0, 0, "X2");
  SetAttribute(x2, kAttrIdFile, "DIV");
  SetAttribute(x2, AttrName("Param:RT"), "2k");
  SetAttribute(x2, AttrName("Param:RB"), "2k");
  c->renumberFlag = 1;
  ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);

  ModelTexts models;
  SetGenerationServices(&models);
  const int result = generate(*c, 0, kGenFromWorker);
  SetGenerationServices(nullptr);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(models.scopes, (std::vector<int>{2, 3}));  // the macro's .MODEL, once per placement
  // Supply, X1's output (X2's input), X2's output; four copied resistors.
  EXPECT_EQ(c->nodeCount, 3);
  EXPECT_EQ(c->families[kFamResistor].count, 4);

  ASSERT_EQ(SolveGeneratedOperatingPoint(*c), 0);
  // By hand: X1's lower 1k is loaded by X2's 4k, 0.8k; 2 V * 0.8/1.8 at X1's
  // output, half of it at X2's.
  const int mid = x1->nodes[1], out = x2->nodes[1];
  ASSERT_GT(mid, 0);
  ASSERT_GT(out, 0);
  EXPECT_NEAR(c->solution[mid], 2.0 * 0.8 / 1.8, 1e-12);
  EXPECT_NEAR(c->solution[out], 2.0 * 0.8 / 1.8 / 2, 1e-12);
  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator(
      "dividers\nV1 1 0 2\n"
      ".subckt div a b rt=1k rb=1k\nR1 a b {rt}\nR2 b 0 {rb}\n.ends\n"
      "X1 1 2 div\nX2 2 3 div rt=2k rb=2k\n.op\n.end\n");
  ASSERT_TRUE(ref.count("v(2)"));
  EXPECT_NEAR(c->solution[mid], ref.at("v(2)"), 1e-9);
  EXPECT_NEAR(c->solution[out], ref.at("v(3)"), 1e-9);

  // A second generation copies the macro afresh instead of adding to the
  // first one's copies (two resistors and a ground per placement), and
  // loads each device once (a kept copy of V1 closed a loop with it).
  ASSERT_EQ(generate(*c, 0, kGenFromWorker), 0);
  for (const auto& e : host.errorWindow) ADD_FAILURE() << e.text;
  EXPECT_EQ(c->families[kFamResistor].count, 4);
  int copies = 0;
  for (CNode* n = c->items.head; n; n = n->next)
    copies += static_cast<DrawingItem*>(n)->place.macroInstance >= 2;
  EXPECT_EQ(copies, 6);
  EXPECT_EQ(c->nodeCount, 3);
  EXPECT_GE(c->nameTries.FindNode("X1.B"), 0);

  // The caller's reset takes the copies, the generated nodes and the names.
  ResetGenerated(*c, 1);
  EXPECT_EQ(c->generatedNodes.used, 0);
  EXPECT_LT(c->nameTries.FindNode("X1.B"), 0);
  for (CNode* n = c->items.head; n; n = n->next)
    EXPECT_EQ(static_cast<DrawingItem*>(n)->place.macroInstance, 1);
}

TEST_F(DrawnMacro, MissingMacroIsReportedWithItsName) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  DrawingItem* x1 = b.Part(divider, 12, 6, 0, 0, 0, "X1");
  SetAttribute(x1, kAttrIdFile, "NOSUCH");
  b.Ground(16, 6);
  c->renumberFlag = 1;
  ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  EXPECT_NE(generate(*c, 0, kGenFromWorker), 0);
  ASSERT_FALSE(host.errorWindow.empty());
  EXPECT_NE(host.errorWindow.front().text.find("NOSUCH"), std::string::npos) << host.errorWindow.front().text;
}

// Faults inside the macro circuit: a macro that places itself, and a node
// label named like a built-in variable.
TEST_F(DrawnMacro, SelfPlacingMacroAndBuiltinLabelAreRefused) {
  ComponentDef* divider = b.Def(kRowMacro, {{0, 0}, {4, 0}});
  for (const char* fault : {"recursive", "built-in"}) {
    SCOPED_TRACE(fault);
    const bool recursive = fault[0] == 'r';
    DrawingItem* inner = recursive ? b.Part(divider, 50, 30, 0, 1, 0, "XR") : nullptr;
    if (inner) SetAttribute(inner, kAttrIdFile, "DIV");
    GridTextItem* label = recursive ? nullptr : b.Label("TIME", 54, 10, 0, 1);
    DrawingItem* x1 = b.Part(divider, 12, 6, 0, 0, 0, "X1");
    SetAttribute(x1, kAttrIdFile, "DIV");
    b.Ground(16, 6);
    c->renumberFlag = 1;
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
    host.errorWindow.clear();
    EXPECT_EQ(generate(*c, 0, kGenFromWorker), kErrAlreadyReported);
    ASSERT_FALSE(host.errorWindow.empty());
    const std::string& text = host.errorWindow.front().text;
    EXPECT_NE(text.find(recursive ? "DIV" : "TIME"), std::string::npos) << text;
    EXPECT_NE(text.find(recursive ? "itself" : "built-in"), std::string::npos) << text;
    ResetGenerated(*c, 1);
    if (inner) c->DeleteItem(inner);
    if (label) c->DeleteGridText(label);
  }
}

}  // namespace
}  // namespace orvx::testing
