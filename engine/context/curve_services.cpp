// The plot document's run-side work on its curves: the evaluation and
// storing of curve points the end-of-branch processing uses, ADD curves,
// the totals of the run counters and the difference-check report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/files/text_file.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/plot_sink.h"
#include "engine/context/run_host.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "expr/compiler/expr_opcodes.h"
#include "expr/compiler/final_pass.h"
#include "expr/eval/run_services.h"

namespace orvx {

// Maxima start at -1e200 and minima at 1e200, so the first value folded in replaces both. Extents
// that have taken no value keep a maximum below their minimum.
void ResetExtents(CurveExtents& e) {
  e.maxX = e.maxY = e.max2 = -1e200;
  e.minX = e.minY = e.min2 = 1e200;
  e.points = nullptr;
  e.count = 0;
  e.secondaryChanged = 0;
  e.xMaxIndex = e.xMinIndex = 0;
}

// A digital curve uses the real part alone, an analog one whatever complex_real_or_mag makes of
// the value. With clamp set, an infinite value becomes 1e300 or -1e300.
double CurveRealValue(const ComplexValue& value, bool digital, bool clamp) {
  const double v = digital ? value.re : complex_real_or_mag(value);
  return clamp ? std::clamp(v, -1e300, 1e300) : v;
}

// pointNumber serves only as the gate against firstCountedPoint; storedIndex is what the extents
// remember as the place of an X extreme. A negative context index reads record 0.
void PlotWaveform::UpdateExtents(int contextIndex, int pointNumber, int storedIndex) {
  if (pointNumber < firstCountedPoint) return;
  PlotWaveformContext* c = ContextRecord(contextIndex < 0 ? 0 : contextIndex);
  if (!c) return;
  FoldCurveExtents(*this, extents, RealX(*c), RealY(*c), storedIndex);
}

// Each coordinate is folded on its own, so a point whose X cannot be used still contributes its Y.
void FoldCurveExtents(const PlotWaveform& curve, CurveExtents& extents, double x, double y, int storedIndex) {
  const double value[2] = {x, y};
  double* maximum[2] = {&extents.maxX, &extents.maxY};
  double* minimum[2] = {&extents.minX, &extents.minY};
  for (int a = 0; a < 2; ++a) {
    const double v = value[a];
    // On a logarithmic axis zero and negative values are left out. The test is written as !(v > 0)
    // so that a NaN is left out there too; on a linear axis a NaN passes this line but fails both
    // comparisons below.
    if (v == kNoCurveValue || (!curve.axisLinear[a] && !(v > 0))) continue;
    // Maximum and minimum are tested separately because the first value must set both. The
    // comparisons are strict, so among equal extremes the index of the earliest one stays.
    if (v > *maximum[a]) {
      *maximum[a] = v;
      if (a == 0) extents.xMaxIndex = storedIndex;
    }
    if (v < *minimum[a]) {
      *minimum[a] = v;
      if (a == 0) extents.xMinIndex = storedIndex;
    }
    // The values of an automatically scaled axis seen while the other
    // coordinate lies inside that (fixed) axis's range.
    const int o = 1 - a;
    // This holds for at most one of the two axes, since it needs one automatic and the other not.
    // That is why max2 and min2 can be single fields without a note of the axis they belong to.
    if (curve.autoScale[a] == kAxisAutomatic && curve.autoScale[o] != kAxisAutomatic &&
        curve.plotKind == kPlotRectangular) {
      // The fixed range may be given in either direction: 10 to 2 is read as 2 to 10.
      const double lo = std::min(curve.rangeLow[o], curve.rangeHigh[o]);
      const double hi = std::max(curve.rangeLow[o], curve.rangeHigh[o]);
      if (value[o] >= lo && value[o] <= hi) {
        if (v > extents.max2) {
          extents.max2 = v;
          extents.secondaryChanged = 1;
        }
        if (v < extents.min2) {
          extents.min2 = v;
          extents.secondaryChanged = 1;
        }
      }
    }
  }
}

// Either flag is enough. A cache that is being replayed is not recorded again.
bool RecordsWholeWaveform(const PlotWaveformContext& c) {
  constexpr std::uint64_t kWholeWaveformFlags = (1ULL << 19) | (1ULL << 38);
  return c.y && (c.y->featureFlags & kWholeWaveformFlags) && !c.cache.replay;
}

// The record index is set to the number of points already held before the store is handed out, so
// an evaluation records behind them. StoreCurvePoint counts the point later; a null result means
// evaluate without recording.
FFTStore* RecordingStore(PlotWaveformContext& c) {
  if (!RecordsWholeWaveform(c)) return nullptr;
  c.cache.recordIndex = c.cache.points;
  return &c.cache;
}

// Slot 0 stands in when no slot is listed as started. The result can be null, and the callers must
// test it.
CThread* CG2DDoc::FirstStartedContext() {
  if (!ownerDoc) return nullptr;
  return CCTDoc::GetThread(ownerDoc, startedSlots.empty() ? 0 : startedSlots.front());
}

// A negative curve evaluates all curves, otherwise just the one; a number past the end evaluates
// nothing and gives 0. The first error ends the work, so the curves after it still hold the values
// of an earlier point. The point counter goes up before evaluation, even when that fails.
int CG2DDoc::EvaluateCurvePoint(CThread* context, int curve, int mode) {
  if (!context) return 0;
  ++context->pointCounter;
  // The run's own points are counted for the display reduction (values
  // read back or read again after the run are not).
  if ((mode & (kEvalReadBack | kEvalReRead)) == 0) ++context->pointTotal;
  const int count = static_cast<int>(Records().size());
  const int from = curve < 0 ? 0 : curve;
  const int to = curve < 0 ? count : std::min(curve + 1, count);
  for (int i = from; i < to; ++i) {
    PlotWaveformContext* c = plotRecords[i].ContextRecord(context->contextIndex);
    if (!c) continue;
    for (int axis = 0; axis < 2; ++axis) {
      CRPNHeader* h = axis == 0 ? c->x.get() : c->y.get();
      ComplexValue* value = axis == 0 ? &c->xValue : &c->yValue;
      if (!h) continue;
      // Imported values have to be in place before the expression that uses them is evaluated just
      // below.
      if (c->imports[axis] && LivePlotting().readImports)
        LivePlotting().readImports(*this, *context, i, axis);
      // The Y of a whole-waveform curve records its arguments (and reads 0).
      FFTStore* store = value == &c->yValue && !postProcessing ? RecordingStore(*c) : nullptr;
      // The error text is copied to the context because callers such as ProcessAdd read it there,
      // not from the expression.
      if (int code = h->gettotal(nullptr, value, store)) {
        context->ErrorText = h->errorText;
        return code;
      }
    }
  }
  // A point of the run (not a curve computed again afterwards) tests the
  // warning conditions.
  if (curve < 0 && !postProcessing && !context->warnings.empty()) return ListWarnings(context);
  return 0;
}

// The result points into the context, so it follows the running value. ProcessAdd makes the same
// choice for the cell it writes; a new analysis kind has to be added in both places.
double* CG2DDoc::RunXVariable(CThread& context) {
  if (analysisKind == kAnalysisAC || analysisKind >= kAnalysisStability) return &context.expression.F;
  if (analysisKind == kAnalysisDC) return &context.expression.dcSweep;
  return &context.time;
}

// One set of hooks serves the whole process and is created on the first call. A hook may be unset,
// so test it before calling it, as the callers here do.
LivePlotHooks& LivePlotting() {
  static LivePlotHooks hooks;
  return hooks;
}

// The live path needs both a sink and an installed hook; if either is absent, the point goes to
// the document's own store.
int CG2DDoc::StoreRunPoint(CThread* context, int curve) {
  if (plotSink && LivePlotting().storePoint) return LivePlotting().storePoint(*this, context, curve, 0);
  return StoreCurvePoint(context, curve, 0, 0);
}

void CG2DDoc::EndLiveCase(CThread* context) {
  if (plotSink && LivePlotting().caseEnded) LivePlotting().caseEnded(*this, context);
}

// Stores the values that EvaluateCurvePoint left in the context's record, so that call must come
// first. A result of 0 does not prove that a point was stored: a bad curve number, an absent
// record and a full store also give 0.
int CG2DDoc::StoreCurvePoint(CThread* context, int curve, int /*last*/, int postProcessingFlag) {
  if (!context || curve < 0 || curve >= static_cast<int>(Records().size())) return 0;
  PlotWaveform& c = plotRecords[curve];
  PlotWaveformContext* r = c.ContextRecord(context->contextIndex);
  if (!r) return 0;
  // A case run beside others keeps its points until the batch is done.
  // The whole-waveform arguments the evaluation recorded belong to the
  // stored point.
  const bool runPoint = !postProcessingFlag && !postProcessing;
  // Called only once the point has been taken, so a failed store does not count recorded arguments
  // that have no point.
  auto countRecorded = [&] {
    return runPoint && !r->cache.CountRecordedPoint(*RunXVariable(*context)) ? kErrOutOfMemory : 0;
  };
  // The values are copied into the batch entry with their point number, and the curve's own
  // counters stay untouched.
  if (DeferredCase* deferred = CurrentDeferredCase()) {
    deferred->entries.push_back({curve, context->pointCounter, c.RealX(*r), c.RealY(*r)});
    return countRecorded();
  }
  // A store that takes nothing more (failed, or its counter at its end)
  // stops this curve's points without an error of its own.
  if (!AdvancePointCount(*this, context, curve)) return 0;
  const int point = CurrentPointIndex(*this, context, curve);
  const std::size_t branch = static_cast<std::size_t>(std::max(0, context->currentBranch));
  // Undoes AdvancePointCount when a value cannot be written, so the counters do not cover a point
  // without values. In the document's own store currentPoint 7 and lastPoint 7 both return to 6;
  // in another store only the branch's lastPoint is the counter.
  auto takeBack = [&] {
    if (&ChoosePointStore(pointStore, context) == &pointStore) {
      --c.currentPoint;
      if (branch < c.lastPoint.size() && c.lastPoint[branch] > c.currentPoint)
        c.lastPoint[branch] = c.currentPoint;
    } else {
      --c.lastPoint[branch];
    }
  };
  // In post-processing the shared independent-variable column already holds
  // the branch's values.
  if (!((postProcessingFlag || postProcessing) && c.xColumn == 0)) {
    const double x = c.RealX(*r);
    if (!SetPointValue(context, c.xColumn, point, &x)) {
      takeBack();
      return kErrOutOfMemory;
    }
  }
  const double y = c.RealY(*r);
  if (!SetPointValue(context, c.yColumn, point, &y)) {
    takeBack();
    return kErrOutOfMemory;
  }
  // The last values are updated only after both columns were written, so they describe a point
  // that is really stored.
  if (branch < c.branches.size()) {
    c.branches[branch].lastValue[0] = c.RealX(*r);
    c.branches[branch].lastValue[1] = y;
  }
  return countRecorded();
}

namespace {

// The five operand values of an ADD node: first curve, x1, second curve,
// x2, step. False when the list does not hold them.
bool AddOperands(const RPNNode* add, double values[5]) {
  // Walks back from the ADD node, so the operands are met last to first and fill the array from
  // index 4 down. On false the array may be partly filled.
  const RPNNode* n = add;
  for (int i = 4; i >= 0; --i) {
    n = n->prev;
    if (!n) return false;
    values[i] = n->value.re;
  }
  return true;
}

// A curve number from an ADD curve operand (2 x curve + part bit); -1 when
// it names no curve of the document.
int AddCurveNumber(double operand, int curveCount) {
  // With 3 curves the operands 0 to 5 are accepted: 4 and 5 both give curve 2, and 6 gives -1. The
  // negated test also turns a NaN into -1 before the cast.
  if (!(operand >= 0 && operand < 2.0 * curveCount)) return -1;
  return static_cast<int>(operand) / 2;
}

}  // namespace

// Computes the ADD curves again for the context's current branch. For each one, two positions move
// by the same step along the two source curves, and every position pair gives one evaluated and
// stored point. A failure in one curve does not stop the others.
int CG2DDoc::ProcessAdd() {
  CThread* t = FirstStartedContext();
  if (!t) return 0;
  int result = 0;
  std::string resultText;
  auto fail = [&](int code, const std::string& text) {
    // Every curve is still processed; the first failure is the result.
    if (result == 0) {
      result = code;
      resultText = text;
    }
  };
  try {
    MathGuardScope guard(&t->threadRecord);
    const int branch = t->currentBranch;
    const std::size_t b = static_cast<std::size_t>(branch);
    // The expressions are evaluated with the temperature and case number that belong to this
    // branch.
    if (branch >= 0 && b < branches.size()) {
      t->options.TEMP = branches[b].temperature;
      t->caseValue = branches[b].caseNumber;
    }
    std::vector<int> redraw;
    double* slot = &t->time;
    if (analysisKind == kAnalysisAC || analysisKind >= kAnalysisStability)
      slot = &t->expression.F;
    else if (analysisKind == kAnalysisDC)
      slot = &t->expression.dcSweep;

    const int count = static_cast<int>(Records().size());
    bool processed = false;
    for (int i = 0; i < count; ++i) {
      PlotWaveform& curve = plotRecords[i];
      PlotWaveformContext* c = curve.ContextRecord(t->contextIndex);
      if (!c || !c->y || !(c->y->featureFlags & kFeatureAddCurves)) continue;
      if (branch < 0 || b >= curve.firstPoint.size()) continue;
      processed = true;
      char prompt[512];
      std::snprintf(prompt, sizeof prompt, "Processing %s\n", curve.expressionText[1].c_str());
      Services::Status().SetPrompt(prompt);
      // The list keeps one curve for each plot, so several ADD curves in the same plot lead to a
      // single redraw.
      const bool listed = std::any_of(redraw.begin(), redraw.end(), [&](int j) {
        const PlotWaveform& o = plotRecords[j];
        return o.plotGroup == curve.plotGroup && o.plotNumber == curve.plotNumber;
      });
      if (!listed) redraw.push_back(i);

      const int f = curve.firstPoint[b];
      if (curve.lastPoint.size() <= b) curve.lastPoint.resize(b + 1, -1);
      // The counters stand one before the first point, so the first stored point lands on f: with
      // f = 120 they start at 119. A curve that stores nothing is thereby left empty, its last
      // point below its first.
      curve.currentPoint = curve.lastPoint[b] = f - 1;
      ResetExtents(curve.extents);

      CRPNHeader* x = c->x.get();
      CRPNHeader* y = c->y.get();
      // The case indexes are borrowed for this branch and given back after the loop, also when it
      // ends on an error.
      const int savedX = x ? x->caseIndex : 0;
      const int savedY = y->caseIndex;
      if (x) x->caseIndex = branch;
      y->caseIndex = branch;
      // EvaluateCurvePoint increments before it evaluates, so the first point gets number 0.
      t->pointCounter = -1;
      t->UpdateExpressionStates(&t->threadRecord, kPassReset);

      RPNNode* node = FindAddNode(*y);
      AddState* state = node ? static_cast<AddState*>(node->state) : nullptr;
      double operand[5];
      if (state && AddOperands(node, operand)) {
        const int curve1 = AddCurveNumber(operand[0], count);
        const int curve2 = AddCurveNumber(operand[2], count);
        const PlotWaveform* s1 = curve1 >= 0 ? &plotRecords[curve1] : nullptr;
        const PlotWaveform* s2 = curve2 >= 0 ? &plotRecords[curve2] : nullptr;
        // Both sources need a first and a last point entry for this branch, since all four are
        // indexed below.
        if (!s1 || !s2 || b >= s1->firstPoint.size() || b >= s2->firstPoint.size() ||
            b >= s1->lastPoint.size() || b >= s2->lastPoint.size()) {
          fail(kErrMessageReady,
               "ADD in \"" + curve.expressionText[1] + "\" refers to a curve without points in this branch.");
        } else {
          double x1 = operand[1], x2 = operand[3], s = operand[4];
          state->curve1 = curve1;
          state->curve2 = curve2;
          state->cursor1 = s1->firstPoint[b];
          state->cursor2 = s2->firstPoint[b];
          // Column 0 is the shared independent variable, so these are the X values at which the
          // two source curves end.
          const double X1 = *GetPointValue(t, 0, s1->lastPoint[b]);
          const double X2 = *GetPointValue(t, 0, s2->lastPoint[b]);
          // A zero step stores no points, and the sign of any other step is ignored.
          if (s != 0) {
            s = std::fabs(s);
            state->active = 1;
            // Limits the curve to about a million steps. A span of 10 with a step of 1e-6 would
            // need 1e7 steps, so the step becomes 1e-5. The second test can only enlarge the step
            // further.
            if ((X1 - x1) / s > 1e6) s = (X1 - x1) * 1e-6;
            if ((X2 - x2) / s > 1e6) s = (X2 - x2) * 1e-6;
            // The curve ends as soon as either position reaches the end of its source.
            while (x1 < X1 && x2 < X2) {
              state->x1 = x1;
              state->x2 = x2;
              if (x) x->pointIndex = f;
              y->pointIndex = f;
              *slot = x2;
              // The run variable was just set to x2, so an X expression that reads it places the
              // point at the second curve's position.
              if (int code = EvaluateCurvePoint(t, i, 8)) {
                fail(code, t->ErrorText);
                break;
              }
              const int last = (X1 <= x1 + s) || (X2 <= x2 + s);
              postProcessing = 1;
              const int stored = StoreCurvePoint(t, i, last, 1);
              postProcessing = 0;
              // Tested only after postProcessing is cleared, so leaving the loop here does not
              // leave that flag set.
              if (stored) {
                fail(stored, "The points of \"" + curve.expressionText[1] + "\" could not be stored.");
                break;
              }
              // Passing firstCountedPoint as the point number always satisfies the gate in
              // UpdateExtents, so every stored ADD point counts towards the extents.
              curve.UpdateExtents(t->contextIndex, curve.firstCountedPoint, curve.currentPoint);
              // The expression states move on only after the point was stored, commit before
              // history; the next evaluation builds on them.
              t->UpdateExpressionStates(nullptr, kPassCommit);
              t->UpdateExpressionStates(nullptr, kPassHistory);
              // A step too small to move either position ends the curve
              // instead of repeating one point for ever.
              if (x1 + s == x1 && x2 + s == x2) break;
              x1 += s;
              x2 += s;
            }
          }
        }
      }
      if (x) x->caseIndex = savedX;
      y->caseIndex = savedY;
      if (state) state->active = 0;
      Services::Status().ClearPrompt();
    }
    if (processed && !GetRunHost().QuietBatch())
      for (int i : redraw) DrawCurvesInViews(i);
    // Written last, because evaluating later curves may have replaced the text that belongs to the
    // first failure.
    if (result != 0) t->ErrorText = resultText;
  } catch (std::exception& e) {
    // An exception, unlike a recorded failure, ends the work on all remaining curves and skips the
    // redraw.
    AppendErrorStack(e, "CG2DDoc::ProcessAdd");
    return GetExceptionText(t->ErrorText, e);
  }
  return result;
}

int CG2DDoc::AddCurveFromExpression(CThread* context, const std::string& text, int /*plotFlags*/,
                                    int* /*curve*/) {
  // Only documents that set up curves from expressions can make one.
  const std::string message = "No curve can be made of \"" + text + "\" in this window.";
  // The message is shown here, and the returned code tells callers that it has been. The curve
  // number is left unset.
  ReportMessage(context ? context : GetDocThread(ownerDoc), 0, "dBF", view, "Error", message.c_str());
  return kErrAlreadyReported;
}

// Stops at the first expression that fails; curves made before it remain. On success the caller's
// number is that of the last expression's curve.
int CG2DDoc::AddFinalExpressionCurves(CThread* context, int* curve, bool isAC) {
  const int flags = isAC ? kFinalCurveFlagsAC : kFinalCurveFlags;
  for (const std::string& text : finalExpressions) {
    // The -1 makes a successful call that reports no curve number recognisable below.
    int made = -1;
    if (const int code = AddCurveFromExpression(context, text, flags, &made)) return code;
    if (curve) *curve = made;
    if (made >= 0 && made < static_cast<int>(Records().size())) {
      PlotWaveform& c = plotRecords[made];
      // With both axes linear, FoldCurveExtents also accepts zero and negative values.
      c.axisLinear[0] = c.axisLinear[1] = 1;
    }
  }
  return 0;
}

// The totals are rebuilt from zero, so repeated calls do not count anything twice.
void CG2DDoc::SumRunCounters() {
  std::fill(std::begin(runTotals), std::end(runTotals), 0);
  totalIterations = totalSolutions = 0;
  rejectedSolutions = 0;
  if (!ownerDoc || !ownerDoc->threads) return;
  for (int i = 0; i < ownerDoc->threadCapacity; ++i)
    if (CThread* t = ownerDoc->threads[i]) {
      for (int k = 0; k < 7; ++k) runTotals[k] += t->timings[k];
      // The context's iteration counter is not restarted for a run, so its value at the base is
      // taken off: 500 with a base of 380 adds 120.
      totalIterations += t->totalIterations - t->runIterationBase;
      totalSolutions += t->runSolutions;
      rejectedSolutions += t->runRejected;
    }
}

namespace {

constexpr int kMaxDifferenceLines = 20;

// The state of a stored digital value (its low three bits); X for a value
// that is no integer state.
int StateOf(double value) {
  // The bound keeps the conversion to an integer defined; NaN and infinities fail it too. Of an
  // accepted value only the low bits count, so 11 gives state 3.
  if (!(std::fabs(value) < 1e15)) return 4;
  return static_cast<int>(static_cast<long long>(value) & 7);
}

}  // namespace

bool CG2DDoc::HasDifferenceChecks() {
  for (PlotWaveform& curve : Records()) {
    const PlotWaveformContext* c0 = curve.ContextRecord(0);
    if (c0 && c0->y && (c0->y->featureFlags & kFeatureDifference)) return true;
  }
  return false;
}

// Lines come ordered by case, then curve, then point, so a limit cuts off the later cases first.
// The case count is the largest of any curve, which is why each curve's own sizes are checked
// again inside.
std::vector<std::string> CG2DDoc::DifferenceErrorLines(int limit) {
  std::vector<std::string> lines;
  CThread* context = ownerDoc ? GetDocThread(ownerDoc) : nullptr;
  const char* circuitName = ownerDoc ? ownerDoc->pathName.c_str() : "";
  std::size_t caseCount = 0;
  for (const PlotWaveform& c : Records())
    caseCount = std::max(caseCount, std::min(c.firstPoint.size(), c.lastPoint.size()));
  for (std::size_t k = 0; k < caseCount; ++k) {
    for (PlotWaveform& curve : Records()) {
      const PlotWaveformContext* c0 = curve.ContextRecord(0);
      if (!c0 || !c0->y || !(c0->y->featureFlags & kFeatureDifference)) continue;
      if (k >= curve.firstPoint.size() || k >= curve.lastPoint.size() || curve.firstPoint[k] < 0) continue;
      // The first skipCount points of each case are not judged: with a first point of 100 and a
      // skip of 3, testing starts at 103. The last point is included.
      for (int p = curve.firstPoint[k] + curve.skipCount; p <= curve.lastPoint[k]; ++p) {
        const double y = *GetPointValue(context, curve.yColumn, p);
        // A digital check signals an error by state 3, an analog one by a value of exactly 1.
        const bool error = curve.digital == 1 ? StateOf(y) == 3 : y == 1;
        if (!error) continue;
        char line[64];
        std::snprintf(line, sizeof line, "%g", *GetPointValue(context, curve.xColumn, p));
        lines.push_back(std::string(circuitName) + " At " + curve.expressionText[0] + " = " + line + ", " +
                        curve.expressionText[1] + " generated an error.\n");
        if (static_cast<int>(lines.size()) >= limit) return lines;
      }
    }
  }
  return lines;
}

// Works in two passes: first the stored points of the digital checks are compacted, then the error
// lines are taken from what remains. The stored points and the curve's counters are changed for
// good, even when no numeric output follows.
void CG2DDoc::ReportWarningConditions() {
  CThread* context = ownerDoc ? GetDocThread(ownerDoc) : nullptr;
  std::size_t caseCount = 0;
  for (const PlotWaveform& c : Records())
    caseCount = std::max(caseCount, std::min(c.firstPoint.size(), c.lastPoint.size()));
  for (std::size_t k = 0; k < caseCount; ++k) {
    for (PlotWaveform& curve : Records()) {
      PlotWaveformContext* c0 = curve.ContextRecord(0);
      if (!c0 || !c0->y || !(c0->y->featureFlags & kFeatureDifference)) continue;
      if (k >= curve.firstPoint.size() || k >= curve.lastPoint.size()) continue;
      // These read the store on each call, so they see points that Put has already moved.
      auto X = [&](int p) { return *GetPointValue(context, curve.xColumn, p); };
      auto Y = [&](int p) { return *GetPointValue(context, curve.yColumn, p); };
      auto Put = [&](int p, double x, double y) {
        SetPointValue(context, curve.xColumn, p, &x);
        SetPointValue(context, curve.yColumn, p, &y);
      };

      double tolerance = 0;
      const int first = curve.firstPoint[k];
      const int last = curve.lastPoint[k];
      if (curve.digital == 1 && DigitalDifferenceTolerance(*c0->y, tolerance) && first >= 0 &&
          last >= first) {
        // Glitches shorter than the tolerance are taken out in place; the
        // write position never passes the read position.
        int w = k == 0 ? 0 : curve.lastPoint[k - 1] + 1;
        // Writing starts right behind the previous case, which may itself have shrunk: if case 0
        // now ends at 89 and this one begins at 100, its points move down to start at 90. The
        // clamp keeps the start from lying beyond the first point to be read.
        w = std::clamp(w, 0, first);
        const int newFirst = w;
        for (int p = first; p < last; ++p) {
          const double x = X(p), y = Y(p), xn = X(p + 1), yn = Y(p + 1);
          // A point is dropped when the state changes again sooner than the tolerance. With a
          // tolerance of 2 and states 0 at 10, 3 at 15 and 0 at 16, the point at 15 goes (1 < 2)
          // and the one at 10 stays (5 >= 2). Point 0 of the store is always kept.
          if (p != 0 && StateOf(yn) != StateOf(y) && xn - x < tolerance) {
            pointsRemoved = 1;
            continue;
          }
          Put(w++, x, y);
        }
        // The last point has no successor to judge it by and is always kept, so a case never
        // becomes empty.
        Put(w, X(last), Y(last));
        // The branch limits must follow the moved points, since the next case starts from
        // lastPoint and the report reads between the two. After the final case currentPoint stands
        // at the end of the compacted data.
        curve.firstPoint[k] = newFirst;
        curve.lastPoint[k] = w;
        curve.currentPoint = w;
      }
    }
  }
  // Every check is compacted before any line is written: a report that
  // stops at its line limit must not leave later cases with their glitches.
  if (!numericOutput || numericOutput->mode != 1) return;
  // errorsReported is set only if at least one line was written.
  for (const std::string& line : DifferenceErrorLines(kMaxDifferenceLines)) {
    numericOutput->WriteText(line.c_str());
    errorsReported = 1;
  }
}

}  // namespace orvx
