// The small marks every drawing routine shares: grab handles of a selected
// object and its anchor, marker squares that keep their size on the screen at
// every zoom, and the arrow heads, circles and diamonds at the ends of lines.
#pragma once

#include <cstdint>

#include "platform/gui/draw_context.h"
#include "schematic/rect_handles.h"

namespace orvx {

// Paint modes of a view.
inline constexpr int kPaintNormal = 0;
inline constexpr int kPaintXor = 2;
inline constexpr int kPaintErase = 4;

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

// Line-end styles of the 16-bit style word: the low nibble one end, the
// high nibble (shifted by 12) the other; each test takes either.
inline constexpr unsigned kEndTriangle = 0x1001;
inline constexpr unsigned kEndArrow = 0x2002;
inline constexpr unsigned kEndCircle = 0x4004;
inline constexpr unsigned kEndDiamond = 0x8008;

// The style of one end of a line: the low nibble for the end the line's
// first call draws, the high nibble for the other.
inline unsigned LineEndStyleOf(unsigned style, bool highEnd) { return style & (highEnd ? 0xF000u : 0x000Fu); }

struct LineEndPoints {
  PointI tip, sideOne, sideTwo, back, centre;
};
// The geometry of the end drawn at the segment's second point.
LineEndPoints GetLineEndPoints(PointI p0, PointI p1, int size1, int size2, unsigned style);
// Draws the end at p1 with the current pen and brush; size2 0 means size1.
void DrawLineEnd(CDrawContext& ctx, PointI p0, PointI p1, unsigned style, int size1, int size2);

}  // namespace orvx
