#include "desktop/gui/mdi_frame.h"

#include <QAction>
#include <QMenu>
#include <QCloseEvent>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"

namespace orvx {

CMDIFrame::CMDIFrame(QWidget* parent) : QMdiSubWindow(parent) {
  // Hidden frames stay (a run hides the other windows); only a close takes
  // a frame away.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAttribute(Qt::WA_OpaquePaintEvent);  // nothing is erased
  // Keys are the program's commands (Ctrl+W shows the watch window or
  // draws wires): the sub-window's own menu keeps its items, without keys.
  if (QMenu* menu = systemMenu())
    for (QAction* action : menu->actions()) action->setShortcut(QKeySequence());
  connect(this, &QMdiSubWindow::aboutToActivate, this, [this] { OnMdiActivate(true); });
  connect(this, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            if ((before & Qt::WindowActive) && !(now & Qt::WindowActive)) OnMdiActivate(false);
          });
}

CMDIFrame::~CMDIFrame() {
  // The sub-window base still signals while it is taken down, after this
  // part of the object is gone.
  disconnect(this, nullptr, this, nullptr);
  if (view && view->frame == this) view->frame = nullptr;
  kind = -1;
  view = nullptr;
}

void CMDIFrame::AttachView(CMDIView* v) {
  view = v;
  if (!v) return;
  v->frame = this;
  if (kind == -1) kind = v->kind;
  setWidget(v);
}

bool CMDIFrame::OnNotify(int code, int buttonCommand) {
  if (code != kTbnDropDown) return false;
  if (!view) return true;
  switch (buttonCommand) {
    case kCmdBufferMenu:
    case kCmdMdlAddMenu:
    case kCmdGoToFlag:
    case kCmdMeasuredValues:
    case kCmdShowGrid:
    case kCmdColor: {
      CMDIView::SetCommandFromToolbar(true);
      ViewHost().OpenDropDown(view, buttonCommand);
      CMDIView::SetCommandFromToolbar(false);
      break;
    }
    case kCmdGraphic:
      CMDIView::SetCommandFromToolbar(true);
      view->ShowShapeMenu();
      CMDIView::SetCommandFromToolbar(false);
      break;
    default:
      break;
  }
  return true;
}

bool CMDIFrame::MayClose() const {
  IViewHost& host = ViewHost();
  return !host.ModelProgramBusy() && !host.PathDelayDialogOpen();
}

void CMDIFrame::ResetDocumentPanels() {
  if (!view) return;
  CDoc* doc = view->Document();
  if (!doc) return;
  doc->activeViewSlot = &doc->view;
  if (doc->flags & kDocPanelGrid) ViewHost().DropPanelLayout(doc);
}

void CMDIFrame::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  ResetDocumentPanels();
  // A window closed goes with its view (and the document the view owns):
  // the area then brings the next window up as this one was shown
  // (maximised when it was), and no hidden window of a closed file stays
  // behind to be found or listed.
  setAttribute(Qt::WA_DeleteOnClose, true);
  QMdiSubWindow::closeEvent(event);
  if (!event->isAccepted())
    setAttribute(Qt::WA_DeleteOnClose, false);
  else
    closed_ = true;
}

bool CMDIFrame::OnQueryEndSession() {
  if (!MayClose()) return true;
  close();
  return true;
}

namespace {

// Pauses a running, unpaused 2D plot's workers for one layout and resumes
// them afterwards.
class LayoutPause {
 public:
  explicit LayoutPause(int kind) {
    IViewHost& host = ViewHost();
    paused_ = kind == kKindPlot2D && host.RunInProgress() && !host.RunPaused() && host.PauseRunThreads();
  }
  ~LayoutPause() {
    if (paused_) ViewHost().ResumeRunThreads();
  }
  LayoutPause(const LayoutPause&) = delete;
  LayoutPause& operator=(const LayoutPause&) = delete;

 private:
  bool paused_ = false;
};

}  // namespace

void CMDIFrame::RecalcLayout() {
  if (inLayout_) return;
  inLayout_ = true;
  IViewHost& host = ViewHost();
  if (kind != kKindMonteCarlo && host.AnalysisPlotCurrent()) host.RepositionControlBars(this, kFramePaneId);
  {
    LayoutPause pause(kind);
    // The frame's layout places the view beside the window's tool bar.
    if (layout())
      layout()->setGeometry(contentsRect());
    else if (widget())
      widget()->setGeometry(contentsRect());
  }
  inLayout_ = false;
}

void CMDIFrame::resizeEvent(QResizeEvent* event) {
  {
    LayoutPause pause(kind);
    QMdiSubWindow::resizeEvent(event);
  }
  ViewHost().RepositionControlBars(this, kFramePaneId);
  if (windowState() == Qt::WindowNoState) normalRect = geometry();
  update();
}

void CMDIFrame::moveEvent(QMoveEvent* event) {
  QMdiSubWindow::moveEvent(event);
  if (windowState() == Qt::WindowNoState) normalRect = geometry();
}

void CMDIFrame::focusInEvent(QFocusEvent* event) {
  QMdiSubWindow::focusInEvent(event);
  if (view) view->setFocus();
}

void CMDIFrame::enterEvent(QEnterEvent* event) {
  IViewHost& host = ViewHost();
  if (!host.RunInProgress() || host.RunPaused()) host.ClearPrompt();
  QMdiSubWindow::enterEvent(event);
}

void CMDIFrame::OnMdiActivate(bool activated) {
  IViewHost& host = ViewHost();
  if (activated) {
    if (host.TabStripLacks(this)) host.RebuildDocumentTabs();
    if (view) host.SelectDocumentTab(view);
    host.UpdateModePane();
  }
  host.UpdateFindDialog();
  if (view && (view->kind == kKindCircuit || view->kind == kKindSpiceText))
    host.CircuitFrameActivation(view, activated);
}

}  // namespace orvx
