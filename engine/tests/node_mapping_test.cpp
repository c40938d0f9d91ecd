// Schematic scopes mapped to generated nodes: the drawn top level, and macro
// instances whose parts were copied in (the copying itself is stood in for
// by building the instance's parts in place).
#include "engine/gen/node_mapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/grid_text.h"
#include "circuit/node_numbering.h"
#include "circuit/sections.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/macro_expansion.h"
#include "engine/gen/node_table.h"

namespace orvx {
namespace {

using testing_support::SchematicBuilder;

class NodeMapping : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    SetMacroPartExpander(nullptr);
    for (CThread* c : {context.get(), macro.get()}) {
      ASSERT_EQ(c->SetSectionCount(1), 0);
      ASSERT_EQ(c->SetPageCount(0, 1), 0);
      c->sections[0].Type = kSectionMain;
      ASSERT_EQ(c->sections[0].pages[0].SetType(c->documentKind, kPageSchematic, "Main"), 0);
    }
    context->generation.currentSection = 0;
    context->numbering.batchMode = 1;
  }
  void TearDown() override {
    SetMacroPartExpander(nullptr);
    context->FreeAllObjects();
    macro->FreeAllObjects();
    Services::SetReportHost(nullptr);
  }

  int Expand() { return ExpandMacros(*context, kExpandCalls | kExpandFinish, nullptr); }
  int Number(int instance) {
    context->renumberFlag = 1;
    return context->UpDateTheNodes(true, false, instance, -1);
  }
  GridTextItem* Label(const char* text, int gx, int gy, int instance) {
    GridTextItem* label = b.Label(text, gx, gy);
    label->place.macroInstance = instance;
    return label;
  }
  // What the expansion of a macro part does once the macro's parts are in
  // its scope: number them, map the pins by their labels, remap.
  void UsePrebuiltInstances() {
    SetMacroPartExpander([this](CThread& c, ComponentItem& part, bool) {
      const int scope = FindMacroInstanceOf(c, part);
      if (scope < 0) return kErrAlreadyReported;
      if (const int r = Number(scope)) return r;
      std::vector<int> pins(static_cast<std::size_t>(part.nodeCount), -1);
      for (CNode* n = c.gridTexts.head; n; n = n->next) {
        auto* text = static_cast<GridTextItem*>(n);
        if (text->place.macroInstance == scope)
          MapPinNodeByName(part, pins, text->block.text, text->labelNode);
      }
      if (const int r = ReportUnconnectedPins(c, part, pins)) return r;
      return RemapNodes(c, scope, pins);
    });
  }
  int Warnings(const char* text) const {
    return static_cast<int>(
        std::count_if(host.errorWindow.begin(), host.errorWindow.end(),
                      [&](const auto& e) { return e.text.find(text) != std::string::npos; }));
  }

  doubles::RecordingReportHost host;
  std::unique_ptr<CThread> context{ConstructSchematicThread()};
  std::unique_ptr<CThread> macro{ConstructSchematicThread()};
  SchematicBuilder b{*context};
};

TEST_F(NodeMapping, DrawnTopLevelGetsGeneratedNodesAndLabelNames) {
  DrawingItem* r1 = b.Resistor(10, 10);
  DrawingItem* r2 = b.Resistor(14, 10);
  b.Ground(18, 10);
  GridTextItem* out = b.Label("OUT", 14, 10);
  ASSERT_EQ(Number(1), 0);
  ASSERT_EQ(SchematicBuilder::Nodes(r1), "1,2");

  ASSERT_EQ(Expand(), 0);
  EXPECT_EQ(SchematicBuilder::Nodes(r1), "1,2");
  EXPECT_EQ(SchematicBuilder::Nodes(r2), "2,0");
  EXPECT_EQ(context->nodeCount, 2);
  EXPECT_EQ(context->generatedNodes.digitalCount, 0);
  const int named = context->nameTries.FindNode("OUT");
  ASSERT_GE(named, 0);
  EXPECT_EQ(context->generatedNodes.entries[static_cast<std::size_t>(named)].number, 2);
  EXPECT_EQ(out->labelNode, 2);
  EXPECT_TRUE(host.errorWindow.empty());
}

