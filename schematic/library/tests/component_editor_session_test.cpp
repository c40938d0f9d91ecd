// The component editor's life cycle without its window: the library it
// opens with, the enable rule of each tool-bar command, the tree's texts and
// the close that saves, restores or drops each changed library.
#include "schematic/library/component_editor_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/folders/folders.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/component_merge.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/tests/library_test_util.h"

namespace orvx {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char kFixture[] =
    "[Main]\nFileType=CMP\nVersion=10.00\nProgram=Orvane\nCount=3\n"
    "[group]\nName=\"Passive\"\n"
    "[compdef]\nName=C1\nDefinition=Capacitor\nShape=Res\n"
    "[group]\nName=\"Inner\"\n[compdef]\nName=L1\nDefinition=Inductor\nShape=Res\n"
    "[group]\nEnd=\"Inner\"\n"
    "[compdef]\nName=C2\nDefinition=Capacitor\nShape=Res\n"
    "[group]\nEnd=\"Passive\"\n";

class ComponentEditorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::SetMessages(&messages_);
    Services::SetStrings(&strings_);
    InstallComponentLibraryFiles();
    ShapeLibraries().At(ShapeLibraries().Add("/lib/a.shp"))->AddShape("Res")->frame = {0, 0, 16, 8};
  }
  void TearDown() override {
    FreeComponentEditorGlobals();
    FreeProgramFolders();
    RemoveAllLibraries();
    ShapeLibraries().Clear();
    SetComponentLibraryFiles(nullptr);
  }
  ComponentLibrary* Load(const std::string& name) {
    ComponentLibrary* library =
        GetComponentLibrary(AddComponentLibrary(dir_.Write(name, testing::Crlf(kFixture)).c_str()));
    EXPECT_EQ(LoadComponentLibrary(*library, library->header.fileName, false, nullptr, true), 0);
    ResolveComponentShapes();
    library->header.writable = 1;
    return library;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  doubles::MapStrings strings_;
  testing::ScratchFolder dir_;
};

TEST_F(ComponentEditorSessionTest, CommandsAreEnabledByTheSelectionAndTheLibrary) {
  ComponentLibrary* library = Load("a.cmp");
  ComponentEditorData editor;
  ComponentGroup* passive = library->root.FindByName("Passive");
  ComponentDef* c1 = FindComponentDef("C1");
  enum Sel { kNone, kRoot, kGroup, kComp };
  struct Case {
    Sel selection;
    bool writable;
    int command;
    bool enabled;
  };
  const Case cases[] = {
      {kNone, true, kCmdRemoveLibraryFile, false},
      {kRoot, true, kCmdRemoveLibraryFile, true},
      {kRoot, false, kCmdSaveLibrary, false},
      {kRoot, true, kCmdCompSort, true},
      {kRoot, false, kCmdCompDelete, true},
      {kGroup, false, kCmdCompDelete, false},
      {kRoot, true, kCmdMoveParts, false},
      {kGroup, true, kCmdMoveParts, true},
      {kGroup, true, kCmdCompCopy, false},
      {kComp, false, kCmdCompCopy, true},
      {kComp, false, kCmdPreviewZoomIn, true},
      {kGroup, true, kCmdPreviewZoomOut, false},
      {kRoot, true, kCmdAddPart, false},
      {kGroup, true, kCmdAddPart, true},
      {kComp, false, kCmdAddPart, false},
      {kComp, true, kCmdSetCostPower, true},
      {kGroup, true, kCmdSetCostPower, false},
      {kGroup, true, kCmdAddGroup, true},
      {kComp, true, kCmdAddGroup, false},
      {kGroup, false, kCmdAddGroup, false},
      {kRoot, true, kCmdMerge, true},
      {kRoot, false, kCmdMerge, false},
      {kRoot, true, kCmdImportWizard, false},
      {kComp, true, kCmdImportWizard, true},
      {kNone, false, kCmdComponentInfo, true},
      {kNone, false, kCmdFindComponent, true},
      {kNone, false, kCmdNewLibraryFile, true},
      {kComp, true, kCmdCompUndo, false},
  };
  for (const Case& c : cases) {
    library->header.writable = c.writable ? 1 : 0;
    editor.currentComp = c.selection == kComp ? c1 : nullptr;
    editor.currentGroup = c.selection == kRoot ? &library->root : c.selection == kGroup ? passive : nullptr;
    EXPECT_EQ(CompEditorCommandEnabled(editor, c.command), c.enabled)
        << "selection " << c.selection << " writable " << c.writable << " command " << c.command;
  }
  // Paste and Replace need the clipboard.
  library->header.writable = 1;
  editor.currentComp = c1;
  editor.currentGroup = nullptr;
  EXPECT_FALSE(CompEditorCommandEnabled(editor, kCmdCompPaste));
  editor.CopyToClipboard();
  EXPECT_TRUE(CompEditorCommandEnabled(editor, kCmdCompPaste));
  EXPECT_TRUE(CompEditorCommandEnabled(editor, kCmdCompReplace));
  editor.currentComp = nullptr;
  editor.currentGroup = &library->root;
  EXPECT_FALSE(CompEditorCommandEnabled(editor, kCmdCompPaste));
  // With no definition loaded anywhere the listing commands have nothing.
  RemoveAllLibraries();
  editor.currentGroup = nullptr;
  EXPECT_FALSE(CompEditorCommandEnabled(editor, kCmdComponentInfo));
  EXPECT_FALSE(CompEditorCommandEnabled(editor, kCmdPartsList));
}

