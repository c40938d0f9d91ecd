// The 3D plot document without its window: the grid built from stepped
// runs, the projection and cell order, the colour tables and the settings'
// bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "plots/graph3d/graph3d_doc.h"

namespace orvx {
namespace {

// Three temperatures of a 101-point transient: y = (1 + T/100) * t.
std::vector<Graph3DRun> ThreeTemperatures(double tMin = 0) {
  std::vector<Graph3DRun> runs;
  for (double temp : {100.0, 0.0, 50.0}) {  // not in order: the grid sorts them
    Graph3DRun r;
    r.z = temp;
    for (int i = 0; i <= 100; ++i) {
      const double t = tMin > 0 ? tMin * std::pow(10.0, i * 0.03) : i * 1e-6;
      r.x.push_back(t);
      r.y.push_back((1 + temp / 100) * t);
    }
    runs.push_back(r);
  }
  return runs;
}

TEST(Graph3DGrid, ThreeRunsGiveAnInterpolatedFortyOneSquareGrid) {
  const std::vector<Graph3DRun> runs = ThreeTemperatures();
  const double xr[2] = {0, runs[0].x.back()}, zr[2] = {0, 100};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 40, 40, xr, zr, Graph3DAxes{}, false, g), 0);
  EXPECT_EQ(g.columns, 41);
  EXPECT_EQ(g.rows, 41);
  EXPECT_EQ(g.xs.back(), xr[1]);
  EXPECT_EQ(g.zs.back(), 100.0);
  // Row 10 is 25 degrees, between the 0 and 50 degree runs.
  for (int c : {0, 7, 40}) {
    const double x = g.xs[static_cast<std::size_t>(c)];
    EXPECT_NEAR(g.Value(10, c), 1.25 * x, 1e-12) << c;
    EXPECT_NEAR(g.Value(40, c), 2.0 * x, 1e-12) << c;
  }
  EXPECT_NEAR(g.range[1][1], 2e-4, 1e-12);
  EXPECT_EQ(g.range[1][0], 0.0);

  Graph3DGrid flipped;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 40, 40, xr, zr, Graph3DAxes{}, true, flipped), 0);
  for (int r = 0; r < 41; ++r) {
    EXPECT_EQ(flipped.zs[static_cast<std::size_t>(r)], g.zs[static_cast<std::size_t>(40 - r)]);
    EXPECT_EQ(flipped.Value(r, 33), g.Value(40 - r, 33));
  }
  EXPECT_EQ(flipped.range[2][0], 100.0);  // the Z range swapped
  EXPECT_EQ(flipped.range[2][1], 0.0);
}

TEST(Graph3DGrid, LogAxesEndExactlyAndPointsOutsideARunAreInvalid) {
  std::vector<Graph3DRun> runs = ThreeTemperatures(1e-9);
  runs[0].x.resize(50);  // the 100 degree run stops early
  runs[0].y.resize(50);
  Graph3DAxes axes;
  axes.linear[0] = 0;
  axes.linear[1] = 0;
  const double xr[2] = {1e-9, 1e-6}, zr[2] = {0, 100};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 7, 4, xr, zr, axes, false, g), 0);
  EXPECT_EQ(g.xs.front(), 1e-9);
  EXPECT_EQ(g.xs.back(), 1e-6);  // exact, not the last power of the ratio
  EXPECT_NEAR(g.xs[1] / g.xs[0], std::pow(1000.0, 1.0 / 7), 1e-12);
  EXPECT_TRUE(g.valid[static_cast<std::size_t>(4 * 8 + 2)]);
  EXPECT_FALSE(g.valid[static_cast<std::size_t>(4 * 8 + 7)]);  // past the short run's end
}

TEST(Graph3DGrid, AConstantSurfaceGetsARangeOfOne) {
  std::vector<Graph3DRun> runs(2);
  for (int i = 0; i < 2; ++i) {
    runs[static_cast<std::size_t>(i)].z = i;
    runs[static_cast<std::size_t>(i)].x = {0, 1};
    runs[static_cast<std::size_t>(i)].y = {3, 3};
  }
  const double xr[2] = {0, 1}, zr[2] = {0, 1};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 4, 4, xr, zr, Graph3DAxes{}, false, g), 0);
  EXPECT_EQ(g.range[1][0], 3.0);
  EXPECT_EQ(g.range[1][1], 4.0);
}

