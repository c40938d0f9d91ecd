// Thinning of a plot document's stored points and the two ways to it (the
// end-of-run prompt and the plot-every command), on a plot document filled
// by hand; the dialog is a recording stand-in.
#include "plots/plot2d/thin_plot_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/demo/demo_state.h"
#include "core/services/services.h"
#include "core/utilities/reduce_data.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/run_services.h"

namespace orvx {
namespace {

// Answers the thinning dialog as a user would, and remembers what it showed.
class ScriptedDialogs : public ISmallDialogs {
 public:
  int RunEditText(InputRequest&) override { return 2; }
  int RunListSelect(ListSelectRequest&) override { return 2; }
  int RunReduceData(ReduceDataRequest& request) override {
    shown.push_back(request);
    if (answer) answer(request);
    return result;
  }
  std::vector<ReduceDataRequest> shown;
  std::function<void(ReduceDataRequest&)> answer;
  int result = 1;
};

class BatchFiles : public IDocumentFiles {
 public:
  bool AutoRunActive() override { return true; }
};

class CountingPlot : public CG2DDoc {
 public:
  CountingPlot() : CG2DDoc(0, 0) {}
  void DrawCurvesInViews(int curve) override { drawn.push_back(curve); }
  void FreeViewGdiObjects() override { ++released; }
  std::vector<int> drawn;
  int released = 0;
};

class ThinPlotDataTest : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetDialogs(&dialogs); }
  void TearDown() override {
    Services::SetDialogs(nullptr);
    ThinningPrefs() = ThinningSettings{};
  }
  // curves: per curve its X column (0 shared) and Y column; every curve
  // gets the same branches (first, last) and value = column * 1000 + index.
  void Fill(const std::vector<std::pair<int, int>>& columns, const std::vector<std::pair<int, int>>& branches) {
    const int n = static_cast<int>(columns.size());
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, n), 0);
    plot.recordCount = n;
    int width = 1, top = -1;
    for (auto [x, y] : columns) width = std::max({width, x + 1, y + 1});
    for (auto [first, last] : branches) top = std::max(top, last);
    plot.pointStore.columnCount = width;
    ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
    plot.runStorage.branchSlots = static_cast<int>(branches.size());
    for (int column = 0; column < width; ++column)
      for (int i = 0; i <= top; ++i) {
        const double v = column * 1000.0 + i;
        plot.SetPointValue(nullptr, column, i, &v);
      }
    for (int c = 0; c < n; ++c) {
      PlotWaveform& w = plot.plotRecords[c];
      w.xColumn = columns[c].first;
      w.yColumn = columns[c].second;
      w.currentPoint = top;
      for (auto [first, last] : branches) {
        w.firstPoint.push_back(first);
        w.lastPoint.push_back(last);
      }
    }
  }
  double At(int column, int index) { return *plot.GetPointValue(nullptr, column, index); }
  std::vector<double> Column(int column, int count) {
    std::vector<double> v;
    for (int i = 0; i < count; ++i) v.push_back(At(column, i));
    return v;
  }

  ScriptedDialogs dialogs;
  CountingPlot plot;
};

TEST_F(ThinPlotDataTest, KeepsEveryNthPointAndEachBranchsEnds) {
  // Curve 0: own X (1), Y (2); curve 1: shared X, Y (3). Branches of 10
  // and 7 points.
  Fill({{1, 2}, {0, 3}}, {{0, 9}, {10, 16}});
  ThinPlotData(plot, 4, false);
  // Branch 0 keeps 0, 4, 8, 9; branch 1 keeps 10, 14, 16.
  const std::vector<double> kept = {0, 4, 8, 9, 10, 14, 16};
  for (int column : {0, 1, 2, 3}) {
    std::vector<double> expected;
    for (double i : kept) expected.push_back(column * 1000 + i);
    EXPECT_EQ(Column(column, 7), expected) << "column " << column;
  }
  for (int c = 0; c < 2; ++c) {
    const PlotWaveform& w = plot.plotRecords[c];
    EXPECT_EQ(w.currentPoint, 6);
    EXPECT_EQ(w.firstPoint, (std::vector<int>{0, 4}));
    EXPECT_EQ(w.lastPoint, (std::vector<int>{3, 6}));
  }
  // The Y extremes come from the kept points only.
  EXPECT_EQ(plot.plotRecords[0].extents.minY, 2000);
  EXPECT_EQ(plot.plotRecords[0].extents.maxY, 2016);
  EXPECT_EQ(plot.plotRecords[1].extents.maxY, 3016);
}

