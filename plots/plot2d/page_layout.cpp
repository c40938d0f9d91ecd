/*
 * Works out the pixel layout of a page of 2D plots for one panel and writes it into the curve
 * records, the page's record and the view. LayoutPage does the main work: it groups curves into
 * plots and rows, turns stored height percentages into pixels, fills in each curve's rectangles
 * and label places, and calls itself again when the result no longer fits. The run-label and
 * border functions read the rectangles, row starts and percentages such a layout leaves behind, so
 * they need one to have run. A border drag only changes stored percentages and invalidates the
 * views. Plot numbers start at 1, while the page record's arrays start at 0.
 */
#include "plots/plot2d/page_layout.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "core/commands/command_ids.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/palette.h"
#include "core/str/str.h"
#include "plots/plot2d/axis_values.h"
#include "plots/plot2d/chart_geometry.h"
#include "plots/plot2d/plot_coordinates.h"
#include "plots/plot2d/plot_heights.h"

namespace orvx {

namespace {

bool IsChart(const PlotWaveform& c) { return c.plotKind == kPlotPolar || c.plotKind == kPlotSmith; }

// The most curves of one rectangular plot of the page that draw a Y scale
// of their own (at least 1).
int MostOwnYScalesInAPlot(const CAPDoc& doc, int page) {
  // Starting at 1 keeps one scale column in the margin even when no curve of the page draws its
  // own scale.
  int most = 1;
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.hidden || c.pageIndex != page || !c.drawsOwnAxis || c.digital || c.plotKind != kPlotRectangular) continue;
    int n = 0;
    // Counting only up to curve i is enough: own-scale curves at 0, 2 and 5 of one plot count 1, 2
    // and 3, and the maximum takes the 3.
    for (int j = 0; j <= i; ++j) {
      const PlotWaveform& o = doc.plotRecords[j];
      n += !o.hidden && o.pageIndex == page && o.drawsOwnAxis && !o.digital && o.plotKind == kPlotRectangular &&
           o.plotGroup == c.plotGroup && o.plotNumber == c.plotNumber;
    }
    most = std::max(most, n);
  }
  return most;
}

std::span<PlotWaveform> InUse(CAPDoc& doc) { return doc.InUseRecords(); }

// Without the panel-grid flag every curve belongs to page 0, whatever its pageIndex holds.
int PageOf(const CAPDoc& doc, const PlotWaveform& c) { return (doc.flags & kDocPanelGrid) ? c.pageIndex : 0; }

// The plot of a visible curve of the page (every curve is plot 1 in a
// thumbnail), 0 for curves the page does not show.
int PlotOf(const CAPDoc& doc, const PlotWaveform& c, const PageLayoutView& view) {
  if (c.hidden || PageOf(doc, c) != view.pageIndex || c.compactPlot < 1) return 0;
  if (view.thumbnail) return 1;
  // A plot number above kMaxPagePlots counts as not shown, which keeps the index k - 1 inside the
  // page record's arrays.
  return c.compactPlot <= kMaxPagePlots ? c.compactPlot : 0;
}

// The end of the longest run of whole words from pos that fits `width`;
// with mustTake at least the first word.
std::size_t FitWords(const PageTextMetrics& m, const std::string& s, std::size_t pos, int width, bool mustTake) {
  // Candidates are the positions just after a word, so a returned end never has blanks before it.
  // In "run one two" from 0 they are 3, 7 and 11; if the text fits up to 7 but not up to 11, the
  // result is 7.
  std::size_t best = pos, firstWord = std::string::npos;
  for (std::size_t i = pos + 1; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != ' ') continue;
    if (s[i - 1] == ' ') continue;  // the end of a word only
    if (firstWord == std::string::npos) firstWord = i;
    if (m.Width(s.substr(pos, i - pos)) > width) break;
    best = i;
  }
  // A first word wider than the line is taken whole and sticks out rather than being cut. With
  // only blanks left, the rest is taken. Either way the caller moves forward, which its loop
  // relies on.
  if (best == pos && mustTake) best = firstWord == std::string::npos ? s.size() : firstWord;
  return best;
}

