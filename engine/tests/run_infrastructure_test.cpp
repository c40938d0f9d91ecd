// Breakpoint list, temperature list, state layout and junction charge, and
// the DC sweep-end test, on bare contexts and documents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/range_steps.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/run_error_codes.h"

namespace orvx {
namespace {

// Run errors as (number, selected field, selected row).
struct RunError {
  long long code;
  int field;
  int row;
};
std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;

class Plot : public CG2DDoc {
 public:
  std::string field;
  std::vector<RunError> marked;
  bool HasLimitsView() override { return true; }
  bool OpenLimit() override { return true; }
  std::string LimitFieldText(int) override { return field; }
  void SelectLimitField(int placeKind, int fieldType, int row) override {
    marked.push_back({placeKind, fieldType, row});
  }
};

struct Fixture : ::testing::Test {
  ScopedServicesReset services;
  doubles::RecordingReportHost messages;  // headless: questions go to the system box
  Plot plot;
  CThread t;
  void SetUp() override {
    ResetRunKeyboard();
    Services::SetReportHost(&messages);
    SetRunDocument(&plot);
    SetRunErrorSink(RecordCodes);
    g_codes.clear();
    t.runPlotDocument = &plot;
    plot.runContext = &t;
    t.stopTime = 1e-3;
    t.digitalTimeStep = t.stopTime * 1e-9;
    t.startTime = 0;
  }
  void TearDown() override {
    SetRunErrorSink(nullptr);
    SetRunDocument(nullptr);
  }
  int Add(std::uint32_t units, std::uint8_t kind = kBreakAnalog, int id1 = 0, int id2 = 0, int value = 0) {
    return t.AddBreakpoint(units, 0, 0, kind, id1, id2, value);
  }
  std::vector<std::uint32_t> Times() { return t.breakpoints.Times(); }
};

using engine_analysis_breakpoints = Fixture;

TEST_F(engine_analysis_breakpoints, NearbyRequestsMergeAndLimitsHold) {
  Add(1000);
  Add(1010);  // 10 units apart: merged
  Add(1021);  // 11 apart: kept
  Add(1015);  // within 10 of both neighbours
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{1000, 1021}));
  Add(2000000001u);  // beyond the accepted range: ignored
  Add(1500000000u);  // beyond the end, still accepted
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{1000, 1021, 1500000000u}));

  // Requests at the start time are all kept.
  t.caseStartTime = 500 * t.digitalTimeStep;
  Add(500);
  Add(500);
  Add(499);  // before the start: ignored
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{500, 500, 1000, 1021, 1500000000u}));

  // AC, DC and stability runs keep none.
  for (int kind : {1, 2, 5}) {
    t.analysisKind = kind;
    EXPECT_EQ(Add(3000), 0);
  }
  t.analysisKind = kAnalysisTransient;
  EXPECT_EQ(t.breakpoints.Count(), 5);
}

TEST_F(engine_analysis_breakpoints, DigitalEventsUpdateOrSnap) {
  ASSERT_EQ(Add(100, kBreakDigitalEvent, 3, 4, 1), 0);
  ASSERT_EQ(Add(100, kBreakDigitalEvent, 3, 4, 9), 0);  // same time and ids: only the value
  ASSERT_EQ(t.breakpoints.Count(), 1);
  EXPECT_EQ(t.breakpoints.First()->value, 9);

  Add(200);                               // analog
  Add(205, kBreakDigitalEvent, 5, 6, 2);  // snaps to the analog point before it
  Add(295, kBreakDigitalEvent, 7, 8, 3);  // nothing before within 10 ...
  Add(300);                               // (an analog point after it, added later, merges)
  Add(400);
  Add(392, kBreakDigitalEvent, 7, 8, 4);  // ... snaps to the next one
  std::vector<std::pair<std::uint32_t, int>> seen;
  for (TimeBreakpoint* b = t.breakpoints.First(); b; b = BreakpointList::Next(b))
    seen.push_back({b->time, b->breakKind});
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, int>>{
                      {100, 1}, {200, 1}, {200, 1}, {295, 1}, {400, 1}, {400, 1}}));

  // An event near a previous one with the same ids reuses it.
  Add(500, kBreakDigitalEvent, 9, 9, 1);
  Add(505, kBreakDigitalEvent, 9, 9, 2);
  EXPECT_EQ(t.breakpoints.Count(), 7);
  EXPECT_EQ(Times().back(), 500u);
  EXPECT_EQ(static_cast<TimeBreakpoint*>(t.breakpoints.list.tail)->value, 2);
}

