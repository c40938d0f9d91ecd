// A pane painted through the off-screen buffer onto an image, at zoom 2:
// the mapping, the buffer's copy and the marks as a user sees them.
#include <gtest/gtest.h>

#include <QApplication>

#include "catalog/component_type.h"
#include "circuit/cir_thread.h"
#include "circuit/grid_text.h"
#include "core/commands/command_ids.h"
#include "paint_fixture.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/schematic_render/text_drawing.h"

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

// A small page through the real layers: a grid, a box, a wire with a
// junction, a part drawn by the headless shape renderer with a pin name, and
// a flag text.
TEST(PaneImage, SmallPageThroughItsLayers) {
  int argc = 1;
  char name[] = "orvx_render_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  GoldenStyleScope style;
  CImageDC target(200, 150);
  CDrawContext ctx(&target);
  CircuitPage page;
  page.Construct();
  page.display = FactoryPageSettings();
  page.display.background = 0xFFFFFF;
  page.display.gridColor = 0x808080;
  page.display.wireColor = 0x800000;
  page.display.componentColor = 0x000080;
  page.display.pinConnectionFont.SetDefault();
  page.display.pinConnectionFont.colour = 0x000080;
  page.extentRect = {0, 0, 400, 300};
  CCirDrawView view;
  view.geometry.client = {0, 0, 200, 150};
  view.geometry.canSplit = false;
  view.options.gridType = kCmdGridBold5;

  GraphicObjectItem box{};
  InitStandAloneItem(&box, kItemGraphicObject);
  box.objectType = 3;
  box.x = 16, box.y = 16, box.endX = 72, box.endY = 56;
  box.style.borderColour = 0x800000;
  box.style.fillColour = 0xFFE0E0;
  box.style.weight = 1;
  box.place.macroInstance = 1;
  WireItem wire{};
  InitStandAloneItem(&wire, kItemWire);
  wire.x = 16, wire.y = 96, wire.endX = 160, wire.endY = 96;
  wire.style.borderColour = ColorDefault;
  wire.style.weight = 1;
  wire.place.macroInstance = 1;
  ComponentDef def;
  def.name = "R";
  def.type = kRowMacro;  // a type whose pins keep their stored names
  def.shapeName = "Res";
  def.pins = {PinDef{"A", "", 0, 0, 'a'}};
  ComponentShape shape{"Res", Rect{0, 0, 32, 16}};
  def.shape = &shape;
  ComponentItem part{};
  InitStandAloneItem(&part, kItemComponent);
  part.definition = &def;
  part.x = 104, part.y = 24;
  part.bounds = Rect{104, 24, 136, 40};
  part.displayFlags = 0x8000;
  part.style.borderColour = ColorDefault;
  part.style.fillColour = ColorNone;
  part.place.macroInstance = 1;
  box.next = &wire;
  wire.next = &part;
  GridTextItem flag{};
  flag.InitStandAlone();
  flag.place.macroInstance = 1;
  flag.block.text = const_cast<char*>("OUT");
  flag.flags = kGridTextFlagMarker;
  flag.style.borderColour = 0x008000;
  flag.font.colour = 0x008000;
  flag.x = 120, flag.y = 110;
  CircuitSection section{};
  section.Enable = 1;
  ConnectionPoint dot{10, 12, 0, 1, 0, 0, 5};
  section.connectionPoints = &dot;
  section.connectionPointCount = 1;

  PanePainter p;
  p.Init(&ctx, &view, 0);
  p.page = &page;
  p.sections = &section;
  p.sectionCount = 1;
  p.paneRect = view.GetPaneRect(0);
  p.updateRect = p.paneRect;
  p.zoom = 1;
  p.firstItem = view.allFirstItem = &box;
  p.lastItem = view.allLastItem = &part;
  p.firstText = view.allFirstText = p.lastText = view.allLastText = &flag;
  view.PaintPane(p);
  section.connectionPoints = nullptr;
  flag.block.text = nullptr;
  page.Free();
  const QImage& image = *target.Image();
  EXPECT_EQ(image.pixel(40, 96) & 0xFFFFFF, 0x000080u);  // the wire in the page's wire colour (0x00BBGGRR)
  EXPECT_EQ(image.pixel(80, 96) & 0xFFFFFF, 0x800000u);  // the junction in the pin colour
  EXPECT_TRUE(MatchesGolden(image, "page_layers_small.png"));
}

}  // namespace
}  // namespace orvx
