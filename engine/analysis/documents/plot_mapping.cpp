/*
 * Maps curve values to plot positions with a scale and offset per panel and axis. ScaleToAxisReal
 * does the arithmetic and the integer versions differ in the range they clamp to. PlotMapValue
 * sends digital curves another way, and an invalid panel or axis gives 0 before any record array
 * is indexed.
 */
#include "engine/analysis/documents/plot_mapping.h"

#include <algorithm>
#include <cmath>

#include "core/numbers/engineering_numbers.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {

namespace {

bool ValidAxis(int axis) { return axis >= 0 && axis < kPlotAxes; }
bool ValidPanel(int panel) { return panel >= 0 && panel < kPlotPanels; }

// Rounds half away from zero into lo..hi; NaN gives lo.
int RoundClamped(double x, double lo, double hi) {
  if (!(x >= lo)) return static_cast<int>(lo);
  if (x > hi) return static_cast<int>(hi);
  const double r = std::round(x);
  return static_cast<int>(std::clamp(r, lo, hi));
}

}  // namespace

double ScaleToAxisReal(const PlotWaveform& record, int panel, int axis, double value) {
  if (!ValidPanel(panel) || !ValidAxis(axis)) return 0;
  const double scale = record.scale[panel][axis], offset = record.offset[panel][axis];
  if (record.axisLinear[axis] != 0) return value * scale + offset;
  if (value == 0) return offset;
  // Negative values are plotted by magnitude. With scale 50 and offset 10, a value of 1000 gives 3
  // * 50 + 10 = 160.
  return std::max(std::log10(std::fabs(value)), kLogOfZero) * scale + offset;
}

int ScaleToAxis(const PlotWaveform& record, int panel, int axis, double value) {
  return RoundClamped(ScaleToAxisReal(record, panel, axis, value), kAxisPixelMin, kAxisPixelMax);
}

int ValueToPixel(const PlotWaveform& record, int panel, int axis, double value) {
  return RoundClamped(ScaleToAxisReal(record, panel, axis, value), -2147483648.0, 2147483647.0);
}

int PlotMapValue(const PlotWaveform& record, const CThread* context, int panel, int axis, double value) {
  // On axis 1 a digital curve yields a state or a bus value, not a pixel.
  if (record.digital != 1 || axis != 1) return ValueToPixel(record, panel, axis, value);
  const int branch = context ? context->caseIndex : 0;
  const bool known = branch >= 0 && static_cast<std::size_t>(branch) < record.branches.size();
  if (known && (record.branches[static_cast<std::size_t>(branch)].displayFlags & kRadixMask))
    return static_cast<int>(ClampToUInt(value));  // the bus value's 32-bit pattern
  const unsigned state = static_cast<unsigned>(ClampToInt(value));
  // The unsigned comparison catches negative states too: 511 is kept, while 512 and -1 become
  // kDigitalUnknownLevel.
  return state < 512 ? static_cast<int>(state) : kDigitalUnknownLevel;
}

int RowFractionToPixel(const PlotWaveform& record, int panel, double fraction) {
  if (!ValidPanel(panel)) return 0;
  const double top = record.rowTop[panel], bottom = record.rowBottom[panel];
  // Fraction 0 is the row's top and -1 its bottom: with top 100 and bottom 300, -1 gives 300.
  return RoundClamped(top + (top - bottom) * fraction, -2147483648.0, 2147483647.0);
}

}  // namespace orvx
