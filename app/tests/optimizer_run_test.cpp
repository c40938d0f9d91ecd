// The optimizer on the program's own engine: an RC low-pass deck opened and
// run by the batch host, curve functions evaluated over the stored AC sweep,
// R1 optimized until the gain at 1 kHz is -3.0103 dB, and the AutoRun
// "/OPTIMIZE" line with its checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "app/tests/program_services_for_tests.h"
#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "catalog/analysis_kinds.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/tests/reference_simulator.h"
#include "expr/compiler/rpn_header.h"
#include "plots/limits/limits_doc.h"
#include "tools/model/mdl_import.h"
#include "tools/optimizer/curve_import.h"
#include "tools/optimizer/methods/optimizer_methods.h"
#include "tools/optimizer/plot_optimizer_host.h"
#include "tools/tests/optimizer/reference_sweep.h"
#include "shell/services/autorun/autorun.h"
#include "shell/services/autorun/batch_state.h"

namespace orvx {
namespace {

// Writes small decks to a scratch folder, runs them through the batch host and measures or
// optimizes over the plot document that a run leaves behind. A PlotOptimizerHost wraps that plot;
// curve functions are compiled and evaluated on it directly, or an OptimizerSession drives it with
// an OptimizationProblem. The fixture keeps the one open circuit in circuit_, so a test that runs
// several decks closes it and nulls the pointer before the next. The AutoRun tests instead pass a
// command line through process-wide batch state, which their helper sets up and clears again.
// Expected values for the RC and divider decks come from circuit formulas.
constexpr char kLowPass[] =
    "rc low-pass\n"
    "V1 IN 0 AC 1\n"
    "R1 IN OUT 1k\n"
    "C1 OUT 0 100n\n"
    ".AC DEC 20 10 100k\n"
    ".PRINT AC DB(V(OUT))\n"
    ".END\n";

// |H| in dB of the low-pass at f.
double GainDb(double r, double c, double f) {
  // The ratio of f to the corner frequency. With 1k, 100n and 1 kHz it is 0.6283, which gives
  // -10*log10(1.3948) = -1.445 dB; at 1591.55 ohm it is 1 and the gain is -3.0103 dB.
  const double wrc = 2 * std::numbers::pi * f * r * c;
  // The factor is 10 and not 20 because the square root of the magnitude is folded into the
  // logarithm.
  return -10 * std::log10(1 + wrc * wrc);
}

// The batch host with the problem a circuit file would hold for its AC
// analysis (a SPICE deck holds none).
class ProblemBatchHost : public ProgramBatchHost {
 public:
  // Borrowed, not owned: the document must live as long as the run that asks for it. Null stands
  // for a circuit without a problem.
  OptimizeDocument* problem = nullptr;

 protected:
  OptimizeDocument* OptimizeProblem(CDoc*, int analysis) override {
    return analysis == kAnalysisAC ? problem : nullptr;
  }
};

// R1 between 100 and 10k, the gain at 1 kHz equal to -3.0103 dB.
void SetRcProblem(OptimizationProblem& problem, int method) {
  // Clearing first leaves the given method as the sole one, so a result can be credited to it.
  problem.settings.methods.Clear();
  problem.settings.methods.Append(method);
  problem.params[0].Target = "R1";
  // Limits and goal values are entered as text, as a user would type them, with suffixes such as
  // k.
  problem.params[0].LowText = "100";
  problem.params[0].HighText = "10k";
  problem.goals[0].kind = kGoalEquates;
  problem.goals[0].function = "Y_Level(DB(V(OUT)),1,1,1k)";
  // This is -10*log10(2), the gain where 2*pi*f*R*C is 1, so the answer has a closed form.
  problem.goals[0].to = "-3.0103";
}

// GoogleTest builds a new fixture for each test, so the scratch folder, the host with its null
// problem and circuit_ start fresh, while the services installed for the suite are shared.
class ProgramOptimizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::InstallProgramServicesForTests();
  }

