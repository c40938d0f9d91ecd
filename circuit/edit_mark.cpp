#include "circuit/edit_mark.h"

#include <atomic>

namespace orvx {

namespace {
// Set on the user-interface thread; copies made by a run's generation read
// it from the run's threads.
std::atomic<const DrawingItem*> g_beingEdited{nullptr};
}  // namespace

bool IsBeingEdited(const DrawingItem* item) {
  return item && item == g_beingEdited.load(std::memory_order_acquire);
}

void SetBeingEdited(const DrawingItem* item) { g_beingEdited.store(item, std::memory_order_release); }

}  // namespace orvx
