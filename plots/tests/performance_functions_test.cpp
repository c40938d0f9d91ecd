// The performance functions over a synthetic point store: the table, the
// interpolation and event searches, the 27 functions on ramps, sines and
// digital words, their bad inputs, the margins of a dB and phase pair, and
// the service the expression evaluator calls.
#include "circuit/file/performance_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/errors/result_codes.h"
#include "core/profile/number_format.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/rpn_header.h"
#include "plots/performance/live_value_text.h"
#include "plots/performance/performance_context.h"
#include "plots/tests/column_plot.h"

namespace orvx {
namespace {

using StorePlot = testing::ColumnPlot;

// Digital state words: level letters "0RF1XZ?" with a strength bit set.
constexpr double k0 = 8 + 0, kR = 8 + 1, kF = 8 + 2, k1 = 8 + 3;

class PerformanceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;  // messages are recorded as dialogs
    Services::SetReportHost(&host);
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 3), 0);
    plot.recordCount = 3;
    thread.options.PERFORM_M = 2;
  }
  void TearDown() override { thread.FreeAllObjects(); }
  // Curve i gets columns 2i (X) and 2i+1 (Y), one branch over all points.
  PlotWaveform& SetCurve(int i, std::vector<double> x, std::vector<double> y, const char* text = "V(OUT)") {
    return plot.SetCurve(i, std::move(x), std::move(y), text);
  }
  PerformanceContext Context(int curve = 0) {
    PerformanceContext c;
    c.document = &plot;
    c.curve = &plot.plotRecords[curve];
    c.thread = &thread;
    return c;
  }
  // Evaluates a function on curve 0; *value gets the result.
  int Apply(int code, std::vector<double> args, double* value = nullptr, PerformanceContext* out = nullptr) {
    PerformanceContext c = Context();
    const int r = EvaluatePerformanceFunction(c, code, args.data(), static_cast<int>(args.size()));
    if (value) *value = c.value;
    if (out) *out = c;
    return r;
  }
  int Messages() const { return static_cast<int>(host.dialogs.size()); }
  std::string AllMessages() const {
    std::string all;
    for (const MessageRecord& m : host.dialogs) all += m.text + "|";
    return all;
  }

  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  StorePlot plot;
  CThread thread;
};

std::vector<double> Ramp(int n, double from, double to) {
  std::vector<double> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = from + (to - from) * i / (n - 1);
  return v;
}

