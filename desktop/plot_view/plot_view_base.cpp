// The analysis plot view's services around its painting: the value tooltip,
// the curve under the mouse, the label font and scale widths, digital rows,
// drop lines and the scale colours.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/math/guarded_math.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/run_branches.h"
#include "plots/curves/branch_titles.h"
#include "plots/numeric_output/level_crossing.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

constexpr int kStringSmithValue = 13597;
constexpr int kStringPolarValue = 13599;
constexpr int kStringCursorLeftTitle = 13612;
constexpr int kStringCursorRightTitle = 13613;

// The buffer is terminated before the load, so a load that writes nothing yields an empty string.
// A text has to fit in 256 bytes with its terminator.
std::string ResourceText(int id) {
  char buffer[256];
  buffer[0] = 0;
  LoadResString(buffer, sizeof buffer, id);
  return buffer;
}

// Flips the 24 colour bits and clears the top byte, so the result differs from a plain colour in
// every bit: 0x0000FF becomes 0xFFFF00.
ColorValue Complement(ColorValue colour) { return ~colour & 0xFFFFFF; }

}  // namespace

// ---- the tooltip

void CAPView::CreateToolTip(int workAreaWidth) {
  toolTip.created = true;
  // A tooltip created while suspensions are outstanding starts inactive; the last ResumeToolTip
  // then switches it on.
  toolTip.active = toolTip.suspend == 0;
  toolTip.maxWidth = workAreaWidth / 4;
}

void CAPView::SuspendToolTip() {
  // Suspensions nest: only the first one switches the tooltip off, and each needs its own resume.
  if (toolTip.suspend++ == 0) toolTip.active = false;
}

void CAPView::ResumeToolTip() {
  // A resume without a matching suspend is ignored, so the count never goes negative. Reaching
  // zero activates the tooltip only if it was created.
  if (toolTip.suspend > 0 && --toolTip.suspend == 0) toolTip.active = toolTip.created;
}

// Returns the stored point whose X lies nearest to the pixel x, by scanning the whole record, or
// -1 for a bad record or one without readable points. Distances are compared in pixels, so the
// result follows the current scaling, logarithmic axes included.
int CAPView::PointIndexAt(int record, int x) {
  if (!doc || record < 0 || record >= doc->recordCount) return -1;
  const PlotWaveform& c = Curve(record);
  int best = -1;
  long long bestDistance = 0;
  // currentPoint is the index of the last point, not a count; a negative value means there are no
  // points and leaves best at -1.
  for (int p = 0; p <= c.currentPoint; ++p) {
    const double* v = doc->GetPointValue(nullptr, c.xColumn, p);
    if (!v) continue;
    const long long d = std::llabs(static_cast<long long>(ScaleToAxis(c, panel, 0, *v)) - x);
    // The strict comparison keeps the earliest of several points that fall on the same pixel
    // distance.
    if (best < 0 || d < bestDistance) best = p, bestDistance = d;
  }
  return best;
}

std::optional<std::string> CAPView::BranchTitle(int branch) {
  if (branch < 0) return std::nullopt;
  // The cast also gives null when there is no document, so this one test covers both cases.
  auto* plot = dynamic_cast<CG2DDoc*>(doc);
  if (!plot) return std::nullopt;
  BranchTitleState state;
  FillTitleStateFromRun(*plot, state, nullptr);
  TitleExpansion options;
  options.branch = branch;
  return OutputBranchTitle(*plot, state, nullptr, 0, options);
}

std::optional<std::string> CAPView::BranchTitleAtPoint(int record, PointI point) {
  // Branch 0 serves as a probe: if it has no title, the scan over the points is skipped.
  const std::optional<std::string> first = BranchTitle(0);
  if (!first || first->empty()) return std::nullopt;
  const int index = PointIndexAt(record, point.x);
  if (index < 0) return std::nullopt;
  // A negative branch number needs no check here, because BranchTitle answers it with no title.
  return BranchTitle(FindBranchOfPoint(Curve(record), index));
}

