// What a selection drag in a circuit window keeps to, without a window: the
// far edges it may not pass, the axis Shift holds it to, and the shift that
// brings a page's objects back from negative coordinates after a drop.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;
struct DrawingItem;

// A selection stops where its right or bottom edge would pass this many
// grid steps, and (in drawing units) the largest drawing coordinate.
inline constexpr std::int32_t kDragGridLimit = 32000;
inline constexpr std::int32_t kMaxDrawingCoordinate = 256000;
// The axis anchor of a drag not yet moved.
inline constexpr std::int32_t kAxisAnchorUnset = -10000;
// After a drop objects that went left of or above 0 come back to this
// many drawing units.
inline constexpr std::int32_t kShiftIntoViewMargin = 16;
// Result bits of a finished drag: the circuit needs re-evaluation,
// attribute texts were moved, neither a structural item moved nor a copy
// was made.
inline constexpr int kDragCircuitChanged = 1;
inline constexpr int kDragAttributeTexts = 2;
inline constexpr int kDragNothingStructural = 4;

// The grid point next (grid steps) held so that the selection's right and
// bottom edges (drawing units, rounded to the nearest step) stay at or
// below kDragGridLimit when the drag moves from start to it.
GridPoint LimitDragGridPoint(GridPoint start, GridPoint next, std::int32_t right, std::int32_t bottom);
// The same for a drawing point against kMaxDrawingCoordinate.
GridPoint LimitDragDrawingPoint(GridPoint start, GridPoint next, std::int32_t right, std::int32_t bottom);
// Shift held: of the mouse's move from the anchor only the larger
// coordinate counts (y is the anchor's when it moved less than x).
GridPoint ConstrainToAxis(GridPoint anchor, GridPoint point);

// Keeps the objects of a page at non-negative coordinates. onlyNegative:
// only objects left of or above 0 count, and they come back to 16 drawing
// units; otherwise the page's objects are moved so the top-left one sits at
// 48. Everything on the page moves by whole grid steps (with the selection
// rectangle and the page's node labels); attribute offsets are clamped so no
// attribute text lies left of or above 0. True when anything moved.
bool ShiftIntoView(CCirDoc& document, int section, int page, bool onlyNegative);

// Rubber banding: the wires that lead away from a dragged selection stay
// connected, stretched orthogonally. RUBBER turns the preference on and off.
// Entry flags: the moving end keeps its x, keeps its y; the other end moves
// fully.
inline constexpr int kBandKeepX = 1, kBandKeepY = 2, kBandOtherEndMoves = 4;

// One wire end that follows the drag.
struct RubberBandEntry {
  GridPoint point{0, 0};          // where the end was, drawing units
  DrawingItem* wire = nullptr;    // an existing wire, or the stub made for the entry
  bool create = false;            // a stub wire is made for it
  std::uint16_t savedFlags = 0;   // the wire's selection flags before the drag
  int movingEnd = 0;              // 0 the wire's first end, 1 its second
  int flags = 0;                  // kBandKeepX, kBandKeepY, kBandOtherEndMoves
  int otherEnd = -1;              // the end that moves fully with the selection, -1 none
  // A stub's properties.
  std::uint8_t weight = 1;
  std::uint32_t colour = 0x0D000000;
  std::uint8_t disabled = 0;
};

class RubberBand {
 public:
  // Builds the entries for a drag of the selection on a page: wires ending
  // at a dragged pin move whole; where a moving wire end or pin meets what
  // stays, the connection slides along the wire or an L-shaped pair of
  // stubs (vertical first) keeps it. Entry wires are left out of the
  // selection while the drag runs.
  void Collect(CCirDoc& document, int section, int page);
  // The selection moved by whole grid steps: the entries' ends follow.
  void Move(int gridDx, int gridDy);
  // The drag ended: selection flags and marks back, stubs that stayed
  // without length removed.
  void Finish(CCirDoc& document);
  bool Empty() const { return entries.empty() && marked.empty(); }
  std::vector<RubberBandEntry> entries;
  // Wires moving whole because they end at a dragged pin, with their
  // selection flags before the drag.
  std::vector<std::pair<DrawingItem*, std::uint16_t>> marked;
};

}  // namespace orvx
