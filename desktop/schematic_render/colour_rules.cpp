/*
 * Stateless helpers for colours and pen widths, of which ComplementIfBackground alone changes its
 * argument.
 */
#include "desktop/schematic_render/colour_rules.h"

#include <cmath>

#include "core/services/services.h"

namespace orvx {

ColorValue MapToGrey(ColorValue colour) {
  if (colour == 0xFFFFFF || colour == ColorDefault || colour == ColorNone) return colour;
  return GreyOf(colour);
}

// The top byte passes through: 0x000000FF becomes 0x00FFFF00.
ColorValue ComplementColor(ColorValue colour) { return (colour & 0xFF000000u) | (~colour & 0xFFFFFFu); }

int ComplementIfBackground(ColorValue background, ColorValue* colour) {
  if (*colour != background) return 0;
  *colour = ComplementColor(*colour);
  return 1;
}

int GetPenWidth(const CDrawContext& ctx, int width) {
  if (width <= 0) return 1;
  if (ctx.deviceKind == kDeviceRasterPrinter && ctx.dc && ctx.dc->Mapping().mode != kMapAnisotropic) {
    const int printer = ctx.dc->DeviceCaps(kCapLogPixelsX);
    const int screen = Services::Display().LogPixelsY();
    // Width 2 at 600 printer and 96 screen dots per inch is 12.5, rounded up to 13; if either
    // resolution is missing the width stays unscaled.
    if (printer > 0 && screen > 0)
      return static_cast<int>(std::ceil(static_cast<double>(width) * printer / screen));
  }
  return width;
}

}  // namespace orvx
