/*
 * Runs the main window's status bar and the hint bar of a dialog in real Qt windows, checking pane
 * ids, texts, heights and fonts. Work from other threads takes two routes: progress is stored in a
 * PendingProgress until the window's thread takes it, while texts are posted and shown once events
 * are processed. LiveStatusPosts counts the posts still held, which shows whether they are
 * released, even when their window is gone. The status facts and the font preference are global,
 * so they are put back after use.
 */
#include "desktop/windows/frame/status_bar2.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <memory>
#include <thread>

#include "desktop/gui/tests/qt_test_app.h"
#include "shell/bars/prompt_text.h"
#include "shell/prefs/default_records.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

class StatusBars : public QtAppTest {
 protected:
  // Drops the callbacks a test installed, so the next one starts with empty facts.
  void TearDown() override { SetMainStatusFacts({}); }
  static void Settle() {
    // Handling one event can post another, so a single pass may not be enough.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  static std::vector<int> PaneIds(const CStatusBar2& bar) {
    std::vector<int> ids;
    for (int i = 0; i < bar.PaneCount(); ++i) ids.push_back(bar.PaneId(i));
    return ids;
  }
  static std::string Prompt(int id) {
    char text[300];
    PromptTextForId(text, sizeof text, id);
    // A prompt can have several lines, and the bar shows only the first, so the expected text is
    // cut the same way.
    return FirstLine(text);
  }
};

TEST_F(StatusBars, MainWindowShowsThePanesInOrder) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateStatusBar(true));
  MainStatusBar& status = *frame.Status();
  EXPECT_EQ(status.Bar()->objectName(), "59393");
  status.settings = {false, true, true, true};
  ASSERT_TRUE(status.SetStatusPanes());
  EXPECT_EQ(PaneIds(*status.Bar()), (std::vector<int>{59144, 59146, 59145, 59143, 59149}));
  frame.resize(700, 300);
  frame.show();
  Settle();

  // A progress run adds the percent and progress panes, then takes them away.
  status.BeginProgress(200);
  EXPECT_EQ(PaneIds(*status.Bar()), (std::vector<int>{59144, 59147, 59148, 59146, 59145, 59143, 59149}));
  ASSERT_NE(status.Progress(), nullptr);
  EXPECT_EQ(status.Progress()->objectName(), "790");
  // The range is 200, so position 50 reads 50 * 100 / 200 = 25%. Position 30 would read 15% and is
  // ignored.
  status.SetProgressPos(50);
  // Looked up by id, because the panes added for a progress run shift the positions of those after
  // them.
  const int percent = status.Bar()->PaneIndex(kPanePercent);
  EXPECT_EQ(status.Bar()->PaneText(percent), "25%");
  status.SetProgressPos(30);  // backwards: stays
  EXPECT_EQ(status.Bar()->PaneText(percent), "25%");
  // A worker's progress waits for the run-wait loop.
  PendingProgress pending;
  std::thread worker([&] { SetAnalysisProgress(pending, 150); });
  worker.join();
  EXPECT_EQ(status.Bar()->PaneText(percent), "25%");
  // Only this call moves the bar: the worker's 150 of 200 then reads 75%.
  TakeAnalysisProgress(pending);
  EXPECT_EQ(status.Bar()->PaneText(percent), "75%");
  status.EndProgress();
  EXPECT_EQ(status.Bar()->PaneIndex(kPanePercent), -1);
  EXPECT_EQ(status.Progress(), nullptr);
  // The clock pane holds the time of day.
  const std::string clock = status.Bar()->PaneText(status.Bar()->PaneIndex(kPaneClock));
  // Fatal, since front and substr below need a text that is long enough. The pane pads the time
  // with a blank on each side, and "M " is the end of AM or PM.
  ASSERT_GE(clock.size(), 8u);
  EXPECT_EQ(clock.front(), ' ');
  EXPECT_EQ(clock.substr(clock.size() - 2), "M ");
}

TEST_F(StatusBars, PromptAndModeIdsAreCached) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateStatusBar(true));
  frame.show();
  MainStatusBar& status = *frame.Status();
  // SetPrompt returns the id shown before: -1 at first, then the same id when it is set again.
  EXPECT_EQ(status.SetPrompt(kCmdToggleStatusBar), -1);
  EXPECT_EQ(status.LastPromptId(), kCmdToggleStatusBar);
  EXPECT_EQ(status.GetPromptText(), Prompt(kCmdToggleStatusBar));
  EXPECT_EQ(status.SetPrompt(kCmdToggleStatusBar), kCmdToggleStatusBar);
  status.SetPromptText("first line\nsecond line");
  EXPECT_EQ(status.GetPromptText(), "first line");
  EXPECT_EQ(status.LastPromptId(), -1);  // a direct text resets the cache

  // The mode pane follows the active document.
  SetMainStatusFacts({[] {
                        ModePaneFacts f;
                        f.activeKind = 3;
                        return f;
                      },
                      {}, {}, {}, {}, {}});
  status.UpdateModePane();
  EXPECT_EQ(status.Bar()->PaneText(status.Bar()->PaneIndex(kPaneMode)), "Edit");
  EXPECT_EQ(status.LastModeId(), -1);

  // A hidden bar shows and gives nothing.
  status.ToggleStatusBar();
  EXPECT_FALSE(status.shown);
  EXPECT_EQ(status.GetPromptText(), "");
  status.ToggleStatusBar();
  EXPECT_TRUE(status.shown);
}

