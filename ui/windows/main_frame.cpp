#include "ui/windows/slider_commands.h"
#include "ui/windows/main_frame.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLayout>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "catalog/program_globals.h"
#include "core/errors/error_texts.h"
#include "core/files/document_files.h"
#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/profile/fill_table.h"
#include "core/report/did_you_know.h"
#include "core/report/report_message.h"
#include "core/resources/resource_texts.h"
#include "core/services/services.h"
#include "core/utilities/small_texts.h"
#include "engine/analysis/stepping/mc_case_circuits.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "platform/gui/dialog2.h"
#include "platform/gui/dialog_template.h"
#include "platform/gui/document_frames.h"
#include "platform/gui/file_dialogs.h"
#include "platform/gui/mdi_view.h"
#include "platform/gui/new_document_dialog.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/printing.h"
#include "platform/gui/virtual_keys.h"
#include "platform/gui/window_management.h"
#include "plots/limits/limits_dialog.h"
#include "plots/limits/limits_doc.h"
#include "plots/limits/op_methods_dialog.h"
#include "plots/montecarlo/mc_doc.h"
#include "plots/plot2d/dynamic_display.h"
#include "plots/plot2d/thin_plot_data.h"
#include "plots/plot2d/waveform_buffers.h"
#include "plots/view/plot_view_window.h"
#include "schematic/drag_selection.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_editor_session.h"
#include "schematic/library/component_find.h"
#include "schematic/library/migration.h"
#include "schematic/library/package_editor_model.h"
#include "schematic/library/shape_editor_session.h"
#include "schematic/library/shape_library_list.h"
#include "schematic/library/package_library.h"
#include "schematic/render/cir_window_view.h"
#include "schematic/render/in_place_text_edit.h"
#include "schematic/render/picture_animation.h"
#include "schematic/run_value_labels.h"
#include "schematic/schematic_commands.h"
#include "ui/bars/button_images.h"
#include "ui/bars/command_pictures.h"
#include "ui/bars/document_tabs.h"
#include "ui/bars/prompt_text.h"
#include "ui/bars/toolbar_ids.h"
#include "ui/demo/demo_interpreter.h"
#include "ui/documents/ct_view_rules.h"
#include "ui/documents/document_windows.h"
#include "ui/documents/io_document.h"
#include "ui/documents/schematic_run.h"
#include "ui/documents/untitled_documents.h"
#include "ui/prefs/preference_options.h"
#include "ui/prefs/preferences_section.h"
#include "ui/sliders/slider_record.h"
#include "ui/services/autorun/batch_state.h"
#include "ui/services/autorun/usage_file.h"
#include "ui/settings/settings_file.h"
#include "ui/shell/component_menus.h"
#include "ui/shell/component_palettes.h"
#include "ui/shell/dropped_files.h"
#include "ui/shell/file_commands.h"
#include "ui/shell/frame_commands.h"
#include "ui/shell/idle_work.h"
#include "ui/shell/language_catalogue.h"
#include "ui/shell/menu_builders.h"
#include "ui/shell/sanity_limits.h"
#include "ui/shell/statistics_lines.h"
#include "ui/shell/system_info.h"
#include "ui/shell/update_test.h"
#include "ui/windows/about_dlg.h"
#include "ui/windows/analysis_limits_dlg.h"
#include "ui/windows/animate_options_dlg.h"
#include "ui/windows/calc_dlg.h"
#include "ui/windows/dynamic_modes.h"
#include "ui/windows/plot_window.h"
#include "ui/windows/clipboard_list_dlg.h"
#include "ui/windows/command_actions.h"
#include "ui/windows/component_palette_bar.h"
#include "ui/windows/default_properties_sheet.h"
#include "ui/windows/demo_player.h"
#include "ui/windows/document_tab_strip.h"
#include "ui/windows/document_window_service.h"
#include "ui/windows/error_bar.h"
#include "ui/windows/filter_designer.h"
#include "ui/windows/find_in_files_dlg.h"
#include "ui/windows/frame_dock_state.h"
#include "ui/windows/global_settings_dlg.h"
#include "ui/windows/help_dialogs.h"
#include "ui/windows/ibis_dlg.h"
#include "ui/windows/io_view.h"
#include "ui/windows/main_tool_bars.h"
#include "ui/windows/mc_case_circuits_dlg.h"
#include "ui/windows/mdl_limits_dlg.h"
#include "ui/windows/mdl_window.h"
#include "ui/windows/measurements_bar.h"
#include "ui/windows/message_pump.h"
#include "ui/windows/monte_carlo_options_dlg.h"
#include "ui/windows/optimize_command.h"
#include "ui/windows/optimize_dlg.h"
#include "ui/windows/path_delay_dlg.h"
#include "ui/windows/picture_export.h"
#include "ui/windows/picture_paste.h"
#include "ui/windows/paths_dlg.h"
#include "ui/windows/preference_dialog.h"
#include "ui/windows/sanity_command.h"
#include "ui/windows/sanity_limits_dlg.h"
#include "ui/windows/side_panel_bar.h"
#include "ui/windows/sizing_tab_bar.h"
#include "ui/windows/state_variables_owner.h"
#include "ui/windows/statistics_dlg.h"
#include "ui/windows/status_bar2.h"
#include "ui/windows/stepping_dlg.h"
#include "ui/windows/text_view.h"
#include "ui/windows/tolerance_schematic.h"
#include "ui/windows/top_circuit_document.h"
#include "ui/windows/transfer_function_dlg.h"
#include "ui/windows/update_dialogs.h"
#include "ui/windows/view_drag_tracker.h"
#include "ui/windows/watch_window.h"
#include "ui/windows/waveform_buffer_dlg.h"
#include "ui/windows/window_hosts.h"
#include "ui/windows/windows_dlg.h"
#include "ui/windows/worst_case_command.h"
#include "ui/windows/worst_case_dlg.h"

namespace orvx {

namespace {
CCirHostView* LabelledCircuitView();
}  // namespace

namespace {

CMainFrame* g_mainFrame = nullptr;
FrameAnalysisWindows g_noAnalysis;
FrameAnalysisWindows* g_analysisWindows = &g_noAnalysis;

SaveChangesDialog g_saveChangesDialog;

// The document windows of the main window for the save-changes step.
class FrameSaveChangesHost : public SaveChangesHost {
 public:
  explicit FrameSaveChangesHost(QMdiArea& mdi) {
    for (QMdiSubWindow* window : mdi.subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      CMDIView* view = frame ? frame->view : nullptr;
      if (auto* io = dynamic_cast<CIOView*>(view); io && io->IODocument()) {
        CIODoc* doc = io->IODocument();
        entries_.push_back({doc, window, [doc] { return doc->IsModified() != 0; },
                            [doc] { return doc->Save() == 0; }, [doc] { doc->SetModified(0, 1); }});
      } else if (auto* circuit = dynamic_cast<CCirHostView*>(view); circuit && circuit->CircuitDocument()) {
        CCirDoc* doc = circuit->CircuitDocument();
        QPointer<CCirHostView> host(circuit);
        entries_.push_back({doc, window, [doc] { return doc->modified; },
                            [host] { return host && SaveCircuitWindow(*host); },
                            [doc] { doc->modified = false; }});
      } else if (auto* text = dynamic_cast<CTxtView*>(view); text && text->TextDocument()) {
        CTxtDoc* doc = text->TextDocument();
        QPointer<CTxtView> host(text);
        entries_.push_back({doc, window, [doc] { return doc->modified; },
                            [host, doc] { return host && host->SaveTextAs(doc->pathName); },
                            [doc] { doc->modified = false; }});
      }
    }
  }
  bool PromptsOff() override { return AutoRunMode() != kAutoRunNone || !Preferences().warnings[kWarnFile]; }
  std::vector<Document> DocumentsWithWindow() override {
    std::vector<Document> docs;
    for (const Entry& e : entries_) docs.push_back({static_cast<void*>(e.id), PathOf(e), e.modified()});
    return docs;
  }
  bool ChooseDocumentsToSave(const std::string& word, const std::vector<std::string>& names,
                             std::vector<bool>& ticked) override {
    if (g_saveChangesDialog) return g_saveChangesDialog(word, names, ticked);
    // No dialog: each modified document asks in turn, with Yes to All and
    // No to All when there are several; a document is saved as it is asked.
    int answer = 0;
    std::size_t i = 0;
    for (const Entry& e : entries_) {
      if (!e.modified()) continue;
      const std::string path = PathOf(e);
      const std::string name = path.empty() ? std::string("unnamed") : GetFileName(path);
      if (answer != kAnswerYesToAll && answer != kAnswerNoToAll) {
        answer = IODocumentHost().Ask(nullptr, kMsgSaveChanges, name, names.size() > 1);
        if (answer == kAnswerCancel) return false;
      }
      if ((answer == kAnswerYes || answer == kAnswerYesToAll) && !e.save()) return false;
      if (i < ticked.size()) ticked[i++] = false;
    }
    return true;
  }
  bool Save(void* document, int) override {
    for (const Entry& e : entries_)
      if (static_cast<void*>(e.id) == document) return e.save();
    return false;
  }
  void Close(void* document) override {
    for (const Entry& e : entries_) {
      if (static_cast<void*>(e.id) != document) continue;
      // The user has decided about its changes; the window must not ask again.
      e.decided();
      if (e.window) e.window->close();
    }
  }

