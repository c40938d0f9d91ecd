// What the demonstration puts aside of the desk while it plays and gives
// back at the end: the user's open documents (saved under numbered names
// and reopened), the settings, the recent files, the standard library and
// the menus' alignment of the program at its factory state.
#include "desktop/windows/tools/demo_desk_state.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <filesystem>

#include "catalog/program_globals.h"
#include "circuit/cir_thread.h"
#include "circuit/component_library.h"
#include "circuit/file/circuit_file.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/new_document_dialog.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/library/component_editor_data.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/documents/untitled_documents.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/tools/demo_documents.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/main_menu.h"
#include "desktop/windows/frame/main_tool_bars.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx::demo_desk {

namespace {

// A document put aside while the demonstration plays.
struct SavedDocument {
  int kind = 0;  // kKindCircuit, kKindSpiceText, kKindModelLibrary, kKindModelProgram
  std::string temporaryPath, previousPath;
  bool modified = false;
  bool untitled = false;
  int tool = 0;
};
std::vector<SavedDocument> g_saved;

// The path with its extension replaced by the first number whose file does
// not exist.
std::string NumberedPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                               ? path.substr(0, dot)
                               : path;
  for (int n = 1;; ++n) {
    const std::string candidate = stem + "." + std::to_string(n);
    if (!std::filesystem::exists(candidate)) return candidate;
  }
}

// Writes the document of the window under the temporary path without
// making it the document's own; 0 or the failure's code.
int WriteAside(CMDIView* view, SavedDocument& saved) {
  if (auto* host = dynamic_cast<CCirHostView*>(view)) {
    CCirDoc* doc = host->CircuitDocument();
    saved.kind = kKindCircuit;
    saved.previousPath = doc->pathName;
    saved.modified = doc->modified;
    saved.untitled = host->untitled;
    saved.tool = doc->tool;
    saved.temporaryPath = NumberedPath(doc->pathName);
    return SaveCircuitFileCurrent(doc, saved.temporaryPath.c_str(), 0);
  }
  if (auto* text = dynamic_cast<CTxtView*>(view)) {
    CTxtDoc* doc = text->TextDocument();
    saved.kind = kKindSpiceText;
    saved.previousPath = doc->pathName;
    saved.modified = doc->modified;
    saved.tool = doc->tool;
    saved.temporaryPath = NumberedPath(doc->pathName);
    const int code = doc->SaveText(saved.temporaryPath);
    return code ? kErrAlreadyReported : 0;
  }
  saved.kind = ModelDocumentKind(view);
  if (!saved.kind || !view->Document()) return 0;
  CDoc* doc = view->Document();
  saved.previousPath = doc->pathName;
  saved.tool = doc->tool;
  saved.temporaryPath = NumberedPath(doc->pathName);
  return WriteModelDocument(view, saved.temporaryPath, &saved.modified, &saved.untitled);
}

// The window of a document opened again from its temporary file.
CMDIView* Reopen(const SavedDocument& saved) {
  switch (saved.kind) {
    case kKindCircuit:
      return OpenCircuitWindow(saved.temporaryPath);
    case kKindSpiceText: {
      int code = 0;
      CTxtDoc* doc = OpenTextDocument(saved.temporaryPath.c_str(), kOpenTextShowFrame, &code, nullptr);
      return doc ? doc->view : nullptr;
    }
    default:
      return OpenModelDocument(saved.kind, saved.temporaryPath);
  }
}

// What the demonstration changes of the program for its tour, and gives
// back at the end.
struct FactoryState {
  bool settingsReset = false;   // the settings were written and are reloaded at the end
  bool countersSwapped = false;
  bool libraryAdded = false;
  std::string libraryPath;
  int partNodeWarning = 1;
  int newDocumentChoice = 0;
  bool alignmentRemembered = false;
  Qt::LayoutDirection menuDirection = Qt::LeftToRight;
};
FactoryState g_factory;

// The recent-files list as it was before the demonstration: the documents
// it puts aside and opens again, and its own, never join it.
struct RecentFileEntry {
  std::string text, companionText;
  std::uint32_t companionInteger = 0;
};
struct RecentFilesCopy {
  bool taken = false;
  int size = 0;
  std::vector<RecentFileEntry> entries;
};
RecentFilesCopy g_recentFiles;

// The shortcuts, the menus' shortcut texts, the tool bars and the status
// bar as the settings now say.
void ApplySettingsToDesk(CMainFrame* frame) {
  RebuildAccelerators();
  UpdateMenuShortcuts(nullptr);
  if (!frame) return;
  UpdateMainToolBars(*frame);
  if (MainStatusBar* status = frame->Status(); status && status->Bar() && status->shown != Settings().statusBarShown)
    status->ToggleStatusBar();
}

