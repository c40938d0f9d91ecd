// The circuit file's "BOM" section: written only once confirmed, the keys
// the defaults leave out, versions, and damaged order keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "circuit/bom_settings.h"
#include "circuit/file/circuit_file.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/profile/profile_names.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::DocPtr;

// Each test works in a temporary folder of its own, and settings go through real circuit files
// both ways: Save returns the written text, Load opens a text as a document.
class BomSectionTest : public CircuitTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/orvx_bomsection_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    (void)std::system(("rm -rf '" + dir_ + "'").c_str());
    // The base class has its own clean-up, which an override replaces unless it is called.
    CircuitTest::TearDown();
  }
  std::string Save(CCirDoc* doc, std::uint32_t version) {
    const std::string path = dir_ + "/out.cir";
    EXPECT_EQ(WriteCircuitFile(doc, path.c_str(), version, 0), 0);
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The body is put behind a minimal [Main] header, so a test can give just the section it is
  // about. Opening must succeed even when that body holds damaged keys.
  DocPtr Load(const std::string& version, const std::string& body, std::uint32_t flags = kOpenQuiet) {
    const std::string path = dir_ + "/in.cir";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is opened for reading.
    std::ofstream(path, std::ios::binary) << "[Main]\r\nFileType=CIR\r\nVersion=" << version << "\r\n"
                                          << body;
    int rc = 0;
    DocPtr doc(OpenCircuitDocument(path.c_str(), flags, &rc));
    EXPECT_EQ(rc, 0);
    return doc;
  }
  // The line end is part of the search, so "Parts.width=20" is not found in "Parts.width=200". The
  // start of the line is not checked.
  static bool Has(const std::string& text, const std::string& line) {
    return text.find(line + "\r\n") != std::string::npos || text.find(line + "\n") != std::string::npos;
  }
  std::string dir_;
};

