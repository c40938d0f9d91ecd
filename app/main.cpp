// ORVX 11 program entry. Without windows the program runs AutoRun batches:
// "orvx @commands.txt" runs the decks and analyses the command file lists
// and writes the batch report; the exit code is the batch's.
#include <cstdio>
#include <cstring>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "core/errors/crash_report.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "devices/kit/kit_families.h"
#include "ui/services/autorun/autorun.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/services/startup_load.h"

int main(int argc, char** argv) {
  orvx::SetHeapGrowthPad();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ORVX 11.1\n");
      return 0;
    }
  }
  // The arguments as given: a folder with blanks or a quote in one argument
  // never spills into the next.
  orvx::CommandArgs args = orvx::MakeCommandArgs(argc, argv);
  orvx::ParseDebugSwitches(args);
  orvx::InitError();
  orvx::LoadErrorWords();
  orvx::InstallMessageReporter();
  orvx::InstallCrashHandler();
  if (orvx::SetProgramFolders(&args) != 0) {
    std::fprintf(stderr,
                 "ORVX 11.1: no folder for settings and logs: HOME is not set. Set HOME or XDG_DATA_HOME, "
                 "or start with /ROOT:folder.\n");
    orvx::FreeErrorRecords();
    return 1;
  }
  orvx::FindSwitch(args, "/DEBUG");
  orvx::FindSwitch(args, "/DEBUGEND");
  if (orvx::VerboseLevel()) orvx::VerboseLog("Root folder %s\n", orvx::RootFolder().c_str());

  orvx::ProgramReportHost reportHost;
  orvx::Services::SetReportHost(&reportHost);
  orvx::ContextExpressions expressions;
  orvx::Services::SetExpressions(&expressions);
  orvx::InstallProgramServices();
  // The compact-model kit: a kit that does not start leaves its models
  // unavailable, which device creation reports by name.
  orvx::kit::InitModelKit();
  if (!orvx::TakeNumericOutputSwitch(args)) {
    orvx::kit::ShutdownModelKit();
    orvx::Services::SetExpressions(nullptr);
    orvx::Services::SetReportHost(nullptr);
    orvx::FreeErrorRecords();
    return 1;
  }
  orvx::ProgramBatchHost host;
  orvx::SetBatchHost(&host);

  orvx::StartupSteps steps;  // no libraries or menus without windows
  orvx::StartupLoad(args, steps);

  int code = 0;
  if (orvx::AutoRunMode() != orvx::kAutoRunNone && !orvx::AutoRunState().commandFile.empty()) {
    orvx::StartAutoRun();
    orvx::RunAutoRunFile(nullptr, nullptr, nullptr);
    code = host.exited ? host.exitCode : orvx::AutoRunState().exitCode;
    if (orvx::AutoRunState().reportOpened)
      std::printf("AutoRun report: %s\n", orvx::AutoRunState().reportPath.c_str());
  } else {
    std::printf(
        "ORVX 11.1: without windows the program runs AutoRun batches: orvx @commands.txt\n"
        "(each line names a SPICE deck and its analyses, e.g. \"rc.cir /T\").\n");
  }
  orvx::SetBatchHost(nullptr);
  orvx::kit::ShutdownModelKit();
  orvx::Services::SetExpressions(nullptr);
  orvx::Services::SetReportHost(nullptr);
  orvx::FreeStartupStrings();
  orvx::FreeErrorRecords();
  return code;
}
