// The cursors' value labels: their texts, their place inside the plot and
// the pixels a screen label saves and puts back.
#include "desktop/plot_view/value_tag.h"

#include <gtest/gtest.h>

#include "engine/context/plot_waveform.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class ValueTagTest : public QtAppTest {
 protected:
  ValueTagInput Input() {
    ValueTagInput in;
    in.curve = &curve;
    in.x = 100, in.y = 60;
    in.xValue = 1.5, in.yValue = -2;
    in.value = {0.5, 0.25};
    in.plotArea = {20, 10, 300, 150};
    in.font.lfHeight = -12;
    in.fontColour = 0x0000FF;
    in.background = 0xFFFF00;
    return in;
  }
  PlotWaveform curve;
};

TEST_F(ValueTagTest, AnchorsAndTextsByKind) {
  CValueTag x, y, point;
  x.Init(kValueTagX, 0);
  y.Init(kValueTagY, 1);
  point.Init(kValueTagPoint, 0);
  const ValueTagInput in = Input();
  EXPECT_EQ(x.Anchor(in).x, 108);
  EXPECT_EQ(x.Anchor(in).y, 149);
  EXPECT_EQ(y.Anchor(in).x, 21);
  EXPECT_EQ(y.Anchor(in).y, 61);
  EXPECT_EQ(point.Anchor(in).x, 108);
  EXPECT_EQ(point.Anchor(in).y, 61);
  EXPECT_NE(point.Text(in).find(','), std::string::npos);

  curve.plotKind = kPlotSmith;
  EXPECT_EQ(point.Text(in).rfind("Gamma=", 0), 0u);
  // The curve's name follows only in stability runs with the name option.
  ValueTagInput named = in;
  named.curveName = true;
  named.name = "LoopGain";
  EXPECT_EQ(point.Text(named).find("LoopGain"), std::string::npos);
  named.analysisKind = 5;
  EXPECT_NE(point.Text(named).find(" LoopGain"), std::string::npos);
  named.name.assign(600, 'n');
  EXPECT_EQ(point.Text(named).size(), kValueTagTextMax);
}

TEST_F(ValueTagTest, LabelIsMovedInsideThePlotArea) {
  const RectI area{20, 10, 300, 150};
  // 3 pixels either side, 1 above and below, the bottom 1 above the anchor.
  RectI r = CValueTag::PlaceRect({100, 61}, 40, 12, area);
  EXPECT_EQ(r.left, 97);
  EXPECT_EQ(r.right, 143);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_EQ(r.top, 46);
  // Near the right edge: pushed left to end at the area's right edge.
  r = CValueTag::PlaceRect({290, 61}, 40, 12, area);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.left, 254);
  // Near the top and the left: pushed down and right.
  r = CValueTag::PlaceRect({10, 12}, 40, 12, area);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 10);
}

TEST_F(ValueTagTest, SecondScreenDrawRestoresThePixels) {
  CImageDC image(320, 160);
  CDrawContext ctx(&image);
  image.FillRect({0, 0, 320, 160}, 0x808080);
  image.FillRect({100, 40, 140, 60}, 0x00FF00);
  const QImage before = image.Image()->copy();
  CValueTag tag;
  tag.Init(kValueTagPoint, 0);
  tag.Draw(ctx, Input(), false);
  ASSERT_TRUE(tag.HoldsPixels());
  EXPECT_NE(*image.Image(), before);
  const RectI r = tag.Rect();
  EXPECT_EQ(image.Image()->pixel(r.left, r.top), qRgb(255, 0, 0));  // the frame in the font's colour
  tag.Draw(ctx, Input(), false);
  EXPECT_FALSE(tag.HoldsPixels());
  EXPECT_EQ(*image.Image(), before);

  // Printed labels save nothing; an empty plot area draws nothing.
  CRecordingDC printer(kDeviceRasterPrinter);
  CDrawContext print(&printer);
  print.deviceKind = kDeviceRasterPrinter;
  tag.Draw(print, Input(), false);
  EXPECT_FALSE(tag.HoldsPixels());
  printer.Take();
  ValueTagInput empty = Input();
  empty.plotArea = {};
  tag.Draw(print, empty, false);
  EXPECT_TRUE(printer.Take().empty());
}

TEST_F(ValueTagTest, KeptLabelsAreDrawnAgainInsteadOfErased) {
  CImageDC image(320, 160);
  CDrawContext ctx(&image);
  image.FillRect({0, 0, 320, 160}, 0x808080);
  const QImage before = image.Image()->copy();
  CValueTag tag;
  tag.Init(kValueTagX, 1);
  tag.Draw(ctx, Input(), true);
  const QImage shown = image.Image()->copy();
  tag.Draw(ctx, Input(), true);
  EXPECT_TRUE(tag.HoldsPixels());
  EXPECT_EQ(*image.Image(), shown);
  tag.Draw(ctx, Input(), false);
  EXPECT_EQ(*image.Image(), before);
}

}  // namespace
}  // namespace orvx
