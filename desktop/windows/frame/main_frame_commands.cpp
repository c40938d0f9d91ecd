// The main window's commands: each one it owns registered once with what it
// does and when it is enabled, checked or retitled, grouped by what they are
// about, and the work some of them hand to the frame.
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <memory>

#include "catalog/program_globals.h"
#include "core/commands/command_ids.h"
#include "core/report/did_you_know.h"
#include "engine/analysis/stepping/mc_case_circuits.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/new_document_dialog.h"
#include "desktop/gui/printing.h"
#include "desktop/gui/window_management.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/op_methods_dialog.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/plot2d/thin_plot_data.h"
#include "schematic/library/component_find.h"
#include "schematic/library/migration.h"
#include "schematic/library/package_editor_model.h"
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_library_list.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "schematic/schematic_commands.h"
#include "shell/bars/document_tabs.h"
#include "shell/demo/demo_interpreter.h"
#include "shell/documents/schematic_run.h"
#include "shell/documents/untitled_documents.h"
#include "shell/prefs/preference_options.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/component_menus.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/menu_builders.h"
#include "shell/main_window/statistics_lines.h"
#include "shell/main_window/system_info.h"
#include "desktop/windows/dialogs/about_dlg.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/analysis/animate_options_dlg.h"
#include "desktop/windows/tools/calc_dlg.h"
#include "desktop/windows/documents/clipboard_list_dlg.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/dialogs/default_properties_sheet.h"
#include "desktop/windows/tools/demo_player.h"
#include "desktop/windows/frame/document_tab_strip.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/dynamic_modes.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/tools/filter_designer.h"
#include "desktop/windows/tools/find_in_files_dlg.h"
#include "desktop/windows/dialogs/global_settings_dlg.h"
#include "desktop/windows/dialogs/help_dialogs.h"
#include "desktop/windows/tools/ibis_dlg.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_frame_hosts.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/analysis/mc_case_circuits_dlg.h"
#include "desktop/windows/tools/mdl_limits_dlg.h"
#include "desktop/windows/tools/mdl_window.h"
#include "desktop/windows/analysis/measurements_bar.h"
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"
#include "desktop/windows/tools/optimize_dlg.h"
#include "desktop/windows/dialogs/paths_dlg.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/dialogs/preference_dialog.h"
#include "desktop/windows/tools/sanity_command.h"
#include "desktop/windows/tools/sanity_limits_dlg.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/analysis/statistics_dlg.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/analysis/stepping_dlg.h"
#include "desktop/windows/tools/tolerance_schematic.h"
#include "desktop/windows/documents/top_circuit_document.h"
#include "desktop/windows/analysis/transfer_function_dlg.h"
#include "desktop/windows/tools/update_dialogs.h"
#include "desktop/windows/analysis/watch_window.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"
#include "desktop/windows/documents/window_hosts.h"
#include "desktop/windows/dialogs/windows_dlg.h"
#include "desktop/windows/tools/worst_case_command.h"
#include "desktop/windows/tools/worst_case_dlg.h"

namespace orvx {

namespace {

// The state the analysis start commands are enabled by.
FrameCommandState AnalysisCommandState() {
  FrameCommandState s;
  s.noAnalysis = CurrentAnalysis().currentKind < 0;
  s.autoRun = AutoRunMode() != kAutoRunNone;
  s.fitting = ViewHost().ModelProgramBusy();
  CMDIView* view = GetTopDocView();
  if (auto* schematic = dynamic_cast<CCirHostView*>(view)) {
    s.topContext = true;
    s.topIsCircuit = true;
    if (const CCirDoc* circuit = schematic->CircuitDocument())
      s.topDrawingItems = circuit->circuit.items.count;
  } else if (view && dynamic_cast<CCTDoc*>(view->Document())) {
    s.topContext = true;
    s.topIsText = view->Document()->kind == kKindSpiceText;
  }
  return s;
}

int g_tipHarmonicDistortion = 1;

// This computer's lines of the statistics dialog.
SystemFacts CurrentSystemFacts() {
  SystemFacts facts;
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    FormatByteSize(facts.ramText, static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize));
  if (SystemInfo().versionText.empty()) GetWindowsInfo();
  facts.versionText = SystemInfo().versionText;
  facts.codePage = 65001;  // text is UTF-8 throughout
  const QLocale locale = QLocale::system();
  facts.userLangId = facts.systemLangId = LangIdOfLocale(qEnvironmentVariable("LANG").toStdString());
  facts.userLanguage = facts.systemLanguage = QLocale::languageToString(locale.language()).toStdString();
  facts.userCountry = facts.systemCountry = QLocale::territoryToString(locale.territory()).toStdString();
  return facts;
}

QRect ToQRect(const FrameRect& r) { return QRect(r.x, r.y, r.width, r.height); }
FrameRect ToFrameRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The circuit window the value-label commands act on: the active one, else
// the one whose analysis is shown (its plot window is in front).
CCirHostView* LabelledCircuitView() {
  if (auto* active = dynamic_cast<CCirHostView*>(GetActiveView()); active && active->CircuitDocument())
    return active;
  CCTDoc* analysed = CurrentAnalysis().circuitDocument;
  if (!analysed) return nullptr;
  for (QWidget* widget : QApplication::allWidgets())
    if (auto* host = dynamic_cast<CCirHostView*>(widget);
        host && host->CircuitDocument() && SchematicRunDocumentOf(*host->CircuitDocument()) == analysed)
      return host;
  return nullptr;
}

}  // namespace

