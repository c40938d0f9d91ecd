// The Newton-Raphson loop of the analog engine, its factor-and-solve step,
// the convergence tests the devices share and the list of devices and
// nodes that failed to converge.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <exception>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/services/services.h"
#include "engine/solve/stop_request.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/solver_state.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

// Factors and solves the matrix in use through factorAndSolve (nothing to do
// without one): timed, ground's entry kept at zero, a failure reported as the
// run's.
template <class FactorAndSolve>
int TimedSolve(CSolverState& t, ErrorContext& errors, std::vector<double>& x, FactorAndSolve factorAndSolve) {
  try {
    const std::uint64_t start = sys::CoarseTickMilliseconds();
    if (!t.matrixHolder || !*t.matrixHolder) return 0;
    const int code = factorAndSolve(*t.matrixHolder);
    x[0] = 0;
    t.solveTime += static_cast<double>(sys::CoarseTickMilliseconds() - start);
    return code;
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::Solve");
    return ReportRunException(errors, nullptr, e);
  }
}

// Esc or the stop flag of any run thread ends every loop; so does a stop
// asked of this context alone (its worker being stopped), which leaves the
// other run threads running.
int PollForStop(CSolverState& t) {
  RunKeyboardState& keyboard = RunKeyboard();
  if (!t.noKeyPolling && t.pollKeyboard && t.pollKeyboard(6) == kKeyEscape) {
    keyboard.stopFlag.store(1);
    keyboard.stoppedByKey.store(1);
    return kErrUserStop;
  }
  return t.StopRequested() ? kErrUserStop : 0;
}

// The loop reads and writes the solution vectors up to the equation count
// and stamps through the element handles: all of them come from SetUp.
bool SetUpForSolve(const CSolverState& t) {
  const std::size_t n = static_cast<std::size_t>(std::max(t.equationCount, t.nodeCount)) + 2;
  return t.matrixHolder && *t.matrixHolder && t.handleList && t.solution.size() >= n &&
         t.previousSolution.size() >= n && t.rhs.size() >= n;
}

}  // namespace

bool CSolverState::StopRequested() const {
  return RunKeyboard().stopFlag.load() != 0 || stopFlag.load(std::memory_order_acquire) != 0;
}

int CSolverState::TestNodeConvergence(double newValue, double oldValue) {
  return load_->TestNodeConvergence(newValue, oldValue);
}

int CSolverState::VoltageConverged(double a, double b) const { return load_->VoltageConverged(a, b); }

int CSolverState::CurrentConverged(double a, double b) const { return load_->CurrentConverged(a, b); }

int CSolverState::TestAndStoreValue(double newValue, double& stored) {
  return load_->TestAndStoreValue(newValue, stored);
}

void CSolverState::RecordDeviceFailure(const CDevice* device, int kind, double value) {
  load_->RecordDeviceFailure(device, kind, value);
}

void CSolverState::RecordNodeFailure(int node, double value) {
  failureTime = time;
  if (failureCount >= kFailureListSize) return;
  failures[failureCount++] = FailureRecord{kFailNode, node, nullptr, value};
}

int CSolverState::Solve(std::vector<double>& x, double diagonalGminValue) {
  return TimedSolve(*this, load_->errors, x, [&](SparseMatrix* m) {
    matrixContext.refactor = refactor;
    matrixContext.diagonalGmin = diagonalGmin;
    // A factorisation or substitution that overflows gives no Newton step:
    // in this pivot order the matrix is singular for the double range (a
    // long ring of stages whose pivots are tiny beside their gains), and the
    // overflow is this solve's failure, not an error left pending for the
    // rest of the run. A factorisation that overflows leaves x as it was.
    // Clearing the flag costs more than testing it (the whole x87 state is
    // written back): it is cleared only when set.
    const bool pending = std::fetestexcept(FE_OVERFLOW) != 0;
    if (pending) std::feclearexcept(FE_OVERFLOW);
    solveOverflowed = 0;
    int code = MatrixFactor(&matrixContext, m, diagonalGminValue);
    const bool factorOverflowed = std::fetestexcept(FE_OVERFLOW) != 0;
    if (code == 0 && !factorOverflowed) MatrixSolve(m, rhs.data(), x.data());
    if (std::fetestexcept(FE_OVERFLOW)) {
      std::feclearexcept(FE_OVERFLOW);
      if (code == 0) {
        code = kErrSingularMatrix;
        solveOverflowed = factorOverflowed ? 1 : 2;
      }
    }
    if (pending) std::feraiseexcept(FE_OVERFLOW);
    return code;
  });
}

int CSolverState::SolveComplex(std::vector<double>& x) {
  return TimedSolve(*this, load_->errors, x,
                    [&](SparseMatrix* m) { return MatrixFactorSolveComplex(m, rhs.data(), x.data()); });
}

