// Frames, backgrounds, grid lines, zero lines and scale numbers of the
// plots of a page.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

// Draws the page's plots from the back to the front: frames and backgrounds, grids, zero lines,
// then the scale numbers and labels of the curves. DrawFramesAndScales does nothing while the
// program-wide value here is non-zero; otherwise it runs DrawPlotFrames and then DrawCurveScales
// for each visible curve. DrawPlotFrames walks the X axis before the Y axis, because DrawGridLine
// remembers the vertical lines and marks their crossings when the horizontal ones come. The linear
// and logarithmic scales both place numbers through DrawScaleNumber, which can also measure
// without drawing. The routines here put back the pens, brushes and fonts they select.
std::atomic<int>& SuspendPlotDrawing() {
  static std::atomic<int> suspend{0};
  return suspend;
}

// An index outside the records gives false instead of being read, and so does a view without a
// document. A curve counts as visible when it is not hidden, has a plot number above 0 and lies on
// the view's page.
bool CAPView::CurveVisible(int index) const {
  if (!doc || index < 0 || index >= doc->recordCount) return false;
  const PlotWaveform& c = Curve(index);
  return !c.hidden && c.compactPlot > 0 && c.pageIndex == page;
}

// Plot -1 stands for all plots of the page.
bool CAPView::InPlot(int index, int plot) const { return plot == -1 || Curve(index).compactPlot == plot; }

RectI CAPView::PlotRect(int index) const {
  const std::int32_t* r = Curve(index).panelRects[panel];
  return {r[0], r[1], r[2], r[3]};
}

namespace {

// The first grid line of a step at or above low: low itself when it is a
// multiple, else the next multiple above it.
double FirstMultiple(double low, double step) {
  // The remainder is taken of the absolute value, so the two signs need different corrections.
  // With step 2, low 3 gives 3 + 2 - 1 = 4 and low -3 gives -3 + 1 = -2. The step must not be 0.
  const double rest = std::fmod(std::fabs(low), step);
  if (rest == 0) return low;
  return low >= 0 ? low + step - rest : low + rest;
}

// The decade walk of logarithmic axes: from the largest power of ten not
// above low, stepping by the unit of the current decade until high.
struct DecadeWalk {
  double u, d = 0, previousUnit = 0, end, low;
  int sinceDecade = -1;  // steps since the last decade line, -1 before one
  bool decade = false;
  // The end lies a millionth above high, so that rounding in the summed steps does not lose a line
  // standing exactly on the upper bound.
  DecadeWalk(double lowValue, double high) : u(floor_pow10(lowValue)), end(high * 1.000001), low(lowValue) {}
  // The walk needs a positive, finite start. From 0 the steps would have no decade to take their
  // size from, so callers leave such a range without lines.
  bool Valid() const { return std::isfinite(u) && u > 0 && std::isfinite(end); }
  bool More() const { return u <= end; }
  // Classifies the line at u.
  void Classify() {
    // A line counts as a decade when it is the first, when the unit changes, or when the next step
    // would pass the end. From 1 to 50 these are 1, 10 and 50; the 50 because 50 + 10 is beyond
    // the end.
    d = floor_pow10(u);
    decade = previousUnit == 0 || std::fabs(d - previousUnit) > 1e-6 * d || u + d > end;
    if (decade)
      sinceDecade = 0;
    else if (sinceDecade >= 0)
      ++sinceDecade;
    previousUnit = d;
  }
  // The walk starts at the power of ten below low: for low 30 it visits 10 and 20 first, and this
  // test drops them. The tolerance keeps a line that falls short of low by rounding alone.
  bool AtOrAboveLow() const { return u >= low * (1 - 1e-6); }
  // Counted in steps after the decade line: after 10, the value 20 is step 1 and 50 is step 4.
  bool AtTwoOrFive() const { return sinceDecade == 1 || sinceDecade == 4; }
  void Next() {
    // The unit d is set by Classify, so Classify has to run before each Next. Otherwise the walk
    // would stand still or keep the old decade's step.
    u += d;
    // Sums of decimal units drift: a step that lands just below the next
    // power of ten is that power.
    if (std::fabs(u - 10 * d) <= 1e-9 * u) u = 10 * d;
  }
};

int AxisExtent(const PlotWaveform& c, int panel, int axis) {
  const std::int32_t* r = c.panelRects[panel];
  return axis == 0 ? r[2] - r[0] : r[3] - r[1];
}

}  // namespace

