/*
 * Decides whether a point or a selection rectangle touches a drawn shape. HitTest is the entry for
 * a whole item: it tests the enlarged bounding box first and then picks a point test by the item's
 * kind. Lines, arcs and unfilled diamonds compare the point with small squares around points
 * stepped along the outline. Ellipses and pies are instead grown for the outer limit and, when
 * unfilled, shrunk to form a hole. The selection tests also go from outer shape to hole, and their
 * hole test relies on the regions being convex.
 */
#include "schematic/shape_hit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/item_bounds.h"

namespace orvx {
namespace {

constexpr double kDegToRad = 0.017453292519943295;

// The order of the corners is lost here. A pie's quadrant depends on that order, so a pie
// rectangle must go through PieGrown and QuarterOf as given and not normalised.
Rect Normalised(const Rect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Grown by g on every side (shrunk for negative g), normalised first.
Rect Inflated(const Rect& r, int g) {
  const Rect n = Normalised(r);
  // A negative g of more than half a side turns the result over (left > right). Callers either
  // check for that or rely on InEllipse refusing such radii.
  return {n.left - g, n.top - g, n.right + g, n.bottom + g};
}

bool InRect(int x, int y, const Rect& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Half-open like InRect: with cx 10 and half 2 the accepted x are 8 to 11.
bool InSquare(int x, int y, int cx, int cy, int half) {
  return x >= cx - half && x < cx + half && y >= cy - half && y < cy + half;
}

// Inside the ellipse about (cx, cy) with radii rx, ry; strict excludes the
// outline.
bool InEllipse(double x, double y, double cx, double cy, double rx, double ry, bool strict) {
  // Besides avoiding a division by zero, this makes a turned-over or empty ellipse hold no point,
  // so an unfilled ellipse too small for a hole is hit all over.
  if (rx <= 0 || ry <= 0) return false;
  const double u = (x - cx) / rx, v = (y - cy) / ry;
  const double s = u * u + v * v;
  return strict ? s < 1.0 : s <= 1.0;
}

// The ellipse inscribed in a normalised rectangle.
bool InInscribed(double x, double y, const Rect& r, bool strict) {
  return InEllipse(x, y, (r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, (r.right - r.left) / 2.0,
                   (r.bottom - r.top) / 2.0, strict);
}

// The quarter ellipse of a rectangle given by two corners: its centre is a
// corner, its radii the side lengths, and its quadrant starts at startDeg.
struct Quarter {
  int cx, cy, rx, ry;
  int startDeg;
};

// For a slanted pair the arc runs from the first corner to the second as the angle grows, with y
// pointing down. From (0, 0) to (10, 20) the centre is (0, 20), the radii are 10 and 20 and the
// start is 270: angle 270 gives (0, 0) and 360 gives (10, 20). When both differences are negative,
// or either is zero, the initial values with start 90 stand.
Quarter QuarterOf(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1, dy = y2 - y1;
  Quarter q{x1, y2, std::abs(dx), std::abs(dy), 90};
  if (dx > 0 && dy > 0) {
    q.startDeg = 270;
  } else if (dx < 0 && dy > 0) {
    q = {x2, y1, q.rx, q.ry, 0};
  } else if (dx > 0 && dy < 0) {
    q = {x2, y1, q.rx, q.ry, 180};
  }
  return q;
}

// The quadrant box of a quarter: x and y ranges from the centre outwards.
void QuadrantBox(const Quarter& q, double* x0, double* x1, double* y0, double* y1) {
  // With y growing downwards, 0 to 90 degrees lies right of and below the centre, 90 to 180 left
  // and below, 180 to 270 left and above.
  const bool right = q.startDeg == 0 || q.startDeg == 270;
  const bool down = q.startDeg == 0 || q.startDeg == 90;
  *x0 = right ? q.cx : q.cx - q.rx;
  *x1 = right ? q.cx + q.rx : q.cx;
  *y0 = down ? q.cy : q.cy - q.ry;
  *y1 = down ? q.cy + q.ry : q.cy;
}

bool InPie(double x, double y, const Quarter& q, bool strict) {
  double x0, x1, y0, y1;
  QuadrantBox(q, &x0, &x1, &y0, &y1);
  // The straight sides count as inside even when strict is set; strict excludes only the curve.
  if (x < x0 || x > x1 || y < y0 || y > y1) return false;
  return InEllipse(x, y, q.cx, q.cy, q.rx, q.ry, strict);
}

// The pie rectangle moved by g away from its centre on every side, the sides
// keeping their order; false when shrinking would turn a side over.
bool PieGrown(const Rect& r, int g, Rect* out) {
  // The signs keep the rectangle's direction, so QuarterOf finds the same quadrant while both
  // sides have a length. {10, 0, 0, 20} grown by 2 becomes {12, -2, -2, 22}, still running right
  // to left. A side shrunk to exactly zero still returns true, and out is written in either case.
  const int sx = r.right >= r.left ? 1 : -1, sy = r.bottom >= r.top ? 1 : -1;
  *out = {r.left - sx * g, r.top - sy * g, r.right + sx * g, r.bottom + sy * g};
  return (out->right - out->left) * sx >= 0 && (out->bottom - out->top) * sy >= 0;
}

// Whether the continuous rectangle [l, r] x [t, b] meets the ellipse region:
// the point of the rectangle nearest the centre decides (per-axis scaling
// keeps the nearest point).
bool RectMeetsEllipse(double l, double t, double r, double b, double cx, double cy, double rx, double ry) {
  // std::clamp requires its lower bound not to exceed the upper, so an empty range must leave
  // here. RectMeetsPie passes one whenever the selection misses the quadrant box.
  if (l > r || t > b) return false;
  return InEllipse(std::clamp(cx, l, r), std::clamp(cy, t, b), cx, cy, rx, ry, false);
}

bool RectMeetsPie(const Rect& s, const Quarter& q) {
  double x0, x1, y0, y1;
  QuadrantBox(q, &x0, &x1, &y0, &y1);
  const Rect n = Normalised(s);
  // Inside the quadrant box the pie and its full ellipse are the same region, so clipping the
  // selection to the box allows the plain ellipse test.
  return RectMeetsEllipse(std::max<double>(n.left, x0), std::max<double>(n.top, y0),
                          std::min<double>(n.right, x1), std::min<double>(n.bottom, y1), q.cx, q.cy, q.rx,
                          q.ry);
}

// The sign tells on which side of the line from a to b the point p lies; zero means on the line.
double Cross(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// A point is outside when two edges see it on opposite sides, which works for either winding and
// keeps the edges inside. For {0, 0, 10, 10} the point (1, 1) gives 25 at the first edge and -15
// at the last, so it is outside.
bool InDiamond(double x, double y, const Rect& r) {
  GridPoint p[5];
  DiamondPoints(r, p);
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const double c = Cross(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, x, y);
    pos = pos || c > 0;
    neg = neg || c < 0;
  }
  return !(pos && neg);
}

// Separating axes of the diamond and an axis-aligned rectangle (both convex).
bool RectMeetsDiamond(const Rect& selection, const Rect& r) {
  GridPoint d[5];
  DiamondPoints(r, d);
  return RectTouchesQuad(selection, d) != 0;
}

// Calls visit on each point the line stepping produces from (x1, y1) towards
// (x2, y2), the end point excluded; stops early when visit returns true.
template <class F>
bool StepLine(int x1, int y1, int x2, int y2, F visit) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int x = x1, y = y1;
  if (dx > dy) {
    // err decides when the shorter axis moves along with the longer one, in integers only. From
    // (0, 0) to (4, 2) the visited points are (0, 0), (1, 0), (2, 1) and (3, 1).
    int err = 2 * dy - dx;
    for (int i = 0; i < dx; ++i) {
      if (visit(x, y)) return true;
      if (err > 0) {
        y += sy;
        err += 2 * (dy - dx);
      } else {
        err += 2 * dy;
      }
      x += sx;
    }
  } else {
    // Equal distances also come here; err then stays positive and both axes move at each step.
    int err = 2 * dx - dy;
    for (int i = 0; i < dy; ++i) {
      if (visit(x, y)) return true;
      if (err > 0) {
        x += sx;
        err += 2 * (dx - dy);
      } else {
        err += 2 * dx;
      }
      y += sy;
    }
  }
  return false;
}

}  // namespace

int RegionTolerance(std::uint8_t width) { return width < 2 ? 1 : width >> 1; }
int LineTolerance(std::uint8_t width) { return width / 2 + 2; }

int HitLine(int x, int y, int x1, int y1, int x2, int y2, std::uint8_t width) {
  const int half = LineTolerance(width);
  // Only points of the segment near the point can hit: skip the test when
  // the point is far from the segment's box.
  if (x < std::min(x1, x2) - half || x >= std::max(x1, x2) + half || y < std::min(y1, y2) - half ||
      y >= std::max(y1, y2) + half)
    return 0;
  // A line whose ends coincide has no point to visit and gives 0.
  return StepLine(x1, y1, x2, y2, [&](int px, int py) { return InSquare(x, y, px, py, half); }) ? 1 : 0;
}

int HitPolyline(int x, int y, const GridPoint* points, int count, std::uint8_t width) {
  for (int i = 0; i < count; ++i) {
    const GridPoint& a = points[i];
    // The last point is joined to the first, so callers pass the corners without a closing copy.
    // StepLine omits each segment's end, but the next segment starts there, so no corner is lost.
    const GridPoint& b = points[i + 1 < count ? i + 1 : 0];
    if (HitLine(x, y, a.x, a.y, b.x, b.y, width)) return 1;
  }
  return 0;
}

int HitRectangle(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill) {
  const Rect r = Normalised(rect);
  if (fill != ColorNone) return InRect(x, y, Inflated(r, width)) ? 1 : 0;
  // The outline band reaches d units inwards and one unit outwards. For sides at 0 and 100 and
  // width 1, the left band covers x from -1 to 3 and the right one 96 to 100. In a rectangle no
  // wider than 2 * d the bands cover everything.
  const int d = std::max<int>(4, width);
  const bool inY = y >= r.top && y < r.bottom, inX = x >= r.left && x < r.right;
  const bool hit = (inY && x >= r.left - 1 && x < r.left + d) ||
                   (inY && x >= r.right - d && x < r.right + 1) || (inX && y >= r.top - 1 && y < r.top + d) ||
                   (inX && y >= r.bottom - d && y < r.bottom + 1);
  return hit ? 1 : 0;
}

int HitEllipse(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill) {
  // g is at least 2. For {0, 0, 20, 20} and width 1 the outer radius is 12 and the hole's radius
  // 8, so an unfilled circle is hit at (10, 1), 9 from the centre, but not at (10, 3), 7 from it.
  const int g = RegionTolerance(width) + 1;
  const Rect outer = Inflated(rect, g);
  if (!InRect(x, y, outer) || !InInscribed(x, y, outer, false)) return 0;
  if (fill == ColorNone && InInscribed(x, y, Inflated(rect, -g), true)) return 0;
  return 1;
}

int HitDiamond(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill) {
  // The filled test adds no margin for the line width; only the outline test uses it.
  if (fill != ColorNone) return InDiamond(x, y, Normalised(rect)) ? 1 : 0;
  GridPoint p[5];
  DiamondPoints(Normalised(rect), p);
  return HitPolyline(x, y, p, 4, width);
}

int HitPie(int x, int y, const Rect& rect, std::uint8_t width, ColorValue fill) {
  const int g = RegionTolerance(width) + 1;
  Rect outer;
  // The result can be ignored because growing by a positive g cannot turn a side over.
  PieGrown(rect, g, &outer);
  if (!InRect(x, y, Normalised(outer))) return 0;
  if (!PieRegion(outer)(x, y)) return 0;
  Rect inner;
  // The shrunk pie's centre moves inwards as well, so the band left around the hole follows the
  // two straight sides and not only the curve. If shrinking fails there is no hole, and each point
  // of the outer pie hits.
  if (fill == ColorNone && PieGrown(rect, -g, &inner) &&
      InPie(x, y, QuarterOf(inner.left, inner.top, inner.right, inner.bottom), true))
    return 0;
  return 1;
}

int HitArc(int x, int y, int x1, int y1, int x2, int y2, std::uint8_t width) {
  const Quarter q = QuarterOf(x1, y1, x2, y2);
  const int half = LineTolerance(width);
  const int n = std::max(q.rx, q.ry);
  // One step moves at most about 1.57 units along the arc, while the squares are at least 4 wide,
  // so neighbouring squares overlap. With both radii zero, the 90 degree step leaves a single
  // sample at the centre.
  const double step = n == 0 ? 90.0 : 90.0 / n;
  const double end = q.startDeg + 90.0;
  for (int i = 0;; ++i) {
    const double angle = q.startDeg + i * step;
    if (angle >= end) break;
    const int px = static_cast<int>(std::cos(angle * kDegToRad) * q.rx + q.cx);
    const int py = static_cast<int>(std::sin(angle * kDegToRad) * q.ry + q.cy);
    if (InSquare(x, y, px, py, half)) return 1;
  }
  return 0;
}

int RectTouchesRectangle(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill) {
  const int g = RegionTolerance(width) + 1;
  const Rect s = Normalised(selection), outer = Inflated(rect, g);
  // The strict comparisons demand a real overlap: a selection that only shares an edge, or has no
  // width or height, does not touch.
  const bool meets = std::max(s.left, outer.left) < std::min(s.right, outer.right) &&
                     std::max(s.top, outer.top) < std::min(s.bottom, outer.bottom);
  if (!meets) return 0;
  if (fill != ColorNone) return 1;
  const Rect inner = Inflated(rect, -g);
  // Lying wholly in the hole is a miss. For {0, 0, 20, 20} and width 1 the hole is {2, 2, 18, 18}:
  // the selection {5, 5, 10, 10} misses, while {1, 5, 10, 10} touches.
  const bool inside = inner.left < inner.right && inner.top < inner.bottom && s.left >= inner.left &&
                      s.top >= inner.top && s.right <= inner.right && s.bottom <= inner.bottom;
  return inside ? 0 : 1;
}

int RectTouchesEllipse(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill) {
  const int g = RegionTolerance(width) + 1;
  const Rect s = Normalised(selection), o = Inflated(rect, g);
  if (!RectMeetsEllipse(s.left, s.top, s.right, s.bottom, (o.left + o.right) / 2.0, (o.top + o.bottom) / 2.0,
                        (o.right - o.left) / 2.0, (o.bottom - o.top) / 2.0))
    return 0;
  if (fill == ColorNone) {
    const Rect inner = Inflated(rect, -g);
    // The ellipse is convex, so four corners inside the hole put the whole selection inside it.
    if (RectCornersInRegion([&](double x, double y) { return InInscribed(x, y, inner, true); }, s)) return 0;
  }
  return 1;
}

int RectTouchesQuad(const Rect& selection, const GridPoint corners[4]) {
  // Separating axes: the rectangle's two and the normals of the four edges.
  const Rect s = Normalised(selection);
  const double sx[4] = {double(s.left), double(s.right), double(s.right), double(s.left)};
  const double sy[4] = {double(s.top), double(s.top), double(s.bottom), double(s.bottom)};
  double axes[6][2] = {{1, 0}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    const GridPoint& a = corners[i];
    const GridPoint& b = corners[(i + 1) % 4];
    // The axis is the edge turned by 90 degrees. It needs no unit length, since both projections
    // scale alike.
    axes[2 + i][0] = -(double(b.y) - a.y);
    axes[2 + i][1] = double(b.x) - a.x;
  }
  for (const auto& a : axes) {
    // Two equal corners give a zero axis, which cannot separate anything.
    if (a[0] == 0 && a[1] == 0) continue;
    double dmin = 1e300, dmax = -1e300, smin = 1e300, smax = -1e300;
    for (int i = 0; i < 4; ++i) {
      const double pd = a[0] * corners[i].x + a[1] * corners[i].y, ps = a[0] * sx[i] + a[1] * sy[i];
      dmin = std::min(dmin, pd), dmax = std::max(dmax, pd);
      smin = std::min(smin, ps), smax = std::max(smax, ps);
    }
    // One gap on one axis proves the shapes apart. The diamond of {0, 0, 10, 10} and the selection
    // {0, 0, 2, 2} overlap in x and y, but on the last edge's normal (5, 5) they span 25 to 75 and
    // 0 to 20.
    if (dmax < smin || smax < dmin) return 0;
  }
  return 1;
}

int RectTouchesDiamond(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill) {
  if (!RectMeetsDiamond(selection, Normalised(rect))) return 0;
  if (fill == ColorNone) {
    const Rect inner = Inflated(rect, -(RegionTolerance(width) + 1));
    // InDiamond accepts either winding, so a turned-over rectangle would still act as a region;
    // the size check keeps it from becoming a false hole.
    if (inner.left <= inner.right && inner.top <= inner.bottom &&
        RectCornersInRegion(DiamondRegion(inner), Normalised(selection)))
      return 0;
  }
  return 1;
}

int RectTouchesPie(const Rect& selection, const Rect& rect, std::uint8_t width, ColorValue fill) {
  const int g = RegionTolerance(width) + 1;
  Rect outer;
  PieGrown(rect, g, &outer);
  if (!RectMeetsPie(selection, QuarterOf(outer.left, outer.top, outer.right, outer.bottom))) return 0;
  Rect inner;
  if (fill == ColorNone && PieGrown(rect, -g, &inner)) {
    const Quarter q = QuarterOf(inner.left, inner.top, inner.right, inner.bottom);
    if (RectCornersInRegion([q](double x, double y) { return InPie(x, y, q, true); }, Normalised(selection)))
      return 0;
  }
  return 1;
}

// Proves the whole rectangle inside only for a convex region, as the ellipse, diamond and pie are.
int RectCornersInRegion(const ShapeRegion& region, const Rect& rect) {
  return region(rect.left, rect.top) && region(rect.right, rect.top) && region(rect.right, rect.bottom) &&
                 region(rect.left, rect.bottom)
             ? 1
             : 0;
}

void DiamondPoints(const Rect& rect, GridPoint out[5]) {
  // Halves round towards zero: sides at 0 and 5 give a middle of 2.
  const int mx = rect.left + (rect.right - rect.left) / 2, my = rect.top + (rect.bottom - rect.top) / 2;
  out[0] = {mx, rect.top};
  out[1] = {rect.right, my};
  out[2] = {mx, rect.bottom};
  out[3] = {rect.left, my};
  out[4] = {mx, rect.top};
}

ShapeRegion DiamondRegion(const Rect& rect) {
  // The rectangle is captured by value, so the region may outlive the argument.
  return [rect](double x, double y) { return InDiamond(x, y, rect); };
}

bool HitTest(DrawingItem* item, int x, int y) {
  const Rect b = GetBoundingRect(item);
  const Rect enlarged{b.left, b.top, b.right + 1, b.bottom + 1};
  const std::uint8_t width = item->style.weight;
  if (!InRect(x, y, Inflated(enlarged, width))) return false;
  // For a horizontal or vertical line the box test already passed is the answer. This also covers
  // a line with coinciding ends, which HitLine would miss.
  const bool straight = item->x == item->endX || item->y == item->endY;
  if (item->kind == kItemWire)
    return straight || HitLine(x, y, item->x, item->y, item->endX, item->endY, width);
  // Items of other kinds are hit anywhere in the box.
  if (item->kind != kItemGraphicObject) return true;
  const ColorValue fill = item->style.fillColour;
  const Rect points{item->x, item->y, item->endX, item->endY};
  // The cast is valid only because the kind was checked above.
  switch (static_cast<const GraphicObjectItem*>(item)->objectType) {
    case 1:
      return straight || HitLine(x, y, item->x, item->y, item->endX, item->endY, width);
    case 2:
      return HitEllipse(x, y, enlarged, width, fill);
    case 3:
    case kObjectFormulaBox:
      return HitRectangle(x, y, enlarged, width, fill);
    case 4:
      return HitDiamond(x, y, enlarged, width, fill);
    case 5:
      return HitArc(x, y, item->x, item->y, item->endX, item->endY, width);
    case 6:
      // The pie gets the item's own end points and not the enlarged box, since their order selects
      // its quadrant.
      return HitPie(x, y, points, width, fill);
    default:
      return true;
  }
}

ShapeRegion PieRegion(const Rect& rect) {
  const Quarter q = QuarterOf(rect.left, rect.top, rect.right, rect.bottom);
  return [q](double x, double y) { return InPie(x, y, q, false); };
}

}  // namespace orvx
