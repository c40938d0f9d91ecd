#include "schematic/library/component_circuit_sections.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/tests/library_test_util.h"
#include "shell/prefs/preference_options.h"

namespace orvx {
namespace {

using testing::Crlf;

class CompDefSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetReportHost(&host_);
    ShapeLibrary* shapes = ShapeLibraries().At(ShapeLibraries().Add("lib.shp"));
    shapes->AddShape("Resistor");
    shapes->AddShape("Capacitor");
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary("known.cmp"));
    existing_ = library->AddDef();
    existing_->name = "R1";
    existing_->type = kRowResistor;
    existing_->shape = shapes->shapes[0].get();
    existing_->pins.resize(2);
    existing_->pins[1].y = 2;
  }
  void TearDown() override {
    RemoveAllLibraries();
    ShapeLibraries().Clear();
  }
  // Reads one record "R1" with that shape and second pin.
  int Read(SectionFileContext& file, const char* shape, int pinY, bool import = true) {
    const std::string text = std::string("Name=R1\nDefinition=Resistor\nShape=") + shape +
                             "\nPinCnt=2\nPin=\"\",0,0\nPin=\"\",0," + std::to_string(pinY) + "\n[x]\n";
    EXPECT_EQ(file.OpenMemoryText(Crlf(text)), 0);
    file.version = 0xb0000;
    file.sourcePath = "/decks/deck.cir";
    return ReadWriteCompDefSection(file, import);
  }

  doubles::RecordingReportHost host_;
  ComponentDef* existing_ = nullptr;
};

TEST_F(CompDefSectionTest, EqualDefinitionsAddNothingAndSkippedReadsTouchNothing) {
  {
    SectionFileContext file;
    EXPECT_EQ(Read(file, "Resistor", 2), 0);
    EXPECT_EQ(ComponentLibraryCount(), 1);
    EXPECT_TRUE(file.renames.empty());
  }
  for (int mode = 0; mode < 2; ++mode) {
    SectionFileContext file;
    file.noImport = mode == 1;
    EXPECT_EQ(Read(file, "Resistor", 4, mode == 1), 0);
    EXPECT_EQ(ComponentLibraryCount(), 1);
    EXPECT_TRUE(existing_->aliases.empty());
  }
}

TEST_F(CompDefSectionTest, APartDifferingInAPinGoesToImportUnderANumberedName) {
  SectionFileContext file;
  EXPECT_EQ(Read(file, "Resistor", 4), 0);
  ASSERT_EQ(ComponentLibraryCount(), 2);
  ComponentLibrary& import = *GetComponentLibrary(file.componentImportIndex);
  EXPECT_EQ(import.header.fileName, ProgramFolderPath("import.cmp"));
  ASSERT_EQ(import.Count(), 1);
  const ComponentDef& copy = *import.definitions[0];
  EXPECT_EQ(copy.name, "R11");
  EXPECT_EQ(copy.pins[1].y, 4);
  EXPECT_EQ(GetGroupFolderPath(import.root.FindById(copy.group)), "Import\\deck");
  EXPECT_EQ(FindRenamedComponent(file, "r1"), &copy);
  EXPECT_EQ(file.componentNames, std::vector<std::string>{"R1"});
  EXPECT_FALSE(file.importChangedLibraries);
  // The same part again is found under its new name; a third shape of pins
  // goes to the next free number.
  SectionFileContext second;
  EXPECT_EQ(Read(second, "Resistor", 4), 0);
  EXPECT_EQ(import.Count(), 1);
  EXPECT_EQ(FindRenamedComponent(second, "R1"), &copy);
  EXPECT_EQ(Read(second, "Resistor", 6), 0);
  ASSERT_EQ(import.Count(), 2);
  EXPECT_EQ(import.definitions[1]->name, "R12");
}