void CAPView::DrawFramesAndScales(CDrawContext& ctx, int plot) {
  if (SuspendPlotDrawing().load() || !doc) return;
  DrawPlotFrames(ctx, plot);
  // A thumbnail ends here, with its frames and grid but without numbers and labels.
  if (thumbnail || output.opMethodTrial) return;
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    doc->SeparateCurveColors(i);
    DrawCurveScales(ctx, i);
    SetCurveTextColor(ctx, i);
    // Labels asked for with 1 as the third argument are drawn in the curve's colour, those with 0
    // in the plain text colour, hence the colour change between the pairs. Cursor mode leaves out
    // the second label of each pair.
    DrawCurveLabel(ctx, i, 1, 0, nullptr);
    if (!cursorMode) DrawCurveLabel(ctx, i, 1, 1, nullptr);
    ctx.SetTextColor(textColour);
    DrawCurveLabel(ctx, i, 0, 0, nullptr);
    if (!cursorMode) DrawCurveLabel(ctx, i, 0, 1, nullptr);
  }
}

void CAPView::DrawPlotFrames(CDrawContext& ctx, int plot) {
  if (!doc || !ctx.dc || doc->recordCount <= 0 || output.opMethodTrial) return;
  CDC& dc = *ctx.dc;
  const PlotStyle& style = doc->plotStyle;
  const PlotDisplayOptions& options = doc->displayOptions;
  ColorValue background = output.useColor ? ctx.MapColor(style.backgroundColour, false) : 0xFFFFFF;
  ColorValue frame = style.frameColour, zero = style.zeroLine.colour;
  NudgeColorOff(&frame, background);
  NudgeColorOff(&zero, background);
  if (ctx.monochrome || ctx.greyScale) {
    background = ctx.MapColor(background, false);
    frame = ctx.MapColor(frame, true);
    zero = ctx.MapColor(zero, true);
  }
  // Without colour, or in a transparent export, the brush is hollow, so the rectangle draws its
  // outline and leaves the inside as it is.
  BrushSpec backgroundBrush = output.useColor && !output.transparentExport
                                  ? CreateColorBrush(background)
                                  : BrushSpec{BrushSpec::Hollow, 0, -1};
  // At least one pixel: a width of 1 at scale 0.4 would round to 0.
  const int frameWidth = std::max(1, static_cast<int>(std::lround(style.frameWidth * deviceScale)));
  PenSpec framePen;
  framePen.width = frameWidth;
  framePen.colour = frame;
  const PenSpec oldPen = dc.SelectPen(framePen);
  const BrushSpec oldBrush = dc.SelectBrush(backgroundBrush);
  // A pen draws to both sides of its line. Moving the edges in by half the width keeps a thick
  // frame within the plot's rectangle; a width of 4 moves them by 2.
  const int half = frameWidth / 2;

  // Frames and backgrounds (charts draw their own).
  bool anyVisible = false;
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i)) continue;
    // Set before the plot is tested, so a page whose curves are all in other plots is not taken
    // for an empty one below.
    anyVisible = true;
    // The curve at position 0 stands for its plot, so the frame and background are drawn once
    // however many curves share it.
    if (!InPlot(i, plot) || Curve(i).plotPosition != 0) continue;
    RectI r = PlotRect(i);
    r.left += half, r.top += half, r.right -= half, r.bottom -= half;
    r.right += 1, r.bottom += 1;
    if (r.Empty()) continue;
    if (Curve(i).plotKind == kPlotSmith)
      DrawSmithGrid(ctx, i);
    else if (Curve(i).plotKind == kPlotPolar)
      DrawPolarGrid(ctx, i);
    else
      dc.Rectangle(r);
    // Comes after the background, which would cover these objects, and before the rectangular grid
    // lines, which therefore run over them.
    DrawObjectsBehindCurves(ctx, Curve(i).compactPlot);
  }
  // With no visible curve there is no frame to fill the page, so it is cleared here, except during
  // a print job. The objects are then drawn for -1 instead of one plot.
  if (!anyVisible && !printJobRunning) {
    const PageRect& p = layoutView.page;
    ctx.FillColor({p.left, p.top, p.right, p.bottom}, backgroundColour);
    DrawObjectsBehindCurves(ctx, -1);
  }

  // Grid pens.
  GridLineState state;
  state.penWidth = frameWidth;
  state.ruler = options.ruler != 0;
  state.plusMarks = options.plusMarks != 0;
  // Crosses need both grids switched on. With one or none of them, plus marks become dots at the
  // crossings, and no lines or edge ticks are drawn.
  state.dotsOnly = state.plusMarks && !(options.xGrid && options.yGrid);
  state.divisions = doc->axisOptions.useDivisions != 0;
  // When plus marks are printed, their line segments are collected and drawn together after the
  // plots have been walked.
  state.usePath = printing && state.plusMarks;
  if (state.plusMarks) {
    state.majorPen = CreateStylePen(&ctx, 0, frameWidth, frame, kPenCapSquare);
    state.minorPen = state.majorPen;
  } else {
    state.majorPen = framePen;
    state.minorPen = framePen;
    state.minorPen.dash = style.minorGridStyle;
  }
  PenSpec zeroPen;
  zeroPen.dash = style.zeroLine.style;
  zeroPen.width = std::max(1, static_cast<int>(style.zeroLine.width));
  zeroPen.colour = zero;
  // With a transparent background mode, the gaps of dashed pens show what lies behind them.
  const int oldMode = dc.SetBkMode(kBkTransparent);
  // DrawGridLine takes its device from this member and draws nothing while it is null. It is
  // cleared again at the end, so no pointer to the caller's device is left over.
  dc_ = &dc;

  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    const PlotWaveform& c = Curve(i);
    if (c.plotPosition != 0 || c.plotKind != kPlotRectangular) continue;
    RectI grid = PlotRect(i);
    if (grid.Empty()) continue;
    grid.left += half, grid.top += half, grid.right -= half, grid.bottom -= half;
    // The vertical positions belong to one plot. Left over from the one before, they would put
    // marks of that plot into this one.
    state.xPositions.clear();
    state.xMajor.clear();
    for (int axis = 0; axis < 2; ++axis) {
      // A digital plot gets no horizontal lines, and therefore no marks at crossings either.
      if (axis == 1 && c.digital) break;
      const bool on = axis == 0 ? options.xGrid != 0 : options.yGrid != 0;
      // Plus marks need the positions of both axes, so an axis is walked for them even when its
      // own grid is off.
      if (!on && !state.plusMarks) continue;
      const int extent = AxisExtent(c, panel, axis);
      if (c.axisLinear[axis]) {
        double low = c.rangeLow[axis], high = c.rangeHigh[axis], step = c.gridStep[axis];
        double first;
        long long n;
        const bool byDivisions = step == 0 || state.divisions;
        if (byDivisions) {
          n = GetGridDivisions(c, panel, axis, doc->axisOptions.xDivisions, doc->axisOptions.yDivisions,
                               lineHeight);
          // For a reversed range the step is negative, and first + k * step then runs downwards
          // from low. For 0 to 10 in 5 divisions it is 2.
          step = (high - low) / static_cast<double>(n);
          first = low;
        } else {
          step = std::fabs(step);
          // Swapping the local bounds lets the multiples be counted upwards. The pixels still come
          // from the curve's own range, so the axis keeps its direction.
          if (low > high) std::swap(low, high);
          first = FirstMultiple(low, step);
          const double count = std::trunc((high - first) / step);
          // From 3 to 10 with step 2 the first line is at 4 and the count is 3, giving 4, 6, 8 and
          // 10. For 3 to 3.5 the count is 0 and the loop still tries 4, which DrawGridLine drops
          // because it lies outside the frame.
          n = !std::isfinite(count) ? 20000 : static_cast<long long>(std::clamp(count, -1.0, 20000.0));
        }
        // More lines than pixels tenfold (or a range that is no number):
        // this axis and the plot's later ones stay without grid.
        if (n > 10LL * extent || !std::isfinite(first) || !std::isfinite(step)) break;
        int previous = INT_MIN;
        for (long long k = 0; k <= n; ++k) {
          const double value = first + static_cast<double>(k) * step;
          const int pixel = ScaleToAxis(c, panel, axis, value);
          // Neighbouring values that round to the same pixel would draw the same line again.
          if (pixel == previous && pixel != 0) continue;
          previous = pixel;
          const double bold = c.boldStep[axis];
          // A line is major when its value is a multiple of the bold step. The small amount added
          // lifts a value that rounding left just below a multiple: with step 1 and bold step 5,
          // 10 leaves about 1e-14 and is major, while 7 leaves 2 and is not.
          const bool major = bold != 0 && !byDivisions &&
                             std::fmod(step * 1e-14 + std::fabs(value), std::fabs(bold)) < step * 1e-13;
          DrawGridLine(state, grid, axis, pixel, major, static_cast<int>(k));
        }
      } else {
        DecadeWalk walk(c.rangeLow[axis], c.rangeHigh[axis]);
        if (!walk.Valid()) continue;
        bool drawnAny = false;
        for (int guard = 0; walk.More() && guard < 20000; ++guard, walk.Next()) {
          walk.Classify();
          // With the 2 and 5 lines off, the first line within the range is drawn even if it is no
          // decade. For a range starting at 30 that is the line at 30. drawnAny is set after the
          // test against low, so the skipped lines at 10 and 20 do not use this up.
          const bool draw = walk.decade || options.minorLog || (!drawnAny && !options.log25) ||
                            (options.log25 && walk.AtTwoOrFive());
          if (!draw || !walk.AtOrAboveLow()) continue;
          drawnAny = true;
          DrawGridLine(state, grid, axis, ScaleToAxis(c, panel, axis, walk.u), false, guard);
        }
      }
      // The -1 closes the list of vertical positions. xMajor gets no matching entry, so a reader
      // has to stop at the -1 before looking there.
      if (axis == 0 && state.plusMarks) state.xPositions.push_back(-1);
    }
  }
  // Plus marks use one pen for major and minor lines, so the collected segments need no pen of
  // their own. Each takes four numbers: the two end points.
  if (state.usePath && !state.path.empty()) {
    dc.SelectPen(state.minorPen);
    for (std::size_t k = 0; k + 3 < state.path.size(); k += 4) {
      dc.MoveTo(state.path[k], state.path[k + 1]);
      dc.LineTo(state.path[k + 2], state.path[k + 3]);
    }
  }

  // Zero lines of curves that show their own Y scale.
  if (options.zeroLine) {
    for (int i = 0; i < doc->recordCount; ++i) {
      if (!CurveVisible(i) || !InPlot(i, plot)) continue;
      const PlotWaveform& c = Curve(i);
      if (c.plotKind != kPlotRectangular || c.digital || !c.drawsOwnAxis) continue;
      const RectI r = PlotRect(i);
      const int y = ScaleToAxis(c, panel, 1, 0.0);
      // A zero that falls on the frame or outside the plot gets no line.
      if (y <= r.top || y >= r.bottom) continue;
      ClipPlotArea(ctx, r, false);
      dc.SelectPen(zeroPen);
      dc.MoveTo(r.left, y);
      dc.LineTo(r.right - half, y);
      ctx.ResetClip();
    }
  }
  dc.SetBkMode(oldMode);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  dc_ = nullptr;
}

