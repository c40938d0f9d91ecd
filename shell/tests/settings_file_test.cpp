/*
 * Runs the program's settings file through real files in a scratch folder: writing, reading back,
 * refusing foreign files, importing and failing. SettingsRoot supplies that folder, and its end
 * restores the defaults, so cases that loop create a new root on each pass. A test typically
 * writes a file by hand, calls LoadSettings, looks at the settings in memory, then calls
 * SaveSettings and compares the text by section. LoadSettings comes before SaveSettings in these
 * tests, since it sets the path that saving needs. Some tests install hooks or service objects in
 * between to supply open documents, monitors or messages.
 */
#include "shell/settings/settings_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/services/test_doubles.h"
#include "shell/prefs/preferences_section.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SectionBody;
using testing::SectionLines;
using testing::SettingsRoot;

// A fixed screen, so that values taken from the monitor are the same on every machine. The work
// area is 40 lower than the full area, which shows which of the two is stored.
class OneMonitor final : public IMonitorQuery {
 public:
  std::vector<MonitorArea> Monitors() override { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; }
};

TEST(SettingsFile, WrittenFileHoldsTheWrittenSectionsInTableOrderWithTheMainKeysFirst) {
  // The monitor outlives the root, whose end sets the defaults again.
  OneMonitor monitor;
  SettingsRoot root;
  Services::SetMonitors(&monitor);
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // One path is set by hand; the other folders are compared with what PathSetting returns, since
  // their defaults depend on the scratch folder.
  SetPathSetting(kPathLibrary, "/lib/a;/lib/b");
  ASSERT_EQ(SaveSettings(), 0);
  const std::string text = root.Read();

  const std::vector<std::string> sections = SectionLines(text);
  ASSERT_EQ(sections.size(), 55u);
  // The written section at position i must be the table's name at i, so a section that is not
  // written has to stand after these in the table. Adding or moving one changes the count above or
  // this order.
  for (std::size_t i = 0; i < sections.size(); ++i) EXPECT_EQ(sections[i], SettingsSectionNames()[i]);
  EXPECT_EQ(sections.front(), "Main");
  EXPECT_EQ(sections.back(), "SHOW");

  const std::vector<std::string> main = SectionBody(text, "Main");
  // Order counts as well as content. Screen shows 1920,1080, the full area and not the work area
  // of 1040. Monitors is the number of areas the query returned.
  const std::vector<std::string> expected = {"FileType=ORVX.DAT",
                                             "Version=11.00",
                                             "Program=Orvane",
                                             "ORVXVersion=11.2.0.3",
                                             "exe=64",
                                             "Language=AUTO",
                                             "ORVXDATA=" + PathSetting(kPathData),
                                             "ModelLibPath=/lib/a;/lib/b",
                                             "PicturePath=" + PathSetting(kPathPicture),
                                             "DocumentPath=" + PathSetting(kPathDocument),
                                             "LookInSubfolders=True",
                                             "AllowNonExistingPaths=True",
                                             "Screen=1920,1080",
                                             "Monitors=1",
                                             "Code page=1252",
                                             "User LID=0x409",
                                             "System LID=0x409"};
  EXPECT_EQ(main, expected);
  // Placements: a rectangle as four values, a dialog corner as two.
  const std::vector<std::string> positions = SectionBody(text, "Windows Pos");
  ASSERT_EQ(positions.size(), 96u);
  // -1 stands for a position that has not been stored yet; all values of a new placement start
  // with it.
  EXPECT_EQ(positions.front(), "AnalysisText=-1,-1,-1,-1");
  EXPECT_EQ(positions[1], "Animate=-1,-1");
  EXPECT_EQ(positions.back(), "WindowA=-1,-1,-1,-1");
  // No temporary file is left beside it.
  int files = 0;
  // Counts everything in the folder, whatever its name, so a leftover is found without knowing how
  // temporary files are called. The one entry is orvx.dat.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.dir.Path(""))) ++files;
  EXPECT_EQ(files, 1);
}

