#include "desktop/windows/analysis/dynamic_modes.h"

// The run contexts' header before Qt's, whose keywords it would meet.
#include "engine/context/thread.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <vector>
#include "catalog/analysis_kinds.h"
#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "circuit/sections.h"
#include "core/commands/command_ids.h"
#include "core/demo/demo_state.h"
#include "core/lists/doc_list.h"
#include "core/resources/resource_texts.h"
#include "engine/analysis/operating_point_client.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/run_flags.h"
#include "engine/analysis/stepping/dynamic_step_wait.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "plots/curves/branch_titles.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/probe/probe_mode.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/analysis/plot_window.h"

namespace orvx {
namespace {

constexpr int kTemperatureLabel = 20962;  // "Temperature"
constexpr int kFrequencyLabel = 20911;    // "Frequency"
// What the information text names of the shown values.
constexpr int kShownVoltages = 20986, kShownCurrents = 20988, kShownConditions = 20990, kShownPower = 20991;

std::string Res(int id) {
  char buffer[256] = "";
  LoadResString(buffer, sizeof buffer, id);
  return buffer;
}

struct CircuitValues {
  int serial = -1;       // the last recompute shown; -1 none
  int seenChanges = -1;  // the circuit's change count the values are of
  std::string branchTitle;
};
std::map<const CCirDoc*, CircuitValues> g_values;
int g_serial = 0;
bool g_recomputing = false;
CMainFrame* g_frame = nullptr;
QPointer<QTimer> g_timer;
// Edits of the analysed schematic while an analysis is shown: the change
// count last handled, and the runs the plot had finished then (a run the
// user started meanwhile took the edits in already).
struct AnalysisEditWatch {
  const CCirDoc* circuit = nullptr;
  const CG2DDoc* plot = nullptr;
  int seenChanges = 0;
  int seenRuns = 0;
};
AnalysisEditWatch g_analysisEdits;
QPointer<QTimer> g_analysisTimer;
bool g_refreshingAnalysis = false;
constexpr int kAnalysisEditPeriodMs = 30;
QPointer<QMenu> g_menu;

std::vector<CCirHostView*> CircuitViews() {
  std::vector<CCirHostView*> views;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* view = dynamic_cast<CCirHostView*>(widget);
        view && view->CircuitDocument() && view->CircuitDocument()->circuit.documentKind == kDocSchematic)
      views.push_back(view);
  return views;
}

CAnalysisLimitsDoc* ModePlot(CCirHostView& view, int mode) {
  CSchematicRunDoc* run = ExistingSchematicRunDocument(*view.CircuitDocument());
  return run && (mode == kDynamicAC || mode == kDynamicDC)
             ? dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[mode])
             : nullptr;
}

// Values of the solution the recompute left in context 0, by node number,
// complex in dynamic AC.
std::vector<std::complex<double>> SolutionNodeValues(const CThread& run, bool ac) {
  std::vector<std::complex<double>> values(run.solution.size());
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (!ac)
      values[i] = run.solution[i];
    else if (run.smallSignal.size() >= 2 * i + 2)
      values[i] = {run.smallSignal[2 * i], run.smallSignal[2 * i + 1]};
  }
  return values;
}

// The schematic's section numbered again as the run numbered it, and each
// analog node given its value.
void StoreNodeValues(CCirThread& circuit, int section, const std::vector<std::complex<double>>& values,
                     bool renumber = true) {
  if (renumber) {
    circuit.renumberFlag = 1;
    circuit.UpDateTheNodes(true, false, 1, -1);
  }
  if (section < 0 || section >= circuit.sectionCount) return;
  CircuitSection& s = circuit.sections[section];
  if (!s.nodeTable) return;
  // Entries 1 to nodeCount are the section's nodes.
  const int count = std::min(s.nodeCount + 1, s.nodeCapacity);
  for (int i = 1; i < count; ++i) {
    SchematicNode& node = s.nodeTable[i];
    if (node.kind != 0) continue;
    const std::complex<double> value =
        static_cast<std::size_t>(i) < values.size() ? values[i] : std::complex<double>{};
    node.value[0] = value.real();
    node.value[1] = value.imag();
  }
}

