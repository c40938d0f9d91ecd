// AC stamps of resistors, capacitors, inductors, mutual inductances and
// switches, solved as whole circuits and compared with hand values and with
// the reference simulator's .ac on the same decks. The voltage source is a
// stand-in stamping a branch and a unit AC excitation (its family is the
// sources').
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "core/sparse/sparse_matrix.h"
#include "devices/common/passive_small_signal.h"
#include "devices/tests/device_fixture.h"
#include "engine/context/ac_system.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/core_records.h"
#include "engine/devices/modes.h"
#include "engine/solve/solve_types.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/solve_fixtures.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;

int SourceAC(SmallSignalContext& t, int flag) {
  if (flag) return 0;
  for (CDevice* d = t.families[kFamSpiceSource].First(); d; d = CDeviceHeader::Next(d)) {
    auto* v = static_cast<TestVoltageSource*>(d);
    if (const int code = StampBranch(t, v->branch, v->node1, v->node2)) return code;
    t.rhs[2 * static_cast<std::size_t>(v->branch)] += v->value;
  }
  return 0;
}

class PassiveAc : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    RegisterACRoutine(kFamSpiceSource, SourceAC);
    t.options.ITL1 = 100;
    t.options.PIVREL = 1e-3;
    t.options.PIVTOL = 1e-13;
  }
  void TearDown() override {
    RegisterACRoutine(kFamSpiceSource, nullptr);
    FreeACSystem(t);
    DeviceTest::TearDown();
  }
  // Unknowns: nodes 1..nodes, then the branches of the sources and inductors
  // in the order they were added.
  TestVoltageSource* V(int a, int b, double magnitude) {
    auto* v = Add(kFamSpiceSource, new TestVoltageSource);
    v->node1 = a;
    v->node2 = b;
    v->value = magnitude;
    branchRecords.push_back(v);
    return v;
  }
  CInductorRecord* L(int a, int b, double value) {
    auto* l = Add(kFamInductor, new CInductorRecord);
    l->node1 = a;
    l->node2 = b;
    l->value = l->nominalValue = value;
    branchRecords.push_back(l);
    return l;
  }
  CMutualInductorRecord* K(CInductorRecord* a, CInductorRecord* b, double k) {
    auto* m = Add(kFamMutualInductor, new CMutualInductorRecord);
    m->primary = a;
    m->secondary = b;
    m->value = m->couplingValue = k;
    m->constant = 1;
    return m;
  }
  int Build(int nodes) {
    int branch = nodes;
    for (CDevice* d : branchRecords) BranchOf(d)->branch = ++branch;
    t.analysisKind = kAnalysisAC;
    t.nodeCount = nodes;
    t.equationCount = 2 * branch;
    const std::size_t n = static_cast<std::size_t>(t.equationCount) + 2;
    t.rhs.assign(n, 0.0);
    t.solution.assign(n, 0.0);
    t.previousSolution.assign(n, 0.0);
    return BuildACSystem(t);
  }
  int SolveAt(double f) {
    t.ac.frequency = f;
    t.ac.omega = 2 * M_PI * f;
    return SolveACPoint(t);
  }
  Complex X(int k) const {
    return {t.solution[2 * static_cast<std::size_t>(k)], t.solution[2 * static_cast<std::size_t>(k) + 1]};
  }
  // Our value of node `node` against the reference's at each frequency.
  void CompareWithReference(const std::string& deck, const std::vector<int>& nodes, double tolerance) {
    if (!ReferenceSimulatorPresent()) GTEST_SKIP() << "no reference simulator";
    const auto points = RunReferenceSimulatorPoints(deck);
    ASSERT_FALSE(points.empty());
    for (const auto& p : points) {
      const double f = p.at("frequency");
      ASSERT_EQ(SolveAt(f), 0);
      for (int n : nodes) {
        const std::string name = "v(" + std::to_string(n) + ")";
        const Complex ref(p.at(name), p.at("im:" + name));
        EXPECT_LE(std::abs(X(n) - ref), tolerance * std::max(1.0, std::abs(ref))) << name << " at " << f;
      }
    }
  }
  std::vector<CDevice*> branchRecords;
};

