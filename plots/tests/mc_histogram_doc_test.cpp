// The Monte Carlo histogram document without its window: statistics,
// binning with automatic and typed ranges, the percent Y range, the bar
// tips, the settings the circuit file keeps, and the case report's text.
#include "plots/montecarlo/mc_histogram_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "circuit/file/result_windows.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/documents.h"
#include "plots/montecarlo/mc_doc.h"

namespace orvx {
namespace {

std::vector<double> OneToTwenty() {
  std::vector<double> v(20);
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

McHistogramState WithValues(const std::vector<double>& values) {
  McHistogramState s;
  for (std::size_t i = 0; i < values.size(); ++i) s.AddValue(values[i], static_cast<int>(i), 0, 0);
  return s;
}

TEST(McHistogramDoc, StatisticsArePopulationStatistics) {
  double lo = -1, mean = -1, hi = -1, sigma = -1;
  // 1..20: mean 10.5, population variance (20^2 - 1) / 12 = 33.25.
  ComputeStatistics(OneToTwenty(), 20, &lo, &mean, &hi, &sigma);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 20);
  EXPECT_DOUBLE_EQ(mean, 10.5);
  EXPECT_DOUBLE_EQ(sigma, std::sqrt(33.25));
  // Only the first count values: 1..4 -> mean 2.5, variance 1.25.
  ComputeStatistics(OneToTwenty(), 4, &lo, &mean, &hi, &sigma);
  EXPECT_EQ(hi, 4);
  EXPECT_DOUBLE_EQ(sigma, std::sqrt(1.25));
  ComputeStatistics({-3.5}, 1, &lo, &mean, &hi, &sigma);
  EXPECT_EQ(lo, -3.5);
  EXPECT_EQ(hi, -3.5);
  EXPECT_EQ(mean, -3.5);
  EXPECT_EQ(sigma, 0);
  ComputeStatistics({}, 0, &lo, &mean, &hi, &sigma);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(mean, 0);
  EXPECT_EQ(hi, 0);
  EXPECT_EQ(sigma, 0);
  ComputeStatistics(OneToTwenty(), 0, &lo, nullptr, &hi, nullptr);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
}

TEST(McHistogramDoc, DefaultsAreThoseOfANewWindow) {
  McHistogramState s;
  EXPECT_EQ(s.barCountText, "11");
  EXPECT_EQ(s.autoX, 1);
  EXPECT_EQ(s.autoY, 1);
  EXPECT_EQ(s.showValues, 1);
  EXPECT_EQ(s.showHits, 0);
  EXPECT_STREQ(s.yFormat.text, "2");
}

TEST(McHistogramDoc, TypedXRangeSortsValuesIntoBinsAndRoundsThePercentRange) {
  McHistogramState s = WithValues(OneToTwenty());
  s.autoX = 0;
  s.axis[0] = {"2", "0", "20"};
  const McBins bins = LayoutHistogram(s);
  ASSERT_EQ(bins.bins, 10);
  ASSERT_TRUE(bins.drawBars);
  // t = v / 2: 1 -> bin 0; 2k and 2k + 1 -> bin k; 20 sits on the right
  // edge and goes into the last bar with 18 and 19.
  EXPECT_EQ(bins.counts, (std::vector<int>{1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 0}));
  EXPECT_DOUBLE_EQ(bins.totalPercent, 100);
  // Largest bar 15 %: round((0.15 + 0.09) * 10) * 10 = 20; smallest 0.
  EXPECT_EQ(s.yLow, 0);
  EXPECT_EQ(s.yHigh, 20);
  EXPECT_EQ(s.yStep, 4);
  EXPECT_EQ(s.axis[1].high, "20");
  EXPECT_EQ(s.axis[1].step, "4");
  EXPECT_EQ(s.axis[0].step, "2") << "a typed X axis keeps its texts";

  EXPECT_EQ(BarTipText(s, bins, 9), "Y=15 XLow=18 XHigh=20");
  EXPECT_EQ(BarTipText(s, bins, 0), "Y=5 XLow=0 XHigh=2");
  EXPECT_EQ(BarUnderPosition(s, bins, 0), -1) << "the very left edge shows nothing";
  EXPECT_EQ(BarUnderPosition(s, bins, 9.5), 9);
  EXPECT_EQ(BarUnderPosition(s, bins, 40), 9);

  // A value just left of the range (within 1 % of a bin) counts into bin 0;
  // one further out is left out.
  s.AddValue(-0.01, 20, 0, 0);
  s.AddValue(-1, 21, 0, 0);
  const McBins more = LayoutHistogram(s);
  EXPECT_EQ(more.counts[0], 2);
  EXPECT_EQ(std::accumulate(more.counts.begin(), more.counts.end(), 0), 21);
}

TEST(McHistogramDoc, AutoXClampsTheBarCountAndCountsEveryValue) {
  struct Case {
    const char* typed;
    const char* rewritten;
  };
  for (const Case c : {Case{"5000", "1000"}, Case{"1", "2"}, Case{"11", "11"}, Case{" 7.9 ", "7"}}) {
    McHistogramState s = WithValues(OneToTwenty());
    s.barCountText = c.typed;
    const McBins bins = LayoutHistogram(s);
    EXPECT_EQ(s.barCountText, c.rewritten) << c.typed;
    EXPECT_EQ(s.barCount, std::atoi(c.rewritten));
    ASSERT_TRUE(bins.drawBars) << c.typed;
    EXPECT_LE(s.xLow, 1);
    EXPECT_GE(s.xHigh, 20);
    // Every value lands in a drawn bar, whatever edge it sits on.
    EXPECT_EQ(std::accumulate(bins.counts.begin(), bins.counts.end() - 1, 0), 20) << c.typed;
    EXPECT_EQ(bins.counts.back(), 0);
    EXPECT_NEAR(bins.totalPercent, 100, 1e-9);
  }
  // All values equal: the range is widened and the bars still draw.
  McHistogramState same = WithValues({5, 5, 5});
  const McBins bins = LayoutHistogram(same);
  EXPECT_LT(same.xLow, same.xHigh);
  EXPECT_TRUE(bins.drawBars);
  EXPECT_EQ(std::accumulate(bins.counts.begin(), bins.counts.end(), 0), 3);
}

TEST(McHistogramDoc, HitsAndTypedYAndUnusableWidths) {
  McHistogramState s = WithValues(OneToTwenty());
  s.autoX = 0;
  s.axis[0] = {"2", "0", "20"};
  s.showHits = 1;
  LayoutHistogram(s);
  EXPECT_EQ(s.yLow, 0);
  EXPECT_EQ(s.yHigh, 3);
  EXPECT_EQ(s.axis[1].high, "3");

  // A typed percent range beyond 0..100 is clamped and the text follows.
  s.showHits = 0;
  s.autoY = 0;
  s.axis[1] = {"0", "-5", "250"};
  LayoutHistogram(s);
  EXPECT_EQ(s.yLow, 0);
  EXPECT_EQ(s.yHigh, 100);
  EXPECT_EQ(s.axis[1].high, "100");
  EXPECT_EQ(s.yStep, 20) << "a zero step becomes a fifth of the range";

  // A bin width below 1e-5 of the X high limit: no bars, statistics remain.
  McHistogramState far = WithValues({1e6, 1e6 + 0.5});
  far.autoX = 0;
  far.axis[0] = {"1", "1e6", "1000001"};
  const McBins none = LayoutHistogram(far);
  EXPECT_FALSE(none.drawBars);
  EXPECT_EQ(std::accumulate(none.counts.begin(), none.counts.end(), 0), 0);
  EXPECT_EQ(BarTipText(far, none, -1), "");

  // A zero width gives 11 bins of the range.
  McHistogramState zero = WithValues({0, 11});
  zero.autoX = 0;
  zero.axis[0] = {"0", "0", "11"};
  const McBins eleven = LayoutHistogram(zero);
  EXPECT_EQ(eleven.bins, 11);
  EXPECT_EQ(zero.xBinWidth, 1);
  EXPECT_EQ(zero.axis[0].step, "1");
}

TEST(McHistogramDoc, SettingsGoToTheFileRecordAndBack) {
  McHistogramState s;
  s.autoX = 0;
  s.axis[0] = {"1m", "2m", "9m"};
  s.barCountText = "25";
  s.showValues = 0;
  s.showHits = 1;
  s.trackerMouse = 1;
  s.backgroundColor = 0x123456;
  SetFormatSpec(&s.xFormat, "5E");
  MonteCarloWindow w;
  StoreHistogramSettings(s, w);
  EXPECT_EQ(w.gridSpacing[0], "1m");
  EXPECT_EQ(w.autoRange[0], 0);
  McHistogramState back;
  LoadHistogramSettings(w, back);
  EXPECT_EQ(back.axis[0].high, "9m");
  EXPECT_EQ(back.barCountText, "25");
  EXPECT_EQ(back.autoX, 0);
  EXPECT_EQ(back.autoY, 1);
  EXPECT_EQ(back.showValues, 0);
  EXPECT_EQ(back.showHits, 1);
  EXPECT_EQ(back.trackerMouse, 1);
  EXPECT_EQ(back.backgroundColor, 0x123456u);
  EXPECT_STREQ(back.xFormat.text, "5E");
  // A record from a file without a bar count or colours keeps the defaults.
  MonteCarloWindow old;
  McHistogramState fresh;
  LoadHistogramSettings(old, fresh);
  EXPECT_EQ(fresh.barCountText, "11");
  EXPECT_EQ(fresh.backgroundColor, McHistogramState().backgroundColor);
}

TEST(McHistogramDoc, CaseReportListsModelsPartsAndDefines) {
  McCaseDraw draw;
  McCaseModel model;
  model.cardText = ".MODEL QN NPN (BF=105\r\n+ IS=1f)";
  model.toleranced = model.deviated = true;
  model.parts = {{"Q1", "AREA", 2, false, false}, {"Q2", "", 0, true, false}, {"Q3", "", 0, false, false}};
  draw.models.push_back(model);
  McCaseModel untouched = model;
  untouched.deviated = false;
  draw.models.push_back(untouched);
  draw.parts = {{"R1", 0.05, 1020}, {"R2", 0, 1000}};
  const McCaseText only = CaseParameterText(draw);
  EXPECT_EQ(only.text,
            "model for:Q1 Q3 \n"
            ".MODEL QN NPN (BF=105\n+ IS=1f)\n"
            "Q1 AREA=2\n"
            "component for:R1=1.02K\n");
  EXPECT_TRUE(only.modelOrDefine);
  EXPECT_EQ(CaseReportBlock("V(OUT)>1", "Case 3\n", only),
            "\nV(OUT)>1 occurred for the following parameters:\nCase 3\n" + only.text);

  // Part values alone: no blank line first.
  McCaseDraw parts;
  parts.parts = {{"R1", 0.05, 1020}};
  const McCaseText partOnly = CaseParameterText(parts);
  EXPECT_FALSE(partOnly.modelOrDefine);
  EXPECT_EQ(CaseReportBlock("c", "", partOnly),
            "c occurred for the following parameters:\ncomponent for:R1=1.02K\n");

  McCaseDraw defines;
  defines.defines = {{"GAIN", "10.5", true, 0.1}, {"FIXED", "3", true, 0}, {"PLAIN", "2", false, 0.1}};
  EXPECT_EQ(CaseParameterText(defines).text, ".define GAIN 10.5\n");
  // A case that drew nothing writes nothing.
  EXPECT_EQ(CaseReportBlock("c", "h", CaseParameterText({})), "");
}

TEST(McHistogramDoc, CaseTextsRefuseCasesOutsideTheRun) {
  McCaseTexts texts;
  texts.Reset(3);
  EXPECT_TRUE(texts.Store(2, "  model for:Q1 \n"));
  EXPECT_EQ(*texts.Text(2), "model for:Q1");
  EXPECT_FALSE(texts.Store(3, "x"));
  EXPECT_FALSE(texts.Store(-1, "x"));
  EXPECT_EQ(texts.Text(3), nullptr);
  EXPECT_EQ(texts.Count(), 3);
}

// Collecting over several runs names the window in the prompt while it
// works and clears it after; a single run shows nothing.
TEST(McHistogramDoc, UpdatingSeveralRunsNamesTheWindowInThePrompt) {
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  for (const int branches : {1, 3}) {
    status = doubles::RecordingStatus();
    CG2DDoc plot;
    plot.branches.resize(static_cast<std::size_t>(branches));
    CMCDoc doc;
    doc.parentPlot = &plot;
    doc.settings.expression = "Peak(V(OUT))";
    std::string shownWhileCollecting;
    doc.source = [&](const std::string&, int, MonteCarloValues& into) {
      shownWhileCollecting = status.current;
      for (int b = 1; b <= branches; ++b) {
        into.values.push_back(b);
        into.runs.push_back(b);
      }
      return 0;
    };
    ASSERT_EQ(doc.UpdateResults(), 0);
    EXPECT_EQ(doc.state.ValueCount(), branches);
    EXPECT_EQ(shownWhileCollecting, branches > 1 ? "Updating Monte Carlo:Peak(V(OUT))" : "") << branches;
    EXPECT_EQ(status.current, "");
  }
  Services::SetStatus(nullptr);
}

// While the plot keeps its runs an update evaluates only the runs added
// since the last one; otherwise, and after a reset, every run again. A
// step back evaluates the last run once more.
TEST(McHistogramDoc, UpdatesEvaluateOnlyTheRunsNotYetSeen) {
  CG2DDoc plot;
  plot.keepPreviousRuns = 1;
  plot.keptRuns = 1;
  plot.branches.resize(3);
  CMCDoc doc;
  doc.parentPlot = &plot;
  doc.settings.expression = "Peak(V(OUT))";
  std::vector<int> starts;
  doc.source = [&](const std::string&, int first, MonteCarloValues& into) {
    starts.push_back(first);
    for (int b = first; b < static_cast<int>(plot.branches.size()); ++b) {
      into.values.push_back(10.0 * b);
      into.runs.push_back(b + 1);
    }
    return 0;
  };
  ASSERT_EQ(doc.UpdateResults(), 0);
  plot.branches.resize(5);
  ASSERT_EQ(doc.UpdateResults(), 0);
  EXPECT_EQ(doc.state.values, (std::vector<double>{0, 10, 20, 30, 40}));
  EXPECT_EQ(doc.state.runBranch, (std::vector<int>{0, 1, 2, 3, 4}));
  doc.StepBack();
  ASSERT_EQ(doc.UpdateResults(), 0);
  EXPECT_EQ(doc.state.values, (std::vector<double>{0, 10, 20, 30, 40}));
  doc.ResetResults();
  ASSERT_EQ(doc.UpdateResults(), 0);
  plot.keptRuns = 0;
  ASSERT_EQ(doc.UpdateResults(), 0);
  EXPECT_EQ(starts, (std::vector<int>{0, 3, 4, 0, 0}));
  EXPECT_EQ(doc.state.ValueCount(), 5);
}

}  // namespace
}  // namespace orvx
