#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

std::vector<double> Range(double from, double to, double step) {
  std::vector<double> out;
  for (double v = from; v <= to * (1 + 1e-9); v += step) out.push_back(v);
  return out;
}

// A linear axis 0..10 in steps of 1: the lines at 0 and 10 lie on the
// frame; the numbers run 0 .. 10.
TEST(PlotFramesTest, LinearGridAndNumbers) {
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.view.DrawPlotFrames(f.ctx, -1);
  EXPECT_EQ(f.GridValues(0, 0), Range(1, 9, 1));
  EXPECT_EQ(f.GridValues(0, 1), Range(-4, 4, 1));
  f.dc.calls.clear();
  f.view.DrawLinearScale(f.ctx, 0, 0, 1);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

// Scale numbers by divisions take the digits their values need: every grid
// line reads as its own value, whatever digits the format asks for ("2 / 2
// / 5E-01" for 0.5 to 2.5 with no digits, ".01" for 5E-03 with two).
struct DivisionCase {
  int axis;
  double low, high;
  int divisions;
  const char* format;
};
class DivisionNumbers : public ::testing::TestWithParam<DivisionCase> {};
TEST_P(DivisionNumbers, EveryNumberReadsAsItsValue) {
  const DivisionCase& p = GetParam();
  PlotFixture f;
  PlotWaveform& c = p.axis == 0 ? f.Place(0, 1, 0, {50, 20, 550, 320}, p.low, p.high, 0, 0, 1, 0)
                                : f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 1, 0, p.low, p.high, 0);
  SetFormatSpec(&c.numberFormats[0][p.axis], p.format);
  f.doc.UpdateScaleUnits(&c, p.axis);
  f.doc.axisOptions.useDivisions = 1;
  f.doc.axisOptions.xDivisions = f.doc.axisOptions.yDivisions = p.divisions;
  f.view.DrawLinearScale(f.ctx, 0, p.axis, 1);
  const std::vector<std::string> texts = f.Texts();
  ASSERT_EQ(texts.size(), static_cast<std::size_t>(p.divisions + 1));
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const double value = p.low + (p.high - p.low) * static_cast<double>(k) / p.divisions;
    EXPECT_NEAR(std::strtod(texts[k].c_str(), nullptr), value, std::fabs(p.high - p.low) * 1e-6) << texts[k];
    if (k > 0) {
      EXPECT_NE(texts[k], texts[k - 1]);
    }
  }
  EXPECT_EQ(c.numberFormats[0][p.axis].digits,
            std::clamp<int>(std::atoi(p.format), 0, 16));  // the format stays
}
INSTANTIATE_TEST_SUITE_P(Ranges, DivisionNumbers,
                         ::testing::Values(DivisionCase{1, 0.5, 2.5, 2, "0"},
                                           DivisionCase{1, 0.5, 2.5, 5, "2"},
                                           DivisionCase{0, 0, 5e-3, 5, "2"}, DivisionCase{0, 0, 0.01, 2, "2"},
                                           DivisionCase{1, 1.0, 1.004, 4, "2"},
                                           DivisionCase{1, -2.5e-3, 2.5e-3, 2, "0"}));

// A step far finer than the pixels: no grid on X, nor on Y after it.
TEST(PlotFramesTest, TooManyLinesDrawNoGridForThatAxisAndTheNext) {
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1e-6, -5, 5, 1);
  f.view.DrawPlotFrames(f.ctx, -1);
  EXPECT_TRUE(f.GridValues(0, 0).empty());
  EXPECT_TRUE(f.GridValues(0, 1).empty());
}

// Lines at multiples of the major-grid step take the solid pen, the others
// the dotted one.
TEST(PlotFramesTest, MajorLinesAreSolid) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 0);
  c.boldStep[0] = 5;
  f.doc.displayOptions.yGrid = 0;
  // The recording device logs colours only: this one keeps the dash of
  // the pen each line is drawn with.
  struct DashDC : CRecordingDC {
    std::vector<int> dashes;
    int current = 0;
    PenSpec SelectPen(const PenSpec& p) override {
      current = p.dash;
      return CRecordingDC::SelectPen(p);
    }
    void LineTo(int x, int y) override {
      dashes.push_back(current);
      CRecordingDC::LineTo(x, y);
    }
  } dash;
  CDrawContext ctx(&dash);
  f.view.DrawPlotFrames(ctx, -1);
  ASSERT_EQ(dash.dashes.size(), 9u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(dash.dashes[k], k + 1 == 5 ? kPenSolid : kPenDot) << "line " << k + 1;
}

