// The side panel and the document tabs as a user meets them: the panel
// shows from Options > Panel, its browser opens the standard library's
// groups and a click on a part makes it the part to place; the search
// lists what matches while the user types; a part placed on the schematic
// shows in the favourites; Options > Panel hides the bar again; the circuit's tab below the
// document area names its file, its menu copies the path, Options > Window
// Tabs takes the strip away and back; during the circuit's analysis its
// tab offers only "Copy Name To Clipboard".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/tests/user_path/popup_menu.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "circuit/component_def.h"
#include "core/commands/command_ids.h"
#include "core/lists/doc_list.h"
#include "desktop/gui/mdi_view.h"
#include "desktop/gui/window_management.h"
#include "schematic/library/component_editor_data.h"
#include "desktop/schematic_render/cir_window_view.h"
#include "desktop/windows/frame/panel_views.h"

namespace orvx::testing {
namespace {

class SidePanelsPath : public UserPathFixture {
 protected:
  static QDockWidget* Bar(UserPath& user) { return user.MainWindow()->findChild<QDockWidget*>("18349"); }
  static QTabBar* DocumentTabs(UserPath& user) { return user.MainWindow()->findChild<QTabBar*>("18352"); }
  // The visible tree or list of the panel shown.
  template <class T>
  static T* Shown(QWidget* bar) {
    for (T* w : bar->findChildren<T*>())
      if (w->isVisible()) return w;
    return nullptr;
  }
  static QTreeWidgetItem* ChildStarting(QTreeWidgetItem* parent, const QString& prefix) {
    for (int i = 0; i < parent->childCount(); ++i)
      if (parent->child(i)->text(0).startsWith(prefix)) return parent->child(i);
    return nullptr;
  }
  // The expand button left of an item's text.
  static QPoint ArrowOf(QTreeWidget* tree, QTreeWidgetItem* item) {
    const QRect r = tree->visualItemRect(item);
    return {r.left() - tree->indentation() / 2, r.center().y()};
  }
  static void ClickTab(UserPath& user, QTabBar* tabs, int index) {
    user.Click(tabs, tabs->tabRect(index).center());
  }
};

TEST_F(SidePanelsPath, BrowseAndSearchChooseThePartAndTheMenuHidesTheBar) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QDockWidget* bar = Bar(user);
    ASSERT_NE(bar, nullptr);
    // Hidden in the last session: Options > Panel shows it.
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(user.ChooseMenu("Options", "Panel"));
    ASSERT_TRUE(user.WaitUntil([&] { return bar->isVisible(); }));
    auto* tabs = bar->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);  // no model-program document: no Model tab
    // Browse and Favorites show the part picture, Search the magnifier.
    auto picture = [&](int tab) { return tabs->tabIcon(tab).pixmap(16, 15).toImage(); };
    for (int tab = 0; tab < 3; ++tab) EXPECT_FALSE(tabs->tabIcon(tab).isNull()) << tab;
    EXPECT_EQ(picture(0), picture(2));
    EXPECT_NE(picture(0), picture(1));

    // The library's root opens with a click on its button (unless the part to
    // place opened it already), then its "Analog" group.
    auto* tree = Shown<QTreeWidget>(bar);
    ASSERT_NE(tree, nullptr);
    ASSERT_GE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (!root->isExpanded()) user.Click(tree->viewport(), ArrowOf(tree, root));
    ASSERT_TRUE(user.WaitUntil([&] { return root->isExpanded(); }));
    QTreeWidgetItem* analog = ChildStarting(root, "Analog");
    ASSERT_NE(analog, nullptr);
    if (!analog->isExpanded()) user.Click(tree->viewport(), ArrowOf(tree, analog));
    ASSERT_TRUE(user.WaitUntil([&] { return analog->isExpanded() && analog->childCount() > 0; }));
    // Down the first sub-groups to the first part, then a click on it:
    // the part the component tool places.
    QTreeWidgetItem* group = analog;
    QTreeWidgetItem* part = nullptr;
    for (int depth = 0; depth < 6 && !part; ++depth) {
      QTreeWidgetItem* sub = nullptr;
      for (int i = 0; i < group->childCount() && !part; ++i) {
        QTreeWidgetItem* child = group->child(i);
        if (child->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator) {
          if (!sub) sub = child;
        } else {
          part = child;
        }
      }
      if (part || !sub) break;
      tree->scrollToItem(sub);
      // The start's part to place (a resistor) may have opened it already.
      if (!sub->isExpanded()) user.Click(tree->viewport(), ArrowOf(tree, sub));
      ASSERT_TRUE(user.WaitUntil([&] { return sub->isExpanded(); }));
      group = sub;
    }
    ASSERT_NE(part, nullptr);
    tree->scrollToItem(part);
    user.Click(tree->viewport(), tree->visualItemRect(part).center());
    ASSERT_TRUE(user.WaitUntil([&] { return CurrentPlacementComp() != nullptr; }));
    EXPECT_TRUE(part->text(0).startsWith(QString::fromStdString(CurrentPlacementComp()->name)))
        << part->text(0).toStdString();

