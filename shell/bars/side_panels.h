// The side panels' rules without windows: the panel tab table (which tabs
// exist, in which order, under which captions), the panel settings with the
// "Panels" section of the settings file, the tab strip's style per
// position, how tab captions are shortened to fit a narrow bar, and the
// component search's settings section. The bar and its panels are the
// window layer's (desktop/windows/frame/side_panel_bar.h).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "shell/bars/sizing_bar_layout.h"

namespace orvx {

class SettingsFileContext;

// Panel kinds: one bit each, so that masks name several.
inline constexpr int kPanelBrowse = 1;
inline constexpr int kPanelSearch = 2;
inline constexpr int kPanelModel = 4;
inline constexpr int kPanelFavorites = 16;
// In a refresh mask: the document tab strip, not a panel.
inline constexpr int kPanelDocumentTabs = 0x20;
// The panels with a component preview.
inline constexpr int kPanelsWithPreview = 0x13;

inline constexpr int kPanelBarId = 18349;
inline constexpr unsigned kPanelBarStyle = 0x40002834;
inline constexpr int kPanelWindowId = 2343;
inline constexpr int kPanelSplitterId = 59648;
inline constexpr int kDefaultSplitterHeight = 180;
inline constexpr int kPreviewInitialWidth = 130;

struct PanelTabRow {
  int captionId;
  const char* key;  // settings key, also the tab's name
  int kind;
  std::string caption;  // loaded at start-up
};
// Browse, Search, Favorites, Model: the order of the tabs on the strip.
std::array<PanelTabRow, 4>& PanelTabTable();
// The captions from the string table (at most 200 characters each).
void LoadPanelCaptions();

// Tab positions.
enum PanelTabPosition { kPanelTabsLeft = 0, kPanelTabsRight = 1, kPanelTabsTop = 2, kPanelTabsBottom = 3 };

struct PanelSettings {
  int position = kPanelTabsTop;
  int show = 1;
  int singleExpand = 1;
  std::array<int, 4> tabFlags{1, 1, 1, 1};  // per row of the panel tab table
  // Preview heights of the browser, search and favourites panels.
  int browseSplitter = kDefaultSplitterHeight;
  int searchSplitter = kDefaultSplitterHeight;
  int favoritesSplitter = kDefaultSplitterHeight;
  // The bar docked horizontally, vertically and floating.
  std::array<BarSize, 3> sizes{BarSize{200, 200}, BarSize{200, 200}, BarSize{200, 200}};
};
PanelSettings& GetPanelSettings();
void SetPanelDefaults();
// The splitter height a panel of the kind is created with: its setting,
// where a stored value of 0 or less becomes 180 (and is kept so).
int PanelSplitterHeight(int kind);
int* PanelSplitterSetting(int kind);

// Whether the tab of the row is wanted: its flag set, and for the Model
// row only while a model-program document is open.
bool PanelTabWanted(int row, bool modelDocumentOpen);

// The tab control's style for a position: Left 0x280 (vertical,
// multi-line), Right 0x282, Top 0, Bottom 2; and the turn of the tab font
// in tenths of a degree (900 left, 2700 right, else 0).
unsigned PanelTabStyle(int position);
int PanelTabFontEscapement(int position);
inline constexpr unsigned kTabStyleVertical = 0x80;
inline constexpr unsigned kTabStyleFixedWidth = 0x400;

// Fitting captions onto a horizontal strip `width` pixels wide. `textWidth`
// measures a caption's text in the tab font, `tabWidth` gives the width of
// a tab showing it. The widest caption is shortened with "..." until the
// tabs fit with 2 pixels to spare; when no caption has any text left the
// tabs get one fixed width instead.
struct PanelTabFit {
  std::vector<std::string> labels;
  int fixedWidth = 0;  // 0: the tabs keep their own widths
};
PanelTabFit FitPanelTabCaptions(const std::vector<std::string>& captions, int width,
                                const std::function<int(const std::string&)>& textWidth,
                                const std::function<int(const std::string&)>& tabWidth);

// What the "Panels" section needs of the bar while one exists.
struct PanelSectionHost {
  std::function<bool()> barVisible;     // null or false: no bar
  std::function<void()> captureLayout;  // copies the bar's sizes into the settings
  std::function<void()> applySizes;     // copies the settings' sizes into the bar
};
void SetPanelSectionHost(PanelSectionHost host);
int PanelsSection(SettingsFileContext& file);

// The "ComponentSearch" section: "Beginning_of_Line" and "Search_Field".
int ComponentSearchSection(SettingsFileContext& file);

// Registers "Panels" and "ComponentSearch" (and "Tabs", document_tabs.h).
void RegisterPanelSettings();

}  // namespace orvx
