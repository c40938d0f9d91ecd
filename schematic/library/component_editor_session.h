// The component editor's life cycle and command rules without its window:
// the libraries it opens with, the enable rule of every command of its tool
// bar, the texts of its library tree, and the close sequence that saves,
// restores or drops each changed library. The window (the library windows
// layer) installs itself as the runner of the main window's command.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "schematic/library/component_editor_data.h"

namespace orvx {

inline constexpr int kNewComponentFilter = 10127;
inline constexpr int kLoadComponentFilter = 10128;
inline constexpr const char* kNewComponentBase = "new_";

// The editor's tool bar, 0 a separator.
inline constexpr std::array<int, 40> kCompEditorToolBar = {
    12341, 12340, 12338, 12350, 12339, 12304, 12313, 0,     12347, 12348, 12355, 0,     12300, 12301,
    12302, 0,     12335, 0,     12314, 12315, 12351, 12303, 0,     12374, 0,     12352, 12353, 0,
    12411, 0,     12334, 12333, 0,     12349, 0,     12354, 0,     12342, 0,     9};

// The library save dialog's versions an older release reads: component
// libraries ("OV9" ... "OV6") or shape libraries ("OV10" ... "OV6"), each
// with the file version written; and the version last chosen for each.
inline constexpr int kCompSaveTemplate = 3136;
inline constexpr int kShapeSaveTemplate = 12128;
inline constexpr int kCompSaveNameEdit = 116;
inline constexpr int kCompSaveVersionCombo = 1555;
inline constexpr int kCompSaveBrowse = 1363;
struct LibrarySaveVersion {
  const char* text;
  std::uint32_t version;
};
inline constexpr std::array<LibrarySaveVersion, 4> kComponentSaveVersions = {
    {{"OV9", 0x90000}, {"OV8", 0x80001}, {"OV7", 0x70000}, {"OV6", 15}}};
inline constexpr std::array<LibrarySaveVersion, 5> kShapeSaveVersions = {
    {{"OV10", 0xa0001}, {"OV9", 14}, {"OV8", 13}, {"OV7", 11}, {"OV6", 10}}};
// `mode` is the file dialog's filter id: kNewComponentFilter for component
// libraries, any other for shape libraries.
std::uint32_t& LastSaveVersion(int mode);

// Whether the editor's command can act on the editor's selection now.
bool CompEditorCommandEnabled(const ComponentEditorData& editor, int command);

// The text of a tree row: a group "<name> (<count>)" with " (Read Only)"
// for the root of a library that cannot be written; a definition its name,
// "<name> [Needs Work]" without its shape, "<name> [<memo>]" for the memo
// that asks to check the shape.
std::string LibraryTreeItemLabel(const ComponentGroup* group, const ComponentDef* def);
inline constexpr const char* kCheckShapeMemo = "Should check for right shape";

// The library the editor opens when none is loaded: "standard.cmp" of the
// data root.
inline constexpr const char* kStandardLibraryName = "standard.cmp";
std::string EditorStartLibraryFileName();

// As the editor opens: with no library loaded, "standard.cmp" of the data
// root is opened (made when missing); every root is named by its file,
// the file name as it opened is kept, nothing counts as changed, and the
// first library is selected.
void BeginComponentEditorSession(ComponentEditorData& editor);

// The duplicate names the close warns of: a name twice in one library
// (case ignored), a name of one library also in a later one; ten lines at
// most, then "..." and the total.
std::vector<std::string> DuplicateComponentLines();
inline constexpr const char* kDuplicateCaption = "Warning found duplicate components";
inline constexpr int kMaxDuplicateLines = 10;

// The information window's text for a group: a library's root tells its
// file (size in bytes, modification time as ctime gives it, without the line
// end), another group its name; both the number of definitions.
std::string GroupInfoText(const ComponentGroup& group);

// Clears the palette numbers (flags bits 0 to 3) of the definitions of the
// libraries that can be written; each library changed is marked. Whether
// any changed.
bool ClearPalettes();
inline constexpr int kMsgClearPalettes = 13090;

// Marks (flags bit 15) the definitions of the parts placed in open
// circuits, which the editor may then neither delete nor drop; clears it.
void MarkComponentsInUse();
void ClearComponentsInUse();

// One line of the save list at close.
struct EditorSaveEntry {
  ComponentLibrary* library = nullptr;
  std::string fileName;
  bool save = true;
};
// The libraries with a file name that changed and can be written, in order.
std::vector<EditorSaveEntry> ChangedLibraries();
// The close after the save list was answered: a ticked library is saved in
// the current version, an unticked one read again from the file it opened
// with, and a library without a file name (new, or removed) is dropped.
// 0, or the first save error (reported).
int FinishComponentEditorSession(ComponentEditorData& editor, const std::vector<EditorSaveEntry>& entries);

// The main window's Component Editor command: the installed window runs
// modally; without one nothing opens.
using ComponentEditorRunner = void (*)();
void SetComponentEditorRunner(ComponentEditorRunner runner);  // null: none
bool HasComponentEditorRunner();
void RunComponentEditor();
bool IsComponentEditorOpen();

}  // namespace orvx