    // The search tab: typing lists the matches, a click on one chooses it.
    ClickTab(user, tabs, 1);
    auto* text = Shown<QLineEdit>(bar);
    ASSERT_NE(text, nullptr);
    user.Click(text, text->rect().center());
    QTest::keyClicks(text, "resis");
    QTreeWidget* list = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      list = Shown<QTreeWidget>(bar);
      return list && list->topLevelItemCount() > 0;
    }));
    const QString first = list->topLevelItem(0)->text(0);
    user.Click(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center());
    ASSERT_TRUE(user.WaitUntil([&] {
      return CurrentPlacementComp() && QString::fromStdString(CurrentPlacementComp()->name) == first;
    }));

    // A click on the schematic places it; the Favorites tab then lists it.
    auto* frame = qobject_cast<QMdiSubWindow*>(user.FindWindow("rc_lowpass_schematic"));
    ASSERT_NE(frame, nullptr);
    QWidget* content = frame->widget();
    QWidget* drawing = content->childAt(content->rect().center());
    ASSERT_NE(drawing, nullptr);
    const QPoint at(drawing->width() / 2, drawing->height() * 3 / 4);
    QTest::mouseMove(drawing, at);
    user.Pump();
    user.Click(drawing, at);
    ClickTab(user, tabs, 2);
    QTreeWidget* favourites = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] {
      favourites = Shown<QTreeWidget>(bar);
      return favourites && favourites->topLevelItemCount() > 0;
    }));
    EXPECT_EQ(favourites->topLevelItem(0)->text(0), first);

    // Options > Panel hides the bar.
    ASSERT_TRUE(user.ChooseMenu("Options", "Panel"));
    EXPECT_TRUE(user.WaitUntil([&] { return !bar->isVisible(); }));
  });
  EXPECT_EQ(status, 0);
}

// Clicks in the panel leave the circuit the window the user works in: a
// click in the browser does not make it the active view, a click on the
// preview hands the keys back to the circuit, and a circuit shortcut typed
// into the search box (Ctrl+W, the Wire tool) goes to the box.
TEST_F(SidePanelsPath, PanelClicksLeaveTheCircuitActiveAndTheSearchBoxTakesItsKeys) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint at;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &at));
    QDockWidget* bar = Bar(user);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(user.ChooseMenu("Options", "Panel"));
    ASSERT_TRUE(user.WaitUntil([&] { return bar->isVisible(); }));
    CMDIView* circuit = GetActiveView();
    ASSERT_NE(circuit, nullptr);
    auto hasFocus = [](QWidget* w) {
      QWidget* focus = QApplication::focusWidget();
      return focus && (focus == w || w->isAncestorOf(focus));
    };

    auto* tree = Shown<QTreeWidget>(bar);
    ASSERT_NE(tree, nullptr);
    ASSERT_GE(tree->topLevelItemCount(), 1);
    user.Click(tree->viewport(), tree->visualItemRect(tree->topLevelItem(0)).center());
    EXPECT_TRUE(user.WaitUntil([&] { return hasFocus(tree); }));
    EXPECT_EQ(GetActiveView(), circuit);

    // The preview has no meta-object of its own: found by its C++ type.
    CCirCompView* preview = nullptr;
    for (QWidget* w : bar->findChildren<QWidget*>())
      if (auto* p = dynamic_cast<CCirCompView*>(w); p && p->isVisible()) preview = p;
    ASSERT_NE(preview, nullptr);
    user.Click(preview, preview->rect().center());
    EXPECT_TRUE(user.WaitUntil([&] { return hasFocus(circuit); }));

    auto* tabs = bar->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ClickTab(user, tabs, 1);
    auto* text = Shown<QLineEdit>(bar);
    ASSERT_NE(text, nullptr);
    user.Click(text, text->rect().center());
    ASSERT_TRUE(user.WaitUntil([&] { return text->hasFocus(); }));
    const int toolBefore = view->Document()->tool;
    ASSERT_NE(toolBefore, kCmdWire);
    QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
    user.Pump();
    EXPECT_EQ(view->Document()->tool, toolBefore);
    EXPECT_TRUE(text->hasFocus());
    // The same key on the circuit is its own: the Wire tool.
    user.Click(view, at + QPoint(0, 60));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(user.WaitUntil([&] { return view->Document()->tool == kCmdWire; }));
  });
  EXPECT_EQ(status, 0);
}

