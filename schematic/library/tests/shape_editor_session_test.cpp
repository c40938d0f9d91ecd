// The shape editor's commands without its window: library files, groups
// and shapes, the tree texts and the close that saves, reads back or drops
// each changed library.
#include "schematic/library/shape_editor_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "circuit/component_group.h"
#include "core/folders/folders.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_tree_operations.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/shape_library_list.h"
#include "shell/prefs/preference_options.h"

namespace orvx {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ShapeEditorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetQuestions(&answers_);
    Services::SetReportHost(&host_);
    Services::SetStrings(&strings_);
    for (int id : {kMsgShapeNameUsed, kMsgDeleteShape, kMsgShapeNameReserved, kMsgShapeReferenced,
                   kMsgCloseShapeLibrary, kMsgGroupShapeReferenced, kMsgDeleteShapeGroup})
      strings_.texts[id] = std::to_string(id) + " %s";
    InstallShapeLibraryFiles();
  }
  void TearDown() override {
    ShapeLibraries().Clear();
    RemoveAllLibraries();
    SetShapeLibraryFiles(nullptr);
  }
  // A saved library a.shp with shapes Res and Cap (group "Passive") and Amp.
  ShapeLibrary* Fixture(const std::string& name = "a.shp") {
    const std::string path = dir_.Path(name);
    const int index = AddShapeLibrary(ShapeLibraries(), path.c_str());
    ShapeLibrary* library = ShapeLibraries().At(index);
    library->header.writable = 1;
    ComponentGroup* passive = AddChildGroup(&library->rootGroup, true, -1, 0);
    passive->text = "Passive";
    for (const char* shape : {"Res", "Cap"}) {
      ShapeDef* def = library->AddShape(shape);
      def->groupId = passive->id;
      AddShapeObject(*def, kKindRectangle)->rect = {0, 0, 16, 8};
    }
    AddShapeObject(*library->AddShape("Amp"), kKindLine)->rect = {0, 0, 24, 0};
    library->BuildNameIndex();
    EXPECT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    return library;
  }
  std::string Asked() const { return answers_.asked.empty() ? std::string() : answers_.asked.back(); }
  // The text of the last message box ("caption|text|style").
  std::string Reported() const {
    if (host_.systemBoxes.empty()) return {};
    const std::string& box = host_.systemBoxes.back();
    const std::size_t bar = box.find('|');
    std::string text = box.substr(bar + 1, box.rfind('|') - bar - 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::FixedAnswers answers_;
  doubles::RecordingReportHost host_;
  doubles::MapStrings strings_;
  testing::ScratchFolder dir_;
};

TEST_F(ShapeEditorSessionTest, OpensOnThePresetShapeAndNamesTheTree) {
  ShapeLibrary* library = Fixture();
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("cap");
  ASSERT_NE(model.currentShape, nullptr);
  EXPECT_EQ(model.currentShape->name, "Cap");
  EXPECT_EQ(library->header.changed, 0);
  EXPECT_EQ(library->header.secondFileName, library->Path());
  // Counts include the groups below; no component uses these shapes.
  EXPECT_EQ(model.GroupText(library->rootGroup), library->Path() + " (3)");
  EXPECT_EQ(model.GroupText(*library->rootGroup.children[0]), "Passive (2)");
  EXPECT_EQ(model.ShapeText(*model.currentShape), "Cap (not used)");
  library->header.writable = 0;
  EXPECT_EQ(model.GroupText(library->rootGroup), library->Path() + " (3) (Read Only)");
  // Find: wildcards, case ignored, every library in list order.
  EXPECT_EQ(model.FindShapes("?A*"), (std::vector<ShapeDef*>{library->shapes[1].get()}));
  EXPECT_EQ(model.FindShapes("a").size(), 1u);
  EXPECT_EQ(model.FindShapes("*").size(), 3u);
  // Title blocks are never "not used"; an unknown preset takes the first shape.
  ShapeEditorModel blocks(true, ShapeLibraries());
  blocks.Prepare("Nothing");
  EXPECT_EQ(blocks.currentShape, library->shapes[0].get());
  EXPECT_EQ(blocks.ShapeText(*blocks.currentShape), "Res");
}

TEST_F(ShapeEditorSessionTest, NewShapeNamesGroupsAndCopies) {
  ShapeLibrary* library = Fixture();
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("Cap");
  // A new shape goes into the selection's group; an empty name is "New".
  ShapeDef* added = model.NewShape("");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, "New");
  EXPECT_EQ(added->groupId, library->rootGroup.children[0]->id);
  EXPECT_EQ(model.NewShape("new")->name, "new_1");
  // The built-in name is refused.
  EXPECT_EQ(model.NewShape("automacro"), nullptr);
  EXPECT_EQ(Reported(), "13384 automacro");
  // Copy: "%s_%d" after the source, in its group.
  model.Select(library->shapes[1].get());
  ShapeDef* copy = model.CopyShape();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Cap_1");
  EXPECT_EQ(library->shapes[2].get(), copy);
  EXPECT_EQ(copy->ObjectCount(), 1);
  EXPECT_EQ(model.CopyShape()->name, "Cap_1_1");
  // Groups nest to the depth limit only ("Passive" is at depth 1).
  ComponentGroup* group = nullptr;
  for (int depth = 2; depth <= kMaxGroupDepth; ++depth) group = model.NewGroup("G" + std::to_string(depth));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->depth, kMaxGroupDepth);
  EXPECT_EQ(model.NewGroup("too deep"), nullptr);
  EXPECT_EQ(model.NewGroup(""), nullptr);
  // A read-only library takes nothing.
  library->header.writable = 0;
  model.Select(library->shapes[0].get());
  EXPECT_EQ(model.NewShape("X"), nullptr);
  EXPECT_EQ(model.CopyShape(), nullptr);
  EXPECT_EQ(model.CommitName("Y"), "Res");
  EXPECT_FALSE(model.DeleteSelection());
}

