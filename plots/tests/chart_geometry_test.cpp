/*
 * Checks the pixel geometry of Smith, polar and rectangular plot areas. A helper fills one panel
 * rectangle and has the centre, radius and scale derived from it; the circle, arc, ring, hit-test
 * and pixel queries then work from that stored geometry, so it has to be set first. Pixel rows
 * grow downward, so larger Y values give smaller rows. Expected coordinates are whole pixels, and
 * a changed order of truncation shows as differences of one pixel.
 */
#include "plots/plot2d/chart_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"

namespace orvx {
namespace {

constexpr int kPanel = 2;

// A chart of radius 100 centred at (100, 100).
PlotWaveform Chart(int kind, double yHigh = 1) {
  PlotWaveform c;
  c.plotKind = kind;
  c.rangeLow[1] = -yHigh;
  c.rangeHigh[1] = yHigh;
  c.panelRects[kPanel][0] = 0;
  c.panelRects[kPanel][1] = 0;
  c.panelRects[kPanel][2] = 200;
  c.panelRects[kPanel][3] = 260;  // the smaller side sets the radius
  // Has to follow the ranges and the rectangle it works from: 200 by 260 gives the centre (100,
  // 130) and the radius 200 / 2 = 100.
  SetChartGeometry(c, kPanel);
  return c;
}

// EXPECT_EQ compares inside gtest's templates, where argument-dependent lookup does not find
// operators of an unnamed namespace, so the tests use EXPECT_TRUE(a == b) and print the fields
// themselves.
bool operator==(const ChartRect& a, const ChartRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool operator==(const ChartPoint& a, const ChartPoint& b) { return a.x == b.x && a.y == b.y; }

TEST(ChartGeometryTest, SmithCirclesAndArcsOfRadius100) {
  const PlotWaveform c = Chart(kPlotSmith);
  EXPECT_EQ(c.chartCentre[kPanel][0], 100);
  EXPECT_EQ(c.chartCentre[kPanel][1], 130);
  EXPECT_DOUBLE_EQ(c.chartRadius[kPanel], 100);
  EXPECT_TRUE(GetChartRect(c, kPanel) == (ChartRect{0, 30, 200, 230}));

  struct Circle {
    double r;
    ChartRect rect;
  };
  // The radius is 100 / (1 + r) and the centre lies 100r / (1 + r) right of the chart's, cut to a
  // whole pixel first: r = 0.2 gives column 116 and radius 83.33, so left is 32 and right 199.
  const Circle circles[] = {{0, {0, 30, 200, 230}},
                            {0.2, {32, 46, 199, 213}},
                            {1, {100, 80, 200, 180}},
                            {10, {180, 120, 199, 139}},
                            // r = -1 uses h = 1e-12: huge but clamped
                            {-1, {-2147483648, -2147483648, 100, 2147483647}}};
  for (const Circle& k : circles) {
    const ChartRect got = GetResistanceCircle(c, kPanel, k.r);
    EXPECT_TRUE(got == k.rect) << k.r << ": " << got.left << " " << got.top << " " << got.right << " "
                               << got.bottom;
  }

  struct Arc {
    double x;
    ChartRect rect;
    ChartPoint start, end;
  };
  // top stays on the axis row 130 and bottom is 130 - 200 / x, so a positive x puts bottom above
  // top. The end near the right edge, (198, 130), is the end point for positive x and the start
  // point for negative x.
  const Arc arcs[] = {
      {1, {100, 130, 300, -70}, {100, 30}, {198, 130}},
      {-1, {100, 130, 300, 330}, {198, 130}, {100, 230}},
      {0.2, {-300, 130, 700, -870}, {8, 92}, {198, 130}},
      {10, {190, 130, 210, 110}, {198, 110}, {198, 130}},
  };
  for (const Arc& k : arcs) {
    const ReactanceArc got = GetReactanceArc(c, kPanel, k.x);
    EXPECT_TRUE(got.rect == k.rect) << k.x << ": " << got.rect.left << " " << got.rect.top << " "
                                    << got.rect.right << " " << got.rect.bottom;
    EXPECT_TRUE(got.start == k.start) << k.x << ": " << got.start.x << " " << got.start.y;
    EXPECT_TRUE(got.end == k.end) << k.x << ": " << got.end.x << " " << got.end.y;
  }
  const ReactanceArc none = GetReactanceArc(c, kPanel, 0);
  EXPECT_TRUE(none.rect == ChartRect{});
}

TEST(ChartGeometryTest, PlotAreaHitTest) {
  PlotWaveform chart = Chart(kPlotSmith);  // circle of radius 100 around (100, 130)
  struct Case {
    int x, y, inflate;
    bool hit;
  };
  const Case chartCases[] = {
      {100, 130, 0, true},  {195, 130, 0, true}, {180, 60, 0, false},  // a corner of the square
      {203, 130, 0, false}, {203, 130, 5, true}, {100, 130, -101, false}};
  for (const Case& k : chartCases)
    EXPECT_EQ(HitTestPlotArea(chart, kPanel, k.x, k.y, k.inflate), k.hit)
        << k.x << " " << k.y << " " << k.inflate;

  PlotWaveform plain = Chart(kPlotRectangular);  // rectangle (0, 0) - (200, 260)
  // Right and bottom edges are exclusive: column 199 hits, 200 does not. Inflating by 3 takes in
  // column -3 but not -4, and by -100 leaves the 200-wide area empty.
  const Case rectCases[] = {{0, 0, 0, true},    {199, 259, 0, true}, {200, 100, 0, false},
                            {-3, 100, 3, true}, {-4, 100, 3, false}, {100, 100, -100, false}};
  for (const Case& k : rectCases)
    EXPECT_EQ(HitTestPlotArea(plain, kPanel, k.x, k.y, k.inflate), k.hit)
        << k.x << " " << k.y << " " << k.inflate;
  EXPECT_FALSE(HitTestPlotArea(PlotWaveform{}, kPanel, 0, 0, 0));  // no area yet
  EXPECT_FALSE(HitTestPlotArea(plain, kPlotPanels, 0, 0, 0));
}

TEST(ChartGeometryTest, SmithLabelsScaleWithTheReference) {
  std::string circles, arcs;
  for (const double r : kSmithResistances) circles += SmithLabel(r, 50) + " ";
  for (const double x : kSmithReactances) arcs += SmithLabel(-x, 50) + " ";
  EXPECT_EQ(circles, "0 10 25 50 100 250 500 ");
  EXPECT_EQ(arcs, "-10 -25 -50 -100 -150 -200 -250 -500 ");
}

TEST(ChartGeometryTest, PolarScaleRingsAndDiameters) {
  const PlotWaveform c = Chart(kPlotPolar, 2);
  EXPECT_DOUBLE_EQ(GetChartFullScale(c), 2);
  EXPECT_DOUBLE_EQ(GetChartFullScale(Chart(kPlotSmith, 2)), 1);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 1), 150);  // half the full scale
  EXPECT_EQ(ValueToPixel(c, kPanel, 1, 2), 30);

