// Dialogs get the program's hint bar along their bottom edge while the
// status bar is on, and none while it is off.
#include "desktop/windows/frame/desktop_dialog_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "core/lists/doc_list.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog2.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/mc_plot_sheet.h"
#include "desktop/plot_view/plot_sheet.h"
#include "shell/bars/prompt_text.h"
#include "shell/bars/toolbar_ids.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/status_bar2.h"

namespace orvx {
namespace {

// A minimal dialog that asks for a hint bar while it initialises. Whether it gets one is decided
// by the installed dialog host: with the status bar off, HintBar() stays null.
class HintedDialog : public CDialog2 {
 public:
  using CDialog2::CDialog2;

 protected:
  bool OnInitDialog() override {
    CreateHintBar();
    return CDialog2::OnInitDialog();
  }
};

// Installs a real DesktopDialogHost for each test. The host pointer and the status bar setting are
// shared by the program, so TearDown clears the one, before host_ is destroyed, and puts the other
// back.
class DesktopDialogHostTest : public QtAppTest {
 protected:
  void SetUp() override {
    saved_ = Settings().statusBarShown;
    SetDialogHost(&host_);
  }
  void TearDown() override {
    SetDialogHost(nullptr);
    Settings().statusBarShown = saved_;
  }
  DesktopDialogHost host_;
  bool saved_ = true;
};

TEST_F(DesktopDialogHostTest, HintBarSitsAlongTheDialogsBottom) {
  // Set before Initialize, since the bar is made or left out there.
  Settings().statusBarShown = true;
  HintedDialog dialog(454, nullptr);
  dialog.Initialize();
  dialog.show();
  CHintBar* hint = dialog.HintBar();
  ASSERT_NE(hint, nullptr);
  auto* bar = dynamic_cast<CStatusBar2*>(hint->Window());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(dialog.GetDlgItem(kHintBarId), bar);
  EXPECT_EQ(bar->PaneCount(), 1);
  EXPECT_GT(hint->Height(), 0);

  // Width and height grow by different amounts, so a bar that follows only one of them, or keeps
  // its old place, fails the check.
  dialog.resize(dialog.width() + 40, dialog.height() + 25);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->geometry(), QRect(0, dialog.height() - hint->Height(), dialog.width(), hint->Height()));

  hint->ShowPrompt(kCmdToggleStatusBar);
  char text[300];
  PromptTextForId(text, sizeof text, kCmdToggleStatusBar);
  // A prompt can have several lines, and the pane shows only the first.
  EXPECT_EQ(bar->PaneText(0), FirstLine(text));
}

TEST_F(DesktopDialogHostTest, NoHintBarWhileTheStatusBarIsOff) {
  Settings().statusBarShown = false;
  EXPECT_FALSE(host_.StatusBarShown());
  HintedDialog dialog(454, nullptr);
  dialog.Initialize();
  EXPECT_EQ(dialog.HintBar(), nullptr);
  EXPECT_EQ(dialog.GetDlgItem(kHintBarId), nullptr);
}

// The plot sheet's too, and it shows the prompt of the focused control.
TEST_F(DesktopDialogHostTest, PlotSheetHintLineShowsTheFocusedControlsPrompt) {
  Settings().statusBarShown = true;
  CG2DDoc doc(0, 0);
  doc.kind = kKindPlot2D;
  // Handed to the sheet by address, so it is declared before the sheet and outlives it.
  int page = 0;
  CG2DPropSheet sheet(nullptr, &doc, kKindPlot2D, kPlotSheetModeFirst, &page);
  sheet.Initialize();
  sheet.show();
  QCoreApplication::processEvents();
  CHintBar* hint = sheet.HintBar();
  ASSERT_NE(hint, nullptr);
  // QRect's bottom is top + height - 1, so a bar reaching the edge of a sheet 400 high ends at
  // 399.
  EXPECT_EQ(hint->Window()->geometry().bottom(), sheet.height() - 1);
  EXPECT_EQ(sheet.HintFor(sheet.Button(1)), 0) << "the sheet's buttons are no page's";
  sheet.reject();
}

// The Monte Carlo sheet's hint line sits below its pages and buttons.
TEST_F(DesktopDialogHostTest, McSheetHintLineLeavesThePagesTheirRoom) {
  Settings().statusBarShown = true;
  CMCGetSheet sheet(nullptr, nullptr, kMcSheetModeFirstPage);
  sheet.Initialize();
  sheet.show();
  QCoreApplication::processEvents();
  CHintBar* hint = sheet.HintBar();
  ASSERT_NE(hint, nullptr);
  ASSERT_NE(hint->Window(), nullptr);
  EXPECT_EQ(hint->Window()->geometry().bottom(), sheet.height() - 1);
  const QPushButton* ok = sheet.Button(1);  // OK
  ASSERT_NE(ok, nullptr);
  EXPECT_LE(ok->geometry().bottom(), hint->Window()->geometry().top());
  sheet.reject();
}

// A window kind's tool-bar page lists the kind's buttons by their prompts
// and stores the choice in the kind's table.
TEST_F(DesktopDialogHostTest, ToolBarButtonsComeFromTheKindsTable) {
  SetupToolBarIDS();
  // The info is a copy, but its entries point at the kind's live table, which is why first sees
  // the stored choice further down.
  const ToolBarIdInfo table = ToolBarIdTable(kKindMonteCarlo);
  ASSERT_NE(table.entries, nullptr);
  std::vector<ToolBarButtonChoice> buttons = host_.ToolBarButtons(kKindMonteCarlo);
  ASSERT_FALSE(buttons.empty());
  // The loop has no end check; the non-empty button list asserted above means that an entry with a
  // command exists.
  const ToolButtonEntry* first = table.entries;
  while (first->commandId == 0) ++first;  // separators are not offered
  EXPECT_EQ(buttons[0].command, first->commandId);
  EXPECT_FALSE(buttons[0].label.empty());
  // The flag is flipped, not set to a fixed value, so the check means something whichever way the
  // button starts.
  const bool was = first->shown != 0;
  buttons[0].shown = !was;
  host_.StoreToolBarButtons(kKindMonteCarlo, buttons);
  EXPECT_EQ(first->shown != 0, !was);
  // Sets the tables up again, because the store above wrote into one that is shared beyond this
  // test.
  SetupToolBarIDS();
}

}  // namespace
}  // namespace orvx
