// The plot property sheet's rules without its widgets: which curves may
// share a plot, the format page's bounds, grids and log switch, the copies
// an Apply writes and a Cancel restores, and what an accepted sheet writes
// into the limits rows.
#include "plots/plot2d/plot_sheet_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "catalog/analysis_kinds.h"
#include "circuit/file/stepping_flags.h"
#include "core/lists/doc_list.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"

namespace orvx {
namespace {

// A transient plot document with `n` curves made from rows 0..n-1, all in
// plot 1 of page 0 against T, linear, over 0..1.
class SheetDoc {
 public:
  explicit SheetDoc(int n) {
    doc.kind = kKindPlot2D;
    EXPECT_EQ(doc.SetPlotRowCount(n), 0);
    for (int i = 0; i < n; ++i) InitPlotRow(&doc.rows[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(GrowPlotRecords(&doc.plotRecords, n, doc.recordTotal, &doc.recordCapacity, n), 0);
    doc.recordTotal = doc.recordCount = n;
    for (int i = 0; i < n; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      c.rowIndex = i;
      c.plotNumber = 1;
      c.expressionText[0] = "T";
      c.expressionText[1] = "v(" + std::to_string(i + 1) + ")";
      for (int a = 0; a < 2; ++a) c.rangeLow[a] = 0, c.rangeHigh[a] = 1, c.axisLinear[a] = 1;
    }
  }
  CAnalysisLimitsDoc doc;
};

TEST(PlotSheetRules, ACurveJoinsOnlyAPlotWhoseCurvesMatchIt) {
  SheetDoc d(3);
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  ASSERT_EQ(copies.listedCount, 3);
  auto& w = copies.work;
  w[1].plotNumber = 2;
  w[2].plotNumber = 3;
  w[2].expressionText[0] = "v(2)";  // plot 3 is against another X
  // Same X, same scales: curve 0 moves to plot 2.
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 2, false, nullptr), 2);
  // Another X expression: it stays where it was.
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 3, false, nullptr), 2);
  // Another log setting: refused.
  w[1].axisLinear[1] = 0;
  w[0].plotNumber = 1;
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 2, false, nullptr), 1);
  // Another plot type counts only where plot types are in use.
  w[1].axisLinear[1] = 1;
  w[1].plotKind = kPlotPolar;
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 2, true, nullptr), 1);
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 2, false, nullptr), 2);
  // X texts compare without regard to case; an empty plot always takes it.
  w[2].expressionText[0] = "t";
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 3, false, nullptr), 3);
  EXPECT_EQ(MoveToPlotNumber(w, 3, 0, 7, false, nullptr), 7);
}

TEST(PlotSheetRules, OnlyCurvesWithoutStoredPointsLetTheirRunDataGo) {
  SheetDoc d(2);
  d.doc.plotRecords[0].currentPoint = 4;
  EXPECT_FALSE(HasFreeableRunData(d.doc));
  ReleaseRunDataIfIdle(d.doc);
  EXPECT_EQ(d.doc.recordCount, 2);
  d.doc.plotRecords[0].currentPoint = -1;
  d.doc.probeMode = 1;
  EXPECT_FALSE(HasFreeableRunData(d.doc));
  d.doc.probeMode = 0;
  EXPECT_TRUE(HasFreeableRunData(d.doc));
  ReleaseRunDataIfIdle(d.doc);
  EXPECT_EQ(d.doc.recordCount, 0);
  EXPECT_FALSE(HasFreeableRunData(d.doc));
}

// Curves built for the sheet before any run start from the rows a run
// would set up: a stability plot's rows get their loop-gain expressions
// even when no circuit can build curves from them.
TEST(PlotSheetRules, CurvesFromTheLimitsSetTheRowsUpAsARunWould) {
  CAnalysisLimitsDoc doc(kAnalysisStability);
  ASSERT_EQ(doc.SetPlotRowCount(3), 0);
  doc.rows[0].yExp = "v(1)";
  EXPECT_FALSE(BuildCurvesFromLimits(doc));
  EXPECT_EQ(doc.rows[0].yExp, "dB(LoopGain)");
  EXPECT_EQ(doc.rows[2].xExp, "Re(LoopGain)");
  EXPECT_EQ(doc.recordCount, 0);
}

