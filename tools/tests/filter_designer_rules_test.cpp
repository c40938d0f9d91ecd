// The designer pages' rules without windows: fields keep their old value on
// a refused text, the stage gain edit's compensating row, the swaps, the
// automatic macro name, the Bode plot's ideal response and the step and
// impulse responses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/filters/designer_rules.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

using testing::TestFilter;

TEST(FilterDesignerRules, FieldsTakeOnlyValuesWithinTheirRange) {
  FilterSpec spec;
  struct Case {
    int id;
    const char* text;
    bool stored;
    const char* shown;
  } cases[] = {
      {16243, "50", true, "50"},    {16243, "250", false, "50"},  // attenuation 0..200
      {16221, "1.5k", true, "1500"}, {16223, "12.7", true, "12"}, // order truncated
      {16223, "51", false, "12"},   {16241, "x+", false, "3.0102999566398121"},
      {16250, "-5", true, "-5"},    // centre frequencies go unchecked
  };
  for (const Case& c : cases) {
    std::string shown;
    const SpecField* field = FindSpecField(c.id);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(ReadSpecField(*field, c.text, spec, nullptr, &shown), c.stored) << c.id << " " << c.text;
    EXPECT_EQ(shown, c.shown) << c.id << " " << c.text;
  }
  // Under Butterworth the ripple box shows the half-power point, whatever is stored.
  spec.lowPass.ripple = 0.5;
  EXPECT_EQ(SpecFieldText(*FindSpecField(16241), spec), "3.0103");
  spec.response = kChebyshev;
  EXPECT_EQ(SpecFieldText(*FindSpecField(16241), spec), "0.5");
}

TEST(FilterDesignerRules, GainEditCompensatesInTheLastEditableStage) {
  TestFilter f;
  f.spec.filterType = kBandPass;
  f.order = 6;
  f.spec.linearGain = 24;
  f.Gain[1] = 2, f.Gain[2] = 3, f.Gain[3] = 4;
  double shown = 0;
  EXPECT_EQ(EditStageGain(f, 0, 20, 3, &shown), 2);
  EXPECT_NEAR(f.Gain[1], 10, 1e-12);
  EXPECT_NEAR(f.Gain[3], 0.8, 1e-12);
  EXPECT_NEAR(GainDb(f.Gain[3]), -1.938, 5e-4);
  // Editing the compensating row moves the compensation to row 0.
  EXPECT_EQ(EditStageGain(f, 2, 0, 3, &shown), 0);
  EXPECT_NEAR(f.Gain[1], 8, 1e-12);
  // The only stage keeps the total gain.
  EXPECT_EQ(EditStageGain(f, 0, 6, 1, &shown), -1);
  EXPECT_NEAR(shown, 20 * std::log10(24.0), 1e-12);
  EXPECT_EQ(GainDb(0), -1000);
}

TEST(FilterDesignerRules, EditableCellsAndSwaps) {
  TestFilter f;
  f.spec.filterType = kLowPass;
  f.order = 5;
  f.FN[0] = 1;
  // The first-order stage of an odd low-pass: no Q0, no FN, no gain.
  EXPECT_FALSE(StageCellEditable(f, StageColumn::kQ0, 2, 3));
  EXPECT_FALSE(StageCellEditable(f, StageColumn::kFN, 2, 3));
  EXPECT_FALSE(StageCellEditable(f, StageColumn::kGain, 2, 3));
  EXPECT_TRUE(StageCellEditable(f, StageColumn::kQ0, 1, 3));
  EXPECT_TRUE(StageCellEditable(f, StageColumn::kFN, 0, 3));
  EXPECT_FALSE(StageCellEditable(f, StageColumn::kFN, 1, 3));  // FN 0
  f.F0[1] = 1, f.Q0[1] = 2, f.F0[4] = 5, f.Q0[4] = 6, f.FN[4] = 7;
  SwapStages(f, StageColumn::kQ0, 1, 4);
  EXPECT_EQ(f.F0[1], 5);
  EXPECT_EQ(f.Q0[1], 6);
  EXPECT_EQ(f.FN[1], 0);
  SwapStages(f, StageColumn::kFN, 1, 4);
  EXPECT_EQ(f.FN[1], 7);
  EXPECT_EQ(f.F0[1], 5);
}

TEST(FilterDesignerRules, AutoMacroName) {
  EXPECT_EQ(AutoMacroBaseName(kLowPass, kButterworth, "S", "1000", "2000"), "L_B_S_1000_2000");
  EXPECT_EQ(AutoMacroBaseName(kNotch, kElliptic, "X", "1", "2"), "N_BE_X_1_2");
  EXPECT_EQ(AutoMacroBaseName(kDelay, kBessel, "M", "0.001", "3"), "D_E_M_0.001_3");
  int a = 0, b = 0;
  AutoMacroBoxes(kDelay, 2, &a, &b);
  EXPECT_EQ(a, 16282);
  EXPECT_EQ(b, 16281);
}

