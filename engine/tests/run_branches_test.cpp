// Run storage of a plot document: columns, branch slots, branches opened per
// case and the points counted in them, which branch a point belongs to; the
// case selection over the branch records; and automatic axis scaling.
#include "engine/context/run_branches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/documents/auto_scale.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "engine/tests/run_error_codes.h"

namespace orvx::testing {
namespace {

std::vector<long long>& g_codes = testing_support::RecordedRunCodes();
constexpr auto RecordCodes = testing_support::RecordRunCodes;

class RunBranches : public ::testing::Test {
 protected:
  void SetUp() override {
    g_codes.clear();
    SetRunErrorSink(RecordCodes);
    SetRunDocument(&doc);
    context.runPlotDocument = &doc;
  }
  void TearDown() override {
    SetRunErrorSink(nullptr);
    SetRunDocument(nullptr);
  }
  // Curves whose X is the time variable alone.
  void MakeCurves(int n) {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, n, doc.recordTotal, &doc.recordCapacity, 4), 0);
    doc.recordTotal = doc.recordCount = n;
    for (PlotWaveform& c : doc.Records()) {
      c.axisMark[0] = 'T';
      c.contexts.resize(2);
    }
  }
  void Store(CThread* t, double x, double y) {
    for (int i = 0; i < doc.recordTotal; ++i) {
      PlotWaveformContext& r = doc.plotRecords[i].contexts[static_cast<std::size_t>(t->contextIndex)];
      r.xValue.re = x;
      r.yValue.re = y + i;
      ASSERT_EQ(doc.StoreCurvePoint(t, i, 0, 0), 0);
    }
  }
  PlotWaveform& Curve(int i = 0) { return doc.plotRecords[i]; }

  CG2DDoc doc{0};
  CThread context;
};

TEST_F(RunBranches, TimeCurvesShareColumnZeroOtherAnalysesGiveXItsOwnColumn) {
  doc.kind = kKindPlot2D;
  doc.analysisKind = kAnalysisTransient;
  MakeCurves(3);
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.pointStore.Columns(), 1 + 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Curve(i).xColumn, 0);
    EXPECT_EQ(Curve(i).yColumn, 1 + i);
  }
  // A DC sweep's X is no time: every column is the curve's own.
  doc.analysisKind = kAnalysisDC;
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.pointStore.Columns(), 1 + 6);
  EXPECT_EQ(Curve(2).xColumn, 5);
  EXPECT_EQ(Curve(2).yColumn, 6);
  // A curve added after the run gets columns after the old ones; the
  // others keep theirs and the stored values stay.
  const double v = 4.5;
  ASSERT_NE(doc.SetPointValue(nullptr, Curve(0).yColumn, 10, &v), nullptr);
  Curve(1).xColumn = Curve(1).yColumn = -7;  // marks: must not be touched
  ASSERT_EQ(doc.PrepareRunStorage(1, 2), 0);
  EXPECT_EQ(Curve(1).xColumn, -7);
  EXPECT_EQ(Curve(2).xColumn, 7);
  EXPECT_EQ(Curve(2).yColumn, 8);
  EXPECT_EQ(doc.pointStore.Columns(), 9);
  EXPECT_EQ(*doc.GetPointValue(nullptr, Curve(0).yColumn, 10), 4.5);
}

TEST_F(RunBranches, BranchSlotsPerRunAndAppendedRuns) {
  doc.kind = kKindPlot2D;
  doc.analysisKind = kAnalysisDC;
  MakeCurves(1);
  doc.temperatures.values = {0, 27, 50};
  doc.stepCases = 2;
  doc.sweepCount[1] = 4;
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.runStorage.branchSlots, 24);
  EXPECT_EQ(Curve().lastPoint.size(), 24u);
  EXPECT_EQ(doc.runStorage.severalBranches, 1);
  // A swept temperature replaces the list.
  doc.sweepKind[0] = kSweepTemperature;
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.runStorage.branchSlots, 8);

  // Kept runs append their slots while the count divides the old one ...
  doc.keepPreviousRuns = 1;
  doc.runCount = 2;
  doc.branches.resize(8);
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.runStorage.firstSlotOfRun, 8);
  EXPECT_EQ(doc.runStorage.branchSlots, 16);
  EXPECT_EQ(doc.branches.size(), 8u);  // the kept run's branches stay
  // ... and start again at slot 0 with run number 1 when it does not.
  doc.sweepKind[0] = 0;  // 24 per run; 16 slots so far
  doc.runCount = 3;
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(doc.runStorage.firstSlotOfRun, 0);
  EXPECT_EQ(doc.runStorage.branchSlots, 24);
  EXPECT_EQ(doc.runCount, 1);
  EXPECT_TRUE(doc.branches.empty());

  // A spectrum window has a slot per branch of the run's plot.
  doc.branches.resize(5);
  CG2DDoc fft{0};
  fft.kind = kKindFFT;
  ASSERT_EQ(fft.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(fft.runStorage.branchSlots, 5);

  // A performance plot's curve has a slot per value of its function; the
  // document's records follow the last curve.
  struct PerformancePlot : CG2DDoc {
    PerformancePlot() : CG2DDoc(0) {}
    int PerformanceValueCount(const PlotWaveform& c) override { return c.plotGroup; }
  } performance;
  performance.kind = kKindPerformance;
  ASSERT_EQ(GrowPlotRecords(&performance.plotRecords, 2, 0, &performance.recordCapacity, 4), 0);
  performance.recordTotal = performance.recordCount = 2;
  performance.plotRecords[0].plotGroup = 3;
  performance.plotRecords[1].plotGroup = 5;
  ASSERT_EQ(performance.PrepareRunStorage(0, -1), 0);
  EXPECT_EQ(performance.plotRecords[0].lastPoint.size(), 3u);
  EXPECT_EQ(performance.plotRecords[1].lastPoint.size(), 5u);
  EXPECT_EQ(performance.runStorage.branchSlots, 5);
}

