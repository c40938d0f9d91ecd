// The main window's window commands against a stand-in analysis: the watch
// window's quarters layout and its toggle, the side-by-side tiling and the
// analysis window lists.
#include "desktop/windows/frame/main_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QThread>
#include <QWidget>
#include <utility>
#include <vector>

#include "core/commands/command_table.h"
#include "core/services/services.h"
#include "core/utilities/reduce_data.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "engine/context/run_flags.h"
#include "engine/run/run_utilities.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/tests/view_fakes.h"
#include "plots/plot2d/thin_plot_data.h"
#include "shell/bars/button_images.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/shortcuts.h"
#include "shell/main_window/file_commands.h"
#include "shell/main_window/frame_commands.h"
#include "shell/main_window/idle_work.h"
#include "desktop/windows/documents/io_view.h"
#include "desktop/windows/tools/mdl_window.h"
#include "desktop/windows/analysis/monte_carlo_options_dlg.h"
#include "desktop/windows/analysis/stepping_dlg.h"

namespace orvx {
namespace {

class StandInAnalysis : public FrameAnalysisWindows {
 public:
  explicit StandInAnalysis(QMdiArea* mdi) : mdi_(mdi) {
    analysed = mdi->addSubWindow(new QWidget);
    plot = mdi->addSubWindow(new QWidget);
    analysed->show();
    plot->show();
  }
  bool PlotDocumentCurrent() override { return true; }
  bool AnalysisShown() override { return true; }
  QMdiSubWindow* AnalysedWindow() override { return analysed; }
  QMdiSubWindow* PlotWindow() override { return plot; }
  bool PlotLeads() override { return plotLeads; }
  int WindowsInList(int list) override { return list == 1 ? 2 : 0; }
  void ShowListWindow(int list, int n) override { shown.emplace_back(list, n); }
  void OpenWindowList(int list) override { opened.push_back(list); }
  QMdiSubWindow* CreateWatchWindow() override {
    QMdiSubWindow* w = mdi_->addSubWindow(new QWidget);
    w->show();
    return w;
  }

  QMdiSubWindow* analysed;
  QMdiSubWindow* plot;
  bool plotLeads = false;
  std::vector<std::pair<int, int>> shown;
  std::vector<int> opened;

 private:
  QMdiArea* mdi_;
};

class MainFrameTest : public QtAppTest {
 protected:
  void SetUp() override {
    frame_.resize(1000, 800);
    frame_.show();
    analysis_ = std::make_unique<StandInAnalysis>(frame_.MdiArea());
    SetFrameAnalysisWindows(analysis_.get());
  }
  void TearDown() override { SetFrameAnalysisWindows(nullptr); }
  QSize Client() const { return frame_.MdiArea()->viewport()->size(); }

