#include "desktop/windows/tools/worst_case_command.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/files/document_files.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/stepping/parameter_chooser.h"
#include "engine/analysis/stepping/stepping_run.h"
#include "engine/analysis/stepping/worst_case_driver.h"
#include "engine/analysis/stepping/worst_case_steps.h"
#include "engine/analysis/transfer_function.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/spice_edits/netlist_command_writer.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/plot_row.h"
#include "tools/optimizer/worst_case_plot_analysis.h"
#include "shell/documents/schematic_run.h"
#include "shell/services/autorun/batch_state.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
// The dialogs come last: the window headers define words the calculation's
// headers use as names.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "desktop/gui/dialog_template.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "shell/documents/document_windows.h"
#include "desktop/windows/tools/optimize_command.h"
#include "desktop/windows/documents/top_circuit_document.h"
#include "desktop/windows/tools/worst_case_dlg.h"
#include "desktop/windows/tools/worst_case_small_dlgs.h"

namespace orvx {

namespace {

// Where a circuit keeps its worst-case blocks and tolerance table: a
// schematic in its file settings; a text circuit, whose file holds no such
// sections, for the session.
struct WorstCaseStore {
  WorstCaseSettings worstCase[kWorstCaseTargets];
  ToleranceTable tolerances;
};
WorstCaseSettings& SettingsOf(CDoc* document, int target, ToleranceTable** table) {
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(document)) {
    *table = &run->Schematic().fileSettings.tolerances;
    return run->Schematic().fileSettings.worstCase[target];
  }
  static std::map<const CDoc*, WorstCaseStore> texts;
  WorstCaseStore& store = texts[document];
  *table = &store.tolerances;
  return store.worstCase[target];
}

}  // namespace

CCTDoc* TopWorstCaseCircuit() { return TopCircuitRunDocument(); }

void TileReportBeside(QMdiArea* client, QMdiSubWindow* report, QMdiSubWindow* other) {
  if (!client || !report) return;
  const QRect area = client->viewport()->rect();
  const int half = area.width() / 2;
  const auto place = [](QMdiSubWindow* window, const QRect& rect) {
    window->showNormal();
    window->setGeometry(rect);
    window->raise();
  };
  if (other) place(other, QRect(area.left() + half, area.top(), area.width() - half, area.height()));
  place(report, QRect(area.left(), area.top(), half, area.height()));
}

