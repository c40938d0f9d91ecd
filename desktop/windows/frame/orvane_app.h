// The desktop program's application object: start-up in its fixed order
// (each step announced in the diagnostic log), the main frame, the first
// empty circuit window, and the exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/folders/command_switches.h"

namespace orvx {

class CMainFrame;
class DesktopDialogHost;
class DesktopRunHost;
class IRunHost;
class DesktopReportHost;
class IDialogHost;
class IReportHost;
class ProgramHelp;
class SingleInstance;

class COrvaneApp {
 public:
  COrvaneApp();
  ~COrvaneApp();

  // 1 when the main window runs; 0 when start-up ended (handed over to a
  // running instance, no catalogue, a window that could not be made).
  // socketPath: the single-instance socket (empty: the user's).
  int InitInstance(CommandArgs& args, const std::string& socketPath = std::string());
  int ExitInstance();

  CMainFrame* MainFrame() const { return frame_.get(); }
  bool FirstInstance() const;
  bool NoLogo() const { return noLogo_; }
  std::uint16_t LibraryLanguage() const { return libraryLang_; }

 private:
  bool OpenEmptyCircuitWindow();
  // The welcome of a first start, then the tip of the day when it is on.
  void ShowStartupDialogs();
  // The messages the settings load kept while the program started.
  static void ShowHeldLoadMessages();

  bool noLogo_ = false;
  std::uint16_t libraryLang_ = 0;
  std::unique_ptr<SingleInstance> instance_;
  std::unique_ptr<CMainFrame> frame_;
  // Route reported messages into the error window and give dialogs their
  // hint bars while the frame lives.
  std::unique_ptr<DesktopReportHost> reports_;
  IReportHost* wrappedReports_ = nullptr;
  std::unique_ptr<DesktopDialogHost> dialogs_;
  IDialogHost* previousDialogs_ = nullptr;
  std::unique_ptr<DesktopRunHost> runHost_;
  IRunHost* previousRunHost_ = nullptr;
  void RemoveHosts();
  std::unique_ptr<ProgramHelp> help_;
};

}  // namespace orvx
