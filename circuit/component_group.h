// The group tree that organises a library's entries for browsing: shared by
// the component libraries and the shape libraries. Nodes own their children;
// parents are plain back pointers, stable because children are held by
// pointer: inserting or removing a sibling moves no node, so pointers kept to
// groups (tree items, the editor's selection) stay valid.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvx {

// Groups nest at most this deep below a library's root.
inline constexpr int kMaxGroupDepth = 12;
inline constexpr int kGroupNodeKind = 99;

struct ComponentGroup {
  std::string text;  // group name; for a root the library's name or path
  std::vector<std::unique_ptr<ComponentGroup>> children;
  int kind = kGroupNodeKind;
  std::int16_t id = 0;  // 0 a shape library's root, -1 a component library's root
  ComponentGroup* parent = nullptr;
  bool shapeLibrary = false;  // inherited by the children
  std::int16_t depth = 0;
  std::int32_t componentCount = 0;  // definitions of this id (CountComponentsPerGroup)
  std::uint64_t treeItem = 0;       // the editor tree's item, 0 none
  bool expanded = false;            // the tree item is open; survives a rebuild

  int ChildCount() const { return static_cast<int>(children.size()); }
  // This group or the first descendant with the id, depth first; null none.
  ComponentGroup* FindById(int wanted);
  const ComponentGroup* FindById(int wanted) const;
  // The largest id of this subtree and `running`.
  int MaxId(int running) const;
  // Position among the parent's children; -1 for a root.
  int IndexInParent() const;
  // True when this group is `other` or lies below it.
  bool IsInside(const ComponentGroup* other) const;
  // The root of the tree this group belongs to.
  ComponentGroup* Root();
  // Frees the name and all subgroups.
  void FreeChildren() { children.clear(); }
  // The first descendant (not this group) named `name`, case ignored, depth
  // first; null none.
  ComponentGroup* FindByName(const char* name);
  // Component counts of the whole subtree back to 0.
  void ClearCounts();
  // Component count of this group and every descendant.
  int TotalCount() const;
};

inline constexpr const char* kNewGroupName = "New Group";

// Adds an empty child at `position` (-1 the end). Null when the parent is
// already kMaxGroupDepth deep or memory runs out (then 15002 is reported and
// the tree is unchanged). With assignNumber the child gets `number`, or when
// that is 0 the smallest id from 1 its tree does not use, and the name
// "New Group"; without, it gets `number` and no name.
ComponentGroup* AddChildGroup(ComponentGroup* parent, bool assignNumber, int position, int number);
// FindByName, else a new child (new id, at the end) of that name.
ComponentGroup* FindOrCreateGroupByName(ComponentGroup* group, const char* name);
// Follows `path` (names separated by line feeds, top first) down the direct
// children, names compared ignoring case. Returns the deepest group reached;
// `path` keeps the lines not matched ("" when all matched).
ComponentGroup* FindGroupPath(ComponentGroup* group, std::string& path);
// FindGroupPath, then a new child (new id) for every line left; null for an
// empty path or when a level cannot be made.
ComponentGroup* FindOrCreateGroupPath(ComponentGroup* root, const char* path);
// Names of the group and its ancestors below the root, top first, joined by
// line feeds (GetGroupPath) or by backslashes (GetGroupFolderPath); "" for a
// root.
std::string GetGroupPath(const ComponentGroup* group);
std::string GetGroupFolderPath(const ComponentGroup* group);
inline std::string BuildGroupPath(const ComponentGroup* group) { return GetGroupFolderPath(group); }
// Frees the group's subgroups (each with its own), then its subgroup array
// and its name; the group itself stays, with no children.
void FreeComponentGroup(ComponentGroup* group);
// Takes the group out of its parent (it is destroyed).
void RemoveComponentGroup(ComponentGroup* group);
// First child of that name (case ignored), made with a new id when missing.
ComponentGroup* FindOrCreateChildGroup(ComponentGroup* parent, const char* name);
// Sorts the children of the group and of every group below it by name: in
// natural order ("R2" before "R10") or else ignoring case.
void SortGroupChildren(ComponentGroup* group, bool natural);
// An id no group of the tree uses yet.
int NewGroupId(const ComponentGroup* root);

// A library tree's group item opened or closed by the user: the group keeps
// the state for the tree's next fill (unless `remember` is false, while the
// tree fills itself), and an opened group has its parts made (makeParts,
// which makes each part once).
template <typename MakeParts>
void OnLibraryGroupExpanded(ComponentGroup& group, bool expanded, bool remember, MakeParts&& makeParts) {
  if (remember) group.expanded = expanded;
  if (expanded) makeParts();
}

}  // namespace orvx