void CAPView::DrawGridLine(GridLineState& state, const RectI& grid, int axis, int pixel, bool major, int) {
  CDC* dc = dc_;
  if (!dc) return;
  // The length of the ticks at the frame: pen width plus 5 with plus marks, otherwise a twentieth
  // of the shorter side. A grid of 400 by 200 gives min(20, 10) = 10.
  const int o = state.plusMarks ? state.penWidth + 5
                                : std::min((grid.right - grid.left) / 20, (grid.bottom - grid.top) / 20);
  auto line = [&](int x1, int y1, int x2, int y2) {
    if (state.usePath) {
      state.path.insert(state.path.end(), {x1, y1, x2, y2});
      return;
    }
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
  };
  const bool ticks = state.ruler || state.plusMarks;
  if (axis == 1) {
    const int y = pixel;
    // Lines on the frame itself are dropped, as they would draw over it.
    if (!(grid.top < y && y < grid.bottom)) return;
    if (!state.dotsOnly) {
      dc->SelectPen(major ? state.majorPen : state.minorPen);
      if (ticks) {
        line(grid.left + 1, y, grid.left + o, y);
        line(grid.right - o, y, grid.right, y);
      } else {
        line(grid.left + 1, y, grid.right, y);
      }
    }
    if (!state.plusMarks) return;
    // The vertical lines were recorded in the earlier pass over axis 0, so each crossing with this
    // horizontal line can be marked now.
    for (std::size_t k = 0; k < state.xPositions.size() && state.xPositions[k] != -1; ++k) {
      const int x = state.xPositions[k];
      const bool bold = !state.divisions && (major || state.xMajor[k]);
      dc->SelectPen(bold ? state.majorPen : state.minorPen);
      if (state.dotsOnly) {
        // A pen width of 1 gives radius 1, and a box from x - 1 to x + 2.
        const int r = std::max(state.penWidth / 2, 1);
        dc->Ellipse({x - r, y - r, x + r + 1, y + r + 1});
      } else {
        const int arm = state.penWidth + 4;
        line(x - arm, y, std::min(x + arm, grid.right), y);
        line(x, std::max(y - arm, grid.top), x, y + arm);
      }
    }
    return;
  }
  const int x = pixel;
  if (!(grid.left < x && x < grid.right)) return;
  if (!state.dotsOnly) {
    dc->SelectPen(major ? state.majorPen : state.minorPen);
    if (ticks) {
      line(x, grid.top + 1, x, grid.top + o);
      line(x, grid.bottom - o, x, grid.bottom);
    } else {
      line(x, grid.top + 1, x, grid.bottom);
    }
  }
  // Recorded even when nothing was drawn for the line itself, because the dots need its position.
  if (state.plusMarks) {
    state.xPositions.push_back(x);
    state.xMajor.push_back(major ? 1 : 0);
  }
}

