// The compact-model kit families on a fake kit: convergence check, set-up
// and load through the binding (and their failures), case start, noise,
// named values, stepping names and state exchange. The records keep their
// kit instance in the binding; the engine reaches it only through the
// binding's per-record calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "circuit/drawing_item.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "engine/context/kit_cases.h"
#include "engine/context/thread.h"
#include "engine/devices/kit_binding.h"
#include "engine/devices/kit_families.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// What the fake binding keeps of a record: values[0] is its convergence
// measure; values[1] set makes the set-up pass throw, values[2] the load
// pass; code is what its case start gives; states its state values.
struct FakeRecord {
  std::vector<double> values = std::vector<double>(4, 0.0);
  int code = 0;
  int name = 0;
  double noise = 0;
  std::vector<double> states;
};

// Records are keyed by device address, and the lookups with at() throw for a device that did not
// come through the fixture's Add.
class FakeKit : public IKitBinding {
 public:
  void LoadRecord(CDevice& record, KitSimulatorInterface& sim) override {
    const FakeRecord& r = records.at(&record);
    const int flag = sim.context->loadFlag;
    // Logged before the throws below, so the logs count the failing record as well.
    loadFlags.push_back(flag);
    iterations.push_back(sim.iteration);
    lists.push_back(sim.elementList);
    if (flag == 0 && r.values[1] != 0) throw std::runtime_error("kit set-up failed");
    if (flag == 1 && r.values[2] != 0) throw std::runtime_error("kit load failed");
  }
  int SetTerminalVoltages(CDeviceHeader&) override {
    ++voltageCalls;
    return 0;
  }
  double RecordConvergenceMeasure(const CDevice& record) override { return records.at(&record).values[0]; }
  int RefreshRecordParameters(CDevice&) override {
    ++refreshes;
    return 0;
  }
  void RecordHook(CDevice&) override { ++hooks; }
  void ResetAnalysisContext(CThread&) override { ++resets; }
  int RecordStartCase(CDevice& record) override {
    const FakeRecord& r = records.at(&record);
    calls.push_back("start " + std::to_string(r.name));
    return r.code;
  }
  // Unlike the at() lookups, an unknown record gives false here. Multiplying by the frequency lets
  // a test see that the context's frequency was passed.
  bool RecordNoise(CDevice& record, double frequency, double* power) override {
    auto it = records.find(&record);
    if (it == records.end()) return false;
    *power = it->second.noise * frequency;
    return true;
  }
  double* RecordValueNamed(CDevice& record, const char* name) override {
    // The address points into a std::map node, which stays put while other records are added, so
    // tests can compare pointers.
    return std::string(name) == "gm" ? &records.at(&record).values[3] : nullptr;
  }
  void ForEachRecordState(CDevice& record, void (*fn)(double&, void*), void* data) override {
    for (double& v : records.at(&record).states) fn(v, data);
  }

  std::map<const CDevice*, FakeRecord> records;
  std::vector<int> loadFlags, iterations;
  std::vector<std::vector<double*>*> lists;
  std::vector<std::string> calls;
  int voltageCalls = 0, refreshes = 0, hooks = 0, resets = 0;
};

class KitFamiliesTest : public ::testing::Test {
 protected:
  // The registration is global and the kit belongs to the fixture, so TearDown takes it back
  // before the kit is destroyed.
  void SetUp() override { RegisterKitBinding(&kit); }
  void TearDown() override {
    RegisterKitBinding(nullptr);
    for (CDeviceHeader& h : context.families) h.DeleteAllDevices();
  }
  // Adds a device to the family together with its scripted answers. The name is the number of
  // records after insertion, so the first is 1, and the numbering runs across families.
  CDevice* Add(int family, double measure = 0, int code = 0) {
    auto* record = new CDevice();
    FakeRecord& r = kit.records[record];
    r.values[0] = measure;
    r.code = code;
    r.name = static_cast<int>(kit.records.size());
    context.families[family].AddDevice(record);
    return record;
  }
  FakeRecord& Of(const CDevice* record) { return kit.records.at(record); }

