/*
 * Carries a run's display requests to the main window's status bar, tool bars, schematic values
 * and state-variables editor. The status bar and frame are looked up at each call, and a null one
 * makes the request do nothing. Pumping events, refreshing the tool bars and clearing shown values
 * are also skipped on any thread but the application's.
 */
#include "desktop/windows/analysis/desktop_run_host.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QThread>

#include "desktop/windows/analysis/dynamic_modes.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/frame/status_bar2.h"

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

namespace {

// Also false while no application object exists, so callers then skip their window work.
bool OnUserInterfaceThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

}  // namespace

bool DesktopRunHost::StatusDisplayOn() { return StatusBarShown() && !QuietBatch(); }

void DesktopRunHost::PumpMessages() {
  // processEvents serves the calling thread's own queue, so from a worker it would not reach the
  // windows' events.
  if (OnUserInterfaceThread()) QCoreApplication::processEvents();
}

void DesktopRunHost::IdleProcessing() {
  if (CMainFrame* frame = MainFrame(); frame && OnUserInterfaceThread()) UpdateMainToolBars(*frame);
}

void DesktopRunHost::ClearShownRunValues(CCTDoc& run) {
  if (OnUserInterfaceThread()) ClearShownRunValuesOf(run);
}

void DesktopRunHost::RefreshStateVariablesEditor(CThread& context) { RefreshStateVariablesEditorOf(context); }

}  // namespace orvx
