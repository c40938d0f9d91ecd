// The entry of the transient-type analyses: limits, storage and contexts,
// then every case of the run (temperature x step x Monte Carlo), handed to
// the run's contexts in batches as large as the number of contexts.
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "core/errors/math_error.h"
#include "core/errors/result_codes.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/resources/string_table.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_branches.h"
#include "engine/context/run_host.h"
#include "engine/context/run_messages.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/devices/family_table.h"
#include "engine/op/op_methods.h"
#include "engine/run/run_utilities.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {

constexpr int kLimitPrintPoints = 2;
constexpr int kTemperatureRange = 10000;
constexpr int kMsgRunTimeError = 15060;

// The temperature field of the transient-type limits (the limits layer
// keeps the full table of all analysis types).
int TemperatureField(int type) {
  return type == kAnalysisHmDistortion ? 6 : type == kAnalysisImDistortion ? 9 : 3;
}

// CG2DDoc::EvalLimitCount: a count field; below 2 gives 1.
int EvalLimitCount(CG2DDoc& doc, int field, int* count) {
  double value = 0;
  int n = 0;
  if (int code = doc.EvalLimitFieldValues(field, &value, nullptr, nullptr, &n)) return code;
  *count = n > 0 && value >= 2 ? static_cast<int>(std::min(value, 2e9)) : 1;
  return 0;
}

CThread* RunContext(CG2DDoc& doc, int index) {
  if (TranHooks().runContext) return TranHooks().runContext(doc, index);
  return doc.ownerDoc ? CCTDoc::GetThread(doc.ownerDoc, index) : nullptr;
}

// The batch's cases: one inline; several in workers, each keeping what it
// would write into the shared curves, replayed here in case order with the
// branch's values and its numeric output.
void DefaultRunBatch(CG2DDoc& doc, std::vector<CThread*>& batch) {
  RunCaseBatch(doc, batch, TransientThread);
}

constexpr int kMsgNoConvergenceAC = 14193;