TEST_F(RunBranches, BranchesFollowEachOtherAndPointsFindTheirBranch) {
  doc.kind = kKindPlot2D;
  MakeCurves(2);
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  doc.pointStore.Restart();
  const int points[] = {3, 0, 2};  // the middle case stored nothing
  for (int b = 0; b < 3; ++b) {
    ASSERT_EQ(doc.BeginBranch(&context), 0);
    EXPECT_EQ(context.currentBranch, b);
    for (int k = 0; k < points[b]; ++k) Store(&context, k, 10 * b + k);
  }
  ASSERT_EQ(doc.branches.size(), 3u);
  const PlotWaveform& c = Curve(1);
  EXPECT_EQ(std::vector<int>(c.firstPoint.begin(), c.firstPoint.begin() + 3), (std::vector<int>{0, 3, 3}));
  EXPECT_EQ(std::vector<int>(c.lastPoint.begin(), c.lastPoint.begin() + 3), (std::vector<int>{2, 2, 4}));
  EXPECT_EQ(FindBranchOfPoint(doc, 0, 1), 0);
  EXPECT_EQ(FindBranchOfPoint(doc, 3, 1), 2);  // the empty branch holds nothing
  EXPECT_EQ(FindBranchOfPoint(doc, 5, 1), -1);
  EXPECT_EQ(FirstPointOfBranchAt(doc, 1, 1), 0);
  EXPECT_EQ(FirstPointOfBranchAt(doc, 1, 5), 3);  // no branch: the last one's
  EXPECT_EQ(GetBranchPointValue(doc, c.yColumn, 1, 1, 2), 22);
  EXPECT_EQ(BranchPointSpan(doc, &context, 1), 1);

  // A point let in at the end of branch 0 moves the later branches up.
  context.currentBranch = 0;
  OpenPointSlot(doc, &context, 1);
  EXPECT_EQ(Curve(1).lastPoint[0], 3);
  EXPECT_EQ(Curve(1).firstPoint[2], 4);
  EXPECT_EQ(*doc.GetPointValue(nullptr, c.yColumn, 5), 22);

  // Cleared runs keep the table and start from point 0 again.
  ClearStoredRuns(doc);
  EXPECT_EQ(Curve(1).currentPoint, -1);
  EXPECT_EQ(doc.pointStore.blockCount, 1);
  EXPECT_EQ(FindBranchOfPoint(doc, 0, 1), -1);
}

TEST_F(RunBranches, ContextWithItsOwnStoreCountsFromZeroAndIsMergedAfterTheDocumentsPoints) {
  doc.kind = kKindPlot2D;
  MakeCurves(1);
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  doc.pointStore.Restart();
  CThread second;
  second.contextIndex = 1;
  second.caseSlot = 1;
  second.columnCount = doc.pointStore.Columns();
  ASSERT_EQ(second.Setup(0, 0, 0), 0);
  second.Restart();
  ASSERT_EQ(doc.BeginBranch(&context), 0);
  ASSERT_EQ(doc.BeginBranch(&second), 0);
  EXPECT_EQ(Curve().firstPoint[1], 0);
  EXPECT_EQ(Curve().lastPoint[1], -1);
  for (int k = 0; k < 2; ++k) Store(&context, k, k);
  for (int k = 0; k < 3; ++k) Store(&second, k, 100 + k);
  EXPECT_EQ(Curve().lastPoint[1], 2);  // counted in its own store
  EXPECT_EQ(Curve().currentPoint, 1);  // the document's store has two
  doc.MergeContextPoints(&second);
  EXPECT_EQ(Curve().firstPoint[1], 2);
  EXPECT_EQ(Curve().lastPoint[1], 4);
  EXPECT_EQ(Curve().currentPoint, 4);
  EXPECT_EQ(GetBranchPointValue(doc, Curve().yColumn, 2, 0, 1), 102);
  EXPECT_EQ(GetBranchPointValue(doc, Curve().yColumn, 1, 0, 0), 1);
}

