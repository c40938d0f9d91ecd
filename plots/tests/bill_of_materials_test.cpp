// The bill of materials written from a circuit's parts: grouping, hidden
// columns, the delimiter, the wrapped Parts column, number cells that do
// not fit, the workbook form and what is refused.
#include "plots/bom/bill_of_materials.h"

#include <gtest/gtest.h>

#include <sstream>

#include "catalog/component_type.h"
#include "circuit/component_def.h"
#include "circuit/sections.h"
#include "core/tests/file_test_util.h"
#include "engine/context/thread.h"

namespace orvx {
namespace {

// Holds a one-page circuit, the settings and the part list, and sends the output to a scratch
// folder. Tests add parts, adjust settings, call Build and read the written rows back.
class BillOfMaterialsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The section has to exist before the page, which is added to section 0.
    ASSERT_EQ(context.SetSectionCount(1), 0);
    ASSERT_GE(context.AddPage(0, kPageSchematic, "Page 1", false), 0);
    resistor.type = kRowResistor;
    ground.type = kRowGround;
    blank.type = kRowBlank;
    list.circuitPath = scratch.Path("amp.cir");
    list.outputPath = DefaultBomPath(list.circuitPath);
    // Records the path instead of opening a window, so tests can tell whether a finished file was
    // shown.
    hooks.openTextWindow = [this](const std::string& path, bool) { opened.push_back(path); };
  }
  // A context without an owning document leaves its items to their owner:
  // here, the test.
  void TearDown() override { context.FreeAllObjects(); }
  // The part keeps a pointer to the definition, not a copy. The fixture's own definitions still
  // exist when TearDown frees the parts. A null value leaves the value attribute unset.
  ComponentItem* Part(const ComponentDef& def, const char* name, const char* value) {
    ComponentItem* part = context.NewComponent();
    part->definition = &def;
    SetAttribute(part, kAttrIdPart, name);
    if (value) SetAttribute(part, kAttrIdResistance, value);
    return part;
  }
  // R1 and R3 differ only in the case of the letter k and are expected to share a row. The ground
  // and the blank part have no place in the list and check that they are left out.
  void ThreeResistors() {
    Part(resistor, "R1", "1k");
    Part(resistor, "R2", "2k");
    Part(resistor, "R3", "1K");
    Part(ground, "", nullptr);
    Part(blank, "", nullptr);
  }
  // The lines of the written file from the heading on.
  std::vector<std::string> Rows() {
    // Reads the bytes as written, so the carriage returns are still there and are cut off line by
    // line. Blank lines and everything above the heading are dropped, so row 0 is the heading and
    // the last row is the total.
    std::istringstream in(testing::ReadBytes(list.outputPath));
    std::vector<std::string> rows;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.find("Item") != std::string::npos) started = true;
      if (started && !line.empty()) rows.push_back(line);
    }
    return rows;
  }
  int Build() {
    // The list is a fixture member and several tests build twice, so it is marked as not valid to
    // have the second build follow the changed settings.
    list.valid = false;
    return BuildBillOfMaterials(context, settings, list, hooks);
  }

  testing::ScratchFolder scratch;
  CThread context;
  ComponentDef resistor{}, ground{}, blank{};
  BomSettings settings;
  BomPartList list;
  BomBuildHooks hooks;
  std::vector<std::string> opened;
};

TEST_F(BillOfMaterialsTest, EqualPartsShareARowAndTheTextWindowOpens) {
  ThreeResistors();
  ASSERT_EQ(Build(), 0);
  EXPECT_EQ(list.outputPath, scratch.Path("amp.bom"));
  const std::string text = testing::ReadBytes(list.outputPath);
  // Searching backwards from position 0 can only match at the start of the text, so this checks
  // the title, the circuit's name without its folder, and the line ends.
  EXPECT_EQ(text.rfind("Bill of Materials\r\namp.cir\r\n", 0), 0u) << text;
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u) << text;  // heading, two rows, total
  // Widths 15, 15, 10, 10, 11, 10, 10, then Parts (20, left); blank delimiter.
  EXPECT_EQ(
      rows[0],
      " Item            Type           Value       Qty. Unit Power Total Power  Unit Cost Total Cost Parts");
  EXPECT_EQ(
      rows[1],
      "    1        Resistor              1k          2       0.00        0.00     0.0000     0.0000 R1,R3");
  EXPECT_EQ(
      rows[2],
      "    2        Resistor              2k          1       0.00        0.00     0.0000     0.0000 R2");
  // Item takes 6 characters, Type and Value 16 each with their delimiters, and Qty. 10, so the
  // total quantity ends at character 48.
  EXPECT_EQ(rows[3].substr(0, 48), "Total                                          3");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], list.outputPath);
}

