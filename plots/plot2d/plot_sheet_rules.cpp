/*
 * Builds curve records from analysis limits without a run, and carries sheet edits between the
 * document's records, two copies of them and the limits rows. PlotSheetCopies::Make fills both
 * copies in record order, so one index names the same curve in the copies and in the document. The
 * setters change only the working copy, while AutoScaleAxis borrows the document's records and
 * puts the borrowed values back. ApplyPlotFields and ApplyFormatFields write a copy into the
 * records. WriteSheetToRows reads those records, so it has to follow them, and it relies on the
 * change flags that ApplyFormatFields sets.
 */
#include "plots/plot2d/plot_sheet_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "catalog/analysis_kinds.h"
#include "circuit/file/stepping_flags.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/numbers/evaluate_text.h"
#include "core/str/str.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/context/dc_sweep_state.h"
#include "engine/context/documents.h"
#include "plots/distortion/distortion_limits.h"
#include "plots/distortion/distortion_run.h"
#include "plots/limits/limit_fields.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/stability_plots.h"

namespace orvx {

namespace {

const char* const kDisplayModes[] = {"Normal", "dB/Octave", "dB/Decade"};
const char* const kPlotTypes[] = {"Rectangular", "Polar", "Smith Chart"};

// Guards the index in the functions that edit or query the working copy. The curve must lie below
// both the listed count and the size of the copy, since the count is passed separately; an empty
// copy refuses every index.
bool Valid(const PlotRecordCopy& work, int listed, int curve) {
  return curve >= 0 && curve < listed && curve < static_cast<int>(work.size());
}

// The X expressions of two curves are the same: their compiled records of
// the document's first branch, or their texts when a record is missing.
bool SameXExpression(const PlotWaveform& a, int ia, const PlotWaveform& b, int ib, const CG2DDoc* doc) {
  // The indices are used on the document's records although a and b usually come from the working
  // copy, which holds the curves in the same order. Without a document, or with an index past its
  // records, the texts decide, ignoring case.
  if (doc && ia < doc->recordTotal && ib < doc->recordTotal) {
    const PlotWaveform& da = doc->plotRecords[ia];
    const PlotWaveform& db = doc->plotRecords[ib];
    if (!da.branches.empty() && !db.branches.empty() && da.branches[0].compiled[0] &&
        db.branches[0].compiled[0])
      return SameCompiled(da.branches[0].compiled[0].get(), db.branches[0].compiled[0].get());
  }
  return str_equal_nocase(a.expressionText[0], b.expressionText[0]);
}

std::string FormatG(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The settings an accepted sheet writes are those of the row already.
// The bit of a curve's flags that its row's output bit gives it.
constexpr std::uint32_t kCurvePrintsValues = 0x1;

// The export case of a curve back into the block of its row.
void CopyCaseSelection(CaseSelection& to, const PlotRowExtra& from) {
  // The two step arrays may differ in length, so only the shorter length is copied and any further
  // entries of the target stay as they were.
  to.tempCase = from.temperature;
  to.mcCase = from.monteCarlo;
  to.dcVar2Case = from.secondSweep;
  to.run = from.run;
  const std::size_t steps = std::min(std::size(to.stepping), std::size(from.steps));
  std::copy_n(std::begin(from.steps), steps, std::begin(to.stepping));
}

// Covers the row fields that WriteSheetToRows can change. A field newly written there has to be
// added here as well, or a change to it alone would be reported as no change. The range texts are
// compared as strings, so "5" and "5.0" count as different.
bool SameRowSettings(const PlotRow& a, const PlotRow& b) {
  return std::string(a.plotNumber) == b.plotNumber && a.chartType == b.chartType && a.enable == b.enable &&
         a.slopeCalculation == b.slopeCalculation && a.smithScaleFactor == b.smithScaleFactor &&
         a.xRng == b.xRng && a.yRng == b.yRng && a.rangeGridX == b.rangeGridX &&
         a.rangeGridY == b.rangeGridY && a.rangeBoldX == b.rangeBoldX && a.rangeBoldY == b.rangeBoldY &&
         a.options == b.options && a.style == b.style && a.formats == b.formats &&
         a.scaleFactor[0] == b.scaleFactor[0] && a.scaleFactor[1] == b.scaleFactor[1] &&
         a.scaleUnits[0] == b.scaleUnits[0] && a.scaleUnits[1] == b.scaleUnits[1] && a.alias == b.alias &&
         a.numOutOrder == b.numOutOrder && a.waveformSave.waveOrder == b.waveformSave.waveOrder &&
         a.waveformSave.cases == b.waveformSave.cases;
}

}  // namespace

std::span<const char* const> DisplayModeNames() { return kDisplayModes; }
std::span<const char* const> PlotTypeNames() { return kPlotTypes; }

int ListedCurveCount(const CG2DDoc& doc) {
  // An FFT window's curves come from its own rows, not from limits rows.
  if (doc.kind == kKindFFT) return static_cast<int>(doc.InUseRecords().size());
  // A probe plot's curves come from its probe curves, one each.
  if (doc.probeMode) return static_cast<int>(doc.InUseRecords().size());
  // Counting stops at the first record without a row, so the listed curves are a prefix of the
  // records and any index below the count is a listed curve. With row indices 0, 1, -1, 2 the
  // result is 2.
  int n = 0;
  for (const PlotWaveform& c : doc.InUseRecords()) {
    if (c.rowIndex < 0) break;
    ++n;
  }
  return n;
}

namespace {

// The AC sweep as a run reads it: its method, range, list and points.
int SetupACSweep(CAnalysisLimitsDoc& doc, CThread& context) {
  // The chosen method becomes the active one before the limits are read and the sweep prepared.
  // The sweep is prepared only after a read without error, and the first error code is returned.
  doc.activeMethod = doc.chosenMethod;
  int code = doc.ACSweepLimits::Read(context);
  if (!code) code = doc.PrepareFrequencySweep(context);
  return code;
}

// The DC sweep's cases walked once, as a run steps through them: both
// variables set up, then each value of the second from its first to its
// last, so that what the titles and labels read of them holds.
int WalkDCSweep(CAnalysisLimitsDoc& doc, CThread& context) {
  // The second variable is set up only when the first one succeeded. Either failure comes back as
  // the already-reported code, not as the original one.
  int code = SetupSweepVariable(doc, context, 0, true);
  if (!code) code = SetupSweepVariable(doc, context, 1, true);
  if (code) return kErrAlreadyReported;
  DCSweepState& s = SweepStateOf(doc, context);
  // At least one pass is made even when the second variable has no values counted, so its first
  // value is always loaded. The index is stored before each value is fetched.
  const int cases = std::max(1, doc.sweepCount[1]);
  for (int v2 = 0; v2 < cases; ++v2) {
    s.index[1] = v2;
    if (v2 == 0) {
      FirstSweepValue(doc, context, 1);
    } else {
      NextSweepValue(doc, context, 1);
      ClampSweepValue(doc, context, 1);
    }
    if (!SweepHasNext(doc, context, 1)) break;
  }
  return 0;
}

}  // namespace

bool BuildCurvesFromLimits(CAnalysisLimitsDoc& doc) {
  // Records that already exist are left alone and count as success, so a second call does not set
  // the limits up again. A probe plot never gets curves built here and just reports whether it has
  // some.
  if (doc.probeMode || doc.recordCount > 0) return doc.recordCount > 0;
  CThread* context = doc.Context();
  // The limits as a run would set them up, without running: the time
  // range checked, the AC sweep (with the stability plots' rows), the DC
  // sweep's cases, the distortion rows and ranges.
  int setup = 0;
  switch (doc.analysisKind) {
    case kAnalysisTransient:
      setup = doc.EvalLimitField(0, nullptr, nullptr, nullptr, nullptr);
      break;
    case kAnalysisAC:
      setup = context ? SetupACSweep(doc, *context) : kErrInvalidArgument;
      break;
    case kAnalysisStability:
      setup = context ? SetupACSweep(doc, *context) : kErrInvalidArgument;
      // The loop-gain rows are set up even when the sweep is refused.
      if (const int plots = SetupStabilityPlots(doc); !setup) setup = plots;
      break;
    case kAnalysisDC:
      setup = context ? WalkDCSweep(doc, *context) : kErrInvalidArgument;
      break;
    case kAnalysisHmDistortion:
    case kAnalysisImDistortion:
      setup = SetDistLimits(doc, context, 0, 0, 0);
      break;
    default:
      break;
  }
  // A DC sweep that failed builds no curves.
  const bool built = setup == 0 && context && doc.SetupCurves(context, false, 0, true) == 0;
  if (context) {
    // The run's temperatures and stepped parameters, so that the pages'
    // case choices list them; every stepped record starts at its first
    // value.
    if (const int field = TempFieldIndex(doc.analysisKind); field >= 0) doc.ParseTempList(context, field);
    doc.SetupSteps(context, 0);
  }
  // This runs before the failure path below, so the step count is also set when no curves could be
  // built; that path then frees whatever was partly set up.
  doc.distortionStepCount = CountDistortionSteps(doc, context);
  if (!built) {
    doc.FreeAnalysisData();
    return false;
  }
  return doc.recordCount > 0;
}

// Counts how many quantities are stepped, not how many values they take. A comma in a limit text
// marks a list: with "1k,2k" in field 0, a single amplitude, a single temperature and one stepping
// record switched on, the result is 2. Other analysis kinds give 0.
int CountDistortionSteps(const CAnalysisLimitsDoc& doc, CThread* context) {
  const int kind = doc.analysisKind;
  if (kind != kAnalysisHmDistortion && kind != kAnalysisImDistortion) return 0;
  const DistFieldIndices f = DistFields(kind);
  int count = 0;
  const auto listed = [&](int field) {
    if (field >= 0 && static_cast<std::size_t>(field) < std::size(doc.limitStrings) &&
        doc.limitStrings[static_cast<std::size_t>(field)].find(',') != std::string::npos)
      ++count;
  };
  listed(0);
  listed(f.amplitude);
  listed(TempFieldIndex(kind));
  for (int k = 0; k < kStepFileRecords && k < kMaxSteppingCases; ++k)
    if (doc.stepRecords[k].flags & kStepOn) ++count;
  // Monte Carlo counts as one more stepped quantity only if its runs text evaluates without error
  // to more than 1. A text giving 1, or one that cannot be evaluated, adds nothing.
  if (doc.monteCarloActive || (doc.monteCarloOptions & kMonteCarloOn)) {
    std::string error;
    const double runs = EvaluateTextInContext(doc.runsText.c_str(), &error, context, -1, 0, 0);
    if (error.empty() && runs > 1) ++count;
  }
  return count;
}

bool HasFreeableRunData(const CG2DDoc& doc) {
  // The first record stands for the whole document: a negative currentPoint there is the condition
  // for freeing. The two count tests come first so that plotRecords[0] is read only when it
  // exists.
  return !doc.probeMode && doc.recordCount > 0 && doc.recordTotal > 0 && doc.plotRecords[0].currentPoint < 0;
}

void ReleaseRunDataIfIdle(CG2DDoc& doc) {
  // The step count is cleared even when the data is kept, because it is reset before the test.
  doc.distortionStepCount = 0;
  if (HasFreeableRunData(doc)) doc.FreeAnalysisData();
}

// Both copies start out equal: work takes the edits and restore keeps the values to go back to.
// Earlier copies and change flags are replaced, so calling this again drops edits not yet applied.
// Running out of memory while sizing the arrays leaves both counts at 0, which makes the loops
// over listed curves do nothing.
int PlotSheetCopies::Make(const CG2DDoc& doc) {
  restore.clear();
  work.clear();
  const std::span<PlotWaveform> records = doc.InUseRecords();
  recordCount = static_cast<int>(records.size());
  listedCount = ListedCurveCount(doc);
  try {
    restore.resize(records.size());
    work.resize(records.size());
    rangeChanged.assign(records.size(), {0, 0});
    scaleTypeChanged.assign(records.size(), {0, 0});
  } catch (const std::bad_alloc&) {
    // Without copies the pages have no curves to show.
    restore.clear();
    work.clear();
    listedCount = recordCount = 0;
    return kErrOutOfMemory;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    CopyPlotRecord(&restore[i], records[i]);
    CopyPlotRecord(&work[i], records[i]);
  }
  return 0;
}

// Only the plot number travels from the working copy to the document; the whole record is then
// copied the other way, so that work matches the document again. The number has to be written
// first, or the copy would replace it with the document's old one. The smaller count protects
// against a document that has lost records since Make.
void PlotSheetCopies::Commit(CG2DDoc& doc) {
  const int n = std::min(recordCount, doc.recordCount);
  for (int j = 0; j < n; ++j) {
    doc.plotRecords[j].plotNumber = work[static_cast<std::size_t>(j)].plotNumber;
    CopyPlotRecord(&work[static_cast<std::size_t>(j)], doc.plotRecords[j]);
  }
}

// ---- plot page

bool PlotTypeInUse(int documentKind, int analysisKind, bool probe) {
  return !probe && documentKind == kKindPlot2D &&
         (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability);
}

// The page is part of the test because curves on different pages may carry the same plot number.
bool SamePlot(const PlotWaveform& a, const PlotWaveform& b) {
  return a.pageIndex == b.pageIndex && a.plotNumber == b.plotNumber;
}

// Returns the number the curve has afterwards: n on success, its old number when refused, 0 for an
// invalid index. Every curve already in the target plot must agree with it in both axis types and
// the X expression, and in plot type where that applies. A number not used on the page has no
// curve to disagree, so it is accepted.
int MoveToPlotNumber(PlotRecordCopy& work, int listed, int curve, int n, bool plotTypeInUse,
                     const CG2DDoc* doc) {
  if (!Valid(work, listed, curve)) return 0;
  PlotWaveform& moved = work[static_cast<std::size_t>(curve)];
  if (n < 1) return moved.plotNumber;
  for (int i = 0; i < listed; ++i) {
    const PlotWaveform& other = work[static_cast<std::size_t>(i)];
    if (i == curve || other.pageIndex != moved.pageIndex || other.plotNumber != n) continue;
    const bool fits =
        (!plotTypeInUse || other.plotKind == moved.plotKind) && other.axisLinear[0] == moved.axisLinear[0] &&
        other.axisLinear[1] == moved.axisLinear[1] && SameXExpression(moved, curve, other, i, doc);
    if (!fits) return moved.plotNumber;
  }
  moved.plotNumber = n;
  return n;
}

// The type belongs to the plot, so every listed curve with the same page and number gets it, which
// keeps the plot's curves compatible for MoveToPlotNumber. The count must not exceed the size of
// work, as first() requires.
void SetPlotType(PlotRecordCopy& work, int listed, int curve, int type) {
  if (!Valid(work, listed, curve) || type < kPlotRectangular || type > kPlotSmith) return;
  const int page = work[static_cast<std::size_t>(curve)].pageIndex;
  const int plot = work[static_cast<std::size_t>(curve)].plotNumber;
  for (PlotWaveform& c : std::span(work).first(static_cast<std::size_t>(listed)))
    if (c.pageIndex == page && c.plotNumber == plot) c.plotKind = type;
}

namespace {

// The curve's stored run points drawn again as its plot type shows them:
// a rectangular plot the real values of X and Y, a polar plot or Smith
// chart the real and imaginary parts of Y, taken from the columns the run
// kept beside them; the extents follow. Nothing without those columns.
void RebuildPlottedPoints(CG2DDoc& doc, PlotWaveform& c) {
  constexpr int kXReal = 1, kYReal = 2, kYRe = 4, kYIm = 5;
  const bool rectangular = c.plotKind == kPlotRectangular;
  const int xFrom = c.auxColumns[rectangular ? kXReal : kYRe];
  const int yFrom = c.auxColumns[rectangular ? kYReal : kYIm];
  // Column 0 is the run's own variable, shared by every curve.
  if (xFrom < 0 || yFrom < 0 || c.xColumn <= 0 || c.yColumn <= 0) return;
  // The extents are reset only after the column checks, so a curve that cannot be rebuilt keeps
  // both its points and its old extents.
  ResetExtents(c.extents);
  // The branch count is the smallest of the three lists, so no first or last point is read beyond
  // its array. The last point is included, and a negative first point starts at 0.
  const std::size_t branches = std::min({doc.branches.size(), c.firstPoint.size(), c.lastPoint.size()});
  for (std::size_t b = 0; b < branches; ++b)
    for (int p = std::max(0, c.firstPoint[b]); p <= c.lastPoint[b]; ++p) {
      // A value read is only good until the next read.
      const double* x = doc.GetPointValue(nullptr, xFrom, p);
      if (!x) continue;
      // The value is copied at once because the read of Y may invalidate the pointer to X. Both
      // values are read before either is stored, and a point with one missing is skipped whole,
      // leaving its stored pair and the extents untouched.
      double xv = *x;
      const double* y = doc.GetPointValue(nullptr, yFrom, p);
      if (!y) continue;
      double yv = *y;
      doc.SetPointValue(nullptr, c.xColumn, p, &xv);
      doc.SetPointValue(nullptr, c.yColumn, p, &yv);
      CurveExtents& e = c.extents;
      e.minX = std::min(e.minX, xv), e.maxX = std::max(e.maxX, xv);
      e.minY = std::min(e.minY, yv), e.maxY = std::max(e.maxY, yv);
    }
  // The units are updated last, once the extents cover all the rebuilt points.
  for (int axis = 0; axis < kPlotAxes; ++axis) doc.UpdateScaleUnits(&c, axis);
}

}  // namespace

// Works with either copy as the source, so the same code applies edits or restores the old values.
// The smallest of the three counts keeps all indices inside both the records and the copy.
void ApplyPlotFields(CG2DDoc& doc, const PlotRecordCopy& source, int count, bool plotTypeInUse) {
  const int n = std::min({count, doc.recordCount, static_cast<int>(source.size())});
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& from = source[static_cast<std::size_t>(i)];
    PlotWaveform& to = doc.plotRecords[i];
    to.compactPlot = from.compactPlot;
    to.plotNumber = from.plotNumber;
    to.hidden = from.hidden;
    if (plotTypeInUse && to.plotKind != from.plotKind) {
      // The new type must be stored before the points are rebuilt, since RebuildPlottedPoints
      // picks its source columns from it. Changing to polar takes the real and imaginary parts of
      // Y, changing back takes the real values of X and Y.
      to.plotKind = from.plotKind;
      // A chart scales its radius: the Y high bound of a polar plot, 1 for
      // a Smith chart; rectangular axes are linear there.
      if (to.plotKind != kPlotRectangular) to.axisLinear[0] = to.axisLinear[1] = 1;
      if (doc.kind == kKindPlot2D) RebuildPlottedPoints(doc, to);
    }
    for (int a = 0; a < kPlotAxes; ++a) to.expressionText[a] = from.expressionText[a];
    FreePlotCurveBuffers(&to);
  }
  // Renumbering waits until all records have their new numbers, because doing it inside the loop
  // would mix old and new ones.
  doc.RenumberPlots();
}

// Zero and negative input become 1, and anything above the maximum becomes the maximum.
int StoredRefreshInterval(int typed) { return std::clamp(typed, 1, kRefreshIntervalMax); }

// ---- format page

std::vector<int> CurvesSharing(const PlotRecordCopy& work, int listed, int curve, int axis,
                               const PlotAxisOptions& options) {
  std::vector<int> curves;
  if (!Valid(work, listed, curve)) return curves;
  // Y bounds are shared across the plot only with the same-scales option; X is always shared. The
  // selected curve is part of the result in either case, so callers need not treat it separately.
  if (axis == 1 && !options.sameYScales) return {curve};
  for (int i = 0; i < listed; ++i)
    if (SamePlot(work[static_cast<std::size_t>(i)], work[static_cast<std::size_t>(curve)]))
      curves.push_back(i);
  return curves;
}

bool SetBound(PlotRecordCopy& work, int listed, int curve, int axis, bool high, double value,
              const PlotAxisOptions& options) {
  if (!Valid(work, listed, curve) || axis < 0 || axis > 1 || !std::isfinite(value)) return false;
  PlotWaveform& c = work[static_cast<std::size_t>(curve)];
  if (high && axis == 1 && c.plotKind == kPlotPolar && value <= 0) return false;
  // The new bound is checked against the opposite one so that the range never gets zero length: on
  // 0 to 10, a high of 0 is refused. A low above the high is accepted, giving a descending axis. A
  // refusal happens before anything is written.
  const double other = high ? c.rangeLow[axis] : c.rangeHigh[axis];
  if ((!c.axisLinear[axis] && value <= 0) || value == other) return false;
  for (int i : CurvesSharing(work, listed, curve, axis, options)) {
    PlotWaveform& s = work[static_cast<std::size_t>(i)];
    (high ? s.rangeHigh : s.rangeLow)[axis] = value;
  }
  // Linking reaches listed curves on any page or plot whose X text matches, ignoring case. Both
  // bounds are copied, not just the edited one, so the linked curves end up with the same X range.
  // It runs after the loop above, when c already holds the new bound.
  if (axis == 0 && options.linkXRanges) {
    for (int i = 0; i < listed; ++i) {
      PlotWaveform& s = work[static_cast<std::size_t>(i)];
      if (i == curve || !str_equal_nocase(s.expressionText[0], c.expressionText[0])) continue;
      s.rangeLow[0] = c.rangeLow[0];
      s.rangeHigh[0] = c.rangeHigh[0];
    }
  }
  return true;
}

double StoredFirstSpacing(double typed, double low, double high) {
  const double spacing = std::fabs(typed);
  // Limits the first grid to about 100 divisions. On a range of 0 to 500 the least spacing is 5,
  // so 2 becomes 5 and -20 becomes 20, while 0 stays 0.
  const double least = std::fabs(high - low) / 100.0;
  return spacing != 0 && spacing < least ? least : spacing;
}

void SetGridSpacing(PlotRecordCopy& work, int listed, int curve, int axis, bool second, double typed,
                    const PlotAxisOptions& options) {
  if (!Valid(work, listed, curve) || axis < 0 || axis > 1 || !std::isfinite(typed)) return;
  const PlotWaveform& c = work[static_cast<std::size_t>(curve)];
  // The value is worked out once from the selected curve's range and given to all sharing curves,
  // even if their own ranges differ. The second spacing only loses its sign and has no lower
  // limit.
  const double value =
      second ? std::fabs(typed) : StoredFirstSpacing(typed, c.rangeLow[axis], c.rangeHigh[axis]);
  for (int i : CurvesSharing(work, listed, curve, axis, options))
    (second ? work[static_cast<std::size_t>(i)].boldStep : work[static_cast<std::size_t>(i)].gridStep)[axis] =
        value;
}

bool SetLogScale(PlotRecordCopy& work, int listed, int curve, int axis, bool log) {
  if (!Valid(work, listed, curve) || axis < 0 || axis > 1) return false;
  bool forced = false;
  // The axis type always applies to the whole plot, also for Y without shared scales, so the
  // option is switched on in a local copy. MoveToPlotNumber relies on the curves of a plot having
  // equal axis types.
  PlotAxisOptions wholePlot;
  wholePlot.sameYScales = 1;
  for (int i : CurvesSharing(work, listed, curve, axis, wholePlot)) {
    PlotWaveform& s = work[static_cast<std::size_t>(i)];
    s.axisLinear[axis] = log ? 0 : 1;
    if (!log) continue;
    // A logarithmic axis needs positive bounds. A range of -5 to 5 becomes 1e-6 to 5, and -5 to 0
    // becomes 1e-6 to 1e-5; the result then tells the caller that bounds were replaced. Going back
    // to linear does not bring the old bounds back.
    if (s.rangeLow[axis] <= 0) {
      s.rangeLow[axis] = 1e-6;
      forced = true;
    }
    if (s.rangeHigh[axis] <= 0) {
      s.rangeHigh[axis] = 1e-5;
      forced = true;
    }
  }
  return forced;
}

// Runs the document's own scaling on the sheet's unsaved ranges: save the document's values, load
// those of the working copy, scale, take the results into work, then restore. Returns false, with
// work and options unchanged, for an invalid index or axis or when no data range is found.
bool AutoScaleAxis(CG2DDoc& doc, PlotSheetCopies& copies, int curve, int axis, PlotAxisOptions& options) {
  const int n = std::min({copies.listedCount, doc.recordCount, static_cast<int>(copies.work.size())});
  if (curve < 0 || curve >= n || axis < 0 || axis > 1) return false;
  // What the pass may change of the document, kept to be put back.
  struct Kept {
    double low[2], high[2], step[2], span[2], previousLow[2], previousHigh[2], previousStep[2], unitFactor[2];
    std::int32_t autoScale[2], ascending[2], zeroRange[2];
  };
  // All records are saved, not only the listed ones, since the scaling works on the document as a
  // whole.
  std::vector<Kept> kept(static_cast<std::size_t>(doc.recordCount));
  for (int i = 0; i < doc.recordCount; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    Kept& k = kept[static_cast<std::size_t>(i)];
    for (int a = 0; a < 2; ++a) {
      k.low[a] = c.rangeLow[a], k.high[a] = c.rangeHigh[a], k.step[a] = c.gridStep[a], k.span[a] = c.span[a];
      k.previousLow[a] = c.previousLow[a], k.previousHigh[a] = c.previousHigh[a];
      k.previousStep[a] = c.previousStep[a], k.unitFactor[a] = c.unitFactor[a];
      k.autoScale[a] = c.autoScale[a], k.ascending[a] = c.ascending[a], k.zeroRange[a] = c.zeroRange[a];
    }
  }
  const PlotAxisOptions keptOptions = doc.axisOptions;
  doc.axisOptions.sameYScales = options.sameYScales;
  doc.axisOptions.xDivisions = options.xDivisions;
  doc.axisOptions.yDivisions = options.yDivisions;
  const PlotWaveform& selected = copies.work[static_cast<std::size_t>(curve)];
  for (int i = 0; i < n; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    const PlotWaveform& w = copies.work[static_cast<std::size_t>(i)];
    for (int a = 0; a < 2; ++a) {
      c.rangeLow[a] = w.rangeLow[a], c.rangeHigh[a] = w.rangeHigh[a], c.gridStep[a] = w.gridStep[a];
      c.span[a] = c.rangeHigh[a] - c.rangeLow[a];
    }
    // Only the selected plot is scaled, and only on the requested axis; all other listed plots are
    // switched to not automatic on both axes. The direction is recorded first because the
    // automatic mode used here keeps it.
    if (SamePlot(w, selected)) {
      c.ascending[axis] = c.rangeLow[axis] <= c.rangeHigh[axis];
      c.autoScale[axis] = kAxisAutomaticKeepDirection;
    } else {
      c.autoScale[0] = c.autoScale[1] = kAxisNotAutomatic;
    }
  }
  // The flag restricts the three scaling calls to Y; for X it is 0, and only the requested axis is
  // copied back below.
  const int yOnly = axis == 1 ? 1 : 0;
  const bool found = doc.FindDataRanges(yOnly) != 0;
  if (found) {
    doc.UnifyGroupScalesFor(yOnly);
    doc.MakeNiceScales(0, yOnly);
    // Without shared Y scales, a Y request changes the selected curve alone, although the whole
    // plot took part in the pass.
    std::vector<int> targets{curve};
    if (axis == 0 || options.sameYScales) {
      targets.clear();
      for (int i = 0; i < n; ++i)
        if (SamePlot(copies.work[static_cast<std::size_t>(i)], selected)) targets.push_back(i);
    }
    for (int i : targets) {
      const PlotWaveform& c = doc.plotRecords[i];
      PlotWaveform& w = copies.work[static_cast<std::size_t>(i)];
      // The bounds are swapped if they came out against the recorded direction: an axis that ran
      // from 10 down to 0 and comes back as 0 and 12 is stored as 12 and 0.
      double low = c.rangeLow[axis], high = c.rangeHigh[axis];
      // The pass keeps the direction the bounds had.
      if ((low < high) != (c.ascending[axis] != 0)) std::swap(low, high);
      w.rangeLow[axis] = low, w.rangeHigh[axis] = high, w.gridStep[axis] = c.gridStep[axis];
    }
    options.xDivisions = doc.axisOptions.xDivisions;
    options.yDivisions = doc.axisOptions.yDivisions;
  }
  // This runs whether or not data was found, as the records were already overwritten before the
  // search. A value the pass changes has to be in Kept as well to be put back.
  for (int i = 0; i < doc.recordCount; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    const Kept& k = kept[static_cast<std::size_t>(i)];
    for (int a = 0; a < 2; ++a) {
      c.rangeLow[a] = k.low[a], c.rangeHigh[a] = k.high[a], c.gridStep[a] = k.step[a], c.span[a] = k.span[a];
      c.previousLow[a] = k.previousLow[a], c.previousHigh[a] = k.previousHigh[a];
      c.previousStep[a] = k.previousStep[a], c.unitFactor[a] = k.unitFactor[a];
      c.autoScale[a] = k.autoScale[a], c.ascending[a] = k.ascending[a], c.zeroRange[a] = k.zeroRange[a];
    }
  }
  doc.axisOptions = keptOptions;
  return found;
}

// Accepts one whole decimal number with spaces around it: " 12 " gives 12, while "12a", "1.5" and
// an empty text are refused. On refusal *value is not touched, so the caller keeps its old count.
bool ReadDivisions(const std::string& text, std::int32_t* value) {
  const char* begin = text.c_str();
  while (*begin == ' ') ++begin;
  char* end = nullptr;
  const long n = std::strtol(begin, &end, 10);
  if (end == begin) return false;
  while (*end == ' ') ++end;
  if (*end != '\0' || n < kDivisionsMin || n > kDivisionsMax) return false;
  *value = static_cast<std::int32_t>(n);
  return true;
}

// With apply set the working copy goes into the records; without it the restore copy does, which
// takes applied edits back. Change flags are recorded only when applying, and nothing here clears
// them; Make does.
void ApplyFormatFields(CG2DDoc& doc, PlotSheetCopies& copies, bool apply) {
  const PlotRecordCopy& source = apply ? copies.work : copies.restore;
  const int n = std::min({copies.listedCount, doc.recordCount, static_cast<int>(source.size())});
  // The Smith text is evaluated in the circuit's context (its parameters).
  auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&doc);
  CThread* circuit = limits && limits->Context() ? limits->Context() : GetGlobalSettings();
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& from = source[static_cast<std::size_t>(i)];
    PlotWaveform& to = doc.plotRecords[i];
    to.slopeCalculation = from.slopeCalculation;
    // A Smith text that does not give a positive value stands as "1".
    std::string error;
    // An error, zero or a negative value falls back to 1, and text and value are replaced together
    // so that they agree.
    const double smith = EvaluateTextWithResult(from.smithText.c_str(), &error, circuit, 0);
    const bool smithOk = error.empty() && smith > 0;
    to.smithText = smithOk ? from.smithText : "1";
    to.smithValue = smithOk ? smith : 1.0;
    for (int t = 0; t < kPlotFormatTypes; ++t)
      for (int a = 0; a < kPlotAxes; ++a) to.numberFormats[t][a] = from.numberFormats[t][a];
    for (int a = 0; a < 2; ++a) {
      if (apply) {
        // The comparison must come before the assignments below, which make the two sides equal.
        // The flags let WriteSheetToRows leave the range texts of untouched axes as the user typed
        // them.
        if (to.rangeLow[a] != from.rangeLow[a] || to.rangeHigh[a] != from.rangeHigh[a] ||
            to.gridStep[a] != from.gridStep[a] || to.boldStep[a] != from.boldStep[a])
          copies.rangeChanged[static_cast<std::size_t>(i)][a] = 1;
        if (to.axisLinear[a] != from.axisLinear[a])
          copies.scaleTypeChanged[static_cast<std::size_t>(i)][a] = 1;
      }
      // Equal bounds are not taken over, so the record keeps its former range and the span never
      // becomes 0 through this assignment. Spacings, axis type and units are still copied.
      if (from.rangeLow[a] != from.rangeHigh[a]) {
        to.rangeLow[a] = from.rangeLow[a];
        to.rangeHigh[a] = from.rangeHigh[a];
        to.span[a] = to.rangeHigh[a] - to.rangeLow[a];
      }
      to.axisLinear[a] = from.axisLinear[a];
      to.gridStep[a] = from.gridStep[a];
      to.boldStep[a] = from.boldStep[a];
      to.unitText[a] = from.unitText[a];
      to.scaleUnit[a] = from.scaleUnit[a];
    }
    // The X axis's prefix, name and formats are the plot's.
    for (int j = 0; j < n; ++j) {
      PlotWaveform& other = doc.plotRecords[j];
      if (j == i || !SamePlot(other, from)) continue;
      other.smithText = to.smithText;
      other.smithValue = to.smithValue;
      for (int t = 0; t < kPlotFormatTypes; ++t) other.numberFormats[t][0] = to.numberFormats[t][0];
      other.unitText[0] = to.unitText[0];
      other.scaleUnit[0] = to.scaleUnit[0];
    }
  }
  // A separate loop, so that every record has its final bounds and axis types before any range is
  // applied.
  for (int i = 0; i < n; ++i) {
    doc.ApplyCurveRange(i, 0);
    doc.ApplyCurveRange(i, 1);
    FreePlotCurveBuffers(&doc.plotRecords[i]);
  }
}