void CAPView::DrawCurveScales(CDrawContext& ctx, int curve) {
  if (!ctx.dc || !CurveVisible(curve)) return;
  PlotWaveform& c = Curve(curve);
  if (c.plotKind != kPlotRectangular) return;
  CDC& dc = *ctx.dc;
  const LogFont oldFont = dc.SelectFont(font);
  const BrushSpec oldBrush = dc.SelectBrush(CreateColorBrush(backgroundColour));
  PenSpec none;
  none.dash = kPenNull;
  const PenSpec oldPen = dc.SelectPen(none);
  const RectI r = PlotRect(curve);
  const std::int32_t* cell = c.layout[panel].cell;
  // The X numbers belong to the plot and come with its first curve. Y numbers are drawn for each
  // curve with an axis of its own, except digital ones.
  bool xShown = c.plotPosition == 0, yShown = c.drawsOwnAxis && !c.digital;
  // On the screen, the strips around the plot are cleared before the numbers are drawn, so that
  // earlier ones do not show through. The plot's first curve does this; later ones would wipe out
  // the numbers already drawn.
  if (OnScreen(ctx) && c.plotPosition == 0 && !output.panelPrint) {
    bool last = true;
    for (int i = curve + 1; i < doc->recordCount; ++i)
      if (CurveVisible(i) && Curve(i).compactPlot > c.compactPlot) last = false;
    const RectI below{r.left, r.bottom + 1, cell[2], cell[3] + 1};
    // Y numbers are centred on their line, so the top one reaches half a line above the cell. With
    // a line height of 16, the strip starts 8 higher and also ends 8 higher, leaving room for the
    // next plot's top number. The last plot is cleared to its full depth.
    const RectI left{cell[0], cell[1] - lineHeight / 2, r.left + 1,
                     last ? cell[3] + 1 : cell[3] - lineHeight / 2};
    const RectI right{r.right + 1, cell[1] - lineHeight / 2, cell[2], r.bottom + 1};
    auto clear = [&](const RectI& strip) {
      if (strip.Empty()) return false;
      ctx.FillColor(strip, backgroundColour);
      return true;
    };
    // An empty strip means there is no room for numbers. The X scale is then left out, and the Y
    // scale too unless its numbers stand inside the plot.
    if (!clear(below)) xShown = false;
    if (!clear(left)) yShown = yShown && output.insideNumbers;
    clear(right);
  }
  if (xShown) {
    ctx.SetTextColor(textColour);
    if (c.axisLinear[0])
      DrawLinearScale(ctx, curve, 0, 1);
    else
      DrawLogScale(ctx, curve, 0, 1);
  }
  if (yShown) {
    // A Y scale common to the curves is in the plain text colour, a curve's own scale in that
    // curve's colour.
    ctx.SetTextColor(doc->axisOptions.sameYScales ? textColour : c.style.textColor);
    if (c.axisLinear[1])
      DrawLinearScale(ctx, curve, 1, 1);
    else
      DrawLogScale(ctx, curve, 1, 1);
  }
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  dc.SelectFont(oldFont);
}

