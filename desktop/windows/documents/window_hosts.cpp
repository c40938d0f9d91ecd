/*
 * Connects the document, run and command code to the desktop's windows through host objects and
 * callbacks that InstallFileDocumentWindowHosts registers and UninstallFileDocumentWindowHosts
 * takes back. The hosts are static objects handed over by address, so they last as long as the
 * program. A typical call goes from a document to its view and on to the view's frame, and does
 * nothing when a link is missing. Opening and creating are chosen by document kind, with null for
 * a kind that has no window here.
 */
#include "desktop/windows/documents/window_hosts.h"

#include "expr/ui/calculator.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QUrl>

#include "circuit/cir_thread.h"
#include "core/errors/result_codes.h"
#include "core/files/document_files.h"
#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/report/report_message.h"
#include "engine/analysis/documents/run_teardown.h"
#include "engine/context/documents.h"
#include "expr/ui/calculator.h"
#include "desktop/gui/document_frames.h"
#include "desktop/gui/file_dialogs.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/window_management.h"
#include "schematic/ctwindow/text_document.h"
#include "schematic/textwindow/open_text_document.h"
#include "shell/documents/untitled_documents.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/analysis/desktop_live_run.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/tools/standard_value_progress_window.h"
#include "desktop/windows/documents/lbr_window.h"
#include "desktop/windows/dialogs/localize_dlg.h"
#include "desktop/windows/tools/mdl_window.h"

namespace orvx {
namespace {

// Null when the document, its view or the frame is missing, so callers need a single test.
CMDIFrame* FrameOf(CDoc* doc) { return doc && doc->view ? doc->view->frame : nullptr; }

// The desktop's own result codes: above 32 success.
constexpr int kDesktopOpened = 42;
constexpr int kDesktopFileNotFound = 2;
constexpr int kDesktopFailed = 31;
// Not a result code like those above: RunOpenDocumentsCommand passes it to RefreshPanels.
constexpr int kRefreshDocumentTabs = 32;

}  // namespace

void WindowIODocumentHost::BringToFront(CIODoc* doc) {
  if (doc && doc->view) doc->view->ActivateFrame();
}

void WindowIODocumentHost::DropKeyboardFocus() {
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
}

void WindowIODocumentHost::SaveAsDialog(CIODoc* doc, std::string& name, const std::string& filter, int kind) {
  // The orvx:: prefix reaches the free function, since the plain name would find this method.
  // Without a document the dialog has no parent view, as when AskCircuitSaveName calls it.
  orvx::SaveAsDialog(doc ? doc->view : nullptr, doc, name, filter, kind);
}

void WindowIODocumentHost::ShowAndActivate(CDoc* doc) {
  if (!doc || !doc->view) return;
  // A window shown for the first time takes its place; one already shown
  // is only brought forward.
  if (doc->view->frame && !doc->view->frame->isVisible()) {
    // The placement is the one StorePlacement last wrote into the document, if it did. A frame
    // hidden by HideFrame also counts as not visible and is placed again.
    PlaceDocumentFrame(*doc->view, &doc->framePlacement);
    return;
  }
  CMDIView::ShowFrame(doc->view, kSwShow);
  doc->view->ActivateFrame();
}

// Without orvx:: this would call itself without end.
void WindowIODocumentHost::RedrawMainWindow() { orvx::RedrawMainWindow(); }

bool WindowDocumentWindowHost::HasLiveFrame(CDoc* doc) {
  const CMDIFrame* frame = FrameOf(doc);
  // The pointer alone is not enough: a frame that reports itself closed does not count.
  return frame && !frame->Closed();
}

bool WindowDocumentWindowHost::IsEmptyStartupDocument(CDoc* doc) {
  auto* host = doc ? dynamic_cast<CCirHostView*>(doc->view) : nullptr;
  CCirDoc* circuit = host ? host->CircuitDocument() : nullptr;
  // All the conditions must hold: one edit, or a name given to the circuit, makes this false.
  // Documents in other views give false too.
  return circuit && host->untitled && !circuit->modified && circuit->changeCount == 0;
}

void WindowDocumentWindowHost::Close(CDoc* doc) {
  // close() goes through the frame's close event, which can refuse, so the window may still be
  // there afterwards.
  if (CMDIFrame* frame = FrameOf(doc)) frame->close();
}

void WindowDocumentWindowHost::MarkModified(CDoc* doc) {
  // The two casts are independent, so a document of both types gets both marks.
  if (auto* io = dynamic_cast<CIODoc*>(doc)) io->SetModified(1, 1);
  if (auto* circuit = dynamic_cast<CCTDoc*>(doc)) circuit->SetChanged();
}

void WindowDocumentWindowHost::Refresh(CDoc* doc, int hint) {
  if (doc && doc->view) doc->view->RefreshView(static_cast<std::uint32_t>(hint));
}

void WindowDocumentWindowHost::Invalidate(CDoc* doc) {
  // update() only queues a paint for the event loop, while RedrawFrame's repaint() paints before
  // it returns.
  if (doc && doc->view) doc->view->update();
}

void WindowDocumentWindowHost::RedrawFrame(CDoc* doc) {
  if (CMDIFrame* frame = FrameOf(doc)) frame->repaint();
}

void WindowDocumentWindowHost::ShowFrame(CDoc* doc) {
  if (CMDIFrame* frame = FrameOf(doc)) frame->show();
}

void WindowDocumentWindowHost::StorePlacement(CDoc* doc) {
  if (doc && doc->view) doc->view->GetFramePlacement(&doc->framePlacement);
}

void WindowDocumentWindowHost::HideFrame(CDoc* doc) {
  if (CMDIFrame* frame = FrameOf(doc)) frame->hide();
}

int WindowDocumentWindowHost::DesktopOpen(const std::string& target, const std::string& folder) {
  // With AssumeLocalFile a bare name such as "notes.txt" becomes a file path in the folder even
  // when no such file exists, so the check below can answer 2 instead of the name being taken for
  // a web host.
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(target), QString::fromStdString(folder),
                                       QUrl::AssumeLocalFile);
  if (!url.isValid()) return kDesktopFailed;
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return kDesktopFileNotFound;
  // The encoded form keeps special characters intact through the string, a space travelling as
  // %20. The result is 42 or 31, on either side of the success limit of 32.
  return OpenDesktopUrl(url.toString(QUrl::FullyEncoded).toStdString()) ? kDesktopOpened : kDesktopFailed;
}

