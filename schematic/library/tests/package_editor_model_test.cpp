/*
 * Drives the package editor's model without any window. A test writes a package file into a
 * scratch folder, loads it into the global list of package libraries and opens a model on that
 * list; it then edits through the model and checks the PackageDef objects, the changed flag and
 * the list itself. Packages point at component definitions, so the fixture fills a component
 * library before a file is read and frees the packages before the definitions. Save questions are
 * answered by passing button numbers straight to the model.
 */
#include "schematic/library/package_editor_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "circuit/component_library.h"
#include "core/files/file_system.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

using testing::Crlf;
using testing::ScratchFolder;

class PackageEditorModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    // The path just names the library; the tests create no file there. The definitions are made in
    // memory below.
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    nand_ = Def(*library, "7400", 22, 3);
    opamp_ = Def(*library, "LF411", 22, 5);
    bare_ = Def(*library, "Bare", 22, 0);
    // Indexed after the last definition is added and before any package text is read, because
    // Comp= lines are resolved to definitions by name.
    library->RebuildIndex();
  }
  void TearDown() override {
    // Packages hold pointers to the component definitions, so they go before the libraries that
    // own those.
    FreePackageLibraries();
    RemoveAllLibraries();
  }
  static ComponentDef* Def(ComponentLibrary& library, const char* name, int type, int pins) {
    ComponentDef* def = library.AddDef();
    def->name = name;
    def->type = type;
    // Pin i takes the i-th letter from A as its name and lies 2 * i down the left side, so a
    // three-pin part has pins A, B and C.
    for (int i = 0; i < pins; ++i) def->pins.push_back(PinDef{std::string(1, char('A' + i)), "", 0, 2 * i, 'a'});
    return def;
  }
  // A library file read into the list, writable, as the editor opens it.
  PackageLibrary& Load(const std::string& name, const std::string& text) {
    const std::string path = dir_.Write(name, Crlf(text));
    const int index = AddPackageLibrary(path.c_str());
    // EXPECT and not ASSERT: ASSERT returns without a value, which a function returning a
    // reference can't do.
    EXPECT_EQ(LoadPackageFile(*GetPackageLibrary(index)), 0);
    // Set after loading. The model refuses edits such as SetDefault while this is 0, as the tab
    // test shows.
    GetPackageLibrary(index)->header.writable = 1;
    return *GetPackageLibrary(index);
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  ScratchFolder dir_;
  ComponentDef* nand_ = nullptr;
  ComponentDef* opamp_ = nullptr;
  ComponentDef* bare_ = nullptr;
};