 private:
  struct Entry {
    CDoc* id;
    QPointer<QMdiSubWindow> window;
    std::function<bool()> modified;
    std::function<bool()> save;
    std::function<void()> decided;
  };
  static std::string PathOf(const Entry& e) { return e.id->pathName; }
  std::vector<Entry> entries_;
};

QRect ToQRect(const FrameRect& r) { return QRect(r.x, r.y, r.width, r.height); }
FrameRect ToFrameRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// The document of the topmost circuit or text window when it can run: a
// schematic window's run document, a text window's own document.
CCTDoc* TopRunDocument() {
  CMDIView* view = GetTopDocView();
  if (auto* schematic = dynamic_cast<CCirHostView*>(view)) return schematic->RunDocument();
  return view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr;
}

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

constexpr const char* kToolBarTitles[] = {"File",    "Edit",     "Component", "Windows",
                                          "Options", "Analysis", "Design",    "Help"};

// What a command line needs of the main window; runs and analyses belong to
// the circuit and plot windows, which answer "none" until they exist.
class FrameCommandLineHost : public CommandLineHost {
 public:
  explicit FrameCommandLineHost(CMainFrame& frame) : frame_(frame) {}
  bool AutoRunOrDemo() override { return false; }
  bool DialogOpen() override { return ModalDialogCount() > 0; }
  // A long operation that pumps the events counts as a run: what is handed
  // over meanwhile waits for it.
  bool RunActive() override { return ViewHost().RunInProgress() || PumpingForLongOperation(); }
  bool AnalysisActive() override { return ViewHost().AnalysisPlotCurrent(); }
  bool DynamicMode() override { return ViewHost().DynamicAnalysisMode(); }
  void StopDynamicMode() override { DynamicModes().Stop(true); }
  void CloseAnalysisLimitsDialog() override {}
  void CloseAnalysisWindow() override {}
  void BringMainWindowToFront() override { frame_.BringMainWindowToFront(); }
  void ReportWarning(const std::string& text) override { VerboseLog("%s\n", text.c_str()); }
  int DocumentKind(const std::string& path) override {
    std::string p = path;
    const int kind = FindDocumentFile(p, kLookupOpen, -1, 0);
    return kind == 2 && KnownExtensionIndex(path) < 0 ? -1 : kind;
  }
  void OpenDocumentOfKind(const std::string& path, int kind) override {
    orvx::OpenDocumentOfKind(path, kind);
  }
  bool HasTopDocumentContext() override { return TopRunDocument() != nullptr; }
  void RunCommand(int id) override { frame_.OnCommand(id); }
  // Through the run lifecycle, which reports a start that fails.
  void RunAnalysisOnTopDocument(int analysis) override {
    if (CCTDoc* doc = TopRunDocument()) doc->RunAnalysis(analysis);
  }

 private:
  CMainFrame& frame_;
};

class FrameDropHost : public DropHost {
 public:
  explicit FrameDropHost(CommandLineHost& commands) : commands_(commands) {}
  std::string ResolveShortcut(const std::string& path) override {
    const QFileInfo info(QString::fromStdString(path));
    return info.isSymLink() ? info.symLinkTarget().toStdString() : std::string();
  }
  int DocumentKind(const std::string& path) override { return commands_.DocumentKind(path); }
  bool AnalysisActive() override { return commands_.AnalysisActive(); }
  bool PictureSize(const std::string&, int&, int&) override { return false; }

 private:
  CommandLineHost& commands_;
};

// The idle pass of the main window: the rules are ui/shell/idle_work.h.
class FrameIdleHost : public IdleHost {
 public:
  explicit FrameIdleHost(CMainFrame& frame) : frame_(frame) {}
  bool MainFrameExists() override { return true; }
  bool DemoPlaying() override { return false; }
  bool ModalDialog() override { return ModalDialogCount() > 0; }
  bool DialogOpen() override { return ModalDialogCount() > 0; }
  bool RunActive() override { return ViewHost().RunInProgress(); }
  bool RunPaused() override { return ViewHost().RunPaused(); }
  bool AnalysisActive() override { return ViewHost().AnalysisPlotCurrent(); }
  bool DynamicMode() override { return ViewHost().DynamicAnalysisMode(); }
  bool AutoSaveOn() override { return MainWindowSettings().autoSave != 0; }
  int AutoSaveMinutes() override {
    const int minutes = MainWindowSettings().autoSaveMinutes;
    return minutes > 0 ? minutes : kDefaultAutoSaveMinutes;
  }
  long long NowSeconds() override {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
  }
  void RunDiskCheck() override { frame_.OnCommand(kCmdCheckDiskChanges); }
  void RunQueuedCommandLine() override { frame_.CommandLine().RunQueued(); }
  // The values under the mouse in the active plot window: its X and Y in
  // the track pane while the pointer is over one of its plots. The pane is
  // cleared only of what this step wrote.
  void UpdateCursorReadout() override {
    MainStatusBar* status = frame_.Status();
    if (!status || !status->Usable()) return;
    std::string text;
    if (CPlotViewWnd* window = g_analysisWindows->CurrentPlotWindow();
        window && !(RunActive() && !RunPaused()))
      if (window->isVisible()) {
        const QPoint at = window->mapFromGlobal(QCursor::pos());
        std::string x, y;
        int form = 0;
        if (window->rect().contains(at) && window->view.MouseValues({at.x(), at.y()}, x, y, &form)) {
          // Charts label their two values.
          std::string labels[2];
          if (form == 1 || form == 2)
            for (int i = 0; i < 2; ++i) {
              char buffer[128];
              buffer[0] = 0;
              LoadResString(buffer, sizeof buffer,
                            (form == 1 ? kReadoutForm1Labels : kReadoutForm2Labels)[i]);
              labels[i] = buffer;
            }
          text = CursorReadoutText(form, x, y, labels[0], labels[1]);
        }
      }
    if (text == shown_) return;
    status->SetTrackText(text);
    shown_ = text;
  }
  void KeepToolWindowsOnScreen() override {
    if (AutoRunMode() == kAutoRunNone) KeepPalettesOnScreen();
  }
  // Every modified file document with a file and a window is saved in place.
  void AutoSaveDocuments() override {
    for (QMdiSubWindow* window : frame_.MdiArea()->subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      auto* view = frame ? dynamic_cast<CIOView*>(frame->view) : nullptr;
      CIODoc* doc = view ? view->IODocument() : nullptr;
      if (doc && !doc->untitled && !doc->pathName.empty() && doc->IsModified()) doc->Save();
    }
  }

 private:
  CMainFrame& frame_;
  std::string shown_;  // the read-out this step last wrote
};

constexpr int kIdleIntervalMs = 200;
constexpr int kClosePollMs = 100;  // the close retried while a run stops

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

// The file documents of the main window's document area for the check of
// files changed on disk.
class FrameDiskCheckHost : public DiskCheckHost {
 public:
  explicit FrameDiskCheckHost(CMainFrame& frame) : frame_(frame) {}
  bool MustWait() override {
    return ViewHost().AnalysisPlotCurrent() || ModalDialogCount() > 0 || AutoRunMode() != kAutoRunNone;
  }
  std::vector<Document> DocumentsWithFileAndWindow() override {
    std::vector<Document> docs;
    for (QMdiSubWindow* window : frame_.MdiArea()->subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      auto* view = frame ? dynamic_cast<CIOView*>(frame->view) : nullptr;
      CIODoc* doc = view ? view->IODocument() : nullptr;
      if (doc && !doc->untitled && !doc->pathName.empty())
        docs.push_back({doc, doc->pathName, doc->IsModified() != 0, doc->fileTime});
    }
    return docs;
  }
  bool FileTime(const std::string& path, std::int64_t* time) override {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return false;
    *time = info.lastModified().toSecsSinceEpoch();
    return true;
  }
  bool Writable(const std::string& path) override {
    return QFileInfo(QString::fromStdString(path)).isWritable();
  }
  void SetWritable(void* document, bool writable) override {
    static_cast<CIODoc*>(document)->writable = writable;
  }
  bool Ask(int message, const std::string& path) override {
    return ReportMessage(nullptr, 0, "SE", 36, message, path.c_str()) == kAnswerYes;
  }
  void Reload(void* document) override { static_cast<CIODoc*>(document)->Reload(); }
  void RememberTime(void* document, std::int64_t time) override {
    static_cast<CIODoc*>(document)->fileTime = time;
  }
  void Refresh(void*) override {}

