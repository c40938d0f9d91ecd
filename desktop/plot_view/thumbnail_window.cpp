// The program's one thumbnail window: its view, which copies the main plot
// at every paint and drags or draws the rectangle the main plot shows, and
// the window's opening, placement and closing.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <map>

#include "core/commands/command_ids.h"
#include "engine/context/critical_sections.h"
#include "engine/context/run_flags.h"
#include "desktop/gui/paint_scope.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/view_host.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/view_layout_host.h"

namespace orvx {

namespace {

// Rectangles remembered per plot document when its thumbnail closes.
std::map<const CAPDoc*, PageRect>& RememberedRects() {
  static std::map<const CAPDoc*, PageRect> rects;
  return rects;
}

// The thumbnail's view (kind 8): every paint copies the main plot again,
// so the thumbnail follows its selected curve and new data without being
// told, and frames the part of the data the main window shows.
class CThumbView : public QWidget {
 public:
  explicit CThumbView(ThumbnailWindow& owner) : owner_(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  // Mouse and keys do nothing while a run is in progress, unless paused.
  static bool LockedOut() { return RunFlags().runActive.load() != 0 && RunFlags().runPaused.load() == 0; }

  // A press on the range rectangle drags it (the main plot pans when it is
  // let go); elsewhere it starts a new rectangle the main plot zooms to.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || LockedOut() || !owner_.mainDocument) return;
    setFocus();
    const QPoint point = event->position().toPoint();
    ThumbnailRangeMover mover(owner_.document, 0, height());
    PageRect r;
    const bool onRect = mover.GetRangeRect(&r) && point.x() >= std::min(r.left, r.right) &&
                        point.x() <= std::max(r.left, r.right) && point.y() >= std::min(r.top, r.bottom) &&
                        point.y() <= std::max(r.top, r.bottom);
    drag_ = {true, onRect, point, point, r};
    owner_.document.tracking = 0x200;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!drag_.active) return;
    drag_.to = event->position().toPoint();
    update();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !drag_.active) return;
    drag_.active = false;
    owner_.document.tracking = 0;
    drag_.to = event->position().toPoint();
    const int dx = drag_.to.x() - drag_.from.x(), dy = drag_.to.y() - drag_.from.y();
    ThumbnailRangeMover mover(owner_.document, 0, height());
    // The main plot's ranges change: Undo in its window takes the step back,
    // as after a pan or a zoom there.
    if (owner_.mainDocument && drag_.moving && (dx || dy)) {
      const PageRect& r = drag_.start;
      owner_.mainDocument->SaveScaleUndo("Panning");
      mover.MoveMainRange({r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, true);
    } else if (owner_.mainDocument && !drag_.moving && dx && dy) {
      owner_.mainDocument->SaveScaleUndo("Scale");
      // The lows' pixels first: X at the left, Y at the bottom (each axis
      // keeps its direction when the main range runs the other way).
      const QPoint& a = drag_.from;
      const QPoint& b = drag_.to;
      mover.MoveMainRange({std::min(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.x(), b.x()),
                           std::min(a.y(), b.y())},
                          false);
    }
    update();
  }
  // The pan keys (Ctrl+arrows) pan the main plot.
  void keyPressEvent(QKeyEvent* event) override {
    int command = 0;
    if (event->modifiers() == Qt::ControlModifier) switch (event->key()) {
        case Qt::Key_Left: command = kCmdPanLeft; break;
        case Qt::Key_Right: command = kCmdPanRight; break;
        case Qt::Key_Up:
          command = kCmdParagraphUp;
          break;
        case Qt::Key_Down: command = kCmdPanDown; break;
        default: break;
      }
    if (!command) {
      QWidget::keyPressEvent(event);
      return;
    }
    event->accept();
    CAPDoc* mainDocument = owner_.mainDocument;
    if (LockedOut() || !mainDocument) return;
    PanAxes(*mainDocument, mainDocument->selectedCurve, command);
    update();
  }

