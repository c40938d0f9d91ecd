// Curve labels with their read-outs, the full paint of a page and the
// framework's paint and erase handlers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/offscreen_dc.h"
#include "core/sys/global_locks.h"
#include "plots/plot2d/axis_values.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

// Right-aligns one value in its column. Text wider than the column is replaced by "#", so a
// cut-off number can't be read as a smaller one: 70 pixels of text in a column from 100 to 160
// gives "#".
void CAPView::DrawClippedValue(CDrawContext& ctx, const RectI& column, const char* text) {
  if (!ctx.dc) return;
  const char* shown = text ? text : "";
  int width = ctx.GetTextWidth(shown);
  if (width > column.right - column.left) {
    shown = "#";
    width = ctx.GetTextWidth(shown);
  }
  // On the screen the part of the column left of the text is filled first, so a shorter value
  // leaves no digits of a longer one. The fill is skipped when the text already reaches the
  // column's left edge.
  if (OnScreen(ctx) && column.right - width > column.left)
    ctx.FillColor({column.left, column.top, column.right - width, column.bottom}, backgroundColour);
  ctx.DrawText(shown, column, kDtRight | kDtSingleLine | kDtNoPrefix);
}

// Formats a complex value and either appends it to the sink after a tab, which needs no device
// context, or draws it right-aligned.
void CAPView::DrawValueText(CDrawContext& ctx, int curve, RectI rect, std::complex<double> value, int shift,
                            bool chartForm, std::string* sink) {
  char text[700];
  text[0] = 0;
  FormatComplexValue(text, sizeof text, 2, Curve(curve), value, chartForm, 0);
  if (sink) {
    *sink += '\t';
    *sink += text;
    return;
  }
  if (!ctx.dc) return;
  rect.left += shift;
  rect.right += shift;
  ctx.MeasureText(text, &rect, lineHeight);
  // The right edge found by measuring is replaced, so the value ends at a fixed place whatever its
  // length. With left 100 and shift 50 the text is aligned in 150 to 199.
  rect.right = rect.left + shift - 1;
  ctx.DrawText(text, rect, kDtRight | kDtNoPrefix);
}

// Labels a value at its own place on an axis. On axis 1 the pixel is a height and the text is
// raised half a line to centre on it; on the other axis it is a horizontal position. The position
// handed back follows suit: top for axis 1, left otherwise. Both out pointers may be null.
int CAPView::DrawAxisValueLabel(CDrawContext& ctx, int curve, int axis, int draw, double value, int* position,
                                int* height) {
  char text[350];
  text[0] = 0;
  PlotWaveform& c = Curve(curve);
  FormatAxisValue(c, text, sizeof text, 1, axis, value, 0);
  const int pixel = ScaleToAxis(c, panel, axis, value);
  RectI rect;
  const int result = axis == 1
                         ? DrawScaleNumber(ctx, curve, axis, 0, pixel - lineHeight / 2, text, &rect, draw)
                         : DrawScaleNumber(ctx, curve, axis, pixel, 0, text, &rect, draw);
  if (position) *position = axis == 1 ? rect.top : rect.left;
  if (height) *height = rect.bottom - rect.top;
  return result;
}

namespace {

// The letter of a curve's cursor box.
const char* CursorLetter(const CAPDoc& doc, int curve) {
  // A curve holding both cursors gets "B"; one with neither gets a blank, so its box is drawn
  // empty.
  const bool left = doc.leftCursorCurve == curve, right = doc.rightCursorCurve == curve;
  return left && right ? "B" : left ? "L" : right ? "R" : " ";
}

}  // namespace

