/*
 * Checks what happens when a simulation run ends and how live displays take their values, using
 * hand-filled CThread contexts instead of a solver. The teardown cases fill a context, call
 * FreeRunData and compare both the emptied fields and the exact sequence of calls logged by a fake
 * IRunTeardownHost. The display cases put device records into family tables, then go through
 * RefreshDisplayObjects, PublishLiveValues or a fill function and read the resulting states. The
 * host, the family descriptors, the record binding and the cached parameter lines are global, so a
 * case that sets one also has to put it back.
 */
#include "engine/analysis/documents/run_teardown.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "engine/run/live_state_fills.h"
#include "engine/spice/library_search.h"

namespace orvx {
namespace {

// Records what the run's end asks of the schematic layer.
class RecordingTeardown final : public IRunTeardownHost {
 public:
  bool ShowsRunValues() override { return showsValues; }
  int DisplayedSection(CThread&) override { return displayed; }
  int FirstVisibleSection(CThread&) override { return 0; }
  bool NoDisplayState(CThread&) override { return noDisplay; }
  // Hands out the host's own vector, so the code under test edits and detaches these very entries.
  // Sections other than 0 have no list and give null.
  std::vector<NodeDisplayEntry>* SectionDisplayRecords(CThread&, int section) override {
    return section == 0 ? &records : nullptr;
  }
  void MarkStoredValues(CThread&) override { log.push_back("stored"); }
  // The size is sampled during the call because the entries are back in place by the time the test
  // can look.
  void ClearGenerated(CThread&, unsigned flags) override {
    log.push_back("clear " + std::to_string(flags));
    heldWhileCleared = records.size();
  }
  void FreeStatisticsTable() override { log.push_back("statistics"); }
  bool HasDisplayObject(ComponentItem* item) override { return objects.count(item) != 0; }
  // The attempt is logged before cannotMake is consulted, so a failed make still appears in the
  // log but leaves no object behind.
  bool MakeDisplayObject(CThread&, ComponentItem* item, CDevice*, int family) override {
    log.push_back("make " + std::to_string(family));
    if (cannotMake) return false;
    objects.insert(item);
    return true;
  }
  void DeleteDisplayObject(ComponentItem* item) override {
    log.push_back("delete");
    objects.erase(item);
  }
  void UpdateDisplayObject(CThread&, ComponentItem*, CDevice*, int family) override {
    log.push_back("update " + std::to_string(family));
  }
  void ResetMotorPaintTime(ComponentItem*) override { log.push_back("paint time 0"); }

