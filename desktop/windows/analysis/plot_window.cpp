// The run context comes first: its records use a name the Qt headers
// define as a macro.
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/thread.h"
// clang-format on
#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/analysis/plot_window.h"

#include "desktop/windows/analysis/analysis_print_layout_dlg.h"
#include "desktop/windows/analysis/animate_options_dlg.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/tools/optimize_command.h"
#include "desktop/windows/documents/picture_export.h"
#include "desktop/windows/analysis/print_layout.h"
#include "desktop/windows/analysis/probe_windows.h"
// clang-format on

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <iterator>
#include <new>

#include "circuit/cir_thread.h"
#include "circuit/file/analysis_settings.h"
#include "core/errors/result_codes.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/analysis/stepping/monte_carlo_options.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_flags.h"
#include "engine/fourier/fft_setup.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/window_management.h"
#include "plots/distortion/distortion_output_doc.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/op_methods_dialog.h"
#include "plots/numeric_output/numeric_output_file.h"
#include "plots/numeric_output/printed_curves.h"
#include "plots/performance/performance_doc.h"
#include "plots/plot2d/data_point_labels.h"
#include "plots/plot2d/thin_plot_data.h"
#include "desktop/plot_view/panel_splitter_wnd.h"
#include "desktop/plot_view/plot_object_defaults.h"
#include "desktop/plot_view/plot_sheet.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/waveform_labels.h"
#include "plots/waveforms/wav_writer.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/graphic_defaults_dlg.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/bars/tool_bar_rules.h"
#include "shell/documents/document_factory.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/default_records.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/menu_builders.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/fft_window.h"
#include "desktop/windows/analysis/graph3d_window.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/analysis/mc_histogram_window.h"
#include "desktop/windows/analysis/op_methods_dlg.h"
#include "desktop/windows/analysis/performance_window.h"
#include "desktop/windows/documents/picture_paste.h"
#include "desktop/windows/analysis/plot_pane_tabs.h"
#include "desktop/windows/analysis/plot_sheet_defaults.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/analysis/watch_window.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {
namespace {

// How often a close that waits for a run's end is asked again.
constexpr int kCloseRetryMs = 50;

AnalysisMenuState g_menus;
DesktopNumericOutputHost g_numericOutput;
// The windows a finished run refreshes: the plot's automatic axes take the
// run's whole extent (the live rescales during the run may have missed the
// end of it).
void RepaintPlot(CG2DDoc& doc);
class DesktopResultWindows : public ResultWindowsHost {
 public:
  void Rescale(CG2DDoc& doc, int flag) override { doc.RescaleAll(0, flag); }
  void RedrawAllCurves(CG2DDoc& doc) override { RepaintPlot(doc); }
};
DesktopResultWindows g_results;
RunLifecycleHooks g_previous;

bool g_installed = false;

CPlotHostView* PlotViewOf(const CG2DDoc& doc) { return dynamic_cast<CPlotHostView*>(doc.view); }

CMDIFrame* FrameOfView(CMDIView* view) { return view ? view->frame : nullptr; }

// What the main frame's window commands know of the current analysis in
// the desktop: its plot window and the window of the document it runs on.
class DesktopAnalysisWindows : public FrameAnalysisWindows {
 public:
  bool PlotDocumentCurrent() override { return Plot() != nullptr; }
  bool AnalysisShown() override {
    CG2DDoc* plot = Plot();
    return plot && CurrentAnalysis().circuitDocument && CurrentAnalysis().dynamicMode < 0 &&
           PlotViewOf(*plot);
  }
  bool ProbeMode() override {
    CG2DDoc* plot = Plot();
    return plot && plot->probeMode != 0;
  }
  CG2DDoc* CurrentPlotDocument() override { return Plot(); }
  QMdiSubWindow* AnalysedWindow() override {
    CCTDoc* circuit = Plot() ? CurrentAnalysis().circuitDocument : nullptr;
    return circuit ? FrameOfView(circuit->view) : nullptr;
  }
  QMdiSubWindow* PlotWindow() override {
    CG2DDoc* plot = Plot();
    return plot ? FrameOfView(PlotViewOf(*plot)) : nullptr;
  }
  bool RunPlotCommand(int id) override { return RunPlotWindowCommand(id); }
  CPlotViewWnd* CurrentPlotWindow() override {
    CPlotHostView* view = CurrentPlotView();
    return view ? view->Window() : nullptr;
  }
  QMdiSubWindow* CreateWatchWindow() override { return orvx::CreateWatchWindow(); }
  bool RestoreWatchPlacement(QMdiSubWindow* watch) override {
    CG2DDoc* plot = Plot();
    WatchSettings* settings = CurrentWatchSettings();
    if (!plot || !settings || !watch) return false;
    const WindowPlacement& place = plot->probeMode ? settings->placementProbe : settings->placement;
    if (place.length != kWindowPlacementLength) return false;
    watch->showNormal();
    watch->setGeometry(place.left, place.top, place.right - place.left, place.bottom - place.top);
    return true;
  }
  // The FFT windows (list 1) of the transient plot; the performance and
  // distortion plots (lists 2 to 4) of the analysis shown.
  int WindowsInList(int list) override {
    if (list == kFFTList) return static_cast<int>(FFTWindowsOf(Circuit()).size());
    if (PerformanceList(list)) return static_cast<int>(PerformanceWindowsOf(Circuit(), Type()).size());
    if (list == kMonteCarloList) return static_cast<int>(MonteCarloWindowsOf(Circuit(), Type()).size());
    if (list == kGraph3DList) return static_cast<int>(Graph3DWindowsOf(Circuit(), Type()).size());
    return 0;
  }
  void ShowListWindow(int list, int n) override {
    if (list == kFFTList) ShowFFTWindow(Circuit(), n);
    if (PerformanceList(list)) ShowPerformanceWindow(Circuit(), Type(), n);
    if (list == kMonteCarloList) ShowMonteCarloWindow(Circuit(), Type(), n);
    if (list == kGraph3DList) ShowGraph3DWindow(Circuit(), Type(), n);
  }
  void OpenWindowList(int list) override {
    if (list == kFFTList) OpenFFTWindowList(Circuit(), MainFrame());
    if (PerformanceList(list)) OpenPerformanceWindowList(Circuit(), Type(), MainFrame());
    if (list == kMonteCarloList) OpenMonteCarloWindowList(Circuit(), Type(), MainFrame());
    if (list == kGraph3DList) OpenGraph3DWindowList(Circuit(), Type(), MainFrame());
  }
  bool HandlesAddCommand(int list) override {
    return list == kFFTList || PerformanceList(list) || list == kMonteCarloList || list == kGraph3DList;
  }
  bool AddListWindowEnabled(int list) override {
    if (list == kFFTList) return NewFFTWindowEnabled(Plot());
    if (list == kMonteCarloList) return NewMonteCarloHistogramEnabled(Plot());
    if (list == kGraph3DList) return NewGraph3DPlotEnabled(Plot());
    return PerformanceList(list) && NewPerformancePlotEnabled(Plot(), list);
  }
  void AddListWindow(int list) override {
    if (list == kFFTList && Plot()) OnNewFFTWindow(*Plot());
    if (PerformanceList(list) && Plot()) NewPerformancePlot(*Plot());
    if (list == kMonteCarloList && Plot()) NewMonteCarloHistogram(*Plot());
    if (list == kGraph3DList && Plot()) NewGraph3DPlot(*Plot());
  }

