#include "engine/context/generated_nodes.h"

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

}  // namespace orvx
