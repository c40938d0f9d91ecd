/*
 * Holds one process-wide list of part pointers and a collecting flag under a single mutex. The
 * lock lasts for one call, so a query followed by a change is two separate steps to other threads.
 */
#include "engine/spice/localize_selection.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace orvx {

namespace {

struct Selection {
  std::mutex lock;
  bool collecting = false;
  std::vector<DrawingItem*> items;
};

Selection& TheSelection() {
  static Selection selection;
  return selection;
}

}  // namespace

bool IsLocalizeCollecting() {
  Selection& s = TheSelection();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.collecting;
}

void SetLocalizeCollecting(bool collecting) {
  Selection& s = TheSelection();
  std::lock_guard<std::mutex> guard(s.lock);
  s.collecting = collecting;
  // The list does not own the parts; clearing it deletes none of them.
  if (!collecting) s.items.clear();
}

bool IsInLocalizeSelection(const DrawingItem* item) {
  Selection& s = TheSelection();
  std::lock_guard<std::mutex> guard(s.lock);
  return std::find(s.items.begin(), s.items.end(), item) != s.items.end();
}

void AddToLocalizeSelection(DrawingItem* item) {
  Selection& s = TheSelection();
  std::lock_guard<std::mutex> guard(s.lock);
  // Search and append share one lock, so two threads adding the same part leave one entry.
  if (std::find(s.items.begin(), s.items.end(), item) == s.items.end()) s.items.push_back(item);
}

void ReplaceInLocalizeSelection(const DrawingItem* old, DrawingItem* replacement) {
  Selection& s = TheSelection();
  std::lock_guard<std::mutex> guard(s.lock);
  std::replace(s.items.begin(), s.items.end(), const_cast<DrawingItem*>(old), replacement);
}

}  // namespace orvx
