// The performance plot document over a synthetic analysis document: rows
// and their run selections, the curves and plot branches a build makes,
// the incremental build during a run, the bad rows, the titles and the
// numeric output.
#include "plots/performance/performance_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "catalog/program_globals.h"
#include "circuit/file/result_windows.h"
#include "core/profile/number_format.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_measure_names.h"
#include "plots/performance/performance_context.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/tests/ramp_analysis.h"

namespace orvx {
namespace {

using Points = std::vector<std::pair<double, double>>;

// The standard evaluation, except that one branch's evaluation throws.
class ThrowingEvaluator : public PerformanceRowEvaluator {
 public:
  // Throws in place of a value for the chosen branch and passes every other branch to the base
  // class, so the points before it are computed as usual.
  int Evaluate(CPMDoc& doc, CThread* context, PerformanceRow& row, PlotWaveform& curve, int branch,
               double* value) override {
    if (branch == throwAt) throw std::runtime_error("overflow in the expression");
    return PerformanceRowEvaluator::Evaluate(doc, context, row, curve, branch, value);
  }
  // Branch indexes start at 0, so -1 matches none and the evaluator then behaves like the standard
  // one.
  int throwAt = -1;
};

// Holds an analysis document of ramp curves and a performance document that reads it. Tests add
// branches to the first and rows to the second, then build with GetDocData and look at the stored
// points or the recorded dialogs.
class PerformanceDoc : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    Services::SetReportHost(&host);
    // The document only points at the analysis, so branches added later are seen by the next build
    // without setting this again.
    doc.parentPlot = &analysis;
    doc.analysisKind = kAnalysisTransient;
    InstallPerformanceFunctions();
  }
  // Adds one branch per slope, not per temperature. Fewer slopes than temperatures therefore look
  // like a run that has not reached its last temperatures; more slopes would index past the
  // temperature list.
  void TemperatureRuns(std::vector<double> temperatures, std::vector<double> slopes) {
    analysis.temperatures.values = temperatures;
    for (std::size_t i = 0; i < slopes.size(); ++i) {
      BranchRecord r;
      r.temperature = temperatures[i];
      r.temperatureIndex = static_cast<int>(i);
      analysis.AddBranch(slopes[i], r);
    }
  }
  // The returned reference is good only until the next row is added, since that may move the rows.
  PerformanceRow& Row(const char* expression) {
    EXPECT_EQ(doc.AddRow(kAnalysisTransient), 0);
    doc.rows.back().selection.expression = expression;
    return doc.rows.back();
  }
  // The stored points of a curve's plot branch.
  Points PointsOf(int curve, int branch) {
    std::vector<std::pair<double, double>> out;
    const PlotWaveform& c = doc.plotRecords[curve];
    // Both ends are inclusive, and each plot branch has its own range in the curve's shared
    // columns.
    for (int p = c.firstPoint[branch]; p <= c.lastPoint[branch]; ++p) {
      // A read's cell is only good until the next read.
      const double x = *doc.GetPointValue(nullptr, c.xColumn, p);
      out.emplace_back(x, *doc.GetPointValue(nullptr, c.yColumn, p));
    }
    return out;
  }
  std::string Messages() const {
    std::string all;
    for (const MessageRecord& m : host.dialogs) all += m.text + "|";
    return all;
  }

  // Members are destroyed in reverse order, so doc goes before the analysis it points to, and
  // services goes last, after the host that was registered by address.
  ScopedServicesReset services;
  doubles::RecordingReportHost host;
  AnalysisPlot analysis;
  CPMDoc doc;
};

TEST_F(PerformanceDoc, TemperatureRunsGiveOnePlotBranchAgainstTheTemperatures) {
  TemperatureRuns({-40, 27, 85}, {1, 2, 4});
  Row("Rise_Time(V(OUT),1,1,0.1,0.9)");
  // The row was given no X quantity; it took the temperature by itself because that is what the
  // runs vary.
  EXPECT_EQ(doc.rows[0].selection.xVariable, kQuantityTemperature);
  ASSERT_EQ(doc.GetDocData(0, 1), 0) << Messages();
  ASSERT_EQ(doc.recordCount, 1);
  EXPECT_EQ(doc.branches.size(), 1u);
  const Points points = PointsOf(0, 0);
  ASSERT_EQ(points.size(), 3u);
  // The ramps are Y = slope * X / 10. With slope 1 the levels 0.1 and 0.9 are crossed at X = 1 and
  // X = 9, a rise of 8; slopes 2 and 4 halve that to 4 and then 2.
  const double temperatures[] = {-40, 27, 85}, rise[] = {8, 4, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(points[i].first, temperatures[i]);
    EXPECT_NEAR(points[i].second, rise[i], 1e-9);
  }
  EXPECT_EQ(doc.plotRecords[0].hidden, 0);
  EXPECT_EQ(doc.titlePrefix, "Performance:");
}

// Each branch of a finished run is computed with its own run range: the
// ramps' averages over TSTART .. TMAX of their own runs (10 s and 4 s),
// not over the context's range; the context keeps its own values.
TEST_F(PerformanceDoc, EachBranchIsComputedWithItsOwnRunRange) {
  analysis.temperatures.values = {0, 50};
  const double ends[] = {10, 4};
  for (int i = 0; i < 2; ++i) {
    BranchRecord r;
    r.temperature = 50 * i;
    r.temperatureIndex = i;
    // The run's own start and end: 0 to 10 for the first branch, 0 to 4 for the second.
    r.runRange[0] = 0;
    r.runRange[1] = r.runRange[2] = ends[i];
    analysis.AddBranch(1, r);  // Y = X / 10
  }
  Row("Average(V(OUT),1,TSTART,TMAX)");
  ASSERT_EQ(doc.GetDocData(0, 1), 0) << Messages();
  const Points points = PointsOf(0, 0);
  ASSERT_EQ(points.size(), 2u);
  // The average of X / 10 is 0.5 over 0 to 10 and 0.2 over 0 to 4. One range shared by both
  // branches would give two equal results.
  EXPECT_NEAR(points[0].second, 0.5, 1e-9);
  EXPECT_NEAR(points[1].second, 0.2, 1e-9);
}

