// Whole circuits of the resistor, capacitor and op-amp families solved by
// the engine and compared with hand values and with the reference
// simulator on the same decks (the voltage source is the solve tests'
// stand-in: its family belongs to the sources).
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "devices/opamp/opamp.h"
#include "devices/tests/device_fixture.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

class Circuits : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    SetStampCheck(true);
    RegisterFamilyOperations(kFamSpiceSource, {nullptr, nullptr, SourceLoad, SourceSetup});
    t.options.CHGTOL = 1e-14;
    t.options.TRTOL = 7;
    t.options.PIVREL = 1e-3;
    t.options.PIVTOL = 1e-13;
    t.options.DIGERRDEFAULT = 20;
  }
  void TearDown() override {
    RegisterFamilyOperations(kFamSpiceSource, {});
    DeviceTest::TearDown();
  }
  TestVoltageSource* V(int a, int b, double value) {
    auto* v = Add(kFamSpiceSource, new TestVoltageSource);
    v->node1 = a;
    v->node2 = b;
    v->value = value;
    return v;
  }
  int OperatingPoint(int nodes) {
    t.nodeCount = nodes;
    t.operatingPoint = 1;
    t.analysisMode = 1;
    t.dcForm = 1;
    if (const int code = t.SetUp(1, &t.dcMatrix[0], &t.elementHandles)) return code;
    t.initMode = 1;
    return t.iter8(100, 0);
  }
  double Node(int n) const { return t.solution[static_cast<std::size_t>(n)]; }
};

TEST_F(Circuits, ResistorNetworkAtTemperature) {
  V(1, 0, 10);
  R(1, 2, 1e3);
  R(2, 0, 2e3);
  CResistorRecord* r3 = R(2, 3, 3e3);
  R(3, 0, 4e3);
  r3->instance.tc1 = 0.01;
  r3->instance.tc1Given = 1;
  double T = 77;
  ASSERT_EQ(t.tmpupd(&T), 0);
  ASSERT_EQ(OperatingPoint(3), 0);
  // By hand: R3 is 3k * 1.5 = 4.5k at 77 degrees.
  const double right = 4.5e3 + 4e3, parallel = 2e3 * right / (2e3 + right);
  const double v2 = 10 * parallel / (1e3 + parallel);
  EXPECT_NEAR(Node(2), v2, 1e-9);
  EXPECT_NEAR(Node(3), v2 * 4e3 / right, 1e-9);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto ref = RunReferenceSimulator(
      "network\nV1 1 0 10\nR1 1 2 1k\nR2 2 0 2k\nR3 2 3 3k tc1=0.01\nR4 3 0 4k\n.options tnom=27\n.temp 77\n"
      ".op\n.end\n");
  ASSERT_TRUE(ref.count("v(2)") && ref.count("v(3)"));
  RecordProperty("difference_v2", Text(Node(2) - ref.at("v(2)")));
  RecordProperty("difference_v3", Text(Node(3) - ref.at("v(3)")));
  EXPECT_NEAR(Node(2), ref.at("v(2)"), 1e-6 * std::fabs(ref.at("v(2)")));
  EXPECT_NEAR(Node(3), ref.at("v(3)"), 1e-6 * std::fabs(ref.at("v(3)")));
}

