/*
 * Holds the side panel's settings and tab table, fits tab captions into a given width, and reads
 * and writes the "Panels" and "ComponentSearch" sections. The settings and the table are function
 * statics shared by all callers. PanelsSection reaches the bar itself only through the host's
 * callbacks, so it also works with no bar. RegisterPanelSettings ties each section name to its
 * handler and to a function that restores the defaults, including the "Tabs" section handled
 * elsewhere.
 */
#include "shell/bars/side_panels.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "circuit/component_search.h"
#include "core/profile/value_encodings.h"
#include "core/resources/resource_texts.h"
#include "shell/bars/document_tabs.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

PanelSectionHost& SectionHost() {
  static PanelSectionHost host;
  return host;
}

constexpr const char* kSizeKeys[3] = {"sizeHorz", "sizeVert", "sizeFloat"};
// A name's index is the stored position, 0 for Left to 3 for Bottom, for both writing and reading.
// Reordering the names would change what a saved position means.
constexpr const char* kPositionNames[4] = {"Left", "Right", "Top", "Bottom"};
constexpr const char* kSearchFieldNames[5] = {"Name", "Shape", "Definition", "Memo", "All"};
constexpr std::size_t kWorkCaptionChars = 40;

}  // namespace

// Row order is also the order of tabFlags, so a row moved here would take over another tab's flag.
std::array<PanelTabRow, 4>& PanelTabTable() {
  static std::array<PanelTabRow, 4> table{PanelTabRow{2041, "Browse", kPanelBrowse, "Browse"},
                                          PanelTabRow{2051, "Search", kPanelSearch, "Search"},
                                          PanelTabRow{2045, "Favorites", kPanelFavorites, "Favorites"},
                                          PanelTabRow{2039, "Model", kPanelModel, "Model"}};
  return table;
}

void LoadPanelCaptions() {
  for (PanelTabRow& row : PanelTabTable()) {
    char buffer[201] = {};
    LoadResString(buffer, sizeof buffer, row.captionId);
    // An empty result keeps the built-in caption. Only the caption changes; the key that names the
    // row in the settings file stays fixed whatever text is loaded.
    if (*buffer) row.caption = buffer;
  }
}

PanelSettings& GetPanelSettings() {
  static PanelSettings settings;
  return settings;
}

void SetPanelDefaults() { GetPanelSettings() = PanelSettings{}; }

// Gives a pointer into the shared settings, so writing through it changes what is saved next. A
// kind without a splitter gives null.
int* PanelSplitterSetting(int kind) {
  PanelSettings& s = GetPanelSettings();
  if (kind == kPanelBrowse) return &s.browseSplitter;
  if (kind == kPanelSearch) return &s.searchSplitter;
  if (kind == kPanelFavorites) return &s.favoritesSplitter;
  return nullptr;
}

int PanelSplitterHeight(int kind) {
  int* height = PanelSplitterSetting(kind);
  if (!height) return kDefaultSplitterHeight;
  // Repairs the stored value as well as the result, so a zero or negative height read from a file
  // is replaced by the default at first use.
  if (*height <= 0) *height = kDefaultSplitterHeight;
  return *height;
}

bool PanelTabWanted(int row, bool modelDocumentOpen) {
  // The range test comes first because row is then used as an index.
  if (row < 0 || row >= 4 || !GetPanelSettings().tabFlags[static_cast<std::size_t>(row)]) return false;
  return PanelTabTable()[static_cast<std::size_t>(row)].kind != kPanelModel || modelDocumentOpen;
}

unsigned PanelTabStyle(int position) {
  switch (position) {
    case kPanelTabsLeft:
      return 0x280;
    case kPanelTabsRight:
      return 0x282;
    case kPanelTabsBottom:
      return 2;
    default:
      return 0;
  }
}

int PanelTabFontEscapement(int position) {
  return position == kPanelTabsLeft ? 900 : position == kPanelTabsRight ? 2700 : 0;
}

// Shortens the widest caption a little at a time until all tabs fit, so short captions stay whole
// as long as possible. If even empty labels do not fit, it settles for a fixed width per tab.
// textWidth must give 0 for an empty label, since that is what takes a used-up label out of the
// choice and ends the loop.
PanelTabFit FitPanelTabCaptions(const std::vector<std::string>& captions, int width,
                                const std::function<int(const std::string&)>& textWidth,
                                const std::function<int(const std::string&)>& tabWidth) {
  PanelTabFit fit;
  for (const std::string& caption : captions) fit.labels.push_back(caption.substr(0, kWorkCaptionChars));
  // Leaving here also keeps the division by the number of labels below from dividing by zero.
  if (fit.labels.empty()) return fit;
  std::vector<bool> shortened(fit.labels.size(), false);
  for (;;) {
    int sum = 0, widest = -1, widestWidth = 0;
    for (std::size_t i = 0; i < fit.labels.size(); ++i) {
      const int w = textWidth(fit.labels[i]);
      // The strict comparison picks the first of equally wide labels.
      if (w > widestWidth) {
        widestWidth = w;
        widest = static_cast<int>(i);
      }
      sum += tabWidth(fit.labels[i]);
    }
    if (sum + 2 < width) return fit;
    if (widest < 0) {
      // Reached when no label has any width left. A width of 42 with four tabs gives 40 / 4 - 2 =
      // 8 for each.
      fit.fixedWidth = (width - 2) / static_cast<int>(fit.labels.size()) - 2;
      return fit;
    }
    std::string& label = fit.labels[static_cast<std::size_t>(widest)];
    const std::size_t n = label.size();
    // The first cut drops one character and adds the dots, so "Browse" becomes "Brows...". Later
    // cuts drop the dots and one more character, giving "Brow...", and at four characters or fewer
    // the label shrinks from its end until it is empty. The flag is needed because a fresh caption
    // has no dots to remove.
    if (!shortened[static_cast<std::size_t>(widest)]) {
      label = label.substr(0, n - 1) + "...";
      shortened[static_cast<std::size_t>(widest)] = true;
    } else if (n > 4) {
      label = label.substr(0, n - 4) + "...";
    } else {
      label.pop_back();
    }
  }
}

