/*
 * Checks the arithmetic between curve values and screen pixels, and the changes of axis range that
 * feed it. The tests set a panel rectangle and a range on a curve, let SetCurveMapping derive
 * scale, offset and digital rows from them, and then convert in both directions. The mapping is
 * stored in the curve, so it has to be computed again after a change of range or rectangle. The
 * later tests cover unit texts, grid divisions and the setting, ordering, panning and dragging of
 * ranges, none of which needs a mapping first.
 */
#include "plots/plot2d/plot_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/analysis/documents/plot_mapping.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

// A panel other than 0, so that a result stored under the wrong panel index would show up.
constexpr int kPanel = 1;

// Pixel rows grow downwards, so top is the smaller number. This sets only the rectangle and leaves
// the mapping as it was.
void SetRect(PlotWaveform& c, int left, int top, int right, int bottom) {
  c.panelRects[kPanel][0] = left;
  c.panelRects[kPanel][1] = top;
  c.panelRects[kPanel][2] = right;
  c.panelRects[kPanel][3] = bottom;
}

// Takes the ends as given, even equal, reversed or not positive, because the tests need such
// ranges to reach the mapping.
void SetRange(PlotWaveform& c, int axis, double low, double high, bool linear = true) {
  c.rangeLow[axis] = low;
  c.rangeHigh[axis] = high;
  c.axisLinear[axis] = linear ? 1 : 0;
}

// Maps a lone curve in the rectangle (100, 50) - (500, 350).
void Map(PlotWaveform& c) {
  SetRect(c, 100, 50, 500, 350);
  // The function takes all curves and an index, since digital rows depend on the neighbours. A
  // lone curve is passed as a span of one.
  SetCurveMapping(std::span<PlotWaveform>(&c, 1), 0, kPanel, 16);
}

TEST(PlotCoordinatesTest, LinearAxesMapTheRectangleAndRoundTrip) {
  PlotWaveform c;
  SetRange(c, 0, 0, 10);
  SetRange(c, 1, -1, 1);
  Map(c);
  EXPECT_EQ(c.plotSize[kPanel][0], 400);
  EXPECT_EQ(c.plotSize[kPanel][1], 300);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 0), 100);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 10), 500);
  // 400 pixels over 10 units are 40 a unit, so 2.5 lies 100 pixels right of the left edge at 100.
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 2.5), 200);
  EXPECT_EQ(ValueToPixel(c, kPanel, 1, 1), 50);  // high at the top
  EXPECT_EQ(ValueToPixel(c, kPanel, 1, -1), 350);
  EXPECT_DOUBLE_EQ(c.span[0], 10);
  // The trip starts from whole pixels, both edges included, since rounding a value to a pixel
  // loses its fraction.
  for (const int px : {100, 123, 500})
    EXPECT_EQ(ValueToPixel(c, kPanel, 0, PixelToValue(c, kPanel, 0, px)), px);
  EXPECT_DOUBLE_EQ(PixelToValue(c, kPanel, 1, 200), 0);

  // A reversed axis puts low on the right.
  SetRange(c, 0, 10, 0);
  Map(c);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 10), 100);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 0), 500);
}

TEST(PlotCoordinatesTest, DegenerateRangesAndRectanglesStayFinite) {
  PlotWaveform c;
  SetRange(c, 0, 3, 3);  // equal ends map as 0..1
  SetRange(c, 1, 0, 1);
  Map(c);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 0), 100);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 1), 500);
  EXPECT_DOUBLE_EQ(c.span[0], 1);

  // An empty rectangle counts its extent as one pixel.
  SetRect(c, 200, 80, 200, 80);
  // Called directly, because Map would put the rectangle back to its usual size. One pixel over a
  // span of 1 gives a scale of 1, negative for Y because its values grow upwards.
  SetCurveMapping(std::span<PlotWaveform>(&c, 1), 0, kPanel, 16);
  EXPECT_DOUBLE_EQ(c.scale[kPanel][0], 1);
  EXPECT_DOUBLE_EQ(c.scale[kPanel][1], -1);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 1), 200);
  EXPECT_TRUE(std::isfinite(PixelToValue(c, kPanel, 0, 7)));

  // Infinite spans give no mapping rather than NaN pixels; the inverse is 0.
  SetRange(c, 0, -1e308, 1e308);
  Map(c);
  EXPECT_DOUBLE_EQ(c.scale[kPanel][0], 0);
  EXPECT_DOUBLE_EQ(PixelToValue(c, kPanel, 0, 300), 0);
}

