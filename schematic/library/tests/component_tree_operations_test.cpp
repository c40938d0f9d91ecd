// Drops in the component editor's tree and the sort command, shown through
// the libraries they leave behind.
#include "schematic/library/component_tree_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

const char kFirst[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=6\n"
    "[group]\nName=\"A\"\n[compdef]\nName=a1\nDefinition=Resistor\n[group]\nEnd=\"A\"\n"
    "[group]\nName=\"B\"\n[compdef]\nName=b1\nDefinition=Resistor\n"
    "[group]\nName=\"B1\"\n[compdef]\nName=bb\nDefinition=Capacitor\n[group]\nEnd=\"B1\"\n"
    "[group]\nEnd=\"B\"\n"
    "[group]\nName=\"C\"\n[compdef]\nName=c1\nDefinition=Resistor\n[group]\nEnd=\"C\"\n"
    "[group]\nName=\"D\"\n[compdef]\nName=d1\nDefinition=Resistor\n[group]\nEnd=\"D\"\n"
    "[compdef]\nName=top\nDefinition=Resistor\n";

const char kSecond[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=1\n"
    "[group]\nName=\"X\"\n[compdef]\nName=x1\nDefinition=Inductor\n[group]\nEnd=\"X\"\n";

void PrintGroup(const ComponentLibrary& library, const ComponentGroup& group, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth), ' ') + "[" + group.text + "]";
  for (const auto& def : library.definitions)
    if (static_cast<std::int16_t>(def->group) == group.id) out += " " + def->name;
  out += "\n";
  for (const auto& child : group.children) PrintGroup(library, *child, depth + 1, out);
}

// Every library: groups indented, each with its definitions in list order.
std::string PrintAll() {
  std::string out;
  for (int i = 0; i < ComponentLibraryCount(); ++i) {
    ComponentLibrary* library = GetComponentLibrary(i);
    PrintGroup(*library, library->root, 0, out);
  }
  return out;
}

class TreeOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    first_ = Load("first.cmp", kFirst);
    second_ = Load("second.cmp", kSecond);
  }
  void TearDown() override {
    FreeComponentEditorGlobals();
    RemoveAllLibraries();
    SetSortDialogRunner(nullptr);
    SortSettings() = CompSortSettings();
  }
  ComponentLibrary* Load(const char* name, const char* text) {
    ComponentLibrary* library =
        GetComponentLibrary(AddComponentLibrary(dir_.Write(name, testing::Crlf(text)).c_str()));
    EXPECT_EQ(LoadComponentLibrary(*library, library->header.fileName, false, nullptr, true), 0);
    library->root.text = name;
    library->header.writable = 1;
    library->header.changed = 0;
    return library;
  }
  ComponentGroup* G(ComponentLibrary* library, const char* name) { return library->root.FindByName(name); }
  static TreeItemRef Item(ComponentGroup* group) { return {group, nullptr}; }
  static TreeItemRef Item(const char* name) { return {nullptr, FindComponentDef(name)}; }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
  ComponentLibrary* first_ = nullptr;
  ComponentLibrary* second_ = nullptr;
};

const char kStart[] =
    "[first.cmp] top\n [A] a1\n [B] b1\n  [B1] bb\n [C] c1\n [D] d1\n[second.cmp]\n [X] x1\n";