// A file of every section: the ones owned here are read into the settings,
// the ones whose owners are absent come back unchanged, the two read-only
// sections are not written again.
TEST(SettingsFile, ReadsEverySectionAndWritesBackWhatItHasNoOwnerFor) {
  SettingsRoot root;
  // Older spellings are mixed in: OV5DATA sets the data folder, and IgnoreNonExistingPaths=False
  // sets allowNonExistingPaths to false, the same value and not its opposite. Both are written
  // later under the current names only.
  std::string text =
      "; settings\r\n[Main]\r\nFileType=orvx.dat\r\nVersion=11.00\r\nProgram=Orvane\r\n"
      "Language=GERMAN\r\nOV5DATA=/d1\r\nModelLibPath=/lib\r\nPicturePath=/pic\r\n"
      "DocumentPath=/doc\r\nLookInSubfolders=false\r\nIgnoreNonExistingPaths=False\r\n"
      "Screen=1,2\r\n";
  // Walks the section table itself, so a section added there is covered without changing the test.
  // Most get only a header, which has to be accepted as well.
  for (const char* name : SettingsSectionNames()) {
    const std::string n = name;
    if (n == "Main") continue;
    text += "[" + n + "]\r\n";
    if (n == "CirAttChange") text += "Show=1\r\n;comment kept\r\nSide=Bottom\r\n";
    if (n == "MDL Settings") text += "Old=1\r\n";
    if (n == "Windows Pos") text += "Calc=10,20,400,300\r\nAnimate=5,6\r\n";
    if (n == "Last Loaded Files") text += "Max=4\r\nFILE_1=/x/a.cir\r\nFILE_2=/x/b.cir\r\n";
    if (n == "Path Groups") text += "Title=\"Mine\"\r\nData=\"/d1\"\r\n";
    if (n == "SHOW") text += "WELCOME=true\r\nCALLEDFROMINSTALLER=True\r\nREADME=no\r\n";
  }
  // A second block of a section already seen is added to the first: Second=2 follows Side=Bottom
  // when the file is written. The unknown section is dropped.
  text += "[CirAttChange]\r\nSecond=2\r\n[Unknown Section]\r\nX=1\r\n";
  root.Write(text);
  CurrentFilesList files;
  ASSERT_EQ(LoadSettings(&files), 0);

  EXPECT_EQ(GetProgramGlobals().language, "GERMAN");
  EXPECT_EQ(PathSetting(kPathData), "/d1");
  EXPECT_EQ(PathSetting(kPathLibrary), "/lib");
  EXPECT_EQ(PathSetting(kPathDocument), "/doc");
  EXPECT_EQ(LookInSubfolders(), 0);
  EXPECT_FALSE(Settings().allowNonExistingPaths);
  // Placements are stored in the order of the file, so index 2 of 10,20,400,300 is 400, and index
  // 1 of the two-value Animate is 6.
  EXPECT_EQ(GetProgramGlobals().FindPlacement("Calc")[2], 400);
  EXPECT_EQ(GetProgramGlobals().FindPlacement("Animate")[1], 6);
  const CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  EXPECT_EQ(recent.size, 4);
  EXPECT_STREQ(recent.entries[1], "/x/b.cir");
  EXPECT_TRUE(Settings().showWelcome);
  EXPECT_TRUE(Settings().calledFromInstaller);
  EXPECT_FALSE(Settings().showReadme);

  // Changed after loading, so README=True in the new file has to come from memory and not from the
  // README=no that was read.
  Settings().showReadme = true;
  ASSERT_EQ(SaveSettings(), 0);
  const std::string written = root.Read();
  EXPECT_EQ(SectionLines(written).size(), 55u);
  EXPECT_EQ(SectionBody(written, "CirAttChange"),
            (std::vector<std::string>{"Show=1", ";comment kept", "Side=Bottom", "Second=2"}));
  EXPECT_EQ(written.find("MDL Settings"), std::string::npos);
  EXPECT_EQ(written.find("Unknown Section"), std::string::npos);
  EXPECT_NE(written.find("AllowNonExistingPaths=False\r\n"), std::string::npos);
  EXPECT_EQ(written.find("IgnoreNonExistingPaths"), std::string::npos);
  EXPECT_EQ(SectionBody(written, "SHOW"), (std::vector<std::string>{"README=True", "WELCOME=True"}));
  EXPECT_EQ(SectionBody(written, "Last Loaded Files"),
            (std::vector<std::string>{"Max=4", "FILE_1=/x/a.cir", "FILE_2=/x/b.cir"}));

  // Reading what was written gives the same file again (as a run started
  // from the installer writes it: that flag itself is never stored).
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_FALSE(Settings().calledFromInstaller);
  // Loading has just cleared the flag, and without it the SHOW section would come out empty and
  // the two files would differ.
  Settings().calledFromInstaller = true;
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(root.Read(), written);
}

