/*
 * Carries out drag and drop in the component tree and sorts a group's components and subgroups.
 * MoveOrCopyTreeItem settles whether a drop is allowed and whether it must become a copy, then
 * passes it to one of three helpers, which do the work and set the editor's current item. A
 * component's place is its position in the library's definitions plus a group id, while a group is
 * owned by its parent's child list, so the two are moved in different ways. Between libraries, a
 * move of a component or subgroup is a copy followed by removal of the source, which ends pointers
 * to the original.
 */
#include "schematic/library/component_tree_operations.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"

namespace orvx {

namespace {

// Null is not a root, so the group of an item that refers to a component fails this test.
bool IsRoot(const ComponentGroup* group) { return group && !group->parent; }

bool Writable(const ComponentLibrary* library) { return library && library->header.writable; }

void MarkModified(ComponentLibrary* library) {
  if (library) library->header.changed = 1;
}

ComponentLibrary* LibraryOf(const TreeItemRef& item) {
  return item.group ? FindLibraryOfGroup(item.group) : FindLibraryOfComponent(item.component);
}

int LibraryIndex(const ComponentLibrary* library) {
  for (int i = 0; i < ComponentLibraryCount(); ++i)
    if (GetComponentLibrary(i) == library) return i;
  return -1;
}

// Counts the steps up to the root, so a root has depth 0 and its direct subgroups have depth 1.
int DepthOf(const ComponentGroup* group) {
  int depth = 0;
  for (const ComponentGroup* g = group; g && g->parent; g = g->parent) ++depth;
  return depth;
}

// Levels of the subtree: 1 for a group without subgroups.
int Height(const ComponentGroup* group) {
  int deepest = 0;
  for (const auto& child : group->children) deepest = std::max(deepest, Height(child.get()));
  return deepest + 1;
}

// Rewrites parent pointers, depths and the shape-library mark below `group`, because nodes that
// were moved or built elsewhere still carry the values of their old place. The parent of `group`
// itself must already be right.
void FixDepths(ComponentGroup* group, int depth) {
  group->depth = static_cast<std::int16_t>(depth);
  for (auto& child : group->children) {
    child->parent = group;
    child->shapeLibrary = group->shapeLibrary;
    FixDepths(child.get(), depth + 1);
  }
}

using DefList = std::vector<std::unique_ptr<ComponentDef>>;

// Compares addresses, not names, so definitions of the same name are told apart. Gives end() when
// the definition is not in the list.
DefList::iterator Find(DefList& list, const ComponentDef* def) {
  return std::find_if(list.begin(), list.end(),
                      [def](const std::unique_ptr<ComponentDef>& d) { return d.get() == def; });
}

// Puts `def` right before `before` in the list (at the front without one).
void PlaceBefore(ComponentLibrary& library, const ComponentDef* def, const ComponentDef* before) {
  DefList& list = library.definitions;
  auto at = Find(list, def);
  if (at == list.end()) return;
  // Only the owning pointer changes its place; the definition keeps its address, so callers can go
  // on using theirs. With A, B, C in the list, placing C before A gives C, A, B.
  std::unique_ptr<ComponentDef> moving = std::move(*at);
  list.erase(at);
  // Looked up after the erase, which invalidates earlier iterators. If `before` is not in this
  // library, the definition goes to the end.
  auto to = before ? Find(list, before) : list.begin();
  list.insert(to, std::move(moving));
  library.FreeNameIndex();
}

void CollectIds(const ComponentGroup& group, std::set<int>& ids) {
  ids.insert(group.id);
  for (const auto& child : group.children) CollectIds(*child, ids);
}

// Builds node `built` as a copy of `source` with ids not in `used` from
// `first` on; the definitions of each copied group are appended to the
// target library. False when memory ran out (what was copied stays).
bool BuildGroupCopy(ComponentLibrary& target, ComponentGroup& built, const ComponentLibrary* sourceLibrary,
                    const ComponentGroup& source, int first, std::set<int>& used) {
  built.text = source.text;
  built.kind = kGroupNodeKind;
  built.children.clear();
  // Takes the lowest free id from `first` on. With 0, 1, 2 and 5 in use the copy gets 3; its first
  // subgroup searches from 4 and gets 4, and the next one gets 6.
  int id = std::max(first, 0);
  while (used.count(id) && id < 0x7fff) ++id;
  built.id = static_cast<std::int16_t>(id);
  used.insert(id);
  if (sourceLibrary) {
    // The target may be the source library: only the definitions there
    // before the copy began are looked at.
    const std::size_t count = sourceLibrary->definitions.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Refers to the definition itself and not to its slot in the list, so it stays valid when
      // AddCopy makes that list grow.
      const ComponentDef& def = *sourceLibrary->definitions[i];
      if (static_cast<std::int16_t>(def.group) != source.id) continue;
      ComponentDef* copy = target.AddCopy(def);
      if (!copy) {
        ReportErrorCode(kErrOutOfMemory);
        return false;
      }
      // The copy arrives with the source's group id. The new id also keeps it from being copied
      // again when a subgroup scans the same library, since no source group there has that id.
      copy->group = built.id;
    }
  }
  for (const auto& child : source.children) {
    try {
      built.children.push_back(std::make_unique<ComponentGroup>());
    } catch (const std::bad_alloc&) {
      ReportErrorCode(kErrOutOfMemory);
      return false;
    }
    ComponentGroup& made = *built.children.back();
    made.parent = &built;
    if (!BuildGroupCopy(target, made, sourceLibrary, *child, built.id + 1, used)) return false;
  }
  return true;
}

// The dropped component lands right before the target and joins its group, whether it is moved or
// copied.
bool DropComponentOnComponent(ComponentEditorData& editor, ComponentDef* source,
                              ComponentLibrary* sourceLibrary, ComponentDef* target,
                              ComponentLibrary* targetLibrary, bool copy) {
  if (source == target) return false;
  ComponentDef* result = nullptr;
  if (copy) {
    result = CopyComponentTo(editor, *source, target, nullptr);
  } else if (sourceLibrary == targetLibrary) {
    PlaceBefore(*targetLibrary, source, target);
    source->group = target->group;
    result = source;
  } else {
    result = CopyComponentTo(editor, *source, target, nullptr);
    // The source goes only once its copy exists, so a failed copy loses nothing.
    if (result) sourceLibrary->RemoveDef(source);
  }
  if (!result) return false;
  editor.currentComp = result;
  editor.currentGroup = nullptr;
  return true;
}

bool DropComponentOnGroup(ComponentEditorData& editor, ComponentDef* source, ComponentLibrary* sourceLibrary,
                          ComponentGroup* target, ComponentLibrary* targetLibrary, bool copy, bool into) {
  // Components are not placed directly under a root. That rules out a drop on the root itself and
  // also a drop beside a top-level group, whose parent is the root.
  if (IsRoot(target) || (!into && IsRoot(target->parent))) return false;
  ComponentGroup* receiving = into ? target : target->parent;
  ComponentDef* result = nullptr;
  if (copy) {
    result = CopyComponentTo(editor, *source, nullptr, receiving);
  } else if (sourceLibrary == targetLibrary) {
    // The front of the whole list is also the first place within the receiving group, because a
    // group's components follow the library order.
    PlaceBefore(*targetLibrary, source, nullptr);
    source->group = receiving->id;
    result = source;
  } else {
    result = CopyComponentTo(editor, *source, nullptr, receiving);
    if (result) sourceLibrary->RemoveDef(source);
  }
  if (!result) return false;
  editor.currentComp = result;
  editor.currentGroup = nullptr;
  return true;
}

// A group moved within its library keeps its node: id, name, subgroups,
// tree item.
bool MoveGroupWithinLibrary(ComponentEditorData& editor, ComponentGroup* source, ComponentGroup* target,
                            ComponentGroup* receiving, bool into) {
  if (IsRoot(source)) return false;
  // Moving a group into its own subtree would cut that subtree off from the root.
  if (receiving->IsInside(source)) return false;
  int position = 0;
  if (!into) {
    position = target->IndexInParent();
    if (position < 0 || target->parent != receiving) return false;
    // A group dragged down lands behind the target, one dragged up lands before it. In A, B, C, D,
    // dropping A on C counts 2, then 3, and 2 again once A is taken out, giving B, C, A, D;
    // dropping D on B gives A, D, B, C.
    if (source->parent == receiving && source->IndexInParent() < position) ++position;
  }
  // A receiver that is already at the deepest level closes the editor, whereas a subtree that
  // would merely reach too deep is refused below with the editor left open.
  if (DepthOf(receiving) >= kMaxGroupDepth) {
    editor.closed = true;
    editor.View().Close();
    return false;
  }
  // Its subgroups may not go below the deepest level either.
  if (DepthOf(receiving) + Height(source) > kMaxGroupDepth) return false;
  ComponentGroup* oldParent = source->parent;
  const int oldIndex = source->IndexInParent();
  // The node is taken out of its slot before the slot is erased; erasing it directly would free
  // the group and its subgroups.
  std::unique_ptr<ComponentGroup> node = std::move(oldParent->children[static_cast<std::size_t>(oldIndex)]);
  oldParent->children.erase(oldParent->children.begin() + oldIndex);
  // The position was counted with the source still in place.
  if (oldParent == receiving && oldIndex < position) --position;
  position = std::clamp(position, 0, receiving->ChildCount());
  node->parent = receiving;
  receiving->children.insert(receiving->children.begin() + position, std::move(node));
  FixDepths(receiving, DepthOf(receiving));
  editor.currentGroup = source;
  editor.currentComp = nullptr;
  return true;
}

bool DropGroupOnGroup(ComponentEditorData& editor, ComponentGroup* source, ComponentLibrary* sourceLibrary,
                      ComponentGroup* target, ComponentLibrary* targetLibrary, bool copy, bool into) {
  if (source == target) return false;
  ComponentGroup* receiving = into ? target : target->parent;
  ComponentGroup* result = nullptr;
  if (copy) {
    if (IsRoot(source)) return false;
    // A root has no parent to hold a neighbour, so a copy dropped beside it goes into it instead.
    result = CopyGroupTo(editor, target, source, IsRoot(target) ? true : into);
  } else if (sourceLibrary == targetLibrary) {
    if (!receiving) receiving = &targetLibrary->root;
    // This function sets the editor's current item itself, so its answer is returned directly.
    return MoveGroupWithinLibrary(editor, source, target, receiving, into);
  } else if (receiving) {
    result = CopyGroupTo(editor, target, source, into);
    if (result) sourceLibrary->RemoveGroup(source);
  } else if (!IsRoot(source)) {
    result = CopyGroupTo(editor, target, source, true);
    if (result) sourceLibrary->RemoveGroup(source);
  } else {
    // Both items are roots here: no component or group is copied, and the source library just
    // changes its place in the list of libraries.
    MoveComponentLibrary(LibraryIndex(sourceLibrary), LibraryIndex(targetLibrary));
    result = &sourceLibrary->root;
  }
  if (!result) return false;
  editor.currentGroup = result;
  editor.currentComp = nullptr;
  return true;
}

SortDialogRunner g_sortRunner = nullptr;

}  // namespace

