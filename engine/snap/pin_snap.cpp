/*
 * Pulls positions onto nearby grid points with one shared search: coordinates become whole grid
 * indexes, the grid points of the current page are visited in list order, and the nearest one
 * within a step is turned back into drawing units. A text goes through the point search on a copy
 * of its anchor, while an item compares its own grid points with the visited ones. With nothing in
 * reach, positions stay as they were and the result is false.
 */
#include "engine/snap/pin_snap.h"

#include <cstdlib>
#include <limits>

#include "circuit/cir_thread.h"
#include "circuit/cir_view.h"
#include "circuit/drawing_item.h"
#include "circuit/grid_text.h"

namespace orvx {

namespace {

// Larger than any distance of two points within one grid step.
constexpr std::int64_t kNoCandidate = 30000;

// Calls visit(gx, gy) for every grid point of the components, buses and
// wires of the current page, in list order, skipping `except`.
template <typename Visit>
void ForEachPageGridPoint(const CCirThread& circuit, const DrawingItem* except, Visit visit) {
  PageRef ref{};
  circuit.GetPageRef(&ref);
  const int instance = circuit.ShownInstance();
  for (CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item == except) continue;
    if (item->kind != kItemComponent && item->kind != kItemWire && item->kind != kItemBus) continue;
    // Section, page and shown macro instance must all match, so an item of another instance
    // attracts nothing even at the same coordinates.
    if (item->place.section != ref.section || item->place.page != ref.pageIndex ||
        item->place.macroInstance != instance)
      continue;
    int count = 0;
    GridPoint* points = GetGridPoints(item, &count);
    for (int i = 0; i < count; ++i) visit(points[i]);
    FreeGridPoints(points);
  }
}

// The product is formed in 64 bits and then saturated, so an extreme index does not wrap; index 3
// gives 24.
std::int32_t ToDrawingUnits(std::int64_t index) { return SaturateToInt32(index * 8); }

}  // namespace

std::int32_t SnapGridIndex(std::int32_t c) {
  // Widened first because the magnitude of the smallest 32-bit value does not fit in 32 bits. For
  // example, 11 leaves 3 and gives 1, 12 leaves 4 and gives 2, and -12 gives -2.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(c));
  const std::int64_t index = magnitude / 8 + (magnitude % 8 > 3 ? 1 : 0);
  return static_cast<std::int32_t>(c < 0 ? -index : index);
}

bool SnapPointToPin(const CCirThread& circuit, GridPoint* point) {
  const std::int64_t px = SnapGridIndex(point->x), py = SnapGridIndex(point->y);
  std::int64_t best = kNoCandidate;
  GridPoint found{};
  ForEachPageGridPoint(circuit, nullptr, [&](GridPoint g) {
    const std::int64_t dx = std::llabs(g.x - px), dy = std::llabs(g.y - py);
    // The sum ranks the candidates, so a straight neighbour at 1 beats a diagonal one at 2.
    if (dx > 1 || dy > 1 || dx + dy >= best) return;
    best = dx + dy;
    found = g;
  });
  if (best == kNoCandidate) return false;
  point->x = ToDrawingUnits(found.x);
  point->y = ToDrawingUnits(found.y);
  return true;
}

bool SnapItemToPins(const CCirThread& circuit, DrawingItem* item) {
  const std::int64_t ix = SnapGridIndex(item->x), iy = SnapGridIndex(item->y);
  int ownCount = 0;
  GridPoint* own = GetGridPoints(item, &ownCount);
  std::int64_t best = kNoCandidate, newX = ix, newY = iy;
  ForEachPageGridPoint(circuit, item, [&](GridPoint g) {
    for (int i = 0; i < ownCount; ++i) {
      const std::int64_t dx = static_cast<std::int64_t>(g.x) - own[i].x;
      const std::int64_t dy = static_cast<std::int64_t>(g.y) - own[i].y;
      if (std::llabs(dx) > 1 || std::llabs(dy) > 1 || std::llabs(dx) + std::llabs(dy) >= best) continue;
      best = std::llabs(dx) + std::llabs(dy);
      // The shift that brings own[i] onto g is added to the item's rounded index: x = 19 has index
      // 2, and a dx of 1 makes it 3, which is 24 in drawing units.
      newX = ix + dx;
      newY = iy + dy;
    }
  });
  FreeGridPoints(own);
  if (best == kNoCandidate) return false;
  const std::int32_t x = ToDrawingUnits(newX), y = ToDrawingUnits(newY);
  // A match at distance 0 can still move an item that lies off the grid, from 19 to 16 for
  // example.
  if (x == item->x && y == item->y) return false;
  if (item->kind == kItemWire) {
    // A wire moves whole: its second end follows the first.
    item->endX = SaturateToInt32(static_cast<std::int64_t>(item->endX) + x - item->x);
    item->endY = SaturateToInt32(static_cast<std::int64_t>(item->endY) + y - item->y);
  }
  // Written after the wire's end was shifted, because that shift is measured from the old x and y.
  item->x = x;
  item->y = y;
  item->attributesDirty = 1;
  item->boundsDirty = 1;
  return true;
}

bool SnapTextToPin(const CCirThread& circuit, GridTextItem* text) {
  GridPoint anchor{text->x, text->y};
  if (!SnapPointToPin(circuit, &anchor) || (anchor.x == text->x && anchor.y == text->y)) return false;
  if (circuit.view && circuit.view->host) circuit.view->host->RedrawText(text, 1);
  text->x = anchor.x;
  text->y = anchor.y;
  return true;
}

}  // namespace orvx
