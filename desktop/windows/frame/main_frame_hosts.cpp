/*
 * Connects the main window to the shell's rules for saving on close, command lines, dropped files,
 * idle work and files changed on disk. The shell sees abstract hosts, which the Make functions at
 * the end return, while the classes behind them stay private to this file. Most answers are read
 * from the frame, the view host or the settings at the moment of the call. The save-changes host
 * instead lists its documents once, when it is built, and the idle host remembers the last
 * read-out it wrote. The other hosts and the idle host keep references without owning them, so the
 * frame or command line host they were given must outlive them.
 */
#include "desktop/windows/frame/main_frame_hosts.h"

#include <QCursor>
#include <QDateTime>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <chrono>
#include <functional>

#include "core/folders/folders.h"
#include "core/log/verbose_log.h"
#include "core/resources/resource_texts.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/document_frames.h"
#include "plots/plot2d/dynamic_display.h"
#include "desktop/plot_view/plot_view_window.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/services/autorun/batch_state.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/documents/io_view.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/message_pump.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {

// A circuit view answers with its own run document, even when that is null. Another view counts
// only if its document is itself a CCTDoc. With no view on top the first cast yields null and so
// does the function, so callers must test the result.
CCTDoc* TopRunDocument() {
  CMDIView* view = GetTopDocView();
  if (auto* schematic = dynamic_cast<CCirHostView*>(view)) return schematic->RunDocument();
  return view ? dynamic_cast<CCTDoc*>(view->Document()) : nullptr;
}

namespace {

// Empty until SetSaveChangesDialog fills it; while it is empty, ChooseDocumentsToSave asks about
// the documents one by one.
SaveChangesDialog g_saveChangesDialog;

// The document windows of the main window for the save-changes step.
class FrameSaveChangesHost : public SaveChangesHost {
 public:
  // Takes a snapshot: a window opened after this is not part of the save step. The three document
  // types differ in how they save and report changes, so each entry carries its own functions and
  // the methods below need no casts.
  explicit FrameSaveChangesHost(QMdiArea& mdi) {
    for (QMdiSubWindow* window : mdi.subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      // A window that is no CMDIFrame leaves the view null; the casts below then all fail and the
      // window gets no entry.
      CMDIView* view = frame ? frame->view : nullptr;
      if (auto* io = dynamic_cast<CIOView*>(view); io && io->IODocument()) {
        CIODoc* doc = io->IODocument();
        // This Save returns 0 for success, so it is turned into the true that the other entries
        // also use.
        entries_.push_back({doc, window, [doc] { return doc->IsModified() != 0; },
                            [doc] { return doc->Save() == 0; }, [doc] { doc->SetModified(0, 1); }});
      } else if (auto* circuit = dynamic_cast<CCirHostView*>(view); circuit && circuit->CircuitDocument()) {
        CCirDoc* doc = circuit->CircuitDocument();
        // Saving goes through the window, which may be gone by then. The QPointer turns null in
        // that case and the save reports failure instead of reaching a deleted view.
        QPointer<CCirHostView> host(circuit);
        entries_.push_back({doc, window, [doc] { return doc->modified; },
                            [host] { return host && SaveCircuitWindow(*host); },
                            [doc] { doc->modified = false; }});
      } else if (auto* text = dynamic_cast<CTxtView*>(view); text && text->TextDocument()) {
        CTxtDoc* doc = text->TextDocument();
        QPointer<CTxtView> host(text);
        // Passing the document's present path saves it under the name it already has.
        entries_.push_back({doc, window, [doc] { return doc->modified; },
                            [host, doc] { return host && host->SaveTextAs(doc->pathName); },
                            [doc] { doc->modified = false; }});
      }
    }
  }
  bool PromptsOff() override { return AutoRunMode() != kAutoRunNone || !Preferences().warnings[kWarnFile]; }
  std::vector<Document> DocumentsWithWindow() override {
    std::vector<Document> docs;
    // The modified state and path are read at each call, so a second call after a save shows the
    // new state.
    for (const Entry& e : entries_) docs.push_back({static_cast<void*>(e.id), PathOf(e), e.modified()});
    return docs;
  }
  bool ChooseDocumentsToSave(const std::string& word, const std::vector<std::string>& names,
                             std::vector<bool>& ticked) override {
    if (g_saveChangesDialog) return g_saveChangesDialog(word, names, ticked);
    // No dialog: each modified document asks in turn, with Yes to All and
    // No to All when there are several; a document is saved as it is asked.
    int answer = 0;
    // Advances only for modified documents, so ticked is taken to hold one element for each of
    // them, in the order of entries_.
    std::size_t i = 0;
    for (const Entry& e : entries_) {
      if (!e.modified()) continue;
      const std::string path = PathOf(e);
      const std::string name = path.empty() ? std::string("unnamed") : GetFileName(path);
      // The answer outlives the turn of the loop. With three modified documents, Yes for the first
      // and Yes to All for the second save both, and the third is saved without a question. A
      // plain Yes or No is asked anew for the next one.
      if (answer != kAnswerYesToAll && answer != kAnswerNoToAll) {
        answer = IODocumentHost().Ask(nullptr, kMsgSaveChanges, name, names.size() > 1);
        // Cancel stops the whole step, but documents saved in earlier turns stay saved.
        if (answer == kAnswerCancel) return false;
      }
      // A failed save ends the step just as Cancel does, so the remaining documents are not asked
      // about.
      if ((answer == kAnswerYes || answer == kAnswerYesToAll) && !e.save()) return false;
      // This document is settled, saved or declined, so its tick is cleared and it does not count
      // as still to be saved. The size test guards against a shorter vector.
      if (i < ticked.size()) ticked[i++] = false;
    }
    return true;
  }
  // The number is not used. A document that is not in the snapshot gives false, the same as a
  // failed save.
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
      // The window may have been destroyed since the snapshot; the QPointer is null then and there
      // is nothing to close.
      if (e.window) e.window->close();
    }
  }

 private:
  struct Entry {
    // Serves as the identity handed out as void*. It is converted from CDoc* both when listed and
    // when compared, so the addresses match whatever the derived type is.
    CDoc* id;
    QPointer<QMdiSubWindow> window;
    std::function<bool()> modified;
    std::function<bool()> save;
    std::function<void()> decided;
  };
  static std::string PathOf(const Entry& e) { return e.id->pathName; }
  std::vector<Entry> entries_;
};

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
    // The lookup gets a copy, so the extension test below still sees the path as it was given.
    std::string p = path;
    const int kind = FindDocumentFile(p, kLookupOpen, -1, 0);
    // Kind 2 is accepted only with a known extension: a path found as kind 2 whose extension index
    // is negative becomes -1. Other kinds pass unchanged, whatever the extension.
    return kind == 2 && KnownExtensionIndex(path) < 0 ? -1 : kind;
  }
  // The call names the namespace because this method hides the free function of the same name;
  // without it the method would call itself forever.
  void OpenDocumentOfKind(const std::string& path, int kind) override {
    orvx::OpenDocumentOfKind(path, kind);
  }
  bool HasTopDocumentContext() override { return TopRunDocument() != nullptr; }
  void RunCommand(int id) override { frame_.OnCommand(id); }
  // Through the run lifecycle, which reports a start that fails.
  void RunAnalysisOnTopDocument(int analysis) override {
    // With no run document on top the request is dropped silently; HasTopDocumentContext makes the
    // same test beforehand.
    if (CCTDoc* doc = TopRunDocument()) doc->RunAnalysis(analysis);
  }

 private:
  CMainFrame& frame_;
};

