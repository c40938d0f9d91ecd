// The worst-case methods on a 10 V divider of two 1k resistors with 1 %
// LOT tolerances, V(2) = 10 R2 / (R1 + R2), run through an analysis that
// computes the divider exactly: sensitivities, RSS, EVA, EVAO and MCA
// against hand-derived corners, the bias runs of a tolerance table, Esc,
// the calculation's refusals, and the report against a golden file.
#include "engine/analysis/stepping/worst_case_calc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/stepping/worst_case_driver.h"
#include "engine/analysis/stepping/worst_case_report.h"
#include "engine/context/thread.h"
#include "engine/tests/worst_case_divider_rows.h"

namespace orvx {
namespace {

// 5 V at the nominals. Raising R1 lowers the output and raising R2 raises it; the corners expected
// below follow from this.
double Divider(double r1, double r2) { return 10 * r2 / (r1 + r2); }

// The divider as the analysis: each run's cases from the records' values.
class DividerAnalysis : public WorstCaseAnalysis {
 public:
  double nominal[2] = {1000, 1000};
  int temperatures = 1;
  int breakAfterRuns = -1;  // Esc once this many runs have been made
  int runs = 0;
  std::vector<std::string> statuses;
  std::vector<std::vector<WorstCaseStep>> steps;
  std::vector<int> methods, options;

  int BindRow(int row, const WorstCaseRow&, double* n, double* tolerance) override {
    *n = nominal[row];
    *tolerance = 0.01 * nominal[row];
    return 0;
  }
  std::function<void()> onRun;
  // Works out two cases for one run. A step whose flags are 0, or without values, leaves its
  // resistor at the nominal; the last value of a short list serves the remaining case. So {980,
  // 1000} gives 980 and then 1000, while {1010} gives 1010 in both.
  int Run(const std::string& status, const std::vector<WorstCaseStep>& s, int method, int mc) override {
    ++runs;
    if (onRun) onRun();
    statuses.push_back(status);
    steps.push_back(s);
    methods.push_back(method);
    options.push_back(mc);
    cases_.clear();
    for (int c = 0; c < 2; ++c) {
      double r[2] = {nominal[0], nominal[1]};
      for (int k = 0; k < 2 && k < static_cast<int>(s.size()); ++k) {
        const WorstCaseStep& step = s[static_cast<std::size_t>(k)];
        if (step.flags && !step.values.empty())
          r[k] = step.values[std::min<std::size_t>(c, step.values.size() - 1)];
        // Kept from the first case only and left alone for a resistor that is not stepped, so
        // CurrentValue answers with the last applied value until Restore.
        if (c == 0 && step.flags && !step.values.empty()) current_[k] = step.values[0];
      }
      cases_.push_back(Divider(r[0], r[1]));
    }
    return 0;
  }
  // Reads the cases of the latest run, which the next Run overwrites. An unknown output returns a
  // non-zero code and leaves value untouched.
  int Evaluate(const std::string& output, int c, double* value) override {
    if (output != "V(2)") return 15055;
    *value = cases_[static_cast<std::size_t>(c)];
    return 0;
  }
  double CurrentValue(int row) override { return current_[row]; }
  void Restore() override { current_[0] = nominal[0], current_[1] = nominal[1]; }
  int TemperatureCount() override { return temperatures; }
  double MonteCarloDeviations() override { return 3; }
  // Stays true once reached, as the run counter does not go back; with -1 it is never set.
  bool BreakSet() override { return breakAfterRuns >= 0 && runs >= breakAfterRuns; }

