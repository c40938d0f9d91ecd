// Live plotting of run points: every accepted point of a run has each
// curve's X and Y evaluated (EvaluateCurvePoint), stored in the document's
// point store and handed to the plot's sink (StorePlotPoint), either at once
// or through the curve's ring for the context, which the user-interface
// thread drains (DrainCurveRing). Also the run start (StartPlotting, with
// the check that the curves of one plot agree), the end of a case
// (FlushPendingPoints) and the plan of the numeric output's columns.
// Headless: the views come in only through the document's PlotSink.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/context/documents.h"
#include "engine/context/plot_sink.h"

namespace orvx {

// Errors of the consistency check of a plot's curves.
inline constexpr int kErrAxisKindsDiffer = 13802;
inline constexpr int kErrPlotKindsDiffer = 13804;
inline constexpr int kErrXExpressionsDiffer = 13807;

// The independent variable of the context's present point: frequency for
// AC and stability runs, the DC sweep value for DC runs, the time for
// transient and distortion runs; 0 for other analyses.
double GetRunXValue(const CG2DDoc& doc, const CThread& context);

// Whether a time-based run has reached its output start (within a relative
// 1e-4); other runs and a start of 0 always have.
bool OutputStarted(const CG2DDoc& doc, const CThread& context);

// Set once by the first stored digital point whose state differs from the
// one it replaces at the same time (program-wide; whoever reads it clears it).
std::atomic<int>& DigitalChangeFlag();

// Evaluates the X and then the Y axis of every curve (curve -1) or of one
// curve for the context (a stability run's point first computes its
// loop-gain values, whose failure is returned at once): the context's point counter rises by one, each
// axis value goes into the curve's record for the context (complex and
// real, the real value clamped to +-1e300 except a digital Y) and its plot
// values. A failure stops the run: 15055 with the stop flag set, reported
// first ("PLtF": plot view, 1, the row's expression text, the error text)
// unless the code is 15055 without a text. A run point takes a
// complex-source axis from the curve's auxiliary columns (at the axis's
// point index); complex-source mode (0x4) evaluates only those axes and
// reads the others there. 0 or 15055 (or the result of
// the warning conditions of a run point). An axis whose expression
// signalled its stop condition, while the document stops on conditions,
// stops the run the same way without a message.
int EvaluateCurvePoint(CG2DDoc& doc, CThread* context, int curve, int mode);

// Stores the curve's newest point for the context and draws it live. 1 when
// the point was stored; 0 when the run's output has not started yet (the
// point is still drawn) or the display reduction held it back (nothing
// stored or drawn; the case's end stores it). storeOnly: a curve computed
// again from stored data (no reduction, no drawing); last: the final point
// of a case.
// storeError, when given, receives the point store's own failure code.
int StorePlotPoint(CG2DDoc& doc, CThread* context, int curve, int last, int storeOnly,
                   int* storeError = nullptr);

// Registers the live path with the engine's run loops: a document with a
// sink stores its run points through StorePlotPoint and flushes its
// held-back points at the end of each case; every run starts through
// StartPlotting.
void InstallLivePlotting();

// A case whose run starts where its output starts keeps an empty first
// point of its branch until two points (one for a digital curve) follow:
// the first point then gets the values at the run's start time, a digital
// curve's Y the state of the next point, an analog curve's Y (and an own X
// column) interpolated between the next two points, linear or logarithmic
// per axis kind; the X goes to the start time. A new X minimum updates the
// extents.
void InterpolateLastPoint(CG2DDoc& doc, CThread* context, int curve);

// After a point was stored: an AC-type 2D plot keeps the point's complex X
// and Y and their real values in the curve's auxiliary columns; then the
// record is marked stored, a digital curve keeps the run's independent
// variable in its third column (the first auxiliary one) and, for an analog
// curve with an X column of its own, the run's independent variable goes
// into the document's shared column 0 (not with the auxiliary-store switch,
// nor while curves are computed again).
void StoreAuxiliaryColumns(CG2DDoc& doc, CThread* context, int curve, int pointIndex);

// Hands the unread entries of a curve's ring for the context (curve -1:
// every curve) to the document's sink as segments, once at least
// `threshold` entries are unread (with last: more than one), and leaves the
// read index on the newest entry, the start of the next segment. Takes the
// plot lock. Returns the number of segments handed over.
int DrainCurveRing(CG2DDoc& doc, int contextIndex, int curve, int threshold, int last);

// The end of a run case: every digital curve, and every analog curve whose
// last point was held back, stores its final point (last 1); with several
// run threads drawn by the run threads themselves, the rings are drained.
// Nothing when the document has no branch records.
void FlushPendingPoints(CG2DDoc& doc, CThread* context);

// Before a run's first point: the consistency check, then (when it passed
// and the document draws) the sink's run start; the plotting-started flag
// is set. 0 or the check's 15055.
int StartPlotting(CG2DDoc& doc, CThread* context);

// Within every plot of every page each visible curve agrees with the first
// curve of its plot in plot kind (13804), in both axis kinds (13802) and in
// its X expression (13807, column 2); a difference is shown at the curve's
// analysis-limits row and gives 15055. Only for 2D plots with a view (or a
// sink standing for the views). context: where the error is reported
// (null: the owner's context 0).
int CheckPlotConsistency(CG2DDoc& doc, CThread* context = nullptr);

// ---- numeric output columns
struct OutputColumnOptions {
  bool allYColumns = false;  // the document asks for every Y column
  bool textWindow = false;   // the output goes to a text window
  bool ownXEach = false;     // every curve is listed with its own X
};
struct OutputColumn {
  std::int32_t curve = -1;
  std::int32_t newX = 0;  // the curve opens an X column
  std::int32_t newY = 0;  // the curve's Y gets a column
};
// The columns of the numeric output in its order (the document's output
// order up to -1, or every curve in array order when it has none). 0, or
// 15002 when the plan cannot be allocated (the plan is then empty).
int PlanOutputColumns(const CAPDoc& doc, const OutputColumnOptions& options, std::vector<OutputColumn>* plan);
// Whether the curve at a position of the order gets a column of its own for
// the axis (0 X, 1 Y); 0 for a position outside the order.
int IsNewOutputColumn(const CAPDoc& doc, const OutputColumnOptions& options,
                      const std::vector<std::int32_t>& order, int position, int axis);

}  // namespace orvx
