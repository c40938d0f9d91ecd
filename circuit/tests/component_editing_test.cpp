// Group trees, name indexes, definition edits and the re-binding of placed
// parts, as the component editor drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "circuit/attributes.h"
#include "circuit/auto_macro_pins.h"
#include "circuit/component_library.h"
#include "circuit/component_rebind.h"
#include "circuit/tests/circuit_fixture.h"
#include "core/lists/doc_list.h"
#include "core/mem/mem.h"

namespace orvx {
namespace {

class ComponentEditingTest : public testing_support::CircuitTest {
 protected:
  void TearDown() override {
    RemoveAllLibraries();
    CircuitTest::TearDown();
  }

  ComponentLibrary* Library(const char* file) { return GetComponentLibrary(AddComponentLibrary(file)); }

  static ComponentGroup* Child(ComponentGroup* parent, const char* name, int id) {
    ComponentGroup* g = AddChildGroup(parent, false, -1, id);
    g->text = name;
    return g;
  }

  static ComponentDef* Def(ComponentLibrary* library, const char* name, int group, int type = 2) {
    ComponentDef* def = library->AddDef();
    def->name = name;
    def->group = group;
    def->type = type;
    return def;
  }
};

TEST_F(ComponentEditingTest, NewGroupsTakeTheSmallestFreeIdAndStopAtDepthTwelve) {
  ComponentLibrary* lib = Library("ids.cmp");
  ComponentGroup* first = AddChildGroup(&lib->root, true, -1, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(first->text, "New Group");
  Child(&lib->root, "Two", 2);
  Child(first, "Four", 4);
  EXPECT_EQ(AddChildGroup(&lib->root, true, -1, 0)->id, 3);
  EXPECT_EQ(AddChildGroup(&lib->root, true, -1, 0)->id, 5);

  ComponentGroup* g = &lib->root;
  for (int depth = 1; depth < kMaxGroupDepth; ++depth) g = AddChildGroup(g, true, -1, 0);
  ASSERT_EQ(g->depth, kMaxGroupDepth - 1);
  ComponentGroup* deepest = AddChildGroup(g, true, -1, 0);
  ASSERT_NE(deepest, nullptr);
  EXPECT_EQ(AddChildGroup(deepest, true, -1, 0), nullptr);
}

TEST_F(ComponentEditingTest, RemovingTheMiddleGroupKeepsTheOthersLinked) {
  ComponentLibrary* lib = Library("links.cmp");
  ComponentGroup* a = Child(&lib->root, "A", 1);
  ComponentGroup* b = Child(&lib->root, "B", 2);
  ComponentGroup* c = Child(&lib->root, "C", 3);
  ComponentGroup* a1 = Child(a, "A1", 4);
  ComponentGroup* c1 = Child(c, "C1", 5);
  Child(b, "B1", 6);
  Def(lib, "inB", 2);
  Def(lib, "inB1", 6);
  Def(lib, "inC", 3);
  lib->RemoveGroup(b);
  ASSERT_EQ(lib->root.ChildCount(), 2);
  EXPECT_EQ(lib->root.children[0].get(), a);
  EXPECT_EQ(lib->root.children[1].get(), c);
  EXPECT_EQ(a1->parent, a);
  EXPECT_EQ(c1->parent, c);
  EXPECT_EQ(c->parent, &lib->root);
  ASSERT_EQ(lib->Count(), 1);
  EXPECT_EQ(lib->definitions[0]->name, "inC");
  EXPECT_EQ(lib->root.FindById(6), nullptr);
}

TEST_F(ComponentEditingTest, GroupPathsFollowNamesIgnoringCase) {
  ComponentLibrary* lib = Library("paths.cmp");
  ComponentGroup* analog = Child(&lib->root, "Analog", 1);
  ComponentGroup* filters = Child(analog, "Filters", 2);
  EXPECT_EQ(GetGroupPath(filters), "Analog\nFilters");
  EXPECT_EQ(GetGroupFolderPath(filters), "Analog\\Filters");
  EXPECT_EQ(GetGroupPath(&lib->root), "");

  std::string path = "ANALOG\nMissing";
  EXPECT_EQ(FindGroupPath(&lib->root, path), analog);
  EXPECT_EQ(path, "Missing");
  path = "analog\nfilters";
  EXPECT_EQ(FindGroupPath(&lib->root, path), filters);
  EXPECT_EQ(path, "");

  EXPECT_EQ(FindOrCreateGroupPath(&lib->root, ""), nullptr);
  ComponentGroup* made = FindOrCreateGroupPath(&lib->root, "Analog\nAmps\nOp");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GetGroupPath(made), "Analog\nAmps\nOp");
  EXPECT_EQ(analog->ChildCount(), 2);
  EXPECT_EQ(lib->root.FindByName("amps"), made->parent);
  EXPECT_EQ(FindOrCreateGroupByName(&lib->root, "op"), made);
}

TEST_F(ComponentEditingTest, CountsMarksAndUse) {
  ComponentLibrary* lib = Library("counts.cmp");
  ComponentGroup* a = Child(&lib->root, "A", 1);
  ComponentGroup* a1 = Child(a, "A1", 2);
  Def(lib, "x", 1);
  Def(lib, "y", 2);
  Def(lib, "z", 2);
  Def(lib, "short", 2, 14);
  Def(lib, "lost", 9);
  Def(lib, "top", -1);
  CountComponentsPerGroup(true);
  EXPECT_EQ(a->componentCount, 1);
  EXPECT_EQ(a1->componentCount, 2);
  EXPECT_EQ(lib->root.componentCount, 1);
  EXPECT_EQ(lib->root.TotalCount(), 4);
  EXPECT_EQ(CountAllComponents(), 6);

  EXPECT_EQ(lib->MarkGroupComponents(a, true), 1);
  EXPECT_EQ(lib->MarkGroupComponents(a, false), 4);
  lib->ClearSortMarks();
  EXPECT_EQ(lib->MarkGroupComponents(a1, true), 3);
  lib->BuildNameIndex(3, true);
  EXPECT_EQ(lib->nameIndex.Size(), 3);

  EXPECT_FALSE(lib->HasUsedComponent(a));
  lib->definitions[1]->flags |= kMaskUsedInCircuit;
  EXPECT_TRUE(lib->HasUsedComponent(a));
  EXPECT_FALSE(lib->HasUsedComponent(Child(&lib->root, "B", 3)));
  EXPECT_EQ(lib->GroupOf(lib->definitions[1].get()), a1);
}

TEST_F(ComponentEditingTest, NameIndexOrderAndFirstLetters) {
  ComponentLibrary* lib = Library("index.cmp");
  for (const char* name : {"b", "A", "a2"}) Def(lib, name, -1);
  lib->BuildNameIndex(-1, true);
  std::vector<std::string> order;
  for (const ComponentDef* def : lib->nameIndex.Entries()) order.push_back(def->name);
  EXPECT_EQ(order, (std::vector<std::string>{"A", "a2", "b"}));
  EXPECT_EQ(lib->SearchIndex("A2"), lib->definitions[2].get());
  EXPECT_EQ(lib->SearchIndex("B"), lib->definitions[0].get());

  // Without ignoring case the order is natural: R2 before R10.
  ComponentLibrary* natural = Library("natural.cmp");
  for (const char* name : {"R10", "R2", "R1"}) Def(natural, name, -1);
  natural->BuildNameIndex(-1, false);
  order.clear();
  for (const ComponentDef* def : natural->nameIndex.Entries()) order.push_back(def->name);
  EXPECT_EQ(order, (std::vector<std::string>{"R1", "R2", "R10"}));
}

TEST_F(ComponentEditingTest, CopiesAndPastesAreIndependent) {
  ComponentShape automacro{kAutoMacroShapeName, {}};
  ComponentDef source;
  source.name = "ElevenChars";
  source.type = kRowMacro;
  source.group = 4;
  source.flags = kMaskUsedInCircuit | 0x10;
  source.memo = "memo";
  source.SetPinCount(1);
  source.SetPin(0, 'd', "I", "Ab");
  EXPECT_EQ(source.pins[0].kind, 'D');
  EXPECT_EQ(source.PinTextLength(0), 5);

  ComponentLibrary* lib = Library("copy.cmp");
  ComponentDef* copy = lib->AddCopy(source);
  EXPECT_EQ(copy->flags, 0x10u);
  source.name = "Changed";
  source.pins[0].altName = "Zz";
  EXPECT_EQ(copy->name, "ElevenChars");
  EXPECT_EQ(copy->GetAltPinName(0), std::string("Ab"));

  ComponentDef target;
  target.name = "Keep";
  target.group = 7;
  target.PasteFrom(source);
  EXPECT_EQ(target.name, "Keep");
  EXPECT_EQ(target.group, 7);
  EXPECT_EQ(target.memo, "memo");
  EXPECT_EQ(target.flags & kMaskUsedInCircuit, 0u);

  ComponentDef shapes;
  shapes.aliases = {{"Euro", nullptr, "RE"}, {"Old", nullptr, "RO"}};
  EXPECT_EQ(shapes.GetShapeListText(), "RE,RO");
  shapes.aliases.clear();
  shapes.SetShape(&automacro);
  EXPECT_EQ(shapes.GetShapeListText(), "AutoMacro");
  shapes.aliases = {{"Euro", nullptr, "RE"}};
  shapes.DeleteAlias(1);
  EXPECT_EQ(shapes.aliases.size(), 1u);
}

TEST_F(ComponentEditingTest, PinKindsAndInputCounts) {
  ComponentDef def;
  def.type = 120;  // LOGICEXP
  def.SetPinCount(1);
  def.SetPin(0, 'x', "A", nullptr);
  EXPECT_EQ(def.pins[0].kind, 'i');
  def.type = 122;  // CONSTRAINT
  def.SetPin(0, 'o', "A", nullptr);
  EXPECT_EQ(def.pins[0].kind, 'i');

  // PINDLY with Data1 2, one enable and one reference: inputs 2 + 1 + 1; pin
  // 0 pairs with pin 4.
  ComponentDef pindly;
  pindly.type = 121;
  pindly.SetPinCount(6);
  const char kinds[] = {'i', 'i', 'e', 'r', 'o', 'o'};
  for (int i = 0; i < 6; ++i)
    pindly.SetPin(i, kinds[i], std::string(1, static_cast<char>('A' + i)).c_str(), nullptr);
  EXPECT_EQ(pindly.pins[3].kind, 'r');
  pindly.CountDigitalPinKinds();
  EXPECT_EQ(pindly.data1, 2);
  EXPECT_EQ(pindly.data2, 2);
  EXPECT_EQ(pindly.GetInputPinCount(), 4);
  int in = -1, out = -1;
  pindly.GetPinPair(0, &in, &out);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 4);
  pindly.GetPinPair(5, &in, &out);
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(pindly.CountPinsOfKind('o'), 2);
  EXPECT_EQ(pindly.FindPin("c"), 2);