TEST_F(PerformanceDoc, EveryTemperatureSplitsAStepAxisIntoPlotBranches) {
  analysis.temperatures.values = {0, 100};
  analysis.stepping = std::make_shared<PlotStepping>();
  CStepping& step = analysis.stepping->records.emplace_back();
  // The step record counts as varying only with its flag set and with values to step through; the
  // branches below refer to those values by index.
  step.flags |= kStepOn;
  step.bound = 1;
  step.listValues = {1e3, 2e3, 3e3, 4e3};
  for (int t = 0; t < 2; ++t)
    for (int r = 0; r < 4; ++r) {
      BranchRecord record;
      record.temperatureIndex = t;
      record.temperature = t * 100;
      record.steppedIndices[0] = r;
      record.steppedValues[0] = step.listValues[static_cast<std::size_t>(r)];
      // Slopes run from 1 to 8 in storage order, and a ramp's peak equals its slope. The first
      // temperature thus owns peaks 1 to 4 and the second 5 to 8, so a branch put in the wrong
      // place shows up as a wrong value.
      analysis.AddBranch(1 + r + 4 * t, record);
    }
  PerformanceRow& row = Row("Peak_Y(V(OUT),1,1)");
  row.selection.xVariable = kQuantityStep;
  // With the step on X, the temperature at every value is the quantity left over to split the
  // plot: one plot branch per temperature.
  row.selection.temperature = kSelectEvery;
  ASSERT_EQ(doc.GetDocData(0, 1), 0) << Messages();
  ASSERT_EQ(doc.branches.size(), 2u);
  for (int t = 0; t < 2; ++t) {
    const Points points = PointsOf(0, t);
    ASSERT_EQ(points.size(), 4u) << t;
    for (int r = 0; r < 4; ++r) {
      EXPECT_EQ(points[static_cast<std::size_t>(r)].first, 1e3 * (r + 1));
      EXPECT_NEAR(points[static_cast<std::size_t>(r)].second, 1 + r + 4 * t, 1e-9);
    }
  }
  // The split quantity is every value again after the build.
  EXPECT_EQ(doc.rows[0].selection.temperature, kSelectEvery);
  EXPECT_TRUE(doc.rows[0].selection.lists[0].empty());
}

TEST_F(PerformanceDoc, ABuildDuringARunAddsOnlyTheNewBranches) {
  // Three temperatures but two slopes: the run at 85 is still to come.
  TemperatureRuns({-40, 27, 85}, {1, 2});
  Row("Rise_Time(V(OUT),1,1,0.1,0.9)");
  // Marks the run as still going, which lets the later build keep the points it already has.
  analysis.runFlag = 1;
  ASSERT_EQ(doc.GetDocData(0, 1), 0);
  EXPECT_EQ(PointsOf(0, 0).size(), 2u);
  // Counts evaluations over all builds, so it shows whether finished branches were computed again.
  EXPECT_EQ(doc.evaluations, 2);
  BranchRecord third;
  third.temperature = 85;
  third.temperatureIndex = 2;
  analysis.AddBranch(4, third);
  // With 0 as the second argument the build continues from the stored points, where the 1 used
  // above starts afresh.
  ASSERT_EQ(doc.GetDocData(0, 0), 0);
  const Points points = PointsOf(0, 0);
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(doc.evaluations, 3) << "only the new branch is evaluated";
  EXPECT_EQ(points[2].first, 85);
  EXPECT_NEAR(points[2].second, 2, 1e-9);
  // The first point must survive the appended one: its rise of 8 was computed by the earlier
  // build.
  EXPECT_NEAR(points[0].second, 8, 1e-9);
}

// A new point of an earlier plot branch goes before the later branches'
// points, which keep theirs.
TEST_F(PerformanceDoc, IncrementalPointsOfAnEarlierPlotBranchKeepTheLaterOnes) {
  analysis.temperatures.values = {0, 100};
  analysis.keepPreviousRuns = 1;
  analysis.runCount = 2;
  // Stores one branch for a temperature index and a run number; the slope is also the peak that
  // the plot should show.
  auto add = [&](int t, int run, double slope) {
    BranchRecord r;
    r.temperatureIndex = t;
    r.temperature = t * 100;
    r.runNumber = run;
    analysis.AddBranch(slope, r);
  };
  // The storage order interleaves the temperatures: the third branch belongs to plot branch 0
  // although plot branch 1 already has a point. The point (2, 3) must go in before (1, 2), and the
  // range of plot branch 1 must move along.
  add(0, 1, 1);
  add(1, 1, 2);
  add(0, 2, 3);
  PerformanceRow& row = Row("Peak_Y(V(OUT),1,1)");
  row.selection.xVariable = kQuantityRun;
  row.selection.temperature = kSelectEvery;
  analysis.runFlag = 1;
  ASSERT_EQ(doc.GetDocData(0, 1), 0) << Messages();
  ASSERT_EQ(doc.branches.size(), 2u);
  EXPECT_EQ(PointsOf(0, 0), (Points{{1, 1}, {2, 3}}));
  EXPECT_EQ(PointsOf(0, 1), (Points{{1, 2}}));
  // The missing second run at the other temperature, which extends the later plot branch only.
  add(1, 2, 4);
  ASSERT_EQ(doc.GetDocData(0, 0), 0);
  EXPECT_EQ(PointsOf(0, 0), (Points{{1, 1}, {2, 3}}));
  EXPECT_EQ(PointsOf(0, 1), (Points{{1, 2}, {2, 4}}));
  // Four stored branches and four evaluations over both builds, so none was evaluated twice.
  EXPECT_EQ(doc.evaluations, 4);
}

// A waveform buffer row shows the buffer's points as they were stored.
TEST_F(PerformanceDoc, ABufferRowShowsTheBuffersPoints) {
  TemperatureRuns({-40, 27}, {1, 2});
  WaveformBufferStore& store = GetWaveformBuffers();
  // The buffer store is global; the size is kept so the added buffer can be taken off again.
  const std::size_t before = store.buffers.size();
  WaveformBuffer& buffer = store.buffers.emplace_back();
  buffer.name = "Reference";
  buffer.points = {{1, 10}, {2, 20}, {3, 15}};
  // The name is found without regard to case, while the labels below quote it as the row spells
  // it.
  Row("").selection.bufferName = "reference";
  const int code = doc.GetDocData(0, 1);
  // Done before the first ASSERT, so a failed build cannot leave the buffer behind for later
  // tests. The points are read after this, so they must be the plot's own copies.
  store.buffers.resize(before);
  ASSERT_EQ(code, 0) << Messages();
  EXPECT_EQ(PointsOf(0, 0), (Points{{1, 10}, {2, 20}, {3, 15}}));
  EXPECT_EQ(doc.plotRecords[0].expressionText[1], "\"reference\"");
  EXPECT_EQ(doc.CurveLabel(doc.rows[0].selection, 1), "\"reference\"");
}

