// The DC sweep run: for every temperature, Monte Carlo run, step case and
// value of variable 2 one case, handed to the run's contexts in batches;
// each case sweeps variable 1 and solves one operating point per value.
#include "engine/analysis/dc_run.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "engine/analysis/dc_sweep.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/analysis_type.h"
#include "core/sys/tick.h"

namespace orvx {
namespace {

constexpr double kSmallestChange = 1e-20;
constexpr double kSmallestStepFraction = 1e-9;  // of the first step
constexpr double kFactorMin = 0.01, kFactorMax = 2;

bool EscapePressed() { return RunKeyboard().lastKey.load() == kKeyEscape; }

// A count field: an empty text or a value below 2 gives 1.
int ReadCountField(CG2DDoc& doc, int field, int* count) {
  *count = 1;
  if (doc.LimitFieldText(field).find_first_not_of(" \t") == std::string::npos) return 0;
  double value = 0;
  int n = 0;
  if (const int code = doc.EvalLimitFieldValues(field, &value, nullptr, nullptr, &n)) return code;
  if (n > 0 && value >= 2) *count = static_cast<int>(std::min(value, 2e9));
  return 0;
}

// The maximum change of the auto method in percent; an empty field is 0.
int ReadMaxChange(CG2DDoc& doc, double* fraction) {
  *fraction = 0;
  if (doc.LimitFieldText(kDCFieldMaxChange).find_first_not_of(" \t") == std::string::npos) return 0;
  double value = 0;
  int n = 0;
  if (const int code = doc.EvalLimitFieldValues(kDCFieldMaxChange, &value, nullptr, nullptr, &n)) return code;
  if (n > 0) *fraction = value / 100;
  return 0;
}

CThread* RunContext(CG2DDoc& doc, int index) {
  return doc.ownerDoc ? CCTDoc::GetThread(doc.ownerDoc, index) : nullptr;
}

int CaseBody(CThread& t) {
  t.resultCode = t.DCThread();
  return t.resultCode.load();
}

// The batch's cases: one inline; several in workers, whose curve points and
// end-of-case values are replayed here in case order with their numeric
// output.
void RunBatch(CG2DDoc& doc, std::vector<CThread*>& batch) {
  if (DCHooks().runBatch) {
    DCHooks().runBatch(batch);
    return;
  }
  RunCaseBatch(doc, batch, CaseBody);
}

// The operating point of the present sweep point.
int SolveDCPoint(CG2DDoc& doc, CThread& t, bool cold) {
  if (DCHooks().operatingPoint) return DCHooks().operatingPoint(t, cold);
  TransientState& s = t.transient;
  s.opFlag = s.operatingPointOption = doc.operatingPointOption;
  s.operatingPointOnly = 1;
  // A warm point starts Newton from the predicted solution, a cold one from
  // the junctions' start values.
  s.opPhaseFlag = cold ? 0 : 1;
  s.phaseCounter = 0;
  s.opComputed = 0;
  t.dt = 1000;
  t.stateVariablesMode = kStatesZero;
  t.analysisMode = kModeDc;
  t.dcForm = 1;
  // A warm point is a sweep continuation: Newton from the prediction with
  // the sweep's iteration limit, no operating-point status per iteration.
  t.dcSweepMode = cold ? 0 : 1;
  const int code = dctran(t);
  t.dcSweepMode = 0;
  s.operatingPointOnly = 0;
  s.opPhaseFlag = 0;
  return code;
}

// The Newton start of a warm point: the last accepted solution extrapolated
// by the ratio of the present step to the one before.
void PredictDCPoint(CThread& t) {
  DCRunState& dc = t.dcRun;
  const std::vector<double>& last = dc.accepted[0];
  const std::vector<double>& before = dc.accepted[1];
  if (last.empty()) return;
  const std::size_t n = std::min(t.solution.size(), last.size());
  const double previous = dc.stepHistory[6];
  const double ratio = before.size() >= n && previous != 0 ? dc.stepHistory[7] / previous : 0;
  for (std::size_t i = 1; i < n; ++i) t.solution[i] = last[i] + (ratio != 0 ? ratio * (last[i] - before[i]) : 0);
  if (!t.solution.empty()) t.solution[0] = 0;
}

// The engine's operating-point set-up of a context: the DC matrix built on
// the present circuit and the digital stimuli applied.
int SetUpOperatingPoint(CThread& t) {
  t.operatingPoint = 1;
  t.analysisMode = kModeDc;
  t.dcForm = 1;
  t.equationCount = t.EquationCount();
  t.ResizeSolveVectors();
  int code = t.SetUp(1, &t.dcMatrix[0], &t.elementHandles);
  if (!code) code = ReinitDigital(t, 1);
  if (!code && TranHooks().doStim) code = TranHooks().doStim(t);
  return code;
}

}  // namespace

DCRunHooks& DCHooks() {
  static DCRunHooks hooks;
  return hooks;
}

// ---- entry

int CG2DDoc::DCAnalysis() {
  CThread* context0 = GetDocThread(ownerDoc);
  if (!context0) return kErrInvalidArgument;
  CThread& t0 = *context0;
  const DCRunHooks& hooks = DCHooks();
  t0.currentBranch = 0;
  t0.runPlotDocument = this;
  runContext = context0;
  analysisKind = kAnalysisDC;
  t0.analysisKind = kAnalysisDC;
  abortAll = 0;
  casesFinished = 0;
  // An appended run keeps the branches of the runs before it.
  branches.resize(std::min(branches.size(), static_cast<std::size_t>(runStorage.firstSlotOfRun)));
  progressPercent = -1;
  failedSweepValue = 0;
  dcRunTime = 0;
  dcSweepKind = 0;
  BeginViewDrawing();

  t0.equationCount = t0.EquationCount();
  int code = SetupSweepVariable(*this, t0, 0, true);
  if (!code) code = SetupSweepVariable(*this, t0, 1, true);
  if (code == 1) code = kErrAlreadyReported;  // a log range through 0 was shown on its field
  if (!code) {
    // DCMIN and DCMAX read the first sweep's range while the cases run.
    DcSweepMinimum() = std::min(sweepStart[0], sweepEnd[0]);
    DcSweepMaximum() = std::max(sweepStart[0], sweepEnd[0]);
  }
  if (!code && sweepMethod[1] != kSweepNone && (optimizerRun || SlidersActive())) {
    ReportMessage(&t0, 0, "E", kMsgDCSecondVariableRefused);
    code = kErrAlreadyReported;
  }
  // ---- temperatures: a swept temperature replaces the list
  const bool temperatureSwept = sweepKind[0] == kSweepTemperature || sweepKind[1] == kSweepTemperature;
  if (!code) {
    if (sweepKind[0] == kSweepTemperature) {
      temperatures.start = sweepStart[0];
      temperatures.end = sweepEnd[0];
      temperatures.step = 0;
      temperatures.values.assign(1, sweepStart[0]);
      temperatures.current = sweepStart[0];
    } else {
      code = ParseTempList(&t0, kDCFieldTemperature);
    }
  }
  // A sweep downwards runs with negative steps (set before any case runs:
  // the cases only read it).
  if (!code && (sweepMethod[0] == kSweepAuto || sweepMethod[0] == kSweepLinear) &&
      sweepStart[0] > sweepEnd[0])
    sweepStep[0] = -std::fabs(sweepStep[0]);
  int countField = 1;
  if (!code) code = ReadCountField(*this, kDCFieldCount, &countField);
  if (!code) code = ReadMaxChange(*this, &maxChangeFraction);
  if (!code) {
    sweepNeedsPreparation[0] = sweepKind[0] == kSweepParameter || sweepKind[0] == kSweepTemperature ||
                               sweepKind[0] == kSweepModelParameter;
    sweepNeedsPreparation[1] = sweepMethod[1] != kSweepNone &&
                               (sweepKind[1] == kSweepParameter || sweepKind[1] == kSweepTemperature ||
                                sweepKind[1] == kSweepModelParameter);
  }

  // ---- contexts: several only when a neighbour fills them and no state
  // file ties the points to one sequence
  std::vector<CThread*> contexts;
  if (!code) {
    int count = std::max(1, ownerDoc ? ownerDoc->runThreadCount : 1);
    count = std::min(count, RunContextLimit(t0));
    if (stateMode != 0 || optimizerRun || modelProgramDriver) count = 1;
    // No more contexts than cases (variable-2 values over every step case,
    // Monte Carlo run and temperature).
    const long long cases = static_cast<long long>(std::max(1, sweepCount[1])) * std::max(1, stepCases) *
                            (monteCarloActive ? std::max(1, monteCarloRuns) : 1) *
                            (temperatureSwept ? 1 : std::max<long long>(1, static_cast<long long>(temperatures.values.size())));
    count = static_cast<int>(std::min<long long>(count, cases));
    // Contexts that run side by side get their records on cache lines of
    // their own.
    CacheLineBlockScope lines(count > 1);
    for (int i = 0; i < count && !code; ++i) {
      CThread* t = RunContext(*this, i);
      if (!t) {
        code = kErrOutOfMemory;
        break;
      }
      t->runPlotDocument = this;
      t->analysisKind = kAnalysisDC;
      t->caseSlot = i;
      if (i > 0 && t->threadIndex == 0) t->threadIndex = i;
      if (i > 0) code = hooks.prepareContext ? hooks.prepareContext(*t, t0) : FillRunContext(*this, *t, t0);
      if (!code) code = t->DCSetup();
      // A context after the first stores its case in its own store, as wide
      // as the document's; its branch is merged after the batch.
      if (!code && i > 0 && pointStore.Columns() > 0) {
        t->columnCount = pointStore.Columns();
        code = t->Setup(0, 0, 0);
        if (!code) t->Restart();
      }
      contexts.push_back(t);
    }
  }
  if (!code && (stateMode == 1 || stateMode == 2)) {
    int retry = 0;
    code = OpenSimFile(&retry, 0);
  }

  // ---- the case loops, outermost first
  dcCasesRunning = 1;
  std::vector<CThread*> batch;
  bool stop = false;
  auto runBatch = [&]() {
    if (batch.empty()) return;
    for (CThread* t : batch) t->resultsMerged.store(0);
    RunBatch(*this, batch);
    // A case that stored into its own store (not replayed after the batch)
    // follows the first one's points.
    for (CThread* t : batch)
      if (t->caseSlot != 0 && t->Columns() > 0 && !t->prepareFailed.load() && !t->resultsMerged.load())
        MergeContextPoints(t);
    bool caseError = false;
    for (CThread* t : batch) {
      const int result = t->resultCode.load();
      if (result && !code) code = result;
      if (result == kErrUserStop || t->stopFlag.load() || t->dcRun.caseStop) stop = true;
      if (t->dcRun.caseError || t->dcRun.caseFailed) caseError = true;
      dcRunTime += t->dcRun.runTime;
      if (result == kErrIterationLimit) failedSweepValue = t->dcRun.failedValue;
      if (hooks.restoreCase) hooks.restoreCase(*this, *t);
      ++casesFinished;
    }
    if (abortAll) stop = true;
    if (caseError) stop = true;
    MergeCaseOutputs(*this, batch);
    batch.clear();
  };
  if (!code) {
    RunKeyboard().stopFlag.store(0);
    ResetTemperatureIndex();
    const int steps = std::max(1, stepCases);
    const int runs = monteCarloActive ? std::max(1, monteCarloRuns) : 1;
    if (temperatureSwept) dcSweepKind = 2;
    while (!code && !stop) {
      NextTemperature();
      Services::Status().SetPrompt(Services::Strings().GetString(kPromptDCRun));
      for (monteCarloIndex = 1; !code && !stop && monteCarloIndex <= runs; ++monteCarloIndex) {
        for (stepIndex = 1; !code && !stop && stepIndex <= steps;) {
          // A dynamic mode shows each step case before the next one starts.
          if (stepIndex > 1 && DynamicCaseWaitWanted()) {
            runBatch();
            if (code || stop) break;
            if (!DynamicCaseWait(*this, t0)) {
              stop = true;
              break;
            }
          }
          for (CThread* t : contexts) t->dcRun.prepared = 0;
          double outerValue = 0, outerStep = 0;
          for (int v2 = 0; !code && !stop && v2 < std::max(1, sweepCount[1]); ++v2) {
            CThread& t = *contexts[batch.size()];
            DCRunState& dc = t.dcRun;
            DCSweepState& s = SweepStateOf(*this, t);
            dc.countField = countField;
            t.caseTemperature = temperatures.current;
            t.resultCode = 0;
            t.stopFlag = 0;
            dc.caseError = dc.errorCode = dc.caseFailed = dc.caseStop = 0;
            int prepared = 0;
            s.index[1] = v2;
            if (v2 == 0) {
              FirstSweepValue(*this, t, 1);
              if (sweepMethod[1] == kSweepNone) s.step[1] = sweepStep[1] * 0.01;
            } else {
              s.value[1] = outerValue;
              s.step[1] = outerStep;
              NextSweepValue(*this, t, 1);
              // The branch opens with the value its title shows.
              ClampSweepValue(*this, t, 1);
            }
            outerValue = s.value[1];
            outerStep = s.step[1];
            // A case beside context 0's writes its numeric output into a
            // file of its own, named and merged by the case's number: the
            // branch it is about to open (past any number an earlier case of
            // the batch holds, so that no two cases share a file). With the
            // number left at 0 the case would write into the document's
            // file from its worker, its title ahead of the rows of the cases
            // before it.
            if (&t != &t0 && !t.outputFile) {
              int number = static_cast<int>(branches.size());
              for (const CThread* other : batch) number = std::max(number, other->caseNumber + 1);
              t.caseNumber = number;
              OpenRunNumericOutput(*this, t, 0);
            }
            if (!dc.prepared) {
              dc.prepared = 1;
              prepared = PrepareRunCase(&t, v2 == 0 && stepIndex == 1 && stepCases > 0 ? 1 : 0);
              // A case that failed to prepare may have left no circuit to give values back to.
              if (prepared) ForgetSweptComponents(*this, t);
            }
            if (prepared) {
              dc.caseError = 1;
              dc.errorCode = prepared;
            } else if ((prepared = ResolveSweepCells(*this, t))) {
              dc.errorCode = prepared;
            } else {
              // The branch of every curve and its record (temperature, case,
              // second sweep value) open together.
              dc.errorCode = BeginBranch(&t);
              t.caseNumber = t.currentBranch;
              if (!dc.errorCode) branches.back().caseNumber = casesFinished + static_cast<int>(batch.size());
            }
            if (dc.errorCode) dc.caseError = 1;
            batch.push_back(&t);
            if (batch.size() == contexts.size()) runBatch();
          }
          if (stop) break;  // the interrupted step case is not counted
          ++stepIndex;
        }
      }
      if (temperatureSwept || !HasMoreTemperatures()) break;
    }
    runBatch();
  }

  // ---- end
  dcCasesRunning = 0;
  // The swept parts hold their values from before the sweep again.
  for (CThread* t : contexts) RestoreSweptComponents(*this, *t);
  t0.dcRun.runTime = dcRunTime;
  if (!code && stop && (RunKeyboard().stopFlag.load() || abortAll)) code = kErrUserStop;
  if (code == kErrIterationLimit) {
    ReportMessage(&t0, 0, "dE", static_cast<CMDIView*>(nullptr), kMsgDCNotConverged, failedSweepValue);
    code = kErrAlreadyReported;
  }
  if (stateMode == 1) FlushPendingSim(&t0);
  CloseSimFile();
  SumRunCounters();
  EndViewDrawing();
  dcSweepKind = 0;
  return code;
}

void CG2DDoc::ShowDCProgress() {
  if (optimizerRun || modelProgramDriver || probeMode >= 2) return;
  CThread* first = GetDocThread(ownerDoc);
  if (!first) return;
  const bool list = sweepMethod[0] == kSweepList;
  const double span = list ? listCount[0] : sweepEnd[0] - sweepStart[0];
  const double slots = static_cast<double>(std::max(1, sweepCount[1])) *
                       std::max(1, stepCases) * (monteCarloActive ? std::max(1, monteCarloRuns) : 1) *
                       std::max<double>(1, static_cast<double>(temperatures.values.size()));
  const DCSweepState& s = SweepStateOf(*this, *first);
  const double done =
      (list ? s.index[0] : s.value[0] - sweepStart[0]) + std::max(0, first->currentBranch) * span;
  // A one-value sweep has no span: no progress to show.
  const double whole = slots * span;
  if (whole == 0 || !std::isfinite(done / whole)) return;
  const int percent = static_cast<int>(std::clamp(done / whole, 0.0, 1.0) * 100);
  if (percent != progressPercent) {
    progressPercent = percent;
    ShowProgressPercent(percent);
  }
}

int CG2DDoc::SetupDCRun() {
  analysisKind = kAnalysisDC;
  ResetRunMarkers();
  if (!probeMode) OpenLimit();
  return 0;
}

bool CG2DDoc::DCFirstCurve(CThread* context, double* y, double* yRange) {
  if (!context || Records().empty()) return false;
  PlotWaveform& curve = Records()[0];
  PlotWaveformContext* c = curve.ContextRecord(context->contextIndex);
  if (!c) return false;
  *y = curve.RealY(*c);
  const double range = curve.extents.maxY - curve.extents.minY;
  *yRange = std::isfinite(range) && range < 1e300 ? std::fabs(range) : 0;
  return true;
}

// ---- per context

int CThread::DCSetup() {
  CG2DDoc* doc = runPlotDocument;
  if (!doc) return kErrInvalidArgument;
  dcRun = DCRunState{};
  equationCount = EquationCount();
  ResizeSolveVectors();
  dcRun.actsOnCircuit = doc->sweepNeedsPreparation[0] || doc->sweepNeedsPreparation[1];
  if (const int code = SetupSweepVariable(*doc, *this, 0, false); code) return code == 1 ? kErrAlreadyReported : code;
  if (const int code = SetupSweepVariable(*doc, *this, 1, false); code) return code == 1 ? kErrAlreadyReported : code;
  PrepareContextForRun(*doc, this);
  return FileSources().load ? FileSources().load(*this) : 0;
}

int CThread::DCThread(double /*unused*/) {
  if (!runPlotDocument) return kErrInvalidArgument;
  CG2DDoc& doc = *runPlotDocument;
  DCRunState& dc = dcRun;
  DCSweepState& s = SweepStateOf(doc, *this);
  MathGuardScope guard(&threadRecord);
  GradualUnderflowScope gradualUnderflow;
  const std::uint64_t began = sys::TickMilliseconds();
  int code = 0;
  bool esc = false;
  try {
    if (dc.errorCode) {
      dc.caseFailed = 1;
      return dc.errorCode;
    }
    if (dc.caseFailed) return 0;
    auto fail = [&](int failure) {
      dc.caseFailed = 1;
      dc.caseStop = 1;
      // Esc seen by a step of the point (the curves' evaluation) ends the
      // run like Esc between points.
      if (EscapePressed()) {
        RunKeyboard().stopFlag.store(1);
        RunKeyboard().lastKey.store(0);
      }
      dc.runTime += static_cast<double>(sys::TickMilliseconds() - began);
      return failure;
    };
    int regenerated = 0;
    ClampSweepValue(doc, *this, 1);
    if ((code = PrepareSweepPoint(doc, *this, 1, &regenerated))) return fail(code);
    if ((code = ResolveSweepCells(doc, *this))) return fail(code);
    if ((code = doc.ImportAllWaveforms(this))) return fail(code);
    if ((code = PrepareCaseTemperature(*this))) return fail(code);

    const int method = doc.sweepMethod[0];
    const double maxStep = doc.sweepStep[0];

    s.index[0] = 0;
    FirstSweepValue(doc, *this, 0);
    const double firstStep = s.step[0];
    const double smallestStep = std::fabs(firstStep) * kSmallestStepFraction;
    double yValue = 0, yRange = 0;
    doc.DCFirstCurve(this, &yValue, &yRange);
    const double maxChange = yRange * doc.maxChangeFraction;
    std::fill(std::begin(dc.stepHistory), std::end(dc.stepHistory), firstStep != 0 ? firstStep : 1);
    dc.accepted[0].clear();
    dc.accepted[1].clear();
    dc.storedPoints = 0;
    dc.retries = 0;
    if ((code = SetUpOperatingPoint(*this))) return fail(code);
    // A swept temperature as variable 2 takes its value from the branch.
    if (doc.sweepKind[1] == kSweepTemperature && s.cell[1]) *s.cell[1] = s.value[1];

    bool cold = true;
    bool retrying = false;
    for (int pass = 0;; ++pass) {
      // A rejected point comes back here from the last stored value with
      // its smaller step.
      const double previous = s.value[0];
      if (pass > 0) {
        NextSweepValue(doc, *this, 0);
        if (EscapePressed()) {
          esc = true;
          break;
        }
      }
      retrying = false;
      ClampSweepValue(doc, *this, 0);
      if ((code = PrepareSweepPoint(doc, *this, 0, &regenerated))) return fail(code);
      if (regenerated) {
        if ((code = SetUpOperatingPoint(*this))) return fail(code);
        cold = true;
      }
      bool store = true;
      if (doc.stateMode == 2) {
        double value = s.value[0], step = s.step[0];
        if ((code = doc.GetSim(this, method == kSweepLog, nullptr, &value, &step, solution.data()))) {
          dc.caseError = 1;
          return fail(code);
        }
        s.value[0] = value;
        if (method == kSweepAuto) s.step[0] = step;
        if ((code = doc.EvaluateCurvePoint(this, -1, 8))) return fail(code);
      } else {
        dc.savedSolution = solution;
        if (!cold) PredictDCPoint(*this);
        code = SolveDCPoint(doc, *this, cold);
        if (doc.abortAll) return fail(code ? code : kErrUserStop);
        if (code == kErrIterationLimit && !doc.modelProgramDriver) {
          // The point is skipped; the sweep goes on from the last good solution.
          const std::string title = RunBranchTitle(doc, *this);
          RunMessage(kRunMsgStatus | kRunMsgOutputFile, "*Warning Data point skipped while doing %s.\n",
                     title.c_str());
          solution = dc.savedSolution;
          cold = dc.accepted[0].empty();
          code = 0;
          store = false;
        } else if (code) {
          if (code == kErrIterationLimit) dc.failedValue = s.value[0];
          return fail(code);
        } else {
          cold = false;
          ShiftBSIM4History();
          ++dc.iterations;
          if (!threaded) CheckUserBreak(1);
          if ((code = doc.EvaluateCurvePoint(this, -1, 8))) return fail(code);
          double w = 0, unusedRange = 0;
          const bool curve = doc.DCFirstCurve(this, &w, &unusedRange);
          if (method == kSweepAuto && curve && doc.probeMode != 3 && dc.storedPoints >= 1) {
            double change = w - dc.lastCurveValue;
            if (std::fabs(change) < kSmallestChange)
              change = maxStep == 0 ? 0 : std::copysign(kSmallestChange, maxStep);
            // Without a maximum change every point counts as flat.
            const double ratio = maxChange > 0 && change != 0 ? std::fabs(maxChange / change + kSmallestChange)
                                                               : kFactorMax;
            const double factor = std::clamp(ratio, kFactorMin, kFactorMax);
            double& step = s.step[0];
            if (ratio < kDCRejectRatio && dc.retries < kDCMaxRetries && std::fabs(step) >= smallestStep) {
              s.value[0] = previous;
              step = std::copysign(std::max(std::fabs(factor * step), smallestStep), maxStep);
              solution = dc.savedSolution;
              ++dc.retries;
              ++runRejected;
              store = false;
              retrying = true;
            } else if (ratio > kDCGrowRatio && dc.storedPoints > 2) {
              step = factor * step;
              if (std::fabs(step) > std::fabs(maxStep)) step = maxStep;
            }
          }
          if (!retrying) {
            dc.retries = 0;
            ++dc.acceptedPoints;
            ++pointsAccepted;
            ++runSolutions;
          }
        }
      }
      if (store && !stopFlag.load()) {
        if (doc.stateMode == 1)
          if ((code = doc.SaveSim(this, s.value[0], solution.data(), 1))) return fail(code);
        if (contextIndex == 0) doc.ShowDCProgress();
        if ((code = doc.PlotDCPoint(this))) return fail(code);
        const double start = doc.sweepStart[0], final = doc.sweepEnd[0];
        if (contextIndex == 0 && start != final) {
          const double progress = (s.value[0] - start) / (final - start);
          doc.RescaleDuringRun(this, &progress, 0);
        }
        runDisplayX = s.value[0];
        doc.UpdateRunDisplay(this);
        double w = 0, unusedRange = 0;
        if (doc.DCFirstCurve(this, &w, &unusedRange)) dc.lastCurveValue = w;
        ++dc.storedPoints;
        std::copy(std::begin(dc.stepHistory) + 1, std::end(dc.stepHistory), std::begin(dc.stepHistory));
        dc.stepHistory[7] = s.step[0] != 0 ? s.step[0] : 1;
        dc.accepted[1].swap(dc.accepted[0]);
        dc.accepted[0] = solution;
      }
      if (!retrying) ++s.index[0];
      if (stopFlag.load() || RunKeyboard().stopFlag.load()) break;
      if (!retrying && !SweepHasNext(doc, *this, 0)) break;
    }
    // The case's numeric-output header, with the operating point of the
    // sweep's last point (a skipped point left the last solved one).
    WriteRunNumericHeader(doc, *this, 1, 0);
  } catch (std::exception& e) {
    AppendErrorStack(e, "CThread::DCThread");
    std::string text;
    code = GetExceptionText(text, e);
    ErrorText = text;
    dc.caseFailed = 1;
    dc.caseStop = 1;
    return code ? code : kErrAlreadyReported;
  }
  if (esc || EscapePressed()) {
    esc = true;
    RunKeyboard().stopFlag.store(1);
  }
  dc.caseStop = esc || stopFlag.load() || code != 0;
  RunKeyboard().lastKey.store(0);
  dc.runTime += static_cast<double>(sys::TickMilliseconds() - began);
  if (esc) return kErrUserStop;
  if (code == 0) {
    // Beside other cases the branch is finished once its points are stored.
    if (DeferredCase* deferred = CurrentDeferredCase())
      deferred->branchValuesDue = true;
    else
      doc.FinishThreadBranch(this, &code);
  }
  return code;
}

}  // namespace orvx
