/*
 * Draws the newest piece of a curve into the backing images of its views while a run goes on.
 * DrawNewSegmentInViews picks the views with ViewDrawsLiveCurve, draws through each store's Draw,
 * and then moves the pixel points on for the next segment.
 */
#include "desktop/plot_view/live_segments.h"

#include <atomic>

namespace orvx {

namespace {
// Curve flag: the curve is drawn while the run goes on.
inline constexpr std::uint32_t kCurvePlottedLive = 0x4;
// Atomic, so the test can be installed while run threads read it; null counts as live plotting on.
std::atomic<LivePlottingTest> g_livePlotting{nullptr};
}  // namespace

void SetLivePlottingTest(LivePlottingTest test) { g_livePlotting.store(test); }

bool ViewDrawsLiveCurve(const CAPView& view, int curve) {
  const CAPDoc* doc = view.doc;
  if (!doc || curve < 0 || curve >= doc->recordCount || !doc->plotRecords) return false;
  const PlotWaveform& c = doc->plotRecords[curve];
  const auto* plot2d = dynamic_cast<const CG2DDoc*>(doc);
  const bool held = plot2d && plot2d->holdFlag.load() != 0;
  // Loaded once, so that the null test and the call below use the same pointer.
  const LivePlottingTest live = g_livePlotting.load();
  if (doc->noDraw || held || (live && !live()) || c.plotKind == kPlotPolar ||
      (c.curveFlags & kCurvePlottedLive) == 0)
    return false;
  return view.panel >= 0 && view.panel < kPlotPanels && !c.hidden && c.compactPlot > 0 &&
         c.pageIndex == view.page;
}

void DrawLiveSegment(CDrawContext& ctx, CAPView& view, int counter, int curve, int branch, bool last, int x0,
                     int y0, int x1, int y1) {
  CurveSegment segment;
  segment.counter = counter;
  segment.takeLock = 1;
  segment.curve = curve;
  segment.branch = branch;
  segment.x0 = x0, segment.y0 = y0;
  segment.x1 = x1, segment.y1 = y1;
  view.BeginCurveSegment(ctx, segment);
  view.DrawCurveSegment(ctx, segment, last);
  view.EndCurveSegment(ctx, segment);
}

void DrawNewSegmentInViews(CAPDoc& doc, std::span<const LiveView> views, int counter, int curve, int branch,
                           bool last, SegmentPixels& pixels) {
  if (curve < 0 || curve >= doc.recordCount) return;
  for (const LiveView& live : views) {
    if (!live.view || !live.store || live.view->doc != &doc || !ViewDrawsLiveCurve(*live.view, curve)) continue;
    CAPView& view = *live.view;
    const int p = view.panel;
    live.store->Draw([&](CDrawContext& ctx) {
      DrawLiveSegment(ctx, view, counter, curve, branch, last, pixels.previous[p][0], pixels.previous[p][1],
                      pixels.current[p][0], pixels.current[p][1]);
    });
  }
  // Runs for every panel, even one that no view drew, so the next segment starts where this one
  // ended. An out-of-range curve returns earlier and leaves the points as they were.
  for (int p = 0; p < kPlotPanels; ++p) {
    pixels.previous[p][0] = pixels.current[p][0];
    pixels.previous[p][1] = pixels.current[p][1];
  }
}

}  // namespace orvx