  FakeKit kit;
  CThread context;
};

TEST_F(KitFamiliesTest, ConvergenceAddsAtMostOnePerFamilyAndIteration) {
  struct Case {
    double reltol;
    int iter;
    std::vector<double> measures;
    int added;
  } cases[] = {
      {0.001, 3, {2e-5}, 1},        {0.001, 3, {0.9e-5}, 0},  // threshold min(RELTOL, 1e-5) = 1e-5
      {1e-6, 3, {2e-6}, 1},         {1e-6, 3, {0.5e-6}, 0},   // threshold 1e-6
      {0.001, 0, {0.0}, 1},                                   // ITER 0 never counts as converged
      {0.001, 3, {1.0, 1.0, 1.0}, 1},                         // several over: still one
      {0.001, 0, {}, 0},                                      // an empty family adds nothing
  };
  for (const Case& c : cases) {
    context.families[kFamMos20].DeleteAllDevices();
    for (double m : c.measures) Add(kFamMos20, m);
    context.options.RELTOL = c.reltol;
    context.iteration = c.iter;
    // Zeroed for each row, so what it holds after the check is the family's own contribution:
    // three records at 1.0 give 1, not 3.
    context.nonConverged = 0;
    context.families[kFamMos20].CheckKitConvergence();
    EXPECT_EQ(context.nonConverged, c.added) << c.reltol << " " << c.iter;
  }
}

TEST_F(KitFamiliesTest, SetupAndLoadRunEveryRecordAndRestoreTheLoadFlag) {
  Add(kFamPsp);
  Add(kFamPsp);
  // 7 is neither pass's own flag (0 for set-up, 1 for load), so finding it again shows that the
  // old value was put back.
  context.loadFlag = 7;
  context.iteration = 4;
  EXPECT_EQ(context.families[kFamPsp].SetupDevices(), 0);
  EXPECT_EQ(kit.loadFlags, (std::vector<int>{0, 0}));
  EXPECT_EQ(kit.lists[0], &context.elementHandles);
  EXPECT_EQ(context.loadFlag, 7);
  kit.loadFlags.clear();
  kit.iterations.clear();
  EXPECT_EQ(context.families[kFamPsp].LoadDevices(), 0);
  EXPECT_EQ(kit.voltageCalls, 1) << "the convergence check comes first";
  EXPECT_EQ(kit.loadFlags, (std::vector<int>{1, 1}));
  EXPECT_EQ(kit.iterations, (std::vector<int>{5, 5}));  // ITER + 1
  // The hook count is not cleared after set-up, so 2 covers both passes over the two records: one
  // call per record in all.
  EXPECT_EQ(kit.hooks, 2);
  EXPECT_EQ(context.loadFlag, 7);
}

TEST_F(KitFamiliesTest, AKitExceptionIsReportedForItsRecordAndStopsTheWalk) {
  for (int pass : {1, 2}) {
    context.families[kFamMextram].DeleteAllDevices();
    kit.loadFlags.clear();
    Add(kFamMextram);
    // The pass number is also the index of the switch that makes the pass throw: values[1] for
    // set-up, values[2] for load. The second of three records carries it.
    Of(Add(kFamMextram)).values[static_cast<std::size_t>(pass)] = 1;
    Add(kFamMextram);
    context.loadFlag = 5;
    context.ErrorText.clear();
    const int code = pass == 1 ? context.families[kFamMextram].SetupDevices()
                               : context.families[kFamMextram].LoadDevices();
    // The exception does not leave the family call: it becomes a return code, and its text goes
    // into ErrorText.
    EXPECT_EQ(code, kErrMessageReady);
    EXPECT_NE(context.ErrorText.find(pass == 1 ? "kit set-up failed" : "kit load failed"), std::string::npos)
        << context.ErrorText;
    EXPECT_EQ(kit.loadFlags.size(), 2u) << "the third record is not reached";
    EXPECT_EQ(context.loadFlag, 5);
  }
}