TEST_F(ComponentEditorSessionTest, TreeLabelsCountSubgroupsAndMarkWhatNeedsWork) {
  ComponentLibrary* library = Load("a.cmp");
  CountComponentsPerGroup(true);
  library->root.text = library->header.fileName;
  EXPECT_EQ(LibraryTreeItemLabel(&library->root, nullptr), library->header.fileName + " (3)");
  EXPECT_EQ(LibraryTreeItemLabel(library->root.FindByName("Passive"), nullptr), "Passive (3)");
  EXPECT_EQ(LibraryTreeItemLabel(library->root.FindByName("Inner"), nullptr), "Inner (1)");
  library->header.writable = 0;
  EXPECT_EQ(LibraryTreeItemLabel(&library->root, nullptr), library->header.fileName + " (3) (Read Only)");
  EXPECT_EQ(LibraryTreeItemLabel(library->root.FindByName("Passive"), nullptr), "Passive (3)");

  ComponentDef* c1 = FindComponentDef("C1");
  EXPECT_EQ(LibraryTreeItemLabel(nullptr, c1), "C1");
  c1->memo = "should CHECK for right shape";
  EXPECT_EQ(LibraryTreeItemLabel(nullptr, c1), "C1 [should CHECK for right shape]");
  c1->shape = nullptr;  // the missing shape wins
  EXPECT_EQ(LibraryTreeItemLabel(nullptr, c1), "C1 [Needs Work]");
  c1->shape = &PlaceholderShape();
  EXPECT_EQ(LibraryTreeItemLabel(nullptr, c1), "C1 [Needs Work]");
  EXPECT_EQ(LibraryTreeItemLabel(nullptr, nullptr), "");
}

