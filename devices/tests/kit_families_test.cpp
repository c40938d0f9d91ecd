// The kit device families against the project's own kit: netlist entries and
// their node tables, evaluation and loading in a solved circuit, the
// convergence measure and noise, the power methods and AC currents.
#include "devices/kit/kit_families.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "devices/common/family_load.h"
#include "devices/kit/kit_eval.h"
#include "devices/kit/kit_power.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/devices/family_table.h"
#include "engine/devices/kit_families.h"
#include "engine/devices/state_exchange.h"
#include "engine/gen/part_kinds.h"
#include "engine/solve/solve_types.h"
#include "engine/tests/text_contains.h"

using namespace orvx;
using namespace orvx::kit;

namespace {

// The binding's record, not the engine's view of it.
using kit::KitInstance;
using orvx::testing::TestVoltageSource;

constexpr double kPi = 3.14159265358979323846;
// The stand-in's junction: Is (exp(v/Vt) - 1) with a linear charge C v.
constexpr double kIs = 1e-14, kCap = 1e-15;
// The stand-in keeps the older values of the two constants.
double ThermalVoltage(double celsius) { return 1.3806226e-23 * (celsius + 273.15) / 1.6021918e-19; }

class KitFamiliesTest : public orvx::testing::SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    ASSERT_EQ(InitModelKit(), 0);
  }
  void TearDown() override {
    TearDownCircuit({});
    for (auto& p : parts) {
      p->nodes = nullptr;  // the pins are the fixture's
      DestroyStandAloneItem(p.get());
    }
    ShutdownModelKit();
  }
  // A part of a component type with its pins on the given nodes.
  ComponentItem* Part(int type, std::vector<int> pins, const char* name) {
    defs.push_back(std::make_unique<ComponentDef>());
    defs.back()->type = type;
    pinLists.push_back(std::make_unique<std::vector<std::int32_t>>(pins.begin(), pins.end()));
    parts.push_back(std::make_unique<ComponentItem>());
    ComponentItem* p = parts.back().get();
    InitStandAloneItem(p, kItemComponent);
    p->definition = defs.back().get();
    p->nodes = pinLists.back()->data();
    p->nodeCount = static_cast<int>(pins.size());
    SetAttribute(p, kAttrIdPart, name);
    return p;
  }
  template <class Record>
  Record* Only(int family) {
    return dynamic_cast<Record*>(t.families[family].First());
  }
  std::vector<std::string> NodeNames() const {
    std::vector<std::string> names;
    for (const auto& e : t.nodeNames.entries) names.push_back(e.name);
    return names;
  }
  std::vector<std::unique_ptr<ComponentDef>> defs;
  std::vector<std::unique_ptr<std::vector<std::int32_t>>> pinLists;
  std::vector<std::unique_ptr<ComponentItem>> parts;
};