void SetRect(std::int32_t* r, int left, int top, int right, int bottom) {
  r[0] = left, r[1] = top, r[2] = right, r[3] = bottom;
}

// Facts gathered about one plot number. Numbers can have gaps, so an entry may describe no curve
// at all: any stays false and first and lastCurve stay -1.
struct PlotInfo {
  bool any = false;
  bool chart = false;
  bool digital = true;  // every curve of the plot is digital
  bool startsRow = true;
  int half = 0;  // 0 a row of its own, 1 the left half, 2 the right half
  bool showsXLine = false;
  int labelLines = 0;
  int lastCurve = -1;
  int first = -1;
  int digitalCurves = 0;
};

}  // namespace

RunLabelLines BreakRunLabel(const PageTextMetrics& metrics, const std::string& text, const std::string& stamp,
                            int blockWidth, int maxLines) {
  RunLabelLines out;
  const int stampWidth = stamp.empty() ? 0 : metrics.Width(stamp);
  std::string t = text;
  const int full = metrics.Width(t);
  if (full > blockWidth || full > blockWidth - stampWidth) t = ShortenRunLabel(t);
  // Measured again because the text may just have been shortened. In a block 400 wide a text of
  // 200 ends at 300 when centred: beside a stamp of 90 it stays one line (300 <= 310), beside one
  // of 110 it is broken up (300 > 290).
  const int width = metrics.Width(t);
  // A text of one line is centred unless it would then reach the stamp.
  if (width <= blockWidth && (blockWidth - width) / 2 + width <= blockWidth - stampWidth) {
    out.lines.push_back(t);
    out.centred = true;
    return out;
  }
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < t.size() && t[pos] == ' ') ++pos;
  };
  if (!stamp.empty()) {
    // The first line shares its height with the stamp and keeps a gap of one "X" before it. If not
    // even one word fits, the line is left empty and the text starts below the stamp.
    const int room = blockWidth - stampWidth - metrics.Width("X");
    const std::size_t end = room > 0 ? FitWords(metrics, t, pos, room, false) : pos;
    out.lines.push_back(t.substr(pos, end - pos));
    pos = end;
  }
  for (skipBlanks(); pos < t.size(); skipBlanks()) {
    // The last permitted line takes the whole remainder, so no text is lost, though it may be
    // wider than the block. A maxLines of 0 means no limit.
    if (maxLines > 0 && static_cast<int>(out.lines.size()) + 1 >= maxLines) {
      out.lines.push_back(t.substr(pos));
      break;
    }
    const std::size_t end = FitWords(metrics, t, pos, blockWidth, true);
    out.lines.push_back(t.substr(pos, end - pos));
    pos = end;
  }
  return out;
}

namespace {

// The first curve of plot 1 of the view's page; null when the page shows
// no run-label block.
const PlotWaveform* RunLabelCurve(CAPDoc& doc, const PageLayoutView& view) {
  // The panel is checked here because the callers go on to index panelRects with it.
  if (view.thumbnail || view.probeMode || view.panel < 0 || view.panel >= kPlotPanels) return nullptr;
  for (const PlotWaveform& c : InUse(doc))
    if (PlotOf(doc, c, view) == 1) return &c;
  return nullptr;
}

// The block's left edge and width: plot 1's, the page's for a chart.
void BlockSpan(const PlotWaveform& first, const PageLayoutView& view, int* left, int* width) {
  // These rectangles are the ones last written by a layout. During LayoutPage they are therefore
  // old until its rectangle step has run.
  const std::int32_t* r = first.panelRects[view.panel];
  *left = IsChart(first) ? view.page.left : r[0];
  *width = IsChart(first) ? view.page.right - view.page.left : r[2] - r[0];
}

}  // namespace

int MeasureRunLabelBlock(CAPDoc& doc, PageLayoutHost& host, const PageLayoutView& view) {
  const PlotWaveform* first = RunLabelCurve(doc, view);
  if (!first) return 0;
  const std::optional<std::string> text = host.RunLabelText(doc, view.pageIndex, view.runLabelMode);
  if (!text) return 0;
  int left = 0, width = 0;
  BlockSpan(*first, view, &left, &width);
  // Measuring uses no line limit, so the count is what the text needs, not what the page can give
  // it.
  return BreakRunLabel(host.Metrics(), *text, host.DateStamp(), width, 0).Count();
}

