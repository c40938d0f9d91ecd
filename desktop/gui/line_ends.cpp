/*
 * Works out and draws the mark at the second point of a line segment. GetLineEndPoints finds the
 * corner points and circle centre without a device context, and DrawLineEnd joins those the style
 * needs.
 */
#include "desktop/gui/line_ends.h"

#include <cmath>

namespace orvx {
namespace {

// Halves away from zero; values beyond the int range saturate.
int RoundEnd(double v) {
  v = v >= 0 ? v + 0.5 : v - 0.5;
  // NaN fails both range tests below and would reach the cast, whose result is then undefined.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// From (0,0) to (100,0) with both sizes 5, a triangle gets the tip (100,0) and sides (90,-5) and
// (90,5). A diamond steps back 5 instead of 10, so its sides are at x 95 and its back at (90,0).
LineEndPoints GetLineEndPoints(PointI p0, PointI p1, int s1, int s2, unsigned style) {
  const bool diamond = (style & kEndDiamond) != 0;
  const double l1 = diamond ? s1 : 2.0 * s1;
  double l2 = diamond ? s2 : 2.0 * s2;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  // A slanted line needs one setback for both axes, or the base would leave the line.
  if (dx != 0 && dy != 0) l2 = l1;
  const double w = s1;
  double length = std::hypot(dx, dy);
  if (length == 0) length = 1e-22;
  const double c = 1 / length;
  const double bx = p1.x - l1 * dx * c, by = p1.y - l2 * dy * c;
  // Avoids dividing by zero on a vertical line.
  const double dxs = dx != 0 ? dx : (p1.y < p0.y ? 1e-22 : -1e-22);
  const double t = M_PI / 2 - std::atan(dy / dxs);
  LineEndPoints e;
  e.tip = p1;
  e.sideOne = {RoundEnd(bx + w * std::cos(t)), RoundEnd(by - w * std::sin(t))};
  e.sideTwo = {RoundEnd(bx - w * std::cos(t)), RoundEnd(by + w * std::sin(t))};
  e.centre = {p1.x - static_cast<int>(s1 * c * dx), p1.y - static_cast<int>(s2 * c * dy)};
  if (diamond) e.back = {e.sideOne.x + e.sideTwo.x - e.tip.x, e.sideOne.y + e.sideTwo.y - e.tip.y};
  return e;
}

void DrawLineEnd(CDrawContext& ctx, PointI p0, PointI p1, unsigned style, int size1, int size2) {
  if (!ctx.dc) return;
  if (size2 == 0) size2 = size1;
  const LineEndPoints e = GetLineEndPoints(p0, p1, size1, size2, style);
  // The first matching style wins.
  if (style & kEndTriangle) {
    const PointI pts[4] = {e.tip, e.sideOne, e.sideTwo, e.tip};
    ctx.dc->Polygon(pts, 4);
  } else if (style & kEndArrow) {
    const PointI pts[3] = {e.sideOne, e.tip, e.sideTwo};
    ctx.dc->Polyline(pts, 3);
  } else if (style & kEndCircle) {
    ctx.dc->Ellipse({e.centre.x - size1, e.centre.y - size1, e.centre.x + size1, e.centre.y + size1});
  } else if (style & kEndDiamond) {
    const PointI pts[5] = {e.tip, e.sideOne, e.back, e.sideTwo, e.tip};
    ctx.dc->Polygon(pts, 5);
  }
}

}  // namespace orvx