TEST(KitTypeIds, ModelTypeTable) {
  struct Case {
    int modelType;
    bool substrate, heating;
    int id;
  };
  const Case cases[] = {{104, false, false, 201},  {105, false, false, 202},  {44, true, false, 754},
                        {45, true, false, 854},    {46, true, true, 4255},    {47, true, true, 4355},
                        {44, false, false, 554},   {45, false, false, 654},   {46, false, true, 4055},
                        {47, false, true, 4155},   {48, false, false, 950},   {49, false, true, 4850},
                        {50, false, false, 1294},  {60, false, true, 4695},   {77, false, false, 4598},
                        {78, false, false, 1296},  {89, false, false, 1122},  {90, false, false, 1231},
                        {97, false, false, 4540},  {98, false, false, 2612},  {99, false, false, 2612},
                        {101, false, false, 2513}, {103, false, false, 2514}, {106, false, false, 2812},
                        {109, false, false, 2713}, {111, false, false, 2714}, {43, false, false, 0},
                        {112, false, false, 0},    {1, false, false, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(KitTypeIdOfModelType(c.modelType, c.substrate, c.heating), c.id)
        << "model type " << c.modelType;
}

TEST_F(KitFamiliesTest, FamiliesAreNamedAndUpdatedInTransientOrder) {
  const int order[] = {kFamMextram, kFamModella, kFamMos11,  kFamMos20,   kFamMos31,
                       kFamMos40,   kFamPsp,     kFamPspNqs, kFamJuncap4, kFamJuncap200};
  const char* names[] = {"Mextram", "Modella",    "MOS 11",         "MOS 20",   "MOS 31",
                         "MOS 40",  "Mosfet PSP", "Mosfet PSP NQS", "Juncap 4", "Juncap 200"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(KitUpdateOrder()[i], order[i]);
    EXPECT_STREQ(KitFamily(order[i]).name, names[i]);
    EXPECT_STREQ(GetFamilyInfo(order[i]).displayName, names[i]);
  }
}

TEST_F(KitFamiliesTest, AListingStartsTheDeferredBinding) {
  EXPECT_EQ(KeptSimulatorInterface(), nullptr);  // the program's start-up bound nothing
  IKitBinding* binding = GetKitBinding();
  ASSERT_NE(binding, nullptr);
  const KitDefinition* d = binding->DefinitionOfCode(202);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, "jc_2");
  EXPECT_EQ(d->terminalNames, (std::vector<std::string>{"A", "K"}));
  EXPECT_EQ(KeptSimulatorInterface(), &ProgramSimulatorInterface());
  EXPECT_NE(kitlib::FindKitModelRecord("juncap")->powerHook, nullptr);
}

TEST_F(KitFamiliesTest, JuncapOperatingPointCurrentAndPower) {
  ModelRecord* model = ListedModel(104);
  TestVoltageSource* v = V(1, 0, 0.6);
  ComponentItem* part = Part(5, {1, 0}, "D1");
  ASSERT_EQ(GenerateJuncap4Device(t, part, model, 1, 0), 0);
  auto* d = Only<CKitJuncapDevice>(kFamJuncap4);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(t.families[kFamJuncap4].count, 1);
  d->currentsRequested = d->powerRequested = 1;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(1), 0);

  // By hand: the junction current at 0.6 V and 27 degrees, plus the
  // minimum conductance (the floor, 1e-12) across the junction.
  const double vd = 0.6, gmin = 1e-12;
  const double j = kIs * (std::exp(vd / ThermalVoltage(27)) - 1);
  EXPECT_NEAR(Node(1), vd, 1e-12);
  EXPECT_DOUBLE_EQ(d->kit->minimumConductance, gmin);
  EXPECT_NEAR(std::fabs(t.solution[static_cast<std::size_t>(v->branch)]), j + gmin * vd, 1e-9 * j);
  EXPECT_NEAR(d->current.present, j, 1e-9 * j);
  EXPECT_NEAR(d->powerDissipated, vd * j + gmin * vd * vd, 1e-9 * vd * j);
  EXPECT_DOUBLE_EQ(d->powerStored, 0);
  // What the expression variables PD and I(D1) read.
  auto* pd = static_cast<const double*>(GetKitBinding()->RecordValue(*d, kKitValuePower, "D", false));
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(pd[0], d->powerDissipated);
  EXPECT_EQ(pd[1], 0);
  EXPECT_EQ(GetKitBinding()->RecordValue(*d, kKitValueCurrent, "I", false), &d->current.present);
  EXPECT_EQ(GetKitBinding()->RecordValue(*d, kKitValueCurrent, "IB", false), nullptr);

  // AC: with 1 V on the anode the device current is its conductance, its
  // charge and its minimum conductance on the anode-cathode pair.
  const double f = 1e6;
  t.ac.omega = 2 * kPi * f;
  t.smallSignal.assign(4, 0.0);
  t.smallSignal[2] = 1;
  ASSERT_EQ(ComputeKitFamilyAcCurrents(t.families[kFamJuncap4]), 0);
  const double g = kIs * std::exp(vd / ThermalVoltage(27)) / ThermalVoltage(27);
  EXPECT_NEAR(d->current.ac.real(), g + gmin, 1e-9 * g);
  EXPECT_NEAR(d->current.ac.imag(), 2 * kPi * f * kCap, 1e-12 * 2 * kPi * f * kCap);
}

// The charge of a junction between two driven nodes, while the periodic
// steady state collects its matrix: c0 C in the four places of the pair.
TEST_F(KitFamiliesTest, TransientChargeGoesToTheCollectedMatrix) {
  V(1, 0, 0.6);
  V(2, 0, 0.1);
  ASSERT_EQ(GenerateJuncap4Device(t, Part(5, {1, 2}, "D1"), ListedModel(104), 1, 2), 0);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(2), 0);
  ASSERT_EQ(StartFixedStepTransient(1e-9), 0);
  struct Entry {
    int row, column;
    double value;
  };
  static std::vector<Entry>* collected = nullptr;
  std::vector<Entry> entries;
  collected = &entries;
  SolveHooks().addAuxiliaryElement = [](CThread&, int row, int column, double value) {
    collected->push_back({row, column, value});
  };
  t.collectAuxMatrix = 1;
  t.time = 1e-9;
  const int code = t.iter8(50, 0);
  SolveHooks().addAuxiliaryElement = nullptr;
  t.collectAuxMatrix = 0;
  ASSERT_EQ(code, 0);
  // Every load pass adds the same four entries; the last pass's are checked.
  ASSERT_GE(entries.size(), 4u);
  ASSERT_EQ(entries.size() % 4, 0u);
  const double c = t.ag[0] * kCap;
  const Entry want[4] = {{1, 1, c}, {1, 2, -c}, {2, 1, -c}, {2, 2, c}};
  for (int i = 0; i < 4; ++i) {
    const Entry& e = entries[entries.size() - 4 + static_cast<std::size_t>(i)];
    EXPECT_EQ(e.row, want[i].row);
    EXPECT_EQ(e.column, want[i].column);
    EXPECT_NEAR(e.value, want[i].value, 1e-9 * c) << i;
  }
  // Nothing is collected outside the periodic steady state.
  entries.clear();
  SolveHooks().addAuxiliaryElement = [](CThread&, int row, int column, double value) {
    collected->push_back({row, column, value});
  };
  t.time = 2e-9;
  ASSERT_EQ(t.iter8(50, 0), 0);
  SolveHooks().addAuxiliaryElement = nullptr;
  EXPECT_TRUE(entries.empty());
}

