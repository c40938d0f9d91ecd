// The worst-case calculation on the program's own engine: a divider and an
// RC low-pass with 1 % LOT resistors and capacitor, opened and run by the
// batch host, each measurement a run of the document's own analysis with
// the rows' records stepped case by case, the outputs curve functions of
// the stored branches. The extremes are the hand-derived corners; the
// sensitivities agree with the reference simulator's .sens, and the Monte
// Carlo method reads its spread from the histogram window of the output.
// A .MODEL statement's LOT and DEV specifications reach the circuit's
// tolerance entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "app/program_batch_host.h"
#include "app/program_expressions.h"
#include "app/program_report_host.h"
#include "app/program_startup.h"
#include "app/tests/program_services_for_tests.h"
#include "catalog/analysis_kinds.h"
#include "core/errors/error_texts.h"
#include "core/errors/fp_guard.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/parameter_chooser.h"
#include "engine/analysis/stepping/worst_case_calc.h"
#include "engine/analysis/stepping/worst_case_steps.h"
#include "engine/analysis/transfer_function.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/tests/reference_simulator.h"
#include "plots/montecarlo/mc_histogram.h"
#include "tools/optimizer/worst_case_plot_analysis.h"

namespace orvx {
namespace {

// The rows as the dialog collects them: from the tolerance entries the
// deck's LOT specifications left in the circuit.
int CollectRows(CG2DDoc& plot, WorstCaseInputs& inputs) {
  inputs.context = GetDocThread(plot.ownerDoc);
  ToleranceRowSources sources;
  sources.entries = &inputs.context->toleranceEntries;
  if (const int code = inputs.CollectToleranceRows(sources)) return code;
  inputs.AddRowInputs();
  return static_cast<int>(inputs.rows.size());
}

class ProgramWorstCaseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::InstallProgramServicesForTests();
    InstallCircuitToleranceEntries();
  }

  CG2DDoc* RunDeck(const std::string& text, int analysis) {
    return testing::RunDeckOnce(batch_, folder_, "wc.cir", text, analysis, &circuit_);
  }
  void TearDown() override {
    if (circuit_) batch_.CloseDocument(circuit_);
  }

  testing::ScratchFolder folder_;
  ProgramBatchHost batch_;
  CDoc* circuit_ = nullptr;
};

// The 10 V divider of two 1 k parts at 1 %: nominal, extreme values and,
// as the report computes them from the rows' changes, the RSS results: the
// root of the squares of the changes each part makes alone, at its low end
// (low result) and at its high end (high result).
void ExpectDividerResults(WorstCaseCalculation& calc) {
  double lowChange = 0, highChange = 0;
  calc.ComputeRssResults(0, &lowChange, &highChange);
  const OutputResults& r = calc.results[0];
  EXPECT_NEAR(r[kWcNominal], 5, 1e-9);
  EXPECT_NEAR(r[kWcEvaLow], 10 * 990 / 2000.0, 1e-9);
  EXPECT_NEAR(r[kWcEvaHigh], 10 * 1010 / 2000.0, 1e-9);
  const auto v = [](double r1, double r2) { return 10 * r2 / (r1 + r2); };
  const double l1 = v(990, 1000) - 5, l2 = v(1000, 990) - 5;
  const double h1 = v(1010, 1000) - 5, h2 = v(1000, 1010) - 5;
  EXPECT_NEAR(r[kWcRssLow], 5 - std::sqrt(l1 * l1 + l2 * l2), 1e-9);
  EXPECT_NEAR(r[kWcRssHigh], 5 + std::sqrt(h1 * h1 + h2 * h2), 1e-9);
}

