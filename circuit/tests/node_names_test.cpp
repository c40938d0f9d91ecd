#include "circuit/node_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/section_file_context.h"
#include "circuit/tests/circuit_fixture.h"
#include "circuit/tests/schematic_builder.h"
#include "core/files/file_codes.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

using testing_support::CircuitTest;
using testing_support::SchematicBuilder;

class NodeNamesTest : public CircuitTest {
 protected:
  // A circuit with instance 3 named X1 (instances 1 and 2 are the top level
  // and another macro) and a small name table.
  void SetUp() override {
    doc_ = NewCircuit();
    CCirThread& c = doc_->circuit;
    ASSERT_EQ(c.AddMacroInstance(22, "X9", nullptr), 2);
    ASSERT_EQ(c.AddMacroInstance(22, "X1", nullptr), 3);
    auto& e = c.nodeNames.entries;
    e.push_back({"OUT", 4, 1, 0, kNodeClassAnalog});
    e.push_back({"X1.OUT", 7, 3, 0, kNodeClassAnalog});
    e.push_back({"CLK", 9, 1, 0, kNodeClassDigital});
    e.push_back({"$G_DPWR", 11, 1, 0, kNodeClassDigital});
    e.push_back({"$g_Local", 12, 1, 0, kNodeClassAnalog});
    e.push_back({"OUT", 4, 3, 0, kNodeClassAnalog});
  }
  testing_support::DocPtr doc_;
};

TEST_F(NodeNamesTest, FindingNodesByName) {
  const CCirThread& c = doc_->circuit;
  struct Case {
    const char* name;
    int scope, nodeClass, number;
  } cases[] = {
      {"0", 1, kNodeClassAnalog, 0},         {"X1.0", 1, kNodeClassAnalog, 0},
      {"GND.0", 1, kNodeClassAny, 0},        {"OUT", 1, kNodeClassAnalog, 4},
      {"out", 1, kNodeClassAnalog, 4},       {"OUT", 3, kNodeClassAnalog, 7},  // qualified with X1
      {"OUT", 1, kNodeClassDigital, -1},     {"CLK", 0, kNodeClassAny, 9},
      {"$G_DPWR", 1, kNodeClassDigital, 11}, {"$g_Local", 1, kNodeClassAnalog, 12},
      {"$G_LOCAL", 1, kNodeClassAny, -1},    {"NOPE", 1, kNodeClassAny, -1},
  };
  for (bool indexed : {false, true}) {
    if (indexed) doc_->circuit.nodeNames.BuildIndex();
    for (const Case& k : cases)
      EXPECT_EQ(c.FindNodeNumber(k.name, k.scope, k.nodeClass), k.number) << k.name << " " << indexed;
  }
  // With the index, a hit of another class falls back to the scan.
  doc_->circuit.nodeNames.entries.push_back({"CLK", 21, 1, 0, kNodeClassAnalog});
  doc_->circuit.nodeNames.BuildIndex();
  EXPECT_EQ(c.FindNodeNumber("CLK", 1, kNodeClassAnalog), 21);
  EXPECT_EQ(c.FindNodeNumber("CLK", 1, kNodeClassDigital), 9);
}

// The index grows past its first room as names are added one by one: every
// name finds its first entry, a repeated name keeps the earlier one, and a
// name never added (or a prefix of one) finds nothing.
TEST(NodeNameIndex, GrowsAndKeepsTheFirstEntryOfEachName) {
  std::vector<NodeNameEntry> entries;
  NodeNameIndex index;
  const int count = 3000;
  for (int i = 0; i < count; ++i) {
    entries.push_back({"N" + std::to_string(i % 2000), i, 1, 0, kNodeClassAnalog});
    index.Insert(entries, static_cast<std::int32_t>(entries.size() - 1));
  }
  EXPECT_EQ(index.Size(), 2000u);
  for (int i = 0; i < 2000; ++i) EXPECT_EQ(index.Find(entries, "N" + std::to_string(i)), i) << i;
  for (const char* absent : {"N2000", "N", "", "n1", "N1 "})
    EXPECT_EQ(index.Find(entries, absent), -1) << absent;
  index.Clear();
  EXPECT_EQ(index.Find(entries, "N1"), -1);
}

