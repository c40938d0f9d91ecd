#include "core/demo/demo_state.h"

#include <gtest/gtest.h>

#include "core/report/report_message.h"
#include "core/services/services.h"

namespace orvx {
namespace {

struct RecordingHooks : IDemoPlayerHooks {
  int errorStops = 0, unhooks = 0;
  void DemoErrorStop() override { ++errorStops; }
  void RemoveHooks() override { ++unhooks; }
};

class DemoState : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDemoPlayerHooks(&hooks);
    DemoPlayer().running = 0;
    DemoPlayer().busyCounter = 0;
    DemoPlayer().stopRequested = 0;
    DemoPlayer().tickInProgress = 0;
  }
  void TearDown() override {
    SetDemoPlayerHooks(nullptr);
    DemoPlayer().running = 0;
    DemoPlayer().busyCounter = 0;
    DemoPlayer().stopRequested = 0;
  }
  RecordingHooks hooks;
};

TEST_F(DemoState, UnbalancedLeaveStopsOnlyARunningDemonstration) {
  EnterDemoBusy();
  LeaveDemoBusy();
  LeaveDemoBusy();  // no demonstration: the counter just goes negative
  EXPECT_EQ(DemoPlayer().busyCounter, -1);
  EXPECT_EQ(hooks.errorStops, 0);

  DemoPlayer().busyCounter = 0;
  DemoPlayer().running = 1;
  DemoPlayer().tickInProgress = 1;  // inside a playback tick: never stopped from here
  LeaveDemoBusy();
  EXPECT_EQ(hooks.errorStops, 0);
  DemoPlayer().tickInProgress = 0;
  DemoPlayer().busyCounter = 0;
  EnterDemoBusy();
  LeaveDemoBusy();  // a balanced pair
  EXPECT_EQ(hooks.errorStops, 0);
  LeaveDemoBusy();
  EXPECT_EQ(hooks.errorStops, 1);
}

TEST_F(DemoState, MessageRoutineSeesThePlayerByDefault) {
  ScopedServicesReset reset;
  EXPECT_FALSE(Services::ReportHost().DemoRunning());
  DemoPlayer().running = 1;
  EXPECT_TRUE(Services::ReportHost().DemoRunning());
  Services::ReportHost().NotifyDemoError();
  EXPECT_EQ(DemoPlayer().stopRequested, 1);
  UnhookDemo();
  EXPECT_EQ(hooks.unhooks, 1);
}

TEST_F(DemoState, EffectiveFlagsTakeThePlayedModifiersDuringADemonstration) {
  EXPECT_EQ(EffectiveFlags(0x4 | 0x1, 0xC), 0x4u);  // Shift kept, the button bit masked off
  DemoPlayer().running = 1;
  DemoPlayer().keyFlags = 0x8;
  EXPECT_EQ(EffectiveFlags(0x4, 0xC), 0x8u);  // the real Shift gives way to the played Ctrl
  EXPECT_EQ(EffectiveFlags(0x4, 0x4), 0u);
  DemoPlayer().keyFlags = 0;
}

}  // namespace
}  // namespace orvx
