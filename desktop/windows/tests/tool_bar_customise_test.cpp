// The customise pages' and the button editor's windows: the magnified
// picture as drawn, painting by mouse, and the editor's Cancel and Delete.
#include "desktop/windows/frame/tool_bar_customise.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/log/verbose_log.h"
#include "core/tests/file_test_util.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/documents.h"
#include "desktop/gui/dialog_template.h"
#include "desktop/gui/mdi_frame.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "shell/bars/component_button_pictures.h"
#include "shell/bars/tool_bar_rules.h"
#include "shell/prefs/shortcuts.h"
#include "shell/settings/settings_file.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/component_palette_bar.h"
#include "desktop/windows/frame/desktop_dialog_host.h"
#include "desktop/windows/frame/main_frame.h"
#include "desktop/windows/frame/status_bar2.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx {
namespace {

void Press(QWidget& widget, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &press);
}

class ToolBarCustomiseTest : public QtAppTest {
 protected:
  void SetUp() override {
    InstallCommandTable();
    ResetComponentButtons();
    InstallButtonImageSources();
    UserButtonImages().clear();
  }
  void TearDown() override { UserButtonImages().clear(); }
};

TEST_F(ToolBarCustomiseTest, ThePreviewShowsAndPaintsThePicture) {
  GoldenStyleScope style;
  ButtonImage picture = DefaultComponentButtonImage(1);  // the resistor
  ButtonImagePreview preview(nullptr);
  preview.resize(23 * 8 + 4, 22 * 8 + 4);
  preview.image = [&]() -> const ButtonImage* { return &picture; };
  std::vector<std::pair<int, int>> painted;
  preview.paintPixel = [&](int c, int r) {
    painted.push_back({c, r});
    picture.At(c, r) = 0x0000FF;
  };
  EXPECT_TRUE(MatchesGolden(preview.grab().toImage(), "button_image_preview.png"));
  // A stroke paints each cell it crosses once; the frame paints nothing.
  Press(preview, QPoint(2 + 3 * 8 + 1, 2 + 3 * 8 + 1));
  for (int x : {2 + 3 * 8 + 5, 2 + 4 * 8 + 1, 2 + 4 * 8 + 6}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 2 + 3 * 8 + 1), QPointF(x, 2 + 3 * 8 + 1), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&preview, &move);
  }
  Press(preview, QPoint(3, 3));
  EXPECT_EQ(painted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
}

TEST_F(ToolBarCustomiseTest, EditorCancelKeepsTheDrawingAndDeleteIsForUserImages) {
  CButtonEditorDlg editor(0, nullptr);
  editor.Initialize();
  // No user images, the first row chosen: nothing to delete.
  auto* del = editor.findChild<QPushButton*>(QString::number(kEditorDelete));
  ASSERT_NE(del, nullptr);
  EXPECT_FALSE(del->isEnabled());
  editor.NewImage();
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase);
  EXPECT_TRUE(del->isEnabled());
  editor.Swatch()->SetColour(0x00FF00);
  editor.Fill();
  editor.CopyImage();
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase + 1);
  ASSERT_EQ(UserButtonImages().size(), 2u);
  EXPECT_EQ(UserButtonImages()[1].At(7, 7), 0x00FF00u);
  editor.DeleteImage();
  EXPECT_EQ(UserButtonImages().size(), 1u);
  EXPECT_EQ(editor.Chosen(), kUserBitmapBase);
  editor.EndDialog(kIdCancel);
  EXPECT_EQ(UserButtonImages()[0].At(0, 0), 0x00FF00u);  // drawn, kept
}

