// Text services of the analysis views, free of any window: the label font
// scaled to the view, a value drawn or "#" when it does not fit, and the
// break of a status text between name=value items.
#pragma once

#include <string_view>

#include "core/profile/font_faces.h"
#include "desktop/gui/draw_context.h"

namespace orvx {

// The length of the longest prefix of `text` that fits `width`, broken only
// after a name=value (or name:value) item; with wrapAll and no earlier
// break the first item's length. The whole length when the text fits.
int FitTextAtBreak(CDrawContext& ctx, std::string_view text, int width, bool wrapAll);

// What a scaled font is made from: the reference and view sizes in the same
// units and the record's device/world factors (1 for no record).
struct ScaledFontInput {
  double xFactor = 1, yFactor = 1;
  int referenceWidth = 0, referenceHeight = 0;
  int viewWidth = 0, viewHeight = 0;
  bool screen = true;    // a screen context: the factor stays at most 3
  bool printer = false;  // a printer context: only height 0 changes (to -1)
};
// The font descriptor scaled for the view: options 1 underline, 2 the
// "Symbol" face; screen heights never below 10 units in magnitude.
FontDesc ScaledFontDesc(const FontDesc& font, int options, const ScaledFontInput& input);

// Draws the text into the rectangle, or "#" when the text is wider; with
// DT_RIGHT on the screen the part left of the text is then filled with the
// context's background colour under a null pen.
void DrawTextOrHash(CDrawContext& ctx, std::string_view text, const RectI& rect, unsigned format);

}  // namespace orvx
