/*
 * Checks how an older installation is found, listed and carried over into the current one, using
 * real files in a scratch folder. The fixture loads a small current installation and writes an
 * older one beside it. A case then reads the older settings file, lets the engine build its item
 * list, passes a vector of checks with the same indices as that list to CarryOver, and compares
 * the notes, logs and files that result. BuildItems works on what ReadOlderSettings read, so that
 * order must be kept. The loaded shape, component and package libraries are global to the process,
 * so TearDown empties them between cases.
 */
#include "schematic/library/migration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "core/files/file_search.h"
#include "core/folders/folders.h"
#include "core/files/search_paths.h"
#include "core/services/test_doubles.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/library_startup.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/services/paths/path_settings.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::SettingsRoot;

// The heads end in CR LF and each section text starts with a blank line, so sections can be
// appended in any order. The current and older shape files both use kBox, which makes their Box
// definitions identical.
constexpr const char* kShapeHead = "[Main]\r\nFileType=shp\r\nVersion=11.00\r\nProgram=Orvane\r\n";
constexpr const char* kCompHead = "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nProgram=Orvane\r\n";
constexpr const char* kBox = "\r\n[shapedef]\r\nName=Box\r\nRectangle=0,0,20,20\r\n";

// Builds one component section with two fixed pins, so parts from two calls differ just in name,
// shape and memo. The cases rely on this: Part("R1", "Box") in both installations is the same
// part, while LM741 differs by its shape alone. A null memo leaves the Memo line out.
std::string Part(const char* name, const char* shape, const char* memo = nullptr) {
  std::string text = std::string("\r\n[compdef]\r\nName=") + name + "\r\nDefinition=Resistor\r\nShape=" + shape +
                     "\r\nMask=6209\r\nPinCnt=2\r\nPin=\"Plus\",0,0\r\nPin=\"Minus\",6,0\r\n";
  if (memo) text += std::string("Memo=") + memo + "\r\n";
  return text;
}

