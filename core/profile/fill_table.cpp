#include "core/profile/fill_table.h"

#include <deque>
#include <mutex>

namespace orvx {
namespace {
std::mutex g_lock;
std::deque<FillRecord> g_fills;  // a deque keeps entries in place as it grows
}  // namespace

int AddFillPattern(const FillRecord& record) {
  if (record.kind != kFillPicture && record.kind != kFillPattern) return -1;
  if (record.kind == kFillPicture && record.pictureFile.empty()) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  for (std::size_t i = 0; i < g_fills.size(); ++i)
    if (g_fills[i] == record) return static_cast<int>(i);
  if (g_fills.size() >= 0x0FFFFFFF) return -1;
  g_fills.push_back(record);
  return static_cast<int>(g_fills.size()) - 1;
}

const FillRecord* GetFillPattern(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (index < 0 || index >= static_cast<int>(g_fills.size())) return nullptr;
  return &g_fills[static_cast<std::size_t>(index)];
}

int FillTableCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(g_fills.size());
}

void ClearFillTable() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_fills.clear();
}

}  // namespace orvx