TEST_F(CompDefSectionTest, AnotherShapeBecomesAnAliasOfTheKnownPart) {
  SectionFileContext file;
  EXPECT_EQ(Read(file, "Capacitor", 2), 0);
  EXPECT_EQ(ComponentLibraryCount(), 1);
  ASSERT_EQ(existing_->aliases.size(), 1u);
  // The context name "Main" names the part's own shape, so the alias is numbered.
  EXPECT_EQ(existing_->aliases[0].group, "Main1");
  EXPECT_EQ(existing_->aliases[0].shapeName, "Capacitor");
  EXPECT_STREQ(FindRenamedAlias(file, existing_, "Main"), "Main1");
  EXPECT_TRUE(file.importChangedLibraries);
  // Read again: the shape is already there.
  SectionFileContext again;
  EXPECT_EQ(Read(again, "Capacitor", 2), 0);
  EXPECT_EQ(existing_->aliases.size(), 1u);
}

TEST_F(CompDefSectionTest, OutsideLibrariesImportIntoTheirOwnGroupAndSaySo) {
  SectionFileContext file;
  file.readsOutsideLibrary = true;
  ComponentDef incoming;
  incoming.CopyFrom(*existing_);
  incoming.name = "Q7";
  ComponentDef* copy = ImportComponentToImportLibrary(file, incoming, "Main");
  ASSERT_NE(copy, nullptr);
  ComponentLibrary& import = *GetComponentLibrary(file.componentImportIndex);
  EXPECT_EQ(import.root.FindById(copy->group)->text, "LTSPICE");
  ASSERT_EQ(host_.errorWindow.size(), 1u);
  EXPECT_EQ(host_.errorWindow[0].text, "Added component Q7 to import.cmp");
}

TEST_F(CompDefSectionTest, CircuitsCarryTheDefinitionsTheirPartsUseOnce) {
  existing_->aliases.push_back(ShapeAlias{"Euro", ShapeLibraries().At(0)->shapes[1].get(), "Capacitor", 0});
  existing_->aliases.push_back(ShapeAlias{"Other", ShapeLibraries().At(0)->shapes[1].get(), "Capacitor", 0});
  CCirThread circuit;
  const int active = circuit.GetActiveSectionIndex();
  for (int k = 0; k < 3; ++k) {
    auto* part = static_cast<ComponentItem*>(circuit.NewItem(kItemComponent));
    part->definition = existing_;
    part->place.macroInstance = 1;
    // The third part sits in another section.
    part->place.section = k < 2 ? active : active + 1;
    if (k == 2) SetAttribute(part, kAttrIdShapeGroup, "Euro");
  }
  struct Case {
    std::uint32_t version;
    int records;
    bool alias;
  };
  for (const Case& c : {Case{0x60000, 0, false}, Case{0x80001, 1, false}, Case{0xb0000, 1, true}}) {
    std::string text;
    SectionFileContext file;
    ASSERT_EQ(file.OpenStringSink(&text), 0);
    file.circuit = &circuit;
    file.version = c.version;
    EXPECT_EQ(ReadWriteCompDefSection(file, true), 0);
    file.Close();
    std::size_t records = 0;
    for (std::size_t at = text.find("[compdef]"); at != std::string::npos; at = text.find("[compdef]", at + 1))
      ++records;
    EXPECT_EQ(records, static_cast<std::size_t>(c.records)) << std::hex << c.version;
    EXPECT_EQ(text.find("\"Euro\"") != std::string::npos, c.alias) << text;
    EXPECT_EQ(text.find("Other"), std::string::npos);
    EXPECT_EQ(existing_->flags & kMaskWrittenMark, 0u);
  }
}

TEST(ComponentVersionTable, FollowsTheCircuitFileVersion) {
  const std::pair<std::uint32_t, std::uint32_t> table[] = {
      {0x50014, 14},      {0x60000, 15},      {0x70000, 0x70000}, {0x80001, 0x80001}, {0x90000, 0x90000},
      {0xa0001, 0xa0000}, {0xb0001, 0xa0000}, {0xb0000, 13},      {0, 13}};
  for (const auto& [file, component] : table) EXPECT_EQ(ComponentVersionForFileVersion(file), component) << file;
}

// Records what would be saved instead of writing into the program folder.
class SavedLibraries : public IComponentLibraryFiles {
 public:
  int Load(ComponentLibrary&, bool, bool) override { return 0; }
  int Save(ComponentLibrary& library, std::uint32_t version) override {
    saved.emplace_back(library.header.fileName, version);
    return 0;
  }
  std::string ChooseConvertedName(const ComponentLibrary&, const std::string&) override { return {}; }
  std::vector<std::pair<std::string, std::uint32_t>> saved;
};