// Part 0 is the x label, any other part the curve's own label. With readOuts set, cursor mode or a
// sink gives the row of cursor values, and otherwise the last value is drawn behind the label.
// Without readOuts the label itself is drawn.
void CAPView::DrawCurveLabel(CDrawContext& ctx, int curve, int part, int readOuts, std::string* sink) {
  if (!doc || curve < 0 || curve >= doc->recordCount || probeMode) return;
  PlotWaveform& c = Curve(curve);
  // The x label belongs to the whole plot, so just the rectangular curve at position 0 draws it;
  // otherwise it would be repeated for curves sharing the plot.
  if (part == 0 && (c.plotKind != kPlotRectangular || c.plotPosition != 0)) return;
  const PlotWaveform::PanelLayout& lay = c.layout[panel];
  const int x = part == 0 ? lay.xLabelX : lay.labelX;
  const int y = part == 0 ? lay.xLabelY : lay.labelY;
  const int axis = part == 0 ? 0 : 1;
  const RectI plot = PlotRect(curve);
  const std::string& label = c.label[axis];
  char text[350];
  if (readOuts && (cursorMode || sink)) {
    // Without a device context the width is a mere placeholder: the sink branch returns before any
    // position is used, and so does the check behind it.
    const int h = ctx.dc ? CursorColumnWidth(ctx) : 1;
    const int start = c.digital ? lay.cell[0] + 1 : plot.left + h + 1;
    std::vector<std::string> values;
    if (c.plotKind == kPlotRectangular) {
      auto value = [&](double v) {
        text[0] = 0;
        FormatAxisValue(c, text, sizeof text, 2, axis, v, 0);
        values.emplace_back(text);
      };
      value(c.cursorLeft[axis]);
      value(c.cursorRight[axis]);
      // The columns are left, right and difference. The y values of a digital curve get no
      // difference, and those of other curves get a slope as a fourth column.
      if (!(axis == 1 && c.digital)) value(c.cursorRight[axis] - c.cursorLeft[axis]);
      if (!c.digital && axis == 1) {
        bool db = false;
        if (!c.branches.empty() && c.branches[0].compiled[1]) db = ExprUsesDb(*c.branches[0].compiled[1]);
        // The curve's own slope setting counts just when its axis mark starts with 'F' and the
        // first branch's y expression uses dB; in other cases the slope is per unit.
        const int mode = c.axisMark[0] == 'F' && db ? c.slopeCalculation : kSlopePerUnit;
        values.push_back(CursorSlopeText(c, 0, 1, mode));
      }
    } else if (axis == 1) {
      // A complex-plane curve: per cursor the run variable there, then the
      // value as a pair and in the chart's own form.
      for (int k = 0; k < 2; ++k) {
        const int point = c.cursorPoint[k];
        text[0] = 0;
        FormatAxisValue(c, text, sizeof text, 2, 0, *doc->GetPointValue(nullptr, 0, point), 0);
        values.emplace_back(text);
        const std::complex<double> z(*doc->GetPointValue(nullptr, c.xColumn, point),
                                     *doc->GetPointValue(nullptr, c.yColumn, point));
        // Each cursor adds three texts, the run variable and these two forms, so a complex-plane
        // row holds six values.
        for (bool chartForm : {false, true}) {
          char complexText[700];
          complexText[0] = 0;
          FormatComplexValue(complexText, sizeof complexText, 2, c, z, chartForm, 0);
          values.emplace_back(complexText);
        }
      }
    }
    // The sink gets one line per label: the label, a tab before each value, then a line end.
    // Nothing is drawn, even if a device context is present.
    if (sink) {
      *sink += label;
      for (const std::string& v : values) *sink += "\t" + v;
      *sink += "\r\n";
      return;
    }
    // Values are measured and drawn in the view font, whatever font the
    // context was left with.
    if (!ctx.dc) return;
    const LogFont oldFont = ctx.dc->SelectFont(font);
    for (std::size_t k = 0; k < values.size(); ++k) {
      // Columns are equally wide and start side by side: with start 101 and h 80, the third value
      // (k = 2) takes 261 to 341.
      const int left = start + static_cast<int>(k) * h;
      DrawClippedValue(ctx, {left, y, left + h, y + lineHeight}, values[k].c_str());
    }
    ctx.dc->SelectFont(oldFont);
    return;
  }
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  // The current curve's label is bold, and so wider than the layout measured it.
  LogFont labelFontNow = font;
  if (part == 1 && doc->selectedCurve == curve) labelFontNow.lfWeight = 700;
  if (readOuts) {
    // When the x label is shared, only a curve whose layout shows the label line goes on, so the
    // shared line gets one value and not several on top of each other.
    if (part == 0 && !lay.showsXLabelLine && layoutView.xLabelShared) return;
    if (c.branches.empty()) return;
    // The label is measured in the font it is drawn in, bold if selected, and the value then in
    // the view font. The font saved here is the one to restore, as the second SelectFont replaces
    // just the label font.
    const LogFont oldFont = dc.SelectFont(labelFontNow);
    const int drawnWidth = ctx.GetTextWidth(label);
    dc.SelectFont(font);
    text[0] = 0;
    FormatAxisValue(c, text, sizeof text, 2, axis, c.branches[0].lastValue[axis], 0);
    // The value follows the label as drawn, in the room the layout kept
    // for it (17 digits): it neither paints over the label's end nor runs
    // into the next curve's label.
    const int left = x + std::max(static_cast<int>(lay.labelWidth[axis]), drawnWidth + ctx.GetTextWidth(" "));
    const int room = std::min(ctx.GetTextWidth(text), 17 * ctx.GetTextWidth("0"));
    // The value stops at the plot's right edge, but its column never gets a negative width. With
    // left 300, a 90 pixel text and the plot ending at 350, the column is 50 wide and
    // DrawClippedValue shows "#".
    const int right = std::max(left, std::min(left + room, static_cast<int>(plot.right)));
    DrawClippedValue(ctx, {left, y, right, y + lineHeight}, text);
    dc.SelectFont(oldFont);
    return;
  }
  if (part == 0 && !lay.showsXLabelLine && layoutView.xLabelShared) return;
  if (part == 1 && doc->displayOptions.tokens) {
    // The token sits just left of what comes first on the line: the cursor box in cursor mode, the
    // label otherwise.
    const int tx = cursorMode ? lay.cursorBox[0] - widestChar / 6 - 2 : x - widestChar / 6 - 2;
    DrawCurveToken(ctx, curve, 5, curve, tx, y + lineHeight / 2, 0);
  }
  const LogFont oldFont = dc.SelectFont(labelFontNow);
  // In cursor mode the label must end where the first value column starts, or it would run into
  // the read-outs. A digital curve's label ends at the plot's left edge in either mode.
  int clipRight = cursorMode ? plot.left + (ctx.dc ? CursorColumnWidth(ctx) : 1) + 1 : plot.right;
  if (c.digital) clipRight = plot.left;
  if (cursorMode && part == 1) {
    const RectI box{lay.cursorBox[0], lay.cursorBox[1], lay.cursorBox[2], lay.cursorBox[3]};
    // A layout that kept no room for the box leaves it empty, and then neither frame nor letter is
    // drawn.
    if (!box.Empty()) {
      PenSpec pen;
      pen.colour = c.style.textColor;
      const PenSpec oldPen = dc.SelectPen(pen);
      const BrushSpec oldBrush = dc.SelectBrush(CreateColorBrush(backgroundColour));
      dc.Rectangle(box);
      dc.SelectBrush(oldBrush);
      dc.SelectPen(oldPen);
      ctx.DrawText(CursorLetter(*doc, curve), box, kDtCenter | kDtVCenter | kDtSingleLine | kDtNoPrefix);
    }
  }
  if (clipRight > x) ctx.DrawText(label, {x, y, clipRight, y + lineHeight}, kDtSingleLine | kDtNoPrefix);
  dc.SelectFont(oldFont);
}