 private:
  CMainFrame& frame_;
};

QtMonitorQuery g_monitors;

}  // namespace

CMainFrame* MainFrame() { return g_mainFrame; }

void SetSaveChangesDialog(SaveChangesDialog dialog) { g_saveChangesDialog = std::move(dialog); }

bool CMainFrame::SaveChangesOfAll(bool closing) {
  FrameSaveChangesHost host(*mdi_);
  if (!orvx::SaveChangesOfAll(host, closing)) return false;
  // Windows of other documents close on their own terms.
  for (QMdiSubWindow* window : mdi_->subWindowList())
    if (!window->close()) return false;
  return true;
}

void SetFrameAnalysisWindows(FrameAnalysisWindows* windows) {
  g_analysisWindows = windows ? windows : &g_noAnalysis;
}

CMainFrame::CMainFrame(bool firstInstance) : first_(firstInstance) {
  g_mainFrame = this;
  // The desktop's monitors, before the settings are read: the tool bars'
  // default buttons follow the screen's width, and stored window places
  // are checked against the screens.
  Services::SetMonitors(&g_monitors);
  setObjectName("ov110");
  auto* area = new CMDIClientArea(this);
  mdi_ = area;
  setCentralWidget(mdi_);
  SetDocumentTabHost(new DocumentTabHost(area));
  setAcceptDrops(true);
  commandHost_ = std::make_unique<FrameCommandLineHost>(*this);
  commandLine_ = std::make_unique<CommandLineRunner>(*commandHost_);
  SetMainTitle();
  idleHost_ = std::make_unique<FrameIdleHost>(*this);
  auto* idle = new QTimer(this);
  connect(idle, &QTimer::timeout, this, [this] {
    if (PumpingForLongOperation()) return;
    OnIdle(idle_, *idleHost_, 0);
    // The bars' buttons follow their commands' states a few times a second.
    UpdateMainToolBars(*this);
  });
  idle->start(kIdleIntervalMs);
  qApp->installEventFilter(this);
  InstallDynamicModes(*this);
  // A run asks from its own thread for the stepping or Monte Carlo options
  // dialog (rows or options it cannot use) and counts stepped runs.
  QPointer<CMainFrame> self(this);
  SteppingDocumentHooks().postCommand = [self](CG2DDoc&, int command) {
    QMetaObject::invokeMethod(
        qApp,
        [self, command] {
          if (self) self->OnCommand(command);
        },
        Qt::QueuedConnection);
  };
  SteppingDocumentHooks().countUse = [](int id) {
    QMetaObject::invokeMethod(
        qApp, [id] { CountCommandUse(id); }, Qt::QueuedConnection);
  };
  InstallSliderBars();
}

int CMainFrame::ClientAreaTop() const { return mdi_ ? mdi_->geometry().top() : 0; }

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  UninstallDynamicModes();
  FreePackageLibraries();
  if (&Services::Monitors() == &g_monitors) Services::SetMonitors(nullptr);
  if (&ViewHost() == this) SetViewHost(nullptr);
  SetDocumentTabHost(nullptr);
  if (g_mainFrame == this) {
    g_mainFrame = nullptr;
    SteppingDocumentHooks().postCommand = nullptr;
    SteppingDocumentHooks().countUse = nullptr;
    // The fills and their decoded pictures live as long as the program's
    // window.
    FreeFillPatterns();
    ClearFillPictures();
  }
}

void CMainFrame::RegisterDocumentTemplates(std::span<const DocumentTemplateRow> rows) {
  templates_.assign(rows.begin(), rows.end());
}

void CMainFrame::PlaceMainWindow(bool quiet) {
  if (quiet) {
    move(0, 0);
    resize(300, 110);
    showMinimized();
  } else {
    showMaximized();
  }
}

void CMainFrame::SetMainTitle() { setWindowTitle(QString::fromStdString(MainTitle(first_))); }

bool CMainFrame::CreateStatusBar(bool visible) {
  if (!status_) status_ = new MainStatusBar(this);
  const MainWindowPreferences& prefs = MainWindowSettings();
  status_->settings = {false, prefs.statusBarTrack != 0, prefs.statusBarShowTime != 0,
                       prefs.statusBarThreads != 0};
  return status_->CreateStatusBar(visible);
}

bool CMainFrame::CreateToolBars() {
  // A button is its command's action, with the image drawn from the
  // program's strips.
  InstallCommandActions(*this);
  InstallProgramStrips();
  InstallProgramBitmaps();
  InstallButtonImageSources();
  InstallComponentButtonSources();
  // Without settings read (a first start, a test) the bars show their
  // defaults at this screen's width.
  if (MainEntries().empty()) {
    if (BuildMainEntryList() != 0) return false;
    SetDefaultShownFlags(0, MainEntries().data(), static_cast<int>(MainEntries().size()), true,
                         ComponentButtonNames().data());
  }
  MapComponentButtons();
  // The steps go to the verbose log, so a start that dies here shows how
  // far it came.
  const bool verbose = VerboseLevel() > 0;
  if (verbose) VerboseLog("CreateToolBars 1\n");
  for (int i = 0; i < 8; ++i) {
    if (verbose) VerboseLog("CreateToolBars a [%d]\n", i);
    auto* bar = new QToolBar(kToolBarTitles[i], this);
    bar->setObjectName(QString::number(kFirstToolBarId + i));
    addToolBar(Qt::TopToolBarArea, bar);
    toolBars_.push_back(bar);
    if (verbose) VerboseLog("CreateToolBars b [%d]\n", i);
    FillMainToolBar(bar, i);
    if (verbose) VerboseLog("CreateToolBars c [%d]\n", i);
  }
  if (verbose) VerboseLog("CreateToolBars 2\n");
  UpdateMainToolBars(*this);
  if (verbose) VerboseLog("CreateToolBars 3\n");
  if (verbose) VerboseLog("CreateToolBars 4\n");
  if (!CreateComponentPalettes(this)) return false;
  FillComponentPalettes();
  if (verbose) VerboseLog("CreateToolBars 5\n");
  return true;
}

