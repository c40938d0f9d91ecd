// User parts measured through test circuits: a simulated RC step and a DC
// family stand in for the circuit documents above this layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "core/errors/error_texts.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "tools/model/mdl_import.h"
#include "tools/model/mdl_limits.h"
#include "tools/model/mdl_run_host.h"
#include "tools/model/user_part_runner.h"
#include "tools/tests/mdl_test_util.h"

namespace orvx {
namespace {

// Splits the text at commas and converts the pieces with std::stod in their order, so "3,1,2"
// gives {3, 1, 2}. Empty text gives an empty vector, and a piece that holds no number makes
// std::stod throw.
std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  std::stringstream ss(text);
  std::string piece;
  while (std::getline(ss, piece, ',')) out.push_back(std::stod(piece));
  return out;
}

// Two circuits: "rc.cir" (transient, V(OUT) of an RC step with C = 1u,
// parameter R1) and "dc.cir" (DC, I(D) = V * VZ / R1 with a second sweep
// VZ). Any other path is not a circuit, "text.txt" is open as a text window.
class CircuitHost : public MdlTestCircuitHost {
 public:
  // Plots are indexed by analysis: 0 is the transient plot and 2 the DC plot. The limits set here
  // are the "user's own" settings that the tests expect to find again once a run has widened and
  // then restored them.
  CircuitHost() {
    rc.path = "rc.cir";
    rc.hasPlot[0] = true;
    rc.plots[0].curves.push_back({"T", "V(OUT)"});
    rc.limits.transientRange = "1m";
    dc.path = "dc.cir";
    dc.hasPlot[2] = true;
    dc.plots[2].curves.push_back({"V", "I(D)"});
    dc.plots[2].secondSweep = "VZ";
    dc.limits.dcFirstRange = "5,0";
    dc.limits.dcFirstMethod = 1;
    dc.limits.dcSecondRange = "9";
    dc.limits.dcSecondMethod = 1;
    text.path = "text.txt";
    text.windowKind = 2;
  }
  // Only the text window counts as already open. The two circuits therefore go through
  // OpenCircuitDocument, which lets the tests compare the opened and closed counts.
  MdlCircuitDocument* FindOpenDocument(const std::string& path) override {
    return path == "text.txt" ? &text : nullptr;
  }
  // An unknown path leaves a null document in *out together with the error code, and neither the
  // marks nor the opened count changes.
  int OpenCircuitDocument(const std::string& path, MdlCircuitDocument** out) override {
    *out = path == "rc.cir" ? &rc : path == "dc.cir" ? &dc : nullptr;
    if (!*out) return kErrUnknownVersion;
    (*out)->marks |= 1;  // opened for the model program only
    ++opened;
    return 0;
  }
  // The documents are members of this host, so closing frees nothing. It clears the marks, which
  // is how a test sees that the runner let go of the circuit.
  void CloseDocument(MdlCircuitDocument* d) override {
    d->marks = 0;
    ++closed;
  }
  int PrepareAnalysis(MdlCircuitDocument&, int) override { return 0; }
  // R1 binds with the value 1000, the "present value" that several tests look for. TEMP binds too
  // but its value is left as the caller set it, and other names fail with 15310. The comparison
  // here is case-sensitive.
  int BindReference(MdlCircuitDocument&, ParamRef& ref, bool) override {
    if (ref.name == "R1") {
      ref.value = 1000;
      ref.deviceLetter = 'R';
      ref.parameter = "VALUE";
      return 0;
    }
    return ref.name == "TEMP" ? 0 : 15310;
  }
  // Computes the curves from the value text of slot 0, which may list several candidates. Cases
  // are stored candidate by candidate, with the second sweep running fastest: for R = 1000,2000
  // and VZ = 3,1,2 the order is 1000/3, 1000/1, 1000/2, 2000/3, 2000/1, 2000/2.
  int RunAnalysis(MdlCircuitDocument& d, int analysis, const MdlPart&, const MdlGraph& g) override {
    // Counted before the failure switch is looked at, so a failed run is a run as well.
    ++runs;
    if (fail) return 15310;
    runValues = g.slots[0].ref.valueText;
    const std::vector<double> r = Numbers(runValues);
    MdlPlotCurve& c = d.plots[analysis].curves[0];
    // The document keeps its curves between runs, so the cases of the previous candidates must go
    // first.
    c.cases.clear();
    if (analysis == 0) {
      seenLimits = d.limits.transientRange;
      // std::stod stops at the first character that is not part of the number: "0.002" is 0.002,
      // but "1m" would be read as 1. The curve has the intended length only when the runner has
      // put a plain number into the range.
      const double stop = std::stod(d.limits.transientRange);
      for (double rv : r) {
        MdlCurveCase run;
        // 401 points with both ends included, so the last x equals the stop time and a data point
        // lying exactly there is still inside the curve.
        for (int i = 0; i <= 400; ++i) {
          const double t = stop * i / 400;
          run.x.push_back(t);
          // The time constant is R times 1e-6 farad: 2000 ohms give 2e-3 s, so y reaches 1 - 1/e,
          // about 0.632, at t = 2 ms.
          run.y.push_back(1 - std::exp(-t / (rv * 1e-6)));
        }
        c.cases.push_back(run);
      }
    } else {
      seenLimits = d.limits.dcSecondRange;
      seenMethod = d.limits.dcSecondMethod;
      const std::vector<double> zs = Numbers(d.limits.dcSecondRange);
      // Tells the reader of the cases how many of them belong to one candidate; the list "3,1,2"
      // gives 3.
      d.plots[2].casesPerVector = static_cast<int>(zs.size());
      for (double rv : r)
        for (double z : zs) {
          MdlCurveCase run;
          run.sweepValue = z;
          for (int i = 0; i <= 50; ++i) {
            run.x.push_back(0.1 * i);
            // A straight line through zero from 0 to 5 V. At 2 V with z = 3 and R = 500 the
            // current is 2 * 3 / 500 = 0.012.
            run.y.push_back(0.1 * i * z / rv);
          }
          c.cases.push_back(run);
        }
    }
    return 0;
  }
  // The plot document's reader: two points of the file "points.txt".
  int ImportTargets(MdlCircuitDocument& d, int analysis, const std::string& file,
                    const std::string& expression, bool append, ImportTargetSink& sink) override {
    // Noted before the file name is checked, so the call leaves its trace even when it is refused.
    // The transient range is included to show which limits were in force while the file was read.
    importSeen = d.path + "|" + std::to_string(analysis) + "|" + expression + "|" + d.limits.transientRange;
    if (file != "points.txt") return 15952;
    if (!append) sink.ClearTargets();
    sink.AddPoint(1e-4, 0.1);
    sink.AddPoint(2e-4, 0.2);
    return 0;
  }
  // A dynamic mode shown in the circuit windows (0 none, 6 AC, 7 DC) and
  // the mode commands the runner gave.
  bool DynamicModeRunning(int* mode) override {
    *mode = dynamicMode;
    return dynamicMode != 0;
  }
  // Logs a 0 in the same list as the start commands, so a test can check the order of stopping and
  // starting as well as the commands themselves.
  void StopDynamicMode() override {
    dynamicMode = 0;
    modeCommands.push_back(0);
  }
  // Only records the command; dynamicMode stays 0, so a test that wants a mode shown again has to
  // set it itself.
  void StartDynamicMode(int command) override { modeCommands.push_back(command); }
  MdlCircuitDocument rc, dc, text;
  std::string importSeen;
  int dynamicMode = 0;
  std::vector<int> modeCommands;
  int opened = 0, closed = 0, runs = 0, seenMethod = 0;
  bool fail = false;
  std::string runValues, seenLimits;
};

class MdlUserPartTest : public ::testing::Test {
 protected:
  // The hosts and the limit tables are in place before the runner is created. If the tables cannot
  // be allocated, ASSERT_EQ leaves SetUp, and googletest skips the test body but still calls
  // TearDown, where resetting an empty runner does nothing.
  void SetUp() override {
    Services::SetReportHost(&reports);
    ASSERT_EQ(AllocateLimitTables(dir.Path("MDL.DAT")), 0);
    SetMdlTestCircuitHost(&circuits);
    runner = std::make_unique<MdlUserPartRunner>(doc);
  }
  // Takes things down in the reverse order of SetUp: the runner goes first, while the circuit host
  // and the limit tables it may use are still there.
  void TearDown() override {
    runner.reset();
    SetMdlTestCircuitHost(nullptr);
    FreeLimitTables();
    Services::SetReportHost(nullptr);
  }
  // A user part with one graph on the circuit, fitting R1.
  MdlGraph& UserGraph(const char* circuit, int analysis, const char* x, const char* y) {
    MdlPart* p = doc.AddPart();
    p->type = kMdlUser;
    p->graphCount = 1;
    p->graphs.resize(1);
    MdlGraph& g = p->graphs[0];
    g.InitSlots(true);
    g.circuitFile = circuit;
    g.analysisIndex = analysis;
    g.xText = x;
    g.yText = y;
    g.columnKind = 2;
    g.paramCount = 1;
    g.fittedCount = 1;
    g.slots[0].name = "R1";
    g.slots[0].ref.SetText("R1");
    // Built after the slot has its name, because the index joins slots by circuit and name.
    p->BuildSharedParameterIndex();
    doc.currentPart = p;
    doc.currentGraph[kMdlUser] = 0;
    return g;
  }
  static void SetData(MdlGraph& g, const std::vector<std::vector<double>>& rows) {
    SetGraphData(g, rows, true);
  }
  // Golden-section search on R1 over [lo, hi] through the error function.
  double FitR(double lo, double hi) {
    int err = 0;
    auto f = [&](double r) {
      // The runner is handed a vector of full optimizer length; R1 is element 0 and the rest are
      // zero.
      double x[kOptimizerVectorSize] = {r};
      return runner->Evaluate(x, err);
    };
    const double k = (std::sqrt(5.0) - 1) / 2;
    double a = lo, b = hi;
    for (int i = 0; i < 60; ++i) {
      const double c = b - k * (b - a), d = a + k * (b - a);
      // The minimum lies on the side of the lower error, so the bracket's far end moves in to the
      // worse inner point. Both inner points are evaluated again in the next pass, which makes 120
      // evaluations per fit.
      if (f(c) < f(d))
        b = d;
      else
        a = c;
    }
    EXPECT_EQ(err, 0);
    return (a + b) / 2;
  }