 private:
  static constexpr int kGraph3DList = 0;
  static constexpr int kFFTList = 1;
  static constexpr int kMonteCarloList = 5;
  static bool PerformanceList(int list) { return list >= 2 && list <= 4; }
  static int Type() { return Plot() ? Plot()->analysisKind : -1; }
  static CCTDoc* Circuit() {
    CG2DDoc* plot = Plot();
    return plot ? plot->ownerDoc : nullptr;
  }
  // The analysis plot document while analysis mode is on.
  static CG2DDoc* Plot() {
    const CurrentAnalysisState& current = CurrentAnalysis();
    return current.currentKind >= 0 ? current.plotDocument : nullptr;
  }
};
DesktopAnalysisWindows g_analysisWindows;

// The curves of a run in the window: those a batch run prints (with their
// digits and formats), and the plotted ones even when nothing is printed.
int SetupWindowCurves(CCTDoc& circuit, CAnalysisLimitsDoc& limits) {
  bool printed = !limits.measures.statements.empty();
  for (int r = 0; r < limits.PlotRowCount(); ++r) {
    const PlotRow& row = limits.rows[static_cast<std::size_t>(r)];
    if ((row.options & kRowNumericOutput) && !row.yExp.empty()) printed = true;
  }
  if (printed) return SetupBatchCurves(circuit, limits);
  CThread* zero = GetDocThread(&circuit);
  if (!zero) return 0;
  zero->runPlotDocument = &limits;
  return limits.SetupCurves(zero, true, 0, false);
}

// The run controls' host of the desktop: the window's document, the event
// loop pumped while a pause waits, the frame's close steps.
class DesktopPlotHost : public PlotFrameHost {
 public:
  explicit DesktopPlotHost(CPlotHostView* view = nullptr) : view_(view) {}
  CG2DDoc* Document() override {
    if (view_ && view_->PlotDocument()) return view_->PlotDocument();
    return PlotFrameHost::Document();
  }
  bool PumpEvents() override {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    return true;
  }
  void PostMainCommand(int id) override {
    if (CMainFrame* frame = MainFrame()) QTimer::singleShot(0, frame, [frame, id] { frame->OnCommand(id); });
  }
  // The curves come from the limits' rows as they stand now (the deck's
  // .PLOT and .PRINT rows, or what the limits were given), so the run
  // draws and writes what a batch run of the same text writes.
  // An edit or an Undo step may have left the circuit to be made again:
  // the run makes it before the curves are compiled against it.
  int RunAnalysis(CG2DDoc& doc, int type) override {
    // F2 or Run with the focus still in a limits cell: what was typed runs.
    if (CAnalysisLimitsDlg* open = OpenLimitsDialog(); open && &open->Document() == &doc) open->CommitTyping();
    bool curvesFailed = false;
    const int code = doc.RunAnalysis(type, [&] {
      if (auto* limits = dynamic_cast<CAnalysisLimitsDoc*>(&doc); limits && doc.ownerDoc)
        if (const int failed = SetupWindowCurves(*doc.ownerDoc, *limits)) {
          if (failed != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", failed);
          curvesFailed = true;
          return failed;
        }
      OpenSavedFFTWindows(doc);
      OpenSavedMonteCarloWindows(doc);
      OpenSavedGraph3DWindows(doc);
      OpenSavedPerformanceWindows(doc);
      ResetMonteCarloWindows(doc);
      return 0;
    });
    if (curvesFailed) return code;
    RefreshResultWindows(g_results, doc, code, 0, 1, 0);
    RefreshMonteCarloWindows(doc);
    RefreshGraph3DWindows(doc);
    // The finished run's numeric output takes the file's place at once, so
    // that it can be read while the window stays up.
    CloseDocumentOutput(doc);
    return code;
  }
  void RestoreCircuitMenus(CG2DDoc&) override {
    if (QMenuBar* bar = MainMenuBar()) {
      QtAnalysisMenuBar menus(bar);
      orvx::RestoreCircuitMenus(menus, g_menus, false);
    }
  }
  void ResetRunStateOnClose(CG2DDoc& doc) override { orvx::ResetRunStateOnClose(g_results, doc); }
  void DestroyFrame(CG2DDoc& doc) override {
    CPlotHostView* view = PlotViewOf(doc);
    if (!view) return;
    // The window that draws the document goes now; the frame at the next
    // pass of the event loop.
    view->DropDocument();
    if (doc.view == view) doc.view = nullptr;
    if (CMDIFrame* frame = FrameOfView(view)) {
      frame->hide();
      frame->deleteLater();
    }
  }
  void RefreshDocumentTabs() override { Services::Windows().RefreshDocumentTabs(0); }

 private:
  CPlotHostView* view_;
};

// The popups the analysis puts into the main menu bar.
MenuModel* AnalysisMenuModel(int id) {
  static MenuModel mainMenu, editMenu, viewMenu;
  static bool built = false;
  if (!built) {
    built = true;
    AppendMenuItem(mainMenu, 0, kCmdRunPlot, "&Run");
    AppendMenuItem(mainMenu, 0, kCmdPausePlotView, "&Pause");
    AppendMenuItem(mainMenu, 0, kCmdStopPlot, "&Stop\tEsc");
    AppendMenuItem(mainMenu, 0, kCmdResumeRun, "Res&ume");
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    AppendMenuItem(mainMenu, 0, kCmdNumericOutput, "&Numeric Output");
    // The main window's data-points reduction of the analysis shown.
    AppendMenuItem(mainMenu, 0, kCmdPlotEvery, "&Reduce Data Points...");
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    AppendMenuItem(mainMenu, 0, kCmdAddGraph3D, "Add &3D Plot");
    AppendMenuItem(mainMenu, 0, kCmdGraph3DList, "3D Plot &Windows...");
    AppendMenuItem(mainMenu, 0, kCmdAddFFTWindow, "Add &FFT Window");
    AppendMenuItem(mainMenu, 0, kCmdFFTWindowList, "FFT Wi&ndows...");
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    // Items 10 to 12: the set-up keeps the one of the analysis type.
    AppendMenuItem(mainMenu, 0, kCmdAddHarmonicPlot, "Add &Harmonic Distortion Plot");
    AppendMenuItem(mainMenu, 0, kCmdAddIntermodPlot, "Add &Intermodulation Distortion Plot");
    AppendMenuItem(mainMenu, 0, kCmdAddPerformancePlot, "Add &Performance Plot");
    AppendMenuItem(mainMenu, 0, kCmdPerformancePlots, "Performance Plot W&indows...");
    AppendMenuItem(mainMenu, 0, kCmdHarmonicPlots, "Harmonic Distortion Plot Win&dows...");
    AppendMenuItem(mainMenu, 0, kCmdIntermodPlots, "Intermodulation Distortion Plot Windo&ws...");
    AppendMenuItem(mainMenu, 0, kCmdMonteCarloAdd, "Add Monte Carlo &Histogram");
    AppendMenuItem(mainMenu, 0, kCmdMonteCarloList, "Monte Carlo Histogram Windo&ws...");
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    AppendMenuItem(mainMenu, 0, kCmdShowWatch, "&Watch");
    AppendMenuItem(mainMenu, 0, kCmdMeasurements, "&Measurements");
    AppendMenuItem(mainMenu, 0, kCmdBreakpoints, "&Breakpoints...");
    AppendMenuItem(mainMenu, 0, kCmdAnimate, "A&nimate...");
    // The solution the run left (its last point), edited for the next run.
    AppendMenuItem(mainMenu, 0, kCmdStateVariablesEditor, "State &Variables...");
    AppendMenuItem(mainMenu, 0, kCmdSliderAdd, "Add S&lider");
    AppendMenuItem(mainMenu, 0, kCmdSliderWindows, "Slider Window&s...");
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    AppendMenuItem(mainMenu, 0, kCmdOptimize, "&Optimize...");
    AppendMenuItem(mainMenu, 0, kCmdLabelWaveform, "&Label Waveform...");
    AppendMenuItem(mainMenu, 0, kCmdLabelDataPoints, "Label &Data Points...");
    // The analysis's own settings: the circuit's Analysis menu that holds
    // them is off the bar while the analysis is up.
    mainMenu.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
    AppendMenuItem(mainMenu, 0, kCmdOpenLimits, "&Limits...");
    AppendMenuItem(mainMenu, 0, kCmdSteppingDialog, "&Stepping...");
    AppendMenuItem(mainMenu, 0, kCmdMonteCarloOptions, "&Monte Carlo Options...");
    AppendMenuItem(editMenu, 0, kCmdAddEnvelope, "Add &Envelope");
    AppendMenuItem(editMenu, 0, kCmdClearAccumulated, "&Clear Accumulated Plots");
    AppendMenuItem(viewMenu, 0, kCmdCurveLabels, "Curve &Labels");
  }
  switch (id) {
    case kMenuAnalysisMain:
      return &mainMenu;
    case kMenuAnalysisEdit:
      return &editMenu;
    case kMenuAnalysisView:
      return &viewMenu;
    default:
      return ProbeMenuModel(id);
  }
}

QMenu* MenuOf(const MenuPopupHandle& handle) { return static_cast<QMenu*>(handle.get()); }
// The bar's popups stay owned by the bar: a handle only names one.
MenuPopupHandle HandleOf(QMenu* menu) {
  return MenuPopupHandle(menu, [](void*) {});
}

// ---- the run lifecycle's window steps

// A new plot document takes the user's 2D plot defaults: the plot
// background, the frame and grid pen, the zero line, the axis options and
// the display switches (without them the plots were drawn on black with
// the curves nudged to white). One Y scale per plot stays the document's own choice: the scale
// owners of a run do not yet keep one scale in every plot with it.
void ApplyUserPlotDefaults(CG2DDoc& doc) {
  // Performance plots and FFT windows have defaults of their own.
  if (doc.kind == kKindPerformance || doc.kind == kKindFFT) {
    ApplyResultWindowDefaults(doc);
    return;
  }
  const PlotFormat& defaults = Defaults().g2d.format;
  PlotStyle& style = doc.plotStyle;
  style.backgroundColour = defaults.graphBackground.colour;
  style.frameColour = defaults.grid.color;
  style.frameWidth = defaults.grid.weight;
  style.zeroLine = {defaults.baseline.color, defaults.baseline.weight, defaults.baseline.pattern};
  const FormatSpec* formats[3] = {&defaults.tagX, &defaults.tagY, &defaults.formula};
  for (int i = 0; i < 3; ++i)
    if (formats[i]->text[0]) style.numberFormats[i] = *formats[i];
  AxesFromScaling(defaults.scaling, doc.axisOptions);
  doc.displayOptions = NewPlotDisplayOptions(doc.analysisKind);
  ApplyPlotWindowDefaults(doc, NewPlotWindowColours());
}

bool MakePlotFrame(CG2DDoc& doc, int type) {
  // An analysis set up on a schematic has used its settings: the file keeps
  // them (its limits as typed) from now on, and the result windows made
  // from its runs with them.
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(doc.ownerDoc);
      run && !doc.probeMode && doc.analysisKind >= 0 && doc.analysisKind <= kAnalysisStability)
    if (AnalysisSettings* settings = run->Schematic().EnsureAnalysis(doc.analysisKind)) settings->settingsPresent = 1;
  if (PlotViewOf(doc)) return true;
  char buffer[256];
  const std::string title = LoadResString(buffer, sizeof buffer, kStringAnalysisName + type);
  CMDIView* view = Services::Windows().CreateFrameWindow(&doc, title.c_str());
  auto* host = dynamic_cast<CPlotHostView*>(view);
  if (host) host->RestorePanels();
  return host != nullptr;
}

void ArrangeWindows(CG2DDoc& doc, int type) {
  if (QMenuBar* bar = MainMenuBar()) {
    QtAnalysisMenuBar menus(bar);
    InstallAnalysisMenus(menus, g_menus, type, doc.probeMode != 0, false);
  }
  if (CPlotHostView* view = PlotViewOf(doc)) {
    if (CMDIFrame* frame = FrameOfView(view)) {
      // A probe's clicks go to the schematic: the circuit and the plot
      // share the area side by side.
      CMDIFrame* circuit = doc.probeMode && doc.ownerDoc ? FrameOfView(doc.ownerDoc->view) : nullptr;
      if (circuit && MainFrame()) {
        circuit->showNormal();
        frame->showNormal();
        MainFrame()->TileAnalysisWindows();
      } else {
        frame->showMaximized();
        if (QMdiArea* mdi = frame->mdiArea()) mdi->setActiveSubWindow(frame);
      }
    }
    view->setFocus();
  }
  // A watch window that was open when this analysis's plot window last
  // closed opens again.
  ReopenWatchWindow(doc);
}

void RestoreCircuitWindow(CCTDoc& circuit, CG2DDoc& plot) {
  CloseWatchWindowWithPlot(plot);
  // The limits of the analysis that ended go with its plot: left up, they
  // would keep the keys and stand in for the next analysis's own.
  CloseAnalysisLimitsDlg();
  if (QMenuBar* bar = MainMenuBar()) {
    QtAnalysisMenuBar menus(bar);
    RestoreCircuitMenus(menus, g_menus, false);
  }
  // A plot that filled the area leaves the circuit filling it again: the
  // maximised plot put the circuit back to its own small normal size.
  bool plotFilled = false;
  if (CMDIFrame* frame = FrameOfView(PlotViewOf(plot))) {
    plotFilled = frame->isMaximized();
    frame->hide();
  }
  CMDIView* shown = circuit.view;
  if (CMDIFrame* frame = FrameOfView(shown)) {
    if (frame->isHidden() || (plotFilled && !frame->isMinimized())) frame->showMaximized();
    if (QMdiArea* mdi = frame->mdiArea()) mdi->setActiveSubWindow(frame);
    shown->setFocus();
  }
}

void ClosePlotFrame(CG2DDoc& plot) {
  if (CMDIFrame* frame = FrameOfView(PlotViewOf(plot))) frame->close();
}

// The plot windows of the document draw themselves whole at their next
// paint, run labels included (a paint during a run otherwise only adds the
// new segments to its picture). Asked off the window thread, at the event
// loop's turn; a document gone by then has no window left to find.
void RedrawRunLabels(CG2DDoc& doc) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  const CAPDoc* target = &doc;
  const auto redraw = [target] {
    for (CPlotViewWnd* window : PlotViewWindows())
      if (window->view.doc == target && window->viewKind != kKindThumbnail) window->RedrawWhole();
  };
  if (QThread::currentThread() != app->thread())
    QMetaObject::invokeMethod(app, redraw, Qt::QueuedConnection);
  else
    redraw();
}

