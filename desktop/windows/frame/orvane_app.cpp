#include "desktop/windows/analysis/device_plot_view.h"
#include "desktop/windows/frame/orvane_app.h"

#include <unistd.h>

#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <new>

#include "catalog/program_globals.h"
#include "core/files/document_files.h"
#include "core/files/file_search.h"
#include "core/files/search_paths.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/mem/mem.h"
#include "core/report/report_message.h"
#include "core/services/internet.h"
#include "core/services/services.h"
#include "engine/context/run_host.h"
#include "desktop/gui/clipboard_text_qt.h"
#include "desktop/gui/display_info.h"
#include "desktop/gui/font_page.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/view_host.h"
#include "desktop/gui/virtual_keys.h"
#include "desktop/gui/window_management.h"
#include "desktop/net/http_client.h"
#include "plots/plot2d/waveform_buffers.h"
#include "desktop/plot_view/cursor_tool_sheet.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/library/component_find.h"
#include "schematic/library/library_startup.h"
#include "schematic/model_dialogs/attribute_edit_session.h"
#include "desktop/schematic_render/picture_animation.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/demo/demo_interpreter.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/untitled_documents.h"
#include "shell/prefs/generated_files.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/prefs/shortcuts.h"
#include "shell/prefs/text_styles.h"
#include "shell/services/autorun/batch_state.h"
#include "shell/services/autorun/usage_file.h"
#include "shell/services/startup_load.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/help_access.h"
#include "shell/main_window/idle_work.h"
#include "shell/main_window/language_catalogue.h"
#include "shell/main_window/sanity_limits.h"
#include "shell/main_window/system_info.h"
#include "shell/main_window/tip_file.h"
#include "shell/main_window/update_test.h"
#include "shell/update/update_install.h"
#include "desktop/windows/analysis/analysis_limits_dlg.h"
#include "desktop/windows/tools/demo_player.h"
#include "desktop/windows/frame/desktop_dialog_host.h"
#include "desktop/windows/analysis/desktop_run_host.h"
#include "desktop/windows/frame/desktop_report_host.h"
#include "desktop/windows/frame/desktop_window_facts.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/frame_dock_state.h"
#include "desktop/windows/dialogs/help_dialogs.h"
#include "desktop/windows/frame/help_window.h"
#include "desktop/windows/analysis/live_plot_pictures.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/analysis/measurements_bar.h"
#include "desktop/windows/frame/message_pump.h"
#include "desktop/windows/analysis/performance_function_sheet.h"
#include "desktop/windows/documents/picture_dlg.h"
#include "desktop/windows/analysis/plot_window.h"
#include "desktop/windows/dialogs/preference_dialog.h"
#include "desktop/windows/frame/single_instance.h"
#include "desktop/windows/frame/splash_wnd.h"
#include "desktop/windows/tools/update_dialogs.h"
#include "desktop/windows/analysis/analysis_text_sheet.h"
#include "desktop/windows/analysis/waveform_buffer_dlg.h"
#include "desktop/windows/documents/window_hosts.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {

namespace {

// The documents to reopen next time: the visible windows of circuits, texts,
// model libraries and model programs whose file exists (an untitled window
// has a name but no file), in list order, and the one on top.
CurrentFilesList OpenDocumentsToReopen() {
  CurrentFilesList list;
  const CMDIFrame* top = GetTopMDIFrame();
  std::error_code error;
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc) {
    if (doc->kind < kKindCircuit || doc->kind > kKindModelProgram || !doc->view) continue;
    const CMDIFrame* frame = doc->view->frame;
    if (!frame || frame->isHidden() || doc->pathName.empty()) continue;
    if (!std::filesystem::is_regular_file(doc->pathName, error)) continue;
    list.files.push_back({doc->pathName, FramePlacement(frame), true});
    if (frame == top) list.front = doc->pathName;
  }
  return list;
}

CDoc* OpenDocumentWithPath(const std::string& path) {
  for (CDoc* doc = GetOpenDocumentList().head; doc; doc = doc->nextDoc)
    if (doc->view && doc->view->frame && doc->pathName == path) return doc;
  return nullptr;
}

