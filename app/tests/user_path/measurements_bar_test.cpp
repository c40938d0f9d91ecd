// The measurements bar as a user meets it: after a schematic's transient
// run, Measurements on the analysis menu opens the bar with the default
// performance table (the pulse's top and bottom read as the hand values,
// a period the 5 ms run cannot hold shown as a failed, red cell); a click
// on a cell opens its menu, whose commands comment the cell out and in and
// copy its text; a double click edits it in the performance-function
// picker; the same menu item hides the bar again.
#include "desktop/windows/analysis/measurements_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "core/commands/command_ids.h"
#include "core/numbers/engineering_numbers.h"
#include "core/tests/file_test_util.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/analysis/measurements_settings_dlg.h"

namespace orvx::testing {
namespace {

class MeasurementsBarTest : public UserPathFixture {
 protected:
  // Clicks the cell and chooses the menu item of the command from the menu
  // the click opens; false when no such item was offered.
  static bool ChooseCellCommand(UserPath& user, QTableWidget* grid, int row, int column, int command) {
    bool chosen = false;
    // The menu opens at the press, not after the double-click time: with
    // that time long, it is up well before the time is over.
    const int doubleClickTime = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(4000);
    QElapsedTimer since;
    qint64 openedAfter = -1;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      if (openedAfter < 0) openedAfter = since.elapsed();
      for (QAction* action : menu->actions())
        if (action->objectName() == QString::number(command)) {
          chosen = true;
          action->trigger();
        }
      menu->close();
    });
    picker.start(20);
    since.start();
    user.Click(grid->viewport(), grid->visualItemRect(grid->item(row, column)).center());
    user.WaitUntil([&] { return chosen; }, 6000);
    user.Pump(50);
    picker.stop();
    QApplication::setDoubleClickInterval(doubleClickTime);
    EXPECT_GE(openedAfter, 0);
    EXPECT_LT(openedAfter, 2000);
    return chosen;
  }
  static int RowOf(QTableWidget* grid, const char* function) {
    for (int r = 0; r < grid->rowCount(); ++r)
      if (grid->item(r, 0) && grid->item(r, 0)->text() == function) return r;
    return -1;
  }
  static int ColumnOf(QTableWidget* grid, const char* curve) {
    for (int c = 0; c < grid->columnCount(); ++c)
      if (grid->horizontalHeaderItem(c) && grid->horizontalHeaderItem(c)->text() == curve) return c;
    return -1;
  }
  static double Value(QTableWidget* grid, int row, int column) {
    int error = 0;
    const double v = ParseNumber(grid->item(row, column)->text().toStdString().c_str(), &error);
    EXPECT_EQ(error, 0) << grid->item(row, column)->text().toStdString();
    return v;
  }
};

