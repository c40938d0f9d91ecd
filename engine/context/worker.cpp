#include "engine/context/worker.h"

#include <system_error>

#include "core/errors/crash_report.h"

namespace orvx {

bool CWinThread::Create(std::function<void()> body) {
  if (thread_.joinable()) return false;
  std::shared_ptr<Shared> shared = state_;
  shared->released = false;
  shared->cancelled = false;
  shared->running.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([shared, body = std::move(body)] {
      ThreadCrashStack crashStack;  // a stack overflow here still ends with a crash report
      shared->id.store(std::this_thread::get_id(), std::memory_order_release);
      bool run;
      {
        std::unique_lock<std::mutex> hold(shared->gateLock);
        shared->gate.wait(hold, [&shared] { return shared->released; });
        run = !shared->cancelled;
      }
      // The body may delete the record; only the shared state is touched
      // after it.
      if (run) body();
      // A finished thread's id may be given to a new thread: forget it.
      shared->id.store(std::thread::id(), std::memory_order_release);
      shared->running.store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    shared->running.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void CWinThread::Resume() {
  // Once the gate is open the body may delete this record: everything after
  // that goes through a reference of our own.
  std::shared_ptr<Shared> shared = state_;
  {
    std::lock_guard<std::mutex> hold(shared->gateLock);
    shared->released = true;
  }
  shared->gate.notify_all();
}

void CWinThread::Join() {
  if (!thread_.joinable()) return;
  std::shared_ptr<Shared> shared = state_;
  {
    std::lock_guard<std::mutex> hold(shared->gateLock);
    if (!shared->released) shared->cancelled = true;
    shared->released = true;
  }
  shared->gate.notify_all();
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // a body that deletes its own context cannot join itself
    return;
  }
  thread_.join();
}

}  // namespace orvx
