// Pulling points, items and grid texts of a schematic page onto a nearby
// pin or wire grid point, so that connections close without exact placement.
// Positions are in drawing units, eight to a grid step; only a candidate
// within one grid step in x and in y is taken.
#pragma once

#include <cstdint>

#include "circuit/component_def.h"

namespace orvx {

class CCirThread;
struct DrawingItem;
struct GridTextItem;

// Grid index of a coordinate, rounded to the nearer step (c / 8, plus one
// when c mod 8 is more than 3); negative coordinates round as their mirror
// images, so snapping behaves the same on both sides of the origin.
std::int32_t SnapGridIndex(std::int32_t c);

// Moves the point onto the nearest grid point of a component, bus or wire of
// the circuit's current page; the first of equally near ones wins. Returns
// whether a grid point was within reach (the point then lies on it).
bool SnapPointToPin(const CCirThread& circuit, GridPoint* point);

// Moves the item (a wire with both ends) so that one of its grid points
// lands on the nearest grid point of another item of the page; sets its
// change flags when it moved. Returns whether it moved.
bool SnapItemToPins(const CCirThread& circuit, DrawingItem* item);

// Snaps a grid text's anchor; when it moves, the view redraws the text at
// its old place before the text takes the new anchor. Returns whether it moved.
bool SnapTextToPin(const CCirThread& circuit, GridTextItem* text);

}  // namespace orvx
