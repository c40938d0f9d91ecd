#include "desktop/windows/frame/splash_wnd.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "circuit/image_table.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class SplashTest : public QtAppTest {
 protected:
  void SetUp() override { InstallPictureDecoder(); }
};

TEST_F(SplashTest, ShowsUpdatesClosesAndStaysAwayWithNoLogo) {
  ShowSplash(nullptr, kSplashLoading, 0);
  CSplashWnd* splash = GetSplashWindow();
  ASSERT_NE(splash, nullptr);
  EXPECT_TRUE(splash->isVisible());
  EXPECT_EQ(splash->size(), splash->Picture().size());
  ShowSplash(nullptr, kSplashComponents, 0);  // the same window, a new text
  EXPECT_EQ(GetSplashWindow(), splash);
  EXPECT_EQ(SplashText(), "Loading Component Files");
  // The text is drawn along the bottom edge.
  const QImage shot = splash->grab().toImage();
  int textPixels = 0;
  for (int x = 0; x < shot.width(); ++x)
    for (int y = shot.height() - 20; y < shot.height(); ++y)
      if (shot.pixelColor(x, y) == QColor(255, 255, 255)) ++textPixels;
  EXPECT_GT(textPixels, 20);
  // The picture is the embedded image store's row "Splash", kept there
  // once however often the window is shown.
  const int row = SplashImageRow();
  ASSERT_GE(row, 0);
  EXPECT_EQ(EmbeddedImageName(row), "Splash");
  EXPECT_EQ(splash->Picture().size(), QSize(480, 270));
  CloseSplash();
  EXPECT_EQ(GetSplashWindow(), nullptr);
  ShowSplash(nullptr, kSplashLoading, 0);
  EXPECT_EQ(SplashImageRow(), row);
  EXPECT_EQ(ImageUseCount(row), 1);
  CloseSplash();

  ShowSplash(nullptr, "x", 30);  // a timeout closes it
  QElapsedTimer clock;
  clock.start();
  while (GetSplashWindow() && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(GetSplashWindow(), nullptr);

  SetNoLogo(true);
  ShowSplash(nullptr, kSplashShapes, 0);
  EXPECT_EQ(GetSplashWindow(), nullptr);
  SetNoLogo(false);
}

}  // namespace
}  // namespace orvx
