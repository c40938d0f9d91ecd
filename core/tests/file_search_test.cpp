/*
 * Checks how a file name is turned into a path through folder lists held per kind (data, library,
 * picture, document) and per named group. Settings, .PATH additions and user groups are merged
 * into one list, which is split, walked folder by folder, and searched or used to place a new
 * file. These lists, the subfolder switch and the remembered searches are global, so the fixture
 * clears the lists and the switch around each test. The tests work on real files in a scratch
 * folder. The last ones add macro files and the recent files list.
 */
#include "core/files/file_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/path_groups.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

// Every test starts and ends with empty path data.
class PathTest : public ::testing::Test {
 protected:
  // Clearing before the test as well protects it from path data that other code in the same
  // process has set.
  void SetUp() override { ResetPaths(); }
  void TearDown() override { ResetPaths(); }
  static void ResetPaths() {
    for (int kind : {kPathData, kPathLibrary, kPathPicture, kPathDocument}) SetPathSetting(kind, "");
    SetLookInSubfolders(0);
    SetUserPathGroups({});
    ClearDotPathAdditions();
  }
  // Makes the folders (and files, names ending in ".x" style extensions).
  std::string Folder(const std::string& name) {
    fs::create_directories(scratch.Path(name));
    return scratch.Path(name);
  }
  std::string File(const std::string& name) {
    // The parent folders must exist before the file can be written, so a test can name a deep path
    // in one step.
    fs::create_directories(fs::path(scratch.Path(name)).parent_path());
    return scratch.Write(name, "* circuit\n");
  }

  testing::ScratchFolder scratch;
  ScopedServicesReset services;
};

// Each kind has a short and a long name, matched whole and in any letter case. The program folder
// is not a kind that can be named, so it gives -1.
TEST_F(PathTest, KindNames) {
  struct {
    const char* name;
    int kind;
  } cases[] = {{"DATA", 0}, {"data", 0},     {"LIB", 1},   {"Library", 1}, {"pic", 2},     {"PICTURE", 2},
               {"Doc", 5},  {"DOCUMENT", 5}, {"LIBS", -1}, {"", -1},       {"PROGRAM", -1}};
  for (const auto& c : cases) EXPECT_EQ(PathKindFromName(c.name), c.kind) << c.name;
}

TEST_F(PathTest, FolderListsSplitWithQuotesAndDropRepeats) {
  EXPECT_EQ(SplitFolderList("C:\\Lib1;\"C:\\My;Lib\""), (V{"C:\\Lib1", "C:\\My;Lib"}));
  // Repeats are found without regard to letter case, and the first spelling stays. The blank item
  // between the separators is dropped.
  EXPECT_EQ(SplitFolderList("C:\\A;c:\\a; ;C:\\B"), (V{"C:\\A", "C:\\B"}));
  EXPECT_EQ(SplitFolderList(";;  a  ;\tb;"), (V{"a", "b"}));
  // An over-long folder is skipped, never cut into another folder's name.
  EXPECT_EQ(SplitFolderList("a;" + std::string(300, 'x') + ";b"), (V{"a", "b"}));
  std::string item;
  // The result is where the next item starts: the quoted item ends at 5, the ';' is at 7, so 8 is
  // the "z". The ';' inside the quotes does not end the item.
  EXPECT_EQ(NextPathItem(item, " \"x;y\" ;z", 0), 8u);
  EXPECT_EQ(item, "x;y");
}

