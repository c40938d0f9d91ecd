/*
 * Fits text to the room a view has: it breaks status lines between items, scales fonts and
 * replaces values that are too wide. The functions keep no state and do not call each other.
 */
#include "desktop/plot_view/view_text.h"

#include <algorithm>
#include <cstdlib>

namespace orvx {

int FitTextAtBreak(CDrawContext& ctx, std::string_view text, int width, bool wrapAll) {
  const int n = static_cast<int>(text.size());
  int lastBreak = 0;
  int i = 0;
  while (i < n) {
    // The item: up to its "=" (a blank after it skipped) or ":", then to the
    // next blank.
    int j = i;
    while (j < n && text[j] != '=' && text[j] != ':') ++j;
    if (j < n) {
      ++j;
      if (j < n && text[j] == ' ' && text[j - 1] == '=') ++j;
    }
    while (j < n && text[j] != ' ') ++j;
    // Measures the whole prefix, not the item alone. If "a=1 b=2" is too wide but "a=1" fits, the
    // result is 3; if even "a=1" is too wide, it is 3 with wrapAll and 0 without.
    if (ctx.GetTextWidth(text.substr(0, static_cast<std::size_t>(j))) > width) {
      if (lastBreak == 0 && wrapAll) return j;
      return lastBreak;
    }
    if (j >= n) return n;
    lastBreak = j;
    i = j + 1;
  }
  return n;
}

FontDesc ScaledFontDesc(const FontDesc& font, int options, const ScaledFontInput& in) {
  double factor = 0;
  if (in.referenceWidth > 0 && in.referenceHeight > 0)
    factor = std::min(in.xFactor * in.viewWidth / in.referenceWidth,
                      in.yFactor * in.viewHeight / in.referenceHeight);
  if (in.screen && factor > 3) factor = 3;
  // A factor of 0 comes from a missing reference size or an empty view, and leaves the font at its
  // own size.
  if (factor == 0) factor = 1;
  FontDesc out = font;
  if (options & 1) out.style |= kFontUnderline;
  if (options & 2) out.face = static_cast<std::int16_t>(FontFaceIndex("Symbol"));
  int height = static_cast<int>(out.height * factor);
  if (in.printer) {
    if (height == 0) height = -1;
  } else if (std::abs(height) < 10) {
    // A height of -12 at factor 0.5 gives -6 and becomes -10; a small positive height also turns
    // into -10.
    height = -10;
  }
  out.height = static_cast<std::int16_t>(std::clamp(height, -32768, 32767));
  return out;
}

void DrawTextOrHash(CDrawContext& ctx, std::string_view text, const RectI& rect, unsigned format) {
  if (!ctx.dc) return;
  const int width = ctx.GetTextWidth(text);
  if (width > rect.right - rect.left) text = "#";
  ctx.DrawText(text, rect, format);
  if ((format & kDtRight) && !ctx.DrawsForPrint()) {
    // Measured again because the text may now be "#".
    const int edge = rect.right - ctx.GetTextWidth(text) + 1;
    if (edge > rect.left) {
      const PenSpec old = ctx.dc->SelectPen(PenSpec{false, kPenNull});
      ctx.dc->FillRect({rect.left, rect.top, edge, rect.bottom}, ctx.dc->BkColor());
      ctx.dc->SelectPen(old);
    }
  }
}

}  // namespace orvx