TEST(PerformanceTable, RowsNamesAndRules) {
  struct Row {
    const char* name;
    int args, points, tag;
    int defaults[3];
    int hints[3];
    const char* parameters;
  };
  const Row rows[kPerformanceFunctionCount] = {
      {"Rise_Time", 5, 2, 9, {1, 1, 2}, {20633, 20615, 20616}, "N,Low,High"},
      {"Fall_Time", 5, 2, 9, {1, 1, 2}, {20633, 20617, 20618}, "N,Low,High"},
      {"Peak_X", 3, 1, 8, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Peak_Y", 3, 1, 8, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Valley_X", 3, 1, 8, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Valley_Y", 3, 1, 8, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Peak_Valley", 3, 2, 7, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Period", 3, 2, 9, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Frequency", 3, 2, 9, {1, 0, 0}, {20633, 0, 0}, "N"},
      {"Width", 4, 2, 9, {1, 2, 0}, {20633, 20619, 0}, "N,Level"},
      {"High_X", 2, 1, 8, {0, 0, 0}, {0, 0, 0}, ""},
      {"High_Y", 2, 1, 8, {0, 0, 0}, {0, 0, 0}, ""},
      {"Low_X", 2, 1, 8, {0, 0, 0}, {0, 0, 0}, ""},
      {"Low_Y", 2, 1, 8, {0, 0, 0}, {0, 0, 0}, ""},
      {"X_Level", 4, 1, 8, {1, 1, 0}, {20633, 20620, 0}, "N,Y Level"},
      {"Y_Level", 4, 1, 8, {1, 1, 0}, {20633, 20621, 0}, "N,X Level"},
      {"X_Delta", 5, 2, 9, {1, 1, 2}, {20633, 20622, 20623}, "N,Y Low,Y High"},
      {"Y_Delta", 5, 2, 7, {1, 1, 2}, {20633, 20624, 20625}, "N,X Low,X High"},
      {"X_Range", 5, 2, 9, {1, 1, 2}, {20633, 20626, 20627}, "N,Y Low,Y High"},
      {"Y_Range", 5, 2, 7, {1, 1, 2}, {20633, 20628, 20629}, "N,X Low,X High"},
      {"Slope", 4, 2, 12, {1, 1, 0}, {20633, 20630, 0}, "N,X Value"},
      {"Phase_Margin", 1, 1, 12, {1, 0, 0}, {0, 0, 0}, ""},
      {"RMS", 4, 1, 12, {0, 0, 0}, {20631, 20632, 0}, "XMin,XMax"},
      {"Average", 4, 1, 12, {0, 0, 0}, {20631, 20632, 0}, "XMin,XMax"},
      {"Gain_Margin", 1, 1, 12, {1, 0, 0}, {20631, 20632, 0}, ""},
      {"Integral", 4, 1, 12, {0, 0, 0}, {20631, 20632, 0}, "XMin,XMax"},
      {"PP", 4, 2, 7, {0, 0, 0}, {20631, 20632, 0}, "XMin,XMax"},
  };
  for (int code = 0; code < kPerformanceFunctionCount; ++code) {
    const PerformanceFunctionDef& d = PerformanceFunctionTable[code];
    const Row& r = rows[code];
    EXPECT_STREQ(d.name, r.name);
    EXPECT_EQ(d.argumentCount, r.args) << r.name;
    EXPECT_EQ(PerformanceFunctionArgCount(code), r.args) << r.name;
    EXPECT_EQ(d.markedPoints, r.points) << r.name;
    EXPECT_EQ(d.tagKind, r.tag) << r.name;
    std::string names;
    for (int p = 0; p < 4 && d.parameterNames[p]; ++p)
      names += std::string(p ? "," : "") + d.parameterNames[p];
    EXPECT_EQ(names, r.parameters) << r.name;
    EXPECT_EQ(d.parameterNames[3], nullptr);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(d.defaults[p], r.defaults[p]) << r.name << " default " << p;
      EXPECT_EQ(d.hints[p], r.hints[p]) << r.name << " hint " << p;
    }
    EXPECT_EQ(d.hints[3], 0);
    EXPECT_EQ(PerformanceFunctionIndex(r.name), code);
  }
  EXPECT_EQ(PerformanceFunctionIndex("peak"), kPerfPeakY);
  EXPECT_EQ(PerformanceFunctionIndex("PEAK"), kPerfPeakY);
  EXPECT_EQ(PerformanceFunctionIndex("Low"), kPerfLowY);
  EXPECT_EQ(PerformanceFunctionIndex("high"), kPerfHighY);
  EXPECT_EQ(PerformanceFunctionIndex("Valley"), kPerfValleyY);
  EXPECT_EQ(PerformanceFunctionIndex("Rise_time"), kPerfRiseTime);
  EXPECT_EQ(PerformanceFunctionIndex("Median"), -1);
  EXPECT_EQ(PerformanceFunctionArgCount(1000), 0);

  EXPECT_FALSE(PerformanceFunctionTakesCondition(kPerfPhaseMargin));
  EXPECT_FALSE(PerformanceFunctionTakesCondition(kPerfGainMargin));
  EXPECT_FALSE(PerformanceFunctionTakesCondition(1000));
  EXPECT_TRUE(PerformanceFunctionTakesCondition(kPerfRms));
  for (int analysis : {kAnalysisAC, kAnalysisDC, kAnalysisStability}) {
    EXPECT_FALSE(PerformanceFunctionAllowed(analysis, kPerfPeriod));
    EXPECT_FALSE(PerformanceFunctionAllowed(analysis, kPerfFrequency));
  }
  EXPECT_TRUE(PerformanceFunctionAllowed(kAnalysisTransient, kPerfPeriod));
  EXPECT_FALSE(PerformanceFunctionAllowed(kAnalysisTransient, kPerfPhaseMargin));
  EXPECT_FALSE(PerformanceFunctionAllowed(kAnalysisDC, kPerfGainMargin));
  EXPECT_TRUE(PerformanceFunctionAllowed(kAnalysisAC, kPerfPhaseMargin));
  EXPECT_TRUE(PerformanceFunctionAllowed(kAnalysisStability, kPerfGainMargin));
  EXPECT_TRUE(PerformanceFunctionAllowed(kAnalysisDC, kPerfRiseTime));
}