class CircuitImportTest : public CompDefSectionTest {
 protected:
  void SetUp() override {
    CompDefSectionTest::SetUp();
    SetComponentLibraryFiles(&files_);
    RegisterDefinitionSections();
  }
  void TearDown() override {
    RegisterCircuitSectionHandler(kSecCompDef, nullptr);
    RegisterCircuitSectionHandler(kSecShapeDef, nullptr);
    SetCircuitImportHandler(nullptr);
    SetComponentLibraryFiles(nullptr);
    Preferences().cirComponentImport = 1;
    CompDefSectionTest::TearDown();
  }
  // Opens a circuit "deck.cir" whose R1 (drawn with that shape, its second
  // pin at (0, pinY)) is placed once, choosing the shape group "Main".
  int Open(int pinY, const char* shape = "Resistor") {
    const std::string name = GetAttributeName(kAttrIdShapeGroup);
    const std::string path = folder_.Write(
        "deck.cir", Crlf("[Main]\nFileType=CIR\nVersion=11.01\n[CompDef]\nName=R1\nDefinition=Resistor\n"
                         "Shape=" + std::string(shape) + "\nPinCnt=2\nPin=\"\",0,0\nPin=\"\",0," +
                         std::to_string(pinY) + "\n[Comp]\nName=R1\nPx=80,80\n[Attr]\nONV=0,0," + name +
                         ",Main\n"));
    int rc = -1;
    doc_.reset(OpenCircuitDocument(path.c_str(), kOpenQuiet, &rc));
    return rc;
  }
  const ComponentItem* Part() const {
    return doc_ ? static_cast<const ComponentItem*>(doc_->circuit.items.head) : nullptr;
  }

  ScopedCircuitServicesReset circuitReset_;
  SavedLibraries files_;
  testing::ScratchFolder folder_;
  testing_support::DocPtr doc_;
};

TEST_F(CircuitImportTest, OpeningACircuitImportsItsDefinitionsAndSavesTheImportLibrary) {
  ASSERT_EQ(Open(4), 0);
  ASSERT_EQ(ComponentLibraryCount(), 2);
  const ComponentLibrary& import = *GetComponentLibrary(1);
  ASSERT_EQ(import.Count(), 1);
  EXPECT_EQ(import.definitions[0]->name, "R11");
  // The group is named after the circuit file read.
  EXPECT_EQ(GetGroupFolderPath(import.root.FindById(import.definitions[0]->group)), "Import\\deck");
  ASSERT_EQ(files_.saved.size(), 1u);
  EXPECT_EQ(files_.saved[0].first, import.header.fileName);
  EXPECT_EQ(files_.saved[0].second, kComponentLibraryTextVersion);
  // The circuit's part follows the rename.
  ASSERT_NE(Part(), nullptr);
  EXPECT_EQ(Part()->definition, import.definitions[0].get());
}

TEST_F(CircuitImportTest, PartsFollowTheAliasTheirShapeBecame) {
  ASSERT_EQ(Open(2, "Capacitor"), 0);
  ASSERT_EQ(existing_->aliases.size(), 1u);
  EXPECT_EQ(existing_->aliases[0].group, "Main1");
  ASSERT_NE(Part(), nullptr);
  EXPECT_EQ(Part()->definition, existing_);
  EXPECT_STREQ(GetAttributeText(Part(), kAttrIdShapeGroup), "Main1");
  // Existing libraries changed: every library is saved.
  EXPECT_FALSE(files_.saved.empty());
}

TEST_F(CircuitImportTest, NothingIsTouchedWithTheImportPreferenceOff) {
  Preferences().cirComponentImport = 0;
  ASSERT_EQ(Open(4), 0);
  EXPECT_EQ(ComponentLibraryCount(), 1);
  EXPECT_TRUE(files_.saved.empty());
  // An equal definition adds nothing either, and nothing is saved.
  Preferences().cirComponentImport = 1;
  ASSERT_EQ(Open(2), 0);
  EXPECT_EQ(ComponentLibraryCount(), 1);
  EXPECT_TRUE(files_.saved.empty());
}

}  // namespace
}  // namespace orvx