TEST_F(TreeOperationsTest, GroupsMoveBesideOrIntoTargetsOfTheirLibrary) {
  ASSERT_EQ(PrintAll(), kStart);
  struct Case {
    const char* dragged;
    const char* target;
    bool into;
    bool changed;
    const char* first;  // the first library afterwards
  } cases[] = {
      // Downward a group lands after its target, upward before it.
      {"B", "D", false, true, "[first.cmp] top\n [A] a1\n [C] c1\n [D] d1\n [B] b1\n  [B1] bb\n"},
      {"D", "B", false, true, "[first.cmp] top\n [A] a1\n [D] d1\n [B] b1\n  [B1] bb\n [C] c1\n"},
      {"C", "B", true, true, "[first.cmp] top\n [A] a1\n [B] b1\n  [C] c1\n  [B1] bb\n [D] d1\n"},
      {"B1", "A", false, true, "[first.cmp] top\n [B1] bb\n [A] a1\n [B] b1\n [C] c1\n [D] d1\n"},
      // Never into its own subtree.
      {"B", "B1", true, false, nullptr},
      {"B", "B1", false, false, nullptr},
      {"C", "C", false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
    TearDown();
    SetUp();
    ComponentEditorData editor;
    ComponentGroup* dragged = G(first_, c.dragged);
    EXPECT_EQ(MoveOrCopyTreeItem(editor, Item(dragged), Item(G(first_, c.target)), false, c.into), c.changed);
    const std::string all = PrintAll();
    if (!c.changed) {
      EXPECT_EQ(all, kStart);
      EXPECT_EQ(first_->header.changed, 0);
      continue;
    }
    EXPECT_EQ(all.substr(0, all.find("[second")), c.first);
    // The node itself moved: the selection is the same group, id kept.
    EXPECT_EQ(editor.currentGroup, dragged);
    EXPECT_EQ(first_->header.changed, 1);
  }
}

TEST_F(TreeOperationsTest, GroupsNeverGoBelowTheDeepestLevel) {
  // D, then eleven groups below it: the last one at level 12.
  std::vector<ComponentGroup*> chain{G(first_, "D")};
  for (int i = 0; i < 11; ++i) chain.push_back(AddChildGroup(chain.back(), true, -1, 0));
  ASSERT_EQ(chain.back()->depth, 12);
  ComponentEditorData editor;
  // B with B1 would put B1 at level 13; C alone fits at level 12.
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item(G(first_, "B")), Item(chain[10]), false, true));
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item(G(first_, "B")), Item(chain[10]), true, true));
  EXPECT_FALSE(editor.closed);
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item(G(first_, "C")), Item(chain[10]), false, true));
  EXPECT_EQ(editor.currentGroup->depth, 12);
  // Nothing goes into a group at the deepest level: the editor gives up.
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item(G(first_, "A")), Item(chain[11]), false, true));
  EXPECT_TRUE(editor.closed);
}

TEST_F(TreeOperationsTest, ComponentsMoveAndCopyByTheTargetsRules) {
  ComponentEditorData editor;
  // Beside a definition: right before it, in its group.
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item("a1"), Item("d1"), false, false));
  EXPECT_EQ(editor.currentComp, FindComponentDef("a1"));
  // Into a group of another library: copied there, the source freed.
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item("c1"), Item(G(second_, "X")), false, true));
  // A copy beside a group goes to the group's parent, at the front.
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item("bb"), Item(G(first_, "B1")), true, false));
  EXPECT_EQ(PrintAll(),
            "[first.cmp] top\n [A]\n [B] bb b1\n  [B1] bb\n [C]\n [D] a1 d1\n[second.cmp]\n [X] c1 x1\n");
  EXPECT_EQ(second_->header.changed, 1);

  // Refused: onto a root, beside a top-level group, onto itself.
  const std::string before = PrintAll();
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item("top"), Item(&second_->root), false, true));
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item("top"), Item(G(first_, "A")), false, false));
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item("d1"), Item("d1"), false, false));
  EXPECT_EQ(PrintAll(), before);
}

TEST_F(TreeOperationsTest, ReadOnlyLibrariesAreCopiedFromAndNeverChanged) {
  ComponentEditorData editor;
  editor.currentComp = FindComponentDef("x1");
  editor.PushUndo();
  ASSERT_EQ(editor.UndoSnapshotCount(), 1);
  second_->header.writable = 0;
  // From a read-only library a drop copies even without Ctrl.
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item("x1"), Item(G(first_, "A")), false, true));
  EXPECT_EQ(editor.UndoSnapshotCount(), 0);  // every drop drops the snapshots
  EXPECT_EQ(PrintAll(), std::string(kStart).replace(std::string(kStart).find("[A] a1"), 6, "[A] x1 a1"));
  // Into it nothing goes, not even onto its root.
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item("a1"), Item(G(second_, "X")), false, true));
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item(G(first_, "A")), Item(&second_->root), false, true));
  EXPECT_EQ(second_->Count(), 1);
  // Read-only libraries may still change their places.
  first_->header.writable = 0;
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item(&second_->root), Item(&first_->root), false, false));
  EXPECT_EQ(GetComponentLibrary(0), second_);
  EXPECT_EQ(editor.currentGroup, &second_->root);
}

