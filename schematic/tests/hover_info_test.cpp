#include "schematic/hover_info.h"

#include <gtest/gtest.h>

#include <memory>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

// Defines RB as 1.5k, as the section's definitions would.
struct DefinedValues : IHoverValues {
  std::string ResolvePartValue(int, const std::string& text) override {
    std::string out = text;
    const std::size_t at = out.find("RB");
    if (at != std::string::npos) out.replace(at, 2, "1.5k");
    return out;
  }
};

struct HoverFixture {
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  CCirView view{&doc->circuit};
  CircuitViewInput input{doc.get(), &view};
  ComponentShape shape{"Box", Rect{0, 0, 32, 32}};

  HoverFixture() {
    input.client = {0, 0, 417, 317};
    input.paneRects[0] = {0, 0, 400, 300};
  }
  ComponentItem* Place(ComponentDef* def, int x, int y) {
    def->shape = &shape;
    def->shapeName = "Box";
    ComponentItem* part = doc->circuit.NewComponent();
    part->definition = def;
    part->x = x, part->y = y;
    part->boundsDirty = 1;
    return part;
  }
};

TEST(HoverInfo, ResistorShowsItsEvaluatedValue) {
  HoverFixture f;
  ComponentDef def;
  def.name = "Resistor";
  def.type = kRowResistor;
  ComponentItem* r = f.Place(&def, 80, 80);
  f.doc->circuit.SetAttribute(r, kAttrIdPart, "R1", false);
  f.doc->circuit.SetAttribute(r, GetValueAttributeIndex(r), "{2*RB}", false);
  testing_doubles::CalculatorExpressions expressions;
  Services::SetExpressions(&expressions);
  DefinedValues values;
  HoverInfo info = BuildHoverText(f.input, {96, 96}, false, &values);
  EXPECT_EQ(info.result, 1);
  EXPECT_TRUE(info.shown);
  EXPECT_EQ(info.position, "Grid 12,12");
  EXPECT_EQ(info.hit.object, r);
  EXPECT_EQ(info.text, "R1 Resistor \nRESISTANCE=3K");

  // Switched off on its page, the text says so first.
  r->style.disabled = 1;
  info = BuildHoverText(f.input, {96, 96}, false, &values);
  EXPECT_EQ(info.text, "Disabled: R1 Resistor \nRESISTANCE=3K");

  // Off every object only the position is known.
  info = BuildHoverText(f.input, {300, 200}, false, &values);
  EXPECT_EQ(info.result, 1);
  EXPECT_EQ(info.text, "");
  EXPECT_EQ(info.hit.object, nullptr);
  Services::SetExpressions(nullptr);
}

TEST(HoverInfo, SubcircuitGateShowsItsFunctionOverTheLeftmostPins) {
  HoverFixture f;
  ComponentDef def;
  def.name = "74HC00";
  def.type = kRowSubckt;
  def.memo = "Quad 2-input NAND gate";
  def.pins = {PinDef{"A", "", 0, 0, 'd'}, PinDef{"Y", "", 4, 1, 'd'}, PinDef{"B", "", 0, 2, 'd'}};
  ComponentItem* gate = f.Place(&def, 80, 80);
  f.doc->circuit.SetAttribute(gate, kAttrIdPart, "X1", false);
  std::int32_t nodes[3] = {3, 5, 4};
  gate->nodes = nodes;
  gate->nodeCount = 3;
  for (auto [node, name] : {std::pair{3, "a"}, std::pair{4, "b"}}) {
    GridTextItem* label = f.doc->circuit.NewGridText();
    label->block.text = const_cast<char*>(name);
    label->flags = kGridTextNodeLabel;
    label->labelNode = node;
    label->x = label->y = 2000;
  }
  const HoverInfo info = BuildHoverText(f.input, {96, 96}, false, nullptr);
  EXPECT_EQ(info.text, "Quad 2-input NAND gate:X1 74HC00  ~(a & b)");
  for (CNode* n = f.doc->circuit.gridTexts.head; n; n = n->next) static_cast<GridTextItem*>(n)->block.text = nullptr;
  gate->nodes = nullptr;
  gate->nodeCount = 0;
}

TEST(HoverInfo, TextPageGivesNothing) {
  HoverFixture f;
  f.doc->circuit.SetSectionPageIndex(0, 0, f.doc->circuit.FindTextPageIndex(0));
  const HoverInfo info = BuildHoverText(f.input, {96, 96}, false, nullptr);
  EXPECT_EQ(info.result, 0);
  EXPECT_FALSE(info.shown);
}

