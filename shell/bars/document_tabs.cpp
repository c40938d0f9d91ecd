/*
 * Keeps the tab settings in one shared object and works out tab labels and menu commands from
 * plain arguments. TabsSection writes that object when the context's mode is 1 and otherwise fills
 * it from the entries it meets, so a setting without an entry keeps its present value.
 * DocumentTabLabel does not look at the shared settings: its caller passes the full-path choice
 * in.
 */
#include "shell/bars/document_tabs.h"

#include <strings.h>

#include "core/commands/command_ids.h"
#include "core/profile/value_encodings.h"
#include "shell/settings/settings_file.h"

namespace orvx {

DocumentTabSettings& GetDocumentTabSettings() {
  static DocumentTabSettings settings;
  return settings;
}

namespace {

bool CarriesColonParts(int kind) { return kind == 6 || kind == 7 || kind == 12 || kind == 13; }

}  // namespace

int TabsSection(SettingsFileContext& file) {
  DocumentTabSettings& s = GetDocumentTabSettings();
  if (file.mode == 1) {
    file.WriteYesNo("Show", s.show);
    file.WriteYesNo("Show Full Paths", s.showFullPaths);
    file.WriteYesNo("Show Icons", s.showIcons);
    // A position that is neither constant is written as an empty value, which matches no name on
    // reading and so leaves the position alone. Style works the same way.
    file.WriteValue("Pos", s.pos == kTabsPosTop ? "Top" : s.pos == kTabsPosBottom ? "Bottom" : "");
    file.WriteValue("Style", s.style == kTabsStyleTabs      ? "Tabs"
                             : s.style == kTabsStyleButtons ? "Buttons"
                                                            : "");
    return file.status;
  }
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (!key || !value) continue;
    if (strcasecmp(key, "Show") == 0) {
      s.show = DecodeYesNo(value);
    } else if (strcasecmp(key, "Show Full Paths") == 0) {
      s.showFullPaths = DecodeYesNo(value);
    } else if (strcasecmp(key, "Show Icons") == 0) {
      s.showIcons = DecodeYesNo(value);
    } else if (strcasecmp(key, "Pos") == 0) {
      if (strcasecmp(value, "Top") == 0) s.pos = kTabsPosTop;
      if (strcasecmp(value, "Bottom") == 0) s.pos = kTabsPosBottom;
    } else if (strcasecmp(key, "Style") == 0) {
      if (strcasecmp(value, "Tabs") == 0) s.style = kTabsStyleTabs;
      if (strcasecmp(value, "Buttons") == 0) s.style = kTabsStyleButtons;
    }
  }
  return file.status;
}

std::string DocumentTabLabel(const std::string& path, int kind, bool fileDocument, bool showFullPaths,
                             const std::string& windowTitle) {
  std::string label = path;
  if (CarriesColonParts(kind)) {
    const std::size_t first = label.find(':');
    // With no first colon, second is also npos and nothing is cut. "a:b:c" is cut to "a:b" here,
    // and without full paths to "b" below.
    const std::size_t second = first == std::string::npos ? first : label.find(':', first + 1);
    if (second != std::string::npos) label.resize(second);
  }
  if (!showFullPaths) {
    if (fileDocument) {
      const std::size_t slash = label.find_last_of("/\\");
      if (slash != std::string::npos) label.erase(0, slash + 1);
    } else if (CarriesColonParts(kind)) {
      const std::size_t colon = label.find(':');
      if (colon != std::string::npos) label.erase(0, colon + 1);
    }
  }
  // A file path that ends in a slash has nothing after it, so the title stands in.
  if (label.empty()) label = windowTitle;
  std::string shown;
  // Doubling comes last so that it covers the window title too: "R&D" becomes "R&&D".
  for (char c : label) {
    shown += c;
    if (c == '&') shown += '&';
  }
  return shown;
}

std::vector<int> DocumentTabMenuCommands(bool fileDocument, bool analysisShownForIt, bool modalDialogOpen) {
  std::vector<int> commands;
  if (!analysisShownForIt && !modalDialogOpen) {
    commands.push_back(kCmdFileClose);
    if (fileDocument) commands.push_back(kCmdFileSave);
  }
  commands.push_back(kCmdCopyDocumentName);
  return commands;
}

}  // namespace orvx
