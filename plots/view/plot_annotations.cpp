/*
 * Turns measures and point tags into text, line geometry and drawing. DrawPlotAnnotation maps an
 * object's two ends to pixels, gets its text, lays out lines and text box, and then either returns
 * the text box, adds to a region or paints. All three use the same layout, so what is measured
 * matches what is painted. The text and curve helpers may write to the object: they fill in an
 * empty text, correct a negative curve index and set a digital tag's y value.
 */
#include "plots/view/plot_annotations.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/documents/plot_mapping.h"
#include "engine/run/run_utilities.h"
#include "plots/plot2d/axis_values.h"
#include "plots/view/plot_view.h"

namespace orvx {

namespace {

std::string Trimmed(std::string text) { return std::string(str_trim_blanks(text)); }

std::string FormatValue(double value, int precision, char format) {
  return Trimmed(FormatNumber(value, precision, format, kNumTrim));
}

// A 6 x 6 handle square centred on a point.
RectI HandleAt(int x, int y) { return {x - 3, y - 3, x + 3, y + 3}; }

}  // namespace

// Stores a negative index back as 0, but leaves one past the records in use and returns null for
// it. The result points into the document's own records, so don't keep it across a change to them.
PlotWaveform* AnnotationCurve(CAPDoc& doc, PlotGraphicObject& object) {
  if (object.recordIndex < 0) object.recordIndex = 0;
  const auto records = doc.InUseRecords();
  return static_cast<std::size_t>(object.recordIndex) < records.size()
             ? &records[static_cast<std::size_t>(object.recordIndex)]
             : nullptr;
}

// Writes the placeholder into the object when its text is null or empty, so later readers find it
// there too.
const char* AnnotationText(PlotGraphicObject& object) {
  if (!object.text || !*object.text) str_pcpy(&object.text, kNoValueText);
  return object.text ? object.text : kNoValueText;
}

std::string DimensionValueText(const PlotGraphicObject& object, const AnnotationFormat& format) {
  if (object.objectKind == kObjVerticalMeasure)
    return FormatValue(std::fabs(object.y1 - object.y2), format.yPrecision, format.yFormat);
  // Ends at 0.001 and 0.003 give a span of 0.002, or 500 in reciprocal form. The order of the ends
  // doesn't matter.
  double value = std::fabs(object.x1 - object.x2);
  if (format.measureCode == kMeasureReciprocal) {
    // A span of nothing has no frequency: no division (the guard would trap).
    if (!(value > 0) || !std::isfinite(1.0 / value)) return kNoValueText;
    value = 1.0 / value;
  }
  return FormatValue(value, format.xPrecision, format.xFormat);
}

// Builds "x,y" for ordinary curves, "x,state" for digital ones and a complex value for polar and
// Smith plots, where the text stays empty unless the document has the analysis flag.
std::string PointTagText(const AnnotationContext& c, PlotGraphicObject& object,
                         const AnnotationFormat& format) {
  if (!c.doc) return {};
  const bool complexForm = (c.doc->flags & kDocAnalysisPlot) != 0;
  PlotWaveform* curve = AnnotationCurve(*c.doc, object);
  std::string text;
  if (curve && (curve->plotKind == kPlotPolar || curve->plotKind == kPlotSmith)) {
    if (complexForm) {
      char buffer[350];
      text = FormatComplexValue(buffer, sizeof buffer, 2, *curve, {object.x1, object.y1}, true, 0);
    }
  } else {
    text = FormatValue(object.x1, format.xPrecision, format.xFormat) + ",";
    if (curve && curve->digital == 1) {
      const int first = curve->firstPoint.empty() ? 0 : curve->firstPoint[0];
      const int last = curve->lastPoint.empty() ? curve->currentPoint : curve->lastPoint[0];
      const int branch = std::max(format.branch, 0);
      // A branch beyond the stored ranges falls back to the first range, and without stored ranges
      // the search runs from 0 to the current point.
      const int from = static_cast<std::size_t>(branch) < curve->firstPoint.size()
                           ? curve->firstPoint[static_cast<std::size_t>(branch)]
                           : first;
      const int to = static_cast<std::size_t>(branch) < curve->lastPoint.size()
                         ? curve->lastPoint[static_cast<std::size_t>(branch)]
                         : last;
      // Stops one short of the end because each step also reads point i + 1.
      for (int i = from; i < to; ++i) {
        const double xa = *c.doc->GetPointValue(nullptr, curve->xColumn, i);
        const double xb = *c.doc->GetPointValue(nullptr, curve->xColumn, i + 1);
        if (!(xa <= object.x1 && object.x1 <= xb)) continue;
        // A digital state holds until the next point: with points at x = 2 and x = 3, a tag at 2.5
        // shows the state of the first, and a tag at exactly 3 that of the second.
        const int point = object.x1 == xb ? i + 1 : i;
        // Stored back into the object, so the tag takes the y value of the state it shows.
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
  // Tests the branch as given, not the clamped one: at -1 the digital search uses branch 0, but no
  // title is added.
  if (complexForm && c.branchCount > 1 && (object.flags2 & kObjBranchTitle) && !text.empty() &&
      format.branch >= 0 && c.branchTitle) {
    const std::string title = c.branchTitle(format.branch);
    if (!title.empty()) text += ":" + title;
  }
  return text;
}

// Splits the line at x into two halves with the text between them. With ends at y = 100 and 200
// and h = 16, half is 42 and g is 40: the halves run 100 to 140 and 160 to 200, and the text takes
// 142 to 158.
DimensionLayout LayoutVerticalDimension(PointI p0, PointI p1, int x, int a, int h, double s, int d) {
  if (p0.y > p1.y) std::swap(p0, p1);
  DimensionLayout out;
  const int length = p1.y - p0.y;
  const int half = (length - h) / 2;
  // A half of 2 would give pieces of length zero, hence -1. A negative g turns the pieces outward:
  // for a length of 10 and h = 16 it is -5, and they stand outside the two ends.
  const int g = half == 2 ? -1 : half - 2;
  out.lines.push_back({p0.x, p0.y, x, p0.y, true});
  out.lines.push_back({x, p0.y, x, p0.y + g, false});
  out.lines.push_back({x, p1.y - g, x, p1.y, false});
  out.lines.push_back({x, p1.y, p1.x, p1.y, true});
  out.text = {x - a / 2, p0.y + g + 2, x + a / 2, p0.y + g + h + 2};
  // For a length of 26, h = 16, s = 1 and d = 4, g is 3 and the room is 26 - 12 = 14. The text
  // doesn't fit, and its top moves to 31 below the upper end, clear of the lower end at 26.
  const int room = length - (g < 0 ? 0 : static_cast<int>(2 * (2 * s + d)));
  if (h >= room) {
    // No room between the halves: the text goes below the lower end.
    out.text.top = p0.y + g + h + 2 + static_cast<int>(2 * d + 2 * s);
    out.text.bottom = out.text.top + h;
  }
  return out;
}

// The same split along x, with the text width a as the gap. Ends at 100 and 200 with a = 40 give b
// = 30 and c = 28: pieces 100 to 128 and 172 to 200, text from 130 to 170.
DimensionLayout LayoutHorizontalDimension(PointI p0, PointI p1, int y, int a, int h, double /*s*/, int d) {
  if (p0.x > p1.x) std::swap(p0, p1);
  DimensionLayout out;
  const int b = (p1.x - a - p0.x) / 2;
  const int c = b == 2 ? 1 : b - 2;
  out.lines.push_back({p0.x, p0.y, p0.x, y, true});
  out.lines.push_back({p0.x, y, p0.x + c, y, false});
  out.lines.push_back({p1.x - c, y, p1.x, y, false});
  out.lines.push_back({p1.x, p1.y, p1.x, y, true});
  out.text = {b == 2 ? p0.x + 3 : p0.x + b, y - h / 2, p1.x - c - 2, y + h / 2};
  // Pixel y grows downward, so y < p0.y means the line lies above the left end and the text goes
  // above the line. With h = 16 it then takes y - 24 to y - 8.
  if (a >= p1.x - p0.x - 4 * d - 2) {
    // Too wide for the line: the text stands off it, away from the ends.
    const int left = out.text.left;
    out.text = y < p0.y ? RectI{left, y - 3 * (h / 2), left + a, y - h / 2}
                        : RectI{left, y + h / 2, left + a, y + 3 * (h / 2)};
  }
  return out;
}

// The margin gives thin lines an area: a horizontal line of no height becomes a band 8 pixels
// high.
void AddRectToRegion(std::vector<RectI>& region, RectI r) {
  region.push_back({r.left - 4, r.top - 4, r.right + 4, r.bottom + 4});
}

namespace {

PointI ToDevice(const PlotWaveform& curve, int panel, double x, double y) {
  return {ValueToPixel(curve, panel, 0, x), ValueToPixel(curve, panel, 1, y)};
}

// Without prefix handling an ampersand in a branch title is drawn as it is, and without clipping a
// text wider than its box is not cut.
void DrawText(CDrawContext& ctx, const std::string& text, const RectI& rect, ColorValue colour) {
  const ColorValue old = ctx.SetTextColor(colour);
  const int oldMode = ctx.dc->SetBkMode(kBkTransparent);
  ctx.DrawText(text, rect, kDtCenter | kDtSingleLine | kDtNoPrefix | kDtNoClip);
  ctx.dc->SetBkMode(oldMode);
  ctx.SetTextColor(old);
}

void DrawLines(CDrawContext& ctx, const DimensionLayout& layout, ColorValue colour) {
  PenSpec solid;
  solid.colour = colour;
  PenSpec dotted = solid;
  dotted.dash = kPenDot;
  const PenSpec old = ctx.dc->SelectPen(solid);
  for (const auto& line : layout.lines) {
    ctx.dc->SelectPen(line.dotted ? dotted : solid);
    ctx.ClippedLine(line.x1, line.y1, line.x2, line.y2, false, 0);
  }
  ctx.dc->SelectPen(old);
}

}  // namespace

// A textRect request wins over a region, and painting happens only when both are null. Even the
// measuring calls need a device context, for the text width and line height.
void DrawPlotAnnotation(CAPView& view, CDrawContext& ctx, const AnnotationContext& c,
                        PlotGraphicObject& object, const AnnotationFormat& format, std::vector<RectI>* region,
                        RectI* textRect) {
  if (!c.doc || !ctx.dc || object.objectKind == kObjText) return;
  AnnotationText(object);
  PlotWaveform* curve = AnnotationCurve(*c.doc, object);
  if (!curve) return;
  const double s = view.deviceScale > 0 ? view.deviceScale : 1.0;
  // The width is limited before scaling: a width of 1 at scale 2 gives (1 + 4) * 2 = 10 pixels.
  const int d = static_cast<int>((std::clamp(object.width, 0, 255) + 4) * s);
  const int h = ctx.GetLineHeight();
  const PointI p0 = ToDevice(*curve, c.panel, object.x1, object.y1);
  const PointI p1 = ToDevice(*curve, c.panel, object.x2, object.y2);
  const ColorValue colour = ctx.MapColor(object.lineColour == kDefaultFill ? 0 : object.lineColour, true);
  const bool selected = (object.flags & kObjSelected) != 0;
  // A point tag object can carry a measure as its subkind and is then laid out as one.
  const int kind = object.objectKind == kObjPointTag ? object.subKind : object.objectKind;

  if (kind == kObjVerticalMeasure || kind == kObjHorizontalMeasure) {
    const std::string value = DimensionValueText(object, format);
    const int a = ctx.GetTextWidth(value);
    // The level places the dimension line: it is an x value for a vertical measure and a y value
    // for a horizontal one.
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
      for (const auto& l : layout.lines)
        AddRectToRegion(*region, {std::min(l.x1, l.x2), std::min(l.y1, l.y2), std::max(l.x1, l.x2),
                                  std::max(l.y1, l.y2)});
      return;
    }
    DrawLines(ctx, layout, colour);
    DrawText(ctx, value, layout.text, colour);
    if (selected) {
      PenSpec pen;
      pen.colour = colour;
      const PenSpec old = ctx.dc->SelectPen(pen);
      // End handles are left out for point tag objects and where the flag forbids them; the handle
      // at the text's top centre is drawn for any selected measure.
      if (object.objectKind != kObjPointTag && !(object.flags2 & kObjNoEndHandles)) {
        ctx.dc->Rectangle(HandleAt(p0.x, p0.y));
        ctx.dc->Rectangle(HandleAt(p1.x, p1.y));
      }
      ctx.dc->Rectangle(HandleAt((layout.text.left + layout.text.right) / 2, layout.text.top));
      ctx.dc->SelectPen(old);
    }
    return;
  }

  // The point tag: T is the tagged data point (the object's first end);
  // the underline hangs at the bottom of the object's rectangle, from its
  // right end towards T by the text's width.
  const std::string text = PointTagText(c, object, format);
  const RectI box{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  const PointI t = p0;
  // A box 50 pixels wide leaves at most 40 for the underline, however long the text is.
  const int width = std::min(ctx.GetTextWidth(text), std::max(0, box.right - box.left - 10));
  const int ux1 = box.right, ux2 = t.x < box.right ? box.right - width : box.right + width;
  const int uy = box.bottom;
  // The leader joins the underline at its nearer end. With T at x = 100, the box's right edge at
  // 180 and a width of 60, the ends are 180 and 120, so it goes to 120.
  const int nearX = std::abs(ux1 - t.x) <= std::abs(ux2 - t.x) ? ux1 : ux2;
  const RectI textBox = uy < t.y ? RectI{std::min(ux1, ux2), uy - h, std::max(ux1, ux2), uy}
                                 : RectI{std::min(ux1, ux2), uy, std::max(ux1, ux2), uy + h};
  if (textRect) {
    *textRect = textBox;
    return;
  }
  if (region) {
    // Covers the leader's bounding box, widened by 5 pixels so that a level or upright leader
    // still has an area.
    region->push_back(
        {std::min(t.x, nearX) - 5, std::min(t.y, uy) - 5, std::max(t.x, nearX) + 5, std::max(t.y, uy) + 5});
    region->push_back(textBox);
    return;
  }
  DimensionLayout leader;
  leader.lines.push_back({t.x, t.y, nearX, uy, false});
  leader.lines.push_back({ux1, uy, ux2, uy, false});
  DrawLines(ctx, leader, colour);
  DrawText(ctx, text, textBox, colour);
  if (selected) {
    PenSpec pen;
    pen.colour = colour;
    const PenSpec old = ctx.dc->SelectPen(pen);
    ctx.dc->Rectangle(HandleAt(t.x, t.y));
    if (kind == kObjTag && !(object.flags2 & kObjNoEndHandles)) ctx.dc->Rectangle(HandleAt(ux1, uy));
    ctx.dc->SelectPen(old);
  }
}

}  // namespace orvx