TEST(PerformanceInterpolation, LinearAndLogarithmic) {
  EXPECT_DOUBLE_EQ(InterpolateAtLevel(1, 1, 2, 0.5, 1.5, 0), 1.5);
  EXPECT_DOUBLE_EQ(InterpolateAtLevel(1, 3, 5, 2, 2, 0), 4.0);  // equal inputs: the mean
  // Output logarithmic: X between 10 and 1000 at the middle is 100.
  EXPECT_NEAR(InterpolateAtLevel(0.5, 10, 1000, 0, 1, 1), 100.0, 1e-9);
  // A stored 0 on a logarithmic output counts as 1e-50.
  EXPECT_NEAR(std::log10(InterpolateAtLevel(0, 0, 1, 0, 1, 1)), -50, 1e-9);
  // Input logarithmic: level 10 between inputs 1 and 100 lies half way.
  EXPECT_DOUBLE_EQ(InterpolateAtLevel(10, 0, 2, 1, 100, 2), 1.0);
}

TEST_F(PerformanceStore, ResetStateAndDigitalMap) {
  PerformanceContext c;
  c.value = 3;
  c.branch = 4;
  c.document = &plot;
  c.Reset();
  EXPECT_EQ(c.document, nullptr);
  EXPECT_EQ(c.branch, 0);
  EXPECT_EQ(c.firstIndex, 0);
  EXPECT_EQ(c.secondIndex, 0);
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.other, 0.9);
  EXPECT_EQ(c.x1, 0.9);
  EXPECT_EQ(c.y1, 0.9);
  EXPECT_EQ(c.x2, 0);
  EXPECT_EQ(c.y2, 0);

  PlotWaveform& d = SetCurve(0, {0, 1, 2, 3, 4, 5}, {k0, k1, kF, kR, 8 + 4, 3});
  d.digital = 1;
  const double mapped[] = {0, 100, 50, 50, 1, 1};  // 'X' and an undriven word map to 1
  for (int i = 0; i < 6; ++i) EXPECT_EQ(CurvePointValue(plot, d, 1, i), mapped[i]) << i;
  EXPECT_EQ(CurvePointValue(plot, d, 0, 3), 3);
}

TEST_F(PerformanceStore, EventSearchEdges) {
  SetCurve(0, {0, 1, 2}, {0, 0.5, 1.5});
  PerformanceContext c = Context();
  ASSERT_EQ(c.FindEvent(1, 2, kEventRising, 1.0, -1), 0);
  EXPECT_EQ(c.firstIndex, 2);
  EXPECT_DOUBLE_EQ(c.value, 1.5);  // X at Y = 1 between the second and third points
  EXPECT_EQ(c.other, 1.0);

  // A previous point at the level is no rising crossing; kind 8 takes it.
  SetCurve(0, {0, 1, 2}, {0, 1, 2});
  c = Context();
  ASSERT_EQ(c.FindEvent(1, 2, kEventRising, 1.0, 1), kPerfNotFound);
  ASSERT_EQ(c.FindEvent(1, 2, kEventYReachesPlain, 1.0, 1), 0);
  EXPECT_DOUBLE_EQ(c.value, 1.0);

  // With two neighbours the point two places from the start is no peak,
  // and neither is the last point.
  SetCurve(0, {0, 1, 2, 3, 4, 5, 6}, {0, 0, 9, 1, 0, 3, 7});
  c = Context();
  EXPECT_EQ(c.FindEvent(1, 2, kEventPeak, 0, -1), kPerfNotFound);
  EXPECT_EQ(c.FindEvent(1, 1, kEventPeak, 0, -1), 0);  // one neighbour: point 2 is a peak
  EXPECT_EQ(c.firstIndex, 2);
  EXPECT_EQ(c.value, 9);

  // A one-point branch is examined as a pair of the same point.
  SetCurve(0, {5}, {2});
  c = Context();
  ASSERT_EQ(c.FindEvent(1, 2, kEventYReaches, 2.0, -1), 0);
  EXPECT_EQ(c.value, 5);

  // Logarithmic X: the crossing is interpolated in log10.
  PlotWaveform& log = SetCurve(0, {10, 1000}, {0, 2});
  log.axisLinear[0] = 0;
  c = Context();
  ASSERT_EQ(c.FindEvent(1, 2, kEventRising, 1.0, -1), 0);
  EXPECT_NEAR(c.value, 100.0, 1e-9);
}

