// Shapes: a named list of drawing objects held by value in one growable array,
// with its bounds. This is the array's operations (append with defaults,
// delete, clear, find), the bounds computation, the object-by-object
// comparison of two shapes, the marking of the shapes a shape depends on
// through Root objects, and the shape version circuit files announce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "schematic/library/shape_object.h"

namespace orvx {

// Node kind of shapes in a library's list.
inline constexpr int kShapeNodeKind = 11;

// The circuit model's view of a shape (name and bounds, ComponentShape::frame)
// extended by what the shape libraries keep.
struct ShapeDef : ComponentShape {
  ShapeDef() = default;
  explicit ShapeDef(std::string shapeName) { name = std::move(shapeName); }

  int nodeKind = kShapeNodeKind;  // tells shapes from groups in the editor's tree
  std::int16_t groupId = 0;       // group in the library's tree; 0 the root
  std::int16_t usedMark = 0;
  std::vector<ShapeObject> objects;  // in drawing order
  std::string sourceName;            // name in the library or circuit it was copied from
  std::int16_t nameClash = 0;        // the migration's target library has a shape of this name
  bool boundsDirty = true;           // bounds must be recomputed before use
  bool oldFormat = false;            // Root positions still in the pre-10.0 convention

  Rect& Bounds() { return frame; }
  const Rect& Bounds() const { return frame; }
  int ObjectCount() const { return static_cast<int>(objects.size()); }
};

// Appends an object of the kind with its defaults; null when the array
// cannot grow. Pointers to the shape's objects are invalid afterwards.
ShapeObject* AddShapeObject(ShapeDef& shape, std::int16_t kind);
// Appends a copy of source (which may be an object of the same shape).
ShapeObject* AddShapeObjectCopy(ShapeDef& shape, const ShapeObject& source);
// Removes the object (found by address); nothing when it is not the shape's.
void DeleteShapeObject(ShapeDef& shape, const ShapeObject* object);
void ClearShapeObjects(ShapeDef& shape);
int IndexOfShapeObject(const ShapeDef& shape, const ShapeObject* object);
// Appends copies of src's objects to dst and copies name, old-format flag and
// bounds (not group, marks or source name).
void CopyShapeContent(ShapeDef* dst, const ShapeDef* src);
inline void CopyShapeInto(ShapeDef* dst, const ShapeDef* src) { CopyShapeContent(dst, src); }

// Recomputes a dirty shape's bounds (first those of the dirty shapes its
// Roots reference); nothing when it is not dirty.
void ComputeShapeBounds(ShapeDef& shape);
inline void EnsureShapeBounds(ShapeDef& shape) { ComputeShapeBounds(shape); }

// 0 when the shapes' objects are equal as the library merge counts them.
int ShapesDiffer(const ShapeDef& a, const ShapeDef& b);
// Marks the shape and every shape it reaches through Root objects.
void MarkShapeUsed(ShapeDef& shape);
// "Shape Version" written by a circuit or clipboard file of that version.
std::uint32_t ShapeVersionForFileVersion(std::uint32_t fileVersion);

}  // namespace orvx
