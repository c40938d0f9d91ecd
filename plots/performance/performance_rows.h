// The rows of a performance, distortion or FFT plot: what each curve shows
// (a performance expression, a distortion quantity, a waveform buffer) and
// which run branches of the analysis document feed it (the selection, with
// the varied quantity on its X axis). The helpers here read the analysis
// document's branch records and what its runs vary; the plot document
// (performance_doc.h) turns rows into curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/profile/font_faces.h"
#include "core/profile/number_format.h"
#include "core/profile/value_records.h"
#include "engine/context/plot_waveform.h"
#include "engine/context/run_branches.h"

namespace orvx {

class CG2DDoc;

// Varied-quantity codes: the X axis of a row and the quantity that splits a
// curve into plot branches.
inline constexpr int kQuantityNone = -1;
inline constexpr int kQuantityTemperature = kCaseKindTemperature;  // 1
inline constexpr int kQuantityCurveX = kCaseKindCurve;             // 2
inline constexpr int kQuantityMonteCarlo = kCaseKindMonteCarlo;    // 3
inline constexpr int kQuantityRun = kCaseKindRun;                  // 5
inline constexpr int kQuantitySecondSweep = kCaseKindSecondSweep;  // 6
inline constexpr int kQuantityStep = kCaseKindStepRow;             // 1000 + record
// A selection index: every value in turn, or any value.
inline constexpr int kSelectEvery = kCaseAll;  // -66
inline constexpr int kSelectAny = -1;

// FFT functions of FFT-window rows.
inline constexpr int kFFTHarm = 1656;
inline constexpr int kFFTDbHarm = 1657;
inline constexpr int kFFTPhase = 1664;

// Default distortion flag words of a new row.
inline constexpr std::int32_t kHarmonicXFlags = 0x248;       // 584
inline constexpr std::int32_t kIntermodXFlags = 0x250;       // 592
inline constexpr std::int32_t kHarmonicYFlags = 0xA220;      // 41504
inline constexpr std::int32_t kIntermodYFlags = 0x14344240;  // 338969152
// The three rows of a new intermodulation plot: first harmonic, IM2, IM3.
inline constexpr std::int32_t kIntermodRowFlags[3] = {0x24314240, 0x24324240, 0x24344240};

struct PerformanceSelection : PlotRowExtra {
  std::int32_t distortionPlot = 0;  // a harmonic or intermodulation row
  std::int32_t analysis = -1;       // the analysis type the row was made for
  std::string expression;           // performance expression, or the FFT curve's name
  std::int32_t distortionXFlags = 0, distortionYFlags = 0;
  std::string bufferName;  // non-empty: the curve shows that waveform buffer
  std::int32_t namedQuantity = 0;
  std::int32_t harmonic = 0;
  std::int32_t xVariable = 0;
  std::int32_t secondVariable = 0;
  std::int32_t fftFunction = 0;
  std::int32_t fftArgument = 0;
  std::string extraText;
  std::int32_t documentKind = -1;

