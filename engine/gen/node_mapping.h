// Node mapping of the scopes of a schematic circuit. Parts drawn on a page
// (and the parts copied into a macro instance from its macro circuit) carry
// the node numbers of their section's node table. Expanding a macro part
// first gives its internal nodes numbers of their own above the circuit's
// (RemapNodes); the scope mapping then turns every section node of every
// scope into a node of the generated circuit, names the nodes of the node
// labels and rewrites the pins of the scope's parts to generated nodes.
#pragma once

#include <utility>
#include <vector>

#include "engine/gen/node_table.h"

namespace orvx {

class CThread;
struct ComponentItem;

// Grid-text flag of a node label inside a macro that names a pin of the
// instantiating part (its label node is then the pin index).
inline constexpr unsigned kGridTextPinBound = 0x04;
// Grid-text flag of a node-name text made for a device line of a page.
inline constexpr unsigned kGridTextMadeName = 0x80;

// Warning of a node label inside a macro whose name is a number.
inline constexpr int kMsgNumericMacroLabel = 10876;

// The records of the scope, made on first use (identity up to `entries`).
ScopeNodeNumbers& ScopeNumbers(CThread& context, int scope, int entries);

// Index of the section of a scope that is generated: the current section at
// the top level, the instance's active section inside a macro; -1 none.
int ScopeSectionIndex(const CThread& context, int scope);

// The top-level section being generated: every entry's generated and shown
// number is its own number; the context's node count starts above them.
void ResetTopLevelNodeNumbers(CThread& context);

// CThread::remapnodes: the section nodes of a new macro scope that a pin
// reaches become the part's pin nodes, the others new node numbers above the
// circuit's; pins the macro shorts are tied; the scope's parts and section
// node entries take the new numbers. `pinMap` holds per pin the section node
// of the label named like the pin. 0 or 15002.
int RemapNodes(CThread& context, int scope, const std::vector<int>& pinMap);

// CountMacroNodes: the size of the scope's node map (highest number used by
// its section entries, its parts' pins and its labels, plus one) and the
// section's node-entry count (node count plus one; 0 without nodes).
void CountMacroNodes(CThread& context, int scope, int& mapSize, int& entryCount);

// MapPinNodeByName: when `text` is a pin name of the part, that pin's map
// entry becomes `node`.
void MapPinNodeByName(const ComponentItem& part, std::vector<int>& pinMap, const char* text, int node);

// ApplyPinNodeMap: the net group of each pin node of the scope's
// instantiating part indexes the map; an entry still -1 takes that node.
void ApplyPinNodeMap(CThread& context, int scope, std::vector<int>& map);

// NameMacroNodes: the node labels of the scope name their nodes (in the
// global pass only the "$G_" labels of macro scopes). 0, 15002 or 15055.
int NameMacroNodes(CThread& context, int scope, bool globalPass, std::vector<int>* map,
                   std::vector<std::pair<int, int>>* joins = nullptr);

// The scope mapping of ExpandMacros for one scope: section entries, pin
// map, labels, then the pins of the scope's parts. 0 or an error.
int MapScopeNodes(CThread& context, int scope);

}  // namespace orvx
