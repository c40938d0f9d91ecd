#include "circuit/component_library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/component_def.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/files/file_system.h"

namespace orvx {
namespace {

class ComponentLibraryTest : public testing_support::CircuitTest {
 protected:
  void TearDown() override {
    RemoveAllLibraries();
    CircuitTest::TearDown();
  }

  // A library with definitions of these names (type 2 unless given).
  ComponentLibrary* Library(const char* file, std::vector<std::pair<std::string, int>> defs) {
    ComponentLibrary* library = GetComponentLibrary(AddComponentLibrary(file));
    for (auto& [name, type] : defs) {
      ComponentDef* def = library->AddDef();
      def->name = name;
      def->type = type;
    }
    return library;
  }

  // First row with this pin scheme whose flags hold all of `with` and none of `without`.
  static int RowWith(int scheme, std::uint32_t with, std::uint32_t without) {
    auto table = ComponentTypeTable();
    for (int i = 0; i < kComponentTypeCount; ++i)
      if (table[i].pinScheme == scheme && (table[i].flags & with) == with && !(table[i].flags & without) &&
          table[i].pinCount == -1 && !(table[i].flags & kFlagArrayForm))
        return i;
    return -1;
  }
};

TEST_F(ComponentLibraryTest, LookupOrder) {
  ComponentLibrary* a = Library("a.cmp", {{"R1", 2}, {"SW", 14}});
  ComponentLibrary* b = Library("b.cmp", {{"R1", 2}, {"sw", 2}, {"Only", 2}});
  ComponentDef* aR1 = a->definitions[0].get();
  ComponentDef* bR1 = b->definitions[0].get();

  // Earlier library wins, with or without indexes.
  EXPECT_EQ(FindComponentDef("R1"), aR1);
  a->RebuildIndex();
  b->RebuildIndex();
  EXPECT_EQ(FindComponentDef("r1"), aR1);
  // The skip argument passes over one definition.
  EXPECT_EQ(FindComponentDef("R1", aR1), bR1);
  // Skip-short passes over the "Short" of the same name.
  EXPECT_EQ(FindComponentDef("SW"), a->definitions[1].get());
  EXPECT_EQ(FindComponentDef("SW", nullptr, true), b->definitions[1].get());
  // The built-in entry, any case, unless it is the one skipped.
  EXPECT_EQ(FindComponentDef("component not found"), &BuiltinComponentDef());
  EXPECT_EQ(FindComponentDef("component not found", &BuiltinComponentDef()), nullptr);
  EXPECT_EQ(FindComponentDef(""), nullptr);
  EXPECT_EQ(FindComponentDef(nullptr), nullptr);
  EXPECT_EQ(FindComponentDefIndexed("ONLY"), b->definitions[2].get());
}

TEST_F(ComponentLibraryTest, UnindexedLibraryPrefersExactCaseThenAnyCase) {
  ComponentLibrary* a = Library("a.cmp", {{"abc", 2}, {"ABC", 2}, {"Xyz", 2}});
  EXPECT_FALSE(a->HasIndex());
  EXPECT_EQ(FindComponentDef("ABC"), a->definitions[1].get());
  EXPECT_EQ(FindComponentDef("aBc"), a->definitions[0].get());
  EXPECT_EQ(a->FindDef("xyz", nullptr, false, false), a->definitions[2].get());
  // Index-only: a name outside the index is a miss.
  a->BuildNameIndex(-1, true);
  a->definitions[2]->name = "Renamed";
  EXPECT_EQ(a->FindDef("Renamed", nullptr, false, true), nullptr);
  EXPECT_EQ(a->FindDef("Renamed", nullptr, false, false), a->definitions[2].get());
  // A first letter without a slot gives null from the index.
  EXPECT_EQ(a->SearchIndex("Q"), nullptr);
}

TEST_F(ComponentLibraryTest, IndexSortsPunctuationLikeLowerCaseComparison) {
  // '_' and '[' lie between upper and lower case letters: sorting and the
  // search must use the same comparison.
  ComponentLibrary* a = Library("a.cmp", {{"zeta", 2}, {"_under", 2}, {"Alpha", 2}, {"[br", 2}, {"beta", 2}});
  a->RebuildIndex();
  for (const char* name : {"zeta", "_UNDER", "alpha", "[BR", "BETA"})
    EXPECT_NE(a->SearchIndex(name), nullptr) << name;
  EXPECT_LT(CompareNamesNoCase("[x", "a"), 0);
  EXPECT_LT(CompareNamesNoCase("_x", "A"), 0);
}

TEST_F(ComponentLibraryTest, RemovingFirstLibraryKeepsTheOthersAndTheirTrees) {
  Library("a.cmp", {{"A", 2}});
  ComponentLibrary* b = Library("b.cmp", {{"B", 2}});
  ComponentLibrary* c = Library("c.cmp", {{"C", 2}});
  ComponentGroup* g = AddChildGroup(&b->root, false, -1, 1);
  g->text = "Passive";
  ComponentGroup* sub = AddChildGroup(g, false, -1, 2);
  sub->text = "R";
  AddChildGroup(&c->root, false, -1, 1)->text = "Active";
  RemoveLibrary(0);
  ASSERT_EQ(ComponentLibraryCount(), 2);
  EXPECT_EQ(GetComponentLibrary(0), b);
  EXPECT_EQ(GetComponentLibrary(1), c);
  EXPECT_EQ(sub->parent, g);
  EXPECT_EQ(g->parent, &b->root);
  EXPECT_EQ(BuildGroupPath(sub), "Passive\\R");
  EXPECT_EQ(FindLibraryOfGroup(sub), b);
  EXPECT_EQ(FindLibraryOfComponent(c->definitions[0].get()), c);
  EXPECT_EQ(FindComponentDef("A"), nullptr);
  EXPECT_EQ(FindLibraryByFileName("C.CMP"), 1);
  EXPECT_EQ(AddComponentLibrary("c.cmp"), 1);
}

TEST_F(ComponentLibraryTest, GroupTreeDepthPathsAndMerge) {
  ComponentLibrary* a = Library("a.cmp", {});
  ComponentGroup* g = &a->root;
  for (int depth = 0; depth < kMaxGroupDepth; ++depth) g = AddChildGroup(g, false, -1, depth + 1);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->depth, kMaxGroupDepth);
  EXPECT_EQ(AddChildGroup(g, false, -1, 99), nullptr);
  EXPECT_EQ(a->root.FindById(kMaxGroupDepth), g);
  EXPECT_EQ(a->root.MaxId(0), kMaxGroupDepth);