// After the numbering a wire keeps its section node and takes its node's
// kind; a node label takes the number and kind of its node.
TEST_F(NodeMapping, WiresAndLabelsTakeTheKindOfTheirNode) {
  const ComponentDef* inverter = b.Def(59, {{0, 0}, {4, 0}}, 1);
  b.Part(inverter, 10, 10);
  auto* digital = static_cast<WireItem*>(b.Wire(14, 10, 18, 10));
  b.Part(inverter, 18, 10);
  GridTextItem* label = b.Label("DNET", 18, 10);
  DrawingItem* resistor = b.Resistor(30, 10);
  b.Ground(34, 10);
  auto* analog = static_cast<WireItem*>(b.Wire(30, 10, 30, 6));
  ASSERT_EQ(Number(1), 0);
  const int digitalEntry = digital->node;
  ASSERT_GT(digitalEntry, 0);
  ASSERT_EQ(analog->node, resistor->nodes[0]);
  analog->nodeKind = 1;  // left from an earlier run
  ASSERT_EQ(Expand(), 0) << (host.errorWindow.empty() ? "" : host.errorWindow.back().text);
  EXPECT_EQ(digital->node, digitalEntry);
  EXPECT_EQ(digital->nodeKind, 1);
  EXPECT_EQ(analog->nodeKind, 0);
  EXPECT_EQ(label->labelKind, 1);
  EXPECT_GT(label->labelNode, 0);
  EXPECT_LE(label->labelNode, context->generatedNodes.digitalCount);
}

// Two placements of one macro: pins A and B on one internal node, pin C on
// the macro's ground, an inner node labelled "5" and a "$G_BUS" label.
TEST_F(NodeMapping, MacroInstancesMapPinsTiesAndGlobals) {
  ComponentDef* amp = b.Def(kRowMacro, {{0, 0}, {0, 2}, {0, 4}});
  DrawingItem* ra = b.Resistor(6, 10);
  DrawingItem* rb = b.Resistor(6, 12);
  DrawingItem* rc = b.Resistor(6, 14);
  b.Ground(6, 10);
  b.Ground(6, 12);
  b.Ground(6, 14);
  DrawingItem* x1 = b.Part(amp, 10, 10, 0, 0, 0, "X1");
  DrawingItem* x2 = b.Part(amp, 30, 10, 0, 0, 0, "X2");

  DrawingItem* inner[2][2] = {};
  for (int i = 0; i < 2; ++i) {
    const int scope = context->AddMacroInstance(kRowMacro, i ? "X2" : "X1", macro.get());
    ASSERT_EQ(scope, 2 + i);
    ASSERT_EQ(context->BuildMacroInstanceSections(scope, 0), 0);
    context->instances[scope].owner = i ? x2 : x1;
    inner[i][0] = b.InInstance(b.Resistor(50, 10), scope);  // A-B node to the C (ground) node
    b.InInstance(b.Ground(54, 10), scope);
    inner[i][1] = b.InInstance(b.Resistor(50, 20), scope);  // "5" to "$G_BUS"
    Label("A", 50, 10, scope);
    Label("B", 50, 10, scope);
    Label("C", 54, 10, scope);
    Label("5", 50, 20, scope);
    Label("$G_BUS", 54, 20, scope);
  }
  ASSERT_EQ(Number(1), 0);
  UsePrebuiltInstances();
  ASSERT_EQ(Expand(), 0) << (host.errorWindow.empty() ? "" : host.errorWindow.back().text);

  // X1's pins A and B are one net, C is ground.
  EXPECT_EQ(ra->nodes[1], rb->nodes[1]);
  EXPECT_GT(ra->nodes[1], 0);
  EXPECT_EQ(rc->nodes[1], 0);
  EXPECT_EQ(inner[0][0]->nodes[0], ra->nodes[1]);
  EXPECT_EQ(inner[0][0]->nodes[1], 0);
  // Inner nodes are each instance's own; the global label is one node.
  EXPECT_NE(inner[0][1]->nodes[0], inner[1][1]->nodes[0]);
  EXPECT_EQ(inner[0][1]->nodes[1], inner[1][1]->nodes[1]);
  EXPECT_GT(inner[0][1]->nodes[1], 0);
  EXPECT_GE(context->nameTries.FindNode("X1.5"), 0);
  EXPECT_GE(context->nameTries.FindNode("$G_BUS"), 0);
  // X2's A-B net (its pins are open at the top level), X1's A-B net, the two
  // "5" nodes and the bus.
  EXPECT_EQ(context->nodeCount, 5);
  EXPECT_EQ(Warnings("is a number"), 1);  // once per generation
}

