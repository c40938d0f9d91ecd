/*
 * Works out the geometry of a shape's objects in drawing units: snapping, moving, turning,
 * resizing, bounds, hit tests and the rubber-band drag. A selection turn goes from
 * TransformSelection through TurnCentre, which finds an object's new centre, to TransformObject,
 * which places its rect and points there. Points, pins and arc ends are absolute coordinates like
 * the rect, so code that moves one must move the other. HitTestObjects reports a grabbed handle in
 * the same edge and arc bits that ResizeTracker reads from its flags. The tracker is driven by
 * messages: kTrackBegin clears its object, so kTrackSetObject has to follow it, then come the
 * moves and kTrackEnd.
 */
#include "schematic/library/shape_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "circuit/drawing_item.h"

namespace orvx {

// Indexed by the turn applied, then by the orientation already held. Codes 1 to 3 are quarter
// turns, 4 flips top and bottom, 6 flips left and right, 5 and 7 mirror with the axes exchanged.
// The order of the indexes matters: turning a flipped object, [1][4], gives 7, while flipping a
// turned one, [4][1], gives 5.
const std::int8_t OrientationTable[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 0, 7, 4, 5, 6}, {2, 3, 0, 1, 6, 7, 4, 5}, {3, 0, 1, 2, 5, 6, 7, 4},
    {4, 5, 6, 7, 0, 1, 2, 3}, {5, 6, 7, 4, 3, 0, 1, 2}, {6, 7, 4, 5, 2, 3, 0, 1}, {7, 4, 5, 6, 1, 2, 3, 0},
};