TEST(PlotCoordinatesTest, LogarithmicAxesReplaceBadEnds) {
  PlotWaveform c;
  SetRange(c, 1, 0, 1);
  struct Case {
    double low, high, valueAtLeft, valueAtRight;
  };
  const Case cases[] = {
      {1, 1000, 1, 1000},
      {0, 10, 1e-4, 10},                  // low 0 becomes high x 1e-5: five decades
      {-5, 0, 1e-9, 1e-4},                // both ends not positive
      {10, 10, 10, std::pow(10.0, 1.1)},  // equal ends: a tenth of a decade
  };
  // Each case checks that the replaced ends land exactly on the edges of the rectangle.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.low);
    SetRange(c, 0, k.low, k.high, false);
    Map(c);
    EXPECT_EQ(ValueToPixel(c, kPanel, 0, k.valueAtLeft), 100);
    EXPECT_EQ(ValueToPixel(c, kPanel, 0, k.valueAtRight), 500);
    EXPECT_NEAR(PixelToValue(c, kPanel, 0, 100), k.valueAtLeft, k.valueAtLeft * 1e-12);
  }
  SetRange(c, 0, 1, 1000, false);
  Map(c);
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 10), 233);                           // 133.33 pixels a decade
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 0), ValueToPixel(c, kPanel, 0, 1));  // 0 maps to the offset
  // Very small values share one floor, so both land on the same pixel.
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 1e-300), ValueToPixel(c, kPanel, 0, 1e-50));
  // The result is not clipped to the rectangle: 100 + 300 x 133.33 = 40100.
  EXPECT_EQ(ValueToPixel(c, kPanel, 0, 1e300), 40100);  // 300 decades
  // Pixel 233 was rounded down from 233.33, so the way back gives about 9.94, hence the wide
  // tolerance.
  EXPECT_NEAR(PixelToValue(c, kPanel, 0, 233), 10, 0.2);
}

// Two digital curves and an analog one in a plot 30 lines of 16 pixels high,
// and a digital curve of another plot between them.
TEST(PlotCoordinatesTest, DigitalCurvesGetBandsFromTheTop) {
  std::vector<PlotWaveform> curves(4);
  for (PlotWaveform& c : curves) {
    SetRect(c, 0, 0, 400, 480);
    SetRange(c, 0, 0, 1);
    SetRange(c, 1, 0, 20);
  }
  curves[0].digital = 1;
  curves[2].digital = 1;
  curves[1].digital = 1;
  curves[1].plotGroup = 2;  // another plot's digital curve takes no band here
  // Every call gets the whole list, because a curve's band depends on the digital curves before it
  // in the same plot. Curve 2 is the second one there, so its rows lie 48 pixels below those of
  // curve 0.
  for (int i = 0; i < 4; ++i) SetCurveMapping(curves, i, kPanel, 16);
  // Ten bands of 48 pixels: the first curve's "0" level 9/10 up, one pixel higher.
  EXPECT_EQ(curves[0].rowBottom[kPanel], 47);
  EXPECT_EQ(curves[0].rowTop[kPanel], 23);
  EXPECT_EQ(curves[2].rowBottom[kPanel], 95);
  EXPECT_EQ(curves[2].rowTop[kPanel], 71);
  EXPECT_EQ(curves[1].rowBottom[kPanel], 47);  // the top band of its own plot
  EXPECT_EQ(curves[3].rowBottom[kPanel], 0);   // analog curves get no rows

  // There are at least ten bands, or one for each curve if there are more, unless a tenth of the
  // height is less than a text line. Then the lines that fit decide: 100 / 16 gives 6. A line
  // height of 0 leaves the ten.
  EXPECT_EQ(DigitalBandCount(2, 480, 16), 10);
  EXPECT_EQ(DigitalBandCount(2, 100, 16), 6);  // a tenth of the plot is below one line
  EXPECT_EQ(DigitalBandCount(12, 480, 16), 12);
  EXPECT_EQ(DigitalBandCount(1, 100, 0), 10);

  const PlotWaveform& d = curves[0];
  // The last argument of the conversion is another value of the curve. Unknown and floating have
  // no level of their own and take its level, while zero, rising and one ignore it.
  const double zero = 8, rising = 9, one = 11, unknown = 12, floating = 0;
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, zero, one), 47);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, rising, one), 47);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, one, zero), 23);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, unknown, zero), 47);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, floating, zero), 47);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, 0, unknown, one), 23);
  EXPECT_EQ(DigitalValueToPixel(d, kPanel, kRadixMask, zero, zero), 35);  // multi-bit: the middle

  // Fractions run from 0 at the upper row to -1 at the lower one, so pixel 35, halfway between 23
  // and 47, is -0.5. A curve without rows has no height to divide by and gives 0.
  EXPECT_DOUBLE_EQ(DigitalPixelToFraction(d, kPanel, 23), 0);
  EXPECT_DOUBLE_EQ(DigitalPixelToFraction(d, kPanel, 47), -1);
  EXPECT_EQ(RowFractionToPixel(d, kPanel, DigitalPixelToFraction(d, kPanel, 35)), 35);
  EXPECT_DOUBLE_EQ(DigitalPixelToFraction(curves[3], kPanel, 10), 0);  // no rows
}