TEST_F(PathTest, DotPathStatementsGoBeforeTheSettingsUntilCleared) {
  SetPathSetting(kPathLibrary, "C:\\Lib1");
  EXPECT_EQ(AddDotPathStatement(nullptr, ".PATH LIB D:\\Extra"), 0);
  EXPECT_EQ(SearchPathsOfKind(kPathLibrary), "D:\\Extra;C:\\Lib1");
  // A built-in kind can also be asked for as a group by its name, with the same merged list.
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "Library"), "D:\\Extra;C:\\Lib1");
  ClearDotPathAdditions();
  EXPECT_EQ(SearchPathsOfKind(kPathLibrary), "C:\\Lib1");

  EXPECT_EQ(AddDotPathStatement(nullptr, ".path data X"), 0);
  // Leading blanks and the letter case of the keyword do not matter, and later statements go
  // behind earlier ones, which gives X before Y and Z.
  EXPECT_EQ(AddDotPathStatement(nullptr, "  .PATH DATA \"Y;Z\""), 0);
  // The enclosing quotes of a .PATH list go: its ';' separates folders.
  EXPECT_EQ(SplitFolderList(*SearchPathsOfKind(kPathData)), (V{"X", "Y", "Z"}));

  // A .PATH group comes before the user group of the same name.
  SetUserPathGroups({{"MyLibs", "U1;U2"}});
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "mylibs"), "U1;U2");
  EXPECT_EQ(AddDotPathStatement(nullptr, ".PATH MYLIBS P1"), 0);
  EXPECT_EQ(AddDotPathStatement(nullptr, ".PATH mylibs P2"), 0);
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "MyLibs"), "P1;P2;U1;U2");
  EXPECT_EQ(AddDotPathStatement(nullptr, ".PATH Only O1"), 0);
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "only"), "O1");
  // An unknown group gives no value at all, while a kind without folders gives an empty text;
  // callers can tell the two apart.
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "Nowhere"), std::nullopt);
  ClearDotPathAdditions();
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "Only"), std::nullopt);
  EXPECT_EQ(SearchPathsOfKind(kPathGroup, "MyLibs"), "U1;U2");

  EXPECT_EQ(SearchPathsOfKind(kPathProgram), ProgramFolder());
  EXPECT_EQ(SearchPathsOfKind(kPathIndex), ProgramFolder() + "/inx/");
  EXPECT_EQ(SearchPathsOfKind(7), "");
}

TEST_F(PathTest, DotPathParsing) {
  std::string folders, group;
  int kind = 0;
  EXPECT_EQ(ParseDotPath(".PATH LIBRARY \"C:\\My;Lib\" ", folders, kind, &group), 0);
  EXPECT_EQ(kind, kPathLibrary);
  // A single quoted folder loses its quotes here, so this text holds a bare ';'. With several
  // quoted items, as in the next call, the quotes stay for SplitFolderList to use.
  EXPECT_EQ(folders, "C:\\My;Lib");
  EXPECT_EQ(ParseDotPath(".PATH Parts \"a\";\"b\"", folders, kind, &group), 0);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(group, "Parts");
  EXPECT_EQ(SplitFolderList(folders), (V{"a", "b"}));
  // A quote without its partner is an error, whether it is the opening or the closing one.
  EXPECT_EQ(ParseDotPath(".PATH DATA \"C:\\x", folders, kind, &group), 15047);
  EXPECT_EQ(ParseDotPath(".PATH DATA C:\\x\"", folders, kind, &group), 15047);
  // Another statement is not an error: the result is 0, and kind -1 with an empty group is what
  // says that nothing was parsed.
  EXPECT_EQ(ParseDotPath(".PATHS DATA x", folders, kind, &group), 0);
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(group, "");
  // The result is the position behind the keyword, here 1 blank plus 5 characters. A '(' may
  // follow directly, but a letter makes it a different word.
  EXPECT_EQ(MatchDotPathKeyword(" .path(x"), 6);
  EXPECT_EQ(MatchDotPathKeyword(".PATHX"), 0);

  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  // The problem is reported here with the statement's text, and 15055 is returned in place of the
  // parser's 15047. No folder is added.
  EXPECT_EQ(AddDotPathStatement(nullptr, ".PATH DATA \"C:\\x"), 15055);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find(".PATH DATA \"C:\\x"), std::string::npos)
      << messages.messages[0].text;
  EXPECT_EQ(SearchPathsOfKind(kPathData), "");
  EXPECT_EQ(AddDotPathStatement(nullptr, ".MODEL D1 D"), 0);
}