namespace {

// Block pins stand this far apart after a resize.
constexpr int kBlockPinSpacing = 16;
// Slack of the line test and of handle grabbing, in view units.
constexpr int kLineSlack = 2;
// A line's box must exceed this in both directions, in view units, before the pointer is measured
// against the line itself. In a thinner box any point is close enough.
constexpr int kThinLineMinSize = 5;
// Margins of the repaint area and of selection bounds.
constexpr int kSelectionMargin = 3;
// Rectangle the union of no object keeps.
constexpr std::int32_t kNoBounds = 1000;
// The lowest coordinate a drag can reach on either axis, equal to the lowest auto-scroll position.
constexpr std::int32_t kTrackerMinCoordinate = -64;

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Edges are inclusive, so rects that merely touch meet. Both rects must have their sides in order.
bool Meets(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool Inside(const Rect& r, std::int64_t x, std::int64_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Tests a square around the handle, not a circle: each axis may differ by the full tolerance.
bool Near(std::int64_t hx, std::int64_t hy, std::int64_t x, std::int64_t y, int tolerance) {
  return std::llabs(hx - x) <= tolerance && std::llabs(hy - y) <= tolerance;
}

// Offset of p from the old centre turned by the code, added to the new one.
ShapePoint TurnAbout(ShapePoint p, int code, ShapePoint oldCentre, ShapePoint newCentre) {
  ShapePoint r;
  RotateOffset(code, &r.x, &r.y, p.x - oldCentre.x, p.y - oldCentre.y);
  return {newCentre.x + r.x, newCentre.y + r.y};
}

// Rounds a signed drag distance to whole steps but keeps its size at the minimum or above, on the
// side the pointer is on. With step 8 and minimum 40, -10 rounds to -8 and becomes -40; a distance
// of 0 becomes +40. A minimum of 0 lets the result be 0.
std::int32_t RoundToStep(std::int32_t distance, std::int32_t step, std::int32_t minimum) {
  std::int32_t r = SnapToStep(distance, step, 0);
  if (minimum && std::abs(r) < minimum) r = distance < 0 ? -minimum : minimum;
  return r;
}

}  // namespace

// Replaces the rect alone; points, pins and arc ends stay where they are, unlike in SetObjectRect.
void CopyObjectRect(ShapeObject& object, const Rect& rect) { object.rect = rect; }

// Gives a vertical or horizontal line a width that can be hit: left and right both 10 become 8 and
// 12. The slack is added in drawing units, so HitTestObjects enlarges it with the zoom. The result
// has its sides in order even when the object's rect runs backwards.
Rect ObjectHitRect(const ShapeObject& object) {
  Rect r = object.rect;
  if (r.right == r.left) {
    r.left -= kLineSlack;
    r.right += kLineSlack;
  } else if (r.bottom == r.top) {
    r.top -= kLineSlack;
    r.bottom += kLineSlack;
  }
  NormalizeRect(&r);
  return r;
}

ShapePoint TransformPoint(int orientation, std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
  ShapePoint p;
  RotateOffset(orientation, &p.x, &p.y, x, y);
  // The sum is formed in 64 bits and then limited, so a large offset stops at the end of the
  // 32-bit range instead of overflowing.
  return {SaturateToInt32(std::int64_t{p.x} + dx), SaturateToInt32(std::int64_t{p.y} + dy)};
}

// Maps the two corners separately and does not reorder them, so after a turn left may exceed
// right. That keeps a line's direction; RectFromPoints is the variant that orders the sides.
Rect TransformRect(const Rect& rect, int orientation, std::int32_t dx, std::int32_t dy) {
  const ShapePoint a = TransformPoint(orientation, rect.left, rect.top, dx, dy);
  const ShapePoint b = TransformPoint(orientation, rect.right, rect.bottom, dx, dy);
  return {a.x, a.y, b.x, b.y};
}

Rect RectFromPoints(ShapePoint p1, ShapePoint p2) {
  return {std::min(p1.x, p2.x), std::min(p1.y, p2.y), std::max(p1.x, p2.x), std::max(p1.y, p2.y)};
}

// Rounds to the nearest origin + n * step, halves away from the origin. The half step takes the
// sign of the difference because integer division truncates towards zero: with step 16 and origin
// 0, 24 gives (24 + 8) / 16 = 2, so 32, and -24 gives -32. A step of 0 or less leaves the value
// alone.
std::int32_t SnapToStep(std::int32_t value, std::int32_t step, std::int32_t origin) {
  if (step <= 0) return value;
  const std::int64_t difference = std::int64_t{value} - origin;
  const std::int64_t half = difference < 0 ? -(step / 2) : step / 2;
  return SaturateToInt32(origin + step * ((difference + half) / step));
}

std::int32_t ZoomDivide(std::int32_t value, std::int32_t zoom, std::int32_t scale) {
  if (zoom == 0) return value;
  const std::int64_t product = std::int64_t{value} * scale;
  // The half takes the sign of the product, which rounds halves away from zero for either sign of
  // zoom: 10 / 4 becomes (10 + 2) / 4 = 3 and -10 / 4 becomes -3.
  const std::int64_t half = (product < 0) == (zoom < 0) ? zoom / 2 : -(zoom / 2);
  return SaturateToInt32((product + half) / zoom);
}

int ObjectPointCount(const ShapeObject& object) {
  switch (object.kind) {
    case kKindPolyOpen:
    case kKindPolyClosed:
      return object.PointCount();
    case kKindBlock:
      return object.PinCount();
    case kKindArc:
      return 4;
    case kKindRoot:
      return 1;
    default:
      return 2;
  }
}

// The size counts a terminating character, as for a C buffer, so size 8 leaves at most 7
// characters and size 0 gives an empty string. A picture's file name is added only when the
// fill-table bit is set and a name was passed.
std::string ObjectDescription(const ShapeObject& object, std::size_t size, const char* pictureFileName) {
  std::string text;
  if (object.kind == kKindRoot) {
    text = object.rootShape ? object.rootShape->name : std::string(kShapeNotFoundName);
  } else {
    for (const char* k = KeywordFromKind(object.kind); *k; ++k)
      text += static_cast<char>(std::toupper(static_cast<unsigned char>(*k)));
    if (object.kind == kKindText)
      text += " (" + object.text + ")";
    else if (object.kind == kKindPicture && (object.fColor & kFillTableBit) && pictureFileName)
      text += std::string(" (") + pictureFileName + ")";
  }
  if (size == 0) return {};
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

void OffsetObject(ShapeObject& object, std::int32_t dx, std::int32_t dy) {
  object.rect = {object.rect.left + dx, object.rect.top + dy, object.rect.right + dx,
                 object.rect.bottom + dy};
  switch (object.kind) {
    case kKindPolyOpen:
    case kKindPolyClosed:
      for (ShapePoint& p : object.points) p = {p.x + dx, p.y + dy};
      break;
    case kKindBlock:
      for (BlockPin& p : object.pins) {
        p.x += dx;
        p.y += dy;
      }
      break;
    case kKindArc:
      object.arcStart = {object.arcStart.x + dx, object.arcStart.y + dy};
      object.arcEnd = {object.arcEnd.x + dx, object.arcEnd.y + dy};
      break;
    case kKindRoot:
      object.rootOrigin = {object.rootOrigin.x + dx, object.rootOrigin.y + dy};
      break;
    default:
      break;
  }
}

// Scales the points from the object's present rect to the new one: with x from 0 to 10 mapped to
// 20 to 40, 5 becomes 20 * 5 / 10 + 20 = 30. If either rect has no width or no height nothing
// changes, which avoids dividing by zero and keeps the points from collapsing onto a line that
// could not be scaled back.
void FitPointsToRect(ShapeObject& object, const Rect& rect) {
  const Rect& o = object.rect;
  const std::int64_t ow = o.right - o.left, oh = o.bottom - o.top;
  const std::int64_t nw = rect.right - rect.left, nh = rect.bottom - rect.top;
  if (ow == 0 || oh == 0 || nw == 0 || nh == 0) return;
  for (ShapePoint& p : object.points) {
    p.x = SaturateToInt32(nw * (p.x - o.left) / ow + rect.left);
    p.y = SaturateToInt32(nh * (p.y - o.top) / oh + rect.top);
  }
  // Must come last: o refers to this very rect, and the loop above needs its old values.
  object.rect = rect;
}

// An object without points keeps the rect it has.
void PolyBounds(ShapeObject& object) {
  if (object.points.empty()) return;
  Rect r{object.points[0].x, object.points[0].y, object.points[0].x, object.points[0].y};
  for (const ShapePoint& p : object.points) r = Union(r, Rect{p.x, p.y, p.x, p.y});
  object.rect = r;
}

void SetObjectRect(const Rect& rect, ShapeObject& object) {
  switch (object.kind) {
    case kKindPolyOpen:
    case kKindPolyClosed:
      FitPointsToRect(object, rect);
      break;
    case kKindArc:
      object.rect = rect;
      NormalizeRect(&object.rect);
      break;
    case kKindBlock: {
      const ShapeObject styles = object;  // the pins' styles survive the new layout
      object.rect = rect;
      LayoutBlockPins(object, rect, &styles, kBlockPinSpacing, -1);
      break;
    }
    default:
      // Stored as given, without ordering the sides: a line runs from (left, top) to (right,
      // bottom), so reversed sides carry its direction.
      object.rect = rect;
      break;
  }
}

// Maps corner to corner between the old rect o and the turned rect n, so no rounded centre is
// involved. For code 1 with o 10 wide by 4 high and n 4 wide by 10 high, both at the origin, (0,
// 0) goes to (4, 0) and (10, 4) to (0, 10). Codes 4 and 6 return one coordinate untouched, which
// relies on TurnCentre keeping that coordinate of the centre.
ShapePoint MapPointForOrientation(int code, ShapePoint p, const Rect& o, const Rect& n) {
  switch (code & 7) {
    case 1:
      return {n.right + o.top - p.y, p.x + n.bottom - o.right};
    case 2:
      return {o.right + n.left - p.x, n.bottom + o.top - p.y};
    case 3:
      return {p.y + n.left - o.top, n.top + o.right - p.x};
    case 4:
      return {p.x, n.bottom + o.top - p.y};
    case 5:
      return {o.bottom + n.left - p.y, n.bottom + o.left - p.x};
    case 6:
      return {o.right + n.left - p.x, p.y};
    case 7:
      return {p.y + n.left - o.top, p.x + n.top - o.left};
    default:
      return p;
  }
}

// Changes only the order of the pins; TransformObject has already mapped their positions. Pins 1 2
// 3 4 become 2 1 4 3 when the halves are reversed, 3 4 1 2 when they are exchanged and 4 3 2 1
// when both happen, as for codes 2 and 5. With an odd count the second half holds the extra pin.
void ReorderBlockPins(std::vector<BlockPin>& pins, int code, bool wide) {
  const std::size_t half = pins.size() / 2;
  auto reverseHalves = [&] {
    std::reverse(pins.begin(), pins.begin() + static_cast<std::ptrdiff_t>(half));
    std::reverse(pins.begin() + static_cast<std::ptrdiff_t>(half), pins.end());
  };
  auto exchangeHalves = [&] {
    std::rotate(pins.begin(), pins.begin() + static_cast<std::ptrdiff_t>(half), pins.end());
  };
  switch (code & 7) {
    case 2:
    case 5:
      std::reverse(pins.begin(), pins.end());
      break;
    case 1:
    case 6:
      wide ? reverseHalves() : exchangeHalves();
      break;
    case 3:
    case 4:
      wide ? exchangeHalves() : reverseHalves();
      break;
    default:
      break;
  }
}

// Turns the centre of the rect about the pivot (px, py), so that objects turned one at a time keep
// their places relative to each other. With the pivot at (0, 0), a centre at (10, 4) goes to (-4,
// 10) for code 1 and to (4, 10) for code 7.
ShapePoint TurnCentre(const Rect& rect, int code, std::int32_t px, std::int32_t py) {
  const std::int32_t mx = (rect.left + rect.right) / 2, my = (rect.top + rect.bottom) / 2;
  switch (code & 7) {
    case 1:
      return {px - (my - py), py + (mx - px)};
    case 2:
      return {2 * px - mx, 2 * py - my};
    case 3:
      return {px + (my - py), py - (mx - px)};
    case 4:
      return {mx, 2 * py - my};
    case 5:
      return {px - (my - py), py - (mx - px)};
    case 6:
      return {2 * px - mx, my};
    case 7:
      return {px + (my - py), py + (mx - px)};
    default:
      return {mx, my};
  }
}

// Turns one object and puts its centre at (cx, cy). The pivot is already accounted for in that
// centre, so px and py have no effect here.
void TransformObject(ShapeObject& object, int code, std::int32_t cx, std::int32_t cy, std::int32_t px,
                     std::int32_t py) {
  (void)px;
  (void)py;
  const Rect old = object.rect;
  std::int32_t width = old.right - old.left, height = old.bottom - old.top;
  // Odd codes exchange the axes, so the sizes change places.
  if (code & 1) std::swap(width, height);
  Rect turned;
  turned.left = cx - width / 2;
  // Derived from left rather than from the centre, so an odd size survives: width 5 about 10 gives
  // 8 to 13.
  turned.right = turned.left + width;
  turned.top = cy - height / 2;
  turned.bottom = turned.top + height;
  // Rounded the same way as in TurnCentre, so code 0 gives equal centres and leaves line and arc
  // ends in place.
  const ShapePoint oldCentre{(old.left + old.right) / 2, (old.top + old.bottom) / 2};
  const ShapePoint newCentre{cx, cy};
  switch (object.kind) {
    case kKindRoot:
      object.rect = turned;
      object.rootOrigin = MapPointForOrientation(code, object.rootOrigin, old, turned);
      break;
    case kKindPolyOpen:
    case kKindPolyClosed:
      object.rect = turned;
      for (ShapePoint& p : object.points) p = MapPointForOrientation(code, p, old, turned);
      break;
    case kKindBlock: {
      object.rect = turned;
      for (BlockPin& pin : object.pins) {
        const ShapePoint p = MapPointForOrientation(code, {pin.x, pin.y}, old, turned);
        pin.x = p.x;
        pin.y = p.y;
      }
      // The proportions before the turn decide; a square block counts as not wide.
      ReorderBlockPins(object.pins, code, std::abs(old.bottom - old.top) < std::abs(old.right - old.left));
      break;
    }
    case kKindLine:
    case kKindCurrent: {
      // Each end turns about the centre, so the line keeps its direction.
      const ShapePoint a = TurnAbout({old.left, old.top}, code, oldCentre, newCentre);
      const ShapePoint b = TurnAbout({old.right, old.bottom}, code, oldCentre, newCentre);
      object.rect = {a.x, a.y, b.x, b.y};
      break;
    }
    case kKindArc: {
      object.rect = turned;
      NormalizeRect(&object.rect);
      object.arcStart = TurnAbout(object.arcStart, code, oldCentre, newCentre);
      object.arcEnd = TurnAbout(object.arcEnd, code, oldCentre, newCentre);
      // A mirror reverses the arc's direction: keep the same part of the ellipse.
      if ((code & 7) == 4 || (code & 7) == 6) std::swap(object.arcStart, object.arcEnd);
      break;
    }
    default:
      SetObjectRect(turned, object);
      break;
  }
}

void TransformSelection(ShapeDef& shape, int code, int flags, std::int32_t px, std::int32_t py) {
  for (ShapeObject& object : shape.objects) {
    if (!(flags & kTransformAll) && !object.Selected()) continue;
    // Roots and texts keep their own orientation besides their rect. Without this flag only their
    // place and extent change.
    if (flags & kTransformComposeOrientation) {
      if (object.kind == kKindRoot) object.rootRotation = OrientationTable[code & 7][object.rootRotation & 7];
      if (object.kind == kKindText) object.textAlign = OrientationTable[code & 7][object.textAlign & 7];
    }
    const ShapePoint centre = TurnCentre(object.rect, code, px, py);
    TransformObject(object, code, centre.x, centre.y, px, py);
  }
}

// With a mask of 0 the unselected objects are counted, otherwise those sharing a flag bit with the
// mask; all overrides both. When nothing counts, the rect comes back as 1000 on every side, so
// callers should go by the returned count. The rect pointer may be null.
int GetObjectsBounds(const ShapeDef& shape, Rect* rect, std::uint16_t mask, bool all) {
  int count = 0;
  Rect bounds{kNoBounds, kNoBounds, kNoBounds, kNoBounds};
  for (const ShapeObject& object : shape.objects) {
    const bool counted = all || (mask == 0 ? !object.Selected() : (object.flags & mask) != 0);
    if (!counted) continue;
    const Rect hit = ObjectHitRect(object);
    bounds = count == 0 ? hit : Union(bounds, hit);
    ++count;
  }
  if (count > 0 && (mask & 1)) {
    // The far sides get one unit more than the near ones: 10 to 20 becomes 7 to 24.
    bounds = {bounds.left - kSelectionMargin, bounds.top - kSelectionMargin,
              bounds.right + kSelectionMargin + 1, bounds.bottom + kSelectionMargin + 1};
  }
  if (rect) *rect = bounds;
  return count;
}

// The rect is both input and output: it brings the area to test, with ordered sides, and returns
// the slightly enlarged union of the objects touched, or stays unchanged when there are none. With
// toggle, objects that become deselected are counted too, so the result is not the size of the
// selection.
int SelectObjectsInRect(ShapeDef& shape, Rect& rect, bool toggle) {
  int count = 0;
  Rect area{};
  for (ShapeObject& object : shape.objects) {
    const Rect hit = ObjectHitRect(object);
    if (!Meets(hit, rect)) continue;
    if (toggle)
      object.flags ^= kObjectSelected;
    else
      object.flags |= kObjectSelected;
    // Collected apart from rect, because the objects still to come must be tested against the
    // caller's area.
    area = count == 0 ? hit : Union(area, hit);
    ++count;
  }
  if (count > 0) rect = {area.left - 2, area.top - 2, area.right + 4, area.bottom + 4};
  return count;
}

// Returns the index of the object under the point, -1 for none, with the handle code or 0 for its
// body. Everything is compared in view units, so the handle tolerance stays nearly the same on
// screen at any zoom.
int HitTestObjects(const ShapeDef& shape, ShapePoint point, double zoomX, double zoomY, int primary,
                   int* handle) {
  const std::int64_t x = std::llround(point.x * zoomX), y = std::llround(point.y * zoomY);
  // Gives 2 up to a zoom below 1.5 and 3 from there on; the primary object's handles reach 2
  // further.
  const int base = std::clamp(static_cast<int>(2 * zoomX), 2, 3);
  if (handle) *handle = 0;
  // Later objects are tried first, so where objects overlap the last in the list wins, and its
  // body hides the handles of those before it.
  for (int i = shape.ObjectCount() - 1; i >= 0; --i) {
    const ShapeObject& object = shape.objects[static_cast<std::size_t>(i)];
    const int tolerance = base + (i == primary ? 2 : 0);
    auto view = [&](const Rect& r) {
      return Rect{static_cast<std::int32_t>(std::llround(r.left * zoomX)),
                  static_cast<std::int32_t>(std::llround(r.top * zoomY)),
                  static_cast<std::int32_t>(std::llround(r.right * zoomX)),
                  static_cast<std::int32_t>(std::llround(r.bottom * zoomY))};
    };
    auto hit = [&](int code) {
      if (handle) *handle = code;
      return i;
    };
    const Rect r = view(ObjectHitRect(object));
    if (object.kind == kKindRoot || object.kind == kKindText) {
      if (Inside(r, x, y)) return hit(0);
      continue;
    }
    if (object.kind == kKindLine || object.kind == kKindCurrent) {
      // Taken from the raw rect, not the ordered one, so the left-top code means the line's first
      // end even when that end lies to the right.
      const Rect ends = view(object.rect);
      // The ends are tried before the box test, since a pointer just beyond an end is within
      // tolerance but outside the box.
      if (object.Selected()) {
        if (Near(ends.left, ends.top, x, y, tolerance)) return hit(kEdgeLeft | kEdgeTop);
        if (Near(ends.right, ends.bottom, x, y, tolerance)) return hit(kEdgeRight | kEdgeBottom);
      }
      if (!Inside(r, x, y)) continue;
      // Unequal ends also keep the division below from being by zero. For a line from (0, 0) to
      // (40, 20) and a pointer at (20, 11), lineY is 10 and the difference of 1 is a hit.
      if (ends.left != ends.right && r.right - r.left > kThinLineMinSize &&
          r.bottom - r.top > kThinLineMinSize) {
        // Slanted lines: the pointer must lie near the line itself.
        const double lineY = ends.top + double(ends.bottom - ends.top) * double(x - ends.left) /
                                            double(ends.right - ends.left);
        if (std::abs(lineY - double(y)) > kLineSlack) continue;
      }
      return hit(0);
    }
    Rect box = object.kind == kKindBlock ? view(object.rect) : r;
    NormalizeRect(&box);
    box.right += 1;
    box.bottom += 1;
    // Tried before the frame handles: an arc's end can lie at the middle of a side, where that
    // side's handle would otherwise take it.
    if (object.kind == kKindArc && object.Selected()) {
      if (Near(std::llround(object.arcStart.x * zoomX), std::llround(object.arcStart.y * zoomY), x, y,
               tolerance))
        return hit(kArcStartPoint);
      if (Near(std::llround(object.arcEnd.x * zoomX), std::llround(object.arcEnd.y * zoomY), x, y, tolerance))
        return hit(kArcEndPoint);
    }
    // On so small an object the handles would cover the whole body and leave nowhere to grab it
    // for a move, so it offers its body only.
    if (box.right - box.left <= 2 * tolerance || box.bottom - box.top <= 2 * tolerance) {
      if (Inside(box, x, y)) return hit(0);
      continue;
    }
    if (object.Selected()) {
      const std::int32_t mx = (box.left + box.right) / 2, my = (box.top + box.bottom) / 2;
      const struct {
        std::int32_t hx, hy;
        std::uint32_t code;
      } handles[8] = {{box.left, box.top, kEdgeLeft | kEdgeTop},         {mx, box.top, kEdgeTop},
                      {box.right, box.top, kEdgeRight | kEdgeTop},       {box.right, my, kEdgeRight},
                      {box.right, box.bottom, kEdgeRight | kEdgeBottom}, {mx, box.bottom, kEdgeBottom},
                      {box.left, box.bottom, kEdgeLeft | kEdgeBottom},   {box.left, my, kEdgeLeft}};
      for (const auto& h : handles)
        if (Near(h.hx, h.hy, x, y, tolerance)) return hit(static_cast<int>(h.code));
    }
    if (Inside(box, x, y)) return hit(0);
  }
  return -1;
}

// The given flags replace those copied from the source, so the caller decides whether the copy is
// selected. Null when the copy could not be added.
ShapeObject* AddShapeObjectCopyAt(ShapeDef& shape, const ShapeObject& object, ShapePoint offset,
                                  std::uint16_t flags) {
  ShapeObject* copy = AddShapeObjectCopy(shape, object);
  if (!copy) return nullptr;
  copy->flags = flags;
  OffsetObject(*copy, offset.x, offset.y);
  return copy;
}

// --- The resize tracker -----------------------------------------------------------

void ResizeTracker::Draw() {
  // Calling this again with the same state erases the band, which is why Move draws once before it
  // changes the dragged point and once after.
  if (host_.drawRubberBand) {
    TrackerData shown;
    shown.flags = flags_;
    shown.kind = kind_;
    shown.object = object_;
    shown.point = moving_;
    host_.drawRubberBand(target_, shown);
  }
}

namespace {

// One axis of the target as the tracker drags it: the dragged side moves,
// the other is the anchor.
struct Axis {
  std::int32_t moving, anchor;
};

// When neither side of an axis is dragged, as x is for a top handle, the second side counts as
// moving; Move then leaves that coordinate alone and JoinAxis puts both back unchanged.
Axis SplitAxis(bool firstSideDragged, std::int32_t first, std::int32_t second) {
  return firstSideDragged ? Axis{first, second} : Axis{second, first};
}

void JoinAxis(bool firstSideDragged, Axis axis, std::int32_t* first, std::int32_t* second) {
  *first = firstSideDragged ? axis.moving : axis.anchor;
  *second = firstSideDragged ? axis.anchor : axis.moving;
}

}  // namespace

void ResizeTracker::Apply() {
  if (flags_ & kTrackKeepCorners) {
    // A dragged arc end does not change the frame, and kTrackBegin sets no anchor for it, so
    // joining the axes would use stale values.
    if (ArcPointDragged()) return;
    JoinAxis(flags_ & kEdgeLeft, {moving_.x, anchor_.x}, &target_.left, &target_.right);
    JoinAxis(flags_ & kEdgeTop, {moving_.y, anchor_.y}, &target_.top, &target_.bottom);
    return;
  }
  // A newly drawn object runs from the anchor to the pointer, and the sides may be in reverse
  // order.
  target_ = {anchor_.x, anchor_.y, moving_.x, moving_.y};
}

void ResizeTracker::Move(ShapePoint p) {
  const bool lineKind = kind_ == kKindLine || kind_ == kKindCurrent;
  // In title blocks a line is held horizontal or vertical, whichever is nearer to the pointer,
  // with ties going to horizontal. Holding Control frees it; without a controlDown callback the
  // key counts as not held.
  if (host_.titleBlockMode && kind_ == kKindLine && !(host_.controlDown && host_.controlDown())) {
    if (std::abs(p.x - anchor_.x) >= std::abs(p.y - anchor_.y))
      p.y = anchor_.y;
    else
      p.x = anchor_.x;
  }
  // The inner max keeps the upper bound from falling below the lower one, for which std::clamp has
  // no defined result.
  p.x = std::clamp(p.x, kTrackerMinCoordinate, std::max(kTrackerMinCoordinate, host_.limits.right));
  p.y = std::clamp(p.y, kTrackerMinCoordinate, std::max(kTrackerMinCoordinate, host_.limits.bottom));

  // Zero leaves an axis free. Height and width steps are measured from the anchor, while snapX
  // puts the coordinate itself on a multiple of 8. For a relay anchored at y 100 with the pointer
  // at 118, the distance 18 rounds to 16, is raised to 40 and gives 140.
  int heightStep = 0, minHeight = 0, widthStep = 0, minWidth = 0;
  bool snapX = false;
  switch (kind_) {
    case kKindAnimatedRelay:
      heightStep = 8;
      minHeight = 40;
      widthStep = 8;
      minWidth = 16;
      break;
    case kKindAnimatedMeter:
      heightStep = 8;
      minHeight = 48;
      widthStep = 8;
      minWidth = 32;
      break;
    case kKindAnimatedAnalogBar:
      heightStep = 8;
      minHeight = 32;
      snapX = true;
      break;
    case kKindAnimatedTrafficLight:
      heightStep = 8;
      minHeight = 48;
      snapX = true;
      break;
    case kKindAnimatedDpstSwitch:
      heightStep = 24;
      snapX = true;
      break;
    case kKindAnimatedMotor:
    case kKindAnimatedSpstSwitch:
    case kKindAnimatedSpdtSwitch:
    case kKindSwitch:
      heightStep = 16;
      snapX = true;
      break;
    case kKindAnimatedAnalogLed:
      snapX = true;
      break;
    default:
      break;
  }
  if (heightStep) p.y = anchor_.y + RoundToStep(p.y - anchor_.y, heightStep, minHeight);
  if (widthStep) p.x = anchor_.x + RoundToStep(p.x - anchor_.x, widthStep, minWidth);
  if (snapX) p.x = SnapToStep(p.x, 8, 0);

  if (onScreen_) Draw();  // XOR: erases the band shown
  // A motor's dragged corner does not follow the pointer; kTrackOffset is what shifts it.
  if (kind_ != kKindAnimatedMotor) {
    if (flags_ & kArcStartPoint) {
      arcStart_ = p;
    } else if (flags_ & kArcEndPoint) {
      arcEnd_ = p;
    } else {
      // A side handle changes its own axis only, and a pointer level with the anchor keeps the
      // last coordinate so that the frame does not collapse. Lines are exempt, since a horizontal
      // or vertical line has no extent on one axis.
      if (((flags_ & (kEdgeLeft | kEdgeRight)) && p.x != anchor_.x) || lineKind) moving_.x = p.x;
      if (((flags_ & (kEdgeTop | kEdgeBottom)) && p.y != anchor_.y) || lineKind) moving_.y = p.y;
    }
  }
  Apply();
  Draw();
  onScreen_ = true;
}

int ResizeTracker::Message(int message, TrackerData& data) {
  switch (message) {
    case kTrackBegin:
      flags_ = data.flags;
      target_ = saved_ = data.rect;
      // The object of the previous drag is dropped here, but kind_ stays as last set.
      object_ = nullptr;
      onScreen_ = false;
      if (!ArcPointDragged()) {
        const Axis x = SplitAxis(flags_ & kEdgeLeft, target_.left, target_.right);
        const Axis y = SplitAxis(flags_ & kEdgeTop, target_.top, target_.bottom);
        moving_ = {x.moving, y.moving};
        anchor_ = {x.anchor, y.anchor};
      }
      return 1;
    case kTrackMove:
      Move(data.point);
      return 1;
    case kTrackEnd: {
      if (host_.releaseMouse) host_.releaseMouse();
      // Erases the band while the drawn state is still unchanged; Apply and the normalising below
      // may alter target_.
      if (onScreen_) Draw();
      onScreen_ = false;
      Apply();
      if (flags_ & kTrackNormalise) NormalizeRect(&target_);
      if (object_ && object_->kind == kKindArc) {
        object_->arcStart = arcStart_;
        object_->arcEnd = arcEnd_;
      }
      // A polygon dragged by its handles reports the rect it started with, and its points are not
      // touched here.
      if ((flags_ & kTrackKeepCorners) && object_ &&
          (object_->kind == kKindPolyOpen || object_->kind == kKindPolyClosed))
        target_ = saved_;
      data.rect = target_;
      // Only a target without width and height reports 0; a flat line, empty in one direction,
      // still reports 1.
      return (target_.right == target_.left && target_.bottom == target_.top) ? 0 : 1;
    }
    case kTrackSwapArcEnds:
      if (object_ && object_->kind == kKindArc) {
        if (onScreen_) Draw();
        std::swap(arcStart_, arcEnd_);
        // The drag bits change places along with the points, so the pointer goes on dragging the
        // same point. Both bits are cleared before either is set, and the old ones are read from
        // the copy.
        const std::uint32_t arcBits = flags_ & (kArcStartPoint | kArcEndPoint);
        flags_ &= ~(kArcStartPoint | kArcEndPoint);
        if (arcBits & kArcStartPoint) flags_ |= kArcEndPoint;
        if (arcBits & kArcEndPoint) flags_ |= kArcStartPoint;
        if (onScreen_) Draw();
      }
      return 1;
    case kTrackRedraw:
      // Draws without erasing first, so it suits a band that a repaint has already wiped out; a
      // band still showing would be erased.
      if (onScreen_) {
        Apply();
        Draw();
      }
      return 1;
    case kTrackApply:
      // Reports the present target without ending the drag, with its sides possibly in reverse
      // order.
      Apply();
      data.rect = target_;
      return 1;
    case kTrackSetKind:
      kind_ = data.kind;
      return 1;
    case kTrackGetStart:
      data.point = arcStart_;
      return 1;
    case kTrackGetEnd:
      data.point = arcEnd_;
      return 1;
    case kTrackSetWindow:
      window_ = data.window;
      return 1;
    case kTrackSetObject:
      // The pointer is kept until the next kTrackBegin or kTrackSetObject, and kTrackEnd writes
      // the arc ends through it, so the object must stay in place during the drag.
      object_ = data.object;
      if (object_ && object_->kind == kKindArc) {
        arcStart_ = object_->arcStart;
        arcEnd_ = object_->arcEnd;
      }
      return 1;
    case kTrackOffset:
      // Shifts the dragged corner but not the anchor; the target follows at the next Apply.
      moving_.x += data.point.x;
      moving_.y += data.point.y;
      return 1;
    default:
      return 1;
  }
}

}  // namespace orvx
