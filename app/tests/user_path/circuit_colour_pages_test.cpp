// The circuit's colour and font pages as a user reaches them: a
// double-click on an empty place of a schematic page opens the document's
// sheet, whose colour page lists the schematic page's elements and whose
// grid-text page keeps a typed angle as its size modulo a turn; OK gives
// the page the new grid-text defaults, which a save writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "schematic/render/cir_window_view.h"

namespace orvx::testing {
namespace {

class CircuitColourPagesPath : public UserPathFixture {};

TEST_F(CircuitColourPagesPath, DoubleClickOnEmptyPlaceEditsThePageSchemes) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    int listed = -1;
    QString shownAngle;
    WhenShown sheet("Properties", [&](QWidget* window) {
      if (auto* list = window->findChild<QListWidget*>("1010")) {
        listed = list->count();
        EXPECT_FALSE(list->findItems("Wire", Qt::MatchExactly).isEmpty());
        EXPECT_TRUE(list->findItems("Grid Text", Qt::MatchExactly).isEmpty());
      }
      auto* tabs = window->findChild<QTabWidget*>();
      ASSERT_NE(tabs, nullptr);
      QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
      auto* angle = window->findChild<QLineEdit*>("18221");
      ASSERT_NE(angle, nullptr);
      angle->selectAll();
      QTest::keyClicks(angle, "-450");
      QTest::keyClick(angle, Qt::Key_Return);
      shownAngle = angle->text();
      auto* horizontal = window->findChild<QComboBox*>("18238");
      ASSERT_NE(horizontal, nullptr);
      horizontal->setCurrentIndex(horizontal->findData(4));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
    });
    const int pane = view->Model().currentPane;
    const CircuitPage* shown = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    user.DoubleClick(view,
                     QPoint(area.left + 700 - shown->scrollX[pane], area.top + 420 - shown->scrollY[pane]));
    ASSERT_TRUE(user.WaitUntil([&] { return listed >= 0 && !DialogTitled("Properties"); }));
    EXPECT_EQ(listed, 31);
    EXPECT_EQ(shownAngle, "90");
    const CircuitPage* page = view->Document()->circuit.GetPage(0, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->display.gridTextAngle, 90);
    EXPECT_EQ(page->display.gridTextJustifyH, 4);
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    EXPECT_NE(ReadWholeFile(file).find("Grid Text Angle=90"), std::string::npos);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