// Returns false, leaving the block untouched, when the page shows no run label. Line positions
// depend on plot 1's rectangle, so call it after the page has been laid out.
bool PlaceRunLabelBlock(CAPDoc& doc, PageLayoutHost& host, const PageLayoutView& view, int maxLines,
                        RunLabelBlock* block) {
  const PlotWaveform* first = RunLabelCurve(doc, view);
  if (!first || !block) return false;
  const std::optional<std::string> text = host.RunLabelText(doc, view.pageIndex, view.runLabelMode);
  if (!text) return false;
  const PageTextMetrics& m = host.Metrics();
  const int lh = std::max(1, m.LineHeight());
  int left = 0, width = 0;
  BlockSpan(*first, view, &left, &width);
  *block = RunLabelBlock{};
  block->stamp = host.DateStamp();
  const RunLabelLines lines = BreakRunLabel(m, *text, block->stamp, width, maxLines);
  // With a line height of 14 the block starts 14 / 14 + 4 = 5 pixels below the page top.
  const int top = view.page.top + lh / 14 + 4;
  block->stampX = left + width - m.Width(block->stamp);
  block->stampY = top;
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    const std::string& t = lines.lines[i];
    const int x = lines.centred ? left + (width - m.Width(t)) / 2 : left;
    block->lines.push_back({t, x, top + static_cast<int>(i) * lh});
  }
  // On screen the strip between the page top and plot 1 is marked for clearing, from the plot's
  // left edge to the page's right edge. A chart gets no such rectangle.
  if (view.screen && !IsChart(*first)) {
    block->clear = true;
    block->clearRect = {first->panelRects[view.panel][0], view.page.top, view.page.right,
                        first->panelRects[view.panel][1]};
  }
  return true;
}