TEST_F(engine_analysis_breakpoints, SetupCarriesDelaysOptionTablesAndSources) {
  t.TMAX = 1e-4;  // the largest step
  t.reltolTable = {{2e-4, 1e-3}};
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  // TSTART and the case's start (both 0 here), the table's time, the end.
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{0, 0, 200000000u, kUnitsAtEnd}));

  // Delayed functions: a step of points d later, then a copy of every analog point.
  ASSERT_EQ(t.AddDelayBreakpoints(5e-4), 0);
  std::vector<std::uint32_t> delays;
  for (TimeBreakpoint* b = t.breakpoints.First(); b; b = BreakpointList::Next(b))
    if (b->breakKind == kBreakDelay) delays.push_back(b->time);
  EXPECT_NE(std::find(delays.begin(), delays.end(), 700000000u), delays.end());   // 2e-4 + d
  EXPECT_NE(std::find(delays.begin(), delays.end(), 1500000000u), delays.end());  // TMAX + d
  EXPECT_EQ(std::find(delays.begin(), delays.end(), kUnitsAtEnd), delays.end());  // merged with the end

  // Pulse corners: four corner offsets after two values, then the period.
  t.FreeBreakpoints();
  const double pulse[7] = {0, 1, 1e-5, 2e-5, 3e-5, 4e-5, 1e-4};
  double base = 0;
  std::uint32_t last = 0;
  ASSERT_EQ(t.AddPulseCorners(pulse, &base, 0, 0, &last), 0);
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{10000000, 20000000, 30000000, 40000000}));
  EXPECT_EQ(last, 40000000u);
  EXPECT_DOUBLE_EQ(base, 1e-4);
  base = 1.0;  // far beyond the run: saturates and stops
  t.FreeBreakpoints();
  ASSERT_EQ(t.AddPulseCorners(pulse, &base, 0, 0, &last), 0);
  EXPECT_EQ(last, kUnitsSaturated);
  EXPECT_EQ(t.breakpoints.Count(), 0);

  SourcePointTable table{{-1, 1e-4, 3e-4}, 1, 0};
  t.SetSourcePointTime(table, 0, 5e-4);  // fixed: unchanged
  t.SetSourcePointTime(table, 1, 2e-4);
  ASSERT_EQ(t.AddSourceTimePoints(table), 0);
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{200000000, 300000000}));
  table.noBreakpoints = 1;
  t.FreeBreakpoints();
  ASSERT_EQ(t.AddSourceTimePoints(table), 0);
  EXPECT_EQ(t.breakpoints.Count(), 0);
}

TEST_F(engine_analysis_breakpoints, StateModesCarryTheList) {
  t.stateVariablesMode = kStatesLeave;  // Leave: shifted down by the last end time
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  Add(1200000000u);
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  // Breakpoints before the last end are dropped, the end and the one
  // beyond it move down; then the fixed ones again.
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{0, 0, 0, 200000000u, kUnitsAtEnd}));

  // Retrace: re-inserted past the last end, on the new start time.
  t.FreeBreakpoints();
  t.stateVariablesMode = kStatesRetrace;
  plot.casesFinished = 1;
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  Add(1500000000u);
  Add(900000000u);
  t.caseStartTime = 1e-3;
  t.stopTime = 2e-3;
  t.digitalTimeStep = 2e-12;
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  // Old times move by the new start (0.9e-3 -> 1.9e-3 s, 0.95e9 new units);
  // the old start lands on the last end and is dropped; the new end merges.
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{500000000u, 950000000u, kUnitsAtEnd, 1250000000u}));
}

TEST_F(engine_analysis_breakpoints, DistortionRunsBreakAtEachPeriod) {
  plot.analysisKind = kAnalysisHmDistortion;  // harmonic: the context's fundamental
  plot.distortionPeriods = 5;
  t.distortionFrequency = 4e3;  // 0.25 ms periods
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{0, 0, 250000000u, 500000000u, 750000000u, kUnitsAtEnd}));
  plot.analysisKind = kAnalysisImDistortion;  // intermodulation: the document's frequency
  plot.intermodulationFrequency = 2e3;
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{0, 0, 500000000u, kUnitsAtEnd}));
}

