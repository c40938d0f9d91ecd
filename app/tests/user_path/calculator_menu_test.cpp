// The calculator's expression box as a user reaches it: opened from the
// main menu, a right click over the box offers the variables, constants,
// definitions and functions of the circuit, and the choice goes into the
// text at the caret.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class CalculatorMenuPath : public UserPathFixture {};

// Follows the path of entries through the cascades of the popup menu the
// right click opens, as a user would with the keyboard; the top entries as
// shown.
std::vector<std::string> missing;  // the entries of a menu without the one asked for

std::vector<std::string> ChooseNested(QWidget* target, const std::vector<QString>& path) {
  std::vector<std::string> top;
  missing.clear();
  std::size_t depth = 0;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    if (top.empty())
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) top.push_back(action->text().toStdString());
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == path[depth]) chosen = action;
    if (!chosen) {
      poll.stop();
      for (QAction* action : menu->actions()) missing.push_back(action->text().toStdString());
      while (QWidget* open = QApplication::activePopupWidget()) open->close();
      return;
    }
    menu->setActiveAction(chosen);
    if (++depth == path.size()) {
      poll.stop();
      QTest::keyClick(menu, Qt::Key_Return);
    } else {
      QTest::keyClick(menu, Qt::Key_Right);
    }
  });
  poll.start();
  QContextMenuEvent event(QContextMenuEvent::Mouse, target->rect().center(),
                          target->mapToGlobal(target->rect().center()));
  QApplication::sendEvent(target, &event);
  poll.stop();
  return top;
}

TEST_F(CalculatorMenuPath, TheRightClickOffersVariablesAndInsertsTheChoice) {
  dir_.Write("deck.cir", "* calculator\r\nV1 1 0 1\r\nR1 1 0 1k\r\n.TRAN 1u 1m\r\n.END\r\n");
  const int status = UserPath::Run(Arguments(dir_.Path("deck.cir")), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("deck.cir") != nullptr; }));
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("Windows", "Calculator")) << ::testing::PrintToString(user.MenuItems("Windows"));
    QWidget* calculator = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (calculator = user.FindWindow("Calculator")) != nullptr; }));
    auto* box = calculator->findChild<QComboBox*>("116");
    ASSERT_NE(box, nullptr);
    box->lineEdit()->setText("2*");
    box->lineEdit()->setCursorPosition(2);
    const std::vector<std::string> top = ChooseNested(box, {"Constants", "PI"});
    EXPECT_NE(std::find(top.begin(), top.end(), "Variables"), top.end()) << ::testing::PrintToString(top);
    EXPECT_NE(std::find(top.begin(), top.end(), "Functions"), top.end()) << ::testing::PrintToString(top);
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "2*PI") << ::testing::PrintToString(missing);
    // A function wraps what the box holds, "?" standing for its operands.
    ChooseNested(box, {"Functions", "&Trigonometric", "SIN"});
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "SIN(2*PI)") << ::testing::PrintToString(missing);
  });
  EXPECT_EQ(status, 0);
}

// Over a schematic, what the user types into the expression box is the
// box's: no letter is taken for a part key, and Ctrl+A selects the box's
// text rather than the circuit's parts.
TEST_F(CalculatorMenuPath, KeysTypedIntoTheBoxStayInTheBox) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic.cir") != nullptr; }));
    user.AnswerDialog("Did you know?", "OK");
    ASSERT_TRUE(user.ChooseMenu("Windows", "Calculator"));
    QWidget* calculator = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      calculator = user.FindWindow("Calculator");
      return calculator && calculator->isActiveWindow();
    }));
    auto* box = calculator->findChild<QComboBox*>("116");
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // The letters the circuit window has part keys for among them.
    QTest::keyClicks(QApplication::focusWidget(), "log(100)+cos(0) bdfgmqr");
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "log(100)+cos(0) bdfgmqr");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "2+3");
    EXPECT_EQ(box->lineEdit()->text().toStdString(), "2+3");
    calculator->close();
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
