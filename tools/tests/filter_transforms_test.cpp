#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/services/services.h"
#include "tools/filters/filter_design.h"
#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

constexpr double kPi = std::numbers::pi;

using testing::TestFilter;

TEST(FilterRecord, FreshSpecificationAndStageCount) {
  TestFilter f;
  const FilterSpec& s = f.spec;
  EXPECT_EQ(s.filterType, kLowPass);
  EXPECT_EQ(s.response, kButterworth);
  EXPECT_EQ(s.mode[0] + s.mode[1] + s.mode[2] + s.mode[3], 4);
  EXPECT_EQ(s.mode[kDelay], 2);
  EXPECT_NEAR(s.lowPass.ripple, 3.0103, 1e-4);
  EXPECT_EQ(s.highPass.stopEdge, 1000);
  EXPECT_STREQ(s.opampModel, "$IDEAL");
  EXPECT_EQ(f.R[11][52], kFilterOpen);
  EXPECT_EQ(f.L[4][1], 1);
  EXPECT_EQ(f.groups[12], f.C[0]);
  f.order = 5;
  f.designedSections = 2;
  bool odd = false, lh = false;
  EXPECT_EQ(f.GetStageCount(&odd, &lh), 3);
  EXPECT_TRUE(odd && lh);
  f.spec.filterType = kBandPass;
  f.designedSections = 5;
  EXPECT_EQ(f.GetStageCount(), 5);

  // Reset keeps the accepted specification and the two view options.
  f.acceptedSpec.response = kBessel;
  f.options.viewCircuit = 0;
  f.options.dataPoints = 9000;
  f.F0[3] = 7;
  f.Reset();
  EXPECT_EQ(f.spec.filterType, kLowPass);
  EXPECT_EQ(f.acceptedSpec.response, kBessel);
  EXPECT_EQ(f.options.viewCircuit, 0);
  EXPECT_EQ(f.options.dataPoints, 500);
  EXPECT_EQ(f.F0[3], 0);
  EXPECT_EQ(f.order, 2);
}

TEST(FilterPrototypes, ChebyshevBesselAndOrders) {
  TestFilter zero, floor;
  zero.ChebyshevPoles(4, 0);
  floor.ChebyshevPoles(4, 0.001);
  EXPECT_EQ(zero.T5[0], floor.T5[0]);
  EXPECT_EQ(zero.T6[1], floor.T6[1]);

  TestFilter b;
  ASSERT_EQ(b.PrototypePoles(kBessel, 4, 0, 0, 0), 0);
  EXPECT_EQ(b.T2[0], 4.20758);
  EXPECT_EQ(b.T1[1], 9.14013);
  EXPECT_DOUBLE_EQ(b.T5[0], 4.20758 / 2);
  EXPECT_DOUBLE_EQ(b.T6[1], std::sqrt(9.14013 - 5.79242 * 5.79242 / 4));
  TestFilter tooHigh;
  tooHigh.BesselPoles(11);
  EXPECT_EQ(tooHigh.T1[0], 0);

  EXPECT_EQ(EllipticOrder(1, 1000, 40, 2000), 4);
  TestFilter order;
  EXPECT_EQ(order.BesselOrder(1, 2), 2);
  EXPECT_EQ(order.BesselOrder(1000, 2), 10);
  // Order 2 at the ratio 2: loss = 4.343 ln |1 + 3.0/3·f·jw - f²w²/3|² with f = 1.359.
  const double f = 1.359, w = 2;
  const double re = 1 - f * f * w * w / 3, im = f * w;
  const double loss2 = 4.343 * std::log(re * re + im * im);
  EXPECT_EQ(order.BesselOrder(loss2 - 0.01, 2), 2);
  EXPECT_GT(order.BesselOrder(loss2 + 0.01, 2), 2);
}

TEST(FilterPrototypes, EllipticSteepnessNotAboveOneIsRefused) {
  ScopedServicesReset reset;
  for (double steepness : {1.0, 0.0, 0.5, 1e300 * 1e300}) {
    TestFilter f;
    EXPECT_EQ(f.PrototypePoles(kElliptic, 4, 1, steepness, 0), kFilterFailed) << steepness;
  }
  TestFilter tooMany;
  EXPECT_EQ(tooMany.PrototypePoles(kButterworth, 53, 0, 0, 0), kFilterFailed);
}

