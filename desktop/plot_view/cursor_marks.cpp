// The marks of the plot cursors in a view: through each cursor point a
// line along X (a circle on polar charts, the circle of constant resistance
// on Smith charts) and, with the horizontal-cursor option, one across Y
// (the radius; the arc of constant reactance), and a small square on the
// point: dotted for the
// left cursor, dashed for the right one, the left square one pixel larger.
// On screens the marks are the pen colour XOR the plot, so that they stay
// visible over any background; printers, metafiles and monochrome devices
// get plain black marks. Trackers are boxes with the cursor's values: its X
// above the plot's bottom and its Y at the plot's left (intercepts), and
// "X,Y" beside the cursor point.
#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <utility>

#include "core/commands/command_ids.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/run_branches.h"
#include "plots/plot2d/axis_values.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

namespace {

bool PlainDevice(const CDrawContext& ctx) {
  return ctx.deviceKind == kDeviceRasterPrinter || ctx.deviceKind == kDeviceMetafile || ctx.monochrome;
}

// Pen, hollow brush, raster rule and transparent background of a mark;
// what was there is put back when the scope ends.
class MarkPen {
 public:
  // On a screen the pen is the cursor's colour XOR the plot's background,
  // so that the mark shows in the cursor's colour there.
  MarkPen(CDrawContext& ctx, int dash, ColorValue xorColour) : dc_(*ctx.dc) {
    const bool plain = PlainDevice(ctx);
    PenSpec pen;
    pen.dash = dash;
    pen.width = 1;
    pen.colour = plain ? 0x000000 : xorColour & 0xFFFFFF;
    BrushSpec hollow;
    hollow.kind = BrushSpec::Hollow;
    oldPen_ = dc_.SelectPen(pen);
    oldBrush_ = dc_.SelectBrush(hollow);
    oldMode_ = dc_.SetBkMode(kBkTransparent);
    oldRop_ = dc_.SetROP2(plain ? kRop2CopyPen : kRop2XorPen);
  }
  ~MarkPen() {
    dc_.SetROP2(oldRop_);
    dc_.SetBkMode(oldMode_);
    dc_.SelectBrush(oldBrush_);
    dc_.SelectPen(oldPen_);
  }
  MarkPen(const MarkPen&) = delete;
  MarkPen& operator=(const MarkPen&) = delete;

 private:
  CDC& dc_;
  PenSpec oldPen_;
  BrushSpec oldBrush_;
  int oldMode_ = 0;
  int oldRop_ = 0;
};

// The normalised impedance of a reflection coefficient.
std::complex<double> ImpedanceOf(std::complex<double> gamma) {
  const double d = std::norm(1.0 - gamma);
  return (1.0 + gamma) * std::conj(1.0 - gamma) / (d == 0 ? 1e-20 : d);
}

}  // namespace

PointI CAPView::CursorPixel(int curve, int cursor) const {
  const PlotWaveform& c = Curve(curve);
  const double* values = cursor == 0 ? c.cursorLeft : c.cursorRight;
  return {ValueToPixel(c, panel, 0, values[0]), ValueToPixel(c, panel, 1, values[1])};
}

ColorValue CAPView::CursorMarkXor(int cursor) const {
  // Without colours of its own (0, or no document that keeps them) a mark
  // inverts what it crosses.
  std::uint32_t* colours = doc ? doc->CursorColours() : nullptr;
  const ColorValue own = colours && cursor >= 0 && cursor < 2 ? colours[cursor] & 0xFFFFFF : 0;
  if (own == 0) return 0xFFFFFF;
  return own ^ (doc->plotStyle.backgroundColour & 0xFFFFFF);
}

