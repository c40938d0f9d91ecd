#include "circuit/tab_bar_geometry.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

// A page bar 17 pixels high: X0 = 16 * 4 = 64, h = 15, s = 7.
TabStrip PageBar(int width, std::vector<int> widths, int current = 0, int first = 0) {
  TabStrip strip;
  strip.frame.right = width;
  strip.frame.bottom = 17;
  strip.frame.buttons = 4;
  strip.frame.grip = true;
  strip.widths = std::move(widths);
  strip.current = current;
  strip.first = first;
  return strip;
}

TEST(TabBarGeometry, ShapeFollowsTheStripHeight) {
  const TabStrip bar = PageBar(300, {30});
  EXPECT_EQ(bar.frame.TabsLeft(), 64);
  EXPECT_EQ(bar.frame.TabHeight(), 15);
  EXPECT_EQ(bar.frame.Slant(), 7);
  // Buttons share one pixel column.
  EXPECT_EQ(TabButtonRect(bar.frame, 0).left, -1);
  EXPECT_EQ(TabButtonRect(bar.frame, 1).left, 15);
  EXPECT_EQ(HitTabButton(bar.frame, 20, 5), 1);
  EXPECT_EQ(HitTabButton(bar.frame, 70, 5), -1);
  EXPECT_TRUE(HitTabGrip(bar.frame, 296, 3));
  EXPECT_FALSE(HitTabGrip(bar.frame, 294, 3));
  const TabOutline o = TabShape(bar.frame, 64, 30);
  EXPECT_EQ(o.x[1], 71);   // bottom left: x + s
  EXPECT_EQ(o.x[2], 101);  // bottom right: x + s + w
  EXPECT_EQ(o.x[3], 109);  // top right: x + w + h
  EXPECT_EQ(TabTextWidth(20, false, 9), 22);
  EXPECT_EQ(TabTextWidth(20, true, 9), 33);
  // The section bar's top offset does not change the strip's tab height.
  TabBarFrame sections = bar.frame;
  sections.bottom = 19;
  sections.top = 2;
  EXPECT_EQ(sections.TabHeight(), 15);
}

TEST(TabBarGeometry, OverlapsGoToTheLaterTabUnlessTheEarlierIsCurrent) {
  // Tab 0 at 64 (top right 109), tab 1 at 64 + 30 + 7 = 101.
  TabStrip bar = PageBar(300, {30, 30, 30}, 2);
  // Near the top, x 104 lies inside both tabs 0 and 1.
  EXPECT_EQ(HitTab(bar, 104, 1, false), 1);
  bar.current = 0;
  EXPECT_EQ(HitTab(bar, 104, 1, false), 0);
  // Inside tab 0 only.
  EXPECT_EQ(HitTab(bar, 80, 5, false), 0);
  // Left of the tab area (the buttons) and beyond the grip: nothing.
  EXPECT_EQ(HitTab(bar, 60, 5, false), -1);
  EXPECT_EQ(HitTab(bar, 297, 5, false), -1);
}

TEST(TabBarGeometry, TheSliverUnderTheButtonsSelectsThePreviousTab) {
  // First visible tab 1: tab 0 starts at 64 - (30 + 7) = 27, its right
  // slant ending at X0 + h - s at the top.
  const TabStrip bar = PageBar(300, {30, 30, 30}, 2, 1);
  EXPECT_EQ(HitTab(bar, 65, 6, false), 0);
  EXPECT_EQ(HitTab(bar, 72, 10, false), 1);
}