// Sets both the text and background colour for a curve's label. In monochrome the colour is mapped
// before it is compared with the background, since the mapping may itself bring the two together.
void CAPView::SetCurveTextColor(CDrawContext& ctx, int curve) {
  ColorValue colour = Curve(curve).style.textColor;
  if (ctx.monochrome) colour = ctx.MapColor(colour, true);
  ctx.SetBkColor(backgroundColour);
  // A nudged colour can land on the background again.
  for (int k = 0; k < 2 && NudgeColorOff(&colour, backgroundColour); ++k) {
  }
  ctx.SetTextColor(colour);
}

void CAPView::SetLabelTextColor(CDrawContext& ctx, int curve, int part) {
  const PlotWaveform& c = Curve(curve);
  // An x label, or the y label of curves sharing one y scale, speaks for several curves and takes
  // the neutral text colour. Curves that aren't rectangular use their own colour for either part.
  const bool own = (part == 1 && !doc->axisOptions.sameYScales) || c.plotKind != kPlotRectangular;
  ctx.SetTextColor(own ? c.style.textColor : textColour);
}

void CAPView::DrawCurveLabels(CDrawContext& ctx, int readOuts, int plot) {
  if (thumbnail || output.opMethodTrial || !doc) return;
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    SetCurveTextColor(ctx, i);
    DrawCurveLabel(ctx, i, 1, readOuts, nullptr);
    // The curve's colour is still selected after its own label, so the plot's text colour has to
    // be set again before the x label.
    ctx.SetTextColor(textColour);
    DrawCurveLabel(ctx, i, 0, readOuts, nullptr);
  }
}

int CAPView::OnEraseBkgnd(CDrawContext& ctx, const RectI& client) {
  // With data shown, OnDraw paints the page through a buffer, so erasing here would only add
  // flicker. Returning 1 reports the background as handled.
  if (!printJobRunning && doc && doc->HasPointData() && shown) return 1;
  ctx.RealizePalette();
  ctx.FillColor({client.left, client.top, client.right + 1, client.bottom + 1}, backgroundColour);
  return 1;
}