TEST_F(BillOfMaterialsTest, HiddenValueOrNoGroupingChangesTheRows) {
  ThreeResistors();
  // Grouping looks only at shown columns: without Value the three resistors are alike and fall
  // into one row with quantity 3.
  settings.columns[kBomValue].show = 0;
  ASSERT_EQ(Build(), 0);
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[1].find(" 3 "), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find("R1,R2,R3"), std::string::npos) << rows[1];

  settings.columns[kBomValue].show = 1;
  // Without grouping each part has its own row, also R1 and R3, so there are three rows between
  // heading and total.
  settings.groupParts = 0;
  ASSERT_EQ(Build(), 0);
  rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 1; i <= 3; ++i) EXPECT_NE(rows[i].find("         1 "), std::string::npos) << rows[i];
}

TEST_F(BillOfMaterialsTest, CommaDelimiterJoinsPartNamesWithSemicolons) {
  ThreeResistors();
  // A comma between part names would split the last cell for a program that reads the file, so the
  // names are joined with semicolons. Cells keep their padding.
  settings.delimiter = ',';
  settings.columns[kBomType].show = 0;
  for (int c : {kBomUnitPower, kBomTotalPower, kBomUnitCost, kBomTotalCost}) settings.columns[c].show = 0;
  ASSERT_EQ(Build(), 0);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], " Item,          Value,      Qty.,Parts");
  EXPECT_EQ(rows[1], "    1,             1k,         2,R1;R3");
  // The empty Value cell still has its delimiter, which keeps the total under Qty.
  EXPECT_EQ(rows[3], "Total,               ,         3");
}

TEST_F(BillOfMaterialsTest, ALongPartsCellContinuesIndentedUnderItsColumn) {
  // Names of four characters make the break easy to compute: four names with their commas fill the
  // Parts width of 20 exactly.
  for (int i = 1; i <= 8; ++i) Part(resistor, ("R" + std::to_string(i) + "00").c_str(), "1k");
  // Hides all columns before Parts except Qty. The item number is still written, as it is not one
  // of these columns.
  for (int c = 0; c < kBomParts; ++c) settings.columns[c].show = c == kBomQty;
  ASSERT_EQ(Build(), 0);
  const std::vector<std::string> rows = Rows();
  // Item (6) and Qty. (10 + 1): the Parts column starts at 17.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[1], "    1          8 R100,R200,R300,R400,");
  EXPECT_EQ(rows[2], std::string(17, ' ') + "R500,R600,R700,R800");
}

