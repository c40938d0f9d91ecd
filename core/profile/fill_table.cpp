#include "core/profile/fill_table.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvx {
namespace {

std::mutex g_lock;
std::deque<FillRecord> g_fills;                // a deque keeps entries in place as it grows
std::unordered_map<std::string, int> g_index;  // record key -> entry

// Every field of the record, so equal records and only those share a key.
std::string RecordKey(const FillRecord& r) {
  std::string key;
  key.reserve(24 + r.pictureFile.size());
  for (const std::uint32_t v : {static_cast<std::uint32_t>(r.kind), static_cast<std::uint32_t>(r.pattern),
                                r.color1, r.color2, static_cast<std::uint32_t>(r.pictureMode)})
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  key += r.pictureFile;
  return key;
}

}  // namespace

int AddFillPattern(const FillRecord& record) {
  if (record.kind != kFillPicture && record.kind != kFillPattern) return -1;
  if (record.kind == kFillPicture && record.pictureFile.empty()) return -1;
  std::string key = RecordKey(record);
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = g_index.find(key);
  if (found != g_index.end()) return found->second;
  // A full table takes nothing new: the caller falls back to its default fill.
  if (g_fills.size() >= static_cast<std::size_t>(kMaxFills)) return -1;
  g_fills.push_back(record);
  const int index = static_cast<int>(g_fills.size()) - 1;
  g_index.emplace(std::move(key), index);
  return index;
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
  g_index.clear();
}

}  // namespace orvx