// Builds "x,y", with the branch title after a space in 2D and FFT views, for rectangular plots,
// and "label=value" for polar and Smith charts. An empty string means there is nothing to show: no
// document, no curve under the mouse or another kind of plot.
std::string CAPView::GetToolTipText(PointI point) {
  if (!doc) return {};
  const int record = FindCurveAtPoint(point, -1);
  if (record < 0) return {};
  const PlotWaveform& c = Curve(record);
  if (c.plotKind != kPlotRectangular) {
    if (c.plotKind != kPlotPolar && c.plotKind != kPlotSmith) return {};
    char value[700];
    value[0] = 0;
    FormatComplexValue(value, sizeof value, 2, c, ChartValueAt(record, point), true, 1);
    return ResourceText(c.plotKind == kPlotSmith ? kStringSmithValue : kStringPolarValue) + "=" + value;
  }
  std::string xValue, yValue;
  AxisValuesAt(record, point, xValue, yValue);
  std::string text = xValue + "," + yValue;
  if (viewKind == kKindPlot2D || viewKind == kKindFFT) {
    if (std::optional<std::string> title = BranchTitleAtPoint(record, point); title && !title->empty())
      text += " " + *title;
  }
  return text;
}

// Inverts the axis mapping pixel = offset + value * scale for both axes and returns the pair as
// real and imaginary part.
std::complex<double> CAPView::ChartValueAt(int record, PointI point) const {
  const PlotWaveform& c = Curve(record);
  auto axisValue = [&](int axis, int pixel) {
    const double s = c.scale[panel][axis];
    // A zero scale gives 0 instead of dividing by it. With offset 100 and scale 50, pixel 200
    // gives 2.
    double v = s != 0 ? (pixel - c.offset[panel][axis]) / s : 0;
    // On a logarithmic axis the scaled value is the decimal exponent, so 2 becomes 10^2 = 100.
    if (!c.axisLinear[axis]) v = limited_exp(v * std::log(10.0));
    return v;
  };
  return {axisValue(0, point.x), axisValue(1, point.y)};
}

// Fills the two texts for the mouse position and returns false, leaving both untouched, when no
// plot applies. Unlike the tooltip it also answers away from the curves, as long as the point is
// inside a visible curve's plot.
bool CAPView::MouseValues(PointI point, std::string& xOut, std::string& yOut, int* form) {
  if (!doc) return false;
  // When no curve is hit, the first visible record whose plot rectangle holds the point, edges
  // included, supplies the axes.
  int record = FindCurveAtPoint(point, -1);
  if (record < 0)
    for (int i = 0; i < doc->recordCount && record < 0; ++i) {
      const RectI plot = PlotRect(i);
      if (CurveVisible(i) && point.x >= plot.left && point.x <= plot.right && point.y >= plot.top &&
          point.y <= plot.bottom)
        record = i;
    }
  if (record < 0) return false;
  const PlotWaveform& c = Curve(record);
  // Set as soon as a record is known, so form can be 0 even when the call goes on to return false
  // for an unsupported plot kind.
  if (form) *form = 0;
  if (c.plotKind == kPlotPolar || c.plotKind == kPlotSmith) {
    // A chart's point: its chart form (magnitude and angle, or the
    // impedance) and the pair itself.
    if (form) *form = c.plotKind == kPlotPolar ? 1 : 2;
    const std::complex<double> value = ChartValueAt(record, point);
    char chart[700], pair[700];
    chart[0] = pair[0] = 0;
    FormatComplexValue(chart, sizeof chart, 2, c, value, true, 1);
    FormatComplexValue(pair, sizeof pair, 2, c, value, false, 1);
    xOut = chart;
    yOut = pair;
    return true;
  }
  if (c.plotKind != kPlotRectangular) return false;
  AxisValuesAt(record, point, xOut, yOut);
  return true;
}

void CAPView::AxisValuesAt(int record, PointI point, std::string& xOut, std::string& yOut) {
  const PlotWaveform& c = Curve(record);
  const double x = PixelToValue(c, panel, 0, point.x);
  double y = 0;
  // A digital curve is drawn in a row, so the pixel's height says nothing about its value; Y comes
  // from the stored data, or is 0 if no point is found.
  if (c.digital) {
    // The state stored at the point under the mouse's X.
    if (PointAtX(*doc, record, x, 0, &y, nullptr) < 0) y = 0;
  } else {
    y = PixelToValue(c, panel, 1, point.y);
  }
  char xText[350], yText[350];
  xText[0] = yText[0] = 0;
  FormatAxisValue(c, xText, sizeof xText, 2, 0, x, 1);
  FormatAxisValue(c, yText, sizeof yText, 2, 1, y, 1);
  xOut = xText;
  yOut = yText;
}

