#include "schematic/run_value_labels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/node_numbering.h"

namespace orvx {
namespace {

// Every part has values: 1 W dissipated, nothing else; pin currents count
// up from 1 mA in the order asked.
struct FakeSource : IRunValueSource {
  double next = 1e-3;
  bool PartValues(const ComponentItem*, RunValueBlock* dissipated, RunValueBlock*, RunValueBlock*,
                  int* condition) override {
    dissipated->last = 1;
    *condition = 3;
    return true;
  }
  bool PinCurrent(const ComponentItem*, const char*, RunValueBlock* value) override {
    value->last = next;
    value->peak = 10 * next;
    next += 1e-3;
    return true;
  }
  // Winding 0 carries 5 mA and stores 0.25 W, winding 1 7 mA and 0.5 W.
  bool WindingValues(const ComponentItem*, int winding, RunValueBlock* current, RunValueBlock* stored) override {
    current->last = winding == 0 ? 5e-3 : 7e-3;
    stored->last = winding == 0 ? 0.25 : 0.5;
    return true;
  }
};

class RunValueLabelsTest : public ::testing::Test {
 protected:
  std::unique_ptr<CCirDoc> doc_{NewCircuitDocument()};
  std::vector<std::unique_ptr<ComponentDef>> defs_;
  FakeSource source_;

