// The report of devices and nodes that failed to converge, written after a
// failed operating point.
#pragma once

namespace orvx {

class CThread;

// Writes the failure lines of a context that keeps its report and recorded
// failures: into the run's numeric-output file when it is open, else into
// the context's own output text. Nothing for a context without failures.
void ReportContextNonConvergence(CThread& context);

}  // namespace orvx