TEST(SettingsFile, ForeignOrDamagedFileIsKeptAndTheDefaultsApply) {
  // Different ways to be refused: the wrong FileType, no known section, wrong type after valid
  // preferences, unreadable content, and nothing at all. The third matters most, because its
  // preferences are read before [Main] shows the file to be foreign, yet none of them may take
  // effect.
  const char* const cases[] = {
      "[Main]\r\nFileType=SOMETHING.ELSE\r\nORVXDATA=/mine\r\n[CirAttChange]\r\nShow=1\r\n",
      "[Foreign]\r\nShow=1\r\n",                            // no section of the settings
      // A refused file decides nothing, neither before its [Main] ...
      "[Preferences]\r\nUpdateServer=https://updates.test\r\nAutoCheckForUpdates=No\r\n"
      "UpdatePublicKey=ab\r\n[Main]\r\nFileType=SOMETHING.ELSE\r\n[CirAttChange]\r\nShow=1\r\n",
      "MZ\x90\x00\x03 binary bytes\r\n[Main]\r\n",  // not a settings file
      "",                                           // empty
  };
  for (const char* text : cases) {
    SettingsRoot root;
    doubles::RecordingMessages messages;
    Services::SetMessages(&messages);
    root.Write(text);
    // A list is passed in as at a real start; the result must be the foreign-file code here too,
    // not 0.
    CurrentFilesList files;
    EXPECT_EQ(LoadSettings(&files), kForeignSettingsFile) << text;
    EXPECT_NE(PathSetting(kPathData), "/mine");
    // Even the section that is normally carried over unchanged must not be kept from a refused
    // file, or the next save would write it into the new one.
    EXPECT_EQ(KeptSettingsSection("CirAttChange"), nullptr);
    EXPECT_EQ(MainWindowSettings().updateServer, "");
    EXPECT_EQ(MainWindowSettings().updatePublicKey, "");
    // 1 is the default. The third text says No, so a 0 here would mean its preferences had been
    // applied.
    EXPECT_EQ(MainWindowSettings().autoCheckForUpdates, 1);
    // Kept byte for byte under a numbered name, said once.
    EXPECT_EQ(root.Read("orvx.dat0"), std::string(text));
    // Exactly one message, and it has to name the copy, so the user can find the old file.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_NE(messages.messages[0].text.find("orvx.dat0"), std::string::npos) << messages.messages[0].text;
    // The next save writes a fresh file and leaves the copy alone.
    ASSERT_EQ(SaveSettings(), 0);
    EXPECT_NE(root.Read().find("FileType=ORVX.DAT"), std::string::npos);
    EXPECT_EQ(root.Read("orvx.dat0"), std::string(text));
  }
}

// A readable file that lacks sections or keys is used: what it lacks keeps
// its default, nothing is refused or copied.
TEST(SettingsFile, FileLackingKeysTakesTheirDefaults) {
  for (const char* text : {"[Preferences]\r\n", "[Preferences]\r\nAutoSaveMin=25\r\n"}) {
    SettingsRoot root;
    doubles::RecordingMessages messages;
    Services::SetMessages(&messages);
    // A value left from before the load. The file does not mention it, so loading must reset it to
    // the default and not merely skip it.
    MainWindowSettings().updateServer = "https://left.over";
    root.Write(text);
    EXPECT_EQ(LoadSettings(nullptr), 0) << text;
    EXPECT_TRUE(messages.messages.empty()) << text;
    EXPECT_FALSE(std::filesystem::exists(root.dir.Path("orvx.dat0")));
    // The length tells the two texts apart: the bare header has 15 characters and expects the
    // default of 10, the one with AutoSaveMin has 31 and expects 25.
    EXPECT_EQ(MainWindowSettings().autoSaveMinutes, std::strlen(text) > 20 ? 25 : 10) << text;
    EXPECT_EQ(MainWindowSettings().updateServer, "");
    EXPECT_EQ(Settings().path, root.dir.Path("orvx.dat"));
  }
}

