// The plot view's services around its painting: the value tooltip, the
// curve under the mouse, digital rows, bus segments, drop lines and the
// stacked scale widths.
#include <gtest/gtest.h>

#include "engine/run/run_utilities.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

// Run branch titles by branch: branch 0 starts at point 0, branch 1 at 6.
struct TitledView : CAPView {
  using CAPView::CAPView;
  std::optional<std::string> BranchTitle(int branch) override {
    if (branch < 0) return std::nullopt;
    return branch == 0 ? "T=27" : "T=50";
  }
};

class PlotViewBaseTest : public ::testing::Test {
 protected:
  PlotFixture f{2};
  TitledView view{&f.doc};
  void SetUp() override {
    f.Place(0, 1, 0, {50, 20, 250, 120}, 0, 10, 1, 0, 5, 1);
    f.Place(1, 1, 1, {50, 20, 250, 120}, 0, 10, 1, 0, 5, 1);
    view.viewKind = kKindPlot2D;
    view.curveHitTest = [](int record, PointI) { return record == 0; };
    f.doc.columns = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1}};
    for (int i = 0; i < 2; ++i) {
      f.doc.plotRecords[i].currentPoint = 10;
      f.doc.plotRecords[i].branchStarts = {0, 6};
      f.doc.plotRecords[i].firstPoint = {0, 6};
      f.doc.plotRecords[i].lastPoint = {5, 10};
    }
  }
  std::string Expected(double x, double y, const char* title, int record = 0) {
    char xs[350], ys[350];
    FormatAxisValue(f.doc.plotRecords[record], xs, sizeof xs, 2, 0, x, 1);
    FormatAxisValue(f.doc.plotRecords[record], ys, sizeof ys, 2, 1, y, 1);
    return std::string(xs) + "," + ys + (title ? std::string(" ") + title : "");
  }
  void MakeDigital(int i, int top, int bottom) {
    PlotWaveform& c = f.doc.plotRecords[i];
    c.digital = 1;
    c.rowTop[0] = top, c.rowBottom[0] = bottom;
  }
};

TEST_F(PlotViewBaseTest, ToolTipShowsTheValuesAndTheBranchUnderTheMouse) {
  EXPECT_EQ(view.GetToolTipText({150, 70}), Expected(5, 2.5, "T=27"));
  EXPECT_EQ(view.GetToolTipText({230, 70}), Expected(9, 2.5, "T=50"));
  view.viewKind = kKindMonteCarlo;  // no titles outside 2D and FFT views
  EXPECT_EQ(view.GetToolTipText({150, 70}), Expected(5, 2.5, nullptr));
  view.curveHitTest = [](int, PointI) { return false; };
  EXPECT_EQ(view.GetToolTipText({150, 70}), "");
}

TEST_F(PlotViewBaseTest, ToolTipOfADigitalCurveReadsTheStoredValue) {
  MakeDigital(1, 60, 80);
  f.doc.selectedCurve = 1;
  view.curveHitTest = nullptr;
  // Point 6 (X = 6) holds 1 whatever the mouse's Y.
  EXPECT_EQ(view.GetToolTipText({170, 70}), Expected(6, 1, "T=50", 1));
}

TEST_F(PlotViewBaseTest, AStoredCurvePassesNearWithinFourPixels) {
  // Curve 0: X 0..10 to pixels 50..250, Y 0..5 to 120..20; the flat run
  // at Y 1 from X 2 to 3 lies at pixel row 100 from 90 to 110.
  EXPECT_TRUE(StoredCurvePassesNear(view, 0, {100, 100}));
  EXPECT_TRUE(StoredCurvePassesNear(view, 0, {100, 104}));
  EXPECT_FALSE(StoredCurvePassesNear(view, 0, {100, 105}));
  // No segment joins the end of a run branch (X 5) to the next one's start
  // (X 6).
  EXPECT_FALSE(StoredCurvePassesNear(view, 0, {160, 110}));
  EXPECT_TRUE(StoredCurvePassesNear(view, 0, {180, 100}));  // inside the second branch
  f.doc.plotRecords[0].currentPoint = -1;                   // nothing stored
  EXPECT_FALSE(StoredCurvePassesNear(view, 0, {100, 100}));
}