TEST_F(PassiveAc, RcLowPassAtItsCornerAndAgainstTheReference) {
  V(1, 0, 1);
  R(1, 2, 1e3);
  C(2, 0, 1e-6);
  ASSERT_EQ(Build(2), 0);
  EXPECT_EQ(t.ac.omega, 1000);
  EXPECT_EQ(t.ac.setupPasses, 1);
  const std::int64_t calls = t.ac.stampCalls;

  // omega = 1/RC: H = 1/(1 + j) = 0.5 - 0.5j, |H| = 0.70711 at -45 degrees.
  ASSERT_EQ(SolveAt(1 / (2 * M_PI * 1e-3)), 0);
  EXPECT_NEAR(X(2).real(), 0.5, 1e-9);
  EXPECT_NEAR(X(2).imag(), -0.5, 1e-9);
  EXPECT_NEAR(std::arg(X(2)) * 180 / M_PI, -45, 1e-9);
  // Hand values at a decade either side: 1/(1 + j w RC).
  for (double w : {100.0, 10000.0}) {
    ASSERT_EQ(SolveAt(w / (2 * M_PI)), 0);
    const Complex h = 1.0 / Complex(1, w * 1e-3);
    EXPECT_NEAR(std::abs(X(2) - h), 0, 1e-12) << w;
    EXPECT_EQ(t.ac.stampCalls, calls);
  }
  EXPECT_EQ(t.ac.setupPasses, 1);

  CompareWithReference("rc low-pass\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nC1 2 0 1u\n.ac dec 5 1 1meg\n.end\n", {2},
                       1e-9);
}

// Within a sweep, fixed resistors and capacitors stamp from a copy taken at
// the sweep's first point; stepped and held ones are reread at every point,
// and the next sweep takes a fresh copy. Either way the solution is the
// per-point one to the bit.
TEST_F(PassiveAc, ASweepStampsFixedValuesFromItsCopyAndRereadsTheOthers) {
  V(1, 0, 1);
  CResistorRecord* fixedR = R(1, 2, 1e3);
  C(2, 0, 1e-6);
  CResistorRecord* stepped = R(2, 3, 500);
  stepped->varied = 1;
  CCapacitorRecord* held = C(3, 0, 2e-7);
  held->hold = 1;
  ASSERT_EQ(Build(3), 0);
  const std::vector<double> frequencies = {10, 159.15, 1e3, 1e4};
  const auto perPoint = [&] {
    std::vector<Complex> out;
    const std::uint64_t sweep = t.ac.sweep;
    t.ac.sweep = 0;  // outside a sweep every value is reread
    for (double f : frequencies) {
      EXPECT_EQ(SolveAt(f), 0);
      out.push_back(X(3));
    }
    t.ac.sweep = sweep;
    return out;
  };
  const auto sweep = [&](const std::vector<Complex>& expected, int changeAt, double steppedValue) {
    t.acRun.firstPoint = 1;
    for (std::size_t k = 0; k < frequencies.size(); ++k) {
      if (static_cast<int>(k) == changeAt) stepped->value = steppedValue;
      ASSERT_EQ(SolveAt(frequencies[k]), 0);
      t.acRun.firstPoint = 0;
      EXPECT_EQ(X(3), expected[k]) << frequencies[k];
    }
  };
  const std::vector<Complex> first = perPoint();
  sweep(first, -1, 0);

  // A stepped value moved between points is met at the next point.
  stepped->value = 800;
  const std::vector<Complex> moved = perPoint();
  stepped->value = 500;
  std::vector<Complex> mixed = first;
  mixed[2] = moved[2];
  mixed[3] = moved[3];
  sweep(mixed, 2, 800);
  EXPECT_NE(mixed[2], first[2]);

  // A fixed value changed between sweeps (another case) is taken up by the next one.
  fixedR->value = 2e3;
  const std::vector<Complex> second = perPoint();
  EXPECT_NE(second[0], first[0]);
  sweep(second, -1, 0);
}