 private:
  std::vector<double> cases_;
  double current_[2] = {1000, 1000};
};

class FixedHistogram : public WorstCaseHistogram {
 public:
  std::vector<double> values;
  int emptied = 0;
  // Counts the call but keeps the values, so the low and the high MCA run read the same samples.
  void Empty() override { ++emptied; }
  int Update() override { return 0; }
  std::vector<double> Values() override { return values; }
};
class OneHistogram : public WorstCaseHistograms {
 public:
  FixedHistogram window;
  bool present = true;
  WorstCaseHistogram* Find(const std::string& output, bool) override {
    return present && output == "V(2)" ? &window : nullptr;
  }
};

// Sets every enabled variable to its low (minimizing) or high end and the
// goal to the divider's value there, less a margin it "found".
class CornerOptimizer : public WorstCaseOptimizer {
 public:
  std::vector<WorstCaseOptimizerSetup> seen;
  double margin = 0.01;
  int Optimize(WorstCaseOptimizerSetup& setup) override {
    // The copy is taken before finalValue and goalFinal are written, so tests see the setup as the
    // calculation made it.
    seen.push_back(setup);
    for (auto& v : setup.variables) v.finalValue = std::atof(setup.goalType ? v.high.c_str() : v.low.c_str());
    // 4.95 and 5.05 are the divider's corners with both resistors 1 % off. The default margin puts
    // the result beyond them, at 4.94 and 5.06, so it must win over EVA's extremes.
    setup.goalFinal = setup.goalType ? 5.05 + margin : 4.95 - margin;
    return 0;
  }
};

// R1 is row 0 and R2 row 1, matching DividerAnalysis::nominal. A calculation writes its parameter
// values and statuses into inputs, so they can still be read there afterwards and are shared by
// calculations in the same test.
class WorstCaseCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    inputs.context = &context;
    testing::AddDividerRows(inputs);
    settings.outputs = {"V(2)", ""};
  }
  // The host is a member of this fixture, so the service must let go of it before the fixture is
  // destroyed.
  void TearDown() override { Services::SetReportHost(nullptr); }
  // A column of the table with R2's bias Neg 2 %.
  void BiasR2() {
    // Only the negative side is filled in: R2 can drift to 980 but not upward, so the bias-low and
    // bias-high results differ.
    inputs.table.AddColumn();
    inputs.table.columns[0].name = "Aging";
    inputs.table.columns[0].cells[1].Neg().text = "2%";
  }
  bool Reported(const std::string& text) const {
    for (const auto& d : host.dialogs)
      if (d.text.find(text) != std::string::npos) return true;
    for (const auto& e : host.errorWindow)
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }

  doubles::RecordingReportHost host;
  CThread context;
  WorstCaseInputs inputs;
  WorstCaseSettings settings;
  DividerAnalysis analysis;
};

