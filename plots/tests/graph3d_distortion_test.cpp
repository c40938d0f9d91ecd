// The 3D surface of a distortion run: the interpolation the resampling
// uses, the two-pass resampling of a scattered table (against scipy's
// interp1d, pass by pass), and a stepped harmonic run turned into a grid.
#include "plots/graph3d/graph3d_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "catalog/analysis_kinds.h"
#include "circuit/file/stepping_flags.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

TEST(Graph3DDistortion, TheSweepCodeFollowsBitZeroOfTheXFlags) {
  EXPECT_EQ(DistortionSweepCode(0), 1051);
  EXPECT_EQ(DistortionSweepCode(kHarmonicXFlags), 1051);
  EXPECT_EQ(DistortionSweepCode(1), 1050);
  EXPECT_EQ(DistortionSweepCode(0x241), 1050);
}

TEST(Graph3DDistortion, InterpolateAtCases) {
  const double xs[] = {1, 2, 4, 4, 8}, ys[] = {10, 20, 0, 60, 80};
  struct Case {
    double x;
    bool step;
    int hint, log;
    double value;
    int segment;
  };
  const Case cases[] = {
      {1.5, false, 0, 0, 15, 0},
      {3, false, 0, 0, 10, 1},                     // 20 down to 0
      {4, false, 2, 0, 30, 2},                     // equal abscissas: the mean
      {6, false, 0, 0, 70, 3},                     // the first segment holding 6
      {9, false, 0, 0, 80, 4},                     // beyond the end: the last point
      {8 * (1 + 1e-7), false, 0, 0, 80 + 4e-6, 3},  // a rounding past the end
      {1 * (1 - 1e-7), false, 0, 0, 10 - 1e-6, 0},  // and before the start
      {0.5, false, 0, 0, 10, 0},                   // before the start: the first point
      {1.5, true, 0, 0, 10, 0},                    // step mode
      {2, true, 0, 0, 20, 0},                      // step mode at the segment's end
      {1.5, false, 4, 0, 80, 4},                   // the hint at the last point
      {std::sqrt(2.0), false, 0, 1, 15, 0},        // log abscissas: halfway
      {1.5, false, 0, 2, std::sqrt(200.0), 0},     // log ordinates
  };
  for (const Case& c : cases) {
    double v = -1;
    const int segment = InterpolateAt(c.x, c.step, xs, ys, 4, c.hint, c.log, &v);
    EXPECT_NEAR(v, c.value, 1e-9 * std::fabs(c.value) + 1e-12) << c.x << " " << c.step << " " << c.log;
    EXPECT_EQ(segment, c.segment) << c.x;
  }
  // A zero counts as 10^-50 on a log value axis.
  double v = 0;
  InterpolateAt(3, false, xs, ys, 4, 1, 2, &v);
  EXPECT_NEAR(std::log10(v), (std::log10(20.0) - 50) / 2, 1e-9);
  // An invalid point used clears the validity.
  const std::uint8_t ok[] = {1, 0, 1, 1, 1};
  bool valid = true;
  InterpolateAt(1.5, false, xs, ys, 4, 0, 0, &v, &valid, ok);
  EXPECT_FALSE(valid);
  valid = true;
  InterpolateAt(6, false, xs, ys, 4, 0, 0, &v, &valid, ok);
  EXPECT_TRUE(valid);
}