// The library is found through the target definition if there is one, else through the group. With
// a definition the copy goes right before it and into its group; with only a group it goes to the
// front of the library.
ComponentDef* CopyComponentTo(ComponentEditorData& editor, const ComponentDef& source,
                              const ComponentDef* targetDef, ComponentGroup* targetGroup) {
  (void)editor;
  ComponentLibrary* library = targetDef ? FindLibraryOfComponent(targetDef) : FindLibraryOfGroup(targetGroup);
  if (!library || (!targetDef && !targetGroup)) return nullptr;
  ComponentDef* copy = library->AddCopy(source);
  if (!copy) {
    ReportErrorCode(kErrOutOfMemory);
    return nullptr;
  }
  PlaceBefore(*library, copy, targetDef);
  copy->group = targetDef ? targetDef->group : targetGroup->id;
  MarkModified(library);
  return copy;
}

ComponentGroup* CopyGroupTo(ComponentEditorData& editor, ComponentGroup* target, const ComponentGroup* source,
                            bool into) {
  if (!target || !source) return nullptr;
  ComponentGroup* parent = into ? target : target->parent;
  if (!parent) return nullptr;
  // A copy made into the target becomes its first subgroup; otherwise it takes the target's own
  // place and pushes the target back by one.
  const int position = into ? 0 : target->IndexInParent();
  ComponentLibrary* targetLibrary = FindLibraryOfGroup(parent);
  const ComponentLibrary* sourceLibrary = FindLibraryOfGroup(source);
  if (!targetLibrary) return nullptr;
  // A copy whose subgroups would go below the deepest level is not made.
  if (DepthOf(parent) < kMaxGroupDepth && DepthOf(parent) + Height(source) > kMaxGroupDepth) return nullptr;
  // Copied definitions are appended, so cutting the list back to this length removes exactly those
  // if the group finds no place.
  const std::size_t before = targetLibrary->definitions.size();
  std::set<int> used;
  CollectIds(targetLibrary->root, used);
  ComponentGroup built;
  // The copy is built apart from the tree and attached afterwards. A group can therefore be copied
  // into itself without the copy running into its own new node.
  BuildGroupCopy(*targetLibrary, built, sourceLibrary, *source, 0, used);
  // The new node must take the id chosen during building, because the copied definitions already
  // carry it as their group.
  ComponentGroup* slot =
      DepthOf(parent) < kMaxGroupDepth ? AddChildGroup(parent, false, position, built.id) : nullptr;
  if (!slot) {
    // Definitions of a copy that has no place would name no group.
    targetLibrary->definitions.resize(before);
    targetLibrary->FreeNameIndex();
    editor.closed = true;
    editor.View().Close();
    return nullptr;
  }
  slot->text = std::move(built.text);
  slot->kind = kGroupNodeKind;
  slot->children = std::move(built.children);
  // The subgroups just taken over still name the local `built` as their parent, which ends with
  // this function, so they are pointed at the new node here.
  FixDepths(slot, DepthOf(slot));
  targetLibrary->FreeNameIndex();
  MarkModified(targetLibrary);
  return slot;
}

