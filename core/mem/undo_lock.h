// Lock of one document's undo history. The UI thread holds it while it edits
// the undo list or moves the current undo record; the out-of-memory recovery,
// which may run on any thread, only tries it and leaves a busy document alone.
#pragma once

#include <atomic>

namespace orvx {

// Not re-entrant on purpose: an allocation that fails in the middle of an
// undo edit must not let the recovery on the same thread free the list being
// edited. try_lock is well defined from every thread, the holder included.
class UndoListLock {
 public:
  UndoListLock() = default;
  UndoListLock(const UndoListLock&) = delete;
  UndoListLock& operator=(const UndoListLock&) = delete;

  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) held_.wait(true, std::memory_order_relaxed);
  }
  bool try_lock() { return !held_.exchange(true, std::memory_order_acquire); }
  void unlock() {
    held_.store(false, std::memory_order_release);
    held_.notify_one();
  }

 private:
  std::atomic<bool> held_{false};
};

}  // namespace orvx