struct LogCase {
  const char* name;
  int minorLog, log25;
  std::vector<double> lines;
};

class LogGrid : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogGrid, LinesOfADecadeAxis) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 650, 320}, 1, 1000, 0, -5, 5, 1);
  c.axisLinear[0] = 0;
  f.Map(0);
  f.doc.displayOptions.minorLog = GetParam().minorLog;
  f.doc.displayOptions.log25 = GetParam().log25;
  f.doc.displayOptions.yGrid = 0;
  f.view.DrawPlotFrames(f.ctx, -1);
  EXPECT_EQ(f.LinePixels(0), f.Pixels(0, 0, GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(Options, LogGrid,
                         ::testing::Values(LogCase{"EveryMinorLine", 1, 0,
                                                   [] {
                                                     auto v = Range(2, 9, 1);
                                                     for (double x : Range(10, 90, 10)) v.push_back(x);
                                                     for (double x : Range(100, 900, 100)) v.push_back(x);
                                                     return v;
                                                   }()},
                                           LogCase{"TwoAndFive", 0, 1, {2, 5, 10, 20, 50, 100, 200, 500}},
                                           LogCase{"DecadesOnly", 0, 0, {10, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LogNumbers {
  const char* name;
  int log25;
  std::vector<std::string> texts;
};

class LogScale : public ::testing::TestWithParam<LogNumbers> {};

// 2.5 .. 5 finds 3 and 5; with the 2-and-5 option only 5, so the end
// values are shown instead.
TEST_P(LogScale, NumbersOfAShortLogAxis) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 650, 320}, 2.5, 5, 0, -5, 5, 1);
  c.axisLinear[0] = 0;
  f.Map(0);
  f.doc.displayOptions.log25 = GetParam().log25;
  f.view.DrawLogScale(f.ctx, 0, 0, 1);
  EXPECT_EQ(f.Texts(), GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Options, LogScale,
                         ::testing::Values(LogNumbers{"Default", 0, {"3", "5"}},
                                           LogNumbers{"TwoAndFive", 1, {"2.5", "5"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Decade numbers that would overlap on a narrow plot are thinned, decades
// first; the survivors keep clear of each other by 2 pixels.
TEST(PlotFramesTest, CrowdedLogNumbersAreThinned) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 110, 320}, 1, 1e6, 0, -5, 5, 1);
  c.axisLinear[0] = 0;
  f.Map(0);
  f.view.DrawLogScale(f.ctx, 0, 0, 1);
  const auto texts = f.Texts();
  ASSERT_GE(texts.size(), 2u);
  EXPECT_LT(texts.size(), 7u);
  EXPECT_EQ(texts.front(), "1");
}

// Ruler mode: each Y line is two ticks of a twentieth of the smaller side.
TEST(PlotFramesTest, RulerDrawsTicks) {
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 5, 0, 10, 5);
  f.doc.displayOptions.ruler = 1;
  f.view.DrawPlotFrames(f.ctx, -1);
  std::vector<std::string> ticks;
  for (const auto& s : f.Lines())
    if (s.y1 == s.y2) ticks.push_back(std::to_string(s.x1) + "-" + std::to_string(s.x2));
  EXPECT_EQ(ticks, (std::vector<std::string>{"51-65", "535-550"}));
}

// The zero line only when 0 lies inside the Y range.
TEST(PlotFramesTest, ZeroLineOnlyInsideTheRange) {
  for (double low : {-5.0, 1.0}) {
    PlotFixture f;
    f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 0, low, 5 + (low > 0 ? 5 : 0), 0);
    f.doc.displayOptions.xGrid = f.doc.displayOptions.yGrid = 0;
    f.doc.displayOptions.zeroLine = 1;
    f.view.DrawPlotFrames(f.ctx, -1);
    EXPECT_EQ(f.Lines().size(), low < 0 ? 1u : 0u) << low;
  }
}

// Y numbers end 2 pixels left of the plot in the curve's column; X numbers
// sit centred below the plot and never left of it.
TEST(PlotFramesTest, ScaleNumberPlaces) {
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.doc.scaleColumnWidth = 30;
  RectI r;
  EXPECT_EQ(f.view.DrawScaleNumber(f.ctx, 0, 1, 0, 100, "12", &r, 1), 12);
  EXPECT_EQ(f.dc.calls.back(), "DrawText 12 18,100-48,115 2338");
  f.view.DrawScaleNumber(f.ctx, 0, 0, 52, 0, "100", &r, 1);
  EXPECT_EQ(f.dc.calls.back(), "DrawText 100 50,321-68,336 2336");
}

}  // namespace
}  // namespace orvx

#include "desktop/plot_view/view_layout_host.h"

namespace orvx {
namespace {

// One plot of V(1) against T, 0..10 by -1..1, on a 600 x 400 page.
void PlaceOnePlot(testing::PlotFixture& f) {
  PlotWaveform& c = f.doc.plotRecords[0];
  c.plotNumber = 1;
  c.expressionText[0] = "T";
  c.expressionText[1] = "V(1)";
  c.rangeLow[0] = 0, c.rangeHigh[0] = 10, c.gridStep[0] = 1;
  c.rangeLow[1] = -1, c.rangeHigh[1] = 1, c.gridStep[1] = 0.5;
  c.curveFlags = 0x4;
  for (int a = 0; a < 2; ++a) {
    std::snprintf(c.numberFormats[0][a].text, sizeof c.numberFormats[0][a].text, "3");
    c.numberFormats[0][a].Parse();
  }
  f.doc.SetupScales();
  f.view.layoutView.page = {0, 0, 600, 400};
}

// The layout takes the Y-scale column from the scale measuring: the widest
// Y number and its gap; the numbers then fill that column right-aligned,
// ending 2 pixels left of the plot.
TEST(PlotFramesTest, LayoutTakesTheMeasuredScaleColumn) {
  testing::PlotFixture f;
  PlaceOnePlot(f);
  const PlotWaveform& c = f.doc.plotRecords[0];
  ViewLayoutHost host(f.view, f.ctx);
  f.view.layoutHost = &host;
  if (f.view.DrawPlots(f.ctx, -1) == 1) f.view.DrawPlots(f.ctx, -1);
  EXPECT_EQ(f.doc.scaleColumnWidth, 6 * 6 + 2);  // "-1.000"
  const int left = c.panelRects[0][0] - f.doc.scaleColumnWidth - 2;
  const std::string prefix = "DrawText -1.000 " + std::to_string(left) + ",";
  bool found = false;
  for (const std::string& call : f.dc.calls)
    if (call.rfind(prefix, 0) == 0) {
      found = true;
      EXPECT_NE(call.find("-" + std::to_string(c.panelRects[0][0] - 2) + ","), std::string::npos) << call;
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Y numbers of a short plot keep clear of each other and of the top
// number: 0 .. 10 on 60 pixels with 15-pixel lines shows 0, 3, 6 and 10.
TEST(PlotFramesTest, CrowdedLinearYNumbersAreSkipped) {
  testing::PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 80}, 0, 10, 1, 0, 10, 1);
  f.view.DrawLinearScale(f.ctx, 0, 1, 1);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"0.000", "3.000", "6.000", "10.000"}));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A page whose first layout changes its run-label lines draws nothing on
// that pass; the view's paint lays it out again and draws it in the same
// paint (a window uncovered by a closing dialog gets no other one).
TEST(PlotFramesTest, APaintThatLaysThePageOutAgainStillDrawsIt) {
  auto drewNumbers = [](const PlotFixture& f) {
    return std::any_of(f.dc.calls.begin(), f.dc.calls.end(),
                       [](const std::string& call) { return call.rfind("DrawText -1.000 ", 0) == 0; });
  };
  PlotFixture once, painted;
  PlaceOnePlot(once);
  PlaceOnePlot(painted);
  ViewLayoutHost onceHost(once.view, once.ctx), paintedHost(painted.view, painted.ctx);
  onceHost.runLabel = paintedHost.runLabel = "Temperature = 27, RV = 1K";
  once.view.layoutHost = &onceHost;
  painted.view.layoutHost = &paintedHost;
  ASSERT_EQ(once.view.DrawPlots(once.ctx, -1), 1);
  EXPECT_FALSE(drewNumbers(once));
  painted.view.Paint(painted.ctx);
  EXPECT_TRUE(drewNumbers(painted));
}

}  // namespace
}  // namespace orvx