TEST_F(ShapeEditorSessionTest, RenameRules) {
  ShapeLibrary* library = Fixture();
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("Res");
  EXPECT_EQ(model.CommitName(""), "Res");
  EXPECT_EQ(model.CommitName("cap"), "Res");  // another shape's name, case ignored
  EXPECT_EQ(Reported(), "13381 cap");
  EXPECT_EQ(library->header.changed, 0);
  EXPECT_EQ(model.CommitName("RES"), "RES");  // its own name in other case
  EXPECT_EQ(model.CommitName("Resistor"), "Resistor");
  EXPECT_EQ(FindShapeDefInLibrary(*library, "Resistor"), model.currentShape);
  EXPECT_TRUE(model.shapeChanged);
  EXPECT_EQ(library->header.changed, 1);
  // A root's text is a file name: another library's path is refused.
  ShapeLibrary* other = Fixture("b.shp");
  model.SelectGroup(&library->rootGroup);
  EXPECT_EQ(model.CommitName(other->Path()), library->Path());
  EXPECT_EQ(model.CommitName(dir_.Path("c")), dir_.Path("c.shp"));
  EXPECT_EQ(library->Path(), dir_.Path("c.shp"));
}

TEST_F(ShapeEditorSessionTest, DeleteRefusesReferencedShapesAndAsks) {
  ShapeLibrary* library = Fixture();
  ShapeDef* res = library->shapes[0].get();
  ShapeObject* root = AddShapeObject(*library->shapes[2], kKindRoot);
  root->rootShape = res;
  root->rootName = "Res";
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("Res");
  EXPECT_FALSE(model.DeleteSelection());
  EXPECT_EQ(Reported(), "13385 Res");
  EXPECT_EQ(library->Count(), 3);
  // The group holding it is refused too.
  model.SelectGroup(library->rootGroup.children[0].get());
  EXPECT_FALSE(model.DeleteSelection());
  EXPECT_EQ(Reported(), "13392 Passive");
  EXPECT_EQ(library->rootGroup.ChildCount(), 1);
  // Cap: asked, Cancel keeps it; OK deletes and selects its neighbour.
  model.Select(library->shapes[1].get());
  answers_.answer = 2;
  EXPECT_FALSE(model.DeleteSelection());
  EXPECT_EQ(Asked(), "13383 Cap");
  answers_.answer = 1;
  EXPECT_TRUE(model.DeleteSelection());
  EXPECT_EQ(library->Count(), 2);
  EXPECT_EQ(model.currentShape, res);
  // Without the Root the group goes after Yes, with its shape.
  library->shapes[1]->objects.clear();
  model.SelectGroup(library->rootGroup.children[0].get());
  answers_.answer = 6;
  EXPECT_TRUE(model.DeleteSelection());
  EXPECT_EQ(library->Count(), 1);
  EXPECT_EQ(library->rootGroup.ChildCount(), 0);
  EXPECT_EQ(model.currentGroup, &library->rootGroup);
  // The only library's root stays.
  EXPECT_FALSE(model.DeleteSelection());
  EXPECT_EQ(ShapeLibraries().Count(), 1);
}

