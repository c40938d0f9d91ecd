/*
 * Sorts the command line into a batch or an interactive start, then runs the load steps in a fixed
 * order. StartupLoad removes from the argument list what it recognises, so a switch still left
 * after that is unknown and the paths still left are the further documents for
 * OpenCommandLineFiles. An argument beginning with '@' fills the shared batch state and the
 * auto-run mode, which the settings load, the menu step and the opening of documents consult
 * later, so it has to be settled first. ReopenCurrentFiles works on a list of the kind the
 * settings load fills in.
 */
#include "shell/services/startup_load.h"

#include <algorithm>
#include <filesystem>

#include "catalog/program_globals.h"
#include "core/errors/fp_guard.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/report/report_message.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/autorun/usage_file.h"
#include "shell/services/fatal_error.h"
#include "shell/settings/settings_file.h"

namespace orvx {

bool FatalExitFlag = false;

namespace {

constexpr std::size_t kMaxCommandFileName = 260;
constexpr int kPathKindProgram = 3;

// Counts on FindSwitch removing the argument it finds: the loop in TakeAnalysisSwitch would not
// end otherwise.
bool TakeSwitch(CommandArgs& args, const char* switchText) { return FindSwitch(args, switchText) >= 0; }

// The analysis switches as whole arguments: every one is removed and the
// one that wins is returned.
int TakeAnalysisSwitch(CommandArgs& args) {
  // Winner first.
  static const std::pair<const char*, int> kOrder[] = {{"/STABILITY", 5}, {"/ID", 4},         {"/HD", 3},
                                                       {"/DYNAMIC_AC", 6}, {"/DYNAMIC_DC", 7}, {"/D", 2},
                                                       {"/A", 1},          {"/T", 0}};
  int winner = kAnalysisSwitchNone;
  for (const auto& [text, number] : kOrder) {
    bool found = false;
    while (TakeSwitch(args, text)) found = true;
    // Later matches are still removed but no longer count. For "/T /ID" the "/ID" row comes first
    // and sets 4; "/T" is then taken too and 4 is returned.
    if (found && winner == kAnalysisSwitchNone) winner = number;
  }
  return winner;
}

}  // namespace

// "/HD" is a switch, while "/tmp/a.cir" fails on its second slash and a lone "/" on its length.
// The last test looks at the disk, so the answer for a name such as "/data" depends on what exists
// there.
bool IsSwitchArgument(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '/') return false;
  if (argument.find('/', 1) != std::string::npos) return false;
  return FileAccessError(argument) != 0;
}

