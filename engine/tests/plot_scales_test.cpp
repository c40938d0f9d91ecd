#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/documents/scale_units.h"
#include "engine/context/analysis_doc.h"

namespace orvx {
namespace {

class PlotScalesTest : public ::testing::Test {
 protected:
  void Give(int n) {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, n, doc.recordTotal, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = n;
  }
  PlotWaveform& C(int i) { return doc.plotRecords[i]; }
  CAPDoc doc;
};

// Entered numbers 3, 1, 3, 7 (hidden), 7 on page 0 and 5 on page 1: each page
// numbers its non-empty plots from 1, and places curves in array order.
TEST_F(PlotScalesTest, RenumberPlotsCompactsEachPage) {
  Give(7);
  doc.flags |= kDocPanelGrid;
  doc.AddPage();
  doc.AddPage();
  const int entered[] = {3, 1, 3, 7, 7, 5, 9};
  const int page[] = {0, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 7; ++i) C(i).plotNumber = entered[i], C(i).pageIndex = page[i];
  C(3).hidden = 1;
  doc.recordCount = 6;  // the last record is not in use
  doc.RenumberPlots();
  const int plot[] = {2, 1, 2, -2, 3, 1, -2};
  const int position[] = {0, 0, 1, 23, 0, 0, 26};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(C(i).compactPlot, plot[i]);
    EXPECT_EQ(C(i).plotPosition, position[i]);
  }
  // Without the panel grid there is one page, whatever the curves say.
  doc.flags &= ~kDocPanelGrid;
  doc.RenumberPlots();
  EXPECT_EQ(C(5).compactPlot, 3);  // entered 5 sorts between 3 and 7
  EXPECT_EQ(C(4).compactPlot, 4);
}

TEST_F(PlotScalesTest, ScaleUnitsFollowTheRangeOrTheUnitText) {
  Give(1);
  PlotWaveform& c = C(0);
  c.rangeLow[1] = 0;
  c.rangeHigh[1] = 2e-3;
  c.scaleUnit[1] = "Auto";
  doc.UpdateScaleUnits(&c, 1);
  for (int t = 0; t < kPlotFormatTypes; ++t) {
    EXPECT_EQ(c.numberFormats[t][1].suffixLetter, 'm');
    EXPECT_DOUBLE_EQ(c.numberFormats[t][1].scale, 1000);
  }
  c.scaleUnit[1] = "K";
  doc.UpdateScaleUnits(&c, 1);
  EXPECT_EQ(c.numberFormats[1][1].suffixLetter, 'K');
  EXPECT_DOUBLE_EQ(c.numberFormats[1][1].scale, 0.001);

  // A chart's Y formats are never scaled; its X formats follow the main
  // plot's range when there is one.
  struct ChartDoc : CAPDoc {
    bool ChartXRange(double* low, double* high) const override {
      *low = 0, *high = 3e6;
      return true;
    }
  } chart;
  c.plotKind = kPlotSmith;
  c.scaleUnit[1] = "Auto";
  c.scaleUnit[0] = "Auto";
  doc.UpdateScaleUnits(&c, 1);
  EXPECT_EQ(c.numberFormats[0][1].suffixLetter, 0);
  EXPECT_DOUBLE_EQ(c.numberFormats[0][1].scale, 1);
  doc.UpdateScaleUnits(&c, 0);
  EXPECT_EQ(c.numberFormats[0][0].suffixLetter, 0);
  chart.UpdateScaleUnits(&c, 0);
  EXPECT_EQ(c.numberFormats[0][0].suffixLetter, 'M');
}

// Curves 0 and 1 share a plot: the automatic curve 1 starts from the fixed
// range of curve 0; curve 2 (another plot) keeps its own. The digital
// curve gets 0 .. 20; only plotted or listed curves get restore copies.
TEST_F(PlotScalesTest, SetupScalesSharesFixedRangesAndSavesCopies) {
  Give(4);
  for (int i = 0; i < 4; ++i) C(i).curveFlags = 0x4;
  C(0).rangeLow[0] = 1, C(0).rangeHigh[0] = 5;
  C(1).autoScale[0] = kAxisAutomatic;
  C(2).autoScale[0] = kAxisAutomatic, C(2).plotNumber = 2;
  C(2).rangeLow[0] = -1, C(2).rangeHigh[0] = 1;
  C(3).digital = 1, C(3).plotNumber = 3, C(3).curveFlags = 0;
  doc.SetupScales();
  EXPECT_EQ(C(1).rangeLow[0], 1);
  EXPECT_EQ(C(1).rangeHigh[0], 5);
  EXPECT_EQ(C(2).rangeLow[0], -1);
  EXPECT_EQ(C(3).rangeHigh[1], 20);
  EXPECT_EQ(C(1).restoreHigh[0], 5);
  EXPECT_EQ(C(3).restoreHigh[1], 0);  // neither plotted nor listed
  EXPECT_EQ(C(2).compactPlot, 2);
}

// Stored points (column 0 X, column 1 Y) folded into the extents again,
// the points before the first counted one included.
TEST(PlotExtentsTest, RecomputeExtentsReadsEveryStoredPoint) {
  struct StoreDoc : CAPDoc {
    const double* GetPointValue(CThread*, int column, int index) override {
      static const double x[] = {0, 1, 2, 3}, y[] = {5, -2, 7, 1e-300};
      return column == 0 ? &x[index] : &y[index];
    }
  } doc;
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, 0, &doc.recordCapacity, 10), 0);
  doc.recordTotal = doc.recordCount = 1;
  PlotWaveform& c = doc.plotRecords[0];
  ASSERT_EQ(c.AllocBranches(1), 0);
  c.xColumn = 0, c.yColumn = 1;
  c.currentPoint = 3;
  c.firstCountedPoint = 2;
  c.extents.maxY = 100;  // stale
  doc.RecomputeExtents();
  EXPECT_EQ(c.extents.minX, 0);
  EXPECT_EQ(c.extents.maxX, 3);
  EXPECT_EQ(c.extents.xMaxIndex, 3);
  EXPECT_EQ(c.extents.maxY, 7);
  EXPECT_EQ(c.extents.minY, -2);  // 1e-300 marks no value
}

}  // namespace
}  // namespace orvx
