// The range commands of a plot view on its document's curves: pan by a
// tenth, zoom to a dragged rectangle, drag-pan, and restore the ranges the
// scales were set up with. Each works on the curves of one page and plot
// (compacted plot numbers), honours the axis options that let X and Y
// change, and ends with the curves' caches freed and the plots redrawn;
// with linked X ranges the changed X range goes to the other plots.
#pragma once

#include "core/commands/command_ids.h"
#include "engine/context/analysis_doc.h"
#include "plots/plot2d/page_margins.h"

namespace orvx {

// Pan commands: X toward lower and higher values, Y toward higher and lower.

struct PlotPoint {
  int x = 0, y = 0;
};

// Shifts the axis of the command for every rectangular curve of the
// current curve's page and plot. Returns 1 when a range changed.
int PanAxes(CAPDoc& doc, int currentCurve, int command);

// Zooms the curves of the curve's page and plot to the rectangle between
// two pixel corners of the panel (with clamp the second corner is held in
// the curve's plot rectangle), each axis ordered like its old range; a
// refused range stops that curve. Saves a "Scale" undo step first.
// Returns 1 when a range changed.
int ZoomToRect(CAPDoc& doc, int panel, int curve, PlotPoint corner, PlotPoint other, bool clamp);

// The thumbnail view's side of a drag: the rectangle of the main plot's
// range drawn over the thumbnail, and the move of the main plot's range to
// a new rectangle (the thumbnail's owner provides it).
class ThumbnailRange {
 public:
  virtual ~ThumbnailRange() = default;
  // False when the thumbnail shows no range rectangle.
  virtual bool GetRangeRect(PageRect* rect) = 0;
  // Returns 1 when the main plot's range changed.
  virtual int MoveMainRange(const PageRect& rect, bool move) = 0;
};

// Moves the ranges of the curve's page and plot so that the value under
// `from` comes under `to` (not for charts; never a digital Y). In a
// thumbnail the drag moves the thumbnail's range rectangle instead and the
// main plot takes it (nothing without `thumbnail`). Returns 1 when a range
// changed.
int DragPan(CAPDoc& doc, int panel, int curve, PlotPoint from, PlotPoint to,
            ThumbnailRange* thumbnail = nullptr);

// Every curve whose range, step or bold step differs from its restore copy
// gets the copy back, and the page's plots their equal default heights.
// Returns 1 when anything changed (the views are then invalidated).
int RestoreLimits(CAPDoc& doc, int page);

// After a curve's range changed: with linked X ranges the other plots with
// the same X expression take its X range; a 2D plot in probe mode shows its
// probe values afresh; performance and FFT plots copy their ranges back
// into their rows.
void AfterScaleChange(CAPDoc& doc, int curve);

}  // namespace orvx