TEST_F(PathTest, WalkIsBreadthFirstAndEndsOnLinkLoops) {
  const std::string a = Folder("A"), b = Folder("B");
  Folder("A/1");
  Folder("A/2/deep");
  Folder("B/1");
  // The two links make a cycle from A to A/2 and back, so a walk that followed links blindly would
  // not end.
  fs::create_directory_symlink(a, scratch.Path("A/2/loop"));
  fs::create_directory_symlink(scratch.Path("A/2"), scratch.Path("A/1/back"));
  File("A/file.txt");

  V visited;
  // Returning 1 asks for the next folder; 0 ends the walk, and ForEachFolder returns it.
  auto record = [&](const std::string& folder) {
    visited.push_back(folder);
    return 1;
  };
  EXPECT_EQ(ForEachFolder(a + ";" + b, false, record), 1);
  EXPECT_EQ(visited, (V{a, b}));

  visited.clear();
  EXPECT_EQ(ForEachFolder(a + ";" + b, true, record), 1);
  // First come the listed folders, then their subfolders, then the next level. Neither link name
  // appears, and neither does the plain file.
  EXPECT_EQ(visited, (V{a, b, a + "/1", a + "/2", b + "/1", a + "/2/deep"}));

  V collected;
  int calls = 0;
  EXPECT_EQ(ForEachFolder(
                a + ";" + b, true, [&](const std::string&) { return ++calls < 2 ? 1 : 0; }, &collected),
            0);
  // The list holds folders found, not just visited: the subfolders of A were added when A was
  // visited, but the walk stopped at B before B/1 was added.
  EXPECT_EQ(collected, (V{a, b, a + "/1", a + "/2"}));

  V listed;
  ListFolders(listed, b + ";" + b, true);
  EXPECT_EQ(listed, (V{b, b + "/1"}));

  std::string missing;
  // The result is 0 with the first missing folder named, or 1 when every listed folder exists.
  EXPECT_EQ(FirstMissingFolder(a + ";" + scratch.Path("none") + ";" + b, missing), 0);
  EXPECT_EQ(missing, scratch.Path("none"));
  EXPECT_EQ(FirstMissingFolder(a, missing), 1);
  SetPathSetting(kPathData, scratch.Path("none") + ";" + b);
  EXPECT_EQ(FirstExistingFolder(kPathData), b);
  const std::string list = scratch.Path("none");
  // A list passed in replaces the setting; its one folder is missing, so the result is empty
  // although B exists.
  EXPECT_EQ(FirstExistingFolder(kPathData, &list), "");
}

TEST_F(PathTest, FindFileInPathsFollowsGroupsAndKinds) {
  const std::string l1 = Folder("L1"), l2 = Folder("L2"), d1 = Folder("D1");
  const std::string lib = File("L2/x.lib");
  SetPathSetting(kPathLibrary, l1 + ";" + l2);
  SetPathSetting(kPathData, d1);

  // The group in the name decides, not the kind passed: the file is found in the Library folders
  // although Data is asked for.
  std::string name = "<Library>x.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathData), 0);
  EXPECT_EQ(name, lib);
  name = " x.lib ";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 0);
  EXPECT_EQ(name, lib);

  for (const char* empty : {"  ", "<Library>"}) {
    name = empty;
    EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 15952) << empty;
  }
  // A name that is not found comes back unchanged, prefix included, so it can still be shown as
  // the user wrote it.
  name = "<Nowhere>x.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 15952);
  EXPECT_EQ(name, "<Nowhere>x.lib");
  // A prefix without its '>' is a malformed name, with a code different from that of a missing
  // file.
  name = "<Data x.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 10960);
  EXPECT_EQ(name, "<Data x.lib");
  std::string forKind = "<Data x.lib";
  EXPECT_EQ(FindFileForKind(forKind, kPathData), 10960);

  // Absolute names are only tested, and listed as tried.
  V tried;
  name = lib;
  EXPECT_EQ(FindFileInPaths(name, kPathData, nullptr, &tried), 0);
  EXPECT_EQ(tried, (V{lib}));
  name = scratch.Path("L1/none.lib");
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 15952);
  EXPECT_EQ(name, scratch.Path("L1/none.lib"));
  // A drive letter counts as absolute on this system too, so the name is not joined to the Library
  // folders.
  name = "C:\\abs\\x.lib";
  tried.clear();
  EXPECT_NE(FindFileInPaths(name, kPathLibrary, nullptr, &tried), 0);
  EXPECT_EQ(tried, (V{"C:\\abs\\x.lib"}));

  std::string report = "x";
  AppendSearchReport(report, "none.lib", kPathLibrary);
  // The report is appended to the text already there, with one folder to a line.
  EXPECT_EQ(report, "xTried Paths:\r\n" + l1 + "\r\n" + l2 + "\r\n");
}

