// Rename Components without a window: every part and bus of the circuit
// gets a fresh default name in position order (per section, R1, R2 ...)
// and every text that named the old names is rewritten, as one undo step.
#pragma once

#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;
class CCirThread;

// The dialog's order choice: columns (top to bottom, then left to right) or
// rows (left to right, then top to bottom).
inline constexpr int kRenameByColumns = 1570;
inline constexpr int kRenameByRows = 1571;

// Orders the item list: graphic objects first (in their order), then the
// parts and buses by their top-left pin and the wires by their first point,
// on the 8-unit grid in rows or columns, then everything else (off the grid,
// at negative positions, or of another kind) in its old order.
void SortItemsByPosition(CCirThread& circuit, bool rows);

// The whole command after its dialog; the number of parts and buses
// renamed (the undo step "Rename Components" is saved even when none is).
int RenameComponents(CCirDoc& document, bool rows);

}  // namespace orvx
