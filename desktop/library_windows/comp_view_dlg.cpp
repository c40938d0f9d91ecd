/*
 * Keeps at most one current component preview window, tracked by g_preview, and creates, reuses or
 * closes it on request. The Show functions open it if needed and pass the component to its view; a
 * null component closes it. The window places itself as a child filling part of a dialog or as a
 * tool window beside the main window.
 */
#include "desktop/library_windows/comp_view_dlg.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include "desktop/shape_paint/component_preview.h"

namespace orvx {
namespace {

// Doesn't own the window, which deletes itself on closing; the destructor resets this pointer.
CCompViewDlg* g_preview = nullptr;

QWidget* MainWindow() {
  if (auto* main = qobject_cast<QMainWindow*>(QApplication::activeWindow())) return main;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* main = qobject_cast<QMainWindow*>(w)) return main;
  return nullptr;
}

// The window's own size when no place is asked for.
constexpr int kDefaultWidth = 160;
constexpr int kDefaultHeight = 120;

}  // namespace

CCompViewDlg::CCompViewDlg(QWidget* parent, const QRect* rect) : QDialog(parent) {
  setObjectName(QStringLiteral("CompView"));
  setWindowTitle(QStringLiteral("Component"));
  setAttribute(Qt::WA_DeleteOnClose);
  // Over a dialog's preview area it is part of that dialog: it moves and
  // closes with it. Beside the main window it is a small tool window.
  if (parent && parent != MainWindow())
    setWindowFlags(Qt::Widget);
  else
    setWindowFlags(Qt::Tool);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new CComponentPreview(this);
  layout->addWidget(view_);
  setModal(false);
  // Must follow the window flags, because Place asks isWindow() to choose between parent and
  // screen coordinates.
  Place(rect);
  if (parent) parent->installEventFilter(this);
}

CCompViewDlg::~CCompViewDlg() {
  // The comparison matters when a closed window is destroyed after a new one has opened: the newer
  // pointer must survive.
  if (g_preview == this) g_preview = nullptr;
}

void CCompViewDlg::Place(const QRect* rect) {
  QWidget* parent = parentWidget();
  const bool child = !isWindow();
  // Only an exact match with the parent's rectangle makes the preview follow the parent's later
  // resizing.
  fillsParent_ = rect && parent && child && *rect == parent->rect();
  if (rect) {
    // rect is in the parent's coordinates. A child uses them directly, while a separate window
    // needs screen coordinates.
    const QPoint at = child || !parent ? rect->topLeft() : parent->mapToGlobal(rect->topLeft());
    setGeometry(QRect(at, rect->size()));
    return;
  }
  resize(kDefaultWidth, kDefaultHeight);
  if (!parent) return;
  // The bottom-left corner of the parent's client area, above the main
  // window's status bar when that shows.
  int bottom = parent->rect().bottom();
  if (auto* main = qobject_cast<QMainWindow*>(parent); main && main->statusBar() && main->statusBar()->isVisible())
    bottom -= main->statusBar()->height();
  // For a parent 600 high with a status bar of 20, bottom is 599 - 20 = 579 and the top lands at
  // 459. The lower limit of 0 keeps the top edge inside a short parent.
  const QPoint corner(0, std::max(0, bottom - kDefaultHeight));
  move(child ? corner : parent->mapToGlobal(corner));
}

void CCompViewDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  view_->update();
}

bool CCompViewDlg::eventFilter(QObject* watched, QEvent* event) {
  if (fillsParent_ && watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QDialog::eventFilter(watched, event);
}

CCompViewDlg* ComponentPreviewWindow() { return g_preview; }

void OpenComponentPreview(QWidget* parent, const QRect* rect) {
  // An open preview stays as it is: a new parent or rect has no effect until it is closed.
  if (g_preview) return;
  if (!parent) parent = MainWindow();
  g_preview = new CCompViewDlg(parent, rect);
  g_preview->show();
}

void ShowComponentPreview(const ComponentDef* def, const char* shapeName, const QRect* rect) {
  if (!def) {
    if (g_preview) {
      CCompViewDlg* closing = g_preview;
      // Cleared before close(), because the deletion comes later and a request in between must
      // open a new window instead of reusing the closing one.
      g_preview = nullptr;
      closing->close();
    }
    return;
  }
  OpenComponentPreview(nullptr, rect);
  if (!g_preview) return;
  g_preview->View()->Show(def, shapeName);
  g_preview->update();
}

void ShowComponentPreviewWithShape(const ComponentDef* def, const ComponentShape* shape) {
  if (!def) {
    ShowComponentPreview(nullptr);
    return;
  }
  OpenComponentPreview(nullptr, nullptr);
  if (!g_preview) return;
  g_preview->View()->ShowWithShape(def, shape);
  g_preview->update();
}

}  // namespace orvx
