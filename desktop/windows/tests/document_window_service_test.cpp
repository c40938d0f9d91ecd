// Opening files into their windows offscreen: a circuit file into a frame
// with the schematic window, a SPICE text file into a text frame and view,
// a file that cannot be read into no window at all; a modified circuit is
// offered for saving before its window closes, which ends its document.
#include "desktop/windows/documents/document_window_service.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <filesystem>
#include <memory>

#include "catalog/program_globals.h"
#include "circuit/cir_thread.h"
#include "circuit/file/old_save.h"
#include "circuit/file/password_protection.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "schematic/ctwindow/txtedit/text_page_editor.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "shell/documents/document_windows.h"
#include "shell/documents/io_document.h"
#include "shell/documents/schematic_run.h"
#include "shell/prefs/preference_options.h"
#include "shell/main_window/file_commands.h"
#include "shell/main_window/frame_commands.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/analysis/path_delay_dlg.h"
#include "desktop/windows/analysis/path_delay_open.h"
#include "desktop/windows/tests/blank_circuit_file.h"
#include "desktop/windows/documents/text_view.h"
#include "desktop/windows/documents/window_hosts.h"

namespace orvx {
namespace {

class DocumentWindowServiceTest : public QtAppTest {
 protected:
  void SetUp() override {
    views.host.area = &area;
    area.resize(600, 400);
    area.show();
    Services::SetReportHost(&reports);
    InstallFileDocumentWindowHosts();
  }
  void TearDown() override {
    for (QMdiSubWindow* window : area.subWindowList()) delete window;
    UninstallFileDocumentWindowHosts();
    Services::SetReportHost(nullptr);
  }
  static bool Listed(const CDoc* doc) {
    for (CDoc* d = GetOpenDocumentList().head; d; d = d->nextDoc)
      if (d == doc) return true;
    return false;
  }

  testing_views::ScopedHost views;
  QMdiArea area;
  doubles::RecordingReportHost reports;
  testing::ScratchFolder folder;
};

TEST_F(DocumentWindowServiceTest, CircuitFileOpensInSchematicWindow) {
  const std::string path = folder.Path("amp.cir");
  ASSERT_EQ(testing::WriteBlankCircuitFile(path), 0);
  CMDIView* view = OpenDocumentOfKind(path, kKindCircuit);
  auto* host = dynamic_cast<CCirHostView*>(view);
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->Window(), nullptr);
  CCirDoc* doc = host->CircuitDocument();
  EXPECT_EQ(doc->view, view);
  EXPECT_TRUE(Listed(doc));
  ASSERT_EQ(area.subWindowList().size(), 1);
  QMdiSubWindow* frame = area.subWindowList().front();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(area.activeSubWindow(), frame);
  EXPECT_TRUE(host->Window()->isVisible());
  // A modified circuit asks before its window closes: Cancel keeps it, Yes
  // saves it and closes the window, which ends the document too.
  Preferences().warnings[kWarnFile] = 1;
  doc->modified = true;
  reports.mainWindow = true;
  reports.dialogAnswer = kAnswerCancel;
  EXPECT_FALSE(frame->close());
  EXPECT_TRUE(Listed(doc));
  ASSERT_EQ(reports.dialogs.size(), 1u);
  reports.dialogAnswer = kAnswerYes;
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(reports.dialogs.size(), 2u);
  EXPECT_FALSE(doc->modified);  // saved
  delete frame;
  EXPECT_EQ(GetOpenDocumentList().head, nullptr);
}

// A circuit window opens where its file says it was, kept inside the
// document area; a file that stores no place, and a SPICE deck, fill it.
TEST_F(DocumentWindowServiceTest, DocumentWindowOpensAtItsStoredPlaceOrFillsTheArea) {
  const std::string plain = folder.Path("plain.cir");
  ASSERT_EQ(testing::WriteBlankCircuitFile(plain), 0);
  const std::string placed = folder.Path("placed.cir");
  WindowPlacement p;
  p.length = kWindowPlacementLength;
  p.showCmd = 1;
  p.left = 30;
  p.top = 20;
  p.right = 330;
  p.bottom = 220;
  ASSERT_EQ(testing::WriteBlankCircuitFile(placed, &p), 0);
  const std::string deck = folder.Write("deck.cir", "* deck\r\nR1 1 0 1k\r\n.END\r\n");
  // The program opens the files its command line names before its main
  // window shows: those windows are placed when it does.
  const struct {
    const std::string* path;
    QRect expected;  // empty: the whole area
    bool areaShownFirst;
  } cases[] = {{&plain, QRect(), true},
               {&placed, QRect(30, 20, 300, 200), true},
               {&deck, QRect(), true},
               {&plain, QRect(), false},
               {&placed, QRect(30, 20, 300, 200), false},
               {&deck, QRect(), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.path + (c.areaShownFirst ? " shown" : " hidden"));
    if (!c.areaShownFirst) area.hide();
    CMDIView* view = OpenDocumentOfKind(*c.path, kKindCircuit);
    ASSERT_NE(view, nullptr);
    area.show();
    QApplication::processEvents();
    QMdiSubWindow* frame = area.activeSubWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->widget(), view);
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(frame->isMaximized());
      EXPECT_EQ(frame->geometry(), area.viewport()->rect());
    } else {
      EXPECT_FALSE(frame->isMaximized());
      EXPECT_EQ(frame->geometry(), c.expected);
    }
    delete frame;
  }
}

