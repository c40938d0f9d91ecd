/*
 * Converts between data values and pixels for plotted curves and edits the axis ranges those
 * conversions rest on. SetCurveMapping turns a curve's panel rectangle and ranges into a scale and
 * offset per axis, and for digital curves into two pixel rows; the value and pixel converters only
 * read these stored results. Axis 0 is horizontal and axis 1 vertical. The set, order, pan and
 * drag functions change the range limits alone, so the mapping must be computed again before
 * pixels agree with the new range.
 */
#include "plots/plot2d/plot_coordinates.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "core/math/guarded_math.h"
#include "core/numbers/engineering_numbers.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/run/run_utilities.h"
#include "plots/numeric_output/device_listing.h"

namespace orvx {

namespace {

bool ValidPanel(int panel) { return panel >= 0 && panel < kPlotPanels; }
bool ValidAxis(int axis) { return axis == 0 || axis == 1; }

double Log10OrZero(double v) { return v == 0 ? kLogOfZero : std::log10(std::fabs(v)); }

unsigned StateWord(double value) { return static_cast<unsigned>(ClampToInt(value)); }

}  // namespace

// Stores pixel = offset + scale * value, with log10 of the value on a logarithmic axis. An X range
// of 0 to 10 over pixels 100 to 600 gives scale 50 and offset 100. Unusable limits are replaced in
// local copies only; the curve's own range is untouched.
void ComputeAxisMapping(PlotWaveform& curve, int panel, int axis, int extentPixels, int reference) {
  if (!ValidPanel(panel) || !ValidAxis(axis)) return;
  double low = curve.rangeLow[axis], high = curve.rangeHigh[axis];
  double extent = extentPixels == 0 ? 1.0 : static_cast<double>(extentPixels);
  if (axis == 0) extent = -extent;  // high maps to the right edge
  double scale = 0, referenceValue = 0;
  if (curve.axisLinear[axis] != 0) {
    if (low == high) low = 0, high = 1;
    scale = extent / (low - high);
    referenceValue = high;
  } else {
    if (!(high > 0)) high = 1e-4;
    // A logarithmic axis without a positive low limit shows the five decades below high.
    if (!(low > 0)) low = high * 1e-5;
    double H = Log10OrZero(high);
    const double L = Log10OrZero(low);
    // Equal limits would divide by zero below, so the axis gets a tenth of a decade.
    if (H == L) H += 0.1;
    scale = extent / (L - H);
    referenceValue = H;
  }
  if (!std::isfinite(scale)) scale = 0;  // a range of infinite span maps nothing
  curve.scale[panel][axis] = scale;
  curve.offset[panel][axis] = reference - scale * referenceValue;
  // The plain difference of the limits, even on a logarithmic axis; SetDigitalRows divides it into
  // bands.
  curve.span[axis] = high - low;
}

// Ten bands, fewer when a tenth of the height cannot hold a text line, but at least one per
// digital curve. Height 120 with 16-pixel lines gives 7 bands, or 8 for 8 curves.
int DigitalBandCount(int digitalCurves, int plotHeight, int lineHeight) {
  int bands = 10;
  if (lineHeight > 0 && plotHeight / 10.0 < lineHeight) bands = plotHeight / lineHeight;
  return digitalCurves > bands ? digitalCurves : bands;
}

// Needs the vertical scale, offset and span from ComputeAxisMapping. Each band takes two steps:
// the low level sits on the even one, the high level on the next, and the rest separates
// neighbours. With span 5, 10 bands, scale -40 and offset 250, band 9 gets rows 69 and 59.
void SetDigitalRows(PlotWaveform& curve, int panel, int bands, int band) {
  if (!ValidPanel(panel) || bands <= 0) return;
  const double scale = curve.scale[panel][1], offset = curve.offset[panel][1];
  // Repeats the 0 to 1 substitution ComputeAxisMapping makes for equal linear limits, so rows and
  // scale agree.
  const double low =
      curve.axisLinear[1] != 0 && curve.rangeLow[1] == curve.rangeHigh[1] ? 0 : curve.rangeLow[1];
  const double step = curve.span[1] / (2.0 * bands);
  auto row = [&](double level) { return ClampToInt(std::trunc((level * step + low) * scale + offset - 1)); };
  curve.rowBottom[panel] = row(2.0 * band);
  curve.rowTop[panel] = row(2.0 * band + 1);
}

void SetCurveMapping(std::span<PlotWaveform> curves, int index, int panel, int lineHeight) {
  if (index < 0 || static_cast<std::size_t>(index) >= curves.size() || !ValidPanel(panel)) return;
  PlotWaveform& curve = curves[static_cast<std::size_t>(index)];
  const std::int32_t* r = curve.panelRects[panel];  // left, top, right, bottom
  // Subtracting as doubles keeps extreme coordinates from overflowing before the clamp.
  const int width = ClampToInt(static_cast<double>(r[2]) - r[0]);
  const int height = ClampToInt(static_cast<double>(r[3]) - r[1]);
  curve.plotSize[panel][0] = width;
  curve.plotSize[panel][1] = height;
  ComputeAxisMapping(curve, panel, 0, width, r[2]);
  ComputeAxisMapping(curve, panel, 1, height, r[1]);
  if (curve.digital != 1) return;
  int digitalCurves = 0, before = 0;
  for (std::size_t i = 0; i < curves.size(); ++i) {
    const PlotWaveform& c = curves[i];
    if (c.digital != 1 || c.pageIndex != curve.pageIndex || c.plotGroup != curve.plotGroup ||
        c.plotNumber != curve.plotNumber)
      continue;
    ++digitalCurves;
    if (i < static_cast<std::size_t>(index)) ++before;
  }
  const int bands = DigitalBandCount(digitalCurves, height, lineHeight);
  // Bands count upwards from the bottom, so the first digital curve of the plot gets the top one.
  SetDigitalRows(curve, panel, bands, bands - (before + 1));
}

int DigitalValueToPixel(const PlotWaveform& curve, int panel, unsigned displayFlags, double value,
                        double previousState) {
  if (!ValidPanel(panel)) return 0;
  const int high = curve.rowTop[panel], low = curve.rowBottom[panel];
  // Radix display has no high or low level, so the value sits midway between the rows.
  if (displayFlags & kRadixMask) return high + (low - high) / 2;
  const char state = DigitalStateChar(StateWord(value));
  const char previous = DigitalStateChar(StateWord(previousState));
  if (state == '0' || state == 'R') return low;
  // An X or Z after a 0 stays on the low row; after any other state it is drawn high.
  if ((state == 'X' || state == 'Z') && previous == '0') return low;
  return high;
}

double PixelToValue(const PlotWaveform& curve, int panel, int axis, int pixel) {
  if (!ValidPanel(panel) || !ValidAxis(axis)) return 0;
  const double scale = curve.scale[panel][axis];
  if (scale == 0) return 0;
  const double x = (pixel - curve.offset[panel][axis]) / scale;
  // The constant is the natural logarithm of 10, which turns the decade exponent into one for base
  // e.
  return curve.axisLinear[axis] != 0 ? x : limited_exp(x * 2.302585092994046);
}

double DigitalPixelToFraction(const PlotWaveform& curve, int panel, int pixel) {
  if (!ValidPanel(panel)) return 0;
  const double high = curve.rowTop[panel], low = curve.rowBottom[panel];
  if (high == low) return 0;
  return (pixel - high) / (high - low);
}

int GetGridDivisions(const PlotWaveform& curve, int panel, int axis, int xDivisions, int yDivisions,
                     int lineHeight) {
  if (!ValidAxis(axis)) return 1;
  int n = 1;
  if (curve.axisLinear[axis] != 0) {
    n = axis == 0 ? xDivisions : yDivisions;
    if (axis == 1 && ValidPanel(panel) && lineHeight > 0) {
      // Limits the divisions to the text lines that fit the plot height; 64 bits keep the
      // difference from overflowing.
      const std::int64_t lines =
          (static_cast<std::int64_t>(curve.panelRects[panel][3]) - curve.panelRects[panel][1] + 1) /
          lineHeight;
      if (lines < n) n = static_cast<int>(lines);
    }
  } else if (curve.rangeLow[axis] != 0) {
    const double high = curve.rangeHigh[axis], low = curve.rangeLow[axis];
    const double ratio = std::fabs(high / low);
    // A ratio past the double range still counts its decades.
    const double decades =
        std::isfinite(ratio) ? std::log10(ratio) : std::log10(std::fabs(high)) - std::log10(std::fabs(low));
    // Rounds to whole decades: 1 to 1000 gives 3.
    if (ratio != 0 && std::isfinite(decades)) n = ClampToInt(std::trunc(decades + 0.5));
  }
  return n < 1 ? 1 : n;
}

// Checks both limits before storing either, so a refusal leaves the range as it was. Zero passes
// only on a linear axis, and the limits are not put in order.
int SetAxisRange(PlotWaveform& curve, int axis, double low, double high) {
  if (!ValidAxis(axis)) return 0;
  const bool logarithmic = curve.axisLinear[axis] == 0;
  for (const double v : {low, high}) {
    if (!std::isfinite(v) || (logarithmic && !(v > 0))) return 0;
    const double m = std::fabs(v);
    if (m >= 1e300 || (m <= 1e-300 && v != 0)) return 0;
  }
  if (axis == 1 && curve.plotKind == kPlotPolar && high == 0) return 0;
  curve.rangeLow[axis] = low;
  curve.rangeHigh[axis] = high;
  return 1;
}

void OrderAxisRange(PlotWaveform& curve, int ascending, int axis) {
  if (!ValidAxis(axis)) return;
  double& low = curve.rangeLow[axis];
  double& high = curve.rangeHigh[axis];
  if ((ascending == 1 && high < low) || (ascending == 0 && high > low)) std::swap(low, high);
}

namespace {

// Stores both limits or neither; 0 also means that the range did not change.
int TakeIfFinite(PlotWaveform& curve, int axis, double low, double high) {
  if (!std::isfinite(low) || !std::isfinite(high)) return 0;
  if (low == curve.rangeLow[axis] && high == curve.rangeHigh[axis]) return 0;
  curve.rangeLow[axis] = low;
  curve.rangeHigh[axis] = high;
  return 1;
}

}  // namespace

int PanAxisRange(PlotWaveform& curve, int axis, int direction) {
  if (!ValidAxis(axis) || (direction != kPanDown && direction != kPanUp)) return 0;
  const double low = curve.rangeLow[axis], high = curve.rangeHigh[axis];
  if (curve.axisLinear[axis] != 0) {
    const double shift = direction * 0.1 * (high - low);
    return TakeIfFinite(curve, axis, low + shift, high + shift);
  }
  const double f = direction == kPanUp ? 10.0 : 0.1;
  // Refuses a low limit that is not positive or that underflows to zero when scaled.
  if (!(low * f > 0)) return 0;
  return TakeIfFinite(curve, axis, low * f, high * f);
}

// Moves the range so that the grabbed value ends up where the cursor is. Dragging from 3 to 5
// turns a linear 0 to 10 into -2 to 8; dragging from 10 to 100 turns a logarithmic 1 to 1000 into
// 0.1 to 100.
int DragAxisRange(PlotWaveform& curve, int axis, double fromValue, double toValue) {
  if (!ValidAxis(axis)) return 0;
  const double low = curve.rangeLow[axis], high = curve.rangeHigh[axis];
  if (curve.axisLinear[axis] != 0) {
    const double d = toValue - fromValue;
    return TakeIfFinite(curve, axis, low - d, high - d);
  }
  const double f = fromValue / toValue;
  if (!(low * f > 0)) return 0;
  return TakeIfFinite(curve, axis, low * f, high * f);
}

}  // namespace orvx
