// The program's command table: one row per command that a menu item, tool
// button or shortcut can issue, the whole command in one place: its id (named
// in command_ids.h), the keyword settings files name it by, its menu text and
// prompt, its usage key, its default and current shortcuts, its button image
// and its place on the main tool bars. Start-up installs the program's 622 rows
// (InstallCommandTable); tests may install rows of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

// A shortcut: low byte a virtual-key code, then the modifiers.
using HotKeyCode = std::uint16_t;
inline constexpr HotKeyCode kHotKeyShift = 0x100;
inline constexpr HotKeyCode kHotKeyControl = 0x200;
inline constexpr HotKeyCode kHotKeyAlt = 0x400;
inline constexpr HotKeyCode kHotKeyExtended = 0x800;

// windowMask: bits 0 to 28 the window kinds whose accelerator tables hold
// the command, then three flags.
inline constexpr std::uint32_t kCommandWindowKinds = 0x1FFFFFFF;
inline constexpr std::uint32_t kCommandHidden = 0x20000000;  // shortcuts and image not saved
inline constexpr std::uint32_t kCommandAlias = 0x40000000;   // uses aliasId's shortcuts and image
inline constexpr std::uint32_t kCommandNoShortcutText = 0x80000000;

// toolBits.
inline constexpr std::uint32_t kToolSeparatorAfter = 0x1;
inline constexpr std::uint32_t kToolMainBarButton = 0x8;
inline constexpr std::uint32_t kToolWidthAny = 0x10;
inline constexpr std::uint32_t kToolWidth1024 = 0x20;
inline constexpr std::uint32_t kToolWidth1280 = 0x40;
inline constexpr std::uint32_t kToolWidth1600 = 0x80;
inline constexpr std::uint32_t kToolWidth1920 = 0x100;
inline constexpr std::uint32_t kToolWidthClasses = 0x1F0;
inline constexpr std::uint32_t kToolNotBefore10 = 0x200;  // not in circuit files below 10.0
inline constexpr std::uint32_t kToolNotBefore11 = 0x400;  // not in circuit files below 11.0

// Button-image references: -1 the command's own image, 0..621 another row's
// image, kUserBitmapBase + n the user's bitmap n.
inline constexpr int kUserBitmapBase = 622;
inline constexpr int kCommandCount = 622;

// The 20 component buttons TCOMP01..TCOMP20 (group 2).
inline constexpr std::int32_t kFirstComponentButton = kCmdComponentButton01;
inline constexpr int kComponentButtonCount = 20;
inline constexpr int kComponentButtonGroup = 2;
inline constexpr int kCommandGroupCount = 13;

struct CommandDef {
  const char* keyword = "";  // upper case; empty: never in any file
  const char* label = "";
  std::int32_t id = 0;
  std::uint32_t windowMask = 0;
  std::int32_t defaultKey1 = 0, defaultKey2 = 0;
  // Strip resource and cell of the built-in image; for component buttons
  // both hold the button number.
  std::int32_t bitmapId = 0;
  std::int32_t bitmapCell = 0;
  std::uint32_t toolBits = 0;
  std::int32_t group = -1;
  // Run time: current shortcuts (start as the defaults).
  std::int32_t key1 = 0, key2 = 0;
  std::int32_t aliasId = 0;
  // The menu item's text with its mnemonic ("&Save"), the prompt ("status
  // text\ntool tip") and the key the usage file counts the command under;
  // each empty where the command has none.
  const char* menuText = "";
  const char* prompt = "";
  const char* usageKey = "";
  // Run time: -1 own image, else an image number.
  std::int32_t image = -1;
  // Run time, component buttons only: the placement command they issue.
  std::int32_t componentCmd = 0;

  std::int32_t& Key(int slot) { return slot == 0 ? key1 : key2; }
  std::int32_t Key(int slot) const { return slot == 0 ? key1 : key2; }
  std::int32_t DefaultKey(int slot) const { return slot == 0 ? defaultKey1 : defaultKey2; }
};

// The rows (UI thread), in table order.
std::vector<CommandDef>& CommandTable();
// The program's own 622 rows as built in (current state at its start values).
std::span<const CommandDef> ProgramCommandRows();
// The built-in row of a command id, or null; whatever rows are installed.
const CommandDef* FindProgramCommand(std::int32_t commandId);
// Installs rows and gives their keywords and version bits to the
// command-name table that settings keys and circuit files go through.
void InstallCommandRows(std::vector<CommandDef> rows);
// Installs the program's own rows.
void InstallCommandTable();

// Row index of a command id, or -1.
int FindCommandRow(std::int32_t commandId);
// FindCommandRow of each id in turn, into found (as many as both hold).
void FindCommandRows(std::span<const std::int32_t> commandIds, std::span<int> found);
// The command a tool button with this id issues: a component button's
// placement command, otherwise the id itself.
std::int32_t CommandForButton(std::int32_t buttonId);
// Row of an alias row's target, or -1 (also for rows that are no alias).
int AliasTargetRow(int row);
// Slot 0 or 1 of a row as it takes effect: an alias row's from its target
// (0 when the target is missing).
HotKeyCode EffectiveShortcut(int row, int slot);
// Language string of group g's display name; 0 for no group.
int CommandGroupNameId(int group);
bool IsComponentButton(std::int32_t commandId);

}  // namespace orvx
