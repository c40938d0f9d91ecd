// The desktop start-up and shutdown in one process: the label lines of the
// diagnostic log in their order, the first empty circuit window, the main
// window's title and tool bars.
#include "desktop/windows/frame/orvane_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <fstream>
#include <sstream>

#include "core/folders/folders.h"
#include "core/lists/doc_list.h"
#include "core/log/verbose_log.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/waveform_buffers.h"
#include "shell/prefs/preference_options.h"
#include "shell/settings/settings_file.h"
#include "shell/main_window/command_line_handover.h"
#include "desktop/windows/documents/document_window_service.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/single_instance.h"
#include "desktop/windows/documents/text_view.h"

namespace orvx {
namespace {

// A start after the first: no welcome, no tip of the day at start-up.
void SecondStartSettings(const testing::ScratchFolder& dir) {
  // The settings file must exist before InitInstance runs, so a test that wants this quiet start
  // calls the helper first; a test that needs a folder without orvx.dat leaves the call out.
  dir.Write("orvx.dat", "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Tip]\r\nShow=No\r\n");
}

// The exit question is answered Yes unless a test says otherwise.
class OrvaneAppTest : public QtAppTest {
 protected:
  void SetUp() override {
    // 6 is the Windows IDYES code, so a close goes through whenever the quit question comes up. A
    // test that wants a refusal overwrites the field with 7, IDNO.
    host_.dialogAnswer = 6;
    host_.mainWindow = true;
    // The service gets the address of a fixture member, so TearDown has to take it back before the
    // fixture is destroyed.
    Services::SetReportHost(&host_);
    // A closing main frame writes the buffer file: here, not beside the test.
    SetWaveformBufferFolder(buffers_.Path(""));
    // Preferences are shared by the whole process and some tests switch this warning off, so it is
    // switched on again before each test.
    Preferences().warnings[kWarnQuit] = 1;
  }
  void TearDown() override {
    Services::SetReportHost(nullptr);
    SetWaveformBufferFolder("");
  }
  doubles::RecordingReportHost host_;
  testing::ScratchFolder buffers_;
};

// Returns the log entries without their time stamps, so that they can be compared with fixed
// labels. A file that cannot be opened gives an empty list, which fails the comparison instead of
// stopping the program.
std::vector<std::string> LogLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  // Each entry is "HH:MM:SS text" with CR LF.
  for (std::string line; std::getline(in, line);) {
    // getline removes only the LF; with the CR left on, no entry would equal its label.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find(' ');
    // Only the first blank cuts: "10:20:30 Windows A" has it at index 8 and gives "Windows A",
    // whose own blank stays. A line without a blank is kept whole.
    lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
  }
  return lines;
}

TEST_F(OrvaneAppTest, StartsWithAnEmptyCircuitAndClosesWithItsLabelLines) {
  testing::ScratchFolder dir;
  SecondStartSettings(dir);
  std::string root = dir.Path("");
  // Later paths are built as root + "/orvx.dat", so a trailing slash is dropped here: "/tmp/x/"
  // becomes "/tmp/x".
  if (root.back() == '/') root.pop_back();
  CommandArgs args = {"/NOLOGO", "/DEBUG", "/ROOT:" + root};
  ParseDebugSwitches(args);
  ASSERT_EQ(SetProgramFolders(&args), 0);
  FindSwitch(args, "/DEBUG");
  // The process id keeps two test programs running at once from meeting on one socket, where the
  // later one would not be the first instance. Each test also has its own prefix.
  const std::string socket = InstanceSocketPath("orvx-app-test-" + std::to_string(::getpid()));
  {
    // The application lives in an inner block because its destructor writes two of the expected
    // labels; the log can be compared only after the block has ended.
    COrvaneApp app;
    ASSERT_EQ(app.InitInstance(args, socket), 1);
    EXPECT_TRUE(app.NoLogo());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle().toStdString(), MainTitle(true));
    // The count is an ASSERT because the next lines index the list; a shorter one has to end the
    // test here.
    ASSERT_EQ(frame->Templates().size(), 13u);
    EXPECT_EQ(frame->Templates()[0].resourceId, 132);  // the model program's comes first
    EXPECT_EQ(frame->Templates()[1].windowKind, kKindCircuit);
    ASSERT_EQ(frame->ToolBars().size(), 8u);
    EXPECT_EQ(frame->ToolBars()[5]->windowTitle().toStdString(), "Analysis");
    EXPECT_EQ(frame->ToolBars()[5]->objectName().toStdString(), "14905");
    // The side panel docks at the left, the error bar at the bottom.
    ASSERT_NE(frame->Panel(), nullptr);
    ASSERT_NE(frame->ErrorBar(), nullptr);
    EXPECT_EQ(frame->dockWidgetArea(frame->Panel()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->dockWidgetArea(frame->ErrorBar()), Qt::BottomDockWidgetArea);
    EXPECT_EQ(frame->ErrorBar()->objectName().toStdString(), "18348");
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_NE(frame->MdiArea()->subWindowList()[0]->windowTitle().toStdString().find("circuit1.cir"),
              std::string::npos);
    // It is a schematic window on a new untitled circuit.
    auto* circuitFrame = dynamic_cast<CMDIFrame*>(frame->MdiArea()->subWindowList()[0]);
    ASSERT_NE(circuitFrame, nullptr);
    auto* schematic = dynamic_cast<CCirHostView*>(circuitFrame->view);
    ASSERT_NE(schematic, nullptr);
    EXPECT_NE(schematic->Window(), nullptr);
    EXPECT_TRUE(schematic->untitled);
    EXPECT_EQ(GetStartupDoc(), schematic->CircuitDocument());
    // Command 19596 sets the main window's fixed size.
    EXPECT_TRUE(frame->OnCommand(19596));
    EXPECT_EQ(frame->size(), QSize(700, 540));
    // The close comes before ExitInstance, and both before the destructor; the tail of the
    // expected list, from CMainFrame::OnClose to end ~COrvaneApp, follows this order.
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
  }
  // The test never calls Run, so it writes Run's closing label itself to complete the list.
  VerboseLog("End COrvaneApp::Run\n");
  // The path is fetched while the log is still running, and the log is stopped before its file is
  // read.
  const std::string logPath = VerboseLogPath();
  StopVerboseLog();

  // Order and repetition both count: the dashed line stands twice because it must be logged twice
  // in a row.
  const std::vector<std::string> pinned = {"InitInstance",
                                           "AfxSetNewHandler",
                                           "FirstInstance",
                                           "InitImages",
                                           "start LoadDLL",
                                           "exit LoadDLL",
                                           "RegisterClasses",
                                           "SetupToolBarIDS",
                                           "start Alloced Templates",
                                           "Alloced Templates",
                                           "SetMenuBitmaps",
                                           "SetHelpPath",
                                           "CreateStatusBar",
                                           "Windows A",
                                           "Windows B",
                                           "Windows C",
                                           "Windows D",
                                           "Windows E",
                                           "Windows G",
                                           "Added Cir Window:1",
                                           "Added Cir Window:5",
                                           "Test For Update",
                                           "Test For Update:b",
                                           "Test For Update:c",
                                           "Test For Update:d",
                                           "Finished InitInstance",
                                           "------------------",
                                           "------------------",
                                           "CMainFrame::OnClose",
                                           "SaveBarState",
                                           "PanelDelete",
                                           "ErrorBarDelete",
                                           "Save Component",
                                           "End OnClose",
                                           "Destroy",
                                           "Destroy 2",
                                           "Destroy Component",
                                           "Destroy Shape",
                                           "Destroy Package",
                                           "Destroy TitleBlock",
                                           "Destroy 3",
                                           "Destroy Simkit",
                                           "Destroy end",
                                           "ExitInstance",
                                           "~COrvaneApp",
                                           "end ~COrvaneApp",
                                           "End COrvaneApp::Run"};
  std::vector<std::string> seen;
  // Keeps just the entries that equal a label exactly. Other entries may come and go without
  // failing the test, but a label that is missing, repeated or out of order makes the two lists
  // differ.
  for (const std::string& line : LogLines(logPath))
    if (std::find(pinned.begin(), pinned.end(), line) != pinned.end()) seen.push_back(line);
  EXPECT_EQ(seen, pinned);
  const std::vector<std::string> all = LogLines(logPath);
  // rfind with position 0 matches only at the start of the entry, so further text may follow the
  // prefix.
  EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                          [](const std::string& l) { return l.rfind("WM_COMMAND 19596 0", 0) == 0; }));
  // The first instance writes its settings at close.
  EXPECT_TRUE(std::ifstream(root + "/orvx.dat").good());
  EXPECT_TRUE(std::ifstream(buffers_.Path("WFB.BIN")).good());  // and the buffers
  FreeProgramFolders();
}