// Where the user left the information text is where it comes back.
void RememberInfoTextPosition(CCirDoc& doc, int mode) {
  if (mode != kDynamicAC && mode != kDynamicDC) return;
  const GridTextItem* text = FindDynamicInfoText(doc.circuit);
  if (!text || !IsDynamicInfoText(mode, *text)) return;
  if (AnalysisSettings* settings = doc.EnsureAnalysis(mode == kDynamicAC ? kAnalysisDynamicAC : kAnalysisDynamicDC)) {
    settings->dynamic.textPosition[0] = text->x;
    settings->dynamic.textPosition[1] = text->y;
  }
}

// The node values as the mode's quantities show them.
class DynamicNodeValues : public INodeValueSource {
 public:
  bool ValueText(const SchematicNode&, std::string*) override { return false; }
  std::string FormatStoredValue(double real, double imaginary) override {
    const int mode = CurrentDynamicMode();
    if (mode != kDynamicAC) return FormatNodeValue(real, 0);
    int first = kQuantityMag, second = kQuantityDegrees;
    if (CCirHostView* top = TopCircuitHostView())
      if (CAnalysisLimitsDoc* plot = ModePlot(*top, mode))
        first = plot->displayQuantities[0], second = plot->displayQuantities[1];
    return FormatDynamicValue(mode, first, second, real, imaginary, 4);
  }
};
DynamicNodeValues g_nodeValues;

}  // namespace

void UpdateDynamicInfoText(CCirHostView& view, bool remove, bool redraw) {
  CCirDoc& doc = *view.CircuitDocument();
  const int mode = CurrentDynamicMode();
  CAnalysisLimitsDoc* plot = ModePlot(view, mode);
  RememberInfoTextPosition(doc, mode);
  std::int32_t remembered[2] = {-1, -1};
  if (AnalysisSettings* settings = doc.Analysis(mode == kDynamicAC ? kAnalysisDynamicAC : kAnalysisDynamicDC))
    if (settings->dynamic.textPosition[0] > 0 || settings->dynamic.textPosition[1] > 0)
      remembered[0] = settings->dynamic.textPosition[0], remembered[1] = settings->dynamic.textPosition[1];
  if (remove || !DynamicModes().On() || !plot || !plot->showDynamicInfoText) {
    if (remove) PlaceDynamicInfoText(doc.circuit, mode, {}, true, remembered, {});
    if (redraw) view.Window()->RefreshView(kDynamicRefreshHint);
    return;
  }
  if (DynamicModes().FinalUpdate()) return;
  DynamicInfoFacts facts;
  facts.mode = mode;
  facts.frequencyLabel = Res(kFrequencyLabel);
  facts.temperatureLabel = Res(kTemperatureLabel);
  facts.frequency = plot->dynamicInfoFrequency;
  facts.temperature = plot->dynamicInfoTemperature;
  if (const auto found = g_values.find(&doc); found != g_values.end()) facts.branchTitle = found->second.branchTitle;
  facts.firstCode = plot->displayQuantities[0];
  facts.secondCode = plot->displayQuantities[1];
  const std::int32_t* show = doc.fileSettings.show;
  if (show[1] && doc.runValuesShown[0]) facts.shown.push_back(Res(kShownVoltages));
  if (show[2]) facts.shown.push_back(Res(kShownCurrents));
  if (show[3]) facts.shown.push_back(Res(kShownPower));
  if (show[4] && mode == kDynamicDC) facts.shown.push_back(Res(kShownConditions));
  const std::string text = BuildDynamicInfoText(facts);
  // The text's height: its lines in the page's grid-text font.
  const auto height = [&text](const GridTextItem& t) {
    int lines = 1;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos && at + 2 < text.size();
         at = text.find("\r\n", at + 2))
      ++lines;
    return lines * std::max(10, static_cast<int>(std::abs(t.font.height)));
  };
  GridTextItem* item = PlaceDynamicInfoText(doc.circuit, mode, text, false, remembered, height);
  if (item) item->UpdateFlags();
  if (redraw) view.Window()->RefreshView(kDynamicRefreshHint);
}