namespace {

// The run-value label commands of the circuit windows: the switches of the
// currents, powers and conditions shown, and the measure the values show
// (last, average, RMS, peak).
constexpr int kRunValueSwitches[] = {kCmdShowCurrent, kCmdShowPower, kCmdShowCondition};
constexpr int kRunValueMeasures[] = {kCmdShowLast, kCmdShowLast + 1, kCmdShowLast + 2, kCmdShowPeak};

// The analyses a command starts.
constexpr int kAnalysisStartCommands[] = {kCmdTransient,
                                          kCmdAC,
                                          kCmdDC,
                                          kCmdProbeTransient,
                                          kCmdProbeAC,
                                          kCmdProbeDC,
                                          kCmdHarmonicDistortion,
                                          kCmdImDistortion,
                                          kCmdStability};

bool RunBusy() { return ViewHost().RunInProgress() || ViewHost().RunPaused(); }

}  // namespace

void CMainFrame::InstallCommands() {
  InstallBarAndWindowCommands();
  InstallFileCommands();
  InstallAnalysisCommands();
  InstallWindowListCommands();
  InstallToolCommands();
  InstallHelpCommands();
}

// The bars, the panel, the document tabs, the palettes and sliders, the
// window arrangements and the circuit windows' display switches.
void CMainFrame::InstallBarAndWindowCommands() {
  CommandHandlers& c = commands_;
  c.On(kCmdToggleStatusBar, {.run =
                                 [this] {
                                   if (status_) status_->ToggleStatusBar();
                                 },
                             .checked = [this] { return status_ && status_->Usable(); }});
  c.On(kCmdToggleErrorBar, {.run =
                                [this] {
                                  if (errors_) errors_->ToggleErrorBar();
                                },
                            .checked = [this] { return errors_ && errors_->IsShown(); }});
  c.On(kCmdClearErrorBar, [this] {
    if (errors_) errors_->Clear();
  });
  c.On(kCmdMainToolBars, {.run = [this] { ToggleMainToolBars(*this); },
                          .checked = [this] { return AnyMainToolBarVisible(*this); }});
  c.On(kCmdDefaultMainToolBars, [this] { ResetMainToolBars(*this); });
  c.On(kCmdPanel, {.run =
                       [this] {
                         RunPanelCommand(kCmdPanel);
                         if (QLayout* own = layout()) own->activate();
                       },
                   .enabled = [] { return PanelCommandEnabled(kCmdPanel); },
                   .checked = [] { return PanelCommandChecked(kCmdPanel); }});
  c.On(
      kCmdPanelScale, [] { RunPanelCommand(kCmdPanelScale); },
      [] { return PanelCommandEnabled(kCmdPanelScale); });
  c.On(kCmdWindowTabs, {.run =
                            [] {
                              if (!TheDocumentTabHost()) return;
                              GetDocumentTabSettings().show = !GetDocumentTabSettings().show;
                              ApplyDocumentTabSettings();
                            },
                        .enabled = [] { return TheDocumentTabHost() != nullptr; },
                        .checked = [] { return GetDocumentTabSettings().show; }});
  // A palette's item shows its state and name; the palettes' own bookkeeping
  // may show or hide one at any time.
  for (const int id : kPaletteCommands) {
    const auto state = [id] { return UpdatePaletteCommand(id, CurrentAnalysis().currentKind != -1); };
    c.On(id, {.run = [id] { OnPaletteCommand(id); },
              .enabled = [state] { return state().enabled; },
              .checked = [state] { return state().checked; },
              .text = [state] { return state().text; },
              .programMayRunGreyed = true});
  }
  RegisterSliderCommands(c);
  c.On({kCmdWindow1024, kCmdWindow700}, [this](int id) {
    FrameRect rect;
    if (!FixedMainWindowSize(id, &rect)) return;
    showNormal();
    setGeometry(rect.x, rect.y, rect.width, rect.height);
  });
  c.On(
      kCmdMakeMax,
      [this] {
        if (QMdiSubWindow* top = mdi_->activeSubWindow()) top->showMaximized();
      },
      [this] { return mdi_->activeSubWindow() != nullptr; });
  c.On(
      kCmdMakeQuarter, [this] { TileAnalysisWindows(); }, [] { return FrameAnalysis().AnalysisShown(); });
  c.On(
      kCmdMakeMaxMultiple, [this] { SpanAllMonitors(); },
      [] { return QGuiApplication::screens().size() > 1; });
  c.On(kCmdWindows, [this] {
    std::unique_ptr<IWindowListSource> source = MdiWindowListSource(mdi_);
    CWindowsDlg dialog(WindowListMode::kAllWindows, *source, this);
    dialog.DoModal();
  });
  // The watch window also closes when the analysis it watched went.
  c.On(kCmdShowWatch,
       {.run = [this] { ToggleWatchWindow(); },
        .enabled = [] { return FrameAnalysis().PlotDocumentCurrent() && FrameAnalysis().AnalysisShown(); },
        .programMayRunGreyed = true});
  // The schematic editing preferences.
  const auto preference = [&c](int id, std::int32_t PreferenceVariables::*field) {
    c.On(id, {.run = [field] { Preferences().*field = Preferences().*field ? 0 : 1; },
              .enabled = [] { return !ViewHost().RunInProgress(); },
              .checked = [field] { return Preferences().*field != 0; },
              .programMayRunGreyed = true});
  };
  preference(kCmdRubberBand, &PreferenceVariables::cirRubberBanding);  // wires follow a dragged selection
  preference(kCmdNodeSnap, &PreferenceVariables::cirNodeSnap);
  preference(kCmdTextIncrement, &PreferenceVariables::cirTextIncrement);
  // The run values a circuit window shows.
  for (const int id : kRunValueSwitches)
    c.On(id, {.run =
                  [id] {
                    if (CCirHostView* circuit = LabelledCircuitView()) {
                      circuit->CircuitDocument()->fileSettings.show[RunValueSwitch(id)] ^= 1;
                      circuit->Window()->update();
                    }
                  },
              .checked =
                  [id] {
                    CCirHostView* circuit = LabelledCircuitView();
                    return circuit && circuit->CircuitDocument()->fileSettings.show[RunValueSwitch(id)] != 0;
                  }});
  for (const int id : kRunValueMeasures)
    c.On(id, {.run =
                  [id] {
                    if (CCirHostView* circuit = LabelledCircuitView()) {
                      circuit->CircuitDocument()->fileSettings.layout.displayMeasure = id - kCmdShowLast;
                      circuit->Window()->update();
                    }
                  },
              .checked =
                  [id] {
                    CCirHostView* circuit = LabelledCircuitView();
                    return circuit && circuit->CircuitDocument()->fileSettings.layout.displayMeasure ==
                                          id - kCmdShowLast;
                  }});
  c.On(kCmdResetNodePositions, [] {
    CCirHostView* circuit = LabelledCircuitView();
    if (!circuit) return;
    CCirDoc& doc = *circuit->CircuitDocument();
    ResetRunValueLabels(doc);
    if (doc.circuit.sectionCount > 0)
      ResetNodeLabelOffsets(doc, doc.circuit.GetCurrentSectionOfView(circuit->Window()->Model().currentPane));
    circuit->Window()->update();
  });
}