// The same start runs twice on one socket name. The first finds the name free; for the second the
// test itself holds it, which makes the application a minion.
TEST_F(OrvaneAppTest, ASecondStartIsAMinionThatLeavesTheSettingsAlone) {
  testing::ScratchFolder dir;
  SecondStartSettings(dir);
  std::string root = dir.Path("");
  if (root.back() == '/') root.pop_back();
  const std::string socket = InstanceSocketPath("orvx-minion-test-" + std::to_string(::getpid()));
  // Each call goes through a whole life, from setting the folders to freeing them. A failed ASSERT
  // inside leaves only the lambda, not the test.
  auto run = [&](bool expectFirst) {
    CommandArgs args = {"/ROOT:" + root};
    ASSERT_EQ(SetProgramFolders(&args), 0);
    COrvaneApp app;
    ASSERT_EQ(app.InitInstance(args, socket), 1);
    EXPECT_EQ(app.FirstInstance(), expectFirst);
    EXPECT_EQ(app.MainFrame()->windowTitle().toStdString(), MainTitle(true) + (expectFirst ? "" : " Minion"));
    EXPECT_TRUE(app.MainFrame()->close());
    app.ExitInstance();
    FreeProgramFolders();
  };
  run(true);  // the first instance writes its settings at close
  const std::string settings = testing::ReadBytes(root + "/orvx.dat");
  ASSERT_FALSE(settings.empty());
  // The added text makes the file differ from what the first run saved, so a minion that wrote the
  // same settings again would still be caught.
  dir.Write("orvx.dat", settings + "[Main]\n");  // changed since, by the running instance
  // Created after the first run has ended and destroyed at the end of the test, so it holds the
  // socket during the whole second run.
  SingleInstance running(socket);
  ASSERT_EQ(running.FirstInstance({}), 1);
  run(false);
  EXPECT_EQ(testing::ReadBytes(root + "/orvx.dat"), settings + "[Main]\n");
  // The settings object is shared by the process, so the flag is put back to the first-instance
  // state after the minion run.
  Settings().firstInstance = true;
}

