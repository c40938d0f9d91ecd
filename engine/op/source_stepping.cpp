// Source stepping: every independent source is scaled by the source factor;
// the stepping first searches down for a factor at which Newton converges,
// then ramps it up to 1, backtracking with a smaller growth after a point
// that does not converge.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/context/operating_point_state.h"
#include "engine/context/run_messages.h"
#include "engine/op/op_methods.h"
#include "engine/op/op_steps.h"
#include "engine/solve/solve_types.h"

namespace orvx {

namespace {
constexpr double kFirstFactor = 0.0625;
constexpr double kSmallestFactor = 0.001953125;  // 1/512: the search gives up here
constexpr double kSmallestGrowth = 1.0001;
}  // namespace

int COperatingPointState::PowerSupplyStepping(int code) {
  if (SkipStepping(*this, code, kStepSources)) return code;
  const std::int64_t total = opIterations;
  if (dcSweepMode && !sweepPrepared) return code;
  if (int prepared = PrepareStartingPoint(*this)) return prepared;
  initMode = kInitJunction;
  iterationLimit = 1;
  int result = StepSources(options.ITL1);
  sourceSteppingIterations = opIterations - total;
  const bool steppingFailed = result != 0;
  if (!steppingFailed) {
    int verifyIterations = 0;
    result = VerifyCounted(*this, 0, &verifyIterations);
    sourceSteppingIterations += verifyIterations;
  }
  // The flag told the ramp (and the verification) about their last solve;
  // it is not left to the next method or the driver.
  iterationLimit = 0;
  methodSucceeded[kMethodSourceStepping] = result == 0;
  const int attempt = opAttempt;
  const unsigned sinks = kRunMsgNumericOutput | kRunMsgStatus;
  const long long count = sourceSteppingIterations;
  if (steppingFailed)
    RunMessage(sinks, "Phase %d: Power supply stepping.   Failed.    Iterations = %4lld Fillins = %3d\n",
               attempt, count, MatrixFillins(*this));
  else if (result)
    RunMessage(
        sinks,
        "Phase %d: Power supply stepping.   Failed.    Iterations = %4d Fillins = %3d (Failed Verify)\n",
        attempt, static_cast<int>(count), MatrixFillins(*this));
  else
    RunMessage(sinks, "Phase %d: Power supply stepping.   Succeeded. Iterations = %4lld Fillins = %3d\n",
               attempt, count, MatrixFillins(*this));
  return result;
}

int COperatingPointState::StepSources(int limit) {
  // Every exit leaves the sources whole and the junction mode set.
  struct Restore {
    COperatingPointState& t;
    ~Restore() {
      t.initMode = kInitJunction;
      t.sourceFactor = 1;
    }
  } restore{*this};
  initMode = kInitJunction;
  sourceFactor = kFirstFactor;
  sourceStepping = 1;

  // Search down for a factor at which Newton converges.
  int code = kErrIterationLimit;
  for (int tries = 0; iterationLimit && tries < options.ITL1; ++tries) {
    sourceFactor *= 0.5;
    if (sourceFactor <= kSmallestFactor || sourceFactor > 1) {
      iterationLimit = 1;
      return kErrIterationLimit;
    }
    RunMessage(kRunMsgStatus, "Sources at %g%%.", sourceFactor * 100);
    initMode = kInitJunction;
    code = iter8(limit, options.GMIN);
    if (EndsOperatingPoint(code)) return code;
    if (code != kErrIterationLimit) break;
    opIterations += iteration;
  }
  if (iterationLimit) return kErrIterationLimit;

  // Ramp up, growing by s after every converged point.
  double growth = 2;
  int steps = 0;
  for (;;) {
    while (!iterationLimit) {
      const double remembered = sourceFactor;
      const std::vector<double> saved = solution;
      sourceFactor = std::min(growth * sourceFactor, 1.0);
      initMode = kInitFixed;
      RunMessage(kRunMsgStatus, "Sources at %g%%.", sourceFactor * 100);
      code = iter8(limit, options.GMIN);
      if (EndsOperatingPoint(code)) return code;
      opIterations += iteration;
      // A point that did not solve is no step forward either.
      if (++steps > options.ITL1 || iterationLimit || code) {
        sourceFactor = remembered;
        solution = saved;
        previousSolution = saved;
        iterationLimit = 1;
        break;
      }
      if (std::fabs(sourceFactor - 1) <= 0.001) {
        sourceFactor = 1;
        for (int tries = 0;;) {
          code = iter8(limit, options.GMIN);
          opIterations += iteration;
          if (!iterationLimit || ++tries >= options.ITL1) break;
        }
        return code;
      }
    }
    growth = std::sqrt(growth);
    if (growth <= kSmallestGrowth) {
      iterationLimit = 1;
      return kErrIterationLimit;
    }
    iterationLimit = 0;
  }
}

}  // namespace orvx
