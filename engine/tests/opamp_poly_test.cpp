// Op-amp expansion by level and polynomial controlled sources from their
// VALUE texts.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/model_types.h"
#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/node_names.h"
#include "circuit/node_numbering.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_level3.h"
#include "engine/devices/opamp_record.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generation_services.h"
#include "engine/gen/opamp_expansion.h"
#include "engine/gen/poly_expansion.h"
#include "engine/gen/shunt_devices.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "expr/tests/calculator_expressions.h"

namespace orvx {
namespace {

class OpampPoly : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetExpressions(&expressions);
    host.mainWindow = true;
    Services::SetReportHost(&host);
    table.context = &context;
    context.definitions = &table;
    InitModelTypeTable();
    PrepareModelTables();
    context.options.GMIN = 1e-12;
    for (const char* name : {"IN", "OUT", "A", "B"}) {
      NodeNameEntry e;
      e.name = name;
      e.number = static_cast<int>(context.nodeNames.entries.size()) + 1;
      context.nodeNames.entries.push_back(e);
    }
    context.nodeCount = 4;
  }
  void TearDown() override {
    FreeModelRecords(context);
    context.definitions = nullptr;
    context.FreeAllObjects();
  }
  void Model(const char* text) {
    SourcePos place;
    place.placeKind = kModelPlaceText;
    place.macroInstance = 1;
    int index = -1;
    ASSERT_EQ(ReadModelStatement(context, 0, text, place, 0, &index), 0) << text;
  }
  ComponentItem* Part(const char* name, int type, const char* value, std::vector<int> nodes) {
    ComponentItem* part = context.NewComponent();
    SetAttribute(part, kAttrIdPart, name);
    part->place.macroInstance = 1;
    ComponentDef& definition = definitions[type];
    definition.type = type;
    part->definition = &definition;
    SetAttribute(part, type == kTypeOpamp ? kAttrIdModel : kAttrIdValue, value);
    SizeNodeArray(part, static_cast<int>(nodes.size()));
    for (std::size_t i = 0; i < nodes.size(); ++i) part->nodes[i] = nodes[i];
    return part;
  }
  CSpicePolyRecord* LastSource() {
    return static_cast<CSpicePolyRecord*>(context.families[kFamSpicePoly].Last());
  }
  bool Reported(int id) const {
    std::string text(ProgramString(id));
    text.erase(0, 2);
    text = text.substr(0, text.find('%'));
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }
  int Family(int family) const { return context.families[family].count; }

  ScopedServicesReset services;
  testing_doubles::CalculatorExpressions expressions;
  doubles::RecordingReportHost host;
  CThread context;
  CDefineTable table;
  std::map<int, ComponentDef> definitions;
};

TEST_F(OpampPoly, LevelOneAndTwo) {
  Model(".MODEL OP1 OPA(LEVEL=1 A=1e5 ROUTAC=25 ROUTDC=50)");
  Model(".MODEL OP2 OPA(LEVEL=2 A=1e5 ROUTAC=25 ROUTDC=50 GBW=1e6 PM=60)");
  ASSERT_EQ(GenerateOpamp(context, *Part("U1", kTypeOpamp, "OP1", {1, 2, 0, 3, 0})), 0);
  auto* one = static_cast<COpampRecord*>(context.families[kFamOpamp].Last());
  EXPECT_NEAR(one->gm, 1333.33, 0.01);
  ASSERT_TRUE(one->r1);
  EXPECT_EQ(static_cast<CResistorRecord*>(one->r1)->value, 75);
  EXPECT_EQ(static_cast<CResistorRecord*>(one->r1)->node1, 3);

  ASSERT_EQ(GenerateOpamp(context, *Part("U2", kTypeOpamp, "OP2", {1, 2, 0, 3, 0})), 0);
  auto* two = static_cast<COpampRecord*>(context.families[kFamOpamp].Last());
  EXPECT_EQ(two->stage1, 5);
  EXPECT_EQ(two->stage2, 6);
  EXPECT_NEAR(std::pow(two->gm * 75, 3), 1e5, 1e-5);
  EXPECT_NEAR(static_cast<CCapacitorRecord*>(two->c1)->value, 1e5 / (2 * M_PI * 75 * 1e6), 1e-18);
  EXPECT_EQ(Family(kFamResistor), 4);
  EXPECT_EQ(Family(kFamCapacitor), 2);
}

