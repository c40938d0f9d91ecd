// Live plotting of run points: what a run stores, what reaches the plot's
// sink (at once or through the rings), the display reduction, the output
// start, digital points at one time, evaluation failures, the consistency
// check of a plot's curves and the numeric output's column plan.
#include "plots/plot2d/live_plotting.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/errors/result_codes.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/context/thread.h"
#include "engine/devices/source_records.h"
#include "expr/analysis_type.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/tests/rpn_builder.h"

namespace orvx {
namespace {

constexpr int kCurves = 3;

// value x factor, value read where the run keeps it (node kind 4).
std::unique_ptr<CRPNHeader> Scaled(double* value, double factor) {
  test::Rpn e;
  e.push(4, 0, value);
  if (factor != 1) e.c(factor).op(kOpMultiply);
  return std::move(e.h);
}
std::unique_ptr<CRPNHeader> Constant(double value) {
  test::Rpn e;
  e.c(value);
  return std::move(e.h);
}

class LiveDoc : public CG2DDoc {
 public:
  LiveDoc() : CG2DDoc(kAnalysisTransient) {}
  bool HasLimitsView() override { return true; }
  void SelectLimitField(int area, int index, int column) override { marks.push_back({area, index, column}); }
  int StoreCurvePoint(CThread* context, int curve, int last, int postProcessingFlag) override {
    if (failStore) return failStore;
    return CG2DDoc::StoreCurvePoint(context, curve, last, postProcessingFlag);
  }
  std::vector<std::array<int, 3>> marks;
  int failStore = 0;
};

struct Segment {
  int curve;
  int number;
  double x, y;
  int last;
  int branch = -1;
};

// Records what the views would draw, per context.
class RecordingSink : public PlotSink {
 public:
  void NewSegment(int contextIndex, int curve, double, double, double x, double y, int number, int last,
                  int branch) override {
    std::lock_guard<std::mutex> lock(mutex);
    segments[contextIndex].push_back({curve, number, x, y, last, branch});
  }
  void NewPoint(int contextIndex, int curve, double x, double y, int number, int last) override {
    std::lock_guard<std::mutex> lock(mutex);
    points[contextIndex].push_back({curve, number, x, y, last});
  }
  void BeginRun(CG2DDoc&) override { ++begun; }
  void CaseFlushed(CThread*) override { ++flushed; }
  std::mutex mutex;
  std::vector<Segment> segments[2];
  std::vector<Segment> points[2];
  int begun = 0, flushed = 0;
};

class LivePlottingTest : public ::testing::Test {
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
      c.compactPlot = 1;
      c.firstPoint = {0, 0};
      c.lastPoint = {-1, -1};
      c.expressionText[0] = "T";
      c.expressionText[1] = "Y" + std::to_string(i);
      for (int k = 0; k < 2; ++k) {
        CurveRunState& r = c.contexts[k];
        r.x = Scaled(&context[k].time, 1);
        r.y = Scaled(&context[k].time, i + 1);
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
    doc.plotSink = &sink;
  }
  void TearDown() override { doc.plotSink = nullptr; }

  // One accepted run point of context k at time t: evaluated, then stored
  // for every curve; the number of curves that stored it.
  int RunPoint(int k, double t, int last = 0) {
    context[k].time = t;
    EXPECT_EQ(EvaluateCurvePoint(doc, &context[k], -1, 0), 0);
    int stored = 0;
    for (int i = 0; i < kCurves; ++i) stored += StorePlotPoint(doc, &context[k], i, last, 0);
    return stored;
  }
  double Stored(int k, int column, int point) {
    const double* v = doc.GetPointValue(&context[k], column, point);
    return v ? *v : -1;
  }

