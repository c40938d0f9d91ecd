// Shapes drawn on the framework's image device, offscreen: a sheet of
// every kind in every orientation is written for review, and a meter and a
// seven-segment display (the parts whose look is most their own) are
// compared with their golden image.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "core/profile/fill_table.h"
#include "core/services/picture_decoder.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/picture_image.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/shape_paint/shape_renderer.h"
#include "desktop/shape_paint/tests/paint_fixture.h"

namespace orvx::testing {
namespace {

// One object of every kind, each in its own 64-unit cell.
ShapeDef EveryKind() {
  ShapeDef shape("Every kind");
  const auto add = [&](int kind, Rect r) -> ShapeObject& {
    ShapeObject* o = AddShapeObject(shape, static_cast<std::int16_t>(kind));
    o->rect = r;
    return *o;
  };
  add(kKindLine, {0, 0, 24, 12}).lineEnds = 1;
  add(kKindRectangle, {0, 0, 24, 16}).fColor = 0x00C0FF;
  add(kKindEllipse, {0, 0, 24, 16}).fColor = kNoColour;
  ShapeObject& arc = add(kKindArc, {0, 0, 24, 24});
  arc.arcStart = {24, 12};
  arc.arcEnd = {12, 0};
  add(kKindDiamond, {0, 0, 24, 16}).fColor = 0xFF8000;
  ShapeObject& block = add(kKindBlock, {8, 0, 24, 32});
  block.pins = {{kPinStyleLine, 0, 8}, {kPinStyleInv, -8, 24}, {kPinStyleClock, 32, 8}, {kPinStyleLine, 32, 24}};
  ShapeObject& poly = add(kKindPolyClosed, {});
  poly.points = {{0, 0}, {24, 4}, {8, 20}};
  poly.fColor = 0x40C040;
  ShapeObject& text = add(kKindText, {0, 0, 30, 10});
  text.text = "Ab";
  text.font.SetDefault();
  add(kKindSevenSegment, {0, 0, 24, 40});
  add(kKindLed, {0, 0, 16, 12});
  add(kKindSwitch, {0, 0, 36, 24});
  add(kKindAnimatedSpstSwitch, {0, 0, 36, 16});
  add(kKindAnimatedSpdtSwitch, {0, 0, 36, 24});
  add(kKindAnimatedDpstSwitch, {0, 0, 36, 30});
  add(kKindAnimatedTrafficLight, {0, 0, 24, 48});
  add(kKindAnimatedMeter, {0, 0, 56, 56});
  add(kKindAnimatedAnalogBar, {0, 0, 32, 48});
  add(kKindAnimatedRelay, {0, 0, 40, 48});
  add(kKindAnimatedAnalogLed, {0, 0, 16, 32});
  add(kKindAnimatedMotor, {0, 0, 48, 48});
  add(kKindCurrent, {0, 0, 24, 0});
  add(kKindAnimatedAnalogLedCircle, {0, 0, 16, 16});
  return shape;
}

QImage Draw(const ShapeDef& shape, int cell, int columns, bool everyOrientation) {
  const int rows = everyOrientation ? 8 : 1;
  const int count = shape.ObjectCount();
  CImageDC dc(cell * (everyOrientation ? count : columns), cell * rows);
  dc.FillRect({0, 0, cell * (everyOrientation ? count : columns), cell * rows}, 0xFFFFFF);
  // As the circuit window draws a part without a fill of its own.
  dc.SelectBrush(HollowBrush());
  CDrawContext ctx(&dc);
  ShapePainter painter;
  InitShapePainter(&painter, &ctx, kShapeModeNormal);
  // A page's drawing: the default fill is the part's (here none).
  CCirThread document;
  CircuitDisplaySettings scheme{};
  scheme.componentColor = 0x800000;
  scheme.background = 0xFFFFFF;
  painter.document = &document;
  painter.colorScheme = &scheme;
  for (int orientation = 0; orientation < rows; ++orientation)
    for (int i = 0; i < count; ++i) {
      // The cell's middle; each object turns about its own origin there.
      const int x = (everyOrientation ? i : i % columns) * cell + cell / 2 - 12;
      const int y = orientation * cell + cell / 2 - 12;
      DrawShape(painter, shape.objects[static_cast<std::size_t>(i)], static_cast<unsigned>(orientation), x, y,
                kComponentShapeFlags);
    }
  return dc.Image()->copy();
}

class ShapeImages : public QtAppTest {};

TEST_F(ShapeImages, EveryKindInEveryOrientationForReview) {
  GoldenStyleScope style;
  const QImage sheet = Draw(EveryKind(), 96, 0, true);
  ASSERT_FALSE(sheet.isNull());
  // For a reader's eye, not compared: written into the test's own scratch
  // folder, which is kept (and named) only when the test fails.
  QTemporaryDir scratch(QDir::tempPath() + "/orvx-shape-kinds-XXXXXX");
  ASSERT_TRUE(scratch.isValid());
  const QString path = scratch.filePath("shape_kinds_sheet.png");
  EXPECT_TRUE(sheet.save(path));
  // Every cell got ink.
  for (int i = 0; i < EveryKind().ObjectCount(); ++i) {
    int ink = 0;
    for (int y = 0; y < 96; ++y)
      for (int x = i * 96; x < (i + 1) * 96; ++x) ink += (sheet.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(ink, 10) << "object " << i;
  }
  if (HasFailure()) {
    scratch.setAutoRemove(false);
    ADD_FAILURE() << "the sheet is kept in " << path.toStdString();
  }
}

// A picture fills a diamond and a triangle only inside their outlines:
// the corners of their boxes stay white, their middles show the picture.
TEST_F(ShapeImages, PictureFillsStayInsideTheFigure) {
  FreeFillPatterns();
  ClearFillPictures();
  InstallPictureDecoder();
  QTemporaryDir scratch(QDir::tempPath() + "/orvx-picture-fill-XXXXXX");
  ASSERT_TRUE(scratch.isValid());
  QImage blue(8, 8, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  ASSERT_TRUE(blue.save(scratch.filePath("blue.png")));
  FillRecord record;
  record.kind = kFillPicture;
  record.pictureFile = scratch.filePath("blue.png").toStdString();
  record.pictureMode = kPictureFitToSize;
  const int index = FindOrAddFillPattern(record);
  const auto fill = static_cast<std::int32_t>(FillEffectFlag | static_cast<ColorValue>(index));
  ShapeDef shape("Filled");
  ShapeObject* diamond = AddShapeObject(shape, kKindDiamond);
  diamond->rect = {-20, -20, 44, 44};
  diamond->fColor = fill;
  ShapeObject* triangle = AddShapeObject(shape, kKindPolyClosed);
  triangle->points = {{-20, -20}, {44, -20}, {-20, 44}};
  triangle->fColor = fill;
  const QImage image = Draw(shape, 96, 2, false);
  const auto blueAt = [&](int x, int y) { return image.pixel(x, y) == qRgb(0, 0, 255); };
  // The cells' objects stand at (36, 36) and (132, 36).
  EXPECT_TRUE(blueAt(36 + 12, 36 + 12));
  EXPECT_FALSE(blueAt(36 - 16, 36 - 16));  // the diamond's box corners
  EXPECT_FALSE(blueAt(36 + 40, 36 + 40));
  EXPECT_TRUE(blueAt(132 - 10, 36 - 10));
  EXPECT_FALSE(blueAt(132 + 40, 36 + 40));  // beyond the triangle's long side
  ClearFillPictures();
  FreeFillPatterns();
  SetPictureDecoder(nullptr);
}

TEST_F(ShapeImages, AMeterAndADisplayAsGolden) {
  GoldenStyleScope style;
  ShapeDef shape("Instruments");
  AddShapeObject(shape, kKindAnimatedMeter)->rect = {-30, -36, 90, 84};
  AddShapeObject(shape, kKindSevenSegment)->rect = {0, -20, 32, 44};
  EXPECT_TRUE(MatchesGolden(Draw(shape, 140, 2, false), "meter_and_display.png"));
}

}  // namespace
}  // namespace orvx::testing
