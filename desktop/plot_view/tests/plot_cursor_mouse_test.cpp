// The plot window's cursors offscreen, on charts and over run branches: on
// a polar chart a press puts the cursor on the stored point nearest the
// mouse; the status bar's values of a polar and a Smith chart are the
// chart form and the pair under the mouse; linked cursors (ALIGN_CURSORSZ)
// both go to the next branch on Up, and once unlinked only the moved one
// does, the aligned-cursors switch (ALIGN_CURSORS) staying as it was; a
// stability plot's margins show the branch the cursor goes to; a picked
// curve takes the cursors with it.
// The documents come before any Qt header (whose "slots" macro they would
// meet).
// clang-format off
#include "core/commands/command_ids.h"
#include "engine/context/documents.h"
#include "desktop/plot_view/plot_view_window.h"
// clang-format on

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "desktop/gui/tests/qt_test_app.h"
#include "desktop/gui/view_gestures.h"
#include "plots/plot2d/cursor_model.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PointDoc;

class PlotCursorMouseTest : public QtAppTest {
 protected:
  // One curve of `points` stored points in branches of `perBranch`.
  void MakeCurve(std::vector<double> x, std::vector<double> y, int perBranch) {
    ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 1, doc.recordTotal, &doc.recordCapacity, 1), 0);
    doc.recordTotal = doc.recordCount = 1;
    const int n = static_cast<int>(x.size());
    doc.columns = {std::move(x), std::move(y)};
    PlotWaveform& c = doc.plotRecords[0];
    c.xColumn = 0;
    c.yColumn = 1;
    for (int b = 0; b * perBranch < n; ++b) {
      c.firstPoint.push_back(b * perBranch);
      c.lastPoint.push_back(std::min(n, (b + 1) * perBranch) - 1);
      c.branchStarts.push_back(b * perBranch);
    }
    c.currentPoint = n - 1;
    c.plotNumber = c.compactPlot = 1;
    c.axisLinear[0] = c.axisLinear[1] = 1;
    // A chart of radius 100 around (200, 150): X = 200 + 100 re, Y = 150 -
    // 100 im.
    c.panelRects[0][0] = 100, c.panelRects[0][1] = 50, c.panelRects[0][2] = 300, c.panelRects[0][3] = 250;
    c.scale[0][0] = 100, c.offset[0][0] = 200;
    c.scale[0][1] = -100, c.offset[0][1] = 150;
    c.chartCentre[0][0] = 200, c.chartCentre[0][1] = 150;
    c.chartRadius[0] = 100;
    c.rangeLow[0] = -1, c.rangeHigh[0] = 1;
    c.rangeLow[1] = -1, c.rangeHigh[1] = 1;
    for (int a = 0; a < 2; ++a) {
      SetFormatSpec(&c.numberFormats[1][a], "6");
      c.numberFormats[1][a].SetScaleFromValue(1);
    }
    doc.tool = kCmdCursor;
    window = std::make_unique<CPlotViewWnd>(&doc);
    window->view.curveHitTest = [](int record, PointI) { return record == 0; };
  }
  void TearDown() override { window.reset(); }
  // The leading number of a value text, with its engineering letter.
  static double Number(const std::string& text) {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    return used < text.size() && text[used] == 'm' ? v * 1e-3 : v;
  }
  PointDoc doc;
  std::unique_ptr<CPlotViewWnd> window;
};