void RepaintPlot(CG2DDoc& doc) {
  CPlotHostView* view = PlotViewOf(doc);
  if (!view) return;
  // Every panel shows the run, not only the active one.
  if (CPlotSplitterWnd* splitter = view->Splitter())
    for (CPlotViewWnd* pane : splitter->PaneWindows()) pane->update();
  else if (view->Window())
    view->Window()->update();
}

// The performance plot of a distortion run, set up for its analysis type
// (its own result does not matter: the plot shows what rows it has).
CANDoc* MakeDistortionPlot(CG2DDoc& plot) {
  // The plots the circuit's file keeps come back instead of a new one.
  if (CPMDoc* saved = OpenSavedPerformanceWindows(plot)) return saved;
  auto* document = dynamic_cast<CPMDoc*>(CreateAnalysisChildDocument(&plot, kKindPerformance, nullptr));
  if (!document) return nullptr;
  document->SetUp();
  if (document->view) document->view->ShowAndLayoutFrame(1, 1);
  return document;
}

}  // namespace

// ---- the view and its frame

namespace {

// Where the circuit keeps the panel grid of its analysis window (null:
// nowhere, the document has no circuit).
PaneState* KeptPanes(CG2DDoc* plot) {
  // A schematic's run keeps it in the schematic (a deck has nowhere).
  auto* run = plot ? dynamic_cast<CSchematicRunDoc*>(plot->ownerDoc) : nullptr;
  CCirDoc* circuit = run ? &run->Schematic() : nullptr;
  AnalysisSettings* settings = circuit ? circuit->EnsureAnalysis(plot->analysisKind) : nullptr;
  return settings ? &settings->pane : nullptr;
}

}  // namespace