  // Opens the deck and runs its analysis (AC unless told) once; the plot
  // document.
  CG2DDoc* RunDeck(const std::string& text, int analysis = kAnalysisAC) {
    // circuit_ is overwritten here, so a circuit still open from an earlier call would be lost to
    // TearDown. If the deck opens but does not run, the result is null and circuit_ is still set,
    // which lets TearDown close it.
    return testing::RunDeckOnce(batch_, folder_, "lowpass.cir", text, analysis, &circuit_);
  }

  void TearDown() override {
    // Reached also after an ASSERT has left the test early. The null test covers loops that have
    // closed their last circuit themselves and AutoRun tests that never set circuit_.
    if (circuit_) batch_.CloseDocument(circuit_);
  }

  // Members are destroyed in reverse order, so the host goes before the folder holding its files.
  testing::ScratchFolder folder_;
  ProblemBatchHost batch_;
  CDoc* circuit_ = nullptr;
};

TEST_F(ProgramOptimizerTest, CurveFunctionsReadTheFirstBranchOfAnAcSweep) {
  CG2DDoc* plot = RunDeck(kLowPass);
  ASSERT_NE(plot, nullptr);
  ASSERT_FALSE(plot->InUseRecords().empty());
  // The sweep's one branch holds all its points: 4 decades at 20 a decade.
  const PlotWaveform& curve = plot->InUseRecords()[0];
  ASSERT_FALSE(curve.firstPoint.empty());
  EXPECT_EQ(curve.firstPoint[0], 0);
  // lastPoint is an inclusive index: 80 intervals have 81 points, numbered 0 to 80.
  EXPECT_EQ(curve.lastPoint[0], 80);

  PlotOptimizerHost host(*plot);
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"Y_Level(DB(V(OUT)),1,1,1k)", GainDb(1e3, 100e-9, 1e3)},
      {"Y_Level(DB(V(OUT)),1,1,10k)", GainDb(1e3, 100e-9, 1e4)},
      {"Y_Level(DB(V(OUT)),1,1,10)", GainDb(1e3, 100e-9, 10)},
  };
  // The expected levels are about -1.445 dB at 1 kHz, -16.07 dB at 10 kHz and -0.00017 dB at 10
  // Hz, so they cover the corner, the slope and the flat part.
  for (const Case& c : cases) {
    CRPNHeader compiled;
    std::string error;
    ASSERT_EQ(host.CompileOverCurves(c.text, compiled, error), 0) << c.text << ": " << error;
    std::complex<double> value;
    ASSERT_EQ(host.EvaluateOnBranch(compiled, 0, value), 0) << c.text << ": " << compiled.errorText;
    // Points lie on the sweep's frequencies, so the level is exact there.
    EXPECT_NEAR(value.real(), c.expected, 1e-6) << c.text;
  }
  // A curve the run did not store is named in the error.
  CRPNHeader compiled;
  std::string error;
  // IN is a node of the deck, but .PRINT asks for DB(V(OUT)) alone. The failure must come at
  // compile time, before a branch is evaluated.
  EXPECT_NE(host.CompileOverCurves("Y_Level(DB(V(IN)),1,1,1k)", compiled, error), 0);
  EXPECT_NE(error.find("DB(V(IN))"), std::string::npos) << error;
}

