// Measurements after a branch of a run, over points stored by hand in a
// transient plot document: the evaluation reads the per-point text from the
// curve that stored it, a condition never met is an error of that branch
// only, and the "Measurement Values" block lists plain results and block
// instance results, aligned, with "Must Re-run" before the evaluation; a
// curve over a result is computed again with the result of its own branch,
// and the warning conditions tested after it see that result.
#include "plots/numeric_output/measure_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/measure/measure_points.h"
#include "engine/analysis/measure/measure_run.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/thread.h"
#include "expr/compiler/cexpr.h"
#include "expr/compiler/rpn_header.h"
#include "expr/tests/calculator_expressions.h"
#include "plots/tests/branch_output_fixture.h"

namespace orvx {
namespace {

class MeasureValues : public testing_support::BranchOutputFixture {
 protected:
  void SetUp() override {
    BranchOutputFixture::SetUp();
    NumericOutputSettings& s = plot.numericOut.settings;
    s.write = s.measurementValues = 1;

    // V(A) = 2000 t stored at T = 0, 0.4m, 1m.
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 1), 0);
    plot.recordCount = 1;
    plot.pointStore.columnCount = 4;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
    PlotWaveform& w = plot.plotRecords[0];
    w.expressionText[0] = "T";
    w.expressionText[1] = "V(A)";
    w.xColumn = 1;
    w.yColumn = 2;
    w.lastPoint = {2};
    const double times[] = {0, 0.4e-3, 1e-3};
    for (int i = 0; i < 3; ++i) {
      const double y = 2000 * times[i];
      plot.SetPointValue(context, w.xColumn, i, &times[i]);
      plot.SetPointValue(context, w.yColumn, i, &y);
    }
    plot.measures.pointCurves.push_back({PointTextKey("v(a)"), 0, false});
  }
  void Parse(const std::string& text) {
    SourcePos place;
    place.placeKind = 2;
    place.macroInstance = 1;
    int index = -1;
    ASSERT_EQ(ParseMeasure(*context, text, place, -1, -1, 0, 0, -1, &index), 0) << text;
    ASSERT_GE(index, 0) << text;
  }
};

TEST_F(MeasureValues, BranchEvaluatedFromTheStoredPointsAndListed) {
  Parse(".MEAS TRAN avga AVG V(A)");
  Parse(".MEAS TRAN peak MAX V(A)");
  Parse(".MEAS TRAN half WHEN V(A)=1 RISE=1");
  Parse(".MEAS TRAN never WHEN V(A)=5 RISE=1");
  // A block member other than the instance's result is not listed.
  MeasureStatement member = plot.measures.statements[0];
  member.name = "hidden";
  member.block = 0;
  member.instanceResult = -1;
  plot.measures.statements.push_back(member);
  for (std::uint32_t i = 0; i < plot.measures.statements.size(); ++i) plot.measures.order.push_back(i);
  EXPECT_EQ(CountListedMeasures(plot), 4);

  // Before the evaluation the values are not known.
  WriteMeasurementValues(plot, *context);
  EXPECT_NE(Written().find("avga  Must Re-run\n"), std::string::npos) << Written();

  ASSERT_EQ(AllocMeasureResults(plot.measures, 1), 0);
  const int delivered = DeliveredMessageCount();
  EXPECT_EQ(EvaluateBranchMeasures(plot, *context), 0);
  const auto& m = plot.measures.statements;
  EXPECT_DOUBLE_EQ(m[0].results[0].real(), 1.0);  // the trapezoids of a line are exact
  EXPECT_DOUBLE_EQ(m[1].results[0].real(), 2.0);
  EXPECT_NEAR(m[2].results[0].real(), 0.5e-3, 1e-15);
  EXPECT_EQ(m[2].failures[0], 0);
  EXPECT_EQ(m[3].failures[0], 15055);
  EXPECT_EQ(DeliveredMessageCount(), delivered + 1);  // 11035, for that statement only

  std::fclose(file);
  file = std::tmpfile();
  context->outputFile = file;
  WriteMeasurementValues(plot, *context);
  EXPECT_EQ(Written(),
            "Measurement Values\n==================\n.Measure\n"
            "Name  Value       \n"
            "avga  1.00000E+000\n"
            "peak  2.00000E+000\n"
            "half  5.00000E-004\n"
            "never        Error\n"
            "\n");
}

