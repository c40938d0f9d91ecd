/*
 * Finds the document frame in use and shows, places or activates frames in the MDI area. Lookups
 * combine the open document list, read under its lock, with the area's stacking order; nothing is
 * cached between calls. ShowWindowMapped lets MapShowCommand alter a command for a minimised
 * application and then calls the matching Qt method. The CMDIView methods build on these helpers,
 * turning a stored placement or the probe-mode rules into a geometry and a show command.
 */
#include "desktop/gui/window_management.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QThread>
#include <algorithm>
#include <vector>

#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "core/sys/global_locks.h"

namespace orvx {
namespace {

// Null while there is no main window, so each user of the area tests the result first.
QMdiArea* Client() { return ViewHost().MainWindowExists() ? ViewHost().MdiClient() : nullptr; }

bool Minimised() { return ViewHost().ApplicationMinimised(); }

// Frames of the single views of the open documents.
std::vector<CMDIFrame*> DocumentFrames() {
  std::vector<CMDIFrame*> frames;
  // The lock covers the walk and is released on return. The vector holds borrowed pointers: use it
  // at once, don't store it.
  sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->view && doc->view->frame) frames.push_back(doc->view->frame);
  return frames;
}

// Compares addresses only, so any widget may be passed. A true result is what makes the
// static_cast in ViewUnderPoint valid.
bool IsDocumentFrame(const QWidget* window) {
  if (!window) return false;
  for (CMDIFrame* frame : DocumentFrames())
    if (frame == window) return true;
  return false;
}

// The MDI children from the top of the z-order down.
QList<QMdiSubWindow*> TopDown(QMdiArea* area) {
  // Qt lists the stacking order from the bottom up, hence the reversal.
  QList<QMdiSubWindow*> list = area->subWindowList(QMdiArea::StackingOrder);
  std::reverse(list.begin(), list.end());
  return list;
}

// Brings a frame to the state in which its geometry can be set. With the application minimised, a
// minimised or maximised frame gets kSwRestore mapped to kSwMinimize, and a normal one is
// minimised outright.
void RestoreStep(CMDIFrame* frame) {
  if (frame->isMinimized() || frame->isMaximized())
    ShowWindowMapped(frame, kSwRestore);
  else if (Minimised())
    ShowWindowMapped(frame, kSwMinimize);
}

void Activate(CMDIFrame* frame) {
  frame->raise();
  if (QMdiArea* area = Client()) area->setActiveSubWindow(frame);
}

}  // namespace

// Commands without a case pass through unchanged even when minimised is set. Minimised,
// kSwShowMaximized (3) becomes kSwShowMinNoActive (7) and kSwRestore (9) becomes kSwMinimize (6),
// while kSwHide stays 0.
int MapShowCommand(int showCommand, bool minimised) {
  if (!minimised) return showCommand;
  switch (showCommand) {
    case kSwShowNormal:
    case kSwShowMaximized:
    case kSwShow:
      return kSwShowMinNoActive;
    case kSwRestore:
    case kSwForceMinimize:
      return kSwMinimize;
    default:
      return showCommand;
  }
}

// The size is cut first, so that the upper bound of each clamp can't fall below the lower one,
// which std::clamp requires. In a client of 800 x 600 at the origin, a 200 x 100 rectangle at
// (700, -20) moves to (600, 0); one 1000 wide shrinks to 800 and starts at 0.
QRect FitRectToClient(const QRect& rect, const QRect& client) {
  if (client.isEmpty()) return rect;
  int w = std::min(rect.width(), client.width());
  int h = std::min(rect.height(), client.height());
  int x = std::clamp(rect.left(), client.left(), client.left() + client.width() - w);
  int y = std::clamp(rect.top(), client.top(), client.top() + client.height() - h);
  return QRect(x, y, w, h);
}

QRect UpperRightQuarter(const QRect& client) {
  const int halfW = client.width() / 2, halfH = client.height() / 2;
  return QRect(client.left() + halfW, client.top(), halfW, halfH);
}

