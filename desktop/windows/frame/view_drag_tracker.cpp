/*
 * Passes tracker commands from views to the process-wide tracker, with one shared adapter standing
 * between the tracker and the view attached last. An attach command stores the view in the adapter
 * and sends the adapter's address on in its place. As there is a single adapter, attaching a
 * second view redirects the callbacks meant for the first.
 */
#include "desktop/windows/frame/view_drag_tracker.h"

#include <QPointer>
#include <QRect>
#include <type_traits>

#include "desktop/gui/draw_context.h"
#include "desktop/gui/mdi_view.h"
#include "schematic/drag_tracker.h"

namespace orvx {
namespace {

// The views keep their tracked rectangles as RectI, the tracker as Rect:
// both are four 32-bit corners in the same order.
static_assert(sizeof(RectI) == sizeof(Rect) && std::is_standard_layout_v<RectI> &&
              std::is_standard_layout_v<Rect>);

class ViewTrackerAdapter final : public IDragTrackerView {
 public:
  // Cleared by Qt when the view goes, so a track never calls a freed view.
  QPointer<CMDIView> view;

  bool HasWindow() const override { return view != nullptr; }
  void BeginTrack() override {
    if (view && view->isVisible()) view->grabMouse();
  }
  void EndTrack(bool releaseCapture) override {
    if (view && releaseCapture) view->releaseMouse();
  }
  void DrawFeedback(const DragTracker&, const Rect&) override {
    if (view) view->update();
  }
  int PlotObjectType(const void* object, int* subtype) const override {
    *subtype = 0;
    return view ? view->PlotObjectType(object) : 0;
  }
  GridPoint PlotTextOrigin(const void* object) const override {
    if (!view) return {0, 0};
    const QPoint p = view->PlotTextAnchor(object);
    return {p.x(), p.y()};
  }
  void SetPlotTextAngle(void* object, int angle) override {
    if (view) view->SetPlotTextAngle(object, angle);
  }
  int AddDrawnObject(int style, int type, const Rect& r, int plot) override {
    if (!view) return 0;
    // A QRect built from two points counts both corners in: left 0 and right 10 give a width of
    // 11.
    const QRect rect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
    return view->AddDrawnObject(style, type, rect, plot) ? 1 : 0;
  }
};

ViewTrackerAdapter& Adapter() {
  static ViewTrackerAdapter adapter;
  return adapter;
}

}  // namespace

int ForwardViewTrackerCommand(std::intptr_t argument, std::uint32_t word) {
  const std::uint32_t command = word & kTrackCommandMask;
  if (command == kTrackAttachView) {
    Adapter().view = reinterpret_cast<CMDIView*>(argument);
    // The cast to the interface comes before the integer cast, so the number holds the address of
    // the IDragTrackerView part of the adapter.
    argument = reinterpret_cast<std::intptr_t>(static_cast<IDragTrackerView*>(&Adapter()));
  }
  // The tracker is asked with a zero argument and the result is stored here, so a null pointer
  // simply means that the caller wants the return value alone.
  if (command == kTrackGetValue) {
    const int value = DragTrackerCommand(0, word);
    if (argument) *reinterpret_cast<int*>(argument) = value;
    return value;
  }
  return DragTrackerCommand(argument, word);
}

}  // namespace orvx
