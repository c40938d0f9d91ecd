/*
 * Turns the key codes and image numbers of the command table into shortcut text, accelerator
 * tables, menu labels and button pictures, and stores them in two settings sections. The command
 * table is the shared state: the section readers change its rows directly, and accelerator tables
 * and menus follow only when RebuildAccelerators and UpdateMenuShortcuts are called afterwards.
 * Key names, the bitmap count, the main menu and the pictures come from installed callbacks, each
 * tested before use, so the code also runs with none of them.
 */
#include "shell/prefs/shortcuts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/commands/command_ids.h"
#include "core/profile/profile_file.h"
#include "shell/settings/settings_file.h"

namespace orvx {

// A mask's position here is also the index of its table in Tables() and AcceleratorTableAt, so
// reordering the list changes which table a caller receives.
const std::array<std::uint32_t, kAcceleratorTableCount> kAcceleratorMasks = {
    0x1,    0x2,        0x800000, 0x4,     0x8,     0x10,     0x8000000, 0x4000000, 0x2000000, 0x20,
    0x40,   0x10000000, 0x80,     0x100,   0x200,   0x400,    0x800,     0x1000,    0x2000,    0x4000,
    0x8000, 0x10000,    0x20000,  0x40000, 0x80000, 0x100000, 0x200000,  0x400000,  0x1000000};

namespace {

constexpr int kVkShift = 0x10, kVkControl = 0x11, kVkAlt = 0x12, kVkPause = 0x13;

// A function-local static exists from its first use, so a source can be installed even during
// another file's static initialisation. An empty function tests false and means that no source is
// installed.
std::function<std::string(int, bool)>& KeyNameSource() {
  static std::function<std::string(int, bool)> source;
  return source;
}
std::function<int()>& UserBitmapCount() {
  static std::function<int()> source;
  return source;
}
std::function<MenuModel*()>& MainMenu() {
  static std::function<MenuModel*()> source;
  return source;
}
std::array<AcceleratorTable, kAcceleratorTableCount>& Tables() {
  static std::array<AcceleratorTable, kAcceleratorTableCount> tables;
  return tables;
}

// Fixed names used while "EnglishShortCutKeys" is on.
const char* FixedEnglishName(int vk) {
  switch (vk) {
    case 8:
      return "Backspace";
    case 13:
      return "Enter";
    case 20:
      return "Caps Lock";
    case 27:
      return "Esc";
    case 33:
      return "Page Up";
    case 34:
      return "Page Down";
    case 35:
      return "End";
    case 36:
      return "Home";
    case 37:
      return "Left";
    case 38:
      return "Up";
    case 39:
      return "Right";
    case 40:
      return "Down";
    case 45:
      return "Insert";
    case 106:
      return "Num *";
    case 107:
      return "Num +";
    case 109:
      return "Num -";
    case 110:
      return "Num Del";
    case 111:
      return "Num /";
    case 145:
      return "Scroll Lock";
    default:
      return nullptr;
  }
}

CommandDef* Row(int index) {
  std::vector<CommandDef>& rows = CommandTable();
  return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? &rows[static_cast<std::size_t>(index)]
                                                                     : nullptr;
}

// Decides which rows are written to the two settings sections and which have their image number
// checked.
bool Saved(const CommandDef& row) { return !(row.windowMask & (kCommandHidden | kCommandAlias)); }

// The comparison is case-sensitive, and the first row wins if two share a keyword.
int RowByKeyName(const char* key) {
  if (!key || !*key) return -1;  // rows without a keyword are in no file
  const std::vector<CommandDef>& rows = CommandTable();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (std::strcmp(rows[i].keyword, key) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string EnglishKeyName(int vk, bool extended) {
  if (vk >= '0' && vk <= '9') return std::string(1, static_cast<char>(vk));
  if (vk >= 'A' && vk <= 'Z') return std::string(1, static_cast<char>(vk));
  // 0x70 gives "F1" (0x70 - 0x6F = 1) and 0x87 gives "F24".
  if (vk >= 0x70 && vk <= 0x87) return "F" + std::to_string(vk - 0x6F);
  if (vk >= 96 && vk <= 105) return "Num " + std::to_string(vk - 96);
  // Both Enter keys have virtual key 13; only the extended flag tells the one on the numeric pad
  // apart.
  if (const char* fixed = FixedEnglishName(vk)) return vk == 13 && extended ? "Num Enter" : fixed;
  switch (vk) {
    case 9:
      return "Tab";
    case kVkShift:
      return "Shift";
    case kVkControl:
      return "Ctrl";
    case kVkAlt:
      return "Alt";
    case kVkPause:
      return "Pause";
    case 32:
      return "Space";
    case 44:
      return "Print Screen";
    case 46:
      return "Delete";
    case 144:
      return "Num Lock";
    case 0xBA:
      return ";";
    case 0xBB:
      return "=";
    case 0xBC:
      return ",";
    case 0xBD:
      return "-";
    case 0xBE:
      return ".";
    case 0xBF:
      return "/";
    case 0xC0:
      return "`";
    case 0xDB:
      return "[";
    case 0xDC:
      return "\\";
    case 0xDD:
      return "]";
    case 0xDE:
      return "'";
    default:
      return "";
  }
}

void SetKeyNameSource(std::function<std::string(int, bool)> source) { KeyNameSource() = std::move(source); }

std::string GetKeyNameString(int virtualKey, bool extended) {
  if (KeyNameSource()) return KeyNameSource()(virtualKey, extended);
  return EnglishKeyName(virtualKey, extended);
}

// The low byte of a code is the virtual key, the high byte the modifiers: 1 Shift, 2 Ctrl, 4 Alt,
// 8 extended key. For example 0x024E has key 0x4E ('N') and modifier 2, which gives "Ctrl+N" in
// English, or "(Ctrl + N)" with the spaced and bracketed options.
std::string ShortcutKeyText(HotKeyCode code, int options) {
  const int vk = code & 0xFF;
  const int modifiers = code >> 8;
  if (vk == 0 && modifiers == 0) return {};
  const bool english = Settings().englishShortcutKeys;
  const char* separator = (options & kShortcutSpaced) ? " + " : "+";
  std::string text;
  if (options & kShortcutTabFirst) text += '\t';
  if (options & kShortcutBracketed) text += '(';
  const struct {
    int bit, vk;
    const char* english;
  } kModifiers[3] = {{0x02, kVkControl, "Ctrl"}, {0x01, kVkShift, "Shift"}, {0x04, kVkAlt, "Alt"}};
  // The order of kModifiers, not that of the bits, sets the order in the text: Ctrl, Shift, Alt.
  for (const auto& m : kModifiers) {
    if (!(modifiers & m.bit)) continue;
    text += english ? std::string(m.english) : GetKeyNameString(m.vk, false);
    text += separator;
  }
  // Pause is spelled here under either language setting, without asking the key name source.
  if (vk == kVkPause) {
    text += "Pause";
  } else if (english && FixedEnglishName(vk)) {
    text += FixedEnglishName(vk);
  } else {
    // The navigation block shares scan codes with the numeric pad; the
    // extended flag keeps it from being named after the pad.
    const bool extended = (modifiers & 0x08) || (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
    text += GetKeyNameString(vk, extended);
  }
  if (options & kShortcutBracketed) text += ')';
  return text;
}

void CommandShortcutText(std::int32_t commandId, char* buffer, int capacity, int options) {
  if (!buffer || capacity <= 0) return;
  // Emptied first, so that each early return below leaves a valid empty string.
  buffer[0] = 0;
  const int row = FindCommandRow(commandId);
  if (row < 0) return;
  const HotKeyCode code = EffectiveShortcut(row, 0);
  if (code == 0 || (CommandTable()[static_cast<std::size_t>(row)].windowMask & kCommandNoShortcutText))
    return;
  const std::string text = ShortcutKeyText(code, options);
  // One byte is kept for the nul: a capacity of 64 holds at most 63 bytes of text.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
}

void AppendCommandShortcut(std::int32_t commandId, std::string& text) {
  char shortcut[64];
  CommandShortcutText(commandId, shortcut, sizeof shortcut, kShortcutBracketed);
  if (shortcut[0]) text += std::string(" ") + shortcut;
}

// Clears the button image references as well as restoring the keys. The settings sections hold
// only keys that differ from their defaults and images that are set, so reading a file restores
// the saved state in full only over a table reset this way.
void ResetShortcutsToDefaults() {
  for (CommandDef& row : CommandTable()) {
    row.key1 = row.defaultKey1;
    row.key2 = row.defaultKey2;
    row.image = -1;
  }
}

void SetUserBitmapCountSource(std::function<int()> source) { UserBitmapCount() = std::move(source); }

// An image is -1 for none, a row index below kUserBitmapBase, or kUserBitmapBase plus a bitmap
// number. With 3 bitmaps, base + 2 stays and base + 3 becomes -1. While no count source is
// installed the count is 0 and every user bitmap reference of a saved row is dropped, so install
// the source before calling this.
void ValidateButtonImages() {
  const int count = UserBitmapCount() ? UserBitmapCount()() : 0;
  for (CommandDef& row : CommandTable()) {
    if (!Saved(row) || row.image == -1) continue;
    if (row.image < 0 || (row.image >= kUserBitmapBase && row.image - kUserBitmapBase >= count))
      row.image = -1;
  }
}

void BuildAcceleratorTable(std::uint32_t mask, AcceleratorTable& table) {
  // Without memory for the new table the window kind keeps its old one.
  std::shared_ptr<std::vector<AcceleratorEntry>> entries;
  try {
    entries = std::make_shared<std::vector<AcceleratorEntry>>();
    // Two entries per row is the most the loop can add, so push_back never allocates and cannot
    // throw outside this try block.
    entries->reserve(2 * CommandTable().size());
  } catch (const std::bad_alloc&) {
    return;
  }
  const std::vector<CommandDef>& rows = CommandTable();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Masking with kCommandWindowKinds keeps the other bits of windowMask, which are flags, from
    // selecting a row.
    if (!(rows[i].windowMask & mask & kCommandWindowKinds)) continue;
    for (int slot = 0; slot < 2; ++slot) {
      const HotKeyCode code = EffectiveShortcut(static_cast<int>(i), slot);
      if (code == 0) continue;
      AcceleratorEntry e;
      // Only Shift, Ctrl and Alt are carried over; the extended bit has no counterpart among these
      // flags.
      e.flags = kAccelVirtualKey;
      if (code & kHotKeyShift) e.flags |= kAccelShift;
      if (code & kHotKeyControl) e.flags |= kAccelControl;
      if (code & kHotKeyAlt) e.flags |= kAccelAlt;
      e.key = code & 0xFF;
      e.command = static_cast<std::uint32_t>(rows[i].id);
      entries->push_back(e);
    }
  }
  // The old table is replaced only once the new one is complete.
  table = std::move(entries);
}

void RebuildAccelerators() {
  for (int i = 0; i < kAcceleratorTableCount; ++i)
    BuildAcceleratorTable(kAcceleratorMasks[static_cast<std::size_t>(i)],
                          Tables()[static_cast<std::size_t>(i)]);
}

// The caller shares ownership, so a table it still holds stays valid and unchanged when a rebuild
// puts a new one in its place.
AcceleratorTable AcceleratorTableAt(int index) {
  if (index < 0 || index >= kAcceleratorTableCount) return nullptr;
  return Tables()[static_cast<std::size_t>(index)];
}

void SetMainMenuSource(std::function<MenuModel*()> source) { MainMenu() = std::move(source); }

// A null menu stands for the main menu. Popups are handled by recursion and keep their own text;
// only items with a command in the table are rewritten.
void UpdateMenuShortcuts(MenuModel* menu) {
  if (!menu && MainMenu()) menu = MainMenu()();
  if (!menu) return;
  for (MenuItem& item : menu->items) {
    if (item.popup) {
      UpdateMenuShortcuts(item.popup.get());
      continue;
    }
    if (item.id == 0) continue;
    const int row = FindCommandRow(item.id);
    if (row < 0) continue;
    const HotKeyCode code = EffectiveShortcut(row, 0);
    std::string text = item.text.substr(0, 200);
    const std::size_t tab = text.find('\t');
    // With neither a shortcut to show nor an old one to remove, the item is left alone.
    if (code == 0 && tab == std::string::npos) continue;
    // Dropping everything from the tab on makes repeated calls harmless: "Open\tCtrl+O" becomes
    // "Open" before the current shortcut, if there is one, is added.
    if (tab != std::string::npos) text.resize(tab);
    if (code != 0) text += '\t' + ShortcutKeyText(code, 0);
    item.text = text;
  }
}

namespace {
// Searches depth first and builds the path on the way back, so the first match wins: "Exit" inside
// the popup "File" gives "File.Exit". Each part is cut to 100 bytes.
bool MenuPath(const MenuModel& menu, std::int32_t commandId, std::string& path) {
  for (const MenuItem& item : menu.items) {
    const std::string text = item.text.substr(0, 100);
    if (item.popup) {
      std::string inner;
      if (MenuPath(*item.popup, commandId, inner)) {
        path = inner.empty() ? text : text + "." + inner;
        return true;
      }
    } else if (item.id == commandId) {
      path = text;
      return true;
    }
  }
  return false;
}
}  // namespace

// Returns 1 for a found command even when the buffer is null or too short for the whole path, so
// it also serves as a plain test. When nothing is found the buffer is not touched.
int FindMenuItemPath(const MenuModel& menu, std::int32_t commandId, char* buffer, int size) {
  std::string path;
  if (!MenuPath(menu, commandId, path)) return 0;
  if (buffer && size > 0) {
    const std::size_t n = std::min(path.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
  }
  return 1;
}

namespace {
ButtonImageSources& ImageSources() {
  static ButtonImageSources sources;
  return sources;
}
}  // namespace

void SetButtonImageSources(ButtonImageSources sources) { ImageSources() = std::move(sources); }

int MakeButtonImage(ButtonImage& image, int index, bool follow) {
  image.fill(0);
  // Done before the split below because the reference may lead to a user bitmap. Only one step is
  // followed: if row 5 refers to row 12, row 12's built-in image is drawn even if that row has a
  // reference of its own.
  if (follow && index < kUserBitmapBase) {
    const CommandDef* r = Row(index);
    if (r && r->image != -1) index = r->image;
  }
  const ButtonImageSources& sources = ImageSources();
  if (index >= kUserBitmapBase) {
    if (sources.userBitmap && sources.userBitmap(index - kUserBitmapBase, image)) return 1;
    image.fill(0);
    return 0;
  }
  const CommandDef* r = Row(index);
  if (!r) return 0;
  bool drawn = false;
  if (IsComponentButton(r->id))
    drawn = sources.componentButton && sources.componentButton(r->id - kFirstComponentButton, image);
  else if (r->bitmapId != 0)
    drawn = sources.commandBitmap && sources.commandBitmap(index, image);
  // A source that reports failure may already have written pixels, so they are wiped.
  if (!drawn) image.fill(0);
  return drawn ? 1 : 0;
}

// Tells from the row alone whether an image is assigned; MakeButtonImage can still return 0 when
// the source is absent or fails.
bool CommandHasImage(int row) {
  const CommandDef* r = Row(row);
  return r && (r->image != -1 || IsComponentButton(r->id) || r->bitmapId != 0);
}

// A component button that refers to another row's image gives false, while one with no reference
// or with a user bitmap gives true. For other rows any reference gives true.
bool DrawsOwnButtonImage(int row) {
  const CommandDef* r = Row(row);
  if (!r) return false;
  if (IsComponentButton(r->id)) return r->image == -1 || r->image >= kUserBitmapBase;
  return r->image != -1;
}

int RepeatAndExitShareShortcut() {
  const int exit = FindCommandRow(kCmdExitAnalysis), repeat = FindCommandRow(kCmdRepeat);
  const CommandDef* a = Row(exit);
  const CommandDef* b = Row(repeat);
  // Both commands need a first key; otherwise the answer is 0 without looking at the second keys.
  if (!a || !b || a->key1 == 0 || b->key1 == 0) return 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (a->Key(i) != 0 && a->Key(i) == b->Key(j)) return 1;
  // All four pairs of slots were compared, and empty slots never count as equal.
  return 0;
}

int SettingsShortcutsSection(CProfileFile& file) {
  std::vector<CommandDef>& rows = CommandTable();
  if (file.mode == 1) {
    for (const CommandDef& row : rows) {
      if (!Saved(row)) continue;
      for (int slot = 0; slot < 2; ++slot) {
        // Only changes are stored. A shortcut the user removed differs from its default, so it is
        // written as 0, and the reader accepts 0 as a code.
        if (row.Key(slot) == row.DefaultKey(slot)) continue;
        // The text after the semicolon is for people reading the file; the number alone is read
        // back, since strtol stops at the blank before it.
        file.Printf("%s%s=%d ; %s\n", row.keyword, slot == 1 ? ".2" : "", row.Key(slot),
                    ShortcutKeyText(row.Key(slot), 0).c_str());
      }
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    std::string name = std::strcmp(key, "PEPLACE") == 0 ? "REPLACE" : key;
    int slot = 0;
    // The suffix selects the second slot. A key that is just ".2" keeps its text, as stripping it
    // would leave an empty name.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".2") == 0) {
      slot = 1;
      name.resize(name.size() - 2);
    }
    const int row = RowByKeyName(name.c_str());
    if (row < 0) continue;
    // A code is 16 bits; anything else in the file is not one of ours.
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a leftover error would reject a valid
    // line.
    errno = 0;
    const long code = std::strtol(value, &end, 10);
    if (end == value || errno != 0 || code < 0 || code > 0xFFFF) continue;
    rows[static_cast<std::size_t>(row)].Key(slot) = static_cast<std::int32_t>(code);
  }
  return file.status;
}

int SettingsUserBitmapsSection(CProfileFile& file) {
  std::vector<CommandDef>& rows = CommandTable();
  if (file.mode == 1) {
    for (const CommandDef& row : rows) {
      if (!Saved(row) || row.image == -1) continue;
      // A reference to another row is stored by keyword, not by index, so it survives a change in
      // the order of the command table. User bitmaps are stored as plain numbers counted from 0.
      if (row.image < kUserBitmapBase) {
        const CommandDef* target = Row(row.image);
        if (target) file.Printf("%s=%s\n", row.keyword, target->keyword);
      } else {
        file.Printf("%s=%d\n", row.keyword, row.image - kUserBitmapBase);
      }
    }
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    const int row = RowByKeyName(key);
    if (row < 0) continue;
    CommandDef& r = rows[static_cast<std::size_t>(row)];
    if (value[0] >= '0' && value[0] <= '9') {
      // Bounded so that adding the base cannot overflow; a number past the
      // bitmaps there are is reset by ValidateButtonImages.
      char* end = nullptr;
      errno = 0;
      const long n = std::strtol(value, &end, 10);
      if (errno == 0 && n <= 0x7FFFFFFF - kUserBitmapBase) r.image = static_cast<int>(n) + kUserBitmapBase;
    }
    // Tried for values that start with a digit too, so a keyword of that form takes precedence
    // over the number just read.
    const int target = RowByKeyName(value);
    if (target >= 0) r.image = target;
  }
  return file.status;
}

}  // namespace orvx
