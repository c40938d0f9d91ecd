// Operating-point methods: the run-wide attempt state, the modes that pick
// a document's method list (`op_method_list.h` holds the lists), and the
// services of the analysis drivers that the methods call (preparing the
// starting point, selecting the DC matrix, tightening the settings for a
// retry, the transient loop of the pseudo-transient).
#pragma once

#include <atomic>
#include <cstdint>

#include "core/errors/result_codes.h"
#include "engine/context/op_method_list.h"

namespace orvx {

class CThread;
class COperatingPointState;

// The millisecond clock the timing test measures with (the tick count
// unless a test injects its own).
using OPMethodClock = std::uint64_t (*)();
void SetOPMethodClock(OPMethodClock clock);  // null: the tick count
std::uint64_t OPMethodTicks();

// Program-wide operating-point settings: the retry setting. The attempt
// number and the tightened level are the context's own (CThread::opAttempt,
// opTightenedLevel); the timing test is the plot document's
// TestingOPMethods.
struct OperatingPointState {
  std::atomic<int> retrySetting{1};
};
OperatingPointState& OPState();
// The driver's reset of a context before a run: attempt 1, nothing
// tightened.
void ResetOperatingPointAttempts(COperatingPointState& context);

// ---- analysis-driver services

// Applies the starting-point mode through the driver's hook; a time step of
// 0 becomes 1. Result code.
int PrepareStartingPoint(COperatingPointState& context);
// Reuses the DC matrix (rebuild 0) or frees it and builds it again with
// "Preparing the DC analysis matrix.\n"; then the matrix is ready and the
// DC pair is the one in use. Result code.
int SelectDCMatrix(COperatingPointState& context, int rebuild);
// ITL4 := 50 after a transient retry; attempt 1: ITL1 := 500; attempt 2:
// ITL1 := 250 and PIVREL := 1.0. The level (1 or 2) is kept in the context.
void TightenForRetry(COperatingPointState& context);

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
int RunTransientLoop(COperatingPointState& context);

}  // namespace orvx
