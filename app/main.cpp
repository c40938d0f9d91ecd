// ORVX 11 program entry. The application shell is not built yet: the program
// sets up its folders, diagnostic log and error services, reports what it can
// do and exits.
#include <cstdio>
#include <cstring>

#include "core/errors/crash_report.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"

int main(int argc, char** argv) {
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

  std::printf(
      "ORVX 11.1: circuit simulator libraries built (core, catalog, expressions, schematic model, engine core).\n"
      "No analysis can be run yet: the circuit reader, device models, analysis drivers and user interface\n"
      "are not built.\n");
  orvx::FreeErrorRecords();
  return 0;
}
