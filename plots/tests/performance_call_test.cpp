// Performance function calls: the text form written and read back, the
// defaults offered for a function on a curve, the remembered parameter
// texts and the text of a result.
#include "plots/performance/performance_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/file/performance_functions.h"
#include "core/profile/number_format.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/measure_statement.h"
#include "engine/context/plot_waveform.h"
#include "plots/tests/column_plot.h"

namespace orvx {
namespace {

// The column-store plot with its curves added one after another.
class ColumnPlot : public testing::ColumnPlot {
 public:
  explicit ColumnPlot(int kind) : testing::ColumnPlot(kind) {}
  // Appends one record and two columns per call. A failed ASSERT here returns from this method
  // only, so the caller carries on without the curve.
  void AddCurve(const char* text, std::vector<double> x, std::vector<double> y) {
    const int i = recordCount;
    if (recordTotal <= i) {
      ASSERT_EQ(AllocPlotRecords(&plotRecords, &recordTotal, i + 1), 0);
    }
    recordCount = i + 1;
    PlotWaveform& c = plotRecords[i];
    // Read before the pushes below, so size() is the index the X column is about to get and Y
    // lands right after it.
    c.xColumn = static_cast<int>(columns.size());
    c.yColumn = c.xColumn + 1;
    c.firstPoint = {0};
    // The last point is inclusive: four X values give points 0 to 3. An empty X would give -1,
    // which is an empty range.
    c.lastPoint = {static_cast<std::int32_t>(x.size()) - 1};
    c.expressionText[1] = text;
    columns.push_back(std::move(x));
    columns.push_back(std::move(y));
  }
};

// The current analysis is global state and its kind decides function names and default texts. Each
// test therefore starts from kind 0, and the copy taken in SetUp is put back afterwards.
class PerformanceCallTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = CurrentAnalysis(); CurrentAnalysis().currentKind = 0; }
  void TearDown() override { CurrentAnalysis() = saved; }
  CurrentAnalysisState saved;
};

TEST_F(PerformanceCallTest, InitGivesPeakYOnEveryPoint) {
  PerformanceFunctionCall call;
  // The fields are dirtied first, so an Init that left any of them alone would fail the checks
  // below.
  call.code = 7;
  call.condition = "T>1";
  call.text[1] = "x";
  call.Init();
  EXPECT_EQ(call.code, kPerfPeakY);
  EXPECT_EQ(call.curve, 0);
  EXPECT_EQ(call.curveName, "");
  EXPECT_EQ(call.condition, "1");
  EXPECT_EQ(call.value[0], 1);
  EXPECT_EQ(call.value[1], 1);
  EXPECT_EQ(call.value[2], 2);
  EXPECT_EQ(call.text[1], "");
  std::string text;
  // The missing curve name is written as a question mark, and only one of the three parameter
  // values appears because Peak_Y takes just N.
  EXPECT_EQ(PerformanceFunctionCall::Format(call, text), "Peak_Y(?,1,1)");
}

TEST_F(PerformanceCallTest, ParseTakesTheUpperCaseTextApart) {
  ColumnPlot plot(0);
  plot.AddCurve("v(in)", {0, 1}, {0, 1});
  plot.AddCurve("v(out)", {0, 1}, {0, 1});
  PerformanceFunctionCall call;
  // The outer blanks go, and the upper-cased name V(OUT) still matches the plot's lower-case
  // v(out), the second curve, so curve becomes 1.
  PerformanceFunctionCall::Parse(call, "  rise_time(v(out),1,1,20m,80m) ", &plot);
  EXPECT_EQ(call.code, kPerfRiseTime);
  EXPECT_EQ(call.curveName, "V(OUT)");
  EXPECT_EQ(call.curve, 1);
  EXPECT_EQ(call.condition, "1");
  EXPECT_EQ(call.text[0], "1");
  EXPECT_EQ(call.text[1], "20M");
  EXPECT_EQ(call.text[2], "80M");
  EXPECT_DOUBLE_EQ(call.value[1], 0.02);  // a lone M is milli

  // Blanks after the commas stay part of the arguments.
  PerformanceFunctionCall::Parse(call, "Rise_Time(v(out), 1, 2, 3)", nullptr);
  EXPECT_EQ(call.condition, " 1");
  EXPECT_EQ(call.text[0], " 2");
  EXPECT_EQ(call.text[1], " 3");

  // A comma inside parentheses or braces stays in its argument; an empty
  // condition leaves the previous one.
  call.condition = "T>1U";
  // Only the outer commas split, giving four arguments: the max(...) curve, an empty condition,
  // {1,2} and 2.5.
  PerformanceFunctionCall::Parse(call, "Width(max(v(a),v(b)),,{1,2},2.5)", nullptr);
  EXPECT_EQ(call.code, kPerfWidth);
  EXPECT_EQ(call.curveName, "MAX(V(A),V(B))");
  EXPECT_EQ(call.condition, "T>1U");
  EXPECT_EQ(call.text[0], "{1,2}");
  EXPECT_EQ(call.text[1], "2.5");

  // A condition longer than 49 characters is kept whole.
  const std::string longCondition = "(V(A)>1)&&(V(B)>2)&&(V(C)>3)&&(V(D)>4)&&(V(E)>5)&&(V(F)>6)";
  // The condition is 58 characters long.
  PerformanceFunctionCall::Parse(call, "Peak_Y(v(a)," + longCondition + ",1)", nullptr);
  EXPECT_EQ(call.condition, longCondition);
}

