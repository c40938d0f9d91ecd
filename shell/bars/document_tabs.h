// The document tab strip's rules without windows: its five settings with
// the "Tabs" section of the settings file, the label a document's tab
// shows, and which commands its context menu offers. The strip itself is
// the window layer's (desktop/windows/frame/document_tab_strip.h).
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class SettingsFileContext;

inline constexpr int kDocumentTabStripId = 18352;
inline constexpr int kTabsPosTop = 1736, kTabsPosBottom = 1737;
inline constexpr int kTabsStyleTabs = 1738, kTabsStyleButtons = 1739;
inline constexpr int kCmdCopyDocumentName = 17492;
inline constexpr int kDocumentTabBorder = 4;

struct DocumentTabSettings {
  bool show = true;
  bool showFullPaths = false;
  bool showIcons = false;
  int pos = kTabsPosBottom;
  int style = kTabsStyleTabs;
};
DocumentTabSettings& GetDocumentTabSettings();

int TabsSection(SettingsFileContext& file);

// The label of a document's tab: its path, for the windows whose names
// carry colon-separated parts (kinds 6, 7, 12 and 13) cut at the second
// colon; without full paths the file name of a file document, or for those
// four kinds the part after the first colon; the window's title when that
// leaves nothing; every "&" doubled so that it shows.
std::string DocumentTabLabel(const std::string& path, int kind, bool fileDocument, bool showFullPaths,
                             const std::string& windowTitle);

// The context menu's commands for a tab's document: Close and, for file
// documents, Save, unless the document is being shown in an analysis (or
// a modal dialog is open); Copy Name To Clipboard always.
std::vector<int> DocumentTabMenuCommands(bool fileDocument, bool analysisShownForIt, bool modalDialogOpen);

}  // namespace orvx
