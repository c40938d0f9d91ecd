/*
 * Checks the test for files changed on disk, the lookup of help and recent-file commands, and the
 * question about unsaved documents when all windows close. The two fakes write each question and
 * action of interest into a calls list, so a test compares both what was done and in which order.
 * Answers such as yes, cancel or a failed save are set on the fake before the call.
 */
#include "shell/main_window/file_commands.h"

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
  // False stands for a file that is not there, and the time is then left unset. The check passes
  // over such a document without a question, as gone.cir shows.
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
  // The last two fields are the modified flag and the remembered file time. The flag picks the
  // question: 13516 for an unmodified document, 13517 for one with changes that a reload would
  // lose.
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
  // After a no, the new disk time is remembered; otherwise the same change would be asked about at
  // every check.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"ask 13516 a.cir", "time 11", "ask 13517 b.txt", "time 21"}));
  host.calls.clear();
  host.answer = true;
  // The time of a.cir now equals the one on disk, so it is only refreshed. The time of b.txt is 20
  // against 21, and the yes leads to a reload.
  host.docs = {{&a, "a.cir", false, 11}, {&b, "b.txt", false, 20}};
  EXPECT_TRUE(CheckDocumentsChangedOnDisk(flags, host));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"refresh", "ask 13516 b.txt", "reload"}));
}

TEST(FileCommands, HelpAndRecentFileCommands) {
  ASSERT_NE(FindHelpCommand(17852), nullptr);
  EXPECT_STREQ(FindHelpCommand(17852)->document, "rm11.pdf");
  EXPECT_EQ(FindHelpCommand(17850)->kind, HelpCommand::kUpdates);
  EXPECT_EQ(FindHelpCommand(17756), nullptr);
  // The index is the command minus 18600, so the range holds 49 entries, 0 to 48.
  EXPECT_EQ(RecentFileIndex(18600), 0);
  EXPECT_EQ(RecentFileIndex(18648), 48);
  EXPECT_EQ(RecentFileIndex(18649), -1);
}

// The addresses of a, b and c serve as document ids, and docs points into this same object. A copy
// would still hold the ids of its source, and Name would report each of them as "c".
struct FakeSaveChanges : SaveChangesHost {
  bool off = false, cancel = false, saveFails = false;
  int a = 0, b = 0, c = 0;
  std::vector<Document> docs{{&a, "/data/x/a.cir", true}, {&b, "/data/x/b.cir", false}, {&c, "", true}};
  std::vector<bool> choice{true, false};
  std::vector<std::string> calls;
  std::string Name(void* id) const { return id == &a ? "a" : id == &b ? "b" : "c"; }
  bool PromptsOff() override { return off; }
  std::vector<Document> DocumentsWithWindow() override { return docs; }
  // The line records the ticks as they were offered, before choice replaces them. So choice needs
  // one entry for each name asked about, here a and the unnamed c.
  bool ChooseDocumentsToSave(const std::string& word, const std::vector<std::string>& names,
                             std::vector<bool>& ticked) override {
    std::string line = "ask " + word;
    for (std::size_t i = 0; i < names.size(); ++i) line += " " + names[i] + (ticked[i] ? "+" : "-");
    calls.push_back(line);
    ticked = choice;
    return !cancel;
  }
  bool Save(void* id, int count) override {
    calls.push_back("save " + Name(id) + " of " + std::to_string(count));
    return !saveFails;
  }
  void Close(void* id) override { calls.push_back("close " + Name(id)); }
};

TEST(SaveChangesOfAll, AsksOnceSavesTheTickedAndClosesEveryWindow) {
  struct Case {
    const char* name;
    bool off, cancel, saveFails;
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      {"unticked c is discarded",
       false,
       false,
       false,
       1,
       {"ask File a.cir+ unnamed+", "save a of 2", "close a", "close b", "close c"}},
      {"cancel keeps everything", false, true, false, 0, {"ask File a.cir+ unnamed+"}},
      {"a failed save stops the close", false, false, true, 0, {"ask File a.cir+ unnamed+", "save a of 2"}},
      {"no prompt: closes only", true, false, false, 1, {"close a", "close b", "close c"}},
  };
  for (const Case& k : cases) {
    FakeSaveChanges host;
    host.off = k.off;
    host.cancel = k.cancel;
    host.saveFails = k.saveFails;
    // The result is 1 when closing may go on and 0 after a cancel or a failed save; in both of
    // those cases no window has been closed. The unmodified b is not asked about but is still
    // closed.
    EXPECT_EQ(SaveChangesOfAll(host, true), k.result) << k.name;
    EXPECT_EQ(host.calls, k.calls) << k.name;
  }
  FakeSaveChanges clean;  // nothing modified: no question
  clean.docs = {{&clean.b, "/data/x/b.cir", false}};
  EXPECT_EQ(SaveChangesOfAll(clean, false), 1);
  EXPECT_EQ(clean.calls, std::vector<std::string>{"close b"});
}

}  // namespace
}  // namespace orvx