TEST_F(PerformanceCallTest, ParseNamesAliasesAndMargins) {
  struct Case {
    int kind;
    const char* text;
    int code;
  } cases[] = {
      {0, "peak(v(1),1,1)", kPerfPeakY},      {0, "Low(v(1))", kPerfLowY},
      {0, "high(v(1))", kPerfHighY},          {0, "VALLEY(v(1),1,1)", kPerfValleyY},
      {0, "Nothing(v(1))", -1},               {0, "Gain_Margin(dB(LoopGain))", kPerfHighX},
      {5, "Gain_Margin(dB(LoopGain))", kPerfGainMargin}, {1, "Phase_Margin(x)", kPerfPhaseMargin},
  };
  for (const Case& c : cases) {
    // The kind must be set before Parse: Gain_Margin yields kPerfHighX under kind 0 but
    // kPerfGainMargin under kind 5.
    CurrentAnalysis().currentKind = c.kind;
    PerformanceFunctionCall call;
    PerformanceFunctionCall::Parse(call, c.text, nullptr);
    EXPECT_EQ(call.code, c.code) << c.text;
  }
  CurrentAnalysis().currentKind = 0;
  PerformanceFunctionCall call;
  PerformanceFunctionCall::Parse(call, "Gain_Margin(dB(LoopGain))", nullptr);
  EXPECT_EQ(call.curveName, "DB(LOOPGAIN)");
  // A code different from the one the previous Parse left, so an untouched call can be told from a
  // reparsed one.
  call.code = kPerfPP;
  PerformanceFunctionCall::Parse(call, "no bracket", nullptr);
  EXPECT_EQ(call.code, kPerfPP) << "a text without \"(\" leaves the call";
}

TEST_F(PerformanceCallTest, FormatWritesValuesWhereTextsAreEmpty) {
  PerformanceFunctionCall call;
  call.code = kPerfRiseTime;
  call.curveName = "v(out)";
  call.condition = "";
  call.text[0] = "1";
  call.text[2] = "tmax/2";
  call.value[1] = 0.25;
  std::string text;
  // An empty condition is written as 1, and the empty second text is replaced by its value 0.25.
  // FormatTexts leaves that same slot empty, hence the two adjacent commas.
  EXPECT_EQ(PerformanceFunctionCall::Format(call, text), "Rise_Time(v(out),1,1,0.25,tmax/2)");
  EXPECT_EQ(PerformanceFunctionCall::FormatTexts(call, text), "Rise_Time(v(out),1,1,,tmax/2)");
  call.code = kPerfGainMargin;
  // Gain_Margin has neither condition nor parameters, so what the call still holds for them is not
  // written.
  EXPECT_EQ(PerformanceFunctionCall::Format(call, text), "Gain_Margin(v(out))");
  call.code = 40;
  EXPECT_EQ(PerformanceFunctionCall::Format(call, text), "");
  EXPECT_EQ(PerformanceFunctionCall::FormatTexts(call, text), "");

  // Measurement results give their name; an index past the list (the list
  // shrank after a re-run) gives an empty text, never an exception.
  ColumnPlot plot(0);
  // Two statements make indexes 0 and 1 valid, so base + 1 names TDELAY while base + 5 is past the
  // end.
  plot.measures.statements.resize(2);
  plot.measures.statements[1].name = "TDELAY";
  call.code = kPerformanceMeasurementBase + 1;
  EXPECT_EQ(PerformanceFunctionCall::Format(call, text, &plot), "TDELAY");
  EXPECT_EQ(PerformanceFunctionCall::FormatTexts(call, text, &plot), "TDELAY");
  call.code = kPerformanceMeasurementBase + 5;
  EXPECT_EQ(PerformanceFunctionCall::FormatTexts(call, text, &plot), "");
}