TEST_F(ProgramOptimizerTest, EveryRunKindOpensTheWindowsOfItsBranches) {
  // The text has no .END, because the statements of a case and then .END are appended to it.
  constexpr char kDivider[] = "divider\nV1 IN 0 DC 2\nR1 IN OUT 1k\nR2 OUT 0 1k\n";
  struct Case {
    int analysis;
    const char* statements;
    int branch;
    const char* measure;
    // By the divider rule R2/(R1+R2): 2 V gives 1 V with equal resistors and 1.5 V with R2 at 3k.
    // The DC sweep at 1.5 V gives 0.75 V, and R1 at 3k gives a ratio of 0.25, or -12.04 dB. Branch
    // 1 is the second value of the .STEP list.
    double expected;
  } cases[] = {
      {kAnalysisTransient, ".TRAN 1u 10u\n.PRINT TRAN V(OUT)\n", 0, "Y_Level(V(OUT),1,1,5u)", 1},
      {kAnalysisTransient, ".TRAN 1u 10u\n.STEP R2 LIST 1k 3k\n.PRINT TRAN V(OUT)\n", 1, "Y_Level(V(OUT),1,1,5u)", 1.5},
      {kAnalysisDC, ".DC V1 0 2 0.5\n.PRINT DC V(OUT)\n", 0, "Y_Level(V(OUT),1,1,1.5)", 0.75},
      {kAnalysisAC, ".AC DEC 20 10 100k\n.STEP R1 LIST 1k 3k\n.PRINT AC DB(V(OUT))\n", 1,
       "Y_Level(DB(V(OUT)),1,1,1k)", 20 * std::log10(0.25)},
  };
  for (const Case& c : cases) {
    std::string deck = std::string(kDivider) + c.statements + ".END\n";
    // Both strings have four characters, and the first match is on the V1 line. An amplitude of 1
    // makes DB(V(OUT)) the divider's gain itself.
    if (c.analysis == kAnalysisAC) deck.replace(deck.find("DC 2"), 4, "AC 1");
    CG2DDoc* plot = RunDeck(deck, c.analysis);
    ASSERT_NE(plot, nullptr) << c.statements;
    ASSERT_FALSE(plot->InUseRecords().empty()) << c.statements;
    const PlotWaveform& curve = plot->InUseRecords()[0];
    // Guards the indexing below: firstPoint must hold an entry for the branch under test, so at
    // least two when the branch is 1.
    ASSERT_GT(curve.firstPoint.size(), static_cast<std::size_t>(c.branch)) << c.statements;
    // Each branch's window starts after the one before it.
    for (int b = 0; b <= c.branch; ++b)
      EXPECT_EQ(curve.firstPoint[b], b == 0 ? 0 : curve.lastPoint[b - 1] + 1) << c.statements;
    PlotOptimizerHost host(*plot);
    CRPNHeader compiled;
    std::string error;
    ASSERT_EQ(host.CompileOverCurves(c.measure, compiled, error), 0) << c.measure << ": " << error;
    std::complex<double> value;
    ASSERT_EQ(host.EvaluateOnBranch(compiled, c.branch, value), 0) << c.statements << ": " << compiled.errorText;
    EXPECT_NEAR(value.real(), c.expected, 1e-9) << c.statements;
    batch_.CloseDocument(circuit_);
    // Without this, TearDown would close the same circuit a second time.
    circuit_ = nullptr;
  }
}

// The text of the deck as the circuit holds it now.
std::string DeckText(CDoc* circuit) {
  // Follows the document's thread zero to its first page and that page's text window. A missing
  // link gives an empty string, on which a search for expected text fails but a check that some
  // text is absent passes, so the latter needs a positive check beside it.
  CThread* zero = GetDocThread(static_cast<CCTDoc*>(circuit));
  CircuitPage* page = zero ? zero->GetPage(0, 0) : nullptr;
  return page && page->textWindow ? page->textWindow->GetText() : std::string();
}

