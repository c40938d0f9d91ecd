// The least forms of the analysis-driver services the operating-point
// methods call. The transient driver replaces the transient loop through
// its hook; the rest is the drivers' shared behaviour.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/context/operating_point_state.h"
#include "engine/context/run_messages.h"
#include "engine/op/op_methods.h"
#include "engine/solve/solve_types.h"
#include "core/sys/tick.h"

namespace orvx {

namespace {
OperatingPointState g_opState;
PseudoTransientHooks g_pseudoHooks;
}  // namespace

OperatingPointState& OPState() { return g_opState; }

void ResetOperatingPointAttempts(COperatingPointState& context) {
  context.opAttempt = 1;
  context.opTightenedLevel = 0;
}

PseudoTransientHooks& PseudoHooks() { return g_pseudoHooks; }

namespace {
std::atomic<OPMethodClock> g_clock{nullptr};
}  // namespace

void SetOPMethodClock(OPMethodClock clock) { g_clock = clock; }

std::uint64_t OPMethodTicks() {
  if (OPMethodClock clock = g_clock.load()) return clock();
  return sys::TickMilliseconds();
}

int PrepareStartingPoint(COperatingPointState& context) {
  if (context.dt == 0) context.dt = 1;
  if (SolveHooks().prepareStartingPoint) return SolveHooks().prepareStartingPoint(context.Context());
  return 0;
}

int SelectDCMatrix(COperatingPointState& context, int rebuild) {
  if (!rebuild)
    if (int code = context.UnpackDCMatrix()) return code;
  if (rebuild || !context.dcMatrix[0]) {
    context.FreeDCMatrix();
    context.RunMessage(kRunMsgStatus, "Preparing the DC analysis matrix.\n");
    if (int code = context.SetUp(0, &context.dcMatrix[0], &context.elementHandles)) return code;
  } else {
    context.RefreshPassiveValues();
  }
  context.matrixHolder = &context.dcMatrix[0];
  context.handleList = &context.elementHandles;
  context.matrixReady = 1;
  return 0;
}

void TightenForRetry(COperatingPointState& context) {
  if (context.transientRetry) context.options.ITL4 = 50;
  const int attempt = context.opAttempt;
  if (attempt == 1) {
    context.options.ITL1 = 500;
    context.opTightenedLevel = 1;
  } else if (attempt == 2) {
    context.options.ITL1 = 250;
    context.options.PIVREL = 1.0;
    context.opTightenedLevel = 2;
  }
}

int RunTransientLoop(COperatingPointState& context) {
  if (g_pseudoHooks.transientLoop) return g_pseudoHooks.transientLoop(context.Context());
  COperatingPointState& t = context;
  const double span = t.stopTime - t.startTime;
  if (!(span > 0)) return 0;
  double step = (t.TMAX > 0 && std::isfinite(t.TMAX)) ? std::min(t.TMAX, span) : span / 100;
  const double smallest = span * 1e-12;
  t.time = t.startTime;
  t.integrationOrder = 1;
  t.SetAcceptedSolution();
  while (t.time < t.stopTime - smallest) {
    const double h = std::min(step, t.stopTime - t.time);
    t.dt = h;
    t.stepSizes[0] = h;
    t.time += h;
    t.ComputeIntegrationCoefficients();
    if (int code = t.iter8(t.options.ITL4, 0)) return code;
    if (t.iterationLimit) {
      // Try the point again with half the step from the last accepted one.
      t.time -= h;
      t.solution = t.acceptedSolution[0];
      step = h * 0.5;
      if (step < smallest) return kErrIterationLimit;
      continue;
    }
    t.ShiftStateHistory();
    t.PushAcceptedSolution();
    ++t.pointsAccepted;
    if (t.pseudoTransient) {
      const int steady = t.PseudoTransientSteady();
      if (steady == 0 || steady == 2) return 0;
    }
  }
  return 0;
}

}  // namespace orvx
