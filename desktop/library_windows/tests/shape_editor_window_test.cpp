// The shape editor window offscreen on a fixture library: its start state,
// its save list's three answers, and what a user sees (golden image).
#include "desktop/library_windows/shape_editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/component_editor_window.h"

namespace orvx {
namespace {

// Runs the shape editor on libraries made in memory and checks its first view, the effect of drops
// in its tree, and the answers of the list that asks what to save. The editor works on the global
// library list and a global view state, so tests set these up before building the dialog, and
// TearDown clears the list and the open flag. The save list is run modally and answered from a
// timer; the other two tests call the window directly.
class ShapeEditorWindowTest : public QtAppTest {
 protected:
  void TearDown() override {
    ShapeLibraries().Clear();
    ShapeEditorOpen() = false;
  }

  ScopedServicesReset reset_;
  doubles::RecordingMessages messages_;
};

TEST_F(ShapeEditorWindowTest, ShowsTreeToolBarAndDrawingArea) {
  GoldenStyleScope style;
  Services::SetMessages(&messages_);
  ShapeLibrary* library = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/fixture.shp"));
  library->header.writable = 1;
  ComponentGroup* group = AddChildGroup(&library->rootGroup, true, -1, 0);
  group->text = "Passive";
  ShapeDef* res = library->AddShape("Res");
  // The group id is what places Res under Passive; Amp gets none and stays directly under the
  // library.
  res->groupId = group->id;
  AddShapeObject(*res, kKindRectangle)->rect = {8, 0, 40, 16};
  AddShapeObject(*res, kKindLine)->rect = {0, 8, 8, 8};
  AddShapeObject(*res, kKindLine)->rect = {40, 8, 48, 8};
  library->AddShape("Amp");
  // The reset has to come before the name is set, or it would wipe it. The remembered name makes
  // the editor open on Res.
  ShapeEditorView() = ShapeEditorViewState{};
  ShapeEditorView().lastShapeName = "Res";
  CShapeEditDlg dialog(false, ShapeLibraries(), nullptr);
  dialog.Initialize();
  dialog.resize(720, 420);
  ASSERT_NE(dialog.DrawingArea(), nullptr);
  EXPECT_EQ(dialog.DrawingArea()->objectName(), "ShapeArea");
  EXPECT_EQ(dialog.Model().currentShape, res);
  EXPECT_EQ(ShapeEditorView().scrollX, -32);
  EXPECT_EQ(ShapeEditorView().zoom, 4);
  EXPECT_EQ(ShapeEditorView().viewFlags, 0x80f6u);
  std::vector<std::string> texts;
  // The iterator visits a parent before its children, so the texts come in the order a fully
  // opened tree shows them. The library's 2 counts Res inside the group as well as Amp.
  for (QTreeWidgetItemIterator it(dialog.Tree()); *it; ++it) texts.push_back((*it)->text(0).toStdString());
  EXPECT_EQ(texts, (std::vector<std::string>{library->Path() + " (2)", "Passive (1)", "Res (not used)",
                                             "Amp (not used)"}));
  // The only library is never closed.
  EXPECT_TRUE(dialog.ToolButton(kCmdShapeNewGroup)->isEnabled());
  EXPECT_FALSE(dialog.ToolButton(kCmdShapeCloseLibrary)->isEnabled());
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "shape_editor.png"));
}

TEST_F(ShapeEditorWindowTest, DropsMoveShapesAndReorderLibraries) {
  Services::SetMessages(&messages_);
  ShapeLibrary* a = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/a.shp"));
  ShapeLibrary* b = ShapeLibraries().At(AddShapeLibrary(ShapeLibraries(), "/lib/b.shp"));
  for (ShapeLibrary* library : {a, b}) library->header.writable = 1;
  a->AddShape("Res");
  a->AddShape("Amp");
  b->AddShape("Cap");
  CShapeEditDlg dialog(false, ShapeLibraries(), nullptr);
  dialog.Initialize();
  dialog.resize(720, 420);
  dialog.show();
  QApplication::processEvents();
  QTreeWidget* tree = dialog.Tree();
  // Matches the start of the text because the rows carry an ending such as a count, and searches
  // recursively because shapes lie below their library. Items are looked up afresh for each drop,
  // so none is held while the tree changes.
  auto item = [&](const QString& text) {
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  };
  auto drop = [&](const QString& from, const QString& onto) {
    QTreeWidgetItem* source = item(from);
    QTreeWidgetItem* target = item(onto);
    // A failed assertion in a lambda leaves the lambda, not the test.
    ASSERT_TRUE(source && target) << from.toStdString() << " " << onto.toStdString();
    // The drop is handed to the dialog directly, without mouse events.
    dialog.DropItem(source, target, false, false);
    QApplication::processEvents();
  };
  // Amp onto Cap: moved to b after Cap.
  drop("Amp", "Cap");
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(b->shapes[1]->name, "Amp");
  EXPECT_EQ(a->Count(), 1);
  // b's root onto a's root: b comes first.
  drop("/lib/b.shp", "/lib/a.shp");
  // Reordering moves the libraries within the list but keeps the objects, so the pointer taken at
  // the start still identifies b. Its count is now 2, Cap and Amp.
  EXPECT_EQ(ShapeLibraries().At(0), b);
  EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), "/lib/b.shp (2)");
}

TEST_F(ShapeEditorWindowTest, SaveListAnswers) {
  // One answer: the button pressed, what DoModal returns, and the save mark each entry ends with.
  // Save takes over the ticks, Don't Save clears all marks, and Cancel leaves them true even
  // though the second line was unticked.
  struct Case {
    int button;
    int result;
    std::vector<bool> saves;
  };
  // The second line is unticked before each answer.
  const Case cases[] = {{kSaveChangesSave, 6, {true, false, true}},
                        {kSaveChangesDontSave, 7, {false, false, false}},
                        {kIdCancel, 2, {true, true, true}}};
  for (const Case& c : cases) {
    std::vector<EditorSaveEntry> entries(3);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].fileName = "lib" + std::to_string(i) + ".shp";
    CSaveChangesDlg dialog("Shape Editor", entries, nullptr);
    int result = -1;
    // Queued before DoModal, which blocks; the timer fires once the modal loop runs, and its click
    // ends that loop.
    QTimer::singleShot(0, [&] {
      auto* list = dialog.Item<QListWidget>(kSaveChangesList);
      ASSERT_EQ(list->count(), 3);
      list->item(1)->setCheckState(Qt::Unchecked);
      dialog.Item<QPushButton>(c.button)->click();
    });
    result = dialog.DoModal();
    EXPECT_EQ(result, c.result) << c.button;
    std::vector<bool> saves;
    for (const EditorSaveEntry& e : entries) saves.push_back(e.save);
    EXPECT_EQ(saves, c.saves) << c.button;
  }
}

}  // namespace
}  // namespace orvx