TEST_F(NodeNamesTest, NamesOfNumbers) {
  const CCirThread& c = doc_->circuit;
  EXPECT_STREQ(c.GetNodeFullName(4, 3, kNodeClassAnalog), "OUT");     // the last entry first
  EXPECT_STREQ(c.GetNodeFullName(7, 1, kNodeClassAnalog), "X1.OUT");  // any instance
  EXPECT_STREQ(c.GetNodeFullName(5, 1, kNodeClassAnalog), "");
  EXPECT_STREQ(c.GetNodeNameAtPoint(7, 3, kNodeClassAnalog, true), "OUT");
  EXPECT_STREQ(c.GetNodeNameByNumber(4, 1, kNodeClassAnalog, false), "OUT");
  EXPECT_STREQ(c.GetNodeNameByNumber(9, 3, kNodeClassDigital, false), "CLK");
  EXPECT_STREQ(c.GetNodeNameByNumber(8, 1, kNodeClassDigital, false), "");

  struct Strip {
    const char* name;
    int instance;
    bool strip;
    const char* shown;
  } strips[] = {
      {"X1.OUT", 3, true, "OUT"}, {"0", 3, true, "0"},          {"X1.OUT", 1, true, "X1.OUT"},
      {"N5", 3, true, "N5"},      {"X1.X2.N5", 3, false, "N5"}, {"PLAIN", 1, false, "PLAIN"},
  };
  for (const Strip& s : strips)
    EXPECT_STREQ(c.StripNodeNamePrefix(s.name, s.instance, s.strip), s.shown) << s.name;
}

// The names of all numbers at once are those asked one by one.
TEST_F(NodeNamesTest, NamesOfAllNumbersAtOnce) {
  const CCirThread& c = doc_->circuit;
  for (int nodeClass : {kNodeClassAnalog, kNodeClassDigital})
    for (int instance : {1, 3})
      for (bool strip : {false, true}) {
        const std::vector<const char*> names = c.NodeNamesByNumber(14, instance, nodeClass, strip);
        ASSERT_EQ(names.size(), 14u);
        for (int n = 0; n < 14; ++n)
          EXPECT_STREQ(names[static_cast<std::size_t>(n)], c.GetNodeNameByNumber(n, instance, nodeClass, strip))
              << n << " " << nodeClass << " " << instance << " " << strip;
      }
}

TEST(NodeText, NumberSuffixesAndValues) {
  char text[16] = "7";
  AppendInterfaceSuffix(text, sizeof text, kInterfaceDtoA);
  EXPECT_STREQ(text, "7$DTOA");
  char small[6] = "12";
  AppendInterfaceSuffix(small, sizeof small, kInterfaceAtoD);
  EXPECT_STREQ(small, "12$AT");  // cut to the buffer

  struct Values : INodeValueSource {
    bool ValueText(const SchematicNode&, std::string* out) override {
      *out = text;
      return true;
    }
    std::string text;
  } values;
  SchematicNode node{};
  node.number = 7;
  node.interfaceKind = kInterfaceDtoA;
  std::string number, value;
  for (auto [raw, shown] :
       {std::pair{"2.500", "2.5"}, {"3.000", "3"}, {"1.50e-03", "1.50e-03"}, {"10", "10"}}) {
    values.text = raw;
    node.FormatName(&number, &value, true, true, &values);
    EXPECT_EQ(number, "7$DTOA");
    EXPECT_EQ(value, shown);
  }
  // Without a run the stored value is shown; a digital entry shows its state.
  node.value[0] = 0.0025;
  node.FormatName(&number, &value, false, true, nullptr);
  EXPECT_EQ(number, "");
  EXPECT_EQ(value, "2.5m");
  node.value[0] = 1500;
  node.value[1] = -2;
  node.FormatName(&number, &value, false, true, nullptr);
  EXPECT_EQ(value, "1.5K,-2");
  node.kind = kNodeDigital;
  node.value[0] = 3;
  node.FormatName(&number, &value, false, true, nullptr);
  EXPECT_EQ(value, "1");
  node.value[0] = 99;
  ASSERT_TRUE(node.GetValue(&value, &values));  // a run value wins
  EXPECT_EQ(value, "10");
  ASSERT_TRUE(node.GetValue(&value, nullptr));
  EXPECT_EQ(value, "?");
  node.sequence = -1;
  node.FormatName(&number, &value, true, true, &values);
  EXPECT_EQ(value, "");
}

