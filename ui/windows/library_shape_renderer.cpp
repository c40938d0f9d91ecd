#include "ui/windows/library_shape_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "circuit/drawing_item.h"
#include "core/profile/fill_table.h"
#include "platform/gui/draw_context.h"
#include "platform/gui/draw_support.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_object.h"

namespace orvx {
namespace {

// Nested shapes deeper than this are taken for a loop and not drawn.
constexpr int kMaxShapeDepth = 8;

struct Placement {
  int x = 0, y = 0, rotation = 0;
  PointI Map(std::int32_t px, std::int32_t py) const {
    std::int32_t rx = 0, ry = 0;
    RotateOffset(rotation, &rx, &ry, px, py);
    return {rx + x, ry + y};
  }
  RectI Box(const Rect& r) const {
    const PointI a = Map(r.left, r.top), b = Map(r.right, r.bottom);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
};

void Lines(CDC& dc, const std::vector<PointI>& points, bool closed) {
  if (points.size() < 2) return;
  dc.MoveTo(points.front().x, points.front().y);
  for (std::size_t i = 1; i < points.size(); ++i) dc.LineTo(points[i].x, points[i].y);
  if (closed) dc.LineTo(points.front().x, points.front().y);
}

// The arc of the ellipse in rect from the start to the end radial point,
// counter-clockwise as on the screen, as a polyline.
std::vector<PointI> ArcPoints(const ShapeObject& o, const Placement& at) {
  const double cx = (o.rect.left + o.rect.right) / 2.0, cy = (o.rect.top + o.rect.bottom) / 2.0;
  const double rx = std::abs(o.rect.right - o.rect.left) / 2.0,
               ry = std::abs(o.rect.bottom - o.rect.top) / 2.0;
  const double start = std::atan2(-(o.arcStart.y - cy), o.arcStart.x - cx);
  double end = std::atan2(-(o.arcEnd.y - cy), o.arcEnd.x - cx);
  if (end <= start) end += 2 * std::numbers::pi;
  const int steps = std::max(4, static_cast<int>((end - start) * std::max(rx, ry) / 4));
  std::vector<PointI> points;
  for (int i = 0; i <= steps; ++i) {
    const double a = start + (end - start) * i / steps;
    points.push_back(at.Map(static_cast<std::int32_t>(std::lround(cx + rx * std::cos(a))),
                            static_cast<std::int32_t>(std::lround(cy - ry * std::sin(a)))));
  }
  return points;
}

// A picture fill of a closed object, under its outline, turned with the
// shape and by the object's own picture rotation.
void FillWithPicture(CDrawContext& ctx, const ShapeObject& o, const Placement& at, const double scale[2]) {
  const ColorValue fill = static_cast<ColorValue>(o.fColor);
  if (!(fill & FillEffectFlag) || GetFillPatternKind(fill) != kFillPicture) return;
  const int rotation = ((at.rotation ^ o.pictureRotation) & 4) | ((at.rotation + o.pictureRotation) & 3);
  DrawPictureFill(ctx, fill, at.Box(o.rect), rotation, scale);
}

void DrawObjects(CDrawContext& ctx, const ShapeDef& shape, const Placement& at, int depth,
                 const double scale[2]) {
  CDC& dc = *ctx.dc;
  const BrushSpec hollow{BrushSpec::Hollow};
  for (const ShapeObject& o : shape.objects) {
    const Rect& r = o.rect;
    if (o.kind == kKindRectangle || o.kind == kKindBlock || o.kind == kKindEllipse)
      FillWithPicture(ctx, o, at, scale);
    switch (o.kind) {
      case kKindLine:
        Lines(dc, {at.Map(r.left, r.top), at.Map(r.right, r.bottom)}, false);
        break;
      case kKindRectangle:
      case kKindBlock:
        Lines(dc,
              {at.Map(r.left, r.top), at.Map(r.right, r.top), at.Map(r.right, r.bottom),
               at.Map(r.left, r.bottom)},
              true);
        break;
      case kKindDiamond: {
        const std::int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        Lines(dc, {at.Map(mx, r.top), at.Map(r.right, my), at.Map(mx, r.bottom), at.Map(r.left, my)}, true);
        break;
      }
      case kKindEllipse: {
        const BrushSpec kept = dc.SelectBrush(hollow);
        dc.Ellipse(at.Box(r));
        dc.SelectBrush(kept);
        break;
      }
      case kKindArc:
        Lines(dc, ArcPoints(o, at), false);
        break;
      case kKindPolyOpen:
      case kKindPolyClosed: {
        std::vector<PointI> points;
        for (const ShapePoint& p : o.points) points.push_back(at.Map(p.x, p.y));
        Lines(dc, points, o.kind == kKindPolyClosed);
        break;
      }
      case kKindText:
        if (!o.text.empty()) {
          const PointI p = at.Map(r.left, r.top);
          dc.TextOut(p.x, p.y, o.text);
        }
        break;
      case kKindRoot:
        if (o.rootShape && depth < kMaxShapeDepth) {
          Placement inner = at;
          const PointI origin = at.Map(o.rootOrigin.x, o.rootOrigin.y);
          inner.x = origin.x;
          inner.y = origin.y;
          inner.rotation = (at.rotation & 4) | ((at.rotation + o.rootRotation) & 3);
          DrawObjects(ctx, *o.rootShape, inner, depth + 1, scale);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool LibraryShapeRenderer::DrawShape(CDrawContext& ctx, const ShapeDrawRequest& request) {
  const auto* shape = dynamic_cast<const ShapeDef*>(request.shape);
  if (!shape || !ctx.dc) return IShapeRenderer::DrawShape(ctx, request);
  const double scale[2] = {request.scaleX, request.scaleY};
  DrawObjects(ctx, *shape, Placement{request.x, request.y, request.rotation}, 0, scale);
  return true;
}

LibraryShapeRenderer& TheLibraryShapeRenderer() {
  static LibraryShapeRenderer renderer;
  return renderer;
}

}  // namespace orvx