// ---- write-back

bool WriteSheetToRows(CAnalysisLimitsDoc& doc, const PlotSheetCopies& copies, bool plotTypeInUse,
                      SheetRowPages pages) {
  bool changed = false;
  const int n = std::min({copies.listedCount, doc.recordCount, static_cast<int>(copies.work.size())});
  // While this is false, range, spacing and axis type edits stay in the records and do not reach
  // the rows; the other settings are still written.
  const bool scales = doc.axisOptions.reserved != 0;
  for (int i = 0; i < n; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.rowIndex < 0 || c.rowIndex >= doc.PlotRowCount()) continue;
    PlotRow& row = doc.rows[static_cast<std::size_t>(c.rowIndex)];
    PlotRow before;
    // The old row is copied before the first write so that the comparison at the end sees the
    // state on entry.
    CopyPlotRow(&before, row);
    SetPlotRowGroup(&row, c.plotNumber);
    if (plotTypeInUse) row.chartType = c.plotKind;
    row.enable = c.hidden ? 2 : 0;
    row.slopeCalculation = c.slopeCalculation;
    row.smithScaleFactor = c.smithText;
    for (int a = 0; a < 2; ++a) {
      row.scaleFactor[a] = c.unitText[a];
      row.scaleUnits[a] = c.scaleUnit[a];
      // The text holds the high bound first and leaves out a low of 0: 0 to 5 is written as "5",
      // and -1 to 5 as "5,-1". Bounds are written with six significant digits, and a zero spacing
      // as an empty text. Equal bounds leave the old range text standing.
      if (scales && copies.rangeChanged[static_cast<std::size_t>(i)][a]) {
        if (c.rangeLow[a] != c.rangeHigh[a]) {
          std::string range = FormatG("%.6g", c.rangeHigh[a]);
          if (c.rangeLow[a] != 0) range += FormatG(",%.6g", c.rangeLow[a]);
          (a == 0 ? row.xRng : row.yRng) = range;
        }
        (a == 0 ? row.rangeGridX : row.rangeGridY) = c.gridStep[a] != 0 ? FormatG("%g", c.gridStep[a]) : "";
        (a == 0 ? row.rangeBoldX : row.rangeBoldY) = c.boldStep[a] != 0 ? FormatG("%g", c.boldStep[a]) : "";
      }
      if (scales && copies.scaleTypeChanged[static_cast<std::size_t>(i)][a]) {
        const std::uint16_t bit = a == 0 ? kRowLinearX : kRowLinearY;
        // The cast is needed because the bit operations promote the 16-bit options to int.
        row.options = static_cast<std::uint16_t>(c.axisLinear[a] ? row.options | bit : row.options & ~bit);
      }
      row.formats.first[a] = c.numberFormats[0][a];
      row.formats.second[a] = c.numberFormats[1][a];
      row.formats.third[a] = c.numberFormats[2][a];
    }
    row.style = c.style;
    // Alias, order and the output bit are touched only if the caller has that page; otherwise the
    // row keeps its own values.
    if (pages.numericOutput) {
      row.alias = c.alias;
      row.numOutOrder = c.numOutOrder;
      // Either source is enough to set the bit, so it is cleared only when the Y print setting and
      // the curve flag are both off.
      const bool prints = c.numOutPrintY != 0 || (c.curveFlags & kCurvePrintsValues) != 0;
      row.options = static_cast<std::uint16_t>(prints ? row.options | kRowNumericOutput
                                                      : row.options & ~kRowNumericOutput);
    }
    if (pages.waveform && !c.digital) {
      row.waveformSave.waveOrder = c.plotOrder;
      CopyCaseSelection(row.waveformSave.cases, c.rowExtra);
    }
    // Once one row has changed the comparison is skipped for the rest, but those rows are still
    // written.
    changed = changed || !SameRowSettings(before, row);
  }
  return changed;
}

}  // namespace orvx
