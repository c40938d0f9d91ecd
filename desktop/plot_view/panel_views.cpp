/*
 * Redraws one document's curves and curve labels across its panel views. The two curve entry
 * points differ in the test they hand to RedrawViews, which brackets the whole pass with the
 * drawing count and the saved status prompt. Labels go without that bracket and reuse a context
 * the view already holds.
 */
#include "desktop/plot_view/panel_views.h"

namespace orvx {

namespace {

// Draws `curve`'s plot in every view `shows` accepts, each through a context
// of its own with a transparent background.
template <typename Shows>
void RedrawViews(CAPDoc& doc, PanelViewSet& views, int curve, Shows shows) {
  const std::string prompt = views.StatusPrompt();
  views.AddDrawing(1);
  for (CAPView* view : views.PanelViews(doc)) {
    if (!view || view->doc != &doc || !shows(*view)) continue;
    CDrawContext* ctx = views.AcquireDrawContext(*view);
    if (!ctx) continue;
    // The 0 stands in when the context has no device; it is not handed back, since the restore
    // tests dc again.
    const int oldMode = ctx->dc ? ctx->dc->SetBkMode(kBkTransparent) : 0;
    view->DrawPlots(*ctx, curve);
    if (ctx->dc) ctx->dc->SetBkMode(oldMode);
    views.ReleaseDrawContext(*view, ctx);
  }
  views.AddDrawing(-1);
  views.SetStatusPrompt(prompt);
}

bool ValidCurve(const CAPDoc& doc, int curve) { return curve >= 0 && curve < doc.recordCount; }

}  // namespace

void DrawCurvesInViews(CAPDoc& doc, PanelViewSet& views, int curve) {
  if (curve != -1 && !ValidCurve(doc, curve)) return;
  RedrawViews(doc, views, curve, [&](const CAPView& view) {
    // Must return before plotRecords is indexed, as -1 is no valid index.
    if (curve == -1) return true;
    const PlotWaveform& c = doc.plotRecords[curve];
    return !c.hidden && c.pageIndex == view.page;
  });
}

void DrawCurveInPageViews(CAPDoc& doc, PanelViewSet& views, int page, int curve) {
  if (curve != -1 && !ValidCurve(doc, curve)) return;
  RedrawViews(doc, views, curve, [&](const CAPView& view) { return view.page == page; });
}

void DrawCurveLabelsInViews(CAPDoc& doc, PanelViewSet& views, int readOuts, int plot) {
  for (CAPView* view : views.PanelViews(doc)) {
    if (!view || view->doc != &doc) continue;
    CDrawContext* held = views.HeldDrawContext(*view);
    // Just the context acquired here is released; a held one stays with its holder.
    CDrawContext* ctx = held ? held : views.AcquireDrawContext(*view);
    if (!ctx) continue;
    if (ctx->dc) view->DrawCurveLabels(*ctx, readOuts, plot);
    if (!held) views.ReleaseDrawContext(*view, ctx);
  }
}

}  // namespace orvx
