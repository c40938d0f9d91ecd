#include "plots/plot2d/range_operations.h"

#include <gtest/gtest.h>

#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "plots/plot2d/plot_coordinates.h"

namespace orvx {
namespace {

// Curves 0 and 1 in plot 1, curve 2 in plot 2, each mapped over a 100 x 100
// rectangle at (100, 100); X 0 .. 10, Y 0 .. 100.
class RangeOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 3, 0, &doc.recordCapacity, 10), 0);
    doc.recordTotal = doc.recordCount = 3;
    for (int i = 0; i < 3; ++i) {
      PlotWaveform& c = C(i);
      c.plotNumber = i < 2 ? 1 : 2;
      c.rangeLow[0] = 0, c.rangeHigh[0] = 10;
      c.rangeLow[1] = 0, c.rangeHigh[1] = 100;
      c.curveFlags = 0x4;
      const std::int32_t r[4] = {100, 100, 200, 200};
      std::copy(r, r + 4, c.panelRects[0]);
    }
    doc.axisOptions.xZoomable = doc.axisOptions.yZoomable = 1;
    doc.SetupScales();
    Map();
  }
  void Map() {
    for (int i = 0; i < 3; ++i) SetCurveMapping(doc.Records(), i, 0, 16);
  }
  PlotWaveform& C(int i) { return doc.plotRecords[i]; }
  CAPDoc doc;
};

TEST_F(RangeOperationsTest, PanShiftsTheCurrentPlotOnly) {
  C(1).axisLinear[0] = 0;
  C(1).rangeLow[0] = 1, C(1).rangeHigh[0] = 1000;
  EXPECT_EQ(PanAxes(doc, 0, kCmdPanLeft), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], -1);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[0], 9);
  EXPECT_DOUBLE_EQ(C(1).rangeLow[0], 0.1);  // a decade on a logarithmic axis
  EXPECT_DOUBLE_EQ(C(1).rangeHigh[0], 100);
  EXPECT_DOUBLE_EQ(C(2).rangeLow[0], 0);  // another plot
  EXPECT_EQ(PanAxes(doc, 0, kCmdParagraphUp), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[1], 10);

  // An axis the options keep fixed, and charts, do not move.
  doc.axisOptions.yZoomable = 0;
  EXPECT_EQ(PanAxes(doc, 0, kCmdPanDown), 0);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[1], 10);
  C(2).plotKind = kPlotPolar;
  EXPECT_EQ(PanAxes(doc, 2, kCmdPanRight), 0);
  EXPECT_EQ(PanAxes(doc, 0, 17600), 0);
}

TEST_F(RangeOperationsTest, ZoomKeepsTheDirectionOfEachAxis) {
  C(1).rangeLow[1] = 100, C(1).rangeHigh[1] = 0;  // a reversed Y axis
  Map();
  // From (125, 175) to (150, 125): X 2.5 .. 5, Y 25 .. 75 on curve 0.
  EXPECT_EQ(ZoomToRect(doc, 0, 0, {125, 175}, {150, 125}, false), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], 2.5);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[0], 5);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[1], 25);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[1], 75);
  EXPECT_DOUBLE_EQ(C(1).rangeLow[1], 75);  // still high to low
  EXPECT_DOUBLE_EQ(C(1).rangeHigh[1], 25);
  EXPECT_DOUBLE_EQ(C(2).rangeHigh[0], 10);

  // Clamped into the plot rectangle; a digital curve keeps its Y range.
  Map();
  C(0).digital = 1;
  EXPECT_EQ(ZoomToRect(doc, 0, 0, {100, 200}, {900, 900}, true), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], 2.5);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[0], 5);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[1], 75);
  // Equal corners change nothing.
  EXPECT_EQ(ZoomToRect(doc, 0, 0, {120, 120}, {120, 120}, false), 0);
}

