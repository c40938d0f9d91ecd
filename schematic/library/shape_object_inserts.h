// The two objects the shape editor's object tools add only after a
// question: a polygon of a number of points the user gives, and a Root that
// embeds another shape of the same library. This is what the tools do to
// the edited shape once the question is answered; the questions themselves
// are dialogs of the window layer (shape_insert_dialogs.h).
#pragma once

#include <vector>

#include "core/commands/command_ids.h"
#include "schematic/library/shape_library.h"

namespace orvx {

// Fewer points make no polygon; more would only be dragged apart one by one.
inline constexpr int kMinPolygonPoints = 2;
inline constexpr int kMaxPolygonPoints = 1000;
// The first new point and the step between points, along the diagonal.
inline constexpr int kNewPolygonStep = 5;
// A new Root's shape starts here.
inline constexpr int kNewRootCorner = 20;

bool PolygonPointCountAccepted(int count);

// Appends a polygon of the kind (kKindPolyClosed or kKindPolyOpen) with the
// points (5, 5), (10, 10), ... and its rectangle from them, and makes it
// the one selected object. Null, the shape unchanged, for a count that is
// not accepted or when memory runs out.
ShapeObject* AddPolygonWithPoints(ShapeDef& shape, std::int16_t kind, int count);

// Appends a Root referring to chosen (pointer and name), placed so that the
// chosen shape's bounds start at (20, 20), and makes it the one selected
// object. Null, the shape unchanged, without a chosen shape, when it is the
// edited shape itself, or when memory runs out.
ShapeObject* AddEmbeddedShape(ShapeDef& edited, ShapeDef* chosen);

// The library whose shape is edited, else the one holding the group (of
// the shape or title-block lists); null for neither.
ShapeLibrary* FindShapeLibraryOf(const ShapeDef* edited, const ComponentGroup* group);
// The shapes the Root tool offers: every shape of the library, the edited
// one too, when it holds more than one; none otherwise.
std::vector<ShapeDef*> EmbeddableShapes(const ShapeLibrary* library);

}  // namespace orvx
