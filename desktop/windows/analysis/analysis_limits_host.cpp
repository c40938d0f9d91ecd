// The desktop's side of the limits dialog service: the dialog made for an
// analysis type, and the one open dialog raised, filled, resized and closed
// for documents, from run threads too.
#include <QPointer>
#include <QThread>
#include <atomic>

#include "core/errors/result_codes.h"
#include "plots/limits/limits_doc.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/analysis_limits_internal.h"
#include "desktop/windows/documents/clipboard_list_dlg.h"
#include "desktop/windows/analysis/dynamic_limits_dlg.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/watch_window.h"

namespace orvx {

using namespace limits_dlg;

// Answers requests about the limits dialog by acting on the one that g_open holds.
// InstallLimitsDialogHost registers the host, and CreateDialog picks the dialog class by analysis
// kind, publishes dialog and document, then initializes and shows it. Requests to raise, fill,
// resize or close go through OnUi, which queues them when they come from another thread. The
// document pointer and the row capacity are atomics, so they can be read without touching a
// widget.
CAnalysisLimitsDlg* MakeLimitsDialog(CAnalysisLimitsDoc& doc, QWidget* parent) {
  switch (doc.analysisKind) {
    case kAnalysisTransient: return new CTransientLimitsDlg(doc, parent);
    case kAnalysisAC: return new CACLimitsDlg(doc, parent);
    case kAnalysisDC: return new CDCLimitsDlg(doc, parent);
    case kAnalysisStability: return new CStabilityLimitsDlg(doc, parent);
    default: return new CAnalysisLimitsDlg(doc, parent);
  }
}

// Null when no dialog is open; the guarded pointer also clears itself when the dialog is
// destroyed.
CAnalysisLimitsDlg* OpenLimitsDialog() { return g_open.data(); }

namespace {

// Runs the work at once in the user-interface thread or when there is no application object, and
// queues it otherwise. Queued work may run after the caller has gone on and the dialog has closed.
// Each piece of work therefore tests g_open itself and captures its arguments by value.
template <typename Work>
void OnUi(Work work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread())
    work();
  else
    QMetaObject::invokeMethod(app, work, Qt::QueuedConnection);
}

class DesktopLimitsDialogHost : public LimitsDialogHost {
 public:
  DesktopLimitsDialogHost(QWidget* desktop, LimitsDialogHost* next) : desktop_(desktop), next_(next) {}
  bool IsUserInterfaceThread() override {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
  }
  bool ShowsDialogs() override { return true; }
  // Posted: the main frame runs the command from its event queue.
  void PostMainCommand(int command) override {
    if (auto* frame = dynamic_cast<CMainFrame*>(desktop_.data())) {
      QPointer<CMainFrame> target(frame);
      // Queued even from the same thread, so the call returns before the command runs. The guarded
      // pointer covers a frame destroyed in the meantime.
      QMetaObject::invokeMethod(
          frame, [target, command] { if (target) target->OnCommand(command); }, Qt::QueuedConnection);
      return;
    }
    if (command == kCmdOpenLimits) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), [] { OpenCurrentLimits(); }, Qt::QueuedConnection);
      return;
    }
    DialogHost().PostMainCommand(command);
  }
  CAnalysisLimitsDoc* OpenDocument() override { return g_openDoc.load(); }
  void RaiseDialog() override {
    OnUi([] {
      if (!g_open) return;
      // Raising a minimized window does not restore it, so it is shown normally first.
      if (g_open->isMinimized()) g_open->showNormal();
      g_open->raise();
      g_open->activateWindow();
    });
  }
  // Makes widgets directly and returns a result, so it has to be called in the user-interface
  // thread. Both globals are set before Initialize, which lets code running inside it find the
  // dialog.
  bool CreateDialog(CAnalysisLimitsDoc& doc) override {
    CAnalysisLimitsDlg* dialog = MakeLimitsDialog(doc, desktop_);
    g_open = dialog;
    g_openDoc.store(&doc);
    dialog->Initialize();
    if (g_open != dialog || dialog->InitFailed()) {
      // A control could not be made (reported): no dialog.
      if (g_open == dialog) {
        // Withdrawn only while g_open still holds this dialog, so a different one put there during
        // Initialize stays published.
        g_open = nullptr;
        g_openDoc.store(nullptr);
      }
      dialog->CloseModeless(false);
      return false;
    }
    dialog->show();
    return true;
  }
  // Documents call these from run threads too: widgets are only touched
  // in the user-interface thread.
  void CloseDialog() override {
    OnUi([] {
      if (g_open) g_open->OnClose();
    });
  }
  void FillDialog(bool keepShowState) override {
    OnUi([keepShowState] {
      if (g_open) g_open->FillLimitsDialog(keepShowState);
    });
  }
  void ResizeDialog() override {
    OnUi([] {
      if (!g_open) return;
      // The dialog gets its size before the cells are laid out in it.
      g_open->FitDialogToRows();
      g_open->LayoutGridCells();
      g_open->update();
    });
  }
  int Capacity() override { return g_capacity.load(); }
  void SetChanged() override {
    OnUi([] {
      if (g_open) g_open->SetChanged();
    });
  }
  void FocusItem(int kind, int index, int column) override {
    OnUi([kind, index, column] {
      if (g_open) g_open->FocusLimitItem(kind, index, column);
    });
  }
  void RunDynamicSettings(CAnalysisLimitsDoc& doc, int mode) override {
    RunDynamicLimitsDialog(doc, mode, desktop_.data());
  }
  // Store and Recall go through the named clipboard list.
  bool StoreLimits(CAnalysisLimitsDoc& doc) override {
    return AddLimitsEntry(g_open ? static_cast<QWidget*>(g_open) : desktop_.data(), doc);
  }
  bool RecallLimits(CAnalysisLimitsDoc& doc) override {
    return RecallLimitsEntry(g_open ? static_cast<QWidget*>(g_open) : desktop_.data(), doc);
  }
  bool RunPSSSettings(CAnalysisLimitsDoc& doc) override {
    CPSSDlg dialog(g_open ? static_cast<QWidget*>(g_open) : desktop_.data(), doc);
    return dialog.DoModal() == kOk;
  }
  // Questions about the circuit are passed on to the next host; without one the answer is no.
  bool CircuitExcludesPSS(CAnalysisLimitsDoc& doc) override { return next_ && next_->CircuitExcludesPSS(doc); }
  bool CircuitHasSavedState(CAnalysisLimitsDoc& doc) override { return next_ && next_->CircuitHasSavedState(doc); }
  CWnd* Window() override { return g_open ? WindowOf(g_open) : nullptr; }

 private:
  QPointer<QWidget> desktop_;
  // Not owned: it has to outlive this host.
  LimitsDialogHost* next_;
};

std::unique_ptr<DesktopLimitsDialogHost> g_host;

}  // namespace

void InstallLimitsDialogHost(QWidget* desktop, LimitsDialogHost* services) {
  g_host = std::make_unique<DesktopLimitsDialogHost>(desktop, services);
  SetLimitsDialogService(g_host.get());
}

// The dialog is closed while the service is still registered, and the service is unregistered
// before the host is destroyed, so the registered pointer does not outlast its object.
void RemoveLimitsDialogHost() {
  if (g_open) g_open->OnClose();
  SetLimitsDialogService(nullptr);
  g_host.reset();
}

}  // namespace orvx
