// Placing parts as a user does: the Component menu by groups, a palette
// shown from the Options menu, a part's key pressed over the schematic and
// a click that drops the part, which then shows its name and value.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolBar>
#include <algorithm>

#include "app/tests/user_path/user_path_fixture.h"
#include "core/tests/file_test_util.h"

namespace orvx::testing {
namespace {

class ComponentPlacementPath : public UserPathFixture {
 protected:
  // What lies under the middle of a document window's drawing area.
  static QWidget* DrawingOf(QMdiSubWindow* window) {
    QWidget* content = window->widget();
    if (!content) return nullptr;
    QWidget* under = content->childAt(content->rect().center());
    return under ? under : content;
  }
};

TEST_F(ComponentPlacementPath, GroupsPaletteAndAPartsKeyPlaceAPartThatShowsItsTexts) {
  const std::string file = Example("rc_lowpass_schematic.cir");
  const int status = UserPath::Run(Arguments(file), [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(
        user.WaitUntil([&] { return (window = user.FindWindow("rc_lowpass_schematic")) != nullptr; }));
    // The file stores no place: its window fills the document area.
    auto* frame = qobject_cast<QMdiSubWindow*>(window);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(
        user.WaitUntil([&] { return frame->geometry() == frame->mdiArea()->viewport()->rect(); }, 3000))
        << frame->geometry().width() << "x" << frame->geometry().height();

    // One popup per group of the standard library, then Find Component.
    const std::vector<std::string> items = user.MenuItems("Component");
    ASSERT_GE(items.size(), 5u);
    EXPECT_EQ(items[0], "Analog");
    EXPECT_EQ(items[1], "Connectors");
    EXPECT_EQ(items[2], "Digital");
    EXPECT_EQ(items[3], "Animation");
    EXPECT_EQ(items[4], "&Find Component...\tCtrl+Shift+F");

    // The first palette lists the common analog parts.
    ASSERT_TRUE(user.ChooseMenu("Options", "1:Analog"));
    QToolBar* palette = nullptr;
    for (QToolBar* bar : user.MainWindow()->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->windowTitle() == "Analog") palette = bar;
    ASSERT_NE(palette, nullptr);
    QComboBox* parts = palette->findChild<QComboBox*>();
    ASSERT_NE(parts, nullptr);
    EXPECT_TRUE(parts->isVisible());  // docked along the top
    EXPECT_GE(parts->findText("Resistor"), 0);

    // R over the drawing: a resistor to place; a click drops it there.
    QWidget* drawing = DrawingOf(frame);
    ASSERT_NE(drawing, nullptr);
    const QPoint at(drawing->width() / 2, drawing->height() / 2);
    drawing->setFocus();
    QTest::mouseMove(drawing, at);
    user.Pump();
    const QImage before = drawing->grab().toImage();
    user.Key(Qt::Key_R);
    // The part follows the mouse as its shape (a frame would change only
    // the edge of the box it spans).
    const QImage preview = drawing->grab().toImage();
    ASSERT_EQ(before.size(), preview.size());
    QRect changed;
    for (int y = 0; y < before.height(); ++y)
      for (int x = 0; x < before.width(); ++x)
        if (before.pixel(x, y) != preview.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    int inside = 0;
    for (int y = changed.top() + 1; y < changed.bottom(); ++y)
      for (int x = changed.left() + 1; x < changed.right(); ++x)
        inside += before.pixel(x, y) != preview.pixel(x, y);
    EXPECT_GT(changed.width(), 10);
    EXPECT_GT(inside, 10);
    user.Click(drawing, at);
    // The Component menu's buttons name their parts with their keys (a
    // button whose part no library holds is left out); Capacitor from the
    // menu, then a click, places one.
    const std::vector<std::string> withButtons = user.MenuItems("Component");
    EXPECT_NE(std::find(withButtons.begin(), withButtons.end(), "Capacitor\tC"), withButtons.end());
    for (const std::string& item : withButtons) EXPECT_EQ(item.find("Tcomp"), std::string::npos) << item;
    ASSERT_TRUE(user.ChooseMenu("Component", "Capacitor"));
    user.Click(drawing, at + QPoint(0, 60));
    ASSERT_TRUE(user.ChooseMenu("File", "Save"));
    const std::string saved = ReadWholeFile(file);
    EXPECT_NE(saved.find("\nV=C2\r\n"), std::string::npos);
    // R1 and RL are there already: the new one is R2, its name shown.
    const std::string shown = "\nV=R2\r\nStyle=8192\r\n";
    const std::size_t name = saved.find("\nV=R2\r\n");
    ASSERT_NE(name, std::string::npos);
    EXPECT_EQ(saved.substr(name, shown.size()), shown);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
