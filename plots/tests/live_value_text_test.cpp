// Performance tags kept live against a plot document of stored points: the
// marker kind and points the function found, the value text, the refit
// and what a repeated refresh does.
#include "plots/performance/live_value_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/services.h"
#include "core/str/str.h"
#include "engine/context/documents.h"
#include "engine/context/plot_graphic_object.h"
#include "engine/context/thread.h"
#include "plots/performance/performance_context.h"
#include "plots/tests/column_plot.h"

namespace orvx {
namespace {

using StorePlot = testing::ColumnPlot;

// One view of panel 0 that shows every curve; device = 10 x world units
// (Y downwards), the plot rectangle 0..100 x 0..100.
class OneView : public ILiveTagViews {
 public:
  CMDIView* ViewOfPanel(CAPDoc&, int panel) override { return panel == 0 ? view() : nullptr; }
  int PanelOfCurve(CAPDoc& doc, int curve, int) override { return curve < doc.recordCount ? shownPanel : -1; }
  PageRect ObjectRect(CMDIView*, const PlotGraphicObject& t) override {
    return {Px(std::min(t.x1, t.x2)), Py(std::max(t.y1, t.y2)), Px(std::max(t.x1, t.x2)),
            Py(std::min(t.y1, t.y2))};
  }
  PageRect MarkerBounds(CMDIView* v, PlotGraphicObject& t) override { return ObjectRect(v, t); }
  PageRect PlotRect(CMDIView*, int curve) override { return curve == 1 ? secondPlot : plot; }
  void SetObjectPoints(CMDIView*, PlotGraphicObject& t, const PageRect& r, unsigned mask) override {
    if (mask & 0x100) t.x1 = r.left / 10.0;
    if (mask & 0x200) t.x2 = r.right / 10.0;
    if (mask & 0x400) t.y1 = (100 - r.top) / 10.0;
    if (mask & 0x800) t.y2 = (100 - r.bottom) / 10.0;
  }
  void InvalidateObject(CAPDoc&, PlotGraphicObject&) override { ++invalidated; }
  void DrawObject(CAPDoc&, PlotGraphicObject&) override { ++drawn; }
  void UpdateViews(CAPDoc&) override { ++updated; }

  static int Px(double x) { return static_cast<int>(x * 10); }
  static int Py(double y) { return static_cast<int>(100 - y * 10); }
  CMDIView* view() { return reinterpret_cast<CMDIView*>(this); }  // never dereferenced
  PageRect plot{0, 0, 100, 100};
  PageRect secondPlot{0, 0, 100, 100};
  int shownPanel = 0;
  int invalidated = 0, drawn = 0, updated = 0;
};

std::vector<double> Ramp(int n, double from, double to) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + (to - from) * i / (n - 1));
  return v;
}

class LiveValueText : public ::testing::Test {
 protected:
  void SetUp() override {
    circuit = NewCTDocument(2);
    ASSERT_NE(circuit, nullptr);
    plot.ownerDoc = circuit;
    ASSERT_EQ(AllocPlotRecords(&plot.plotRecords, &plot.recordTotal, 2), 0);
    plot.recordCount = 2;
    SetCurve(0, Ramp(11, 0, 10), Ramp(11, 0, 1), "V(OUT)");
    SetCurve(1, Ramp(11, 0, 10), Ramp(11, 0, 1), "V(IN)");
    GetDocThread(circuit)->runPlotDocument = &plot;
    InstallPerformanceFunctions();
    SetLiveTagViews(&views);
    tag = plot.NewGraphicObject();
    ASSERT_NE(tag, nullptr);
    tag->objectKind = kObjPointTag;
    tag->panel = 0;
    tag->recordIndex = 0;
    tag->x1 = tag->x2 = 5;
    tag->y1 = tag->y2 = 5;
  }
  void TearDown() override {
    SetLiveTagViews(nullptr);
    GetDocThread(circuit)->runPlotDocument = nullptr;
    plot.graphicObjects.FreeAll();
    plot.ownerDoc = nullptr;
    delete circuit;
  }
  void SetCurve(int i, std::vector<double> x, std::vector<double> y, const char* text) {
    plot.SetCurve(i, std::move(x), std::move(y), text).branchStarts = {0};
  }

  int Update(const char* expression, bool drawNow = false, bool refit = true) {
    str_pcpy(&tag->expression, expression);
    return UpdateLiveValueText(plot, *tag, drawNow, refit);
  }
  std::string Shown() const { return tag->text ? tag->text : "<null>"; }

  ScopedServicesReset services;
  CCTDoc* circuit = nullptr;
  StorePlot plot;
  OneView views;
  PlotGraphicObject* tag = nullptr;
};