TEST_F(RunBranches, OutOfMemoryIsReportedOnceAndAFullCounterStopsStoring) {
  doc.kind = kKindPlot2D;
  MakeCurves(1);
  doc.runStorage.failNextSizing = 1;
  EXPECT_EQ(doc.PrepareRunStorage(0, -1), kErrOutOfMemory);
  doc.runStorage.failNextSizing = 1;
  EXPECT_EQ(doc.PrepareRunStorage(0, -1), kErrOutOfMemory);
  EXPECT_EQ(std::count(g_codes.begin(), g_codes.end(), kErrOutOfMemory), 1);

  doc.shortOfMemory = 0;
  ASSERT_EQ(doc.PrepareRunStorage(0, -1), 0);
  doc.pointStore.Restart();
  ASSERT_EQ(doc.BeginBranch(&context), 0);
  Curve().currentPoint = INT_MAX;
  EXPECT_EQ(AdvancePointCount(doc, &context, 0), 0);
  EXPECT_EQ(Curve().currentPoint, INT_MAX);
  EXPECT_EQ(doc.pointStore.currentBlock[kWriterSide], kSideFailed);
  // The store takes nothing more, also below the end of the counter, and
  // the curve's storing stops without an error.
  Curve().currentPoint = 5;
  Curve().contexts[0].yValue.re = 1;
  EXPECT_EQ(doc.StoreCurvePoint(&context, 0, 0, 0), 0);
  EXPECT_EQ(Curve().currentPoint, 5);
}

// ---------------------------------------------------------------- selection

// Three temperatures by two values of the second sweep variable: branch
// 2 x temperature + second value.
class CaseSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int t = 0; t < 3; ++t)
      for (int v = 0; v < 2; ++v) {
        BranchRecord r;
        r.temperature = 10.0 * t;
        r.temperatureIndex = t;
        r.dcIndex2 = v;
        r.dcValue2 = 1000.0 * (v + 1);
        r.steppedIndices[0] = v;
        doc.branches.push_back(r);
      }
    dims.temperatureList = true;
    dims.temperatures = 3;
    dims.secondSweep = true;
    dims.secondSweepValues = 2;
  }
  CG2DDoc doc{2};
  CaseDimensions dims;
};

