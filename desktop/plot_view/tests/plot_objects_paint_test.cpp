// The graphic objects of a plot view: their style on creation, where their
// points land (curve values, plot-area units, pinned polygon corners), which
// pass draws them, their hit tests and the "=" formulas of texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/context/plot_graphic_object.h"
#include "desktop/plot_view/plot_view.h"
#include "desktop/plot_view/tests/plot_fixture.h"
#include "desktop/plot_view/text_tags.h"

namespace orvx::testing {
namespace {

PlotGraphicObject* NewObject(CAPDoc& doc, int kind, int curve) {
  PlotGraphicObject* o = doc.NewGraphicObject();
  o->objectKind = kind;
  o->recordIndex = o->recordIndex2 = curve;
  StyleForKind(*o, kind, PlotObjectStyle{});
  return o;
}

bool Called(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST(PlotObjectStyle, EachKindTakesTheDefaultsItKeeps) {
  struct Case {
    int kind;
    std::uint32_t line, fill;  // the defaults
    std::uint32_t wantLine, wantFill;
    std::uint8_t wantHatch;
  };
  constexpr std::uint32_t D = kDefaultFill;
  const Case cases[] = {
      {kObjRectangle, D, D, kNewShapeLineColour, D, 3},  // nothing shown: an outline
      {kObjRectangle, D, 0xFF, D, 0xFF, 3},              // filled: no outline needed
      {kObjPolygon, D, 0xFF, D, 0xFF, 3},
      {kObjText, D, D, D, D, 3},                         // a text keeps all of them
      {kObjLine, D, 0xFF, kNewShapeLineColour, D, kNoHatch},  // no fill, no hatch
      {kObjTag, 0x123, 0xFF, 0x123, D, kNoHatch},
      {kObjPicture, 0x123, 0xFF, D, D, kNoHatch},  // a picture none
  };
  for (const Case& c : cases) {
    PlotGraphicObject o{};
    PlotObjectStyle defaults;
    defaults.width = 3;
    defaults.lineColour = c.line;
    defaults.fillColour = c.fill;
    defaults.fillPattern = 3;
    StyleForKind(o, c.kind, defaults);
    EXPECT_EQ(o.lineColour, c.wantLine) << c.kind;
    EXPECT_EQ(o.fillColour, c.wantFill) << c.kind;
    EXPECT_EQ(o.fillPattern, c.wantHatch) << c.kind;
    EXPECT_EQ(o.width, c.kind == kObjPicture ? 1 : 3) << c.kind;
  }
  std::string fillable;
  for (int kind = 0; kind <= 19; ++kind)
    if (KindHasFillColor(kind)) fillable += std::to_string(kind) + " ";
  EXPECT_EQ(fillable, "2 3 4 6 10 11 12 18 ");
  EXPECT_STREQ(PlotObjectKindName(11), "Poly");
  EXPECT_STREQ(PlotObjectKindName(19), "TitleBlock");
}

TEST(PlotObjectPoints, PlotAreaUnitsAndPinnedCornersFollowTheAxes) {
  PlotFixture f;
  f.Place(0, 0, 0, {100, 50, 500, 350}, 0, 10, 1, 0, 1, 0.1);
  f.view.layoutView.page = {0, 0, 600, 400};
  // 5000, 5000 is the middle of the drawing rectangle, and back again.
  const PointI mid = f.view.ObjectToDevice(-1, 5000, 5000);
  EXPECT_EQ(mid.x, 300);
  EXPECT_EQ(mid.y, 200);
  double x = 0, y = 0;
  f.view.DeviceToObject(-1, {150, 100}, &x, &y);
  EXPECT_DOUBLE_EQ(x, 2500);
  EXPECT_DOUBLE_EQ(y, 2500);

  PlotGraphicObject* polygon = NewObject(f.doc, kObjPolygon, 0);
  ASSERT_EQ(EnsurePolygonCapacity(*polygon, 2), 0);
  polygon->points[0] = 5, polygon->points[1] = 0.5;
  polygon->pointEdges[2] = 1, polygon->pointEdges[3] = 2;  // vertex 1: X at the minimum, Y at the maximum
  const PointI free = f.view.VertexToDevice(*polygon, 0);
  EXPECT_EQ(free.x, 300);
  EXPECT_EQ(free.y, 200);
  PointI pinned = f.view.VertexToDevice(*polygon, 1);
  EXPECT_EQ(pinned.x, -100);
  EXPECT_EQ(pinned.y, -100);
  // Reversed axes put the pins on the other sides.
  f.doc.plotRecords[0].span[0] = -10;
  f.doc.plotRecords[0].span[1] = -1;
  pinned = f.view.VertexToDevice(*polygon, 1);
  EXPECT_EQ(pinned.x, 700);
  EXPECT_EQ(pinned.y, 500);
  // Growth keeps the vertices.
  ASSERT_EQ(EnsurePolygonCapacity(*polygon, 40), 0);
  EXPECT_EQ(polygon->pointCount, 40);
  EXPECT_EQ(polygon->points[0], 5);
  EXPECT_EQ(polygon->pointEdges[3], 2);
  EXPECT_NE(EnsurePolygonCapacity(*polygon, kMaxPolygonVertices + 1), 0);
  EXPECT_EQ(polygon->pointCount, 40);
}

TEST(PlotObjectPasses, BehindCurvesSelectedOrphanedAndUnplacedObjects) {
  PlotFixture f;
  f.Place(0, 0, 0, {100, 50, 500, 350}, 0, 10, 1, 0, 1, 0.1);
  f.view.layoutView.page = {0, 0, 600, 400};
  PlotGraphicObject* rect = NewObject(f.doc, kObjRectangle, 0);
  rect->x1 = 1, rect->y1 = 0.9, rect->x2 = 3, rect->y2 = 0.6;
  const std::string drawn = "Rectangle " + std::to_string(ScaleToAxis(f.doc.plotRecords[0], 0, 0, 1.0));
  auto pass = [&](int p) {
    f.dc.calls.clear();
    f.view.DrawGraphicObjects(f.ctx, -1, p);
    return f.dc.calls;
  };
  EXPECT_TRUE(Called(pass(0), drawn));
  EXPECT_FALSE(Called(pass(1), drawn));
  rect->behindCurves = 1;
  EXPECT_FALSE(Called(pass(0), drawn));
  EXPECT_TRUE(Called(pass(1), drawn));
  // A selected one always lies on top.
  rect->flags |= kObjSelected;
  EXPECT_TRUE(Called(pass(0), drawn));
  EXPECT_FALSE(Called(pass(1), drawn));
  rect->flags &= ~kObjSelected;
  rect->behindCurves = 0;
  // Orphaned, on a plot not laid out, or on a curve that is gone: not drawn.
  rect->flags |= kObjHidden;
  EXPECT_FALSE(Called(pass(0), "Rectangle"));
  rect->flags &= ~kObjHidden;
  std::swap(f.doc.plotRecords[0].panelRects[0][1], f.doc.plotRecords[0].panelRects[0][3]);
  EXPECT_FALSE(Called(pass(0), "Rectangle"));
  std::swap(f.doc.plotRecords[0].panelRects[0][1], f.doc.plotRecords[0].panelRects[0][3]);
  rect->recordIndex = 5;
  EXPECT_FALSE(Called(pass(0), "Rectangle"));
  // In plot-area units it is drawn without a curve.
  rect->recordIndex = -1;
  rect->x1 = 0, rect->y1 = 0, rect->x2 = 5000, rect->y2 = 5000;
  EXPECT_TRUE(Called(pass(0), "Rectangle 0,0-301,201"));
  // An unfilled polygon is an open polyline in the outline colour.
  PlotGraphicObject* polygon = NewObject(f.doc, kObjPolygon, -1);
  ASSERT_EQ(EnsurePolygonCapacity(*polygon, 3), 0);
  const std::vector<std::string> calls = pass(0);
  EXPECT_TRUE(Called(calls, "Polyline"));
  EXPECT_TRUE(Called(calls, "SelectPen 800000"));
  polygon->fillColour = 0xFF;
  EXPECT_TRUE(Called(pass(0), "Polygon"));
}

TEST(PlotObjectHits, OutlinesFillsPolygonsAndThinTexts) {
  PlotFixture f;
  f.view.layoutView.page = {0, 0, 1000, 1000};
  PlotGraphicObject* rect = NewObject(f.doc, kObjRectangle, -1);
  rect->x1 = 1000, rect->y1 = 1000, rect->x2 = 3000, rect->y2 = 3000;  // 100..300 px
  EXPECT_TRUE(f.view.HitTestGraphicObject(&f.ctx, *rect, {100, 200}));
  EXPECT_FALSE(f.view.HitTestGraphicObject(&f.ctx, *rect, {200, 200}));  // unfilled: only its outline
  rect->fillColour = 0xFF;
  EXPECT_TRUE(f.view.HitTestGraphicObject(&f.ctx, *rect, {200, 200}));
  rect->flags |= kObjHidden;
  EXPECT_FALSE(f.view.HitTestGraphicObject(&f.ctx, *rect, {200, 200}));

  PlotGraphicObject* polygon = NewObject(f.doc, kObjPolygon, -1);
  ASSERT_EQ(EnsurePolygonCapacity(*polygon, 3), 0);
  const double v[] = {1000, 1000, 3000, 1000, 1000, 3000};
  std::copy(std::begin(v), std::end(v), polygon->points);
  EXPECT_TRUE(f.view.HitTestGraphicObject(&f.ctx, *polygon, {200, 104}));   // within 4 of an edge
  EXPECT_FALSE(f.view.HitTestGraphicObject(&f.ctx, *polygon, {200, 106}));
  EXPECT_FALSE(f.view.HitTestGraphicObject(&f.ctx, *polygon, {150, 150}));  // open: not inside
  polygon->fillColour = 0xFF;
  EXPECT_TRUE(f.view.HitTestGraphicObject(&f.ctx, *polygon, {150, 150}));

  // An empty text is thinner than 4 pixels: hit within 4 around it.
  PlotGraphicObject* text = NewObject(f.doc, kObjText, -1);
  text->x1 = 5000, text->y1 = 5000;
  EXPECT_TRUE(f.view.HitTestGraphicObject(&f.ctx, *text, {504, 503}));
  EXPECT_FALSE(f.view.HitTestGraphicObject(&f.ctx, *text, {506, 500}));
  // The click finds the selected one first.
  rect->flags = kObjSelected;
  rect->fillColour = 0xFF;
  polygon->fillColour = 0xFF;
  EXPECT_EQ(f.view.GraphicObjectAt(&f.ctx, {150, 150}), rect);
}

// Objects follow their curves by id: one whose curve went is orphaned (kept,
// not drawn), and shows again in place when a curve with that id returns.
TEST(PlotObjectBinding, AnOrphanShowsAgainWhenItsCurveReturns) {
  PlotFixture f(2);
  f.Place(0, 0, 0, {100, 50, 500, 350}, 0, 10, 1, 0, 1, 0.1);
  f.Place(1, 0, 0, {100, 50, 500, 350}, 0, 10, 1, 0, 1, 0.1);
  f.doc.plotRecords[0].aliasId = 7;
  f.doc.plotRecords[1].aliasId = 9;
  PlotGraphicObject* text = NewObject(f.doc, kObjText, 1);
  text->curveId = 9;
  text->x1 = 2.5, text->y1 = 0.25;
  ASSERT_TRUE(SetTextObjectText(*text, "bound"));
  PlotGraphicObject* unbound = NewObject(f.doc, kObjLine, 0);
  unbound->curveId = 0;  // no id recorded: the index stands and gives it
  f.doc.RebindGraphicObjects();
  EXPECT_EQ(text->recordIndex, 1);
  EXPECT_FALSE(text->flags & kObjHidden);
  EXPECT_EQ(unbound->curveId, 7);

  f.doc.plotRecords[1].aliasId = 11;  // the curve with id 9 is gone
  f.doc.RebindGraphicObjects();
  EXPECT_TRUE(text->flags & kObjHidden);
  EXPECT_EQ(f.doc.graphicObjects.count, 2);
  f.dc.calls.clear();
  f.view.DrawGraphicObjects(f.ctx, -1, 0);
  EXPECT_FALSE(Called(f.dc.calls, "DrawText bound"));

  f.doc.plotRecords[0].aliasId = 9;  // back, now first in the list
  f.doc.RebindGraphicObjects();
  EXPECT_FALSE(text->flags & kObjHidden);
  EXPECT_EQ(text->recordIndex, 0);
  EXPECT_EQ(text->x1, 2.5);
  EXPECT_EQ(text->y1, 0.25);
  f.dc.calls.clear();
  f.view.DrawGraphicObjects(f.ctx, -1, 0);
  EXPECT_TRUE(Called(f.dc.calls, "DrawText bound"));
  EXPECT_FALSE(Called(f.dc.calls, "SetWorldTransform"));
  // A turned text is drawn under a turn of (360 - 90) degrees about its
  // anchor, and the context's transform comes back.
  text->angle = 90;
  f.dc.calls.clear();
  f.view.DrawGraphicObjects(f.ctx, -1, 0);
  const PointI a = f.view.ObjectToDevice(0, 2.5, 0.25);
  std::string first;
  for (const std::string& c : f.dc.calls)
    if (c.rfind("SetWorldTransform", 0) == 0 && first.empty()) first = c;
  double m[6] = {};
  ASSERT_EQ(std::sscanf(first.c_str(), "SetWorldTransform %lf %lf %lf %lf %lf %lf", &m[0], &m[1], &m[2], &m[3],
                        &m[4], &m[5]),
            6);
  const double want[6] = {0, -1, 1, 0, static_cast<double>(a.x - a.y), static_cast<double>(a.y + a.x)};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], want[i], 1e-9) << i;
  EXPECT_EQ(f.dc.GetWorldTransform(), XForm{});
}

TEST(TextFormulas, AnEqualsTextShowsItsValueAndAFailureSwitchesItOff) {
  PlotFixture f;
  PlotGraphicObject* text = AddTextTag(f.doc, "=1+2", 0, 0, -1, 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(EvaluateTextObject(f.doc, *text, 0), 0);
  EXPECT_STREQ(TextObjectShownText(*text), "1+2=3");
  EXPECT_STREQ(text->text, "=1+2");

  ASSERT_TRUE(SetTextObjectText(*text, "=1+*"));
  EXPECT_NE(EvaluateTextObject(f.doc, *text, 0), 0);
  EXPECT_STREQ(text->text, ";=1+*");
  const std::string shown = TextObjectShownText(*text);
  EXPECT_EQ(shown.rfind("=1+*=", 0), 0u) << shown;
  // From the next evaluation on it is plain text.
  EXPECT_EQ(RefreshTextObjects(f.doc, 0), 1);
  EXPECT_STREQ(TextObjectShownText(*text), ";=1+*");
}


TEST(PlotMessageObject, OneReusedTextDrawnWithoutCurvesAndRemovedByKind) {
  PlotFixture f(0);
  f.view.layoutView.page = {0, 0, 600, 400};
  PlotGraphicObject* user = NewObject(f.doc, kObjRectangle, -1);
  f.doc.ShowMessageText("");
  EXPECT_FALSE(f.doc.HasMessageObject());
  EXPECT_FALSE(f.view.HasMessageObject());
  f.doc.ShowMessageText("Error: first");
  f.doc.ShowMessageText("Error: second");
  int messages = 0;
  PlotGraphicObject* message = nullptr;
  for (CNode* node = f.doc.graphicObjects.head; node; node = node->next) {
    auto* o = static_cast<PlotGraphicObject*>(node);
    if (o->listKind == kListMessage) ++messages, message = o;
  }
  ASSERT_EQ(messages, 1);
  EXPECT_TRUE(f.view.HasMessageObject());
  EXPECT_EQ(message->objectKind, kObjText);
  EXPECT_STREQ(TextObjectShownText(*message), "Error: second");
  EXPECT_EQ(message->recordIndex, -1);
  EXPECT_EQ(message->curveId, -1);
  EXPECT_EQ(message->x1, 2);
  EXPECT_EQ(message->y1, 2);
  EXPECT_EQ(message->lineColour, 0u);
  EXPECT_EQ(message->fillColour, 0xFFFFFFu);
  EXPECT_EQ(message->width, 1);  // the creation width would black the box out
  // A plot without curves still draws it, in plot-area units.
  f.dc.calls.clear();
  f.view.DrawGraphicObjects(f.ctx, -1, 0);
  const std::vector<std::string> texts = f.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Error:"), texts.end());
  EXPECT_TRUE(f.doc.RemoveMessageObjects());
  EXPECT_FALSE(f.doc.RemoveMessageObjects());
  EXPECT_FALSE(f.doc.HasMessageObject());
  EXPECT_EQ(f.doc.graphicObjects.head, user);
}

}  // namespace
}  // namespace orvx::testing
