// The plot document's small operations at fixed points of a run: the resets
// before it, the end of a context's branch, the end of the driver, the
// re-generation for the next case, and the dependent result windows (3D
// plots, Monte Carlo histograms, performance plots, FFT windows) the circuit
// keeps per analysis kind. Window steps go through RunLifecycleHooks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "circuit/cir_view.h"
#include "core/errors/result_codes.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/documents/watch_breakpoints.h"
#include "engine/context/analysis_doc.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/rpn_header.h"
#include "expr/eval/run_services.h"

namespace orvx {

namespace {

// The lists of CCTDoc::resultDocs by position.
constexpr int kResult3D = 0;
constexpr int kResultMonteCarlo = 1;
constexpr int kResultPerformance = 2;
constexpr int kResultFFT = 3;

bool DynamicMode() { return CurrentAnalysis().dynamicMode >= 0; }

// Calls f for every dependent document of the document's analysis kind in
// the lists given; the Monte Carlo list is not used by a probe plot.
template <class F>
void ForEachDependent(CG2DDoc& plot, std::initializer_list<int> lists, F f) {
  CCTDoc* circuit = plot.ownerDoc;
  const int kind = plot.analysisKind;
  if (!circuit || kind < 0 || kind >= 6) return;
  for (int list : lists) {
    if (list == kResultMonteCarlo && plot.probeMode) continue;
    // A copy: a document may leave its list while it is handled.
    const std::vector<CANDoc*> documents = circuit->resultDocs[kind][list];
    for (CANDoc* d : documents)
      if (d) f(*d, list);
  }
}

}  // namespace

// ---- before a run

void CG2DDoc::ResetRunState() {
  std::fill(std::begin(runTotals), std::end(runTotals), 0);
  // The solver figures count this run's work from here, whichever of the
  // document's contexts does it (one made later starts at zero).
  totalIterations = totalSolutions = 0;
  rejectedSolutions = 0;
  if (ownerDoc && ownerDoc->threads)
    for (int i = 0; i < ownerDoc->threadCapacity; ++i)
      if (CThread* t = ownerDoc->threads[i]) {
        t->runIterationBase = t->totalIterations;
        t->runSolutions = 0;
        t->runRejected = 0;
      }
  runFailureMark = 0;
  plottingStarted = 0;  // the views are prepared afresh for each run
  measurementTable.clear();
  if (analysisKind == kAnalysisTransient || analysisKind == kAnalysisAC || analysisKind == kAnalysisDC)
    FreeMeasurementCaches();
  transientTypeRun = analysisKind == kAnalysisTransient || analysisKind == kAnalysisHmDistortion ||
                             analysisKind == kAnalysisImDistortion
                         ? 1
                         : 0;
}

void MarkMeasurementTableChanged(CG2DDoc& document) {
  for (std::vector<CG2DDoc::MeasurementCell>& row : document.measurementTable)
    for (CG2DDoc::MeasurementCell& cell : row) std::fill(cell.changed.begin(), cell.changed.end(), 1);
}

void MeasurementsCommand(CG2DDoc* current) {
  if (!current) return;
  MarkMeasurementTableChanged(*current);
  if (LifecycleHooks().toggleMeasurementsBar) LifecycleHooks().toggleMeasurementsBar(*current);
}

void CG2DDoc::ResetContextRunValues() {
  if (CCTDoc* circuit = ownerDoc; circuit && circuit->threads)
    for (int i = 0; i < circuit->threadCapacity; ++i)
      if (CThread* t = circuit->threads[i]) t->resultCode.store(0);
  runEndSeconds = 0;
}

void CG2DDoc::AllocMeasurementCaches() {
  measurementSet.AllocCaches(std::max<int>(plannedBranches, static_cast<int>(branches.size())));
}

void CG2DDoc::PrepareMeasurementsBar() {
  temperatureStepping = temperatures.values.size() > 1 || temperatures.severalTemperatures ? 1 : 0;
  if (LifecycleHooks().rebuildMeasurementsBar) LifecycleHooks().rebuildMeasurementsBar(*this);
}

// ---- end of a branch and of the run

void CG2DDoc::EndOfBranch(CThread* context, int firstPass) {
  if (!context) return;
  if (!DynamicMode()) {
    // On the first pass of a stepped batch only while more branches are
    // planned (0: not known) and no optimizer or model program drives it.
    const bool finish =
        firstPass == 0 || ((plannedBranches == 0 || static_cast<int>(branches.size()) < plannedBranches) &&
                           !optimizerRun && modelProgramDriver == nullptr);
    if (finish && LifecycleHooks().finishBranchDrawing) LifecycleHooks().finishBranchDrawing(*this, *context);
  }
  if (firstPass == 0 && LifecycleHooks().worstCaseBranch) LifecycleHooks().worstCaseBranch(*this, *context);
  SaveFunctionStates(context, nullptr);
}

void CG2DDoc::CompleteRun(int* code) {
  if (!code) return;
  const RunLifecycleHooks& hooks = LifecycleHooks();
  if (*code == 0 || *code == kErrUserStop) {
    // Curves the Fourier processing rewrote have new ranges.
    if (RunFlags().fourierDataChanged.exchange(0) && HasPointData()) RescaleAll(1, 0);
    if (HasPointData() && hooks.finalRedraw) hooks.finalRedraw(*this);
  } else if (!HasPointData()) {
    runFailureMark = 1;
  }
  if (*code && hooks.refreshResultWindows) hooks.refreshResultWindows(*this, *code, 1, 1, 0);
  if (runFailureMark) {
    // The caller sees 15055, so the failure is told here, once.
    *code = ReportRunFailure(*code);
  }
}

int CG2DDoc::PrepareNextCase(CThread* context) {
  if (!context) return 0;
  ResetRunMarkers();
  const int code = ReRunGenerate(context, 0);
  context->regenerateFlag = 0;
  // The case's generation made the circuit's values anew: the breakpoints
  // are bound to them again (a failure was reported and only disables one).
  if (!code && analysisKind >= kAnalysisTransient && analysisKind <= kAnalysisDC) CompileBreakpoints(*this, context);
  if (code && RunFlags().editReRun.load()) {
    runCount = 0;
    if (context->runExpression) context->runExpression->Clear();
    if (code != kErrAlreadyReported) {
      FreeAnalysisData();
      if (LifecycleHooks().refreshResultWindows) LifecycleHooks().refreshResultWindows(*this, 0, 0, 1, 0);
      if (LifecycleHooks().invalidateView) LifecycleHooks().invalidateView(*this);
    }
  }
  return code;
}

// ---- dependent result windows

void CG2DDoc::RefreshDependentDocuments() {
  if (DynamicMode() || modelProgramDriver || optimizerRun) return;
  ForEachDependent(*this, {kResultMonteCarlo, kResultPerformance, kResultFFT}, [](CANDoc& d, int) {
    if (d.view) d.Recalculate(0, 0);
  });
}

void CG2DDoc::ReleaseDependentData() {
  if (DynamicMode() || modelProgramDriver) return;
  ForEachDependent(*this, {kResult3D, kResultMonteCarlo, kResultPerformance, kResultFFT}, [](CANDoc& d, int) {
    if (d.view && (d.docFlags & kAnalysisDataReleasable)) d.FreeAnalysisData();
  });
}

void CG2DDoc::CloseDependentWindows() {
  const RunLifecycleHooks& hooks = LifecycleHooks();
  SetMDIClientRedraw(false);
  ForEachDependent(*this, {kResult3D, kResultMonteCarlo, kResultPerformance, kResultFFT},
                   [&](CANDoc& d, int) {
                     d.reopen = d.view ? 1 : 0;
                     if (d.view && hooks.closeDocumentWindow) hooks.closeDocumentWindow(d);
                   });
  if (hooks.showSliderWindows) hooks.showSliderWindows(*this, false);
  SetMDIClientRedraw(true);
}

void CG2DDoc::ReopenDependentWindows() {
  const RunLifecycleHooks& hooks = LifecycleHooks();
  ForEachDependent(*this, {kResult3D, kResultMonteCarlo, kResultPerformance, kResultFFT},
                   [&](CANDoc& d, int) {
                     if (d.reopen && !d.view && hooks.reopenDocumentWindow) hooks.reopenDocumentWindow(d);
                   });
  if (hooks.showSliderWindows) hooks.showSliderWindows(*this, true);
  if (!measures.statements.empty() && hooks.refreshMeasurementsBar) hooks.refreshMeasurementsBar(*this);
}

void CG2DDoc::RestoreDependentToolModes() {
  const RunLifecycleHooks& hooks = LifecycleHooks();
  ForEachDependent(*this, {kResultPerformance, kResultFFT}, [&](CANDoc& d, int) {
    if (d.savedTool == -1 || d.savedTool == d.tool) return;
    if (d.view && hooks.setViewToolMode)
      hooks.setViewToolMode(d, d.savedTool);
    else
      d.tool = d.savedTool;
  });
}

void CG2DDoc::TrimDependentLastPoints() {
  if (DynamicMode() || modelProgramDriver || optimizerRun || GetRunHost().QuietBatch()) return;
  const RunLifecycleHooks& hooks = LifecycleHooks();
  ForEachDependent(*this, {kResultMonteCarlo, kResultPerformance, kResultFFT}, [&](CANDoc& d, int list) {
    if (!d.view) return;
    if (list == kResultMonteCarlo)
      d.Recalculate(0, 0);
    else if (hooks.dropLastPoint)
      hooks.dropLastPoint(d);
  });
}

void CG2DDoc::RunIdleIfQuiet() {
  const bool quiet =
      DynamicMode() || modelProgramDriver || optimizerRun || ToolDrivesRun() || GetRunHost().QuietBatch();
  if (!quiet) GetRunHost().IdleProcessing();
}

bool CG2DDoc::HasTimeFunctionCurves() const {
  for (const PlotWaveform& curve : Records()) {
    if (curve.branches.empty() || !curve.branches[0].compiled[1]) continue;
    const std::uint64_t flags = curve.branches[0].compiled[1]->featureFlags;
    if (flags & (kFeatureWholeWaveform | kFeatureWholeWaveform2 | kFeatureTimeFunction)) return true;
  }
  return false;
}

// ---- other operations

bool UserAbortRequested(const CThread& context) {
  return RunKeyboard().lastKey.load() == kKeyEscape || context.stopFlag.load() != 0;
}

void SetMDIClientRedraw(bool on) {
  if (LifecycleHooks().setClientRedraw) LifecycleHooks().setClientRedraw(on);
}

void SaveCircuitPanePages(CCTDoc& circuit) {
  CThread* context = GetDocThread(&circuit);
  CCirView* view = context ? context->view : nullptr;
  if (!view) return;
  const int section = context->GetActiveSectionIndex();
  const CircuitSection* record = context->GetSection(section);
  if (!record) return;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    CCTDoc::SavedPane& saved = circuit.savedPanes[pane];
    saved.inUse = view->paneInUse[pane] ? 1 : 0;
    saved.page = record->CurrentPage[pane];
    view->ShowSectionPage(pane, section, saved.page, true);
  }
}