TEST_F(WorstCaseCalc, MethodsGiveTheHandCornersOfTheDivider) {
  settings.SetFlag(kWcDoMca, true);
  OneHistogram histograms;
  histograms.window.values = {4.9, 5.0, 5.1};
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &histograms;
  ASSERT_EQ(calc.Calculate(), 0);
  EXPECT_FALSE(calc.busy);
  const OutputResults& r = calc.results[0];
  EXPECT_DOUBLE_EQ(r[kWcNominal], 5);

  // SENS: each resistor raised by 1 %; S = (h - l) / (nominal - perturbed).
  double s1 = 0, s2 = 0;
  // R1 at 1010 gives 4.97512, so S is 0.02488 / -10 = -0.002488 V per ohm; for R2 it is the same
  // size and positive. The signs show which way each resistor moves the output.
  ASSERT_TRUE(calc.Sensitivity(0, 0, &s1));
  ASSERT_TRUE(calc.Sensitivity(1, 0, &s2));
  EXPECT_NEAR(s1, (5 - Divider(1010, 1000)) / (1000 - 1010.0), 1e-15);
  EXPECT_NEAR(s2, (5 - Divider(1000, 1010)) / (1000 - 1010.0), 1e-15);
  EXPECT_DOUBLE_EQ(inputs.rows[0].perturbedValue, 1010);

  // EVA: R1 moves against the output, so its low run takes R1 high.
  EXPECT_NEAR(r[kWcEvaLow], Divider(1010, 990), 1e-12);
  EXPECT_NEAR(r[kWcEvaHigh], Divider(990, 1010), 1e-12);
  // Index 7 holds the parameter value used for the low extreme, 1010 with 990, which gives 9900 /
  // 2000 = 4.95.
  EXPECT_DOUBLE_EQ(inputs.rows[0].outputs[0].values[7], 1010);
  EXPECT_DOUBLE_EQ(inputs.rows[1].outputs[0].values[7], 990);

  // RSS without a table: no bias run, both bias cases at the nominal.
  double low = 0, high = 0;
  calc.ComputeRssResults(0, &low, &high);
  // The changes are taken one resistor at a time and squared, so R1's rise of 0.02513 at 990 adds
  // to R2's equal fall instead of cancelling it: 5 - 0.03553 = 4.96447.
  const double vl1 = Divider(990, 1000) - 5, vl2 = Divider(1000, 990) - 5;
  const double vh1 = Divider(1010, 1000) - 5, vh2 = Divider(1000, 1010) - 5;
  EXPECT_NEAR(r[kWcRssLow], 5 - std::sqrt(vl1 * vl1 + vl2 * vl2), 1e-12);
  EXPECT_NEAR(r[kWcRssHigh], 5 + std::sqrt(vh1 * vh1 + vh2 * vh2), 1e-12);
  for (const std::string& status : analysis.statuses) EXPECT_EQ(status.find("Bias"), std::string::npos);

  // MCA: mean -/+ SD * sigma of the histogram; no bias, so one run and the
  // high results copy the low ones.
  calc.ComputeMcaResults(0);
  // The variance divides by the number of samples, not by one less: (0.01 + 0 + 0.01) / 3. With 3
  // deviations the limits are 4.755 and 5.245.
  const double sigma = std::sqrt(0.02 / 3);
  EXPECT_NEAR(r[kWcMcaLow], 5 - 3 * sigma, 1e-12);
  EXPECT_NEAR(r[kWcMcaHigh], 5 + 3 * sigma, 1e-12);
  int mcaRuns = 0;
  for (std::size_t k = 0; k < analysis.statuses.size(); ++k) {
    if (analysis.statuses[k].rfind("Run MCA", 0) != 0) continue;
    ++mcaRuns;
    EXPECT_EQ(analysis.methods[k], kWcMethodMcaLow);
    EXPECT_EQ(analysis.options[k] & kWcMonteCarloOn, kWcMonteCarloOn);
    // Centred at the nominal, spread by the own 1 %.
    EXPECT_EQ(analysis.steps[k][0].values, std::vector<double>{1000});
    EXPECT_NEAR(analysis.steps[k][0].appliedTolerance, 10, 1e-12);
  }
  EXPECT_EQ(mcaRuns, 1);

  // The run order and status texts.
  const std::vector<std::string> expected = {"Get Nominal Value",
                                             "Run SENS for R1",
                                             "Run SENS for R2",
                                             "Calculate Random Change for RSS for V(2) R1",
                                             "Calculate Random Change for RSS for V(2) R2",
                                             "Run EVA Low",
                                             "Run EVA High"};
  std::vector<std::string> seen;
  for (const std::string& s : analysis.statuses)
    if (s.rfind("Run MCA", 0) != 0) seen.push_back(s);
  EXPECT_EQ(seen, expected);
  // steps runs parallel to statuses: entry 1 is the SENS run for R1, where R2 has flags 0 and so
  // stays at its nominal.
  EXPECT_EQ(analysis.steps[1][0].values, std::vector<double>{1010});
  EXPECT_EQ(analysis.steps[1][1].flags, 0);
  EXPECT_EQ(analysis.steps[1][0].flags, 8 | 0x11 | 0x50);
}

TEST_F(WorstCaseCalc, BiasTableShiftsRssEvaAndTheMonteCarloCentres) {
  BiasR2();
  settings.SetFlag(kWcDoMca, true);
  OneHistogram histograms;
  histograms.window.values = {4.9, 5.1};
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &histograms;
  ASSERT_EQ(calc.Calculate(), 0);
  // R2 at 980 gives 9800 / 1980 = 4.9495 for the bias-low case. EVA adds the two shares, 1000 - 10
  // - 20 = 970, and with R1 at 1010 reaches 9700 / 1980 = 4.8990.
  const OutputResults& r = calc.results[0];
  // Bias run: R2 rises the output, so its first (bias-low) case is 980;
  // R1 has no bias and takes (1 + 0) and (1 - 0).
  EXPECT_NEAR(r[kWcRssBiasLow], Divider(1000, 980), 1e-12);
  EXPECT_NEAR(r[kWcRssBiasHigh], 5, 1e-12);
  // EVA: R2's low limit is 1 % own plus 2 % bias.
  EXPECT_NEAR(r[kWcEvaLow], Divider(1010, 970), 1e-12);

  // MCA: two runs; R2 centred at 980 (low) and 1000 (high), its spread
  // the 1 % own tolerance of the shifted value.
  std::vector<std::size_t> runs;
  for (std::size_t k = 0; k < analysis.statuses.size(); ++k)
    if (analysis.statuses[k].rfind("Run MCA", 0) == 0) runs.push_back(k);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(analysis.statuses[runs[0]], "Run MCA Low");
  EXPECT_EQ(analysis.methods[runs[1]], kWcMethodMcaHigh);
  const WorstCaseStep& r2Low = analysis.steps[runs[0]][1];
  EXPECT_DOUBLE_EQ(r2Low.values[0], 980);
  // 1 / 0.98 * 0.01 * 980 is 10 ohms: the percentage is raised by as much as the centre fell, so
  // the spread in ohms is that of the nominal 1000.
  EXPECT_NEAR(r2Low.appliedTolerance, std::sqrt(1.0) / 0.98 * 0.01 * 980, 1e-12);
  EXPECT_EQ(analysis.steps[runs[1]][1].values[0], 1000);
  EXPECT_EQ(analysis.steps[runs[0]][0].values[0], 1000) << "R1 has no bias";
  // Emptied once for each of the two runs, so samples of the low run do not enter the high
  // results.
  EXPECT_EQ(histograms.window.emptied, 2);
  EXPECT_NEAR(r[kWcMcSigmaHigh], 0.1, 1e-12);
}

