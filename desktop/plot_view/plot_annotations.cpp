/*
 * Measures and draws the objects laid over an analysis plot: dimensions, point tags, curve-fit
 * lines and labels, and pictures. DrawPlotAnnotation converts an object's curve values to device
 * pixels, gets its text and layout from the helpers, and then fills a text rectangle, adds to a
 * hit region or draws, so all three share one geometry. Colours and pen mode follow the context's
 * paint mode through InkFor and XorRaster. Drawing code puts back the pens, brushes, fonts and
 * text settings it changes, because the device context is shared with the caller. Some text
 * helpers write to the object they are given.
 */
#include "desktop/plot_view/plot_annotations.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <utility>

#include "circuit/circuit_services.h"
#include "circuit/picture_object.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/line_ends.h"
#include "plots/curvefit/curve_fit.h"
#include "plots/plot2d/axis_values.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

std::string Trimmed(std::string text) { return std::string(str_trim_blanks(text)); }

std::string FormatValue(double value, int precision, char format) {
  return Trimmed(FormatNumber(value, precision, format, kNumTrim));
}

// A 6 x 6 handle square centred on a point.
RectI HandleAt(int x, int y) { return {x - 3, y - 3, x + 3, y + 3}; }

}  // namespace

PlotWaveform* AnnotationCurve(CAPDoc& doc, PlotGraphicObject& object) {
  if (object.recordIndex < 0) object.recordIndex = 0;
  const auto records = doc.InUseRecords();
  return static_cast<std::size_t>(object.recordIndex) < records.size()
             ? &records[static_cast<std::size_t>(object.recordIndex)]
             : nullptr;
}

const char* AnnotationText(PlotGraphicObject& object) {
  // An empty string counts as no text. The fallback on return covers a text pointer that is still
  // null after the copy.
  if (!object.text || !*object.text) str_pcpy(&object.text, kNoValueText);
  return object.text ? object.text : kNoValueText;
}

AnnotationFormat AnnotationFormatOf(const PlotGraphicObject& object) {
  AnnotationFormat format;
  // Precision and letter are taken together, and each axis on its own: an object with just a Y
  // format set keeps the default 4 and 'G' for X.
  if (object.formats[0].text[0]) {
    format.xPrecision = object.formats[0].digits;
    format.xFormat = object.formats[0].letter;
  }
  if (object.formats[1].text[0]) {
    format.yPrecision = object.formats[1].digits;
    format.yFormat = object.formats[1].letter;
  }
  format.branch = object.branch;
  return format;
}

std::string DimensionValueText(const PlotGraphicObject& object, const AnnotationFormat& format) {
  // Vertical dimensions return here, so the measure code has no effect on them.
  if (object.objectKind == kObjVerticalMeasure)
    return FormatValue(std::fabs(object.y1 - object.y2), format.yPrecision, format.yFormat);
  double value = std::fabs(object.x1 - object.x2);
  if (format.measureCode == kMeasureReciprocal) {
    // A span of nothing has no frequency: no division (the guard would trap).
    if (!(value > 0) || !std::isfinite(1.0 / value)) return kNoValueText;
    value = 1.0 / value;
  }
  return FormatValue(value, format.xPrecision, format.xFormat);
}

