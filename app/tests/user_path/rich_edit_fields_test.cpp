// The program's rich expression fields as a user meets them in the analysis
// limits dialog: a right click in a grid cell tells the dialog, which opens
// its expression menu; a Y expression opened in the zoomed editor changes case
// with Ctrl+L and Ctrl+U, and its right-click menu offers the limits'
// expression menu before the edit entries; a chosen constant goes in at
// the caret, and OK gives the cell the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"

namespace orvx::testing {
namespace {

class RichEditFieldsTest : public UserPathFixture {
 protected:
  // The visible menu item with the text (without '&'), null when none.
  static QAction* Item(QMenu* menu, const QString& text) {
    if (!menu) return nullptr;
    for (QAction* a : menu->actions())
      if (a->text().remove('&') == text) return a;
    return nullptr;
  }
  static QMenu* ShownPopup(UserPath& user, QMenu* besides = nullptr) {
    QMenu* shown = nullptr;
    user.WaitUntil(
        [&] {
          for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<QMenu*>(top); popup && popup != besides && popup->isVisible())
              shown = popup;
          return shown != nullptr;
        },
        3000);
    return shown;
  }
};

TEST_F(RichEditFieldsTest, CellsAndTheZoomedYExpressionAreExpressionRichEdits) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    CLimitsGridCell* y = nullptr;
    for (CLimitsGridCell* cell : limits->findChildren<CLimitsGridCell*>())
      if (cell->isVisible() && cell->text() == "V(OUT)") y = cell;
    ASSERT_NE(y, nullptr);
    // A right click in the cell opens the expression menu under it, with
    // no edit entries.
    std::string cellMenu;
    QTimer::singleShot(0, [&] {
      if (QMenu* menu = ShownPopup(user)) {
        for (QAction* a : menu->actions()) cellMenu += a->text().remove('&').toStdString() + "|";
        menu->close();
      }
    });
    QTest::mousePress(y->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(4, y->height() / 2));
    QTest::mouseRelease(y->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(4, y->height() / 2));
    EXPECT_NE(cellMenu.find("Constants"), std::string::npos) << cellMenu;
    EXPECT_EQ(cellMenu.find("Select All"), std::string::npos) << cellMenu;
    user.Click(y, QPoint(4, y->height() / 2));
    QPushButton* expand = ControlWithText<QPushButton>(limits, "Expand");
    ASSERT_TRUE(expand && expand->isEnabled());

    // The editor is modal: it is worked while the click that opened it
    // waits, and closed by its own OK.
    user.LetRun("Y Expression");
    std::string lower, upper, withMenu, menuTitles;
    bool zoomGreyed = false;
    QTimer::singleShot(0, [&] {
      QWidget* editorWindow = nullptr;
      user.WaitUntil([&] { return (editorWindow = QApplication::activeModalWidget()) != nullptr; });
      if (!editorWindow) return;
      // Whatever happens below, the editor closes.
      struct Closer {
        QWidget* w;
        ~Closer() {
          if (auto* ok = ControlWithText<QPushButton>(w, "OK"); ok && w->isVisible())
            QTest::mouseClick(ok, Qt::LeftButton);
        }
      } closer{editorWindow};
      auto* editor = editorWindow->findChild<QTextEdit*>();
      if (!editor) return;
      editor->setFocus();
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(editor, Qt::Key_L, Qt::ControlModifier);
      lower = editor->toPlainText().toStdString();
      QTest::keyClick(editor, Qt::Key_U, Qt::ControlModifier);
      upper = editor->toPlainText().toStdString();
      QTest::keyClick(editor, Qt::Key_End);
      QTest::keyClicks(editor, "*");
      // A right click: the expression menu first, then the edit entries.
      // The press and the context-menu request the platform makes of it.
      const QPoint at(10, 10);
      QTest::mousePress(editor->viewport(), Qt::RightButton, Qt::NoModifier, at);
      QContextMenuEvent request(QContextMenuEvent::Mouse, at, editor->viewport()->mapToGlobal(at));
      QApplication::sendEvent(editor->viewport(), &request);
      QTest::mouseRelease(editor->viewport(), Qt::RightButton, Qt::NoModifier, at);
      QMenu* menu = ShownPopup(user);
      if (!menu) return;
      for (QAction* a : menu->actions()) menuTitles += a->text().remove('&').toStdString() + "|";
      if (QAction* zoom = Item(menu, "Zoom...")) zoomGreyed = !zoom->isEnabled();
      QAction* constants = nullptr;
      for (QAction* a : menu->actions())
        if (a->menu() && Item(a->menu(), "PI")) constants = a;
      if (!constants) return;
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(constants).center());
      QMenu* sub = ShownPopup(user, menu);
      QAction* pi = Item(sub, "PI");
      if (!pi) return;
      QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, sub->actionGeometry(pi).center());
      user.WaitUntil([&] { return editor->toPlainText().endsWith("PI"); }, 3000);
      withMenu = editor->toPlainText().toStdString();
    });
    user.Click(expand, expand->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_EQ(lower, "v(out)");
    EXPECT_EQ(upper, "V(OUT)");
    EXPECT_NE(menuTitles.find("Undo"), std::string::npos) << menuTitles;
    EXPECT_TRUE(zoomGreyed) << menuTitles;
    EXPECT_EQ(withMenu, "V(OUT)*PI");
    EXPECT_EQ(y->text(), "V(OUT)*PI");
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