  struct Case {
    int type, data1, data2, inputs;
  };
  for (const Case& c : {Case{98, 5, 5, 1}, Case{99, 0, 0, 1}, Case{113, 2, 3, 6}, Case{114, 2, 3, 10},
                        Case{118, 0, 0, 3}, Case{119, 0, 0, 3}, Case{125, 9, 9, 1}, Case{127, 0, 0, 7}}) {
    ComponentDef d;
    d.type = c.type;
    d.data1 = c.data1;
    d.data2 = c.data2;
    EXPECT_EQ(d.GetInputPinCount(), c.inputs) << c.type;
  }

  ComponentDef three;
  three.type = kRowMacro;
  three.SetPinCount(3);
  EXPECT_EQ(three.pins[2].y, 4);
  three.SetPinCount(5);
  EXPECT_EQ(three.pins[4].y, 0);
  three.pins[1].name = "second";
  three.DeletePin(0);
  EXPECT_EQ(three.PinCount(), 4);
  EXPECT_EQ(three.pins[0].name, "second");
}

TEST_F(ComponentEditingTest, StandardPinMarkIsDroppedWhenPinsLeaveTheSet) {
  ComponentDef def;
  def.type = kRowSubckt;
  def.flags = 0x10;
  def.SetPinCount(1);
  def.SetPin(0, 'a', "In", nullptr);
  EXPECT_EQ(def.CheckStandardPins(), 0);
  def.SetPin(0, 'a', "Out", nullptr);
  EXPECT_EQ(def.CheckStandardPins(), 1);
  EXPECT_EQ(def.flags & 0x10, 0u);
  EXPECT_EQ(def.CheckStandardPins(), 0);
}

class RebindTest : public ComponentEditingTest {
 protected:
  void SetUp() override {
    doc_ = NewCircuit();
    DocListAdd(&GetOpenDocumentList(), doc_.get());
  }
  void TearDown() override {
    DocListRemove(&GetOpenDocumentList(), doc_.get());
    doc_.reset();
    ComponentEditingTest::TearDown();
  }
  ComponentItem* Place(const ComponentDef* def) {
    ComponentItem* part = doc_->circuit.NewComponent();
    part->definition = def;
    return part;
  }
  testing_support::DocPtr doc_;
};

TEST_F(RebindTest, PartsFindTheirDefinitionsAgainByName) {
  ComponentLibrary* lib = Library("rebind.cmp");
  ComponentDef* kept = Def(lib, "Kept", -1);
  ComponentDef* gone = Def(lib, "Gone", -1);
  ComponentItem* a = Place(kept);
  ComponentItem* b = Place(gone);

  RefreshPlacedComponents(kRebindRememberNames);
  const AttributeNode* note = FindAttribute(a, 46);
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->displayFlags & kAttrTransient);
  EXPECT_STREQ(GetAttributeText(a, 46), "Kept");

