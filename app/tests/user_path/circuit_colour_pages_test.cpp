// The circuit's colour and font pages as a user reaches them: a
// double-click on an empty place of a schematic page opens the document's
// sheet, whose colour page lists the schematic page's elements and whose
// grid-text page keeps a typed angle as its size modulo a turn; OK gives
// the page the new grid-text defaults, which a save writes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <string>

#include "app/tests/user_path/dialog_lookup.h"
#include "app/tests/user_path/user_path_fixture.h"
#include "app/tests/user_path/window_points.h"
#include "circuit/cir_thread.h"
#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/schematic_render/cir_window_view.h"

namespace orvx::testing {
namespace {

class CircuitColourPagesPath : public UserPathFixture {
 protected:
  // Opens the document's sheet by a double-click on an empty place.
  static void OpenSheet(UserPath& user, CCirWindowView* view) {
    const int pane = view->Model().currentPane;
    const CircuitPage* shown = view->Document()->circuit.GetCurrentPageOfView(pane);
    const Rect area = view->PaneArea(pane);
    user.DoubleClick(view,
                     QPoint(area.left + 700 - shown->scrollX[pane], area.top + 420 - shown->scrollY[pane]));
  }
  // Width and height of what differs from the background in a grab.
  static QSize InkExtent(const QImage& image) {
    const QRgb paper = image.pixel(0, 0);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != paper) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return right < 0 ? QSize() : QSize(right - left + 1, bottom - top + 1);
  }
  static int PixelsOf(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
  }
};

// A palette button gives the chosen element its colour, which the painted
// sample shows at once (the wire of the small schematic); only the page's
// background may take fill effects. OK gives the page the new wire colour.
TEST_F(CircuitColourPagesPath, PaletteColoursTheElementAndItsSample) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const ColorValue magenta = ProgramPalette()[13];
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    ASSERT_NE(view->Document()->circuit.GetPage(0, 0)->display.wireColor, magenta);
    bool done = false;
    int before = -1, after = -1, banner = -1;
    bool effectsOnWire = true, effectsOnBackground = false;
    WhenShown sheet("Properties", [&](QWidget* window) {
      auto* list = window->findChild<QListWidget*>("1010");
      // The colour page's own sample and buttons (the grid-text page has its own).
      QWidget* page = list ? list->parentWidget() : nullptr;
      auto* sample = page ? page->findChild<QWidget*>("1006") : nullptr;
      auto* effects = page ? page->findChild<QPushButton*>("19867") : nullptr;
      ASSERT_TRUE(list && sample && effects);
      auto choose = [&](const char* name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty());
        list->scrollToItem(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
      };
      choose("Wire");
      effectsOnWire = effects->isEnabled();
      before = PixelsOf(sample->grab().toImage(), ToQColor(magenta));
      QTest::mouseClick(page->findChild<QToolButton*>("19813"), Qt::LeftButton);
      after = PixelsOf(sample->grab().toImage(), ToQColor(magenta));
      choose("Window Background");
      effectsOnBackground = effects->isEnabled();
      // The banner's sample writes the analysis name in the banner box.
      choose("Title Block Background");
      banner = PixelsOf(sample->grab().toImage(), QColor(0, 0, 0));
      QTest::mouseClick(Named<QPushButton>(window, "OK"), Qt::LeftButton);
      done = true;
    });
    OpenSheet(user, view);
    ASSERT_TRUE(user.WaitUntil([&] { return done && !DialogTitled("Properties"); }));
    EXPECT_GT(after, before + 10);
    EXPECT_FALSE(effectsOnWire);
    EXPECT_TRUE(effectsOnBackground);
    EXPECT_GT(banner, 20);
    EXPECT_EQ(view->Document()->circuit.GetPage(0, 0)->display.wireColor, magenta);
  });
  EXPECT_EQ(status, 0);
}

TEST_F(CircuitColourPagesPath, DoubleClickOnEmptyPlaceEditsThePageSchemes) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    CCirWindowView* view = nullptr;
    QPoint part;
    ASSERT_TRUE(FindPartOnScreen(user, "rc_lowpass_schematic", "R1", &view, &part));
    int listed = -1;
    QString shownAngle;
    QSize across, upwards;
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
      // The page's sample: the grid text as the schematic draws it.
      QWidget* sample = angle->parentWidget()->findChild<QWidget*>("1006");
      ASSERT_NE(sample, nullptr);
      across = InkExtent(sample->grab().toImage());
      angle->selectAll();
      QTest::keyClicks(angle, "-450");
      QTest::keyClick(angle, Qt::Key_Return);
      shownAngle = angle->text();
      upwards = InkExtent(sample->grab().toImage());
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
    EXPECT_GT(across.width(), across.height());
    EXPECT_GT(upwards.height(), upwards.width());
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