// The steady-state search's step back takes the newest point of the last
// branch, never a branch's only point.
TEST_F(PerformanceDoc, DroppingTheLastPointKeepsABranchsOnlyPoint) {
  TemperatureRuns({-40, 27}, {1, 2});
  Row("Peak_Y(V(OUT),1,1)");
  ASSERT_EQ(doc.GetDocData(0, 1), 0);
  // The points are (-40, 1) and (27, 2). The first call removes the second of them; the next call
  // finds one point left and changes nothing.
  DropLastPoint(doc);
  EXPECT_EQ(PointsOf(0, 0), (Points{{-40, 1}}));
  DropLastPoint(doc);
  EXPECT_EQ(PointsOf(0, 0), (Points{{-40, 1}}));
}

// Builds over long source curves say how far they are; the prompt that was
// shown comes back afterwards.
TEST_F(PerformanceDoc, LongSourceCurvesShowProgress) {
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  status.SetPrompt("Ready");
  TemperatureRuns({-40, 27}, {1, 2});
  Row("Peak_Y(V(OUT),1,1)");
  // Picks the progress texts out of all prompts by their beginning, since the recorder also holds
  // the ordinary prompt.
  auto progress = [&] {
    std::vector<std::string> shown;
    for (const std::string& p : status.prompts)
      if (p.rfind("Preparing data points for graph", 0) == 0) shown.push_back(p);
    return shown;
  };
  ASSERT_EQ(doc.GetDocData(0, 1), 0);
  EXPECT_TRUE(progress().empty()) << "no progress for short curves";
  // Only the point counter is raised; no points are added, so the results stay cheap to compute
  // while the curve counts as long.
  analysis.plotRecords[0].currentPoint = 110000;  // as if the run had stored that many
  ASSERT_EQ(doc.GetDocData(0, 1), 0);
  // One text for each of the two branches, the first at 0% because nothing is done yet.
  ASSERT_EQ(progress().size(), 2u);
  EXPECT_EQ(progress()[0], "Preparing data points for graph Peak_Y(V(OUT),1,1) 0% complete.");
  EXPECT_EQ(status.current, "Ready");
}

TEST_F(PerformanceDoc, BadRowsAreReportedAndHidden) {
  // Nothing varies: message 5552 once, and 15055.
  analysis.AddBranch(1, {});
  Row("Peak_Y(V(OUT),1,1)");
  Row("Peak_Y(V(OUT),1,1)");
  EXPECT_EQ(doc.GetDocData(0, 1), kPerfRowFailed);
  // Two rows fail for the same reason but the user gets a single dialog.
  EXPECT_EQ(host.dialogs.size(), 1u) << Messages();
  EXPECT_NE(Messages().find("nothing to plot against"), std::string::npos) << Messages();
}

TEST_F(PerformanceDoc, ACompileErrorGoesToTheMessageObjectAndTheRow) {
  TemperatureRuns({-40, 27}, {1, 2});
  Row("Peak_Y(V(OUT),1,1)");
  Row("Nonsense(V(OUT))");
  const int code = doc.GetDocData(0, 0);
  EXPECT_NE(code, 0);
  // The build returns the failing row's own error code, and the good row before it keeps 0.
  EXPECT_EQ(doc.rows[1].error, code);
  EXPECT_EQ(doc.rows[0].error, 0);
  // The unknown name appears in upper case, while the expression is quoted as it was typed.
  EXPECT_EQ(doc.messageText, "Unknown name NONSENSE in the expression Nonsense(V(OUT)).");
  ASSERT_NE(doc.MessageObject(), nullptr);
  EXPECT_STREQ(doc.MessageObject()->text, doc.messageText.c_str());
  // The next build starts without it.
  doc.rows.pop_back();
  // With the bad row gone the build has nothing to report, and the message object of the previous
  // build must not linger.
  doc.GetDocData(0, 0);
  EXPECT_FALSE(doc.HasMessageObject());
}

TEST_F(PerformanceDoc, AnExceptionEndsTheCurveWithOneReport) {
  TemperatureRuns({-40, 27, 85}, {1, 2, 4});
  Row("Peak_Y(V(OUT),1,1)");
  ThrowingEvaluator evaluator;
  // Branch 0 is evaluated and stored, then branch 1 throws. The curve keeps that one point and
  // branch 2 adds none.
  evaluator.throwAt = 1;
  // The document keeps only the address of this local and outlives it, so no build may follow once
  // the test body has ended.
  doc.evaluator = &evaluator;
  EXPECT_EQ(doc.GetDocData(0, 1), kPerfRowFailed);
  EXPECT_EQ(doc.rows[0].error, kPerfRowFailed);
  EXPECT_EQ(PointsOf(0, 0).size(), 1u);
  EXPECT_EQ(host.dialogs.size(), 1u) << Messages();
  EXPECT_NE(Messages().find("overflow in the expression"), std::string::npos) << Messages();
}

