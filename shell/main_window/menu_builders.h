// The dynamic parts of the main menu, as plain data the window layer turns
// into its own menus when they are about to open: the Component menu (one
// popup per component group of every loaded library, built lazily level by
// level), the recent files of the File menu, the open windows of the
// Windows menu, and item texts that carry their command's shortcut.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "shell/prefs/shortcuts.h"

namespace orvx {

class ComponentLibrary;
struct ComponentDef;
struct ComponentGroup;

inline constexpr int kPopupMenuSlots = 200;
inline constexpr int kRecentFileItemFirst = 18600;
inline constexpr int kRecentFileItemLast = 18649;
inline constexpr int kRecentFileSeparator = 18599;
inline constexpr int kCmdExitItem = 12513;
inline constexpr int kExitItemString = 17323;
inline constexpr int kWindowItemFirst = 65280;  // the first window; 65279 + number
inline constexpr int kWindowItemLast = 65290;
inline constexpr int kWindowsItemString = 17307;
inline constexpr int kFindComponentString = 916;
inline constexpr std::size_t kMenuPathChars = 150;
inline constexpr std::size_t kExitItemChars = 80;

// Item flags.
inline constexpr unsigned kMenuGrayed = 0x1;
inline constexpr unsigned kMenuSeparator = 0x800;
inline constexpr unsigned kMenuColumnBreak = 0x20;

// Position of the item with the id, -1 for none.
int MenuItemIndex(const MenuModel& menu, int id);

// printf of the arguments followed by the command's shortcut ("\t" and its
// key text; nothing when it has none).
std::string FormatMenuText(int commandId, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendMenuItem(MenuModel& menu, unsigned flags, int commandId, std::string text);
void AppendMenuString(MenuModel& menu, unsigned flags, int commandId, int stringId);
// "Show " and the title; a title of 66 characters or more is cut to 60 and "...".
void AppendShowItem(MenuModel& menu, int commandId, const std::string& title);
// Removes items from the end until the one with the id is the last.
void RemoveMenuItemsAfter(MenuModel& menu, int commandId);

// A path shortened to at most `limit` characters with "..." in its middle,
// the file name kept whole where it fits.
std::string CompactPath(const std::string& path, std::size_t limit);
// The text a path has in the recent-files and window lists: the full path
// or the file name, every "&" doubled, shortened to 150 characters.
std::string MenuPathText(const std::string& path, bool fullPath);

// The File menu's recent files ("&%d %s", ids 18600 + index of the path in
// the list; empty paths are skipped), the separator and the Exit item.
void BuildRecentFilesMenu(MenuModel& fileMenu, const std::vector<std::string>& recent, bool fullPaths);
// The Windows menu's open windows (at most nine, ids from 65280) and the
// item of the full window list.
void BuildWindowMenu(MenuModel& windowsMenu, const std::vector<std::string>& windowPaths, bool fullPaths);

// ---- the Component menu
struct PopupSlot {
  MenuModel* menu = nullptr;
  int level = 0;
  ComponentGroup* group = nullptr;  // the group whose popup this is; null for the Component menu
};
std::array<PopupSlot, kPopupMenuSlots>& PopupMenuTable();
// Items per menu column ("Component Menu Height"; 0 or less: no breaks).
int& ComponentMenuHeight();

// One level: the named subgroups as empty popups, then the library's
// components of the group number. 0, or 15002 when memory ran out.
int BuildGroupMenu(MenuModel& menu, ComponentLibrary& library, ComponentGroup& group, int level, int groupNumber);
void ClearMenusFrom(int slot);
void BuildComponentMenu(MenuModel& componentMenu);
// Builds the popup of a group when it is one: 1, else 0.
int PrepareMenuPopup(MenuModel& menu);
ComponentDef* FindComponentByCommand(int id);

}  // namespace orvx