TEST_F(ShapeEditorSessionTest, LibraryFiles) {
  ShapeLibrary* library = Fixture();
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  // New on a loaded path takes the next free "New<n>" of the program folder.
  ShapeLibrary* fresh = model.NewLibrary(library->Path());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Path(), ProgramFolderPath("New1.shp"));
  EXPECT_EQ(model.currentGroup->text, "New Group");
  EXPECT_EQ(fresh->header.changed, 1);
  // Load of a missing file reports and leaves nothing behind.
  EXPECT_EQ(model.LoadLibrary(dir_.Path("missing.shp")), nullptr);
  EXPECT_EQ(ShapeLibraries().Count(), 2);
  // Save As onto another library's path is ignored; onto a new one it writes.
  model.Select(library->shapes[0].get());
  EXPECT_FALSE(model.SaveLibraryAs(fresh->Path()));
  EXPECT_FALSE(model.SaveLibraryAs(""));
  EXPECT_TRUE(model.SaveLibraryAs(dir_.Path("renamed")));
  EXPECT_EQ(library->Path(), dir_.Path("renamed.shp"));
  EXPECT_NE(FileText(dir_.Path("renamed.shp")).find("Amp"), std::string::npos);
  // Revert asks while the confirmation is on, then reads the file.
  Preferences().warnings[kWarnRevert] = 1;
  library->shapes[0]->name = "Changed";
  answers_.answer = 7;
  EXPECT_FALSE(model.RevertLibrary());
  EXPECT_EQ(library->shapes[0]->name, "Changed");
  answers_.answer = 6;
  model.Select(library->shapes[0].get());
  EXPECT_TRUE(model.RevertLibrary());
  EXPECT_EQ(library->shapes[0]->name, "Res");
  EXPECT_EQ(model.currentGroup, &library->rootGroup);
  // Close asks and removes; never the last library.
  answers_.answer = 1;
  EXPECT_TRUE(model.CloseLibrary());
  EXPECT_EQ(ShapeLibraries().Count(), 1);
  model.SelectGroup(&ShapeLibraries().At(0)->rootGroup);
  EXPECT_FALSE(model.CloseLibrary());
}

TEST_F(ShapeEditorSessionTest, SortGathersTheGroupsShapesInEitherOrder) {
  const std::string path = dir_.Path("s.shp");
  ShapeLibrary* library = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), path.c_str()));
  library->header.writable = 1;
  for (const char* name : {"B1", "Other", "a2", "A10"}) library->AddShape(name);
  ComponentGroup* z = AddChildGroup(&library->rootGroup, true, -1, 0);
  z->text = "z";
  ComponentGroup* y = AddChildGroup(&library->rootGroup, true, -1, 0);
  y->text = "y";
  library->shapes[1]->groupId = z->id;  // "Other" is not in the root group itself
  // The first in name order keeps its place; the others gather behind it.
  ShapeEditorModel model(false, ShapeLibraries());
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& shape : library->shapes) out.push_back(shape->name);
    return out;
  };
  const struct {
    int order;
    std::vector<std::string> expected;
  } cases[] = {{kSortIgnoreCase, {"Other", "A10", "a2", "B1"}}, {kSortNatural, {"Other", "a2", "A10", "B1"}}};
  for (const auto& c : cases) {
    SortSettings() = CompSortSettings{c.order, kSortThisGroup, true, false};
    model.SelectGroup(&library->rootGroup);
    EXPECT_TRUE(model.Sort());
    EXPECT_EQ(names(), c.expected) << c.order;
  }
  // With the subgroups the groups are sorted too.
  SortSettings() = CompSortSettings{kSortNatural, kSortSubgroups, false, true};
  EXPECT_TRUE(model.Sort());
  EXPECT_EQ(library->rootGroup.children[0]->text, "y");
  SortSettings() = CompSortSettings{};
  library->header.writable = 0;
  EXPECT_FALSE(model.Sort());
}