TEST_F(BillOfMaterialsTest, NumberCellsThatDoNotFit) {
  // The blank at the end of each text is the delimiter and does not count towards the width. In
  // the second case 12345.60 needs 8 characters and the cell has 6, so the decimals go and the
  // number is rounded to 12346.
  const struct {
    int width, digits;
    double value;
    const char* text;
  } cases[] = {
      {10, 2, 3.14159, "      3.14 "},
      {6, 2, 12345.6, " 12346 "},               // fewer digits first
      {10, 2, 1234567890123.0, " 1.235e+12 "},  // then the exponent form
      {5, 2, 1234567, "##### "},                // never a cut number
  };
  for (const auto& c : cases) {
    settings.columns[kBomUnitCost].width = c.width;
    settings.columns[kBomUnitCost].digits = c.digits;
    std::string out;
    WriteBomNumberCell(settings, out, kBomUnitCost, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
  settings.columns[kBomValue].alignment = kBomCenter;
  settings.columns[kBomValue].width = 7;
  std::string out;
  WriteBomTextCell(settings, out, kBomValue, "ab");
  // Of the five spare places two go to the left and three to the right; the last blank is the
  // delimiter.
  EXPECT_EQ(out, "  ab    ");
}

TEST_F(BillOfMaterialsTest, SortsByTotalCostAndListsUserColumns) {
  Part(resistor, "R1", "1k");
  SetAttribute(context.NewComponent(), kAttrIdPart, "X");  // no type: never listed
  ComponentItem* r2 = Part(resistor, "R2", "2k");
  ComponentItem* r3 = Part(resistor, "R3", "2k");
  // The first part is taken from the head of the item list, which shows that new parts are added
  // at the end.
  ComponentItem* r1 = static_cast<ComponentItem*>(static_cast<DrawingItem*>(context.items.head));
  SetAttribute(r1, AttrName("COST"), "5");
  SetAttribute(r2, AttrName("COST"), "1");
  SetAttribute(r3, AttrName("COST"), "1");
  SetAttribute(r2, AttrName("VENDOR"), "Acme");
  SetAttribute(r3, AttrName("VENDOR"), "Acme");
  settings.userAttribute[0] = "VENDOR";
  // The natural width is that of the longest text, here the heading with 6 letters against 4 in
  // Acme. The build stores it in the settings, as the last line checks.
  settings.columns[kBomUser1].width = 0;  // takes its natural width
  // Sort choices are column numbers moved up by a base. The order is ascending: R2 and R3 cost 2 x
  // 1 = 2 and come before R1 with 5, although R1 was added first.
  settings.sortColumn = kBomSortFirst + kBomTotalCost;
  ASSERT_EQ(Build(), 0);
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NE(rows[0].find("Total Cost VENDOR Parts"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("2.0000   Acme R2,R3"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find("R1"), std::string::npos) << rows[2];
  EXPECT_EQ(settings.columns[kBomUser1].width, 6);  // "VENDOR"
}

TEST_F(BillOfMaterialsTest, ExpandListsTheInsidesOfMacrosInsteadOfTheMacros) {
  ComponentDef macro{};
  macro.type = kRowMacro;
  ComponentItem* x1 = context.NewComponent();
  x1->definition = &macro;
  SetAttribute(x1, kAttrIdPart, "X1");
  SetAttribute(x1, kAttrIdFile, "FILTER");
  const int instance = context.AddMacroInstance(0, "X1", nullptr);
  ASSERT_GE(instance, 2);
  ComponentItem* inside = Part(resistor, "R5", "10k");
  // Moves the resistor into the macro instance. From here it counts as part of X1 and not of the
  // page.
  inside->place.macroInstance = instance;
  for (int c : {kBomUnitPower, kBomTotalPower, kBomUnitCost, kBomTotalCost}) settings.columns[c].show = 0;
  ASSERT_EQ(Build(), 0);
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Unexpanded, the macro is listed like a part with its file name as the value, and R5 does not
  // appear.
  EXPECT_NE(rows[1].find("Macro          FILTER          1 X1"), std::string::npos) << rows[1];
  settings.expand = 1;
  ASSERT_EQ(Build(), 0);
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  // Expanded, the X1 row is gone and R5 carries the path of its instance, X1.R5, which keeps equal
  // names in different macros apart.
  EXPECT_NE(rows[1].find("Resistor             10k          1 X1.R5"), std::string::npos) << rows[1];
}

TEST_F(BillOfMaterialsTest, NothingListedOrNoFileWritesNothing) {
  Part(ground, "", nullptr);
  // A circuit with nothing to list returns 1 before any file is created.
  EXPECT_EQ(Build(), 1);
  EXPECT_FALSE(std::filesystem::exists(list.outputPath));
  EXPECT_TRUE(opened.empty());

  ThreeResistors();
  // An error from the generate step is returned unchanged and ends the build before the file is
  // written, even though there are now parts to list.
  hooks.generate = [](CThread&, bool) { return 15055; };
  EXPECT_EQ(Build(), 15055);
  EXPECT_FALSE(std::filesystem::exists(list.outputPath));
  // The hook has to go, or its error would hide the one from the folder that does not exist.
  hooks.generate = nullptr;
  list.outputPath = scratch.Path("missing/folder/amp.bom");
  EXPECT_NE(Build(), 0);
  // Covers all three failures, as the list of opened paths is never cleared in between.
  EXPECT_TRUE(opened.empty());
}

}  // namespace
}  // namespace orvx
