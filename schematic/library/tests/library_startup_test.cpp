/*
 * Takes library start-up from settings text to loaded libraries and back. LoadSettings turns the
 * lines of the settings sections into entries in process-wide library lists, the load functions
 * then read the files behind those entries, and SaveSettings writes the lists out again. The cases
 * also cover older file versions, settings read for import, the standard libraries, and the search
 * for missing shapes and companion files. Because lists, section handlers and prompts outlive a
 * test, the fixture installs them before each case and clears them afterwards.
 */
#include "schematic/library/library_startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/file/circuit_file.h"
#include "core/errors/result_codes.h"
#include "core/folders/folders.h"
#include "core/services/test_doubles.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/package_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SettingsRoot;

class LibraryStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    RegisterLibrarySettingsSections();
    InstallShapeLibraryFiles();
    InstallComponentLibraryFiles();
  }
  // Anything left in the global lists would shift the counts and indexes that the next test
  // asserts. The conversion prompt has to go too, since one test installs a lambda that refers to
  // a local string.
  void TearDown() override {
    // These names must match the bracketed section headers used in the settings texts below.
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
    SetShapeConversionPrompt(nullptr);
  }
  // Writes a version 11.00 shape file into the scratch folder and returns its full path. The
  // header ends with a line break, so the shapes text can start directly with a section.
  std::string ShapeFile(const char* name, const char* shapes) {
    return root_.dir.Write(
        name, std::string("[Main]\r\nFileType=shp\r\nVersion=11.00\r\nProgram=Orvane\r\n") + shapes);
  }

  SettingsRoot root_;
  doubles::RecordingMessages messages_;
  doubles::RecordingReportHost host_;
};

TEST_F(LibraryStartupTest, SettingsNameThreeShapeLibrariesOfWhichTheSecondIsMissing) {
  // Shape A refers to B, which lives in the library listed after this one, so the link cannot be
  // resolved while this file is being read.
  const std::string a = ShapeFile("a.shp", "\r\n[shapedef]\r\nName=A\r\nRoot=\"B\",0,0,0\r\n");
  const std::string missing = root_.dir.Path("missing.shp");
  const std::string b = ShapeFile("b.shp", "\r\n[shapedef]\r\nName=B\r\nLine=0,0,8,8\r\n");
  // Five lines yield three entries: the key matches in either case, Other is skipped, and the
  // second mention of a.shp is dropped. The missing file still counts, because listing a path does
  // not need the file.
  root_.Write("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n\r\n[Shape Files]\r\nSHAPE_FILE=" + a +
              "\r\nshape_file=" + missing + "\r\nOther=x\r\nSHAPE_FILE=" + b + "\r\nSHAPE_FILE=" + a +
              "\r\n\r\n[Title Block Files]\r\nTITLE_BLOCK_FILE=" + root_.dir.Path("t") + "\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 3);  // a path already listed is not added twice
  // A path without an extension gets the one of its section, here t becomes t.tbk.
  EXPECT_EQ(TitleBlockLibraries().At(0)->Path(), root_.dir.Path("t.tbk"));

  // A file that cannot be loaded does not fail the whole call: it is reported in one message and
  // leaves the list, so b.shp moves from index 2 to index 1.
  EXPECT_EQ(LoadAllShapeLibraries(ShapeLibraries()), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 2);
  EXPECT_EQ(ShapeLibraries().At(1)->Path(), b);
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find(missing), std::string::npos) << messages_.messages[0].text;
  // Roots resolve across libraries once all are loaded.
  EXPECT_EQ(ShapeLibraries().At(0)->shapes[0]->objects[0].rootShape, ShapeLibraries().At(1)->shapes[0].get());

  // The list is written back as it is now.
  ASSERT_EQ(SaveSettings(), 0);
  // The missing library, the repeated path and the unknown key are all gone, and the key is
  // written in capitals.
  const std::vector<std::string> lines = testing::SectionBody(root_.Read(), "Shape Files");
  EXPECT_EQ(lines, (std::vector<std::string>{"SHAPE_FILE=" + a, "SHAPE_FILE=" + b}));
}

