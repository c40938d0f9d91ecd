/*
 * Builds the changing menu parts as MenuModel data and keeps track of which popup shows which
 * component group. BuildComponentMenu fills the top level with empty popups, and PrepareMenuPopup
 * fills one when it is about to open, both through BuildGroupMenu. Three pieces of shared state
 * must agree: the group-to-popup map, the slot table with its levels, and the menu ids stored in
 * the component definitions. ClearMenusFrom takes entries out of all three before the menus behind
 * them are destroyed. A chosen id leads back to its component through FindComponentByCommand.
 */
#include "shell/main_window/menu_builders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <new>

#include "circuit/component_library.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/errors/result_codes.h"
#include "core/resources/resource_texts.h"
#include "shell/bars/button_images.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/component_menus.h"
#include "shell/main_window/frame_commands.h"

namespace orvx {
namespace {

constexpr int kVirtualKeyF4 = 0x73;
constexpr int kLibraryComponentType = 14;  // never listed in the menu

// The pointers are borrowed: each popup is owned by the menu item that opens it. An entry must
// therefore be erased before that item is destroyed.
std::map<const ComponentGroup*, MenuModel*>& GroupPopups() {
  static std::map<const ComponentGroup*, MenuModel*> popups;
  return popups;
}

std::string ShortcutOf(int commandId) {
  char buffer[64] = {};
  CommandShortcutText(commandId, buffer, sizeof buffer, kShortcutTabFirst);
  return buffer;
}

std::string ResText(int id) {
  char buffer[512];
  return LoadResString(buffer, sizeof buffer, id);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void RemoveItems(MenuModel& menu, int first, int last) {
  std::erase_if(menu.items, [&](const MenuItem& item) { return !item.popup && item.id >= first && item.id <= last; });
}

// Counts items from 0 and starts a new column at each multiple of the height. With a height of 20,
// the items at index 20 and 40 carry the break; index 0 is exempt because the first column needs
// none.
void AppendCounted(MenuModel& menu, MenuItem item, int& index) {
  const int n = ComponentMenuHeight();
  if (n > 0 && index > 0 && index % n == 0) item.flags |= kMenuColumnBreak;
  ++index;
  menu.items.push_back(std::move(item));
}

// Must run while the items still exist, since their ids are the way to the definitions. Ids below
// the component range, such as the 0 of a separator, are passed over.
void ForgetIds(const MenuModel& menu) {
  for (const MenuItem& item : menu.items) {
    if (item.id < kFirstComponentMenuId) continue;
    if (ComponentDef* def = FindComponentByCommand(item.id)) def->menuId = 0;
  }
}

int HighestHeldId() {
  int highest = 0;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    for (const auto& def : GetComponentLibrary(i)->definitions) highest = std::max(highest, def->menuId);
  return highest;
}

// Searches depth first and compares popup addresses, not names. The group passed in is not itself
// tested, so a root group is not found.
ComponentGroup* FindGroupOfPopup(ComponentGroup& group, const MenuModel* menu) {
  for (const auto& child : group.children) {
    auto it = GroupPopups().find(child.get());
    if (it != GroupPopups().end() && it->second == menu) return child.get();
    if (ComponentGroup* found = FindGroupOfPopup(*child, menu)) return found;
  }
  return nullptr;
}

}  // namespace

int MenuItemIndex(const MenuModel& menu, int id) {
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    if (menu.items[i].id == id) return static_cast<int>(i);
  return -1;
}

// The formatted part is cut at 599 characters, but the shortcut is added afterwards and so is not
// lost to that cut.
std::string FormatMenuText(int commandId, const char* format, ...) {
  char buffer[600];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer + ShortcutOf(commandId);
}

void AppendMenuItem(MenuModel& menu, unsigned flags, int commandId, std::string text) {
  MenuItem item;
  item.id = commandId;
  item.flags = flags;
  item.text = std::move(text);
  menu.items.push_back(std::move(item));
}

void AppendMenuString(MenuModel& menu, unsigned flags, int commandId, int stringId) {
  AppendMenuItem(menu, flags, commandId, ResText(stringId));
}

// A 65-character title stays whole, while one of 66 shrinks to 63 including the dots.
void AppendShowItem(MenuModel& menu, int commandId, const std::string& title) {
  std::string shown = title.size() >= 66 ? title.substr(0, 60) + "..." : title;
  AppendMenuItem(menu, 0, commandId, "Show " + shown);
}

// An id that is not in the menu leaves the menu unchanged.
void RemoveMenuItemsAfter(MenuModel& menu, int commandId) {
  const int at = MenuItemIndex(menu, commandId);
  if (at >= 0) menu.items.resize(static_cast<std::size_t>(at) + 1);
}

std::string CompactPath(const std::string& path, std::size_t limit) {
  if (path.size() <= limit) return path;
  static constexpr std::size_t kDots = 3;
  // There is no room for any text beside the dots, so the path is simply cut.
  if (limit <= kDots) return path.substr(0, limit);
  const std::string name = FileNameOf(path);
  // Keep the start of the folder and the whole file name when they fit.
  if (name.size() + kDots + 1 < limit) {
    // The 1 is the slash before the name. With limit 20, "C:/projects/amps/out.cir" has a
    // 7-character name, so head is 20 - 3 - 7 - 1 = 9 and the result is "C:/projec.../out.cir",
    // exactly 20 characters.
    const std::size_t head = limit - kDots - name.size() - 1;
    return path.substr(0, head) + "..." + path.substr(path.size() - name.size() - 1);
  }
  // The name is too long to keep whole, so both ends share the space: limit 20 keeps 17
  // characters, 8 from the start and 9 from the end.
  const std::size_t keep = limit - kDots, head = keep / 2;
  return path.substr(0, head) + "..." + path.substr(path.size() - (keep - head));
}

// Doubling comes before shortening, so the added characters count towards the limit.
std::string MenuPathText(const std::string& path, bool fullPath) {
  const std::string shown = fullPath ? path : FileNameOf(path);
  std::string doubled;
  for (char c : shown) {
    doubled += c;
    if (c == '&') doubled += '&';
  }
  return CompactPath(doubled, kMenuPathChars);
}

// Old entries, separator and Exit item are removed first and appended anew, so repeated calls do
// not pile up items and Exit stays last.
void BuildRecentFilesMenu(MenuModel& fileMenu, const std::vector<std::string>& recent, bool fullPaths) {
  RemoveItems(fileMenu, kRecentFileItemFirst, kRecentFileItemLast);
  RemoveItems(fileMenu, kRecentFileSeparator, kRecentFileSeparator);
  RemoveItems(fileMenu, kCmdExitItem, kCmdExitItem);
  int number = 0;
  // The id follows the list index, while the label counts only shown files. For "a.cir", "",
  // "b.cir" the labels are 1 and 2 but the ids 18600 and 18602, so an id still leads to the right
  // path. Entries past the fiftieth are ignored.
  for (std::size_t i = 0; i < recent.size() && i <= kRecentFileItemLast - kRecentFileItemFirst; ++i) {
    if (recent[i].empty()) continue;
    char label[16];
    std::snprintf(label, sizeof label, "&%d ", ++number);
    AppendMenuItem(fileMenu, 0, kRecentFileItemFirst + static_cast<int>(i), label + MenuPathText(recent[i], fullPaths));
  }
  if (number > 0) AppendMenuItem(fileMenu, kMenuSeparator, kRecentFileSeparator, "");
  std::string exit = ResText(kExitItemString);
  const std::string key = ShortcutKeyText(static_cast<HotKeyCode>(kHotKeyAlt | kVirtualKeyF4), kShortcutTabFirst);
  // The shortcut text is cut to what is left of the 80 characters; a longer item string gets none
  // of it.
  if (exit.size() < kExitItemChars) exit += key.substr(0, kExitItemChars - exit.size());
  AppendMenuItem(fileMenu, 0, kCmdExitItem, exit);
}

void BuildWindowMenu(MenuModel& windowsMenu, const std::vector<std::string>& windowPaths, bool fullPaths) {
  RemoveItems(windowsMenu, kWindowItemFirst, kWindowItemLast);
  RemoveItems(windowsMenu, kCmdWindows, kCmdWindows);
  int number = 0;
  for (const std::string& path : windowPaths) {
    if (number == 9) break;
    char label[16];
    std::snprintf(label, sizeof label, "&%d ", ++number);
    // Since number starts at 1, the ids run from 65280 to 65288 for nine windows.
    AppendMenuItem(windowsMenu, 0, kWindowItemFirst - 1 + number, label + MenuPathText(path, fullPaths));
  }
  AppendMenuString(windowsMenu, 0, kCmdWindows, kWindowsItemString);
}

std::array<PopupSlot, kPopupMenuSlots>& PopupMenuTable() {
  static std::array<PopupSlot, kPopupMenuSlots> table;
  return table;
}

int& ComponentMenuHeight() {
  static int height = 0;
  return height;
}

// The level is what the new child popups are recorded with, not the level of the menu being
// filled. Items added before memory runs out stay in the menu.
int BuildGroupMenu(MenuModel& menu, ComponentLibrary& library, ComponentGroup& group, int level, int groupNumber) {
  int index = 0;
  bool subgroups = false;
  try {
    for (const auto& child : group.children) {
      if (child->text.empty()) continue;
      MenuItem item;
      item.text = child->text;
      item.popup = std::make_shared<MenuModel>();
      MenuModel* popup = item.popup.get();
      GroupPopups()[child.get()] = popup;
      // Takes the first free slot. When the table is full the popup goes without one, yet it can
      // still be found through GroupPopups.
      for (PopupSlot& slot : PopupMenuTable())
        if (!slot.menu) {
          slot = {popup, level, child.get()};
          break;
        }
      AppendCounted(menu, std::move(item), index);
      subgroups = true;
    }
    bool first = true;
    const std::array<std::string, kComponentButtonCount>& toolNames = ComponentButtonNames();
    for (const auto& def : library.definitions) {
      if (def->group != groupNumber || def->type == kLibraryComponentType) continue;
      // The separator bypasses AppendCounted, so it does not use up a place in the column.
      if (first && subgroups) menu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
      first = false;
      MenuItem item;
      item.text = def->name;
      for (std::size_t t = 0; t < toolNames.size(); ++t)
        if (!toolNames[t].empty() && toolNames[t] == def->name) {
          // A component named like a component button shows that button command's shortcut. The
          // name goes in through %s, so a percent sign in it is not taken for a format.
          item.text = FormatMenuText(kCmdComponentButton01 + static_cast<int>(t), "%s", def->name.c_str());
          break;
        }
      item.id = NextComponentMenuId();
      SetNextComponentMenuId(item.id + 1);
      // The same number goes into the item and the definition; FindComponentByCommand relies on
      // this match.
      def->menuId = item.id;
      if (def->type == 0) item.flags |= kMenuGrayed;
      AppendCounted(menu, std::move(item), index);
    }
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
  return 0;
}

// Empties each recorded menu of the slot's level, not just the slot's own, and drops all deeper
// ones. Menus of the same level keep their slots, so they can be filled again; an empty or
// out-of-range slot changes nothing.
void ClearMenusFrom(int slot) {
  auto& table = PopupMenuTable();
  if (slot < 0 || slot >= kPopupMenuSlots || !table[static_cast<std::size_t>(slot)].menu) return;
  const int level = table[static_cast<std::size_t>(slot)].level;
  // Deeper menus first: they are owned by the items of the shallower ones.
  for (int i = kPopupMenuSlots - 1; i >= 0; --i) {
    PopupSlot& s = table[static_cast<std::size_t>(i)];
    if (!s.menu || s.level <= level) continue;
    ForgetIds(*s.menu);
    if (s.group) GroupPopups().erase(s.group);
    s = PopupSlot{};
  }
  for (int i = kPopupMenuSlots - 1; i >= 0; --i) {
    PopupSlot& s = table[static_cast<std::size_t>(i)];
    if (!s.menu || s.level != level) continue;
    ForgetIds(*s.menu);
    // Popups with slots left the map in the pass above. This also removes those that found no free
    // slot, before clearing the items releases them.
    for (const MenuItem& item : s.menu->items)
      if (item.popup)
        for (auto it = GroupPopups().begin(); it != GroupPopups().end();)
          it = it->second == item.popup.get() ? GroupPopups().erase(it) : std::next(it);
    s.menu->items.clear();
  }
  // Numbering resumes after the highest id still in use, so freed ids at the end are reused
  // without clashing with shallower menus.
  SetNextComponentMenuId(std::max(kFirstComponentMenuId, HighestHeldId() + 1));
}

void BuildComponentMenu(MenuModel& componentMenu) {
  // The slot must be filled before the clearing call, which ignores an empty slot. As level 0 is
  // the lowest, that call resets the whole popup tree.
  PopupMenuTable()[0] = {&componentMenu, 0, nullptr};
  ClearMenusFrom(0);
  componentMenu.items.clear();
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    // A failed build stops the remaining libraries, but the Find item is still added below.
    if (library && BuildGroupMenu(componentMenu, *library, library->root, 1, -1) != 0) break;
  }
  componentMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
  AppendMenuItem(componentMenu, 0, kCmdFindComponent, FormatMenuText(kCmdFindComponent, "%s", ResText(kFindComponentString).c_str()));
}

int PrepareMenuPopup(MenuModel& menu) {
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    if (!library) continue;
    ComponentGroup* group = FindGroupOfPopup(library->root, &menu);
    if (!group) continue;
    int slot = -1, highest = 0;
    for (int s = 0; s < kPopupMenuSlots; ++s) {
      const PopupSlot& p = PopupMenuTable()[static_cast<std::size_t>(s)];
      if (p.menu == &menu) slot = s;
      if (p.menu) highest = std::max(highest, p.level);
    }
    // Sibling popups are emptied too, so one branch at a time holds components; a sibling is
    // filled again when it opens.
    if (slot >= 0) ClearMenusFrom(slot);
    menu.items.clear();
    highest = 0;
    for (const PopupSlot& p : PopupMenuTable())
      if (p.menu) highest = std::max(highest, p.level);
    // With the deeper levels gone, the highest level left is normally this popup's own. Opening a
    // level 1 popup thus records its children at level 2.
    BuildGroupMenu(menu, *library, *group, highest + 1, group->id);
    return 1;
  }
  return 0;
}

ComponentDef* FindComponentByCommand(int id) {
  // Components without a menu item hold id 0, so a search for 0 would wrongly return the first of
  // them.
  if (id <= 0) return nullptr;
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (ComponentLibrary* library = GetComponentLibrary(i))
      for (const auto& def : library->definitions)
        if (def->menuId == id) return def.get();
  return nullptr;
}

}  // namespace orvx
