// The nine component palettes of the main window, as far as they are not
// widgets: which components a palette lists, the sizes of its list and
// combo forms, its menu command's text and state, putting the palettes
// away for a run or a demonstration and bringing exactly those back, and
// moving a floating palette back onto the work area when it has left it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/services/services.h"

namespace orvx {

struct ComponentDef;

inline constexpr int kPaletteCount = 9;
inline constexpr int kPaletteBarIdFirst = 14950;  // + index
inline constexpr int kPaletteComboId = 100;
inline constexpr int kPaletteListId = 101;
inline constexpr int kPalettePromptString = 17927;
inline constexpr std::size_t kPaletteTitleChars = 100;
inline constexpr int kHideForRun = 0;
inline constexpr int kHideForDemo = 1;

struct PaletteSize {
  int cx = 0, cy = 0;
};
struct PaletteSizes {
  PaletteSize listSize, listBarSize, listImageSize;
  int comboWidth = 0, comboDropHeight = 0;
  PaletteSize comboBarSize, comboImageSize;
};
// widest: the widest item name in pixels (0 none); itemHeight: the list's
// item height; count: the items; workAreaHeight and scrollWidth: of the screen.
PaletteSizes ComputePaletteSizes(int widest, int itemHeight, int count, int workAreaHeight, int scrollWidth);

// The components of every loaded library assigned to palette n (1..9), in
// library order.
std::vector<ComponentDef*> PaletteComponents(int paletteNumber);

// The state of one palette the hide, restore and menu rules work on.
struct PaletteState {
  bool hasWindow = false;
  bool visible = false;
  bool floating = false;
  bool controlsEnabled = true;
  bool shownFlag = false;  // the remembered shown flag the settings keep
  std::array<int, 2> hiddenBy{};
  std::string title;
  int itemCount = 0;
};
// Hide: every visible palette is marked for the reason, its controls
// disabled and, when it floats, hidden (docked ones stay, greyed).
void HideComponentPalettes(int reason, std::array<PaletteState, kPaletteCount>& palettes);
// Restore: exactly the palettes marked for the reason come back.
void RestoreComponentPalettes(int reason, std::array<PaletteState, kPaletteCount>& palettes);

// The menu command of palette n = id - 17540: its text "&%d:%s" with the
// shortcut, whether it is checked and enabled.
struct PaletteCommandState {
  std::string text;
  bool checked = false;
  bool enabled = false;
};
PaletteCommandState PaletteCommandUpdate(int commandId, const PaletteState& palette, bool analysisOpen);

// Where a first start floats the palettes around the document area: 1 at
// its top left, 2 at the top right (left of the scroll bar), 3 below 2 and
// 4 below 1 (above the scroll bar and a caption), 5 to 9 in a row along
// the top after palette 1, 8 pixels apart. sizes: each palette's size.
struct PalettePoint {
  int x = 0, y = 0;
};
std::array<PalettePoint, kPaletteCount> FirstStartPalettePlaces(const ScreenRect& area,
                                                                const std::array<PaletteSize, kPaletteCount>& sizes,
                                                                int vScrollWidth, int hScrollHeight,
                                                                int captionHeight);

// A floating frame wholly off the work area is shifted back to its edge
// (left, right, bottom, top in that order); true when it moved. A frame
// that overlaps the work area at all stays.
bool KeepRectOnWorkArea(ScreenRect& frame, const ScreenRect& work);

}  // namespace orvx
