// The demonstration's input queue: its eased mouse paths and the ring that
// finishes the demonstration when 2200 events are pending.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "shell/demo/demo_queue.h"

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

TEST(DemoMousePath, ATargetAtTheCursorQueuesOnlyTheFinalMove) {
  DemoEventQueue queue;
  DemoPathState path;
  path.curX = 100, path.curY = 50;
  QueueMousePathTo(queue, path, 100, 50, 2);
  const std::vector<DemoEvent> events = Drain(queue);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kDemoMouseMove);
  EXPECT_EQ(events[0].a, 100);
  EXPECT_EQ(events[0].b, 50);
  EXPECT_EQ(events[0].delay, 0);
}

TEST(DemoMousePath, StepsEaseFromThreeTimesTheSpeedAndNeverPassTheTarget) {
  DemoEventQueue queue;
  DemoPathState path;
  QueueMousePathTo(queue, path, 400, 100, 2);  // x is the major axis
  const std::vector<DemoEvent> events = Drain(queue);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().a, 0);
  EXPECT_EQ(events[1].a, 6);  // 3·speed near the start
  int largest = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const int step = events[i].a - events[i - 1].a;
    EXPECT_GT(step, 0);
    largest = std::max(largest, step);
    EXPECT_EQ(events[i].delay, 10);
    EXPECT_LE(events[i].a, 400);
    // On the straight line, measured from the target.
    EXPECT_EQ(events[i].b, 100 + static_cast<int>((events[i].a - 400) / 400.0 * 100));
  }
  EXPECT_LE(largest, 15);  // 7.5·speed in the middle
  EXPECT_GE(largest, 12);
  EXPECT_EQ(events.back().a, 400);
  EXPECT_EQ(events.back().b, 100);
  EXPECT_EQ(events.back().delay, 0);
  EXPECT_EQ(path.curX, 400);
  EXPECT_EQ(path.lastEndY, 100);
}

TEST(DemoMousePath, AtSpeedHundredStepsAreAHundredAndFiftyOrAHundred) {
  DemoEventQueue queue;
  DemoPathState path;
  path.curX = 10, path.curY = 1000;
  QueueMousePathTo(queue, path, 10, 0, 100);  // upwards along y
  const std::vector<DemoEvent> events = Drain(queue);
  std::vector<int> ys;
  for (const DemoEvent& e : events) ys.push_back(e.b);
  // 1000, then 150 pixels a step while that stays short of the target, then 100.
  const std::vector<int> expected = {1000, 850, 700, 550, 400, 250, 100, 0, 0};
  EXPECT_EQ(ys, expected);
}

TEST(DemoMousePath, AStopRequestedEndsTheStepsEarly) {
  DemoEventQueue queue;
  DemoPathState path;
  const bool stop = true;
  QueueMousePathTo(queue, path, 500, 0, 2, &stop);
  EXPECT_EQ(queue.Pending(), 1);  // only the final move
}

TEST(DemoQueue, PausesAndOverflowAtTwentyTwoHundredPendingEvents) {
  DemoEventQueue queue;
  DemoPathState path;
  const void* main = &queue;
  QueueDemoPause(queue, path, -3, false, main);
  QueueDemoPause(queue, path, 5, true, main);
  QueueDemoPause(queue, path, 1, true, main);
  QueueDemoPause(queue, path, 5, false, nullptr);  // no main window: nothing
  const std::vector<DemoEvent> waits = Drain(queue);
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_EQ(waits[0].delay, 300);
  EXPECT_EQ(waits[1].delay, 100);
  EXPECT_EQ(waits[2].delay, 100);
  EXPECT_EQ(waits[0].kind, kDemoWait);

  for (int i = 0; i < kDemoQueueSize - 1; ++i) QueueDemoEvent(queue, path, main, kDemoMouseMove, i, 0);
  EXPECT_FALSE(path.overflowed);
  EXPECT_EQ(queue.Pending(), kDemoQueueSize - 1);
  QueueDemoEvent(queue, path, main, kDemoMouseMove, 0, 0);
  EXPECT_TRUE(path.overflowed);
  EXPECT_TRUE(queue.Empty());  // both indices back at 0
}

}  // namespace
}  // namespace orvx