TEST(HoverInfo, RunValueTexts) {
  struct Values : IHoverValues {
    int measure = 0;
    int DisplayMeasure() override { return measure; }
    int AnalysisKind() override { return 0; }
    std::string FormatValue(double v) override { return std::to_string(static_cast<int>(v)); }
  } values;
  const int npn = FindDefinitionByName("NPN");
  const int resistor = kRowResistor;
  std::vector<TerminalValues> t(3);
  for (int i = 0; i < 3; ++i) {
    t[i].hasCurrent = true;
    t[i].current = i + 1;
  }
  t[0].hasDissipated = true;
  t[0].dissipated = 7;
  t[1].hasGenerated = true;  // zero: not shown
  EXPECT_EQ(CurrentsText(npn, t, values), " Ib=1 Ic=2 Ie=3");
  EXPECT_EQ(CurrentsText(resistor, t, values), " I=1 I=2 I=3");
  EXPECT_EQ(PowerText(npn, t, values), " PD=7");
  values.measure = 2;  // Average shows no power
  EXPECT_EQ(PowerText(npn, t, values), "");
  EXPECT_EQ(DeviceVoltagesText(npn, {1, 2, 3}, values), "\nVBC=1 VBE=2 VCE=3");
  EXPECT_EQ(DeviceVoltageNames(FindDefinitionByName("NMOS")),
            (std::vector<std::string>{"VGB", "VGD", "VGS", "VDB", "VDS", "VSB"}));
  EXPECT_TRUE(DeviceVoltageNames(FindDefinitionByName("NAND")).empty());
}

// A wire's node names: the node number and its labels, or while a run is
// active the names the run's node-name table gives that node of that kind.
TEST(HoverInfo, NodeNamesFromLabelsOrTheRunsTable) {
  HoverFixture f;
  auto* wire = static_cast<WireItem*>(f.doc->circuit.NewItem(kItemWire));
  wire->x = 16, wire->y = 40, wire->endX = 96, wire->endY = 40;
  wire->style.weight = 1;
  wire->boundsDirty = 1;
  wire->node = 5;
  wire->nodeKind = kNodeAnalog;
  GridTextItem* label = f.doc->circuit.NewGridText();
  label->block.text = str_dup("OUT");
  label->flags |= kGridTextNodeLabel;
  label->labelNode = 5;
  label->x = 200, label->y = 200;
  NodeNameTable& table = f.doc->circuit.nodeNames;
  table.entries.push_back({"OUT", 5, 1, 0, kNodeClassAnalog});
  table.entries.push_back({"X1.IN", 5, 2, 0, kNodeClassAnalog});
  table.entries.push_back({"D5", 5, 1, 0, kNodeClassDigital});
  table.entries.push_back({"OTHER", 6, 1, 0, kNodeClassAnalog});
  EXPECT_EQ(BuildHoverText(f.input, {50, 40}, false, nullptr).text, "Node Names= 5,OUT");
  struct Running : IHoverValues {
    bool RunActive() override { return true; }
  } running;
  EXPECT_EQ(BuildHoverText(f.input, {50, 40}, false, &running).text, "Node Names=OUT,X1.IN");
  wire->nodeKind = kNodeDigital;
  EXPECT_EQ(BuildHoverText(f.input, {50, 40}, false, &running).text, "Node Names=D5");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

struct HoverLog : IHoverHost {
  std::vector<std::string> calls;
  void SetStatusText(int pane, const std::string& text) override {
    calls.push_back("status " + std::to_string(pane) + " " + text);
  }
  void SetPromptText(const std::string& text) override { calls.push_back("prompt " + text); }
  void RefreshHover(int hints, const void* only) override {
    calls.push_back("refresh " + std::to_string(hints) + (only ? " one" : ""));
  }
};

TEST(HoverInfo, HighlightMovesFromObjectToObject) {
  HoverFixture f;
  DrawingItem* a = f.doc->circuit.NewItem(kItemWire);
  a->x = 16, a->y = 16, a->endX = 80, a->endY = 16;
  a->style.weight = 1;
  a->boundsDirty = 1;
  DrawingItem* b = f.doc->circuit.NewItem(kItemWire);
  b->x = 16, b->y = 64, b->endX = 80, b->endY = 64;
  b->style.weight = 1;
  b->boundsDirty = 1;
  HoverFeedback hover;
  HoverLog log;
  EXPECT_TRUE(hover.UpdateHoverStatus(f.input, {40, 16}, nullptr, log, {}));
  EXPECT_EQ(hover.highlighted, a);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"refresh 1048600", "status 59145 Grid 5,2"}));
  log.calls.clear();
  hover.UpdateHoverStatus(f.input, {40, 64}, nullptr, log, {});
  EXPECT_EQ(hover.highlighted, b);
  // The first loses its highlight before the second gets it.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"refresh 4198408 one", "refresh 1048600", "refresh 1048600",
                                                 "status 59145 Grid 5,8"}));
  // While a drag is under way the highlight stays where it is.
  f.doc->tracking = kMouseBand;
  hover.UpdateHoverStatus(f.input, {40, 16}, nullptr, log, {});
  EXPECT_EQ(hover.highlighted, b);
  f.doc->tracking = 0;
  // Off every pane the preview goes and nothing is found.
  f.input.previewPane = 0;
  EXPECT_FALSE(hover.UpdateHoverStatus(f.input, {405, 16}, nullptr, log, {}));
  EXPECT_EQ(f.input.previewPane, -1);
  EXPECT_EQ(hover.highlighted, nullptr);
}

}  // namespace
}  // namespace orvx
