/*
 * Checks the bridge from the program's drawing calls to Qt: pen descriptions turned into QPen,
 * dashed lines drawn through a painter device, and child widgets cut out of a region. The pens are
 * compared by their properties, the dashes by sampling pixels.
 */
#include "desktop/gui/painter_dc.h"

#include <gtest/gtest.h>

#include <QImage>

#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

TEST(PainterDC, PensBecomeQtPens) {
  const QPen dashed = ToQPen(CreateStylePen(nullptr, 1, 2, 0x0000FF, 0x2100));
  EXPECT_EQ(dashed.capStyle(), Qt::FlatCap);
  EXPECT_EQ(dashed.joinStyle(), Qt::MiterJoin);
  // Qt measures dash lengths in pen widths, hence 6 / 2 = 3 and 2 / 2 = 1.
  EXPECT_EQ(dashed.dashPattern(), (QList<qreal>{3, 1}));  // 6 and 2 units of a 2-unit pen
  EXPECT_EQ(dashed.color(), QColor(255, 0, 0));

  const QPen solid = ToQPen(CreateSolidPen(0xFF0000));
  EXPECT_EQ(solid.capStyle(), Qt::SquareCap);
  EXPECT_EQ(solid.style(), Qt::SolidLine);
  EXPECT_EQ(solid.color(), QColor(0, 0, 255));

  CDrawContext metafile(nullptr);
  // The kind is set by hand because this context has no device to take it from.
  metafile.deviceKind = kDeviceMetafile;
  EXPECT_EQ(ToQPen(CreateStylePen(&metafile, 7, 1, 0, 0)).style(), Qt::DotLine);
}

TEST(PainterDC, DashedLineDrawsItsDashesOnAnImage) {
  QImage image(40, 3, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Flat caps keep a dash at its own length; square caps would extend it into the gaps.
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
  CPainterDC dc(&painter);
  DashedLine line;
  line.dc = &dc;
  line.SetPattern({4, 4});
  line.MoveTo(0, 1);
  line.LineTo(32, 1);
  painter.end();
  // Dashes cover 0-3, 8-11, ...; gaps 4-7, 12-15, ...
  for (int x : {1, 9, 17, 25}) EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::black)) << x;
  // The pattern repeats every 8 pixels, and the samples avoid the first and last pixel of a dash
  // or gap.
  for (int x : {5, 13, 21, 29}) EXPECT_EQ(image.pixelColor(x, 1), QColor(Qt::white)) << x;
}

class PainterWidgets : public QtAppTest {};

TEST_F(PainterWidgets, ChildWindowsLeaveTheRegion) {
  QWidget parent;
  parent.resize(100, 100);
  QWidget frame(&parent);
  frame.setGeometry(10, 10, 60, 60);
  QWidget child(&frame);
  child.setGeometry(5, 5, 20, 10);  // at (15, 15) in the parent
  QRegion region(0, 0, 100, 100);
  ExcludeWindowFromRegion(&parent, &region, &child);
  EXPECT_FALSE(region.contains(QPoint(15, 15)));
  // The child covers 15 to 34 across and 15 to 24 down, so this is its last pixel.
  EXPECT_FALSE(region.contains(QPoint(34, 24)));
  EXPECT_TRUE(region.contains(QPoint(35, 15)));
  EXPECT_TRUE(region.contains(QPoint(14, 15)));
}

}  // namespace
}  // namespace orvx