TEST_F(MeasurementsBarTest, TheMenuOpensTheDefaultTableAndItsCellMenuActs) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }));
    user.Pump(200);

    const UserPath::MenuEntry entry = user.FindMenuItem("Transient", "Measurements");
    ASSERT_TRUE(entry.found);
    EXPECT_TRUE(entry.enabled);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Measurements"));
    QDockWidget* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      bar = user.MainWindow()->findChild<QDockWidget*>(QString::number(kMeasurementsBarId));
      return bar && bar->isVisible();
    }));
    EXPECT_EQ(bar->windowTitle(), "Measurements");
    auto* grid = bar->findChild<QTableWidget*>(QString::number(kPerformanceGridId));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Function");
    const int in = ColumnOf(grid, "V(IN)");
    const int high = RowOf(grid, "High_Y"), low = RowOf(grid, "Low_Y"), period = RowOf(grid, "Period");
    ASSERT_GE(in, 1);
    ASSERT_GE(high, 0);
    ASSERT_GE(low, 0);
    ASSERT_GE(period, 0);
    // PULSE(1 2 ...): the source sits at 1 V, then at 2 V from 0.1 ms on.
    EXPECT_NEAR(Value(grid, high, in), 2.0, 1e-9);
    EXPECT_NEAR(Value(grid, low, in), 1.0, 1e-9);
    // 1 V for 0.1 ms, then 2 V for 4.9 ms (the 1 us edges aside): the mean
    // (0.1 + 9.8) / 5 = 1.98 V, the RMS sqrt((0.1 + 19.6) / 5) = 1.985 V.
    const int average = RowOf(grid, "Average"), rms = RowOf(grid, "RMS");
    ASSERT_GE(average, 0);
    ASSERT_GE(rms, 0);
    EXPECT_NEAR(Value(grid, average, in), 1.98, 0.005);
    EXPECT_NEAR(Value(grid, rms, in), std::sqrt(19.7 / 5), 0.005);
    // Its 20 ms period does not fit into the 5 ms run: a failed cell.
    EXPECT_TRUE(grid->item(period, in)->data(kMeasurementErrorRole).toBool())
        << grid->item(period, in)->text().toStdString();
    EXPECT_FALSE(grid->item(high, in)->data(kMeasurementErrorRole).toBool());

    // Comment the cell out and in again: its value comes back.
    const QString before = grid->item(high, in)->text();
    ASSERT_TRUE(ChooseCellCommand(user, grid, high, in, kCmdToggleMeasurementCell));
    EXPECT_NE(grid->item(high, in)->text(), before);
    ASSERT_TRUE(ChooseCellCommand(user, grid, high, in, kCmdToggleMeasurementCell));
    EXPECT_EQ(grid->item(high, in)->text(), before);
    // Copy puts the cell's text on the clipboard.
    ASSERT_TRUE(ChooseCellCommand(user, grid, low, in, kCmdCopyMeasurementCell));
    EXPECT_EQ(QApplication::clipboard()->text(), grid->item(low, in)->text());

    // A double click edits the cell in the picker; OK keeps its call. Its
    // first press opens the cell menu, so the second press reaches the
    // menu, as the window system routes it to the open pop-up.
    user.AnswerDialog("Performance Functions", "OK");
    const QPoint cell = grid->visualItemRect(grid->item(high, in)).center();
    bool secondPressed = false;
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu || secondPressed) return;
      secondPressed = true;
      // The menu opened with its corner at the first press.
      QTest::mousePress(menu, Qt::LeftButton, {}, QPoint(1, 1));
    });
    second.start(20);
    user.Click(grid->viewport(), cell);
    EXPECT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }, 5000));
    second.stop();
    EXPECT_TRUE(secondPressed);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(grid->item(high, in)->text(), before);

    // Settings... on the bar's tool bar: High_Y removed with its button,
    // then OK; the row goes from the table, the others keep their values.
    QToolButton* settings = nullptr;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->objectName() == QString::number(kCmdMeasurementSettings))
        settings = b;
    ASSERT_NE(settings, nullptr);
    const int rows = grid->rowCount();
    const QString lowText = grid->item(low, in)->text();
    QTimer remover;
    bool removed = false;
    QObject::connect(&remover, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Measurement Settings");
      auto* chosen =
          dialog ? dialog->findChild<QListWidget*>(QString::number(kChosenFunctionsList)) : nullptr;
      auto* remove =
          dialog ? dialog->findChild<QPushButton*>(QString::number(kRemoveFunctionButton)) : nullptr;
      if (!chosen || !remove || removed) return;
      removed = true;
      chosen->setCurrentRow(high);
      QTest::mouseClick(remove, Qt::LeftButton);
      if (QPushButton* ok = ControlWithText<QPushButton>(dialog, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    remover.start(20);
    user.Click(settings, settings->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return removed && !user.FindWindow("Measurement Settings"); }, 5000));
    remover.stop();
    EXPECT_EQ(grid->rowCount(), rows - 1);
    EXPECT_EQ(RowOf(grid, "High_Y"), -1);
    EXPECT_EQ(grid->item(RowOf(grid, "Low_Y"), in)->text(), lowText);

    // The menu item hides the bar again, and is checked only while it shows.
    const UserPath::MenuEntry again = user.FindMenuItem("Transient", "Measurements");
    EXPECT_TRUE(again.found && again.enabled) << again.text;
    QAction* command = CommandAction(kCmdMeasurements);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isChecked());
    ASSERT_TRUE(user.ChooseMenu("Transient", "Measurements"));
    EXPECT_TRUE(user.WaitUntil([&] { return !bar->isVisible(); }));
    user.FindMenuItem("Transient", "Measurements");
    EXPECT_FALSE(command->isChecked());
  });
  EXPECT_EQ(status, 0);
}