std::string PointTagText(const AnnotationContext& c, PlotGraphicObject& object,
                         const AnnotationFormat& format) {
  if (!c.doc) return {};
  const bool complexForm = (c.doc->flags & kDocAnalysisPlot) != 0;
  PlotWaveform* curve = AnnotationCurve(*c.doc, object);
  std::string text;
  // Polar and Smith curves have one complex value instead of an "x,y" pair. Outside an analysis
  // plot their text stays empty, which also keeps the branch title from being added.
  if (curve && (curve->plotKind == kPlotPolar || curve->plotKind == kPlotSmith)) {
    if (complexForm) {
      char buffer[350];
      text = FormatComplexValue(buffer, sizeof buffer, 2, *curve, {object.x1, object.y1}, true, 0);
    }
  } else {
    text = FormatValue(object.x1, format.xPrecision, format.xFormat) + ",";
    if (curve && curve->digital == 1) {
      // Bounds to fall back on: the first branch's points, or 0 up to currentPoint when no
      // branches are recorded. A branch of -1 is looked up as 0, and a branch past the end of
      // either list takes these values.
      const int first = curve->firstPoint.empty() ? 0 : curve->firstPoint[0];
      const int last = curve->lastPoint.empty() ? curve->currentPoint : curve->lastPoint[0];
      const int branch = std::max(format.branch, 0);
      const int from = static_cast<std::size_t>(branch) < curve->firstPoint.size()
                           ? curve->firstPoint[static_cast<std::size_t>(branch)]
                           : first;
      const int to = static_cast<std::size_t>(branch) < curve->lastPoint.size()
                         ? curve->lastPoint[static_cast<std::size_t>(branch)]
                         : last;
      // Finds the sample interval that holds X. The loop stops one short of the last point because
      // each step also reads point i + 1.
      for (int i = from; i < to; ++i) {
        const double xa = *c.doc->GetPointValue(nullptr, curve->xColumn, i);
        const double xb = *c.doc->GetPointValue(nullptr, curve->xColumn, i + 1);
        if (!(xa <= object.x1 && object.x1 <= xb)) continue;
        // A digital state holds from its sample until the next one, and an X right on a sample
        // takes that sample's state. With samples at 0, 10 and 20, X = 7 reads point 0, while X =
        // 10 matches the first interval at its upper end and reads point 1.
        const int point = object.x1 == xb ? i + 1 : i;
        // The fraction is dropped before formatting, so the stored Y and the text shown agree.
        object.y1 = std::trunc(*c.doc->GetPointValue(nullptr, curve->yColumn, point));
        char buffer[128];
        FormatDigitalValue(curve->radix, buffer, sizeof buffer, object.y1, curve->busBitCount);
        text += buffer;
        break;
      }
    } else {
      text += FormatValue(object.y1, format.yPrecision, format.yFormat);
    }
  }
  // The title is added just when several branches exist, the object asks for it and there is text
  // to extend. A branch of -1 would have no title to look up.
  if (complexForm && c.branchCount > 1 && (object.flags2 & kObjBranchTitle) && !text.empty() &&
      format.branch >= 0 && c.branchTitle) {
    const std::string title = c.branchTitle(format.branch);
    if (!title.empty()) text += ":" + title;
  }
  return text;
}

// Puts the text in the middle of the dimension line with 2 pixels free on each side. For ends at y
// 100 and 200 and h = 20, half is 40 and g is 38: the line runs 100 to 138 and 162 to 200, and the
// text takes 140 to 160. DrawPlotAnnotation relies on the order of the lines: extension, two
// halves, extension.
DimensionLayout LayoutVerticalDimension(PointI p0, PointI p1, int x, int a, int h, double s, int d) {
  if (p0.y > p1.y) std::swap(p0, p1);
  DimensionLayout out;
  const int length = p1.y - p0.y;
  const int half = (length - h) / 2;
  // The special case keeps g from being 0, which would give halves of no length. When the text is
  // taller than the gap g is negative, and the halves then point outward, above the upper end and
  // below the lower one.
  const int g = half == 2 ? -1 : half - 2;
  out.lines.push_back({p0.x, p0.y, x, p0.y, true});
  out.lines.push_back({x, p0.y, x, p0.y + g, false});
  out.lines.push_back({x, p1.y - g, x, p1.y, false});
  out.lines.push_back({x, p1.y, p1.x, p1.y, true});
  out.text = {x - a / 2, p0.y + g + 2, x + a / 2, p0.y + g + h + 2};
  // Room is the length less the space for both line ends, or the whole length once the halves
  // point outward. For ends at 100 and 130 with h = 20, s = 1 and d = 5, g is 3 and room is 30 -
  // 14 = 16, so the text moves to 137 to 157.
  const int room = length - (g < 0 ? 0 : static_cast<int>(2 * (2 * s + d)));
  if (h >= room) {
    // No room between the halves: the text goes below the lower end.
    out.text.top = p0.y + g + h + 2 + static_cast<int>(2 * d + 2 * s);
    out.text.bottom = out.text.top + h;
  }
  return out;
}

