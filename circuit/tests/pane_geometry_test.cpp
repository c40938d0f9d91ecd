/*
 * Checks the arithmetic behind a circuit pane: zoom steps, pixel and grid conversion, scrolling,
 * split positions and splitter hits. Every input is passed in as plain numbers or a small layout
 * record, so no window or circuit is made. The zoom is drawing units per pixel, which is why
 * zooming in makes it smaller.
 */
#include "circuit/pane_geometry.h"

#include <gtest/gtest.h>

#include "core/commands/command_ids.h"

namespace orvx {
namespace {

// At the ends 0.25 and 16 a further step changes nothing. A value between steps may pass over its
// neighbour: 1.1 goes out to 2.0 and not 4/3, 0.1 goes out to 0.5, and 40 goes in to 8.
TEST(PaneGeometry, ZoomSteps) {
  struct Case {
    double from;
    int command;
    double want;
  } cases[] = {
      {1.0, kCmdZoomIn, 2.0 / 3}, {1.0, kCmdZoomOut, 4.0 / 3}, {1.1, kCmdZoomIn, 1.0},
      {1.1, kCmdZoomOut, 2.0},    {0.25, kCmdZoomIn, 0.25},    {16, kCmdZoomOut, 16},
      {16, kCmdZoomIn, 8},        {0.1, kCmdZoomOut, 0.5},     {40, kCmdZoomIn, 8},
      {2.0 / 3, kCmdZoomIn, 0.5},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextZoom(c.from, c.command), c.want) << c.from << " " << c.command;
  EXPECT_TRUE(IsExactZoom(2));
  EXPECT_FALSE(IsExactZoom(4.0 / 3));
  EXPECT_FALSE(IsExactZoom(1.1));
  EXPECT_TRUE(ZoomStepFractional(3));
  EXPECT_DOUBLE_EQ(ZoomStep(9), 0.25);
}

TEST(PaneGeometry, ConversionsAndPanRounding) {
  EXPECT_EQ(PixelToDrawing(3, 100, 0.5), 102);   // 101.5 rounds away from zero
  EXPECT_EQ(PixelToDrawing(-3, 0, 0.5), -2);
  EXPECT_EQ(PixelToGrid(10, 0, 2.0), 3);          // 20 / 8 = 2.5
  // Halves go up when pixels become drawing or grid units, but are cut off the other way: 7 / 2.0
  // = 3.5 gives 3.
  EXPECT_EQ(DrawingToPixel(107, 100, 2.0), 3);    // 3.5 truncated
  // One grid step is 8 drawing units, so 2 steps are 16, and 16 / (4/3) = 12 pixels.
  EXPECT_EQ(GridToPixel(2, 0, 4.0 / 3), 12);
  EXPECT_EQ(PanDelta(3, 2.0), 6);
  EXPECT_EQ(PanDelta(3, 0.5), 1);
  // Cut towards zero, so a pan of 3 pixels left and one of 3 right cover the same distance.
  EXPECT_EQ(PanDelta(-3, 0.5), -1);
  EXPECT_EQ(PanDelta(5, 0.0), 0);
}

TEST(PaneGeometry, ScrollRangesAndRequests) {
  // A small page: the minimum range decides; a large pane: twice its view.
  EXPECT_EQ(PaneScrollRange(0, 400, 300, 1.0, 1600).maximum, 2000);
  // At zoom 1.0 a pane of 2000 pixels shows 2000 units, and twice that exceeds the 2000 reached by
  // the small pane.
  EXPECT_EQ(PaneScrollRange(0, 400, 2000, 1.0, 1600).maximum, 4000);
  EXPECT_EQ(PaneScrollRange(0, 4000, 300, 2.0, 1600).maximum, 8000);
  EXPECT_EQ(PaneScrollRange(0, 400, 300, 2.0, 1600).page, 600);
  // A line step is 48 units in either direction, and a page step is the visible length, 300.
  EXPECT_EQ(ScrollRequestPosition(kScrollLineForward, 100, 300, 0), 148);
  EXPECT_EQ(ScrollRequestPosition(kScrollLineBack, 100, 300, 0), 52);
  EXPECT_EQ(ScrollRequestPosition(kScrollPageBack, 1000, 300, 0), 700);
  EXPECT_EQ(ScrollRequestPosition(kScrollThumbTrack, 1000, 300, 640), 640);
  // A request code that is not handled leaves the position alone and ignores the thumb value.
  EXPECT_EQ(ScrollRequestPosition(8, 1000, 300, 640), 1000);
  // The anchor at the pane's right quarter stays under the mouse.
  EXPECT_EQ(AnchoredCentre(1000, 400, 300, 400), 900);
  EXPECT_EQ(AnchoredCentre(1000, 400, 200, 400), 1000);
}

TEST(PaneGeometry, SplitPositions) {
  // 17-pixel scroll bars in a 400-pixel client: within 22 of the edge the
  // split counts as beyond it.
  EXPECT_EQ(EffectiveSplit(378, 400, 17), 378);
  // Beyond the edge is reported as the client size plus one, 401, the value that the hit test
  // layout below uses for no split.
  EXPECT_EQ(EffectiveSplit(379, 400, 17), 401);
  EXPECT_EQ(EffectiveSplit(0, 400, 17), 0);
  EXPECT_EQ(EffectiveSplit(0, 10, 17), 11);  // a window narrower than two bars
  EXPECT_EQ(StoredSplit(33, 400, 17), 0);
  EXPECT_EQ(StoredSplit(34, 400, 17), 34);
  // Less than two bars (34) from the start is stored as 0. Above 400 - 34 = 366 the stored value
  // is twice the client size, 800.
  EXPECT_EQ(StoredSplit(367, 400, 17), 800);
  EXPECT_EQ(StoredSplit(366, 400, 17), 366);
}

TEST(PaneGeometry, SplitterHitCodesAndCursors) {
  SplitterLayout both;
  both.client = {0, 0, 400, 300};
  both.splitX = 200;
  both.splitY = 150;
  SplitterLayout none = both;
  none.splitX = 401;
  none.splitY = 301;
  struct Case {
    const SplitterLayout* layout;
    int x, y, want;
  } cases[] = {
      {&both, 205, 151, kHitSplitCrossing}, {&both, 201, 143, kHitSplitCrossing},
      {&both, 50, 151, kHitHorizontalBar},  {&both, 201, 50, kHitVerticalBar},
      {&both, 50, 50, 0},                   {&none, 390, 281, kHitHorizontalBox},
      {&none, 381, 290, kHitVerticalBox},   {&none, 200, 150, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitterHitTest(*c.layout, c.x, c.y), c.want) << c.x << "," << c.y;
  // The section tab row raises the vertical box by one bar and 2 pixels.
  SplitterLayout tabs = none;
  tabs.sectionTabs = true;
  // 19 is the 17 of the bar plus 2 pixels.
  EXPECT_EQ(VerticalSplitterBox(tabs).bottom, 300 - 19);
  EXPECT_EQ(VerticalSplitterBox(none).left, 400 - 17 - 3);
  tabs.textPageLeft = true;
  EXPECT_EQ(VerticalSplitterBox(tabs).left, 400 - 18 - 3);

  EXPECT_EQ(SplitterCursor(kHitVerticalBox, false), kCursorSplitVertical);
  EXPECT_EQ(SplitterCursor(kHitVerticalBar, false), kCursorSplitVertical);
  EXPECT_EQ(SplitterCursor(kHitHorizontalBox, false), kCursorSplitHorizontal);
  EXPECT_EQ(SplitterCursor(kHitHorizontalBar, false), kCursorSplitHorizontal);
  EXPECT_EQ(SplitterCursor(kHitSplitCrossing, false), kCursorSplitBoth);
  // With the second argument true the crossing gives 0, the same as a point on no splitter.
  EXPECT_EQ(SplitterCursor(kHitSplitCrossing, true), 0);
  EXPECT_EQ(SplitterCursor(0, false), 0);
}

}  // namespace
}  // namespace orvx