TEST_F(PerformanceCallTest, DefaultsByFunction) {
  ColumnPlot plot(0);
  // Y runs from 0 to 5, so the expected levels 1 and 4 lie at 20% and 80% of that range and the
  // width level 2.5 is its middle. X runs from 0 to 4, and the slope's default of 2 is its middle.
  plot.AddCurve("v(out)", {0, 1, 2, 4}, {0, 5, 2, 1});
  struct Case {
    int code;
    const char* texts[3];
  } cases[] = {
      {kPerfRiseTime, {"1", "1", "4"}}, {kPerfXRange, {"1", "1", "4"}}, {kPerfWidth, {"1", "2.5", ""}},
      {kPerfSlope, {"1", "2", ""}},     {kPerfRms, {"TSTART", "TMAX", ""}}, {kPerfYDelta, {"1", "TSTART", "TMAX"}},
      {kPerfYLevel, {"1", "TMAX", ""}}, {kPerfGainMargin, {"", "", ""}},    {kPerfPeakY, {"1", "", ""}},
  };
  for (const Case& c : cases) {
    std::string condition, t1, t2, t3;
    DefaultPerformanceParameters(&plot, condition, t1, t2, t3, c.code, 0);
    EXPECT_EQ(condition, "1");
    EXPECT_EQ(t1, c.texts[0]) << c.code;
    EXPECT_EQ(t2, c.texts[1]) << c.code;
    EXPECT_EQ(t3, c.texts[2]) << c.code;
  }
  // The names of the range ends follow the analysis kind: TSTART and TMAX under kind 0, DCMIN and
  // DCMAX under kind 2.
  CurrentAnalysis().currentKind = 2;
  std::string condition, t1, t2, t3;
  DefaultPerformanceParameters(&plot, condition, t1, t2, t3, kPerfPP, 0);
  EXPECT_EQ(t1 + "," + t2, "DCMIN,DCMAX");
  // Without a curve the level functions keep only N.
  DefaultPerformanceParameters(&plot, condition, t1, t2, t3, kPerfRiseTime, -1);
  EXPECT_EQ(t1 + "," + t2 + "," + t3, "1,,");
}

TEST_F(PerformanceCallTest, RememberedTextsStartFromTheTableAndTheRange) {
  CG2DDoc ac(1);
  // The texts lie in one flat table with three slots per function code, so parameter p of a
  // function is at 3 * code + p.
  EXPECT_EQ(ac.performanceTexts[3 * kPerfRiseTime + 2], "2");
  EXPECT_EQ(ac.performanceTexts[3 * kPerfYRange + 1], "FMIN");
  EXPECT_EQ(ac.performanceTexts[3 * kPerfYRange + 2], "FMAX");
  EXPECT_EQ(ac.performanceTexts[3 * kPerfYLevel + 1], "FMAX");
  EXPECT_EQ(ac.performanceTexts[3 * kPerfIntegral + 0], "FMIN");
  PerformanceFunctionCall call;
  call.code = kPerfWidth;
  // All three slots are filled, but saving stores only as many as the function has parameters; the
  // third slot of Width keeps its table text.
  const std::string typed[3] = {"2", "0.7", "ignored"};
  SavePerformanceParameterTexts(ac, call, typed);
  EXPECT_EQ(ac.performanceTexts[3 * kPerfWidth + 1], "0.7");
  EXPECT_EQ(ac.performanceTexts[3 * kPerfWidth + 2], "0") << "Width has two parameters";
}

TEST_F(PerformanceCallTest, ResultTexts) {
  FormatSpec format;
  format.digits = 3;
  PlotWaveform digital;
  digital.digital = 1;
  // The value 11 on a digital curve becomes the state text 1 for kPerfYLevel alone; the next
  // function code prints it as the ordinary number 11.
  EXPECT_EQ(FormatPerformanceResult(8 + 3, &digital, kPerfYLevel, format), "1");
  EXPECT_EQ(FormatPerformanceResult(8 + 3, &digital, kPerfYLevel + 1, format).substr(0, 2), "11");
  PlotWaveform analog;
  // 0.0025 is shown with a milli suffix, as 2.5m. Only the start is compared, so what follows the
  // suffix is left open.
  EXPECT_EQ(FormatPerformanceResult(0.0025, &analog, kPerfYLevel, format).substr(0, 4), "2.5m");
}

}  // namespace
}  // namespace orvx