  ComponentItem* Part(int type, std::vector<int> nodes, const char* name) {
    auto def = std::make_unique<ComponentDef>();
    def->type = type;
    def->pins.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) def->pins[i].x = static_cast<int>(i) * 2;
    ComponentItem* part = doc_->circuit.NewComponent();
    part->definition = def.get();
    defs_.push_back(std::move(def));
    part->x = 80, part->y = 80 + 40 * static_cast<int>(defs_.size());
    part->showCurrent = part->showPower = part->showCondition = 1;
    std::int32_t* array = GetNodeArray(part, false);
    for (std::size_t i = 0; i < nodes.size(); ++i) array[i] = nodes[i];
    AttributeNode* label = doc_->circuit.SetAttribute(part, kAttrIdPart, name, false);
    label->offsetX = 4, label->offsetY = -20;
    int highest = 0;
    for (int n : nodes) highest = std::max(highest, n);
    doc_->circuit.sections[0].nodeCount = std::max(doc_->circuit.sections[0].nodeCount, highest);
    return part;
  }
  std::vector<RunValueLabel> Build(int analysisKind = 0) {
    return BuildRunValueLabels(*doc_, 0, analysisKind, source_);
  }
  static std::string Names(const std::vector<RunValueLabel>& labels, const ComponentItem* part) {
    std::string out;
    for (const RunValueLabel& l : labels)
      if (l.part == part) out += (out.empty() ? "" : " ") + (l.name.empty() ? std::string("P") : l.name);
    return out;
  }
};

TEST_F(RunValueLabelsTest, EachTypeGetsItsLabels) {
  struct Case {
    int type;
    int pins;
    const char* labels;
  } cases[] = {{18, 1, ""},           {47, 2, ""},          {155, 2, ""},         {2, 2, "I P"},
               {4, 2, "I P"},         {1, 2, "I P"},        {6, 3, "IB IC IE P"}, {36, 4, "IS IB IC IE P"},
               {9, 4, "IG ID IS IB P"}, {25, 3, "IG ID IS P"}, {138, 3, "IA IB IC P"}, {144, 3, "IIN IOUT P"},
               {19, 5, "P"},          {142, 2, "I P"}};
  for (const Case& c : cases) {
    doc_->circuit.items.FreeAll();
    std::vector<int> nodes;
    for (int i = 0; i < c.pins; ++i) nodes.push_back(i + 1);
    // A part of its own at nodes of its own: two-pin labels are shown.
    ComponentItem* part = Part(c.type, nodes, "X1");
    doc_->circuit.SetAttribute(part, kAttrIdValue, "1", false);
    const std::vector<RunValueLabel> labels = Build();
    EXPECT_EQ(Names(labels, part), c.labels) << c.type;
    // Every label has a slot of its own, however many pins the part has.
    for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(labels[i].slot, static_cast<int>(i)) << c.type;
  }
  // A sample and hold has no current in AC and stability runs.
  doc_->circuit.items.FreeAll();
  ComponentItem* hold = Part(135, {1, 2}, "SH1");
  EXPECT_EQ(Names(Build(0), hold), "I P");
  EXPECT_EQ(Names(Build(1), hold), "P");
}

TEST_F(RunValueLabelsTest, TwoPartsAloneAtANodeLabelTheirCurrentOnce) {
  ComponentItem* r = Part(2, {1, 0}, "R1");
  ComponentItem* c = Part(4, {1, 0}, "C1");
  const std::vector<RunValueLabel> labels = Build();
  ASSERT_GE(labels.size(), 4u);
  EXPECT_EQ(labels[0].part, r);
  EXPECT_EQ(labels[0].flags, kLabelCurrent);
  EXPECT_EQ(labels[2].part, c);
  EXPECT_EQ(labels[2].flags, kLabelCurrent | kLabelKeptHidden);
  RunValueDisplay display;
  display.current = true;
  EXPECT_EQ(RunValueLabelText(labels[2], display), "");
  EXPECT_EQ(RunValueLabelText(labels[0], display), "I=0.001");

  // A label the user dragged keeps its offset after the next run.
  r->offsetRecords[0].values[3] = 24;
  r->offsetRecords[0].values[4] = -8;
  const std::vector<RunValueLabel> again = Build();
  EXPECT_EQ(again[0].slot, 0);
  EXPECT_EQ(r->offsetRecords[0].values[3], 24);
  EXPECT_EQ(r->offsetRecords[0].values[4], -8);
  // ShowCurrent off hides it; the moved label's record goes to a free slot
  // with its offset, so showing it again finds it.
  r->showCurrent = 0;
  Build();
  EXPECT_EQ(r->offsetRecords[0].values[0], kLabelCurrent | kLabelKeptHidden | kLabelCurrentHidden);
  ASSERT_EQ(r->offsetRecordCount, 3);
  EXPECT_EQ(r->offsetRecords[2].values[0], kLabelCurrent);
  EXPECT_EQ(r->offsetRecords[2].values[3], 24);
  r->showCurrent = 1;
  Build();
  EXPECT_EQ(r->offsetRecords[0].values[3], 24);
  // RESETNODEPOS shows everything again at its anchor.
  r->showCurrent = 0;
  ResetRunValueLabels(*doc_);
  EXPECT_EQ(r->showCurrent, 1);
  EXPECT_EQ(r->offsetRecords[0].values[3], 0);
}

TEST_F(RunValueLabelsTest, ShownValuesFollowTheDisplayMode) {
  RunValueLabel current;
  current.flags = kLabelCurrent;
  current.name = "I";
  current.valueA.last = 2;
  current.valueA.peak = 5;
  RunValueDisplay display;
  display.current = true;
  display.mode = kShowPeak;
  EXPECT_EQ(RunValueLabelText(current, display), "I=5");
  display.analysisKind = 1;  // AC: the last value whatever the mode
  EXPECT_EQ(RunValueLabelText(current, display), "I=2");

  // Only the powers that are not zero, then the condition.
  RunValueLabel power;
  power.flags = kLabelStoredPower | kLabelGeneratedPower | kLabelDissipatedPower | kLabelCondition;
  power.valueA.last = 0.5;  // dissipated
  power.condition = 2;
  display = RunValueDisplay{};
  display.power = display.condition = true;
  EXPECT_EQ(RunValueLabelText(power, display), "pd=0.5\r\nON");
  power.valueB.last = -1;
  EXPECT_EQ(RunValueLabelText(power, display), "pg=-1\r\npd=0.5\r\nON");
  power.valueA.last = power.valueB.last = 0;
  power.condition = 0;
  EXPECT_EQ(RunValueLabelText(power, display), "");

  EXPECT_STREQ(ConditionName(1), "SAT");
  EXPECT_STREQ(ConditionName(10), "ACC");
  EXPECT_STREQ(ConditionName(0), "");
  EXPECT_STREQ(ConditionName(11), "");
}

// A transformer labels each winding: the power it stores at its first pin
// and its current beside it (the winding at pins 2 and 3 first, its current
// left of that winding; then the one at pins 0 and 1, right of it), then
// the part's power label.
TEST_F(RunValueLabelsTest, TransformerWindingsGetTheirLabels) {
  ComponentItem* t = Part(10, {1, 2, 3, 0}, "T1");
  auto* def = const_cast<ComponentDef*>(t->definition);
  def->pins[0].x = 0, def->pins[0].y = 0;
  def->pins[1].x = 0, def->pins[1].y = 4;
  def->pins[2].x = 4, def->pins[2].y = 0;
  def->pins[3].x = 4, def->pins[3].y = 4;
  const std::vector<RunValueLabel> labels = Build();
  ASSERT_EQ(Names(labels, t), "P I P I P");
  EXPECT_EQ(labels[0].flags, kLabelStoredPower);
  EXPECT_EQ(labels[0].anchor.x, t->x + 32);
  EXPECT_EQ(labels[0].anchor.y, t->y);
  EXPECT_EQ(labels[1].flags, kLabelCurrent);
  EXPECT_EQ(labels[1].anchor.x, t->x + 0);   // Q: 4 x 8 - 32
  EXPECT_EQ(labels[1].anchor.y, t->y + 11);  // 4 x 8 / 2 - 5
  EXPECT_EQ(labels[3].anchor.x, t->x + 8);   // P: 0 + 8
  EXPECT_EQ(labels[3].anchor.y, t->y + 12);  // 4 x 8 / 2 - 4
  EXPECT_EQ(labels[2].anchor.x, t->x);
  RunValueDisplay display;
  display.current = display.power = true;
  EXPECT_EQ(RunValueLabelText(labels[0], display), "ps=0.25");
  EXPECT_EQ(RunValueLabelText(labels[1], display), "I=0.005");
  EXPECT_EQ(RunValueLabelText(labels[2], display), "ps=0.5");
  EXPECT_EQ(RunValueLabelText(labels[3], display), "I=0.007");
  EXPECT_EQ(labels[4].flags, kLabelStoredPower | kLabelGeneratedPower | kLabelDissipatedPower);
  // ShowCurrent off: the winding currents keep their slots, hidden.
  t->showCurrent = 0;
  const std::vector<RunValueLabel> hidden = Build();
  EXPECT_EQ(hidden[1].flags, kLabelCurrent | kLabelCurrentHidden);
  EXPECT_EQ(RunValueLabelText(hidden[1], display), "");
}

}  // namespace
}  // namespace orvx