// Reopens the last session's documents in their windows' places.
void ReopenLastDocuments(const CurrentFilesList& list) {
  ReopenSteps steps;
  steps.topFrame = []() -> void* { return GetTopMDIFrame(); };
  steps.open = [](const std::string& path) -> void* {
    std::string found = path;
    const int kind = FindDocumentFile(found, kLookupOpen, -1, 0);
    CMDIView* view = OpenDocumentOfKind(found, kind);
    return view ? view->frame : nullptr;
  };
  steps.restorePlacement = [](void* frame, const WindowPlacement& placement) {
    if (CMDIView* view = static_cast<CMDIFrame*>(frame)->view) PlaceDocumentFrame(*view, &placement);
  };
  steps.frameOfOpenDocument = [](const std::string& path) -> void* {
    CDoc* doc = OpenDocumentWithPath(path);
    return doc ? doc->view->frame : nullptr;
  };
  steps.bringToTop = [](void* frame) {
    if (CMDIView* view = static_cast<CMDIFrame*>(frame)->view) view->ActivateFrame();
  };
  ReopenCurrentFiles(list, steps);
}

std::uint16_t UserLangId() { return LangIdOfLocale(qEnvironmentVariable("LANG").toStdString()); }

bool ChooseCatalogue(std::uint16_t& libraryLang) {
  CatalogueEnvironment env;
  ReadMainSettingsEarly();
  env.languageSetting = GetProgramGlobals().language.empty() ? "AUTO" : GetProgramGlobals().language;
  env.userLangId = UserLangId();
  const QDir folder(QString::fromStdString(ProgramFolder()));
  for (const QString& name : folder.entryList({QString::fromLatin1(kCataloguePattern)}, QDir::Files))
    env.folderCatalogues.push_back(name.toStdString());
  env.check = [&folder](const std::string& name) {
    LanguageDllInfo info;
    QFile file(folder.filePath(QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly)) {
      // The English texts are built into the program: without a file of its
      // own the English catalogue is the program's.
      if (name == kEnglishCatalogue) {
        const std::string head = std::string("ProductVersion=") + kProgramVersionText +
                                 "\nFileDescription=Orvane 11 English\nTranslation=0x0409 0x04e4\n";
        CheckLanguageDll(info, &head);
      } else {
        CheckLanguageDll(info, nullptr);
      }
      return info;
    }
    const std::string text = file.read(64 * 1024).toStdString();
    CheckLanguageDll(info, &text);
    return info;
  };
  env.ask = [](const CatalogueQuestion& q) {
    CloseSplash();  // the questions have no owner window
    QMessageBox box(q.style == 0x14 ? QMessageBox::Critical : QMessageBox::Warning, q.caption,
                    QString::fromStdString(q.text),
                    q.style == 0x14 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    return box.exec() == QMessageBox::Yes ? 6 : 7;
  };
  const CatalogueChoice choice = ChooseLanguageCatalogue(env);
  for (const std::string& line : choice.log) VerboseLog("%s", line.c_str());
  GetProgramGlobals().language = choice.languageSetting;  // written back at exit
  if (!choice.loaded) return false;
  VerboseLog("did LoadLibrary\n");
  libraryLang = choice.libraryLangId;
  SetBritishSpelling(BritishSpellingFor(libraryLang, UserLanguageOf(env.userLangId)));
  VerboseLog("exit LoadDLL\n");
  return true;
}

}  // namespace

COrvaneApp::COrvaneApp() = default;

COrvaneApp::~COrvaneApp() {
  VerboseLog("~COrvaneApp\n");
  RemoveHosts();
  frame_.reset();
  if (PendingUpdate().pending) RunPendingUpdate(stdout);
  VerboseLog("end ~COrvaneApp\n");
}

void COrvaneApp::RemoveHosts() {
  if (reports_) RemoveDesktopWindowFacts();
  if (dialogs_) RemoveLimitsDialogHost();
  if (dialogs_) {
    SetDialogHost(previousDialogs_);
    dialogs_.reset();
  }
  if (runHost_) {
    SetRunHost(previousRunHost_);
    runHost_.reset();
  }
  if (reports_) {
    Services::SetReportHost(wrappedReports_);
    reports_.reset();
  }
}