TEST_F(ProgramOptimizerTest, RcLowPassConvergesToTheHandValueWithEachMethod) {
  const double hand = 1 / (2 * std::numbers::pi * 1e3 * 100e-9);  // 1591.55 ohm
  for (int method : {kMethodPowell, kMethodHooke, kMethodLevenbergMarquardt, kMethodDifferentialEvolution}) {
    CG2DDoc* plot = RunDeck(kLowPass);
    ASSERT_NE(plot, nullptr);
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
    ASSERT_NE(limits, nullptr);
    // Copies taken before the session starts, because the host may change the live sweep during
    // the optimization and the checks below compare against these.
    const std::string range = limits->limitStrings[0];
    const int sweep = plot->chosenMethod;

    // Document and host are declared before the session that works on them, so they are destroyed
    // after it.
    OptimizeDocument document;
    OptimizationProblem& problem = document.problem;
    SetRcProblem(problem, method);

    PlotOptimizerHost host(*plot);
    // Gives the host a way to write the frequency range into the plot's limits. Whatever is
    // written here has to be undone by the end of Optimize, which the comparison with range
    // checks. The reference cast throws if the plot is not a limits document.
    host.setFrequencyField = [](CG2DDoc& p, const std::string& text) {
      dynamic_cast<CAnalysisLimitsDoc&>(p).limitStrings[0] = text;
    };
    OptimizerSession session(document, host);
    ASSERT_EQ(session.Optimize(), 0) << MethodLongName(method);
    const double r1 = problem.params[0].Value;
    std::printf("%s: R1=%.6g (hand %.6g, %.3g %%) percent error %s, progress \"%s\"\n", MethodLongName(method), r1,
                hand, 100 * (r1 - hand) / hand, session.percentValid ? std::to_string(session.percentErrorShown).c_str() : "NA",
                session.ProgressText().c_str());
    EXPECT_NEAR(r1, hand, hand * 0.005) << MethodLongName(method);
    // Near the corner a 1 % change of R1 moves the gain by about 0.043 dB, so 0.01 dB corresponds
    // to roughly 0.23 % of R1, tighter than the half percent allowed above.
    EXPECT_NEAR(problem.goals[0].best, -3.0103, 0.01) << MethodLongName(method);
    // The sweep is the deck's again, and the circuit is unchanged until Apply.
    EXPECT_EQ(limits->limitStrings[0], range);
    EXPECT_EQ(plot->chosenMethod, sweep);
    // The newline ends the match, so a longer value that merely begins with 1k would not pass as
    // unchanged.
    EXPECT_NE(DeckText(circuit_).find("R1 IN OUT 1k\n"), std::string::npos);

    // Apply writes the best value into the deck's text.
    session.Apply();
    const std::string text = DeckText(circuit_);
    EXPECT_EQ(text.find("R1 IN OUT 1k\n"), std::string::npos) << text;
    // Compares with NewValue, the text form of the result, and not with the number in Value, so no
    // rounding enters the check.
    EXPECT_NE(text.find("R1 IN OUT " + problem.params[0].NewValue), std::string::npos) << text;
    batch_.CloseDocument(circuit_);
    circuit_ = nullptr;
  }
}


TEST_F(ProgramOptimizerTest, BadRowsStopTheCommandWithTheirCellAndLeaveTheDeck) {
  struct Case {
    const char* target;
    const char* high;
    const char* function;
    OptimizerCellColumn column;
  } cases[] = {
      {"R1", "10k", "Y_Level(DB(V(NOWHERE)),1,1,1k)", OptimizerCellColumn::kFunction},  // no such curve
      {"R1", "10k", "V(OUT)", OptimizerCellColumn::kFunction},  // only known while the run is on
      {"R9", "10k", "Y_Level(DB(V(OUT)),1,1,1k)", OptimizerCellColumn::kNone},  // no such part
      {"R1", "100", "Y_Level(DB(V(OUT)),1,1,1k)", OptimizerCellColumn::kHigh},  // High not above Low
  };
  for (const Case& c : cases) {
    CG2DDoc* plot = RunDeck(kLowPass);
    ASSERT_NE(plot, nullptr);
    OptimizeDocument document;
    OptimizationProblem& problem = document.problem;
    problem.params[0].Target = c.target;
    problem.params[0].LowText = "100";
    // In the last case High equals Low at 100, so equal limits must be refused as well as reversed
    // ones.
    problem.params[0].HighText = c.high;
    problem.goals[0].kind = kGoalEquates;
    problem.goals[0].function = c.function;
    problem.goals[0].to = "-3";
    PlotOptimizerHost host(*plot);
    OptimizerSession session(document, host);
    EXPECT_NE(session.Optimize(), 0) << c.function;
    // The column is kNone for the unknown part R9 alone; the other rows must point at the cell
    // that stopped them.
    EXPECT_EQ(session.errorCell.column, c.column) << c.function;
    // The compiler's errors name the goal's cell; a part that is not there
    // is reported by the binding itself.
    EXPECT_EQ(host.reports.empty(), c.column == OptimizerCellColumn::kNone) << c.function;
    EXPECT_NE(DeckText(circuit_).find("R1 IN OUT 1k\n"), std::string::npos);
    batch_.CloseDocument(circuit_);
    circuit_ = nullptr;
  }
}

