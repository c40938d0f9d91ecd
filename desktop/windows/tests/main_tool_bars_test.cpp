// The main tool bars as a user meets them: at a screen's width class the
// bars hold the buttons shown by default there, each with its picture and
// tip, and a button is its menu item's command.
#include "desktop/windows/frame/main_tool_bars.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <map>
#include <vector>

#include "core/commands/command_table.h"
#include "core/services/services.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "schematic/library/shape_editor_session.h"
#include "shell/bars/button_images.h"
#include "shell/bars/toolbar_ids.h"
#include "desktop/windows/frame/command_actions.h"
#include "desktop/windows/frame/main_frame.h"

namespace orvx {
namespace {

struct ScreenOfWidth : IMonitorQuery {
  int width = 1100;
  std::vector<MonitorArea> Monitors() override {
    MonitorArea m;
    m.bounds = {0, 0, width, 800};
    m.workArea = m.bounds;
    return {m};
  }
};

class MainToolBarsTest : public QtAppTest {
 protected:
  void SetUp() override {
    InstallCommandTable();
    ResetComponentButtons();
    MainEntries().clear();
  }
  void TearDown() override {
    MainEntries().clear();
    SetStripSource({});
  }
  // Whether the bar of group shows the command's button (one that does not
  // fit the frame's width still shows, in the bar's overflow).
  static bool Shows(CMainFrame& frame, int group, int id) {
    QToolBar* bar = frame.ToolBars()[static_cast<std::size_t>(group)];
    QToolButton* button = MainBarButton(bar, id);
    for (QAction* item : bar->actions())
      if (button && bar->widgetForAction(item) == button) return item->isVisible();
    return false;
  }
  // The frame with its bars, shown 1100 by 600.
  static void ShowWithBars(CMainFrame& frame) {
    ASSERT_TRUE(frame.CreateToolBars());
    frame.resize(1100, 600);
    frame.show();
    QCoreApplication::processEvents();
  }
  ScopedServicesReset services;
  ScreenOfWidth screen;
};

TEST_F(MainToolBarsTest, BarsHoldTheDefaultButtonsOfTheScreenWidth) {
  struct Case {
    int width;
    bool wideButtons;  // CLEAR, SELECTAL, CASCADE and TILEH show from 1024 pixels
  };
  for (const Case c : {Case{1100, true}, Case{1000, false}}) {
    SCOPED_TRACE(c.width);
    screen.width = c.width;
    MainEntries().clear();
    CMainFrame frame(true);
    // The frame gives the services the desktop's screens; here a screen of
    // the case's width takes their place.
    EXPECT_FALSE(Services::Monitors().Monitors().empty());
    Services::SetMonitors(&screen);
    ASSERT_TRUE(frame.CreateToolBars());
    frame.resize(1100, 600);
    frame.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(frame.ToolBars().size(), 8u);
    for (int id : {57643, 57644, 57635, 57634, 57637}) EXPECT_TRUE(Shows(frame, 1, id)) << id;
    EXPECT_EQ(Shows(frame, 1, 57632), c.wideButtons);
    EXPECT_EQ(Shows(frame, 1, 57642), c.wideButtons);
    EXPECT_EQ(Shows(frame, 3, 57650), c.wideButtons);
    EXPECT_EQ(Shows(frame, 3, 57651), c.wideButtons);
    EXPECT_TRUE(Shows(frame, 3, 57652));
    // On the bars but hidden by default.
    for (int id : {57604, 12204, 18431, 17622}) {
      const int group = CommandTable()[static_cast<std::size_t>(FindCommandRow(id))].group;
      EXPECT_NE(MainBarButton(frame.ToolBars()[static_cast<std::size_t>(group)], id), nullptr) << id;
      EXPECT_FALSE(Shows(frame, group, id)) << id;
    }
    // Buttons 15 to 19 have no name and no picture; 1 is the resistor.
    EXPECT_FALSE(Shows(frame, 2, 14215));
    EXPECT_TRUE(Shows(frame, 2, 14201));
    // The Design and Help bars show nothing by default: they are put away.
    EXPECT_FALSE(frame.ToolBars()[6]->isVisible());
    EXPECT_FALSE(frame.ToolBars()[7]->isVisible());
    // Every shown button draws its picture and has its tip; no separator
    // leads a bar or follows another.
    int shown = 0;
    for (QToolBar* bar : frame.ToolBars()) {
      bool previousWasButton = false;
      for (QAction* item : bar->actions()) {
        if (!item->isVisible()) continue;
        if (item->isSeparator()) {
          EXPECT_TRUE(previousWasButton) << bar->windowTitle().toStdString();
          previousWasButton = false;
          continue;
        }
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
        EXPECT_FALSE(button->toolTip().isEmpty());
        previousWasButton = true;
        ++shown;
      }
    }
    EXPECT_GT(shown, 20);
  }
}

// The document area starts below the menu and the bars docked at the top;
// with the bars put away it starts right below the menu.
TEST_F(MainToolBarsTest, TheClientAreaTopIsBelowTheTopBars) {
  CMainFrame frame(true);
  ShowWithBars(frame);
  int barsBottom = 0;
  for (QToolBar* bar : frame.ToolBars())
    if (bar->isVisible()) barsBottom = std::max(barsBottom, bar->geometry().bottom() + 1);
  ASSERT_GT(barsBottom, 0);
  EXPECT_EQ(frame.ClientAreaTop(), barsBottom);
  ToggleMainToolBars(frame);
  QCoreApplication::processEvents();
  const QWidget* menu = frame.menuWidget();
  EXPECT_EQ(frame.ClientAreaTop(), menu && menu->isVisible() ? menu->geometry().bottom() + 1 : 0);
  EXPECT_LT(frame.ClientAreaTop(), barsBottom);
}

// Narrowing the main window and widening it again puts every bar back at
// its place: the rows the narrow width made go again, and the bars keep
// their rows and order.
TEST_F(MainToolBarsTest, BarsComeBackToTheirPlacesWhenTheWindowWidensAgain) {
  CMainFrame frame(true);
  ShowWithBars(frame);
  // The rows settle after the first layout.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  std::vector<QRect> before;
  for (QToolBar* bar : frame.ToolBars()) before.push_back(bar->isVisible() ? bar->geometry() : QRect());
  frame.resize(400, 600);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  frame.resize(1100, 600);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  for (std::size_t i = 0; i < before.size(); ++i) {
    QToolBar* bar = frame.ToolBars()[i];
    EXPECT_EQ(bar->isVisible() ? bar->geometry() : QRect(), before[i]) << bar->windowTitle().toStdString();
  }
}

// Bars docked on the left of a window too short for one column of them
// take more columns, each bar whole; a taller window takes them back.
TEST_F(MainToolBarsTest, BarsOnASideWrapIntoColumnsThatFitTheWindowsHeight) {
  CMainFrame frame(true);
  ShowWithBars(frame);
  for (QToolBar* bar : frame.ToolBars()) frame.addToolBar(Qt::LeftToolBarArea, bar);
  auto columns = [&] {
    std::map<int, int> lefts;
    for (QToolBar* bar : frame.ToolBars())
      if (bar->isVisible()) ++lefts[bar->geometry().left()];
    return lefts.size();
  };
  frame.resize(1100, 1400);
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  ASSERT_EQ(columns(), 1u);
  frame.resize(1100, 400);
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  EXPECT_GE(columns(), 2u);
  for (QToolBar* bar : frame.ToolBars()) {
    if (!bar->isVisible()) continue;
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << bar->windowTitle().toStdString();
    EXPECT_LE(bar->geometry().bottom(), frame.height()) << bar->windowTitle().toStdString();
  }
  frame.resize(1100, 1400);
  for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(columns(), 1u);
}

TEST_F(MainToolBarsTest, TipsAreThePromptsSecondLineWithTheShortcut) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  EXPECT_EQ(MainBarButton(frame.ToolBars()[0], 57603)->toolTip().toStdString(), "Save (Ctrl+S)");
  EXPECT_EQ(MainBarButton(frame.ToolBars()[0], 57609)->toolTip().toStdString(), "Print Preview");
  // A component button names its part; without a library that has it, the
  // button's name.
  EXPECT_EQ(MainBarButton(frame.ToolBars()[2], 14201)->toolTip().toStdString(), "Resistor (R)");
  // A change of the action (its state, its menu text) keeps the tip.
  CommandAction(57603)->setEnabled(!CommandAction(57603)->isEnabled());
  EXPECT_EQ(MainBarButton(frame.ToolBars()[0], 57603)->toolTip().toStdString(), "Save (Ctrl+S)");
  EXPECT_FALSE(MainBarButton(frame.ToolBars()[0], 57603)->icon().isNull());
  // The help button's tip is the dialogs' help text; the new shape button
  // tells of title blocks only while the editor edits them.
  EXPECT_EQ(MainBarToolTip(9), "Help (F1)");
  ShapeEditorOpen() = true;
  ShapeEditorTitleBlockMode() = true;
  EXPECT_EQ(MainBarToolTip(12113), "New Title Block");
  EXPECT_EQ(MainBarToolTip(17601), "Insert Title Block");
  ShapeEditorTitleBlockMode() = false;
  EXPECT_EQ(MainBarToolTip(12113), "New Shape");
  ShapeEditorOpen() = false;
}

TEST_F(MainToolBarsTest, AButtonIsItsMenuItemsCommand) {
  // The status-bar command is on the Options bar, hidden by default.
  ASSERT_EQ(BuildMainEntryList(), 0);
  SetDefaultShownFlags(0, MainEntries().data(), static_cast<int>(MainEntries().size()), true,
                       ComponentButtonNames().data());
  for (ToolButtonEntry& e : MainEntries())
    if (e.commandId == 18432) e.shown = 1;
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateStatusBar(true));
  ASSERT_TRUE(frame.CreateToolBars());
  frame.resize(900, 500);
  frame.show();
  QCoreApplication::processEvents();
  QToolButton* button = MainBarButton(frame.ToolBars()[4], 18432);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Shows(frame, 4, 18432));
  EXPECT_EQ(button->defaultAction(), CommandAction(18432));
  UpdateMainToolBars(frame);
  ASSERT_TRUE(button->isEnabled());
  const bool before = frame.statusBar()->isVisible();
  button->click();  // as a press and release over it
  QCoreApplication::processEvents();
  EXPECT_NE(frame.statusBar()->isVisible(), before);
  // Hiding its entry takes the button off the bar on the next idle pass.
  for (ToolButtonEntry& e : MainEntries())
    if (e.commandId == 18432) e.shown = 0;
  UpdateMainToolBars(frame);
  EXPECT_FALSE(Shows(frame, 4, 18432));
}

