// Equation numbering, matrix set-up and the stamp protocol.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "engine/devices/record_bases.h"
#include "engine/tests/solve_fixtures.h"

namespace orvx::testing {
namespace {

class BranchDevice : public CDevice, public CBranchRecord {};

struct BranchRow {
  int family;
  int kind;
  char mark;
  int branches;
};

TEST_F(SolveTest, EachRecordKindTakesItsBranches) {
  const BranchRow rows[] = {
      {kFamInductor, 0, 0, 1},
      {kFamSineSource, 0, 0, 1},
      {26, 0, 0, 1},
      {34, 0, 0, 1},
      {35, 0, 0, 1},
      {kFamSpiceSource, 30, 0, 1},
      {kFamSpiceSource, 31, 0, 0},
      {kFamDependentSource, 26, 0, 0},
      {kFamDependentSource, 27, 0, 1},
      {kFamDependentSource, 28, 0, 1},
      {kFamDependentSource, 29, 0, 2},
      {40, 52, 0, 1},
      {40, 53, 0, 1},
      {40, 51, 0, 0},
      {29, 0, '%', 1},
      {29, 0, '#', 0},
      {kFamSampleAndHold, 0, 0, 1},
      {30, 39, 0, 0},
      {30, 40, 0, 1},
      {30, 41, 0, 1},
      {30, 42, 0, 2},
      {28, 31, 0, 0},
      {28, 32, 0, 1},
      {28, 33, 0, 1},
      {28, 34, 0, 2},
      {31, 43, 0, 0},
      {31, 44, 0, 1},
      {31, 45, 0, 1},
      {31, 46, 0, 2},
      {33, 0, 0, 2},
      {46, 0, 0, 2},
      {kFamDac, 0, 0, 1},
  };
  for (const BranchRow& row : rows) {
    CThread c;
    c.nodeCount = 5;
    auto* d = new BranchDevice;
    d->recordKind = row.kind;
    d->kindMark = row.mark;
    c.families[row.family].AddDevice(d);
    SCOPED_TRACE(::testing::Message() << "family " << row.family << " kind " << row.kind);
    EXPECT_EQ(c.NumberBranchEquations(), 5 + row.branches);
    EXPECT_EQ(d->branch, row.branches >= 1 ? 6 : 0);
    EXPECT_EQ(d->branch2, row.branches == 2 ? 7 : 0);
  }
}

TEST_F(SolveTest, BranchesFollowTheFamilyOrderAndLinkedInductorsBorrowLast) {
  t.nodeCount = 2;
  auto make = [this](int family, int kind) {
    auto* d = new BranchDevice;
    d->recordKind = kind;
    t.families[family].AddDevice(d);
    return d;
  };
  BranchDevice* dac = make(kFamDac, 0);
  BranchDevice* h = make(kFamDependentSource, 29);
  BranchDevice* function = make(29, 0);
  function->kindMark = '%';
  BranchDevice* linked = make(kFamInductor, 0);
  linked->linkedFunctionSource = function;
  BranchDevice* linkedToOther = make(kFamInductor, 0);
  linkedToOther->linkedFunctionSource = function;
  linkedToOther->otherLinkedSource = dac;
  BranchDevice* inductor = make(kFamInductor, 0);
  BranchDevice* source = make(kFamSpiceSource, 30);
  BranchDevice* poly = make(40, 52);
  poly->controlSources[0] = source;
  poly->controlSources[1] = h;

  EXPECT_EQ(t.NumberBranchEquations(), 9);
  EXPECT_EQ(inductor->branch, 3);
  EXPECT_EQ(source->branch, 4);
  EXPECT_EQ(h->branch, 5);
  EXPECT_EQ(h->branch2, 6);  // the output branch
  EXPECT_EQ(poly->branch, 7);
  EXPECT_EQ(poly->controlBranches[0], 4);
  EXPECT_EQ(poly->controlBranches[1], 5);
  EXPECT_EQ(function->branch, 8);
  EXPECT_EQ(dac->branch, 9);
  EXPECT_EQ(linked->branch, 8);         // the function source's branch
  EXPECT_EQ(linkedToOther->branch, 9);  // its other linked record's branch
}

TEST_F(SolveTest, AcTypeAnalysesStoreTwiceTheEquations) {
  t.nodeCount = 3;
  V(1, 0, 1);
  for (auto [kind, count] : {std::pair{0, 4}, {1, 8}, {2, 4}, {3, 4}, {5, 8}}) {
    t.analysisKind = kind;
    EXPECT_EQ(t.EquationCount(), count) << "analysis kind " << kind;
  }
}

// A context whose matrix exists, with an empty handle list in use.
class AllocationTest : public SolveTest {
 protected:
  void SetUp() override {
    SolveTest::SetUp();
    t.matrixContext.equationCount = 8;
    ASSERT_EQ(MatrixCreate(&t.matrixContext, &t.dcMatrix[0]), 0);
    t.matrixHolder = &t.dcMatrix[0];
    t.handleList = &t.elementHandles;
  }
  std::vector<std::pair<int, int>> Positions() {
    std::vector<std::pair<int, int>> out;
    SparseMatrix* m = t.dcMatrix[0];
    for (double* h : t.elementHandles) {
      bool found = false;
      for (int r = 0; r <= 8 && !found; ++r)
        for (int c = 0; c <= 8 && !found; ++c)
          if (r && c && MatrixGetElement(m, r, c) && &MatrixGetElement(m, r, c)->re == h) {
            out.emplace_back(r, c);
            found = true;
          }
    }
    return out;
  }
};

TEST_F(AllocationTest, ShapesReserveTheirElementsInOrder) {
  using P = std::vector<std::pair<int, int>>;
  struct Case {
    const char* name;
    std::function<int(CThread&)> alloc;
    P expected;
  };
  const Case cases[] = {
      {"pair", [](CThread& c) { return c.AllocPairElements(1, 2); }, P{{1, 2}, {2, 1}, {1, 1}, {2, 2}}},
      {"cross", [](CThread& c) { return c.AllocCrossElements(1, 2, 3, 4); },
       P{{3, 1}, {3, 2}, {4, 1}, {4, 2}}},
      {"branch", [](CThread& c) { return c.AllocBranchElements(5, 1, 2); },
       P{{5, 1}, {5, 2}, {1, 5}, {2, 5}}},
      {"G", [](CThread& c) { return c.AllocDependentSourceElements(0, 5, 1, 2, 3, 4); },
       P{{3, 1}, {3, 2}, {4, 1}, {4, 2}}},
      {"F", [](CThread& c) { return c.AllocDependentSourceElements(1, 5, 1, 2, 3, 4); },
       P{{5, 1}, {5, 2}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}},
      {"E", [](CThread& c) { return c.AllocDependentSourceElements(2, 5, 1, 2, 3, 4); },
       P{{5, 1}, {5, 2}, {5, 3}, {5, 4}, {3, 5}, {4, 5}}},
      {"H", [](CThread& c) { return c.AllocDependentSourceElements(3, 5, 1, 2, 3, 4); },
       P{{5, 1}, {5, 2}, {1, 5}, {2, 5}, {6, 3}, {6, 4}, {3, 6}, {4, 6}, {6, 5}}},
  };
  for (const Case& c : cases) {
    t.elementHandles.clear();
    ASSERT_EQ(c.alloc(t), 0) << c.name;
    EXPECT_EQ(Positions(), c.expected) << c.name;
    EXPECT_EQ(t.elementCursor, c.expected.size() - 1) << c.name;
  }
}

TEST_F(AllocationTest, ShuntElementsOnlyDuringAnOperatingPointAboveTwenty) {
  for (auto [digerr, op, expected] : {std::tuple{20, 1, 0u}, {21, 0, 0u}, {21, 1, 4u}}) {
    t.elementHandles.clear();
    t.options.DIGERRDEFAULT = digerr;
    t.operatingPoint = op;
    ASSERT_EQ(t.AllocShuntElements(1, 2), 0);
    EXPECT_EQ(t.elementHandles.size(), expected);
  }
}

TEST_F(AllocationTest, AMissingMatrixIsOutOfMemory) {
  SparseMatrix* none = nullptr;
  t.matrixHolder = &none;
  EXPECT_EQ(t.AllocMatrixElement(1, 1), kErrOutOfMemory);
}

TEST_F(SolveTest, StampsAddTheirValuesHandleByHandle) {
  const double x = 3;
  struct Case {
    int k;
    std::vector<double> values;
  };
  const Case cases[] = {
      {0, {x, -x, -x, x}},
      {1, {1, -1, 1, -1, x, -x}},
      {2, {-x, x, 1, -1, 1, -1}},
      {3, {1, -1, 1, -1, 1, -1, 1, -1, -x}},
      {4, {}},
  };
  for (const Case& c : cases) {
    std::vector<double> cells(10, 0.5);
    std::vector<double*> handles;
    for (double& cell : cells) handles.push_back(&cell);
    t.handleList = &handles;
    t.elementCursor = 0;
    t.StampDependentSource(c.k, x);
    EXPECT_EQ(t.elementCursor, c.values.size()) << "kind " << c.k;
    for (std::size_t i = 0; i < cells.size(); ++i)
      EXPECT_EQ(cells[i], 0.5 + (i < c.values.size() ? c.values[i] : 0)) << "kind " << c.k << " handle " << i;
  }
}

TEST_F(SolveTest, SetUpDerivesTheWorkingTolerances) {
  t.options.VNTOL = 1e-6;
  R(1, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  EXPECT_NEAR(t.tolerances.reltolPowerTerm, 0.00125, 1e-15);
  EXPECT_DOUBLE_EQ(t.tolerances.reltolFraction[0], 1e-6);
  EXPECT_DOUBLE_EQ(t.tolerances.reltolFraction[1], 1e-6);
  EXPECT_DOUBLE_EQ(t.tolerances.loosenedRELTOL, 1e-3);
  EXPECT_DOUBLE_EQ(t.tolerances.loosenedVNTOL, 1e-6);
  t.options.VNTOL = 1e-3;
  t.options.RELTOL = 0.1;
  t.DeriveTolerances();
  EXPECT_DOUBLE_EQ(t.tolerances.loosenedVNTOL, 1e-4);
  EXPECT_DOUBLE_EQ(t.tolerances.loosenedRELTOL, 0.01);
  EXPECT_DOUBLE_EQ(t.tolerances.reltolPowerTerm, 0.005);
  t.options.RELTOL = 0;
  t.DeriveTolerances();
  EXPECT_DOUBLE_EQ(t.tolerances.reltolPowerTerm, 0.01 * std::pow(2.0, -50));
}

TEST_F(SolveTest, SetUpStartsTheRunAndOrdersTheMatrix) {
  R(1, 0, 1e3);
  t.dt = 0;
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  EXPECT_NE(t.dcMatrix[0], nullptr);
  EXPECT_EQ(t.matrixReady, 1);
  EXPECT_EQ(t.elementHandles.size(), 4u);
  EXPECT_EQ(t.dt, 1);
  EXPECT_EQ(t.stepRatio, 1);
  EXPECT_EQ(t.stepRatioPlusOne, 2);
  EXPECT_EQ(t.vectorBytes, 3 * sizeof(double));
  EXPECT_EQ(t.activeFamilyCount, 1);
  // A second set-up of the same matrix fetches the same elements again.
  const std::vector<double*> first = t.elementHandles;
  ASSERT_EQ(t.SetUp(0, &t.dcMatrix[0], &t.elementHandles), 0);
  EXPECT_EQ(t.elementHandles, first);
}

TEST_F(SolveTest, FrequencyDomainSourcesGetAStepOfOne) {
  // Laplace (28) and N-port (25) records built on the table-source base,
  // frequency-table records (31) on their own base: a step that is not
  // positive becomes 1, a positive one stays.
  struct Row {
    int family;
    bool table3;
    double step;
    double expected;
  };
  const Row rows[] = {{28, false, 0, 1}, {25, false, -2, 1},     {31, true, 0, 1},
                      {31, true, -1, 1}, {31, true, 0.25, 0.25}, {28, false, 0.5, 0.5}};
  std::vector<CFrequencyStepRecord*> records;
  for (const Row& row : rows) {
    CDevice* d;
    if (row.table3) {
      auto* r = new CTable3SourceRecordBase;
      r->step = row.step;
      records.push_back(r);
      d = r;
    } else {
      auto* r = new CTableSourceRecordBase;
      r->step = row.step;
      records.push_back(r);
      d = r;
    }
    Add(row.family, d);
  }
  t.DefaultFrequencySteps();
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i]->step, rows[i].expected) << i;
}

TEST_F(SolveTest, TheStartingPointMarkBelongsToEachContext) {
  R(1, 0, 1e3);
  CThread other;
  other.startingPointPrepared = 1;
  t.startingPointPrepared = 1;
  ASSERT_EQ(SetUpOperatingPoint(1), 0);  // clears its own mark only
  EXPECT_EQ(t.startingPointPrepared, 0);
  EXPECT_EQ(other.startingPointPrepared, 1);
}

TEST_F(SolveTest, ACircuitWithoutNodesSetsUpNothing) {
  EXPECT_EQ(SetUpOperatingPoint(0), 0);
  EXPECT_EQ(t.dcMatrix[0], nullptr);
  EXPECT_EQ(t.operatingPoint, 0);
}

TEST_F(SolveTest, TinyPassiveValuesAreClampedBeforeSetUp) {
  class Capacitor : public CTwoTerminalDevice, public CPassiveValue {
   public:
    CPassiveValue* AsPassive() override { return this; }
  };
  TestConductance* zero = R(1, 0, 0);
  TestConductance* negative = R(1, 0, -1e-9);
  TestConductance* normal = R(1, 0, 50);
  auto* c = new Capacitor;
  c->value = 0;
  Add(kFamCapacitor, c);
  auto* cn = new Capacitor;
  cn->value = -1e-120;
  Add(kFamCapacitor, cn);
  t.RefreshPassiveValues();
  EXPECT_EQ(zero->value, 1e-6);
  EXPECT_EQ(negative->value, -1e-6);
  EXPECT_EQ(normal->value, 50);
  EXPECT_EQ(c->value, 1e-100);
  EXPECT_EQ(cn->value, -1e-100);
  t.RestorePassiveValues();
  EXPECT_EQ(zero->value, 0);
  double tiny = 0;
  ClampTinyValue(tiny);
  EXPECT_EQ(tiny, 1e-100);
}

TEST_F(SolveTest, ActiveFamiliesKeepTheFixedLoadOrder) {
  R(1, 0, 1);
  V(1, 0, 1);
  Dependent(28, 1, 0, 2, 0, 1);
  auto* diode = new TestDiode;
  diode->node1 = 1;
  Add(kFamDiode, diode);
  t.BuildActiveFamilies();
  ASSERT_EQ(t.activeFamilyCount, 4);
  EXPECT_EQ(t.activeFamilies[0], &t.families[kFamDiode]);
  EXPECT_EQ(t.activeFamilies[1], &t.families[kFamDependentSource]);
  EXPECT_EQ(t.activeFamilies[2], &t.families[kFamSpiceSource]);
  EXPECT_EQ(t.activeFamilies[3], &t.families[kFamResistor]);
}

TEST_F(SolveTest, VoltageConditionsGetTheirElementsAfterTheFamilies) {
  R(1, 0, 1e3);
  R(2, 0, 1e3);
  NodeCondition between, toGround;
  between.firstNode = 1;
  between.secondNode = 2;
  toGround.firstNode = 2;
  t.nodeConditions.conditions = {between, toGround};
  ASSERT_EQ(SetUpOperatingPoint(2), 0);
  ASSERT_EQ(t.elementHandles.size(), 16u);
  SparseMatrix* m = t.dcMatrix[0];
  auto at = [m](int r, int c) { return &MatrixGetElement(m, r, c)->re; };
  const NodeCondition& c = t.nodeConditions.conditions[0];
  EXPECT_EQ(t.elementHandles[8], at(1, 2));
  EXPECT_EQ(c.elements[0], at(1, 1));
  EXPECT_EQ(c.elements[1], at(2, 2));
  EXPECT_EQ(c.elements[2], at(1, 2));
  EXPECT_EQ(c.elements[3], at(2, 1));
  const NodeCondition& g = t.nodeConditions.conditions[1];
  EXPECT_EQ(g.elements[0], at(2, 2));
  EXPECT_EQ(g.elements[1], nullptr);
  EXPECT_EQ(g.elements[2], nullptr);
  EXPECT_EQ(g.elements[3], nullptr);
}

int g_mismatchFamily = -1;
std::size_t g_mismatchReserved = 0, g_mismatchUsed = 0;

TEST_F(SolveTest, ALoadUsingOtherHandlesThanItsSetUpIsCaught) {
  SetStampMismatchHandler([](int family, std::size_t reserved, std::size_t used) {
    g_mismatchFamily = family;
    g_mismatchReserved = reserved;
    g_mismatchUsed = used;
  });
  R(1, 0, 1e3)->shortLoad = true;
  ASSERT_EQ(SetUpOperatingPoint(1), 0);
  EXPECT_EQ(g_mismatchFamily, kFamResistor);
  EXPECT_EQ(g_mismatchReserved, 4u);
  EXPECT_EQ(g_mismatchUsed, 2u);
}

TEST_F(SolveTest, ShuntsFollowTheMatrixNotTheModeOfTheLoad) {
  // G from V(1) into RL at node 2; set up during an operating point with
  // the shunt option on, then loaded outside it: the shunt handles are
  // still consumed, so the resistor after it stamps where it reserved.
  t.options.DIGERRDEFAULT = 21;
  V(1, 0, 1);
  CDependentSourceRecord* g = Dependent(26, 1, 0, 2, 0, 1e-3);
  R(2, 0, 1e3);
  ASSERT_EQ(SetUpOperatingPoint(2), 0);
  EXPECT_EQ(t.elementHandles.size(), 4u + 4u + 4u + 4u);
  t.operatingPoint = 0;
  ASSERT_EQ(t.iter8(10, 0), 0);
  EXPECT_NEAR(NodeVoltage(t, 2), -1e-3 / (1e-3 + 1e-15), 1e-9);
  EXPECT_DOUBLE_EQ(g->outputValue, 1e-3);
}

}  // namespace
}  // namespace orvx::testing
