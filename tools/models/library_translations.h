// Where the value cells of an old library version go: per model type (and,
// for version 4, per old type code) the stored positions and the current
// parameter index of each, or none (the cell is dropped).
#pragma once

#include <span>

namespace orvx {

// Stored positions from..to go to target..target + (to - from); a target
// of -1 drops them.
struct CellRange {
  int from, to, target;
};

struct CellTranslation {
  int storedCells = 0;  // -1: the type's present parameter count
  std::span<const CellRange> ranges;
  // The current index of a stored position, -1 when dropped or not covered.
  int Target(int stored) const;
};

// Version 6.1 and 5 tables of a model type; null for a type without one.
const CellTranslation* Translation61(int type);
const CellTranslation* Translation5(int type);
// Version 4: the model type of an old type code (-1 for an unknown code)
// and its table.
int Version4Type(int code);
const CellTranslation* Translation4(int code);

}  // namespace orvx