// The branch's title as the numeric output writes it (the plot layer
// registers its title expansion), trimmed; "Run=n" without it.
std::string BranchTitle(CThread& t) {
  std::string title;
  if (TranHooks().branchTitle && t.runPlotDocument) {
    title = TranHooks().branchTitle(*t.runPlotDocument, t);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "Run=%d", t.currentBranch + 1);
    title = text;
  }
  const std::size_t first = title.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return title.substr(first, title.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void RunCaseBatch(CG2DDoc& plot, std::vector<CThread*>& batch, int (*body)(CThread&)) {
  // The measurements bar shows its whole table afresh once the cases run.
  MarkMeasurementTableChanged(plot);
  if (batch.size() <= 1) {
    RunContextsInWorkers(batch, body);
    return;
  }
  // Each case keeps about as many entries as a case of the document's
  // batch before: its thread makes room for them and an eighth more (up to
  // a bound) at once rather than by the vector's doublings.
  constexpr std::size_t kMostEntriesAhead = std::size_t{1} << 20;
  std::vector<DeferredCase> deferred(batch.size());
  if (const std::size_t before = plot.deferredEntriesBefore)
    for (DeferredCase& d : deferred) d.expectedEntries = std::min(before + before / 8 + 1024, kMostEntriesAhead);
  RunContextsInWorkers(batch, body, &deferred, &plot);
  plot.deferredEntriesBefore = 0;
  for (const DeferredCase& d : deferred)
    plot.deferredEntriesBefore = std::max(plot.deferredEntriesBefore, d.entries.size());
  FinishDeferredBatch(plot, batch, deferred);
}

void RunContextsInWorkers(std::vector<CThread*>& batch, int (*body)(CThread&),
                          std::vector<DeferredCase>* deferred, CG2DDoc* plot) {
  if (batch.size() == 1) {
    body(*batch[0]);
    return;
  }
  // The cases that ended, in the order they ended: the document's blocks
  // for their points are made while the others still run.
  struct Ended {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::size_t> order;
  } ended;
  const bool reserveAhead = deferred && plot;
  std::vector<CThread*> started;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    CThread* t = batch[i];
    DeferredCase* keep = deferred && i < deferred->size() ? &(*deferred)[i] : nullptr;
    auto run = [t, body, keep, plot, i, &ended] {
      // Made by the case's thread, as the entries' growth would make it.
      if (keep && keep->expectedEntries) {
        try {
          keep->entries.reserve(keep->expectedEntries);
        } catch (const std::bad_alloc&) {
        }
      }
      DeferredCaseScope scope(keep);
      body(*t);
      if (keep && plot) PrepareDeferredCase(*plot, *t, *keep);
      std::lock_guard<std::mutex> hold(ended.lock);
      ended.order.push_back(i);
      ended.changed.notify_one();
    };
    t->worker.reset();
    if (t->CreateWorker(run)) {
      t->threaded = 1;
      started.push_back(t);
    } else {
      run();
    }
  }
  DeferredReservation reservation;
  if (reserveAhead) BeginDeferredReservation(*plot, reservation);
  for (CThread* t : started) t->worker->Resume();
  if (reserveAhead) {
    // Only the first case's blocks are made ahead of the replay: the others'
    // points still wait in their entries, and each case's entries go once
    // it is replayed, so made here the blocks of every case of the batch
    // would be held beside all the entries (a batch of 16 cases held its
    // points twice at its end).
    constexpr std::size_t kCasesAhead = 1;
    std::vector<char> done(batch.size(), 0);
    std::size_t seen = 0, reserved = 0;
    std::unique_lock<std::mutex> hold(ended.lock);
    while (seen < batch.size()) {
      ended.changed.wait(hold, [&] { return ended.order.size() > seen; });
      const std::vector<std::size_t> now(ended.order.begin() + static_cast<std::ptrdiff_t>(seen), ended.order.end());
      seen = ended.order.size();
      hold.unlock();
      for (std::size_t i : now) done[i] = 1;
      while (reserved < batch.size() && reserved < kCasesAhead && done[reserved])
        ReserveForDeferredCase(*plot, reservation, (*deferred)[reserved++]);
      hold.lock();
    }
  }
  for (CThread* t : started) {
    t->worker->Join();
    t->worker.reset();
    t->threaded = 0;
  }
}

void SetCaseRunModes(CG2DDoc& doc, CThread& t) {
  TransientState& s = t.transient;
  const TransientRunSettings& run = doc.transientRun;
  s.operatingPointOption = 0;
  s.operatingPointOnly = 0;
  s.opFlag = 0;
  int mode = doc.stateVariableMode;
  if (doc.optimizerRun || doc.modelProgramDriver) mode = kStatesZero;
  const bool lines = t.families[kFamLossyLine].count > 0;
  if (lines && mode == kStatesLeave) mode = kStatesZero;
  if ((IsDistortionAnalysis(doc.analysisKind) || lines) && mode == kStatesRetrace) mode = kStatesZero;
  t.stateVariablesMode = mode;
  if (doc.casesFinished != 0 && mode == kStatesRetrace) return;
  s.operatingPointOption = run.operatingPoint;
  if (run.operatingPointOnly) {
    s.operatingPointOption = 1;
    s.operatingPointOnly = 1;
  }
}

