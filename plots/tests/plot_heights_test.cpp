#include "plots/plot2d/plot_heights.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvx {
namespace {

// Three stacked plots on 600 pixels, lines of 16: the last carries the X-label line.
std::vector<PlotHeightInput> Stacked(double a, double b, double c) {
  return {{2, true, a}, {2, true, b}, {3, true, c}};
}

TEST(PlotHeightsTest, DefaultsShareThePageByLabelLines) {
  const auto plots = Stacked(0, 0, 0);
  const PlotHeights h = ComputePlotHeights(plots, 0, 600, 16);
  EXPECT_DOUBLE_EQ(h.rowHeight, 156);  // ceil((600 - (2 x 8 + 7 x 16)) / 3 - 2)
  EXPECT_DOUBLE_EQ(h.defaults[0], 197.0 / 6);
  EXPECT_DOUBLE_EQ(h.defaults[1], 197.0 / 6);
  EXPECT_DOUBLE_EQ(h.defaults[2], 100 - 2 * 197.0 / 6);  // the last row takes the rest
  EXPECT_EQ(h.effective, h.defaults);

  const std::vector<PlotHeightInput> one = {{3, true, 0}};
  EXPECT_DOUBLE_EQ(ComputePlotHeights(one, 40, 600, 16).effective[0], 100);
  EXPECT_TRUE(ComputePlotHeights({}, 0, 600, 16).effective.empty());
  // No height at all: nothing divides by zero.
  const PlotHeights flat = ComputePlotHeights(plots, 100, 100, 16);
  EXPECT_DOUBLE_EQ(flat.effective[0] + flat.effective[1] + flat.effective[2], 100);
}

TEST(PlotHeightsTest, StoredPercentagesAreCorrectedTo100) {
  const double d = 197.0 / 6, last = 100 - 2 * d;
  struct Case {
    double a, b, c;
    double ea, eb, ec;
  };
  const double excess = 50 + d + last - 100;
  const Case cases[] = {
      {50, 0, 0, 50, d - excess / 2, last - excess / 2},  // defaulted plots share the correction
      {20, 20, 20, 20, 20, 60},                           // none defaulted: the last takes the rest
      {50, 50, 50, 50 - 50.0 / 3, 50 - 50.0 / 3, 50 - 50.0 / 3},
      {90, 0, 60, 90 - 50.0 / 3 - d / 3, d - 50.0 / 3 - d / 3, 60 - 50.0 / 3 - d / 3},  // defaults too small
      {10, 0, 0, 10, d + (100 - 10 - d - last) / 2, last + (100 - 10 - d - last) / 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    const auto plots = Stacked(k.a, k.b, k.c);
    const PlotHeights h = ComputePlotHeights(plots, 0, 600, 16);
    EXPECT_NEAR(h.effective[0], k.ea, 1e-9);
    EXPECT_NEAR(h.effective[1], k.eb, 1e-9);
    EXPECT_NEAR(h.effective[2], k.ec, 1e-9);
    EXPECT_NEAR(h.effective[0] + h.effective[1] + h.effective[2], 100, 1e-9);
  }
}

TEST(PlotHeightsTest, SideBySidePlotsFollowTheirPartner) {
  const std::vector<PlotHeightInput> plots = {{2, true, 0}, {3, true, 0}, {3, false, 70}};
  const PlotHeights h = ComputePlotHeights(plots, 0, 600, 16);
  EXPECT_DOUBLE_EQ(h.defaults[2], h.defaults[1]);
  EXPECT_DOUBLE_EQ(h.effective[2], h.effective[1]);
  EXPECT_NEAR(h.effective[0] + h.effective[1], 100, 1e-9);  // one row counted once
}

TEST(PlotHeightsTest, BorderDragKeepsPlotsAtLeast15Pixels) {
  struct Case {
    int areaAbove, areaBelow, mouseY;
    int moved;
    double above, below;
  };
  const Case cases[] = {
      {150, 150, 180, 1, 45, 55},                             // 20 pixels of 400 up
      {150, 150, 220, 1, 55, 45}, {150, 150, 50, 0, 50, 50},  // the plot above would end below 15 pixels
      {150, 150, -20, 0, 50, 50},                             // a negative percentage
      {10, 150, 196, 0, 50, 50},                              // already small: may not shrink
      {10, 150, 204, 1, 51, 49},                              // but may grow
      {150, 150, 200, 0, 50, 50},                             // no movement
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mouseY);
    double above = 50, below = 50;
    EXPECT_EQ(DragPlotBorder(&above, &below, k.areaAbove, k.areaBelow, 200, k.mouseY, 400, 41), k.moved);
    EXPECT_DOUBLE_EQ(above, k.above);
    EXPECT_DOUBLE_EQ(below, k.below);
  }
  double a = 50, b = 50;
  EXPECT_EQ(DragPlotBorder(&a, &b, 150, 150, 200, 180, 0, 41), 0);  // no page height
}

TEST(PlotHeightsTest, RunLabelShortensTemperature) {
  EXPECT_EQ(ShortenRunLabel("Temperature = 27, TEMPERATURE=50"), "Temp = 27, Temp=50");
  EXPECT_EQ(ShortenRunLabel("Temperatur"), "Temperatur");
  EXPECT_EQ(ShortenRunLabel(""), "");
}

}  // namespace
}  // namespace orvx
