// Gmin stepping: a conductance from every node to ground (diagonal) or
// across every junction (the GMIN option the device models read) starts
// large enough for Newton to converge and is lowered towards the user's
// GMIN, each solve starting from the last. The fixed-ratio forms lower it
// by a constant factor and refine the ratio after a failure; the adaptive
// forms grow the step after a success and halve it after a failure.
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

constexpr double kAdaptiveStart = 10;  // the adaptive methods' first Gmin, also their upper bound
constexpr int kAdaptiveSteps = 20;

// The three result lines of a Gmin method, by its 24-character title.
void PrintGminResult(COperatingPointState& t, const char* title, std::int32_t count, int result, bool steppingFailed,
                     double failingGmin) {
  const int attempt = t.opAttempt;
  const int fillins = MatrixFillins(t);
  const unsigned sinks = kRunMsgNumericOutput | kRunMsgStatus;
  if (result == 0)
    t.RunMessage(sinks, "Phase %d: %s Succeeded. Iterations = %4d Fillins = %3d\n", attempt, title, count,
                 fillins);
  else if (steppingFailed)
    t.RunMessage(sinks, "Phase %d: %s Failed.    Iterations = %4d Fillins = %3d Gmin = %g\n", attempt, title,
                 count, fillins, failingGmin);
  else
    t.RunMessage(sinks, "Phase %d: %s Failed.    Iterations = %4d Fillins = %3d (Failed Verify)\n", attempt,
                 title, count, fillins);
}

// x^n by n multiplications, as the stepping has always computed its top.
double Power(double base, double e, int n) {
  for (int i = 0; i < n; ++i) base *= e;
  return base;
}

// The adaptive loop shared by the diagonal and the junction form. Gmin is
// handed to solve(g); the node voltages of the last success are the
// fallback after a failure.
template <class Solve>
int AdaptiveStepping(COperatingPointState& t, std::int32_t& count, double& failingGmin, Solve solve) {
  const double saved = t.savedGmin;
  const std::size_t nodes =
      std::min<std::size_t>(static_cast<std::size_t>(t.nodeCount) + 1, t.solution.size());
  std::vector<double> good(t.solution.begin(), t.solution.begin() + static_cast<std::ptrdiff_t>(nodes));
  double g = kAdaptiveStart, previous = kAdaptiveStart, factor = 2;
  int step = 1;
  int result = kErrIterationLimit;
  for (;;) {
    t.nonConverged = 1;
    const int code = solve(g);
    count += t.iteration;
    const bool ok = code == 0;
    if (ok) {
      if (g <= saved) {
        result = 0;
        break;
      }
      previous = g;
      factor *= 4;
      std::copy(t.solution.begin() + 1, t.solution.begin() + static_cast<std::ptrdiff_t>(nodes),
                good.begin() + 1);
    } else {
      if (EndsOperatingPoint(code)) return code;
      failingGmin = g;
      factor *= 0.5;
      g = previous;
      std::copy(good.begin() + 1, good.end(), t.solution.begin() + 1);
    }
    g /= factor;
    if (g <= saved) {
      g = saved;
      if (ok) {
        result = 0;
        break;
      }
    }
    if (g > kAdaptiveStart || ++step > kAdaptiveSteps) {
      result = kErrIterationLimit;
      break;
    }
  }
  // A success found only after the steps ran out does not count.
  if (result == 0 && step >= kAdaptiveSteps) result = kErrIterationLimit;
  return result;
}

// The end of both diagonal methods: the diagonal Gmin goes, the DC matrix
// is selected again (rebuilt or reused), the point verified, counted and
// reported.
int FinishDiagonalStepping(COperatingPointState& t, int result, int rebuild, const char* title, double failingGmin) {
  std::int32_t& count = t.methodIterations[kMethodDiagonalGmin];
  const bool steppingFailed = result != 0;
  t.diagonalGmin = 0;
  if (int select = SelectDCMatrix(t, rebuild); select && result == 0) result = select;
  int verifyIterations = 0;
  result = VerifyCounted(t, result, &verifyIterations);
  count += verifyIterations;
  t.opIterations += count;
  t.iterationLimit = 0;
  t.methodSucceeded[kMethodDiagonalGmin] = result == 0;
  PrintGminResult(t, title, count, result, steppingFailed, failingGmin);
  return result;
}

}  // namespace

