/*
 * Builds component library files byte by byte, loads them through LoadComponentLibrary and checks
 * the group tree, definitions and shapes that come out, and also saves libraries and reads them
 * back. Two layouts are covered: tagged files, which begin with CMP and name their shapes, and
 * older untagged ones, which begin with two 16-bit numbers and refer to shapes by index. The
 * helpers append fields in file order, so the order of the calls is the format. Loaded definitions
 * point into the shape libraries, so those must outlive every ComponentLibrary that uses them.
 */
#include "schematic/library/component_library_binary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "catalog/component_type.h"
#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "core/tests/le_bytes.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_library.h"
#include "shell/settings/settings_file.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

// Little-endian bytes of a fixture, laid out field by field.
struct Bytes : testing::LeBytes<Bytes> {
  Bytes& Str(const std::string& s) { return Counted(s); }
  // The header is 24 bytes: three tag letters and a zero, a 32-bit version, a twelve-byte text
  // field and a 32-bit zero.
  Bytes& Header(const char* tag, std::int32_t version) {
    data.append(tag, 3);
    data += '\0';
    I32(version);
    // The length is passed explicitly because the literal contains zeros; without it the append
    // would stop at the first one and shift every later field.
    data.append("Orvane\0\0\0\0\0\0", 12);
    return I32(0);
  }
};

// Root "Component" (id -1) with one child "Passive" (id 1).
void Tree(Bytes& b) { b.Str("Component").I16(-1).I16(1).Str("Passive").I16(1).I16(0); }

// The common tail of a record from the label offsets on, for a part with
// one pin at (1, 2) ending at (3, 4).
void Tail(Bytes& b, const char* name) {
  // The order is four label offsets, the pin count, the part's name, then the pin's two points.
  // What follows differs by type and version, so the callers add pin texts, power and cost
  // themselves.
  b.I16(5).I16(6).I16(7).I16(8).I16(1).Str(name).I16(1).I16(2).I16(3).I16(4);
}

class ComponentBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    const int index = ShapeLibraries().Add(dir_.Path("lib.shp").c_str());
    ShapeLibrary* shapes = ShapeLibraries().At(index);
    // The order counts: Resistor becomes shape 0 of library 0, the fallback that several tests
    // expect for a shape that cannot be found.
    shapes->AddShape("Resistor");
    shapes->AddShape("Capacitor");
  }
  void TearDown() override { ShapeLibraries().Clear(); }
  // The file name is part of the test input: for untagged files loaded without an extra shape
  // library, the title decides which shape file is looked for. The extra library stands in for
  // that file.
  int Load(ComponentLibrary& library, const std::string& bytes, const char* name = "old.cmp",
           const ShapeLibrary* extra = nullptr, bool applyPalettes = false) {
    const std::string path = dir_.Write(name, bytes);
    library.header.fileName = path;
    return LoadComponentLibrary(library, path, applyPalettes, extra, true);
  }

  ScratchFolder dir_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
};