TEST_F(ShapeEditorSessionTest, DropRules) {
  ShapeLibrary* a = Fixture("a.shp");
  ShapeLibrary* b = Fixture("b.shp");
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  ShapeDef* amp = a->shapes[2].get();
  ComponentGroup* passive = a->rootGroup.children[0].get();
  // Within a library a move: Amp after Res, into Res's group.
  EXPECT_TRUE(model.DropShape(amp, a->shapes[0].get(), nullptr, false, false));
  EXPECT_EQ(a->shapes[1].get(), amp);
  EXPECT_EQ(amp->groupId, passive->id);
  // A library root takes no shape; a group beside a top group neither.
  EXPECT_FALSE(model.DropShape(amp, nullptr, &a->rootGroup, false, true));
  EXPECT_FALSE(model.DropShape(amp, nullptr, passive, false, false));
  // From a read-only library a shape is always copied (a unique name here).
  a->header.writable = 0;
  EXPECT_TRUE(model.DropShape(amp, nullptr, b->rootGroup.children[0].get(), false, true));
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(b->Count(), 4);
  EXPECT_EQ(b->shapes[0]->name, "Amp_1");
  EXPECT_EQ(model.currentShape, b->shapes[0].get());
  // Nothing goes into a read-only library.
  EXPECT_FALSE(model.DropShape(b->shapes[1].get(), a->shapes[0].get(), nullptr, true, false));
  // A move between writable libraries leaves the source without it.
  a->header.writable = 1;
  EXPECT_TRUE(model.DropShape(a->shapes[0].get(), b->shapes[3].get(), nullptr, false, false));
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(b->Count(), 5);
  EXPECT_EQ(b->shapes[4]->name, "Res_1");
  // A root onto a root reorders the libraries.
  EXPECT_TRUE(model.DropLibrary(b, a));
  EXPECT_EQ(ShapeLibraries().At(0), b);
  EXPECT_FALSE(model.DropLibrary(b, b));
}

TEST_F(ShapeEditorSessionTest, SaveInVersionWritesACopyAndKeepsThePath) {
  ShapeLibrary* a = Fixture("a.shp");
  ShapeLibrary* b = Fixture("b.shp");
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  model.Select(a->shapes[0].get());
  model.shapeChanged = true;
  const std::string own = a->Path();
  const std::uint32_t version = a->header.version;
  // Text from 10.0, the old binary form before; the library keeps its path.
  EXPECT_TRUE(model.SaveLibraryInVersion(dir_.Path("old10.shp"), 0xa0001));
  EXPECT_NE(FileText(dir_.Path("old10.shp")).find("Res"), std::string::npos);
  EXPECT_TRUE(model.SaveLibraryInVersion(dir_.Path("old6.shp"), 10));
  const std::string binary = FileText(dir_.Path("old6.shp"));
  EXPECT_FALSE(binary.empty());
  EXPECT_EQ(binary.find("[Main]"), std::string::npos);
  EXPECT_EQ(a->Path(), own);
  EXPECT_EQ(a->header.version, version);
  EXPECT_FALSE(model.shapeChanged);
  EXPECT_EQ(a->header.changed, 1);  // the edit not yet saved stays marked
  // Another loaded library's file is refused with a message.
  EXPECT_FALSE(model.SaveLibraryInVersion(b->Path(), 14));
  EXPECT_EQ(Reported(), "That file has already been loaded try again.");
  // Both version lists are offered newest first.
  EXPECT_STREQ(kShapeSaveVersions[0].text, "OV10");
  EXPECT_EQ(kShapeSaveVersions[4].version, 10u);
  EXPECT_EQ(kComponentSaveVersions[1].version, 0x80001u);
}

