/*
 * Keeps a shape's objects in one growable array and derives from it the shape's bounds, its
 * equality with another shape and the set of shapes it reaches. Bounds are computed lazily:
 * boundsDirty asks for it, and a Root object takes its rectangle from the bounds of the shape it
 * references, so those are computed first. Appending or erasing can move the array, which makes
 * earlier object pointers stale; code that holds on to an object should keep its index instead.
 */
#include "schematic/library/shape_def.h"

#include <cstdint>
#include <limits>
#include <new>

#include "circuit/drawing_item.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

// The analog bar draws its scale outside its rectangle.
constexpr int kAnalogBarMargin = 10;
constexpr int kAnalogBarScaleWidth = 35;

void Merge(Rect& into, const Rect& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::min(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::max(into.bottom, r.bottom);
}

bool RectsEqual(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Rectangle kinds are settled by kind, line colour and rectangle alone, before the fill is looked
// at. Roots compare by rootName and placement; the rootShape pointer is not consulted, so equal
// shapes from two libraries can match.
bool ObjectsEqual(const ShapeObject& a, const ShapeObject& b) {
  if (a.kind != b.kind || a.bColor != b.bColor) return false;
  if (IsRectangleKind(a.kind)) return RectsEqual(a.rect, b.rect);
  if (IsFillableKind(a.kind) && a.fColor != b.fColor) return false;
  switch (a.kind) {
    case kKindPolyOpen:
    case kKindPolyClosed:
      return a.points == b.points;
    case kKindText:
      return a.text == b.text && RectsEqual(a.rect, b.rect) && !a.font.DiffersIgnoringColour(b.font) &&
             a.textAlign == b.textAlign && a.textUp == b.textUp;
    case kKindBlock:
      return RectsEqual(a.rect, b.rect) && a.pins == b.pins;
    case kKindArc:
      return RectsEqual(a.rect, b.rect) && a.arcStart == b.arcStart && a.arcEnd == b.arcEnd;
    case kKindRoot:
      return a.rootOrigin == b.rootOrigin && a.rootRotation == b.rootRotation && a.rootName == b.rootName;
    default:
      return true;
  }
}

// Coordinates come from library files: margins are added in 64 bits and
// held to the int range.
constexpr std::int32_t kMaxCoordinate = std::numeric_limits<std::int32_t>::max();

// Recursion through Roots guarded by the dirty flag, cleared before descending.
void ComputeBounds(ShapeDef& shape) {
  if (!shape.boundsDirty) return;
  // Clearing the flag before the recursion is what ends a cycle of Roots: a shape met again is no
  // longer dirty, and its current frame is used as it stands.
  shape.boundsDirty = false;
  for (ShapeObject& object : shape.objects)
    if (object.kind == kKindRoot && object.rootShape && object.rootShape->boundsDirty)
      ComputeBounds(*object.rootShape);
  Rect& bounds = shape.Bounds();
  bounds = Rect{0, 0, 0, 0};
  // The first object replaces the zero rectangle instead of being merged with it; otherwise the
  // origin would be part of every shape's bounds.
  bool first = true;
  for (ShapeObject& object : shape.objects) {
    // Computing bounds also drops the selection, so a caller that wants an object selected must
    // set the flag afterwards.
    object.flags &= static_cast<std::uint16_t>(~kObjectSelected);
    if (object.kind == kKindRoot && object.rootShape) {
      object.rect = TransformRect(object.rootShape->Bounds(), object.rootRotation, object.rootOrigin.x,
                                  object.rootOrigin.y);
      NormalizeRect(&object.rect);
    }
    Rect r = object.rect;
    // A bar at {0, 0, 20, 100} counts as {-10, -10, 65, 110}, because the scale adds its 35 units
    // on the right only.
    if (object.kind == kKindAnimatedAnalogBar) {
      r.left = SaturateToInt32(std::int64_t{r.left} - kAnalogBarMargin);
      r.top = SaturateToInt32(std::int64_t{r.top} - kAnalogBarMargin);
      r.right = SaturateToInt32(std::int64_t{r.right} + kAnalogBarMargin + kAnalogBarScaleWidth);
      r.bottom = SaturateToInt32(std::int64_t{r.bottom} + kAnalogBarMargin);
    } else if (object.kind == kKindLine) {
      // Only the local copy is normalised; the line's own rectangle keeps the order of its end
      // points.
      NormalizeRect(&r);
    }
    if (first)
      bounds = r;
    else
      Merge(bounds, r);
    first = false;
  }
  // An empty extent grows by one unit, inward at the end of the range.
  if (bounds.right == bounds.left) bounds.right < kMaxCoordinate ? ++bounds.right : --bounds.left;
  if (bounds.bottom == bounds.top) bounds.bottom < kMaxCoordinate ? ++bounds.bottom : --bounds.top;
}

}  // namespace

ShapeObject* AddShapeObject(ShapeDef& shape, std::int16_t kind) {
  try {
    shape.objects.emplace_back(kind);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &shape.objects.back();
}

ShapeObject* AddShapeObjectCopy(ShapeDef& shape, const ShapeObject& source) {
  // Source may live in the array that is about to grow: copy it first.
  ShapeObject copy(source.kind);
  CopyShapeObject(copy, source);
  try {
    shape.objects.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return &shape.objects.back();
}

void DeleteShapeObject(ShapeDef& shape, const ShapeObject* object) {
  const int index = IndexOfShapeObject(shape, object);
  if (index < 0) return;
  // Later objects move down by one, so indices above the deleted one are off by one for whoever
  // kept them.
  shape.objects.erase(shape.objects.begin() + index);
}

void ClearShapeObjects(ShapeDef& shape) {
  shape.objects.clear();
  shape.objects.shrink_to_fit();
}

int IndexOfShapeObject(const ShapeDef& shape, const ShapeObject* object) {
  // The upper end is exclusive. A pointer to a copy outside the array gives -1.
  if (shape.objects.empty() || object < shape.objects.data() ||
      object >= shape.objects.data() + shape.objects.size())
    return -1;
  return static_cast<int>(object - shape.objects.data());
}

void CopyShapeContent(ShapeDef* dst, const ShapeDef* src) {
  if (!dst || !src) return;
  // The snapshot keeps the loop valid when dst is src, which then doubles its objects. If an
  // append fails, the rest is skipped but name, format flag and frame are still taken over.
  const std::vector<ShapeObject> objects = src->objects;  // src may be dst
  for (const ShapeObject& object : objects)
    if (!AddShapeObjectCopy(*dst, object)) break;
  dst->name = src->name;
  dst->oldFormat = src->oldFormat;
  dst->frame = src->frame;
}

void ComputeShapeBounds(ShapeDef& shape) { ComputeBounds(shape); }

int ShapesDiffer(const ShapeDef& a, const ShapeDef& b) {
  // Two empty shapes count as different, since an empty shape on either side gives 1.
  if (a.objects.empty() || b.objects.empty() || a.objects.size() != b.objects.size()) return 1;
  for (std::size_t i = 0; i < a.objects.size(); ++i)
    if (!ObjectsEqual(a.objects[i], b.objects[i])) return 1;
  return 0;
}

// Walked with an explicit stack: a marked shape is never followed again, so
// cycles end, and long reference chains cost no call depth.
void MarkShapeUsed(ShapeDef& shape) {
  std::vector<ShapeDef*> pending{&shape};
  while (!pending.empty()) {
    ShapeDef* next = pending.back();
    pending.pop_back();
    // Empty shapes stay unmarked. Marks are not reset here, so a mark left from an earlier pass
    // stops the walk at that shape.
    if (next->objects.empty() || next->usedMark) continue;
    next->usedMark = 1;
    for (ShapeObject& object : next->objects)
      if (object.kind == kKindRoot && object.rootShape) pending.push_back(object.rootShape);
  }
}

std::uint32_t ShapeVersionForFileVersion(std::uint32_t fileVersion) {
  // Only exact versions match: 0x60000 gives 10, while 0x60001 falls to the default 7.
  switch (fileVersion) {
    case 0x50014:
      return 8;
    case 0x60000:
      return 10;
    case 0x70000:
      return 11;
    case 0x80000:
      return 12;
    case 0x80001:
      return 13;
    case 0x90000:
      return 14;
    case 0xa0000:
      return 0xa0000;
    case 0xa0001:
      return 0xa0001;
    case 0xb0001:
      return 0xb0000;
    default:
      return 7;
  }
}

}  // namespace orvx