  doubles::RecordingReportHost reports;
  testing::ScratchFolder dir;
  CircuitHost circuits;
  CMDLDoc doc;
  std::unique_ptr<MdlUserPartRunner> runner;
};

TEST_F(MdlUserPartTest, TransientFitRecoversResistanceAndReleasesCircuit) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  std::vector<std::vector<double>> rows;
  for (int i = 1; i <= 20; ++i) {
    const double t = 1e-4 * i;
    // The time constant 2e-3 s with C = 1u means R = 2000, the value the fit has to find. The 20
    // points reach from 0.1 ms to 2 ms, beyond the circuit's own 1 ms range.
    rows.push_back({t, 1 - std::exp(-t / 2e-3)});
  }
  SetData(g, rows);
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  EXPECT_TRUE(circuits.rc.marks & kDocMarkModelProgram);
  EXPECT_DOUBLE_EQ(g.slots[0].ref.value, 1000);  // the circuit's own value
  // The tests call the error functions directly, without the optimizer around them, and so hand
  // over the number of points themselves.
  runner->pointCount = g.pointCount;
  const double r = FitR(500, 5000);
  EXPECT_NEAR(r, 2000, 20);  // within 1 %
  // The run covered the data: the range became the last x, then went back.
  EXPECT_EQ(circuits.seenLimits, "0.002");
  // Checked before EndUserRun: the limits are put back after the evaluations themselves and do not
  // wait for the end of the whole run.
  EXPECT_EQ(circuits.rc.limits.transientRange, "1m");
  runner->EndUserRun(*doc.currentPart);
  EXPECT_EQ(circuits.rc.marks, 0u);
  EXPECT_EQ(circuits.closed, 1);
  // 1 is the value of the lock when no run is active; the tests for declined runs and for slot
  // edits expect the same.
  EXPECT_EQ(runner->runLock, 1);
}

