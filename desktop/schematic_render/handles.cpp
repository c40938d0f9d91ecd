/*
 * Draws the square marks of a selected object and, if asked, its outline. DrawHandles selects a
 * pen and brush with SelectHandleTools, has DrawHandleSquares walk kHandleTable for the marks in
 * the mask, then calls SelectHandleTools again to put the old tools back. A pen of ColorNone means
 * that the tools already selected are used, so DrawHandleSquares with it belongs between those two
 * calls. Without a device context nothing is drawn.
 */
#include "desktop/schematic_render/handles.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "desktop/gui/draw_support.h"
#include "desktop/schematic_render/render_tools.h"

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
  out[0] = left;
  out[1] = right;
  out[2] = top;
  out[3] = bottom;
  // The table rows index the six values in this order. An odd width rounds towards the near edge:
  // 10 to 21 gives 10 + 11 / 2 = 15.
  out[4] = left + (right - left) / 2;
  out[5] = top + (bottom - top) / 2;
}

RectI MarkerSquareRect(const CDrawContext& ctx, int x, int y) {
  int x0 = 0, y0 = 0, x1 = 2, y1 = 3;
  if (ctx.dc && !ctx.IsMetafile()) {
    ctx.dc->DeviceToLogical(&x0, &y0);
    ctx.dc->DeviceToLogical(&x1, &y1);
  }
  // Subtracting the converted origin leaves a pure length. With no conversion a is 2 and b is 3 +
  // 1 = 4, so the square at (10, 10) is (8, 8, 14, 14).
  const int a = std::abs(x1 - x0), b = std::abs(y1 - y0) + 1;
  return {x - a, y - a, x + b, y + b};
}

void SelectHandleTools(CDrawContext& ctx, HandleTools& tools, const RectI& rect, int flags, ColorValue colour,
                       ColorValue paper, bool select, int paintMode) {
  if (!ctx.dc) return;
  if (!select) {
    if (!tools.selected) return;
    ctx.dc->SelectPen(tools.oldPen);
    ctx.dc->SelectBrush(tools.oldBrush);
    tools.selected = false;
    return;
  }
  // The hollow brush goes in first so that the outline below does not fill the object. The
  // caller's brush is kept from this call alone; the later brush changes leave oldBrush as it is.
  tools.oldBrush = ctx.dc->SelectBrush(HollowBrush());
  PenSpec pen = ThinPen(colour);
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
    if (anchor) {
      DrawAnchorSquare(ctx, anchorColour, v[row.x], v[row.y]);
      // Only the first mark that the mask lets through is the anchor; the rest are ordinary
      // handles.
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
  if (!(flags & (kHandleSquares | kHandleAnchor)) || paintMode == kPaintXor) return;
  if (mask & kHandlesNormalise) {
    // This has to precede the outside offset: left 20 and right 10 would become 17 and 13, moving
    // the marks inwards.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  }
  HandleTools tools;
  SelectHandleTools(ctx, tools, rect, flags, selection, paper, true, paintMode);
  DrawHandleSquares(ctx, rect, mask, ColorNone, ColorNone, paintMode, (flags & kHandleAnchor) != 0,
                    anchorColour);
  SelectHandleTools(ctx, tools, rect, flags, selection, paper, false, paintMode);
}

}  // namespace orvx
