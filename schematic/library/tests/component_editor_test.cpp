// The component editor's data without its window: a library read from a
// small file, the commands that make and change definitions and groups,
// the undo snapshots, the lists and the hint texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/component_type.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/component_lists.h"
#include "schematic/library/pin_text_binary.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_file.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

// Runs the component editor's data layer without a window, on a library of five definitions in
// three groups. SetUp writes this text with CR LF line ends into a scratch folder, loads it,
// resolves it against a single shape "Res" and marks the library writable, so the tests start from
// the same state. They set the selection fields directly, call commands or list, hint and preview
// functions, then compare the printed tree, the recorded rows or the returned values. Libraries,
// shape libraries and services are program-wide, which is why TearDown empties them.
const char kFixture[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=5\n"
    "[compdef]\nName=Top\nDefinition=Resistor\nShape=Res\n"
    "[group]\nName=\"Passive\"\n"
    "[compdef]\nName=C1\nDefinition=Capacitor\nShape=Res\n"
    "[group]\nName=\"Inner\"\n[compdef]\nName=L1\nDefinition=Inductor\nShape=Res\n"
    "[group]\nEnd=\"Inner\"\n"
    "[compdef]\nName=C2\nDefinition=Capacitor\nShape=Res\n"
    "[group]\nEnd=\"Passive\"\n"
    "[group]\nName=\"Digital\"\n[compdef]\nName=Box\nDefinition=Macro\nShape=AutoMacro\n"
    "[group]\nEnd=\"Digital\"\n";

// Groups indented by depth, each followed by its definitions in list order.
void PrintGroup(const ComponentLibrary& library, const ComponentGroup& group, int depth, std::string& out) {
  // A group's child groups come before its own definitions, whatever their order in the library
  // file: C1 stands before Inner in the fixture but is printed after it.
  out += std::string(static_cast<std::size_t>(2 * depth), ' ') + "[" + group.text + "]\n";
  for (const auto& child : group.children) PrintGroup(library, *child, depth + 1, out);
  // Definitions lie in one flat list and know their group only by id, so the whole list is scanned
  // for each group. The cast makes the comparison a signed 16-bit one.
  for (const auto& def : library.definitions)
    if (static_cast<std::int16_t>(def->group) == group.id)
      out += std::string(static_cast<std::size_t>(2 * depth + 2), ' ') + def->name + "\n";
}

// Starts at the root, which gets no indent. A definition whose group id belongs to no group of the
// tree is not printed at all.
std::string PrintTree(const ComponentLibrary& library) {
  std::string out;
  PrintGroup(library, library.root, 0, out);
  return out;
}

class RecordingView : public IComponentEditorView {
 public:
  void RebuildTree(bool) override { ++rebuilds; }
  void RefreshGrid() override {}
  // Any command other than undo is taken for redo, so this view can't tell a third command apart.
  void EnableCommand(int command, bool enabled) override {
    (command == kCmdCompUndo ? undo : redo) = enabled;
  }
  void Close() override { closed = true; }
  int rebuilds = 0;
  bool undo = false, redo = false, closed = false;
};

class ListRecorder : public IListTarget {
 public:
  void Clear() override { entries.clear(); }
  int Add(const std::string& text) override { return Add(text, 0); }
  // Returns the zero-based row of the new entry, as a list box does; the first entry gives 0.
  int Add(const std::string& text, std::uint64_t value) override {
    entries.push_back({text, value});
    return static_cast<int>(entries.size()) - 1;
  }
  // Letter case is ignored, so "c" finds an entry "C"; -1 means no entry.
  int FindExact(const std::string& text) const override {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (EqualNoCase(entries[i].first.c_str(), text.c_str())) return static_cast<int>(i);
    return -1;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& e : entries) texts.push_back(e.first);
    return texts;
  }
  std::vector<std::pair<std::string, std::uint64_t>> entries;
};