// Runs the command file of one line on the deck; the AutoRun report.
std::string RunAutoRunLine(ProgramBatchHost& host, const testing::ScratchFolder& folder, const std::string& line) {
  // Deck and command file share a folder, and the command line names the deck without a path.
  folder.Write("lowpass.cir", kLowPass);
  const std::string command = folder.Write("batch.txt", line + "\n");
  SetBatchHost(&host);
  // Starts from a default state so that switches and results of an earlier line cannot carry over;
  // the switches are set after this, or they would be wiped.
  AutoRunState() = AutoRunBatch();
  AutoRunState().switches.quiet = true;
  AutoRunState().commandFile = command;
  SetAutoRunMode(kAutoRunNormal);
  StartAutoRun();
  RunAutoRunFile(nullptr, nullptr, nullptr);
  // Closes a document the run left open, while the host is still in hand.
  if (CDoc* top = host.TopDocument()) host.CloseDocument(top);
  SetAutoRunMode(kAutoRunNone);
  // The host belongs to the test's fixture and dies with it, so the global pointer must not
  // outlast this call.
  SetBatchHost(nullptr);
  AutoRunState() = AutoRunBatch();
  // The report stands beside the command file under the same base name. Its bytes are read raw, so
  // a carriage return may end a line.
  return testing::ReadBytes(folder.Path("batch.DOC"));
}

TEST_F(ProgramOptimizerTest, AutoRunOptimizeWritesTheMissedExpectations) {
  struct Case {
    // The first case lies within its tolerances and reports nothing. In the second, R1 misses 1k
    // by far more than 1, R7 is not a parameter of the problem, and DB(V(IN)) is not measured by
    // its goal.
    const char* checks;
    std::vector<std::string> lines;  // how the report's Error lines begin
  } cases[] = {
      {"/Find=\"R1\" /Optimized=1591.55 /ErrorTol=8 /PercentError=0 /ErrorTol=0.1", {}},
      {"/Find=\"R1\" /Optimized=1k /ErrorTol=1 /Find=\"R7\" /Optimized=1 /ErrorTol=1 /That=\"DB(V(IN))\" "
       "/Optimized=0 /ErrorTol=1",
       {"lowpass.cir   Error /Find R1 Target=1K Actual=1.5915",
        "lowpass.cir   Error Did not find /Find R7", "lowpass.cir   Error Did not find /That DB(V(IN))"}},
  };
  for (const Case& c : cases) {
    // A new problem for each line, so the second optimization does not start from the first one's
    // result.
    OptimizeDocument document;
    SetRcProblem(document.problem, kMethodPowell);
    batch_.problem = &document;
    const std::string report =
        RunAutoRunLine(batch_, folder_, std::string("lowpass.cir /OPTIMIZE /A ") + c.checks);
    std::vector<std::string> errors;
    std::size_t start = 0;
    for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
      std::string line = report.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The space after Error keeps fragments such as Error= from matching by themselves, and the
      // second test leaves out summary wording.
      if (line.find("Error ") != std::string::npos && line.find("with Error") == std::string::npos)
        errors.push_back(line);
    }
    // Stops here on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(errors.size(), c.lines.size()) << report;
    for (std::size_t i = 0; i < errors.size(); ++i)
      EXPECT_EQ(errors[i].substr(0, c.lines[i].size()), c.lines[i]) << report;
    // The Find line's value is the optimized R1, its error the distance.
    if (!errors.empty()) {
      // The K ends the Actual value, given in thousands. The distance is 1591.55 - 1000 = 591.55,
      // so this prefix pins R1 to about a tenth of an ohm.
      EXPECT_NE(errors[0].find("K Error=591.5"), std::string::npos) << report;
    }
    // Read from the document lent to the host, so the run must leave its result there and not just
    // in the report.
    EXPECT_NEAR(document.problem.params[0].Value, 1591.55, 8) << report;
  }
}