bool COrvaneApp::FirstInstance() const { return !instance_ || instance_->IsFirst(); }

int COrvaneApp::InitInstance(CommandArgs& args, const std::string& socketPath) {
  noLogo_ = FindSwitch(args, "/NOLOGO") >= 0;
  VerboseLog("InitInstance\n");
  GetWindowsInfo();
  // Fonts, colours and the user interface language follow this screen
  // from here on, before the settings that depend on them are read.
  static QtDisplayInfo display;
  Services::SetDisplay(&display);
  VerboseLog("AfxSetNewHandler\n");
  std::set_new_handler(MyNewHandler);
  VerboseLog("FirstInstance\n");
  // One main instance per user and settings folder.
  const std::string key = "orvx11-" + std::to_string(::getuid()) + "-" +
                          std::to_string(std::hash<std::string>{}(RootFolder()) & 0xFFFFFFFFu);
  instance_ = std::make_unique<SingleInstance>(socketPath.empty() ? InstanceSocketPath(key) : socketPath);
  std::vector<std::string> plain(args.begin(), args.end());
  if (!instance_->FirstInstance(plain)) {
    VerboseLog("FirstInstance Failed\n");
    return 0;
  }
  Settings().firstInstance = instance_->IsFirst();
  VerboseLog("InitImages\n");
  // Pictures decode through Qt's image readers, the splash picture first.
  InstallPictureDecoder();
  // Every window of the program carries its icon, as the desktop entry does.
  const QString icon = QString::fromStdString(ProgramFolderPath("orvx.png"));
  if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
  SetNoLogo(noLogo_);
  ShowSplash(nullptr, kSplashLoading, 0);
  if (!ChooseCatalogue(libraryLang_)) {
    CloseSplash();
    return 0;
  }
  AllocEmergencyReserve();
  // The attribute dialog's LEVEL question follows its preference.
  BindAskBeforeModelTypeChange(&Preferences().warnings[kWarnLevelChanged]);
  VerboseLog("RegisterClasses\n");
  SetupToolBarIDS();
  VerboseLog("start Alloced Templates\n");
  frame_ = std::make_unique<CMainFrame>(instance_->IsFirst());
  wrappedReports_ = &Services::ReportHost();
  reports_ = std::make_unique<DesktopReportHost>(*wrappedReports_);
  Services::SetReportHost(reports_.get());
  previousDialogs_ = &DialogHost();
  dialogs_ = std::make_unique<DesktopDialogHost>();
  SetDialogHost(dialogs_.get());
  previousRunHost_ = &GetRunHost();
  runHost_ = std::make_unique<DesktopRunHost>(*previousRunHost_);
  SetRunHost(runHost_.get());
  InstallDesktopWindowFacts();
  InstallPictureAnimation();
  InstallLivePlotPictures();
  SetPlotPictureDialog(
      static_cast<int (*)(CANView&, PlotGraphicObject&, const PlotPictureAccess&)>(&EditPlotPicture));
  // The font pages' style lists offer the settings' named text styles.
  SetNamedFontStyleSource([] {
    std::vector<NamedFontStyle> styles;
    for (const NamedTextStyle& s : TextStyles()) styles.push_back({s.name, s.font});
    return styles;
  });
  frame_->RegisterDocumentTemplates(DocumentTemplates());
  InstallMainMenu(*frame_);
  VerboseLog("Alloced Templates\n");
  SetViewHost(frame_.get());
  InstallFileDocumentWindowHosts();
  InstallLimitsDialogHost(frame_.get());
  InstallCombinationsPageOpener();
  InstallWindowKeyPoller();  // long operations keep the windows live and read Esc
  InstallPlotWindows();
  InstallPerformanceFunctionChooser();
  // The cursor tool sheets offer their keys to the plot views' table.
  CursorSheetKeys::ViewKeyCommand() = [](int key, Qt::KeyboardModifiers modifiers) {
    return TableShortcutCommand(HotKeyCodeFromQtKey(key, modifiers), kShortcutMaskPlotView);
  };
  InstallMeasurementsBar();
  // Copy commands of headless code reach the system clipboard.
  static QtClipboardText clipboard;
  SetClipboardText(&clipboard);
  instance_->SetHandOverHandler([this](const std::vector<std::string>& a) {
    if (frame_) frame_->OnHandOver(a);
  });
  // The switches, usage and settings files, libraries and the files the
  // command line names.
  StartupSteps steps;
  // The library lists are settings: registered before the settings are read.
  // Circuit files find their parts and shapes in the libraries.
  RegisterLibrarySettingsSections();
  steps.loadLibraries = [] { return LoadStartupLibraries(); };
  // The part to place at start: the last one placed, else a resistor.
  steps.chooseDefaultComponent = [] {
    if (ComponentDef* initial = SelectInitialComponent()) CurrentPlacementComp() = initial;
  };
  steps.openDocument = [](const std::string& path) {
    std::string found = path;
    const int kind = FindDocumentFile(found, kLookupOpen, -1, 0);
    OpenDocumentOfKind(found, kind);
  };
  steps.loadWaveformBuffers = [] { ReadWaveformBuffers(); };
  InstallWaveformBufferCommands();
  InstallAnalysisTextSheet();
  InstallPlotObjectDefaults();
  InstallDevicePlotView();
  Settings().openDocuments = OpenDocumentsToReopen;
  Settings().holdLoadMessages = true;
  const StartupResult loaded = StartupLoad(args, steps);
  Settings().holdLoadMessages = false;
  // The factory limits of model parameters, then the user's.
  if (InitSanityLimits() != 0) {
    CloseSplash();
    return 0;
  }
  LoadSanityLimits(1);
  // The shortcut tables of every window kind, with the user's shortcuts read.
  RebuildAccelerators();
  frame_->CommandLine().analysis = loaded.analysisSwitch;
  CountCommandUse(13400);
  VerboseLog("SetMenuBitmaps\n");
  // The help is shown in the program's own window: no browser is needed.
  help_ = std::make_unique<ProgramHelp>(ShowHelpWindow);
  static HttpClient internet;
  SetInternet(&internet);
  // A missing help file is offered from the update server (help only).
  help_->SetHelpFileFetcher([this] {
    CUpdatesDlg fetch(frame_.get(), 1);
    fetch.DoModal();
  });
  help_->SetHelpPath();
  Services::SetHelp(help_.get());
  VerboseLog("CreateStatusBar\n");
  if (!frame_->CreateStatusBar(Settings().statusBarShown)) {
    VerboseLog("Could not create Status Bar.\n");
    StopVerboseLog();
    return 0;
  }
  CountCommandUse(13404);  // the status bar is shown
  VerboseLog("Windows A\n");
  CloseSplash();
  const bool autoRun = AutoRunMode() != kAutoRunNone;
  if (!autoRun) {
    VerboseLog("Windows B\n");
    // Without the side panel the program goes on; every panel operation
    // then returns at once.
    if (!frame_->CreatePanel()) VerboseLog("Could not create Panel.\n");
    VerboseLog("Windows C\n");
    if (!frame_->CreateErrorWindow()) {
      VerboseLog("Could not create Error Window.\n");
      StopVerboseLog();
      return 0;
    }
    VerboseLog("Windows D\n");
    if (!frame_->CreateToolBars()) {
      VerboseLog("Could not create Tool Bar.\n");
      StopVerboseLog();
      return 0;
    }
    VerboseLog("Windows E\n");
    // Document windows carry their bars from now on, those opened already too.
    InstallWindowToolBars(frame_->MdiArea());
    // The bars' dock layout as the user left it.
    FrameDockState dock(*frame_);
    ReadToolDat(dock);
    VerboseLog("Windows G\n");
  }
  frame_->PlaceMainWindow(GetRunHost().QuietBatch());
  if (!MainFrame()) {
    VerboseLog("m_pMainWnd==NULL.\n");
    StopVerboseLog();
    return 0;
  }
  // A batch has run by now (it runs before any window); the program ends.
  if (autoRun) {
    VerboseLog("Exit AutoRun\n");
    return 0;
  }
  if (!GetRunHost().QuietBatch() && !loaded.demo && Settings().reopenFiles)
    ReopenLastDocuments(loaded.currentFiles);
  if (frame_->MdiArea()->subWindowList().isEmpty() && OpenEmptyCircuitWindow()) {
    VerboseLog("Added Cir Window:1\n");
    VerboseLog("Added Cir Window:5\n");
  }
  bool startupDialogsScheduled = false;
  if (frame_->CommandLine().analysis != kAnalysisSwitchNone) {
    frame_->CommandLine().RunCommandLineAnalysis();
  } else if (!loaded.demo && !GetRunHost().QuietBatch()) {
    if (Settings().calledFromInstaller) {
      if (ReportMessage(nullptr, 0, "SE", 36, 14862) == kAnswerYes) {
        SaveSettings();
        return 0;
      }
    } else if (Settings().showReadme) {
      // The read-me is an optional document of the installation: one that
      // is not there is no error of the first start.
      std::string readMe = "Read_Me.pdf";
      if (FindFileInPaths(readMe, kPathProgram) == 0) OpenHelpDocument("Read_Me.pdf", kPathProgram);
    }
    // The welcome and the tip are modal: they come up once the event loop
    // runs, so the start-up itself is over when the user answers them;
    // what the settings load had to tell comes first.
    QTimer::singleShot(0, frame_.get(), [this] {
      ShowHeldLoadMessages();
      ShowStartupDialogs();
    });
    startupDialogsScheduled = true;
  }
  // A settings file that could not be used is told once the program is up
  // on its defaults: a message box during the start would come before the
  // main window, outside any event loop.
  if (!startupDialogsScheduled && !Settings().heldLoadMessages.empty())
    QTimer::singleShot(0, frame_.get(), [] { ShowHeldLoadMessages(); });
  // "/DEMO": the general demonstration plays, and the program ends with it.
  if (loaded.demo && !GetRunHost().QuietBatch()) {
    SetDemoStartMode(true);
    QTimer::singleShot(0, frame_.get(), [this] {
      if (frame_) frame_->OnCommand(kDemoFirstTopic);
    });
  }
  if (MainWindowSettings().autoCheckForUpdates)
    TestForUpdate([this](int command) {
      QTimer::singleShot(0, frame_.get(), [this, command] {
        if (frame_) frame_->OnCommand(command);
      });
    });
  VerboseLog("Finished InitInstance\n");
  VerboseLog("------------------\n");
  return 1;
}

