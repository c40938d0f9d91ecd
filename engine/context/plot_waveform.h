// One curve of an analysis plot document (a plot record): the row it was made
// from, its expressions, axes, scales, formats, colours, run branches and
// drawing caches, and what its value texts and value-to-pixel mapping read
// (axis kinds, per-panel mapping, cursors, digital display); and how records
// are constructed, copied, emptied and kept in a growing array. The plot
// window adds its drawing on top.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/profile/number_format.h"
#include "core/profile/value_records.h"
#include "engine/context/plot_curves.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

class CG2DDoc;

inline constexpr int kPlotPanels = 16;
inline constexpr int kPlotAxes = 3;  // 0 X, 1 Y, 2 a third axis
inline constexpr int kPlotFormatTypes = 3;
inline constexpr int kCaseAll = -66;  // a case-selection index meaning "all values"

// Plot kinds.
inline constexpr int kPlotRectangular = 0;
inline constexpr int kPlotPolar = 1;
inline constexpr int kPlotSmith = 2;

// Automatic-scaling marks of an axis.
inline constexpr int kAxisNotAutomatic = -1;
inline constexpr int kAxisAutomatic = -2;
inline constexpr int kAxisAutomaticKeepDirection = -3;  // scaled, with low and high kept in their order

// One run branch of a curve: the compiled X and Y expressions, the display
// flags of the compiled Y expression (radix and bus bits) and, per axis, its
// value items; and what drawing the stored points keeps of the branch: its
// newest point (X, Y), that point's pixels in each panel, and the flags and
// last state of a digital branch.
struct PlotBranchRecord {
  std::unique_ptr<CRPNHeader> compiled[2];
  std::uint32_t displayFlags = 0;
  // A curve made by a transform (an FFT window's): the size of its
  // transform and its display mode (0x4000 percent figures, 128 phases).
  std::int32_t transformSize = 0;
  std::int32_t transformMode = 0;
  std::vector<std::string> valueItems[2];
  double lastValue[2] = {0, 0};
  std::int32_t lastPixels[kPlotPanels][2] = {};
  std::int32_t skipUpdate = 0;   // the next pixel update is skipped (and the flag cleared)
  std::int32_t forceUpdate = 0;  // a digital branch updates its pixels even when unchanged
  std::int32_t lastDigital = 0;  // the digital state last drawn
};

// One entry of a per-panel curve cache.
struct CurveCacheEntry {
  std::vector<double> values;
  const void* borrowed = nullptr;  // not owned
  std::vector<std::int32_t> pixels;
  std::int32_t counts[2] = {0, 0};
  std::vector<std::uint8_t> marks;
  // What the pixels were computed from: the store's write count, the
  // branch's first and last point, the panel's mapping and plot rectangle.
  // Any change makes the pixels stale.
  bool keyed = false;
  std::uint64_t generation = 0;
  std::int32_t keyPoints[2] = {0, 0};
  double keyMapping[4] = {0, 0, 0, 0};
  std::int32_t keyRect[4] = {0, 0, 0, 0};
  std::int32_t wide = 0;  // a coordinate outside -32767..32767 (or a gap)
  // The points where data-point markers and symbols are drawn (x, y pairs),
  // and which of the two were collected (1 markers, 2 symbols).
  std::vector<std::int32_t> markerPixels, symbolPixels;
  std::int32_t keyMarks = 0;
};

struct CaseDimensions;

// The case selection of a curve row or of a plot record: one index per
// dimension (kCaseAll for all values), and two lists of the branches that
// match it; then the row's text and four words.
struct PlotRowExtra {
  static constexpr int kStepRows = 52;
  std::int32_t temperature = 0;  // index into the temperature list
  std::int32_t monteCarlo = 0;   // 0-based case
  std::int32_t secondSweep = 0;  // index into the second sweep variable's values
  std::int32_t run = 0;          // 0-based kept run
  std::int32_t steps[kStepRows] = {};
  // The two branch lists: a count and the branch indices.
  std::int32_t listCount[2] = {0, 0};
  std::vector<std::int32_t> lists[2];
  std::string text;
  std::int32_t words[4] = {0, 0, 0, 0};