TEST_F(TreeOperationsTest, GroupCopiesGetFreshIdsAndCopiesOfTheirDefinitions) {
  ComponentEditorData editor;
  ComponentGroup* b = G(first_, "B");
  const int count = first_->Count();
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item(b), Item(G(second_, "X")), true, true));
  ComponentGroup* copy = editor.currentGroup;
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->parent, G(second_, "X"));
  EXPECT_NE(copy->id, G(second_, "X")->id);
  EXPECT_NE(copy->children[0]->id, copy->id);
  EXPECT_EQ(copy->children[0]->depth, 3);
  EXPECT_EQ(first_->Count(), count);
  EXPECT_EQ(PrintAll().substr(PrintAll().find("[second")), "[second.cmp]\n [X] x1\n  [B] b1\n   [B1] bb\n");

  // A move to another library takes the group and its definitions along.
  EXPECT_TRUE(MoveOrCopyTreeItem(editor, Item(G(first_, "C")), Item(&second_->root), false, false));
  EXPECT_EQ(G(first_, "C"), nullptr);
  EXPECT_EQ(FindLibraryOfComponent(FindComponentDef("c1")), second_);
  EXPECT_EQ(editor.currentGroup->parent, &second_->root);
  // A library root cannot be copied.
  EXPECT_FALSE(MoveOrCopyTreeItem(editor, Item(&first_->root), Item(&second_->root), true, true));
}

TEST_F(TreeOperationsTest, SortGathersScatteredDefinitionsBehindTheFirst) {
  ComponentGroup* a = G(first_, "A");
  // a1 and two more of group A scattered through the list, then R10 and R2.
  for (const char* name : {"R10", "R2"}) {
    ComponentDef* def = first_->AddDef();
    def->name = name;
    def->group = a->id;
  }
  ComponentEditorData editor;
  editor.currentGroup = a;
  editor.PushUndo();
  bool dialogRan = false;
  static bool* ran = nullptr;
  ran = &dialogRan;
  SetSortDialogRunner([](CompSortSettings& settings) {
    *ran = true;
    EXPECT_EQ(settings.order, kSortNatural);  // the defaults
    EXPECT_EQ(settings.scope, kSortSubgroups);
    return true;
  });
  EXPECT_TRUE(SortComponents(editor, nullptr));
  EXPECT_TRUE(dialogRan);
  std::string names;
  for (const auto& def : first_->definitions) names += def->name + " ";
  // Natural order puts R2 before R10; the others keep their order.
  EXPECT_EQ(names, "a1 R2 R10 b1 bb c1 d1 top ");
  EXPECT_EQ(first_->header.changed, 1);

  SortSettings().order = kSortIgnoreCase;
  SetSortDialogRunner(nullptr);
  editor.currentGroup = &first_->root;
  // Groups sort too; the root's own definitions are sorted with all others.
  G(first_, "A")->text = "Z";
  EXPECT_TRUE(SortComponents(editor, nullptr));
  names.clear();
  for (const auto& def : first_->definitions) names += def->name + " ";
  EXPECT_EQ(names, "a1 b1 bb c1 d1 R10 R2 top ");
  EXPECT_EQ(first_->root.children[0]->text, "B");
  EXPECT_EQ(first_->root.children[3]->text, "Z");

  // Cancel sorts nothing.
  SetSortDialogRunner([](CompSortSettings&) { return false; });
  EXPECT_FALSE(SortComponents(editor, nullptr));
}

}  // namespace
}  // namespace orvx
