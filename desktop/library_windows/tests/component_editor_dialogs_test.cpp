// The component editor's dialogs offscreen: what their controls start with,
// what they hand back, and what a user sees (golden images).
#include "desktop/library_windows/component_editor_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/component_library_file.h"
#include "schematic/library/shape_library.h"

namespace orvx {
namespace {

// Builds the merge tests' libraries in program-wide registries, which outlive a single test and
// therefore have to be emptied after each one.
class ComponentDialogsTest : public QtAppTest {
 protected:
  // Component definitions point at shapes, so the component libraries go before the shape
  // libraries they refer to. The empty sources replace the search function that the info test
  // installs.
  void TearDown() override {
    SetComponentInfoSources({});
    RemoveAllLibraries();
    ShapeLibraries().Clear();
  }
  // A writable target library and a shape library with the shape "Res".
  ComponentLibrary* MergeTarget() {
    Services::SetMessages(&messages_);
    ShapeLibraries()
        .At(ShapeLibraries().Add("/lib/a.shp"))
        ->AddShape("Res")
        ->objects.push_back(ShapeObject(kKindLine));
    // Only the path is registered and no file is written there, so the target starts with no
    // components.
    ComponentLibrary* target = GetComponentLibrary(AddComponentLibrary(dir_.Path("target.cmp").c_str()));
    target->header.writable = 1;
    return target;
  }
  // Three components, two of them in the group "Passive", and their shapes.
  std::string WriteMergedFile() {
    // Same folder and base name as merged.cmp: the merge dialog is expected to find the shapes by
    // that name alone.
    dir_.Write("merged.shp",
               "[Main]\r\nFileType=shp\r\nVersion=11.00\r\n[shapedef]\r\nName=Res\r\nLine=0,0,8,0\r\n");
    // R1 and C1 stand between the group's start and its End line. L1 follows the End line and so
    // belongs to no group, which decides where a merge puts it.
    return dir_.Write("merged.cmp",
                      "[Main]\r\nFileType=CMP\r\nVersion=10.00\r\nCount=3\r\n"
                      "[group]\r\nName=\"Passive\"\r\n"
                      "[compdef]\r\nName=R1\r\nDefinition=Resistor\r\nShape=Res\r\nmemo=one percent\r\n"
                      "[compdef]\r\nName=C1\r\nDefinition=Capacitor\r\nShape=Res\r\n"
                      "[group]\r\nEnd=\"Passive\"\r\n"
                      "[compdef]\r\nName=L1\r\nDefinition=Inductor\r\nShape=Res\r\n");
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
  testing::ScratchFolder dir_;
};

// Clicks go to the controls only; the settings are read again after accept, which is when the
// dialog hands its choices back.
TEST_F(ComponentDialogsTest, SortDialogShowsAndReturnsTheChoices) {
  GoldenStyleScope style;
  CompSortSettings settings;
  CCompSortDlg dialog(settings, nullptr);
  dialog.Initialize();
  auto checked = [&](int id) { return dialog.Item<QAbstractButton>(id)->isChecked(); };
  // The defaults: natural order, all subgroups, both sorted.
  EXPECT_TRUE(checked(kSortNatural));
  EXPECT_FALSE(checked(kSortIgnoreCase));
  EXPECT_TRUE(checked(kSortSubgroups));
  EXPECT_TRUE(checked(kSortComponentsCheck));
  EXPECT_TRUE(checked(kSortGroupsCheck));
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "component_sort.png"));
  // The first two clicks each pick the other button of a pair, while the third turns off a check
  // box that started on.
  dialog.Item<QAbstractButton>(kSortIgnoreCase)->click();
  dialog.Item<QAbstractButton>(kSortThisGroup)->click();
  dialog.Item<QAbstractButton>(kSortGroupsCheck)->click();
  EXPECT_FALSE(checked(kSortNatural));  // one of each pair
  dialog.accept();
  // The settings hold the control ids themselves, so order and scope are compared with the ids of
  // the buttons clicked.
  EXPECT_EQ(settings.order, kSortIgnoreCase);
  EXPECT_EQ(settings.scope, kSortThisGroup);
  // This box was not clicked and has to keep its default, showing that the two check boxes are
  // stored independently.
  EXPECT_TRUE(settings.components);
  EXPECT_FALSE(settings.groups);
}

// Follows a partial merge: two of three rows are chosen, one from a group and one from outside
// any, and the row left behind is checked afterwards.
TEST_F(ComponentDialogsTest, MergeDialogListsAndMergesTheChosenRows) {
  ComponentLibrary* target = MergeTarget();
  const std::string file = WriteMergedFile();
  GoldenStyleScope style;
  ComponentEditorData editor;
  CMergeLibraryDlg dialog(nullptr, target, editor);
  dialog.showProgress = false;
  dialog.Initialize();
  auto* list = dialog.Item<QTreeWidget>(kMergeList);
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(dialog.GetDlgItem(kMergeMerge)->isEnabled());  // nothing listed yet
  // Setting the name does not fill the list by itself; ListFile reads the file and makes the rows.
  dialog.SetFileName(file);
  dialog.ListFile();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "one percent");
  EXPECT_TRUE(dialog.GetDlgItem(kMergeMerge)->isEnabled());
  // Rows keep the order of the file, so 0 is R1 and 2 is L1, leaving C1 unselected.
  list->topLevelItem(0)->setSelected(true);
  list->topLevelItem(2)->setSelected(true);
  // The list alone: the file's scratch path differs from run to run.
  dialog.grab();
  // The discarded grab of the whole dialog comes first so that the list has been laid out at its
  // final size before its own picture is compared.
  EXPECT_TRUE(MatchesGolden(list->grab().toImage(), "component_merge_list.png"));
  dialog.OnCommand(kMergeMerge);
  auto* added = dialog.Item<QListWidget>(kMergeAddedList);
  ASSERT_EQ(added->count(), 2);
  // R1 keeps the group it had in the file, while L1, which had none, is put in "Merge Group".
  EXPECT_EQ(added->item(0)->text().toStdString(), "Passive\\R1");
  EXPECT_EQ(added->item(1)->text().toStdString(), "Merge Group\\L1");
  EXPECT_EQ(dialog.Item<QLabel>(kMergeStatus)->text().toStdString(), "2 Components added.");
  // Merged rows leave the list: 3 less 2 leaves C1, the row that Select All then has to pick.
  EXPECT_EQ(list->topLevelItemCount(), 1);
  // The result is the target's root group, not one of the groups that received the components.
  EXPECT_EQ(dialog.MergeResult(), &target->root);
  dialog.OnCommand(kMergeSelectAll);
  EXPECT_TRUE(list->topLevelItem(0)->isSelected());
}