TEST_F(WorstCaseCalc, EstimatedRandomChangesAndMissingHistograms) {
  // The estimate takes the change from the sensitivity already found, which saves one run for each
  // row.
  settings.SetFlag(kWcEstimate, true);
  settings.SetFlag(kWcDoMca, true);
  OneHistogram histograms;
  // Find now returns null. The calculation still succeeds: no MCA run is made and the rows carry
  // the reason in their status.
  histograms.present = false;
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &histograms;
  ASSERT_EQ(calc.Calculate(), 0);
  for (const std::string& s : analysis.statuses) {
    EXPECT_EQ(s.find("Random Change"), std::string::npos) << "estimated, not run";
    EXPECT_EQ(s.find("MCA"), std::string::npos) << "no window, no run";
  }
  double s1 = 0;
  ASSERT_TRUE(calc.Sensitivity(0, 0, &s1));
  EXPECT_NEAR(inputs.rows[0].outputs[0].values[5], 5 - (990 - 1000.0) * s1, 1e-12);
  EXPECT_EQ(inputs.rows[0].status[kWcStatusMcaLow][0], kWcNoHistogram);
  EXPECT_EQ(inputs.rows[1].status[kWcStatusMcaHigh][0], kWcNoHistogram);
  EXPECT_EQ(WorstCaseStatusText(kWcNoHistogram, "V(2)"), "Histogram for V(2) not found");
  EXPECT_EQ(WorstCaseStatusText(kWcHistogramEmpty, "V(2)"), "Histogram has no data");
  EXPECT_EQ(WorstCaseStatusText(kErrUserStop, "V(2)"), "User hit Esc");
  EXPECT_EQ(WorstCaseStatusText(15002, "V(2)"), "Error");
}

TEST_F(WorstCaseCalc, OptimizerRefinesTheExtremes) {
  settings.SetFlag(kWcDoEva, false);
  settings.SetFlag(kWcDoEvao, true);
  inputs.rows[1].rawToleranceText.clear();  // R2 fixed: no optimizer variable
  CornerOptimizer optimizer;
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.optimizer = &optimizer;
  ASSERT_EQ(calc.Calculate(), 0);
  // One call for the low end, then one for the high end; goalType 0 asks for the minimum and 1 for
  // the maximum.
  ASSERT_EQ(optimizer.seen.size(), 2u);
  const WorstCaseOptimizerSetup& low = optimizer.seen[0];
  EXPECT_EQ(low.slots, 4);
  EXPECT_EQ(low.tolerance, "1u");
  EXPECT_EQ(low.goalTolerance, "1u");
  EXPECT_EQ(low.goal, "V(2)");
  EXPECT_EQ(low.goalType, 0);
  EXPECT_EQ(optimizer.seen[1].goalType, 1);
  // A fixed row keeps its place among the variables and is switched off there, so variable k still
  // belongs to row k.
  ASSERT_EQ(low.variables.size(), 2u);
  EXPECT_EQ(low.variables[0].low, "990");
  EXPECT_EQ(low.variables[0].high, "1010");
  EXPECT_TRUE(low.variables[0].enabled);
  EXPECT_FALSE(low.variables[1].enabled);
  // The optimizer's lower low and higher high replace EVA's, with their
  // parameter values; the fixed row keeps its one value.
  EXPECT_DOUBLE_EQ(calc.results[0][kWcEvaLow], 4.94);
  EXPECT_DOUBLE_EQ(calc.results[0][kWcEvaHigh], 5.06);
  // This is the optimizer's finalValue. The double takes every variable to its low end for a
  // minimum, though in the divider a low output needs a high R1.
  EXPECT_DOUBLE_EQ(inputs.rows[0].outputs[0].values[7], 990);
  EXPECT_DOUBLE_EQ(inputs.rows[1].outputs[0].values[7], 1000);

  calc.operatingPointMode = true;
  optimizer.seen.clear();
  ASSERT_EQ(calc.Calculate(), 0);
  ASSERT_FALSE(optimizer.seen.empty());
  EXPECT_EQ(optimizer.seen[0].goal, "Peak_Y(V(2),1,1)");
}