// The first load of a transient: the junction's charge is integrated and
// all four current entries of its slot hold that current; with the cathode
// on ground only the anode's right-hand side changes.
TEST_F(KitFamiliesTest, FirstTransientLoadFillsTheChargeHistory) {
  ASSERT_EQ(GenerateJuncap4Device(t, Part(5, {1, 0}, "D1"), ListedModel(104), 1, 0), 0);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(t.LayoutStates(), 0);
  CDevice* d = t.families[kFamJuncap4].First();
  ASSERT_NE(d, nullptr);
  const auto h = static_cast<std::size_t>(d->firstState);
  ASSERT_LT(h + 3, t.stateDerivative.size());
  StandIn(64, 1);
  t.solution[1] = 0.6;
  t.analysisMode = kModeTransient;
  t.initMode = kInitTransientStart;
  t.dt = 1e-9;
  for (double& step : t.stepSizes) step = 1e-9;
  t.integrationOrder = 1;
  t.ComputeIntegrationCoefficients();
  ASSERT_EQ(Load(kFamJuncap4), 0);
  EXPECT_NE(t.stateDerivative[h], 0);
  for (std::size_t j = 1; j < 4; ++j) EXPECT_EQ(t.stateDerivative[h + j], t.stateDerivative[h]) << j;
  EXPECT_NE(t.rhs[1], 0);
  EXPECT_EQ(t.rhs[0], 0);
  EXPECT_EQ(t.rhs[2], 0);
}

// The engine's per-record passes reach a device that keeps the binding's
// instance: its outputs by name, its controlling voltages saved and put
// back by the state exchange, and its case start.
TEST_F(KitFamiliesTest, EnginePassesReachTheBindingsInstance) {
  auto* d = Add(kFamJuncap200, new CKitJuncapDevice);
  ASSERT_EQ(CreateKitInstance(t, d, nullptr, 202, Model(105)), 0);
  const KitDeviceDef& def = *d->kit->definition;
  ASSERT_GT(def.outputCount, 0);
  std::string name = def.outputNames[0];
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindKitValue(d, name.c_str()), &d->kit->operatingPointValues[0]);
  EXPECT_EQ(FindKitValue(d, "no such output"), nullptr);

  const int branches = d->kit->branchCounts[0];
  ASSERT_GT(branches, 0);
  d->kit->voltages[0].present = 0.25;
  d->kit->voltages[0].previous = 0.5;
  std::vector<double> saved(2 * static_cast<std::size_t>(branches), -1);
  std::size_t cursor = 0;
  CDevice::ExchangeKitStates(d, kExchangeSave, saved.data(), &cursor);
  EXPECT_EQ(cursor, saved.size());
  EXPECT_EQ(saved[0], 0.25);
  EXPECT_EQ(saved[1], 0.5);
  d->kit->voltages[0].present = d->kit->voltages[0].previous = 9;
  cursor = 0;
  CDevice::ExchangeKitStates(d, kExchangeRestore, saved.data(), &cursor);
  EXPECT_EQ(d->kit->voltages[0].present, 0.25);
  EXPECT_EQ(d->kit->voltages[0].previous, 0.5);

  EXPECT_EQ(t.families[kFamJuncap200].StartKitCase(), 0);
}