bool CMainFrame::OnCommand(int id, int code) {
  const bool noAnalysis = !ViewHost().AnalysisPlotCurrent();
  if (LogsCommand(VerboseLevel(), noAnalysis)) {
    char prompt[512];
    PromptTextForId(prompt, sizeof prompt, id);
    // The prompt's second line when it has one (the first is the status text).
    const char* shown = std::strchr(prompt, '\n') ? std::strchr(prompt, '\n') + 1 : prompt;
    VerboseLog("WM_COMMAND %d %d %s\n", id, code, shown);
  }
  if (IsComponentPlacement(id)) return false;  // the component menu places its component
  CountCommandUse(id);
  if (id == kCmdToggleStatusBar && status_) {
    status_->ToggleStatusBar();
    return true;
  }
  if (id == kCmdToggleErrorBar && errors_) {
    errors_->ToggleErrorBar();
    return true;
  }
  if (id == kCmdClearErrorBar && errors_) {
    errors_->Clear();
    return true;
  }
  if (OnPaletteCommand(id)) return true;
  if (RunSliderCommand(id)) return true;
  if (RunPanelCommand(id)) {
    if (id == kCmdPanel) {
      if (QLayout* own = layout()) own->activate();
    }
    return true;
  }
  if (id == kCmdWindowTabs) {
    if (TheDocumentTabHost()) {
      GetDocumentTabSettings().show = !GetDocumentTabSettings().show;
      ApplyDocumentTabSettings();
    }
    return true;
  }
  if (id == kCmdMainToolBars) {
    ToggleMainToolBars(*this);
    return true;
  }
  if (id == kCmdDefaultMainToolBars) {
    ResetMainToolBars(*this);
    return true;
  }
  if (id == kCmdPreferences) {
    OpenPreferences(this, false);
    return true;
  }
  if (id == kCmdDefaultPreferences) {
    if (CommandEnabled(id)) OpenDefaultProperties(this);
    return true;
  }
  if (id == kCmdPrintSetup) {
    if (!PrintJobRunning()) PrintSetupCommand(WindowOf(this));
    return true;
  }
  FrameRect rect;
  if (FixedMainWindowSize(id, &rect)) {
    showNormal();
    setGeometry(rect.x, rect.y, rect.width, rect.height);
    return true;
  }
  int kind = -1;
  bool probe = false;
  if (AnalysisStartCommand(id, &kind, &probe)) {
    if (!CommandEnabled(id)) return true;
    DynamicModes().Stop(true);  // an analysis takes the circuit over
    if (id == kCmdHarmonicDistortion) ShowDidYouKnowTip(6802, &g_tipHarmonicDistortion);
    RunAnalysisCommand(TopRunDocument(), id);  // a start that fails is reported there
    return true;
  }
  if (const int recent = RecentFileIndex(id); recent >= 0) {
    if (CommandEnabled(id)) OpenRecentFile(recent);
    return true;
  }
  if (id >= kRecentComponentFirst && id < kRecentComponentFirst + kRecentListMaximum) {
    // A last-used part becomes the part to place (the component tool);
    // a part no library holds any more does nothing.
    constexpr int kRecentPartTool = 17562;
    if (ComponentDef* def = GetRecentComponent(id, nullptr)) {
      CurrentPlacementComp() = def;
      if (CMDIView* view = GetActiveView(); view && view->IsCircuitView()) view->SetToolMode(kRecentPartTool);
      SetPanelsObject(def);
    }
    return true;
  }
  if (const HelpCommand* help = FindHelpCommand(id)) {
    if (help->kind == HelpCommand::kDocument) {
      OpenHelpDocument(help->document, kFileTypeDocument);
      return true;
    }
    if (help->kind == HelpCommand::kContext) {
      Services::Help().ShowHelpContext(id);
      return true;
    }
    if (help->kind == HelpCommand::kContents || help->kind == HelpCommand::kSearch) {
      // The help's start, with its contents and index.
      Services::Help().ShowKeywordHelp({});
      return true;
    }
    if (help->kind == HelpCommand::kTip) {
      RunTipOfTheDay(this);
      return true;
    }
    if (help->kind == HelpCommand::kUpdates) {
      CheckForUpdates(this);
      return true;
    }
  }
  if (id == kCmdFileCleanup) {
    OnFileCleanup(this);
    return true;
  }
  if (id == kCmdDemoAbout) {
    RunAboutDialog(this);
    return true;
  }
  if (IsDemoTopic(id)) {
    if (CommandEnabled(id)) StartDemo(id);
    return true;
  }
  if (id == kDemoNoteCommand) {
    OnDemoNote();
    return true;
  }
  if (id == kDemoFinishedCommand) {
    OnDemoFinished();
    return true;
  }
  const WindowListCommand list = FindWindowListCommand(id);
  if (list.list >= 0) {
    // Other lists' add commands are their plot windows' own.
    if (list.addCommand && !g_analysisWindows->HandlesAddCommand(list.list)) return false;
    if (!CommandEnabled(id)) return true;
    if (list.addCommand) {
      g_analysisWindows->AddListWindow(list.list);
      return true;
    }
    if (list.listCommand)
      g_analysisWindows->OpenWindowList(list.list);
    else
      g_analysisWindows->ShowListWindow(list.list, list.show);
    return true;
  }
  switch (id) {
    case kCmdExitAnalysis:
      ExitCurrentAnalysis();
      return true;
    case kCmdExitDynamicAnalysis:
      if (DynamicModes().On()) DynamicModes().Stop(true);
      return true;
    case kCmdDynamicAC:
    case kCmdDynamicDC:
      if (CommandEnabled(id)) DynamicModes().Start(id, false);
      return true;
    case kCmdDynamicAutoRun:
      Preferences().dynamicAutoRun = Preferences().dynamicAutoRun ? 0 : 1;
      return true;
    case kCmdStateVariablesEditor: {
      // The circuit of the analysis shown, else the top window's.
      CCTDoc* circuit =
          CurrentAnalysis().circuitDocument ? CurrentAnalysis().circuitDocument : TopRunDocument();
      ShowOpStateVarsDialog(circuit, this);
      return true;
    }
    case kCmdOpenLimits:  // also the limits asked for by another thread
      if (DynamicModes().On())
        OpenDynamicLimits();
      else
        OpenCurrentLimits();
      return true;
    case kCmdShowWatch:
      ToggleWatchWindow();
      return true;
    case kCmdMeasurements:  // the measurements bar of the current plot
      if (CommandEnabled(id)) MeasurementsCommand(CurrentAnalysis().plotDocument);
      return true;
    case kCmdBreakpoints:
      if (CommandEnabled(id)) RunBreakpointDialog(this);
      return true;
    case kCmdIbisTranslator: {
      if (!CommandEnabled(id)) return true;
      // The translator in library mode, without a parent or batch request.
      CIbisTranslatorDlg dialog(nullptr);
      dialog.DoModal();
      return true;
    }
    case kCmdFileCloseAll:
      if (CommandEnabled(id)) SaveChangesOfAll(false);
      return true;
    case kCmdFileNew:
      if (CommandEnabled(id)) NewDocument();
      return true;
    case kCmdFileOpen:
      if (CommandEnabled(id)) OpenDocuments();
      return true;
    // The model program's own New and Open (File menu).
    case kCmdMdlNewDocument:
      if (CommandEnabled(id)) CreateUntitledDocument(kNewModelProgram, "mdl");
      return true;
    case kCmdMdlOpenDocuments:
      if (CommandEnabled(id)) RunOpenDocumentsCommand(this, kKindModelProgram);
      return true;
    case kMdlLimitsDialog:
      if (CommandEnabled(id)) RunParameterLimitsDialog(this);
      return true;
    case kCmdExitItem:
      // The same close as the window's close box: the run stops first, the
      // save question comes, Cancel keeps the program running.
      QTimer::singleShot(0, this, [this] { close(); });
      return true;
    case kCmdMakeQuarter:
      if (CommandEnabled(id)) TileAnalysisWindows();
      return true;
    case kCmdMakeMaxMultiple:
      if (CommandEnabled(id)) SpanAllMonitors();
      return true;
    case kRunQueuedCommandLine:
      commandLine_->RunQueued();
      return true;
    case kCmdCheckDiskChanges: {
      FrameDiskCheckHost host(*this);
      if (idle_.diskChecking) return true;
      DiskCheckFlags flags{idle_.diskCheckPostponed, false};
      idle_.diskChecking = true;
      CheckDocumentsChangedOnDisk(flags, host);
      idle_.diskChecking = false;
      idle_.diskCheckPostponed = flags.postponed;
      return true;
    }
    case kCmdOperatingPointMethods:
      if (IOPMethodsCommandHost* host = OPMethodsCommandHost(); host && OperatingPointMethodsEnabled(*host))
        OnOperatingPointMethods(*host);
      return true;
    case kCmdBufferDialog:
      if (CommandEnabled(id)) OpenWaveformBufferDialog();
      return true;
    case kCmdPlotEvery:  // the current analysis's plot-every and thinning dialog
      PlotEveryCommand();
      return true;
    case kCmdTransferFunction:
      if (CommandEnabled(id)) OnTransferFunctionCommand(this);
      return true;
    case kCmdWorstCaseAnalysis:
    case kCmdWorstCaseOfAnalysis:
      if (CommandEnabled(id)) OnWorstCaseCommand(this, id);
      return true;
    case kCmdOptimize:
      if (CommandEnabled(id)) OnOptimizeCommand(this);
      return true;
    case kCmdActiveFilters:
    case kCmdPassiveFilters:
      if (CommandEnabled(id)) OnFilterDesignerCommand(this, id);
      return true;
    case kCmdSteppingDialog:
      // Also posted by a run whose stepping rows failed their checks. In a
      // dynamic mode the rows are those of the top circuit's mode document.
      if (DynamicModes().On())
        OpenSteppingDialog(this, DynamicModePlotDocument());
      else if (CurrentAnalysis().currentKind >= 0 || CurrentAnalysis().dynamicMode >= 0)
        OpenSteppingDialog(this, g_analysisWindows->CurrentPlotDocument());
      return true;
    case kCmdLoadMonteCarloFile: {
      CLoadMonteCarloFileDlg dialog(this);
      dialog.DoModal();
      return true;
    }
    case kMonteCarloOptionsDialog:
      // Also posted by a run whose seed or performance text is bad.
      if (CurrentAnalysis().currentKind >= 0) OpenMonteCarloOptions();
      return true;
    case kCmdAnimate:
      if (CommandEnabled(id)) OnAnimateCommand(this);
      return true;
    case kCmdRubberBand:
      // The rubber-band preference: wires follow a dragged selection.
      Preferences().cirRubberBanding = Preferences().cirRubberBanding ? 0 : 1;
      return true;
    case kCmdNodeSnap:
      Preferences().cirNodeSnap = Preferences().cirNodeSnap ? 0 : 1;
      return true;
    case kCmdTextIncrement:
      Preferences().cirTextIncrement = Preferences().cirTextIncrement ? 0 : 1;
      return true;
    case kCmdShowCurrent:
    case kCmdShowPower:
    case kCmdShowCondition:
    case kCmdShowLast:
    case kCmdShowLast + 1:
    case kCmdShowLast + 2:
    case kCmdShowPeak:
    case kCmdResetNodePositions:
      if (CCirHostView* circuit = LabelledCircuitView()) {
        CCirDoc& doc = *circuit->CircuitDocument();
        if (id == kCmdResetNodePositions) {
          ResetRunValueLabels(doc);
          if (doc.circuit.sectionCount > 0)
            ResetNodeLabelOffsets(doc, doc.circuit.GetCurrentSectionOfView(circuit->Window()->Model().currentPane));
        }
        else if (id >= kCmdShowLast && id <= kCmdShowPeak)
          doc.fileSettings.layout.displayMeasure = id - kCmdShowLast;
        else
          doc.fileSettings.show[RunValueSwitch(id)] ^= 1;
        circuit->Window()->update();
      }
      return true;
    case kCommandStatistics: {
      CStatisticsDlg dialog(StatisticsLines(CurrentSystemFacts(), nullptr, nullptr), this);
      dialog.DoModal();
      return true;
    }
    case kCmdMakeMax:
      if (QMdiSubWindow* top = mdi_->activeSubWindow()) top->showMaximized();
      return true;
    case kCalcCommand:
      if (CommandEnabled(id)) CCalcDlg::Open(nullptr);
      return true;
    case kCmdComponentEditor:
      if (!CommandEnabled(id)) return true;
      // The editor rewrites the libraries: the panels let go of their
      // items first and are built again from what the editor left.
      ClearPanels();
      SetPanelSuspend(true);
      RunComponentEditor();
      SetPanelSuspend(false);
      RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
      SetPanelsObject(CurrentPlacementComp());
      // The palettes list the parts by the palette numbers the editor set;
      // the open windows draw their parts from the definitions as edited.
      FillComponentPalettes();
      for (QMdiSubWindow* window : mdi_->subWindowList()) window->update();
      return true;
    case kCmdFileMigrate: {
      if (!CommandEnabled(id) || !HasMigrationWizardRunner()) return true;
      // Component libraries may be replaced: the menus let go of them, and
      // the settings are saved so that Cancel can put them back.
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
      return true;
    }
    case kCmdPackageEditor:
      if (!CommandEnabled(id)) return true;
      RunPackageEditor();
      SaveSettings();  // the package file list
      return true;
    case kCmdFindComponent:
      if (CommandEnabled(id)) RunFindComponent();
      return true;
    case kCmdShapeEditor:
    case kCmdTitleBlockEditor:
      if (!CommandEnabled(id)) return true;
      ClearPanels();
      SetPanelSuspend(true);
      RunShapeEditor(id == kCmdTitleBlockEditor);
      SetPanelSuspend(false);
      RefreshPanels(kPanelBrowse | kPanelSearch | kPanelFavorites);
      SaveSettings();
      return true;
    case kCmdWindows: {
      std::unique_ptr<IWindowListSource> source = MdiWindowListSource(mdi_);
      CWindowsDlg dialog(WindowListMode::kAllWindows, *source, this);
      dialog.DoModal();
      return true;
    }
    case kCmdSanityCheck:
      if (CommandEnabled(id)) RunSanityCheckCommand();
      return true;
    case kCmdSanityLimits:
      if (CommandEnabled(id)) {
        CSanityLimitsDlg dialog(this);
        dialog.DoModal();
      }
      return true;
    case kFindInFilesTemplate:
      if (CommandEnabled(id)) OnFindInFilesCommand(this);
      return true;
    case kPathsTemplate:
      if (CommandEnabled(id)) OnPathsCommand(this);
      return true;
    case kCmdEditClipboardList:
      EditClipboardList(this);
      return true;
    case kCmdCopyImageToList:
      if (ClipboardHoldsPicture()) AddImageFromClipboard(this);
      return true;
    case kCmdGlobalSettings: {
      CGlobalSettingsDlg dialog([] { return TopRunDocument(); }, this);
      const int answer = dialog.DoModal();
      SaveSettings();  // whatever the outcome
      // New settings change what a dynamic mode shows.
      if (answer == kIdOk && DynamicModes().On()) RefreshAllCircuitWindows(false);
      return true;
    }
    default:
      // The plot window's commands (Run, Stop, numeric output, ...).
      return g_analysisWindows->RunPlotCommand(id);
  }
}