TEST_F(WorstCaseCalc, RefusalsLeaveTheCalculationIdle) {
  {
    WorstCaseInputs none;
    none.context = &context;
    WorstCaseCalculation calc(none, settings, analysis);
    EXPECT_NE(calc.Calculate(), 0);
    EXPECT_FALSE(calc.busy);
  }
  {
    settings.outputs = {"", ""};
    WorstCaseCalculation calc(inputs, settings, analysis);
    EXPECT_NE(calc.Calculate(), 0);
    settings.outputs = {"V(2)"};
  }
  settings.SetFlag(kWcDoEva, false);
  settings.SetFlag(kWcDoEvao, true);
  WorstCaseRow row = inputs.rows[0];
  // Starting from 2 rows, this adds 99 and ends with 101, one more than the limit of 100.
  for (int k = inputs.rows.size(); k <= kMaxOptimizableVariables; ++k) inputs.rows.push_back(row);
  WorstCaseCalculation calc(inputs, settings, analysis);
  EXPECT_NE(calc.Calculate(), 0);
  EXPECT_FALSE(calc.busy);
  EXPECT_EQ(analysis.runs, 0);
  EXPECT_TRUE(Reported("Maximum number of optimizable variables is 100"));
}

TEST_F(WorstCaseCalc, EscAndSeveralTemperaturesMarkTheUnfinishedWork) {
  BiasR2();
  // The flag is seen after the bias run, the fourth. What would follow, the random changes and
  // EVA, is marked kErrUserStop in every row, yet Calculate itself still returns 0, so a caller
  // has to look at the statuses.
  analysis.breakAfterRuns = 4;  // nominal, two SENS runs, then the bias run
  WorstCaseCalculation calc(inputs, settings, analysis);
  ASSERT_EQ(calc.Calculate(), 0);
  for (const WorstCaseRow& row : inputs.rows) {
    EXPECT_EQ(row.status[kWcStatusRss][0], kErrUserStop);
    EXPECT_EQ(row.status[kWcStatusEvaLow][0], kErrUserStop);
    EXPECT_EQ(row.status[kWcStatusEvaHigh][0], kErrUserStop);
  }
  EXPECT_EQ(analysis.runs, 4);

  DividerAnalysis hot;
  // With two temperatures the SENS runs stop after the first row although Esc is not set.
  hot.temperatures = 2;
  WorstCaseCalculation two(inputs, settings, hot);
  ASSERT_EQ(two.Calculate(), 0);
  double s = 0;
  EXPECT_TRUE(two.Sensitivity(0, 0, &s));
  EXPECT_FALSE(two.Sensitivity(1, 0, &s)) << "a row not run has no sensitivity";
}