// The current installation is the scratch root (its libraries loaded, a
// nom.lib in lib/); the older one lies in old/OV9 with its own orvx.dat at
// version 9.0 and every kind of file the wizard carries over.
class MigrationTest : public ::testing::Test {
 protected:
  // The settings sections and the library file handlers are put in place before settings or
  // libraries are loaded. The current installation is loaded into memory, while the older one is
  // merely written to disk, to be reached through its orvx.dat.
  void SetUp() override {
    Services::SetMessages(&messages_);
    RegisterLibrarySettingsSections();
    InstallShapeLibraryFiles();
    InstallComponentLibraryFiles();
    ASSERT_EQ(LoadSettings(nullptr), 0);
    fs::create_directories(root_.dir.Path("lib"));
    fs::create_directories(root_.dir.Path("old/OV9/lib/sub"));
    root_.dir.Write("lib/nom.lib", ".lib \"JFET.lib\"\n");
    root_.dir.Write("lib/JFET.lib", "* current\n");
    SetPathSetting(kPathLibrary, root_.dir.Path("lib"));
    ResetPathCache();
    ASSERT_EQ(SaveSettings(), 0);  // as the wizard's command does first
    // What the program has loaded now.
    const std::string shapes = root_.dir.Write("cur.shp", std::string(kShapeHead) + kBox +
                                                              "\r\n[shapedef]\r\nName=Opamp\r\nLine=0,0,9,9\r\n");
    LoadShapeLibraryAt(ShapeLibraries(), AddShapeLibrary(ShapeLibraries(), shapes.c_str()));
    // LM741 is on Box here and on Opamp in the older file, with the same pins and memo. That
    // single difference is what the duplicate rules are tested on.
    const std::string parts = root_.dir.Write("cur.cmp", std::string(kCompHead) + Part("R1", "Box") +
                                                             Part("LM741", "Box", "old memo"));
    ComponentLibrary& current = *GetComponentLibrary(AddComponentLibrary(parts.c_str()));
    ASSERT_EQ(LoadComponentLibrary(current, parts, false, nullptr, true), 0);
    current.header.writable = 1;

    old_ = root_.dir.Path("old/OV9");
    Old("mine.shp", std::string(kShapeHead) + kBox + "\r\n[shapedef]\r\nName=Opamp\r\nLine=0,0,5,5\r\n" +
                        "\r\n[shapedef]\r\nName=Diode\r\nLine=0,0,4,0\r\n");
    // One part for each outcome: R1 equals the loaded part, NEW1 is unknown to the current
    // installation, and LM741 clashes in its shape. The group section comes first so that the
    // carried part can be checked to arrive in its group.
    Old("mine.cmp", std::string(kCompHead) + "\r\n[group]\r\nName=\"Mine\"\r\n" + Part("R1", "Box") +
                        Part("NEW1", "Box") + Part("LM741", "Opamp", "old memo"));
    // Four references that end differently. mine.lib is beside this file and gets copied,
    // missing.lib does not exist, and outside.lib has an absolute path and is referred to where it
    // stands. JFET.lbr does exist, yet it must give no item; the current nom.lib already names
    // JFET.lib.
    Old("lib/nom.lib", ".lib \"mine.lib\"\n.LIB JFET.lbr\n.lib missing.lib\n.lib \"" +
                           root_.dir.Path("outside.lib") + "\"\n");
    root_.dir.Write("outside.lib", "* elsewhere\n");
    Old("lib/mine.lib", "* mine\n");
    Old("lib/JFET.lbr", "* old jfet\n");
    Old("lib/amp.mac", "macro\n");
    Old("lib/top.cir", "circuit\n");
    // Lies beside the macro and circuit files but must not be offered with them.
    Old("lib/notes.txt", "x\n");
    Old("WFB.BIN", "wave");
    Old("Tolerance.dat", "[Main]\n");
    // The shape list names the older mine.shp and also the cur.shp that is already loaded; the
    // second must not turn up as an item. ModelLibPath points to the folder whose nom.lib and
    // macros are listed, and the Work group is there to be carried into the path sets.
    Old("orvx.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=9.00\r\nORVXDATA=" + old_ + "\r\nModelLibPath=" + old_ +
                        "/lib\r\n\r\n[Shape Files]\r\nSHAPE_FILE=" + old_ + "/mine.shp\r\nSHAPE_FILE=" + shapes +
                        "\r\n\r\n[Component Files]\r\nCOMPONENT_FILE=" + old_ + "/mine.cmp\r\n\r\n[Path Groups]\r\n" +
                        "Title=\"Work\"\r\nData=\"/w\"\r\n");
  }
  // The settings sections, libraries and handlers outlive the fixture object. The libraries are
  // emptied while their file handlers are still set, and the handlers are cleared afterwards.
  void TearDown() override {
    for (const char* name : {"Component Files", "Shape Files", "Title Block Files", "Package Files"})
      UnregisterSettingsSection(name);
    FreePackageLibraries();
    ShapeLibraries().Clear();
    TitleBlockLibraries().Clear();
    RemoveAllLibraries();
    SetShapeLibraryFiles(nullptr);
    SetComponentLibraryFiles(nullptr);
    RegisterCircuitSectionHandler(kSecCompDef, nullptr);
    RegisterCircuitSectionHandler(kSecShapeDef, nullptr);
    SetCircuitImportHandler(nullptr);
  }
  // Writes below old/OV9. A case can call it again with a name used in SetUp to replace that file
  // before the engine reads it.
  void Old(const std::string& name, const std::string& text) { root_.dir.Write("old/OV9/" + name, text); }
  // With false, DescribeItem words the line as a plan ("Copy a to b"); with true it gives the
  // outcome, as the failed copy case shows.
  std::vector<std::string> Lines(const MigrationEngine& engine) const {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < engine.items.size(); ++i) lines.push_back(engine.DescribeItem(static_cast<int>(i), false));
    return lines;
  }
  std::string Cur(const std::string& name) const { return root_.dir.Path(name); }

  SettingsRoot root_;
  doubles::RecordingMessages messages_;
  std::string old_;
};