// Returns the width of the widest number placed. With draw 0 nothing is drawn, so a caller can ask
// how much room the scale needs.
int CAPView::DrawLinearScale(CDrawContext& ctx, int curve, int axis, int draw) {
  PlotWaveform& c = Curve(curve);
  char text[350];
  if (c.plotKind != kPlotRectangular && !draw) {
    FormatAxisValue(c, text, sizeof text, 1, axis, 180.0, 0);
    return ctx.GetTextWidth(text);
  }
  const double low = c.rangeLow[axis], high = c.rangeHigh[axis];
  const double span = high - low;
  double step = c.gridStep[axis];
  int widest = 0;
  auto place = [&](double value, RectI* rect, int drawIt) {
    // Sums of steps may miss zero by a rounding error. Over a span of 10, a value of 3e-16 would
    // otherwise be printed as such instead of 0.
    if (std::fabs(value) < 1e-10 * std::fabs(span)) value = 0;
    text[0] = 0;
    FormatAxisValue(c, text, sizeof text, 1, axis, value, 0);
    const int pixel = ScaleToAxis(c, panel, axis, value);
    const int w = axis == 1 ? DrawScaleNumber(ctx, curve, axis, 0, pixel - lineHeight / 2, text, rect, drawIt)
                            : DrawScaleNumber(ctx, curve, axis, pixel, 0, text, rect, drawIt);
    widest = std::max(widest, w);
    return w;
  };
  RectI rect;
  // The numbers get the digits their values need to stay apart; the
  // curve's format is given them for this drawing only.
  std::int16_t& digits = c.numberFormats[0][axis].digits;
  // The function returns from several places, so the destructor puts the curve's own digits back
  // whichever of them is taken.
  struct RestoreDigits {
    std::int16_t& field;
    std::int16_t saved;
    ~RestoreDigits() { field = saved; }
  } restore{digits, digits};
  auto takeDigits = [&](const std::vector<double>& values) {
    digits = static_cast<std::int16_t>(ScaleNumberDigits(c, axis, values));
  };
  if (step == 0 || doc->axisOptions.useDivisions) {
    int n = draw ? GetGridDivisions(c, panel, axis, doc->axisOptions.xDivisions, doc->axisOptions.yDivisions,
                                    lineHeight)
                 : (axis == 0 ? doc->axisOptions.xDivisions : doc->axisOptions.yDivisions);
    // At least one division, because n divides the span. From 0 to 10 with n = 4 the numbers are
    // 0, 2.5, 5, 7.5 and 10.
    n = std::max(n, 1);
    std::vector<double> values;
    for (int k = 0; k <= n; ++k) {
      const double value = low + span * k / n;
      values.push_back(std::fabs(value) < 1e-10 * std::fabs(span) ? 0.0 : value);
    }
    takeDigits(values);
    for (double value : values) place(value, &rect, draw);
    return widest;
  }
  step = std::fabs(step);
  if (std::isfinite(step) && step > 0) {
    // The numbers a stepped scale can show: its ends and the multiples
    // between them (as many as are ever measured).
    const double lower = std::min(low, high), upper = std::max(low, high);
    std::vector<double> values{lower};
    // The lower end is already in the list, so this looks for the multiple after it: with step 2,
    // both 4 and 5 start at 6. A negative multiple such as -4 gives itself and is dropped by the
    // test against lower in the loop.
    const double start = lower >= 0 ? lower + step - std::fmod(std::fabs(lower), step)
                                    : lower + std::fmod(std::fabs(lower), step);
    for (int k = 0; k < 102 && std::isfinite(start); ++k) {
      const double value = start + k * step;
      if (value >= upper) break;
      if (value > lower) values.push_back(std::fabs(value) < 1e-10 * std::fabs(span) ? 0.0 : value);
    }
    values.push_back(upper);
    takeDigits(values);
  }
  RectI highRect;
  // The upper end's number is placed first without being drawn, so its rectangle can keep the
  // numbers in between clear of it.
  if (draw) place(high, &highRect, 0);
  const double smaller = std::min(low, high), larger = std::max(low, high);
  RectI previous;
  place(smaller, &previous, draw);
  bool previousMultiple = false;
  const double first = smaller >= 0 ? smaller + step - std::fmod(std::fabs(smaller), step)
                                    : smaller + std::fmod(std::fabs(smaller), step);
  const double count = std::trunc((larger - first) / step);
  const long long n =
      !std::isfinite(count) ? 20000 : static_cast<long long>(std::clamp(count, -1.0, 20000.0));
  if (draw && n > 10LL * AxisExtent(c, panel, axis)) return widest;
  // Without a usable step the scale shows its two ends alone.
  if (!std::isfinite(first) || !std::isfinite(step) || step == 0) {
    place(larger, &rect, draw);
    return widest;
  }
  const int xWidth = ctx.GetTextWidth("X");
  int measured = 0;
  for (long long k = 0; k <= n; ++k) {
    const double value = first + static_cast<double>(k) * step;
    if (value < smaller || value > larger) continue;
    if (!draw) {
      place(value, &rect, 0);
      // Measuring stops after 102 numbers, which keeps it short for a very fine step.
      if (++measured >= 102) break;
      continue;
    }
    // Placed without drawing first, since whether the number fits can be told only from its
    // rectangle.
    place(value, &rect, 0);
    bool clear;
    if (axis == 0) {
      // A number keeps the width of an X from the upper end's number and from the last multiple
      // drawn; the number at the lower end just must not be touched. With an X of 8 pixels, a
      // number ending at 100 needs the upper one to start at 109 or later.
      clear =
          rect.right + xWidth < highRect.left && rect.left > previous.right + (previousMultiple ? xWidth : 0);
    } else {
      // A Y number must lie below the upper end's number and must not run into the last one drawn.
      clear = rect.top >= highRect.bottom && (rect.bottom <= previous.top || rect.bottom > previous.bottom);
    }
    if (!clear) continue;
    place(value, &rect, 1);
    // Remembers just the numbers really drawn, so one that was skipped does not push out the next.
    previous = rect;
    previousMultiple = true;
  }
  place(larger, &rect, draw);
  return widest;
}