// A harmonic distortion plot: the quantities of the row's flag words per
// case, against the stepped input level.
TEST(PerformanceDistortion, AHarmonicPlotShowsItsQuantitiesPerCase) {
  ScopedServicesReset services;
  CG2DDoc analysis(kAnalysisHmDistortion);
  ASSERT_EQ(AllocPlotRecords(&analysis.plotRecords, &analysis.recordTotal, 1), 0);
  analysis.recordCount = 1;
  analysis.pointStore.columnCount = 3;
  ASSERT_EQ(analysis.pointStore.Setup(0, 0, 0), 0);
  PlotWaveform& spectrum = analysis.plotRecords[0];
  spectrum.xColumn = 1;
  spectrum.yColumn = 2;
  // Two cases of five points each share the same two columns: points 0 to 4 and 5 to 9.
  spectrum.firstPoint = {0, 5};
  spectrum.lastPoint = {4, 9};
  spectrum.currentPoint = 9;
  // The spectrum at 0, 1, 2, 3 and 4 kHz: the fundamental of 1 at 1 kHz, then 0.1 for the second
  // harmonic and 0.01 for the third. The second case doubles all of them.
  const double bins[] = {0, 1, 0.1, 0.01, 0};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 5; ++k) {
      const double f = k * 1e3, y = (c + 1) * bins[k];
      analysis.SetPointValue(nullptr, 1, 5 * c + k, &f);
      analysis.SetPointValue(nullptr, 2, 5 * c + k, &y);
    }
  analysis.spectrumCurve = 0;
  analysis.harmonicCount = 3;
  analysis.stepping = std::make_shared<PlotStepping>();
  // The distortion sweep uses the fixed step rows 50 and 51, so the list must reach index 51 even
  // though the rows before it stay unused.
  analysis.stepping->records.resize(52);
  CStepping& level = analysis.stepping->records[51];
  level.flags |= kStepOn;
  level.bound = 1;
  level.listValues = {0.1, 0.2};
  analysis.branches.resize(2);
  for (int c = 0; c < 2; ++c) {
    // Row 50 holds the fundamental frequency, which has to match the 1 kHz bin for the harmonics
    // to be found at its multiples. Row 51 holds the input level, 0.1 and 0.2.
    analysis.branches[static_cast<std::size_t>(c)].steppedValues[50] = 1e3;
    analysis.branches[static_cast<std::size_t>(c)].steppedValues[51] = 0.1 * (c + 1);
    analysis.branches[static_cast<std::size_t>(c)].steppedIndices[51] = c;
  }
  CPMDoc doc;
  doc.parentPlot = &analysis;
  doc.analysisKind = kAnalysisHmDistortion;
  // A distortion document creates its own row here, already selecting every input level.
  ASSERT_EQ(doc.SetUp(), 0);
  ASSERT_EQ(doc.rows.size(), 1u);
  // Still used after the build, so it relies on the build not adding or moving rows.
  PerformanceSelection& s = doc.rows[0].selection;
  EXPECT_EQ(s.steps[51], kSelectEvery);
  EXPECT_EQ(s.distortionPlot, 1);
  s.distortionXFlags = static_cast<std::int32_t>(ParseDistMeasureName(kAnalysisHmDistortion, "VIN", nullptr));
  s.distortionYFlags = static_cast<std::int32_t>(ParseDistMeasureName(kAnalysisHmDistortion, "H2V", nullptr));
  s.harmonic = 2;
  ASSERT_EQ(doc.GetDocData(0, 1), 0);
  // The build derives the X quantity from the flag word for VIN; it was not set by hand.
  EXPECT_EQ(s.xVariable, kQuantityStep + 51);
  EXPECT_EQ(doc.titlePrefix, "Harmonic Distortion Plot:");
  ASSERT_EQ(doc.branches.size(), 1u);
  const PlotWaveform& c = doc.plotRecords[0];
  // Both ends are inclusive, so a difference of 1 means two points, one per input level.
  ASSERT_EQ(c.lastPoint[0] - c.firstPoint[0], 1);
  for (int k = 0; k < 2; ++k) {
    const double x = *doc.GetPointValue(nullptr, c.xColumn, c.firstPoint[0] + k);
    const double y = *doc.GetPointValue(nullptr, c.yColumn, c.firstPoint[0] + k);
    EXPECT_DOUBLE_EQ(x, 0.1 * (k + 1));
    // The second harmonic is 0.1 times the case factor, so 0.1 and 0.2, which happen to equal the
    // X values.
    EXPECT_DOUBLE_EQ(y, 0.1 * (k + 1));
  }
}

// ---------------------------------------------------------------- rows

TEST_F(PerformanceDoc, RowIdsAreTheSmallestUnused) {
  for (int i = 0; i < 3; ++i) Row("Peak_Y(V(OUT),1,1)");
  EXPECT_EQ(doc.rows[0].rowId, 1);
  EXPECT_EQ(doc.rows[2].rowId, 3);
  // Removes the row with id 2. The next row is added at the end but gets the freed id, so ids do
  // not follow the row order.
  doc.rows.erase(doc.rows.begin() + 1);
  Row("Peak_Y(V(OUT),1,1)");
  EXPECT_EQ(doc.rows.back().rowId, 2);
}

// New rows take the performance plots' curve styles of the preferences by
// index modulo 10 (the FFT windows' are another table); with none
// published they keep a colour per row.
TEST_F(PerformanceDoc, NewRowsTakeThePerformanceCurveStylesByIndex) {
  Row("Peak_Y(V(OUT),1,1)");
  // Taken before the styles are published, so it shows the colour used without preferences.
  const std::uint32_t unpublished = doc.rows[0].style.lineColor;
  ProgramGlobals& globals = GetProgramGlobals();
  // A copy of the global defaults, put back before the checks so that later tests do not see the
  // test colours.
  const auto kept = globals.prefPlotDefaults;
  for (int k = 0; k < 10; ++k) {
    globals.prefPlotDefaults[0].curves[k].lineColor = 0x100 + k;
    globals.prefPlotDefaults[0].curves[k].lineWidth = 2;
    // The second table gets different colours, so a row that read the wrong table would show 0x200
    // and up.
    globals.prefPlotDefaults[1].curves[k].lineColor = 0x200 + k;
  }
  for (int i = 1; i < 12; ++i) Row("Peak_Y(V(OUT),1,1)");
  globals.prefPlotDefaults = kept;
  EXPECT_EQ(unpublished, 0x0000FFu);
  EXPECT_EQ(doc.rows[1].style.lineColor, 0x101u);
  EXPECT_EQ(doc.rows[1].style.lineWidth, 2);
  EXPECT_EQ(doc.rows[9].style.lineColor, 0x109u);
  // Row 11 wraps to style 1, the same as row 1.
  EXPECT_EQ(doc.rows[11].style.lineColor, 0x101u);
}