class ComponentEditorTest : public ::testing::Test {
 protected:
  // The order matters: the recorders are installed before anything can report, and "Res" exists
  // before ResolveComponentShapes looks for the shapes that the definitions name.
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetStrings(&strings_);
    InstallShapeLibraryFiles();
    ShapeDef* res = ShapeLibraries().At(ShapeLibraries().Add("/lib/a.shp"))->AddShape("Res");
    // The 16 by 8 frame is read back by the shape rectangle test.
    res->frame = {0, 0, 16, 8};
    lib_ =
        GetComponentLibrary(AddComponentLibrary(dir_.Write("fixture.cmp", testing::Crlf(kFixture)).c_str()));
    // A fatal failure here makes gtest skip the test body, so no test works on a half-loaded
    // library; TearDown still runs.
    ASSERT_EQ(LoadComponentLibrary(*lib_, lib_->header.fileName, false, nullptr, true), 0);
    ResolveComponentShapes();
    lib_->header.writable = 1;
  }
  // Component libraries go before the shape libraries, because definitions hold plain pointers to
  // shapes.
  void TearDown() override {
    FreeComponentEditorGlobals();
    FreeProgramFolders();
    RemoveAllLibraries();
    ShapeLibraries().Clear();
    SetShapeLibraryFiles(nullptr);
  }
  ComponentDef* Named(const char* name) { return FindComponentDef(name); }
  ComponentGroup* Group(const char* name) { return lib_->root.FindByName(name); }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::MapStrings strings_;
  testing::ScratchFolder dir_;
  // Not owned: the program's library list holds it, and RemoveAllLibraries ends its life.
  ComponentLibrary* lib_ = nullptr;
  RecordingView view_;
};