bool MoveOrCopyTreeItem(ComponentEditorData& editor, TreeItemRef dragged, TreeItemRef target, bool copy,
                        bool into) {
  editor.View().SetWaitCursor(true);
  editor.DropUndo();
  // Switches the wait cursor off on every way out, including the early returns below.
  struct CursorEnd {
    ComponentEditorData& editor;
    ~CursorEnd() { editor.View().SetWaitCursor(false); }
  } cursorEnd{editor};
  if (dragged.Empty() || target.Empty()) return false;
  ComponentLibrary* sourceLibrary = LibraryOf(dragged);
  ComponentLibrary* targetLibrary = LibraryOf(target);
  if (!sourceLibrary || !targetLibrary) return false;
  // A library that may not be written only changes its place among the
  // others: the root of another library dropped beside its root.
  if (!Writable(targetLibrary) &&
      !(IsRoot(target.group) && IsRoot(dragged.group) && !into && !copy && sourceLibrary != targetLibrary))
    return false;
  // Nothing can be removed from a library that is not writable, so a move out of it becomes a
  // copy. Roots are left out because moving one can simply reorder the libraries.
  if (!Writable(sourceLibrary) && !IsRoot(dragged.group)) copy = true;
  // Kept by name because a move to another library makes a new definition and removes the old one,
  // so a kept pointer would not find it again.
  const std::string placement = CurrentPlacementComp() ? CurrentPlacementComp()->name : std::string();
  bool changed = false;
  if (dragged.component && target.component)
    changed = DropComponentOnComponent(editor, dragged.component, sourceLibrary, target.component,
                                       targetLibrary, copy);
  else if (dragged.component)
    changed = DropComponentOnGroup(editor, dragged.component, sourceLibrary, target.group, targetLibrary,
                                   copy, into);
  else if (target.group)
    changed = DropGroupOnGroup(editor, dragged.group, sourceLibrary, target.group, targetLibrary, copy, into);
  if (!changed) return false;
  MarkModified(sourceLibrary);
  MarkModified(targetLibrary);
  // The placement definition may have been freed by a move.
  if (!placement.empty()) CurrentPlacementComp() = FindComponentDef(placement.c_str());
  ValidatePlacementComponent();
  if (!editor.closed) {
    editor.RebuildTree(true);
    editor.View().RefreshGrid();
  }
  return true;
}

