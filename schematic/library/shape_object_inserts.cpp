/*
 * Grows an edited shape by a polygon or a Root and finds the library and shapes such an edit can
 * draw on. Both insertions test the request first, then append, set the rectangle, mark the bounds
 * dirty and leave the selection to SelectOnly. The pointer they return is to the element inside
 * shape.objects, which the shape owns.
 */
#include "schematic/library/shape_object_inserts.h"

#include <new>

#include "schematic/library/shape_geometry.h"

namespace orvx {

namespace {

// The object must already be in the shape: its bit is cleared along with the others', so it can
// only be set after the loop.
void SelectOnly(ShapeDef& shape, ShapeObject* object) {
  for (ShapeObject& other : shape.objects) other.flags &= static_cast<std::uint16_t>(~kObjectSelected);
  object->flags |= kObjectSelected;
}

// With an edited shape the group is ignored; otherwise the group's topmost parent is compared by
// address with each library's rootGroup.
ShapeLibrary* LibraryOf(const ShapeLibraryList& list, const ShapeDef* edited, const ComponentGroup* group) {
  const ComponentGroup* top = group;
  while (top && top->parent) top = top->parent;
  for (const auto& library : list.libraries) {
    if (edited && library->Holds(edited)) return library.get();
    if (!edited && top == &library->rootGroup) return library.get();
  }
  return nullptr;
}

}  // namespace

bool PolygonPointCountAccepted(int count) { return count >= kMinPolygonPoints && count <= kMaxPolygonPoints; }

ShapeObject* AddPolygonWithPoints(ShapeDef& shape, std::int16_t kind, int count) {
  if ((kind != kKindPolyClosed && kind != kKindPolyOpen) || !PolygonPointCountAccepted(count)) return nullptr;
  ShapeObject* polygon = AddShapeObject(shape, kind);
  if (!polygon) return nullptr;
  if (!AllocShapePoints(*polygon, count)) {
    shape.objects.pop_back();  // a polygon without its points is no object
    return nullptr;
  }
  for (int i = 0; i < count; ++i) {
    const std::int32_t at = kNewPolygonStep * (i + 1);
    polygon->points[static_cast<std::size_t>(i)] = {at, at};
  }
  PolyBounds(*polygon);
  shape.boundsDirty = true;
  SelectOnly(shape, polygon);
  return polygon;
}

ShapeObject* AddEmbeddedShape(ShapeDef& edited, ShapeDef* chosen) {
  if (!chosen || chosen == &edited) return nullptr;
  EnsureShapeBounds(*chosen);
  ShapeObject root;
  InitRootObject(root);
  // A chosen shape with left -10 and top 4 gets the origin (30, 16), which puts its corner at 20
  // both ways.
  root.rootOrigin = {kNewRootCorner - chosen->Bounds().left, kNewRootCorner - chosen->Bounds().top};
  root.rootRotation = 0;
  root.rootShape = chosen;
  // Copying the name and growing the list can both run out of memory; root is a local until then,
  // so nothing has to be taken back.
  try {
    root.rootName = chosen->name;
    edited.objects.push_back(std::move(root));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ShapeObject* added = &edited.objects.back();
  const Rect& b = chosen->Bounds();
  added->rect = {b.left + added->rootOrigin.x, b.top + added->rootOrigin.y, b.right + added->rootOrigin.x,
                 b.bottom + added->rootOrigin.y};
  edited.boundsDirty = true;
  SelectOnly(edited, added);
  return added;
}

ShapeLibrary* FindShapeLibraryOf(const ShapeDef* edited, const ComponentGroup* group) {
  if (!edited && !group) return nullptr;
  if (ShapeLibrary* found = LibraryOf(ShapeLibraries(), edited, group)) return found;
  return LibraryOf(TitleBlockLibraries(), edited, group);
}

std::vector<ShapeDef*> EmbeddableShapes(const ShapeLibrary* library) {
  std::vector<ShapeDef*> shapes;
  // The edited shape stays in the list; AddEmbeddedShape is what refuses it.
  if (!library || library->Count() <= 1) return shapes;
  shapes.reserve(library->shapes.size());
  for (const auto& shape : library->shapes) shapes.push_back(shape.get());
  return shapes;
}

}  // namespace orvx
