#include "desktop/schematic_render/pane_painter.h"

#include <gtest/gtest.h>

#include "circuit/tests/circuit_fixture.h"
#include "paint_fixture.h"

namespace orvx {
namespace {

TEST(PaneRect, SplitRulesAndScrollBars) {
  PaneGeometry g;
  g.client = {0, 0, 800, 600};
  g.scrollBarWidth = 17;
  struct Case {
    bool canSplit;
    int xs, ys, sections, pane;
    RectI expected;
  } cases[] = {
      // A view that cannot be split: pane 0 over the client less the bars,
      // and less the tab strip with two sections; no other pane.
      {false, 0, 0, 1, 0, {0, 0, 784, 584}},
      {false, 0, 0, 2, 0, {0, 0, 784, 565}},
      {false, 0, 0, 1, 1, {}},
      // Split at (300, 200): left panes end at xs - 1, right start at xs + 5.
      {true, 300, 200, 1, 1, {0, 0, 299, 199}},
      {true, 300, 200, 1, 0, {305, 0, 784, 199}},
      {true, 300, 200, 1, 2, {0, 205, 299, 584}},
      {true, 300, 200, 1, 3, {305, 205, 784, 584}},
      // Positions within 5 of the scroll bar count as beyond the client:
      // the right panes vanish and the left ones reach the bar.
      {true, 790, 200, 1, 0, {}},
      {true, 790, 200, 1, 1, {0, 0, 784, 199}},
      // No split at all: pane 0 alone takes the client.
      {true, 0, 0, 1, 0, {0, 0, 784, 584}},
      {true, 0, 0, 1, 1, {}},
      {true, 0, 0, 1, 2, {}},
      {true, 0, 0, 1, 3, {}},
      // A vertical split alone: panes 1 (left) and 0 (right), full height.
      {true, 300, 0, 1, 1, {0, 0, 299, 584}},
      {true, 300, 0, 1, 0, {305, 0, 784, 584}},
      {true, 300, 0, 1, 2, {}},
      {true, 300, 0, 1, 3, {}},
      // A horizontal split alone: panes 0 (top) and 3 (bottom), full width.
      {true, 0, 200, 1, 0, {0, 0, 784, 199}},
      {true, 0, 200, 1, 3, {0, 205, 784, 584}},
      {true, 0, 200, 1, 1, {}},
      {true, 0, 200, 1, 2, {}},
      {true, 300, 200, 1, -1, {}},
  };
  for (const Case& c : cases) {
    g.canSplit = c.canSplit;
    g.splitX = c.xs;
    g.splitY = c.ys;
    g.sectionCount = c.sections;
    const RectI r = PaneRectOf(g, c.pane);
    EXPECT_EQ(r.left, c.expected.left) << c.xs << "," << c.ys << " pane " << c.pane;
    EXPECT_EQ(r.top, c.expected.top) << c.pane;
    EXPECT_EQ(r.right, c.expected.right) << c.pane;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.pane;
  }
  g.iconic = true;
  EXPECT_TRUE(PaneRectOf(g, 0).Empty());
}

TEST(PaneMapping, ZoomGivesExtentsOverTheBase) {
  struct Case {
    double zoom;
    int window, viewport;
  } cases[] = {{1, 24, 24}, {2, 48, 24}, {0.5, 24, 48}, {0, 24, 24}, {0.3, 24, 80}, {1.5, 36, 24}};
  for (const Case& c : cases) {
    int w = 0, v = 0;
    ZoomExtents(c.zoom, &w, &v);
    EXPECT_EQ(w, c.window) << c.zoom;
    EXPECT_EQ(v, c.viewport) << c.zoom;
  }
}

TEST(PaneMapping, SetAndResetOnTheDisplay) {
  test::PaintFixture f;
  f.page.scrollX[0] = 80;
  f.page.scrollY[0] = 16;
  PanePainter p;
  p.Init(&f.ctx, &f.view, 0);
  p.page = &f.page;
  p.originX = 80;
  p.originY = 16;
  p.zoom = 2;
  p.paneRect = {105, 0, 384, 284};
  f.dc.Take();
  EXPECT_EQ(p.SetMapping(kMapSet | kMapClip), 1);
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"Clip 105,0-384,284", "SetMapMode 8", "SetWindowExt 48,48",
                                                   "SetViewportExt 24,24", "SetViewportOrigin 105,0",
                                                   "SetWindowOrigin 80,16"}));
  // One device pixel covers two drawing units from the origin on.
  int x = 115, y = 10;
  f.dc.DeviceToLogical(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 36);
  EXPECT_EQ(p.SetMapping(kMapClip), 1);
  EXPECT_EQ(f.dc.Take(),
            (std::vector<std::string>{"Clip none", "SetMapMode 1", "SetWindowExt 1,1", "SetViewportExt 1,1",
                                      "SetViewportOrigin 0,0", "SetWindowOrigin 0,0"}));
}

