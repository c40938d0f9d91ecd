// The circular frames and grids of polar and Smith charts, and their curves.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/chart_geometry.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

RectI ToRect(const ChartRect& r) { return {r.left, r.top, r.right, r.bottom}; }

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
}

}  // namespace

// Paints the plot rectangle in the background colour under a clip made from the chart's ellipse
// and that rectangle. Curves past plot position 0 skip it, since a second fill would cover labels
// already drawn around the chart; so do off-screen contexts and explicit output.
void CAPView::FillOutsideChart(CDrawContext& ctx, int curve, int left, int top, int right, int bottom) {
  if (!ctx.dc || !OnScreen(ctx) || output.explicitOutput || Curve(curve).plotPosition != 0) return;
  CDC& dc = *ctx.dc;
  PenSpec none;
  none.dash = kPenNull;
  const BrushSpec oldBrush = dc.SelectBrush(CreateColorBrush(backgroundColour));
  const PenSpec oldPen = dc.SelectPen(none);
  RectI plot = PlotRect(curve);
  // In GDI a rectangle drawn without a pen stops short of its right and bottom edges, so both grow
  // by one pixel, for the clip as well.
  plot.right += 1, plot.bottom += 1;
  dc.SelectClipEllipse({left, top, right, bottom}, &plot);
  dc.Rectangle(plot);
  ctx.ResetClip();
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

void CAPView::ClipToChart(CDrawContext& ctx, int curve) {
  const PlotWaveform& c = Curve(curve);
  ClipPlotArea(ctx, ToRect(GetChartRect(c, panel)), c.plotKind != kPlotRectangular);
}

void CAPView::DrawPolarGrid(CDrawContext& ctx, int curve) {
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  PlotWaveform& c = Curve(curve);
  SetLabelTextColor(ctx, curve, 1);
  const int oldMode = dc.SetBkMode(kBkTransparent);
  const LogFont oldFont = dc.SelectFont(label.font);
  const int cx = c.chartCentre[panel][0], cy = c.chartCentre[panel][1];
  const double radius = c.chartRadius[panel];
  const int g = static_cast<int>(radius);
  FillOutsideChart(ctx, curve, cx - g, cy - g, cx + g, cy + g);
  dc.Ellipse({cx - g, cy - g, cx + g, cy + g});
  Line(dc, cx + g, cy, cx - g, cy);
  // The outer circle took the brush already in the DC. The rings need a hollow one, or each would
  // paint over the horizontal line and the rings inside it.
  const BrushSpec oldBrush = dc.SelectBrush({BrushSpec::Hollow, 0, -1});
  for (int i = 1; i <= kPolarRings; ++i) {
    const int r = PolarRingRadius(c, panel, i);
    dc.Ellipse({cx - r, cy - r, cx + r, cy + r});
  }
  dc.SelectBrush(oldBrush);
  for (int degrees : kPolarDiameters) {
    ChartPoint a, b;
    PolarDiameter(c, panel, degrees, &a, &b);
    Line(dc, a.x, a.y, b.x, b.y);
  }
  // Ring values, one text line per curve of the plot that has a scale.
  const int width100 = ctx.GetTextWidth("100");
  const int lh = lineHeight;
  int line = 0;
  for (int j = 0; j < doc->recordCount; ++j) {
    if (!CurveVisible(j) || Curve(j).compactPlot != c.compactPlot) continue;
    PlotWaveform& other = Curve(j);
    if (other.plotPosition != 0 && !other.drawsOwnAxis) continue;
    // Counts the text lines used so far: the first ends on the horizontal axis, the second lies
    // directly below it, and so on down.
    ++line;
    for (int i = 1; i <= kPolarRings; ++i) {
      if (!PolarRingLabelled(c, panel, i, width100)) continue;
      char text[350] = "";
      // The number format comes from the curve the grid is drawn for, the scale from the listed
      // curve: a full scale of 5 gives 5 * 0.1 * 2 = 1 at ring 2.
      FormatAxisValue(c, text, sizeof text, 1, 1, GetChartFullScale(other) * 0.1 * i, 0);
      TrimNumberText(text, sizeof text);
      const int w = ctx.GetTextWidth(text);
      const int right = cx - PolarRingRadius(c, panel, i);
      const int bottom = cy + (line - 1) * lh;
      ctx.DrawText(text, {right - w, bottom - lh, right, bottom}, kDtRight | kDtSingleLine | kDtNoPrefix);
    }
  }
  // Angles counter-clockwise from the right end.
  for (int degrees = 0; degrees < 360; degrees += 30) {
    const double a = degrees * M_PI / 180.0;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const int px = cx + static_cast<int>(std::trunc(cosA * radius));
    const int py = cy - static_cast<int>(std::trunc(sinA * radius));
    char text[16];
    std::snprintf(text, sizeof text, "%d", degrees);
    const int w = ctx.GetTextWidth(text);
    // The computed cosine of 90 degrees is about 6e-17 and not 0, so 1e-9 serves as the zero
    // limit. At 0 degrees the label starts 2 pixels right of the end point, centred vertically; at
    // 90 it is centred horizontally, one pixel above.
    const int x = cosA < -1e-9 ? px - w - 2 : cosA > 1e-9 ? px + 2 : px - w / 2;
    const int y = sinA > 1e-9 ? py - lh - 1 : sinA < -1e-9 ? py + 1 : py - lh / 2;
    ctx.DrawText(text, {x, y, x + w, y + lh}, kDtSingleLine | kDtNoPrefix);
  }
  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
}

void CAPView::DrawSmithGrid(CDrawContext& ctx, int curve) {
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  PlotWaveform& c = Curve(curve);
  SetLabelTextColor(ctx, curve, 1);
  const int oldMode = dc.SetBkMode(kBkTransparent);
  const LogFont oldFont = dc.SelectFont(label.font);
  const int cx = c.chartCentre[panel][0], cy = c.chartCentre[panel][1];
  const double radius = c.chartRadius[panel];
  const int lh = lineHeight;
  BrushSpec oldBrush{};
  bool hollow = false;
  for (double r : kSmithResistances) {
    const RectI rect = ToRect(GetResistanceCircle(c, panel, r));
    // The zero-resistance circle also gives the surround its ellipse. If it comes first it is
    // drawn with the brush already selected; the hollow brush comes in at the first other circle,
    // so that inner circles do not cover what is drawn.
    if (r == 0) {
      FillOutsideChart(ctx, curve, rect.left, rect.top, rect.right, rect.bottom);
    } else if (!hollow) {
      oldBrush = dc.SelectBrush({BrushSpec::Hollow, 0, -1});
      hollow = true;
    }
    dc.Ellipse(rect);
  }
  // Without a swap oldBrush is still an empty value and must not go into the DC.
  if (hollow) dc.SelectBrush(oldBrush);
  const int R = static_cast<int>(std::lround(radius));
  Line(dc, cx + R, cy, cx - R, cy);
  auto arcLabel = [&](double x) {
    const ReactanceArc arc = GetReactanceArc(c, panel, x);
    dc.Arc(ToRect(arc.rect), arc.start.x, arc.start.y, arc.end.x, arc.end.y);
    char text[64];
    std::snprintf(text, sizeof text, "%s", SmithLabel(x, c.smithValue).c_str());
    TrimNumberText(text, sizeof text);
    const ChartPoint p = x > 0 ? arc.start : arc.end;
    const int w = ctx.GetTextWidth(text);
    const int left = p.x < cx ? p.x - w - 2 : p.x + 2;
    const int top = p.y < cy ? p.y - lh : p.y + 1;
    ctx.DrawText(text, {left, top, left + w, top + lh}, kDtSingleLine | kDtNoPrefix);
  };
  for (double x : kSmithReactances) arcLabel(x);
  for (double x : kSmithReactances) arcLabel(-x);
  for (double r : kSmithResistances) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", SmithLabel(r, c.smithValue).c_str());
    TrimNumberText(text, sizeof text);
    const int w = ctx.GetTextWidth(text);
    // The circle of resistance r crosses the horizontal axis at (r - 1) / (r + 1) of the radius: r
    // = 0 at the left end, r = 1 at the centre, r = 3 halfway to the right. The text ends there,
    // just below the axis.
    const int right = cx + static_cast<int>(std::trunc(radius * (r - 1) / (r + 1)));
    ctx.DrawText(text, {right - w, cy, right, cy + lh}, kDtRight | kDtSingleLine | kDtNoPrefix);
  }
  dc.SelectFont(oldFont);
  dc.SetBkMode(oldMode);
}

