/*
 * Draws the newest segment of a curve in the views that show it while a run goes on, then makes
 * the segment's end the start of the next one. The views share one SegmentPixels, which keeps a
 * previous and a current point per panel. The installed test is held in an atomic, so it can be
 * replaced while another thread draws.
 */
#include "plots/view/live_segments.h"

#include <atomic>

namespace orvx {

namespace {
// Curve flag: the curve is drawn while the run goes on.
inline constexpr std::uint32_t kCurvePlottedLive = 0x4;
// Null means no test is installed, and drawing is then allowed.
std::atomic<LivePlottingTest> g_livePlotting{nullptr};
}  // namespace

void SetLivePlottingTest(LivePlottingTest test) { g_livePlotting.store(test); }

void DrawNewSegmentInViews(CAPDoc& doc, std::span<const LiveView> views, int counter, int curve, int branch,
                           bool last, SegmentPixels& pixels) {
  if (curve < 0 || curve >= doc.recordCount) return;
  const PlotWaveform& c = doc.plotRecords[curve];
  const auto* plot2d = dynamic_cast<const CG2DDoc*>(&doc);
  const bool held = plot2d && plot2d->holdFlag.load() != 0;
  const LivePlottingTest live = g_livePlotting.load();
  const bool draws = !doc.noDraw && !held && (!live || live()) && c.plotKind != kPlotPolar &&
                     (c.curveFlags & kCurvePlottedLive) != 0;
  if (draws) {
    for (const LiveView& live : views) {
      if (!live.view || !live.store || live.view->doc != &doc) continue;
      CAPView& view = *live.view;
      const int p = view.panel;
      if (p < 0 || p >= kPlotPanels || c.hidden || c.compactPlot <= 0 || c.pageIndex != view.page) continue;
      live.store->Draw([&](CDrawContext& ctx) {
        CurveSegment segment;
        segment.counter = counter;
        segment.takeLock = 1;
        segment.curve = curve;
        segment.branch = branch;
        segment.x0 = pixels.previous[p][0], segment.y0 = pixels.previous[p][1];
        segment.x1 = pixels.current[p][0], segment.y1 = pixels.current[p][1];
        view.BeginCurveSegment(ctx, segment);
        view.DrawCurveSegment(ctx, segment, last);
        view.EndCurveSegment(ctx, segment);
      });
    }
  }
  // Runs even when nothing was drawn, so after a hold the next segment starts at the latest point
  // and not where drawing stopped.
  for (int p = 0; p < kPlotPanels; ++p) {
    pixels.previous[p][0] = pixels.current[p][0];
    pixels.previous[p][1] = pixels.current[p][1];
  }
}

}  // namespace orvx