// New, Open, the recent files and parts, Close All, Exit, the model
// program's documents, and what the main window checks of its files.
void CMainFrame::InstallFileCommands() {
  CommandHandlers& c = commands_;
  c.On(kCmdFileNew, [this] { NewDocument(); });
  c.On(kCmdFileOpen, [this] { OpenDocuments(); });
  c.On(
      kCmdFileCloseAll, [this] { SaveChangesOfAll(false); },
      [this] {
        return mdi_->activeSubWindow() && !ViewHost().ModelProgramBusy() &&
               !FrameAnalysis().AnalysisShown() && !ViewHost().PathDelayDialogOpen();
      });
  // The same close as the window's close box: the run stops first, the save
  // question comes, Cancel keeps the program running.
  c.On(kCmdExitItem, [this] { QTimer::singleShot(0, this, [this] { close(); }); });
  c.On(kCmdFileCleanup, [this] { OnFileCleanup(this); });
  // Not while a live analysis is shown or a modeless tool dialog is open;
  // a still analysis window is no hindrance.
  const auto modelDocumentsFree = [] {
    return !ViewHost().DynamicAnalysisMode() && !ViewHost().PathDelayDialogOpen() && !CurrentToolDialog();
  };
  c.On(
      kCmdMdlNewDocument, [] { CreateUntitledDocument(kNewModelProgram, "mdl"); }, modelDocumentsFree);
  c.On(
      kCmdMdlOpenDocuments, [this] { RunOpenDocumentsCommand(this, kKindModelProgram); }, modelDocumentsFree);
  // The recent-files items of the File menu.
  for (int id = kFirstRecentFile; id <= kLastRecentFile; ++id)
    c.On(
        id, [this, id] { OpenRecentFile(RecentFileIndex(id)); },
        [] { return CurrentAnalysis().currentKind < 0 && !ViewHost().PathDelayDialogOpen(); });
  // A last-used part becomes the part to place (the component tool); a part
  // no library holds any more does nothing.
  for (int id = kRecentComponentFirst; id < kRecentComponentFirst + kRecentListMaximum; ++id)
    c.On(id, [id] {
      ComponentDef* def = GetRecentComponent(id, nullptr);
      if (!def) return;
      CurrentPlacementComp() = def;
      if (CMDIView* view = GetActiveView(); view && view->IsCircuitView()) view->SetToolMode(kCmdComponent);
      SetPanelsObject(def);
    });
  c.On(kRunQueuedCommandLine, [this] { commandLine_->RunQueued(); });
  c.On(kCmdCheckDiskChanges, [this] {
    if (idle_.diskChecking) return;
    std::unique_ptr<DiskCheckHost> host = MakeFrameDiskCheckHost(*this);
    DiskCheckFlags flags{idle_.diskCheckPostponed, false};
    idle_.diskChecking = true;
    CheckDocumentsChangedOnDisk(flags, *host);
    idle_.diskChecking = false;
    idle_.diskCheckPostponed = flags.postponed;
  });
  // The translator in library mode, without a parent or batch request. Its
  // pre-simulation needs the simulator free: no fitting run, no live
  // analysis and no modeless tool dialog.
  c.On(
      kCmdIbisTranslator,
      [] {
        CIbisTranslatorDlg dialog(nullptr);
        dialog.DoModal();
      },
      [] {
        return !ViewHost().ModelProgramBusy() && !ViewHost().DynamicAnalysisMode() &&
               !ViewHost().PathDelayDialogOpen();
      });
  c.On(kCmdLoadMonteCarloFile, [this] {
    CLoadMonteCarloFileDlg dialog(this);
    dialog.DoModal();
  });
  c.On(
      kCmdPrintSetup,
      [this] {
        if (!PrintJobRunning()) PrintSetupCommand(WindowOf(this));
      },
      [] { return !PrintJobRunning(); });
}