void CAPView::DrawCursorMark(CDrawContext& ctx, int curve, int cursor, bool square) {
  if (!ctx.dc || !doc || curve < 0 || curve >= doc->recordCount) return;
  const PlotWaveform& f = Curve(curve);
  const RectI plot{f.panelRects[panel][0], f.panelRects[panel][1], f.panelRects[panel][2],
                   f.panelRects[panel][3]};
  if (plot.right <= plot.left || plot.bottom <= plot.top) return;
  const bool chart = f.plotKind == kPlotPolar || f.plotKind == kPlotSmith;
  ClipPlotArea(ctx, plot, chart);
  const PointI q = CursorPixel(curve, cursor);
  const int dash = cursor == 0 ? kPenDot : kPenDash;
  CDC& dc = *ctx.dc;
  const int cx = f.chartCentre[panel][0], cy = f.chartCentre[panel][1];
  const double radius = f.chartRadius[panel];
  const double* values = cursor == 0 ? f.cursorLeft : f.cursorRight;
  const std::complex<double> gamma(values[0], values[1]);
  {
    const MarkPen pen(ctx, dash, CursorMarkXor(cursor));
    // Along X: the vertical line, or on a polar chart the circle through
    // the point.
    if (q.x >= plot.left && q.x <= plot.right) {
      if (f.plotKind == kPlotRectangular) {
        dc.MoveTo(q.x, plot.top);
        dc.LineTo(q.x, plot.bottom);
      } else if (f.plotKind == kPlotPolar) {
        const int d = static_cast<int>(std::floor(std::hypot(q.x - cx, q.y - cy)));
        if (d <= radius) dc.Ellipse({cx - d, cy - d, cx + d, cy + d});
      } else {
        // Smith: the circle of the cursor's normalised resistance.
        double r1 = 1 + ImpedanceOf(gamma).real();
        if (r1 == 0) r1 = 1e-12;
        const double centre = cx + radius * (1 - 1 / r1), half = radius / r1;
        // Only a circle inside the chart (checked before it becomes pixels).
        if (half > 0 && half <= radius)
          dc.Ellipse({static_cast<int>(centre - half), static_cast<int>(cy - half),
                      static_cast<int>(centre + half), static_cast<int>(cy + half)});
      }
    }
    // Across Y, with the option on: the horizontal line, or on a polar
    // chart the radius through the point.
    const bool own = (cursor == 0 ? doc->leftCursorCurve : doc->rightCursorCurve) == curve;
    if (doc->displayOptions.horizontalCursor && own && q.y >= plot.top && q.y <= plot.bottom) {
      if (f.plotKind == kPlotRectangular) {
        dc.MoveTo(plot.left, q.y);
        dc.LineTo(plot.right, q.y);
      } else if (f.plotKind == kPlotPolar) {
        const int r = static_cast<int>(radius);
        PointI end{cx, q.y > cy ? cy + r : cy - r};
        if (q.x != cx) {
          const double u = static_cast<double>(cy - q.y) / (cx - q.x);
          const double v = (q.x > cx ? 1 : -1) * radius / std::sqrt(u * u + 1);
          end = {cx + static_cast<int>(v), cy + static_cast<int>(v * u)};
        }
        dc.MoveTo(cx, cy);
        dc.LineTo(end.x, end.y);
      } else if (const double x = ImpedanceOf(gamma).imag(); q.y != cy && std::fabs(x) * 1e6 > 1) {
        // Smith: the arc of the cursor's normalised reactance, from the
        // chart's rim to its right end (a reactance near 0 draws as the
        // real axis below).
        const double c = radius / std::fabs(x);
        const int right = cx + static_cast<int>(std::lround(radius));
        const double top = x > 0 ? cy - 2 * c : cy;
        const RectI circle{static_cast<int>(right - c), static_cast<int>(top), static_cast<int>(right + c),
                           static_cast<int>(top + 2 * c)};
        const std::complex<double> z(0.003, x);
        const std::complex<double> rim = (z - 1.0) / (z + 1.0);
        const PointI a{cx + static_cast<int>(radius * rim.real()),
                       cy - static_cast<int>(radius * rim.imag())};
        const PointI b{right - 2, cy};
        if (x < 0)
          dc.Arc(circle, b.x, b.y, a.x, a.y);
        else
          dc.Arc(circle, a.x, a.y, b.x, b.y);
      } else {
        // Smith, on the real axis: the horizontal diameter.
        const int r = static_cast<int>(radius);
        dc.MoveTo(cx - r, q.y);
        dc.LineTo(cx + r, q.y);
      }
    }
  }
  if (square) {
    const int h = ctx.deviceKind == kDeviceRasterDisplay
                      ? 3
                      : std::min((plot.right - plot.left) / 120, (plot.bottom - plot.top) / 120);
    const RectI near{plot.left - (h - cursor), plot.top - (h - cursor), plot.right + (h - cursor),
                     plot.bottom + (h - cursor)};
    if (q.x >= near.left && q.x <= near.right && q.y >= near.top && q.y <= near.bottom) {
      const int s = cursor == 0 ? h + 1 : h;
      const MarkPen pen(ctx, kPenSolid, CursorMarkXor(cursor));
      dc.Rectangle({q.x - s - 1, q.y - s - 1, q.x + s + 2, q.y + s + 2});
    }
  }
  ctx.ResetClip();
}

