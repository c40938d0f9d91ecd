#include "desktop/windows/tools/optimize_command.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/analysis/stepping/stepping_names.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/gen/generate.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "tools/optimizer/optimize_documents.h"
#include "tools/optimizer/plot_optimizer_host.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/default_records.h"
// The dialogs come last: the window headers define words the run's headers
// use as names.
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/spin_edit.h"
#include "desktop/plot_view/plot_pages.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/tools/optimize_import_dlg.h"
#include "desktop/windows/tools/optimize_options_dlg.h"
#include "desktop/windows/analysis/performance_function_sheet.h"

namespace orvx {

bool OptimizeCommandEnabled(const OptimizeCommandState& s) {
  if (s.analysisKind == kAnalysisHmDistortion || s.analysisKind == kAnalysisImDistortion) return false;
  if (!(s.analysisKind >= 0 && s.plotShown) && !s.dynamicCircuit) return false;
  return !s.runBusy;
}

namespace {

// Dynamic mode's timer is stopped while the command runs and started again
// however it ends.
class DynamicTimerPause {
 public:
  explicit DynamicTimerPause(bool dynamic) : dynamic_(dynamic) {
    if (dynamic_ && LifecycleHooks().stopDynamicTimer) LifecycleHooks().stopDynamicTimer();
  }
  ~DynamicTimerPause() {
    if (dynamic_ && LifecycleHooks().startDynamicTimer) LifecycleHooks().startDynamicTimer();
  }
  DynamicTimerPause(const DynamicTimerPause&) = delete;
  DynamicTimerPause& operator=(const DynamicTimerPause&) = delete;

 private:
  bool dynamic_;
};

}  // namespace

CG2DDoc* OptimizeTargetDocument(const CurrentAnalysisState& current) {
  const bool dynamic = current.dynamicMode == kAnalysisDynamicAC || current.dynamicMode == kAnalysisDynamicDC;
  if (!dynamic) return current.currentKind >= 0 ? current.plotDocument : nullptr;
  // The live analysis of the dynamic mode on the current circuit.
  CCTDoc* circuit = current.circuitDocument ? current.circuitDocument : GetCurrentCircuitDocument();
  return circuit ? circuit->analysisDocs[current.dynamicMode] : nullptr;
}

int OnOptimizeCommand(QWidget* parent) {
  CurrentAnalysisState& current = CurrentAnalysis();
  const bool dynamic = current.dynamicMode == kAnalysisDynamicAC || current.dynamicMode == kAnalysisDynamicDC;
  if (current.currentKind < 0 && !dynamic) return 0;
  const DynamicTimerPause timer(dynamic);
  // The limits dialog would run the analysis under the optimizer.
  CloseAnalysisLimitsDlg();
  CG2DDoc* plot = OptimizeTargetDocument(current);
  if (!plot) return 0;
  // The live document runs the kind its mode runs (AC, or the operating
  // point of a transient) until a run set its own.
  int kind = plot->analysisKind;
  if (kind < kAnalysisTransient || kind > kAnalysisStability)
    kind = current.dynamicMode == kAnalysisDynamicAC ? kAnalysisAC : kAnalysisTransient;
  // A schematic's problems live in its circuit file's analysis settings.
  CCirDoc* circuit = dynamic_cast<CCirDoc*>(plot->ownerDoc);
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(plot->ownerDoc)) circuit = &run->Schematic();
  // The live document of a dynamic mode keeps the mode's own problem (the
  // mode's settings are made for it when the circuit has none yet).
  OptimizeDocument* document = nullptr;
  if (circuit)
    document = OptimizeDocumentOf(dynamic ? circuit->EnsureAnalysis(current.dynamicMode)
                                          : circuit->Analysis(plot->analysisKind));
  if (!document) return 0;
  // Values show in the user's optimizer format until the dialog's Format
  // button gives the problem its own.
  if (document->numberFormat.empty()) document->numberFormat = Defaults().optimize.text;

  // One pass with the present values and the stepping off; a failure was
  // reported and opens nothing.
  std::vector<std::uint32_t> savedFlags;
  PlotStepping* stepping = plot->stepping.get();
  if (stepping)
    for (CStepping& record : stepping->records) {
      savedFlags.push_back(record.flags);
      record.flags = 0;
    }
  const auto restoreStepping = [&] {
    if (!stepping) return;
    for (std::size_t i = 0; i < savedFlags.size() && i < stepping->records.size(); ++i)
      stepping->records[i].flags = savedFlags[i];
  };
  plot->singlePass = 1;
  const int first = plot->RunAnalysis(kind);
  plot->singlePass = 0;
  if (first != 0) {
    restoreStepping();
    return 0;
  }

