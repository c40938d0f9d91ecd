/*
 * Checks what the filter designer hands to its analyses: plot ranges, plotted rows, the
 * requirement mask and the description text. The tests fill in the fields of a TestFilter directly
 * and call its builders, so no design has to run first. The mode stored for a filter type selects
 * between a design by band edges (1) and one by order or Q (2), which can change both the plot
 * range and the mask.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/tests/filter_test_util.h"

namespace orvx {
namespace {

using testing::TestFilter;

TEST(FilterAnalysisSetup, PlotRangeFollowsTypeAndQ) {
  // With a design frequency of 1000 Hz, low-pass and high-pass plots span a tenth of it to 100
  // times it, and the delay a hundredth to twice it. Q = 10 narrows the band plots to 0.8 and 1.2
  // times it.
  struct Case {
    int type, mode;
    double q, fmax, fmin;
  };
  // Q = 1: x = (sqrt(5) - 1)/2 kHz = 618 Hz; 2(x + 1000) = 3236 rounds up to
  // 4000 and x/2 = 309 down to 300.
  const Case cases[] = {
      {kLowPass, 2, 0, 100e3, 100},  {kHighPass, 2, 0, 100e3, 100}, {kDelay, 2, 0, 2e3, 10},
      {kBandPass, 2, 10, 1200, 800}, {kNotch, 2, 10, 1200, 800},    {kBandPass, 2, 1, 4000, 300},
  };
  for (const Case& c : cases) {
    TestFilter f;
    f.designFrequency = 1000;
    f.spec.filterType = c.type;
    f.spec.mode[c.type] = c.mode;
    f.spec.bnQ = c.q;
    double fmax = 0, fmin = 0;
    EXPECT_DOUBLE_EQ(f.GetPlotRange(&fmax, &fmin), c.fmax) << c.type << " " << c.q;
    EXPECT_DOUBLE_EQ(fmax, c.fmax);
    EXPECT_NEAR(fmin, c.fmin, 1e-9) << c.type << " " << c.q;
  }
  // By specification a band of half-width 2 kHz around 1 kHz starts at 0.001 Hz.
  TestFilter f;
  f.spec.filterType = kBandPass;
  f.spec.mode[kBandPass] = 1;
  f.spec.bnQ = 10;
  f.spec.bandPass.center = 1000;
  f.spec.bandPass.stopWidth = 2000;
  double fmin = 0;
  // The upper limit is also the return value, so fmax may be null. It is 1000 + 2000 = 3000; 1000
  // - 2000 would be negative, which a logarithmic frequency axis cannot show.
  EXPECT_DOUBLE_EQ(f.GetPlotRange(nullptr, &fmin), 3000);
  EXPECT_DOUBLE_EQ(fmin, 0.001);
}

TEST(FilterAnalysisSetup, AcRowsAndTheirGroups) {
  // Joins the rows into one string, so a single comparison also checks their number and order.
  auto rows = [](int active, int poly, int phase, int delay, int separate) {
    TestFilter f;
    f.active = active;
    f.designFrequency = 1000;
    f.spec.filterType = kLowPass;
    f.options.plotGain = 1;
    f.options.savePolynomialText = poly;
    f.options.plotPhase = phase;
    f.options.plotGroupDelay = delay;
    f.options.separatePlots = separate;
    std::string out;
    for (const auto& r : f.AcPlotRows())
      out += r.x + "|" + r.y + "|" + r.xRange + "|" + std::to_string(r.group) + ";";
    return out;
  };
  // With separate plots the last curve moves to group 2: the phase here, the group delay in the
  // next call, where the phase stays with the gain.
  EXPECT_EQ(rows(1, 1, 1, 0, 1),
            "f|DB(V(OUT))|100000,100|1;f|DB(LP)|100000,100|1;f|PH(V(OUT))|100000,100|2;");
  EXPECT_EQ(rows(1, 0, 1, 1, 1),
            "f|DB(V(OUT))|100000,100|1;f|PH(V(OUT))|100000,100|1;f|GD(V(OUT))|100000,100|2;");
  // A passive ladder between equal terminations passes half the source voltage, so its curves plot
  // 2*V(OUT). Without separate plots they share group 1.
  EXPECT_EQ(rows(0, 1, 1, 1, 0),
            "f|DB(2*V(OUT))|100000,100|1;f|DB(LP)|100000,100|1;f|PH(2*V(OUT))|100000,100|1;"
            "f|GD(2*V(OUT))|100000,100|1;");
}

TEST(FilterAnalysisSetup, RangeTextsOfBothAnalyses) {
  TestFilter f;
  f.designFrequency = 1234.5;
  f.spec.filterType = kLowPass;
  f.options.dataPoints = 500;
  EXPECT_EQ(f.AcRangeText(), "123450,123.45");
  EXPECT_EQ(f.AcPointsText(), "500");
  // Ten periods, 10/1234.5 s, written with six significant digits; the step is a thousandth of
  // that.
  EXPECT_EQ(f.TransientRangeText(), "0.00810045");
  EXPECT_EQ(f.TransientStepText(), "8.10045e-06");
  const auto rows = f.TransientPlotRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].y, "V(IN)");
  EXPECT_EQ(rows[1].y, "V(OUT)");
  EXPECT_EQ(rows[1].x, "T");
}

TEST(FilterAnalysisSetup, LowPassMaskFromTheSpecification) {
  TestFilter f;
  f.spec.filterType = kLowPass;
  f.spec.mode[kLowPass] = 1;
  f.spec.response = kChebyshev;
  f.order = 3;  // odd: the ripple lies below the gain
  f.spec.linearGain = 10;
  f.spec.lowPass = {20, 1, 1000, 40, 3000};
  const auto p = f.SpecificationMask();
  // Must stop the test on a mismatch, since the loop below indexes nine points.
  ASSERT_EQ(p.size(), 9u);
  // The outline closes on its first point. The stop band begins at 3000 Hz and 20 - 40 = -20 dB,
  // the ripple floor lies at 20 - 1 = 19 dB up to 1000 Hz. Where a word is nonzero, the coordinate
  // beside it is 0.
  const double expect[9][4] = {{0, 20, 0, 0},    {3000, 20, 0, 0}, {3000, -20, 0, 0},
                               {0, -20, 2, 0},   {0, 0, 2, 1},     {1000, 0, 0, 1},
                               {1000, 19, 0, 0}, {0, 19, 1, 0},    {0, 20, 0, 0}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_NEAR(p[i].x, expect[i][0], 1e-9) << i;
    EXPECT_NEAR(p[i].y, expect[i][1], 1e-9) << i;
    EXPECT_EQ(p[i].xWord, expect[i][2]) << i;
    EXPECT_EQ(p[i].yWord, expect[i][3]) << i;
  }
  f.spec.filterType = kNotch;
  f.spec.mode[kNotch] = 1;
  EXPECT_EQ(f.SpecificationMask().size(), 13u);
  f.spec.mode[kNotch] = 2;
  EXPECT_TRUE(f.SpecificationMask().empty());
}

TEST(FilterAnalysisSetup, DescriptionNamesWhatWasDesigned) {
  TestFilter f;
  f.spec.filterType = kLowPass;
  f.spec.mode[kLowPass] = 2;
  f.spec.response = kButterworth;
  f.spec.lhGain = 0;
  f.spec.lhCutoff = 1000;
  // Not what a Butterworth description prints: its ripple is the half-power drop, 10 log10(2) =
  // 3.0103 dB. The Chebyshev text below shows this 1.
  f.spec.lhRipple = 1;
  f.spec.lhOrder = 4;
  f.spec.impedanceScale = 1;
  std::strcpy(f.spec.typeLabel, "Low Pass");
  std::strcpy(f.spec.responseLabel, "Butterworth");
  std::strcpy(f.spec.opampModel, "$IDEAL");
  EXPECT_EQ(f.BuildDescription(),
            "Low Pass Butterworth Sallen-Key\r\n"
            "Gain=0dB Cutoff Frequency=1000Hz Ripple=3.0103dB Order=4\r\n"
            "Impedance Scale Factor=1, and OPAMP model=$IDEAL");
  // A passive design names its ladder form in place of the section topology and drops the op-amp
  // model.
  f.active = 0;
  f.spec.ladderForm = 1;
  f.spec.response = kChebyshev;
  std::strcpy(f.spec.responseLabel, "Chebyshev");
  EXPECT_EQ(f.BuildDescription(),
            "Low Pass Chebyshev Dual\r\nGain=0dB Cutoff Frequency=1000Hz Ripple=1dB Order=4\r\n"
            "Impedance Scale Factor=1");
}

}  // namespace
}  // namespace orvx
