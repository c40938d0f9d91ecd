// The function source: algebraic and numeric partial derivatives with their
// limits, the zero mode, the stamps of both kinds and the error paths, on
// the element stand-in with hand values.
#include "devices/function/function_source.h"

#include <memory>
#include <vector>

#include "devices/tests/device_fixture.h"
#include "engine/context/expr_binding.h"
#include "engine/devices/family_table.h"
#include "engine/devices/modes.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx::testing {
namespace {

class FunctionSource : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    InstallExprContextLookup();
    StandIn(8, 4);
    t.nodeCount = 3;
    t.matrixReady = 1;
    t.previousSolution = t.solution;
  }
  void TearDown() override {
    for (CDevice* d = t.families[kFamFunctionSource].First(); d; d = CDeviceHeader::Next(d)) {
      auto* s = static_cast<CFunctionSourceRecord*>(d);
      s->expression.compiled = nullptr;
      for (auto& p : s->partials) p->compiled.compiled = nullptr;
    }
    DeviceTest::TearDown();
  }
  // A source of kind 35 or 37 on output (3, 0), branch 4, of the value
  // expression, with dependencies on the given unknowns.
  CFunctionSourceRecord* Source(int kind, test::Rpn& value, int mode, std::vector<int> unknowns,
                                std::vector<test::Rpn*> derivatives = {}) {
    auto* s = Add(kFamFunctionSource, new CFunctionSourceRecord);
    s->typeNumber = kind;
    s->plus = 3;
    s->branch = 4;
    s->derivativeMode = mode;
    value.h->thread = &t;
    s->expression.compiled = value.h.get();
    for (std::size_t i = 0; i < unknowns.size(); ++i) {
      auto p = std::make_unique<CFunctionSourceRecord::PartialDerivative>();
      p->equation = unknowns[i];
      if (i < derivatives.size()) p->compiled.compiled = derivatives[i]->h.get();
      s->partials.push_back(std::move(p));
    }
    return s;
  }
  double* V(int k) { return &t.solution[static_cast<std::size_t>(k)]; }
};

TEST_F(FunctionSource, AlgebraicProductStampsEachOtherFactor) {
  test::Rpn product, dByA, dByB;
  product.push(kOpRealAddress, 0, V(1)).push(kOpRealAddress, 0, V(2)).op(kOpMultiply);
  dByA.push(kOpRealAddress, 0, V(2));
  dByB.push(kOpRealAddress, 0, V(1));
  Source(37, product, kDerivativeAlgebraic, {1, 2}, {&dByA, &dByB});
  *V(1) = 2;
  *V(2) = 3;
  ASSERT_EQ(Load(kFamFunctionSource), 0);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.begin() + 6),
            (std::vector<double>{1, -1, 1, -1, -3, -2}));
  EXPECT_DOUBLE_EQ(t.rhs[4], 6 - 3 * 2 - 2 * 3);
  // The limits of an algebraic derivative.
  struct Case {
    double in, out;
  } cases[] = {{0, 1e-16}, {1, 0.999999999999999}, {-1e-60, -1e-50}, {1e-60, 1e-50}, {-2, -2}};
  for (const Case& c : cases) EXPECT_EQ(LimitAlgebraicDerivative(c.in), c.out) << c.in;
}

TEST_F(FunctionSource, NumericDerivativesStepAndLimit) {
  test::Rpn steep, flat, product;
  steep.c(-1e31).push(kOpRealAddress, 0, V(1)).op(kOpMultiply);
  flat.c(-1e-25).push(kOpRealAddress, 0, V(1)).op(kOpMultiply);
  product.push(kOpRealAddress, 0, V(1)).push(kOpRealAddress, 0, V(2)).op(kOpMultiply);
  CFunctionSourceRecord* a = Source(35, steep, kDerivativeNumeric, {1});
  CFunctionSourceRecord* b = Source(35, flat, kDerivativeNumeric, {1});
  CFunctionSourceRecord* c = Source(35, product, kDerivativeNumeric, {1, 2});
  *V(1) = 0;
  *V(2) = 3;
  double h = 0;
  ASSERT_EQ(NumericDerivative(t, *a, 1, 0, &h), 0);
  EXPECT_EQ(h, -1e30);
  ASSERT_EQ(NumericDerivative(t, *b, 1, 0, &h), 0);
  EXPECT_EQ(h, -1e-20);
  // An unknown at 0 steps absolutely (from the +-1e-20 it is pushed to) and
  // keeps its own value afterwards; one away from 0 steps relatively.
  ASSERT_EQ(NumericDerivative(t, *c, 1, 0, &h), 0);
  EXPECT_NEAR(h, 3, 1e-9);
  EXPECT_EQ(*V(1), 0);
  ASSERT_EQ(NumericDerivative(t, *c, 2, 0, &h), 0);
  EXPECT_EQ(h, 1e-20);  // no change at all: the floor
  *V(1) = 2;
  ASSERT_EQ(NumericDerivative(t, *c, 2, 6, &h), 0);
  EXPECT_NEAR(h, 2, 1e-8);
  EXPECT_EQ(*V(2), 3);
}

TEST_F(FunctionSource, CurrentOutputStampsNodeAndBranchDependencies) {
  test::Rpn sum, one, two;
  sum.push(kOpRealAddress, 0, V(1)).c(2).push(kOpRealAddress, 0, V(4)).op(kOpMultiply).op(kOpAdd);
  one.c(0.5);
  two.c(2);
  Source(35, sum, kDerivativeAlgebraic, {1, 4}, {&one, &two});
  *V(1) = 1;
  *V(4) = 0.25;
  ASSERT_EQ(Load(kFamFunctionSource), 0);
  EXPECT_EQ(std::vector<double>(cells.begin(), cells.begin() + 6),
            (std::vector<double>{0.5, -0.5, -0.5, 0.5, 2, -2}));
  EXPECT_DOUBLE_EQ(t.rhs[3], -(1.5 - 0.5 * 1 - 2 * 0.25));
}

TEST_F(FunctionSource, ZeroModeStampsTheWholeValueAndTestsItAgainstTheLast) {
  test::Rpn value;
  value.push(kOpRealAddress, 0, V(1)).c(2).op(kOpMultiply);
  CFunctionSourceRecord* s = Source(37, value, kDerivativeZero, {});
  *V(1) = 1;
  s->lastValue = 2;
  t.nonConverged = 0;
  ASSERT_EQ(Load(kFamFunctionSource), 0);
  EXPECT_EQ(t.elementCursor, 4u);  // the branch only
  EXPECT_EQ(t.rhs[4], 2);
  EXPECT_EQ(t.nonConverged, 0);
  *V(1) = 3;
  ASSERT_EQ(Load(kFamFunctionSource), 0);
  EXPECT_EQ(t.nonConverged, 1);
}

TEST_F(FunctionSource, AnExpressionErrorIsReportedExceptInADcSweep) {
  test::Rpn broken;
  broken.push(400, 5);  // a measurement that does not exist
  Source(37, broken, kDerivativeZero, {});
  t.analysisKind = kAnalysisDC;
  const int swept = Load(kFamFunctionSource);
  EXPECT_EQ(swept, kErrMessageReady);  // handed back as it came
  EXPECT_TRUE(host.errorWindow.empty());
  t.analysisKind = kAnalysisTransient;
  EXPECT_EQ(Load(kFamFunctionSource), kErrAlreadyReported);
}

}  // namespace
}  // namespace orvx::testing
