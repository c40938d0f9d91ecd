#include "shell/services/fatal_error.h"

#include <atomic>
#include <cstdlib>

#include "core/report/report_message.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {
namespace {

constexpr int kMsgFatalStartup = 10150;

IFatalErrorExit g_defaultExit;
std::atomic<IFatalErrorExit*> g_exit{nullptr};

}  // namespace

void IFatalErrorExit::ExitProcess(int code) { std::exit(code); }

void SetFatalErrorExit(IFatalErrorExit* exit) { g_exit.store(exit); }

void FatalError(int messageId, const char* text) {
  ReportMessage(nullptr, 0, "E", messageId, text ? text : "");
  if (AutoRunFromMenu()) return;
  IFatalErrorExit* exit = g_exit.load();
  IFatalErrorExit& how = exit ? *exit : g_defaultExit;
  how.CloseSplashWindow();
  how.PostMainWindowClose();
  how.ExitProcess(1);
}

void ReportFatalStartupError(const char* text) { FatalError(kMsgFatalStartup, text); }

}  // namespace orvx