TEST_F(PathTest, FindFileInPathsPreferredFolderCaseAndSubfolders) {
  const std::string lib = Folder("Lib"), pref = Folder("Pref");
  const std::string inLib = File("Lib/x.lib"), inPref = File("Pref/x.lib");
  const std::string mixed = File("Lib/Sub/Amp.LIB");
  SetPathSetting(kPathLibrary, lib);

  std::string name = "x.lib";
  // The preferred folder is searched before the setting, which also holds an x.lib.
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary, pref.c_str()), 0);
  EXPECT_EQ(name, inPref);
  name = "<Library>x.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary, pref.c_str()), 0);
  EXPECT_EQ(name, inLib);  // no preferred folder for a group

  // Stored names from other systems: backslashes and another letter case.
  name = "sub\\amp.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 0);
  // The name comes back with the spelling found on disk, not the one that was asked for.
  EXPECT_EQ(name, mixed);

  // The file lies one level down, so the bare name finds it only once subfolders are searched.
  name = "amp.lib";
  EXPECT_NE(FindFileInPaths(name, kPathLibrary), 0);
  SetLookInSubfolders(1);
  name = "amp.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 0);
  EXPECT_EQ(name, mixed);
}

// A run remembers its Library searches: each case asks again and gets the
// run's first answer, found or missing, with the same tried folders. The next
// run (or any search outside a run) sees the folders as they are now.
TEST_F(PathTest, RememberedSearchesLastOneRun) {
  const std::string l1 = Folder("L1"), l2 = Folder("L2");
  SetPathSetting(kPathLibrary, l1 + ";" + l2);
  SetPathSetting(kPathData, l1);
  const std::string found = File("L2/found.lib");
  // Ends the remembering even when an ASSERT leaves the test early; otherwise later tests would
  // get this run's answers.
  struct EndOnExit {
    ~EndOnExit() { EndRememberedSearches(); }
  } endOnExit;

  BeginRememberedSearches();
  std::string name = "found.lib";
  ASSERT_EQ(FindFileInPaths(name, kPathLibrary), 0);
  V tried;
  std::string missing = "later.lib";
  ASSERT_EQ(FindFileInPaths(missing, kPathLibrary, nullptr, &tried), 15952);
  EXPECT_EQ(tried, (V{l1, l2}));
  std::string data = "later.lib";
  EXPECT_EQ(FindFileInPaths(data, kPathData), 15952);

  // From here the disk contradicts both remembered answers: the found file is gone and the missing
  // one exists.
  fs::remove(found);
  const std::string later = File("L1/later.lib");
  name = "found.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 0);
  EXPECT_EQ(name, found);
  tried.clear();
  missing = "later.lib";
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary, nullptr, &tried), 15952);
  EXPECT_EQ(missing, "later.lib");
  // A remembered miss also fills in the folders tried, so a report made from it names the same
  // places as the first.
  EXPECT_EQ(tried, (V{l1, l2}));
  // Other kinds, another search list and a caller's own tried list reach the disk.
  data = "later.lib";
  EXPECT_EQ(FindFileInPaths(data, kPathData), 0);
  // A tried list that already has entries makes the call search the disk again, where the file now
  // exists.
  tried = {l2};
  missing = "later.lib";
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary, nullptr, &tried), 0);
  // The same folders in another order are a different list. The old order is put back below, so
  // the reset is tested with the list that had remembered answers.
  SetPathSetting(kPathLibrary, l2 + ";" + l1);
  missing = "later.lib";
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary), 0);
  SetPathSetting(kPathLibrary, l1 + ";" + l2);

  // A reset (a generation outside a run) forgets; so does the run's end.
  ResetPathCache();
  missing = "later.lib";
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary), 0);
  EXPECT_EQ(missing, later);
  name = "found.lib";
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 15952);
  EndRememberedSearches();
  fs::remove(later);
  missing = "later.lib";
  // A miss outside a run is not kept: the file written next is found at once by the same search.
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary), 15952);
  File("L2/later.lib");
  missing = "later.lib";
  EXPECT_EQ(FindFileInPaths(missing, kPathLibrary), 0);
  EXPECT_EQ(missing, scratch.Path("L2/later.lib"));
}

