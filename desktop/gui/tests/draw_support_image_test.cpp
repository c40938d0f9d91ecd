// What the drawing support paints, on an image: colour buttons, pattern
// fills and fitted, centred and tiled pictures, checked at pinned pixels
// and against a golden image.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/draw_support.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

// A 10 x 8 picture whose every pixel says where it is.
QImage Gradient() {
  QImage picture(10, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) picture.setPixel(x, y, qRgb(x * 25, y * 30, 200));
  return picture;
}

class DrawSupportImage : public QtAppTest {
 protected:
  void SetUp() override {
    FreeFillPatterns();
    ClearFillPictures();
    InitColors();
  }
  void TearDown() override {
    ClearFillPictures();
    FreeFillPatterns();
  }
  doubles::AcceptingPictures pictures_;  // the pictures are set below
  static ColorValue PictureFill(int mode) {
    FillRecord record;
    record.kind = kFillPicture;
    record.pictureFile = "gradient" + std::to_string(mode) + ".png";
    record.pictureMode = mode;
    const int index = FindOrAddFillPattern(record);
    SetFillPicture(index, Gradient());
    return FillEffectFlag | static_cast<ColorValue>(index);
  }
};

TEST_F(DrawSupportImage, ButtonsPatternsAndPictures) {
  QImage image(96, 64, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  CPainterDC dc(&painter);
  CDrawContext ctx(&dc);

  ctx.DrawColorButton({0, 0, 20, 14}, false, 0x0000FF);
  ctx.DrawColorButton({24, 0, 44, 14}, true, 0xFF0000);
  FillRecord hatch;
  hatch.pattern = 6;        // 55 aa 55 aa ...
  hatch.color1 = 0x00FFFF;  // yellow background pixels
  hatch.color2 = 0x008000;  // green foreground pixels
  const ColorValue pattern = FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(hatch));
  ctx.FillColor({48, 0, 64, 14}, pattern);
  ctx.FillRectWithPicture({5, 20, 30, 28}, PictureFill(kPictureTile), ColorNone);
  ctx.FillRectWithPicture({40, 18, 70, 38}, PictureFill(kPictureCenter), 0xC0C0C0);
  ctx.FillRectWithPicture({0, 40, 20, 56}, PictureFill(kPictureFitToSize), ColorNone);
  CImageBitmap strip(Gradient().scaled(30, 8));
  ctx.DrawImageButton(strip, 72, 40, 1, 14, 12, false, 0);
  painter.end();

  auto at = [&](int x, int y) { return image.pixel(x, y) & 0xFFFFFF; };
  auto rgb = [](ColorValue c) { return ToQColor(c).rgb() & 0xFFFFFF; };
  auto pic = [](int x, int y) { return Gradient().pixel(x, y) & 0xFFFFFF; };
  // Raised: highlight and dark shadow outside, light and shadow inside.
  EXPECT_EQ(at(8, 7), rgb(0x0000FF));
  EXPECT_EQ(at(0, 0), rgb(ProgramColor(kColorSlotButtonHighlight)));
  EXPECT_EQ(at(19, 13), rgb(kColor3dDarkShadow));
  EXPECT_EQ(at(1, 1), rgb(kColor3dLight));
  EXPECT_EQ(at(18, 12), rgb(ProgramColor(kColorSlotButtonShadow)));
  // Pushed: the other way round.
  EXPECT_EQ(at(24, 0), rgb(ProgramColor(kColorSlotButtonShadow)));
  EXPECT_EQ(at(25, 1), rgb(kColor3dDarkShadow));
  EXPECT_EQ(at(43, 13), rgb(ProgramColor(kColorSlotButtonHighlight)));
  EXPECT_EQ(at(30, 7), rgb(0xFF0000));
  // The pattern's cells from the origin: set bits show the background.
  EXPECT_EQ(at(48, 0), rgb(0x008000));
  EXPECT_EQ(at(49, 0), rgb(0x00FFFF));
  EXPECT_EQ(at(49, 1), rgb(0x008000));
  EXPECT_EQ(at(48, 1), rgb(0x00FFFF));
  // Tiles on multiples of the picture size: x = 5 shows column 5, y = 20
  // row 4; the next tiles start at x = 10 and y = 24.
  EXPECT_EQ(at(5, 20), pic(5, 4));
  EXPECT_EQ(at(9, 27), pic(9, 3));
  EXPECT_EQ(at(10, 20), pic(0, 4));
  EXPECT_EQ(at(10, 24), pic(0, 0));
  EXPECT_EQ(at(29, 23), pic(9, 7));
  EXPECT_EQ(at(30, 23), qRgb(255, 255, 255) & 0xFFFFFF);
  // Centred on its background.
  EXPECT_EQ(at(50, 24), pic(0, 0));
  EXPECT_EQ(at(59, 31), pic(9, 7));
  EXPECT_EQ(at(49, 24), rgb(0xC0C0C0));
  // Fitted: twice the size.
  EXPECT_EQ(at(0, 40), pic(0, 0));
  EXPECT_EQ(at(19, 55), pic(9, 7));
  // The button's image: 14 - 4 = 10 columns, image 1 from column 10.
  EXPECT_EQ(at(74, 42), strip.image.pixel(10, 0) & 0xFFFFFF);

  EXPECT_TRUE(MatchesGolden(image, "draw_support.png"));
}