CPlotHostView::CPlotHostView(CG2DDoc* document, QWidget* parent)
    : CMDIView(document, parent), plot_(document) {
  kind = kKindPlot2D;
  window_ = MakeWindow(this, nullptr);
  setFocusProxy(window_);
  // The frame's client is the panel grid, one panel to begin with.
  EnsurePanels();
  InstallCommands();
}

CPlotViewWnd* CPlotHostView::MakeWindow(QWidget* parent, CPlotViewWnd* from) {
  auto* window = new CPlotViewWnd(plot_, parent);
  window->numericOutput = &g_numericOutput;
  window->resultWindows = &g_results;
  window->runInProgress = [] { return RunFlags().runActive.load() != 0; };
  window->runPaused = [] { return RunFlags().runPaused.load() != 0; };
  window->stringText = [](int id) {
    char buffer[256];
    return std::string(LoadResString(buffer, sizeof buffer, id));
  };
  window->runGridCommand = [this, window](int id) { return RunGridCommand(window, id); };
  window->gridCommandUpdate = [this, window](int id) { return GridCommandUpdate(window, id); };
  // The curve menu's FFT windows: those transforming the curve are shown.
  window->fillMenuInput = [this](CurveMenuInput& in) {
    if (!plot_ || in.curve < 0 || in.curve >= plot_->recordCount) return;
    const std::string& curve = plot_->plotRecords[in.curve].expressionText[1];
    for (CFFTDoc* fft : FFTWindowsOf(plot_->ownerDoc)) {
      bool matches = false;
      for (const PerformanceRow& row : fft->rows)
        if (str_equal_nocase(row.fft.waveform.c_str(), curve.c_str())) matches = true;
      in.fft.push_back({fft->WindowTitle(), matches});
    }
  };
  window->otherCommand = [](int id) {
    CMainFrame* frame = MainFrame();
    return frame && frame->OnCommand(id);
  };
  window->openProperties = [this] { OnProperties(); };
  // A new panel shows the page of the one it was split from.
  if (from) window->view.page = from->view.page;
  return window;
}

CPlotViewWnd* CPlotHostView::Window() const { return splitter_ ? splitter_->ActivePaneWindow() : window_; }

bool UpdateAnalysisGraphicDefaults(CmdUIState& cmd) {
  if (cmd.id != kCmdGraphicProperties) return false;
  cmd.enabled = true;
  return true;
}

bool RunAnalysisGraphicDefaults(CMDIView& view, int id) {
  if (id != kCmdGraphicProperties) return false;
  auto* analysis = dynamic_cast<CANDoc*>(view.Document());
  CCTDoc* owner = analysis ? analysis->ownerDoc : nullptr;
  if (auto* run = dynamic_cast<CSchematicRunDoc*>(owner))
    EditCircuitGraphicDefaults(run->Schematic(), &view);
  else if (auto* text = dynamic_cast<CTxtDoc*>(owner))
    EditTextGraphicDefaults(*text, &view);
  return true;
}

void RegisterAnalysisWindowCommands(CMDIView& view, bool graphicDefaults) {
  view.Commands().On(
      {kCmdPrint, kCmdPrintWindow, kCmdPrintPreview},
      [&view](int id) { RunAnalysisWindowPrintCommand(view, id); }, [](int) { return !PrintJobRunning(); });
  if (graphicDefaults)
    view.Commands().On(kCmdGraphicProperties,
                       [&view] { RunAnalysisGraphicDefaults(view, kCmdGraphicProperties); });
}

