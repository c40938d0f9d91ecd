/*
 * Runs the program from command line to exit code. Requests for help or the version and unknown
 * options are answered before anything is set up; then come folders, error texts, services and
 * hosts, and after them either the desktop runner or the start-up load followed by an AutoRun
 * batch. The hosts are locals of RunProgram registered by pointer in global places, so they are
 * taken off again before the function returns. The order of set-up and teardown matters
 * throughout, since later pieces use earlier ones.
 */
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
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/startup_load.h"

namespace orvx {

namespace {

// What "--help" prints; the man page is made from it too.
constexpr const char* kHelpText =
    "Usage: orvx @COMMANDS [BATCH SWITCHES]\n"
    "       orvx [FILE...] [/T | /A | /D | /HD | /ID | /STABILITY]   (with a display)\n"
    "       orvx --help | --version\n"
    "\n"
    "ORVX 11 simulates analog and mixed-signal circuits drawn as schematics or\n"
    "written as SPICE decks. With a display it opens the desktop on the files\n"
    "named (the program ov11); without one it runs AutoRun batches.\n"
    "\n"
    "A batch: \"orvx @COMMANDS\" reads the command file COMMANDS, one line per\n"
    "deck or schematic with the analyses to run on it (for example\n"
    "\"rc.cir /T /A\"), writes the report COMMANDS.DOC beside the command file\n"
    "and each deck's numeric output beside the deck. A relative command file\n"
    "is taken from the working folder.\n"
    "\n"
    "Analyses of a command-file line (and, with a display, of the file opened):\n"
    "  /T           transient; output name.TNO (rows of the deck's .PRINT lines)\n"
    "  /A           AC sweep, with noise when the deck asks; name.ANO\n"
    "  /D           DC sweep, nested sweeps too; name.DNO\n"
    "  /HD          harmonic distortion (schematics); name.HNO\n"
    "  /ID          intermodulation distortion (schematics); name.INO\n"
    "  /STABILITY   stability of a schematic with a loop-gain probe\n"
    "  /DYNAMIC_AC, /DYNAMIC_DC   dynamic AC and DC of a schematic\n"
    "  /NOF PATH    the numeric output's path (on a line, or for the batch)\n"
    "  /IC ..., /IA ...   pictures of the circuit and of the analysis plot\n"
    "  /PROBE, /NOPROBE, /NOQUIET, /DEF, /WC, /OPTIMIZE, /GOLDEN ...\n"
    "\n"
    "Batch switches (after @COMMANDS):\n"
    "  /PROBE       run every line in probe mode\n"
    "  /SAVE        save each circuit after its runs\n"
    "  /QUIET       no windows; lines with /NOQUIET are skipped\n"
    "  /PC, /PA, /P print each circuit, each analysis plot, or both\n"
    "  /S, /SVI, /R save the runs' states, their voltages and currents, or\n"
    "               retrieve saved states\n"
    "\n"
    "Program switches:\n"
    "  /ROOT:FOLDER settings and logs in FOLDER (default $XDG_DATA_HOME/orvx,\n"
    "               else ~/.local/share/orvx)\n"
    "  /DEBUG, /DEBUGEND   write the start-up log Verbose.Doc there\n"
    "  /DEMO        play the demonstration (with a display)\n"
    "  --help       this text; --version the program's version\n"
    "\n"
    "Exit status:\n"
    "  0   the request was carried out: every deck of a batch ran (warnings\n"
    "      are no failure)\n"
    "  1   nothing could run: an unknown option, a file that is not there, a\n"
    "      deck named without a display, a command file or report that cannot\n"
    "      be opened or written\n"
    "  2   a batch ran, but a deck or a command-file line failed; each such\n"
    "      error is also one line \"FILE:LINE: error: REASON\" on stderr\n"
    "  27  the batch was stopped (Esc, or out of memory)\n";

// Without a display nothing can show a file: the request fails, naming the
// file and what to do instead.
int RefuseFileWithoutDisplay(const std::string& path) {
  // A nonzero result means the file cannot be reached. Both cases return 1, the exit status the
  // help text gives for a request where nothing could run.
  if (FileAccessError(path) != 0)
    std::fprintf(stderr, "orvx: no such file '%s'\n", path.c_str());
  else
    std::fprintf(stderr,
                 "orvx: '%s' opens in the desktop, which needs a display (DISPLAY or WAYLAND_DISPLAY);\n"
                 "without one, run it in a batch: orvx @commands.txt (see orvx --help)\n",
                 path.c_str());
  return 1;
}

}  // namespace

const char* ProgramHelpText() { return kHelpText; }

// A command file argument wins over any display, so "@jobs.txt" runs as a batch on a desktop
// machine too. QT_QPA_PLATFORM has to be nonempty to count, and it lets Qt run on a platform that
// needs neither display variable; for DISPLAY and WAYLAND_DISPLAY being set is enough.
bool DesktopWanted(const CommandArgs& args) {
  for (const std::string& arg : args)
    if (!arg.empty() && arg[0] == '@') return false;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (platform && *platform) || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int RunProgram(int argc, char** argv, DesktopRun desktop) {
  TuneHeap();
  // This scan covers all arguments before any set-up, so help and version work without a home
  // folder and need no teardown. The first match wins: "--help --version" prints the help.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("ORVX %s\n", kProgramVersion);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelpText, stdout);
      return 0;
    }
  }
  // An option of the "--" form that is not ours is a mistake, not a file to
  // open (a file of that name is still opened when it exists).
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0 || FileAccessError(argv[i]) == 0) continue;
    std::fprintf(stderr, "orvx: unknown option '%s' (see orvx --help)\n", argv[i]);
    return 1;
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
  // Takes the arguments by pointer because /ROOT:folder among them can name the folder. On failure
  // no host is registered yet, so the error records are all that is released here.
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
  // Comes after the folders are set, since the message names the root folder.
  if (VerboseLevel()) VerboseLog("Root folder %s\n", RootFolder().c_str());

  // From here on, global places hold addresses of locals. Each must stay alive until its pointer
  // is cleared, so a return added below has to clear the ones registered by then, or later calls
  // would reach a dead object.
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
  // This return skips the teardown at the end of the function, so the kit and the hosts registered
  // above are taken off here. The batch host does not exist yet and needs no clearing.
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
  // The batch host is registered before the pieces that open circuits through it.
  // ModelProgramCircuits holds on to it and is declared later, so it is destroyed first.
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

  // A null desktop runner means a program without windows, which takes the batch path even when a
  // display is there.
  if (desktop && DesktopWanted(args)) {
    code = desktop(args);
  } else {
    StartupSteps steps;  // no libraries or menus without windows
    // A file to open is noted; it fails the request below.
    std::string fileWithoutDisplay;
    steps.openDocument = [&fileWithoutDisplay](const std::string& path) {
      // Keeps the first name: with "a.cir b.cir" the refusal below speaks of a.cir.
      if (fileWithoutDisplay.empty()) fileWithoutDisplay = path;
    };
    // Has to come before the tests below, which go by the AutoRun state, the noted file and the
    // fatal flag as they stand after it.
    StartupLoad(args, steps);

    // The order of these tests decides what is reported. A batch comes first, so a file named
    // beside it is not refused; a file comes before a fatal start-up; with none of them the hint
    // is printed and the code stays 0.
    if (AutoRunMode() != kAutoRunNone && !AutoRunState().commandFile.empty()) {
      StartAutoRun();
      RunAutoRunFile(nullptr, nullptr, nullptr);
      // An exit recorded on the batch host overrides the code the batch state holds.
      code = host.exited ? host.exitCode : AutoRunState().exitCode;
      if (AutoRunState().reportOpened) std::printf("AutoRun report: %s\n", AutoRunState().reportPath.c_str());
    } else if (!fileWithoutDisplay.empty()) {
      code = RefuseFileWithoutDisplay(fileWithoutDisplay);
    } else if (FatalExitFlag) {
      code = 1;  // the start-up said why
    } else {
      std::printf(
          "ORVX %s: without windows the program runs AutoRun batches: orvx @commands.txt\n"
          "(each line names a SPICE deck and its analyses, e.g. \"rc.cir /T\"; orvx --help says more).\n",
          kProgramVersion);
    }
  }
  // The main window is gone: nothing can paste the copied objects any more.
  FreeProgramClipboard();
  // Teardown clears the users of the batch host before the host itself, and the plot runner before
  // its folder is removed, so nothing can start a plot run in a folder that is gone. The error
  // records go last, after the steps that might still report.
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
