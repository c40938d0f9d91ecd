// The window-free rules of the 2D plot property sheet: the work and restore
// copies of a plot document's curves, the plot page's plot-number rule and
// its write into the document, the format page's bound, grid, log-scale and
// division rules with their write into the document, and what an accepted
// sheet writes back into the analysis-limits rows the curves came from, so
// that the next run keeps it. The sheet's pages (desktop/plot_view/plot_sheet.h)
// are the widgets over these.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/context/plot_settings.h"
#include "engine/context/plot_waveform.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

class CThread;

// A copy of a document's curve records, in the program's heap (a failed
// growth is seen as std::bad_alloc).
using PlotRecordCopy = std::vector<PlotWaveform, HeapArrayAllocator<PlotWaveform>>;

// What the sheet's result field holds: built, after an Apply, accepted,
// cancelled. Pages restore only when it is not kSheetAccepted and write
// into the limits rows only when it is.
inline constexpr int kSheetBuilt = -1;
inline constexpr int kSheetApplied = 12321;
inline constexpr int kSheetAccepted = 1;
inline constexpr int kSheetCancelled = 2;

// The curve's display modes (its slope calculation) and plot types.
std::span<const char* const> DisplayModeNames();  // "Normal", "dB/Octave", "dB/Decade"
std::span<const char* const> PlotTypeNames();     // "Rectangular", "Polar", "Smith Chart"

// The refresh interval's spin range.
inline constexpr int kRefreshIntervalMax = 10000;
// The plot numbers the plot page offers (1 to 9).
inline constexpr int kPlotPageNumbers = 9;
// The division counts of the options record (words 5 and 6).
inline constexpr int kDivisionsMin = 2, kDivisionsMax = 100;

// The curves that come from the analysis limits (the leading records with a
// row); the records after them are the program's own (loop-gain curves).
int ListedCurveCount(const CG2DDoc& doc);  // an FFT window: every curve in use

// A plot document without curves builds them from its limits rows (not in
// probe mode); true when it then has curves.
bool BuildCurvesFromLimits(CAnalysisLimitsDoc& doc);
// What a distortion run of the limits steps besides its own sweep: one for
// a frequency list, an amplitude list and a temperature list (texts that
// hold a comma), one per enabled step record of the first 50, one for
// Monte Carlo on with more than one run. 0 for other analyses.
int CountDistortionSteps(const CAnalysisLimitsDoc& doc, CThread* context);

// A plot document whose curves hold no stored points yet (and that is not
// in probe mode) may let its run data go; releasing it then.
bool HasFreeableRunData(const CG2DDoc& doc);
void ReleaseRunDataIfIdle(CG2DDoc& doc);

// The two copies a sheet edits and restores from, and per curve and axis
// what an accepted format page changed.
struct PlotSheetCopies {
  int listedCount = 0;
  int recordCount = 0;
  PlotRecordCopy restore;
  PlotRecordCopy work;
  std::vector<std::array<std::int32_t, 2>> rangeChanged;
  std::vector<std::array<std::int32_t, 2>> scaleTypeChanged;
  // Takes both copies of every record in use; 15002 when memory runs out
  // (both copies then empty, and no curves counted).
  int Make(const CG2DDoc& doc);
  // Copies the work copy's plot numbers into the document, then the
  // document's records back into the work copy (after an Apply).
  void Commit(CG2DDoc& doc);
};

// ---- plot page

// Polar and Smith charts are offered for AC and stability results in a 2D
// plot document outside probe mode.
bool PlotTypeInUse(int documentKind, int analysisKind, bool probe);
// Two curves are in one plot: same plot page and plot number.
bool SamePlot(const PlotWaveform& a, const PlotWaveform& b);
// Moves curve `curve` of the work copy to plot number n: every other curve
// already there must agree on the plot type (when in use), both axes'
// linear flags and the X expression (compiled records of the document's
// curves compared node by node; texts without regard to case when a record
// has none). Returns the curve's plot number afterwards (its old one when
// refused).
int MoveToPlotNumber(PlotRecordCopy& work, int listed, int curve, int n, bool plotTypeInUse,
                     const CG2DDoc* doc);
// Every curve of the curve's plot takes the plot type.
void SetPlotType(PlotRecordCopy& work, int listed, int curve, int type);
// The plot page's fields of `count` curves from `source` into the
// document (display index, plot number, state, plot type when in use,
// expression texts); the plots are numbered again.
void ApplyPlotFields(CG2DDoc& doc, const PlotRecordCopy& source, int count, bool plotTypeInUse);
// A typed refresh interval as stored: at least 1, at most the spin's range.
int StoredRefreshInterval(int typed);

// ---- format page

// The sharing rule: X edits go to the curve's whole plot, Y edits only
// with one Y scale per plot (options word 0).
std::vector<int> CurvesSharing(const PlotRecordCopy& work, int listed, int curve, int axis,
                               const PlotAxisOptions& options);
// Sets a bound of the curve's axis: refused (false: beep, nothing changes)
// when equal to the other bound, not above 0 on a log axis, or for the Y
// high bound of a polar plot not above 0. Shared as the rule says; with
// options word 3 the X bounds go to every curve of the same X text.
bool SetBound(PlotRecordCopy& work, int listed, int curve, int axis, bool high, double value,
              const PlotAxisOptions& options);
// The first grid spacing as stored: its absolute value, raised to 1 % of
// the range when smaller and not 0.
double StoredFirstSpacing(double typed, double low, double high);
void SetGridSpacing(PlotRecordCopy& work, int listed, int curve, int axis, bool second, double typed,
                    const PlotAxisOptions& options);
// Log (true) or linear for every curve of the plot; switched to log, a
// bound of 0 or less becomes 1e-6 (low) or 1e-5 (high). True when a bound
// was forced.
bool SetLogScale(PlotRecordCopy& work, int listed, int curve, int axis, bool log);
// The format page's automatic-scale button of an axis: the document's
// scaling pass over the selected curve's plot, run on the work copy's
// bounds. The work copy takes the new bounds and first grid spacing of the
// axis (the selected curve's; with one Y scale per plot, or on X, the
// whole plot's) and the options the division counts the pass chose; the
// document's own ranges and options stay as they were. False when the
// pass found no data.
bool AutoScaleAxis(CG2DDoc& doc, PlotSheetCopies& copies, int curve, int axis, PlotAxisOptions& options);
// A division count typed into 20229 or 20230: an integer 2 to 100, else
// false (the old value stays).
bool ReadDivisions(const std::string& text, std::int32_t* value);
// The format fields of `count` curves from `source` into the document; in
// apply mode the change flags are set where the document differed. The
// scale units are computed again.
void ApplyFormatFields(CG2DDoc& doc, PlotSheetCopies& copies, bool apply);

// ---- an accepted sheet into the limits rows

// Plot number (0 clears, above 19 is 19), plot type (when in use) and
// state; display mode, Smith text and number formats; with options word 7
// on, each axis whose range changed gets its range ("%.6g" high, then
// ",%.6g" low when not 0) and grid spacing texts ("%g", empty for 0), each
// whose scale type changed its linear bit (0x40 X, 0x80 Y); and every
// curve's style. When the numeric-output page was opened also each curve's
// column label, output order and output tick (bit 0x20); when the waveform
// page was, its export order and case selection. True when a row changed.
struct SheetRowPages {
  bool numericOutput = false;
  bool waveform = false;
};
bool WriteSheetToRows(CAnalysisLimitsDoc& doc, const PlotSheetCopies& copies, bool plotTypeInUse,
                      SheetRowPages pages = {});

}  // namespace orvx