// A fit started while Dynamic AC or DC is shown stops the mode for its
// runs and starts the same mode again when it ends; without a mode shown
// it gives no mode command.
TEST_F(MdlUserPartTest, ADynamicModeStopsForTheFitAndComesBackAfter) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  SetData(g, {{1e-4, 0.05}, {2e-4, 0.1}});
  const struct {
    int mode;
    std::vector<int> commands;
  } cases[] = {{6, {0, kCmdDynamicAC}}, {7, {0, kCmdDynamicDC}}, {0, {}}};
  for (const auto& c : cases) {
    circuits.dynamicMode = c.mode;
    // The host collects commands across the passes, so the list is emptied before the next mode is
    // tried.
    circuits.modeCommands.clear();
    ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
    // The mode is already stopped when the preparation returns, before any curve has been
    // simulated.
    EXPECT_EQ(circuits.dynamicMode, 0) << c.mode;
    runner->EndUserRun(*doc.currentPart);
    EXPECT_EQ(circuits.modeCommands, c.commands) << c.mode;
  }
}

// Perturbed points: the script beside this test fits the same points with
// scipy and compares R.
TEST_F(MdlUserPartTest, TransientFitOnPerturbedPoints) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  std::vector<std::vector<double>> rows;
  for (int i = 1; i <= 15; ++i) {
    const double t = 1.5e-4 * i;
    // The disturbance is a sine of the point number with amplitude 0.01, not a random number, so
    // the points and the fitted R are the same on each run.
    rows.push_back({t, 1 - std::exp(-t / 1.8e-3) + 0.01 * std::sin(7.0 * i)});
  }
  SetData(g, rows);
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  runner->pointCount = g.pointCount;
  const double r = FitR(200, 10000);
  // 17 significant digits are enough to read a double back exactly, so whoever reads this output
  // fits the very same points.
  for (const auto& row : rows) std::printf("RCFIT point %.17g %.17g\n", row[0], row[1]);
  std::printf("RCFIT fitted %.17g\n", r);
  // 5 % of 1800; the disturbed points no longer have their best fit exactly at 1800.
  EXPECT_NEAR(r, 1800, 90);
  runner->EndUserRun(*doc.currentPart);
}

