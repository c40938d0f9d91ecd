// The menu walk: right along the bar at 8 px/50 ms (16 px/25 ms at the top
// of the screen), down the popup that holds the target 6 px at a time, and
// the button let go on the target.
#include <gtest/gtest.h>

#include <vector>

#include "shell/demo/demo_menu_walk.h"

namespace orvx {
namespace {

std::vector<DemoEvent> Drain(DemoEventQueue& queue) {
  std::vector<DemoEvent> out;
  while (!queue.Empty()) {
    out.push_back(queue.Front());
    queue.Pop();
  }
  return out;
}

struct Walk {
  DemoMenuWalk walk;
  DemoEventQueue queue;
  DemoPathState path;
  bool Step() { return DemoMenuWalkStep(walk, queue, path, false, &queue); }
  DemoEvent Last() { return Drain(queue).back(); }
};

TEST(DemoMenuWalk, WalksRightThenDownAndLetsGoOnTheTarget) {
  Walk w;
  int barPopup = 0;
  StartDemoMenuWalk(w.walk, w.queue, w.path, 17000, false, 104, 46, 2);
  std::vector<DemoEvent> start = Drain(w.queue);
  ASSERT_GE(start.size(), 2u);
  EXPECT_EQ(start.back().kind, kDemoLeftDown);
  EXPECT_EQ(start.back().a, 104);
  EXPECT_EQ(start.back().b, 46);

  ASSERT_TRUE(w.Step());
  DemoEvent e = w.Last();
  EXPECT_EQ(e.kind, kDemoMouseMove);
  EXPECT_EQ(e.a, 112);
  EXPECT_EQ(e.delay, 50);

  // A popup without the target is remembered; the walk goes on right.
  DemoMenuPopupOpened(w.walk, w.queue, w.path, &barPopup, true, false);
  ASSERT_NE(w.walk.Remembered(&barPopup), nullptr);
  EXPECT_EQ(w.walk.Remembered(&barPopup)->x, 112);
  ASSERT_TRUE(w.Step());
  EXPECT_EQ(w.Last().a, 120);

  // The popup with the target: 6 px right, then down 6 px a step.
  int targetPopup = 0;
  DemoMenuPopupOpened(w.walk, w.queue, w.path, &targetPopup, true, true);
  e = w.Last();
  EXPECT_EQ(e.a, 126);
  EXPECT_EQ(e.delay, 25);
  ASSERT_TRUE(w.Step());
  e = w.Last();
  EXPECT_EQ(e.a, 126);
  EXPECT_EQ(e.b, 52);
  EXPECT_EQ(e.delay, 25);

  // A cascade that holds the target sends the walk right again.
  DemoMenuItemSelected(w.walk, true, false);
  ASSERT_TRUE(w.Step());
  EXPECT_EQ(w.Last().a, 134);
  DemoMenuItemSelected(w.walk, false, false);
  ASSERT_TRUE(w.Step());
  EXPECT_EQ(w.Last().b, 58);

  DemoMenuItemSelected(w.walk, false, true);
  ASSERT_TRUE(w.Step());
  const std::vector<DemoEvent> end = Drain(w.queue);
  ASSERT_EQ(end.size(), 3u);
  EXPECT_EQ(end[0].kind, kDemoWait);
  EXPECT_EQ(end[1].kind, kDemoLeftUp);
  EXPECT_EQ(end[1].a, 134);
  EXPECT_EQ(end[2].kind, kDemoWait);
  EXPECT_FALSE(w.Step());  // the walk is over: the next instruction runs
  EXPECT_FALSE(w.walk.Active());
}

TEST(DemoMenuWalk, AtTheTopOfTheScreenTheBarIsCrossedFaster) {
  Walk w;
  StartDemoMenuWalk(w.walk, w.queue, w.path, 17000, false, 10, 0, 2);
  Drain(w.queue);
  ASSERT_TRUE(w.Step());
  const DemoEvent e = w.Last();
  EXPECT_EQ(e.a, 26);
  EXPECT_EQ(e.delay, 25);
}

TEST(DemoMenuWalk, PopupTableIsEmptiedWhenTheMaximisedStateChanges) {
  Walk w;
  int popup = 0;
  StartDemoMenuWalk(w.walk, w.queue, w.path, 17000, false, 10, 40, 2);
  DemoMenuPopupOpened(w.walk, w.queue, w.path, &popup, true, false);
  DemoMenuPopupOpened(w.walk, w.queue, w.path, &popup, true, false);
  EXPECT_EQ(w.walk.popups[1].popup, nullptr);  // remembered once
  w.walk.Check(false);
  EXPECT_NE(w.walk.Remembered(&popup), nullptr);
  w.walk.Check(true);
  EXPECT_EQ(w.walk.Remembered(&popup), nullptr);
}

}  // namespace
}  // namespace orvx
