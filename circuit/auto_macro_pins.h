// Auto-macro pin blocks: a component whose definition uses the auto-macro
// shape is drawn as a box with pin leads, and owns a block saying where the
// box and each pin lie, so one placed part can be resized without touching
// its definition. The circuit file stores the block.
#pragma once

#include "circuit/drawing_item.h"

namespace orvx {

// A zeroed block for n pins (room for one even when n <= 0) that becomes the
// item's block (an earlier one is freed); null when out of memory.
AutoMacroPinBlock* AllocAutoMacroPins(ComponentItem* item, int n);
// Frees the item's block (and its pin names).
void FreeAutoMacroPins(ComponentItem* item);
// Builds the item's block from its definition (pin count, AutoRect times 8,
// pin positions); leaves the item without a block when memory runs out.
void CreateAutoMacroPins(ComponentItem* item);
// bounds := frame widened to hold every pin point (8 x, 8 y).
void UpdateAutoMacroBounds(AutoMacroPinBlock* block);
// The block's box turned by the item's orientation, moved to its position
// and normalised: the box in page coordinates.
Rect GetAutoMacroRect(const ComponentItem* item);
// Lead of pin n before rotation: from the pin point to the nearest point of
// the box. False for a pin out of range.
bool GetAutoMacroPinLead(const AutoMacroPinBlock* block, int n, GridPoint* start, GridPoint* end);

}  // namespace orvx