  // Zeroes every field.
  void Clear() { *this = PlotRowExtra{}; }
  // Temperature, Monte Carlo case, second sweep and the step indices become
  // 0; the run index stays.
  void Reset();
  // The 56 indices.
  void Copy(const PlotRowExtra& src);
  // The selection, a copy of the text and the four words.
  static void CopyAll(PlotRowExtra* dst, const PlotRowExtra& src) { *dst = src; }
  void FreeList(int which) {
    lists[which & 1].clear();
    listCount[which & 1] = 0;
  }
  // Fills list `which` with every branch of the document that matches the
  // selection when the dimension of axisKind is not tested (an All index
  // then matches every value of its dimension; -1: exact, as FindBranch);
  // returns their number, -1 when none (the count is stored either way).
  // A null document only counts nothing.
  int ListBranches(const CG2DDoc& document, const CaseDimensions& dims, int axisKind, int which = 0);
  // Each index into its dimension's range; All stays All.
  void Clamp(const CaseDimensions& dims);
};

// Graphic handles of a record belong to the window layer, which registers
// how one is released; headless records never get any.
using PlotHandleDeleter = void (*)(std::uintptr_t handle);
void SetPlotHandleDeleter(PlotHandleDeleter deleter);

struct PlotWaveform {
  PlotWaveform();
  ~PlotWaveform();
  PlotWaveform(PlotWaveform&&) noexcept = default;
  PlotWaveform& operator=(PlotWaveform&&) noexcept = default;
  // Records are copied only through CopyPlotRecord (which leaves out what a
  // copy must not share).
  PlotWaveform(const PlotWaveform&) = delete;
  PlotWaveform& operator=(const PlotWaveform&) = delete;

  std::uint32_t headColours[2] = {0, 0};
  std::int32_t hidden = 0;
  // Number formats by format type (1 labels, 2 cursors and slopes, 3 a third
  // use; type 3 has no third-axis format) and axis.
  ValueFormat numberFormats[kPlotFormatTypes][kPlotAxes];
  // The axis texts: the axis's own unit text, its scale-unit text ("None"
  // switches scaling off, "Auto") and an extra text of X and Y.
  std::string unitText[kPlotAxes];
  std::string scaleUnit[kPlotAxes];
  std::string extraText[2];

  std::vector<PlotBranchRecord> branches;

  // The axis block (0 X, 1 Y): span, low and high value and grid step (0 for
  // an automatic grid), and the block's name; per axis linear (1) or
  // logarithmic (0).
  double span[2] = {0, 0};
  double rangeLow[2] = {0, 0};
  double rangeHigh[2] = {0, 0};
  double gridStep[2] = {0, 0};
  std::string axisName;
  std::int32_t axisLinear[kPlotAxes] = {1, 1, 1};

  std::uintptr_t fontHandles[kPlotPanels] = {};
  std::uintptr_t backgroundBitmap = 0;
  std::uintptr_t brushHandle = 0;
  std::uintptr_t penHandle = 0;

  std::string expressionText[kPlotAxes];  // X, Y, third
  std::string label[kPlotAxes];           // expression text with its unit
  std::string furtherTexts[2];
  std::string titleText;
  std::string noteText;
  std::vector<std::string> countedTexts;

  std::vector<std::int32_t> branchStarts;  // first point index of each run branch
  std::vector<std::int32_t> secondTable;

  // One cache per panel; every existing cache has cacheEntryCount entries.
  std::unique_ptr<std::vector<CurveCacheEntry>> caches[kPlotPanels];
  std::int32_t cacheEntryCount = 0;

  PlotRowExtra rowExtra;