TEST(Graph3DGrid, PointValuesOutsideTheGridReadZero) {
  const double xr[2] = {0, 100e-6}, zr[2] = {0, 100};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(ThreeTemperatures(), 2, 2, xr, zr, Graph3DAxes{}, false, g), 0);
  EXPECT_EQ(*g.PointValue(0, 4), g.xs[1]);
  EXPECT_EQ(*g.PointValue(1, 4), g.Value(1, 1));
  EXPECT_EQ(*g.PointValue(2, 4), g.zs[1]);
  for (auto [column, point] : {std::pair{0, -1}, {1, 9}, {2, 1000}, {3, 4}}) EXPECT_EQ(*g.PointValue(column, point), 0.0);
}

TEST(Graph3DProjection, BoxCornersAtThirtyThirtyZero) {
  const double ranges[3][2] = {{0, 10}, {0, 5}, {0, 2}};
  Graph3DTransform t;
  t.Reset(ranges, Graph3DAxes{}, 400, 0, 300);
  t.Rotate(30, 0);
  t.Rotate(30, 1);
  t.Rotate(0, 2);
  // By hand: scale (40, -60, -200), then the X rotation, then about the
  // value axis.
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (double a : {0.0, 10.0})
    for (double b : {0.0, 5.0})
      for (double z : {0.0, 2.0}) {
        double p[3] = {40 * a, -60 * b, -200 * z};
        double q[3] = {p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c};
        double r[3] = {q[0] * c + q[2] * s, q[1], -q[0] * s + q[2] * c};
        int x = 0, y = 0;
        t.Project(a, b, z, &x, &y);
        EXPECT_EQ(x, static_cast<int>(r[0])) << a << " " << b << " " << z;
        EXPECT_EQ(y, static_cast<int>(r[1])) << a << " " << b << " " << z;
      }
}

TEST(Graph3DProjection, CellOrderFollowsTheRotations) {
  struct Case {
    double xRot, yRot;
    bool columnsDescending, rowsAscending;
  } cases[] = {{30, 30, false, true}, {30, 200, true, false}, {120, 200, true, true}, {120, 30, false, false},
               {30, 300, true, true}};
  for (const Case& k : cases) {
    const CellOrder o = SurfaceCellOrder(k.xRot, k.yRot);
    EXPECT_EQ(o.columnsDescending, k.columnsDescending) << k.xRot << "/" << k.yRot;
    EXPECT_EQ(o.rowsAscending, k.rowsAscending) << k.xRot << "/" << k.yRot;
  }
}

// A wall lies behind the surface exactly when it is farther from the
// viewer than the opposite face of the box (the depth is the projection's
// unused third column), at every rotation away from the quadrant edges; the
// turn about Z changes nothing.
TEST(Graph3DProjection, AWallIsBehindTheSurfaceWhenItIsTheFartherFace) {
  const double ranges[3][2] = {{0, 1}, {0, 1}, {0, 1}};
  int front = 0;
  for (int d = 5; d < 360; d += 10)
    for (int e = 5; e < 360; e += 10) {
      Graph3DTransform t;
      t.Reset(ranges, Graph3DAxes{}, 400, 0, 300);
      t.Rotate(d, 0);
      t.Rotate(e, 1);
      t.Rotate(20, 2);
      auto depth = [&](const double p[3]) { return p[0] * t.m[0][2] + p[1] * t.m[1][2] + p[2] * t.m[2][2]; };
      for (int wall : {kWallX, kWallFloor, kWallZ}) {
        double low[3] = {0.5, 0.5, 0.5}, high[3] = {0.5, 0.5, 0.5};
        low[wall] = 0;
        high[wall] = 1;
        const bool behind = depth(low) > depth(high);
        EXPECT_EQ(WallBehindSurface(wall, d, e), behind) << wall << " at " << d << "/" << e;
        front += !behind;
      }
    }
  EXPECT_GT(front, 1000);  // both passes are met
  for (int wall : {kWallX, kWallFloor, kWallZ}) EXPECT_TRUE(WallBehindSurface(wall, 30, 30));
  EXPECT_FALSE(WallBehindSurface(kWallX, 30, 200));
}

TEST(Graph3DProjection, EdgeAnglesInWholeDegreesCounterClockwise) {
  struct Case {
    double dx, dy;
    int degrees;
  };
  for (const Case& c : std::initializer_list<Case>{{1, 0, 0},
                                                   {0, -1, 90},
                                                   {-1, 0, 180},
                                                   {0, 1, 270},
                                                   {0, 0, 0},
                                                   {1, -1, 45},
                                                   {-3, 3, 225},
                                                   {1, 1e-9, 359},
                                                   {std::cos(0.5), -std::sin(0.5), 28}})
    EXPECT_EQ(EdgeAngle(c.dx, c.dy), c.degrees) << c.dx << "," << c.dy;
}