// A model value changed after the device was made (as stepping and Monte
// Carlo do) reaches the kit at the next temperature update; a value the kit
// refuses is told once per model and parameter, again after a new netlist.
TEST_F(KitFamiliesTest, ParameterRefreshHandsChangedValuesToTheKit) {
  ModelRecord* model = ListedModel(104);
  V(1, 0, 0.6);
  ASSERT_EQ(GenerateJuncap4Device(t, Part(5, {1, 0}, "D1"), model, 1, 0), 0);
  auto* d = Only<CKitJuncapDevice>(kFamJuncap4);
  ASSERT_NE(d, nullptr);
  d->currentsRequested = 1;
  const double j = kIs * (std::exp(0.6 / ThermalVoltage(27)) - 1);
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(1), 0);
  EXPECT_NEAR(d->current.present, j, 1e-9 * j);
  const int mult = ModelParamIndex(104, "MULT");
  ASSERT_GE(mult, 0);
  model->ModelValues[static_cast<std::size_t>(mult)] = 3;
  ASSERT_EQ(Prepare(), 0);
  ASSERT_EQ(OperatingPoint(1), 0);
  EXPECT_NEAR(d->current.present, 3 * j, 3e-9 * j);
  EXPECT_EQ(model->ModelValues[static_cast<std::size_t>(mult)], 3) << "read back from the kit";
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(KitFamiliesTest, RefusedRefreshIsToldOncePerNetlist) {
  ModelRecord* model = Model(44);
  const int rcbli = ModelParamIndex(44, "RCBLI");
  ASSERT_GE(rcbli, 0);
  Give(model, rcbli, 0);
  t.nodeCount = 3;
  const int pins[4] = {1, 2, 3, 0};
  ASSERT_EQ(GenerateMextramDevice(t, Part(kTypeNpn, {1, 2, 3}, "Q1"), model, pins), 0);
  CDevice* q = t.families[kFamMextram].First();
  ASSERT_NE(q, nullptr);
  // RCBLI decides an internal node, which the made device cannot change.
  for (double value : {10.0, 20.0}) {
    model->ModelValues[static_cast<std::size_t>(rcbli)] = value;
    EXPECT_EQ(RefreshKitDeviceParameters(q), 0);
  }
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_TRUE(testing_support::Contains(host.errorWindow[0].text, "Parameter 'RCBLI'"))
      << host.errorWindow[0].text;
  EXPECT_TRUE(testing_support::Contains(host.errorWindow[0].text, "1.000000e+01"))
      << host.errorWindow[0].text;
  ++t.netlistSerial;
  model->ModelValues[static_cast<std::size_t>(rcbli)] = 30;
  EXPECT_EQ(RefreshKitDeviceParameters(q), 0);
  EXPECT_EQ(host.errorWindow.size(), 2u);
}

TEST_F(KitFamiliesTest, ModellaMakesItsTenInternalNodes) {
  t.nodeCount = 4;
  const int pins[4] = {1, 2, 3, 4};
  ASSERT_EQ(GenerateModellaDevice(t, Part(kTypePnp4, {1, 2, 3, 4}, "Q2"), Model(48), pins), 0);
  auto* d = Only<CKitModellaDevice>(kFamModella);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(NodeNames(),
            (std::vector<std::string>{"Q2base1", "Q2collector1", "Q2emitter1", "Q2base2", "Q2collector2",
                                      "Q2emitter2", "Q2inl", "Q2ixv", "Q2dixl", "Q2dixv"}));
  EXPECT_EQ(d->kit->nodePositionCount, 14);
  EXPECT_EQ(d->kit->typeId, 950);
}

TEST_F(KitFamiliesTest, DeviceLineTemplateAndAnalysisReset) {
  EXPECT_EQ(KitDeviceLineTemplate(104), "<[AB=%t][LS=%t][LG=%t][MULT=%t]>");
  t.temperature = 350.15;
  t.options.GMIN = 1e-11;
  t.time = 2e-6;
  KitAnalysisContext& k = t.kitContext;
  k.mode = 1;
  k.flag = 0;
  k.iteration = 7;
  ResetKitAnalysisContext(t);
  EXPECT_EQ(k.mode, 3);
  EXPECT_EQ(k.flag, 1);
  EXPECT_EQ(k.iteration, 0);
  EXPECT_NEAR(k.temperature, 77, 1e-9);
  EXPECT_EQ(k.minimumConductance, 1e-11);
  EXPECT_EQ(k.timeOrFrequency, 2e-6);
}

TEST_F(KitFamiliesTest, DiodeOnOneNodeMakesNoDevice) {
  ComponentItem* part = Part(5, {1, 1}, "D1");
  EXPECT_EQ(GenerateJuncap4Device(t, part, Model(104), 1, 1), 0);
  EXPECT_EQ(t.families[kFamJuncap4].count, 0);
}

TEST_F(KitFamiliesTest, MextramInternalNodesFollowTheModel) {
  ModelRecord* model = Model(44);
  Give(model, ModelParamIndex(44, "RCBLI"), 0);
  Give(model, ModelParamIndex(44, "RCBLX"), 0);
  t.nodeCount = 3;
  const int pins[4] = {1, 2, 3, 0};
  ASSERT_EQ(GenerateMextramDevice(t, Part(kTypeNpn, {1, 2, 3}, "Q1"), model, pins), 0);
  auto* d = Only<CKitMextramDevice>(kFamMextram);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kit->nodePositionCount, 8);
  EXPECT_EQ(t.nodeCount, 8);  // five internal nodes
  EXPECT_EQ(d->collector1, d->collector3);
  EXPECT_EQ(d->collector4, d->collector3);
  EXPECT_EQ(NodeNames(),
            (std::vector<std::string>{"Q1base1", "Q1emitter1", "Q1base2", "Q1collector2", "Q1collector3"}));
  EXPECT_EQ(d->kit->typeId, 554);
  EXPECT_EQ(d->stateOffsets[7], -1);
}