TEST(InstallationListTest, VersionsFromPathsAndNames) {
  InstallationList list("/home/u/.local/share/orvx");
  EXPECT_EQ(list.Add("/mnt/OV10/", 1, 0), 0);
  // Add returns the index of the entry. The version comes from the last folder, ov9, and not from
  // the 2019 above it.
  EXPECT_EQ(list.Add("/d/Tools2019/ov9", 0, 0), 1);
  EXPECT_EQ(list.Add("/home/u/.local/share/ORVX//", 0, 0), -1);  // the data root is never listed
  EXPECT_EQ(list.Add("/MNT/ov10", 0, 7), 0);                       // listed once, unchanged
  EXPECT_EQ(list.Add("/home/user2/tools", 0, 0), 2);  // digits above the folder say nothing
  ASSERT_EQ(list.Entries().size(), 3u);
  EXPECT_EQ(list.Entries()[0].path, "/mnt/OV10");
  // The second Add of this folder passed 0 and 7, so 10 and 1 here show that the first entry was
  // kept. The trailing slash of the path is gone as well.
  EXPECT_EQ(list.Entries()[0].version, 10);
  EXPECT_EQ(list.Entries()[0].searchSubfolders, 1);
  EXPECT_EQ(list.Entries()[1].version, 9);
  EXPECT_EQ(list.Entries()[2].version, 0);

  // Zero and -1 mean different things: "Orvane Pro" is accepted without a known version, while
  // "Other" and the evaluation copy are turned down. A bare "Orvane" counts as 6, a final V as 5,
  // and "ov51" as 5 rather than 51.
  const std::pair<const char*, int> names[] = {{"Orvane 9", 9},       {"Orvane", 6},      {"Orvane V", 5},
                                               {"ov51", 5},           {"Orvane Pro", 0},  {"Other", -1},
                                               {"Orvane 9 EVALUATION", -1}};
  for (const auto& [name, version] : names) EXPECT_EQ(RegisteredProgramVersion(name), version) << name;
}

TEST_F(MigrationTest, SearchOffersSettingsFilesByVersionAndSkipsDataLinksAndCurrent) {
  const std::string place = root_.dir.Path("place");
  fs::create_directories(place + "/OV8/deep/er");
  fs::create_directories(place + "/Orvane7/Data");
  fs::create_directories(place + "/Orvane7/Library");
  fs::create_directories(place + "/Quorbel/x");
  root_.dir.Write("place/OV8/deep/er/orvx.dat", "[Main]\r\nVersion=8.00\r\n");
  root_.dir.Write("place/Orvane7/ov5.dat", "5.3\r\n");
  // Both files have a version old enough to be offered, so their absence from the result shows
  // that the Data and Library folders are passed over.
  root_.dir.Write("place/Orvane7/Data/orvx.dat", "[Main]\r\nVersion=7.00\r\n");
  root_.dir.Write("place/Orvane7/Library/orvx.dat", "[Main]\r\nVersion=7.00\r\n");
  // No digit in the folder names Quorbel and x, so version 10 has to come from the file's own
  // Version line.
  root_.dir.Write("place/Quorbel/x/orvx.dat", "[Main]\r\nVersion=10.0\r\n");
  root_.dir.Write("place/Quorbel/orvx.dat", "[Main]\r\nVersion=11.00\r\n");  // the current release
  root_.dir.Write("place/Quorbel/x/ORVX.DAT.bak", "");
  fs::create_directory_symlink(place, place + "/OV8/deep/loop");  // a loop back up the tree
  MigrationEngine engine;
  std::vector<std::string> shown;
  engine.hooks.status = [&](const std::string& text) { shown.push_back(text); };
  EXPECT_TRUE(engine.Search().empty());  // no place checked: nothing searched
  // Drops anything the empty search reported, so that front() below belongs to the second search.
  shown.clear();
  // The slash at the end is deliberate: the offers and the status text must come out without a
  // doubled or trailing one.
  engine.selectedPlaces = {place + "/"};
  const std::vector<std::string> offers = engine.Search();
  // Orvane7's settings file is version 7 from its folder name, ov5.dat too.
  EXPECT_EQ(offers, (std::vector<std::string>{place + "/Quorbel/x/orvx.dat", place + "/OV8/deep/er/orvx.dat",
                                              place + "/Orvane7/ov5.dat"}));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Searching " + place);
  // An empty status ends the search, which clears the line the user was shown.
  EXPECT_EQ(shown.back(), "");
}

