// Value-to-pixel mapping of plot records: per panel and axis, pixel = value x
// scale + offset (log10 of the value on a logarithmic axis), rounded half away
// from zero and clamped so that no coordinate overflows; digital records map
// their Y values by state or bus pattern. The run side (storing and drawing
// points) and the plot window share this one implementation.
#pragma once

#include "engine/context/plot_waveform.h"

namespace orvx {

class CThread;

// Pixel clamps of ScaleToAxis: 2^31 - 1001 and its negative counterpart.
inline constexpr int kAxisPixelMax = 2147482647;
inline constexpr int kAxisPixelMin = -2147482648;
// log10 of zero on a logarithmic axis.
inline constexpr double kLogOfZero = -50.0;
// A digital state code that has no row of its own is drawn at this level.
inline constexpr int kDigitalUnknownLevel = 57;

// Value to pixel on a panel's axis, as a double and rounded (half away from
// zero) and clamped to kAxisPixelMin..kAxisPixelMax. Panels and axes out of
// range map to 0; NaN maps to kAxisPixelMin.
double ScaleToAxisReal(const PlotWaveform& record, int panel, int axis, double value);
int ScaleToAxis(const PlotWaveform& record, int panel, int axis, double value);

// The record's value-to-pixel conversion (clamped to the 32-bit range).
int ValueToPixel(const PlotWaveform& record, int panel, int axis, double value);

// Value to pixel with the digital rule on the Y axis of a digital record: a
// bus value of the context's branch (branch 0 without a context) as its
// 32-bit pattern, a state code below 512 as itself, any other 57.
int PlotMapValue(const PlotWaveform& record, const CThread* context, int panel, int axis, double value);

// Pixel of a fraction of a digital record's row band: top + (top - bottom) x f.
int RowFractionToPixel(const PlotWaveform& record, int panel, double fraction);

}  // namespace orvx
