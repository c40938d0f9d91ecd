// The fixed measures of a page layout: the text metrics it is laid out with
// (a seam the window layer fills from its font; headless callers give fixed
// values), the margins and edges of the plots, and the vertical positions of
// stacked plots from their height percentages.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvx {

// Text measures of the view font.
class PageTextMetrics {
 public:
  virtual ~PageTextMetrics() = default;
  virtual int LineHeight() const = 0;  // text height plus external leading
  virtual int WidestChar() const = 0;
  virtual int Width(const std::string& text) const = 0;
};

struct PageRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Margins and edges of a page (not a thumbnail).
struct PageMargins {
  double halfLine = 0;  // D: half a line between rows
  int cursorBox = 0;    // B: the cursor letter box (cursor mode)
  int tokenSpace = 0;   // T: room for a token (tokens option)
  int angleWidth = 0;   // F: width of "180"
  int plotLeft = 0;     // XL: rectangular plots
  int chartLeft = 0;    // XP: polar and Smith plots
  int firstTop = 0;     // Y0: below the run-label block
  int plotRight = 0;    // XR
  int plotBottom = 0;   // YB
  int leftHalfEnd = 0;  // side-by-side plots
  int rightHalfStart = 0, rightHalfEnd = 0;
};

// scaleColumn is the widest stacked Y-scale column, runLabelLines the run
// label block's line count.
PageMargins ComputePageMargins(const PageTextMetrics& metrics, const PageRect& page, int scaleColumn,
                               int runLabelLines, bool cursorMode, bool tokens);

// Room a curve label needs: "W" and the Y label, and on the screen a value
// read-out of 17 zeros (34 for digital curves and in probe mode).
int LabelWidth(const PageTextMetrics& metrics, int yLabelWidth, bool screen, bool doubleReadout);

// One curve of a plot, in array order, for its label place.
struct LabelInput {
  int yLabelWidth = 0;  // the Y label's width + 2
  bool digital = false;
  bool digitalPlot = false;  // labelled in the left margin
};
struct LabelPlace {
  int x = 0;
  int row = 0;
};
// Label rows of one plot's curves: digital-plot curves in the left margin
// (row 0, 1 in cursor mode), the others from row 1 (2) side by side while
// they fit `available` pixels, each on a row of its own in cursor mode.
// *labelLines gets the plot's label lines: the last row + 2 when it shows the
// X-label line, else + 1.
std::vector<LabelPlace> PlaceLabels(const PageTextMetrics& metrics, const PageMargins& m,
                                    std::span<const LabelInput> curves, int plotLeft, int available,
                                    int scaleColumn, bool cursorMode, bool screen, bool probeMode,
                                    bool showsXLabelLine, int* labelLines);

// The view font size for the next layout: one unit toward 0 while a grid
// division of a plot `plotHeight` high is less than a line and the size's
// magnitude exceeds 10, else unchanged (so repeated layouts stop).
int ShrunkFontSize(double plotHeight, int divisions, int lineHeight, int size);

// A stacked plot: its effective percentage, label lines and whether it
// starts a row.
struct PlotRowInput {
  double percent = 0;
  int labelLines = 0;
  bool startsRow = true;
};
struct PlotPlace {
  int top = 0;
  int area = 0;  // height of the plot area (its cell less its label lines)
};

// Tops and area heights of the plots: plot 1 at firstTop, each row below the
// one above by its share of the available height; a side-by-side plot sits
// with its partner.
std::vector<PlotPlace> PlacePlots(std::span<const PlotRowInput> plots, int firstTop, int available,
                                  int lineHeight);

}  // namespace orvx