  LiveDoc doc;
  CThread context[2];
  RecordingSink sink;
};

TEST_F(LivePlottingTest, TwoThreadedContextsStoreEveryPointAndTheReaderLosesNone) {
  doc.threadedRun.store(1);
  constexpr int kPoints = 1000;
  std::atomic<int> running{2};
  auto produce = [&](int k) {
    for (int p = 0; p < kPoints; ++p) RunPoint(k, (p + 1) * 1e-3);
    running.fetch_sub(1);
  };
  std::thread a(produce, 0), b(produce, 1);
  // A slow reader: the producers wait for it instead of dropping points.
  int rounds = 0;
  while (running.load() > 0) {
    for (int k = 0; k < 2; ++k) DrainCurveRing(doc, k, -1, 2, 0);
    if (++rounds % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  a.join();
  b.join();
  for (int k = 0; k < 2; ++k) DrainCurveRing(doc, k, -1, 2, 1);

  for (int k = 0; k < 2; ++k) {
    std::vector<int> next(kCurves, 1);
    for (const Segment& s : sink.segments[k]) {
      ASSERT_EQ(s.number, next[s.curve]) << "context " << k << " curve " << s.curve;
      EXPECT_DOUBLE_EQ(s.y, (s.number + 1) * 1e-3 * (s.curve + 1));
      ++next[s.curve];
    }
    for (int i = 0; i < kCurves; ++i) {
      EXPECT_EQ(next[i], kPoints) << "context " << k << " curve " << i;
      PlotWaveform& c = doc.plotRecords[i];
      EXPECT_EQ(c.lastPoint[k], kPoints - 1);
      for (int p = 0; p < kPoints; p += 97) {
        EXPECT_DOUBLE_EQ(Stored(k, 0, p), (p + 1) * 1e-3);
        EXPECT_DOUBLE_EQ(Stored(k, c.yColumn, p), (p + 1) * 1e-3 * (i + 1));
      }
    }
    EXPECT_TRUE(sink.points[k].empty());  // threaded points go through the rings only
  }
}

TEST_F(LivePlottingTest, AProducerWaitsAtAFullRingUntilAStopIsRequested) {
  doc.threadedRun.store(1);
  std::atomic<int> produced{0};
  std::thread worker([&] {
    for (int p = 0; p < 400 && !context[0].stopFlag.load(); ++p) {
      context[0].time = p + 1;
      EvaluateCurvePoint(doc, &context[0], 0, 0);
      StorePlotPoint(doc, &context[0], 0, 0, 0);
      produced.fetch_add(1);
    }
  });
  PointRing& ring = doc.plotRecords[0].contexts[0].ring;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ring.Pending() < kRingSize - 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  // 127 unread entries: the 128th point waits (it is already stored).
  EXPECT_EQ(ring.Pending(), kRingSize - 1);
  EXPECT_EQ(produced.load(), kRingSize - 1);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, kRingSize - 1);
  context[0].stopFlag.store(1);
  worker.join();
  EXPECT_EQ(produced.load(), kRingSize);
  EXPECT_EQ(ring.Pending(), kRingSize - 1);
}

// Segments read from a ring after the context has moved on to its next case
// keep the branch their points were computed in (the branch's colour).
TEST_F(LivePlottingTest, RingSegmentsKeepTheBranchOfTheirPoints) {
  doc.threadedRun.store(1);
  for (int p = 0; p < 4; ++p) RunPoint(1, (p + 1) * 1e-3);
  context[1].currentBranch = 0;
  DrainCurveRing(doc, 1, -1, 2, 1);
  ASSERT_EQ(sink.segments[1].size(), 3u * kCurves);
  for (const Segment& s : sink.segments[1]) EXPECT_EQ(s.branch, 1) << s.number;
}

TEST_F(LivePlottingTest, APausedPlotFreesTheProducerToo) {
  doc.threadedRun.store(1);
  for (int p = 0; p < kRingSize - 1; ++p) RunPoint(0, p + 1);
  doc.pauseFlag.store(1);
  EXPECT_EQ(RunPoint(0, 500), kCurves);  // stored, not queued, no wait
  EXPECT_EQ(doc.plotRecords[0].contexts[0].ring.Pending(), kRingSize - 1);
}

TEST_F(LivePlottingTest, DisplayReductionKeepsEveryTenthPointAndTheLast) {
  doc.displayReduction = 10;
  std::vector<int> kept;
  for (int p = 1; p <= 95; ++p)
    if (RunPoint(0, p * 1e-3) == kCurves) kept.push_back(p);
  // The branch's first point is kept too (its counter is 0).
  EXPECT_EQ(kept, (std::vector<int>{1, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_EQ(doc.plotRecords[0].contexts[0].pending, 1);
  FlushPendingPoints(doc, &context[0]);
  EXPECT_EQ(doc.plotRecords[0].contexts[0].pending, 0);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, 10);
  EXPECT_DOUBLE_EQ(Stored(0, 0, 10), 95e-3);
  EXPECT_DOUBLE_EQ(Stored(0, 2, 10), 2 * 95e-3);
  // Held-back points are not drawn either; the stored ones are, at once.
  EXPECT_EQ(sink.points[0].size(), 11u * kCurves);
  EXPECT_EQ(sink.points[0].back().last, 1);
  EXPECT_EQ(sink.flushed, 1);
}

// The run loops store through the document: with a sink the live path
// (reduction, drawing, the case's end), without one every point plainly.
TEST_F(LivePlottingTest, TheRunLoopsStoreThroughTheLivePathWhenDrawn) {
  InstallLivePlotting();
  // A run starts through the consistency check and the sink's run start.
  doc.plottingStarted = 0;
  EXPECT_EQ(LivePlotting().runStarting(doc, &context[0]), 0);
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(doc.plottingStarted, 1);
  doc.displayReduction = 10;
  auto run = [&](int points) {
    for (int p = 1; p <= points; ++p) {
      context[0].time = p * 1e-3;
      ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], -1, 0), 0);
      for (int i = 0; i < kCurves; ++i) ASSERT_EQ(doc.StoreRunPoint(&context[0], i), 0);
    }
    doc.EndLiveCase(&context[0]);
  };
  run(25);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, 3);  // points 1, 10, 20 and the last
  EXPECT_DOUBLE_EQ(Stored(0, 0, 3), 25e-3);
  EXPECT_EQ(sink.points[0].size(), 4u * kCurves);
  EXPECT_EQ(sink.flushed, 1);

