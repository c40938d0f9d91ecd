// Whole circuits of the resistor, capacitor and op-amp families solved by
// the engine and compared with hand values and with the reference
// simulator on the same decks (the voltage source is the solve tests'
// stand-in: its family belongs to the sources).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "circuit/component_def.h"
#include "devices/common/device_constants.h"
#include "devices/diode/diode.h"
#include "devices/inductor/inductor.h"
#include "devices/opamp/opamp.h"
#include "devices/sources/independent_sources.h"
#include "devices/tests/solved_circuit_fixture.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/source_records.h"
#include "engine/gen/couplings.h"
#include "engine/gen/source_values.h"
#include "engine/spice/model_statement.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"

namespace orvx::testing {
namespace {

std::string Text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

class Circuits : public SolvedCircuitTest {
 protected:
  void SetUp() override {
    SolvedCircuitTest::SetUp();
    t.options.CHGTOL = 1e-14;
    t.options.TRTOL = 7;
    t.options.DIGERRDEFAULT = 20;
  }
  void TearDown() override { TearDownCircuit({}); }
  // initMode 2 starts junctions at their critical voltage.
  int OperatingPoint(int nodes, int initMode = kInitFloat) {
    t.nodeCount = nodes;
    t.operatingPoint = 1;
    t.analysisMode = kModeDc;
    t.dcForm = 1;
    if (const int code = t.SetUp(1, &t.dcMatrix[0], &t.elementHandles)) return code;
    t.initMode = initMode;
    return t.iter8(100, 0);
  }
  // inner: the node between junction and series resistance (-1: none).
  CDiodeRecord* D(int anode, int cathode, ModelRecord* model, int inner = -1) {
    auto* d = Add(kFamDiode, new CDiodeRecord);
    d->model = model;
    d->anode = anode;
    d->cathode = cathode;
    d->innerCathode = inner < 0 ? cathode : inner;
    return d;
  }
  // A diode model IS = 1e-14, N = 1 (and the values given) as this system
  // reads it, and the reference simulator's model line for the same
  // junction. The reference uses newer values of the Boltzmann constant and
  // the electron charge: its N is scaled so that both have the same N*kT/q.
  ModelRecord* DiodeModel(double cjo, double tt, std::string* referenceLine, double rs = 0) {
    ModelRecord* m = ListedModel(kModelD);
    Give(m, kDioIs, 1e-14);
    Give(m, kDioN, 1);
    Give(m, kDioRs, rs);
    Give(m, kDioCjo, cjo);
    Give(m, kDioTt, tt);
    const double ours = kBoltzmann / kCharge, reference = 1.38064852e-23 / 1.6021766208e-19;
    char line[200];
    std::snprintf(line, sizeof line, ".model DM D(IS=1e-14 N=%.17g CJO=%.17g TT=%.17g RS=%.17g)\n",
                  ours / reference, cjo, tt, rs);
    *referenceLine = line;
    return m;
  }
  // Fixed trapezoidal steps of dt from rest (initial conditions in use)
  // up to stop; drive(time) sets the sources before each step. The voltage
  // of node 2 at every point, time 0 first; empty when a step failed.
  std::vector<double> Transient(int nodes, double dt, double stop, const std::function<void(double)>& drive) {
    std::vector<double> values = {0};
    if (t.LayoutStates() != 0) return {};
    t.nodeCount = nodes;
    t.analysisMode = kModeTransient;
    t.useInitialConditions = 1;
    t.options.integrationMethod = kMethodTrapezoidal;
    t.dt = dt;
    for (double& s : t.stepSizes) s = dt;
    t.integrationOrder = 1;
    t.ComputeIntegrationCoefficients();
    if (t.SetUp(1, &t.transientMatrix[0], &t.transientElementHandles) != 0) return {};
    t.initMode = kInitTransientStart;
    for (int step = 1; step * dt <= stop + dt / 2; ++step) {
      t.time = step * dt;
      drive(t.time);
      if (t.iter8(50, 0) != 0) {
        ADD_FAILURE() << "step " << step;
        return {};
      }
      values.push_back(Node(2));
      t.ShiftStateHistory();
      t.PushAcceptedSolution();
      t.integrationOrder = 2;
      t.ComputeIntegrationCoefficients();
      t.initMode = kInitPredict;
    }
    return values;
  }
  // Runs the reference on the deck and gives the largest difference
  // between its v(2) and ours (steps of dt, interpolated linearly at its
  // times), recorded with the number of points.
  double CompareTransient(const std::string& deck, const std::vector<double>& values, double dt) {
    const auto points = RunReferenceSimulatorPoints(deck);
    if (points.size() < 100 || values.size() < 2) {
      ADD_FAILURE() << "the reference gave " << points.size() << " points";
      return 1e30;
    }
    const double worst = WorstInterpolatedDifference(points, values, dt, "v(2)");
    RecordProperty("worst_difference_volts",
                   Text(worst) + " over " + std::to_string(points.size()) + " points");
    return worst;
  }
  // An inductor starting with no current (initial conditions in use).
  CInductorRecord* L(int a, int b, double value) {
    auto* l = Add(kFamInductor, new CInductorRecord);
    l->node1 = a;
    l->node2 = b;
    l->value = l->nominalValue = value;
    l->instance.initialGiven = 1;
    return l;
  }
};

TEST_F(Circuits, ResistorNetworkAtTemperature) {
  V(1, 0, 10);
  R(1, 2, 1e3);
  R(2, 0, 2e3);
  CResistorRecord* r3 = R(2, 3, 3e3);
  R(3, 0, 4e3);
  r3->instance.Set(PassiveInstance::kTc1, 0.01);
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

// I(R1) in an expression reads the current the resistor keeps once the
// expression has marked it.
TEST_F(Circuits, CurrentOfAResistorInAnExpression) {
  V(1, 0, 10);
  CResistorRecord* r1 = R(1, 2, 1e3);
  R(2, 0, 3e3);
  ComponentDef resistorType;
  resistorType.type = 2;
  ComponentItem* part = t.NewComponent();
  SetAttribute(part, kAttrIdPart, "R1");
  part->place.macroInstance = 1;
  part->definition = &resistorType;
  r1->part = part;

  CThreadExprCircuit circuit(t);
  CRPNHeader header;
  CExpr e(&t);
  e.SetCircuit(&circuit);
  e.Init(0, nullptr, "I(R1)", &header, 0x1, 0x800);
  e.quiet = true;
  e.needsMask = 1;
  ASSERT_EQ(e.setuprpn(), 0) << header.errorText;
  e.Reset();
  EXPECT_TRUE(r1->variableMark & 1);
  ASSERT_EQ(OperatingPoint(2), 0);
  ComplexValue current{-1, -1};
  ASSERT_EQ(header.gettotal(nullptr, &current), 0);
  EXPECT_NEAR(current.re, 10 / 4e3, 1e-12);  // by hand: 10 V over 4k

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto ref =
      RunReferenceSimulator("divider\nV1 1 0 10\nR1 1 2 1k\nR2 2 0 3k\n.save all @r1[i]\n.op\n.end\n");
  ASSERT_TRUE(ref.count("i(@r1[i])"));
  EXPECT_NEAR(current.re, ref.at("i(@r1[i])"), 1e-9);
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
  c->instance.Set(PassiveInstance::kInitial, 0);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  const double dt = 1e-6;
  const std::vector<double> values = Transient(2, dt, 5e-3, [](double) {});
  ASSERT_FALSE(values.empty());
  // By hand: 1 - exp(-t/RC) within the trapezoidal error of 1 us steps.
  double worstHand = 0;
  for (std::size_t i = 0; i < values.size(); ++i)
    worstHand =
        std::max(worstHand, std::fabs(values[i] - (1 - std::exp(-static_cast<double>(i) * dt / 1e-3))));
  EXPECT_LT(worstHand, 1e-6);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareTransient("rc\nV1 1 0 DC 1\nR1 1 2 1k\nC1 2 0 1u IC=0\n.tran 10u 5m 0 10u UIC\n.end\n",
                             values, dt),
            1e-4);
}

TEST_F(Circuits, RlStepAgainstTheReferenceSimulator) {
  // 1 V through 10 ohm into 1 mH that starts without current.
  V(1, 0, 1);
  R(1, 2, 10);
  L(2, 0, 1e-3);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  const double dt = 1e-6;
  std::vector<double> values = Transient(2, dt, 1e-3, [](double) {});
  ASSERT_FALSE(values.empty());
  values[0] = 1;  // at time 0 the whole step lies across the inductor
  // By hand: exp(-t R/L) within the trapezoidal error of 1 us steps.
  double worstHand = 0;
  for (std::size_t i = 1; i < values.size(); ++i)
    worstHand = std::max(worstHand, std::fabs(values[i] - std::exp(-static_cast<double>(i) * dt / 1e-4)));
  EXPECT_LT(worstHand, 1e-4);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  EXPECT_LT(CompareTransient("rl\nV1 1 0 DC 1\nR1 1 2 10\nL1 2 0 1m IC=0\n.tran 1u 1m 0 1u UIC\n.end\n",
                             values, dt),
            1e-4);
}

TEST_F(Circuits, CoupledInductorsAgainstTheReferenceSimulator) {
  // 1 V, 1 kHz through 10 ohm into 1 mH, coupled with K = 0.5 to 4 mH
  // loaded by 100 ohm (node 2).
  TestVoltageSource* v = V(1, 0, 0);
  R(1, 3, 10);
  CInductorRecord* l1 = L(3, 0, 1e-3);
  CInductorRecord* l2 = L(2, 0, 4e-3);
  R(2, 0, 100);
  auto* k = Add(kFamMutualInductor, new CMutualInductorRecord);
  k->primary = l1;
  k->secondary = l2;
  k->constant = 1;
  k->couplingValue = 0.5;
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  const double dt = 1e-6, pi = 3.14159265358979323846;
  const std::vector<double> values =
      Transient(3, dt, 2e-3, [&](double time) { v->value = std::sin(2 * pi * 1e3 * time); });
  ASSERT_FALSE(values.empty());
  // Some of the drive reaches the secondary, less than the turns ratio 2
  // of an ideal transformer would give.
  const double peak = *std::max_element(values.begin(), values.end());
  EXPECT_GT(peak, 0.1);
  EXPECT_LT(peak, 2);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const std::string deck =
      "coupled\nV1 1 0 SIN(0 1 1k)\nR1 1 3 10\nL1 3 0 1m IC=0\nL2 2 0 4m IC=0\nK1 L1 L2 0.5\n"
      "R2 2 0 100\n.tran 1u 2m 0 1u UIC\n.end\n";
  // The difference is the two integrations' error: it falls with the square
  // of the step (5e-6 V with 0.2 us steps on both sides).
  EXPECT_LT(CompareTransient(deck, values, dt), 3e-4);
}

TEST_F(Circuits, CoreWindingTracesASaturatingLoopInTransient) {
  // 100 V, 1 kHz through 10 ohm into 20 turns on a core of 1 cm^2 and
  // 10 cm path: up to about 2000 A/m, far beyond the shape parameter A.
  TestVoltageSource* v = V(1, 0, 0);
  R(1, 2, 10);
  auto* core = Add(kFamCore, new CCoreRecord);
  ModelRecord* model = Model(kModelCore);
  Give(model, kCorePath, 10);
  core->model = model;
  CInductorRecord* w = L(2, 0, 20);
  w->instance.initialGiven = 0;
  w->turns = 20;
  w->core = core;
  auto* k = Add(kFamMutualInductor, new CMutualInductorRecord);
  k->primary = w;
  k->constant = 1;
  k->couplingValue = 1;
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  ShiftCoreStates(t.loadContext, 0);
  const double dt = 1e-6, pi = 3.14159265358979323846;
  std::vector<double> M;
  const std::vector<double> values = Transient(2, dt, 3e-3, [&](double time) {
    if (time > dt) {  // the point before was accepted
      ShiftCoreStates(t.loadContext, 1);
      M.push_back(core->M);
    }
    v->value = 100 * std::sin(2 * pi * 1e3 * time);
  });
  ASSERT_FALSE(values.empty());
  ASSERT_GT(M.size(), 2990u);
  const double peak = *std::max_element(M.begin(), M.end());
  EXPECT_GT(peak, 0.9 * 400000);
  EXPECT_LE(peak, 400000);
  // The second and third periods trace the same loop.
  double worst = 0;
  for (std::size_t i = 1000; i < 1990; ++i) worst = std::max(worst, std::fabs(M[i] - M[i + 1000]));
  RecordProperty("peak_m_and_loop_difference", Text(peak) + " " + Text(worst));
  EXPECT_LT(worst, 0.01 * 400000);
}

TEST_F(Circuits, DiodeResistorForwardSweepAgainstTheReferenceSimulator) {
  std::string modelLine;
  ModelRecord* m = DiodeModel(0, 0, &modelLine, 20);
  TestVoltageSource* v = V(1, 0, 0);
  R(1, 2, 1e3);
  D(2, 0, m, 3);  // 20 ohm between the junction (node 3) and ground
  ASSERT_EQ(t.modchk(27), 0);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  const auto solve = [&](double volts) {
    v->value = volts;
    t.FreeAnalysisMatrices();
    EXPECT_EQ(OperatingPoint(3, 2), 0) << volts;
    return Node(2);
  };
  // By hand at 5 V: the current i = (5 - v2)/1k through 20 ohm leaves the
  // junction at v2 - 20 i, where it equals IS(exp(v/vt) - 1) + GMIN v.
  const double v2 = solve(5), vt = m->ModelValues[kDioVt];
  const double i = (5 - v2) / 1e3, vj = v2 - 20 * i;
  EXPECT_NEAR(Node(3), 20 * i, 1e-12);
  EXPECT_NEAR(i, 1e-14 * std::expm1(vj / vt) + 1e-12 * vj, 1e-9);

  // The reference's own sweep stops its Newton loop early at its default
  // tolerances (1e-4 relative at 1.1 V); tight tolerances there leave the
  // model as the only difference.
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto points =
      RunReferenceSimulatorPoints("diode sweep\nV1 1 0 0\nR1 1 2 1k\nD1 2 0 DM\n" + modelLine +
                                  ".options reltol=1e-9 vntol=1e-12 abstol=1e-18\n.dc V1 0.1 10 0.1\n.end\n");
  ASSERT_GT(points.size(), 90u);
  double worst = 0;
  for (const auto& p : points) {
    const double ours = solve(p.at("v(1)")), reference = p.at("v(2)");
    worst = std::max(worst, std::fabs(ours - reference) / std::fabs(reference));
  }
  RecordProperty("worst_relative_difference",
                 Text(worst) + " over " + std::to_string(points.size()) + " points");
  EXPECT_LT(worst, 1e-6);
}

// A stepped model parameter: each case's saturation current goes through
// the model path (with its value check), the model check and temperature
// update carry it to the diode, and the operating point follows, by hand
// and against the reference run at each value; the value from before
// stepping comes back.
TEST_F(Circuits, SteppedSaturationCurrentAgainstTheReferenceSimulator) {
  std::string modelLine;
  ModelRecord* m = DiodeModel(0, 0, &modelLine, 20);
  V(1, 0, 5);
  R(1, 2, 1e3);
  D(2, 0, m, 3);
  SteppingHooks().findTarget = [m](CThread&, const CStepping&) {
    SteppingTarget target;
    target.model = m;
    target.modelType = kModelD;
    target.paramIndex = kDioIs;
    return target;
  };
  CStepping record;
  record.flags = kStepOn | kStepModel | kStepList;
  record.name = "D DM";
  record.param = "IS";
  record.fromText = "1e-15, 1e-13, 1e-11";
  SteppingTable table{std::span<CStepping>(&record, 1)};
  ASSERT_EQ(SetupSteps(table, t, 0), 0);
  ASSERT_EQ(table.stepCases, 3);
  ASSERT_EQ(SaveSteppedOriginals(table, t, 0), 0);
  ASSERT_EQ(SetFirstStepValues(table, t, 0), 0);
  const double values[] = {1e-15, 1e-13, 1e-11};
  std::vector<double> ours;
  for (double is : values) {
    int regenerate = 0;
    ASSERT_EQ(ApplySteps(table, t, 0, true, &regenerate, nullptr), 0);
    EXPECT_EQ(regenerate, 0);
    EXPECT_EQ(m->ModelValues[kDioIs], is);
    double T = 27;
    ASSERT_EQ(t.modchk(T), 0);
    ASSERT_EQ(t.tmpupd(&T), 0);
    t.FreeAnalysisMatrices();
    ASSERT_EQ(OperatingPoint(3, 2), 0) << is;
    const double v2 = Node(2), vt = m->ModelValues[kDioVt];
    const double i = (5 - v2) / 1e3, vj = v2 - 20 * i;
    EXPECT_NEAR(i, is * std::expm1(vj / vt) + 1e-12 * vj, 1e-9) << is;
    ours.push_back(v2);
  }
  EXPECT_GT(ours[0], ours[1]);  // more saturation current, less junction voltage
  EXPECT_GT(ours[1], ours[2]);
  ASSERT_EQ(RestoreSteppedValues(table, t, 0), 0);
  EXPECT_EQ(m->ModelValues[kDioIs], 1e-14);
  SteppingHooks() = {};

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  double worst = 0;
  for (std::size_t k = 0; k < ours.size(); ++k) {
    std::string line = modelLine;
    line.replace(line.find("IS=1e-14"), 8, "IS=" + Text(values[k]));
    const auto points = RunReferenceSimulatorPoints("stepped diode\nV1 1 0 5\nR1 1 2 1k\nD1 2 0 DM\n" + line +
                                                    ".options reltol=1e-9 vntol=1e-12 abstol=1e-18\n"
                                                    ".dc V1 5 5 1\n.end\n");
    ASSERT_EQ(points.size(), 1u);
    worst = std::max(worst, std::fabs(ours[k] - points[0].at("v(2)")) / points[0].at("v(2)"));
  }
  RecordProperty("worst_relative_difference", Text(worst) + " over 3 cases");
  EXPECT_LT(worst, 1e-6);
}

TEST_F(Circuits, HalfWaveRectifierAgainstTheReferenceSimulator) {
  // 5 V, 1 kHz through a diode with junction and transit-time charge into
  // 1k parallel 1 uF, from rest (initial conditions in use).
  std::string modelLine;
  ModelRecord* m = DiodeModel(5e-12, 10e-9, &modelLine);
  TestVoltageSource* v = V(1, 0, 0);
  D(1, 2, m);
  R(2, 0, 1e3);
  C(2, 0, 1e-6)->instance.Set(PassiveInstance::kInitial, 0);
  ASSERT_EQ(t.modchk(27), 0);
  double T = 27;
  ASSERT_EQ(t.tmpupd(&T), 0);
  const double dt = 1e-6, pi = 3.14159265358979323846;
  const std::vector<double> values =
      Transient(2, dt, 2e-3, [&](double time) { v->value = 5 * std::sin(2 * pi * 1e3 * time); });
  ASSERT_FALSE(values.empty());
  // The capacitor charges to about a diode drop below the peak.
  const double peak = *std::max_element(values.begin(), values.end());
  EXPECT_GT(peak, 4.0);
  EXPECT_LT(peak, 4.5);

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const std::string deck = "rectifier\nV1 1 0 SIN(0 5 1k)\nD1 1 2 DM\nR1 2 0 1k\nC1 2 0 1u IC=0\n" +
                           modelLine + ".tran 1u 2m 0 1u UIC\n.end\n";
  EXPECT_LT(CompareTransient(deck, values, dt), 5e-4);
}

TEST_F(Circuits, PolynomialSourcesAgainstTheReferenceSimulator) {
  // G: 0.5 + 2 V(1) + 3 V(2) + 4 V(1)^2 from node 3 to ground into 1k;
  // E: V(3) + 0.1 V(3)^2 at node 4 into 1k.
  V(1, 0, 1.5);
  V(2, 0, -0.25);
  R(3, 0, 1e3);
  R(4, 0, 1e3);
  auto source = [&](int kind, int plus, std::vector<int> controls, std::vector<double> coefficients) {
    auto* s = Add(kFamSpicePoly, new CSpicePolyRecord);
    s->recordKind = kind;
    s->outPlus = plus;
    for (int c : controls) {
      PolyInput in;
      in.nodePlus = c;
      s->inputs.push_back(in);
    }
    s->dimension = static_cast<int>(controls.size());
    s->coefficients = std::move(coefficients);
  };
  source(kPolyG, 3, {1, 2}, {0.5, 2, 3, 4});
  source(kPolyE, 4, {3}, {0, 1, 0.1});
  ASSERT_EQ(OperatingPoint(4), 0);
  const double v3 = -1e3 * (0.5 + 2 * 1.5 + 3 * -0.25 + 4 * 1.5 * 1.5);
  EXPECT_NEAR(Node(3), v3, 1e-9 * std::fabs(v3));
  EXPECT_NEAR(Node(4), v3 + 0.1 * v3 * v3, 1e-6 * std::fabs(v3 + 0.1 * v3 * v3));

  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const auto ref = RunReferenceSimulator(
      "poly\nV1 1 0 1.5\nV2 2 0 -0.25\nG1 3 0 POLY(2) 1 0 2 0 0.5 2 3 4\nR3 3 0 1k\n"
      "E1 4 0 POLY(1) 3 0 0 1 0.1\nR4 4 0 1k\n.op\n.end\n");
  ASSERT_TRUE(ref.count("v(3)") && ref.count("v(4)"));
  RecordProperty("difference_v4", Text(Node(4) - ref.at("v(4)")));
  EXPECT_NEAR(Node(3), ref.at("v(3)"), 1e-6 * std::fabs(ref.at("v(3)")));
  EXPECT_NEAR(Node(4), ref.at("v(4)"), 1e-6 * std::fabs(ref.at("v(4)")));
}

// An RC low pass (1k, 0.1 uF, from rest) driven by each fully specified
// waveform; fixed 1 us trapezoidal steps land on every corner.
class SourceWaveforms : public Circuits, public ::testing::WithParamInterface<const char*> {};

TEST_P(SourceWaveforms, AgainstTheReferenceSimulator) {
  const char* text = GetParam();
  RegisterFamilyOperations(kFamSpiceSource,
                           {nullptr, SpiceSourceNodeLinks, SpiceSourceLoad, SpiceSourceSetup});
  auto* v = Add(kFamSpiceSource, new CIndependentSourceRecord);
  v->node1 = 1;
  v->recordKind = v->sourceKind = kSourceVoltageKind;
  ASSERT_EQ(ParseSourceValue(t, v, nullptr, text, true, nullptr, nullptr, "VALUE:", 0), 0);
  R(1, 2, 1e3);
  C(2, 0, 1e-7)->instance.Set(PassiveInstance::kInitial, 0);
  t.sourceFactor = 1;
  t.analysisKind = kAnalysisTransient;
  t.stopTime = 2e-3;
  ASSERT_EQ(BuildSourceTables(t), 0);
  ResetSourceTriggers(t);
  t.time = 0;
  LatchSourceTriggers(t);
  const double dt = 1e-6;
  const std::vector<double> values =
      Transient(2, dt, 2e-3, [&](double) { ASSERT_EQ(UpdateSourceValues(t, false), 0); });
  ASSERT_FALSE(values.empty());
  if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
  const std::string deck =
      std::string("source\nV1 1 0 ") + text + "\nR1 1 2 1k\nC1 2 0 0.1u IC=0\n.tran 1u 2m 0 1u UIC\n.end\n";
  EXPECT_LT(CompareTransient(deck, values, dt), 5e-4);
}

INSTANTIATE_TEST_SUITE_P(Waveforms, SourceWaveforms,
                         ::testing::Values("PULSE(0 1 0.1m 0.05m 0.05m 0.3m 1m)", "SIN(0.5 1 2k 0.1m 500 0)",
                                           "EXP(0 1 0.2m 0.1m 1m 0.2m)",
                                           "PWL(0 0 0.2m 1 0.5m 1 0.6m -0.5 1m 0)", "SFFM(0 1 5k 2 1k)"));

}  // namespace
}  // namespace orvx::testing
