// The page tab bar under a plot window's pane as a user works it: a click
// on a page's tab shows that page's curves, the tab list of a right click
// on a navigation button goes back, and the drop-down button's menu
// duplicates and removes a column of panes, each with its own bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>

#include "app/tests/user_path/shown_plot_grid.h"
#include "app/tests/user_path/tab_bar_clicks.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_bars.h"
#include "core/commands/command_ids.h"
#include "core/tests/file_test_util.h"
#include "desktop/plot_view/panel_splitter_wnd.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/schematic_render/grid_text_sheet.h"
#include "desktop/windows/frame/window_tool_bar.h"

namespace orvx::testing {
namespace {

class PlotPageTabsPath : public UserPathFixture {};

// How many pixels of the pane show the colour (a curve and its label).
int PixelsOf(QWidget* pane, QRgb colour) {
  const QImage image = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

// The command's button on the own tool bar of the window that holds the pane.
QToolButton* WindowButton(QWidget* inside, int command) {
  for (QWidget* w = inside; w; w = w->parentWidget())
    if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
      for (CWindowToolBar* bar : WindowBarsOf(frame))
        if (QToolButton* button = bar->Button(command); button && button->isVisible()) return button;
      break;
    }
  return nullptr;
}

QPoint ButtonCentre(CCirTabBar* bar, int button) {
  const TabRect r = TabButtonRect(bar->Frame(), button);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(PlotPageTabsPath, TabsShowPagesAndTheDropDownSplitsThePanes) {
  // The input curve (red) goes on a page of its own, "Detail"; the output
  // curve (blue) stays on the first page.
  std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t input = source.find("YExp=V(IN)");
  ASSERT_NE(input, std::string::npos);
  source.insert(source.find('\n', input) + 1, "Page=Detail\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    user.Key(Qt::Key_F2);
    CPlotSplitterWnd* splitter = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (splitter = ShownSplitter(user)) != nullptr; }));
    ASSERT_EQ(splitter->PaneWindows().size(), 1u);
    CPlotViewWnd* pane = splitter->PaneWindows()[0];
    ASSERT_TRUE(user.WaitUntil([&] { return PixelsOf(pane, qRgb(0, 0, 255)) > 0; }));
    user.Pump(200);
    auto* bar = dynamic_cast<CCirTabBar*>(splitter->PaneTabBar(pane));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), pane->geometry().bottom() + 1);
    ASSERT_EQ(bar->GetTabCount(), 2);
    const std::string first = bar->GetTabName(0);
    EXPECT_EQ(bar->GetTabName(1), "Detail");
    EXPECT_EQ(pane->view.page, 0);
    EXPECT_GT(PixelsOf(pane, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(PixelsOf(pane, qRgb(255, 0, 0)), 0);

    // A click on "Detail": the pane shows the input curve only.
    user.Click(bar, TabCentre(bar, "Detail"));
    ASSERT_TRUE(user.WaitUntil([&] { return pane->view.page == 1; }, 2000));
    user.Pump(100);
    EXPECT_EQ(bar->GetCurrentTab(), 1);
    EXPECT_GT(PixelsOf(pane, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(PixelsOf(pane, qRgb(0, 0, 255)), 0);

    // A right click on a navigation button lists the pages, the current one
    // checked; choosing the first goes back to it.
    QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, ButtonCentre(bar, 2));
    QMenu* list = OpenedPopup(user);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->actions().size(), 2);
    EXPECT_FALSE(list->actions()[0]->isChecked());
    EXPECT_TRUE(list->actions()[1]->isChecked());
    list->close();
    ASSERT_TRUE(ChooseFromPopup(user, bar, ButtonCentre(bar, 2), QString::fromStdString(first)));
    ASSERT_TRUE(user.WaitUntil([&] { return pane->view.page == 0; }, 2000));

    // The drop-down: one column, so no "Remove Column"; "Duplicate Column"
    // makes a second pane with its own bar, showing the same page.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, ButtonCentre(bar, 0));
    QMenu* paneMenu = OpenedPopup(user);
    ASSERT_NE(paneMenu, nullptr);
    QStringList items;
    for (QAction* a : paneMenu->actions()) items << a->text();
    EXPECT_EQ(items, QStringList({"Duplicate Column", "Duplicate Row"}));
    paneMenu->close();
    ASSERT_TRUE(ChooseFromPopup(user, bar, ButtonCentre(bar, 0), "Duplicate Column", Qt::LeftButton));
    ASSERT_TRUE(user.WaitUntil([&] { return splitter->Grid().Columns() == 2; }, 2000));
    user.Pump(100);
    ASSERT_EQ(splitter->PaneWindows().size(), 2u);
    for (CPlotViewWnd* p : splitter->PaneWindows()) {
      auto* own = dynamic_cast<CCirTabBar*>(splitter->PaneTabBar(p));
      ASSERT_NE(own, nullptr);
      EXPECT_TRUE(own->isVisible());
      EXPECT_EQ(own->GetTabCount(), 2);
      EXPECT_EQ(p->view.page, 0);
    }

    // The second pane's bar removes the column again.
    CPlotViewWnd* second = splitter->PaneWindows()[1];
    auto* secondBar = dynamic_cast<CCirTabBar*>(splitter->PaneTabBar(second));
    ASSERT_TRUE(
        ChooseFromPopup(user, secondBar, ButtonCentre(secondBar, 0), "Remove Column", Qt::LeftButton));
    ASSERT_TRUE(user.WaitUntil([&] { return splitter->Grid().Columns() == 1; }, 2000));
    EXPECT_EQ(splitter->PaneWindows().size(), 1u);
  });
  EXPECT_EQ(status, 0);
}

