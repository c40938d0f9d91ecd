// Reduce Data Points as a user works it between runs: after a transient run
// of the example low-pass, the command's dialog keeps "10th" as the plot-every
// setting, and the next run stores only every tenth point; with the discard
// box ticked the run after that keeps no points once it has finished.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "app/tests/user_path/plot_window_find.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"

namespace orvx::testing {
namespace {

class ReduceDataPointsTest : public PlotWindowFixture {
 protected:
  // Opens the command's dialog from the menu and works it with act, then OK.
  static bool WorkDialog(UserPath& user, const std::function<void(QWidget*)>& act) {
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog || !dialog->findChild<QComboBox*>("18702")) return;
      poll.stop();
      act(dialog);
      auto* ok = dialog->findChild<QPushButton*>("1");
      if (!ok) ok = ControlWithText<QPushButton>(dialog, "OK");
      if (ok) QTest::mouseClick(ok, Qt::LeftButton);
      done = true;
    });
    poll.start(20);
    if (!user.ChooseMenu("Transient", "Reduce Data Points...")) {
      poll.stop();
      return false;
    }
    return user.WaitUntil([&] { return done && !QApplication::activeModalWidget(); });
  }
  // Runs the analysis again from the menu and waits until that run is over.
  static bool RunAgain(UserPath& user, CG2DDoc& doc) {
    const auto before = doc.finishedRuns;
    if (!user.ChooseMenu("Transient", "Run")) return false;
    const bool over = user.WaitUntil([&] {
      return doc.finishedRuns != before && !RunFlags().runActive.load() &&
             user.FindMenuItem("Transient", "Run").enabled;
    });
    user.Pump(100);
    return over;
  }
};

TEST_F(ReduceDataPointsTest, PlotEveryAndDiscardActOnTheNextRuns) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  int full = 0, reduced = 0, afterDiscard = -2, recordsAfterDiscard = -1;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    PlotWindow w;
    ASSERT_NO_FATAL_FAILURE(
        RunTransientUntil(user, w, [&] { return w.doc->recordCount >= 1 && w.doc->plotRecords[0].currentPoint > 50; }));
    full = w.doc->plotRecords[0].currentPoint;
    // Every tenth point, kept as the setting of later runs.
    ASSERT_TRUE(WorkDialog(user, [](QWidget* dialog) {
      auto* every = dialog->findChild<QComboBox*>("18702");
      every->setCurrentIndex(every->findText("10th"));
      if (auto* keep = dialog->findChild<QRadioButton*>("18704")) QTest::mouseClick(keep, Qt::LeftButton);
    }));
    EXPECT_EQ(w.doc->plotRecords[0].currentPoint, full) << "keeping the setting thins nothing now";
    EXPECT_EQ(w.doc->displayReduction, 10);
    ASSERT_TRUE(RunAgain(user, *w.doc));
    reduced = w.doc->recordCount >= 1 ? w.doc->plotRecords[0].currentPoint : -1;
    // The discard box: the next run's points are dropped once it is done.
    ASSERT_TRUE(WorkDialog(user, [](QWidget* dialog) {
      if (auto* discard = dialog->findChild<QCheckBox*>("18705"))
        QTest::mouseClick(discard, Qt::LeftButton, Qt::NoModifier, QPoint(6, discard->height() / 2));
    }));
    ASSERT_TRUE(RunAgain(user, *w.doc));
    recordsAfterDiscard = w.doc->recordCount;
    afterDiscard = w.doc->recordCount >= 1 ? w.doc->plotRecords[0].currentPoint : -1;
  });
  EXPECT_EQ(status, 0);
  ASSERT_GT(full, 50);
  // The first and last point are always kept.
  EXPECT_GE(reduced, full / 10 - 1) << "full run " << full;
  EXPECT_LE(reduced, full / 10 + 2) << "full run " << full;
  EXPECT_TRUE(recordsAfterDiscard == 0 || afterDiscard < 0)
      << recordsAfterDiscard << " curves, the first with " << afterDiscard << " points left";
}

}  // namespace
}  // namespace orvx::testing
