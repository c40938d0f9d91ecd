// The run threads' operations that reach the layers above the context: a
// case's circuit generated again (with its Monte Carlo values, measurements
// and run marks), the start of a batch with its measurements, the default
// mapping of ring points to pixels and the result values written into the
// definitions. The rest of the run threads is engine/context/run_threads.cpp.
#include <cctype>
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "core/errors/fp_guard.h"
#include "core/errors/math_error.h"
#include "core/log/verbose_log.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/measure/measure_compile.h"
#include "engine/analysis/stepping/monte_carlo.h"
#include "engine/context/critical_sections.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/run_keyboard.h"
#include "engine/context/run_threads.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "engine/spice/define_table.h"
#include "engine/spice/model_binding.h"

namespace orvx {

// ---- drawing

void RunDrawingView::MapPoint(const PlotWaveform& curve, double x, double y, int* px, int* py) {
  *px = ValueToPixel(curve, panel, 0, x);
  *py = ValueToPixel(curve, panel, 1, y);
}

// ---- a case generated again

void CG2DDoc::RestoreModelParameters(CThread* context) {
  if (context) RestoreModelReferenceValues(*context);
}

int CG2DDoc::ReRunGenerate(CThread* context, int /*flags*/) {
  if (!context) return 0;
  // Generation adds to what the context holds: the circuit before goes first.
  FreeGeneratedCircuit(*context);
  if (context->monteCarloState) context->monteCarloState->definesSubstituted = 0;
  context->RunMessage(kRunMsgNumericOutput, "Re-Generate\n");
  int code = context->GenerateThread(0);
  // The Monte Carlo values of the case go to the new devices and models.
  if (!code) code = RestoreMonteCarloDeviates(*this, *context);
  if (!code && monteCarlo && monteCarlo->active) code = CompileMonteCarloPerformance(*this, *context);
  if (!code && LifecycleHooks().checkOptimizerExpressions)
    code = LifecycleHooks().checkOptimizerExpressions();
  // Definitions and parameters may differ in the new circuit: the
  // measurement texts are compiled for it again, and so are the curves the
  // context had compiled (they refer to the devices of the old circuit).
  if (!code && !measures.statements.empty()) code = CompileMeasures(*context, 0, 0);
  if (!code) code = PrepareRegeneratedContext(context);
  // The run's device marks for the new circuit's devices.
  if (!code) SetDeviceRunFlags(*this, context);
  return code;
}

int CThread::GenerateThread(double /*argument*/) {
  analysisMode = kModeDc;
  // Outside any sweep: a case run on the regenerated circuit finds its
  // operating point with every method, as one on the first generation does
  // (a sweep point's Newton takes the sweep's limit and no source stepping).
  dcSweepMode = 0;
  singlePass = 0;
  int code = 0;
  ThreadRecord* record = threadRecord.thread == std::thread::id() ? GetThreadRecord() : &threadRecord;
  try {
    generatedByGenerationThread = 1;
    code = generate(*this, std::max(0, currentSection[0]), kGenFromWorker);
    generatedByGenerationThread = 0;
    if (runPlotDocument) runPlotDocument->ClearSteppedEntries(this);
    if (code) return code;
    integrationOrder = 1;
    MathGuardScope guard(record);
    if (runPlotDocument) runPlotDocument->RestoreModelParameters(this);
    double T = 27;
    if ((code = modchk(T)) != 0) return code;
    if ((code = tmpupd(&T)) != 0) return code;
    if (!runPlotDocument || runPlotDocument->analysisKind != kAnalysisTransient) return 0;
    runPlotDocument->PrepareNodeData(this);
    operatingPoint = 1;
    if (!runPlotDocument->ForbidsTransientSetUp()) {
      const int ready = matrixReady;
      matrixReady = 0;
      code = SetUp(1, dcMatrix, &elementHandles);
      matrixReady = ready;
    }
    return code;
  } catch (std::exception& e) {
    generatedByGenerationThread = 0;
    AppendErrorStack(e, "CThread::GenerateThread");
    return GetExceptionText(ErrorText, e);
  } catch (...) {
    generatedByGenerationThread = 0;
    return GetExceptionText(ErrorText, std::current_exception());
  }
}

// ---- start of a batch

void CG2DDoc::StartRunThreads(int* result) {
  IRunHost& host = GetRunHost();
  MarkMeasurementTableChanged(*this);
  if (threadedRun.load()) {
    if (kind != 9 && kind != 10 && !ToolDrivesRun() && !noDisplay) {
      CriticalSectionGuard hold(kCsPlotDrawing);
      DrawRunLabelsInViews();
    }
    for (int position = 0; position < startedCount; ++position) {
      CThread* context = StartedContext(position);
      if (!context || !context->worker) continue;
      context->threaded.store(1, std::memory_order_release);
      context->worker->Resume();
    }
    host.ShowThreadStatus(ThreadStatusText(startedCount));
    if (ownerDoc) ownerDoc->WaitForRunThreads(this);
  }
  for (int position = 0; position < startedCount; ++position)
    if (CThread* context = StartedContext(position)) {
      int expected = 0;
      if (int code = context->resultCode.load()) firstErrorCode.compare_exchange_strong(expected, code);
    }
  const int breakFlag = RunKeyboard().stopFlag.load();
  if (!probeMode) RunMeasurements();
  MergeRunResults();
  for (int position = 0; position < startedCount; ++position)
    if (CThread* context = StartedContext(position); context && !context->textOutput.empty())
      host.AppendProgramOutput(context->textOutput);
  MergeNumericOutput();
  RunKeyboard().stopFlag.store(breakFlag);
  batchMarker = 0;
  UpdateResultView();
  if (result && *result == 0) *result = firstErrorCode.load();
}

// ---- result values

void CThread::ApplyResultValues(const ResultRecord& record) {
  const bool log = VerboseLevel() == 1;
  if (log) VerboseLog("RTV s\n");
  for (const ResultRecord::Row& row : record.rows) {
    if (!(row.flags & kResultRowToParameter) || !row.enabled || !definitions) continue;
    std::string name = row.name;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (DefineEntry* entry = definitions->Find(name, 0, definitionsRow, nullptr, 1, nullptr)) {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", row.value);
      entry->value = text;
    }
  }
  if (log) VerboseLog("RTV 5\n");
  rangeValues[0] = record.range[0];
  rangeValues[1] = record.range[1];
  rangeValues[2] = record.range[2];
  rangeValues[3] = record.range[1] - record.range[0];
  if (log) VerboseLog("RTV e\n");
}

void CThread::ApplyCaseResultValues(const ResultRecord& record, int /*flag*/, int caseIndex) {
  this->caseIndex = caseIndex;
  ApplyResultValues(record);
}

void CThread::GetResultRange(ResultRecord& record) const {
  record.range[0] = rangeValues[0];
  record.range[1] = rangeValues[1];
  record.range[2] = rangeValues[2];
  record.changed = 0;
}

}  // namespace orvx
