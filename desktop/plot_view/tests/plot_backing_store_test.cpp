#include "desktop/plot_view/plot_backing_store.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

class PlotBackingStoreTest : public QtAppTest {};

// Two run threads draw their curves' segments into the view's image while
// the UI thread keeps presenting it: every segment lands, none tears a
// paint (each is drawn under the plot lock the presenting also takes).
TEST_F(PlotBackingStoreTest, RunThreadsDrawWhileTheUiThreadPresents) {
  PlotFixture f(2);
  f.Place(0, 1, 0, {0, 0, 200, 100}, 0, 10, 1, -5, 5, 1).style.lineColor = 0x0000FF;
  f.Place(1, 1, 1, {0, 0, 200, 100}, 0, 10, 1, -5, 5, 1).style.lineColor = 0xFF0000;
  PlotBackingStore store;
  store.Resize(200, 100, 0xFFFFFF);
  auto run = [&](int curve, int row) {
    for (int k = 1; k < 200; ++k) {
      store.Draw([&](CDrawContext& ctx) {
        CurveSegment s;
        s.curve = curve;
        s.counter = k;
        s.x0 = k - 1, s.y0 = row, s.x1 = k, s.y1 = row;
        f.view.BeginCurveSegment(ctx, s);
        f.view.DrawCurveSegment(ctx, s, false);
        f.view.EndCurveSegment(ctx, s);
      });
    }
  };
  std::thread first(run, 0, 30), second(run, 1, 70);
  CImageDC window(200, 100);
  for (int k = 0; k < 50; ++k) store.Present(window, 0, 0);
  first.join();
  second.join();
  ASSERT_TRUE(store.Present(window, 0, 0));
  EXPECT_FALSE(store.Dirty());
  store.Draw([](CDrawContext&) {});
  EXPECT_TRUE(store.Dirty());
  const QImage& image = *window.Image();
  EXPECT_EQ(image.pixel(150, 30), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(150, 70), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(150, 50), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace orvx

#include "desktop/plot_view/live_segments.h"

namespace orvx {
namespace {

// A run segment reaches every panel view showing the curve's page and no
// other; each panel then starts its next segment where this one ended.
TEST_F(PlotBackingStoreTest, NewSegmentGoesToTheViewsOfItsPage) {
  testing::PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 100, 100}, 0, 10, 1, -5, 5, 1);
  c.curveFlags = 0x4;
  c.style.lineColor = 0x0000FF;
  for (int p = 1; p < 3; ++p)
    for (int k = 0; k < 4; ++k) c.panelRects[p][k] = c.panelRects[0][k];
  CAPView second(&f.doc), otherPage(&f.doc);
  second.panel = 1;
  otherPage.panel = 2;
  otherPage.page = 1;
  PlotBackingStore stores[3];
  for (PlotBackingStore& s : stores) s.Resize(100, 100, 0xFFFFFF);
  const LiveView views[] = {{&f.view, &stores[0]}, {&second, &stores[1]}, {&otherPage, &stores[2]}};
  SegmentPixels pixels;
  for (int p = 0; p < 3; ++p) {
    pixels.previous[p][0] = 10, pixels.previous[p][1] = 50;
    pixels.current[p][0] = 90, pixels.current[p][1] = 50;
  }
  DrawNewSegmentInViews(f.doc, views, 5, 0, 0, false, pixels);
  for (int k = 0; k < 3; ++k) {
    CImageDC window(100, 100);
    stores[k].Present(window, 0, 0);
    EXPECT_EQ(window.Image()->pixel(50, 50), k < 2 ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << k;
  }
  EXPECT_EQ(pixels.previous[2][0], 90);
}

// A held document, or live plotting turned off, draws nothing; the panels
// still move on to the new point.
TEST_F(PlotBackingStoreTest, HeldOrNotLiveDrawsNoSegment) {
  testing::PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {0, 0, 100, 100}, 0, 10, 1, -5, 5, 1);
  c.curveFlags = 0x4;
  PlotBackingStore store;
  const LiveView views[] = {{&f.view, &store}};
  for (int k = 0; k < 2; ++k) {
    store.Resize(100, 100, 0xFFFFFF);
    CImageDC window(100, 100);
    store.Present(window, 0, 0);
    f.doc.holdFlag.store(k == 0 ? 1 : 0);
    SetLivePlottingTest(k == 0 ? LivePlottingTest{} : LivePlottingTest{[] { return false; }});
    SegmentPixels pixels;
    pixels.previous[0][0] = 10, pixels.previous[0][1] = 50;
    pixels.current[0][0] = 90, pixels.current[0][1] = 50;
    DrawNewSegmentInViews(f.doc, views, 5, 0, 0, false, pixels);
    EXPECT_FALSE(store.Dirty()) << k;
    EXPECT_EQ(pixels.previous[0][0], 90);
  }
  SetLivePlottingTest(nullptr);
}

}  // namespace
}  // namespace orvx
