// Geometric hit tests of graphic-object shapes: whether a point, or a
// selection rectangle, touches the drawn shape and not only its box. A filled
// shape is hit anywhere inside; an unfilled one (fill ColorNone) only near
// its outline. Coordinates are the caller's (device or drawing units);
// rectangles are half-open like pixel rectangles. The tests keep no state.
#pragma once

#include <cstdint>
#include <functional>

#include "circuit/component_def.h"
#include "circuit/drawing_item.h"
#include "core/profile/palette.h"

namespace orvx {

// Tolerance of the region tests: 1 below width 2, else width / 2.
int RegionTolerance(std::uint8_t width);
// Tolerance of the line tests: width / 2 + 2.
int LineTolerance(std::uint8_t width);

// Point tests: 1 for a hit, else 0.
int HitLine(int x, int y, int x1, int y1, int x2, int y2, std::uint8_t width);
int HitPolyline(int x, int y, const GridPoint* points, int count, std::uint8_t width);
int HitRectangle(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill);
int HitEllipse(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill);
int HitDiamond(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill);
int HitPie(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill);
int HitArc(int x, int y, int x1, int y1, int x2, int y2, std::uint8_t width);

// Selection-rectangle tests: 1 when the selection touches the shape.
int RectTouchesRectangle(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill);
int RectTouchesEllipse(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill);
int RectTouchesDiamond(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill);
int RectTouchesPie(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill);
// 1 when the selection meets the convex polygon of four corners (a turned
// rectangle, a diamond), edges included.
int RectTouchesQuad(const Rect& selection, const GridPoint corners[4]);

// A shape's region, as a membership test of a point.
using ShapeRegion = std::function<bool(double x, double y)>;
// 1 when all four corners of the rectangle lie in the region.
int RectCornersInRegion(const ShapeRegion& region, const Rect& rect);

// The diamond through the midpoints of the rectangle's sides: five points,
// the last closing the polygon, as it is drawn.
void DiamondPoints(const Rect& rect, GridPoint out[5]);
// The diamond polygon as a region (winding fill).
ShapeRegion DiamondRegion(const Rect& rect);
// The quarter-ellipse pie of the rectangle: centre at one of its corners,
// radii its width and height, the quadrant chosen by the rectangle's
// direction as for HitArc.
ShapeRegion PieRegion(const Rect& rect);

// Whether a point hits an item's geometry: its bounding rectangle (right
// and bottom one larger, grown by the line width) first, then the shape of
// wires, lines and the graphic objects that have one.
bool HitTest(DrawingItem* item, int x, int y);

}  // namespace orvx