TEST_F(BomSectionTest, DefaultsWriteOnlyWhenPresentAndLeaveOutRightAlignments) {
  DocPtr doc = NewCircuit();
  // An untouched document writes no section at all; the present flag alone, with every setting
  // still at its default, brings it out.
  EXPECT_EQ(Save(doc.get(), kCircuitVersionCurrent).find("[BOM]"), std::string::npos);
  doc->bom.present = 1;
  const std::string text = Save(doc.get(), kCircuitVersionCurrent);
  ASSERT_NE(text.find("[BOM]"), std::string::npos);
  for (const char* stem : {"Type", "Value", "Qnt", "UnitPower", "TotalPower", "UnitCost", "TotalCost"})
    EXPECT_EQ(text.find(std::string(stem) + ".alignment"), std::string::npos) << stem;
  for (const char* line :
       {"Parts.alignment=Left", "Type.show=True", "TotalPower.width=11", "UnitCost.digits=4",
        "User1.width=30", "Parts.width=20", "Delimiter=32", "Sort=TYPE", "Map 0=TYPE", "Map 10=USER4",
        "Expand Define=False", "GroupParts=True"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  // The order covers positions 0 to 10. The parts column has a width and an alignment but no order
  // key.
  EXPECT_EQ(text.find("Map 11"), std::string::npos);
  EXPECT_EQ(text.find("User1.text"), std::string::npos);
  // "Expand Define" only for versions after 11.0.
  EXPECT_EQ(Save(doc.get(), FileVersion(11, 0)).find("Expand Define"), std::string::npos);
}

TEST_F(BomSectionTest, ChangedSettingsReadBack) {
  DocPtr doc = NewCircuit();
  BomSettings& s = doc->bom;
  s.present = 1;
  // Positions 0 and 2 are swapped, which keeps the order a full permutation. Setting just one of
  // them would name a column twice, and reading would fall back to the default order.
  s.order[0] = kBomQty;
  s.order[2] = kBomType;
  s.columns[kBomValue].alignment = kBomCenter;
  s.columns[kBomUnitCost].show = 0;
  s.userAttribute[1] = "VENDOR";
  s.columns[kBomUser1 + 1].type = kBomNumber;
  s.columns[kBomUser1 + 1].digits = 3;
  // A sort key is the column number plus a base, so this is the third user column, the one the
  // file calls USER3.
  s.sortColumn = kBomSortFirst + kBomUser1 + 2;
  s.delimiter = ',';
  s.expandDefines = 1;
  s.groupParts = 0;
  const std::string text = Save(doc.get(), kCircuitVersionCurrent);
  EXPECT_TRUE(Has(text, "User2.text=\"VENDOR\"")) << text;
  EXPECT_TRUE(Has(text, "User2.type=Number"));
  // Right is written out for a user column, whereas the columns from Type to TotalCost leave it
  // out.
  EXPECT_TRUE(Has(text, "User2.alignment=Right"));
  // Only the text from [BOM] onwards is used again, since Load writes its own header.
  const std::string body = text.substr(text.find("[BOM]"));
  DocPtr back = Load("11.01", body);
  ASSERT_TRUE(back);
  const BomSettings& r = back->bom;
  EXPECT_EQ(r.present, 1);
  for (int p = 0; p < kBomColumnCount; ++p) EXPECT_EQ(r.order[p], s.order[p]) << p;
  EXPECT_EQ(r.columns[kBomValue].alignment, kBomCenter);
  EXPECT_EQ(r.columns[kBomUnitCost].show, 0);
  EXPECT_EQ(r.userAttribute[1], "VENDOR");
  EXPECT_EQ(r.columns[kBomUser1 + 1].type, kBomNumber);
  EXPECT_EQ(r.columns[kBomUser1 + 1].digits, 3);
  EXPECT_EQ(r.sortColumn, 1523);
  EXPECT_EQ(r.delimiter, ',');
  EXPECT_EQ(r.expandDefines, 1);
  EXPECT_EQ(r.groupParts, 0);
}

TEST_F(BomSectionTest, BadKeysKeepEarlierValuesAndAnIncompleteOrderFallsBack) {
  // Column 0 is TYPE and column 1 is VALUE, so 0, 1 means the default order and 1, 0 that the
  // file's order was taken. The order counts as a whole: one missing or doubled column drops all
  // of it, while a position outside 0 to 10 is passed over without harm to the rest.
  const struct {
    const char* body;
    int order0, order1;
  } cases[] = {
      {"Map 0=VALUE\r\nMap 1=TYPE\r\n", 0, 1},  // positions 2-10 missing
      {"Map 0=VALUE\r\nMap 1=VALUE\r\nMap 2=QTY\r\nMap 3=UNITPOWER\r\nMap 4=TOTALPOWER\r\nMap 5=UNITCOST\r\n"
       "Map 6=TOTALCOST\r\nMap 7=USER1\r\nMap 8=USER2\r\nMap 9=USER3\r\nMap 10=USER4\r\n",
       0, 1},  // a column twice, TYPE lost
      {"Map 0=TYPE\r\nMap 1=VALUE\r\nMap 2=QTY\r\nMap 3=UNITPOWER\r\nMap 4=TOTALPOWER\r\nMap 5=UNITCOST\r\n"
       "Map 6=TOTALCOST\r\nMap 7=USER1\r\nMap 8=USER2\r\nMap 9=USER3\r\nMap 10=USER4\r\nMap 99=VALUE\r\n"
       "Map -1=VALUE\r\nMap 11=TYPE\r\n",
       0, 1},  // out of range: ignored
      {"Map 0=VALUE\r\nMap 1=TYPE\r\nMap 2=QTY\r\nMap 3=UNITPOWER\r\nMap 4=TOTALPOWER\r\nMap 5=UNITCOST\r\n"
       "Map 6=TOTALCOST\r\nMap 7=USER1\r\nMap 8=USER2\r\nMap 9=USER3\r\nMap 10=USER4\r\n",
       1, 0},  // a whole permutation is taken
  };
  for (const auto& c : cases) {
    DocPtr doc =
        Load("11.01", std::string("[BOM]\r\nSort=user3\r\nType.alignment=Sideways\r\nUser1.type=Image\r\n"
                                  "Value.alignment=left\r\n") +
                          c.body);
    ASSERT_TRUE(doc);
    const BomSettings& s = doc->bom;
    EXPECT_EQ(s.present, 1);
    EXPECT_EQ(s.order[0], c.order0) << c.body;
    EXPECT_EQ(s.order[1], c.order1) << c.body;
    // The parts column keeps its place whatever the order keys say.
    EXPECT_EQ(s.order[kBomParts], kBomParts);
    EXPECT_EQ(s.sortColumn, 1523);
    // Names are matched without regard to case, so "left" and "user3" count. "Sideways" and
    // "Image" are unknown and leave the defaults, right and text, as they were.
    EXPECT_EQ(s.columns[kBomType].alignment, kBomRight);
    EXPECT_EQ(s.columns[kBomValue].alignment, kBomLeft);
    EXPECT_EQ(s.columns[kBomUser1].type, kBomText);
  }
  // Files before 8.0, and reads that leave analysis windows out, keep the defaults.
  DocPtr old = Load("7.10", "[BOM]\r\nType.show=False\r\n");
  ASSERT_TRUE(old);
  // Since present stays 0 as well, saving such a document again would not write the section.
  EXPECT_EQ(old->bom.present, 0);
  EXPECT_EQ(old->bom.columns[kBomType].show, 1);
  DocPtr skipped = Load("11.01", "[BOM]\r\nType.show=False\r\n", kOpenQuiet | kOpenNoAnalysisWindows);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->bom.columns[kBomType].show, 1);
}

}  // namespace
}  // namespace orvx