void SkipFailedCase(CThread& t, int* code, const char* given) {
  if (*code == kErrOutOfMemory || *code == kErrAlreadyReported || *code == kErrUserStop) return;
  std::string title = BranchTitle(t);
  std::string text;
  bool formatTime = false;
  if (given && *given) {
    text = given;
  } else if (*code == kMsgRunTimeError) {
    text = t.ErrorText;
    t.ErrorText.clear();
  } else {
    CG2DDoc* doc = t.runPlotDocument;
    const int type = doc ? doc->analysisKind : t.analysisKind;
    const bool acType = type == kAnalysisAC || type == kAnalysisStability;
    text = std::string(ProgramString(acType && *code == kMsgNoConvergenceAt ? kMsgNoConvergenceAC : *code));
    formatTime = *code == kMsgNoConvergenceAt && !acType;
  }
  // The caption mark goes before the time is put in (else "%E" would take
  // the time as its argument).
  if (text.size() >= 2 && (text[0] == '%' || text[0] == '#') && (text[1] == 'E' || text[1] == 'W')) {
    const std::string caption = text[1] == 'E' ? "Error..." : "Warning...";
    text = caption + text.substr(2);
  }
  if (formatTime) {
    char buffer[256];
    const std::string format = text;
    std::snprintf(buffer, sizeof buffer, format.c_str(), t.time);
    text = buffer;
  }
  if (text.empty()) text = "Warning...";
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  t.RunMessage(kRunMsgOutputFile | kRunMsgErrorWindow, "*%s %s skipped.\n", text.c_str(), title.c_str());
  if (CG2DDoc* doc = t.runPlotDocument; doc && t.currentBranch >= 0) {
    // The branch keeps why it is empty.
    if (static_cast<std::size_t>(t.currentBranch) < doc->branches.size())
      doc->branches[static_cast<std::size_t>(t.currentBranch)].code = *code;
    EmptyBranch(t);
    doc->RedrawPlot();
  }
  *code = 0;
}

void UpdateRunProgress(CG2DDoc& doc) {
  if (doc.optimizerRun || doc.modelProgramDriver || doc.probeMode > 1) return;
  TransientRunSettings& run = doc.transientRun;
  const double cases = std::max(1, run.cases);
  double fraction = 0;
  if (!run.batch.empty()) fraction = std::max(0, run.batch.front()->currentBranch) / cases;
  if (!doc.pssEnabled) {
    for (const CThread* t : run.batch)
      if (t->transient.caseBusy && t->runSpan > 0)
        fraction += (t->time - t->caseStartTime) / (cases * t->runSpan);
  } else if (run.batch.empty()) {
    fraction = 1;
  }
  const int percent = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100);
  if (percent != run.shownPercent) {
    run.shownPercent = percent;
    doc.ShowProgressPercent(percent);
  }
}

void DropInterruptedCases(CG2DDoc& doc, int cases) {
  if (!IsDistortionAnalysis(doc.analysisKind) && !(doc.analysisKind == kAnalysisTransient && doc.pssEnabled))
    return;
  // The branches stored are those of the cases begun (the branch records
  // are made for every case of the run before it starts).
  const int branches = std::min(static_cast<int>(doc.branches.size()), doc.transientRun.startedCases);
  // (The schematic's labels take the run's values again when it ends.)
  if (branches < 1) return;
  const int keep = std::max(branches - cases, 0);
  for (PlotWaveform& curve : doc.Records())
    if (static_cast<int>(curve.lastPoint.size()) > keep)
      curve.lastPoint.resize(static_cast<std::size_t>(keep));
  doc.branches.resize(static_cast<std::size_t>(keep));
  doc.RedrawPlot();
}

void RunPendingThreads(CG2DDoc& doc, int* code, int* stop, int* abortRun, int* endCases) {
  TransientRunSettings& run = doc.transientRun;
  if (TranHooks().runBatch)
    TranHooks().runBatch(run.batch);
  else
    DefaultRunBatch(doc, run.batch);
  for (CThread* t : run.batch) {
    const int result = t->resultCode.load();
    if (result && !*code) *code = result;
    if (t->stopFlag.load()) *stop = 1;
    if (t->transient.timeSetupFailed) *abortRun = 1;
    if (t->transient.caseFailed) *endCases = 1;
    run.minStepRetryUsed |= t->transient.minStepRetryUsed;
    // A case that ended early (time step too small) kept its curves and
    // went on with code 0; the run still ends as failed.
    if (t->transient.failureMark && result == 0) ++run.failedCases;
    run.writeBackPhase = std::max(run.writeBackPhase, t->transient.rememberedPhase);
    t->transient.caseBusy = 0;
    if (result == kErrIterationLimit) run.failureTime = t->time;
  }
  MergeCaseOutputs(doc, run.batch);
  run.batch.clear();
  run.holding = 0;
}