TEST_F(KitFamiliesTest, PspNqsWithEveryResistanceHasEighteenNodes) {
  ModelRecord* model = Model(106);
  for (const char* r : {"RG", "RBULK", "RWELL", "RJUNS", "RJUND"}) {
    int index = ModelParamIndex(106, r);
    ASSERT_GE(index, 0) << r;
    Give(model, index, 10);
  }
  const std::size_t type = 192;  // TYPE of the electrical NQS table
  ASSERT_STREQ(ModelTypeRow(106).Params[type].Name, "TYPE");
  model->ModelValues[type] = 1;
  t.nodeCount = 4;
  const int pins[4] = {1, 2, 3, 4};
  ASSERT_EQ(GeneratePspDevice(t, *Part(kTypePmos, {1, 2, 3, 4}, "M1"), model, pins, kFamPspNqs), 0);
  auto* d = Only<CKitPspDevice>(kFamPspNqs);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->kit->nodePositionCount, 18);
  const std::vector<std::string> names = NodeNames();
  ASSERT_EQ(names.size(), 14u);
  EXPECT_EQ(names[0], "M1ND_GP");
  EXPECT_EQ(names[4], "M1ND_BD");
  EXPECT_EQ(names[13], "M1ND_INT8");
  EXPECT_NE(d->gp, d->gate);
  // The kit gets the part's polarity, not the card's.
  EXPECT_EQ(model->ModelValues[type], -1);
}

TEST_F(KitFamiliesTest, EntriesRefuseMismatchedParts) {
  struct Case {
    int modelType;
    int partType;
    int message;
  };
  const Case cases[] = {
      {60, kTypeNmos, kMsgSelfHeatingNotThermal},   {52, kTypeNmosT, kMsgThermalNotSelfHeating},
      {100, kTypeNmosT, kMsgThermalNotSelfHeating}, {46, kTypeNpn, kMsgBipolarSelfHeating},
      {44, kTypeNpnT, kMsgBipolarNotSelfHeating},   {48, kTypePnp, kMsgModellaPart}};
  const int pins[4] = {1, 2, 3, 4};
  for (const Case& c : cases) {
    host.errorWindow.clear();
    ComponentItem* part = Part(c.partType, {1, 2, 3, 4, 5}, "X1");
    ModelRecord* model = Model(c.modelType);
    int code;
    if (c.modelType >= 44 && c.modelType <= 47)
      code = GenerateMextramDevice(t, part, model, pins);
    else if (c.modelType <= 49)
      code = GenerateModellaDevice(t, part, model, pins);
    else if (c.modelType >= 98)
      code = GeneratePspDevice(t, *part, model, pins, kFamPsp);
    else
      code = GenerateKitMosDevice(t, *part, model, pins, kFamMos11);
    EXPECT_EQ(code, 15055) << c.modelType;
    ASSERT_EQ(host.errorWindow.size(), 1u) << c.modelType;
    EXPECT_TRUE(testing_support::Contains(host.errorWindow[0].text, testing_support::MessageStem(c.message)))
        << host.errorWindow[0].text;
  }
}

TEST_F(KitFamiliesTest, UnavailableKitModelIsNamed) {
  ReleaseKitBinding();
  SetKitRecordFinder([](const char* name) -> KitModelRecord* {
    return std::string(name) == "juncap" ? nullptr : kitlib::FindKitModelRecord(name);
  });
  ASSERT_EQ(InitKitBinding(&ProgramSimulatorInterface()), 0);
  EXPECT_EQ(GenerateJuncap4Device(t, Part(5, {1, 0}, "D1"), Model(104), 1, 0), 15055);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("is not available in the model library"), std::string::npos);
  SetKitRecordFinder(nullptr);
}

TEST_F(KitFamiliesTest, MosReferenceBranchKeepsItsSign) {
  struct Case {
    int modelType;  // 52 n-type, 53 p-type
    int iteration;
    double previous, present, evaluated;
  };
  const Case cases[] = {{52, 2, -0.5, 0.3, -1e-6}, {52, 2, 0.2, -0.3, 0}, {52, 1, -0.5, 0.3, 0.3},
                        {53, 2, 0.5, -0.3, 1e-6},  {53, 2, -0.2, 0.3, 0}, {52, 2, 0.2, 0.3, 0.3}};
  for (const Case& c : cases) {
    auto* d = Add(kFamMos11, new CKitMosDevice);
    ASSERT_EQ(
        CreateKitInstance(t, d, nullptr, KitTypeIdOfModelType(c.modelType, false, false), Model(c.modelType)),
        0);
    d->kit->voltages[0].previous = c.previous;
    d->kit->voltages[0].present = c.present;
    KitAnalysisContext context;
    context.iteration = c.iteration;
    ASSERT_EQ(KitEvaluate(d->kit, &context), 0);
    EXPECT_DOUBLE_EQ(d->kit->handles->instance->branches[0].value, c.evaluated)
        << c.modelType << " " << c.previous << " -> " << c.present;
  }
}