// The analyses' start and exit, the dynamic modes, and the dialogs and
// windows of the analysis shown.
void CMainFrame::InstallAnalysisCommands() {
  CommandHandlers& c = commands_;
  for (const int id : kAnalysisStartCommands)
    c.On(
        id,
        [id] {
          DynamicModes().Stop(true);  // an analysis takes the circuit over
          if (id == kCmdHarmonicDistortion) ShowDidYouKnowTip(6802, &g_tipHarmonicDistortion);
          RunAnalysisCommand(TopRunDocument(), id);  // a start that fails is reported there
        },
        [id] { return AnalysisCommandEnabled(id, AnalysisCommandState()); });
  c.On(kCmdExitAnalysis, {.run = [] { ExitCurrentAnalysis(); },
                          .enabled = [] { return AnalysisToExit(); },
                          .programMayRunGreyed = true});
  c.On(
      kCmdExitDynamicAnalysis, [] { DynamicModes().Stop(true); }, [] { return DynamicModes().On(); });
  // No analysis current, and the mode on or a schematic on top.
  c.On(
      {kCmdDynamicAC, kCmdDynamicDC}, [](int id) { DynamicModes().Start(id, false); },
      [](int id) {
        if (CurrentAnalysis().currentKind >= 0) return false;
        if (DynamicModes().Mode() == DynamicModeController::ModeOfCommand(id)) return true;
        const CMDIView* view = GetActiveView();
        return view && view->IsCircuitView() && dynamic_cast<const CCirHostView*>(view);
      },
      [](int id) { return DynamicModes().Mode() == DynamicModeController::ModeOfCommand(id); });
  c.On(kCmdDynamicAutoRun,
       {.run = [] { Preferences().dynamicAutoRun = Preferences().dynamicAutoRun ? 0 : 1; },
        .checked = [] { return Preferences().dynamicAutoRun != 0; }});
  // Over the shown analysis's circuit once a run left its solution there; a
  // dynamic mode has no analysis of its own to edit the states of. The
  // editor opens on the circuit of the analysis shown, else the top
  // window's.
  c.On(kCmdStateVariablesEditor, {.run =
                                      [this] {
                                        CCTDoc* circuit = CurrentAnalysis().circuitDocument
                                                              ? CurrentAnalysis().circuitDocument
                                                              : TopRunDocument();
                                        ShowOpStateVarsDialog(circuit, this);
                                      },
                                  .enabled =
                                      [] {
                                        const CurrentAnalysisState& shown = CurrentAnalysis();
                                        return FrameAnalysis().AnalysisShown() && shown.dynamicMode < 0 &&
                                               CircuitHasStates(shown.circuitDocument);
                                      },
                                  .checked = [] { return OpenStateVariablesEditor() != nullptr; },
                                  .programMayRunGreyed = true});
  // Also the limits another thread asks for.
  c.On(kCmdOpenLimits, [] {
    if (DynamicModes().On())
      OpenDynamicLimits();
    else
      OpenCurrentLimits();
  });
  // The measurements bar of the current plot.
  c.On(kCmdMeasurements, {.run = [] { MeasurementsCommand(CurrentAnalysis().plotDocument); },
                          .enabled = [] { return CurrentAnalysis().plotDocument != nullptr; },
                          .checked = [] { return MeasurementsBarShown(CurrentAnalysis().plotDocument); }});
  c.On(
      kCmdBreakpoints, [this] { RunBreakpointDialog(this); },
      [] { return FrameAnalysis().PlotDocumentCurrent(); });
  c.On(
      kCmdOperatingPointMethods,
      [] {
        if (IOPMethodsCommandHost* host = OPMethodsCommandHost(); host && OperatingPointMethodsEnabled(*host))
          OnOperatingPointMethods(*host);
      },
      [] {
        IOPMethodsCommandHost* host = OPMethodsCommandHost();
        return host && OperatingPointMethodsEnabled(*host);
      });
  c.On(
      kCmdBufferDialog, [this] { OpenWaveformBufferDialog(); },
      [] { return FrameAnalysis().AnalysisShown() && !RunBusy(); });
  // The current analysis's plot-every and thinning dialog.
  c.On(kCmdPlotEvery, [] { PlotEveryCommand(); });
  c.On(
      kCmdTransferFunction, [this] { OnTransferFunctionCommand(this); },
      [] {
        TransferFunctionCommandState state;
        CCTDoc* document = TopCircuitRunDocument();
        CThread* top = document ? GetDocThread(document) : nullptr;
        state.topDocument = top != nullptr;
        state.analysisKind = CurrentAnalysis().currentKind;
        state.autoRunActive = AutoRunMode() != kAutoRunNone;
        state.dynamicRun = FrameRunState().dynamicRun != 0 || CurrentAnalysis().dynamicMode >= 0;
        if (state.topDocument) {
          state.schematic = document->kind == kKindCircuit;
          state.textDocument = !state.schematic;
          state.componentCount = RunDocumentComponentCount(*document);
        }
        return TransferFunctionCommandEnabled(state);
      });
  c.On(
      {kCmdWorstCaseAnalysis, kCmdWorstCaseOfAnalysis}, [this](int id) { OnWorstCaseCommand(this, id); },
      [](int id) {
        FrameAnalysisWindows& analysis = FrameAnalysis();
        WorstCaseCommandState state;
        CG2DDoc* plot = analysis.CurrentPlotDocument();
        state.dynamicRunShown = analysis.AnalysisShown();
        state.analysisKind = CurrentAnalysis().currentKind;
        state.plotRunFlags = RunBusy();
        state.documentExists = plot != nullptr;
        state.batchMode = AutoRunMode() != kAutoRunNone;
        if (CCTDoc* document = TopWorstCaseCircuit()) {
          CThread* top = GetDocThread(document);
          state.topHasContext = top != nullptr;
          state.topIsSchematicWithItems =
              top && document->kind == kKindCircuit && RunDocumentComponentCount(*document) > 0;
          state.topIsSpiceText = document && document->kind == kKindSpiceText;
        }
        state.dynamicRunFlag = FrameRunState().dynamicRun != 0;
        return WorstCaseCommandEnabled(id, state);
      });
  c.On(
      kCmdOptimize, [this] { OnOptimizeCommand(this); },
      [] {
        OptimizeCommandState state;
        const CMDIView* view = GetActiveView();
        state.analysisKind = CurrentAnalysis().currentKind;
        state.plotShown = FrameAnalysis().AnalysisShown() && FrameAnalysis().CurrentPlotDocument() != nullptr;
        state.dynamicCircuit = CurrentAnalysis().dynamicMode >= 0 && view && view->IsCircuitView();
        state.runBusy = RunBusy();
        return OptimizeCommandEnabled(state);
      });
  c.On(
      {kCmdActiveFilters, kCmdPassiveFilters}, [this](int id) { OnFilterDesignerCommand(this, id); },
      [](int) {
        return CurrentAnalysis().currentKind < 0 && !ViewHost().PathDelayDialogOpen() &&
               AutoRunMode() == kAutoRunNone;
      });
  // Also posted by a run whose stepping rows failed their checks. In a
  // dynamic mode the rows are those of the top circuit's mode document.
  // Enabled as the analysis limits: an analysis shown, or dynamic mode over
  // a circuit window.
  c.On(kCmdSteppingDialog,
       {.run =
            [this] {
              if (DynamicModes().On())
                OpenSteppingDialog(this, DynamicModePlotDocument());
              else if (CurrentAnalysis().currentKind >= 0 || CurrentAnalysis().dynamicMode >= 0)
                OpenSteppingDialog(this, FrameAnalysis().CurrentPlotDocument());
            },
        .enabled =
            [] {
              const CMDIView* view = GetActiveView();
              const bool dynamicCircuit = CurrentAnalysis().dynamicMode >= 0 && view && view->IsCircuitView();
              return (FrameAnalysis().AnalysisShown() || dynamicCircuit) && !RunBusy() &&
                     OpenSteppingDialogWindow() == nullptr;
            },
        .programMayRunGreyed = true});
  // Also posted by a run whose seed or performance text is bad.
  c.On(kMonteCarloOptionsDialog, {.run =
                                      [this] {
                                        if (CurrentAnalysis().currentKind >= 0) OpenMonteCarloOptions();
                                      },
                                  .enabled = [] { return FrameAnalysis().AnalysisShown() && !RunBusy(); },
                                  .programMayRunGreyed = true});
  c.On(
      kCmdAnimate, [this] { OnAnimateCommand(this); }, [] { return AnimateCommandEnabled(); });
}