TEST(SettingsFile, OlderFileTypeNameIsASettingsFileToo) {
  SettingsRoot root;
  // FileType is matched against the older name without regard to case, and the lower version
  // number is no reason to refuse the file.
  root.Write("[Main]\r\nFileType=ov5.dat\r\nVersion=9.50\r\nORVXDATA=/older\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(PathSetting(kPathData), "/older");
}

// Another installation's settings read for migration: its folders, flags and
// path sets go into the context; the program's stay.
TEST(SettingsFile, ImportModeFillsTheContextInstead) {
  SettingsRoot root;
  // Taken before the import, to show afterwards that the program's own data folder did not move.
  const std::string before = PathSetting(kPathData);
  const std::string path = root.dir.Write(
      "other.dat",
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\nORVXDATA=/theirs\r\nDocumentPath=/tdoc\r\n"
      "LookInSubfolders=False\r\n[CirAttChange]\r\nShow=0\r\n[Path Groups]\r\nTitle=\"T\"\r\n"
      "Data=\"/td\"\r\nUser=Shared,\"/s\"\r\n");
  SettingsFileContext file;
  // Set before the file is processed, since it decides whether values go to the context or to the
  // program. SettingsFile is called directly here because LoadSettings would open the program's
  // own file.
  file.importMode = true;
  ASSERT_EQ(file.OpenInput(path.c_str(), "r"), 0);
  ASSERT_EQ(SettingsFile(file), 0);
  // The import folders are held by position: 0 is the data folder and 3 the document folder.
  EXPECT_EQ(file.importFolders[0], "/theirs");
  EXPECT_EQ(file.importFolders[3], "/tdoc");
  EXPECT_EQ(file.importLookInSubfolders, 0);
  ASSERT_EQ(file.importPathSets.size(), 1u);
  // The three parts the file does not give stay empty; they are not filled from the program's own
  // path set.
  EXPECT_EQ(file.importPathSets[0], (PathSet{"T", "/td", "", "", ""}));
  EXPECT_EQ(PathSetting(kPathData), before);
  // The program still has just its default set, so "T" went to the context alone.
  ASSERT_EQ(PathSets().size(), 1u);
  EXPECT_EQ(PathSets()[0].title, "OV11");
  EXPECT_EQ(KeptSettingsSection("CirAttChange"), nullptr);
  // User groups are the program's own list, also in import mode.
  ASSERT_EQ(UserPathGroups().size(), 1u);
  EXPECT_EQ(UserPathGroups()[0].name, "Shared");
}

TEST(SettingsFile, FirstStartShowsWelcomeAndReadMe) {
  SettingsRoot root;
  // Nothing was written to the folder, and a missing file counts as success: the defaults apply,
  // and the path is set so that a later save can create it.
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_TRUE(Settings().showWelcome);
  EXPECT_TRUE(Settings().showReadme);
  EXPECT_EQ(Settings().path, root.dir.Path("orvx.dat"));
  EXPECT_EQ(Settings().printHeader, "$<$user\\n$company");
  EXPECT_EQ(Settings().printFooter, "$|Page $Page");
  EXPECT_EQ(Settings().pageOrientation, 2);
  EXPECT_EQ(Settings().paletteNames[3], "Digital ICs");
  // The Show section is written only for the installer.
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_TRUE(SectionBody(root.Read(), "SHOW").empty());
}

TEST(SettingsFile, SaveIsSkippedWhileAnyConditionHolds) {
  // Each entry makes one condition true and leaves the others alone, so a failure names the check
  // that is gone. The setters capture nothing, which lets them be plain function pointers; the
  // demo case gets its host as an argument.
  struct Case {
    const char* what;
    void (*set)(doubles::RecordingReportHost&);
  } cases[] = {
      {"opening", [](doubles::RecordingReportHost&) { Settings().openingDocuments = true; }},
      {"second instance", [](doubles::RecordingReportHost&) { Settings().firstInstance = false; }},
      {"batch", [](doubles::RecordingReportHost&) { SetAutoRunMode(kAutoRunNormal); }},
      {"fatal exit", [](doubles::RecordingReportHost&) { Settings().fatalExit = true; }},
      {"demo", [](doubles::RecordingReportHost& host) { host.demo = true; }},
      {"no path", [](doubles::RecordingReportHost&) { Settings().path.clear(); }},
  };
  for (const Case& c : cases) {
    SettingsRoot root;
    doubles::RecordingReportHost host;
    Services::SetReportHost(&host);
    ASSERT_EQ(LoadSettings(nullptr), 0);
    // Applied after a successful load, which has put everything in a state where saving would be
    // allowed.
    c.set(host);
    // -1 means skipped on purpose. No file may appear either, so the conditions have to be tested
    // before anything is opened.
    EXPECT_EQ(SaveSettings(), -1) << c.what;
    EXPECT_FALSE(std::filesystem::exists(root.dir.Path("orvx.dat"))) << c.what;
  }
}

TEST(SettingsFile, FailedWriteIsReportedWithItsPathAndLeavesNoTemporaryFile) {
  SettingsRoot root;
  doubles::RecordingMessages messages;
  Services::SetMessages(&messages);
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // A folder where the file should be: the final rename cannot replace it.
  std::filesystem::create_directory(root.dir.Path("orvx.dat"));
  // Changed before the failing save, to check below that a failed write does not roll back what
  // the user has set.
  SetPathSetting(kPathData, "/kept/in/memory");
  EXPECT_NE(SaveSettings(), 0);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].text.find(root.dir.Path("orvx.dat")), std::string::npos)
      << messages.messages[0].text;
  EXPECT_EQ(PathSetting(kPathData), "/kept/in/memory");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root.dir.Path(""))) ++entries;
  // The one entry is the blocking folder itself; a temporary file left behind would make it two.
  EXPECT_EQ(entries, 1);
}