TEST_F(CaseSelection, AllMatchesNoBranchExactlyButListsEveryBranchOfItsAxis) {
  PlotRowExtra s;
  s.temperature = 2;
  s.secondSweep = 1;
  EXPECT_EQ(FindBranch(doc, dims, s), 5);
  s.temperature = kCaseAll;
  EXPECT_EQ(FindBranch(doc, dims, s), -1);
  EXPECT_EQ(s.ListBranches(doc, dims, kCaseKindTemperature, 1), 3);
  EXPECT_EQ(s.lists[1], (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_EQ(s.listCount[1], 3);
  // All of another dimension than the axis matches every value too.
  s.secondSweep = kCaseAll;
  EXPECT_EQ(s.ListBranches(doc, dims, kCaseKindTemperature, 0), 6);
  // No match: count 0 and -1.
  s.secondSweep = 7;
  EXPECT_EQ(s.ListBranches(doc, dims, kCaseKindTemperature, 0), -1);
  EXPECT_EQ(s.listCount[0], 0);
  EXPECT_EQ(BranchValueOfKind(doc, 3, kCaseKindSecondSweep), 2000);
  EXPECT_EQ(BranchValueOfKind(doc, 4, kCaseKindTemperature), 20);
  EXPECT_EQ(BranchValueOfKind(doc, 4, kCaseKindCurve), 1.0);
  doc.sweepText[1] = "R2";
  EXPECT_EQ(CaseKindName(doc, kCaseKindSecondSweep), "R2");
  EXPECT_EQ(CaseKindName(doc, kCaseKindRun), "Run");
  EXPECT_EQ(CaseKindName(doc, kCaseKindCurve), std::nullopt);
}

TEST_F(CaseSelection, StepIndicesAllCountsAsZeroClampAndLinkedSteps) {
  dims.secondSweep = false;
  dims.stepping = true;
  dims.stepBound[0] = dims.stepBound[1] = true;
  dims.stepValues[0] = dims.stepValues[1] = 3;
  PlotRowExtra s;
  s.temperature = 1;
  s.steps[0] = kCaseAll;
  EXPECT_EQ(FindBranch(doc, dims, s), 2);  // All steps count as index 0
  s.steps[0] = 1;
  EXPECT_EQ(FindBranch(doc, dims, s), 3);

  s.temperature = 9;
  s.run = 4;
  s.monteCarlo = kCaseAll;
  s.steps[1] = -4;
  dims.monteCarlo = true;
  dims.monteCarloCases = 5;
  s.Clamp(dims);
  EXPECT_EQ(s.temperature, 2);
  EXPECT_EQ(s.run, 4);  // no kept runs: untouched
  EXPECT_EQ(s.monteCarlo, kCaseAll);
  EXPECT_EQ(s.steps[1], 0);

  dims.linkedSteps = true;
  s.steps[1] = 2;
  CopyLinkedStep(dims, s, 1);
  EXPECT_EQ(s.steps[0], 2);
  EXPECT_EQ(CaseRowCount(dims), 4);  // Monte Carlo, temperature, two step rows

  EXPECT_EQ(LargestScrollPosition(30, 6, 4), 1);
  EXPECT_EQ(LargestScrollPosition(30, 6, 5), 0);
  EXPECT_EQ(LargestScrollPosition(31, 6, 4), 2);
}

// The selector's grid: the ids of each pair, the pairs a document's
// dimensions give in their order, the cells they take and the scrolling.
TEST_F(CaseSelection, SelectorGridPairsCellsAndScrolling) {
  const std::pair<int, CaseControlIds> ids[] = {
      {kCaseKindTemperature, {20501, 20500}},
      {kCaseKindRun, {20499, 20498}},
      {kCaseKindMonteCarlo, {20492, 20493}},
      {kCaseKindSecondSweep, {20497, 20496}},
      {kCaseKindStepRow, {20552, 20502}},
      {kCaseKindStepRow + 49, {20601, 20551}},
      {kCaseKindStepRow + 50, {20497, 20496}},
      {kCaseKindStepRow + 51, {20495, 20494}},
      {kCaseKindCurve, {0, 0}},
  };
  for (const auto& [kind, want] : ids) {
    const CaseControlIds got = CaseControls(kind);
    EXPECT_EQ((std::pair{got.combo, got.label}), (std::pair{want.combo, want.label})) << kind;
  }

  dims.runsKept = 2;
  dims.monteCarlo = true;
  dims.stepping = true;
  dims.stepBound[0] = dims.stepBound[2] = dims.stepBound[3] = true;
  dims.stepValues[0] = dims.stepValues[2] = dims.stepValues[3] = 2;
  dims.stepValues[3] = 1;  // one step: not present
  dims.stepRowsListed = 4;
  EXPECT_EQ(CasePairKinds(dims, true),
            (std::vector<int>{kCaseKindRun, kCaseKindTemperature, kCaseKindStepRow, kCaseKindStepRow + 2,
                              kCaseKindMonteCarlo, kCaseKindSecondSweep}));
  EXPECT_EQ(CasePairKinds(dims, false).size(), 5u);  // a selector without the Monte Carlo combo

  // Six columns, two visible rows: slot 13 is the second column of row 2.
  EXPECT_EQ(CaseSlotCell(13, 6, 0).column, 1);
  EXPECT_EQ(CaseSlotCell(13, 6, 0).row, 2);
  EXPECT_FALSE(CaseSlotVisible(13, 6, 2, 0));
  EXPECT_TRUE(CaseSlotVisible(13, 6, 2, 1));
  EXPECT_FALSE(CaseSlotVisible(0, 6, 2, 1));
  EXPECT_FALSE(CaseSlotVisible(-1, 6, 2, 0));  // not placed
  struct Scroll {
    int from, request, thumb, to;
  } scrolls[] = {{0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 3, 0, 1},
                 {1, 2, 0, 0}, {0, 4, 7, 1}, {1, 5, 0, 0}, {1, 8, 0, 1}};
  for (const Scroll& c : scrolls)
    EXPECT_EQ(CaseScrollPosition(c.from, c.request, c.thumb, 4, LargestScrollPosition(30, 6, 4)), c.to)
        << c.from << " " << c.request;
}

// ---------------------------------------------------------------- scaling

TEST(NiceAxisRange, ReadableEndsAndSteps) {
  struct Case {
    double a, b;
    int n;
    double outA, outB, step;
  } cases[] = {
      {7.3, 0, 5, 10, 0, 2},      // steps 1.5 and 1.6 fall short, 2 fits
      {-0.2, -7.3, 5, 2, -8, 2},  // worked on 0.2 .. 7.3, mirrored back
      {0, 7.3, 5, 0, 10, 2},
      {0, 1, 10, 0, 1.2, 0.12},           // step 0.1 ends at 0.9 with nine intervals
      {0.5, 0.5, 5, 0.495, 0.57, 0.015},  // one value: a tenth above it
  };
  for (const Case& c : cases) {
    double a = 0, b = 0, step = 0;
    ASSERT_EQ(NiceAxisRange(c.a, c.b, c.n, &a, &b, &step), 0) << c.a << " " << c.b;
    EXPECT_NEAR(a, c.outA, 1e-12) << c.a << " " << c.b;
    EXPECT_NEAR(b, c.outB, 1e-12) << c.a << " " << c.b;
    EXPECT_NEAR(step, c.step, 1e-12) << c.a << " " << c.b;
  }
  double a = 0, b = 0, step = 0;
  EXPECT_EQ(NiceAxisRange(NAN, 1, 5, &a, &b, &step), -1);
  EXPECT_EQ(NiceAxisRange(0, INFINITY, 5, &a, &b, &step), -1);
  EXPECT_EQ(NiceAxisRange(-1e308, 1e308, 5, &a, &b, &step), -1);
}

class AutoScale : public RunBranches {
 protected:
  void SetUp() override {
    RunBranches::SetUp();
    doc.kind = kKindPlot2D;
    doc.analysisKind = kAnalysisDC;
    doc.axisDivisions[0] = doc.axisDivisions[1] = 5;
    MakeCurves(1);
    Curve().plotGroup = 1;
    Curve().autoScale[1] = kAxisAutomatic;
  }
  void Data(double low, double high) {
    Curve().extents.minY = low;
    Curve().extents.maxY = high;
  }
};

TEST_F(AutoScale, DataRangesOfEqualEmptyAndNonFiniteExtents) {
  struct Case {
    double low, high, outLow, outHigh;
    int zero;
  } cases[] = {
      {5, 5, 2.5, 10, 0},   {-5, -5, -10, -2.5, 0},
      {0, 0, -1, 1, 1},     {1e200, -1e200, 0, 10, 0},  // no point stored
      {NAN, NAN, 0, 10, 0}, {-INFINITY, 3, 0, 10, 0},
      // A flat 5 V whose points differ by rounding only is flat; a real
      // microvolt of ripple keeps its own range.
      {4.9999999999999995, 5.0000000000000004, 2.5, 10, 0}, {5, 5.000001, 5, 5.000001, 0},
  };
  for (const Case& c : cases) {
    Curve().autoScale[1] = kAxisAutomatic;
    Curve().zeroRange[1] = 0;
    Data(c.low, c.high);
    ASSERT_EQ(doc.FindDataRanges(0), 1);
    EXPECT_EQ(Curve().rangeLow[1], c.outLow) << c.low;
    EXPECT_EQ(Curve().rangeHigh[1], c.outHigh) << c.low;
    EXPECT_EQ(Curve().zeroRange[1], c.zero) << c.low;
    doc.MakeNiceScales(0, 1);
    EXPECT_TRUE(std::isfinite(Curve().rangeLow[1]) && std::isfinite(Curve().rangeHigh[1])) << c.low;
  }
  // A logarithmic axis without data: 1e-6 to 10.
  Curve().autoScale[1] = kAxisAutomatic;
  Curve().axisLinear[1] = 0;
  Data(1e200, -1e200);
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeLow[1], 1e-6);
  EXPECT_EQ(Curve().rangeHigh[1], 10);
}

TEST_F(AutoScale, RescaleGivesReadableRangesAndSharesAGroup) {
  Data(0, 7.3);
  ASSERT_EQ(doc.RescaleAll(0, 1), 1);  // changed: drawn again
  EXPECT_EQ(Curve().rangeLow[1], 0);
  EXPECT_EQ(Curve().rangeHigh[1], 10);
  EXPECT_EQ(Curve().gridStep[1], 2);
  EXPECT_EQ(Curve().autoScale[1], kAxisNotAutomatic);  // scaled
  EXPECT_EQ(Curve().previousHigh[1], 10);

  // Two curves of one group: the X ranges are shared, the Y ranges only
  // with the same-Y-scales option; an equal second curve uses the first
  // curve's axis.
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 2, doc.recordTotal, &doc.recordCapacity, 4), 0);
  doc.recordTotal = doc.recordCount = 2;
  for (PlotWaveform& c : doc.Records()) {
    c.plotGroup = 1;
    c.autoScale[0] = c.autoScale[1] = kAxisAutomatic;
  }
  Curve(0).extents.minX = 0, Curve(0).extents.maxX = 1;
  Curve(1).extents.minX = 0.5, Curve(1).extents.maxX = 3;
  Curve(0).extents.minY = 0, Curve(0).extents.maxY = 7.3;
  Curve(1).extents.minY = 0, Curve(1).extents.maxY = 7.1;
  doc.RescaleAll(0, 0);
  EXPECT_NEAR(Curve(0).rangeHigh[0], 3.75, 1e-12);  // 0 .. 3 in steps of 0.75
  EXPECT_NEAR(Curve(1).rangeHigh[0], 3.75, 1e-12);
  EXPECT_EQ(Curve(1).rangeHigh[1], 10);
  EXPECT_EQ(Curve(0).drawsOwnAxis, 1);
  EXPECT_EQ(Curve(1).drawsOwnAxis, 0);
}

