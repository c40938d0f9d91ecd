// Checks of the node graph of a generated circuit before a run, so the user
// gets a message naming the node or part instead of a singular matrix:
// nodes with too few connections, loops made only of voltage-defining
// elements, and nodes without a DC path to ground (which can be repaired by
// a large resistor from each such node to ground).
#pragma once

namespace orvx {

class CThread;
struct DrawingItem;

inline constexpr int kMsgSingleConnection = 10842;
inline constexpr int kMsgVoltageLoop = 10853;
inline constexpr int kMsgOutputPinsOnly = 10855;
inline constexpr int kMsgNoDcPath = 10856;
inline constexpr int kMsgDcPathAdded = 10861;
inline constexpr int kMsgDcPathsAdded = 10862;
inline constexpr int kMsgNoDcPaths = 10863;

// Component types the connection count treats on their own.
inline constexpr int kTypeMacroSymbol = 22;
inline constexpr int kTypeSubcircuitSymbol = 49;
inline constexpr int kTypeDigitalOutputInterface = 55;  // "O"

// At most this many node names are listed in a path-to-ground message.
inline constexpr int kListedNodes = 9;

// With the check flag set, a node with exactly one counted connection is an
// error (10842) unless that component is a voltage source; with it clear, a
// node reached only by pins of "O" parts is one (10855). 0 or 15055.
int CheckNodeConnections(CThread& context, int checkFlag);
// A loop of voltage-defining elements (independent voltage sources,
// controlled voltage outputs and current-sensing branches, voltage function,
// polynomial, Laplace and table sources) gives 10853. 0 or 15055.
int CheckVoltageLoops(CThread& context, int nodeCount);
// Nodes that no DC-conducting element joins to ground: with the preference
// "Add DC Path To Ground" (or in dynamic AC/DC mode) each gets a resistor of
// R_NODE_GND named "int" and one warning per document; otherwise 10856 or
// 10863 and 15055. 0, 15055 or 15002.
int CheckPathToGround(CThread& context, int nodeCount);
// The first active top-level component with a generated device that has a
// pin on the node, else the component of the first macro instance whose
// interface pin is on it; null when there is none.
DrawingItem* FindPartOnNode(CThread& context, int node);

}  // namespace orvx
