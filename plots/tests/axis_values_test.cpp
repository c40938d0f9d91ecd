/*
 * Checks how plot values become axis text, cursor slopes and pixel positions, and which points
 * count as past the start of a run. Nearly all tests take a fresh waveform from one helper, change
 * a few fields and call the conversion again. Changes add up within a test, so the order of its
 * lines matters. The expected numbers cover ordinary values as well as zero, NaN, huge values and
 * unknown types. The run start test also goes through the current analysis type, which is shared
 * and is put back to none at the end.
 */
#include "plots/plot2d/axis_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/analysis_type.h"

namespace orvx {
namespace {

// A record whose formats are all "4" (engineering, four decimals) scaled 1.
PlotWaveform Record() {
  // Gives all types and axes the same format, so that a difference in the output comes from the
  // field a test changes and not from default formats.
  PlotWaveform r;
  for (auto& type : r.numberFormats)
    for (ValueFormat& f : type) {
      SetFormatSpec(&f, "4");
      f.scale = 1.0;
    }
  return r;
}

// The buffer is filled beforehand so that a type or axis without a format shows up as "unchanged"
// instead of as an empty or stray text.
std::string Axis(const PlotWaveform& r, int type, int axis, double value, unsigned flags = 0) {
  char out[64] = "unchanged";
  return FormatAxisValue(r, out, sizeof out, type, axis, value, flags);
}

TEST(AxisValueText, LogZeroSentinelsStylesAndTypes) {
  PlotWaveform r = Record();
  // Makes Y logarithmic while X stays linear, so the same value can be tried on both kinds of
  // axis.
  r.axisLinear[1] = 0;
  EXPECT_EQ(Axis(r, 2, 1, 1e-300), "-INF");
  EXPECT_EQ(Axis(r, 2, 1, 1e-50), "-INF");
  // 1e-299 lies between the two sentinels and is still written as a number, so the test is for
  // those particular values and not for a range.
  EXPECT_NE(Axis(r, 2, 1, 1e-299), "-INF");
  EXPECT_NE(Axis(r, 2, 0, 1e-300), "-INF");  // X is linear: the sentinel is a number there

  // Style 3 writes the scaled value without its letter; 0x80 asks for it.
  ValueFormat& f = r.numberFormats[1][0];
  // Row 1 of the formats serves type 2. Scaling from 2e-3 selects milli, so 2.5e-3 is written as
  // 2.5000.
  f.SetScaleFromValue(2e-3);
  EXPECT_EQ(Axis(r, 2, 0, 2.5e-3), "2.5000");
  EXPECT_EQ(Axis(r, 2, 0, 2.5e-3, kAxisStyleWithSuffix), "2.5000m");
  r.scaleUnit[0] = "none";  // scaling off: the plain value
  EXPECT_EQ(Axis(r, 2, 0, 2.5e-3), "2.5000m");

  EXPECT_EQ(Axis(r, 3, 2, 1.0), "unchanged");  // type 3 has no third-axis format
  EXPECT_EQ(Axis(r, 4, 0, 1.0), "unchanged");
  EXPECT_EQ(Axis(r, 2, 3, 1.0), "unchanged");
  // Type 3 does have formats for its first two axes, so only the third is refused above.
  EXPECT_EQ(Axis(r, 3, 1, 1.0), "1.0000");
}

TEST(AxisValueText, DigitalRecordsWriteStatesOrBusValues) {
  PlotWaveform r = Record();
  r.digital = 1;
  char state[16];
  // Asks the digital formatter for the expected letter, so the test doesn't depend on which letter
  // state 1 has.
  FormatDigitalValue(0, state, sizeof state, 1, 0);
  EXPECT_EQ(Axis(r, 2, 1, 1), state);  // a state letter
  r.radix = kRadixHex;
  // With a radix and a bit count the value is written as a bus: 255 in 8 bits is FF.
  r.busBitCount = 8;
  EXPECT_EQ(Axis(r, 2, 1, 255), "FF");
  EXPECT_EQ(Axis(r, 2, 0, 255), "255.0000");  // X is never digital
}

TEST(ComplexValueText, PairPolarAndSmith) {
  PlotWaveform r = Record();
  char out[128];
  // A negative imaginary part brings its own sign, so a plus is written only for the positive one
  // in the next case.
  EXPECT_STREQ(FormatComplexValue(out, sizeof out, 2, r, {1, -2}, false, 0), "1.0000-2.0000i");
  EXPECT_STREQ(FormatComplexValue(out, sizeof out, 2, r, {1, 2}, false, 0), "1.0000+2.0000i");

  r.plotKind = kPlotPolar;
  // Zero has no direction, yet must give the angle 0 and not NaN. The last byte is the degree sign
  // in a single-byte character set.
  EXPECT_STREQ(FormatComplexValue(out, sizeof out, 2, r, {0, 0}, true, 0), "0.0000 0.0000\xB0");
  EXPECT_STREQ(FormatComplexValue(out, sizeof out, 2, r, {0, 2}, true, 0), "2.0000 90.0000\xB0");

  r.plotKind = kPlotSmith;
  r.referenceImpedance = 50;
  // G = 0.5: Z = 50 x 1.5 / 0.5 = 150.
  EXPECT_STREQ(FormatComplexValue(out, sizeof out, 2, r, {0.5, 0}, true, 0), "150.0000+0.0000i");
  // G = 1 (open circuit): the zero denominator becomes 1e-20, a finite value.
  std::string open = FormatComplexValue(out, sizeof out, 2, r, {1, 0}, true, 0);
  EXPECT_EQ(open.find("inf"), std::string::npos) << open;
  EXPECT_NE(open.find("+"), std::string::npos) << open;

  // The full text, 150.0000+0.0000i, has 16 characters. It must be cut to at most five plus the
  // terminator, without which the size check would read past the array.
  char tiny[6];
  FormatComplexValue(tiny, sizeof tiny, 2, r, {0.5, 0}, true, 0);
  EXPECT_LT(std::string(tiny).size(), sizeof tiny);
}

TEST(CursorSlope, UnitsOctavesDecadesAndInfinity) {
  PlotWaveform r = Record();
  r.cursorLeft[0] = 10;
  r.cursorRight[0] = 1000;
  r.cursorLeft[1] = 0;
  r.cursorRight[1] = -40;
  // From 10 to 1000 is two decades, so -40 / 2 = -20. Per unit it is -40 / 990 = -0.0404, and per
  // octave -40 / log2(100) = -6.0206.
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerDecade), "-20.0000 (dB/Dec)");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerUnit), "-0.0404");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerOctave), "-6.0206 (dB/Oct)");
  // An axis measured against itself gives -40 / -40 = 1. The plain ratio is used here in spite of
  // the decade mode, and no dB unit follows.
  EXPECT_EQ(CursorSlopeText(r, 1, 1, kSlopePerDecade), "1.0000");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, 7), "");

  // A zero run would divide by zero in each mode, so INF is written, with the mode's unit kept.
  r.cursorRight[0] = 10;  // both cursors at one abscissa
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerDecade), "INF (dB/Dec)");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerOctave), "INF (dB/Oct)");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerUnit), "INF");
  // Zero has no logarithm, so the decade form gives INF although the cursors are 100 apart.
  r.cursorLeft[0] = 0;  // left cursor at 0
  r.cursorRight[0] = 100;
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerDecade), "INF (dB/Dec)");
  r.cursorLeft[0] = NAN;  // a value that is not a number
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerUnit), "INF");
  EXPECT_EQ(CursorSlopeText(r, 0, 1, kSlopePerDecade), "INF (dB/Dec)");
}