// Collects the candidate numbers with their rectangles, hides those that collide and draws the
// rest. Decades take precedence over the numbers between them.
int CAPView::DrawLogScale(CDrawContext& ctx, int curve, int axis, int draw) {
  PlotWaveform& c = Curve(curve);
  const PlotDisplayOptions& options = doc->displayOptions;
  struct Number {
    RectI rect;
    std::string text;
    bool decade = false, visible = true;
  };
  char text[401];
  auto format = [&](double value) {
    text[0] = 0;
    if (c.scaleUnit[axis] == "None") {
      const ValueFormat& f = c.numberFormats[0][axis];
      FormatNumber(text, sizeof text, &value, f.digits, f.letter, 0x811);
    } else {
      FormatAxisValue(c, text, 350, 1, axis, value, 0);
    }
  };
  auto measure = [&](double value, RectI* rect) {
    format(value);
    if (axis == 0) TrimNumberText(text, sizeof text);  // as the X numbers are shown
    const int pixel = ScaleToAxis(c, panel, axis, value);
    return axis == 1 ? DrawScaleNumber(ctx, curve, axis, 0, pixel - lineHeight / 2, text, rect, 0)
                     : DrawScaleNumber(ctx, curve, axis, pixel, 0, text, rect, 0);
  };
  std::vector<Number> numbers;
  int widest = 0;
  DecadeWalk walk(c.rangeLow[axis], c.rangeHigh[axis]);
  if (walk.Valid()) {
    try {
      bool taken = false;
      // Starts with a rectangle no number can have, so the first one is not mistaken for a
      // repetition.
      RectI last{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
      auto take = [&](double value, bool decade) {
        RectI rect;
        const int w = measure(value, &rect);
        // A number landing on the same place as the one before is left out, as happens when the
        // upper bound is itself the last line of the walk.
        if (rect.left == last.left && rect.top == last.top && rect.right == last.right &&
            rect.bottom == last.bottom)
          return;
        last = rect;
        widest = std::max(widest, w);
        if (draw) numbers.push_back({rect, text, decade, true});
      };
      for (int guard = 0; walk.More() && guard < 20000; ++guard, walk.Next()) {
        walk.Classify();
        const bool candidate = walk.decade || (options.minorLog && options.labelAllMinor) ||
                               (options.log25 && walk.AtTwoOrFive()) || (!options.log25 && !taken);
        if (!candidate || !walk.AtOrAboveLow()) continue;
        // Set after the test against low, so the first number within the range is offered even
        // when it is no decade and the 2 and 5 numbers are off.
        taken = true;
        take(walk.u, walk.decade);
      }
      // The upper bound is offered as an ordinary number, so it gives way to a decade it collides
      // with.
      take(c.rangeHigh[axis], false);
    } catch (const std::bad_alloc&) {
      ReportMessage(nullptr, 0, "E", 15002);
      return 1;
    }
  }
  int drawn = 0;
  if (draw) {
    auto overlaps = [](const RectI& a, const RectI& b) {
      // Each rectangle is widened by 2 pixels on both sides, so numbers need a gap of 4: one
      // ending at 100 collides with one starting at 103, but not with one at 104. Vertically they
      // may touch.
      return a.left - 2 < b.right + 2 && b.left - 2 < a.right + 2 && a.top < b.bottom && b.top < a.bottom;
    };
    // The first pass lets decades hide what they overlap, the second does the same for the
    // remaining numbers. Within a pass the earlier, lower number wins, since one already hidden no
    // longer hides others.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (!numbers[i].visible || (pass == 0 && !numbers[i].decade)) continue;
        for (std::size_t j = 0; j < numbers.size(); ++j)
          if (j != i && numbers[j].visible && overlaps(numbers[i].rect, numbers[j].rect))
            numbers[j].visible = false;
      }
    }
    // A single number says too little: the two end values are shown instead.
    for (const Number& number : numbers) drawn += number.visible ? 1 : 0;
    if (drawn > 1) {
      // The width is taken afresh from the numbers shown, because the hidden ones need no room.
      widest = 0;
      for (const Number& number : numbers) {
        if (!number.visible) continue;
        ctx.DrawText(number.text, number.rect, kScaleNumberFlags);
        widest = std::max(widest, number.rect.right - number.rect.left);
      }
      return widest;
    }
  }
  // The two end values alone.
  widest = 0;
  for (double value : {c.rangeLow[axis], c.rangeHigh[axis]}) {
    RectI rect;
    widest = std::max(widest, measure(value, &rect));
    // measure has left the formatted number in text, so it can be drawn without formatting it
    // again.
    if (draw) ctx.DrawText(text, rect, kScaleNumberFlags);
  }
  return widest;
}