namespace {

// Fills the page area outside the plot rectangles: the area is cut into
// bands between the rectangles' top and bottom edges, and each band is
// filled where no rectangle covers it.
void FillAroundPlots(CDrawContext& ctx, const RectI& area, const std::vector<RectI>& plots,
                     ColorValue colour) {
  // For an area of 0 to 100 both ways and a plot at 10,20 to 90,80 the edges are 0, 20, 80 and
  // 100. The outer bands are filled across; the middle one from 0 to 10 and from 90 to 100.
  std::vector<int> edges{area.top, area.bottom};
  for (const RectI& r : plots) {
    edges.push_back(std::clamp(r.top, area.top, area.bottom));
    edges.push_back(std::clamp(r.bottom, area.top, area.bottom));
  }
  std::sort(edges.begin(), edges.end());
  // Equal edges would make bands of no height, so duplicates are dropped.
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    const int top = edges[k], bottom = edges[k + 1];
    std::vector<std::pair<int, int>> covered;
    for (const RectI& r : plots)
      if (r.top <= top && r.bottom >= bottom && r.right > r.left) covered.emplace_back(r.left, r.right);
    std::sort(covered.begin(), covered.end());
    int x = area.left;
    for (const auto& [left, right] : covered) {
      if (left > x) ctx.FillColor({x, top, std::min(left, area.right), bottom}, colour);
      // Taking the larger edge keeps x from moving back when plots overlap or one lies inside
      // another.
      x = std::max(x, right);
      if (x >= area.right) break;
    }
    if (x < area.right) ctx.FillColor({x, top, area.right, bottom}, colour);
  }
}

}  // namespace

