// What a user sees of a page: a rectangular plot above a Smith chart,
// drawn on an image in the fixed test font and compared with the reviewed
// image (regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R PlotPageImage).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "platform/gui/painter_dc.h"
#include "platform/gui/tests/golden_image.h"
#include "platform/gui/tests/qt_test_app.h"
#include "plots/plot2d/chart_geometry.h"
#include "plots/view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

class PlotPageImage : public QtAppTest {};

TEST_F(PlotPageImage, TwoPlotsWithASmithChart) {
  ASSERT_FALSE(GoldenFontFamily().isEmpty()) << "the test font is missing: install fonts-dejavu-core";
  PlotFixture f(2);
  CImageDC image(480, 360);
  image.Painter()->setRenderHint(QPainter::Antialiasing, false);
  image.Painter()->setRenderHint(QPainter::TextAntialiasing, false);
  CDrawContext ctx(&image);
  LogFont font;
  std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", GoldenFontFamily().toLatin1().constData());
  font.lfHeight = -11;
  f.view.font = f.view.labelFont = font;
  image.SelectFont(font);
  f.view.lineHeight = ctx.GetLineHeight();
  f.view.widestChar = ctx.GetTextWidth("W");
  f.view.layoutView.page = {0, 0, 480, 360};
  ctx.FillColor({0, 0, 480, 360}, 0xFFFFFF);

  // A damped sine in plot 1, a spiral of reflection coefficients in plot 2.
  std::vector<double> t, v, re, im;
  for (int k = 0; k <= 200; ++k) {
    t.push_back(k * 0.05);
    v.push_back(std::exp(-0.2 * t.back()) * std::sin(2 * t.back()));
    const std::complex<double> g = std::polar(0.9 - 0.004 * k, -0.06 * k);
    re.push_back(g.real());
    im.push_back(g.imag());
  }
  f.doc.columns = {t, v, re, im};
  PlotWaveform& wave = f.Place(0, 1, 0, {50, 15, 460, 160}, 0, 10, 1, -1, 1, 0.5);
  wave.style.lineColor = 0x0000FF;
  wave.xColumn = 0, wave.yColumn = 1;
  wave.firstPoint = {0};
  wave.lastPoint = {200};
  wave.label[1] = "V(OUT)";
  wave.layout[0].labelX = 52, wave.layout[0].labelY = 178;
  wave.layout[0].labelWidth[1] = 50;
  PlotWaveform& smith = f.Place(1, 2, 0, {140, 195, 340, 355}, -1, 1, 0, -1, 1, 0);
  smith.plotKind = kPlotSmith;
  smith.smithValue = 50;
  SetChartGeometry(smith, 0);
  smith.style.lineColor = 0x008000;
  smith.xColumn = 2, smith.yColumn = 3;
  smith.firstPoint = {0};
  smith.lastPoint = {200};
  f.doc.scaleColumnWidth = 36;
  f.doc.displayOptions.zeroLine = 1;

  f.view.DrawFramesAndScales(ctx, -1);
  f.view.DrawStoredCurves(ctx, -1);
  EXPECT_TRUE(MatchesGolden(*image.Image(), "two_plot_page.png"));
}

}  // namespace
}  // namespace orvx