TEST(TabBarGeometry, ScrollingStopsWhereTheLastTabFits) {
  // Visible limit 295; tabs of 60: tab n ends at 64 + 67 n + 75.
  TabStrip bar = PageBar(300, {60, 60, 60, 60, 60}, 0);
  EXPECT_TRUE(IsTabCut(bar, 4, 0));
  EXPECT_FALSE(IsTabCut(bar, 2, 0));
  const int lastFirst = LastFirstTab(bar);
  EXPECT_EQ(lastFirst, 2);  // 64 + 134 + 75 = 273 fits, from 1 it is 340
  bar.first = lastFirst;
  EXPECT_EQ(FirstTabAfterButton(bar, kTabButtonNext), lastFirst);
  bar.first = 1;
  EXPECT_EQ(FirstTabAfterButton(bar, kTabButtonNext), 2);
  bar.first = 0;
  EXPECT_EQ(FirstTabAfterButton(bar, kTabButtonPrevious), 0);
  EXPECT_EQ(FirstTabAfterButton(bar, kTabButtonLast), lastFirst);
  bar.first = 2;
  EXPECT_EQ(FirstTabAfterButton(bar, kTabButtonFirst), 0);
  // Making tab 4 visible scrolls just far enough; an earlier tab scrolls back.
  bar.first = 0;
  EXPECT_EQ(ScrollToTab(bar, 4), 2);
  bar.first = 3;
  EXPECT_EQ(ScrollToTab(bar, 1), 1);
  EXPECT_EQ(ScrollToTab(bar, 9), 3);  // outside the tabs: unchanged
  // No tabs at all.
  EXPECT_EQ(LastFirstTab(PageBar(300, {})), 0);
  bar.first = 0;
  EXPECT_EQ(NeededWidth(bar), 64 + 5 * 67 + 15);
}

TEST(TabBarGeometry, TheGripNeverGoesBelowTheButtons) {
  const TabStrip bar = PageBar(300, {30});
  EXPECT_EQ(ResizedTabSize(bar.frame, 100, -80), 17 * 4);
  EXPECT_EQ(ResizedTabSize(bar.frame, 100, 20), 120);
  // Releasing a widened grip scrolls back while the last tab still fits.
  TabStrip wide = PageBar(600, {60, 60, 60, 60, 60}, 4, 3);
  EXPECT_EQ(FirstTabAfterResize(wide), 0);
}

TEST(TabBarGeometry, DragTargetsAndInsertPositions) {
  const TabStrip bar = PageBar(400, {30, 30, 30, 30}, 0);
  // On the pressed tab itself: no target.
  EXPECT_EQ(DropTargetAt(bar, 0, 80, 5), -1);
  // Left of every tab (over the buttons): before tab 0.
  EXPECT_EQ(DropTargetAt(bar, 2, 20, 5), 0);
  // Beyond the last tab: after it; a y outside the bar counts as the top.
  EXPECT_EQ(DropTargetAt(bar, 0, 380, 40), 4);
  EXPECT_EQ(DropTargetAt(bar, 0, 64 + 3 * 37 + 10, 40), 3);
  // A click beside the tabs adds after the tab found stepping left.
  EXPECT_EQ(InsertPositionAt(bar, 380, 5), 4);
  EXPECT_EQ(InsertPositionAt(bar, 10, 5), 0);
}

TEST(TabBarGeometry, MovesCountTheGapBeforeTheMove) {
  // Page 0 of four dropped on the gap before page 3 lands at index 2.
  EXPECT_EQ(MovedIndex(0, 3, 4), 2);
  EXPECT_EQ(MovedIndex(3, 0, 4), 0);
  EXPECT_EQ(MovedIndex(1, 4, 4), 3);  // after the last
  EXPECT_EQ(MovedIndex(2, 2, 4), -1);
  EXPECT_EQ(MovedIndex(-1, 2, 4), -1);
  EXPECT_EQ(MovedIndex(4, 0, 4), -1);
  struct Case {
    int i, from, to, expected;
  } cases[] = {{0, 0, 2, 2}, {1, 0, 2, 0}, {2, 0, 2, 1}, {3, 0, 2, 3},
               {0, 3, 0, 1}, {3, 3, 0, 0}, {2, 3, 1, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(RemapMovedIndex(c.i, c.from, c.to), c.expected) << c.i << c.from << c.to;
}

}  // namespace
}  // namespace orvx