TEST_F(ShapeEditorSessionTest, GroupDropRules) {
  ShapeLibrary* a = Fixture("a.shp");
  ShapeLibrary* b = Fixture("b.shp");
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  ComponentGroup* passive = a->rootGroup.children[0].get();
  ComponentGroup* inner = AddChildGroup(passive, true, -1, 0);
  inner->text = "Inner";
  ComponentGroup* other = AddChildGroup(&a->rootGroup, true, -1, 0);
  other->text = "Other";
  // Never into its own subtree, not even as a copy.
  EXPECT_FALSE(model.DropGroup(passive, inner, false, true));
  EXPECT_FALSE(model.DropGroup(passive, inner, true, true));
  // Within a library a move: Passive after Other (it stood before it), with
  // its shapes still in it.
  EXPECT_TRUE(model.DropGroup(passive, other, false, false));
  ASSERT_EQ(a->rootGroup.ChildCount(), 2);
  EXPECT_EQ(a->rootGroup.children[0]->text, "Other");
  EXPECT_EQ(a->rootGroup.children[1]->text, "Passive");
  EXPECT_EQ(model.currentGroup, a->rootGroup.children[1].get());
  // Into a group: one level deeper, subgroups with it.
  passive = a->rootGroup.children[1].get();
  other = a->rootGroup.children[0].get();
  EXPECT_TRUE(model.DropGroup(passive, other, false, true));
  ASSERT_EQ(other->ChildCount(), 1);
  EXPECT_EQ(other->children[0]->depth, 2);
  EXPECT_EQ(other->children[0]->children[0]->depth, 3);
  EXPECT_EQ(model.ShapeCount(*other), 2);
  // A move to another library copies the subtree with its shapes (renamed
  // where the target has the name) and deletes them from the source.
  passive = other->children[0].get();
  EXPECT_TRUE(model.DropGroup(passive, &b->rootGroup, false, true));
  EXPECT_EQ(a->Count(), 1);
  EXPECT_EQ(b->Count(), 5);
  EXPECT_EQ(other->ChildCount(), 0);
  ComponentGroup* moved = b->rootGroup.children[0].get();
  EXPECT_EQ(moved->text, "Passive");
  EXPECT_EQ(moved->children[0]->text, "Inner");
  EXPECT_EQ(model.ShapeCount(*moved), 2);
  EXPECT_NE(moved->id, b->rootGroup.children[1]->id);
  EXPECT_EQ(b->shapes[3]->name, "Res_1");
  // From a read-only library always a copy; into one never.
  b->header.writable = 0;
  EXPECT_FALSE(model.DropGroup(other, &b->rootGroup, true, true));
  EXPECT_TRUE(model.DropGroup(moved, &a->rootGroup, false, true));
  EXPECT_EQ(b->Count(), 5);
  EXPECT_EQ(a->Count(), 3);
  // A library's root goes only onto another root, through DropLibrary.
  EXPECT_FALSE(model.DropGroup(&a->rootGroup, other, false, true));
}

