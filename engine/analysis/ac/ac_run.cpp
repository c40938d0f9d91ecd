#include "engine/analysis/ac/ac_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "core/sys/tick.h"
#include "engine/analysis/ac/ac_ahead.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/devices/device.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"
#include "expr/eval/run_services.h"

namespace orvx {
namespace {

bool NotConverged(int code) { return code == kErrIterationLimit || code == kErrSingularMatrix; }

int CaseCount(const CG2DDoc& doc) {
  const int runs = doc.monteCarloActive ? std::max(1, doc.monteCarloRuns) : 1;
  return std::max<int>(1, static_cast<int>(doc.temperatures.values.size())) * std::max(1, doc.stepCases) *
         runs;
}

// The AC vectors of the context: two doubles per unknown.
void SizeACVectors(CThread& t) {
  t.equationCount = t.EquationCount();
  t.ResizeSolveVectors();
}

// The start of a case on the context: its branch, its case values (the
// document's case preparation unless the hook replaces it). A case beside
// context 0's writes its numeric output into a file of its own first.
int PrepareACCase(CG2DDoc& doc, CThread& t, CThread& first, int analysisType, int caseNumber) {
  t.caseTemperature = doc.temperatures.current;
  // The branch is opened as every analysis opens one: each curve's point
  // window starts there (a window left unopened has no points, and the
  // curve functions find nothing on it).
  if (const int code = doc.BeginBranch(&t)) return code;
  doc.branches.back().caseNumber = caseNumber;
  t.caseNumber = caseNumber;
  t.analysisKind = analysisType;
  t.resultCode = 0;
  t.prepareFailed = 0;
  t.stopFlag = 0;
  t.acRun.progressFrequency = doc.lower;
  t.acRun.holdsCase = 1;
  if (&t != &first && !t.outputFile) OpenRunNumericOutput(doc, t, 0);
  const int prepared = ACHooks().prepareCase ? ACHooks().prepareCase(doc, t) : doc.PrepareRunCase(&t, 0);
  if (prepared) {
    t.prepareFailed = 1;
    t.resultCode = prepared;
  } else {
    // The case's steps were applied after the opening: the branch takes
    // their values now.
    RecordBranchSteps(doc, t.currentBranch);
  }
  return 0;
}

int RunACBody(CThread& t) {
  const int code = t.ACThread();
  t.resultCode = code;
  return code;
}

// The batch's cases: one inline; several in workers, whose curve points and
// end-of-case values are replayed here in case order. Each case's values
// are restored afterwards. The first case code of the batch.
int RunACBatch(CG2DDoc& doc, std::vector<CThread*>& batch, bool* stop) {
  RunCaseBatch(doc, batch, RunACBody);
  int code = 0, stopped = 0;
  for (CThread* t : batch) {
    if (ACHooks().restoreCase) ACHooks().restoreCase(doc, *t);
    ++doc.casesFinished;
    t->acRun.holdsCase = 0;
    // A case that failed stops the run with its own code: the siblings it
    // stopped end with 15056, which must not pass for a stop by the user.
    const int caseCode = t->resultCode.load();
    if (caseCode == kErrUserStop)
      stopped = caseCode;
    else if (!code)
      code = caseCode;
    if (t->stopFlag) *stop = true;
  }
  batch.clear();
  return code ? code : stopped;
}

}  // namespace

double MaxOfValueList(CThread& context, const char* list) {
  if (!list) return 0;
  int count = 0;
  std::string error;
  std::vector<double> values = SplitCommaList(&context, list, &count, &error);
  if (!error.empty() || values.empty()) return 0;
  return *std::max_element(values.begin(), values.end());
}

// ---- entry

int CG2DDoc::ACAnalysis(int analysisType) {
  CThread* context0 = GetDocThread(ownerDoc);
  if (!context0) return kErrInvalidArgument;
  CThread& t0 = *context0;
  t0.currentBranch = 0;
  t0.time = 0;
  t0.runPlotDocument = this;
  t0.stopFlag = 0;
  runContext = context0;
  analysisKind = analysisType;
  t0.analysisKind = analysisType;
  abortAll = 0;
  casesFinished = 0;
  branches.clear();
  ResetOperatingPointAttempts(t0);
  BeginViewDrawing();

  int code = CheckNoiseCurves(t0, noiseFlag);
  if (!code) {
    activeMethod = chosenMethod;
    if (DynamicACMode() && !optimizerRun) activeMethod = kSweepList;
    // Stepped values may differ from the last run's even with one step
    // case (an optimizer's trials): the operating point is not reused.
    steppingFlag = stepping && stepping->active ? 1 : 0;
    code = ParseTempList(&t0, 2);
  }
  if (!code) code = ACSweepLimits::Read(t0);
  if (!code) {
    ShowAnalysisPrompt();
    if (analysisType == kAnalysisStability && ACHooks().stabilitySetup)
      code = ACHooks().stabilitySetup(*this);
  }
  if (!code) code = PrepareFrequencySweep(t0);
  if (!code) {
    runNoiseFlag = noiseFlag;
    // Set here, before the cases run beside each other.
    numericOut.runComputesNoise = runNoiseFlag;
    SizeACVectors(t0);
    ResetTemperatureIndex();
    code = t0.ACSetup();
  }
  if (!code && (stateMode == 1 || stateMode == 2)) {
    // Points saved under another noise setting cannot be replayed.
    if (probeMode && storedNoiseFlag != noiseFlag) stateMode = 1;
    int retry = 0;
    if (OpenSimFile(&retry, 0)) {
      CloseSimFile();
      if (stateMode != 1 && !probeMode) {
        stateMode = 1;
        if (OpenSimFile(&retry, 0)) {
          CloseSimFile();
          stateMode = 0;
        }
      } else {
        stateMode = 0;
      }
    }
    if (stateMode == 1) storedNoiseFlag = noiseFlag;
  }

  // The contexts of the run: context 0 and as many filled from it as the
  // run threads allow; one when a state file ties the points to one
  // sequence or the run is driven point by point.
  std::vector<CThread*> contexts{&t0};
  if (!code && stateMode == 0 && !DynamicACMode() && !optimizerRun && !modelProgramDriver) {
    const int wanted = std::min(
        {std::max(1, ownerDoc ? ownerDoc->runThreadCount : 1), RunContextLimit(t0), CaseCount(*this)});
    // Contexts that run side by side get their records on cache lines of
    // their own.
    CacheLineBlockScope lines(wanted > 1);
    for (int i = 1; i < wanted && !code; ++i) {
      CThread* t = CCTDoc::GetThread(ownerDoc, i);
      if (!t) break;
      if (t->threadIndex == 0) t->threadIndex = i;
      t->caseSlot = i;
      t->analysisKind = analysisType;
      t->stopFlag = 0;
      code = FillRunContext(*this, *t, t0);
      ResetOperatingPointAttempts(*t);
      if (!code) {
        SizeACVectors(*t);
        code = t->ACSetup();
      }
      if (!code) contexts.push_back(t);
    }
  }

  // Case loops: temperatures, step cases, Monte Carlo runs; the cases go to
  // the contexts in batches as large as their number.
  bool stop = false;
  const int steps = std::max(1, stepCases);
  std::vector<CThread*> batch;
  while (!code && !stop && HasMoreTemperatures()) {
    NextTemperature();
    for (stepIndex = 1; !code && !stop && stepIndex <= steps; ++stepIndex) {
      // A dynamic mode shows each step case before the next one starts.
      if (stepIndex > 1 && DynamicCaseWaitWanted()) {
        if (!batch.empty()) code = RunACBatch(*this, batch, &stop);
        if (code || stop) break;
        if (!DynamicCaseWait(*this, t0)) {
          stop = true;
          break;
        }
      }
      const int runs = monteCarloActive ? std::max(1, monteCarloRuns) : 1;
      for (monteCarloIndex = 1; !code && !stop && monteCarloIndex <= runs; ++monteCarloIndex) {
        CThread& t = *contexts[batch.size()];
        code = PrepareACCase(*this, t, t0, analysisType, casesFinished + static_cast<int>(batch.size()));
        if (code) break;
        batch.push_back(&t);
        if (batch.size() == contexts.size()) code = RunACBatch(*this, batch, &stop);
        if (abortAll && !code) code = kErrUserStop;
      }
    }
  }
  if (!batch.empty()) {
    const int last = RunACBatch(*this, batch, &stop);
    if (!code) code = last;
    if (abortAll && !code) code = kErrUserStop;
  }

  // End steps.
  if (!code && analysisType == kAnalysisStability && ACHooks().finishStability)
    code = ACHooks().finishStability(*this, t0);
  MarkNonConvergedCases(code);
  CloseSimFile();
  SumRunCounters();
  EndViewDrawing();
  limitsChanged = 0;
  if (code) ResetRunMarkers();
  return code;
}

int CG2DDoc::CheckNoiseCurves(CThread& context0, std::int32_t& noise) {
  noise = 0;
  int result = 0;
  bool withoutNoise = false;
  for (PlotWaveform& curve : Records()) {
    PlotWaveformContext* c = curve.ContextRecord(context0.contextIndex);
    if (!c) continue;
    for (const CRPNHeader* h : {c->x.get(), c->y.get()}) {
      if (!h) continue;
      if (h->featureFlags & kQuantityNoise) noise = 1;
      if (h->featureFlags & kQuantitiesWithoutNoise) withoutNoise = true;
      if (noise && withoutNoise) {
        if (!result) ShowRunErrorCode(&context0, 0, 0, 0, nullptr, kMsgNoiseMixed);
        result = kErrAlreadyReported;
        noise = 0;
      }
    }
  }
  return result;
}

void CG2DDoc::ShowACProgress() {
  if (DynamicACMode() || optimizerRun || modelProgramDriver || probeMode > 1) return;
  CThread* t = GetDocThread(ownerDoc);
  const double span = upper - lower;
  const int cases = CaseCount(*this);
  if (!t || span == 0 || cases == 0) return;
  // The cases finished before this batch, and how far each case of the
  // batch has swept.
  double swept = 0;
  for (int i = 0; ownerDoc->threads && i < ownerDoc->threadCapacity; ++i)
    if (const CThread* c = ownerDoc->threads[i]; c && c->acRun.holdsCase.load())
      swept += c->acRun.progressFrequency.load(std::memory_order_relaxed) - lower;
  const double fraction = (std::max(0, t->currentBranch) * span + swept) / (cases * span);
  if (!std::isfinite(fraction)) return;
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  if (percent != progressPercent) {
    progressPercent = percent;
    ShowProgressPercent(percent);
  }
}

int CG2DDoc::OpenACLimits() {
  ResetRunMarkers();
  const int code = SetupAnalysisWindow(kAnalysisAC);
  if (!code && !probeMode) OpenLimit();
  return code;
}

bool CG2DDoc::ACScreenPoint(CThread* context, double* x, double* y, int* height, bool* outside) {
  if (!context || Records().empty()) return false;
  PlotWaveform& curve = Records()[0];
  PlotWaveformContext* c = curve.ContextRecord(context->contextIndex);
  if (!c) return false;
  const double f = context->ac.frequency;
  double fx = 0;
  if (lower > 0 && upper > lower && f > 0)
    fx = std::log(f / lower) / std::log(upper / lower);
  else if (upper > lower)
    fx = (f - lower) / (upper - lower);
  *x = 1000 * fx;
  const double range = curve.extents.maxY - curve.extents.minY;
  *y = range > 0 && range < 1e300 ? 200 * (1 - (curve.RealY(*c) - curve.extents.minY) / range) : 0;
  *height = 200;
  *outside = fx < 0 || fx > 1;
  return true;
}

int CG2DDoc::PlotACPoint(CThread* context) {
  int result = 0;
  const int count = static_cast<int>(Records().size());
  // A probe run records device values only: its curves store nothing.
  if (runMode == 1) return 0;
  // Points are stored once the run's storage has columns for them (a
  // deferred case's points go to the document's store).
  DeferredCase* deferred = CurrentDeferredCase();
  const bool storing = (deferred ? pointStore : ChoosePointStore(pointStore, context)).Columns() > 0;
  for (int i = 0; i < count; ++i) {
    const int code = storing ? StoreRunPoint(context, i) : 0;
    if (code && !result) result = code;
    if (deferred) continue;  // the extents follow the replayed points
    PlotWaveform& curve = Records()[static_cast<std::size_t>(i)];
    curve.UpdateExtents(context->contextIndex, curve.firstCountedPoint, curve.currentPoint);
  }
  if (deferred) deferred->entries.push_back({-1, DeferredCase::kEveryPointCounts, 0, 0});
  return result;
}

// ---- per context

int CThread::ACSetup() {
  acRun.point = 0;
  SizeACVectors(*this);
  // A curve or measurement that reads a device's current or power marked
  // the device and its family when it was compiled, and a run recording
  // device values marks every device: the value pass then runs after every
  // solved point. The operating-point report's blanket mark is not such a
  // reader: it lists the operating point, not the sweep, and on a large
  // circuit the pass would cost as much as the solve.
  ac.deviceValues = 0;
  for (int i = 0; i < allFamilyCount && !ac.deviceValues; ++i)
    if (allFamilies[i]->variableMark & ~kMarkOperatingPointReport) ac.deviceValues = 1;
  // So does a curve that reads the circuit's power totals.
  if (runPlotDocument)
    for (PlotWaveform& curve : runPlotDocument->Records())
      if (PlotWaveformContext* c = curve.ContextRecord(contextIndex))
        for (const CRPNHeader* h : {c->x.get(), c->y.get()})
          if (h && (h->featureFlags & kQuantityPower)) ac.deviceValues = 1;
  acRun.replayStep = 1.0;
  return FileSources().load ? FileSources().load(*this) : 0;
}

void CThread::AbortACRun() {
  FreeAnalysisMatrices();
  FreeACSystem(*this);
  acRun.noiseNodesAtOperatingPoint[0] = acRun.noiseNodesAtOperatingPoint[1] = -2;
  acRun.setupDone = 0;
  acRun.operatingPointValid = 0;
  if (runPlotDocument) {
    runPlotDocument->monteCarloRun = 0;
    runPlotDocument->abortAll = 1;
  }
  stopFlag = 1;
}

int CThread::CheckACBreak() {
  CG2DDoc* doc = runPlotDocument;
  if (!threaded) {
    if (CheckUserBreak(1) == kKeyEscape) return kErrUserStop;
    return doc && doc->abortAll ? kErrUserStop : 0;
  }
  if (doc && doc->pendingRunError) return doc->pendingRunError;
  if (RunKeyboard().lastKey == kKeyEscape || (doc && doc->abortAll)) return kErrUserStop;
  return 0;
}

int CThread::AcceptACPoint() {
  CG2DDoc& doc = *runPlotDocument;
  ACRunState& run = acRun;
  ++run.acceptedPoints;
  ++pointsAccepted;
  ++runSolutions;
  if (contextIndex == 0) doc.ShowACProgress();
  int code = doc.PlotACPoint(this);
  // The curves' running functions (SUM, MAXR, AVG ...) take the accepted
  // point into their states, as a transient point does.
  UpdateExpressionStates(nullptr, kPassCommit);
  doc.CommitMinMax(this);
  UpdateExpressionStates(nullptr, kPassHistory);
  if (!doc.Records().empty()) {
    double x = 0, y = 0;
    int height = 0;
    bool outside = false;
    if (doc.ACScreenPoint(this, &x, &y, &height, &outside) && outside) run.visibleCounter = -2;
  }
  ++run.visibleCounter;
  run.previousScreenY = run.screenY;
  run.previousAngle = run.angle;
  run.hasPreviousPoint = 1;
  run.frequencyBeforePrevious = run.previousFrequency;
  run.previousFrequency = ac.frequency;
  if (!code && doc.stateMode == 1) {
    if (run.saveOperatingPoint) {
      // The record holds a whole vector: the operating point padded to it.
      std::vector<double> op(static_cast<std::size_t>(equationCount) + 2, 0.0);
      std::copy_n(run.operatingPoint.begin(), std::min(op.size(), run.operatingPoint.size()), op.begin());
      code = doc.SaveSim(this, ac.frequency, op.data(), 1);
      run.saveOperatingPoint = 0;
    }
    if (!code) code = doc.SaveSim(this, ac.frequency, solution.data(), 1);
  }
  return code;
}

namespace {

// The first unknown of the point's solution that holds a value too small
// for the double range to keep at full precision (a subnormal real or
// imaginary part): "V(name)" for a node, "unknown n" for a branch
// equation; empty when none does (the fault was met inside a device's or
// an expression's evaluation).
std::string UnderflowedUnknown(CThread& context) {
  const int unknowns = context.equationCount / 2;
  for (int k = 1; k <= unknowns; ++k) {
    const std::size_t i = 2 * static_cast<std::size_t>(k);
    if (i + 1 >= context.solution.size()) break;
    if (std::fpclassify(context.solution[i]) != FP_SUBNORMAL &&
        std::fpclassify(context.solution[i + 1]) != FP_SUBNORMAL)
      continue;
    if (k <= context.nodeCount)
      if (const char* name = context.GetNodeNameByNumber(k, 1, kNodeClassAnalog, true); name && *name)
        return "V(" + std::string(name) + ")";
    return "unknown " + std::to_string(k);
  }
  return {};
}

}  // namespace

int CThread::ACThread() {
  if (!runPlotDocument) return kErrInvalidArgument;
  if (prepareFailed && resultCode) return resultCode;
  CG2DDoc& doc = *runPlotDocument;
  ACRunState& run = acRun;
  const ACRunHooks& hooks = ACHooks();
  MathGuardScope guard(&threadRecord);
  int code = 0;
  try {
    // A failing exit: the case is aborted and marked failed.
    auto fail = [&](int failure) {
      AbortACRun();
      run.failed = 1;
      return failure;
    };
    PrepareContextForRun(doc, this);
    code = analysisKind == kAnalysisStability ? (hooks.loopGainProbe ? hooks.loopGainProbe(*this) : 0)
                                              : ResolveNoiseNodes(*this);
    if (code) return fail(code);
    if ((code = doc.ImportAllWaveforms(this))) return fail(code);

    run.visibleCounter = -2;
    run.halvings = 0;
    run.previousFrequency = 0;
    run.autoStep = doc.initialAutoStep;
    run.previousScreenX = 0;
    ac.noise = doc.runNoiseFlag;
    ac.frequency = doc.lower;

    {
      GradualUnderflowScope gradualUnderflow;  // a DC solution as any other
      code = ACOperatingPoint(doc);
    }
    if (code) {
      const bool cases = std::max(1, doc.stepCases) > 1 || (doc.monteCarloActive && doc.monteCarloRuns > 1);
      if (NotConverged(code) && cases) {
        // The case is skipped: its branch stays empty and keeps the code;
        // the numeric output and the error window say so. (The transient's
        // text for 14190 names a time, which an AC case does not have.)
        const std::size_t branch = static_cast<std::size_t>(std::max(0, currentBranch));
        if (branch < doc.branches.size()) doc.branches[branch].code = code;
        if (!outputFile) OpenRunNumericOutput(doc, *this, 0);
        const std::string text(code == kErrIterationLimit ? ProgramString(kMsgACNotConverged) : "");
        SkipFailedCase(*this, &code, text.c_str());
        return 0;
      }
      return fail(code);
    }

    // The numeric output's header and operating-point report, while the
    // solution still holds the operating point.
    WriteRunNumericHeader(doc, *this, 1, 0);
    if (FileSources().reset) FileSources().reset(*this);
    if (hooks.resetFrequencySources) hooks.resetFrequencySources(*this);
    run.noiseNodesAtOperatingPoint[0] = run.noiseInputNodes[0];
    run.noiseNodesAtOperatingPoint[1] = run.noiseInputNodes[1];
    run.noiseFlagAtOperatingPoint = doc.runNoiseFlag;
    analysisMode = kModeAc;
    // Value expressions of resistors, capacitors and inductors read node
    // voltages at their places in the real solution vector: the sweep solves
    // in a block of its own, so that they read the operating point at every
    // frequency (in the complex layout V(n) would read a part of another
    // unknown), and the block returns when the sweep ends.
    std::swap(solution, run.heldSolution);
    std::copy_n(run.operatingPoint.begin(), std::min(run.operatingPoint.size(), run.heldSolution.size()),
                run.heldSolution.begin());
    struct HeldSolution {
      std::vector<double>& solution;
      std::vector<double>& held;
      ~HeldSolution() {
        // The last point's values stay readable where they stood, when the
        // block has the room (it never moves: expressions hold its address).
        if (held.capacity() >= solution.size()) held.assign(solution.begin(), solution.end());
        std::swap(solution, held);
      }
    } heldSolution{solution, run.heldSolution};
    SizeACVectors(*this);
    std::fill(solution.begin(), solution.end(), 0.0);
    SelectACSystem(*this);
    run.sweepPoints = doc.activeMethod == kSweepList ? doc.frequencyListCount : doc.points;
    if (!ac.matrix)
      if ((code = BuildACSystem(*this))) return fail(code);
    run.setupDone = 1;
    if (hooks.allocateNoiseTables)
      if ((code = hooks.allocateNoiseTables(*this))) return fail(code);

    StartFrequencySweep(doc, *this);
    run.hasPreviousPoint = 0;
    run.firstPoint = 1;
    run.saveOperatingPoint = 1;
    Services::Status().SetPrompt(Services::Strings().GetString(
        analysisKind == kAnalysisStability ? kPromptLoopGainRun : kPromptACRun));
    ac.pivotRetried = 0;

    bool stop = false;
    bool lastRecord = false;
    // A floating-point fault met at a point ends the sweep there as a stop
    // does (the points solved so far are finished and kept); the run then
    // fails with a message naming the point.
    std::string guardStop;
    auto GuardStops = [&](int fault) {
      if (fault < kErrFpInvalid || fault > kErrFpUnderflow) return false;
      char where[160];
      std::snprintf(where, sizeof where, " The AC sweep stopped at F=%g Hz (point %d)", ac.frequency,
                    run.point + 1);
      std::string unknown;
      if (fault == kErrFpUnderflow) unknown = UnderflowedUnknown(*this);
      guardStop = "#E" + std::string(ProgramString(fault)) + where +
                  (unknown.empty() ? "" : " at " + unknown) + "; the points before it are kept.";
      return true;
    };
    while (!run.sweepEnd && !stop) {
      doc.NextFrequency(*this);
      ac.PGT = ac.PDT = ac.PST = ComplexValue{};
      if (!run.sweepEnd) {
        if (doc.stateMode == 2) {
          // Replay: the stored points, never a solve.
          double f = run.previousFrequency, step = 0;
          if (run.firstPoint) {
            double opFrequency = 0;
            std::vector<double> op(solution.size(), 0.0);
            if ((code = doc.GetSim(this, 0, nullptr, &opFrequency, nullptr, op.data()))) return code;
          }
          if ((code = doc.GetSim(this, doc.activeMethod == kSweepLog, nullptr, &f, &step, solution.data())))
            return code;
          lastRecord = finishFlag.load() != 0;
          ac.frequency = f;
          ac.omega = kTwoPi * f;
          if (doc.activeMethod == kSweepAuto)
            run.autoStep = step;
          else if (doc.activeMethod != kSweepList)
            doc.step = step;
          smallSignal = solution;
        } else if ((code = SolveACPointAhead(doc, *this))) {
          if (GuardStops(code)) {
            code = 0;
            break;
          }
          return fail(code);
        }
        if (hooks.setupNoiseSources)
          if ((code = hooks.setupNoiseSources(*this))) {
            if (GuardStops(code)) {
              code = 0;
              break;
            }
            return fail(code);
          }
        ++run.iterations;
        run.firstPoint = 0;
        const std::uint64_t start = sys::TickMilliseconds();
        // The curves read ONOISE and INOISE of this point.
        if (ac.noise && hooks.computeNoiseTotals)
          if ((code = hooks.computeNoiseTotals(*this))) return fail(code);
        if (analysisKind == kAnalysisStability && hooks.loopGainPoint)
          if ((code = hooks.loopGainPoint(*this))) return fail(code);
        if ((code = doc.EvaluateCurvePoint(this, -1, 8))) return fail(code);
        if (!AutoFrequencyStep()) {
          if (ac.noise && hooks.writeNoiseLine)
            if ((code = hooks.writeNoiseLine(*this))) return fail(code);
          if ((code = AcceptACPoint())) return fail(code);
          if (contextIndex == 0) GetRunHost().RefreshStateVariablesEditor(*this);
        }
        run.outputTime += static_cast<double>(sys::TickMilliseconds() - start);
        // The guard's checkpoint, at every point.
        guard.Check();
        if (GuardStops(GetMathError(this))) break;
        if ((code = CheckACBreak())) {
          stopFlag = 1;
          return code;
        }
        stop = RunKeyboard().lastKey.load() == kKeyEscape || run.sweepEnd || lastRecord;
        RunKeyboard().lastKey = 0;
      }
      ++run.point;
      if (!doc.ACSweepLimits::MorePoints(*this) || run.sweepEnd) break;
    }
    // The case's noise report follows its operating point in the file.
    FinishCaseNumericOutput(doc, *this);
    if (code == 0 && !stopFlag.load()) {
      // Beside other cases the branch is finished once its points are stored.
      if (DeferredCase* deferred = CurrentDeferredCase())
        deferred->branchValuesDue = true;
      else
        doc.FinishThreadBranch(this, &code);
    }
    // The next run continues the curves' running functions from here (from
    // the one case of a run in one context, as the transient case does).
    if (!CurrentDeferredCase()) doc.EndOfBranch(this, 0);
    if (code == 0 && !guardStop.empty()) {
      ErrorText = guardStop;
      code = kErrMessageReady;
    }
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::ACThread");
    std::string text;
    code = GetExceptionText(text, e);
    ErrorText = text;
    run.failed = 1;
    return code ? code : kErrAlreadyReported;
  }
  return code;
}

}  // namespace orvx