TEST_F(OpampPoly, BoyleExpansionElementsAndNodes) {
  Model(".MODEL OP3 OPA(LEVEL=3 TYPE=1)");
  ASSERT_EQ(GenerateOpamp(context, *Part("U3", kTypeOpamp, "OP3", {1, 2, 3, 4, 5})), 0)
      << host.errorWindow.size();
  EXPECT_DOUBLE_EQ(context.thermalVoltage, 0.0259);
  EXPECT_EQ(context.nodeCount, 4 + 15);
  const char* suffixes[15] = {"_A1", "_A2",    "_INT",   "_INT_1", "_CM",    "_INT_2", "_B",    "_INT_3",
                              "_G",  "_INT_4", "_INT_5", "_INT_6", "_INT_7", "_INT_8", "_INT_9"};
  for (int i = 0; i < 15; ++i)
    EXPECT_GE(context.FindNodeNumber((std::string("U3") + suffixes[i]).c_str(), 1, kNodeClassAnalog), 5)
        << suffixes[i];
  // 7 sources, 5 polynomial sources, 3 capacitors, 9 resistors, 5 diodes, 2 transistors.
  EXPECT_EQ(Family(kFamSpiceSource), 7);
  EXPECT_EQ(Family(kFamSpicePoly), 5);
  EXPECT_EQ(Family(kFamCapacitor), 3);
  EXPECT_EQ(Family(kFamResistor), 9);
  EXPECT_EQ(Family(kFamDiode), 5);
  EXPECT_EQ(Family(kFamBipolar), 2);
  auto* o = static_cast<COpampRecord*>(context.families[kFamOpamp].Last());
  const OpampExpansion& x = o->expansion;
  EXPECT_EQ(x.i3->recordKind, kPolyF);
  EXPECT_EQ(x.i3->coefficients.size(), 6u);
  EXPECT_EQ(x.i3->controlSources[4], x.vln);
  EXPECT_EQ(x.v1->coefficients, (std::vector<double>{0, 1000}));
  EXPECT_EQ(x.v2->coefficients, (std::vector<double>{0, 0.5, 0.5}));
  EXPECT_EQ(o->clampDiodeHigh, x.diodes[2]);
  auto* d3 = static_cast<CDiodeRecord*>(x.diodes[2]);
  EXPECT_EQ(d3->anode, 4);
  auto* q1 = static_cast<CBipolarRecord*>(x.inputs[0]);
  EXPECT_EQ(q1->base, 2);
  auto* iee = static_cast<CSpiceSourceRecord*>(x.iee);
  EXPECT_EQ(iee->sourceKind, kSourceKindCurrent);
  EXPECT_EQ(iee->node2, 3);  // NPN input: the tail is the negative supply
  // An impossible model is refused at generation.
  Model(".MODEL OPX OPA(LEVEL=3 IOFF=1e-6 IBIAS=1e-7)");
  EXPECT_EQ(GenerateOpamp(context, *Part("U4", kTypeOpamp, "OPX", {1, 2, 3, 4, 5})), 15055);
  EXPECT_TRUE(Reported(kMsgOpampOffset));
}

TEST_F(OpampPoly, PolyValues) {
  ASSERT_EQ(GenerateDependentSource(context, *Part("G1", kPolyG, "POLY(2) IN 0 (A,B) 1 2 3", {2, 0})), 0);
  CSpicePolyRecord* g = LastSource();
  EXPECT_EQ(g->dimension, 2);
  EXPECT_EQ(g->inputs[0].nodePlus, 1);
  EXPECT_EQ(g->inputs[0].nodeMinus, 0);
  EXPECT_EQ(g->inputs[1].nodePlus, 3);
  EXPECT_EQ(g->inputs[1].nodeMinus, 4);
  EXPECT_EQ(g->coefficients, (std::vector<double>{1, 2, 3}));

  ASSERT_EQ(GenerateDependentSource(context, *Part("E1", kPolyE, "IN 0 5", {2, 0})), 0);
  EXPECT_EQ(LastSource()->coefficients, (std::vector<double>{0, 5}));
  ASSERT_EQ(GenerateDependentSource(context, *Part("E2", kPolyE, "IN 0 {2*3}", {2, 0})), 0);
  EXPECT_EQ(LastSource()->coefficients, (std::vector<double>{0, 6}));

  struct Case {
    int kind;
    const char* value;
    int message;
  } cases[] = {
      {kPolyE, "IN 0 2*3", kMsgPolyCoefficient},  {kPolyE, "POLY(100) IN 0 1", kMsgPolyDegree},
      {kPolyE, "POLY() IN 0 1", kMsgPolyDegree},  {kPolyE, "NOWHERE 0 1", kMsgPolyNodeUnknown},
      {kPolyE, "", kMsgPolyNodeMissing},          {kPolyF, "RX 2", kMsgPolySourceMissing},
      {kPolyF, "VALUE = {2}", kMsgPolyValueForm}, {kPolyE, "IN 0 1 IC=2", kMsgTextLeft},
  };
  for (const Case& c : cases) {
    host.errorWindow.clear();
    EXPECT_EQ(GenerateDependentSource(context, *Part("E9", c.kind, c.value, {2, 0})), 15055) << c.value;
    EXPECT_TRUE(Reported(c.message)) << c.value;
  }
  std::string many = "IN 0";
  for (int i = 0; i < 101; ++i) many += " 1";
  EXPECT_EQ(GenerateDependentSource(context, *Part("E8", kPolyE, many.c_str(), {2, 0})), 15055);
  EXPECT_TRUE(Reported(kMsgPolyTooManyCoefficients));
}