TEST_F(StatusBars, WorkerTextsArriveInOrderAndAreFreed) {
  {
    CMainFrame frame(true);
    ASSERT_TRUE(frame.CreateStatusBar(true));
    frame.show();
    MainStatusBar& status = *frame.Status();
    std::thread worker([&] {
      for (int i = 0; i < 50; ++i) status.SetPromptText("step " + std::to_string(i));
      status.SetTrackText("x=1");
    });
    // Joining blocks this thread without processing events, so the posts are certain to be waiting
    // at the next check. Settle then delivers them, and "step 49" as the final text shows that the
    // order was kept.
    worker.join();
    EXPECT_GT(LiveStatusPosts(), 0);
    Settle();
    EXPECT_EQ(LiveStatusPosts(), 0);
    EXPECT_EQ(status.GetPromptText(), "step 49");
    EXPECT_EQ(status.Bar()->PaneText(status.Bar()->PaneIndex(kPaneTrack)), "x=1");
    // Posted, then the window goes before they are handled.
    std::thread late([&] { status.SetPromptText("late"); });
    // No events are processed between this join and the end of the block, so the post is still
    // pending when the frame is destroyed, and the count must drop to 0 all the same.
    late.join();
  }
  EXPECT_EQ(LiveStatusPosts(), 0);
  // No window at all: the copy is freed at once.
  std::thread orphan([] { PostStatusMessage(kPostPromptText, "nobody"); });
  orphan.join();
  EXPECT_EQ(LiveStatusPosts(), 0);
}

TEST_F(StatusBars, HintBarGrowsItsDialog) {
  QDialog dialog;
  dialog.resize(300, 200);
  dialog.setSizeGripEnabled(true);
  auto* hint = new CStatusBar2(&dialog);
  dialog.show();
  ASSERT_TRUE(hint->CreateHintBar(&dialog));
  EXPECT_EQ(PaneIds(*hint), (std::vector<int>{59146}));
  EXPECT_GT(hint->BarHeight(), 0);
  // The dialog grows by the bar's height, which leaves its own controls their room.
  // ShowBelowParent below takes the growth back to 200 and turns the size grip on again.
  EXPECT_EQ(dialog.height(), 200 + hint->BarHeight());
  EXPECT_FALSE(dialog.isSizeGripEnabled());
  hint->ShowText("Hint");
  EXPECT_EQ(hint->PaneText(0), "Hint");
  hint->ShowPrompt(kCmdToggleStatusBar);
  EXPECT_EQ(hint->PaneText(0), Prompt(kCmdToggleStatusBar));
  hint->ShowBelowParent();
  EXPECT_EQ(dialog.height(), 200);
  EXPECT_TRUE(dialog.isSizeGripEnabled());

  CStatusBar2 three(nullptr);
  three.Create(&dialog, 3, 6, false);
  EXPECT_EQ(PaneIds(three), (std::vector<int>{59146, 101, 103}));
  EXPECT_GT(three.BarHeight(), hint->BarHeight());
}

TEST_F(StatusBars, BarFontIsTheStatusBarTextPreference) {
  const int index = NamedColorIndex("Status Bar Text");
  ASSERT_GE(index, 0);
  // A reference into the global preferences: the edits below change the record itself, and saved
  // is the copy that restores it.
  FontDesc& desc = NamedColors().fonts[static_cast<std::size_t>(index)];
  const FontDesc saved = desc;
  QDialog dialog;
  dialog.resize(300, 200);
  auto* hint = new CStatusBar2(&dialog);
  dialog.show();
  desc.SetDefault();
  // A negative height gives the character height in pixels, so -12 becomes a pixel size of 12.
  desc.height = -12;
  ASSERT_TRUE(hint->CreateHintBar(&dialog));
  EXPECT_EQ(hint->font().pixelSize(), 12);
  const int small = hint->BarHeight();
  // A larger preference font makes a taller bar.
  desc.face = static_cast<std::int16_t>(FontFaceIndex("Courier New"));
  desc.height = -24;
  // The bar does not follow the record by itself; ApplyFont reads it again and returns the new
  // height.
  const int large = hint->ApplyFont();
  desc = saved;
  EXPECT_EQ(hint->font().pixelSize(), 24);
  EXPECT_GT(large, small);
  EXPECT_EQ(hint->Pane(0)->font().pixelSize(), 24);  // the panes follow the bar
}

}  // namespace
}  // namespace orvx
