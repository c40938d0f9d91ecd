#include "plots/distortion/distortion_intercepts.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

constexpr std::uint32_t kH1Dbm = kDistH1 | kDistPower | kDistDbm | kDistPeak;
constexpr std::uint32_t kIm3Dbm = kDistIm3 | kDistPower | kDistDbm | kDistPeak | kDistMinusLO;
constexpr std::uint32_t kIm2Dbm = kDistIm2 | kDistPower | kDistDbm | kDistPeak | kDistMinusLO;

// A fundamental with gain 10 dB that compresses by 0.5 dB per dB above
// -20 dBm input, and products through (-40, -80) dBm of slope 3 (IM3) and
// (-40, -90) of slope 2 (IM2).
double Fundamental(double x) { return x + 10 - (x > -20 ? 0.5 * (x + 20) : 0); }

std::vector<DistSweepPoint> Sweep(double (*f)(double), double from, double to, double step) {
  std::vector<DistSweepPoint> points;
  for (double x = from; x <= to + 1e-9; x += step) points.push_back({x, f(x)});
  return points;
}

TEST(plots_distortion_intercepts, LinearAndCompressionPoints) {
  const auto points = Sweep(Fundamental, -50, 0, 5);
  double x0 = 0, y0 = 0;
  ASSERT_TRUE(FindLinearPoint(points, &x0, &y0));
  EXPECT_EQ(y0 - x0, 10);
  double x1 = 0, y1 = 0;
  // 1 dB below the line where 0.5 (x + 20) = 1: x = -18 dBm.
  EXPECT_EQ(FormatP1dB(points, kH1Dbm, &x1, &y1), "P1dBm -18.0,-9.0");
  EXPECT_EQ(FormatP1dB(points, (kH1Dbm & ~kDistDbm) | kDistDb, &x1, &y1), "P1dB -18.0,-9.0");
  // Never compressed: no text.
  EXPECT_EQ(FormatP1dB(Sweep([](double x) { return x + 10; }, -50, 0, 5), kH1Dbm, &x1, &y1), "");
  // Equal inputs count as slope 1 and never divide by zero.
  const std::vector<DistSweepPoint> flat = {{-30, -20}, {-30, -20}, {-30, -25}};
  EXPECT_TRUE(FindLinearPoint(flat, &x0, &y0));
  EXPECT_EQ(FormatP1dB(flat, kH1Dbm, &x1, &y1), "");
  // Steep pairs only: no linear point.
  EXPECT_FALSE(FindLinearPoint(Sweep([](double x) { return 3 * x; }, -50, 0, 5), &x0, &y0));
}

TEST(plots_distortion_intercepts, InterceptOnThePlot) {
  const auto fundamental = Sweep(Fundamental, -50, 0, 5);
  InterceptEntry im3{kIm3Dbm, {}};
  for (double x = -50; x <= -30; x += 5) im3.points.push_back({x + 30, x, -80 + 3 * (x + 40)});
  InterceptBlock block;
  std::string text;
  ASSERT_TRUE(FindIntercept(im3, fundamental, &text, &block));
  EXPECT_DOUBLE_EQ(block.iip, -15);
  EXPECT_DOUBLE_EQ(block.oip, -5);
  EXPECT_EQ(block.xLow, -50);
  EXPECT_EQ(text, " IP3=-15.0,-5.0");

  InterceptEntry im2{kIm2Dbm, {}};
  for (double x = -50; x <= -30; x += 5) im2.points.push_back({x + 30, x, -90 + 2 * (x + 40)});
  ASSERT_TRUE(FindIntercept(im2, fundamental, &text, &block));
  // Slope 1 through (-40, -30) meets slope 2 through (-40, -90) at x = 20.
  EXPECT_DOUBLE_EQ(block.iip, 20);
  EXPECT_DOUBLE_EQ(block.oip, 30);

  // A slope of 2.7 is too far from 3: no intercept, the block emptied.
  for (auto& p : im3.points) p.value = -80 + 2.7 * (p.inputDbm + 40);
  EXPECT_FALSE(FindIntercept(im3, fundamental, &text, &block));
  EXPECT_EQ(text, "");
  EXPECT_EQ(block.iip, 0);
}

// Column values of a synthetic sweep: PIN in dBm per column, and the
// fundamental and IM3 levels by code.
struct SweepColumns {
  std::vector<double> pin;
  double im3Slope = 3;
  bool operator()(int column, std::uint32_t code, double* value) const {
    const double x = pin[static_cast<std::size_t>(column)];
    if (code & kDistPin)
      *value = x;
    else if (code & kDistH1)
      *value = Fundamental(x);
    else if (code & kDistIm3)
      *value = -80 + im3Slope * (x + 40);
    else
      return false;
    return true;
  }
};

TEST(plots_distortion_intercepts, NumericOutputTexts) {
  SweepColumns sweep{{-50, -45, -40, -35, -30, -25, -20, -15, -10}};
  const std::vector<int> columns = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(FormatInterceptText(kAnalysisImDistortion, columns, kIm3Dbm, sweep), " IIP3=-15dBm  OIP3=-5dBm");
  EXPECT_EQ(FormatP1dBText(kAnalysisImDistortion, columns, kH1Dbm, sweep),
            "1dB compression point: P1dBm -18.0,-9.0");
  sweep.im3Slope = 2.7;
  EXPECT_EQ(FormatInterceptText(kAnalysisImDistortion, columns, kIm3Dbm, sweep),
            " IIP3: Slope (2.7) too inaccurate to calculate OIP3.");
  // The sweep stops before the fundamental compresses.
  const std::vector<int> early = {0, 1, 2, 3};
  EXPECT_EQ(FormatP1dBText(kAnalysisImDistortion, early, kH1Dbm, sweep),
            "Can't calculate P1dB. Never found 1dB point drop.");
  EXPECT_EQ(FormatP1dBText(kAnalysisImDistortion, std::vector<int>{0}, kH1Dbm, sweep),
            "Can't calculate P1dB. Never found 1dB point drop.");
  // Harmonic analyses have none of it.
  EXPECT_EQ(FormatP1dBText(kAnalysisHmDistortion, columns, kH1Dbm, sweep), "");
  EXPECT_EQ(FormatInterceptText(kAnalysisHmDistortion, columns, kIm3Dbm, sweep), "");
}

TEST(plots_distortion_intercepts, SamplesGrowTheirTable) {
  std::vector<InterceptEntry> table;
  std::map<std::uint32_t, int> asked;
  const DistColumnValue evaluate = [&](int, std::uint32_t code, double* value) {
    ++asked[code];
    *value = static_cast<double>(code);
    return true;
  };
  StoreInterceptSample(table, 2, 1, 7, kIm3Dbm | kDistRms, evaluate);
  ASSERT_EQ(table.size(), 3u);
  ASSERT_EQ(table[2].points.size(), 2u);
  EXPECT_EQ(table[2].code, kIm3Dbm | kDistRms);
  EXPECT_EQ(table[2].points[1].inputDb, double(kDistPeak | kDistRms | kDistPin | kDistDb));
  EXPECT_EQ(table[2].points[1].inputDbm, double(kDistPeak | kDistRms | kDistPin | kDistDbm));
  EXPECT_EQ(table[2].points[1].value, double(kIm3Dbm | kDistRms));
}

}  // namespace
}  // namespace orvx
