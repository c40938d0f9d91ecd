// The AC system: replayed element handles, the order of the stamp
// operations, the transposed noise form, the one-frequency solve with its
// iteration rule, the power helpers and the N-port interpolation.
#include "engine/context/ac_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "engine/analysis/ac/ac_helpers.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/solve/solve_types.h"

namespace orvx::testing {
namespace {

// The body of the one test family (the Resistor slot); a non-static member
// cannot be a plain routine pointer.
std::function<int(SmallSignalContext&, int)>& Body() {
  static std::function<int(SmallSignalContext&, int)> body;
  return body;
}
int TestRoutine(SmallSignalContext& t, int flag) { return Body() ? Body()(t, flag) : 0; }

class AcSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterACRoutine(kFamResistor, TestRoutine);
    t.options.RELTOL = 1e-3;
    t.options.VNTOL = 1e-6;
    t.options.ABSTOL = 1e-12;
    t.options.ITL1 = 100;
    t.DeriveTolerances();
  }
  void TearDown() override {
    RegisterACRoutine(kFamResistor, nullptr);
    Body() = nullptr;
  }
  // nodes and branches of the complex system: vectors of 2 x (unknowns + 1)
  // doubles (the layout of an AC-type run).
  void Size(int nodes, int branches) {
    t.analysisKind = kAnalysisAC;
    t.nodeCount = nodes;
    t.equationCount = 2 * (nodes + branches);
    const std::size_t n = static_cast<std::size_t>(t.equationCount) + 2;
    t.rhs.assign(n, 0.0);
    t.solution.assign(n, 0.0);
    t.previousSolution.assign(n, 0.0);
  }
  // The element at (row, col) of the AC matrix (the trash element for ground).
  double* Element(int row, int col) { return &MatrixGetElement(t.ac.matrix, row, col)->re; }
  CThread t;
};

