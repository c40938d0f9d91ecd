// The Monte Carlo histogram's painter: each bin of the collected values is
// a three-dimensional bar whose height is the percentage (or the number)
// of runs in it, over a grid with a side wall, with the X bin edges and the
// bars' values written at 45 degrees. The painter also fills the
// statistics texts the window shows beside the histogram, and keeps what
// the bar tips need.
#pragma once

#include <string>
#include <vector>

#include "desktop/gui/draw_context.h"
#include "plots/montecarlo/mc_histogram_doc.h"

namespace orvx {

inline constexpr double kMcLabelSlant = 0.7071067811865476;
inline constexpr int kMcLabelEscapement = 450;
// The texts of the statistics block: the shown total (one double) and the
// number of runs (one integer); the four rows' labels.
inline constexpr char kMcTotalText[] = "Total: %.1f %%";
inline constexpr char kMcRunsText[] = "Runs: %d";
inline constexpr const char* kMcStatisticLabels[4] = {"Minimum:", "Mean:", "Maximum:", "Sigma:"};
// The axis groups' titles, their rows' labels (step, low, high) and the
// bar count's label.
inline constexpr const char* kMcAxisTitles[2] = {"X", "Y"};
inline constexpr const char* kMcAxisRowLabels[3] = {"Step:", "Low:", "High:"};
inline constexpr char kMcBarCountLabelText[] = "Bars:";

// What one paint leaves: the bins, where the bars were drawn, the X
// mapping for the tips, and the texts of the statistics fields.
struct McHistogramPaint {
  McBins bins;
  std::vector<RectI> barRects;
  double originX = 0, scaleX = 0, binLow = 0;
  int depth = 0;
  bool drawn = false;
  // Minimum, mean, maximum and sigma with the X format; the shown total
  // and the number of runs.
  std::string statistics[4];
  std::string totalText, runsText;
};

// Paints the histogram of state into rect; title is drawn centred on top.
// font is the document font (its height the line height N), textColour
// the colour of its texts. On paper (a printer, a preview) with showValues
// on, the statistics and the axis settings are printed in six lines under
// the histogram.
void PaintMonteCarloHistogram(CDC& dc, const RectI& rect, McHistogramState& state, const std::string& title,
                              const LogFont& font, McHistogramPaint& out, ColorValue textColour = 0x000000);
// The same through a drawing context that may say more than its device: a
// print preview on the screen, the print's colour mode.
void PaintMonteCarloHistogram(CDrawContext& ctx, const RectI& rect, McHistogramState& state,
                              const std::string& title, const LogFont& font, McHistogramPaint& out,
                              ColorValue textColour = 0x000000);

// One bar as the painter draws it: the front, then the top face, then the
// right side face when the front has height.
void DrawBar3D(CDC& dc, const RectI& front, int depth, ColorValue outline, ColorValue frontColour,
               ColorValue sideColour);

// The tip for the point (client pixels): "Y=%g XLow=%s XHigh=%s", or
// empty when no bar is under it.
std::string HistogramTipAt(const McHistogramState& state, const McHistogramPaint& paint, int x, int y);

}  // namespace orvx