TEST_F(PlotViewBaseTest, ToolTipSuspensionsNest) {
  view.CreateToolTip(1600);
  EXPECT_TRUE(view.toolTip.active);
  EXPECT_EQ(view.toolTip.maxWidth, 400);
  view.SuspendToolTip();
  view.SuspendToolTip();
  view.ResumeToolTip();
  EXPECT_FALSE(view.toolTip.active);
  view.ResumeToolTip();
  EXPECT_TRUE(view.toolTip.active);
}

TEST_F(PlotViewBaseTest, HoverBetweenDigitalRowsPicksTheNearerBand) {
  MakeDigital(0, 20, 40);
  MakeDigital(1, 60, 80);
  f.doc.selectedCurve = -1;
  view.curveHitTest = nullptr;
  EXPECT_EQ(view.FindCurveAtPoint({100, 70}, -1), 1);  // inside the second band
  EXPECT_EQ(view.FindCurveAtPoint({100, 52}, -1), 1);  // 8 from the second, 12 from the first
  EXPECT_EQ(view.FindCurveAtPoint({100, 47}, -1), 0);
  EXPECT_EQ(view.FindCurveAtPoint({20, 47}, -1), -1);  // left of the plot
  // The current curve of the same plot is preferred.
  f.doc.selectedCurve = 0;
  EXPECT_EQ(view.FindCurveAtPoint({100, 70}, -1), 0);
  f.doc.rightCursorCurve = 1;
  EXPECT_EQ(view.FindCurveAtPoint({100, 30}, 1), 1);
}

TEST_F(PlotViewBaseTest, DigitalRowCount) {
  EXPECT_EQ(view.DigitalRowCount(0), 10);  // not digital
  MakeDigital(0, 20, 40);
  view.label.lineHeight = 5;
  EXPECT_EQ(view.DigitalRowCount(0), 10);
  view.label.lineHeight = 15;  // more than a tenth of the 100-pixel plot
  EXPECT_EQ(view.DigitalRowCount(0), 6);
  view.label.lineHeight = 60;
  MakeDigital(1, 60, 80);
  EXPECT_EQ(view.DigitalRowCount(0), 2);  // at least the plot's digital curves
  view.viewKind = kKindDialogPlotView;
  EXPECT_EQ(view.DigitalRowCount(0), 1);
}

TEST_F(PlotViewBaseTest, BusSegmentReturnsTheMiddleAndShowsTheValueOnlyWhereItFits) {
  MakeDigital(0, 20, 40);
  PlotWaveform& c = f.doc.plotRecords[0];
  ASSERT_EQ(c.AllocBranches(1), 0);
  c.branches[0].displayFlags = kRadixHex;
  c.busBitCount = 8;
  EXPECT_EQ(view.DrawBusSegment(f.ctx, 0, 100, 200, 255, 0, true, 0), 30);
  std::vector<testing::Segment> lines = f.Lines();
  EXPECT_EQ(lines.size(), 6u);
  EXPECT_EQ(f.Texts(), (std::vector<std::string>{"FF"}));
  // The slant: the band's height, (x1, 30) -> (x1 + 18, 21).
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].x1, 100);
  EXPECT_EQ(lines[0].y1, 30);
  EXPECT_EQ(lines[0].x2, 118);
  EXPECT_EQ(lines[0].y2, 21);

  f.dc.Take();
  EXPECT_EQ(view.DrawBusSegment(f.ctx, 0, 100, 110, 255, 0, true, 0), 30);
  EXPECT_EQ(f.Lines().size(), 6u);
  EXPECT_TRUE(f.Texts().empty());  // "FF" does not fit in 10 pixels
  f.dc.Take();
  EXPECT_EQ(view.DrawBusSegment(f.ctx, 0, 100, 110, 255, 0, false, 0), 30);
  EXPECT_TRUE(f.dc.calls.empty());
}