TEST_F(RangeOperationsTest, DragPanAndRestore) {
  C(0).axisLinear[1] = 0;
  C(0).rangeLow[1] = 1, C(0).rangeHigh[1] = 100;
  SaveRestoreCopies(C(0));
  Map();
  // Ten pixels right and one decade's half up.
  EXPECT_EQ(DragPan(doc, 0, 0, {150, 150}, {160, 100}), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], -1);
  EXPECT_DOUBLE_EQ(C(0).rangeHigh[0], 9);
  EXPECT_NEAR(C(0).rangeLow[1], 0.1, 1e-12);
  EXPECT_NEAR(C(0).rangeHigh[1], 10, 1e-12);

  doc.AddPage();
  doc.pages[0].storedPercent[0] = 30;
  EXPECT_EQ(RestoreLimits(doc, 0), 1);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], 0);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[1], 1);
  EXPECT_DOUBLE_EQ(C(1).rangeLow[0], 0);
  EXPECT_EQ(doc.pages[0].storedPercent[0], 0);
  EXPECT_EQ(RestoreLimits(doc, 0), 0);
}

// In a thumbnail the drag moves the range rectangle by the mouse movement
// and hands it to the main plot; the thumbnail's curves keep their ranges.
TEST_F(RangeOperationsTest, ThumbnailDragMovesTheMainRange) {
  class Thumbnail : public ThumbnailRange {
   public:
    bool GetRangeRect(PageRect* r) override {
      *r = {110, 120, 170, 180};
      return shown;
    }
    int MoveMainRange(const PageRect& r, bool m) override {
      moved = r, move = m;
      return 1;
    }
    bool shown = true, move = false;
    PageRect moved;
  } thumbnail;
  doc.kind = kKindThumbnail;
  EXPECT_EQ(DragPan(doc, 0, 0, {150, 150}, {160, 140}, &thumbnail), 1);
  EXPECT_TRUE(thumbnail.move);
  EXPECT_EQ(thumbnail.moved.left, 120);
  EXPECT_EQ(thumbnail.moved.top, 110);
  EXPECT_EQ(thumbnail.moved.right, 180);
  EXPECT_EQ(thumbnail.moved.bottom, 170);
  EXPECT_DOUBLE_EQ(C(0).rangeLow[0], 0);
  thumbnail.shown = false;
  EXPECT_EQ(DragPan(doc, 0, 0, {150, 150}, {160, 140}, &thumbnail), 0);
  EXPECT_EQ(DragPan(doc, 0, 0, {150, 150}, {160, 140}), 0);  // no thumbnail side
}

// After a range change a 2D plot in probe mode refreshes its probe values,
// and performance and FFT plots copy their ranges back into their rows.
TEST(RangeHooksTest, ProbeRefreshAndRowCopy) {
  class Plot : public CG2DDoc {
   public:
    void RefreshProbeDisplay() override { ++probeRefreshes; }
    void CopyRangesToRows() override { ++rowCopies; }
    int probeRefreshes = 0, rowCopies = 0;
  } doc;
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, 0, &doc.recordCapacity, 10), 0);
  doc.recordTotal = doc.recordCount = 1;
  doc.plotRecords[0].rangeHigh[0] = 10;
  doc.axisOptions.xZoomable = 1;
  doc.SetupScales();
  struct Case {
    int kind, probe, refreshes, copies;
  } cases[] = {{kKindPlot2D, 0, 0, 0},
               {kKindPlot2D, 1, 1, 0},
               {kKindPerformance, 1, 1, 1},
               {kKindFFT, 0, 1, 2},
               {kKindThumbnail, 1, 1, 2}};
  for (const Case& c : cases) {
    doc.kind = c.kind;
    doc.probeMode = c.probe;
    EXPECT_EQ(PanAxes(doc, 0, kCmdPanRight), 1);
    EXPECT_EQ(doc.probeRefreshes, c.refreshes) << c.kind;
    EXPECT_EQ(doc.rowCopies, c.copies) << c.kind;
  }
}

}  // namespace
}  // namespace orvx