DimensionLayout LayoutHorizontalDimension(PointI p0, PointI p1, int y, int a, int h, double /*s*/, int d) {
  if (p0.x > p1.x) std::swap(p0, p1);
  DimensionLayout out;
  // Half of what the text leaves free. For ends at x 100 and 200 and a = 40, b is 30 and c is 28:
  // the line runs 100 to 128 and 172 to 200, and the text takes 130 to 170. As in the vertical
  // layout, b = 2 is set apart so that the halves do not shrink to nothing.
  const int b = (p1.x - a - p0.x) / 2;
  const int c = b == 2 ? 1 : b - 2;
  out.lines.push_back({p0.x, p0.y, p0.x, y, true});
  out.lines.push_back({p0.x, y, p0.x + c, y, false});
  out.lines.push_back({p1.x - c, y, p1.x, y, false});
  out.lines.push_back({p1.x, p1.y, p1.x, y, true});
  out.text = {b == 2 ? p0.x + 3 : p0.x + b, y - h / 2, p1.x - c - 2, y + h / 2};
  if (a >= p1.x - p0.x - 4 * d - 2) {
    // Too wide for the line: the text stands off it, away from the ends.
    const int left = out.text.left;
    // Shifts the box by one text height from its centred place and gives it the full width a. With
    // h = 20 and the line above the first point, it spans y - 30 to y - 10.
    out.text = y < p0.y ? RectI{left, y - 3 * (h / 2), left + a, y - h / 2}
                        : RectI{left, y + h / 2, left + a, y + 3 * (h / 2)};
  }
  return out;
}

void AddRectToRegion(std::vector<RectI>& region, RectI r) {
  region.push_back({r.left - 4, r.top - 4, r.right + 4, r.bottom + 4});
}

namespace {

PointI ToDevice(const PlotWaveform& curve, int panel, double x, double y) {
  return {ValueToPixel(curve, panel, 0, x), ValueToPixel(curve, panel, 1, y)};
}

// How one annotation is inked for the paint mode: its line and text
// colours (the paper colour when erasing) and the mode itself.
struct Ink {
  ColorValue line = 0, text = 0;
  int mode = kPaintNormal;
};

// Erasing comes before the selection test, so a selected object is also erased in the paper
// colour. Only normal paints pass their colours through MapColor.
Ink InkFor(CDrawContext& ctx, const AnnotationContext& c, const PlotGraphicObject& object) {
  Ink ink;
  ink.mode = c.paintMode;
  const bool selected = (object.flags & kObjSelected) != 0;
  if (ink.mode == kPaintErase) {
    ink.line = ink.text = c.paper;
  } else if (ink.mode == kPaintXor) {
    // White flips each bit of the pixel under it, so a second pass at the same place brings the
    // pixel back.
    ink.line = ink.text = 0xFFFFFF;
  } else {
    // Selection wins over the object's own colour, and a line colour left at the default becomes
    // 0.
    ink.line = ctx.MapColor(selected                            ? c.selection
                            : object.lineColour == kDefaultFill ? 0
                                                                : object.lineColour,
                            true);
    ink.text = ctx.MapColor(selected ? c.selection : object.font.colour, true);
  }
  return ink;
}

// Text off a monochrome copy combined by exclusive-or, so that drawing it
// twice at the same place leaves the pixels as they were.
void DrawTextXor(CDrawContext& ctx, const std::string& text, const RectI& rect) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // Nothing for an empty box; none larger than any screen is made.
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return;
  std::unique_ptr<CDC> memory = ctx.dc->CreateCompatible(w, h);
  if (!memory) return;
  // A new memory context does not carry the target's font, so it is selected here; the glyphs then
  // fit the box measured with that font.
  memory->SelectFont(ctx.dc->CurrentFont());
  memory->SetTextColor(0xFFFFFF);
  memory->SetBkMode(kBkTransparent);
  CDrawContext inner(memory.get());
  // Black is the neutral value for exclusive-or: the background leaves the target alone and the
  // white glyphs alone flip its pixels.
  inner.FillColor({0, 0, w + 1, h + 1}, 0x000000);
  inner.DrawText(text, {0, 0, w, h}, kDtCenter | kDtSingleLine | kDtNoPrefix | kDtNoClip);
  ctx.dc->XorBlt(rect.left, rect.top, w, h, *memory);
}

