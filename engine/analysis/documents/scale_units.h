// The scale of an axis's number formats: the engineering letter and factor
// its values are written with, chosen for the axis's range or fixed by the
// axis's scale-unit text ("Auto" and "None" keep the chosen one).
#pragma once

#include "engine/context/plot_waveform.h"

namespace orvx {

// |b - a| when the decades of a and b (rounded) differ by 4 or more, else the
// one of a and b that sets the axis's decade.
double DecadeSpan(double a, double b);

// A scale-unit text's letter and factor: 0 for "Auto" and "None" (any case,
// outputs untouched), else 1 with "MEG" giving 'M' and "m" (either case)
// 'm', any other text its first character, and factor 1 / its suffix value.
int ParseScaleUnit(const char* text, char* letter, double* factor);

// Gives the axis's three number formats the factor and letter of its
// scale-unit text; 0 (formats untouched) for "Auto" and "None", which keep
// the scale the formats chose for the range.
int ApplyScaleUnitText(PlotWaveform& curve, int axis);

// The letter and factor of the axis's three formats: chosen for the range
// (DecadeSpan of low and high) on a rectangular plot; on a polar or Smith
// chart none for Y and, for X, chosen for xChartRange (low, high) or none
// without it. Then the scale-unit text's letter and factor, unless it is
// "Auto" or "None".
void UpdateScaleUnits(PlotWaveform& curve, int axis, const double* xChartRange);

// Saves low, high, grid step and bold step of both axes as the values a
// restore of the limits brings back.
void SaveRestoreCopies(PlotWaveform& curve);

}  // namespace orvx