  CMainFrame frame_{true};
  std::unique_ptr<StandInAnalysis> analysis_;
};

TEST_F(MainFrameTest, WatchWindowTakesTheLowerLeftQuarterAndTogglesOff) {
  ASSERT_TRUE(frame_.CommandEnabled(kCmdShowWatch));
  EXPECT_TRUE(frame_.OnCommand(kCmdShowWatch));
  ASSERT_NE(frame_.WatchWindow(), nullptr);
  const int w = Client().width(), h = Client().height();
  EXPECT_EQ(frame_.WatchWindow()->geometry(), QRect(0, h * 3 / 4, w / 2, h / 4));
  EXPECT_EQ(analysis_->analysed->geometry(), QRect(0, 0, w / 2, h * 3 / 4));
  EXPECT_EQ(analysis_->plot->geometry(), QRect(w / 2, 0, w - w / 2, h));
  frame_.OnCommand(kCmdShowWatch);
  EXPECT_EQ(frame_.WatchWindow(), nullptr);

  SetFrameAnalysisWindows(nullptr);  // no analysis: nothing happens
  EXPECT_FALSE(frame_.CommandEnabled(kCmdShowWatch));
  frame_.OnCommand(kCmdShowWatch);
  EXPECT_EQ(frame_.WatchWindow(), nullptr);
}

TEST_F(MainFrameTest, IbisTranslatorWaitsForFittingLiveAnalysisAndToolDialogs) {
  testing_views::FakeHost host;
  SetViewHost(&host);
  EXPECT_TRUE(frame_.CommandEnabled(kCmdIbisTranslator));
  for (bool testing_views::FakeHost::*flag :
       {&testing_views::FakeHost::busy, &testing_views::FakeHost::dynamic,
        &testing_views::FakeHost::pathDelay}) {
    host.*flag = true;
    EXPECT_FALSE(frame_.CommandEnabled(kCmdIbisTranslator));
    host.*flag = false;
  }
  SetViewHost(nullptr);
}

// New and Open of model program files: a still analysis window does not
// hinder them; a live analysis or a modeless tool dialog does.
TEST_F(MainFrameTest, ModelProgramNewAndOpenWaitForLiveAnalysisAndToolDialogs) {
  testing_views::FakeHost host;
  SetViewHost(&host);
  for (int id : {kCmdMdlNewDocument, kCmdMdlOpenDocuments}) {
    EXPECT_TRUE(frame_.CommandEnabled(id)) << id;
    for (bool testing_views::FakeHost::*flag :
         {&testing_views::FakeHost::dynamic, &testing_views::FakeHost::pathDelay}) {
      host.*flag = true;
      EXPECT_FALSE(frame_.CommandEnabled(id)) << id;
      host.*flag = false;
    }
    QWidget tool;
    SetCurrentToolDialog(&tool);
    EXPECT_FALSE(frame_.CommandEnabled(id)) << id;
    SetCurrentToolDialog(nullptr);
  }
  SetViewHost(nullptr);
}

TEST_F(MainFrameTest, SteppingAndMonteCarloOptionsWaitForAStillAnalysis) {
  testing_views::FakeHost host;
  SetViewHost(&host);
  for (int id : {kCmdSteppingDialog, kMonteCarloOptionsDialog}) {
    EXPECT_TRUE(frame_.CommandEnabled(id)) << id;
    for (bool testing_views::FakeHost::*flag :
         {&testing_views::FakeHost::running, &testing_views::FakeHost::paused}) {
      host.*flag = true;
      EXPECT_FALSE(frame_.CommandEnabled(id)) << id;
      host.*flag = false;
    }
  }
  SetFrameAnalysisWindows(nullptr);  // no analysis shown
  EXPECT_FALSE(frame_.CommandEnabled(kCmdSteppingDialog));
  EXPECT_FALSE(frame_.CommandEnabled(kMonteCarloOptionsDialog));
  // Without a current analysis the command opens nothing.
  EXPECT_TRUE(frame_.OnCommand(kCmdSteppingDialog));
  EXPECT_EQ(OpenSteppingDialogWindow(), nullptr);
  SetViewHost(nullptr);
}

// Reduce Data Points opens the plot-every dialog of the current analysis's
// plot, and nothing without one.
TEST_F(MainFrameTest, ReduceDataPointsOpensThePlotEveryDialogOfTheAnalysis) {
  struct Dialogs : ISmallDialogs {
    int RunEditText(InputRequest&) override { return 2; }
    int RunListSelect(ListSelectRequest&) override { return 2; }
    int RunReduceData(ReduceDataRequest& request) override {
      shown.push_back(request.plotEvery);
      return 2;
    }
    std::vector<int> shown;
  } dialogs;
  Services::SetDialogs(&dialogs);
  CG2DDoc plot;
  plot.displayReduction = 7;
  CurrentAnalysis().plotDocument = &plot;
  EXPECT_TRUE(frame_.HasCommandHandler(kCmdPlotEvery));
  EXPECT_TRUE(frame_.OnCommand(kCmdPlotEvery));
  EXPECT_EQ(dialogs.shown, std::vector<int>{7});
  CurrentAnalysis().plotDocument = nullptr;
  EXPECT_TRUE(frame_.OnCommand(kCmdPlotEvery));
  EXPECT_EQ(dialogs.shown.size(), 1u);
  Services::SetDialogs(nullptr);
}

TEST_F(MainFrameTest, QuarterCommandTilesTheTwoAnalysisWindowsInPlotSideOrder) {
  analysis_->plot->showMaximized();
  analysis_->plotLeads = true;
  frame_.OnCommand(kCmdMakeQuarter);
  const int w = Client().width(), h = Client().height();
  EXPECT_FALSE(analysis_->plot->isMaximized());
  EXPECT_EQ(analysis_->plot->geometry(), QRect(0, 0, w / 2, h));
  EXPECT_EQ(analysis_->analysed->geometry(), QRect(w / 2, 0, w - w / 2, h));

  frame_.OnCommand(kCmdMakeMax);
  EXPECT_TRUE(frame_.MdiArea()->activeSubWindow()->isMaximized());
}

TEST_F(MainFrameTest, WindowListCommandsShowAndListOnlyWhatExists) {
  EXPECT_TRUE(frame_.OnCommand(14652 + 3));  // FFT window 4
  EXPECT_TRUE(frame_.OnCommand(14662));      // the FFT list has windows
  EXPECT_TRUE(frame_.OnCommand(14613));      // the 3D list is empty: no dialog
  EXPECT_FALSE(frame_.OnCommand(14600));     // adding is the analysis window's
  EXPECT_EQ(analysis_->shown, (std::vector<std::pair<int, int>>{{1, 3}}));
  EXPECT_EQ(analysis_->opened, std::vector<int>{1});
}

class MainFrameSaveChanges : public QtAppTest {};

// Close All with two documents, one of them modified: the dialog sees the
// modified one only; Cancel keeps both windows, a choice closes both.
TEST_F(MainFrameSaveChanges, CloseAllAsksOnceAndClosesEveryDocumentWindow) {
  CIODoc kept, changed;  // before the frame: its windows close over them at its end
  CMainFrame frame(true);
  frame.show();
  Preferences().warnings[kWarnFile] = 1;
  kept.pathName = "/data/x/kept.cir";
  changed.SetModified(1, 1);
  for (CIODoc* doc : {&kept, &changed}) {
    auto* window = new CIOFrame;
    window->AttachView(new CIOView(doc));
    frame.MdiArea()->addSubWindow(window);
    window->show();
  }
  frame.MdiArea()->activateNextSubWindow();
  std::vector<std::string> asked;
  bool cancel = true;
  SetSaveChangesDialog(
      [&](const std::string& word, const std::vector<std::string>& names, std::vector<bool>& ticked) {
        asked.push_back(word);
        asked.insert(asked.end(), names.begin(), names.end());
        ticked.assign(ticked.size(), false);  // discard the changes
        return !cancel;
      });
  frame.OnCommand(kCmdFileCloseAll);
  EXPECT_EQ(asked, (std::vector<std::string>{"File", "unnamed"}));
  for (QMdiSubWindow* window : frame.MdiArea()->subWindowList()) EXPECT_TRUE(window->isVisible());
  cancel = false;
  frame.OnCommand(kCmdFileCloseAll);
  QCoreApplication::processEvents();
  for (QMdiSubWindow* window : frame.MdiArea()->subWindowList()) EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(changed.IsModified(), 0);
  SetSaveChangesDialog(nullptr);
}

// A key of the main window's shortcut table runs its command before the
// focused control sees it; a key of no table goes on to the control.
TEST_F(MainFrameTest, ShortcutKeyRunsTheMainWindowsCommandFirst) {
  CommandDef fixedSize;
  fixedSize.id = 19596;  // the 700 x 540 main window
  fixedSize.windowMask = kShortcutMaskMain;
  fixedSize.defaultKey1 = fixedSize.key1 = 0x72;  // F3
  InstallCommandRows({fixedSize});
  RebuildAccelerators();
  QWidget* target = frame_.MdiArea()->viewport();
  QKeyEvent other(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &other);
  EXPECT_EQ(frame_.size(), QSize(1000, 800));
  QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &shortcut);
  EXPECT_EQ(frame_.size(), QSize(700, 540));
  InstallCommandTable();
  RebuildAccelerators();
}

// What a user sees of the main window: the eight tool bars along the top,
// the side panel at the left, the error bar at the bottom, the status bar
// and the empty window area between them.
class MainFrameLooks : public QtAppTest {};

TEST_F(MainFrameLooks, GoldenImagesOfTheMainWindowWithItsBars) {
  GoldenStyleScope style;
  FontDesc& barFont = NamedColors().fonts[static_cast<std::size_t>(NamedColorIndex("Status Bar Text"))];
  const FontDesc savedFont = barFont;
  barFont.SetUnset();  // the bar in the style's own font; the preference font is checked on its own
  // The bars with their default buttons, as a first start shows them.
  InstallCommandTable();
  ResetComponentButtons();
  MainEntries().clear();
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateStatusBar(true));
  barFont = savedFont;
  ASSERT_TRUE(frame.CreatePanel());
  ASSERT_TRUE(frame.CreateErrorWindow());
  ASSERT_TRUE(frame.CreateToolBars());
  frame.resize(640, 420);
  frame.show();
  frame.statusBar()->showMessage("Ready");
  // The layout settles over a few passes.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(frame.grab().toImage(), "main_frame.png"));
}

// Closing while a run is active stops the run as Esc does and asks again
// until the run has ended; only then does the window close.
class MainFrameClose : public QtAppTest {};

TEST_F(MainFrameClose, RunningAnalysisIsStoppedBeforeTheClose) {
  testing_views::ScopedHost views;
  Preferences().warnings[kWarnQuit] = 0;
  {
    CMainFrame frame(true);
    frame.show();
    views.host.running = true;
    RunKeyboard().lastKey.store(0);
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(RunKeyboard().lastKey.load(), kKeyEscape);
    EXPECT_EQ(RunFlags().closePendingAfterStop.load(), 1);
    views.host.running = false;  // the run has ended
    for (int i = 0; i < 50 && frame.isVisible(); ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    EXPECT_FALSE(frame.isVisible());
  }
  RunKeyboard().lastKey.store(0);
  RunFlags().closePendingAfterStop.store(0);
}

}  // namespace
}  // namespace orvx