TEST_F(ThinPlotDataTest, EdgesLeaveTheDataAlone) {
  // n <= 1, and a curve whose last index is not above twice the branches.
  for (int n : {1, 0, -3}) {
    Fill({{1, 2}}, {{0, 9}});
    ThinPlotData(plot, n, true);
    EXPECT_EQ(plot.plotRecords[0].currentPoint, 9) << n;
    EXPECT_TRUE(plot.drawn.empty());
  }
  Fill({{1, 2}}, {{0, 1}, {2, 3}});  // last index 3 <= 2 x 2
  ThinPlotData(plot, 2, false);
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 3);
  EXPECT_EQ(Column(2, 4), (std::vector<double>{2000, 2001, 2002, 2003}));
}

TEST_F(ThinPlotDataTest, SharedColumnAsYAndAnEmptyBranchStayConsistent) {
  // Curve 0 plots the run's variable itself (Y in the shared column 0);
  // branch 1 is empty (last below first), branch 2 never opened.
  Fill({{0, 0}, {0, 1}}, {{0, 9}, {10, 9}, {-1, -1}, {10, 19}});
  ThinPlotData(plot, 5, false);
  // Kept: 0, 5, 9 | 10, 15, 19.
  EXPECT_EQ(Column(0, 6), (std::vector<double>{0, 5, 9, 10, 15, 19}));
  EXPECT_EQ(Column(1, 6), (std::vector<double>{1000, 1005, 1009, 1010, 1015, 1019}));
  const PlotWaveform& w = plot.plotRecords[0];
  EXPECT_EQ(w.firstPoint, (std::vector<int>{0, 3, -1, 3}));
  EXPECT_EQ(w.lastPoint, (std::vector<int>{2, 2, -1, 5}));
  EXPECT_EQ(w.extents.maxY, 19);
}

TEST_F(ThinPlotDataTest, RedrawReleasesAndDrawsEveryCurve) {
  Fill({{1, 2}}, {{0, 20}});
  ThinPlotData(plot, 10, true);
  EXPECT_EQ(plot.released, 1);
  EXPECT_EQ(plot.drawn, (std::vector<int>{-1}));
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 2);
}

TEST_F(ThinPlotDataTest, PromptOnlyAboveAMillionPoints) {
  Fill({{1, 2}}, {{0, 9}});
  dialogs.result = 2;
  for (int last : {1000000, 1000001, 2999999}) {
    plot.plotRecords[0].currentPoint = last;
    dialogs.shown.clear();
    EXPECT_EQ(PromptThinPlotData(plot), 0);
    if (last == 1000000) {
      EXPECT_TRUE(dialogs.shown.empty());
      continue;
    }
    ASSERT_EQ(dialogs.shown.size(), 1u) << last;
    EXPECT_EQ(dialogs.shown[0].templateId, kReducePromptTemplate);
    EXPECT_EQ(dialogs.shown[0].plotEvery, last / 1000000);
  }
  EXPECT_EQ(dialogs.shown[0].message, "There are 2,999,999 data points.");
}