  ChartPoint a, b;
  PolarDiameter(c, kPanel, 90, &a, &b);
  EXPECT_TRUE(a == (ChartPoint{100, 230}));
  EXPECT_TRUE(b == (ChartPoint{100, 30}));
  // Both ends use one offset, cut toward zero and then added or subtracted. 86.6 becomes 86, and
  // 100 times the sine of 30 degrees falls just under 50 in a double and becomes 49, hence rows
  // 179 and 81.
  PolarDiameter(c, kPanel, 30, &a, &b);
  EXPECT_TRUE(a == (ChartPoint{186, 179}));
  EXPECT_TRUE(b == (ChartPoint{14, 81}));
  EXPECT_EQ(PolarRingRadius(c, kPanel, 3), 30);
  EXPECT_EQ(PolarRingRadius(c, kPanel, 10), 100);

  std::string all, odd;
  for (int i = 1; i <= kPolarRings; ++i) {
    if (PolarRingLabelled(c, kPanel, i, 10)) all += std::to_string(i) + " ";
    if (PolarRingLabelled(c, kPanel, i, 24)) odd += std::to_string(i) + " ";
  }
  EXPECT_EQ(all, "1 2 3 4 5 6 7 8 9 10 ");
  EXPECT_EQ(odd, "1 3 5 7 9 ");

  // A full scale of 0 maps nothing instead of dividing by it.
  const PlotWaveform flat = Chart(kPlotPolar, 0);
  EXPECT_DOUBLE_EQ(flat.scale[kPanel][0], 0);
  EXPECT_EQ(ValueToPixel(flat, kPanel, 0, 5), 100);
}

}  // namespace
}  // namespace orvx