  // The library is read again: new records, one name fewer.
  lib->FreeContents();
  ComponentDef* reread = Def(lib, "KEPT", -1);
  reread->SetPinCount(2);
  RefreshPlacedComponents(kRebindLookUpNames);
  EXPECT_EQ(a->definition, reread);
  EXPECT_EQ(a->nodeCount, 2);
  EXPECT_EQ(b->definition, &BuiltinComponentDef());
  EXPECT_EQ(BuiltinComponentDef().name, "Component Not Found");

  RefreshPlacedComponents(kRebindDropNames);
  EXPECT_EQ(FindAttribute(a, 46), nullptr);
  EXPECT_EQ(FindAttribute(b, 46), nullptr);
}

TEST_F(RebindTest, AutoMacroPartsKeepTheirBoxAndPinPlaces) {
  ComponentShape automacro{kAutoMacroShapeName, {}};
  ComponentLibrary* lib = Library("macro.cmp");
  ComponentDef* def = Def(lib, "Box", -1, kRowMacro);
  def->SetShape(&automacro);
  def->autoRect = {0, 0, 4, 4};
  def->SetPinCount(4);
  ComponentItem* part = Place(def);
  CreateAutoMacroPins(part);
  ASSERT_NE(part->autoMacroPins, nullptr);
  part->autoMacroPins->frame = {0, 0, 80, 96};
  for (int i = 0; i < 4; ++i) part->autoMacroPins->pins[i].x1 = 20 + i;

  RebindComponentItem(part, kRebindRememberNames);
  def->SetPinCount(6);
  RebindComponentItem(part, kRebindLookUpNames);
  const AutoMacroPinBlock* block = part->autoMacroPins;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->pinCount, 6);
  EXPECT_EQ(block->frame.right, 80);
  EXPECT_EQ(block->frame.bottom, 96);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(block->pins[i].x1, 20 + i);
  EXPECT_GE(block->bounds.right, 8 * 23);

  // A definition that no longer uses the auto-macro shape drops the block.
  def->shape = nullptr;
  RebindComponentItem(part, kRebindLookUpNames);
  EXPECT_EQ(part->autoMacroPins, nullptr);
}

}  // namespace
}  // namespace orvx