// A curve dragged by its label from the plot into the bar's waveform grid:
// V(OUT), taken out of the grid in Settings..., goes back in before the
// column it is dropped on, with its values; a drop beside the grid changes
// nothing.
TEST_F(MeasurementsBarTest, ACurveLabelDroppedOnTheGridAddsItsColumn) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const std::string output = dir_.Path("rc_lowpass_schematic.TNO");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(output).empty(); }));
    user.Pump(200);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Measurements"));
    QDockWidget* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      bar = user.MainWindow()->findChild<QDockWidget*>(QString::number(kMeasurementsBarId));
      return bar && bar->isVisible();
    }));
    auto* grid = bar->findChild<QTableWidget*>(QString::number(kPerformanceGridId));
    ASSERT_NE(grid, nullptr);
    ASSERT_GE(ColumnOf(grid, "V(OUT)"), 1);

    // Settings...: V(OUT) removed from the chosen curves.
    QToolButton* settings = nullptr;
    for (QToolButton* b : bar->findChildren<QToolButton*>())
      if (b->defaultAction() && b->defaultAction()->objectName() == QString::number(kCmdMeasurementSettings))
        settings = b;
    ASSERT_NE(settings, nullptr);
    QTimer remover;
    bool removed = false;
    QObject::connect(&remover, &QTimer::timeout, [&] {
      QWidget* dialog = user.FindWindow("Measurement Settings");
      auto* chosen = dialog ? dialog->findChild<QListWidget*>(QString::number(kChosenCurvesList)) : nullptr;
      auto* remove = dialog ? dialog->findChild<QPushButton*>(QString::number(kRemoveCurveButton)) : nullptr;
      if (!chosen || !remove || removed) return;
      const QList<QListWidgetItem*> out = chosen->findItems("V(OUT)", Qt::MatchExactly);
      if (out.isEmpty()) return;
      removed = true;
      chosen->setCurrentItem(out.front());
      QTest::mouseClick(remove, Qt::LeftButton);
      if (QPushButton* ok = ControlWithText<QPushButton>(dialog, "OK")) QTest::mouseClick(ok, Qt::LeftButton);
    });
    remover.start(20);
    user.Click(settings, settings->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return removed && !user.FindWindow("Measurement Settings"); }, 5000));
    remover.stop();
    user.Pump(50);
    ASSERT_EQ(ColumnOf(grid, "V(OUT)"), -1);
    const int columns = grid->columnCount();
    const int in = ColumnOf(grid, "V(IN)");
    ASSERT_GE(in, 1);

    // V(OUT)'s label in the plot window.
    const PlotWindow w = FindPlotWindow(user);
    ASSERT_NE(w.doc, nullptr);
    auto* window = dynamic_cast<CPlotViewWnd*>(w.plot);
    if (!window) window = w.frame->findChild<CPlotViewWnd*>();
    ASSERT_NE(window, nullptr);
    QPoint label(-1, -1);
    for (const PlotWaveform& c : w.doc->InUseRecords())
      if (c.expressionText[1] == "V(OUT)") {
        const PlotWaveform::PanelLayout& lay = c.layout[window->view.panel];
        label = QPoint(lay.labelX + lay.labelWidth[1] / 2, lay.labelY + window->view.lineHeight / 2);
      }
    ASSERT_GE(label.x(), 0);
    // The picture of the label shown over the desktop while it is carried.
    const auto dragImage = []() -> QWidget* {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "LabelDragImage" && w->isVisible()) return w;
      return nullptr;
    };
    const auto dragTo = [&](QWidget* target, QPoint at) {
      QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, label);
      QTest::mouseMove(window, label + QPoint(8, 0));
      const QPoint there = window->mapFromGlobal(target->mapToGlobal(at));
      QTest::mouseMove(window, there);
      user.Pump(20);
      // It follows the pointer and shows the label's text: dark pixels on
      // a light ground, as wide as the label's text.
      QWidget* image = dragImage();
      EXPECT_NE(image, nullptr) << "the label is dragged without a picture";
      if (image) {
        EXPECT_EQ(image->geometry().topLeft(), window->mapToGlobal(there));
        const QImage shown = image->grab().toImage();
        int ink = 0;
        for (int y = 0; y < shown.height(); ++y)
          for (int x = 0; x < shown.width(); ++x) ink += qGray(shown.pixel(x, y)) < 100;
        EXPECT_GT(ink, 10);
        EXPECT_GE(shown.width(), window->fontMetrics().horizontalAdvance("V(OUT)"));
      }
      QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, there);
      user.Pump(100);
      EXPECT_EQ(dragImage(), nullptr) << "the picture goes with the drop";
    };
    // Beside the grid, on the bar's tool bar: nothing changes.
    dragTo(settings, settings->rect().center());
    EXPECT_EQ(grid->columnCount(), columns);
    EXPECT_EQ(window->DraggedLabelCurve(), -1);
    // On V(IN)'s column: V(OUT) goes in before it, its cells computed.
    const QRect inCell = grid->visualItemRect(grid->item(0, in));
    dragTo(grid->viewport(), inCell.center());
    ASSERT_EQ(grid->columnCount(), columns + 1);
    EXPECT_EQ(ColumnOf(grid, "V(OUT)"), in);
    EXPECT_EQ(ColumnOf(grid, "V(IN)"), in + 1);
    const int high = RowOf(grid, "High_Y");
    ASSERT_GE(high, 0);
    EXPECT_FALSE(grid->item(high, in)->text().isEmpty());
    // The same curve again: the grid has it already.
    dragTo(grid->viewport(), inCell.center());
    EXPECT_EQ(grid->columnCount(), columns + 1);
  });
  EXPECT_EQ(status, 0);
}