// A saved plot becomes one row per curve: what the file gives, and the
// new row's defaults for what it leaves out (zeros, no colour); a record
// without curves is a new plot's one row.
TEST_F(PerformanceDoc, ASavedPlotGivesARowPerCurve) {
  ASSERT_EQ(doc.AddRow(kAnalysisTransient), 0);
  // Copied by value, because loading the record replaces the rows.
  const PerformanceRow fresh = doc.rows.back();
  PerformanceWindow record;
  ResultCurve given;
  given.expression.pmExpression = "Peak(V(OUT))";
  given.expression.xData = kQuantityTemperature;
  given.expression.cases.stepping[2] = kSelectEvery;
  given.style.lineColor = 0x00FF00;
  given.autoScaleY = 0;
  given.rangeMin[1] = -2;
  given.rangeMax[1] = 3;
  given.linearY = 0;
  given.plotNumber = 4;
  ResultCurve left;
  // Everything else in this curve stays at its default values, so the second row shows what is
  // filled in for an incomplete record.
  left.style.lineColor = kNoColor;
  record.curves = {given, left};
  ASSERT_EQ(PerformanceDocumentFromRecord(doc, record), 0);
  ASSERT_EQ(doc.rows.size(), 2u);
  const PerformanceRow& a = doc.rows[0];
  EXPECT_EQ(a.selection.expression, "Peak(V(OUT))");
  EXPECT_EQ(a.selection.xVariable, kQuantityTemperature);
  EXPECT_EQ(a.selection.steps[2], kSelectEvery);
  EXPECT_EQ(a.selection.steps[0], fresh.selection.steps[0]);
  EXPECT_EQ(a.style.lineColor, 0x00FF00u);
  EXPECT_EQ(a.autoScale[1], 0);
  // The row keeps both minimums first and then both maximums, so Y takes entries 1 and 3: -2 and 3
  // here.
  EXPECT_EQ(a.ranges[1], -2);
  EXPECT_EQ(a.ranges[3], 3);
  EXPECT_EQ(a.yLinear, 0);
  EXPECT_EQ(a.plotGroup, 4);
  const PerformanceRow& b = doc.rows[1];
  EXPECT_EQ(b.selection.expression, fresh.selection.expression);
  EXPECT_EQ(b.selection.xVariable, fresh.selection.xVariable);
  // A record without a colour must not make an invisible curve; the new row's own colour stays.
  EXPECT_NE(b.style.lineColor, kNoColor);
  EXPECT_NE(a.rowId, b.rowId);

  // Loading replaces the rows: the two from before give way to the single default row.
  ASSERT_EQ(PerformanceDocumentFromRecord(doc, PerformanceWindow{}), 0);
  EXPECT_EQ(doc.rows.size(), 1u);
}

// A save gives the record what the plot shows: a curve per row with its
// selection, style and axes, and the window's title, colours, fonts and
// formats; a plot made again from the record is the same plot. Only a
// distortion plot keeps its label colour.
TEST_F(PerformanceDoc, APlotMadeAgainFromItsSavedRecordIsTheSamePlot) {
  for (const int type : {kAnalysisTransient, kAnalysisHmDistortion}) {
    CPMDoc from;
    from.parentPlot = &analysis;
    from.analysisKind = type;
    ASSERT_EQ(from.AddRow(type), 0);
    ASSERT_EQ(from.AddRow(type), 0);
    // Only the second row is changed. The first goes through the record with its defaults, and the
    // reference is taken after both rows exist, so it stays good.
    PerformanceRow& row = from.rows[1];
    row.selection.expression = "Peak(V(OUT))";
    row.selection.xVariable = kQuantityTemperature;
    row.selection.steps[1] = kSelectEvery;
    row.style.lineColor = 0x123456;
    row.plotGroup = 3;
    row.autoScale[1] = 0;
    row.ranges[1] = -1, row.ranges[3] = 2;
    row.yLinear = 0;
    row.alias = "pk";
    from.extraText = "mine";
    from.listSwitch = 0;
    // This colour comes back through BkColor() below, not as a field comparison.
    from.fonts[0].colour = 0x010203;
    from.plotStyle.backgroundColour = 0x00FF00;
    from.plotStyle.frameColour = 0x0000FF;
    from.plotStyle.frameWidth = 3;
    from.plotStyle.zeroLine = {0x777777, 2, 1};
    from.windowColours.selectColour = 0x112233;
    from.windowColours.trackerBackground = 0x445566;
    from.documentFont.height = -21;
    SetFormatSpec(&from.plotStyle.numberFormats[2], "5E");
    from.labelBackground = 0x00FFFF;

    PerformanceWindow record;
    PerformanceRecordFromDocument(record, from);
    ASSERT_EQ(record.curves.size(), 2u) << type;
    EXPECT_EQ(record.curves[1].expression.pmExpression, "Peak(V(OUT))");
    EXPECT_EQ(record.curves[1].plotNumber, 3);
    EXPECT_EQ(record.window.graphBackground, 0x00FF00u);
    // A transient plot writes no colour for the label background, and reading that back gives
    // white. A distortion plot writes 0x00FFFF and gets it back.
    EXPECT_EQ(record.window.labelColorBackground, type == kAnalysisTransient ? kNoColor : 0x00FFFFu);

    // A new document, so a value that the record failed to carry cannot be left over from the
    // first one.
    CPMDoc back;
    back.parentPlot = &analysis;
    back.analysisKind = type;
    ASSERT_EQ(PerformanceDocumentFromRecord(back, record), 0) << type;
    ASSERT_EQ(back.rows.size(), 2u);
    const PerformanceRow& b = back.rows[1];
    EXPECT_EQ(b.selection.expression, row.selection.expression);
    EXPECT_EQ(b.selection.xVariable, kQuantityTemperature);
    EXPECT_EQ(b.selection.steps[1], kSelectEvery);
    EXPECT_EQ(b.style.lineColor, 0x123456u);
    EXPECT_EQ(b.plotGroup, 3);
    EXPECT_EQ(b.autoScale[1], 0);
    EXPECT_EQ(b.ranges[1], -1);
    EXPECT_EQ(b.ranges[3], 2);
    EXPECT_EQ(b.yLinear, 0);
    EXPECT_EQ(b.alias, "pk");
    EXPECT_EQ(back.rows[0].style.lineColor, from.rows[0].style.lineColor);
    EXPECT_EQ(back.extraText, "mine");
    EXPECT_EQ(back.listSwitch, 0);
    EXPECT_EQ(back.BkColor(), 0x010203u);
    EXPECT_EQ(back.plotStyle.backgroundColour, 0x00FF00u);
    EXPECT_EQ(back.plotStyle.frameColour, 0x0000FFu);
    EXPECT_EQ(back.plotStyle.frameWidth, 3);
    EXPECT_EQ(back.plotStyle.zeroLine.colour, 0x777777u);
    EXPECT_EQ(back.plotStyle.zeroLine.width, 2);
    EXPECT_EQ(back.windowColours.selectColour, 0x112233u);
    EXPECT_EQ(back.windowColours.trackerBackground, 0x445566u);
    EXPECT_EQ(back.documentFont.height, -21);
    // Compared with the source's text rather than with the typed 5E, since setting the format may
    // rewrite it.
    EXPECT_STREQ(back.plotStyle.numberFormats[2].text, from.plotStyle.numberFormats[2].text);
    EXPECT_EQ(back.labelBackground, type == kAnalysisTransient ? 0xFFFFFFu : 0x00FFFFu);
  }
}