// Two dialogs run in turn on one target. Each has its own block, so that it is destroyed before
// the target is examined and nothing seen there can depend on a living dialog.
TEST_F(ComponentDialogsTest, MergeDialogStartsEmptyAndReportsEveryComponentAdded) {
  ComponentLibrary* target = MergeTarget();
  ComponentEditorData editor;
  {
    // Closed without a merge: no result, the target as it was.
    CMergeLibraryDlg dialog(nullptr, target, editor);
    EXPECT_EQ(dialog.TemplateId(), kMergeDialogTemplate);
    EXPECT_EQ(dialog.TargetLibrary(), target);
    EXPECT_EQ(dialog.MergeResult(), nullptr);
    EXPECT_EQ(dialog.AddedCount(), 0);
    EXPECT_EQ(dialog.FileName(), "");
    EXPECT_EQ(dialog.ShapeFileName(), "");
    dialog.Initialize();
    EXPECT_EQ(dialog.Item<QLineEdit>(kMergeFileEdit)->text().toStdString(), "");
    EXPECT_EQ(dialog.Item<QLabel>(kMergeStatus)->text().toStdString(), "");
    auto* list = dialog.Item<QTreeWidget>(kMergeList);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Name");
    EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Definition");
    EXPECT_EQ(list->headerItem()->text(2).toStdString(), "Memo");
    // Closing must not count as a merge, so the result is still null and the target's count is
    // checked to be 0 after the block.
    dialog.OnCommand(kMergeClose);
    EXPECT_EQ(dialog.MergeResult(), nullptr);
  }
  EXPECT_EQ(target->Count(), 0);

  const std::string file = WriteMergedFile();
  {
    CMergeLibraryDlg dialog(nullptr, target, editor);
    dialog.showProgress = false;
    dialog.Initialize();
    dialog.SetFileName(file);
    dialog.ListFile();
    // The shape file name was never set here; it comes from the component file, merged.cmp giving
    // merged.shp in the same folder.
    EXPECT_EQ(dialog.ShapeFileName(), dir_.Path("merged.shp"));
    dialog.OnCommand(kMergeSelectAll);
    dialog.OnCommand(kMergeMerge);
    EXPECT_EQ(dialog.AddedCount(), 3);
    EXPECT_EQ(dialog.Item<QLabel>(kMergeStatus)->text().toStdString(), "3 Components added.");
    auto* added = dialog.Item<QListWidget>(kMergeAddedList);
    ASSERT_EQ(added->count(), 3);
    EXPECT_EQ(added->item(0)->text().toStdString(), "Passive\\R1");
    EXPECT_EQ(added->item(1)->text().toStdString(), "Passive\\C1");
    EXPECT_EQ(dialog.MergeResult(), &target->root);
  }
  // The dialog is gone; what it added stays in the target.
  ASSERT_EQ(target->Count(), 3);
  EXPECT_NE(target->FindDef("C1", nullptr, false, false), nullptr);
  // The memo has to come across with the definition, not just its name and shape.
  EXPECT_EQ(target->FindDef("R1", nullptr, false, false)->memo, "one percent");
}