int OnWorstCaseCommand(QWidget* parent, int command) {
  if (command != kCmdWorstCaseAnalysis && command != kCmdWorstCaseOfAnalysis) return 0;
  CurrentAnalysisState& current = CurrentAnalysis();
  const int kind = current.currentKind;
  const bool operatingPoint = kind < 0;
  if (operatingPoint && command != kCmdWorstCaseAnalysis) return 0;
  // The operating point of the top document's circuit when no analysis is
  // current, else the current analysis document.
  OperatingPointClient client;
  CG2DDoc* plot = nullptr;
  CCTDoc* document = nullptr;
  if (operatingPoint) {
    document = TopWorstCaseCircuit();
    if (!document) return 0;
    client.document = document;
    // The first run generates the circuit the rows bind in; a failure was
    // reported and opens nothing.
    int code = client.RunOperatingPoint(1);
    plot = current.plotDocument;
    if (!code && plot) code = Transient(*plot);
    if (code || !plot) {
      client.Restore();
      return 0;
    }
  } else {
    plot = kind <= kAnalysisDC ? current.plotDocument : nullptr;
    document = plot && plot->ownerDoc ? dynamic_cast<CCTDoc*>(plot->ownerDoc) : nullptr;
  }
  CThread* context = document ? GetDocThread(document) : nullptr;
  if (!context || !plot) {
    if (operatingPoint) client.Restore();
    return 0;
  }
  ToleranceTable* circuitTable = nullptr;
  WorstCaseSettings& settings =
      SettingsOf(document, operatingPoint ? kWcTargetDcOp : kWcTargetTransient + kind, &circuitTable);

  WorstCaseInputs inputs;
  inputs.context = context;
  inputs.table = *circuitTable;
  ToleranceRowSources sources;
  sources.entries = &context->toleranceEntries;
  // The chooser offers each component's parameters that carry a tolerance
  // entry (a .MODEL LOT/DEV specification reaches its parts this way).
  OfferToleranceParameters(ToleranceComponentRequests(*context), context->toleranceEntries, nullptr,
                           operatingPoint, context, sources);
  const int collected = inputs.CollectToleranceRows(sources);
  if (operatingPoint) client.Restore();
  if (collected) return 0;  // reported
  inputs.AddRowInputs();

  std::unique_ptr<PlotWorstCaseAnalysis> analysis =
      operatingPoint ? std::make_unique<OperatingPointWorstCaseAnalysis>(client, *plot)
                     : std::make_unique<PlotWorstCaseAnalysis>(*plot);
  PlotWorstCaseOptimizer optimizer(*plot);
  // The refinement shows its run in the Optimize dialog.
  optimizer.run = [parent](OptimizerHost& host, OptimizeDocument& problem) {
    return RunOptimizeDialogAtOnce(parent, problem, host);
  };
  // At the operating point its goal reads the output's curve: for each
  // search the circuit is generated again (the extreme-value runs before
  // gave it back), and the document plots that curve alone.
  optimizer.plotOutput = [&client](CG2DDoc& target, const std::string& output) -> std::function<void()> {
    auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&target);
    if (!limits) return {};
    if (client.RunOperatingPoint(0) != 0 || CurrentAnalysis().plotDocument != &target) {
      client.Restore();
      return {};
    }
    auto kept = std::make_shared<PlotRowArray>(std::move(limits->rows));
    const std::int32_t fixed = limits->fixedRowCount, visible = limits->visibleRowCount;
    auto restore = [&client, limits, kept, fixed, visible] {
      limits->rows = std::move(*kept);
      limits->fixedRowCount = fixed;
      limits->visibleRowCount = visible;
      client.Restore();
    };
    limits->rows.clear();
    limits->fixedRowCount = 0;
    if (limits->SetPlotRowCount(1) != 0) {
      restore();
      return {};
    }
    PlotRow& row = limits->rows[0];
    InitPlotRow(&row, 0);
    row.xExp = "T";
    row.yExp = output;
    row.xRng = row.yRng = "Auto";
    SetPlotRowGroup(&row, 1);
    row.defined = 1;
    limits->visibleRowCount = 1;
    // The run at the operating point made no curves: the row's is made now.
    CThread* zero = limits->ownerDoc ? GetDocThread(limits->ownerDoc) : nullptr;
    if (!zero) {
      restore();
      return {};
    }
    zero->runPlotDocument = limits;
    if (limits->SetupCurves(zero, true, 0, true) != 0) {
      restore();
      return {};
    }
    return restore;
  };
  // Its Monte Carlo spreads come from the analysis's histogram windows,
  // shown as the cases come in when the dialog's Update Plot says so.
  std::unique_ptr<WorstCaseHistograms> windows =
      MonteCarloWindowHistograms(*plot, [&settings] { return settings.Flag(kWcUpdatePlot); });
  WorstCaseCalculation calc(inputs, settings, *analysis);
  calc.histograms = windows.get();
  calc.optimizer = &optimizer;
  calc.operatingPointMode = operatingPoint;

  WorstCaseDialogHooks hooks;
  hooks.toleranceEntries = &context->toleranceEntries;
  hooks.calculate = [&] {
    WorstCaseRunSetup setup;
    setup.documentPath = document->pathName;
    setup.analysisKind = operatingPoint ? -1 : kind;
    setup.info = CurrentWorstCaseReportInfo(operatingPoint, kind, plot->temperatures.current);
    if (AutoRunMode() == kAutoRunNone)
      setup.showReport = [&](const std::string& path) {
        CMDIView* report = OpenDocumentOfKind(path, kDocKindText);
        if (!report || !settings.Flag(kWcTileWindow)) return;
        // Beside the circuit at its operating point, else beside the plot.
        CDoc* other = operatingPoint ? static_cast<CDoc*>(document) : static_cast<CDoc*>(plot);
        TileReportBeside(ViewHost().MdiClient(), report->frame,
                         other && other->view ? other->view->frame : nullptr);
      };
    RunWorstCaseCalculation(calc, *analysis, setup);
    // Windows held back while it ran show their runs now.
    ShowMonteCarloWindowsAgain(*plot);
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
  // Closing in operating-point mode writes the ".sens" line of a text circuit.
  if (operatingPoint && document->kind == kKindSpiceText)
    hooks.writeSensLine = [context](const std::string& line) {
      WriteNetlistCommand(*context, kNetlistCommandSens, line, AutoRunMode() != kAutoRunNone);
    };
  hooks.storeTable = [circuitTable](const ToleranceTable& table) { *circuitTable = table; };

  FrameRunWords& frame = FrameRunState();
  CG2DDoc* const mark = frame.worstCaseRun;
  frame.worstCaseRun = plot;
  const int result = RunWorstCaseDialog(settings, [&] {
    CWorstCaseAnalysisDlg dialog(parent, settings, inputs, !operatingPoint, hooks);
    // While the dialog is open the document's runs read its method and step
    // its records.
    WorstCaseSession session(calc, analysis->records,
                             [&dialog](const std::string& text) { dialog.ShowCaseText(text); });
    analysis->status = [&dialog](const std::string& text) { dialog.ShowStatusText(text); };
    const int end = dialog.DoModal();
    analysis->status = nullptr;
    return end;
  });
  frame.worstCaseRun = mark;
  return result;
}

}  // namespace orvx