// Works out where a number goes, draws it if asked and returns the width of its text. The
// rectangle is handed out in both cases, which the scales use to test for collisions beforehand.
int CAPView::DrawScaleNumber(CDrawContext& ctx, int curve, int axis, int x, int y, const char* text,
                             RectI* out, int draw) {
  const PlotWaveform& c = Curve(curve);
  const RectI plot = PlotRect(curve);
  char trimmed[401];
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  RectI rect;
  int width;
  if (axis == 1) {
    width = ctx.GetTextWidth(trimmed);
    // Curves with a shown scale have columns side by side, counted leftwards from the plot. With
    // the plot at 200 and columns 50 wide, the number in column 2 starts at 200 - 100 - 2 = 98.
    const int column = std::max(1, CountShownScalesBefore(doc->InUseRecords(), curve));
    const int columnWidth = doc->scaleColumnWidth > 0 ? doc->scaleColumnWidth : width;
    rect.left = output.insideNumbers ? plot.left : plot.left - column * columnWidth - 2;
    // When drawing outside the plot, the rectangle covers the whole column, so that numbers of
    // different length can line up on the right. Otherwise it is as wide as the text.
    rect.right = rect.left + (draw && !output.insideNumbers ? columnWidth : width);
    rect.top = output.insideNumbers ? std::max(y, plot.top) : y;
    rect.bottom = rect.top + lineHeight;
    if (draw) ctx.DrawText(trimmed, rect, kScaleNumberRightFlags);
  } else {
    // Trimmed before it is measured, so the number is centred by the text that is really shown.
    TrimNumberText(trimmed, sizeof trimmed);
    width = ctx.GetTextWidth(trimmed);
    const int right = pageRight > 0 ? pageRight : c.layout[panel].cell[2];
    int left = x - width / 2;
    // A number centred near the right edge is pushed back: with x 395, width 40 and the edge at
    // 400, 375 becomes 360. The check against the plot's left side comes last and wins if both
    // cannot be met.
    if (left + width >= right - 1) left = right - width;
    if (output.insideNumbers && left + width > plot.right) left = plot.right - width;
    if (left < plot.left) left = plot.left;
    rect.left = left;
    rect.right = left + width;
    rect.top = output.insideNumbers ? plot.bottom - lineHeight : plot.bottom + 1;
    rect.bottom = rect.top + lineHeight;
    if (draw) ctx.DrawText(trimmed, rect, kScaleNumberFlags);
  }
  if (out) *out = rect;
  return width;
}

void CAPView::ClipPlotArea(CDrawContext& ctx, const RectI& rect, bool ellipse) {
  if (!ctx.dc) return;
  // A metafile takes its clip area in its own way, and neither the ellipse nor the panel limit
  // below is applied to it.
  if (ctx.deviceKind == kDeviceMetafile && ctx.dc->Technology() == kDeviceMetafile) {
    ctx.dc->SetMetafileClip(rect);
    return;
  }
  if (ellipse) {
    ctx.dc->SelectClipEllipse(rect, nullptr);
  } else {
    ctx.SetClipRect(rect.left, rect.top, rect.right, rect.bottom);
  }
  // A panel of a panel-grid preview never draws over its neighbours.
  if (const RectI* panelRect = PanelClip()) ctx.dc->IntersectClipRect(*panelRect);
}

}  // namespace orvx
