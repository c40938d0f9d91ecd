// The thumbnail plot: one small floating window (at most one in the
// program) that shows all data of the plot holding the main plot's selected
// curve, with a rectangle over the part the main window shows. Its document
// (kind 8) copies the curve descriptions of that plot and reads the main
// document's point store; dragging the rectangle or drawing a new one moves
// or zooms the main plot. This is the window-free half: the document, its
// copy of the main plot, the range rectangle, the move of the main range
// and the window's placement.
#pragma once

#include "engine/context/documents.h"
#include "plots/plot2d/range_operations.h"

namespace orvx {

// The dialog template of the thumbnail window.
inline constexpr int kThumbnailTemplate = 24100;
// Main-view pixels of margin around the data the thumbnail shows.
inline constexpr int kThumbnailMargin = 10;

class CThumbDoc : public CG2DDoc {
 public:
  explicit CThumbDoc(int analysisType);
  ~CThumbDoc() override;

  // The main plot document it copies (not owned; null while detached).
  CAPDoc* main = nullptr;
  // Reads go to the main document's point store.
  const double* GetPointValue(CThread* context, int column, int point) override;
  bool HasPointData() const override { return main && main->HasPointData(); }
  // The result update: with redraw, when the main plot has curves, the
  // thumbnail's views are invalidated (the next paint copies it again).
  void Refresh(int redraw);
};

// The main plot document: the active document when it is a performance plot,
// else the program's current plot document (either may be null).
CAPDoc* GetMainPlotDoc(CDoc* activeDocument, CAPDoc* currentPlotDocument);

// Releases what the thumbnail shares with the main plot without freeing it:
// its curve copies destroyed, counts zeroed, the main document forgotten.
// Also called before the main document frees its run data.
void DetachMainPlot(CThumbDoc& thumb);

// Rebuilds the thumbnail from the main plot as its main view (page, panel)
// shows it: the curves of the selected curve's page and plot that have been
// laid out, as plot 1 of page 0, each with the range of all the plot's data
// plus kThumbnailMargin main-view pixels on every side. Empty when the main
// plot has no curves or the selected curve is on another page. Returns the
// number of curves copied.
int CopyMainPlot(CThumbDoc& thumb, CAPDoc& main, int mainPage, int mainPanel);

// The thumbnail's side of a drag (the view passes its panel and client
// height): the rectangle of the main plot's current range in thumbnail
// pixels, and the move of the main range to a dragged or drawn rectangle.
// X follows the X-scaling option (24300) and Y the Y-scaling option (24301),
// as every other range operation does.
class ThumbnailRangeMover : public ThumbnailRange {
 public:
  ThumbnailRangeMover(CThumbDoc& thumb, int panel, int clientHeight)
      : thumb_(thumb), panel_(panel), clientHeight_(clientHeight) {}
  bool GetRangeRect(PageRect* rect) override;
  int MoveMainRange(const PageRect& rect, bool move) override;

 private:
  CThumbDoc& thumb_;
  int panel_;
  int clientHeight_;
};

// Where the window opens: the remembered rectangle when it was placed before
// (left != right), else its own size at the top right of the work area.
PageRect ThumbnailPlacement(const PageRect& remembered, int width, int height, const PageRect& workArea);

}  // namespace orvx
