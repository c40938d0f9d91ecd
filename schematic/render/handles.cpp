/*
 * Draws grab handles, anchors and marker squares, and the shapes at the ends of lines. DrawHandles
 * brackets its work with two SelectHandleTools calls, the first selecting pen and brush and the
 * second restoring them, while DrawHandleSquares walks the handle table in between. Squares given
 * colours of their own select and restore their tools themselves, so they leave the bracket's
 * tools in force. DrawLineEnd takes its points from GetLineEndPoints and draws with whatever tools
 * are current.
 */
#include "schematic/render/handles.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/gui/draw_support.h"
#include "schematic/render/render_tools.h"

namespace orvx {
namespace {

using render::HollowBrush;
using render::RoundHalfAway;
using render::SolidBrush;
using render::ThinPen;

}  // namespace

void HandleCoordinates(const RectI& r, unsigned mask, int out[6]) {
  int left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  if (mask & kHandlesOutside) {
    left -= 3;
    top -= 3;
    right += 3;
    bottom += 3;
  }
  // The order is fixed by the handle table, whose x and y entries index this array. Edges 40 and
  // 200 give a middle of 120, and growing them to 37 and 203 leaves it there.
  out[0] = left;
  out[1] = right;
  out[2] = top;
  out[3] = bottom;
  out[4] = left + (right - left) / 2;
  out[5] = top + (bottom - top) / 2;
}

RectI MarkerSquareRect(const CDrawContext& ctx, int x, int y) {
  int x0 = 0, y0 = 0, x1 = 2, y1 = 3;
  if (ctx.dc && !ctx.IsMetafile()) {
    ctx.dc->DeviceToLogical(&x0, &y0);
    ctx.dc->DeviceToLogical(&x1, &y1);
  }
  // With no conversion a is 2 and b is 4, so a square at x = 10 runs from 8 to 14.
  const int a = std::abs(x1 - x0), b = std::abs(y1 - y0) + 1;
  return {x - a, y - a, x + b, y + b};
}

void SelectHandleTools(CDrawContext& ctx, HandleTools& tools, const RectI& rect, int flags, ColorValue colour,
                       ColorValue paper, bool select, int paintMode) {
  if (!ctx.dc) return;
  if (!select) {
    // Only a pass that selected tools has any to restore, so a second restore does nothing.
    if (!tools.selected) return;
    ctx.dc->SelectPen(tools.oldPen);
    ctx.dc->SelectBrush(tools.oldBrush);
    tools.selected = false;
    return;
  }
  // The hollow brush goes in first so that the outline below does not fill the object; the brush
  // for the squares is chosen after it.
  tools.oldBrush = ctx.dc->SelectBrush(HollowBrush());
  PenSpec pen = ThinPen(colour);
  // Erasing draws in the paper colour with a pen 4 wide, to cover what the thin pen left.
  if (paintMode == kPaintErase) {
    pen.colour = paper;
    pen.width = 4;
  }
  tools.oldPen = ctx.dc->SelectPen(pen);
  tools.selected = true;
  if (flags & kHandleOutline) ctx.dc->Rectangle({rect.left, rect.top, rect.right + 1, rect.bottom + 1});
  if (paintMode == kPaintErase)
    ctx.dc->SelectBrush(tools.oldBrush);
  else if (paintMode == kPaintNormal && (flags & kHandleSquares))
    ctx.dc->SelectBrush(SolidBrush(colour));
}

void DrawAnchorSquare(CDrawContext& ctx, ColorValue colour, int x, int y) {
  if (!ctx.dc) return;
  const PenSpec oldPen = ctx.dc->SelectPen(ThinPen(colour));
  const BrushSpec oldBrush = ctx.dc->SelectBrush(SolidBrush(colour));
  ctx.dc->Rectangle(MarkerSquareRect(ctx, x, y));
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

void DrawMarkerSquare(CDrawContext& ctx, int x, int y, ColorValue pen, ColorValue brush, int paintMode,
                      bool anchor, ColorValue anchorColour) {
  if (!ctx.dc) return;
  if (anchor) {
    DrawAnchorSquare(ctx, anchorColour, x, y);
    return;
  }
  // Without a pen colour the tools already selected by the caller draw the square.
  if (pen == ColorNone) {
    ctx.dc->Rectangle(MarkerSquareRect(ctx, x, y));
    return;
  }
  const PenSpec oldPen = ctx.dc->SelectPen(ThinPen(paintMode == kPaintNormal ? pen : brush));
  const BrushSpec oldBrush = ctx.dc->SelectBrush(SolidBrush(brush));
  ctx.dc->Rectangle(MarkerSquareRect(ctx, x, y));
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
}

void DrawHandleSquares(CDrawContext& ctx, const RectI& rect, unsigned mask, ColorValue pen, ColorValue brush,
                       int paintMode, bool anchor, ColorValue anchorColour) {
  int v[6];
  HandleCoordinates(rect, mask, v);
  for (const HandleRow& row : kHandleTable) {
    if (!(mask & row.mask)) continue;
    // The first handle of the table that the mask contains becomes the anchor; clearing the flag
    // makes the rest plain squares.
    if (anchor) {
      DrawAnchorSquare(ctx, anchorColour, v[row.x], v[row.y]);
      anchor = false;
      continue;
    }
    if (pen == ColorNone) {
      if (ctx.dc) ctx.dc->Rectangle(MarkerSquareRect(ctx, v[row.x], v[row.y]));
    } else {
      DrawMarkerSquare(ctx, v[row.x], v[row.y], pen, brush, paintMode, false, anchorColour);
    }
  }
}

void DrawHandles(CDrawContext& ctx, RectI rect, int flags, ColorValue selection, ColorValue paper,
                 unsigned mask, int paintMode, ColorValue anchorColour) {
  // The outline flag alone draws nothing. The anchor flag alone still draws the other squares of
  // the mask, hollow in normal mode.
  if (!(flags & (kHandleSquares | kHandleAnchor)) || paintMode == kPaintXor) return;
  if (mask & kHandlesNormalise) {
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  }
  HandleTools tools;
  SelectHandleTools(ctx, tools, rect, flags, selection, paper, true, paintMode);
  DrawHandleSquares(ctx, rect, mask, ColorNone, ColorNone, paintMode, (flags & kHandleAnchor) != 0,
                    anchorColour);
  SelectHandleTools(ctx, tools, rect, flags, selection, paper, false, paintMode);
}

// From (40,200) to (240,200) with both sizes 8, a triangle has its sides at (224,192) and
// (224,208). A diamond's setback is half as long, so its sides are at x = 232 and its back at
// (224,200).
LineEndPoints GetLineEndPoints(PointI p0, PointI p1, int s1, int s2, unsigned style) {
  const bool diamond = (style & kEndDiamond) != 0;
  const double l1 = diamond ? s1 : 2.0 * s1;
  double l2 = diamond ? s2 : 2.0 * s2;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  // The second size sets the setback of vertical lines only; a slanted line uses the first for
  // both axes, or the head would be skewed.
  if (dx != 0 && dy != 0) l2 = l1;
  const double w = s1;
  double length = std::hypot(dx, dy);
  // A zero-length segment would otherwise divide by zero.
  if (length == 0) length = 1e-22;
  const double c = 1 / length;
  const double bx = p1.x - l1 * dx * c, by = p1.y - l2 * dy * c;
  // The tiny dx avoids a division by zero, and its sign gives t = pi whether the line runs up or
  // down.
  const double dxs = dx != 0 ? dx : (p1.y < p0.y ? 1e-22 : -1e-22);
  const double t = M_PI / 2 - std::atan(dy / dxs);
  LineEndPoints e;
  e.tip = p1;
  e.sideOne = {RoundHalfAway(bx + w * std::cos(t)), RoundHalfAway(by - w * std::sin(t))};
  e.sideTwo = {RoundHalfAway(bx - w * std::cos(t)), RoundHalfAway(by + w * std::sin(t))};
  e.centre = {p1.x - static_cast<int>(s1 * c * dx), p1.y - static_cast<int>(s2 * c * dy)};
  if (diamond) e.back = {e.sideOne.x + e.sideTwo.x - e.tip.x, e.sideOne.y + e.sideTwo.y - e.tip.y};
  return e;
}

void DrawLineEnd(CDrawContext& ctx, PointI p0, PointI p1, unsigned style, int size1, int size2) {
  if (!ctx.dc) return;
  if (size2 == 0) size2 = size1;
  const LineEndPoints e = GetLineEndPoints(p0, p1, size1, size2, style);
  // Each test accepts either nibble, so a word with both ends set, such as 0x1002, draws a
  // triangle; LineEndStyleOf picks one end beforehand.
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
