// The node table a context keeps while it generates a circuit: every node
// name a device line, a subcircuit call or a schematic part names becomes a
// node number here, scoped to its macro instance. Filling it is
// engine/gen/node_table.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/str/compact_text.h"

namespace orvx {

class CThread;

// One node: its scoped name (the plain upper-case name of a global node),
// the net group it belongs to, its macro instance and the link the node
// mapping uses (-1 when made).
struct GeneratedNode {
  CompactText name;  // names of up to six characters take no block of their own
  int netGroup = 0;
  int scope = 1;
  int link = -1;
  // Set by the analog/digital numbering: -1 undecided, 0 analog, 1 digital,
  // and the number within that kind's range.
  int kind = -1;
  int number = 0;
};

// A node tie: the net of the node held in `from` joins the net of the node
// held in `to`, or ground when `to` is null. The slots are elements of part
// pin arrays, so a later renumbering of the pins is seen.
struct NodeTie {
  std::int32_t* from = nullptr;
  std::int32_t* to = nullptr;
};

// The generated number and the shown number of each entry of a scope's
// section node table (index: the entry's own number), written by the node
// mapping of schematic scopes. A scope without a record maps every entry to
// itself.
struct ScopeNodeNumbers {
  std::vector<int> generated;
  std::vector<int> shown;
};

struct GeneratedNodeTable {
  std::vector<GeneratedNode> entries;  // size() is the capacity
  int used = 0;
  int netGroupCounter = 0;
  int groundUsed = 0;
  // Nodes, branches and texts of the schematic: the first allocation holds
  // room for them and 100 more (1000 at least).
  int sizeHint = 0;
  // Ties collected while macros and subcircuits expand, applied once by the
  // analog/digital numbering.
  std::vector<NodeTie> ties;
  // Per scope (macro instance) of a schematic: its section entries' numbers.
  std::vector<ScopeNodeNumbers> scopeNodes;
  // Results of the analog/digital numbering: the counts of each kind and the
  // digital numbers of the three global level nodes (0 when absent).
  int analogCount = 0, digitalCount = 0;
  int digitalHigh = 0, digitalLow = 0, digitalUndefined = 0;
  // Set while a device line written as a grid text of a schematic page is
  // read: its new nodes are the node-name texts of that page.
  int gridTextDeviceMode = 0;

  int Capacity() const { return static_cast<int>(entries.size()); }
  void Clear();
};

// The analog node `name` names in `scope` once the nodes are numbered: the
// node-name table's number, or 0 for a name whose net is tied to ground (a
// subcircuit pin its call connects to ground is ground, though the table
// lists only the name "0" for it). -1 when the circuit has no such node.
int FindNumberedAnalogNode(const CThread& context, const char* name, int scope);

// The number ground-tied names take: 0 when the generated entry of the trie
// index `entry` was numbered onto ground, else -1.
int GroundTiedEntryNumber(const GeneratedNodeTable& table, int entry);

}  // namespace orvx
