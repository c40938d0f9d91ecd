// The performance-function picker over a transient or AC plot: the
// functions each analysis offers, a call opened, edited and returned as
// text, the parameter texts remembered per function, Cancel, a measurement
// result; and the help picture drawn on a recording device and on an image.
#include "desktop/windows/analysis/performance_function_sheet.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/performance_functions.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/measure_statement.h"
#include "desktop/gui/dialog_placement.h"
#include "desktop/gui/painter_dc.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/tests/qt_test_app.h"
#include "plots/performance/performance_call.h"
#include "plots/tests/ramp_analysis.h"
#include "desktop/windows/analysis/performance_picture.h"
#include "desktop/windows/tests/current_plot_test.h"

namespace orvx {
namespace {

// Exercises the performance-function picker and its help picture against a small hand-built plot.
// The sheet tests build a sheet from a call text, initialise it, change fields through its page
// and finish with OnOK or OnCancel where a result matters. What was chosen is then read from the
// shared CurrentPerformanceCall() and from the texts kept in the plot, so the fixture first makes
// that plot the current one. The picture tests need no sheet: they draw by function code on a
// recording device, whose calls become searchable strings, or on an image whose pixels are
// counted.
class PerformanceFunctionSheetTest : public CurrentPlotTest {
 protected:
  void SetUp() override {
    MakeCurrent(plot);
    plot.AddBranch(5, {});
  }
  static std::vector<std::string> Names(const QComboBox* combo) {
    std::vector<std::string> names;
    for (int i = 0; i < combo->count(); ++i) names.push_back(combo->itemText(i).toStdString());
    return names;
  }
  static bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // Calls the page's handler itself, so the switch does not depend on which combo signal the page
  // listens to. A name that is not listed gives index -1 from findText and leaves the combo
  // without a selection.
  static void Choose(CPerformancePage& page, const char* name) {
    page.Functions()->setCurrentIndex(page.Functions()->findText(name));
    page.OnFunctionChanged();
  }
  AnalysisPlot plot;
};

TEST_F(PerformanceFunctionSheetTest, EachAnalysisOffersOnlyTheFunctionsThatMeanSomethingThere) {
  {
    // The block destroys this sheet before the analysis kind changes below.
    CPerformanceFunctionSheet sheet(nullptr, &plot, "", false, true);
    sheet.Initialize();
    const auto names = Names(sheet.Page().Functions());
    EXPECT_FALSE(Has(names, "Phase_Margin"));
    EXPECT_FALSE(Has(names, "Gain_Margin"));
    EXPECT_TRUE(Has(names, "Period"));
    // Pins the full transient list, so offering one more or one fewer function there changes this
    // number.
    EXPECT_EQ(names.size(), 25u);
  }
  CurrentAnalysis().currentKind = kAnalysisAC;
  CPerformanceFunctionSheet sheet(nullptr, &plot, "Phase_Margin(V(OUT))", false, true);
  sheet.Initialize();
  const auto names = Names(sheet.Page().Functions());
  EXPECT_TRUE(Has(names, "Phase_Margin"));
  EXPECT_FALSE(Has(names, "Period"));
  EXPECT_FALSE(Has(names, "Frequency"));
  EXPECT_EQ(sheet.Page().Functions()->currentText().toStdString(), "Phase_Margin");
  // The margins take no condition and no parameters.
  EXPECT_TRUE(sheet.Page().Condition()->isHidden());
  EXPECT_TRUE(sheet.Page().Parameter(0)->isHidden());
}

TEST_F(PerformanceFunctionSheetTest, TheChosenCallComesBackAsTypedAndEachFunctionKeepsItsTexts) {
  // After the curve come the condition (1) and then the parameters: Parameter(0) is N = 2,
  // Parameter(1) the low level 0.5 and Parameter(2) the high level 4.5.
  CPerformanceFunctionSheet sheet(nullptr, &plot, "Rise_Time(V(OUT),1,2,0.5,4.5)", false, true);
  sheet.Initialize();
  CPerformancePage& page = sheet.Page();
  EXPECT_EQ(page.Functions()->currentText().toStdString(), "Rise_Time");
  EXPECT_EQ(page.Curves()->currentText().toStdString(), "V(OUT)");
  EXPECT_EQ(page.Parameter(2)->text().toStdString(), "4.5");
  EXPECT_EQ(page.Description()->text().toStdString(), "");  // written when the picture paints
  Choose(page, "Peak_X");
  EXPECT_FALSE(page.Parameter(0)->isHidden());
  EXPECT_TRUE(page.Parameter(1)->isHidden());
  page.Parameter(0)->setText("2");
  Choose(page, "Rise_Time");
  EXPECT_EQ(page.Parameter(0)->text().toStdString(), "2");  // Rise_Time's own N
  EXPECT_EQ(page.Parameter(1)->text().toStdString(), "0.5");
  EXPECT_EQ(page.Parameter(2)->text().toStdString(), "4.5");
  page.Parameter(2)->setText("4.5k");
  sheet.OnOK();
  // 1 is the result after OnOK; OnCancel leaves 2.
  EXPECT_EQ(sheet.Accepted(), 1);
  std::string text;
  PerformanceFunctionCall::FormatTexts(CurrentPerformanceCall(), text, &plot);
  EXPECT_EQ(text, "Rise_Time(V(OUT),1,2,0.5,4.5k)");
  // The call carries each parameter twice: the text stays as typed, "4.5k", while the value is the
  // parsed number, 4.5 x 1000.
  EXPECT_DOUBLE_EQ(CurrentPerformanceCall().value[2], 4500);
  // The plot keeps three texts per function, so parameter p of a function is at 3 * code + p; this
  // is Peak_X's first, typed before the switch back to Rise_Time.
  EXPECT_EQ(plot.performanceTexts[3 * kPerfPeakX], "2");
  // The default button: levels at 20 % and 80 % of the ramp's 0 .. 5 V.
  page.OnDefaultParameters();
  EXPECT_EQ(page.Parameter(1)->text().toStdString(), "1");
  EXPECT_EQ(page.Parameter(2)->text().toStdString(), "4");
}

TEST_F(PerformanceFunctionSheetTest, CancelKeepsTheTextsLeftByTheLastFocusChangeButReturnsNothing) {
  CPerformanceFunctionSheet sheet(nullptr, &plot, "X_Level(V(OUT),1,1,2.5)", false, true);
  sheet.Initialize();
  sheet.Page().Parameter(1)->setText("3");
  // Setting the text from code moves no focus, so the handler is called by hand. It is the step
  // that stores the "3" in the current call and in the plot, and Cancel does not take it back.
  sheet.Page().OnParameterKillFocus();
  sheet.OnCancel();
  EXPECT_EQ(sheet.Accepted(), 2);
  EXPECT_EQ(CurrentPerformanceCall().text[1], "3");
  EXPECT_EQ(plot.performanceTexts[3 * kPerfXLevel + 1], "3");
}

TEST_F(PerformanceFunctionSheetTest, AMeasurementResultHidesTheFunctionFieldsAndReturnsItsName) {
  // The statement is added before the sheet exists, so that the function list can include it. The
  // reference stays valid because the test adds no further statement to the vector.
  MeasureStatement& m = plot.measures.statements.emplace_back();
  m.name = "TRISE";
  CPerformanceFunctionSheet sheet(nullptr, &plot, "", false, true);
  sheet.Initialize();
  CPerformancePage& page = sheet.Page();
  Choose(page, "TRISE");
  EXPECT_TRUE(page.Curves()->isHidden());
  EXPECT_TRUE(page.Condition()->isHidden());
  EXPECT_TRUE(page.Picture()->isHidden());
  sheet.OnOK();
  std::string text;
  PerformanceFunctionCall::FormatTexts(CurrentPerformanceCall(), text, &plot);
  EXPECT_EQ(text, m.DisplayName());
}

TEST_F(PerformanceFunctionSheetTest, ParametersOnlyHidesBothCombos) {
  // The two flags are the reverse of the other tests'. The parameter fields stay visible, so the
  // numbers of a given call can be edited while its function and curve stay out of reach.
  CPerformanceFunctionSheet sheet(nullptr, &plot, "Peak_Y(V(OUT),1,2)", true, false);
  sheet.Initialize();
  EXPECT_TRUE(sheet.Page().Functions()->isHidden());
  EXPECT_TRUE(sheet.Page().Curves()->isHidden());
  EXPECT_FALSE(sheet.Page().Parameter(0)->isHidden());
}

TEST_F(PerformanceFunctionSheetTest, ASecondSheetOpensWhereTheFirstWasClosed) {
  // The record outlives the sheet, so it is reset to {-1, -1} before the sheet opens and again at
  // the end; otherwise the position would carry over into later tests.
  PointI* store = DialogPositionRecord("GotoPerf");
  ASSERT_NE(store, nullptr);
  *store = {-1, -1};
  {
    CPerformanceFunctionSheet sheet(nullptr, &plot, "", false, true);
    sheet.Initialize();
    sheet.move(40, 50);
    sheet.OnOK();
  }
  EXPECT_EQ(store->x, 40);
  EXPECT_EQ(store->y, 50);
  *store = {-1, -1};
}

// ---------------------------------------------------------------- pictures

// The recording device, with the polylines and polygons it is asked for.
class ShapeDC : public CRecordingDC {
 public:
  void Polyline(const PointI* points, int count) override { Log("Polyline", points, count); }
  void Polygon(const PointI* points, int count) override { Log("Polygon", points, count); }

