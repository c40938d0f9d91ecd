// The shape editor in the running program: opened from the Windows menu on
// a fixture library, a shape added, renamed and deleted as a user does it
// with the left column's buttons, name edit and tool bar, and the editor closed
// through its save list; what it saved is read back from disk.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "circuit/component_group.h"
#include "core/commands/command_ids.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/shape_library.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/library_windows/component_editor_dialogs.h"
#include "desktop/library_windows/shape_editor_window.h"

namespace orvx::testing {
namespace {

class ShapeEditorPath : public UserPathFixture {
 protected:
  // Chooses Windows > Shape Editor... and runs the script once the editor
  // is up; returns when the editor has closed.
  static bool OpenEditor(UserPath& user, const std::function<void(CShapeEditDlg&)>& script) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* editor = dynamic_cast<CShapeEditDlg*>(DialogTitled("Shape Editor"));
      if (!editor) return;
      poll.stop();
      QMetaObject::invokeMethod(qApp, [&script, editor] { script(*editor); }, Qt::QueuedConnection);
    });
    poll.start();
    const bool chosen = user.ChooseMenu("Windows", "Shape Editor...");
    poll.stop();
    return chosen;
  }

  static std::vector<std::string> TreeTexts(const QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
      texts.push_back((*it)->text(0).toStdString());
    return texts;
  }

  static void ClickText(UserPath& user, QTreeWidget* tree, const std::string& text) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->text(0).toStdString() == text) {
        tree->scrollToItem(*it);
        user.Pump();
        user.Click(tree->viewport(), tree->visualItemRect(*it).center());
        return;
      }
    ADD_FAILURE() << "no tree item " << text;
  }

  // A right click on the item, then the menu's entry; the entries shown.
  static std::vector<std::string> ChooseFromTreeMenu(UserPath& user, QTreeWidget* tree, const std::string& text,
                                                     const QString& entry) {
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
      if ((*it)->text(0).toStdString() == text) item = *it;
    if (!item) {
      ADD_FAILURE() << "no tree item " << text;
      return {};
    }
    std::vector<std::string> shown = ChooseFromPopupMenu(
        [&] {
          const QPoint at = tree->visualItemRect(item).center();
          QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
          QApplication::sendEvent(tree->viewport(), &event);
        },
        entry);
    user.Pump();
    return shown;
  }

  static void Press(UserPath& user, CShapeEditDlg& editor, int id) {
    auto* button = editor.Item<QPushButton>(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_TRUE(button->isEnabled()) << id;
    user.Click(button, button->rect().center());
  }

  // The program's shape libraries give way to one fixture library.
  std::string UseFixtureLibrary() {
    ShapeLibraryList& list = ShapeLibraries();
    while (list.Count() > 0) RemoveShapeLibrary(list, 0);
    const std::string path = dir_.Path("fixture.shp");
    ShapeLibrary* library = list.At(AddShapeLibrary(list, path.c_str()));
    library->header.writable = 1;
    AddShapeObject(*library->AddShape("Res"), kKindRectangle)->rect = {0, 0, 32, 16};
    AddShapeObject(*library->AddShape("Amp"), kKindLine)->rect = {0, 0, 24, 0};
    library->BuildNameIndex();
    EXPECT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    return path;
  }
};

