// The lossless transmission line: its stamp table in both forms, the
// impedance floor, the step limit, the history interpolation and a step
// into a matched line against hand values and the reference simulator.
#include "devices/tline/tline.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/analysis/line_histories.h"
#include "engine/devices/source_records.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

class TransmissionLine : public DeviceTest {
 protected:
  void TearDown() override {
    RegisterFamilyOperations(kFamSpiceSource, {});
    DeviceTest::TearDown();
  }
  // pos1 neg1 pos2 neg2 int1 int2, then the two branches.
  CIdealLineRecord* Line(std::vector<int> n, double zo, double td) {
    auto* l = Add(kFamTransmissionLine, new CIdealLineRecord);
    for (int i = 0; i < 4; ++i) l->pins[i] = n[static_cast<std::size_t>(i)];
    l->leftInner = n[4];
    l->rightInner = n[5];
    l->branch = n[6];
    l->branch2 = n[7];
    l->zo = zo;
    l->td = td;
    return l;
  }
};

TEST_F(TransmissionLine, StampTableInBothForms) {
  CIdealLineRecord* l = Line({1, 2, 3, 4, 5, 6, 7, 8}, 50, 1e-6);
  const double gmin = t.options.GMIN, z = 50;
  const double dcForm[30] = {gmin,
                             gmin,
                             -gmin,
                             -gmin,
                             gmin,
                             gmin,
                             -gmin,
                             -gmin,
                             -(1 - gmin) * z,
                             1,
                             -1,
                             1,
                             -1,
                             -(1 - gmin) * z,
                             1,
                             1,
                             -1,
                             -1,
                             1,
                             1 / z,
                             -1 / z,
                             1,
                             1 / z,
                             -1 / z,
                             -1,
                             -1,
                             -1 / z,
                             1 / z,
                             -1 / z,
                             1 / z};
  StandIn(30, 8);
  t.dcForm = 1;
  ASSERT_EQ(Load(kFamTransmissionLine), 0);
  EXPECT_EQ(t.elementCursor, 30u);
  for (int i = 0; i < 30; ++i)
    EXPECT_DOUBLE_EQ(cells[static_cast<std::size_t>(i)], dcForm[i]) << "element " << i + 1;
  EXPECT_EQ(t.rhs[7], 0);

  // Outside the DC form the 16 transient rows, and the sources carry the
  // other port's delayed wave.
  t.dcForm = 0;
  t.time = 1;
  l->delayed1 = 0.25;
  l->delayed2 = -0.5;
  ASSERT_EQ(Load(kFamTransmissionLine), 0);
  EXPECT_EQ(t.elementCursor, 16u);
  const double transient[16] = {1,     -1,     1,  -1, 1,      1 / z, -1 / z, 1,
                                1 / z, -1 / z, -1, -1, -1 / z, 1 / z, -1 / z, 1 / z};
  for (int i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(cells[static_cast<std::size_t>(i)], transient[i]) << "element " << i;
  EXPECT_EQ(t.rhs[7], -0.5);
  EXPECT_EQ(t.rhs[8], 0.25);

  // A ZO below RMIN (here 0) loads RMIN.
  l->zo = 0;
  ASSERT_EQ(Load(kFamTransmissionLine), 0);
  EXPECT_DOUBLE_EQ(cells[5], 1 / t.options.RMIN);
}

TEST_F(TransmissionLine, DelayLimitsTheStepAndMustBePositive) {
  CIdealLineRecord* l = Line({1, 0, 2, 0, 3, 4, 5, 6}, 50, 1e-6);
  t.solution.assign(8, 0.0);
  double maxStep = 1e-3;
  ASSERT_EQ(TransmissionLineStartTransient(t.families[kFamTransmissionLine], &maxStep), 0);
  EXPECT_DOUBLE_EQ(maxStep, 0.5e-6);
  EXPECT_EQ(l->history.size(), 1u);

  EXPECT_EQ(CheckTransmissionLineDelays(t), 0);
  l->td = 0;
  EXPECT_EQ(CheckTransmissionLineDelays(t), kErrAlreadyReported);
  EXPECT_TRUE(Reported(kMsgLineDelayNotPositive));
}

TEST_F(TransmissionLine, InterpolatesTheHistory) {
  CIdealLineRecord* l = Line({1, 0, 2, 0, 3, 4, 5, 6}, 50, 1e-6);
  l->history = {{0, 1, 10}, {1, 3, 30}, {2, 7, 70}};
  const auto at = [&](double time) {
    t.time = time;
    TransmissionLineInterpolateDelayed(t.families[kFamTransmissionLine]);
    return std::vector<double>{l->delayed1, l->delayed2};
  };
  EXPECT_EQ(at(0.5), (std::vector<double>{2, 20}));
  EXPECT_EQ(at(1), (std::vector<double>{3, 30}));
  EXPECT_EQ(at(1.5), (std::vector<double>{5, 50}));
  // At or before the first point, or past the last, nothing changes.
  EXPECT_EQ(at(0), (std::vector<double>{5, 50}));
  EXPECT_EQ(at(3), (std::vector<double>{5, 50}));

  // Two points at the same time give their average; an interval below
  // 1e-50 is held at 1e-50.
  double w1 = 0, w2 = 0;
  InterpolateWaves({1, 3, 30}, {1, 5, 50}, 1, &w1, &w2);
  EXPECT_EQ(w1, 4);
  EXPECT_EQ(w2, 40);
  InterpolateWaves({0, 0, 0}, {1e-60, 1, 1}, 1e-51, &w1, &w2);
  EXPECT_DOUBLE_EQ(w1, 0.1);
}

TEST_F(TransmissionLine, MatchedLineDelaysAStepAndPlacesABreakpoint) {
  SetStampCheck(true);
  RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
  // V1 1 0; R1 1 2 50; T1 2 0 3 0 Z0=50 TD=10n; R2 3 0 50. Internal nodes 4, 5.
  auto* v = Add(kFamSpiceSource, new TestVoltageSource);
  v->node1 = 1;
  R(1, 2, 50);
  R(3, 0, 50);
  CIdealLineRecord* l = Line({2, 0, 3, 0, 4, 5, 0, 0}, 50, 10e-9);
  const double dt = 0.1e-9, stop = 50e-9, rise = 1e-9;
  t.nodeCount = 5;
  t.analysisKind = 0;
  t.stopTime = stop;
  t.digitalTimeStep = stop * 1e-9;
  t.caseStartTime = 0;

  // The operating point in the DC form, then the transient matrix.
  t.operatingPoint = 1;
  t.analysisMode = 1;
  t.dcForm = 1;
  ASSERT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
  // The source's branch is 6, the line's two follow.
  ASSERT_EQ(l->branch, 7);
  ASSERT_EQ(l->branch2, 8);
  t.initMode = 1;
  ASSERT_EQ(t.iter8(50, 0), 0);
  t.operatingPoint = 0;
  t.analysisMode = 2;
  t.dcForm = 0;
  ASSERT_EQ(t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles), 0);
  double maxStep = 1;
  ASSERT_EQ(StartLineHistories(t, &maxStep), 0);
  EXPECT_DOUBLE_EQ(maxStep, 5e-9);
  ASSERT_EQ(AcceptLineTimePoint(t), 0);

  std::vector<double> values = {0};
  t.initMode = 6;
  for (int step = 1; step * dt <= stop + dt / 2; ++step) {
    t.time = step * dt;
    t.dt = dt;
    t.initMode = 6;
    v->value = std::min(t.time / rise, 1.0);
    TransmissionLineInterpolateDelayed(t.families[kFamTransmissionLine]);
    ASSERT_EQ(t.iter8(50, 0), 0) << "step " << step;
    ASSERT_EQ(AcceptLineTimePoint(t), 0);
    values.push_back(t.solution[3]);
  }
  // Nothing arrives before TD; half the step after TD + rise; the history
  // keeps only what the delay needs.
  EXPECT_NEAR(values[99], 0, 1e-12);
  EXPECT_NEAR(values[111], 0.5, 1e-9);
  EXPECT_NEAR(values.back(), 0.5, 1e-9);
  EXPECT_LT(l->history.size(), 200u);
  // The wave bends where the rise starts (while it moves): a breakpoint
  // where that bend reaches port 2, TD later.
  std::uint32_t arrival = 0;
  ASSERT_TRUE(t.TimeToUnits(10e-9, &arrival));
  EXPECT_EQ(t.breakpoints.Times(), std::vector<std::uint32_t>{arrival});

  t.FreeLineHistories();
  EXPECT_TRUE(l->history.empty());

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto points = RunReferenceSimulatorPoints(
      "line\nV1 1 0 PULSE(0 1 0 1n 1n 1 2)\nR1 1 2 50\nT1 2 0 3 0 Z0=50 TD=10n\nR2 3 0 50\n"
      ".tran 0.1n 50n 0 0.1n\n.end\n");
  ASSERT_GT(points.size(), 100u);
  const double worst = WorstInterpolatedDifference(points, values, dt, "v(3)");
  char text[32];
  std::snprintf(text, sizeof text, "%.3g over %zu points", worst, points.size());
  RecordProperty("worst_difference_volts", text);
  EXPECT_LT(worst, 1e-3);
}

}  // namespace
}  // namespace orvx::testing
