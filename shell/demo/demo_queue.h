// The demonstration's input queue: a fixed ring of timed input events that
// the playback timer replays one per tick, and the eased mouse paths that
// fill it. Screen pixels throughout; nothing here touches a window.
#pragma once

#include <array>
#include <cstdint>

namespace orvx {

// Event kinds.
inline constexpr int kDemoWait = 15;
inline constexpr int kDemoKeyDown = 256;
inline constexpr int kDemoKeyUp = 257;
inline constexpr int kDemoSysKeyDown = 260;
inline constexpr int kDemoSysKeyUp = 261;
inline constexpr int kDemoMouseMove = 512;
inline constexpr int kDemoLeftDown = 513;
inline constexpr int kDemoLeftUp = 514;
inline constexpr int kDemoRightDown = 516;
inline constexpr int kDemoRightUp = 517;

inline constexpr int kDemoQueueSize = 2200;
inline constexpr int kDemoTimerId = 4543;
inline constexpr int kDemoTimerMs = 50;
// Extra-information marks of the player's own input.
inline constexpr int kDemoPlayedMark = 45624;
inline constexpr int kDemoCorrectionMark = 45626;

struct DemoEvent {
  std::int32_t kind = 0;
  std::int32_t a = 0;  // x (mouse) or virtual key (keys)
  std::int32_t b = 0;  // y (mouse)
  std::int32_t delay = 0;  // milliseconds
  const void* window = nullptr;  // informational
};

class DemoEventQueue {
 public:
  // False when the ring overflowed: the indices are reset (the queued
  // events are dropped) and the caller finishes the demonstration.
  bool Append(const DemoEvent& event);
  bool Empty() const { return read_ == write_; }
  int Pending() const { return (write_ - read_ + kDemoQueueSize) % kDemoQueueSize; }
  DemoEvent& Front() { return ring_[static_cast<std::size_t>(read_)]; }
  int ReadIndex() const { return read_; }
  void Pop() { read_ = (read_ + 1) % kDemoQueueSize; }
  void Clear() { read_ = write_ = 0; }

 private:
  std::array<DemoEvent, kDemoQueueSize> ring_{};
  int write_ = 0;
  int read_ = 0;
};

// Where the queued motion stands: the player cursor (end of the last path),
// the copy the right-button instructions use, and whether the ring
// overflowed (the demonstration then finishes).
struct DemoPathState {
  int curX = 0, curY = 0;
  int lastEndX = 0, lastEndY = 0;
  bool overflowed = false;
};

// Queues the eased moves from the player cursor to the screen point (tx, ty):
// steps of 3·speed near both ends, up to 7.5·speed in the middle, never more
// than 150 pixels, 10 ms apart, then the exact end point. A stop requested
// half way (stopRequested true) ends the steps early.
void QueueMousePathTo(DemoEventQueue& queue, DemoPathState& path, int tx, int ty, int speed,
                      const bool* stopRequested = nullptr, const void* window = nullptr);

// A wait of |n| tenths of a second; 100 ms in fast mode when n > 1.
void QueueDemoPause(DemoEventQueue& queue, DemoPathState& path, int n, bool fastMode, const void* mainWindow);

// Appends one event; an overflow is kept in the path state.
void QueueDemoEvent(DemoEventQueue& queue, DemoPathState& path, const void* window, int kind, int a, int b,
                    int delay = 0);

}  // namespace orvx
