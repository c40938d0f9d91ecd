// Tool-button entries and the default button tables of the tool bars: one
// table per tool-bar kind (the document kind of the window carrying the bar),
// and the main window's list of main tool-bar entries. Which buttons show by
// default depends on the screen-width class.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvx {

struct ToolButtonEntry {
  std::int32_t commandId = 0;  // 0: a separator
  std::int32_t shown = 0;      // shown flag (at first: shown by default)
  std::int32_t group = -1;     // the command's group, -1 without a row
  std::int32_t row = -1;       // command-table row, -1 when none
};

// A kind's entries, their count and the kind's setting word (whether the
// default visibility by width applies to its bar).
struct ToolBarIdInfo {
  ToolButtonEntry* entries = nullptr;
  int count = 0;
  int* setting = nullptr;
};

// The default ids of kind (kinds 1-7 and 9-13; empty for any other).
std::span<const std::int32_t> DefaultToolBarIds(int kind);
// The kind's table; all null for a kind without one (8, the thumbnail plot).
ToolBarIdInfo ToolBarIdTable(int kind);
// Fills the kind's table from ids: row, group and the default shown flag.
void FillToolBarIds(int kind, std::span<const std::int32_t> ids);
// Fills every kind's table (start-up, display change, demonstration start).
void SetupToolBarIDS();

// Width classes by screen width: 0x10 below 1024, 0x30 up to 1279, 0x70 up
// to 1599, 0xF0 up to 1919, 0x1F0 from 1920.
int ScreenWidthClass(int screenWidth);
// The class of the current screen (the first monitor; 0x10 when unknown).
int CurrentScreenWidthClass();
// Default visibility of an entry on a bar of kind; without apply always 1.
int IsButtonDefaultShown(const ToolButtonEntry& entry, int kind, bool apply, int widthClass);
// Applies the default visibility to entries at the current width class; with
// component names, component buttons whose name is empty are not shown.
void SetDefaultShownFlags(int kind, ToolButtonEntry* entries, int count, bool apply,
                          const std::string* componentNames);

// The main window's entries: one per command row on a main tool bar, in
// table order, shown 0 until the defaults or the settings set it.
std::vector<ToolButtonEntry>& MainEntries();
// Rebuilds MainEntries from the command table; 15002 without memory.
int BuildMainEntryList();

}  // namespace orvx
