// The Monte Carlo options window: the document's options shown, the
// outlier box disabled but kept for Linear, the last seed, and OK resetting
// the run counter only for a new run count or status.
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/context/documents.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class MonteCarloOptionsDlgTest : public QtAppTest {
 protected:
  MonteCarloOptionsDlgTest() {
    doc.runsText = "10";
    doc.monteCarloOptions = kMonteCarloNormal | kMonteCarloOn;
    doc.eliminateOutliers = 1;
    hooks.resetRunCounter = [this] { ++resets; };
    hooks.circuitChanged = [this] { ++changes; };
    hooks.choosePerformanceFunction = [] { return std::string("Rise_Time(v(out),1,1,0.1,0.9)"); };
  }
  CG2DDoc doc;
  MonteCarloOptionsHooks hooks;
  int resets = 0, changes = 0;
};

TEST_F(MonteCarloOptionsDlgTest, DistributionKeepsTheCounterAndOutlierState) {
  CMonteCarloOptionsDlg dialog(nullptr, doc, hooks);
  dialog.Initialize();
  EXPECT_TRUE(dialog.Item<QRadioButton>(kMcOn)->isChecked());
  EXPECT_EQ(dialog.Item<QLineEdit>(kMcRuns)->text().toStdString(), "10");
  QCheckBox* outliers = dialog.Item<QCheckBox>(kMcEliminateOutliers);
  EXPECT_TRUE(outliers->isEnabled());
  dialog.Item<QRadioButton>(kMcLinear)->click();
  EXPECT_FALSE(outliers->isEnabled());
  EXPECT_TRUE(outliers->isChecked());
  dialog.OnCommand(kMcChooseFunction);
  dialog.accept();
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(doc.monteCarloOptions, kMonteCarloLinear | kMonteCarloOn);
  EXPECT_EQ(doc.eliminateOutliers, 1);
  EXPECT_EQ(doc.performanceText, "Rise_Time(v(out),1,1,0.1,0.9)");
}

TEST_F(MonteCarloOptionsDlgTest, RunsOrStatusResetTheCounterAndCancelKeepsAll) {
  {
    CMonteCarloOptionsDlg dialog(nullptr, doc, hooks);
    dialog.Initialize();
    dialog.Item<QLineEdit>(kMcRuns)->setText("50");
    dialog.reject();
    EXPECT_EQ(doc.runsText, "10");
  }
  {
    CMonteCarloOptionsDlg dialog(nullptr, doc, hooks);
    dialog.Initialize();
    dialog.Item<QRadioButton>(kMcOff)->click();
    dialog.accept();
    EXPECT_EQ(resets, 1);
  }
  doc.monteCarlo = std::make_shared<MonteCarloRun>();
  doc.monteCarlo->initialSeed = 4242;
  CMonteCarloOptionsDlg dialog(nullptr, doc, hooks);
  dialog.Initialize();
  dialog.OnCommand(kMcLastSeed);
  EXPECT_EQ(dialog.Item<QLineEdit>(kMcSeed)->text().toStdString(), "4242");
  dialog.Item<QLineEdit>(kMcRuns)->setText(" 25 ");
  dialog.accept();
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(doc.runsText, "25");
  EXPECT_EQ(doc.seedText, "4242");
}

// What a user sees (regenerate after an intended change:
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R MonteCarloOptionsDlgTest
// and look at the image before committing it).
TEST_F(MonteCarloOptionsDlgTest, LooksAsBefore) {
  GoldenStyleScope style;
  doc.performanceText = "Rise_Time(v(out),1,1,0.1,0.9)";
  CMonteCarloOptionsDlg dialog(nullptr, doc, hooks);
  dialog.Initialize();
  EXPECT_TRUE(MatchesGolden(dialog.grab().toImage(), "monte_carlo_options.png"));
}

}  // namespace
}  // namespace orvx