// The factor turns a value into the number shown, so with MEG 2e6 is shown as 2. MEG is recognised
// in any case, but a lone M means milli, just like m.
TEST(PlotCoordinatesTest, ScaleUnitLettersAndFactors) {
  struct Case {
    const char* text;
    char letter;
    double factor;
  };
  const Case cases[] = {{"MEG", 'M', 1e-6}, {"meg", 'M', 1e-6}, {"Meg", 'M', 1e-6},
                        {"m", 'm', 1e3},    {"M", 'm', 1e3},    {"K", 'K', 1e-3},
                        {"k", 'k', 1e-3},   {"u", 'u', 1e6},    {"n", 'n', 1e9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    char letter = 0;
    double factor = 0;
    EXPECT_EQ(ParseScaleUnit(k.text, &letter, &factor), 1);
    EXPECT_EQ(letter, k.letter);
    EXPECT_NEAR(factor, k.factor, k.factor * 1e-12);
  }
  for (const char* text : {"Auto", "AUTO", "none", "None"}) {
    // These start values are no possible results, so they reveal any write to the outputs when no
    // unit is set.
    char letter = '?';
    double factor = 7;
    EXPECT_EQ(ParseScaleUnit(text, &letter, &factor), 0) << text;
    EXPECT_EQ(letter, '?');
    EXPECT_EQ(factor, 7);
  }
}

TEST(PlotCoordinatesTest, ScaleUnitTextSetsAllThreeFormatsOfTheAxis) {
  PlotWaveform c;
  // The first index is the kind of number format and the second is the axis. The value 5 marks the
  // formats that must stay untouched.
  for (auto& type : c.numberFormats) type[0].scale = 5, type[1].scale = 5;
  c.scaleUnit[1] = "meg";
  EXPECT_EQ(ApplyScaleUnitText(c, 1), 1);
  for (const auto& type : c.numberFormats) {
    EXPECT_DOUBLE_EQ(type[1].scale, 1e-6);
    EXPECT_EQ(type[1].suffixLetter, 'M');
    EXPECT_DOUBLE_EQ(type[0].scale, 5);  // the other axis keeps its own
  }
  c.scaleUnit[0] = "Auto";
  EXPECT_EQ(ApplyScaleUnitText(c, 0), 0);
  EXPECT_DOUBLE_EQ(c.numberFormats[0][0].scale, 5);
}

TEST(PlotCoordinatesTest, GridDivisions) {
  PlotWaveform c;
  // Both edge rows count, so 0 to 47 makes 48 rows. The Y divisions are limited to the text lines
  // that fit, here 3, and never fall below 1.
  SetRect(c, 0, 0, 400, 47);  // 48 rows: three lines of 16
  SetRange(c, 0, 0, 1);
  SetRange(c, 1, 0, 1);
  EXPECT_EQ(GetGridDivisions(c, kPanel, 0, 5, 10, 16), 5);
  EXPECT_EQ(GetGridDivisions(c, kPanel, 0, 0, 10, 16), 1);
  EXPECT_EQ(GetGridDivisions(c, kPanel, 1, 5, 10, 16), 3);
  EXPECT_EQ(GetGridDivisions(c, kPanel, 1, 5, 2, 16), 2);
  SetRect(c, 0, 0, 400, 5);
  EXPECT_EQ(GetGridDivisions(c, kPanel, 1, 5, 10, 16), 1);
  struct Log {
    double low, high;
    int divisions;
  };
  // A logarithmic axis ignores the requested number and counts decades, rounded up: 1 to 4000 is
  // 3.6 decades and gives 4. An end that is not positive gives 1. In the last case the ratio of
  // the ends would overflow, so 400 needs the difference of their logarithms.
  const Log logs[] = {{1, 1000, 3}, {1, 5, 1}, {1, 4e3, 4}, {0, 100, 1}, {1, 0, 1}, {1e-200, 1e200, 400}};
  for (const Log& k : logs) {
    SetRange(c, 0, k.low, k.high, false);
    EXPECT_EQ(GetGridDivisions(c, kPanel, 0, 5, 10, 16), k.divisions) << k.low << " " << k.high;
  }
}

// An end is refused if it is not finite, too large (1e300) or nonzero but too small (1e-301). Zero
// is fine on a linear axis but not on a logarithmic one. The range -1..0 is refused only on axis 1
// of a polar plot.
TEST(PlotCoordinatesTest, SetAxisRangeRefusesBadEnds) {
  struct Case {
    bool linear;
    int plotKind, axis;
    double low, high;
    int taken;
  };
  const Case cases[] = {
      {true, kPlotRectangular, 0, 0, 5, 1},
      {false, kPlotRectangular, 0, 0, 5, 0},
      {false, kPlotRectangular, 0, 1, -5, 0},
      {true, kPlotRectangular, 1, 1e300, 1, 0},
      {true, kPlotRectangular, 1, -1, 1e-301, 0},
      {true, kPlotRectangular, 1, -1e299, 1e-299, 1},
      {true, kPlotRectangular, 0, NAN, 1, 0},
      {true, kPlotRectangular, 0, 1, INFINITY, 0},
      {true, kPlotPolar, 1, -1, 0, 0},
      {true, kPlotPolar, 0, -1, 0, 1},
      {true, kPlotSmith, 1, -1, 0, 1},
  };
  for (const Case& k : cases) {
    PlotWaveform c;
    c.plotKind = k.plotKind;
    // The old range 2..3 occurs in no case, so a refused call that changed even one end would be
    // seen.
    SetRange(c, k.axis, 2, 3, k.linear);
    EXPECT_EQ(SetAxisRange(c, k.axis, k.low, k.high), k.taken) << k.low << " " << k.high;
    EXPECT_EQ(c.rangeLow[k.axis], k.taken ? k.low : 2);
    EXPECT_EQ(c.rangeHigh[k.axis], k.taken ? k.high : 3);
  }
  PlotWaveform c;
  SetRange(c, 0, 5, 1);
  // The second argument asks for ascending (1) or descending (0) order and the third is the axis.
  // Asking twice for the same order must not swap the ends back.
  OrderAxisRange(c, 1, 0);
  EXPECT_EQ(c.rangeLow[0], 1);
  OrderAxisRange(c, 1, 0);
  EXPECT_EQ(c.rangeLow[0], 1);
  OrderAxisRange(c, 0, 0);
  EXPECT_EQ(c.rangeLow[0], 5);
}

TEST(PlotCoordinatesTest, PanAndDragMoveTheRange) {
  PlotWaveform c;
  SetRange(c, 0, 0, 10);
  // One step is a tenth of the span on a linear axis, here 1, and a factor of ten on a logarithmic
  // one.
  EXPECT_EQ(PanAxisRange(c, 0, kPanUp), 1);
  EXPECT_DOUBLE_EQ(c.rangeLow[0], 1);
  EXPECT_DOUBLE_EQ(c.rangeHigh[0], 11);
  EXPECT_EQ(PanAxisRange(c, 0, kPanDown), 1);
  EXPECT_DOUBLE_EQ(c.rangeLow[0], 0);

  SetRange(c, 1, 1, 1000, false);
  EXPECT_EQ(PanAxisRange(c, 1, kPanDown), 1);
  EXPECT_DOUBLE_EQ(c.rangeLow[1], 0.1);
  EXPECT_DOUBLE_EQ(c.rangeHigh[1], 100);
  SetRange(c, 1, 0, 1000, false);  // a logarithmic low of 0 does not move
  EXPECT_EQ(PanAxisRange(c, 1, kPanUp), 0);
  EXPECT_EQ(c.rangeHigh[1], 1000);

  SetRange(c, 0, 0, 10);
  // The arguments are the values under the mouse at the start and end of the drag. The range
  // shifts by 2 - 5 = -3, which brings the grabbed value under the mouse again.
  EXPECT_EQ(DragAxisRange(c, 0, 2, 5), 1);  // dragged right: the values move left
  EXPECT_DOUBLE_EQ(c.rangeLow[0], -3);
  EXPECT_DOUBLE_EQ(c.rangeHigh[0], 7);
  SetRange(c, 1, 1, 1000, false);
  // On a logarithmic axis both ends are multiplied by start over end, 10 / 100 = 0.1.
  EXPECT_EQ(DragAxisRange(c, 1, 10, 100), 1);
  EXPECT_DOUBLE_EQ(c.rangeLow[1], 0.1);
  EXPECT_DOUBLE_EQ(c.rangeHigh[1], 100);
  EXPECT_EQ(DragAxisRange(c, 1, 10, 0), 0);   // no finite ratio
  EXPECT_EQ(DragAxisRange(c, 1, -10, 1), 0);  // low would not stay positive
  // The two refused drags have left the range of the last accepted one in place.
  EXPECT_DOUBLE_EQ(c.rangeLow[1], 0.1);
}

}  // namespace
}  // namespace orvx