// Registered hooks stay for the whole test program: inert unless armed.
CThread* g_armed = nullptr;
int g_released = 0;
int ArmedSource(TransientContext& context) {
  if (context.loadContext.owner != g_armed) return 0;
  const double pulse[7] = {0, 1, 1e-4, 2e-4, 3e-4, 4e-4, 5e-4};
  double base = 0;
  std::uint32_t last = 0;
  while (last <= kUnitsAtEnd)
    if (int code = context.AddPulseCorners(pulse, &base, 0, 0, &last)) return code;
  return 0;
}
void ArmedRelease(CThread& context) { g_released += &context == g_armed; }

TEST_F(engine_analysis_breakpoints, SourcesAddTheirBreakpointsAndReleaseWithTheList) {
  RegisterBreakpointSource(&ArmedSource);
  RegisterBreakpointRelease(&ArmedRelease);
  g_armed = &t;
  ASSERT_EQ(t.SetupBreakpoints(), 0);
  // Corners every 0.1 ms (the first two periods' corners, then the end).
  EXPECT_EQ(Times(), (std::vector<std::uint32_t>{0, 0, 100000000, 200000000, 300000000, 400000000, 600000000,
                                                 700000000, 800000000, 900000000, kUnitsAtEnd}));
  t.FreeBreakpoints();
  EXPECT_EQ(g_released, 1);
  EXPECT_EQ(t.breakpoints.Count(), 0);
  g_armed = nullptr;
}

TEST_F(engine_analysis_breakpoints, StopAndPendingErrorsEndInsertion) {
  RunKeyboard().stopFlag = 1;
  EXPECT_EQ(Add(10), 15056);
  RunKeyboard().stopFlag = 0;
  plot.pendingRunError = 15040;
  EXPECT_EQ(Add(10), 15040);
  plot.pendingRunError = 0;
  EXPECT_EQ(t.breakpoints.Count(), 0);
}

TEST_F(engine_analysis_breakpoints, ExcessiveSourcePointsAskedOncePerSource) {
  t.stopTime = 10e-3;
  int warned = 0;
  messages.dialogAnswer = 7;  // No
  EXPECT_EQ(t.WarnSourcePoints(1e-9, &warned, "V1"), 15056);
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(t.WarnSourcePoints(1e-9, &warned, "V1"), 0);
  ASSERT_EQ(messages.systemBoxes.size(), 1u);
  int other = 0;
  EXPECT_EQ(t.WarnSourcePoints(1e-7, &other, "V2"), 0);  // 1e5 points: no question
  plot.monteCarloRun = 1;
  EXPECT_EQ(t.WarnSourcePoints(1e-9, &other, "V2"), 0);
  EXPECT_EQ(messages.systemBoxes.size(), 1u);
}

TEST_F(engine_analysis_breakpoints, UnitConversionSaturates) {
  std::uint32_t u = 0;
  EXPECT_TRUE(t.TimeToUnits(0.5e-3, &u));
  EXPECT_EQ(u, 500000000u);
  EXPECT_FALSE(t.TimeToUnits(1.5e-3, &u));
  EXPECT_EQ(u, 1500000000u);
  EXPECT_FALSE(t.TimeToUnits(1.0, &u));
  EXPECT_EQ(u, kUnitsSaturated);
  EXPECT_FALSE(t.TimeToUnits(-1e-3, &u));
  EXPECT_EQ(u, 0u);
}

// ---- temperature list
using engine_analysis_temperatures = Fixture;

std::vector<double> Parse(Plot& plot, CThread& t, const char* field, int mode, int* code) {
  plot.field = field;
  plot.temperatures.mode = mode;
  *code = plot.ParseTempList(&t, 0);
  plot.ResetTemperatureIndex();
  std::vector<double> taken;
  while (plot.HasMoreTemperatures()) {
    plot.NextTemperature();
    taken.push_back(plot.temperatures.current);
  }
  return taken;
}

