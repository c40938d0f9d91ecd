// The DC sweep run: the plot document's entry with its loops over
// temperatures, Monte Carlo runs, step cases and variable-2 values
// (CG2DDoc::DCAnalysis), the per-context set-up (CThread::DCSetup) and the
// case body sweeping variable 1 (CThread::DCThread). The members are declared
// with their classes (documents.h, thread.h); this header holds the message
// numbers and the services of neighbours the run calls through.
#pragma once

#include <functional>
#include <vector>

namespace orvx {

class CThread;
class CG2DDoc;

inline constexpr int kPromptDCRun = 13993;
inline constexpr int kMsgDCNotConverged = 14192;
inline constexpr int kMsgDCSecondVariableRefused = 16969;

// Limit fields of the DC analysis besides the sweep variables' (dc_sweep.h).
inline constexpr int kDCFieldCount = 4;
inline constexpr int kDCFieldTemperature = 5;
inline constexpr int kDCFieldMaxChange = 6;

// Auto method of variable 1: the point is rejected when the change of the
// first curve exceeds the maximum change by more than 1/0.8, the step grows
// when it stays below 1/1.2 of it; the factor is kept within 0.01 .. 2.
inline constexpr double kDCRejectRatio = 0.8;
inline constexpr double kDCGrowRatio = 1.2;
inline constexpr int kDCMaxRetries = 10;

// Services the run calls of subsystems that register them. An empty member
// has the headless behaviour given with it.
struct DCRunHooks {
  // The operating point of one sweep point on the DC matrix set up already;
  // cold: start from the junctions' start values, else from the predicted
  // solution. Empty: the transient driver's dctran in its
  // operating-point-only form.
  std::function<int(CThread&, bool cold)> operatingPoint;
  // Fills a context other than the first with the circuit of the first
  // before the run. Empty: the run uses the first context only.
  std::function<int(CThread& context, CThread& first)> prepareContext;
  // Stepped values and Monte Carlo deviates restored after a batch. Empty:
  // nothing to restore.
  std::function<void(CG2DDoc&, CThread&)> restoreCase;
  // The batch's contexts run (tests count the batches). Empty: one context
  // inline, several in worker threads.
  std::function<void(std::vector<CThread*>&)> runBatch;
};
DCRunHooks& DCHooks();

}  // namespace orvx