TEST_F(PathTest, OverlongCandidateIsSkipped) {
  const std::string first = Folder("first");
  std::string deep = "d";
  while (scratch.Path(deep).size() < 235) deep += "/" + std::string(40, 'd');
  // Each folder name has 40 characters, short enough for the file system, while the whole path
  // grows to at least 235. The slash and the 35 characters of the file name then take it past 260.
  const std::string longFolder = Folder(deep);
  const std::string fileName = "a_rather_long_library_file_name.lib";
  File(deep + "/" + fileName);
  // The test's own precondition: with a shorter path it would not reach the limit.
  ASSERT_GE((longFolder + "/" + fileName).size(), 260u);
  SetPathSetting(kPathLibrary, first + ";" + longFolder);
  std::string name = fileName;
  // The file is there, but its path is too long, so the search reports it as missing and leaves
  // the name as it was.
  EXPECT_EQ(FindFileInPaths(name, kPathLibrary), 15952);
  EXPECT_EQ(name, fileName);
}

TEST_F(PathTest, LastResortIsTheCurrentFolder) {
  const std::string here = Folder("here");
  const std::string file = File("here/local.cir");
  const fs::path previous = fs::current_path();
  fs::current_path(here);
  std::string name = "local.cir";
  const int rc = FindFileInPaths(name, kPathLibrary);
  // The working folder belongs to the whole process, so it is put back before anything is checked.
  fs::current_path(previous);
  EXPECT_EQ(rc, 0);
  // The name is resolved after the working folder was put back, so it has to be a full path
  // already. Canonical forms are compared because the scratch folder may be reached through a
  // link.
  EXPECT_EQ(fs::canonical(name), fs::canonical(file));
}

TEST_F(PathTest, FindFileForKindNeverNeedsTheFile) {
  const std::string doc = Folder("Doc");
  SetPathSetting(kPathDocument, scratch.Path("missing") + ";" + doc);
  std::string name = "x.cir";
  // The folder passed in is used as it is, although it does not exist: the result is a place for a
  // file, not a file found.
  EXPECT_EQ(FindFileForKind(name, kPathDocument, "/nonexistent/out"), 0);
  EXPECT_EQ(name, "/nonexistent/out/x.cir");
  name = "x.cir";
  EXPECT_EQ(FindFileForKind(name, kPathDocument), 0);
  // Without such a folder, the first folder of the kind that exists is taken; the missing one in
  // front is passed over.
  EXPECT_EQ(name, doc + "/x.cir");
  name = "/abs/./dir/../y.cir";
  EXPECT_EQ(FindFileForKind(name, kPathDocument, "/other"), 0);
  // An absolute name ignores the folder passed in, and its "." and ".." parts are removed as text,
  // since /abs/dir need not exist.
  EXPECT_EQ(name, "/abs/y.cir");

  // A prefixed name goes to the first group folder that holds its folder part.
  const std::string g1 = Folder("G1"), g2 = Folder("G2");
  Folder("G2/sub");
  SetUserPathGroups({{"Grp", g1 + ";" + g2}});
  // G1 comes first but has no "sub" folder, so the new file goes to G2, and the group is matched
  // in any letter case.
  name = "<grp>sub/new.cir";
  EXPECT_EQ(FindFileForKind(name, kPathDocument), 0);
  EXPECT_EQ(name, g2 + "/sub/new.cir");

  name = "dir\\z.pic";
  PathInKindFolder(name, kPathDocument);
  // Just the last part of the name is kept; its own folder "dir" is dropped.
  EXPECT_EQ(name, doc + "/z.pic");
}

