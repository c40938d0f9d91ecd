/*
 * Keeps the counter for component menu command ids and resets it, together with the ids stored in
 * the definitions, when menus are dropped.
 */
#include "shell/main_window/component_menus.h"

#include <algorithm>
#include <atomic>

#include "circuit/component_library.h"
#include "shell/main_window/frame_commands.h"

namespace orvx {

namespace {

IComponentMenuHost* g_host = nullptr;
std::atomic<int> g_nextId{kFirstComponentMenuId};

}  // namespace

void SetComponentMenuHost(IComponentMenuHost* host) { g_host = host; }

int NextComponentMenuId() { return g_nextId; }
void SetNextComponentMenuId(int id) { g_nextId = std::max(id, kFirstComponentMenuId); }

void ClearComponentMenus(int level) {
  const int highest = g_host ? g_host->RemoveComponentMenus(level) : 0;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) def->menuId = 0;
  BuiltinComponentDef().menuId = 0;
  // If the highest id left is kFirstComponentMenuId + 7, the next is + 8; a 0, also used without a
  // host, restarts at the first id.
  SetNextComponentMenuId(highest >= kFirstComponentMenuId ? highest + 1 : kFirstComponentMenuId);
}

}  // namespace orvx
