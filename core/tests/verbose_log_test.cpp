/*
 * Checks the log file that debug switches on the command line turn on. ParseDebugSwitches takes
 * the level and the root folder from the line and creates Verbose.Doc there; VerboseLog then adds
 * entries until StopVerboseLog. Level, log and folders are program-wide, so the fixture gives each
 * test a private folder and ends the log before that folder is removed.
 */
#include "core/log/verbose_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/folders/folders.h"
#include "core/tests/file_test_util.h"

using namespace orvx;
namespace fs = std::filesystem;

namespace {

class VerboseLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = orvx::testing::MakePrivateFolder("orvx_log");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    StopVerboseLog();
    SetVerboseLogFolder(".");
    FreeProgramFolders();
    fs::remove_all(dir_);
  }
  std::string Start(const std::string& switches) {
    // The folder is passed with a closing slash, but RootFolder reports it without one.
    std::string line = "x.cir " + switches + " /ROOT:" + dir_.string() + "/";
    ParseDebugSwitches(line.c_str());
    return line;
  }
  std::string Log() const {
    std::ifstream in(dir_ / "Verbose.Doc", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
};

}  // namespace

TEST_F(VerboseLogFile, LevelsFromSwitches) {
  // A switch counts in either case but only as a whole word, so /DEBUGX does nothing. The higher
  // level wins: /DEBUG after /DEBUGEND does not lower it.
  struct Case {
    const char* switches;
    int level;
  } cases[] = {{"", 0}, {"/debug", 1}, {"/DEBUGEND", 2}, {"/DEBUGEND /DEBUG", 2}, {"/DEBUGX", 0}};
  for (const Case& c : cases) {
    Start(c.switches);
    EXPECT_EQ(VerboseLevel(), c.level) << c.switches;
  }
  ParseDebugSwitches(nullptr);
  EXPECT_EQ(VerboseLevel(), 0);
}

TEST_F(VerboseLogFile, NoSwitchNoFile) {
  Start("");
  VerboseLog("nothing\n");
  EXPECT_FALSE(fs::exists(dir_ / "Verbose.Doc"));
}

TEST_F(VerboseLogFile, HeaderInRootFolderThenEntries) {
  std::string line = Start("/DEBUG");
  EXPECT_EQ(RootFolder(), dir_.string());
  EXPECT_NE(line.find("/DEBUG"), std::string::npos);  // the caller's line is left alone
  // Each call gets its own time stamp, even when it continues a line, so this line ends up with
  // two.
  VerboseLog("first");
  VerboseLog(" runs on\n");
  // The entry is cut to 1000 characters, and its line break goes with the rest. The pattern
  // therefore ends right after the x's, which also proves that nothing was added after the stop.
  VerboseLog("%s\n", std::string(1500, 'x').c_str());
  StopVerboseLog();
  VerboseLog("after stop\n");

  std::string expected_header =
      "Verbose\\.Doc\r\nDate:[0-9]{2}/[0-9]{2}/[0-9]{2}\r\nExecutable date = [A-Z][a-z]{2} [ 0-9]{2} "
      "[0-9]{4}\r\n"
      "Orvane 11\\.2\\.0\\.3 \\(64 bit\\)\r\n"
      "SM_CMONITORS=0\r\nSM_XVIRTUALSCREEN=0\r\nSM_YVIRTUALSCREEN=0\r\nSM_CXVIRTUALSCREEN=0\r\n"
      "SM_CYVIRTUALSCREEN=0\r\nSM_CXSCREEN=0\r\nSM_CYSCREEN=0\r\nDPI X=0\r\nDPI Y=0\r\n";
  std::string time = "[0-9]{2}:[0-9]{2}:[0-9]{2} ";
  std::regex pattern(expected_header + time + "first" + time + " runs on\r\n" + time + "x{1000}$");
  EXPECT_TRUE(std::regex_match(Log(), pattern)) << Log();
}

TEST_F(VerboseLogFile, NeverWritesThroughALinkOrIntoAnotherFile) {
  const fs::path target = dir_ / "target.txt";
  const fs::path log = dir_ / "Verbose.Doc";
  const struct {
    const char* name;
    bool hardLink;
  } cases[] = {{"symbolic link", false}, {"second name of a file", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    { std::ofstream(target, std::ios::binary) << "keep me"; }
    // The second round finds the link of the first one here, and a new link cannot take a name in
    // use.
    fs::remove(log);
    if (c.hardLink)
      fs::create_hard_link(target, log);
    else
      fs::create_symlink(target, log);
    Start("/DEBUG");
    // Both kinds of link lead to the data of the target, so a log opened simply by its name would
    // change that text.
    VerboseLog("entry\n");
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "keep me");
    StopVerboseLog();
  }
}

TEST_F(VerboseLogFile, SwitchesFromTheArgumentsAsGiven) {
  const fs::path spaced = dir_ / "with blank";
  fs::create_directories(spaced);
  // Arguments that arrive already separated are taken one by one, so neither the blank in the path
  // nor the lone quote upsets the switches after it.
  ParseDebugSwitches(CommandArgs{"x.cir", "\"", "/DEBUG", "/ROOT:" + spaced.string()});
  EXPECT_EQ(VerboseLevel(), 1);
  EXPECT_EQ(RootFolder(), spaced.string());
  // The file is there although nothing was logged, as parsing the switch already creates it.
  EXPECT_TRUE(fs::exists(spaced / "Verbose.Doc"));
}
