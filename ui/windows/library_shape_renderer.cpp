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
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_object.h"
#include "schematic/render/title_block_fields.h"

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

// The brush of a closed object's own fill, selected into the device (the
// previous brush in *kept). False when the object is drawn as an outline: no
// fill, the page's default fill, a picture (drawn under the outline), or
// the moving outline of a drag. Erasing fills with the paper colour; a
// plain colour on a device that maps colours fills with the context's own
// brush.
bool SelectObjectFill(CDrawContext& ctx, const ShapeObject& o, const RectI& box,
                      const ShapeDrawRequest& request, BrushSpec* kept) {
  const ColorValue fill = static_cast<ColorValue>(o.fColor);
  if (request.paintMode == kPaintXor || o.fColor == kNoColour || o.fColor == kDefaultColour) return false;
  CDC& dc = *ctx.dc;
  BrushSpec brush{BrushSpec::Solid, fill, -1};
  if (request.paintMode == kPaintErase) {
    brush.colour = request.brush;
  } else if (fill & FillEffectFlag) {
    if (!CreatePatternFillBrush(&brush, static_cast<int>(fill & ~FillEffectFlag))) return false;
    // The cells start on the device's 8-pixel grid at the shape's corner,
    // so a part shows the same hatch wherever it stands.
    int x = box.left, y = box.top;
    dc.LPtoDP(&x, &y);
    ctx.PreparePatternBrush(fill, &brush, x % 8, y % 8);
  } else if (ctx.colorMapping) {
    *kept = dc.CurrentBrush();
    return true;
  }
  *kept = dc.SelectBrush(brush);
  return true;
}

void Polygon(CDC& dc, std::vector<PointI> points) {
  if (points.size() < 2) return;
  points.push_back(points.front());
  dc.Polygon(points.data(), static_cast<int>(points.size()));
}

void DrawObjects(CDrawContext& ctx, const ShapeDef& shape, const Placement& at, int depth,
                 const ShapeDrawRequest& request) {
  CDC& dc = *ctx.dc;
  const double scale[2] = {request.scaleX, request.scaleY};
  const BrushSpec hollow{BrushSpec::Hollow};
  for (const ShapeObject& o : shape.objects) {
    const Rect& r = o.rect;
    if (o.kind == kKindRectangle || o.kind == kKindBlock || o.kind == kKindEllipse)
      FillWithPicture(ctx, o, at, scale);
    BrushSpec kept;
    bool filled = false;
    switch (o.kind) {
      case kKindRectangle:
      case kKindBlock:
      case kKindDiamond:
      case kKindEllipse:
      case kKindPolyClosed:
        filled = SelectObjectFill(ctx, o, at.Box(r), request, &kept);
        break;
      default:
        break;
    }
    switch (o.kind) {
      case kKindLine:
        Lines(dc, {at.Map(r.left, r.top), at.Map(r.right, r.bottom)}, false);
        break;
      case kKindRectangle:
      case kKindBlock: {
        std::vector<PointI> corners{at.Map(r.left, r.top), at.Map(r.right, r.top), at.Map(r.right, r.bottom),
                                    at.Map(r.left, r.bottom)};
        if (filled)
          Polygon(dc, std::move(corners));
        else
          Lines(dc, corners, true);
        break;
      }
      case kKindDiamond: {
        const std::int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
        std::vector<PointI> corners{at.Map(mx, r.top), at.Map(r.right, my), at.Map(mx, r.bottom),
                                    at.Map(r.left, my)};
        if (filled)
          Polygon(dc, std::move(corners));
        else
          Lines(dc, corners, true);
        break;
      }
      case kKindEllipse: {
        if (!filled) kept = dc.SelectBrush(hollow);
        dc.Ellipse(at.Box(r));
        dc.SelectBrush(kept);
        filled = false;
        break;
      }
      case kKindArc:
        Lines(dc, ArcPoints(o, at), false);
        break;
      case kKindPolyOpen:
      case kKindPolyClosed: {
        std::vector<PointI> points;
        for (const ShapePoint& p : o.points) points.push_back(at.Map(p.x, p.y));
        if (filled)
          Polygon(dc, std::move(points));
        else
          Lines(dc, points, o.kind == kKindPolyClosed);
        break;
      }
      case kKindText:
        if (!o.text.empty()) {
          const PointI p = at.Map(r.left, r.top);
          dc.TextOut(p.x, p.y,
                     request.titleBlock ? SubstituteTitleBlockFields(*request.titleBlock, o.text) : o.text);
        }
        break;
      case kKindRoot:
        if (o.rootShape && depth < kMaxShapeDepth) {
          Placement inner = at;
          const PointI origin = at.Map(o.rootOrigin.x, o.rootOrigin.y);
          inner.x = origin.x;
          inner.y = origin.y;
          inner.rotation = (at.rotation & 4) | ((at.rotation + o.rootRotation) & 3);
          DrawObjects(ctx, *o.rootShape, inner, depth + 1, request);
        }
        break;
      default:
        break;
    }
    if (filled) dc.SelectBrush(kept);
  }
}

}  // namespace

bool LibraryShapeRenderer::DrawShape(CDrawContext& ctx, const ShapeDrawRequest& request) {
  const auto* shape = dynamic_cast<const ShapeDef*>(request.shape);
  if (!shape || !ctx.dc) return IShapeRenderer::DrawShape(ctx, request);
  DrawObjects(ctx, *shape, Placement{request.x, request.y, request.rotation}, 0, request);
  return true;
}

const ComponentShape* LibraryShapeRenderer::FindTitleBlock(const std::string& name) {
  return name.empty() ? nullptr : FindShapeDef(TitleBlockLibraries(), name.c_str());
}

LibraryShapeRenderer& TheLibraryShapeRenderer() {
  static LibraryShapeRenderer renderer;
  return renderer;
}

}  // namespace orvx