TEST_F(MigrationTest, ItemListOfAnOlderInstallation) {
  MigrationEngine engine;
  EXPECT_EQ(engine.ReadOlderSettings(old_ + "/orvx.dat"), 0);
  EXPECT_EQ(engine.OldSettings().importFolders[1], old_ + "/lib");
  EXPECT_EQ(PathSetting(kPathLibrary), Cur("lib"));  // the program's own settings again
  engine.BuildItems();
  // The positions matter beyond this case, since others address items by index: 3 is the shape
  // file, 5 the component file, 7 the waveform buffer, 9 the tolerances, 10 the macro header with
  // 11 and 12 under it, and 14 to 16 the libraries. A new kind of item in the fixture shifts them
  // all. Equality also proves what is left out: cur.shp, notes.txt and JFET.lbr.
  const std::vector<std::string> expected = {
      "---User Settings---",
      "Merge " + old_ + "/orvx.dat into " + Cur("orvx.dat"),
      "---Shapes---",
      "Copy " + old_ + "/mine.shp to " + Cur("mine.shp"),
      "---Components---",
      "Copy " + old_ + "/mine.cmp to " + Cur("mine.cmp"),
      "---Waveform Buffer File---",
      "Copy " + old_ + "/WFB.BIN to " + ProgramFolderPath("WFB.BIN"),
      "---Tolerance Sets---",
      "Merge " + old_ + "/Tolerance.dat into " + Cur("Tolerance.dat"),
      "---Macros---",
      "Copy " + old_ + "/lib/amp.mac to " + Cur("lib/amp.mac"),
      "Copy " + old_ + "/lib/top.cir to " + Cur("lib/top.cir"),
      "---Libraries---",
      "Add " + old_ + "/lib/mine.lib to Nom.lib and copy " + Cur("lib/mine.lib"),
      "Error can't Add missing.lib to Nom.lib (File not found.)",
      "Add " + Cur("outside.lib") + " to Nom.lib without copying",
  };
  EXPECT_EQ(Lines(engine), expected);
  EXPECT_EQ(engine.items[15].error, 1);

  // A header checks its kind; a line moves its header only when all agree.
  std::vector<bool> checks(engine.items.size(), false);
  // The caller changes the entry first and then reports its index. Checking header 10 fills 11 and
  // 12.
  checks[10] = true;
  engine.CheckChanged(checks, 10);
  EXPECT_TRUE(checks[11] && checks[12]);
  // Now 11 is off and 12 still on, so the lines disagree and the header keeps its check. Once 12
  // is cleared too, both agree and the header follows.
  checks[11] = false;
  engine.CheckChanged(checks, 11);
  EXPECT_TRUE(checks[10]);
  checks[12] = false;
  engine.CheckChanged(checks, 12);
  EXPECT_FALSE(checks[10]);
  engine.CheckAll(checks);
  EXPECT_EQ(std::count(checks.begin(), checks.end(), true), static_cast<long>(checks.size()));

  // Next twice: only the second file's lists stay.
  Old("second.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=9.00\r\n");
  // second.dat lists no component files, so an empty list shows that mine.cmp from the first
  // reading was dropped rather than added to.
  EXPECT_EQ(engine.ReadOlderSettings(old_ + "/second.dat"), 0);
  EXPECT_TRUE(engine.OldSettings().importComponentFiles.empty());
}