void InstallPlotObjectDefaults() {
  SetPlotObjectDefaultsSource([](const CCTDoc* owner, PlotObjectDefaults* d) {
    if (const auto* run = dynamic_cast<const CSchematicRunDoc*>(owner)) {
      const CircuitFileSettings& f = run->Schematic().fileSettings;
      *d = {f.defaultObjectPen, f.applyBorderToText, f.applyFillToText};
      return true;
    }
    if (const auto* text = dynamic_cast<const CTxtDoc*>(owner)) {
      *d = {text->objectPen, text->applyBorderToText, text->applyFillToText};
      return true;
    }
    return false;
  });
  SetPlotObjectStyleSink([](CCTDoc* owner, const GraphicStyle& pen) {
    if (auto* run = dynamic_cast<CSchematicRunDoc*>(owner))
      run->Schematic().fileSettings.defaultObjectPen = pen;
    else if (auto* text = dynamic_cast<CTxtDoc*>(owner))
      text->objectPen = pen;
  });
}

void CPlotHostView::InstallCommands() {
  CommandHandlers& c = Commands();
  c.On(kCmdGraphicProperties, [this] { RunAnalysisGraphicDefaults(*this, kCmdGraphicProperties); });
  c.On(kCmdPrintPreview, {.run =
                              [] {
                                if (!PrintJobRunning()) RunAnalysisPrintLayout();
                              },
                          .enabled = [this] { return plot_ && !PrintJobRunning(); }});
  // The edit commands act on the active panel's objects (Copy, Cut, Paste
  // and Paste Image below), while the plot has curves and no run goes on.
  const auto shared = [this](int id) { return [this, id] { OnViewCommand(id); }; };
  c.On(kCmdPasteImage, {.run = shared(kCmdPasteImage),
                        .enabled = [this] { return ObjectsEditable() && ClipboardPictureFormats().Any(); }});
  for (const int id : {kCmdCopy, kCmdCut})
    c.On(id, {.run = shared(id),
              .enabled = [this] { return ObjectsEditable() && plot_->CountSelected(4, nullptr) != 0; }});
  // The object clipboard of the plot windows, onto a plot with curves.
  c.On(kCmdPaste, {.run = shared(kCmdPaste),
                   .enabled = [this] { return ObjectsEditable() && PlotObjectClipboard().head != nullptr; }});
  // Paste from Clipboard List goes to the plot pane that has the focus.
  const auto pasteObjects = [this] {
    CmdUIState state;
    state.id = kCmdPasteFromList;
    if (Window()) Window()->UpdateAnalysisCommand(state);
    return state;
  };
  c.On(kCmdPasteFromList, {.run =
                               [this, pasteObjects] {
                                 if (pasteObjects().enabled) Window()->OnAnalysisCommand(kCmdPasteFromList);
                               },
                           .enabled = [pasteObjects] { return pasteObjects().enabled; },
                           .checked = [pasteObjects] { return pasteObjects().checked; }});
  c.On(kCmdProperty, {.run = shared(kCmdProperty), .enabled = [this] {
                        return plot_ && RunFlags().runActive.load() == 0 && RunFlags().runPaused.load() == 0;
                      }});
}

bool CPlotHostView::OnCommand(int id) {
  // The analysis tools (scale, cursor, the tags and dimensions) are the
  // active panel's own; their states are the shared view rules'.
  if (IsAnalysisViewTool(id)) return Window() && Window()->OnCommand(id);
  return CMDIView::OnCommand(id);
}

std::vector<CPlotViewWnd*> CPlotHostView::PanelWindows() const {
  std::vector<CPlotViewWnd*> panes;
  if (splitter_) panes = splitter_->PaneWindows();
  if (panes.empty() && window_) panes.push_back(window_);
  return panes;
}

void CPlotHostView::PasteImage() {
  CPlotViewWnd* window = Window();
  if (!plot_ || !window) return;
  std::string temp, source, name;
  const int row = PasteImageFromClipboard(&temp, &source, &name);
  if (row < 0) return;
  plot_->SaveUndo((std::string("Paste Image ") + DrawnObjectName(kObjectPicture)).c_str());
  window->PlacePastedImage(row);
}

void CPlotHostView::Copy() {
  CPlotViewWnd* window = Window();
  if (!plot_ || !window) return;
  window->Copy();
  CopyPlotPictureFilesToClipboard(*plot_);
}

void CPlotHostView::Cut(int refresh) {
  CPlotViewWnd* window = Window();
  if (!plot_ || !window) return;
  // The files go before the objects they belong to.
  CopyPlotPictureFilesToClipboard(*plot_);
  window->Cut(refresh);
}

bool CPlotHostView::ObjectsEditable() {
  return plot_ && Window() && plot_->recordCount > 0 && RunFlags().runActive.load() == 0;
}

void CPlotHostView::Paste() {
  if (ObjectsEditable() && PlotObjectClipboard().head) Window()->Paste();
}

void CPlotHostView::Clear() {
  CPlotViewWnd* window = Window();
  if (!plot_ || !window || RunFlags().runActive.load() != 0 || plot_->CountSelected(4, nullptr) == 0) return;
  window->Clear();
}

void CPlotHostView::Print() { PrintAnalysisWindows(nullptr); }

void CPlotHostView::PrintWindow() { PrintAnalysisWindows(this); }

bool CPlotHostView::EnsurePanels() {
  if (splitter_) return true;
  if (!plot_ || !window_) return false;
  // Every pane has its page tab bar below it.
  splitter_ = new CPlotSplitterWnd(
      plot_, [this](QWidget* parent, CPlotViewWnd* from) { return MakeWindow(parent, from); }, this,
      MakePlotPaneTabBar);
  splitter_->setGeometry(rect());
  splitter_->setPrompt = [](int id) {
    if (CMainFrame* frame = MainFrame(); frame && frame->Status()) frame->Status()->SetPrompt(id);
  };
  splitter_->runBusy = [] { return RunFlags().runActive.load() != 0 && RunFlags().runPaused.load() == 0; };
  CPlotViewWnd* first = window_;
  window_ = nullptr;
  if (!splitter_->Create(first)) {
    delete splitter_;
    splitter_ = nullptr;
    window_ = first;
    window_->setParent(this);
    window_->setGeometry(rect());
    window_->show();
    return false;
  }
  setFocusProxy(splitter_->ActivePaneWindow());
  splitter_->show();
  return true;
}

void CPlotHostView::OnProperties() { OpenPropertiesAt(-1); }

void CPlotHostView::OpenPropertiesAt(int startPage) {
  const bool running = RunFlags().runActive.load() != 0 || RunFlags().runPaused.load() != 0;
  OpenPlotPropertySheet(
      this, plot_, kind, running,
      [this] {
        if (splitter_)
          for (CPlotViewWnd* pane : splitter_->PaneWindows()) pane->update();
        if (window_) window_->update();
      },
      startPage);
  if (CPlotViewWnd* window = Window()) window->setFocus();
}

bool CPlotHostView::RunGridCommand(CPlotViewWnd* pane, int id) {
  if (!splitter_) return false;
  const bool changed = splitter_->Grid().RunCommand(id, pane);
  splitter_->update();
  return changed;
}

CommandUpdate CPlotHostView::GridCommandUpdate(CPlotViewWnd* pane, int id) const {
  return {splitter_ && splitter_->Grid().CommandEnabled(id, pane), false};
}