  // Fixed members.
  std::int32_t rowIndex = -1;  // plot row the curve was made from, -1 for none
  CurveStyle style;
  std::int32_t panelRects[kPlotPanels][4] = {};
  // Per panel: pixel = value x scale + offset (log10 of the value on a
  // logarithmic axis); the row band of a digital record.
  double offset[kPlotPanels][kPlotAxes] = {};
  double scale[kPlotPanels][kPlotAxes] = {};
  std::int32_t rowTop[kPlotPanels] = {};
  std::int32_t rowBottom[kPlotPanels] = {};
  // Per panel the plot width and height the mapping was computed from.
  std::int32_t plotSize[kPlotPanels][2] = {};
  // Per panel the centre (x, y) and radius of a polar or Smith chart.
  std::int32_t chartCentre[kPlotPanels][2] = {};
  double chartRadius[kPlotPanels] = {};
  std::int32_t plotKind = kPlotRectangular;
  double referenceImpedance = 50.0;  // Z0 of the Smith chart
  std::int32_t plotGroup = 0;
  std::int32_t plotNumber = 1;  // plot inside its group, from 1, as entered (1 to 19)
  // The plot after renumbering (consecutive from 1 per page; -2 hidden) and
  // the curve's place in it (0 the first; array index + 20 when hidden).
  std::int32_t compactPlot = -2;
  std::int32_t plotPosition = 0;
  // The range as the scales were set up: low, high, grid step and bold step
  // per axis, which restoring the limits brings back.
  double restoreLow[2] = {0, 0};
  double restoreHigh[2] = {0, 0};
  double restoreStep[2] = {0, 0};
  double restoreBold[2] = {0, 0};
  // The quantity kind of each axis (from its expression's unit bits).
  std::int32_t quantityKind[2] = {0, 0};
  // What the page layout gives the curve in a panel besides its plot
  // rectangle: the cell around the plot, the label place, the X-label line
  // of its plot, the label widths, the cursor letter box (cursor mode) and
  // the clip (the plot rectangle one pixel larger, or the chart circle).
  struct PanelLayout {
    std::int32_t cell[4] = {};
    std::int32_t labelX = 0, labelRow = 0, labelY = 0;
    std::int32_t xLabelX = 0, xLabelY = 0;
    std::int32_t labelWidth[2] = {0, 0};  // X and Y label widths + 2
    std::int32_t showsXLabelLine = 0;
    std::int32_t cursorBox[4] = {};
    std::int32_t clip[4] = {};
    std::int32_t clipIsCircle = 0;
  };
  PanelLayout layout[kPlotPanels];
  std::int32_t showScale = 1;
  std::int32_t digital = 0;      // 1 for a digital waveform
  std::uint32_t radix = 0;       // display flags chosen for the record (radix bits)
  std::int32_t busBitCount = 0;  // bits of a bus value
  // Left and right cursor values on X and Y.
  double cursorLeft[2] = {0, 0};
  double cursorRight[2] = {0, 0};
  std::int32_t cursorShown = 0;  // cursor-shown index, -1 none
  std::int32_t cursorPoint[2] = {0, 0};
  std::int32_t redrawSuppress = 0;
  std::int32_t words[4] = {1, 1, 1, 1};
  std::int32_t plotDigitalKind = 0;  // 0/1 the plot's records agree on the digital flag, 2 mixed
  std::int32_t marked = 0;           // scratch mark of the document passes

  // ---- the run side: per simulation context the compiled expressions, the
  // stored columns and each branch's first and last point.
  std::vector<PlotWaveformContext> contexts;  // by context index
  std::int32_t xColumn = 0;                   // column 0 is the run's independent variable
  std::int32_t yColumn = 1;
  // The auxiliary columns of an AC-type run, in the order of the column
  // list after X and Y: X re, X real, Y real, X im, Y re, Y im (-1: none).
  std::int32_t auxColumns[6] = {-1, -1, -1, -1, -1, -1};
  // Per axis: its complex values are those kept in the auxiliary columns
  // (read there on a run point, evaluated in complex-source mode).
  std::int32_t complexSource[2] = {0, 0};
  std::int32_t currentPoint = -1;        // index of the newest stored point, -1 none
  std::vector<std::int32_t> firstPoint;  // by branch
  std::vector<std::int32_t> lastPoint;   // by branch
  std::int32_t skipCount = 0;            // leading points a difference report skips
  CurveExtents extents;