StartupResult StartupLoad(CommandArgs& args, const StartupSteps& steps) {
  StartupResult result;
  ClearMathRecord(GetThreadMathRecord());
  SetAutoRunMode(kAutoRunNone);

  // The first argument that is not a switch.
  std::string first;
  // Switches may stand before the file: "/T a.cir b.cir" gives "a.cir" and leaves "/T" and
  // "b.cir". The erase keeps OpenCommandLineFiles from opening the first file a second time.
  auto firstIt = std::find_if(args.begin(), args.end(), [](const std::string& a) { return !IsSwitchArgument(a); });
  if (firstIt != args.end()) {
    first = *firstIt;
    args.erase(firstIt);
  }
  TakeSwitch(args, "/UseCurrentExe");

  AutoRunBatch& batch = AutoRunState();
  if (!first.empty() && first[0] == '@') {
    batch.switches.probe = TakeSwitch(args, "/PROBE");
    batch.switches.save = TakeSwitch(args, "/SAVE");
    batch.switches.quiet = TakeSwitch(args, "/QUIET");
    batch.switches.printCircuit = TakeSwitch(args, "/PC");
    batch.switches.printAnalysis = TakeSwitch(args, "/PA");
    // Can only turn the two print switches on, so it combines with /PC and /PA in any order.
    if (TakeSwitch(args, "/P")) batch.switches.printCircuit = batch.switches.printAnalysis = true;
    int mode = kAutoRunNormal;
    if (TakeSwitch(args, "/S"))
      mode = kAutoRunSaveAll;
    else if (TakeSwitch(args, "/SVI"))
      mode = kAutoRunSaveVI;
    else if (TakeSwitch(args, "/R"))
      mode = kAutoRunRetrieve;
    // Both may be given; the first test wins, the other is still taken.
    TakeSwitch(args, "/SVI");
    TakeSwitch(args, "/R");
    SetAutoRunMode(mode);
    std::string name = first.substr(1);
    if (name.size() > kMaxCommandFileName) {
      ReportFatalStartupError(("the command file name is too long: " + name).c_str());
      // Should the report return, the empty name leaves no command file, and with first cleared
      // below no document is opened either.
      name.clear();
    }
    // A name that exists from the working folder is taken from there; else
    // it is placed like the program's own files. A name found in neither
    // place is the one typed, from the working folder: the error names it.
    if (!name.empty() && name[0] != '/') {
      std::error_code ignored;
      // Worked out before MakeFullPath rewrites name, so the typed form can be put back when
      // neither place has the file.
      const std::string typed = std::filesystem::absolute(name, ignored).lexically_normal().string();
      if (FileAccessError(name) == 0) {
        name = typed;
      } else {
        MakeFullPath(name, kPathKindProgram);
        if (FileAccessError(name) != 0) name = typed;
      }
    } else if (!name.empty()) {
      MakeFullPath(name, kPathKindProgram);
    }
    batch.commandFile = name;
    first.clear();
  } else {
    // Taken only outside a batch. After an '@' argument an analysis switch stays in the list and
    // is reported as unknown below.
    result.analysisSwitch = TakeAnalysisSwitch(args);
  }
  // The results are dropped; taking these two only keeps them out of the unknown switches.
  TakeSwitch(args, "/DEBUG");
  TakeSwitch(args, "/DEBUGEND");

  VerboseLog("Start Read Feed Back.\n");
  ReadUsageFile();
  VerboseLog("Finished Read Feed Back.\n");
  result.demo = TakeSwitch(args, "/DEMO");

  std::string unknown;
  for (const std::string& a : args) {
    if (!IsSwitchArgument(a)) continue;
    if (!unknown.empty()) unknown += ' ';
    unknown += a;
  }
  if (!unknown.empty()) {
    // When AutoRunFromMenu() is true the flag stays false and the load goes on without the unknown
    // switches. Otherwise start-up stops here if the report comes back at all, and the caller can
    // tell from FatalExitFlag.
    FatalExitFlag = !AutoRunFromMenu();
    ReportFatalStartupError(unknown.c_str());
    if (FatalExitFlag) return result;
  }

  if (steps.catalogDefaults) steps.catalogDefaults();
  std::string settingsPath = RootFolderPath("orvx.dat");
  VerboseLog("Load %s.\n", settingsPath.c_str());
  // The language chosen before the strings were loaded stays in force.
  std::string language = GetProgramGlobals().language;
  LoadSettings(&result.currentFiles);
  GetProgramGlobals().language = language;
  VerboseLog("Finished Loading %s.\n", settingsPath.c_str());
  if (steps.modelProgramDefaults) steps.modelProgramDefaults();

  if (steps.loadLibraries) {
    VerboseLog("Start Loading Component Files.\n");
    if (int code = steps.loadLibraries()) {
      // Same rule as for unknown switches: with the flag set, the remaining steps and the opening
      // of files are skipped.
      FatalExitFlag = !AutoRunFromMenu();
      FatalError(code, "");
      if (FatalExitFlag) return result;
    }
    VerboseLog("Finished Load Component Files.\n");
  }
  if (steps.loadWaveformBuffers) steps.loadWaveformBuffers();
  if (steps.loadPackages) {
    VerboseLog("Start Loading Package Files.\n");
    steps.loadPackages();
    VerboseLog("Finished Load Package Files.\n");
  }
  if (steps.chooseDefaultComponent) steps.chooseDefaultComponent();
  if (AutoRunMode() == kAutoRunNone && steps.buildMenus) steps.buildMenus();
  OpenCommandLineFiles(first, args, steps);
  return result;
}

void OpenCommandLineFiles(const std::string& first, CommandArgs& rest, const StartupSteps& steps) {
  if (!AutoRunState().commandFile.empty() || first.empty() || !steps.openDocument) return;
  // While this is set SaveSettings refuses to write, so a save triggered during the opening leaves
  // the settings file alone.
  Settings().openingDocuments = true;
  steps.openDocument(first);
  Settings().openingDocuments = false;
  // Read after the first file has been opened, so a batch mode set during that opening also holds
  // back the further files.
  int mode = AutoRunMode();
  if (mode == kAutoRunRetrieve || mode == kAutoRunSaveAll || mode == kAutoRunNormal || mode == kAutoRunSaveVI) return;
  for (const std::string& path : rest) {
    if (IsSwitchArgument(path)) continue;
    Settings().openingDocuments = true;
    steps.openDocument(path);
    Settings().openingDocuments = false;
  }
}

void ReopenCurrentFiles(const CurrentFilesList& list, const ReopenSteps& steps) {
  // Noted before anything is opened, because the frames opened below may cover it. Only when there
  // was none does the list's front document decide.
  void* top = steps.topFrame ? steps.topFrame() : nullptr;
  for (const CurrentFileEntry& entry : list.files) {
    Settings().openingDocuments = true;
    if (steps.holdTabUpdates) steps.holdTabUpdates(true);
    void* frame = steps.open ? steps.open(entry.path) : nullptr;
    if (steps.holdTabUpdates) steps.holdTabUpdates(false);
    Settings().openingDocuments = false;
    // A file that failed to open or was stored without a placement is passed over, and the loop
    // goes on with the next one.
    if (frame && entry.hasPlacement && steps.restorePlacement) steps.restorePlacement(frame, entry.placement);
  }
  if (steps.refreshTabs) steps.refreshTabs();
  if (!top && !list.front.empty() && steps.frameOfOpenDocument) top = steps.frameOfOpenDocument(list.front);
  if (top && steps.bringToTop) steps.bringToTop(top);
}

void FreeStartupStrings() {
  AutoRunState().commandFile.clear();
  FreeProgramFolders();
}

}  // namespace orvx
