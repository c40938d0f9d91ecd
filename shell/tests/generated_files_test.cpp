/*
 * Checks the cleanup of files that analyses leave behind: matching names to patterns, scanning
 * folders, deleting at exit, and storing the choice in the settings. Kinds are indexes into one
 * table, and the same index selects a pattern, a scan and a deleteAtExit flag. The flags, the
 * cleanup folders and the subfolder option are shared by the whole process, so each test that
 * changes them puts them back.
 */
#include "shell/prefs/generated_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "core/files/search_paths.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"
#include "shell/tests/update_fixtures.h"

namespace orvx {
namespace {

using update_fixtures::ScratchFolder;

TEST(GeneratedFiles, PatternsMatchWholeExtensionsWithoutCase) {
  EXPECT_EQ(kGeneratedFileKinds.size(), 33u);
  EXPECT_EQ(GeneratedFilePattern(5), "HWNO");
  EXPECT_EQ(GeneratedFilePattern(23), "INX*");
  EXPECT_EQ(GeneratedFilePattern(31), "???_BAK");
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a.tno", "TNO", true},         {"a.TNO", "TNO", true},         {"a.tnox", "TNO", false},
      {"tno", "TNO", false},          {"a.b.ano", "ANO", true},       {"x.INX", "INX*", true},
      {"x.inx12", "INX*", true},      {"x.in", "INX*", false},        {"c.cir_bak", "???_BAK", true},
      {"c.ci_bak", "???_BAK", false}, {"c.bak_cir", "BAK_???", true}, {"c.bak_cirx", "BAK_???", false}};
  for (const Case& c : cases) EXPECT_EQ(MatchesGeneratedPattern(c.name, c.pattern), c.match) << c.name;
}

class CleanupTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Near misses lie among the real matches: tnox is one letter too long, d.inx is in the wrong
    // folder, and outside is not among the cleanup folders but is reached by a link.
    for (const char* name : {"data/a.tno", "data/sub/b.TNO", "data/c.tnox", "data/d.inx", "data/e.cir_bak",
                             "lib/f.ano", "inx/g.inx2", "outside/h.tno"})
      dir.Write(name, "12345");
    symlink((dir / "outside/h.tno").c_str(), (dir / "data/link.tno").c_str());
    folders = {dir / "data", dir / "lib", dir / "inx"};
    SetCleanupFoldersForTest(&folders);
    // The old value is read before it is overwritten, so that TearDown can restore it.
    subfolders = LookInSubfolders();
    SetLookInSubfolders(1);
  }
  void TearDown() override {
    // The override is given a pointer to this fixture's folders, so it has to be withdrawn before
    // the fixture is destroyed.
    SetCleanupFoldersForTest(nullptr);
    SetLookInSubfolders(subfolders);
    CleanupFlags() = CleanupFlagSet{};
  }
  // Returns paths relative to the scratch folder, sorted so that the order in which folders are
  // read does not matter.
  std::vector<std::string> List(std::vector<int> kinds) {
    std::vector<GeneratedFile> files;
    ScanGeneratedFiles(kinds, ScanMode::kList, &files);
    std::vector<std::string> names;
    for (const GeneratedFile& f : files) names.push_back(f.path.substr(dir.path().size() + 1));
    std::sort(names.begin(), names.end());
    return names;
  }
  ScratchFolder dir;
  CleanupFolders folders;
  int subfolders = 0;
};

TEST_F(CleanupTree, ListsTestsAndDeletesOnlyRegularFilesInsideTheFolders) {
  EXPECT_EQ(List({0}), (std::vector<std::string>{"data/a.tno", "data/sub/b.TNO"}));
  EXPECT_EQ(List({23}), std::vector<std::string>{"inx/g.inx2"});  // not data/d.inx
  EXPECT_EQ(List({1, 31}), (std::vector<std::string>{"data/e.cir_bak", "lib/f.ano"}));
  // The test mode answers yes or no: two files match kind 0, and the result is still 1.
  EXPECT_EQ(ScanGeneratedFiles({0}, ScanMode::kTest), 1);
  EXPECT_EQ(ScanGeneratedFiles({2}, ScanMode::kTest), 0);

  CleanupFlags().deleteAtExit[0] = 1;
  EXPECT_EQ(CleanupAtExit(true), 0);  // an update is to be installed
  EXPECT_TRUE(dir.Has("data/a.tno"));
  EXPECT_EQ(CleanupAtExit(false), 2);
  EXPECT_FALSE(dir.Has("data/a.tno"));
  EXPECT_FALSE(dir.Has("data/sub/b.TNO"));
  EXPECT_TRUE(dir.Has("data/c.tnox"));
  EXPECT_TRUE(dir.Has("outside/h.tno"));  // the link was neither followed nor deleted
  EXPECT_TRUE(dir.Has("data/link.tno"));
  // Only kind 0 was marked, so a file of another kind stays although its folder was scanned for
  // the lists above.
  EXPECT_TRUE(dir.Has("lib/f.ano"));
}

TEST(CleanupSettings, WritesOnlyMarkedKindsAndShowAll) {
  testing::SettingsRoot root;
  ASSERT_EQ(LoadSettings(nullptr), 0);
  CleanupFlags().deleteAtExit[0] = 1;
  CleanupFlags().deleteAtExit[31] = 1;
  ASSERT_EQ(SaveSettings(), 0);
  // Unmarked kinds are left out of the section, but ShowAll is written even when it is false.
  EXPECT_EQ(testing::SectionBody(root.Read(), "Cleanup"),
            (std::vector<std::string>{"TNO=True", "???_BAK=True", "ShowAll=False"}));
  std::string edited = root.Read();
  edited.replace(edited.find("ShowAll=False"), 13, "hwno=True\r\nShowAll=True");
  root.Write(edited);
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // The lower-case key hwno still finds entry 5, and entry 1, which has no key in the file, loads
  // as 0.
  EXPECT_EQ(CleanupFlags().deleteAtExit[5], 1);
  EXPECT_EQ(CleanupFlags().deleteAtExit[0], 1);
  EXPECT_EQ(CleanupFlags().deleteAtExit[1], 0);
  EXPECT_EQ(CleanupFlags().showAll, 1);
  CleanupFlags() = CleanupFlagSet{};
}

TEST(CleanupSettings, TotalLine) {
  EXPECT_EQ(CleanupTotalText("%1 files, %2 bytes", 0, 0), "0 files, 0 bytes");
  EXPECT_EQ(CleanupTotalText("%1 files, %2 bytes", 1200, 1234567), "1,200 files, 1,234,567 bytes");
}

}  // namespace
}  // namespace orvx
