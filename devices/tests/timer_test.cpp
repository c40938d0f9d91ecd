// The timer: events counted once per rise of the input, the count held
// within its limits, the reset input, and the elapsed output in the
// timer's scale.
#include "devices/timer/timer.h"

#include "devices/tests/device_fixture.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class Timer : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    InstallExprContextLookup();
    StandIn(0, 4);
    input.push(kOpRealAddress, 0, &in);
    timer = Add(kFamTimer, new CTimerRecord);
    for (int pin = 0; pin < 4; ++pin) timer->pins[pin] = pin + 1;
    timer->elapsedTime = &elapsed;
    timer->count = &count;
    timer->lastTime = &last;
    timer->expression.compiled = input.h.get();
    timer->elapsedScale = 1;
    timer->increment = 1;
    timer->minimum = 0;
    timer->maximum = 3;
    t.caseStartTime = 0;
    ResetTimers(t.loadContext);
  }
  void TearDown() override {
    timer->expression.compiled = nullptr;
    DeviceTest::TearDown();
  }
  // An accepted point at time `at` with the input at `value`.
  void Accept(double at, double value) {
    t.time = at;
    in = value;
    AcceptTimers(t.loadContext);
  }

  double in = 0;
  test::Rpn input;
  CTimerRecord* timer = nullptr;
  CSpiceSourceRecord elapsed, count, last;
};

TEST_F(Timer, CountsEachRiseOnceWithinItsLimits) {
  Accept(1e-3, 1);
  Accept(2e-3, 1);  // held at 1: no new event
  EXPECT_EQ(count.value, 1);
  EXPECT_EQ(last.value, 1e-3);
  Accept(3e-3, 0.5);  // not low enough to re-arm
  Accept(4e-3, 1);
  EXPECT_EQ(count.value, 1);
  const double rises[][2] = {{5e-3, 0}, {6e-3, 1}, {7e-3, 0}, {8e-3, 0.99999}, {9e-3, 1e-6}, {10e-3, 2}};
  for (const auto& [at, value] : rises) Accept(at, value);
  // Four events in all; the count stops at its maximum.
  EXPECT_EQ(count.value, 3);
  EXPECT_EQ(last.value, 10e-3);
}

TEST_F(Timer, ElapsedOutputInTheTimersScale) {
  timer->elapsedScale = 1e3;
  Accept(2e-3, 1);
  t.time = 2.5e-3;  // a Newton iteration of the next point
  ASSERT_EQ(Load(kFamTimer), 0);
  EXPECT_DOUBLE_EQ(elapsed.value, 0.5);  // milliseconds
}

TEST_F(Timer, ResetInputRestoresTheInitialCount) {
  timer->initial = 2;
  ResetTimers(t.loadContext);
  EXPECT_EQ(count.value, 2);
  Accept(1e-3, 1);
  EXPECT_EQ(count.value, 3);
  t.solution[4] = 1;  // reset pin held high
  Accept(2e-3, 0);
  Accept(3e-3, 1);
  EXPECT_EQ(count.value, 2);
  EXPECT_EQ(elapsed.value, 0);
  // The event's time was still taken: the elapsed output measures from it.
  EXPECT_EQ(last.value, 3e-3);
  t.time = 4e-3;
  ASSERT_EQ(Load(kFamTimer), 0);
  EXPECT_DOUBLE_EQ(elapsed.value, 1e-3);
}

}  // namespace
}  // namespace orvx::testing
