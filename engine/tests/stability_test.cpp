// The stability run's own arithmetic: the LOOP_GAIN step record, the
// loop-gain texts and the branches they combine, the two methods' loop
// gains on a loop of known gain, the Nyquist unit-circle crossing with its
// phase-margin ray, and branch stepping that skips injection mode 2.
#include "engine/analysis/stability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "engine/context/documents.h"
#include "engine/context/plot_waveform.h"
#include "engine/tests/text_limits_doc.h"

namespace orvx::testing {
namespace {

using Complex = std::complex<double>;

ComplexValue V(Complex c) { return {c.real(), c.imag()}; }
Complex C(ComplexValue v) { return {v.re, v.im}; }

TEST(Stability, SetUpFillsTheLoopGainRow) {
  CG2DDoc plot(5, 0);
  EXPECT_EQ(plot.paramRowsInUse, 51);
  plot.stepRecords[kLoopGainStepRow].name = "old";
  plot.stepRecords[kLoopGainStepRow].parameter = "x";
  ASSERT_EQ(SetupStabilityRun(plot), 0);
  const ParamRef& row = plot.stepRecords[kLoopGainStepRow];
  EXPECT_EQ(row.name, "LOOP_GAIN");
  EXPECT_EQ(row.parameter, "");
  EXPECT_EQ(row.flags, 0x450u);
  EXPECT_EQ(row.fromText, "1,2");
}

// Only automatic frequency stepping becomes logarithmic; the margin texts
// are placed anew (the run itself fails here: the document has no circuit).
TEST(Stability, AnalysisKeepsAChosenFrequencyMethod) {
  for (int method : {kSweepAuto, kSweepLinear, kSweepList}) {
    CG2DDoc plot(5, 0);
    plot.chosenMethod = method;
    plot.bodeTextsPlaced = plot.nyquistTextsPlaced = 1;
    EXPECT_NE(StabilityAnalysis(plot), 0);
    EXPECT_EQ(plot.chosenMethod, method == kSweepAuto ? kSweepLog : method);
    EXPECT_EQ(plot.bodeTextsPlaced, 0);
    EXPECT_EQ(plot.nyquistTextsPlaced, 0);
  }
}

TEST(Stability, ExpressionTextsAndTheirBranches) {
  EXPECT_EQ(LoopGainExpressionText(true, 3, 4),
            "-1/(1-1/(2*(LOOPGAIN_I_VINJ@3*LOOPGAIN_V_OL@4-LOOPGAIN_V_OL@3*LOOPGAIN_I_VINJ@4)+LOOPGAIN_V_OL@3+"
            "LOOPGAIN_I_VINJ@4))");
  EXPECT_EQ(LoopGainExpressionText(false, 1, 2), "(MIDDLEBROOK@1*MIDDLEBROOK@2-1)/(MIDDLEBROOK@1+MIDDLEBROOK@2+2)");
  // Both branches of a case build the same text: with stride n the mode-2
  // branch of b is b + n.
  struct Case {
    int branch;
    double mode;
    int stride, h, c;
  } cases[] = {{0, 1, 1, 1, 2}, {1, 2, 1, 1, 2}, {4, 1, 1, 5, 6}, {5, 2, 1, 5, 6}, {2, 1, 3, 3, 6}, {5, 2, 3, 3, 6}};
  for (const Case& k : cases) {
    int h = 0, c = 0;
    LoopGainBranches(k.branch, k.mode, k.stride, &h, &c);
    EXPECT_EQ(h, k.h) << k.branch;
    EXPECT_EQ(c, k.c) << k.branch;
  }
}

// A loop whose returning side is -g v(pin 2) behind Zo and whose driven
// side is Zi has the loop gain g Zi / (Zi + Zo). The probe's values of the
// two injections (per unit drive) give it by either method.
TEST(Stability, BothMethodsGiveTheLoopGain) {
  const Complex g(40, -25), zi(1e3, -300), zo(150, 80);
  const Complex d = zi * (1.0 + g) + zo;
  // Voltage injection: v(pin 2) = A, v(pin 1) = B, loop current i.
  const Complex a1 = zi / d, b1 = -(g * zi + zo) / d, i1 = 1.0 / d;
  // Current injection: all three nodes at v; currents into each side.
  const Complex v2 = zi * zo / d, toPin2 = zo / d, toPin1 = (1.0 + g) * zi / d;
  const Complex want = g * zi / (zi + zo);
  // Tian: mode 1 is the voltage injection; I_VINJ is the current through
  // Vinj from the injection node towards pin 1.
  const Complex tian = C(TianLoopGain(V(a1), V(-i1), V(v2), V(toPin1)));
  EXPECT_LT(std::abs(tian - want), 1e-12 * std::abs(want));
  // Middlebrook: mode 1 the current ratio, mode 2 the voltage ratio -B/A.
  const Complex middlebrook = C(MiddlebrookLoopGain(V(toPin1 / toPin2), V(-b1 / a1)));
  EXPECT_LT(std::abs(middlebrook - want), 1e-12 * std::abs(want));
}

TEST(Stability, UnitCircleCrossingAndItsRay) {
  double re = 0, im = 0, ray[2] = {0, 0};
  // Equal real parts: PM_IM is +1 or -1 by the sign of the first point.
  EXPECT_TRUE(UnitCircleCrossing({-0.5, -0.5}, {-2, -0.5}, &re, &im, ray));
  EXPECT_EQ(re, -0.5);
  EXPECT_EQ(im, -1);
  EXPECT_TRUE(UnitCircleCrossing({0.25, 0.25}, {0.5, 3}, &re, &im, ray));
  EXPECT_EQ(im, 1);
  // A segment through the circle: the point on it at radius 1; the ray goes
  // out to radius 2 in its direction, on the side of the first point.
  EXPECT_TRUE(UnitCircleCrossing({-2, 0}, {-2, 0}, &re, &im, ray));
  EXPECT_NEAR(re, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(im, -std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(ray[0], -std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(ray[1], -std::sqrt(2.0), 1e-12);
  // The crossing on the imaginary axis: the ray is (0, +-2).
  EXPECT_TRUE(UnitCircleCrossing({0, 0.5}, {-0.5, -2}, &re, &im, ray));
  EXPECT_TRUE(UnitCircleCrossing({0, 0}, {2, 0.5}, &re, &im, ray));
  EXPECT_EQ(re, 0);
  EXPECT_EQ(ray[0], 0);
  EXPECT_EQ(ray[1], 2);
  // Never reaching the circle.
  EXPECT_FALSE(UnitCircleCrossing({3, 2, 1.5}, {0, -1, -1.2}, &re, &im, ray));
}

TEST(Stability, CrossingsInterpolateInLogFrequency) {
  double at = 0, value = 0;
  EXPECT_TRUE(FindCrossing({10, 1000}, {20, -20}, 0, true, &at));
  EXPECT_NEAR(at, 100, 1e-9);
  EXPECT_TRUE(FindCrossing({10, 1000}, {20, -20}, 0, false, &at));
  EXPECT_NEAR(at, 505, 1e-9);
  EXPECT_FALSE(FindCrossing({10, 100, 1000}, {-170, -175, -179}, -180, true, &at));
  EXPECT_TRUE(ValueAtX({10, 1000}, {0, -90}, 100, true, &value));
  EXPECT_NEAR(value, -45, 1e-9);
  // The phase of a three-pole roll-off continues past -180.
  const std::vector<double> phase = UnwrappedPhase({{1, 0}, {0, -1}, {-1, 0.01}, {0, 1}});
  EXPECT_NEAR(phase[2], -180.573, 1e-3);
  EXPECT_NEAR(phase[3], -270, 1e-9);
}

// Two step cases with two Monte Carlo runs each: a case's runs in mode 1,
// then the same runs in mode 2; each branch pairs with its run's partner.
TEST(Stability, BranchesPairAcrossMonteCarloRuns) {
  CG2DDoc plot(5, 0);
  plot.monteCarloActive = 1;
  plot.monteCarloRuns = 2;
  const double modes[] = {1, 1, 2, 2, 1, 1, 2, 2};
  for (int b = 0; b < 8; ++b) {
    StabilityBranchValues v;
    v.loopGain = modes[b];
    v.frequency = {1};
    // Middlebrook values chosen so the loop gain names both branches:
    // (m1 m2 - 1)/(m1 + m2 + 2) with m = b + 1.
    v.middlebrook = {{static_cast<double>(b + 1), 0}};
    v.vOl = v.iVinj = {{0, 0}};
    plot.stabilityBranches.push_back(v);
  }
  const int partner[] = {2, 3, 0, 1, 6, 7, 4, 5};
  for (int b = 0; b < 8; ++b) {
    std::vector<double> f;
    std::vector<ComplexValue> loop;
    ASSERT_TRUE(BranchLoopGain(plot, b, false, &f, &loop)) << b;
    const int one = modes[b] == 1 ? b : partner[b], two = modes[b] == 1 ? partner[b] : b;
    const double m1 = one + 1, m2 = two + 1;
    EXPECT_DOUBLE_EQ(loop[0].re, (m1 * m2 - 1) / (m1 + m2 + 2)) << b;
  }
  int index = 1;
  EXPECT_EQ(NextStabilityBranch(plot, &index), 3);  // 2 and 3 are mode 2
  index = 0;
  EXPECT_EQ(PreviousStabilityBranch(plot, &index), 5);
}

TEST(Stability, BranchSteppingSkipsInjectionModeTwo) {
  CG2DDoc plot(5, 0);
  // Three cases, each as mode 1 then mode 2.
  for (double mode : {1, 2, 1, 2, 1, 2}) plot.stabilityBranches.push_back({mode, {}, {}, {}, {}});
  plot.stepCases = 6;
  struct Case {
    int from, next, previous;
  } cases[] = {{0, 2, 4}, {2, 4, 0}, {4, 0, 2}, {1, 2, 0}};
  for (const Case& k : cases) {
    int index = k.from;
    EXPECT_EQ(NextStabilityBranch(plot, &index), k.next - k.from);
    EXPECT_EQ(index, k.next);
    index = k.from;
    EXPECT_EQ(PreviousStabilityBranch(plot, &index), k.previous - k.from);
    EXPECT_EQ(index, k.previous);
  }
}

// The margins of a branch mark the first Nyquist curve that has points in
// it; every other curve loses a marker it had.
TEST(Stability, MarginsMarkTheNyquistCurveOfTheBranch) {
  TextLimitsDoc plot(5);
  ASSERT_EQ(GrowPlotRecords(&plot.plotRecords, 3, plot.recordTotal, &plot.recordCapacity, 4), 0);
  plot.recordTotal = plot.recordCount = 3;
  PlotWaveform* curves = plot.plotRecords;
  curves[0].nyquistMarker = 1;  // left from an earlier run
  curves[1].nyquist = curves[2].nyquist = 1;
  curves[1].firstPoint = {0, -1};  // no points in branch 1
  curves[1].lastPoint = {2, -1};
  curves[2].firstPoint = {0, 3};
  curves[2].lastPoint = {2, 5};
  // A loop gain of 2 at 1 Hz falling to 0.5 at 100 Hz, phase -90 degrees.
  for (double mode : {1, 2}) {
    StabilityBranchValues v;
    v.loopGain = mode;
    v.frequency = {1, 10, 100};
    v.vOl = v.iVinj = {{0, 0}, {0, 0}, {0, 0}};
    plot.stabilityBranches.push_back(v);
  }
  // Middlebrook with m1 = m2 = m: (m^2 - 1)/(2m + 2) = (m - 1)/2, so m = 2L + 1.
  for (auto& v : plot.stabilityBranches) v.middlebrook = {{1, -4}, {1, -2}, {1, -1}};
  plot.fields[kLimitFieldProbeMethod] = "Middlebrook";
  ComputeStabilityMargins(plot, 1);
  EXPECT_EQ(curves[0].nyquistMarker, 0);
  EXPECT_EQ(curves[1].nyquistMarker, 0);
  EXPECT_EQ(curves[2].nyquistMarker, 1);
  ASSERT_EQ(plot.stabilityRecords.size(), 2u);
  const StabilityRecord& r = plot.stabilityRecords[1];
  EXPECT_EQ(r.unitCircleFound, 1);
  EXPECT_NEAR(r.pmRe, 0, 1e-12);
  EXPECT_NEAR(r.pmIm, -1, 1e-12);
  EXPECT_EQ(r.fpFound, 1);
  EXPECT_NEAR(r.fp, 10, 1e-9);
  EXPECT_NEAR(r.phaseMargin, 90, 1e-9);
  EXPECT_EQ(r.fgFound, 0);  // the phase never reaches -180
}

}  // namespace
}  // namespace orvx::testing
