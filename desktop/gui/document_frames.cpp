/*
 * Finds the top document by walking the MDI area's stacking order, and derives its view, document
 * and thread from that one frame, so each lookup passes on a null from the step before. The screen
 * queries convert Qt rectangles to ScreenRect values with exclusive right and bottom edges. The
 * two probe functions ask the view host for the pair of coupled frames on every call and keep no
 * state of their own.
 */
#include "desktop/gui/document_frames.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "core/demo/demo_state.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"

namespace orvx {
namespace {

// QRect::right() and bottom() name the last pixel inside, hence the added 1: a screen 1920 wide at
// x 0 has right() 1919 and yields 1920.
ScreenRect FromQt(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

}  // namespace

CMDIFrame* GetTopDocFrame() {
  IViewHost& host = ViewHost();
  QMdiArea* area = host.MainWindowExists() ? host.MdiClient() : nullptr;
  if (!area) return nullptr;
  // StackingOrder lists the topmost window last, so the loop runs backwards to meet the top one
  // first.
  const QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // Subwindows of another class or kind are passed over, even when they lie above the document.
    auto* frame = dynamic_cast<CMDIFrame*>(*it);
    if (frame && (frame->kind == kKindCircuit || frame->kind == kKindSpiceText)) return frame;
  }
  return nullptr;
}

CMDIView* GetTopDocView() {
  CMDIFrame* frame = GetTopDocFrame();
  return frame ? frame->view : nullptr;
}

CThread* GetTopDocThread() {
  CMDIView* view = GetTopDocView();
  CDoc* doc = view ? view->Document() : nullptr;
  return doc ? doc->owner : nullptr;
}

// Only the top document counts: with a text window on top the result is null, even if a circuit
// window lies beneath it.
CDoc* GetTopCircuitDoc() {
  CMDIView* view = GetTopDocView();
  return view && view->kind == kKindCircuit ? view->Document() : nullptr;
}

void RedrawMainWindow() {
  IViewHost& host = ViewHost();
  if (!host.MainWindowExists()) return;
  QMdiArea* area = host.MdiClient();
  if (!area) return;
  // repaint() paints at once, whereas update() would wait for the event loop. The viewport is the
  // widget that an area's contents are drawn on.
  area->viewport()->repaint();
  if (QWidget* main = area->window()) main->repaint();
}

bool GetWorkArea(const QWidget* window, ScreenRect* out) {
  QScreen* screen = nullptr;
  if (window) {
    const QRect r = window->frameGeometry();
    screen = QGuiApplication::screenAt(window->mapToGlobal(QPoint(r.width() / 2, r.height() / 2)));
    // No screen holds the centre point when the window is dragged mostly off the desktop; the
    // widget's own screen is used then.
    if (!screen) screen = window->screen();
  }
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen || !out) return false;
  *out = FromQt(screen->availableGeometry());
  return true;
}

std::vector<MonitorArea> QtMonitorQuery::Monitors() {
  std::vector<MonitorArea> monitors;
  for (QScreen* screen : QGuiApplication::screens())
    monitors.push_back({FromQt(screen->geometry()), FromQt(screen->availableGeometry())});
  return monitors;
}

int MenusDropRightAligned() { return QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0; }

int IsAltDown() {
  const DemoPlayerState& demo = DemoPlayer();
  // The real keyboard is ignored during playback, so a key held by the user cannot disturb it.
  if (demo.running) return demo.altDown ? 1 : 0;
  return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) ? 1 : 0;
}

bool ProbeZOrderPartner(FrameMove* move) {
  CMDIFrame* analysed = nullptr;
  CMDIFrame* plot = nullptr;
  bool plotLeads = false;
  if (!move || !move->window || !ViewHost().ProbePair(&analysed, &plot, &plotLeads)) return false;
  if (!analysed || !plot) return false;
  CMDIFrame* leader = plotLeads ? plot : analysed;
  CMDIFrame* follower = plotLeads ? analysed : plot;
  // Only a move of the follower is changed. With plotLeads set, moving the analysed frame puts it
  // behind the plot, while moving the plot returns false and leaves the record alone.
  if (move->window != follower) return false;
  move->insertAfter = leader;
  follower->stackUnder(leader);
  return true;
}

int ProbeMaximise(CMDIFrame* window, int command) {
  CMDIFrame* analysed = nullptr;
  CMDIFrame* plot = nullptr;
  bool plotLeads = false;
  if (command != kScMaximize || !window || !ViewHost().ProbePair(&analysed, &plot, &plotLeads)) return 0;
  // Maximising the analysed frame is not coupled: 0 leaves that command to the caller.
  if (window != plot || !analysed) return 0;
  analysed->showMaximized();
  plot->showMaximized();
  // The MDI client keeps one child maximised at a time; the other of the
  // pair then covers the client behind it.
  if (!analysed->isMaximized())
    if (QMdiArea* area = analysed->mdiArea()) analysed->setGeometry(area->viewport()->rect());
  return 1;
}

}  // namespace orvx
