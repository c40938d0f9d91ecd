/*
 * Carries points, rectangles, arcs and text from a shape's own frame to the device: a point goes
 * through Map, which turns and mirrors it by the painter's orientation and then adds the offset.
 * The primitives draw with the pen and brush already selected, save for the hollow brush of a dot
 * in normal mode, so the caller has to select the tools and set orientation and offset first.
 * Fonts selected for measuring or writing are given back before the routine returns. A global run
 * view serves the painters that carry none of their own.
 */
#include "desktop/shape_paint/shape_painter.h"

#include <algorithm>
#include <cmath>

#include "core/profile/font_faces.h"

namespace orvx {
namespace {

const ILiveRun kNoRun;
const ILiveRun* g_liveRun = nullptr;

// A turn or a mirror can exchange the corners, so they are put in order again: (0, 0) and (-20,
// 40) give {-20, 0, 0, 40}.
RectI Normalised(PointI a, PointI b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace

void SetLiveRun(const ILiveRun* run) { g_liveRun = run; }
// kNoRun answers while nothing is set, so there is a run to refer to at any time. A run that was
// set is not owned and has to be reset before it is destroyed.
const ILiveRun& TheLiveRun() { return g_liveRun ? *g_liveRun : kNoRun; }

const ILiveRun& ShapePainter::Run() const { return run ? *run : TheLiveRun(); }

int ShapePainter::Unit(unsigned flags) const {
  // At zoom 1.5 the step is 12. At zoom 0.05 the product 0.4 rounds to 0, and the floor of 1 keeps
  // the step from vanishing.
  return (flags & kDrawUnitScale) ? 8 : std::max(1, static_cast<int>(std::lround(8 * zoomX)));
}

PointI ShapePainter::Map(int x, int y) const {
  std::int32_t rx = 0, ry = 0;
  RotateOffset(static_cast<int>(orientation), &rx, &ry, x, y);
  return {rx + offsetX, ry + offsetY};
}

RectI ShapePainter::MapRect(int left, int top, int right, int bottom) const {
  return Normalised(Map(left, top), Map(right, bottom));
}

void InitShapePainter(ShapePainter* painter, CDrawContext* dc, unsigned mode) {
  *painter = ShapePainter{};
  painter->mode = mode;
  painter->dc = dc;
  // 255 stands for no override. The renderer compares both fields with it, so a cleared 0 would
  // count as an override.
  painter->widthOverride = 255;
  painter->patternOverride = 255;
}

PenSpec NullPen() {
  PenSpec pen;
  pen.dash = kPenNull;
  return pen;
}

PenSpec SolidPenOf(std::uint32_t colour, int width) {
  PenSpec pen;
  pen.colour = colour;
  pen.width = width;
  return pen;
}

void PainterLine(ShapePainter& p, int x1, int y1, int x2, int y2) {
  const PointI a = p.Map(x1, y1), b = p.Map(x2, y2);
  p.dc->dc->MoveTo(a.x, a.y);
  p.dc->dc->LineTo(b.x, b.y);
}

void PainterRectangle(ShapePainter& p, int left, int top, int right, int bottom) {
  p.dc->dc->Rectangle(p.MapRect(left, top, right, bottom));
}

void PainterEllipse(ShapePainter& p, int left, int top, int right, int bottom) {
  p.dc->dc->Ellipse(p.MapRect(left, top, right, bottom));
}

void PainterHalfEllipse(ShapePainter& p, int left, int top, int right, int bottom, bool rightHalf) {
  // Arcs run counter-clockwise on the screen: the right half from the
  // bottom to the top, the left half from the top to the bottom. A mirror
  // reverses the direction, so the ends are exchanged.
  const int cx = left + (right - left) / 2;
  PointI from = p.Map(cx, rightHalf ? bottom : top), to = p.Map(cx, rightHalf ? top : bottom);
  if (p.Mirrors()) std::swap(from, to);
  p.dc->dc->Arc(p.MapRect(left, top, right, bottom), from.x, from.y, to.x, to.y);
}

void PainterDot(ShapePainter& p, int x, int y) {
  const PointI c = p.Map(x, y);
  CDC& dc = *p.dc->dc;
  if (p.mode == kShapeModeNormal) {
    ScopedBrush hollow(dc, HollowBrush());
    dc.Ellipse({c.x - 2, c.y - 2, c.x + 2, c.y + 2});
  } else {
    dc.Ellipse({c.x - 2, c.y - 2, c.x + 2, c.y + 2});
  }
}

void PainterText(ShapePainter& p, const std::string& text, RectI* anchor, const FontDesc& font, bool bold,
                 int colourSelector, bool unitScale) {
  (void)unitScale;
  FontDesc turned = font;
  turned.style &= static_cast<std::uint8_t>(~kFontRotationBits);
  // The font has turns but no mirror, so the mirrored orientations borrow a turn: 5 shares that of
  // 3, 6 that of 2, 7 that of 1, and 4 stays upright like 0.
  switch (p.orientation & 7) {
    case 1:
    case 7:
      turned.style |= kFontRotated270;
      break;
    case 2:
    case 6:
      turned.style |= kFontRotated180;
      break;
    case 3:
    case 5:
      turned.style |= kFontRotated90;
      break;
    default:
      break;
  }
  if (bold) turned.style |= kFontBold;
  CDC& dc = *p.dc->dc;
  LogFont logFont;
  FontDesc upright = turned;
  upright.style &= static_cast<std::uint8_t>(~kFontRotationBits);
  upright.ToLogFont(&logFont);
  // Measured upright in the shape's frame, then turned with it.
  const LogFont kept = dc.SelectFont(logFont);
  RectI measured{anchor->left, anchor->top, 0, 0};
  measured.right = measured.left;
  measured.bottom = measured.top;
  p.dc->MeasureText(text.c_str(), &measured, 0);
  dc.SelectFont(kept);
  // Turned with the item; for the orientations that turn the text's start
  // to the other side, the rectangle starts at that edge.
  const RectI mapped = p.MapRect(measured.left, measured.top, measured.right, measured.bottom);
  const int mw = mapped.right - mapped.left, mh = mapped.bottom - mapped.top;
  RectI r = mapped;
  // TextOut starts at r's left and top, so the rectangle moves by its own width or height: {10,
  // 20, 50, 30} becomes {50, 20, 90, 30} in the first group and {10, 30, 50, 40} in the second.
  switch (p.orientation & 7) {
    case 1:
    case 2:
    case 6:
    case 7:
      r = {mapped.right, mapped.top, mapped.right + mw, mapped.bottom};
      break;
    case 3:
    case 5:
      r = {mapped.left, mapped.bottom, mapped.right, mapped.bottom + mh};
      break;
    default:
      break;
  }
  turned.ToLogFont(&logFont);
  const LogFont previous = dc.SelectFont(logFont);
  const int bk = dc.SetBkMode(kBkTransparent);
  // The selector counts under colour mapping only; without it the text is black.
  const ColorValue textColour = p.dc->colorMapping ? p.dc->MapColor(colourSelector ? 0xFFFFFF : 0, true) : 0;
  const ColorValue keptColour = dc.SetTextColor(textColour);
  dc.TextOut(r.left, r.top, text);
  dc.SetTextColor(keptColour);
  dc.SetBkMode(bk);
  dc.SelectFont(previous);
  *anchor = r;
}

void FitFontHeight(ShapePainter& p, FontDesc* font, int height) {
  FontDesc fitted;
  fitted.SetDefault();
  fitted.height = static_cast<std::int16_t>(height);
  CDC& dc = *p.dc->dc;
  // The height is in tenths of what the device measures: for 100 the loop tries 100, 90, 80 and so
  // on until a font measures 10 or less.
  while (fitted.height > 0) {
    LogFont logFont;
    fitted.ToLogFont(&logFont);
    const LogFont kept = dc.SelectFont(logFont);
    const int measured = dc.GetTextMetrics().height;
    dc.SelectFont(kept);
    if (measured <= height / 10) break;
    fitted.height = static_cast<std::int16_t>(std::max(0, fitted.height - 10));
  }
  // The style is added after the fit, so bold or turned text is not measured as such. The caller's
  // other font fields are replaced by the defaults.
  fitted.style = font->style;
  *font = fitted;
}

}  // namespace orvx
