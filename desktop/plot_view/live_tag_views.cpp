// The performance tags' view of the open plot windows: which window shows
// a panel or a curve, the tags' rectangles in its device units and the
// repaints; and the analysis documents' refresh of a tag after an undo or
// an edit.
#include <typeinfo>

#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "desktop/gui/text_measure.h"
#include "plots/performance/live_value_text.h"
#include "desktop/plot_view/plot_annotations.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {
namespace {

PageRect ToPage(const QRect& r) { return {r.left(), r.top(), r.right(), r.bottom()}; }
PageRect ToPage(const RectI& r) { return {r.left, r.top, r.right, r.bottom}; }

// A tag that could not be placed is refreshed before its place is used,
// while the cursors are on.
void RefreshIfInvalid(CAPDoc& doc, PlotGraphicObject& tag) {
  if (tag.invalid && doc.tool == kCmdCursor) UpdateLiveValueText(doc, tag, false, true);
}

class PlotWindowLiveTags : public ILiveTagViews {
 public:
  CMDIView* ViewOfPanel(CAPDoc& doc, int panel) override {
    CPlotViewWnd* w = WindowOfPanel(doc, panel);
    return w;
  }

  int PanelOfCurve(CAPDoc& doc, int curve, int preferred) override {
    if (curve < 0 || curve >= doc.recordCount || !doc.plotRecords) return -1;
    const PlotWaveform& c = doc.plotRecords[curve];
    if (CPlotViewWnd* w = WindowOfPanel(doc, preferred); w && w->view.page == c.pageIndex) return preferred;
    for (CPlotViewWnd* w : PlotViewWindows())
      if (Shows(*w, doc) && w->view.page == c.pageIndex) return w->view.panel;
    return -1;
  }

  PageRect ObjectRect(CMDIView* view, const PlotGraphicObject& tag) override {
    auto* w = dynamic_cast<CPlotViewWnd*>(view);
    return w ? ToPage(w->ObjectDeviceRect(tag)) : PageRect{};
  }

  PageRect MarkerBounds(CMDIView* view, PlotGraphicObject& tag) override {
    auto* w = dynamic_cast<CPlotViewWnd*>(view);
    if (!w || !w->view.doc) return {};
    RefreshIfInvalid(*w->view.doc, tag);
    std::unique_ptr<CDC> dc = CreateScreenDC();
    if (!dc) return ObjectRect(view, tag);
    CDrawContext ctx(dc.get());
    AnnotationContext c;
    c.doc = w->view.doc;
    c.panel = w->view.panel;
    std::vector<RectI> region;
    DrawPlotAnnotation(w->view, ctx, c, tag, AnnotationFormat{}, &region);
    if (region.empty()) return ObjectRect(view, tag);
    RectI all = region.front();
    for (const RectI& r : region) {
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
    return ToPage(all);
  }

  PageRect PlotRect(CMDIView* view, int curve) override {
    auto* w = dynamic_cast<CPlotViewWnd*>(view);
    CAPDoc* doc = w ? w->view.doc : nullptr;
    if (!doc || curve < 0 || curve >= doc->recordCount || !doc->plotRecords) return {};
    const int panel = w->view.panel;
    if (panel < 0 || panel >= kPlotPanels) return {};
    const std::int32_t* r = doc->plotRecords[curve].panelRects[panel];
    return {r[0], r[1], r[2], r[3]};
  }

  void SetObjectPoints(CMDIView* view, PlotGraphicObject& tag, const PageRect& rect, unsigned mask) override {
    // The mapping itself: a tag made by the tools is locked against drags,
    // not against its own refresh.
    if (auto* w = dynamic_cast<CPlotViewWnd*>(view))
      w->DeviceRectToObject(tag, QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)), mask);
  }

  void InvalidateObject(CAPDoc& doc, PlotGraphicObject& tag) override {
    for (CPlotViewWnd* w : PlotViewWindows())
      if (Shows(*w, doc) && w->view.panel == tag.panel) w->update();
  }
  void DrawObject(CAPDoc& doc, PlotGraphicObject& /*tag*/) override { RepaintAll(doc, false); }
  void UpdateViews(CAPDoc& doc) override { RepaintAll(doc, true); }

 private:
  static bool Shows(const CPlotViewWnd& w, const CAPDoc& doc) {
    return w.view.doc == &doc && w.viewKind != kKindThumbnail;
  }
  static CPlotViewWnd* WindowOfPanel(CAPDoc& doc, int panel) {
    if (panel < 0) return nullptr;
    for (CPlotViewWnd* w : PlotViewWindows())
      if (Shows(*w, doc) && w->view.panel == panel) return w;
    return nullptr;
  }
  static void RepaintAll(CAPDoc& doc, bool now) {
    for (CPlotViewWnd* w : PlotViewWindows())
      if (Shows(*w, doc)) now ? w->repaint() : w->update();
  }
};

// The analysis documents refresh a tag after an undo or an edit moved it,
// and all of them when a cursor moves.
class LiveTagRefresh : public IAnalysisViewService {
 public:
  void UpdateLiveValueText(CDoc* document, PlotGraphicObject* object) override {
    auto* doc = dynamic_cast<CAPDoc*>(document);
    if (doc && object) orvx::UpdateLiveValueText(*doc, *object, false, true);
  }
  void UpdateAllLiveValueTexts(CDoc* document, bool drawNow) override {
    if (auto* doc = dynamic_cast<CAPDoc*>(document)) orvx::UpdateAllLiveValueTexts(*doc, drawNow, true);
  }
  // The page a plot window shows (objects pasted into it go there).
  int PlotPage(CMDIView* view) override {
    auto* window = dynamic_cast<CPlotViewWnd*>(view);
    return window ? window->view.page : 0;
  }
};

}  // namespace

PlotGraphicObject* PerformanceTagAt(CPlotViewWnd& window, QPoint point) {
  CAPDoc* doc = window.view.doc;
  std::unique_ptr<CDC> dc = doc ? CreateScreenDC() : nullptr;
  if (!dc) return nullptr;
  CDrawContext ctx(dc.get());
  AnnotationContext c;
  c.doc = doc;
  c.panel = window.view.panel;
  constexpr int kSlack = 2;
  for (CNode* node = doc->graphicObjects.head; node; node = node->next) {
    auto* tag = static_cast<PlotGraphicObject*>(node);
    if (tag->objectKind != kObjPointTag || tag->panel != c.panel || (tag->flags & kObjHidden)) continue;
    RefreshIfInvalid(*doc, *tag);
    std::vector<RectI> region;
    DrawPlotAnnotation(window.view, ctx, c, *tag, AnnotationFormat{}, &region);
    for (const RectI& r : region)
      if (point.x() >= r.left - kSlack && point.x() <= r.right + kSlack && point.y() >= r.top - kSlack &&
          point.y() <= r.bottom + kSlack)
        return tag;
  }
  return nullptr;
}

void InstallLiveTagViews() {
  static PlotWindowLiveTags views;
  static LiveTagRefresh refresh;
  SetLiveTagViews(&views);
  // Only in place of the headless default (a test's own stays).
  if (typeid(Services::AnalysisViews()) == typeid(IAnalysisViewService)) Services::SetAnalysisViews(&refresh);
}

}  // namespace orvx
