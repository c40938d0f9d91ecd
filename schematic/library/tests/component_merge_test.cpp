// The component merge over a small current library with its shape file and
// over an OV4 library built here byte by byte, and the OV4 shape conversion.
#include "schematic/library/component_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/ov4_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

const char kTarget[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=1\n"
    "[group]\nName=\"Passive\"\n[compdef]\nName=R1\nDefinition=Resistor\nShape=Shared\n[group]\nEnd="
    "\"Passive\"\n";

// Two of "Dup", one already loaded (r1, any case), one without a name.
const char kMerged[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=6\n"
    "[compdef]\nName=TopX\nDefinition=Resistor\nShape=Shared\nShapeAlias=\"Alt\",\"Own\"\nmemo=at the root\n"
    "[group]\nName=\"Passive\"\n"
    "[compdef]\nName=r1\nDefinition=Resistor\nShape=Shared\n"
    "[compdef]\nName=Dup\nDefinition=Capacitor\nShape=Own\nShapeAlias=\"Alt\",\"OnlyAlias\"\n"
    "[group]\nName=\"Inner\"\n[compdef]\nName=RX1\nDefinition=Resistor\nShape=Own\n[group]\nEnd=\"Inner\"\n"
    "[compdef]\nName=Dup\nDefinition=Capacitor\nShape=Own\n"
    "[group]\nEnd=\"Passive\"\n"
    "[compdef]\nName=\nDefinition=Macro\nShape=AutoMacro\n";

const char kMergedShapes[] =
    "[Main]\nFileType=shp\nVersion=11.00\nProgram=Orvane\nCount=3\n"
    "[shapedef]\nName=Own\nLine=0,0,16,0\n"
    "[shapedef]\nName=OnlyAlias\nLine=0,0,0,16\n"
    "[shapedef]\nName=Shared\nLine=0,0,99,0\n";

class RecordingWindow : public IMergeWindow {
 public:
  bool ShowsProgress() override { return true; }
  void SetStatusText(const std::string& text) override { statuses.push_back(text); }
  std::string ChooseShapeFile() override {
    ++asked;
    return chosen;
  }
  std::vector<std::string> statuses;
  std::string chosen;
  int asked = 0;
};

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    shapes_ = ShapeLibraries().At(ShapeLibraries().Add("/lib/a.shp"));
    shapes_->AddShape("Shared")->objects.push_back(ShapeObject(kKindLine));
    target_ =
        GetComponentLibrary(AddComponentLibrary(dir_.Write("target.cmp", testing::Crlf(kTarget)).c_str()));
    ASSERT_EQ(LoadComponentLibrary(*target_, target_->header.fileName, false, nullptr, true), 0);
    ResolveComponentShapes();
    target_->header.writable = 1;
  }
  void TearDown() override {
    FreeComponentEditorGlobals();
    RemoveAllLibraries();
    ShapeLibraries().Clear();
  }
  std::vector<std::string> Names(const ComponentMerge& merge) {
    std::vector<std::string> names;
    for (const MergeRow& row : merge.rows) names.push_back(row.name + "@" + std::to_string(row.value));
    return names;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ShapeLibrary* shapes_ = nullptr;
  ComponentLibrary* target_ = nullptr;
  ComponentEditorData editor_;
  RecordingWindow window_;
};

TEST(MergeFileNames, CompanionShapeFiles) {
  struct Case {
    const char* component;
    int result;
    const char* shapes;
  } cases[] = {
      {"/x/lib.CMP", 0, "/x/lib.shp"},
      {"/x/Comp12.ov5", 0, "/x/SHAPE12.ov5"},
      {"/x/parts.ov5", kErrAlreadyReported, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(ShapeFileForComponentFile(&out, c.component), c.result) << c.component;
    EXPECT_EQ(out, c.shapes);
  }
}

TEST_F(MergeTest, CurrentLibraryAddsGroupsShapesAndDuplicates) {
  dir_.Write("merged.shp", testing::Crlf(kMergedShapes));
  ComponentMerge merge(editor_, target_, &window_);
  merge.fileName = dir_.Write("merged.cmp", testing::Crlf(kMerged));
  merge.ListFile();
  EXPECT_EQ(merge.shapeFileName, dir_.Path("merged.shp"));
  EXPECT_EQ(Names(merge), (std::vector<std::string>{"TopX@1", "Dup@3", "RX1@4", "Dup@5", "New@6"}));
  EXPECT_EQ(merge.rows[0].definition, "Resistor");
  EXPECT_EQ(merge.rows[0].memo, "at the root");
  ASSERT_TRUE(merge.CanMerge());

  // Rows are taken in file order whatever order they were selected in.
  merge.SelectAll(true);
  merge.rows[0].selected = false;
  std::swap(merge.rows[1], merge.rows[3]);
  merge.Merge();
  EXPECT_EQ(merge.added, (std::vector<std::string>{"Passive\\Dup", "Passive\\Inner\\RX1", "Passive\\Dup",
                                                   "Merge Group\\New"}));
  EXPECT_EQ(merge.status, "4 Components added.");
  EXPECT_EQ(window_.statuses[window_.statuses.size() - 2],
            "Merging of file " + merge.fileName + " with current library is 100% complete.");
  EXPECT_EQ(Names(merge), (std::vector<std::string>{"TopX@1"}));
  EXPECT_EQ(merge.resultGroup, &target_->root);

  // The file's own shapes come along once, those of aliases too; a loaded
  // one of the same name is used as it is.
  ComponentDef* rx = target_->FindDef("RX1", nullptr, false, false);
  ASSERT_NE(rx, nullptr);
  ASSERT_EQ(shapes_->Count(), 3);
  EXPECT_EQ(rx->shape, shapes_->shapes[1].get());
  EXPECT_EQ(shapes_->shapes[2]->name, "OnlyAlias");
  const ComponentDef* dup = target_->FindDef("Dup", nullptr, false, false);
  ASSERT_EQ(dup->aliases.size(), 1u);
  EXPECT_EQ(dup->aliases[0].shape, shapes_->shapes[2].get());
  EXPECT_EQ(target_->FindDef("New", nullptr, false, false)->shape, &AutoMacroShape());
  merge.rows[0].selected = true;
  merge.Merge();
  const ComponentDef* top = target_->FindDef("TopX", nullptr, false, false);
  EXPECT_EQ(top->shape, shapes_->shapes[0].get());
  ASSERT_EQ(top->aliases.size(), 1u);
  EXPECT_EQ(top->aliases[0].shape, shapes_->shapes[1].get());
  EXPECT_EQ(shapes_->Count(), 3);
  EXPECT_EQ(target_->Count(), 6);
}

// What the merge dialog gave back, for the editor's Merge command.
ComponentGroup* g_dialogResult = nullptr;
int g_dialogRuns = 0;
ComponentGroup* FakeMergeDialog(ComponentEditorData&, ComponentLibrary*) {
  ++g_dialogRuns;
  return g_dialogResult;
}

class CountingView : public IComponentEditorView {
 public:
  void RebuildTree(bool) override { ++rebuilds; }
  void RefreshGrid() override {}
  void EnableCommand(int, bool) override {}
  void Close() override {}
  int rebuilds = 0;
};

TEST_F(MergeTest, EditorMergeCommandMarksOnlyAMergedLibrary) {
  SetMergeDialogRunner(FakeMergeDialog);
  CountingView view;
  ComponentEditorData editor(&view);
  editor.currentComp = target_->definitions[0].get();
  target_->header.changed = 0;

  // Closed without merging: nothing marked, the name index dropped anyway.
  g_dialogRuns = 0;
  g_dialogResult = nullptr;
  target_->RebuildIndex();
  EXPECT_FALSE(OnMergeLibrary(editor));
  EXPECT_EQ(g_dialogRuns, 1);
  EXPECT_FALSE(target_->HasIndex());
  EXPECT_EQ(target_->header.changed, 0);
  EXPECT_FALSE(editor.modified);
  EXPECT_EQ(editor.currentComp, target_->definitions[0].get());
  EXPECT_EQ(view.rebuilds, 0);

  // A merge: the editor shows the tree, library and editor are modified.
  g_dialogResult = &target_->root;
  target_->RebuildIndex();
  EXPECT_TRUE(OnMergeLibrary(editor));
  EXPECT_EQ(editor.currentGroup, &target_->root);
  EXPECT_EQ(editor.currentComp, nullptr);
  EXPECT_EQ(target_->header.changed, 1);
  EXPECT_TRUE(editor.modified);
  EXPECT_EQ(view.rebuilds, 1);
  EXPECT_FALSE(target_->HasIndex());

  // Without a library the dialog does not open.
  ComponentEditorData empty;
  EXPECT_FALSE(OnMergeLibrary(empty));
  EXPECT_EQ(g_dialogRuns, 2);
  SetMergeDialogRunner(nullptr);
}

TEST_F(MergeTest, NothingIsListedWithoutShapes) {
  ComponentMerge merge(editor_, target_, &window_);
  merge.fileName = dir_.Write("merged.cmp", testing::Crlf(kMerged));
  merge.ListFile();
  EXPECT_EQ(window_.asked, 1);  // no companion: the user is asked
  EXPECT_TRUE(merge.rows.empty());
  EXPECT_FALSE(merge.CanMerge());
  // The file the user picks serves instead.
  window_.chosen = dir_.Write("other.shp", testing::Crlf(kMergedShapes));
  merge.ListFile();
  EXPECT_EQ(merge.rows.size(), 5u);
  // A file of another kind is not read at all.
  merge.fileName = dir_.Write("merged.txt", "x");
  merge.ListFile();
  EXPECT_TRUE(merge.rows.empty());
  merge.Merge();
  EXPECT_EQ(merge.resultGroup, nullptr);
  EXPECT_EQ(merge.status, "0 Components added.");
}

// --- OV4 ---------------------------------------------------------------------

struct OldComponent {
  const char* name;
  int definition;
  int shape;
  std::vector<int> pinMap;
  int flags = 0;
};
struct OldShape {
  const char* name;
  std::vector<std::pair<int, int>> pins;
  std::vector<std::vector<int>> primitives;
};

void PutU16(std::string& out, int value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
}

// Slots beyond the lists given are empty; shapes beyond them own nothing.
std::string BuildOV4(const std::vector<OldComponent>& components, const std::vector<OldShape>& shapes) {
  std::string out;
  for (int v : {3, 200, 200}) PutU16(out, v);
  out += std::string(4, '\0');
  for (int slot = 0; slot < kOV4Slots; ++slot) {
    std::string record(kOV4RecordSize, '\0');
    if (slot < static_cast<int>(components.size())) {
      const OldComponent& c = components[static_cast<std::size_t>(slot)];
      std::string head;
      for (int v : {c.shape, c.definition, 16, -16, 20, 12}) PutU16(head, v);
      record.replace(0, head.size(), head);
      record.replace(12, std::strlen(c.name), c.name);
      for (std::size_t k = 0; k < c.pinMap.size(); ++k) record[29 + k] = static_cast<char>(c.pinMap[k]);
      record[45] = static_cast<char>(c.flags);
    }
    out += record;
  }
  int first = 0;
  for (int slot = 0; slot < kOV4Slots; ++slot) {
    const OldShape* s =
        slot < static_cast<int>(shapes.size()) ? &shapes[static_cast<std::size_t>(slot)] : nullptr;
    PutU16(out, first);
    PutU16(out, s ? static_cast<int>(s->pins.size()) : 0);
    std::string name(16, '\0');
    if (s) name.replace(0, std::min<std::size_t>(std::strlen(s->name), 16), s->name, 0, 16);
    out += name + std::string(8, '\0');
    if (s)
      for (auto [x, y] : s->pins) {
        out += static_cast<char>(x);
        out += static_cast<char>(y);
      }
    if (s) first += static_cast<int>(s->primitives.size());
  }
  PutU16(out, first);
  for (const OldShape& s : shapes)
    for (const std::vector<int>& p : s.primitives)
      for (int v : p) PutU16(out, v);
  return out;
}

// Shape 0 unused; 1 a resistor with a line, a filled circle of raw radius
// 20 and an arc through three points given clockwise; 2 a box drawing
// shape 1 inside it and (ignored) itself.
std::vector<OldShape> OldShapes() {
  return {
      {"", {}, {}},
      {"RESISTOR_WITH_A_LONG_NAME",
       {{0, 0}, {6, 0}, {3, -2}},
       {{-1, 0, 0, 48, 0, 0, 0},
        {-8, 80, 0, 20, 0, 0, 0},
        {-4, 64, 0, 0, 64, -64, 0},
        {-6, 1, 1, 1, 1, 1, 1}}},
      {"BOX", {{0, 0}}, {{-2, 0, 0, 96, 96, 0, 0}, {1, 8, 8, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}}},
  };
}

TEST(OV4Reader, WrongHeadersAndTablesAreRefused) {
  OV4Library library;
  const std::string good = BuildOV4({{"NPN1", 6, 1, {1, 2, 3}}}, OldShapes());
  ASSERT_EQ(ParseOV4Library(library, good), 0);
  // NPN pins come in the order (c, a, b).
  EXPECT_EQ(library.components[0].pinMap[0], 3);
  EXPECT_EQ(library.components[0].pinMap[1], 1);
  EXPECT_EQ(library.shapes[1].name, "$RESISTOR_WITH_A");
  auto patched = [&](std::size_t at, int value) {
    std::string bytes = good;
    bytes[at] = static_cast<char>(value & 0xff);
    bytes[at + 1] = static_cast<char>(value >> 8);
    return bytes;
  };
  const std::size_t records = 10, shapeTable = records + kOV4Slots * kOV4RecordSize;
  const std::string bad[] = {
      patched(0, 4),                            // format
      patched(2, 201),                          // slots
      patched(records, 202),                    // shape number of a used slot
      patched(records + 2, 400),                // definition index
      patched(shapeTable + 28 + 2, 17),         // pin count of shape 1 above 16
      patched(good.size() - 7 * 14 - 2, 1600),  // primitive count
      patched(good.size() - 14, 300),           // a reference to no shape
      patched(records + 29, 9),                 // a pin the shape does not have
      good.substr(0, good.size() - 3),          // shorter than its tables
      std::string(),
  };
  for (const std::string& bytes : bad) EXPECT_EQ(ParseOV4Library(library, bytes), kErrBadLibraryFile);
  EXPECT_NE(ReadOV4Library(library, "/no/such/file.ov4"), 0);
}

TEST(OV4Reader, ShapesConvertPrimitivesAndNestedShapesOnce) {
  OV4Library library;
  ASSERT_EQ(ParseOV4Library(library, BuildOV4({}, OldShapes())), 0);
  ShapeDef shape;
  ConvertOV4Shape(library, 2, shape, 32, 32);
  std::string printed;
  for (const ShapeObject& o : shape.objects) {
    printed += std::to_string(o.kind) + " " + std::to_string(o.rect.left) + "," + std::to_string(o.rect.top) +
               "," + std::to_string(o.rect.right) + "," + std::to_string(o.rect.bottom) +
               (o.fColor == kDefaultColour ? " filled" : "");
    if (o.kind == kKindArc)
      printed += " from " + std::to_string(o.arcStart.x) + "," + std::to_string(o.arcStart.y) + " to " +
                 std::to_string(o.arcEnd.x) + "," + std::to_string(o.arcEnd.y);
    printed += "\n";
  }
  // The radius 20 / 8 = 2.5 rounds to 3; the clockwise arc starts at its
  // third point; code -6 is dropped; the self-reference is not followed.
  EXPECT_EQ(printed,
            "-2 32,32,44,44\n"
            "-1 33,33,39,33\n"
            "-3 40,30,46,36 filled\n"
            "-4 25,25,41,41 from 25,33 to 41,33\n");
  EXPECT_EQ(RoundEighths(-20), -3);
  EXPECT_EQ(RoundEighths(19), 2);

  // Shapes that each draw the next one twice would double at every level:
  // the conversion stops at a bound instead of running on.
  std::vector<OldShape> chain(40, OldShape{"CHAIN", {}, {}});
  for (int n = 1; n < 39; ++n)
    chain[static_cast<std::size_t>(n)].primitives = {{n + 1, 0, 0, 0, 0, 0, 0}, {n + 1, 8, 0, 0, 0, 0, 0}};
  chain[39].primitives = {{-1, 0, 0, 8, 8, 0, 0}};
  ASSERT_EQ(ParseOV4Library(library, BuildOV4({}, chain)), 0);
  ShapeDef doubled;
  ConvertOV4Shape(library, 1, doubled, 0, 0);
  EXPECT_GT(doubled.ObjectCount(), 0);
  EXPECT_LE(doubled.ObjectCount(), 2 * kOV4MaxPrimitives);
}

TEST(OV4Reader, ArcDirectionFollowsTheMiddlePoint) {
  // Counter-clockwise (y down) from the right through the top to the left.
  ArcPoints arc = ArcFromThreePoints({8, 0}, {0, -8}, {-8, 0});
  EXPECT_EQ(arc.start.x, 8);
  EXPECT_EQ(arc.end.x, -8);
  EXPECT_EQ(arc.square.left, -8);
  EXPECT_EQ(arc.square.bottom, 8);
  arc = ArcFromThreePoints({8, 0}, {0, 8}, {-8, 0});
  EXPECT_EQ(arc.start.x, -8);
  // Points on one line: centre the middle point, radius 0.
  arc = ArcFromThreePoints({0, 0}, {4, 4}, {8, 8});
  EXPECT_EQ(arc.square.left, 4);
  EXPECT_EQ(arc.square.right, 4);
  EXPECT_EQ(PointAngle(0, -1), 90);
  EXPECT_EQ(PointAngle(-1, 1), 225);
}

TEST_F(MergeTest, OV4ComponentsFillGroupsOf31AndReuseConvertedShapes) {
  std::vector<OldComponent> components;
  components.push_back({"NPN1", 6, 1, {1, 2, 3}, 0x05});
  components.push_back({"MAC1", 22, 2, {1}});
  components.push_back({"r1", 2, 1, {1, 2, 3}});  // already loaded
  for (int i = 0; i < 70; ++i) components.push_back({nullptr, 2, 1, {2, 1, 3}});
  std::vector<std::string> names;
  for (int i = 0; i < 70; ++i) names.push_back("C" + std::to_string(i));
  for (int i = 0; i < 70; ++i)
    components[static_cast<std::size_t>(i + 3)].name = names[static_cast<std::size_t>(i)].c_str();
  components.push_back({"npn1", 6, 1, {1, 2, 3}});  // twice in the file: added once
  const std::string bytes = BuildOV4(components, OldShapes());
  ComponentMerge merge(editor_, target_, &window_);
  merge.fileName = dir_.Write("old.OV4", bytes);
  merge.ListFile();
  ASSERT_EQ(merge.rows.size(), 73u);
  EXPECT_EQ(merge.rows[1].name, "MAC1");
  EXPECT_EQ(merge.rows[1].value, 1u);
  EXPECT_EQ(merge.rows[1].definition, "Macro");
  merge.SelectAll(true);
  merge.Merge();
  EXPECT_EQ(merge.addedCount, 72);
  EXPECT_EQ(merge.added[0], "OV4 Group\\NPN1");
  std::vector<int> sizes;
  for (const auto& group : target_->root.children)
    if (group->text == kMergeGroupOV4)
      sizes.push_back(static_cast<int>(
          std::count_if(target_->definitions.begin(), target_->definitions.end(),
                        [&](const auto& d) { return static_cast<std::int16_t>(d->group) == group->id; })));
  EXPECT_EQ(sizes, (std::vector<int>{31, 31, 10}));

  // Two old shapes became two shapes; every later use found them.
  ASSERT_EQ(shapes_->Count(), 3);
  EXPECT_EQ(shapes_->shapes[1]->name, "$RESISTOR_WITH_A");
  EXPECT_EQ(shapes_->shapes[2]->name, "$BOX");
  const ComponentDef* npn = target_->FindDef("NPN1", nullptr, false, false);
  EXPECT_EQ(npn->shape, shapes_->shapes[1].get());
  EXPECT_EQ(npn->flags, 0x1800u | 0x500u);
  EXPECT_EQ(npn->labelY1, -2);
  EXPECT_EQ(npn->labelY2, 1);  // 12 / 8 toward zero
  // Pin 0 is old pin 3 (the NPN order), each moved by 4.
  EXPECT_EQ(npn->pins[0].x, 7);
  EXPECT_EQ(npn->pins[0].y, 2);
  EXPECT_EQ(npn->pins[1].x, 4);
  const ComponentDef* mac = target_->FindDef("MAC1", nullptr, false, false);
  ASSERT_EQ(mac->PinCount(), 1);
  EXPECT_EQ(mac->pins[0].name, "PinA");
  EXPECT_EQ(mac->pins[0].kind, 'a');

  // A damaged file is reported with its name and adds nothing.
  merge.fileName = dir_.Write("bad.ov4", bytes.substr(0, 100));
  merge.rows = {{"X", "", "", 0, true}};
  merge.Merge();
  EXPECT_EQ(merge.resultGroup, nullptr);
  ASSERT_FALSE(messages_.messages.empty());
  EXPECT_NE(messages_.messages.back().text.find("bad.ov4"), std::string::npos);
}

}  // namespace
}  // namespace orvx