TEST(SettingsFile, ScreenChangeForgetsEveryWindowPosition) {
  // With Screen=1920,1080 the stored size matches the monitor and Calc keeps its 10. With 1024,768
  // the positions belong to another screen, so Calc falls back to -1.
  for (const bool sameScreen : {true, false}) {
    OneMonitor monitor;
    SettingsRoot root;
    Services::SetMonitors(&monitor);
    root.Write(std::string("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\nScreen=") +
               (sameScreen ? "1920,1080" : "1024,768") + "\r\n[Windows Pos]\r\nCalc=10,20,400,300\r\n");
    ASSERT_EQ(LoadSettings(nullptr), 0);
    EXPECT_EQ(GetProgramGlobals().FindPlacement("Calc")[0], sameScreen ? 10 : -1);
  }
}

TEST(SettingsFile, CurrentFilesAreReadIntoTheCallersListAndWrittenOnlyWithTheReopenOption) {
  SettingsRoot root;
  // The numbers in the keys decide the order, not the lines: File_1 comes before File_0 but ends
  // up second. A huge number must be ignored and not used to size the list, and WP_x has no number
  // at all.
  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\n[Current Files]\r\nFile_1=/c/b.cir\r\nWP_1=0,1, -1,-1, -1,-1, "
      "10,20,600,400\r\nFile_0=/c/a.txt\r\nFILE_2000000000=/huge\r\nWP_x=1\r\nFront=/c/b.cir\r\n");
  CurrentFilesList files;
  ASSERT_EQ(LoadSettings(&files), 0);
  ASSERT_EQ(files.files.size(), 2u);
  EXPECT_EQ(files.files[0].path, "/c/a.txt");
  // No WP_0 line exists, so the file is listed but marked as having no stored position.
  EXPECT_FALSE(files.files[0].hasPlacement);
  EXPECT_EQ(files.files[1].path, "/c/b.cir");
  EXPECT_TRUE(files.files[1].hasPlacement);
  // The rectangle is the last four of the ten numbers, so right is the ninth: 600 in this line.
  EXPECT_EQ(files.files[1].placement.right, 600);
  EXPECT_EQ(files.front, "/c/b.cir");

  // The open documents are asked for through this hook when saving, so the list read above is not
  // what gets written. It offers three files, one more than the limit set below.
  Settings().openDocuments = [] {
    CurrentFilesList list;
    WindowPlacement p;
    p.length = kWindowPlacementLength;
    p.showCmd = 1;
    p.right = 300;
    p.bottom = 200;
    list.files = {{"/c/a.txt", p, true}, {"/c/b.cir", p, true}, {"/c/c.cir", p, true}};
    list.front = "/c/b.cir";
    return list;
  };
  // The option is on by default ("Auto Load Last Files"); turned off, the
  // section is written empty.
  Settings().reopenFiles = 0;
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_TRUE(SectionBody(root.Read(), "Current Files").empty());
  Settings().reopenFiles = 1;
  // With a limit of 2 the third document is left out, and numbering starts at 0. Front names a
  // file that is still among those written.
  Settings().documentLimit = 2;
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(SectionBody(root.Read(), "Current Files"),
            (std::vector<std::string>{"File_0=/c/a.txt", "WP_0=0,1, 0,0, 0,0, 0,0,300,200", "File_1=/c/b.cir",
                                      "WP_1=0,1, 0,0, 0,0, 0,0,300,200", "Front=/c/b.cir"}));
}