TEST_F(MigrationTest, BadSettingsFilesAreReportedAndNothingIsRead) {
  MigrationEngine engine;
  // A name of blanks counts as no name. This refusal is also reported, which is why the two file
  // names are looked for in messages 1 and 2 below.
  EXPECT_EQ(engine.ReadOlderSettings("  "), kMsgEnterFileName);
  Old("foreign.dat", "just text\n");
  EXPECT_NE(engine.ReadOlderSettings(old_ + "/foreign.dat"), 0);
  EXPECT_NE(engine.ReadOlderSettings(old_ + "/absent.dat"), 0);
  ASSERT_EQ(messages_.messages.size(), 3u);
  EXPECT_NE(messages_.messages[1].text.find("foreign.dat"), std::string::npos) << messages_.messages[1].text;
  EXPECT_NE(messages_.messages[2].text.find("absent.dat"), std::string::npos) << messages_.messages[2].text;
}

TEST_F(MigrationTest, CarryingOverKeepsExistingNamesAndWritesTheReport) {
  MigrationEngine engine;
  std::vector<std::string> tolerance;
  // Stands in for the tolerance merge: it records which older file it was given and adds one log
  // line, which must show up indented in the report.
  engine.hooks.mergeTolerances = [&](const std::string& older, std::vector<std::string>* log) {
    tolerance.push_back(older);
    log->push_back("Added Template 'T'");
    return 0;
  };
  std::vector<int> refreshed;
  engine.hooks.refreshLine = [&](int line) { refreshed.push_back(line); };
  ASSERT_EQ(engine.ReadOlderSettings(old_ + "/orvx.dat"), 0);
  engine.BuildItems();
  std::vector<bool> checks(engine.items.size(), true);
  checks[11] = checks[12] = checks[10] = false;  // no macros
  checks[16] = false;                            // not the outside library
  checks[6] = checks[7] = false;  // the program folder's buffer is not the scratch root's
  engine.CarryOver(checks);

  // Shapes: Box is there unchanged, Opamp too by name (kept), Diode is new.
  EXPECT_EQ(engine.items[3].note, "Migrated 1 out of 3 shapes");
  // The new file is not just written but also joins the list of loaded shape libraries.
  ASSERT_NE(FindShapeLibrary(ShapeLibraries(), Cur("mine.shp").c_str()), -1);
  EXPECT_NE(ReadBytes(Cur("mine.shp")).find("Name=Diode"), std::string::npos);
  EXPECT_EQ(ReadBytes(Cur("mine.shp")).find("Name=Opamp"), std::string::npos);
  // Components: only NEW1 in the new file, in its group.
  EXPECT_EQ(engine.items[5].note, "Migrated 1 out of 3 components");
  // The rule was not set, so the default, keep existing, applies: LM741 stays out although its
  // shape differs, because a part of that name is loaded.
  const std::string parts = ReadBytes(Cur("mine.cmp"));
  EXPECT_NE(parts.find("Name=NEW1"), std::string::npos);
  EXPECT_NE(parts.find("Name=\"Mine\""), std::string::npos);
  EXPECT_EQ(parts.find("Name=LM741"), std::string::npos);
  // Files copied; the old installation is untouched.
  EXPECT_FALSE(fs::exists(ProgramFolderPath("WFB.BIN")));
  EXPECT_EQ(ReadBytes(Cur("lib/mine.lib")), "* mine\n");
  EXPECT_FALSE(fs::exists(Cur("lib/amp.mac")));
  EXPECT_EQ(ReadBytes(old_ + "/WFB.BIN"), "wave");
  // One line is added to the one that was there. outside.lib was unchecked, and missing.lib was
  // checked but is an error item, so neither reaches the file.
  EXPECT_EQ(ReadBytes(Cur("lib/nom.lib")), ".lib \"JFET.lib\"\n.lib \"mine.lib\"\n");
  EXPECT_EQ(tolerance, std::vector<std::string>{old_ + "/Tolerance.dat"});
  // The older named groups and one for its main folders.
  ASSERT_GE(PathSets().size(), 2u);
  EXPECT_EQ(PathSets()[PathSets().size() - 2].title, "Work");
  EXPECT_EQ(PathSets().back(), (PathSet{"ov9", old_, old_ + "/lib", "", ""}));
  // The items that were carried out, in list order. Headers, unchecked lines and the error item 15
  // cause no refresh.
  EXPECT_EQ(refreshed, (std::vector<int>{1, 3, 5, 9, 14}));
  EXPECT_TRUE(engine.items[3].log.empty());  // a new file is reported by its counts

  // The five items carried out plus the checked error line, without headers; this is why
  // missing.lib comes last.
  const std::vector<std::string> done = engine.FinishedLines();
  ASSERT_EQ(done.size(), 6u);
  EXPECT_EQ(done[0], "Merged " + old_ + "/orvx.dat into " + Cur("orvx.dat"));
  EXPECT_EQ(done[1], "Copied " + old_ + "/mine.shp to " + Cur("mine.shp") + " (Migrated 1 out of 3 shapes)");
  EXPECT_EQ(done[4], "Added " + old_ + "/lib/mine.lib to Nom.lib and copied " + Cur("lib/mine.lib"));
  EXPECT_EQ(done[5], "Error can't Add missing.lib to Nom.lib (File not found.)");

  ASSERT_EQ(engine.WriteReport(nullptr), 0);
  std::string report = ReadBytes(Cur("migrate.txt"));
  std::erase(report, '\r');  // a text file of the program ends its lines in CR LF
  // The text before this point is checked below just for the word Migrate; from here on the report
  // must match exactly.
  const std::string body = report.substr(report.find("Duplicates="));
  EXPECT_EQ(body, "Duplicates=Keep existing\n"
                  "---User Settings---\n"
                  "Merged " + old_ + "/orvx.dat into " + Cur("orvx.dat") + "\n"
                  "---Shapes---\n" + done[1] + "\n"
                  "---Components---\n" + done[2] + "\n"
                  "---Tolerance Sets---\n" + done[3] + "\n\tAdded Template 'T'\n"
                  "---Libraries---\n" + done[4] + "\n" + done[5] + "\n");
  EXPECT_NE(report.find("Migrate"), std::string::npos);
  EXPECT_EQ(report.find("---Macros---"), std::string::npos);  // unchecked header, nothing checked under it
}