TEST_F(ProgramWorstCaseTest, DividerThroughItsDcSweep) {
  CG2DDoc* plot = RunDeck(
      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n.DC V1 0 10 5\n.PRINT DC V(2)\n.END\n", kAnalysisDC);
  ASSERT_NE(plot, nullptr);
  PlotWorstCaseAnalysis analysis(*plot);
  WorstCaseInputs inputs;
  ASSERT_EQ(CollectRows(*plot, inputs), 2);
  WorstCaseSettings settings;
  settings.outputs = {"Y_Level(V(2),1,1,10)", ""};
  settings.SetFlag(kWcDoMca, false);
  WorstCaseCalculation calc(inputs, settings, analysis);
  ASSERT_EQ(calc.Calculate(), 0);
  ExpectDividerResults(calc);
  double s[2] = {};
  ASSERT_TRUE(calc.Sensitivity(0, 0, &s[0]));
  ASSERT_TRUE(calc.Sensitivity(1, 0, &s[1]));
  if (testing::ReferenceSimulatorPresent()) {
    const auto ref = testing::RunReferenceSimulator("divider\nV1 1 0 10\nR1 1 2 1k\nR2 2 0 1k\n.sens v(2)\n.end\n");
    ASSERT_FALSE(ref.empty());
    EXPECT_NEAR(s[0], ref.at("v(r1)"), 0.01 * std::fabs(ref.at("v(r1)")));
    EXPECT_NEAR(s[1], ref.at("v(r2)"), 0.01 * std::fabs(ref.at("v(r2)")));
  }
  // Every varied value is back after the calculation.
  EXPECT_DOUBLE_EQ(analysis.CurrentValue(0), 1000);
}

TEST_F(ProgramWorstCaseTest, DividerOptimizerSearchKeepsTheCorners) {
  CG2DDoc* plot = RunDeck(
      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n.DC V1 0 10 5\n.PRINT DC V(2)\n.END\n", kAnalysisDC);
  ASSERT_NE(plot, nullptr);
  PlotWorstCaseAnalysis analysis(*plot);
  PlotWorstCaseOptimizer optimizer(*plot);
  WorstCaseInputs inputs;
  ASSERT_EQ(CollectRows(*plot, inputs), 2);
  WorstCaseSettings settings;
  settings.outputs = {"Y_Level(V(2),1,1,10)", ""};
  settings.SetFlag(kWcDoMca, false);
  settings.SetFlag(kWcDoEva, false);
  settings.SetFlag(kWcDoEvao, true);
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.optimizer = &optimizer;
  ASSERT_EQ(calc.Calculate(), 0);
  // The divider is monotonic in both parts: the search of the 1 % box ends
  // in the corners EVA takes.
  const OutputResults& r = calc.results[0];
  EXPECT_NEAR(r[kWcEvaoLow], 10 * 990 / 2000.0, 1e-4);
  EXPECT_NEAR(r[kWcEvaoHigh], 10 * 1010 / 2000.0, 1e-4);
  EXPECT_DOUBLE_EQ(analysis.CurrentValue(0), 1000);
}

TEST_F(ProgramWorstCaseTest, DividerMonteCarloFromItsHistogramWindow) {
  CG2DDoc* plot = RunDeck(
      "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n.DC V1 0 10 5\n.MC 200 DC V(2)\n"
      ".PRINT DC V(2)\n.END\n",
      kAnalysisDC);
  ASSERT_NE(plot, nullptr);
  PlotWorstCaseAnalysis analysis(*plot);
  WorstCaseInputs inputs;
  ASSERT_EQ(CollectRows(*plot, inputs), 2);
  // A table column adds a random 1 % to each part's own 1 %: each run
  // draws from the root of the squares, 1.414 %.
  inputs.table.AddColumn();
  inputs.table.columns[0].name = "Drift";
  for (ToleranceCell& cell : inputs.table.columns[0].cells) cell.Rnd().text = "1%";
  WorstCaseSettings settings;
  const std::string output = "Y_Level(V(2),1,1,10)";
  settings.outputs = {output, ""};
  for (int f : {kWcDoSens, kWcDoRss, kWcDoEva}) settings.SetFlag(f, false);
  settings.SetFlag(kWcDoMca, true);
  MonteCarloHistogramList windows;
  windows.SetSource([&analysis](const std::string& f, MonteCarloValues& into) {
    return analysis.BranchValues(f, into.values, into.runs);
  });
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &windows;
  {
    // As while the dialog is open: the draws read the calculation's method.
    WorstCaseSession session(calc, analysis.records, nullptr);
    ASSERT_EQ(calc.Calculate(), 0);
  }
  MonteCarloHistogram* w = windows.Find(output, false);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(inputs.rows[0].status[kWcStatusMcaLow][0], 0);
  ASSERT_EQ(w->Count(), 200);
  calc.ComputeMcaResults(0);
  const MonteCarloSummary s = w->Statistics();
  const OutputResults& r = calc.results[0];
  const double k = analysis.MonteCarloDeviations();
  EXPECT_NEAR(r[kWcMcaLow], s.mean - k * s.deviation, 1e-12);
  EXPECT_NEAR(r[kWcMcaHigh], s.mean + k * s.deviation, 1e-12);
  // By hand: a part's 1.414 % (14.14 ohm) stands for SD deviations, and
  // V(2) moves 2.5 mV per ohm of either part, so the spread of the two is
  // 2.5 mV * 14.14 / SD * sqrt(2). The draws are not seeded, so the bounds
  // are four standard errors of 200 runs: 1/sqrt(400) = 5 % of the deviation,
  // and deviation/sqrt(200) on the mean (two errors failed one run in thirty).
  const double hand = 0.0025 * 10 * std::sqrt(2.0) / k * std::sqrt(2.0);
  EXPECT_NEAR(s.deviation, hand, 4 * 0.05 * hand);
  EXPECT_NEAR(s.mean, 5, 4 * hand / std::sqrt(200.0));
}

TEST_F(ProgramWorstCaseTest, ModelTolerancesBecomeToleranceEntries) {
  CG2DDoc* plot = RunDeck(
      "diode\nV1 1 0 DC 1\nR1 1 2 1k LOT=1%\nD1 2 0 DMOD\n"
      ".MODEL DMOD D(IS=1e-14 LOT/1=5% DEV=1% RS=10 DEV=2%)\n.DC V1 0 1 0.5\n.PRINT DC V(2)\n.END\n",
      kAnalysisDC);
  ASSERT_NE(plot, nullptr);
  const std::vector<CircuitToleranceEntry>& entries = GetDocThread(plot->ownerDoc)->toleranceEntries;
  const auto find = [&](const std::string& part, const std::string& parameter) -> const CircuitToleranceEntry* {
    for (const CircuitToleranceEntry& e : entries)
      if (e.partName == part && e.parameterName == parameter) return &e;
    return nullptr;
  };
  const CircuitToleranceEntry* is = find("DMOD", "IS");
  ASSERT_NE(is, nullptr);
  EXPECT_EQ(is->kind, kRowKindModel);
  // Both specifications of IS in one entry, joined by character 2.
  EXPECT_EQ(is->text, "LOT/1\x01" "5%\x02" "DEV\x01" "1%");
  EXPECT_TRUE(is->lot);
  const CircuitToleranceEntry* rs = find("DMOD", "RS");
  ASSERT_NE(rs, nullptr);
  EXPECT_EQ(rs->text, "DEV\x01" "2%");
  EXPECT_FALSE(rs->lot);
  ASSERT_NE(find("R1", "value"), nullptr) << "the part's own entry stays";

}

TEST_F(ProgramWorstCaseTest, ModelTolerancesBecomeRowsAtTheOperatingPoint) {
  const std::string path = folder_.Write(
      "dop.cir",
      "diode\nV1 1 0 DC 1\nR1 1 2 1k LOT=1%\nD1 2 0 DMOD\n"
      ".MODEL DMOD D(IS=1e-14 LOT/1=5% DEV=1% RS=10 DEV=2% N=1)\n.END\n");
  circuit_ = batch_.OpenCircuitFile(path, kKindSpiceText);
  ASSERT_NE(circuit_, nullptr);
  OperatingPointClient client;
  client.document = static_cast<CCTDoc*>(circuit_);
  ASSERT_EQ(client.RunOperatingPoint(1), 0);
  CThread* context = GetDocThread(static_cast<CCTDoc*>(circuit_));
  WorstCaseInputs inputs;
  inputs.context = context;
  ToleranceRowSources sources;
  sources.entries = &context->toleranceEntries;
  OfferToleranceParameters(ToleranceComponentRequests(*context), context->toleranceEntries, nullptr, true,
                           context, sources);
  ASSERT_EQ(inputs.CollectToleranceRows(sources), 0);
  client.Restore();
  std::vector<std::string> names;
  for (const WorstCaseRow& row : inputs.rows) names.push_back(row.partName + "." + row.parameterName);
  // IS carries a LOT specification and becomes the diode's row; RS has
  // only DEV and N no tolerance, so neither is offered.
  EXPECT_NE(std::find(names.begin(), names.end(), "D1.IS"), names.end()) << ::testing::PrintToString(names);
  EXPECT_EQ(std::find(names.begin(), names.end(), "D1.RS"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "D1.N"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "R1.value"), names.end());
}

TEST_F(ProgramWorstCaseTest, DividerAtItsOperatingPoint) {
  // No analysis: the target is the circuit's operating point.
  const std::string path =
      folder_.Write("op.cir", "divider\nV1 1 0 DC 10\nR1 1 2 1k LOT=1%\nR2 2 0 1k LOT=1%\n.END\n");
  circuit_ = batch_.OpenCircuitFile(path, kKindSpiceText);
  ASSERT_NE(circuit_, nullptr);
  OperatingPointClient client;
  client.document = static_cast<CCTDoc*>(circuit_);
  // The first run generates the circuit the rows bind in.
  ASSERT_EQ(client.RunOperatingPoint(1), 0);
  CG2DDoc* plot = CurrentAnalysis().plotDocument;
  ASSERT_NE(plot, nullptr);
  ASSERT_EQ(Transient(*plot), 0);
  WorstCaseInputs inputs;
  ASSERT_EQ(CollectRows(*plot, inputs), 2);
  client.Restore();
  {
    OperatingPointWorstCaseAnalysis analysis(client, *plot);
    WorstCaseSettings settings;
    settings.outputs = {"V(2)", ""};
    settings.SetFlag(kWcDoMca, false);
    WorstCaseCalculation calc(inputs, settings, analysis);
    calc.operatingPointMode = true;
    ASSERT_EQ(calc.Calculate(), 0);
    ExpectDividerResults(calc);
    double s = 0;
    ASSERT_TRUE(calc.Sensitivity(0, 0, &s));
    EXPECT_NEAR(s, -0.0025, 0.01 * 0.0025);
  }
  // Every run put the program's run state back.
  EXPECT_EQ(CurrentAnalysis().plotDocument, nullptr);
  EXPECT_EQ(FrameRunState().dynamicRun, 0);
  EXPECT_EQ(FrameRunState().busy, 0);
}

TEST_F(ProgramWorstCaseTest, RcLowPassGainThroughItsAcSweep) {
  CG2DDoc* plot = RunDeck(
      "rc\nV1 IN 0 AC 1\nR1 IN OUT 1k LOT=1%\nC1 OUT 0 100n LOT=1%\n.AC DEC 10 100 10k\n.PRINT AC DB(V(OUT))\n.END\n",
      kAnalysisAC);
  ASSERT_NE(plot, nullptr);
  PlotWorstCaseAnalysis analysis(*plot);
  WorstCaseInputs inputs;
  ASSERT_EQ(CollectRows(*plot, inputs), 2);
  WorstCaseSettings settings;
  settings.outputs = {"Y_Level(DB(V(OUT)),1,1,1k)", ""};
  settings.SetFlag(kWcDoMca, false);
  WorstCaseCalculation calc(inputs, settings, analysis);
  ASSERT_EQ(calc.Calculate(), 0);
  // |H| in dB, -10 log(1 + (w R C)^2), falls as R and C grow.
  const auto gain = [](double rc) {
    const double w = 2 * std::numbers::pi * 1e3 * rc;
    return -10 * std::log10(1 + w * w);
  };
  const OutputResults& r = calc.results[0];
  EXPECT_NEAR(r[kWcNominal], gain(1e3 * 100e-9), 1e-6);
  EXPECT_NEAR(r[kWcEvaLow], gain(1010 * 101e-9), 1e-6);
  EXPECT_NEAR(r[kWcEvaHigh], gain(990 * 99e-9), 1e-6);
}

}  // namespace
}  // namespace orvx