class NodeOffsetsTest : public CircuitTest {
 protected:
  int Write(CCirThread& c, std::uint32_t version, const std::string& path) {
    SectionFileContext file;
    file.circuit = &c;
    file.version = version;
    EXPECT_EQ(file.OpenOutputText(path.c_str()), 0);
    int rc = ReadWriteNodeOffsets(file);
    file.Close();
    return rc;
  }
  // Reads the "Node Offsets" sections of a file; each "Section" section
  // adds a section with a schematic page, as the circuit file reader does.
  int Read(CCirThread& c, const std::string& path) {
    SectionFileContext file;
    file.circuit = &c;
    EXPECT_EQ(file.OpenInputText(path.c_str()), 0);
    auto addSection = [&] {
      while (file.NextEntry()) {
      }
      const int index = c.sectionCount;
      if (c.SetSectionCount(index + 1) || c.AddPage(index, kPageSchematic, "Page", false) < 0) return 15002;
      return file.status == kEndOfData ? 0 : file.status;
    };
    ProfileSectionHandler table[] = {{"Node Offsets", [&] { return ReadWriteNodeOffsets(file); }},
                                     {"Section", addSection}};
    int rc = file.DispatchSections(table, 2);
    file.Close();
    return rc;
  }
  testing::ScratchFolder folder_;
};

TEST_F(NodeOffsetsTest, WriteThenReadKeepsMovedNumbers) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  b.Resistor(20, 12);
  ASSERT_EQ(b.Number(), 0);
  const std::string path = folder_.Path("offsets.cir");
  // Nothing moved: no section at all.
  ASSERT_EQ(Write(c, kFileVersion9, path), 0);
  EXPECT_EQ(testing::ReadBytes(path), "");

  c.sections[0].nodeTable[3].offsetX = 12;
  c.sections[0].nodeTable[3].offsetY = -8;
  ASSERT_EQ(Write(c, kFileVersion9, path), 0);
  EXPECT_EQ(testing::ReadBytes(path),
            "\r\n[Node Offsets]\r\nSection=0\r\n;Node,Page,GridX,GridY,OffsetX,OffsetY\r\n"
            "Offset=3,0,160,96,12,-8\r\n");

  auto copy = NewCircuit();
  CCirThread& c2 = copy->circuit;
  ASSERT_EQ(Read(c2, path), 0);
  ASSERT_EQ(c2.sections[0].nodeCount, 1);
  SchematicBuilder b2(c2);
  b2.Resistor(10, 10);
  b2.Resistor(20, 12);
  ASSERT_EQ(b2.Number(), 0);
  ASSERT_EQ(c2.sections[0].nodeCount, 4);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(c2.sections[0].nodeTable[n].offsetX, n == 3 ? 12 : 0) << n;
    EXPECT_EQ(c2.sections[0].nodeTable[n].offsetY, n == 3 ? -8 : 0) << n;
  }
}

