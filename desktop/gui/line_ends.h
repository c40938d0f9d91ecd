// The marks at the ends of lines (triangles, open arrows, circles and
// diamonds), shared by schematic objects and plot annotations.
#pragma once

#include "desktop/gui/draw_context.h"

namespace orvx {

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