TEST_F(ShapeEditorPath, AddsRenamesSortsAndDeletesShapesAndSavesOnClose) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    std::vector<std::string> opened, added, renamed, deleted;
    std::vector<std::string> menu, grouped, sorted;
    std::string shownName, found;
    bool areaShown = false;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      EXPECT_FALSE(user.FindMenuItem("Windows", "Shape Editor...").enabled);
      opened = TreeTexts(editor.Tree());
      areaShown = editor.DrawingArea() && editor.DrawingArea()->isVisible() &&
                  editor.DrawingArea()->objectName() == "ShapeArea";
      shownName = editor.Item<QLineEdit>(kShapeNameEdit)->text().toStdString();
      // New Shape asks for its name.
      user.AnswerDialogWithKeys("New Shape", "Diode", "OK");
      Press(user, editor, kCmdShapeNewShape);
      added = TreeTexts(editor.Tree());
      // The name edit renames the shape when it loses the focus.
      auto* name = editor.Item<QLineEdit>(kShapeNameEdit);
      user.Click(name, name->rect().center());
      QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(name, "Zener");
      QTest::keyClick(name, Qt::Key_Return);
      user.Pump();
      renamed = TreeTexts(editor.Tree());
      // Sort from the tool bar: the library's shapes in name order.
      user.AnswerDialog("Sort", "OK");
      QToolButton* sort = editor.ToolButton(kCmdCompSort);
      ASSERT_NE(sort, nullptr);
      user.Click(sort, sort->rect().center());
      sorted = TreeTexts(editor.Tree());
      // Find Shape selects the first shape matching the typed pattern.
      user.AnswerDialogWithKeys("Find Shape", "ze*", "OK");
      QToolButton* find = editor.ToolButton(kCmdShapeFind);
      ASSERT_NE(find, nullptr);
      user.Click(find, find->rect().center());
      found = editor.Item<QLineEdit>(kShapeNameEdit)->text().toStdString();
      ClickText(user, editor.Tree(), "Amp (not used)");
      // Delete asks first.
      user.AnswerDialog("", "OK");
      Press(user, editor, kCmdShapeDelete);
      deleted = TreeTexts(editor.Tree());
      // The tree's menu adds a group under the library.
      user.AnswerDialogWithKeys("Add Group", "Diodes", "OK");
      menu = ChooseFromTreeMenu(user, editor.Tree(), path + " (2)", "Add Group");
      grouped = TreeTexts(editor.Tree());
      // The components of the program's own libraries lost their shapes:
      // the save list is preceded by their warnings.
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Save");  // the save list, its file ticked
      Press(user, editor, kShapeCloseButton);
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_FALSE(ShapeEditorOpen());
    EXPECT_TRUE(areaShown);
    EXPECT_EQ(shownName, "Res");
    const std::string root = path + " (2)";
    EXPECT_EQ(opened, (std::vector<std::string>{root, "Res (not used)", "Amp (not used)"}));
    EXPECT_EQ(added, (std::vector<std::string>{path + " (3)", "Res (not used)", "Amp (not used)", "Diode (not used)"}));
    EXPECT_EQ(renamed.back(), "Zener (not used)");
    EXPECT_EQ(sorted, (std::vector<std::string>{path + " (3)", "Amp (not used)", "Res (not used)", "Zener (not used)"}));
    EXPECT_EQ(found, "Zener");
    EXPECT_EQ(deleted, (std::vector<std::string>{root, "Res (not used)", "Zener (not used)"}));
    EXPECT_EQ(menu, (std::vector<std::string>{"Add Shape", "Add Group", "Delete..."}));
    EXPECT_EQ(grouped, (std::vector<std::string>{root, "Diodes (0)", "Res (not used)", "Zener (not used)"}));
    // On disk: version 11.0 with Res and Zener, without Amp.
    const std::string saved = ReadWholeFile(path);
    EXPECT_NE(saved.find("11.0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Zener"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Amp"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Diodes"), std::string::npos) << saved;
    ASSERT_EQ(user.MessagesSeen().size(), 2u);
    EXPECT_EQ(user.MessagesSeen()[0], ": Delete the shape Amp?");
    // At most six warnings, one a line.
    const std::string& warnings = user.MessagesSeen()[1];
    int count = 0;
    for (std::size_t at = warnings.find("Warning a Component"); at != std::string::npos;
         at = warnings.find("Warning a Component", at + 1))
      ++count;
    EXPECT_EQ(count, 6) << warnings;
    // The program's library list outlives this run: as it was.
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  });
  EXPECT_EQ(status, 0);
}