TEST_F(MdlUserPartTest, DcFamilyFitsOneParameterAcrossCurves) {
  MdlGraph& g = UserGraph("dc.cir", 2, "V", "I(D)");
  std::vector<std::vector<double>> rows;
  // The second sweep values come deliberately unsorted, so the test can tell the order of first
  // appearance from a sorted one.
  for (double z : {3.0, 1.0, 2.0})
    for (int i = 1; i <= 4; ++i) rows.push_back({0.5 * i, 0.5 * i * z / 500, z});
  SetData(g, rows);
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  // UserGraph leaves the z text alone; the preparation took it from the second sweep of the
  // circuit's DC plot.
  EXPECT_EQ(g.zText, "VZ");
  runner->pointCount = g.pointCount;
  EXPECT_NEAR(FitR(100, 2000), 500, 5);
  // Families in the order the data first names them; method 3 a list.
  EXPECT_EQ(circuits.seenLimits, "3,1,2");
  EXPECT_EQ(circuits.seenMethod, 3);
  EXPECT_EQ(circuits.dc.limits.dcSecondRange, "9");
  EXPECT_EQ(circuits.dc.limits.dcSecondMethod, 1);
  runner->EndUserRun(*doc.currentPart);
}

// Three candidates are evaluated by one simulation: their values go to the circuit as a comma
// list, and the resulting cases are split up again into one cost per candidate.
TEST_F(MdlUserPartTest, BatchRunsOnceWithEveryCandidate) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  SetData(g, {{1e-3, 1 - std::exp(-0.5)}, {2e-3, 1 - std::exp(-1.0)}});
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  runner->pointCount = g.pointCount;
  // Candidates lie one behind the other with a stride of kOptimizerVectorSize, however few
  // parameters are fitted. The first element of each stretch is its R1.
  std::vector<double> vectors(3 * kOptimizerVectorSize, 0.0);
  vectors[0] = 1000;
  vectors[kOptimizerVectorSize] = 2000.5;
  vectors[2 * kOptimizerVectorSize] = 0.1;
  double costs[3] = {-1, -1, -1};
  int err = 0;
  const int before = circuits.runs;
  runner->EvaluateBatch(costs, vectors.data(), 1, 3, err);
  EXPECT_EQ(circuits.runs - before, 1);
  // Values are written with up to 17 digits so that the circuit gets the same double: 0.1 becomes
  // 0.10000000000000001, while 1000 and 2000.5 stay short.
  EXPECT_EQ(circuits.runValues, "1000,2000.5,0.10000000000000001");
  // The data belong to R = 2000. With 1000 ohms the curve gives 0.632 and 0.865 where the data say
  // 0.393 and 0.632, 2000.5 is almost exact, and with 0.1 ohm the curve is practically 1 at both
  // points.
  EXPECT_GT(costs[0], 0.01);
  EXPECT_LT(costs[1], 1e-3);
  EXPECT_GT(costs[2], 0.1);
  runner->EndUserRun(*doc.currentPart);
}

TEST_F(MdlUserPartTest, FailuresGiveTheirErrors) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  SetData(g, {{1e-3, 0.4}, {2e-3, 0.6}});
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  runner->pointCount = g.pointCount;
  double x[kOptimizerVectorSize] = {2000};
  double residuals[2] = {};
  // The runner writes the single point errors into this array of two, one element per data point.
  runner->pointErrors = residuals;
  circuits.fail = true;
  double e = 0;
  runner->UserPartError(x, 1, &e);
  // A failed simulation still yields a number for the optimizer: the total and the point errors
  // take the failure value, and the host's code stays readable in lastRunCode.
  EXPECT_EQ(e, kMdlLogFailed);
  EXPECT_EQ(residuals[1], kMdlLogFailed);
  EXPECT_EQ(runner->lastRunCode, 15310);
  circuits.fail = false;
  // The array is a local of this test while the runner lives until TearDown, so the pointer is
  // taken back.
  runner->pointErrors = nullptr;
  // A point before the run starts is not counted.
  g.x[0] = -1e-3;
  // Cleared first, so that a 1 found afterwards can only come from the next call.
  runner->invalidPoint[0][0][0] = 0;
  runner->UserPartError(x, 1, &e);
  // Only the second point is left. At 2 ms the curve for 2000 ohms gives 0.632 against the
  // measured 0.6, which keeps the error small.
  EXPECT_LT(e, 0.1);
  EXPECT_EQ(runner->invalidPoint[0][0][0], 1);
  // A curve the analysis does not plot stops the fit.
  g.yText = "V(IN)";
  runner->UserPartError(x, 1, &e);
  EXPECT_EQ(runner->lastRunCode, kErrAlreadyReported);
  EXPECT_EQ(runner->abort, 1);
  runner->EndUserRun(*doc.currentPart);
}