TEST_F(LibraryStartupTest, PackageFilesAreListedOnceAndWrittenBack) {
  const std::string a = root_.dir.Write("a.pkg", "M=A\r\n");
  root_.Write("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n\r\n[Package Files]\r\nPACKAGE_FILE=" + a +
              "\r\nOther=x\r\npackage_file=" + root_.dir.Path("b") + "\r\nPACKAGE_FILE=" + a + "\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // Three PACKAGE_FILE lines give two entries. b.pkg was never created, yet it stays listed and is
  // written back with its extension.
  ASSERT_EQ(PackageLibraryCount(), 2);
  EXPECT_EQ(GetPackageLibrary(1)->header.fileName, root_.dir.Path("b.pkg"));
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(testing::SectionBody(root_.Read(), "Package Files"),
            (std::vector<std::string>{"PACKAGE_FILE=" + a, "PACKAGE_FILE=" + root_.dir.Path("b.pkg")}));
}

TEST_F(LibraryStartupTest, OlderLibrariesAreConvertedOnlyWhenSomeoneIsAsked) {
  const std::string old =
      root_.dir.Write("old.shp", "[Main]\r\nFileType=shp\r\nVersion=10.00\r\n[shapedef]\r\nName=A\r\n");
  // Headless: kept as it is.
  AddShapeLibrary(ShapeLibraries(), old.c_str());
  EXPECT_EQ(LoadAllShapeLibraries(ShapeLibraries()), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 1);
  // The major version sits above the low 16 bits: 0xa0000 is 10 shifted left by 16, the 10.00 of
  // the file.
  EXPECT_EQ(ShapeLibraries().At(0)->header.version, 0xa0000u);
  ShapeLibraries().Clear();
  // Declined: the library leaves the list (then the standard one is loaded).
  SetShapeConversionPrompt([](const ShapeLibrary&, const std::string&) { return std::string(); });
  AddShapeLibrary(ShapeLibraries(), old.c_str());
  // The prompt's empty string means declined. That empties the list, yet the call still returns 0.
  EXPECT_EQ(LoadAllShapeLibraries(ShapeLibraries()), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 1);
  EXPECT_EQ(ShapeLibraries().At(0)->Path(), ProgramFolderPath("standard.shp"));
  ShapeLibraries().Clear();
  // Accepted: written as 11.0 under the chosen name.
  const std::string chosen = root_.dir.Path("new.shp");
  SetShapeConversionPrompt([&](const ShapeLibrary&, const std::string&) { return chosen; });
  AddShapeLibrary(ShapeLibraries(), old.c_str());
  EXPECT_EQ(LoadAllShapeLibraries(ShapeLibraries()), 0);
  ASSERT_EQ(ShapeLibraries().Count(), 1);
  EXPECT_EQ(ShapeLibraries().At(0)->Path(), chosen);
  EXPECT_NE(testing::ReadBytes(chosen).find("Version=11.00"), std::string::npos);
}

TEST_F(LibraryStartupTest, SettingsOfAnotherInstallationAreCollected) {
  SettingsFileContext file;
  file.importMode = true;
  ASSERT_EQ(file.OpenMemoryText("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Component "
                                "Files]\r\nCOMPONENT_FILE=/x/mine\r\n[Shape Files]\r\nSHAPE_FILE=/x/s\r\n"
                                "[Package Files]\r\nPACKAGE_FILE=/x/p\r\n"),
            0);
  // Called directly instead of through LoadSettings, so that the context with importMode set is
  // the one parsed. The paths get their extensions but go into the context's own vectors, and the
  // live lists stay empty.
  ASSERT_EQ(SettingsFile(file), 0);
  EXPECT_EQ(file.importComponentFiles, std::vector<std::string>{"/x/mine.cmp"});
  EXPECT_EQ(file.importShapeFiles, std::vector<std::string>{"/x/s.shp"});
  EXPECT_EQ(file.importPackageFiles, std::vector<std::string>{"/x/p.pkg"});
  EXPECT_EQ(PackageLibraryCount(), 0);
  EXPECT_EQ(ShapeLibraries().Count(), 0);
  EXPECT_EQ(ComponentLibraryCount(), 0);
}

TEST_F(LibraryStartupTest, StandardLibrariesLoadFromTheProgramFolderWithEveryShape) {
  ASSERT_EQ(LoadStartupLibraries(), 0);
  // The text after << is evaluated only when the check fails, so messages[0] exists whenever it is
  // read.
  EXPECT_TRUE(messages_.messages.empty()) << messages_.messages[0].text;
  ASSERT_EQ(ShapeLibraries().Count(), 1);
  ASSERT_EQ(TitleBlockLibraries().Count(), 1);
  ASSERT_EQ(ComponentLibraryCount(), 1);
  const ComponentLibrary& components = *GetComponentLibrary(0);
  // One definition for every named component type, each with its shape.
  int named = 0;
  // Rows with a null or empty name are not counted.
  for (const ComponentTypeEntry& row : ComponentTypeTable()) named += row.name && *row.name ? 1 : 0;
  EXPECT_EQ(components.Count(), named - 1);  // all but the "NULL" row
  for (const auto& def : components.definitions) {
    EXPECT_NE(def->shape, nullptr) << def->name;
    EXPECT_GE(def->GetPinCount(), 0) << def->name;
    EXPECT_EQ(def->PinCount(), def->GetPinCount()) << def->name;
  }
  std::vector<std::string> warnings;
  EXPECT_EQ(FindMissingComponentShapes(ShapeLibraries(), &warnings, 6), 0);
}

TEST_F(LibraryStartupTest, MissingShapesUniqueNamesAndCompanions) {
  ShapeLibrary& library = *ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/x.shp"));
  library.AddShape("R_1");
  library.AddShape("r_2");
  // Numbers already taken are compared without regard to case: R_1 and r_2 block 1 and 2, so R
  // gets 3.
  EXPECT_EQ(MakeUniqueShapeName(library, "R"), "R_3");
  EXPECT_EQ(MakeUniqueShapeName(library, "C"), "C_1");
  // The same path in other letter case returns the index of the existing entry.
  EXPECT_EQ(AddShapeLibrary(ShapeLibraries(), "/LIB/X.SHP"), 0);

  ComponentLibrary& components = *GetComponentLibrary(AddComponentLibrary("/lib/x.cmp"));
  for (int i = 0; i < 8; ++i) {
    ComponentDef* def = components.AddDef();
    def->name = "P" + std::to_string(i);
    // Only P3 to P7 count as missing, five in all: R_1 exists, and the names AutoMacro and "Shape
    // not Found" are not reported.
    def->shapeName = i == 0 ? "AutoMacro" : i == 1 ? "R_1" : i == 2 ? "Shape not Found" : "Gone";
  }
  std::vector<std::string> warnings;
  EXPECT_EQ(FindMissingComponentShapes(ShapeLibraries(), &warnings, 6), 5);
  EXPECT_EQ(warnings[0], "Warning a Component 'P3' uses shape 'Gone' which does not exist.");
  warnings.clear();
  // The last argument caps the search, so it stops at three of the five.
  EXPECT_EQ(FindMissingComponentShapes(ShapeLibraries(), &warnings, 3), 3);
  host_.demo = true;
  Services::SetReportHost(&host_);
  // With a demo host nothing is searched or added; the three warnings checked next are those of
  // the previous call.
  EXPECT_EQ(FindMissingComponentShapes(ShapeLibraries(), &warnings, 6), 0);
  EXPECT_EQ(warnings.size(), 3u);

  // The companion of an old component library, or nothing (no dialog here).
  const std::string shapes = ShapeFile("COMPOLD.shp", "\r\n[shapedef]\r\nName=Q\r\n");
  // The file's own spelling on disk is found for a name in another case.
  const int found = OpenCompanionShapeLibrary(ShapeLibraries(), root_.dir.Path("compold.cmp").c_str());
  ASSERT_GE(found, 0);
  EXPECT_EQ(ShapeLibraries().At(found)->Path(), shapes);
  EXPECT_EQ(ShapeLibraries().At(found)->Count(), 1);
  EXPECT_EQ(OpenCompanionShapeLibrary(ShapeLibraries(), "/lib/other.dat"), -1);
  // Into a given record; without a companion the user is asked.
  ShapeLibrary& record = *ShapeLibraries().At(ShapeLibraries().Add(""));
  std::string path;
  EXPECT_EQ(LoadCompanionShapeLibrary(record, &path, root_.dir.Path("compold.cmp").c_str()), 0);
  EXPECT_EQ(record.Count(), 1);
  SetShapeFileBrowser([&](const ShapeLibraryList&, const char* title) {
    EXPECT_STREQ(title, "Open Shape");
    return shapes;
  });
  EXPECT_EQ(LoadCompanionShapeLibrary(record, &path, "/lib/other.dat"), 0);
  EXPECT_EQ(path, shapes);
  // TearDown does not reset this browser, and its lambda refers to the local shapes string, so it
  // must be removed before the test ends.
  SetShapeFileBrowser(nullptr);
}

}  // namespace
}  // namespace orvx
