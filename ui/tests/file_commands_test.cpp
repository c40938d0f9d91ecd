/*
 * Drives the check for files changed on disk through a fake host that holds the documents and file
 * times and logs each question and action as text, so whole call sequences can be compared. A
 * second test looks up help and recent-file commands by id.
 */
#include "ui/shell/file_commands.h"

#include <gtest/gtest.h>

#include <map>

namespace orvx {
namespace {

struct FakeDisk : DiskCheckHost {
  bool wait = false;
  std::vector<Document> docs;
  std::map<std::string, std::int64_t> times;
  bool answer = true;
  std::vector<std::string> calls;
  bool MustWait() override { return wait; }
  std::vector<Document> DocumentsWithFileAndWindow() override { return docs; }
  bool FileTime(const std::string& path, std::int64_t* time) override {
    auto it = times.find(path);
    if (it == times.end()) return false;
    *time = it->second;
    return true;
  }
  bool Writable(const std::string&) override { return true; }
  void SetWritable(void*, bool) override {}
  bool Ask(int message, const std::string& path) override {
    calls.push_back("ask " + std::to_string(message) + " " + path);
    return answer;
  }
  void Reload(void*) override { calls.push_back("reload"); }
  void RememberTime(void*, std::int64_t time) override { calls.push_back("time " + std::to_string(time)); }
  void Refresh(void*) override { calls.push_back("refresh"); }
};

TEST(FileCommands, ChangedFilesAreAskedAboutOnceNothingWaits) {
  FakeDisk host;
  int a = 0, b = 0, c = 0;
  // A document gives its handle, its path, a flag that selects the question (13516 for false,
  // 13517 for true) and its remembered time; gone.cir has no file time, so nothing is asked about
  // it.
  host.docs = {{&a, "a.cir", false, 10}, {&b, "b.txt", true, 20}, {&c, "gone.cir", false, 5}};
  host.times = {{"a.cir", 11}, {"b.txt", 21}};
  DiskCheckFlags flags;
  host.wait = true;  // a dialog is open: postponed
  EXPECT_FALSE(CheckDocumentsChangedOnDisk(flags, host));
  EXPECT_TRUE(flags.postponed);
  EXPECT_TRUE(host.calls.empty());
  flags.postponed = false;  // the idle pass clears it and runs the check
  host.wait = false;
  host.answer = false;
  EXPECT_TRUE(CheckDocumentsChangedOnDisk(flags, host));
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"ask 13516 a.cir", "time 11", "ask 13517 b.txt", "time 21"}));
  host.calls.clear();
  // a.cir now carries the disk's time, 11, and brings no question; b.txt still has 20 against 21,
  // and a yes reloads it where a no recorded the new time.
  host.answer = true;
  host.docs = {{&a, "a.cir", false, 11}, {&b, "b.txt", false, 20}};
  EXPECT_TRUE(CheckDocumentsChangedOnDisk(flags, host));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"refresh", "ask 13516 b.txt", "reload"}));
}

TEST(FileCommands, HelpAndRecentFileCommands) {
  ASSERT_NE(FindHelpCommand(17852), nullptr);
  EXPECT_STREQ(FindHelpCommand(17852)->document, "rm11.pdf");
  EXPECT_EQ(FindHelpCommand(17850)->kind, HelpCommand::kUpdates);
  EXPECT_EQ(FindHelpCommand(17756), nullptr);
  EXPECT_EQ(RecentFileIndex(18600), 0);
  // 48 is the last index: 18600 + 48 = 18648, and the next id gives -1.
  EXPECT_EQ(RecentFileIndex(18648), 48);
  EXPECT_EQ(RecentFileIndex(18649), -1);
}

}  // namespace
}  // namespace orvx