class FrameDropHost : public DropHost {
 public:
  explicit FrameDropHost(CommandLineHost& commands) : commands_(commands) {}
  std::string ResolveShortcut(const std::string& path) override {
    // Qt also counts Windows shortcut files as links here. A path that is no link gives an empty
    // string, which tells the caller to keep the path it has.
    const QFileInfo info(QString::fromStdString(path));
    return info.isSymLink() ? info.symLinkTarget().toStdString() : std::string();
  }
  int DocumentKind(const std::string& path) override { return commands_.DocumentKind(path); }
  bool AnalysisActive() override { return commands_.AnalysisActive(); }
  bool PictureSize(const std::string&, int&, int&) override { return false; }

 private:
  CommandLineHost& commands_;
};

// The idle pass of the main window: the rules are shell/main_window/idle_work.h.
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
    // Zero or a negative setting falls back to the default: 10 stays 10, while 0 and -5 both give
    // kDefaultAutoSaveMinutes.
    return minutes > 0 ? minutes : kDefaultAutoSaveMinutes;
  }
  long long NowSeconds() override {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so intervals stay right. The
    // value is good only for differences, not as a time of day.
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
  }
  void RunDiskCheck() override { frame_.OnCommand(kCmdCheckDiskChanges); }
  void RunQueuedCommandLine() override { frame_.CommandLine().RunQueued(); }
  // The values under the mouse in the active plot window: its X and Y in
  // the track pane while the pointer is over one of its plots. The pane is
  // cleared only of what this step wrote.
  void UpdateCursorReadout() override {
    MainStatusBar* status = frame_.Status();
    // Leaves shown_ alone, so a text that could not be written now is still seen as new once the
    // bar is usable.
    if (!status || !status->Usable()) return;
    std::string text;
    // During a run that is not paused the text stays empty, so an earlier read-out is cleared
    // rather than left stale.
    if (CPlotViewWnd* window = FrameAnalysis().CurrentPlotWindow(); window && !(RunActive() && !RunPaused()))
      if (window->isVisible()) {
        // The mouse position is global and has to be in window coordinates for both the bounds
        // test and MouseValues.
        const QPoint at = window->mapFromGlobal(QCursor::pos());
        std::string x, y;
        int form = 0;
        if (window->rect().contains(at) && window->view.MouseValues({at.x(), at.y()}, x, y, &form)) {
          // Charts label their two values.
          std::string labels[2];
          if (form == 1 || form == 2)
            for (int i = 0; i < 2; ++i) {
              char buffer[128];
              // Makes the label an empty string if the load writes nothing into the buffer.
              buffer[0] = 0;
              LoadResString(buffer, sizeof buffer,
                            (form == 1 ? kReadoutForm1Labels : kReadoutForm2Labels)[i]);
              labels[i] = buffer;
            }
          text = CursorReadoutText(form, x, y, labels[0], labels[1]);
        }
      }
    // Compares with this step's own last text, not with the pane. While the pointer stays off the
    // plots both are empty and another writer's text survives. When it leaves a plot, the empty
    // text differs from shown_ and the pane is cleared once.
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
      // An untitled document or one without a path has no file to write to and is skipped, so no
      // file name is ever needed here. The result of the save is not looked at, and the loop goes
      // on to the next window.
      if (doc && !doc->untitled && !doc->pathName.empty() && doc->IsModified()) doc->Save();
    }
  }

 private:
  CMainFrame& frame_;
  std::string shown_;  // the read-out this step last wrote
};

