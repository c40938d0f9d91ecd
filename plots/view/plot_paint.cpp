// Curve labels with their read-outs, the full paint of a page and the
// framework's paint and erase handlers.
#include <algorithm>
#include <cstdio>

#include "engine/documents/plot_mapping.h"
#include "platform/gui/offscreen_dc.h"
#include "platform/sys/global_locks.h"
#include "plots/plot2d/axis_values.h"
#include "plots/view/plot_view.h"

namespace orvx {

// A number too wide for its column is replaced by "#", since a cut-off number would read as a
// different value. In a 40-pixel column a 52-pixel text becomes "#", and the width is measured
// again for the fill below.
void CAPView::DrawClippedValue(CDrawContext& ctx, const RectI& column, const char* text) {
  if (!ctx.dc) return;
  const char* shown = text ? text : "";
  int width = ctx.GetTextWidth(shown);
  if (width > column.right - column.left) {
    shown = "#";
    width = ctx.GetTextWidth(shown);
  }
  // On screen the rest of a longer earlier value may still stand left of the new text. Only that
  // strip is cleared: in a column from 100 to 160 a 25-pixel text leaves 100 to 135 to fill.
  if (OnScreen(ctx) && column.right - width > column.left)
    ctx.FillColor({column.left, column.top, column.right - width, column.bottom}, backgroundColour);
  ctx.DrawText(shown, column, kDtRight | kDtSingleLine | kDtNoPrefix);
}

// With a sink the value is appended after a tab and nothing is drawn, so that path works without a
// device context.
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
  // The measured width is dropped for a fixed column of shift - 1 pixels: a left edge at 90 with a
  // shift of 80 ends at 169, just short of the next column.
  rect.right = rect.left + shift - 1;
  ctx.DrawText(text, rect, kDtRight | kDtNoPrefix);
}

// A Y label is centred on its value by starting half a line above it: pixel 200 with a line height
// of 16 starts at 192. The reported position is the top for Y and the left edge for X, while the
// height is vertical for both; either pointer may be null.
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
  const bool left = doc.leftCursorCurve == curve, right = doc.rightCursorCurve == curve;
  return left && right ? "B" : left ? "L" : right ? "R" : " ";
}

}  // namespace