namespace {

class DesktopDynamicHost : public DynamicModeHost {
 public:
  bool RunInProgress() override { return ViewHost().RunInProgress() || RunFlags().runActive.load() != 0; }
  // The mode stays while the optimizer works on the current plot.
  bool OptimizerRun() override {
    const CG2DDoc* plot = CurrentAnalysis().plotDocument;
    return plot && plot->optimizerRun;
  }
  void EditAllCircuits() override {
    for (CCirHostView* view : CircuitViews()) RecomputeDynamicCircuit(*view, true);
  }
  void PrepareDisplayOptions(int mode) override {
    for (CCirHostView* view : CircuitViews()) {
      std::int32_t* show = view->CircuitDocument()->fileSettings.show;
      if (mode == kDynamicAC) show[4] = 0;
      if (!show[2] && !show[3] && !show[4]) show[1] = 1;
    }
  }
  void RefreshAllCircuitViews() override { RefreshAllCircuitWindows(true); }
  // The model library windows wait while the mode runs: their edits would
  // change the models under a recompute.
  void EnableModelLibraryWindows(bool on) override {
    for (QWidget* widget : QApplication::allWidgets())
      if (auto* view = dynamic_cast<CMDIView*>(widget); view && view->Document() && view->Document()->kind == kKindModelLibrary)
        view->setEnabled(on);
  }
  void InsertDynamicMenu(int mode) override {
    RemoveDynamicMenu();
    QMenuBar* bar = MainMenuBar();
    if (!bar || !g_frame) return;
    static MenuModel model;
    model.items.clear();
    for (const int id : {kCmdOpenLimits, kCmdSteppingDialog, 0, kCmdNodeVoltages, kCmdShowCurrent,
                         kCmdShowPower, kCmdShowCondition, 0, kCmdDynamicAC, kCmdDynamicDC})
      model.items.push_back(id ? MenuItem{CommandMenuText(id), id, nullptr, 0} : MenuItem{"", 0, nullptr, kMenuSeparator});
    auto* menu = new QMenu(QString::fromStdString(Res(mode == kDynamicAC ? kDynamicMenuTitleAC : kDynamicMenuTitleDC)),
                           bar);
    CMainFrame* frame = g_frame;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, frame] { RenderMenu(menu, model, *frame); });
    RenderMenu(menu, model, *frame);
    // After the Analysis menu: position 6 of the main menu.
    const QList<QAction*> actions = bar->actions();
    const int position = kAnalysisMenuPosition + 1;
    bar->insertMenu(position < actions.size() ? actions[position] : nullptr, menu);
    g_menu = menu;
  }
  void RemoveDynamicMenu() override {
    if (!g_menu) return;
    if (QMenuBar* bar = MainMenuBar()) bar->removeAction(g_menu->menuAction());
    g_menu->deleteLater();
    g_menu = nullptr;
  }
  void SetDynamicTimer(bool on) override {
    if (!g_timer) return;
    if (on)
      g_timer->start(kDynamicTimerPeriodMs);
    else
      g_timer->stop();
  }
  void ClearDynamicValues() override {
    for (CCirHostView* view : CircuitViews()) {
      CCirDoc& doc = *view->CircuitDocument();
      RememberInfoTextPosition(doc, kDynamicAC);
      RememberInfoTextPosition(doc, kDynamicDC);
      PlaceDynamicInfoText(doc.circuit, kDynamicAC, {}, true, nullptr, {});
      if (CAnalysisLimitsDoc* plot = ModePlot(*view, kDynamicAC)) plot->ACSweepLimits::dynamicFrequency = 0;
      view->Window()->RefreshView(kDynamicRefreshHint);
    }
  }
  void UpdateModePane() override { GetRunHost().UpdateModePane(); }
  void OpenLimitsDialog(int mode) override {
    CCirHostView* top = TopCircuitHostView();
    if (!top || GetActiveView() != top) return;
    if (CAnalysisLimitsDoc* plot = ModePlot(*top, mode)) plot->OpenLimit(0);
  }
};
DesktopDynamicHost g_host;