TEST_F(ProgramOptimizerTest, AutoRunOptimizeOfADeckWithoutAProblemSaysSo) {
  // batch_.problem is still null in this test, so the host has nothing to offer for the AC
  // analysis.
  const std::string report = RunAutoRunLine(batch_, folder_, "lowpass.cir /OPTIMIZE /A /PercentError=0 /ErrorTol=1");
  EXPECT_NE(report.find("no optimization problem"), std::string::npos) << report;
  EXPECT_NE(report.find("Total runs with Error/Warnings 1"), std::string::npos) << report;
}

TEST_F(ProgramOptimizerTest, CurveImportedFromTheReferenceSimulatorFitsTheResistor) {
  if (!testing::ReferenceSimulatorPresent()) GTEST_SKIP() << "ngspice not installed";
  const std::string csv = testing::ReferenceLowPassGainCsv();
  ASSERT_FALSE(csv.empty());
  // Counts newlines, so the count is right when the last row ends with one.
  const int rows = static_cast<int>(std::count(csv.begin(), csv.end(), '\n')) - 1;  // less the header
  for (int method : {kMethodLevenbergMarquardt, kMethodPowell}) {
    CG2DDoc* plot = RunDeck(kLowPass);
    ASSERT_NE(plot, nullptr);
    OptimizeDocument document;
    CurveImportOptions options;
    options.curveName = "DB(V(OUT))";
    // The return value is the number of goals made, one for each data row, unlike the file import
    // further down, which returns 0 on success.
    ASSERT_EQ(ImportCurveGoals(csv, options, document.problem), rows);
    document.problem.params[0].Target = "R1";
    document.problem.params[0].LowText = "100";
    document.problem.params[0].HighText = "100k";
    document.problem.settings.methods.Clear();
    document.problem.settings.methods.Append(method);
    PlotOptimizerHost host(*plot);
    host.setFrequencyField = [](CG2DDoc& p, const std::string& text) {
      dynamic_cast<CAnalysisLimitsDoc&>(p).limitStrings[0] = text;
    };
    OptimizerSession session(document, host);
    ASSERT_EQ(session.Optimize(), 0) << MethodLongName(method);
    std::printf("%s: R1=%.6g percent error %g\n", MethodLongName(method), document.problem.params[0].Value,
                session.percentErrorShown);
    // The deck starts at 1k and the limits reach to 100k, so 2200 has to come from the imported
    // curve; the tolerance is 2.2 ohm.
    EXPECT_NEAR(document.problem.params[0].Value, 2200, 2200 * 1e-3) << MethodLongName(method);
    batch_.CloseDocument(circuit_);
    circuit_ = nullptr;
  }
}

TEST_F(ProgramOptimizerTest, AnImportedNumericOutputFileBecomesGoalsOrDataPoints) {
  CG2DDoc* plot = RunDeck(kLowPass);
  ASSERT_NE(plot, nullptr);
  const std::string file = folder_.Write("measured.txt",
                                         "FREQUENCY DB(V(OUT))\n"
                                         "(Hz) (dB)\n"
                                         "1k -3.01\n"
                                         "10k -20.04\n");
  // The names come from the first line; the units line below it adds no entries.
  EXPECT_EQ(ScanCurveFitFile(file, plot, nullptr), (std::vector<std::string>{"FREQUENCY", "DB(V(OUT))"}));

  // The optimizer: one Equates goal a line, then None goals up to four rows.
  OptimizationProblem problem;
  problem.goals[0].kind = kGoalMinimizes;  // replaced unless appending
  CurveImportOptions options;
  options.curveName = "DB(V(OUT))";
  ASSERT_EQ(ImportCurveFitFile(file, options, plot, nullptr, problem), 0);
  ASSERT_EQ(problem.GoalCount(), 4);
  EXPECT_EQ(problem.goals[0].kind, kGoalEquates);
  EXPECT_EQ(problem.goals[0].function, "Y_Level(DB(V(OUT)),1,1,1k)");
  EXPECT_EQ(problem.goals[0].to, "-3.01");
  EXPECT_EQ(problem.goals[1].function, "Y_Level(DB(V(OUT)),1,1,10k)");
  EXPECT_EQ(problem.goals[2].kind, kGoalNone);
  options.append = true;
  ASSERT_EQ(ImportCurveFitFile(file, options, plot, nullptr, problem), 0);
  // The first import filled rows 0 and 1 and left 2 and 3 as None. Appending puts its two goals in
  // those rows, so the 10k point comes up again in row 3.
  EXPECT_EQ(problem.goals[3].function, "Y_Level(DB(V(OUT)),1,1,10k)");

  // The model program: the points go into the graph's data table.
  MdlGraph graph;
  graph.columnKind = 2;
  MdlImportTargets points(graph);
  ASSERT_EQ(ImportDocumentTargets(*plot, nullptr, file, "DB(V(OUT))", false, false, points), 0);
  ASSERT_EQ(graph.pointCount, 2);
  // The graph stores numbers where the goals kept text: 10k on the second data line becomes 1e4 at
  // index 1.
  EXPECT_DOUBLE_EQ(graph.x[1], 1e4);
  EXPECT_DOUBLE_EQ(graph.y[1], -20.04);
}