  // The selection index of a varied quantity; null for a code that has none.
  std::int32_t* IndexOf(int code);
  const std::int32_t* IndexOf(int code) const {
    return const_cast<PerformanceSelection*>(this)->IndexOf(code);
  }
  // The X label (xtext may be null) and the Y text of the row's curve.
  void AxisTexts(CG2DDoc* analysis, std::string* xtext, std::string& ytext) const;
};

// Distortion quantities recorded per point of one plot branch.
struct DistortionPointValues {
  std::int32_t yFlags = 0;
  std::vector<double> values;  // three per point
  int Points() const { return static_cast<int>(values.size() / 3); }
};

// What an FFT window's row transforms: the source curve by its expression,
// the function (1656-1664), the data window (0 rectangular) and the
// reference frequency of the relative functions.
struct FFTRowPart {
  std::string waveform;
  std::int32_t function = 1657;
  std::int32_t window = 0;
  std::string refText;
  double refValue = 0;
  std::int32_t sourceKind = 0;
};

struct PerformanceRow {
  CurveStyle style;
  FFTRowPart fft;
  // Number formats of X and Y by type (the third formats the numeric output)
  // and the axis texts.
  ValueFormat formats[kPlotFormatTypes][2];
  std::string axisTexts[2];
  PerformanceSelection selection;
  // X from, Y from, X to, Y to of the first scale, then of the second.
  double ranges[8] = {};
  // An FFT row's axes: grid and bold grid spacing (0 automatic), unit
  // prefix ("Auto", "None" or a letter) and unit name, X then Y.
  double gridSteps[2] = {}, boldSteps[2] = {};
  std::string unitPrefix[2], unitName[2];
  std::int32_t autoScale[2] = {1, 1};
  std::int32_t plotGroup = 1;
  std::int32_t hidden = 0;
  std::int32_t xLinear = -1, yLinear = -1;  // -1 default, 0 logarithmic, 1 linear
  std::int32_t error = 0;
  std::int32_t rowId = 0;
  std::int32_t showValueText = 1;
  FontDesc valueFont{};
  std::string alias;
  std::int32_t numOutOrder = 0;
  std::int32_t numOutSwitch = 1;
  std::vector<DistortionPointValues> distortionValues;  // one per plot branch
};

// ---- what the analysis document varies

// Whether the quantity does not vary in the analysis document.
bool XVariableMissing(const CG2DDoc& analysis, int code);
// The X quantity a new row gets: temperature, Monte Carlo case, accumulated
// run, second sweep, the first enabled step record; -1 (also without a
// document).
int DefaultXVariable(const CG2DDoc* analysis);
int SecondXVariable(const CG2DDoc* analysis, const PerformanceSelection& selection);
// The number of quantities the runs vary.
int VariedQuantityCount(const CG2DDoc& analysis);
// The name of a quantity: the localized word (or the literal one) for
// temperature, case and run, the second sweep's name, a step record's
// parameter name; empty otherwise.
std::string VariedQuantityName(CG2DDoc& analysis, int code, bool localized = true);
// The quantity's value in an analysis branch (1 for others).
double BranchQuantityValue(const CG2DDoc& analysis, int branch, int code);
// The quantity that splits the selection's curve into plot branches and
// how many there are (1 with none; quantity then -1). configured: counts
// from the settings rather than the stored branch records.
int CountPlotBranches(const CG2DDoc& analysis, const PerformanceSelection& selection, bool configured,
                      int* quantity);
// The branch matching the selection (-1 when none); a performance document
// with branches gets the matched values into its last branch record.
int FillBranchFromSelection(const CG2DDoc& analysis, CG2DDoc* document,
                            const PerformanceSelection& selection);
// The same for one branch record of a document (null: only the match).
int FillBranchFromSelection(const CG2DDoc& analysis, BranchRecord* record, const PerformanceSelection& selection);
// Sets the selection's index of the quantity (for a step record with
// records stepping together, of every enabled record), then fills.
int SelectBranch(const CG2DDoc& analysis, CG2DDoc* document, PerformanceSelection& selection, int value,
                 int quantity);
// Sets the index of the quantity back to every value (as SelectBranch).
void ResetBranchQuantity(const CG2DDoc& analysis, PerformanceSelection& selection, int quantity);
// The smallest and largest temperature over the branch records; false
// without any.
bool TemperatureRange(const CG2DDoc& analysis, double* low, double* high);
// Texts of the smallest and largest value of a step record over the
// branches; high empty when both read the same.
void StepValueRange(CG2DDoc& analysis, int step, std::string& low, std::string& high);
// The range of a quantity by its code; other codes leave both untouched.
void QuantityCodeRange(const CG2DDoc& analysis, double* low, double* high, int code,
                       const PlotWaveform* curve);
void RowXRange(CG2DDoc& analysis, const PerformanceRow& row, double* low, double* high);

// ---- rows

// The analysis document's curve whose Y expression is the name (case
// ignored); -1 when none.
int FindCurveByName(const CG2DDoc& analysis, const std::string& name);
// The curve a row is computed from (-1 when none): an FFT row's curve name,
// a distortion row's measured curve, else the first argument of the first
// performance function in the expression that names a curve.
int CurveOfExpression(CG2DDoc& analysis, PerformanceSelection& selection, bool retry);
// A cleared selection of the kind: analysis stored, the defaults of the
// kind, the X variable and every index 0.
void InitSelection(CG2DDoc* analysis, PerformanceSelection& selection, int analysisType);
// A new row (index: its place, for its default style).
void InitRow(CG2DDoc* analysis, PerformanceRow& row, int index, int analysisType);
// The curve style a new row of a performance plot (document kind 12) or
// an FFT window (13) takes: the kind's default style number index modulo
// 10 of the preferences; false for other kinds and while the preferences
// have published none.
bool DefaultRowStyle(int documentKind, int index, CurveStyle* style);
void InitRowRanges(CG2DDoc& analysis, PerformanceRow& row);
// Copies of a selection and of a row (the FFT argument only from an FFT
// window's selection).
void CopySelection(PerformanceSelection& to, const PerformanceSelection& from);
void CopyRow(PerformanceRow& to, const PerformanceRow& from);

// The X quantity of a distortion curve: stepped-parameter row 50 when bit 0
// of its quantity flags is set, row 51 ("VIN") otherwise.
int DistortionXVariable(std::int32_t quantityFlags);
// Every row's X quantity by that rule; nothing else changes.
void SetDistortionXVariables(std::vector<PerformanceRow>& rows);

// The run-selection rule over the rows of a plot: at most one varied
// quantity holds every value, shared by all rows (taken from the selected
// row), and never a row's own X quantity or one another row has on X.
// changedControl 0: none; 20603 the X-quantity combo.
void EnforceSplitQuantity(const CG2DDoc& analysis, std::vector<PerformanceRow>& rows, int changedControl,
                          int selectedRow, bool controlShowsEvery);

}  // namespace orvx
