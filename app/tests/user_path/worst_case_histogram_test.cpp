// The worst-case dialog's Monte Carlo method as a user runs it on a
// divider of two 1 % resistors: Calc with MCA and Update Plot makes the
// output's histogram window, which fills as the cases come in and ends
// with one value per Monte Carlo run; a second Calc reuses that window,
// and without Update Plot it shows no bars until the calculation ends.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <string>

#include "app/tests/user_path/user_path_fixture.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/windows/tools/worst_case_dlg.h"

namespace orvx::testing {
namespace {

class WorstCaseHistogramTest : public UserPathFixture {};

constexpr char kOutput[] = "Y_Level(V(2),1,1,2u)";

std::vector<CMCView*> ShownHistograms(UserPath& user) {
  std::vector<CMCView*> shown;
  for (QMdiSubWindow* w : user.MainWindow()->findChildren<QMdiSubWindow*>())
    if (auto* frame = dynamic_cast<CMDIFrame*>(w); frame && frame->isVisible())
      if (auto* view = dynamic_cast<CMCView*>(frame->view)) shown.push_back(view);
  return shown;
}

// Whether a histogram was painted with runs in its list while a
// worst-case calculation ran.
struct PaintsWhileRunning : QObject {
  bool eventFilter(QObject* watched, QEvent* event) override {
    const auto& running = SteppingLists().worstCaseRun;
    if (event->type() == QEvent::Paint && watched->objectName() == "histogram" && running && running())
      if (auto* view = dynamic_cast<CMCView*>(watched->parent()))
        if (auto* list = view->findChild<QListWidget*>(); list && list->count() > 0) withRuns = true;
    return false;
  }
  bool withRuns = false;
};

TEST_F(WorstCaseHistogramTest, MonteCarloFillsTheOutputsHistogramWindowAsItRuns) {
  const std::string file = dir_.Write("wc.cir",
                                      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n"
                                      ".TRAN 1u 2u\n.MC 20 TRAN V(2) YMAX\n.PRINT TRAN V(2)\n.END\n");
  PaintsWhileRunning watch;
  std::vector<int> counts;        // values of the output's window after each Calc
  std::vector<int> barsWhileRun;  // 1: painted with runs listed during the Calc
  std::vector<int> windowsAfter;  // histogram windows shown after each Calc
  std::vector<int> listed;        // runs in the window's list after each Calc
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(RunSchematicTransientFromLimits(user, "wc"), nullptr);
    ASSERT_TRUE(user.WaitUntil(
        [&] { return user.FindMenuItem("Transient", "Add Monte Carlo Histogram").enabled; }, 30000));
    qApp->installEventFilter(&watch);
    int step = 0, ticks = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (++ticks > 6000) {  // two minutes: give up, close what is up
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
      auto* wc = dynamic_cast<CWorstCaseAnalysisDlg*>(QApplication::activeModalWidget());
      if (!wc || step % 2 == 1) return;
      if (step == 4) {
        step = 5;
        QTimer::singleShot(0, wc, [wc] { wc->reject(); });
        return;
      }
      if (step == 0) {
        wc->Outputs()->item(0)->setText(kOutput);
        for (int box : {kWcDoSensBox, kWcDoRssBox, kWcDoEvaBox, kWcDoEvaoBox, kWcDoMcaBox}) {
          auto* b = wc->Item<QAbstractButton>(box);
          if (b->isChecked() != (box == kWcDoMcaBox)) b->click();
        }
      }
      // The first Calc shows the histogram live, the second does not.
      auto* live = wc->Item<QAbstractButton>(kWcUpdatePlotBox);
      if (live->isChecked() != (step == 0)) live->click();
      ++step;
      auto* calc = wc->Item<QPushButton>(kWcCalcButton);
      QTimer::singleShot(0, calc, [&, calc] {
        watch.withRuns = false;
        calc->click();  // returns when the calculation ends
        barsWhileRun.push_back(watch.withRuns ? 1 : 0);
        user.Pump(50);
        const std::vector<CMCView*> shown = ShownHistograms(user);
        windowsAfter.push_back(static_cast<int>(shown.size()));
        counts.push_back(shown.empty() ? -1 : shown.front()->HistogramDocument()->state.ValueCount());
        auto* list = shown.empty() ? nullptr : shown.front()->findChild<QListWidget*>();
        listed.push_back(list ? list->count() : -1);
        ++step;
      });
    });
    poll.start(20);
    // Alt+6, the worst case of the analysis shown.
    user.Key(Qt::Key_6, Qt::AltModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return step == 5 && !QApplication::activeModalWidget(); }, 120000));
    poll.stop();
    qApp->removeEventFilter(&watch);
    user.Pump(50);
    const std::vector<CMCView*> shown = ShownHistograms(user);
    ASSERT_EQ(shown.size(), 1u);
    CMCDoc* doc = shown.front()->HistogramDocument();
    EXPECT_EQ(doc->Expression(), kOutput);
    // The window's statistics are those of its values (V(2) near 1 V).
    double minimum = 0, mean = 0, maximum = 0, sigma = 0;
    ComputeStatistics(doc->state.values, doc->state.ValueCount(), &minimum, &mean, &maximum, &sigma);
    EXPECT_NEAR(mean, 5, 0.1);
    EXPECT_GT(sigma, 0);
    EXPECT_TRUE(shown.front()->LastPaint().drawn);
    for (const std::string& m : user.MessagesSeen()) ADD_FAILURE() << m;  // none expected
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(counts, (std::vector<int>{20, 20}));
  EXPECT_EQ(windowsAfter, (std::vector<int>{1, 1}));
  EXPECT_EQ(listed, (std::vector<int>{20, 20}));
  // Live, the cases showed as they came; held back, none did.
  EXPECT_EQ(barsWhileRun, (std::vector<int>{1, 0}));
  const std::string report = ReadWholeFile(std::filesystem::path(file).replace_extension(".TWC").string());
  EXPECT_NE(report.find("MCA"), std::string::npos) << report;
}

}  // namespace
}  // namespace orvx::testing