// Tool bar's Save in Version writes a copy in the version the library save
// dialog offers (the one chosen last preselected) and the library keeps
// its own file; a group dragged onto another moves into it with its shapes.
TEST_F(ShapeEditorPath, SavesACopyInAnOlderVersionAndMovesGroups) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    {
      ShapeLibrary* library = ShapeLibraries().At(0);
      ComponentGroup* passive = AddChildGroup(&library->rootGroup, true, -1, 0);
      passive->text = "Passive";
      library->shapes[0]->groupId = passive->id;
      AddChildGroup(&library->rootGroup, true, -1, 0)->text = "Parts";
      ASSERT_EQ(library->Save(kShapeLibraryCurrentVersion), 0);
    }
    const std::string copy = dir_.Path("for_ov6.shp");
    LastSaveVersion(ShapeLibraries().filterId) = 10;
    std::vector<std::string> moved;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      QToolButton* button = editor.ToolButton(kCmdShapeSaveInVersion);
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->isEnabled());
      user.AnswerDialogWithText("Save Shapes in an Older Version", copy, "OK");
      user.Click(button, button->rect().center());
      // "Passive" dropped into "Parts" takes Res with it.
      QTreeWidgetItem* passive = nullptr;
      QTreeWidgetItem* parts = nullptr;
      for (QTreeWidgetItemIterator it(editor.Tree()); *it; ++it) {
        if ((*it)->text(0) == "Passive (1)") passive = *it;
        if ((*it)->text(0) == "Parts (0)") parts = *it;
      }
      ASSERT_TRUE(passive && parts);
      editor.DropItem(passive, parts, false, true);
      user.Pump();
      moved = TreeTexts(editor.Tree());
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      Press(user, editor, kShapeCloseButton);
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_EQ(LastSaveVersion(ShapeLibraries().filterId), 10u);  // "OV6", preselected and kept
    // The copy is the old binary form; the library still names its own file.
    const std::string written = ReadWholeFile(copy);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.find("[Main]"), std::string::npos);
    EXPECT_NE(written.find("Res"), std::string::npos);
    EXPECT_EQ(ShapeLibraries().At(0)->Path(), path);
    const std::string root = path + " (2)";
    EXPECT_EQ(moved, (std::vector<std::string>{root, "Parts (1)", "Passive (1)", "Res (not used)", "Amp (not used)"}));
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  });
  EXPECT_EQ(status, 0);
}

// The pointer over the drawing area shows its drawing position in the
// status panes; a drag that leaves the area scrolls it a step per tick.
// Over the tool bar and the buttons the first pane tells what they do.
TEST_F(ShapeEditorPath, ShowsThePointerAndScrollsWhileADragLeavesTheArea) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    UseFixtureLibrary();
    std::string x, y;
    std::vector<std::string> hints;
    int before = 0, after = 0, released = 0;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      QWidget* area = editor.DrawingArea();
      ASSERT_NE(editor.StatusBar(), nullptr);
      const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), area->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
      };
      const auto hover = [&](QWidget* widget) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(widget, &enter);
        return editor.PaneText(0);
      };
      // Zoom 4, scrolled to (-32, -32): pixel (100, 40) is (-7, -22).
      send(QEvent::MouseMove, {100, 40}, Qt::NoButton);
      x = editor.PaneText(1);
      y = editor.PaneText(2);
      hints.push_back(hover(editor.EditButton(kCmdUndo)));
      hints.push_back(editor.PaneText(1));  // emptied off the drawing area
      hints.push_back(hover(editor.findChild<QWidget*>(QString::number(kShapeCloseButton))));
      hints.push_back(hover(editor.ToolButton(kCmdCompSort)));
      before = editor.HorizontalBar()->value();
      send(QEvent::MouseButtonPress, {100, 40}, Qt::LeftButton);
      send(QEvent::MouseMove, {-20, 40}, Qt::LeftButton);
      user.WaitUntil([&] { return editor.HorizontalBar()->value() != before; });
      after = editor.HorizontalBar()->value();
      send(QEvent::MouseButtonRelease, {-20, 40}, Qt::NoButton);
      released = editor.HorizontalBar()->value();
      QTest::qWait(600);
      released = editor.HorizontalBar()->value() - released;
      Press(user, editor, kShapeCloseButton);
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return !ShapeEditorOpen(); }));
    EXPECT_EQ(x, "x=-7");
    EXPECT_EQ(y, "y=-22");
    EXPECT_EQ(hints, (std::vector<std::string>{"Takes back the last change(Can't Undo)", "",
                                               "Closes the shape editor, asking about changed libraries",
                                               "Sorts the shapes of the current library by name"}));
    EXPECT_EQ(before, -32);
    EXPECT_EQ(after, -40);
    EXPECT_EQ(ShapeEditorView().scrollX, after);
    EXPECT_EQ(released, 0);  // no scrolling once the button is up
    ShapeEditorView().scrollX = ShapeEditorView().scrollY = -32;
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  });
  EXPECT_EQ(status, 0);
}

