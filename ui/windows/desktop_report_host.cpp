#include "ui/windows/desktop_report_host.h"

#include <QApplication>
#include <QThread>
#include <functional>

#include "core/report/report_message.h"
#include "ui/bars/error_lines.h"
#include "ui/windows/error_bar.h"

namespace orvx {

namespace {

bool OnUiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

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

}  // namespace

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
  // Off the window thread the message is only posted.
  if (!AddErrorWindowMessage(text, context, part, place, raise, blankLine))
    inner_->AddErrorMessage(text, context, part, grid, place, raise, blankLine);
}

// Messages reach the dialog path once the error window is up; a wrapped
// host without dialogs then answers as it did before that, with its plain
// box in the message's own style.
int DesktopReportHost::RunMessageDialog(const MessageRecord& record, CWnd* parent, bool* initialised) {
  const int answer = inner_->RunMessageDialog(record, parent, initialised);
  if (answer != -1 || *initialised) return answer;
  *initialised = true;
  return inner_->SystemMessageBox(record.text, record.caption, record.style);
}

int DesktopReportHost::CreateModelessMessageDialog(const MessageRecord& record, CWnd* parent,
                                                   CMessageDlg** out) {
  CMessageDlg* made = nullptr;
  const int result = inner_->CreateModelessMessageDialog(record, parent, &made);
  if (out) *out = made;
  if (made || result != 2) return result;
  return inner_->SystemMessageBox(record.text, record.caption, record.style);
}

}  // namespace orvx