  // A store that fails reaches the run loop with its code.
  doc.displayReduction = 1;
  doc.failStore = kErrOutOfMemory;
  context[0].time = 1;
  EvaluateCurvePoint(doc, &context[0], -1, 0);
  EXPECT_EQ(doc.StoreRunPoint(&context[0], 0), kErrOutOfMemory);
  doc.failStore = 0;

  doc.plotSink = nullptr;
  const int before = doc.plotRecords[0].currentPoint;
  run(25);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, before + 25);
  EXPECT_EQ(sink.flushed, 1);
  LivePlotting() = {};
}

TEST_F(LivePlottingTest, PointsBeforeTheOutputStartAreDrawnButNotStored) {
  SetCurrentAnalysisType(kAnalysisTransient);
  doc.timeBasedRun = 1;
  context[0].startTime = 1e-3;
  EXPECT_EQ(RunPoint(0, 0.5e-3), 0);
  EXPECT_EQ(RunPoint(0, 1e-3 * (1 - 0.5e-4)), kCurves);  // within a relative 1e-4
  EXPECT_EQ(RunPoint(0, 2e-3), kCurves);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, 1);
  EXPECT_DOUBLE_EQ(Stored(0, 0, 0), 1e-3 * (1 - 0.5e-4));
  EXPECT_EQ(sink.points[0].size(), 3u * kCurves);
  SetCurrentAnalysisType(kAnalysisKindNone);
}

// A case that starts where its output starts: the branch's first point
// waits empty and then takes the values at the start time, extrapolated
// from the next two points (in logarithms on a log axis) or, for a digital
// curve, the next point's state.
TEST_F(LivePlottingTest, TheFirstPointOfACaseStartingAtItsOutputStartIsInterpolated) {
  SetCurrentAnalysisType(kAnalysisTransient);
  doc.timeBasedRun = 1;
  context[0].analysisMode = kModeTransient;
  context[0].caseStartTime = context[0].startTime = 1e-3;
  doc.plotRecords[1].digital = 1;
  doc.plotRecords[2].axisLinear[1] = 0;
  EXPECT_EQ(RunPoint(0, 1.5e-3), kCurves);
  EXPECT_EQ(RunPoint(0, 2e-3), kCurves);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, 2);  // point 0 held for the start
  const double expected[kCurves] = {1e-3, 2 * 1.5e-3, 4.5e-3 * 4.5 / 6};
  for (int i = 0; i < kCurves; ++i) {
    EXPECT_DOUBLE_EQ(Stored(0, doc.plotRecords[i].yColumn, 0), expected[i]) << "curve " << i;
    EXPECT_DOUBLE_EQ(Stored(0, doc.plotRecords[i].yColumn, 1), 1.5e-3 * (i + 1));
  }
  EXPECT_DOUBLE_EQ(Stored(0, 0, 0), 1e-3);
  EXPECT_DOUBLE_EQ(doc.plotRecords[0].extents.minX, 1e-3);
  // The analog curves skip their first live point and draw the start
  // segment once it is known; the digital one draws every point.
  int analogPoints = 0, digitalPoints = 0;
  for (const Segment& p : sink.points[0]) (p.curve == 1 ? digitalPoints : analogPoints)++;
  EXPECT_EQ(analogPoints, 2);
  EXPECT_EQ(digitalPoints, 2);
  ASSERT_EQ(sink.segments[0].size(), 2u);
  EXPECT_DOUBLE_EQ(sink.segments[0][0].x, 1.5e-3);
  // A case that runs again from its saved start keeps no empty point.
  context[0].stateVariablesMode = kStatesRetrace;
  context[0].currentBranch = 1;
  for (int i = 0; i < kCurves; ++i) doc.plotRecords[i].firstPoint[1] = 3;
  EXPECT_EQ(RunPoint(0, 1.5e-3), kCurves);
  EXPECT_EQ(doc.plotRecords[0].currentPoint, 3);
  SetCurrentAnalysisType(kAnalysisKindNone);
}

