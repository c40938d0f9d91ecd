// A wire drawn with the mouse from a turned part's pin to a ground's pin:
// what the window shows at the two pins and what the file holds.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "app/tests/user_path/desktop_day_drawing.h"
#include "app/tests/user_path/desktop_day_pictures.h"
#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class WireToPin : public UserPathFixture {};

// Pixels of a colour family around a point of the grabbed view.
int CountAround(const QImage& image, QPoint at, int radius, bool (*match)(QColor)) {
  int count = 0;
  for (int y = at.y() - radius; y <= at.y() + radius; ++y)
    for (int x = at.x() - radius; x <= at.x() + radius; ++x)
      if (image.valid(x, y) && match(image.pixelColor(x, y))) ++count;
  return count;
}

bool Yellow(QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; }
bool Red(QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }

// Place R, turn it upright, a ground below, the wire tool of the window's
// bar and one drag from R1's lower pin to the ground's pin: both pins look
// connected at once (no open-pin triangle, a connection dot on each), and
// the saved file holds the wire on the two pin points.
TEST_F(WireToPin, AWireDrawnPinToPinLooksConnectedAtOnce) {
  const std::string pictures = DayPictures();
  const std::string file = dir_.Path("wired.cir");
  std::vector<std::string> noFile = Arguments("");
  noFile.pop_back();
  std::string saved;
  QPoint rPin, gPin;
  const int status = UserPath::Run(noFile, [&](UserPath& user) {
    QWidget* window = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (window = user.FindWindow("circuit1")) != nullptr; }));
    QWidget* view = CircuitViewIn(window);
    ASSERT_NE(view, nullptr);
    PlacePartByKey(user, view, Qt::Key_R, 200, 96);
    ASSERT_TRUE(HasPart(view, "R1"));
    user.Click(view, PartMiddleOnScreen(view, "R1"));
    user.Key(Qt::Key_R, Qt::ControlModifier);
    rPin = PartPinPoint(view, "R1", 1);
    const QPoint r0 = PartPinPoint(view, "R1", 0);
    ASSERT_EQ(rPin.x(), r0.x()) << "R1 is upright";
    if (rPin.y() < r0.y()) rPin = r0;
    // The turned part's open-pin marks sit on its pins, where the wire will
    // start, not where the pins were before the turn.
    user.Pump(100);
    const QImage turned = view->grab().toImage();
    for (const QPoint pin : {r0, PartPinPoint(view, "R1", 1)})
      EXPECT_GT(CountAround(turned, DrawingPointOnScreen(view, pin.x(), pin.y()), 5, Yellow), 4)
          << pin.x() << "," << pin.y();
    gPin = QPoint(rPin.x(), rPin.y() + 64);
    PlacePartByKey(user, view, Qt::Key_G, gPin.x(), gPin.y());
    const QImage before = view->grab().toImage();
    const QPoint rOnScreen = DrawingPointOnScreen(view, rPin.x(), rPin.y());
    const QPoint gOnScreen = DrawingPointOnScreen(view, gPin.x(), gPin.y());
    // The open pins show their triangles before the wire (the check sees them).
    EXPECT_GT(CountAround(before, rOnScreen, 5, Yellow), 4);
    // A hand is never exact: a few pixels off each pin, node snap takes
    // the ends onto them.
    ASSERT_TRUE(DrawWire(user, view, rOnScreen + QPoint(3, 2), gOnScreen + QPoint(-2, -3)));
    user.Pump(100);
    DayPicture(user, pictures, "wired", window);
    const QImage after = view->grab().toImage();
    after.save(QString::fromStdString(pictures + "/view.png"));
    for (const QPoint at : {rOnScreen, gOnScreen}) {
      EXPECT_EQ(CountAround(after, at, 5, Yellow), 0) << at.x() << "," << at.y();
      EXPECT_GT(CountAround(after, at, 3, Red), 4) << at.x() << "," << at.y();
    }
    // The wire is drawn on the pins' column, not beside it.
    const QColor wire = after.pixelColor((rOnScreen + gOnScreen) / 2);
    EXPECT_TRUE(wire.green() > 100 && wire.red() < 80 && wire.blue() < 80) << wire.name().toStdString();
    user.AnswerDialogWithText("Save As", file, "Save");
    user.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(user.WaitUntil([&] { return user.DialogsAnswered(); }));
    ASSERT_TRUE(user.WaitUntil([&] { return !ReadWholeFile(file).empty(); }));
    saved = ReadWholeFile(file);
  });
  EXPECT_EQ(status, 0);
  // The wire's two points are the two pins'.
  const std::string points = "Pxs=" + std::to_string(rPin.x()) + "," + std::to_string(rPin.y()) + "," +
                             std::to_string(gPin.x()) + "," + std::to_string(gPin.y());
  EXPECT_NE(saved.find("[Wire]\r\n" + points + "\r\n"), std::string::npos) << points << "\n" << saved;
}

}  // namespace
}  // namespace orvx::testing