// The main window's close asks about a modified circuit too; Cancel keeps
// the program running with the circuit's window.
TEST_F(DocumentWindowServiceTest, MainWindowCloseAsksAboutAModifiedCircuit) {
  const std::string path = folder.Path("amp.cir");
  ASSERT_EQ(testing::WriteBlankCircuitFile(path), 0);
  CMainFrame main(false);
  main.show();
  views.host.area = main.MdiArea();
  Preferences().warnings[kWarnFile] = 1;
  Preferences().warnings[kWarnQuit] = 0;
  auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
  ASSERT_NE(host, nullptr);
  host->CircuitDocument()->modified = true;
  reports.mainWindow = true;
  reports.dialogAnswer = kAnswerCancel;
  EXPECT_FALSE(main.close());
  EXPECT_EQ(reports.dialogs.size(), 1u);
  ASSERT_EQ(main.MdiArea()->subWindowList().size(), 1);
  QMdiSubWindow* window = main.MdiArea()->subWindowList().front();
  EXPECT_TRUE(window->isVisible());
  reports.dialogAnswer = kAnswerNo;
  EXPECT_TRUE(main.close());
  EXPECT_EQ(reports.dialogs.size(), 2u);
  EXPECT_FALSE(window->isVisible());
  delete window;
  EXPECT_EQ(GetOpenDocumentList().head, nullptr);
  views.host.area = &area;
}