TEST_F(SidePanelsPath, TheDocumentTabNamesTheFileAndItsMenuActs) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QTabBar* strip = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (strip = DocumentTabs(user)) && strip->count() == 1; }));
    EXPECT_EQ(strip->tabText(0), "rc_lowpass_schematic.cir");
    const std::vector<std::string> offered = ChooseFromPopupMenu(
        [&] { QTest::mouseClick(strip, Qt::RightButton, Qt::NoModifier, strip->tabRect(0).center()); },
        "Copy Name To Clipboard");
    // Close and Save as the main menu shows them.
    EXPECT_EQ(offered,
              (std::vector<std::string>{"&Close\tCtrl+F4", "&Save\tCtrl+S", "Copy Name To Clipboard"}));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), file);

    // Options > Window Tabs: the strip goes and comes back.
    ASSERT_TRUE(user.ChooseMenu("Options", "Window Tabs"));
    EXPECT_TRUE(user.WaitUntil([&] { return DocumentTabs(user) == nullptr; }));
    ASSERT_TRUE(user.ChooseMenu("Options", "Window Tabs"));
    ASSERT_TRUE(user.WaitUntil([&] { return (strip = DocumentTabs(user)) && strip->count() == 1; }));

    // While the circuit's analysis is shown its tab offers only the copy.
    ASSERT_NE(RunSchematicTransientFromLimits(user), nullptr);
    ASSERT_TRUE(user.WaitUntil([&] { return strip->count() >= 2; }));
    int circuitTab = -1;
    for (int i = 0; i < strip->count(); ++i)
      if (strip->tabText(i) == "rc_lowpass_schematic.cir") circuitTab = i;
    ASSERT_GE(circuitTab, 0);
    const std::vector<std::string> during = ChooseFromPopupMenu(
        [&] {
          QTest::mouseClick(strip, Qt::RightButton, Qt::NoModifier, strip->tabRect(circuitTab).center());
        },
        "");
    EXPECT_EQ(during, (std::vector<std::string>{"Copy Name To Clipboard"}));
  });
  EXPECT_EQ(status, 0);
}

// Options > Preferences, the "Window Tabs" page: the strip moved to the
// top of the document area and its labels given as full paths.
TEST_F(SidePanelsPath, TheWindowTabsPageMovesTheStripAndShowsFullPaths) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    ASSERT_TRUE(user.WaitUntil([&] { return user.FindWindow("rc_lowpass_schematic") != nullptr; }));
    QTabBar* strip = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (strip = DocumentTabs(user)) && strip->count() == 1; }));
    QWidget* area = strip->parentWidget();
    EXPECT_GT(strip->y(), area->height() / 2);  // at the bottom at first
    bool answered = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
      QWidget* sheet = QApplication::activeModalWidget();
      if (!sheet || !sheet->windowTitle().startsWith("Preferences")) return;
      look.stop();
      const bool pages = ChooseSheetPage(user, sheet, "Window Tabs");
      auto* top = sheet->findChild<QAbstractButton*>("1736");
      auto* full = sheet->findChild<QAbstractButton*>("1740");
      if (pages && top && full) {
        user.Click(top, QPoint(4, top->height() / 2));
        user.Click(full, QPoint(4, full->height() / 2));
        answered = true;
      }
      for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
        if (b->text() == "OK") {
          user.Click(b, b->rect().center());
          break;
        }
    });
    look.start();
    ASSERT_TRUE(user.ChooseMenu("Options", "Preferences"));
    look.stop();
    EXPECT_TRUE(answered);
    ASSERT_TRUE(user.WaitUntil([&] { return (strip = DocumentTabs(user)) && strip->y() == 0; }));
    EXPECT_EQ(strip->tabText(0).toStdString(), file);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