bool CMainFrame::HasCommandHandler(int id) const {
  if (IsSliderCommand(id)) return true;
  if (id == kCmdToggleStatusBar || id == kCmdToggleErrorBar || id == kCmdClearErrorBar) return true;
  if (id == kCmdMainToolBars || id == kCmdDefaultMainToolBars || id == kCmdPreferences) return true;
  if (id == kCmdDefaultPreferences) return true;
  if (id == kCmdPanel || id == kCmdPanelScale || id == kCmdWindowTabs) return true;
  if (id >= kCmdPaletteFirst && id <= kCmdPaletteLast) return true;
  if (id == kCmdDemoAbout || id == kCmdEditClipboardList || id == kCmdCopyImageToList) return true;
  if (IsDemoTopic(id) || id == kDemoNoteCommand || id == kDemoFinishedCommand) return true;
  FrameRect rect;
  int kind = -1;
  bool probe = false;
  if (FixedMainWindowSize(id, &rect) || AnalysisStartCommand(id, &kind, &probe) || RecentFileIndex(id) >= 0)
    return true;
  if (const HelpCommand* help = FindHelpCommand(id))
    return help->kind == HelpCommand::kDocument || help->kind == HelpCommand::kContext ||
           help->kind == HelpCommand::kContents || help->kind == HelpCommand::kSearch ||
           help->kind == HelpCommand::kTip || help->kind == HelpCommand::kUpdates;
  if (id == kCmdFileCleanup) return true;
  const WindowListCommand list = FindWindowListCommand(id);
  if (list.list >= 0) return !list.addCommand || g_analysisWindows->HandlesAddCommand(list.list);
  // The editor's window is installed by the library windows above this layer.
  if (id == kCmdComponentEditor) return HasComponentEditorRunner();
  if (id == kCmdPackageEditor) return HasPackageEditorRunner();
  if (id == kCmdFileMigrate) return HasMigrationWizardRunner();
  if (id >= kRecentComponentFirst && id < kRecentComponentFirst + kRecentListMaximum) return true;
  if (id == kCmdFindComponent) return HasFindComponentRunner();
  if (id == kCmdShapeEditor || id == kCmdTitleBlockEditor) return HasShapeEditorRunner();
  switch (id) {
    case kCmdExitAnalysis:
    case kCmdExitDynamicAnalysis:
    case kCmdDynamicAC:
    case kCmdDynamicDC:
    case kCmdDynamicAutoRun:
    case kCmdActiveFilters:
    case kCmdPassiveFilters:
    case kCmdPrintSetup:
    case kCmdStateVariablesEditor:
    case kCmdOpenLimits:
    case kCmdShowWatch:
    case kCmdMeasurements:
    case kCmdBreakpoints:
    case kCmdIbisTranslator:
    case kCmdFileCloseAll:
    case kCmdFileNew:
    case kCmdFileOpen:
    case kCmdMdlNewDocument:
    case kCmdMdlOpenDocuments:
    case kMdlLimitsDialog:
    case kCmdExitItem:
    case kCmdMakeQuarter:
    case kCmdMakeMaxMultiple:
    case kCmdOperatingPointMethods:
    case kCmdBufferDialog:
    case kCmdPlotEvery:
    case kCmdTransferFunction:
    case kCmdWorstCaseAnalysis:
    case kCmdWorstCaseOfAnalysis:
    case kCmdOptimize:
    case kCmdSteppingDialog:
    case kCmdLoadMonteCarloFile:
    case kMonteCarloOptionsDialog:
    case kCmdAnimate:
    case kCmdRubberBand:
    case kCmdNodeSnap:
    case kCmdTextIncrement:
    case kCmdShowCurrent:
    case kCmdShowPower:
    case kCmdShowCondition:
    case kCmdShowLast:
    case kCmdShowLast + 1:
    case kCmdShowLast + 2:
    case kCmdShowPeak:
    case kCmdResetNodePositions:
    case kCommandStatistics:
    case kCmdMakeMax:
    case kCalcCommand:
    case kCmdWindows:
    case kCmdSanityCheck:
    case kCmdSanityLimits:
    case kCmdGlobalSettings:
    case kFindInFilesTemplate:
    case kPathsTemplate:
      return true;
    default:
      return false;
  }
}