TEST_F(PlotViewBaseTest, DropLineToleranceAndBase) {
  // Tolerance max(2, 100 / 160) = 2: x within 7 pixels of the plot.
  struct Case {
    int x;
    bool drawn;
  } cases[] = {{256, true}, {257, false}, {44, true}, {43, false}, {150, true}};
  for (const Case& c : cases) {
    f.dc.Take();
    EXPECT_EQ(view.DrawDropLine(f.ctx, c.x, 60, 0), c.drawn) << c.x;
    EXPECT_EQ(f.Lines().size(), c.drawn ? 1u : 0u) << c.x;
  }
  f.dc.Take();
  view.DrawDropLine(f.ctx, 150, 60, 0);
  ASSERT_EQ(f.Lines().size(), 1u);
  EXPECT_EQ(f.Lines()[0].y1, 60);
  EXPECT_EQ(f.Lines()[0].y2, 120);  // the zero line is the plot's bottom here
  f.dc.Take();
  view.DrawDropLine(f.ctx, 150, 120, 0);  // on the base: one pixel up
  ASSERT_EQ(f.Lines().size(), 1u);
  EXPECT_EQ(f.Lines()[0].y1, 119);
}

TEST_F(PlotViewBaseTest, ScaleWidthsStackPerPlot) {
  const int single = view.DrawLinearScale(f.ctx, 0, 1, 0) + 3;
  const int g = f.ctx.GetTextWidth("X");
  EXPECT_EQ(view.ComputeScaleWidths(&f.ctx), 2 * (single + g));
  EXPECT_EQ(view.scales.widths, (std::vector<int>{single + g, single + g}));

  f.doc.plotRecords[1].showScale = 0;
  EXPECT_EQ(view.ComputeScaleWidths(&f.ctx), single);

  f.doc.plotRecords[1].showScale = 1;
  view.scales.clientWidth = 40;  // at most a quarter of the client on the screen
  EXPECT_EQ(view.ComputeScaleWidths(&f.ctx), 2 * (10 + g));
  EXPECT_EQ(view.ComputeScaleWidths(nullptr), 0);
}

TEST_F(PlotViewBaseTest, LabelFontIsTheDocumentsScaledForTheView) {
  f.doc.fonts[3].height = -16;
  view.label.scale.referenceWidth = 1000, view.label.scale.referenceHeight = 800;
  view.label.scale.viewWidth = 500, view.label.scale.viewHeight = 800;
  view.MeasureLabelFont(f.ctx, true);
  EXPECT_EQ(view.label.desc.height, -16);
  EXPECT_EQ(view.label.font.lfHeight, -10);  // half of 16, kept at 10 on the screen
  EXPECT_EQ(view.label.charWidth, f.dc.charWidth);
  EXPECT_EQ(view.label.lineHeight, f.dc.fontHeight + f.dc.externalLeading);
  f.doc.fonts[3].height = -40;
  view.MeasureLabelFont(f.ctx, false);  // without reload the view's copy stays
  EXPECT_EQ(view.label.font.lfHeight, -10);
}

TEST(PlotOptions, ClearOppositeOptionPairs) {
  struct Case {
    int id;
    std::int32_t PlotDisplayOptions::*chosen;
    std::int32_t PlotDisplayOptions::*partner;
  } cases[] = {
      {18401, &PlotDisplayOptions::ruler, &PlotDisplayOptions::plusMarks},
      {18407, &PlotDisplayOptions::plusMarks, &PlotDisplayOptions::ruler},
      {18405, &PlotDisplayOptions::minorLog, &PlotDisplayOptions::log25},
      {18408, &PlotDisplayOptions::log25, &PlotDisplayOptions::minorLog},
  };
  for (const Case& c : cases) {
    PlotDisplayOptions options;
    options.*(c.chosen) = 0;
    options.*(c.partner) = 1;
    EXPECT_FALSE(ClearOppositeOption(options, c.id)) << c.id;  // the chosen one is off
    EXPECT_EQ(options.*(c.partner), 1);
    options.*(c.chosen) = 1;
    EXPECT_TRUE(ClearOppositeOption(options, c.id)) << c.id;
    EXPECT_EQ(options.*(c.partner), 0);
    EXPECT_EQ(options.*(c.chosen), 1);
    EXPECT_FALSE(ClearOppositeOption(options, c.id));  // nothing left to clear
  }
  PlotDisplayOptions options;
  options.ruler = options.plusMarks = 1;
  EXPECT_FALSE(ClearOppositeOption(options, 18400));
}

}  // namespace
}  // namespace orvx