TEST_F(MdlUserPartTest, TestCircuitThatCannotBeUsedDeclinesTheRun) {
  // "missing.cir" is refused when it is opened, whereas "text.txt" is found among the open
  // documents but is a window of another kind.
  for (const char* path : {"missing.cir", "text.txt", ""}) {
    UserGraph(path, 0, "T", "V(OUT)");
    EXPECT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 1) << path;
    // Ending the run is also required after a declined preparation; it brings the lock back to 1.
    runner->EndUserRun(*doc.currentPart);
  }
  EXPECT_EQ(circuits.text.marks, 0u);
  EXPECT_EQ(runner->runLock, 1);
}

// Conditions are bound one by one, and each keeps its own error code. One refusal makes the
// preparation return 1 but does not stop the others from being bound.
TEST_F(MdlUserPartTest, ConditionsBindWithConflictsRefused) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  g.conditionNames[0] = "TEMP";
  g.conditions[0] = 0.1;
  // Differs from the slot name "R1" only in case and still counts as the same parameter, so it is
  // refused as a condition.
  g.conditionNames[1] = "r1";  // the fitted parameter
  g.conditionNames[2] = "NOPE";
  EXPECT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, false), 1);
  EXPECT_EQ(g.conditionRefs[0].valueText, "0.10000000000000001");
  EXPECT_EQ(g.conditionRefs[0].errorCode, 0);
  EXPECT_EQ(g.conditionRefs[1].errorCode, kErrAlreadyReported);
  EXPECT_EQ(g.conditionRefs[2].errorCode, 15310);
  std::string labels[3], fields[3];
  runner->ShowConditionFields(labels, fields);
  // The field shows the short form "0.1", although the text bound to the circuit has 17 digits.
  EXPECT_EQ(fields[0], "0.1");
  EXPECT_EQ(fields[1], ErrorWord());
  EXPECT_EQ(labels[2], "NOPE");
  runner->EndUserRun(*doc.currentPart);
  // The conditions behind the deleted one move down by one place, and the place that becomes free
  // at the end is blank.
  runner->DeleteMeasurementCondition(0);
  EXPECT_EQ(g.conditionNames[0], "r1");
  EXPECT_EQ(g.conditionNames[1], "NOPE");
  EXPECT_EQ(g.conditionNames[2], "");
}

TEST_F(MdlUserPartTest, AnalysisLimitsWidenAndNestedSetUpsRestoreAtTheOutermost) {
  MdlGraph& g = UserGraph("rc.cir", 0, "F", "V(OUT)");
  SetData(g, {{1000, 1}});
  MdlCircuitDocument ac;
  ac.limits.acRange = "1k";
  // The limits are tested without a prepared run, so the target document and its analysis are set
  // by hand.
  runner->target = &ac;
  runner->targetAnalysis = 1;
  runner->SetUpAnalysisLimits();
  // The single data point is at 1000, and the range covers a decade on both sides: 1000 * 10 =
  // 10000 down to 1000 / 10 = 100.
  EXPECT_EQ(ac.limits.acRange, "10000,100");
  EXPECT_EQ(ac.limits.acMethod, 2);
  // The second set-up only deepens the nesting. The first restore therefore changes nothing, and
  // the second one brings back the range and method that were there at the very start.
  runner->SetUpAnalysisLimits();
  runner->RestoreAnalysisLimits();
  EXPECT_EQ(ac.limits.acRange, "10000,100");
  runner->RestoreAnalysisLimits();
  EXPECT_EQ(ac.limits.acRange, "1k");
  EXPECT_EQ(ac.limits.acMethod, 0);

  // A range without a step gets one. Methods 0 and 1 take 1/200 of the span: (5 - 0) / 200 = 0.025
  // and (3 - 1) / 200 = 0.01. Method 2 takes a ratio, here 100 to the power 1/199, about 1.02341.
  // A missing lower end is filled in as 0.
  struct Case {
    int method;
    const char* range;
    const char* widened;
  } cases[] = {
      {1, "5,0", "5,0,0.025"}, {1, "5", "5,0,0.025"}, {0, "3,1", "3,1,0.01"}, {2, "100,1", "100,1,1.02341"}};
  for (const Case& c : cases) {
    MdlCircuitDocument dc;
    dc.limits.dcFirstRange = c.range;
    dc.limits.dcFirstMethod = c.method;
    runner->target = &dc;
    runner->targetAnalysis = 2;
    runner->SetUpAnalysisLimits();
    EXPECT_EQ(dc.limits.dcFirstRange, c.widened) << c.range;
    runner->RestoreAnalysisLimits();
    EXPECT_EQ(dc.limits.dcFirstRange, c.range);
  }
  // The targets were locals of this test, so the runner must not keep the address of the last one.
  runner->target = nullptr;
}