TEST_F(ShapeEditorSessionTest, MoveToGroupRules) {
  ShapeLibrary* a = Fixture("a.shp");
  ShapeLibrary* b = Fixture("b.shp");
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  ShapeDef* amp = a->shapes[2].get();
  ComponentGroup* passive = a->rootGroup.children[0].get();
  // Not onto a library's root; within a library the group's id.
  model.SelectGroup(&a->rootGroup);
  EXPECT_FALSE(model.CanMoveToGroup());
  EXPECT_FALSE(model.MoveShapeToGroup(amp, &a->rootGroup));
  EXPECT_TRUE(model.MoveShapeToGroup(amp, passive));
  EXPECT_EQ(amp->groupId, passive->id);
  EXPECT_EQ(a->Count(), 3);
  EXPECT_EQ(model.currentShape, amp);
  EXPECT_TRUE(model.CanMoveToGroup());
  // Into another library: copied under a free name, gone from its own.
  EXPECT_TRUE(model.MoveShapeToGroup(amp, b->rootGroup.children[0].get()));
  EXPECT_EQ(a->Count(), 2);
  EXPECT_EQ(b->Count(), 4);
  EXPECT_EQ(model.currentShape->name, "Amp_1");
  // A read-only target takes nothing, and the command is off in one.
  b->header.writable = 0;
  EXPECT_FALSE(model.MoveShapeToGroup(a->shapes[0].get(), b->rootGroup.children[0].get()));
  EXPECT_FALSE(model.CanMoveToGroup());
}

TEST(ShapeEditorView, PointerPositionExtentsAndAutoScroll) {
  ShapeEditorViewState view;
  // The scroll origin is added before the zoom is divided out.
  view.zoom = 2;
  view.scrollX = view.scrollY = 0;
  EXPECT_EQ(ShapePointerPosition(view, 100, 7), (ShapePoint{50, 4}));
  view.scrollX = -32;
  EXPECT_EQ(ShapePointerPosition(view, 100, 0).x, 18);
  view.zoom = 1;
  EXPECT_EQ(ShapePointerPosition(view, 100, 0).x, 68);
  // One step towards each side the pointer left, within -64 and the extents.
  const struct {
    int scrollX, scrollY, x, y;
    bool moved;
    int wantX, wantY;
  } cases[] = {
      {0, 0, 50, 50, false, 0, 0},       // inside: nothing
      {0, 0, -5, 50, true, -8, 0},       // left
      {0, 0, 50, 99, true, 0, 8},        // on the shrunk bottom edge
      {-60, 0, -5, -5, true, -64, -8},   // clamped at -64
      {-64, -64, -5, -5, false, -64, -64},
      {995, 0, 150, 50, true, 1000, 0},  // clamped at the extent
  };
  for (const auto& c : cases) {
    view.scrollX = c.scrollX;
    view.scrollY = c.scrollY;
    EXPECT_EQ(AutoScrollStep(view, 100, 100, c.x, c.y, {1000, 1000}), c.moved) << c.x << "," << c.y;
    EXPECT_EQ(view.scrollX, c.wantX);
    EXPECT_EQ(view.scrollY, c.wantY);
  }
}

TEST_F(ShapeEditorSessionTest, CloseSavesRereadsOrDrops) {
  ShapeLibrary* saved = Fixture("a.shp");
  ShapeLibrary* kept = Fixture("b.shp");
  ShapeEditorModel model(false, ShapeLibraries());
  model.Prepare("");
  saved->shapes[2]->name = "Buffer";
  saved->header.changed = 1;
  kept->shapes[2]->name = "Lost";
  kept->header.changed = 1;
  model.NewLibrary(dir_.Path("never"));
  ShapeLibrary* fresh = ShapeLibraries().At(2);
  fresh->header.secondFileName.clear();
  std::vector<EditorSaveEntry> entries = model.BuildSaveList();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].save);
  entries[1].save = false;
  entries[2].save = false;
  model.FinishClose(entries);
  ASSERT_EQ(ShapeLibraries().Count(), 2);
  EXPECT_NE(FileText(dir_.Path("a.shp")).find("Buffer"), std::string::npos);
  EXPECT_NE(FileText(dir_.Path("a.shp")).find("11.0"), std::string::npos);
  EXPECT_EQ(ShapeLibraries().At(1)->shapes[2]->name, "Amp");  // read back
  EXPECT_EQ(saved->header.changed, 0);
  // During a demonstration the entries come unticked.
  host_.demo = true;
  saved->header.changed = 1;
  entries = model.BuildSaveList();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_FALSE(entries[0].save);
}

}  // namespace
}  // namespace orvx