int Transient(CG2DDoc& doc) {
  TransientRunSettings& run = doc.transientRun;
  int code = 0;
  int stop = 0;
  int runningBatch = 0;
  CThread* t0 = RunContext(doc, 0);
  if (!t0) return kErrInvalidArgument;
  try {
    run.savedGmin = t0->options.GMIN;
    run.savedPivrel = t0->options.PIVREL;
    run.excessiveAsked = 0;
    run.writeBackPhase = 0;
    run.minStepRetryUsed = 0;
    run.batch.clear();
    run.holding = 0;
    run.largestBatch = 0;
    run.shownPercent = -1;
    run.failedCases = 0;
    run.startedCases = 0;
    t0->currentBranch = 0;
    IRunHost& host = GetRunHost();
    doc.ResetRunState();
    doc.BeginViewDrawing();
    if (t0->digitalNodeCount > 0) run.fixedMaxStep = 0;
    if (t0->documentKind == kDocSchematic && doc.ownerDoc) host.ClearShownRunValues(*doc.ownerDoc);
    t0->runPlotDocument = &doc;
    doc.runContext = t0;
    doc.casesFinished = 0;
    SetCaseRunModes(doc, *t0);
    doc.ApplyBatchStateMode(host.BatchStateFlags());
    run.specialSources = t0->families[kFamLaplaceSource].count + t0->families[kFamTable3Source].count +
                             t0->families[kFamNPort].count >
                         0;

    // ---- counts of the output grid
    const int type = doc.analysisKind;
    if (type == kAnalysisHmDistortion || type == kAnalysisImDistortion) {
      const int first = type == kAnalysisHmDistortion ? 11 : 12;
      run.printPoints = kDistortionPrintPoints;
      code = EvalLimitCount(doc, first, &run.caseCounts[0]);
      if (!code) code = EvalLimitCount(doc, first + 1, &run.caseCounts[1]);
    } else {
      code = EvalLimitCount(doc, kLimitPrintPoints, &run.printPoints);
      run.caseCounts[0] = run.caseCounts[1] = run.printPoints;
    }
    // ---- the time limits once, before any case
    if (!code) code = CalcTime(*t0, 1, 0);
    // The excessive-range question is asked here, before any case runs in
    // a worker thread.
    if (!code) code = SetMaxTimeStep(&doc, *t0);
    // ---- temperatures
    if (!code) {
      const int field = TemperatureField(type);
      code = doc.ParseTempList(t0, field);
      if (code && std::fabs(doc.temperatures.start) > kTemperatureRange) {
        const std::string text = doc.LimitFieldText(field);
        ShowRunErrorCode(t0, 1, -1, field, text.c_str(), kMsgTemperatureRange);
        code = kErrAlreadyReported;
      }
    }
    if (!code) {
      if (IsDistortionAnalysis(type) && TranHooks().findDistortionCurves)
        TranHooks().findDistortionCurves(doc);
      doc.ResetTemperatureIndex();
      const int temperatures = std::max<int>(1, static_cast<int>(doc.temperatures.values.size()));
      const int steps = std::max(1, doc.stepCases);
      const int monteCarlo = doc.monteCarloActive ? std::max(1, doc.monteCarloRuns) : 1;
      run.cases = temperatures * steps * monteCarlo;
      doc.branches.assign(static_cast<std::size_t>(run.cases), BranchRecord{});
      // ---- contexts of the run: one when states carry over or a state
      // file is written or read
      int contexts = std::max(1, doc.ownerDoc ? doc.ownerDoc->runThreadCount : run.runContexts);
      contexts = std::min(contexts, RunContextLimit(*t0));
      if (doc.stateVariableMode == kStatesLeave || doc.stateVariableMode == kStatesRetrace ||
          doc.stateMode != 0)
        contexts = 1;
      // A dynamic mode waiting between its step cases shows context 0's
      // solution: every case runs there.
      if (DynamicCaseWaitWanted()) contexts = 1;
      contexts = std::min(contexts, run.cases);
      run.runContexts = contexts;
      // Contexts that run side by side get their records on cache lines of
      // their own.
      CacheLineBlockScope lines(contexts > 1);
      for (int i = 0; i < contexts && !code; ++i) {
        CThread* t = RunContext(doc, i);
        if (!t) {
          code = kErrOutOfMemory;
          break;
        }
        t->runPlotDocument = &doc;
        t->caseSlot = i;
        if (i > 0 && t->threadIndex == 0) t->threadIndex = i;
        if (i > 0)
          code = TranHooks().prepareContext ? TranHooks().prepareContext(*t) : FillRunContext(doc, *t, *t0);
        // Each context counts its own operating-point attempts from 1.
        ResetOperatingPointAttempts(*t);
        if (!code) code = TransientSetup(*t);
      }
    }
    // The simulation-state file the run writes or replays.
    if (!code && (doc.stateMode == 1 || doc.stateMode == 2)) {
      int retry = 0;
      code = doc.OpenSimFile(&retry, 0);
    }
    if (!code && IsDistortionAnalysis(type) && TranHooks().distortionACPass)
      code = TranHooks().distortionACPass(doc);
    if (!code) {
      // (The views were made ready when the run started plotting.)
      ShowAnalysisPrompt();
      RunKeyboard().stopFlag.store(0);
      int caseIndex = 0;
      int nextSlot = 0;
      bool abortAll = false;
      for (;;) {  // temperatures
        doc.NextTemperature();
        const int steps = std::max(1, doc.stepCases);
        const int monteCarlo = doc.monteCarloActive ? std::max(1, doc.monteCarloRuns) : 1;
        bool leave = false;
        for (doc.stepIndex = 1; doc.stepIndex <= steps && !leave; ++doc.stepIndex) {
          // A dynamic mode shows each step case before the next one starts.
          if (doc.stepIndex > 1 && DynamicCaseWaitWanted()) {
            if (!run.batch.empty()) {
              int abortRun = 0, endCases = 0;
              runningBatch = run.holding;
              RunPendingThreads(doc, &code, &stop, &abortRun, &endCases);
              if (abortRun) abortAll = true;
              if (abortRun || endCases) break;
            }
            if (code || stop) break;
            if (!DynamicCaseWait(doc, *t0)) {
              stop = true;
              break;
            }
          }
          for (doc.monteCarloIndex = 1; doc.monteCarloIndex <= monteCarlo; ++doc.monteCarloIndex) {
            CThread* t = RunContext(doc, nextSlot);
            nextSlot = (nextSlot + 1) % run.runContexts;
            t->transient.restartOperatingPoint = t->transient.restartMatrix = 0;
            t->transient.dcReordered = 0;
            t->resultCode = 0;
            t->stopFlag = 0;
            SetCaseRunModes(doc, *t);
            t->transient.caseTemperature = doc.temperatures.current;
            t->caseTemperature = doc.temperatures.current;
            t->currentBranch = caseIndex;
            t->caseNumber = caseIndex;
            if (static_cast<std::size_t>(caseIndex) < doc.branches.size()) {
              // The branch says which case it is, as one opened for a single
              // context does: performance plots read its Monte Carlo case,
              // temperature and step case.
              BranchRecord& branch = doc.branches[static_cast<std::size_t>(caseIndex)];
              branch = {doc.temperatures.current, caseIndex};
              branch.temperatureIndex = std::max(0, doc.temperatures.index - 1);
              branch.stepCase = doc.stepIndex;
              branch.monteCarloRun = doc.monteCarloIndex;
            }
            // The case's point window opens where its points will go (a
            // window left unopened has no points for the curve functions);
            // a probe run stores no points.
            if (const int opened = doc.runMode == 1 ? 0 : OpenBranchWindows(doc, t, caseIndex)) {
              code = opened;
              leave = true;
              break;
            }
            // A case beside context 0's writes its numeric output into a file
            // of its own, appended to the document's in case order; the case's
            // title goes there first.
            if (t != t0 && !t->outputFile) OpenRunNumericOutput(doc, *t, 0);
            // The case's stepped and Monte Carlo values and its temperature;
            // a failed preparation is the case's code (its body returns it).
            const int prepared = doc.PrepareRunCase(t, run.batch.empty() && doc.stepCases > 0);
            if (prepared) {
              t->resultCode = prepared;
            } else {
              // The branch keeps the values the case runs with (a distortion
              // case's frequency and level are stepped rows too), and a
              // distortion case its load, source resistance and oscillator.
              RecordBranchSteps(doc, caseIndex);
              t->caseIndex = caseIndex;
              if (IsDistortionAnalysis(doc.analysisKind)) doc.SetupDistortionCase(t);
            }
            ++caseIndex;
            run.startedCases = caseIndex;
            t->transient.caseBusy = 1;
            run.batch.push_back(t);
            run.holding = static_cast<int>(run.batch.size());
            run.largestBatch = std::max(run.largestBatch, run.holding);
            runningBatch = run.holding;
            if (run.holding == run.runContexts) {
              int abortRun = 0, endCases = 0;
              RunPendingThreads(doc, &code, &stop, &abortRun, &endCases);
              if (abortRun) {
                abortAll = true;
                break;
              }
              if (endCases) {
                leave = true;
                break;
              }
            }
            if (doc.probeMode != 3) ++doc.casesFinished;
            if (stop) {
              leave = true;
              break;
            }
          }
          if (abortAll || stop) break;
        }
        if (abortAll) break;
        if (code && run.cases > 1 && !run.batch.empty()) SkipFailedCase(*run.batch.back(), &code, nullptr);
        RunKeyboard().lastKey.store(0);
        if (code && !doc.monteCarloActive) break;
        if (doc.monteCarloActive) code = 0;
        if (stop || !doc.HasMoreTemperatures()) break;
      }
      // ---- the partial batch
      if (!abortAll && !run.batch.empty()) {
        int abortRun = 0, endCases = 0;
        runningBatch = run.holding;
        RunPendingThreads(doc, &code, &stop, &abortRun, &endCases);
      }
    }
  } catch (std::exception& e) {
    std::string text;
    code = GetExceptionText(text, e);
    ReportMessage(t0, 0, "%SZ", text.c_str());
  }

  // ---- end steps
  if (TransientPrefs().progressBar && code == 0) UpdateRunProgress(doc);
  if (code == kErrUserStop || (stop && RunKeyboard().stoppedByKey.load())) {
    DropInterruptedCases(doc, runningBatch);
    if (!code) code = kErrUserStop;
  }
  if (code == 0 && run.failedCases > 0) code = kErrAlreadyReported;
  if (code == kErrIterationLimit) {
    ReportMessage(t0, 0, "E", kMsgNoConvergenceAt, run.failureTime);
    code = kErrAlreadyReported;
  }
  // The steady-state search drew its periods as they ran: the curves are
  // drawn again from what is stored.
  if (doc.pssEnabled) doc.RedrawPlot();
  t0->transient.rememberedPhase = std::max(t0->transient.rememberedPhase, run.writeBackPhase);
  t0->transient.minStepRetryUsed |= run.minStepRetryUsed;
  // The end of the run (the document's own end-of-run work is not built
  // yet): the options the Convergence Assist raised go into the circuit.
  WriteChangedOptions(*t0);
  if (doc.stateMode == 1) doc.FlushPendingSim(t0);
  doc.CloseSimFile();
  doc.EndViewDrawing();
  // The end status is the run's finish (CG2DDoc::FinishRun, after this);
  // a dynamic mode shows the solution when its recompute gets it back.
  return code;
}

}  // namespace orvx