TEST_F(MdlUserPartTest, SharedIndexJoinsNamesOfOneCircuitOnly) {
  MdlPart* p = doc.AddPart();
  p->type = kMdlUser;
  p->graphCount = 3;
  p->graphs.resize(3);
  // Circuit paths and parameter names are both joined without regard to case. Graphs 0 and 1 share
  // one value, while the RB of "b.cir" gets its own, which leaves two values for three slots.
  const char* circuits3[] = {"a.cir", "A.CIR", "b.cir"};
  const char* names[] = {"rb", "RB", "RB"};
  for (int i = 0; i < 3; ++i) {
    MdlGraph& g = p->graphs[static_cast<std::size_t>(i)];
    g.InitSlots(true);
    g.circuitFile = circuits3[i];
    g.paramCount = 1;
    g.slots[0].name = names[i];
  }
  p->BuildSharedParameterIndex();
  EXPECT_EQ(p->graphs[0].slots[0].index, p->graphs[1].slots[0].index);
  EXPECT_NE(p->graphs[0].slots[0].index, p->graphs[2].slots[0].index);
  EXPECT_EQ(p->valueCount, 2);
}

TEST_F(MdlUserPartTest, TemplatePartsLoadByExactNameOrReport) {
  {
    CMDLDoc source;
    MdlPart* p = source.AddPart();
    p->type = kMdlUser;
    p->name = "Tpl";
    p->graphCount = 1;
    p->graphs.resize(1);
    p->graphs[0].InitSlots(true);
    p->graphs[0].circuitFile = "rc.cir";
    p->graphs[0].paramCount = 1;
    p->graphs[0].slots[0].name = "R1";
    p->BuildSharedParameterIndex();
    // Set after the index is built, because the index decides which element belongs to which slot.
    p->values[0] = 1234;
    ASSERT_EQ(source.WriteFile(dir.Path("t.mdl")), 0);
  }
  auto& list = MdlTemplateList();
  // The template list is shared by the whole program; its old length is kept so that the three
  // entries can be cut off at the end.
  const std::size_t kept = list.size();
  list.push_back({"Tpl", dir.Path("t.mdl")});
  list.push_back({"TPL", dir.Path("t.mdl")});
  list.push_back({"Tpl", dir.Path("none.mdl")});
  // "TPL" names an existing file, but the part in it is called "Tpl". The third entry has the
  // right name and no file. Both give the same message and must leave the document without a part.
  EXPECT_EQ(LoadTemplatePart(doc, static_cast<int>(kept) + 1), kMsgTemplateNotFound);
  EXPECT_EQ(LoadTemplatePart(doc, static_cast<int>(kept) + 2), kMsgTemplateNotFound);
  EXPECT_EQ(doc.PartCount(), 0);
  ASSERT_EQ(LoadTemplatePart(doc, static_cast<int>(kept)), 0);
  ASSERT_EQ(doc.PartCount(), 1);
  EXPECT_EQ(doc.currentPart, doc.Part(0));
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.Part(0)->graphs[0].circuitFile, "rc.cir");
  EXPECT_DOUBLE_EQ(doc.Part(0)->values[0], 1234);
  list.resize(kept);
}

// Answers yes the first time it is asked, so a run that looks at the flag before simulating never
// reaches the circuit.
class StoppedHost : public MdlRunHost {
 public:
  bool StopFlag() override { return true; }
};

TEST_F(MdlUserPartTest, StopFlagAndBoundsShortCutTheRun) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  SetData(g, {{1e-3, 0.4}, {2e-3, 0.6}});
  ASSERT_EQ(runner->PrepareGraphRun(*doc.currentPart, 0, true), 0);
  runner->pointCount = g.pointCount;
  double x[kOptimizerVectorSize] = {2000};
  double e = -1;
  StoppedHost stopped;
  SetMdlRunHost(&stopped);
  const int before = circuits.runs;
  runner->UserPartError(x, 1, &e);
  // The stopped host is a local object and is taken out again before the checks.
  SetMdlRunHost(nullptr);
  EXPECT_EQ(circuits.runs, before);
  // The -1 set above was overwritten with 0: a stopped evaluation reports no error value, and
  // abort is what tells the caller about it.
  EXPECT_EQ(e, 0);
  EXPECT_EQ(runner->abort, 1);
  // The stop left this set; it is cleared so that the bounds check below starts from a fresh
  // state.
  runner->abort = 0;
  // Out of bounds: 1e30 without a run of its own.
  runner->limitCheck = true;
  x[0] = -1e300;
  runner->UserPartError(x, 1, &e);
  EXPECT_EQ(e, kMdlFailed);
  runner->limitCheck = false;
  runner->EndUserRun(*doc.currentPart);
}

