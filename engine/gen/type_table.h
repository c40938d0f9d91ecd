// The expansion of each component type: the generation operation its
// component-type row names, the device families the callback fills, the
// type number the part is bound with, and the internal-node suffixes it may
// create. Every type from 1 to 155 has a row or stands in the list of types
// that expand to nothing here.
#pragma once

#include <span>

#include "catalog/component_type.h"

namespace orvx {

// Bound-as values besides a type number.
inline constexpr int kNotBound = 0;  // part and device linked without name registration
inline constexpr int kBoundElsewhere =
    -1;  // the callback belongs to the SPICE reader, or only kit models bind

struct ExpansionRow {
  int type;
  GenerateOp op;
  int boundAs;
  const char* devices;        // auxiliary devices in brackets
  const char* internalNodes;  // in brackets: only when the model or the values ask for them
};

std::span<const ExpansionRow> ExpansionTable();
// The row of a type; null for the types without expansion.
const ExpansionRow* FindExpansionRow(int type);
// Types the generation loop makes nothing for here (connectors, digital
// primitives, stimuli and the like).
std::span<const int> TypesWithoutExpansion();

// Registers the callbacks of the sources, switches, lines, probes, macros
// and display parts with the component-type table.
void InstallSourceSwitchLineHandlers();

}  // namespace orvx
