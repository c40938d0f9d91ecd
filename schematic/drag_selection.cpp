#include "schematic/drag_selection.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "circuit/node_numbering.h"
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

bool Selected(const DrawingItem* item) { return (item->style.flags & kStyleSelected) != 0; }

GridPoint EndOf(const DrawingItem* wire, int end) {
  return end == 0 ? GridPoint{wire->x, wire->y} : GridPoint{wire->endX, wire->endY};
}
bool Same(GridPoint a, GridPoint b) { return a.x == b.x && a.y == b.y; }

// A wire end slides along the wire's own direction: a horizontal wire's
// end keeps its x (it moves up and down with the selection), a vertical
// one's keeps its y.
int AxisFlags(const DrawingItem* wire) {
  if (wire->y == wire->endY && wire->x != wire->endX) return kBandKeepX;
  if (wire->x == wire->endX && wire->y != wire->endY) return kBandKeepY;
  return 0;
}

// What stays where a moving end or pin lies: unselected wires ending there,
// pins of unselected parts, unselected grid texts.
struct AtPoint {
  std::vector<std::pair<DrawingItem*, int>> wires;  // wire and its end there
  DrawingItem* part = nullptr;                      // the first unselected part with a pin there
  int pins = 0;
  int texts = 0;
  bool Nothing() const { return wires.empty() && pins == 0 && texts == 0; }
};

AtPoint FindAtPoint(CCirThread& c, int section, int page, GridPoint p) {
  AtPoint at;
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (Selected(item) || !OnPage(item->place, section, page)) continue;
    if (item->kind == kItemWire) {
      for (int end = 0; end < 2; ++end)
        if (Same(EndOf(item, end), p)) {
          at.wires.emplace_back(item, end);
          break;
        }
    } else if (item->kind == kItemComponent) {
      const auto* part = static_cast<const ComponentItem*>(item);
      const int pins = part->definition ? part->definition->PinCount() : 0;
      for (int i = 0; i < pins; ++i)
        if (Same(GetPinPos(item, i), p)) {
          if (!at.part) at.part = item;
          ++at.pins;
        }
    }
  }
  for (CNode* n = c.gridTexts.head; n; n = n->next) {
    auto* text = static_cast<GridTextItem*>(n);
    if ((text->style.flags & kStyleSelected) || !OnPage(text->place, section, page)) continue;
    const GridPoint g = GridTextPoint(text);
    if (g.x * kUnits == p.x && g.y * kUnits == p.y) ++at.texts;
  }
  return at;
}

// The selected parts of the page and their pin points.
template <class F>
void ForEachDraggedPin(CCirThread& c, int section, int page, F&& f) {
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* item = static_cast<DrawingItem*>(n);
    if (item->kind != kItemComponent || !Selected(item) || !OnPage(item->place, section, page)) continue;
    const auto* part = static_cast<const ComponentItem*>(item);
    const int pins = part->definition ? part->definition->PinCount() : 0;
    for (int i = 0; i < pins; ++i) f(item, GetPinPos(item, i));
  }
}

}  // namespace