TEST_F(MdlUserPartTest, MeasuredCurveTakesTheOnlyPlottedCurve) {
  MdlGraph& g = UserGraph("rc.cir", 0, "X", "Y");
  // The third member hides the curve. Two curves are listed but only V(OUT) is shown, so the
  // choice is unambiguous.
  circuits.rc.plots[0].curves.push_back({"T", "V(IN)", true});  // hidden
  runner->ChooseMeasuredCurve();
  EXPECT_EQ(g.xText, "T");
  EXPECT_EQ(g.yText, "V(OUT)");
  EXPECT_EQ(circuits.rc.marks, 0u);
  // No preparation was done here: the choice opens the circuit by itself and has to close it
  // again.
  EXPECT_EQ(circuits.closed, 1);
}

TEST_F(MdlUserPartTest, SlotTextsFollowTheActiveSlots) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  g.paramCount = 3;
  g.slots[1].name = "C1";
  g.slots[1].ref.SetText("C1");
  // A fixed slot has no place in the optimizer vector of a user part, so the slot behind it moves
  // up from position 2 to 1. For a diode part the same flag makes no difference.
  g.slots[1].ref.flags |= kRefFixed;
  g.slots[1].hasFixedText = true;
  g.slots[1].fixedText = " 1u ";
  g.slots[2].name = "L1";
  g.slots[2].ref.SetText("L1");
  g.slots[2].ref.errorCode = 15310;
  EXPECT_EQ(ActiveSlotPosition(g, kMdlUser, 0), 0);
  EXPECT_EQ(ActiveSlotPosition(g, kMdlUser, 1), -1);
  EXPECT_EQ(ActiveSlotPosition(g, kMdlUser, 2), 1);
  EXPECT_EQ(ActiveSlotPosition(g, kMdlDiode, 1), 1);
  doc.fieldCount = 3;
  doc.workValues[0] = 2000;
  int position = 0;
  double shown = 0;
  EXPECT_FALSE(runner->SlotValueText(0, &position, &shown).empty());
  EXPECT_EQ(shown, 2000);
  // The position is an in/out counter. It moves past slot 0, which used a vector element, and is
  // still 1 after the fixed, the failed and the unused slot.
  EXPECT_EQ(position, 1);
  // The fixed text is shown without its surrounding blanks.
  EXPECT_EQ(runner->SlotValueText(1, &position), "1u");
  EXPECT_EQ(runner->SlotValueText(2, &position), ErrorWord());
  EXPECT_EQ(runner->SlotValueText(3, &position), "");
  EXPECT_EQ(position, 1);
}

TEST_F(MdlUserPartTest, DeletingASlotClosesTheVectorGap) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  const char* names[] = {"R1", "C1", "L1"};
  for (int s = 0; s < 3; ++s) {
    g.slots[static_cast<std::size_t>(s)].name = names[s];
    g.slots[static_cast<std::size_t>(s)].ref.SetText(names[s]);
  }
  g.paramCount = g.fittedCount = 3;
  doc.currentPart->BuildSharedParameterIndex();
  doc.workValues[0] = 1;
  doc.workValues[1] = 2;
  doc.workValues[2] = 3;
  // Removing R1 moves C1 and L1 down together with their work values, so {1, 2, 3} becomes {2, 3}.
  // The shared index is rebuilt too, and the part's stored value for L1 is found through its new
  // index.
  runner->DeleteParameterSlot(0);
  EXPECT_EQ(g.paramCount, 2);
  EXPECT_EQ(g.slots[0].name, "C1");
  EXPECT_EQ(g.slots[1].name, "L1");
  EXPECT_EQ(g.slots[2].name, "");
  EXPECT_EQ(doc.workValues[0], 2);
  EXPECT_EQ(doc.workValues[1], 3);
  EXPECT_EQ(doc.currentPart->valueCount, 2);
  EXPECT_DOUBLE_EQ(doc.currentPart->values[static_cast<std::size_t>(g.slots[1].index)], 3);
}

// The reference editor's OK: a new slot joins the fitted ones with the
// circuit's present value as its start; held fixed it keeps that value as
// its text and leaves the vector; an unchanged edit changes nothing.
TEST_F(MdlUserPartTest, EditedSlotTakesTheCircuitsPresentValue) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  g.slots[0].name = "C9";
  g.slots[0].ref.SetText("C9");
  doc.currentPart->BuildSharedParameterIndex();
  // Values indexed by slot, as they stood before the edit; slot 0 is expected to get its 7 back.
  double saved[kMdlMaxSlots] = {7};
  // Same name and same state: the edit returns false and the document is not marked as modified.
  EXPECT_FALSE(runner->ApplySlotEdit(0, "C9", kRefFitted, saved));
  EXPECT_FALSE(doc.modified);

  // Slot 2 past the count: slot 1 between stays out of fitting.
  EXPECT_TRUE(runner->ApplySlotEdit(2, "R1", kRefFitted, saved));
  EXPECT_EQ(g.paramCount, 3);
  EXPECT_EQ(g.fittedCount, 3);
  EXPECT_EQ(g.slots[2].name, "R1");
  EXPECT_EQ(g.slots[1].ref.flags & (kRefFitted | kRefFixed), 0u);
  EXPECT_FALSE(g.slots[2].hasFixedText);
  EXPECT_EQ(doc.workValues[0], 7);     // slot 0 kept its value
  // Slot 1 takes no part in fitting, so slot 2 uses element 1 of the vector, not element 2.
  EXPECT_EQ(doc.workValues[1], 1000);  // R1 starts from the circuit
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(runner->runLock, 1);
  // The edit opens the circuit to read the value, and each opening must be matched by a closing.
  EXPECT_EQ(circuits.opened, circuits.closed);

  EXPECT_TRUE(runner->ApplySlotEdit(2, "R1", kRefFixed, saved));
  EXPECT_TRUE(g.slots[2].hasFixedText);
  // The circuit's 1000 written as an engineering number.
  EXPECT_EQ(g.slots[2].fixedText, "1K");
  EXPECT_EQ(ActiveSlotPosition(g, kMdlUser, 2), -1);
  // Fitted again: the fixed text goes.
  EXPECT_TRUE(runner->ApplySlotEdit(2, "R1", kRefFitted, saved));
  EXPECT_FALSE(g.slots[2].hasFixedText);
}

