#include "desktop/windows/frame/main_frame.h"

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "core/log/verbose_log.h"
#include "core/profile/fill_table.h"
#include "engine/analysis/stepping/plot_stepping.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/painter_dc.h"
#include "plots/plot2d/dynamic_display.h"
#include "schematic/library/package_library.h"
#include "shell/bars/command_pictures.h"
#include "shell/bars/document_tabs.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/autorun/usage_file.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/frame_commands.h"
#include "shell/sliders/slider_record.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/document_tab_strip.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/analysis/dynamic_modes.h"
#include "desktop/windows/frame/error_bar.h"
#include "desktop/windows/frame/frame_dock_state.h"
#include "desktop/windows/frame/main_bar_rows.h"
#include "desktop/windows/frame/main_frame_hosts.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/frame/message_pump.h"
#include "desktop/windows/documents/netlist_hold.h"
#include "desktop/windows/analysis/path_delay_dlg.h"
#include "desktop/windows/documents/picture_export.h"
#include "desktop/windows/documents/picture_paste.h"
#include "desktop/windows/frame/side_panel_bar.h"
#include "desktop/windows/frame/slider_commands.h"
#include "desktop/windows/analysis/state_variables_owner.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/view_drag_tracker.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {

namespace {

CMainFrame* g_mainFrame = nullptr;
FrameAnalysisWindows g_noAnalysis;
FrameAnalysisWindows* g_analysisWindows = &g_noAnalysis;

constexpr const char* kToolBarTitles[] = {"File",    "Edit",     "Component", "Windows",
                                          "Options", "Analysis", "Design",    "Help"};

constexpr int kIdleIntervalMs = 200;
constexpr int kClosePollMs = 100;  // the close retried while a run stops

QtMonitorQuery g_monitors;

}  // namespace

CMainFrame* MainFrame() { return g_mainFrame; }

bool CMainFrame::SaveChangesOfAll(bool closing) {
  if (!orvx::SaveChangesOfAll(*MakeFrameSaveChangesHost(*mdi_), closing)) return false;
  // Windows of other documents close on their own terms.
  for (QMdiSubWindow* window : mdi_->subWindowList())
    if (!window->close()) return false;
  return true;
}

void SetFrameAnalysisWindows(FrameAnalysisWindows* windows) {
  g_analysisWindows = windows ? windows : &g_noAnalysis;
  if (g_mainFrame) g_mainFrame->InstallWindowListCommands();
}

FrameAnalysisWindows& FrameAnalysis() { return *g_analysisWindows; }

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
  commandHost_ = MakeFrameCommandLineHost(*this);
  commandLine_ = std::make_unique<CommandLineRunner>(*commandHost_);
  SetMainTitle();
  idleHost_ = MakeFrameIdleHost(*this);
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
  InstallNetlistHold(*this);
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
  InstallCommands();
}

int CMainFrame::ClientAreaTop() const { return mdi_ ? mdi_->geometry().top() : 0; }

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  UninstallNetlistHold();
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
  // A row of bars that the window's width cannot hold wraps onto the next.
  InstallMainBarRows(*this);
  if (verbose) VerboseLog("CreateToolBars 5\n");
  return true;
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
    // An edited deck is read again when its analysis runs next, at once
    // with Dynamic Auto Run on.
    if (auto* deck = view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr) RefreshAnalysedTextAfterEdit(*deck);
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
  std::unique_ptr<DropHost> host = MakeFrameDropHost(*commandHost_);
  activateWindow();
  for (const DropAction& action : PlanDroppedFiles(files, DropTarget::kOther, 0, 0, *host))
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