void RubberBand::Collect(CCirDoc& document, int section, int page) {
  entries.clear();
  marked.clear();
  CCirThread& c = document.circuit;
  // Pass 1: wires ending at a dragged pin move whole.
  ForEachDraggedPin(c, section, page, [&](DrawingItem*, GridPoint p) {
    for (CNode* n = c.items.head; n; n = n->next) {
      auto* wire = static_cast<DrawingItem*>(n);
      if (wire->kind != kItemWire || Selected(wire) || !OnPage(wire->place, section, page)) continue;
      if (!Same(EndOf(wire, 0), p) && !Same(EndOf(wire, 1), p)) continue;
      marked.emplace_back(wire, wire->style.flags);
      wire->style.flags |= kStyleSelected;
    }
  });
  std::vector<RubberBandEntry> made;
  auto stub = [&](GridPoint p, int flags, const DrawingItem* like) {
    RubberBandEntry e;
    e.point = p;
    e.create = true;
    e.movingEnd = 1;
    e.flags = flags;
    e.otherEnd = (flags & kBandOtherEndMoves) ? 0 : -1;
    if (like) e.weight = like->style.weight, e.colour = like->style.borderColour;
    e.disabled = like ? like->style.disabled : 0;
    made.push_back(e);
  };
  // Pass 2, at the pins: a pin meeting a pin that stays (or several things,
  // or a text) keeps its connection by an L of two stubs, vertical first.
  ForEachDraggedPin(c, section, page, [&](DrawingItem*, GridPoint p) {
    const AtPoint at = FindAtPoint(c, section, page, p);
    if (at.Nothing()) return;
    if (at.pins == 0 && at.texts == 0 && at.wires.size() == 1) return;  // a bus wire: not followed
    const std::uint8_t disabled = at.part ? at.part->style.disabled : 0;
    stub(p, kBandKeepX, nullptr);
    made.back().disabled = disabled;
    stub(p, kBandKeepX | kBandOtherEndMoves, nullptr);
    made.back().disabled = disabled;
  });
  // Pass 2, at the ends of the moving wires.
  for (CNode* n = c.items.head; n; n = n->next) {
    auto* wire = static_cast<DrawingItem*>(n);
    if (wire->kind != kItemWire || !Selected(wire) || !OnPage(wire->place, section, page)) continue;
    const int axis = AxisFlags(wire);
    int ownEntries[2] = {-1, -1};
    for (int end = 0; end < 2; ++end) {
      const GridPoint p = EndOf(wire, end);
      const AtPoint at = FindAtPoint(c, section, page, p);
      if (at.Nothing()) continue;
      if (at.wires.size() == 1 && at.pins == 0 && at.texts == 0) {
        RubberBandEntry other;
        other.point = p;
        other.wire = at.wires[0].first;
        other.movingEnd = at.wires[0].second;
        other.flags = axis;
        made.push_back(other);
      } else {
        stub(p, axis, wire);
      }
      RubberBandEntry own;
      own.point = p;
      own.wire = wire;
      own.movingEnd = end;
      own.otherEnd = 1 - end;
      own.flags = axis;
      ownEntries[end] = static_cast<int>(made.size());
      made.push_back(own);
    }
    // Entries at both ends: each end moves by its own entry.
    if (ownEntries[0] >= 0 && ownEntries[1] >= 0)
      made[static_cast<std::size_t>(ownEntries[0])].otherEnd = made[static_cast<std::size_t>(ownEntries[1])].otherEnd = -1;
  }
  // The stubs, of zero length at their point; every entry's wire stays out
  // of the selection while the drag runs (its ends move by the entries).
  for (RubberBandEntry& e : made) {
    if (e.create) {
      WireItem* wire = c.NewWire();
      if (!wire) continue;  // out of memory: that connection is not kept
      wire->place.section = section, wire->place.page = page, wire->place.macroInstance = 1;
      wire->x = wire->endX = e.point.x;
      wire->y = wire->endY = e.point.y;
      wire->style.weight = e.weight;
      wire->style.borderColour = e.colour;
      wire->style.disabled = e.disabled;
      wire->boundsDirty = 1;
      e.wire = wire;
    }
    if (!e.wire) continue;
    e.savedFlags = e.wire->style.flags;
    for (const auto& [wire, flags] : marked)
      if (wire == e.wire) e.savedFlags = flags;
    entries.push_back(e);
  }
  for (RubberBandEntry& e : entries) e.wire->style.flags &= static_cast<std::uint16_t>(~kStyleSelected);
}

void RubberBand::Move(int gridDx, int gridDy) {
  const std::int32_t dx = gridDx * kUnits, dy = gridDy * kUnits;
  for (RubberBandEntry& e : entries) {
    DrawingItem* w = e.wire;
    std::int32_t* mx = e.movingEnd == 0 ? &w->x : &w->endX;
    std::int32_t* my = e.movingEnd == 0 ? &w->y : &w->endY;
    if (!(e.flags & kBandKeepX)) *mx += dx;
    if (!(e.flags & kBandKeepY)) *my += dy;
    if (e.otherEnd >= 0) {
      (e.otherEnd == 0 ? w->x : w->endX) += dx;
      (e.otherEnd == 0 ? w->y : w->endY) += dy;
    }
    w->boundsDirty = 1;
  }
}

void RubberBand::Finish(CCirDoc& document) {
  std::vector<DrawingItem*> emptyStubs;
  for (RubberBandEntry& e : entries) {
    e.wire->style.flags = e.savedFlags;
    e.wire->boundsDirty = 1;
    if (e.create && e.wire->x == e.wire->endX && e.wire->y == e.wire->endY &&
        std::find(emptyStubs.begin(), emptyStubs.end(), e.wire) == emptyStubs.end())
      emptyStubs.push_back(e.wire);
  }
  for (const auto& [wire, flags] : marked) wire->style.flags = flags;
  // A stub the drag never stretched would stay as a wire without length.
  for (DrawingItem* wire : emptyStubs) document.circuit.DeleteItem(wire);
  entries.clear();
  marked.clear();
}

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