TEST_F(PerformanceStore, RampsAndSpans) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  double v = 0;
  PerformanceContext c;
  ASSERT_EQ(Apply(kPerfRiseTime, {1, 0.1, 0.9}, &v, &c), 0);
  EXPECT_NEAR(v, 8, 1e-12);
  EXPECT_NEAR(c.x1, 1, 1e-12);
  EXPECT_NEAR(c.x2, 9, 1e-12);
  EXPECT_EQ(Apply(kPerfRiseTime, {2, 0.1, 0.9}), kPerfNotFound);
  // Y High reached before Y Low: negative.
  ASSERT_EQ(Apply(kPerfXDelta, {1, 0.8, 0.3}, &v), 0);
  EXPECT_NEAR(v, -5, 1e-12);
  ASSERT_EQ(Apply(kPerfXLevel, {1, 0.25}, &v), 0);
  EXPECT_NEAR(v, 2.5, 1e-12);
  ASSERT_EQ(Apply(kPerfYLevel, {1, 2.5}, &v, &c), 0);
  EXPECT_NEAR(v, 0.25, 1e-12);
  EXPECT_NEAR(c.x1, 2.5, 1e-12);  // the marker is (X Level, found Y)
  EXPECT_NEAR(c.y1, 0.25, 1e-12);
  ASSERT_EQ(Apply(kPerfSlope, {1, 4.5}, &v), 0);
  EXPECT_NEAR(v, 0.1, 1e-12);
  ASSERT_EQ(Apply(kPerfYDelta, {1, 2, 7}, &v), 0);
  EXPECT_NEAR(v, 0.5, 1e-12);
  ASSERT_EQ(Apply(kPerfXRange, {1, 0.2, 0.6}, &v), 0);
  EXPECT_NEAR(v, 4, 1e-12);
  ASSERT_EQ(Apply(kPerfYRange, {1, 3, 8}, &v), 0);
  EXPECT_NEAR(v, 0.5, 1e-12);
  // No local peak on a monotonic curve: the largest point stands in for N = 1.
  ASSERT_EQ(Apply(kPerfPeakY, {1}, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(Apply(kPerfPeakX, {1}, &v), 0);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(Apply(kPerfPeakY, {2}), kPerfNotFound);
  ASSERT_EQ(Apply(kPerfValleyX, {1}, &v), 0);
  EXPECT_EQ(v, 0);

  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 1, 0));
  ASSERT_EQ(Apply(kPerfFallTime, {1, 0.1, 0.9}, &v, &c), 0);
  EXPECT_NEAR(v, 8, 1e-12);
  EXPECT_NEAR(c.x1, 1, 1e-12);  // the High level is searched first

  // Starts high and falls once: a low pulse with no rising end is not found;
  // with the rise it measures from the fall to the rise.
  SetCurve(0, {0, 1, 2, 3}, {1, 1, 0, 0});
  EXPECT_EQ(Apply(kPerfWidth, {1, 0.5}), kPerfNotFound);
  SetCurve(0, {0, 1, 2, 3, 4}, {1, 1, 0, 0, 1});
  ASSERT_EQ(Apply(kPerfWidth, {1, 0.5}, &v), 0);
  EXPECT_NEAR(v, 2, 1e-12);
}