TEST_F(ComponentEditorSessionTest, WithNoLibraryTheDataRootsStandardLibraryIsMadeOrOpened) {
  std::string line = "/ROOT:" + dir_.Path("data") + " x";
  ASSERT_EQ(CreateFolderPath(dir_.Path("data")), 0);
  ASSERT_EQ(SetProgramFolders(&line), 0);
  const std::string path = dir_.Path("data/standard.cmp");
  EXPECT_EQ(EditorStartLibraryFileName(), path);
  {
    ComponentEditorData editor;
    BeginComponentEditorSession(editor);
    ASSERT_EQ(ComponentLibraryCount(), 1);
    EXPECT_EQ(GetComponentLibrary(0)->header.fileName, path);
    EXPECT_EQ(editor.currentGroup, &GetComponentLibrary(0)->root);
    EXPECT_EQ(GetComponentLibrary(0)->root.text, path);
  }
  RemoveAllLibraries();
  dir_.Write("data/standard.cmp", testing::Crlf(kFixture));
  ComponentEditorData editor;
  BeginComponentEditorSession(editor);
  ASSERT_EQ(ComponentLibraryCount(), 1);
  EXPECT_EQ(GetComponentLibrary(0)->Count(), 3);
  // What opened counts as unchanged; its name is kept for a restore.
  EXPECT_EQ(GetComponentLibrary(0)->header.changed, 0);
  EXPECT_EQ(GetComponentLibrary(0)->header.secondFileName, path);
  EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(ComponentEditorSessionTest, CloseSavesTickedRestoresUntickedAndDropsUnnamed) {
  ComponentLibrary* kept = Load("kept.cmp");
  ComponentLibrary* restored = Load("restored.cmp");
  ComponentLibrary* unnamed = GetComponentLibrary(AddComponentLibrary(dir_.Path("unnamed.cmp").c_str()));
  ComponentLibrary* unchanged = Load("unchanged.cmp");
  ComponentEditorData editor;
  BeginComponentEditorSession(editor);
  const std::string restoredBefore = FileText(restored->header.fileName);

  kept->definitions[0]->name = "Kept1";
  kept->header.changed = 1;
  restored->definitions[0]->name = "Lost1";
  restored->header.changed = 1;
  unnamed->header.fileName.clear();  // as Remove File leaves a library
  std::vector<EditorSaveEntry> list = ChangedLibraries();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].library, kept);
  EXPECT_EQ(list[1].library, restored);
  EXPECT_TRUE(list[0].save && list[1].save);
  list[1].save = false;
  EXPECT_EQ(FinishComponentEditorSession(editor, list), 0);

  ASSERT_EQ(ComponentLibraryCount(), 3);
  EXPECT_EQ(GetComponentLibrary(0), kept);
  EXPECT_EQ(GetComponentLibrary(2), unchanged);
  EXPECT_EQ(kept->header.changed, 0);
  // Saved: read back, the file holds the new name.
  ComponentLibrary reread;
  ASSERT_EQ(LoadComponentLibrary(reread, kept->header.fileName, false, nullptr, true), 0);
  ASSERT_EQ(reread.Count(), 3);
  EXPECT_EQ(reread.definitions[0]->name, "Kept1");
  // Not kept: the file untouched and the library as it is on disk.
  EXPECT_EQ(FileText(restored->header.fileName), restoredBefore);
  EXPECT_EQ(GetComponentLibrary(1)->definitions[0]->name, "C1");
  EXPECT_EQ(FindComponentDef("Lost1"), nullptr);
  EXPECT_EQ(editor.currentComp, nullptr);
  EXPECT_EQ(editor.currentGroup, nullptr);
  EXPECT_TRUE(GetComponentLibrary(0)->HasIndex());
}

TEST_F(ComponentEditorSessionTest, DuplicateNamesAreListedWithinAndAcrossLibraries) {
  ComponentLibrary* a = Load("a.cmp");
  ComponentLibrary* b = Load("b.cmp");
  a->root.text = "a.cmp";
  b->root.text = "b.cmp";
  // Both hold C1, C2 and L1; a holds "l1" twice more, in other letter case.
  a->AddDef()->name = "l1";
  EXPECT_EQ(
      DuplicateComponentLines(),
      (std::vector<std::string>{"Found l1 in file a.cmp more then once", "C1 found in files a.cmp and b.cmp",
                                "L1 found in files a.cmp and b.cmp", "C2 found in files a.cmp and b.cmp",
                                "l1 found in files a.cmp and b.cmp"}));
  // Beyond ten the list is cut and the total told.
  for (int i = 0; i < 8; ++i) a->AddDef()->name = "X";  // seven more
  const std::vector<std::string> lines = DuplicateComponentLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[10], "...");
  EXPECT_EQ(lines[11], "12 total");
  RemoveAllLibraries();
  EXPECT_TRUE(DuplicateComponentLines().empty());
}

TEST_F(ComponentEditorSessionTest, InfoOfGroupsAndClearPalettesOfWritableLibraries) {
  ComponentLibrary* a = Load("a.cmp");
  ComponentLibrary* b = Load("b.cmp");
  CountComponentsPerGroup(true);
  EXPECT_EQ(GroupInfoText(*a->root.FindByName("Passive")), "Group: Passive\r\nComponent count:3");
  const std::string info = GroupInfoText(a->root);
  const std::string head = "File: " + a->header.fileName + "\r\nComponent count:3\r\nFile Size=" +
                           std::to_string(FileText(a->header.fileName).size()) + "\r\nTime modified=";
  ASSERT_EQ(info.substr(0, head.size()), head);
  EXPECT_EQ(info.size(), head.size() + 24);  // "Fri Jan  1 01:02:03 2027", no line end

  a->definitions[0]->flags |= 3;
  b->definitions[1]->flags |= 9;
  b->header.writable = 0;
  EXPECT_TRUE(ClearPalettes());
  EXPECT_EQ(a->definitions[0]->flags & 0xf, 0u);
  EXPECT_EQ(a->header.changed, 1);
  // A read-only library keeps its palettes and is not marked.
  EXPECT_EQ(b->definitions[1]->flags & 0xf, 9u);
  EXPECT_EQ(b->header.changed, 0);
  EXPECT_FALSE(ClearPalettes());
}

}  // namespace
}  // namespace orvx