// The file documents of the main window's document area for the check of
// files changed on disk.
class FrameDiskCheckHost : public DiskCheckHost {
 public:
  explicit FrameDiskCheckHost(CMainFrame& frame) : frame_(frame) {}
  // A plot, an open dialog or an automatic run each hold the check back, since it may ask
  // questions and reload documents.
  bool MustWait() override {
    return ViewHost().AnalysisPlotCurrent() || ModalDialogCount() > 0 || AutoRunMode() != kAutoRunNone;
  }
  std::vector<Document> DocumentsWithFileAndWindow() override {
    std::vector<Document> docs;
    for (QMdiSubWindow* window : frame_.MdiArea()->subWindowList()) {
      auto* frame = dynamic_cast<CMDIFrame*>(window);
      auto* view = frame ? dynamic_cast<CIOView*>(frame->view) : nullptr;
      CIODoc* doc = view ? view->IODocument() : nullptr;
      // Unmodified documents are listed too, with their flag. The pointer goes out as a CIODoc*
      // turned into void*, and the methods below cast it back to exactly that type, so only
      // pointers from this list may be passed to them.
      if (doc && !doc->untitled && !doc->pathName.empty())
        docs.push_back({doc, doc->pathName, doc->IsModified() != 0, doc->fileTime});
    }
    return docs;
  }
  bool FileTime(const std::string& path, std::int64_t* time) override {
    const QFileInfo info(QString::fromStdString(path));
    // A missing file gives false and leaves *time untouched. Otherwise the time is in whole
    // seconds, so two writes within the same second look alike.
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
    // Anything but Yes, including a closed box, counts as no.
    return ReportMessage(nullptr, 0, "SE", 36, message, path.c_str()) == kAnswerYes;
  }
  void Reload(void* document) override { static_cast<CIODoc*>(document)->Reload(); }
  // Sets the time that DocumentsWithFileAndWindow reports from then on, so the next check compares
  // against this one.
  void RememberTime(void* document, std::int64_t time) override {
    static_cast<CIODoc*>(document)->fileTime = time;
  }
  void Refresh(void*) override {}

 private:
  CMainFrame& frame_;
};

}  // namespace

// Replaces any earlier dialog; passing an empty one brings back the one-by-one questions.
void SetSaveChangesDialog(SaveChangesDialog dialog) { g_saveChangesDialog = std::move(dialog); }

// Build a new host for each save step, because the list of documents is fixed here. The area
// itself is not kept.
std::unique_ptr<SaveChangesHost> MakeFrameSaveChangesHost(QMdiArea& mdi) {
  return std::make_unique<FrameSaveChangesHost>(mdi);
}
std::unique_ptr<CommandLineHost> MakeFrameCommandLineHost(CMainFrame& frame) {
  return std::make_unique<FrameCommandLineHost>(frame);
}
std::unique_ptr<DropHost> MakeFrameDropHost(CommandLineHost& commands) {
  return std::make_unique<FrameDropHost>(commands);
}
// Use one host across the idle passes: a new one starts with an empty shown_ and would not clear a
// read-out that its predecessor wrote.
std::unique_ptr<IdleHost> MakeFrameIdleHost(CMainFrame& frame) {
  return std::make_unique<FrameIdleHost>(frame);
}
std::unique_ptr<DiskCheckHost> MakeFrameDiskCheckHost(CMainFrame& frame) {
  return std::make_unique<FrameDiskCheckHost>(frame);
}

}  // namespace orvx