TEST(AxisNumbers, DecadeSpanAndTickBreaks) {
  EXPECT_EQ(DecadeSpan(1000, 0.5), 1000);  // decades 3 and 0
  // Here the result is the plain difference, 10000 - 0.5, unlike the line above, which gives 1000
  // and not 999.5.
  EXPECT_EQ(DecadeSpan(10000, 0.5), 9999.5);
  EXPECT_EQ(DecadeSpan(0.5, 1000), 1000);
  // A zero end has no decade, and the calls must still return finite spans: 5 here and 0 below.
  EXPECT_EQ(DecadeSpan(0, 5), 5);
  EXPECT_EQ(DecadeSpan(0, 0), 0);

  EXPECT_FALSE(TickStepBreak(1, 1, 5, 10));
  EXPECT_TRUE(TickStepBreak(1, 2, 5, 10));
  EXPECT_TRUE(TickStepBreak(1, 1, 9.5, 10));
  EXPECT_FALSE(TickStepBreak(0, 0, 0, 1));  // no division by a zero step
  EXPECT_TRUE(TickStepBreak(0, -1, 0, 1));
}

TEST(AxisPixels, LinearLogAndClamps) {
  PlotWaveform r = Record();
  r.scale[2][0] = 10;
  r.offset[2][0] = 5;
  // 1.25 x 10 + 5 = 17.5 goes to 18, and below -12.5 + 5 = -7.5 goes to -8.
  EXPECT_EQ(ScaleToAxis(r, 2, 0, 1.25), 18);  // 17.5 rounds away from zero
  EXPECT_EQ(ScaleToAxis(r, 2, 0, -1.25), -8);
  EXPECT_EQ(ScaleToAxis(r, 2, 0, 1e300), kAxisPixelMax);
  EXPECT_EQ(ScaleToAxis(r, 2, 0, -1e300), kAxisPixelMin);
  // Converting NaN to an integer is undefined in C++, so it has to be caught and given a fixed end
  // of the range.
  EXPECT_EQ(ScaleToAxis(r, 2, 0, NAN), kAxisPixelMin);
  EXPECT_EQ(ValueToPixel(r, 2, 0, 1e300), 2147483647);
  EXPECT_EQ(ScaleToAxis(r, 16, 0, 1), 0);  // no such panel

  r.axisLinear[0] = 0;
  // log10(100) x 10 + 5 = 25. The next line shows that the sign is dropped before the logarithm.
  EXPECT_DOUBLE_EQ(ScaleToAxisReal(r, 2, 0, 100), 25);
  EXPECT_DOUBLE_EQ(ScaleToAxisReal(r, 2, 0, -100), 25);
  EXPECT_DOUBLE_EQ(ScaleToAxisReal(r, 2, 0, 0), 5);         // zero: the offset
  EXPECT_DOUBLE_EQ(ScaleToAxisReal(r, 2, 0, 1e-80), -495);  // below 1e-50: -50 decades

  r.rowTop[1] = 100;
  r.rowBottom[1] = 120;
  // The fraction counts upwards from the row's top value: 100 - 0.25 x 20 = 95. That is why a
  // hugely negative fraction ends at the largest pixel.
  EXPECT_EQ(RowFractionToPixel(r, 1, 0.25), 95);
  EXPECT_EQ(RowFractionToPixel(r, 1, -1e300), 2147483647);
  // The smallest int is written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(RowFractionToPixel(r, 1, 1e300), -2147483647 - 1);
}