// The window lists of an analysis (3D plots, FFT windows, performance and
// distortion plots, Monte Carlo histograms): their show and list commands,
// and the add commands of the lists whose windows the analysis windows make
// here (the others are their plot windows' own).
void CMainFrame::InstallWindowListCommands() {
  for (int list = 0; list < kWindowListCount; ++list) {
    const std::vector<int> ids = WindowListCommandIds(list);
    for (const int id : ids) {
      const WindowListCommand command = FindWindowListCommand(id);
      if (command.addCommand && !FrameAnalysis().HandlesAddCommand(list)) {
        commands_.Remove(id);
        continue;
      }
      commands_.On(
          id,
          [command] {
            FrameAnalysisWindows& analysis = FrameAnalysis();
            if (command.addCommand)
              analysis.AddListWindow(command.list);
            else if (command.listCommand)
              analysis.OpenWindowList(command.list);
            else
              analysis.ShowListWindow(command.list, command.show);
          },
          [command] {
            FrameAnalysisWindows& analysis = FrameAnalysis();
            FrameCommandState state;
            state.running = ViewHost().RunInProgress();
            state.paused = ViewHost().RunPaused();
            state.analysisShown = analysis.AnalysisShown();
            state.plotDocument = analysis.PlotDocumentCurrent();
            if (command.addCommand && !analysis.AddListWindowEnabled(command.list)) return false;
            return WindowListCommandEnabled(command, state, analysis.WindowsInList(command.list));
          });
    }
  }
}

