// The filter designer's windows offscreen: the tolerance sketch and the
// Bode, step and impulse plots through the recording context, the button row's width rule,
// and the Specifications page as a user sees it.
// The documents come before any Qt header.
// clang-format off
#include "engine/context/plot_graphic_object.h"
#include "engine/context/documents.h"
#include "desktop/plot_view/plot_view_window.h"
#include "desktop/windows/tools/filter_designer.h"
// clang-format on

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <algorithm>

#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/golden_image.h"
#include "desktop/gui/tests/qt_test_app.h"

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
  // Gain and phase as the curves of the window's plot document, drawn by
  // its plot view; the phase starts at point 1 (no predecessor at 0).
  CFltDoc& doc = sheet.bodePlot->Document();
  ASSERT_EQ(doc.recordCount, 2);
  EXPECT_EQ(doc.CurveLabel(0), "Gain (dB)");
  EXPECT_EQ(doc.CurveLabel(1), "Phase (deg)");
  EXPECT_EQ(doc.plotRecords[0].firstPoint[0], 0);
  EXPECT_EQ(doc.plotRecords[1].firstPoint[0], 1);
  EXPECT_EQ(doc.plotRecords[1].lastPoint[0], sheet.options.dataPoints - 1);
  EXPECT_EQ(doc.plotRecords[0].expressionText[0], "F");
  EXPECT_EQ(doc.plotRecords[0].axisLinear[0], 0);  // a logarithmic frequency
  // Point p of both curves is frequency p of the ideal response, read from
  // the document's own buffers (column 0 the frequency, 1 the gain, 2 the
  // phase): nothing goes into the point store.
  const IdealResponse& r = doc.Response();
  EXPECT_EQ(doc.plotRecords[0].yColumn, 1);
  EXPECT_EQ(doc.plotRecords[1].xColumn, 0);
  EXPECT_EQ(doc.plotRecords[1].yColumn, 2);
  for (int p : {1, 250, sheet.options.dataPoints - 1}) {
    EXPECT_DOUBLE_EQ(*doc.GetPointValue(nullptr, doc.plotRecords[1].xColumn, p), r.frequency[p]) << p;
    EXPECT_DOUBLE_EQ(*doc.GetPointValue(nullptr, doc.plotRecords[1].yColumn, p), r.phase[p]) << p;
    EXPECT_DOUBLE_EQ(*doc.GetPointValue(nullptr, 3, p), r.delay[p]) << p;
  }
  EXPECT_EQ(*doc.pointStore.ReadPoint(2, 250), 0.0) << "the point store holds no phase";
  EXPECT_EQ(*doc.GetPointValue(nullptr, 1, sheet.options.dataPoints), 0.0) << "past the buffers";
  EXPECT_EQ(doc.SetPointValue(nullptr, 4, 0, &r.gain[0]), nullptr);
  const double gainAt3 = r.gain[3], changed = -12.5;
  ASSERT_NE(doc.SetPointValue(nullptr, 1, 3, &changed), nullptr);
  EXPECT_EQ(r.gain[3], changed) << "a write goes to the gain buffer";
  ASSERT_NE(doc.SetPointValue(nullptr, 1, 3, &gainAt3), nullptr);
  // The generated title is the design's description, its first line.
  const std::string description = sheet.BuildDescription();
  ASSERT_NE(description.find("\r\n"), std::string::npos);
  EXPECT_EQ(doc.GetTitleText(1, 0, 0).value_or(""), description.substr(0, description.find('\r')));
  // The low-pass requirements: nine points, one polygon behind the curves.
  ASSERT_EQ(sheet.bodePlot->Document().Mask().size(), 9u);
  ASSERT_NE(doc.graphicObjects.head, nullptr);
  const auto* mask = static_cast<const PlotGraphicObject*>(doc.graphicObjects.head);
  EXPECT_EQ(mask->objectKind, kObjPolygon);
  EXPECT_EQ(mask->pointCount, 9);
  EXPECT_EQ(mask->behindCurves, 1);
  ASSERT_TRUE(sheet.bodePlot->View());
  sheet.bodePlot->View()->resize(600, 400);
  const QImage shown = sheet.bodePlot->View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::uint32_t bgr = doc.plotRecords[0].style.lineColor;
  const QRgb gain = qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  int gainPixels = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) == (gain & 0xFFFFFF)) ++gainPixels;
  EXPECT_GT(gainPixels, 100);
  EXPECT_TRUE(MatchesGolden(shown, "filter_bode_plot.png"));
  // Auto Scale off: a redesign keeps the range the plot showed.
  const double low = doc.YLow(1), high = doc.YHigh(1);
  sheet.options.autoScale = 0;
  sheet.spec.lowPass.passEdge = 500;
  sheet.specPage->ShowSpecification();
  sheet.setArrays = 1;  // as a changed field sets it: the plots follow
  sheet.specPage->Redesign(true);
  EXPECT_EQ(sheet.order, 2);  // the new design (from 4): the plot was drawn again
  EXPECT_EQ(doc.YLow(1), low);
  EXPECT_EQ(doc.YHigh(1), high);
  EXPECT_EQ(doc.plotRecords[0].rangeLow[1], low);  // the curve is drawn with it
  sheet.options.autoScale = 1;
  sheet.options.plotPhase = 0;
  sheet.bodePlot->PreparePlotData();
  EXPECT_NE(doc.YLow(1), low);  // the gain alone
  EXPECT_EQ(doc.recordCount, 1);
  sheet.ClosePlotDialogs();
}

// The implementation and options pages as a user first sees them.
TEST_F(FilterDesignerWindowTest, ImplementationAndOptionsPages) {
  GoldenStyleScope style;
  CFilterSheet sheet(true, nullptr);
  sheet.options.viewCircuit = 0;
  sheet.show();
  ASSERT_TRUE(sheet.specPage->Initialised());
  sheet.SetActivePage(1);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(sheet.circuitPage->grab().toImage(), "filter_implementation_page.png"));
  sheet.SetActivePage(2);
  QApplication::processEvents();
  EXPECT_TRUE(MatchesGolden(sheet.optionsPage->grab().toImage(), "filter_options_page.png"));
}

// A stage can never be Mixed (code 8): the page offers the eight codes 0
// to 7 and moves a stage holding any other code to the first available one
// when the page is entered, so the Mixed cells are never drawn.
TEST_F(FilterDesignerWindowTest, AMixedStageBecomesTheFirstAvailableTopology) {
  CFilterSheet sheet(true, nullptr);
  sheet.options.viewCircuit = 0;
  sheet.show();
  ASSERT_TRUE(sheet.specPage->Initialised());
  const int type = std::clamp(sheet.spec.filterType, 0, 4), response = std::clamp(sheet.spec.response, 0, 4);
  sheet.spec.topology[type][response][0] = 8;
  sheet.SetActivePage(1);
  QApplication::processEvents();
  bool available[8];
  auto* page = dynamic_cast<CActiveCircuitPage*>(sheet.circuitPage);
  ASSERT_NE(page, nullptr);
  const int first = page->GetAvailableTopologies(available);
  EXPECT_EQ(sheet.GetStageTopology(1), first);
  EXPECT_NE(sheet.GetStageTopology(1), 8);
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
