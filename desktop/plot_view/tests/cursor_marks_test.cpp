// The cursor marks of a plot on a recording device: with the CURSOR tool a
// dotted line and an 11 x 11 square through the left cursor, a dashed line
// and a 9 x 9 square through the right one, XOR white on a screen and plain
// black on a printer; a cursor outside the X range draws no vertical line
// but, with the horizontal-cursor option, still its horizontal one; no
// marks without the CURSOR tool. The trackers show the cursor values in
// boxes kept inside the plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx::testing {
namespace {

// The device, with the pen dash and raster rule of each line and
// rectangle.
class MarkDC : public CRecordingDC {
 public:
  PenSpec SelectPen(const PenSpec& pen) override {
    dash_ = pen.dash;
    colour_ = pen.colour;
    return CRecordingDC::SelectPen(pen);
  }
  int SetROP2(int mode) override {
    rop_ = mode;
    return CRecordingDC::SetROP2(mode);
  }
  void LineTo(int x, int y) override {
    marks.push_back("LineTo " + std::to_string(x) + "," + std::to_string(y) + Style());
    CRecordingDC::LineTo(x, y);
  }
  void Ellipse(const RectI& r) override { marks.push_back("Ellipse " + Corners(r) + Style()); }
  void Arc(const RectI& r, int, int, int, int) override { marks.push_back("Arc " + Corners(r) + Style()); }
  void Rectangle(const RectI& r) override {
    marks.push_back("Rectangle " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
                    Style());
  }
  std::vector<std::string> marks;

 private:
  static std::string Corners(const RectI& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  std::string Style() const {
    char text[40];
    std::snprintf(text, sizeof text, " dash %d %06X rop %d", dash_, colour_, rop_);
    return text;
  }
  int dash_ = 0, rop_ = kRop2CopyPen;
  ColorValue colour_ = 0;
};

class CursorMarksTest : public ::testing::Test, public PlotFixture {
 protected:
  void SetUp() override {
    // X 0 .. 10 over 100 .. 300, Y 0 .. 10 over 200 .. 100.
    Place(0, 1, 0, {100, 100, 300, 200}, 0, 10, 1, 0, 10, 1);
    doc.tool = kCmdCursor;
    doc.selectedCurve = doc.leftCursorCurve = doc.rightCursorCurve = 0;
    view.cursorMode = true;
    PlotWaveform& c = doc.plotRecords[0];
    c.cursorLeft[0] = 5, c.cursorLeft[1] = 5;
    c.cursorRight[0] = 5, c.cursorRight[1] = 5;
  }
  std::vector<std::string> Marks() {
    MarkDC device;
    CDrawContext context(&device);
    context.deviceKind = deviceKind;
    view.DrawCursorMarks(context, -1);
    return device.marks;
  }
  int deviceKind = kDeviceRasterDisplay;
};

TEST_F(CursorMarksTest, BothCursorsOnOnePointStayDistinguishable) {
  const int x = ValueToPixel(doc.plotRecords[0], 0, 0, 5);
  EXPECT_EQ(view.CursorPixel(0, 0).y, ValueToPixel(doc.plotRecords[0], 0, 1, 5));
  const std::vector<std::string> screen = {
      "LineTo " + std::to_string(x) + ",200 dash 2 FFFFFF rop 7", "Rectangle 11x11 dash 0 FFFFFF rop 7",
      "LineTo " + std::to_string(x) + ",200 dash 1 FFFFFF rop 7", "Rectangle 9x9 dash 0 FFFFFF rop 7"};
  EXPECT_EQ(Marks(), screen);
  // A printer: plain black, the squares from plot size / 120 (0 for this
  // 100-pixel plot) rather than 3.
  deviceKind = kDeviceRasterPrinter;
  const std::vector<std::string> printed = {
      "LineTo " + std::to_string(x) + ",200 dash 2 000000 rop 13", "Rectangle 5x5 dash 0 000000 rop 13",
      "LineTo " + std::to_string(x) + ",200 dash 1 000000 rop 13", "Rectangle 3x3 dash 0 000000 rop 13"};
  EXPECT_EQ(Marks(), printed);
}

// A plot with cursor colours marks each cursor in its colour XOR the plot
// background, so that the marks show in that colour on it; the trackers'
// boxes take the plot's tracker colours.
TEST_F(CursorMarksTest, TheCursorsAndTrackersTakeThePlotsColours) {
  doc.plotStyle.backgroundColour = 0x202020;
  doc.cursorColours[0] = 0x0000FF;
  doc.cursorColours[1] = 0x00FF00;
  const int x = ValueToPixel(doc.plotRecords[0], 0, 0, 5);
  char left[64], right[64];
  std::snprintf(left, sizeof left, "LineTo %d,200 dash 2 %06X rop 7", x, 0x0000FF ^ 0x202020);
  std::snprintf(right, sizeof right, "LineTo %d,200 dash 1 %06X rop 7", x, 0x00FF00 ^ 0x202020);
  const std::vector<std::string> marks = Marks();
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0], left);
  EXPECT_EQ(marks[2], right);
  doc.displayOptions.trackerCursor = 1;
  doc.windowColours.trackerBackground = 0x00FFFF;
  doc.windowColours.trackerFont.colour = 0x800000;
  CRecordingDC device;
  CDrawContext context(&device);
  view.DrawCursorTrackers(context, 0, 0);
  const auto has = [&](const std::string& text) {
    return std::any_of(device.calls.begin(), device.calls.end(),
                       [&](const std::string& call) { return call.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("SelectBrush") && has("00FFFF")) << "the box in the tracker background";
  EXPECT_TRUE(has("SelectPen 800000")) << "framed in the tracker's text colour";
  EXPECT_TRUE(has("SetTextColor 800000")) << "the text in the tracker's colour";
}

TEST_F(CursorMarksTest, TrackersShowTheCursorValuesInsideThePlot) {
  view.CreateToolTip(1600);
  doc.displayOptions.trackerCursor = 1;
  doc.displayOptions.trackerIntercept = 1;
  doc.plotRecords[0].cursorRight[0] = 9.9;  // its box would leave the plot
  MarkDC device;
  CDrawContext context(&device);
  view.DrawCursorMarks(context, -1);
  std::vector<std::string> texts;
  for (const std::string& call : device.calls)
    if (call.rfind("TextOut", 0) == 0) texts.push_back(call);
  // Cursors at X 5 and 9.9 (pixels 200 and 298), Y 5 (pixel 150); boxes
  // 17 high (a 15-pixel line + 2), text 6 pixels a character + 4, drawn
  // 2 right of and 1 below the box's corner. The X intercepts stand 1 above
  // the plot's bottom (200), the Y intercepts 1 right of its left (100),
  // the cursor trackers 8 right of and 1 below the point; the right
  // cursor's boxes are pushed back left of the plot's right edge (300).
  const std::vector<std::string> expected = {"TextOut 202,183 5",   "TextOut 103,152 5",
                                             "TextOut 210,152 5,5", "TextOut 286,183 10",
                                             "TextOut 103,152 5",   "TextOut 274,152 10,5"};
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(view.toolTip.active);  // back on after the boxes
}

TEST_F(CursorMarksTest, ACursorOutsideTheXRangeKeepsOnlyItsHorizontalLine) {
  PlotWaveform& c = doc.plotRecords[0];
  c.cursorLeft[0] = 20;  // past X = 10
  doc.displayOptions.horizontalCursor = 1;
  const int y = ValueToPixel(c, 0, 1, 5);
  const std::vector<std::string> marks = Marks();
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0], "LineTo 300," + std::to_string(y) + " dash 2 FFFFFF rop 7");  // left: only across
  EXPECT_EQ(marks[1].rfind("LineTo ", 0), 0u);  // right: down, then across
  EXPECT_EQ(marks[2].rfind("LineTo 300,", 0), 0u);
  EXPECT_EQ(marks[3].rfind("Rectangle 9x9", 0), 0u);
  // Without the CURSOR tool nothing.
  doc.tool = kCmdSelect;
  EXPECT_TRUE(Marks().empty());
}