TEST(FilterTransforms, BandPassPairIsSymmetricAboutTheCentre) {
  TestFilter f;
  f.designFrequency = 1000;
  const double s = 1 / std::sqrt(2.0);
  f.BandPassPairTransform(2, 1, 10, 1 / (2 * kPi), s, s, 0, 0, false);
  EXPECT_DOUBLE_EQ(f.Q0[0], f.Q0[1]);
  EXPECT_NEAR(f.F0[0] * f.F0[1], 1000.0 * 1000.0, 1e-6);
  EXPECT_LT(f.F0[0], 1000);
  // The two stages' poles are the roots of the band-pass image of
  // s² + √2 s + 1 under s → Q (s + 1/s): both pole pairs have |p| = F0/fd.
  EXPECT_NEAR(std::sqrt(f.T1[0]), f.F0[0] / 1000, 1e-12);
  EXPECT_NEAR(std::sqrt(f.T1[1]) / f.T2[1], f.Q0[1], 1e-12);
  // The roots of Q²(s² + 1)² + √2·Q·s(s² + 1) + s² for Q = 10 (by numpy):
  // |p| = 0.96524815635942 and 1.03600301478083, stage Q 14.150982739708.
  EXPECT_NEAR(f.Q0[0], 14.150982739708, 1e-9);
  EXPECT_NEAR(f.F0[0], 965.24815635942, 1e-8);
  EXPECT_NEAR(f.F0[1], 1036.00301478083, 1e-8);
}

TEST(FilterTransforms, NotchWithoutZerosPutsFnAtTheDesignFrequency) {
  TestFilter f;
  f.designFrequency = 500;
  f.NotchPairTransform(2, 1, 5, 1 / (2 * kPi), 0.7, 0.7, 0, 0, false);
  EXPECT_EQ(f.FN[0], 500);
  EXPECT_EQ(f.FN[1], 500);
  // The roots of s² + 2σQ·s(s² + 1) + (σ² + ω²)Q²(s² + 1)² for σ = ω = 0.7,
  // Q = 5 (by numpy): F0 = 465.475103064007 and 537.085653678073 Hz, Q 7.0179253.
  EXPECT_NEAR(f.F0[0], 465.475103064007, 1e-8);
  EXPECT_NEAR(f.F0[1], 537.085653678073, 1e-8);
  EXPECT_NEAR(f.Q0[0], 7.01792529719453, 1e-9);
}

TEST(FilterTransforms, ZerosOfAPairLieSymmetricAboutTheCentre) {
  TestFilter bp, notch;
  bp.designFrequency = notch.designFrequency = 1000;
  const double fc = 1 / (2 * kPi);
  bp.BandPassPairTransform(2, 1, 10, fc, 0.3, 0.9, 0, 2.5, true);
  EXPECT_NEAR(bp.FN[0] * bp.FN[1], 1e6, 1e-6);
  EXPECT_NEAR(bp.T7[0] * bp.T7[1], fc * fc * fc * fc, 1e-18);
  // The band-pass image of the zero at 2.5: Q(f/fd - fd/f) = 2.5.
  EXPECT_NEAR(10 * (bp.FN[1] / 1000 - 1000 / bp.FN[1]), 2.5, 1e-12);
  notch.NotchPairTransform(2, 1, 10, fc, 0.3, 0.9, 0, 2.5, true);
  EXPECT_NEAR(notch.FN[0] * notch.FN[1], 1e6, 1e-6);
  // The notch image: 1/(Q(f/fd - fd/f)) = 2.5 at the upper zero.
  EXPECT_NEAR(1 / (10 * (notch.FN[1] / 1000 - 1000 / notch.FN[1])), 2.5, 1e-12);
}

TEST(FilterTransforms, PolesFromFactorAndStageTable) {
  TestFilter f;
  f.T2[0] = 5;
  f.T1[0] = 4;  // (s + 1)(s + 4): a real pole at the smaller root
  f.PolesFromFactor(4, 1);
  EXPECT_EQ(f.T6[0], 0);
  EXPECT_EQ(f.T5[0], 1);
  f.T2[2] = 1;
  f.T1[2] = 1;
  f.PolesFromFactor(4, 3);
  EXPECT_EQ(f.T5[2], 0.5);
  EXPECT_DOUBLE_EQ(f.T6[2], std::sqrt(3) / 2);
  EXPECT_DOUBLE_EQ(f.T6[3], -f.T6[2]);

  TestFilter t;
  t.designFrequency = 1000;
  t.F0[0] = 2000;
  t.F0[1] = 500;
  t.Q0[0] = 0;
  t.Q0[1] = 2;
  t.StageTableToPoles(kLowPass, 0, 4, 1);
  EXPECT_EQ(t.Q0[0], 1);  // read as 1 and written back
  EXPECT_EQ(t.T1[0], 4);
  EXPECT_EQ(t.T2[0], 2);
  EXPECT_EQ(t.T1[1], 0.25);
  EXPECT_EQ(t.T2[1], 0.25);
}

TEST(FilterTransforms, ExpandRootPolynomial) {
  TestFilter f;
  f.rootWork[0] = 1;
  f.rootWork[1] = 2;
  f.rootWork[2] = -3;
  f.ExpandRootPolynomial(3);  // (x + 1)(x + 2)(x - 3) = x³ - 7x - 6
  EXPECT_EQ(f.polyWork[0], -6);
  EXPECT_EQ(f.polyWork[1], -7);
  EXPECT_EQ(f.polyWork[2], 0);
  EXPECT_EQ(f.polyWork[3], 1);
}

}  // namespace
}  // namespace orvx
