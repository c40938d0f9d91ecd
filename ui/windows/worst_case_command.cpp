/*
 * Runs the worst-case dialog for the plot of the current transient to DC analysis. The command
 * finds the plot's circuit and its stored settings, collects the tolerance rows, and joins the
 * calculation, the optimizer and the histogram windows. The dialog gets these through a set of
 * hooks, so that its buttons can start a calculation or open the smaller dialogs. The plot is
 * marked as the worst-case run for as long as the dialog is open.
 */
#include "ui/windows/worst_case_command.h"

#include <map>
#include <string>

#include "engine/analysis/operating_point_client.h"
#include "engine/context/documents.h"
#include "engine/documents/run_lifecycle.h"
#include "engine/context/thread.h"
#include "engine/stepping/stepping_run.h"
#include "engine/stepping/worst_case_driver.h"
#include "engine/stepping/worst_case_steps.h"
#include "plots/montecarlo/mc_histogram.h"
#include "tools/optimizer/worst_case_plot_analysis.h"
#include "ui/documents/schematic_run.h"
// The dialogs come last: the window headers define words the calculation's
// headers use as names.
#include "platform/gui/dialog_template.h"
#include "ui/windows/worst_case_dlg.h"
#include "ui/windows/worst_case_small_dlgs.h"

namespace orvx {

namespace {

// The histogram windows' source: the function's value on every branch of
// the analysis's last run.
MonteCarloRunSource PlotHistogramSource(PlotWorstCaseAnalysis& analysis) {
  return [&analysis](const std::string& function, MonteCarloValues& into) {
    return analysis.BranchValues(function, into.values, into.runs);
  };
}

// Where a circuit keeps its worst-case blocks and tolerance table: a
// schematic in its file settings; a text circuit, whose file holds no such
// sections, for the session.
struct WorstCaseStore {
  WorstCaseSettings worstCase[kWorstCaseTargets];
  ToleranceTable tolerances;
};
// Returns the settings by reference and the table through the pointer, so changes reach the
// circuit's own store. The target is used as an index unchecked and must be below
// kWorstCaseTargets.
WorstCaseSettings& SettingsOf(CDoc* document, int target, ToleranceTable** table) {
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(document)) {
    *table = &run->Schematic().fileSettings.tolerances;
    return run->Schematic().fileSettings.worstCase[target];
  }
  static std::map<const CDoc*, WorstCaseStore> texts;
  // The first request for a document creates its store. Adding to a std::map leaves references to
  // other entries valid.
  WorstCaseStore& store = texts[document];
  *table = &store.tolerances;
  return store.worstCase[target];
}

}  // namespace

int OnWorstCaseCommand(QWidget* parent, int command) {
  if (command != kCmdWorstCaseAnalysis && command != kCmdWorstCaseOfAnalysis) return 0;
  CurrentAnalysisState& current = CurrentAnalysis();
  const int kind = current.currentKind;
  CG2DDoc* plot = kind >= kAnalysisTransient && kind <= kAnalysisDC ? current.plotDocument : nullptr;
  // A wrong analysis kind, no plot or no owner document all end as a null context, so the one test
  // below covers them and plot can be used freely after it.
  CThread* context = plot && plot->ownerDoc ? GetDocThread(plot->ownerDoc) : nullptr;
  if (!context) return 0;
  ToleranceTable* circuitTable = nullptr;
  WorstCaseSettings& settings = SettingsOf(plot->ownerDoc, kWcTargetTransient + kind, &circuitTable);

  WorstCaseInputs inputs;
  inputs.context = context;
  inputs.table = *circuitTable;
  ToleranceRowSources sources;
  sources.entries = &context->toleranceEntries;
  // A result other than 0 is a failure, and the command ends before any dialog opens.
  if (inputs.CollectToleranceRows(sources)) return 0;  // reported
  inputs.AddRowInputs();

  PlotWorstCaseAnalysis analysis(*plot);
  PlotWorstCaseOptimizer optimizer(*plot);
  MonteCarloHistogramList* windows = MonteCarloHistograms(context, kind);
  windows->SetSource(PlotHistogramSource(analysis));
  WorstCaseCalculation calc(inputs, settings, analysis);
  calc.histograms = windows;
  calc.optimizer = &optimizer;

  WorstCaseDialogHooks hooks;
  hooks.toleranceEntries = &context->toleranceEntries;
  // The setup is made anew for every calculation, so it takes the plot's temperature of that
  // moment.
  hooks.calculate = [&] {
    WorstCaseRunSetup setup;
    setup.documentPath = plot->ownerDoc->pathName;
    setup.analysisKind = kind;
    setup.info = CurrentWorstCaseReportInfo(false, kind, plot->temperatures.current);
    RunWorstCaseCalculation(calc, analysis, setup);
    windows->RefreshMarked();
  };
  hooks.toleranceDialog = [parent](ToleranceTable& table) {
    CWCToleranceDlg dialog(parent, table);
    return dialog.DoModal() == kIdOk;
  };
  hooks.formatDialog = [parent](WorstCaseSettings& s) {
    CWCFormatDlg dialog(parent, s);
    return dialog.DoModal() == kIdOk;
  };
  hooks.cellDialog = [parent](ToleranceCell& cell) {
    CWCToleranceEditDlg dialog(parent, cell);
    return dialog.DoModal() == kIdOk;
  };
  // The circuit's own table is written back only through this hook.
  hooks.storeTable = [circuitTable](const ToleranceTable& table) { *circuitTable = table; };

  FrameRunWords& frame = FrameRunState();
  CG2DDoc* const mark = frame.worstCaseRun;
  frame.worstCaseRun = plot;
  const int result = RunWorstCaseDialog(settings, [&] {
    // Declared before the session, whose callback refers to it. Locals are destroyed in reverse
    // order, so the session ends while the dialog still exists.
    CWorstCaseAnalysisDlg dialog(parent, settings, inputs, true, hooks);
    // While the dialog is open the document's runs read its method and step
    // its records.
    WorstCaseSession session(calc, analysis.records,
                             [&dialog](const std::string& text) { dialog.ShowCaseText(text); });
    analysis.status = [&dialog](const std::string& text) { dialog.ShowStatusText(text); };
    const int end = dialog.DoModal();
    // analysis outlives the dialog, so the callback that refers to the dialog is removed first.
    analysis.status = nullptr;
    return end;
  });
  // Puts back the earlier mark, which need not have been null.
  frame.worstCaseRun = mark;
  return result;
}

}  // namespace orvx
