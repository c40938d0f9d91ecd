// Start-up over the command line: the batch start, the analysis switch, the
// unknown switch that ends the program and the files it opens.
#include "shell/services/startup_load.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/fatal_error.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

class RecordingExit : public IFatalErrorExit {
 public:
  void ExitProcess(int code) override { exitCode = code; }
  int exitCode = -1;
};

struct StartupCase {
  CommandArgs args;
  int mode;
  const char* commandFileEnd;  // tail of the command file's path, or "" for none
  int analysis;
  const char* opened;  // files opened, separated by '|'
  int exitCode;
};

TEST(StartupLoad, CommandLines) {
  testing::SettingsRoot root;
  std::string batchFile = root.dir.Write("b.txt", "");
  const StartupCase cases[] = {
      {{"@" + batchFile, "/S"}, kAutoRunSaveAll, "/b.txt", kAnalysisSwitchNone, "", -1},
      {{"/SVI", "@" + batchFile, "/R"}, kAutoRunSaveVI, "/b.txt", kAnalysisSwitchNone, "", -1},
      {{"@" + batchFile, "/QUIET", "/P"}, kAutoRunNormal, "/b.txt", kAnalysisSwitchNone, "", -1},
      {{"/home/u/amp.cir", "/T"}, kAutoRunNone, "", 0, "/home/u/amp.cir", -1},
      {{"a.cir", "b.cir", "/stability", "/A"}, kAutoRunNone, "", 5, "a.cir|b.cir", -1},
      {{"a.cir", "/BOGUS"}, kAutoRunNone, "", kAnalysisSwitchNone, "", 1},
  };
  for (const StartupCase& c : cases) {
    AutoRunState() = AutoRunBatch();
    RecordingExit exit;
    SetFatalErrorExit(&exit);
    std::string opened;
    StartupSteps steps;
    steps.openDocument = [&](const std::string& path) { opened += (opened.empty() ? "" : "|") + path; };
    CommandArgs args = c.args;
    StartupResult result = StartupLoad(args, steps);
    std::string label = c.args[0] + " " + c.args[1];
    EXPECT_EQ(AutoRunMode(), c.mode) << label;
    const std::string& file = AutoRunState().commandFile;
    if (*c.commandFileEnd) {
      ASSERT_GE(file.size(), std::strlen(c.commandFileEnd)) << label;
      EXPECT_EQ(file.substr(file.size() - std::strlen(c.commandFileEnd)), c.commandFileEnd) << label;
      EXPECT_EQ(file[0], '/') << label;
    } else {
      EXPECT_EQ(file, "") << label;
    }
    EXPECT_EQ(result.analysisSwitch, c.analysis) << label;
    EXPECT_EQ(opened, c.opened) << label;
    EXPECT_EQ(exit.exitCode, c.exitCode) << label;
    SetFatalErrorExit(nullptr);
    SetAutoRunMode(kAutoRunNone);
  }
  EXPECT_TRUE(AutoRunState().switches.quiet == false);
  AutoRunState() = AutoRunBatch();
}

TEST(StartupLoad, ALibraryFailureEndsTheProgramUnlessAMenuBatchRuns) {
  testing::SettingsRoot root;
  for (bool fromMenu : {false, true}) {
    RecordingExit exit;
    SetFatalErrorExit(&exit);
    SetAutoRunFromMenu(fromMenu);
    StartupSteps steps;
    bool menus = false;
    steps.loadLibraries = [] { return 15055; };
    steps.buildMenus = [&] { menus = true; };
    CommandArgs args;
    StartupLoad(args, steps);
    EXPECT_EQ(exit.exitCode, fromMenu ? -1 : 1);
    EXPECT_EQ(menus, fromMenu);
    SetFatalErrorExit(nullptr);
  }
  SetAutoRunFromMenu(false);
}

TEST(StartupLoad, ReopenedDocumentsKeepPlacesAndTheFrontOne) {
  CurrentFilesList list;
  list.files = {{"a.cir", {}, true}, {"gone.cir", {}, true}, {"b.txt", {}, false}};
  list.front = "a.cir";
  std::string log;
  static int frames[2];
  ReopenSteps steps;
  steps.topFrame = [] { return nullptr; };
  steps.open = [&](const std::string& path) -> void* {
    log += "open " + path + (Settings().openingDocuments ? " (opening)" : "") + "\n";
    if (path == "gone.cir") return nullptr;
    return path == "a.cir" ? &frames[0] : &frames[1];
  };
  steps.restorePlacement = [&](void* frame, const WindowPlacement&) {
    log += std::string("place ") + (frame == &frames[0] ? "a" : "b") + "\n";
  };
  steps.frameOfOpenDocument = [&](const std::string& path) -> void* { return path == "a.cir" ? &frames[0] : nullptr; };
  steps.bringToTop = [&](void* frame) { log += std::string("top ") + (frame == &frames[0] ? "a" : "b") + "\n"; };
  ReopenCurrentFiles(list, steps);
  EXPECT_EQ(log, "open a.cir (opening)\nplace a\nopen gone.cir (opening)\nopen b.txt (opening)\ntop a\n");
  EXPECT_FALSE(Settings().openingDocuments);
}

}  // namespace
}  // namespace orvx