// A curve of whole-waveform functions is not drawn while the run records
// its arguments (it would show 0 at every point until the run's end); its
// points are stored all the same, and the other curves are drawn.
TEST_F(LivePlottingTest, AWholeWaveformCurveStaysEmptyDuringTheRun) {
  constexpr std::uint64_t kWholeWaveform = 1ULL << 19;
  doc.plotRecords[1].contexts[0].y->featureFlags |= kWholeWaveform;
  for (int p = 0; p < 4; ++p) EXPECT_EQ(RunPoint(0, (p + 1) * 1e-3), kCurves);
  std::set<int> drawn;
  for (const Segment& s : sink.points[0]) drawn.insert(s.curve);
  for (const Segment& s : sink.segments[0]) drawn.insert(s.curve);
  EXPECT_EQ(drawn.count(1), 0u);
  EXPECT_EQ(drawn.count(0), 1u);
  EXPECT_EQ(doc.plotRecords[1].currentPoint, 3);
}

TEST_F(LivePlottingTest, ADigitalCurveKeepsOnePointPerTimeWithTheLastState) {
  PlotWaveform& c = doc.plotRecords[0];
  c.digital = 1;
  DigitalChangeFlag().store(0);
  auto point = [&](double t, double y) {
    context[0].time = t;
    c.contexts[0].y = Constant(y);
    ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], 0, 0), 0);
    StorePlotPoint(doc, &context[0], 0, 0, 0);
  };
  point(1, 0);
  point(2, 1);
  point(2, 600);  // the same time again: replaces the state stored at 2
  EXPECT_EQ(c.currentPoint, 1);
  EXPECT_DOUBLE_EQ(Stored(0, c.yColumn, 1), 600);  // a digital Y is never clamped
  EXPECT_EQ(DigitalChangeFlag().load(), 1);
  // Its pixel y is the state code; a word of 512 or more shows as 57.
  EXPECT_EQ(PlotMapValue(c, nullptr, 0, 1, 600), 57);
  EXPECT_EQ(PlotMapValue(c, nullptr, 0, 1, 511), 511);
  // The case's end gives a digital curve its final point (same time again).
  FlushPendingPoints(doc, &context[0]);
  EXPECT_EQ(c.currentPoint, 1);
}

TEST_F(LivePlottingTest, EvaluationValuesAreClampedAndFollowTheRun) {
  PlotWaveform& c = doc.plotRecords[1];
  test::Rpn big;
  big.c(1e308).c(10).op(kOpMultiply);
  c.contexts[0].y = std::move(big.h);
  context[0].time = 1;
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], 1, 0), 0);
  EXPECT_DOUBLE_EQ(c.contexts[0].plotY, 1e300);
  EXPECT_EQ(context[0].pointCounter, 0);
  // An AC run plots an X written as "T" against the frequency.
  doc.analysisKind = kAnalysisAC;
  c.axisMark[0] = 'T';
  context[0].expression.F = 1234;
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], 1, 0), 0);
  EXPECT_DOUBLE_EQ(c.contexts[0].plotX, 1234);
  EXPECT_DOUBLE_EQ(GetRunXValue(doc, context[0]), 1234);
}

