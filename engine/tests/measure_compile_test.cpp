// Compiling measurement texts: the evaluation order from the measurements the
// compiled texts name, the report of a text that does not compile, and a constant "WHEN" right side that is
// not evaluated per point.
#include "engine/analysis/measure/measure_compile.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/tests/text_contains.h"
#include "expr/analysis_type.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {
namespace {

using testing_support::Contains;

class MeasureCompile : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    context.runPlotDocument = &plot;
    context.ownerDocument = &circuit;
    place.placeKind = 2;
    place.macroInstance = 0;
    SetCurrentAnalysisType(kAnalysisTransient);
  }
  void TearDown() override {
    SetCurrentAnalysisType(kAnalysisKindNone);
    context.runPlotDocument = nullptr;
    context.ownerDocument = nullptr;
    context.FreeAllObjects();
  }
  int Parse(const std::string& line) {
    int index = -1;
    return ParseMeasure(context, line, place, -1, -1, 0, 0, -1, &index);
  }
  std::string LastError() const {
    return host.errorWindow.empty() ? std::string() : host.errorWindow.back().text;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  CCTDoc circuit{2};
  CG2DDoc plot;
  CThread context;
  SourcePos place;
};

TEST_F(MeasureCompile, OrderComesFromTheCompiledReferences) {
  // a names b, defined after it; c names both.
  ASSERT_EQ(Parse(".MEASURE a PARAM b*2"), 0);
  ASSERT_EQ(Parse(".MEASURE b PARAM 3"), 0);
  ASSERT_EQ(Parse(".MEASURE c PARAM a+b"), 0);
  CRPNHeader compiled;
  ASSERT_EQ(CompileMeasureExpr(context, 0, compiled, "a+b+a", 2, false, 0), 0) << LastError();
  EXPECT_EQ(MeasureReferences(compiled), (std::vector<std::uint32_t>{0, 1}));
  ASSERT_EQ(OrderCompiledMeasures(context), 0) << LastError();
  EXPECT_EQ(plot.measures.order, (std::vector<std::uint32_t>{1, 0, 2}));
}

// 'MeasureN'. names the measurement of instance N: a number no measurement
// has, however large, is an unknown name.
TEST_F(MeasureCompile, ANumberedReferenceNamesOnlyAMeasurementThatExists) {
  ASSERT_EQ(Parse(".MEASURE a PARAM 1"), 0);
  ASSERT_EQ(Parse(".MEASURE b PARAM 2"), 0);
  CRPNHeader found;
  EXPECT_EQ(CompileMeasureExpr(context, 0, found, "'Measure0'.a*2", 1, false, 0), 0) << LastError();
  EXPECT_EQ(MeasureReferences(found), (std::vector<std::uint32_t>{0}));
  for (const char* text : {"'Measure7'.a", "'Measure99999999999999'.a"}) {
    CRPNHeader missing;
    EXPECT_NE(CompileMeasureExpr(context, 0, missing, text, 1, false, 0), 0) << text;
  }
}

TEST_F(MeasureCompile, MutualReferencesAreReportedWithBothNames) {
  ASSERT_EQ(Parse(".MEASURE a PARAM c+1"), 0);
  ASSERT_EQ(Parse(".MEASURE b PARAM 2"), 0);
  ASSERT_EQ(Parse(".MEASURE c PARAM a*2"), 0);
  EXPECT_EQ(OrderCompiledMeasures(context), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "'GLOBAL'.a\n'GLOBAL'.c")) << LastError();
}

