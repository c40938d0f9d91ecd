// The pseudo-transient: the circuit is run as a transient with a long time
// scale from its starting point until the node voltages stop moving; the
// settled point is the operating point. Every setting it changes for the
// run is put back afterwards.
#include <algorithm>
#include <cmath>

#include "engine/context/operating_point_state.h"
#include "engine/context/run_messages.h"
#include "engine/op/op_methods.h"
#include "engine/op/op_steps.h"
#include "engine/solve/solve_types.h"

namespace orvx {

namespace {
// A stop time of 1e-3 gives a run of 100; 1e-9 is raised to 0.1, and 1 is cut from 1e5 to 10000.
constexpr double kTimeScale = 1e5;
constexpr double kShortestSpan = 0.1;
constexpr double kLongestSpan = 10000;
}  // namespace

// The allowed change grows with the larger magnitude of the two values. At the RELTOL of 0.001 set
// for the run the 0.001 floor applies, so a node at 5 V may move about 5 mV. A NaN fails the
// comparison and counts as not steady.
int COperatingPointState::TestSteadyNode(int node) const {
  const double a = solution[static_cast<std::size_t>(node)];
  const double b = steadySolution[static_cast<std::size_t>(node)];
  const double reltol = std::max(options.RELTOL * 0.1, 0.001);
  const double vntol = std::max(options.VNTOL * 0.1, 1e-6);
  return std::fabs(a - b) <= reltol * std::max(std::fabs(a), std::fabs(b)) + vntol ? 1 : 0;
}

// Returns 1 to go on, 0 when settled and 2 to give up. The counter must start at 0, which
// RunMethod sees to. Settling takes two points in a row close to the same reference, so the fourth
// point is the earliest stop: the second is stored, the third matches, the fourth confirms.
int COperatingPointState::PseudoTransientSteady() {
  const std::int32_t count = ++methodIterations[kMethodPseudoTransient];
  nonConverged = 0;
  bool steady = false;
  if (count > 2 && steadySolution.size() == solution.size()) {
    steady = true;
    for (int i = 0; i <= nodeCount && static_cast<std::size_t>(i) < solution.size(); ++i)
      if (!TestSteadyNode(i)) {
        steady = false;
        break;
      }
  }
  // Tested before the steady result, so a point past the limit gives up even when it is steady; an
  // ITL1 of 100 allows 5000 points.
  if (count > 50 * options.ITL1) {
    pseudoTransientGaveUp = 1;
    return 2;
  }
  if (!steady) {
    // The reference moves only on an unsteady point, so a slow drift adds up against it.
    steadyPoints = 0;
    steadySolution = solution;
    return 1;
  }
  if (steadyPoints) return 0;
  steadyPoints = 1;
  return 1;
}

int COperatingPointState::PseudoTransient(int code) {
  if (SkipStepping(*this, code, kStepPseudoTransient)) return code;
  if (int prepared = PrepareStartingPoint(*this)) return prepared;
  const PseudoTransientHooks& hooks = PseudoHooks();

  // Saved before the first override; from here no branch returns until the values are put back,
  // and a failed SetUp falls through to that block too.
  struct Saved {
    std::int32_t operatingPoint, analysisMode, method, ITL4;
    double RELTOL, stopTime, startTime, maxStep;
  } saved{operatingPoint, analysisMode, options.integrationMethod, options.ITL4, options.RELTOL, stopTime,
          startTime,      TMAX};
  startMode = startModeRun;

  pseudoTransient = 1;
  pseudoTransientGaveUp = 0;
  options.ITL4 = 50;
  iterationLimit = 0;
  options.RELTOL = 0.001;
  operatingPoint = 0;
  analysisMode = kModeTransient;
  options.integrationMethod = kMethodGear;
  startTime = 0;
  stopTime = std::clamp(kTimeScale * stopTime, kShortestSpan, kLongestSpan);
  runSpan = stopTime;
  TMAX = 0.01 * stopTime;
  if (hooks.prepareTimeScale) hooks.prepareTimeScale(Context());
  if (hooks.prepareCapacitors) hooks.prepareCapacitors(Context());
  steadyPoints = 0;
  steadySolution.clear();
  matrixReady = 0;

  FreeMatrixAndElements(&transientMatrix[0], &transientElementHandles);
  RunMessage(kRunMsgStatus, "Preparing the matrix for pseudo transient analysis.\n");
  int result = SetUp(0, &transientMatrix[0], &transientElementHandles);
  if (result == 0) {
    matrixHolder = &transientMatrix[0];
    handleList = &transientElementHandles;
    pointsAccepted = 0;
    matrixReady = 1;
    RunMessage(kRunMsgStatus, "Starting Pseudo-Transient Analysis.\n");
    result = RunTransientLoop(*this);
  }

  operatingPoint = saved.operatingPoint;
  options.RELTOL = saved.RELTOL;
  analysisMode = saved.analysisMode;
  options.integrationMethod = saved.method;
  stopTime = saved.stopTime;
  startTime = saved.startTime;
  options.ITL4 = saved.ITL4;
  TMAX = saved.maxStep;
  // Time and span are derived from the restored startTime and stopTime, so they must follow those
  // assignments; the time scale hook below likewise runs again on the restored values.
  time = startTime;
  runSpan = stopTime - startTime;
  ag[0] = ag[1] = 0;
  ag0 = ag1 = 0;
  pointsAccepted = 0;
  pseudoTransient = 0;
  if (hooks.prepareTimeScale) hooks.prepareTimeScale(Context());
  FreeMatrixAndElements(&transientMatrix[0], &transientElementHandles);
  digitalTimeIndex = digitalTimeStep > 0 ? std::llround(startTime / digitalTimeStep) : 0;
  // After a run matrixHolder and handleList still point at the transient pair just freed; this
  // brings the DC pair back before the verification solves with it.
  const int select = SelectDCMatrix(*this, 1);
  // Added to the one count per accepted point from PseudoTransientSteady, so the reported figure
  // is a sum of points and iterations.
  methodIterations[kMethodPseudoTransient] += iteration;
  if (hooks.setTimeZeroStates) hooks.setTimeZeroStates(Context());
  tolerances.RELTOL = options.RELTOL;

  // Giving up becomes an ordinary convergence failure, whatever the loop returned, so OPMethod can
  // go on to its next method or a retry.
  if (pseudoTransientGaveUp) result = kErrIterationLimit;
  if (result == 0 && select) result = select;
  // The settled point must also solve the DC equations: node voltages can
  // settle while a branch current keeps growing (a source across an
  // inductor), and such a point is no operating point.
  if (result == 0) {
    int verifyIterations = 0;
    result = VerifyCounted(*this, 0, &verifyIterations);
    methodIterations[kMethodPseudoTransient] += verifyIterations;
  }
  methodSucceeded[kMethodPseudoTransient] = result == 0;
  const int attempt = opAttempt;
  const unsigned sinks = kRunMsgNumericOutput | kRunMsgStatus;
  if (result != 0 && result != kErrAlreadyReported)
    RunMessage(sinks, "Phase %d: Pseudo transient.        Failed.    Iterations = %4d\n", attempt,
               methodIterations[kMethodPseudoTransient]);
  else
    RunMessage(sinks, "Phase %d: Pseudo transient.        Succeeded. Iterations = %4d\n", attempt,
               methodIterations[kMethodPseudoTransient]);
  return result;
}

}  // namespace orvx