// A text placed in the plot area lies on the page it was placed on, by
// that page's name: shown on "Detail", not on the first page.
TEST_F(PlotPageTabsPath, ATextStaysOnThePageItWasPlacedOn) {
  std::string source = ReadWholeFile(std::string(ORVX_EXAMPLES) + "/rc_lowpass_schematic.cir");
  const std::size_t input = source.find("YExp=V(IN)");
  ASSERT_NE(input, std::string::npos);
  source.insert(source.find('\n', input) + 1, "Page=Detail\n");
  const std::string file = dir_.Write("rc_lowpass_schematic.cir", source);
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_NE(OpenSchematicTransientLimits(user), nullptr);
    user.Key(Qt::Key_F2);
    CPlotSplitterWnd* splitter = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (splitter = ShownSplitter(user)) != nullptr; }));
    CPlotViewWnd* pane = splitter->PaneWindows()[0];
    ASSERT_TRUE(user.WaitUntil([&] { return PixelsOf(pane, qRgb(0, 0, 255)) > 0; }));
    user.Pump(200);
    auto* bar = dynamic_cast<CCirTabBar*>(splitter->PaneTabBar(pane));
    ASSERT_NE(bar, nullptr);
    user.Click(bar, TabCentre(bar, "Detail"));
    ASSERT_TRUE(user.WaitUntil([&] { return pane->view.page == 1; }, 2000));
    user.Pump(100);

    // The Text tool, a click in the plot's empty top left, the sheet's OK.
    bool answered = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* sheet = user.FindWindow("Analysis Text");
      if (!sheet || answered) return;
      answered = true;
      if (auto* edit = sheet->findChild<QPlainTextEdit*>(QString::number(kTextPlainEdit)))
        edit->setPlainText("detail note");
      for (QPushButton* b : sheet->findChildren<QPushButton*>())
        if (b->text() == "OK") QTest::mouseClick(b, Qt::LeftButton);
    });
    driver.start(20);
    QToolButton* tool = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (tool = WindowButton(pane, kCmdText)) && tool->isEnabled(); }));
    user.Click(tool, tool->rect().center());
    user.Click(pane, pane->rect().topLeft() + QPoint(pane->width() / 4, pane->height() / 5));
    ASSERT_TRUE(user.WaitUntil([&] { return answered && user.FindWindow("Analysis Text") == nullptr; }));
    driver.stop();
    CAPDoc& doc = *pane->view.doc;
    auto* text = static_cast<PlotGraphicObject*>(doc.graphicObjects.head);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->objectKind, kObjText);
    ASSERT_NE(text->pageName, nullptr);
    EXPECT_STREQ(text->pageName, "Detail");
    EXPECT_TRUE(pane->view.ObjectShownHere(*text, -1));

    // The first page does not show it; "Detail" does again.
    ASSERT_TRUE(ChooseFromPopup(user, bar, ButtonCentre(bar, 2), QString::fromStdString(bar->GetTabName(0))));
    ASSERT_TRUE(user.WaitUntil([&] { return pane->view.page == 0; }, 2000));
    EXPECT_FALSE(pane->view.ObjectShownHere(*text, -1));
    user.Click(bar, TabCentre(bar, "Detail"));
    ASSERT_TRUE(user.WaitUntil([&] { return pane->view.page == 1; }, 2000));
    EXPECT_TRUE(pane->view.ObjectShownHere(*text, -1));
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
