// The sample-and-hold: its sampling window and breakpoints by hand values,
// periodic and expression-driven sampling, the held value across accepted
// and rejected points, and the source factor.
#include "devices/sample_hold/sample_hold.h"

#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/family_table.h"
#include "engine/devices/source_records.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class SampleHold : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    InstallExprContextLookup();
    StandIn(4, 2);
    t.matrixReady = 1;
    t.sourceFactor = 1;
    t.stopTime = 1e-2;
    t.digitalTimeStep = 1e-11;
    t.options.RELTOL = 1e-3;
    input.push(kOpRealAddress, 0, &in);
    gate.push(kOpRealAddress, 0, &sample);
  }
  void TearDown() override {
    for (CDevice* d = t.families[kFamSampleAndHold].First(); d; d = CDeviceHeader::Next(d))
      for (RecordExpression& e : static_cast<CSampleHoldRecord*>(d)->expressions) e.compiled = nullptr;
    t.FreeBreakpoints();
    DeviceTest::TearDown();
  }
  CSampleHoldRecord* Device(bool withGate) {
    auto* s = Add(kFamSampleAndHold, new CSampleHoldRecord);
    s->node1 = 1;
    s->branch = 2;
    s->period = 1e-3;
    s->precision = 1e-4;
    s->expressions[0].compiled = input.h.get();
    if (withGate) s->expressions[1].compiled = gate.h.get();
    return s;
  }
  double in = 5, sample = 0;
  test::Rpn input, gate;
};

TEST_F(SampleHold, BreakpointsAroundEachInstantUpToTheUnitLimit) {
  CSampleHoldRecord* s = Device(false);
  EXPECT_DOUBLE_EQ(SampleHoldWindow(t, *s), 1.11e-6);
  ASSERT_EQ(SampleAndHoldBreakpoints(t), 0);
  std::vector<std::uint32_t> times;
  for (TimeBreakpoint* b = t.breakpoints.First(); b; b = BreakpointList::Next(b)) times.push_back(b->time);
  ASSERT_EQ(times.size(), 20u);               // 1 ms .. 10 ms; 11 ms is past 1,000,000,010 units
  EXPECT_EQ(times[0], 100000000u - 130000u);  // 1.3 us before 1 ms
  EXPECT_EQ(times[1], 100000000u + 110000u);  // 1.1 us after
  EXPECT_EQ(times[19], 1000000000u + 110000u);
  // A sample expression takes the device off the list.
  t.FreeBreakpoints();
  s->expressions[1].compiled = gate.h.get();
  ASSERT_EQ(SampleAndHoldBreakpoints(t), 0);
  EXPECT_EQ(t.breakpoints.Count(), 0);
}

TEST_F(SampleHold, PeriodicSamplingHoldsBetweenWindowsAndFollowsRejectedPoints) {
  CSampleHoldRecord* s = Device(false);
  t.time = 1e-3 + 1e-6;  // inside the window
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(t.rhs[2], 5);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.end()), (std::vector<double>{1, -1, 1, -1}));
  AcceptSampleAndHold(t.loadContext);
  ClearSampleNowFlags(t.loadContext);
  in = 7;
  t.time = 1.5e-3;  // between windows: held
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(t.rhs[2], 5);
  t.time = 2e-3 - 0.5e-6;
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(s->held, 7);
  RestoreSampleAndHold(t.loadContext);  // the point is rejected
  EXPECT_EQ(s->held, 5);
  // Source stepping scales the output.
  ClearSampleNowFlags(t.loadContext);
  t.time = 1.5e-3;
  t.sourceFactor = 0.5;
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(t.rhs[2], 2.5);
  // A period that is not positive samples every 0.001 tstop, never
  // dividing by 0.
  s->period = 0;
  EXPECT_DOUBLE_EQ(SampleHoldPeriod(t, *s), 1e-5);
}

TEST_F(SampleHold, ASampleExpressionSamplesWheneverItIsNonZero) {
  CSampleHoldRecord* s = Device(true);
  t.time = 1e-3;  // a periodic instant, ignored
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(s->held, 0);
  sample = 1;
  t.time = 1.234e-3;
  ASSERT_EQ(Load(kFamSampleAndHold), 0);
  EXPECT_EQ(s->held, 5);
}

}  // namespace
}  // namespace orvx::testing
