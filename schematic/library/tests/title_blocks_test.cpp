// Title blocks: the program's default block and its "Printer" settings
// section, the fields a shape uses, pruning, and the circuit file's
// title-block shapes.
#include "schematic/library/title_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/attributes.h"
#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/title_block_defaults.h"
#include "core/profile/palette.h"
#include "core/services/test_doubles.h"
#include "schematic/library/component_circuit_sections.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/shape_object.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::SectionBody;
using testing::SettingsRoot;
using testing_support::DocPtr;

// Looks an attribute up by name. EXPECT_STREQ accepts a null pointer and reports a mismatch, so a
// missing field fails the test instead of ending it.
const char* Field(const DrawingItem& item, const char* name) {
  return GetAttributeText(&item, LookupAttributeIndex(name));
}

// Goes through defaults, a load and a save in one test, because each stage builds on the record
// the previous one left.
TEST(TitleBlockDefaults, ResetAndPrinterSectionRoundTrip) {
  SettingsRoot root;
  RegisterPrinterSettings();
  SetDefaultSettings(true);  // the section's defaults reset the default block
  // A reference into the shared record, so the checks after LoadSettings see the loaded values
  // without fetching the item again.
  const GraphicObjectItem& item = TitleBlockDefaultsRecord().item;
  EXPECT_STREQ(Field(item, "NAME"), "Default");
  EXPECT_STREQ(Field(item, "#DATE"), "$DateSaved");
  EXPECT_STREQ(Field(item, "#Field2"), "$user $company");
  EXPECT_STREQ(Field(item, "#Field5"), "Page $page of $maxpage");
  EXPECT_EQ(FindAttribute(&item, LookupAttributeIndex("#Field3")), nullptr);
  EXPECT_EQ(item.placement, 3);
  EXPECT_EQ(item.keepAspectRatio, 1);
  EXPECT_EQ(item.style.borderColour, ColorDefault);
  EXPECT_EQ(item.style.fillColour, ColorNone);

  // Unknown placement words read bottom right, "TRUE" as Mult; FIELD_ keys
  // are not fields.
  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n\r\n[Printer]\r\nField=#TITLE,My amp, rev 2\r\n"
      "Field=#Extra,x\r\nFIELD_OLD=1\r\nOne Title=yes\r\nTitle_Block_Border=TRUE\r\nTitle_Block=No\r\n"
      "Placement=Middle\r\nKeepAspectRatio=No\r\nTBK Color=None\r\nOrientation=1\r\nHeader=H $user\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  const TitleBlockDefaults& d = TitleBlockDefaultsRecord();
  // The value is split at its first comma only, so the comma inside the title stays part of the
  // text.
  EXPECT_STREQ(Field(item, "#TITLE"), "My amp, rev 2");
  EXPECT_STREQ(Field(item, "#Extra"), "x");
  EXPECT_EQ(FindAttribute(&item, LookupAttributeIndex("FIELD_OLD")), nullptr);
  EXPECT_EQ(item.oneTitle, 1);
  EXPECT_EQ(d.borderMode, 1);
  // "Middle" is not a known placement and gives 3, which the save below writes out as BottomRight.
  EXPECT_EQ(item.placement, 3);
  EXPECT_EQ(item.keepAspectRatio, 0);
  EXPECT_EQ(item.style.borderColour, ColorNone);
  EXPECT_EQ(Settings().pageOrientation, 1);
  EXPECT_EQ(Settings().printHeader, "H $user");
  ASSERT_EQ(SaveSettings(), 0);
  const std::vector<std::string> body = SectionBody(root.Read(), "Printer");
  ASSERT_GE(body.size(), 12u);
  EXPECT_EQ(body[0], "Field=NAME,Default");
  EXPECT_EQ(body[1], "Field=#TITLE,My amp, rev 2");
  // The fields come first and their number varies, so the twelve fixed keys are counted from the
  // end: tail[0] is One Title, tail[10] Header and tail[11] Footer.
  const std::vector<std::string> tail(body.end() - 12, body.end());
  EXPECT_EQ(tail[0], "One Title=Yes");
  EXPECT_EQ(tail[1], "Title_Block_Border=Mult");
  EXPECT_EQ(tail[3], "Placement=BottomRight");
  EXPECT_EQ(tail[5], "TBK Color=None");
  EXPECT_EQ(tail[10], "Header=H $user");
  // New schematics take the border mode and title-block display.
  TitleBlockDefaultsRecord().titleBlockShown = 1;
  DocPtr doc(NewCircuitDocument());
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->fileSettings.titleBlockBorder, 1);
  EXPECT_EQ(doc->fileSettings.titleBlock, 1);
  doc.reset();
  // The section and the default block are shared by the whole program, so both are put back once
  // the document is gone.
  UnregisterSettingsSection("Printer");
  ResetTitleBlockDefaults();
}

