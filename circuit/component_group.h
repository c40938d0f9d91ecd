// The group tree that organises a library's entries for browsing: shared by
// the component libraries and the shape libraries. Nodes own their children;
// parents are plain back pointers, stable because children are held by
// pointer.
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
};

// Adds an empty child at `position` (-1 the end). Null when the parent is
// already kMaxGroupDepth deep or memory runs out (then 15002 is reported).
// With assignNumber a shape-library child gets the smallest number its tree
// does not use and the text "New Group"; otherwise it gets `number`.
ComponentGroup* AddChildGroup(ComponentGroup* parent, bool assignNumber, int position, int number);
// The group at a path of names separated by line feeds below the root,
// creating missing levels with new ids; null when a level cannot be made.
ComponentGroup* FindOrCreateGroupPath(ComponentGroup* root, const char* path);
// Names of the group and its ancestors below the root joined by backslashes.
std::string BuildGroupPath(const ComponentGroup* group);
// Takes the group out of its parent (it is destroyed).
void RemoveComponentGroup(ComponentGroup* group);
// First child of that name (case ignored), made with a new id when missing.
ComponentGroup* FindOrCreateChildGroup(ComponentGroup* parent, const char* name);
// Sorts the children of the group and of every group below it by name: in
// natural order ("R2" before "R10") or else ignoring case.
void SortGroupChildren(ComponentGroup* group, bool natural);
// An id no group of the tree uses yet.
int NewGroupId(const ComponentGroup* root);

}  // namespace orvx