// Move to Group on the tool bar: the selected shape's row chosen, the
// target group clicked in the dialog's right tree (a library's root takes
// nothing), Move, Close; the tree shows the shape in its new group.
TEST_F(ShapeEditorPath, MovesAShapeIntoAnotherGroupThroughTheMoveDialog) {
  const std::string file = Example("rc_lowpass.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass") != nullptr; }));
    const std::string path = UseFixtureLibrary();
    {
      ShapeLibrary* library = ShapeLibraries().At(0);
      ComponentGroup* passive = AddChildGroup(&library->rootGroup, true, -1, 0);
      passive->text = "Passive";
      library->shapes[0]->groupId = passive->id;
      AddChildGroup(&library->rootGroup, true, -1, 0)->text = "Parts";
    }
    std::vector<std::string> moved;
    bool rootRefused = false, rowsAsked = false;
    const bool chosen = OpenEditor(user, [&](CShapeEditDlg& editor) {
      ClickText(user, editor.Tree(), "Res (not used)");
      QToolButton* button = editor.ToolButton(kCmdMoveParts);
      ASSERT_NE(button, nullptr);
      ASSERT_TRUE(button->isEnabled());
      QTimer poll;
      poll.setInterval(20);
      QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = DialogTitled("Move to Group");
        if (!dialog) return;
        poll.stop();
        QMetaObject::invokeMethod(
            qApp,
            [&, dialog] {
              auto* move = dynamic_cast<CGroupMoveDlg*>(dialog);
              if (!move) return;
              rowsAsked = move->List()->topLevelItemCount() == 1 && move->List()->topLevelItem(0)->isSelected();
              QTreeWidget* target = move->TargetTree();
              QPushButton* moveButton = nullptr;
              for (QPushButton* b : move->findChildren<QPushButton*>())
                if (b->text() == "Move") moveButton = b;
              ClickText(user, target, path);
              rootRefused = moveButton && !moveButton->isEnabled();
              ClickText(user, target, "Parts");
              if (moveButton) user.Click(moveButton, moveButton->rect().center());
              for (QPushButton* b : move->findChildren<QPushButton*>())
                if (b->text() == "Close") user.Click(b, b->rect().center());
            },
            Qt::QueuedConnection);
      });
      poll.start();
      user.Click(button, button->rect().center());
      poll.stop();
      moved = TreeTexts(editor.Tree());
      user.AnswerDialog("Orvane", "OK");
      user.AnswerDialog("Shape Editor", "Don't Save");
      Press(user, editor, kShapeCloseButton);
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    EXPECT_TRUE(rowsAsked);
    EXPECT_TRUE(rootRefused);
    const std::string root = path + " (2)";
    EXPECT_EQ(moved, (std::vector<std::string>{root, "Passive (0)", "Parts (1)", "Res (not used)", "Amp (not used)"}));
    while (ShapeLibraries().Count() > 0) RemoveShapeLibrary(ShapeLibraries(), 0);
    LoadAllShapeLibraries(ShapeLibraries());
    ResolveComponentShapes();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