// The preferences and settings, the library editors, the checks and the
// small tools.
void CMainFrame::InstallToolCommands() {
  CommandHandlers& c = commands_;
  c.On(kCmdPreferences, [this] { OpenPreferences(this, false); });
  // Not while a modeless tool dialog is open; the analysis limits dialog
  // is no hindrance, the command closes it first.
  c.On(
      kCmdDefaultPreferences, [this] { OpenDefaultProperties(this); },
      [] {
        return CurrentToolDialog() == nullptr || dynamic_cast<CAnalysisLimitsDlg*>(CurrentToolDialog());
      });
  c.On(kCmdGlobalSettings, [this] {
    CGlobalSettingsDlg dialog([] { return TopRunDocument(); }, this);
    const int answer = dialog.DoModal();
    SaveSettings();  // whatever the outcome
    // New settings change what a dynamic mode shows.
    if (answer == kIdOk && DynamicModes().On()) RefreshAllCircuitWindows(false);
  });
  c.On(kCmdStatistics, [this] {
    CStatisticsDlg dialog(StatisticsLines(CurrentSystemFacts(), nullptr, nullptr), this);
    dialog.DoModal();
  });
  c.On(kCmdCalc, {.run = [] { CCalcDlg::Open(nullptr); },
                  .enabled = [] { return ModalDialogCount() == 0; },
                  .checked = [] { return CCalcDlg::Current() != nullptr; }});
  c.On(
      kFindInFilesTemplate, [this] { OnFindInFilesCommand(this); }, [] { return ModalDialogCount() == 0; });
  c.On(
      kPathsTemplate, [this] { OnPathsCommand(this); },
      [] { return !RunBusy() && !ViewHost().PathDelayDialogOpen(); });
  c.On(
      kMdlLimitsDialog, [this] { RunParameterLimitsDialog(this); },
      [] { return !ViewHost().ModelProgramBusy(); });
  const auto sanityFree = [] {
    return !ViewHost().PathDelayDialogOpen() && CurrentAnalysis().dynamicMode < 0;
  };
  c.On(
      kCmdSanityCheck, [] { RunSanityCheckCommand(); }, sanityFree);
  c.On(
      kCmdSanityLimits,
      [this] {
        CSanityLimitsDlg dialog(this);
        dialog.DoModal();
      },
      sanityFree);
  c.On(kCmdEditClipboardList, [this] { EditClipboardList(this); });
  c.On(
      kCmdCopyImageToList, [this] { AddImageFromClipboard(this); }, [] { return ClipboardHoldsPicture(); });
  // The library editors' windows are installed by the library windows above
  // this layer: without one their commands are greyed.
  // The editor rewrites the libraries: the panels let go of their items
  // first and are built again from what the editor left. The palettes list
  // the parts by the palette numbers the editor set; the open windows draw
  // their parts from the definitions as edited.
  c.On(
      kCmdComponentEditor,
      [this] {
        ClearPanels();
        SetPanelSuspend(true);
        RunComponentEditor();
        SetPanelSuspend(false);
        RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
        SetPanelsObject(CurrentPlacementComp());
        FillComponentPalettes();
        for (QMdiSubWindow* window : mdi_->subWindowList()) window->update();
      },
      [] {
        return HasComponentEditorRunner() && !ViewHost().ModelProgramBusy() &&
               !FrameAnalysis().AnalysisShown() && !IsComponentEditorOpen();
      });
  c.On(
      kCmdPackageEditor,
      [] {
        RunPackageEditor();
        SaveSettings();  // the package file list
      },
      [] { return HasPackageEditorRunner() && !FrameAnalysis().AnalysisShown(); });
  c.On(
      kCmdFindComponent, [] { RunFindComponent(); },
      [] {
        const CMDIView* view = GetActiveView();
        return HasFindComponentRunner() && view && view->IsCircuitView();
      });
  c.On(
      {kCmdShapeEditor, kCmdTitleBlockEditor},
      [](int id) {
        ClearPanels();
        SetPanelSuspend(true);
        RunShapeEditor(id == kCmdTitleBlockEditor);
        SetPanelSuspend(false);
        RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
        SaveSettings();
      },
      [](int) {
        return HasShapeEditorRunner() && !FrameAnalysis().AnalysisShown() && !ShapeEditorOpen() &&
               !IsComponentEditorOpen();
      });
  // Component libraries may be replaced: the menus let go of them, and the
  // settings are saved so that Cancel can put them back. Not while a fit,
  // the path-delay dialog or a live display holds the libraries and
  // settings the wizard replaces.
  c.On(
      kCmdFileMigrate,
      [this] {
        ClearComponentMenus(0);
        SaveSettings();
        MigrationMainWindowRefresh() = [this] { UpdateMainToolBars(*this); };
        ClearPanels();
        SetPanelSuspend(true);
        SetMigrationRunning(true);
        const bool finished = RunMigrationWizard();
        SetMigrationRunning(false);
        MigrationMainWindowRefresh() = nullptr;
        if (finished)
          SaveSettings();
        else
          LoadSettings(nullptr);
        ResolveAllShapeReferences(ShapeLibraries());
        ResolveComponentShapes();
        SetPanelSuspend(false);
        RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
        FillComponentPalettes();
        UpdateMainToolBars(*this);
        for (QMdiSubWindow* window : mdi_->subWindowList()) window->update();
      },
      [] {
        return HasMigrationWizardRunner() && !ViewHost().ModelProgramBusy() &&
               !ViewHost().PathDelayDialogOpen() && !ViewHost().DynamicAnalysisMode() && !DynamicModes().On();
      });
}

