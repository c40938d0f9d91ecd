// Operating-point methods: their codes and names, the per-analysis record
// of their order and measured times, the run-wide attempt state, and the
// services of the analysis drivers that the methods call (preparing the
// starting point, selecting the DC matrix, tightening the settings for a
// retry, the transient loop of the pseudo-transient).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/errors/result_codes.h"

namespace orvx {

class CThread;

inline constexpr int kOPMethodCount = 5;
inline constexpr int kMethodNewtonRaphson = 0;
inline constexpr int kMethodSourceStepping = 1;
inline constexpr int kMethodDiagonalGmin = 2;
inline constexpr int kMethodJunctionGmin = 3;
inline constexpr int kMethodPseudoTransient = 4;

// 'Standard Newton-Raphson', 'Source Stepping', ...; "" for other codes.
const char* OPMethodName(int code);

// The order in which an analysis tries the methods (another value is an
// empty place), the measured milliseconds (-2 failed) and iteration counts.
struct OPMethodsRecord {
  std::int32_t order[kOPMethodCount] = {0, 1, 2, 3, 4};
  std::int32_t times[kOPMethodCount] = {};
  std::int64_t counts[kOPMethodCount] = {};
};

// After a timing run from the default order (so a place is its method's
// code): fastest first, by time compared as unsigned, so failed methods
// (-2) follow every measured one; counts are by method code.
void ReorderMethodsByTime(OPMethodsRecord& record, const std::int64_t (&counts)[kOPMethodCount]);

// Program-wide operating-point settings: the retry setting and the
// method-timing mode. The attempt number and the tightened level are the
// context's own (CThread::opAttempt, opTightenedLevel).
struct OperatingPointState {
  std::atomic<int> retrySetting{1};
  std::atomic<int> timingMode{0};
};
OperatingPointState& OPState();
// The driver's reset of a context before a run: attempt 1, nothing
// tightened.
void ResetOperatingPointAttempts(CThread& context);

// ---- analysis-driver services

// Applies the starting-point mode through the driver's hook; a time step of
// 0 becomes 1. Result code.
int PrepareStartingPoint(CThread& context);
// Reuses the DC matrix (rebuild 0) or frees it and builds it again with
// "Preparing the DC analysis matrix.\n"; then the matrix is ready and the
// DC pair is the one in use. Result code.
int SelectDCMatrix(CThread& context, int rebuild);
// ITL4 := 50 after a transient retry; attempt 1: ITL1 := 500; attempt 2:
// ITL1 := 250 and PIVREL := 1.0. The level (1 or 2) is kept in the context.
void TightenForRetry(CThread& context);

// Services of the transient driver, the digital engine and the families
// that the pseudo-transient needs; empty members do nothing. Registered at
// start-up, before any run; runs only read them. The transient
// loop defaults to a fixed-step loop of its own (see RunTransientLoop).
struct PseudoTransientHooks {
  int (*transientLoop)(CThread&) = nullptr;
  // Digital engine and frequency-domain sources for the present time scale.
  void (*prepareTimeScale)(CThread&) = nullptr;
  // The capacitor family for a transient run.
  void (*prepareCapacitors)(CThread&) = nullptr;
  // The families' time-zero state.
  void (*setTimeZeroStates)(CThread&) = nullptr;
};
PseudoTransientHooks& PseudoHooks();

// The transient loop: the registered one, else steps of the maximum time
// step from TSTART to TSTOP (halved while a point does not converge) that
// call CThread::PseudoTransientSteady after every accepted point in the
// pseudo-transient and stop on 0 or 2.
int RunTransientLoop(CThread& context);

// The methods record of the context's circuit for its analysis kind.
OPMethodsRecord& MethodsRecordOf(CThread& context);

}  // namespace orvx