// Returns 1 when the page had to be laid out again, and 0 otherwise, including when there was
// nothing to lay out. Callers pass depth 0; only the nested calls raise it.
int LayoutPage(CAPDoc& doc, PageLayoutHost& host, PageLayoutView& view, int depth, bool ownPage) {
  const auto curves = InUse(doc);
  const int p = view.panel;
  if (curves.empty() || p < 0 || p >= kPlotPanels) return 0;
  ++view.layouts;
  view.cursorMode = doc.tool == kCmdCursor;

  // Cursor colours that would vanish on the plot background, and the view's
  // brushes.
  std::uint32_t* cursors = doc.kind == kKindPlot2D ? doc.CursorColours() : nullptr;
  if (cursors && view.cursorMode)
    for (int i = 0; i < 2; ++i) NudgeColorOff(&cursors[i], doc.plotStyle.backgroundColour);
  host.SetBackgroundBrushes(doc.plotStyle.backgroundColour, doc.BkColor(), cursors);

  // The first panel of the view's own page keeps a current curve the page
  // shows.
  if (ownPage && p == 0) {
    // Only the view's own page may move the selection, otherwise laying out the other pages in
    // LayoutPages would take it away. If the page shows no curve, the selection stays as it was.
    const int current = doc.selectedCurve;
    const bool shown = current >= 0 && static_cast<std::size_t>(current) < curves.size() &&
                       PlotOf(doc, curves[static_cast<std::size_t>(current)], view);
    if (!shown)
      for (std::size_t i = 0; i < curves.size(); ++i)
        if (PlotOf(doc, curves[i], view)) {
          doc.selectedCurve = static_cast<int>(i);
          break;
        }
  }
  doc.ComputeAutomaticRanges();

  // Measures of the font and the constants of this layout.
  const PageTextMetrics& m = host.Metrics();
  const int lh = std::max(1, m.LineHeight());
  view.lineHeight = lh;
  view.widestChar = m.WidestChar();
  const bool tokens = doc.displayOptions.tokens != 0;

  // Labels and whether the page's curves share one X label.
  view.xLabelShared = !view.cursorMode;
  const PlotWaveform* firstShown = nullptr;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    PlotWaveform& c = curves[i];
    if (PlotOf(doc, c, view)) doc.SeparateCurveColors(static_cast<int>(i));
    // Labels and widths are refreshed for every record in use, but only curves the page shows take
    // part in the comparison below. Comparing each with the first one is enough to find any
    // difference.
    SetAxisLabel(c, 0);
    SetAxisLabel(c, 1);
    c.layout[p].labelWidth[0] = m.Width(c.label[0]) + 2;
    c.layout[p].labelWidth[1] = m.Width(c.label[1]) + 2;
    if (!PlotOf(doc, c, view)) continue;
    if (!firstShown)
      firstShown = &c;
    else if (!str_equal_nocase(firstShown->label[0], c.label[0]))
      view.xLabelShared = false;
  }

  // Margins.
  const PageRect& page = view.page;
  // Each curve of a plot with a Y scale of its own draws it in a column of
  // its own, further left: the margin holds the columns of the plot with
  // the most of them.
  const int column = view.thumbnail ? 0 : host.ScaleColumnWidth(doc, view.pageIndex);
  // With a column of 40 and three own-scale curves in one plot, the margin gets 120. The view
  // keeps this total, the document the width of a single column.
  const int s = column * MostOwnYScalesInAPlot(doc, view.pageIndex);
  view.scaleColumn = s;
  doc.scaleColumnWidth = column;
  // This count still rests on the rectangles of the previous layout. It is compared with a new
  // measurement at the end, once this layout has set its own.
  const int runLines = MeasureRunLabelBlock(doc, host, view);
  view.runLabelLines = runLines;
  PageMargins mg = ComputePageMargins(m, page, s, runLines, view.cursorMode, tokens);
  // A thumbnail drops the top and left margins. A rectangular plot then runs to the page's right
  // and bottom edges, while a chart keeps angleWidth + 6 pixels at the right and one text line at
  // the bottom.
  if (view.thumbnail) {
    mg.firstTop = 0;
    mg.plotLeft = 0;
    if (IsChart(curves[0])) {
      mg.plotRight = page.right - mg.angleWidth - 6;
      mg.plotBottom = page.bottom - lh;
    } else {
      mg.plotRight = page.right;
      mg.plotBottom = page.bottom;
    }
  }
  const int middle = page.left + (page.right - page.left) / 2;

  // Plots and rows.
  int n = 0;
  // n is the highest plot number, not the number of plots that have curves.
  for (const PlotWaveform& c : curves) n = std::max(n, PlotOf(doc, c, view));
  if (n == 0) return 0;
  // One extra element lets plots be indexed by their number; element 0 stands for no plot.
  std::vector<PlotInfo> plots(static_cast<std::size_t>(n) + 1);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const int k = PlotOf(doc, curves[i], view);
    if (!k) continue;
    PlotInfo& info = plots[static_cast<std::size_t>(k)];
    // The first curve of a plot decides whether the whole plot is treated as a chart.
    if (!info.any) info.chart = IsChart(curves[i]), info.first = static_cast<int>(i);
    info.any = true;
    info.digital = info.digital && curves[i].digital == 1;
    if (curves[i].digital == 1) ++info.digitalCurves;
    info.lastCurve = static_cast<int>(i);
  }
  int lastRectangular = 0;
  for (int k = 1; k <= n; ++k) {
    PlotInfo& info = plots[static_cast<std::size_t>(k)];
    // The digital mark starts out true and is cleared by analog curves, so a number without curves
    // has to be cleared by hand.
    if (!info.any) info.digital = false;
    if (!info.chart) lastRectangular = k;
    PlotInfo& before = plots[static_cast<std::size_t>(k - 1)];
    // Neighbouring charts pair up from left to right. Of charts 1, 2 and 3, plots 1 and 2 share a
    // row; plot 3 finds a neighbour that doesn't start a row, so it opens its own, and a chart 4
    // would join it.
    if (k > 1 && info.chart && before.chart && before.startsRow && before.half == 0) {
      info.startsRow = false;
      info.half = 2;
      before.half = 1;
    }
  }
  for (int k = 1; k <= n; ++k) {
    PlotInfo& info = plots[static_cast<std::size_t>(k)];
    // With a shared X label only the last rectangular plot carries the X line; otherwise every
    // plot does.
    info.showsXLine = !view.xLabelShared || k == lastRectangular;
  }
  auto plotLeft = [&](const PlotInfo& info) {
    return info.half == 2 ? mg.rightHalfStart : (info.chart ? mg.chartLeft : mg.plotLeft);
  };
  auto plotRight = [&](const PlotInfo& info) {
    return info.half == 2 ? mg.rightHalfEnd : (info.half == 1 ? mg.leftHalfEnd : mg.plotRight);
  };

  // Label rows.
  if (!view.thumbnail)
    for (int k = 1; k <= n; ++k) {
      PlotInfo& info = plots[static_cast<std::size_t>(k)];
      std::vector<LabelInput> inputs;
      std::vector<std::size_t> members;
      for (std::size_t i = 0; i < curves.size(); ++i)
        if (PlotOf(doc, curves[i], view) == k) {
          members.push_back(i);
          inputs.push_back({curves[i].layout[p].labelWidth[1], curves[i].digital == 1, info.digital});
        }
      const int left = plotLeft(info);
      // A chart's labels are kept within half the page's width even when the chart has the row to
      // itself.
      const int width = info.chart
                            ? (info.half == 2 ? mg.rightHalfEnd - mg.rightHalfStart : mg.leftHalfEnd - left)
                            : mg.plotRight - mg.plotLeft;
      const std::vector<LabelPlace> places =
          PlaceLabels(m, mg, inputs, left, width, s, view.cursorMode, view.screen, view.probeMode,
                      info.showsXLine || k == n || info.chart, &info.labelLines);
      for (std::size_t j = 0; j < members.size(); ++j) {
        // The places come back in the order of the inputs, and members leads from that order to
        // the curve.
        curves[members[j]].layout[p].labelX = places[j].x;
        curves[members[j]].layout[p].labelRow = places[j].row;
      }
    }

  // Heights: defaults, stored percentages and their correction.
  AnalysisPage* record = doc.PageRecord(view.pageIndex);
  // A page without a record is still laid out; its heights then live only until this call returns.
  AnalysisPage scratch;
  if (!record) record = &scratch;
  std::vector<PlotHeightInput> heightInputs(static_cast<std::size_t>(n));
  std::vector<PlotRowInput> rowInputs(static_cast<std::size_t>(n));
  bool allDefault = true;
  for (int k = 1; k <= n; ++k) {
    const PlotInfo& info = plots[static_cast<std::size_t>(k)];
    const std::size_t idx = static_cast<std::size_t>(k - 1);
    int lines = info.labelLines;
    // Both halves of a row reserve the larger of their two label line counts, so their plot areas
    // end at the same height.
    if (info.half == 1) lines = std::max(lines, plots[static_cast<std::size_t>(k + 1)].labelLines);
    if (info.half == 2) lines = std::max(lines, plots[static_cast<std::size_t>(k - 1)].labelLines);
    // The right half takes over the left half's stored height before it is read below, which keeps
    // the two equal. The left half comes first in the loop, so its value is already final.
    if (info.half == 2) record->storedPercent[idx] = record->storedPercent[idx - 1];
    if (record->storedPercent[idx] != 0) allDefault = false;
    heightInputs[idx] = {lines, info.startsRow, record->storedPercent[idx]};
    record->rowStarts[idx] = info.startsRow ? 1 : 0;
  }
  // Marking the unused entries as row starts ends the last row at plot n, so SyncRowHeights
  // doesn't copy a height past it.
  for (int k = n; k < kMaxPagePlots; ++k) record->rowStarts[k] = 1;
  const PlotHeights heights = ComputePlotHeights(heightInputs, mg.firstTop, mg.plotBottom, lh);
  const int available = mg.plotBottom - mg.firstTop;
  view.available = available;
  for (int k = 1; k <= n; ++k) {
    const std::size_t idx = static_cast<std::size_t>(k - 1);
    // The effective percentages, like the pixel heights and the available height, are kept because
    // DragPlotBorderTo calculates from them later.
    record->effectivePercent[idx] = heights.effective[idx];
    rowInputs[idx] = {heights.effective[idx], heightInputs[idx].labelLines, heightInputs[idx].startsRow};
  }
  const std::vector<PlotPlace> places = PlacePlots(rowInputs, mg.firstTop, available, lh);
  double areaSum = 0;
  for (int k = 1; k <= n; ++k) {
    record->plotPixels[k - 1] = places[static_cast<std::size_t>(k - 1)].area;
    areaSum += places[static_cast<std::size_t>(k - 1)].area;
  }

  // Rectangles, label places and mappings.
  const int readout = view.screen ? m.Width("0") * 17 : 0;
  const int b = mg.cursorBox, t = mg.tokenSpace;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    PlotWaveform& c = curves[i];
    const int k = PlotOf(doc, c, view);
    if (!k) continue;
    const PlotInfo& info = plots[static_cast<std::size_t>(k)];
    const PlotPlace& place = places[static_cast<std::size_t>(k - 1)];
    PlotWaveform::PanelLayout& lay = c.layout[p];
    const int top = view.thumbnail ? mg.firstTop : place.top;
    // The sum is formed in 64 bits and capped at the largest 32-bit value, so a huge area can't
    // wrap to a negative bottom.
    const int bottom =
        static_cast<int>(std::min<long long>(static_cast<long long>(top) + place.area, 2147483647LL));
    // A chart starts one text line lower than its place, and its labels below are moved down by
    // one line as well.
    SetRect(c.panelRects[p], plotLeft(info), info.chart ? top + lh : top, plotRight(info), bottom);
    // The cell reaches down to the next row's top (the page bottom after the last row).
    int cellBottom = page.bottom;
    // A right half doesn't start a row, so the left half's cell passes over it and both cells end
    // at the same next row.
    for (int j = k + 1; j <= n; ++j)
      if (plots[static_cast<std::size_t>(j)].startsRow) {
        cellBottom = places[static_cast<std::size_t>(j - 1)].top;
        break;
      }
    SetRect(lay.cell, info.half == 2 ? middle : page.left, k == 1 && !info.chart ? page.top : place.top,
            info.half == 1 ? middle : page.right, cellBottom);
    // With a bottom of 300, a line height of 14 and label row 2, the label goes to 300 + 28 + 1 =
    // 329, or to 343 for a chart.
    lay.labelY = bottom + lay.labelRow * lh + 1 + (info.chart ? lh : 0);
    lay.showsXLabelLine = info.showsXLine ? 1 : 0;
    if (info.chart) {
      SetChartGeometry(c, p);
    } else {
      SetCurveMapping(curves, static_cast<int>(i), p, lh);
      // A digital curve's label is centred on the curve's own band instead, replacing the place
      // below the plot.
      if (c.digital == 1) lay.labelY = c.rowTop[p] + (c.rowBottom[p] - c.rowTop[p] - lh) / 2;
    }
    // Comes after both label places are settled, since the box sits just left of the label, two
    // pixels away from it.
    if (view.cursorMode) SetRect(lay.cursorBox, lay.labelX - b, lay.labelY, lay.labelX - 2, lay.labelY + lh);
    if (info.chart) {
      const ChartRect r = GetChartRect(c, p);
      SetRect(lay.clip, r.left, r.top, r.right, r.bottom);
      lay.clipIsCircle = 1;
    } else {
      const std::int32_t* r = c.panelRects[p];
      // The extra pixel keeps the right and bottom border lines inside a clip whose far edges are
      // exclusive, as in GDI.
      SetRect(lay.clip, r[0], r[1], r[2] + 1, r[3] + 1);
      lay.clipIsCircle = 0;
    }
    host.RecreateCurvePens(doc, static_cast<int>(i), p);
  }
  // The X-label line of each plot, below its last curve's label.
  for (int k = 1; k <= n; ++k) {
    const PlotInfo& info = plots[static_cast<std::size_t>(k)];
    if (info.lastCurve < 0) continue;
    const PlotWaveform& last = curves[static_cast<std::size_t>(info.lastCurve)];
    const int bottom = last.panelRects[p][3];
    // A digital plot has no label rows below it, so its X line comes one text line below the plot,
    // or two in cursor mode. For a bottom of 300 and a line height of 14 that is 315 or 329.
    const int y = info.digital ? bottom + (view.cursorMode ? 2 * lh : lh) + 1
                               : bottom + (last.layout[p].labelRow + 1) * lh + 1 + (info.chart ? lh : 0);
    const int left = plotLeft(info);
    // Outside cursor mode the label is centred in what the readout leaves free. With margins from
    // 60 to 560, a label of 40 and a readout of 102, x is 60 + (500 - 40 - 102) / 2 = 239.
    const int x = view.cursorMode
                      ? left + b + t
                      : left + (mg.plotRight - last.layout[p].labelWidth[0] - readout - mg.plotLeft) / 2;
    for (PlotWaveform& c : curves)
      if (PlotOf(doc, c, view) == k) c.layout[p].xLabelX = x, c.layout[p].xLabelY = y;
  }

  // A changed run-label block or a font too large for the plots lays the
  // page out again (to a bounded depth: the last layout stands).
  if (depth < kMaxLayoutDepth) {
    for (int k = 1; k <= n; ++k) {
      const PlotInfo& info = plots[static_cast<std::size_t>(k)];
      if (info.first < 0) continue;
      if (MeasureRunLabelBlock(doc, host, view) != runLines) {
        // The nested layout has rewritten every result, so the values held here are out of date
        // and the function must return at once.
        LayoutPage(doc, host, view, depth + 1, ownPage);
        return 1;
      }
      const PlotWaveform& c = curves[static_cast<std::size_t>(info.first)];
      // While all heights are defaults, the plot's own area decides the font. Once any height is
      // stored, the average area does, so one plot dragged small doesn't by itself dictate the
      // size: areas of 300 and 100 both count as 200.
      const double height = allDefault ? places[static_cast<std::size_t>(k - 1)].area : areaSum / n;
      const int divisions =
          info.digitalCurves > 0 && c.digital == 1
              ? DigitalBandCount(info.digitalCurves, c.plotSize[p][1], lh)
              : GetGridDivisions(c, p, 1, doc.axisOptions.xDivisions, doc.axisOptions.yDivisions, lh);
      const int size = host.FontSize();
      const int smaller = ShrunkFontSize(height, divisions, lh, size);
      if (smaller != size) {
        // The size must reach the host first, because the nested layout takes its line height and
        // text widths from there.
        host.SetFontSize(smaller);
        LayoutPage(doc, host, view, depth + 1, ownPage);
        return 1;
      }
    }
  }
  return 0;
}