// The component library standard.cmp of the program folder among the
// loaded ones (added and read when it is not): the tour's parts come from it.
void SelectStandardLibrary() {
  g_factory.libraryAdded = false;
  const std::string path = MakeComponentFileName("standard.cmp");
  if (FindLibraryByFileName(path.c_str()) >= 0 || !std::filesystem::exists(path)) return;
  const int index = AddComponentLibrary(path.c_str());
  if (index < 0) return;
  if (LoadComponentFileCommand(index) != 0) {
    if (FindLibraryByFileName(path.c_str()) == index) RemoveLibrary(index);
    return;
  }
  if (ComponentLibrary* library = GetComponentLibrary(index)) library->root.text = path;
  g_factory.libraryAdded = true;
  g_factory.libraryPath = path;
  Services::Windows().RefreshPanels(-1);
}

}  // namespace

// The open windows of file documents (circuits, texts, model libraries and
// model programs), front first.
std::vector<CMDIView*> OpenFileViews() {
  std::vector<CMDIView*> views;
  CMainFrame* frame = MainFrame();
  if (!frame || !frame->MdiArea()) return views;
  const QList<QMdiSubWindow*> windows = frame->MdiArea()->subWindowList(QMdiArea::StackingOrder);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    QWidget* content = (*it)->widget();
    if (auto* view = dynamic_cast<CCirHostView*>(content); view && view->CircuitDocument())
      views.push_back(view);
    else if (auto* text = dynamic_cast<CTxtView*>(content); text && text->TextDocument())
      views.push_back(text);
    else if (auto* model = dynamic_cast<CMDIView*>(content); model && ModelDocumentKind(model))
      views.push_back(model);
  }
  return views;
}

// Closes a document window without asking: what it had is kept elsewhere.
void CloseWithoutAsking(CMDIView* view) {
  if (auto* host = dynamic_cast<CCirHostView*>(view)) host->CircuitDocument()->modified = false;
  if (auto* text = dynamic_cast<CTxtView*>(view)) text->TextDocument()->modified = false;
  if (ModelDocumentKind(view)) SetModelDocumentFlags(view, false, false);
  if (CMDIFrame* frame = view->frame) {
    QPointer<CMDIFrame> guard = frame;
    frame->close();
    for (int i = 0; i < 200 && guard; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Saves every open file document under a numbered name beside its file and
// closes it; false when one cannot be saved (what was put aside so far is
// given back by the end).
bool SaveOpenDocuments() {
  const std::vector<CMDIView*> views = OpenFileViews();
  // The window at the back is reopened first, so the front one ends on top.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    SavedDocument saved;
    const int code = WriteAside(*it, saved);
    if (saved.kind == 0) continue;
    if (code != 0) {
      if (code != kErrAlreadyReported) ReportMessage(nullptr, 0, "E", code, saved.temporaryPath.c_str());
      return false;
    }
    g_saved.push_back(saved);
    CloseWithoutAsking(*it);
  }
  return true;
}

// Reopens what SaveOpenDocuments put aside under the paths, flags and mode
// the documents had, and deletes the numbered files.
void RestoreOpenDocuments() {
  for (const SavedDocument& saved : g_saved) {
    CMDIView* opened = Reopen(saved);
    CDoc* doc = opened ? opened->Document() : nullptr;
    if (!doc) continue;  // a file that does not open again stays under its numbered name: nothing is lost
    doc->SetTitle(saved.previousPath.c_str());  // the path and the tab strip's label
    doc->pathName = saved.previousPath;
    const QString title = QString::fromStdString(saved.previousPath);
    opened->setWindowTitle(title);
    if (opened->frame) opened->frame->setWindowTitle(title);
    if (saved.tool) doc->tool = saved.tool;
    if (auto* host = dynamic_cast<CCirHostView*>(opened)) {
      host->CircuitDocument()->modified = saved.modified;
      host->untitled = saved.untitled;
    } else if (auto* text = dynamic_cast<CTxtView*>(opened)) {
      text->TextDocument()->modified = saved.modified;
    } else {
      SetModelDocumentFlags(opened, saved.modified, saved.untitled);
    }
    std::error_code ignored;
    std::filesystem::remove(saved.temporaryPath, ignored);
  }
  g_saved.clear();
}

// Every open modeless dialog is cancelled (its Cancel, else closed): what
// the demonstration typed into it is never confirmed.
void CancelToolDialogs() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = dynamic_cast<CDialog2*>(top);
    if (!dialog || !dialog->isVisible() || dialog->isModal()) continue;
    QPointer<CDialog2> guard = dialog;
    QTimer::singleShot(0, dialog, [guard] {
      if (guard && !guard->OnCommand(kIdCancel) && guard) guard->close();
    });
  }
}

