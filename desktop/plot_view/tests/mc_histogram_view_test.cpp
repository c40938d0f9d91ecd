// The Monte Carlo histogram's painter through the recording device: one
// three-dimensional bar per bin, the statistics texts, the bar tips, and
// no bars (but the statistics) for an unusable bin width.
#include "desktop/plot_view/mc_histogram_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "desktop/gui/recording_dc.h"

namespace orvx {
namespace {

McHistogramState TwentyRuns() {
  McHistogramState s;
  for (int i = 1; i <= 20; ++i) s.AddValue(i, i - 1, 0, 0);
  s.autoX = 0;
  s.axis[0] = {"2", "0", "20"};
  return s;
}

int CountStarting(const std::vector<std::string>& calls, const std::string& prefix) {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                        [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

TEST(McHistogramView, DrawsOneBarPerBinWithItsFacesAndTheStatistics) {
  McHistogramState s = TwentyRuns();
  CRecordingDC dc;
  LogFont font;
  font.lfHeight = 13;
  McHistogramPaint paint;
  PaintMonteCarloHistogram(dc, {0, 0, 640, 420}, s, "Monte Carlo:V(OUT)", font, paint);
  ASSERT_TRUE(paint.drawn);
  EXPECT_EQ(CountStarting(dc.calls, "Rectangle "), 10);
  // Each bar has a top face and, with height, a side face.
  EXPECT_EQ(CountStarting(dc.calls, "Polygon"), 20);
  EXPECT_EQ(paint.depth, 2 * (dc.fontHeight + dc.externalLeading)) << "twice the line height";
  EXPECT_EQ(paint.statistics[0], "1");
  EXPECT_EQ(paint.statistics[1], "10.5");
  EXPECT_EQ(paint.statistics[2], "20");
  // sqrt(33.25) = 5.766...
  EXPECT_EQ(paint.statistics[3], "5.766");
  EXPECT_EQ(paint.totalText, "Total: 100.0 %");
  EXPECT_EQ(paint.runsText, "Runs: 20");
  // The last bar holds 18, 19 and 20: 15 % of the runs, the tallest.
  const RectI last = paint.barRects[9], first = paint.barRects[0];
  EXPECT_LT(last.top, first.top);
  EXPECT_EQ(last.bottom, first.bottom);
  EXPECT_EQ(HistogramTipAt(s, paint, (last.left + last.right) / 2, (last.top + last.bottom) / 2),
            "Y=15 XLow=18 XHigh=20");
  EXPECT_EQ(HistogramTipAt(s, paint, (first.left + first.right) / 2, first.top - 200), "");
  // The edge labels and the title are written.
  EXPECT_TRUE(std::any_of(dc.calls.begin(), dc.calls.end(), [](const std::string& c) {
    return c.find("Monte Carlo:V(OUT)") != std::string::npos;
  }));
  EXPECT_TRUE(std::any_of(dc.calls.begin(), dc.calls.end(), [](const std::string& c) {
    return c.rfind("TextOut ", 0) == 0 && c.size() > 3 && c.compare(c.size() - 3, 3, " 18") == 0;
  }));
}

TEST(McHistogramView, AnUnusableWidthDrawsNoBarsButKeepsTheStatistics) {
  McHistogramState s;
  s.AddValue(1e6, 0, 0, 0);
  s.AddValue(1e6 + 0.5, 1, 0, 0);
  s.autoX = 0;
  s.axis[0] = {"1", "1e6", "1000001"};
  CRecordingDC dc;
  McHistogramPaint paint;
  PaintMonteCarloHistogram(dc, {0, 0, 640, 420}, s, "t", LogFont{}, paint);
  EXPECT_FALSE(paint.drawn);
  EXPECT_EQ(CountStarting(dc.calls, "Rectangle "), 0);
  EXPECT_FALSE(paint.statistics[1].empty());
  EXPECT_EQ(paint.runsText, "Runs: 2");
  EXPECT_EQ(HistogramTipAt(s, paint, 100, 100), "");

  // Without values only the background is painted.
  McHistogramState empty;
  CRecordingDC blank;
  PaintMonteCarloHistogram(blank, {0, 0, 100, 100}, empty, "t", LogFont{}, paint);
  EXPECT_EQ(blank.calls.size(), 1u);
  EXPECT_EQ(CountStarting(blank.calls, "FillRect "), 1);
}

// On a printer set to print black and white the bars are white with grey
// faces and black outlines; texts in the faces' colour take the front
// colour instead.
TEST(McHistogramView, MonochromeOutputAndTextsAgainstTheFaces) {
  const auto colours = [](bool blackAndWhite, ColorValue text) {
    McHistogramState s = TwentyRuns();
    SetForceBlackAndWhitePrint(blackAndWhite);
    CRecordingDC dc(kDeviceRasterPrinter);
    McHistogramPaint paint;
    PaintMonteCarloHistogram(dc, {0, 0, 640, 420}, s, "t", LogFont{}, paint, text);
    SetForceBlackAndWhitePrint(false);
    std::vector<std::string> used;
    for (const std::string& c : dc.calls)
      if (c.rfind("SelectBrush ", 0) == 0 || c.rfind("SetTextColor ", 0) == 0 ||
          c.rfind("SelectPen ", 0) == 0)
        if (std::find(used.begin(), used.end(), c) == used.end()) used.push_back(c);
    return used;
  };
  const std::vector<std::string> mono = colours(true, 0x000000);
  const auto has = [](const std::vector<std::string>& v, const std::string& c) {
    return std::find(v.begin(), v.end(), c) != v.end();
  };
  EXPECT_TRUE(has(mono, "SelectBrush solid FFFFFF")) << ::testing::PrintToString(mono);
  EXPECT_TRUE(has(mono, "SelectBrush solid C0C0C0"));
  EXPECT_FALSE(has(mono, "SelectBrush solid C08040"));
  EXPECT_TRUE(has(mono, "SetTextColor 000000"));

  const McHistogramState defaults;
  const std::vector<std::string> colour = colours(false, defaults.shadowColor);
  EXPECT_TRUE(has(colour, "SelectBrush solid C08040")) << ::testing::PrintToString(colour);
  EXPECT_TRUE(has(colour, "SetTextColor C08040")) << "text as the faces: the front colour";
}

// On paper with showValues on, six lines under the histogram carry the
// total, the run count, the statistics and the axis settings; the bars
// end above them. The screen and showValues off print none of it.
TEST(McHistogramView, PaperCarriesTheStatisticsUnderTheHistogram) {
  const auto paint = [](int technology, int showValues, std::vector<std::string>* texts) {
    McHistogramState s = TwentyRuns();
    s.showValues = showValues;
    CRecordingDC dc(technology);
    McHistogramPaint out;
    PaintMonteCarloHistogram(dc, {0, 0, 640, 420}, s, "t", LogFont{}, out);
    for (const std::string& c : dc.calls)
      if (c.rfind("TextOut ", 0) == 0) texts->push_back(c);
    return out;
  };
  std::vector<std::string> printed, screen, plain;
  const McHistogramPaint onPaper = paint(kDeviceRasterPrinter, 1, &printed);
  const McHistogramPaint onScreen = paint(kDeviceRasterDisplay, 1, &screen);
  paint(kDeviceRasterPrinter, 0, &plain);
  const CRecordingDC probe;
  const int N = probe.fontHeight + probe.externalLeading;
  const int top = 420 - 6 * N;
  const auto at = [&](const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& c : texts)
      if (c.size() > text.size() && c.compare(c.size() - text.size() - 1, text.size() + 1, " " + text) == 0) {
        const std::size_t comma = c.find(',');
        return std::stoi(c.substr(comma + 1));
      }
    return -1;
  };
  EXPECT_EQ(at(printed, "Total: 100.0 %"), top) << ::testing::PrintToString(printed);
  EXPECT_EQ(at(printed, "Runs: 20"), top + N);
  EXPECT_EQ(at(printed, "Minimum:"), top + 2 * N);
  EXPECT_EQ(at(printed, "5.766"), top + 5 * N) << "sigma on the sixth line";
  EXPECT_EQ(at(printed, "X"), top);
  EXPECT_EQ(at(printed, "Step:"), top + N);
  EXPECT_EQ(at(printed, "Bars:"), -1) << "a typed X axis has no bar count";
  EXPECT_EQ(at(printed, "Y"), top);
  EXPECT_LE(onPaper.barRects[0].bottom, top + 1);
  EXPECT_GT(onScreen.barRects[0].bottom, top + 1);
  EXPECT_EQ(at(screen, "Minimum:"), -1);
  EXPECT_EQ(at(plain, "Minimum:"), -1);
}

}  // namespace
}  // namespace orvx
