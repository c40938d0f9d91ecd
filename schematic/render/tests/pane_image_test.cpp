// A pane painted through the off-screen buffer onto an image, at zoom 2:
// the mapping, the buffer's copy and the marks as a user sees them.
#include <gtest/gtest.h>

#include <QApplication>

#include "paint_fixture.h"
#include "platform/gui/painter_dc.h"
#include "platform/gui/tests/golden_image.h"
#include "schematic/render/text_drawing.h"

namespace orvx {
namespace {

class MarksView : public test::LayerView {
 public:
  void DrawGraphicObjects(PanePainter& p) override {
    CDrawContext& ctx = *p.ctx;
    PenSpec pen;
    pen.colour = 0xC00000;
    BrushSpec hollow;
    hollow.kind = BrushSpec::Hollow;
    const PenSpec oldPen = ctx.dc->SelectPen(pen);
    const BrushSpec oldBrush = ctx.dc->SelectBrush(hollow);
    ctx.dc->Rectangle({40, 40, 200, 160});
    ctx.dc->MoveTo(40, 200);
    ctx.dc->LineTo(240, 200);
    BrushSpec solid;
    solid.colour = 0xC00000;
    ctx.dc->SelectBrush(solid);
    DrawLineEnd(ctx, {40, 200}, {240, 200}, kEndTriangle, 8, 0);
    DrawLineEnd(ctx, {240, 200}, {40, 200}, kEndCircle, 8, 0);
    ctx.dc->SelectPen(oldPen);
    ctx.dc->SelectBrush(oldBrush);
    DrawHandles(ctx, {40, 40, 200, 160}, kHandleOutline | kHandleSquares | kHandleAnchor, 0x0000FF,
                paperColour, kHandlesAll, paintMode, 0x00A000);
    RectI box{260, 40, 340, 100};
    DrawTextBorder(ctx, &box, 0x008000, 0xE0FFE0, 3, false);
  }
};

TEST(PaneImage, ZoomTwoThroughTheBuffer) {
  int argc = 1;
  char name[] = "orvx_render_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  CImageDC target(220, 160);
  target.FillRect({0, 0, 220, 160}, 0x808080);
  CDrawContext ctx(&target);
  CircuitPage page;
  page.Construct();
  page.display = FactoryPageSettings();
  page.display.background = 0xF0FFFF;
  page.extentRect = {0, 0, 400, 300};
  MarksView view;
  view.geometry.client = {0, 0, 220, 160};
  view.geometry.canSplit = false;
  DrawingItem item{};
  PanePainter p;
  p.Init(&ctx, &view, 0);
  p.page = &page;
  p.paneRect = view.GetPaneRect(0);
  p.updateRect = p.paneRect;
  p.zoom = 2;
  p.firstItem = p.lastItem = &item;
  view.PaintPane(p);
  page.Free();
  const QImage& image = *target.Image();
  // The pane is the client less the scroll bars; the rest keeps its grey.
  EXPECT_EQ(image.pixel(210, 150) & 0xFFFFFF, 0x808080u);
  EXPECT_EQ(image.pixel(150, 130) & 0xFFFFFF, 0xFFFFF0u);  // the page background (0x00BBGGRR)
  // The line at drawing unit 200 lands on pixel row 100.
  EXPECT_EQ(image.pixel(60, 100) & 0xFFFFFF, 0x0000C0u);
  EXPECT_EQ(image.pixel(60, 102) & 0xFFFFFF, 0xFFFFF0u);
  EXPECT_TRUE(MatchesGolden(image, "pane_zoom2_marks.png"));
}

}  // namespace
}  // namespace orvx