// Two branches of V(A), 2000 t and 4000 t. A curve over a result, PEAK * T,
// is computed again after each branch with that branch's PEAK, and the
// warning conditions are tested afterwards with the results known.
TEST_F(MeasureValues, CurvesOverResultsFollowTheirBranch) {
  ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 2), 0);
  plot.recordCount = 2;
  PlotWaveform& v = plot.plotRecords[0];
  v.expressionText[1] = "V(A)";
  v.xColumn = 1;
  v.yColumn = 2;
  v.firstPoint = {0, 3};
  v.lastPoint = {2, 5};
  const double times[] = {0, 0.4e-3, 1e-3};
  for (int i = 0; i < 3; ++i) {
    const double y = 4000 * times[i];
    plot.SetPointValue(context, v.xColumn, i + 3, &times[i]);
    plot.SetPointValue(context, v.yColumn, i + 3, &y);
  }
  v.currentPoint = 5;
  Parse(".MEAS TRAN peak MAX V(A)");
  plot.measures.order = {0};
  ASSERT_EQ(AllocMeasureResults(plot.measures, 2), 0);
  InstallMeasureResults(*context);
  circuit->currentAnalysisDoc = &plot;

  // The compiler's view of the measurements, as a curve of the run has it.
  MeasureExprPlot lookups(*context, 0, 1, 0);
  auto compile = [&](const char* text) {
    auto h = std::make_unique<CRPNHeader>();
    CExpr e(context);
    e.Init(0, circuit, text, h.get(), 1 | 0x400, 0x800);
    e.measureMode = true;
    e.plot = &lookups;
    EXPECT_EQ(e.setuprpn(), 0) << text << ": " << h->errorText;
    e.Reset();
    return h;
  };
  PlotWaveform& scaled = plot.plotRecords[1];
  scaled.expressionText[1] = "PEAK*T";
  scaled.xColumn = 1;
  scaled.yColumn = 3;
  scaled.firstPoint = {0, 3};
  scaled.lastPoint = {2, 5};
  scaled.currentPoint = 5;
  scaled.contexts.resize(1);
  scaled.contexts[0].x = compile("T");
  scaled.contexts[0].y = compile("PEAK*T");
  ASSERT_TRUE(scaled.contexts[0].y->featureFlags & kExprUsesMeasurement);
  std::unique_ptr<CRPNHeader> condition = compile("PEAK>3");
  WarningCondition w;
  w.first = condition.get();
  w.message = "peak above 3";
  w.conditionText = "PEAK>3";
  context->warnings.push_back(std::move(w));

  for (int branch = 0; branch < 2; ++branch) {
    context->currentBranch = branch;
    context->warnings[0].fired = 0;
    EvaluateBranchMeasures(plot, *context);
    ASSERT_EQ(ProcessMeasure(plot, *context), 0) << branch;
    const double peak = branch ? 4 : 2;
    EXPECT_DOUBLE_EQ(plot.measures.statements[0].results[branch].real(), peak);
    for (int i = 0; i < 3; ++i)
      EXPECT_DOUBLE_EQ(*plot.GetPointValue(context, scaled.yColumn, 3 * branch + i), peak * times[i])
          << branch;
    EXPECT_EQ(context->warnings[0].fired, branch) << branch;
  }
  EXPECT_EQ(Written(), "\nWarnings\n========\npeak above 3 at T=1m\n");
  context->warnings.clear();
  circuit->currentAnalysisDoc = nullptr;
}