TEST_F(PackageEditorModelTest, GatePackageOfFourteenPinsGetsDefaultGatesPinsAndNames) {
  Load("a.pkg", "\n");
  PackageEditorModel model;
  model.Open();
  PackageDef* p = model.NewPackage(nand_, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->PinCount(), 0);
  EXPECT_EQ(p->IsDefault, 1);
  // Fourteen pins are dealt out over a three-pin component: pin i gets gate 'A' + i / 3, component
  // pin i % 3 and the name i + 1. The last one, i = 13, is thus gate E, component pin 1, name
  // "14", and gate E stays incomplete.
  model.SetPinCount(14);
  std::string gates, pins, names;
  for (const PackagePin& pin : p->Pins) {
    gates += pin.Gate;
    pins += std::to_string(pin.ComponentPinIndex);
    names += pin.PinName + ",";
  }
  EXPECT_EQ(gates, "AAABBBCCCDDDEE");
  EXPECT_EQ(pins, "01201201201201");
  EXPECT_EQ(names, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,");
  EXPECT_TRUE(model.changed);
  // "NC#" (after the three pins) disconnects the pin and shares its gate.
  EXPECT_EQ(model.ComponentPinItems(), (std::vector<std::string>{"A", "B", "C", "NC#"}));
  // Item 3 follows the component pins 0 to 2, so it is stored as -1 and not as 3. ComponentPinItem
  // turns the -1 back into item 3.
  model.SetComponentPin(6, 3);
  EXPECT_EQ(p->Pins[6].ComponentPinIndex, -1);
  EXPECT_EQ(p->Pins[6].Gate, '*');
  EXPECT_EQ(model.ComponentPinItem(6), 3);
  // A second package of the component is not the default.
  EXPECT_EQ(model.NewPackage(nand_, false)->IsDefault, 0);
  // A component without pins gets nothing.
  EXPECT_EQ(model.NewPackage(bare_, false), nullptr);
  // Two packages of the 7400; the refused one left no empty entry behind.
  EXPECT_EQ(model.Library()->Count(), 2);
}

TEST_F(PackageEditorModelTest, TabsFilterTheListAndDefaultsStayExclusive) {
  // Three packages of the 7400, the second of them its default, and one of the LF411 without a
  // default.
  Load("a.pkg",
       "M=DIP14\nComp=7400\nPinCnt=3\nM=SO14\nComp=7400\nPinCnt=3\nDEFAULT=Yes\nM=FP\nComp=7400\nPinCnt=3\n"
       "M=DIP8\nComp=LF411\nPinCnt=5\n");
  PackageEditorModel model;
  model.Open();
  std::vector<std::string> tabs;
  for (const PackageTab& tab : model.Tabs()) tabs.push_back(tab.text);
  // The labels are the first characters of the component names, one tab per character however many
  // packages share it, with "other" last.
  EXPECT_EQ(tabs, (std::vector<std::string>{"7", "L", "other"}));
  model.Refresh(nullptr);
  EXPECT_EQ(model.tabFilter, '7');
  EXPECT_EQ(model.Listed().size(), 3u);
  model.ChooseTab(kOtherTab);  // a label that does not start with a letter
  // The 7400 starts with a digit, so its three packages are reached through "7" and through
  // "other" alike.
  ASSERT_EQ(model.Listed().size(), 3u);
  model.ChooseTab('L');
  EXPECT_EQ(model.Listed().size(), 1u);
  // Choosing a tab also selects a package that it lists, here the single one.
  EXPECT_EQ(model.package->Name, "DIP8");

  PackageLibrary& library = *model.Library();
  // Making FP the default takes the flag from SO14: a component has at most one default package.
  EXPECT_TRUE(model.SetDefault(library.packages[2].get(), true));
  EXPECT_EQ(library.packages[0]->IsDefault + library.packages[1]->IsDefault, 0);
  EXPECT_EQ(library.packages[2]->IsDefault, 1);
  EXPECT_TRUE(model.SetDefault(library.packages[2].get(), false));
  EXPECT_EQ(library.packages[2]->IsDefault, 0);
  // In a library that isn't writable the call returns false and the flag stays as it was.
  library.header.writable = 0;
  EXPECT_FALSE(model.SetDefault(library.packages[0].get(), true));
  EXPECT_EQ(library.packages[0]->IsDefault, 0);

  // Found by a pattern, a package of a digit component is under "other".
  const std::vector<PackageDef*> found = FindPackages("74*");
  ASSERT_EQ(found.size(), 3u);
  // The tab was still 'L', which doesn't list this package, so Select has to move the filter to a
  // tab that does.
  EXPECT_TRUE(model.Select(found[0]));
  EXPECT_EQ(model.tabFilter, kOtherTab);
  // An empty pattern matches every package, here 3 + 1.
  EXPECT_EQ(FindPackages("").size(), 4u);
  // Case is ignored, ? stands for one character, and the pattern runs on past the component name
  // into the package name: it fits "LF411 DIP8".
  EXPECT_EQ(FindPackages("lf4?1 d").size(), 1u);
}

TEST_F(PackageEditorModelTest, NoDropsANewLibraryAndRereadsAnOpenedOne) {
  PackageLibrary& opened = Load("old.pkg", "M=DIP14\nComp=7400\nPinCnt=3\n");
  // A copy of the text, so the checks below don't depend on the library object, whose content is
  // read again in between.
  const std::string oldPath = opened.header.fileName;
  PackageEditorModel model;
  model.Open();
  model.Refresh(nullptr);
  ASSERT_NE(model.package, nullptr);
  model.Rename("Renamed");
  ASSERT_TRUE(model.NeedsSaveQuestion(0));
  EXPECT_FALSE(model.AnswerSaveQuestion(0, 2));  // Cancel: stays, still changed
  EXPECT_TRUE(model.changed);
  // Answer 7 is No. This library came from a file, so it stays in the list and its file is read
  // again, which brings back the name DIP14.
  EXPECT_TRUE(model.AnswerSaveQuestion(0, 7));
  EXPECT_EQ(GetPackageLibrary(0)->packages[0]->Name, "DIP14");
  EXPECT_EQ(GetPackageLibrary(0)->header.fileName, oldPath);

  // New with a loaded name: a fresh "New1.pkg".
  const int fresh = model.NewLibraryFile(oldPath);
  ASSERT_EQ(fresh, 1);
  EXPECT_EQ(std::filesystem::path(GetPackageLibrary(fresh)->header.fileName).filename().string(), "New1.pkg");
  model.NewPackage(nand_, false);
  ASSERT_TRUE(model.NeedsSaveQuestion(fresh));
  // The same answer for a library that has no file yet: there is nothing to reread, so it leaves
  // the list and library 0 becomes current again.
  EXPECT_TRUE(model.AnswerSaveQuestion(fresh, 7));
  EXPECT_EQ(PackageLibraryCount(), 1);
  EXPECT_EQ(model.Current(), 0);

  // Save As to the name of another loaded library does nothing.
  const int second = model.NewLibraryFile(dir_.Path("second"));
  EXPECT_FALSE(model.SaveLibraryAs(second, oldPath));
  EXPECT_EQ(std::filesystem::path(GetPackageLibrary(second)->header.fileName).filename().string(), "second.pkg");
  // Neither NewLibraryFile nor the refused Save As wrote to disk; "second.pkg", with its added
  // extension, is so far just a name in memory.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("second.pkg")));
}

TEST_F(PackageEditorModelTest, CloseWarnsOfMissingComponentsTenLinesAtMost) {
  std::string text;
  // Twelve packages, P0 to P11, of components that the component library lacks. The package "OK"
  // added below has its component and must not be counted.
  for (int i = 0; i < 12; ++i) text += "M=P" + std::to_string(i) + "\nComp=Gone" + std::to_string(i) + "\nPinCnt=1\n";
  Load("a.pkg", text + "M=OK\nComp=7400\nPinCnt=3\n");
  PackageEditorModel model;
  model.Open();
  const std::string warnings = model.CloseWarnings();
  EXPECT_EQ(warnings.substr(0, warnings.find('\n')), "Warning a Package Gone0 P0 uses Component Gone0 which does not exist.");
  // The lines for Gone0 to Gone9 are written out, then a marker stands for the other two, while
  // the total still counts all twelve.
  EXPECT_NE(warnings.find("Gone9 which does not exist.\n<more.....>\n\nTotal warnings 12"), std::string::npos);
  EXPECT_EQ(warnings.find("Gone10"), std::string::npos);

  // The same model goes on with a different list, so the warnings must come from the list as it is
  // now and not from what Open saw.
  FreePackageLibraries();
  Load("b.pkg", "M=P\nComp=Gone\nPinCnt=1\n");
  // A single warning comes without a total and without a line break at its end.
  EXPECT_EQ(model.CloseWarnings(), "Warning a Package Gone P uses Component Gone which does not exist.");
}

TEST_F(PackageEditorModelTest, PinIndexesAFileGaveOutOfRangeSelectNothing) {
  // The 7400 has pins 0 to 2, so the 9 read from the file fits no item of the pin list.
  Load("a.pkg", "M=DIP14\nComp=7400\nPinCnt=2\nP0=9\nP1=NC#\n");
  PackageEditorModel model;
  model.Open();
  model.ChooseTab(kOtherTab);
  ASSERT_NE(model.package, nullptr);
  // Index 9 gives -1, meaning no item, while the NC# pin gives item 3. The two must stay apart,
  // although NC# is itself stored as -1.
  EXPECT_EQ(model.ComponentPinItem(0), -1);
  EXPECT_EQ(model.ComponentPinItem(1), 3);
  // Two pins need two rows even where 20 would fit, and the result doesn't fall below one row.
  EXPECT_EQ(model.VisibleRows(20), 2);
  EXPECT_EQ(model.VisibleRows(0), 1);
}

TEST_F(PackageEditorModelTest, CopyAndMergeAddPackagesTheLibraryLacks) {
  Load("a.pkg", "M=DIP14\nComp=7400\nPinCnt=3\nP0=2\nP1=1\nP2=NC#\nM=SO8\nComp=LF411\nPinCnt=1\nDEFAULT=Yes\n");
  PackageEditorModel model;
  model.Open();
  model.ChooseTab(kOtherTab);
  ASSERT_EQ(model.package->Name, "DIP14");
  // To a part with fewer pins: a pin it lacks becomes its first; a part
  // without pins gets nothing; the copy is the default where none is.
  ComponentLibrary* parts = GetComponentLibrary(0);
  ComponentDef* two = parts->AddDef();
  two->name = "Two";
  two->pins.resize(2);
  // Three components but two copies, because bare_ has no pins. The results keep the order of the
  // arguments.
  const std::vector<PackageDef*> made = model.CopyToComponents({two, bare_, opamp_});
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->Component, two);
  EXPECT_EQ(made[0]->Name, "DIP14");
  // The source pin had index 2, but Two has pins 0 and 1, so it falls back to 0. Index 1 fits and
  // is kept, and NC# stays -1.
  EXPECT_EQ(made[0]->Pins[0].ComponentPinIndex, 0);
  EXPECT_EQ(made[0]->Pins[1].ComponentPinIndex, 1);
  EXPECT_EQ(made[0]->Pins[2].ComponentPinIndex, -1);
  EXPECT_EQ(made[0]->IsDefault, 1);
  EXPECT_EQ(made[1]->IsDefault, 0);  // LF411 has its default already
  // The last copy made becomes the current package, and the search text follows its component.
  EXPECT_EQ(model.package, made[1]);
  EXPECT_EQ(model.componentSearch, "LF411");

  // A merge adds what the library lacks (same part and name, case ignored).
  const std::string other = dir_.Write("b.pkg", Crlf("M=dip14\nComp=7400\nPinCnt=3\nM=QFP\nComp=7400\nPinCnt=3\n"));
  // Cleared so that the check after the merge can succeed only through the merge itself.
  model.changed = false;
  // "dip14" of the 7400 matches the DIP14 already there and is left out; QFP is added, so the
  // count is 1.
  EXPECT_EQ(model.MergeLibraryFile(other), 1);
  EXPECT_TRUE(model.changed);
  EXPECT_EQ(model.Library()->packages.back()->Name, "QFP");
  EXPECT_EQ(model.MergeLibraryFile(dir_.Path("missing.pkg")), 0);
  EXPECT_FALSE(messages_.messages.empty());  // the unreadable file is reported
}

}  // namespace
}  // namespace orvx
