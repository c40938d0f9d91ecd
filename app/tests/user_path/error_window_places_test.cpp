// A line of the error window leads to the place its message names: a run
// that stopped at a limit field brings the limits dialog back with that
// field focused when the line is double-clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class ErrorWindowPlacesTest : public UserPathFixture {};

QLineEdit* EditShowing(QWidget* dialog, const QString& text) {
  for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
    if (edit->isVisible() && edit->text() == text) return edit;
  return nullptr;
}

// The error window: the read-only text of the main window's docked bar.
QPlainTextEdit* ErrorText(QWidget* main) {
  for (QPlainTextEdit* text : main->findChildren<QPlainTextEdit*>())
    if (text->isReadOnly() && text->isVisible()) return text;
  return nullptr;
}

TEST_F(ErrorWindowPlacesTest, ALimitFieldsErrorLineOpensTheLimitsAtTheField) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    QLineEdit* range = EditShowing(limits, "5m");
    ASSERT_NE(range, nullptr);
    user.Click(range, range->rect().center());
    range->selectAll();
    QTest::keyClicks(range, "5m+nosuch");
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    // The run stops at the field and says so in a message box too.
    user.AnswerDialog("OV11 Error", "OK");
    user.Click(run, run->rect().center());
    QPlainTextEdit* errors = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      errors = ErrorText(user.MainWindow());
      return errors && errors->toPlainText().contains("nosuch", Qt::CaseInsensitive);
    })) << (errors ? errors->toPlainText().toStdString() : "no error window");
    // The dialog closed, the line double-clicked: the dialog is back with
    // the field that failed focused.
    user.Pump(200);
    limits->close();
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("Transient Analysis Limits") == nullptr; }));
    const QRect line = errors->cursorRect(QTextCursor(errors->document()->firstBlock()));
    QTest::mouseDClick(errors->viewport(), Qt::LeftButton, Qt::NoModifier, line.center());
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    EXPECT_TRUE(user.WaitUntil([&] {
      QWidget* focused = QApplication::focusWidget();
      return focused && focused->window() == limits && focused == EditShowing(limits, "5m+nosuch");
    }));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
