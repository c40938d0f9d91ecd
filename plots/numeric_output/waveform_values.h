// The per-branch blocks of the numeric output file: the framed branch
// title, the call point of the measurement values, and the "Waveform
// Values" tables: the printed curves sampled at evenly spaced X values of
// the run (interpolated on the stored points), in one of four layouts, with
// column headings and unit texts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace orvx {

class CG2DDoc;
class CThread;
struct PlotWaveform;

// Table layouts ("Num Out Column Format").
inline constexpr int kLayoutHorizontal = 0;
inline constexpr int kLayoutVertical = 1;
inline constexpr int kLayoutVerticalAlternate = 2;  // "Vertical X,Y Alternate"
inline constexpr int kLayoutVerticalPairs = 3;      // "Vertical X,Y Pairs"

// Unit names by unit bit; UnitIndexOfBit gives the entry of a bit, -1 for
// none; UnitNameOfBit its name ("" for none or the unit-less entry).
int UnitIndexOfBit(std::uint64_t bit);
const char* UnitNameOfBit(std::uint64_t bit);

// The scale-factor text ("None": nothing, "Auto": the automatic letter,
// "MEG" for M; nothing for the Y of a complex curve) followed by the unit
// text ("None": nothing, "Auto": the automatically found text, any other
// text as it is, at most 49 characters) of a column (0 X, 1 Y).
std::string ColumnUnitText(const PlotWaveform& curve, int column, bool complexCurve = false);

// Whether the curve's X is frequency in a transient-type run or time in an
// AC-type run (its values come from a transform of the run's data).
bool IsTransformed(const PlotWaveform& curve, int analysisKind);
// The stored index range of a curve's branch (a branch never opened starts
// after the one before it); false when it has no points.
bool BranchRange(const PlotWaveform& curve, int branch, int* first, int* last);

// The X range of the run: transient start and end time, the AC sweep range
// (the list's extremes in List mode), the first DC source's range. False
// when the run has none.
bool GetRunXRange(CG2DDoc& plot, CThread& context, double* low, double* high);

// The framed title of the context's current branch ("" when nothing is
// due): a line end, a row of w + 8 asterisks, each non-empty line centred
// as "*** %-*s ***", the row again; w is the longest line, at least
// 2 x WIDTH / 3 - 8.
// Distortion runs add the value of the load resistor, the branch's RMS
// noise and peak noise (x sqrt 2) and the distortion description.
std::string BuildBranchTitle(CG2DDoc& plot, CThread& context, int forceTitle, int titleArgument);
// The context's current branch title on one line, unframed, for the run's
// messages ("" when the run has none).
std::string MessageBranchTitle(CG2DDoc& plot, CThread& context);

// What a distortion run's branch title shows of the distortion state: the
// resistance of the load resistor named in its settings (0 when it names
// none), the branch's RMS noise at the load and the description text. The
// distortion layer installs it; without it every value is 0 and the
// description empty.
struct DistortionTitleValues {
  double loadResistance = 0;
  double noise = 0;
  std::string description;
};
using DistortionTitleSource = void (*)(CG2DDoc& plot, CThread& context, int branch,
                                       DistortionTitleValues* out);
void SetDistortionTitleSource(DistortionTitleSource source);
std::string FrameBranchTitle(const std::string& title, int pageWidth);
void WriteBranchTitle(CG2DDoc& plot, CThread& context, int forceTitle, int titleArgument);

// The "Measurement Values" writer is installed by the measurement layer;
// the per-branch end calls it before the waveform values.
using MeasurementValuesWriter = void (*)(CG2DDoc& plot, CThread& context);
void SetMeasurementValuesWriter(MeasurementValuesWriter writer);
MeasurementValuesWriter GetMeasurementValuesWriter();

// The printed curves in curve order (ascending plot group, ties by index),
// with their X and Y print flags.
struct PrintedColumn {
  int curve = -1;
  bool printX = false;
  bool printY = false;
};
std::vector<PrintedColumn> PrintedCurveOrder(CG2DDoc& plot);

// Marks the curves of rows printed to the numeric output and sets the
// document's waveform-printing flag when there is one (the run set-up).
void PrepareWaveformPrinting(CG2DDoc& plot);

// "Waveform Values" of the context's current branch: `points` rows for
// ordinary curves, `transformedPoints` for transformed ones.
void WriteWaveformValues(CG2DDoc& plot, CThread& context, int points, int transformedPoints);
// One sampled table: the measuring pass widens the column widths, the
// printing pass writes headings and rows. curve and column select one curve
// (-1: all) and one of its columns (-1: both).
void WriteSampledTable(CG2DDoc& plot, CThread& context, bool transformed, int points, bool measureOnly,
                       int curve, int column);
// The two heading rows of a table (expressions, then units).
void WriteColumnHeadings(CG2DDoc& plot, std::FILE* stream, bool transformed, bool measureOnly, int curve,
                         int column);

// The per-branch end of a run: measurement values, then waveform values
// with the run's point counts.
void WriteBranchValues(CG2DDoc& plot, CThread& context);

}  // namespace orvx
