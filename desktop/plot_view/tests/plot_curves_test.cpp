#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/plot_view/tests/plot_fixture.h"

namespace orvx {
namespace {

using testing::PlotFixture;

std::vector<std::string> Drawing(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& call : calls)
    if (call.rfind("Select", 0) != 0 && call.rfind("Clip", 0) != 0) out.push_back(call);
  return out;
}

// A digital trace with its high row at 100 and its low row at 110.
struct DigitalCase {
  const char* name;
  int state, next, x1, x2;
  std::vector<std::string> calls;
};

class DigitalSegment : public ::testing::TestWithParam<DigitalCase> {};

TEST_P(DigitalSegment, DrawsTheLevelCode) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, 0, 20, 0);
  c.digital = 1;
  c.rowTop[0] = 100;
  c.rowBottom[0] = 110;
  const DigitalCase& p = GetParam();
  f.view.DrawSegment(f.ctx, p.x1, p.state, p.x2, p.next, 0, true, false, 0);
  EXPECT_EQ(Drawing(f.dc.calls), p.calls);
}

// Strength bit 0x08 set except where a case says otherwise.
INSTANTIATE_TEST_SUITE_P(
    Codes, DigitalSegment,
    ::testing::Values(
        DigitalCase{"LowStaysLow", 0x08, 0x08, 60, 80, {"MoveTo 60,110", "LineTo 80,110"}},
        DigitalCase{"LowRises",
                    0x08,
                    0x0B,
                    60,
                    80,
                    {"MoveTo 80,100", "LineTo 80,110", "MoveTo 60,110", "LineTo 80,110"}},
        DigitalCase{"HighFalls",
                    0x0B,
                    0x08,
                    60,
                    80,
                    {"MoveTo 80,110", "LineTo 80,100", "MoveTo 60,100", "LineTo 80,100"}},
        DigitalCase{"RisingBand",
                    0x09,
                    0x09,
                    60,
                    80,
                    {"MoveTo 68,101", "LineTo 80,101", "LineTo 72,109", "LineTo 60,109", "LineTo 68,101"}},
        DigitalCase{"FallingBand",
                    0x0A,
                    0x0A,
                    60,
                    80,
                    {"MoveTo 60,101", "LineTo 72,101", "LineTo 80,109", "LineTo 68,109", "LineTo 60,101"}},
        // Two pixels wide: the slope is x2 - x1 - 1 = 1 wide.
        DigitalCase{"NarrowBand",
                    0x09,
                    0x09,
                    10,
                    12,
                    {"MoveTo 11,101", "LineTo 12,101", "LineTo 11,109", "LineTo 10,109", "LineTo 11,101"}},
        DigitalCase{"Undefined", 0x0C, 0x0C, 60, 80, {"Rectangle 60,101-81,110"}},
        DigitalCase{
            "Conflict", 0x0D, 0x0D, 60, 80, {"Rectangle 60,101-81,110", "MoveTo 60,105", "LineTo 81,105"}},
        DigitalCase{
            "NoStrength", 0x04, 0x04, 60, 80, {"Rectangle 60,101-81,110", "MoveTo 60,105", "LineTo 81,105"}},
        DigitalCase{"Code6", 0x0E, 0x0E, 60, 80, {}}, DigitalCase{"Code7", 0x0F, 0x0F, 60, 80, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Stems end on the baseline (Y = 0); one on the baseline is a pixel long;
// an FFT reference-level arrow on its baseline is not drawn at all.
TEST(PlotCurvesTest, StemsAndArrows) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  c.style.curveKind = 1;
  const int base = ScaleToAxis(c, 0, 1, 0.0);
  f.view.DrawSegment(f.ctx, 100, 50, 200, 60, 0, true, false, 0);
  f.view.DrawSegment(f.ctx, 100, 50, 210, base, 0, true, false, 0);
  EXPECT_EQ(Drawing(f.dc.Take()),
            (std::vector<std::string>{"MoveTo 200,60", "LineTo 200," + std::to_string(base),
                                      "MoveTo 210," + std::to_string(base),
                                      "LineTo 210," + std::to_string(base + 1)}));
  c.style.curveKind = 3;
  c.usesReferenceLevel = 1;
  c.referenceLevel = 0;
  f.view.viewKind = 13;
  EXPECT_EQ(f.view.DrawSegment(f.ctx, 100, 50, 210, base, 0, true, true, 0), 0);
  EXPECT_TRUE(Drawing(f.dc.Take()).empty());
  // Above the baseline the head sits at the point, its shaft below it.
  f.view.DrawSegment(f.ctx, 100, 50, 220, 60, 0, true, false, 0);
  const auto calls = Drawing(f.dc.Take());
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "Polygon 220,60 217,66 223,66");
}

// Tokens: the first curve of a plot has none, the second a filled square,
// the ninth none (shapes repeat every eight).
TEST(PlotCurvesTest, TokenShapes) {
  PlotFixture f(10);
  for (int i = 0; i < 10; ++i) f.Place(i, 1, i, {50, 20, 370, 340}, 0, 10, 1, -5, 5, 1);
  auto token = [&](int curve) {
    f.dc.calls.clear();
    f.view.DrawCurveToken(f.ctx, curve, 2, curve, 100, 100, 0);
    return Drawing(f.dc.calls);
  };
  EXPECT_TRUE(token(0).empty());
  EXPECT_EQ(token(1), (std::vector<std::string>{"Rectangle 98,98-102,102"}));
  EXPECT_EQ(token(3).size(), 4u);  // plus: two lines
  EXPECT_TRUE(token(8).empty());
  EXPECT_EQ(token(9), (std::vector<std::string>{"Rectangle 98,98-102,102"}));
  // Run tokens keep (width / 80) x 4 = 16 pixels from the last one, which
  // starts at the plot's left edge.
  f.view.DrawCurveToken(f.ctx, 1, 1, 1, 0, 0, 0);
  f.dc.calls.clear();
  for (int x : {66, 67, 80, 84}) f.view.DrawCurveToken(f.ctx, 1, 3, 1, x, 100, 0);
  EXPECT_EQ(Drawing(f.dc.calls),
            (std::vector<std::string>{"Rectangle 65,98-69,102", "Rectangle 82,98-86,102"}));
}

// Markers: circles for kinds 0 and 1, squares for 2 and 3, two pixels
// further out to the right and bottom on the screen.
TEST(PlotCurvesTest, DataPointMarkers) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  c.style.lineWidth = 2;
  const char* expected[] = {"Ellipse 97,97-105,105", "Ellipse 97,97-105,105", "Rectangle 97,97-105,105",
                            "Rectangle 97,97-105,105"};
  for (int kind = 0; kind < 4; ++kind) {
    c.style.dataPointStyle = kind;
    f.dc.calls.clear();
    f.view.DrawDataPoint(f.ctx, 0, 100, 100, 0);
    EXPECT_EQ(Drawing(f.dc.calls), std::vector<std::string>{expected[kind]}) << kind;
    const bool filled = kind == 1 || kind == 3;
    bool sawBrush = false;
    for (const auto& call : f.dc.calls)
      if (call.rfind("SelectBrush", 0) == 0 && !sawBrush) {
        sawBrush = true;
        EXPECT_EQ(call, filled ? "SelectBrush solid 000000" : "SelectBrush solid FFFFFF") << kind;
      }
  }
  f.dc.calls.clear();
  f.view.DrawDataPoint(f.ctx, 0, 600, 100, 0);  // outside the plot
  EXPECT_TRUE(Drawing(f.dc.calls).empty());
}

