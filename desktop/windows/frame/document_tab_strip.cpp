#include "desktop/windows/frame/document_tab_strip.h"

#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QHelpEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "core/sys/global_locks.h"
#include "shell/bars/document_tabs.h"
#include "shell/documents/schematic_run.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/documents/document_window_service.h"

namespace orvx {
namespace {

DocumentTabHost* g_host = nullptr;

CMDIFrame* MainFrameOfDocument(const CDoc* doc) { return doc && doc->view ? doc->view->frame : nullptr; }

// A document saved to a file of its own: the file documents and circuits.
bool IsFileDocument(const CDoc* doc) { return doc && (doc->ioDocument == 1 || doc->kind == kKindCircuit); }

// The analysis shown is this document's: its menu offers no Close or Save.
bool AnalysisShownFor(const CMDIView* view) {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  if (analysis.currentKind < 0 || !analysis.circuitDocument || !view) return false;
  if (auto* host = dynamic_cast<const CCirHostView*>(view); host && host->CircuitDocument())
    return static_cast<const CDoc*>(ExistingSchematicRunDocument(*host->CircuitDocument())) ==
           static_cast<const CDoc*>(analysis.circuitDocument);
  return static_cast<const CDoc*>(analysis.circuitDocument) == view->Document();
}

}  // namespace

DocumentTabHost* TheDocumentTabHost() { return g_host; }
void SetDocumentTabHost(DocumentTabHost* host) { g_host = host; }

DocumentTabStrip::DocumentTabStrip(DocumentTabHost* host, QWidget* parent) : QTabBar(parent), host_(host) {
  setObjectName(QString::number(kDocumentTabStripId));
  setFocusPolicy(Qt::NoFocus);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
  setExpanding(false);
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    if (rebuilding_) return;
    CMDIFrame* frame = FrameOfTab(index);
    if (!frame || !host_) return;
    host_->Area()->setActiveSubWindow(frame);
    if (frame->view) frame->view->setFocus();
  });
}

int DocumentTabStrip::FindTab(const CMDIFrame* frame) const {
  for (int i = 0; i < count(); ++i)
    if (FrameOfTab(i) == frame) return i;
  return -1;
}

CMDIFrame* DocumentTabStrip::FrameOfTab(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  auto* frame = static_cast<CMDIFrame*>(tabData(index).value<void*>());
  // A frame gone before the next refresh took its tab away is no frame.
  if (!host_ || !host_->Area()->subWindowList().contains(frame)) return nullptr;
  return frame;
}

CDoc* DocumentTabStrip::DocumentOfTab(int index) const {
  CMDIFrame* frame = FrameOfTab(index);
  return frame && frame->view ? frame->view->Document() : nullptr;
}

void DocumentTabStrip::AddTab(CMDIFrame* frame) {
  const CDoc* doc = frame->view ? frame->view->Document() : nullptr;
  const DocumentTabSettings& settings = GetDocumentTabSettings();
  const std::string label =
      DocumentTabLabel(doc ? doc->pathName : std::string(), doc ? doc->kind : -1, IsFileDocument(doc),
                       settings.showFullPaths, frame->windowTitle().toStdString());
  const int index = addTab(QString::fromStdString(label));
  setTabData(index, QVariant::fromValue(static_cast<void*>(frame)));
  if (settings.showIcons && !frame->windowIcon().isNull()) setTabIcon(index, frame->windowIcon());
}

void DocumentTabStrip::Rebuild() {
  if (hold || !host_ || !GetDocumentTabSettings().show) return;
  const int before = currentIndex();
  rebuilding_ = true;
  while (count() > 0) removeTab(count() - 1);
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    CMDIFrame* frame = MainFrameOfDocument(doc);
    if (frame && !frame->isHidden() && !doc->view->isHidden()) AddTab(frame);
  }
  const int top = FindTab(dynamic_cast<CMDIFrame*>(host_->Area()->activeSubWindow()));
  if (top >= 0 && top != currentIndex()) setCurrentIndex(top);
  rebuilding_ = false;
  if (count() == 0 && currentIndex() == before && !host_->dirty) return;
  host_->Layout();
  host_->dirty = 0;
}

bool DocumentTabStrip::RemoveStale() {
  if (!GetDocumentTabSettings().show) return false;
  bool removed = false;
  for (int i = count() - 1; i >= 0; --i) {
    CMDIFrame* frame = FrameOfTab(i);
    bool found = false;
    if (frame) {
      sys::GlobalLockGuard hold(sys::GlobalLock::DocumentList);
      for (CDoc* doc = GetOpenDocumentList().head; doc && !found; doc = doc->nextDoc)
        found = MainFrameOfDocument(doc) == frame;
    }
    if (found) continue;
    rebuilding_ = true;
    removeTab(i);
    rebuilding_ = false;
    removed = true;
  }
  if (removed && host_) host_->Layout();
  return removed;
}

void DocumentTabStrip::SelectActive(CMDIView* view) {
  if (!GetDocumentTabSettings().show || !view) return;
  const int index = FindTab(view->frame);
  if (index < 0 || index == currentIndex()) return;
  rebuilding_ = true;
  setCurrentIndex(index);
  rebuilding_ = false;
}

void DocumentTabStrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTabBar::mousePressEvent(event);
    return;
  }
  rightClickTab = tabAt(event->position().toPoint());
  CMDIFrame* frame = FrameOfTab(rightClickTab);
  CDoc* doc = DocumentOfTab(rightClickTab);
  if (!frame || !doc) return;
  QMenu menu(this);
  for (int id :
       DocumentTabMenuCommands(IsFileDocument(doc), AnalysisShownFor(frame->view), ModalDialogCount() > 0)) {
    const QString text = id == kCmdCopyDocumentName ? QStringLiteral("Copy Name To Clipboard")
                                                    : QString::fromStdString(CommandMenuText(id));
    QAction* action = menu.addAction(text);
    action->setData(id);
    action->setObjectName(QString::number(id));
  }
  if (QAction* chosen = menu.exec(event->globalPosition().toPoint()))
    OnCommand(chosen->data().toInt());
  else
    rightClickTab = -1;
}

void DocumentTabStrip::OnCommand(int id) {
  CMDIFrame* frame = FrameOfTab(rightClickTab);
  CDoc* doc = DocumentOfTab(rightClickTab);
  rightClickTab = -1;
  if (!frame || !doc) return;
  if (id == kCmdFileClose) {
    frame->close();
  } else if (id == kCmdFileSave) {
    if (IsFileDocument(doc) && frame->view) frame->view->DispatchCommand(kCmdFileSave);
  } else if (id == kCmdCopyDocumentName) {
    QApplication::clipboard()->setText(QString::fromStdString(doc->pathName));
  }
}

void DocumentTabStrip::mouseDoubleClickEvent(QMouseEvent* event) {
  CMDIFrame* frame = FrameOfTab(currentIndex());
  if (!frame || !host_) {
    QTabBar::mouseDoubleClickEvent(event);
    return;
  }
  if (host_->Area()->activeSubWindow() == frame && frame->isMaximized())
    frame->showNormal();
  else
    frame->showMaximized();
}

bool DocumentTabStrip::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const CDoc* doc = DocumentOfTab(tabAt(help->pos()));
    if (doc)
      QToolTip::showText(help->globalPos(), QString::fromStdString(doc->pathName), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QTabBar::event(event);
}

DocumentTabHost::DocumentTabHost(CMDIClientArea* area)
    : QObject(area), area_(area), viewport_(area->viewport()) {
  area_->installEventFilter(this);
  // The document windows live on the area's viewport: each is watched from
  // the moment it is put there.
  viewport_->installEventFilter(this);
  for (QObject* child : viewport_->children()) child->installEventFilter(this);
  connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    if (strip_ && frame) strip_->SelectActive(frame->view);
  });
}

bool DocumentTabHost::Attach() {
  if (strip_) return false;
  strip_ = new (std::nothrow) DocumentTabStrip(this, area_);
  if (!strip_) return false;
  strip_->show();
  strip_->Rebuild();
  Layout();
  return true;
}

bool DocumentTabHost::Detach() {
  if (!strip_) return false;
  delete strip_;
  strip_ = nullptr;
  area_->SetStripMargins(0, 0);
  return true;
}

void DocumentTabHost::Layout() {
  if (!strip_ || !GetDocumentTabSettings().show) return;
  const bool bottom = GetDocumentTabSettings().pos == kTabsPosBottom;
  const int height = strip_->sizeHint().height();
  const int width = area_->width();
  if (bottom)
    area_->SetStripMargins(0, height);
  else
    area_->SetStripMargins(height, 0);
  strip_->setGeometry(0, bottom ? area_->height() - height : 0, width, height);
  strip_->raise();
}

void DocumentTabHost::RefreshSoon() {
  if (refreshQueued_) return;
  refreshQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    refreshQueued_ = false;
    RefreshDocumentTabs(0);
  });
}

bool DocumentTabHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) Layout();
  if (watched == viewport_) {
    if (event->type() == QEvent::ChildAdded)
      static_cast<QChildEvent*>(event)->child()->installEventFilter(this);
    else if (event->type() == QEvent::ChildRemoved)
      RefreshSoon();
  } else if (qobject_cast<QMdiSubWindow*>(watched)) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowTitleChange || type == QEvent::Show || type == QEvent::Hide) RefreshSoon();
  }
  return QObject::eventFilter(watched, event);
}

void ApplyDocumentTabSettings() {
  DocumentTabHost* host = TheDocumentTabHost();
  if (!host) return;
  const DocumentTabSettings& settings = GetDocumentTabSettings();
  if (host->Attached() != settings.show) {
    if (settings.show)
      host->Attach();
    else
      host->Detach();
  }
  DocumentTabStrip* strip = host->Strip();
  if (!settings.show || !strip) return;
  const bool bottom = settings.pos == kTabsPosBottom;
  const bool buttons = settings.style == kTabsStyleButtons;
  const QTabBar::Shape shape = bottom ? QTabBar::RoundedSouth : QTabBar::RoundedNorth;
  if (strip->shape() != shape || strip->documentMode() != buttons) {
    strip->setShape(shape);
    strip->setDocumentMode(buttons);
    strip->setDrawBase(!buttons);
    strip->Rebuild();
  }
  host->Layout();
}

void RefreshDocumentTabs(int changedOnly) {
  if (QThread::currentThread() != qApp->thread()) return;
  DocumentTabHost* host = TheDocumentTabHost();
  if (!host || !GetDocumentTabSettings().show || !host->Strip()) return;
  const bool removed = host->Strip()->RemoveStale();
  if (!changedOnly || removed) host->Strip()->Rebuild();
}

}  // namespace orvx