// The refusal depends on the family having records: an empty one returns 0 without a binding, and
// one record turns that into an error naming the compact-model kit.
TEST_F(KitFamiliesTest, WithoutAKitAFamilyWithRecordsIsRefused) {
  RegisterKitBinding(nullptr);
  EXPECT_EQ(context.families[kFamMos11].LoadDevices(), 0);  // empty: nothing to refuse
  Add(kFamMos11);
  EXPECT_EQ(context.families[kFamMos11].SetupDevices(), kErrMessageReady);
  EXPECT_NE(context.ErrorText.find("compact-model kit"), std::string::npos);
}

TEST_F(KitFamiliesTest, CaseStartStopsAtARefusal) {
  Add(kFamJuncap4);
  Add(kFamJuncap4, 0, 3);
  Add(kFamJuncap4);
  // The refusing record's own code, 3, is what the walk returns, and the third record is not
  // asked.
  EXPECT_EQ(context.families[kFamJuncap4].StartKitCase(), 3);
  EXPECT_EQ(kit.calls, (std::vector<std::string>{"start 1", "start 2"}));
}

TEST_F(KitFamiliesTest, RunCasePreparationResetsTheKitRecordAndStartsEveryFamily) {
  Add(kFamJuncap4, 0, 3);  // refuses: the rest of its family is not started
  Add(kFamJuncap4);
  Add(kFamMextram);
  PrepareKitRunCase(context);
  EXPECT_EQ(kit.resets, 1);
  // Sorted because the order in which families are started is not part of the check. Record 2 is
  // missing since record 1 refused, while record 3 in another family still starts.
  std::sort(kit.calls.begin(), kit.calls.end());
  EXPECT_EQ(kit.calls, (std::vector<std::string>{"start 1", "start 3"}));
}

TEST_F(KitFamiliesTest, NoiseSumsWhatTheBindingGivesForEachRecord) {
  CDeviceHeader& family = context.families[kFamMos40];
  family.noiseTotal = 0.5;
  context.ac.frequency = 10;
  EXPECT_EQ(family.AddKitNoise(), 0.5);  // empty: unchanged
  Of(Add(kFamMos40)).noise = 2;
  Of(Add(kFamMos40)).noise = 3;
  // 2·10 and 3·10 are added to the family's earlier total of 0.5, which makes 50.5; the sum starts
  // from noiseTotal, not from zero.
  EXPECT_EQ(family.AddKitNoise(), 0.5 + 20 + 30);
}

TEST_F(KitFamiliesTest, NamedValuesAndTypeCodesComeFromTheBinding) {
  CDevice* record = Add(kFamMos31);
  EXPECT_EQ(FindKitValue(record, "gm"), &Of(record).values[3]);
  EXPECT_EQ(FindKitValue(record, "vth"), nullptr);
  // A null record, an unknown name and a missing binding all give null, so callers have one case
  // to test.
  EXPECT_EQ(FindKitValue(nullptr, "gm"), nullptr);
  EXPECT_EQ(KitTypeCodeOf(record), 0);  // the fake holds no type codes
  RegisterKitBinding(nullptr);
  EXPECT_EQ(FindKitValue(record, "gm"), nullptr);
}

