// A curve's extents, its per-context records and the ring of new points a
// run thread hands to the drawing thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/documents/plot_waveform.h"

namespace orvx {
namespace {

TEST(CurveRecord, BranchesStartWithTheFirstPointFlag) {
  PlotWaveform c;
  ASSERT_EQ(c.AllocBranches(3), 0);
  ASSERT_EQ(c.contexts.size(), 3u);
  for (const PlotWaveformContext& r : c.contexts) {
    EXPECT_EQ(r.firstPoint, 1);
    EXPECT_EQ(r.ring.Unread(), 0);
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

TEST(CurveRecord, RingHoldsAtMost127UnreadPoints) {
  CurvePointRing ring;
  std::atomic<int> stop{0}, hold{0};
  for (int i = 0; i < 127; ++i) ASSERT_TRUE(ring.Push(i, -i, i, &stop, &hold));
  EXPECT_EQ(ring.Unread(), 127);
  // A full ring gives the point up when the run stops or is held.
  stop = 1;
  EXPECT_FALSE(ring.Push(500, 0, 500, &stop, &hold));
  stop = 0;
  hold = 1;
  EXPECT_FALSE(ring.Push(500, 0, 500, &stop, &hold));
  hold = 0;
  EXPECT_EQ(ring.Unread(), 127);
  std::vector<int> points;
  EXPECT_EQ(ring.Drain([&](double x, double y, int n) {
    EXPECT_EQ(x, n);
    EXPECT_EQ(y, -n);
    points.push_back(n);
  }),
            127);
  ASSERT_EQ(points.size(), 127u);
  EXPECT_EQ(points.front(), 0);
  EXPECT_EQ(points.back(), 126);
  EXPECT_EQ(ring.Unread(), 0);
}

TEST(CurveRecord, WriterWaitsForTheReader) {
  CurvePointRing ring;
  std::atomic<int> stop{0}, hold{0};
  constexpr int kPoints = 2000;
  std::thread writer([&] {
    for (int i = 0; i < kPoints; ++i) ring.Push(i, 0, i, &stop, &hold);
  });
  std::vector<int> points;
  while (static_cast<int>(points.size()) < kPoints) {
    ring.Drain([&](double, double, int n) { points.push_back(n); });
    EXPECT_LE(ring.Unread(), 127);
  }
  writer.join();
  for (int i = 0; i < kPoints; ++i) ASSERT_EQ(points[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace orvx