TEST_F(ProgramOptimizerTest, ADefinitionIsOptimizedAndWrittenBack) {
  std::string deck = kLowPass;
  // The 12 is the length of the replaced text without its newline, which then ends the new R1
  // line.
  deck.replace(deck.find("R1 IN OUT 1k"), 12, ".PARAM RVAL=1k\nR1 IN OUT {RVAL}");
  CG2DDoc* plot = RunDeck(deck);
  ASSERT_NE(plot, nullptr);
  OptimizeDocument document;
  SetRcProblem(document.problem, kMethodPowell);
  // The PARAM prefix makes the target the definition and not a part, so Apply must rewrite the
  // .PARAM line.
  document.problem.params[0].Target = "PARAM RVAL";
  PlotOptimizerHost host(*plot);
  // No frequency callback is set on this host, and Optimize has to succeed without one.
  OptimizerSession session(document, host);
  ASSERT_EQ(session.Optimize(), 0);
  const double hand = 1 / (2 * std::numbers::pi * 1e3 * 100e-9);
  EXPECT_NEAR(document.problem.params[0].Value, hand, hand * 1e-3);
  EXPECT_NE(DeckText(circuit_).find(".PARAM RVAL=1k\n"), std::string::npos);
  session.Apply();
  EXPECT_NE(DeckText(circuit_).find(".PARAM RVAL=" + document.problem.params[0].NewValue + "\n"), std::string::npos)
      << DeckText(circuit_);
}

TEST_F(ProgramOptimizerTest, ATransientsTimeConstantIsFitted) {
  // The step response reaches 1 - 1/e at one time constant: 100 us with 100n
  // wants R1 = 1k.
  const std::string deck =
      "rc step\nV1 IN 0 PULSE(0 1 0 1n 1n 1 2)\nR1 IN OUT 2k\nC1 OUT 0 100n\n.TRAN 1u 500u 0 1u\n"
      ".PRINT TRAN V(OUT)\n.END\n";
  // The pulse rises in 1 ns and lasts 1 s, so over the 500 us run it acts as a step. At the
  // starting 2k the time constant is 200 us and the level at 100 us is about 0.393, well short of
  // the goal.
  CG2DDoc* plot = RunDeck(deck, kAnalysisTransient);
  ASSERT_NE(plot, nullptr);
  OptimizeDocument document;
  SetRcProblem(document.problem, kMethodPowell);
  // Replaces the AC measure and its value; the target, its limits and the Equates kind from
  // SetRcProblem stay.
  document.problem.goals[0].function = "Y_Level(V(OUT),1,1,100u)";
  document.problem.goals[0].to = "0.6321205588";
  PlotOptimizerHost host(*plot);
  OptimizerSession session(document, host);
  ASSERT_EQ(session.Optimize(), 0);
  // One ohm around 1k moves the level at 100 us by about 0.00037 V, so the fit must come that
  // close to 0.63212.
  EXPECT_NEAR(document.problem.params[0].Value, 1000, 1);
}

}  // namespace
}  // namespace orvx
