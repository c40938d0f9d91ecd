// The install's list of family descriptors: each names its own family,
// no two take the same preparation step, and what the engine reads from
// its tables is what the descriptor holds.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "devices/common/preparation.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"

namespace orvx::testing {
namespace {

TEST(FamilyDescriptors, EachNamesItsFamilyAndFillsTheEngineTables) {
  InstallDeviceFamilies();
  int registered = 0;
  for (int family = 0; family < kFamilyCount; ++family) {
    const FamilyDescriptor* d = GetFamilyDescriptor(family);
    if (!d) continue;
    ++registered;
    SCOPED_TRACE(family);
    EXPECT_EQ(d->family, family);
    ASSERT_NE(d->name, nullptr);
    EXPECT_EQ(std::string(d->name), GetFamilyInfo(family).displayName);
    const FamilyOperations& ops = GetFamilyOperations(family);
    EXPECT_EQ(ops.exchangeStates, d->header.exchangeStates);
    EXPECT_EQ(ops.declareNodeLinks, d->header.declareNodeLinks);
    EXPECT_EQ(ops.loadDevices, d->header.loadDevices);
    EXPECT_EQ(ops.setupDevices, d->header.setupDevices);
    if (d->acStamp) {
      EXPECT_EQ(GetACRoutine(family), d->acStamp);
    }
    if (d->truncation) {
      EXPECT_EQ(SolveHooks().familyTruncation[family], d->truncation);
    }
    if (d->historyShift) {
      EXPECT_EQ(SolveHooks().familyHistoryShift[family], d->historyShift);
    }
  }
  EXPECT_GT(registered, 0);
  EXPECT_EQ(GetFamilyDescriptor(-1), nullptr);
  EXPECT_EQ(GetFamilyDescriptor(kFamilyCount), nullptr);
}

// Two families filling one step would leave only the later one's work.
TEST(FamilyDescriptors, NoTwoFamiliesTakeOneStep) {
  InstallDeviceFamilies();
  std::set<int> checks, temperatures;
  for (int family = 0; family < kFamilyCount; ++family) {
    const FamilyDescriptor* d = GetFamilyDescriptor(family);
    if (!d) continue;
    for (const FamilyCheckStep& s : d->modelChecks)
      EXPECT_TRUE(checks.insert(static_cast<int>(s.step)).second) << "check step " << static_cast<int>(s.step);
    for (const FamilyTemperatureStep& s : d->temperatureUpdates)
      EXPECT_TRUE(temperatures.insert(static_cast<int>(s.step)).second)
          << "temperature step " << static_cast<int>(s.step);
  }
}

// The run's end refreshes a display object as its family's descriptor says:
// a traffic light or bar is made again, a motor turns back to rest, the
// other displays take the values in place; no other family has objects.
TEST(FamilyDescriptors, DisplayFamiliesSayHowTheirObjectsAreRefreshed) {
  InstallDeviceFamilies();
  const std::map<int, DisplayRefresh> displays = {
      {kFamTrafficLight, DisplayRefresh::MakeAgain}, {kFamAnalogBar, DisplayRefresh::MakeAgain},
      {kFamMotor, DisplayRefresh::ResetAngle},       {kFamAnimatedMeter, DisplayRefresh::Update},
      {kFamAnalogLed, DisplayRefresh::Update},       {kFamLed, DisplayRefresh::Update},
      {kFamSevenSeg, DisplayRefresh::Update},
  };
  for (int family = 0; family < kFamilyCount; ++family) {
    const FamilyDescriptor* d = GetFamilyDescriptor(family);
    const auto expected = displays.find(family);
    if (expected == displays.end()) {
      if (d) {
        EXPECT_EQ(d->displayRefresh, DisplayRefresh::None) << family;
      }
      continue;
    }
    ASSERT_NE(d, nullptr) << family;
    EXPECT_EQ(d->displayRefresh, expected->second) << family;
  }
}

}  // namespace
}  // namespace orvx::testing
