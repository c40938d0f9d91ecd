/*
 * Shares a page's height among its plots in percent, moves a border between two plots, and
 * shortens run labels. ComputePlotHeights first derives a default share for each row from its
 * label lines, then picks the stored or default share, and finally spreads any difference from 100
 * over some or all rows. A plot that does not start a row copies the result of the plot before it,
 * so the loops must run in layout order. DragPlotBorder and ShortenRunLabel keep no state and work
 * only on their arguments.
 */
#include "plots/plot2d/plot_heights.h"

#include <cctype>
#include <cmath>
#include <cstddef>

namespace orvx {

PlotHeights ComputePlotHeights(std::span<const PlotHeightInput> plots, int y0, int yb, int lineHeight) {
  PlotHeights out;
  const std::size_t n = plots.size();
  out.defaults.assign(n, 0);
  out.effective.assign(n, 0);
  if (n == 0) return out;
  const double lh = lineHeight, d = lineHeight / 2.0, height = static_cast<double>(yb) - y0;
  int rows = 0;
  double labelLines = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (plots[k].startsRow || k == 0) ++rows, labelLines += plots[k].labelLines;
  auto starts = [&](std::size_t k) { return k == 0 || plots[k].startsRow; };
  std::size_t lastStart = 0;
  for (std::size_t k = 0; k < n; ++k)
    if (starts(k)) lastStart = k;
  // With 600 pixels, two rows, one label line each and a line height of 16, d is 8 and this gives
  // (600 - (8 + 32)) / 2 - 2 = 278. The first plot always counts as a row start, so rows is at
  // least 1 here.
  out.rowHeight = std::ceil((height - ((rows - 1) * d + labelLines * lh)) / rows - 2);

  // Defaults: the last row takes what the rows above leave.
  double before = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!starts(k)) {
      out.defaults[k] = out.defaults[k - 1];
      continue;
    }
    // Continuing that example, the cell is 16 + 278 + 8 + 1 = 303 pixels or 50.5 percent, which
    // leaves 49.5 for the second row.
    const double cell = std::ceil(plots[k].labelLines * lh + out.rowHeight + d + 1);
    out.defaults[k] = height != 0 ? cell / height * 100 : 0;
    if (k == n - 1) out.defaults[k] = 100 - before;
    before += out.defaults[k];
  }

  // Effective: stored values win; a side-by-side plot follows its partner.
  std::vector<bool> defaulted(n, false);
  double sum = 0, defaultedSum = 0;
  int nd = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!starts(k)) {
      out.effective[k] = out.effective[k - 1];
      defaulted[k] = defaulted[k - 1];
      continue;
    }
    defaulted[k] = plots[k].stored == 0;
    out.effective[k] = defaulted[k] ? out.defaults[k] : plots[k].stored;
    sum += out.effective[k];
    if (defaulted[k]) ++nd, defaultedSum += out.defaults[k];
  }
  // A shortfall goes to the defaulted rows, or to the last row if all are stored: 30 and 40 become
  // 30 and 70. An excess is taken from the defaulted rows only while their sum exceeds it: stored
  // 90 with default 50 becomes 90 and 10, but stored 120 with default 50 becomes 85 and 15.
  if (sum != 100) {
    std::vector<double> delta(n, 0);
    if (sum < 100) {
      if (nd == 0)
        delta[lastStart] = 100 - sum;  // the last row (both plots of a shared one)
      else
        for (std::size_t k = 0; k < n; ++k)
          if (defaulted[k]) delta[k] = (100 - sum) / nd;
    } else if (nd == 0 || defaultedSum <= sum - 100) {
      for (double& v : delta) v = -(sum - 100) / rows;
    } else {
      for (std::size_t k = 0; k < n; ++k)
        if (defaulted[k]) delta[k] = -(sum - 100) / nd;
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (starts(k))
        out.effective[k] += delta[k];
      else
        out.effective[k] = out.effective[k - 1];
    }
  }
  return out;
}

int DragPlotBorder(double* above, double* below, int areaAbove, int areaBelow, int borderY, int mouseY,
                   int available, double cellExtra) {
  if (!above || !below || available <= 0) return 0;
  // Positive when the mouse moves up, which shrinks the plot above: from 300 to 240 with 600
  // available gives t = 10, so 50 and 50 become 40 and 60.
  const double t = (static_cast<double>(borderY) - mouseY) / available * 100;
  const double newAbove = *above - t, newBelow = *below + t;
  if (newAbove < 0 || newBelow < 0) return 0;
  if ((t > 0 && areaAbove < kMinPlotArea) || (t < 0 && areaBelow < kMinPlotArea)) return 0;
  if (newAbove * 0.01 * available - cellExtra < kMinPlotArea) return 0;
  if (newBelow * 0.01 * available - cellExtra < kMinPlotArea) return 0;
  if (t == 0) return 0;
  *above = newAbove;
  *below = newBelow;
  return 1;
}

std::string ShortenRunLabel(const std::string& text) {
  static const char kLong[] = "temperature";
  constexpr std::size_t kLen = sizeof kLong - 1;
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    // The length test keeps text[i + j] inside the string near its end.
    bool match = i + kLen <= text.size();
    for (std::size_t j = 0; match && j < kLen; ++j)
      match = std::tolower(static_cast<unsigned char>(text[i + j])) == kLong[j];
    if (match) {
      out += "Temp";
      i += kLen;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace orvx