// A Smith chart of radius 50 around (200, 150): the cursor at the centre
// (z = 1) draws the resistance circle r = 1 and, on the real axis, the
// horizontal diameter; at reflection j0.5 (z = 0.6 + j0.8) the circle r =
// 0.6 and the arc of reactance 0.8, whose circle of radius 50 / 0.8 stands
// on the chart's right end.
TEST_F(CursorMarksTest, ASmithCursorDrawsItsResistanceCircleAndItsReactanceArc) {
  PlotWaveform& c = Place(0, 1, 0, {150, 100, 250, 200}, -1, 1, 0.5, -1, 1, 0.5);
  c.plotKind = kPlotSmith;
  c.chartCentre[0][0] = 200, c.chartCentre[0][1] = 150;
  c.chartRadius[0] = 50;
  doc.displayOptions.horizontalCursor = 1;
  c.cursorLeft[0] = c.cursorLeft[1] = 0;
  c.cursorRight[0] = 0, c.cursorRight[1] = 0.5;
  const std::vector<std::string> marks = Marks();
  ASSERT_EQ(marks.size(), 6u);
  EXPECT_EQ(marks[0], "Ellipse 200,125,250,175 dash 2 FFFFFF rop 7");
  EXPECT_EQ(marks[1], "LineTo 250,150 dash 2 FFFFFF rop 7");  // from (150, 150)
  EXPECT_EQ(marks[3], "Ellipse 187,118,250,181 dash 1 FFFFFF rop 7");
  EXPECT_EQ(marks[4], "Arc 187,25,312,150 dash 1 FFFFFF rop 7");
}

}  // namespace
}  // namespace orvx::testing
