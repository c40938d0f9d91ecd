// The Monte Carlo histogram window offscreen: twenty runs drawn as bars
// with the statistics fields filled beside them, the run list hidden when
// the window is too narrow, and a typed X range taking effect.
// The document comes before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "catalog/analysis_kinds.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/plot_commands.h"
#include "desktop/windows/analysis/print_layout.h"

namespace orvx {
namespace {

class McHistogramWindowTest : public QtAppTest {
 protected:
  void SetUp() override {
    doc.settings.expression = "Peak(V(OUT))";
    // 1..20: minimum 1, mean 10.5, maximum 20, sigma sqrt(33.25).
    for (int i = 1; i <= 20; ++i) doc.state.AddValue(i, i - 1, 0, 0);
  }
  std::string Field(CMCView& view, int id) {
    return static_cast<QLabel*>(view.Control(id))->text().toStdString();
  }
  CMCDoc doc;
};

TEST_F(McHistogramWindowTest, ShowsTheBarsAndTheStatisticsFields) {
  GoldenStyleScope style;
  CMCView view(&doc);
  view.FillRunList();
  view.resize(760, 460);
  view.grab();  // the first paint fills the fields
  EXPECT_TRUE(view.LastPaint().drawn);
  EXPECT_EQ(Field(view, kMcStatValueFirst), "1");
  EXPECT_EQ(Field(view, kMcStatValueFirst + 1), "10.5");
  EXPECT_EQ(Field(view, kMcStatValueFirst + 2), "20");
  EXPECT_EQ(Field(view, kMcStatValueFirst + 3), "5.766");
  EXPECT_EQ(Field(view, kMcRunsField), "Runs: 20");
  EXPECT_EQ(static_cast<QListWidget*>(view.Control(kMcRunList))->count(), 20);
  EXPECT_FALSE(view.Control(kMcXEdits[0])->isEnabled()) << "Auto X leaves the X edits to the painter";
  EXPECT_TRUE(view.Control(kMcBarCountEdit)->isEnabled());
  EXPECT_TRUE(MatchesGolden(view.grab().toImage(), "mc_histogram_window.png"));

  // The font and statistics commands can act on a drawn histogram; the
  // tracker switch is checked once on.
  CmdUIState font{kCmdPlotFont}, statistics{kCmdMonteCarloStatistics}, tracker{kCmdTrackerMouse};
  EXPECT_TRUE(view.UpdateCommand(font) && font.enabled);
  EXPECT_TRUE(view.UpdateCommand(statistics) && statistics.enabled);
  EXPECT_TRUE(view.OnCommand(kCmdTrackerMouse));
  EXPECT_TRUE(view.UpdateCommand(tracker) && tracker.checked);
  // A larger document font gives deeper bars (twice the line height).
  const int depth = view.LastPaint().depth;
  doc.settings.font.height = 30;
  view.grab();
  EXPECT_GT(view.LastPaint().depth, depth);
}

// The runs the report condition listed show in red in the run list.
TEST_F(McHistogramWindowTest, ReportedRunsShowInRed) {
  CG2DDoc plot{kAnalysisTransient};
  plot.monteCarloReported.assign(20, 0);
  plot.monteCarloReported[3] = 1;
  doc.parentPlot = &plot;
  CMCView view(&doc);
  view.FillRunList();
  auto* list = static_cast<QListWidget*>(view.Control(kMcRunList));
  ASSERT_EQ(list->count(), 20);
  EXPECT_EQ(list->item(3)->foreground().color(), QColor(255, 0, 0));
  EXPECT_NE(list->item(2)->foreground().color(), QColor(255, 0, 0));
  doc.parentPlot = nullptr;
}

TEST_F(McHistogramWindowTest, NarrowWindowsHideTheRunListAndTypedRangesApply) {
  CMCView view(&doc);
  view.resize(760, 460);
  view.show();
  EXPECT_TRUE(view.Control(kMcRunList)->isVisible());
  view.resize(200, 460);
  EXPECT_FALSE(view.Control(kMcRunList)->isVisible());
  view.resize(760, 460);
  EXPECT_TRUE(view.Control(kMcRunList)->isVisible());

  doc.state.autoX = 0;
  doc.state.axis[0] = {"2", "0", "20"};
  view.grab();
  EXPECT_EQ(view.LastPaint().bins.bins, 10);
  EXPECT_EQ(view.LastPaint().bins.counts[9], 3);
  auto* step = static_cast<QLineEdit*>(view.Control(kMcXEdits[0]));
  EXPECT_TRUE(step->isEnabled());
  EXPECT_EQ(step->text().toStdString(), "2");
}

// The print layout's preview shows the histogram as paper gets it (the
// statistics printed under it), and the window keeps what it showed.
TEST_F(McHistogramWindowTest, ThePreviewShowsThePrintedStatistics) {
  CMCView view(&doc);
  view.resize(760, 460);
  view.grab();
  ASSERT_FALSE(view.LastPaint().barRects.empty());
  const RectI shown = view.LastPaint().barRects[0];
  int on = 1;
  double placement[4] = {0, 0, 1, 1};
  PrintLayoutEntry entry;
  entry.selected = &on;
  entry.placement = placement;
  entry.histogram = &view;
  entry.view = &view;
  entry.rect = {0, 0, 500, 700};
  CRecordingDC dc(kDeviceRasterDisplay);
  CDrawContext ctx(&dc);
  ctx.preview = 1;
  PaintLayoutEntry(ctx, entry, 96);
  bool statistics = false;
  for (const std::string& c : dc.calls) statistics = statistics || c.find(" Minimum:") != std::string::npos;
  EXPECT_TRUE(statistics) << ::testing::PrintToString(dc.calls);
  ASSERT_FALSE(view.LastPaint().barRects.empty());
  const RectI after = view.LastPaint().barRects[0];
  EXPECT_TRUE(after.left == shown.left && after.top == shown.top && after.bottom == shown.bottom)
      << "the window's bars and tips stay as shown";
}

}  // namespace
}  // namespace orvx
