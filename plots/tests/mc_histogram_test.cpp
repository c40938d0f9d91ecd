// The Monte Carlo histogram windows' data: finding a window by its function
// text, filling it from the run, its statistics, the per-circuit lists, and
// the worst-case Monte Carlo method reading its spreads from them on a
// 10 V divider of two 1k resistors whose runs draw the resistances.
#include "plots/montecarlo/mc_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/context/thread.h"
#include "engine/tests/worst_case_divider_rows.h"

namespace orvx {
namespace {

TEST(MonteCarloHistogram, FindsByFunctionAndFillsFromTheRun) {
  int calls = 0;
  MonteCarloHistogramList list([&](const std::string& f, MonteCarloValues& into) {
    ++calls;
    if (f == "bad") return 15055;
    into.values = {1, 2, 3, 6};
    return 0;
  });
  EXPECT_EQ(list.Find("V(2)", false), nullptr);
  MonteCarloHistogram* w = list.Find("V(2)", true);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(list.Find("v(2)", false), w) << "function texts compare without case";
  EXPECT_EQ(list.Find("v(2)", true), w) << "no second window";
  EXPECT_EQ(w->Count(), 0);

  ASSERT_EQ(w->Update(), 0);
  EXPECT_EQ(w->Count(), 4);
  EXPECT_EQ(w->Value(1), 1);
  EXPECT_EQ(w->Value(4), 6);
  EXPECT_EQ(w->Data().runs, (std::vector<int>{1, 2, 3, 4}));
  const MonteCarloSummary s = w->Statistics();
  EXPECT_EQ(s.minimum, 1);
  EXPECT_EQ(s.maximum, 6);
  EXPECT_DOUBLE_EQ(s.mean, 3);
  // Population deviation: sqrt((4 + 1 + 0 + 9) / 4).
  EXPECT_DOUBLE_EQ(s.deviation, std::sqrt(3.5));
  w->Empty();
  EXPECT_EQ(w->Count(), 0);
  EXPECT_EQ(w->Statistics().mean, 0);

  // A failing source leaves the window empty with its code.
  MonteCarloHistogram* bad = list.Add("bad");
  ASSERT_EQ(w->Update(), 0);
  EXPECT_EQ(bad->Update(), 15055);
  EXPECT_EQ(bad->Count(), 0);
  EXPECT_EQ(calls, 3);

  // Repaints mark the windows; a refresh clears the marks once.
  w->Repaint();
  bad->Repaint();
  EXPECT_EQ(list.RefreshMarked(), 2);
  EXPECT_EQ(list.RefreshMarked(), 0);
  list.Remove(bad);
  EXPECT_EQ(list.Find("bad", false), nullptr);
}

// The divider whose Monte Carlo runs draw each varied resistance from a
// normal distribution with the record's applied tolerance as its deviation;
// the histogram's source reads the drawn cases.
class DrawingDivider : public WorstCaseAnalysis {
 public:
  static constexpr int kRuns = 4000;
  std::vector<double> drawn;  // V(2) of each Monte Carlo run
  int BindRow(int, const WorstCaseRow&, double* n, double* tolerance) override {
    *n = 1000;
    *tolerance = 10;
    return 0;
  }
  int Run(const std::string&, const std::vector<WorstCaseStep>& steps, int, int options) override {
    double r[2][2] = {{1000, 1000}, {1000, 1000}};
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 2; ++c) {
        const WorstCaseStep& s = steps[static_cast<std::size_t>(k)];
        if (s.flags && !s.values.empty()) r[c][k] = s.values[std::min<std::size_t>(c, s.values.size() - 1)];
      }
    for (int c = 0; c < 2; ++c) cases[c] = 10 * r[c][1] / (r[c][0] + r[c][1]);
    drawn.clear();
    if (!(options & kWcMonteCarloOn)) return 0;
    std::mt19937 gen(7);
    std::normal_distribution<double> unit(0, 1);
    for (int n = 0; n < kRuns; ++n) {
      const double r1 = r[0][0] + steps[0].appliedTolerance * unit(gen);
      const double r2 = r[0][1] + steps[1].appliedTolerance * unit(gen);
      drawn.push_back(10 * r2 / (r1 + r2));
    }
    return 0;
  }
  int Evaluate(const std::string&, int c, double* value) override {
    *value = cases[c];
    return 0;
  }
  double CurrentValue(int) override { return 1000; }
  void Restore() override {}
  double MonteCarloDeviations() override { return 3; }
  double cases[2] = {};
};

TEST(MonteCarloHistogram, WorstCaseMonteCarloReadsItsSpreadFromTheWindow) {
  doubles::RecordingReportHost host;
  host.mainWindow = true;
  Services::SetReportHost(&host);
  CThread context;
  WorstCaseInputs inputs;
  inputs.context = &context;
  testing::AddDividerRows(inputs);
  WorstCaseSettings settings;
  settings.outputs = {"V(2)", ""};
  settings.SetFlag(kWcDoMca, true);
  DrawingDivider analysis;
  MonteCarloHistogramList list([&](const std::string& f, MonteCarloValues& into) {
    if (f != "V(2)") return 15055;
    into.values = analysis.drawn;
    return 0;
  });
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = &list;
  ASSERT_EQ(calc.Calculate(), 0);
  Services::SetReportHost(nullptr);

  // Outside operating-point mode the calculation made the window.
  MonteCarloHistogram* w = list.Find("V(2)", false);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->Count(), DrawingDivider::kRuns);
  const MonteCarloSummary s = w->Statistics();
  EXPECT_EQ(inputs.rows[0].status[kWcStatusMcaLow][0], 0);
  EXPECT_EQ(inputs.rows[1].status[kWcStatusMcaHigh][0], 0);
  // The report takes the extremes from the window's mean and deviation.
  calc.ComputeMcaResults(0);
  const OutputResults& r = calc.results[0];
  EXPECT_NEAR(r[kWcMcaLow], s.mean - 3 * s.deviation, 1e-12);
  EXPECT_NEAR(r[kWcMcaHigh], s.mean + 3 * s.deviation, 1e-12);
  // By hand: V(2) = 10 R2 / (R1 + R2) moves 2.5 mV per ohm of each part, so
  // the spread of two parts of deviation 10 ohm is 25 mV * sqrt(2).
  EXPECT_NEAR(s.mean, 5, 0.002);
  EXPECT_NEAR(s.deviation, 0.025 * std::sqrt(2.0), 0.05 * 0.025 * std::sqrt(2.0));
}

}  // namespace
}  // namespace orvx
