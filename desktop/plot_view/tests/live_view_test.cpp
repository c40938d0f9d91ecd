// A plot window during a threaded run: it is its document's sink, its timer
// drains the curves' rings on the user-interface thread while two workers
// store points, and the segments it draws grow with the run and end on the
// stored curve.
//
// The run context comes first: its records use a name the Qt headers
// define as a macro.
#include "engine/context/thread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/live_plotting.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view_window.h"

namespace orvx {
namespace {

constexpr int kCurves = 3;
constexpr int kPoints = 1000;

// The run's time times a factor (the value read where the run keeps it).
std::unique_ptr<CRPNHeader> Scaled(double* value, double factor) {
  test::Rpn e;
  e.push(4, 0, value);
  if (factor != 1) e.c(factor).op(kOpMultiply);
  return std::move(e.h);
}

class LiveViewTest : public QtAppTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, kCurves, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = kCurves;
    doc.branches.resize(2);
    for (int i = 0; i < kCurves; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      ASSERT_EQ(c.AllocBranches(2), 0);
      c.xColumn = 0;
      c.yColumn = 1 + i;
      c.compactPlot = c.plotNumber = 1;
      c.curveFlags |= 0x4;  // drawn while the run goes on
      c.firstPoint = {0, 0};
      c.lastPoint = {-1, -1};
      c.expressionText[0] = "T";
      c.expressionText[1] = "Y" + std::to_string(i);
      c.panelRects[0][0] = 10, c.panelRects[0][1] = 10, c.panelRects[0][2] = 2010, c.panelRects[0][3] = 310;
      c.rangeLow[0] = 0, c.rangeHigh[0] = 1;
      c.rangeLow[1] = 0, c.rangeHigh[1] = kCurves;
      ComputeAxisMapping(c, 0, 0, 2000, 2010);  // two pixels a point
      ComputeAxisMapping(c, 0, 1, 300, 10);
      for (int k = 0; k < 2; ++k) {
        c.contexts[k].x = Scaled(&context[k].time, 1);
        c.contexts[k].y = Scaled(&context[k].time, i + 1);
      }
    }
    doc.pointStore.columnCount = 1 + kCurves;
    ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
    for (int k = 0; k < 2; ++k) {
      context[k].contextIndex = k;
      context[k].caseSlot = k;  // context 1 keeps its points in its own store
      context[k].currentBranch = k;
      context[k].columnCount = 1 + kCurves;
      ASSERT_EQ(context[k].Setup(0, 0, 0), 0);
    }
    window = std::make_unique<CPlotViewWnd>(&doc);
    window->resize(420, 320);
  }

  // Lines drawn on the recording device since the last call: their end points.
  std::vector<std::pair<int, int>> TakeLineEnds() {
    std::vector<std::pair<int, int>> ends;
    for (const std::string& call : dc.Take()) {
      int x = 0, y = 0;
      if (std::sscanf(call.c_str(), "LineTo %d,%d", &x, &y) == 2) ends.push_back({x, y});
    }
    return ends;
  }

  CG2DDoc doc{kAnalysisTransient};
  CThread context[2];
  std::unique_ptr<CPlotViewWnd> window;
  CRecordingDC dc;
  CDrawContext ctx{&dc};
};

