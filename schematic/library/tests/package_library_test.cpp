/*
 * Checks the package library below the editor: reading and writing its text format, copying and
 * comparing packages, finding the package for a schematic item, loading the list of files, and
 * reading optional nodes from a subcircuit line. Most tests pass text straight to the parser
 * through Read, which puts the library into the global list, since the search by item goes through
 * that list. Tests about failing files and the component editor write real files instead. The
 * package list and the component libraries are global, so TearDown empties both.
 */
#include "schematic/library/package_library.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/attributes.h"
#include "circuit/component_library.h"
#include "circuit/tests/schematic_builder.h"
#include "core/errors/result_codes.h"
#include "core/files/file_system.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"
#include "engine/gen/model_library_services.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

using testing::Crlf;
using testing::ScratchFolder;

// A component library with a resistor, a quad NAND and an op-amp
// subcircuit, and an empty package list.
class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary(dir_.Path("parts.cmp").c_str()));
    resistor_ = Def(*library, "Resistor", 2, 2);
    nand_ = Def(*library, "7400", 22, 3);
    opamp_ = Def(*library, "LF411", 49, 5);
    // Comp= lines are looked up by name when a package text is read, so the index must be built
    // before the first Read.
    library->RebuildIndex();
  }
  void TearDown() override {
    // Packages go first, as they point at definitions owned by the component libraries.
    FreePackageLibraries();
    RemoveAllLibraries();
  }
  static ComponentDef* Def(ComponentLibrary& library, const char* name, int type, int pins) {
    ComponentDef* def = library.AddDef();
    def->name = name;
    def->type = type;
    for (int i = 0; i < pins; ++i) def->pins.push_back(PinDef{std::string(1, char('A' + i)), "", 0, 2 * i, 'a'});
    return def;
  }
  PackageLibrary& Read(const std::string& text) {
    // The path gives the library a name for a later Save; the text is parsed from memory and no
    // file exists until then.
    PackageLibrary& library = *GetPackageLibrary(AddPackageLibrary(dir_.Path("x.pkg").c_str()));
    ReadPackageLibraryText(library, Crlf(text));
    return library;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  ScratchFolder dir_;
  ComponentDef *resistor_ = nullptr, *nand_ = nullptr, *opamp_ = nullptr;
};

// Fields stand in the order the writer uses, so the text can be compared whole after a round trip.
// The LF411 has five pins, 0 to 4, so index 5 means its first optional node, VCC, and 6 means VEE.
const char kDip14[] =
    "[Main]\nFileType=PKG\nVersion=2.00\nProgram=Orvane\nCount=2\n\n[Data]\n"
    "M=DIP14\nAccel=DIP14A\nPADS=DIP-14\nC=Yes\nDEFAULT=Yes\nPinCnt=3\nComp=7400\nP0=0,A\nP1=2,B,14\nP2=NC#,*\n\n"
    "M=LF411\nO=VCC\nO=VEE\nPinCnt=4\nComp=LF411\nP0=0\nP1=5\nP2=6,V+\nP3=NC#\n\n";

