// The program's icon on its windows: the main window and a circuit's child
// window show it in their title bars, where the toolkit's logo was.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QMdiSubWindow>
#include <algorithm>
#include <cstdlib>

#include "app/tests/user_path/user_path_fixture.h"

namespace orvx::testing {
namespace {

class WindowIconTest : public UserPathFixture {};

// Pixels of the icon's own dark blue in the top left corner of a grabbed
// window, where a title bar draws its icon.
int IconBluePixels(QWidget* window, int size) {
  const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int y = 0; y < std::min(size, image.height()); ++y)
    for (int x = 0; x < std::min(size, image.width()); ++x) {
      const QRgb c = image.pixel(x, y);
      count +=
          std::abs(qRed(c) - 0x1d) < 6 && std::abs(qGreen(c) - 0x3f) < 6 && std::abs(qBlue(c) - 0x72) < 6;
    }
  return count;
}

TEST_F(WindowIconTest, TheMainAndChildWindowsShowTheProgramsIcon) {
  const std::string program = ORVX_BATCH_PROGRAM;
  const QIcon icon(QString::fromStdString(program.substr(0, program.rfind('/')) + "/orvx.png"));
  ASSERT_FALSE(icon.isNull()) << "the program's icon is not beside the program";
  const QImage expected = icon.pixmap(64).toImage().convertToFormat(QImage::Format_RGB32);
  const int status = UserPath::Run(Arguments(Example("rc_lowpass.cir")), [&](UserPath& user) {
    QWidget* child = nullptr;
    ASSERT_TRUE(user.WaitUntil([&] { return (child = user.FindWindow("rc_lowpass")) != nullptr; }));
    EXPECT_EQ(user.MainWindow()->windowIcon().pixmap(64).toImage().convertToFormat(QImage::Format_RGB32),
              expected);
    // The child's frame draws the icon at the left of its title bar.
    QWidget* frame = child;
    while (frame && !qobject_cast<QMdiSubWindow*>(frame)) frame = frame->parentWidget();
    ASSERT_NE(frame, nullptr);
    EXPECT_GT(IconBluePixels(frame, 24), 60) << "the child window's title bar shows no program icon";
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace orvx::testing