// An AC-type point keeps its complex X and Y and their real values in the
// curve's auxiliary columns; a complex-source axis is read back from there
// on a run point, and complex-source mode evaluates it and reads the other.
TEST_F(LivePlottingTest, ComplexValuesGoToTheAuxiliaryColumnsAndBack) {
  doc.analysisKind = kAnalysisAC;
  doc.pointStore.columnCount = 10;
  ASSERT_EQ(doc.pointStore.Setup(0, 0, 0), 0);
  PlotWaveform& c = doc.plotRecords[0];
  for (int k = 0; k < 6; ++k) c.auxColumns[k] = 4 + k;
  CurveRunState& r = c.contexts[0];
  r.xValue = {3, 4};
  r.yValue = {-6, 8};
  StoreAuxiliaryColumns(doc, &context[0], 0, 2);
  // X re, X real, Y real, X im, Y re, Y im.
  const double kept[6] = {3, 5, 10, 4, -6, 8};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(Stored(0, 4 + k, 2), kept[k]) << "column " << 4 + k;

  r.x->pointIndex = r.y->pointIndex = 2;
  context[0].time = 7;
  c.complexSource[1] = 1;
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], 0, 0), 0);
  EXPECT_DOUBLE_EQ(r.plotX, 7);  // evaluated
  EXPECT_DOUBLE_EQ(r.yValue.re, -6);
  EXPECT_DOUBLE_EQ(r.yValue.im, 8);
  EXPECT_DOUBLE_EQ(r.plotY, 10);
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], 0, kEvalComplexSource), 0);
  EXPECT_DOUBLE_EQ(r.xValue.re, 3);
  EXPECT_DOUBLE_EQ(r.xValue.im, 4);
  EXPECT_DOUBLE_EQ(r.plotX, 5);
  EXPECT_DOUBLE_EQ(r.plotY, 7);  // evaluated

  // Other runs keep no auxiliary values; a digital curve keeps the time in
  // its third column.
  doc.analysisKind = kAnalysisTransient;
  r.xValue = {1, 0};
  StoreAuxiliaryColumns(doc, &context[0], 0, 2);
  EXPECT_DOUBLE_EQ(Stored(0, 4, 2), 3);
  c.digital = 1;
  context[0].time = 0.25;
  StoreAuxiliaryColumns(doc, &context[0], 0, 2);
  EXPECT_DOUBLE_EQ(Stored(0, 4, 2), 0.25);
}

// A stability run's point keeps its loop-gain values before the curves
// read them; a point read again keeps nothing.
TEST_F(LivePlottingTest, AStabilityPointFirstKeepsItsLoopGainValues) {
  CLoopGainProbeRecord probe;  // every pin at ground
  context[0].loopGain.probe = &probe;
  context[0].currentBranch = 0;
  context[0].ac.frequency = 1e3;
  doc.analysisKind = kAnalysisStability;
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], -1, 0), 0);
  ASSERT_EQ(EvaluateCurvePoint(doc, &context[0], -1, kEvalReRead), 0);
  ASSERT_EQ(doc.stabilityBranches.size(), 1u);
  EXPECT_EQ(doc.stabilityBranches[0].frequency, std::vector<double>{1e3});
  context[0].loopGain.probe = nullptr;
}

TEST_F(LivePlottingTest, AFailedEvaluationIsToldOnceWithTheRowTextAndStopsTheRun) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  PlotWaveform& c = doc.plotRecords[2];
  test::Rpn bad;
  bad.c(1).op(30000);
  c.contexts[0].y = std::move(bad.h);
  context[0].time = 1;
  EXPECT_EQ(EvaluateCurvePoint(doc, &context[0], -1, 0), kErrAlreadyReported);
  EXPECT_EQ(context[0].stopFlag.load(), 1);
  ASSERT_EQ(host.errorWindow.size(), 1u);
  EXPECT_NE(host.errorWindow[0].text.find("Y2"), std::string::npos) << host.errorWindow[0].text;
  // The error text is the message's format ("%E" its category).
  EXPECT_NE(host.errorWindow[0].text.find("Unknown operation"), std::string::npos)
      << host.errorWindow[0].text;
}

TEST_F(LivePlottingTest, AStopConditionEndsTheRunQuietlyOnlyWhenTheDocumentAsks) {
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  doc.plotRecords[1].contexts[0].stopSignalled[1] = 1;
  context[0].time = 1;
  EXPECT_EQ(EvaluateCurvePoint(doc, &context[0], -1, 0), 0);
  EXPECT_EQ(context[0].stopFlag.load(), 0);
  doc.stopOnCondition = 1;
  EXPECT_EQ(EvaluateCurvePoint(doc, &context[0], -1, 0), kErrAlreadyReported);
  EXPECT_EQ(context[0].stopFlag.load(), 1);
  EXPECT_TRUE(host.errorWindow.empty());
}

