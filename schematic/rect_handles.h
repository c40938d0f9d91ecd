// The eight grab handles of a rectangle (corners and side middles), the
// masks that choose among them and the code a press on each reports; the
// hit test of a point against them keeps no state and draws nothing.
#pragma once

#include "circuit/component_def.h"

namespace orvx {

// One handle: its mask bit, which of the six rectangle values (0 left,
// 1 right, 2 top, 3 bottom, 4 centre x, 5 centre y) give its point, and the
// code the editor's hit test reports for it.
struct HandleRow {
  unsigned mask;
  int x, y;
  int hitCode;
};
inline constexpr HandleRow kHandleTable[8] = {
    {0x01, 0, 2, 0x500}, {0x08, 4, 2, 0x400}, {0x20, 1, 2, 0x600}, {0x40, 1, 5, 0x200},
    {0x80, 1, 3, 0xA00}, {0x10, 4, 3, 0x800}, {0x04, 0, 3, 0x900}, {0x02, 0, 5, 0x100},
};
inline constexpr unsigned kHandlesAll = 0xF0FF;     // eight handles, normalised first
inline constexpr unsigned kHandlesDiamond = 0x5A;   // the four side middles
inline constexpr unsigned kHandlesLineEnds = 0x81;  // first and last corner
inline constexpr unsigned kHandlesEndPoint = 0x80;
inline constexpr unsigned kHandlesNormalise = 0xF000;

// The code of the first handle of the mask whose square of half-side
// tolerance around its point holds (x, y); 0 for none (0xFF tests all
// eight, kHandlesLineEnds a line's ends, kHandlesDiamond the side middles). The rectangle is
// taken as it stands (its first point is the top-left handle).
int HitTestRectHandles(const Rect& rect, int x, int y, int tolerance, unsigned mask);

}  // namespace orvx