TEST_F(LiveValueText, ARiseTimeTagMarksBothCrossingsWithItsLineInTheMiddle) {
  // Rise_Time on a ramp 0..1 over X 0..10: crossings at X 1 and 9, 8 apart.
  EXPECT_EQ(Update("Rise_Time(V(OUT),1,1,0.1,0.9)"), 1);
  EXPECT_EQ(Shown(), "Rise_Time(V(OUT),1,1,0.1,0.9)=8 ");  // a blank where a suffix goes
  EXPECT_EQ(tag->subKind, 9);
  EXPECT_EQ(tag->performanceFunction, 0);
  EXPECT_NEAR(tag->x1, 1, 1e-12);
  EXPECT_NEAR(tag->y1, 0.1, 1e-12);
  EXPECT_NEAR(tag->x2, 9, 1e-12);
  EXPECT_NEAR(tag->y2, 0.9, 1e-12);
  EXPECT_NEAR(tag->level, 0.5, 1e-12);
  EXPECT_EQ(tag->invalid, 0);

  // The same again: nothing changed, nothing drawn.
  views.drawn = 0;
  EXPECT_EQ(Update("Rise_Time(V(OUT),1,1,0.1,0.9)", true), 0);
  EXPECT_EQ(views.drawn, 0);
  EXPECT_EQ(views.invalidated, 0);

  // On the other curve: the tag follows it.
  EXPECT_EQ(Update("Rise_Time(V(IN),1,1,0.1,0.9)", true), 1);
  EXPECT_EQ(tag->recordIndex, 1);
  EXPECT_EQ(tag->recordIndex2, 1);
  EXPECT_EQ(views.invalidated, 1);
  EXPECT_EQ(views.drawn, 1);
}

TEST_F(LiveValueText, ADigitalCurvesDimensionLineSitsBelowTheRows) {
  plot.plotRecords[0].digital = 1;
  constexpr double k0 = 8, kR = 9, k1 = 11;
  plot.columns[1] = {k0, k0, kR, k1, k1, k1, k1, k1, k1, k1, k1};
  Update("Rise_Time(V(OUT),1,1,0,0)");
  EXPECT_EQ(tag->subKind, 9) << Shown();
  EXPECT_EQ(tag->level, -1.2);
}

TEST_F(LiveValueText, KindsAndTextsByExpression) {
  struct Case {
    const char* expression;
    int kind;
    const char* shown;  // null: starts with the expression and "="
  };
  const Case cases[] = {
      {"", 12, "No Value"},
      {"High_Y(V(OUT),1)", 8, "High_Y(V(OUT),1)=1 "},
      // Two functions, or a function that is not the last step: plain text.
      {"Rise_Time(V(OUT),1,1,0.1,0.9)*2", 12, "Rise_Time(V(OUT),1,1,0.1,0.9)*2=16 "},
      {"Rise_Time(V(OUT),1,2,0.1,0.9)", 12, "Rise_Time(V(OUT),1,2,0.1,0.9)=Not found"},
      {"Rise_Time(V(NONE),1,1,0.1,0.9)", 12, nullptr},
  };
  for (const Case& c : cases) {
    Update(c.expression);
    EXPECT_EQ(tag->subKind, c.kind) << c.expression << " " << Shown();
    if (c.shown)
      EXPECT_EQ(Shown(), c.shown);
    else
      EXPECT_EQ(Shown().rfind(std::string(c.expression) + "=", 0), 0u) << Shown();
  }
}

TEST_F(LiveValueText, AYRangeTagExchangesXAndY) {
  // Y_Range(N, X low, X high): the Y span between X 2 and 8, 0.2 .. 0.8.
  EXPECT_EQ(Update("Y_Range(V(OUT),1,1,2,8)"), 1);
  EXPECT_EQ(tag->subKind, 7) << Shown();
  EXPECT_EQ(Shown(), "Y_Range(V(OUT),1,1,2,8)=600m");
  // The function gives its points as (Y, X): the tag has them as (X, Y).
  EXPECT_NEAR(tag->x1, 2, 1e-12);
  EXPECT_NEAR(tag->y1, 0.2, 1e-12);
  EXPECT_NEAR(tag->x2, 8, 1e-12);
  EXPECT_NEAR(tag->y2, 0.8, 1e-12);
  EXPECT_NEAR(tag->level, 5, 1e-12);  // the middle of the two X values
}

TEST_F(LiveValueText, ATagThatCannotBePlacedKeepsItsTextAndIsMarked) {
  Update("High_Y(V(OUT),1)");
  const std::string before = Shown();
  views.shownPanel = -1;  // no view shows the curve
  EXPECT_EQ(Update("Rise_Time(V(OUT),1,1,0.1,0.9)"), 0);
  EXPECT_EQ(tag->invalid, 1);
  EXPECT_EQ(Shown(), before);
  // An orphaned tag is left alone.
  views.shownPanel = 0;
  tag->flags |= kObjHidden;
  EXPECT_EQ(Update("Rise_Time(V(OUT),1,1,0.1,0.9)"), 0);
  EXPECT_EQ(Shown(), before);
}