// The window as it shows, or its selection box; a null image when there is
// nothing to copy. A circuit window's box is in drawing units of its
// current pane; other windows keep theirs in client pixels.
QImage CaptureWindowBitmap(CMDIView& view, bool selectionOnly) {
  WindowCaptureFacts facts;
  facts.client = {0, 0, view.width(), view.height()};
  const QPoint origin = view.mapToGlobal(QPoint(0, 0));
  facts.clientOnScreen = {origin.x(), origin.y()};
  QScreen* screen = view.screen() ? view.screen() : QGuiApplication::primaryScreen();
  const QRect desktop = screen ? screen->virtualGeometry() : QRect(origin, view.size());
  facts.virtualScreen = {desktop.left(), desktop.top(), desktop.left() + desktop.width(),
                         desktop.top() + desktop.height()};
  facts.hScrollHeight = facts.vScrollWidth = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  facts.textWindow = view.kind == kKindSpiceText;
  // The circuit view has no meta-object of its own, so the children are
  // told apart by their type, not by the object finder.
  CCirWindowView* circuit = nullptr;
  for (QWidget* child : view.findChildren<QWidget*>())
    if ((circuit = dynamic_cast<CCirWindowView*>(child))) break;
  facts.circuitWindow = view.IsCircuitView() && circuit;
  if (facts.circuitWindow && circuit->Document())
    facts.sections = circuit->Document()->circuit.GetSectionCount();
  const CDoc* doc = view.Document();
  if (selectionOnly && doc && doc->selectionRect.left != -1) {
    const DocRect& r = doc->selectionRect;
    RectI box{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
              std::max(r.top, r.bottom)};
    if (facts.circuitWindow) {
      const int pane = circuit->Model().currentPane;
      const GridPoint a = circuit->Input().DrawingToPane(pane, {box.left, box.top});
      const GridPoint b = circuit->Input().DrawingToPane(pane, {box.right, box.bottom});
      const QPoint at = circuit->mapTo(&view, QPoint(0, 0));
      box = {a.x + at.x(), a.y + at.y(), b.x + at.x() + 1, b.y + at.y() + 1};
    }
    facts.useSelection = true;
    facts.selection = box;
  }
  // A Monte Carlo window showing its statistics takes 2 pixels of its frame
  // on every side and reaches down to the frame's client bottom, so that
  // the fields below the histogram are in the picture.
  const auto* histogram = view.kind == kKindMonteCarlo ? dynamic_cast<const CMCDoc*>(doc) : nullptr;
  if (histogram && histogram->settings.options[0] != 0) {
    QWidget* client = &view;
    for (QWidget* w = view.parentWidget(); w; w = w->parentWidget())
      if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
        if (frame->widget()) client = frame->widget();
        break;
      }
    facts.widenToFrame = true;
    facts.frameClientBottom = client->mapToGlobal(QPoint(0, client->height())).y();
  }
  RectI area;
  if (WindowCaptureArea(facts, &area) != 0) return {};
  // Painted afresh without the feedback of the mouse, and shown with it
  // again afterwards.
  view.HideHoverForCapture();
  if (facts.circuitWindow) circuit->ClearFeedbackForCapture();
  const QRect taken(area.left, area.top, area.right - area.left, area.bottom - area.top);
  // An area past the view's own edges is taken from the window it sits in.
  QWidget* source = &view;
  QRect from = taken;
  if (!view.rect().contains(taken)) {
    source = view.window();
    from.moveTopLeft(view.mapTo(source, taken.topLeft()));
  }
  const QImage image = source->grab(from).toImage();
  view.update();
  return image;
}

void CMainFrame::CopyBitmapToClipboard(CMDIView* view, int selectionOnly) {
  if (!view) return;
  // Nothing to copy leaves the clipboard as it was.
  const QImage image = CaptureWindowBitmap(*view, selectionOnly != 0);
  if (!image.isNull()) QApplication::clipboard()->setImage(image);
}

void CMainFrame::OpenDropDown(CMDIView* view, int command) {
  QAction* action = view ? CommandAction(command) : nullptr;
  if (action && action->isEnabled()) action->trigger();
}

int CMainFrame::DragTrackerCommand(std::intptr_t argument, std::uint32_t opcode) {
  return ForwardViewTrackerCommand(argument, opcode);
}

void CMainFrame::ExportPicture(CMDIView* view, int command) {
  if (view) orvx::ExportPicture(*view, command);
}

bool CMainFrame::ClipboardHasPicture() { return ClipboardPictureFormats().Any(); }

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