TEST_F(KitFamiliesTest, MinimumConductanceInModeThreeIsTheFloor) {
  auto* d = Add(kFamJuncap4, new CKitJuncapDevice);
  ASSERT_EQ(CreateKitInstance(t, d, nullptr, 201, Model(104)), 0);
  for (double def : {1e-15, 1e-13}) {
    const_cast<KitModelRecord*>(GetKitModelOfInstance(d->kit))->defaultMinConductance = def;
    KitAnalysisContext context;
    context.minimumConductance = 1e-9;
    ASSERT_EQ(KitEvaluate(d->kit, &context), 0);
    EXPECT_DOUBLE_EQ(d->kit->minimumConductance, 1e-12);
    context.mode = 1;  // a mode below 3 takes a larger GMIN
    ASSERT_EQ(KitEvaluate(d->kit, &context), 0);
    EXPECT_DOUBLE_EQ(d->kit->minimumConductance, 1e-9);
    EXPECT_EQ(d->kit->raisedConductance, 1);
  }
  const_cast<KitModelRecord*>(GetKitModelOfInstance(d->kit))->defaultMinConductance = 1e-15;
}

// Flags of an evaluation: the mode's bits and 0x0C, plus 0x10 when the
// device keeps operating-point values and its conductance was not raised,
// or while the matrix is being set up; mode 3 so asks 0x0F or 0x1F.
TEST_F(KitFamiliesTest, EvaluationFlagsFollowOperatingPointValuesAndSetUp) {
  auto* d = Add(kFamJuncap200, new CKitJuncapDevice);
  ASSERT_EQ(CreateKitInstance(t, d, nullptr, 202, Model(105)), 0);
  ASSERT_NE(d->kit->operatingPointValues, nullptr);
  auto flags = [d](KitAnalysisContext& context) {
    EXPECT_EQ(KitEvaluate(d->kit, &context), 0);
    return d->kit->handles->instance->lastEvaluationFlags;
  };
  KitAnalysisContext context;
  t.loadFlag = 1;
  EXPECT_EQ(flags(context), 0x1Fu);
  double* values = d->kit->operatingPointValues;
  d->kit->operatingPointValues = nullptr;
  EXPECT_EQ(flags(context), 0x0Fu);
  t.loadFlag = 0;
  EXPECT_EQ(flags(context), 0x1Fu);
  d->kit->operatingPointValues = values;
  // Mode 1 with a GMIN above the kit's default raises the conductance.
  context.mode = 1;
  context.minimumConductance = 1e-9;
  t.loadFlag = 1;
  EXPECT_EQ(flags(context), 0x0Du);
  t.loadFlag = 0;
  EXPECT_EQ(flags(context), 0x1Du);
}

TEST(KitConvergence, MeasureByKindAndLimit) {
  struct Case {
    std::uint8_t kind;
    double present, previous, measure;
  };
  const Case cases[] = {
      {kKitVoltageNode, 1.0, 0.9, 0.1 / (2 * 1.0 + 4e-6)},
      {kKitVoltageDifference, 1.0, 0.9, 0.1 / (2 * 1.0 + 0.04)},
      {kKitVoltageNode, 2e12, 2e12, 2.0},
      {kKitVoltageDifference, 2e12, 2e12, 0.0},
      {kKitVoltageDifference, 2e36, 2e36, 2.0},
  };
  for (const Case& c : cases) {
    KitInstance k{};
    ControllingVoltage v{};
    BranchDescription b[2]{};
    v.kind = c.kind;
    v.present = c.present;
    v.previous = c.previous;
    k.voltages = &v;
    k.branches = b;
    k.branchCounts[0] = 1;
    EXPECT_DOUBLE_EQ(KitConvergenceMeasure(&k), c.measure) << c.present;
  }
}

TEST(KitNoiseGroups, GroupEntriesHoldTheirSums) {
  KitInstance k{};
  KitHandles h{};
  const char* names[] = {"a", "b", "", "c", "", nullptr};
  h.noiseSourceNames = names;
  k.handles = &h;
  k.noiseGroupCount = 2;
  k.noiseSourceCount = 3;
  double values[3] = {1, 2, 4};
  SumKitNoiseGroups(&k, values);
  EXPECT_DOUBLE_EQ(values[0], 3);
  EXPECT_DOUBLE_EQ(values[1], 4);
  EXPECT_DOUBLE_EQ(values[2], 4);
}