TEST_F(PerformanceStore, SineWave) {
  // Three periods of a 1 Hz sine of amplitude 2 around 1, finely sampled.
  std::vector<double> x = Ramp(3001, 0, 3), y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = 1 + 2 * std::sin(2 * M_PI * x[i]);
  SetCurve(0, x, y);
  double v = 0;
  ASSERT_EQ(Apply(kPerfPeriod, {1}, &v), 0);
  EXPECT_NEAR(v, 1, 1e-6);
  ASSERT_EQ(Apply(kPerfFrequency, {1}, &v), 0);
  EXPECT_NEAR(v, 1, 1e-6);
  ASSERT_EQ(Apply(kPerfPeakX, {2}, &v), 0);
  EXPECT_NEAR(v, 1.25, 1e-9);
  ASSERT_EQ(Apply(kPerfValleyY, {1}, &v), 0);
  EXPECT_NEAR(v, -1, 1e-9);
  ASSERT_EQ(Apply(kPerfPeakValley, {1}, &v), 0);
  EXPECT_NEAR(v, 4, 1e-9);
  ASSERT_EQ(Apply(kPerfPP, {0, 3}, &v), 0);
  EXPECT_NEAR(v, 4, 1e-9);
  ASSERT_EQ(Apply(kPerfAverage, {0, 3}, &v), 0);
  EXPECT_NEAR(v, 1, 1e-9);
  ASSERT_EQ(Apply(kPerfIntegral, {1, 2}, &v), 0);
  EXPECT_NEAR(v, 1, 1e-9);
  ASSERT_EQ(Apply(kPerfRms, {0, 3}, &v), 0);
  EXPECT_NEAR(v, std::sqrt(1 + 2), 1e-5);  // DC^2 + A^2 / 2
  ASSERT_EQ(Apply(kPerfHighX, {}, &v), 0);
  EXPECT_NEAR(v, 0.25, 1e-12);  // the first of the equal maxima
}

TEST_F(PerformanceStore, DigitalWords) {
  // 0 0 R 1 1 F 0 R 1 at X = 0..8.
  PlotWaveform& d = SetCurve(0, Ramp(9, 0, 8), {k0, k0, kR, k1, k1, kF, k0, kR, k1});
  d.digital = 1;
  double v = 0;
  ASSERT_EQ(Apply(kPerfRiseTime, {2, 0, 0}, &v), 0);
  EXPECT_EQ(v, 1);  // R at 7, first non-R at 8
  ASSERT_EQ(Apply(kPerfFallTime, {1, 0, 0}, &v), 0);
  EXPECT_EQ(v, 1);
  ASSERT_EQ(Apply(kPerfPeriod, {1}, &v), 0);
  EXPECT_EQ(v, 5);  // '1' at 3, '0' at 6, '1' at 8
  ASSERT_EQ(Apply(kPerfWidth, {1, 0}, &v), 0);
  EXPECT_EQ(v, 3);
  ASSERT_EQ(Apply(kPerfXLevel, {2, k1}, &v), 0);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(Apply(kPerfYRange, {1, 0, 8}), kPerfNotFound);
  EXPECT_EQ(Apply(kPerfXLevel, {1, -1e300}), kPerfNotFound) << "no state word: no point in it";
  // R at the last point has no end inside the branch.
  SetCurve(0, {0, 1}, {k0, kR}).digital = 1;
  EXPECT_EQ(Apply(kPerfRiseTime, {1, 0, 0}), kPerfNotFound);
}

TEST_F(PerformanceStore, WindowsOfOnePoint) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  double v = 1;
  EXPECT_EQ(Apply(kPerfAverage, {5, 5}), kPerfNotFound);
  ASSERT_EQ(Apply(kPerfIntegral, {5, 5}, &v), 0);
  EXPECT_EQ(v, 0);
  // The window's ends keep points a rounding step off the limits.
  ASSERT_EQ(Apply(kPerfIntegral, {2, 4 * (1 - 1e-15)}, &v), 0);
  EXPECT_NEAR(v, 0.6, 1e-12);
  // RMS over a window starting below 0 keeps the interval across X = 0.
  SetCurve(0, {-1, 0, 1}, {1, 1, 1});
  ASSERT_EQ(Apply(kPerfRms, {-1, 1}, &v), 0);
  EXPECT_NEAR(v, 1, 1e-12);
}

