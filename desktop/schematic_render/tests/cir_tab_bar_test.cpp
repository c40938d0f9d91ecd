// The circuit window's page and section tab bars offscreen: clicks, drags,
// the grip and the context menu through real mouse events, and an image of
// a bar. After an intended change of the drawing, regenerate with
//   ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R CircuitTabBar.GoldenImage
// and look at the image before committing.
#include "desktop/schematic_render/cir_tab_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

#include "circuit/cir_thread.h"
#include "circuit/page_commands.h"
#include "core/commands/command_ids.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/view_fakes.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/schematic_render/tests/app_scope.h"

namespace orvx {
namespace {

struct BarFixture {
  AppScope app;
  ScopedServicesReset reset;
  doubles::FixedAnswers answers;
  std::unique_ptr<CCirDoc> doc{NewCircuitDocument()};
  std::unique_ptr<CCirWindowView> view;

  BarFixture() {
    Services::SetQuestions(&answers);
    doc->tool = kCmdSelect;
    view = std::make_unique<CCirWindowView>(doc.get());
    view->resize(500, 300);
    (void)view->grab();
  }
  ~BarFixture() { view.reset(); }
  CCirThread& c() { return doc->circuit; }
  CCirTabBar* Pages() { return view->TabBar(0); }

  void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }
  void Click(QWidget* to, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    Send(to, QEvent::MouseButtonPress, at, button, button);
    Send(to, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
  }
  // The middle of a tab's lower half.
  QPoint TabPoint(CCirTabBar* bar, int tab) {
    const TabStrip strip = bar->Strip();
    for (const PlacedTab& t : PlaceTabs(strip, strip.first))
      if (t.tab == tab)
        return {t.x + strip.frame.Slant() + strip.widths[static_cast<std::size_t>(tab)] / 2,
                strip.frame.top + strip.frame.TabHeight() / 2};
    return {-1, -1};
  }
  std::vector<std::string> MenuTexts(CCirTabBar* bar) {
    std::vector<std::string> texts;
    if (!bar->LastMenu()) return texts;
    for (QAction* a : bar->LastMenu()->actions())
      if (!a->isSeparator()) texts.push_back(a->text().toStdString());
    return texts;
  }
  void Trigger(CCirTabBar* bar, int command) {
    for (QAction* a : bar->LastMenu()->actions())
      if (a->data().toInt() == command) a->trigger();
    bar->LastMenu()->close();
  }
};

TEST(CircuitTabBar, ClickingATabShowsItsPage) {
  BarFixture f;
  CCirTabBar* bar = f.Pages();
  ASSERT_FALSE(bar->isHidden());
  ASSERT_EQ(bar->GetTabCount(), 4);  // Main, Text, Models, Info
  EXPECT_GE(bar->width(), bar->Frame().StripHeight() * 4);
  f.Click(bar, f.TabPoint(bar, 2));
  EXPECT_EQ(f.c().GetCurrentPageIndexOfView(0), 2);
  // Over the buttons and the tabs the status bar tells what they do.
  f.Send(bar, QEvent::MouseMove, {20, 5}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(f.view->promptText, Services::Strings().GetString(19201));
  EXPECT_NE(f.view->promptText.find("back by one page"), std::string::npos);
  f.Send(bar, QEvent::MouseMove, f.TabPoint(bar, 1), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(f.view->promptText, Services::Strings().GetString(12450));
  // A right click on a navigation button lists the tabs, the current checked.
  f.Click(bar, {5, 5}, Qt::RightButton);
  ASSERT_NE(bar->LastMenu(), nullptr);
  const QList<QAction*> list = bar->LastMenu()->actions();
  ASSERT_EQ(list.size(), 4);
  EXPECT_TRUE(list[2]->isChecked());
  EXPECT_FALSE(list[0]->isChecked());
  f.Trigger(bar, kCmdTabListFirst + 0);
  EXPECT_EQ(f.c().GetCurrentPageIndexOfView(0), 0);
}

TEST(CircuitTabBar, TheContextMenuOffersWhatCanBeDone) {
  BarFixture f;
  CCirTabBar* bar = f.Pages();
  // On the only schematic page: no Delete; Info exists already.
  f.Click(bar, f.TabPoint(bar, 0), Qt::RightButton);
  EXPECT_EQ(f.MenuTexts(bar), (std::vector<std::string>{"Add Schematic Page", "Add Text Page",
                                                        "Add Macro Section", "Rename...", "Disable Page"}));
  // On the Info page: neither Rename nor the enable item.
  f.Click(bar, f.TabPoint(bar, 3), Qt::RightButton);
  EXPECT_EQ(f.MenuTexts(bar), (std::vector<std::string>{"Add Schematic Page", "Add Text Page",
                                                        "Add Macro Section", "Delete 'Info'"}));
  // Beside the tabs: the add items, inserting after the tab left of the click.
  f.Click(bar, {bar->width() - 8, 5}, Qt::RightButton);
  EXPECT_EQ(f.MenuTexts(bar).size(), 3u);
  EXPECT_EQ(TabBarState().addPagePosition, 4);
  f.Trigger(bar, kCmdAddSchematicPage);
  ASSERT_EQ(f.c().GetPageCount(0), 5);
  EXPECT_STREQ(f.c().GetPage(0, 4)->GetName(), "Page 1");
  EXPECT_EQ(f.c().GetCurrentPageIndexOfView(0), 4);
  EXPECT_TRUE(f.doc->CanUndo());
  // Disabling a page from its menu marks its tab.
  f.Click(bar, f.TabPoint(bar, 4), Qt::RightButton);
  f.Trigger(bar, kCmdTogglePage);
  EXPECT_EQ(f.c().GetPage(0, 4)->Enable, 0);
  EXPECT_FALSE(bar->IsTabEnabled(4));
  // The Main section's tab offers only the add items.
  ASSERT_EQ(f.c().InsertMacroSection(1, "Amp", true), 1);
  f.view->LayoutPanes();
  CCirTabBar* sections = f.view->SectionTabBar(0);
  ASSERT_FALSE(sections->isHidden());
  f.Click(sections, f.TabPoint(sections, 0), Qt::RightButton);
  EXPECT_EQ(f.MenuTexts(sections), (std::vector<std::string>{"Add Macro Section"}));
  f.Click(sections, f.TabPoint(sections, 1), Qt::RightButton);
  EXPECT_EQ(f.MenuTexts(sections),
            (std::vector<std::string>{"Add Macro Section", "Delete 'Amp'", "Rename...", "Disable Section"}));
  f.Trigger(sections, kCmdDeletePage);
  EXPECT_EQ(f.c().GetSectionCount(), 1);
  // While the digital path-delay dialog holds a generated circuit no menu
  // opens.
  testing_views::ScopedHost host;
  host.host.pathDelay = true;
  f.Click(bar, f.TabPoint(bar, 0), Qt::RightButton);
  EXPECT_TRUE(f.MenuTexts(bar).empty());
}

// A plot pane's pages as a bar shows them, through a scripted source.
struct FakePlotPanes : PlotPaneTabs {
  std::vector<std::string> titles;
  int current = 0, first = 0, rows = 1, columns = 1;
  std::vector<int> commands;
  int activated = 0;
  std::vector<std::string> PageTitles() const override { return titles; }
  int CurrentPage() const override { return current; }
  int& FirstPageTab() override { return first; }
  void ShowPage(int page) override { current = page; }
  std::uint32_t CurrentTabColour() const override { return 0xFFFFFF; }
  int GridRows() const override { return rows; }
  int GridColumns() const override { return columns; }
  void PaneCommand(int id) override { commands.push_back(id); }
  void Activate() override { ++activated; }
};

TEST(CircuitTabBar, APlotPanesBarShowsItsPagesAndItsGridMenu) {
  BarFixture f;
  auto source = std::make_unique<FakePlotPanes>();
  FakePlotPanes* panes = source.get();
  QWidget parent;
  CCirTabBar bar(std::move(source), kPageTabBarId + 16 + 2, &parent);
  bar.resize(400, f.Pages()->height());
  EXPECT_TRUE(bar.IsPlotBar());
  EXPECT_FALSE(bar.HasGrip());
  EXPECT_EQ(bar.Frame().buttons, 5);
  // No page array: the one tab "XXX".
  ASSERT_EQ(bar.GetTabCount(), 1);
  EXPECT_EQ(bar.GetTabName(0), "XXX");
  panes->titles = {"Main", "Gain", "Phase"};
  ASSERT_EQ(bar.GetTabCount(), 3);
  f.Click(&bar, f.TabPoint(&bar, 2));
  EXPECT_EQ(panes->current, 2);
  EXPECT_GT(panes->activated, 0);
  // No page commands, no dragging: a right click on a tab opens nothing.
  f.Click(&bar, f.TabPoint(&bar, 1), Qt::RightButton);
  EXPECT_EQ(bar.LastMenu(), nullptr);
  // The drop-down's menu follows the grid: a full grid can only shrink.
  const TabRect drop = TabButtonRect(bar.Frame(), 0);
  const QPoint dropPoint((drop.left + drop.right) / 2, (drop.top + drop.bottom) / 2);
  panes->rows = panes->columns = 4;
  f.Send(&bar, QEvent::MouseButtonPress, dropPoint, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(f.MenuTexts(&bar), (std::vector<std::string>{"Remove Column", "Remove Row"}));
  f.Trigger(&bar, kCmdRemoveRow);
  f.Send(&bar, QEvent::MouseButtonRelease, dropPoint, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(panes->commands, std::vector<int>{kCmdRemoveRow});
  panes->rows = 2;
  panes->columns = 1;
  EXPECT_EQ(bar.PaneMenuItems().size(), 3u);  // Duplicate Column, Duplicate Row, Remove Row
}

TEST(CircuitTabBar, DraggingATabMovesThePage) {
  BarFixture f;
  CCirTabBar* bar = f.Pages();
  const QPoint from = f.TabPoint(bar, 0), to = f.TabPoint(bar, 3);
  f.Send(bar, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  f.Send(bar, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(TabBarState().dropTarget, 3);
  f.Send(bar, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  EXPECT_STREQ(f.c().GetPage(0, 2)->GetName(), "Main");
  EXPECT_EQ(TabBarState().dropTarget, -1);
  // Onto itself: nothing moves.
  const QPoint main = f.TabPoint(bar, 2);
  f.Send(bar, QEvent::MouseButtonPress, main, Qt::LeftButton, Qt::LeftButton);
  f.Send(bar, QEvent::MouseMove, main + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(TabBarState().dropTarget, -1);
  f.Send(bar, QEvent::MouseButtonRelease, main, Qt::LeftButton, Qt::NoButton);
  EXPECT_STREQ(f.c().GetPage(0, 2)->GetName(), "Main");
  // A section dropped after the last one, its items with it.
  f.c().InsertMacroSection(1, "A", false);
  f.c().InsertMacroSection(2, "B", false);
  DrawingItem* inA = f.c().NewItem(kItemWire);
  inA->place.section = 1, inA->place.page = 0, inA->place.macroInstance = 1;
  f.view->LayoutPanes();
  CCirTabBar* sections = f.view->SectionTabBar(0);
  const QPoint a = f.TabPoint(sections, 1);
  f.Send(sections, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
  f.Send(sections, QEvent::MouseMove, {sections->width() - 20, a.y()}, Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(TabBarState().dropTarget, 3);
  f.Send(sections, QEvent::MouseButtonRelease, {sections->width() - 20, a.y()}, Qt::LeftButton, Qt::NoButton);
  EXPECT_STREQ(f.c().sections[2].Name, "A");
  EXPECT_EQ(inA->place.section, 2);
  EXPECT_TRUE(f.doc->CanUndo());
}

TEST(CircuitTabBar, TheGripSizesThePageTabArea) {
  BarFixture f;
  CCirTabBar* bar = f.Pages();
  const int before = bar->width();
  const QPoint grip(bar->width() - 2, 5);
  f.Send(bar, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
  f.Send(bar, QEvent::MouseMove, grip - QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(f.c().sections[0].TabSize[0], before - 40);
  EXPECT_EQ(bar->width(), before - 40);
  f.Send(bar, QEvent::MouseMove, grip - QPoint(2000, 0), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(f.c().sections[0].TabSize[0], bar->Frame().StripHeight() * 4);
  f.Send(bar, QEvent::MouseButtonRelease, grip - QPoint(2000, 0), Qt::LeftButton, Qt::NoButton);
}

TEST(CircuitTabBar, TheViewsPageCommandsActWhenTheyCan) {
  BarFixture f;
  for (int id : {kCmdAddSchematicPage, kCmdAddTextPage, kCmdAddSection, kCmdDeletePage})
    EXPECT_TRUE(f.view->PageCommandEnabled(id)) << id;
  EXPECT_FALSE(f.view->PageCommandEnabled(kCmdTogglePage));  // a bar's own command
  ASSERT_TRUE(f.view->OnCommand(kCmdAddTextPage));
  EXPECT_STREQ(f.c().GetPage(0, f.c().GetPageCount(0) - 1)->GetName(), "Text 1");
  ASSERT_TRUE(f.view->OnCommand(kCmdAddSection));
  EXPECT_EQ(f.c().GetSectionCount(), 2);
  EXPECT_FALSE(f.view->SectionTabBar(0)->isHidden());
  EXPECT_EQ(f.view->SectionTabBar(0)->GetCurrentTab(), 1);
  // A subcircuit level shown: none of them acts.
  const int sub = f.c().AddMacroInstance(kInstanceInitialPage, "X1", nullptr);
  ASSERT_EQ(f.c().BuildMacroInstanceSections(sub, 0), 0);
  ASSERT_TRUE(f.view->ShowLevel(sub));
  for (int id : {kCmdAddSchematicPage, kCmdAddTextPage, kCmdAddSection, kCmdDeletePage})
    EXPECT_FALSE(f.view->PageCommandEnabled(id)) << id;
  const int sections = f.c().sectionCount;
  EXPECT_TRUE(f.view->OnCommand(kCmdAddSection));  // taken, and nothing done
  EXPECT_EQ(f.c().sectionCount, sections);
}

TEST(CircuitTabBar, GoldenImage) {
  AppScope app;
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  BarFixture f;
  f.c().GetPage(0, 1)->Enable = 0;  // "X " before Text
  f.c().sections[0].TabSize[0] = 300;
  f.view->LayoutPanes();
  f.c().sections[0].CurrentPage[0] = 2;
  CCirTabBar* bar = f.Pages();
  QImage image(bar->size(), QImage::Format_ARGB32);
  bar->render(&image);
  EXPECT_TRUE(MatchesGolden(image, "circuit_page_tab_bar.png"));
}

TEST(CircuitTabBar, PlotBarGoldenImage) {
  AppScope app;
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  GoldenStyleScope style;
  BarFixture f;
  auto source = std::make_unique<FakePlotPanes>();
  source->titles = {"Main", "Gain", "Phase"};
  source->current = 1;
  QWidget parent;
  CCirTabBar bar(std::move(source), kPageTabBarId, &parent);
  bar.resize(300, f.Pages()->height());
  QImage image(bar.size(), QImage::Format_ARGB32);
  bar.render(&image);
  EXPECT_TRUE(MatchesGolden(image, "plot_page_tab_bar.png"));
}

}  // namespace
}  // namespace orvx