void DrawText(CDrawContext& ctx, const std::string& text, const RectI& rect, const Ink& ink) {
  if (ink.mode == kPaintErase) {
    // The text's box, grown by 4, in the paper colour.
    ctx.FillColor({rect.left - 4, rect.top - 4, rect.right + 5, rect.bottom + 5}, ink.text);
    return;
  }
  if (ink.mode == kPaintXor) {
    DrawTextXor(ctx, text, rect);
    return;
  }
  const ColorValue old = ctx.SetTextColor(ink.text);
  const int oldMode = ctx.dc->SetBkMode(kBkTransparent);
  ctx.DrawText(text, rect, kDtCenter | kDtSingleLine | kDtNoPrefix | kDtNoClip);
  ctx.dc->SetBkMode(oldMode);
  ctx.SetTextColor(old);
}

void DrawLines(CDrawContext& ctx, const DimensionLayout& layout, const Ink& ink) {
  PenSpec solid;
  solid.colour = ink.line;
  if (ink.mode == kPaintErase) solid.width += 2;  // covers the anti-aliased edge too
  PenSpec dotted = solid;
  // Extension lines are dotted only in normal paints.
  if (ink.mode == kPaintNormal) dotted.dash = kPenDot;
  // Selecting the solid pen first captures the caller's pen. The loop's own selections drop their
  // results, so this is the one to put back.
  const PenSpec old = ctx.dc->SelectPen(solid);
  for (const auto& line : layout.lines) {
    ctx.dc->SelectPen(line.dotted ? dotted : solid);
    ctx.ClippedLine(line.x1, line.y1, line.x2, line.y2, false, 0);
  }
  ctx.dc->SelectPen(old);
}

// The object's line ends (style in the low nibble of its second flag
// word), each at the second point of its segment, filled with the line
// colour; the pen is solid whatever the object's line style.
void DrawLineEnds(CDrawContext& ctx, const PlotGraphicObject& object, const Ink& ink,
                  std::initializer_list<std::pair<PointI, PointI>> ends, int size) {
  const unsigned style = object.flags2 & kObjLineEndMask;
  if (!style) return;
  PenSpec pen;
  pen.colour = ink.line;
  if (ink.mode == kPaintErase) pen.width += 2;
  BrushSpec brush;
  brush.colour = ink.line;
  // With a hollow brush just the outline of the line ends is combined with the pixels during
  // feedback.
  if (ink.mode == kPaintXor) brush.kind = BrushSpec::Hollow;
  const PenSpec oldPen = ctx.dc->SelectPen(pen);
  const BrushSpec oldBrush = ctx.dc->SelectBrush(brush);
  for (const auto& [from, to] : ends) DrawLineEnd(ctx, from, to, style, size, 0);
  ctx.dc->SelectBrush(oldBrush);
  ctx.dc->SelectPen(oldPen);
}

// Selects the object's font scaled by the view's scale (its height 0
// keeps the view's font) and puts the previous one back when done.
// XOR feedback combines the pen with the pixels for as long as it lives.
class XorRaster {
 public:
  // For any mode but XOR the pointer stays null, and both constructor and destructor do nothing.
  XorRaster(CDC* dc, int mode) : dc_(mode == kPaintXor ? dc : nullptr) {
    if (dc_) old_ = dc_->SetROP2(kRop2XorPen);
  }
  ~XorRaster() {
    if (dc_) dc_->SetROP2(old_);
  }
  XorRaster(const XorRaster&) = delete;
  XorRaster& operator=(const XorRaster&) = delete;

 private:
  CDC* dc_;
  int old_ = kRop2CopyPen;
};

