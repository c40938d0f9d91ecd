// Small pens, brushes and rounding the schematic painters share.
#pragma once

#include "desktop/gui/draw_context.h"
#include "desktop/schematic_render/pane_painter.h"

namespace orvx::render {

inline PenSpec ThinPen(ColorValue colour) {
  PenSpec pen;
  pen.colour = colour;
  return pen;
}
inline BrushSpec SolidBrush(ColorValue colour) {
  BrushSpec brush;
  brush.colour = colour;
  return brush;
}
inline BrushSpec HollowBrush() {
  BrushSpec brush;
  brush.kind = BrushSpec::Hollow;
  return brush;
}
// Halves away from zero; values beyond the int range saturate.
inline int RoundHalfAway(double v) { return SaturateToInt(v >= 0 ? v + 0.5 : v - 0.5); }

}  // namespace orvx::render
