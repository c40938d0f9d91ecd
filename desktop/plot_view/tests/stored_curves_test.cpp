// Drawing stored points: progress texts and Esc on long curves, the pixel
// cache on a second paint, logarithmic axes, polyline chunks and the order
// of the cursor branches.
#include "desktop/plot_view/stored_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

std::vector<std::string> PlottingPrompts(const doubles::RecordingStatus& status) {
  std::vector<std::string> out;
  for (const std::string& p : status.prompts)
    if (p.rfind("Plotting data points", 0) == 0) out.push_back(p);
  return out;
}

int PolylineCount(const CRecordingDC& dc) {
  return static_cast<int>(std::count_if(dc.calls.begin(), dc.calls.end(),
                                        [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }));
}

class StoredCurvesTest : public ::testing::Test {
 protected:
  ScopedServicesReset reset;
  doubles::RecordingStatus status;
  doubles::ScriptedKeys keys;
  void SetUp() override {
    Services::SetStatus(&status);
    Services::SetKeys(&keys);
  }
};

// Two million points after the first in one branch: progress from point
// 20000 (1 % of the curve) on, then every 100000 points (5 %); Esc ends
// the walk and keeps
// nothing, and a full walk is kept, so the next paint reads no point and
// counts its progress by branches (of one branch: no division by 0).
TEST_F(StoredCurvesTest, LongCurveShowsProgressStopsOnEscAndIsCached) {
  PlotFixture f;
  constexpr int kPoints = 2000001;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, kPoints, kPoints / 10, -1, 1, 0.5);
  c.expressionText[1] = "V(OUT)";
  std::vector<double> x(kPoints), y(kPoints);
  for (int p = 0; p < kPoints; ++p) x[p] = p, y[p] = (p / 997) % 2 ? 0.5 : -0.5;
  f.doc.columns = {x, y};
  c.firstPoint = {0};
  c.lastPoint = {kPoints - 1};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.generation = 1;

  // The first key is an Esc from before the paint; the fourth poll (point
  // 4000) sees a new one.
  keys.keys = {27, 0, 0, 0, 27};
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(PlotDrawingAborted().load(), 1);
  EXPECT_FALSE((*c.caches[0])[0].keyed);
  EXPECT_EQ(PlottingPrompts(status),
            std::vector<std::string>{
                "Plotting data points for graph V(OUT) 0% complete. Press Esc to stop plotting."});

  status.prompts.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(PlotDrawingAborted().load(), 0);
  ASSERT_TRUE((*c.caches[0])[0].keyed);
  std::vector<std::string> expected;
  expected.push_back(PlottingProgressText("V(OUT)", 0));
  for (int at = 20000; at < kPoints; at += 100000)
    expected.push_back(PlottingProgressText("V(OUT)", ProgressPercent(at + 1.0, kPoints - 1)));
  EXPECT_EQ(PlottingPrompts(status), expected);
  EXPECT_EQ(expected[1], "Plotting data points for graph V(OUT) 1% complete. Press Esc to stop plotting.");
  // Each pixel column keeps at most four points.
  EXPECT_LE((*c.caches[0])[0].counts[0], 4 * 501);

  status.prompts.clear();
  f.dc.calls.clear();
  f.doc.reads = 0;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(f.doc.reads, 0);
  EXPECT_GT(PolylineCount(f.dc), 0);
  EXPECT_EQ(PlottingPrompts(status),
            std::vector<std::string>{
                "Plotting data points for graph V(OUT) 100% complete. Press Esc to stop plotting."});
}

// Freed buffers are drawn again from the stored points, even where
// nothing else changed (mapping, rectangle and store as they were).
TEST_F(StoredCurvesTest, AFreedCacheIsFilledAgainFromTheStoredPoints) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 100, 10, -1, 1, 0.5);
  std::vector<double> x(101), y(101);
  for (int p = 0; p <= 100; ++p) x[p] = p, y[p] = p % 2 ? 0.5 : -0.5;
  f.doc.columns = {x, y};
  c.firstPoint = {0};
  c.lastPoint = {100};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.generation = 1;
  f.view.DrawStoredCurves(f.ctx, -1);
  ASSERT_TRUE((*c.caches[0])[0].keyed);
  const int drawn = PolylineCount(f.dc);
  ASSERT_GT(drawn, 0);
  FreePlotCurveBuffers(&c);
  EXPECT_FALSE((*c.caches[0])[0].keyed);
  f.dc.calls.clear();
  f.doc.reads = 0;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_GT(f.doc.reads, 0);
  EXPECT_EQ(PolylineCount(f.dc), drawn);
}

// On a logarithmic Y axis a stored 0 is left out (the line joins its
// neighbours) and a negative value breaks the line; on a logarithmic X
// axis a stored 0 is left out.
TEST_F(StoredCurvesTest, LogarithmicAxesSkipZerosAndBreakAtNegativeValues) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 1, 100, 0, 0.1, 100, 0);
  c.axisLinear[0] = c.axisLinear[1] = 0;
  f.Map(0);
  f.doc.columns = {{0, 1, 2, 3, 4, 5, 6}, {5, 1, 0, 2, -1, 3, 4}};
  c.firstPoint = {0};
  c.lastPoint = {6};
  auto px = [&](double v) { return ValueToPixel(c, 0, 0, v); };
  auto py = [&](double v) { return ValueToPixel(c, 0, 1, v); };
  f.view.DrawStoredCurves(f.ctx, -1);
  std::vector<testing::Segment> lines;
  for (const testing::Segment& s : f.Lines())
    if (s.x1 != s.x2 || s.y1 != s.y2) lines.push_back(s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(std::vector<int>({lines[0].x1, lines[0].y1, lines[0].x2, lines[0].y2}),
            std::vector<int>({px(1), py(1), px(3), py(2)}));
  EXPECT_EQ(std::vector<int>({lines[1].x1, lines[1].y1, lines[1].x2, lines[1].y2}),
            std::vector<int>({px(5), py(3), px(6), py(4)}));

  // Kept in the cache, the break is a gap pixel, and the polyline is drawn
  // segment by segment around it.
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.generation = 1;
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  const CurveCacheEntry& entry = (*c.caches[0])[0];
  ASSERT_TRUE(entry.keyed);
  EXPECT_EQ(CachedPolylinePoints(entry),
            (std::vector<PointI>{
                {px(1), py(1)}, {px(3), py(2)}, {px(4), kGapPixel}, {px(5), py(3)}, {px(6), py(4)}}));
  EXPECT_EQ(entry.wide, 1);
  EXPECT_EQ(PolylineCount(f.dc), 0);
  EXPECT_EQ(f.Lines().size(), 2u);
}

