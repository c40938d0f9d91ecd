/*
 * Maintains the tree of component groups: finding, creating, sorting and removing nodes. Each
 * parent owns its children through unique pointers, while the parent link just points back, so
 * removing a node frees its whole subtree. Every creation path ends in AddChildGroup, which sets
 * depth, shape library and id together. Paths are group names joined by line breaks, without the
 * root, and the same form is read by FindGroupPath and written by GetGroupPath.
 */
#include "circuit/component_group.h"

#include <algorithm>
#include <new>
#include <set>

#include "circuit/name_index.h"
#include "core/errors/message_reporter.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"

namespace orvx {

// Shares the search of the const overload; casting const away is sound because this object was not
// const to begin with.
ComponentGroup* ComponentGroup::FindById(int wanted) {
  return const_cast<ComponentGroup*>(static_cast<const ComponentGroup*>(this)->FindById(wanted));
}

// Tests the node before its children, so the first match in tree order wins should an id occur
// twice.
const ComponentGroup* ComponentGroup::FindById(int wanted) const {
  if (id == wanted) return this;
  for (const auto& child : children)
    if (const ComponentGroup* hit = child->FindById(wanted)) return hit;
  return nullptr;
}

// The value passed in acts as a floor: NewGroupId starts from 0 and so never hands out an id below
// 1.
int ComponentGroup::MaxId(int running) const {
  running = std::max(running, static_cast<int>(id));
  for (const auto& child : children) running = child->MaxId(running);
  return running;
}

int ComponentGroup::IndexInParent() const {
  if (!parent) return -1;
  for (std::size_t i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == this) return static_cast<int>(i);
  return -1;
}

// A group counts as inside itself, which lets a caller rule out moving a group into its own
// subtree with one test. A null argument gives false.
bool ComponentGroup::IsInside(const ComponentGroup* other) const {
  for (const ComponentGroup* g = this; g; g = g->parent)
    if (g == other) return true;
  return false;
}

ComponentGroup* ComponentGroup::Root() {
  ComponentGroup* g = this;
  while (g->parent) g = g->parent;
  return g;
}

// Looks below this group and never at the group itself. A child's whole subtree is searched before
// the next sibling, so a deep match can win over a later direct child.
ComponentGroup* ComponentGroup::FindByName(const char* wanted) {
  for (const auto& child : children) {
    if (str_equal_nocase(child->text, wanted ? wanted : "")) return child.get();
    if (ComponentGroup* hit = child->FindByName(wanted)) return hit;
  }
  return nullptr;
}

void ComponentGroup::ClearCounts() {
  componentCount = 0;
  for (const auto& child : children) child->ClearCounts();
}

int ComponentGroup::TotalCount() const {
  int total = componentCount;
  for (const auto& child : children) total += child->TotalCount();
  return total;
}

namespace {

void CollectIds(const ComponentGroup& group, std::set<int>& ids) {
  ids.insert(group.id);
  for (const auto& child : group.children) CollectIds(*child, ids);
}

}  // namespace

int NewGroupId(const ComponentGroup* root) { return root ? root->MaxId(0) + 1 : 1; }

// With assignNumber the node gets the default name, and a free id if number is 0; without it,
// number is taken as given and the caller supplies the name. Null comes back for a parent already
// at the depth limit or when memory runs out.
ComponentGroup* AddChildGroup(ComponentGroup* parent, bool assignNumber, int position, int number) {
  if (!parent || parent->depth >= kMaxGroupDepth) return nullptr;
  try {
    auto child = std::make_unique<ComponentGroup>();
    child->parent = parent;
    child->shapeLibrary = parent->shapeLibrary;
    child->depth = static_cast<std::int16_t>(parent->depth + 1);
    child->id = static_cast<std::int16_t>(number);
    if (assignNumber) {
      if (number == 0) {
        // The new node's own id is 0 while the search runs, so the first id
        // handed out is 1; ids compare as 16 bits.
        std::set<int> used{0};
        // Starts at the root because ids are unique across the tree, not just within one branch.
        // With 1, 2 and 5 taken, the new id is 3.
        CollectIds(*parent->Root(), used);
        int smallest = 1;
        while (used.count(static_cast<std::int16_t>(smallest))) ++smallest;
        child->id = static_cast<std::int16_t>(smallest);
      }
      child->text = kNewGroupName;
    }
    // Taken before the move into the array empties the unique pointer.
    ComponentGroup* made = child.get();
    // A negative position or one past the end appends.
    const std::size_t at = (position < 0 || position > parent->ChildCount())
                               ? parent->children.size()
                               : static_cast<std::size_t>(position);
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(child));
    return made;
  } catch (const std::bad_alloc&) {
    ReportErrorCode(kErrOutOfMemory);
    return nullptr;
  }
}