TEST_F(PerformanceDoc, NewSelectionsTakeTheDefaultsOfTheirKind) {
  struct Case {
    int type, kind;
    std::int32_t x, y;
    int named, fft;
  };
  const Case cases[] = {
      {kAnalysisHmDistortion, kKindPerformance, kHarmonicXFlags, kHarmonicYFlags, 0, 0},
      {kAnalysisImDistortion, kKindPerformance, kIntermodXFlags, kIntermodYFlags, 0, 0},
      {kAnalysisImDistortion, kKindPlot3D, kIntermodXFlags, kIntermodYFlags, 1, 0},
      {kAnalysisTransient, kKindFFT, 0, 0, 0, kFFTDbHarm},
  };
  for (const Case& c : cases) {
    PerformanceSelection s;
    // Must be set before InitSelection, which picks the defaults by document kind and leaves the
    // kind itself alone. The same intermodulation analysis gives a named quantity for a 3D plot
    // but not for a performance plot.
    s.documentKind = c.kind;
    InitSelection(&analysis, s, c.type);
    EXPECT_EQ(s.distortionXFlags, c.x) << c.type;
    EXPECT_EQ(s.distortionYFlags, c.y) << c.type;
    EXPECT_EQ(s.namedQuantity, c.named) << c.type << " " << c.kind;
    EXPECT_EQ(s.fftFunction, c.fft);
    EXPECT_EQ(s.harmonic, 1);
    EXPECT_EQ(s.documentKind, c.kind);
  }
}

TEST_F(PerformanceDoc, AnIntermodulationPlotGetsThreeRowsCompletedByTheBuild) {
  doc.analysisKind = kAnalysisImDistortion;
  ASSERT_EQ(doc.SetUp(), 0);
  ASSERT_EQ(doc.rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.rows[static_cast<std::size_t>(i)].selection.distortionYFlags, kIntermodRowFlags[i]);
    EXPECT_EQ(doc.rows[static_cast<std::size_t>(i)].style.rainbow, -1);
  }
  // The numeric output starts from the intermodulation list.
  EXPECT_EQ(doc.distortionOutput.items[20].code, 0x4012240u);
  EXPECT_EQ(doc.distortionOutput.order[100], -1);
  // The build completes this word by adding two more bits, which makes 0x10120000. The second
  // row's word is already complete and must stay as it is.
  doc.rows[0].selection.distortionYFlags = 0x20000;  // IM2 alone
  doc.BuildCurves(1, nullptr);
  EXPECT_EQ(doc.rows[0].selection.distortionYFlags, 0x20000 | 0x100000 | 0x10000000);
  EXPECT_EQ(doc.rows[1].selection.distortionYFlags, kIntermodRowFlags[1]);
}

TEST_F(PerformanceDoc, TheDefaultXQuantityFollowsWhatTheRunVaries) {
  // Without an analysis, or with one that varies nothing, there is no X quantity.
  EXPECT_EQ(DefaultXVariable(nullptr), kQuantityNone);
  EXPECT_EQ(DefaultXVariable(&analysis), kQuantityNone);
  // The sources of variation are added from the weakest to the strongest, and each one takes over
  // from the one before: step, kept runs, Monte Carlo, temperature.
  analysis.stepping = std::make_shared<PlotStepping>();
  analysis.stepping->records.resize(3);
  CStepping& step = analysis.stepping->records[2];
  step.flags |= kStepOn;
  step.bound = 1;
  step.listValues = {1, 2};
  EXPECT_EQ(DefaultXVariable(&analysis), kQuantityStep + 2);
  analysis.keepPreviousRuns = 1;
  analysis.runCount = 2;
  EXPECT_EQ(DefaultXVariable(&analysis), kQuantityRun);
  analysis.monteCarloActive = 1;
  EXPECT_EQ(DefaultXVariable(&analysis), kQuantityMonteCarlo);
  analysis.temperatures.values = {0, 50};
  EXPECT_EQ(DefaultXVariable(&analysis), kQuantityTemperature);
  // With Monte Carlo and stepping gone, the kept runs are what remains after the temperature.
  analysis.monteCarloActive = 0;
  analysis.stepping.reset();
  PerformanceSelection s;
  EXPECT_EQ(SecondXVariable(&analysis, s), kQuantityRun);
}

TEST_F(PerformanceDoc, OnlyTheXQuantityAtEveryValueGivesOnePlotBranch) {
  TemperatureRuns({-40, 27}, {1, 2});
  PerformanceSelection s;
  s.xVariable = kQuantityTemperature;
  s.temperature = kSelectEvery;
  int quantity = 0;
  // Every value of the X quantity makes the points of one curve, so it does not count as a split
  // and no split quantity is reported.
  EXPECT_EQ(CountPlotBranches(analysis, s, false, &quantity), 1);
  EXPECT_EQ(quantity, kQuantityNone);
}

TEST_F(PerformanceDoc, ARowRefersToTheCurveItsFunctionNames) {
  ASSERT_EQ(GrowPlotRecords(&analysis.plotRecords, 2, 1, &analysis.recordCapacity, 2), 0);
  analysis.recordTotal = analysis.recordCount = 2;
  analysis.plotRecords[1].expressionText[1] = "V(A)";
  PerformanceSelection s;
  s.expression = "RISE_TIME(V(OUT),1,1,1,2)";
  EXPECT_EQ(CurveOfExpression(analysis, s, false), 0);
  // The curve is looked for among all arguments, and the blank after the comma does not hinder the
  // match.
  s.expression = "PP(X, V(A))";
  EXPECT_EQ(CurveOfExpression(analysis, s, false), 1);
  s.expression = "PP(X, V(B))";
  EXPECT_EQ(CurveOfExpression(analysis, s, false), -1);

  // An FFT row of a probe whose curve is gone takes the probe's time curve.
  PerformanceSelection fft;
  fft.documentKind = kKindFFT;
  // No curve has this text, so the plain lookup gives -1 until probe mode allows the replacement.
  fft.expression = "V(GONE)";
  analysis.plotRecords[1].axisMark[0] = 'T';
  EXPECT_EQ(CurveOfExpression(analysis, fft, false), -1);
  analysis.probeMode = 1;
  // This lookup also changes the selection it is given: the expression becomes the found curve's
  // V(A) and the function is set, so the row stays consistent with its curve.
  EXPECT_EQ(CurveOfExpression(analysis, fft, false), 1);
  EXPECT_EQ(fft.expression, "V(A)");
  EXPECT_EQ(fft.fftFunction, kFFTDbHarm);
}

