// The transient-type analyses (transient, harmonic and intermodulation
// distortion): the run's entry with its case loops, the work of one case on
// its simulation context (time limits, maximum step, operating point with
// its retries, the time integration with its restarts) and the time-step
// loop with truncation-error control and breakpoints. The operations of the
// context are free functions over CThread, named after the operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/context/transient_state.h"
#include "engine/devices/modes.h"

namespace orvx {

class CThread;
struct LoadContext;
struct TransientContext;
class CG2DDoc;
class CCTDoc;
struct DeferredCase;

// ---- result codes and messages of the transient run
inline constexpr int kMsgTemperatureRange = 13541;    // the temperature field is out of range
inline constexpr int kErrTimeStepTooSmall = 13542;    // also the minimum-step restart request
inline constexpr int kMsgTimeRange = 13545;           // TMAX, TSTART out of order
inline constexpr int kMsgExcessiveTimeRange = 13546;  // duration / maximum step very large
inline constexpr int kMsgNoConvergenceAt = 14190;     // no convergence at a time (shown as 14193 in AC runs)
inline constexpr int kPromptTransient = 13991;        // prompts 13991 + analysis type
inline constexpr int kPromptHarmonic = 13994;
inline constexpr int kPromptIntermodulation = 13995;

// Print points of the distortion analyses, whatever the limits hold.
inline constexpr int kDistortionPrintPoints = 16384;
// Sample counts of the convolution-based families.
inline constexpr int kConvolutionMinSamples = 8192;
inline constexpr int kConvolutionMaxSamples = 1048576;

// Preferences the run reads ("Convergence Assist", "Excessive Time Range
// Warning", "Analysis Progress Bar"); all on by default.
struct TransientPreferences {
  int convergenceAssist = 1;
  int excessiveTimeRangeWarning = 1;
  int progressBar = 1;
  int suppressOptionWriting = 0;
  // The DC matrix is packed over the time integration from this many
  // records (elements and fill-ins) on.
  std::int64_t packedDCMatrixRecords = std::int64_t{1} << 16;
};
TransientPreferences& TransientPrefs();

// Services of neighbours the transient run calls: the digital engine, the
// device families with histories or sources, the plot display and the
// context set-up of a run. Empty members do nothing (codes 0); the owning
// layers register theirs at start-up, before any run.
struct TransientHooks {
  // ---- digital engine
  int (*evaluateAtoD)(CThread&) = nullptr;  // interface devices drive their digital nodes up to T
  int (*evaluateAdc)(CThread&) = nullptr;
  int (*dtoaStepControl)(CThread&) = nullptr;  // 0 or a code that ends the run
  // An analog-to-digital threshold was crossed inside the present step (the
  // load's interface step limit tells where).
  bool (*atodCrossingPending)(CThread&) = nullptr;
  double (*dtoaSwitchingStep)(CThread&) = nullptr;  // > 0 while a D to A switch is in progress
  void (*rollBackDigitalStep)(CThread&) = nullptr;
  void (*undoDac)(CThread&) = nullptr;
  int (*evaluateDac)(CThread&) = nullptr;  // 0 or the code that ends the run
  void (*acceptTimers)(LoadContext&) = nullptr;
  void (*resetTimers)(LoadContext&) = nullptr;
  void (*shiftPinRecords)(CThread&) = nullptr;
  void (*resetPinDelays)(CThread&) = nullptr;
  void (*resetConstraints)(CThread&) = nullptr;
  int (*convertDigitalTiming)(CThread&) = nullptr;
  int (*reinitDigital)(CThread&, int freshStart) = nullptr;
  int (*doStim)(CThread&) = nullptr;
  // The stimulus events at time 0 become the digital starting states.
  void (*applyDigitalInitialStates)(CThread&) = nullptr;
  bool (*digitalLogsPending)(CThread&) = nullptr;  // ApplyLog or ChangeLog not empty
  // ---- the state-variables file: the saved state variables read into the
  // context for a case of state mode "Read"; 0 or a code
  int (*readStateVariables)(CThread&) = nullptr;
  // ---- device families
  int (*updateSourceValues)(TransientContext&) = nullptr;  // source values at T
  int (*prepareSources)(TransientContext&) = nullptr;      // sources for the run (rewound)
  double (*maxSourceStep)(const TransientContext&) = nullptr;
  int (*acceptHistories)(TransientContext&) = nullptr;     // cores, Table3, Laplace, N-port accept a point
  void (*stepBackHistories)(TransientContext&) = nullptr;  // ... and step back on a rejected point
  void (*resetHistories)(TransientContext&) = nullptr;  // ... and start afresh (a case that keeps no states)
  int (*lineAccept)(TransientContext&) = nullptr;       // lossy lines accept their states
  double (*lineStepLimit)(CThread&) = nullptr;          // half the smallest line delay (0: no lines)
  // The step that keeps switches from passing far beyond their next change
  // (0: none limits it).
  double (*switchStepLimit)(LoadContext&) = nullptr;
  // Whether a switch closed or opened at the point just kept.
  bool (*switchesChanged)(LoadContext&) = nullptr;
  // Lossy lines bound the proposed next step (in/out); 0 or a code.
  int (*lineTruncate)(TransientContext&, double* step) = nullptr;
  void (*lineFree)(TransientContext&) = nullptr;  // lossy lines drop the run's time points and arrays
  // Convolution devices (Laplace, Table3, N-port): set their sample count,
  // and give the smallest sample interval (0: none).
  double (*setConvolutionSamples)(TransientContext&, int count, double halfRate) = nullptr;
  // Sample-and-holds start the run's held values, just before the
  // convolution devices set their samples (with them only).
  void (*restartSampleHolds)(TransientContext&) = nullptr;
  // ---- distortion analyses (harmonic and intermodulation); without them
  // the time range is read from limit field 0 and nothing else happens.
  // The times (T0, TMAX, TSTART) and the fundamental of the run's first
  // time-limit call; 0 or a code.
  int (*setDistortionLimits)(CG2DDoc&, CThread&) = nullptr;
  // A harmonic case's own times and Fourier window from its fundamental,
  // at each case's time-limit call (the first call's fundamental is only
  // the lowest); reads no limit field, so worker threads call it too.
  int (*distortionCaseTimes)(CG2DDoc&, CThread&) = nullptr;
  void (*findDistortionCurves)(CG2DDoc&) = nullptr;            // the curves that are inputs and outputs
  int (*distortionACPass)(CG2DDoc&) = nullptr;                 // the AC pre-pass before the cases
  int (*prepareDistortionCase)(CG2DDoc&, CThread&) = nullptr;  // after the case's operating point
  // The early end of a settled harmonic run: *goOn becomes 0; 0 or a code.
  int (*distortionEndTest)(CG2DDoc&, CThread&, int* goOn) = nullptr;
  // Branch 0's progress (T - T0) / duration for the distortion page.
  void (*distortionProgress)(CThread&, double fraction) = nullptr;
  // ---- plot and run
  // The case's analysis limits (the distortion limits in distortion runs),
  // before its maximum step is read; 0 or a code.
  int (*prepareCaseLimits)(CG2DDoc&, CThread&) = nullptr;
  void (*plotDataPoint)(CThread&) = nullptr;  // CG2DDoc::PlotDataPoint: the point to the curves' rings
  void (*emptyBranch)(CThread&) = nullptr;
  // The context's branch title as the numeric output writes it (null:
  // "Run=n").
  std::string (*branchTitle)(CG2DDoc&, CThread&) = nullptr;
  // Prepares a context for the run's cases (its circuit generated and
  // checked at the case temperature); 0 or a code.
  int (*prepareContext)(CThread&) = nullptr;
  // Context number i (0 is the circuit document's own) for the plot
  // document's run; null when it cannot be made. The default takes the
  // circuit document's contexts.
  CThread* (*runContext)(CG2DDoc&, int index) = nullptr;
  // Runs the pending batch: the default runs each context's case in a
  // worker thread when the run has several contexts, inline otherwise.
  void (*runBatch)(std::vector<CThread*>& batch) = nullptr;
};
TransientHooks& TranHooks();

// ---- the entry (CG2DDoc::Transient) and its helpers
// Runs the transient-type analysis of the plot document on its circuit
// document's contexts: limits, temperatures, stepping and Monte Carlo cases
// in batches of the run's contexts. 0 or the code of the run.
int Transient(CG2DDoc& document);
void SetCaseRunModes(CG2DDoc& document, CThread& context);
// Runs the body on every context of the batch: one inline, several in
// worker threads started together and joined (inline when a worker cannot
// be made).
// Runs the batch's case bodies: one inline, several in workers; with
// deferred, worker i keeps its shared writes in deferred[i] and, with plot,
// sums them up for its replay into plot once its body is done.
void RunContextsInWorkers(std::vector<CThread*>& batch, int (*body)(CThread&),
                          std::vector<DeferredCase>* deferred = nullptr, CG2DDoc* plot = nullptr);
// A batch of cases: one inline; several in workers, each keeping what it
// would write into the shared curves, then finished in case order on the
// calling thread (FinishDeferredBatch).
void RunCaseBatch(CG2DDoc& plot, std::vector<CThread*>& batch, int (*body)(CThread&));
// Runs and collects the batch: *code gets the first non-zero code, *stop
// the stop flag; *abortRun when a context failed its time set-up, *endCases
// when a case failed.
void RunPendingThreads(CG2DDoc& document, int* code, int* stop, int* abortRun, int* endCases);
// Turns a failed case into a skipped one ("*%s %s skipped.\n"); codes 15002,
// 15055 and 15056 stay.
void SkipFailedCase(CThread& context, int* code, const char* text);
void UpdateRunProgress(CG2DDoc& document);
void DropInterruptedCases(CG2DDoc& document, int cases);

// ---- one case
// A later case of a run whose state-variables mode ("Leave", "Retrace")
// carries the previous case's states and times over; in the other modes
// every case starts like the first.
bool ContinuesPreviousCase(const CThread& context);
int TransientSetup(CThread& context);
int TransientThread(CThread& context);
int dctran(CThread& context);
// Time limits; firstCall 1 for the validating calls before the cases.
int CalcTime(CThread& context, int firstCall, int distortion);
// The maximum step and the excessive-range question (CG2DDoc::SetMaxTimeStep).
int SetMaxTimeStep(CG2DDoc* document, CThread& context);
void SetupConvolutionSampling(CThread& context);
// The base sample count 2^(log10(1/RELTOL) + 6) and the count n of the run.
int ConvolutionBaseCount(double reltol);
int ConvolutionSampleCount(double reltol, double duration, double maxStep);
// Time tables of the options (maximum step and RELTOL against time); the
// step limited to the maximum step.
double ApplyTimeTables(CThread& context, double step);
int PrepareCaseStart(CThread& context);
// The circuit's models checked and its devices brought to the context's
// case temperature (after the case's stepped values are in place); 0 or
// the code of the check or update.
int PrepareCaseTemperature(CThread& context);
int ResetCaseState(CThread& context);
int ReinitDigital(CThread& context, int freshStart);
void ApplyInitialConditions(CThread& context);
void RaiseIterationLimits(CThread& context);
// The options the Convergence Assist raised, written into the circuit's
// .OPTIONS under the undo label ".OPTIONS change" (end of the run).
void WriteChangedOptions(CThread& context);

// ---- the time-step loop
int transient_analysis(CThread& context);
int AcceptTimePoint(CThread& context);
void SnapToBreakpoint(CThread& context);
void PopBreakpoint(CThread& context);
void RestoreStates(CThread& context);
void EmptyBranch(CThread& context);
void CaptureNearEnd(CThread& context);
// The predictor of a time point: the solution extrapolated from the last
// two accepted points to T, the Newton iteration's starting point.
void PredictSolution(CThread& context);
// Replay: the next stored point of the simulation-state file into the
// context (time, step, solution and states). 15056 after Esc or a stop.
int ReadReplayRecord(CThread& context);

}  // namespace orvx