// A distortion run's other stepped quantities: its frequency, amplitude
// and temperature lists, each enabled step record and Monte Carlo with
// more than one run; the count goes when the idle run data go.
TEST(PlotSheetRules, ADistortionRunCountsWhatElseItSteps) {
  for (const int kind : {kAnalysisHmDistortion, kAnalysisImDistortion}) {
    CAnalysisLimitsDoc doc(kind);
    EXPECT_EQ(CountDistortionSteps(doc, nullptr), 0) << kind;
    doc.limitStrings[0] = "1k,2k";
    doc.limitStrings[static_cast<std::size_t>(TempFieldIndex(kind))] = "27,50";
    EXPECT_EQ(CountDistortionSteps(doc, nullptr), 2) << kind;
    doc.stepRecords[3].flags = kStepOn;
    doc.stepRecords[7].flags = kStepList;  // not enabled
    doc.monteCarloActive = 1;
    doc.runsText = "5";
    EXPECT_EQ(CountDistortionSteps(doc, nullptr), 4) << kind;
    doc.runsText = "1";
    EXPECT_EQ(CountDistortionSteps(doc, nullptr), 3) << kind;
    doc.distortionStepCount = 3;
    ReleaseRunDataIfIdle(doc);
    EXPECT_EQ(doc.distortionStepCount, 0);
  }
  CAnalysisLimitsDoc transient(kAnalysisTransient);
  transient.limitStrings[0] = "1m,0";
  transient.stepRecords[0].flags = kStepOn;
  EXPECT_EQ(CountDistortionSteps(transient, nullptr), 0);
}

TEST(PlotSheetRules, PlotTypesAreOfferedForACAndStabilityPlotsOnly) {
  EXPECT_TRUE(PlotTypeInUse(kKindPlot2D, 1, false));
  EXPECT_TRUE(PlotTypeInUse(kKindPlot2D, 5, false));
  EXPECT_FALSE(PlotTypeInUse(kKindPlot2D, 0, false));
  EXPECT_FALSE(PlotTypeInUse(kKindPlot2D, 1, true));
  EXPECT_FALSE(PlotTypeInUse(kKindPerformance, 1, false));
  EXPECT_EQ(StoredRefreshInterval(0), 1);
  EXPECT_EQ(StoredRefreshInterval(-5), 1);
  EXPECT_EQ(StoredRefreshInterval(250), 250);
  EXPECT_EQ(StoredRefreshInterval(20000), kRefreshIntervalMax);
}

TEST(PlotSheetRules, BoundsAreRefusedWhenEmptyOrNotPositiveOnALogAxis) {
  SheetDoc d(2);
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  auto& w = copies.work;
  PlotAxisOptions options;
  EXPECT_FALSE(SetBound(w, 2, 0, 0, false, 1.0, options));  // low = high
  EXPECT_DOUBLE_EQ(w[0].rangeLow[0], 0);
  // An X bound goes to the whole plot; a Y bound only to the curve ...
  EXPECT_TRUE(SetBound(w, 2, 0, 0, true, 5.0, options));
  EXPECT_DOUBLE_EQ(w[1].rangeHigh[0], 5.0);
  EXPECT_TRUE(SetBound(w, 2, 0, 1, true, 3.0, options));
  EXPECT_DOUBLE_EQ(w[0].rangeHigh[1], 3.0);
  EXPECT_DOUBLE_EQ(w[1].rangeHigh[1], 1.0);
  // ... unless the plot has one Y scale.
  options.sameYScales = 1;
  EXPECT_TRUE(SetBound(w, 2, 0, 1, true, 4.0, options));
  EXPECT_DOUBLE_EQ(w[1].rangeHigh[1], 4.0);
  // A log axis takes no bound of 0 or less; a polar plot's Y high neither.
  w[0].axisLinear[1] = 0;
  EXPECT_FALSE(SetBound(w, 2, 0, 1, false, 0.0, options));
  EXPECT_FALSE(SetBound(w, 2, 0, 1, false, -1.0, options));
  w[1].plotKind = kPlotPolar;
  EXPECT_FALSE(SetBound(w, 2, 1, 1, true, -2.0, options));
}

