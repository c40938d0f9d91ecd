// The program's fixed set of global critical sections: recursive locks made
// before anything else at start-up and kept for the life of the process.
#pragma once

#include <mutex>

namespace orvx::sys {

// Twelve array slots and five single locks, as the program has always had.
// Slots without a named user yet stay reserved so the numbering never shifts.
enum class GlobalLock : int {
  DocumentList = 0,   // open-document list; out-of-memory undo trimming
  DialogList,         // open-dialog list
  PlotDraw,           // plot drawing and view painting
  PointStoreSpill,    // spill file of the point store
  SourceNames,        // source-name table
  PathSearch,         // path and library searches
  ExprTokenPool,      // the expression compiler's pool of token buffers
  Reserved7,
  Reserved8,
  Reserved9,
  Reserved10,
  Reserved11,
  RandomSeeds,        // seeds taken from the tick count
  Single1,
  Single2,
  Single3,
  Single4,
  Count
};

inline constexpr int kGlobalLockCount = static_cast<int>(GlobalLock::Count);
static_assert(kGlobalLockCount == 17);

// The lock object itself. Re-entrant on purpose: the same thread takes the
// document-list lock again from inside a walk that already holds it.
std::recursive_mutex& GetGlobalLock(GlobalLock which);

// Scoped holder, the usual way to take a global lock.
class GlobalLockGuard {
public:
  explicit GlobalLockGuard(GlobalLock which) : lock_(GetGlobalLock(which)) { lock_.lock(); }
  ~GlobalLockGuard() { lock_.unlock(); }
  GlobalLockGuard(const GlobalLockGuard&) = delete;
  GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

private:
  std::recursive_mutex& lock_;
};

}  // namespace orvx::sys