// Log positions: each decade's first and the last one in range, with the
// options every multiple or 2 and 5 of each decade.
TEST(Graph3DProjection, LogAxisPositionsOfLabelsAndWallGrid) {
  using V = std::vector<double>;
  EXPECT_EQ(LogAxisPositions(1, 25, false, false, true), (V{1, 10, 20}));
  EXPECT_EQ(LogAxisPositions(1, 25, false, false, false), (V{1, 10, 20}));
  EXPECT_EQ(LogAxisPositions(1, 25, false, true, true), (V{1, 2, 5, 10, 20}));
  EXPECT_EQ(LogAxisPositions(1, 25, true, false, true), (V{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20}));
  // Positions below the lower bound are left out; the upper bound itself
  // is the last position in range.
  EXPECT_EQ(LogAxisPositions(3, 300, false, false, true), (V{10, 100, 300}));
  EXPECT_EQ(LogAxisPositions(300, 3, false, false, true), (V{10, 100, 300}));
  // A hair above the upper bound still counts for the labels only.
  EXPECT_EQ(LogAxisPositions(1, 19.99999, false, false, true), (V{1, 10, 20}));
  EXPECT_EQ(LogAxisPositions(1, 19.99999, false, false, false), (V{1, 10}));
  EXPECT_TRUE(LogAxisPositions(0, 10, false, false, true).empty());
  EXPECT_TRUE(LogAxisPositions(-5, 10, false, false, true).empty());
  // A huge span stays bounded.
  EXPECT_LE(LogAxisPositions(1e-300, 1e300, true, false, true).size(), 10000u);
}

TEST(Graph3DContours, FiveLevelsAndTheCrossingsOfACell) {
  const std::vector<double> levels = ContourLevels(0, 10);
  ASSERT_GE(levels.size(), 4u);
  ASSERT_LE(levels.size(), 5u);
  EXPECT_DOUBLE_EQ(levels[0], 2);
  EXPECT_DOUBLE_EQ(levels[3], 8);
  EXPECT_TRUE(ContourLevels(3, 3).empty());
  // A plane rising along X: level 0.5 crosses the bottom and top edges of
  // the first cell at its middle.
  std::vector<Graph3DRun> runs(2);
  for (int i = 0; i < 2; ++i) {
    runs[static_cast<std::size_t>(i)].z = i;
    runs[static_cast<std::size_t>(i)].x = {0, 1};
    runs[static_cast<std::size_t>(i)].y = {0, 1};
  }
  const double xr[2] = {0, 1}, zr[2] = {0, 1};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 1, 1, xr, zr, Graph3DAxes{}, false, g), 0);
  const ContourCrossings c = CellContour(g, 0, 0, 0.5);
  ASSERT_EQ(c.count, 2);
  EXPECT_DOUBLE_EQ(c.x[0], 0.5);
  EXPECT_DOUBLE_EQ(c.z[0], 0);
  EXPECT_DOUBLE_EQ(c.x[1], 0.5);
  EXPECT_DOUBLE_EQ(c.z[1], 1);
  // Level 1 runs along the right edge: its label goes there.
  const ContourCrossings r = CellContour(g, 0, 0, 1);
  EXPECT_TRUE(std::find(r.onRight, r.onRight + r.count, true) != r.onRight + r.count);
  EXPECT_EQ(CellContour(g, 1, 0, 0.5).count, 0);  // outside the grid
}

TEST(Graph3DColours, RainbowRunsFromRedThroughBlueAndIndexesStayInside) {
  const std::vector<std::uint32_t>& p = RainbowPalette();
  ASSERT_EQ(p.size(), 1020u);
  EXPECT_EQ(p[0], 0x0000FFu);     // red
  EXPECT_EQ(p[255], 0x00FFFFu);   // yellow
  EXPECT_EQ(p[510], 0x00FF00u);   // green
  EXPECT_EQ(p[765], 0xFFFF00u);   // cyan
  EXPECT_EQ(p[1019], 0xFF0100u);  // all but blue
  const std::vector<std::uint32_t> ramp = ColourRamp(0xFF0000, 0x0000FF);
  ASSERT_EQ(ramp.size(), 255u);
  EXPECT_EQ(ramp[0], 0xFF0000u);
  EXPECT_EQ(ramp[254], 0x0000FFu);
  const double range[2] = {0, 1};
  EXPECT_EQ(SurfaceColour(1, 1, range, ramp), p[0]);  // the highest value red
  EXPECT_EQ(SurfaceColour(1, 0, range, ramp), p[1019]);
  // Values beyond the colour range take its ends rather than reading past the table.
  EXPECT_EQ(SurfaceColour(1, 5, range, ramp), p[0]);
  EXPECT_EQ(SurfaceColour(1, -5, range, ramp), p[1019]);
  EXPECT_EQ(SurfaceColour(6, -5, range, ramp), ramp[254]);
}