// Among the rows of a plot one quantity at most holds every value, never one
// that a row has on its X axis; the selected row's choice is shared.
TEST_F(PerformanceDoc, TheSelectionRuleKeepsOneSplitQuantity) {
  analysis.temperatures.values = {0, 50};
  analysis.keepPreviousRuns = 1;
  analysis.runCount = 3;
  Row("Peak_Y(V(OUT),1,1)").selection.xVariable = kQuantityRun;
  Row("Peak_Y(V(OUT),1,1)").selection.xVariable = kQuantityRun;
  doc.rows[0].selection.temperature = kSelectEvery;
  // Row 0 is the selected one, so its temperature choice is copied to row 1.
  EnforceSplitQuantity(analysis, doc.rows, 0, 0, false);
  EXPECT_EQ(doc.rows[1].selection.temperature, kSelectEvery) << "shared from the selected row";
  EXPECT_EQ(doc.rows[0].selection.run, 0) << "never the row's own X";

  // A quantity another row plots on X cannot split the plot.
  doc.rows[1].selection.xVariable = kQuantityTemperature;
  doc.rows[0].selection.temperature = kSelectEvery;
  doc.NormalizeSelections();
  EXPECT_EQ(doc.rows[0].selection.temperature, 0);
}

// ---------------------------------------------------------------- titles

TEST_F(PerformanceDoc, TitlesAndLabels) {
  EXPECT_STREQ(PerformanceTitlePrefix(kAnalysisTransient), "Performance:");
  EXPECT_STREQ(PerformanceTitlePrefix(kAnalysisHmDistortion), "Harmonic Distortion Plot:");
  EXPECT_STREQ(PerformanceTitlePrefix(kAnalysisImDistortion), "Intermodulation Distortion Plot:");
  EXPECT_EQ(doc.GetTitleText(1, 0, 0), "Blank");

  // A temperature list without stored branches: no temperature part.
  analysis.temperatures.values = {0, 50};
  PerformanceRow& row = Row("Peak_Y(V(OUT),1,1)");
  row.selection.xVariable = kQuantityRun;
  EXPECT_EQ(SelectionLabel(doc, analysis, row.selection, 1, -1, false, false), "");

  // Ten kept runs at any value, and a temperature.
  analysis.keepPreviousRuns = 1;
  analysis.runCount = 10;
  for (int run = 1; run <= 10; ++run) {
    BranchRecord r;
    r.runNumber = run;
    // Odd runs are at 0 degrees and even runs at 50, so both temperatures have stored branches and
    // can appear in labels.
    r.temperature = run % 2 ? 0 : 50;
    r.temperatureIndex = run % 2 ? 0 : 1;
    analysis.AddBranch(1, r);
  }
  row.selection.xVariable = kQuantityTemperature;
  row.selection.run = kSelectAny;
  EXPECT_EQ(SelectionLabel(doc, analysis, row.selection, 1, -1, false, false), "Run = 1...10");
  EXPECT_EQ(doc.CurveLabel(row.selection, 1), "Peak_Y(V(OUT),1,1) vs Temperature :Run = 1...10");
  row.selection.xVariable = kQuantityRun;
  // An index into the temperature list, not a temperature: entry 1 is 50.
  row.selection.temperature = 1;
  EXPECT_EQ(SelectionLabel(doc, analysis, row.selection, 1, -1, false, false), " Temperature = 50");
  row.selection.temperature = kSelectEvery;
  EXPECT_EQ(SelectionLabel(doc, analysis, row.selection, 1, -1, false, false), " Temperature = 0...50");

  // The curve list of the visible rows.
  row.selection.temperature = 0;
  Row("Rise_Time(V(OUT),1,1,0.1,0.9)").selection.xVariable = kQuantityRun;
  EXPECT_EQ(doc.GetTitleText(1, 0, 0),
            "Peak_Y(V(OUT),1,1) vs Run : Temperature = 0,"
            "Rise_Time(V(OUT),1,1,0.1,0.9) vs Run : Temperature = 0");
  // A hidden row drops out of the title, which then names the second row alone.
  doc.rows[0].hidden = 1;
  doc.recordCount = 0;
  EXPECT_EQ(doc.GetTitleText(1, 0, 0), "Rise_Time(V(OUT),1,1,0.1,0.9) vs Run : Temperature = 0");
  // With the curve list switched off, the title is the extra text alone.
  doc.listSwitch = 0;
  doc.extraText = "My plot";
  EXPECT_EQ(doc.GetTitleText(1, 0, 0), "My plot");
}

TEST(PerformanceTexts, FFTRowsWrapTheirCurveInTheFunction) {
  PerformanceSelection s;
  s.documentKind = kKindFFT;
  s.expression = "V(OUT)";
  std::string x, y;
  const std::pair<int, const char*> cases[] = {
      {1656, "Harm(V(OUT))"},
      {1657, "dB(Harm(V(OUT)))"},
      {1659, "THD(Harm(V(OUT)))"},
      {1664, "PH(FFTS(V(OUT)))"},
      {1655, ""},
  };
  // The function decides how the curve text is wrapped, singly or nested. A function without a
  // text leaves Y empty, while X is F in every case.
  for (const auto& [function, text] : cases) {
    s.fftFunction = function;
    s.AxisTexts(nullptr, &x, y);
    EXPECT_EQ(y, text);
    EXPECT_EQ(x, "F");
  }
  std::string label;
  // An empty part adds neither text nor separator, so the separator appears only between two
  // parts.
  AppendLabel(label, "");
  EXPECT_EQ(label, "");
  AppendLabel(label, "A");
  AppendLabel(label, "B");
  EXPECT_EQ(label, "A :B");
}

// ---------------------------------------------------------------- numeric output