// The settings last as long as the program runs, so each sort starts from the last accepted
// choice.
CompSortSettings& SortSettings() {
  static CompSortSettings settings;
  return settings;
}

void SetSortDialogRunner(SortDialogRunner runner) { g_sortRunner = runner; }

// Without a runner the answer is yes and the settings stay as passed in.
bool AskSortSettings(CompSortSettings& chosen) { return !g_sortRunner || g_sortRunner(chosen); }

bool SortComponents(ComponentEditorData& editor, ComponentDef* current) {
  // The dialog works on a copy, so cancelling leaves the stored settings unchanged.
  CompSortSettings chosen = SortSettings();
  if (g_sortRunner && !g_sortRunner(chosen)) return false;
  SortSettings() = chosen;
  ComponentLibrary* library = editor.GetCurrentLibrary();
  if (!library) return false;
  // The current group comes first; the group of the current component is used only when no group
  // is current.
  ComponentGroup* group = editor.currentGroup;
  if (!group && current) group = library->GroupOf(current);
  if (!group) return false;
  editor.View().SetWaitCursor(true);
  const bool natural = chosen.order == kSortNatural;
  bool sorted = false;
  if (chosen.components) {
    // Marks left by an earlier list would bring components of other groups into this sort, so they
    // are cleared before the group's own are set.
    library->ClearSortMarks();
    if (library->MarkGroupComponents(group, chosen.scope == kSortThisGroup) > 0) {
      editor.DropUndo();
      MarkModified(library);
      library->BuildNameIndex(1, !natural);
      // Every sorted definition after the first follows the one before it:
      // the first keeps its place, the others gather behind it.
      const std::vector<ComponentDef*> order = library->nameIndex.Entries();
      // Take X, c, a, b with X outside the group and the order a, b, c: a stays, b already follows
      // it, and c moves behind b, giving X, a, b, c. The previous entry is looked up anew each
      // time because the erase shifts positions.
      for (std::size_t i = 1; i < order.size(); ++i) {
        DefList& list = library->definitions;
        auto at = Find(list, order[i]);
        std::unique_ptr<ComponentDef> moving = std::move(*at);
        list.erase(at);
        list.insert(Find(list, order[i - 1]) + 1, std::move(moving));
      }
      sorted = true;
    }
  }
  // Subgroups are reordered only when the chosen scope includes them. This can make the result
  // true even if no component was sorted.
  if (chosen.groups && chosen.scope == kSortSubgroups && group->ChildCount() > 0) {
    SortGroupChildren(group, natural);
    MarkModified(library);
    sorted = true;
  }
  editor.RebuildTree(true);
  editor.View().RefreshGrid();
  library->FreeNameIndex();
  library->ClearSortMarks();
  editor.View().SetWaitCursor(false);
  return sorted;
}

}  // namespace orvx