TEST(PaneMapping, ZoomZeroOfThePageIsStoredBackAsOne) {
  test::PaintFixture f;
  f.page.Scale[2] = 0;
  f.page.Scale[1] = 0.5;
  EXPECT_EQ(TakePaneZoom(f.page, 2), 1.0);
  EXPECT_EQ(f.page.Scale[2], 1.0);
  EXPECT_EQ(TakePaneZoom(f.page, 1), 0.5);
}

TEST(PaneMapping, MetafileIsOneToOneAtThePageCorner) {
  test::PaintFixture f(kDeviceMetafile);
  f.page.extentRect = {-40, -16, 1960, 984};
  PanePainter p = f.Painter();
  EXPECT_EQ(p.zoom, 1.0);
  f.dc.Take();
  EXPECT_EQ(p.SetMapping(kMapSet | kMapClip), 1);
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"SetWindowExt 2000,1000", "SetWindowOrigin -40,-16"}));
}

TEST(PaneMapping, PrinterUsesPrintScalingAndTheWholeDevice) {
  test::PaintFixture f(kDeviceRasterPrinter);
  f.dc.caps[kCapHorzRes] = 4800;
  f.dc.caps[kCapVertRes] = 6600;
  PanePainter p = f.Painter();
  p.printScaling = 1;
  p.printWindowExt = 96;
  p.printViewportExt = 600;
  f.dc.Take();
  EXPECT_EQ(p.SetMapping(kMapSet | kMapClip), 0);
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"Clip 0,0-4800,6600", "SetMapMode 8", "SetWindowExt 96,96",
                                                   "SetViewportExt 600,600", "SetWindowOrigin 0,0"}));
  // Clipped to the box: its corner less the origin, scaled to the device.
  p.clipToBox = 1;
  f.view.options.box.rect = {0, 0, 400, 240};
  p.originX = 80;
  EXPECT_EQ(p.SetClip(kMapSet), 0);
  EXPECT_EQ(f.dc.Take().back(), "Clip 0,0-2000,1500");
  f.view.options.box.rect = {0, 0, 400, 0};
  EXPECT_EQ(p.SetClip(kMapSet), 1);  // empty: nothing selected
  EXPECT_TRUE(f.dc.Take().empty());
}

class PainterInit : public testing_support::CircuitTest {};

TEST_F(PainterInit, TakesThePageShownInThePane) {
  testing_support::DocPtr doc = NewCircuit();
  CCirThread& circuit = doc->circuit;
  CCirView model(&circuit);
  CircuitPage& page = circuit.GetSection(0)->pages[circuit.GetCurrentPageIndexOfView(0)];
  page.scrollX[0] = 160;
  page.scrollY[0] = 40;
  page.Scale[0] = 0;
  test::LayerView view;
  view.model = &model;
  view.geometry.client = {0, 0, 400, 300};
  view.geometry.canSplit = false;
  view.options.borderMode = kBorderOne;
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  PanePainter p;
  p.Init(&ctx, &view, 0);
  EXPECT_EQ(p.page, &page);
  EXPECT_EQ(p.sectionCount, circuit.GetSectionCount());
  EXPECT_EQ(p.originX, 160);
  EXPECT_EQ(p.zoom, 1.0);
  EXPECT_EQ(page.Scale[0], 1.0);  // stored back
  EXPECT_EQ(p.paneRect.right, 384);
  EXPECT_EQ(p.borderMode, kBorderOne);
  // The cull rectangle: the pane in drawing units from the origin, grown
  // by 2.
  EXPECT_EQ(view.cullRect.left, 158);
  EXPECT_EQ(view.cullRect.right, 160 + 384 + 2);
  // A metafile paints the page from (0, 0) at 1:1; a printer at the print
  // scale.
  CRecordingDC metafile(kDeviceMetafile);
  CDrawContext metaCtx(&metafile);
  p.Init(&metaCtx, &view, 0);
  EXPECT_EQ(p.originX, 0);
  view.options.printScale = 2.5;
  CRecordingDC printer(kDeviceRasterPrinter);
  CDrawContext printCtx(&printer);
  p.Init(&printCtx, &view, 0);
  EXPECT_EQ(p.zoom, 2.5);
}

TEST(TitleBlockPlacements, GrowthAndNegativeSize) {
  TitleBlockPlacementList list;
  EXPECT_FALSE(list.SetSize(-1));
  EXPECT_TRUE(list.SetSize(1));
  EXPECT_EQ(list.Capacity(), 4);  // an eighth of nothing, clamped to 4
  list[0].rect = {1, 2, 3, 4};
  EXPECT_TRUE(list.SetSize(40, 0));
  EXPECT_EQ(list.Capacity(), 40);  // the request beats capacity + 4
  EXPECT_EQ(list[39].rect.right, 0);
  list.SetSize(1);
  EXPECT_EQ(list.Serialize(), (std::vector<std::int32_t>{1, 1, 2, 3, 4}));
  list.RemoveAll();
  EXPECT_EQ(list.Size(), 0);
}

}  // namespace
}  // namespace orvx
