#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plots/plot2d/chart_geometry.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

PlotWaveform& Chart(PlotFixture& f, int kind, RectI r) {
  PlotWaveform& c = f.Place(0, 1, 0, r, -1, 1, 0, -1, 1, 0);
  c.plotKind = kind;
  SetChartGeometry(c, 0);
  return c;
}

bool Has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// With a reference of 50 the circles and arcs carry the impedances.
TEST(PlotChartsTest, SmithLabelsScaleWithTheReference) {
  PlotFixture f;
  PlotWaveform& c = Chart(f, kPlotSmith, {50, 20, 450, 420});
  c.smithValue = 50;
  f.view.DrawSmithGrid(f.ctx, 0);
  const auto texts = f.Texts();
  for (const char* t : {"0", "10", "25", "50", "100", "250", "500"}) EXPECT_TRUE(Has(texts, t)) << t;
  for (const char* t : {"10", "25", "50", "100", "150", "200", "250", "500"}) {
    EXPECT_TRUE(Has(texts, t)) << t;
    EXPECT_TRUE(Has(texts, std::string("-") + t)) << t;
  }
  // Seven circles and sixteen arcs.
  int ellipses = 0, arcs = 0;
  for (const auto& call : f.dc.calls) {
    ellipses += call.rfind("Ellipse", 0) == 0;
    arcs += call.rfind("Arc", 0) == 0;
  }
  EXPECT_EQ(ellipses, 7);
  EXPECT_EQ(arcs, 16);
}

// A small polar chart, where "100" is wider than a tenth of the radius,
// labels the odd rings only; a large one labels all ten.
TEST(PlotChartsTest, PolarRingLabels) {
  for (int side : {100, 400}) {
    PlotFixture f;
    PlotWaveform& c = Chart(f, kPlotPolar, {50, 20, 50 + side, 20 + side});
    c.rangeHigh[1] = 10;
    f.view.DrawPolarGrid(f.ctx, 0);
    const auto texts = f.Texts();
    EXPECT_EQ(Has(texts, "2"), side == 400) << side;
    EXPECT_TRUE(Has(texts, "3")) << side;
    for (const char* angle : {"30", "90", "180", "330"}) EXPECT_TRUE(Has(texts, angle)) << angle;
  }
}

// A polar curve whose Y range high is 0 draws no points; on a printer the
// area outside the chart is not painted.
TEST(PlotChartsTest, EmptyPolarCurveAndPrintedChart) {
  PlotFixture f;
  PlotWaveform& c = Chart(f, kPlotPolar, {50, 20, 250, 220});
  f.doc.columns = {{0, 0.5}, {0, 0.5}};
  c.firstPoint = {0};
  c.lastPoint = {1};
  c.xColumn = 0, c.yColumn = 1;
  c.rangeHigh[1] = 0;
  f.view.DrawPolarCurve(f.ctx, 0, 0);
  EXPECT_TRUE(f.Lines().empty());
  c.rangeHigh[1] = 1;
  f.view.DrawPolarCurve(f.ctx, 0, 0);
  EXPECT_EQ(f.Lines().size(), 1u);

  CRecordingDC printer(kDeviceRasterPrinter);
  CDrawContext ctx(&printer);
  ctx.deviceKind = kDeviceRasterPrinter;
  f.view.printing = true;
  f.view.FillOutsideChart(ctx, 0, 50, 20, 250, 220);
  EXPECT_TRUE(printer.calls.empty());
  f.view.printing = false;
  f.view.FillOutsideChart(f.ctx, 0, 50, 20, 250, 220);
  EXPECT_NE(
      std::find(f.dc.calls.begin(), f.dc.calls.end(), "ClipEllipse 50,20-250,220 outside 50,20-251,221"),
      f.dc.calls.end());
}

}  // namespace
}  // namespace orvx
