/*
 * Resolves a probe click against part pins: one routine finds the node of the pin at the nearest
 * grid point, another finds which two pins of a part the click lies between. Both scale pin grid
 * positions to drawing units with PinPoint and skip special pins. The pair search ranks pins by
 * PointSegmentDistance, while the node search walks the circuit's item list and stops at the first
 * matching pin. Nothing is kept between calls.
 */
#include "plots/probe/probe_geometry.h"

#include <algorithm>
#include <climits>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/drawing_item.h"

namespace orvx {
namespace {

int SnapToGrid(int v) {
  const int step = 8;
  int q = v / step, r = v % step;
  // C++ division truncates toward zero, so a negative remainder is shifted to make q the floor: -3
  // becomes q -1, r 5 and snaps to 0, while -5 becomes q -1, r 3 and snaps to -8.
  if (r < 0) {
    r += step;
    --q;
  }
  return (r >= 4 ? q + 1 : q) * step;
}

GridPoint PinPoint(const ComponentItem& part, int pin) {
  const GridPoint g = GetPinGridPos(&part, pin);
  return {g.x * 8, g.y * 8};
}

bool Probed(const ComponentItem& part) { return part.definition && part.definition->type != 0; }

}  // namespace

double PointSegmentDistance(GridPoint a, GridPoint b, GridPoint p, int* side) {
  const double x1 = a.x, y1 = a.y, x2 = b.x, y2 = b.y, px = p.x, py = p.y;
  double dx = x2 - x1;
  // A vertical segment gets a tiny dx and a level one a tiny slope, so the divisions below stay
  // defined.
  if (dx == 0) dx = 1e-10;
  double m = (y2 - y1) / dx;
  const double h = y1 - m * x1;
  if (m == 0) m = 1e-10;
  double denominator = m + 1 / m;
  if (denominator == 0) denominator = 1e-10;
  // Intersection of the segment's line with the perpendicular through the point. Pins (0,0) and
  // (16,0) with a click at (4,3) give a foot near (4,0), a squared distance of about 9 and side 1.
  const double fx = (px / m + py - h) / denominator;
  const double fy = m * fx + h;
  auto within = [](double v, double lo, double hi) { return v >= std::min(lo, hi) && v <= std::max(lo, hi); };
  const bool footInside = within(fx, x1, x2) || within(fy, y1, y2);
  const bool pointInside = (x1 != x2 && within(px, x1, x2)) || (y1 != y2 && within(py, y1, y2));
  if (!footInside || !pointInside) return 1e30;
  if (side) {
    const double d1 = (px - x1) * (px - x1) + (py - y1) * (py - y1);
    const double d2 = (px - x2) * (px - x2) + (py - y2) * (py - y2);
    *side = d1 < d2 ? 1 : 2;
  }
  return (px - fx) * (px - fx) + (py - fy) * (py - fy);
}

void NearestPinPair(const ComponentItem& part, GridPoint point, int* first, int* second) {
  *first = -1;
  *second = -1;
  const ComponentDef* def = part.definition;
  if (!def) return;
  const int pins = def->PinCount();
  double best = 1e30;
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
  for (int i = 0; i < pins; ++i) {
    if (def->IsSpecialPin(i)) continue;
    const GridPoint a = PinPoint(part, i);
    left = std::min(left, a.x);
    right = std::max(right, a.x);
    top = std::min(top, a.y);
    bottom = std::max(bottom, a.y);
    if (a.x == point.x && a.y == point.y) {
      *first = i;
      *second = -1;
      return;
    }
    for (int j = i + 1; j < pins; ++j) {
      if (def->IsSpecialPin(j)) continue;
      int side = 2;
      const double d = PointSegmentDistance(a, PinPoint(part, j), point, &side);
      // Strictly less, so among equally near pairs the first in pin order stays.
      if (d < best) {
        best = d;
        *first = side == 1 ? i : j;
        *second = side == 1 ? j : i;
      }
    }
  }
  // The box is complete only here, after the outer loop has visited the pins.
  if (*first >= 0 && (point.x < left - 4 || point.x > right + 4 || point.y < top - 4 || point.y > bottom + 4)) {
    *first = -1;
    *second = -1;
  }
}

bool ProbePinDigital(const ComponentItem& part, int pin) {
  if (!part.definition) return false;
  const ComponentTypeEntry& type = ComponentTypeRow(part.definition->type);
  // Class 1 makes all pins digital; class 2 asks the definition pin by pin.
  return type.pinClass == 1 || (type.pinClass == 2 && part.definition->IsDigitalKindPin(pin));
}

int PinNodeAtPoint(const CCirThread& circuit, const ProbePlace& place, GridPoint point, bool* digital) {
  const GridPoint snapped{SnapToGrid(point.x), SnapToGrid(point.y)};
  for (const CNode* n = circuit.items.head; n; n = n->next) {
    const auto* item = static_cast<const DrawingItem*>(n);
    if (item->kind != kItemComponent || item->place.macroInstance != place.level ||
        item->place.section != place.section || item->place.page != place.page ||
        (item->style.flags & (kStyleExcluded | kStyleGenerated)))
      continue;
    const auto& part = *static_cast<const ComponentItem*>(item);
    if (!Probed(part)) continue;
    for (int pin = 0; pin < part.definition->PinCount(); ++pin) {
      if (part.definition->IsSpecialPin(pin)) continue;
      const GridPoint at = PinPoint(part, pin);
      if (at.x != snapped.x || at.y != snapped.y) continue;
      if (digital) *digital = ProbePinDigital(part, pin);
      return item->nodes ? item->nodes[pin] : -1;
    }
  }
  return -1;
}

}  // namespace orvx