  bool showsValues = true;
  bool noDisplay = false;
  bool cannotMake = false;
  int displayed = 0;
  // 99 stands for "ClearGenerated was not called"; a start value of 0 would pass for a detached
  // list.
  std::size_t heldWhileCleared = 99;
  std::vector<NodeDisplayEntry> records;
  std::set<ComponentItem*> objects;
  std::vector<std::string> log;
};

// Declare it after the host it installs: locals are destroyed in reverse order, so the global
// pointer is cleared before the host goes. It resets to null rather than to an earlier host, so
// scopes do not nest.
struct TeardownScope {
  explicit TeardownScope(IRunTeardownHost* host) { SetRunTeardownHost(host); }
  ~TeardownScope() { SetRunTeardownHost(nullptr); }
};

// Gives distinct, stable addresses that serve only as identities; there is no ComponentItem behind
// them, so they must not be dereferenced. The index has to stay below 16.
ComponentItem* FakeItem(int i) {
  static char items[16];
  return reinterpret_cast<ComponentItem*>(&items[i]);
}

// The record is handed to the family's table and no test deletes it directly; families are emptied
// with DeleteAllDevices, FreeDevices or FreeRunData. A null part means that the device belongs to
// no component.
CDevice* AddDevice(CThread& t, int family, ComponentItem* part) {
  auto* record = new CDevice();
  record->header = &t.families[family];
  record->part = part;
  t.families[family].AddDevice(record);
  return record;
}

// A schematic context 0 after a run: a matrix pair, vectors and devices.
void FillRun(CThread& t, CG2DDoc& plot) {
  MatrixContext settings;
  settings.equationCount = 3;
  // A failed ASSERT returns from this helper only; the calling test carries on with a half-filled
  // context.
  ASSERT_EQ(MatrixCreate(&settings, &t.dcMatrix[0]), 0);
  ASSERT_EQ(MatrixCreate(&settings, &t.transientMatrix[0]), 0);
  t.elementHandles.assign(4, nullptr);
  t.equationCount = 3;
  // Indexed by node number with ground at 0, so node 2 reads -2.25. With five entries, a record
  // for node 7 lies past the end.
  t.solution = {0, 1.5, -2.25, 3.0, 0};
  t.previousSolution = t.rhs = t.startingPoint = t.solution;
  t.state.assign(8, 1);
  t.stateDerivative.assign(8, 1);
  // Digital nodes count from 1 as well: node 1 is in state 5 and entry 0 is not a node, hence a
  // count of 1 for two entries.
  t.digitalNodeStates = {0, 5};
  t.digitalNodeCount = 1;
  t.digitalStates.assign(5, std::vector<double>(2, 0.0));
  t.digitalNames = {"", "D1"};
  t.dcSolve = 1;
  t.activeFamilyCount = 3;
  // The run and its plot document point at each other, so the teardown has to clear both ends or
  // one keeps a stale pointer.
  t.runPlotDocument = &plot;
  plot.runContext = &t;
  AddDevice(t, kFamResistor, nullptr);
  AddDevice(t, kFamDiode, nullptr);
}

// Holds for a call between cases as well as for the final one; what differs between the two is
// checked in the tests themselves.
void ExpectFreed(CThread& t, CG2DDoc& plot) {
  EXPECT_EQ(t.dcMatrix[0], nullptr);
  EXPECT_EQ(t.transientMatrix[0], nullptr);
  EXPECT_TRUE(t.elementHandles.empty());
  for (auto* v : {&t.solution, &t.previousSolution, &t.rhs, &t.startingPoint, &t.state, &t.stateDerivative})
    EXPECT_TRUE(v->empty());
  EXPECT_TRUE(t.digitalNodeStates.empty());
  EXPECT_TRUE(t.digitalStates.empty());
  EXPECT_TRUE(t.digitalNames.empty());
  EXPECT_EQ(t.families[kFamResistor].count, 0);
  EXPECT_EQ(t.families[kFamDiode].count, 0);
  EXPECT_EQ(t.activeFamilyCount, 0);
  EXPECT_EQ(t.dcSolve, 0);
  EXPECT_EQ(t.runPlotDocument, nullptr);
  EXPECT_EQ(plot.runContext, nullptr);
}

TEST(engine_run_teardown, EndOfCaseFreesAndClearsForTheNextCase) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.texts[17909] = "Ready";
  doubles::RecordingStatus status;
  Services::SetStrings(&strings);
  Services::SetStatus(&status);
  RecordingTeardown host;
  TeardownScope scope(&host);
  CCTDoc* doc = NewCTDocument(1);
  ASSERT_NE(doc, nullptr);
  CThread& t = *GetDocThread(doc);
  CG2DDoc plot;
  FillRun(t, plot);
  // Put in by hand to tell the two calls apart: FreeRunData(0) has to keep the line and
  // FreeRunData(1) has to drop it.
  LibraryList::AddCachedParamLine({".PARAM K=2", "NOM.LIB", 3});
  t.FreeRunData(0);
  ExpectFreed(t, plot);
  EXPECT_EQ(status.prompts, std::vector<std::string>{"Ready"});
  // The flags are a bit mask: 2039 is 2047 without the bit worth 8. Call order matters too, since
  // the whole log is compared.
  EXPECT_EQ(host.log, (std::vector<std::string>{"statistics", "clear 2039"}));
  // The library parameter lines serve the cases of one run only.
  EXPECT_EQ(LibraryList::CachedParamLines().size(), 1u);
  // Runs on a context that is already empty, so the teardown must cope with being repeated.
  t.FreeRunData(1);
  EXPECT_TRUE(LibraryList::CachedParamLines().empty());
  delete doc;
}

TEST(engine_run_teardown, FinalCallStoresNodeValuesOnTheSchematic) {
  struct Case {
    const char* what;
    bool showsValues;
    bool noDisplay;
    int displayed;
    // Whether the run's node values are expected to reach the host's records.
    bool applies;
    unsigned clearFlags;
  };
  // The rows that store nothing do not share one mask: another displayed section still clears with
  // the full 2047, while hidden values or the no-display state leave out the bit worth 8.
  for (const Case& c :
       {Case{"shown", true, false, 0, true, 2047}, Case{"not shown", false, false, 0, false, 2039},
        Case{"no-display state", true, true, 0, false, 2039},
        Case{"other section shown", true, false, 1, false, 2047}}) {
    SCOPED_TRACE(c.what);
    RecordingTeardown host;
    host.showsValues = c.showsValues;
    host.noDisplay = c.noDisplay;
    host.displayed = c.displayed;
    // Node 2, digital node 1, a node past the vector (keeps its value), ground.
    host.records = {{2, 0, {9, 9, 9}}, {1, 1, {0, 0, 0}}, {7, 0, {4, 5, 6}}, {0, 0, {8, 0, 0}}};
    TeardownScope scope(&host);
    CCTDoc* doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    CThread& t = *GetDocThread(doc);
    CG2DDoc plot;
    FillRun(t, plot);
    t.FreeRunData(1);
    ExpectFreed(t, plot);
    const std::string clear = "clear " + std::to_string(c.clearFlags);
    if (c.applies) {
      // Detached while the generated circuit was cleared, then put back.
      EXPECT_EQ(host.heldWhileCleared, 0u);
      // "stored" has to come before the clear. The solution vectors are empty by now, so the
      // values must also have been copied before those were freed.
      EXPECT_EQ(host.log, (std::vector<std::string>{"statistics", "stored", clear}));
      ASSERT_EQ(host.records.size(), 4u);
      // Entry {2, 0} takes solution[2] = -2.25, and {1, 1} takes digitalNodeStates[1] = 5. Node 7
      // is out of range and keeps 4, 5, 6; ground keeps its 8 although solution[0] is 0.
      EXPECT_EQ(host.records[0].values[0], -2.25);
      EXPECT_EQ(host.records[1].values[0], 5);
      EXPECT_EQ(host.records[2].values[0], 4);
      EXPECT_EQ(host.records[2].values[2], 6);
      EXPECT_EQ(host.records[3].values[0], 8);
    } else {
      EXPECT_EQ(host.log, (std::vector<std::string>{"statistics", clear}));
      EXPECT_EQ(host.records[0].values[0], 9);
    }
    delete doc;
  }
}

TEST(engine_run_teardown, FinalCallKeepsTopLevelComponentRecords) {
  std::map<ComponentItem*, CDevice*> bound;
  // A static can be used in a lambda without a capture, which lets both callbacks below reach this
  // test's map.
  static std::map<ComponentItem*, CDevice*>* g_bound;
  g_bound = &bound;
  // The map's operator[] yields null for an item not seen before, so an unbound item reads as
  // having no record.
  RegisterComponentRecordBinding({[](ComponentItem* item) { return (*g_bound)[item]; },
                                  [](ComponentItem* item, CDevice* record) { (*g_bound)[item] = record; }});
  {
    CCTDoc* doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    CThread& t = *GetDocThread(doc);
    auto* item = static_cast<ComponentItem*>(t.NewItemByTable(kItemComponent));
    ASSERT_NE(item, nullptr);
    item->place.macroInstance = 1;
    CG2DDoc plot;
    FillRun(t, plot);
    // Shares the resistor family with the part-less device from FillRun. The final call empties
    // the family's count of both, but this record survives because an item is bound to it.
    CDevice* kept = AddDevice(t, kFamResistor, item);
    bound[item] = kept;
    t.FreeRunData(1);
    EXPECT_EQ(bound[item], kept);
    // Reading through kept is valid only because the record was detached from its family instead
    // of deleted.
    EXPECT_EQ(kept->detached, 1);
    EXPECT_EQ(t.families[kFamResistor].count, 0);
    t.FreeDevices(0);  // the item lets go of its record
    // Only the binding is looked at from here on, since kept may no longer point to a live record.
    EXPECT_EQ(bound[item], nullptr);
    delete doc;
  }
  // The binding is global and reaches a map local to this test, so it is removed before that map
  // goes out of scope.
  RegisterComponentRecordBinding({});
}

// The display families' descriptors as the device layer fills them, for
// the length of one test.
class DisplayDescriptors {
 public:
  DisplayDescriptors() {
    for (std::size_t i = 0; i < std::size(kDescriptors); ++i) {
      // The earlier descriptor has to be fetched before the next line records a new one for the
      // same family.
      previous_[i] = GetFamilyDescriptor(kDescriptors[i].family);
      RecordFamilyDescriptor(kDescriptors[i]);
    }
  }
  ~DisplayDescriptors() {
    for (const FamilyDescriptor* d : previous_)
      if (d) RecordFamilyDescriptor(*d);
  }

