// The small marks every drawing routine shares: grab handles of a selected
// object and its anchor, marker squares that keep their size on the screen at
// every zoom, and the arrow heads, circles and diamonds at the ends of lines.
#pragma once

#include <cstdint>

#include "desktop/gui/draw_context.h"
#include "desktop/gui/line_ends.h"
#include "schematic/rect_handles.h"

namespace orvx {

inline constexpr unsigned kHandlesOutside = 0x100;  // 3 units outside the rectangle

// Flags of DrawHandles and SelectHandleTools.
inline constexpr int kHandleOutline = 0x1;
inline constexpr int kHandleSquares = 0x2;
inline constexpr int kHandleAnchor = 0x4;

// The six values of a rectangle the handle table indexes.
void HandleCoordinates(const RectI& rect, unsigned mask, int out[6]);
// The square around a point: (x - a, y - a) to (x + b, y + b), a and b the
// device distances 2 and 3 in logical units (device units on a metafile).
RectI MarkerSquareRect(const CDrawContext& ctx, int x, int y);

// The pen and brush a handle pass selected, to be put back.
struct HandleTools {
  PenSpec oldPen;
  BrushSpec oldBrush;
  bool selected = false;
};

void SelectHandleTools(CDrawContext& ctx, HandleTools& tools, const RectI& rect, int flags, ColorValue colour,
                       ColorValue paper, bool select, int paintMode);
void DrawAnchorSquare(CDrawContext& ctx, ColorValue colour, int x, int y);
void DrawMarkerSquare(CDrawContext& ctx, int x, int y, ColorValue pen, ColorValue brush, int paintMode,
                      bool anchor, ColorValue anchorColour);
void DrawHandleSquares(CDrawContext& ctx, const RectI& rect, unsigned mask, ColorValue pen, ColorValue brush,
                       int paintMode, bool anchor, ColorValue anchorColour);
void DrawHandles(CDrawContext& ctx, RectI rect, int flags, ColorValue selection, ColorValue paper,
                 unsigned mask, int paintMode, ColorValue anchorColour);

}  // namespace orvx
