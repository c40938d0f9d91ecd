// What a drop in the component editor's tree does to the libraries: a
// definition or a whole group moved or copied within one library or into
// another, or a library moved to another place in the array; and the sort
// command that gathers a group's definitions in name order. The drag
// tracking belongs to the window; it calls these when the mouse is released.
#pragma once

#include "circuit/component_library.h"
#include "schematic/library/component_editor_data.h"

namespace orvx {

// A tree item: a group (a library's root included) or a definition.
struct TreeItemRef {
  ComponentGroup* group = nullptr;
  ComponentDef* component = nullptr;
  bool Empty() const { return !group && !component; }
};

// Drops `dragged` onto `target`: copy while Ctrl was held, into (1) the
// target group or beside (0) the target. The undo snapshots are dropped
// first. Whether the libraries changed; the new selection goes to the
// editor's currentGroup and currentComp. Refused drops change nothing.
bool MoveOrCopyTreeItem(ComponentEditorData& editor, TreeItemRef dragged, TreeItemRef target, bool copy,
                        bool into);

// A deep copy of `source` (used mark cleared) in the library of the target
// definition (or of the target group), right before the target definition
// or at the front of the list, in the target's group; the library is marked
// modified. Null after reporting 15002 when memory runs out.
ComponentDef* CopyComponentTo(ComponentEditorData& editor, const ComponentDef& source,
                              const ComponentDef* targetDef, ComponentGroup* targetGroup);

// A copy of group `source` with fresh ids and copies of its definitions (at
// the end of the target library's list): the first subgroup of `target`
// (into) or right before it. Null when no slot can be made (the editor is
// closed; nothing stays of the copy).
ComponentGroup* CopyGroupTo(ComponentEditorData& editor, ComponentGroup* target, const ComponentGroup* source,
                            bool into);

// The sort command's choices, kept for the run.
inline constexpr int kSortDialogTemplate = 13059;
inline constexpr int kSortIgnoreCase = 13060;
inline constexpr int kSortNatural = 13061;
inline constexpr int kSortThisGroup = 13062;
inline constexpr int kSortSubgroups = 13063;
inline constexpr int kSortComponentsCheck = 13064;
inline constexpr int kSortGroupsCheck = 13065;
inline constexpr const char* kSortPositionStore = "CompEditSort";

struct CompSortSettings {
  int order = kSortNatural;
  int scope = kSortSubgroups;
  bool components = true;
  bool groups = true;
};
CompSortSettings& SortSettings();

// The sort dialog on the settings; true for OK (the settings then hold the
// choices). The headless default accepts them as they stand.
using SortDialogRunner = bool (*)(CompSortSettings& settings);
void SetSortDialogRunner(SortDialogRunner runner);  // null: the default
// Runs the sort dialog (when installed) on a copy of the settings; false for Cancel.
bool AskSortSettings(CompSortSettings& chosen);

// Runs the dialog, then sorts the definitions of the selected group (or of
// the current definition's group), with its subgroups when so chosen, and
// those groups' subgroups by name. Whether anything was sorted.
bool SortComponents(ComponentEditorData& editor, ComponentDef* current);

}  // namespace orvx