// Edits are noticed by the circuit's change count: the recompute waits for
// a drag to end and never runs inside the edit itself.
void DynamicTimerTick() {
  if (!DynamicModes().On() || g_recomputing || ModalDialogCount() > 0) return;
  if (g_host.RunInProgress()) return;
  const std::vector<CCirHostView*> views = CircuitViews();
  // Closed circuits leave nothing behind (a new one may take the address).
  for (auto it = g_values.begin(); it != g_values.end();)
    it = std::any_of(views.begin(), views.end(), [&](CCirHostView* v) { return v->CircuitDocument() == it->first; })
             ? std::next(it)
             : g_values.erase(it);
  for (CCirHostView* view : views) {
    CCirDoc* doc = view->CircuitDocument();
    if (QApplication::mouseButtons() != Qt::NoButton || doc->tracking) continue;
    CircuitValues& values = g_values[doc];
    if (values.seenChanges != doc->changeCount) {
      RecomputeDynamicCircuit(*view, true);
      continue;
    }
    // A live Timer part on the shown page keeps moving.
    QWidget* frame = view->window();
    if (frame && frame->isMinimized()) continue;
    CCirThread& c = doc->circuit;
    const int section = c.GetCurrentSection(), page = section >= 0 ? c.GetCurrentSchematicPage(section) : -1;
    for (CNode* n = c.items.head; n; n = n->next) {
      auto* item = static_cast<DrawingItem*>(n);
      if (item->kind != kItemComponent || item->place.section != section || item->place.page != page) continue;
      if (c.GetEffectiveType(static_cast<ComponentItem*>(item)) != kTimerComponentType) continue;
      if (!IsLiveValueItem(c, *item)) continue;
      view->Window()->RefreshView(kDynamicRefreshHint);
      break;
    }
  }
}

// The circuit window whose schematic the shown analysis (not a dynamic
// mode) runs; null without one.
CCirHostView* AnalysedCircuitView() {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  if (analysis.currentKind < 0 || DynamicModes().On() || analysis.dynamicMode >= 0 || !analysis.plotDocument ||
      !analysis.circuitDocument)
    return nullptr;
  for (CCirHostView* view : CircuitViews())
    if (ExistingSchematicRunDocument(*view->CircuitDocument()) == analysis.circuitDocument) return view;
  return nullptr;
}

// Edits of the analysed schematic are handled once the edit is over (no
// drag, no dialog open) and never during a run: a run started in between
// took them in already.
void AnalysisEditTick() {
  if (g_refreshingAnalysis || g_recomputing || ModalDialogCount() > 0 || g_host.RunInProgress()) return;
  CCirHostView* view = AnalysedCircuitView();
  if (!view) {
    g_analysisEdits = {};
    return;
  }
  const CCirDoc* doc = view->CircuitDocument();
  const CG2DDoc* plot = CurrentAnalysis().plotDocument;
  if (g_analysisEdits.circuit != doc || g_analysisEdits.plot != plot || g_analysisEdits.seenRuns != plot->finishedRuns) {
    g_analysisEdits = {doc, plot, doc->changeCount, plot->finishedRuns};
    return;
  }
  if (doc->changeCount == g_analysisEdits.seenChanges) return;
  if (QApplication::mouseButtons() != Qt::NoButton || doc->tracking) return;
  RefreshAnalysisAfterEdit(*view);
}

}  // namespace

