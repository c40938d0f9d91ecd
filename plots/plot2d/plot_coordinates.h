// The axis mapping of a curve in one panel (pixel = value x scale + offset,
// log10 of the value on a logarithmic axis) computed from its plot rectangle,
// its inverse, the rows of digital traces, scale-unit letters, grid division
// counts, and the checks and arithmetic of the range operations (set, order,
// pan, drag). Every function is total: empty rectangles, equal or
// non-positive logarithmic ends and zero scales never divide by zero.
#pragma once

#include <span>

#include "engine/analysis/documents/scale_units.h"
#include "engine/context/plot_waveform.h"

namespace orvx {

// One axis's mapping in a panel: extent is the plot width (X) or height (Y)
// in pixels, reference the right (X) or top (Y) edge. Also stores the span
// the mapping used.
void ComputeAxisMapping(PlotWaveform& curve, int panel, int axis, int extent, int reference);

// Trace bands of a plot with `digitalCurves` digital curves: at least 10, or
// plotHeight / lineHeight when a tenth of the plot is less than one line.
int DigitalBandCount(int digitalCurves, int plotHeight, int lineHeight);

// The "0" row (rowBottom) and "1" row (rowTop) of a digital curve in band
// `band` of `bands` (band bands - 1 at the top), from its Y mapping.
void SetDigitalRows(PlotWaveform& curve, int panel, int bands, int band);

// Maps both axes of curves[index] in the panel from its plot rectangle; a
// digital curve also gets its trace rows (the first digital curve of its page
// and plot gets the top band).
void SetCurveMapping(std::span<PlotWaveform> curves, int index, int panel, int lineHeight);

// Pixel of a digital curve's Y value: the middle row for a multi-bit value
// (displayFlags with a radix bit), else the "0" row for the states "0" and
// "R" (and "X" or "Z" right after "0"), the "1" row otherwise.
int DigitalValueToPixel(const PlotWaveform& curve, int panel, unsigned displayFlags, double value,
                        double previousState);

// The value at a pixel of the panel's axis; 0 when the axis has no mapping.
double PixelToValue(const PlotWaveform& curve, int panel, int axis, int pixel);

// (pixel - "1" row) / ("1" row - "0" row) of a digital curve; 0 without rows.
double DigitalPixelToFraction(const PlotWaveform& curve, int panel, int pixel);

// Grid divisions of an axis: the document's count on linear axes (on Y at
// most the text lines that fit the panel's plot rectangle), the decades on
// logarithmic ones; at least 1.
int GetGridDivisions(const PlotWaveform& curve, int panel, int axis, int xDivisions, int yDivisions,
                     int lineHeight);

// Takes low and high for the axis (1) or refuses them and keeps the range (0):
// a non-positive end of a logarithmic axis, a magnitude of 1e300 or more, a
// non-zero one of 1e-300 or less, a polar curve's Y high of exactly 0.
int SetAxisRange(PlotWaveform& curve, int axis, double low, double high);

// Swaps low and high into ascending (1) or descending (0) order.
void OrderAxisRange(PlotWaveform& curve, int ascending, int axis);

// Pan directions: toward lower or higher values.
inline constexpr int kPanDown = -1;
inline constexpr int kPanUp = 1;
// Shifts the axis by a tenth of its span (a decade on a logarithmic axis,
// only while low stays above 0). Returns 1 when the range changed.
int PanAxisRange(PlotWaveform& curve, int axis, int direction);
// Moves the axis so the value at `from` comes to `to`: subtracting the value
// difference on a linear axis, multiplying by from / to on a logarithmic one
// (only while low stays above 0). Returns 1 when the range changed.
int DragAxisRange(PlotWaveform& curve, int axis, double fromValue, double toValue);

}  // namespace orvx