void CPlotHostView::SavePanels() {
  if (!splitter_) return;
  PaneState* kept = KeptPanes(plot_);
  if (kept) splitter_->Grid().SaveLayout(*kept);
}

void CPlotHostView::RestorePanels() {
  const PaneState* kept = KeptPanes(plot_);
  if (!kept || (kept->splitterRow[1] == 0 && kept->splitterCol[1] == 0)) return;
  if (EnsurePanels()) splitter_->Grid().RestoreLayout(*kept);
}

CPlotHostView::~CPlotHostView() {
  DropDocument();
  OnDestroy();
}

void CPlotHostView::DropDocument() {
  if (splitter_) {
    SavePanels();
    delete splitter_;
    splitter_ = nullptr;
  }
  delete window_;
  window_ = nullptr;
  if (plot_ && plot_->view == this) plot_->view = nullptr;
  plot_ = nullptr;
  SetDocument(nullptr);
}

void CPlotHostView::resizeEvent(QResizeEvent* event) {
  CMDIView::resizeEvent(event);
  if (splitter_) splitter_->setGeometry(rect());
  if (window_) window_->setGeometry(rect());
}

void CPlotHostView::focusInEvent(QFocusEvent* event) {
  CMDIView::focusInEvent(event);
  if (CPlotViewWnd* window = Window()) window->setFocus();
}

void CPlotFrame::closeEvent(QCloseEvent* event) {
  if (!MayClose()) {
    event->ignore();
    return;
  }
  auto* host = dynamic_cast<CPlotHostView*>(view);
  if (!host || !host->PlotDocument()) {
    CMDIFrame::closeEvent(event);
    return;
  }
  // The circuit keeps the panel grid for the window's next opening.
  host->SavePanels();
  DesktopPlotHost plotHost(host);
  const FrameCloseResult result = CloseG2DFrame(plotHost);
  if (result != kFrameClosed) {
    // The run stops (or its pause ends) first; the close comes back then.
    event->ignore();
    QPointer<CPlotFrame> self(this);
    QTimer::singleShot(kCloseRetryMs, this, [self] {
      if (self) self->close();
    });
    return;
  }
  // The frame was hidden and handed to the event loop for deletion.
  event->ignore();
}

// ---- the menu bar

int QtAnalysisMenuBar::Count() const { return bar_ ? static_cast<int>(bar_->actions().size()) : 0; }

std::string QtAnalysisMenuBar::TextAt(int position) const {
  if (position < 0 || position >= Count()) return {};
  return bar_->actions()[position]->text().toStdString();
}

MenuPopupHandle QtAnalysisMenuBar::PopupAt(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  QMenu* menu = bar_->actions()[position]->menu();
  return menu ? HandleOf(menu) : nullptr;
}

MenuPopupHandle QtAnalysisMenuBar::RemoveAt(int position) {
  if (position < 0 || position >= Count()) return nullptr;
  QAction* action = bar_->actions()[position];
  MenuPopupHandle popup = action->menu() ? HandleOf(action->menu()) : nullptr;
  bar_->removeAction(action);
  return popup;
}

void QtAnalysisMenuBar::InsertAt(int position, MenuPopupHandle popup, const std::string& text) {
  QMenu* menu = MenuOf(popup);
  if (!bar_ || !menu) return;
  menu->setTitle(QString::fromStdString(text));
  const QList<QAction*> actions = bar_->actions();
  QAction* before = position >= 0 && position < actions.size() ? actions[position] : nullptr;
  bar_->insertMenu(before, menu);
}

MenuPopupHandle QtAnalysisMenuBar::LoadMenu(int id) {
  MenuModel* model = AnalysisMenuModel(id);
  CMainFrame* frame = MainFrame();
  if (!bar_ || !model || !frame) return nullptr;
  auto* menu = new QMenu(bar_);
  // Built on opening, so each item's enabling is that of the moment; the
  // window commands of other analysis types are left out.
  const auto render = [menu, model, frame] {
    MenuModel shown;
    const int type = CurrentAnalysis().currentKind;
    for (const MenuItem& item : model->items) {
      if ((item.flags & kMenuSeparator) || AnalysisAllowsCommand(item.id, type)) shown.items.push_back(item);
      // The sliders of the current list follow their commands.
      if (item.id == kCmdSliderWindows) {
        for (const auto& [id, text] : SliderPopDownItems()) {
          if (id == 0)
            shown.items.push_back(MenuItem{"", 0, nullptr, kMenuSeparator});
          else if (id >= kCmdSliderFirst)
            AppendMenuItem(shown, 0, id, text);
        }
      }
    }
    RenderMenu(menu, shown, *frame);
  };
  QObject::connect(menu, &QMenu::aboutToShow, menu, render);
  // The first build has the model's positions, which the set-up's removal
  // of the other types' items counts on.
  RenderMenu(menu, *model, *frame);
  return HandleOf(menu);
}

void QtAnalysisMenuBar::RemoveItemAt(const MenuPopupHandle& popup, int position) {
  QMenu* menu = MenuOf(popup);
  if (!menu || position < 0 || position >= menu->actions().size()) return;
  menu->removeAction(menu->actions()[position]);
}

std::string QtAnalysisMenuBar::StringText(int id) const {
  char buffer[256];
  return LoadResString(buffer, sizeof buffer, id);
}

// ---- the numeric output window

CDoc* DesktopNumericOutputHost::FindTextDocument(const std::string& path) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (dynamic_cast<CTxtDoc*>(doc) && doc->pathName == path) return doc;
  return nullptr;
}

void DesktopNumericOutputHost::Activate(CDoc& text) {
  // A window left open from an earlier run shows the file as this run
  // wrote it, unless the user has edited it.
  auto* view = dynamic_cast<CTxtView*>(text.view);
  auto* doc = dynamic_cast<CTxtDoc*>(&text);
  if (view && doc && !doc->modified)
    if (TextPageEditor* editor = view->CurrentEditor()) {
      std::ifstream in(text.pathName, std::ios::binary);
      if (in) {
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        editor->SetText(bytes);
        view->update();
      }
    }
  if (text.view) Services::Windows().ActivateFrame(text.view);
}

CDoc* DesktopNumericOutputHost::OpenTextWindow(const std::string& path) {
  int code = 0;
  return OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
}

bool DesktopNumericOutputHost::ReloadText(CDoc&) { return true; }  // read as it opened

void DesktopNumericOutputHost::CloseDocument(CDoc& text) {
  if (CMDIFrame* frame = FrameOfView(text.view)) frame->close();
}

bool DesktopNumericOutputHost::TopFrameMaximised() {
  QMdiArea* mdi = ViewHost().MdiClient();
  QMdiSubWindow* top = mdi ? mdi->activeSubWindow() : nullptr;
  return top && top->isMaximized();
}

void DesktopNumericOutputHost::MaximiseFrame(CDoc& text) {
  if (CMDIFrame* frame = FrameOfView(text.view)) frame->showMaximized();
}