TEST_F(Circuits, OpampLevelsOneAndTwoInInvertingAmplifiers) {
  // Inverting amplifier: 1 V through 1k into the inverting input, 10k back
  // from the output.
  for (int level : {1, 2}) {
    t.FreeDevices(0);
    V(1, 0, 1);
    R(1, 2, 1e3);
    R(2, 3, 10e3);
    auto* o = Add(kFamOpamp, new COpampRecord);
    o->model = Model(0);
    o->level = level;
    o->inPlus = 0;
    o->inMinus = 2;
    o->out = 3;
    if (level == 1) {
      o->r1 = R(3, 0, 1);  // the check gives it ROUTAC + ROUTDC
    } else {
      o->stage1 = 4;
      o->stage2 = 5;
      o->r1 = R(4, 0, 200);
      o->r2 = R(5, 0, 200);
      o->rout = R(3, 0, 200);
      o->c1 = C(0, 4, 1);
      o->c2 = C(0, 5, 1);
    }
    ASSERT_EQ(t.modchk(27), 0);
    double T = 27;
    ASSERT_EQ(t.tmpupd(&T), 0);
    t.FreeAnalysisMatrices();
    ASSERT_EQ(OperatingPoint(level == 1 ? 3 : 5), 0);
    // By hand: the model's defaults give A = 2e5 and R = ROUTAC + ROUTDC =
    // 200 at the output (levels 1 and 2 alike); nodes 2 and 3 then solve
    // (V2 - 1)/1k + (V2 - V3)/10k = 0 and V3/R + (V3 - V2)/10k + (A/R) V2 = 0.
    const double a = 1 / 1e3 + 1 / 1e4, b = -1 / 1e4, c = -1 / 1e4 + 2e5 / 200, d = 1 / 200.0 + 1 / 1e4;
    EXPECT_NEAR(Node(3), -c / 1e3 / (a * d - b * c), 1e-9) << level;

    if (!ReferenceSimulatorPresent()) continue;
    std::string deck = "inverting\nV1 1 0 1\nR1 1 2 1k\nR2 2 3 10k\n";
    if (level == 1) {
      deck += "G1 3 0 2 0 1000\nRO 3 0 200\n";
    } else {
      const double gm = std::cbrt(2e5) / 200;
      char stages[300];
      std::snprintf(
          stages, sizeof stages,
          "G1 4 0 2 0 %.17g\nR4 4 0 200\nG2 0 5 4 0 %.17g\nR5 5 0 200\nG3 0 3 5 0 %.17g\nR6 3 0 200\n", gm,
          gm, gm);
      deck += stages;
    }
    deck += ".op\n.end\n";
    const auto ref = RunReferenceSimulator(deck);
    ASSERT_TRUE(ref.count("v(3)"));
    RecordProperty("difference_level" + std::to_string(level), Text(Node(3) - ref.at("v(3)")));
    EXPECT_NEAR(Node(3), ref.at("v(3)"), 1e-6 * std::fabs(ref.at("v(3)"))) << level;
  }
}

TEST_F(Circuits, RcStepAgainstTheReferenceSimulator) {
  // 1 V through 1k into 1 uF that starts at 0 V (initial conditions in use).
  V(1, 0, 1);
  R(1, 2, 1e3);
  CCapacitorRecord* c = C(2, 0, 1e-6);
  c->instance.initial = 0;
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  ASSERT_EQ(t.LayoutStates(), 0);
  t.nodeCount = 2;
  t.analysisMode = 2;
  t.useInitialConditions = 1;
  t.options.integrationMethod = 2;  // trapezoidal
  const double dt = 1e-6, stop = 5e-3;
  t.dt = dt;
  for (double& s : t.stepSizes) s = dt;
  t.integrationOrder = 1;
  t.ComputeIntegrationCoefficients();
  ASSERT_EQ(t.SetUp(1, &t.transientMatrix[0], &t.transientElementHandles), 0);

  std::vector<double> times = {0}, values = {0};
  t.initMode = 5;
  for (int step = 1; step * dt <= stop + dt / 2; ++step) {
    t.time = step * dt;
    ASSERT_EQ(t.iter8(50, 0), 0) << step;
    times.push_back(t.time);
    values.push_back(Node(2));
    t.ShiftStateHistory();
    t.integrationOrder = 2;
    t.ComputeIntegrationCoefficients();
    t.initMode = 6;
  }
  // By hand: 1 - exp(-t/RC) within the trapezoidal error of 1 us steps.
  double worstHand = 0;
  for (std::size_t i = 0; i < times.size(); ++i)
    worstHand = std::max(worstHand, std::fabs(values[i] - (1 - std::exp(-times[i] / 1e-3))));
  EXPECT_LT(worstHand, 1e-6);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto points = RunReferenceSimulatorPoints(
      "rc\nV1 1 0 DC 1\nR1 1 2 1k\nC1 2 0 1u IC=0\n.tran 10u 5m 0 10u UIC\n.end\n");
  ASSERT_GT(points.size(), 100u);
  const double worst = WorstInterpolatedDifference(points, values, dt, "v(2)");
  RecordProperty("worst_difference_volts",
                 Text(worst) + " over " + std::to_string(points.size()) + " points");
  EXPECT_LT(worst, 1e-4);
}

}  // namespace
}  // namespace orvx::testing