TEST_F(LiveValueText, ATagWhoseCurveARunDroppedIsOrphanedUntilTheCurveIsBack) {
  plot.kind = kKindPlot2D;
  plot.plotRecords[0].aliasId = 7;
  plot.plotRecords[1].aliasId = 8;
  Update("High_Y(V(IN),1)");
  EXPECT_EQ(tag->curveId, 8);  // followed by id
  const std::string before = Shown();
  // The next run has V(IN) first: the tag goes with it, not orphaned.
  plot.plotRecords[0].aliasId = 8;
  plot.plotRecords[1].aliasId = 9;
  EXPECT_EQ(MarkOrphanedTags(plot), 0);
  EXPECT_EQ(tag->recordIndex, 0);
  EXPECT_EQ(tag->flags & kObjHidden, 0u);
  // A run without it: orphaned, its text kept through the refresh.
  plot.plotRecords[0].aliasId = 7;
  EXPECT_EQ(MarkOrphanedTags(plot), 1);
  EXPECT_NE(tag->flags & kObjHidden, 0u);
  EXPECT_EQ(UpdateAllLiveValueTexts(plot, false, true), 0);
  EXPECT_EQ(Shown(), before);
  // Back again: refreshed as before.
  plot.plotRecords[1].aliasId = 8;
  EXPECT_EQ(MarkOrphanedTags(plot), 1);
  EXPECT_EQ(tag->flags & kObjHidden, 0u);
  EXPECT_EQ(tag->recordIndex, 1);
  // A tag that follows no curve by id is left as it is.
  tag->curveId = -1;
  EXPECT_EQ(MarkOrphanedTags(plot), 0);
}

TEST_F(LiveValueText, APlainTextTagOutsideItsPlotIsMovedBackIntoIt) {
  tag->x1 = tag->x2 = 50;  // far right of the plot
  tag->y1 = tag->y2 = 5;
  Update("Average(V(OUT),1,0,10)");
  EXPECT_EQ(tag->subKind, 12) << Shown();
  // Set from the plot's corners: 0..10 by 0..10 in world units.
  EXPECT_EQ(tag->x1, 0);
  EXPECT_EQ(tag->x2, 10);
  // In a polar plot the points go to zero.
  tag->x1 = tag->x2 = 50;
  plot.plotRecords[0].plotKind = kPlotPolar;
  str_free(&tag->text);
  Update("Average(V(OUT),1,0,5)");
  EXPECT_EQ(tag->x1, 0);
  EXPECT_EQ(tag->y2, 0);
}

TEST_F(LiveValueText, APlainTextTagMovedToAnotherPlotLandsInsideIt) {
  Update("Average(V(OUT),1,0,10)");
  plot.plotRecords[1].plotNumber = 2;
  views.secondPlot = {100, 0, 200, 100};
  Update("Average(V(IN),1,0,10)");
  EXPECT_EQ(tag->recordIndex, 1);
  // Its old place lies outside that plot: the plot shrunk by 10 units.
  EXPECT_EQ(tag->x1, 11);
  EXPECT_EQ(tag->x2, 19);
  EXPECT_EQ(tag->y1, 9);
  EXPECT_EQ(tag->y2, 1);
}

TEST_F(LiveValueText, AllTagsOfTheDocumentAndTheirRepaint) {
  PlotGraphicObject* second = plot.NewGraphicObject();
  ASSERT_NE(second, nullptr);
  second->objectKind = kObjPointTag;
  second->panel = 0;
  str_pcpy(&second->expression, "High_Y(V(IN),1)");
  str_pcpy(&tag->expression, "Rise_Time(V(OUT),1,1,0.1,0.9)");
  EXPECT_EQ(UpdateAllLiveValueTexts(plot, true, true), 1);
  EXPECT_EQ(views.updated, 1);
  EXPECT_EQ(std::string(second->text), "High_Y(V(IN),1)=1 ");
  EXPECT_EQ(UpdateAllLiveValueTexts(plot, true, true), 0);
  EXPECT_EQ(views.updated, 1);
  // Without point data nothing is refreshed.
  for (int i = 0; i < 2; ++i) {
    plot.plotRecords[i].branchStarts.clear();
    plot.plotRecords[i].lastPoint.clear();
  }
  str_pcpy(&tag->expression, "High_Y(V(OUT),1)");
  EXPECT_EQ(UpdateAllLiveValueTexts(plot, true, true), 0);
}

}  // namespace
}  // namespace orvx
