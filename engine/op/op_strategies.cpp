// CThread::OPMethod: the operating point by up to five methods in the
// order the analysis keeps, the retry ladder that follows a failure, and
// the method-timing mode that measures all five. The Newton-Raphson method
// and the verification solve live here too; the stepping methods and the
// pseudo-transient have files of their own.
#include <exception>
#include <mutex>

#include "core/errors/math_error.h"
#include "core/report/report_message.h"
#include "engine/context/operating_point_state.h"
#include "engine/context/run_messages.h"
#include "engine/op/op_methods.h"
#include "engine/op/op_steps.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"

namespace orvx {

int MatrixFillins(const COperatingPointState& context) {
  const SparseMatrix* matrix = context.dcMatrix[0];
  return matrix ? matrix->fillinCount : 0;
}

bool SkipStepping(COperatingPointState& context, int code, int kind) {
  if (context.noAnalogNodes) {
    for (std::int32_t& flag : context.methodSucceeded) flag = 1;
    return true;
  }
  if (!context.allMethods && code == 0) return true;
  if (kind != kStepSources && context.digitalRandomTiming) return true;
  if (kind == kStepPseudoTransient && context.Families()[kFamLossyLine].count != 0) return true;
  return false;
}

void COperatingPointState::RestoreStartingPoint() {
  const std::size_t n = static_cast<std::size_t>(equationCount);
  for (std::size_t i = 1; i <= n && i < solution.size() && i < startingPoint.size(); ++i)
    solution[i] = startingPoint[i];
}

int VerifySolve(COperatingPointState& t, int* iterations) {
  const double reltol = t.options.RELTOL;
  t.options.RELTOL = reltol / 10;
  t.tolerances.RELTOL = t.options.RELTOL;
  t.initMode = kInitFloat;
  t.startMode = 2;
  const int code = t.iter8(t.options.ITL1, 0);
  if (iterations) *iterations = t.iteration;
  t.options.RELTOL = reltol;
  t.tolerances.RELTOL = reltol;
  t.startMode = t.startModeRun;
  return code;
}

int VerifyCounted(COperatingPointState& t, int previous, int* iterations) {
  *iterations = 0;
  if (t.options.BYPASS_OP_CHECK) return 0;
  if (previous) return previous;
  return VerifySolve(t, iterations);
}

int COperatingPointState::VerifyOperatingPoint(int previous) {
  int iterations = 0;
  return VerifyCounted(*this, previous, &iterations);
}

int COperatingPointState::newton_raphson(int /*code*/) {
  try {
    if (dcSweepMode) {
      if (int code = SelectDCMatrix(*this, 0)) return code;
      return iter8(options.ITL2, options.GMIN);
    }
    if (int code = SelectDCMatrix(*this, 0)) return code;
    if (int code = PrepareStartingPoint(*this)) return code;
    const int code = iter8(options.ITL1, 0);
    methodIterations[kMethodNewtonRaphson] = iteration;
    opIterations = iteration;
    methodSucceeded[kMethodNewtonRaphson] = code == 0;
    const int attempt = opAttempt;
    if (code == 0)
      RunMessage(kRunMsgNumericOutput | kRunMsgStatus,
                 "Phase %d: Standard Newton-Raphson. Succeeded. Iterations = %4d Fillins = %3d\n", attempt,
                 iteration, MatrixFillins(*this));
    else
      RunMessage(kRunMsgNumericOutput | kRunMsgStatus,
                 "Phase %d: Standard Newton-Raphson. Failed.    Iterations = %4d Fillins = %3d\n", attempt,
                 iteration, MatrixFillins(*this));
    return code;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::newton_raphson");
    throw;
  }
}

namespace {

// One place of the list: the method of that code with the previous result.
int RunMethod(COperatingPointState& t, int method, int previous) {
  int code = previous;
  switch (method) {
    case kMethodNewtonRaphson:
      code = t.newton_raphson(previous);
      if (code) t.RestoreStartingPoint();
      return code;
    case kMethodSourceStepping:
      t.sourceSteppingIterations = 0;
      t.opIterations = 0;
      code = t.PowerSupplyStepping(previous);
      if (code) t.RestoreStartingPoint();
      return code;
    case kMethodDiagonalGmin:
      t.methodIterations[kMethodDiagonalGmin] = 0;
      code = t.DiagonalGminStepping(previous);
      if (code) {
        t.RestoreStartingPoint();
        if (EndsOperatingPoint(code)) return code;
        code = t.DiagonalGminStepping2(code);
        if (code) t.RestoreStartingPoint();
      }
      return code;
    case kMethodJunctionGmin:
      t.methodIterations[kMethodJunctionGmin] = 0;
      code = t.JunctionGminStepping(previous);
      if (code) {
        t.RestoreStartingPoint();
        if (EndsOperatingPoint(code)) return code;
        code = t.JunctionGminStepping2(code);
        if (code) t.RestoreStartingPoint();
      }
      return code;
    case kMethodPseudoTransient:
      t.methodIterations[kMethodPseudoTransient] = 0;
      return t.PseudoTransient(previous);
    default:
      return kErrIterationLimit;
  }
}

std::int64_t MethodCount(const COperatingPointState& t, int method) {
  return method == kMethodSourceStepping ? t.sourceSteppingIterations : t.methodIterations[method];
}

}  // namespace

namespace {

// Contexts of one timing test (the cases of a stepped run) may finish their
// operating points together; each rewrites the document's list whole.
std::mutex g_timingRewrite;

}  // namespace

int COperatingPointState::OPMethod(int* retry) {
  try {
    OperatingPointState& global = OPState();
    const bool timing = TestingOPMethodsOf(Context());
    OPMethodList* current = GetCurrentOPMethodList(&Context());
    // A context without a list (no document, or a mode without one) tries
    // the default order.
    const OPMethodList list = current ? *current : OPMethodList{};
    if (!dcSweepMode)
      RunMessage(kRunMsgNumericOutput | kRunMsgStatus, "Phase %d: Solving for the operating point...\n",
                 opAttempt);
    // The starting point every failed method returns to.
    startingPoint = solution;

    int code = kErrIterationLimit;
    if (timing) {
      // The test tries every method, in the default order, whatever each
      // gives; only running out of memory ends it early.
      std::int32_t times[kOPMethodCount] = {};
      for (int method = 0; method < kOPMethodCount; ++method) {
        const std::uint64_t start = OPMethodTicks();
        code = RunMethod(*this, method, code);
        if (code == kErrOutOfMemory) break;
        times[method] = code ? -2 : static_cast<std::int32_t>(OPMethodTicks() - start);
      }
      if (code != kErrOutOfMemory && current) {
        std::int64_t counts[kOPMethodCount];
        for (int m = 0; m < kOPMethodCount; ++m) counts[m] = MethodCount(*this, m);
        std::lock_guard hold(g_timingRewrite);
        ReorderMethodsByTime(*current, times, counts);
      }
    } else {
      for (int place = 0; place < kOPMethodCount; ++place) {
        const int method = list.Method[place];
        if (method < 0 || method >= kOPMethodCount) continue;
        code = RunMethod(*this, method, code);
        if (code == kErrOutOfMemory || EndsOperatingPoint(code) || StopRequested()) break;
        if (code == 0 && !allMethods) break;
      }
    }

    if (dcSweepMode) {
      if (retry) *retry = 1;
      return code;
    }
    // The timing run measures; its solution is an operating point only when
    // the last method found one, so its own code is passed on.
    if (timing) return code;
    // A method that failed while the run was being stopped failed because
    // of the stop: no retry follows it.
    if (code && StopRequested()) return kErrUserStop;
    if (!global.retrySetting || (code != kErrIterationLimit && code != kErrSingularMatrix)) return code;
    const int attempt = opAttempt;
    if (attempt == 1) {
      retryFlag = 1;
      if (retry) *retry = 1;
    } else if (attempt == 2) {
      TightenForRetry(*this);
      if (retry) *retry = 1;
    }
    opAttempt = attempt + 1;
    return code;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::OPMethod");
    throw;
  }
}

}  // namespace orvx