// The circuit window routes saving in an older version and protecting to
// their commands; a protected circuit's window closes after the command.
TEST_F(DocumentWindowServiceTest, OldSaveAndPasswordCommandsReachTheCircuit) {
  const std::string path = folder.Path("amp.cir");
  ASSERT_EQ(testing::WriteBlankCircuitFile(path), 0);
  auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
  ASSERT_NE(host, nullptr);
  int oldSaveShown = 0;
  SetSaveAsOldDialogRunner([&oldSaveShown](CSaveAsOldDlg&) {
    ++oldSaveShown;
    return 2;
  });
  int passwordShown = 0;
  SetFilePasswordDialogRunner([&passwordShown](CFilePassword& dialog) {
    ++passwordShown;
    dialog.password = dialog.confirmation = "key";
    return 1;
  });
  EXPECT_TRUE(host->Window()->OnCommand(kCmdFileOldSave));
  EXPECT_EQ(oldSaveShown, 1);
  ASSERT_EQ(area.subWindowList().size(), 1);
  QMdiSubWindow* window = area.subWindowList().front();
  // Not while a modeless tool dialog is the current one.
  QWidget tool;
  SetCurrentToolDialog(&tool);
  EXPECT_TRUE(host->Window()->OnCommand(kCmdFilePassword));
  SetCurrentToolDialog(nullptr);
  EXPECT_EQ(passwordShown, 0);
  EXPECT_FALSE(IsEncryptedFileByPath(path.c_str()));
  EXPECT_TRUE(host->Window()->OnCommand(kCmdFilePassword));
  EXPECT_EQ(passwordShown, 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
  delete window;
  EXPECT_TRUE(IsEncryptedFileByPath(path.c_str()));
  SetSaveAsOldDialogRunner(nullptr);
  SetFilePasswordDialogRunner(nullptr);
}

// A schematic's analyses run on its run document: each start takes the
// sections as they are now and borrows the drawn items, which stay the
// schematic's when the window (and the run document with it) goes.
TEST_F(DocumentWindowServiceTest, SchematicRunsOnItsDrawingAndKeepsItsItems) {
  const std::string path = folder.Write("wire.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n\r\n"
                                        "[Wire]\r\nPxs=32,80,32,160\r\n");
  auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
  ASSERT_NE(host, nullptr);
  CCirDoc* doc = host->CircuitDocument();
  ASSERT_NE(doc->circuit.items.head, nullptr);
  CSchematicRunDoc* run = host->RunDocument();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(host->RunDocument(), run);  // one per window
  ASSERT_NE(run->analysisDocs[kAnalysisTransient], nullptr);
  // A page added after the first start is there at the next one.
  ASSERT_EQ(run->RunAnalysis(kAnalysisTransient), 0);
  EXPECT_EQ(CurrentAnalysis().circuitDocument, run);
  EXPECT_EQ(run->currentAnalysisDoc, run->analysisDocs[kAnalysisTransient]);
  run->closeallanalysisports(1);
  ASSERT_GE(doc->circuit.AddPage(0, kPageText, "Extra", false), 0);
  CCirThread* zero = run->RunCircuit();
  ASSERT_NE(zero, nullptr);
  ASSERT_EQ(run->RunAnalysis(kAnalysisTransient), 0);
  ASSERT_EQ(zero->sectionCount, doc->circuit.sectionCount);
  EXPECT_EQ(zero->sections[0].pageCount, doc->circuit.sections[0].pageCount);
  EXPECT_EQ(zero->items.head, doc->circuit.items.head);
  EXPECT_EQ(run->pathName, path);
  EXPECT_FALSE(host->RunUnderWay());
  // The run document goes with the window (ending its analysis mode); the
  // items go with the schematic.
  delete area.subWindowList().front();
  EXPECT_EQ(GetOpenDocumentList().head, nullptr);
  EXPECT_EQ(CurrentAnalysis().circuitDocument, nullptr);
}

// The main window's analysis commands start on the top window's document:
// a schematic's run document; not again while its analysis is active. The
// distortion and stability commands need a drawn item. The recent-file
// commands wait for the analysis to end too.
TEST_F(DocumentWindowServiceTest, AnalysisAndRecentFileCommandsOfTheMainWindow) {
  CMainFrame main(false);
  main.show();
  views.host.area = main.MdiArea();
  const std::string blank = folder.Path("blank.cir");
  ASSERT_EQ(testing::WriteBlankCircuitFile(blank), 0);
  auto* empty = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(blank, kKindCircuit));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(main.CommandEnabled(kCmdTransient));
  EXPECT_FALSE(main.CommandEnabled(kCmdStability)) << "nothing drawn";
  EXPECT_FALSE(main.CommandEnabled(kCmdProbeTransient));
  const std::string wire = folder.Write("wire.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n\r\n"
                                        "[Wire]\r\nPxs=32,80,32,160\r\n");
  auto* drawn = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(wire, kKindCircuit));
  ASSERT_NE(drawn, nullptr);
  EXPECT_TRUE(main.CommandEnabled(kCmdStability));
  EXPECT_TRUE(main.OnCommand(kCmdTransient));
  EXPECT_EQ(CurrentAnalysis().circuitDocument, drawn->RunDocument());
  EXPECT_EQ(CurrentAnalysis().currentKind, kAnalysisTransient);
  EXPECT_FALSE(main.CommandEnabled(kCmdAC)) << "an analysis is active";
  EXPECT_FALSE(main.CommandEnabled(kFirstRecentFile)) << "no recent file while an analysis is active";
  drawn->RunDocument()->closeallanalysisports(1);
  // The first recent file opens in its window; an empty slot opens nothing.
  CRecentList& recent = GetProgramGlobals().RecentList(kRecentFiles);
  recent.Clear();
  const std::string deck = folder.Write("recent.ckt", "* recent\nR1 1 0 1k\n.END\n");
  recent.Add(deck.c_str());
  const auto windows = main.MdiArea()->subWindowList().size();
  EXPECT_TRUE(main.OnCommand(kFirstRecentFile + 1));
  EXPECT_EQ(main.MdiArea()->subWindowList().size(), windows);
  EXPECT_TRUE(main.OnCommand(kFirstRecentFile));
  ASSERT_EQ(main.MdiArea()->subWindowList().size(), windows + 1);
  EXPECT_NE(dynamic_cast<CTxtFrame*>(main.MdiArea()->subWindowList().back()), nullptr);
  recent.Clear();
  for (QMdiSubWindow* window : main.MdiArea()->subWindowList()) delete window;
  EXPECT_EQ(CurrentAnalysis().circuitDocument, nullptr);
  views.host.area = &area;
}