TEST_F(AutoScale, SweepVariableOnXTakesTheSweepsRange) {
  Curve().expressionText[0] = "dcinput1";
  Curve().autoScale[0] = kAxisAutomatic;
  Curve().extents.minX = -3, Curve().extents.maxX = 99;
  doc.sweepStart[0] = 5;
  doc.sweepEnd[0] = 0;
  Data(0, 7.3);
  doc.RescaleAll(0, 0);
  EXPECT_EQ(Curve().rangeLow[0], 5);  // the sweep's direction is kept
  EXPECT_EQ(Curve().rangeHigh[0], 0);
  EXPECT_EQ(Curve().gridStep[0], 1);
  EXPECT_EQ(Curve().rangeHigh[1], 10);
  // Any other X expression scales from its data.
  Curve().expressionText[0] = "V(2)";
  Curve().autoScale[0] = kAxisAutomatic;
  doc.RescaleAll(0, 0);
  EXPECT_EQ(Curve().rangeLow[0], -40);  // -3 .. 99: step 40 is the first to reach
  EXPECT_EQ(Curve().rangeHigh[0], 160);
  doc.sweepStart[0] = doc.sweepEnd[0] = 0;
}

// While a run plots, an X axis is scaled from the data only where it is not
// the run's own variable; a stability plot keeps 0 dB and -180 degrees in
// view; a curve's own preset range serves an axis that waits alone; a
// two-tone performance plot keeps its intercept points in view.
TEST_F(AutoScale, WhatEachAxisIsScaledOver) {
  struct Live {
    int kind, analysis;
    char mark;
    bool scaled;
  } live[] = {
      {kKindPlot2D, kAnalysisTransient, 'T', false},
      {kKindPlot2D, kAnalysisTransient, 0, true},
      {kKindPlot2D, kAnalysisAC, 'F', false},
      {kKindPlot2D, kAnalysisAC, 0, true},
      {kKindPlot2D, kAnalysisDC, 0, false},
      {kKindPlot2D, kAnalysisStability, 'F', true},
      {kKindPlot2D, kAnalysisImDistortion, 'T', true},
      {kKindPerformance, kAnalysisDC, 0, true},
  };
  Curve().extents.minX = 0, Curve().extents.maxX = 3;
  Data(1, 2);
  for (const Live& l : live) {
    SCOPED_TRACE(::testing::Message() << l.kind << " " << l.analysis << " " << l.mark);
    doc.kind = l.kind;
    doc.analysisKind = l.analysis;
    Curve().axisMark[0] = l.mark;
    Curve().rangeLow[0] = Curve().rangeHigh[0] = -5;
    Curve().autoScale[0] = kAxisAutomatic;
    doc.liveScaling = 1;
    doc.FindDataRanges(0);
    EXPECT_EQ(Curve().rangeHigh[0], l.scaled ? 3 : -5);
    ScaleSwitches().scaleXWhileLive = 1;  // the override scales every X axis
    doc.FindDataRanges(0);
    EXPECT_EQ(Curve().rangeHigh[0], 3);
    ScaleSwitches().scaleXWhileLive = 0;
  }
  doc.liveScaling = 0;
  Curve().autoScale[0] = kAxisNotAutomatic;

  doc.kind = kKindPlot2D;
  doc.analysisKind = kAnalysisStability;
  Curve().bodeGain = 1;
  Data(12, 40);
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeLow[1], 0);
  Curve().bodeGain = 0;
  Curve().bodePhase = 1;
  Data(-90, -10);
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeLow[1], -180);
  Curve().bodePhase = 0;

  doc.analysisKind = kAnalysisDC;
  Curve().presetRange = 1;
  Curve().presetLow = -4;
  Curve().presetHigh = 4;
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeHigh[1], 4);
  Curve().autoScale[0] = kAxisAutomatic;  // both axes wait: the data decide
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeHigh[1], -10);
  Curve().presetRange = 0;

  doc.kind = kKindPerformance;
  doc.analysisKind = kAnalysisImDistortion;
  doc.interceptPoints = {{-2, 30}};
  Curve().autoScale[0] = Curve().autoScale[1] = kAxisAutomatic;
  Data(5, 10);
  doc.FindDataRanges(0);
  EXPECT_EQ(Curve().rangeLow[0], -2);
  EXPECT_EQ(Curve().rangeLow[1], 0);  // a performance curve's Y starts at 0
  EXPECT_EQ(Curve().rangeHigh[1], 30);
}

