// Run storage of a plot document: columns, branch slots, branches opened per
// case and the points counted in them, which branch a point belongs to; the
// case selection over the branch records; and automatic axis scaling.
#include "engine/documents/run_branches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <span>
#include <vector>

#include "core/errors/result_codes.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/documents/auto_scale.h"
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
}

}  // namespace
}  // namespace orvx::testing
