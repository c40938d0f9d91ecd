// A curve's extents and its per-context records (the ring of new points is
// tested with the run threads).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/context/plot_waveform.h"

namespace orvx {
namespace {

TEST(CurveRecord, BranchesStartWithTheFirstPointFlag) {
  PlotWaveform c;
  ASSERT_EQ(c.AllocBranches(3), 0);
  ASSERT_EQ(c.contexts.size(), 3u);
  for (const PlotWaveformContext& r : c.contexts) {
    EXPECT_EQ(r.firstPoint, 1);
    EXPECT_EQ(r.ring.Pending(), 0);
  }
  EXPECT_EQ(c.extents.maxX, -1e200);
  EXPECT_EQ(c.extents.minY, 1e200);
}

TEST(CurveRecord, ExtentsIgnoreMissingValuesAndNonPositiveLogValues) {
  PlotWaveform c;
  ASSERT_EQ(c.AllocBranches(2), 0);
  PlotWaveformContext& r = c.contexts[1];
  auto point = [&](double x, double y, int n, int index) {
    r.xValue = {x, 0};
    r.yValue = {y, 0};
    c.UpdateExtents(1, n, index);
  };
  c.axisLinear[0] = 0;  // logarithmic X
  point(10, 5, 0, 0);
  point(kNoCurveValue, 50, 1, 1);  // no X value: Y still counts
  point(-3, kNoCurveValue, 2, 2);  // below 0 on the log axis, no Y value
  point(0, -7, 3, 3);
  point(100, 2, 4, 4);
  EXPECT_EQ(c.extents.maxX, 100);
  EXPECT_EQ(c.extents.minX, 10);
  EXPECT_EQ(c.extents.xMaxIndex, 4);
  EXPECT_EQ(c.extents.xMinIndex, 0);
  EXPECT_EQ(c.extents.maxY, 50);
  EXPECT_EQ(c.extents.minY, -7);  // the linear Y axis takes negative values

  // Points numbered below the first counted point change nothing.
  c.firstCountedPoint = 1;
  ResetExtents(c.extents);
  point(1000, 1000, 0, 5);
  EXPECT_EQ(c.extents.maxX, -1e200);
  point(1000, 1000, 1, 6);
  EXPECT_EQ(c.extents.maxX, 1000);
}

TEST(CurveRecord, SecondaryExtentsOfAnAutomaticAxisInsideTheFixedRange) {
  PlotWaveform c;
  ASSERT_EQ(c.AllocBranches(1), 0);
  c.autoScale[1] = kAxisAutomatic;  // Y automatic, X fixed to 0..1
  c.rangeLow[0] = 1;
  c.rangeHigh[0] = 0;  // either order
  PlotWaveformContext& r = c.contexts[0];
  for (auto [x, y] : {std::pair{0.5, 3.0}, {2.0, 9.0}, {0.25, -1.0}}) {
    r.xValue = {x, 0};
    r.yValue = {y, 0};
    c.UpdateExtents(0, 0, 0);
  }
  EXPECT_EQ(c.extents.max2, 3.0);
  EXPECT_EQ(c.extents.min2, -1.0);
  EXPECT_EQ(c.extents.secondaryChanged, 1);
  EXPECT_EQ(c.extents.maxY, 9.0);
  // Not on a polar plot.
  ResetExtents(c.extents);
  c.plotKind = kPlotPolar;
  c.UpdateExtents(0, 0, 0);
  EXPECT_EQ(c.extents.max2, -1e200);
  EXPECT_EQ(c.extents.secondaryChanged, 0);
}

}  // namespace
}  // namespace orvx