// Looks at direct children alone and numbers a new one above the highest id in the tree: with 1, 2
// and 5 in use it gets 6.
ComponentGroup* FindOrCreateChildGroup(ComponentGroup* parent, const char* name) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children)
    if (str_equal_nocase(child->text, name ? name : "")) return child.get();
  ComponentGroup* made = AddChildGroup(parent, false, -1, NewGroupId(parent->Root()));
  if (made) made->text = name ? name : "";
  return made;
}

// Accepts a match anywhere in the subtree, but a new group is made directly below the given one
// and takes the smallest free id.
ComponentGroup* FindOrCreateGroupByName(ComponentGroup* group, const char* name) {
  if (!group) return nullptr;
  if (ComponentGroup* hit = group->FindByName(name)) return hit;
  ComponentGroup* made = AddChildGroup(group, true, -1, 0);
  if (made) made->text = name ? name : "";
  return made;
}

// Follows the path as far as groups exist and strips each matched line from it. For "A\nB\nC" with
// just A and B present it returns B and leaves "C" in path; an empty path means everything was
// found.
ComponentGroup* FindGroupPath(ComponentGroup* group, std::string& path) {
  while (group && !path.empty()) {
    const std::size_t cut = path.find('\n');
    const std::string line = path.substr(0, cut);
    ComponentGroup* next = nullptr;
    for (const auto& child : group->children)
      if (str_equal_nocase(child->text, line)) {
        next = child.get();
        break;
      }
    if (!next) return group;
    group = next;
    path = cut == std::string::npos ? std::string() : path.substr(cut + 1);
  }
  return group;
}

// Creates what FindGroupPath left over, each new group below the last. If the depth limit stops it
// midway the result is null, and the groups made until then stay in the tree.
ComponentGroup* FindOrCreateGroupPath(ComponentGroup* root, const char* path) {
  if (!root || !path || !*path) return nullptr;
  std::string rest = path;
  ComponentGroup* group = FindGroupPath(root, rest);
  while (group && !rest.empty()) {
    const std::size_t cut = rest.find('\n');
    ComponentGroup* made = AddChildGroup(group, true, -1, 0);
    if (!made) return nullptr;
    made->text = rest.substr(0, cut);
    group = made;
    rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  }
  return group;
}

namespace {

// Climbs from the group and puts each name in front. It stops at the node without a parent, so the
// root's name is left out and the root itself gives an empty path.
std::string JoinGroupPath(const ComponentGroup* group, const char* separator) {
  std::string path;
  for (const ComponentGroup* g = group; g && g->parent; g = g->parent)
    path = path.empty() ? g->text : g->text + separator + path;
  return path;
}

}  // namespace

std::string GetGroupPath(const ComponentGroup* group) { return JoinGroupPath(group, "\n"); }
std::string GetGroupFolderPath(const ComponentGroup* group) { return JoinGroupPath(group, "\\"); }

// Sorts the owning pointers and not the nodes, so pointers to groups stay valid while the values
// of IndexInParent change.
void SortGroupChildren(ComponentGroup* group, bool natural) {
  if (!group) return;
  std::stable_sort(
      group->children.begin(), group->children.end(),
      [natural](const std::unique_ptr<ComponentGroup>& a, const std::unique_ptr<ComponentGroup>& b) {
        return natural ? CompareNatural(a->text.c_str(), b->text.c_str()) < 0
                       : CompareNamesNoCase(a->text.c_str(), b->text.c_str()) < 0;
      });
  for (const auto& child : group->children) SortGroupChildren(child.get(), natural);
}

// Empties the node but does not delete it, since the node belongs to its parent or to whoever
// holds the root.
void FreeComponentGroup(ComponentGroup* group) {
  if (!group) return;
  // Children own their subtrees: clearing the array frees them depth first.
  group->children.clear();
  group->children.shrink_to_fit();
  group->text.clear();
  group->text.shrink_to_fit();
}

// Destroys the group and its subtree, so the pointer passed in must not be used afterwards. A root
// has no parent to be taken from and is left alone.
void RemoveComponentGroup(ComponentGroup* group) {
  if (!group || !group->parent) return;
  auto& siblings = group->parent->children;
  siblings.erase(
      std::remove_if(siblings.begin(), siblings.end(),
                     [group](const std::unique_ptr<ComponentGroup>& g) { return g.get() == group; }),
      siblings.end());
}

}  // namespace orvx