TEST_F(LivePlottingTest, CurvesOfOnePlotMustAgree) {
  struct Case {
    const char* name;
    void (*change)(PlotWaveform&);
    int code, column;
  };
  const Case cases[] = {
      {"X expression",
       [](PlotWaveform& c) {
         c.contexts[0].x.reset();
         c.expressionText[0] = "V(1)";
       },
       13807, 2},
      {"plot kind", [](PlotWaveform& c) { c.plotKind = kPlotPolar; }, 13804, -1},
      {"axis kind", [](PlotWaveform& c) { c.axisLinear[1] = 0; }, 13802, -1},
  };
  PlotWaveform& second = doc.plotRecords[1];
  second.rowIndex = 4;
  context[0].runPlotDocument = &doc;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc.marks.clear();
    doc.firstErrorShown.store(0);  // each start is a run of its own
    k.change(second);
    EXPECT_EQ(CheckPlotConsistency(doc, &context[0]), kErrAlreadyReported);
    ASSERT_EQ(doc.marks.size(), 1u);
    EXPECT_EQ(doc.marks[0], (std::array<int, 3>{2, 4, k.column}));
    EXPECT_EQ(StartPlotting(doc, &context[0]), kErrAlreadyReported);
    // Back to agreeing with the first curve.
    second.plotKind = kPlotRectangular;
    second.axisLinear[1] = 1;
    second.expressionText[0] = "T";
    second.contexts[0].x = Scaled(&context[0].time, 1);
  }
  EXPECT_EQ(sink.begun, 0);
  // A curve in another plot may differ; then the run starts.
  doc.plotRecords[2].plotKind = kPlotSmith;
  doc.plotRecords[2].compactPlot = 2;
  EXPECT_EQ(StartPlotting(doc, &context[0]), 0);
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(doc.plottingStarted, 1);
}

TEST(OutputColumnsTest, XAndYColumnsAreSharedByEqualExpressions) {
  LiveDoc doc;
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 4, doc.recordTotal, &doc.recordCapacity, 4), 0);
  doc.recordTotal = doc.recordCount = 4;
  const char* texts[4][2] = {{"T", "V(1)"}, {"T", "V(2)"}, {"V(1)", "V(3)"}, {"T", "T"}};
  for (int i = 0; i < 4; ++i)
    for (int a = 0; a < 2; ++a) doc.plotRecords[i].expressionText[a] = texts[i][a];
  std::vector<OutputColumn> plan;
  ASSERT_EQ(PlanOutputColumns(doc, {}, &plan), 0);
  ASSERT_EQ(plan.size(), 4u);
  // Curve 2's X is curve 0's Y: no X column of its own; curve 3's Y is its
  // own X (and curve 0's X): no Y column.
  const int expected[4][2] = {{1, 1}, {0, 1}, {0, 1}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(plan[i].newX, expected[i][0]) << i;
    EXPECT_EQ(plan[i].newY, expected[i][1]) << i;
  }
  // Every curve with its own X, or every Y asked for.
  ASSERT_EQ(PlanOutputColumns(doc, {false, false, true}, &plan), 0);
  for (const OutputColumn& c : plan) EXPECT_EQ(c.newX + c.newY, 2);
  ASSERT_EQ(PlanOutputColumns(doc, {true, false, false}, &plan), 0);
  EXPECT_EQ(plan[3].newY, 1);
  // The order given by the document, ended by -1.
  doc.outputOrder = {3, 0, -1, 1};
  ASSERT_EQ(PlanOutputColumns(doc, {}, &plan), 0);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].curve, 3);
  EXPECT_EQ(plan[0].newY, 0);
  EXPECT_EQ(plan[1].newX, 0);
  // A text window takes a Y column for every curve past position 1000.
  std::vector<std::int32_t> order(1002, 3);
  EXPECT_EQ(IsNewOutputColumn(doc, {false, true, false}, order, 1000, 1), 0);
  EXPECT_EQ(IsNewOutputColumn(doc, {false, true, false}, order, 1001, 1), 1);
  EXPECT_EQ(IsNewOutputColumn(doc, {}, order, 1002, 1), 0);
}

}  // namespace
}  // namespace orvx