// Loads a small title-block library from a scratch file, so that one shape, "Blk", can be found by
// name and other names cannot.
class TitleBlockShapesTest : public testing_support::CircuitTest {
 protected:
  void SetUp() override {
    InstallShapeLibraryFiles();
    RegisterDefinitionSections();
    Services::SetReportHost(&host_);
    // The second text tests the name scanner: #Field1 and #field1 differ only in case, a lone "#"
    // has no name, and #Field10 must not be taken for #Field1.
    const std::string path = dir_.Write(
        "blocks.tbk",
        "[Main]\r\nFileType=tbk\r\nVersion=11.00\r\nProgram=Orvane\r\n\r\n[shapedef]\r\nName=Blk\r\n"
        "Rectangle=0,0,200,80\r\nText=\"#TITLE by #DESIGNED\"\r\nTextInfo=4,4,100,12 , 9,4,\"Arial\",2\r\n"
        "Text=\"#Field1 / #field1 # #Field10\"\r\nTextInfo=4,20,100,12 , 9,4,\"Arial\",2\r\n");
    ASSERT_GE(AddShapeLibrary(TitleBlockLibraries(), path.c_str()), 0);
    LoadAllShapeLibraries(TitleBlockLibraries());
    ASSERT_NE(FindShapeDef(TitleBlockLibraries(), "Blk"), nullptr);
  }
  // The section handlers, the import handler and the library list are global. They are removed
  // before the base class takes down its own part.
  void TearDown() override {
    RegisterCircuitSectionHandler(kSecCompDef, nullptr);
    RegisterCircuitSectionHandler(kSecShapeDef, nullptr);
    RegisterCircuitSectionHandler(kSecTitleBlockDef, nullptr);
    SetCircuitImportHandler(nullptr);
    TitleBlockLibraries().Clear();
    SetShapeLibraryFiles(nullptr);
    CircuitTest::TearDown();
  }
  // Gives the block five fields, one of which, #Field2, appears in no text of "Blk". It is the one
  // that pruning should find.
  GraphicObjectItem* Block(CCirThread& c, const char* shape) {
    GraphicObjectItem* block = c.NewGraphicObject();
    block->objectType = kObjectTitleBlock;
    block->x = block->y = 80, block->endX = 280, block->endY = 160;
    SetAttribute(block, LookupAttributeIndex("NAME"), shape);
    for (const char* f : {"#TITLE", "#DESIGNED", "#Field1", "#Field2", "#Field10"})
      SetAttribute(block, LookupAttributeIndex(f), (std::string("$page of ") + f).c_str());
    return block;
  }
  ScratchFolder dir_;
  doubles::RecordingReportHost host_;
};

TEST_F(TitleBlockShapesTest, FieldsTheShapeNoLongerUsesArePruned) {
  // The order is that of first use across both texts, and the spelling is that of the first
  // occurrence, so #field1 adds nothing.
  EXPECT_EQ(CollectShapeFields(*FindShapeDef(TitleBlockLibraries(), "Blk")),
            (std::vector<std::string>{"#TITLE", "#DESIGNED", "#Field1", "#Field10"}));
  DocPtr doc = NewCircuit();
  GraphicObjectItem* block = Block(doc->circuit, "Blk");
  GraphicObjectItem* unknown = Block(doc->circuit, "Nowhere");
  // The count covers both blocks: one field goes from the known shape, and none from the block
  // whose shape is not in the library.
  EXPECT_EQ(PruneTitleBlockFields(doc->circuit), 1);  // #Field2 of the known shape
  EXPECT_EQ(FindAttribute(block, LookupAttributeIndex("#Field2")), nullptr);
  EXPECT_NE(FindAttribute(unknown, LookupAttributeIndex("#Field2")), nullptr);  // shape not found: kept
}

TEST_F(TitleBlockShapesTest, CircuitFilesFrom11CarryTheShapesTheirBlocksUse) {
  DocPtr doc = NewCircuit();
  Block(doc->circuit, "Blk");
  const std::string path = dir_.Path("c.cir");
  // The same document is written twice to one path, first in the current version and then as 10.0,
  // so the version alone decides whether the shape section appears.
  ASSERT_EQ(WriteCircuitFile(doc.get(), path.c_str(), kCircuitVersionCurrent, 0), 0);
  const std::string v11 = ReadBytes(path);
  EXPECT_NE(v11.find("[TitleBlockDef]\r\nName=Blk\r\n"), std::string::npos) << v11.substr(0, 600);
  ASSERT_EQ(WriteCircuitFile(doc.get(), path.c_str(), FileVersion(10, 0), 0), 0);
  EXPECT_EQ(ReadBytes(path).find("TitleBlockDef"), std::string::npos);
}

}  // namespace
}  // namespace orvx
