// What a run sees of the digital engine: the hooks it registers with the
// Newton loop and the transient loop, and the end-of-run violation report.
#pragma once

#include <cstdint>

namespace orvx {

class CThread;
class CG2DDoc;

// The preference "DigitalMessages": the end-of-run count of timing
// violations is reported while it is on (the message's do-not-show-again
// switch clears it).
struct DigitalMessagePreferences {
  int digitalMessages = 1;
};
DigitalMessagePreferences& DigitalMessagePrefs();

// The start of a run for the digital network and the converters: the
// violation count cleared, on a fresh start the flip-flops' scratch values
// and outputs, then the interface devices and the converters. 0 or the first failure's code.
int StartDigitalRun(CThread& context, int freshStart);

// Registers the operating-point and time-point settles and the rollback
// with the analog solve and the transient loop.
void InstallDigitalEngine();

// The digital work of one Newton iteration or converged time point: the
// zero-delay settle while the operating point is solved, else the settle
// of the digital time point of the context's time (the undo logs then
// hold that point's changes alone). 0 or a result code.
int DigitalStep(CThread& context);

// Message 13260 with a run's violation count, once per circuit document
// (`documentReported` is its mark), while the preference is on, the
// options allow messages and the program is neither in a batch run nor
// quiet; 1 when it was reported.
int ReportViolationTotal(int count, bool noOutputMessages, std::int32_t* documentReported);
// The same for the end of a plot document's run: the count over the
// contexts of its circuit document.
void ReportRunViolations(CG2DDoc& document);

}  // namespace orvx