TEST_F(PlotCursorMouseTest, OnAPolarChartThePressTakesTheNearestStoredPoint) {
  // Twelve points on the circle of 0.5 every 30 degrees.
  std::vector<double> re, im;
  for (int i = 0; i < 12; ++i) {
    re.push_back(0.5 * std::cos(i * std::numbers::pi / 6));
    im.push_back(0.5 * std::sin(i * std::numbers::pi / 6));
  }
  MakeCurve(re, im, 12);
  PlotWaveform& c = doc.plotRecords[0];
  c.plotKind = kPlotPolar;
  // Near 90 degrees, (0, 0.5), pixel (200, 100): point 3.
  EXPECT_EQ(window->PlaceCursorAtPoint(kMkLButton, QPoint(203, 102)), 1);
  EXPECT_EQ(c.cursorPoint[0], 3);
  EXPECT_NEAR(c.cursorLeft[0], 0, 1e-15);
  EXPECT_DOUBLE_EQ(c.cursorLeft[1], 0.5);
  // The right button: the right cursor, near 210 degrees (-0.433, -0.25),
  // pixel (157, 175): point 7.
  EXPECT_EQ(window->PlaceCursorAtPoint(kMkRButton, QPoint(155, 178)), 1);
  EXPECT_EQ(c.cursorPoint[1], 7);
  EXPECT_DOUBLE_EQ(c.cursorRight[0], 0.5 * std::cos(7 * std::numbers::pi / 6));
  EXPECT_EQ(c.cursorPoint[0], 3);
  // Away from every curve: that none (-1) and nothing moves.
  window->view.curveHitTest = [](int, PointI) { return false; };
  EXPECT_EQ(window->PlaceCursorAtPoint(kMkLButton, QPoint(290, 60)), -1);
  EXPECT_EQ(c.cursorPoint[0], 3);
}

// The status bar's read-out of a chart: form 1 (polar) magnitude and angle
// then the pair; form 2 (Smith) the impedance then the reflection
// coefficient. At pixel (250, 150) the value is 0.5 + 0i: magnitude 0.5 at
// 0 degrees; on a 50 ohm Smith chart Z = 50 (1 + 0.5) / (1 - 0.5) = 150.
TEST_F(PlotCursorMouseTest, ChartsReadTheirChartFormAndThePairUnderTheMouse) {
  MakeCurve({0, 0.1}, {0, 0.1}, 2);
  PlotWaveform& c = doc.plotRecords[0];
  c.plotKind = kPlotPolar;
  std::string x, y;
  int form = -1;
  ASSERT_TRUE(window->view.MouseValues({250, 150}, x, y, &form));
  EXPECT_EQ(form, 1);
  EXPECT_EQ(Number(x), 0.5) << x;
  EXPECT_NE(x.find('\xB0'), std::string::npos) << x;
  EXPECT_EQ(y.back(), 'i') << y;

  c.plotKind = kPlotSmith;
  c.referenceImpedance = 50;
  ASSERT_TRUE(window->view.MouseValues({250, 150}, x, y, &form));
  EXPECT_EQ(form, 2);
  EXPECT_NEAR(Number(x), 150, 1e-9) << x;
  EXPECT_EQ(x.back(), 'i') << x;

  c.plotKind = kPlotRectangular;
  ASSERT_TRUE(window->view.MouseValues({250, 150}, x, y, &form));
  EXPECT_EQ(form, 0);
  window->view.curveHitTest = [](int, PointI) { return false; };
  EXPECT_FALSE(window->view.MouseValues({20, 20}, x, y, &form));  // outside the plot
}

// Two branches over X = 0..4: Y = X, then Y = 2 X. The left cursor on the
// point at X = 1, the right one on X = 3, both in branch 0.
TEST_F(PlotCursorMouseTest, LinkedCursorsBothTakeTheNextBranchAndUnlinkedOnlyOne) {
  MakeCurve({0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 0, 2, 4, 6, 8}, 5);
  PlotWaveform& c = doc.plotRecords[0];
  c.plotKind = kPlotRectangular;
  ASSERT_TRUE(window->SetCursorAtValue(0, 1, 0, 0, 1, 0));
  ASSERT_TRUE(window->SetCursorAtValue(0, 3, 1, 0, 3, 0));
  ASSERT_EQ(c.cursorPoint[0], 1);
  ASSERT_EQ(c.cursorPoint[1], 3);
  doc.cursorMode = kCmdCursorNext;
  doc.displayOptions.alignCursors = 0;

  // Linked (the default): Up moves both to the same X in branch 1.
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdAlignCursorsToggle).enabled);
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdAlignCursorsToggle).checked);
  window->MoveCursorByCommand(kCmdCursorKeyUp, 0);
  EXPECT_EQ(c.cursorPoint[0], 6);
  EXPECT_EQ(c.cursorPoint[1], 8);
  EXPECT_DOUBLE_EQ(c.cursorLeft[1], 2);
  EXPECT_DOUBLE_EQ(c.cursorRight[1], 6);

  // ALIGN_CURSORSZ off: Down moves the left cursor alone; ALIGN_CURSORS
  // keeps its own state.
  EXPECT_TRUE(window->OnCommand(kCmdAlignCursorsToggle));
  EXPECT_EQ(doc.displayOptions.alignCursorSize, 0);
  EXPECT_EQ(doc.displayOptions.alignCursors, 0);
  EXPECT_TRUE(window->UpdateWindowCommand(kCmdAlignCursorsToggle).enabled);
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdAlignCursorsToggle).checked);
  window->MoveCursorByCommand(kCmdCursorKeyDown, 0);
  EXPECT_EQ(c.cursorPoint[0], 1);
  EXPECT_EQ(c.cursorPoint[1], 8);

  // Only under the CURSOR tool.
  doc.tool = kCmdSelect;
  EXPECT_FALSE(window->UpdateWindowCommand(kCmdAlignCursorsToggle).enabled);
}

