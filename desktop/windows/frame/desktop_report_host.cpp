#include "desktop/windows/frame/desktop_report_host.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QThread>
#include <functional>
#include <vector>

#include "core/report/report_message.h"
#include "core/services/services.h"
#include "desktop/gui/dialog_host.h"
#include "desktop/gui/message_host.h"
#include "desktop/gui/ui_thread.h"
#include "shell/bars/error_lines.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/splash_wnd.h"

namespace orvx {

namespace {

// Only the window thread changes the window: a worker's request is queued
// and finds the window again when it runs (it may be gone by then).
void OnErrorWindow(std::function<void(CErrorBar&)> change) {
  if (OnUiThread()) {
    if (CErrorBar* bar = ErrorWindow()) change(*bar);
    return;
  }
  if (!qApp) return;
  QMetaObject::invokeMethod(
      qApp,
      [change = std::move(change)] {
        if (CErrorBar* bar = ErrorWindow()) change(*bar);
      },
      Qt::QueuedConnection);
}

// Boxes before the main window have no owner: the splash window, which
// stays on top, would hide them. (Only start-up, on the window thread,
// has a splash window.)
int ShowBox(std::string_view caption, std::string_view text, unsigned style) {
  if (OnUiThread()) CloseSplash();
  return ShowSystemMessageBox(std::string(text), std::string(caption), style);
}

// A message of the plain box with a category (its caption "OV11 " and the
// word) goes into the error window as reporting copies it there.
void KeepForErrorWindow(const std::string& text, const std::string& caption) {
  static constexpr std::string_view kCaptionStart = "OV11 ";
  if (ErrorWindow() || caption.size() <= kCaptionStart.size() || caption.rfind(kCaptionStart, 0) != 0) return;
  HoldErrorWindowMessage(caption.substr(kCaptionStart.size()) + ": " + text);
}

// The main window's parts disabled by EnableMainWindow(false), and how
// deep the pairs nest. Window thread only.
struct MainWindowLock {
  int depth = 0;
  std::vector<QPointer<QWidget>> disabled;
};
MainWindowLock& MainLock() {
  static MainWindowLock lock;
  return lock;
}

void LockMainWindow(bool enable) {
  MainWindowLock& lock = MainLock();
  if (!enable) {
    if (lock.depth++ > 0) return;
    CMainFrame* frame = MainFrame();
    if (!frame) return;
    // Disabling the frame itself would disable every window it owns too,
    // the dialog a message stands over among them.
    for (QWidget* part : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!part->isWindow() && part->isEnabled()) {
        part->setEnabled(false);
        lock.disabled.emplace_back(part);
      }
    return;
  }
  if (lock.depth == 0 || --lock.depth > 0) return;
  for (const QPointer<QWidget>& part : lock.disabled)
    if (part) part->setEnabled(true);
  lock.disabled.clear();
}

}  // namespace

// A worker does not wait for the window thread to answer (the window
// thread may be waiting for it): it sees no limits dialog.
CWnd* DesktopReportHost::CurrentLimitsDialog() {
  if (!WindowLayerUp() || !OnUiThread()) return inner_->CurrentLimitsDialog();
  CAnalysisLimitsDlg* open = OpenLimitsDialog();
  return open ? WindowOf(open) : nullptr;
}

// A worker's pair is queued, so it keeps its order.
void DesktopReportHost::EnableMainWindow(bool enable) {
  if (!WindowLayerUp()) return inner_->EnableMainWindow(enable);
  if (OnUiThread()) return LockMainWindow(enable);
  QMetaObject::invokeMethod(
      qApp, [enable] { LockMainWindow(enable); }, Qt::QueuedConnection);
}

// The program's question and message services: without them a question
// asked in the desktop would get the batch's silent default answer.
class DesktopReportHost::ScreenBoxes final : public IMessageSink, public IQuestionAsker {
 public:
  ScreenBoxes() {
    Services::SetMessages(this);
    Services::SetQuestions(this);
  }
  ~ScreenBoxes() override {
    Services::SetMessages(nullptr);
    Services::SetQuestions(nullptr);
  }
  int ShowMessage(std::string_view caption, std::string_view text, unsigned style) override {
    return ShowBox(caption, text, style);
  }
  int Ask(std::string_view caption, std::string_view text, unsigned style) override {
    return ShowBox(caption, text, style);
  }
};

DesktopReportHost::DesktopReportHost(IReportHost& inner) : inner_(&inner) {
  if (WindowLayerUp()) boxes_ = std::make_unique<ScreenBoxes>();
}

DesktopReportHost::~DesktopReportHost() = default;

bool DesktopReportHost::MainWindowExists() { return ErrorWindow() != nullptr || inner_->MainWindowExists(); }

bool DesktopReportHost::IsMainThread() { return qApp ? OnUiThread() : inner_->IsMainThread(); }

bool DesktopReportHost::HelpInErrorWindow() { return ErrorWindowOptions().showHelp; }

bool DesktopReportHost::IsErrorBarShown() {
  CErrorBar* bar = ErrorWindow();
  return bar ? bar->Text() != nullptr && bar->IsShown() : inner_->IsErrorBarShown();
}

bool DesktopReportHost::IsErrorWindowCollecting() {
  return ErrorWindow() ? IsErrorBarShown() : inner_->IsErrorWindowCollecting();
}

void DesktopReportHost::ClearErrorBarOnEdit() {
  if (ErrorWindowOptions().clearOnEdit) ClearErrorBar();
}

void DesktopReportHost::ClearErrorBarOnRun() {
  if (ErrorWindowOptions().clearOnRun) ClearErrorBar();
}

void DesktopReportHost::ClearErrorBar() {
  if (!ErrorWindow()) {
    inner_->ClearErrorBar();
    return;
  }
  OnErrorWindow([](CErrorBar& bar) { bar.Clear(); });
}

void DesktopReportHost::ClearErrorBarNaming(int sourceIndex) {
  if (!ErrorWindow()) {
    inner_->ClearErrorBarNaming(sourceIndex);
    return;
  }
  OnErrorWindow([sourceIndex](CErrorBar& bar) { bar.ForgetSource(sourceIndex, false); });
}

void DesktopReportHost::AddErrorMessage(const std::string& text, CThread* context, const DrawingItem* part,
                                        const GridTextItem* grid, const SourcePos* place, bool raise,
                                        bool blankLine) {
  // Each reported message is one line of the window, with no blank line
  // after it; off the window thread it is only posted.
  if (!AddErrorWindowMessage(OneLineErrorMessage(text), context, part, place, raise, false))
    inner_->AddErrorMessage(text, context, part, grid, place, raise, blankLine);
}

// Messages reach the dialog path once the error window is up; where the
// wrapped host has no dialogs (the program's host has none) the message
// dialog shows on screen, so that no question is answered unseen. Without
// an application object the wrapped host's plain box answers.
int DesktopReportHost::RunMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised) {
  const int answer = inner_->RunMessageDialog(record, parent, initialised);
  if (answer != -1 || *initialised) return answer;
  if (WindowLayerUp()) return ShowMessageDialog(record, parent, initialised);
  *initialised = true;
  return inner_->SystemMessageBox(record.text, record.caption, record.style);
}

int DesktopReportHost::CreateModelessMessageDialog(const MessageRecord& record, CWnd* parent,
                                                   CMessageDlg** out) {
  CMessageDlg* made = nullptr;
  const int result = inner_->CreateModelessMessageDialog(record, parent, &made);
  if (out) *out = made;
  if (made || result != 2) return result;
  if (WindowLayerUp()) return ShowModelessMessageDialog(record, parent, out);
  return inner_->SystemMessageBox(record.text, record.caption, record.style);
}

int DesktopReportHost::SystemMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (!WindowLayerUp()) return inner_->SystemMessageBox(text, caption, style);
  if (!(style & 0x0F)) KeepForErrorWindow(text, caption);
  return ShowBox(caption, text, style);
}

}  // namespace orvx