std::string EditUndoHint() {
  char shortcut[64];
  CommandShortcutText(kCmdUndo, shortcut, sizeof shortcut, 0);
  char hint[256];
  std::snprintf(hint, sizeof hint, kEditUndoHintFormat, shortcut, "\n");
  return hint;
}

bool MarkAnalysedTextEdited(CCTDoc& document) {
  const CurrentAnalysisState& analysis = CurrentAnalysis();
  if (g_host.RunInProgress() || analysis.currentKind < 0 || analysis.circuitDocument != &document) return false;
  for (int i = 0; i < document.threadCapacity; ++i)
    if (document.threads && document.threads[i]) document.threads[i]->regenerateFlag = 1;
  return true;
}

bool RefreshAnalysedTextAfterEdit(CCTDoc& document) {
  if (g_refreshingAnalysis || g_recomputing) return false;
  if (!MarkAnalysedTextEdited(document)) return false;
  auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(CurrentAnalysis().plotDocument);
  // Only an analysis plot of its own runs again by itself (not the filter
  // designer's, an attribute plot's, a probe's or one a tool drives).
  if (!plot || Preferences().dynamicAutoRun == 0 || !plot->view || plot->kind != kKindPlot2D ||
      plot->optimizerRun || plot->modelProgramDriver || plot->probeMode)
    return true;
  g_refreshingAnalysis = true;
  EnterDemoBusy();
  QPointer<QWidget> focus = QApplication::focusWidget();
  plot->ResetRunMarkers();
  plot->GetLimitFields();
  RunFlags().editReRun = 1;
  RunPlotWindowCommand(kCmdRunPlot);
  RunFlags().editReRun = 0;
  if (focus) focus->setFocus();
  LeaveDemoBusy();
  // The limits dialog keeps what the user gave it ("Auto" ranges stay
  // "Auto"), as after a Run of its own.
  g_refreshingAnalysis = false;
  return true;
}

bool RefreshAnalysisAfterEdit(CCirHostView& view) {
  if (g_refreshingAnalysis || g_recomputing || g_host.RunInProgress()) return false;
  if (AnalysedCircuitView() != &view) return false;
  CCirDoc* doc = view.CircuitDocument();
  CSchematicRunDoc* run = ExistingSchematicRunDocument(*doc);
  auto* plot = dynamic_cast<CAnalysisLimitsDoc*>(CurrentAnalysis().plotDocument);
  if (!run || !plot) return false;
  CThread* zero = GetDocThread(run);
  g_refreshingAnalysis = true;
  EnterDemoBusy();
  // Every context makes its circuit again from the drawing before it runs.
  for (int i = 0; i < run->threadCapacity; ++i)
    if (run->threads && run->threads[i]) run->threads[i]->regenerateFlag = 1;
  QPointer<QWidget> focus = QApplication::focusWidget();
  CErrorBar* errors = ErrorWindow();
  const std::vector<std::string> before = errors ? errors->Lines().Lines() : std::vector<std::string>{};
  plot->ResetRunMarkers();
  // The run reads its limits from this document's fields.
  plot->GetLimitFields();
  RunFlags().editReRun = 1;
  const bool autoRun = Preferences().dynamicAutoRun != 0;
  // Only an analysis plot of its own runs again by itself (not the filter
  // designer's, an attribute plot's or one a tool drives).
  const bool allowed = plot->kind == kKindPlot2D && !plot->optimizerRun && !plot->modelProgramDriver;
  const bool rerun = allowed && plot->view && autoRun;
  if (plot->probeMode) {
    plot->runMode = kProbeCollectRequested;
    if (RunProbeAnalysis(*plot) == 0 && rerun) {
      plot->runMode = kProbeReplay;
      RunProbeAnalysis(*plot);
    }
    ProbeHost().RedrawPlots(*plot);
  } else if (rerun) {
    RunPlotWindowCommand(kCmdRunPlot);
  } else if (zero) {
    // The circuit is made again and the curves compiled for it; the plot
    // keeps its points (a failure frees them and shows the plot empty).
    const bool failed = plot->PrepareNextCase(zero) != 0;
    if (failed && plot->HasPointData()) {
      plot->runCount = 0;
      plot->FreeAnalysisData();
    }
    if ((failed || autoRun) && plot->view && LifecycleHooks().invalidateView) LifecycleHooks().invalidateView(*plot);
  }
  // What the edit broke is listed with the way back.
  if (errors) {
    const std::vector<std::string>& after = errors->Lines().Lines();
    if (!after.empty() && after != before) {
      AddErrorWindowMessage(kEditHintRule, nullptr, nullptr, nullptr, true, false);
      AddErrorWindowMessage(EditUndoHint() + kEditHintRule, nullptr, nullptr, nullptr, true, false);
      AddErrorWindowMessage(kEditHintRule, nullptr, nullptr, nullptr, true, false);
    }
  }
  RunFlags().editReRun = 0;
  if (focus) focus->setFocus();
  LeaveDemoBusy();
  // An open limits dialog shows what the refresh left in its document.
  FillLimitsDialog(true);
  if (CurrentAnalysis().plotDocument == plot)
    g_analysisEdits = {doc, plot, doc->changeCount, plot->finishedRuns};
  g_refreshingAnalysis = false;
  return true;
}