// Run segments: a curve running right to left is marked; two equal pixels
// give a dot only for the first points of a branch.
TEST(PlotCurvesTest, RunSegments) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  c.style.curveKind = 0;
  CurveSegment s;
  s.curve = 0;
  s.counter = 5;
  s.x0 = 100, s.y0 = 100, s.x1 = 90, s.y1 = 110;
  f.view.BeginCurveSegment(f.ctx, s);
  f.view.DrawCurveSegment(f.ctx, s, false);
  f.view.EndCurveSegment(f.ctx, s);
  EXPECT_EQ(c.xWentBackwards, 1);
  for (int counter : {2, 3}) {
    f.dc.calls.clear();
    s.counter = counter;
    s.x0 = s.x1 = 120, s.y0 = s.y1 = 130;
    f.view.DrawCurveSegment(f.ctx, s, false);
    EXPECT_EQ(f.Lines().size(), counter <= 2 ? 1u : 0u) << counter;
  }
  // A segment clips to the curve's clip of the panel: the layout's, or the
  // plot one pixel larger; the chart circle for complex-plane curves.
  f.dc.calls.clear();
  f.view.BeginCurveSegment(f.ctx, s);
  f.view.EndCurveSegment(f.ctx, s);
  EXPECT_EQ(f.dc.calls.front(), "Clip 50,20-551,321");
  const std::int32_t circle[4] = {100, 20, 400, 320};
  std::copy(circle, circle + 4, c.layout[0].clip);
  c.layout[0].clipIsCircle = 1;
  f.dc.calls.clear();
  f.view.BeginCurveSegment(f.ctx, s);
  f.view.EndCurveSegment(f.ctx, s);
  EXPECT_EQ(f.dc.calls.front(), "ClipEllipse 100,20-400,320");
}