namespace {
// Built on first use, so it is ready whenever the first caller comes.
DesktopUrlOpener& UrlOpener() {
  static DesktopUrlOpener opener;
  return opener;
}
}  // namespace

void SetDesktopUrlOpener(DesktopUrlOpener opener) { UrlOpener() = std::move(opener); }

bool OpenDesktopUrl(const std::string& url) {
  // An installed opener has the final word: when it returns false, the desktop services are not
  // tried. With an empty opener they are used.
  if (UrlOpener()) return UrlOpener()(url);
  return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

bool WindowDocumentWindowHost::CalledFromInstaller() { return Settings().calledFromInstaller; }

int RunOpenDocumentsCommand(QWidget* parent, int kind) {
  const ChosenDocuments chosen = OpenDocumentsDialog(parent, kind);
  if (chosen.names.empty()) return 0;
  const int opened = OpenChosenDocuments(chosen.names, kind, chosen.filterExtension);
  // One refresh after the whole batch, even when no document opened.
  Services::Windows().RefreshPanels(kRefreshDocumentTabs);
  return opened;
}

std::string ActiveDocumentFolder() {
  CMDIView* view = GetActiveView();
  if (!view) return {};
  const int kind = view->kind;
  CDoc* doc = nullptr;
  // The range test relies on the numeric order of the kinds. Windows outside it borrow the
  // document of the current analysis view, except the filter designer and attribute plot, which
  // give an empty folder.
  if (kind >= kKindCircuit && kind <= kKindModelProgram) {
    doc = view->Document();
  } else if (kind != kKindFilterDesigner && kind != kKindAttributePlot) {
    if (CMDIView* analysed = ViewHost().CurrentAnalysisView()) doc = analysed->Document();
  }
  return doc ? GetFolder(doc->pathName) : std::string();
}

namespace {
WindowIODocumentHost ioHost;
WindowDocumentWindowHost windowHost;
}  // namespace

int AskToSaveCircuitChanges(const std::string& pathName) {
  IIODocumentHost& host = IODocumentHost();
  // With warnings off, in a batch or in a demo nobody is asked, and the answer is 2, the same as
  // No.
  if (!host.FileWarning() || host.AutoRunBatch() || host.DemoRunning()) return 2;
  const std::string name = pathName.empty() ? std::string("unnamed") : GetFileName(pathName);
  const int answer = host.Ask(nullptr, kMsgSaveChanges, name, false);
  // 1 for Yes, 2 for No, and 0 for any other answer.
  return answer == kAnswerYes ? 1 : answer == kAnswerNo ? 2 : 0;
}

std::string AskCircuitSaveName(const std::string& proposed) {
  std::string name = proposed;
  std::string filter;
  FilterTextOfKind(filter, kKindCircuit);
  // The name goes in as the proposal and comes back as the choice. An empty one is returned as it
  // is, without the lookup.
  IODocumentHost().SaveAsDialog(nullptr, name, filter, kKindCircuit);
  if (!name.empty()) FindDocumentFile(name, kLookupSave, kKindCircuit, 0);
  return name;
}

CMDIView* WindowDocumentWindowHost::Open(const std::string& path, int kind) {
  if (kind == kKindCircuit) return OpenCircuitWindow(path);
  if (kind == kKindModelProgram) return OpenModelProgramWindow(path);
  if (kind == kKindModelLibrary) return OpenLibraryDocument(path);
  if (kind == kKindSpiceText) {
    int code = 0;
    // The code stays local, so the caller learns of a failure only through null.
    CTxtDoc* doc = OpenTextDocument(path.c_str(), kOpenTextShowFrame, &code, nullptr);
    return doc ? doc->view : nullptr;
  }
  return nullptr;
}

namespace {

// A text window for a file not yet written: empty and unmodified, saved
// under its name.
CMDIView* NewTextWindow(const std::string& path) {
  CMDIView* view = OpenTextWindow(path.c_str());
  auto* doc = view ? dynamic_cast<CTxtDoc*>(view->Document()) : nullptr;
  // Covers both a missing view and a view whose document is not a text.
  if (!doc) {
    ReportMessage(nullptr, 0, "E", kErrOutOfMemory, path.c_str());
    return nullptr;
  }
  doc->pathName = path;
  doc->beingOpened = 0;
  doc->SetWritable(true);
  doc->modified = false;
  doc->tool = kCmdSelect;
  // Comes last, so the document is already named, writable and unmodified when its window is
  // activated.
  IODocumentHost().ShowAndActivate(doc);
  return view;
}

// New circuits and texts of File New open in their windows under the
// untitled name; the other kinds belong to windows not on this desktop and
// open nothing (New reports that).
class WindowUntitledDocumentHost : public IUntitledDocumentHost {
 public:
  CMDIView* Open(int type, const std::string& path) override {
    // An empty path opens nothing, whatever the type.
    if (path.empty()) return nullptr;
    if (type == kNewCircuit) return NewCircuitWindow(path);
    if (type == kNewText) return NewTextWindow(path);
    if (type == kNewModelProgram) return NewModelProgramWindow(path);
    if (type == kNewModelLibrary) return NewLibraryWindow(path);
    return nullptr;
  }
  // A new model program document asks for its first part (MDL_USER).
  void RunViewCommand(CMDIView* view, int command) override {
    if (view) view->DispatchCommand(command);
  }
  CThread* FirstContext(CMDIView* view) override {
    auto* doc = view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr;
    return doc ? CCTDoc::GetThread(doc, 0) : nullptr;
  }
  void ShowMaximised(CMDIView* view) override {
    if (CMDIFrame* frame = view ? view->frame : nullptr) {
      // Only a hidden frame is maximised; a visible one keeps its size and is just activated.
      if (!frame->isVisible()) frame->showMaximized();
      if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
    }
    if (view) view->setFocus();
  }
};

WindowUntitledDocumentHost untitledHost;

// The circuit windows show the animated parts' run values: the run start
// and end fill their live states.
class WindowRunTeardownHost : public IRunTeardownHost {
 public:
  bool ShowsRunValues() override { return true; }
};
WindowRunTeardownHost teardownHost;

}  // namespace

void InstallFileDocumentWindowHosts() {
  InstallDocumentWindows();
  InstallLibraryWindows();
  SetIODocumentHost(&ioHost);
  SetDocumentWindowHost(&windowHost);
  SetUntitledDocumentHost(&untitledHost);
  SetRunTeardownHost(&teardownHost);
  InstallDesktopLiveRun();
  // The function is handed over, not its result, so the folder is worked out when it is asked for.
  // GetActiveDoc below is passed the same way.
  SetActiveDocumentFolderSource(ActiveDocumentFolder);
  SetCalculatorActiveDocument(GetActiveDoc);
  InstallStandardValueProgressWindow(true);
  InstallLocalizeDialog(true);
}

void UninstallFileDocumentWindowHosts() {
  InstallLocalizeDialog(false);
  SetCalculatorActiveDocument(nullptr);
  InstallStandardValueProgressWindow(false);
  SetUntitledDocumentHost(nullptr);
  SetRunTeardownHost(nullptr);
  UninstallDesktopLiveRun();
  SetIODocumentHost(nullptr);
  SetDocumentWindowHost(nullptr);
  SetActiveDocumentFolderSource(nullptr);
  // Runs after the hosts are withdrawn, so no call can come through them once the document windows
  // are uninstalled.
  UninstallDocumentWindows();
}

}  // namespace orvx
