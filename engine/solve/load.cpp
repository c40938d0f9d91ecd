// One load pass: every active family evaluates its devices at the present
// solution and adds its stamps through the element handles, in the order
// its set-up reserved them.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/errors/math_error.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/solver_state.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr int kFamDToA = 43;

#ifdef NDEBUG
bool g_stampCheck = false;
#else
bool g_stampCheck = true;
#endif
// Null selects DefaultMismatch, a choice made at each report, so passing null to the setter brings
// the default back.
StampMismatchHandler g_mismatchHandler = nullptr;

// Ends the process. A handler set in its place may return, and the load pass then goes on with the
// next family.
void DefaultMismatch(int family, std::size_t reserved, std::size_t used) {
  std::fprintf(stderr, "Device family %d reserved %zu matrix elements but its load used %zu.\n", family,
               reserved, used);
  std::abort();
}

}  // namespace

void SetStampCheck(bool on) { g_stampCheck = on; }
bool StampCheckOn() { return g_stampCheck; }
void SetStampMismatchHandler(StampMismatchHandler handler) { g_mismatchHandler = handler; }
void ReportStampMismatch(int family, std::size_t reserved, std::size_t used) {
  (g_mismatchHandler ? g_mismatchHandler : DefaultMismatch)(family, reserved, used);
}

// Rewinds the handle cursor and zeroes the right-hand side; with keepValues the matrix entries and
// ground sinks stay as they are. Without a matrix nothing is touched, not even the cursor.
void CSolverState::ClearMatrix(int keepValues) {
  if (!matrixHolder || !*matrixHolder) return;
  elementCursor = 0;
  std::fill(rhs.begin(), rhs.end(), 0.0);
  if (keepValues) return;
  MatrixClear(*matrixHolder);
  // Handles for row or column 0 point into these sinks, so stamps to ground pile up here and would
  // grow from pass to pass if left.
  for (auto& sink : groundSinks) sink[0] = sink[1] = 0;
}

// Turns the mode fields into the flags of this pass. It reads dcSolve, so Devices sets that first.
// Example: singlePass set with kInitTransientStart gives notFirstJunction false, and steadyStart
// and firstTimePoint true.
void CSolverState::DeriveLoadFlags() {
  const int c = analysisMode, g = initMode, s = dcSweepMode;
  const bool d = singlePass != 0;
  LoadFlags& f = loadFlags;
  f.dcSolve = dcSolve != 0;
  f.notFirstJunction = !((c == kModeDc && g == kInitJunction) || (d && g == kInitTransientStart));
  f.timeOrSmallSignal = c == kModeTransient || c == kModeAc;
  f.sweepContinuation = s == 2 && d;
  f.dynamic = c == kModeTransient || s == 2 || g == kInitSmallSignal;
  f.steadyStart = pseudoTransient || (g == kInitTransientStart && d);
  f.firstTimePoint = g == kInitTransientStart || g == kInitPredict;
  // Reads sweepContinuation, so it has to follow that assignment.
  f.chargeStorage = c == kModeTransient || c == kModeAc || f.sweepContinuation || g == kInitSmallSignal;
}

int CSolverState::Devices() {
  try {
    const std::uint64_t start = sys::CoarseTickMilliseconds();
    // A circuit with digital nodes alone still goes through the pass.
    if (equationCount == 0 && digitalNodeCount == 0) return 0;
    const AnalogSolveHooks& hooks = SolveHooks();
    ++loadPasses;

    dcSolve = operatingPoint || pseudoTransient;
    ClearPowerTotals();
    DeriveLoadFlags();
    // Once per point, not per iteration: iter8 moves both of these modes on to kInitFloat after
    // one pass. The set-up pass draws nothing, as matrixReady is still 0.
    if (matrixReady &&
        (initMode == kInitTransientStart || initMode == kInitPredict || (operatingPoint && iteration == 0))) {
      RefreshIntervalRandoms();
      if (hooks.renewRandomValues) hooks.renewRandomValues(Owner());
    }
    loadStepLimit[0] = 1;

    const bool setupPass = !matrixReady;
    if (setupPass)
      if (int code = SetupAllDevices()) return code;
    // Needed after a set-up pass too: AllocMatrixElement leaves the cursor on the last handle
    // reserved, and the load must start at handle 0.
    ClearMatrix(setupPass ? 1 : 0);

    if (load_->families[kFamDToA].count != 0 && hooks.setDacOutputs) hooks.setDacOutputs(Owner());
    loadStepLimit[1] = 1e30;
    if (load_->families[kFamSampleAndHold].count != 0 && hooks.clearSampleHoldFlags)
      hooks.clearSampleHoldFlags(*load_);
    // Once a point has been accepted, the first iteration of a solve runs with the flag off: with
    // pointsAccepted 3, iteration 0 gives false and iteration 1 true.
    periodicSteadyFlag = matrixReady && periodicSteadyState && (iteration > 0 || pointsAccepted == 0);

    // The small-signal initialisation only stores operating points: a
    // family may load nothing there.
    const bool check = StampCheckOn() && initMode != kInitSmallSignal &&
                       familyHandleCounts.size() == static_cast<std::size_t>(activeFamilyCount);
    for (int i = 0; i < activeFamilyCount; ++i) {
      // The cursor's advance is the number of handles the family used. Reserved 4, cursor from 10
      // to 13: 3 used, reported, since every later family would stamp through the wrong handles.
      const std::size_t before = elementCursor;
      if (int code = activeFamilies[i]->LoadDevices()) return code;
      if (check && elementCursor - before != familyHandleCounts[static_cast<std::size_t>(i)])
        ReportStampMismatch(static_cast<CFamilyHeader*>(activeFamilies[i])->familyIndex,
                            familyHandleCounts[static_cast<std::size_t>(i)], elementCursor - before);
    }

    if (hooks.digitalLoad)
      if (int code = hooks.digitalLoad(Owner())) return code;
    if (operatingPoint && hooks.interfaceLoads)
      if (int code = hooks.interfaceLoads(Owner())) return code;

    RefreshRelayDisplays();
    // Comes after the families because its elements were reserved after theirs. The hook replaces
    // the built-in stamping rather than adding to it.
    if (HasNodeConditions() || nodesets) {
      if (hooks.applyInitialConditions) {
        if (int code = hooks.applyInitialConditions(Owner())) return code;
      } else {
        StampNodeConditions();
      }
    }

    // Counts completed passes only; a pass that returns early or throws adds no time.
    loadTime += static_cast<double>(sys::CoarseTickMilliseconds() - start);
    return 0;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::Devices");
    throw;
  }
}

void CSolverState::StampDependentSource(int k, double x) { load_->StampDependentSource(k, x); }

void CSolverState::StampVoltageSource(int branchRow, double value) {
  load_->StampVoltageSource(branchRow, value);
}

void CSolverState::LoadDependentSourceShunt() { load_->LoadDependentSourceShunt(); }

}  // namespace orvx