void CAPView::DrawCursorTrackers(CDrawContext& ctx, int curve, int cursor) {
  if (!ctx.dc || !doc || curve < 0 || curve >= doc->recordCount) return;
  const PlotDisplayOptions& options = doc->displayOptions;
  const PlotWaveform& f = Curve(curve);
  const RectI plot{f.panelRects[panel][0], f.panelRects[panel][1], f.panelRects[panel][2],
                   f.panelRects[panel][3]};
  if (plot.right <= plot.left || plot.bottom <= plot.top) return;
  const PointI q = CursorPixel(curve, cursor);
  const double* values = cursor == 0 ? f.cursorLeft : f.cursorRight;
  CDC& dc = *ctx.dc;
  // The boxes in the tracker's font, text colour and background.
  const PlotWindowColours& colours = doc->windowColours;
  LogFont font{};
  colours.trackerFont.ToLogFont(&font);
  font.lfHeight = static_cast<decltype(font.lfHeight)>(std::lround(font.lfHeight * deviceScale));
  const LogFont oldFont = dc.SelectFont(font);
  const int height = ctx.GetLineHeight() + 2;
  const ColorValue back = ctx.MapColor(colours.trackerBackground & 0xFFFFFF, false);
  const ColorValue ink = ctx.MapColor(colours.trackerFont.colour & 0xFFFFFF, true);
  // A framed box of the text with its top left at (x, y), moved to lie
  // inside the plot.
  auto box = [&](const std::string& text, int x, int y) {
    RectI r{x, y, x + ctx.GetTextWidth(text) + 4, y + height};
    const int dx = r.right > plot.right ? plot.right - r.right : 0;
    const int dy = r.bottom > plot.bottom ? plot.bottom - r.bottom : 0;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
    if (r.left < plot.left) r = {plot.left, r.top, plot.left + (r.right - r.left), r.bottom};
    if (r.top < plot.top) r = {r.left, plot.top, r.right, plot.top + (r.bottom - r.top)};
    ctx.FillFramedRect(r, ink, back);
    const int mode = dc.SetBkMode(kBkTransparent);
    const ColorValue colour = ctx.SetTextColor(ink);
    dc.TextOut(r.left + 2, r.top + 1, text);
    ctx.SetTextColor(colour);
    dc.SetBkMode(mode);
  };
  char x[350], y[350];
  x[0] = y[0] = 0;
  FormatAxisValue(f, x, sizeof x, 2, 0, values[0], 1);
  FormatAxisValue(f, y, sizeof y, 2, 1, values[1], 1);
  const int active = doc->selectedCurve;
  const bool rectangular =
      active >= 0 && active < doc->recordCount && Curve(active).plotKind == kPlotRectangular;
  if (options.trackerIntercept && rectangular) {
    box(x, q.x, plot.bottom - height - 1);
    box(y, plot.left + 1, q.y + 1);
  }
  if (options.trackerCursor || options.trackerBranchInfo) {
    std::string text;
    if (f.plotKind == kPlotRectangular) {
      text = std::string(x) + "," + y;
    } else {
      char value[700];
      value[0] = 0;
      FormatComplexValue(value, sizeof value, 2, f, {values[0], values[1]}, true, 1);
      text = (f.plotKind == kPlotSmith ? "Gamma=" : "") + std::string(value);
    }
    if (options.trackerBranchInfo && (viewKind == kKindPlot2D || viewKind == kKindFFT)) {
      const std::optional<std::string> title = BranchTitle(FindBranchOfPoint(f, f.cursorPoint[cursor]));
      if (title && !title->empty()) text += " " + *title;
    }
    box(text, q.x + 8, q.y + 1);
  }
  dc.SelectFont(oldFont);
}

void CAPView::DrawCursorMarks(CDrawContext& ctx, int plot) {
  if (!doc || !ctx.dc || !cursorMode || doc->tool != kCmdCursor) return;
  const int active = doc->selectedCurve;
  const bool hasActive = active >= 0 && active < doc->recordCount;
  // Each cursor's mark once: a second XOR mark would erase the first.
  std::set<std::pair<int, int>> drawn;
  for (int i = 0; i < doc->recordCount; ++i) {
    const PlotWaveform& c = Curve(i);
    if (c.hidden || (plot != -1 && c.compactPlot != plot)) continue;
    const bool inActive = hasActive && c.plotNumber == Curve(active).plotNumber &&
                          c.plotGroup == Curve(active).plotGroup &&
                          c.compactPlot == Curve(active).compactPlot;
    // Only the curves that carry cursors: the active group's cursor curves.
    if (!inActive) continue;
    for (int k = 0; k < 2; ++k) {
      int f = k == 0 ? doc->leftCursorCurve : doc->rightCursorCurve;
      if (f < 0 || f >= doc->recordCount) f = i;
      if (drawn.insert({f, k}).second) DrawCursorMark(ctx, f, k, true);
    }
  }
  // The trackers of the active group's cursors on a screen whose view
  // shows tips (which stay off while the boxes are drawn).
  if (ctx.deviceKind != kDeviceRasterDisplay || !toolTip.created) return;
  SuspendToolTip();
  for (int k = 0; k < 2; ++k)
    for (const auto& [f, cursor] : drawn)
      if (cursor == k) DrawCursorTrackers(ctx, f, k);
  ResumeToolTip();
}

}  // namespace orvx
