#include "plots/plot2d/page_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/commands/command_ids.h"
#include "engine/analysis/documents/plot_mapping.h"
#include "plots/limits/limits_doc.h"
#include "plots/plot2d/chart_geometry.h"
#include "plots/plot2d/plot_coordinates.h"
#include "plots/tests/fixed_metrics.h"

namespace orvx {
namespace {

class FixedHost : public PageLayoutHost {
 public:
  const PageTextMetrics& Metrics() override { return metrics; }
  int FontSize() const override { return fontSize; }
  void SetFontSize(int size) override { fontSize = size; }
  int ScaleColumnWidth(const CAPDoc&, int) override { return scaleColumn; }
  std::optional<std::string> RunLabelText(CAPDoc&, int, int) override { return runLabel; }
  std::string DateStamp() override { return stamp; }

  FixedMetrics metrics;
  int fontSize = -10;
  int scaleColumn = 48;
  std::optional<std::string> runLabel;
  std::string stamp;
};

void Give(CAPDoc& doc, int n) {
  ASSERT_EQ(GrowPlotRecords(&doc.plotRecords, n, doc.recordTotal, &doc.recordCapacity, 10), 0);
  doc.recordTotal = doc.recordCount = n;
}

void Curve(PlotWaveform& c, int plot, const char* x, const char* y, double xl, double xh, double yl,
           double yh) {
  c.plotNumber = plot;
  c.expressionText[0] = x;
  c.expressionText[1] = y;
  c.rangeLow[0] = xl, c.rangeHigh[0] = xh;
  c.rangeLow[1] = yl, c.rangeHigh[1] = yh;
  c.curveFlags = 0x4;
}

std::string Rect(const std::int32_t* r) {
  char text[64];
  std::snprintf(text, sizeof text, "(%d, %d)-(%d, %d)", r[0], r[1], r[2], r[3]);
  return text;
}

void CompareWithGolden(const std::string& report, const char* name) {
  const std::string path = std::string(ORVX_TEST_DATA) + "/" + name;
  if (std::getenv("ORVX_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << report;
  std::ifstream golden(path, std::ios::binary);
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(report, expected.str());
}

// Three curves on an 800 x 600 page: a transient voltage and a digital
// clock in plot 1, an AC magnitude on a logarithmic X axis in plot 3
// (renumbered 2).
TEST(PageLayoutTest, ThreeCurvesOnOnePage) {
  CAPDoc doc;
  Give(doc, 3);
  Curve(doc.plotRecords[0], 1, "T", "V(OUT)", 0, 1e-3, -1, 1);
  Curve(doc.plotRecords[1], 1, "T", "D(CLK)", 0, 1e-3, 0, 20);
  doc.plotRecords[1].digital = 1;
  Curve(doc.plotRecords[2], 3, "F", "DB(V(OUT))", 10, 1e6, -40, 20);
  doc.plotRecords[2].axisLinear[0] = 0;
  doc.SetupScales();

  FixedHost host;
  host.runLabel = "Temperature = 27";
  PageLayoutView view;
  view.page = {0, 0, 800, 600};
  // The first layout measures the run label against plots not yet laid
  // out and lays the page out again; the next one stands.
  EXPECT_EQ(LayoutPages(doc, host, view), 1);
  EXPECT_EQ(LayoutPages(doc, host, view), 0);

  // The run label takes one line: plots start at 16 + 16/14 + 4 below the
  // top; plot 1 keeps its default share of 574 pixels (three label lines
  // and 233 pixels of plot), plot 2 the rest.
  EXPECT_EQ(view.runLabelLines, 1);
  EXPECT_EQ(view.available, 595 - 21);
  EXPECT_FALSE(view.xLabelShared);  // "T" and "F"
  const PlotWaveform& c0 = doc.plotRecords[0];
  EXPECT_EQ(Rect(c0.panelRects[0]), "(54, 21)-(792, 254)");
  EXPECT_EQ(c0.layout[0].labelX, 54);
  EXPECT_EQ(doc.plotRecords[1].layout[0].labelX, 54 + 8 + 50 + 17 * 8);  // beside the first label
  EXPECT_EQ(c0.layout[0].labelY, 254 + 16 + 1);
  EXPECT_EQ(c0.layout[0].xLabelY, 254 + 2 * 16 + 1);  // a line below the label row
  EXPECT_EQ(c0.layout[0].xLabelX, 54 + (792 - 10 - 17 * 8 - 54) / 2);
  EXPECT_EQ(doc.plotRecords[2].panelRects[0][1], 21 + 290);  // plot 1's cell: 3 x 16 + 233 + 8 + 1

  std::ostringstream out;
  char line[256];
  const AnalysisPage* page = doc.PageRecord(0);
  AnalysisPage none;
  if (!page) page = &none;
  out << "margins: runLabelLines " << view.runLabelLines << " lineHeight " << view.lineHeight << " available "
      << view.available << " scaleColumn " << view.scaleColumn << "\n";
  for (int i = 0; i < 3; ++i) {
    const PlotWaveform& c = doc.plotRecords[i];
    const PlotWaveform::PanelLayout& l = c.layout[0];
    std::snprintf(line, sizeof line,
                  "curve %d plot %d position %d rect %s cell %s\n  X scale %.9g offset %.9g  Y scale %.9g "
                  "offset %.9g\n  label x %d row %d y %d  X-label line (%d, %d) shown %d\n",
                  i, c.compactPlot, c.plotPosition, Rect(c.panelRects[0]).c_str(), Rect(l.cell).c_str(),
                  c.scale[0][0], c.offset[0][0], c.scale[0][1], c.offset[0][1], l.labelX, l.labelRow,
                  l.labelY, l.xLabelX, l.xLabelY, l.showsXLabelLine);
    out << line;
    if (c.digital) {
      std::snprintf(line, sizeof line, "  digital rows: 1 at %d, 0 at %d\n", c.rowTop[0], c.rowBottom[0]);
      out << line;
    }
  }
  // Without a page record the layout works on a scratch one; with one it
  // keeps its percentages there.
  doc.AddPage();
  LayoutPages(doc, host, view);
  page = doc.PageRecord(0);
  ASSERT_NE(page, nullptr);
  for (int k = 0; k < 2; ++k) {
    std::snprintf(line, sizeof line, "plot %d: %.9g %% of the height, %d pixels, starts a row %d\n", k + 1,
                  page->effectivePercent[k], page->plotPixels[k], page->rowStarts[k]);
    out << line;
  }
  EXPECT_DOUBLE_EQ(page->effectivePercent[0] + page->effectivePercent[1], 100);
  // The run label, centred over plot 1 on the first line, the area above
  // the plot cleared first.
  RunLabelBlock block;
  ASSERT_TRUE(PlaceRunLabelBlock(doc, host, view, view.runLabelLines, &block));
  ASSERT_EQ(block.lines.size(), 1u);
  EXPECT_EQ(block.lines[0].text, "Temperature = 27");
  EXPECT_EQ(block.lines[0].x, 54 + (738 - 16 * 8) / 2);
  EXPECT_EQ(block.lines[0].y, 5);
  EXPECT_TRUE(block.clear);
  EXPECT_EQ(block.clearRect.left, 54);
  EXPECT_EQ(block.clearRect.bottom, 21);
  host.stamp = std::string(85, 'S');  // 680 wide: the text goes beside it, broken
  ASSERT_TRUE(PlaceRunLabelBlock(doc, host, view, 0, &block));
  ASSERT_EQ(block.lines.size(), 2u);
  EXPECT_EQ(block.lines[0].text, "Temp =");
  EXPECT_EQ(block.lines[1].text, "27");
  EXPECT_EQ(block.lines[1].y, 5 + 16);
  EXPECT_EQ(block.stampX, 792 - 680);
  host.stamp.clear();
  // Round trips on both axes of each analog curve, at the plot's edges and
  // inside.
  for (int i : {0, 2}) {
    const PlotWaveform& c = doc.plotRecords[i];
    for (int axis = 0; axis < 2; ++axis) {
      const double low = c.rangeLow[axis], high = c.rangeHigh[axis];
      for (double f : {0.0, 0.25, 1.0}) {
        const double v = c.axisLinear[axis] ? low + f * (high - low) : low * std::pow(high / low, f);
        const int pixel = ValueToPixel(c, 0, axis, v);
        const double back = PixelToValue(c, 0, axis, pixel);
        std::snprintf(line, sizeof line, "curve %d axis %d: %.6g -> pixel %d -> %.6g\n", i, axis, v, pixel,
                      back);
        out << line;
        EXPECT_EQ(ValueToPixel(c, 0, axis, back), pixel);
      }
    }
  }
  CompareWithGolden(out.str(), "page_layout.golden");
}

// A Smith chart with a radius of 100 pixels around (200, 200).
TEST(PageLayoutTest, SmithChartGeometry) {
  PlotWaveform c;
  c.plotKind = kPlotSmith;
  const std::int32_t rect[4] = {100, 100, 300, 300};
  std::copy(rect, rect + 4, c.panelRects[0]);
  SetChartGeometry(c, 0);
  std::ostringstream out;
  char line[160];
  for (double r : kSmithResistances) {
    const ChartRect b = GetResistanceCircle(c, 0, r);
    std::snprintf(line, sizeof line, "r %g: (%d, %d)-(%d, %d) label %s\n", r, b.left, b.top, b.right,
                  b.bottom, SmithLabel(r, 50).c_str());
    out << line;
  }
  for (int sign : {1, -1})
    for (double x : kSmithReactances) {
      const ReactanceArc a = GetReactanceArc(c, 0, sign * x);
      std::snprintf(line, sizeof line, "x %g: (%d, %d)-(%d, %d) from (%d, %d) to (%d, %d) label %s\n",
                    sign * x, a.rect.left, a.rect.top, a.rect.right, a.rect.bottom, a.start.x, a.start.y,
                    a.end.x, a.end.y, SmithLabel(sign * x, 50).c_str());
      out << line;
    }
  // The unit circle and r = 1 (centre 250, radius 50); the x = 1 arc ends
  // at the top of the chart and at the right end of the axis.
  EXPECT_EQ(GetResistanceCircle(c, 0, 0).left, 100);
  EXPECT_EQ(GetResistanceCircle(c, 0, 1).left, 200);
  const ReactanceArc one = GetReactanceArc(c, 0, 1);
  EXPECT_EQ(one.start.x, 200);
  EXPECT_EQ(one.start.y, 100);
  EXPECT_EQ(one.end.x, 298);
  EXPECT_EQ(one.end.y, 200);
  CompareWithGolden(out.str(), "smith_geometry.golden");
}

TEST(PageLayoutTest, RunLabelLines) {
  const FixedMetrics m;
  struct Case {
    const char* text;
    const char* stamp;
    int width, maxLines;
    std::vector<std::string> lines;
    bool centred;
  };
  const Case cases[] = {
      {"Temperature = 27", "", 200, 0, {"Temperature = 27"}, true},
      // Too wide: shortened, and broken at words.
      {"Temperature = 27 Case 1", "", 100, 0, {"Temp = 27", "Case 1"}, false},
      // With a stamp (40 wide) and "X" (8): 72 pixels beside it.
      {"Run 1 of 3 steps", "12:00", 120, 0, {"Run 1 of", "3 steps"}, false},
      // A word wider than the block takes a line of its own.
      {"ABCDEFGHIJKL x", "", 40, 0, {"ABCDEFGHIJKL", "x"}, false},
      // The last allowed line takes the rest.
      {"a b c d e f", "", 24, 2, {"a b", "c d e f"}, false},
      // Nothing fits beside the stamp: its line stays empty.
      {"Longword x", "12:00", 48, 0, {"", "Longword", "x"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RunLabelLines r = BreakRunLabel(m, c.text, c.stamp, c.width, c.maxLines);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.centred, c.centred);
  }
  EXPECT_EQ(BreakRunLabel(m, "", "12:00", 0, 0).Count(), 1);
}

// Two polar plots after a rectangular one: the polar plots share the
// second row, left and right half.
TEST(PageLayoutTest, ConsecutiveChartsShareARow) {
  CAPDoc doc;
  Give(doc, 3);
  Curve(doc.plotRecords[0], 1, "F", "V(1)", 1, 1e3, 0, 1);
  Curve(doc.plotRecords[1], 2, "F", "V(2)", 1, 1, -1, 1);
  Curve(doc.plotRecords[2], 3, "F", "V(3)", 1, 1, -1, 1);
  doc.plotRecords[1].plotKind = kPlotPolar;
  doc.plotRecords[2].plotKind = kPlotSmith;
  doc.SetupScales();
  doc.AddPage();
  doc.pages[0].storedPercent[1] = 40;  // the right-hand plot follows its partner
  FixedHost host;
  PageLayoutView view;
  view.page = {0, 0, 800, 600};
  LayoutPages(doc, host, view);
  const AnalysisPage& page = doc.pages[0];
  EXPECT_EQ(page.rowStarts[0] + page.rowStarts[1] + page.rowStarts[2], 2);
  EXPECT_EQ(page.rowStarts[2], 0);
  EXPECT_EQ(page.storedPercent[2], 40);
  EXPECT_DOUBLE_EQ(page.effectivePercent[0] + page.effectivePercent[1], 100);
  const PlotWaveform& left = doc.plotRecords[1];
  const PlotWaveform& right = doc.plotRecords[2];
  EXPECT_EQ(left.panelRects[0][1], right.panelRects[0][1]);
  EXPECT_EQ(left.panelRects[0][0], 30);  // XP = 24 + 6
  EXPECT_EQ(left.panelRects[0][2], 400 - 30);
  EXPECT_EQ(right.panelRects[0][0], 400 + 30);
  EXPECT_EQ(right.panelRects[0][2], 800 - 30);
  EXPECT_EQ(left.layout[0].cell[2], 400);
  EXPECT_EQ(right.layout[0].cell[0], 400);
  EXPECT_EQ(left.layout[0].clipIsCircle, 1);
  // The chart sits in the middle of its rectangle with the full scale at
  // the outer circle.
  EXPECT_EQ(left.chartCentre[0][0], (30 + 370) / 2);
  EXPECT_DOUBLE_EQ(left.scale[0][0], left.chartRadius[0] / 1.0);
}

// A font too large for a small page shrinks one unit per layout until its
// size reaches 10; a run label whose line count keeps changing stops at
// the depth limit. Empty pages divide nothing by zero.
TEST(PageLayoutTest, NestedLayoutsEnd) {
  CAPDoc doc;
  Give(doc, 1);
  Curve(doc.plotRecords[0], 1, "T", "V(1)", 0, 1, 1e-9, 1);
  doc.plotRecords[0].axisLinear[1] = 0;  // nine decades in 53 pixels
  doc.SetupScales();
  FixedHost host;
  host.fontSize = -15;
  PageLayoutView view;
  view.page = {0, 0, 300, 120};
  EXPECT_EQ(LayoutPages(doc, host, view), 1);
  EXPECT_EQ(host.fontSize, -10);
  EXPECT_EQ(view.layouts, 6);

  class FlickeringHost : public FixedHost {
   public:
    std::optional<std::string> RunLabelText(CAPDoc&, int, int) override {
      return (++calls % 2) ? std::string("short") : std::string(100, 'a') + " b";
    }
    int calls = 0;
  } flicker;
  PageLayoutView again;
  again.page = {0, 0, 800, 600};
  EXPECT_EQ(LayoutPages(doc, flicker, again), 1);
  EXPECT_EQ(again.layouts, kMaxLayoutDepth + 1);

  for (const PageRect r : {PageRect{0, 0, 0, 0}, PageRect{10, 10, 5, 5}}) {
    PageLayoutView tiny;
    tiny.page = r;
    FixedHost plain;
    LayoutPages(doc, plain, tiny);
    EXPECT_LE(tiny.layouts, kMaxLayoutDepth + 1);
  }
}

// Three stacked plots: the border between plots 1 and 2 is dragged up by
// 20 pixels; a drag that would squeeze plot 1 below 15 pixels is refused.
TEST(PageLayoutTest, DraggingABorderBetweenRows) {
  CAPDoc doc;
  Give(doc, 3);
  for (int i = 0; i < 3; ++i) Curve(doc.plotRecords[i], i + 1, "T", "V(1)", 0, 1, 0, 1);
  doc.SetupScales();
  doc.AddPage();
  FixedHost host;
  PageLayoutView view;
  view.page = {0, 0, 800, 600};
  LayoutPages(doc, host, view);
  const AnalysisPage& page = doc.pages[0];
  const double e0 = page.effectivePercent[0], e1 = page.effectivePercent[1];
  const int top2 = doc.plotRecords[1].panelRects[0][1];
  PlotBorderHit hit;
  EXPECT_EQ(HitPlotBorder(doc, view, 400, doc.plotRecords[0].panelRects[0][1] + 1, &hit), 0);  // no row above
  EXPECT_EQ(HitPlotBorder(doc, view, 400, top2 + 10, &hit), 0);
  ASSERT_EQ(HitPlotBorder(doc, view, 400, top2 - 2, &hit), 1);
  EXPECT_EQ(hit.plot, 2);
  EXPECT_TRUE(hit.above);
  ASSERT_EQ(DragPlotBorderTo(doc, view, hit, top2 - 20), 1);
  EXPECT_DOUBLE_EQ(page.storedPercent[0], e0 - 20.0 / view.available * 100);
  EXPECT_DOUBLE_EQ(page.storedPercent[1], e1 + 20.0 / view.available * 100);
  LayoutPages(doc, host, view);
  EXPECT_EQ(doc.plotRecords[1].panelRects[0][1], top2 - 20);

  const double stored0 = page.storedPercent[0];
  EXPECT_EQ(DragPlotBorderTo(doc, view, hit, doc.plotRecords[0].panelRects[0][1] + 10), 0);
  EXPECT_EQ(page.storedPercent[0], stored0);
}

// With the cursor tool every label takes a row of its own from row 2, with
// the cursor letter box in front of it, and the X-label line starts at the
// plot's left edge past the box.
TEST(PageLayoutTest, CursorModeLabels) {
  CAPDoc doc;
  Give(doc, 2);
  Curve(doc.plotRecords[0], 1, "T", "V(1)", 0, 1, 0, 1);
  Curve(doc.plotRecords[1], 1, "T", "V(2)", 0, 1, 0, 1);
  doc.plotRecords[1].drawsOwnAxis = 0;  // the same Y range: the first curve's scale
  doc.tool = kCmdCursor;
  doc.SetupScales();
  FixedHost host;
  PageLayoutView view;
  view.page = {0, 0, 800, 600};
  LayoutPages(doc, host, view);
  EXPECT_TRUE(view.cursorMode);
  EXPECT_FALSE(view.xLabelShared);
  const PlotWaveform::PanelLayout& a = doc.plotRecords[0].layout[0];
  const PlotWaveform::PanelLayout& b = doc.plotRecords[1].layout[0];
  EXPECT_EQ(a.labelRow, 2);
  EXPECT_EQ(b.labelRow, 3);
  EXPECT_EQ(a.labelX, 54 + 12);
  EXPECT_EQ(b.labelY, a.labelY + 16);
  EXPECT_EQ(Rect(a.cursorBox),
            Rect(std::array<std::int32_t, 4>{a.labelX - 12, a.labelY, a.labelX - 2, a.labelY + 16}.data()));
  EXPECT_EQ(a.xLabelX, 54 + 12);
  EXPECT_EQ(a.xLabelY, b.labelY + 16);
}

// The first panel of the view's own page moves the current curve off a
// hidden one; colours that would vanish on their backgrounds are nudged
// (a curve's go back to its row), the view gets its brushes and every
// shown curve its pens again.
TEST(PageLayoutTest, CurrentCurveAndColoursKeptVisible) {
  class RecordingHost : public FixedHost {
   public:
    void SetBackgroundBrushes(std::uint32_t plot, std::uint32_t window,
                              const std::uint32_t* cursors) override {
      brushes = {plot, window, cursors ? cursors[0] : 1u, cursors ? cursors[1] : 1u};
    }
    void RecreateCurvePens(CAPDoc&, int curve, int panel) override { pens.push_back(curve * 100 + panel); }
    std::array<std::uint32_t, 4> brushes{};
    std::vector<int> pens;
  };
  CAnalysisLimitsDoc doc(kAnalysisTransient);
  ASSERT_EQ(doc.SetPlotRowCount(1), 0);
  Give(doc, 3);
  Curve(doc.plotRecords[0], 1, "T", "V(1)", 0, 1, 0, 1);
  Curve(doc.plotRecords[1], 1, "T", "V(2)", 0, 1, 0, 1);
  Curve(doc.plotRecords[2], 1, "T", "V(3)", 0, 1, 0, 1);
  doc.plotRecords[0].hidden = 1;
  doc.plotRecords[1].rowIndex = 0;
  doc.plotRecords[1].style.lineColor = 0xFFFFFF;
  doc.plotRecords[1].style.textColor = 0x00FF00;
  doc.plotRecords[2].style.lineColor = 0x123456;
  doc.plotStyle.backgroundColour = 0xFFFFFF;
  doc.fonts[0].colour = 0x00FF00;
  doc.tool = kCmdCursor;
  doc.cursorColours[0] = 0xFFFFFF;
  doc.cursorColours[1] = 0x0000FF;
  doc.SetupScales();
  RecordingHost host;
  PageLayoutView view;
  view.page = {0, 0, 800, 600};

  // Another panel leaves the current curve alone.
  view.panel = 1;
  LayoutPages(doc, host, view);
  EXPECT_EQ(doc.selectedCurve, 0);
  view.panel = 0;
  host.pens.clear();
  LayoutPages(doc, host, view);
  EXPECT_EQ(doc.selectedCurve, 1);
  doc.selectedCurve = 2;  // a shown curve stays current
  LayoutPages(doc, host, view);
  EXPECT_EQ(doc.selectedCurve, 2);

  const CurveStyle& nudged = doc.plotRecords[1].style;
  EXPECT_EQ(nudged.lineColor, 0x000000u);
  EXPECT_EQ(nudged.textColor, 0xFF00FFu);
  EXPECT_EQ(doc.rows[0].style.lineColor, 0x000000u);
  EXPECT_EQ(doc.rows[0].style.textColor, 0xFF00FFu);
  EXPECT_EQ(doc.plotRecords[2].style.lineColor, 0x123456u);
  EXPECT_EQ(doc.plotRecords[0].style.lineColor, 0u);  // hidden: not looked at
  EXPECT_EQ(host.brushes, (std::array<std::uint32_t, 4>{0xFFFFFF, 0x00FF00, 0x000000, 0x0000FF}));
  EXPECT_EQ(host.pens, (std::vector<int>{100, 200, 100, 200}));

  // Outside cursor mode the cursor colours are left as they are; a plain
  // plot document has none.
  doc.tool = kCmdSelect;
  doc.cursorColours[0] = 0xFFFFFF;
  LayoutPages(doc, host, view);
  EXPECT_EQ(doc.cursorColours[0], 0xFFFFFFu);
  CAPDoc plain;
  Give(plain, 1);
  Curve(plain.plotRecords[0], 1, "T", "V(1)", 0, 1, 0, 1);
  plain.SetupScales();
  LayoutPages(plain, host, view);
  EXPECT_EQ(host.brushes[2], 1u);
}

// A thumbnail has no run label, scale column or label rows: its one plot
// fills the page less half a line; a chart keeps the room for its angles.
TEST(PageLayoutTest, ThumbnailFillsThePage) {
  CAPDoc doc;
  Give(doc, 2);
  Curve(doc.plotRecords[0], 1, "T", "V(1)", 0, 1, 0, 1);
  Curve(doc.plotRecords[1], 2, "T", "V(2)", 0, 1, 0, 1);
  doc.SetupScales();
  FixedHost host;
  host.runLabel = "Run";
  PageLayoutView view;
  view.page = {0, 0, 800, 600};
  view.thumbnail = true;
  LayoutPages(doc, host, view);
  EXPECT_EQ(view.runLabelLines, 0);
  for (int i = 0; i < 2; ++i)  // both curves in its one plot
    EXPECT_EQ(Rect(doc.plotRecords[i].panelRects[0]), "(0, 0)-(800, 591)");
  doc.plotRecords[0].plotKind = doc.plotRecords[1].plotKind = kPlotPolar;
  LayoutPages(doc, host, view);
  EXPECT_EQ(Rect(doc.plotRecords[0].panelRects[0]), "(30, 16)-(770, 575)");
}

}  // namespace
}  // namespace orvx
