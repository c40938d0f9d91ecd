#include "plots/plot2d/cursor_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {
namespace {

// One branch of points with X = 0, 1, 2, ... and the given Y.
CursorCurveData OneBranch(std::vector<double> y, int leading = 0) {
  CursorCurveData c;
  for (std::size_t i = 0; i < y.size(); ++i) c.x.push_back(static_cast<double>(i));
  c.y = std::move(y);
  c.branchStart = {0};
  c.branchEnd = {static_cast<int>(c.y.size()) - 1};
  c.leadingPoints = leading;
  return c;
}

TEST(CursorModelTest, NextWrapsWithinItsBranch) {
  CursorCurveData c = OneBranch({0, 1, 2, 3, 4, 5}, 1);
  c.branchStart = {0, 3};
  c.branchEnd = {2, 5};
  EXPECT_EQ(FindCursorTarget(c, 2, kCmdCursorKeyRight, kCmdCursorNext), 1);  // past the end: first usable
  EXPECT_EQ(FindCursorTarget(c, 1, kCmdCursorKeyLeft, kCmdCursorNext), 2);   // before it: the last point
  EXPECT_EQ(FindCursorTarget(c, 5, kCmdCursorKeyRight, kCmdCursorNext), 4);
  EXPECT_EQ(FindCursorTarget(c, 3, kCmdCursorKeyRight, kCmdCursorNext), 4);
  EXPECT_EQ(FindCursorTarget(c, 9, kCmdCursorKeyRight, kCmdCursorNext), -1);  // in no branch
}

TEST(CursorModelTest, NextUpGoesToTheNearestXOfTheNextBranch) {
  CursorCurveData c;
  c.x = {0, 1, 2, 3, 0, 0.9, 2.2, 3};
  c.y = std::vector<double>(8, 0);
  c.branchStart = {0, 4, 8};
  c.branchEnd = {3, 7, 7};  // the third branch is empty and skipped
  EXPECT_EQ(FindCursorTarget(c, 1, kCmdCursorKeyUp, kCmdCursorNext), 5);
  EXPECT_EQ(FindCursorTarget(c, 2, kCmdCursorKeyUp, kCmdCursorNext), 6);
  EXPECT_EQ(FindCursorTarget(c, 6, kCmdCursorKeyUp, kCmdCursorNext), 2);  // wraps over the empty one
  EXPECT_EQ(FindCursorTarget(c, 5, kCmdCursorKeyDown, kCmdCursorNext), 1);
}

TEST(CursorModelTest, PeakWrapsStopsAtARisingEndAndFallsBackToHigh) {
  const CursorCurveData peaks = OneBranch({0, 2, 0, 3, 0, -1, -2});
  EXPECT_EQ(FindCursorTarget(peaks, 0, kCmdCursorKeyRight, kCmdCursorModePeak), 1);
  EXPECT_EQ(FindCursorTarget(peaks, 1, kCmdCursorKeyRight, kCmdCursorModePeak), 3);
  // After the last peak: wraps to the first.
  EXPECT_EQ(FindCursorTarget(peaks, 5, kCmdCursorKeyRight, kCmdCursorModePeak), 1);
  EXPECT_EQ(FindCursorTarget(peaks, 5, kCmdCursorKeyLeft, kCmdCursorModePeak), 3);
  EXPECT_EQ(FindCursorTarget(peaks, 4, kCmdCursorKeyRight, kCmdCursorModeValley),
            6);  // still falling at the end
  EXPECT_EQ(FindCursorTarget(peaks, 1, kCmdCursorKeyRight, kCmdCursorModeValley), 2);
  // A rising branch stops at its end.
  const CursorCurveData rising = OneBranch({0, 1, 2, 3, 4});
  EXPECT_EQ(FindCursorTarget(rising, 1, kCmdCursorKeyRight, kCmdCursorModePeak), 4);
  // No peak at all: the highest point.
  const CursorCurveData falling = OneBranch({5, 4, 3, 2, 1});
  EXPECT_EQ(FindCursorTarget(falling, 2, kCmdCursorKeyRight, kCmdCursorModePeak), 0);
  EXPECT_EQ(FindCursorTarget(falling, 2, kCmdCursorKeyLeft, kCmdCursorModeValley), 4);
}

TEST(CursorModelTest, InflectionFindsTheSteepestPoint) {
  // Slopes 1, 3, 1, 0.5: the steepest segment ends at point 2.
  CursorCurveData c = OneBranch({0, 1, 4, 5, 5.5});
  EXPECT_EQ(FindCursorTarget(c, 0, kCmdCursorKeyRight, kCmdCursorModeInflection), 2);
}

TEST(CursorModelTest, HighLowAndGlobalExtremes) {
  CursorCurveData c = OneBranch({9, 1, 7, 7, 0, 3, 8}, 1);
  c.branchStart = {0, 4};
  c.branchEnd = {3, 6};
  EXPECT_EQ(FindCursorTarget(c, 1, kCmdCursorKeyRight, kCmdCursorModeHigh), 0);
  EXPECT_EQ(FindCursorTarget(c, 1, kCmdCursorKeyUp, kCmdCursorModeHigh), 6);  // in the next branch
  EXPECT_EQ(FindCursorTarget(c, 5, kCmdCursorKeyRight, kCmdCursorModeLow), 4);
  // Global: from the first usable point, the first on ties.
  EXPECT_EQ(FindCursorTarget(c, 5, kCmdCursorKeyRight, kCmdCursorModeGlobalHigh), 6);
  EXPECT_EQ(FindCursorTarget(c, 1, kCmdCursorKeyRight, kCmdCursorGlobalLow), 4);
}

TEST(CursorModelTest, NextInStepsOnAnEvenGrid) {
  // 0..1 us: e = -6, step 10 ns.
  EXPECT_NEAR(NextInCursorX(0, 0, 1e-6, false, false, kCmdCursorKeyRight), 10e-9, 1e-18);
  EXPECT_NEAR(NextInCursorX(123.4e-9, 0, 1e-6, false, false, kCmdCursorKeyRight), 130e-9, 1e-18);
  EXPECT_NEAR(NextInCursorX(123.4e-9, 0, 1e-6, false, false, kCmdCursorKeyLeft), 110e-9, 1e-18);
  EXPECT_NEAR(NextInCursorX(123.4e-9, 0, 1e-6, false, false, kCmdCursorKeyUp), 120e-9, 1e-18);
  // 0..5: log10 5 = 0.7 rounds away from zero to 1: step 0.1.
  EXPECT_NEAR(NextInCursorX(2.04, 0, 5, false, false, kCmdCursorKeyRight), 2.1, 1e-12);
  // A zero span steps by 1e-52.
  EXPECT_NEAR(NextInCursorX(0, 3, 3, false, false, kCmdCursorKeyRight), 1e-52, 1e-60);
}

TEST(CursorModelTest, NextInOnALogAxisStopsAtDecades) {
  // 1 Hz .. 500 Hz, minor grid off: 1, 10, 100 and 500.
  EXPECT_DOUBLE_EQ(NextInCursorX(3, 1, 500, true, false, kCmdCursorKeyRight), 10);
  EXPECT_DOUBLE_EQ(NextInCursorX(10, 1, 500, true, false, kCmdCursorKeyRight), 100);
  EXPECT_DOUBLE_EQ(NextInCursorX(3, 1, 500, true, false, kCmdCursorKeyLeft), 1);
  EXPECT_DOUBLE_EQ(NextInCursorX(200, 1, 500, true, false, kCmdCursorKeyRight), 500);
  EXPECT_DOUBLE_EQ(NextInCursorX(500, 1, 500, true, false, kCmdCursorKeyRight), 500);  // stays
  // Minor grid on: every 1..9 multiple.
  EXPECT_DOUBLE_EQ(NextInCursorX(3, 1, 500, true, true, kCmdCursorKeyRight), 4);
  EXPECT_DOUBLE_EQ(NextInCursorX(30, 1, 500, true, true, kCmdCursorKeyLeft), 20);
}

TEST(CursorModelTest, ValueCrossingsVisitedInTurnAndWrap) {
  // X runs 0..2 and back twice: X = 1.5 is crossed four times.
  CursorCurveData c;
  c.x = {0, 1, 2, 1, 0, 1, 2, 1, 0};
  c.y = {0, 10, 20, 30, 40, 50, 60, 70, 80};
  c.branchStart = {0};
  c.branchEnd = {8};
  c.xNotMonotonic = true;
  std::vector<int> visited;
  int offset = 0;
  for (int k = 0; k < 5; ++k) {
    const CursorCrossing hit = FindCursorValueCrossing(c, 1.5, 0, offset, 0);
    ASSERT_GE(hit.point, 0);
    EXPECT_DOUBLE_EQ(hit.x, 1.5);
    visited.push_back(hit.point);
    offset = hit.point + 1;
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2, 5, 6, 1}));
  // The Y on the segment is interpolated: between 10 and 20 halfway.
  EXPECT_DOUBLE_EQ(FindCursorValueCrossing(c, 1.5, 0, 0, 0).y, 15);
  // On Y, and a value never reached.
  EXPECT_EQ(FindCursorValueCrossing(c, 45, 1, 0, 0).point, 4);
  EXPECT_DOUBLE_EQ(FindCursorValueCrossing(c, 45, 1, 0, 0).x, 0.5);
  EXPECT_EQ(FindCursorValueCrossing(c, 99, 1, 0, 0).point, -1);
  EXPECT_EQ(FindCursorValueCrossing(c, 1, 0, 0, 3).point, -1);  // no such branch
}

