// Run statistics: the update formulas of one block against hand values and
// a sampled sine, and the table of a schematic context's transient run.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/run/value_statistics.h"
#include "catalog/component_type.h"
#include "circuit/drawing_item.h"

namespace orvx {
namespace {

// Feeds samples v(t) at t = dt, 2 dt ... n dt through one block.
template <class F>
void Feed(double* block, int kind, bool rms, bool average, bool peak, double dt, int n, F f) {
  double t0 = 0;
  for (int i = 1; i <= n; ++i) {
    const double t = i * dt;
    block[kStatPresent] = f(t);
    UpdateStatisticsBlock(block, kind, rms, average, peak, t, t0);
    t0 = t;
  }
}

TEST(engine_run_statistics, SampledSineGivesItsRmsAverageAndPeak) {
  const double A = 3.0, f = 50.0, pi = std::acos(-1.0);
  double block[5] = {};
  Feed(block, 1, true, true, true, 1e-5, 20000, [&](double t) { return A * std::sin(2 * pi * f * t); });
  EXPECT_NEAR(block[kStatRms], A / std::sqrt(2.0), 1e-3 * A);
  EXPECT_NEAR(block[kStatAverage], 0.0, 1e-3 * A);  // ten whole periods
  EXPECT_NEAR(block[kStatPeak], A, 1e-6);
}

TEST(engine_run_statistics, HandValuesOfTheUpdateFormulas) {
  // v = 2 on (0, 1], v = 4 on (1, 3]: RMS sqrt((4 + 2 * 16) / 3), average
  // by the trapezoid from previous values 0, 2.
  double block[5] = {};
  block[kStatPresent] = 2;
  UpdateStatisticsBlock(block, 1, true, true, true, 1, 0);
  EXPECT_DOUBLE_EQ(block[kStatRms], 2);
  EXPECT_DOUBLE_EQ(block[kStatAverage], 1);  // (2 + 0) / 2 over (0, 1]
  block[kStatPresent] = -4;
  UpdateStatisticsBlock(block, 1, true, true, true, 3, 1);
  EXPECT_DOUBLE_EQ(block[kStatRms], std::sqrt((4 + 2 * 16) / 3.0));
  EXPECT_DOUBLE_EQ(block[kStatAverage], ((-4 + 2) / 2.0 * 2 + 1 * 1) / 3);
  EXPECT_DOUBLE_EQ(block[kStatPeak], -4);
  EXPECT_DOUBLE_EQ(block[kStatPrevious], -4);
  // A tiny value is floored to 1e-50 for the RMS; an exact zero stays zero.
  double tiny[5] = {};
  tiny[kStatPresent] = -1e-60;
  UpdateStatisticsBlock(tiny, 1, true, false, false, 2, 0);
  EXPECT_DOUBLE_EQ(tiny[kStatRms], 1e-50);
}

TEST(engine_run_statistics, OnlyPeakKeepsNoRmsAndZeroStaysZero) {
  double block[5] = {};
  Feed(block, 1, false, false, true, 0.1, 10, [](double t) { return t < 0.55 ? -t : 0.2; });
  EXPECT_EQ(block[kStatRms], 0);
  EXPECT_EQ(block[kStatAverage], 0);
  EXPECT_DOUBLE_EQ(block[kStatPeak], -0.5);
  double zero[5] = {};
  Feed(zero, 1, true, true, true, 0.1, 10, [](double) { return 0.0; });
  EXPECT_EQ(zero[kStatRms], 0);
  EXPECT_EQ(zero[kStatAverage], 0);
  EXPECT_EQ(zero[kStatPeak], 0);
  double kind0[5] = {};
  Feed(kind0, 0, true, true, true, 0.1, 10, [](double) { return 5.0; });
  EXPECT_EQ(kind0[kStatRms], 0) << "an entry of kind 0 keeps no RMS";
  EXPECT_DOUBLE_EQ(kind0[kStatPeak], 5);
}

class StatisticsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The inductor's descriptor as the device layer fills it: its power RMS
    // is its value word times its current's RMS.
    static const FamilyDescriptor inductorFamily{.family = kFamInductor, .name = "Inductor", .powerScaledBlock = 0};
    previous = GetFamilyDescriptor(kFamInductor);
    RecordFamilyDescriptor(inductorFamily);
    doc = NewCTDocument(1);
    ASSERT_NE(doc, nullptr);
    context = GetDocThread(doc);
    // An inductor without a part, coupled to a mutual inductor, is followed.
    inductor = new CInductorRecord();
    inductor->related = inductor;
    inductor->effectiveValue = 0.5;
    context->families[kFamInductor].AddDevice(inductor);
    // A resistor without a part is not.
    resistor = new CResistorRecord();
    context->families[kFamResistor].AddDevice(resistor);
  }
  void TearDown() override {
    FreeStatisticsTable();
    inductor->related = nullptr;
    delete doc;
    if (previous) RecordFamilyDescriptor(*previous);
  }
  const FamilyDescriptor* previous = nullptr;
  CCTDoc* doc = nullptr;
  CThread* context = nullptr;
  CInductorRecord* inductor = nullptr;
  CResistorRecord* resistor = nullptr;
};

