/*
 * Paints the Monte Carlo histogram as three-dimensional bars with axes, labels and, on paper, a
 * block of statistics, and finds the bar under a point for its tip. PaintMonteCarloHistogram
 * leaves its scale, origin, bar rectangles and texts in a McHistogramPaint, and HistogramTipAt
 * reads them back, so it needs the state and the result of the same painting. Faces gives the same
 * corners to the drawing and to the hit test, which keeps the tip in step with the picture.
 */
#include "desktop/plot_view/mc_histogram_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace orvx {

namespace {

// The format must take exactly one double; text beyond 63 characters is cut off.
std::string Printf1(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The label of a bar: the count with hits, else the percent with one
// decimal, a trailing ".0" cut off.
std::string BarLabel(const McHistogramState& s, const McBins& bins, int i) {
  if (s.showHits) return std::to_string(bins.counts[static_cast<std::size_t>(i)]);
  std::string t = Printf1("%.1f", bins.Percent(i, s.ValueCount()));
  if (t.size() > 2 && t.compare(t.size() - 2, 2, ".0") == 0) t.resize(t.size() - 2);
  return t;
}

// Even-odd test: each edge crossed to the right of the point flips the result. A horizontal edge
// fails the first comparison, so the division never has a zero divisor.
bool InsidePolygon(const PointI* p, int n, int x, int y) {
  bool in = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    if ((p[i].y > y) != (p[j].y > y) &&
        x < (p[j].x - p[i].x) * double(y - p[i].y) / double(p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

// Right and bottom of the front are exclusive, hence the - 1. The depth goes d pixels right and
// up: a front of 10 to 30 by 40 to 90 with d = 8 has a top face from (10, 40) and (29, 40) to (18,
// 32) and (37, 32).
void Faces(const RectI& f, int d, PointI top[4], PointI side[4]) {
  top[0] = {f.right - 1 + d, f.top - d};
  top[1] = {f.left + d, f.top - d};
  top[2] = {f.left, f.top};
  top[3] = {f.right - 1, f.top};
  side[0] = {f.right - 1, f.top};
  side[1] = {f.right - 1 + d, f.top - d};
  side[2] = {f.right - 1 + d, f.bottom - 1 - d};
  side[3] = {f.right - 1, f.bottom - 1};
}

// The printed block under the histogram: the total and the run count,
// the four statistics with their values at 1.2 times the widest label,
// then a column per axis with its step, low and high (and for an
// automatic X axis the bar count).
void PrintStatisticsBand(CDrawContext& ctx, const McHistogramState& s, const McHistogramPaint& paint,
                         int left, int top, int N) {
  CDC& dc = *ctx.dc;
  const auto width = [&](const std::string& t) { return ctx.GetTextWidth(t); };
  dc.TextOut(left, top, paint.totalText);
  dc.TextOut(left, top + N, paint.runsText);
  int widestLabel = 0, widestValue = 0;
  for (int i = 0; i < 4; ++i) {
    widestLabel = std::max(widestLabel, width(kMcStatisticLabels[i]));
    widestValue = std::max(widestValue, width(paint.statistics[i]));
  }
  const int valueX = left + static_cast<int>(1.2 * widestLabel);
  for (int i = 0; i < 4; ++i) {
    dc.TextOut(left, top + (2 + i) * N, kMcStatisticLabels[i]);
    dc.TextOut(valueX, top + (2 + i) * N, paint.statistics[i]);
  }
  // The axis columns start on the same line as the total text, so they must clear both that text
  // and the statistics' values.
  int column = std::max(valueX + widestValue + N, left + static_cast<int>(1.2 * width(paint.totalText)));
  for (int axis = 0; axis < 2; ++axis) {
    const std::string* texts[3] = {&s.axis[axis].step, &s.axis[axis].low, &s.axis[axis].high};
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 3; ++i) rows.emplace_back(kMcAxisRowLabels[i], *texts[i]);
    if (axis == 0 && s.autoX) rows.emplace_back(kMcBarCountLabelText, s.barCountText);
    int labels = 0, values = 0;
    for (const auto& [label, text] : rows) {
      labels = std::max(labels, width(label));
      values = std::max(values, width(text));
    }
    dc.TextOut(column, top, kMcAxisTitles[axis]);
    const int textX = column + static_cast<int>(1.2 * labels);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int y = top + static_cast<int>(i + 1) * N;
      dc.TextOut(column, y, rows[i].first);
      dc.TextOut(textX, y, rows[i].second);
    }
    column += static_cast<int>(1.4 * (labels + values));
  }
}

// Shadow above and left, light below and right, twice (outer, inner).
void DrawSunkenEdge(CDC& dc, const RectI& r) {
  const struct {
    int inset;
    ColorValue shadow, light;
  } rings[2] = {{0, 0x808080, 0xFFFFFF}, {1, 0x404040, 0xE0E0E0}};
  for (const auto& ring : rings) {
    const int l = r.left + ring.inset, t = r.top + ring.inset, rr = r.right - 1 - ring.inset,
              b = r.bottom - 1 - ring.inset;
    dc.SelectPen(CreateSolidPen(ring.shadow));
    dc.MoveTo(l, b);
    dc.LineTo(l, t);
    dc.LineTo(rr, t);
    dc.SelectPen(CreateSolidPen(ring.light));
    dc.LineTo(rr, b);
    dc.LineTo(l - 1, b);
  }
}

}  // namespace

void DrawBar3D(CDC& dc, const RectI& front, int depth, ColorValue outline, ColorValue frontColour,
               ColorValue sideColour) {
  dc.SelectPen(CreateSolidPen(outline));
  dc.SelectBrush(CreateColorBrush(frontColour));
  dc.Rectangle(front);
  PointI top[4], side[4];
  Faces(front, depth, top, side);
  dc.SelectBrush(CreateColorBrush(sideColour));
  dc.Polygon(top, 4);
  // A bar of value zero has a front one pixel high and so no side to draw; its top face still
  // shows.
  if (front.top < front.bottom - 1) dc.Polygon(side, 4);
}

void PaintMonteCarloHistogram(CDC& dc, const RectI& area, McHistogramState& s, const std::string& title,
                              const LogFont& font, McHistogramPaint& out, ColorValue textColour) {
  CDrawContext ctx(&dc);
  PaintMonteCarloHistogram(ctx, area, s, title, font, out, textColour);
}

void PaintMonteCarloHistogram(CDrawContext& ctx, const RectI& area, McHistogramState& s,
                              const std::string& title, const LogFont& font, McHistogramPaint& out,
                              ColorValue textColour) {
  // Reset before any return, so a call without a device or without values leaves no rectangles of
  // an earlier painting for the tip to find.
  out = McHistogramPaint();
  if (!ctx.dc) return;
  CDC& dc = *ctx.dc;
  RectI rect = area;
  const ColorValue background = ctx.MapColor(s.backgroundColor, false);
  dc.FillRect(rect, background);
  if (s.ValueCount() == 0) return;
  // On the screen the plot sits in a sunken edge two pixels wide.
  if (!ctx.DrawsForPrint()) {
    DrawSunkenEdge(dc, rect);
    rect = {rect.left + 2, rect.top + 2, rect.right - 1, rect.bottom - 1};
    dc.FillRect(rect, background);
  }
  ColorValue front = ctx.MapColor(s.foreColor, false), side = ctx.MapColor(s.shadowColor, false),
             grid = ctx.MapColor(s.gridColor, true);
  // On a two-colour device the bars are white with grey faces, outlined
  // in black (in white over a black background).
  if (ctx.monochrome) {
    front = 0xFFFFFF;
    side = 0xC0C0C0;
    grid = background == 0x000000 ? 0xFFFFFF : 0x000000;
  }
  // Texts in the faces' colour would vanish on them.
  if (s.shadowColor == textColour)
    textColour = s.foreColor != textColour ? s.foreColor : textColour == 0x000000 ? 0xFFFFFF : 0x000000;
  // The comparison above works on the colours as set, so mapping to the device has to come after
  // it.
  textColour = ctx.monochrome ? grid : ctx.MapColor(textColour, true);
  rect.right -= 5;

  LogFont plain = font;
  plain.lfItalic = 0;
  plain.lfWeight = 400;
  dc.SelectFont(plain);
  const int N = std::max(1, ctx.GetLineHeight());
  // On paper the statistics go under the histogram.
  const bool printBand = ctx.DrawsForPrint() && s.showValues;
  // Six lines: the total, the run count and the four statistics.
  if (printBand) rect.bottom -= 6 * N;
  dc.SetBkMode(1);
  dc.SetTextColor(textColour);
  const int titleTop = rect.top + std::max(1, N / 14);
  ctx.DrawText(title, {rect.left, titleTop, rect.right, titleTop + N + 1},
               kDtCenter | kDtSingleLine | kDtNoPrefix);

  double lo = 0, mean = 0, hi = 0, sigma = 0;
  ComputeStatistics(s.values, s.ValueCount(), &lo, &mean, &hi, &sigma);
  out.bins = LayoutHistogram(s);
  const int n = out.bins.bins;
  const double w = s.xBinWidth;

  // Geometry: the X labels run at 45 degrees below the plot.
  LogFont slanted = plain;
  slanted.lfEscapement = slanted.lfOrientation = kMcLabelEscapement;
  const int Y = static_cast<int>(N * kMcLabelSlant);
  int widest = 0;
  // Measures one label beyond the last bin edge as well; the widest one sizes both the band below
  // the plot and the left margin.
  for (int i = 0; i <= n + 1; ++i)
    widest = std::max(
        widest, static_cast<int>(ctx.GetTextWidth(s.FormatAxisValue(0, s.xLow + i * w)) * kMcLabelSlant));
  const int band = Y + widest;
  const int x0 = rect.left + Y + band;
  const int top = rect.top + 3 * N + 2;
  const int bottom = rect.bottom - band;
  const int D = 2 * N;
  out.depth = D;
  // Keeps room for the last bar's side face, which reaches D pixels beyond its front.
  const int barRight = rect.right - D - 1;

  if (out.bins.drawBars && x0 + D < rect.right && bottom > top) {
    // Y axis, back wall and side wall.
    const double range = s.yHigh - s.yLow;
    // May be fractional, as the lines are counted down from the high limit: 0 to 100 in steps of
    // 30 gives 3.33 divisions and lines at 100, 70, 40 and 10.
    const double divisions = std::max(1.0, s.yStep > 0 ? range / s.yStep : 1.0);
    const double perDivision = (bottom - top) / divisions;
    dc.SelectPen(CreateSolidPen(grid));
    if (perDivision > 1 && range != 0) {
      // The small addition keeps the truncation to two decimals below from showing a value just
      // under 70 as 69.99.
      const double valuePerDivision = (range * 0.01 * 100 + 0.0001) / divisions;
      const int y0 = static_cast<int>(bottom - divisions * perDivision);
      dc.MoveTo(x0, y0);
      dc.LineTo(x0, bottom);
      dc.MoveTo(x0 + D, y0 - D);
      dc.LineTo(x0 + D, bottom - D);
      dc.MoveTo(rect.right, y0 - D);
      dc.LineTo(rect.right, bottom - D + 1);
      // All labels are built before one is drawn, because the widest sets their common left edge.
      std::vector<std::string> labels;
      int labelWidth = 0;
      for (int i = 0; i <= static_cast<int>(divisions); ++i) {
        const double v = std::trunc((s.yLow + (divisions - i) * valuePerDivision) * 100) * 0.01;
        labels.push_back(Printf1("%g", v));
        labelWidth = std::max(labelWidth, ctx.GetTextWidth(labels.back()));
      }
      for (int i = 0; i <= static_cast<int>(divisions); ++i) {
        const int y = static_cast<int>(bottom - (divisions - i) * perDivision);
        dc.TextOut(x0 - (labelWidth + 2), y - N / 2, labels[static_cast<std::size_t>(i)]);
        // The line on the back wall lies D pixels right of and above the axis; the slanted one
        // joins it to the axis along the side wall.
        dc.MoveTo(x0 + D, y - D);
        dc.LineTo(rect.right, y - D);
        dc.MoveTo(x0, y);
        dc.LineTo(x0 + D, y - D);
      }
    }

    // Pixel = value * scaleX + originX. With x0 = 100, barRight = 500 and limits 2 and 10 the
    // scale is 50 and the origin 0, so the value 4 falls on pixel 200.
    out.scaleX = (barRight - x0) / (s.xHigh - s.xLow);
    out.originX = x0 - out.scaleX * s.xLow;
    out.binLow = s.xLow;
    const auto yOf = [&](double v) { return static_cast<int>(top + (s.yHigh - v) / range * (bottom - top)); };
    out.barRects.assign(static_cast<std::size_t>(n) + 1, RectI{});
    for (int i = 0; i < n; ++i) {
      const int left = static_cast<int>((s.xLow + i * w) * out.scaleX + out.originX);
      const int right = static_cast<int>((s.xLow + (i + 1) * w) * out.scaleX + out.originX);
      const double percent = out.bins.Percent(i, s.ValueCount());
      // Cuts the bar to the Y limits: 60 percent on an axis that ends at 50 stops at the top,
      // while its label still says 60.
      const double value =
          std::clamp(s.showHits ? out.bins.counts[static_cast<std::size_t>(i)] : percent, s.yLow, s.yHigh);
      const RectI face{left, yOf(value), right + 1, bottom + 1};
      // Bars are drawn from left to right, so each front covers the part of its left neighbour's
      // depth that lies behind it.
      DrawBar3D(dc, face, D, grid, front, side);
      out.barRects[static_cast<std::size_t>(i)] = face;
      if (static_cast<int>(out.scaleX * w + 1) > N && percent > 0) {
        dc.SelectFont(slanted);
        const std::string label = BarLabel(s, out.bins, i);
        // Centres the label on the depth along its slant. With D = 32 and N = 16 a text 10 wide
        // shifts by 7, right and up; one 40 wide shifts by -8, left and down.
        const int shift = (D - N / 2 - ctx.GetTextWidth(label)) / 2;
        dc.TextOut((left + right) / 2 + static_cast<int>(shift * kMcLabelSlant),
                   face.top - Y - 1 - static_cast<int>(shift * kMcLabelSlant), label);
        dc.SelectFont(plain);
      }
    }
    // The bin edges, where they do not crowd each other.
    dc.SelectFont(slanted);
    // Far enough left that the first edge passes the spacing test with no label before it.
    int lastX = -1000000;
    const int lastEdge = static_cast<int>((s.xLow + n * w) * out.scaleX + out.originX) + Y / 2 - band;
    for (int i = 0; i <= n; ++i) {
      const int x = static_cast<int>((s.xLow + i * w) * out.scaleX + out.originX) + Y / 2 - band;
      // The last edge is labelled whatever the spacing, so the others must also keep clear of it.
      // With N = 16 a label needs more than 20 pixels from the one before and more than 18 to the
      // last.
      if (i == n || (x > lastX + N + 4 && x < lastEdge - N - 2)) {
        dc.TextOut(x, bottom + band - Y, s.FormatAxisValue(0, s.xLow + i * w));
        lastX = x;
      }
    }
    dc.SelectFont(plain);
    out.drawn = true;
  }

  // Filled in even when there was no room to draw the plot.
  out.statistics[0] = s.FormatAxisValue(0, lo);
  out.statistics[1] = s.FormatAxisValue(0, mean);
  out.statistics[2] = s.FormatAxisValue(0, hi);
  out.statistics[3] = s.FormatAxisValue(0, sigma);
  out.totalText = Printf1(kMcTotalText, out.bins.totalPercent);
  char runs[64];
  std::snprintf(runs, sizeof runs, kMcRunsText, s.ValueCount());
  out.runsText = runs;
  // The bottom was raised by the band's height earlier, so it is now the band's top.
  if (printBand) PrintStatisticsBand(ctx, s, out, rect.left, rect.bottom, N);
}

std::string HistogramTipAt(const McHistogramState& s, const McHistogramPaint& p, int x, int y) {
  if (!p.drawn || p.scaleX == 0 || !(s.xBinWidth > 0)) return {};
  // Reverses the painter's scale: with scale 50, origin 0, low limit 2 and bins 2 wide, pixel 310
  // is the value 6.2 and the position 2.1, counted in bars from 0.
  const double b = ((x - p.originX) / p.scaleX - p.binLow) / s.xBinWidth;
  const int c = BarUnderPosition(s, p.bins, b);
  if (c < 0 || static_cast<std::size_t>(c) >= p.barRects.size()) return {};
  const auto hits = [&](int i) {
    const RectI& r = p.barRects[static_cast<std::size_t>(i)];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    PointI top[4], side[4];
    Faces(r, p.depth, top, side);
    return InsidePolygon(top, 4, x, y) || InsidePolygon(side, 4, x, y);
  };
  int bar = hits(c) ? c : -1;
  // The depth of a bar reaches over the columns to its right, so the point may lie on a bar
  // further left. Going leftwards from c tries later-drawn bars first, and the search ends at the
  // first bar whose depth no longer reaches x.
  for (int i = c - 1; bar < 0 && i >= 0; --i) {
    const RectI& r = p.barRects[static_cast<std::size_t>(i)];
    if (r.right + p.depth < x) break;
    if (hits(i)) bar = i;
  }
  return bar < 0 ? std::string() : BarTipText(s, p.bins, bar);
}

}  // namespace orvx