// An untitled circuit answering Yes to the save question asks for its
// name and is saved there (the circuit extension added); cancelling the
// name keeps the window. Untouched, it gives way to the next file opened.
TEST_F(DocumentWindowServiceTest, UntitledCircuitAsksForItsNameWhenSaved) {
  struct NameHost : IIODocumentHost {
    void SaveAsDialog(CIODoc*, std::string& name, const std::string&, int kind) override {
      asked.push_back(name);
      EXPECT_EQ(kind, kKindCircuit);
      name = answer;
    }
    std::string answer;
    std::vector<std::string> asked;
  } names;
  SetIODocumentHost(&names);
  Preferences().warnings[kWarnFile] = 1;
  reports.mainWindow = true;
  reports.dialogAnswer = kAnswerYes;

  auto* host = dynamic_cast<CCirHostView*>(NewCircuitWindow(folder.Path("circuit1.cir")));
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(host->untitled);
  CCirDoc* doc = host->CircuitDocument();
  doc->modified = true;
  QMdiSubWindow* frame = area.subWindowList().front();
  EXPECT_FALSE(frame->close()) << "no name given: the window stays";
  ASSERT_EQ(names.asked.size(), 1u);
  EXPECT_EQ(names.asked[0], folder.Path("circuit1.cir"));
  EXPECT_TRUE(doc->modified);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("circuit1.cir")));

  names.answer = folder.Path("amplifier");
  EXPECT_TRUE(frame->close());
  const std::string saved = folder.Path("amplifier.CIR");
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_EQ(doc->pathName, saved);
  EXPECT_FALSE(host->untitled);
  delete frame;
  EXPECT_EQ(GetOpenDocumentList().head, nullptr);

  // The untouched start-up circuit closes when a file opens; it asks nothing.
  CMDIView* startup = NewCircuitWindow(folder.Path("circuit2.cir"));
  ASSERT_NE(startup, nullptr);
  SetStartupDoc(startup->Document());
  QMdiSubWindow* startupFrame = area.subWindowList().front();
  EXPECT_TRUE(startupFrame->isVisible());
  ASSERT_NE(OpenDocumentOfKind(saved, kKindCircuit), nullptr);
  EXPECT_FALSE(startupFrame->isVisible());
  EXPECT_EQ(names.asked.size(), 2u);
  EXPECT_EQ(reports.dialogs.size(), 2u);
  SetIODocumentHost(nullptr);  // the host goes with the test
}