TEST_F(PassiveAc, SeriesRlcAgainstTheReference) {
  V(1, 0, 1);
  R(1, 2, 100);
  L(2, 3, 10e-3);
  C(3, 0, 1e-6);
  ASSERT_EQ(Build(3), 0);
  // At resonance (1/sqrt(LC) = 1e4 rad/s) the reactances cancel: V(3) = -j Z0/R.
  ASSERT_EQ(SolveAt(1e4 / (2 * M_PI)), 0);
  EXPECT_NEAR(X(3).real(), 0, 1e-9);
  EXPECT_NEAR(X(3).imag(), -1, 1e-9);
  EXPECT_NEAR(std::abs(X(4)), 1e-2, 1e-12);  // the inductor current 1/R
  CompareWithReference(
      "series rlc\nV1 1 0 DC 0 AC 1\nR1 1 2 100\nL1 2 3 10m\nC1 3 0 1u\n.ac dec 10 10 1meg\n.end\n", {2, 3},
      1e-8);
}

TEST_F(PassiveAc, InductorIsAShortAtZeroFrequency) {
  V(1, 0, 1);
  L(1, 2, 1e-3);
  R(2, 0, 1e3);
  ASSERT_EQ(Build(2), 0);
  ASSERT_EQ(SolveAt(0), 0);
  EXPECT_NEAR(std::abs(X(2) - Complex(1, 0)), 0, 1e-12);
  EXPECT_NEAR(std::abs(X(4) - Complex(1e-3, 0)), 0, 1e-15);  // the inductor's branch current
  // The branch row: (a,k) +1, (k,a) +1, (k,b) -1, (b,k) -1, then -j omega L at (k,k).
  SparseMatrix* m = t.ac.matrix;
  EXPECT_EQ(MatrixGetElement(m, 4, 1)->re, 1);
  EXPECT_EQ(MatrixGetElement(m, 4, 2)->re, -1);
  EXPECT_EQ(MatrixGetElement(m, 4, 4)->im, 0);
}

TEST_F(PassiveAc, CoupledInductorsAgainstTheReferenceAndTheCouplingLimits) {
  V(1, 0, 1);
  R(1, 2, 10);
  auto* l1 = L(2, 0, 1e-3);
  auto* l2 = L(3, 0, 4e-3);
  auto* k = K(l1, l2, 0.9);
  R(3, 0, 100);
  ASSERT_EQ(Build(3), 0);
  CompareWithReference(
      "transformer\nV1 1 0 DC 0 AC 1\nR1 1 2 10\nL1 2 0 1m\nL2 3 0 4m\nK1 L1 L2 0.9\nR2 3 0 100\n"
      ".ac dec 10 10 1meg\n.end\n",
      {2, 3}, 1e-8);

  // A coupling of exactly 1 stamps 0.999999999999999.
  k->couplingValue = 1;
  ASSERT_EQ(Build(3), 0);  // omega 1000 in the set-up pass
  const double expected = -1000 * 0.999999999999999 * std::sqrt(1e-3 * 4e-3);
  EXPECT_DOUBLE_EQ(MatrixGetElement(t.ac.matrix, l1->branch, l2->branch)->im, expected);
  EXPECT_DOUBLE_EQ(MatrixGetElement(t.ac.matrix, l2->branch, l1->branch)->im, expected);
  // Above 1 in magnitude the pass stops with a message.
  k->couplingValue = -1.5;
  EXPECT_EQ(ACLoad(t), kErrAlreadyReported);
  EXPECT_TRUE(Reported(10836));
}

TEST_F(PassiveAc, ExpressionValuesAreClampedAndIterated) {
  t.options.RMIN = 1e-3;
  auto* zero = R(1, 0, 5);
  auto* tiny = R(1, 0, 5);
  auto* stepped = R(1, 0, 5);
  auto* cap = C(1, 0, 1e-6);
  test::Rpn zeroValue, tinyValue, steppedValue, capValue;
  zeroValue.c(0);
  tinyValue.c(-1e-9);
  steppedValue.c(7);
  capValue.c(0);
  zero->expression.compiled = zeroValue.h.get();
  tiny->expression.compiled = tinyValue.h.get();
  stepped->expression.compiled = steppedValue.h.get();
  stepped->varied = 1;  // the target of a stepped parameter keeps its value
  stepped->effectiveValue = 4;
  cap->expression.compiled = capValue.h.get();
  ASSERT_EQ(Build(1), 0);
  EXPECT_EQ(t.ac.formulaValues, 1);
  // Stamps in order: zero (+RMIN), tiny (-RMIN), stepped, capacitor.
  EXPECT_DOUBLE_EQ(t.ac.handles[4][0], 1000 - 1000 + 0.25);  // (1,1) is shared by all four
  EXPECT_EQ(zero->value, 1e-3);
  EXPECT_EQ(zero->effectiveValue, 1e-3);
  EXPECT_EQ(tiny->value, -1e-3);
  EXPECT_EQ(stepped->effectiveValue, 4);
  EXPECT_EQ(cap->value, 1e-100);

  // Without an expression the operating point's value stands, and a
  // resistance of 0 still never reaches 1/R.
  for (CResistorRecord* r : {zero, tiny, stepped}) r->expression.compiled = nullptr;
  cap->expression.compiled = nullptr;
  zero->effectiveValue = 0;
  zero->value = 0;
  double value = 0;
  t.ac.formulaValues = 0;
  ASSERT_EQ(PassiveACValue(t, zero, *zero, true, &value), 0);
  EXPECT_EQ(value, 1e-3);
  EXPECT_EQ(t.ac.formulaValues, 0);
}