TEST_F(LiveViewTest, TheWindowDrainsAThreadedRunAndItsCurvesGrowAsItGoes) {
  ASSERT_NE(doc.plotSink, nullptr);  // the window took the document's points
  ASSERT_EQ(StartPlotting(doc, &context[0]), 0);
  doc.threadedRun.store(1);
  std::atomic<int> running{2};
  auto produce = [&](int k) {
    for (int p = 1; p <= kPoints && !context[k].stopFlag.load(); ++p) {
      context[k].time = p * 1e-3;
      EvaluateCurvePoint(doc, &context[k], -1, 0);
      for (int i = 0; i < kCurves; ++i) StorePlotPoint(doc, &context[k], i, 0, 0);
    }
    running.fetch_sub(1);
  };
  std::thread a(produce, 0), b(produce, 1);
  // The user-interface thread only runs its event loop (the window's timer
  // drains the rings) and draws what waits, as a paint would.
  std::vector<std::pair<int, int>> drawn;
  std::vector<std::size_t> whileRunning;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (running.load() > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    window->DrawLiveSegments(ctx);
    const auto ends = TakeLineEnds();
    drawn.insert(drawn.end(), ends.begin(), ends.end());
    if (running.load() > 0) whileRunning.push_back(drawn.size());
    if (std::chrono::steady_clock::now() > deadline) {
      context[0].stopFlag.store(1), context[1].stopFlag.store(1);
      ADD_FAILURE() << "the run did not end: the rings were not drained";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  a.join();
  b.join();
  // The producers waited for the reader, so the drawing grew during the run.
  ASSERT_FALSE(whileRunning.empty());
  EXPECT_GT(whileRunning.back(), 0u);
  EXPECT_LT(whileRunning.front(), std::size_t{2 * kCurves * (kPoints - 1)});
  EXPECT_GT(std::set<std::size_t>(whileRunning.begin(), whileRunning.end()).size(), 2u);
  // The rest after the run's end.
  window->PumpLiveRun();
  window->DrawLiveSegments(ctx);
  for (const auto& e : TakeLineEnds()) drawn.push_back(e);
  for (int k = 0; k < 2; ++k) DrainCurveRing(doc, k, -1, 2, 1);
  window->DrawLiveSegments(ctx);
  for (const auto& e : TakeLineEnds()) drawn.push_back(e);

  // Every segment after each curve's first point was drawn, and the lines
  // end exactly on the stored points' pixels.
  EXPECT_EQ(drawn.size(), std::size_t{2 * kCurves * (kPoints - 1)});
  std::multiset<std::pair<int, int>> expected;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < kCurves; ++i) {
      const PlotWaveform& c = doc.plotRecords[i];
      EXPECT_EQ(c.lastPoint[k], kPoints - 1);
      for (int p = 1; p < kPoints; ++p) {
        // (Each read may reuse the store's buffer: the value is taken at once.)
        const double* v = doc.GetPointValue(&context[k], 0, p);
        ASSERT_NE(v, nullptr);
        const double x = *v;
        v = doc.GetPointValue(&context[k], c.yColumn, p);
        ASSERT_NE(v, nullptr);
        const double y = *v;
        expected.insert({ValueToPixel(c, 0, 0, x), ValueToPixel(c, 0, 1, y)});
      }
    }
  const std::multiset<std::pair<int, int>> drawnSet(drawn.begin(), drawn.end());
  EXPECT_EQ(drawnSet, expected);

  // Closed, the window gives the document back its plain store.
  window.reset();
  EXPECT_EQ(doc.plotSink, nullptr);
}

// What a user sees: a paint after the run's start draws the whole view and
// then the waiting segments onto the window's image.
TEST_F(LiveViewTest, APaintShowsTheNewSegmentsOnTheWindow) {
  ASSERT_EQ(StartPlotting(doc, &context[0]), 0);
  const PlotWaveform& c = doc.plotRecords[0];
  doc.plotSink->NewPoint(0, 0, 0.05, 1.0, 1, 0);
  doc.plotSink->NewPoint(0, 0, 0.15, 1.0, 2, 0);
  const int y = ValueToPixel(c, 0, 1, 1.0);
  const int x0 = ValueToPixel(c, 0, 0, 0.05), x1 = ValueToPixel(c, 0, 0, 0.15);
  ASSERT_LT(x1, window->width());
  window->PumpLiveRun();  // a live repaint is asked for
  const QImage shot = window->grab().toImage();
  EXPECT_NE(shot.pixel((x0 + x1) / 2, y), shot.pixel((x0 + x1) / 2, y - 20));
  // The segments were taken by the paint: nothing is left to draw.
  EXPECT_EQ(window->DrawLiveSegments(ctx), 0);
}

}  // namespace
}  // namespace orvx