// A spectrum curve is scaled over the bins it shows (the Fourier
// processing says which), and its frequency axis only gets its tick.
TEST_F(AutoScale, SpectrumCurvesScaleOverTheirShownBins) {
  doc.analysisKind = kAnalysisTransient;
  Curve().axisMark[0] = 'F';
  FourierCurveBins spectrum;
  spectrum.binWidth = 1000;
  spectrum.harmonics = 3;
  // One case: DC, the fundamental and harmonics 2 to 5.
  spectrum.cases = {{{0, 9}, {1000, 2}, {2000, 0.5}, {3000, 0.25}, {4000, 7}, {5000, 8}}};
  ScaleHooks().fourierBins = [&spectrum](CG2DDoc&, const PlotWaveform&, FourierCurveBins* out) {
    *out = spectrum;
    return true;
  };
  struct Case {
    bool oneSided, dcShown, logY;
    double xLow, xHigh, yLow, yHigh;
  } cases[] = {
      {true, false, false, 0, 3000, 0, 2},    // up to 3 x 1 kHz, DC left out, linear Y from 0
      {true, true, false, 0, 3000, 0, 9},     // the DC bin shown
      {true, false, true, 0, 3000, 0.25, 2},  // logarithmic Y keeps its low
      {false, false, false, 0, 3000, 0, 9},   // two-sided: -3k .. 3k, DC in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.oneSided << c.dcShown << c.logY);
    spectrum.oneSided = c.oneSided;
    spectrum.dcShown = c.dcShown;
    Curve().axisLinear[1] = c.logY ? 0 : 1;
    Curve().autoScale[0] = Curve().autoScale[1] = kAxisAutomatic;
    doc.FindDataRanges(0);
    EXPECT_EQ(Curve().rangeLow[0], c.xLow);
    EXPECT_EQ(Curve().rangeHigh[0], c.xHigh);
    EXPECT_EQ(Curve().rangeLow[1], c.yLow);
    EXPECT_EQ(Curve().rangeHigh[1], c.yHigh);
  }
  FourierRange none = FourierCurveRange(FourierCurveBins{}, false, true);
  EXPECT_FALSE(none.xLowSet);
  EXPECT_EQ((std::vector<double>{none.xHigh, none.yLow, none.yHigh}), (std::vector<double>{10, 0.01, 10}));
  FourierCurveBins twoTone = spectrum;
  twoTone.intermodulation = true;
  twoTone.topFrequency = 1000;
  twoTone.oneSided = true;  // from the first bin after DC
  twoTone.dcShown = false;
  const FourierRange im = FourierCurveRange(twoTone, false, false);
  EXPECT_EQ((std::vector<double>{im.xLow, im.xHigh, im.yLow, im.yHigh}),
            (std::vector<double>{1000, 4000, 0.25, 7}));

  // The frequency axis keeps 0 .. 3 kHz with a tick per harmonic.
  spectrum.oneSided = true;
  spectrum.dcShown = false;
  Curve().axisLinear[1] = 1;
  Curve().autoScale[0] = Curve().autoScale[1] = kAxisAutomatic;
  doc.FindDataRanges(0);
  doc.MakeNiceScales(0, 0);
  EXPECT_EQ(Curve().rangeHigh[0], 3000);
  EXPECT_EQ(Curve().gridStep[0], 1000);
  EXPECT_DOUBLE_EQ(Curve().rangeHigh[1], 2.5);  // the Y axis is made readable as ever
  ScaleHooks() = {};
}