TEST(SettingsFile, OldFormatFileIsReadFieldByField) {
  SettingsRoot root;
  // This layout has no sections: fields are known only by their place, separated by commas or line
  // ends. A reader that takes one field too many or too few shifts everything after it.
  root.Write(
      "5.3\r\n/old/data,GLOBAL,2,7,1,2,3,first,8,9,10,11,second,42,1\r\nline one\r\n"
      "1,5,6,list a\r\n0,3\r\n/f/one.cir\r\n/f/two.cir\r\n/f/three.cir\r\n");
  // Without the owner of the global block only the Data folder is known.
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(PathSetting(kPathData), "/old/data");

  // Starts at a value the file does not contain, so 42 proves that the hook was called and with
  // the right field.
  int properties = -1;
  // Consumes just the GLOBAL field, which stands for the whole block here, and leaves the file at
  // the 2 that follows. Its return value tells the caller whether reading can go on.
  Settings().readOldGlobalSettings = [](SettingsFileContext& file) {
    char field[20];
    return file.ReadLine(field, sizeof field, 1);
  };
  Settings().applyOldDefaultProperties = [&](int n) { properties = n; };
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(properties, 42);
  EXPECT_FALSE(Settings().statusBarShown);
  const CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  // The size is the list's normal capacity, not the three paths that were read; they fill the
  // first slots in file order.
  EXPECT_EQ(recent.size, 30);
  EXPECT_STREQ(recent.entries[0], "/f/one.cir");
  EXPECT_STREQ(recent.entries[2], "/f/three.cir");
}

TEST(SettingsFile, EarlyReadTakesOnlyMain) {
  SettingsRoot root;
  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nLanguage=FRENCH\r\nORVXDATA=/early\r\n[Windows "
      "Pos]\r\nCalc=1,2,300,400\r\n");
  ReadMainSettingsEarly();
  EXPECT_EQ(GetProgramGlobals().language, "FRENCH");
  EXPECT_EQ(PathSetting(kPathData), "/early");
  // -1 although the file holds Calc=1,2,300,400: the early read must not apply sections after
  // [Main].
  EXPECT_EQ(GetProgramGlobals().FindPlacement("Calc")[0], -1);
  // The program's globals outlast this test, so the language is put back by hand.
  GetProgramGlobals().language = "AUTO";
}

TEST(SettingsFile, UserProfileKeepsTheNamesNotSetNow) {
  SettingsRoot root;
  root.dir.Write("ov11.INI", "[Orvane]\r\nUserName=Ann\r\nCompanyName=Works\r\n");
  ReadUserProfile();
  EXPECT_EQ(Settings().userName, "Ann");
  // One name is changed and the other emptied. The changed one replaces Ann, while an empty one
  // counts as not set, so Works stays in the file.
  Settings().userName = "Bob";
  Settings().companyName.clear();
  ASSERT_EQ(WriteUserProfile(), 0);
  EXPECT_EQ(root.Read("ov11.INI"), "[Orvane]\r\nUserName=Bob\r\nCompanyName=Works\r\n");
}

TEST(SettingsFile, RecentFilesGoThroughTheProgramsListOutsideBatches) {
  SettingsRoot root;
  ASSERT_EQ(LoadSettings(nullptr), 0);
  CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  Services::DocumentFiles().AddRecentFile("/a.cir");
  Services::DocumentFiles().AddRecentFile("/b.cir");
  // Same file as the first, apart from case. It is moved to the front with its new spelling and
  // not added again, so /b.cir becomes second and no third path remains.
  Services::DocumentFiles().AddRecentFile("/A.CIR");
  EXPECT_STREQ(recent.entries[0], "/A.CIR");
  EXPECT_STREQ(recent.entries[1], "/b.cir");
  EXPECT_STREQ(recent.entries[2], "");  // an empty slot met on the way becomes ""
  EXPECT_FALSE(Services::DocumentFiles().AutoRunActive());
  // AutoRunActive follows the mode at once; nothing has to be loaded again.
  SetAutoRunMode(kAutoRunSaveVI);
  EXPECT_TRUE(Services::DocumentFiles().AutoRunActive());
}

}  // namespace
}  // namespace orvx
