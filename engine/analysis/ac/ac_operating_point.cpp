// The operating point of AC and loop-gain cases and its reuse: a context
// keeps its operating point (and the AC matrix built on it) from one run to
// the next and computes a new one only when something it depends on changed.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/errors/result_codes.h"
#include "core/report/report_message.h"
#include "engine/analysis/ac/ac_run.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

int StepCaseCount(const CG2DDoc& doc) { return std::max(1, doc.stepCases); }
int MonteCarloCount(const CG2DDoc& doc) { return doc.monteCarloActive ? std::max(1, doc.monteCarloRuns) : 1; }

bool NotConverged(int code) { return code == kErrIterationLimit || code == kErrSingularMatrix; }

// The operating-point-only run of the transient driver's dctran on the DC
// matrix set up already: the working operating-point flag from the
// context's, the Convergence Assist phase flag of this attempt, the
// stimulus of the digital engine first.
int SolveOperatingPoint(CThread& t, CG2DDoc& doc) {
  int code = 0;
  if (ACHooks().operatingPoint) {
    code = ACHooks().operatingPoint(t);
  } else {
    TransientState& s = t.transient;
    s.opFlag = s.operatingPointOption = t.acRun.operatingPointFlag;
    s.operatingPointOnly = 1;
    s.opPhaseFlag = t.acRun.phaseFlag;
    s.phaseCounter = 0;  // the AC run counts its phases itself
    s.opComputed = 0;
    t.dt = 1000;
    if (TranHooks().doStim)
      if (int stim = TranHooks().doStim(t)) return stim;
    t.stateVariablesMode = doc.stateVariableMode;
    t.analysisMode = kModeDc;
    // The operating point iterates to convergence: without the AC-iteration
    // flag the Newton loop of an AC-type run loads once and stops, leaving
    // every node at its start value (0 V) as the point the small-signal
    // system is built about.
    const std::int32_t acIteration = t.acIteration;
    t.acIteration = 1;
    code = dctran(t);
    t.acIteration = acIteration;
    s.operatingPointOnly = 0;
  }
  // One more load at the solution leaves the devices' small-signal
  // capacitances in their records for the AC stamps.
  if (!code) {
    t.initMode = kInitSmallSignal;
    code = t.Devices();
  }
  return code;
}

}  // namespace

ACRunHooks& ACHooks() {
  static ACRunHooks hooks;
  return hooks;
}

int ResolveNoiseNodes(CThread& context) {
  return ACHooks().resolveNoiseNodes ? ACHooks().resolveNoiseNodes(context) : 0;
}

int CG2DDoc::NeedsNewOperatingPoint(CThread& context) {
  if (stateMode == 2) return 0;  // a replay never solves
  const ACRunState& run = context.acRun;
  const int steps = StepCaseCount(*this), runs = MonteCarloCount(*this);
  if (!run.operatingPointValid) return 1;
  if (steps > 1 || runs > 1) return 1;
  if (steppingFlag || operatingPointStepping) return 1;
  if (steps != operatingPointStepCases || runs != operatingPointMonteCarloRuns) return 1;
  if (limitsChanged) return 1;
  if (std::fabs(context.caseTemperature - run.operatingPointTemperature) > 0.001) return 1;
  // The operating-point methods test never leaves a reusable operating point.
  if (TestingOPMethods) return 1;
  if (noiseFlag && (run.noiseInputNodes[0] != run.noiseNodesAtOperatingPoint[0] ||
                    run.noiseInputNodes[1] != run.noiseNodesAtOperatingPoint[1]))
    return 1;
  if (runNoiseFlag != run.noiseFlagAtOperatingPoint) return 1;
  if (!run.setupDone) return 1;
  return 0;
}