TEST_F(MeasureCompile, CompileErrorsAreReportedWithTheStatement) {
  ASSERT_EQ(Parse(".MEASURE bad PARAM 1"), 0);
  plot.measures.statements[0].expression = "1+*2";
  // The ordering's trial compile reports nothing and keeps the list order.
  host.errorWindow.clear();
  EXPECT_EQ(OrderCompiledMeasures(context), 0);
  EXPECT_EQ(plot.measures.order, (std::vector<std::uint32_t>{0}));
  EXPECT_TRUE(host.errorWindow.empty());
  // Compiling for the run reports it and stops the run.
  EXPECT_EQ(CompileMeasures(context, 0, 0), kErrAlreadyReported);
  EXPECT_TRUE(Contains(LastError(), "1+*2")) << LastError();
}

TEST_F(MeasureCompile, ConstantWhenRightSideIsNotEvaluatedPerPoint) {
  ASSERT_EQ(Parse(".MEASURE f FIND time WHEN time=2*0.25"), 0);
  ASSERT_EQ(Parse(".MEASURE g FIND time WHEN time=f"), 0);
  ASSERT_EQ(CompileMeasures(context, 0, 0), 0) << LastError();
  const MeasureStatement& f = plot.measures.statements[0];
  const MeasureStatement& g = plot.measures.statements[1];
  EXPECT_EQ(f.rightVaries, 0);
  ASSERT_FALSE(f.whenRightSlots.empty());
  EXPECT_EQ(f.whenRightSlots[0], nullptr);
  ASSERT_FALSE(f.findSlots.empty());
  EXPECT_NE(f.findSlots[0], nullptr);
  EXPECT_EQ(g.rightVaries, 1);
  ASSERT_FALSE(g.whenRightSlots.empty());
  EXPECT_NE(g.whenRightSlots[0], nullptr);
}

TEST_F(MeasureCompile, ABlockThatCallsItselfStopsAtTheDepthLimit) {
  const MeasureTextCompiler saved = SetMeasureTextCompiler(nullptr);
  InstallMeasureCompiler();
  int block = -1;
  ASSERT_EQ(ParseMeasureBlockHeader(context, ".BEGIN_MEASURE grow(x)", place, &block), 0) << LastError();
  AddMeasureBlockLine(context, ".MEASURE grow PARAM grow(x+1)", place, block);
  int code = 0;
  InstantiateMeasureBlock(context, block, {"1"}, &code, 0, false, -1, -1, 0);
  EXPECT_EQ(code, kErrAlreadyReported);
  ASSERT_EQ(host.errorWindow.size(), 1u);  // said once, by the refused instance
  EXPECT_TRUE(Contains(LastError(), "calls itself more than 32 times deep")) << LastError();
  EXPECT_EQ(plot.measures.instantiationDepth, 0);
  SetMeasureTextCompiler(saved);
}

TEST(AutoMeasureCurves, OneCurvePerBlockAndComputedCurve) {
  MeasureLists lists;
  lists.blocks.resize(3);
  lists.blocks[0].name = "'GLOBAL'.RISE";
  lists.blocks[0].autoAdd = 1;
  lists.blocks[1].name = "FALL";  // not marked
  lists.blocks[2].name = "DEEP";  // marked, but inside a macro
  lists.blocks[2].autoAdd = 1;
  lists.blocks[2].place.macroInstance = 3;
  std::vector<AutoMeasureCurve> curves = {
      {"v(out)", false, 0},
      {"v(in)", true, 0},                     // imported
      {"v(a)", false, kExprUsesMeasurement},  // uses a measurement
      {"v(b)", false, kExprNoAutoMeasure},    // kept out
      {"RISE(v(c))", false, 0},               // makes RISE(RISE(v(c)))
      {"v(c)", false, 0},                     // its curve exists already
  };
  EXPECT_EQ(AutoMeasureCurveTexts(lists, curves, 0, {}),
            (std::vector<std::string>{"RISE(v(out))", "RISE(RISE(v(c)))"}));
  // Another context adds only what context 0 has.
  EXPECT_EQ(AutoMeasureCurveTexts(lists, curves, 1, {"RISE(v(out))"}),
            (std::vector<std::string>{"RISE(v(out))"}));
}

}  // namespace
}  // namespace orvx