TEST_F(engine_analysis_temperatures, RangesAndLists) {
  struct Case {
    const char* field;
    int mode;
    std::vector<double> values;
  };
  for (const Case& c : {Case{"25", 0, {25}}, Case{"100,0,25", 0, {0, 25, 50, 75, 100}},
                        Case{"100,0", 0, {0, 100}}, Case{"0,100,25", 0, {100, 75, 50, 25, 0}},
                        Case{"1000,10,10", 2, {10, 100, 1000}}, Case{"27, 50, 15", 1, {27, 50, 15}}}) {
    int code = -1;
    EXPECT_EQ(Parse(plot, t, c.field, c.mode, &code), c.values) << c.field;
    EXPECT_EQ(code, 0) << c.field;
  }
  EXPECT_EQ(plot.temperatures.severalTemperatures, 1);
  EXPECT_EQ(plot.GetTempListMode(), 1);
  EXPECT_EQ(plot.GetTempText(3), "27");
}

TEST_F(engine_analysis_temperatures, RefusedValues) {
  struct Case {
    const char* field;
    int mode;
    long long shown;
  };
  for (const Case& c : {Case{"1000,10,1", 2, 13586}, Case{"-300", 0, 13588}, Case{"-273.15", 1, 13588},
                        Case{"10,-10,2", 2, 13585}, Case{"10,0,10", 2, 13587}}) {
    g_codes.clear();
    plot.firstErrorShown = 0;
    plot.marked.clear();
    int code = 0;
    Parse(plot, t, c.field, c.mode, &code);
    EXPECT_EQ(code, 15055) << c.field;
    EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), c.shown), g_codes.end()) << c.field;
    ASSERT_EQ(plot.marked.size(), 1u) << c.field;
    EXPECT_EQ(plot.marked[0].field, 0);  // the temperature field
    EXPECT_EQ(plot.marked[0].row, -1);
  }
  // A linear zero step between different ends.
  EXPECT_EQ(plot.BuildRangeValues(0, 10, 0, 0), 13281);

  // An empty list is refused rather than left for the case loops.
  plot.firstErrorShown = 0;
  int code = 0;
  for (int mode : {0, 1}) {
    plot.firstErrorShown = 0;
    EXPECT_TRUE(Parse(plot, t, " ", mode, &code).empty());
    EXPECT_EQ(code, 15055);
  }

  // An optimizer run takes one temperature only.
  plot.optimizerRun = 1;
  Parse(plot, t, "0,50", 1, &code);
  EXPECT_EQ(code, 15055);
  ASSERT_EQ(messages.systemBoxes.size(), 1u);
  EXPECT_EQ(Parse(plot, t, "50", 1, &code), std::vector<double>{50});
  EXPECT_EQ(code, 0);
}

// ---- state layout and junction charge
TEST(engine_analysis_states, LayoutFollowsTheFamilyOrder) {
  CThread t;
  CDevice c1, c2, l1;
  t.families[kFamCapacitor].AddDevice(&c1);
  t.families[kFamCapacitor].AddDevice(&c2);
  t.families[kFamInductor].AddDevice(&l1);
  ASSERT_EQ(t.LayoutStates(), 0);
  EXPECT_EQ(l1.firstState, 0);
  EXPECT_EQ(c1.firstState, 4);
  EXPECT_EQ(c2.firstState, 8);
  EXPECT_EQ(t.stateCount, 3);
  EXPECT_EQ(t.state.size(), 12u);
  EXPECT_EQ(t.families[kFamCapacitor].firstState, 12 - 8);
  for (CDevice* d : {&c1, &c2}) t.families[kFamCapacitor].RemoveDevice(d);
  t.families[kFamInductor].RemoveDevice(&l1);

  ASSERT_EQ(t.LayoutStates(), 0);
  EXPECT_EQ(t.stateCount, 0);
  EXPECT_TRUE(t.state.empty() && t.stateDerivative.empty());

  const std::vector<std::pair<int, int>> table = {
      {kFamInductor, 1}, {kFamDiode, 1},     {kFamJfet, 2},     {kFamGaAsFet, 3},  {kFamBipolar, 7},
      {kFamMosfet, 7},   {kFamBsim1, 7},     {kFamBsim2, 7},    {kFamBsim3, 7},    {kFamBsim4, 9},
      {kFamEkv, 5},      {kFamIgbt, 6},      {kFamMextram, 10}, {kFamModella, 10}, {kFamMos11, 5},
      {kFamMos20, 5},    {kFamMos31, 6},     {kFamMos40, 6},    {kFamPsp, 7},      {kFamPspNqs, 16},
      {kFamJuncap4, 1},  {kFamJuncap200, 1}, {kFamCapacitor, 1}};
  for (auto [family, states] : table) EXPECT_EQ(StatesPerDevice(family), states) << family;
  EXPECT_EQ(StatesPerDevice(kFamResistor), 0);
}

