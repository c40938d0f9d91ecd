/*
 * Supplies the histogram's colour page with hint ids, a grid step for an empty text, and a small
 * sample histogram with fixed bars that shows the chosen colours.
 */
#include "desktop/plot_view/mc_histogram_sheet.h"

#include <algorithm>

namespace orvx {

int McColorHint(int entry) { return entry >= 0 && entry < kMcHistogramColors ? kMcColorHints[entry] : 0; }

double McHistogramGridStep(int axis, double from, double to) {
  // From 0 to 110 axis 0 gets a step of about 10; from 0 to 10 axis 1 gets 2.
  const double span = to - from;
  return axis == 0 ? span * 0.0909090909090909 : span * 0.2;
}

void DrawMcColorPreview(CDC& dc, const RectI& rect, const ColorValue (&colours)[kMcHistogramColors]) {
  // Colours are numbered from 1 as the page names them.
  const auto colour = [&](int n) { return colours[n - 1]; };
  dc.FillRect(rect, colour(6));
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The margin is a tenth of the shorter side, doubled at the bottom: a 200 by 100 preview has m =
  // 10 and an inset of 180 by 70.
  const int m = std::min(width / 10, height / 10);
  const RectI inset{rect.left + m, rect.top + m, rect.right - m, rect.bottom - 2 * m};
  dc.FillRect(inset, colour(5));
  const int oldMode = dc.SetBkMode(kBkTransparent);
  const PenSpec oldPen = dc.SelectPen(CreateSolidPen(colour(2)));
  const int u = (inset.bottom - inset.top) / 10, w = (inset.right - inset.left) / 10;
  const int top = inset.top + u, base = inset.bottom - 2 * u;
  const int front = inset.left + 2 * w, right = inset.right - w / 2;
  const int back = front - w / 2, drop = u / 2;
  // Six levels split the height into fifths; each starts with a short slanted stub from the back
  // edge to the front.
  for (int line = 0; line < 6; ++line) {
    const int y = base - (base - top) * line / 5;
    dc.MoveTo(back, y + drop);
    dc.LineTo(front, y);
    dc.LineTo(right, y);
  }
  dc.MoveTo(front, top);
  dc.LineTo(front, base);
  dc.MoveTo(right, top);
  dc.LineTo(right, base);

  // Heights are in units of u. The inset has about ten, with one kept free above and two below, so
  // the tallest bar of 7 is as high as the grid.
  const int heights[6] = {2, 5, 7, 5, 4, 1};
  const int barWidth = (right - front) / 6, depth = m / 2, floor = base + drop;
  // Selected here to get the old brush for the restore at the end; the loop selects its own for
  // each face.
  const BrushSpec oldBrush = dc.SelectBrush(CreateColorBrush(colour(3)));
  for (int bar = 0; bar < 6; ++bar) {
    const int left = back + bar * barWidth, barTop = floor - heights[bar] * u;
    dc.SelectBrush(CreateColorBrush(colour(3)));
    dc.Rectangle({left, barTop, left + barWidth, floor});
    dc.SelectBrush(CreateColorBrush(colour(4)));
    const PointI topFace[4] = {{left, barTop},
                               {left + depth, barTop - depth},
                               {left + barWidth + depth, barTop - depth},
                               {left + barWidth, barTop}};
    dc.Polygon(topFace, 4);
    const PointI side[4] = {{left + barWidth, barTop},
                            {left + barWidth + depth, barTop - depth},
                            {left + barWidth + depth, floor - depth},
                            {left + barWidth, floor}};
    dc.Polygon(side, 4);
  }
  dc.SelectBrush(oldBrush);
  dc.SelectPen(oldPen);
  dc.SetBkMode(oldMode);
}

}  // namespace orvx