class PerformanceOutput : public PerformanceDoc {
 protected:
  void SetUp() override {
    PerformanceDoc::SetUp();
    TemperatureRuns({-40, 27}, {1, 2});
    Row("Rise_Time(V(OUT),1,1,0.1,0.9)");
    Row("Peak_Y(V(OUT),1,1)");
    doc.rows[1].plotGroup = 2;
    ASSERT_EQ(doc.GetDocData(0, 1), 0) << Messages();
    // The seed and the test name keep the folders of different tests apart.
    folder = std::filesystem::temp_directory_path() /
             ("perf_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The hooks are global and hold references to locals of the test, so they must be gone once
    // the test has ended.
    SetPerformanceOutputHooks({});
    std::filesystem::remove_all(folder);
  }
  std::string Tables() {
    std::FILE* f = std::tmpfile();
    doc.WriteOutputTables(f);
    // A stream opened for update needs a repositioning between writing and reading.
    std::rewind(f);
    std::string text;
    // An int, so that EOF stays distinct from every character.
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  }
  std::filesystem::path folder;
};

TEST_F(PerformanceOutput, LayoutsSideBySideAndPerCurve) {
  doc.outputBranchTitles = 0;
  doc.outputLayout = 0;
  analysis.separator = ',';  // before Y values
  // Each column is as wide as its heading and the values are right-aligned: 13 characters for the
  // temperature. The comma follows an X value and never a Y value.
  EXPECT_EQ(Tables(),
            "  Temperature, Rise_Time(V(OUT),1,1,0.1,0.9)  Temperature, Peak_Y(V(OUT),1,1)\n"
            "          -40,                             8          -40,                  1\n"
            "           27,                             4           27,                  2\n"
            "\n\n");
  analysis.separator = ' ';
  doc.outputLayout = 3;
  EXPECT_EQ(Tables(),
            "  Temperature  Rise_Time(V(OUT),1,1,0.1,0.9)\n"
            "          -40                              8\n"
            "           27                              4\n"
            "\n"
            "  Temperature  Peak_Y(V(OUT),1,1)\n"
            "          -40                   1\n"
            "           27                   2\n"
            "\n\n");
  // Branch titles name the branch's fixed values.
  doc.outputBranchTitles = 1;
  // With the run on X, the temperature becomes a fixed value of the branch and so appears in its
  // title. The points are not built again; only the text changes.
  doc.rows[0].selection.xVariable = doc.rows[1].selection.xVariable = kQuantityRun;
  // The title takes 19 characters with its line end, and the last two are the blanks that start
  // the heading.
  EXPECT_EQ(Tables().substr(0, 21), " Temperature = -40\n  ");
}

TEST_F(PerformanceOutput, TheCommandWritesTheConfirmedFileAndOpensIt) {
  std::string proposed, opened;
  int context = 0;
  unsigned flags = 0;
  PerformanceOutputHooks hooks;
  // The hook receives the proposed name, may replace it, and decides by its return value whether
  // anything is written.
  hooks.confirmName = [&](CPDDoc&, std::string& name) {
    proposed = name;
    name = (folder / "out.TNO").string();
    return true;
  };
  hooks.openDocument = [&](CPDDoc&, const std::string& path, int c, unsigned f) {
    opened = path;
    context = c;
    flags = f;
  };
  SetPerformanceOutputHooks(hooks);
  doc.WriteNumericOutput();
  EXPECT_EQ(proposed.substr(proposed.size() - 4), ".TNO") << proposed;
  EXPECT_EQ(proposed.find('/'), std::string::npos) << "the curve list names no folder: " << proposed;
  EXPECT_EQ(opened, (folder / "out.TNO").string());
  EXPECT_EQ(context, kNumericOutputContext);
  EXPECT_EQ(flags, 0x34u);
  std::ifstream in(opened);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("Rise_Time(V(OUT),1,1,0.1,0.9)"), std::string::npos);
  const std::string written = text.str();
  // Counts line feeds that have no carriage return before them; one at the very start of the text
  // counts too.
  std::size_t bare = 0;
  for (std::size_t p = 0; p < written.size(); ++p)
    if (written[p] == '\n' && (p == 0 || written[p - 1] != '\r')) ++bare;
  EXPECT_EQ(bare, 0u) << "lines end with CR LF";
  EXPECT_NE(written.find("\r\n"), std::string::npos);

  // Cancelled: nothing is written.
  std::filesystem::remove(opened);
  opened.clear();
  hooks.confirmName = [](CPDDoc&, std::string&) { return false; };
  SetPerformanceOutputHooks(hooks);
  doc.WriteNumericOutput();
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "out.TNO"));

  // A file that cannot be made is reported with its name.
  const std::string bad = (folder / "missing" / "out.TNO").string();
  hooks.confirmName = [&](CPDDoc&, std::string& name) {
    name = bad;
    return true;
  };
  SetPerformanceOutputHooks(hooks);
  doc.WriteNumericOutput();
  EXPECT_TRUE(opened.empty());
  EXPECT_NE(Messages().find(bad), std::string::npos) << Messages();
}

// The proposed name comes from the curve list, which may come from a
// circuit file: it cannot name another folder.
TEST_F(PerformanceOutput, TheProposedNameStaysInTheCircuitsFolder) {
  doc.listSwitch = 0;
  doc.extraText = "../up/and:out";
  const std::string name = doc.NumericOutputName();
  // Slashes and the colon are replaced, so no separator is left: the leading ../ comes out as a
  // blank and two underscores.
  EXPECT_EQ(name, " __up_and_out.TNO");
}

TEST_F(PerformanceOutput, ADistortionPlotShowsItsNumericPageInstead) {
  int page = 0;
  PerformanceOutputHooks hooks;
  hooks.showProperties = [&](CPMDoc&, int start) { page = start; };
  hooks.confirmName = [](CPDDoc&, std::string&) {
    // Records a failure without returning, which a lambda with a bool result needs.
    ADD_FAILURE() << "no file for a distortion plot";
    return false;
  };
  SetPerformanceOutputHooks(hooks);
  // Changed after the build; the command looks at the kind when it is called.
  doc.analysisKind = kAnalysisHmDistortion;
  doc.WriteNumericOutput();
  // Starts as 0, so 5 also proves that the hook was called.
  EXPECT_EQ(page, 5);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A distortion curve's X quantity follows bit 0 of its quantity flags:
// stepped-parameter row 50, else row 51; with no curves nothing changes.
TEST(DistortionXVariables, FollowBitZeroOfTheQuantityFlags) {
  EXPECT_EQ(DistortionXVariable(1), 1050);
  // 3 has bit 0 set like 1, so it gives row 50 too; the other bits do not matter. 2 has it clear
  // and gives row 51.
  EXPECT_EQ(DistortionXVariable(3), 1050);
  EXPECT_EQ(DistortionXVariable(2), 1051);
  std::vector<PerformanceRow> none;
  SetDistortionXVariables(none);
  EXPECT_TRUE(none.empty());
  std::vector<PerformanceRow> rows(3);
  const std::int32_t flags[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    rows[static_cast<std::size_t>(i)].selection.distortionXFlags = flags[i];
    // Set so that the last check can show that only the X quantity is rewritten.
    rows[static_cast<std::size_t>(i)].selection.expression = "kept";
  }
  SetDistortionXVariables(rows);
  EXPECT_EQ(rows[0].selection.xVariable, 1050);
  EXPECT_EQ(rows[1].selection.xVariable, 1051);
  EXPECT_EQ(rows[2].selection.xVariable, 1050);
  EXPECT_EQ(rows[1].selection.expression, "kept");
}

}  // namespace
}  // namespace orvx