// With the verbose log on, making the main bars and a window's bar leaves
// their steps in it, in order, so a start that dies there shows how far it
// came; with it off nothing is written.
TEST_F(ToolBarCustomiseTest, BuildingTheBarsTellsItsStepsToTheVerboseLog) {
  namespace fs = std::filesystem;
  const fs::path folder = testing::MakePrivateFolder("orvx_tb_log");
  SetVerboseLogFolder(folder.string());
  auto logText = [] {
    std::ifstream in(VerboseLogPath(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  SetVerboseLevel(1);
  {
    CMainFrame frame(true);
    ASSERT_TRUE(frame.CreateToolBars());
    CWindowToolBar bar;
    const std::int32_t ids[] = {57603, 0, 57643};
    ASSERT_TRUE(bar.SetCommands(ids));
    ASSERT_EQ(bar.Build(nullptr, true), 1);
  }
  SetVerboseLevel(0);
  const std::string log = logText();
  std::size_t at = 0;
  for (const char* line :
       {"CreateToolBars 1", "CreateToolBars a [0]", "CreateBitmap 0", "exit CreateBitmap",
        "CreateToolBars c [0]", "CreateToolBars c [7]", "CreateToolBars 2", "CreateToolBars 5", "TB Create 1",
        "TB Create 3", "CreateBitmap 1", "CreateBitmap 101", "TB Create 9"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " after " << at << " in\n" << log;
    at = found;
  }
  fs::remove(VerboseLogPath());
  {
    CWindowToolBar bar;
    const std::int32_t ids[] = {57603};
    bar.SetCommands(ids);
    bar.Build(nullptr, true);
  }
  EXPECT_FALSE(fs::exists(VerboseLogPath()));
  fs::remove_all(folder);
}

TEST_F(ToolBarCustomiseTest, AWindowBarShowsNoLeadingDoubledOrTrailingSeparator) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  CWindowToolBar bar;
  constexpr int kRedo = 57644;
  const std::int32_t ids[] = {0, 0, kCmdFileSave, 0, 0, kCmdUndo, kRedo, 0};
  ASSERT_TRUE(bar.SetCommands(ids));
  ASSERT_EQ(bar.Build(nullptr, true), 1);
  EXPECT_TRUE(bar.CommandShown(kCmdFileSave));
  EXPECT_TRUE(bar.CommandShown(kCmdUndo));
  EXPECT_EQ(bar.VisibleSeparators(), 1);
  EXPECT_FALSE(bar.isHidden());
  // Every button unavailable: the bar hides, and shows again on the next
  // build where one is.
  std::vector<ToolButtonEntry> entries = bar.Commands();
  for (ToolButtonEntry& e : entries) e.shown = 0;
  bar.SetCommandsFromTable(entries, 1);
  bar.Build(nullptr, false);
  EXPECT_TRUE(bar.isHidden());
  entries[5].shown = 1;
  bar.SetCommandsFromTable(entries, 1);
  bar.Build(nullptr, false);
  EXPECT_FALSE(bar.isHidden());
  EXPECT_EQ(bar.VisibleSeparators(), 0);
  // The plot-only buttons come only on a 2D plot's bar.
  std::vector<ToolButtonEntry> plot = {
      {18415, 1, -1, -1}, {kCmdFileSave, 1, -1, FindCommandRow(kCmdFileSave)}, {18416, 1, -1, -1}};
  bar.SetCommandsFromTable(plot, 1);
  EXPECT_EQ(bar.Commands().size(), 1u);
  bar.SetCommandsFromTable(plot, 5);
  EXPECT_EQ(bar.Commands().size(), 3u);
}

// An analysis window's bar sits beside its view, which stays the frame's
// widget; the probe plot's two commands follow its probe mode, a document
// can hide a button and a window can grey one.
TEST_F(ToolBarCustomiseTest, APlotWindowsBarFollowsTheProbeModeAndItsWindow) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  ASSERT_TRUE(frame.CreateStatusBar(true));
  SetupToolBarIDS();
  constexpr int kDeleteAllProbePlots = 16002, kClearAccumulated = 17177;
  auto* window = new CMDIFrame;
  window->kind = 5;  // 2D plot
  window->setWindowTitle("Transient Analysis");
  auto* view = new QWidget;
  window->setWidget(view);
  frame.MdiArea()->addSubWindow(window);
  frame.show();
  window->show();
  window->resize(500, 300);
  InstallWindowToolBars(frame.MdiArea());
  CWindowToolBar* bar = WindowToolBarOf(window);
  ASSERT_NE(bar, nullptr);
  const std::int32_t ids[] = {kDeleteAllProbePlots, kClearAccumulated, 0, kCmdDataPoints, kCmdColor};
  bar->SetCommands(ids);
  bar->Build(window, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->widget(), view);
  EXPECT_LE(bar->geometry().bottom(), view->geometry().top());
  EXPECT_TRUE(view->isVisible());
  // Moved to the left side, the bar stands beside the view; back on top.
  bar->side = 0;
  bar->PlaceInOwner();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_LE(bar->geometry().right(), view->geometry().left());
  bar->side = 1;
  bar->PlaceInOwner();
  QCoreApplication::processEvents();
  EXPECT_LE(bar->geometry().bottom(), view->geometry().top());
  // COLOR has its drop-down arrow, a plot option none.
  ASSERT_TRUE(bar->Button(kCmdColor) && bar->Button(kCmdDataPoints));
  EXPECT_EQ(bar->Button(kCmdColor)->popupMode(), QToolButton::MenuButtonPopup);
  EXPECT_NE(bar->Button(kCmdDataPoints)->popupMode(), QToolButton::MenuButtonPopup);
  // No analysis: neither probe-plot command.
  EXPECT_FALSE(bar->CommandShown(kDeleteAllProbePlots));
  EXPECT_FALSE(bar->CommandShown(kClearAccumulated));
  struct Plot : CG2DDoc {
    Plot() : CG2DDoc(0) {}
  } plot;
  CurrentAnalysis().plotDocument = &plot;
  for (int mode : {1, 0}) {
    plot.probeMode = mode;
    EXPECT_TRUE(bar->RefreshState());
    EXPECT_EQ(bar->CommandShown(kDeleteAllProbePlots), mode == 1);
    EXPECT_EQ(bar->CommandShown(kClearAccumulated), mode == 0);
    EXPECT_EQ(bar->VisibleSeparators(), 1);
  }
  EXPECT_FALSE(bar->RefreshState());
  CurrentAnalysis().plotDocument = nullptr;
  bar->RefreshState();
  // A document hides buttons and shows them again; the separator goes with
  // them.
  bar->SetButtonHidden(kCmdDataPoints, true);
  bar->SetButtonHidden(kCmdColor, true);
  EXPECT_FALSE(bar->CommandShown(kCmdDataPoints));
  EXPECT_TRUE(bar->isHidden());
  bar->SetButtonHidden(kCmdColor, false);
  EXPECT_EQ(bar->VisibleSeparators(), 0);
  bar->SetButtonHidden(kCmdDataPoints, false);
  EXPECT_TRUE(bar->CommandShown(kCmdDataPoints));
  // The mouse beside the buttons tells which bar it is over; over a button
  // the command's prompt.
  const QPointF beside(bar->width() - 2, 2);
  QEnterEvent onBar(beside, beside, beside);
  QCoreApplication::sendEvent(bar, &onBar);
  EXPECT_EQ(frame.Status()->GetPromptText(), "Tool Bar:Transient Analysis");
  QEnterEvent onButton(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QCoreApplication::sendEvent(bar->Button(kCmdDataPoints), &onButton);
  EXPECT_NE(frame.Status()->GetPromptText(), "Tool Bar:Transient Analysis");
  // A greyed button stays grey through its command's updates.
  QToolButton* button = bar->Button(kCmdDataPoints);
  ASSERT_NE(button, nullptr);
  bar->EnableToolButton(kCmdDataPoints, false);
  EXPECT_FALSE(button->isEnabled());
  if (QAction* action = CommandAction(kCmdDataPoints)) {
    action->setEnabled(false);
    action->setEnabled(true);
    EXPECT_FALSE(button->isEnabled());
    bar->EnableToolButton(kCmdDataPoints, true);
    EXPECT_TRUE(button->isEnabled());
  }
}

// A circuit window in probe mode offers PROBE only once its analysis has
// probe data.
TEST_F(ToolBarCustomiseTest, ProbeShowsOnlyWithProbeDataInProbeMode) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  SetupToolBarIDS();
  CCTDoc circuit(1);
  auto* window = new CMDIFrame;
  window->kind = 1;
  window->AttachView(new CMDIView(&circuit));
  frame.MdiArea()->addSubWindow(window);
  InstallWindowToolBars(frame.MdiArea());
  CWindowToolBar* bar = WindowToolBarOf(window);
  ASSERT_NE(bar, nullptr);
  const std::int32_t ids[] = {kCmdProbe, 0, 57603};
  bar->SetCommands(ids);
  bar->Build(window, true);
  EXPECT_TRUE(bar->CommandShown(kCmdProbe));
  struct Plot : CG2DDoc {
    Plot() : CG2DDoc(0) {}
  } plot;
  plot.probeMode = 1;
  CurrentAnalysis().plotDocument = &plot;
  CurrentAnalysis().circuitDocument = &circuit;
  EXPECT_TRUE(bar->RefreshState());
  EXPECT_FALSE(bar->CommandShown(kCmdProbe));
  plot.probeMode = 0;
  EXPECT_TRUE(bar->RefreshState());
  EXPECT_TRUE(bar->CommandShown(kCmdProbe));
  CurrentAnalysis().plotDocument = nullptr;
  CurrentAnalysis().circuitDocument = nullptr;
  delete window;  // before its circuit
}

TEST_F(ToolBarCustomiseTest, ADoubleClickBesideTheButtonsMovesTheBarOn) {
  CWindowToolBar bar;
  bar.resize(300, 30);
  bar.side = 0;
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(290, 5), QPointF(290, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &click);
  EXPECT_EQ(bar.side, 1);
  bar.sideLocked = true;
  QCoreApplication::sendEvent(&bar, &click);
  EXPECT_EQ(bar.side, 1);
}

TEST_F(ToolBarCustomiseTest, AWindowShowsItsKindsBarAndFollowsItsPage) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  SetupToolBarIDS();
  constexpr int kKind = 2;  // text windows
  auto* window = new CMDIFrame;
  window->kind = kKind;
  window->setWidget(new QWidget);
  frame.MdiArea()->addSubWindow(window);
  // A window open when the bars are installed gets its bar at once.
  InstallWindowToolBars(frame.MdiArea());
  CWindowToolBar* bar = WindowToolBarOf(window);
  ASSERT_NE(bar, nullptr);
  const ToolBarIdInfo table = ToolBarIdTable(kKind);
  int shownId = 0;
  for (int i = 0; i < table.count && !shownId; ++i)
    if (table.entries[i].commandId && table.entries[i].shown && bar->CommandShown(table.entries[i].commandId))
      shownId = table.entries[i].commandId;
  ASSERT_NE(shownId, 0);
  // The window's bar page takes the button off: the open window follows.
  DesktopDialogHost host;
  std::vector<ToolBarButtonChoice> buttons = host.ToolBarButtons(kKind);
  for (ToolBarButtonChoice& b : buttons)
    if (b.command == shownId) b.shown = false;
  host.StoreToolBarButtons(kKind, buttons);
  EXPECT_FALSE(WindowToolBarOf(window)->CommandShown(shownId));
  SetupToolBarIDS();
}

TEST_F(ToolBarCustomiseTest, TheMainBarsPageHintsAndCancelsAnApply) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  auto undoShown = [] {
    for (const ToolButtonEntry& e : MainEntries())
      if (e.commandId == kCmdUndo) return e.shown;
    return -1;
  };
  const int shownAtOpening = undoShown();
  CPropertySheet2 sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = new CMainToolBarsPage(&frame);
  sheet.AddPage(page);
  sheet.Initialize();
  QListWidget* groups = page->Groups();
  QListWidget* commands = page->Commands();
  ASSERT_TRUE(groups && commands);
  EXPECT_EQ(groups->toolTip().toStdString(), "Groups");
  for (int i = 0; i < groups->count(); ++i)
    if (groups->item(i)->text() == "Edit") groups->setCurrentRow(i);
  QListWidgetItem* undo = nullptr;
  for (int i = 0; i < commands->count(); ++i)
    if (commands->item(i)->text() == "Undo") undo = commands->item(i);
  ASSERT_NE(undo, nullptr);
  // The hint: the prompt, then the shortcut.
  EXPECT_TRUE(undo->toolTip().endsWith(" Ctrl+Z")) << undo->toolTip().toStdString();
  undo->setCheckState(shownAtOpening ? Qt::Unchecked : Qt::Checked);
  sheet.OnApplyNow();
  EXPECT_EQ(undoShown(), shownAtOpening ? 0 : 1);
  sheet.OnCancel();
  EXPECT_EQ(undoShown(), shownAtOpening);
}

