// The worker thread of a simulation context. A worker is made parked on a
// gate ("created suspended") and starts its body when resumed; it never
// outlives its context: the context stops it by flag and joins it. A body
// may delete its own context (and so this record): the thread keeps the
// state it shares with the record alive by itself until it ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace orvx {

class CWinThread {
 public:
  // Makes the thread parked before body; false when it cannot be made.
  bool Create(std::function<void()> body);
  // Releases the gate: the body starts.
  void Resume();
  // True from creation until the body has returned.
  bool IsRunning() const { return state_->running.load(std::memory_order_acquire); }
  // The running thread; the default id before it starts and after it ends.
  std::thread::id Id() const { return state_->id.load(std::memory_order_acquire); }
  // Releases the gate if still closed (the body then ends at once) and
  // waits for the thread; called by the thread itself, it lets the thread
  // finish on its own.
  void Join();

  CWinThread() = default;
  ~CWinThread() { Join(); }
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

 private:
  // What the thread and this record share; the thread holds a reference of
  // its own, so a record deleted by its own body leaves nothing dangling.
  struct Shared {
    std::atomic<std::thread::id> id{};
    std::atomic<bool> running{false};
    std::mutex gateLock;
    std::condition_variable gate;
    bool released = false;
    bool cancelled = false;
  };
  std::thread thread_;
  std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
};

}  // namespace orvx