TEST(Graph3DSettings, DefaultsAnglesAndPatches) {
  Graph3DSettings s;
  EXPECT_EQ(s.xRot, 30);
  EXPECT_EQ(s.yRot, 30);
  EXPECT_EQ(s.zRot, 0);
  EXPECT_EQ(s.patchesX, 40);
  EXPECT_EQ(s.patchesZ, 40);
  EXPECT_STREQ(s.scaleFormat[0].text, "2");
  EXPECT_STREQ(s.valueFormat[2].text, "3");
  EXPECT_STREQ(s.formulaFormat.text, "3");
  s.xRot = 355 + 10;
  s.yRot = -10;
  s.NormalizeAngles();
  EXPECT_EQ(s.xRot, 5);
  EXPECT_EQ(s.yRot, 350);
  for (auto [text, n] : {std::pair{"40", 40}, {"0", 0}, {"-3", 0}, {"abc", 0}, {"12x", 0}, {"1000", 1000},
                         {"1001", 0}, {"99999999999999", 0}})
    EXPECT_EQ(ParsePatches(text), n) << text;
}

TEST(Graph3DDoc, CursorTableTextHasTabbedCellsAndCrLfLines) {
  CG3DDoc doc;
  const std::vector<Graph3DRun> runs = ThreeTemperatures();
  const double xr[2] = {0, runs[0].x.back()}, zr[2] = {0, 100};
  ASSERT_EQ(PrepareGraph3DGrid(runs, 4, 4, xr, zr, Graph3DAxes{}, false, doc.grid), 0);
  doc.dataReady = 1;
  doc.axisTitle[0] = "T";
  doc.axisTitle[1] = "V(OUT)";
  doc.axisTitle[2] = "Temperature";
  doc.cursorRow[1] = 4;
  doc.cursorColumn[1] = 4;
  const std::string text = doc.CursorTableText();
  EXPECT_EQ(text.substr(0, 25), "\tLeft\tRight\tDelta\tSlope\r\n");
  EXPECT_NE(text.find("V(OUT)\t0\t200u\t200u\t2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Temperature\t0\t100\t100\t1MEG\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
  EXPECT_EQ(doc.TitleText(), "V(OUT) vs T vs Temperature");
  doc.axisTitle[2].clear();
  EXPECT_EQ(doc.TitleText(), "V(OUT) vs T vs Unknown");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A performance surface: one value per branch, the branches of equal Z
// making one run along X. Branch 4 fails and is left out.
TEST(Graph3DPerformance, BranchValuesGroupIntoRunsAndInterpolate) {
  // (x, z) of branches 0..4, listed out of X order; value = x * z.
  const double pos[5][2] = {{2, 10}, {1, 10}, {1, 20}, {2, 20}, {3, 20}};
  auto position = [&](int b) { return PerformancePoint{pos[b][0], pos[b][1]}; };
  auto value = [&](int b, double* y) {
    if (b == 4) return 15060;
    *y = pos[b][0] * pos[b][1];
    return 0;
  };
  int error = 0;
  const std::vector<Graph3DRun> runs = GroupPerformanceRuns({0, 1, 2, 3, 4}, position, value, &error);
  EXPECT_EQ(error, 15060);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].z, 10.0);
  EXPECT_EQ(runs[0].x, (std::vector<double>{1, 2}));
  EXPECT_EQ(runs[0].y, (std::vector<double>{10, 20}));
  EXPECT_EQ(runs[1].y, (std::vector<double>{20, 40}));

  const double xr[2] = {1, 2}, zr[2] = {10, 20};
  Graph3DGrid g;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 2, 2, xr, zr, Graph3DAxes{}, false, g), 0);
  // Rows at Z 10, 15, 20; columns at X 1, 1.5, 2; the middle row halfway.
  const double expected[3][3] = {{10, 15, 20}, {15, 22.5, 30}, {20, 30, 40}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_DOUBLE_EQ(g.Value(r, c), expected[r][c]) << r << "," << c;
  EXPECT_EQ(g.range[1][0], 10.0);

  // The rows' progress: (row + 1) / rows in whole percent.
  std::vector<int> percents;
  ASSERT_EQ(PrepareGraph3DGrid(runs, 2, 2, xr, zr, Graph3DAxes{}, false, g, [&](int p) { percents.push_back(p); }), 0);
  EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));
}

}  // namespace
}  // namespace orvx