int COperatingPointState::DiagonalGminStepping(int code) {
  if (SkipStepping(*this, code, kStepGmin)) return code;
  iterationLimit = 0;
  std::int32_t& count = methodIterations[kMethodDiagonalGmin];
  int result = SelectDCMatrix(*this, 1);
  if (result == 0) result = PrepareStartingPoint(*this);
  initMode = kInitJunction;
  diagonalGmin = 1;
  double failingGmin = 0;
  if (result == 0) {
    for (int n = 20; n <= 1280; n *= 2) {
      const double e = std::pow(1e20, 1.0 / n);
      if ((result = PrepareStartingPoint(*this))) break;
      double g = std::max(Power(options.GMIN, e, n), savedGmin);
      for (int i = 0; i <= n; ++i) {
        nonConverged = 1;
        result = iter8(options.ITL1, g);
        count += iteration;
        if (result) {
          if (result != kErrAlreadyReported) failingGmin = g;
          break;
        }
        g = std::max(g / e, savedGmin);
      }
      if (result == 0 || EndsOperatingPoint(result)) break;
    }
  }
  return FinishDiagonalStepping(*this, result, 0, "Diagonal Gmin stepping. ", failingGmin);
}

int COperatingPointState::DiagonalGminStepping2(int code) {
  if (SkipStepping(*this, code, kStepGmin)) return code;
  iterationLimit = 0;
  std::int32_t& count = methodIterations[kMethodDiagonalGmin];
  int result = SelectDCMatrix(*this, 0);
  if (result == 0) result = PrepareStartingPoint(*this);
  initMode = kInitJunction;
  diagonalGmin = 1;
  double failingGmin = 0;
  if (result == 0)
    result = AdaptiveStepping(*this, count, failingGmin, [this](double g) { return iter8(options.ITL1, g); });
  return FinishDiagonalStepping(*this, result, 1, "Diagonal Gmin stepping2.", failingGmin);
}

int COperatingPointState::JunctionGminStepping(int code) {
  if (SkipStepping(*this, code, kStepGmin)) return code;
  iterationLimit = 0;
  std::int32_t& count = methodIterations[kMethodJunctionGmin];
  const bool bypass = options.BYPASS_OP_CHECK != 0;
  int result = SelectDCMatrix(*this, 0);
  if (result == 0) result = PrepareStartingPoint(*this);
  initMode = kInitJunction;
  double failingGmin = 0;
  bool succeeded = false;
  for (int n = 5; result == 0 && n <= 10; n *= 2) {
    const double e = std::pow(1e10, 1.0 / n);
    if ((result = PrepareStartingPoint(*this))) break;
    options.GMIN = std::max(Power(savedGmin, e, n), savedGmin);
    int last = 0;
    bool passDone = false;
    for (int i = 0; i <= n; ++i) {
      nonConverged = 1;
      last = iter8(options.ITL1, 0);
      count += 2 * iteration;
      if (last && last != kErrAlreadyReported) failingGmin = options.GMIN;
      options.GMIN /= e;
      if (last) break;
      if (options.GMIN <= savedGmin) {
        options.GMIN = savedGmin;
        int verifyIterations = 0;
        last = VerifyCounted(*this, 0, &verifyIterations);
        count += verifyIterations;
        passDone = last == 0;
        break;
      }
    }
    if (EndsOperatingPoint(last)) {
      result = last;
      break;
    }
    if (!passDone) {
      if (bypass)
        last = 0;
      else if (last == 0)
        last = VerifySolve(*this, nullptr);
      count += iteration;
    }
    if (last == 0) {
      succeeded = true;
      break;
    }
    // A failed pass tries again with the finer ratio; the failure stands
    // after the last one.
    if (n >= 10) result = last;
  }
  const bool steppingFailed = !succeeded;
  if (EndsOperatingPoint(result)) {
    // Stopped: neither the bypass nor a verification solve applies.
  } else if (bypass) {
    result = 0;
  } else if (succeeded) {
    result = VerifySolve(*this, nullptr);
  }
  count += iteration;
  opIterations += count;
  methodSucceeded[kMethodJunctionGmin] = result == 0;
  PrintGminResult(*this, "Junction Gmin stepping. ", count, result, steppingFailed, failingGmin);
  options.GMIN = savedGmin;
  return result;
}

int COperatingPointState::JunctionGminStepping2(int code) {
  if (SkipStepping(*this, code, kStepGmin)) return code;
  iterationLimit = 0;
  std::int32_t& count = methodIterations[kMethodJunctionGmin];
  int result = SelectDCMatrix(*this, 0);
  if (result == 0) result = PrepareStartingPoint(*this);
  initMode = kInitJunction;
  double failingGmin = 0;
  if (result == 0)
    result = AdaptiveStepping(*this, count, failingGmin, [this](double g) {
      options.GMIN = g;
      return iter8(options.ITL1, 0);
    });
  const bool steppingFailed = result != 0;
  options.GMIN = savedGmin;
  // A failed stepping is not verified, so the bypass cannot turn it into a
  // success.
  if (!steppingFailed) {
    int verifyIterations = 0;
    result = VerifyCounted(*this, 0, &verifyIterations);
    count += verifyIterations;
  }
  opIterations += count;
  methodSucceeded[kMethodJunctionGmin] = result == 0;
  PrintGminResult(*this, "Junction Gmin stepping2.", count, result, steppingFailed, failingGmin);
  return result;
}

}  // namespace orvx
