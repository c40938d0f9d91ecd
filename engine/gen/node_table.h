// The node table of a generated circuit: every node name a device line, a
// subcircuit call or a schematic part names becomes a node number here,
// scoped to the macro instance being generated. Ground, the global names
// ("$G_..." and the digital levels) and the digital no-connect node are
// recognised; equal names reuse one node through the node-name trie.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/context/generated_nodes.h"

namespace orvx {

class CThread;
struct DrawingItem;
struct ComponentItem;
struct GridTextItem;

// The capacity after growing a table of the given capacity (0: the first
// allocation with the size hint).
int GrowNodeTableCapacity(int capacity, int sizeHint);

// True for the names generation treats as global nodes: "$G_..." (exact
// case) and "$D_HI", "$D_LO", "$D_X" (any case).
bool IsGlobalNodeName(std::string_view name);
bool IsNoConnectNodeName(std::string_view name);

// Flags of AddNode.
inline constexpr unsigned kNodeGlobalsLocal = 0x01;  // global names are scoped like any other
inline constexpr unsigned kNodeLookup = 0x02;        // look an existing node up even with a net group
inline constexpr unsigned kNodeLinkGroups = 0x04;    // tie the given group to a global node's group

// CThread::AddNode: the number of the node `name` names in `scope` (the
// name loses its square brackets in place). netGroup -1 takes a new group.
// 0, 15002 or 15055 (bad brackets, reported with the part).
int AddNode(CThread& context, DrawingItem* part, std::string& name, int& node, int scope, int netGroup,
            unsigned flags);

// CThread::AddGridText as node naming needs it: a new grid text of the
// instance holding `text`. The macro expansion replaces the default (a plain
// text of the instance) with its own.
using NodeTextMaker = std::function<GridTextItem*(CThread&, int scope, std::string_view text)>;
NodeTextMaker SetNodeTextMaker(NodeTextMaker maker);

// Ties two net groups: a pin of an active part on group `a` is tied to a pin
// of an active part on group `b` (nothing when either group has none).
// 0 or 15002.
int TieNetGroups(CThread& context, int a, int b);

// CThread::MapNodeAlias: inside a macro instance a "$.O <name>" attribute
// of the instance's part renames the node.
void MapNodeAlias(CThread& context, int scope, std::string& name);
// CThread::MapNodeAliasField: the same on a field of the token line.
void MapNodeAliasField(CThread& context, int scope, int field);

// CThread::AddPinNode / AddPinNodes: the node of a part's pin; an empty
// name gives message 10908 (15055).
int AddPinNode(CThread& context, ComponentItem& part, std::string name, int pin);
int AddPinNodes(CThread& context, ComponentItem& part, const std::vector<std::string>& names, int count);

// CThread::PinIndexByName: the pin of a schematic macro's part by its name
// (10904 and -1 when none); the default index elsewhere.
int PinIndexByName(CThread& context, ComponentItem& part, std::string_view name, int defaultIndex);

// BuildNodeGroupLists: per net group below groupCount, the indices of the
// table's used entries of that group in table order (entry 0, the ground,
// in group 0; entries without a group in none). False when memory runs out.
bool BuildNodeGroupLists(const GeneratedNodeTable& table, int groupCount, std::vector<std::vector<int>>& lists);

}  // namespace orvx