namespace {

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

bool CMainFrame::CommandChecked(int id) {
  if (IsSliderCommand(id)) {
    bool checked = false;
    SliderCommandEnabled(id, &checked);
    return checked;
  }
  if (id == kCmdPanel) return PanelCommandChecked(id);
  if (id == kCmdStateVariablesEditor) return OpenStateVariablesEditor() != nullptr;
  if (id == kCmdWindowTabs) return GetDocumentTabSettings().show;
  if (id == kCmdToggleStatusBar) return status_ && status_->Usable();
  if (id == kCmdToggleErrorBar) return errors_ && errors_->IsShown();
  if (id == kCmdMainToolBars) return AnyMainToolBarVisible(*this);
  if (id == kCmdMeasurements) return MeasurementsBarShown(CurrentAnalysis().plotDocument);
  if (id == kCmdRubberBand) return Preferences().cirRubberBanding != 0;
  if (id == kCmdNodeSnap) return Preferences().cirNodeSnap != 0;
  if (id == kCmdTextIncrement) return Preferences().cirTextIncrement != 0;
  if (id == kCmdDynamicAC || id == kCmdDynamicDC) return DynamicModes().Mode() == DynamicModeController::ModeOfCommand(id);
  if (id == kCmdDynamicAutoRun) return Preferences().dynamicAutoRun != 0;
  if (CCirHostView* circuit = LabelledCircuitView()) {
    const CircuitFileSettings& settings = circuit->CircuitDocument()->fileSettings;
    if (id == kCmdShowCurrent || id == kCmdShowPower || id == kCmdShowCondition)
      return settings.show[RunValueSwitch(id)] != 0;
    if (id >= kCmdShowLast && id <= kCmdShowPeak) return settings.layout.displayMeasure == id - kCmdShowLast;
  }
  return id == kCalcCommand && CCalcDlg::Current() != nullptr;
}

bool CMainFrame::CommandEnabled(int id) {
  if (IsSliderCommand(id)) return SliderCommandEnabled(id, nullptr);
  if (id == kCmdDemoAbout || id == kCmdEditClipboardList) return true;
  if (id == kCmdCopyImageToList) return ClipboardHoldsPicture();
  // No demonstration starts into a running or paused analysis.
  if (IsDemoTopic(id)) return !ViewHost().RunInProgress() && !ViewHost().RunPaused();
  if (id == kCmdPanel || id == kCmdPanelScale) return PanelCommandEnabled(id);
  if (id == kCmdWindowTabs) return TheDocumentTabHost() != nullptr;
  FrameAnalysisWindows& analysis = *g_analysisWindows;
  const WindowListCommand list = FindWindowListCommand(id);
  if (list.list >= 0) {
    FrameCommandState state;
    state.running = ViewHost().RunInProgress();
    state.paused = ViewHost().RunPaused();
    state.analysisShown = analysis.AnalysisShown();
    state.plotDocument = analysis.PlotDocumentCurrent();
    if (list.addCommand && !analysis.AddListWindowEnabled(list.list)) return false;
    return WindowListCommandEnabled(list, state, analysis.WindowsInList(list.list));
  }
  int kind = -1;
  bool probe = false;
  if (AnalysisStartCommand(id, &kind, &probe)) return AnalysisCommandEnabled(id, AnalysisCommandState());
  if (RecentFileIndex(id) >= 0) return CurrentAnalysis().currentKind < 0 && !ViewHost().PathDelayDialogOpen();
  switch (id) {
    case kCmdExitAnalysis:
      return AnalysisToExit();
    case kCmdExitDynamicAnalysis:
      return DynamicModes().On();
    case kCmdDynamicAC:
    case kCmdDynamicDC: {
      // No analysis current, and the mode on or a schematic on top.
      if (CurrentAnalysis().currentKind >= 0) return false;
      if (DynamicModes().Mode() == DynamicModeController::ModeOfCommand(id)) return true;
      const CMDIView* view = GetActiveView();
      return view && view->IsCircuitView() && dynamic_cast<const CCirHostView*>(view);
    }
    case kCmdDefaultPreferences:
      // Not while a modeless tool dialog is open; the analysis limits
      // dialog is no hindrance, the command closes it first.
      return CurrentToolDialog() == nullptr || dynamic_cast<CAnalysisLimitsDlg*>(CurrentToolDialog());
    case kCmdPrintSetup:
      return !PrintJobRunning();
    case kCmdCheckForUpdates:
      return CheckForUpdatesEnabled();
    case kCalcCommand:
    case kFindInFilesTemplate:
      return ModalDialogCount() == 0;
    case kCmdMdlNewDocument:
    case kCmdMdlOpenDocuments:
      // Not while a live analysis is shown or a modeless tool dialog is
      // open; a still analysis window is no hindrance.
      return !ViewHost().DynamicAnalysisMode() && !ViewHost().PathDelayDialogOpen() && !CurrentToolDialog();
    case kCmdFileMigrate:
      // Not while a fit, the path-delay dialog or a live display holds the
      // libraries and settings the wizard replaces.
      return !ViewHost().ModelProgramBusy() && !ViewHost().PathDelayDialogOpen() &&
             !ViewHost().DynamicAnalysisMode() && !DynamicModes().On();
    case kCmdPackageEditor:
      return !analysis.AnalysisShown();
    case kCmdFindComponent: {
      const CMDIView* view = GetActiveView();
      return view && view->IsCircuitView();
    }
    case kCmdComponentEditor:
      return !ViewHost().ModelProgramBusy() && !analysis.AnalysisShown() && !IsComponentEditorOpen();
    case kCmdShapeEditor:
    case kCmdTitleBlockEditor:
      return !analysis.AnalysisShown() && !ShapeEditorOpen() && !IsComponentEditorOpen();
    case kMdlLimitsDialog:
      // Not while a fit uses the limits.
      return !ViewHost().ModelProgramBusy();
    case kCmdShowWatch:
      return analysis.PlotDocumentCurrent() && analysis.AnalysisShown();
    case kCmdMeasurements:
      return CurrentAnalysis().plotDocument != nullptr;
    case kCmdBreakpoints:
      return analysis.PlotDocumentCurrent();
    case kCmdRubberBand:
    case kCmdNodeSnap:
    case kCmdTextIncrement:
      return !ViewHost().RunInProgress();
    case kCmdMakeMax:
      return mdi_->activeSubWindow() != nullptr;
    case kCmdMakeQuarter:
      return analysis.AnalysisShown();
    case kCmdFileCloseAll:
      return mdi_->activeSubWindow() && !ViewHost().ModelProgramBusy() && !analysis.AnalysisShown() &&
             !ViewHost().PathDelayDialogOpen();
    case kCmdMakeMaxMultiple:
      return QGuiApplication::screens().size() > 1;
    case kCmdOperatingPointMethods: {
      IOPMethodsCommandHost* host = OPMethodsCommandHost();
      return host && OperatingPointMethodsEnabled(*host);
    }
    case kCmdBufferDialog:
      return analysis.AnalysisShown() && !ViewHost().RunInProgress() && !ViewHost().RunPaused();
    case kCmdIbisTranslator:
      // Its pre-simulation needs the simulator free: no fitting run, no
      // live analysis and no modeless tool dialog.
      return !ViewHost().ModelProgramBusy() && !ViewHost().DynamicAnalysisMode() &&
             !ViewHost().PathDelayDialogOpen();
    case kCmdSanityCheck:
    case kCmdSanityLimits:
      return !ViewHost().PathDelayDialogOpen() && CurrentAnalysis().dynamicMode < 0;
    case kPathsTemplate:
      return !ViewHost().RunInProgress() && !ViewHost().RunPaused() && !ViewHost().PathDelayDialogOpen();
    case kCmdWorstCaseAnalysis:
    case kCmdWorstCaseOfAnalysis: {
      WorstCaseCommandState state;
      CG2DDoc* plot = analysis.CurrentPlotDocument();
      state.dynamicRunShown = analysis.AnalysisShown();
      state.analysisKind = CurrentAnalysis().currentKind;
      state.plotRunFlags = ViewHost().RunInProgress() || ViewHost().RunPaused();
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
    }
    case kCmdActiveFilters:
    case kCmdPassiveFilters:
      return CurrentAnalysis().currentKind < 0 && !ViewHost().PathDelayDialogOpen() &&
             AutoRunMode() == kAutoRunNone;
    case kCmdOptimize: {
      OptimizeCommandState state;
      const CMDIView* view = GetActiveView();
      state.analysisKind = CurrentAnalysis().currentKind;
      state.plotShown = analysis.AnalysisShown() && analysis.CurrentPlotDocument() != nullptr;
      state.dynamicCircuit = CurrentAnalysis().dynamicMode >= 0 && view && view->IsCircuitView();
      state.runBusy = ViewHost().RunInProgress() || ViewHost().RunPaused();
      return OptimizeCommandEnabled(state);
    }
    case kCmdSteppingDialog: {
      // As the analysis limits: an analysis shown, or dynamic mode over a circuit window.
      const CMDIView* view = GetActiveView();
      const bool dynamicCircuit = CurrentAnalysis().dynamicMode >= 0 && view && view->IsCircuitView();
      return (analysis.AnalysisShown() || dynamicCircuit) && !ViewHost().RunInProgress() &&
             !ViewHost().RunPaused() && OpenSteppingDialogWindow() == nullptr;
    }
    case kMonteCarloOptionsDialog:
      return analysis.AnalysisShown() && !ViewHost().RunInProgress() && !ViewHost().RunPaused();
    case kCmdAnimate:
      return AnimateCommandEnabled();
    case kCmdStateVariablesEditor: {
      // Over the shown analysis's circuit once a run left its solution there;
      // a dynamic mode has no analysis of its own to edit the states of.
      const CurrentAnalysisState& shown = CurrentAnalysis();
      return analysis.AnalysisShown() && shown.dynamicMode < 0 && CircuitHasStates(shown.circuitDocument);
    }
    case kCmdTransferFunction: {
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
    }
    default:
      return true;
  }
}

void CMainFrame::OpenWaveformBufferDialog() {
  FrameAnalysisWindows& analysis = *g_analysisWindows;
  CG2DDoc* document = analysis.CurrentPlotDocument();
  int options = analysis.ProbeMode() ? kBufferNoAddToLimits : kBufferActInPlace;
  if (!document || document->recordCount == 0) options |= kBufferNoAddToPlot;
  CWaveformBufferDlg dialog(this, document, 1, options);
  dialog.DoModal();
}

void CMainFrame::OpenMonteCarloOptions() {
  CG2DDoc* document = g_analysisWindows->CurrentPlotDocument();
  if (!document) return;
  MonteCarloOptionsHooks hooks;
  hooks.tolerances = [] {
    if (auto* circuit = dynamic_cast<CCirHostView*>(GetActiveView()))
      circuit->OnWindowCommand(kTolerancesCommandId);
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
  FrameAnalysisWindows& analysis = *g_analysisWindows;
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
  FrameAnalysisWindows& analysis = *g_analysisWindows;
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

bool CMainFrame::RunInProgress() { return RunFlags().runActive.load() != 0; }

bool CMainFrame::IsAnalysisDocument(const CDoc* doc) { return dynamic_cast<const CANDoc*>(doc) != nullptr; }

bool CMainFrame::HasPlotRecords(const CDoc* doc) {
  // A plot's objects and their undo wait for its curves; a histogram's or
  // 3D window's stand on their own.
  if (const auto* plot = dynamic_cast<const CAPDoc*>(doc)) return plot->recordCount > 0;
  return dynamic_cast<const CANDoc*>(doc) != nullptr;
}

bool CMainFrame::HasPointData(const CDoc* doc) {
  const auto* analysis = dynamic_cast<const CANDoc*>(doc);
  return analysis && analysis->HasPointData();
}

bool CMainFrame::PathDelayDialogOpen() { return CPathDelayDlg::Current() != nullptr; }

void CMainFrame::OnCircuitEdited(CMDIView* view, int) {
  CloseStateVariablesEditor();
  auto* circuit = dynamic_cast<CCirHostView*>(view);
  if (!circuit) {
    // An edited deck is read again by the next run of its analysis.
    if (auto* deck = view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr) MarkAnalysedTextEdited(*deck);
    return;
  }
  if (DynamicModes().On())
    RecomputeDynamicCircuit(*circuit, true);
  else
    RefreshAnalysisAfterEdit(*circuit);
}

bool CMainFrame::DynamicAnalysisMode() { return DynamicModes().On(); }

void CMainFrame::ClearSliderMarks(CMDIView* view) {
  if (CDoc* document = view ? view->Document() : nullptr; IsSliderDocument(document)) ClearSliderFocus(*document);
}

bool CMainFrame::PreTranslateKey(int key, Qt::KeyboardModifiers modifiers) {
  // A slider bar with the focus takes its own step keys.
  if (SliderBarFocused()) return false;
  // Alt+F4 closes the program as the File menu's Exit does.
  if (key == Qt::Key_F4 &&
      (modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier)) == Qt::AltModifier &&
      ModalDialogCount() == 0) {
    QTimer::singleShot(0, this, [this] { close(); });
    return true;
  }
  const std::uint16_t code = HotKeyCodeFromQtKey(key, modifiers);
  const int command =
      MainShortcutCommand(code, ModalDialogCount() > 0, AnalysisPlotCurrent(), DynamicAnalysisMode(),
                          [this](int id) { return QueryCommand(*this, id, false).enabled; });
  // The analysis plot views' own keys (cursor keys, Go To, cursor modes)
  // where the main tables leave the key free or greyed.
  if (ModalDialogCount() == 0 && CurrentAnalysis().currentKind >= 0 && CurrentAnalysis().plotDocument &&
      (command == 0 || !QueryCommand(*this, command, false).enabled)) {
    const int own = TableShortcutCommand(code, kShortcutMaskPlotView);
    if (own != 0 && QueryCommand(*this, own, false).enabled) return RunCommand(*this, own);
  }
  const CMDIView* view = ModalDialogCount() == 0 ? GetActiveView() : nullptr;
  // Up and Down nudge the circuit's selected sliders while they are live.
  if (view && view->IsCircuitView() && (key == Qt::Key_Up || key == Qt::Key_Down) &&
      !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) && !IsSearchTextFocused())
    if (auto* document = dynamic_cast<CCirDoc*>(view->Document());
        document && SliderArrowKey(*document, key == Qt::Key_Up))
      return true;
  // The circuit window's own keys, and the navigation keys it shares with
  // the text windows (its Text pages are theirs).
  auto circuitKey = [code] {
    const int own = TableShortcutCommand(code, kShortcutMaskCircuit);
    if (own != 0) return own;
    const int text = TableShortcutCommand(code, kShortcutMaskText);
    return text >= kCmdScrollOrigin && text <= kCmdPageRight ? text : 0;
  };
  if (view && view->IsCircuitView()) {
    // A key the main tables leave free may be one of the circuit window's,
    // unless the user is typing into the panel's search box.
    if (command == 0) {
      if (IsSearchTextFocused()) return false;
      const int own = circuitKey();
      return own != 0 && RunCommand(*this, own);
    }
    // So may a key whose command of the main tables is greyed here (F6 fits
    // the schematic, while the plots' Auto Scale shares the key).
    if (!IsSearchTextFocused() && !QueryCommand(*this, command, false).enabled) {
      const int own = circuitKey();
      if (own != 0 && RunCommand(*this, own)) return true;
    }
    // REPEAT and EXITA may share their key: outside an analysis it finds again.
    if (command == kCmdExitAnalysis || command == kCmdRepeat) {
      const int repeat = FindCommandRow(kCmdRepeat), exit = FindCommandRow(kCmdExitAnalysis);
      const std::vector<CommandDef>& rows = CommandTable();
      const bool shared =
          repeat >= 0 && exit >= 0 &&
          KeysShared(rows[static_cast<std::size_t>(repeat)], rows[static_cast<std::size_t>(exit)]);
      return RunCommand(*this, SharedKeyCommand(command, shared, AnalysisPlotCurrent(), false));
    }
  }
  // A text window showing a run's level takes the circuit window's Up Level
  // key (Alt+Up) while the command can act; else its editor moves the caret.
  if (view && view->kind == kKindSpiceText && command == 0 &&
      TableShortcutCommand(code, kShortcutMaskCircuit) == kCmdUpLevel &&
      QueryCommand(*this, kCmdUpLevel, false).enabled)
    return RunCommand(*this, kCmdUpLevel);
  // A key whose command is greyed goes on to the focused control (the
  // editors take their own keys then).
  return command != 0 && RunCommand(*this, command);
}

namespace {

// A key that types into the focused edit field of a tool dialog: a
// character (Shift allowed), an editing key or one of the editors' own
// chords (select all, copy, paste, undo...). It belongs to the field, not
// to the shortcuts of the windows behind the dialog ("3m" typed as a time
// range must not lose its "m" to a schematic or plot key, nor Ctrl+A
// select the schematic's parts). The edit box of an editable combo box
// (the calculator's expression) is such a field too.
bool EditFieldTakesKey(QWidget* widget, const QKeyEvent& key) {
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit()) widget = combo->lineEdit();
  if (!widget || (!qobject_cast<QLineEdit*>(widget) && !qobject_cast<QTextEdit*>(widget) &&
                  !qobject_cast<QPlainTextEdit*>(widget)))
    return false;
  if (auto* line = qobject_cast<QLineEdit*>(widget); line && line->isReadOnly()) return false;
  for (const QKeySequence::StandardKey own :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
        QKeySequence::Undo, QKeySequence::Redo, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
        QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord})
    if (key.matches(own)) return true;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
      return true;
    default:
      break;
  }
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* window = widget ? widget->window() : nullptr;
    // The same event seen again on a parent of the widget it was last seen
    // on is one going up the parents; an event at the same address on the
    // same widget is a new key.
    const bool seen = event == lastKey_ && key->timestamp() == lastKeyTime_ && widget && lastKeyWidget_ &&
                      widget != lastKeyWidget_ && widget->isAncestorOf(lastKeyWidget_);
    if (!seen && window && (window == this || window == CurrentToolDialog())) {
      lastKey_ = event;
      lastKeyTime_ = key->timestamp();
      lastKeyWidget_ = widget;
      // Edit fields on the pages of a tabbed bar take their keys first.
      if (TabBarTakesKeyDirectly(widget, *key)) return QMainWindow::eventFilter(watched, event);
      if (window != this && EditFieldTakesKey(widget, *key)) return QMainWindow::eventFilter(watched, event);
      // A text edited in place on a schematic takes every key itself.
      for (QWidget* w = widget; w; w = w->parentWidget())
        if (dynamic_cast<CInPlaceTextEdit*>(w)) return QMainWindow::eventFilter(watched, event);
      if (PreTranslateKey(key->key(), key->modifiers())) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::BringMainWindowToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void CMainFrame::OnHandOver(const std::vector<std::string>& arguments) {
  BringMainWindowToFront();
  commandLine_->HandOver(arguments);
}

void CMainFrame::DropFiles(const std::vector<std::string>& files) {
  FrameDropHost host(*commandHost_);
  activateWindow();
  for (const DropAction& action : PlanDroppedFiles(files, DropTarget::kOther, 0, 0, host))
    if (action.kind == DropActionKind::kOpen) orvx::OpenDocumentOfKind(action.path, action.documentKind);
}

void CMainFrame::changeEvent(QEvent* event) {
  // Files may have changed while the program was in the background.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    QTimer::singleShot(0, this, [this] { OnCommand(kCmdCheckDiskChanges); });
  QMainWindow::changeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  DropFiles(files);
  event->acceptProposedAction();
}

bool CMainFrame::CreatePanel() {
  // The panel's tab images are bitmap resources: their source is in place
  // before the first bar is made (the tool bars come later).
  InstallProgramBitmaps();
  if (!panel_) panel_ = CreatePanelBar(*this);
  // The document tab strip as its settings say.
  ApplyDocumentTabSettings();
  return panel_ != nullptr;
}

void CMainFrame::RebuildDocumentTabs() {
  if (DocumentTabHost* host = TheDocumentTabHost(); host && host->Strip()) host->Strip()->Rebuild();
}

bool CMainFrame::TabStripLacks(CMDIFrame* frame) {
  DocumentTabHost* host = TheDocumentTabHost();
  return host && host->Strip() && GetDocumentTabSettings().show && host->Strip()->FindTab(frame) < 0;
}

void CMainFrame::SelectDocumentTab(CMDIView* view) {
  if (DocumentTabHost* host = TheDocumentTabHost(); host && host->Strip()) host->Strip()->SelectActive(view);
}

bool CMainFrame::CreateErrorWindow() {
  if (!errors_) {
    auto* bar = new (std::nothrow) CErrorBar(this);
    if (!bar || !bar->CreateBar()) {
      delete bar;
      return false;
    }
    errors_ = bar;
    errorBar_ = bar;
  }
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (VerboseLevel()) {
    SetVerboseLevel(1);
    VerboseLog("------------------\n");
    VerboseLog("CMainFrame::OnClose\n");
  }
  if (ViewHost().RunInProgress()) {
    // The run stops at its next key poll as Esc would stop it, its plot
    // window closes after it, and the close is asked again until the run
    // has ended.
    RunFlags().closePendingAfterStop.store(1);
    RunKeyboard().lastKey.store(kKeyEscape);
    VerboseLog("RePost Close\n");
    event->ignore();
    QTimer::singleShot(kClosePollMs, this, [this] { close(); });
    return;
  }
  if (RunFlags().runCommandActive.load()) {
    // The run has stopped but its end (a question, the plot's refresh) is
    // still under way and uses its windows: the close waits for it.
    event->ignore();
    QTimer::singleShot(kClosePollMs, this, [this] { close(); });
    return;
  }
  BringMainWindowToFront();
  // The "Quit Warning" preference is the question's own don't-ask-again box.
  int& confirmExit = Preferences().warnings[kWarnQuit];
  if (AutoRunMode() == kAutoRunNone && !Settings().fatalExit && confirmExit &&
      ReportMessage(nullptr, 0, "SCE", 36, &confirmExit, kMsgConfirmExit) != kAnswerYes) {
    event->ignore();
    return;
  }
  SaveSettings();  // the first instance only
  if (!SaveChangesOfAll(true)) {
    event->ignore();
    return;
  }
  // Circuit windows ask about their own changes as they close; one that
  // stays keeps the program running.
  for (QMdiSubWindow* window : mdi_->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(window);
    if (frame && dynamic_cast<CCirHostView*>(frame->view) && !window->close()) {
      event->ignore();
      return;
    }
  }
  VerboseLog("SaveBarState\n");
  if (!toolBars_.empty()) {
    FrameDockState dock(*this);
    WriteToolDat(dock);  // a file that cannot be written keeps the last layout
  }
  VerboseLog("PanelDelete\n");
  DestroyPanelBar();
  panel_ = nullptr;
  VerboseLog("ErrorBarDelete\n");
  delete errorBar_;
  errorBar_ = nullptr;
  errors_ = nullptr;
  VerboseLog("Save Component\n");
  WriteWaveformBuffers();
  event->accept();
  VerboseLog("End OnClose\n");
  VerboseLog("Destroy\n");
  VerboseLog("Destroy 2\n");
  VerboseLog("Destroy Component\n");
  VerboseLog("Destroy Shape\n");
  VerboseLog("Destroy Package\n");
  VerboseLog("Destroy TitleBlock\n");
  VerboseLog("Destroy 3\n");
  VerboseLog("Destroy Simkit\n");
  VerboseLog("Destroy end\n");
}

}  // namespace orvx
