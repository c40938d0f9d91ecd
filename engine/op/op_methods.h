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

// Index of the method whose name equals the text without regard to case; -1.
int OPMethodFromName(const char* name);

// One analysis kind's ordered list of the methods to try, in slot order
// (-1 an empty slot), with what the last timing test measured for the
// method in each slot: milliseconds (-2 it failed, 0 not measured) and
// iterations.
struct OPMethodList {
  std::int32_t Method[kOPMethodCount] = {0, 1, 2, 3, 4};
  std::int32_t TimeMs[kOPMethodCount] = {};
  std::int64_t Iterations[kOPMethodCount] = {};
};
// The lists of a circuit document, by analysis kind 0 Transient ... 7 DynamicDC.
inline constexpr int kOPMethodListCount = 8;
// Methods 0 to 4 in order, nothing measured.
void InitOPMethodList(OPMethodList* list);

// After a timing test, from the times and counts of each method code: slot
// j gets the method with the j-th smallest time compared as unsigned, so
// failed methods (-2) follow every measured one and equal times keep code
// order.
void ReorderMethodsByTime(OPMethodList& list, const std::int32_t (&times)[kOPMethodCount],
                          const std::int64_t (&counts)[kOPMethodCount]);

// What the main window's modes say about the list a run uses. The shell
// registers the real answer; headless, the main analysis kind is the one
// the context runs, and a dynamic kind (6, 7) means dynamic mode.
struct OPMethodModes {
  bool analysisMode = false;  // the worst-case run or the transfer-function dialog has set its flag
  bool dynamicMode = false;   // dynamic AC/DC mode is on
  int dynamicKind = -1;       // 6 DynamicAC, 7 DynamicDC
  int mainKind = -1;          // the current main analysis kind
};
using OPMethodModesSource = OPMethodModes (*)(const CThread& context);
void SetOPMethodModesSource(OPMethodModesSource source);  // null: the headless answer
OPMethodModes CurrentOPMethodModes(const CThread& context);
// The list the current analysis of the context's document uses, or null:
// in the worst-case or transfer-function mode the main kind's list; in
// dynamic mode list 6 or 7 of the dynamic kind; else the main kind's when
// it is 0 to 5.
OPMethodList* GetCurrentOPMethodList(CThread* context);
// Whether the context's run is the methods dialog's timing test (its plot
// document's TestingOPMethods).
bool TestingOPMethodsOf(const CThread& context);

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

}  // namespace orvx
