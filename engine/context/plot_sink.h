// Where a run's live points go: the plot window's views draw them, tests
// record them. The document stores every point whatever the sink does; a
// document without a sink (batch runs, no view) only stores. Calls come
// from the run thread for points drawn at once, and from whichever thread
// drains a curve's ring (the UI thread while workers run); a sink never
// touches a widget from a worker.
#pragma once

namespace orvx {

class CG2DDoc;
class CThread;

class PlotSink {
 public:
  virtual ~PlotSink() = default;
  // Before a run's first point: the views laid out and the empty plots drawn.
  virtual void BeginRun(CG2DDoc& /*document*/) {}
  // The newest segment of a curve for a context, ending at (x, y), the
  // context's point number; last marks the final point of a run case.
  // branch is the run branch the point was computed in (its colour): a
  // segment read from a ring later may be drawn after the context has
  // moved on to its next case.
  virtual void NewSegment(int contextIndex, int curve, double x0, double y0, double x, double y, int number,
                          int last, int branch) = 0;
  // A point drawn as it is stored (no ring): the segment from the curve's
  // previous live point to (x, y).
  virtual void NewPoint(int contextIndex, int curve, double x, double y, int number, int last) = 0;
  // Every N-th point: the curve labels with their read-outs are due.
  virtual void LabelsDue(CThread* /*context*/) {}
  // A run case ended and its held-back points were stored.
  virtual void CaseFlushed(CThread* /*context*/) {}
};

// What the plot layer gives the run loops for a document drawn live (one
// with a sink): the point store that also draws, held-back points and rings
// of a case's end, and the run's start. Unset, or for a document without a
// sink, the loops store points themselves.
struct LivePlotHooks {
  // Before a run's first point: the views prepared and the curves of each
  // plot checked; 0 or the check's code, which ends the run's start.
  int (*runStarting)(CG2DDoc&, CThread*) = nullptr;
  // Stores and draws the curve's newest point; 0 or the store's error.
  int (*storePoint)(CG2DDoc&, CThread*, int curve, int last) = nullptr;
  // The end of a run case for the context.
  void (*caseEnded)(CG2DDoc&, CThread*) = nullptr;
  // The user-interface thread's wait while workers run: the context's rings
  // handed to the sink (last: the worker has finished).
  void (*drainRings)(CG2DDoc&, CThread*, int last) = nullptr;
  // Before an axis with waveform references (IMPORT, CURVEY, BUFFER) is
  // evaluated at a run point: its records take their values at the point's
  // X. Called for every document, drawn or not.
  void (*readImports)(CG2DDoc&, CThread&, int curve, int axis) = nullptr;
};
LivePlotHooks& LivePlotting();

}  // namespace orvx