// Read-out values wider than their column become "#"; the cursor letter box
// shows "B" for a curve that carries both cursors; the current curve's
// label is bold.
TEST(PlotCurvesTest, LabelsAndReadOuts) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.view.DrawClippedValue(f.ctx, {10, 0, 40, 15}, "123456");
  EXPECT_EQ(f.dc.calls.back(), "DrawText # 10,0-40,15 2082");
  f.dc.calls.clear();
  f.view.DrawClippedValue(f.ctx, {10, 0, 40, 15}, "12");
  EXPECT_EQ(f.dc.calls.back(), "DrawText 12 10,0-40,15 2082");
  c.label[1] = "V(OUT)";
  c.layout[0].labelX = 60, c.layout[0].labelY = 330;
  c.layout[0].cursorBox[0] = 52, c.layout[0].cursorBox[1] = 331;
  c.layout[0].cursorBox[2] = 58, c.layout[0].cursorBox[3] = 343;
  f.view.cursorMode = true;
  f.doc.selectedCurve = 0;
  f.doc.leftCursorCurve = f.doc.rightCursorCurve = 0;
  f.font.lfWeight = 400;
  f.view.font = f.font;
  f.dc.calls.clear();
  f.view.DrawCurveLabel(f.ctx, 0, 1, 0, nullptr);
  const auto texts = f.Texts();
  EXPECT_EQ(texts, (std::vector<std::string>{"B", "V(OUT)"}));
  // With a text sink the label and the cursor values go out tab-separated.
  std::string sink;
  c.cursorLeft[1] = 1, c.cursorRight[1] = 3;
  f.view.DrawCurveLabel(f.ctx, 0, 1, 1, &sink);
  EXPECT_EQ(sink.substr(0, 7), "V(OUT)\t");
  EXPECT_EQ(sink.substr(sink.size() - 2), "\r\n");
}

// A device whose bold text is wider than its regular text, as real fonts are.
class BoldWiderDC : public CRecordingDC {
 public:
  int TabbedTextWidth(std::string_view text) const override {
    const int width = CRecordingDC::TabbedTextWidth(text);
    return CurrentFont().lfWeight >= 700 ? width + 2 * static_cast<int>(text.size()) : width;
  }
};

// The run read-out after a curve label: in the view font whatever font the
// context holds, starting after the label as drawn (the current curve's
// label is bold, wider than the layout measured it) and no wider than its
// text, so neither its text nor its background reaches over the label or
// on to the next curve's label.
TEST(PlotCurvesTest, ReadOutFollowsTheLabelAsDrawn) {
  PlotFixture f;
  BoldWiderDC dc;
  CDrawContext ctx{&dc};
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  c.label[1] = "V(OUT)";
  c.layout[0].labelX = 60, c.layout[0].labelY = 330;
  c.layout[0].labelWidth[1] = static_cast<std::int32_t>(dc.TabbedTextWidth("V(OUT)") + 2);
  c.branches.resize(1);
  c.branches[0].lastValue[1] = 1.5;
  f.doc.selectedCurve = 0;
  std::snprintf(f.view.font.lfFaceName, sizeof f.view.font.lfFaceName, "%s", "View");
  f.view.font.lfHeight = -12;
  f.view.font.lfWeight = 400;
  LogFont large{};
  std::snprintf(large.lfFaceName, sizeof large.lfFaceName, "%s", "Large");
  large.lfHeight = -40;
  dc.SelectFont(large);
  dc.calls.clear();

  f.view.DrawCurveLabel(ctx, 0, 1, 0, nullptr);
  const int labelRight = 60 + 6 * (6 + 2);  // drawn bold
  f.view.DrawCurveLabel(ctx, 0, 1, 1, nullptr);
  std::string font;
  bool drawn = false;
  for (const std::string& call : dc.calls) {
    if (call.rfind("SelectFont ", 0) == 0) font = call;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (call.rfind("FillRect ", 0) == 0 &&
        std::sscanf(call.c_str(), "FillRect %d,%d-%d,%d", &left, &top, &right, &bottom) == 4) {
      EXPECT_GE(left, labelRight) << call;
    }
    char text[64];
    if (std::sscanf(call.c_str(), "DrawText %63s %d,%d-%d,%d", text, &left, &top, &right, &bottom) == 5 &&
        std::string(text) != "V(OUT)") {
      drawn = true;
      EXPECT_EQ(font, "SelectFont View -12") << call;
      EXPECT_GE(left, labelRight) << call;
      EXPECT_LE(right - left, dc.TabbedTextWidth(text)) << call;
      EXPECT_NE(std::string(text), "#");
    }
  }
  EXPECT_TRUE(drawn);
}

