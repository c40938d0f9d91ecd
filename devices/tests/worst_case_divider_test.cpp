// The worst-case calculation on a drawn divider (V1 = 10 V, R1 = R2 = 1k,
// both with 1 % LOT): every run generates the circuit with the case's
// resistances and solves its operating point. The sensitivities agree with
// the reference simulator's .sens within the 1 % finite difference, and the
// EVA extremes are the hand-derived corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <tuple>

#include "circuit/attributes.h"
#include "circuit/tests/schematic_builder.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "devices/common/preparation.h"
#include "devices/tests/generated_operating_point.h"
#include "devices/tests/schematic_context.h"
#include "engine/analysis/stepping/worst_case_calc.h"
#include "engine/analysis/transfer_function.h"
#include "engine/gen/expansion.h"
#include "engine/gen/generate.h"
#include "engine/tests/reference_simulator.h"
#include "engine/tests/worst_case_divider_rows.h"

namespace orvx::testing {
namespace {

// Fixture and analysis in one: the calculation calls back into this object. BindRow gives it the
// resistors' nominal value and tolerance, Run solves the circuit for two cases and stores V(2) of
// each, and Evaluate hands the stored values out.
class DrawnDivider : public ::testing::Test, public WorstCaseAnalysis {
 protected:
  void SetUp() override {
    host.mainWindow = true;
    host.timeout = 5;
    Services::SetReportHost(&host);
    // Expansion handlers and device families have to be in place before a circuit is generated
    // from the drawing.
    InstallExpansionHandlers();
    InstallDeviceFamilies();
    c = testing_support::NewOnePageSchematic();
    ASSERT_NE(c, nullptr);
    builder = std::make_unique<testing_support::SchematicBuilder>(*c);
    std::tie(r[0], r[1]) = builder->Divider(1, "10", "", "");
    ASSERT_EQ(c->UpDateTheNodes(true, false, 1, -1), 0);
  }
  void TearDown() override { Services::SetReportHost(nullptr); }

  int Solve(double r1, double r2, double* v2) {
    char text[40];
    for (int k = 0; k < 2; ++k) {
      // The resistances reach the circuit as attribute text; 17 digits keep them exact, so
      // rounding does not disturb the small differences the sensitivities are made of.
      std::snprintf(text, sizeof text, "%.17g", k ? r2 : r1);
      SetAttribute(r[k], kAttrIdResistance, text);
    }
    // The first failing stage ends the solve with its code, before the output is evaluated.
    if (const int code = generate(*c, 0, kGenFromWorker)) return code;
    if (const int code = SolveGeneratedOperatingPoint(*c)) return code;
    return EvaluateAtOperatingPoint(*c, "V(2)", v2);
  }

  // The analysis: each case generated and solved.
  int BindRow(int row, const WorstCaseRow&, double* nominal, double* tolerance) override {
    *nominal = 1000;
    *tolerance = 10;
    (void)row;
    // The tolerance is absolute: 10 ohm is 1 % of 1000, so the corners are 990 and 1010.
    return 0;
  }
  int Run(const std::string&, const std::vector<WorstCaseStep>& steps, int, int) override {
    // Evaluate indexes the cases of the latest Run only; after a failed solve there are fewer than
    // two.
    cases.clear();
    for (int k = 0; k < 2; ++k) {
      double values[2] = {1000, 1000};
      for (int j = 0; j < 2 && j < static_cast<int>(steps.size()); ++j) {
        const WorstCaseStep& s = steps[static_cast<std::size_t>(j)];
        // A resistor without an active step stays at 1000. A list shorter than the two cases
        // repeats its last value: {1010} gives 1010 in both.
        if (s.flags && !s.values.empty()) values[j] = s.values[std::min<std::size_t>(k, s.values.size() - 1)];
        if (k == 0) current[j] = values[j];
      }
      double v = 0;
      if (const int code = Solve(values[0], values[1], &v)) return code;
      cases.push_back(v);
    }
    return 0;
  }
  int Evaluate(const std::string&, int k, double* value) override {
    *value = cases[static_cast<std::size_t>(k)];
    return 0;
  }
  double CurrentValue(int row) override { return current[row]; }
  // Only the recorded values go back to nominal. The drawing keeps the last case's resistances
  // until the next Solve, which writes both.
  void Restore() override { current[0] = current[1] = 1000; }

  doubles::RecordingReportHost host;
  testing_support::SchematicContext c;
  std::unique_ptr<testing_support::SchematicBuilder> builder;
  DrawingItem* r[2] = {};
  std::vector<double> cases;
  double current[2] = {1000, 1000};
};

TEST_F(DrawnDivider, SensitivitiesMatchTheReferenceAndEvaTheCorners) {
  WorstCaseInputs inputs;
  inputs.context = c.get();
  AddDividerRows(inputs);
  WorstCaseSettings settings;
  settings.outputs = {"V(2)"};
  settings.SetFlag(kWcDoMca, false);
  WorstCaseCalculation calc(inputs, settings, *this);
  ASSERT_EQ(calc.Calculate(), 0);
  EXPECT_NEAR(calc.results[0][kWcNominal], 5, 1e-9);
  // Lowest with R1 at 1010 and R2 at 990, highest the other way round. The sum stays 2000, so the
  // extremes are 4.95 and 5.05 V.
  EXPECT_NEAR(calc.results[0][kWcEvaLow], 10 * 990 / 2000.0, 1e-9);
  EXPECT_NEAR(calc.results[0][kWcEvaHigh], 10 * 1010 / 2000.0, 1e-9);
  double s[2] = {};
  ASSERT_TRUE(calc.Sensitivity(0, 0, &s[0]));
  ASSERT_TRUE(calc.Sensitivity(1, 0, &s[1]));
  // The derivatives by hand: dV/dR1 = -V R2 / (R1 + R2)^2 = -2.5 mV/ohm.
  EXPECT_NEAR(s[0], -0.0025, 0.01 * 0.0025);
  // With R2 at 1010 the node is at 10 * 1010 / 2010 = 5.024876 V. Divided by the 10 ohm step the
  // change gives 0.0024876, about 0.5 % under the derivative and inside the 1 % limit.
  EXPECT_NEAR(s[1], 0.0025, 0.01 * 0.0025);

  if (!ReferenceSimulatorPresent()) return;
  const auto ref = RunReferenceSimulator("divider\nV1 1 0 10\nR1 1 2 1k\nR2 2 0 1k\n.sens v(2)\n.end\n");
  ASSERT_FALSE(ref.empty());
  // The 1 % step of the finite difference is the only error.
  EXPECT_NEAR(s[0], ref.at("v(r1)"), 0.01 * std::fabs(ref.at("v(r1)")));
  EXPECT_NEAR(s[1], ref.at("v(r2)"), 0.01 * std::fabs(ref.at("v(r2)")));
}

}  // namespace
}  // namespace orvx::testing