TEST(AxisPixels, DigitalStatesAndBuses) {
  PlotWaveform r = Record();
  r.scale[0][1] = 1;
  r.digital = 1;
  EXPECT_EQ(PlotMapValue(r, nullptr, 0, 1, 600), kDigitalUnknownLevel);
  // States are cut to whole numbers, not rounded; negative values and NaN give the unknown level.
  EXPECT_EQ(PlotMapValue(r, nullptr, 0, 1, 3.7), 3);
  EXPECT_EQ(PlotMapValue(r, nullptr, 0, 1, -1), kDigitalUnknownLevel);
  EXPECT_EQ(PlotMapValue(r, nullptr, 0, 1, NAN), kDigitalUnknownLevel);
  EXPECT_EQ(PlotMapValue(r, nullptr, 0, 0, 600), 0);  // X maps as usual (scale 0)

  ASSERT_EQ(r.AllocBranches(2), 0);
  // Gives branch 1 a radix, which makes it a bus. The context's caseIndex selects the branch, so
  // 600 is now a value and not an unknown state.
  r.branches[1].displayFlags = kRadixBinary;
  CThread context;
  context.caseIndex = 1;
  EXPECT_EQ(PlotMapValue(r, &context, 0, 1, 600), 600);
  // 5e9 is limited to the largest unsigned 32-bit number, which reads as -1 in an int. Negative
  // values are limited to 0.
  EXPECT_EQ(PlotMapValue(r, &context, 0, 1, 5e9), -1);  // 4294967295 as a 32-bit pattern
  EXPECT_EQ(PlotMapValue(r, &context, 0, 1, -3), 0);
  context.caseIndex = 7;  // no such branch: not a bus
  EXPECT_EQ(PlotMapValue(r, &context, 0, 1, 600), kDigitalUnknownLevel);
}