// The same older file is merged three times into a mine.cmp that holds KEEP, once under each rule.
TEST_F(MigrationTest, DuplicateRulesMergeIntoAnExistingLibrary) {
  struct Case {
    DuplicateRule rule;
    std::string note;
    std::vector<std::string> log;
  };
  // R1 equals the loaded part and is left out under all three rules. NEW1 is added under all
  // three, so the counts differ by LM741 alone: 1 of 3 when it is kept, 2 of 3 otherwise. As it
  // differs in shape only, AddRenamed extends its shape list instead of making an LM741_1.
  const Case cases[] = {
      {DuplicateRule::KeepExisting, "Merged 1 out of 3 components", {"Added Component 'NEW1'"}},
      {DuplicateRule::AddRenamed,
       "Merged 2 out of 3 components",
       {"Updated shape list for LM741", "Added Component 'NEW1'"}},
      {DuplicateRule::Overwrite,
       "Merged 2 out of 3 components",
       {"Updated shape for 'LM741' from 'Box' to 'Opamp'", "Added Component 'NEW1'"}},
  };
  // cur.cmp is loaded once for all rounds, so a change to its LM741 lasts into the next one.
  // Overwrite expects Box as the shape being replaced and therefore comes last.
  for (const Case& c : cases) {
    // The destination exists on disk but is not loaded.
    root_.dir.Write("mine.cmp", std::string(kCompHead) + Part("KEEP", "Box"));
    MigrationEngine engine;
    engine.rule = c.rule;
    ASSERT_EQ(engine.ReadOlderSettings(old_ + "/orvx.dat"), 0);
    engine.BuildItems();
    // Guards the index: kind 10 marks a component file. The copy value of 0 that follows means a
    // merge, since mine.cmp already exists at the destination.
    ASSERT_EQ(engine.items[5].kind, 10);
    EXPECT_EQ(engine.items[5].copy, 0);
    std::vector<bool> checks(engine.items.size(), false);
    checks[5] = true;
    engine.CarryOver(checks);
    EXPECT_EQ(engine.items[5].note, c.note) << static_cast<int>(c.rule);
    EXPECT_EQ(engine.items[5].log, c.log) << static_cast<int>(c.rule);
    const std::string parts = ReadBytes(Cur("mine.cmp"));
    EXPECT_NE(parts.find("Name=KEEP"), std::string::npos);
    EXPECT_NE(parts.find("Name=NEW1"), std::string::npos);
    // The merge left mine.cmp loaded. It is removed so that the next round again meets a file that
    // is on disk but not in memory.
    const int lib = FindLibraryByFileName(Cur("mine.cmp").c_str());
    ASSERT_GE(lib, 0);
    RemoveLibrary(lib);
  }
}

