// What a user sees of a page: a rectangular plot above a Smith chart,
// drawn on an image in the fixed test font and compared with the reviewed
// image (regenerate: ORVX_UPDATE_GOLDEN=1 ctest --test-dir build -R PlotPageImage).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "desktop/gui/painter_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/plot2d/chart_geometry.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/view_layout_host.h"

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
  f.view.font = f.view.label.font = font;
  image.SelectFont(font);
  f.view.lineHeight = ctx.GetLineHeight();
  f.view.widestChar = ctx.GetTextWidth("W");
  f.view.layoutView.page = {0, 0, 480, 360};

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
  // The page layout places both plots; a Smith plot shares no X scale.
  PlotWaveform& wave = f.doc.plotRecords[0];
  wave.plotNumber = 1;
  wave.expressionText[0] = "T";
  wave.expressionText[1] = "V(OUT)";
  wave.rangeLow[0] = 0, wave.rangeHigh[0] = 10, wave.gridStep[0] = 1;
  wave.rangeLow[1] = -1, wave.rangeHigh[1] = 1, wave.gridStep[1] = 0.5;
  wave.curveFlags = 0x4;
  wave.style.lineColor = 0x0000FF;
  wave.xColumn = 0, wave.yColumn = 1;
  wave.firstPoint = {0};
  wave.lastPoint = {200};
  PlotWaveform& smith = f.doc.plotRecords[1];
  smith.plotNumber = 2;
  smith.expressionText[0] = "F";
  smith.expressionText[1] = "S11";
  smith.rangeLow[0] = smith.rangeLow[1] = -1;
  smith.rangeHigh[0] = smith.rangeHigh[1] = 1;
  smith.curveFlags = 0x4;
  smith.plotKind = kPlotSmith;
  smith.smithValue = 50;
  smith.style.lineColor = 0x008000;
  smith.xColumn = 2, smith.yColumn = 3;
  smith.firstPoint = {0};
  smith.lastPoint = {200};
  for (PlotWaveform& c : f.doc.InUseRecords())
    for (int a = 0; a < 2; ++a) {
      std::snprintf(c.numberFormats[0][a].text, sizeof c.numberFormats[0][a].text, "3");
      c.numberFormats[0][a].Parse();
    }
  f.doc.SetupScales();
  f.doc.displayOptions.zeroLine = 1;
  ViewLayoutHost host(f.view, ctx);
  host.runLabel = "Damped sine and its reflection, Temperature = 27";
  f.view.layoutHost = &host;
  // A first layout that changed its run-label lines asks for another paint.
  if (f.view.DrawPlots(ctx, -1) == 1) {
    ASSERT_EQ(f.view.DrawPlots(ctx, -1), 0);
  }
  EXPECT_TRUE(MatchesGolden(*image.Image(), "two_plot_page.png"));
}

}  // namespace
}  // namespace orvx
