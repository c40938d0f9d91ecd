#include "shell/main_window/command_line_handover.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(HandOver, ArgumentsRoundTripAndBadMessagesAreRefused) {
  const std::vector<std::string> args = {"/UseCurrentExe", "/home/u/my circuits/a;rm -rf x.cir", "$(id)",
                                         "/T"};
  auto bytes = EncodeHandOver(args);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(DecodeHandOver(*bytes), args);

  bool needMore = false;
  EXPECT_FALSE(DecodeHandOver(bytes->substr(0, bytes->size() - 1), &needMore));
  EXPECT_TRUE(needMore);
  EXPECT_FALSE(DecodeHandOver(*bytes + "x", &needMore));  // bytes left over
  EXPECT_FALSE(needMore);
  std::string wrongNumber = *bytes;
  wrongNumber[4] = 0x02;
  EXPECT_FALSE(DecodeHandOver(wrongNumber, &needMore));
  EXPECT_FALSE(needMore);
  // A length far past the end or the bound does not allocate or wait.
  std::string huge = bytes->substr(0, 12) + std::string("\xff\xff\xff\x7f", 4);
  EXPECT_FALSE(DecodeHandOver(huge, &needMore));
  EXPECT_FALSE(needMore);

  EXPECT_FALSE(EncodeHandOver(std::vector<std::string>(kHandOverMaxArguments + 1, "a")));
  EXPECT_FALSE(EncodeHandOver({std::string(kHandOverMaxBytes + 1, 'a')}));
  EXPECT_FALSE(EncodeHandOver({std::string("a\0b", 3)}));
}

TEST(HandOver, CommandLineQuotesBlanksAndDropsWhatItCannotWrite) {
  EXPECT_EQ(
      CommandLineFromArguments({"/UseCurrentExe", "my file.cir", "bad\"quote.cir", "line\nbreak", "/T"}),
      "/UseCurrentExe \"my file.cir\" /T");
  EXPECT_EQ(MainTitle(true).rfind("Orvane 11.2.0.3 (", 0), 0u);
  EXPECT_EQ(MainTitle(false), MainTitle(true) + " Minion");
}

struct FakeHost : CommandLineHost {
  bool autoRun = false, dialog = false, run = false, analysis = false, dynamic = false, topContext = true;
  std::vector<std::string> calls;
  bool AutoRunOrDemo() override { return autoRun; }
  bool DialogOpen() override { return dialog; }
  bool RunActive() override { return run; }
  bool AnalysisActive() override { return analysis; }
  bool DynamicMode() override { return dynamic; }
  void StopDynamicMode() override { calls.push_back("stop dynamic"); }
  void CloseAnalysisLimitsDialog() override {}
  void CloseAnalysisWindow() override { calls.push_back("close analysis"); }
  void BringMainWindowToFront() override { calls.push_back("front"); }
  void ReportWarning(const std::string& text) override { calls.push_back("warn " + text); }
  int DocumentKind(const std::string& path) override {
    if (path.ends_with(".cir")) return 1;
    if (path.ends_with(".txt")) return 2;
    return -1;
  }
  void OpenDocumentOfKind(const std::string& path, int kind) override {
    calls.push_back("open " + path + " " + std::to_string(kind));
  }
  bool HasTopDocumentContext() override { return topContext; }
  void RunCommand(int id) override { calls.push_back("command " + std::to_string(id)); }
  void RunAnalysisOnTopDocument(int a) override { calls.push_back("analysis " + std::to_string(a)); }
};

TEST(CommandLine, OpensKnownFilesAndRunsTheSwitchedAnalysis) {
  struct Case {
    std::vector<std::string> args;
    bool analysisActive;
    std::vector<std::string> calls;
  } cases[] = {
      {{"/UseCurrentExe", "my file.cir", "x.pdf", "n.txt", "/T"},
       false,
       {"stop dynamic", "front", "open my file.cir 1", "open n.txt 2", "analysis 0"}},
      {{"a.cir", "/DYNAMIC_AC"}, false, {"stop dynamic", "front", "open a.cir 1", "command 17628"}},
      {{"a.cir", "/DYNAMIC_DC"}, false, {"stop dynamic", "front", "open a.cir 1", "command 17629"}},
      // While an analysis is shown its window is closed and circuits are not opened.
      {{"a.cir", "n.txt"}, true, {"close analysis", "front", "open n.txt 2"}},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.analysis = c.analysisActive;
    CommandLineRunner runner(host);
    runner.HandOver(c.args);
    EXPECT_EQ(host.calls, c.calls) << c.args[0];
    EXPECT_EQ(runner.analysis, -1);
  }
}

TEST(CommandLine, WaitsForAnOpenDialogAndRunsFromTheQueue) {
  FakeHost host;
  host.dialog = true;
  CommandLineRunner runner(host);
  runner.RunCommandLine("a.cir /T");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(
      host.calls[0],
      "warn Warning...All dialog boxes must be exited and the analysis must be finished before the command "
      "'a.cir /T' can be executed");
  runner.RunQueued();  // the dialog is still open
  EXPECT_EQ(runner.Queue().size(), 1u);
  host.dialog = false;
  host.calls.clear();
  runner.RunQueued();
  EXPECT_TRUE(runner.Queue().empty());
  EXPECT_EQ(host.calls, (std::vector<std::string>{"stop dynamic", "front", "open a.cir 1", "analysis 0"}));

  host.autoRun = true;  // AutoRun takes nothing
  host.calls.clear();
  runner.HandOver({"b.cir", "/T"});
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(runner.Queue().empty());
}

}  // namespace
}  // namespace orvx