  // Shape-library trees number new groups with the smallest free number.
  ComponentGroup shapes;
  shapes.shapeLibrary = true;
  AddChildGroup(&shapes, false, -1, 1);
  AddChildGroup(&shapes, false, -1, 3);
  ComponentGroup* fresh = AddChildGroup(&shapes, true, 0, 0);
  EXPECT_EQ(fresh->id, 2);
  EXPECT_EQ(fresh->text, "New Group");
  EXPECT_EQ(shapes.children[0].get(), fresh);

  // The merge keeps the chain of group names, made where missing; a
  // definition of the other library's root lands in "Merge Group" (made once).
  ComponentLibrary* b = Library("b.cmp", {});
  ComponentGroup* path = FindOrCreateGroupPath(&b->root, "Analog\nFilters");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(BuildGroupPath(path), "Analog\\Filters");
  ComponentGroup* other = FindOrCreateGroupPath(&a->root, "ANALOG\nfilters");
  EXPECT_EQ(b->MapMergedGroup(other), path->id);
  ComponentGroup* missing = FindOrCreateGroupPath(&a->root, "Digital\nGates");
  const int made = b->MapMergedGroup(missing);
  EXPECT_EQ(GetGroupPath(b->root.FindById(made)), "Digital\nGates");
  const int merge = b->MapMergedGroup(&a->root);
  EXPECT_NE(merge, 0);
  EXPECT_EQ(b->MapMergedGroup(&a->root), merge);
  EXPECT_EQ(b->root.FindById(merge)->text, "Merge Group");
  EXPECT_EQ(b->root.ChildCount(), 3);
}

TEST_F(ComponentLibraryTest, KeywordsAndGroupSorting) {
  const std::pair<const char*, int> keywords[] = {
      {"s_port", 136},     {"S_PORT", 136}, {"N_PORT", 136}, {"short", 14},     {"Macro", 22},
      {"BLANK", 47},       {"Subckt", 49},  {"STIM", 117},   {"LOGICEXP", 120}, {"PINDLY", 121},
      {"CONSTRAINT", 122}, {"FSTIM", 124},  {"Nothing", -1}};
  for (auto [word, row] : keywords) EXPECT_EQ(FindComponentKeyword(word), row) << word;
  EXPECT_EQ(FindComponentKeyword(nullptr), -1);

  ComponentGroup root;
  for (const char* name : {"R10", "r2", "_x", "Cap"}) AddChildGroup(&root, false, -1, 0)->text = name;
  AddChildGroup(root.children[0].get(), false, -1, 0)->text = "b";
  AddChildGroup(root.children[0].get(), false, -1, 0)->text = "A";
  SortGroupChildren(&root, false);
  EXPECT_EQ(root.children[0]->text, "_x");
  EXPECT_EQ(root.children[1]->text, "Cap");
  EXPECT_EQ(root.children[2]->text, "R10");
  EXPECT_EQ(root.children[2]->children[0]->text, "A");
  SortGroupChildren(&root, true);
  EXPECT_EQ(root.children[2]->text, "r2");
}

TEST_F(ComponentLibraryTest, WritableFlagAndChangedOnDisk) {
  const std::string folder = std::filesystem::temp_directory_path().string();
  std::string pathText = folder + "/orvx_library_header_XXXXXX";
  char* path = pathText.data();
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  LibraryFileHeader header;
  header.fileName = path;
  UpdateWritableFlag(header, path);
  EXPECT_EQ(header.writable, 1);
  SetSecondProgramInstance(true);
  UpdateWritableFlag(header, path);
  EXPECT_EQ(header.writable, 0);
  SetSecondProgramInstance(false);

  EXPECT_EQ(ConfirmSaveIfChangedOnDisk(header), 0);  // nothing recorded
  header.modTime = FileModTime(path);
  EXPECT_EQ(ConfirmSaveIfChangedOnDisk(header), 0);  // unchanged
  header.modTime -= 10;
  EXPECT_EQ(ConfirmSaveIfChangedOnDisk(header), 1);  // changed: the headless answer is No
  std::remove(path);
  EXPECT_EQ(ConfirmSaveIfChangedOnDisk(header), 0);  // gone: nothing to protect

  // A library file that exists but cannot be read is kept, read-only.
  std::string existingText = folder + "/orvx_library_bad_XXXXXX.cmp";
  char* existing = existingText.data();
  const int bad = mkstemps(existing, 4);
  ASSERT_GE(bad, 0);
  close(bad);
  const int index = FindOrLoadLibrary(existing);
  ASSERT_GE(index, 0);
  EXPECT_EQ(GetComponentLibrary(index)->header.writable, 0);
  std::remove(existing);
}

TEST_F(ComponentLibraryTest, CopiesAndUniqueNames) {
  ComponentLibrary* a = Library("a.cmp", {{"Part1", 2}});
  ComponentDef source = testing_support::ThreePinDef(22);
  source.flags = kMaskWrittenMark | 3;
  source.memo = "m";
  ComponentDef* copy = a->AddCopy(source);
  EXPECT_EQ(copy->flags, 3u);
  EXPECT_EQ(copy->memo, "m");
  EXPECT_EQ(copy->PinCount(), 3);
  EXPECT_EQ(MakeUniqueComponentName("Part"), "Part2");
  copy->flags |= kMaskWrittenMark;
  ClearWrittenMarks();
  EXPECT_EQ(copy->flags, 3u);
  std::string old;
  EXPECT_EQ(OldShapeFileNameFor(&old, "/x/lib.cmp"), 0);
  EXPECT_EQ(old, "/x/lib.shp");
  EXPECT_EQ(OldShapeFileNameFor(&old, "/x/comp12.ov5"), 0);
  EXPECT_EQ(old, "/x/SHAPE12");
  EXPECT_NE(OldShapeFileNameFor(&old, "/x/parts.ov5"), 0);
}

TEST_F(ComponentLibraryTest, PinNamesAndCountsByFamily) {
  struct Case {
    int row;
    int data1, data2;
    std::vector<std::string> names;
  };
  // Row 84 ("XOR3"): two inputs, an enable, one output.
  const int gateN = RowWith(kPinsGate, kFlagNInputs | kFlagOneOutput, kFlagEnable);
  ASSERT_GE(gateN, 0);
  const std::vector<Case> cases = {
      {84, 0, 0, {"In1", "In2", "Enable", "Out"}},
      {gateN, 1, 0, {"In", "Out"}},
      {gateN, 3, 0, {"In0", "In1", "In2", "Out"}},
      {kRowNPort, 2, 0, {"1P", "1M", "2P", "2M"}},
      {kRowStim, 0, 3, {"Out2", "Out1", "Out0"}},
      {kRowAdc, 2, 0, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out1", "Out0"}},
      {kRowDac, 1, 0, {"Out", "Ref", "Gnd", "In"}},
      {6, 0, 0, {"Collector", "Base", "Emitter"}},
      {kRowResistor, 0, 0, {"Plus", "Minus"}},
  };
  for (const Case& c : cases) {
    ComponentDef def;
    def.type = c.row;
    def.data1 = c.data1;
    def.data2 = c.data2;
    ASSERT_EQ(def.GetPinCount(), static_cast<int>(c.names.size())) << c.row;
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(def.GetPinName(static_cast<int>(i)), c.names[i]);
  }
  // Every fixed-name family 4-34 answers from the table.
  for (int family = 4; family <= 34; ++family) {
    if (family != 12 && family != 30) {
      EXPECT_FALSE(GetPinSchemeName(family, 0).empty()) << family;
    }
  }
  EXPECT_EQ(GetPinSchemeName(34, 4), "Thermal");
  EXPECT_EQ(GetPinSchemeName(34, 5), "");
  // Family 1 letters, stored names and their absence.
  ComponentDef def;
  def.type = 14;  // "Short"
  EXPECT_EQ(def.GetPinName(1), "PinB");
  def.type = kRowMacro;
  EXPECT_EQ(def.GetPinName(0), "????");
  def.SetPinCount(1);
  def.SetPin(0, 'd', "CLK", nullptr);
  EXPECT_EQ(def.GetPinName(0), "CLK");
  EXPECT_EQ(def.GetPinCount(), 1);
  // Out-of-range numbers.
  def.type = kRowNPort;
  def.data1 = 0;
  EXPECT_EQ(def.GetPinCount(), -1);
  def.type = kRowAdc;
  def.data1 = 31;
  EXPECT_EQ(def.GetPinCount(), -1);
  def.type = kRowStim;
  def.data2 = 33;
  EXPECT_EQ(def.GetPinCount(), -1);
}

TEST_F(ComponentLibraryTest, PinKindsAndCounts) {
  struct Case {
    int type;
    char given;
    const char* alt;
    char stored;
  };
  const Case cases[] = {
      {kRowMacro, 'x', nullptr, 'a'},  {kRowMacro, 'D', nullptr, 'd'},  {kRowMacro, 'd', "alt", 'D'},
      {kRowSubckt, '?', nullptr, '?'}, {kRowSubckt, 'q', nullptr, 'a'}, {120, 'o', nullptr, 'o'},
      {120, 'a', nullptr, 'i'},        {122, 'o', nullptr, 'i'},        {121, 'r', nullptr, 'r'},
      {121, 'x', nullptr, 'i'},
  };
  for (const Case& c : cases) {
    ComponentDef def;
    def.type = c.type;
    ASSERT_EQ(def.SetPinCount(3), 0);
    def.SetPin(1, c.given, "N", c.alt);
    EXPECT_EQ(def.pins[1].kind, c.stored) << c.type << ' ' << c.given;
  }
  ComponentDef def;
  def.type = kRowMacro;
  def.SetPinCount(3);
  EXPECT_EQ(def.pins[2].y, 4);
  def.SetPin(0, 'a', "IN", "NET1");
  EXPECT_TRUE(def.IsSpecialPin(0));
  EXPECT_STREQ(def.GetAltPinName(0), "NET1");
  EXPECT_EQ(def.PinTextLength(0), 1 + 2 + 1 + 4);
  def.pins[2].y = 9;
  def.SetPinCount(4);  // growing a filled array keeps positions
  EXPECT_EQ(def.pins[2].y, 9);
  EXPECT_EQ(def.pins[3].y, 0);
  def.SetPin(7, 'a', "X", nullptr);  // out of range: nothing
  // Pin count from the type, trying 0 and 1 for absent numbers.
  ComponentDef gate;
  gate.type = kRowNPort;
  EXPECT_EQ(gate.SetPinCountFromShape(), 0);
  EXPECT_EQ(gate.PinCount(), 2);
}

TEST_F(ComponentLibraryTest, LabelsAndSubcktLines) {
  ComponentDef def;
  def.name = "LM741";
  def.memo = "lm741";
  EXPECT_EQ(FormatComponentLabel(&def), "LM741");
  def.memo = "Opamp";
  EXPECT_EQ(FormatComponentLabel(&def), "LM741:Opamp");
  def.memo.clear();
  EXPECT_EQ(FormatComponentLabel(&def), "LM741");
  def.type = 156;
  EXPECT_EQ(FormatComponentLabel(&def), "");
  EXPECT_EQ(FormatComponentLabel(nullptr), "");

  ComponentDef sub;
  sub.type = kRowSubckt;
  ASSERT_EQ(sub.SetFromSubcktLine(".SUBCKT AMP IN , OUT\tVCC OPTIONAL: GND=0 PARAMS: G=1"), 0);
  EXPECT_EQ(sub.name, "AMP");
  ASSERT_EQ(sub.PinCount(), 3);
  EXPECT_EQ(sub.pins[2].name, "VCC");
  EXPECT_EQ(sub.pins[2].kind, 'a');
}

TEST_F(ComponentLibraryTest, CompareDefinitions) {
  ComponentShape s1{"S1", {}}, s2{"S2", {}};
  ComponentDef a;
  a.type = kRowMacro;
  a.SetPinCount(2);
  a.SetPin(0, 'a', "IN", nullptr);
  a.SetPin(1, 'a', "OUT", nullptr);
  a.SetShape(&s1);
  ComponentDef b;
  b.CopyFrom(a);
  EXPECT_EQ(a.Compare(b, 'x', 0), 0);
  b.aliases.push_back({"Euro", &s2, "S2"});
  EXPECT_EQ(a.Compare(b, 'x', 0), 2);  // alias only
  EXPECT_EQ(b.Compare(a, 'x', 0), 2);
  b.aliases.clear();
  b.pins[1].y = 7;
  EXPECT_EQ(a.Compare(b, 'x', 0), 1);  // pin position
  b.pins[1].y = a.pins[1].y;
  b.pins[1].name = "out";
  EXPECT_EQ(a.Compare(b, 'x', 0), 1);
  EXPECT_EQ(a.CompareIgnoringCase(b, 0), 0);
  b.SetShape(&s2);
  EXPECT_EQ(a.CompareIgnoringCase(b, 0), 2);
  EXPECT_EQ(a.CompareIgnoringCase(b, kCompareActionMerge), 8);
  b.SetShape(&s1);
  a.memo = "note";
  EXPECT_EQ(a.CompareIgnoringCase(b, kCompareActionMerge), 4);
  b.memo = "other";
  EXPECT_EQ(a.CompareIgnoringCase(b, kCompareActionMerge), 1);
  b.shape = nullptr;
  EXPECT_EQ(a.Compare(b, 'i', 0), 1);

  // Pins as a set, case ignored, beyond 128 pins.
  ComponentDef p, q;
  p.type = q.type = kRowSubckt;
  p.SetPinCount(200);
  q.SetPinCount(200);
  for (int i = 0; i < 200; ++i) {
    p.SetPin(i, 'a', ("n" + std::to_string(i)).c_str(), nullptr);
    q.SetPin(199 - i, 'a', ("N" + std::to_string(i)).c_str(), nullptr);
  }
  EXPECT_EQ(p.ComparePins(q), 1);
  q.pins[0].name = "n1";  // "n1" twice, "n199" missing
  EXPECT_EQ(p.ComparePins(q), 0);
}

TEST_F(ComponentLibraryTest, ClassifyPinSets) {
  struct Case {
    std::vector<const char*> names;
    int expected;
  };
  const Case cases[] = {{{"In"}, 1},
                        {{"vee", "IN", "Vcc"}, 2},
                        {{"Out", "In", "En"}, 3},
                        {{"In", "En", "Out", "Vcc", "Vee"}, 4},
                        {{"In", "In", "Vcc"}, 0},
                        {{"A", "B"}, 0}};
  for (const Case& c : cases) {
    ComponentDef def;
    def.type = kRowSubckt;
    def.flags = kMaskPinSetClass;
    def.SetPinCount(static_cast<int>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i)
      def.SetPin(static_cast<int>(i), 'a', c.names[i], nullptr);
    EXPECT_EQ(def.ClassifyPinSet(), c.expected) << c.names[0];
    def.flags = 0;
    EXPECT_EQ(def.ClassifyPinSet(), 0);
  }
}

TEST_F(ComponentLibraryTest, ShapeNamesAndClearing) {
  ComponentShape autoMacro{kAutoMacroShapeName, {}}, shape{"Res", {}};
  ComponentDef def;
  def.SetShape(&autoMacro);
  EXPECT_EQ(def.shapeName, "AutoMacro");
  def.SetShape(&shape);
  def.aliases = {{"Euro", &shape, "Res"}, {"US", nullptr, "ResUS"}};
  EXPECT_EQ(def.GetShapeList(), "Res,Res,ResUS");
  def.DeleteAlias(5);
  def.DeleteAlias(0);
  ASSERT_EQ(def.aliases.size(), 1u);
  EXPECT_EQ(def.aliases[0].group, "US");
  def.group = 4;
  def.used = 2;
  def.Clear();
  EXPECT_EQ(def.group, -1);
  EXPECT_EQ(def.used, 0);
  EXPECT_TRUE(def.aliases.empty());
  EXPECT_EQ(def.shape, nullptr);
}

TEST_F(ComponentLibraryTest, AutoMacroBlock) {
  auto doc = NewCircuit();
  ComponentDef def;
  def.type = kRowMacro;
  def.autoRect = {0, 0, 6, 4};
  def.SetPinCount(2);
  def.pins[0].x = -1;
  def.pins[0].y = 1;
  def.pins[1].x = 7;
  def.pins[1].y = 3;
  ComponentItem* part = doc->circuit.NewComponent();
  part->definition = &def;
  CreateAutoMacroPins(part);
  ASSERT_NE(part->autoMacroPins, nullptr);
  const AutoMacroPinBlock* block = part->autoMacroPins;
  EXPECT_EQ(block->pinCount, 2);
  EXPECT_EQ(block->frame.right, 48);
  EXPECT_EQ(block->frame.bottom, 32);
  EXPECT_EQ(block->bounds.left, -8);
  EXPECT_EQ(block->bounds.top, 0);
  EXPECT_EQ(block->bounds.right, 56);
  EXPECT_EQ(block->bounds.bottom, 32);

  GridPoint start{}, end{};
  ASSERT_TRUE(GetAutoMacroPinLead(block, 0, &start, &end));
  EXPECT_EQ(start.x, -8);
  EXPECT_EQ(end.x, 0);
  EXPECT_EQ(end.y, 8);
  ASSERT_TRUE(GetAutoMacroPinLead(block, 1, &start, &end));
  EXPECT_EQ(end.x, 48);
  EXPECT_EQ(end.y, 24);
  EXPECT_FALSE(GetAutoMacroPinLead(block, 2, &start, &end));
  // A pin inside the box has a lead of length 0; one left of and below it
  // joins the bottom-left corner.
  part->autoMacroPins->pins[0] = {nullptr, 2, 2, 0, 0};
  GetAutoMacroPinLead(block, 0, &start, &end);
  EXPECT_EQ(start.x, end.x);
  EXPECT_EQ(start.y, end.y);
  part->autoMacroPins->pins[0] = {nullptr, -2, 9, 0, 0};
  GetAutoMacroPinLead(block, 0, &start, &end);
  EXPECT_EQ(end.x, 0);
  EXPECT_EQ(end.y, 32);

  // A quarter turn gives a normalised box in page coordinates.
  part->x = 100;
  part->y = 200;
  part->rotation = 1;
  Rect r = GetAutoMacroRect(part);
  EXPECT_EQ(r.left, 100 - 32);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom, 248);

  // Room for one pin even with none.
  AutoMacroPinBlock* empty = AllocAutoMacroPins(part, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->pinCount, 0);
  EXPECT_NE(empty->pins, nullptr);
}

TEST(EqualNoCaseTest, WholeTextsCompareWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (const Case& c : {Case{"R1", "r1", true}, Case{"R1", "R10", false}, Case{"R10", "R1", false},
                        Case{"", "", true}, Case{nullptr, "", true}, Case{"", nullptr, true},
                        Case{nullptr, "R", false}, Case{"RLoad", "RLOAD", true}, Case{"RL", "RX", false}}) {
    EXPECT_EQ(EqualNoCase(c.a, c.b), c.equal) << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
  }
}

}  // namespace
}  // namespace orvx