TEST_F(ThinPlotDataTest, PromptStaysQuiet) {
  Fill({{1, 2}}, {{0, 9}});
  plot.plotRecords[0].currentPoint = 2000000;
  struct Case {
    const char* what;
    std::function<void()> set, reset;
  };
  std::unique_ptr<CRPNHeader> whole = std::make_unique<CRPNHeader>();
  whole->featureFlags = kFeatureWholeWaveform;
  BatchFiles batch;
  const Case cases[] = {
      {"batch", [&] { Services::SetDocumentFiles(&batch); }, [] { Services::SetDocumentFiles(nullptr); }},
      {"demonstration", [] { DemoPlayer().running = 1; }, [] { DemoPlayer().running = 0; }},
      {"harmonic distortion", [&] { plot.analysisKind = kAnalysisHmDistortion; },
       [&] { plot.analysisKind = kAnalysisTransient; }},
      {"intermodulation", [&] { plot.analysisKind = kAnalysisImDistortion; },
       [&] { plot.analysisKind = kAnalysisTransient; }},
      {"preference off", [] { ThinningPrefs().excessiveDataPointsWarning = 0; },
       [] { ThinningPrefs().excessiveDataPointsWarning = 1; }},
      {"closing", [] { ThinningPrefs().programClosing = [] { return true; }; },
       [] { ThinningPrefs().programClosing = nullptr; }},
      {"needs every point",
       [&] {
         plot.plotRecords[0].contexts.resize(1);
         plot.plotRecords[0].contexts[0].y = std::move(whole);
       },
       [&] { plot.plotRecords[0].contexts.clear(); }},
  };
  for (const Case& c : cases) {
    c.set();
    EXPECT_EQ(PromptThinPlotData(plot), 0) << c.what;
    EXPECT_TRUE(dialogs.shown.empty()) << c.what;
    c.reset();
  }
  // With none of them the prompt appears.
  dialogs.result = 2;
  PromptThinPlotData(plot);
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(ThinPlotDataTest, PromptAnswers) {
  Fill({{1, 2}}, {{0, 2500000}});
  // OK with the default 2nd: thinned, and 1 for the caller to redraw.
  EXPECT_EQ(PromptThinPlotData(plot), 1);
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 1250000);
  EXPECT_TRUE(plot.drawn.empty());  // the caller draws
  EXPECT_EQ(ThinningPrefs().excessiveDataPointsWarning, 1);
  // OK with "1st" and the box ticked: nothing thinned, preference off.
  Fill({{1, 2}}, {{0, 2500000}});
  dialogs.answer = [](ReduceDataRequest& r) { reduce_dialog::Accept(r, "1st", "", 0, true); };
  EXPECT_EQ(PromptThinPlotData(plot), 0);
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 2500000);
  EXPECT_EQ(ThinningPrefs().excessiveDataPointsWarning, 0);
}

TEST_F(ThinPlotDataTest, RunEndCallsThePromptThroughItsHook) {
  InstallThinPlotData();
  EXPECT_EQ(LifecycleHooks().promptThinPlotData, &PromptThinPlotData);
  LifecycleHooks().promptThinPlotData = nullptr;
}

TEST_F(ThinPlotDataTest, PlotEveryCommand) {
  Fill({{1, 2}}, {{0, 99}});
  plot.displayReduction = 3;
  plot.stateSaveInterval = 2;
  // Thin now with 10th: the data thinned, plot-every back to 3, save-every 5.
  dialogs.answer = [](ReduceDataRequest& r) {
    EXPECT_EQ(r.templateId, kReduceSettingsTemplate);
    EXPECT_EQ(r.plotEvery, 3);
    EXPECT_EQ(r.saveEvery, 2);
    EXPECT_EQ(reduce_dialog::Open(r).checkedRadio, kReduceThinNow);
    reduce_dialog::DiscardClicked(r, true);
    reduce_dialog::Accept(r, "10th", "5", kReduceThinNow, false);
  };
  EXPECT_EQ(PlotEveryDialog(plot), 1);
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 10);
  EXPECT_EQ(plot.drawn, (std::vector<int>{-1}));
  EXPECT_EQ(plot.displayReduction, 3);
  EXPECT_EQ(plot.stateSaveInterval, 5);
  EXPECT_EQ(plot.freeAfterRun, 1);
  // Keep as settings: both values stay, nothing thinned.
  dialogs.answer = [](ReduceDataRequest& r) { reduce_dialog::Accept(r, "25", "4th", kReduceKeepSettings, false); };
  EXPECT_EQ(PlotEveryDialog(plot), 1);
  EXPECT_EQ(plot.plotRecords[0].currentPoint, 10);
  EXPECT_EQ(plot.displayReduction, 25);
  EXPECT_EQ(plot.stateSaveInterval, 4);
  // Cancel changes nothing but the discard box written at once.
  dialogs.result = 2;
  dialogs.answer = [](ReduceDataRequest& r) {
    reduce_dialog::DiscardClicked(r, false);
    reduce_dialog::Accept(r, "100th", "100th", kReduceKeepSettings, false);
  };
  EXPECT_EQ(PlotEveryDialog(plot), 2);
  EXPECT_EQ(plot.displayReduction, 25);
  EXPECT_EQ(plot.freeAfterRun, 0);
  // Without a current analysis the command shows nothing.
  CurrentAnalysis().plotDocument = nullptr;
  dialogs.shown.clear();
  EXPECT_EQ(PlotEveryCommand(), 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace orvx
