// The main tool bars as a user works with them: buttons found by their
// bar's title and their tips, clicked with the mouse, doing what their
// menu items do and greying with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>
#include <QToolButton>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class ToolBarsUserPathTest : public UserPathFixture {};

// The visible button of the bar titled bar whose tip starts with tip.
QToolButton* Button(UserPath& user, const QString& bar, const QString& tip) {
  for (QToolBar* b : user.MainWindow()->findChildren<QToolBar*>())
    if (b->windowTitle() == bar && b->isVisible())
      for (QToolButton* button : b->findChildren<QToolButton*>())
        if (button->isVisible() && button->toolTip().startsWith(tip)) return button;
  return nullptr;
}

TEST_F(ToolBarsUserPathTest, UndoRedoAndSaveWithTheirButtons) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string original = ReadWholeFile(file);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QToolButton* undo = Button(user, "Edit", "Undo");
    QToolButton* redo = Button(user, "Edit", "Redo");
    QToolButton* save = Button(user, "File", "Save");
    ASSERT_TRUE(undo && redo && save);
    EXPECT_EQ(undo->toolTip().toStdString(), "Undo (Ctrl+Z)");
    EXPECT_FALSE(undo->icon().isNull());
    // Nothing done yet: greyed, as its menu item is.
    EXPECT_TRUE(user.WaitUntil([&] { return !undo->isEnabled() && !redo->isEnabled(); }, 2000));
    EXPECT_FALSE(user.FindMenuItem("Edit", "Can't Undo").enabled);
    ASSERT_TRUE(user.ChooseMenu("Edit", "Select All"));
    user.Key(Qt::Key_Delete);
    ASSERT_TRUE(user.WaitUntil([&] { return undo->isEnabled(); }, 2000));
    user.Click(save, save->rect().center());
    const std::string deleted = ReadWholeFile(file);
    EXPECT_LT(deleted.size(), original.size());
    // The Undo button takes the deletion back as its menu item does.
    user.Click(undo, undo->rect().center());
    EXPECT_TRUE(user.FindMenuItem("Edit", "Redo Delete").enabled);
    ASSERT_TRUE(user.WaitUntil([&] { return redo->isEnabled(); }, 2000));
    user.Click(save, save->rect().center());
    EXPECT_GT(ReadWholeFile(file).size(), deleted.size());
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
