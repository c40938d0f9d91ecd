#include "engine/context/worker.h"

#include <system_error>

#include "core/errors/crash_report.h"

namespace orvx {

bool CWinThread::Create(std::function<void()> body) {
  if (thread_.joinable()) return false;
  released_ = false;
  cancelled_ = false;
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      ThreadCrashStack crashStack;  // a stack overflow here still ends with a crash report
      id_.store(std::this_thread::get_id(), std::memory_order_release);
      bool run;
      {
        std::unique_lock<std::mutex> hold(gateLock_);
        gate_.wait(hold, [this] { return released_; });
        run = !cancelled_;
      }
      if (run) body();
      // A finished thread's id may be given to a new thread: forget it.
      id_.store(std::thread::id(), std::memory_order_release);
      running_.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void CWinThread::Resume() {
  {
    std::lock_guard<std::mutex> hold(gateLock_);
    released_ = true;
  }
  gate_.notify_all();
}

void CWinThread::Join() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(gateLock_);
    if (!released_) cancelled_ = true;
    released_ = true;
  }
  gate_.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // a body that deletes its own context cannot join itself
    return;
  }
  thread_.join();
}

}  // namespace orvx