TEST_F(AcSystem, BranchAndConductanceStampsKeepTheirOrder) {
  Size(2, 1);
  Body() = [](SmallSignalContext& c, int) {
    int code = StampBranch(c, 3, 1, 2);
    return code ? code : StampConductance(c, 1, 2, 0.5);
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  const std::vector<std::pair<int, int>> order = {{3, 1}, {3, 2}, {1, 3}, {2, 3},
                                                  {1, 1}, {2, 2}, {1, 2}, {2, 1}};
  const std::vector<double> values = {1, -1, 1, -1, 0.5, 0.5, -0.5, -0.5};
  ASSERT_EQ(t.ac.handles.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(t.ac.handles[i], Element(order[i].first, order[i].second)) << i;
    EXPECT_EQ(t.ac.handles[i][0], values[i]) << i;
    EXPECT_EQ(t.ac.handles[i][1], 0) << i;
  }
}

TEST_F(AcSystem, ElementThatCannotBeMadeIsOutOfMemory) {
  Size(1, 0);
  Body() = [](SmallSignalContext& c, int) { return StampReal(c, -1, 1, 1); };
  EXPECT_EQ(BuildACSystem(t), kErrOutOfMemory);
  EXPECT_EQ(t.ac.matrix, nullptr);  // nothing half-built is kept
  EXPECT_TRUE(t.ac.handles.empty());
  EXPECT_EQ(StampReal(t, 1, 1, 1), kErrInvalidArgument);  // no pass: no handle to replay
}

TEST_F(AcSystem, ControlledSourceEntries) {
  Size(2, 0);
  Body() = [](SmallSignalContext& c, int) {
    return StampControlledSource(c, 0, 0, kVccs, 0, 0, 1, 0, 2, 0, 1e-3, 0);
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  // Only (2,1) carries the gain; the ground entries land in the context's
  // sink slots, each in a slot of its own.
  ASSERT_EQ(t.ac.handles.size(), 8u);
  EXPECT_EQ(t.ac.handles[0], Element(2, 1));
  EXPECT_EQ(t.ac.handles[0][0], 1e-3);
  for (std::size_t i = 1; i < 8; ++i)
    if (i != 4) {
      EXPECT_EQ(t.ac.handles[i], t.groundSinks[i]) << i;
    }
  EXPECT_EQ(t.ac.handles[4], Element(2, 1));  // the imaginary part of the same entry
  EXPECT_EQ(t.ac.handles[4][1], 0);

  // A current-controlled voltage source with both incidences: controlling
  // branch 3 between 1 and 0, output branch 4 between 2 and 0, then the gain.
  FreeACSystem(t);
  Size(2, 2);
  Body() = [](SmallSignalContext& c, int) {
    return StampControlledSource(c, 1, 1, kCcvs, 3, 4, 1, 0, 2, 0, 5, 2);
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  ASSERT_EQ(t.ac.handles.size(), 10u);
  EXPECT_EQ(t.ac.handles[0], Element(3, 1));
  EXPECT_EQ(t.ac.handles[2], Element(1, 3));
  EXPECT_EQ(t.ac.handles[4], Element(4, 2));
  EXPECT_EQ(t.ac.handles[6], Element(2, 4));
  EXPECT_EQ(t.ac.handles[8], Element(4, 3));
  EXPECT_EQ(t.ac.handles[9], Element(4, 3));
  EXPECT_EQ(Element(4, 3)[0], -5);
  EXPECT_EQ(Element(4, 3)[1], -2);
}

// Generation leaves the complex solution to the first AC system on the
// circuit: zero for every unknown (two doubles each) as its set-up pass
// runs; a later system on the circuit finds the last point's solution.
TEST_F(AcSystem, TheFirstSystemMakesTheComplexSolutionALaterOneKeepsIt) {
  Size(1, 0);
  static std::vector<double> seen;
  Body() = [](SmallSignalContext& c, int flag) {
    if (flag) return 0;
    if (c.ac.setupPass) seen = c.smallSignal;
    c.rhs[2] += 1;
    return StampConductance(c, 1, 0, 2);
  };
  ASSERT_TRUE(t.smallSignal.empty());
  ASSERT_EQ(BuildACSystem(t), 0);
  EXPECT_EQ(seen, std::vector<double>(2 * (t.equationCount + 2), 0.0));
  ASSERT_EQ(SolveACPoint(t), 0);
  EXPECT_EQ(t.smallSignal[2], 0.5);
  ASSERT_EQ(BuildACSystem(t), 0);
  EXPECT_EQ(seen, t.solution);
}

// A 1 ohm resistor fed by a 1 A source into node 1, with a conductance that
// a value expression would change; the handle count never changes.
TEST_F(AcSystem, LaterPassesReplayTheSetUpPass) {
  Size(1, 0);
  static double g;
  g = 1;
  Body() = [](SmallSignalContext& c, int flag) {
    if (flag) return 0;
    c.rhs[2] += 1;
    return StampConductance(c, 1, 0, g);
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  EXPECT_EQ(t.ac.omega, 1000);
  EXPECT_EQ(t.ac.setupPasses, 1);
  const std::int64_t calls = t.ac.stampCalls;
  for (double w : {1.0, 10.0, 1e6}) {
    t.ac.omega = w;
    ASSERT_EQ(SolveACPoint(t), 0);
    EXPECT_EQ(t.ac.stampCalls, calls);
    EXPECT_NEAR(t.solution[2], 1, 1e-15);
    EXPECT_EQ(t.smallSignal, t.solution);  // where expressions read the point's values
  }
  EXPECT_EQ(t.ac.setupPasses, 1);

  // A routine stamping once more than the set-up pass is refused, not run
  // past the handles.
  Body() = [](SmallSignalContext& c, int) {
    int code = StampConductance(c, 1, 0, 1);
    return code ? code : StampReal(c, 1, 1, 1);
  };
  EXPECT_EQ(ACLoad(t), kErrInvalidArgument);
}

TEST_F(AcSystem, ValueExpressionsIterateUntilTheSolutionSettles) {
  Size(1, 0);
  static int passes;
  passes = 0;
  // A conductance that halves its distance to 2 S at every pass (as a value
  // expression of the node voltage would): the point iterates.
  Body() = [](SmallSignalContext& c, int) {
    c.ac.formulaValues = 1;
    c.rhs[2] += 1;
    ++passes;
    return StampConductance(c, 1, 0, 2 + std::ldexp(1.0, -passes));
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  t.ac.omega = 1;
  passes = 0;
  ASSERT_EQ(SolveACPoint(t), 0);
  EXPECT_GT(passes, 2);
  EXPECT_NEAR(t.solution[2], 0.5, 1e-3 * 0.5 + 1e-6);

  t.options.ITL1 = 1;
  EXPECT_EQ(SolveACPoint(t), kErrIterationLimit);
}

TEST_F(AcSystem, SingularSystemRetriedOnceWithFullPivoting) {
  Size(2, 0);
  Body() = [](SmallSignalContext& c, int) { return StampReal(c, 1, 2, 1); };  // nothing in column 1
  ASSERT_EQ(BuildACSystem(t), 0);
  t.ac.omega = 1;
  EXPECT_NE(SolveACPoint(t), 0);
  EXPECT_EQ(t.ac.pivotRetried, 1);
  EXPECT_EQ(t.options.PIVREL, 1);
}

TEST_F(AcSystem, NoiseFormIsTransposedAndExcitedAtTheOutput) {
  Size(2, 0);
  t.ac.noise = 1;
  t.ac.noiseOutPlus = 2 * 2;
  t.ac.noiseOutMinus = 2 * 1;
  Body() = [](SmallSignalContext& c, int) {
    c.rhs[2] += 3;  // the circuit's own excitation at node 1
    return StampReal(c, 2, 1, 1e-3);
  };
  ASSERT_EQ(BuildACSystem(t), 0);
  EXPECT_EQ(t.ac.handles[0], Element(1, 2));
  ASSERT_EQ(ACLoad(t), 0);
  EXPECT_EQ(t.rhs[4], -1);
  EXPECT_EQ(t.rhs[2], 1);
  EXPECT_EQ(t.ac.savedExcitation[2], 3);
  // No power in a noise run.
  t.ac.PDT = {1, 1};
  EXPECT_EQ(ACPowerPass(t), 0);
  EXPECT_EQ(t.ac.PDT.re, 1);
}

TEST_F(AcSystem, PowerHelpers) {
  Size(2, 1);
  t.solution = {0, 0, 1, 0, 0.5, 0.5, 0.25, -0.25};  // V1 = 1, V2 = 0.5 + 0.5j, I3 = 0.25 - 0.25j
  ComplexValue p, i;
  // 1 V across 2 ohm: 1/2 V^2 / R dissipated.
  EXPECT_DOUBLE_EQ(ConductancePower(t, p, i, 0.5, 1, 0), 0.25);
  EXPECT_DOUBLE_EQ(t.ac.PDT.re, 0.25);
  EXPECT_EQ(t.ac.PST.re, 0);
  // A susceptance stores reactive power only: 1/2 |V|^2 B, imaginary part -.
  p = {};
  SusceptancePower(t, p, i, 2, 2, 0);
  EXPECT_NEAR(p.re, 0, 1e-15);
  EXPECT_NEAR(p.im, -0.5, 1e-15);
  // A source generates -1/2 V conj(I): V = 1, I = 0.25 - 0.25j.
  VoltageSourcePower(t, p, i, 1, 0, 3);
  EXPECT_DOUBLE_EQ(i.re, 0.25);
  EXPECT_DOUBLE_EQ(p.re, -0.125);
  EXPECT_DOUBLE_EQ(p.im, -0.125);
  EXPECT_DOUBLE_EQ(t.ac.PGT.re, -0.125);
  ComplexValue s;
  EXPECT_EQ(ComplexAdd(s, {1, 2}, {3, 4}), 4);
  EXPECT_EQ(ComplexSubtract(s, {1, 2}, {3, 5}), -2);
  EXPECT_EQ(s.im, -3);
}

TEST(AcStampPass, FamilyOrder) {
  // clang-format off
  const std::vector<std::string> expected = {
      "Capacitor", "Inductor", "Mutual Inductor", "Resistor", "Switch", "S Device", "W Device", "Diode",
      "Juncap 4", "Juncap 200", "Bipolar", "Mextram", "Modella", "MOS 11", "MOS 20", "MOS 31", "MOS 40",
      "Mosfet PSP", "Mosfet PSP NQS", "Jfet", "GaAsFET", "Mosfet", "BSIM 1", "BSIM 2", "BSIM 3", "BSIM 4", "EKV",
      "IGBT", "Dependent Source", "Sine source", "PulseSource", "User Source", "WAV File Source", "Spice Source",
      "Spice Poly", "Opamp", "Transmission Line", "Lossy Transmission Line", "Laplace Source", "NPort",
      "Table3 Source", "Function Source", "Table Source"};
  // clang-format on
  std::vector<std::string> names;
  for (int family : ACStampOrder()) names.emplace_back(GetFamilyInfo(family).displayName);
  EXPECT_EQ(names, expected);
}

ComplexValue Polar(double dB, double degrees) {
  const double m = std::pow(10, dB / 20), r = degrees * M_PI / 180;
  return {m * std::cos(r), m * std::sin(r)};
}

TEST(AcNPort, InterpolatesMagnitudeInLogFrequencyAndPhaseAcross180) {
  NPortTable table(2);
  table[0].frequency = 1e6;
  table[0].matrix = {Polar(0, 170)};
  table[1].frequency = 1e7;
  table[1].matrix = {Polar(-20, -170)};
  ComplexValue z;
  const double f = std::sqrt(1e6 * 1e7);  // 3.162 MHz
  InterpolateNPortParameter(table, z, 1, 0, f);
  EXPECT_NEAR(20 * std::log10(std::hypot(z.re, z.im)), -10, 1e-9);
  const double phase = std::atan2(z.im, z.re) * 180 / M_PI;
  // Linear in frequency from 170 to 190 degrees: past 180, so negative here.
  const double expected = 190 + 20 / 9e6 * (f - 1e7);
  EXPECT_NEAR(std::remainder(phase - expected, 360), 0, 1e-9);
  EXPECT_GT(std::fabs(phase), 170);  // never through 0

  InterpolateNPortParameter(table, z, 2, 0, 2e7);  // above the last row
  EXPECT_DOUBLE_EQ(z.re, table[1].matrix[0].re);
  EXPECT_DOUBLE_EQ(z.im, table[1].matrix[0].im);
  InterpolateNPortParameter(table, z, 1, 0, 1e5);  // below the first row
  EXPECT_DOUBLE_EQ(z.re, table[0].matrix[0].re);

  table[0].matrix = {ComplexValue{}};  // a zero magnitude counts as -1000 dB
  InterpolateNPortParameter(table, z, 1, 0, 1e7);
  EXPECT_NEAR(20 * std::log10(std::hypot(z.re, z.im)), -20, 1e-9);
}

}  // namespace
}  // namespace orvx::testing