// The Help menu, the demonstrations and the about box.
void CMainFrame::InstallHelpCommands() {
  CommandHandlers& c = commands_;
  for (const HelpCommand& help : HelpCommands()) {
    const HelpCommand* command = &help;
    switch (help.kind) {
      case HelpCommand::kDocument:
        c.On(help.id, [command] { OpenHelpDocument(command->document, kFileTypeDocument); });
        break;
      case HelpCommand::kContext:
        c.On(help.id, [command] { Services::Help().ShowHelpContext(command->id); });
        break;
      case HelpCommand::kContents:
      case HelpCommand::kSearch:
        // The help's start, with its contents and index.
        c.On(help.id, [] { Services::Help().ShowKeywordHelp({}); });
        break;
      case HelpCommand::kTip:
        c.On(help.id, [this] { RunTipOfTheDay(this); });
        break;
      case HelpCommand::kUpdates:
        c.On(help.id, {.run = [this] { CheckForUpdates(this); },
                       .enabled = [] { return CheckForUpdatesEnabled(); },
                       .programMayRunGreyed = true});
        break;
      case HelpCommand::kWebPage:  // the application's own
        break;
    }
  }
  c.On(kCmdDemoAbout, [this] { RunAboutDialog(this); });
  // No demonstration starts into a running or paused analysis.
  for (int id = kDemoFirstTopic; id <= kDemoLastTopic; ++id)
    if (IsDemoTopic(id))
      c.On(
          id, [id] { StartDemo(id); }, [] { return !RunBusy(); });
  c.On(kDemoNoteCommand, [] { OnDemoNote(); });
  c.On(kDemoFinishedCommand, [] { OnDemoFinished(); });
}