// Draws the whole page for index -1, or the plot holding the given curve. Returns 1 when
// LayoutPages has asked for a fresh start and nothing was drawn, in which case the caller must
// call again. It returns 0 when drawn, and also when drawing is not possible or suspended.
int CAPView::DrawPlots(CDrawContext& ctx, int index) {
  if (!doc || !ctx.dc || doc->noDraw || SuspendPlotDrawing().load()) return 0;
  ctx.RealizePalette();
  if (doc->recordCount > 0 && !thumbnail) RefreshThumbnail();
  int plot = index >= 0 && index < doc->recordCount ? Curve(index).compactPlot : -1;
  RectI before{};
  // The first plot's rectangle is kept from before the layout, to tell afterwards whether the
  // plots have moved.
  if (doc->recordCount > 0) before = PlotRect(0);
  if (layoutHost) {
    // The layout works from these view settings, so they must be current before LayoutPages runs.
    layoutView.panel = panel;
    layoutView.pageIndex = page;
    layoutView.thumbnail = thumbnail;
    layoutView.screen = OnScreen(ctx);
    layoutView.cursorMode = cursorMode;
    layoutView.lineHeight = lineHeight;
    layoutView.widestChar = widestChar;
    if (LayoutPages(*doc, *layoutHost, layoutView) == 1) return 1;
  }
  const bool twoD = doc->kind == kKindPlot2D;
  if (twoD && doc->IsStabilityPlot()) RefreshStabilityTexts();
  if (doc->recordCount > 0) {
    const RectI after = PlotRect(0);
    if (after.left != before.left || after.top != before.top || after.right != before.right ||
        after.bottom != before.bottom) {
      const PageRect& p = layoutView.page;
      OnEraseBkgnd(ctx, {p.left, p.top, p.right, p.bottom});
      // Once the first plot has moved, redrawing a single plot would leave the others at their old
      // places, so the call is widened to all plots.
      plot = -1;
    }
  }
  const RectI* panelRect = PanelClip();
  if (panelRect) ctx.SetClipRect(panelRect->left, panelRect->top, panelRect->right, panelRect->bottom);
  if (index == -1 && !thumbnail && !panelRect && OnScreen(ctx) && doc->recordCount > 0) {
    const std::int32_t* cell = Curve(0).layout[panel].cell;
    RectI area{0, 0, std::max(cell[2], layoutView.page.right), layoutView.page.bottom};
    // An update rectangle narrows the fill to what needs repainting; an empty one means the whole
    // area.
    if (!updateRect.Empty()) {
      area.left = std::max(area.left, updateRect.left), area.top = std::max(area.top, updateRect.top);
      area.right = std::min(area.right, updateRect.right),
      area.bottom = std::min(area.bottom, updateRect.bottom);
    }
    // Each plot's hole is made smaller by half the frame width, so the fill reaches under the
    // frame line drawn later. A width of 3 gives 1, and a width of 1 gives 0.
    const int half = std::max(1, static_cast<int>(std::lround(doc->plotStyle.frameWidth * deviceScale))) / 2;
    std::vector<RectI> plots;
    for (int i = 0; i < doc->recordCount; ++i) {
      const PlotWaveform& c = Curve(i);
      if (!CurveVisible(i) || c.plotPosition != 0 || c.plotKind != kPlotRectangular) continue;
      const RectI r = PlotRect(i);
      plots.push_back({r.left + half, r.top + half, r.right - half, r.bottom - half});
    }
    if (area.right > area.left && area.bottom > area.top) FillAroundPlots(ctx, area, plots, backgroundColour);
  }
  // The objects behind the curves are drawn with the plots' backgrounds.
  DrawFramesAndScales(ctx, plot);
  if (twoD && doc->IsStabilityPlot()) DrawStabilityMarks(ctx, plot);
  DrawInterceptLines(ctx, plot);
  DrawStoredCurves(ctx, plot);
  // The run label belongs to the page, not to a plot, so it is drawn with a full paint or along
  // with curve 0, and not again for each other curve.
  if ((plot == -1 || index == 0) && layoutHost) {
    // The short form of the run label while a run draws or the cursors read
    // out.
    const auto* plot2d = dynamic_cast<const CG2DDoc*>(doc);
    // A paused run counts as not running, so the full label is shown during a pause.
    const bool running = RunFlags().runActive.load() != 0 && !(plot2d && plot2d->pauseFlag.load());
    layoutView.runLabelMode = cursorMode || running ? 0 : 1;
    RunLabelBlock block;
    const bool placed = PlaceRunLabelBlock(*doc, *layoutHost, layoutView, layoutView.runLabelLines, &block);
    layoutView.runLabelMode = 1;  // the layout measures the full text
    if (placed) {
      const LogFont oldFont = ctx.dc->SelectFont(font);
      ctx.SetTextColor(textColour);
      for (const RunLabelBlock::Line& line : block.lines)
        ctx.DrawText(line.text, {line.x, line.y, layoutView.page.right, line.y + lineHeight},
                     kDtSingleLine | kDtNoPrefix);
      if (!block.stamp.empty()) {
        const int w = ctx.GetTextWidth(block.stamp);
        ctx.DrawText(block.stamp, {block.stampX, block.stampY, block.stampX + w, block.stampY + lineHeight},
                     kDtSingleLine | kDtNoPrefix);
      }
      ctx.dc->SelectFont(oldFont);
    }
  }
  if (plot == -1 || index == 0) {
    if (twoD) DrawOptimizerMarks(ctx);
    DrawDataPointLabels(ctx, plot);
    DrawObjectsOnTop(ctx, plot);
  }
  DrawCursors(ctx, plot);
  // Last: the marks clip themselves to each plot.
  DrawCursorMarks(ctx, plot);
  // The clip set for the panel is taken off again, or it would cut whatever is drawn next in this
  // context.
  if (panelRect) ctx.ResetClip();
  return 0;
}

void CAPView::DrawCursors(CDrawContext& ctx, int plot) {
  if (cursorMode) DrawCurveLabels(ctx, 1, plot);
}

