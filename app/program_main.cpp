#include "app/program_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/device_plot_runs.h"
#include "app/model_program_circuits.h"
#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_run_host.h"
#include "app/program_startup.h"
#include "circuit/object_operations.h"
#include "core/errors/crash_report.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/files/replace_file.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/version/program_version.h"
#include "devices/kit/kit_families.h"
#include "ui/services/autorun/autorun.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/services/startup_load.h"

namespace orvx {

bool DesktopWanted(const CommandArgs& args) {
  for (const std::string& arg : args)
    if (!arg.empty() && arg[0] == '@') return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int RunProgram(int argc, char** argv, DesktopRun desktop) {
  SetHeapGrowthPad();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ORVX %s\n", kProgramVersion);
      return 0;
    }
  }
  // The arguments as given: a folder with blanks or a quote in one argument
  // never spills into the next.
  CommandArgs args = MakeCommandArgs(argc, argv);
  ParseDebugSwitches(args);
  InitError();
  LoadErrorWords();
  InstallMessageReporter();
  InstallCrashHandler();
  InstallTemporaryCleanup();
  if (SetProgramFolders(&args) != 0) {
    std::fprintf(stderr,
                 "ORVX %s: no folder for settings and logs: HOME is not set. Set HOME or XDG_DATA_HOME, "
                 "or start with /ROOT:folder.\n",
                 kProgramVersion);
    FreeErrorRecords();
    return 1;
  }
  FindSwitch(args, "/DEBUG");
  FindSwitch(args, "/DEBUGEND");
  if (VerboseLevel()) VerboseLog("Root folder %s\n", RootFolder().c_str());

  ProgramReportHost reportHost;
  Services::SetReportHost(&reportHost);
  ContextExpressions expressions;
  Services::SetExpressions(&expressions);
  DocumentMacroHost macroHost;
  SetTextMacroHost(&macroHost);
  DocumentCalculatorHost calculatorHost;
  SetCalculatorHost(&calculatorHost);
  InstallProgramServices();
  InstallProgramRunHost();
  // The compact-model kit: a kit that does not start leaves its models
  // unavailable, which device creation reports by name.
  kit::InitModelKit();
  if (!TakeNumericOutputSwitch(args)) {
    kit::ShutdownModelKit();
    SetCalculatorHost(nullptr);
    SetTextMacroHost(nullptr);
    Services::SetExpressions(nullptr);
    Services::SetReportHost(nullptr);
    FreeErrorRecords();
    return 1;
  }
  ProgramBatchHost host;
  int code = 0;
  SetBatchHost(&host);
  // The model program's user parts open their test circuits here.
  ModelProgramCircuits modelCircuits(host);
  InstallModelProgramCircuits(&modelCircuits);
  // The attribute dialog's device plots run their test circuits here too.
  SetDevicePlotRunner([&host](const DevicePlotSetup& setup, std::vector<DevicePlotCurve>* curves,
                               std::shared_ptr<DevicePlotKept>* kept, DevicePlotDocuments* documents) {
    return RunDevicePlotDeck(host, DevicePlotFolder(), setup, curves, kept, documents);
  });
  SetDevicePlotComponentCheck(DevicePlotComponentKnown);

  if (desktop && DesktopWanted(args)) {
    code = desktop(args);
  } else {
    StartupSteps steps;  // no libraries or menus without windows
    StartupLoad(args, steps);

    if (AutoRunMode() != kAutoRunNone && !AutoRunState().commandFile.empty()) {
      StartAutoRun();
      RunAutoRunFile(nullptr, nullptr, nullptr);
      code = host.exited ? host.exitCode : AutoRunState().exitCode;
      if (AutoRunState().reportOpened) std::printf("AutoRun report: %s\n", AutoRunState().reportPath.c_str());
    } else {
      std::printf(
          "ORVX %s: without windows the program runs AutoRun batches: orvx @commands.txt\n"
          "(each line names a SPICE deck and its analyses, e.g. \"rc.cir /T\").\n",
          kProgramVersion);
    }
  }
  // The main window is gone: nothing can paste the copied objects any more.
  FreeProgramClipboard();
  SetDevicePlotRunner(nullptr);
  SetDevicePlotComponentCheck(nullptr);
  RemoveDevicePlotFolder();
  InstallModelProgramCircuits(nullptr);
  SetBatchHost(nullptr);
  kit::ShutdownModelKit();
  SetCalculatorHost(nullptr);
  SetTextMacroHost(nullptr);
  Services::SetExpressions(nullptr);
  Services::SetReportHost(nullptr);
  SetRunHost(nullptr);
  FreeStartupStrings();
  FreeErrorRecords();
  return code;
}

}  // namespace orvx