// A SPICE deck opens in a text window, also when its ".cir" name makes it
// look like a schematic (the reader finds no known version in it).
TEST_F(DocumentWindowServiceTest, SpiceTextOpensInTextWindow) {
  const std::string path = folder.Write("filter.cir", "* filter\r\nR1 1 0 1k\r\n.END\r\n");
  for (int kind : {kKindSpiceText, kKindCircuit}) {
    SCOPED_TRACE(kind);
    CMDIView* view = OpenDocumentOfKind(path, kind);
    auto* text = dynamic_cast<CTxtView*>(view);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->CurrentEditor(), nullptr);
    EXPECT_NE(text->CurrentEditor()->GetText().find("R1 1 0 1k"), std::string::npos);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_NE(dynamic_cast<CTxtFrame*>(area.subWindowList().front()), nullptr);
    CTxtDoc* doc = text->TextDocument();
    EXPECT_TRUE(Listed(doc));
    // Its window's end is the document's end: nothing points at the gone view.
    delete area.subWindowList().front();
    EXPECT_FALSE(Listed(doc));
  }
  EXPECT_TRUE(reports.dialogs.empty() && reports.errorWindow.empty()) << "15021 is never reported";
}

TEST_F(DocumentWindowServiceTest, UnreadableFileLeavesNoWindow) {
  const std::string garbage = folder.Write("bad.cir", "5.00\r\nnot the product line\r\n");
  for (const std::string& path : {folder.Path("missing.cir"), garbage}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(OpenDocumentOfKind(path, kKindCircuit), nullptr);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(GetOpenDocumentList().head, nullptr);
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The path-delay command generates the schematic's circuit for the
// purpose: a circuit without digital parts lists no path, and the run data
// go with the dialog.
TEST_F(DocumentWindowServiceTest, PathDelayCommandListsTheDigitalPathsOfTheSchematic) {
  const std::string path = folder.Write("wire.cir",
                                        "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n\r\n"
                                        "[Wire]\r\nPxs=32,80,32,160\r\n");
  auto* host = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(path, kKindCircuit));
  ASSERT_NE(host, nullptr);
  // The wire gives the section a node: the command is offered; a page with
  // nothing that makes a node greys it.
  CmdUIState state;
  state.id = kCmdPathDelayAll;
  ASSERT_TRUE(host->UpdateCommand(state));
  EXPECT_TRUE(state.enabled);
  {
    const std::string empty = folder.Write("empty.cir", "[Main]\r\nFileType=CIR\r\nVersion=11.01\r\n\r\n");
    auto* bare = dynamic_cast<CCirHostView*>(OpenDocumentOfKind(empty, kKindCircuit));
    ASSERT_NE(bare, nullptr);
    CmdUIState greyed;
    greyed.id = kCmdPathDelayAll;
    ASSERT_TRUE(bare->UpdateCommand(greyed));
    EXPECT_FALSE(greyed.enabled);
    delete area.subWindowList().back();
  }
  EXPECT_TRUE(host->OnWindowCommand(kCmdPathDelayAll));
  CPathDelayDlg* dialog = CPathDelayDlg::Current();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(reports.dialogs.empty());
  EXPECT_EQ(dialog->List()->topLevelItemCount(), 0);
  // A second request brings the same dialog forward.
  EXPECT_TRUE(host->OnWindowCommand(kCmdPathDelayAll));
  EXPECT_EQ(CPathDelayDlg::Current(), dialog);
  delete dialog;
  EXPECT_EQ(CPathDelayDlg::Current(), nullptr);
  EXPECT_FALSE(host->RunUnderWay());
  // Closing the window closes a dialog over its circuit first.
  ASSERT_TRUE(host->OnWindowCommand(kCmdPathDelayAll));
  ASSERT_NE(CPathDelayDlg::Current(), nullptr);
  delete area.subWindowList().front();
  EXPECT_EQ(CPathDelayDlg::Current(), nullptr);
}

}  // namespace
}  // namespace orvx