TEST(FilterDesignerRules, IdealResponseOfTheDefaultLowPass) {
  TestFilter f;
  f.Reset();
  IdealResponse none;
  EXPECT_EQ(ComputeIdealResponse(f, 500, &none), kFilterFailed);  // not designed yet
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  // Grid points on each decade: 1 kHz is one of them.
  IdealResponse r;
  ASSERT_EQ(ComputeIdealResponse(f, 401, &r), 0);
  ASSERT_EQ(r.frequency.size(), 401u);
  std::size_t k = 0;
  for (std::size_t i = 0; i < r.frequency.size(); ++i)
    if (std::abs(std::log(r.frequency[i] / 1000)) < std::abs(std::log(r.frequency[k] / 1000))) k = i;
  const double at = r.frequency[k];
  // Butterworth of order n: |H|^2 = 1 / (1 + (f/fc)^2n), fc the -3.01 dB
  // point at 1 kHz (the pole texts keep five digits).
  EXPECT_EQ(f.order, 4);
  EXPECT_NEAR(r.gain[k], -10 * std::log10(1 + std::pow(at / 1000, 2 * f.order)), 1e-3);
  EXPECT_NEAR(r.gain.front(), 0, 0.01);
  EXPECT_LT(r.phase.back(), -170);  // unwrapped toward -180
  EXPECT_GT(r.delay[1], 0);
}

TEST(FilterDesignerRules, AZeroResponseShowsMinus1000Db) {
  TestFilter f;
  f.Reset();
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  for (const char* body : {".define LP \r\n0*S\r\n", ".define LP \r\n(S*S)*0\r\n"}) {
    f.lowPassDefinition = body;
    IdealResponse r;
    ASSERT_EQ(ComputeIdealResponse(f, 3, &r), 0) << body;
    for (double g : r.gain) EXPECT_EQ(g, -1000) << body;
  }
}

// Reference values from an independent analog prototype of the same filter
// (4th-order Butterworth, -3.01 dB at 1 kHz), its step and impulse
// responses sampled finely.
TEST(FilterDesignerRules, StepAndImpulseResponsesOfTheDefaultLowPass) {
  TestFilter f;
  f.Reset();
  TransientResponse none;
  EXPECT_EQ(ComputeTransientResponse(f, 2, 100, &none), kFilterFailed);  // not designed yet
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  ASSERT_EQ(f.order, 4);
  struct Case {
    int kind;
    double peak, peakTime;
    std::vector<std::pair<double, double>> samples;  // time, value
    double tolerance;
  } cases[] = {
      {2, 1.108302, 0.8909e-3, {{0.5e-3, 0.6220462}, {1e-3, 1.0864384}, {2e-3, 1.0080512}, {5e-3, 0.9999998}}, 2e-4},
      {1, 2397.459, 0.4606e-3, {{0.2e-3, 848.66602}, {0.5e-3, 2356.0535}, {1e-3, -350.05487}, {2e-3, -11.382487}},
       0.5},
  };
  for (const Case& c : cases) {
    TransientResponse r;
    // 10 us apart over ten periods: every reference time is a point.
    ASSERT_EQ(ComputeTransientResponse(f, c.kind, 1001, &r), 0) << c.kind;
    ASSERT_EQ(r.time.size(), 1001u);
    EXPECT_DOUBLE_EQ(r.time.back(), 10e-3);
    EXPECT_NEAR(r.value.front(), 0, c.peak * 1e-5) << c.kind;  // starts at rest
    for (const auto& [t, v] : c.samples) {
      const auto i = static_cast<std::size_t>(std::lround(t / 10e-6));
      EXPECT_NEAR(r.value[i], v, c.tolerance) << c.kind << " at " << t;
    }
    const auto peak = std::max_element(r.value.begin(), r.value.end());
    EXPECT_NEAR(*peak, c.peak, c.peak * 1e-3) << c.kind;
    EXPECT_NEAR(r.time[static_cast<std::size_t>(peak - r.value.begin())], c.peakTime, 10e-6) << c.kind;
  }
}

// A high-pass passes the edge of the step at once and settles to 0.
TEST(FilterDesignerRules, StepResponseOfAHighPassStartsAtItsPassBandGain) {
  TestFilter f;
  f.Reset();
  f.spec.filterType = kHighPass;
  ASSERT_EQ(f.ProcessFilter2(0), 0);
  TransientResponse r;
  ASSERT_EQ(ComputeTransientResponse(f, 2, 201, &r), 0);
  EXPECT_NEAR(r.value.front(), 1, 1e-3);
  EXPECT_NEAR(r.value.back(), 0, 1e-3);
}

}  // namespace
}  // namespace orvx