// Outside probe mode a child must pass three tests: it is a CMDIFrame, it isn't explicitly hidden,
// and an open document's view still owns it. isHidden is used rather than isVisible, so a frame
// still counts when merely its parent isn't showing.
CMDIFrame* GetTopMDIFrame() {
  QMdiArea* area = Client();
  if (!area) return nullptr;
  if (ViewHost().ProbeMode()) return dynamic_cast<CMDIFrame*>(area->activeSubWindow());
  const std::vector<CMDIFrame*> frames = DocumentFrames();
  for (QMdiSubWindow* child : TopDown(area)) {
    auto* frame = dynamic_cast<CMDIFrame*>(child);
    // A closed window may stay listed until it is deleted: it is no
    // longer the window the commands act on.
    if (frame && !frame->isHidden() && std::find(frames.begin(), frames.end(), frame) != frames.end())
      return frame;
  }
  return nullptr;
}

// For a document flagged as a panel grid the host's active panel view takes precedence; with no
// active panel the frame's own view is returned.
CMDIView* GetActiveView() {
  CMDIFrame* top = GetTopMDIFrame();
  if (!top || !top->view) return nullptr;
  CDoc* doc = top->view->Document();
  if (doc && (doc->flags & kDocPanelGrid))
    if (CMDIView* panel = ViewHost().ActivePanelView(doc)) return panel;
  return top->view;
}

CDoc* GetActiveDoc() {
  CMDIView* view = GetActiveView();
  return view ? view->Document() : nullptr;
}

// A null window finds nothing, because DocumentFrames leaves out null frames.
CMDIFrame* FindFrameByHandle(const QWidget* window) {
  for (CMDIFrame* frame : DocumentFrames())
    if (frame == window) return frame;
  return nullptr;
}

CMDIView* ViewUnderPoint(QWidget* mainWindow, QPoint point) {
  QMdiArea* area = Client();
  if (!area || !mainWindow) return nullptr;
  for (QMdiSubWindow* child : TopDown(area)) {
    if (!IsDocumentFrame(child) || !child->isVisible()) continue;
    // The frame's rectangle is moved into mainWindow's coordinates to match the point. mapTo
    // requires mainWindow to be an ancestor of the frame.
    const QRect r(child->mapTo(mainWindow, QPoint(0, 0)), child->size());
    if (r.contains(point)) return static_cast<CMDIFrame*>(child)->view;
  }
  return nullptr;
}

void FocusActiveView() {
  if (CMDIView* view = GetActiveView()) view->setFocus();
}

// Closes whichever window is passed as long as a main window exists; the two are not compared.
void CloseWindowIfMain(QWidget* window) {
  if (window && ViewHost().MainWindowExists()) window->close();
}

bool ShowWindowMapped(CMDIFrame* frame, int showCommand) {
  if (!frame) return false;
  // Read before the switch, since the calls below change it.
  const bool wasVisible = frame->isVisible();
  switch (MapShowCommand(showCommand, Minimised())) {
    case kSwHide:
      frame->hide();
      break;
    case kSwShowMaximized:
      frame->showMaximized();
      break;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
    case kSwForceMinimize:
      frame->showMinimized();
      break;
    case kSwShowNa:
    case kSwShow:
      frame->show();
      break;
    // Takes show-normal, restore, show-no-activate and show-default. An empty normalRect means no
    // place is known, and the geometry Qt chose stays.
    default: {
      const QRect normal = frame->normalRect;  // the show step's own move events overwrite it
      frame->showNormal();
      if (!normal.isEmpty()) frame->setGeometry(normal);
      break;
    }
  }
  return wasVisible;
}

void FillMDIClient(CMDIFrame* frame) {
  QMdiArea* area = Client();
  if (!frame || !area) return;
  // The state is changed before the geometry, so that the rectangle is not applied to a frame that
  // is still maximised or minimised.
  RestoreStep(frame);
  frame->setGeometry(area->viewport()->rect());
}

void PlaceInUpperRightQuarter(CMDIFrame* frame) {
  QMdiArea* area = Client();
  if (!frame || !area) return;
  RestoreStep(frame);
  frame->setGeometry(UpperRightQuarter(area->viewport()->rect()));
}