TEST_F(PerformanceStore, ConditionsAndBadInputs) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  // A constant 0 condition excludes every point.
  CRPNHeader never;
  RPNNode* zero = never.NewNode(kNodeTagCompiled);
  zero->op = kOpConstant;
  zero->value = {0, 0};
  never.LinkNode(zero);
  PerformanceContext c = Context();
  c.condition = &never;
  const double rise[] = {1, 0.1, 0.9};
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfRiseTime, rise, 3), kPerfNotFound);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfHighY, nullptr, 0), kPerfNotFound);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfLowY, nullptr, 0), kPerfNotFound);

  // A condition that cannot be evaluated is reported once and gives 15055.
  CRPNHeader broken;
  RPNNode* bad = broken.NewNode(kNodeTagCompiled);
  bad->op = kOpMultiply;  // an operator without operands
  broken.LinkNode(bad);
  broken.templateText = "V(EN)*";
  c = Context();
  c.condition = &broken;
  const int before = Messages();
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfHighY, nullptr, 0), kPerfConditionFailed);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfRiseTime, rise, 3), kPerfNotFound);
  EXPECT_EQ(Messages(), before + 2) << "one report per function, not per point";

  // Slope at the branch's last point: its neighbour lies outside.
  double v = 0;
  EXPECT_EQ(Apply(kPerfSlope, {1, 10}, &v), kPerfNotFound);
  ASSERT_EQ(Apply(kPerfSlope, {1, 9}, &v), 0);

  // A measurement past the document's list is not found.
  EXPECT_EQ(Apply(1000, {}), kPerfNotFound);
  MeasureStatement m;
  m.results = {{2.5, 0}};
  m.failures = {0};
  plot.measures.statements.push_back(m);
  ASSERT_EQ(Apply(1000, {}, &v), 0);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(Apply(1001, {}), kPerfNotFound);

  // A branch with nothing stored, or a branch past the curve's tables.
  PlotWaveform& empty = SetCurve(2, {}, {});
  empty.firstPoint = {-1};
  empty.lastPoint = {-1};
  c = Context(2);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfHighY, nullptr, 0), kPerfNotFound);
  c = Context();
  c.branch = 3;
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfRiseTime, rise, 3), kPerfNotFound);

  // A curve without per-branch tables leaves the context as it was.
  plot.plotRecords[1].firstPoint.clear();
  c = Context(1);
  c.value = 7;
  c.x1 = 3;
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfRiseTime, rise, 3), 0);
  EXPECT_EQ(c.value, 7);
  EXPECT_EQ(c.x1, 3);
  c.curve = nullptr;
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfHighY, nullptr, 0), 0);
}

TEST_F(PerformanceStore, MarginsOfADbAndPhasePair) {
  // Gain 40 dB at 10 Hz falling 20 dB a decade (0 dB at 1 kHz); phase -45
  // degrees at 10 Hz falling 45 a decade (-135 at 1 kHz, -180 at 10 kHz).
  const std::vector<double> f = {10, 100, 1000, 10000, 100000};
  PlotWaveform& db = SetCurve(0, f, {40, 20, 0, -20, -40}, "DB(V(OUT))");
  PlotWaveform& ph = SetCurve(1, f, {-45, -90, -135, -180, -225}, "PH(V(OUT))");
  db.axisLinear[0] = ph.axisLinear[0] = 0;
  double v = 0;
  PerformanceContext c;
  ASSERT_EQ(Apply(kPerfPhaseMargin, {}, &v, &c), 0);
  EXPECT_NEAR(v, 45, 1e-9);
  EXPECT_NEAR(c.x1, 1000, 1e-6);
  c = Context(1);
  ASSERT_EQ(EvaluatePerformanceFunction(c, kPerfGainMargin, nullptr, 0), 0);
  EXPECT_NEAR(c.value, 20, 1e-9);  // -(-20 dB) at 10 kHz
  EXPECT_NEAR(c.x1, 10000, 1e-6);

  // Neither a dB nor a phase curve.
  SetCurve(2, f, {1, 2, 3, 4, 5}, "V(OUT)");
  c = Context(2);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfPhaseMargin, nullptr, 0), kPerfNotFound);
  EXPECT_NE(AllMessages().find("Phase_Margin applies to a dB curve"), std::string::npos) << AllMessages();
  // A dB curve whose phase curve is not plotted.
  ph.expressionText[1] = "V(2)";
  c = Context(0);
  EXPECT_EQ(EvaluatePerformanceFunction(c, kPerfGainMargin, nullptr, 0), kPerfNotFound);
  EXPECT_NE(AllMessages().find("needs the curve PH(V(OUT))"), std::string::npos) << AllMessages();
}