// Cached pixels go out in chunks that share their end points: 4096
// points, or 64 for curves drawn in short polylines; pixels beyond 16
// bits go segment by segment.
TEST_F(StoredCurvesTest, CachedPolylinesAreDrawnInChunks) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 1000, 300}, 0, 1000, 100, 0, 300, 0);
  std::vector<double> x, y;
  for (int p = 0; p < 200; ++p) x.push_back(p * 5), y.push_back(p % 2 ? 100 : 200);
  f.doc.columns = {x, y};
  c.firstPoint = {0};
  c.lastPoint = {199};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.generation = 1;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(PolylineCount(f.dc), 1);
  c.shortPolylines = 1;
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  // 0-63, 63-126, 126-189, 189-199.
  EXPECT_EQ(PolylineCount(f.dc), 4);
  EXPECT_EQ(f.Lines().size(), 0u);

  // Zoomed in, the pixels pass 16 bits: drawn segment by segment.
  c.rangeLow[1] = 149.9, c.rangeHigh[1] = 150.1;
  f.Map(0);
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ((*c.caches[0])[0].wide, 1);
  EXPECT_EQ(PolylineCount(f.dc), 0);
  EXPECT_GE(f.Lines().size(), 150u);
}

// Drawing from the cache counts its progress by branches and looks for
// Esc at every fifth branch from branch 10 on.
TEST_F(StoredCurvesTest, CachedBranchesCountProgressAndStopOnEscFromBranchTen) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 400, 300}, 0, 1, 1, 0, 12, 0);
  std::vector<double> x, y;
  for (int b = 0; b < 12; ++b) {
    c.firstPoint.push_back(2 * b);
    c.lastPoint.push_back(2 * b + 1);
    x.insert(x.end(), {0, 1}), y.insert(y.end(), {double(b), b + 0.5});
  }
  f.doc.columns = {x, y};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(12);
  f.doc.generation = 1;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(PolylineCount(f.dc), 12);

  f.dc.calls.clear();
  status.prompts.clear();
  keys.keys = {0, 27};  // nothing before the paint; Esc when branch 10 asks
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(PlotDrawingAborted().load(), 1);
  EXPECT_EQ(PolylineCount(f.dc), 10);
  std::vector<std::string> expected;
  for (int b = 0; b < 10; ++b) expected.push_back(PlottingProgressText("", (b + 1) * 100 / 12));
  EXPECT_EQ(PlottingPrompts(status), expected);
}

// Data-point markers are kept with the cached pixels: a second paint draws
// the same markers without reading the store; another marker option makes
// the cache stale.
TEST_F(StoredCurvesTest, CachedBranchesKeepTheirMarkers) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 400, 300}, 0, 4, 1, 0, 10, 0);
  f.doc.columns = {{0, 1, 2, 3, 4}, {1, 5, 2, 8, 3}};
  c.firstPoint = {0};
  c.lastPoint = {4};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.generation = 1;
  f.doc.displayOptions.dataPoints = 1;
  f.view.DrawStoredCurves(f.ctx, -1);
  const std::vector<std::string> first = f.dc.calls;
  ASSERT_TRUE((*c.caches[0])[0].keyed);
  EXPECT_EQ((*c.caches[0])[0].markerPixels.size(), 10u);
  f.dc.calls.clear();
  f.doc.reads = 0;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(f.doc.reads, 0);
  EXPECT_EQ(f.dc.calls, first);
  f.doc.displayOptions.dataPoints = 0;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_GT(f.doc.reads, 0);
  EXPECT_TRUE((*c.caches[0])[0].markerPixels.empty());
}

// With cursor-branch highlighting, the current curve's cursor branches are
// drawn after all others: the right cursor's, then the left one's.
TEST_F(StoredCurvesTest, CursorBranchesAreDrawnLast) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 300, 300}, 0, 2, 1, 0, 3, 0);
  f.doc.columns = {{0, 1, 2, 0, 1, 2, 0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2}};
  c.firstPoint = {0, 3, 6};
  c.lastPoint = {2, 5, 8};
  c.cursorPoint[0] = 7;  // left cursor on branch 2
  c.cursorPoint[1] = 1;  // right cursor on branch 0
  auto order = [&] {
    std::vector<int> rows;
    for (const testing::Segment& s : f.Lines())
      if (s.y1 == s.y2 && s.x1 != s.x2 &&
          (rows.empty() || rows.back() != static_cast<int>(std::lround(PixelToValue(c, 0, 1, s.y1)))))
        rows.push_back(static_cast<int>(std::lround(PixelToValue(c, 0, 1, s.y1))));
    return rows;
  };
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
  f.view.cursorBranchHighlight = true;
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(order(), (std::vector<int>{1, 0, 2}));
}

}  // namespace
}  // namespace orvx