void COrvaneApp::ShowHeldLoadMessages() {
  const std::vector<std::string> held = std::exchange(Settings().heldLoadMessages, {});
  for (const std::string& text : held) ReportMessage(nullptr, 0, "F", "%s", text.c_str());
}

void COrvaneApp::ShowStartupDialogs() {
  if (Settings().showWelcome && !Settings().calledFromInstaller && frame_) {
    CWelcomeDlg welcome(frame_.get());
    welcome.DoModal();
    // A migration may have ended the program.
    if (!MainFrame() || !frame_->isVisible()) return;
  }
  if (TipOfTheDaySettings().show && frame_) RunTipOfTheDay(frame_.get());
}

bool COrvaneApp::OpenEmptyCircuitWindow() {
  CMDIView* view = NewCircuitWindow(NextUntitledName(kNewCircuit, "cir", RootFolder()));
  if (!view) return false;
  // Opening a file while it is still untouched takes its place.
  SetStartupDoc(view->Document());
  return true;
}

int COrvaneApp::ExitInstance() {
  VerboseLog("ExitInstance\n");
  // The document windows go while the services their documents close
  // through are still there.
  if (frame_)
    for (QMdiSubWindow* window : frame_->MdiArea()->subWindowList()) delete window;
  Settings().openDocuments = nullptr;
  UninstallWindowKeyPoller();
  UninstallPlotWindows();
  UninstallFileDocumentWindowHosts();
  RemoveHosts();
  if (help_) {
    CloseHelpWindow();
    Services::SetHelp(nullptr);
    help_.reset();
  }
  Services::SetDisplay(nullptr);
  FreeEmergencyReserve();
  FreeSanityLimits();
  // The generated files marked for it go, unless an update is to be put
  // in place.
  CleanupAtExit(PendingUpdate().pending);
  SetInternet(nullptr);
  return 0;
}

}  // namespace orvx