// A branch that starts inside a store block and runs over two block ends
// (points 3000 to 12000 of V(A) = 1000 t, t = 1 us a point, and of V(B),
// stored as real 3000 t and imaginary 4000 t parts), read a block at a
// time: the values are those of the line, worked out by hand. A text no
// curve stores is read point by point (no compiled form: 0 everywhere).
TEST_F(MeasureValues, BranchOverBlockEndsReadInRuns) {
  plot.pointStore.columnCount = 6;
  ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
  ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 3), 0);
  plot.recordCount = 3;
  const int first = 3000, last = 12000;
  for (int i = 0; i < 3; ++i) {
    PlotWaveform& w = plot.plotRecords[i];
    w.xColumn = 1;
    w.yColumn = 2 + i;
    w.firstPoint = {0, first};
    w.lastPoint = {first - 1, last};
    w.currentPoint = last;
  }
  for (int k = first; k <= last; ++k) {
    const double t = (k - first) * 1e-6;
    const double values[] = {1000 * t, 3000 * t, 4000 * t};
    ASSERT_NE(plot.SetPointValue(context, 1, k, &t), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(plot.SetPointValue(context, 2 + i, k, &values[i]), nullptr);
  }
  plot.measures.pointCurves.push_back({PointTextKey("v(b)"), 1, false, 2});
  context->currentBranch = 1;
  context->stopTime = 9e-3;
  Parse(".MEAS TRAN swing PP V(A)");
  Parse(".MEAS TRAN avga AVG V(A) FROM=2m TO=5m");
  Parse(".MEAS TRAN integ INTEG V(A)");
  Parse(".MEAS TRAN low MIN V(A) FROM=4.5m");
  Parse(".MEAS TRAN rmsa RMS V(A)");
  Parse(".MEAS TRAN mag MAX V(B)");
  Parse(".MEAS TRAN none PP V(C)");
  Parse(".MEAS TRAN cross WHEN V(A)=7.25 RISE=1");
  for (std::uint32_t i = 0; i < plot.measures.statements.size(); ++i) plot.measures.order.push_back(i);
  ASSERT_EQ(AllocMeasureResults(plot.measures, 2), 0);
  EXPECT_EQ(EvaluateBranchMeasures(plot, *context), 0);
  const auto& m = plot.measures.statements;
  for (std::size_t i = 0; i < m.size(); ++i) EXPECT_EQ(m[i].failures[1], 0) << m[i].name;
  auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-9 * std::fabs(want)) << want; };
  near(m[0].results[1].real(), 9.0);
  near(m[1].results[1].real(), 3.5);  // the line's mean over 2 ms to 5 ms
  near(m[2].results[1].real(), 0.5 * 1000 * 81e-6);  // 1000 t^2 / 2 at 9 ms
  near(m[3].results[1].real(), 4.5);
  // The trapezoids of t^2 over 1 us steps: 1000 sqrt(T^2 / 3 + h^2 / 6).
  near(m[4].results[1].real(), 1000 * std::sqrt(81e-6 / 3 + 1e-12 / 6));
  near(m[5].results[1].real(), 45.0);  // |27 + 36i|
  EXPECT_EQ(m[6].results[1].real(), 0.0);
  near(m[7].results[1].real(), 7.25e-3);
}

// With performance functions the block lists their table first, through
// the measurement set's writer, with the branch; with no .MEASURE result
// the performance table stands alone, and with neither nothing is written.
TEST_F(MeasureValues, PerformanceTableComesFirst) {
  static bool present = true;
  static int writtenBranch = -2;
  struct Unregister {
    ~Unregister() { SetPerformanceTableSource({}); }
  } unregister;
  SetPerformanceTableSource({[](const CG2DDoc&) { return present; },
                             [](CG2DDoc&, std::FILE* sink, char delimiter, int branch) {
                               writtenBranch = branch;
                               std::fprintf(sink, "Function%cV(A)\nPeak%c2\n\n", delimiter, delimiter);
                             }});
  plot.numericOut.settings.delimiter = ' ';
  context->currentBranch = 0;
  WriteMeasurementValues(plot, *context);
  EXPECT_EQ(Written(), "Measurement Values\n==================\nPerformance\nFunction V(A)\nPeak 2\n\n");
  EXPECT_EQ(writtenBranch, 0);
  std::fseek(file, 0, SEEK_END);

  Parse(".MEAS TRAN peak MAX V(A)");
  plot.measures.order.push_back(0);
  WriteMeasurementValues(plot, *context);
  const std::string both = Written();
  const std::size_t second = both.rfind("Measurement Values");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(both.substr(second, 60).find("Measurement Values\n==================\nPerformance\nFunction"), 0u);
  EXPECT_NE(both.find("\n\n.Measure\nName"), std::string::npos) << both;
  std::fseek(file, 0, SEEK_END);

  present = false;
  plot.measures.statements.clear();
  const std::size_t size = both.size();
  WriteMeasurementValues(plot, *context);
  EXPECT_EQ(Written().size(), size);
}

}  // namespace
}  // namespace orvx
