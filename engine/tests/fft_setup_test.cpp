/*
 * Checks how the texts of an FFT settings page become numbers and how those numbers define the
 * sample grid. FFTParameters holds the texts as typed, EvaluateFFTParameters turns them into an
 * FFTSetup and may rewrite a text it had to correct, and FFTSetup derives the steps and the line
 * of the fundamental. A result of 0 means accepted for the evaluating and checking functions,
 * while GridSteps returns 1 when it produced a grid.
 */
#include "engine/fourier/fft_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "core/commands/command_ids.h"

namespace orvx::testing {
namespace {

// Reset comes first because it fills in the default texts; the four texts given here would
// otherwise be overwritten.
FFTParameters Parameters(const char* start, const char* end, const char* points, const char* harmonics) {
  FFTParameters p(kFftParametersPlot);
  p.Reset();
  p.lowerLimit = start;
  p.upperLimit = end;
  p.numberOfPoints = points;
  p.autoScaleHarmonics = harmonics;
  return p;
}

TEST(FFTSetup, ClampPointCount) {
  // The range is 8 to 1048576. A 9 stays 9: clamping does not round to a power of two, which
  // CheckFFTPointCount tests separately.
  const struct {
    int in, out;
  } cases[] = {{5, 8}, {9, 9}, {-3, 8}, {3000000, 1048576}, {1024, 1024}};
  for (const auto& c : cases) {
    FFTSetup s;
    s.points = c.in;
    EXPECT_EQ(s.ClampPointCount(), c.out) << c.in;
    EXPECT_EQ(s.points, c.out);
  }
}

TEST(FFTSetup, GridStepsPerAnalysis) {
  FFTSetup s;
  s.points = 1024;
  s.range = 1e6;
  s.analysis = kFourierAc;
  double dt = -1, df = -1;
  ASSERT_EQ(s.GridSteps(0, &dt, &df), 1);
  // For AC the range is a frequency span: df = 1e6 / 1024 = 976.5625 and dt = 1 / 1e6. For
  // harmonic distortion below it is a time, so dt = range / points, and df is the frequency passed
  // in.
  EXPECT_DOUBLE_EQ(df, 976.5625);
  EXPECT_DOUBLE_EQ(dt, 1e-6);
  s.analysis = kFourierHarmonicDistortion;
  s.range = 1e-3;
  ASSERT_EQ(s.GridSteps(2e3, &dt, &df), 1);
  EXPECT_DOUBLE_EQ(dt, 1e-3 / 1024);
  EXPECT_DOUBLE_EQ(df, 2e3);
  s.analysis = kFourierDc;  // no grid: both left as they were
  dt = df = -1;
  EXPECT_EQ(s.GridSteps(0, &dt, &df), 0);
  EXPECT_EQ(dt, -1);
  EXPECT_EQ(df, -1);
}

TEST(FFTSetup, FundamentalIndex) {
  FFTSetup s;
  s.points = 1024;
  s.range = 10e-3;
  s.analysis = kFourierTransient;
  const struct {
    double f;
    int line;
  } cases[] = {{1e3, 10}, {1.00005e3, 10}, {1.0002e3, 1}, {0, 1}, {-5, 1}, {1e9, 1}, {100, 1}, {3e3, 30}};
  for (const auto& c : cases) EXPECT_EQ(s.FundamentalIndex(&c.f), c.line) << c.f;
  s.analysis = kFourierHarmonicDistortion;
  const double f = 3e3;
  EXPECT_EQ(s.FundamentalIndex(&f), 1);
  s.analysis = kFourierAc;
  s.range = 1024e3;  // lines 1 kHz apart
  EXPECT_EQ(s.FundamentalIndex(&f), 3);
}

TEST(FFTParameters, EvaluateHarmonicsRoundHalfAwayAndFallBack) {
  // 2.5 rounds up to 3 and the text stays. -2.5 and 0.4 round to values below 1, so the harmonic
  // count becomes 1 and the text is rewritten to "10".
  const struct {
    const char* text;
    int value;
    const char* after;
  } cases[] = {{"2.5", 3, "2.5"}, {"-2.5", 1, "10"}, {"0.4", 1, "10"}, {"7", 7, "7"}};
  for (const auto& c : cases) {
    FFTParameters p = Parameters("0", "1e-3", "1024", c.text);
    FFTSetup s;
    EXPECT_EQ(EvaluateFFTParameters(p, s, {}, 0, 0), 0) << c.text;
    EXPECT_EQ(s.harmonics, c.value) << c.text;
    EXPECT_EQ(p.autoScaleHarmonics, c.after);
    EXPECT_EQ(s.points, 1024);
    EXPECT_DOUBLE_EQ(s.range, 1e-3);
    EXPECT_EQ(s.method, kFourierMethodFft);
  }
}

TEST(FFTParameters, EvaluateRangesAndStart) {
  FFTParameters p = Parameters("2e-3", "1e-3", "1024", "10");
  FFTSetup s;
  // With the fourth argument 0 the message number itself comes back; with 1 the error is reported
  // and the result is 15055.
  EXPECT_EQ(EvaluateFFTParameters(p, s, {}, 0, 0), kMsgFftTimeRange);
  EXPECT_EQ(EvaluateFFTParameters(p, s, {}, 1, 0), 15055);  // reported
  // AC-like runs start at 0; an empty span is an error only when the plot
  // has whole-waveform functions.
  FFTEvaluationFacts ac;
  ac.analysis = kFourierAc;
  p.upperLimit = "0";
  EXPECT_EQ(EvaluateFFTParameters(p, s, ac, 0, 0), 0);
  ac.usesWaveformFunctions = 1;
  EXPECT_EQ(EvaluateFFTParameters(p, s, ac, 0, 0), kMsgFftFrequencyRange);
  // A start before the run's own start is clamped to it.
  FFTEvaluationFacts tran;
  tran.runStart = 0.5e-3;
  p = Parameters("0.1e-3", "2e-3", "4096", "10");
  ASSERT_EQ(EvaluateFFTParameters(p, s, tran, 0, 1), 0);
  EXPECT_EQ(p.lowerLimit, "TSTART");
  // The start 0.1 ms lies before the run's 0.5 ms, so the start moves there and the span is 2 -
  // 0.5 = 1.5 ms.
  EXPECT_DOUBLE_EQ(s.start, 0.5e-3);
  EXPECT_DOUBLE_EQ(s.range, 1.5e-3);
  // A text that does not evaluate.
  p = Parameters("0", "1e-3", "", "10");
  EXPECT_EQ(EvaluateFFTParameters(p, s, {}, 0, 0), 15055);
}

TEST(FFTParameters, FftWindowKindEvaluatesDisplaySettings) {
  FFTParameters p = Parameters("0", "1e-3", "1024", "10");
  p.value = kFftParametersFftWindow;
  p.baseLine = "-120";
  p.pointsMode = kFourierMethodDirect;
  p.plotNegativeFrequencies = 1;
  p.includeDcHarmonic = 1;
  FFTSetup s;
  ASSERT_EQ(EvaluateFFTParameters(p, s, {}, 0, 0), 0);
  EXPECT_DOUBLE_EQ(s.baseLine, -120);
  // Twice the base line: 2 * -120 = -240.
  EXPECT_DOUBLE_EQ(s.phaseLimit, -240);
  EXPECT_EQ(s.method, kFourierMethodDirect);
  EXPECT_EQ(s.negativeFrequencies, 1);
  EXPECT_EQ(s.includeDc, 1);
}

TEST(FFTParameters, CheckPointCount) {
  // Accepted are powers of two from 8 to 1048576. "1e30" fits no int, so it must be refused before
  // any conversion to one.
  const struct {
    const char* text;
    int result;
  } cases[] = {{"1000", 15055}, {"4", 15055}, {"2097152", 15055}, {"1024", 0},
               {"8", 0},        {"1048576", 0}, {"1e30", 15055},  {"-8", 15055}};
  for (const auto& c : cases) {
    FFTParameters p = Parameters("0", "1", c.text, "10");
    int page = 0, command = 0;
    EXPECT_EQ(CheckFFTPointCount(p, nullptr), c.result) << c.text;
    // A refusal also asks for the settings sheet to open at the FFT page; the request is read back
    // here.
    if (c.result) {
      LastPlotSheetRequest(&page, &command);
      EXPECT_EQ(page, kPlotSheetFftPage);
      EXPECT_EQ(command, kCmdProperty);
    }
  }
}

TEST(FFTParameters, DefaultsPerKindAndAnalysis) {
  FFTParameters plot(kFftParametersPlot), window(kFftParametersFftWindow);
  plot.Reset();
  window.Reset();
  window.baseLine = "-100";
  FFTParameters p(kFftParametersPlot);
  SetFFTDefaults(p, kFftParametersPlot, kFourierHarmonicDistortion, plot, window);
  EXPECT_EQ(p.numberOfPoints, "16384");
  EXPECT_EQ(p.upperLimit, "TMAX");
  EXPECT_EQ(p.lowerLimit, "TSTART");
  SetFFTDefaults(p, kFftParametersPlot, kFourierAc, plot, window);
  EXPECT_EQ(p.numberOfPoints, "8192");
  EXPECT_EQ(p.upperLimit, "FMAX");
  EXPECT_EQ(p.lowerLimit, "0");
  SetFFTDefaults(p, kFftParametersFftWindow, kFourierAc, plot, window);
  EXPECT_EQ(p.baseLine, "-100");
  EXPECT_EQ(p.upperLimit, "TMAX");
  p.upperLimit = "kept";
  // A DC analysis leaves the texts alone, which the marker "kept" shows.
  SetFFTDefaults(p, kFftParametersPlot, kFourierDc, plot, window);
  EXPECT_EQ(p.upperLimit, "kept");
  p.numberOfPoints.clear();
  p.FillMissing();
  EXPECT_EQ(p.numberOfPoints, "8192");
}

}  // namespace
}  // namespace orvx::testing