TEST_F(PerformanceStore, TheEvaluatorsServiceReadsTheCurve) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  thread.runPlotDocument = &plot;
  InstallPerformanceFunctions();
  const double params[] = {1, 0.1, 0.9};
  PerformanceCall call;
  call.thread = &thread;
  call.function = kPerfRiseTime;
  call.curve = 0;
  call.params = params;
  call.paramCount = 3;
  PerformanceOutcome out;
  EXPECT_EQ(Services::Performance().ArgumentCount(kPerfRiseTime), 5);
  ASSERT_EQ(Services::Performance().Evaluate(call, out), 0);
  EXPECT_NEAR(out.value, 8, 1e-12);
  EXPECT_NEAR(out.first.re, 1, 1e-12);
  EXPECT_NEAR(out.second.re, 9, 1e-12);
  call.curve = 5;
  EXPECT_EQ(Services::Performance().Evaluate(call, out), kPerfNotFound);
  thread.runPlotDocument = nullptr;
}

// A compiled call: the evaluator hands the curve, the condition and the
// parameters to the registered service; not found becomes "Not found".
// Compiled expressions built node by node: ops with their value and index.
std::unique_ptr<CRPNHeader> Compiled(StorePlot& plot, const std::vector<std::pair<int, double>>& ops) {
  auto h = std::make_unique<CRPNHeader>();
  h->document = static_cast<CDoc*>(&plot);
  CRPNHeader* condition = h->AddBranch();
  RPNNode* one = condition->NewNode(kNodeTagCompiled);
  one->op = kOpConstant;
  one->value = {1, 0};
  condition->LinkNode(one);
  for (const auto& [op, value] : ops) {
    RPNNode* node = h->NewNode(kNodeTagCompiled);
    node->op = op;
    node->pushes = op < kOpPerformanceFirst || op > kOpPerformanceLast;
    node->value = {op == kOpWaveformRef ? 0 : value, 0};
    node->index = op == kOpWaveformRef ? static_cast<std::int64_t>(value) : 0;
    h->LinkNode(node);
  }
  return h;
}

// Rise_Time(curve, 1, n, 0.1, 0.9) of a curve (its Y expression).
std::vector<std::pair<int, double>> RiseTime(int curve, double n) {
  return {{kOpWaveformRef, curve * 2 + 1},
          {kOpBranch, 0},
          {kOpConstant, n},
          {kOpConstant, 0.1},
          {kOpConstant, 0.9},
          {kOpPerformanceFirst, 0}};
}

TEST_F(PerformanceStore, ACompiledCallReachesTheFunctions) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  InstallPerformanceFunctions();
  // Rise_Time(V(OUT),1,N,0.1,0.9)
  auto compiled = [&](double n) { return Compiled(plot, RiseTime(0, n)); };
  ComplexValue value;
  auto first = compiled(1);
  ASSERT_EQ(first->gettotal(nullptr, &value), 0) << first->errorText;
  EXPECT_NEAR(value.re, 8, 1e-12);
  auto second = compiled(2);
  EXPECT_EQ(second->gettotal(nullptr, &value), kErrMessageReady);
  EXPECT_EQ(second->errorText, "Not found");
}

TEST(PerformanceMarkers, EachFunctionTakesItsMarkerKind) {
  const std::vector<std::pair<int, std::vector<const char*>>> kinds = {
      {kMarkerHorizontal, {"Rise_Time", "Fall_Time", "Period", "Frequency", "Width", "X_Delta", "X_Range"}},
      {kMarkerPoint,
       {"Peak_X", "Peak_Y", "Valley_X", "Valley_Y", "High_X", "High_Y", "Low_X", "Low_Y", "X_Level",
        "Y_Level"}},
      {kMarkerVertical, {"Peak_Valley", "Y_Delta", "Y_Range", "PP"}},
      {kMarkerText, {"Slope", "Phase_Margin", "RMS", "Average", "Gain_Margin", "Integral"}},
  };
  int named = 0;
  for (const auto& [kind, names] : kinds)
    for (const char* name : names)
      for (int f = 0; f < kPerformanceFunctionCount; ++f)
        if (std::string(PerformanceFunctionTable[f].name) == name) {
          EXPECT_EQ(MarkerKindOf(f), kind) << name;
          ++named;
        }
  EXPECT_EQ(named, kPerformanceFunctionCount);
  EXPECT_EQ(MarkerKindOf(-1), kMarkerText);
}