// Part 0 is the X label and part 1 the Y label. The same method serves three modes: cursor
// read-outs (readOuts with cursorMode or a sink), the last value of the first branch (readOuts
// alone) and the label itself. Only the sink path gets by without a device context, so the check
// for one stands after it.
void CAPView::DrawCurveLabel(CDrawContext& ctx, int curve, int part, int readOuts, std::string* sink) {
  if (!doc || curve < 0 || curve >= doc->recordCount || probeMode) return;
  PlotWaveform& c = Curve(curve);
  if (part == 0 && (c.plotKind != kPlotRectangular || c.plotPosition != 0)) return;
  const PlotWaveform::PanelLayout& lay = c.layout[panel];
  const int x = part == 0 ? lay.xLabelX : lay.labelX;
  const int y = part == 0 ? lay.xLabelY : lay.labelY;
  const int axis = part == 0 ? 0 : 1;
  const RectI plot = PlotRect(curve);
  const std::string& label = c.label[axis];
  char text[350];
  if (readOuts && (cursorMode || sink)) {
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
      // The values run left, right, right minus left, then slope. For cursors at 2 and 5 the first
      // three are 2, 5 and 3. A digital curve's Y row stops after the two cursor values.
      if (!(axis == 1 && c.digital)) value(c.cursorRight[axis] - c.cursorLeft[axis]);
      if (!c.digital && axis == 1) {
        bool db = false;
        if (!c.branches.empty() && c.branches[0].compiled[1]) db = ExprUsesDb(*c.branches[0].compiled[1]);
        // The curve's own slope mode counts only with an X axis mark starting with 'F' and a first
        // branch whose Y expression uses dB; otherwise the slope is per unit.
        const int mode = c.axisMark[0] == 'F' && db ? c.slopeCalculation : kSlopePerUnit;
        values.push_back(CursorSlopeText(c, 0, 1, mode));
      }
    }
    if (sink) {
      *sink += label;
      for (const std::string& v : values) *sink += "\t" + v;
      *sink += "\r\n";
      return;
    }
    // Columns are laid side by side at a fixed width: with start 50 and h 60 they begin at 50,
    // 110, 170 and 230.
    for (std::size_t k = 0; k < values.size(); ++k) {
      const int left = start + static_cast<int>(k) * h;
      DrawClippedValue(ctx, {left, y, left + h, y + lineHeight}, values[k].c_str());
    }
    return;
  }
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  if (readOuts) {
    if (part == 0 && !lay.showsXLabelLine && layoutView.xLabelShared) return;
    if (c.branches.empty()) return;
    text[0] = 0;
    FormatAxisValue(c, text, sizeof text, 2, axis, c.branches[0].lastValue[axis], 0);
    const int left = x + lay.labelWidth[axis];
    // A label reaching past the plot would give a rectangle of negative width; this makes it empty
    // instead.
    const int right = std::max(left, static_cast<int>(plot.right));
    DrawClippedValue(ctx, {left, y, right, y + lineHeight}, text);
    return;
  }
  if (part == 0 && !lay.showsXLabelLine && layoutView.xLabelShared) return;
  if (part == 1 && doc->displayOptions.tokens) {
    const int tx = cursorMode ? lay.cursorBox[0] - widestChar / 6 - 2 : x - widestChar / 6 - 2;
    DrawCurveToken(ctx, curve, 5, curve, tx, y + lineHeight / 2, 0);
  }
  LogFont labelFontNow = font;
  if (part == 1 && doc->selectedCurve == curve) labelFontNow.lfWeight = 700;
  const LogFont oldFont = dc.SelectFont(labelFontNow);
  // The label must stop before what follows it: the first read-out column in cursor mode, the
  // plot's right edge otherwise, and the plot's left edge for a digital curve.
  int clipRight = cursorMode ? plot.left + (ctx.dc ? CursorColumnWidth(ctx) : 1) + 1 : plot.right;
  if (c.digital) clipRight = plot.left;
  if (cursorMode && part == 1) {
    const RectI box{lay.cursorBox[0], lay.cursorBox[1], lay.cursorBox[2], lay.cursorBox[3]};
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

void CAPView::SetCurveTextColor(CDrawContext& ctx, int curve) {
  ColorValue colour = Curve(curve).style.textColor;
  // The mapping for monochrome output comes first, so that the colour really drawn is the one
  // tested against the background.
  if (ctx.monochrome) colour = ctx.MapColor(colour, true);
  ctx.SetBkColor(backgroundColour);
  // A nudged colour can land on the background again.
  for (int k = 0; k < 2 && NudgeColorOff(&colour, backgroundColour); ++k) {
  }
  ctx.SetTextColor(colour);
}

void CAPView::SetLabelTextColor(CDrawContext& ctx, int curve, int part) {
  const PlotWaveform& c = Curve(curve);
  const bool own = (part == 1 && !doc->axisOptions.sameYScales) || c.plotKind != kPlotRectangular;
  ctx.SetTextColor(own ? c.style.textColor : textColour);
}

void CAPView::DrawCurveLabels(CDrawContext& ctx, int readOuts, int plot) {
  if (thumbnail || opMethodTrial || !doc) return;
  for (int i = 0; i < doc->recordCount; ++i) {
    if (!CurveVisible(i) || !InPlot(i, plot)) continue;
    SetCurveTextColor(ctx, i);
    DrawCurveLabel(ctx, i, 1, readOuts, nullptr);
    ctx.SetTextColor(textColour);
    DrawCurveLabel(ctx, i, 0, readOuts, nullptr);
  }
}

// Returning 1 tells the framework that erasing is dealt with. With curves on show nothing is
// filled here, because OnDraw brings up a finished buffer and a fill before it would flash.
int CAPView::OnEraseBkgnd(CDrawContext& ctx, const RectI& client) {
  if (!printJobRunning && doc && doc->HasPointData() && shown) return 1;
  ctx.RealizePalette();
  ctx.FillColor({client.left, client.top, client.right + 1, client.bottom + 1}, backgroundColour);
  return 1;
}

int CAPView::DrawPlots(CDrawContext& ctx, int index) {
  if (!doc || !ctx.dc || doc->noDraw || SuspendPlotDrawing().load()) return 0;
  ctx.RealizePalette();
  // From here on -1 means all plots of the page, and another value limits the drawing to the plot
  // that holds the given curve.
  int plot = index >= 0 && index < doc->recordCount ? Curve(index).compactPlot : -1;
  RectI before{};
  if (doc->recordCount > 0) before = PlotRect(0);
  if (layoutHost) {
    layoutView.panel = panel;
    layoutView.pageIndex = page;
    layoutView.thumbnail = thumbnail;
    layoutView.screen = OnScreen(ctx);
    layoutView.cursorMode = cursorMode;
    layoutView.lineHeight = lineHeight;
    layoutView.widestChar = widestChar;
    if (LayoutPages(*doc, *layoutHost, layoutView) == 1) return 1;
  }
  if (doc->recordCount > 0) {
    const RectI after = PlotRect(0);
    // When the layout has moved the first curve's plot, the other plots may have moved with it, so
    // a request for one plot is widened to all of them.
    if (after.left != before.left || after.top != before.top || after.right != before.right ||
        after.bottom != before.bottom) {
      const PageRect& p = layoutView.page;
      OnEraseBkgnd(ctx, {p.left, p.top, p.right, p.bottom});
      plot = -1;
    }
  }
  if (index == -1 && !thumbnail && OnScreen(ctx) && doc->recordCount > 0) {
    const std::int32_t* cell = Curve(0).layout[panel].cell;
    ctx.FillColor({0, 0, std::max(cell[2], layoutView.page.right), layoutView.page.bottom}, backgroundColour);
  }
  DrawFramesAndScales(ctx, plot);
  DrawStoredCurves(ctx, plot);
  if ((plot == -1 || index == 0) && layoutHost) {
    RunLabelBlock block;
    if (PlaceRunLabelBlock(*doc, *layoutHost, layoutView, layoutView.runLabelLines, &block)) {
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
  if (plot == -1 || index == 0) DrawObjectsOnTop(ctx, plot);
  if (cursorMode) DrawCurveLabels(ctx, 1, plot);
  return 0;
}

void CAPView::SelectCurve(CDrawContext* ctx, int row, int which, bool both, bool force) {
  if (!doc || row < 0 || row >= doc->recordCount) return;
  std::int32_t* target = which == 0   ? &doc->leftCursorCurve
                         : which == 1 ? &doc->rightCursorCurve
                                      : &doc->selectedCurve;
  const int old = *target;
  // Moving both cursors within one plot is no change unless forced: with the old curve and the new
  // row on the same page and in the same plot, the old choice stays.
  if (!force && both && old >= 0 && old < doc->recordCount && Curve(old).pageIndex == Curve(row).pageIndex &&
      Curve(old).compactPlot == Curve(row).compactPlot)
    return;
  if (old == row && (!both || (doc->leftCursorCurve == row && doc->rightCursorCurve == row))) return;
  *target = row;
  if (both) doc->leftCursorCurve = doc->rightCursorCurve = row;
  if (ctx && ctx->dc) DrawCurveLabels(*ctx, 0, -1);
}

namespace {

class ViewBackground : public IOffscreenView {
 public:
  explicit ViewBackground(ColorValue colour) : colour_(colour) {}
  ColorValue BackgroundColor(const CDrawContext&, int) const override { return colour_; }

 private:
  ColorValue colour_;
};

}  // namespace

void CAPView::OnDraw(CDrawContext& ctx, const RectI& client) {
  if (!doc || doc->noDraw) return;
  // Printing paints regardless of what is on screen. On screen a running print job blocks
  // painting, and there must be either point data or a message object to show; otherwise only the
  // background is handled.
  const bool paint = printing || (!printJobRunning && doc->HasPointData() && shown) ||
                     (!printJobRunning && shown && HasMessageObject());
  if (!paint) {
    OnEraseBkgnd(ctx, client);
    return;
  }
  // Run threads draw their segments under the same lock.
  sys::GlobalLockGuard guard(sys::GlobalLock::PlotDraw);
  // The flag is cleared before the guard goes out of scope, so it is set only while the drawing
  // lock is held.
  painting = true;
  if (printing) {
    Paint(ctx);
  } else {
    // On screen the page is painted into a buffer and copied over in one go by Flush; Release has
    // to wait until that copy is done.
    COffscreenDC buffer;
    ViewBackground background(backgroundColour);
    CDrawContext& inner = buffer.BeginForView(ctx, background, client, 0, 0, 0);
    Paint(inner);
    buffer.Flush();
    buffer.Release();
  }
  painting = false;
}

}  // namespace orvx
