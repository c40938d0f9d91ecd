#include "ui/windows/desktop_run_host.h"

#include <QCoreApplication>
#include <QThread>

#include "ui/windows/status_bar2.h"

namespace orvx {

bool DesktopRunHost::StatusBarShown() {
  MainStatusBar* status = MainStatus();
  return status && status->Usable();
}

// The bar posts its own changes to the user-interface thread.
void DesktopRunHost::UpdateModePane() {
  if (MainStatusBar* status = MainStatus()) status->UpdateModePane();
}

void DesktopRunHost::SetModePane(int stringId) {
  if (MainStatusBar* status = MainStatus()) status->SetModePane(stringId);
}

// The threads pane counts the running contexts itself; the text only says
// that it changed.
void DesktopRunHost::ShowThreadStatus(const std::string&) {
  if (MainStatusBar* status = MainStatus()) status->UpdateThreadsPane();
}

void DesktopRunHost::PumpMessages() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

}  // namespace orvx