// No settings file is written beforehand, so finding none after the refused close shows that the
// refusal saved nothing.
TEST_F(OrvaneAppTest, ClosingAsksToConfirmTheExitWhileTheQuitWarningIsOn) {
  testing::ScratchFolder dir;
  std::string root = dir.Path("");
  if (root.back() == '/') root.pop_back();
  CommandArgs args = {"/ROOT:" + root};
  ASSERT_EQ(SetProgramFolders(&args), 0);
  COrvaneApp app;
  ASSERT_EQ(app.InitInstance(args, InstanceSocketPath("orvx-exit-test-" + std::to_string(::getpid()))), 1);
  CMainFrame* frame = app.MainFrame();
  host_.dialogAnswer = 7;  // No
  EXPECT_FALSE(frame->close());
  // The host has been recording since SetUp, so a count of one also means that start-up raised no
  // dialog through it.
  ASSERT_EQ(host_.dialogs.size(), 1u);
  // The low four bits of a Windows message box style select the buttons and the icon sits above
  // them: 0x24 & 0x0F gives 4.
  EXPECT_EQ(host_.dialogs[0].style & 0x0F, 4u);  // Yes/No
  // Compares addresses: the question must be tied to this very preference, not to a copy of its
  // value.
  EXPECT_EQ(host_.dialogs[0].showAgain, &Preferences().warnings[kWarnQuit]);
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  EXPECT_FALSE(std::ifstream(root + "/orvx.dat").good());  // nothing saved on a refused close
  Preferences().warnings[kWarnQuit] = 0;                   // the question's don't-ask-again box
  EXPECT_TRUE(frame->close());
  // The recorded answer is still 7, so the close above could succeed only because no question was
  // asked; the unchanged count confirms it.
  EXPECT_EQ(host_.dialogs.size(), 1u);
  app.ExitInstance();
  FreeProgramFolders();
}

// A file named on the command line opens in its own window instead of the
// empty circuit; the program ends cleanly with it open.
TEST_F(OrvaneAppTest, AFileOnTheCommandLineOpensInItsWindow) {
  testing::ScratchFolder dir;
  SecondStartSettings(dir);
  std::string root = dir.Path("");
  if (root.back() == '/') root.pop_back();
  // Write returns the path of the new file, which is passed on as a plain argument without a
  // switch.
  const std::string deck = dir.Write("filter.ckt", "* filter\nR1 1 0 1k\n.END\n");
  CommandArgs args = {"/ROOT:" + root, deck};
  ASSERT_EQ(SetProgramFolders(&args), 0);
  {
    COrvaneApp app;
    ASSERT_EQ(app.InitInstance(args, InstanceSocketPath("orvx-file-test-" + std::to_string(::getpid()))), 1);
    CMainFrame* frame = app.MainFrame();
    // Exactly one window means that the file replaced the empty circuit and was not opened beside
    // it.
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    auto* text = dynamic_cast<CTxtFrame*>(frame->MdiArea()->subWindowList()[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->windowTitle().toStdString().find("filter.ckt"), std::string::npos);
    Preferences().warnings[kWarnQuit] = 0;
    EXPECT_TRUE(frame->close());
    app.ExitInstance();
  }
  // Checked after the application is gone: the file's window was still open at the close, and its
  // document must have left the shared list.
  EXPECT_EQ(GetOpenDocumentList().head, nullptr);
  FreeProgramFolders();
}

// The frame is built without an application object, so this covers placement alone. The second
// call reuses the minimised frame and must bring it to maximised.
TEST_F(OrvaneAppTest, QuietModePlacesASmallMinimisedWindowAtTheOrigin) {
  CMainFrame frame(true);
  frame.PlaceMainWindow(true);
  EXPECT_TRUE(frame.isMinimized());
  EXPECT_EQ(frame.pos(), QPoint(0, 0));
  EXPECT_EQ(frame.size(), QSize(300, 110));
  frame.PlaceMainWindow(false);
  EXPECT_TRUE(frame.isMaximized());
}

}  // namespace
}  // namespace orvx
