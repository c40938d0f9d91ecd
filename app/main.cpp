// ORVX 11 program entry. The application shell is not built yet: the program
// sets up its folders, diagnostic log and error services, reports what it can
// do and exits.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/errors/crash_report.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/folders/command_switches.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"

namespace {

// The command line as one text, as the start-up code reads it: arguments
// that hold blanks are quoted.
std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (!line.empty()) line += ' ';
    bool quote = std::strpbrk(argv[i], " \t") != nullptr;
    if (quote) line += '"';
    line += argv[i];
    if (quote) line += '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ORVX 11.1\n");
      return 0;
    }
  }
  std::string command_line = JoinCommandLine(argc, argv);
  orvx::ParseDebugSwitches(command_line.c_str());
  orvx::InitError();
  orvx::LoadErrorWords();
  orvx::InstallMessageReporter();
  orvx::InstallCrashHandler();
  orvx::SetProgramFolders(&command_line);
  orvx::FindSwitch(command_line, "/DEBUG");
  orvx::FindSwitch(command_line, "/DEBUGEND");
  if (orvx::VerboseLevel()) orvx::VerboseLog("Root folder %s\n", orvx::RootFolder().c_str());

  std::printf(
      "ORVX 11.1: circuit simulator libraries built (core, catalog, expressions, schematic model, engine core).\n"
      "No analysis can be run yet: the circuit reader, device models, analysis drivers and user interface\n"
      "are not built.\n");
  orvx::FreeErrorRecords();
  return 0;
}