TEST_F(ComponentBinaryTest, TaggedVersionsLoadTheirFields) {
  for (std::int32_t version : {15, 0x70000, 0x80000, 0x80001, 0x90000}) {
    const bool v9 = version == 0x90000;
    Bytes b;
    b.Header("CMP", version);
    Tree(b);
    // Tagged files hold the record count in 32 bits, while the untagged ones below use 16.
    b.I32(3);
    // A resistor with memo, Data1/Data2 and, from 7.0, power and cost.
    if (v9) b.I16(0x01 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40);
    b.Str("Resistor").I16(kRowResistor).I16(0x10).I16(1).I16(3).I16(4).Str("a memo");
    // Bit 0x40 of the presence word announces the aliases: a 32-bit count, then an alias name and
    // a shape name for each, placed between the memo and the label offsets.
    if (v9) b.I32(1).Str("Alt").Str("Capacitor");
    Tail(b, "R1");
    if (version != 15) b.F64(0.5).F64(2.25);
    // A Macro pin with a second name.
    if (v9) b.I16(0x01 | 0x04 | 0x08 | 0x10 | 0x20);
    b.Str("Capacitor").I16(kRowMacro).I16(0).I16(-1).I16(0).I16(0).Str("");
    Tail(b, "M1");
    // A macro pin has a counted text after its points: one letter for the kind, the name, and an
    // optional second name after a zero. Here D, IN, the zero and EX make 1 + 2 + 1 + 2 = 6 bytes.
    // The length given to std::string keeps the part after the zero.
    b.I16(6).Raw(std::string("DIN\0EX", 6));
    if (version != 15) b.F64(0).F64(0);
    // An N-port without Data1 and an unknown shape.
    if (v9) b.I16(0);
    // With a presence word of 0, the version 0x90000 record goes straight from the group to the
    // label offsets, with no Data1, Data2, memo, power or cost.
    b.Str("Gone").I16(kRowNPort).I16(0).I16(-1);
    if (!v9) b.I16(0).I16(0).Str("");
    Tail(b, "Animated DPDT Switch");
    if (version != 15 && !v9) b.F64(0).F64(0);

    ComponentLibrary library;
    ASSERT_EQ(Load(library, b.data), 0) << std::hex << version;
    EXPECT_EQ(library.header.version, static_cast<std::uint32_t>(version));
    ASSERT_EQ(library.Count(), 3);
    ASSERT_EQ(library.root.ChildCount(), 1);
    EXPECT_EQ(library.root.children[0]->text, "Passive");
    // The top groups point back at the root stored inside the library object itself.
    EXPECT_EQ(library.root.children[0]->parent, &library.root);
    const ComponentDef& r = *library.definitions[0];
    EXPECT_EQ(r.name, "R1");
    EXPECT_EQ(r.type, kRowResistor);
    EXPECT_EQ(r.flags, 0x10u);
    EXPECT_EQ(r.group, 1);
    EXPECT_EQ(r.data1, 3);
    EXPECT_EQ(r.data2, 4);
    EXPECT_EQ(r.memo, "a memo");
    EXPECT_EQ(r.shape->name, "Resistor");
    EXPECT_EQ((std::vector<int>{r.labelX1, r.labelY1, r.labelX2, r.labelY2}), (std::vector<int>{5, 6, 7, 8}));
    ASSERT_EQ(r.PinCount(), 1);
    EXPECT_EQ((std::vector<int>{r.pins[0].x, r.pins[0].y, r.pins[0].x2, r.pins[0].y2}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(r.power, version == 15 ? 0 : 0.5);
    EXPECT_EQ(r.cost, version == 15 ? 0 : 2.25);
    EXPECT_EQ(r.aliases.size(), v9 ? 1u : 0u);
    const ComponentDef& m = *library.definitions[1];
    EXPECT_EQ(m.pins[0].kind, 'D');
    EXPECT_EQ(m.pins[0].name, "IN");
    EXPECT_EQ(m.pins[0].altName, "EX");
    const ComponentDef& n = *library.definitions[2];
    // Data1 was written as 0 or left out, yet 2 is expected: an N-port without a value gets 2 on
    // loading.
    EXPECT_EQ(n.data1, 2);
    EXPECT_TRUE(n.memo.empty() && n.link.empty());
    // Unknown shape: the first shape of the first library.
    EXPECT_EQ(n.shape->name, "Resistor");
    // Only version 0x80000 has this shape of name changed on loading; 0x80001 and the others keep
    // DPDT as written.
    EXPECT_EQ(n.name, version == 0x80000 ? "Animated DPST Switch" : "Animated DPDT Switch");
  }
}

TEST_F(ComponentBinaryTest, SaveAndRereadKeepsWhatEachVersionHolds) {
  ComponentLibrary library;
  library.root.text = "Component";
  library.root.id = -1;
  FindOrCreateGroupPath(&library.root, "Import\nDeck");
  ComponentDef* r = library.AddDef();
  r->name = "R9";
  r->type = kRowResistor;
  r->group = 2;
  r->memo = "m";
  r->link = "http://x";
  r->cost = 1.5;
  r->data1 = 7;
  r->shape = ShapeLibraries().At(0)->shapes[0].get();
  // The alias has a shape name but a null shape pointer, so saving has to work from the name.
  r->aliases.push_back(ShapeAlias{"Euro", nullptr, "Capacitor", 0});
  r->pins.resize(2);
  // A negative coordinate checks that the sign survives the trip through the file.
  r->pins[1].x = -3;
  ComponentDef* n = library.AddDef();
  n->name = "NP";
  n->type = kRowNPort;
  n->data1 = 3;
  n->shape = &AutoMacroShape();
  n->autoRect = Rect{1, 2, 3, 4};
  library.header.fileName = dir_.Path("save.cmp");
  // Without this the save would write nothing and still return 0, as the next test shows.
  library.header.writable = 1;
  for (std::uint32_t version : {15u, 0x70000u, 0x80000u, 0x80001u, 0x90000u}) {
    ASSERT_EQ(SaveBinaryComponentLibrary(library, version), 0);
    ComponentLibrary back;
    ASSERT_EQ(LoadComponentLibrary(back, library.header.fileName, false, nullptr, true), 0) << version;
    ASSERT_EQ(back.Count(), 2);
    std::string path = "Import\nDeck";
    // The search removes from path the levels it finds, so an empty rest proves that both Import
    // and Deck came back.
    FindGroupPath(&back.root, path);
    EXPECT_EQ(path, "") << version;
    const ComponentDef& r2 = *back.definitions[0];
    EXPECT_EQ(r2.name, "R9");
    EXPECT_EQ(r2.group, 2);
    EXPECT_EQ(r2.memo, "m");
    EXPECT_EQ(r2.data1, 7);
    EXPECT_EQ(r2.pins[1].x, -3);
    EXPECT_EQ(r2.cost, version == 15 ? 0 : 1.5);
    EXPECT_EQ(r2.link, version == 0x90000 ? "http://x" : "");
    EXPECT_EQ(r2.aliases.size(), version == 0x90000 ? 1u : 0u);
    const ComponentDef& n2 = *back.definitions[1];
    // Types from the N-port on are unknown to release 6 and 7.0.
    const bool old = version == 15 || version == 0x70000;
    // The older formats store the unknown type as 0, but the record itself stays, along with its
    // automatic shape and rectangle, so the count remains 2.
    EXPECT_EQ(n2.type, old ? 0 : kRowNPort) << version;
    EXPECT_EQ(n2.shape, &AutoMacroShape());
    EXPECT_EQ(n2.autoRect.right, 3);
  }
}

TEST_F(ComponentBinaryTest, EmptyVersion9RecordHasPresenceWordZero) {
  ComponentLibrary library;
  library.root.text = "C";
  ComponentDef* d = library.AddDef();
  d->name = "X";
  d->type = kRowResistor;
  d->shape = ShapeLibraries().At(0)->shapes[0].get();
  library.header.fileName = dir_.Path("empty.cmp");
  library.header.writable = 1;
  ASSERT_EQ(SaveBinaryComponentLibrary(library, 0x90000), 0);
  Bytes expected;
  // The root's id and the part's group were never set in this test, so the -1 values are the
  // defaults. The single record opens with presence word 0, directly followed by the shape name.
  expected.Header("CMP", 0x90000).Str("C").I16(-1).I16(0).I32(1).I16(0).Str("Resistor");
  // After the type come flags 0, group -1, four label offsets, a pin count of 0 and the name.
  expected.I16(kRowResistor).I16(0).I16(-1).I16(0).I16(0).I16(0).I16(0).I16(0).Str("X");
  EXPECT_EQ(testing::ReadBytes(library.header.fileName), expected.data);
  // Not writable: nothing is written.
  library.header.writable = 0;
  library.header.fileName = dir_.Path("never.cmp");
  EXPECT_EQ(SaveBinaryComponentLibrary(library, 0x90000), 0);
  // A modification time of 0 shows that the file does not exist; the return value cannot tell,
  // since the skipped save also reports 0.
  EXPECT_EQ(FileModTime(library.header.fileName.c_str()), 0);
}

TEST_F(ComponentBinaryTest, OldUntaggedFilesNumberTheirShapes) {
  // Declared outside the loop so that it outlives each loaded library: M1 ends up pointing
  // directly at a shape in here.
  ShapeLibrary old;
  old.AddShape("unused");
  old.AddShape("Capacitor");
  old.AddShape("OnlyOld");
  for (int subVersion : {8, 9}) {
    Bytes b;
    b.I16(14).I16(subVersion);
    Tree(b);
    b.I16(2).Str("Pal 1").Str("");
    b.I16(4);
    // An untagged record starts with a shape index where a tagged one has the shape name; Data1,
    // Data2 and the memo are present in each record.
    auto record = [&](int index, int type, const char* name) {
      b.I16(index).I16(type).I16(0).I16(1).I16(0).I16(0).Str("");
      Tail(b, name);
      if (type == kRowMacro) b.I16(2).Raw("aQ");
    };
    record(1, kRowResistor, "C1");  // found among the loaded shapes
    record(2, kRowMacro, "M1");     // only in the old library
    record(0, kRowResistor, "Z");   // index 0: first shape of the first library
    record(7, 200, "Future");       // a type beyond the table is dropped
    ComponentLibrary library;
    ASSERT_EQ(Load(library, b.data, "comp.ov5", &old), 0);
    EXPECT_EQ(library.header.version, 14u);
    // Four records are announced, but Future has type 200 and is dropped without failing the load.
    ASSERT_EQ(library.Count(), 3);
    // Index 1 is Capacitor in the old library. The name is then looked up among the loaded shapes,
    // where it also happens to be number 1, and the loaded shape is preferred to the old one.
    EXPECT_EQ(library.definitions[0]->shape, ShapeLibraries().At(0)->shapes[1].get());
    EXPECT_EQ(library.definitions[1]->shape, old.shapes[2].get());
    EXPECT_EQ(library.definitions[2]->shape->name, "Resistor");
    // Sub-version 8 marks the macro's pins as old named ones and 9 does not. The resistor never
    // gets the flag.
    EXPECT_EQ((library.definitions[1]->flags & kMaskOldNamedPins) != 0, subVersion < 9);
    EXPECT_EQ(library.definitions[0]->flags & kMaskOldNamedPins, 0u);
  }
}

TEST_F(ComponentBinaryTest, OldUntaggedFilesTitleThePalettesWhenAsked) {
  ShapeLibrary old;
  old.AddShape("unused");
  // The palette names are program-wide settings, so they are copied here and put back at the end
  // of the test.
  const std::array<std::string, 9> before = Settings().paletteNames;
  Bytes b;
  b.I16(14).I16(9);
  Tree(b);
  b.I16(10);
  // Of the ten names, numbers 1 to 8 belong to slots 0 to 7: Eighth, number 8, lands in slot 7.
  // Zero and Ninth are not used, and an empty name leaves its slot as it was.
  for (const char* name : {"Zero", "First", "", "Third", "", "", "", "", "Eighth", "Ninth"}) b.Str(name);
  b.I16(0);
  // The run without palettes must come first: it expects the settings unchanged, which would no
  // longer hold after the other.
  for (bool apply : {false, true}) {
    ComponentLibrary library;
    ASSERT_EQ(Load(library, b.data, "pal.ov5", &old, apply), 0);
    std::array<std::string, 9> expected = before;
    if (apply) {
      expected[0] = "First";
      expected[2] = "Third";
      expected[7] = "Eighth";
    }
    EXPECT_EQ(Settings().paletteNames, expected) << apply;
  }
  Settings().paletteNames = before;
}

TEST_F(ComponentBinaryTest, OldFilesFindTheirShapeFileBesideThem) {
  Bytes shapes;
  shapes.I16(8).I16(2).I16(3);
  for (const char* name : {"OldA", "OldB"}) {
    std::string field = name;
    // Names in the shape file have a fixed width of 16 bytes, filled up with zeros, instead of a
    // length in front.
    field.resize(16, '\0');
    shapes.I16(name[3] == 'A' ? 1 : 2).Raw(field).I32(0).I32(0).I32(0).I32(0).I32(0);
  }
  // The loader replaces "comp" at the front of the title with "SHAPE", so compparts.ov5 leads to
  // this file.
  dir_.Write("SHAPEparts.ov5", shapes.data);
  Bytes b;
  b.I16(13).I16(9);
  Tree(b);
  b.I16(0).I16(1).I16(1).I16(kRowResistor).I16(0).I16(1).I16(0).I16(0).Str("");
  Tail(b, "R1");
  ComponentLibrary library;
  ASSERT_EQ(Load(library, b.data, "compparts.ov5"), 0);
  // The shape file found is registered as a second library after the fixture's own, and the
  // record's index 1 picks shape 1 in it.
  ASSERT_EQ(ShapeLibraries().Count(), 2);
  EXPECT_EQ(library.definitions[0]->shape, ShapeLibraries().At(1)->shapes[1].get());
  // A title not beginning with "comp" has no shape file.
  ComponentLibrary other;
  EXPECT_EQ(Load(other, b.data, "parts.ov5"), kErrAlreadyReported);
}

TEST_F(ComponentBinaryTest, BadFilesAreRefusedAndShortOnesKeepWhatWasRead) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    int result;
    const char* said;  // text of the one message, null none
  };
  Bytes wrongTag;
  wrongTag.Header("SHP", 0x90000);
  Bytes badVersion;
  badVersion.Header("CMP", 0x60000);
  Bytes ov5Version;
  // 12 is below the untagged versions 13 and 14 that load in the tests above.
  ov5Version.I16(12).I16(9);
  Bytes ov5NoShapes;
  ov5NoShapes.I16(13).I16(9);
  Tree(ov5NoShapes);
  Bytes deep;
  deep.Header("CMP", 0x90000);
  // Each group announces one child, which nests 14 levels; the loader has to stop at its depth
  // limit instead of following the file further.
  for (int k = 0; k < 14; ++k) deep.Str("g").I16(k).I16(1);
  Bytes negative;
  negative.Header("CMP", 0x90000).Str("C").I16(-1).I16(-2);
  Bytes badAliases;
  badAliases.Header("CMP", 0x90000).Str("C").I16(-1).I16(0).I32(1).I16(0x40).Str("Resistor");
  // With only bit 0x40 set, the alias count comes right after the group, so -5 is read as that
  // count.
  badAliases.I16(kRowResistor).I16(0).I16(-1).I32(-5);
  const Case cases[] = {
      {"wrong tag", wrongTag.data, "a.cmp", kErrAlreadyReported, "File:"},
      {"unknown tagged version", badVersion.data, "b.cmp", kErrAlreadyReported, "b.cmp"},
      {"unknown old version", ov5Version.data, "c.ov5", kErrAlreadyReported, "c.ov5"},
      {"old file without its shapes", ov5NoShapes.data, "d.ov5", kErrAlreadyReported, nullptr},
      {"groups too deep", deep.data, "e.cmp", kBadStringLength, nullptr},
      {"negative child count", negative.data, "f.cmp", kBadStringLength, nullptr},
      {"negative alias count", badAliases.data, "g.cmp", kBadStringLength, nullptr},
  };
  for (const Case& c : cases) {
    // The recorder collects messages across loads, so it is emptied to let each case count only
    // its own.
    messages_.messages.clear();
    ComponentLibrary library;
    EXPECT_EQ(Load(library, c.bytes, c.name), c.result) << c.what;
    // The negative alias count is met inside a record already begun, and that unfinished
    // definition must not stay in the library either.
    EXPECT_EQ(library.Count(), 0) << c.what;
    ASSERT_EQ(messages_.messages.size(), c.said ? 1u : 0u) << c.what;
    if (c.said) {
      EXPECT_NE(messages_.messages[0].text.find(c.said), std::string::npos) << messages_.messages[0].text;
    }
  }
  // Two records, the second cut short: the first stays.
  Bytes shortFile;
  shortFile.Header("CMP", 0x80001);
  Tree(shortFile);
  shortFile.I32(2).Str("Resistor").I16(kRowResistor).I16(0).I16(1).I16(0).I16(0).Str("");
  Tail(shortFile, "R1");
  // The two zeros are power and cost and complete R1. The second record ends after its type, so
  // reading its flags runs off the end of the file.
  shortFile.F64(0).F64(0).Str("Resistor").I16(kRowResistor);
  ComponentLibrary library;
  // The load reports an error but does not empty the library, so a caller has to check the result
  // and not just the count.
  EXPECT_NE(Load(library, shortFile.data, "short.cmp"), 0);
  ASSERT_EQ(library.Count(), 1);
  EXPECT_EQ(library.definitions[0]->name, "R1");
}

}  // namespace
}  // namespace orvx