// Steps the view through all pages and then restores its page index. Only the result of the view's
// own page is returned.
int LayoutPages(CAPDoc& doc, PageLayoutHost& host, PageLayoutView& view) {
  const int own = view.pageIndex;
  int result = 0;
  for (int i = 0; i < doc.PlotPageCount(); ++i) {
    view.pageIndex = i;
    const int r = LayoutPage(doc, host, view, 0, i == own);
    if (i == own) result = r;
  }
  view.pageIndex = own;
  return result;
}

namespace {

// The last plot number of the view's page.
int PlotCount(CAPDoc& doc, const PageLayoutView& view) {
  int n = 0;
  for (const PlotWaveform& c : InUse(doc)) n = std::max(n, PlotOf(doc, c, view));
  return n;
}

// The plot that starts the row of plot k.
int RowStart(const AnalysisPage& page, int k) {
  while (k > 1 && !page.rowStarts[k - 1]) --k;
  // With row starts 1, 1, 0, plot 3 gives 2. A k of 0 comes back as 0, which DragPlotBorderTo
  // rejects as no row.
  return k;
}

}  // namespace

int HitPlotBorder(CAPDoc& doc, const PageLayoutView& view, int x, int y, PlotBorderHit* hit) {
  const AnalysisPage* page = doc.PageRecord(view.pageIndex);
  const int p = view.panel, n = PlotCount(doc, view);
  if (!page || p < 0 || p >= kPlotPanels || view.thumbnail) return 0;
  for (const PlotWaveform& c : InUse(doc)) {
    const int k = PlotOf(doc, c, view);
    const std::int32_t* r = c.panelRects[p];
    // Curves the page doesn't show are skipped, as their rectangles don't belong to this layout.
    if (!k || x < r[0] || x > r[2]) continue;
    const int start = RowStart(*page, k);
    int next = k + 1;
    while (next <= n && !page->rowStarts[next - 1]) ++next;
    // A border can be dragged only between two rows; the top of the first row and the bottom of
    // the last never hit.
    const bool rowAbove = start > 1, rowBelow = next <= n;
    const bool nearTop = y >= r[1] - 3 && y <= r[1] + 3, nearBottom = y >= r[3] - 3 && y <= r[3] + 3;
    if ((rowAbove && nearTop) || (rowBelow && nearBottom)) {
      // On a plot so thin that both borders are within 3 pixels, the upper one wins.
      if (hit) *hit = {k, rowAbove && nearTop};
      return 1;
    }
  }
  return 0;
}