TEST_F(PathTest, MakeFullPathPlacesRelativeNames) {
  const std::string data = Folder("Data");
  SetPathSetting(kPathData, data);
  std::string name = "sub\\a.cir";
  EXPECT_EQ(MakeFullPath(name, kPathData), 0);
  EXPECT_EQ(name, data + "/sub/a.cir");
  name = "<Data>a.cir";
  // A group prefix is refused and the name left alone, since this function does not search groups.
  EXPECT_EQ(MakeFullPath(name, kPathData), 15952);
  EXPECT_EQ(name, "<Data>a.cir");
  name = "rel.cir";
  // Kind -1 stands for no kind, so the current folder is used.
  EXPECT_EQ(MakeFullPath(name, -1), 0);
  EXPECT_EQ(name, (fs::current_path() / "rel.cir").string());

  std::string line = "/ROOT:" + scratch.Path("root");
  SetProgramFolders(&line);
  ASSERT_FALSE(ProgramFolder().empty());
  EXPECT_EQ(LibraryFilePath(" parts ", "cmp"), ProgramFolder() + "/parts.cmp");
  // An extension already present in another letter case is not added a second time.
  EXPECT_EQ(LibraryFilePath("sub/parts.cmp", "CMP"), ProgramFolder() + "/sub/parts.cmp");
  FreeProgramFolders();
}

TEST_F(PathTest, MakeRelativePathOnlyWhenTheSearchFindsTheSameFile) {
  const std::string libShort = Folder("Lib"), libLong = Folder("Library");
  const std::string x = File("Library/x.lib");
  SetPathSetting(kPathLibrary, libShort + ";" + libLong);
  // "Lib" is a text prefix of "Library/x.lib": "rary/x.lib" finds nothing.
  std::string path = x;
  // A result of 0 means the path was left as it is, and 1 that it was shortened. The shortened
  // name must lead back to the same file.
  EXPECT_EQ(MakeRelativePath(path, kPathLibrary, -1, 0), 0);
  EXPECT_EQ(path, x);

  SetPathSetting(kPathLibrary, libLong);
  path = x;
  EXPECT_EQ(MakeRelativePath(path, kPathLibrary, -1, 0), 1);
  EXPECT_EQ(path, "x.lib");
  path = x;
  // The last argument asks for the prefix even where the bare name would do.
  EXPECT_EQ(MakeRelativePath(path, kPathLibrary, -1, 1), 1);
  EXPECT_EQ(path, "<Library>/x.lib");
  // A Library file picked for a Data name gets the Library prefix.
  path = x;
  EXPECT_EQ(MakeRelativePath(path, kPathData, -1, 0), 1);
  EXPECT_EQ(path, "<Library>/x.lib");

  // A user group wins over the built-in kinds.
  const std::string parts = Folder("Parts/");
  const std::string part = File("Parts/p.cmp");
  SetUserPathGroups({{"Parts", parts}});
  path = part;
  EXPECT_EQ(MakeRelativePath(path, kPathData, -1, 0), 1);
  EXPECT_EQ(path, "<Parts>p.cmp");

  // An earlier Data folder holding the same relative name keeps the full path.
  const std::string d1 = Folder("D1"), d2 = Folder("D2");
  File("D1/c.cir");
  const std::string shadowed = File("D2/c.cir");
  SetPathSetting(kPathData, d1 + ";" + d2);
  // Shortened to "c.cir", this file would be looked up in D1 first, and the wrong one would be
  // opened.
  path = shadowed;
  EXPECT_EQ(MakeRelativePath(path, kPathData, -1, 0), 0);
  EXPECT_EQ(path, shadowed);
}