TEST_F(OpampPoly, ControllingSourcesMustBeVoltageSources) {
  int code = 0;
  CDevice* v1 = AddAuxSource(context, kSourceKindVoltage, 1, 1, 0, &code, nullptr, "");
  CDevice* i1 = AddAuxSource(context, kSourceKindCurrent, 1, 1, 0, &code, nullptr, "");
  CDevice* r1 = AddAuxResistor(context, 10, 1, 0, &code, nullptr, "");
  BranchOf(v1)->recordKind = kSourceKindVoltage;
  BranchOf(v1)->branch = 7;
  ASSERT_EQ(BindDevice(context, v1, 30, nullptr, nullptr, Part("VS", 30, "", {1, 0})), 0);
  ASSERT_EQ(BindDevice(context, i1, 11, nullptr, nullptr, Part("VI", 11, "", {1, 0})), 0);
  ASSERT_EQ(BindDevice(context, r1, 2, nullptr, nullptr, Part("VR", 2, "", {1, 0})), 0);

  ASSERT_EQ(GenerateDependentSource(context, *Part("F1", kPolyF, "VS 2", {2, 0})), 0);
  ASSERT_EQ(ResolveControllingSources(context), 0);
  EXPECT_EQ(LastSource()->inputs[0].branch, 7);
  EXPECT_EQ(LastSource()->controlSources[0], v1);
  for (const char* controller : {"VR 2", "VI 2", "VNONE 2"}) {
    context.families[kFamSpicePoly].DeleteAllDevices();
    host.errorWindow.clear();
    ASSERT_EQ(GenerateDependentSource(context, *Part("H1", kPolyH, controller, {2, 0})), 0);
    EXPECT_EQ(ResolveControllingSources(context), 15055) << controller;
    EXPECT_TRUE(Reported(kMsgPolyController)) << controller;
  }
  FreeControllingNames(context);
  EXPECT_TRUE(LastSource()->inputs[0].sourceName.empty());
}

TEST_F(OpampPoly, ShuntDevicesOfTheOptions) {
  context.nodeCount = 3;
  context.options.CSHUNT = 1e-12;
  InstallOpampAndPolyHandlers();
  ASSERT_EQ(GenerationServices().RunPass(context, GenPass::kAddShuntCapacitors, 0), 0);
  EXPECT_EQ(Family(kFamCapacitor), 3);
  int node = 0;
  for (CDevice* d = context.families[kFamCapacitor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* c = static_cast<CCapacitorRecord*>(d);
    EXPECT_EQ(c->node1, 0);
    EXPECT_EQ(c->node2, ++node);
    EXPECT_EQ(c->value, 1e-12);
  }
  ASSERT_EQ(AddNodeResistors(context, 1e9), 0);
  EXPECT_EQ(Family(kFamResistor), 3);

  int code = 0;
  AddAuxSource(context, kSourceKindCurrent, 1e-3, 1, 2, &code, nullptr, "");
  AddAuxSource(context, kSourceKindVoltage, 1, 3, 0, &code, nullptr, "");
  ASSERT_EQ(AddSourceResistors(context, 1e12), 0);
  ASSERT_EQ(Family(kFamResistor), 4);
  auto* r = static_cast<CResistorRecord*>(context.families[kFamResistor].Last());
  EXPECT_EQ(r->node1, 1);
  EXPECT_EQ(r->node2, 2);
  EXPECT_EQ(r->name, "R");

  // Sources with a controlling pair get the resistor across their output
  // pair; only current outputs (a table of kind 39, an NFI) get one.
  auto* table = NewDeviceRecord<CTableSourceRecord>(context.families[kFamTableSource]);
  table->recordKind = 39;
  table->node1 = 1;
  table->node2 = 2;
  table->outputPlus = 3;
  table->outputMinus = 0;
  auto* voltageTable = NewDeviceRecord<CTableSourceRecord>(context.families[kFamTableSource]);
  voltageTable->recordKind = 41;
  auto* nfi = NewDeviceRecord<CFunctionSourceRecord>(context.families[kFamFunctionSource]);
  nfi->typeNumber = 35;
  nfi->plus = 2;
  nfi->minus = 3;
  auto* nfv = NewDeviceRecord<CFunctionSourceRecord>(context.families[kFamFunctionSource]);
  nfv->typeNumber = 37;
  ASSERT_EQ(AddSourceResistors(context, 1e12), 0);
  ASSERT_EQ(Family(kFamResistor), 7);  // the current source again, the table, the NFI
  std::vector<std::pair<int, int>> pairs;
  for (CDevice* d = context.families[kFamResistor].First(); d; d = CDeviceHeader::Next(d)) {
    auto* resistor = static_cast<CResistorRecord*>(d);
    pairs.emplace_back(resistor->node1, resistor->node2);
  }
  EXPECT_EQ(pairs[5], std::make_pair(3, 0));
  EXPECT_EQ(pairs[6], std::make_pair(2, 3));
}

}  // namespace
}  // namespace orvx