// While the limits are frozen they give no range; while plotting is blocked
// nothing asks for scaling; a probe plot with nothing stored starts again.
TEST_F(AutoScale, SwitchesAndAnEmptyProbePlot) {
  Curve().expressionText[0] = "DCINPUT1";
  doc.sweepStart[0] = 0;
  doc.sweepEnd[0] = 5;
  double low = 0, high = 0;
  EXPECT_EQ(doc.GetLimitsRange(Curve(), 0, &low, &high), 1);
  ScaleSwitches().freezeLimits = 1;
  EXPECT_EQ(doc.GetLimitsRange(Curve(), 0, &low, &high), 0);
  ScaleSwitches().freezeLimits = 0;
  doc.sweepEnd[0] = 0;
  doc.recordCount = 1;
  EXPECT_EQ(doc.NeedsAutoScale(), 1);
  ScaleSwitches().plottingBlocked = 1;
  EXPECT_EQ(doc.NeedsAutoScale(), 0);
  ScaleSwitches() = {};

  struct ProbePlot : CG2DDoc {
    ProbePlot() : CG2DDoc(0) {}
    void ClearProbeTrace() override { ++cleared; }
    int cleared = 0;
  } probe;
  probe.kind = kKindPlot2D;
  probe.probeMode = 1;
  ASSERT_EQ(GrowPlotRecords(&probe.plotRecords, 1, probe.recordTotal, &probe.recordCapacity, 4), 0);
  probe.recordTotal = probe.recordCount = 1;
  probe.plotRecords[0].noDataYet = 1;
  EXPECT_EQ(probe.RescaleAll(1, 1), 0);
  EXPECT_EQ(probe.cleared, 1);
}