void RestoreCircuitPanePages(CCTDoc& circuit) {
  CThread* context = GetDocThread(&circuit);
  CCirView* view = context ? context->view : nullptr;
  if (!view) return;
  const int section = context->GetActiveSectionIndex();
  for (int pane = 0; pane < kPaneCount; ++pane) {
    CCTDoc::SavedPane& saved = circuit.savedPanes[pane];
    if (saved.page < 0) continue;  // nothing was kept
    view->paneInUse[pane] = saved.inUse != 0;
    view->ShowSectionPage(pane, section, saved.page, true);
    saved = CCTDoc::SavedPane{};
  }
}

namespace {

// One item of a value list evaluated in the context; false when it does not
// compile or evaluate to a finite number.
bool EvaluateListItem(CThread& context, const std::string& text, double* value) {
  try {
    CRPNHeader expression;
    std::string error;
    if (expression.CompileText(&context, text, nullptr, nullptr, 0, -1, -1, &error, 0) || !error.empty())
      return false;
    ComplexValue result{};
    if (expression.gettotal(&context.threadRecord, &result) || !std::isfinite(result.re)) return false;
    *value = result.re;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void ListMinMax(CThread& context, const std::string& text, double* smallest, double* largest) {
  *smallest = *largest = 0;
  std::vector<double> values;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ',';
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (i < text.size() && (c != ',' || depth > 0)) continue;
    const std::string item = text.substr(start, i - start);
    start = i + 1;
    if (item.find_first_not_of(" \t") == std::string::npos) continue;
    double value = 0;
    if (!EvaluateListItem(context, item, &value)) return;
    values.push_back(value);
  }
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  *smallest = values.front();
  *largest = values.back();
}

}  // namespace orvx