CCirHostView* TopCircuitHostView() {
  if (auto* active = dynamic_cast<CCirHostView*>(GetActiveView()); active && active->CircuitDocument())
    return active;
  const std::vector<CCirHostView*> views = CircuitViews();
  return views.empty() ? nullptr : views.front();
}

std::string FormatDynamicACValue(std::complex<double> value) {
  return g_nodeValues.FormatStoredValue(value.real(), value.imag());
}

int DynamicValuesSerial(const CCirDoc& circuit) {
  const auto found = g_values.find(&circuit);
  return found == g_values.end() || !circuit.runValuesShown[0] ? -1 : found->second.serial;
}

bool RecomputeDynamicCircuit(CCirHostView& view, bool redraw, bool stepped) {
  if (g_recomputing || !DynamicModes().On() || g_host.RunInProgress()) return false;
  CCirDoc* doc = view.CircuitDocument();
  if (!doc || doc->circuit.documentKind != kDocSchematic) return false;
  CSchematicRunDoc* run = view.RunDocument();
  const int mode = CurrentDynamicMode();
  CAnalysisLimitsDoc* plot = run ? dynamic_cast<CAnalysisLimitsDoc*>(run->analysisDocs[mode]) : nullptr;
  if (!plot) return false;
  g_recomputing = true;
  EnterDemoBusy();
  CircuitValues& values = g_values[doc];
  CurrentAnalysisState& analysis = CurrentAnalysis();
  FrameRunWords& frame = FrameRunState();
  const int savedDynamicRun = frame.dynamicRun;
  RunStateSnapshot snapshot;
  // An edit shows the circuit as drawn: the stepped rows wait for the
  // stepping dialog's Start.
  snapshot.Save(0, plot, !stepped);
  frame.dynamicRun = 1;
  analysis.dynamicMode = mode;
  const bool ac = mode == kDynamicAC;
  int code = run->RunAnalysis(ac ? kAnalysisAC : kAnalysisTransient);
  CG2DDoc* current = analysis.plotDocument;
  CThread* zero = GetDocThread(run);
  const int section = std::max(0, doc->circuit.GetCurrentSection());
  std::vector<std::complex<double>> nodeValues;
  if (!code && current && zero) {
    // The stepping dialog's rows step the solution case by case (it waits
    // between them); the parts get their own values back after.
    const bool steps = stepped;
    if (steps) code = current->SetupSteps(zero, 0);
    if (!code) code = ac ? current->ACAnalysis(kAnalysisAC) : Transient(*current);
    // The case the solution is of (the last stepped one), for the text,
    // before the steps give the parts their own values back.
    const std::string caseTitle = code ? std::string() : DynamicCaseTitle(*current, zero);
    if (steps) current->RestoreSteps(zero);
    if (!code) {
      nodeValues = SolutionNodeValues(*zero, ac);
      doc->runValuesShown[0] = 1;
      values.serial = ++g_serial;
      view.Window()->TakeRunValueLabels(section, analysis.currentKind, values.serial);
      values.branchTitle = caseTitle;
      plot->dynamicInfoFrequency = zero->ac.frequency;
      plot->dynamicInfoTemperature = zero->temperature - 273.15;
    }
  }
  if (analysis.plotDocument) {
    run->closeallanalysisports(1);
    ClearAnalysisTarget();
  }
  // The schematic's items and texts are its own again before anything of
  // it changes: the run borrowed the lists and would cut them back to
  // where they ended when it took them.
  run->ForgetBorrowedLists();
  // A failed start does not end the mode: its errors are reported and the
  // next edit tries again.
  analysis.dynamicMode = DynamicModes().Mode();
  analysis.currentKind = -1;
  frame.dynamicRun = savedDynamicRun;
  snapshot.Restore(plot);
  if (code) {
    doc->runValuesShown[0] = 0;
    values.serial = -1;
  } else {
    StoreNodeValues(doc->circuit, section, nodeValues);
    view.Window()->Painter().nodeValues = &g_nodeValues;
  }
  UpdateDynamicInfoText(view, false, false);
  values.seenChanges = doc->changeCount;
  LeaveDemoBusy();
  g_recomputing = false;
  if (redraw) view.Window()->RefreshView(kDynamicRefreshHint);
  return code == 0;
}

