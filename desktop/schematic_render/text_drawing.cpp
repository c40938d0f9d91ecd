/*
 * Draws a text object on a device context, as plain lines or through a rich text control, and also
 * erases it, XORs it, boxes it and rotates it. DrawTextObject packs its arguments into a
 * TextDrawRequest; normal painting hands that to DrawTextRequest, while the XOR path renders the
 * same request into a memory bitmap first and then combines it with the target. Mapping, text
 * colour, pen and brush changed on the target are put back before returning. Rotation is the
 * exception: it lasts until the caller passes the saved values to RestoreTextRotation.
 */
#include "desktop/schematic_render/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/services/services.h"
#include "desktop/schematic_render/colour_rules.h"
#include "desktop/schematic_render/handles.h"
#include "desktop/schematic_render/pane_painter.h"

namespace orvx {
namespace {

// The largest side of the feedback bitmap of a text, in pixels.
constexpr double kMaxXorSide = 16384;

RectI Normalised(RectI r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Rounds to nearest with halves away from zero: 1 * 5 / 2 gives 3 and -1 * 5 / 2 gives -3. The
// 64-bit product keeps large coordinates from overflowing before the division; a zero denominator
// yields 0.
int MulDivInt(int value, int numerator, int denominator) {
  if (denominator == 0) return 0;
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = std::llabs(denominator) / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// Returns the height of one line, not of the whole text, whatever the number of lines drawn.
int DrawPlainText(CDrawContext& ctx, const TextDrawRequest& rq) {
  const int h = rq.lineHeight ? rq.lineHeight : ctx.GetLineHeight();
  const int width = rq.rect.right - rq.rect.left;
  int x = rq.rect.left, y = rq.rect.top;
  int stepX = 0, stepY = h;
  if (rq.format & kTextLinesUp) {
    // Upward text starts at the bottom edge and climbs: with bottom 80 and height 15 the third
    // line is at y 50.
    y = rq.rect.bottom;
    stepY = -h;
  }
  // Only the low two bits of the caller's format survive, so 0x900 | 1 is drawn as 0x941.
  const unsigned layout = (rq.format & 3) | kTextLineFormat;
  const std::string_view text(rq.text ? rq.text : "");
  // Tested before the split, so carriage returns stay in the string and the sideways flags have no
  // effect.
  if (rq.format & kDtSingleLine) {
    ctx.DrawText(text, {x, y, x + width, y + 1}, layout);
    return h;
  }
  // A sideways flag cancels the vertical step, including the upward one, though the start at the
  // bottom edge remains. Right wins when both are set.
  if (rq.format & kTextLinesRight) {
    stepX = h;
    stepY = 0;
  } else if (rq.format & kTextLinesLeft) {
    stepX = -h;
    stepY = 0;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t cr = text.find('\r', start);
    const std::string_view line = text.substr(start, cr == text.npos ? text.npos : cr - start);
    // An empty line draws nothing but still takes its step below, which keeps blank lines visible
    // as gaps.
    if (!line.empty()) ctx.DrawText(line, {x, y, x + width, y + 1}, layout);
    if (cr == text.npos) break;
    x += stepX;
    y += stepY;
    start = cr + 1;
    // A CR LF pair counts as one break; a line feed without a carriage return before it does not
    // split the text.
    if (start < text.size() && text[start] == '\n') ++start;
  }
  return h;
}

// Requires a non-null control, which DrawTextRequest checks. The text is streamed in before
// alignment and colours are applied to it, and the result is whatever FormatRange returns.
int DrawRichText(CDrawContext& ctx, const TextDrawRequest& rq) {
  IRichEditTarget& control = *rq.control;
  CDC& dc = *ctx.dc;
  const bool printer = ctx.deviceKind == kDeviceRasterPrinter;
  const int dpiX = ctx.IsMetafile() ? 96 : dc.DeviceCaps(kCapLogPixelsX);
  const int dpiY = ctx.IsMetafile() ? 96 : dc.DeviceCaps(kCapLogPixelsY);
  // Taken as a copy because the printer branch overwrites these extents and origins, and they are
  // needed again at the end.
  const MappingState saved = dc.Mapping();
  if (printer) {
    const int screen = Services::Display().LogPixelsY();
    dc.SetWindowExt(static_cast<int>(dpiX * rq.zoom), static_cast<int>(dpiY * rq.zoom));
    dc.SetViewportExt(dpiX, dpiY);
    dc.SetWindowOrigin(static_cast<int>(static_cast<double>(dpiX) / screen * saved.windowOrgX),
                       static_cast<int>(static_cast<double>(dpiY) / screen * saved.windowOrgY));
  } else {
    control.SetTargetDevice(ctx, kRichNoWrapWidth);
  }
  control.StreamIn(rq.text ? rq.text : "");
  // Other justification values leave the paragraph alignment given in the text itself.
  if (rq.justification == 1)
    control.SetAlignment(3);
  else if (rq.justification == 2)
    control.SetAlignment(2);
  // The first matching case wins: white on black for XOR, then the context's colour mapping, then
  // the caller's own colours.
  if (rq.whiteOnBlack) {
    control.SetColours(kRichTextColour | kRichBackColour, {0xFFFFFF, 0x000000, false});
  } else if (ctx.colorMapping) {
    RichCharColours c = control.GetColours();
    c.text = ctx.MapColor(c.text, true);
    if (!c.autoBackground) c.background = ctx.MapColor(c.background, false);
    // A background that maps to white becomes automatic, so it is not treated as an explicit fill.
    c.autoBackground = c.autoBackground || c.background == ColorNone || c.background == 0xFFFFFF;
    control.SetColours(kRichTextColour | kRichBackColour, c);
  } else if (rq.colourMask) {
    RichCharColours c{rq.textColour, rq.backColour, rq.backColour == ColorNone};
    control.SetColours(rq.colourMask, c);
  }
  RectI twips;
  if (printer) {
    // Read after the extents were replaced above, so the factors describe the temporary mapping
    // and not the caller's.
    const MappingState& m = dc.Mapping();
    const double mx = m.viewportExtX * rq.zoom / m.windowExtX;
    const double my = m.viewportExtY * rq.zoom / m.windowExtY;
    twips.left = static_cast<int>(rq.rect.left * mx * kTwipsPerInch / dpiX);
    twips.right = static_cast<int>((rq.rect.right + 15) * mx * kTwipsPerInch / dpiX);
    twips.top = static_cast<int>(rq.rect.top * my * kTwipsPerInch / dpiY);
    twips.bottom = static_cast<int>((rq.rect.bottom + 15) * my * kTwipsPerInch / dpiY);
  } else {
    // At 96 dpi one unit is 15 twips, so a left edge of 96 becomes 1440.
    twips = {MulDivInt(rq.rect.left, kTwipsPerInch, dpiX), MulDivInt(rq.rect.top, kTwipsPerInch, dpiY),
             MulDivInt(rq.rect.right, kTwipsPerInch, dpiX), MulDivInt(rq.rect.bottom, kTwipsPerInch, dpiY)};
  }
  const int result = control.FormatRange(ctx, twips);
  if (printer) {
    dc.SetWindowExt(saved.windowExtX, saved.windowExtY);
    dc.SetViewportExt(saved.viewportExtX, saved.viewportExtY);
    dc.SetWindowOrigin(saved.windowOrgX, saved.windowOrgY);
  }
  return result;
}

}  // namespace

// Applies a first and then b, for points taken as row vectors: a's offset is itself carried
// through b. Swapping the arguments gives a different result.
XForm CombineTransforms(const XForm& a, const XForm& b) {
  XForm r;
  r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
  r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
  return r;
}

// A rich request without a control falls through to plain drawing, which prints its text as it
// stands.
int DrawTextRequest(CDrawContext& ctx, const TextDrawRequest& request) {
  if (!ctx.dc) return 0;
  if (request.rich && request.control) return DrawRichText(ctx, request);
  return DrawPlainText(ctx, request);
}

// Draws white text on black and XORs it onto the target. Black leaves pixels alone and white
// inverts them, so an identical second call removes the feedback.
void DrawTextXor(CDrawContext& ctx, const TextDrawRequest& request, double zoom) {
  if (!ctx.dc) return;
  const RectI& r = request.rect;
  if (r.left == r.right || r.top == r.bottom) return;
  zoom = UsableZoom(zoom);
  const double wide = std::fabs(static_cast<double>(r.right) - r.left) / zoom;
  const double high = std::fabs(static_cast<double>(r.bottom) - r.top) / zoom;
  // Feedback larger than any screen is not drawn (no unbounded bitmap).
  if (wide > kMaxXorSide || high > kMaxXorSide) return;
  const int w = static_cast<int>(wide), h = static_cast<int>(high);
  std::unique_ptr<CDC> memory = ctx.dc->CreateCompatible(w, h);
  if (!memory) return;
  const MappingState& target = ctx.dc->Mapping();
  memory->SetMapMode(kMapAnisotropic);
  // The bitmap takes the target's extents so that the request's logical units scale alike in both.
  memory->SetWindowExt(target.windowExtX, target.windowExtY);
  memory->SetViewportExt(target.viewportExtX, target.viewportExtY);
  if (!request.rich) memory->SelectFont(ctx.dc->CurrentFont());
  memory->SetTextColor(0xFFFFFF);
  memory->SetBkColor(0x000000);
  memory->SetBkMode(kBkTransparent);
  const ColorValue oldText = ctx.dc->SetTextColor(0x000000);
  CDrawContext inner(memory.get());
  inner.FillColor({0, 0, std::max(r.right - r.left, r.left - r.right) + 1,
                   std::max(r.bottom - r.top, r.top - r.bottom) + 1},
                  0x000000);
  TextDrawRequest moved = request;
  // Put the rectangle at (0, 0), shifted right or down when a corner would
  // fall below zero.
  const int shiftX = std::min(r.left, r.right), shiftY = std::min(r.top, r.bottom);
  // Subtracting the smaller corner keeps a reversed rectangle reversed: left 130 and right 10
  // become 120 and 0.
  moved.rect = {r.left - shiftX, r.top - shiftY, r.right - shiftX, r.bottom - shiftY};
  moved.format |= kTextXorFormat;
  if (moved.rich) moved.whiteOnBlack = 1;
  DrawTextRequest(inner, moved);
  ctx.dc->XorBlt(shiftX, shiftY, w, h, *memory);
  ctx.dc->SetTextColor(oldText);
}

// A non-null control is what makes the text rich. Erase and XOR return 0; normal painting returns
// the result of DrawTextRequest.
int DrawTextObject(CDrawContext& ctx, RectI rect, int lineHeight, const char* text, int paintMode,
                   std::uint32_t format, std::uint32_t justification, int borderWeight, double zoom,
                   IRichEditTarget* control, std::uint32_t colourMask, ColorValue textColour,
                   ColorValue backColour) {
  if (!ctx.dc) return 0;
  if (paintMode == kPaintErase) {
    rect = Normalised(rect);
    const int grow = borderWeight + 3;
    // Uses the pen and brush already selected, so the caller must choose them first. With weight
    // 2, the box 10,20-50,40 grows by 5 and is drawn as 5,15-56,46.
    ctx.dc->Rectangle({rect.left - grow, rect.top - grow, rect.right + grow + 1, rect.bottom + grow + 1});
    return 0;
  }
  TextDrawRequest rq;
  rq.text = text;
  rq.rect = rect;
  rq.format = format;
  rq.justification = justification;
  rq.lineHeight = lineHeight;
  rq.rich = control != nullptr;
  rq.control = control;
  rq.colourMask = colourMask;
  rq.textColour = textColour;
  rq.backColour = backColour;
  rq.zoom = zoom;
  if (paintMode == kPaintXor) {
    DrawTextXor(ctx, rq, zoom);
    return 0;
  }
  return DrawTextRequest(ctx, rq);
}

// With neither border nor fill it returns early and leaves *rect untouched, even when store is
// set.
void DrawTextBorder(CDrawContext& ctx, RectI* rect, ColorValue border, ColorValue fill, int borderWeight,
                    bool store) {
  if (!ctx.dc || (border == ColorNone && fill == ColorNone)) return;
  BrushSpec brush;
  if (fill == ColorNone)
    brush.kind = BrushSpec::Hollow;
  else
    brush.colour = fill;
  RectI r = Normalised(*rect);
  PenSpec pen;
  if (border == ColorNone) {
    pen.dash = kPenNull;
  } else {
    const int w = GetPenWidth(ctx, borderWeight);
    pen.colour = border;
    if (borderWeight >= 2) {
      r.left -= w / 2;
      r.top -= w / 2;
      r.right += w / 2;
      r.bottom += w / 2;
      // Half of an odd width is rounded down, and the left edge takes the remainder: at width 3,
      // 10,10-50,30 becomes 8,9-51,31.
      if (w % 2) --r.left;
      pen.geometric = true;
      pen.width = w;
    }
  }
  const PenSpec oldPen = ctx.dc->SelectPen(pen);
  const BrushSpec oldBrush = ctx.dc->SelectBrush(brush);
  ctx.dc->Rectangle({r.left - 1, r.top, r.right + 1, r.bottom});
  ctx.dc->SelectPen(oldPen);
  ctx.dc->SelectBrush(oldBrush);
  // Stores the normalised, grown box without the extra unit drawn on the left and right.
  if (store) *rect = r;
}

// Needs a device and a non-null saved. Advanced mode must come first, since GDI accepts a world
// transform only in that mode.
int SetTextRotation(CDrawContext& ctx, double cosA, double sinA, bool rich, XForm* saved, int x, int y,
                    double zoom) {
  const int oldMode = ctx.dc->SetGraphicsMode(kGraphicsAdvanced);
  *saved = ctx.dc->GetWorldTransform();
  double px = x, py = y;
  if (ctx.deviceKind == kDeviceRasterPrinter && rich) {
    const MappingState& m = ctx.dc->Mapping();
    // DrawRichText swaps in its own printer mapping, so the pivot is converted from the current
    // mapping to those units.
    px *= static_cast<double>(m.viewportExtX) / m.windowExtX * zoom;
    py *= static_cast<double>(m.viewportExtY) / m.windowExtY * zoom;
  }
  XForm turn;
  turn.m11 = cosA;
  turn.m12 = sinA;
  turn.m21 = -sinA;
  turn.m22 = cosA;
  // These offsets keep the pivot fixed: for a quarter turn about (100, 50) they are 150 and -50,
  // and (110, 50) lands on (100, 60).
  turn.dx = px - cosA * px + sinA * py;
  turn.dy = py - cosA * py - sinA * px;
  ctx.dc->SetWorldTransform(CombineTransforms(turn, *saved));
  return oldMode;
}

// The transform goes back before the mode, because GDI refuses to leave advanced mode while the
// world transform is not the identity.
void RestoreTextRotation(CDrawContext& ctx, const XForm& saved, int graphicsMode) {
  ctx.dc->SetWorldTransform(saved);
  ctx.dc->SetGraphicsMode(graphicsMode);
}

}  // namespace orvx
