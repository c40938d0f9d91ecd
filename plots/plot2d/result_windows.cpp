#include "plots/plot2d/result_windows.h"

#include "catalog/analysis_kinds.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/line_histories.h"
#include "engine/context/run_flags.h"
#include "engine/context/thread.h"
#include "plots/fourier/fft_doc.h"
#include "plots/performance/live_value_text.h"
#include "plots/performance/performance_doc.h"

namespace orvx {

int ResultWindowsHost::RefreshList(CG2DDoc& doc, ResultList list, int /*mode*/, int force) {
  if (!doc.ownerDoc) return 0;
  if (list == kResultsFFT) return UpdateFFTWindows(*doc.ownerDoc, doc.analysisKind, force);
  if (list != kResultsPerformance || doc.analysisKind < 0 || doc.analysisKind > kAnalysisStability) return 0;
  // The performance plots take the run's branches (a row that fails shows
  // its message in its plot, not as the run's); a copy of the list, as a
  // build may take a plot out of it.
  const std::vector<CANDoc*> plots = doc.ownerDoc->resultDocs[doc.analysisKind][list];
  for (CANDoc* plot : plots) {
    if (!plot) continue;
    plot->Recalculate(0, 0);
    // Automatic axes take the run's extent.
    if (auto* performance = dynamic_cast<CPMDoc*>(plot)) performance->FitAutomaticAxes(0);
    if (plot->view) Services::Windows().FillBackground(plot->view);
  }
  return 0;
}

int RefreshResultWindows(ResultWindowsHost& host, CG2DDoc& doc, int r, int m, int b, int f) {
  if (doc.probeMode && doc.deviceValueMode == 1) return 0;
  if (doc.analysisKind == kAnalysisStability && RunFlags().runActive.load() && !f) return 0;
  int result = 0;
  const int worstCase = host.WorstCasePhase();
  const bool worstCaseRefresh = worstCase == 2 || worstCase == 3;
  if (!host.OptimizerRunning()) {
    if (CurrentAnalysis().dynamicMode != -1) return worstCaseRefresh ? host.RefreshWorstCase() : 0;
    const bool lists = (!host.AutoRunQuiet() || f) && worstCase == 0;
    if (lists) {
      host.SetPrompt(kPromptUpdatingResults);
      const int first = host.RefreshList(doc, kResults3D, m, f);
      const int second = host.RefreshList(doc, kResultsPerformance, 0, f);
      result = second ? second : first;
    }
    if (!doc.probeMode) {
      if (worstCaseRefresh) {
        if (const int code = host.RefreshWorstCase()) result = code;
      } else if (lists) {
        if (const int code = host.RefreshList(doc, kResultsMonteCarlo, 0, f)) result = code;
      }
    }
    if (!lists) return result;
    if (const int code = host.RefreshList(doc, kResultsFFT, 0, f)) result = code;
  }
  if (!host.AutoRunQuiet() && r == 0 && worstCase == 0) host.Rescale(doc, b);
  // The performance tags show the finished run's values; those whose curve
  // the run no longer has keep what they showed.
  if (!host.AutoRunQuiet()) {
    MarkOrphanedTags(doc);
    UpdateAllLiveValueTexts(doc, true, true);
  }
  host.SetPrompt(0);
  return result;
}

void FinalRedraw(ResultWindowsHost& host, CG2DDoc& doc) {
  if (CurrentAnalysis().dynamicMode != -1 || host.OptimizerRunning() || doc.ToolDrivesRun() ||
      host.AutoRunQuiet() || !doc.HasPointData() || doc.modelProgramDriver)
    return;
  host.DrawRunLabels(doc);
  host.RedrawAllCurves(doc);
}

void ResetRunStateOnClose(ResultWindowsHost& host, CG2DDoc& doc) {
  doc.FreeFunctionStates(&doc.functionStates);
  CCTDoc* circuit = doc.ownerDoc;
  if (circuit) FreeAllLineHistories(circuit);
  if (circuit && CurrentAnalysis().currentKind != kAnalysisKindNone) circuit->closeallanalysisports(0);
  ClearAnalysisTarget();
  host.RefreshAfterClose(doc);
  // Only context 0 stays; it no longer belongs to the plot.
  doc.DeleteRunThreads();
  if (circuit)
    if (CThread* zero = GetDocThread(circuit)) zero->runPlotDocument = nullptr;
  doc.RemoveObjects(1);
  host.SetPrompt(0);
}

void OnResetAccumulation(ResultWindowsHost& host, CG2DDoc& doc) {
  doc.keptRuns = 0;
  doc.ReleaseDependentData();
  doc.InvalidateViews(-1, true);
  RefreshResultWindows(host, doc, 0, 0, 1, 0);
}

void RefreshStateVariablesDialog(StateVariablesDialog* open, CThread& context, int contextIndex) {
  if (open && contextIndex == 0) open->Refresh(context);
}

}  // namespace orvx
