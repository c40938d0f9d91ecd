// The watch window as a user meets it: opened from the analysis menu of a
// schematic's transient, an expression typed into its entry row shows its
// present value, Delete removes it, and the list is saved with the
// schematic. The breakpoint dialog takes a breakpoint the same way.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_bars.h"
#include "core/numbers/engineering_numbers.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class WatchWindowTest : public UserPathFixture {
 protected:
  // Breakpoints... from the analysis menu: the text typed into the editor
  // of the dialog's entry row, then OK; whether it was typed.
  static bool AddBreakpoint(UserPath& user, const char* text) {
    QTimer typist;
    bool typed = false;
    QObject::connect(&typist, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Breakpoints");
      auto* editor = dialog ? dialog->findChild<QPlainTextEdit*>("1087") : nullptr;
      if (!editor || typed) return;
      typed = true;
      editor->setFocus();
      for (const char* c = text; *c; ++c) QTest::keyClick(editor, *c);
      if (QPushButton* ok = ControlWithText<QPushButton>(dialog, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    typist.start(20);
    const bool chosen = user.ChooseMenu("Transient", "Breakpoints...");
    typist.stop();
    return chosen && typed;
  }
};

TEST_F(WatchWindowTest, AnExpressionTypedIntoTheEntryRowShowsItsValueAndIsSaved) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }));
    user.Pump(200);

    ASSERT_TRUE(user.ChooseMenu("Transient", "Watch"));
    QWidget* watch = nullptr;
    const auto watchWindow = [&]() -> QWidget* {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (w->isVisible() && w->windowTitle() == "Watch") return w;
      return nullptr;
    };
    ASSERT_TRUE(user.WaitUntil([&] { return (watch = watchWindow()) != nullptr; }));
    auto* list = watch->findChild<QTableWidget*>("35656");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 1) << "an empty list shows its entry row alone";
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Expr");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Value");

    const auto type = [&](const char* text) {
      user.Click(list->viewport(), list->visualItemRect(list->item(list->rowCount() - 1, 0)).center());
      // Key by key into whatever has the focus, as a keyboard types: the
      // first key opens the row's editor.
      for (const char* c = text; *c; ++c) QTest::keyClick(QApplication::focusWidget(), *c);
      user.Key(Qt::Key_Return);
      user.Pump(100);
    };
    type("v(out)*2");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 0)->text(), "v(out)*2");
    const std::string shown = list->item(0, 1)->text().toStdString();
    int error = 0;
    const double value = ParseNumber(shown.c_str(), &error);
    EXPECT_EQ(error, 0) << shown;
    EXPECT_GT(value, 0.0) << shown;
    type("nonsense(");
    EXPECT_EQ(list->item(1, 1)->text(), "Error") << "a text that does not compile shows the error word";

    // Delete takes the selected expression; the entry row cannot go.
    user.Click(list->viewport(), list->visualItemRect(list->item(1, 0)).center());
    user.Key(Qt::Key_Delete);
    user.Pump(50);
    EXPECT_EQ(list->rowCount(), 2);
    user.Key(Qt::Key_Delete);
    EXPECT_EQ(list->rowCount(), 2);

    // A breakpoint typed into the dialog's entry row is kept, enabled.
    EXPECT_TRUE(AddBreakpoint(user, "v(out)>100"));

    // F10 (Properties) in the watch window edits the values' number format.
    user.Click(list->viewport(), list->visualItemRect(list->item(0, 1)).center());
    user.AnswerDialog("Number Format", "Cancel");
    user.Key(Qt::Key_F10);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 3000));

    // F3 in the watch window leaves the analysis, as in the plot window.
    user.Key(Qt::Key_F3);
    user.Pump(300);
    // The schematic's own window saves it.
    for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
      if (w->isVisible() && w->windowTitle().contains(".cir")) {
        user.Click(w->widget(), w->widget()->rect().center());
        break;
      }
    user.Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(
        user.WaitUntil([&] { return ReadWholeFile(file).find("[Watch]") != std::string::npos; }, 3000));
    // The next set-up of the analysis opens the watch window again, with
    // its expression.
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    ASSERT_TRUE(user.WaitUntil([&] { return (watch = watchWindow()) != nullptr; }));
    list = watch->findChild<QTableWidget*>("35656");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->item(0, 0)->text(), "v(out)*2");
  });
  EXPECT_EQ(status, 0);
  const std::string saved = ReadWholeFile(file);
  EXPECT_NE(saved.find("[Watch]\r\nAnalysis=Transient\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Expr[0]=v(out)*2\r\nExprPercentWidth=80\r\nShowWin=True\r\nWindow Placement="),
            std::string::npos)
      << "the watch window was open when the plot window closed";
  EXPECT_NE(saved.find("[Breakpoint]\r\nAnalysis=Transient\r\nBP[0]=v(out)>100\r\nCheck[0]=True\r\n"),
            std::string::npos);
}