// Moves the left cursor (0), the right cursor (1) or the selection (any other number) to a curve;
// with both set, the two cursors follow. The context may be null: the state and read-outs still
// change, but the cursors aren't redrawn here.
void CAPView::SelectCurve(CDrawContext* ctx, int row, int which, bool both, bool force) {
  if (!doc || row < 0 || row >= doc->recordCount) return;
  std::int32_t* target = which == 0   ? &doc->leftCursorCurve
                         : which == 1 ? &doc->rightCursorCurve
                                      : &doc->selectedCurve;
  const int old = *target;
  const bool oldValid = old >= 0 && old < doc->recordCount;
  const bool samePlot = oldValid && Curve(old).pageIndex == Curve(row).pageIndex &&
                        Curve(old).compactPlot == Curve(row).compactPlot;
  // Unless forced, asking for both cursors within the plot and page already in use leaves
  // everything as it is, the target included.
  if (!force && both && samePlot) return;
  if (old == row && (!both || (doc->leftCursorCurve == row && doc->rightCursorCurve == row))) return;
  const int oldPlot = oldValid ? Curve(old).compactPlot : -1;
  const int newPlot = Curve(row).compactPlot;
  if (ctx && ctx->dc) {
    // Erasing comes before the indexes change, while the document still describes the cursors on
    // screen. The new plot is erased separately only if it differs from the old one.
    if (oldValid) EraseCursors(*ctx, oldPlot);
    if (!oldValid || !samePlot) EraseCursors(*ctx, newPlot);
  }
  *target = row;
  if (both) doc->leftCursorCurve = doc->rightCursorCurve = row;
  // The highlighted branches move with the selection.
  if (cursorMode && cursorBranchHighlight) {
    if (oldValid && old != row) RedrawCursorBranches(old);
    RedrawCursorBranches(row);
  }
  if (ctx && ctx->dc) {
    if (oldValid) DrawCursors(*ctx, oldPlot);
    if (!oldValid || !samePlot) DrawCursors(*ctx, newPlot);
    // The labels of all plots are drawn again, because the bold label moves with the selected
    // curve.
    DrawCurveLabels(*ctx, 0, -1);
  }
  RefreshThumbnail();
  RefreshCursorReadOuts();
}

// Flips a flag between 0 and 1; any value other than 0 becomes 0. The cursors are erased under the
// old setting and drawn under the new one, since the option may change what is drawn. Outside
// cursor mode just the flag changes.
void CAPView::ToggleCursorOption(CDrawContext* ctx, std::int32_t* option) {
  if (!option) return;
  const bool redraw = cursorMode && doc && ctx && ctx->dc;
  const int plot = redraw && doc->selectedCurve >= 0 && doc->selectedCurve < doc->recordCount
                       ? Curve(doc->selectedCurve).compactPlot
                       : -1;
  if (redraw) {
    doc->BeginViewDrawing();
    EraseCursors(*ctx, plot);
  }
  *option = *option ? 0 : 1;
  if (redraw) {
    DrawCursors(*ctx, plot);
    doc->EndViewDrawing();
  }
}

namespace {

// Hands the buffer one fixed background colour, whatever context or number it asks with.
class ViewBackground : public IOffscreenView {
 public:
  explicit ViewBackground(ColorValue colour) : colour_(colour) {}
  ColorValue BackgroundColor(const CDrawContext&, int) const override { return colour_; }

 private:
  ColorValue colour_;
};

}  // namespace

// Tries at most twice: the second result is ignored, so a layout that keeps changing can't hold
// the paint in a loop.
void CAPView::Paint(CDrawContext& ctx) {
  // A page laid out again draws nothing: it is drawn on its new layout at
  // once, as no other paint may follow (a window uncovered by a closing
  // dialog is painted once).
  if (DrawPlots(ctx, -1) == 1) DrawPlots(ctx, -1);
}

// Colours are taken from the document first, as the erase and the buffer both use them. The page
// is then erased, printed directly or painted through a buffer.
void CAPView::OnDraw(CDrawContext& ctx, const RectI& client) {
  if (!doc || doc->noDraw) return;
  TakeDocumentColours();
  // The thumbnail shows a copy of the main plot, taken afresh each paint.
  if (!printJobRunning && thumbnail) CopyMainPlot();
  if (!cursorMode && HoldsCachedPens()) FreeCachedPens();
  // Printing paints in any case. The window paints when it is shown and has data or a message
  // object, but not during a print job, when it is just erased.
  const bool paint = printing || (!printJobRunning && doc->HasPointData() && shown) ||
                     (!printJobRunning && shown && HasMessageObject());
  if (!paint) {
    OnEraseBkgnd(ctx, client);
  } else {
    // Run threads draw their segments under the same lock.
    sys::GlobalLockGuard guard(sys::GlobalLock::PlotDraw);
    painting = true;
    if (printing) {
      Paint(ctx);
    } else {
      // Painting into a buffer and copying it over in one go avoids flicker. Flush has to come
      // before Release, or the finished picture would not reach the window.
      COffscreenDC buffer;
      ViewBackground background(backgroundColour);
      CDrawContext& inner = buffer.BeginForView(ctx, background, client, 0, 0, 0);
      Paint(inner);
      buffer.Flush();
      buffer.Release();
    }
    painting = false;
  }
  // The range rectangle goes straight to the window after the buffer is copied, which would
  // otherwise cover it.
  if (!printJobRunning && thumbnail) DrawRangeRect(ctx);
}

}  // namespace orvx
