// Value texts of plot records: axis values, complex read-outs (polar and
// Smith chart), cursor slopes, and the small numeric helpers of the axis and
// tick code (the value-to-pixel mapping is the engine's, plot_mapping.h).
// Logarithmic axes keep zero as 1e-50 or 1e-300, which print as "-INF";
// every function is total (no division by zero, no integer overflow).
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <string>

#include "engine/analysis/documents/plot_mapping.h"
#include "engine/analysis/documents/scale_units.h"
#include "engine/context/plot_waveform.h"

namespace orvx {

class CRPNHeader;

// Style flag of FormatAxisValue: write the scaled value with its suffix letter.
inline constexpr unsigned kAxisStyleWithSuffix = 0x80;

// Writes value as the axis's text with the number format of `type` (1, 2, or
// 3 on X and Y); other types and axes leave out unchanged. Returns out.
char* FormatAxisValue(const PlotWaveform& record, char* out, std::size_t size, int type, int axis,
                      double value, unsigned styleFlags);

// The digits the scale numbers of a linear axis need (values in axis
// order): at least those of the axis's scale format, more until every
// number reads back as its value to a thousandth of the step between them,
// so that no two grid lines carry the same number; at most 16.
int ScaleNumberDigits(const PlotWaveform& record, int axis, std::span<const double> values);

// Writes a complex value: the pair itself, or with chartForm the polar
// magnitude and phase in degrees, or the Smith chart's impedance.
char* FormatComplexValue(char* out, std::size_t size, int type, const PlotWaveform& record,
                         std::complex<double> value, bool chartForm, unsigned styleFlags);

// Slope modes of the cursor slope text.
inline constexpr int kSlopePerUnit = 0;
inline constexpr int kSlopePerOctave = 1;
inline constexpr int kSlopePerDecade = 2;

// The change of valueAxis between the left and right cursors per unit, octave
// or decade of overAxis ("INF" when the cursor distance is 0 or the result is
// not finite; " (dB/Oct)" or " (dB/Dec)" after the octave and decade forms).
std::string CursorSlopeText(const PlotWaveform& record, int overAxis, int valueAxis, int mode);

// Whether a tick label is due: the step changed (relatively, by more than
// 1e-6) or the next position passes the end.
bool TickStepBreak(double step, double previousStep, double position, double end);

// Whether a compiled expression uses the dB function.
bool ExprUsesDb(const CRPNHeader& expression);

// Records from the first up to and including `index` of the same page, plot
// group and plot number that draw a Y scale of their own: the column of the
// record's scale, counted from the plot leftwards.
int CountShownScalesBefore(std::span<const PlotWaveform> records, int index);

// Room for a value text: (n + 1) zero widths, n = 1 for a live run display or
// a digital record asked with flags 1, else 16.
int DigitsWidth(int zeroWidth, bool liveRunDisplay, const PlotWaveform& record, int flags);

// "Y vs. X" of the record's expression texts.
std::string TitleText(const PlotWaveform& record);
// The axis's unit text (the record's own).
std::string AxisUnitText(const PlotWaveform& record, int axis);
// The axis label: "expression (unit)", or the expression without a unit.
void SetAxisLabel(PlotWaveform& record, int axis);

// Names of the low and high limit fields of an analysis type ("TSTART"/"TMAX",
// "FMIN"/"FMAX", "DCMIN"/"DCMAX"); types above 5 leave both unchanged.
void GetAnalysisLimitNames(int analysisType, const char** lowName, const char** highName);

}  // namespace orvx