// Finds the record under the point, or -1. Digital rows are tried first, then the other curves by
// closeness. The curve finally returned may be another one in the same plot: the selected curve
// for cursor -1, the left cursor's for 0, the right cursor's otherwise.
int CAPView::FindCurveAtPoint(PointI point, int cursor) {
  if (!doc) return -1;
  int hit = -1;
  // Rows farther away than this many pixels are not taken as nearest.
  int nearest = 30000;
  for (int i = 0; i < doc->recordCount && hit < 0; ++i) {
    if (!CurveVisible(i) || !Curve(i).digital) continue;
    const RectI plot = PlotRect(i);
    if (point.x < plot.left || point.x > plot.right || point.y < plot.top || point.y > plot.bottom) continue;
    const int top = Curve(i).rowTop[panel], bottom = Curve(i).rowBottom[panel];
    if (point.y >= top && point.y <= bottom) {
      hit = i;
      break;
    }
    const int distance = std::min(std::abs(point.y - top), std::abs(point.y - bottom));
    // A nearest row is only a candidate, stored as -2 - i so that it stays negative and the loop
    // keeps looking for an exact hit. Record 3 is stored as -5 and decoded below as -2 - (-5) = 3;
    // -1 still means nothing found.
    if (distance < nearest) nearest = distance, hit = -2 - i;
  }
  if (hit <= -2) hit = -2 - hit;
  // Reached without a hit only if the digital pass found no row at all, so inside a plot with
  // digital curves the nearest row wins over an analog curve.
  if (hit < 0)
    for (int i = 0; i < doc->recordCount && hit < 0; ++i)
      if (CurveVisible(i) && CurvePassesNear(i, point)) hit = i;
  if (hit < 0) return -1;
  const int preferred = cursor == -1  ? doc->selectedCurve
                        : cursor == 0 ? doc->leftCursorCurve
                                      : doc->rightCursorCurve;
  // The preferred curve replaces the hit only if it is visible and shares the hit's plot; the
  // index test comes first because the stored index may be out of range.
  if (preferred >= 0 && preferred < doc->recordCount && CurveVisible(preferred) &&
      Curve(preferred).compactPlot == Curve(hit).compactPlot)
    return preferred;
  return hit;
}

// ---- label font and scale widths

void CAPView::CreateLabelFont(CDrawContext& ctx, bool reload) {
  // Without reload the description already held in label is kept, and only the scaling is worked
  // out again.
  if (reload && doc) label.desc = doc->fonts[3];
  ScaledFontInput in = label.scale;
  // A preview counts as neither screen nor printer, and a metafile is not treated as a printer.
  in.screen = OnScreen(ctx) && !ctx.preview;
  in.printer = ctx.DrawsForPrint() && !ctx.preview && !ctx.IsMetafile();
  ScaledFontDesc(label.desc, 0, in).ToLogFont(&label.font);
}

void CAPView::MeasureLabelFont(CDrawContext& ctx, bool reload) {
  CreateLabelFont(ctx, reload);
  if (!ctx.dc) return;
  // The label font is selected only for measuring; the previous one is put back below, so the
  // caller's context is unchanged.
  const LogFont old = ctx.dc->SelectFont(label.font);
  const TextMetrics m = ctx.GetTextMetrics();
  // Both sizes are kept at 1 or more. Without a device context the earlier measurements stay as
  // they were.
  label.charWidth = std::max(1, m.maxCharWidth);
  label.lineHeight = std::max(1, m.height + m.externalLeading);
  ctx.dc->SelectFont(old);
}

// Returns the highest plot number among the visible curves, not the number of distinct plots:
// curves in plots 1 and 3 give 3. ComputeScaleWidths counts from 1 up to this value.
int CAPView::PlotCount() const {
  if (thumbnail || viewKind == kKindThumbnail) return 1;
  int count = 0;
  for (int i = 0; doc && i < doc->recordCount; ++i)
    if (CurveVisible(i)) count = std::max(count, Curve(i).compactPlot);
  return count;
}

