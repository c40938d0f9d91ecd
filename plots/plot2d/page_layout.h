// The layout of a plot page in one panel of a view: the run-label block at
// the top, the plots in rows (two complex-plane plots may share one), their
// label rows, heights and rectangles, and from them every curve's axis
// mapping, chart geometry and clip. The window layer supplies the text
// metrics of its font, the width of the Y-scale column and the run-label
// text; tests supply fixed ones.
#pragma once

#include <string>
#include <vector>

#include "engine/context/analysis_doc.h"
#include "plots/plot2d/page_margins.h"

namespace orvx {

// The run-label block's text broken into lines: the first line holds the
// date stamp at its right and as much of the text as fits beside it; the
// rest goes into lines of the block width at word boundaries (a word wider
// than a line takes a line of its own). "Temperature" becomes "Temp" when
// the text does not fit. With maxLines > 0 the last allowed line takes all
// the text that is left.
struct RunLabelLines {
  std::vector<std::string> lines;  // lines[0] is the stamp's line (without the stamp)
  bool centred = false;            // a single line centred in the block
  int Count() const { return lines.empty() ? 1 : static_cast<int>(lines.size()); }
};
RunLabelLines BreakRunLabel(const PageTextMetrics& metrics, const std::string& text, const std::string& stamp,
                            int blockWidth, int maxLines);

// What the view gives and keeps across layouts of its pages.
class PageLayoutHost {
 public:
  virtual ~PageLayoutHost() = default;
  // Metrics of the view font at its present size.
  virtual const PageTextMetrics& Metrics() = 0;
  // The view font's size (negative sizes are character heights); the
  // layout moves it toward 0 when the plots are too small for it.
  virtual int FontSize() const = 0;
  virtual void SetFontSize(int size) = 0;
  // The widest stacked Y-scale column of the page (the scale drawing
  // measures it).
  virtual int ScaleColumnWidth(const CAPDoc& /*doc*/, int /*page*/) { return 0; }
  // The run-label text of the page for the mode (1 the full text, 0 while
  // a run draws or the cursors read out) and the date stamp; no text: no
  // block.
  virtual std::optional<std::string> RunLabelText(CAPDoc& doc, int page, int mode) {
    return doc.GetTitleText(mode, page, 0);
  }
  virtual std::string DateStamp() { return {}; }
  // The view's brushes of the plot background and of the window background,
  // and for 2D plots those and the pens of the two cursor colours (null
  // for other plots).
  virtual void SetBackgroundBrushes(std::uint32_t /*plotBackground*/, std::uint32_t /*windowBackground*/,
                                    const std::uint32_t* /*cursorColours*/) {}
  // The curve's brush and pens made again for the view's drawing context
  // after its clip changed.
  virtual void RecreateCurvePens(CAPDoc& /*doc*/, int /*curve*/, int /*panel*/) {}
};

// The view's side of a layout: inputs, then what the layout leaves for the
// drawing.
struct PageLayoutView {
  PageRect page;  // the drawing rectangle
  int pageIndex = 0;
  int panel = 0;
  bool thumbnail = false;
  bool screen = true;
  bool probeMode = false;  // the main plot document is in probe mode

  bool cursorMode = false;  // the document's tool is the cursor
  int runLabelLines = 0;
  int runLabelMode = 1;  // the mode the run-label text is asked for
  int lineHeight = 0;
  int widestChar = 0;
  bool xLabelShared = true;
  int available = 0;  // the plots' height
  int scaleColumn = 0;
  int layouts = 0;  // layouts made, nested ones included
};

// Nested layouts (after a change of the run-label line count or a smaller
// font) stop at this depth and keep the last one.
inline constexpr int kMaxLayoutDepth = 10;

// Lays out the view's page. Returns 1 when a nested layout ran, else 0.
int LayoutPage(CAPDoc& doc, PageLayoutHost& host, PageLayoutView& view, int depth, bool ownPage);
// Lays out every page of the document in the view's panel; the result of
// its own page.
int LayoutPages(CAPDoc& doc, PageLayoutHost& host, PageLayoutView& view);

// Lines of the run-label block above the first plot of the page: 0 for
// thumbnails, documents without curves, a page without plot 1 or without a
// run-label text, else the lines of BreakRunLabel at the block width (the
// first plot's width, the page's for a complex-plane plot).
int MeasureRunLabelBlock(CAPDoc& doc, PageLayoutHost& host, const PageLayoutView& view);

// Where the run-label block's texts go: each line's left end and top (the
// first line page top + LH/14 + 4), the date stamp right-aligned on the
// first line, and on the screen above a rectangular plot 1 the area to
// clear first (from the plot's left edge to the page's right, from the page
// top to the plot). maxLines (> 0) is the line count of the last layout.
struct RunLabelBlock {
  struct Line {
    std::string text;
    int x = 0, y = 0;
  };
  std::vector<Line> lines;
  std::string stamp;
  int stampX = 0, stampY = 0;
  bool clear = false;
  PageRect clearRect;
};
// False when the page shows no block (see MeasureRunLabelBlock).
bool PlaceRunLabelBlock(CAPDoc& doc, PageLayoutHost& host, const PageLayoutView& view, int maxLines,
                        RunLabelBlock* block);

// A border between two rows of plots the mouse is on: the plot (from 1)
// whose top (above) or bottom edge it is.
struct PlotBorderHit {
  int plot = 0;
  bool above = false;
};
// Whether (x, y) lies within 3 pixels of a border between two rows of the
// view's page as its last layout left it.
int HitPlotBorder(CAPDoc& doc, const PageLayoutView& view, int x, int y, PlotBorderHit* hit);
// Moves the border of the hit to mouseY: the plots on either side take the
// change of their last layout's percentages (each row partner the same),
// unless a plot would come out below the smallest area. Returns 1 when the
// heights changed (the views are then invalidated).
int DragPlotBorderTo(CAPDoc& doc, const PageLayoutView& view, const PlotBorderHit& hit, int mouseY);
// After plot k's (from 1) percentage changed: its row partner takes it.
void SyncRowHeights(AnalysisPage& page, int plot);

}  // namespace orvx
