// The lossless transmission line: its stamp table in both forms, the
// impedance floor, the step limit, the history interpolation and a step
// into a matched line against hand values and the reference simulator.
#include "devices/tline/tline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/devices/modes.h"
#include "engine/devices/source_records.h"
#include "engine/gen/lines.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"
#include "engine/tests/text_limits_doc.h"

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
  EXPECT_TRUE(Reported(kMsgLineDelayTooSmall));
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

// V1 1 0 (a 1 V step rising in 1 ns); R1 1 2 source; T1 2 0 3 0 Z0=50
// TD=10n; R2 3 0 load. Internal nodes 4, 5. Fixed steps of 0.1 ns from the
// operating point; v(3) at every point.
class LineStep : public TransmissionLine {
 protected:
  static constexpr double kStep = 0.1e-9;
  std::vector<double> Run(double source, double load, double stop) {
    SetStampCheck(true);
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    auto* v = Add(kFamSpiceSource, new TestVoltageSource);
    v->node1 = 1;
    R(1, 2, source);
    R(3, 0, load);
    line = Line({2, 0, 3, 0, 4, 5, 0, 0}, 50, 10e-9);
    t.nodeCount = 5;
    t.analysisKind = kAnalysisTransient;
    t.stopTime = stop;
    t.digitalTimeStep = stop * 1e-9;
    t.caseStartTime = 0;

    // The operating point in the DC form, then the transient matrix.
    t.operatingPoint = 1;
    t.analysisMode = kModeDc;
    t.dcForm = 1;
    EXPECT_EQ(t.SetUp(1, &t.dcMatrix[0], &t.elementHandles), 0);
    // The source's branch is 6, the line's two follow.
    EXPECT_EQ(line->branch, 7);
    EXPECT_EQ(line->branch2, 8);
    t.initMode = kInitFloat;
    if (t.iter8(50, 0) != 0) return {};
    t.operatingPoint = 0;
    t.analysisMode = kModeTransient;
    t.dcForm = 0;
    if (t.SetUp(0, &t.transientMatrix[0], &t.transientElementHandles) != 0) return {};
    maxStep = 1;
    if (StartLineHistories(t, &maxStep) != 0 || AcceptLineTimePoint(t) != 0) return {};
    std::vector<double> values = {0};
    for (int step = 1; step * kStep <= stop + kStep / 2; ++step) {
      t.time = step * kStep;
      t.dt = kStep;
      t.initMode = kInitPredict;
      v->value = std::min(t.time / 1e-9, 1.0);
      TransmissionLineInterpolateDelayed(t.families[kFamTransmissionLine]);
      if (t.iter8(50, 0) != 0 || AcceptLineTimePoint(t) != 0) {
        ADD_FAILURE() << "step " << step;
        return {};
      }
      values.push_back(t.solution[3]);
    }
    return values;
  }
  // The reference on the same circuit; the largest difference of v(3).
  double Compare(double source, double load, double stop, const std::vector<double>& values) {
    char deck[300];
    std::snprintf(deck, sizeof deck,
                  "line\nV1 1 0 PULSE(0 1 0 1n 1n 1 2)\nR1 1 2 %g\nT1 2 0 3 0 Z0=50 TD=10n\nR2 3 0 %g\n"
                  ".tran 0.1n %g 0 0.1n\n.end\n",
                  source, load, stop);
    const auto points = RunReferenceSimulatorPoints(deck);
    if (points.size() < 100) {
      ADD_FAILURE() << "the reference gave " << points.size() << " points";
      return 1e30;
    }
    const double worst = WorstInterpolatedDifference(points, values, kStep, "v(3)");
    char text[48];
    std::snprintf(text, sizeof text, "%.3g over %zu points", worst, points.size());
    RecordProperty("worst_difference_volts", text);
    return worst;
  }
  CIdealLineRecord* line = nullptr;
  double maxStep = 0;
};

TEST_F(LineStep, MatchedLineDelaysAStepAndPlacesABreakpoint) {
  const std::vector<double> values = Run(50, 50, 50e-9);
  ASSERT_EQ(values.size(), 501u);
  EXPECT_DOUBLE_EQ(maxStep, 5e-9);
  // Nothing arrives before TD; half the step after TD + rise; the history
  // keeps only what the delay needs.
  EXPECT_NEAR(values[99], 0, 1e-12);
  EXPECT_NEAR(values[111], 0.5, 1e-9);
  EXPECT_NEAR(values.back(), 0.5, 1e-9);
  EXPECT_LT(line->history.size(), 200u);
  // The wave bends where the rise starts (while it moves): a breakpoint
  // where that bend reaches port 2, TD later.
  std::uint32_t arrival = 0;
  ASSERT_TRUE(t.TimeToUnits(10e-9, &arrival));
  EXPECT_EQ(t.breakpoints.Times(), std::vector<std::uint32_t>{arrival});
  t.FreeLineHistories();
  EXPECT_TRUE(line->history.empty());

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(Compare(50, 50, 50e-9, values), 1e-6);
}