// Animate: mode 2 pauses always, mode 1 from the until value on, mode 0
// never.
TEST(PlotCurvesTest, AnimateStop) {
  CG2DDoc doc;
  doc.animateUntil = 5e-3;
  doc.animateMode = 1;
  EXPECT_FALSE(doc.IsAnimateStopDue(4.9e-3));
  EXPECT_TRUE(doc.IsAnimateStopDue(5e-3));
  EXPECT_TRUE(doc.IsAnimateStopDue(1));
  doc.animateMode = 0;
  EXPECT_FALSE(doc.IsAnimateStopDue(1));
  doc.animateMode = 2;
  EXPECT_TRUE(doc.IsAnimateStopDue(-1));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A window with nothing stored only erases; so does a hidden view and any
// view while a print job runs; with data the page is painted.
TEST(PlotPaintTest, OnDrawPaintsOnlyWhatIsShown) {
  struct Case {
    bool data, shown, printJob, paints;
  } cases[] = {{false, true, false, false},
               {true, false, false, false},
               {true, true, true, false},
               {true, true, false, true}};
  for (const Case& k : cases) {
    testing::PlotFixture f;
    f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
    if (k.data) f.doc.columns = {{0, 1}, {0, 1}};
    f.view.shown = k.shown;
    f.view.printJobRunning = k.printJob;
    f.view.OnDraw(f.ctx, {0, 0, 600, 400});
    const bool erased = f.dc.calls.size() == 1 && f.dc.calls[0] == "FillRect 0,0-601,401 FFFFFF";
    EXPECT_EQ(erased, !k.paints) << k.data << k.shown << k.printJob;
    EXPECT_EQ(!f.Lines().empty(), k.paints) << k.data << k.shown << k.printJob;
  }
}

// Selecting with both cursors moves them together; the current curve's
// label is drawn bold.
TEST(PlotPaintTest, SelectCurve) {
  testing::PlotFixture f(2);
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  f.Place(1, 2, 0, {50, 180, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.doc.plotRecords[0].label[1] = "V(1)";
  f.doc.plotRecords[1].label[1] = "I(R1)";
  // The weight of the font each label is drawn in.
  struct WeightDC : CRecordingDC {
    int weight = 0;
    std::vector<std::string> labels;
    LogFont SelectFont(const LogFont& font) override {
      weight = font.lfWeight;
      return CRecordingDC::SelectFont(font);
    }
    void DrawTextRect(std::string_view text, const RectI& r, unsigned flags) override {
      labels.push_back(std::string(text) + " " + std::to_string(weight));
      CRecordingDC::DrawTextRect(text, r, flags);
    }
  } dc;
  CDrawContext ctx(&dc);
  f.view.SelectCurve(&ctx, 1, -1, true, false);
  EXPECT_EQ(f.doc.selectedCurve, 1);
  EXPECT_EQ(f.doc.leftCursorCurve, 1);
  EXPECT_EQ(f.doc.rightCursorCurve, 1);
  EXPECT_EQ(dc.labels, (std::vector<std::string>{"V(1) 0", "I(R1) 700"}));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Stored points: a line through every point; on a logarithmic Y axis a
// value not above 0 breaks the line.
TEST(PlotPaintTest, StoredCurveBreaksAtNonPositiveLogValues) {
  testing::PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 4, 1, 0.1, 10, 0);
  f.doc.columns = {{0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}};
  c.xColumn = 0, c.yColumn = 1;
  c.firstPoint = {0};
  c.lastPoint = {4};
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(f.Lines().size(), 4u);
  c.axisLinear[1] = 0;
  f.Map(0);
  f.doc.columns[1][2] = -1;
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(f.Lines().size(), 2u);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

std::string PolylineOf(const std::vector<PointI>& points) {
  std::string text = "Polyline";
  for (const PointI& p : points) text += " " + std::to_string(p.x) + "," + std::to_string(p.y);
  return text;
}

std::vector<std::string> Polylines(const CRecordingDC& dc) {
  std::vector<std::string> out;
  for (const std::string& call : dc.calls)
    if (call.rfind("Polyline", 0) == 0) out.push_back(call);
  return out;
}

// A repaint draws the kept pixels without reading the store; a value
// rewritten in place (same point count, same mapping) or a new mapping
// makes them stale.
TEST(PlotPaintTest, StoredCurvePixelCacheFollowsStoreWrites) {
  testing::PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 4, 1, 0, 10, 1);
  c.xColumn = 0, c.yColumn = 1;
  c.firstPoint = {0};
  c.lastPoint = {4};
  c.caches[0] = std::make_unique<std::vector<CurveCacheEntry>>(1);
  f.doc.useStore = true;
  f.doc.pointStore.columnCount = 2;
  ASSERT_EQ(f.doc.pointStore.Setup(0, 0, 0), 0);
  f.doc.pointStore.Restart();
  const double ys[5] = {1, 3, 2, 5, 4};
  for (int p = 0; p < 5; ++p) {
    const double x = p;
    ASSERT_NE(f.doc.SetPointValue(nullptr, 0, p, &x), nullptr);
    ASSERT_NE(f.doc.SetPointValue(nullptr, 1, p, &ys[p]), nullptr);
  }
  auto expected = [&] {
    std::vector<PointI> pts;
    for (int p = 0; p < 5; ++p)
      pts.push_back({ValueToPixel(c, 0, 0, p), ValueToPixel(c, 0, 1, *f.doc.GetPointValue(nullptr, 1, p))});
    return PolylineOf(pts);
  };
  const std::string before = expected();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(Polylines(f.dc), std::vector<std::string>{before});

  f.dc.calls.clear();
  f.doc.reads = 0;
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(f.doc.reads, 0);
  EXPECT_EQ(Polylines(f.dc), std::vector<std::string>{before});

  const double rewritten = 9;
  f.doc.SetPointValue(nullptr, 1, 2, &rewritten);
  const std::string after = expected();
  ASSERT_NE(after, before);
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(Polylines(f.dc), std::vector<std::string>{after});

  c.rangeHigh[1] = 20;
  f.Map(0);
  const std::string rescaled = expected();
  f.dc.calls.clear();
  f.view.DrawStoredCurves(f.ctx, -1);
  EXPECT_EQ(Polylines(f.dc), std::vector<std::string>{rescaled});
}

// The kept polyline loses ends outside the plot area, is clipped at its
// ends, and keeps of a vertical run its ends and extremes.
TEST(PlotPaintTest, CachedPolylineIsThinned) {
  const RectI area{0, 0, 100, 100};
  struct Case {
    std::vector<PointI> in, out;
  };
  const Case cases[] = {
      // Leading and trailing segments wholly right of the area go; the end
      // segments are clipped to its edge.
      {{{300, 50}, {200, 50}, {150, 50}, {50, 50}, {60, 60}, {150, 60}, {250, 60}},
       {{100, 50}, {50, 50}, {60, 60}, {100, 60}}},
      // A leading segment that passes a corner of the area goes as well.
      {{{-60, 50}, {50, -60}, {50, 50}, {60, 60}}, {{50, 0}, {50, 50}, {60, 60}}},
      // A column of points: first, lowest and highest in their order, last.
      {{{10, 10}, {20, 50}, {20, 40}, {20, 90}, {20, 5}, {20, 60}, {30, 30}},
       {{10, 10}, {20, 50}, {20, 90}, {20, 5}, {20, 60}, {30, 30}}},
      // Repeats and a back-and-forth step collapse.
      {{{10, 10}, {10, 10}, {20, 20}, {30, 10}, {20, 20}, {30, 10}, {40, 40}},
       {{10, 10}, {20, 20}, {30, 10}, {40, 40}}},
  };
  for (const Case& k : cases) {
    CurveCacheEntry entry;
    CacheCurvePolyline(entry, area, k.in);
    std::vector<PointI> got;
    for (int i = 0; i < entry.counts[0]; ++i) got.push_back({entry.pixels[2 * i], entry.pixels[2 * i + 1]});
    EXPECT_EQ(got, k.out);
    EXPECT_EQ(entry.wide, 0);
  }
  CurveCacheEntry wide;
  CacheCurvePolyline(wide, area, {{10, 10}, {40000, 50}, {20, 20}});
  EXPECT_EQ(wide.wide, 1);
}

}  // namespace
}  // namespace orvx