// Works in two passes: first each visible curve's own scale width, then one common width per plot.
// Returns the room needed by the plot whose scales take the most. Without a context it only zeroes
// the widths, refreshes the Y spans and returns 0.
int CAPView::ComputeScaleWidths(CDrawContext* ctx) {
  if (!doc) return 0;
  scales.widths.assign(static_cast<std::size_t>(std::max(0, doc->recordCount)), 0);
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i)) continue;
    PlotWaveform& c = Curve(i);
    c.span[1] = c.rangeHigh[1] - c.rangeLow[1];
    if (!ctx) continue;
    int width = 0;
    if (c.plotDigitalKind == 1) {
      width = c.plotKind == kPlotRectangular ? c.layout[panel].labelWidth[1] : ctx->GetTextWidth("180");
      if (cursorMode) {
        width += ctx->GetTextWidth(ResourceText(kStringCursorLeftTitle)) +
                 ctx->GetTextWidth(ResourceText(kStringCursorRightTitle)) + ctx->GetTextWidth("XXXX");
        width += ctx->GetTextWidth("R") + 4;
      } else {
        // Reserves n + 1 digits: 2 for a live run or a digital curve, 17 otherwise.
        const int n = scales.liveRunShown || c.digital ? 1 : 16;
        width += (n + 1) * ctx->GetTextWidth("0");
      }
    } else if (c.showScale) {
      width = c.axisLinear[1] ? DrawLinearScale(*ctx, i, 1, 0) : DrawLogScale(*ctx, i, 1, 0);
    }
    if (width != 0 || c.showScale || c.plotDigitalKind == 1) width += 3;
    // On a display or in a preview one scale may take at most a quarter of the client width, so
    // 800 pixels allow 200. Printed output is not capped.
    if ((ctx->deviceKind == kDeviceRasterDisplay || ctx->preview) && scales.clientWidth > 0)
      width = std::min(width, scales.clientWidth / 4);
    scales.widths[static_cast<std::size_t>(i)] = width;
  }
  if (!ctx) return 0;
  const int g = ctx->GetTextWidth("X");
  const int plots = PlotCount();
  int result = 0;
  for (int n = 1; n <= plots; ++n) {
    int w = 0, k = 0;
    for (int i = 0; i < doc->recordCount; ++i) {
      const PlotWaveform& c = Curve(i);
      if (!CurveVisible(i) || c.compactPlot != n || !(c.showScale || c.plotDigitalKind == 1)) continue;
      w = std::max(w, scales.widths[static_cast<std::size_t>(i)]);
      // Ordinary scales stand side by side and each adds a column, while a record with
      // plotDigitalKind 1 sets the count back to 1.
      k = c.plotDigitalKind == 1 ? 1 : k + 1;
    }
    // Side-by-side scales get a gap of one "X" each. Widths 40, 52 and 47 with a gap of 8 give w =
    // 60 and a total of 180.
    if (k > 1) w += g;
    // Visible curves of the plot that show no scale receive the common width too.
    for (int i = 0; i < doc->recordCount; ++i)
      if (CurveVisible(i) && Curve(i).compactPlot == n) scales.widths[static_cast<std::size_t>(i)] = w;
    result = std::max(result, k * w);
  }
  return result;
}

int CAPView::DigitalRowCount(int record) const {
  if (viewKind == kKindDialogPlotView) return 1;
  if (!doc || record < 0 || record >= doc->recordCount || !Curve(record).digital) return 10;
  const PlotWaveform& c = Curve(record);
  const int height = c.panelRects[panel][3] - c.panelRects[panel][1];
  int rows = 10;
  // Ten rows are the default, reduced when ten label lines do not fit: height 84 with 12-pixel
  // lines gives 7.
  if (label.lineHeight * 10 > height && label.lineHeight > 0) rows = height / label.lineHeight;
  int digital = 0;
  for (int i = 0; i < doc->recordCount; ++i)
    if (CurveVisible(i) && Curve(i).digital && Curve(i).compactPlot == c.compactPlot) ++digital;
  // There are never fewer rows than visible digital curves in the plot, even if the labels then
  // have less than a full line.
  return std::max(rows, digital);
}

// Draws a vertical line from (x, y) to the plot's base and returns whether it was drawn.
bool CAPView::DrawDropLine(CDrawContext& ctx, int x, int y, int record) {
  if (!doc || record < 0 || record >= doc->recordCount || !ctx.dc) return false;
  const PlotWaveform& c = Curve(record);
  const RectI plot = PlotRect(record);
  // The tolerance grows with the plot: 800 by 640 gives 640 / 160 = 4, so x may lie up to 8 pixels
  // outside either edge.
  const int t = std::max(2, std::min(plot.right - plot.left, plot.bottom - plot.top) / 160);
  int base = plot.bottom;
  // A logarithmic axis has no zero, so there the line ends at the plot's bottom. A linear one uses
  // zero, or the reference level in an FFT view.
  if (c.axisLinear[1])
    base = ScaleToAxis(c, panel, 1, viewKind == kKindFFT && c.usesReferenceLevel ? c.referenceLevel : 0.0);
  if (x >= plot.right + t + 5 || x <= plot.left - t - 5) return false;
  y = std::max(y, -100);
  // Keeps the line one pixel long when the point lies exactly on the base.
  if (y == base) --y;
  ctx.ClippedLine(x, y, x, base, false, 0);
  return true;
}