TEST_F(KitFamiliesTest, NoiseContributionByKind) {
  auto* d = Add(kFamJuncap200, new CKitJuncapDevice);
  ASSERT_EQ(CreateKitInstance(t, d, nullptr, 202, Model(105)), 0);
  kitlib::KitInstanceObject& object = *d->kit->handles->instance;
  ASSERT_EQ(object.noiseSources.size(), 1u);
  const double real[2] = {1.0, 0.25}, imag[2] = {0.5, -0.5};
  const std::complex<double> y(0.75, 1.0);  // H(A) - H(K)
  struct Case {
    int kind;
    int nodes[4];
    double factor;  // of S
  };
  // Kinds 4 and 5 take X from the second pair: X = H(K) - H(A) = -y.
  const Case cases[] = {{0, {0, 1, 0, 1}, std::norm(y)},
                        {4, {0, 1, 1, 0}, -2 * std::norm(y)},
                        {5, {0, 1, 1, 0}, 0.0},
                        {-1, {0, 1, 0, 1}, 1.0}};
  for (const Case& c : cases) {
    object.noiseSources[0].kind = c.kind;
    for (int i = 0; i < 4; ++i) object.noiseSources[0].nodes[i] = c.nodes[i];
    KitAnalysisContext context;
    context.timeOrFrequency = 1e3;
    double total = 0, *values = nullptr;
    ASSERT_EQ(KitNoise(d->kit, nullptr, real, imag, &context, &total, &values), 0);
    ASSERT_NE(values, nullptr);
    const double s = object.noiseSources[0].value * object.noiseSources[0].density;
    EXPECT_GT(s, 0);
    EXPECT_NEAR(total, c.factor * s, 1e-12 * std::fabs(s)) << c.kind;
    KitIfaceFree(values);
  }
  // The engine's noise pass through the seam: the last kind (a fixed
  // contribution) needs no node values; the device keeps the new array.
  double power = 0;
  ASSERT_TRUE(GetKitBinding()->RecordNoise(*d, 1e3, &power));
  EXPECT_NEAR(power, object.noiseSources[0].value * object.noiseSources[0].density, 1e-30);
  EXPECT_NE(d->kit->noise, nullptr);
}

// The power methods with fixed kit currents, node voltages and charge currents.
class KitPowerTest : public orvx::testing::DeviceTest {
 protected:
  void Voltages(std::vector<double> v) { t.solution = std::move(v); }
  void ChargeCurrents(std::vector<double> i) {
    t.stateDerivative.assign(4 * i.size(), 0.0);
    for (std::size_t k = 0; k < i.size(); ++k) t.stateDerivative[4 * k] = i[k];
  }
  template <class Record>
  Record* Device(int family) {
    auto* d = Add(family, new Record);
    d->currentsRequested = d->powerRequested = 1;
    return d;
  }
};

TEST_F(KitPowerTest, Mos11WithoutGateLeakageHasOnlyChargeGateCurrent) {
  auto* d = Device<CKitMosDevice>(kFamMos11);
  d->drain = 1, d->gate = 2, d->source = 3, d->bulk = 4;
  Voltages({0, 1.0, 0.8, 0.1, -0.2});
  ChargeCurrents({1e-3, 2e-3, 3e-3, 4e-3});
  const double values[6] = {1e-2, 1e-4, 1e-5, 0, 0, 0};
  ComputeMos11Power(d, values);
  EXPECT_DOUBLE_EQ(d->terminals[kKitGate].present, -1e-3 + 2e-3 - 3e-3 - 4e-3);
  EXPECT_DOUBLE_EQ(d->terminals[kKitDrain].present, 1e-2 + 1e-4 + 1e-3);
  EXPECT_DOUBLE_EQ(d->terminals[kKitSource].present, 1e-5 - 1e-2 - 2e-3 + 3e-3);
  EXPECT_NEAR(d->terminals[kKitBulk].present + d->terminals[kKitDrain].present +
                  d->terminals[kKitSource].present + d->terminals[kKitGate].present,
              0, 1e-18);
  EXPECT_DOUBLE_EQ(d->powerDissipated, 0.9 * 1e-2 + 1.2 * 1e-4 + 0.3 * 1e-5);
  EXPECT_DOUBLE_EQ(d->powerStored, 0.2 * 1e-3 + 0.7 * 2e-3 - 0.7 * 3e-3 - 1.0 * 4e-3);
  EXPECT_DOUBLE_EQ(t.powerTotals[kTotalDissipated], d->powerDissipated);
}

TEST_F(KitPowerTest, PspGateToBulkCurrentEntersNeitherPowerNorGate) {
  auto* d = Device<CKitPspDevice>(kFamPsp);
  d->drain = 1, d->gate = 2, d->source = 3, d->bulk = 4;
  d->gp = 5, d->bp = d->bi = d->bs = d->bd = 4;
  Voltages({0, 1.0, 0.8, 0.0, 0.0, 0.7});
  ChargeCurrents({0, 0, 0, 0, 0, 0, 0});
  double values[14] = {};
  values[4] = 1e-6;   // I(G_GP)
  values[12] = 1e-3;  // I(D_S)
  ComputePspPower(d, values);
  const double pd = d->powerDissipated, ig = d->terminals[kKitGate].present;
  EXPECT_DOUBLE_EQ(pd, 1.0 * 1e-3 + 0.1 * 1e-6);
  values[7] = 5e-3;  // I(GP_BP)
  d->powerDissipated = 0;
  ComputePspPower(d, values);
  EXPECT_DOUBLE_EQ(d->powerDissipated, pd);
  EXPECT_DOUBLE_EQ(d->terminals[kKitGate].present, ig);
}

