// The plot rows a stability run sets up: new rows when the document has
// two or fewer, only the expressions of the first three otherwise; and the
// set-up reached through the run's hook.
#include "plots/limits/stability_plots.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/analysis/stability.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

TEST(StabilityPlots, NewRowsOrOnlyTheirExpressions) {
  CAnalysisLimitsDoc doc(kAnalysisStability);
  ASSERT_EQ(doc.InitDefaultPlotRows(), 0);
  ASSERT_EQ(doc.PlotRowCount(), 1);
  InstallStabilityPlots();
  ASSERT_EQ(SetupStabilityRun(doc), 0);
  StabilityHooks() = StabilityRunHooks{};
  ASSERT_EQ(doc.PlotRowCount(), 3);
  EXPECT_EQ(doc.fixedRowCount, 3);
  struct Row {
    unsigned options;
    const char *page, *plot, *x, *y;
  } rows[] = {{128, "Open", "1", "F", "dB(LoopGain)"},
              {128, "Open", "2", "F", "ph(LoopGain)"},
              {192, "Nyquist", "1", "Re(LoopGain)", "Im(LoopGain)"}};
  for (int i = 0; i < 3; ++i) {
    const PlotRow& r = doc.rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(r.options, rows[i].options) << i;
    EXPECT_EQ(r.page, rows[i].page) << i;
    EXPECT_STREQ(r.plotNumber, rows[i].plot) << i;
    EXPECT_EQ(r.xExp, rows[i].x) << i;
    EXPECT_EQ(r.yExp, rows[i].y) << i;
  }
  EXPECT_EQ(doc.rows[2].xRng, "5,-5");
  EXPECT_EQ(doc.rows[2].yRng, "5,-5");

  // A document with more rows keeps its pages, plots and ranges.
  doc.SetPlotRowCount(4);
  doc.rows[0].page = "Mine";
  doc.rows[0].yExp = "v(1)";
  doc.rows[2].xRng = "2,-2";
  ASSERT_EQ(SetupStabilityPlots(doc), 0);
  EXPECT_EQ(doc.PlotRowCount(), 4);
  EXPECT_EQ(doc.rows[0].page, "Mine");
  EXPECT_EQ(doc.rows[0].yExp, "dB(LoopGain)");
  EXPECT_EQ(doc.rows[2].xRng, "2,-2");
}

}  // namespace
}  // namespace orvx
