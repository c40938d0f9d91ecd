// The worst-case dialog's stepping records on a context whose quantities
// are plain values: the nominal captured at binding, each case's values
// written before its solve, and every value back after a run; the whole
// calculation through them gives the divider's corners.
#include "engine/analysis/stepping/worst_case_steps.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/tests/stepping_fixture.h"
#include "engine/tests/worst_case_divider_rows.h"

namespace orvx::testing {
namespace {

class WorstCaseSteps : public SteppingFixture {
 protected:
  void SetUp() override {
    SteppingFixture::SetUp();
    SteppingHooks().findTarget = [this](CThread&, const CStepping& r) {
      SteppingTarget t;
      auto it = values.find(r.lookupName);
      if (it != values.end()) t.value = &it->second;
      return t;
    };
  }
  void TearDown() override { SteppingHooks() = {}; }

  std::map<std::string, double> values{{"R1", 1000}, {"R2", 1000}};
  int solves = 0;
  double v2 = 0;
};

TEST_F(WorstCaseSteps, CasesAreWrittenBeforeEachSolveAndRestored) {
  SteppedWorstCaseAnalysis analysis(
      context,
      [this](CThread&) {
        ++solves;
        v2 = 10 * values["R2"] / (values["R1"] + values["R2"]);
        return 0;
      },
      [this](CThread&, const std::string& output, double* value) {
        if (output != "V(2)") return 15055;
        *value = v2;
        return 0;
      });
  WorstCaseInputs inputs;
  inputs.context = &context;
  AddDividerRows(inputs);
  WorstCaseSettings settings;
  settings.outputs = {"V(2)"};
  settings.SetFlag(kWcDoMca, false);
  WorstCaseCalculation calc(inputs, settings, analysis);
  {
    std::string counter;
    WorstCaseSession session(calc, analysis.records, [&](const std::string& text) { counter = text; });
    EXPECT_TRUE(WorstCaseDialogOpen());
    calc.method = kWcMethodMcaHigh;
    EXPECT_EQ(MonteCarloServices().worstCaseMethod(), kWcMethodMcaHigh);
    MonteCarloServices().worstCaseStatus("Case 1 of 10");
    EXPECT_EQ(counter, "Case 1 of 10");
  }
  EXPECT_FALSE(WorstCaseDialogOpen());
  EXPECT_FALSE(MonteCarloServices().worstCaseMethod);
  ASSERT_EQ(calc.Calculate(), 0);
  EXPECT_DOUBLE_EQ(inputs.rows[0].nominal, 1000);
  EXPECT_DOUBLE_EQ(inputs.rows[0].perturbedValue, 1010);
  EXPECT_NEAR(calc.results[0][kWcEvaLow], 10 * 990 / 2000.0, 1e-12);
  EXPECT_NEAR(calc.results[0][kWcEvaHigh], 10 * 1010 / 2000.0, 1e-12);
  calc.ComputeRssResults(0, nullptr, nullptr);
  EXPECT_LT(calc.results[0][kWcRssLow], 5);
  EXPECT_EQ(values["R1"], 1000) << "restored after the last run";
  EXPECT_EQ(values["R2"], 1000);

  // Two values: case 1 solved on demand, case 0 values kept as current.
  std::vector<WorstCaseStep> steps(2);
  steps[1] = {8 | 0x11 | kWcStepFlags, {990, 1010}};
  ASSERT_EQ(analysis.Run("two", steps, kWcMethodRss, 0), 0);
  double low = 0, high = 0;
  ASSERT_EQ(analysis.Evaluate("V(2)", 0, &low), 0);
  ASSERT_EQ(analysis.Evaluate("V(2)", 1, &high), 0);
  EXPECT_NEAR(low, 10 * 990 / 1990.0, 1e-12);
  EXPECT_NEAR(high, 10 * 1010 / 2010.0, 1e-12);
  EXPECT_EQ(analysis.CurrentValue(1), 990);
  EXPECT_NE(analysis.Evaluate("V(9)", 0, &low), 0);
  analysis.Restore();
  EXPECT_EQ(values["R2"], 1000);
}

TEST_F(WorstCaseSteps, MonteCarloCasesUpdateTheHistograms) {
  struct Counting : WorstCaseHistogram, WorstCaseHistograms {
    int updates = 0;
    void Empty() override {}
    int Update() override { return ++updates, 0; }
    std::vector<double> Values() override { return {4.9, 5.1}; }
    WorstCaseHistogram* Find(const std::string&, bool) override { return this; }
  } histogram;
  std::string counter;
  SteppedWorstCaseAnalysis analysis(
      context,
      [](CThread&) {
        // The case loop's counter, as the Monte Carlo case preparation shows it.
        if (MonteCarloServices().worstCaseStatus) MonteCarloServices().worstCaseStatus("Case 1 of 2");
        return 0;
      },
      [](CThread&, const std::string&, double* value) {
        *value = 5;
        return 0;
      });
  WorstCaseInputs inputs;
  inputs.context = &context;
  AddDividerRows(inputs);
  WorstCaseSettings settings;
  settings.outputs = {"V(2)"};
  for (int flag : {kWcDoSens, kWcDoRss, kWcDoEva}) settings.SetFlag(flag, false);
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &histogram;
  WorstCaseSession session(calc, analysis.records, [&](const std::string& text) { counter = text; });
  ASSERT_EQ(calc.Calculate(), 0);
  EXPECT_EQ(counter, "Case 1 of 2");
  // One update in the MCA run's case, one when the run has ended; the
  // nominal run's case updates nothing.
  EXPECT_EQ(histogram.updates, 2);
  EXPECT_NEAR(calc.results[0][kWcMcSigmaLow], 0.1, 1e-12);
}

}  // namespace
}  // namespace orvx::testing
