// The thumbnail's copy of the main plot, its range rectangle, the move of
// the main range and the window's placement.
#include "plots/plot2d/thumbnail.h"

#include <gtest/gtest.h>

#include "engine/analysis/documents/plot_mapping.h"
#include "plots/plot2d/plot_coordinates.h"

namespace orvx {
namespace {

// Panel 0 maps X 0..10 onto pixels 100..500 and Y 0..10 onto 250..50.
void MapMain(PlotWaveform& c) {
  c.rangeLow[0] = 0, c.rangeHigh[0] = 10;
  c.rangeLow[1] = 0, c.rangeHigh[1] = 10;
  ComputeAxisMapping(c, 0, 0, 400, 500);
  ComputeAxisMapping(c, 0, 1, 200, 50);
}

class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&main.plotRecords, 3, main.recordTotal, &main.recordCapacity, 4), 0);
    main.recordTotal = main.recordCount = 3;
    const int plots[3] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
      PlotWaveform& c = main.plotRecords[i];
      c.compactPlot = c.plotNumber = plots[i];
      MapMain(c);
    }
    // The plot's data: X 2..8 and Y 1..4 (curve 0), X 3..9 and Y 2..6 (curve 2).
    main.plotRecords[0].extents = {8, 2, 4, 1};
    main.plotRecords[2].extents = {9, 3, 6, 2};
    main.selectedCurve = 2;
  }
  CG2DDoc main{kAnalysisTransient};
  CThumbDoc thumb{kAnalysisTransient};
};

TEST_F(ThumbnailTest, TheCopyShowsAllTheSelectedPlotsDataWithAMargin) {
  EXPECT_EQ(thumb.kind, kKindThumbnail);
  ASSERT_EQ(CopyMainPlot(thumb, main, 0, 0), 2);
  EXPECT_EQ(thumb.main, &main);
  // X 2..9 is 180..460 in the main view, Y 1..6 is 230..130; 10 pixels more
  // on each side are 0.25 in X and 0.5 in Y.
  for (int k = 0; k < 2; ++k) {
    const PlotWaveform& t = thumb.plotRecords[k];
    EXPECT_EQ(t.pageIndex, 0);
    EXPECT_EQ(t.compactPlot, 1);
    EXPECT_NEAR(t.rangeLow[0], 1.75, 1e-12);
    EXPECT_NEAR(t.rangeHigh[0], 9.25, 1e-12);
    EXPECT_NEAR(t.rangeLow[1], 0.5, 1e-12);
    EXPECT_NEAR(t.rangeHigh[1], 6.5, 1e-12);
  }
  // The selected curve on another page, or a plot not laid out yet: empty.
  main.plotRecords[2].pageIndex = 1;
  EXPECT_EQ(CopyMainPlot(thumb, main, 0, 0), 0);
  EXPECT_EQ(thumb.recordCount, 0);
  EXPECT_EQ(thumb.main, nullptr);
  main.plotRecords[2].pageIndex = 0;
  main.plotRecords[0].scale[0][0] = main.plotRecords[2].scale[0][0] = 0;
  EXPECT_EQ(CopyMainPlot(thumb, main, 0, 0), 0);
}

TEST_F(ThumbnailTest, TheRectangleMovesTheMainRangeOnTheEnabledAxesOnly) {
  ASSERT_EQ(CopyMainPlot(thumb, main, 0, 0), 2);
  // The thumbnail view: X 0..20 onto 0..200, Y 0..20 onto 100..0.
  for (int k = 0; k < 2; ++k) {
    PlotWaveform& t = thumb.plotRecords[k];
    t.rangeLow[0] = t.rangeLow[1] = 0;
    t.rangeHigh[0] = t.rangeHigh[1] = 20;
    ComputeAxisMapping(t, 0, 0, 200, 200);
    ComputeAxisMapping(t, 0, 1, 100, 0);
  }
  ThumbnailRangeMover mover(thumb, 0, 100);
  PageRect r;
  ASSERT_TRUE(mover.GetRangeRect(&r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.top, 100);    // Y low
  EXPECT_EQ(r.bottom, 50);  // Y high
  // A drag of 20 pixels right and 10 up with Y scaling on and X scaling
  // off moves the main plot vertically only.
  main.axisOptions.yZoomable = 1;
  EXPECT_EQ(mover.MoveMainRange({r.left + 20, r.top - 10, r.right + 20, r.bottom - 10}, true), 1);
  for (int i : {0, 2}) {
    EXPECT_DOUBLE_EQ(main.plotRecords[i].rangeLow[0], 0);
    EXPECT_DOUBLE_EQ(main.plotRecords[i].rangeHigh[0], 10);
    EXPECT_NEAR(main.plotRecords[i].rangeLow[1], 2, 1e-12);
    EXPECT_NEAR(main.plotRecords[i].rangeHigh[1], 12, 1e-12);
  }
  EXPECT_DOUBLE_EQ(main.plotRecords[1].rangeLow[1], 0);  // another plot
  // A new rectangle drawn right to left keeps X ascending.
  main.axisOptions.xZoomable = 1;
  main.axisOptions.yZoomable = 0;
  EXPECT_EQ(mover.MoveMainRange({60, 0, 20, 0}, false), 1);
  EXPECT_NEAR(main.plotRecords[2].rangeLow[0], 2, 1e-12);
  EXPECT_NEAR(main.plotRecords[2].rangeHigh[0], 6, 1e-12);
  EXPECT_NEAR(main.plotRecords[2].rangeHigh[1], 12, 1e-12);
  // All-digital: the rectangle spans the thumbnail's height.
  thumb.plotRecords[0].digital = thumb.plotRecords[1].digital = 1;
  ASSERT_TRUE(mover.GetRangeRect(&r));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 100);
  DetachMainPlot(thumb);
  EXPECT_FALSE(mover.GetRangeRect(&r));
  EXPECT_EQ(mover.MoveMainRange(r, true), 0);
}

TEST(ThumbnailPlacementTest, FirstAtTheTopRightOfTheWorkAreaThenWhereItWas) {
  const PageRect work{0, 30, 1920, 1080};
  const PageRect first = ThumbnailPlacement({}, 300, 200, work);
  EXPECT_EQ(first.left, 1620);
  EXPECT_EQ(first.top, 30);
  EXPECT_EQ(first.right, 1920);
  EXPECT_EQ(first.bottom, 230);
  const PageRect moved{100, 120, 400, 320};
  const PageRect again = ThumbnailPlacement(moved, 300, 200, work);
  EXPECT_EQ(again.left, 100);
  EXPECT_EQ(again.bottom, 320);
}

TEST(MainPlotDocTest, APerformancePlotInFrontIsTheMainPlot) {
  CG2DDoc current{kAnalysisAC};
  CG2DDoc performance{kAnalysisAC};
  performance.kind = kKindPerformance;
  EXPECT_EQ(GetMainPlotDoc(&performance, &current), &performance);
  CG2DDoc other{kAnalysisAC};
  EXPECT_EQ(GetMainPlotDoc(&other, &current), &current);
  EXPECT_EQ(GetMainPlotDoc(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace orvx