void SetPanelSectionHost(PanelSectionHost host) { SectionHost() = std::move(host); }

int PanelsSection(SettingsFileContext& file) {
  PanelSettings& s = GetPanelSettings();
  const PanelSectionHost& host = SectionHost();
  if (file.mode == 1) {
    const bool bar = host.barVisible != nullptr;
    // Runs before any value is written, so whatever the host puts into the shared settings here
    // gets into the file.
    if (bar && host.captureLayout) host.captureLayout();
    file.WriteYesNo("Show", bar ? host.barVisible() : s.show != 0);
    for (std::size_t row = 0; row < 4; ++row) file.WriteYesNo(PanelTabTable()[row].key, s.tabFlags[row] != 0);
    for (int i = 0; i < 3; ++i)
      file.WriteIntPair(kSizeKeys[i], s.sizes[static_cast<std::size_t>(i)].cx,
                        s.sizes[static_cast<std::size_t>(i)].cy);
    file.WriteInt("BrowseSplitter", s.browseSplitter);
    file.WriteInt("SearchSplitter", s.searchSplitter);
    file.WriteInt("FavoritesSplitter", s.favoritesSplitter);
    file.WriteBool("Single Expand", s.singleExpand != 0);
    // A position outside the table is written as an empty value, which matches no name on reading
    // and so changes nothing.
    const bool known = s.position >= 0 && s.position < 4;
    file.WriteValue("Buttons", known ? kPositionNames[s.position] : "");
    return file.status;
  }
  // The section inside a document's file is not the program's.
  if (file.documentContext) return file.SkipSection();
  // Entries go into a copy, and the shared settings are replaced in one step after the last entry.
  // Keys that are absent keep their present values.
  PanelSettings read = s;
  int show = s.show;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    int a = 0, b = 0;
    if (strcasecmp(key, "Show") == 0) {
      show = DecodeYesNo(value);
    } else if (strcasecmp(key, "Buttons") == 0) {
      for (int p = 0; p < 4; ++p)
        if (strcasecmp(value, kPositionNames[p]) == 0) read.position = p;
    } else if (strcasecmp(key, "BrowseSplitter") == 0 && std::sscanf(value, "%d", &a) == 1) {
      read.browseSplitter = a;
    } else if (strcasecmp(key, "SearchSplitter") == 0 && std::sscanf(value, "%d", &a) == 1) {
      read.searchSplitter = a;
    } else if (strcasecmp(key, "FavoritesSplitter") == 0 && std::sscanf(value, "%d", &a) == 1) {
      read.favoritesSplitter = a;
    } else if (strcasecmp(key, "Single Expand") == 0) {
      read.singleExpand = DecodeYesNo(value);
    } else {
      for (std::size_t row = 0; row < 4; ++row)
        if (strcasecmp(key, PanelTabTable()[row].key) == 0) read.tabFlags[row] = DecodeYesNo(value);
      // Both numbers must be readable for a size to change: "300,200" sets cx to 300 and cy to
      // 200, while "300" alone is ignored.
      for (std::size_t i = 0; i < 3; ++i)
        if (strcasecmp(key, kSizeKeys[i]) == 0 && std::sscanf(value, "%d,%d", &a, &b) == 2)
          read.sizes[i] = {a, b};
    }
  }
  read.show = show;
  s = read;
  // Must follow the assignment above, so that a host looking at the shared settings finds the new
  // sizes.
  if (host.applySizes) host.applySizes();
  return file.status;
}

int ComponentSearchSection(SettingsFileContext& file) {
  if (file.mode == 1) {
    file.WriteBool("Beginning_of_Line", GetBeginningOfLine());
    // Search fields are numbered from kSearchFieldName in the order of the name table, so the
    // difference is the index. A field outside the table is written as an empty value.
    const int field = GetComponentSearchField() - kSearchFieldName;
    file.WriteValue("Search_Field", field >= 0 && field < 5 ? kSearchFieldNames[field] : "");
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Beginning_of_Line") == 0) {
      SetBeginningOfLine(DecodeYesNo(value));
    } else if (strcasecmp(key, "Search_Field") == 0) {
      // The reverse of the mapping used for writing; a name not in the table leaves the current
      // field unchanged.
      for (int f = 0; f < 5; ++f)
        if (strcasecmp(value, kSearchFieldNames[f]) == 0) SetComponentSearchField(kSearchFieldName + f);
    }
  }
  return file.status;
}

void RegisterPanelSettings() {
  RegisterSettingsSection("Panels", PanelsSection, SetPanelDefaults);
  RegisterSettingsSection("Tabs", TabsSection, [] { GetDocumentTabSettings() = DocumentTabSettings{}; });
  // This section's values are kept behind setter functions and not in a settings struct, so its
  // defaults are set one by one.
  RegisterSettingsSection("ComponentSearch", ComponentSearchSection, [] {
    SetBeginningOfLine(false);
    SetComponentSearchField(kSearchFieldName);
  });
}

}  // namespace orvx