// A condition the circuit cannot bind keeps the old name; one it binds
// takes the circuit's present value.
TEST_F(MdlUserPartTest, EditedConditionIsBoundOrPutBack) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  g.paramCount = 0;  // R1 is free to be a condition
  g.conditionNames[0] = "TEMP";
  g.conditions[0] = 27;
  EXPECT_FALSE(runner->ApplyConditionEdit(0, "TEMP"));
  // Returns true although the old name comes back: the result says that something was edited, not
  // that the new name was accepted.
  EXPECT_TRUE(runner->ApplyConditionEdit(0, "NOSUCH"));
  EXPECT_EQ(g.conditionNames[0], "TEMP");
  EXPECT_TRUE(runner->ApplyConditionEdit(1, "R1"));
  EXPECT_EQ(g.conditionNames[1], "R1");
  EXPECT_EQ(g.conditions[1], 1000);
  EXPECT_EQ(runner->runLock, 1);
  EXPECT_EQ(circuits.opened, circuits.closed);
}

TEST(MdlCurveValue, InterpolatesInsideTheRunOnly) {
  MdlCurveCase run{{0, 1, 2}, {0, 10, 30}};
  double y = 0;
  // 1.5 lies halfway between (1, 10) and (2, 30), so y = 10 + 0.5 * 20 = 20. Beyond the last x, or
  // with no points at all, the function returns false and does not extrapolate.
  EXPECT_TRUE(CurveValueAt(run, 1.5, &y));
  EXPECT_DOUBLE_EQ(y, 20);
  EXPECT_FALSE(CurveValueAt(run, 2.5, &y));
  EXPECT_FALSE(CurveValueAt(MdlCurveCase{}, 0, &y));
}

TEST_F(MdlUserPartTest, ImportedFilesBecomeTheGraphsDataPoints) {
  MdlGraph& g = UserGraph("rc.cir", 0, "T", "V(OUT)");
  SetData(g, {{5e-4, 0.5}});
  std::string file = "points.txt";
  bool append = true;
  // Captures by reference, so changing file and append below changes what the same dialog answers
  // next time.
  const MdlImportDialog dialog = [&](std::string* f, bool* a) {
    *f = file;
    *a = append;
    return true;
  };
  // Appended to the row there, read against the widened transient run.
  ASSERT_EQ(RunMdlImport(*runner, dialog), 0);
  ASSERT_EQ(g.pointCount, 3);
  EXPECT_DOUBLE_EQ(g.x[2], 2e-4);
  // The reader gets the circuit, the analysis and the graph's y text. The range 0.0005 is the last
  // x of the row already there, so the file was read while the limits were widened.
  EXPECT_EQ(circuits.importSeen, "rc.cir|0|V(OUT)|0.0005");
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(circuits.closed, 1);                       // the run ended
  EXPECT_EQ(circuits.rc.limits.transientRange, "1m");  // and the limits restored

  // A ".csv" file is read here, replacing the table.
  file = dir.Write("points.csv", "T,V(OUT)\n1e-4,0.25\n3e-4,0.75\n");
  append = false;
  ASSERT_EQ(RunMdlImport(*runner, dialog), 0);
  // Two rows and not five: without append the three earlier points are dropped.
  ASSERT_EQ(g.pointCount, 2);
  EXPECT_DOUBLE_EQ(g.y[1], 0.75);

  // The dialog left: nothing changes, the run still ends.
  doc.modified = false;
  EXPECT_EQ(RunMdlImport(*runner, [](std::string*, bool*) { return false; }), 0);
  EXPECT_FALSE(doc.modified);
  // One closing for each of the three imports, the cancelled one included.
  EXPECT_EQ(circuits.closed, 3);
}

}  // namespace
}  // namespace orvx
