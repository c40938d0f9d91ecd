// Redrawing a document's curves in every panel view that shows them. The
// plot window knows its panel views and their windows; it hands them over
// through PanelViewSet, so the drawing here stays headless.
#pragma once

#include <string>
#include <vector>

#include "desktop/plot_view/plot_view.h"

namespace orvx {

class PanelViewSet {
 public:
  virtual ~PanelViewSet() = default;
  // The panel views of the document, in panel order.
  virtual std::vector<CAPView*> PanelViews(const CAPDoc& doc) = 0;
  // A drawing context on the view's window, null when it has none; every
  // context handed out is handed back through ReleaseDrawContext.
  virtual CDrawContext* AcquireDrawContext(CAPView& view) = 0;
  virtual void ReleaseDrawContext(CAPView& view, CDrawContext* ctx) = 0;
  // The context the view holds between the document's begin and end of
  // view drawing; null: one is acquired for the call.
  virtual CDrawContext* HeldDrawContext(CAPView& /*view*/) { return nullptr; }
  // The status-bar prompt, kept across a redraw.
  virtual std::string StatusPrompt() const { return {}; }
  virtual void SetStatusPrompt(const std::string& /*prompt*/) {}
  // The main frame counts the redraws under way.
  virtual void AddDrawing(int /*delta*/) {}
};

// The plot of a curve (-1: every plot) drawn again in every panel view that
// shows the curve's page while the curve is not hidden (-1: every view).
void DrawCurvesInViews(CAPDoc& doc, PanelViewSet& views, int curve);
// The same for the views showing the given page.
void DrawCurveInPageViews(CAPDoc& doc, PanelViewSet& views, int page, int curve);
// The curve labels (with read-outs: their values) of a plot (-1: all) in
// every panel view.
void DrawCurveLabelsInViews(CAPDoc& doc, PanelViewSet& views, int readOuts, int plot);

}  // namespace orvx
