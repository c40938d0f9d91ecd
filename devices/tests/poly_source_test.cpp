// Polynomial controlled sources on the element-handle stand-in: monomial
// order, values and derivatives, the stamps of the four kinds and the
// controlling values of the iteration modes.
#include "devices/poly/poly_source.h"

#include <array>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/devices/modes.h"

namespace orvx::testing {
namespace {

class PolyBench : public DeviceTest {
 protected:
  CSpicePolyRecord* Source(int kind, int outPlus, int outMinus, std::vector<std::array<int, 2>> inputs,
                           std::vector<double> coefficients) {
    auto* s = Add(kFamSpicePoly, new CSpicePolyRecord);
    s->recordKind = kind;
    s->outPlus = outPlus;
    s->outMinus = outMinus;
    for (auto [a, b] : inputs) {
      PolyInput in;
      in.nodePlus = a;
      in.nodeMinus = b;
      in.branch = a;  // F and H read the branch current
      s->inputs.push_back(in);
    }
    s->dimension = static_cast<int>(inputs.size());
    s->coefficients = std::move(coefficients);
    return s;
  }
};

TEST_F(PolyBench, MonomialOrder) {
  int e[2] = {0, 0};
  const int expected[][2] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
  for (const auto& x : expected) {
    NextPolyExponents(e, 2);
    EXPECT_EQ(e[0], x[0]);
    EXPECT_EQ(e[1], x[1]);
  }
  int three[3] = {0, 0, 0};
  const int order3[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0}, {1, 1, 0},
                           {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}, {3, 0, 0}};
  for (const auto& x : order3) {
    NextPolyExponents(three, 3);
    EXPECT_EQ((std::array<int, 3>{three[0], three[1], three[2]}), (std::array<int, 3>{x[0], x[1], x[2]}));
  }
  int one = 0;
  for (int k = 1; k <= 4; ++k) {
    NextPolyExponents(&one, 1);
    EXPECT_EQ(one, k);
  }
}

TEST_F(PolyBench, TransconductanceValueDerivativesAndStamps) {
  // G from node 3 to ground controlled by V(1) and V(2):
  // 0.5 + 2 x1 + 3 x2 + 4 x1^2.
  CSpicePolyRecord* g = Source(kPolyG, 3, 0, {{1, 0}, {2, 0}}, {0.5, 2, 3, 4});
  StandIn(8, 3);
  t.initMode = kInitFloat;
  t.solution[1] = 1.5;
  t.solution[2] = -0.25;
  ASSERT_EQ(Load(kFamSpicePoly), 0);
  const double x1 = 1.5, x2 = -0.25;
  const double y = 0.5 + 2 * x1 + 3 * x2 + 4 * x1 * x1;
  EXPECT_DOUBLE_EQ(g->outputValue, y);
  const double g1 = 2 + 8 * x1, g2 = 3;
  EXPECT_DOUBLE_EQ(g->inputs[0].derivative, g1);
  EXPECT_DOUBLE_EQ(g->inputs[1].derivative, g2);
  // Per input: (out+, a) +g, (out+, b) -g, (out-, a) -g, (out-, b) +g.
  const double stamps[8] = {g1, -g1, -g1, g1, g2, -g2, -g2, g2};
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(cells[static_cast<std::size_t>(k)], stamps[k]) << k;
  const double b0 = y - g1 * x1 - g2 * x2;
  EXPECT_DOUBLE_EQ(t.rhs[3], -b0);
  EXPECT_DOUBLE_EQ(t.rhs[0], b0);

  // Trailing zero coefficients change nothing.
  g->coefficients.insert(g->coefficients.end(), {0, 0, 0});
  EXPECT_DOUBLE_EQ(PolyValue(*g, 0), y);
  EXPECT_DOUBLE_EQ(PolyValue(*g, 1), g1);
  // A tiny value is loaded as 1e-30, a huge one as 1e30 (signs kept).
  g->coefficients = {1e-40};
  EXPECT_EQ(PolyValue(*g, 0), 1e-30);
  g->coefficients = {-1e40};
  EXPECT_EQ(PolyValue(*g, 0), -1e30);
  g->coefficients = {0};
  EXPECT_EQ(PolyValue(*g, 0), 0);
}

TEST_F(PolyBench, VoltageOutputsAndUnitGain) {
  // Unit-gain E: output 2 - 0 follows V(1); stamped with gain 0.99999.
  CSpicePolyRecord* e = Source(kPolyE, 2, 0, {{1, 0}}, {0, 1});
  e->branch = 3;
  StandIn(6, 3);
  t.initMode = kInitFloat;
  t.solution[1] = 2;
  ASSERT_EQ(Load(kFamSpicePoly), 0);
  const double stamps[6] = {1, -1, 1, -1, -0.99999, 0.99999};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(cells[static_cast<std::size_t>(k)], stamps[k]) << k;
  EXPECT_DOUBLE_EQ(t.rhs[3], 2 - 0.99999 * 2);

  // H with one controlling branch current: (branch, a) only.
  t.FreeDevices(0);
  CSpicePolyRecord* h = Source(kPolyH, 2, 0, {{3, 0}}, {1, 10, 0.5});
  h->branch = 4;
  StandIn(5, 4);
  t.solution[3] = 0.2;
  ASSERT_EQ(Load(kFamSpicePoly), 0);
  EXPECT_DOUBLE_EQ(cells[4], -(10 + 0.2));
  EXPECT_DOUBLE_EQ(t.rhs[4], 1 + 2 + 0.02 - 10.2 * 0.2);

  // F from 2 to ground, 0.5 + 2 I(branch 3): (out+, a) +g, (out-, a) -g and
  // the constant part leaving out+.
  t.FreeDevices(0);
  Source(kPolyF, 2, 0, {{3, 0}}, {0.5, 2});
  StandIn(2, 3);
  ASSERT_EQ(Load(kFamSpicePoly), 0);
  EXPECT_DOUBLE_EQ(cells[0], 2);
  EXPECT_DOUBLE_EQ(cells[1], -2);
  EXPECT_DOUBLE_EQ(t.rhs[2], -0.5);
  EXPECT_DOUBLE_EQ(t.rhs[0], 0.5);
}

TEST_F(PolyBench, ControllingValuesOfTheIterationModes) {
  int limited = 0;
  t.solution = {0, 3, 1};
  t.acceptedSolution[0] = {0, 2, 0};
  t.acceptedSolution[1] = {0, 1, 0};
  t.initMode = kInitFloat;
  EXPECT_EQ(ControllingValue(t, 9, 1, 2, &limited), 2);
  EXPECT_EQ(limited, 0);
  t.initMode = kInitJunction;
  EXPECT_EQ(ControllingValue(t, 9, 1, 2, &limited), 9);
  EXPECT_EQ(limited, 1);
  limited = 0;
  t.initMode = kInitTransientStart;
  EXPECT_EQ(ControllingValue(t, 9, 1, 2, &limited), 2);
  EXPECT_EQ(limited, 1);
  // Predictor: 2 V1 - V2 from the accepted points, close to the present 2
  // (within 0.1): kept.
  limited = 0;
  t.initMode = kInitPredict;
  t.stepRatio = 1;
  t.acceptedSolution[0] = {0, 1.25, 0};
  t.acceptedSolution[1] = {0, 0.45, 0};
  EXPECT_DOUBLE_EQ(ControllingValue(t, 9, 1, 2, &limited), 2.05);
  EXPECT_EQ(limited, 0);
  // A predictor far from the present value is pulled to within 0.1 of it.
  t.acceptedSolution[0] = {0, 20, 0};
  EXPECT_DOUBLE_EQ(ControllingValue(t, 9, 1, 2, &limited), 2.2);
  EXPECT_EQ(limited, 1);

  // In the junction initialisation the source starts from its IC values
  // and counts as not converged (reason 24).
  CSpicePolyRecord* g = Source(kPolyG, 3, 0, {{1, 0}}, {0, 2});
  g->inputs[0].initial = 0.25;
  StandIn(4, 3);
  t.initMode = kInitJunction;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamSpicePoly), 0);
  EXPECT_DOUBLE_EQ(g->outputValue, 0.5);
  EXPECT_EQ(t.nonConverged, 1);
  EXPECT_EQ(t.failures[t.failureCount - 1].kind, 24);
  // Output currents below VNTOL never count as changed.
  EXPECT_EQ(PolyCurrentChanged(t, 1e-7, 5e-7), 0);
  EXPECT_EQ(PolyCurrentChanged(t, 1e-3, 2e-3), 1);
}

}  // namespace
}  // namespace orvx::testing
