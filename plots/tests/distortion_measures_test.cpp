#include "plots/distortion/distortion_measures.h"

#include <gtest/gtest.h>

#include <cmath>

#include "catalog/analysis_kinds.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

// A stored spectrum of one case: bins at k x 1 kHz.
DistCurvePoints Spectrum(std::vector<double> magnitudes, double f0) {
  DistCurvePoints c;
  for (std::size_t k = 0; k < magnitudes.size(); ++k) c.x.push_back(k * f0);
  c.y = std::move(magnitudes);
  return c;
}

double Eval(const DistMeasureInputs& in, int analysis, const char* name, int* status = nullptr) {
  int n = 1;
  const std::uint32_t code = ParseDistMeasureName(analysis, name, &n);
  double v = -1;
  const int s = EvalDistMeasure(in, code, n, &v);
  if (status) *status = s;
  return v;
}

struct plots_distortion_harmonic_measures : ::testing::Test {
  // Fundamental 2 V, harmonics 0.1 and 0.05 V; the THD curve stores the
  // running THD in percent per harmonic, 5.59 % at harmonic 7.
  DistCurvePoints spectrum = Spectrum({0.01, 2, 0.1, 0.05, 0, 0, 0, 0, 0}, 1e3);
  DistCurvePoints thd = Spectrum({0, 0, 5, 5.59, 5.59, 5.59, 5.59, 5.59, 5.59}, 1e3);
  DistMeasureInputs in;
  void SetUp() override {
    in.analysis = kAnalysisHmDistortion;
    in.harmonicCount = 7;
    in.spectrum = &spectrum;
    in.thd = &thd;
    in.f0 = 1e3;
    in.vin = 0.5;
    in.rl = 8;
    in.rs = 50;
  }
};

TEST_F(plots_distortion_harmonic_measures, THDForms) {
  const int h = kAnalysisHmDistortion;
  EXPECT_DOUBLE_EQ(Eval(in, h, "THDV(%)"), 5.59);
  EXPECT_DOUBLE_EQ(Eval(in, h, "THDV"), 0.0559);
  EXPECT_NEAR(Eval(in, h, "THDV(dB)"), 20 * std::log10(0.0559), 1e-12);
  EXPECT_NEAR(Eval(in, h, "THDP(%)"), 100 * 0.0559 * 0.0559, 1e-15);
  EXPECT_NEAR(Eval(in, h, "THDP"), 0.0559 * 0.0559, 1e-15);
}