int CThread::ACOperatingPoint(CG2DDoc& doc) {
  ACRunState& run = acRun;
  int code = 0;
  // Convergence Assist phases tried after a non-converged operating point.
  for (int phases = 0; !RunKeyboard().stopFlag.load() && phases < 4; ++phases) {
    run.phaseFlag = 0;
    SetupConvolutionSampling(*this);
    if (ACHooks().updateCoreMutuals)
      if ((code = ACHooks().updateCoreMutuals(*this))) return code;
    int need = 0;
    {
      // The run's markers, the same from every context of a batch, read
      // and written by each under one lock.
      static std::mutex markersLock;
      std::lock_guard<std::mutex> hold(markersLock);
      need = doc.NeedsNewOperatingPoint(*this);
      doc.operatingPointMonteCarloRuns = MonteCarloCount(doc);
      doc.operatingPointStepCases = StepCaseCount(doc);
      doc.operatingPointStepping = doc.steppingFlag;
    }
    if (run.keepStates || !need) return 0;

    FreeAnalysisMatrices();
    FreeACSystem(*this);
    run.setupDone = 0;
    run.operatingPointValid = 0;
    run.operatingPointFlag = doc.operatingPointOption;
    int mode = doc.stateVariablesOption;
    if (doc.DynamicACMode() || doc.modelProgramDriver) mode = kStatesZero;
    if (doc.stateVariableMode != mode) doc.stateVariableMode = mode;
    stateVariablesMode = mode;

    // The DC solve starts from the last operating point, never from the
    // complex solution of the sweep that followed it.
    if (!run.operatingPoint.empty()) {
      const std::size_t n = std::min(run.operatingPoint.size(), solution.size());
      std::copy_n(run.operatingPoint.begin(), n, solution.begin());
    }
    run.computingOperatingPoint = 1;
    operatingPoint = 1;
    analysisMode = kModeDc;
    dcForm = 1;
    // The models checked and the devices at the case temperature first.
    code = PrepareCaseTemperature(*this);
    if (!code) code = SetUp(mode == kStatesZero ? 1 : 0, &dcMatrix[0], &elementHandles);
    if (!code) code = ReinitDigital(*this, mode == kStatesZero ? 1 : 0);
    if (!code) code = SolveOperatingPoint(*this, doc);
    run.computingOperatingPoint = 0;
    operatingPoint = 0;
    if (code && !NotConverged(code)) return code;

    if (NotConverged(code) && OPState().retrySetting.load()) {
      // The methods raise the attempt after each failure: phase 1 asks for
      // the next phase, phase 2 runs once more as it is, then it stands.
      const int phase = opAttempt - 1;
      if (phase <= 1) {
        run.phaseFlag = 1;
        continue;
      }
      if (phase == 2) {
        run.phaseFlag = 0;
        continue;
      }
    }
    break;
  }
  run.operatingPointValid = code == 0 && !doc.TestingOPMethods;
  run.operatingPointFlag = 0;
  run.operatingPointTemperature = caseTemperature;
  if (code == 0) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, equationCount)) + 2;
    run.operatingPoint.assign(solution.begin(), solution.begin() + static_cast<std::ptrdiff_t>(
                                                                        std::min(n, solution.size())));
  }
  return code;
}

void CG2DDoc::ResetRunMarkers() {
  if (ownerDoc && ownerDoc->threads) {
    for (int i = 0; i < ownerDoc->threadCapacity; ++i) {
      CThread* t = ownerDoc->threads[i];
      if (!t) continue;
      ACRunState& run = t->acRun;
      run.noiseNodesAtOperatingPoint[0] = run.noiseNodesAtOperatingPoint[1] = -1;
      run.operatingPointTemperature = -1e30;
      run.setupDone = 0;
      run.operatingPointValid = 0;
      run.noiseFlagAtOperatingPoint = -1;
    }
  }
  operatingPointStepCases = -1;
  operatingPointMonteCarloRuns = -1;
  operatingPointStepping = 0;
}

void CG2DDoc::MarkNonConvergedCases(int& code) {
  const bool notConverged = code == kErrIterationLimit;
  CThread* context0 = GetDocThread(ownerDoc);
  if (notConverged) {
    ReportMessage(context0, 0, "E", kMsgACNotConverged);
    code = kErrAlreadyReported;
  }
  if (!ownerDoc || !ownerDoc->threads) return;
  for (int i = 0; i < ownerDoc->threadCapacity; ++i)
    if (CThread* t = ownerDoc->threads[i])
      t->acRun.failureMark = notConverged && t->resultCode.load() == kErrIterationLimit ? 1 : 0;
}

}  // namespace orvx