TEST_F(KitPowerTest, MextramWithoutSubstrate) {
  auto* d = Device<CKitMextramDevice>(kFamMextram);
  // collector 1, base 2, emitter 3, substrate 4; C1 5, C4 6 (all others on
  // their terminals).
  d->collector = 1, d->base = 2, d->emitter = 3, d->substrate = 4;
  d->base1 = d->base2 = 2, d->emitter1 = 3, d->collector2 = d->collector3 = 1;
  d->collector1 = 5, d->collector4 = 6;
  const std::int32_t offsets[10] = {0, 4, 8, 12, 16, 20, 24, -1, 28, 32};
  std::memcpy(d->stateOffsets, offsets, sizeof offsets);
  Voltages({0, 2.0, 0.7, 0.0, 0.3, 1.0, 1.5});
  ChargeCurrents({0, 0, 0, 0, 0, 1e-6, 0, 2e-6, 3e-6});
  double values[16] = {};
  values[0] = 1e-3;                            // RC
  values[2] = 1e-5;                            // RB
  values[13] = 2e-3;                           // RCBLI, C4 > C1: (1.5 - 1.0) * 2e-3 positive
  values[11] = values[14] = values[15] = 7.0;  // ISF, ISUB, XISUB: no substrate
  ComputeMextramPower(d, values);
  EXPECT_DOUBLE_EQ(d->terminals[kKitBase].present, 1e-5 + 1e-6 + 2e-6 + 3e-6);
  const double sum = d->terminals[kKitBase].present + d->terminals[kKitEmitter].present +
                     d->terminals[kKitCollector].present + d->terminals[kKitSubstrate].present;
  EXPECT_NEAR(sum, 0, 1e-18);
  const double pd = d->powerDissipated;
  // RC flows from C to C3, which lies on the collector here: only RCBLI
  // (C4 > C1) dissipates.
  EXPECT_DOUBLE_EQ(pd, (1.5 - 1.0) * 2e-3);
  values[13] = -2e-3;  // the RCBLI term counts by its magnitude
  ComputeMextramPower(d, values);
  EXPECT_DOUBLE_EQ(d->powerDissipated, pd);
}

TEST_F(KitPowerTest, NothingWithoutRequestFlags) {
  auto* d = Device<CKitJuncapDevice>(kFamJuncap4);
  d->anode = 1;
  d->currentsRequested = d->powerRequested = 0;
  Voltages({0, 0.5});
  ChargeCurrents({1e-6});
  const double j[1] = {1e-3};
  ComputeJuncapPower(d, j);
  EXPECT_EQ(d->current.present, 0);
  EXPECT_EQ(d->powerDissipated, 0);
  EXPECT_EQ(t.powerTotals[kTotalDissipated], 0);
  d->currentsRequested = d->powerRequested = 1;
  ComputeJuncapPower(d, j);
  EXPECT_DOUBLE_EQ(d->current.present, 1e-3 + 1e-6);
  EXPECT_DOUBLE_EQ(d->powerStored, 0.5 * 1e-6);
}

}  // namespace

namespace {

// Pairs a family declares in the counting pass (each pair counts at both
// of its nodes).
int DeclaredPairs(CThread& t, void (*declare)(CDeviceHeader&, int), int family) {
  t.generation.nodeLinkStarts.clear();
  declare(t.families[family], 0);
  int ends = 0;
  for (auto n : t.generation.nodeLinkStarts) ends += static_cast<int>(n);
  return ends / 2;
}

TEST_F(KitPowerTest, NodePairsOfEachLayout) {
  struct Case {
    int family;
    bool substrate;
    int thermal;
    int pairs;
  };
  const Case cases[] = {{kFamMextram, false, 0, 13}, {kFamMextram, true, 0, 16}, {kFamMextram, true, 9, 17},
                        {kFamModella, true, 0, 16},  {kFamModella, true, 9, 17}, {kFamMos11, false, 0, 1},
                        {kFamPsp, false, 0, 8}};
  for (const Case& c : cases) {
    t.families[c.family].DeleteAllDevices();
    void (*declare)(CDeviceHeader&, int) = nullptr;
    if (c.family == kFamMextram) {
      auto* d = Add(c.family, new CKitMextramDevice);
      d->hasSubstrate = c.substrate;
      d->thermal = c.thermal;
      declare = DeclareMextramNodePairs;
    } else if (c.family == kFamModella) {
      Add(c.family, new CKitModellaDevice)->thermal = c.thermal;
      declare = DeclareModellaNodePairs;
    } else if (c.family == kFamMos11) {
      Add(c.family, new CKitMosDevice);
      declare = DeclareKitMosNodePairs;
    } else {
      Add(c.family, new CKitPspDevice);
      declare = DeclarePspNodePairs;
    }
    EXPECT_EQ(DeclaredPairs(t, declare, c.family), c.pairs) << c.family << " " << c.thermal;
    t.families[c.family].DeleteAllDevices();
  }
}

}  // namespace