TEST(AxisLabels, TitlesLabelsScalesAndLimitNames) {
  PlotWaveform r = Record();
  r.expressionText[0] = "T";
  r.expressionText[1] = "v(1)";
  EXPECT_EQ(TitleText(r), "v(1) vs. T");
  SetAxisLabel(r, 1);
  EXPECT_EQ(r.label[1], "v(1)");
  r.unitText[1] = "V";
  SetAxisLabel(r, 1);
  EXPECT_EQ(r.label[1], "v(1) (V)");

  std::vector<PlotWaveform> records(4);
  records[1].plotNumber = 2;
  records[2].showScale = 0;
  // Records 0 and 1 count and hidden record 2 does not; the other plot number of record 1 makes no
  // difference. An index past the end gives 0.
  EXPECT_EQ(CountShownScalesBefore(records, 3), 2);
  EXPECT_EQ(CountShownScalesBefore(records, 1), 1);
  EXPECT_EQ(CountShownScalesBefore(records, 9), 0);

  // 119 is 17 times the character width 7, and 14 is twice that width.
  EXPECT_EQ(DigitsWidth(7, false, r, 0), 119);
  EXPECT_EQ(DigitsWidth(7, true, r, 0), 14);
  r.digital = 1;
  EXPECT_EQ(DigitsWidth(7, false, r, 1), 14);

  struct Names {
    int type;
    const char* low;
    const char* high;
  };
  const Names names[] = {{0, "TSTART", "TMAX"}, {1, "FMIN", "FMAX"},   {2, "DCMIN", "DCMAX"},
                         {3, "TSTART", "TMAX"}, {4, "TSTART", "TMAX"}, {5, "FMIN", "FMAX"},
                         {6, "keep", "keep"},   {-1, "keep", "keep"}};
  for (const Names& n : names) {
    // Set again for each type, so that types 6 and -1 prove that an unknown type leaves both
    // pointers alone.
    const char* low = "keep";
    const char* high = "keep";
    GetAnalysisLimitNames(n.type, &low, &high);
    EXPECT_STREQ(low, n.low) << n.type;
    EXPECT_STREQ(high, n.high) << n.type;
  }
}

TEST(RunStart, PointsBeforeTstartAreNotShown) {
  CThread context;
  context.startTime = 1e-3;
  struct Case {
    int analysis;
    double time;
    bool past;
  };
  // 0.99995 ms counts as the start of 1 ms, so a step that falls short by a rounding error is
  // still shown. Type 1 ignores the start time, and so does a state without analysis.
  const Case cases[] = {{0, 0.5e-3, false}, {0, 0.99995e-3, true}, {0, 2e-3, true},
                        {3, 0.5e-3, false}, {1, 0.5e-3, true},     {kAnalysisKindNone, 0, true}};
  for (const Case& c : cases) {
    SetCurrentAnalysisType(c.analysis);
    context.time = c.time;
    EXPECT_EQ(context.IsAtOrPastStart(), c.past) << c.analysis << " " << c.time;
  }
  context.startTime = 0;
  SetCurrentAnalysisType(kAnalysisTransient);
  EXPECT_TRUE(context.IsAtOrPastStart());
  // Puts the shared analysis type back to none for the tests that run after this one.
  SetCurrentAnalysisType(kAnalysisKindNone);
}

}  // namespace
}  // namespace orvx