TEST_F(PathTest, NamedPathsAndPrefixes) {
  std::vector<NamedPath> list;
  EXPECT_EQ(SetNamedPath(list, "Parts", "a"), 0);
  EXPECT_EQ(SetNamedPath(list, "Other", "b"), 1);
  // The result is the entry's index. The same name in another letter case replaces the path of
  // entry 0 instead of adding a third entry.
  EXPECT_EQ(SetNamedPath(list, "PARTS", "c"), 0);
  EXPECT_EQ(list[0].path, "c");
  EXPECT_EQ(FindNamedPathIndex(list, "parts"), 0);
  // With 0 as the third argument, the match at index 0 no longer counts.
  EXPECT_EQ(FindNamedPathIndex(list, "parts", 0), -1);
  ASSERT_NE(FindNamedPath(list, "other"), nullptr);
  EXPECT_EQ(FindNamedPath(list, "other")->path, "b");

  SetUserPathGroups({{"Other", "x"}, {"Parts", "y"}});
  // The index is that of the user group. Built-in names do not count, and the prefix must be the
  // very first thing in the name.
  EXPECT_EQ(PathGroupIndex("<parts>x.cmp"), 1);
  EXPECT_EQ(PathGroupIndex(" <Parts>x.cmp"), -1);
  EXPECT_EQ(PathGroupIndex("<Library>x.lib"), -1);
  // This lookup accepts a prefix without its '>', unlike FindFileInPaths.
  EXPECT_EQ(PathGroupIndex("<Parts"), 1);

  std::string name = "  <Data>sub\\x.cir ";
  StripPathGroup(name);
  EXPECT_EQ(name, "sub\\x.cir");
  name = "  <Data x.cir";
  StripPathGroup(name);
  // Blanks around the name go in either case, but a prefix that is not closed stays.
  EXPECT_EQ(name, "<Data x.cir");
}

// Answers with fixed values that a test can change, and records the paths added to the recent
// files.
class FakeDocumentFiles final : public IDocumentFiles {
 public:
  int circuit = -1;
  bool autoRun = false;
  V added;
  int IsCircuitFile(std::string_view, int*) override { return circuit; }
  bool AutoRunActive() override { return autoRun; }
  // The view need not outlive the call, so the path is copied into a string.
  void AddRecentFile(std::string_view path) override { added.emplace_back(path); }
};

TEST_F(PathTest, MacroFilesAreCircuitFilesInTheLibrary) {
  const std::string lib = Folder("Lib");
  const std::string amp = File("Lib/amp.MAC");
  File("Lib/pack.zip");
  SetPathSetting(kPathLibrary, lib);
  std::string out;
  // The macro name has no extension; the file is found as "amp.MAC", whatever the case of its
  // extension.
  EXPECT_EQ(FindMacroFile(out, "amp"), 0);
  EXPECT_EQ(out, amp);
  // The file exists but is no circuit, which gets a code of its own.
  EXPECT_EQ(FindMacroFile(out, "pack.zip"), 12517);
  EXPECT_EQ(FindMacroFile(out, "missing"), 0);  // the opener reports the missing file

  FakeDocumentFiles files;
  // With this answer even the .MAC file is refused, so the extension alone does not decide.
  files.circuit = 0;
  Services::SetDocumentFiles(&files);
  EXPECT_EQ(FindMacroFile(out, "amp"), 12517);
}

TEST_F(PathTest, RecentFilesAreLeftAloneInBatchAndDemo) {
  FakeDocumentFiles files;
  doubles::RecordingWindows windows;
  doubles::RecordingReportHost host;
  Services::SetDocumentFiles(&files);
  Services::SetWindows(&windows);
  Services::SetReportHost(&host);

  // During an automatic run neither the list nor the windows are touched.
  files.autoRun = true;
  AddToRecentFiles("/a.cir");
  EXPECT_TRUE(files.added.empty());
  EXPECT_TRUE(windows.events.empty());

  files.autoRun = false;
  AddToRecentFiles("/a.cir");
  EXPECT_EQ(files.added, (V{"/a.cir"}));
  EXPECT_EQ(windows.events, (V{"panels:32"}));

  host.demo = true;
  AddToRecentFiles("/b.cir");
  EXPECT_EQ(files.added, (V{"/a.cir"}));
  // In demo mode the list stays as it was, but the windows are still told, so a second event is
  // recorded.
  EXPECT_EQ(windows.events.size(), 2u);
}

}  // namespace
}  // namespace orvx
