// Keyboard shortcuts and tool-button images of the command table: the text
// of a shortcut, the accelerator table of each window kind, the shortcut
// column of menus, and the settings sections "Shortcuts" and "User Bitmaps".
// Accelerator tables and menus are plain data here; the window layer turns
// them into its own objects.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/commands/command_table.h"
#include "shell/bars/button_images.h"

namespace orvx {

class CProfileFile;

// ShortcutKeyText options.
inline constexpr int kShortcutSpaced = 1;     // " + " between the parts
inline constexpr int kShortcutBracketed = 2;  // "(...)"
inline constexpr int kShortcutTabFirst = 4;   // a tab before the text

std::string ShortcutKeyText(HotKeyCode code, int options);
// The keyboard's own name of a virtual key. The window layer installs the
// localized source; without one the English names are used.
std::string GetKeyNameString(int virtualKey, bool extended);
void SetKeyNameSource(std::function<std::string(int virtualKey, bool extended)> source);
// English name of a virtual key ("" for an unknown code).
std::string EnglishKeyName(int virtualKey, bool extended);

// Text of the command's first shortcut (bounded by capacity, with its nul),
// empty when it has none.
void CommandShortcutText(std::int32_t commandId, char* buffer, int capacity, int options);
// Appends " (Ctrl+N)"-style text when the command has a shortcut.
void AppendCommandShortcut(std::int32_t commandId, std::string& text);

void ResetShortcutsToDefaults();
// The number of user bitmaps the tool-bar layer holds (0 until it registers).
void SetUserBitmapCountSource(std::function<int()> source);
void ValidateButtonImages();

// One accelerator entry as the window layer needs it.
inline constexpr std::uint8_t kAccelVirtualKey = 0x01;
inline constexpr std::uint8_t kAccelShift = 0x04;
inline constexpr std::uint8_t kAccelControl = 0x08;
inline constexpr std::uint8_t kAccelAlt = 0x10;
struct AcceleratorEntry {
  std::uint8_t flags = 0;
  std::uint16_t key = 0;
  std::uint32_t command = 0;
  bool operator==(const AcceleratorEntry&) const = default;
};
using AcceleratorTable = std::shared_ptr<const std::vector<AcceleratorEntry>>;

// The 29 window-kind masks in the order the tables are built.
inline constexpr int kAcceleratorTableCount = 29;
extern const std::array<std::uint32_t, kAcceleratorTableCount> kAcceleratorMasks;
void BuildAcceleratorTable(std::uint32_t mask, AcceleratorTable& table);
void RebuildAccelerators();
// The table of the i-th mask (null before the first rebuild).
AcceleratorTable AcceleratorTableAt(int index);

// A menu as data: items by position, popups nest.
struct MenuModel;
struct MenuItem {
  std::string text;
  std::int32_t id = 0;  // 0 for separators and popups
  std::shared_ptr<MenuModel> popup;
  std::uint32_t flags = 0;  // kMenu... bits of shell/main_window/menu_builders.h
};
struct MenuModel {
  std::vector<MenuItem> items;
};
// The main window's menu (the window layer registers it; null headless).
void SetMainMenuSource(std::function<MenuModel*()> source);
void UpdateMenuShortcuts(MenuModel* menu);
int FindMenuItemPath(const MenuModel& menu, std::int32_t commandId, char* buffer, int size);

// Where the pixels come from: the tool-bar layer's user bitmaps, the
// built-in images of rows with an image strip and the component buttons'
// images. Each returns whether it drew; none are installed headless.
struct ButtonImageSources {
  std::function<bool(int userBitmap, ButtonImage&)> userBitmap;
  std::function<bool(int row, ButtonImage&)> commandBitmap;
  std::function<bool(int componentButton, ButtonImage&)> componentButton;
};
void SetButtonImageSources(ButtonImageSources sources);
// 1 when a real image was drawn, else the image is cleared and 0. With
// follow, a row's own button-image reference is followed first.
int MakeButtonImage(ButtonImage& image, int index, bool follow);

bool CommandHasImage(int row);
bool DrawsOwnButtonImage(int row);

// Whether "EXITA" and "REPEAT" share a shortcut (F3 does two things then).
int RepeatAndExitShareShortcut();

int SettingsShortcutsSection(CProfileFile& file);
int SettingsUserBitmapsSection(CProfileFile& file);

}  // namespace orvx