TEST_F(MainToolBarsTest, TheAnalysisShownDecidesItsWindowButtons) {
  CMainFrame frame(true);
  ASSERT_TRUE(frame.CreateToolBars());
  constexpr int kPerfAdd = 14570, kFftAdd = 14650, kHarmonicAdd = 14930;
  for (ToolButtonEntry& e : MainEntries())
    if (e.commandId == kPerfAdd || e.commandId == kFftAdd || e.commandId == kHarmonicAdd) e.shown = 1;
  const int group = CommandTable()[static_cast<std::size_t>(FindCommandRow(kPerfAdd))].group;
  struct Case {
    int kind;
    bool perf, fft, harmonic;
  };
  for (const Case c : {Case{0, true, true, false}, Case{3, false, false, true}}) {
    SCOPED_TRACE(c.kind);
    CurrentAnalysis().currentKind = c.kind;
    UpdateMainToolBars(frame);
    EXPECT_EQ(Shows(frame, group, kPerfAdd), c.perf);
    EXPECT_EQ(Shows(frame, group, kFftAdd), c.fft);
    EXPECT_EQ(Shows(frame, group, kHarmonicAdd), c.harmonic);
  }
  CurrentAnalysis().currentKind = -1;
}

TEST_F(MainToolBarsTest, ToggledTwiceTheBarsComeBackAndResetShowsTheWidthsDefaults) {
  screen.width = 1100;
  CMainFrame frame(true);
  Services::SetMonitors(&screen);
  ASSERT_TRUE(frame.CreateToolBars());
  frame.show();
  QCoreApplication::processEvents();
  const std::array<int, 8> before = MainBarShownFlags(frame);
  EXPECT_TRUE(frame.CommandChecked(kCmdMainToolBars));
  frame.OnCommand(kCmdMainToolBars);
  EXPECT_FALSE(AnyMainToolBarVisible(frame));
  EXPECT_FALSE(frame.CommandChecked(kCmdMainToolBars));
  frame.OnCommand(kCmdMainToolBars);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(frame.ToolBars()[i]->isVisible()) << i;
  EXPECT_EQ(MainBarShownFlags(frame)[0], before[0]);
  // Reset at 1100 pixels: CLEAR and SELECTAL (from 1024) but not TILEV's
  // 1280 class.
  for (ToolButtonEntry& e : MainEntries()) e.shown = 0;
  frame.OnCommand(kCmdDefaultMainToolBars);
  EXPECT_TRUE(Shows(frame, 1, 57632));
  EXPECT_TRUE(Shows(frame, 1, 57642));
  for (const ToolButtonEntry& e : MainEntries()) {
    const std::uint32_t bits = CommandTable()[static_cast<std::size_t>(e.row)].toolBits;
    if ((bits & kToolWidthClasses) == kToolWidth1280) {
      EXPECT_FALSE(Shows(frame, e.group, e.commandId)) << e.commandId;
    }
  }
}

}  // namespace
}  // namespace orvx