void KeepRecentFiles() {
  const CRecentList& list = GetProgramGlobals().RecentList(kRecentFiles);
  g_recentFiles = RecentFilesCopy{true, list.size, {}};
  for (int i = 0; i < list.size && i < kRecentListSlots; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    g_recentFiles.entries.push_back({list.entries[slot] ? list.entries[slot] : "",
                                     list.companionTexts[slot] ? list.companionTexts[slot] : "",
                                     list.companionIntegers[slot]});
  }
}

void GiveBackRecentFiles() {
  if (!g_recentFiles.taken) return;
  CRecentList& list = GetProgramGlobals().RecentList(kRecentFiles);
  list.Clear();
  list.SetSize(g_recentFiles.size);
  // Add puts an entry at the head: the last one goes in first.
  for (auto it = g_recentFiles.entries.rbegin(); it != g_recentFiles.entries.rend(); ++it)
    if (!it->text.empty())
      list.Add(it->text.c_str(), it->companionInteger, it->companionText.empty() ? nullptr : it->companionText.c_str());
  g_recentFiles = RecentFilesCopy{};
}

// The program at its factory state for the tour: the user's settings are
// written first and read back at the end. Settings that cannot be written
// (a second instance, no settings file) are left as they are, so that
// nothing the user set is lost.
void EnterFactoryState(CMainFrame* frame) {
  // The user's settings are written before the tour's library joins the
  // loaded ones, so that reading them back at the end leaves it out.
  g_factory.settingsReset = SaveSettings() == 0;
  if (g_factory.settingsReset) {
    SetDefaultSettings(true);
    ApplySettingsToDesk(frame);
  }
  SelectStandardLibrary();
  // The tour's File > New makes a circuit, whatever the user chose last.
  g_factory.newDocumentChoice = NewDocChoice();
  NewDocChoice() = kNewDocumentCircuitChoice;
  SetNewDocumentNumbering(1);
  g_factory.countersSwapped = true;
  g_factory.partNodeWarning = Preferences().warnings[kWarnPartNodeSame];
  Preferences().warnings[kWarnPartNodeSame] = 0;
  if (frame) frame->showMaximized();
}

void LeaveFactoryState(CMainFrame* frame) {
  if (g_factory.newDocumentChoice) NewDocChoice() = g_factory.newDocumentChoice;
  g_factory.newDocumentChoice = 0;
  if (g_factory.countersSwapped) SetNewDocumentNumbering(0);
  g_factory.countersSwapped = false;
  if (g_factory.libraryAdded) {
    const int index = FindLibraryByFileName(g_factory.libraryPath.c_str());
    if (index >= 0) {
      if (CurrentPlacementComp() && FindLibraryOfComponent(CurrentPlacementComp()) == GetComponentLibrary(index))
        CurrentPlacementComp() = nullptr;
      RemoveLibrary(index);
      ValidatePlacementComponent();
    }
    g_factory.libraryAdded = false;
    Services::Windows().RefreshPanels(-1);
  }
  if (g_factory.settingsReset) {
    LoadSettings(nullptr);
    ApplySettingsToDesk(frame);
  } else {
    Preferences().warnings[kWarnPartNodeSame] = g_factory.partNodeWarning;
  }
  g_factory.settingsReset = false;
}

// Drop-down menus open left-aligned for the tour (the pointer's walk
// assumes it); false when they still open right-aligned.
bool AlignMenusLeft() {
  QMenuBar* bar = MainMenuBar();
  if (!bar) return true;
  if (!g_factory.alignmentRemembered) {
    g_factory.menuDirection = bar->layoutDirection();
    g_factory.alignmentRemembered = true;
  }
  bar->setLayoutDirection(Qt::LeftToRight);
  for (QAction* action : bar->actions())
    if (QMenu* menu = action->menu()) menu->setLayoutDirection(Qt::LeftToRight);
  return !bar->isRightToLeft();
}
void RestoreMenuAlignment() {
  if (!g_factory.alignmentRemembered) return;
  if (QMenuBar* bar = MainMenuBar()) {
    bar->setLayoutDirection(g_factory.menuDirection);
    for (QAction* action : bar->actions())
      if (QMenu* menu = action->menu()) menu->setLayoutDirection(g_factory.menuDirection);
  }
  g_factory.alignmentRemembered = false;
}

}  // namespace orvx::demo_desk
