/*
 * Opens the optimizer on the current analysis plot and decides when the command may be used. The
 * command finds the optimization problem kept with the circuit's analysis, switches stepping off
 * and runs the analysis once; only if that succeeds does it build the host and the hooks through
 * which the dialog opens its helper dialogs. The hooks refer to locals of the command, which works
 * because the dialog is modal. Stepping stays off until the dialog ends, and the plot's window is
 * closed if the analysis could not be made again after an Apply.
 */
#include "ui/windows/optimize_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/stepping/plot_stepping.h"
#include "engine/stepping/stepping_names.h"
#include "tools/optimizer/optimize_documents.h"
#include "tools/optimizer/plot_optimizer_host.h"
#include "ui/documents/schematic_run.h"
#include "ui/prefs/default_records.h"
// The dialogs come last: the window headers define words the run's headers
// use as names.
#include "platform/gui/dialog_template.h"
#include "platform/gui/mdi_frame.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/spin_edit.h"
#include "plots/view/plot_pages.h"
#include "ui/windows/optimize_dlg.h"
#include "ui/windows/optimize_import_dlg.h"
#include "ui/windows/optimize_options_dlg.h"
#include "ui/windows/performance_function_sheet.h"

namespace orvx {

// Kinds 3 and 4 are refused whatever else holds. Otherwise a shown plot of a current analysis or a
// dynamic circuit is enough, provided no run is busy: kind 0 with its plot hidden passes only with
// dynamicCircuit set.
bool OptimizeCommandEnabled(const OptimizeCommandState& s) {
  if (s.analysisKind == 3 || s.analysisKind == 4) return false;
  if (!(s.analysisKind >= 0 && s.plotShown) && !s.dynamicCircuit) return false;
  return !s.runBusy;
}

// Returns 0 when the dialog is not reached, else the dialog's own result.
int OnOptimizeCommand(QWidget* parent) {
  CurrentAnalysisState& current = CurrentAnalysis();
  CG2DDoc* plot = current.plotDocument;
  if (current.currentKind < 0 || !plot) return 0;
  // A schematic's problems live in its circuit file's analysis settings.
  CCirDoc* circuit = dynamic_cast<CCirDoc*>(plot->ownerDoc);
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(plot->ownerDoc)) circuit = &run->Schematic();
  OptimizeDocument* document = circuit ? OptimizeDocumentOf(circuit->Analysis(plot->analysisKind)) : nullptr;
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
      // Flags are saved in record order, as restoreStepping puts them back by index.
      savedFlags.push_back(record.flags);
      record.flags = 0;
    }
  // Needed on both ways out, after a failed first pass and after the dialog. The double bound
  // keeps the index valid if the number of records has changed meanwhile.
  const auto restoreStepping = [&] {
    if (!stepping) return;
    for (std::size_t i = 0; i < savedFlags.size() && i < stepping->records.size(); ++i)
      stepping->records[i].flags = savedFlags[i];
  };
  // Set for this one run only and cleared before the result is looked at, so a failure does not
  // leave the plot in single-pass mode.
  plot->singlePass = 1;
  const int first = plot->RunAnalysis(plot->analysisKind);
  plot->singlePass = 0;
  if (first != 0) {
    restoreStepping();
    return 0;
  }

  PlotOptimizerHost host(*plot);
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
  // pickParameter holds this by reference, so it has to live until DoModal returns. Without a
  // thread context, names and parameters stay unset.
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
  // The caller's text is replaced only on OK; a cancelled picker leaves it as it was.
  hooks.pickParameter = [parent, &source](std::string& text) {
    PickedReference reference = PickedFromText(text);
    COptimizeOptionsDlg picker(parent, reference, source, false, false);
    if (picker.DoModal() != kIdOk) return false;
    text = PickedDescription(reference);
    return true;
  };
  hooks.formatDialog = [parent](std::string& format) {
    FormatSpec spec;
    // snprintf cuts a format too long for the buffer and still terminates it; Parse then reads the
    // text before the dialog shows it.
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
  hooks.importDialog = [parent, plot, context](OptimizationProblem& problem) {
    COptimizeImportDlg dialog(parent, problem, plot, context);
    return dialog.DoModal() == kIdOk;
  };
  hooks.performanceFunction = [parent, plot] { return RunPerformanceFunctionSheet(parent, plot, {}); };
  hooks.dynamicMode = current.dynamicMode >= 0;
  hooks.dynamicAc = current.dynamicMode == 6;
  // The hooks must exist before the dialog is constructed, yet apply needs the dialog. It
  // therefore captures this pointer by reference, and the pointer is set before DoModal.
  COptimizeDlg* shown = nullptr;
  bool regenerationFailed = false;
  hooks.apply = [&]() {
    CCTDoc* owner = plot->ownerDoc;
    // The undo record goes where the user undoes: the schematic's own
    // document when the circuit is one.
    circuit->SaveUndo("Optimize");
    // The undo record has to come first, while the circuit still has its old values. Only after
    // the change are the owner notified and the analysis rerun.
    shown->Session().Apply();
    owner->NotifyChanged();
    // The analysis is made again from the changed circuit.
    regenerationFailed = !context || plot->ReRunGenerate(context, 0) != 0;
    return !regenerationFailed;
  };
  COptimizeDlg dialog(parent, *document, host, hooks);
  shown = &dialog;
  const int end = dialog.DoModal();
  // Done before the window may be closed, while the plot's stepping records are still there to
  // write to.
  restoreStepping();
  // The analysis cannot be made from the changed circuit: its window goes.
  if (regenerationFailed && plot->view && plot->view->frame) plot->view->frame->close();
  return end;
}

}  // namespace orvx