bool CMainFrame::OnCommand(int id, int code) { return RunMainFrameCommand(*this, id, code); }

bool CMainFrame::HasCommandHandler(int id) const { return commands_.Has(id); }

bool CMainFrame::CommandEnabled(int id) {
  CommandState state;
  return !commands_.Query(id, &state) || state.enabled;
}

bool CMainFrame::CommandChecked(int id) {
  CommandState state;
  return commands_.Query(id, &state) && state.checked;
}

void CMainFrame::NewDocument() {
  CNewDocDialog dialog(this);
  if (dialog.DoModal() != kIdOk || dialog.documentType < 0) return;
  CreateUntitledDocument(dialog.documentType, dialog.extension);  // a failure is reported there
}

void CMainFrame::OpenDocuments() {
  const ChosenDocuments chosen = OpenDocumentsDialog(this, -1);
  // A file that cannot be opened (or of no known kind) is reported there.
  for (const std::string& name : chosen.names) orvx::OpenDocumentOfKind(name, DocumentKindOfFile(name));
}

void CMainFrame::OpenWaveformBufferDialog() {
  FrameAnalysisWindows& analysis = FrameAnalysis();
  CG2DDoc* document = analysis.CurrentPlotDocument();
  int options = analysis.ProbeMode() ? kBufferNoAddToLimits : kBufferActInPlace;
  if (!document || document->recordCount == 0) options |= kBufferNoAddToPlot;
  CWaveformBufferDlg dialog(this, document, 1, options);
  dialog.DoModal();
}

void CMainFrame::OpenMonteCarloOptions() {
  CG2DDoc* document = FrameAnalysis().CurrentPlotDocument();
  if (!document) return;
  MonteCarloOptionsHooks hooks;
  hooks.tolerances = [] {
    if (auto* circuit = dynamic_cast<CCirHostView*>(GetActiveView()))
      circuit->OnWindowCommand(kCmdTolerances);
  };
  hooks.circuitChanged = [document] {
    if (document->ownerDoc) document->ownerDoc->SetChanged();
  };
  CMonteCarloOptionsDlg dialog(this, *document, std::move(hooks));
  dialog.DoModal();
}

void CMainFrame::OpenRecentFile(int index) {
  const CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  if (index >= recent.size || index >= static_cast<int>(recent.entries.size())) return;
  const char* entry = recent.entries[static_cast<std::size_t>(index)];
  if (!entry || !*entry) return;
  std::string path = entry;
  const int kind = FindDocumentFile(path, kLookupOpen, -1, 0);
  OpenDocumentOfKind(path, kind);
}

void CMainFrame::ToggleWatchWindow() {
  FrameAnalysisWindows& analysis = FrameAnalysis();
  if (!analysis.PlotDocumentCurrent()) return;
  if (watch_) {
    watch_->close();
    watch_ = nullptr;
    RebuildDocumentTabs();
    return;
  }
  watch_ = analysis.CreateWatchWindow();
  if (!watch_) return;
  if (!analysis.RestoreWatchPlacement(watch_)) {
    const QSize client = mdi_->viewport()->size();
    const WatchLayout layout = WatchWindowLayout(client.width(), client.height());
    watch_->showNormal();
    watch_->setGeometry(ToQRect(layout.watch));
    if (QMdiSubWindow* circuit = analysis.AnalysedWindow()) {
      circuit->showNormal();
      circuit->setGeometry(ToQRect(layout.circuit));
    }
    if (QMdiSubWindow* plot = analysis.PlotWindow()) {
      plot->showNormal();
      plot->setGeometry(ToQRect(layout.plot));
    }
  }
  RebuildDocumentTabs();
}

// The analysed document's window and the analysis plot side by side, in
// the order of the plot-side flag.
void CMainFrame::TileAnalysisWindows() {
  FrameAnalysisWindows& analysis = FrameAnalysis();
  QMdiSubWindow* analysed = analysis.AnalysedWindow();
  QMdiSubWindow* plot = analysis.PlotWindow();
  if (!analysed || !plot) return;
  if (!analysis.ProbeMode()) {
    analysed->showNormal();
    plot->showNormal();
  }
  QMdiSubWindow* first = analysis.PlotLeads() ? plot : analysed;
  QMdiSubWindow* second = first == plot ? analysed : plot;
  mdi_->setActiveSubWindow(first);
  mdi_->setActiveSubWindow(second);
  const QSize client = mdi_->viewport()->size();
  const int half = client.width() / 2;
  first->setGeometry(0, 0, half, client.height());
  second->setGeometry(half, 0, client.width() - half, client.height());
}

void CMainFrame::SpanAllMonitors() {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return;
  const FrameRect rect =
      orvx::SpanAllMonitors(ToFrameRect(primary->virtualGeometry()),
                            ToFrameRect(primary->availableGeometry()), primary->geometry().width());
  showNormal();
  setGeometry(ToQRect(rect));
}

}  // namespace orvx