TEST_F(NodeOffsetsTest, AllSectionsFromVersion9OnlyTheActiveOneBefore) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  ASSERT_EQ(c.AppendMacroSection("Amp"), 1);
  ASSERT_EQ(c.AddPage(1, kPageSchematic, "Sheet", false), 0);
  SchematicBuilder b(c);
  b.Resistor(10, 10);
  b.Resistor(10, 10, 0, 1);
  ASSERT_EQ(b.Number(), 0);
  c.sections[0].nodeTable[1].offsetX = 1;
  c.sections[1].nodeTable[2].offsetY = 2;
  const std::string path = folder_.Path("two.cir");
  ASSERT_EQ(Write(c, kFileVersion9, path), 0);
  EXPECT_EQ(
      testing::ReadBytes(path),
      "\r\n[Node Offsets]\r\nSection=0\r\n;Node,Page,GridX,GridY,OffsetX,OffsetY\r\nOffset=1,0,80,80,1,0\r\n"
      "\r\n[Node "
      "Offsets]\r\nSection=1\r\n;Node,Page,GridX,GridY,OffsetX,OffsetY\r\nOffset=2,0,112,80,0,2\r\n");
  ASSERT_EQ(Write(c, (8u << 16) | 5u, path), 0);
  EXPECT_EQ(testing::ReadBytes(path),
            "\r\n[Node "
            "Offsets]\r\nSection=0\r\n;Node,Page,GridX,GridY,OffsetX,OffsetY\r\nOffset=1,0,80,80,1,0\r\n");
}

TEST_F(NodeOffsetsTest, BadLinesAreDropped) {
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  const std::string path = folder_.Write("bad.cir",
                                         "[Node Offsets]\n"
                                         "Offset=3,0,160,96,12\n"              // five fields
                                         "Offset=3,0,x,96,12,-8\n"             // not a number
                                         "Offset=3,0,160,96,12,99999999999\n"  // out of range
                                         "Offset=1,0,8,8,1,1\n"                // kept, active section
                                         "Section=-1\n"
                                         "Offset=1,0,8,8,2,2\n"
                                         "Section=2000000000\n"
                                         "Offset=1,0,8,8,3,3\n"
                                         "Section=abc\n"
                                         "Offset=1,0,8,8,4,4\n"
                                         "Section=1\n"
                                         "offset = 2,0,16,16,5,5\r\n"
                                         "Other=1\n");
  ASSERT_EQ(Read(c, path), 0);
  ASSERT_EQ(c.sectionCount, 1);  // a section the circuit does not have is never made
  ASSERT_EQ(c.sections[0].nodeCount, 1);
  EXPECT_EQ(c.sections[0].nodeTable[1].offsetX, 1);
}

TEST_F(NodeOffsetsTest, OffsetsOfLaterSectionsWaitForThem) {
  // The writer puts "Node Offsets" before the sections: offsets of a section
  // the circuit does not have yet are held until the end of the read and
  // kept only when that section was made by then.
  auto doc = NewCircuit();
  CCirThread& c = doc->circuit;
  const std::string path = folder_.Write("later.cir",
                                         "[Node Offsets]\r\n"
                                         "Section=1\r\n"
                                         "Offset=2,0,16,16,5,6\r\n"
                                         "Section=256\r\n"
                                         "Offset=1,0,8,8,1,1\r\n"
                                         "Section=2000000000\r\n"
                                         "Offset=1,0,8,8,2,2\r\n"
                                         "[Section]\r\n"
                                         "Index=1\r\n");
  ASSERT_EQ(Read(c, path), 0);
  ASSERT_EQ(c.sectionCount, 2);
  EXPECT_EQ(c.sections[0].nodeCount, 0);
  ASSERT_EQ(c.sections[1].nodeCount, 1);
  const SchematicNode& e = c.sections[1].nodeTable[1];
  EXPECT_EQ(e.number, 2);
  EXPECT_EQ(e.referenceY, 16);
  EXPECT_EQ(e.offsetX, 5);
  EXPECT_EQ(e.offsetY, 6);
}

}  // namespace
}  // namespace orvx
