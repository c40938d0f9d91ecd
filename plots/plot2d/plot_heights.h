// How a page's height is shared among its plots: the equal default heights
// from the label lines each plot needs, the correction of stored percentages
// that do not add up to 100, the drag of the border between two stacked
// plots, and the shortened run label. Pure arithmetic; the view applies it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvx {

// A plot of a page in layout order: its label lines (for side-by-side plots
// the larger of the pair), whether it starts a row (else it shares the row
// of the plot before it), and its stored height percentage (0: not set).
struct PlotHeightInput {
  int labelLines = 0;
  bool startsRow = true;
  double stored = 0;
};

struct PlotHeights {
  double rowHeight = 1;           // the equal default plot height
  std::vector<double> defaults;   // default percentages
  std::vector<double> effective;  // what the layout uses
};

// Default and effective percentages of the plots between y0 and yb.
PlotHeights ComputePlotHeights(std::span<const PlotHeightInput> plots, int y0, int yb, int lineHeight);

// Smallest plot area a border drag may leave, in pixels.
inline constexpr int kMinPlotArea = 15;

// Moves the border between the plot above (percentage *above, area
// areaAbove pixels) and the plot below from borderY to mouseY of a page
// whose plots share `available` pixels, `cellExtra` pixels of a cell lying
// outside its plot area. Returns 1 with both percentages changed, or 0 and
// nothing changed when a percentage would turn negative, a plot below the
// minimum would shrink further, or an area would come out below it.
int DragPlotBorder(double* above, double* below, int areaAbove, int areaBelow, int borderY, int mouseY,
                   int available, double cellExtra);

// The run label with every "Temperature" (any case) shortened to "Temp".
std::string ShortenRunLabel(const std::string& text);

}  // namespace orvx