// ---- the commands and closes of the main frame

CPlotHostView* CurrentPlotView() {
  if (auto* active = dynamic_cast<CPlotHostView*>(GetActiveView()); active && active->Window()) return active;
  CG2DDoc* plot = CurrentAnalysis().plotDocument;
  CPlotHostView* view = plot && CurrentAnalysis().currentKind >= 0 ? PlotViewOf(*plot) : nullptr;
  return view && view->Window() ? view : nullptr;
}

bool RunPlotWindowCommand(int id) {
  CPlotHostView* view = CurrentPlotView();
  if (!view) return false;
  CPlotViewWnd* window = view->Window();
  // The pause wait pumps the event loop through this host.
  DesktopPlotHost host(view);
  window->runHost = &host;
  const bool handled = window->OnCommand(id);
  // The window may have gone while the run pumped the events.
  if (CPlotHostView* still = CurrentPlotView(); still == view && view->Window())
    view->Window()->runHost = nullptr;
  return handled;
}

bool DeferCloseWhileRunning(QWidget* frame, const CDoc* document) {
  GlobalRunFlags& flags = RunFlags();
  if (!document || (!flags.runActive.load() && !flags.runPaused.load())) return false;
  if (CurrentAnalysis().circuitDocument != document) return false;
  DesktopPlotHost host;
  OnStopPlot(host);
  QPointer<QWidget> self(frame);
  QTimer::singleShot(kCloseRetryMs, frame, [self] {
    if (self) self->close();
  });
  return true;
}

void EndAnalysisOfClosingWindow(const CDoc* document) {
  const CurrentAnalysisState& current = CurrentAnalysis();
  if (!document || current.circuitDocument != document || !current.plotDocument) return;
  if (CMDIFrame* frame = FrameOfView(PlotViewOf(*current.plotDocument))) frame->close();
}

bool AnalysisToExit() {
  const CurrentAnalysisState& current = CurrentAnalysis();
  return current.currentKind >= 0 && current.plotDocument && FrameOfView(PlotViewOf(*current.plotDocument));
}

bool ExitCurrentAnalysis() {
  if (!AnalysisToExit()) return false;
  FrameOfView(PlotViewOf(*CurrentAnalysis().plotDocument))->close();
  return true;
}

// The context whose document keeps the method lists of the top circuit or
// text window: a schematic's are its run document's, a deck's its own.
CThread* TopListContext() {
  if (auto* host = dynamic_cast<CCirHostView*>(GetTopDocView())) {
    CSchematicRunDoc* run =
        host->CircuitDocument() ? ExistingSchematicRunDocument(*host->CircuitDocument()) : nullptr;
    return run ? GetDocThread(run) : nullptr;
  }
  return GetTopDocThread();
}

// The main window's modes the runs' method lists follow: the analysis the
// frame shows, else the context's own.
OPMethodModes DesktopOPMethodModes(const CThread& context) {
  OPMethodModes modes;
  const CurrentAnalysisState& current = CurrentAnalysis();
  modes.dynamicMode = current.dynamicMode == 6 || current.dynamicMode == 7;
  modes.dynamicKind = modes.dynamicMode ? current.dynamicMode : -1;
  modes.mainKind = current.currentKind >= 0 ? current.currentKind : context.analysisKind;
  return modes;
}

// Command 3371 in the desktop: the lists of the top circuit, the analysis
// the frame shows, the dialog over the main window.
class DesktopOPMethodsHost : public IOPMethodsCommandHost {
 public:
  CThread* TopDocThread() override { return TopListContext(); }
  bool DynamicMode() override { return CurrentAnalysis().dynamicMode >= 0; }
  bool DynamicRunShown() override {
    CG2DDoc* plot = CurrentPlotDocument();
    return plot && CurrentAnalysis().circuitDocument && PlotViewOf(*plot);
  }
  bool ActiveDocIsCircuit() override { return dynamic_cast<CCirDoc*>(GetActiveDoc()) != nullptr; }
  bool RunInProgress() override { return ViewHost().RunInProgress(); }
  bool RunPaused() override { return ViewHost().RunPaused(); }
  CG2DDoc* CurrentPlotDocument() override { return g_analysisWindows.CurrentPlotDocument(); }
  int MainAnalysisKind() override { return CurrentAnalysis().currentKind; }
  // The live analyses re-solve after the dialog (OnCircuitEdited); the
  // desktop keeps no change bracket around their circuit.
  CThread* BeginCircuitChange() override { return TopListContext(); }
  void EndCircuitChange(CThread*, int) override {}
  void OnCircuitEdited(CThread*, int mode) override {
    if (CMainFrame* frame = MainFrame()) frame->OnCircuitEdited(GetActiveView(), mode);
  }
  void ShowDialog(OPMethodsDialogState& state) override {
    COperatingPointMethodsDlg dialog(MainFrame(), state);
    dialog.DoModal();
  }
};
DesktopOPMethodsHost g_opMethods;

// The dialog's timing test runs the analysis as the plot window's Run does
// (its curves from the limits, its result windows refreshed).
void RunOPMethodsTest(CG2DDoc& plot, int mainKind, bool dynamicMode) {
  if (mainKind < 0 || mainKind > 5) return;
  DesktopPlotHost host(PlotViewOf(plot));
  host.RunAnalysis(plot, mainKind);
  if (!dynamicMode) RepaintPlot(plot);
}

namespace {

// Whether a dialog is up or a property sheet still ends (a sheet whose OK
// made the transform that was refused).
bool DialogsOpen() {
  if (QApplication::activeModalWidget()) return true;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<CPropertySheet2*>(w)) return true;
  return false;
}

// A refused FFT point count asks for the sheet of the window that was
// transforming, on its FFT page: it opens once no run goes on and no
// other dialog is up (the report of the refusal is answered first).
void OpenRequestedSheet(int startPage, int triesLeft) {
  const bool busy = RunFlags().runActive.load() != 0 || DialogsOpen();
  if (busy) {
    if (triesLeft > 0)
      QTimer::singleShot(50, QCoreApplication::instance(),
                         [startPage, triesLeft] { OpenRequestedSheet(startPage, triesLeft - 1); });
    return;
  }
  CMDIView* view = GetActiveView();
  if (auto* fft = dynamic_cast<CFFTView*>(view))
    fft->ShowProperties(startPage);
  else if (auto* plot = dynamic_cast<CPlotHostView*>(view))
    plot->OpenPropertiesAt(startPage);
}

void RequestPlotSheet(int startPage, int /*command*/) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // Asked from a run thread or from inside a closing sheet: the sheet
  // opens at the event loop's turn.
  QMetaObject::invokeMethod(
      app, [startPage] { OpenRequestedSheet(startPage, 600); }, Qt::QueuedConnection);
}

