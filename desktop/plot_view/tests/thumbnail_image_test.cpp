// What a user sees of the thumbnail window: the main plot's curve in small
// with the frame of the part the main view shows, compared with the
// reviewed image (regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R ThumbnailImage).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <cmath>

#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/plot_coordinates.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

class ThumbnailImage : public QtAppTest {
 protected:
  void TearDown() override {
    ThumbnailWindow::Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(ThumbnailImage, ADampedSineWithTheMainViewsFrame) {
  testing::PointDoc doc;
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
  doc.recordTotal = doc.recordCount = 1;
  std::vector<double> t, v;
  for (int k = 0; k <= 200; ++k) {
    t.push_back(k * 0.05);
    v.push_back(std::exp(-0.2 * t.back()) * std::sin(2 * t.back()));
  }
  doc.columns = {t, v};
  doc.plotStyle.backgroundColour = 0xFFFFFF;
  doc.plotStyle.frameColour = 0x0000FF;
  PlotWaveform& c = doc.plotRecords[0];
  c.plotNumber = c.compactPlot = 1;
  c.curveFlags = 0x4;
  c.style.lineColor = 0xFF0000;
  c.xColumn = 0, c.yColumn = 1;
  c.firstPoint = {0};
  c.lastPoint = {200};
  c.extents = {10, 0, 1, -1};
  // The main view shows 2 .. 6 by -0.5 .. 0.5 of it.
  c.rangeLow[0] = 2, c.rangeHigh[0] = 6;
  c.rangeLow[1] = -0.5, c.rangeHigh[1] = 0.5;
  c.scale[0][0] = 1;
  ComputeAxisMapping(c, 0, 0, 400, 500);
  ComputeAxisMapping(c, 0, 1, 200, 50);

  ThumbnailWindow* thumb = ThumbnailWindow::Toggle(&doc, QRect(0, 0, 1000, 700));
  ASSERT_NE(thumb, nullptr);
  thumb->setGeometry(0, 0, 240, 160);
  EXPECT_TRUE(MatchesGolden(thumb->grab().toImage(), "thumbnail.png"));
}

}  // namespace
}  // namespace orvx