int CSolverState::iter8(int limit, double diagonalGminValue) {
  // Every start of the loop below is a Newton loop of its own; outside
  // them there is none.
  struct LoopMark {
    CSolverState& t;
    ~LoopMark() { t.newtonLoop = 0; }
  } mark{*this};
  try {
    const AnalogSolveHooks& hooks = SolveHooks();
    int code = 0;
    for (;;) {  // once, or again after a digital re-check changed something
      iteration = 0;
      newtonLoop = ++newtonLoops;
      code = 0;
      if (nodeCount == 0 && !HasNodeConditions()) {
        if (digitalDevices && hooks.digitalStep) code = hooks.digitalStep(Owner());
        if (code == 0 && hooks.firstRunError) code = hooks.firstRunError(Owner());
        if (code == 0) code = PollForStop(*this);
      } else if (mixedModeState == 0 || mixedModeState == 2 || operatingPoint) {
        // A context that was never set up has nothing to solve with.
        if (!SetUpForSolve(*this)) return kErrInvalidArgument;
        RefreshRandoms(99);  // RND draws anew for every point solved
        if (hooks.newtonStarts) hooks.newtonStarts(Owner());
        pendingPass = 0;
        iterationLimit = 0;
        nonConverged = 0;
        bool loadConverged = false;
        bool reordered = false;  // a new pivot order was asked for in this loop
        // A node found moving after a solve is listed again after the list
        // is cleared, so that the list of a failed loop names the node as
        // well as the devices of the last load.
        FailureRecord movingNode{};
        for (;;) {
          failureCount = 0;
          if (movingNode.kind) {
            failures[failureCount++] = movingNode;
            movingNode = FailureRecord{};
          }
          if ((code = PollForStop(*this))) break;
          if (hooks.firstRunError && (code = hooks.firstRunError(Owner()))) break;
          lateIteration =
              (dcSweepMode != 0 || operatingPoint) ? 0 : (initMode != kInitPredict && iteration >= 2);
          if (operatingPoint && sourcesDependOnCircuit && hooks.reevaluateSources &&
              (code = hooks.reevaluateSources(*load_->transient)))
            break;
          periodicSteadyFlag = matrixReady && periodicSteadyState && (iteration > 0 || pointsAccepted == 0);
          // While the steady-state search collects its matrix, every load
          // starts it afresh: it must hold the last load's stamps alone.
          if (periodicSteadyState && (!loadConverged || load_->collectAuxMatrix) && hooks.resetPeriodicSteady)
            hooks.resetPeriodicSteady(Owner());
          if ((code = Devices())) break;
          if (nonConverged == 0) loadConverged = true;
          if (operatingPoint) {
            if (!sourceStepping && statusDisplay && dcSweepMode == 0) {
              char text[64];
              std::snprintf(text, sizeof text, "Operating point, iteration %d", iteration);
              Services::Status().SetPrompt(text);
            }
            if (hooks.digitalStep && (code = hooks.digitalStep(Owner()))) break;
          }
          if (analysisMode == kModeDc && dcSweepMode == 2 && singlePass) break;

          ++iteration;
          bool converged = false;
          switch (initMode) {
            case kInitFloat:
              if (analysisMode == kModeDc && nodesets && pendingPass) {
                nonConverged += pendingPass;
                pendingPass = 0;
              }
              if (nonConverged == 0 &&
                  (analysisMode == kModeTransient || (dcSweepMode == 3 && iteration >= 2) || iteration > 2))
                converged = true;
              break;
            case kInitJunction:
              initMode = nonConverged != 0 ? kInitFixed : kInitFloat;
              pendingPass = 1;
              break;
            case kInitFixed:
              if (nonConverged == 0) initMode = kInitFloat;
              pendingPass = 1;
              break;
            case kInitSmallSignal:
            case kInitTransientStart:
            case kInitPredict:
              initMode = kInitFloat;
              break;
            default:
              break;
          }
          if (converged) break;
          if (!acIteration && (analysisKind == kAnalysisAC || analysisKind == kAnalysisStability)) break;
          if (iteration >= limit || iterationLimit) {
            iterationLimit = 1;
            if (analysisMode == kModeDc) code = kErrIterationLimit;
            break;
          }
          ++totalIterations;
          if ((code = Solve(solution, diagonalGminValue))) {
            // A solve that left the double range gets one new pivot order
            // per loop, chosen from the values of the next load (at the same
            // iterate): the order kept from the set-up can put tiny pivots in
            // front of large gains. The pass counts as not converged.
            if (!solveOverflowed || reordered) break;
            reordered = true;
            (*matrixHolder)->needsOrdering = 1;
            // x_old is the iterate this pass loaded, but for the loop's
            // first pass, which the families start from their own values.
            if (solveOverflowed == 2 && iteration > 1)
              std::memcpy(solution.data(), previousSolution.data(), vectorBytes);
            nonConverged = 1;
            code = 0;
            continue;
          }
          const int h = nonConverged;
          nonConverged = 0;
          // A DC solution is taken where a load finds nothing moving, so the
          // step into that iterate must have been measured too: after a load
          // with failures the next load may pass on currents alone (an
          // ABSTOL above every current of the circuit passes any current)
          // while the node voltages are still far from settled.
          if (iteration > 1 && (h == 0 || analysisMode == kModeDc)) {
            for (int i = 1; i <= nodeCount; ++i) {
              const double old = previousSolution[static_cast<std::size_t>(i)];
              if (TestNodeConvergence(solution[static_cast<std::size_t>(i)], old)) {
                RecordNodeFailure(i, old);
                movingNode = FailureRecord{kFailNode, i, nullptr, old};
                break;
              }
            }
          }
          std::memcpy(previousSolution.data(), solution.data(), vectorBytes);
        }
      }
      if (code == 0 && mixedModeState == 1) {
        for (int& flag : digitalChanges) flag = 0;
        if (hooks.digitalStep) code = hooks.digitalStep(Owner());
        if (code == 0 && (digitalChanges[0] || digitalChanges[1] || digitalChanges[2] || digitalChanges[3])) {
          dt = std::min(dt, time - lastTimePoint);
          ComputeIntegrationCoefficients();
          mixedModeState = 2;
          continue;
        }
      }
      break;
    }
    if (code) return code;
    return GetMathError(&load_->errors);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::iter8");
    throw;
  }
}

}  // namespace orvx