TEST(PlotSheetRules, LogScaleForcesPositiveBoundsOnTheWholePlot) {
  SheetDoc d(2);
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  auto& w = copies.work;
  w[0].rangeLow[0] = 0, w[0].rangeHigh[0] = 0;
  w[1].rangeLow[0] = 2, w[1].rangeHigh[0] = 20;
  EXPECT_TRUE(SetLogScale(w, 2, 0, 0, true));
  EXPECT_DOUBLE_EQ(w[0].rangeLow[0], 1e-6);
  EXPECT_DOUBLE_EQ(w[0].rangeHigh[0], 1e-5);
  EXPECT_DOUBLE_EQ(w[1].rangeLow[0], 2);
  EXPECT_EQ(w[0].axisLinear[0], 0);
  EXPECT_EQ(w[1].axisLinear[0], 0);
  EXPECT_FALSE(SetLogScale(w, 2, 0, 0, false));
  EXPECT_EQ(w[1].axisLinear[0], 1);
}

TEST(PlotSheetRules, GridSpacingsAndDivisionCounts) {
  const struct {
    double typed, low, high, stored;
  } spacings[] = {
      {0.001, 0, 1, 0.01}, {0, 0, 1, 0}, {-0.2, 0, 1, 0.2}, {0.5, 10, 0, 0.5}, {0.05, 10, 0, 0.1}};
  for (const auto& c : spacings)
    EXPECT_DOUBLE_EQ(StoredFirstSpacing(c.typed, c.low, c.high), c.stored) << c.typed;
  const struct {
    const char* text;
    bool ok;
    int value;
  } counts[] = {{"2", true, 2},    {"100", true, 100}, {" 7 ", true, 7}, {"1", false, 0},
                {"101", false, 0}, {"5x", false, 0},   {"", false, 0},   {"-3", false, 0}};
  for (const auto& c : counts) {
    std::int32_t value = -1;
    EXPECT_EQ(ReadDivisions(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(PlotSheetRules, AutoScaleScalesTheWorkCopyAndLeavesTheDocument) {
  SheetDoc d(3);
  d.doc.plotRecords[2].plotNumber = 2;
  for (int i = 0; i < 3; ++i) {
    CurveExtents& e = d.doc.plotRecords[i].extents;
    e.minX = 0, e.maxX = 4.3;
    e.minY = -1, e.maxY = 1;
  }
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  PlotAxisOptions options;
  ASSERT_TRUE(AutoScaleAxis(d.doc, copies, 0, 0, options));
  const PlotWaveform& w = copies.work[0];
  EXPECT_LE(w.rangeLow[0], 0);
  EXPECT_GE(w.rangeHigh[0], 4.3);
  EXPECT_LE(w.rangeHigh[0], 10);
  EXPECT_GT(w.gridStep[0], 0);
  // X is the plot's: curve 1 follows, curve 2 (another plot) does not.
  EXPECT_DOUBLE_EQ(copies.work[1].rangeHigh[0], w.rangeHigh[0]);
  EXPECT_DOUBLE_EQ(copies.work[2].rangeHigh[0], 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(d.doc.plotRecords[i].rangeHigh[0], 1);
    EXPECT_EQ(d.doc.plotRecords[i].autoScale[0], kAxisNotAutomatic);
  }
}

TEST(PlotSheetRules, CancelAfterApplyReturnsTheDocumentToItsOpeningState) {
  SheetDoc d(2);
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  PlotAxisOptions options;
  ASSERT_TRUE(SetBound(copies.work, 2, 0, 1, true, 7.0, options));
  ASSERT_TRUE(MoveToPlotNumber(copies.work, 2, 1, 2, false, nullptr) == 2);
  copies.work[0].hidden = 1;
  // Apply.
  ApplyPlotFields(d.doc, copies.work, copies.listedCount, false);
  ApplyFormatFields(d.doc, copies, true);
  copies.Commit(d.doc);
  EXPECT_DOUBLE_EQ(d.doc.plotRecords[0].rangeHigh[1], 7.0);
  EXPECT_EQ(d.doc.plotRecords[1].plotNumber, 2);
  EXPECT_EQ(d.doc.plotRecords[0].hidden, 1);
  EXPECT_EQ(copies.rangeChanged[0][1], 1);
  EXPECT_EQ(copies.rangeChanged[1][1], 0);
  // Cancel: the copy taken at opening.
  ApplyPlotFields(d.doc, copies.restore, copies.listedCount, false);
  ApplyFormatFields(d.doc, copies, false);
  EXPECT_DOUBLE_EQ(d.doc.plotRecords[0].rangeHigh[1], 1.0);
  EXPECT_EQ(d.doc.plotRecords[1].plotNumber, 1);
  EXPECT_EQ(d.doc.plotRecords[0].hidden, 0);
}

TEST(PlotSheetRules, AnAcceptedSheetWritesItsChangesIntoTheRows) {
  SheetDoc d(3);
  d.doc.plotRecords[1].plotNumber = 2;
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  d.doc.rows[0].xRng = "1,0";
  d.doc.rows[0].options = kRowLinearX | kRowLinearY;
  PlotAxisOptions options;
  ASSERT_TRUE(SetBound(copies.work, 3, 0, 1, true, 2.5, options));
  ASSERT_TRUE(SetBound(copies.work, 3, 0, 1, false, -0.125, options));
  SetGridSpacing(copies.work, 3, 0, 1, false, 0.5, options);
  SetLogScale(copies.work, 3, 1, 1, true);
  ApplyFormatFields(d.doc, copies, true);
  d.doc.plotRecords[1].plotNumber = 0;
  d.doc.plotRecords[2].plotNumber = 25;
  d.doc.plotRecords[2].hidden = 1;
  d.doc.plotRecords[2].style.lineColor = 0x00FF00;
  // Without option 20220 the scales stay in the rows.
  EXPECT_TRUE(WriteSheetToRows(d.doc, copies, false));
  EXPECT_EQ(d.doc.rows[0].yRng, "");
  EXPECT_EQ(std::string(d.doc.rows[1].plotNumber), "");
  EXPECT_EQ(std::string(d.doc.rows[2].plotNumber), "19");
  EXPECT_EQ(d.doc.rows[2].enable, 2);
  EXPECT_EQ(d.doc.rows[2].style.lineColor, 0x00FF00u);
  // With it, the changed axes' texts and linear bits.
  d.doc.axisOptions.reserved = 1;
  EXPECT_TRUE(WriteSheetToRows(d.doc, copies, false));
  EXPECT_EQ(d.doc.rows[0].yRng, "2.5,-0.125");
  EXPECT_EQ(d.doc.rows[0].rangeGridY, "0.5");
  EXPECT_EQ(d.doc.rows[0].xRng, "1,0");  // X did not change
  EXPECT_EQ(d.doc.rows[1].options & kRowLinearY, 0);
  EXPECT_EQ(d.doc.rows[0].options & kRowLinearY, kRowLinearY);
  // Nothing new the second time.
  EXPECT_FALSE(WriteSheetToRows(d.doc, copies, false));
}

TEST(PlotSheetRules, TheOutputPagesChoicesGoIntoTheRowsOnlyFromPagesThatWereOpened) {
  SheetDoc d(2);
  PlotSheetCopies copies;
  ASSERT_EQ(copies.Make(d.doc), 0);
  d.doc.rows[0].options = kRowNumericOutput;
  PlotWaveform& first = d.doc.plotRecords[0];
  PlotWaveform& second = d.doc.plotRecords[1];
  // The numeric-output page's tick (either flag), order and label.
  first.numOutPrintY = 0;
  first.curveFlags &= ~0x1u;
  first.numOutOrder = 1;
  first.alias = "Out";
  second.curveFlags |= 0x1u;
  // The waveform page's export order and case.
  second.plotOrder = 3;
  second.rowExtra.temperature = 2;
  second.rowExtra.steps[1] = 4;
  WriteSheetToRows(d.doc, copies, false);
  EXPECT_EQ(d.doc.rows[0].options & kRowNumericOutput, kRowNumericOutput);
  EXPECT_EQ(d.doc.rows[0].alias, "");
  EXPECT_TRUE(WriteSheetToRows(d.doc, copies, false, {true, false}));
  EXPECT_EQ(d.doc.rows[0].options & kRowNumericOutput, 0);
  EXPECT_EQ(d.doc.rows[0].alias, "Out");
  EXPECT_EQ(d.doc.rows[0].numOutOrder, 1);
  EXPECT_EQ(d.doc.rows[1].options & kRowNumericOutput, kRowNumericOutput);
  EXPECT_EQ(d.doc.rows[1].waveformSave.waveOrder, 0);
  EXPECT_TRUE(WriteSheetToRows(d.doc, copies, false, {false, true}));
  EXPECT_EQ(d.doc.rows[1].waveformSave.waveOrder, 3);
  EXPECT_EQ(d.doc.rows[1].waveformSave.cases.tempCase, 2);
  EXPECT_EQ(d.doc.rows[1].waveformSave.cases.stepping[1], 4);
}

}  // namespace
}  // namespace orvx
