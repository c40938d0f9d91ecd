// How stored colours reach the device: grey of a colour, the complement of a
// colour that would vanish on its background, and pen widths scaled for
// printers. The black-and-white and grey mapping itself is
// `CDrawContext::MapColor`; these are the rules around it.
#pragma once

#include "desktop/gui/draw_context.h"

namespace orvx {

// Grey of equal luminance; white and the special values stay as they are.
ColorValue MapToGrey(ColorValue colour);
// Each colour byte replaced by 255 minus its value.
ColorValue ComplementColor(ColorValue colour);
// Replaces a colour equal to the background by its complement: 1, else 0.
int ComplementIfBackground(ColorValue background, ColorValue* colour);
// Pen width for the device: at least 1; on a printer drawn without the
// anisotropic mapping scaled up from screen to printer pixels.
int GetPenWidth(const CDrawContext& ctx, int width);

}  // namespace orvx