TEST_F(ToolBarCustomiseTest, ThePalettePageRenamesAndCancelPutsTheNameBack) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  CComponentPaletteBar* first = ComponentPalettes()[0];
  ASSERT_NE(first, nullptr);
  const std::string name = first->GetTitle();
  const std::string setting = Settings().paletteNames[0];
  // The palette's tip: its name and the shortcut that shows it.
  EXPECT_EQ(first->ListBox()->toolTip().toStdString(), name + " (Ctrl+1)");
  // Its items are in the bold palette font, 12 pixels high.
  EXPECT_TRUE(first->ListBox()->font().bold());
  EXPECT_EQ(first->ComboBox()->font().pixelSize(), 12);
  CPropertySheet2 sheet("Preferences", nullptr, nullptr, nullptr);
  auto* page = new CPaletteNamesPage;
  sheet.AddPage(page);
  sheet.Initialize();
  auto* edit = page->findChild<QLineEdit*>(QString::number(kFirstPaletteNameEdit));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text().toStdString(), name);
  edit->setText("Passives");
  sheet.OnApplyNow();
  EXPECT_EQ(first->GetTitle(), "Passives");
  EXPECT_EQ(Settings().paletteNames[0], "Passives");  // saved with the settings
  EXPECT_EQ(first->ListBox()->toolTip().toStdString(), "Passives (Ctrl+1)");
  sheet.OnCancel();
  EXPECT_EQ(first->GetTitle(), name);
  EXPECT_EQ(Settings().paletteNames[0], setting);
}