TEST_F(WorstCaseCalc, DriverWritesTheReportOrTheBatchLines) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wc_driver_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  WorstCaseRunSetup setup;
  // This name would be the transient report's own, so the report goes to .OUT and the document is
  // not overwritten.
  setup.documentPath = (folder / "divider.twc").string();
  setup.info = {"Transient", "d", "t", "27"};
  std::string shown;
  setup.showReport = [&](const std::string& path) { shown = path; };
  // The File: line is dropped and the text joined to its severity. The line can be formed without
  // a calculation, while the sink becomes active for the runs.
  EXPECT_EQ(WorstCaseSinkLine(nullptr, "Warning", "File: x.cir\nline one\n"), "Warning, line one\n");
  EXPECT_FALSE(WorstCaseSinkActive());
  WorstCaseCalculation calc(inputs, settings, analysis);
  // A message during the runs goes into the report, with the row it
  // was reported for.
  analysis.onRun = [&] {
    EXPECT_TRUE(WorstCaseSinkActive());
    if (calc.currentRow == 0) RecordWorstCaseSinkMessage("Warning", "File: x.cir\nline one\n");
  };
  std::string path;
  ASSERT_EQ(RunWorstCaseCalculation(calc, analysis, setup, &path), 0);
  EXPECT_EQ(path, (folder / "divider.OUT").string()) << "the document has the report's own extension";
  EXPECT_EQ(shown, path);
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "R1.: Warning, line one\r");  // written with CR LF

  analysis.onRun = nullptr;
  setup.batchMode = true;
  setup.documentPath = (folder / "divider.cir").string();
  // Result 3 is EVA_HIGH. It is 5.05, so a target of 5.0 with a tolerance of 1e-6 must give one
  // error line.
  setup.expected = {{"V(2)", {{3, 5.0, 1e-6}}}};
  std::vector<std::string> batch;
  setup.batchOutput = [&](const std::string& line) { batch.push_back(line); };
  shown.clear();
  ASSERT_EQ(RunWorstCaseCalculation(calc, analysis, setup, &path), 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "divider.TWC"));
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_NE(batch[0].find("Error V(2) EVA_HIGH Target=5.000"), std::string::npos) << batch[0];
  std::filesystem::remove_all(folder);
}

TEST(WorstCaseReportLayout, CenteringWideningPathsAndBatchLines) {
  // 8 blanks are left over and one more than half of them goes in front. A text wider than the
  // field is not cut; it gets three blanks in front.
  EXPECT_EQ(PrintCentered("Low", 11), "     Low   ");
  EXPECT_EQ(PrintCentered("Total RSS Tolerances", 10), "   Total RSS Tolerances");
  int l = 4, r = 4;
  WidenPair(20, &l, &r);  // 4 + 4 + 6 < 23: 9 missing
  // The 9 missing columns are split 4 and 5, the odd one to the right. A pair with 10 + 8 + 6 = 24
  // is wide enough and stays.
  EXPECT_EQ(l, 8);
  EXPECT_EQ(r, 9);
  l = 10, r = 8;
  WidenPair(20, &l, &r);
  EXPECT_EQ(l + r, 18);
  const struct {
    const char* path;
    bool op;
    int kind;
    const char* report;
  } paths[] = {{"/c/amp.cir", true, 0, "/c/amp.OWC"},  {"/c/amp.cir", false, 0, "/c/amp.TWC"},
               {"/c/amp.cir", false, 1, "/c/amp.AWC"}, {"/c/amp.cir", false, 2, "/c/amp.DWC"},
               {"/c/amp.twc", false, 0, "/c/amp.OUT"}, {"/c.d/amp", false, 2, "/c.d/amp.DWC"}};
  // A document that already has the report's extension, compared without regard to case, gets .OUT
  // instead, and the dot in /c.d/ is not taken for the start of an extension.
  for (const auto& p : paths) EXPECT_EQ(WorstCaseReportPath(p.path, p.op, p.kind), p.report) << p.path;
  const WorstCaseReportInfo info = CurrentWorstCaseReportInfo(false, 1, 27);
  EXPECT_EQ(info.targetName, "AC");
  EXPECT_EQ(info.temperature, "27");
  EXPECT_FALSE(info.date.empty());
  EXPECT_EQ(CurrentWorstCaseReportInfo(true, 1, 27).targetName, "DC OP");
}

TEST(WorstCaseReportLayout, SortColumnsCompareNumbersOrTexts) {
  auto row = [](const char* name, const char* nominal, const char* varianceLow, double evaMin) {
    WorstCaseRow r;
    r.displayName = name;
    r.nominalText = nominal;
    r.displayTexts[8] = varianceLow;
    r.evaMinPercent = evaMin;
    return r;
  };
  std::vector<WorstCaseRow> rows = {row("C", "2K", "1.5E-003", -1), row("A", "900", "error", -3),
                                    row("B", "900", "-2E-003", 2)};
  auto order = [&rows] {
    std::string names;
    for (const WorstCaseRow& r : rows) names += r.displayName;
    return names;
  };
  // Compared as texts, 2K would come first; its suffix counts, so it is 2000.
  SortRows(rows, 1);  // 900 < 2K as numbers; the tie by name
  EXPECT_EQ(order(), "ABC");
  SortRows(rows, 5);  // EVA Min% by magnitude
  EXPECT_EQ(order(), "CBA");
  SortRows(rows, 11);  // numbers first, then "error"
  EXPECT_EQ(order(), "BCA");
  SortRows(rows, 0);
  EXPECT_EQ(order(), "ABC");
}

