#include "schematic/drag_selection.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/object_operations.h"

namespace orvx {
namespace {

constexpr std::int32_t kUnits = 8;  // drawing units per grid step

// Grid steps of a drawing coordinate, to the nearest step.
std::int32_t NearestStep(std::int32_t v) {
  return static_cast<std::int32_t>((v >= 0 ? v + kUnits / 2 : v - kUnits / 2) / kUnits);
}

bool HasSecondPoint(const DrawingItem* item) {
  return item->kind == kItemWire || item->kind == kItemGraphicObject;
}

bool OnPage(const PlaceRecord& place, int section, int page) {
  return place.macroInstance == 1 && place.section == section && place.page == page;
}

// An attribute text may not stand left of or above 0: its offset is raised
// until the item's position plus the offset is not negative.
void RaiseAttributeOffset(const DrawingItem* item, AttributeNode* attribute) {
  if (item->x + attribute->offsetX < 0) attribute->offsetX = -item->x;
  if (item->y + attribute->offsetY < 0) attribute->offsetY = -item->y;
}

}  // namespace

GridPoint LimitDragGridPoint(GridPoint start, GridPoint next, std::int32_t right, std::int32_t bottom) {
  const std::int64_t r = NearestStep(right), b = NearestStep(bottom);
  if (r + next.x - start.x > kDragGridLimit) next.x = static_cast<std::int32_t>(start.x - r + kDragGridLimit);
  if (b + next.y - start.y > kDragGridLimit) next.y = static_cast<std::int32_t>(start.y - b + kDragGridLimit);
  return next;
}

GridPoint LimitDragDrawingPoint(GridPoint start, GridPoint next, std::int32_t right, std::int32_t bottom) {
  if (std::int64_t{right} + next.x - start.x > kMaxDrawingCoordinate)
    next.x = static_cast<std::int32_t>(std::int64_t{start.x} - right + kMaxDrawingCoordinate);
  if (std::int64_t{bottom} + next.y - start.y > kMaxDrawingCoordinate)
    next.y = static_cast<std::int32_t>(std::int64_t{start.y} - bottom + kMaxDrawingCoordinate);
  return next;
}

GridPoint ConstrainToAxis(GridPoint anchor, GridPoint point) {
  const std::int64_t dx = std::llabs(std::int64_t{point.x} - anchor.x);
  const std::int64_t dy = std::llabs(std::int64_t{point.y} - anchor.y);
  if (dy < dx)
    point.y = anchor.y;
  else
    point.x = anchor.x;
  return point;
}

bool ShiftIntoView(CCirDoc& document, int section, int page, bool onlyNegative) {
  CCirThread& c = document.circuit;
  std::int64_t minX = 30000 * kUnits, minY = 30000 * kUnits;
  bool any = false;
  auto take = [&](std::int32_t x, std::int32_t y) {
    if (onlyNegative && x >= 0 && y >= 0) return;
    minX = std::min<std::int64_t>(minX, x), minY = std::min<std::int64_t>(minY, y);
    any = true;
  };
  const DocRect& box = document.selectionRect;
  const bool boxHere = box.left != -1 && document.selectionSection == section && document.selectionPage == page;
  if (boxHere) take(std::min(box.left, box.right), std::min(box.top, box.bottom));
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (!OnPage(item->place, section, page)) continue;
    std::int32_t x = item->x, y = item->y;
    if (HasSecondPoint(item)) x = std::min(x, item->endX), y = std::min(y, item->endY);
    take(x, y);
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if (OnPage(text->place, section, page)) take(text->x, text->y);
  }
  std::int64_t dx = 0, dy = 0;
  if (any && onlyNegative) {
    if (minX < 0) dx = kShiftIntoViewMargin - minX;
    if (minY < 0) dy = kShiftIntoViewMargin - minY;
  } else if (any) {
    dx = 3 * kShiftIntoViewMargin - minX, dy = 3 * kShiftIntoViewMargin - minY;
  }
  const bool shift = dx != 0 || dy != 0;
  if (shift) {
    // Whole grid steps, rounded away from the page's origin so that
    // nothing stays below the margin.
    const auto steps = [](std::int64_t d) {
      return static_cast<std::int32_t>(d >= 0 ? (d + kUnits - 1) / kUnits : d / kUnits);
    };
    const std::int32_t ex = steps(dx), ey = steps(dy);
    int result = 0;
    document.ApplyToObjects(nullptr, ex, ey, ex * kUnits, ey * kUnits, 0, kOpMovePage, 0, &result);
    if (boxHere) {
      DocRect& moved = document.selectionRect;
      moved.left += ex * kUnits, moved.right += ex * kUnits;
      moved.top += ey * kUnits, moved.bottom += ey * kUnits;
    }
    // The node numbers drawn on this page follow their parts.
    if (section >= 0 && section < c.sectionCount) {
      CircuitSection& s = c.sections[section];
      for (int i = 0; i < s.nodeCount && i < s.nodeCapacity; ++i) {
        SchematicNode& node = s.nodeTable[i];
        if (node.page != page) continue;
        node.referenceX += ex * kUnits, node.referenceY += ey * kUnits;
      }
    }
  }
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->place.macroInstance != 1) continue;
    for (CNode* a = item->attributes.head; a; a = a->next)
      RaiseAttributeOffset(item, static_cast<AttributeNode*>(a));
    item->attributesDirty = item->boundsDirty = 1;
  }
  return shift;
}

}  // namespace orvx
