// The newest segment of a curve during a run, drawn in every panel view of
// its document that shows the curve's page. Run threads call it: each view
// is drawn into its backing image under the plot lock, never into the
// window itself.
#pragma once

#include <cstdint>
#include <span>

#include "desktop/plot_view/plot_backing_store.h"
#include "desktop/plot_view/plot_view.h"

namespace orvx {

// Per panel the pixel point drawn last and the newest one (for digital
// traces y holds the state code).
struct SegmentPixels {
  std::int32_t previous[kPlotPanels][2] = {};
  std::int32_t current[kPlotPanels][2] = {};
};

// A panel view and the image its run segments go to.
struct LiveView {
  CAPView* view = nullptr;
  PlotBackingStore* store = nullptr;
};

// Whether the open analysis-limits dialog lets the run draw as it goes
// (the dialog's layer installs its test; without one, always).
using LivePlottingTest = bool (*)();
void SetLivePlottingTest(LivePlottingTest test);

// Whether the view draws the curve's segments while the run goes on: its
// document draws and does not hold its drawing, live plotting is on, the
// curve is plotted live, not polar, visible and on the view's page.
bool ViewDrawsLiveCurve(const CAPView& view, int curve);
// One segment of a curve between two pixel points of the view's panel,
// drawn on the context (the plot lock taken for it).
void DrawLiveSegment(CDrawContext& ctx, CAPView& view, int counter, int curve, int branch, bool last, int x0,
                     int y0, int x1, int y1);

// Draws the segment from each view's previous to its current point (counter:
// the run context's point counter; last: the branch's final point). Nothing
// for a document that does not draw or holds its drawing, while live
// plotting is off, for a polar curve or a curve that is not plotted.
// Afterwards every panel's previous point is its current one.
void DrawNewSegmentInViews(CAPDoc& doc, std::span<const LiveView> views, int counter, int curve, int branch,
                           bool last, SegmentPixels& pixels);

}  // namespace orvx
