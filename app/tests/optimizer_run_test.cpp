// The optimizer on the program's own engine: an RC low-pass deck opened and
// run by the batch host, curve functions evaluated over the stored AC sweep,
// and R1 optimized until the gain at 1 kHz is -3.0103 dB.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>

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
#include "expr/compiler/rpn_header.h"
#include "engine/context/thread.h"
#include "plots/limits/limits_doc.h"
#include "tools/optimizer/methods/optimizer_methods.h"
#include "tools/optimizer/plot_optimizer_host.h"

namespace orvx {
namespace {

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
  const double wrc = 2 * std::numbers::pi * f * r * c;
  return -10 * std::log10(1 + wrc * wrc);
}

class ProgramOptimizerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitError();
    LoadErrorWords();
    InstallMessageReporter();
    static ProgramReportHost report;
    Services::SetReportHost(&report);
    static ContextExpressions expressions;
    Services::SetExpressions(&expressions);
    InstallProgramServices();
  }

  // Opens the deck and runs its AC analysis once; the plot document.
  CG2DDoc* RunDeck(const std::string& text) {
    const std::string path = folder_.Write("lowpass.cir", text);
    circuit_ = batch_.OpenCircuitFile(path, kKindSpiceText);
    if (!circuit_) return nullptr;
    batch_.StartAnalysis(circuit_, kAnalysisAC, false);
    if (!batch_.AnalysisCurrent(circuit_)) return nullptr;
    if (batch_.RunCurrentAnalysis(circuit_, 0) != 0) return nullptr;
    return static_cast<CCTDoc*>(circuit_)->currentAnalysisDoc;
  }

  void TearDown() override {
    if (circuit_) batch_.CloseDocument(circuit_);
  }

  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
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
  EXPECT_NE(host.CompileOverCurves("Y_Level(DB(V(IN)),1,1,1k)", compiled, error), 0);
  EXPECT_NE(error.find("DB(V(IN))"), std::string::npos) << error;
}

// The text of the deck as the circuit holds it now.
std::string DeckText(CDoc* circuit) {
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
    const std::string range = limits->limitStrings[0];
    const int sweep = plot->chosenMethod;

    OptimizeDocument document;
    OptimizationProblem& problem = document.problem;
    problem.settings.methods.Clear();
    problem.settings.methods.Append(method);
    problem.params[0].Target = "R1";
    problem.params[0].LowText = "100";
    problem.params[0].HighText = "10k";
    problem.goals[0].kind = kGoalEquates;
    problem.goals[0].function = "Y_Level(DB(V(OUT)),1,1,1k)";
    problem.goals[0].to = "-3.0103";

    PlotOptimizerHost host(*plot);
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
    EXPECT_NEAR(problem.goals[0].best, -3.0103, 0.01) << MethodLongName(method);
    // The sweep is the deck's again, and the circuit is unchanged until Apply.
    EXPECT_EQ(limits->limitStrings[0], range);
    EXPECT_EQ(plot->chosenMethod, sweep);
    EXPECT_NE(DeckText(circuit_).find("R1 IN OUT 1k\n"), std::string::npos);

    // Apply writes the best value into the deck's text.
    session.Apply();
    const std::string text = DeckText(circuit_);
    EXPECT_EQ(text.find("R1 IN OUT 1k\n"), std::string::npos) << text;
    EXPECT_NE(text.find("R1 IN OUT " + problem.params[0].NewValue), std::string::npos) << text;
    batch_.CloseDocument(circuit_);
    circuit_ = nullptr;
  }
}


TEST_F(ProgramOptimizerTest, BadRowsStopTheCommandWithTheirCellAndLeaveTheDeck) {
  struct Case {
    const char* target;
    const char* function;
    OptimizerCellColumn column;
  } cases[] = {
      {"R1", "Y_Level(DB(V(NOWHERE)),1,1,1k)", OptimizerCellColumn::kFunction},  // no such curve
      {"R1", "V(OUT)", OptimizerCellColumn::kFunction},  // only known while the run is on
      {"R9", "Y_Level(DB(V(OUT)),1,1,1k)", OptimizerCellColumn::kNone},  // no such part
  };
  for (const Case& c : cases) {
    CG2DDoc* plot = RunDeck(kLowPass);
    ASSERT_NE(plot, nullptr);
    OptimizeDocument document;
    OptimizationProblem& problem = document.problem;
    problem.params[0].Target = c.target;
    problem.params[0].LowText = "100";
    problem.params[0].HighText = "10k";
    problem.goals[0].kind = kGoalEquates;
    problem.goals[0].function = c.function;
    problem.goals[0].to = "-3";
    PlotOptimizerHost host(*plot);
    OptimizerSession session(document, host);
    EXPECT_NE(session.Optimize(), 0) << c.function;
    EXPECT_EQ(session.errorCell.column, c.column) << c.function;
    // The compiler's errors name the goal's cell; a part that is not there
    // is reported by the binding itself.
    EXPECT_EQ(host.reports.empty(), c.column == OptimizerCellColumn::kNone) << c.function;
    EXPECT_NE(DeckText(circuit_).find("R1 IN OUT 1k\n"), std::string::npos);
    batch_.CloseDocument(circuit_);
    circuit_ = nullptr;
  }
}

}  // namespace
}  // namespace orvx
