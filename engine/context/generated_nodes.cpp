#include "engine/context/generated_nodes.h"

#include <new>
#include <string>

#include "circuit/node_names.h"
#include "engine/context/define_table.h"
#include "engine/context/thread.h"

namespace orvx {

void GeneratedNodeTable::Clear() {
  entries.clear();
  entries.shrink_to_fit();
  used = 0;
  netGroupCounter = 0;
  groundUsed = 0;
  ties.clear();
  scopeNodes.clear();
  analogCount = digitalCount = 0;
  digitalHigh = digitalLow = digitalUndefined = 0;
}

int GroundTiedEntryNumber(const GeneratedNodeTable& table, int entry) {
  if (entry < 0 || entry >= table.used) return -1;
  const GeneratedNode& node = table.entries[static_cast<std::size_t>(entry)];
  // The numbering decides every entry a pin reaches: kind 0 with number 0
  // is an analog net on ground; undecided entries (kind -1) are no node.
  return node.kind == 0 && node.number == 0 ? 0 : -1;
}

int FindNumberedAnalogNode(const CThread& context, const char* name, int scope) {
  if (!name) return -1;
  const int number = context.FindNodeNumber(name, scope, kNodeClassAnalog);
  if (number >= 0) return number;
  try {
    return GroundTiedEntryNumber(context.generatedNodes,
                                 context.nameTries.FindNode(MakeScopedName(&context, name, scope)));
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace orvx