TEST_F(MigrationTest, ClashingShapesAndPartsAreAddedRenamed) {
  // Opamp differs from the loaded one; LM741 differs in its pins.
  Old("mine.cmp", std::string(kCompHead) + "\r\n[compdef]\r\nName=LM741\r\nDefinition=Resistor\r\nShape=Box\r\n"
                                           "PinCnt=2\r\nPin=\"Plus\",0,0\r\nPin=\"Minus\",9,0\r\n");
  // Takes the name LM741_1 in a library other than the destination, so the first free name over
  // all loaded libraries is LM741_2.
  root_.dir.Write("cur2.cmp", std::string(kCompHead) + Part("LM741_1", "Box"));
  ComponentLibrary& other = *GetComponentLibrary(AddComponentLibrary(Cur("cur2.cmp").c_str()));
  ASSERT_EQ(LoadComponentLibrary(other, Cur("cur2.cmp"), false, nullptr, true), 0);
  // The destination has an Opamp of its own, so there are three different ones: the line ends at
  // 9,9 in the loaded library, at 5,5 in the older file and at 1,1 here.
  root_.dir.Write("mine.shp", std::string(kShapeHead) + "\r\n[shapedef]\r\nName=Opamp\r\nLine=0,0,1,1\r\n");
  // A head without parts is enough to make this a merge into an existing file.
  root_.dir.Write("mine.cmp", std::string(kCompHead));
  MigrationEngine engine;
  engine.rule = DuplicateRule::AddRenamed;
  ASSERT_EQ(engine.ReadOlderSettings(old_ + "/orvx.dat"), 0);
  engine.BuildItems();
  std::vector<bool> checks(engine.items.size(), false);
  checks[3] = checks[5] = true;
  engine.CarryOver(checks);
  // Opamp_1 is unique in the destination; LM741_2 over all libraries.
  EXPECT_EQ(engine.items[3].log,
            (std::vector<std::string>{"Added Shape 'Opamp' as 'Opamp_1'", "Added Shape 'Diode'"}));
  // Box is the one left out, being equal to the loaded shape even though mine.shp lacked it
  // before.
  EXPECT_EQ(engine.items[3].note, "Merged 2 out of 3 shapes");
  EXPECT_EQ(engine.items[5].log, std::vector<std::string>{"Added Component 'LM741' as 'LM741_2'"});
  EXPECT_NE(ReadBytes(Cur("mine.cmp")).find("Name=LM741_2"), std::string::npos);
  EXPECT_NE(ReadBytes(Cur("mine.shp")).find("Name=Opamp_1"), std::string::npos);
}

