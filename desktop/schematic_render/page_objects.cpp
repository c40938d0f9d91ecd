// Graphic objects of a page and the default shape renderer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "circuit/attributes.h"
#include "circuit/picture_object.h"
#include "core/services/picture_decoder.h"
#include "desktop/gui/draw_support.h"
#include "desktop/schematic_render/cir_draw_view.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/page_layers.h"
#include "desktop/schematic_render/render_tools.h"

namespace orvx {

// Draws the turned frame as a plain rectangle, using the caller's pen and brush. The scale, flags
// and paint mode of the request have no effect here.
bool IShapeRenderer::DrawShape(CDrawContext& ctx, const ShapeDrawRequest& r) {
  if (!r.shape || !ctx.dc) return false;
  const Rect& f = r.shape->frame;
  std::int32_t x0, y0, x1, y1;
  RotateOffset(r.rotation, &x0, &y0, f.left, f.top);
  RotateOffset(r.rotation, &x1, &y1, f.right, f.bottom);
  // Turning can swap left with right or top with bottom, so the edges are sorted again before the
  // position is added. The extra 1 makes up for Rectangle leaving out its right and bottom edge,
  // as in GDI.
  RectI box{std::min(x0, x1) + r.x, std::min(y0, y1) + r.y, std::max(x0, x1) + r.x + 1,
            std::max(y0, y1) + r.y + 1};
  ctx.dc->Rectangle(box);
  return true;
}

void IShapeRenderer::DrawBusConnector(CDrawContext& ctx, const BusItem& bus, int /*paintMode*/) {
  // With no connection points the last index would be -1, so such a bus is not drawn.
  if (!ctx.dc || bus.nodeCount <= 0) return;
  const GridPoint a = bus.GetPinOffset(0), b = bus.GetPinOffset(bus.nodeCount - 1);
  ctx.dc->MoveTo(a.x, a.y);
  ctx.dc->LineTo(b.x, b.y);
}

// One shared renderer, created on first use and kept until the program ends. Title blocks use it
// when the view has no renderer of its own.
IShapeRenderer& DefaultShapeRenderer() {
  static IShapeRenderer renderer;
  return renderer;
}

// Selects a font when it differs from the last one. This relies on nobody else changing the
// context's font between calls, since the cache compares with its own record and not with the
// context.
void FontCache::Select(CDrawContext& ctx, const FontDesc& font) {
  if (!ctx.dc) return;
  if (valid && desc.Equals(font)) return;
  LogFont lf;
  font.ToLogFont(&lf);
  const LogFont old = ctx.dc->SelectFont(lf);
  // The font found at the first selection is the one kept; saving again on later changes would
  // make Release restore one of the cache's own fonts.
  if (!savedSet) {
    saved = old;
    savedSet = true;
  }
  desc = font;
  valid = true;
}

// Must be called before the context is used with its former font. Both flags are cleared, so the
// cache can be used again afterwards.
void FontCache::Release(CDrawContext& ctx) {
  if (savedSet && ctx.dc) ctx.dc->SelectFont(saved);
  valid = savedSet = false;
}

namespace render {

// Picks the corner by the direction of drawing. From (0, 0) to (10, 20) both differences are
// positive and the centre is (0, 20); from (10, 0) to (0, 20) the signs differ and it is (0, 0).
// The differences are 64-bit so that far corners cannot overflow.
PointI ArcCentre(const RectI& r) {
  const long long dx = static_cast<long long>(r.right) - r.left,
                  dy = static_cast<long long>(r.bottom) - r.top;
  if ((dx >= 0) == (dy >= 0)) return {r.left, r.bottom};
  return {r.right, r.top};
}

// Expects a normalised rectangle. A box 100 wide and 80 high gives min(50, 20) = 20; the first
// limit keeps the two halves from overlapping.
int BothBracesWidth(const RectI& r) { return std::min((r.right - r.left) / 2, (r.bottom - r.top) / 4); }

// Each group of four is one cubic curve from the tip at mid-height to an upper or lower end. The
// tip lies on x1, the left edge for a left brace, and the ends lie on x2.
void BracePoints(const RectI& r, bool left, PointI out[8]) {
  const int m = r.top + (r.bottom - r.top) / 2;
  const int x1 = left ? r.left : r.right, x2 = left ? r.right : r.left;
  const PointI upper[4] = {{x1, m}, {x2, m}, {x1, r.top}, {x2, r.top}};
  const PointI lower[4] = {{x1, m}, {x2, m}, {x1, r.bottom}, {x2, r.bottom}};
  for (int i = 0; i < 4; ++i) {
    out[i] = upper[i];
    out[4 + i] = lower[i];
  }
}

// For example 19 gives 3 and -3 gives -3, since the C++ remainder takes the sign of the dividend.
PointI HatchOrigin(int x, int y) { return {x % 8, y % 8}; }

// Subtracting 1 before dividing keeps an extent that ends exactly on a page edge from asking for
// another page. With pages of 400 by 400, an extent of 1000 by 800 needs 3 columns and 2 rows, so
// 6 pages.
long long TitlePageCount(int right, int bottom, int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  return (static_cast<long long>(bottom - 1) / h + 1) * (static_cast<long long>(right - 1) / w + 1);
}

// The cases follow the placements in DrawTitleBlock: 0 top left, 1 top right, 2 bottom left, 3
// bottom right. Other placements get all of the low eight bits.
unsigned GetCornerHandleMask(int placement) {
  switch (placement) {
    case 0:
      return 0xD0;
    case 1:
      return 0x16;
    case 2:
      return 0x68;
    case 3:
      return 0x0B;
    default:
      return 0xFF;
  }
}

// The box moves inward with the border so that the two do not overlap. A weight of 5 with the
// raised frame gives 2 + 2 + 3 = 7, so an object whose left edge is 100 has its box from 107 to
// 123.
void GetRegionCheckRect(const GraphicObjectItem& item, const PointI* /*point*/, RectI* out) {
  int inset = 2;
  if (item.style.weight > 1) inset += (item.style.weight - 1) / 2;
  if (item.style.flags & 0x2) inset += 3;  // the raised frame
  const int left = std::min(item.x, item.endX) + inset, top = std::min(item.y, item.endY) + inset;
  *out = {left, top, left + kMenuCheckSize + 1, top + kMenuCheckSize + 1};
}

namespace {

// A cubic Bézier curve as a polyline; 16 steps keep braces smooth at any
// usual zoom.
void DrawBezier(CDC& dc, const PointI p[4]) {
  // Sixteen steps need seventeen points. At t = 0 and t = 1 a single weight is 1 and the others 0,
  // so the curve meets its end points exactly and the two halves of a brace join at the tip.
  PointI pts[17];
  for (int i = 0; i <= 16; ++i) {
    const double t = i / 16.0, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    pts[i] = {RoundHalfAway(a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x),
              RoundHalfAway(a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y)};
  }
  dc.Polyline(pts, 17);
}

// Objects keep their two corners in the order they were given, so code that needs left below right
// goes through this copy; the original keeps its direction.
RectI Normalised(RectI r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

// Draws marks for a selected object with a view. It reads the member rect, so a method that draws
// elsewhere has to set rect first, as DrawTitleBlock does.
void GraphicPrimitive::Handles(unsigned mask) {
  if (!(selectionFlags & 1) || !ctx || !view) return;
  DrawHandles(*ctx, Normalised(rect), handleFlags, selectionColour, view->paperColour, mask, paintMode,
              view->anchorColour);
}

// Kind 1 selects pen and brush for the record's colours and paint mode, and kind 2 restores the
// former ones. There is room for one saved pair, so each selection must be undone before the next,
// or the caller's tools are lost.
void GraphicPrimitive::SelectTools(int kind, const RectI* r) {
  if (!ctx || !ctx->dc) return;
  CDC& dc = *ctx->dc;
  if (kind == 2) {
    if (toolsSelected) {
      dc.SelectPen(oldPen);
      dc.SelectBrush(oldBrush);
    }
    toolsSelected = false;
    return;
  }
  BrushSpec brush;
  bool setBrush = true;
  // Without a fill colour, and in XOR mode, just the outline is drawn.
  if (fillColour == ColorNone || fillColour == ColorDefault || paintMode == kPaintXor) {
    brush = HollowBrush();
  } else if (paintMode == kPaintErase) {
    // Erasing a filled object paints its inside with whatever brush the caller has selected.
    setBrush = false;
  } else {
    brush = SolidBrush(ctx->MapColor(fillColour, true));
    const bool hatched = hatch >= kHatchHorizontal && hatch <= kHatchDiagonalCross;
    if (hatched) {
      brush.kind = BrushSpec::Hatch;
      brush.fillIndex = hatch;
    }
    if (hatched && r && !dc.IsEnhancedMetafileDC()) {
      // A hatch keeps its cells on the object while the view scrolls.
      RectI n = Normalised(*r);
      int x = n.left, y = n.top;
      // The brush origin is worked out in device units, so the corner is converted first; for a
      // metafile device the logical position is used as it is.
      if (ctx->deviceKind != kDeviceMetafile) dc.LPtoDP(&x, &y);
      const PointI o = HatchOrigin(x, y);
      brush.originX = o.x;
      brush.originY = o.y;
    }
  }
  // Selecting the current brush again changes nothing but yields the value to restore, so kind 2
  // works the same way in each case.
  oldBrush = setBrush ? dc.SelectBrush(brush) : dc.SelectBrush(dc.CurrentBrush());
  PenSpec pen;
  bool haveThin = false;
  if (paintMode == kPaintNormal) {
    if (lineColour == ColorNone) {
      // An object without a line still gets a pen that draws nothing, or the caller's pen would
      // outline it. The flag is set before returning so that kind 2 restores both tools.
      pen.dash = kPenNull;
      oldPen = dc.SelectPen(pen);
      toolsSelected = true;
      return;
    }
    ColorValue c = lineColour == ColorDefault ? 0 : lineColour;
    c = ctx->MapColor(c, true);
    if (type == kObjectFormulaBox && !live) c = ctx->MapColor(disabledColour, true);
    const std::uint32_t ends = type == 2 || type == kObjectTitleBlock ? 0 : kPenSquareMitred;
    pen = CreateStylePen(ctx, 0, 1, c, ends);
    haveThin = true;
  }
  // A wider or dashed line replaces the thin pen made above. Erasing uses a solid pen in the paper
  // colour, which covers dashes wherever they fell.
  if (lineColour != ColorNone && paintMode != kPaintXor && (weight > 1 || penStyle != 0)) {
    const ColorValue c = paintMode == kPaintErase
                             ? view ? view->paperColour : 0xFFFFFF
                             : ctx->MapColor(lineColour == ColorDefault ? 0 : lineColour, true);
    pen = CreateStylePen(ctx, paintMode == kPaintErase ? 0 : penStyle, GetPenWidth(*ctx, weight), c,
                         kPenSquareMitred);
    haveThin = true;
  }
  // In XOR mode, and when erasing a thin plain line, no pen was made here, so the one the caller
  // selected does the drawing.
  oldPen = haveThin ? dc.SelectPen(pen) : dc.SelectPen(dc.CurrentPen());
  toolsSelected = true;
}

// The entry point: it stores the context that the drawing methods use without testing it, so they
// should be reached through here or with ctx already set.
void GraphicPrimitive::Draw(CDrawContext& context) {
  ctx = &context;
  if (!ctx->dc) return;
  if (view) selectionColour = view->selectionColour;
  switch (type) {
    case 1:
      DrawLine();
      break;
    case 2:
      DrawEllipse();
      break;
    case 3:
      DrawRectangle();
      break;
    case 4:
      DrawDiamond();
      break;
    case 5:
    case 6:
      DrawArc();
      break;
    case 13:
      DrawLeftBrace();
      break;
    case 14:
      DrawRightBrace();
      break;
    case 15:
      DrawBothBraces();
      break;
    case 10:
      DrawPicturePrimitive();
      break;
    case 18:
      DrawRegionEnable();
      break;
    case 19:
      DrawTitleBlocks();
      break;
    default:
      break;  // plot annotations are drawn elsewhere
  }
}

void GraphicPrimitive::DrawLine() {
  CDC& dc = *ctx->dc;
  // Line ends are filled shapes, so the fill follows the line colour. This changes the record
  // itself.
  fillColour = lineColour;
  PointI a{rect.left, rect.top}, b{rect.right, rect.bottom};
  SelectTools(1, &rect);
  if (shapeFlags & 0xF00F) {
    // Line ends are drawn with a solid pen and without the object's hatch. The tools are released
    // and selected again, since changing the fields alone has no effect on tools already in the
    // context.
    const int savedStyle = std::exchange(penStyle, 0);
    const int savedHatch = std::exchange(hatch, 10);
    SelectTools(2, nullptr);
    SelectTools(1, &rect);
    // For a weight of 2 the head size is 5 on a view and 6 without one. An aspect of 0 makes the
    // second size 0.
    const int s1 = view ? CircuitLineHeadSize(weight) : weight + 4;
    const int s2 = lineEndAspect != 0 ? RoundHalfAway(s1 * lineEndAspect) : 0;
    PointI ha = a, hb = b;
    if (weight > 1 && lineEndAspect != 0) {
      auto inward = [this](int from, int to) {
        return from < to ? from + weight : from > to ? from - weight : from;
      };
      // A thick line would stick out past its end points, so heads move inward by the weight and
      // the line by half of it. With weight 4 and x from 100 to 200, the heads sit at 104 and 196
      // and the line runs from 102 to 198; equal coordinates stay put.
      ha = {inward(a.x, b.x), inward(a.y, b.y)};
      hb = {inward(b.x, a.x), inward(b.y, a.y)};
      auto half = [this](int from, int to) {
        return from < to ? from + weight / 2 : from > to ? from - weight / 2 : from;
      };
      a = {half(a.x, b.x), half(a.y, b.y)};
      b = {half(b.x, a.x), half(b.y, a.y)};
    }
    if (shapeFlags & 0x000F) DrawLineEnd(*ctx, ha, hb, shapeFlags & 0x000F, s1, s2);
    if (shapeFlags & 0xF000) DrawLineEnd(*ctx, hb, ha, shapeFlags & 0xF000, s1, s2);
    if ((shapeFlags & 0x000F) && s2 != 0) {
      if (b.y != a.y)
        b.y += b.y > a.y ? -(s2 - 1) : s2 - 1;
      else
        b.y += s2 - 1;
    }
    // The line itself gets the object's own dash style back, which needs another release and
    // selection.
    penStyle = savedStyle;
    hatch = savedHatch;
    SelectTools(2, nullptr);
    SelectTools(1, &rect);
  }
  dc.MoveTo(a.x, a.y);
  dc.LineTo(b.x, b.y);
  SelectTools(2, nullptr);
  if (paintMode != kPaintXor && view) Handles(0x81);
}

void GraphicPrimitive::DrawRectangle() {
  SelectTools(1, &rect);
  const RectI n = Normalised(rect);
  // The far edges grow by 1 so that the border lies on the object's own right and bottom
  // coordinates.
  const RectI r{n.left, n.top, n.right + 1, n.bottom + 1};
  if (shapeFlags & 0x2)
    ctx->dc->RoundRect(r, 24, 24);
  else
    ctx->dc->Rectangle(r);
  SelectTools(2, nullptr);
  Handles(0xF0FF);
}

void GraphicPrimitive::DrawPicturePrimitive() {
  const RectI n = Normalised(rect);
  if (n.right <= n.left || n.bottom <= n.top) return;
  // A plain rectangle drawn as part of the picture, without handles.
  auto box = [this](const RectI& r, ColorValue line, ColorValue fill) {
    // Works on a copy, so the changed colours and type do not reach the real object. Clearing
    // toolsSelected and selectionFlags gives the copy its own pairing of tools and keeps it from
    // drawing handles.
    GraphicPrimitive b = *this;
    b.type = 3;
    b.rect = r;
    b.lineColour = line;
    b.fillColour = fill;
    b.hatch = 10;
    b.penStyle = 0;
    b.shapeFlags = 0;
    b.selectionFlags = 0;
    b.toolsSelected = false;
    b.DrawRectangle();
  };
  if (paintMode == kPaintXor || paintMode == kPaintErase) {
    if (paintMode == kPaintXor) {
      box(n, 0, ColorNone);
    } else {
      // The erased area is larger than the picture by the line weight plus 2, so 3 units on each
      // side for a weight of 1. The fill is 0 and not ColorNone, because ColorNone would select a
      // hollow brush and leave the inside standing.
      const int d = weight + 2;
      box({n.left - d, n.top - d, n.right + d, n.bottom + d}, 0, 0);
    }
    // The marks go with the outline: an erased picture takes its marks along.
    Handles(0xF0FF);
    return;
  }
  // The fill goes down first, then the image, then the frame, so that the image does not cover the
  // frame.
  if (fillColour != ColorNone) box(n, ColorNone, fillColour);
  PictureRecord* picture = item ? item->picture : nullptr;
  if (picture) LoadPicture(*picture, view ? view->options.pictureFolder : std::string());
  // The image is tested after loading, so a picture that could not be loaded ends in the message
  // box just like an object without a picture.
  if (picture && picture->image) {
    DrawPicture(*ctx, *picture->image, {n.left, n.top, n.right + 1, n.bottom + 1}, rotation,
                view ? view->paperColour : 0xFFFFFF, nullptr, picture->currentFrame);
    if (lineColour != ColorNone) box(n, lineColour, ColorNone);
  } else {
    box(n, 0, 0xFFFFFF);
    const std::string message =
        MissingPictureMessage(picture ? picture->sourceName : std::string(), item && item->autoCreatePic);
    // The cache is local and holds one font; Release below gives the context its earlier font
    // back.
    FontCache font;
    font.Select(*ctx, CircuitServices::Environment().schematicPageDefaults.gridTextFont);
    const int oldMode = ctx->dc->SetBkMode(kBkTransparent);
    const ColorValue oldColour = ctx->dc->SetTextColor(ctx->MapColor(0, true));
    // A message wider than the box is broken at its blanks rather than cut
    // off at both sides, so that the whole of it can be read.
    const unsigned lines = ctx->GetTextWidth(message) > n.right + 1 - n.left ? kDtWordBreak : kDtSingleLine;
    ctx->DrawText(message, {n.left, n.top, n.right + 1, n.bottom + 1},
                  kDtCenter | kDtVCenter | lines | kDtNoPrefix);
    ctx->dc->SetTextColor(oldColour);
    ctx->dc->SetBkMode(oldMode);
    font.Release(*ctx);
  }
  Handles(0xF0FF);
}

void GraphicPrimitive::DrawEllipse() {
  SelectTools(1, &rect);
  const RectI n = Normalised(rect);
  ctx->dc->Ellipse({n.left, n.top, n.right + 1, n.bottom + 1});
  SelectTools(2, nullptr);
  Handles(0xF0FF);
}

void GraphicPrimitive::DrawDiamond() {
  SelectTools(1, &rect);
  const RectI n = Normalised(rect);
  const int mx = n.left + (n.right - n.left) / 2, my = n.top + (n.bottom - n.top) / 2;
  // The first point is repeated at the end to close the outline. The middles are rounded down: a
  // box from 0 to 11 has its upper and lower tips at 5.
  const PointI pts[5] = {{mx, n.top}, {n.right, my}, {mx, n.bottom}, {n.left, my}, {mx, n.top}};
  ctx->dc->Polygon(pts, 5);
  SelectTools(2, nullptr);
  Handles(0x5A);
}

// Draws a quarter of the ellipse around ArcCentre. For (0, 0) to (10, 20) the centre is (0, 20)
// and the whole ellipse spans (-10, 0) to (10, 40); the arc runs from the second corner to the
// first.
void GraphicPrimitive::DrawArc() {
  if (!ownTools) SelectTools(1, &rect);
  const PointI c = ArcCentre(rect);
  const int rx = std::abs(rect.right - rect.left), ry = std::abs(rect.bottom - rect.top);
  const RectI box{c.x - rx, c.y - ry, c.x + rx, c.y + ry};
  // Type 6 is the closed form, a pie slice whose sides meet at the centre; type 5 is the bare
  // curve.
  if (type == 6)
    ctx->dc->Pie({box.left, box.top, box.right + 1, box.bottom + 1}, rect.right, rect.bottom, rect.left,
                 rect.top);
  else
    ctx->dc->Arc(box, rect.right, rect.bottom, rect.left, rect.top);
  if (ownTools) return;
  SelectTools(2, nullptr);
  Handles(0xF0FF);
}

void GraphicPrimitive::DrawBrace(const RectI& r, bool left) {
  SelectTools(1, &r);
  // Drawn unturned about the origin, then turned forward and moved back.
  const int ox = r.left, oy = r.top;
  // Codes 1 and 3 undo each other and any other code is taken to undo itself. The rectangle is
  // turned back by the inverse, so the brace can be shaped upright and its points turned forward
  // again.
  const int inverse = rotation == 1 ? 3 : rotation == 3 ? 1 : rotation;
  std::int32_t x1, y1, x2, y2;
  RotateOffset(inverse, &x1, &y1, 0, 0);
  RotateOffset(inverse, &x2, &y2, r.right - ox, r.bottom - oy);
  const RectI n = Normalised({x1, y1, x2, y2});
  PointI pts[8];
  BracePoints(n, left, pts);
  // Turning the control points is enough, because a Bézier curve turns along with its points.
  for (PointI& q : pts) {
    std::int32_t tx, ty;
    RotateOffset(rotation, &tx, &ty, q.x, q.y);
    q = {tx + ox, ty + oy};
  }
  DrawBezier(*ctx->dc, pts);
  DrawBezier(*ctx->dc, pts + 4);
  SelectTools(2, nullptr);
  // Compares addresses, not values: handles are drawn when the brace fills the object's own rect.
  // DrawBothBraces passes temporary rectangles and draws one set of handles for the pair.
  if (&r == &rect) Handles(0xF0FF);
}

void GraphicPrimitive::DrawBothBraces() {
  const RectI n = Normalised(rect);
  // In a box 100 wide and 80 high each brace is 20 wide, so they span 0 to 20 and 80 to 100.
  const int e = BothBracesWidth(n);
  DrawBrace({n.left, n.top, n.left + e, n.bottom}, true);
  DrawBrace({n.right - e, n.top, n.right, n.bottom}, false);
  Handles(0xF0FF);
}

void GraphicPrimitive::DrawRegionEnable() {
  // Must come before SelectTools, which takes the pen of a box that is not live from this colour.
  if (page) disabledColour = page->display.disabledText;
  SelectTools(1, &rect);
  const RectI n = Normalised(rect);
  const RectI r{n.left, n.top, n.right + 1, n.bottom + 1};
  if (shapeFlags & 0x2)
    ctx->dc->RoundRect(r, 24, 24);
  else
    ctx->dc->Rectangle(r);
  SelectTools(2, nullptr);
  if (item && item->checked && paintMode != kPaintXor) {
    RectI box;
    GetRegionCheckRect(*item, nullptr, &box);
    // A formula that starts with the character 1 shows a tick; an empty one or any other text
    // shows an open box.
    const char* formula = GetAttributeText(item, LookupAttributeIndex("FORMULA"));
    ctx->dc->DrawCheckBox(box, formula[0] == '1');
  }
  Handles(0xF0FF);
}

// Repeats a corner-placed title block on the printed pages that cover the page's extent, while a
// block placed by the user is drawn once at its own position.
void GraphicPrimitive::DrawTitleBlocks() {
  if (!view || !painter) return;
  const RectI pr = view->GetPrintPageRect(*ctx, *painter);
  const int w = pr.right - pr.left, h = pr.bottom - pr.top;
  if (!page) return;
  // A block the user placed stands where it is, printer or not.
  if ((w <= 0 || h <= 0) && item && item->placement == kPlacementUser) {
    DrawTitleBlock(pr, 1, 1);
    return;
  }
  if (w <= 0 || h <= 0) return;
  const int right = page->extentRect.right, bottom = page->extentRect.bottom;
  const long long count = TitlePageCount(right, bottom, w, h);
  const bool onePage = painter->onePage || page->PrinterScale < 0;
  const long long columns = (static_cast<long long>(right) - 1) / w + 1;
  const long long rows = onePage ? 1 : (static_cast<long long>(bottom) - 1) / h + 1;
  const long long loopColumns = onePage ? 1 : columns;
  // Pages that lie wholly before the scrolled origin are skipped, with one page kept as a margin.
  // With w = 400 and originX = 1000 this gives 400 * 2 - 400 = 400, so column 0 is left out and
  // column 1 is drawn.
  const long long skipX = std::max(0LL, static_cast<long long>(w) * (painter->originX / w) - w);
  const long long skipY = std::max(0LL, static_cast<long long>(h) * (painter->originY / h) - h);
  const bool corner = item && item->placement != kPlacementUser;
  // Far more sheets than any printer holds would mean an endless loop.
  if (rows * loopColumns > 100000) return;
  for (long long row = 0; row < rows; ++row)
    for (long long column = 0; column < loopColumns; ++column) {
      // Pages count from 1 along each row: with 3 columns, the first page of the second row is
      // number 4.
      const long long number = row * columns + column + 1;
      const long long x = column * w, y = row * h;
      if (!corner) {
        DrawTitleBlock(pr, 1, static_cast<int>(count));
        return;
      }
      if (x + w <= skipX || y + h <= skipY) continue;
      const bool last = row == rows - 1 && column == loopColumns - 1;
      // Such a block appears on the last page alone. The item can be used without a test here,
      // since corner is true for an existing item.
      if (item->oneTitle && !last) continue;
      DrawTitleBlock({SaturateToInt(static_cast<double>(x)), SaturateToInt(static_cast<double>(y)),
                      SaturateToInt(static_cast<double>(x + w)), SaturateToInt(static_cast<double>(y + h))},
                     static_cast<int>(number), static_cast<int>(count));
    }
}

// For a corner placement just the size of the object's rectangle counts. A block of 200 by 50 with
// placement 3 on a page from (0, 0) to (800, 600) lands at (600, 550) to (800, 600).
void GraphicPrimitive::DrawTitleBlock(const RectI& pageRect, int number, int count) {
  pageNumber = number;
  pageCount = count;
  RectI r = Normalised(rect);
  const int bw = r.right - r.left, bh = r.bottom - r.top;
  const int placement = item ? item->placement : kPlacementUser;
  switch (placement) {
    case 0:
      r = {pageRect.left, pageRect.top, pageRect.left + bw, pageRect.top + bh};
      break;
    case 1:
      r = {pageRect.right - bw, pageRect.top, pageRect.right, pageRect.top + bh};
      break;
    case 2:
      r = {pageRect.left, pageRect.bottom - bh, pageRect.left + bw, pageRect.bottom};
      break;
    case 3:
      r = {pageRect.right - bw, pageRect.bottom - bh, pageRect.right, pageRect.bottom};
      break;
    default:
      break;
  }
  // Records where a corner block really landed on this page, which its stored coordinates do not
  // tell.
  if (placement != kPlacementUser && view && page) view->TitleBlocksOf(page).Add({r, item});
  IShapeRenderer& shapes = view && view->shapes ? *view->shapes : DefaultShapeRenderer();
  const ComponentShape* shape =
      item ? shapes.FindTitleBlock(GetAttributeText(item, LookupAttributeIndex("NAME"))) : nullptr;
  unsigned mask = 0;
  SelectTools(1, &r);
  bool drawn = false;
  if (shape) {
    mask = GetCornerHandleMask(placement);
    const int sw = shape->frame.right - shape->frame.left, sh = shape->frame.bottom - shape->frame.top;
    ShapeDrawRequest req;
    req.shape = shape;
    // Stretches the shape to the block: a block 300 wide over a frame 150 wide gives 2. An empty
    // frame gives 1, and a scale of 0 from an empty block becomes 1 as well, because the position
    // is divided by it below.
    req.scaleX = sw ? static_cast<double>(bw) / sw : 1.0;
    req.scaleY = sh ? static_cast<double>(bh) / sh : 1.0;
    if (req.scaleX == 0) req.scaleX = 1;
    if (req.scaleY == 0) req.scaleY = 1;
    // The position is given in the shape's own units, before scaling. With r.left = 600 and a
    // scale of 2 it is 300 less the frame's left edge, so the scaled frame starts at 600 again.
    req.x = RoundHalfAway(r.left / req.scaleX) - shape->frame.left;
    req.y = RoundHalfAway(r.top / req.scaleY) - shape->frame.top;
    req.flags = kShapeFlagsTitleBlock;
    req.pageNumber = number;
    req.pageCount = count;
    req.titleBlock = item;
    req.paintMode = paintMode;
    req.penDefaulted = req.brushDefaulted = ctx->colorMapping != 0;
    drawn = shapes.DrawShape(*ctx, req);
  }
  // The plain frame stands in both for an unknown shape name and for a renderer that reports
  // failure.
  if (!drawn) ctx->dc->Rectangle({r.left, r.top, r.right + 1, r.bottom + 1});
  SelectTools(2, nullptr);
  // Handles reads the member rect, so the placed rectangle is swapped in for that call and the
  // object's own is put back for the next page.
  const RectI saved = rect;
  rect = r;
  Handles(0xF000 | mask);
  rect = saved;
}

}  // namespace render

// Fills one drawing record per object and lets it draw itself. Unselected objects go in the first
// pass and selected ones in the second, so a selection and its handles end up on top.
void CCirDrawView::DrawGraphicObjects(PanePainter& p) {
  if (!p.ctx || !p.ctx->dc || !p.firstItem) return;
  CDrawContext& ctx = *p.ctx;
  const int level = CurrentLevel();
  for (int pass = 0; pass < 2; ++pass) {
    for (DrawingItem* it = p.firstItem; it;
         it = it == p.lastItem ? nullptr : static_cast<DrawingItem*>(it->next)) {
      if (it->kind != kItemGraphicObject) continue;
      auto& object = static_cast<GraphicObjectItem&>(*it);
      const bool selected = (it->style.flags & kItemSelected) != 0;
      if (selected != (pass == 1)) continue;
      const bool corner = object.objectType == kObjectTitleBlock && object.placement != kPlacementUser;
      // A corner title block belongs to the printed page and not to one section or page, so it is
      // tested against the painter's title setting instead.
      if (corner) {
        if (!p.title) continue;
      } else if (it->place.section != p.sectionIndex || it->place.page != p.pageIndex) {
        continue;
      }
      if (it->place.macroInstance != level) continue;
      // The first selected object reached becomes the anchor if the view has none yet; the choice
      // stays in the view for later items and paintings.
      if (selected && !anchorObject) anchorObject = it;
      const bool live = IsLiveItem(*it, p.page);
      const bool printing = ctx.preview || p.deviceKind == kDeviceRasterPrinter;
      if (object.objectType == kObjectFormulaBox && printing && options.printLiveOnly && !live) continue;
      // With ignoreItemFlags set, the filter sees 0 and the selection bit is dropped as well, so
      // no handles are drawn.
      const unsigned flags = ignoreItemFlags ? 0 : it->style.flags;
      if ((flags & filterMask) != filterValue) continue;
      RectI r{std::min(it->x, it->endX), std::min(it->y, it->endY), std::max(it->x, it->endX),
              std::max(it->y, it->endY)};
      // The visibility test is left out for corner blocks, because they are drawn at a page corner
      // and not at their stored coordinates.
      if (!corner && !IsRectVisible(r)) continue;
      render::GraphicPrimitive g;
      g.lineColour = it->style.borderColour;
      g.fillColour = it->style.fillColour;
      g.weight = it->style.weight ? it->style.weight : 1;
      g.penStyle = it->style.pattern == 255 ? 0 : it->style.pattern;
      g.hatch = it->style.fillPattern;
      g.shapeFlags = it->displayFlags;
      g.type = object.objectType;
      g.selectionFlags = flags & kItemSelected;
      g.item = &object;
      g.page = p.page;
      g.rotation = it->rotation;
      g.painter = &p;
      g.view = this;
      g.paintMode = paintMode;
      g.live = live;
      // The raw end points are passed, not the sorted r, since lines and arcs depend on their
      // direction.
      g.rect = {it->x, it->y, it->endX, it->endY};
      if (paintMode == kPaintNormal && anchorObject == it) g.handleFlags |= 0x4;
      if (paintMode == kPaintNormal && (flags & kItemSelected))
        ctx.dc->SetTextColor(ctx.MapColor(selectionColour, true));
      g.Draw(ctx);
      // The cache lives for this one object and is released at once, so the next object starts
      // with the context's own font.
      if (options.showCompText && object.objectType == kObjectFormulaBox && !object.checked) {
        FontCache cache;
        DrawAttributeTexts(p, ctx, *it, cache, 0);
        cache.Release(ctx);
      }
    }
  }
}

}  // namespace orvx
