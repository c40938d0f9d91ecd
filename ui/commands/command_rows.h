// The program's command table with the fields keyboard shortcuts and tool
// buttons need: key name, menu path, command id, window-kind mask and flags,
// default and current shortcuts, alias and button image. The main window
// installs its rows at start-up; until then the table is empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

// A shortcut: low byte a virtual-key code, high byte the modifiers.
using HotKeyCode = std::uint16_t;
inline constexpr HotKeyCode kHotKeyShift = 0x100;
inline constexpr HotKeyCode kHotKeyControl = 0x200;
inline constexpr HotKeyCode kHotKeyAlt = 0x400;
inline constexpr HotKeyCode kHotKeyExtended = 0x800;

// Flag bits above the 29 window-kind bits.
inline constexpr std::uint32_t kCommandWindowKinds = 0x1FFFFFFF;
inline constexpr std::uint32_t kCommandHidden = 0x20000000;  // not on the shortcut page, not saved
inline constexpr std::uint32_t kCommandAlias = 0x40000000;   // shares another command's shortcuts
inline constexpr std::uint32_t kCommandNoShortcutText = 0x80000000;

// Button-image references: -1 the command's own image, 0..621 another row's
// image, kUserBitmapBase + n the user's bitmap n.
inline constexpr int kUserBitmapBase = 622;

struct CommandRow {
  const char* keyName = "";  // upper case; the key in settings files
  const char* menuPath = "";
  std::int32_t commandId = 0;
  std::uint32_t flags = 0;
  HotKeyCode defaultShortcut[2] = {0, 0};
  std::int32_t imageStrip = 0;  // non-zero: a built-in tool-button image
  HotKeyCode shortcut[2] = {0, 0};
  std::int32_t aliasCommandId = 0;
  std::int32_t buttonImage = -1;
};

// The rows (UI thread), in table order.
std::vector<CommandRow>& CommandRows();
// Installs the rows and gives their key names to the command-name table
// that settings keys naming a command are read and written through.
void InstallCommandRows(std::vector<CommandRow> rows);

// Row index of a command id, or -1.
int FindCommandRow(std::int32_t commandId);
// Row of an alias row's target, or -1 (also for rows that are no alias).
int AliasTargetRow(int row);
// Slot 0 or 1 of a row as it takes effect: an alias row's from its target
// (0 when the target is missing).
HotKeyCode EffectiveShortcut(int row, int slot);

}  // namespace orvx
