#include "plots/distortion/distortion_intercept_plot.h"

#include <gtest/gtest.h>

#include <vector>

#include "catalog/analysis_kinds.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

constexpr int kIm = kAnalysisImDistortion;
constexpr std::uint32_t kPinDbm = kDistPin | kDistDbm | kDistPeak;

// One column: a fundamental of gain 10 dB compressing above -20 dBm, an
// IM3 product of slope 3 through (-40, -80) dBm.
std::vector<DistSweepRecord> Plot() {
  DistSweepRecord fundamental{kPinDbm, kDistH1 | kDistPower | kDistDbm | kDistPeak, false, {{}}, {}};
  DistSweepRecord im3{kPinDbm, kDistIm3 | kDistPower | kDistDbm | kDistPeak | kDistMinusLO, false, {{}}, {}};
  im3.samples.resize(1);
  im3.samples[0].code = im3.yCode;
  for (double x = -50; x <= 0; x += 5) {
    fundamental.columns[0].push_back({x, x + 10 - (x > -20 ? 0.5 * (x + 20) : 0)});
    if (x <= -30) {
      im3.columns[0].push_back({x, -80 + 3 * (x + 40)});
      im3.samples[0].points.push_back({x + 30, x, -80 + 3 * (x + 40)});
    }
  }
  return {fundamental, im3};
}

TEST(plots_distortion_intercept_plot, PowerSweepRecords) {
  DistSweepRecord r{kPinDbm, kDistH1 | kDistPower | kDistDbm, false, {}, {}};
  EXPECT_TRUE(IsDistPowerSweepRow(r));
  r.yCode = kDistH1 | kDistPower | kDistDb;  // units differ
  EXPECT_FALSE(IsDistPowerSweepRow(r));
  r.yCode = kDistH1 | kDistVoltage | kDistDbm;  // a voltage
  EXPECT_FALSE(IsDistPowerSweepRow(r));
  r.yCode = kDistH1 | kDistPower | kDistDbm;
  r.hidden = true;
  EXPECT_FALSE(IsDistPowerSweepRow(r));
}

TEST(plots_distortion_intercept_plot, Labels) {
  const std::vector<DistSweepRecord> plot = Plot();
  const std::vector<DistLabel> p1 = P1dBLabels(kIm, plot[0], true);
  ASSERT_EQ(p1.size(), 1u);
  EXPECT_EQ(p1[0].text, "P1dBm -18.0,-9.0");
  EXPECT_DOUBLE_EQ(p1[0].x, -18);
  EXPECT_EQ(p1[0].tagFlags, kP1dBTagFlags);
  EXPECT_TRUE(P1dBLabels(kIm, plot[0], false).empty());
  EXPECT_TRUE(P1dBLabels(kAnalysisHmDistortion, plot[0], true).empty());

  const std::vector<DistLabel> ip3 = InterceptLabels(kIm, plot, 1, true, true);
  ASSERT_EQ(ip3.size(), 1u);
  EXPECT_EQ(ip3[0].text, "IP3=-15.0,-5.0");
  EXPECT_DOUBLE_EQ(ip3[0].x, -15);
  EXPECT_DOUBLE_EQ(ip3[0].y, -5);
  EXPECT_EQ(ip3[0].tagFlags, kInterceptTagFlags);
  EXPECT_TRUE(InterceptLabels(kIm, plot, 1, true, false).empty());
}

TEST(plots_distortion_intercept_plot, LinesToTheIntercept) {
  const InterceptLineSet set = InterceptLines(kIm, Plot(), true, true);
  ASSERT_EQ(set.lines.size(), 2u);
  // The fundamental's line from its linear point to IP3, a tenth of its
  // span further.
  EXPECT_EQ(set.lines[0].curve, 0);
  EXPECT_DOUBLE_EQ(set.lines[0].x0, -50);
  EXPECT_DOUBLE_EQ(set.lines[0].y0, -40);
  EXPECT_DOUBLE_EQ(set.lines[0].x1, -11.5);
  EXPECT_DOUBLE_EQ(set.lines[0].y1, -1.5);
  // The product's line of slope 3 to the same point and on.
  EXPECT_EQ(set.lines[1].curve, 1);
  EXPECT_DOUBLE_EQ(set.lines[1].x1, -11.5);
  EXPECT_DOUBLE_EQ(set.lines[1].y1, 5.5);
  EXPECT_EQ(set.ip3Curve, 1);
  EXPECT_DOUBLE_EQ(set.iip3, -15);
  EXPECT_EQ(set.ip2Curve, -1);

  // Without IP3 shown the fundamental's line runs across the sweep and half
  // of it again.
  const InterceptLineSet alone = InterceptLines(kIm, Plot(), true, false);
  ASSERT_EQ(alone.lines.size(), 1u);
  EXPECT_DOUBLE_EQ(alone.lines[0].x1, 25);
  EXPECT_DOUBLE_EQ(alone.lines[0].y1, 35);
  EXPECT_EQ(alone.ip3Curve, -1);
  EXPECT_TRUE(InterceptLines(kAnalysisHmDistortion, Plot(), true, true).lines.empty());
}

}  // namespace
}  // namespace orvx