  void paintEvent(QPaintEvent*) override {
    CThumbDoc& document = owner_.document;
    CAPDoc* mainDocument = owner_.mainDocument;
    QPainter painter(this);
    CPainterDC device(&painter);
    CDrawContext ctx(&device);
    // (The main view shows page 0 in panel 0 unless the panel grid is on.)
    if (mainDocument) CopyMainPlot(document, *mainDocument, 0, 0);
    CAPView thumbView(&document);
    thumbView.thumbnail = true;
    thumbView.viewKind = kKindThumbnail;
    thumbView.backgroundColour = 0xFFFFFF;
    ctx.FillColor({0, 0, width(), height()}, thumbView.backgroundColour);
    if (document.recordCount <= 0) return;
    thumbView.lineHeight = ctx.GetLineHeight();
    thumbView.widestChar = ctx.GetTextWidth("W");
    thumbView.layoutView.page = {0, 0, width(), height()};
    ViewLayoutHost host(thumbView, ctx);
    thumbView.layoutHost = &host;
    CriticalSectionGuard hold(kCsPlotDrawing);  // the main store may be growing
    if (thumbView.DrawPlots(ctx, -1) == 1) thumbView.DrawPlots(ctx, -1);
    ThumbnailRangeMover mover(document, 0, height());
    PageRect r;
    const bool dragged = drag_.active && drag_.to != drag_.from;
    if (dragged && drag_.moving) {
      const int dx = drag_.to.x() - drag_.from.x(), dy = drag_.to.y() - drag_.from.y();
      r = {drag_.start.left + dx, drag_.start.top + dy, drag_.start.right + dx, drag_.start.bottom + dy};
    } else if (dragged) {
      r = {drag_.from.x(), drag_.from.y(), drag_.to.x(), drag_.to.y()};
    }
    if (mainDocument && (dragged || mover.GetRangeRect(&r))) {
      PenSpec pen;
      pen.colour = document.plotStyle.frameColour;
      BrushSpec hollow;
      hollow.kind = BrushSpec::Hollow;
      const PenSpec oldPen = device.SelectPen(pen);
      const BrushSpec oldBrush = device.SelectBrush(hollow);
      device.Rectangle({std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right) + 1,
                        std::max(r.top, r.bottom) + 1});
      device.SelectPen(oldPen);
      device.SelectBrush(oldBrush);
    }
  }

 private:
  ThumbnailWindow& owner_;
  // The drag in progress: moving the range rectangle (from where it was) or
  // drawing a new one.
  struct Drag {
    bool active = false;
    bool moving = false;
    QPoint from, to;
    PageRect start;
  } drag_;
};

}  // namespace

ThumbnailWindow::ThumbnailWindow(CAPDoc* main, const QRect& workArea, QWidget* parent)
    : CPlotDlg(parent),
      document(main ? main->analysisKind : kAnalysisTransient),
      mainDocument(main),
      workArea_(workArea) {
  setWindowFlag(Qt::Tool);
  setObjectName(QStringLiteral("thumbnail-24100"));
  OnCreate(new CThumbView(*this), &document, kKindThumbnail);
  resize(240, 160);
}

ThumbnailWindow* ThumbnailWindow::Toggle(CAPDoc* mainDocument, const QRect& workArea, QWidget* parent) {
  if (open_) {
    Close();
    return nullptr;
  }
  if (!mainDocument || mainDocument->recordCount <= 0) return nullptr;
  SetRunDataFreeingHook(&ThumbnailWindow::MainDocumentFreeing);
  auto* window = new ThumbnailWindow(mainDocument, workArea, parent);
  open_ = window;
  window->show();
  return window;
}

void ThumbnailWindow::PlaceDialog() {
  const PageRect work{workArea_.left(), workArea_.top(), workArea_.left() + workArea_.width(),
                      workArea_.top() + workArea_.height()};
  // The rectangles are the window's, frame included.
  const QRect frame = frameGeometry();
  const int frameW = frame.width() - width(), frameH = frame.height() - height();
  const PageRect place = ThumbnailPlacement(RememberedRect(mainDocument), frame.width(), frame.height(), work);
  resize(std::max(1, place.right - place.left - frameW), std::max(1, place.bottom - place.top - frameH));
  move(place.left, place.top);
}

void ThumbnailWindow::GetDocData(int redraw, int /*arg*/) {
  if (redraw && View()) View()->update();
}

void ThumbnailWindow::Close() {
  if (open_) open_->CloseDialog();
}

void ThumbnailWindow::CloseDialog() {
  // Cleared first: whatever the closing triggers sees no thumbnail.
  if (open_ == this) open_ = nullptr;
  const QRect g = frameGeometry();
  if (mainDocument) RememberedRects()[mainDocument] = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  DetachMainPlot(document);
  // Not deleted here: closing may run inside the window's own event handler.
  CPlotDlg::CloseDialog();
  // The main window takes over (restored when it was minimised).
  ViewHost().BringMainWindowToFront();
}

PageRect ThumbnailWindow::RememberedRect(const CAPDoc* document) {
  const auto& rects = RememberedRects();
  const auto found = rects.find(document);
  return found == rects.end() ? PageRect{} : found->second;
}

void ThumbnailWindow::Refresh() {
  if (open_ && open_->View()) open_->View()->update();
}

void ThumbnailWindow::MainDocumentFreeing(const CAPDoc* document, bool closing) {
  if (!open_ || open_->mainDocument != document) return;
  DetachMainPlot(open_->document);
  // A document that goes takes its thumbnail with it.
  if (closing) {
    open_->mainDocument = nullptr;
    Close();
  }
}

}  // namespace orvx