// Holds the object's font for a whole scope, so that each return path puts the old one back. It
// has to be created before text is measured, since line height and text width follow the selected
// font.
class ObjectFont {
 public:
  ObjectFont(CDrawContext& ctx, const FontDesc& font, double scale) : dc_(ctx.dc) {
    if (font.height == 0) return;
    LogFont f;
    font.ToLogFont(&f);
    // Rounding keeps the sign, so a negative height stays negative: -12 at scale 1.5 becomes -18.
    f.lfHeight = static_cast<std::int32_t>(std::lround(f.lfHeight * scale));
    old_ = dc_->SelectFont(f);
    selected_ = true;
  }
  ~ObjectFont() {
    if (selected_) dc_->SelectFont(old_);
  }
  ObjectFont(const ObjectFont&) = delete;
  ObjectFont& operator=(const ObjectFont&) = delete;

 private:
  CDC* dc_;
  LogFont old_{};
  bool selected_ = false;
};

}  // namespace

void DrawPlotAnnotation(CAPView& view, CDrawContext& ctx, const AnnotationContext& c,
                        PlotGraphicObject& object, const AnnotationFormat& format, std::vector<RectI>* region,
                        RectI* textRect) {
  if (!c.doc || !ctx.dc || object.objectKind == kObjText) return;
  // Comes first because the live-value branches below build strings straight from object.text,
  // which must not be null.
  AnnotationText(object);
  PlotWaveform* curve = AnnotationCurve(*c.doc, object);
  if (!curve) return;
  const double s = view.deviceScale > 0 ? view.deviceScale : 1.0;
  // Line-end size grows with the pen width and the view's scale, the fraction cut off: width 1 at
  // scale 1.5 gives 7.
  const int d = static_cast<int>((std::clamp(object.width, 0, 255) + 4) * s);
  const ObjectFont font(ctx, object.font, s);
  const int h = ctx.GetLineHeight();
  const PointI p0 = ToDevice(*curve, c.panel, object.x1, object.y1);
  const PointI p1 = ToDevice(*curve, c.panel, object.x2, object.y2);
  const Ink ink = InkFor(ctx, c, object);
  // The raster mode is left alone when the call just measures. When it draws, it covers the lines
  // and line ends until the function returns.
  const XorRaster raster(ctx.dc, region || textRect ? kPaintNormal : c.paintMode);
  const ColorValue colour = ink.line;
  const bool selected = (object.flags & kObjSelected) != 0 && c.paintMode != kPaintXor;
  // A performance tag picks its marker by subKind, while objectKind goes on deciding that its
  // stored text is shown instead of a computed value.
  const int kind = object.objectKind == kObjPointTag ? object.subKind : object.objectKind;

  // A performance tag shows its live value text in the marker its
  // function takes; plain text sits at the top left of its points.
  const bool liveValue = object.objectKind == kObjPointTag;
  if (liveValue && kind != kObjVerticalMeasure && kind != kObjHorizontalMeasure && kind != kObjTag) {
    const std::string text = object.text ? object.text : kNoValueText;
    const int left = std::min(p0.x, p1.x), top = std::min(p0.y, p1.y);
    const RectI box{left, top, left + ctx.GetTextWidth(text), top + h};
    if (textRect) {
      *textRect = box;
    } else if (region) {
      region->push_back(box);
    } else {
      DrawText(ctx, text, box, ink);
      if (selected) {
        PenSpec pen;
        pen.colour = colour;
        const PenSpec old = ctx.dc->SelectPen(pen);
        ctx.dc->Rectangle(HandleAt(left, top));
        ctx.dc->SelectPen(old);
      }
    }
    return;
  }
  if (kind == kObjVerticalMeasure || kind == kObjHorizontalMeasure) {
    const std::string value = liveValue ? object.text : DimensionValueText(object, format);
    const int a = ctx.GetTextWidth(value);
    // The level is a value on the axis across the measured one: X for a vertical dimension, Y for
    // a horizontal one.
    const DimensionLayout layout =
        kind == kObjVerticalMeasure
            ? LayoutVerticalDimension(p0, p1, ValueToPixel(*curve, c.panel, 0, object.level), a, h, s, d)
            : LayoutHorizontalDimension(p0, p1, ValueToPixel(*curve, c.panel, 1, object.level), a, h, s, d);
    if (textRect) {
      *textRect = layout.text;
      return;
    }
    if (region) {
      AddRectToRegion(*region, layout.text);
      // Ends are sorted because a half can run either way. The growth by 4 turns a line of no
      // thickness into a strip 8 pixels wide that can be hit.
      for (const auto& l : layout.lines)
        AddRectToRegion(*region, {std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                                  std::max(l.y1, l.y2)});
      return;
    }
    DrawLines(ctx, layout, ink);
    // The heads sit on the ends of the dimension line and point outward.
    const auto& first = layout.lines[1];
    const auto& second = layout.lines[2];
    const PointI end0{first.x1, first.y1}, end1{second.x2, second.y2};
    DrawLineEnds(ctx, object, ink, {std::pair{end1, end0}, std::pair{end0, end1}}, d);
    DrawText(ctx, value, layout.text, ink);
    if (selected) {
      PenSpec pen;
      pen.colour = colour;
      const PenSpec old = ctx.dc->SelectPen(pen);
      // A performance tag gets no handles at its ends, just the one at the top centre of its text.
      if (object.objectKind != kObjPointTag && !(object.flags2 & kObjNoEndHandles)) {
        ctx.dc->Rectangle(HandleAt(p0.x, p0.y));
        ctx.dc->Rectangle(HandleAt(p1.x, p1.y));
      }
      ctx.dc->Rectangle(HandleAt((layout.text.left + layout.text.right) / 2, layout.text.top));
      ctx.dc->SelectPen(old);
    }
    return;
  }

  // The point tag: T is the tagged data point (the object's first end) and
  // the second end is where its label goes: the underline hangs there, from
  // that end towards T by the text's width, and the text stands on it when
  // the label lies above T. The rectangle is taken as its two ends give it,
  // not normalised, or a label placed above T would be drawn below it.
  const std::string text = liveValue ? std::string(object.text) : PointTagText(c, object, format);
  const PointI t = p0;
  // The text may take the distance between the ends less 10 pixels, which leaves some of the
  // leader visible. A text 80 wide over a distance of 60 gets 50; at 10 or less the width is 0.
  const int width = std::min(ctx.GetTextWidth(text), std::max(0, std::abs(p1.x - p0.x) - 10));
  const int ux1 = p1.x, ux2 = t.x < p1.x ? p1.x - width : p1.x + width;
  const int uy = p1.y;
  // The leader joins the underline at the end nearer to T. With T at x 100, the label end at 200
  // and a width of 40, the underline runs 200 to 160 and the leader meets it at 160.
  const int nearX = std::abs(ux1 - t.x) <= std::abs(ux2 - t.x) ? ux1 : ux2;
  const RectI textBox = uy < t.y ? RectI{std::min(ux1, ux2), uy - h, std::max(ux1, ux2), uy}
                                 : RectI{std::min(ux1, ux2), uy, std::max(ux1, ux2), uy + h};
  if (textRect) {
    *textRect = textBox;
    return;
  }
  if (region) {
    // The margin of 5 keeps a level or upright leader from giving an empty rectangle.
    region->push_back(
        {std::min(t.x, nearX) - 5, std::min(t.y, uy) - 5, std::max(t.x, nearX) + 5, std::max(t.y, uy) + 5});
    region->push_back(textBox);
    return;
  }
  DimensionLayout leader;
  leader.lines.push_back({t.x, t.y, nearX, uy, false});
  leader.lines.push_back({ux1, uy, ux2, uy, false});
  DrawLines(ctx, leader, ink);
  DrawLineEnds(ctx, object, ink, {std::pair{PointI{nearX, uy}, t}}, d);
  DrawText(ctx, text, textBox, ink);
  if (selected) {
    PenSpec pen;
    pen.colour = colour;
    const PenSpec old = ctx.dc->SelectPen(pen);
    ctx.dc->Rectangle(HandleAt(t.x, t.y));
    if (kind == kObjTag && !(object.flags2 & kObjNoEndHandles)) ctx.dc->Rectangle(HandleAt(ux1, uy));
    ctx.dc->SelectPen(old);
  }
}