// ---- colours

void CAPView::TakeDocumentColours() {
  // The 2D, performance and FFT plots' colour pages edit these.
  if (!doc || thumbnail || (doc->kind != kKindPlot2D && doc->kind != kKindPerformance && doc->kind != kKindFFT))
    return;
  // "No colour" keeps the view's own.
  const auto colour = [](std::uint32_t c, ColorValue& to) {
    if ((c & 0xFF000000u) == 0) to = c;
  };
  colour(doc->BkColor(), backgroundColour);
  colour(doc->windowColours.selectColour, selectionColour);
  colour(doc->windowColours.anchorColour, anchorColour);
}

ColorValue CAPView::BackgroundColor(const CDrawContext& ctx) const {
  if (!output.useColor) return 0xFFFFFF;
  return ctx.MapColor(backgroundColour, false);
}

void CAPView::SelectScaleColors(CDrawContext& ctx) {
  ColorValue text = textColour;
  if (ctx.monochrome) text = ctx.MapColor(text, true);
  // Compared after the monochrome mapping, since the mapping itself can turn the text into the
  // background colour.
  if (text == backgroundColour) text = Complement(text);
  ctx.SetTextColor(text);
  ctx.SetBkColor(backgroundColour);
}

// Changes the record's own style, so the new colours persist. Calling it again with the same
// background changes nothing, as a complement no longer matches it.
void CAPView::FixCurveColors(int record) {
  if (!doc || record < 0 || record >= doc->recordCount) return;
  PlotWaveform& c = Curve(record);
  if (c.style.lineColor == backgroundColour) c.style.lineColor = Complement(c.style.lineColor);
  if (c.style.textColor == backgroundColour) c.style.textColor = Complement(c.style.textColor);
}

namespace {
// The squared distance from p to the segment a-b, in pixels.
double SegmentDistance2(PointI p, PointI a, PointI b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // t is the position of p's projection along the segment. Clamping it makes points beyond an end
  // measure to that end, and a segment of zero length measures to a. For p (3,4) and a segment
  // from (0,0) to (10,0), t is 0.3 and the result 16.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}
}  // namespace

// Tests the stored points joined by straight lines and stops at the first segment within tolerance
// pixels.
bool StoredCurvePassesNear(CAPView& view, int record, PointI point, int tolerance) {
  CAPDoc* doc = view.doc;
  if (!doc || record < 0 || record >= doc->recordCount || view.panel < 0 || view.panel >= kPlotPanels)
    return false;
  const PlotWaveform& c = doc->plotRecords[record];
  if (c.currentPoint < 0) return false;
  // Squared to match SegmentDistance2, which avoids a square root per segment: a tolerance of 3
  // compares with 9.
  const double limit = static_cast<double>(tolerance) * tolerance;
  // Branch by branch: no segment joins the end of one to the start of the next.
  const std::size_t branches = std::max<std::size_t>(1, c.firstPoint.size());
  for (std::size_t b = 0; b < branches; ++b) {
    // A record without branch tables is treated as one branch from point 0 to currentPoint.
    const int from = b < c.firstPoint.size() ? c.firstPoint[b] : 0;
    const int to = b < c.lastPoint.size() ? c.lastPoint[b] : c.currentPoint;
    bool havePrevious = false;
    PointI previous{};
    for (int i = std::max(from, 0); i <= to && i <= c.currentPoint; ++i) {
      // (A read's value is taken before the next read reuses its cell.)
      const double* x = doc->GetPointValue(nullptr, c.xColumn, i);
      const int px = x ? ValueToPixel(c, view.panel, 0, *x) : 0;
      const double* y = x ? doc->GetPointValue(nullptr, c.yColumn, i) : nullptr;
      if (!x || !y) {
        // An unreadable point breaks the line, so its neighbours are not joined across the gap.
        havePrevious = false;
        continue;
      }
      const PointI p{px, ValueToPixel(c, view.panel, 1, *y)};
      // The first point after a break is tested as a segment from p to p, so a lone point can
      // still be hit.
      if (SegmentDistance2(point, havePrevious ? previous : p, p) <= limit) return true;
      previous = p;
      havePrevious = true;
    }
  }
  return false;
}

}  // namespace orvx
