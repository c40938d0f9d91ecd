// The worst-case dialog's extreme values refined by the optimizer (EVAO),
// as a user runs it: Calc opens the Optimize dialog on each search, which
// runs at once and closes by itself; the report then holds the refined
// extremes of the divider's output, 10 V * 990 / 2000 and 10 V * 1010 / 2000
// for its two 1 % resistors (the divider is monotonic in both, so the
// search ends in the corners).
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/worst_case_dlg.h"

namespace orvx::testing {
namespace {

class WorstCaseOptimizeTest : public UserPathFixture {};

// Every Optimize dialog shown, with its last run's code when it hides.
struct OptimizeDialogWatch : QObject {
  std::vector<int> codes;
  int shown = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (auto* dialog = dynamic_cast<COptimizeDlg*>(watched)) {
      if (event->type() == QEvent::Show) ++shown;
      if (event->type() == QEvent::Hide) codes.push_back(dialog->LastCode());
    }
    return false;
  }
};

// Works the worst-case dialog as a user does: the output typed, EVAO alone
// ticked, Calculate, then Cancel; the Optimize dialogs the searches open run
// and close by themselves. After two minutes it gives up and closes what is
// up.
struct WorstCaseDialogDriver {
  std::string output;
  int step = 0, ticks = 0, closedByTest = 0;
  bool calcDone = false;
  void Tick() {
    if (++ticks > 6000) {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++closedByTest;
        modal->close();
      }
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (dynamic_cast<COptimizeDlg*>(modal)) return;  // it runs and closes by itself
    auto* wc = dynamic_cast<CWorstCaseAnalysisDlg*>(modal);
    if (!wc) return;
    if (step == 0) {
      step = 1;
      wc->Outputs()->item(0)->setText(QString::fromStdString(output));
      for (int box : {kWcDoMcaBox, kWcDoEvaoBox}) {
        auto* b = wc->Item<QAbstractButton>(box);
        if (b->isChecked() != (box == kWcDoEvaoBox)) b->click();
      }
      auto* calc = wc->Item<QPushButton>(kWcCalcButton);
      QTimer::singleShot(0, calc, [calc, this] {
        calc->click();  // returns when the calculation ends
        calcDone = true;
        step = 2;
      });
    } else if (step == 2) {
      step = 3;
      QTimer::singleShot(0, wc, [wc] { wc->reject(); });
    }
  }
  bool Done() const { return step == 3 && !QApplication::activeModalWidget(); }
};

TEST_F(WorstCaseOptimizeTest, EvaoRunsTheOptimizeDialogWhichClosesByItself) {
  const std::string file = dir_.Write("wc.cir",
                                      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n"
                                      ".TRAN 1u 2u\n.PRINT TRAN V(2)\n.END\n");
  WorstCaseDialogDriver driver{"Y_Level(V(2),1,1,2u)"};
  OptimizeDialogWatch watch;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    qApp->installEventFilter(&watch);
    user.LetRun("Optimize");
    // The transient run first; the worst case then works on its plot.
    ASSERT_NE(RunSchematicTransientFromLimits(user, "wc"), nullptr);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { driver.Tick(); });
    poll.start(20);
    // Alt+6, the worst case of the analysis shown.
    user.Key(Qt::Key_6, Qt::AltModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }, 120000));
    poll.stop();
    qApp->removeEventFilter(&watch);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;  // none expected
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(driver.calcDone);
  EXPECT_EQ(driver.closedByTest, 0);
  EXPECT_EQ(watch.shown, 2);  // the low and the high search
  EXPECT_EQ(watch.codes, (std::vector<int>{0, 0}));
  const std::string report = ReadWholeFile(std::filesystem::path(file).replace_extension(".TWC").string());
  EXPECT_NE(report.find("Optimized EVA Table"), std::string::npos) << report;
  EXPECT_NE(report.find("EVA Low  +4.950"), std::string::npos) << report;
  EXPECT_NE(report.find("EVA High +5.050"), std::string::npos) << report;
}

// At the circuit's operating point (no analysis shown) the refinement's
// goal is the output's value at the operating point, taken as Peak_Y over
// a plot row of the output the search runs give the document for the
// while: both searches end without a word, and the report holds the same
// corners as the analysis's.
TEST_F(WorstCaseOptimizeTest, EvaoAtTheOperatingPointRefinesTheOutputsValue) {
  const std::string file = dir_.Write("wcop.cir",
                                      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n"
                                      ".TRAN 1u 2u\n.PRINT TRAN V(2)\n.END\n");
  WorstCaseDialogDriver driver{"V(2)"};
  OptimizeDialogWatch watch;
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("wcop.cir") != nullptr; }));
    qApp->installEventFilter(&watch);
    user.LetRun("Optimize");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] { driver.Tick(); });
    poll.start(20);
    // Alt+6 with no analysis shown: the worst case at the operating point.
    user.Key(Qt::Key_6, Qt::AltModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return driver.Done(); }, 120000));
    poll.stop();
    qApp->removeEventFilter(&watch);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;  // none expected
  });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(driver.calcDone);
  EXPECT_EQ(driver.closedByTest, 0);
  EXPECT_EQ(watch.shown, 2);  // the low and the high search
  EXPECT_EQ(watch.codes, (std::vector<int>{0, 0}));
  std::string report;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file).parent_path()))
    if (entry.path().extension() != ".cir") report += ReadWholeFile(entry.path().string());
  EXPECT_NE(report.find("Optimized EVA Table"), std::string::npos) << report;
  EXPECT_NE(report.find("EVA Low  +4.950"), std::string::npos) << report;
  EXPECT_NE(report.find("EVA High +5.050"), std::string::npos) << report;
}

}  // namespace
}  // namespace orvx::testing
