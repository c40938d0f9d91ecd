#include "core/profile/command_table.h"
#include "core/str/str.h"


#include <atomic>
#include <mutex>

namespace orvx {
namespace {
std::mutex g_lock;
const CommandEntry* g_entries = nullptr;
int g_count = 0;
}  // namespace

void SetCommandTable(const CommandEntry* entries, int count) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_entries = count > 0 ? entries : nullptr;
  g_count = g_entries ? count : 0;
}

int CommandIdFromName(const char* name) {
  if (!name) return -1;
  std::lock_guard<std::mutex> hold(g_lock);
  for (int i = 0; i < g_count; ++i)
    if (g_entries[i].name && str_equal_nocase(g_entries[i].name, name)) return g_entries[i].id;
  return -1;
}

const char* CommandName(int id) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (int i = 0; i < g_count; ++i)
    if (g_entries[i].id == id) return g_entries[i].name;
  return nullptr;
}

unsigned CommandFlags(int id) {
  std::lock_guard<std::mutex> hold(g_lock);
  for (int i = 0; i < g_count; ++i)
    if (g_entries[i].id == id) return g_entries[i].flags;
  return 0;
}

}  // namespace orvx