TEST_F(DrawSupportImage, ManySmallTilesKeepTheirEdges) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  CPainterDC dc(&painter);
  CDrawContext ctx(&dc);
  FillRecord record;
  record.kind = kFillPicture;
  record.pictureFile = "dots.png";
  record.pictureMode = kPictureTile;
  const int index = FindOrAddFillPattern(record);
  QImage dots(2, 2, QImage::Format_RGB32);
  dots.fill(Qt::black);
  dots.setPixel(0, 0, qRgb(255, 0, 0));
  SetFillPicture(index, dots);
  ctx.FillRectWithPicture({3, 5, 400, 300}, FillEffectFlag | static_cast<ColorValue>(index), ColorNone);
  painter.end();
  // Red where both coordinates are even, as one tile at a time would give.
  EXPECT_EQ(image.pixel(4, 6) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(3, 6) & 0xFFFFFF, 0u);
  EXPECT_EQ(image.pixel(398, 298) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(image.pixel(2, 6) & 0xFFFFFF, 0xFFFFFFu);  // outside
}

TEST_F(DrawSupportImage, XorFeedbackVanishesWhenDrawnAgain) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  const QImage before = image.copy();
  QPainter painter(&image);
  CPainterDC dc(&painter);
  CDrawContext ctx(&dc);
  EXPECT_EQ(dc.SetROP2(kRop2XorPen), kRop2CopyPen);
  const PenSpec white = CreateSolidPen(0xFFFFFF);
  dc.SelectPen(white);
  dc.SelectBrush({BrushSpec::Hollow});
  dc.Rectangle({5, 5, 30, 20});
  painter.end();
  // XOR with white inverts: the outline shows the complement.
  EXPECT_EQ(image.pixel(5, 10) & 0xFFFFFF, qRgb(245, 55, 225) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(15, 10), before.pixel(15, 10));  // inside untouched
  painter.begin(&image);
  dc.SetROP2(kRop2XorPen);
  dc.Rectangle({5, 5, 30, 20});
  painter.end();
  EXPECT_EQ(image, before);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// On a metafile a picture goes in as an opaque bitmap: the background shows
// under its transparent parts, and the turn is made inside the bitmap.
TEST_F(DrawSupportImage, MetafilesTakePicturesOnTheirBackground) {
  QImage half(4, 2, QImage::Format_ARGB32);
  half.fill(Qt::transparent);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) half.setPixel(x, y, qRgb(255, 0, 0));
  const QtPicture picture({half}, {0});
  for (int rotation : {0, 2}) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    {
      QPainter painter(&image);
      CPainterDC dc(&painter);
      CDrawContext ctx(&dc);
      ctx.deviceKind = kDeviceMetafile;
      DrawPicture(ctx, picture, {0, 0, 40, 20}, rotation, 0x00FF00);  // green
    }
    // Red or green, never the blue underneath (smoothing may take a step).
    auto colour = [&](int x) {
      const QRgb c = image.pixel(x, 10);
      return qBlue(c) > 8                     ? 'b'
             : qRed(c) > 240 && qGreen(c) < 8 ? 'r'
             : qGreen(c) > 240 && qRed(c) < 8 ? 'g'
                                              : '?';
    };
    EXPECT_EQ(colour(5), rotation == 0 ? 'g' : 'r') << rotation;
    EXPECT_EQ(colour(35), rotation == 0 ? 'r' : 'g') << rotation;
  }
  EXPECT_TRUE(CreateRgbDibSection(0, 5).isNull());
  EXPECT_TRUE(CreateRgbDibSection(1 << 16, 1 << 13).isNull());  // past the pixel bound
  EXPECT_EQ(CreateRgbDibSection(3, 2).format(), QImage::Format_RGB888);
}

}  // namespace
}  // namespace orvx