TEST(engine_analysis_states, JunctionCharge) {
  CThread t;
  t.ResizeStates(2);
  const double table[5] = {0.5, 0, 2.0, 3.0, 4.0};  // threshold, -, f1, f2, f3
  const double PB = 0.8, CJ = 1e-12;
  double c = 0;
  // Depletion below the threshold, M = 0.5.
  t.JunctionCharge(table, 0, 2, 4, 0.3, PB, 0.5, 0, 0, CJ, 0, &c);
  EXPECT_NEAR(c, CJ / std::sqrt(1 - 0.3 / PB), 1e-24);
  EXPECT_NEAR(t.state[4], 2 * PB * CJ * (1 - std::sqrt(1 - 0.3 / PB)), 1e-24);
  // Diffusion adds TT x gd and TT x Id.
  t.JunctionCharge(table, 0, 2, 4, 0.3, PB, 0, 1e-9, 1e-3, CJ, 0.04, &c);
  EXPECT_NEAR(c, 1e-9 * 0.04 + CJ, 1e-24);
  EXPECT_NEAR(t.state[4], 1e-9 * 1e-3 + 0.3 * CJ, 1e-24);
  // At and above the threshold the extension coefficients take over.
  t.JunctionCharge(table, 0, 2, 0, 0.6, PB, 0.5, 0, 0, CJ, 0, &c);
  EXPECT_NEAR(c, CJ * 3.0 * 0.6 + CJ * 2.0, 1e-24);
  EXPECT_NEAR(t.state[0], (0.5 * CJ * 3.0 * 0.6 + CJ * 2.0) * 0.6 + CJ * 4.0, 1e-24);
  // A reverse bias far beyond PB and a threshold above it: a is floored.
  const double high[5] = {10, 0, 0, 0, 0};
  t.JunctionCharge(high, 0, 2, 0, 5.0, PB, 0.5, 0, 0, CJ, 0, &c);
  EXPECT_NEAR(c, CJ / std::sqrt(1e-100), 1e-3);
  // M = 1: the charge stays finite.
  t.JunctionCharge(table, 0, 2, 0, 0.3, PB, 1, 0, 0, CJ, 0, &c);
  EXPECT_NEAR(t.state[0], -PB * CJ * std::log(1 - 0.3 / PB), 1e-24);
  // At zero bias, for every grading, the capacitance is exactly CJ and the
  // charge exactly zero.
  for (const double M : {0.0, 0.33, 0.5, 1.0, 2.5}) {
    t.state[0] = 1;
    t.JunctionCharge(table, 0, 2, 0, 0.0, PB, M, 0, 0, CJ, 0, &c);
    EXPECT_EQ(c, CJ) << M;
    EXPECT_EQ(t.state[0], 0) << M;
  }
}

// ---- DC sweep
using engine_analysis_dc_sweep = Fixture;