TEST_F(PassiveAc, SwitchesStampTheirPresentResistance) {
  V(1, 0, 1);
  R(1, 2, 1e3);
  auto* s = Add(kFamSwitch, new CSwitchRecord);
  s->node1 = 2;
  s->node2 = 0;
  s->resistance = 1e3;
  auto* sw = Add(kFamSDevice, new CSwitchSWRecord);
  sw->nodePlus = 2;
  sw->nodeMinus = 0;
  sw->previousResistance = 1e3;
  ASSERT_EQ(Build(2), 0);
  ASSERT_EQ(SolveAt(1e3), 0);
  EXPECT_NEAR(std::abs(X(2) - Complex(1.0 / 3, 0)), 0, 1e-12);

  // The value pass: the dissipated power of every conductance, nothing stored.
  ASSERT_EQ(ACPowerPass(t), 0);
  const double v1 = 2.0 / 3, v2 = 1.0 / 3;
  EXPECT_NEAR(t.ac.PDT.re, 0.5 * (v1 * v1 + 2 * v2 * v2) / 1e3, 1e-15);
  EXPECT_EQ(t.ac.PST.re, 0);
}

// A Laplace low-pass 1/(1 + S RC) beside the RC circuit it stands for, and
// a frequency table of magnitude 2 at 90 degrees, each into a load.
TEST_F(PassiveAc, LaplaceLowPassMatchesItsRcCircuitAndTablesTheirRows) {
  InstallExprContextLookup();
  test::Rpn lowPass;
  lowPass.c(1).c(1).push(29).c(1e-3).op(kOpMultiply).op(kOpAdd).op(kOpDivide);
  lowPass.h->thread = &t;
  lowPass.h->complex = 1;
  V(1, 0, 1);
  R(1, 2, 1e3);
  C(2, 0, 1e-6);
  auto* laplace = Add(kFamLaplaceSource, new CLaplaceSourceRecord);
  laplace->recordKind = 33;
  laplace->node1 = 1;
  laplace->outputPlus = 3;
  laplace->expression.compiled = lowPass.h.get();
  branchRecords.push_back(laplace);
  R(3, 0, 1e3);
  auto* table = Add(kFamTable3Source, new CTable3SourceRecord);
  table->recordKind = 45;
  table->node1 = 1;
  table->outputPlus = 4;
  table->buffer = {1, 2, 90, 1e9, 2, 90};
  table->tableCount = 2;
  table->magnitudeUnit = kMagnitudeMag;
  branchRecords.push_back(table);
  R(4, 0, 1e3);
  const int built = Build(4);
  for (double f : {1.0, 159.15494309189535, 1e4}) {
    if (built || SolveAt(f)) break;
    EXPECT_NEAR(std::abs(X(3) - X(2)), 0, 1e-12) << f;
    EXPECT_NEAR(std::abs(X(3) - 1.0 / Complex(1, 2 * M_PI * f * 1e-3)), 0, 1e-12) << f;
    EXPECT_NEAR(std::abs(X(4) - Complex(0, 2)), 0, 1e-12) << f;
  }
  laplace->expression.compiled = nullptr;
  EXPECT_EQ(built, 0);
}

}  // namespace
}  // namespace orvx::testing