namespace {

// Both chart kinds share this, since ValueToPixel does the mapping from the waveform's own data. A
// branch that lacks an entry in either point range draws nothing.
void DrawChartCurve(CAPView& view, CDrawContext& ctx, CAPDoc& doc, int curve, int branch, int panel) {
  PlotWaveform& c = doc.plotRecords[curve];
  if (branch < 0 || static_cast<std::size_t>(branch) >= c.firstPoint.size() ||
      static_cast<std::size_t>(branch) >= c.lastPoint.size())
    return;
  CDC& dc = *ctx.dc;
  view.ClipToChart(ctx, curve);
  view.DrawCurveToken(ctx, curve, 1, curve, 0, 0, branch);
  bool created = false;
  const PenSpec oldPen = view.SelectCurvePen(ctx, curve, branch, &created);
  const int first = c.firstPoint[branch], last = c.lastPoint[branch];
  int lastX = 0, lastY = 0;
  // A negative first index ends the loop before any point is read.
  for (int i = first; i <= last && i >= 0; ++i) {
    const int x = ValueToPixel(c, panel, 0, *doc.GetPointValue(nullptr, c.xColumn, i));
    const int y = ValueToPixel(c, panel, 1, *doc.GetPointValue(nullptr, c.yColumn, i));
    if (c.style.curveKind != 2) {
      if (i == first) {
        dc.MoveTo(x, y);
      } else if (x != lastX || y != lastY) {
        // The pen returns to the last distinct pixel, because token and marker drawing may have
        // moved the DC's position. Points on the same pixel add no segment: (10,10), (10,10),
        // (11,10) give one line.
        dc.MoveTo(lastX, lastY);
        dc.LineTo(x, y);
      }
    }
    if (i == first || x != lastX || y != lastY) lastX = x, lastY = y;
    if (doc.displayOptions.tokens) view.DrawCurveToken(ctx, curve, 0, curve, x, y, branch);
    // Markers skip the leading points but the line does not: with first = 100 and
    // firstCountedPoint = 2 the line starts at 100, the markers at 102.
    if ((doc.displayOptions.dataPoints || c.style.curveKind == 2) && i - first >= c.firstCountedPoint)
      view.DrawDataPoint(ctx, curve, x, y, branch);
  }
  dc.SelectPen(oldPen);
  ctx.ResetClip();
}

}  // namespace

void CAPView::DrawPolarCurve(CDrawContext& ctx, int curve, int branch) {
  // With a full scale of 0 there is nothing to measure a polar value against, so the curve is not
  // drawn. Smith curves have no such test.
  if (!ctx.dc || GetChartFullScale(Curve(curve)) == 0) return;
  DrawChartCurve(*this, ctx, *doc, curve, branch, panel);
}

void CAPView::DrawSmithCurve(CDrawContext& ctx, int curve, int branch) {
  if (!ctx.dc) return;
  DrawChartCurve(*this, ctx, *doc, curve, branch, panel);
}

}  // namespace orvx
