/*
 * Fills the ring that playback empties. Paths and pauses both go through QueueDemoEvent, which
 * turns a failed Append into the overflowed flag, so callers check that flag instead of each call.
 */
#include "shell/demo/demo_queue.h"

#include <cstdlib>

namespace orvx {

bool DemoEventQueue::Append(const DemoEvent& event) {
  ring_[static_cast<std::size_t>(write_)] = event;
  write_ = (write_ + 1) % kDemoQueueSize;
  // Equal indices mean an empty ring, so a full one cannot be told apart: 2199 events fit, and one
  // more drops them all.
  if (write_ == read_) {
    read_ = write_ = 0;
    return false;
  }
  return true;
}

void QueueDemoEvent(DemoEventQueue& queue, DemoPathState& path, const void* window, int kind, int a, int b,
                    int delay) {
  if (!queue.Append(DemoEvent{kind, a, b, delay, window})) path.overflowed = true;
}

void QueueDemoPause(DemoEventQueue& queue, DemoPathState& path, int n, bool fastMode, const void* mainWindow) {
  if (!mainWindow) return;
  // A negative n keeps its full length in fast mode: -5 waits 500 ms, while 5 waits 100 ms.
  const int ms = (fastMode && n > 1) ? 100 : std::abs(n) * 100;
  QueueDemoEvent(queue, path, mainWindow, kDemoWait, 0, 0, ms);
}

void QueueMousePathTo(DemoEventQueue& queue, DemoPathState& path, int tx, int ty, int speed,
                      const bool* stopRequested, const void* window) {
  const int dX = tx - path.curX;
  const int dY = ty - path.curY;
  // Stepping along the longer axis keeps the divisors len and dY or dX nonzero whenever the loop
  // runs.
  const bool majorY = std::abs(dY) > std::abs(dX);
  const int s = majorY ? path.curY : path.curX;
  const int e = majorY ? ty : tx;
  const int len = std::abs(e - s);
  const int sign = e > s ? 1 : (e < s ? -1 : 0);
  const int t = sign * speed;
  if (t != 0) {
    const int low = s < e ? s : e;
    int step = t;
    for (int v = s; step > 0 ? v <= e : v >= e;) {
      // Position along the path in percent, from -50 to 50 with 0 half way. For a path from 0 to
      // 200 at speed 2, v = 100 gives a step of 15, while v = 0 gives 0 and is raised to 6.
      const int w = (v - low) * 100 / len - 50;
      int a = static_cast<int>((100 - (std::abs(w) + 50)) * 0.1 * 1.5 * t);
      if (std::abs(a) < 3 * speed) a = 3 * t;
      if (std::abs(a) > 150) a = 150 * sign;
      if (stopRequested && *stopRequested) break;
      int x, y;
      if (majorY) {
        x = tx + static_cast<int>(static_cast<double>(v - ty) / dY * dX);
        y = v;
      } else {
        x = v;
        y = ty + static_cast<int>(static_cast<double>(v - tx) / dX * dY);
      }
      QueueDemoEvent(queue, path, window, kDemoMouseMove, x, y, 10);
      // The last step never passes the target by more than the plain step.
      step = (sign > 0 ? v + a > e : v + a < e) ? t : a;
      v += step;
    }
  }
  // Queued even after an early stop or when there is no distance to cover, so the stored cursor
  // matches the last queued move.
  QueueDemoEvent(queue, path, window, kDemoMouseMove, tx, ty, 0);
  path.curX = path.lastEndX = tx;
  path.curY = path.lastEndY = ty;
}

}  // namespace orvx