void DrawCurveFitObject(CDrawContext& ctx, const AnnotationContext& c, const PlotGraphicObject& object) {
  // The object must be live before its recordIndex is used, because plotRecords is indexed
  // directly here and not through AnnotationCurve.
  if (!c.doc || !ctx.dc || !object.curveFit || !c.doc->IsLiveObject(object)) return;
  const PlotWaveform& curve = c.doc->plotRecords[object.recordIndex];
  const std::int32_t* r = curve.panelRects[c.panel];
  if (object.objectKind == kObjText) {
    if (!object.text || !*object.text ||
        (object.x1 == kUnsetLabelPosition && object.y1 == kUnsetLabelPosition))
      return;
    const PointI at = ToDevice(curve, c.panel, object.x1, object.y1);
    const int h = ctx.GetLineHeight();
    const ColorValue old = ctx.SetTextColor(object.font.colour);
    const int oldMode = ctx.dc->SetBkMode(kBkTransparent);
    std::string_view text = object.text;
    // Blank lines inside the text keep their height, while a final line break adds no line: "a\n"
    // leaves an empty rest and the loop ends.
    for (int line = 0; !text.empty(); ++line) {
      const std::size_t end = text.find('\n');
      const std::string_view part = text.substr(0, end);
      const RectI box{at.x, at.y + line * h, at.x + ctx.GetTextWidth(part) + 1, at.y + (line + 1) * h};
      ctx.DrawText(part, box, kDtSingleLine | kDtNoPrefix | kDtNoClip);
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
    ctx.dc->SetBkMode(oldMode);
    ctx.SetTextColor(old);
    return;
  }
  std::vector<PointI> points;
  if (object.objectKind == kObjLine) {
    points = {ToDevice(curve, c.panel, object.x1, object.y1), ToDevice(curve, c.panel, object.x2, object.y2)};
  } else if (object.objectKind == kObjPolygon && object.points) {
    // Points are stored as x, y pairs, so a pointCount of 3 reads entries 0 to 5.
    for (int i = 0; i < object.pointCount; ++i)
      points.push_back(ToDevice(curve, c.panel, object.points[2 * i], object.points[2 * i + 1]));
  }
  if (points.size() < 2) return;
  PenSpec pen;
  pen.colour = object.lineColour;
  // A style beyond the known dash patterns is drawn solid.
  pen.dash =
      object.style[1] <= kPenDashDotDot ? static_cast<int>(object.style[1]) : static_cast<int>(kPenSolid);
  const PenSpec oldPen = ctx.dc->SelectPen(pen);
  ctx.SetClipRect(r[0], r[1], r[2] + 1, r[3] + 1);
  for (std::size_t i = 1; i < points.size(); ++i)
    ctx.ClippedLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, false, 0);
  // Without this reset, later drawing through the same context would stay clipped to this plot.
  ctx.ResetClip();
  ctx.dc->SelectPen(oldPen);
}