// Three runs at Z 10, 20 and 40, their X quantity not shared (the last
// one descending): first along each run at X 0, 0.5 .. 2, then along Z at
// 10, 20, 30, 40. The expected grids are scipy.interpolate.interp1d of the
// two passes (the log one on log10 of the values plus one).
TEST(Graph3DDistortion, ResamplingAScatteredTableMatchesTwoPassInterpolation) {
  const double table[3][3][2] = {{{0, 0}, {1, 1}, {2, 4}}, {{0, 1}, {1.5, 2}, {2, 3}}, {{2, 5}, {1, 3}, {0, 1}}};
  const double z[3] = {10, 20, 40};
  const double linear[4][5] = {{0, 0.5, 1, 2.5, 4},
                               {1, 1.3333333333333333, 1.6666666666666665, 2, 3},
                               {1, 1.6666666666666665, 2.333333333333333, 3, 4},
                               {1, 2, 3, 4, 5}};
  const double logarithmic[4][5] = {{1, 1.4142135623730951, 2, 3.162277660168379, 5},
                                    {2, 2.2894284851066637, 2.6207413942088964, 3, 4},
                                    {2, 2.544696765322396, 3.237740813721133, 3.8336586254776344, 4.898979485566356},
                                    {2, 2.8284271247461903, 4, 4.898979485566356, 6}};
  for (const bool logValue : {false, true}) {
    DistortionTable t;
    t.sweeps = 3;
    t.runs = 3;
    t.cells.resize(9);
    for (int n = 0; n < 3; ++n)
      for (int i = 0; i < 3; ++i)
        t.At(i, n) = {table[n][i][0], table[n][i][1] + (logValue ? 1 : 0), z[n]};
    Graph3DAxes axes;
    axes.linear[1] = logValue ? 0 : 1;
    const double xr[2] = {0, 2}, zr[2] = {10, 40};
    Graph3DGrid g;
    ASSERT_EQ(PrepareDistortionGrid(t, 4, 3, xr, zr, axes, false, false, g), 0);
    ASSERT_EQ(g.columns, 5);
    ASSERT_EQ(g.rows, 4);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 5; ++c) {
        const double want = logValue ? logarithmic[r][c] : linear[r][c];
        EXPECT_NEAR(g.Value(r, c), want, 1e-12) << logValue << " " << r << "," << c;
        EXPECT_TRUE(g.valid[static_cast<std::size_t>(r * 5 + c)]);
      }
    // FlipZ reverses the rows as for run surfaces.
    Graph3DGrid flipped;
    ASSERT_EQ(PrepareDistortionGrid(t, 4, 3, xr, zr, axes, true, false, flipped), 0);
    EXPECT_EQ(flipped.Value(0, 2), g.Value(3, 2));
    EXPECT_EQ(flipped.range[2][0], 40.0);
  }
}

// A harmonic run stepped over two frequencies (row 50) and three input
// levels (row 51); its spectrum's second harmonic is 0.1 VIN (1 + F/10k).
class SteppedHarmonicRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(AllocPlotRecords(&analysis.plotRecords, &analysis.recordTotal, 1), 0);
    analysis.recordCount = 1;
    analysis.pointStore.columnCount = 3;
    ASSERT_EQ(analysis.pointStore.Setup(0, 0, 0), 0);
    PlotWaveform& spectrum = analysis.plotRecords[0];
    spectrum.xColumn = 1;
    spectrum.yColumn = 2;
    spectrum.expressionText[0] = "F";
    spectrum.expressionText[1] = "HARM(V(OUT))";
    analysis.spectrumCurve = 0;
    analysis.harmonicCount = 3;
    analysis.stepping = std::make_shared<PlotStepping>();
    analysis.stepping->records.resize(52);
    const double fs[2] = {1e3, 2e3}, vins[3] = {0.1, 0.2, 0.3};
    for (int row : {50, 51}) {
      CStepping& s = analysis.stepping->records[static_cast<std::size_t>(row)];
      s.flags |= kStepOn | kStepList;
      s.bound = 1;
      s.listValues = row == 50 ? std::vector<double>{1e3, 2e3} : std::vector<double>{0.1, 0.2, 0.3};
      analysis.stepRecords[row].flags = s.flags;
    }
    int point = 0;
    for (int f = 0; f < 2; ++f)
      for (int v = 0; v < 3; ++v) {
        BranchRecord& b = analysis.branches.emplace_back();
        b.steppedValues[50] = fs[f];
        b.steppedValues[51] = vins[v];
        b.steppedIndices[50] = f;
        b.steppedIndices[51] = v;
        spectrum.firstPoint.push_back(point);
        for (int k = 0; k < 5; ++k, ++point) {
          const double x = k * fs[f];
          const double y = k == 0 ? 0 : vins[v] * std::pow(0.1, k - 1) * (1 + fs[f] / 1e4);
          analysis.SetPointValue(nullptr, 1, point, &x);
          analysis.SetPointValue(nullptr, 2, point, &y);
        }
        spectrum.lastPoint.push_back(point - 1);
      }
    spectrum.currentPoint = point - 1;
    doc.parentPlot = &analysis;
    doc.selection.documentKind = kKindPlot3D;
    InitSelection(&analysis, doc.selection, kAnalysisHmDistortion);
    // VIN and the second harmonic, both plain volts (log axes).
    doc.selection.distortionXFlags = static_cast<std::int32_t>(kDistVin | kDistPlain | kDistPeak);
    doc.selection.distortionYFlags =
        static_cast<std::int32_t>(kDistHarmonic | kDistVoltage | kDistPlain | kDistPeak);
    doc.selection.harmonic = 2;
    doc.settings.patchesX = 2;
    doc.settings.patchesZ = 2;
  }
  static double H2(double vin, double f) { return 0.1 * vin * (1 + f / 1e4); }
  CG2DDoc analysis{kAnalysisHmDistortion};
  CG3DDoc doc;
};