// A breakpoint on the time pauses the run in the middle; Resume from the
// analysis menu lets it finish, and its output is the whole run's.
// The watch window carries its own tool bar: Properties and Print Values.
// Print Values there switches the live values of a run, as the analysis
// View menu's item does, whose check mark follows.
TEST_F(WatchWindowTest, ItsToolBarsPrintValuesSwitchesTheLiveValues) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Watch").enabled; }));
    user.Pump(200);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Watch"));
    QWidget* watch = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
        if (w->isVisible() && w->windowTitle() == "Watch") watch = w;
      return watch != nullptr;
    }));
    user.Pump(100);
    const std::vector<CWindowToolBar*> bars = WindowBarsOf(watch);
    ASSERT_EQ(bars.size(), 1u);
    CWindowToolBar* bar = bars[0];
    EXPECT_TRUE(bar->isVisible());
    std::vector<std::string> tips;
    for (QToolButton* b : bar->ShownButtons()) tips.push_back(b->toolTip().toStdString());
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_NE(tips[1].find("Print Values"), std::string::npos) << tips[1];
    // The View menu's check mark, as the user opens the menu.
    const auto printValuesChecked = [&] {
      QMenu* view = user.OpenMenu("View");
      bool checked = false;
      for (QAction* a : view ? view->actions() : QList<QAction*>())
        if (a->text().remove('&').startsWith("Print Values")) checked = a->isChecked();
      if (view) view->close();
      user.Pump(50);
      return checked;
    };
    EXPECT_TRUE(printValuesChecked()) << "opening the watch window turns the live values on";
    QToolButton* printValues = bar->Button(334);
    ASSERT_NE(printValues, nullptr);
    user.Click(printValues, printValues->rect().center());
    user.Pump(50);
    EXPECT_FALSE(printValuesChecked());
    user.Click(printValues, printValues->rect().center());
    user.Pump(50);
    EXPECT_TRUE(printValuesChecked());
  });
  EXPECT_EQ(status, 0);
}

TEST_F(WatchWindowTest, ABreakpointPausesTheRunUntilResume) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  bool paused = false;  // the run was seen paused
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    ASSERT_TRUE(AddBreakpoint(user, "(t>=2m)*(t<2.1m)"));

    // While paused the mode pane says so; Resume from the menu goes on
    // (the breakpoint holds for a few points: each pauses once).
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      for (QLabel* label : user.MainWindow()->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith("Paused at a breakpoint")) {
          if (!paused) {
            EXPECT_TRUE(ReadWholeFile(output).empty()) << "the run has not ended";
          }
          paused = true;
          user.ChooseMenu("Transient", "Resume");
          return;
        }
    });
    watcher.start(20);
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }));
    watcher.stop();
    user.Pump(200);
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(paused);
  // The whole run is written: its last row is at 5 ms.
  EXPECT_NE(ReadWholeFile(output).find("    5.0000000000E-03 "), std::string::npos);
}

// The limits dialog's PSS button: the settings as typed, and Defaults
// writing "1", "5", "1u" into the document at once, so that Cancel keeps them.
TEST_F(WatchWindowTest, ThePSSDefaultsButtonWritesAtOnce) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* limits = OpenSchematicTransientLimits(user);
    ASSERT_NE(limits, nullptr);
    auto* pss = limits->findChild<QPushButton*>("17168");
    ASSERT_NE(pss, nullptr);
    // Opens the dialog, acts in it once it shows, and returns the fields
    // as the dialog showed them first.
    const auto inDialog = [&](const std::function<void(QWidget*)>& act) {
      std::vector<std::string> shown;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = user.FindWindow("Periodic Steady State");
        if (!dialog || !shown.empty()) return;
        for (const char* id : {"2654", "2652", "2653"})
          shown.push_back(dialog->findChild<QLineEdit*>(id)->text().toStdString());
        act(dialog);
      });
      poll.start(20);
      user.Click(pss, pss->rect().center());
      user.WaitUntil([&] { return !shown.empty() && !user.FindWindow("Periodic Steady State"); }, 5000);
      return shown;
    };
    const auto press = [](QWidget* dialog, const char* text) {
      if (QPushButton* b = ControlWithText<QPushButton>(dialog, text)) QTest::mouseClick(b, Qt::LeftButton);
    };
    inDialog([&](QWidget* dialog) {
      QLineEdit* periods = dialog->findChild<QLineEdit*>("2654");
      periods->selectAll();
      QTest::keyClicks(periods, "7");
      press(dialog, "OK");
    });
    EXPECT_EQ(inDialog([&](QWidget* dialog) {
                press(dialog, "Defaults");
                EXPECT_EQ(dialog->findChild<QLineEdit*>("2654")->text(), "1");
                press(dialog, "Cancel");
              }),
              (std::vector<std::string>{"7", "5", "1u"}));
    EXPECT_EQ(inDialog([&](QWidget* dialog) { press(dialog, "Cancel"); }),
              (std::vector<std::string>{"1", "5", "1u"}));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
