#include "plots/plot2d/live_plotting.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_branches.h"
#include "engine/analysis/stability.h"
#include "engine/context/critical_sections.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "plots/waveforms/waveform_import.h"

namespace orvx {

namespace {

bool IsFrequencyRun(int kind) { return kind == kAnalysisAC || kind == kAnalysisStability; }
bool IsTimeRun(int kind) {
  return kind == kAnalysisTransient || kind == kAnalysisHmDistortion || kind == kAnalysisImDistortion;
}

int RunThreadCount(const CG2DDoc& doc) {
  return doc.ownerDoc ? std::max(1, doc.ownerDoc->runThreadCount) : 1;
}

bool CurvePlotted(const PlotWaveform& c) { return !c.hidden; }

std::size_t BranchOf(const CThread& context) {
  return static_cast<std::size_t>(std::max(0, context.currentBranch));
}

// The curve already holds a point of the context's current branch.
bool BranchHoldsPoint(const PlotWaveform& c, const CThread& context) {
  const std::size_t b = BranchOf(context);
  if (b >= c.lastPoint.size()) return false;
  const std::int32_t first = b < c.firstPoint.size() ? c.firstPoint[b] : -1;
  return c.lastPoint[b] >= 0 && c.lastPoint[b] >= first;
}

// Points of the context's current branch beyond its first point index.
int PendingPointCount(CG2DDoc& doc, CThread* context, int curve) {
  const PlotWaveform& c = doc.plotRecords[curve];
  const std::size_t b = BranchOf(*context);
  const int first = b < c.firstPoint.size() ? c.firstPoint[b] : 0;
  const bool ownStore = &ChoosePointStore(doc.pointStore, context) != &doc.pointStore;
  const int current = ownStore ? (b < c.lastPoint.size() ? c.lastPoint[b] : -1) : c.currentPoint;
  return current - first;
}

// The value at t between (t1, v1) and (t2, v2), on logarithmic axes in
// logarithms where both ends allow it.
double InterpolateAt(double t, double t1, double v1, double t2, double v2, bool logT, bool logV) {
  if (logT && t > 0 && t1 > 0 && t2 > 0) t = std::log(t), t1 = std::log(t1), t2 = std::log(t2);
  const bool logs = logV && v1 > 0 && v2 > 0;
  if (logs) v1 = std::log(v1), v2 = std::log(v2);
  const double v = t2 == t1 ? v1 : v1 + (v2 - v1) * (t - t1) / (t2 - t1);
  return logs ? std::exp(v) : v;
}

// The stored state of a digital point compared as the drawing sees it: the
// low three bits, or the whole word for multi-bit values.
bool StateDiffers(double stored, double now, bool multiBit) {
  if (multiBit) return stored != now;
  auto low = [](double v) { return std::fabs(v) < 1e15 ? static_cast<long long>(v) & 7 : -1; };
  return low(stored) != low(now);
}

// Auxiliary columns of an axis's complex value: X re and im, Y re and im.
constexpr int kAuxRe[2] = {0, 4};
constexpr int kAuxIm[2] = {3, 5};

// The axis's complex value kept in the curve's auxiliary columns at a point
// (0 for a part without a column).
ComplexValue ReadAuxiliaryValue(CG2DDoc& doc, CThread* context, const PlotWaveform& c, int axis, int point) {
  ComplexValue v{0, 0};
  const int re = c.auxColumns[kAuxRe[axis]], im = c.auxColumns[kAuxIm[axis]];
  if (re >= 0)
    if (const double* stored = doc.GetPointValue(context, re, point)) v.re = *stored;
  if (im >= 0)
    if (const double* stored = doc.GetPointValue(context, im, point)) v.im = *stored;
  return v;
}

// Where an axis's waveform references are looked up: the run's
// independent variable, or for the Y of a curve plotted in the other
// domain (against F in a transient, against T in an AC run), the curve's X.
double ImportLookupX(const CG2DDoc& doc, const CThread& context, const PlotWaveform& c,
                     const CurveRunState& r, int axis) {
  const bool otherDomain = (c.axisMark[0] == 'F' && !IsFrequencyRun(doc.analysisKind)) ||
                           (c.axisMark[0] == 'T' && !IsTimeRun(doc.analysisKind));
  if (axis == 1 && otherDomain) return r.xValue.re;
  return GetRunXValue(doc, context);
}

}  // namespace

double GetRunXValue(const CG2DDoc& doc, const CThread& context) {
  const int kind = doc.analysisKind;
  if (IsFrequencyRun(kind)) return context.expression.F;
  if (kind == kAnalysisDC) return context.expression.dcSweep;
  if (IsTimeRun(kind)) return context.time;
  return 0;
}

bool OutputStarted(const CG2DDoc& doc, const CThread& context) {
  return !doc.timeBasedRun || context.IsAtOrPastStart();
}

std::atomic<int>& DigitalChangeFlag() {
  static std::atomic<int> flag{0};
  return flag;
}

int EvaluateCurvePoint(CG2DDoc& doc, CThread* context, int curve, int mode) {
  if (!context) return 0;
  ++context->pointCounter;
  const bool runPoint = (mode & (kEvalReadBack | kEvalReRead)) == 0;
  if (runPoint) ++context->pointTotal;
  const int count = doc.recordTotal;
  if (!doc.plotRecords || curve >= count) return 0;
  const int from = curve < 0 ? 0 : curve;
  const int to = curve < 0 ? count : curve + 1;
  const int kind = doc.analysisKind;
  // A stability run's point first gives the curves its loop-gain values.
  if (runPoint && kind == kAnalysisStability)
    if (const int code = LoopGainTian(doc, *context, false)) return code;

  // A failure ends the point and stops the run; it is told once here.
  auto fail = [&](PlotWaveform& c, int axis, int code, const std::string& text) {
    context->stopFlag.store(1);
    if (!(code == kErrAlreadyReported && text.empty()))
      ReportMessage(context, 0, "PLtF", Services::ReportHost().PlotViewOf(context), 1,
                    c.expressionText[axis].c_str(), text.c_str());
    return kErrAlreadyReported;
  };

  for (int axis = 0; axis < 2; ++axis) {
    for (int i = from; i < to; ++i) {
      PlotWaveform& c = doc.plotRecords[i];
      CurveRunState* r = c.ContextRecord(context->contextIndex);
      if (!r) continue;
      CRPNHeader* h = axis == 0 ? r->x.get() : r->y.get();
      const double plotXBefore = r->plotX;
      ComplexValue v{0, 0};
      if (mode & kEvalReRead) {
        if (h) {
          const double* stored = doc.GetPointValue(context, axis == 0 ? c.xColumn : c.yColumn, h->pointIndex);
          v.re = stored ? *stored : 0;
        }
      } else if (!h) {
        // An axis that is not evaluated here reads 0.
      } else if (((mode & kEvalComplexSource) != 0) != (c.complexSource[axis] != 0)) {
        // Complex-source mode evaluates only the complex-source axes and
        // takes the others from the auxiliary columns; a run point does
        // the opposite.
        v = ReadAuxiliaryValue(doc, context, c, axis, h->pointIndex);
      } else if (axis == 0 && c.axisMark[0] == 'T' && IsFrequencyRun(kind)) {
        // "T" against frequency in an AC run, "F" against time in a transient.
        v.re = context->expression.F;
      } else if (axis == 0 && c.axisMark[0] == 'F' && IsTimeRun(kind)) {
        v.re = context->time;
      } else {
        // Waveform references read their records' values at the point's X.
        if (r->imports[axis])
          UpdateImportValues(*r, axis, ImportLookupX(doc, *context, c, *r, axis), axis == 1 && c.digital);
        if (int code = h->gettotal(nullptr, &v, axis == 1 && runPoint ? RecordingStore(*r) : nullptr))
          return fail(c, axis, code, h->errorText);
      }
      if (runPoint && doc.stopOnCondition && r->stopSignalled[axis]) {
        // A stop condition ends the run quietly.
        context->stopFlag.store(1);
        return kErrAlreadyReported;
      }
      const bool digitalY = axis == 1 && c.digital;
      const double real = CurveRealValue(v, c.digital != 0, !digitalY);
      if (axis == 0) {
        r->xValue = v;
        if (c.plotKind == kPlotRectangular) r->plotX = real;
      } else {
        r->yValue = v;
        if (c.plotKind == kPlotRectangular) {
          r->plotY = real;
        } else {
          r->plotX = v.re;
          r->plotY = v.im;
        }
      }
      if (r->plotX < plotXBefore && context->pointCounter > 0 && BranchHoldsPoint(c, *context))
        c.xWentBackwards = 1;
    }
  }
  if (runPoint && curve < 0 && !context->warnings.empty()) return doc.ListWarnings(context);
  return 0;
}

void InterpolateLastPoint(CG2DDoc& doc, CThread* context, int curve) {
  if (!context || curve < 0 || curve >= doc.recordTotal || !doc.plotRecords) return;
  PlotWaveform& c = doc.plotRecords[curve];
  const std::size_t b = BranchOf(*context);
  if (b >= c.firstPoint.size()) return;
  const int a = c.firstPoint[b];
  const double start = context->caseStartTime;
  auto read = [&](int column, int point, double* out) {
    const double* v = doc.GetPointValue(context, column, point);
    if (v) *out = *v;
    return v != nullptr;
  };
  double x = start;
  if (c.digital) {
    double y = 0;
    if (!read(c.yColumn, a + 1, &y)) return;
    doc.SetPointValue(context, c.yColumn, a, &y);
  } else {
    // The run's time of the two points: the shared column, which an own X
    // column fills with the run's independent variable.
    double t1 = 0, t2 = 0, y1 = 0, y2 = 0;
    if (!read(0, a + 1, &t1) || !read(0, a + 2, &t2) || !read(c.yColumn, a + 1, &y1) ||
        !read(c.yColumn, a + 2, &y2))
      return;
    const bool logX = c.axisLinear[0] == 0;
    const double y = InterpolateAt(start, t1, y1, t2, y2, logX, c.axisLinear[1] == 0);
    doc.SetPointValue(context, c.yColumn, a, &y);
    if (c.xColumn != 0) {
      double x1 = 0, x2 = 0;
      if (!read(c.xColumn, a + 1, &x1) || !read(c.xColumn, a + 2, &x2)) return;
      x = InterpolateAt(start, t1, x1, t2, x2, logX, logX);
      doc.SetPointValue(context, c.xColumn, a, &x);
    }
  }
  doc.SetPointValue(context, 0, a, &start);
  if (c.digital && c.xColumn != 0) doc.SetPointValue(context, c.xColumn, a, &start);
  if (x < c.extents.minX) {
    c.extents.minX = x;
    c.extents.xMinIndex = a;
  }
}

void StoreAuxiliaryColumns(CG2DDoc& doc, CThread* context, int curve, int pointIndex) {
  if (!context || curve < 0 || curve >= doc.recordTotal) return;
  PlotWaveform& c = doc.plotRecords[curve];
  CurveRunState* r = c.ContextRecord(context->contextIndex);
  if (!r) return;
  if (doc.kind == kKindPlot2D && IsFrequencyRun(doc.analysisKind)) {
    // The complex values and the two real values of an AC-type point.
    const bool digital = c.digital != 0;
    const double values[6] = {r->xValue.re,
                              CurveRealValue(r->xValue, digital, true),
                              CurveRealValue(r->yValue, digital, !digital),
                              r->xValue.im,
                              r->yValue.re,
                              r->yValue.im};
    for (int k = 0; k < 6; ++k)
      if (c.auxColumns[k] >= 0) doc.SetPointValue(context, c.auxColumns[k], pointIndex, &values[k]);
  }
  if (doc.auxiliaryStore) return;
  r->storedPoint = 1;
  if (doc.postProcessing || doc.analysisKind == kAnalysisDC) return;
  const double x = GetRunXValue(doc, *context);
  // A digital curve keeps the run's variable in its third column.
  if (c.digital) {
    if (c.auxColumns[0] >= 0) doc.SetPointValue(context, c.auxColumns[0], pointIndex, &x);
    return;
  }
  if (c.xColumn != 0) doc.SetPointValue(context, 0, pointIndex, &x);
}

int DrainCurveRing(CG2DDoc& doc, int contextIndex, int curve, int threshold, int last) {
  if (!doc.plotRecords) return 0;
  const int from = curve < 0 ? 0 : curve;
  const int to = curve < 0 ? doc.recordTotal : std::min(curve + 1, doc.recordTotal);
  const int need = std::max(2, threshold);
  int segments = 0;
  CriticalSectionGuard hold(kCsPlotDrawing);
  for (int i = from; i < to; ++i) {
    CurveRunState* r = doc.plotRecords[i].ContextRecord(contextIndex);
    if (!r) continue;
    PointRing& ring = r->ring;
    const int read = ring.read.load(std::memory_order_acquire);
    const int pending = PendingRingEntries(ring.write.load(std::memory_order_acquire), read);
    if (pending < need && !(last && pending > 1)) continue;
    for (int k = 1; k < pending; ++k) {
      const RingEntry& a = ring.Entry((read + k - 1) % kRingSize);
      const RingEntry& b = ring.Entry((read + k) % kRingSize);
      if (doc.plotSink)
        doc.plotSink->NewSegment(contextIndex, i, a.x, a.y, b.x, b.y, b.number, last && k + 1 == pending,
                                 b.branch);
      ++segments;
    }
    // The newest entry stays unread: the next segment starts there.
    ring.read.store((read + pending - 1) % kRingSize, std::memory_order_release);
  }
  return segments;
}

int StorePlotPoint(CG2DDoc& doc, CThread* context, int curve, int last, int storeOnly, int* storeError) {
  if (!context || curve < 0 || curve >= doc.recordTotal || !doc.plotRecords) return 0;
  PlotWaveform& c = doc.plotRecords[curve];
  CurveRunState* r = c.ContextRecord(context->contextIndex);
  if (!r) return 0;
  const bool plot2D = doc.kind == kKindPlot2D;
  const bool plotted = CurvePlotted(c);
  // A curve of whole-waveform functions stays empty while the run records
  // its arguments: its points are stored, and drawn once the run has ended.
  const bool live = plotted && !storeOnly && !doc.noDraw && doc.plotSink != nullptr &&
                    !(!doc.postProcessing && RecordsWholeWaveform(*r));
  const bool threaded = doc.threadedRun.load() != 0;
  const int runThreads = RunThreadCount(doc);

  // A run that starts where its output starts keeps its branch's first
  // point empty for the values at the start time (not while it runs again
  // from a saved start).
  const bool startHandling = doc.timeBasedRun && !storeOnly && context->analysisMode == kModeTransient &&
                             context->stateVariablesMode != kStatesRetrace &&
                             context->caseStartTime == context->startTime;
  bool drawThis = live;

  // Before the output start nothing is kept, but the point is still drawn.
  int result = 1;
  bool store = true;
  if (plot2D && !OutputStarted(doc, *context)) {
    result = 0;
    store = false;
  }
  int pointIndex = -1;
  if (store) {
    const std::size_t b = BranchOf(*context);
    if (!storeOnly && c.digital && r->storedPoint && r->plotX == r->previousX &&
        BranchHoldsPoint(c, *context)) {
      // A digital curve that changes twice at one time keeps one point
      // there, with the last state: the branch's newest point is replaced.
      const bool ownStore = &ChoosePointStore(doc.pointStore, context) != &doc.pointStore;
      const int newest = ownStore ? c.lastPoint[b] : c.currentPoint;
      if (DigitalChangeFlag().load() == 0) {
        const double* stored = doc.GetPointValue(context, c.yColumn, newest);
        if (stored && StateDiffers(*stored, r->plotY, c.busBitCount > 1)) DigitalChangeFlag().store(1);
      }
      if (ownStore) {
        --c.lastPoint[b];
      } else {
        --c.currentPoint;
        c.lastPoint[b] = c.currentPoint;
      }
    }
    if (!storeOnly && plot2D && !c.digital) {
      // Display reduction: only every N-th point of the run is kept and
      // drawn; the first of a branch and its last always are.
      const int n = std::max(1, doc.displayReduction);
      if (context->pointCounter > 0 && !last && context->pointTotal % n != 0) {
        r->pending = 1;
        return 0;
      }
    }
    r->pending = 0;
    if (startHandling && PendingPointCount(doc, context, curve) == -1) {
      AdvancePointCount(doc, context, curve);
      if (!c.digital) drawThis = false;
    }
    r->previousX = r->plotX;
    if (const int code = doc.StoreCurvePoint(context, curve, last, storeOnly); code == 0) {
      if (!CurrentDeferredCase()) pointIndex = CurrentPointIndex(doc, context, curve);
    } else {
      if (storeError) *storeError = code;
      store = false;
      result = 0;
    }
  }

  // The ring for the context: a threaded run waits here while the reader
  // is behind (unless a stop is asked or the plot pauses).
  bool ringEntry = false;
  const int liveBranch = std::max(0, context->currentBranch);
  if (plot2D && live && (threaded || runThreads > 1) && (!threaded || !doc.pauseFlag.load())) {
    if (threaded) {
      ringEntry = r->ring.PushWaiting(r->plotX, r->plotY, context->pointCounter, liveBranch, [&] {
        return context->stopFlag.load() != 0 || RunKeyboard().stopFlag.load() != 0 ||
               doc.pauseFlag.load() != 0;
      });
    } else {
      ringEntry = r->ring.Push(r->plotX, r->plotY, 0, context->pointCounter, liveBranch);
    }
  }
  if (store && pointIndex >= 0) StoreAuxiliaryColumns(doc, context, curve, pointIndex);

  // The branch's empty first point gets its start-time values once the
  // points it is taken from are stored, and its segment is drawn.
  if (store && startHandling && PendingPointCount(doc, context, curve) == (c.digital ? 1 : 2)) {
    InterpolateLastPoint(doc, context, curve);
    const std::size_t b = BranchOf(*context);
    if (!c.digital && live && b < c.firstPoint.size() && doc.kind != kKindFilterDesigner &&
        doc.kind != kKindAttributePlot) {
      const int a = c.firstPoint[b];
      const double* x0 = doc.GetPointValue(context, c.xColumn, a);
      const double* y0 = doc.GetPointValue(context, c.yColumn, a);
      const double* x1 = doc.GetPointValue(context, c.xColumn, a + 1);
      const double* y1 = doc.GetPointValue(context, c.yColumn, a + 1);
      if (x0 && y0 && x1 && y1) {
        CriticalSectionGuard hold(kCsPlotDrawing);
        // (Read again under the lock: a closing window takes its sink away.)
        if (doc.plotSink)
          doc.plotSink->NewSegment(context->contextIndex, curve, *x0, *y0, *x1, *y1, context->pointCounter, 0,
                                   static_cast<int>(b));
      }
    }
  }

  if (ringEntry) {
    // With several run threads drawing for themselves, this thread draws
    // its ring once as many entries as there are run threads are unread.
    if (drawThis && !threaded && runThreads > 1 && !doc.holdFlag.load() && c.plotKind != kPlotPolar &&
        plotted)
      DrainCurveRing(doc, context->contextIndex, curve, runThreads, last);
  } else if (drawThis) {
    CriticalSectionGuard hold(kCsPlotDrawing);
    if (doc.plotSink)
      doc.plotSink->NewPoint(context->contextIndex, curve, r->plotX, r->plotY, context->pointCounter, last);
  }
  return result;
}

void InstallLivePlotting() {
  LivePlotting().storePoint = [](CG2DDoc& doc, CThread* context, int curve, int last) {
    int error = 0;
    StorePlotPoint(doc, context, curve, last, 0, &error);
    return error;
  };
  LivePlotting().caseEnded = [](CG2DDoc& doc, CThread* context) { FlushPendingPoints(doc, context); };
  LivePlotting().runStarting = [](CG2DDoc& doc, CThread* context) { return StartPlotting(doc, context); };
  LivePlotting().drainRings = [](CG2DDoc& doc, CThread* context, int last) {
    if (context) DrainCurveRing(doc, context->contextIndex, -1, RingDrawThreshold(), last);
  };
  LivePlotting().readImports = [](CG2DDoc& doc, CThread& context, int curve, int axis) {
    PlotWaveform& c = doc.plotRecords[curve];
    if (CurveRunState* r = c.ContextRecord(context.contextIndex))
      UpdateImportValues(*r, axis, ImportLookupX(doc, context, c, *r, axis), axis == 1 && c.digital);
  };
}

void FlushPendingPoints(CG2DDoc& doc, CThread* context) {
  if (!context || doc.branches.empty() || !doc.plotRecords) return;
  for (int i = 0; i < doc.recordTotal; ++i) {
    PlotWaveform& c = doc.plotRecords[i];
    CurveRunState* r = c.ContextRecord(context->contextIndex);
    if (!r) continue;
    if (c.digital || r->pending) StorePlotPoint(doc, context, i, 1, 0);
  }
  if (doc.plotSink && !doc.noDraw && !doc.holdFlag.load() && RunThreadCount(doc) > 1 &&
      !doc.threadedRun.load())
    DrainCurveRing(doc, context->contextIndex, -1, 2, 1);
  CriticalSectionGuard hold(kCsPlotDrawing);
  if (doc.plotSink) doc.plotSink->CaseFlushed(context);
}

int StartPlotting(CG2DDoc& doc, CThread* context) {
  if (doc.noDraw) return 0;
  const int code = CheckPlotConsistency(doc, context);
  if (code == 0 && !doc.holdFlag.load() && doc.plotSink) doc.plotSink->BeginRun(doc);
  doc.plottingStarted = 1;
  return code;
}

namespace {

// Two curves' expressions of an axis pair are the same: compiled forms when
// both curves have them, else their texts.
bool SameExpression(const PlotWaveform& a, int axisA, const PlotWaveform& b, int axisB, bool byLabel) {
  if (byLabel) return a.label[axisA] == b.label[axisB];
  const CRPNHeader* ha = nullptr;
  const CRPNHeader* hb = nullptr;
  if (!a.contexts.empty()) ha = axisA == 0 ? a.contexts[0].x.get() : a.contexts[0].y.get();
  if (!b.contexts.empty()) hb = axisB == 0 ? b.contexts[0].x.get() : b.contexts[0].y.get();
  if (ha && hb) return SameCompiled(ha, hb);
  return a.expressionText[axisA] == b.expressionText[axisB];
}

}  // namespace

int CheckPlotConsistency(CG2DDoc& doc, CThread* context) {
  if (doc.kind != kKindPlot2D || (!doc.view && !doc.plotSink) || !doc.plotRecords) return 0;
  if (!context) context = GetDocThread(doc.ownerDoc);
  const int count = doc.recordTotal;
  for (int i = 0; i < count; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    if (c.hidden || c.compactPlot < 1) continue;
    // The first curve of the same page and plot, in array order.
    int first = i;
    for (int j = 0; j < i; ++j) {
      const PlotWaveform& o = doc.plotRecords[j];
      if (!o.hidden && o.pageIndex == c.pageIndex && o.compactPlot == c.compactPlot) {
        first = j;
        break;
      }
    }
    if (first == i) continue;
    const PlotWaveform& f = doc.plotRecords[first];
    int code = 0, column = -1;
    if (c.plotKind != f.plotKind) {
      code = kErrPlotKindsDiffer;
    } else if ((c.axisLinear[0] != 0) != (f.axisLinear[0] != 0) ||
               (c.axisLinear[1] != 0) != (f.axisLinear[1] != 0)) {
      code = kErrAxisKindsDiffer;
    } else if (!SameExpression(c, 0, f, 0, false)) {
      code = kErrXExpressionsDiffer;
      column = 2;
    }
    if (code) {
      ShowRunErrorCode(context, kLimitsAreaCurveRow, c.rowIndex, column, nullptr, code);
      return kErrAlreadyReported;
    }
  }
  return 0;
}

int IsNewOutputColumn(const CAPDoc& doc, const OutputColumnOptions& options,
                      const std::vector<std::int32_t>& order, int position, int axis) {
  if (position < 0 || static_cast<std::size_t>(position) >= order.size()) return 0;
  const int curve = order[static_cast<std::size_t>(position)];
  if (curve < 0 || curve >= doc.recordTotal) return 0;
  const bool byLabel = doc.kind == kKindPerformance || doc.kind == kKindFFT;
  const PlotWaveform& c = doc.plotRecords[curve];
  if (axis == 0) {
    if (options.ownXEach) return 1;
    for (int m = 0; m < position; ++m) {
      const PlotWaveform& o = doc.plotRecords[order[static_cast<std::size_t>(m)]];
      if (SameExpression(o, 0, c, 0, byLabel) || SameExpression(o, 1, c, 0, byLabel)) return 0;
    }
    return 1;
  }
  if (options.allYColumns || (options.textWindow && position > 1000) || options.ownXEach) return 1;
  for (int m = 0; m <= position; ++m) {
    const PlotWaveform& o = doc.plotRecords[order[static_cast<std::size_t>(m)]];
    // The curve's own X counts, its own Y does not.
    if (SameExpression(o, 0, c, 1, byLabel)) return 0;
    if (m < position && SameExpression(o, 1, c, 1, byLabel)) return 0;
  }
  return 1;
}

int PlanOutputColumns(const CAPDoc& doc, const OutputColumnOptions& options,
                      std::vector<OutputColumn>* plan) {
  if (!plan) return 0;
  plan->clear();
  std::vector<std::int32_t> order;
  try {
    order.reserve(static_cast<std::size_t>(std::max(0, doc.recordTotal)));
    if (doc.outputOrder.empty()) {
      for (int i = 0; i < doc.recordTotal; ++i) order.push_back(i);
    } else {
      for (std::int32_t i : doc.outputOrder) {
        if (i < 0) break;
        if (i < doc.recordTotal) order.push_back(i);
      }
    }
    plan->reserve(order.size());
  } catch (const std::bad_alloc&) {
    plan->clear();
    return kErrOutOfMemory;
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int p = static_cast<int>(k);
    plan->push_back({order[k], IsNewOutputColumn(doc, options, order, p, 0),
                     IsNewOutputColumn(doc, options, order, p, 1)});
  }
  return 0;
}

}  // namespace orvx
