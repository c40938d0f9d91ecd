// The working values of a transient-type run: those of one simulation
// context (kept in CThread) and the run-wide ones (kept in the plot
// document). The operations are in engine/analysis/transient.h.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

class CThread;
class CInductorRecord;

// The working values of the transient run of one context (besides the
// solve's own fields of CThread: time, dt, stepSizes = deltaOld[1..7],
// TMAX = the maximum step, caseStartTime = T0, stopTime, startTime,
// runSpan = duration, integrationOrder, initMode, analysisMode = phase).
struct TransientState {
  double printStep = 0;
  double minStep = 0;
  double told = 0;          // time of the last accepted point
  double nextDelta = 0;     // the step proposed for the next point
  double preBreakStep = 0;  // delta before it was shortened to reach a breakpoint
  std::int64_t accepted = 0;
  std::int32_t rejected = 0;
  std::int32_t reductions = -1;  // consecutive truncation-limited reductions
  std::int32_t firstStep = 0;    // the step starts the run or follows a breakpoint
  std::uint8_t breakKind = 0;    // kind of the breakpoint the step ends on
  std::uint32_t timeUnits = 0;   // T in units of the time unit
  std::int32_t stopLoop = 0;

  // Per case (Part of the case body).
  std::int32_t operatingPointOption = 1;  // the document's choice, per case
  std::int32_t operatingPointOnly = 0;
  std::int32_t opFlag = 0;            // the working operating-point flag
  std::int32_t noOperatingPoint = 0;  // the run started from its initial conditions
  std::int32_t opComputed = 0;        // the operating point of this case was solved
  std::int32_t pssSaved = 0;          // the periodic-steady-state flag set aside
  std::int32_t savedITL1 = 0;
  std::int32_t dcReordered = 0, acReordered = 0, mathError = 0, minStepRetryUsed = 0, opPhaseFlag = 0;
  std::int32_t phaseCounter = 0;      // Convergence Assist phase of this context
  std::int32_t rememberedPhase = 0;   // phase whose options were raised, for the write-back
  std::int32_t caseFailed = 0, timeSetupFailed = 0;
  std::int32_t failureMark = 0;       // the case ended early (time step too small, no convergence)
  std::int32_t secondRunMarker = 0;
  std::int32_t restartOperatingPoint = 0;  // matrix reordered, op retried
  std::int32_t restartMatrix = 0;
  double retraceSteps[2] = {0, 0};   // steps of the last two passes (state mode 3)
  double rememberedStep = 0;         // the step a continued case starts from
  std::int32_t continuationStep = 0; // the remembered step is in force
  std::int32_t pseudoStatus = 0;     // pseudo-transient: 0 steady, 1 go on, 2, 3 failed
  std::int32_t pointsOutput = 0;
  std::int64_t caseIterations = 0;  // Newton iterations of this case's accepted points
  double acceptMilliseconds = 0, outputMilliseconds = 0;
  double caseTemperature = 27;
  double baseMaxStep = 0;             // the maximum step before the time tables
  std::int32_t zeroConditionsTried = 0;  // the operating point was given up for zero initial conditions
  std::int32_t userIC = 0;            // the run asked for its initial conditions (UIC)
  std::int32_t savedStatesAsked = 0;  // the circuit text asked for its saved state variables
  std::int32_t caseBusy = 0;          // the context holds a case of the batch
  // Inductors an I entry gave their initial current for this case; they
  // are given back as they were when it ends (other runs, a DC sweep among
  // them, leave the initial conditions off).
  std::vector<CInductorRecord*> entryInductors;
};

// Run-wide values of the transient run, kept by the plot document.
struct TransientRunSettings {
  std::int32_t printPoints = 2;      // N
  std::int32_t caseCounts[2] = {1, 1};
  std::int32_t specialSources = 0;   // Laplace, Table3 or N-port devices in context 0
  std::int32_t fixedMaxStep = 0;     // every step is the maximum step
  std::int32_t operatingPoint = 1;   // compute the operating point
  std::int32_t operatingPointOnly = 0;
  std::int32_t excessiveAsked = 0;   // the excessive-range question was asked in this run
  double continuationEnd = 0;        // E: where the previous continued case ended
  double timeOrigin = 0;
  double failureTime = 0;            // time at which a case failed with 14190
  std::int32_t largestBatch = 0;
  std::int32_t runContexts = 1;      // contexts prepared for the run
  std::int32_t holding = 0;          // contexts holding a case in the current batch
  std::vector<CThread*> batch;       // the contexts of the current batch, in start order
  std::int32_t writeBackPhase = 0;   // largest Convergence Assist phase of the run's contexts
  std::int32_t minStepRetryUsed = 0; // a context used its minimum-step retry
  std::int32_t shownPercent = -1;
  double fundamental = 0;            // harmonic distortion: the fundamental
  double distortionStepFactor = 1;   // distortion: multiplier of the base step
  std::int32_t cases = 1;            // cases (branches) of the run
  std::int32_t startedCases = 0;     // cases handed to a context so far
  double savedGmin = 0, savedPivrel = 0;  // context 0's GMIN and PIVREL at the start of the run
  std::int32_t stopped = 0;
  std::int32_t failedCases = 0;      // cases that ended early with their failure mark
};

}  // namespace orvx