// A stand-alone search function replaces the real lookup, so the test decides which file and
// offset the window opens.
TEST_F(ComponentDialogsTest, InfoWindowShowsTheTextWithTheDefinitionSelected) {
  const std::string library =
      dir_.Write("amp.lib", "* amplifiers\r\n.SUBCKT AMP IN OUT\r\nR1 IN OUT 1k\r\n.ENDS\r\n");
  ComponentInfoSources sources;
  // Answers only to the upper-case "AMP", though the definition below is named "Amp": the window
  // has to raise the name to upper case before it searches.
  sources.search = [library](const std::string& name, int kind, int, LibraryFind& out) {
    if (name != "AMP" || kind != kInfoSearchSubckt) return false;
    out.fileName = library;
    // The byte where .SUBCKT starts: "* amplifiers" is 12 characters and its line end 2 more.
    out.offset = 14;
    return true;
  };
  SetComponentInfoSources(sources);
  GoldenStyleScope style;
  CCompInfoDlg* window = OpenComponentInfoWindow(nullptr);
  ASSERT_EQ(TheCompInfoWnd(), window);
  EXPECT_EQ(OpenComponentInfoWindow(nullptr), window);  // only one
  ComponentDef def;
  def.name = "Amp";
  def.type = kRowSubckt;
  ShowComponentInfo(window, &def);
  EXPECT_EQ(window->windowTitle().toStdString(), "Info: " + library);
  // The text begins at the offset, so the comment line before it is not shown, and the file's CR
  // LF pairs read back as single line feeds.
  EXPECT_EQ(window->Edit()->toPlainText().toStdString(), ".SUBCKT AMP IN OUT\nR1 IN OUT 1k\n.ENDS\n");
  // The selection covers the definition's first line without its line break.
  EXPECT_EQ(window->Edit()->textCursor().selectedText().toStdString(), ".SUBCKT AMP IN OUT");
  EXPECT_TRUE(MatchesGolden(window->grab().toImage(), "component_info.png"));
  // The search refuses this name, so the same window must drop the earlier file from its title and
  // replace the old text with a message, which spells the name as the definition does.
  def.name = "Other";
  ShowComponentInfo(window, &def);
  EXPECT_EQ(window->windowTitle().toStdString(), "Info");
  EXPECT_EQ(window->Edit()->toPlainText().toStdString(), "The Other has no associated model.");
  // Closing clears the program's pointer to the window but leaves the object alive, so the test
  // deletes it itself.
  window->OnCommand(kInfoClose);
  EXPECT_EQ(TheCompInfoWnd(), nullptr);
  delete window;
}

}  // namespace
}  // namespace orvx
