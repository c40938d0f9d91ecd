// Copy Window (or Selection) as Bitmap: the document window as it shows,
// trimmed to the screen and, for text and circuit windows, to their drawing
// without the scroll bars and section tabs.
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "circuit/cir_thread.h"
#include "desktop/gui/mdi_view.h"
#include "plots/montecarlo/mc_doc.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/documents/picture_export.h"

namespace orvx {

// The window as it shows, or its selection box; a null image when there is
// nothing to copy. A circuit window's box is in drawing units of its
// current pane; other windows keep theirs in client pixels.
QImage CaptureWindowBitmap(CMDIView& view, bool selectionOnly) {
  WindowCaptureFacts facts;
  facts.client = {0, 0, view.width(), view.height()};
  const QPoint origin = view.mapToGlobal(QPoint(0, 0));
  facts.clientOnScreen = {origin.x(), origin.y()};
  QScreen* screen = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->virtualGeometry() : QRect(origin, view.size());
  facts.virtualScreen = {desktop.left(), desktop.top(), desktop.left() + desktop.width(),
                         desktop.top() + desktop.height()};
  facts.hScrollHeight = facts.vScrollWidth = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  facts.textWindow = view.kind == kKindSpiceText;
  // The circuit view has no meta-object of its own, so the children are
  // told apart by their type, not by the object finder.
  CCirWindowView* circuit = nullptr;
  for (QWidget* child : view.findChildren<QWidget*>())
    if ((circuit = dynamic_cast<CCirWindowView*>(child))) break;
  facts.circuitWindow = view.IsCircuitView() && circuit;
  if (facts.circuitWindow && circuit->Document())
    facts.sections = circuit->Document()->circuit.GetSectionCount();
  const CDoc* doc = view.Document();
  if (selectionOnly && doc && doc->selectionRect.left != -1) {
    const DocRect& r = doc->selectionRect;
    RectI box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
    if (facts.circuitWindow) {
      const int pane = circuit->Model().currentPane;
      const GridPoint a = circuit->Input().DrawingToPane(pane, {box.left, box.top});
      const GridPoint b = circuit->Input().DrawingToPane(pane, {box.right, box.bottom});
      const QPoint at = circuit->mapTo(&view, QPoint(0, 0));
      box = {a.x + at.x(), a.y + at.y(), b.x + at.x() + 1, b.y + at.y() + 1};
    }
    facts.useSelection = true;
    facts.selection = box;
  }
  // A Monte Carlo window showing its statistics takes 2 pixels of its frame
  // on every side and reaches down to the frame's client bottom, so that
  // the fields below the histogram are in the picture.
  const auto* histogram = view.kind == kKindMonteCarlo ? dynamic_cast<const CMCDoc*>(doc) : nullptr;
  if (histogram && histogram->settings.options[0] != 0) {
    QWidget* client = &view;
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        if (frame->widget()) client = frame->widget();
        break;
      }
    facts.widenToFrame = true;
    facts.frameClientBottom = client->mapToGlobal(QPoint(0, client->height())).y();
  }
  RectI area;
  if (WindowCaptureArea(facts, &area) != 0) return {};
  // Painted afresh without the feedback of the mouse, and shown with it
  // again afterwards.
  view.HideHoverForCapture();
  if (facts.circuitWindow) circuit->ClearFeedbackForCapture();
  const QRect taken(area.left, area.top, area.right - area.left, area.bottom - area.top);
  // An area past the view's own edges is taken from the window it sits in.
  QWidget* source = &view;
  QRect from = taken;
  if (!view.rect().contains(taken)) {
    source = view.window();
    from.moveTopLeft(view.mapTo(source, taken.topLeft()));
  }
  const QImage image = source->grab(from).toImage();
  view.update();
  return image;
}

}  // namespace orvx