TEST_F(SteppedHarmonicRun, TheSurfaceIsTheHarmonicOverLevelAndFrequency) {
  ASSERT_EQ(doc.UpdateResults(), 0) << doc.messageText;
  ASSERT_EQ(doc.dataReady, 1);
  EXPECT_EQ(doc.xCode, 1051);
  EXPECT_EQ(doc.zCode, 1050);  // the runs' other dimension
  const Graph3DGrid& g = doc.grid;
  ASSERT_EQ(g.columns, 3);
  ASSERT_EQ(g.rows, 3);
  EXPECT_EQ(doc.axes.linear[0], 0);
  EXPECT_EQ(doc.axes.linear[1], 0);
  EXPECT_EQ(doc.axes.linear[2], 1);  // a listed step row
  EXPECT_DOUBLE_EQ(g.xs.front(), 0.1);
  EXPECT_DOUBLE_EQ(g.xs.back(), 0.3);
  EXPECT_DOUBLE_EQ(g.zs.front(), 1e3);
  EXPECT_DOUBLE_EQ(g.zs.back(), 2e3);
  EXPECT_NEAR(g.Value(0, 0), H2(0.1, 1e3), 1e-15);
  EXPECT_NEAR(g.Value(2, 2), H2(0.3, 2e3), 1e-15);
  EXPECT_NEAR(g.Value(0, 2), H2(0.3, 1e3), 1e-15);
  // The middle column is the geometric mean of the levels (log X); the
  // harmonic is proportional to the level, which log-log interpolation
  // keeps; the middle row takes the geometric mean of the frequency
  // factors (log value, linear Z).
  const double mid = std::sqrt(0.03);
  EXPECT_NEAR(g.xs[1], mid, 1e-15);
  EXPECT_NEAR(g.Value(0, 1), H2(mid, 1e3), 1e-14);
  EXPECT_NEAR(g.Value(1, 1), 0.1 * mid * std::sqrt(1.1 * 1.2), 1e-14);
  EXPECT_NE(doc.TitleText().find(" vs "), std::string::npos) << doc.TitleText();
  EXPECT_NE(doc.axisTitle[0].find("VIN"), std::string::npos) << doc.axisTitle[0];
}

TEST_F(SteppedHarmonicRun, FrequencyOnXPutsTheRmsLevelOnZ) {
  // F on X (bit 0) in dB-free plain volts, the level on Z shown as RMS.
  doc.selection.distortionXFlags = static_cast<std::int32_t>(kDistFrequency | kDistPlain | kDistRms);
  doc.selection.distortionYFlags =
      static_cast<std::int32_t>(kDistHarmonic | kDistVoltage | kDistPlain | kDistPeak);
  doc.selection.secondVariable = 1051;
  ASSERT_EQ(doc.UpdateResults(), 0);
  EXPECT_EQ(doc.xCode, 1050);
  EXPECT_EQ(doc.zCode, 1051);
  EXPECT_EQ(doc.axisTitle[2], "VIN_RMS");
  EXPECT_DOUBLE_EQ(doc.grid.zs.front(), 0.1 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(doc.grid.zs.back(), 0.3 / std::sqrt(2.0));
  EXPECT_NEAR(doc.grid.Value(0, 0), H2(0.1, 1e3), 1e-15);
  EXPECT_NEAR(doc.grid.Value(2, 2), H2(0.3, 2e3), 1e-15);
}

TEST_F(SteppedHarmonicRun, NoMatchingRunsLeaveAnEmptyPlot) {
  analysis.branches.resize(2);  // the second frequency never ran
  analysis.plotRecords[0].firstPoint.resize(2);
  analysis.plotRecords[0].lastPoint.resize(2);
  EXPECT_EQ(doc.UpdateResults(), 0);
  EXPECT_EQ(doc.dataReady, 0);
}

}  // namespace
}  // namespace orvx