 private:
  // Writes one string per call, such as "Polyline (0,1)(2,3)". The helpers below rely on this
  // form: the call's name stands at the very start, and each point contributes exactly one opening
  // bracket.
  void Log(const char* what, const PointI* points, int count) {
    std::string line = what;
    line += ' ';
    for (int i = 0; i < count; ++i)
      line += "(" + std::to_string(points[i].x) + "," + std::to_string(points[i].y) + ")";
    calls.push_back(line);
  }
};

// Also checks that drawing returns the function's description. The 300 x 160 rectangle is the one
// the margin test computes its expected points from.
std::vector<std::string> Drawn(int code) {
  ShapeDC dc;
  EXPECT_EQ(DrawPerformancePicture(dc, {0, 0, 300, 160}, code), PerformanceFunctionDescription(code));
  return dc.Take();
}
bool Contains(const std::vector<std::string>& calls, const std::string& piece) {
  return std::any_of(calls.begin(), calls.end(),
                     [&](const std::string& c) { return c.find(piece) != std::string::npos; });
}
// Counts the points of the first polyline only, by its opening brackets; 0 means that none was
// drawn.
std::size_t PolylinePoints(const std::vector<std::string>& calls) {
  for (const std::string& c : calls)
    if (c.rfind("Polyline", 0) == 0) return static_cast<std::size_t>(std::count(c.begin(), c.end(), '('));
  return 0;
}

TEST(PerformancePicture, LabelsViewsAndDescriptionsFollowTheFunction) {
  EXPECT_STREQ(PerformanceFunctionDescription(kPerfRiseTime), "Finds DX from Y=LOW to Y=HIGH");
  EXPECT_STREQ(PerformanceFunctionDescription(1000), "");
  const auto rise = Drawn(kPerfRiseTime);
  EXPECT_TRUE(Contains(rise, "Low"));
  EXPECT_TRUE(Contains(rise, "DX"));
  EXPECT_EQ(PolylinePoints(rise), 26u);                 // the first half of 53 points
  EXPECT_EQ(PolylinePoints(Drawn(kPerfPeriod)), 106u);  // two periods
  const auto rms = Drawn(kPerfRms);
  EXPECT_TRUE(Contains(rms, "RMS=SQRT("));  // the split text's first piece
  EXPECT_TRUE(Contains(rms, " Area "));
  EXPECT_TRUE(Contains(rms, "Polygon"));
  const auto gain = Drawn(kPerfGainMargin);
  EXPECT_TRUE(Contains(gain, "Gain Margin ="));
  EXPECT_EQ(std::count_if(gain.begin(), gain.end(),
                          [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }),
            2);  // gain and phase
  // A measurement result draws the whole sample without labels.
  const auto none = Drawn(1000);
  EXPECT_EQ(PolylinePoints(none), 53u);
  EXPECT_FALSE(Contains(none, "TextOut"));
}

TEST(PerformancePicture, ExchangedAxesWidenTheLeftMargin) {
  // The pulse's first point: X = 0 s at the left edge of the plot area,
  // Y = 0 V at (6.734 - 0) / (6.734 + 1.716) of its height. The recording
  // device's line height is 15.
  const auto first = [](const std::vector<std::string>& calls) {
    // Cuts the first "(x,y)" out of the first polyline, both brackets included; without a polyline
    // the result is empty.
    for (const std::string& c : calls)
      if (c.rfind("Polyline", 0) == 0) return c.substr(c.find('('), c.find(')') - c.find('(') + 1);
    return std::string();
  };
  const int h = 15;
  const int top = h, bottom = 160 - 2 * h;
  // With top 15 and bottom 130 this is 15 + 0.797 x 115 = 106.6, rounded to 107, so the first
  // point is (15,107).
  const int y0 = static_cast<int>(std::lround(top + 6.734 / (6.734 + 1.716) * (bottom - top)));
  EXPECT_EQ(first(Drawn(kPerfHighX)), "(" + std::to_string(h) + "," + std::to_string(y0) + ")");
  // Exchanged: X is the pulse's 0 V, Y its 0 s at the bottom.
  const int left = h + 4 * h;
  // The left margin is now five line heights, 75, so X is 75 + 0.203 x 222 = 120.1, rounded to
  // 120, and the point is (120,130).
  const int x0 = static_cast<int>(std::lround(left + 1.716 / (6.734 + 1.716) * (297 - left)));
  EXPECT_EQ(first(Drawn(kPerfXRange)), "(" + std::to_string(x0) + "," + std::to_string(bottom) + ")");
}

TEST(PerformancePicture, SampleWaveformReturnsPointsTwentyThirtySixAndSixteen) {
  CRecordingDC dc;
  PointI a, b, c;
  DrawSampleWaveform(dc, &a, &b, &c, {0, 0, 1000, 845}, {});
  // X: index 20 is 400 ns of 1000 ns; Y: (6.734 - y) / 8.45 of 845.
  EXPECT_EQ(a.x, 400);
  EXPECT_EQ(a.y, static_cast<int>(std::lround((6.734 - 5.193) * 100)));
  EXPECT_EQ(b.x, 680);  // index 36: 20 ns x (36 - 2)
  // Index 16 is 16 x 20 ns = 320 ns, the same plain count that puts index 20 at 400; of the three
  // points only index 36 has two steps taken off.
  EXPECT_EQ(c.x, 320);
  SampleCurveStyle markers;
  markers.mode = 2;
  markers.markerShape = 2;
  // Null for all three points: a caller that wants only the drawing passes no place for them.
  DrawSampleWaveform(dc, nullptr, nullptr, nullptr, {0, 0, 100, 100}, markers);
}

// Needs the Qt application, since painting text on an image uses Qt's fonts; the recording tests
// above do without it.
class PerformancePictureImage : public QtAppTest {};

TEST_F(PerformancePictureImage, EveryFunctionDrawsOnAnImage) {
  QImage image(260, 150, QImage::Format_RGB32);
  for (int code = 0; code < kPerformanceFunctionCount; ++code) {
    // Without a fresh white ground, red left by the previous function would be counted for this
    // one.
    image.fill(Qt::white);
    QPainter painter(&image);
    CPainterDC dc(&painter);
    DrawPerformancePicture(dc, {0, 0, 259, 149}, code);
    // Painting is finished before the pixels are read; dc still refers to the painter but is not
    // used again.
    painter.end();
    int red = 0;
    // Only pure red counts, not pixels blended with the ground at a line's edge. The comparison
    // includes alpha, which is opaque both in an RGB32 pixel and in qRgb.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == qRgb(255, 0, 0)) ++red;
    EXPECT_GT(red, 10) << PerformanceFunctionAt(code)->name;  // every picture marks something in red
  }
}

}  // namespace
}  // namespace orvx