void DrawPlotPicture(CDrawContext& ctx, const AnnotationContext& c, PlotGraphicObject& object,
                     const RectI* area) {
  if (!c.doc || !ctx.dc || object.objectKind != kObjPicture) return;
  // A given area wins: the curve is not looked up, and the object's own coordinates are not used.
  PlotWaveform* curve = area ? nullptr : AnnotationCurve(*c.doc, object);
  if (!curve && !area) return;
  const PointI p0 = curve ? ToDevice(*curve, c.panel, object.x1, object.y1) : PointI{area->left, area->top};
  const PointI p1 =
      curve ? ToDevice(*curve, c.panel, object.x2, object.y2) : PointI{area->right, area->bottom};
  // The two points may be any opposite corners, so they are sorted before the size test and before
  // drawing.
  const RectI n{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  if (n.right <= n.left || n.bottom <= n.top) return;
  auto box = [&ctx](const RectI& r, ColorValue line, ColorValue fill) {
    PenSpec pen;
    pen.colour = line;
    if (line == ColorNone) pen.dash = kPenNull;
    BrushSpec brush;
    brush.kind = fill == ColorNone ? BrushSpec::Hollow : BrushSpec::Solid;
    brush.colour = fill;
    const PenSpec oldPen = ctx.dc->SelectPen(pen);
    const BrushSpec oldBrush = ctx.dc->SelectBrush(brush);
    ctx.dc->Rectangle({r.left, r.top, r.right + 1, r.bottom + 1});
    ctx.dc->SelectBrush(oldBrush);
    ctx.dc->SelectPen(oldPen);
  };
  const bool selected = (object.flags & kObjSelected) != 0;
  auto marks = [&] {
    if (!selected) return;
    PenSpec pen;
    pen.colour = c.paintMode == kPaintErase ? c.paper : c.selection;
    const PenSpec old = ctx.dc->SelectPen(pen);
    for (const PointI corner :
         {PointI{n.left, n.top}, PointI{n.right, n.top}, PointI{n.left, n.bottom}, PointI{n.right, n.bottom}})
      ctx.dc->Rectangle(HandleAt(corner.x, corner.y));
    ctx.dc->SelectPen(old);
  };
  // Feedback draws the outline only; erasing covers the picture, its
  // border and its marks with the paper.
  if (c.paintMode == kPaintXor) {
    const XorRaster raster(ctx.dc, kPaintXor);
    box(n, 0, ColorNone);
    return;
  }
  if (c.paintMode == kPaintErase) {
    // Covers more than the rectangle: the pen width, the 3 pixels by which a corner mark sticks
    // out, and 2 more. Width 1 grows the box by 6 on each side.
    const int d = std::clamp(object.width, 0, 255) + 2 + 3;
    box({n.left - d, n.top - d, n.right + d, n.bottom + d}, c.paper, c.paper);
    return;
  }
  // Here a default colour means no fill and no border, unlike InkFor, where a default line colour
  // becomes 0.
  const ColorValue fill = object.fillColour == kDefaultFill ? ColorNone : object.fillColour;
  const ColorValue line = object.lineColour == kDefaultFill ? ColorNone : object.lineColour;
  if (fill != ColorNone) box(n, ColorNone, fill);
  PictureRecord* picture = object.GetPicture();
  // Loading may leave the image empty, so it is tested again before use; a missing record and a
  // missing image both end in the framed message.
  if (picture) LoadPicture(*picture, c.doc->PictureFolder());
  if (picture && picture->image) {
    DrawPicture(ctx, *picture->image, {n.left, n.top, n.right + 1, n.bottom + 1}, 0, c.paper, nullptr,
                picture->currentFrame);
    // The order matters: the fill lies under the image, and the border is drawn after it so that
    // the image does not cover it.
    if (line != ColorNone) box(n, line, ColorNone);
  } else {
    box(n, 0, 0xFFFFFF);
    const std::string message = MissingPictureMessage(picture ? picture->sourceName : std::string(), false);
    // Selected before the message is measured, so the choice between one line and word breaks fits
    // the font it is drawn in.
    const ObjectFont font(ctx, CircuitServices::Environment().schematicPageDefaults.gridTextFont, 1.0);
    const int oldMode = ctx.dc->SetBkMode(kBkTransparent);
    const ColorValue oldColour = ctx.dc->SetTextColor(ctx.MapColor(0, true));
    // Broken at its blanks when wider than the box, as on a schematic page.
    const unsigned lines = ctx.GetTextWidth(message) > n.right + 1 - n.left ? kDtWordBreak : kDtSingleLine;
    ctx.DrawText(message, {n.left, n.top, n.right + 1, n.bottom + 1},
                 kDtCenter | kDtVCenter | lines | kDtNoPrefix);
    ctx.dc->SetTextColor(oldColour);
    ctx.dc->SetBkMode(oldMode);
  }
  // Drawn last, on top of either the picture or the message box.
  marks();
}

}  // namespace orvx