TEST_F(engine_analysis_dc_sweep, SweepEndTests) {
  plot.sweepMethod[0] = kSweepLinear;
  plot.sweepStart[0] = 0;
  plot.sweepEnd[0] = 1;
  plot.sweepStep[0] = 0.1;
  double a = 0;
  int points = 1;
  while (plot.SweepHasMorePoints(&t, 0, a)) {
    a += 0.1;
    ++points;
  }
  EXPECT_EQ(points, 11);
  EXPECT_NEAR(a, 1, 1e-5);
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 1 - 1e-6), 0);  // within the tolerance

  // A descending linear sweep (negative step) stops at its end too.
  plot.sweepStart[0] = 1;
  plot.sweepEnd[0] = 0;
  plot.sweepStep[0] = -0.1;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 1e-6), 0);
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0.1), 1);

  plot.sweepMethod[1] = kSweepLog;
  plot.sweepStart[1] = 10;
  plot.sweepEnd[1] = 1;
  plot.sweepStep[1] = 0.5;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 1, 1.5), 1);
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 1, 1.00005), 0);
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 1, 0.99), 0);

  // Both values 0: only the direction decides.
  plot.sweepMethod[0] = kSweepLinear;
  plot.sweepStart[0] = -1;
  plot.sweepEnd[0] = 0;
  plot.sweepStep[0] = 1e9;
  plot.sweepStart[0] = 1;  // falling towards 0
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 0);
  plot.sweepStart[0] = -1;
  plot.sweepEnd[0] = 1e-300;  // m above 0: the tolerance ends the sweep
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 0);
  plot.sweepEnd[0] = 0;  // m = 0: only the direction decides
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 0);
}

TEST_F(engine_analysis_dc_sweep, ListsAndLogRanges) {
  const double values[3] = {1, 2, 3};
  plot.sweepMethod[0] = plot.sweepMethod[1] = kSweepList;
  ASSERT_TRUE(plot.SetListValues(0, values, 3));
  ASSERT_TRUE(plot.SetListValues(1, values, 2));
  t.dcListPosition = 2;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 1);
  t.dcListPosition = 3;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 0);
  plot.listPosition2 = 2;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 1, 0), 0);
  plot.sweepMethod[0] = 7;
  EXPECT_EQ(plot.SweepHasMorePoints(&t, 0, 0), 1);

  struct Case {
    int variable;
    double start, end, step;
    long long code;
    int row;
  };
  for (const Case& c : {Case{0, 1, 10, 1, 13586, 2}, Case{1, 0, 10, 2, 13587, 0},
                        Case{0, -1, 10, 2, 13585, 2}, Case{1, 1, 10, -2, 13586, 0}}) {
    plot.sweepMethod[c.variable] = kSweepLog;
    plot.sweepStart[c.variable] = c.start;
    plot.sweepEnd[c.variable] = c.end;
    plot.sweepStep[c.variable] = c.step;
    g_codes.clear();
    plot.marked.clear();
    plot.firstErrorShown = 0;
    EXPECT_EQ(plot.CheckLogSweepRange(&t, c.variable), 15055);
    EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), c.code), g_codes.end());
    ASSERT_EQ(plot.marked.size(), 1u);
    EXPECT_EQ(plot.marked[0].code, 1);  // section
    EXPECT_EQ(plot.marked[0].row, c.row);
  }
  plot.sweepStart[0] = 1;
  plot.sweepStep[0] = 10;
  EXPECT_EQ(plot.CheckLogSweepRange(&t, 0), 0);
  plot.sweepMethod[0] = kSweepLinear;
  plot.sweepStep[0] = 1;
  EXPECT_EQ(plot.CheckLogSweepRange(&t, 0), 0);
}

TEST(engine_analysis_range_steps, CountsAndSteps) {
  EXPECT_DOUBLE_EQ(AdjustStep(100, 0, 25, false), -25);
  EXPECT_DOUBLE_EQ(AdjustStep(3, 0, -0.5, false), -0.5);  // a falling sweep's own negative step
  EXPECT_DOUBLE_EQ(AdjustStep(0, 3, -0.5, false), 0.5);
  EXPECT_DOUBLE_EQ(AdjustStep(0, 1, 5, false), 1);
  EXPECT_DOUBLE_EQ(AdjustStep(1000, 10, 10, true), 0.1);
  EXPECT_DOUBLE_EQ(AdjustStep(10, 1000, 0.1, true), 10);
  EXPECT_EQ(StepCountLinear(0, 1, 0.1), 11);
  EXPECT_EQ(StepCountLinear(0, 1, 0.3), 5);  // 0, .3, .6, .9, then the end
  EXPECT_EQ(StepCountLinear(5, 5, 0), 1);
  EXPECT_EQ(StepCountLog(1, 1000, 10), 4);
  EXPECT_EQ(StepCountLinear(0, 1e9, 1), kMaxRangeValues);
}

}  // namespace
}  // namespace orvx