 private:
  // As the log below shows, MakeAgain deletes and makes the object without an update, while Update
  // makes it only if missing and then updates it. ResetAngle touches only an object that already
  // exists.
  static constexpr DisplayRefresh kMake = DisplayRefresh::MakeAgain, kUpdate = DisplayRefresh::Update;
  static inline const FamilyDescriptor kDescriptors[] = {
      {.family = kFamTrafficLight, .displayRefresh = kMake},
      {.family = kFamAnimatedMeter, .displayRefresh = kUpdate},
      {.family = kFamMotor, .displayRefresh = DisplayRefresh::ResetAngle},
      {.family = kFamAnalogBar, .displayRefresh = kMake},
      {.family = kFamAnalogLed, .displayRefresh = kUpdate},
      {.family = kFamLed, .displayRefresh = kUpdate},
      {.family = kFamSevenSeg, .displayRefresh = kUpdate},
  };
  const FamilyDescriptor* previous_[std::size(kDescriptors)] = {};
};

TEST(engine_run_teardown, DisplayObjectsFollowTheirFamilies) {
  RecordingTeardown host;
  TeardownScope scope(&host);
  DisplayDescriptors displays;
  CThread t;
  AddDevice(t, kFamSpiceSource, FakeItem(0));  // not a display family
  AddDevice(t, 55, FakeItem(1));               // traffic light: made again
  AddDevice(t, 56, FakeItem(2));               // meter with an object: updated
  host.objects.insert(FakeItem(2));
  AddDevice(t, 60, FakeItem(3));  // motor without an object: left alone
  AddDevice(t, 60, FakeItem(4));  // motor with one: paint time 0, updated
  host.objects.insert(FakeItem(4));
  AddDevice(t, 50, FakeItem(5));  // LED without an object: made, updated
  AddDevice(t, 49, nullptr);      // not a component's: skipped
  AddDevice(t, 58, FakeItem(6));  // relay: made again
  t.RefreshDisplayObjects();
  // The families come in the order 55, 56, 60, 50, 58, which is not numeric. The source in slot 0
  // and the part-less device leave no entry at all.
  EXPECT_EQ(host.log, (std::vector<std::string>{"delete", "make 55", "update 56", "paint time 0",
                                                "update 60", "make 50", "update 50", "delete", "make 58"}));

  // An object that cannot be made leaves the part without one, unreported.
  host.log.clear();
  host.objects.clear();
  host.cannotMake = true;
  // Leaves 56 and 50 as the families with something to refresh, both of the kind that makes a
  // missing object.
  t.families[55].DeleteAllDevices();
  t.families[58].DeleteAllDevices();
  t.families[60].DeleteAllDevices();
  t.RefreshDisplayObjects();
  // No "update" follows either "make": the refresh stops for a part whose object could not be
  // made.
  EXPECT_EQ(host.log, (std::vector<std::string>{"make 56", "make 50"}));

  host.log.clear();
  // With run values hidden the refresh returns before asking the host for anything, even for parts
  // without an object.
  host.showsValues = false;
  t.RefreshDisplayObjects();
  EXPECT_TRUE(host.log.empty());
}


// The run start's default: each display family's live state made and
// filled from the run's device.
class LiveValuesHost final : public IRunTeardownHost {
 public:
  // Nothing else is overridden, so the refresh runs through the interface's own default behaviour,
  // which is what this test is after.
  bool ShowsRunValues() override { return true; }
};

// Same as AddDevice but allocates the family's own record type, so the caller can set its pins and
// limits after it has been added.
template <class Record>
Record* AddRecord(CThread& t, int family, ComponentItem* part) {
  auto* record = new Record();
  record->header = &t.families[family];
  record->part = part;
  t.families[family].AddDevice(record);
  return record;
}

TEST(engine_run_teardown, RunStartFillsTheLiveStatesFromTheRun) {
  LiveValuesHost host;
  TeardownScope scope(&host);
  DisplayDescriptors displays;
  CCirThread document;
  CThread t;
  // Nodes 1 to 3 hold 5, 1.5 and 0.25; entry 5 is the current of the meter's sense branch.
  t.solution = {0, 5, 1.5, 0.25, 0, 0.004};
  t.digitalNodeStates = {0, 3, 0, 3, 3, 0, 0, 3};
  ComponentItem* lightPart = document.NewComponent();
  auto* light = AddRecord<CTrafficLightRecord>(t, kFamTrafficLight, lightPart);
  light->pins[0] = 1;
  light->pins[1] = 2;
  light->pins[2] = 3;
  light->turnOnVoltage = 2.5;
  ComponentItem* meterPart = document.NewComponent();
  // Makes the meter show the sense branch's current, solution[5] = 0.004, and not a voltage
  // between its pins.
  SetAttribute(meterPart, kAttrIdAmpsOrVolts, "Amps");
  auto* meter = AddRecord<CDisplayRecord>(t, kFamAnimatedMeter, meterPart);
  CPulseSourceRecord sense;
  sense.branch = 5;
  meter->sense[0] = &sense;
  meter->low = -1;
  meter->high = 1;
  ComponentItem* sevenPart = document.NewComponent();
  SetAttribute(sevenPart, kAttrIdOnState, "low");
  auto* seven = AddRecord<CDisplayRecord>(t, kFamSevenSeg, sevenPart);
  for (int i = 0; i < 7; ++i) seven->pins[i] = i + 1;
  ComponentItem* motorPart = document.NewComponent();
  auto* motor = AddRecord<CDisplayRecord>(t, kFamMotor, motorPart);
  motor->pins[0] = 1;
  motor->pins[1] = 2;
  // A motor without a state is left alone, so one is made first; 99 makes the reset of the paint
  // time visible.
  MakeLiveState<MotorState>(motorPart)->lastPaintTime = 99;
  // A bar's old state goes; the new one is filled.
  ComponentItem* barPart = document.NewComponent();
  MakeLiveState<AnalogBarState>(barPart)->value = 42;
  auto* bar = AddRecord<CDisplayRecord>(t, kFamAnalogBar, barPart);
  bar->pins[0] = 2;
  bar->pins[1] = 3;
  bar->high = 20;
  t.RefreshDisplayObjects();

  const auto* lamps = LiveStateOf<TrafficLightState>(lightPart);
  ASSERT_NE(lamps, nullptr);
  EXPECT_EQ(lamps->red, 5);
  EXPECT_EQ(lamps->yellow, 1.5);
  EXPECT_EQ(lamps->threshold, 2.5);
  const auto* shown = LiveStateOf<MeterState>(meterPart);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->value, 0.004);  // the sense branch's current
  EXPECT_EQ(shown->high, 1);
  // Active low: a segment is on when its node is not in state 3.
  const auto* segments = LiveStateOf<SevenSegmentState>(sevenPart);
  ASSERT_NE(segments, nullptr);
  // Segment i watches node i + 1. Nodes 1 to 7 are in states 3, 0, 3, 3, 0, 0, 3, so segments 1, 4
  // and 5 are on.
  const std::uint8_t expected[7] = {0, 1, 0, 0, 1, 1, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(segments->segmentOn[i], expected[i]) << i;
  const auto* turning = LiveStateOf<MotorState>(motorPart);
  EXPECT_EQ(turning->lastPaintTime, 0);
  // Pin voltages subtract: the motor gets 5 - 1.5 = 3.5, and the bar below 1.5 - 0.25 = 1.25.
  EXPECT_EQ(turning->voltage, 3.5);
  EXPECT_EQ(LiveStateOf<AnalogBarState>(barPart)->value, 1.25);
  EXPECT_EQ(LiveStateOf<AnalogBarState>(barPart)->high, 20);
  // The meter's record points at the local sense, which is destroyed before t, so the families are
  // emptied while it still exists.
  for (int family : {kFamTrafficLight, kFamAnimatedMeter, kFamSevenSeg, kFamMotor, kFamAnalogBar})
    t.families[family].DeleteAllDevices();
}

// While a run goes on the painters see only what its thread published:
// a copy of each display part's filled values, which the part's own state
// then takes without losing what the painters keep (a meter's scale).
TEST(engine_run_teardown, PublishedValuesReachThePartsWhileTheRunGoesOn) {
  CCirThread document;
  CThread t;
  t.solution = {0, 5, 1.5};
  ComponentItem* meterPart = document.NewComponent();
  auto* meter = AddRecord<CDisplayRecord>(t, kFamAnimatedMeter, meterPart);
  meter->pins[0] = 1;
  meter->pins[1] = 2;
  meter->high = 10;
  ComponentItem* lightPart = document.NewComponent();
  auto* light = AddRecord<CTrafficLightRecord>(t, kFamTrafficLight, lightPart);
  light->pins[0] = 1;
  light->turnOnVoltage = 2.5;
  ComponentItem* other = document.NewComponent();
  EXPECT_TRUE(HasDisplayParts(t));
  // Made before anything is published; the same view picks up each later publication for this
  // thread.
  PublishedLiveRun view(&t);
  EXPECT_FALSE(view.Holds(*meterPart));  // nothing published yet
  // The second argument is the least gap since the last publication: 0 lets it through, 60000
  // turns down a second one straight away.
  ASSERT_TRUE(PublishLiveValues(t, 0));
  EXPECT_FALSE(PublishLiveValues(t, 60000));  // too soon for another
  EXPECT_TRUE(view.Holds(*meterPart));
  EXPECT_FALSE(view.Holds(*other));
  EXPECT_TRUE(view.HasSolution(*meterPart));
  // The run moves on; the painters keep the published copy.
  t.solution = {0, 9, 0};
  MeterState shown;
  shown.scale = "m";
  ASSERT_TRUE(view.Fill(*meterPart, shown));
  // From the published copy, 5 - 1.5; the solution as it now stands would give 9.
  EXPECT_EQ(shown.value, 3.5);
  EXPECT_EQ(shown.high, 10);
  EXPECT_EQ(shown.scale, "m");
  TrafficLightState lamps;
  ASSERT_TRUE(view.Fill(*lightPart, lamps));
  EXPECT_EQ(lamps.red, 5);
  EXPECT_EQ(lamps.threshold, 2.5);
  // Without a solution the lamps keep what they showed.
  t.solution.clear();
  ASSERT_TRUE(PublishLiveValues(t, 0));
  // 7 was never published, so finding it again shows that Fill wrote neither the earlier 5 nor a
  // zero.
  lamps.red = 7;
  ASSERT_TRUE(view.Fill(*lightPart, lamps));
  EXPECT_EQ(lamps.red, 7);
  // A publishing thread and a reading one meet only under the lock.
  t.solution = {0, 1, 0};
  std::atomic<bool> stop{false};
  // The thread only reads t, whose solution was set before it started. The main thread does not
  // touch t again until the join.
  std::thread run([&] {
    for (int i = 0; i < 200 && !stop; ++i) PublishLiveValues(t, 0);
  });
  for (int i = 0; i < 200; ++i) {
    MeterState read;
    if (view.Fill(*meterPart, read)) {
      // 1 comes from the new solution (1 - 0); 0 is what a read gets before the thread's first
      // publication replaces the one made without a solution.
      EXPECT_TRUE(read.value == 1 || read.value == 0);
    }
  }
  stop = true;
  // Must come before the values are forgotten, or a late publication could bring them back.
  run.join();
  // The run's end drops them.
  ForgetLiveValues(&t);
  EXPECT_FALSE(view.Holds(*meterPart));
  for (int family : {kFamTrafficLight, kFamAnimatedMeter}) t.families[family].DeleteAllDevices();
}

TEST(engine_run_teardown, RelayCoilIsItsMagnitudeWhenBidirectional) {
  CThread t;
  t.solution = {0, 0, -0.02};
  CRelayRecord relay;
  CPulseSourceRecord coil;
  // The coil current is solution[2] = -0.02. Signed, it lies below ion = 0.01 and the relay stays
  // off; as a magnitude, 0.02 exceeds it and the relay pulls in.
  coil.branch = 2;
  relay.sense[0] = &coil;
  relay.ion = 0.01;
  relay.ioff = 0.005;
  RelayState state;
  FillRelayState(state, &relay, t);
  EXPECT_EQ(state.coil, -0.02);
  EXPECT_FALSE(state.Energised());
  relay.bidirectional = 1;
  FillRelayState(state, &relay, t);
  EXPECT_EQ(state.coil, 0.02);
  EXPECT_TRUE(state.Energised());
  // A digital LED whose page the run does not hold keeps its colour.
  CThread digital;
  digital.digitalNodeStates = {0, 3};
  CCirThread pages;
  CDisplayRecord led;
  led.part = pages.NewComponent();
  led.pins[0] = 1;
  DigitalLedState shown;
  shown.color = 0x123456;
  FillDigitalLedState(shown, &led, digital);
  EXPECT_EQ(shown.color, 0x123456u);
  // Without a solution the coil keeps its value; a null device does nothing.
  t.solution.clear();
  state.coil = 7;
  FillRelayState(state, &relay, t);
  EXPECT_EQ(state.coil, 7);
  AnalogBarState bar;
  bar.value = 3;
  // A null device does not preserve the value: the bar drops from 3 to 0, unlike the coil above,
  // which keeps its 7.
  FillAnalogBarState(bar, nullptr, t);
  EXPECT_EQ(bar.value, 0);
}

}  // namespace
}  // namespace orvx
