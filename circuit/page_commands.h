// What the user does to the pages and sections of a schematic: add a page
// or a Macro section, delete pages (one from a tab bar, several through the
// Delete Page dialog) and sections, move them by dragging their tab, rename
// them, enable and disable them. Every structural change is one undo step
// (a snapshot of the document); questions, messages and dialogs go through
// the services, so all of it runs without a window.
#pragma once

#include <string>
#include <vector>

#include "core/commands/command_ids.h"

namespace orvx {

class CCirThread;

// Commands of the page and section bars and of the circuit view.
inline constexpr int kCmdAddInfoPage = 12202;
inline constexpr int kCmdRenameTab = 12208;
inline constexpr int kCmdTogglePage = 12209;
inline constexpr int kCmdToggleSection = 12210;
// A bar's tab list: 1000 + tab.
inline constexpr int kCmdTabListFirst = 1000;
inline constexpr int kCmdTabListLast = 1500;

// Messages.
inline constexpr int kMsgSectionNameUsed = 13514;
inline constexpr int kMsgPageNameUsed = 13515;
inline constexpr int kMsgCannotDeleteAllPages = 13553;
inline constexpr int kMsgDeletePageWithItems = 13555;
inline constexpr int kMsgDeleteSectionWithItems = 13558;

// Refresh after a deletion, a move or an enable toggle; after adding.
inline constexpr int kHintPagesChanged = 66616;
inline constexpr int kHintPageAdded = 1064;
// Names are cut to this many characters.
inline constexpr int kMaxTabNameLength = 40;
// Request flags of the two rename dialogs.
inline constexpr int kRenamePageFlags = 128;
inline constexpr int kRenameSectionFlags = 384;
inline constexpr int kRenameTemplate = 12208;
inline constexpr int kDeletePagesTemplate = 12207;

// Whether the page and section commands can act on the circuit now: a
// schematic document whose view shows the circuit itself.
bool PageCommandsAllowed(const CCirThread& circuit);

// "Macro %d" with the smallest number from 1 up no section carries.
std::string NewMacroSectionName(const CCirThread& circuit);

// The tab bar's delete of the pressed page (page bar) or section: a
// snapshot first, dropped again when the user declines. 1 deleted.
int DeleteTabFromBar(CCirThread& circuit, bool pageBar, int section, int tab);

// One entry of the Delete Page dialog.
struct DeletePageEntry {
  std::string text;  // "section:page" while several sections show, else "page"
  int section = 0;
  int page = 0;
};
// Every page that may be deleted, in section and page order: of sections
// with more than one page, except a section's only schematic page and its
// only Text page.
std::vector<DeletePageEntry> DeletePageEntries(const CCirThread& circuit);
// 0, or kMsgCannotDeleteAllPages when the chosen entries are all pages, all
// schematic pages or all Text pages of a section.
int CheckDeletePageChoice(const CCirThread& circuit, const std::vector<DeletePageEntry>& chosen);
// The Delete Page dialog: lists the entries, checks the choice and deletes
// the chosen pages (last first) as one undo step. The number deleted.
int RunDeletePagesCommand(CCirThread& circuit);

// Checks of a new name, by the rename rules: 0 when it may be stored, -1
// when nothing is to be done (empty or the same), else the message id.
int CheckPageName(const CCirThread& circuit, int section, int page, const std::string& name);
int CheckSectionName(const CCirThread& circuit, int section, const std::string& name);
// Stores a checked name (cut to 40 characters) as one undo step; 1 renamed,
// 0 not (a refused name reports its message and leaves no undo step).
int ApplyPageName(CCirThread& circuit, int section, int page, const std::string& name);
int ApplySectionName(CCirThread& circuit, int section, const std::string& name);
// The rename dialogs (template 12208): ask, check and store. 1 renamed.
int RenamePage(CCirThread& circuit, int section, int page);
int RenameSection(CCirThread& circuit, int section);

// Enable toggles: no undo step; the nodes are numbered again. 1 changed.
int TogglePageEnable(CCirThread& circuit, int section, int page);
int ToggleSectionEnable(CCirThread& circuit, int section);

// The refresh after a deletion: the document told, the panes laid out, the
// nodes numbered again and the view repainted.
void AfterPageEdit(CCirThread& circuit);

}  // namespace orvx
