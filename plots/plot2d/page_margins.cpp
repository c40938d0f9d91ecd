/*
 * Turns text metrics and page sizes into the fixed measures of a layout: margins, label places, a
 * font size and plot positions. The functions hold no state, so equal inputs give equal results.
 * The margins feed the label placement, whose line count for a plot is what the plot placement
 * subtracts from that plot's height.
 */
#include "plots/plot2d/page_margins.h"

#include <cmath>

#include "core/numbers/engineering_numbers.h"

namespace orvx {

PageMargins ComputePageMargins(const PageTextMetrics& metrics, const PageRect& page, int scaleColumn,
                               int runLabelLines, bool cursorMode, bool tokens) {
  PageMargins m;
  const int lh = metrics.LineHeight();
  m.halfLine = lh / 2.0;
  m.cursorBox = cursorMode ? metrics.Width("R") + 4 : 0;
  m.tokenSpace = tokens ? lh : 0;
  m.angleWidth = metrics.Width("180");
  m.plotLeft = page.left + scaleColumn + 6;
  m.chartLeft = page.left + m.angleWidth + 6;
  // Integer division: with 16-pixel lines and two label lines the first plot starts 32 + 1 + 4 =
  // 37 pixels below the page top.
  m.firstTop = page.top + runLabelLines * lh + lh / 14 + 4;
  m.plotRight = page.right - metrics.WidestChar();
  m.plotBottom = page.bottom - lh / 3;
  // b is kept free at both sides of the middle: a width of 800 and b = 30 end the left half at 370
  // and run the right one from 430 to 770.
  const int width = page.right - page.left, b = m.angleWidth + 6;
  m.leftHalfEnd = page.left + width / 2 - b;
  m.rightHalfStart = page.left + width / 2 + b;
  m.rightHalfEnd = page.left + width - b;
  return m;
}

int LabelWidth(const PageTextMetrics& metrics, int yLabelWidth, bool screen, bool doubleReadout) {
  int width = metrics.Width("W") + yLabelWidth;
  if (screen) width += metrics.Width("0") * 17 * (doubleReadout ? 2 : 1);
  return width;
}

std::vector<LabelPlace> PlaceLabels(const PageTextMetrics& metrics, const PageMargins& m,
                                    std::span<const LabelInput> curves, int plotLeft, int available,
                                    int scaleColumn, bool cursorMode, bool screen, bool probeMode,
                                    bool showsXLabelLine, int* labelLines) {
  std::vector<LabelPlace> out(curves.size());
  const int b = m.cursorBox, t = m.tokenSpace;
  int row = cursorMode ? 2 : 1, lastRow = 0, running = 0;
  bool rowUsed = false;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const LabelInput& c = curves[i];
    if (c.digitalPlot) {
      out[i] = {plotLeft + b - scaleColumn, cursorMode ? 1 : 0};
      if (out[i].row > lastRow) lastRow = out[i].row;
      continue;
    }
    const int width = LabelWidth(metrics, c.yLabelWidth, screen, c.digital || probeMode);
    // A label wider than the space still stays on an unused row, so no row is left empty. The sum
    // is 64-bit so that it can't overflow before the comparison.
    if (rowUsed && (cursorMode || static_cast<long long>(running) + width + t + b > available)) {
      ++row;
      running = 0;
    }
    out[i] = {plotLeft + running + b + t, row};
    running += width + t + b;
    rowUsed = true;
    if (row > lastRow) lastRow = row;
  }
  if (labelLines) *labelLines = lastRow + (showsXLabelLine ? 2 : 1);
  return out;
}

int ShrunkFontSize(double plotHeight, int divisions, int lineHeight, int size) {
  if (divisions < 1) divisions = 1;
  // The negated comparison also returns the size unchanged for a NaN height.
  if (!(plotHeight / divisions < lineHeight) || (size >= -10 && size <= 10)) return size;
  return size > 0 ? size - 1 : size + 1;
}

std::vector<PlotPlace> PlacePlots(std::span<const PlotRowInput> plots, int firstTop, int available,
                                  int lineHeight) {
  std::vector<PlotPlace> out(plots.size());
  const double d = lineHeight / 2.0;
  int top = firstTop, previousStart = -1;
  for (std::size_t k = 0; k < plots.size(); ++k) {
    const PlotRowInput& p = plots[k];
    const bool starts = k == 0 || p.startsRow;
    // Only the plot that starts a row sets the next row's top; its partner's percentage has no
    // effect there. With firstTop 40, 600 pixels available and 50 percent, the next row starts at
    // 340.
    if (starts && previousStart >= 0)
      top = out[static_cast<std::size_t>(previousStart)].top +
            ClampToInt(std::trunc(plots[static_cast<std::size_t>(previousStart)].percent * 0.01 * available));
    if (starts) previousStart = static_cast<int>(k);
    out[k].top = top;
    // Can come out negative when the label lines need more than the plot's share.
    out[k].area = ClampToInt(p.percent * 0.01 * available - (p.labelLines * lineHeight + d + 1));
  }
  return out;
}

}  // namespace orvx