WindowPlacement FramePlacement(const CMDIFrame* frame) {
  WindowPlacement p;
  if (!frame) return p;
  p.length = kWindowPlacementLength;
  p.showCmd = frame->isMaximized()   ? kSwShowMaximized
              : frame->isMinimized() ? kSwShowMinimized
                                     : kSwShowNormal;
  if (frame->isMinimized()) p.flags = kWpfSetMinPosition;
  // A frame with no recorded normal place reports its current geometry instead.
  const QRect n = frame->normalRect.isEmpty() ? frame->geometry() : frame->normalRect;
  p.left = n.left();
  p.top = n.top();
  // The record's right and bottom edges are exclusive, whereas QRect::right() is left + width - 1.
  // A frame at x 10, 300 wide, stores 310 and not 309.
  p.right = n.left() + n.width();
  p.bottom = n.top() + n.height();
  return p;
}

// ---- the view's services

void CMDIView::GetFramePlacement(WindowPlacement* placement) const {
  if (!frame || !placement) return;
  // While another frame is maximised on top, the caller receives that frame's record instead of
  // this one's.
  CMDIFrame* top = GetTopMDIFrame();
  *placement = (top && top != frame && top->isMaximized()) ? FramePlacement(top) : FramePlacement(frame);
}

// Writes back into the caller's record: fitted edges, the minimised position and possibly showCmd.
// A null record or one of length 0 falls back to ShowAndLayoutFrame, the one path that uses
// maximise.
void CMDIView::RestoreFramePlacement(WindowPlacement* placement, int bringToTop, int maximise) {
  if (!frame || Minimised()) return;
  const bool wasVisible = frame->isVisible();
  if (placement && placement->length != 0) {
    QMdiArea* area = Client();
    // Without an area the client is an empty rectangle, and FitRectToClient then leaves every
    // rectangle as it is.
    const QRect client = area ? area->viewport()->rect() : QRect();
    // A maximised window fills the area whatever its normal place: that
    // place is kept as stored, so a file opened and saved again keeps it
    // even when the area is smaller while the window is first placed.
    const bool maximised = placement->showCmd == kSwShowMaximized;
    if (placement->left != placement->right && !maximised) {
      const QRect fitted =
          FitRectToClient(QRect(placement->left, placement->top, placement->right - placement->left,
                                placement->bottom - placement->top),
                          client);
      placement->left = fitted.left();
      placement->top = fitted.top();
      placement->right = fitted.left() + fitted.width();
      placement->bottom = fitted.top() + fitted.height();
    }
    // The minimised position is fitted as a 10 x 10 square, so at least that much stays inside: in
    // a client 800 wide, minX 900 becomes 790.
    const QRect minRect = FitRectToClient(QRect(placement->minX, placement->minY, 10, 10), client);
    placement->minX = minRect.left();
    placement->minY = minRect.top();
    // This flag overrides the stored showCmd. Since showCmd is rewritten too, the show step
    // further down also maximises.
    if (placement->flags & kWpfRestoreToMaximized) {
      placement->showCmd = kSwShowMaximized;
      ShowWindowMapped(frame, kSwShowMaximized);
      placement->maxX = 0;
      placement->maxY = 0;
    }
    if (bringToTop) frame->raise();
    // Set before the show because ShowWindowMapped takes a normal window's geometry from here. The
    // edges are exclusive, so left 10 and right 310 give a width of 300.
    frame->normalRect = QRect(placement->left, placement->top, placement->right - placement->left,
                              placement->bottom - placement->top);
    ShowWindowMapped(frame, static_cast<int>(placement->showCmd));
    if (bringToTop) Activate(frame);
  } else {
    ShowAndLayoutFrame(bringToTop, maximise);
  }
  if (!wasVisible && frame && frame->isVisible()) ViewHost().RebuildDocumentTabs();
}

namespace {

// In probe mode frames of these kinds keep their own geometry instead of filling the client area.
bool ExemptFromProbeFill(int kind) {
  return kind == kKindPlot3D || kind == kKindPerformance || kind == kKindFFT;
}

// The show and layout steps after the probe-mode branch.
int LayoutShown(CMDIView* view, int bringToTop, int maximise) {
  CMDIFrame* frame = view->frame;
  IViewHost& host = ViewHost();
  QMdiArea* area = Client();
  host.UpdateMainWindow();
  // Painting of the area is held back during the show, so its intermediate states are not drawn.
  // Updates must be turned on again afterwards or the area stays unpainted.
  if (area) area->setUpdatesEnabled(false);
  const int result = ShowWindowMapped(frame, maximise ? kSwShowMaximized : kSwShowNormal) ? 1 : 0;
  if (area) area->setUpdatesEnabled(true);
  if (bringToTop) Activate(frame);
  frame->update();
  view->update();
  host.InvalidateMainWindow();
  host.RebuildDocumentTabs();
  return result;
}

}  // namespace