// A large circuit pays for the blocks only on the records a run follows:
// building the table gives the inductor its blocks, the resistor none, and
// a run's updates leave the resistor without them.
TEST_F(StatisticsTableTest, OnlyFollowedRecordsGetTheirBlocks) {
  EXPECT_FALSE(inductor->statistics.Allocated());
  doc->statistics.rms = 1;
  context->SetupRunStatistics();
  EXPECT_TRUE(inductor->statistics.Allocated());
  context->time = 1;
  context->UpdateRunStatistics(0);
  EXPECT_FALSE(resistor->statistics.Allocated());
  EXPECT_FALSE(resistor->stateValues.Allocated());
  // A block first reached reads as a record's blocks always started.
  EXPECT_EQ(resistor->statistics[2].peak, 0);
  EXPECT_EQ(resistor->stateValues->own[11], 0);
  EXPECT_TRUE(resistor->stateValues.Allocated());
}

TEST_F(StatisticsTableTest, TableFollowsCurrentAndPowerBlocks) {
  doc->statistics.rms = 1;
  doc->statistics.shown = 3;  // peak is off: deselected
  context->SetupRunStatistics();
  EXPECT_EQ(doc->statistics.shown, 0);
  EXPECT_EQ(doc->statistics.branchVoltageRequest, 1);
  const StatisticsTable& table = RunStatisticsTable();
  ASSERT_EQ(table.Count(), 3);  // the current "I", then the two power blocks
  EXPECT_EQ(table.entries[0].block, &inductor->statistics[3].rms);
  EXPECT_EQ(table.entries[0].kind, 1);
  EXPECT_EQ(table.entries[1].block, &inductor->statistics[0].rms);
  EXPECT_EQ(table.entries[1].kind, 0);
  EXPECT_EQ(table.entries[2].kind, 0);

  inductor->statistics[3].present = 2;
  context->time = 1;
  context->UpdateRunStatistics(0);
  EXPECT_DOUBLE_EQ(inductor->statistics[3].rms, 2);
  // The first block's RMS is the value word times the current's RMS.
  EXPECT_DOUBLE_EQ(inductor->statistics[0].rms, 0.5 * 2);
  context->UpdateRunStatistics(1);
  EXPECT_EQ(inductor->statistics[3].rms, 0);
}

TEST_F(StatisticsTableTest, PartsFollowedByInstanceMarkAndDisplayFlags) {
  const int base = context->CollectStatistics(0);  // the coupled inductor
  auto* resistor = new CResistorRecord();
  context->families[kFamResistor].AddDevice(resistor);
  ComponentItem* part = context->NewComponent();
  ASSERT_NE(part, nullptr);
  resistor->part = part;
  const int macro = context->AddMacroInstance(kRowMacro, "X1", nullptr);
  const int other = context->AddMacroInstance(kRowMacro + 1, "X2", nullptr);
  ASSERT_GT(other, macro);
  struct Case {
    int instance;
    int shown;  // current, power and condition flags set
    bool followed;
  } cases[] = {
      {1, 1, true},       // the top level
      {macro, 1, true},   // an instance marked 22
      {other, 1, false},  // an instance with another mark
      {1, 0, false},      // a part that shows none of its run values
  };
  int followedCount = 0;
  for (const Case& c : cases) {
    part->place.macroInstance = c.instance;
    part->showCurrent = part->showPower = part->showCondition = static_cast<std::uint8_t>(c.shown);
    const int count = context->CollectStatistics(0);
    EXPECT_EQ(count > base, c.followed) << c.instance << " " << c.shown;
    if (c.followed) followedCount = count - base;
  }
  EXPECT_GE(followedCount, 3);  // a current and the two power blocks
  part->showPower = 1;  // one flag shown is enough
  EXPECT_EQ(context->CollectStatistics(0), base + followedCount);
  resistor->part = nullptr;
}

TEST_F(StatisticsTableTest, AllSwitchesOffFreesTheOldTableAndBuildsNone) {
  doc->statistics.peak = 1;
  context->SetupRunStatistics();
  EXPECT_EQ(RunStatisticsTable().Count(), 3);
  doc->statistics.peak = 0;
  context->SetupRunStatistics();
  EXPECT_EQ(RunStatisticsTable().Count(), 0);
  inductor->statistics[3].present = 7;
  context->time = 1;
  context->UpdateRunStatistics(0);  // no switch on: nothing changes
  EXPECT_EQ(inductor->statistics[3].peak, 0);
}

}  // namespace
}  // namespace orvx