class WorstCaseReportText : public WorstCaseCalc {
 protected:
  // In update mode the text is stored first and then read back, so the comparison passes by
  // itself. A missing golden file reads as an empty text and the test fails.
  std::string Golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(ORVX_TEST_DATA) + "/" + name;
    if (const char* update = std::getenv("ORVX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
      std::ofstream(path, std::ios::binary) << text;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream stored;
    stored << in.rdbuf();
    return stored.str();
  }
};

TEST_F(WorstCaseReportText, DividerReportMatchesItsGoldenFile) {
  BiasR2();
  settings.SetFlag(kWcDoMca, true);
  for (int flag : {kWcPrintMcDetail, kWcPrintChange}) settings.SetFlag(flag, true);
  OneHistogram histograms;
  histograms.window.values = {4.9, 5.0, 5.1};
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &histograms;
  ASSERT_EQ(calc.Calculate(), 0);
  const WorstCaseReportInfo info{"Transient", "12/30/26", "06:00:00", "27"};
  const std::string text = WriteWorstCaseReport(calc, info) + WorstCaseRunTimeLine(1.5);
  // ORVX_UPDATE_GOLDEN=1 ctest -R WorstCaseReportText rewrites the file.
  EXPECT_EQ(text, Golden("worst_case_divider.TWC", text));

  // Batch check: a target outside its tolerance and an unknown output.
  WorstCaseExpected good{"v(2)", {{0, calc.results[0][kWcRssLow], 1e-9}}};
  WorstCaseExpected bad{"V(2)", {{2, 4.0, 0.01}}};
  WorstCaseExpected missing{"V(9)", {}};
  // The first entry is within its tolerance and yields no line, its lower-case name being matched
  // all the same. For the second, 4.89899 - 4 = 0.89899 is printed as 898.990m and exceeds 0.01.
  // 12 is the width of the name column.
  const auto lines = CheckWorstCaseResults(calc, {good, bad, missing}, "amp.cir", 12);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "amp.cir     Error V(2) EVA_LOW Target=4.000  Actual=4.899  Error=898.990m\n");
  EXPECT_EQ(lines[1], "amp.cir     Error Did not find /Output V(9)\n");
}

TEST_F(WorstCaseReportText, EscShowsInTheValueAndPercentBlocks) {
  // The nominal and two SENS runs are made, so RSS is cut off. EVA is switched off to leave RSS as
  // the one result to look at.
  analysis.breakAfterRuns = 3;  // after the SENS runs
  settings.SetFlag(kWcDoEva, false);
  WorstCaseCalculation calc(inputs, settings, analysis);
  ASSERT_EQ(calc.Calculate(), 0);
  const std::string text = WriteWorstCaseReport(calc, {"DC OP", "d", "t", "27"});
  const std::size_t value = text.find("Worst case value of V(2)\n");
  const std::size_t percent = text.find("Worst case percent error of V(2)");
  ASSERT_NE(value, std::string::npos);
  ASSERT_NE(percent, std::string::npos);
  EXPECT_NE(text.find("RSS Low  User hit Esc", value), std::string::npos) << text;
  EXPECT_NE(text.find("RSS High User hit Esc", percent), std::string::npos) << text;
}

TEST_F(WorstCaseReportText, WithoutASpreadsheetTheReportGoesOn) {
  // A spreadsheet that cannot be started is reported to the user, and the text report is still
  // returned.
  settings.SetFlag(kWcExcel, true);
  WorstCaseCalculation calc(inputs, settings, analysis);
  ASSERT_EQ(calc.Calculate(), 0);
  const std::string text = WriteWorstCaseReport(calc, {"DC OP", "d", "t", "27"});
  EXPECT_TRUE(Reported("No spreadsheet program could be started"));
  EXPECT_NE(text.find("Worst case value of V(2)"), std::string::npos);
}

}  // namespace
}  // namespace orvx
