// File document windows in an offscreen MDI client: Save, Save As and
// Revert through the view's commands, the close question of the frame, and
// the window layer's hosts under the document-window walk.
#include "desktop/windows/documents/io_view.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <memory>
#include <string>
#include <vector>

#include "core/files/document_files.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {
namespace {

// The window layer's host with the questions and the Save As dialog scripted.
struct ScriptedWindowHost : WindowIODocumentHost {
  // Replies are used up from the front, one for each question, and an empty list answers
  // kAnswerCancel. A test that scripts nothing therefore gets a refusal from an unexpected
  // question, and `asked` still records it.
  std::vector<int> answers;
  std::vector<int> asked;
  std::string saveAsName;
  bool FileWarning() override { return true; }
  bool RevertWarning() override { return false; }
  bool AutoRunBatch() override { return false; }
  bool DemoRunning() override { return false; }
  int Ask(CIODoc*, int message, const std::string&, bool) override {
    asked.push_back(message);
    if (answers.empty()) return kAnswerCancel;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // Leaving `saveAsName` empty plays the user cancelling the dialog; other text is taken as the
  // chosen path.
  void SaveAsDialog(CIODoc*, std::string& name, const std::string&, int) override { name = saveAsName; }
};

// A document that touches no disk: a save only notes its path and clears `modified`, as a
// successful write would, so tests can check where and how often saving happened.
struct TextDoc : CIODoc {
  std::vector<std::string> written;
  int reloads = 0;
  int WriteToFile(const char* path) override {
    written.push_back(path);
    modified = 0;
    return 0;
  }
  // Returning the same object keeps the window's `doc` and `view` pointers valid after a revert.
  CIODoc* Reload() override {
    ++reloads;
    return this;
  }
};

// The document is held by value, while the frame and view are raw pointers made in Open. TearDown
// deletes the frame explicitly, and it must do so while `doc` still exists.
struct Window {
  TextDoc doc;
  CIOFrame* frame = nullptr;
  CIOView* view = nullptr;
};

class IOViewTest : public QtAppTest {
 protected:
  void SetUp() override {
    SetViewHost(&viewHost);
    SetIODocumentHost(&host);
    // Inside this function the static hides the fixture's vector of the same name. Being static,
    // it outlives each test's fixture, and TearDown unregisters it.
    static WindowDocumentWindowHost windows;
    SetDocumentWindowHost(&windows);
    reports.mainWindow = true;
    Services::SetReportHost(&reports);
    area.resize(600, 400);
    area.show();
    viewHost.area = &area;
  }
  // The order matters. Documents leave the global open list first, then each `view` pointer is
  // cleared before its frame is deleted, and the hosts are unregistered only once no frame is
  // left. Members are destroyed in reverse order, so `windows` goes before `area`; frames left to
  // the area would outlive their documents.
  void TearDown() override {
    for (auto& w : windows) DocListRemove(&GetOpenDocumentList(), &w->doc);
    for (auto& w : windows) {
      w->doc.view = nullptr;
      delete w->frame;
    }
    SetDocumentWindowHost(nullptr);
    SetIODocumentHost(nullptr);
    SetViewHost(nullptr);
  }
  // Each Window is allocated on its own, so the returned reference stays good when a later Open
  // makes the vector grow. The file at `path` need not exist, and the document joins the global
  // open list that the window walk and the open-file lookup depend on.
  Window& Open(int kind, const std::string& path) {
    auto w = std::make_unique<Window>();
    w->doc.kind = kind;
    w->doc.pathName = path;
    w->frame = new CIOFrame;
    w->view = new CIOView(&w->doc);
    w->view->kind = kind;
    w->frame->AttachView(w->view);
    w->doc.view = w->view;
    area.addSubWindow(w->frame);
    w->frame->show();
    DocListAdd(&GetOpenDocumentList(), &w->doc);
    windows.push_back(std::move(w));
    return *windows.back();
  }
  CmdUIState Update(CIOView* view, int id) {
    CmdUIState cmd;
    cmd.id = id;
    EXPECT_TRUE(view->UpdateCommand(cmd));
    return cmd;
  }
  ScopedServicesReset services;
  doubles::RecordingReportHost reports;
  testing_views::FakeHost viewHost;
  ScriptedWindowHost host;
  QMdiArea area;
  std::vector<std::unique_ptr<Window>> windows;
  testing::ScratchFolder scratch;
};

TEST_F(IOViewTest, SaveAsksForANameOnceThenWritesInPlace) {
  Window& w = Open(kKindSpiceText, scratch.Path("text1.txt"));
  EXPECT_TRUE(Update(w.view, kCmdFileSave).enabled);
  EXPECT_TRUE(Update(w.view, kCmdFileSaveAs).enabled);
  EXPECT_FALSE(Update(w.view, kCmdFileRevert).enabled);  // never saved
  host.saveAsName.clear();                               // cancelled: nothing written
  EXPECT_TRUE(w.view->OnCommand(kCmdFileSave));
  EXPECT_TRUE(w.doc.written.empty());
  host.saveAsName = scratch.Path("notes.txt");
  w.view->OnCommand(kCmdFileSave);
  EXPECT_EQ(w.doc.written, (std::vector<std::string>{host.saveAsName}));
  EXPECT_EQ(w.doc.untitled, 0);
  // If Save asked again, this name would turn up in `written`.
  host.saveAsName = "unused";
  w.view->OnCommand(kCmdFileSave);  // named now: no question
  EXPECT_EQ(w.doc.written.back(), scratch.Path("notes.txt"));
  host.saveAsName = scratch.Path("copy.txt");
  w.view->OnCommand(kCmdFileSaveAs);
  EXPECT_EQ(w.doc.written.back(), host.saveAsName);
  EXPECT_TRUE(Update(w.view, kCmdFileRevert).enabled);
}

TEST_F(IOViewTest, RevertFollowsTheLockedStatesAndReloads) {
  Window& text = Open(kKindSpiceText, scratch.Write("deck.cir", "* deck\n"));
  Window& circuit = Open(kKindCircuit, scratch.Write("amp.cir", "* amp\n"));
  // Open leaves documents untitled, which alone would disable Revert, so the flag is cleared to
  // let the locked states decide.
  text.doc.untitled = circuit.doc.untitled = 0;
  viewHost.dynamic = true;  // a live analysis display: only a text view outside it may revert
  EXPECT_TRUE(Update(text.view, kCmdFileRevert).enabled);
  EXPECT_FALSE(Update(circuit.view, kCmdFileRevert).enabled);
  // The command itself must refuse, not just its menu state.
  circuit.view->OnCommand(kCmdFileRevert);
  EXPECT_EQ(circuit.doc.reloads, 0);
  viewHost.dynamic = false;
  // Unlike the live display, a busy program bars even the text view.
  viewHost.busy = true;
  EXPECT_FALSE(Update(text.view, kCmdFileRevert).enabled);
  viewHost.busy = false;
  text.view->OnCommand(kCmdFileRevert);
  EXPECT_EQ(text.doc.reloads, 1);
}

TEST_F(IOViewTest, FrameCloseAsksAndACancelKeepsTheWindow) {
  Window& w = Open(kKindCircuit, scratch.Path("amp.cir"));
  w.doc.SetModified(1, 1);
  // One scripted reply for one question: close() reports false because the frame refuses the close
  // event.
  host.answers = {kAnswerCancel};
  EXPECT_FALSE(w.frame->close());
  EXPECT_TRUE(w.frame->isVisible());
  EXPECT_EQ(host.asked, (std::vector<int>{kMsgSaveChanges}));
  viewHost.pathDelay = true;  // ignored without a question
  EXPECT_FALSE(w.frame->OnClose());
  EXPECT_EQ(host.asked.size(), 1u);
  viewHost.pathDelay = false;
  // Answering No lets the window close and discards the change, so nothing is written.
  host.answers = {kAnswerNo};
  EXPECT_TRUE(w.frame->OnClose());
  EXPECT_TRUE(w.doc.written.empty());
}

TEST_F(IOViewTest, WindowWalkHidesStoresAndClosesRealFrames) {
  Window& a = Open(kKindCircuit, scratch.Path("a.cir"));
  Window& b = Open(kKindSpiceText, scratch.Path("b.txt"));
  ForEachDocumentWindow(kWindowsHideOthers, &a.doc);
  EXPECT_TRUE(a.frame->isVisible());
  EXPECT_FALSE(b.frame->isVisible());
  // A filled-in placement shows that hiding stored where the frame stood.
  EXPECT_GT(b.doc.framePlacement.length, 0);
  ForEachDocumentWindow(kWindowsShow, nullptr);
  EXPECT_TRUE(b.frame->isVisible());
  ForEachDocumentWindow(kWindowsMarkModified, nullptr);
  EXPECT_EQ(a.doc.modified, 1);  // circuits only
  EXPECT_EQ(b.doc.modified, 0);
  // The walk above left this document modified; without the reset, closing would ask, get the
  // default Cancel and keep the window.
  a.doc.SetModified(0, 1);
  ForEachDocumentWindow(kWindowsCloseAll, nullptr);  // unmodified: no question
  // The frames must survive being closed, since they are read here and deleted in TearDown.
  EXPECT_FALSE(a.frame->isVisible());
  EXPECT_FALSE(b.frame->isVisible());
  EXPECT_TRUE(host.asked.empty());
}

TEST_F(IOViewTest, OpeningAnOpenFileActivatesItsWindow) {
  Window& a = Open(kKindCircuit, scratch.Write("a.cir", "* a\n"));
  Window& b = Open(kKindCircuit, scratch.Write("b.cir", "* b\n"));
  b.frame->raise();
  // With b active beforehand, a can only become active through the open call. Likewise `result`
  // starts at -1, so the 0 must have been written by it.
  area.setActiveSubWindow(b.frame);
  std::string path;
  int result = -1;
  EXPECT_EQ(OpenIODocument(path, a.doc.pathName.c_str(), 0, kKindCircuit, &result, nullptr), &a.doc);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(area.activeSubWindow(), a.frame);
}

TEST_F(IOViewTest, DesktopOpenOfAMissingHelpFileReportsIt) {
  WindowDocumentWindowHost desktop;
  EXPECT_EQ(desktop.DesktopOpen("missing.pdf", scratch.Dir().string()), 2);
  // This goes through the host registered in SetUp, not the local one, and the failure must reach
  // the user as a dialog naming the file.
  OpenHelpDocument(scratch.Path("missing.pdf"), 0);
  ASSERT_FALSE(reports.dialogs.empty());
  EXPECT_NE(reports.dialogs.back().text.find("missing.pdf"), std::string::npos);
}

TEST_F(IOViewTest, CurrentFolderIsThatOfTheActiveFileWindow) {
  EXPECT_EQ(ActiveDocumentFolder(), "");
  Window& amp = Open(kKindCircuit, scratch.Path("amp.cir"));
  EXPECT_EQ(ActiveDocumentFolder(), scratch.Dir().string() + "/");
  // Hiding the window takes it out of the running, so its folder cannot answer for the next check.
  amp.frame->hide();
  Window& filter = Open(kKindFilterDesigner, "/elsewhere/f.fil");
  filter.frame->raise();
  EXPECT_EQ(ActiveDocumentFolder(), "");  // no folder of its own
  InstallFileDocumentWindowHosts();
  SetInitialPathOption(kInitialPathCurrent);
  std::string out;
  GetFileTypeDirectory(out, kFileTypeData);  // falls back to the default folder
  EXPECT_NE(out, "/elsewhere/");
  // The option is global and would carry over into later tests, so it is put back before the hosts
  // are uninstalled.
  SetInitialPathOption(kInitialPathDefined);
  UninstallFileDocumentWindowHosts();
}

}  // namespace
}  // namespace orvx