TEST_F(plots_distortion_harmonic_measures, LevelsGainAndPower) {
  const int h = kAnalysisHmDistortion;
  EXPECT_DOUBLE_EQ(Eval(in, h, "F"), 1e3);
  EXPECT_DOUBLE_EQ(Eval(in, h, "H2V"), 0.1);
  EXPECT_DOUBLE_EQ(Eval(in, h, "H2_RMSV"), 0.1 / std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(Eval(in, h, "H2P"), 0.01 / 8);
  EXPECT_DOUBLE_EQ(Eval(in, h, "H2V(%)"), 5);
  EXPECT_NEAR(Eval(in, h, "H3V(dB)"), 20 * std::log10(0.05), 1e-12);
  EXPECT_DOUBLE_EQ(Eval(in, h, "GAINV"), 4);
  EXPECT_NEAR(Eval(in, h, "VOUT"), std::sqrt(4 + 0.01 + 0.0025), 1e-15);
  EXPECT_NEAR(Eval(in, h, "POUT_RMS(dBm)"), 10 * std::log10(1000 * (4 + 0.01 + 0.0025) / 2 / 8), 1e-12);
  // The source resistor takes half the source's amplitude.
  EXPECT_DOUBLE_EQ(Eval(in, h, "PIN"), 0.25 * 0.25 / 50);
  // Power gain: the output power over the input power.
  EXPECT_NEAR(Eval(in, h, "GAINP"), (2.0 * 2.0 / 8) / (0.25 * 0.25 / 50), 1e-9);
}

TEST_F(plots_distortion_harmonic_measures, MissingCurvesAndFloors) {
  const int h = kAnalysisHmDistortion;
  int status = 0;
  in.thd = nullptr;
  EXPECT_EQ(Eval(in, h, "THDV", &status), 0);
  EXPECT_EQ(status, 1);
  in.spectrum = nullptr;
  EXPECT_EQ(Eval(in, h, "VOUT", &status), 1);
  EXPECT_EQ(status, 1);
  in.spectrum = &spectrum;
  // Nothing at the 5th harmonic: dB shows the floor.
  EXPECT_EQ(Eval(in, h, "H5V(dB)", &status), 1e-50);
  EXPECT_EQ(status, 0);
  // No input level: the gain is not available instead of a division by zero.
  in.vin = 0;
  EXPECT_EQ(Eval(in, h, "GAINV", &status), 0);
  EXPECT_EQ(status, 1);
  // SINAD and SNR without noise stay finite.
  in.thdn = &thd;
  EXPECT_TRUE(std::isfinite(Eval(in, h, "SNRV", &status)));
  thd.y.assign(thd.y.size(), 0);
  EXPECT_TRUE(std::isfinite(Eval(in, h, "SINADV", &status)));
}

TEST(plots_distortion_measures, InputPowerFromTheInputCurrent) {
  DistCurvePoints current = Spectrum({0, 0.002, 0.0001}, 1e3);
  DistMeasureInputs in;
  in.analysis = kAnalysisHmDistortion;
  in.inputCurrent = &current;
  in.sourceIsNone = true;
  in.f0 = 1e3;
  in.vin = 1;
  EXPECT_DOUBLE_EQ(DistInputPower(in, kDistPin | kDistPeak), 0.002);
  EXPECT_DOUBLE_EQ(DistInputPower(in, kDistPin | kDistRms), 0.001);
  in.vin = 0;
  EXPECT_EQ(DistInputPower(in, kDistPin), 1e-200);
}

TEST(plots_distortion_measures, IntermodulationProducts) {
  // F1 13 kHz, F2 14 kHz on a 1 kHz grid: 2F1-F2 at 12 kHz, 2F2-F1 at 15 kHz.
  std::vector<double> bins(30, 0);
  bins[14] = 1;
  bins[13] = 1;
  bins[12] = 0.01;
  bins[15] = 0.02;
  bins[1] = 0.003;   // F2-F1
  bins[27] = 0.004;  // F1+F2
  DistCurvePoints spectrum = Spectrum(bins, 1e3);
  DistMeasureInputs in;
  in.analysis = kAnalysisImDistortion;
  in.spectrum = &spectrum;
  in.f1 = 13e3;
  in.f2 = 14e3;
  in.rl = 1;
  const int im = kAnalysisImDistortion;
  EXPECT_DOUBLE_EQ(Eval(in, im, "H1V"), 1);
  EXPECT_DOUBLE_EQ(Eval(in, im, "H1V(%)"), 100);
  EXPECT_NEAR(Eval(in, im, "IM3V 2F1-F2/F2"), 0.01, 1e-15);
  EXPECT_NEAR(Eval(in, im, "IM3P 2F2-F1/F2(dB)"), 10 * std::log10(0.0004), 1e-12);
  EXPECT_NEAR(Eval(in, im, "IM2V F1+F2/F2(%)"), 0.4, 1e-12);
  EXPECT_NEAR(Eval(in, im, "IM2V F2-F1/1"), 0.003, 1e-15);
  // With noise in the numerator: 2 N^2 added to the product power.
  in.noiseN = 0.01;
  EXPECT_NEAR(Eval(in, im, "IM3NV 2F1-F2/F2"), std::sqrt(1e-4 + 2e-4), 1e-15);
  in.noiseN = 0;
  // The local oscillator shifts the products: with +FL of 1 kHz, 2F1-F2
  // is read at 13 kHz.
  in.fl = 1e3;
  EXPECT_NEAR(Eval(in, im, "IM3V 2F1-F2+FL/1"), 1, 1e-15);
  // No reference at F2 and not referred to 1: not available.
  int n = 1, status = 0;
  double v = 0;
  status = EvalDistMeasure(in, ParseDistMeasureName(im, "IM3V", &n), n, &v);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(v, 0);
  in.spectrum = nullptr;
  EXPECT_EQ(EvalDistMeasure(in, ParseDistMeasureName(im, "H1V", &n), n, &v), 1);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Two harmonic cases stored in a document: the spectrum curve holds 5
// bins per case, the second case at twice the level.
TEST(plots_distortion_measures, CasesOfADocument) {
  CG2DDoc plot(kAnalysisHmDistortion);
  ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 1), 0);
  plot.recordCount = 1;
  plot.pointStore.columnCount = 3;
  ASSERT_EQ(plot.pointStore.Setup(0, 0, 0), 0);
  PlotWaveform& spectrum = plot.plotRecords[0];
  spectrum.xColumn = 1;
  spectrum.yColumn = 2;
  spectrum.firstPoint = {0, 5};
  spectrum.lastPoint = {4, 9};
  const double bins[] = {0, 1, 0.1, 0.01, 0};
  for (int c = 0; c < 2; ++c)
    for (int k = 0; k < 5; ++k) {
      const double f = k * 1e3, y = (c + 1) * bins[k];
      plot.SetPointValue(nullptr, 1, 5 * c + k, &f);
      plot.SetPointValue(nullptr, 2, 5 * c + k, &y);
    }
  plot.spectrumCurve = 0;
  plot.harmonicCount = 3;
  plot.sourceResistorName = "RS";
  plot.branches.resize(2);
  for (int c = 0; c < 2; ++c) {
    plot.branches[c].steppedValues[50] = 1e3;
    plot.branches[c].steppedValues[51] = 0.1 * (c + 1);
    plot.branches[c].loadResistance = 10;
    plot.branches[c].sourceResistance = 50;
  }
  double v = 0;
  ASSERT_EQ(EvalDistMeasureAt(plot, &v, 1, ParseDistMeasureName(kAnalysisHmDistortion, "H2V", nullptr), 2),
            0);
  EXPECT_DOUBLE_EQ(v, 0.2);
  ASSERT_EQ(EvalDistMeasureAt(plot, &v, 0, ParseDistMeasureName(kAnalysisHmDistortion, "GAINV", nullptr), 1),
            0);
  EXPECT_DOUBLE_EQ(v, 10);
  ASSERT_EQ(EvalDistMeasureAt(plot, &v, 1, ParseDistMeasureName(kAnalysisHmDistortion, "VIN", nullptr), 1),
            0);
  EXPECT_DOUBLE_EQ(v, 0.2);
  ASSERT_EQ(EvalDistMeasureAt(plot, &v, 0, ParseDistMeasureName(kAnalysisHmDistortion, "POUT", nullptr), 1),
            0);
  EXPECT_DOUBLE_EQ(v, (1 + 0.01 + 0.0001) / 10);
  // No THD curve in this run, and no third case.
  EXPECT_EQ(EvalDistMeasureAt(plot, &v, 0, ParseDistMeasureName(kAnalysisHmDistortion, "THDV", nullptr), 1),
            1);
  EXPECT_EQ(EvalDistMeasureAt(plot, &v, 2, ParseDistMeasureName(kAnalysisHmDistortion, "H2V", nullptr), 2),
            1);
}

}  // namespace
}  // namespace orvx
