// The program's own standard libraries, made from the catalog: a shape for
// every kind of part in one plain drawing style, one component definition for
// every component type with its pins, and a title block. The files installed
// with the program (standard.cmp, standard.shp, standard.tbk) are written from
// these by the library tool, so the two never drift apart.
#pragma once

#include "circuit/component_library.h"
#include "schematic/library/shape_library.h"

namespace orvx {

// Grid step in drawing units: pins lie on grid points.
inline constexpr int kShapeGridStep = 8;

// Fills an empty library with the standard shapes.
void BuildStandardShapes(ShapeLibrary& library);
// Fills an empty library with the standard title block.
void BuildStandardTitleBlocks(ShapeLibrary& library);
// Fills an empty library with one definition per named component type, each
// linked to its shape in `shapes` (built by BuildStandardShapes).
void BuildStandardComponents(ComponentLibrary& library, const ShapeLibrary& shapes);

}  // namespace orvx