TEST_F(KitFamiliesTest, StepParametersOfAKitTypeAreItsFlaggedParameters) {
  ModelParameter params[3] = {};
  params[0].Name = "TOX";
  params[0].Flags = kParamKitInstance;
  params[1].Name = "Vth0";
  params[1].Flags = 0;
  params[2].Name = "MULT_L";
  params[2].Flags = kParamKitInstance | kParamBinning;
  const int row = 5;
  ModelTypeEntry& entry = ModelTypeRow(row);
  // The type table is shared and the entry will point at the local params, so it is put back
  // before the ASSERT below, which could otherwise leave the function early.
  const ModelTypeEntry saved = entry;
  entry.Params = params;
  entry.ParamCount = 3;
  entry.TypeFlags = kTypeKit;
  std::vector<StepChoice> list;
  // Names are lowered and prefixed, TOX becoming value.tox. Vth0 lacks the instance flag and is
  // skipped; the binning flag on MULT_L does not keep it out.
  AddKitStepParameters(row, list, "M1");
  entry.TypeFlags = 0;
  AddKitStepParameters(row, list, "M2");  // not a kit type: nothing
  entry = saved;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "value.tox");
  EXPECT_EQ(list[1].name, "value.mult_l");
  EXPECT_EQ(list[0].kind, 8);
  EXPECT_EQ(list[1].part, "M1");
}

TEST_F(KitFamiliesTest, ParameterRefreshSkipsPartsLeftOutOfTheSimulation) {
  ASSERT_EQ(context.SetSectionCount(1), 0);
  ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
  ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 2", false), 0);
  context.sections[0].pages[1].Enable = 0;
  const int row = 5;
  ModelTypeEntry& entry = ModelTypeRow(row);
  const ModelTypeEntry saved = entry;
  entry.TypeFlags = kTypeKit;
  ModelRecord model;
  model.modelType = row;
  struct Case {
    int instance, page;
    bool disabled;
    int refreshed;
  } cases[] = {
      {1, 0, false, 1},  // an enabled page
      {1, 1, false, 0},  // a page left out
      {1, 0, true, 0},   // a disabled part
      {2, 1, false, 1},  // inside a macro the page test does not apply
  };
  for (const Case& c : cases) {
    context.families[kFamPsp].DeleteAllDevices();
    CDevice* record = Add(kFamPsp);
    ComponentItem* part = context.NewComponent();
    part->place.placeKind = kPlaceDrawingItem;
    part->place.macroInstance = c.instance;
    part->place.section = 0;
    part->place.page = c.page;
    part->style.disabled = c.disabled ? 1 : 0;
    record->part = part;
    record->model = &model;
    kit.refreshes = 0;
    EXPECT_EQ(context.RefreshKitParameters(), 0);
    EXPECT_EQ(kit.refreshes, c.refreshed) << c.instance << " " << c.page << " " << c.disabled;
    // The record lives on in the family until the next row or TearDown, while the part is deleted
    // here and the model is a local, so both pointers are cleared first.
    record->part = nullptr;
    record->model = nullptr;
    context.DeleteItem(part);
  }
  entry = saved;
}

TEST_F(KitFamiliesTest, StateExchangeWalksTheRecordsStatesInOrder) {
  CDevice* record = Add(kFamModella);
  Of(record).states = {10, 11, 12};
  double buffer[5] = {0, 0, 0, 0, 0};
  std::size_t cursor = 1;
  // Mode 1 copies the states into the buffer from the cursor on, mode 0 copies them back, and mode
  // 2 counts without a buffer. The cursor moves by the number of states, from 1 to 4 for three;
  // the outer slots stay 0, which shows that nothing is written beside them.
  CDevice::ExchangeKitStates(record, 1, buffer, &cursor);
  EXPECT_EQ(cursor, 4u);
  EXPECT_EQ(std::vector<double>(buffer, buffer + 5), (std::vector<double>{0, 10, 11, 12, 0}));
  for (double& b : buffer) b += 100;
  cursor = 1;
  CDevice::ExchangeKitStates(record, 0, buffer, &cursor);
  EXPECT_EQ(Of(record).states, (std::vector<double>{110, 111, 112}));
  cursor = 0;
  CDevice::ExchangeKitStates(record, 2, nullptr, &cursor);
  EXPECT_EQ(cursor, 3u);
  EXPECT_EQ(Of(record).states[0], 110);
}

}  // namespace
}  // namespace orvx