  // ---- what the curve set-up writes (plots/curves)
  std::int32_t pageIndex = 0;  // plot page of the curve
  std::int32_t autoScale[2] = {kAxisNotAutomatic, kAxisNotAutomatic};
  // ---- automatic scaling (engine/analysis/documents/auto_scale.cpp): per axis the
  // range and grid step of the last scaling (to notice a change), the mark
  // of a data range that was a single 0, whether low < high before a
  // cursor-group rescale, and the factor of the axis's displayed unit.
  double previousLow[2] = {0, 0};
  double previousHigh[2] = {0, 0};
  double previousStep[2] = {0, 0};
  std::int32_t zeroRange[2] = {0, 0};
  std::int32_t ascending[2] = {1, 1};
  double unitFactor[2] = {1, 1};
  std::int32_t shareScale = 1;    // may share the Y axis of an equal curve of its plot group
  std::int32_t drawsOwnAxis = 1;  // draws its own Y axis
  std::int32_t noDataYet = 0;     // nothing stored for the curve yet
  std::int32_t notStored = 0;     // the curve's points are drawn but never stored
  // A range of the curve's own (set with its low and high): an axis waiting
  // for scaling takes it while the other axis does not wait.
  std::int32_t presetRange = 0;
  double presetLow = 0, presetHigh = 0;
  // The kind of a performance plot's curve: only kind 2 keeps its Y range
  // when the limits are asked.
  std::int32_t performanceKind = 0;
  // Scaling state -2 with the default range: a decade from 1 on a
  // logarithmic axis, -10 to 10 on a linear one (the grid step then the
  // span over the divisions).
  void ResetAxisScale(int axis, int divisions);
  double boldStep[2] = {0, 0};   // second grid spacing per axis
  std::uint32_t curveFlags = 0;  // OR of the add-curve flag bits; 0x4: drawn while the run goes on
  std::int32_t fromText = 0;     // made from an expression text
  std::int32_t expansionMode = 0;
  std::int32_t rowId = 0;              // expression row id given to the compiler
  std::int32_t firstCountedPoint = 0;  // points numbered lower do not count for extents
  std::int32_t displayWord3 = 0;       // set when the curve was made from a row
  std::int32_t digitalStates = 0;      // states of a digital Y expression
  // Per axis: 'F' or 'T' when the expression is the frequency or time
  // variable alone, the compiler's result kind, and a "LOOPGAIN" text.
  char axisMark[2] = {0, 0};
  std::int32_t resultKind[2] = {0, 0};
  std::int32_t loopGainAxis[2] = {0, 0};
  // Stability plots: Bode gain, Bode phase, Nyquist; the Nyquist curve
  // whose margins a stability run found carries the marker.
  std::int32_t bodeGain = 0, bodePhase = 0, nyquist = 0;
  // Per axis: the expression is computed only after the run (a curve made
  // from the document's list of final expressions).
  std::int32_t finalExpression[2] = {0, 0};
  std::int32_t nyquistMarker = 0;
  std::string alias;
  std::int32_t aliasId = -1;
  std::int32_t numOutOrder = 0;
  std::int32_t numOutPrintY = 0;         // the Y column goes to the numeric output
  std::int32_t numOutWidth[2] = {0, 0};  // X and Y column widths of the numeric output's tables
  std::int32_t slopeCalculation = 0;
  // Saving to a waveform file: the save mark, the waveform's name, the
  // number of evenly spaced points to write (0 or less: none), the stored
  // points instead, and the plot-order number with the mark of the walk in
  // plot order.
  std::int32_t saveMark = 0;
  std::string saveName;
  std::int32_t savePoints = 0;
  std::int32_t saveStoredPoints = 0;
  std::int32_t plotOrder = 0;
  std::int32_t takenInOrder = 0;
  // Normalisation of the Y values (plot view commands 17280-17282): the
  // divisor (the subtrahend of a dB curve; 0: not normalised), the command
  // that set it, and whether the curve is in dB.
  double normalDivisor = 0;
  std::int32_t normalCommand = 0;
  std::int32_t decibels = 0;
  // Set by the first segment drawn right to left (an X that ran backwards).
  std::int32_t xWentBackwards = 0;
  // The stored points are drawn in short polylines (a few points each).
  std::int32_t shortPolylines = 0;
  // The spectrum line a distortion function of the curve took as its
  // fundamental (set by the Fourier processing).
  std::int32_t fundamentalIndex = 0;
  // FFT curves measured against a reference level: stems start there.
  std::int32_t usesReferenceLevel = 0;
  double referenceLevel = 0;
  std::string smithText = "1";
  double smithValue = 1.0;

