// An error the program cannot go on after (a broken start-up, a missing
// resource): reported, then the program ends with exit code 1, unless an
// AutoRun batch started from the menu runs, which must keep the program.
#pragma once

namespace orvx {

// What ending the program does; the window layer closes its windows. The
// headless default only ends the process.
class IFatalErrorExit {
 public:
  virtual ~IFatalErrorExit() = default;
  virtual void CloseSplashWindow() {}
  virtual void PostMainWindowClose() {}
  virtual void ExitProcess(int code);
};
// Non-owning; null restores the default.
void SetFatalErrorExit(IFatalErrorExit* exit);

// Reports the message (an error, with text as its value) and ends the program.
void FatalError(int messageId, const char* text);
// FatalError with message 10150.
void ReportFatalStartupError(const char* text);

}  // namespace orvx
