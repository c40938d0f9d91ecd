/*
 * Hosts a plot view, its document and an optional tool bar in a modeless dialog. HostView and
 * BindDocument, or OnCreate which calls both, attach the parts, OnInitDialog then places the
 * window, and CloseDialog stores its rectangle and lets go of the pointers. While open, a dialog
 * may hold the shared analysis type at AC, and a count shared by the dialogs decides when it is
 * given back. Commands from the bar reach the plot window found by HostedPlotWindow, which yields
 * null once the dialog has closed.
 */
#include "desktop/plot_view/plot_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "core/resources/command_strings.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "expr/analysis_type.h"
#include "plots/device_plot/device_plot_setup.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {

// Replaces whatever tool the document had: these three view kinds start with selection, the others
// with the cursor.
void BindHostedPlotDocument(CAPDoc& document, int viewKind) {
  document.flags |= kDocSelectableObjects;
  const bool selects = viewKind == kKindThumbnail || viewKind == kKindFilterDesigner || viewKind == kKindAttributePlot;
  document.tool = selects ? kCmdSelect : kCmdCursor;
}

// rectStore is kept and written again on closing, so it must outlive the dialog. Null means that
// no position is remembered.
CPlotDlg::CPlotDlg(QWidget* parent, RectI* rectStore) : CDialog2(static_cast<RectI*>(nullptr)), rectStore_(rectStore) {
  if (parent) setParent(parent, Qt::Dialog);
  setModal(false);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
}

CPlotDlg::~CPlotDlg() {
  // Covers a dialog destroyed without CloseDialog. After CloseDialog the hold is already cleared
  // and this does nothing.
  ReleaseAnalysisType();
  view_ = nullptr;
  document_ = nullptr;
}

bool CPlotDlg::OnCreate(QWidget* view, CAPDoc* document, int viewKind, QWidget* bar) {
  if (!view || !document) return false;
  HostView(view, viewKind, bar);
  // Must follow HostView, which sets the viewKind_ that BindDocument uses to choose the starting
  // tool.
  BindDocument(document);
  if (auto* window = dynamic_cast<CPlotViewWnd*>(view)) {
    window->viewKind = viewKind;
    window->hosted = true;
  }
  return true;
}

// Takes the view as a child, so Qt deletes it with the dialog. Both view and bar may be null;
// without a view a stretch fills the space below the bar.
void CPlotDlg::HostView(QWidget* view, int viewKind, QWidget* bar) {
  view_ = view;
  viewKind_ = viewKind;
  // A run's expressions read the type, and an analysis that is current
  // keeps its own: only then is the type taken.
  if (viewKind != kKindThumbnail && !holdsAnalysisType_ && CurrentAnalysis().currentKind < 0 &&
      RunFlags().runActive.load() == 0) {
    // Marks this dialog's own hold, so it is counted once even if HostView runs again.
    holdsAnalysisType_ = true;
    ++analysisTypeHolders_;
    SetCurrentAnalysisType(kAnalysisAC);
  }
  bar_ = bar;
  if (bar) layout_->addWidget(bar);
  if (!view) {
    layout_->addStretch(1);
    return;
  }
  view->setParent(this);
  view->setObjectName(QString::number(kPlotDialogView));
  view->setFocusPolicy(Qt::StrongFocus);
  layout_->addWidget(view, 1);
  setFocusProxy(view);
}

void CPlotDlg::BindDocument(CAPDoc* document) {
  document_ = document;
  if (document) BindHostedPlotDocument(*document, viewKind_);
}

void CPlotDlg::PlaceDialog() {
  QWidget* parent = parentWidget();
  QScreen* screen = parent && parent->screen() ? parent->screen() : this->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
  // QRect::right() and bottom() name the last pixel inside, while PixelRect edges lie one past it:
  // a screen 1920 wide from 0 has right() 1919 and becomes 1920.
  const PixelRect work{a.left(), a.top(), a.right() + 1, a.bottom() + 1};
  // The placed rectangles are the window's, frame included.
  const int frameW = frameGeometry().width() - geometry().width();
  const int frameH = frameGeometry().height() - geometry().height();
  auto moveTo = [&](const PixelRect& r) {
    move(r.left, r.top);
    // move() places the frame but resize() sets the area inside it, so the frame's share is
    // subtracted, with at least one pixel left.
    resize(std::max(1, r.Width() - frameW), std::max(1, r.Height() - frameH));
  };
  if (parent) {
    const QRect p = parent->frameGeometry();
    PixelRect stored;
    // A stored rectangle without width or height counts as none, and PlacePlotDialog gets null.
    const bool kept = rectStore_ && rectStore_->right - rectStore_->left > 0 && rectStore_->bottom - rectStore_->top > 0;
    if (kept) stored = {rectStore_->left, rectStore_->top, rectStore_->right, rectStore_->bottom};
    moveTo(PlacePlotDialog({p.left(), p.top(), p.right() + 1, p.bottom() + 1}, work, kept ? &stored : nullptr));
    return;
  }
  // Without a parent the dialog is only kept inside the work area, by its
  // bottom and right edges; its top-left corner stays.
  const QRect f = frameGeometry();
  PixelRect r{f.left(), f.top(), f.right() + 1, f.bottom() + 1};
  // This shrinks the dialog rather than shifting it: with a work area ending at 1040, a dialog
  // from 700 to 1100 keeps its top and ends at 1040.
  const bool changed = r.bottom > work.bottom || r.right > work.right;
  r.bottom = std::min(r.bottom, work.bottom);
  r.right = std::min(r.right, work.right);
  if (changed) moveTo(r);
}