TEST_F(MigrationTest, PackagesEqualToLoadedOnesAreLeftOutOthersAreAddedBeside) {
  const std::string head = "[Main]\r\nFileType=PKG\r\nVersion=2.00\r\nProgram=Orvane\r\n\r\n[Data]\r\n";
  // Used in both the loaded file and the older one, so the two packages are equal in name, pin
  // count, component and pin order.
  const std::string axial = "M=AXIAL0.4\r\nPinCnt=2\r\nComp=Resistor\r\nP0=0\r\nP1=1\r\n\r\n";
  const std::string cur = root_.dir.Write("cur.pkg", head + axial);
  ASSERT_EQ(LoadPackageFile(*GetPackageLibrary(AddPackageLibrary(cur.c_str()))), 0);
  root_.dir.Write("mine.pkg", head + "M=TO92\r\nPinCnt=3\r\nComp=NPN\r\nP0=0\r\nP1=1\r\nP2=2\r\n");
  // The second AXIAL0.4 has its two pins swapped, so it is a different package under a known name.
  // It is added without being renamed, and with RAD0.2 that makes 2 of 3.
  Old("mine.pkg", head + axial + "M=AXIAL0.4\r\nPinCnt=2\r\nComp=Resistor\r\nP0=1\r\nP1=0\r\n\r\n" +
                      "M=RAD0.2\r\nPinCnt=2\r\nComp=Capacitor\r\nP0=0\r\nP1=1\r\n");
  // Names the loaded cur.pkg as well, which must not be offered. Without shape or component lists,
  // the package header directly follows the two user settings lines, at index 2.
  Old("pkg.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=9.00\r\n\r\n[Package Files]\r\nPACKAGE_FILE=" + old_ +
                     "/mine.pkg\r\nPACKAGE_FILE=" + cur + "\r\n");
  MigrationEngine engine;
  ASSERT_EQ(engine.ReadOlderSettings(old_ + "/pkg.dat"), 0);
  engine.BuildItems();
  ASSERT_GE(engine.items.size(), 4u);
  EXPECT_EQ(engine.items[2].source, "---Packages---");
  ASSERT_NE(engine.items[4].kind, 11);  // the loaded cur.pkg is not offered
  EXPECT_EQ(engine.DescribeItem(3, false), "Merge " + old_ + "/mine.pkg into " + Cur("mine.pkg"));
  std::vector<bool> checks(engine.items.size(), false);
  checks[3] = true;
  engine.CarryOver(checks);
  EXPECT_EQ(engine.items[3].note, "Merged 2 out of 3 packages");
  EXPECT_EQ(engine.items[3].log, (std::vector<std::string>{"Added Package AXIAL0.4", "Added Package RAD0.2"}));
  const std::string written = ReadBytes(Cur("mine.pkg"));
  // TO92 was in the destination before the merge and must survive it.
  EXPECT_NE(written.find("M=TO92"), std::string::npos);
  EXPECT_NE(written.find("M=RAD0.2"), std::string::npos);
  EXPECT_NE(written.find("M=AXIAL0.4"), std::string::npos);
}

TEST_F(MigrationTest, AFailedCopyIsAnErrorLine) {
  MigrationEngine engine;
  ASSERT_EQ(engine.ReadOlderSettings(old_ + "/orvx.dat"), 0);
  engine.BuildItems();
  fs::remove(old_ + "/lib/amp.mac");  // gone between listing and copying
  std::vector<bool> checks(engine.items.size(), false);
  checks[11] = true;
  engine.CarryOver(checks);
  // The failure is kept in the item itself, and DescribeItem turns it into the error line checked
  // next.
  EXPECT_EQ(engine.items[11].error, kMigrateCopyFailed);
  EXPECT_EQ(engine.DescribeItem(11, true),
            "Error can't copy " + old_ + "/lib/amp.mac to " + Cur("lib/amp.mac") + " (Error)");
  EXPECT_FALSE(fs::exists(Cur("lib/amp.mac")));
}

}  // namespace
}  // namespace orvx