// Where a new definition lands depends on the selection: with a group selected it goes to that
// group's end, with a definition selected it goes in front of that one.
TEST_F(ComponentEditorTest, NewDefinitionsAndGroupsLandWhereTheSelectionIs) {
  ComponentEditorData editor(&view_);
  EXPECT_EQ(PrintTree(*lib_),
            "[Component]\n  [Passive]\n    [Inner]\n      L1\n    C1\n    C2\n  [Digital]\n    Box\n  Top\n");

  // A root alone is no place for a new definition.
  editor.currentGroup = &lib_->root;
  EXPECT_EQ(editor.NewComponent("New", false), nullptr);

  editor.currentGroup = Group("Inner");
  ComponentDef* first = editor.NewComponent("New", false);
  ASSERT_NE(first, nullptr);
  // The name passed in is only a stem; a number is added to it, so "New" gives "New1" and "new_"
  // gives "new_1".
  EXPECT_EQ(first->name, "New1");
  EXPECT_EQ(first->flags, kNewComponentFlags);
  EXPECT_EQ(editor.currentComp, first);
  // A new definition takes over the selection and the group is cleared, so only one of the two is
  // set. That is why the next step needs to set just currentComp.
  EXPECT_EQ(editor.currentGroup, nullptr);
  EXPECT_EQ(CurrentPlacementComp(), first);
  EXPECT_EQ(editor.previewZoom, 0.5);
  // With a definition selected the new one goes right before it, in its group.
  editor.currentComp = Named("C2");
  ComponentDef* second = editor.NewComponent("new_", false);
  EXPECT_EQ(second->name, "new_1");
  EXPECT_EQ(lib_->header.changed, 1);

  ComponentGroup* made = editor.NewGroup(Group("Digital"), "Logic", true, -1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(editor.currentGroup, made);
  EXPECT_EQ(made->id, 4);  // Passive 1, Inner 2, Digital 3
  // New1 closes Inner, new_1 stands right before C2, and Logic is a child of Digital, printed
  // above Box.
  EXPECT_EQ(PrintTree(*lib_),
            "[Component]\n  [Passive]\n    [Inner]\n      L1\n      New1\n    C1\n    new_1\n    C2\n"
            "  [Digital]\n    [Logic]\n    Box\n  Top\n");
  EXPECT_GT(view_.rebuilds, 0);
}

TEST_F(ComponentEditorTest, TreeRowsListDefinitionsOfExpandedGroupsOnly) {
  Named("C2")->type = 14;  // the "Short" entry is never listed below a root
  // Only Passive is opened. Inner and Digital stay closed, so L1 and Box get no rows.
  Group("Passive")->expanded = true;
  std::string printed;
  for (const LibraryTreeRow& row : BuildLibraryTreeRows())
    printed += std::string(static_cast<std::size_t>(2 * row.depth), ' ') + GetTreeItemText(row) +
               (row.announcesChild ? " +" : "") + "\n";
  // Closed groups still announce their children: Inner has its mark although L1 is not listed.
  EXPECT_EQ(printed, "Component\n  Passive +\n    Inner +\n    C1\n  Digital +\n  Top\n");
  EXPECT_EQ(Group("Inner")->depth, 2);
  // A library whose root has no text is left out with all its rows.
  lib_->root.text.clear();
  EXPECT_TRUE(BuildLibraryTreeRows().empty());
}

// PushUndo must come before the edit, since it stores the state that Undo is to bring back.
TEST_F(ComponentEditorTest, UndoRestoresTheStateBeforeTheLastEdit) {
  ComponentEditorData editor(&view_);
  editor.currentComp = Named("C1");
  // The three snapshots hold the memo as loaded, "one" and "two"; "three" exists only in the live
  // definition.
  for (const char* memo : {"one", "two", "three"}) {
    editor.PushUndo();
    editor.currentComp->memo = memo;
  }
  EXPECT_TRUE(view_.undo);
  EXPECT_FALSE(view_.redo);
  // Undo also has to keep the live "three", otherwise the Redo below would have nothing to return
  // to.
  editor.Undo();
  EXPECT_EQ(editor.currentComp->memo, "two");
  EXPECT_TRUE(view_.redo);
  editor.Redo();
  EXPECT_EQ(editor.currentComp->memo, "three");
  editor.Undo();
  // A new edit drops the snapshot Redo would have restored.
  editor.PushUndo();
  editor.currentComp->memo = "four";
  EXPECT_FALSE(editor.CanRedo());
  // The new snapshot of "two" replaces what lay beyond the undo position, so the count is three
  // again: as loaded, "one", "two".
  EXPECT_EQ(editor.UndoSnapshotCount(), 3);
  editor.Undo();
  EXPECT_EQ(editor.currentComp->memo, "two");

  // A read-only library enables neither.
  lib_->header.writable = 0;
  // The snapshots are still there; the writable mark alone turns the commands off.
  EXPECT_FALSE(editor.CanUndo());
  EXPECT_FALSE(editor.CanEditSelection());
}

TEST_F(ComponentEditorTest, SelectionRulesAndPaste) {
  // No view is passed: the selection rules and the clipboard work without one.
  ComponentEditorData editor;
  editor.currentGroup = &lib_->root;
  EXPECT_FALSE(editor.CanEditSelection());
  EXPECT_TRUE(editor.CanUseSelection());
  lib_->header.writable = 0;
  EXPECT_TRUE(editor.CanUseSelection());  // a root is usable read-only
  editor.currentGroup = Group("Passive");
  // Unlike a root, an ordinary group can't be used when its library is read-only.
  EXPECT_FALSE(editor.CanUseSelection());
  lib_->header.writable = 1;
  EXPECT_TRUE(editor.CanEditSelection());
  // Nothing has been copied yet, and a group rather than a definition is selected.
  EXPECT_FALSE(editor.CanPaste());

  editor.currentGroup = nullptr;
  editor.currentComp = Named("Box");
  // The mark tells of the circuit's use of this one definition, so the copy on the clipboard must
  // not carry it.
  editor.currentComp->flags |= kMaskUsedInCircuit;
  editor.CopyToClipboard();
  EXPECT_EQ(CompClipboard().def.flags & kMaskUsedInCircuit, 0u);
  editor.currentComp = Named("C1");
  ASSERT_TRUE(editor.CanPaste());
  ASSERT_TRUE(editor.PasteFromClipboard());
  // Pasting overwrites the selected definition's content but not its identity: C1 keeps its name
  // and its group and becomes a macro like Box.
  EXPECT_EQ(editor.currentComp->name, "C1");
  EXPECT_EQ(editor.currentComp->type, kRowMacro);
  EXPECT_EQ(editor.currentComp->group, Group("Passive")->id);
}

TEST_F(ComponentEditorTest, NewLibraryTakesTheFirstFreeNameAndAGroup) {
  ComponentEditorData editor(&view_);
  const std::string loaded = lib_->header.fileName;
  // Without a program folder there is nowhere to make one.
  FreeProgramFolders();
  ASSERT_EQ(editor.OpenOrNewLibrary(loaded.c_str(), 0), -1);
  // The folders are set from a command line switch that points into the scratch folder, so new
  // libraries don't land elsewhere.
  std::string line = "/ROOT:" + dir_.Path("root");
  SetProgramFolders(&line);
  // A name already loaded makes the first free "New<n>.cmp" instead.
  ASSERT_EQ(editor.OpenOrNewLibrary(loaded.c_str(), 0), 0);
  ComponentLibrary* made = GetComponentLibrary(ComponentLibraryCount() - 1);
  EXPECT_NE(made->header.fileName.find("New1.cmp"), std::string::npos);
  EXPECT_EQ(made->root.text, made->header.fileName);
  // A new library comes with one group, already selected, because a root alone takes no new
  // definition.
  ASSERT_EQ(made->root.ChildCount(), 1);
  EXPECT_EQ(made->root.children[0]->text, "New Group");
  EXPECT_EQ(editor.currentGroup, made->root.children[0].get());
  // New1.cmp is loaded by now, so the same request moves on to New2.cmp.
  ASSERT_EQ(editor.OpenOrNewLibrary(loaded.c_str(), 0), 0);
  EXPECT_NE(GetComponentLibrary(ComponentLibraryCount() - 1)->header.fileName.find("New2.cmp"),
            std::string::npos);
  // An empty name is refused even though the program folder is set.
  EXPECT_EQ(editor.OpenOrNewLibrary("", 0), -1);
  // A file added under another letter case keeps the disk's spelling.
  std::string upper = dir_.Write("Mixed.cmp", "");
  // "Mixed.cmp" has nine characters; cutting them off leaves the folder part unchanged, so only
  // the file name differs in case.
  const std::string asTyped = upper.substr(0, upper.size() - 9) + "MIXED.CMP";
  const int mixed = AddComponentLibrary(asTyped.c_str());
  EXPECT_EQ(GetComponentLibrary(mixed)->header.fileName, upper);

  // The placement falls back to the first definition with a shape.
  CurrentPlacementComp() = &BuiltinComponentDef();
  ValidatePlacementComponent();
  // Top comes first in the definition list and has a shape; the drawing shape follows the
  // placement.
  EXPECT_EQ(CurrentPlacementComp(), Named("Top"));
  EXPECT_EQ(CurrentDrawingShape(), Named("Top")->shape);
}

TEST_F(ComponentEditorTest, ShapeTypeAndPaletteLists) {
  ShapeLibrary* a = ShapeLibraries().At(0);
  a->AddShape("Res.old");
  a->AddShape("C");
  ShapeLibraries().At(ShapeLibraries().Add("/lib/b.shp"))->AddShape("c");
  ListRecorder target;
  ListFiller shapes(&target);
  shapes.FillShapeNames();
  // The dotted "Res.old" is left out, and "c" of the second library counts as a duplicate of "C".
  // The first two rows come from no library.
  EXPECT_EQ(target.Texts(), (std::vector<std::string>{"AutoMacro", "Shape not Found", "Res", "C"}));
  ListFiller plain(&target, true);
  plain.FillShapeNames();
  // The flag drops the two leading rows. The fill also clears the target first, since the earlier
  // four rows are gone.
  EXPECT_EQ(target.Texts(), (std::vector<std::string>{"Res", "C"}));

  ListFiller types(&target);
  types.FillComponentTypes();
  // Without this check an empty list would pass the loop below with nothing compared.
  ASSERT_FALSE(target.entries.empty());
  for (const auto& [text, value] : target.entries) {
    // The value stored with each entry is its row in the type table, so a caller can get from the
    // chosen text back to the type.
    EXPECT_FALSE(ComponentTypeRow(static_cast<int>(value)).flags & kFlagArrayForm) << text;
    EXPECT_EQ(text, ComponentTypeRow(static_cast<int>(value)).name);
  }
  ListFiller palettes(&target);
  palettes.FillPaletteNames();
  ASSERT_EQ(target.entries.size(), 10u);
  EXPECT_EQ(target.entries[0].first, "None");

  // A filler without a target must do nothing: Add gives 0 and the fill just returns.
  ListFiller none;
  EXPECT_EQ(none.Add("x"), 0);
  none.FillShapeNames();
}

TEST_F(ComponentEditorTest, MarkedListsAndHints) {
  Named("C1")->listMark = 2;
  Named("Box")->listMark = 1;
  CompListCtrl list;
  // The count includes the leading "Unknown" row: one plus the two marked definitions. The rows
  // follow library order, so C1 with mark 2 comes before Box with mark 1.
  EXPECT_EQ(list.FillMarkedComponents(true), 3);
  EXPECT_EQ(list.rows[0].columns[0], "Unknown");
  EXPECT_EQ(list.rows[1].columns[0], "C1");
  EXPECT_EQ(list.rows[1].columns[1], "Res");
  EXPECT_EQ(list.rows[2].columns[1], "AutoMacro");
  EXPECT_EQ(list.GetSelectedComponent(), Named("C1"));
  ClearListMarks();
  EXPECT_EQ(Named("C1")->listMark, 0);

  EXPECT_EQ(TreeItemHint(Named("C1"), nullptr), "C1: Shape=Res");
  EXPECT_EQ(TreeItemHint(nullptr, Group("Inner")), "Group=Inner");
  EXPECT_EQ(TreeItemHint(nullptr, &lib_->root), "File=Component");
  ComponentDef* c2 = Named("C2");
  ASSERT_EQ(SetAlias(*c2, "Euro", "Res"), 0);
  // A shape name that can't be found fails and leaves no alias behind; the hint below lists only
  // Main and Euro.
  EXPECT_EQ(SetAlias(*c2, "Old", "Missing"), -1);
  EXPECT_EQ(ShapeGroupsHint(c2), "Shape Groups = Main:Res, Euro:Res");
  EXPECT_EQ(ShapeGroupsHint(nullptr), "");

  ComponentDef* resistor = Named("Top");
  // The texts are set here by id, so the expected hints depend only on these three entries.
  strings_.texts[12307] = "Model attribute %s";
  strings_.texts[12329] = "Macro pins";
  strings_.texts[12310] = "Pins";
  EXPECT_EQ(EditorControlHint(12307, resistor), "Model attribute MODEL");
  EXPECT_EQ(EditorControlHint(12307, nullptr), "");
  // For a macro the pins control shows text 12329 instead of the text of its own id.
  EXPECT_EQ(EditorControlHint(12310, Named("Box")), "Macro pins");
  EXPECT_EQ(EditorControlHint(12310, resistor), "Pins");
  EXPECT_EQ(EditorControlHint(12379, c2), ShapeGroupsHint(c2));

  EXPECT_STREQ(GetModelAttributeName(kRowSubckt), GetFirstDefaultAttributeName(kRowSubckt));
  // The subcircuit type has no model attribute of its own, so the lookup above falls back to the
  // first default attribute. Ground ends up with null, which a caller has to expect.
  EXPECT_EQ(GetModelAttributeNameOfType(kRowSubckt), nullptr);
  EXPECT_STREQ(GetModelAttributeName(kRowResistor), "MODEL");
  EXPECT_EQ(GetModelAttributeName(kRowGround), nullptr);
}

TEST_F(ComponentEditorTest, ShapeUseListAndDottedShapeNames) {
  ShapeLibrary* a = ShapeLibraries().At(0);
  ShapeDef* dotted = a->AddShape("Res.v1");
  ShapeDef* cap = a->AddShape("Cap");
  ShapeDef* spare = a->AddShape("Spare");
  ASSERT_EQ(SetAlias(*Named("C1"), "Euro", "Spare"), 0);
  CompListCtrl list(true);
  list.FillShapeUseList();
  // Res is used first by Top; Cap by nobody; Spare through C1's alias.
  ASSERT_EQ(list.rows.size(), 3u);
  // A used shape's row carries the definition that uses it, an unused one's row the shape itself.
  // isShape says which type the value pointer has and must be checked before a cast.
  EXPECT_EQ(list.rows[0].value, Named("Top"));
  EXPECT_TRUE(list.rows[0].selected);
  EXPECT_TRUE(list.rows[1].isShape);
  EXPECT_EQ(list.rows[1].value, cap);
  EXPECT_EQ(list.rows[2].value, Named("C1"));
  EXPECT_EQ(list.rows[2].columns[0], "Spare");
  EXPECT_EQ(list.GetSelectedListShape(), Named("Top")->shape);
  list.rows[0].selected = false;
  list.rows[2].selected = true;
  // C1's main shape is Res, but this row was found through its alias, so the selection has to give
  // Spare.
  EXPECT_EQ(list.GetSelectedListShape(), spare);
  EXPECT_EQ(Named("Top")->listMark, 0);

  // A dotted shape name walks on to the next dot-free shape of its library.
  ComponentDef* top = Named("Top");
  top->SetShape(dotted);
  FixShapeNames(lib_, *top);
  // Res.v1 is followed by Cap in the library, and Cap has no dot.
  EXPECT_EQ(top->shape, cap);
  EXPECT_EQ(lib_->header.changed, 1);
  // False means there was nothing to fix; a definition without a shape gives true below.
  EXPECT_FALSE(FixShapeName(*top));
  top->SetShape(nullptr);
  EXPECT_TRUE(FixShapeName(*top));

  EXPECT_FALSE(DefinitionShowsPart(kRowGround));
  EXPECT_TRUE(DefinitionShowsPart(kRowResistor));
  EXPECT_TRUE(DefinitionHasModelType(kRowResistor));
}

TEST_F(ComponentEditorTest, ShapeRectangleOfAPlacedComponent) {
  ComponentItem part{};
  Rect rect{};
  part.definition = Named("Top");
  ASSERT_TRUE(GetComponentShapeRect(&part, &rect));
  EXPECT_EQ(rect.right, 16);
  EXPECT_EQ(rect.bottom, 8);
  part.definition = Named("Box");  // the auto-macro shape, and no box of its own yet
  EXPECT_FALSE(GetComponentShapeRect(&part, &rect));
}

TEST_F(ComponentEditorTest, BinaryPinTexts) {
  // A Macro pin with a second name, a plain pin, then a length the file
  // cannot hold.
  const std::string bytes(
      "\x06\x00"
      "DI\0Ab\0"
      "\x04\x00"
      "aIn\0"
      "\x09\x00"
      "ab",
      18);
  CBinFile in;
  ASSERT_EQ(in.OpenRead(dir_.Write("pins.bin", bytes).c_str()), 0);
  PinDef pin;
  ASSERT_EQ(ReadPinTextBinary(pin, kRowMacro, in), 0);
  EXPECT_EQ(pin.kind, 'D');
  EXPECT_EQ(pin.name, "I");
  EXPECT_EQ(pin.altName, "Ab");
  ASSERT_EQ(ReadPinTextBinary(pin, kRowResistor, in), 0);
  EXPECT_EQ(pin.kind, 'a');
  EXPECT_EQ(pin.name, "In");
  // The same PinDef is used again, so the reader has to clear the "Ab" left from the first pin.
  EXPECT_EQ(pin.altName, "");
  // The length says 9 but two bytes are left: the read fails and the name is emptied.
  EXPECT_NE(ReadPinTextBinary(pin, kRowMacro, in), 0);
  EXPECT_EQ(pin.name, "");
}

TEST_F(ComponentEditorTest, PreviewScaleAndCentre) {
  const Rect pane{0, 0, 120, 70};
  // The result is a divisor with 1.0 as its floor: 50/100 and 40/50 are both below it, so a small
  // symbol is not enlarged. Otherwise the larger ratio of the two sides wins.
  EXPECT_DOUBLE_EQ(ScaleToFit(pane, {0, 0, 50, 40}, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(ScaleToFit(pane, {0, 0, 50, 100}, 1.0), 2.0);   // 100 / (70 - 20)
  EXPECT_DOUBLE_EQ(ScaleToFit(pane, {0, 0, 300, 100}, 1.0), 3.0);  // 300 / (120 - 20)
  std::int32_t x = -1, y = -1;
  CenterOffset(0, pane, {10, 0, 50, 30}, 1.0, &x, &y);
  EXPECT_EQ(x, 30);  // (120 - 40) / 2 - 10
  EXPECT_EQ(y, 20);  // (70 - 30) / 2
  // (120 - 500) / 2 would be -190; a negative offset becomes 0.
  CenterOffset(0, pane, {0, 0, 500, 500}, 1.0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  const Rect frame = GetPreviewFrameRect(pane);
  EXPECT_EQ(frame.left, 2);
  EXPECT_EQ(frame.bottom, 68);
}

TEST_F(ComponentEditorTest, PreviewPinHitsAndGridRounding) {
  // Drawing units to grid units: halves away from zero on both sides.
  const struct {
    double drawing;
    std::int32_t grid;
  } rounding[] = {{-12, -2}, {13, 2}, {12, 2}, {-11.9, -1}, {4, 1}, {-4, -1}, {3.9, 0}, {0, 0}};
  // One grid unit is 8 drawing units: 12 / 8 = 1.5 gives 2, -11.9 / 8 is just under 1.5 in size
  // and gives -1.
  for (const auto& r : rounding) EXPECT_EQ(PreviewGridRound(r.drawing), r.grid) << r.drawing;
  ComponentDef def;
  def.pins.resize(2);
  // Grid 3, -2 is the drawing point 24, -16. So 20, -20 still hits at the lower edges, and 28 is
  // just outside.
  def.pins[1].x = 3;
  def.pins[1].y = -2;
  // Within 4 units of the pin's point, the upper edges excluded.
  const struct {
    std::int32_t x, y;
    int pin;
  } hits[] = {{0, 0, 0}, {-4, -4, 0}, {3, 3, 0}, {4, 0, -1}, {0, 4, -1}, {24, -16, 1}, {20, -20, 1}, {28, -16, -1}};
  for (const auto& h : hits) EXPECT_EQ(HitPinPoint(def, h.x, h.y), h.pin) << h.x << "," << h.y;
  // What the preview centres: the shape's frame, the auto-macro block (6
  // grid units for an empty side), or a default square.
  EXPECT_EQ(PreviewSymbolRect(def).right, 48);
  ComponentShape shape("Box", {-8, -8, 40, 16});
  def.shape = &shape;
  EXPECT_EQ(PreviewSymbolRect(def).left, -8);
  def.shape = &AutoMacroShape();
  // Both sides of this rectangle are empty, so each counts as 6 grid units, 6 * 8 = 48.
  def.autoRect = {2, 2, 2, 2};
  const Rect block = PreviewSymbolRect(def);
  EXPECT_EQ(block.right - block.left, 48);
  EXPECT_EQ(block.bottom - block.top, 48);
}

}  // namespace
}  // namespace orvx