// A curve played as sound goes to the desktop's player as the WAV file the
// export wrote for it.
void OpenWavWithDesktop(const std::string& path, const std::string& /*folder*/) {
  OpenDesktopUrl(
      QUrl::fromLocalFile(QString::fromStdString(path)).toString(QUrl::FullyEncoded).toStdString());
}

}  // namespace

void InstallPlotWindows() {
  if (g_installed) return;
  g_installed = true;
  InstallProbeWindows();
  RunLifecycleHooks& hooks = LifecycleHooks();
  g_previous = hooks;
  hooks.makePlotFrame = &MakePlotFrame;
  hooks.arrangeWindows = &ArrangeWindows;
  hooks.makeDistortionPlot = &MakeDistortionPlot;
  hooks.restoreCircuitWindow = &RestoreCircuitWindow;
  hooks.closePlotFrame = &ClosePlotFrame;
  // The FFT windows, Monte Carlo histograms, 3D and performance plots of an
  // analysis close with it and come back with it.
  hooks.closeDocumentWindow = [](CANDoc& d) {
    auto* fft = dynamic_cast<CFFTDoc*>(&d);
    auto* histogram = dynamic_cast<CMCDoc*>(&d);
    auto* graph = dynamic_cast<CG3DDoc*>(&d);
    auto* performance = dynamic_cast<CPMDoc*>(&d);
    if (!fft && !histogram && !graph && !performance) return;
    // One that filled the area hands that to the plot, so that the
    // circuit fills it again when the plot goes (as after the plot).
    CMDIFrame* own = FrameOfView(d.view);
    auto* plot = dynamic_cast<CG2DDoc*>(d.parentPlot);
    if (own && own->isMaximized() && plot)
      if (CMDIFrame* plotFrame = FrameOfView(PlotViewOf(*plot))) plotFrame->showMaximized();
    if (fft) CloseFFTWindowWithAnalysis(*fft);
    if (histogram) CloseMonteCarloWindowWithAnalysis(*histogram);
    if (graph) CloseGraph3DWindowWithAnalysis(*graph);
    if (performance) ClosePerformanceWindowWithAnalysis(*performance);
  };
  hooks.reopenDocumentWindow = [](CANDoc& d) {
    // The analysis's own window keeps the keys (F2 runs it).
    QMdiArea* area = ViewHost().MdiClient();
    QPointer<QMdiSubWindow> active = area ? area->activeSubWindow() : nullptr;
    if (auto* fft = dynamic_cast<CFFTDoc*>(&d)) ReopenFFTWindow(*fft);
    if (auto* histogram = dynamic_cast<CMCDoc*>(&d)) ReopenMonteCarloWindow(*histogram);
    if (auto* graph = dynamic_cast<CG3DDoc*>(&d)) ReopenGraph3DWindow(*graph);
    if (auto* performance = dynamic_cast<CPMDoc*>(&d)) ReopenPerformanceWindow(*performance);
    if (area && active) area->setActiveSubWindow(active);
  };
  // The final redraw of a run that plotted something: its run labels with
  // every run named, and the whole plot.
  hooks.finalRedraw = [](CG2DDoc& doc) { FinalRedraw(g_results, doc); };
  hooks.drawRunLabels = &RedrawRunLabels;
  hooks.invalidateView = &RepaintPlot;
  hooks.plotUpdateAfterRun = [](CG2DDoc& doc, int, int) {
    if (CPlotHostView* view = PlotViewOf(doc))
      if (CPlotViewWnd* window = view->Window()) window->RefreshAfterRun();
    RepaintPlot(doc);
  };
  hooks.placeCursorsAfterRun = [](CG2DDoc& doc, bool) {
    if (CPlotHostView* view = PlotViewOf(doc))
      if (CPlotViewWnd* window = view->Window()) window->PlaceCursorsAfterRun();
  };
  // The component palettes are put away while an interactive run has the
  // screen (from its generation to the close of its analysis windows).
  hooks.hideOtherWindows = [](CG2DDoc&) { HidePaletteBars(kHideForRun); };
  hooks.showOtherWindows = [](CG2DDoc&) { RestorePaletteBars(kHideForRun); };
  SetDistortionOutputWindows(&g_numericOutput);
  SetFrameAnalysisWindows(&g_analysisWindows);
  SetPlotDocumentDefaults(&ApplyUserPlotDefaults);
  InstallPlotSheetDefaults();
  SetWavPlayer({nullptr, nullptr, &OpenWavWithDesktop});
  SetPlotSheetRequestHandler(&RequestPlotSheet);
  // Written reports and outputs show in text windows.
  // Asked off the window thread, the window opens at the event loop's turn.
  SetDocumentOpener([](std::string_view path, unsigned flags) {
    const std::string name(path);
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QThread::currentThread() != app->thread()) {
      QMetaObject::invokeMethod(
          app, [name, flags] { ShowWrittenText(g_numericOutput, name, flags); }, Qt::QueuedConnection);
      return 0;
    }
    return ShowWrittenText(g_numericOutput, name, flags) ? 0 : kErrAlreadyReported;
  });
  InstallWatchWindows();
  SetOPMethodsCommandHost(&g_opMethods);
  InstallDesktopRunDisplay(true);
  SetOPMethodsTestRun(&RunOPMethodsTest);
  SetOPMethodModesSource(&DesktopOPMethodModes);
}

void UninstallPlotWindows() {
  if (!g_installed) return;
  g_installed = false;
  UninstallProbeWindows();
  InstallDesktopRunDisplay(false);
  RunLifecycleHooks& hooks = LifecycleHooks();
  hooks.makePlotFrame = g_previous.makePlotFrame;
  hooks.arrangeWindows = g_previous.arrangeWindows;
  hooks.makeDistortionPlot = g_previous.makeDistortionPlot;
  hooks.restoreCircuitWindow = g_previous.restoreCircuitWindow;
  hooks.closePlotFrame = g_previous.closePlotFrame;
  hooks.closeDocumentWindow = g_previous.closeDocumentWindow;
  hooks.reopenDocumentWindow = g_previous.reopenDocumentWindow;
  hooks.finalRedraw = g_previous.finalRedraw;
  hooks.drawRunLabels = g_previous.drawRunLabels;
  hooks.invalidateView = g_previous.invalidateView;
  hooks.plotUpdateAfterRun = g_previous.plotUpdateAfterRun;
  hooks.placeCursorsAfterRun = g_previous.placeCursorsAfterRun;
  hooks.hideOtherWindows = g_previous.hideOtherWindows;
  hooks.showOtherWindows = g_previous.showOtherWindows;
  SetPlotSheetDefaults({});
  SetWavPlayer({});
  SetPlotSheetRequestHandler(nullptr);
  UninstallWatchWindows();
  SetDistortionOutputWindows(nullptr);
  SetFrameAnalysisWindows(nullptr);
  SetPlotDocumentDefaults(nullptr);
  SetDocumentOpener(nullptr);
  SetOPMethodsCommandHost(nullptr);
  SetOPMethodsTestRun(nullptr);
  SetOPMethodModesSource(nullptr);
}

}  // namespace orvx