  // The top document's circuit stays generated while the dialog is up; a
  // dynamic mode's live analysis is current for its time and given back
  // afterwards, recomputed when Apply changed the circuit.
  bool applied = false;
  struct Hold {
    CThread* held = BeginNetlistHold();
    const bool& applied;
    ~Hold() { EndNetlistHold(held, applied ? 1 : 0); }
  } hold{.applied = applied};

  PlotOptimizerHost host(*plot);
  if (dynamic) {
    host.dynamicKind = current.dynamicMode;
    host.dynamicAcFrequency = [plot] {
      auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot);
      return limits ? limits->dynamicFrequency : std::string();
    };
  }
  OptimizeDialogHooks hooks;
  hooks.settingsDialog = [parent](OptimizerSettings& settings, bool allowLM) {
    COptimizerSettingsDlg dialog(parent, settings, {}, allowLM, true);
    return dialog.DoModal() == kIdOk;
  };
  hooks.constraintsDialog = [parent](OptimizationProblem& problem) {
    COptimizeConstraintsDlg dialog(parent, problem);
    return dialog.DoModal() == kIdOk;
  };
  CThread* context = GetDocThread(plot->ownerDoc);
  PickerSource source;
  source.hasSymbols = SteppingSymbolicCount(*plot) > 0;
  if (context) {
    const bool ac = plot->analysisKind == kAnalysisAC;
    source.names = [context](std::uint32_t kind) { return SteppingNameChoices(*context, kind); };
    source.parameters = [context, ac](std::uint32_t kind, const std::string& name, const std::string& current,
                                      int* selected) {
      return SteppingParameterChoices(*context, kind, name, current, ac, selected);
    };
  }
  hooks.pickParameter = [parent, &source](std::string& text) {
    PickedReference reference = PickedFromText(text);
    COptimizeOptionsDlg picker(parent, reference, source, false, false);
    if (picker.DoModal() != kIdOk) return false;
    text = PickedDescription(reference);
    return true;
  };
  hooks.formatDialog = [parent](std::string& format) {
    FormatSpec spec;
    std::snprintf(spec.text, sizeof spec.text, "%s", format.c_str());
    spec.Parse();
    CSpinEditDlg dialog(parent, &spec);
    if (dialog.DoModal() != kIdOk) return false;
    format = spec.text;
    return true;
  };
  hooks.branchDialog = [parent, plot](PlotRowExtra& selection) {
    CBranchSelDlg dialog(parent, plot, &selection);
    return dialog.DoModal() == kIdOk;
  };
  hooks.branchName = [plot](int branch) {
    // The run's own titles of its branches ("R1=2k").
    BranchTitleState state;
    if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(plot)) state = limits->titleState;
    FillTitleStateFromRun(*plot, state, nullptr);
    state.currentBranch = branch;
    TitleExpansion options;
    options.branch = branch;
    return OutputBranchTitle(*plot, state, nullptr, 0, options).value_or(std::string());
  };
  hooks.importDialog = [parent, plot, context](OptimizationProblem& problem) {
    COptimizeImportDlg dialog(parent, problem, plot, context);
    return dialog.DoModal() == kIdOk;
  };
  hooks.performanceFunction = [parent, plot] { return RunPerformanceFunctionSheet(parent, plot, {}); };
  hooks.dynamicMode = current.dynamicMode >= 0;
  hooks.dynamicAc = current.dynamicMode == 6;
  COptimizeDlg* shown = nullptr;
  bool regenerationFailed = false;
  hooks.apply = [&]() {
    CCTDoc* owner = plot->ownerDoc;
    // The undo record goes where the user undoes: the schematic's own
    // document when the circuit is one.
    circuit->SaveUndo("Optimize");
    shown->Session().Apply();
    owner->NotifyChanged();
    // The live analysis of a dynamic mode runs again on the changed circuit
    // (a failure there is the run's to report); otherwise the analysis is
    // made again from it.
    applied = true;
    if (dynamic) {
      plot->RunAnalysis(kind);
      return true;
    }
    regenerationFailed = !context || plot->ReRunGenerate(context, 0) != 0;
    return !regenerationFailed;
  };
  COptimizeDlg dialog(parent, *document, host, hooks);
  shown = &dialog;
  const int end = dialog.DoModal();
  restoreStepping();
  EndNetlistHold(std::exchange(hold.held, nullptr), applied ? 1 : 0);
  // The analysis cannot be made from the changed circuit: its window goes.
  if (regenerationFailed && plot->view && plot->view->frame) plot->view->frame->close();
  return end;
}

int RunOptimizeDialogAtOnce(QWidget* parent, OptimizeDocument& document, OptimizerHost& host) {
  OptimizeDialogHooks hooks;
  hooks.runAtOnce = true;
  COptimizeDlg dialog(parent, document, host, hooks);
  dialog.DoModal();
  return dialog.LastCode();
}

}  // namespace orvx