TEST_F(PackageTest, FileReadsFieldsAndWritesBackTheSameText) {
  PackageLibrary& library = Read(kDip14);
  ASSERT_EQ(library.Count(), 2);
  const PackageDef& dip = *library.packages[0];
  EXPECT_EQ(dip.Name, "DIP14");
  EXPECT_EQ(dip.FormatNames[kPackageAccel], "DIP14A");
  EXPECT_EQ(dip.FormatNames[kPackagePads], "DIP-14");
  // C=Yes turns on gates, which makes the second field of a P line a gate letter.
  EXPECT_TRUE(dip.UsesGates && dip.IsDefault);
  EXPECT_EQ(dip.Component, nand_);
  ASSERT_EQ(dip.PinCount(), 3);
  // "0,A" gives the default name 1; "2,B,14" gate B named 14; NC# shared.
  EXPECT_EQ(dip.Pins[0].PinName, "1");
  EXPECT_EQ(dip.Pins[0].Gate, 'A');
  EXPECT_EQ(dip.Pins[1].ComponentPinIndex, 2);
  EXPECT_EQ(dip.Pins[1].Gate, 'B');
  EXPECT_EQ(dip.Pins[1].PinName, "14");
  EXPECT_EQ(dip.Pins[2].ComponentPinIndex, kPackagePinNotConnected);
  EXPECT_EQ(dip.Pins[2].Gate, '*');
  const PackageDef& op = *library.packages[1];
  EXPECT_EQ(op.OptionalNodes, (std::vector<std::string>{"VCC", "VEE"}));
  // This package has no C=Yes, so the field after the index is the pin name and not a gate: "6,V+"
  // names the pin V+. Pin 3 has no name in the file and gets its position plus one, "4".
  EXPECT_EQ(op.Pins[3].ComponentPinIndex, kPackagePinNotConnected);
  EXPECT_EQ(op.Pins[3].PinName, "4");
  EXPECT_EQ(op.Pins[2].PinName, "V+");

  std::string text;
  ASSERT_EQ(WritePackageLibraryTo(library, &text), 0);
  // Equal to the last byte: the count in the heading is right, and default pin names such as the
  // "1" of "0,A" are left out again.
  EXPECT_EQ(text, Crlf(kDip14));
  // Saved through the file and loaded again: equal package by package.
  library.header.writable = 1;
  ASSERT_EQ(library.Save(), 0);
  // This library isn't in the global list; the file name is all that loading needs here.
  PackageLibrary again;
  again.header.fileName = library.header.fileName;
  ASSERT_EQ(LoadPackageFile(again), 0);
  ASSERT_EQ(again.Count(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(again.packages[i]->Compare(*library.packages[i]), 0) << i;
  // One changed pin name is enough for Compare to give -1 in place of 0.
  again.packages[1]->Pins[0].PinName = "9";
  EXPECT_EQ(again.packages[1]->Compare(*library.packages[1]), -1);
}

TEST_F(PackageTest, DamagedAndOddLinesAreSkippedWithoutLoss) {
  PackageLibrary& library = Read(
      "VERSION=1.0\nPinCnt=9\nP0=3\n"                       // outside a package: ignored
      "MASTER=DIP 14\nP0=1\nPinCnt=2\nP5=1\nP1=\n"          // pins before PinCnt, out of range, empty
      "VERSION=2.0\nComp=Nothing Like It\nDEFAULT=no\n"     // version after a package: ignored
      "M=BIG\nPinCnt=99999999\nComp=resistor\n"            // a count beyond the pin range is refused
      "M=R2\nComp=Resistor\nM=R3\nComp=Resistor\n"
      "M=" + std::string(500, 'x') + "\n");
  // DIP 14, BIG, R2, R3 and the long name. The lines before the first M= made no package.
  ASSERT_EQ(library.Count(), 5);
  const PackageDef& dip = *library.packages[0];
  // A name with a blank is kept whole.
  EXPECT_EQ(dip.Name, "DIP 14");
  // PinCnt=2 makes pins 0 and 1. The earlier P0=1 found no pins yet and is lost, and P5 lies past
  // the end, so pin 0 keeps component pin 0 and an empty name.
  ASSERT_EQ(dip.PinCount(), 2);
  EXPECT_EQ(dip.Pins[0].ComponentPinIndex, 0);
  EXPECT_EQ(dip.Pins[0].PinName, "");
  // An unknown component leaves the pointer null, but its name is kept so that saving doesn't lose
  // it.
  EXPECT_EQ(dip.Component, nullptr);
  EXPECT_EQ(dip.ComponentName, "Nothing Like It");
  // The refused count leaves the package with no pins, and reading goes on: the Comp= line after
  // it still counts, found without regard to case.
  EXPECT_EQ(library.packages[1]->PinCount(), 0);
  EXPECT_EQ(library.packages[1]->Component, resistor_);
  // Version 1.0: the first package of a component becomes its default.
  EXPECT_EQ(library.packages[1]->IsDefault, 1);
  // BIG was the first package of the resistor and took the default, so R2 and R3 don't get it.
  EXPECT_EQ(library.packages[2]->IsDefault, 0);
  EXPECT_EQ(library.packages[3]->IsDefault, 0);
  // The long line is read in pieces: the name is its first piece.
  EXPECT_EQ(library.packages[4]->Name, std::string(kPackageLinePiece - 2, 'x'));
  std::string text;
  WritePackageLibraryTo(library, &text);
  // Written in the normal field order. The unknown component keeps its name, DEFAULT is left out
  // because the flag is off, and both pins are written with index 0.
  EXPECT_NE(text.find("M=DIP 14\r\nPinCnt=2\r\nComp=Nothing Like It\r\nP0=0\r\nP1=0\r\n"), std::string::npos) << text;
}

TEST_F(PackageTest, CopyComparesEqualAndClampsPinsBeyondTheComponent) {
  PackageLibrary& library = Read(kDip14);
  PackageDef& op = *library.packages[1];
  op.Pins[0].ComponentPinIndex = 9;  // beyond 5 pins + 2 optional nodes
  PackageDef copy;
  // The copy still belongs to the LF411, as its label at the end of the test shows. Valid indexes
  // run from 0 to 6, so the 9 becomes 0 in the copy while the source keeps it.
  CopyPackage(copy, op, nullptr);
  EXPECT_EQ(copy.Pins[0].ComponentPinIndex, 0);
  // With the 9 put back the two compare equal, which proves that the clamped pin was the one
  // difference.
  copy.Pins[0].ComponentPinIndex = 9;
  EXPECT_EQ(copy.Compare(op), 0);
  char label[40];
  FormatPackageLabel(op, label, sizeof label);
  EXPECT_STREQ(label, "LF411 LF411");
  copy.Name.clear();
  // A label is the component name, a blank and the package name; an empty package name is shown as
  // "No name".
  EXPECT_EQ(PackageLabel(copy), "LF411 No name");
}

TEST_F(PackageTest, ItemsFindPackagesByAttributeThenByComponentName) {
  PackageLibrary& library = Read(
      "M=Resistor\nComp=Resistor\nPinCnt=2\n"
      "M=AXIAL\nComp=Resistor\nPinCnt=2\nP0=1\nP1=0\n"
      "M=DIP14\nComp=7400\nC=Yes\nPinCnt=4\nP0=0,A,1\nP1=0,B,4\nP2=NC#,*,7\nP3=1,*,14\n"
      "M=OTHER\nComp=LF411\nPinCnt=5\n");
  const auto c = std::unique_ptr<CThread>(ConstructSchematicThread());
  testing_support::SchematicBuilder b(*c);
  auto* r = static_cast<ComponentItem*>(b.Part(resistor_, 0, 0, 0, 0, 0, "R1"));
  // R1 has been given no PACKAGE text, and the package named like its component is found.
  EXPECT_EQ(FindPackageForItem(r), library.packages[0].get());
  // The attribute now decides, and its case doesn't matter: "axial" finds AXIAL.
  c->SetAttribute(r, LookupAttributeIndex("PACKAGE"), "axial", false);
  EXPECT_EQ(FindPackageForItem(r), library.packages[1].get());
  // A PACKAGE text no package of the component has: the MODEL names a
  // component of the same kind, whose package is borrowed.
  ComponentDef twin = *resistor_;
  twin.name = "RTWIN";
  auto* t = static_cast<ComponentItem*>(b.Part(&twin, 0, 0, 0, 0, 0, "R2"));
  c->SetAttribute(t, LookupAttributeIndex("PACKAGE"), "none", false);
  // No MODEL text has been set on the item yet, so there is no other component to borrow from.
  EXPECT_EQ(FindPackageForItem(t), nullptr);
  c->SetAttribute(t, kAttrIdModel, "resistor", false);
  EXPECT_EQ(FindPackageForItem(t), library.packages[0].get());

  // Gate pins: the part's GATE or "*"; has-NC tells of an NC# pin on the way.
  auto* u = static_cast<ComponentItem*>(b.Part(nand_, 0, 0, 0, 0, 0, "U1"));
  const PackageDef& dip = *library.packages[2];
  // Starts as true so that the last check on it proves that the call clears the flag as well as
  // sets it.
  bool nc = true;
  // P0 and P1 map component pin 0 but belong to gates A and B. Of the shared pins, P2 is the NC#
  // pin, which sets the flag, and P3 maps component pin 1, so pin 0 isn't found.
  EXPECT_EQ(dip.PackagePinForItem(u, 0, &nc), nullptr);  // no GATE: only "*" pins
  EXPECT_TRUE(nc);
  EXPECT_STREQ(dip.PackagePinForItem(u, 1, &nc), "14");
  c->SetAttribute(u, LookupAttributeIndex("GATE"), "B", false);
  // Gate B has component pin 0 at P1, named 4. The search ends there, before the NC# pin P2, so
  // the flag is false.
  EXPECT_STREQ(dip.PackagePinForItem(u, 0, &nc), "4");
  EXPECT_FALSE(nc);
  // The twin definition is declared after the thread and is destroyed before it, so the items are
  // freed here while their definitions still exist.
  c->FreeAllObjects();
}

TEST_F(PackageTest, FilesThatFailAreDroppedAndTheStandardFileIsTried) {
  const std::string good = dir_.Write("good.pkg", Crlf("M=A\nComp=Resistor\n"));
  AddPackageLibrary(dir_.Path("missing.pkg").c_str());
  AddPackageLibrary(good.c_str());
  // Adding a path that is already listed gives its old index, 1, and no second entry.
  EXPECT_EQ(AddPackageLibrary(good.c_str()), 1);
  // One missing file doesn't fail the whole load: it is reported once and taken out, which moves
  // good.pkg to index 0.
  EXPECT_EQ(LoadAllPackageLibraries(), 0);
  ASSERT_EQ(PackageLibraryCount(), 1);
  EXPECT_EQ(GetPackageLibrary(0)->Count(), 1);
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_NE(messages_.messages[0].text.find("missing.pkg"), std::string::npos) << messages_.messages[0].text;
  // An empty list falls back to Standard.pkg in the program folder, which
  // is removed again when it cannot be read.
  FreePackageLibraries();
  const std::string standard = PackageFileName("Standard");
  // The program folder may or may not hold this file, so the test looks first and expects the
  // matching outcome.
  const bool present = !standard.empty() && FileAccessError(standard) == 0;
  EXPECT_EQ(LoadAllPackageLibraries() == 0, present);
  ASSERT_EQ(PackageLibraryCount(), present ? 1 : 0);
  if (present) {
    EXPECT_EQ(GetPackageLibrary(0)->header.fileName, standard);
  }
}

// While the component editor runs no package points at a definition it may
// delete; its files are read again when it closes.
TEST_F(PackageTest, TheComponentEditorRunsWithoutPackagesAndReadsThemAfter) {
  const std::string file = dir_.Write("dip.pkg", Crlf(kDip14));
  AddPackageLibrary(file.c_str());
  ASSERT_EQ(LoadAllPackageLibraries(), 0);
  ASSERT_EQ(GetPackageLibrary(0)->Count(), 2);
  // Static so that the runner below can set it without capturing anything. A static keeps its
  // value between runs, so it is set to -1 in a statement of its own.
  static int seen;
  seen = -1;
  SetComponentEditorRunner([] { seen = GetPackageLibrary(0)->Count(); });
  RunComponentEditor();
  // The runner is global; removing it keeps later tests from calling this one.
  SetComponentEditorRunner(nullptr);
  // During the run the library entry is still in the list, but it holds no packages. The 0 also
  // proves that the runner was called, as the start value was -1.
  EXPECT_EQ(seen, 0);
  ASSERT_EQ(PackageLibraryCount(), 1);
  ASSERT_EQ(GetPackageLibrary(0)->Count(), 2);
  // Reading the file again resolves Comp=7400 anew, so the pointer is set to the definition
  // present after the editor has closed.
  EXPECT_EQ(GetPackageLibrary(0)->packages[0]->Component, nand_);
}

TEST_F(PackageTest, OptionalNodesComeFromTheSubcircuitLine) {
  // The optional nodes stand on a continuation line, and the name is in lower case, unlike the
  // component's; both must be handled for the line to be found and read whole.
  dir_.Write("opamp.lib", "* amplifiers\n.SUBCKT lf411 1 2 3 4 5\n+ OPTIONAL: VCC=$G_VCC VEE=$G_VEE\nR1 1 2 1k\n.ENDS\n");
  const auto c = std::unique_ptr<CThread>(ConstructSchematicThread());
  ASSERT_EQ(ContextLibraries(*c).Register("opamp.lib", 0, nullptr, dir_.Dir().string().c_str()), 0);
  PackageDef op;
  op.Component = opamp_;
  // An entry from before, to show that reading replaces the list and doesn't add to it.
  op.AddOptionalNode("OLD");
  op.ReadOptionalNodes(c.get());
  EXPECT_EQ(op.OptionalNodes, (std::vector<std::string>{"VCC", "VEE"}));
  // Only subcircuit components have optional nodes.
  PackageDef r;
  r.Component = resistor_;
  r.AddOptionalNode("KEPT");
  // The resistor isn't a subcircuit, so the call leaves the list as it was and doesn't clear it.
  r.ReadOptionalNodes(c.get());
  EXPECT_EQ(r.OptionalNodes, std::vector<std::string>{"KEPT"});
  // Releases what Register set up for this thread while the thread still exists.
  FreeContextLibraries(*c);
}

TEST(PackageFileNames, NamesGetThePackageExtension) {
  // Blanks at both ends are cut before the extension is added; a name that already has it, in any
  // case, is kept as it is.
  EXPECT_EQ(PackageFileName(" lib/board "), "lib/board.pkg");
  EXPECT_EQ(PackageFileName("/p/Old.PKG"), "/p/Old.PKG");
}

TEST(PackageOptionalNodes, NamesAfterOptionalUpToParams) {
  // A name is the text before "=", in upper case. Blanks between entries are skipped, but one in
  // front of "=" stays part of the name, hence "VEE ". The a=1 after params: isn't taken.
  EXPECT_EQ(ParseOptionalNodeNames(".subckt lf411 1 2 3 optional: vcc=$g_vcc  vee = $g_vee params: a=1"),
            (std::vector<std::string>{"VCC", "VEE "}));
  EXPECT_EQ(ParseOptionalNodeNames(".SUBCKT X 1 2"), std::vector<std::string>{});
  // B has no "=" after it and so isn't a node name.
  EXPECT_EQ(ParseOptionalNodeNames(".SUBCKT X 1 OPTIONAL: A=1 B"), std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace orvx
