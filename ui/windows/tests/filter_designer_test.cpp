// The filter designer's windows offscreen: the tolerance sketch and the
// Bode, step and impulse plots through the recording context, the button row's width rule,
// and the Specifications page as a user sees it.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/documents.h"
#include "ui/windows/filter_designer.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>

#include "platform/gui/recording_dc.h"
#include "platform/gui/tests/golden_image.h"
#include "platform/gui/tests/qt_test_app.h"

namespace orvx {
namespace {

class FilterDesignerWindowTest : public QtAppTest {};

bool Has(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST_F(FilterDesignerWindowTest, TemplateSketchPolygons) {
  CRecordingDC dc;
  DrawFilterTemplate(dc, kLowPass, false, 100, 80, 0xC0C0C0);
  // Frame (4,4)-(96,60) less its border: L 5, T 5, R 95, B 59.
  EXPECT_TRUE(Has(dc.calls, "Polygon 5,11 65,11 65,45 94,45 94,58 35,58 35,25 5,25")) << dc.calls.size();
  EXPECT_TRUE(Has(dc.calls, "TextOut") && Has(dc.calls, "SelectBrush"));
  dc.Take();
  DrawFilterTemplate(dc, kHighPass, false, 100, 80, 0xC0C0C0);
  EXPECT_TRUE(Has(dc.calls, "Polygon 5,45 35,45 35,11 94,11 94,25 65,25 65,58 5,58"));
  // Designs by order and delay designs show no template.
  dc.Take();
  DrawFilterTemplate(dc, kDelay, true, 100, 80, 0xF0F0F0);
  EXPECT_EQ(dc.calls, std::vector<std::string>{"FillRect 0,0-100,80 F0F0F0"});
}

TEST_F(FilterDesignerWindowTest, ButtonRowWidth) {
  // Seven buttons over the row with six gaps: (W - 2m - 6g + 6) / 7.
  EXPECT_EQ(FilterSheetButtonWidth(700, 9, 6), (700 - 18 - 36 + 6) / 7);
}

TEST_F(FilterDesignerWindowTest, SpecificationPageAndBodePlot) {
  GoldenStyleScope style;
  CFilterSheet sheet(true, nullptr);
  sheet.options.viewCircuit = 0;  // no preview circuit: no cell library needed
  sheet.show();
  ASSERT_TRUE(sheet.specPage->Initialised());
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Active Filter Designer");
  EXPECT_EQ(sheet.specPage->OrderText(kButterworth)->text().toStdString(), "4");
  EXPECT_EQ(sheet.specPage->OrderText(kBessel)->text().toStdString(), "2");
  EXPECT_EQ(sheet.specPage->stages->RowCount(), 2);
  EXPECT_TRUE(MatchesGolden(sheet.specPage->grab().toImage(), "filter_design_page.png"));

  sheet.options.plotPhase = 1;
  sheet.OpenBodePlot();
  ASSERT_TRUE(sheet.bodePlot);
  CFltBodePlotDlg* first = sheet.bodePlot;
  sheet.OpenBodePlot();  // the second press brings the same window up
  EXPECT_EQ(sheet.bodePlot, first);
  const auto& curves = sheet.bodePlot->Curves();
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].yLabel, "Gain (dB)");
  EXPECT_EQ(curves[1].yLabel, "Phase (deg)");
  EXPECT_EQ(curves[1].firstPoint, 1);  // the phase has no predecessor at point 0
  CRecordingDC dc;
  sheet.bodePlot->Paint(dc, 600, 400);
  EXPECT_TRUE(Has(dc.calls, "TextOut") && Has(dc.calls, "Polyline"));
  int labels = 0;
  for (const std::string& c : dc.calls)
    if (c.find(" Gain (dB)") != std::string::npos || c.find(" Phase (deg)") != std::string::npos) ++labels;
  EXPECT_EQ(labels, 2);
  // The low-pass requirements: nine points, drawn closed.
  ASSERT_EQ(sheet.bodePlot->Mask().size(), 9u);
  const auto closed = std::count_if(dc.calls.begin(), dc.calls.end(), [](const std::string& c) {
    return c.rfind("Polyline", 0) == 0 && std::count(c.begin(), c.end(), ' ') == 10;
  });
  EXPECT_GE(closed, 1);
  // Auto Scale off: a redesign keeps the range the plot showed.
  const double low = sheet.bodePlot->YLow(1), high = sheet.bodePlot->YHigh(1);
  sheet.options.autoScale = 0;
  sheet.spec.lowPass.passEdge = 500;
  sheet.specPage->ShowSpecification();
  sheet.setArrays = 1;  // as a changed field sets it: the plots follow
  sheet.specPage->Redesign(true);
  EXPECT_EQ(sheet.order, 2);  // the new design (from 4): the plot was drawn again
  EXPECT_EQ(sheet.bodePlot->YLow(1), low);
  EXPECT_EQ(sheet.bodePlot->YHigh(1), high);
  sheet.options.autoScale = 1;
  sheet.options.plotPhase = 0;
  sheet.bodePlot->PreparePlotData();
  EXPECT_NE(sheet.bodePlot->YLow(1), low);  // the gain alone
  sheet.ClosePlotDialogs();
}

// The step and impulse windows run the generated circuit: here there is no
// cell library to draw it from and no simulator behind the run, so they
// open empty, each with a circuit of its own. (The runs themselves: the
// user-path test.)
TEST_F(FilterDesignerWindowTest, StepAndImpulseWindowsOpenOnTheirOwnCircuits) {
  CFilterSheet sheet(true, nullptr);
  sheet.options.viewCircuit = 0;
  sheet.show();
  ASSERT_TRUE(sheet.specPage->Initialised());
  struct Case {
    int kind;
    const char* caption;
  } cases[] = {{2, "Step Response Plot"}, {1, "Impulse Response Plot"}};
  for (const Case& c : cases) {
    sheet.OpenTransientPlot(c.kind);
    CFltTransientPlotDlg* plot = c.kind == 1 ? sheet.impulsePlot : sheet.stepPlot;
    ASSERT_TRUE(plot) << c.caption;
    sheet.OpenTransientPlot(c.kind);  // the second press brings the same window up
    EXPECT_EQ(c.kind == 1 ? sheet.impulsePlot : sheet.stepPlot, plot);
    EXPECT_EQ(plot->windowTitle().toStdString(), c.caption);
    EXPECT_NE(plot->RunResult(), 0);
    EXPECT_EQ(plot->View(), nullptr);
    EXPECT_TRUE(plot->Circuit());
  }
  EXPECT_TRUE(sheet.PlotsOpen());
  EXPECT_NE(sheet.stepPlot->Circuit(), sheet.impulsePlot->Circuit());
  EXPECT_EQ(sheet.dialogCircuit, nullptr);  // only while a window prepares its plot
  sheet.ClosePlotDialogs();
  QApplication::processEvents();
  EXPECT_FALSE(sheet.PlotsOpen());
}

}  // namespace
}  // namespace orvx