// A stability plot's margins follow the cursor's branch: Up to branch 1
// shows branch 1's margins, a step within it keeps them, Down goes back.
TEST_F(PlotCursorMouseTest, AStabilityPlotsMarginsFollowTheCursorsBranch) {
  MakeCurve({0, 1, 2, 3, 4, 0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 0, 2, 4, 6, 8}, 5);
  doc.stabilityFlag = 1;
  doc.stabilityRecords.resize(2);
  ASSERT_TRUE(doc.IsStabilityPlot());
  ASSERT_TRUE(window->SetCursorAtValue(0, 1, 0, 0, 1, 0));
  doc.cursorMode = kCmdCursorNext;
  EXPECT_EQ(doc.marginBranch, 0);
  window->MoveCursorByCommand(kCmdCursorKeyUp, 0);
  EXPECT_EQ(doc.marginBranch, 1);
  window->MoveCursorByCommand(kCmdCursorKeyRight, 0);
  EXPECT_EQ(doc.plotRecords[0].cursorPoint[0], 7);
  EXPECT_EQ(doc.marginBranch, 1);
  window->MoveCursorByCommand(kCmdCursorKeyDown, 0);
  EXPECT_EQ(doc.marginBranch, 0);
}

// Picking a curve: one found under the mouse in another plot becomes the
// active curve with both cursors on it; a name label's curve is taken even
// in the active curve's plot; nothing under the mouse changes nothing.
TEST_F(PlotCursorMouseTest, APickedCurveTakesTheCursorsWithIt) {
  MakeCurve({0, 1, 2}, {0, 1, 2}, 3);
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, 3, doc.recordTotal, &doc.recordCapacity, 3), 0);
  doc.recordTotal = doc.recordCount = 3;
  // Curve 1 in plot 2; curve 2 shares plot 1 with curve 0.
  for (int i = 1; i < 3; ++i) doc.plotRecords[i].compactPlot = doc.plotRecords[i].plotNumber = i == 1 ? 2 : 1;
  doc.selectedCurve = doc.leftCursorCurve = doc.rightCursorCurve = 0;
  int under = -1, label = -1;
  window->view.curveHitTest = [&](int record, PointI) { return record == under; };
  window->labelAt = [&](QPoint, bool alternate) { return alternate ? -1 : label; };

  under = 1;
  EXPECT_EQ(window->PickCurveAt({150, 100}), 1);
  EXPECT_EQ(doc.selectedCurve, 1);
  EXPECT_EQ(doc.leftCursorCurve, 1);
  EXPECT_EQ(doc.rightCursorCurve, 1);
  under = 2;  // in plot 1, away from the active curve's plot
  EXPECT_EQ(window->PickCurveAt({150, 100}), 2);
  EXPECT_EQ(doc.selectedCurve, 2);
  under = -1, label = 0;  // curve 0's name label, in the active curve's plot
  EXPECT_EQ(window->PickCurveAt({10, 10}), 0);
  EXPECT_EQ(doc.selectedCurve, 0);
  EXPECT_EQ(doc.leftCursorCurve, 0);
  label = -1;
  EXPECT_EQ(window->PickCurveAt({10, 10}), -1);
  EXPECT_EQ(doc.selectedCurve, 0);
}

}  // namespace
}  // namespace orvx
