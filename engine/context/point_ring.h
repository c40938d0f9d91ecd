// The ring through which a worker hands the newest points of a curve to the
// user-interface thread for drawing while the run goes on: 128 entries, one
// ring per curve and context. One producer (the worker) writes an entry and
// then publishes it by advancing the write index (release); one consumer
// (the UI thread) reads entries before the write index (acquire) and moves
// the read index. An entry is never overwritten while the consumer may still
// read it: a full ring takes no new point (the point is only missing from
// the live drawing; the stored run data keep it). The entries are made by
// the first point pushed: a curve has a ring for every context the circuit
// could run, and most of them never take a point.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <thread>

namespace orvx {

inline constexpr int kRingSize = 128;

struct RingEntry {
  double x = 0;
  double y = 0;
  std::uint8_t flag = 0;    // handed to the drawing with the point
  std::int32_t number = 0;  // the context's point counter at the point
  std::int32_t branch = 0;  // the run branch the point belongs to: its colour
};

// Entries between read and write, as a non-negative remainder modulo 128.
constexpr int PendingRingEntries(int write, int read) {
  return ((write - read) % kRingSize + kRingSize) % kRingSize;
}

class PointRing {
 public:
  PointRing() = default;
  // Rings are copied only with their records, never while a run uses them.
  PointRing(const PointRing& other) { CopyFrom(other); }
  PointRing& operator=(const PointRing& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  int Pending() const {
    return PendingRingEntries(write.load(std::memory_order_acquire), read.load(std::memory_order_acquire));
  }
  // Producer: false (nothing written) when the ring is full.
  bool Push(double x, double y, std::uint8_t flag, std::int32_t number = 0, std::int32_t branch = 0) {
    const int w = write.load(std::memory_order_relaxed);
    if (PendingRingEntries(w, read.load(std::memory_order_acquire)) >= kRingSize - 1) return false;
    if (!entries_ && !MakeEntries()) return false;
    entries_[w] = {x, y, flag, number, branch};
    write.store((w + 1) % kRingSize, std::memory_order_release);
    return true;
  }
  // Producer of a threaded run: waits while more than 126 entries are
  // unread (the reader keeps the entry it drew last as the start of its next
  // segment), so a slow reader loses nothing; gives up, writing nothing,
  // as soon as giveUp() is true (a stop was requested or the plot paused),
  // so a reader that no longer reads never blocks the run.
  template <class GiveUp>
  bool PushWaiting(double x, double y, std::int32_t number, std::int32_t branch, GiveUp&& giveUp) {
    const int w = write.load(std::memory_order_relaxed);
    while (PendingRingEntries(w, read.load(std::memory_order_acquire)) > kRingSize - 2) {
      if (giveUp()) return false;
      std::this_thread::yield();
    }
    if (!entries_ && !MakeEntries()) return false;
    entries_[w] = {x, y, 0, number, branch};
    write.store((w + 1) % kRingSize, std::memory_order_release);
    return true;
  }
  // Both indexes to 0 (a case is prepared; no worker runs).
  void Reset() {
    read.store(0, std::memory_order_relaxed);
    write.store(0, std::memory_order_release);
  }

  // Consumer: an entry the write index has published (the producer made
  // the entries before it published the first).
  const RingEntry& Entry(int index) const { return entries_[index]; }

  std::atomic<std::int32_t> read{0};
  std::atomic<std::int32_t> write{0};

 private:
  // The entries, or false when there is no memory for them (the point is
  // then only missing from the live drawing, as with a full ring).
  bool MakeEntries() {
    entries_.reset(new (std::nothrow) RingEntry[kRingSize]);
    return entries_ != nullptr;
  }
  void CopyFrom(const PointRing& other) {
    entries_.reset();
    int r = other.read.load(std::memory_order_relaxed), w = other.write.load(std::memory_order_relaxed);
    if (other.entries_ && MakeEntries())
      for (int i = 0; i < kRingSize; ++i) entries_[i] = other.entries_[i];
    else
      r = w = 0;  // nothing to read without entries
    read.store(r, std::memory_order_relaxed);
    write.store(w, std::memory_order_relaxed);
  }

  std::unique_ptr<RingEntry[]> entries_;
};

}  // namespace orvx