// Returns 0 when nothing was done, 3 for the probe-mode path, and otherwise 1 or 0 for whether the
// frame was visible before. A 0 therefore doesn't prove that nothing was shown.
int CMDIView::ShowAndLayoutFrame(int bringToTop, int maximise) {
  if (!frame || Minimised()) return 0;
  if (ViewHost().ProbeMode()) {
    if (ExemptFromProbeFill(kind)) {
      if (bringToTop) Activate(frame);
    } else {
      FillMDIClient(frame);
    }
    ShowWindowMapped(frame, kSwShowNormal);
    return 3;
  }
  return LayoutShown(this, bringToTop, maximise);
}

int CMDIView::ShowNewFrame() {
  if (!frame || Minimised()) return 0;
  bool anyMaximised = false, anyOther = false;
  for (CMDIFrame* other : DocumentFrames()) {
    if (other == frame || !other->view || !other->view->isVisible()) continue;
    anyOther = true;
    anyMaximised = anyMaximised || other->isMaximized();
  }
  // A new frame opens maximised when it is the sole visible one or when another visible one is
  // maximised. Beside a single normal window it opens normal.
  const int maximise = anyMaximised || !anyOther;
  if (ViewHost().ProbeMode()) {
    if (ExemptFromProbeFill(kind))
      Activate(frame);
    else
      FillMDIClient(frame);
    ShowWindowMapped(frame, kSwShowNormal);
    return 3;
  }
  return LayoutShown(this, 1, maximise);
}

void CMDIView::MaximizeFrame() {
  WindowPlacement placement;
  GetFramePlacement(&placement);
  // Only showCmd changes, so the normal place in the record skips the fitting step and is kept for
  // a later restore.
  placement.showCmd = kSwShowMaximized;
  RestoreFramePlacement(&placement, 1, 1);
}

void CMDIView::ShowFrame(CMDIView* view, int showCommand) {
  if (view && view->frame) ShowWindowMapped(view->frame, showCommand);
}

void CMDIView::ActivateFrame() {
  if (QThread::currentThread() != thread()) {
    // postEvent may be called from any thread and takes ownership of the event, so it must be
    // heap-allocated and not deleted here.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + kMsgActivateFrame)));
    return;
  }
  IViewHost& host = ViewHost();
  if (!Minimised()) host.BringMainWindowToFront();
  if (frame) {
    if (Minimised()) {
      frame->showMinimized();
    } else {
      frame->raise();
      if (frame->isMinimized()) {
        ShowWindowMapped(frame, kSwRestore);
        // The mapped restore may leave the frame minimised; this second call bypasses the mapping.
        if (frame->isMinimized()) frame->showNormal();
      }
    }
  }
  if (!Minimised() && frame)
    if (QMdiArea* area = Client()) area->setActiveSubWindow(frame);
}

bool CMDIView::IsCoveredByMaximized() const {
  if (fixedSize || !frame) return false;
  CMDIFrame* top = GetTopMDIFrame();
  if (!top) return false;
  CDoc* doc = Document();
  // A panel inside a grid can differ from its frame's own view, so the last test could report it
  // as covered by the very frame that holds it.
  if (doc && (doc->flags & kDocPanelGrid) && ViewHost().IsPanelViewOf(doc, this)) return false;
  return top->isMaximized() && top->view != this;
}

// 0 stands for no control: a null window, the view itself, or a controlId property that is absent
// or not a number.
int CMDIView::ControlIdOf(const QWidget* window, const CMDIView* view) {
  if (!window || window == view) return 0;
  bool ok = false;
  const int id = window->property("controlId").toInt(&ok);
  return ok ? id : 0;
}

}  // namespace orvx
