// The worker thread of a simulation context. A worker is made parked on a
// gate ("created suspended") and starts its body when resumed; it never
// outlives its context: the context stops it by flag and joins it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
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
  bool IsRunning() const { return running_.load(std::memory_order_acquire); }
  // The running thread; the default id before it starts and after it ends.
  std::thread::id Id() const { return id_.load(std::memory_order_acquire); }
  // Releases the gate if still closed (the body then ends at once) and
  // waits for the thread.
  void Join();

  CWinThread() = default;
  ~CWinThread() { Join(); }
  CWinThread(const CWinThread&) = delete;
  CWinThread& operator=(const CWinThread&) = delete;

 private:
  std::thread thread_;
  std::atomic<std::thread::id> id_{};
  std::atomic<bool> running_{false};
  std::mutex gateLock_;
  std::condition_variable gate_;
  bool released_ = false;
  bool cancelled_ = false;
};

}  // namespace orvx