TEST(CursorModelTest, MonotonicXSearchesBackwardForALowerValue) {
  const CursorCurveData c = OneBranch({0, 1, 2, 3, 4, 5});
  EXPECT_EQ(FindCursorValueCrossing(c, 1.25, 0, 4, 0).point, 1);
  EXPECT_DOUBLE_EQ(FindCursorValueCrossing(c, 1.25, 0, 4, 0).y, 1.25);
  EXPECT_EQ(FindCursorValueCrossing(c, 4.5, 0, 1, 0).point, 4);
}

TEST(CursorModelTest, PlacementBeyondTheXRangeClampsToTheEndPoints) {
  const CursorCurveData c = OneBranch({5, 6, 7, 8});
  const CursorCrossing high = ClampCursorToCurve(c, 1, 10, 99);
  EXPECT_EQ(high.point, 3);
  EXPECT_DOUBLE_EQ(high.x, 3);
  EXPECT_DOUBLE_EQ(high.y, 8);
  const CursorCrossing low = ClampCursorToCurve(c, 2, -1, 99);
  EXPECT_EQ(low.point, 0);
  EXPECT_DOUBLE_EQ(low.y, 5);
  const CursorCrossing inside = ClampCursorToCurve(c, 1, 1.5, 6.5);
  EXPECT_EQ(inside.point, 1);
  EXPECT_DOUBLE_EQ(inside.y, 6.5);
}

}  // namespace
}  // namespace orvx