// The .Measure tab of a deck with .MEASURE statements: an RC of 1 ms
// charged by a 1 V step at 0.1 ms rises from 10 % to 90 % in
// RC ln 9 = 2.197 ms and reaches half way at 0.1 ms + RC ln 2.
TEST_F(MeasurementsBarTest, TheMeasureTabShowsTheDecksMeasurements) {
  const std::string deck =
      "RC step\nV1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)\nR1 IN OUT 1k\nC1 OUT 0 1u\n.TRAN 1u 6m 0 1u\n"
      ".MEAS TRAN RISE_RC TRIG V(OUT) VAL=0.1 RISE=1 TARG V(OUT) VAL=0.9 RISE=1\n"
      ".MEAS TRAN HALF_RC WHEN V(OUT)=0.5 RISE=1\n.END\n";
  const std::string file = dir_.Write("rc_step.cir", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_step") != nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
    QWidget* limits = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
    QPushButton* run = ControlWithText<QPushButton>(limits, "Run");
    ASSERT_NE(run, nullptr);
    user.Click(run, run->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; }));
    user.Pump(200);
    ASSERT_TRUE(user.ChooseMenu("Transient", "Measurements"));
    QDockWidget* bar = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      bar = user.MainWindow()->findChild<QDockWidget*>(QString::number(kMeasurementsBarId));
      return bar && bar->isVisible();
    }));
    // The user picks the .Measure tab; its stale values are computed then.
    auto* tabs = bar->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    user.Click(tabs, tabs->tabRect(1).center());
    auto* grid = bar->findChild<QTableWidget*>(QString::number(kMeasureGridId));
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return grid->isVisible() && grid->rowCount() == 2; }));
    EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), "Name");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_EQ(grid->item(0, 0)->text(), "RISE_RC");
    EXPECT_NEAR(Value(grid, 0, 1), 1e-3 * std::log(9.0), 5e-6);
    EXPECT_NEAR(Value(grid, 1, 1), 0.1e-3 + 1e-3 * std::log(2.0), 5e-6);
  });
  EXPECT_EQ(status, 0);
}

// A deck's analysis run, left and run again: the second run measures as
// the first did (its measurements are not taken for names in use).
TEST_F(MeasurementsBarTest, ADeckRunAgainAfterItsAnalysisWasLeftMeasuresAgain) {
  const std::string deck =
      "RC step\nV1 IN 0 PULSE(0 1 0.1m 1n 1n 10 20)\nR1 IN OUT 1k\nC1 OUT 0 1u\n.TRAN 1u 6m 0 1u\n"
      ".MEAS TRAN HALF_RC WHEN V(OUT)=0.5 RISE=1\n.END\n";
  const std::string file = dir_.Write("rc_step.cir", deck);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_step") != nullptr; }));
    for (int run = 0; run < 2; ++run) {
      std::remove(dir_.Path("rc_step.TNO").c_str());
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Analysis", "Transient...").enabled; })) << run;
      ASSERT_TRUE(user.ChooseMenu("Analysis", "Transient..."));
      QWidget* limits = nullptr;
      ASSERT_TRUE(
          user.WaitUntil([&] { return (limits = user.FindWindow("Transient Analysis Limits")) != nullptr; }));
      QPushButton* button = ControlWithText<QPushButton>(limits, "Run");
      ASSERT_NE(button, nullptr);
      user.Click(button, button->rect().center());
      ASSERT_TRUE(user.WaitUntil([&] { return user.FindMenuItem("Transient", "Measurements").enabled; })) << run;
      user.Pump(200);
      EXPECT_NE(ReadWholeFile(dir_.Path("rc_step.TNO")).find("HALF_RC"), std::string::npos) << run;
      ASSERT_TRUE(user.ChooseMenu("File", "Exit Analysis"));
    }
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