  // The curve is drawn as a plain curve again (no polar or Smith chart).
  void ResetPlotStyle() { plotKind = 0; }
  // The record of a context; null when the curve has none for it.
  PlotWaveformContext* ContextRecord(int index) {
    return index >= 0 && static_cast<std::size_t>(index) < contexts.size() ? &contexts[index] : nullptr;
  }
  // The latest point's X and Y of a context record as the curve draws and
  // stores them (CurveRealValue).
  double RealX(const PlotWaveformContext& c) const { return CurveRealValue(c.xValue, digital != 0, true); }
  double RealY(const PlotWaveformContext& c) const {
    return CurveRealValue(c.yValue, digital != 0, digital == 0);
  }
  // Folds the latest values of the context (-1: context 0) into the
  // extents, unless the point number is below the first counted point: a
  // value of exactly kNoCurveValue, and on a logarithmic axis a value not
  // above 0, changes nothing; storedIndex is kept with a new X extreme.
  void UpdateExtents(int contextIndex, int pointNumber, int storedIndex);

  // Makes `count` empty branch records and as many context records, each
  // with its first-point flag set (their compiled records are made when the
  // curve is compiled for the context); 0 or 15002.
  int AllocBranches(int count);

  // Data-point labels: the X values' texts as typed and, per branch, the
  // curve's point at each of them; whether the labels show the Y value.
  std::vector<std::string> pointLabelTexts;
  std::vector<std::vector<std::array<double, 2>>> pointLabelValues;
  bool pointLabelsShowY = false;
  void FreePointLabels() {
    pointLabelTexts.clear();
    pointLabelValues.clear();
  }
};

// Releases every owned member; the record is reusable afterwards.
void FreePlotRecordContents(PlotWaveform* record);
// Releases the graphic handles (the record keeps its members).
void DeletePlotGdiObjects(PlotWaveform* record);
void FreeBranchRecords(PlotWaveform* record);
// Empties every entry of the existing caches (the caches stay).
void FreePlotCurveBuffers(PlotWaveform* record);
// dst becomes a copy of src without graphic handles, branches, context
// records, point tables or caches (made again when dst is prepared, run or
// drawn).
void CopyPlotRecord(PlotWaveform* dst, const PlotWaveform& src);

// The records of a document live in one heap block: `capacity` allocated,
// the first `used` constructed.
// Frees the old block of `*total` records, then makes `count` records, each
// with one branch; 15002 when nothing results (no memory, or count 0).
int AllocPlotRecords(PlotWaveform** array, std::int32_t* total, std::int32_t count);
// Makes room for `needed` records (at least `minimum`; the capacity grows by
// GrowSize) and constructs the records from `used` up to needed - 1. 15002
// with the old block and capacity unchanged when memory runs out.
int GrowPlotRecords(PlotWaveform** array, std::int32_t needed, std::int32_t used, std::int32_t* capacity,
                    std::int32_t minimum);
// Destroys the first `count` records and frees the block.
void FreePlotRecordArray(PlotWaveform** array, std::int32_t count);

}  // namespace orvx
