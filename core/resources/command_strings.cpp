// Texts of the commands of the program's command table. Ids are command ids;
// a row here is the menu text and the prompt ("status text\ntool tip").
#include "core/resources/command_strings.h"

#include <algorithm>
#include <iterator>

namespace orvx {
namespace {

struct CommandStringEntry {
  int id;
  const char* menu;
  const char* prompt;
};

// Sorted by id.
constexpr CommandStringEntry kCommandStrings[] = {
    {11400, "&New...", "Creates a new document\nNew"},
    {12411, "&Find Component...", "Finds a component of the active schematic\nFind Component"},
    {12506, "&Revert", "Reads the active document again from its file, dropping the changes\nRevert"},
    {16068, "&Run", "Starts the analysis\nRun"},
    {16069, "S&top", "Stops the analysis\nStop"},
    {16071, "&Limits...", "Opens the analysis limits\nLimits"},
    {17622, "&Transient...", "Starts a transient analysis of the active circuit\nTransient"},
    {17623, "&AC...", "Starts an AC analysis of the active circuit\nAC"},
    {17624, "&DC...", "Starts a DC analysis of the active circuit\nDC"},
    {18650, "Close A&ll", "Closes every document window, asking to save changes\nClose All"},
    {57601, "&Open...", "Opens an existing document\nOpen"},
    {57602, "&Close", "Closes the active document window\nClose"},
    {57603, "&Save", "Saves the active document\nSave"},
    {57604, "Save &As...", "Saves the active document under a new name\nSave As"},
    {57632, "&Delete", "Deletes the selection\nDelete"},
    {57634, "&Copy", "Copies the selection to the clipboard\nCopy"},
    {57635, "Cu&t", "Moves the selection to the clipboard\nCut"},
    {57637, "&Paste", "Inserts the clipboard's contents\nPaste"},
    {57642, "Select &All", "Selects everything on the page\nSelect All"},
    {57643, "&Undo", "Takes back the last change\nUndo"},
    {57644, "&Redo", "Makes the change taken back again\nRedo"},
};

constexpr bool SortedById() {
  for (std::size_t i = 1; i < std::size(kCommandStrings); ++i)
    if (kCommandStrings[i - 1].id >= kCommandStrings[i].id) return false;
  return true;
}
static_assert(SortedById(), "keep the command texts sorted by id, one row per id");

const CommandStringEntry* Find(int id) {
  auto it = std::lower_bound(std::begin(kCommandStrings), std::end(kCommandStrings), id,
                             [](const CommandStringEntry& e, int key) { return e.id < key; });
  return it == std::end(kCommandStrings) || it->id != id ? nullptr : it;
}

}  // namespace

std::string_view CommandMenuString(int commandId) {
  const CommandStringEntry* e = Find(commandId);
  return e ? e->menu : std::string_view();
}

std::string_view CommandPromptString(int commandId) {
  const CommandStringEntry* e = Find(commandId);
  return e ? e->prompt : std::string_view();
}

}  // namespace orvx
