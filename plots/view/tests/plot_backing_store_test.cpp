#include "plots/view/plot_backing_store.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gui/painter_dc.h"
#include "platform/gui/tests/qt_test_app.h"
#include "plots/view/tests/plot_fixture.h"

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
  EXPECT_TRUE(store.Dirty());
  ASSERT_TRUE(store.Present(window, 0, 0));
  EXPECT_FALSE(store.Dirty());
  const QImage& image = *window.Image();
  EXPECT_EQ(image.pixel(150, 30), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(150, 70), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(150, 50), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace orvx