// A layout during the run (a repaint when a window opens beside the plot)
// must not fix the automatic axes at the points computed so far: the run's
// later rescales still widen them. After the run a layout fixes them.
TEST_F(AutoScale, ALayoutDuringTheRunLeavesTheAxesToTheRunsRescales) {
  context.caseSlot = 0;
  doc.runFlag.store(1);  // as the document's run sets it
  Data(0, 7.3);
  doc.ComputeAutomaticRanges();
  EXPECT_EQ(Curve().rangeHigh[1], 10);
  EXPECT_EQ(Curve().autoScale[1], kAxisAutomatic);
  Data(0, 29);
  const double half = 0.5;
  doc.RescaleDuringRun(&context, &half, 0);
  EXPECT_EQ(Curve().rangeHigh[1], 37.5);
  doc.runFlag.store(0);
  doc.ComputeAutomaticRanges();
  EXPECT_EQ(Curve().autoScale[1], kAxisNotAutomatic);
  EXPECT_EQ(Curve().rangeHigh[1], 37.5);
}

TEST_F(AutoScale, RunRescalesAtAQuarterAndAtHalfOfEveryRun) {
  context.caseSlot = 0;
  Data(0, 7.3);
  auto at = [&](double progress) { doc.RescaleDuringRun(&context, &progress, 0); };
  at(0.1);
  EXPECT_EQ(Curve().rangeHigh[1], 0);  // untouched
  at(0.25);
  EXPECT_EQ(Curve().rangeHigh[1], 10);
  EXPECT_EQ(Curve().autoScale[1], kAxisAutomatic);  // stays automatic while the run goes
  Data(0, 14);
  at(0.3);
  EXPECT_EQ(Curve().rangeHigh[1], 10);
  at(0.5);
  EXPECT_EQ(Curve().rangeHigh[1], 20);
  Data(0, 29);
  at(0.9);
  EXPECT_EQ(Curve().rangeHigh[1], 20);
  // The next run starts its two rescales again.
  ASSERT_EQ(doc.rescaleRequested[0], 1);
  doc.rescaleRequested[0] = doc.rescaleRequested[1] = 0;
  at(0.25);
  EXPECT_EQ(Curve().rangeHigh[1], 37.5);
  // Another context of the batch never rescales.
  CThread other;
  other.caseSlot = 1;
  Data(0, 70);
  const double half = 0.5;
  doc.RescaleDuringRun(&other, &half, 1);
  EXPECT_EQ(Curve().rangeHigh[1], 37.5);
  // Nor does the first context of a threaded batch: the others read the
  // curve records as their cases end.
  context.threaded.store(1);
  doc.RescaleDuringRun(&context, &half, 1);
  EXPECT_EQ(Curve().rangeHigh[1], 37.5);
  context.threaded.store(0);
  // Points drawn from the store after their branch: the rings start again
  // at their newest point; drawn as they come (one run thread), the rings
  // go on.
  struct OneThread : IRunHost {
    int RunThreadCount() override { return 1; }
  } host;
  SetRunHost(&host);
  for (const int deferred : {0, 1}) {
    doc.deferPointPixels = deferred;
    Curve().contexts[0].firstPoint = 0;
    Data(0, deferred ? 140 : 700);
    doc.RescaleDuringRun(&context, nullptr, 1);
    EXPECT_EQ(Curve().contexts[0].firstPoint, deferred);
  }
  SetRunHost(nullptr);
}

}  // namespace
}  // namespace orvx::testing