bool CPlotDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  PlaceDialog();
  GetDocData(1, 0);
  if (view_) view_->setFocus();
  // By the MFC convention, false says that the focus has already been set, here to the view.
  return false;
}

// Can be called repeatedly; the flag lets one hold be released once. With two dialogs holding,
// closing the first lowers the count to 1 and leaves the type alone, and closing the second may
// reset it. The count falls even when an analysis has taken over the type.
void CPlotDlg::ReleaseAnalysisType() {
  if (!holdsAnalysisType_) return;
  holdsAnalysisType_ = false;
  // Given back unless an analysis has taken it over since.
  if (--analysisTypeHolders_ == 0 && CurrentAnalysis().currentKind < 0 && RunFlags().runActive.load() == 0 &&
      CurrentAnalysisType() == kAnalysisAC)
    SetCurrentAnalysisType(kAnalysisKindNone);
}

void CPlotDlg::CloseDialog() {
  ReleaseAnalysisType();
  // The rectangle is read before CloseModeless, while the window still has its geometry. Batch
  // runs leave the stored one unchanged.
  if (!GetRunHost().BatchRun() && rectStore_) {
    const QRect f = frameGeometry();
    *rectStore_ = {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
  }
  view_ = nullptr;
  document_ = nullptr;
  CloseModeless(false);
}

bool CPlotDlg::OnCommand(int id) {
  if (id == kCmdClosePlotDialog) {
    CloseDialog();
    return true;
  }
  return CDialog2::OnCommand(id);
}

// The view may be the plot window itself or a container around it; in a container the first match
// among its descendants is used.
CPlotViewWnd* CPlotDlg::HostedPlotWindow() const {
  if (!view_) return nullptr;
  if (auto* window = dynamic_cast<CPlotViewWnd*>(view_)) return window;
  for (QWidget* child : view_->findChildren<QWidget*>())
    if (auto* window = dynamic_cast<CPlotViewWnd*>(child)) return window;
  return nullptr;
}

// Opens the shape menu below the graphics button and passes the chosen command to the plot window.
// The result is true in every case, also for buttons it does not handle.
bool CPlotDlg::OnNotify(int buttonId, QWidget* button) {
  CPlotViewWnd* window = HostedPlotWindow();
  if (buttonId != kCmdGraphic || !window || !button) return true;
  QMenu menu(button);
  menu.setObjectName("graphicsMenu");
  static const int kShapes[] = {kCmdLine,     kCmdLine + 1,    kCmdLine + 2,      kCmdLine + 3,
                                kCmdLine + 4, kCmdLine + 5,    kCmdLine + 6,      kCmdBothBrk,
                                kCmdPie,      kCmdPictureTool, kCmdPolyClosedTool};
  for (const int shape : kShapes) {
    if (!IsShapeTool(shape)) continue;
    // The menu's text, else the prompt's tool tip (as the view's own menu
    // names commands).
    std::string text = commandText ? commandText(shape) : std::string(CommandMenuString(shape));
    if (text.empty() && window->stringText) {
      const std::string prompt = window->stringText(shape);
      const std::size_t tip = prompt.rfind('\n');
      // The tip follows the last line break of the prompt: "Draws a line\nLine" gives "Line", and
      // a prompt without a break is used whole.
      text = tip == std::string::npos ? prompt : prompt.substr(tip + 1);
    }
    if (text.empty()) continue;
    QAction* action = menu.addAction(QString::fromStdString(text));
    action->setData(shape);
    action->setCheckable(true);
    action->setChecked(window->view.doc && window->view.doc->tool == shape);
  }
  if (menu.isEmpty()) return true;
  QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
  // The view may have gone while the menu was open.
  if (!chosen || HostedPlotWindow() != window) return true;
  window->OnCommand(chosen->data().toInt());
  UpdateToolBar();
  window->update();
  return true;
}

void CPlotDlg::UpdateToolBar() {
  CPlotViewWnd* window = HostedPlotWindow();
  if (!window || !bar_ || bar_->isHidden()) return;
  for (QToolButton* button : bar_->findChildren<QToolButton*>()) {
    bool isCommand = false;
    // A button carries its command number as its object name; buttons with other names are left
    // alone.
    const int id = button->objectName().toInt(&isCommand);
    if (!isCommand || button->isHidden()) continue;
    CmdUIState state;
    state.id = id;
    if (window->UpdateAnalysisCommand(state)) {
      button->setEnabled(state.enabled);
      if (button->isCheckable()) button->setChecked(state.checked);
    } else {
      // The view takes every other command of its bar.
      button->setEnabled(true);
    }
  }
}

void CPlotDlg::closeEvent(QCloseEvent* event) {
  // Ignoring the event stops Qt from closing the window itself, so closing goes through
  // CloseDialog, which stores the rectangle and releases the analysis type.
  event->ignore();
  CloseDialog();
}

void CPlotDlg::keyPressEvent(QKeyEvent* event) {
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
    OnCancel();
    return;
  }
  if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    OnOK();
    return;
  }
  CDialog2::keyPressEvent(event);
}

}  // namespace orvx
