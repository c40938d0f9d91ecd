// Node ties and the final analog/digital numbering of a generated circuit.
// Expanding macros and subcircuits can short nets of the calling circuit
// together (two pins on one internal node, a pin on the macro's ground);
// such shorts are collected as ties between pin slots and merged once, just
// before every node is given its kind and its number in that kind's range.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

class CThread;
struct ComponentItem;
struct DrawingItem;

// The component type of an item (0 for other items and parts without a
// definition).
int ComponentTypeOf(const DrawingItem& item);

// Appends a tie (`to` null: ground). Nothing when both slots hold the same
// node; a tie from ground is turned round so that ground stays the target.
// 0 or 15002.
int AddNodeTie(CThread& context, std::int32_t* from, std::int32_t* to);
// Ties the pins of a call that its definition connects together: a pin on
// the definition's ground (map entry 0) to ground, and pins with one map
// entry and the same pin kind to each other. 0 or 15002.
int RecordInternalPinTies(CThread& context, ComponentItem& part, const std::vector<int>& pinMap);
// Enters the name of every numbered node of the generated node table into
// the circuit's node-name table with its final number, kind and scope (a
// name already there takes the new number). 0 or 15002.
int RegisterGeneratedNodeNames(CThread& context);
// Merges the nets of all ties (chains first closed, so A-B, B-C is one net).
void ApplyNodeTies(CThread& context);
void FreeNodeTies(CThread& context);

// CThread::NumberAnalogDigitalNodes: applies the ties, decides each node's
// kind from the first ordinary part pin on it and numbers analog and digital
// nodes in separate ranges; part pins take their node's number, or -1 when
// the pin's kind differs from the node's. 0, or 15055 after reporting 15002.
int NumberAnalogDigitalNodes(CThread& context, bool allAnalog);

}  // namespace orvx