void ClearShownRunValuesOf(CCTDoc& run) {
  for (CCirHostView* view : CircuitViews()) {
    CCirDoc* doc = view->CircuitDocument();
    CSchematicRunDoc* schematicRun = doc ? ExistingSchematicRunDocument(*doc) : nullptr;
    if (!schematicRun || static_cast<CCTDoc*>(schematicRun) != &run) continue;
    if (!doc->runValuesShown[0] && !doc->runValuesShown[1] && !doc->runValuesShown[2]) continue;
    for (std::int32_t& shown : doc->runValuesShown) shown = 0;
    if (auto found = g_values.find(doc); found != g_values.end()) found->second.serial = -1;
    view->Window()->update();
  }
}

void ShowDynamicCaseValues(CG2DDoc& plot, const CThread& context) {
  const int mode = CurrentDynamicMode();
  if (!g_recomputing || !DynamicModes().On()) return;
  for (CCirHostView* view : CircuitViews()) {
    if (ModePlot(*view, mode) != &plot) continue;
    CCirDoc* doc = view->CircuitDocument();
    const int section = std::max(0, doc->circuit.GetCurrentSection());
    // The run still holds the drawing: its node table (numbered by the
    // recompute that started the mode) only takes the case's values.
    StoreNodeValues(doc->circuit, section, SolutionNodeValues(context, mode == kDynamicAC), false);
    CircuitValues& values = g_values[doc];
    doc->runValuesShown[0] = 1;
    values.serial = ++g_serial;
    view->Window()->TakeRunValueLabels(section, CurrentAnalysis().currentKind, values.serial);
    // The information text names the case shown. Only the text the start
    // made is written: a new one would go into the lists the run holds.
    values.branchTitle = DynamicCaseTitle(plot, const_cast<CThread*>(&context));
    if (CAnalysisLimitsDoc* limits = ModePlot(*view, mode)) {
      limits->dynamicInfoFrequency = context.ac.frequency;
      limits->dynamicInfoTemperature = context.temperature - 273.15;
    }
    if (FindDynamicInfoText(doc->circuit)) UpdateDynamicInfoText(*view, false, false);
    view->Window()->Painter().nodeValues = &g_nodeValues;
    view->Window()->update();
    return;
  }
}

