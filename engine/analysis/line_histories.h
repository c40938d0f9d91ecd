// What the transient driver asks of the lossless transmission lines: the
// start of their wave histories, a point after each accepted time point, the
// shift between periods of a periodic run, and freeing the histories. The
// device layer registers the family's routines; without them the calls do
// nothing.
#pragma once

namespace orvx {

class CCTDoc;
class CDeviceHeader;
class CThread;

struct TransmissionLineRoutines {
  int (*startTransient)(CDeviceHeader& lines, double* maxStep) = nullptr;
  int (*acceptTimePoint)(CDeviceHeader& lines) = nullptr;
  void (*shiftHistory)(CDeviceHeader& lines) = nullptr;
};
// Set at start-up, before any run.
void RegisterTransmissionLineRoutines(const TransmissionLineRoutines& routines);

// Transient (and pseudo-transient) start: the lines limit *maxStep to half
// their delay and record their first history point. 0 or the family's code.
int StartLineHistories(CThread& context, double* maxStep);
// A case that keeps the previous case's states (state mode "Leave"): the
// kept histories move back by the previous run's length, and *maxStep is
// limited to half of every line's delay as at a start.
void KeepLineHistories(CThread& context, double* maxStep);
// After each accepted time point; 0 or the family's code.
int AcceptLineTimePoint(CThread& context);
// Between the periods of a periodic run.
void ShiftLineHistories(CThread& context);
// The histories of every context of the document (before a new run).
void FreeAllLineHistories(CCTDoc* document);

}  // namespace orvx