// The warning of a numbered label follows its switch; the label names its
// node either way.
TEST_F(NodeMapping, NumberedLabelWarningFollowsItsSwitch) {
  ComponentDef* amp = b.Def(kRowMacro, {{0, 0}});
  DrawingItem* x1 = b.Part(amp, 10, 10, 0, 0, 0, "X1");
  b.Resistor(6, 10);
  b.Ground(6, 10);
  const int scope = context->AddMacroInstance(kRowMacro, "X1", macro.get());
  ASSERT_EQ(context->BuildMacroInstanceSections(scope, 0), 0);
  context->instances[scope].owner = x1;
  b.InInstance(b.Resistor(50, 10), scope);
  Label("A", 50, 10, scope);
  Label("5", 54, 10, scope);
  ASSERT_EQ(Number(1), 0);
  UsePrebuiltInstances();
  int* enabled = GenerationServices().WarningSwitch("NumericNodes");
  ASSERT_NE(enabled, nullptr);
  *enabled = 0;
  const int result = Expand();
  *enabled = 1;
  ASSERT_EQ(result, 0) << (host.errorWindow.empty() ? "" : host.errorWindow.back().text);
  EXPECT_EQ(Warnings("is a number"), 0);
  EXPECT_GE(context->nameTries.FindNode("X1.5"), 0);
}

// Exported, a macro's labels keep their names; a label that is a number is
// named "Pin_<number>", made unique against the scope's other labels.
TEST_F(NodeMapping, ExportNamesNumberedLabelsByPin) {
  CDefineTable table;
  table.context = context.get();
  table.exportMode = 1;
  context->definitions = &table;
  ComponentDef* amp = b.Def(kRowMacro, {{0, 0}});
  DrawingItem* x1 = b.Part(amp, 10, 10, 0, 0, 0, "X1");
  const int scope = context->AddMacroInstance(kRowMacro, "X1", macro.get());
  ASSERT_EQ(context->BuildMacroInstanceSections(scope, 0), 0);
  context->instances[scope].owner = x1;
  b.InInstance(b.Resistor(50, 10), scope);
  b.InInstance(b.Resistor(50, 20), scope);
  Label("A", 50, 10, scope);
  GridTextItem* five = Label("5", 54, 10, scope);
  GridTextItem* taken = Label("Pin_5", 50, 20, scope);
  GridTextItem* seven = Label("7", 54, 20, scope);
  ASSERT_EQ(Number(1), 0);
  UsePrebuiltInstances();
  const int result = Expand();
  context->definitions = nullptr;
  ASSERT_EQ(result, 0) << (host.errorWindow.empty() ? "" : host.errorWindow.back().text);
  EXPECT_STREQ(five->block.text, "Pin_5_1");
  EXPECT_STREQ(taken->block.text, "Pin_5");
  EXPECT_STREQ(seven->block.text, "Pin_7");
  EXPECT_EQ(Warnings("is a number"), 0);
}

TEST_F(NodeMapping, UnlabelledPinIsReportedAndAMacroWithoutExpanderIsRefused) {
  ComponentDef* amp = b.Def(kRowMacro, {{0, 0}, {0, 2}});
  DrawingItem* x1 = b.Part(amp, 10, 10, 0, 0, 0, "X1");
  ASSERT_EQ(Number(1), 0);
  EXPECT_EQ(Expand(), kErrAlreadyReported);
  EXPECT_EQ(Warnings("cannot be expanded"), 1);

  const int scope = context->AddMacroInstance(kRowMacro, "X1", macro.get());
  ASSERT_EQ(context->BuildMacroInstanceSections(scope, 0), 0);
  context->instances[scope].owner = x1;
  b.InInstance(b.Resistor(50, 10), scope);
  Label("A", 50, 10, scope);
  UsePrebuiltInstances();
  EXPECT_EQ(Expand(), kErrAlreadyReported);
  EXPECT_EQ(Warnings("no node label of the same name inside the macro: B"), 1);
}

}  // namespace
}  // namespace orvx
