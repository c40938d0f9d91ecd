/*
 * Checks that a button takes its normal and disabled pictures from a bitmap source installed for
 * the whole program, and that its icon follows the enabled state. The fixture installs its own
 * source before a test and takes it out again afterwards. Pixels are compared at two points of a 4
 * x 4 picture: (1, 1), which is inked, and (0, 0), which is plain button face.
 */
#include "desktop/gui/bmp_button.h"

#include <gtest/gtest.h>

#include "core/profile/palette.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// Command 500 has a tool picture; bitmap 7 is a resource.
class FakeBitmaps : public IButtonBitmaps {
 public:
  bool IsCommand(int id) override { return id == 500; }
  QImage CommandBitmap(int) override { return Picture(Qt::red); }
  QImage ResourceBitmap(int id) override { return id == 7 ? Picture(Qt::blue) : QImage(); }
  // A 4 x 4 picture on the button face with one coloured pixel.
  static QImage Picture(Qt::GlobalColor ink) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(ToQColor(ProgramColor(kColorSlotButtonFace)));
    image.setPixelColor(1, 1, ink);
    return image;
  }
};

class BmpButtonTest : public QtAppTest {
 protected:
  void SetUp() override { SetButtonBitmaps(&bitmaps_); }
  void TearDown() override { SetButtonBitmaps(nullptr); }
  FakeBitmaps bitmaps_;
};

TEST_F(BmpButtonTest, PicturesFromCommandsOrResources) {
  CPathsButton button;
  button.SetBitmapID(500);
  ASSERT_FALSE(button.normalImage.isNull());
  EXPECT_EQ(button.normalImage.pixelColor(1, 1), QColor(Qt::red));
  const QColor face = ToQColor(ProgramColor(kColorSlotButtonFace));
  // Disabling turns the inked pixel into the face colour and the face around it white. White at
  // (0, 0) is therefore the mark by which the next test recognises the disabled picture.
  EXPECT_EQ(button.disabledImage.pixelColor(1, 1), face);
  EXPECT_EQ(button.disabledImage.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_FALSE(button.icon().isNull());

  button.SetBitmapID(7);
  EXPECT_EQ(button.normalImage.pixelColor(1, 1), QColor(Qt::blue));
  button.SetBitmapID(8);  // no such bitmap: no pictures
  EXPECT_TRUE(button.normalImage.isNull());
  EXPECT_TRUE(button.icon().isNull());
}

TEST_F(BmpButtonTest, EnablingSwitchesThePicture) {
  CBmpButton button;
  button.SetBitmapID(500);
  const qint64 normal = button.icon().cacheKey();
  // The result matches the state before the call: true while the button was enabled, and false
  // below, where it was disabled.
  EXPECT_TRUE(button.EnableButton(false));
  EXPECT_FALSE(button.isEnabled());
  EXPECT_NE(button.icon().cacheKey(), normal);
  EXPECT_EQ(button.icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::white));
  EXPECT_FALSE(button.EnableButton(true));
  button.setEnabled(false);  // the framework's own enabling too
  EXPECT_EQ(button.icon().pixmap(4, 4).toImage().pixelColor(0, 0), QColor(Qt::white));
}

}  // namespace
}  // namespace orvx