void ClearDynamicTextOnDelete(CCirHostView& view) {
  const int mode = CurrentDynamicMode();
  CCirDoc& doc = *view.CircuitDocument();
  CAnalysisLimitsDoc* plot = ModePlot(view, mode);
  if (!plot || !plot->showDynamicInfoText || !doc.runValuesShown[0]) return;
  const GridTextItem* text = FindDynamicInfoText(doc.circuit);
  const int section = doc.circuit.GetCurrentSection();
  if (text && (text->style.flags & kStyleSelected) && text->place.section == section &&
      text->place.page == doc.circuit.GetCurrentSchematicPage(section)) {
    plot->showDynamicInfoText = 0;
    // Saved with the circuit: the text stays away when it is opened again.
    doc.EnsureAnalysis(mode == kDynamicAC ? kAnalysisDynamicAC : kAnalysisDynamicDC);
  }
}

CAnalysisLimitsDoc* DynamicModePlotDocument() {
  CCirHostView* top = DynamicModes().On() ? TopCircuitHostView() : nullptr;
  return top ? ModePlot(*top, CurrentDynamicMode()) : nullptr;
}

void OpenDynamicLimits() {
  if (CAnalysisLimitsDoc* plot = DynamicModePlotDocument()) plot->OpenLimit(0);
}

void RefreshAllCircuitWindows(bool repaintOnly) {
  for (CCirHostView* view : CircuitViews()) {
    if (repaintOnly)
      view->Window()->RefreshView(kDynamicRefreshHint);
    else
      RecomputeDynamicCircuit(*view, true);
  }
}

void InstallDynamicModes(CMainFrame& frame) {
  g_frame = &frame;
  if (!g_timer) {
    g_timer = new QTimer(&frame);
    g_timer->setObjectName("DynamicTimer");
    QObject::connect(g_timer, &QTimer::timeout, &frame, [] { DynamicTimerTick(); });
  }
  if (!g_analysisTimer) {
    g_analysisTimer = new QTimer(&frame);
    g_analysisTimer->setObjectName("AnalysisEditTimer");
    QObject::connect(g_analysisTimer, &QTimer::timeout, &frame, [] { AnalysisEditTick(); });
    g_analysisTimer->start(kAnalysisEditPeriodMs);
  }
  DynamicModes().SetHost(&g_host);
  // The optimizer holds the mode's timer while it runs.
  LifecycleHooks().stopDynamicTimer = [] { g_host.SetDynamicTimer(false); };
  LifecycleHooks().startDynamicTimer = [] {
    if (DynamicModes().On()) g_host.SetDynamicTimer(true);
  };
  // The stepping dialog's Start in a dynamic mode: the recompute of the
  // circuit whose mode document it steps.
  SetDynamicStepRun([](CG2DDoc& plot) {
    for (CCirHostView* view : CircuitViews())
      if (ModePlot(*view, CurrentDynamicMode()) == &plot) return RecomputeDynamicCircuit(*view, true, true) ? 0 : 1;
    return 0;
  });
}

void UninstallDynamicModes() {
  // The windows are going: the mode ends without touching them.
  DynamicModes().SetHost(nullptr);
  DynamicModes().Stop(false);
  LifecycleHooks().stopDynamicTimer = nullptr;
  LifecycleHooks().startDynamicTimer = nullptr;
  SetDynamicStepRun(nullptr);
  if (g_analysisTimer) g_analysisTimer->stop();
  g_analysisEdits = {};
  g_values.clear();
  g_frame = nullptr;
}

}  // namespace orvx