// A window too narrow for its bar on top wraps the buttons into rows, each
// wholly inside the bar and above the view; on the left a window too short
// for one column gets two.
TEST_F(ToolBarCustomiseTest, ANarrowWindowWrapsItsBarIntoRows) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  constexpr int kRedo = 57644, kCut = 57635, kCopy = 57634, kPaste = 57637;
  const std::int32_t ids[] = {kCmdFileSave, 0, kCmdUndo, kRedo, 0, kCut, kCopy, kPaste};
  SetupToolBarIDS();
  auto* window = new CMDIFrame;
  window->kind = 5;
  auto* view = new QWidget;
  window->setWidget(view);
  frame.MdiArea()->addSubWindow(window);
  frame.resize(900, 700);
  frame.show();
  window->show();
  window->resize(600, 400);
  InstallWindowToolBars(frame.MdiArea());
  CWindowToolBar* bar = WindowToolBarOf(window);
  ASSERT_NE(bar, nullptr);
  bar->SetCommands(ids);
  bar->Build(window, true);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->Rows(), 1);
  const int oneRow = bar->height();
  const int buttonWidth = bar->Button(kCmdFileSave)->width();
  // Room for four buttons: the row breaks after the second separator.
  window->resize(window->width() - window->widget()->width() + 4 * buttonWidth + 12, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->Rows(), 2);
  EXPECT_GT(bar->height(), oneRow);
  EXPECT_EQ(bar->Button(kCmdFileSave)->y(), bar->Button(kRedo)->y());
  EXPECT_EQ(bar->Button(kCut)->y(), bar->Button(kRedo)->y() + bar->Button(kRedo)->height() + 8);
  EXPECT_EQ(bar->Button(kCut)->x(), bar->Button(kCmdFileSave)->x());
  EXPECT_LE(bar->geometry().bottom(), view->geometry().top());
  for (QToolButton* button : bar->ShownButtons()) {
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->objectName().toStdString();
  }
  // Widened again, one row.
  window->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->Rows(), 1);
  EXPECT_EQ(bar->height(), oneRow);
  // On the left side of a short window: more than one button across.
  bar->side = 0;
  bar->PlaceInOwner();
  QCoreApplication::processEvents();
  const int oneColumn = bar->width();
  window->resize(600, window->height() - view->height() + 4 * bar->Button(kCmdFileSave)->height());
  QCoreApplication::processEvents();
  EXPECT_GT(bar->width(), oneColumn);
  EXPECT_LE(bar->geometry().right(), view->geometry().left());
  for (QToolButton* button : bar->ShownButtons())
    EXPECT_TRUE(bar->rect().contains(button->geometry())) << button->objectName().toStdString();
}

}  // namespace
}  // namespace orvx