int DragPlotBorderTo(CAPDoc& doc, const PageLayoutView& view, const PlotBorderHit& hit, int mouseY) {
  AnalysisPage* page = doc.PageRecord(view.pageIndex);
  const int p = view.panel, n = PlotCount(doc, view);
  if (!page || p < 0 || p >= kPlotPanels || hit.plot < 1 || hit.plot > n) return 0;
  const PlotWaveform* edge = nullptr;
  for (const PlotWaveform& c : InUse(doc))
    if (PlotOf(doc, c, view) == hit.plot) {
      edge = &c;
      break;
    }
  if (!edge) return 0;
  const int start = RowStart(*page, hit.plot);
  int upper = 0, lower = 0;
  // The border lies between two rows, each named by the plot that starts it. For the upper border
  // the rows are the one before and this one; for the lower border, this one and the next.
  if (hit.above) {
    upper = RowStart(*page, start - 1);
    lower = start;
  } else {
    upper = start;
    lower = hit.plot + 1;
    while (lower <= n && !page->rowStarts[lower - 1]) ++lower;
  }
  // Rejects a border at the outer edge of the page, where one of the two rows doesn't exist.
  if (upper < 1 || lower > n || upper == lower) return 0;
  const int borderY = hit.above ? edge->panelRects[p][1] : edge->panelRects[p][3];
  // The part of the row's height that isn't plot area: 50 percent of 600 available pixels with a
  // plot of 260 leaves 40.
  const double cellExtra =
      page->effectivePercent[hit.plot - 1] * 0.01 * view.available - page->plotPixels[hit.plot - 1];
  // Effective percentages are used since a stored one may be 0, meaning the default. After the
  // drag both rows have stored heights of their own.
  double above = page->effectivePercent[upper - 1], below = page->effectivePercent[lower - 1];
  if (!DragPlotBorder(&above, &below, page->plotPixels[upper - 1], page->plotPixels[lower - 1], borderY,
                      mouseY, view.available, cellExtra))
    return 0;
  page->storedPercent[upper - 1] = above;
  page->storedPercent[lower - 1] = below;
  // Only the plots starting the two rows were changed, so their right halves have to follow.
  SyncRowHeights(*page, upper);
  SyncRowHeights(*page, lower);
  // No rectangle is changed here; the new percentages take effect when the page is next laid out.
  for (PlotWaveform& c : doc.Records()) FreePlotCurveBuffers(&c);
  doc.FreeViewGdiObjects();
  doc.InvalidateViews(-1, true);
  return 1;
}

// Copies the height of one half of a shared row to the other, whichever half is named. With row
// starts 1, 0, plot 1 writes to plot 2 and plot 2 to plot 1. A plot alone in its row, or a number
// out of range, changes nothing.
void SyncRowHeights(AnalysisPage& page, int plot) {
  if (plot < 1 || plot > kMaxPagePlots) return;
  const std::size_t k = static_cast<std::size_t>(plot - 1);
  if (plot > 1 && !page.rowStarts[k])
    page.storedPercent[k - 1] = page.storedPercent[k];
  else if (plot < kMaxPagePlots && !page.rowStarts[k + 1] && page.rowStarts[k])
    page.storedPercent[k + 1] = page.storedPercent[k];
}

}  // namespace orvx