TEST_F(PerformanceStore, FindPerformanceFunctionTakesOnlyAWholeCall) {
  int curve = -7;
  EXPECT_EQ(FindPerformanceFunction(*Compiled(plot, RiseTime(2, 1)), &curve), 0);
  EXPECT_EQ(curve, 2);
  // The call times two: the last step is no call; the curve is still found.
  std::vector<std::pair<int, double>> scaled = RiseTime(1, 1);
  scaled.push_back({kOpConstant, 2});
  scaled.push_back({kOpMultiply, 0});
  curve = -7;
  EXPECT_EQ(FindPerformanceFunction(*Compiled(plot, scaled), &curve), -1);
  EXPECT_EQ(curve, 1);
  // Two calls: plain text, following the first curve named.
  std::vector<std::pair<int, double>> two = RiseTime(0, 1);
  for (const auto& op : RiseTime(1, 1)) two.push_back(op);
  two.push_back({kOpAdd, 0});
  EXPECT_EQ(FindPerformanceFunction(*Compiled(plot, two), &curve), -1);
  EXPECT_EQ(curve, 0);
  // No curve: the curve is left as it was.
  curve = 5;
  EXPECT_EQ(FindPerformanceFunction(*Compiled(plot, {{kOpConstant, 3}}), &curve), -1);
  EXPECT_EQ(curve, 5);
}

TEST_F(PerformanceStore, MeasurementValuesTheirPointsAndTheirFailures) {
  SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1));
  InstallPerformanceFunctions();
  FormatSpec format;
  format.digits = 3;
  std::string text;
  int kind = kMarkerHorizontal, code = 0;
  double value = -1;
  MeasurementPoints points;
  auto rise = Compiled(plot, RiseTime(0, 1));
  EXPECT_EQ(FormatMeasurementValue(*rise, &text, 0, 0, &kind, "Rise", true, &code, "", &points, format, false,
                                   &value),
            0);
  EXPECT_NEAR(value, 8, 1e-12);  // from 10 % at t = 1 to 90 % at t = 9
  EXPECT_EQ(text.rfind("Rise=", 0), 0u) << text;
  EXPECT_EQ(kind, kMarkerHorizontal);
  EXPECT_NEAR(points.x1, 1, 1e-12);
  EXPECT_NEAR(points.x2, 9, 1e-12);
  // A second rise does not exist: "Not found", empty when quiet, and the
  // marker becomes plain text.
  auto second = Compiled(plot, RiseTime(0, 2));
  EXPECT_EQ(FormatMeasurementValue(*second, &text, 0, 0, &kind, "Rise", true, &code, "", &points, format,
                                   false, &value),
            kErrMessageReady);
  EXPECT_EQ(text, "Rise=Not found");
  EXPECT_EQ(kind, kMarkerText);
  EXPECT_EQ(value, 0);
  second = Compiled(plot, RiseTime(0, 2));
  FormatMeasurementValue(*second, &text, 0, 0, &kind, nullptr, true, &code, "", &points, format, true,
                         &value);
  EXPECT_EQ(text, "");
  // Not evaluated: "No Value"; a compile error takes the value's place.
  code = 0;
  FormatMeasurementValue(*rise, &text, 0, 0, &kind, "Rise", false, &code, "", &points, format, false, &value);
  EXPECT_EQ(text, "Rise=No Value");
  FormatMeasurementValue(*rise, &text, 0, 0, &kind, "Rise", false, &code, "bad name", &points, format, false,
                         &value);
  EXPECT_EQ(text, "Rise=bad name");
}

}  // namespace
}  // namespace orvx