TEST_F(LineStep, MismatchedEndsReflect) {
  // Source 25 ohm, load 150 ohm: the wave bounces between the ends. By
  // hand: 2/3 V is launched; the load reflects 1/2 and the source -1/3, so
  // the load sees 2/3 * 3/2 = 1 V after TD, 1 - 1/9 * 3/2 = 5/6 V after
  // 3 TD and 5/6 + 1/54 * 3/2 = 31/36 V after 5 TD (toward 150/175).
  const std::vector<double> values = Run(25, 150, 100e-9);
  ASSERT_EQ(values.size(), 1001u);
  EXPECT_NEAR(values[150], 1.0, 1e-9);
  EXPECT_NEAR(values[350], 5.0 / 6, 1e-9);
  EXPECT_NEAR(values[550], 31.0 / 36, 1e-9);
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(Compare(25, 150, 100e-9, values), 1e-6);
}

// The matched line of LineStep run by the transient driver itself.
struct LinePoint {
  double time, v3;
};
std::vector<LinePoint> g_linePoints;
CThread* g_lineContext = nullptr;
TestVoltageSource* g_lineSource = nullptr;

TEST_F(TransmissionLine, TransientRunCarriesTheWaveAndBoundsTheStep) {
  SetStampCheck(true);
  RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
  auto* v = Add(kFamSpiceSource, new TestVoltageSource);
  v->node1 = 1;
  R(1, 2, 50);
  R(3, 0, 50);
  CIdealLineRecord* line = Line({2, 0, 3, 0, 4, 5, 0, 0}, 50, 10e-9);
  t.nodeCount = 5;
  t.analysisKind = kAnalysisTransient;
  g_lineContext = &t;
  g_lineSource = v;
  const TransientHooks saved = TranHooks();
  TranHooks().runContext = [](CG2DDoc&, int index) { return index == 0 ? g_lineContext : nullptr; };
  TranHooks().plotDataPoint = [](CThread& c) { g_linePoints.push_back({c.time, c.solution[3]}); };
  // A 1 V step rising in 1 ns; the lines take their delayed waves at T.
  TranHooks().updateSourceValues = [](TransientContext& c) {
    g_lineSource->value = std::min(c.time / 1e-9, 1.0);
    TransmissionLineInterpolateDelayed(c.families[kFamTransmissionLine]);
    return 0;
  };
  TextLimitsDoc doc;
  // Fine print grid (0.1 ns): the wave arrives TD later at half its height.
  doc.fields = {{0, "50n"}, {2, "501"}, {3, "27"}};
  g_linePoints.clear();
  const int fine = Transient(doc);
  const std::vector<LinePoint> finePoints = g_linePoints;
  const bool freed = line->history.empty();
  // Coarse print grid: the step is bounded by half the delay.
  doc.fields = {{0, "1u"}, {2, "3"}, {3, "27"}};
  g_linePoints.clear();
  const int coarse = Transient(doc);
  TranHooks() = saved;
  t.runPlotDocument = nullptr;
  t.FreeBreakpoints();

  ASSERT_EQ(fine, 0);
  EXPECT_TRUE(freed);  // state mode 0 frees the histories after the case
  ASSERT_GE(finePoints.size(), 500u);
  EXPECT_DOUBLE_EQ(finePoints.back().time, 50e-9);
  for (const LinePoint& p : finePoints) {
    const double expected = 0.5 * std::clamp((p.time - 10e-9) / 1e-9, 0.0, 1.0);
    if (p.time < 9.9e-9 || p.time > 11.2e-9 || (p.time > 10.15e-9 && p.time < 10.85e-9)) {
      EXPECT_NEAR(p.v3, expected, 1e-9) << p.time;
    }
  }
  ASSERT_EQ(coarse, 0);
  ASSERT_GE(g_linePoints.size(), 200u);
  for (std::size_t i = 1; i < g_linePoints.size(); ++i)
    EXPECT_LE(g_linePoints[i].time - g_linePoints[i - 1].time, 5e-9 * (1 + 1e-9)) << i;
  EXPECT_NEAR(g_linePoints.back().v3, 0.5, 1e-9);
}

}  // namespace
}  // namespace orvx::testing
