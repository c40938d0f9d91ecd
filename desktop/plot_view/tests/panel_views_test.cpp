// Redraws in every panel view, the curve pens, the panel clip, the page
// background around the plots, chart read-outs and the tool-tip relay.
#include "desktop/plot_view/panel_views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plots/plot2d/axis_values.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/tool_tip_relay.h"
#include "desktop/plot_view/view_layout_host.h"

namespace orvx {
namespace {

using testing::PlotFixture;

// Panel views on recording devices; counts what is handed out and back.
class RecordedViews : public PanelViewSet {
 public:
  std::vector<CAPView*> views;
  std::map<CAPView*, std::unique_ptr<CRecordingDC>> devices;
  std::vector<std::unique_ptr<CDrawContext>> contexts;
  int acquired = 0, released = 0, drawing = 0, maxDrawing = 0;
  std::string prompt = "Ready";
  CDrawContext* held = nullptr;

  std::vector<CAPView*> PanelViews(const CAPDoc&) override { return views; }
  CDrawContext* AcquireDrawContext(CAPView& view) override {
    ++acquired;
    auto& device = devices[&view];
    if (!device) device = std::make_unique<CRecordingDC>();
    contexts.push_back(std::make_unique<CDrawContext>(device.get()));
    return contexts.back().get();
  }
  void ReleaseDrawContext(CAPView&, CDrawContext*) override { ++released; }
  CDrawContext* HeldDrawContext(CAPView&) override { return held; }
  std::string StatusPrompt() const override { return prompt; }
  void SetStatusPrompt(const std::string& text) override { prompt = text; }
  void AddDrawing(int delta) override {
    drawing += delta;
    maxDrawing = std::max(maxDrawing, drawing);
    prompt = "Drawing";  // what a redraw may leave behind
  }
  bool Drew(CAPView* view) const {
    auto it = devices.find(view);
    return it != devices.end() && !it->second->calls.empty();
  }
};

TEST(PanelViewsTest, ACurveIsRedrawnInTheViewsOfItsPage) {
  PlotFixture f(2);
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  f.Place(1, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1).pageIndex = 1;
  f.doc.columns = {{0, 1}, {0, 1}};
  CAPView first(&f.doc), second(&f.doc), other(nullptr);
  second.page = 1;
  second.panel = 0;
  struct Case {
    int curve;
    bool hidden, first, second;
  } cases[] = {
      {1, false, false, true}, {0, false, true, false}, {-1, false, true, true}, {1, true, false, false}};
  for (const Case& k : cases) {
    RecordedViews views;
    views.views = {&first, &second, &other};
    f.doc.plotRecords[1].hidden = k.hidden;
    DrawCurvesInViews(f.doc, views, k.curve);
    EXPECT_EQ(views.Drew(&first), k.first) << k.curve;
    EXPECT_EQ(views.Drew(&second), k.second) << k.curve;
    EXPECT_FALSE(views.Drew(&other));  // a view of another document
    EXPECT_EQ(views.acquired, views.released);
    EXPECT_EQ(views.drawing, 0);
    EXPECT_EQ(views.maxDrawing, 1);
    EXPECT_EQ(views.prompt, "Ready");
  }
  f.doc.plotRecords[1].hidden = false;
  RecordedViews views;
  views.views = {&first, &second};
  DrawCurveInPageViews(f.doc, views, 1, -1);
  EXPECT_FALSE(views.Drew(&first));
  EXPECT_TRUE(views.Drew(&second));
  EXPECT_EQ(views.devices[&second]->calls.front(), "SetBkMode 1");
}

TEST(PanelViewsTest, LabelsGoThroughTheHeldContext) {
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1).label[1] = "V(2)";
  RecordedViews views;
  views.views = {&f.view};
  views.held = &f.ctx;
  DrawCurveLabelsInViews(f.doc, views, 0, -1);
  EXPECT_EQ(views.acquired, 0);
  EXPECT_EQ(f.Texts(), std::vector<std::string>{"V(2)"});
  views.held = nullptr;
  DrawCurveLabelsInViews(f.doc, views, 0, -1);
  EXPECT_EQ(views.acquired, 1);
  EXPECT_EQ(views.released, 1);
}

// The curve's own pen serves while its colour stands; a branch colour or a
// cursor-followed branch gets a pen of its own.
TEST(PanelViewsTest, CurvePensFollowTheBranchColour) {
  struct CursorView : CAPView {
    using CAPView::CAPView;
    bool CursorBranchColour(int, int branch, ColorValue* colour) const override {
      if (branch != 2) return false;
      *colour = 0x00FF00;
      return true;
    }
  };
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  c.style.lineColor = 0x0000FF;
  CursorView view(&f.doc);
  bool created = true;
  view.SelectCurvePen(f.ctx, 0, 2, &created);
  EXPECT_FALSE(created);
  EXPECT_TRUE(view.HoldsCachedPens());
  view.cursorMode = view.cursorBranchHighlight = true;
  view.SelectCurvePen(f.ctx, 0, 1, &created);
  EXPECT_FALSE(created);
  view.SelectCurvePen(f.ctx, 0, 2, &created);
  EXPECT_TRUE(created);
  EXPECT_EQ(f.dc.calls.back(), "SelectPen 00FF00");
  // Outside cursor mode a paint frees the kept pens.
  view.cursorMode = false;
  view.OnDraw(f.ctx, {0, 0, 600, 400});
  EXPECT_FALSE(view.HoldsCachedPens());
}

TEST(PanelViewsTest, PanelClipNarrowsThePlotClipAndThePaint) {
  struct PanelView : CAPView {
    using CAPView::CAPView;
    RectI panelRect{0, 0, 300, 200};
    const RectI* PanelClip() const override { return &panelRect; }
  };
  PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  PanelView view(&f.doc);
  view.ClipPlotArea(f.ctx, {50, 20, 551, 151}, false);
  EXPECT_EQ(f.dc.calls, (std::vector<std::string>{"Clip 50,20-551,151", "IntersectClip 0,0-300,200"}));
  f.dc.calls.clear();
  view.ClipPlotArea(f.ctx, {50, 20, 551, 151}, true);
  EXPECT_EQ(f.dc.calls.back(), "IntersectClip 0,0-300,200");
}

// The full paint fills the page around the plots, never inside them.
TEST(PanelViewsTest, BackgroundSparesThePlotAreas) {
  PlotFixture f(2);
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  f.Place(1, 2, 0, {50, 180, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.doc.plotStyle.frameWidth = 1;
  f.view.layoutView.page.right = 590;
  f.view.layoutView.page.bottom = 350;
  f.view.DrawPlots(f.ctx, -1);
  std::vector<std::string> fills;
  int covered = 0;
  for (const std::string& call : f.dc.calls) {
    if (call.rfind("Rectangle", 0) == 0) break;  // the frames come next
    RectI r;
    if (std::sscanf(call.c_str(), "FillRect %d,%d-%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4)
      continue;
    fills.push_back(call);
    for (const RectI& plot : {RectI{50, 20, 550, 150}, RectI{50, 180, 550, 320}})
      EXPECT_FALSE(r.left < plot.right && r.right > plot.left && r.top < plot.bottom && r.bottom > plot.top)
          << call;
    covered += (r.right - r.left) * (r.bottom - r.top);
  }
  // 590 x 350 of page (the cell's right edge), less the two plots.
  EXPECT_EQ(covered, 590 * 350 - 500 * 130 - 500 * 140) << ::testing::PrintToString(fills);
}

// A complex-plane curve reads out, per cursor, the run variable and the
// value as a pair and in the chart's form.
TEST(PanelViewsTest, ChartReadOutsPerCursor) {
  PlotFixture f;
  PlotWaveform& c = f.Place(0, 1, 0, {50, 20, 550, 320}, -1, 1, 0.5, -1, 1, 0.5);
  c.plotKind = kPlotPolar;
  c.label[1] = "S11";
  c.xColumn = 1, c.yColumn = 2;
  f.doc.columns = {{1e3, 2e3}, {0.5, 0}, {0, 1}};
  c.cursorPoint[0] = 0, c.cursorPoint[1] = 1;
  std::string sink;
  f.view.DrawCurveLabel(f.ctx, 0, 1, 1, &sink);
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t k = sink.find('\t'); k != std::string::npos; start = k + 1, k = sink.find('\t', start))
    cells.push_back(sink.substr(start, k - start));
  cells.push_back(sink.substr(start));
  ASSERT_EQ(cells.size(), 7u) << sink;
  EXPECT_EQ(cells[0], "S11");
  char expected[700];
  FormatComplexValue(expected, sizeof expected, 2, c, {0, 1}, false, 0);
  EXPECT_EQ(cells[5], expected);
  FormatComplexValue(expected, sizeof expected, 2, c, {0, 1}, true, 0);
  EXPECT_EQ(cells[6], std::string(expected) + "\r\n");
  EXPECT_NE(cells[1], cells[4]);  // the run variable at each cursor
}

TEST(ToolTipRelayTest, AMoveTogglesTheTipOnceAndEveryMoveIsRelayed) {
  struct Tip : ToolTipControl {
    bool active = true;
    std::vector<std::string> sent;
    bool IsActive() const override { return active; }
    void Send(unsigned message, int w, const ToolTipMessage*) override {
      if (message == kToolTipActivate) active = w != 0;
      sent.push_back(std::to_string(message) + ":" + std::to_string(w));
    }
  } tip;
  RelayToolTipEvent(tip, {kMsgMouseMove, 10, 20});
  RelayToolTipEvent(tip, {kMsgMouseMove, 10, 20});
  RelayToolTipEvent(tip, {0x0201, 11, 20});  // not a move: nothing
  EXPECT_EQ(tip.sent, (std::vector<std::string>{"1025:0", "1025:1", "1031:0", "1031:0"}));
  EXPECT_TRUE(tip.active);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// In cursor mode a toggled option has the current curve's cursors erased
// before and drawn after; otherwise it only toggles.
TEST(CursorOptionTest, ToggleRedrawsTheCursorsInCursorMode) {
  struct CursorView : CAPView {
    using CAPView::CAPView;
    std::vector<std::string> calls;
    void EraseCursors(CDrawContext&, int plot) override { calls.push_back("erase " + std::to_string(plot)); }
    void DrawCursors(CDrawContext&, int plot) override { calls.push_back("draw " + std::to_string(plot)); }
  };
  testing::PlotFixture f(2);
  f.Place(0, 1, 0, {50, 20, 550, 150}, 0, 10, 1, -5, 5, 1);
  f.Place(1, 2, 0, {50, 180, 550, 320}, 0, 10, 1, -5, 5, 1);
  f.doc.selectedCurve = 1;
  CursorView view(&f.doc);
  std::int32_t option = 0;
  view.ToggleCursorOption(&f.ctx, &option);
  EXPECT_EQ(option, 1);
  EXPECT_TRUE(view.calls.empty());
  view.cursorMode = true;
  view.ToggleCursorOption(&f.ctx, &option);
  EXPECT_EQ(option, 0);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"erase 2", "draw 2"}));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The run label is asked for in full, and in its short form for a paint
// in cursor mode.
TEST(RunLabelModeTest, CursorModeDrawsTheShortForm) {
  struct ModeHost : ViewLayoutHost {
    using ViewLayoutHost::ViewLayoutHost;
    std::vector<int> modes;
    std::optional<std::string> RunLabelText(CAPDoc&, int, int mode) override {
      modes.push_back(mode);
      return mode ? "Full label" : "Short";
    }
  };
  for (bool cursor : {false, true}) {
    testing::PlotFixture f;
    PlotWaveform& c = f.doc.plotRecords[0];
    c.plotNumber = 1;
    c.expressionText[0] = "T";
    c.expressionText[1] = "V(1)";
    c.rangeLow[0] = 0, c.rangeHigh[0] = 10, c.gridStep[0] = 1;
    c.rangeLow[1] = -1, c.rangeHigh[1] = 1, c.gridStep[1] = 0.5;
    c.curveFlags = 0x4;
    f.doc.SetupScales();
    ModeHost host(f.view, f.ctx);
    f.view.layoutHost = &host;
    f.view.layoutView.page = {0, 0, 600, 400};
    f.view.cursorMode = cursor;
    if (f.view.DrawPlots(f.ctx, -1) == 1) f.view.DrawPlots(f.ctx, -1);
    ASSERT_FALSE(host.modes.empty());
    EXPECT_EQ(host.modes.back(), cursor ? 0 : 1);
    const auto texts = f.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), cursor ? "Short" : "Full"), texts.end()) << cursor;
    EXPECT_EQ(f.view.layoutView.runLabelMode, 1);
  }
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// A thumbnail copies the main plot before it paints and marks the visible
// range after, also when it only erases; not while a print job runs.
TEST(ThumbnailPaintTest, CopyBeforeAndRangeAfter) {
  struct ThumbView : CAPView {
    using CAPView::CAPView;
    std::vector<std::string> steps;
    void CopyMainPlot() override { steps.push_back("copy"); }
    void DrawRangeRect(CDrawContext&) override { steps.push_back("range"); }
  };
  testing::PlotFixture f;
  f.Place(0, 1, 0, {50, 20, 550, 320}, 0, 10, 1, -5, 5, 1);
  ThumbView view(&f.doc);
  view.thumbnail = true;
  view.OnDraw(f.ctx, {0, 0, 600, 400});  // nothing stored: erase only
  EXPECT_EQ(view.steps, (std::vector<std::string>{"copy", "range"}));
  view.steps.clear();
  view.printJobRunning = true;
  view.OnDraw(f.ctx, {0, 0, 600, 400});
  EXPECT_TRUE(view.steps.empty());
}

}  // namespace
}  // namespace orvx
