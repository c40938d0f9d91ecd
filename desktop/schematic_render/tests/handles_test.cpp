#include "desktop/schematic_render/handles.h"

#include <gtest/gtest.h>

#include "paint_fixture.h"
#include "desktop/schematic_render/pane_painter.h"

namespace orvx {
namespace {

std::vector<std::string> Rectangles(std::vector<std::string> calls) {
  std::vector<std::string> out;
  for (std::string& c : calls)
    if (c.rfind("Rectangle", 0) == 0) out.push_back(std::move(c));
  return out;
}

void SetZoom(CRecordingDC& dc, double zoom) {
  int w, v;
  ZoomExtents(zoom, &w, &v);
  dc.SetMapMode(kMapAnisotropic);
  dc.SetWindowExt(w, w);
  dc.SetViewportExt(v, v);
}

TEST(Handles, TableOrderAndHitCodes) {
  const unsigned masks[] = {0x01, 0x08, 0x20, 0x40, 0x80, 0x10, 0x04, 0x02};
  const int hits[] = {0x500, 0x400, 0x600, 0x200, 0xA00, 0x800, 0x900, 0x100};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(kHandleTable[i].mask, masks[i]);
    EXPECT_EQ(kHandleTable[i].hitCode, hits[i]);
  }
  // All eight handles of a rectangle, in table order, each 6 by 6 pixels at
  // zoom 1 around its point.
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  DrawHandles(ctx, {100, 50, 0, 0}, kHandleSquares, 0xFF, 0xFFFFFF, kHandlesAll, kPaintNormal, 0);
  EXPECT_EQ(
      Rectangles(dc.Take()),
      (std::vector<std::string>{"Rectangle -2,-2-4,4", "Rectangle 48,-2-54,4", "Rectangle 98,-2-104,4",
                                "Rectangle 98,23-104,29", "Rectangle 98,48-104,54", "Rectangle 48,48-54,54",
                                "Rectangle -2,48-4,54", "Rectangle -2,23-4,29"}));
  // Mask 0x100 sets them 3 units outside; a 0 by 0 rectangle puts them on
  // one point; XOR feedback draws none.
  int v[6];
  HandleCoordinates({10, 10, 20, 20}, kHandlesOutside | 0x81, v);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[3], 23);
  EXPECT_EQ(v[4], 15);
  DrawHandles(ctx, {5, 5, 5, 5}, kHandleSquares, 0xFF, 0xFFFFFF, kHandlesDiamond, kPaintNormal, 0);
  const auto same = Rectangles(dc.Take());
  ASSERT_EQ(same.size(), 4u);
  for (const std::string& r : same) EXPECT_EQ(r, "Rectangle 3,3-9,9");
  DrawHandles(ctx, {0, 0, 9, 9}, kHandleSquares, 0xFF, 0xFFFFFF, kHandlesAll, kPaintXor, 0);
  EXPECT_TRUE(dc.Take().empty());
}

TEST(Handles, AnchorIsTheFirstHandleOfTheMask) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  DrawHandles(ctx, {0, 0, 40, 40}, kHandleSquares | kHandleAnchor, 0xFF, 0xFFFFFF, kHandlesLineEnds,
              kPaintNormal, 0x00FF00);
  const auto calls = dc.Take();
  // The top-left corner in the anchor colour, then the end point with the
  // handle tools.
  EXPECT_EQ(test::CountCalls(calls, "SelectBrush solid 00FF00"), 1);
  EXPECT_EQ(Rectangles(calls), (std::vector<std::string>{"Rectangle -2,-2-4,4", "Rectangle 38,38-44,44"}));
}

TEST(Handles, SquaresKeepTheirScreenSize) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  SetZoom(dc, 2);
  const RectI r = MarkerSquareRect(ctx, 100, 100);
  EXPECT_EQ(r.right - r.left, 11);  // 5.5 pixels at two units a pixel
  EXPECT_EQ(r.left, 96);
  SetZoom(dc, 1);
  const RectI one = MarkerSquareRect(ctx, 100, 100);
  EXPECT_EQ(one.right - one.left, 6);
}

TEST(LineEnds, Geometry) {
  struct Case {
    PointI p0, p1;
    int s1, s2;
    unsigned style;
    PointI sideOne, sideTwo, centre;
  } cases[] = {
      // Horizontal to the right: base 2 * size behind the tip.
      {{0, 0}, {100, 0}, 4, 4, kEndTriangle, {92, -4}, {92, 4}, {96, 0}},
      // Vertical up and down face opposite ways.
      {{0, 100}, {0, 0}, 4, 4, kEndArrow, {-4, 8}, {4, 8}, {0, 4}},
      {{0, 0}, {0, 100}, 4, 4, kEndArrow, {-4, 92}, {4, 92}, {0, 96}},
      // A zero-length segment takes the length 1e-22 and stays finite.
      {{5, 5}, {5, 5}, 4, 4, kEndTriangle, {5, 1}, {5, 9}, {5, 5}},
  };
  for (const Case& c : cases) {
    const LineEndPoints e = GetLineEndPoints(c.p0, c.p1, c.s1, c.s2, c.style);
    EXPECT_EQ(e.tip, c.p1);
    EXPECT_EQ(e.sideOne, c.sideOne) << e.sideOne.x << "," << e.sideOne.y;
    EXPECT_EQ(e.sideTwo, c.sideTwo) << e.sideTwo.x << "," << e.sideTwo.y;
    EXPECT_EQ(e.centre, c.centre);
  }
  // A diamond is half as long and gets its back point.
  const LineEndPoints d = GetLineEndPoints({0, 0}, {100, 0}, 4, 4, kEndDiamond);
  EXPECT_EQ(d.sideOne, (PointI{96, -4}));
  EXPECT_EQ(d.back, (PointI{92, 0}));
}

TEST(LineEnds, EachEndTakesItsNibble) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  const unsigned style = 0x2001;
  DrawLineEnd(ctx, {0, 0}, {100, 0}, LineEndStyleOf(style, false), 4, 0);
  DrawLineEnd(ctx, {100, 0}, {0, 0}, LineEndStyleOf(style, true), 4, 0);
  EXPECT_EQ(dc.Take(), (std::vector<std::string>{"Polygon 100,0 92,-4 92,4 100,0", "Polyline 8,-4 0,0 8,4"}));
  DrawLineEnd(ctx, {0, 0}, {100, 0}, kEndCircle, 4, 0);
  EXPECT_EQ(dc.Take(), (std::vector<std::string>{"Ellipse 92,-4-100,4"}));
  DrawLineEnd(ctx, {0, 0}, {100, 0}, 0x0100, 4, 0);
  EXPECT_TRUE(dc.Take().empty());
}

TEST(Marks, PinDotsHighlightBoxAndSelectionBox) {
  test::PaintFixture f;
  f.view.cullRect = {0, 0, 100, 100};
  f.dc.Take();
  f.view.DrawPinDot(f.ctx, 10, 10, false);
  f.view.DrawPinDot(f.ctx, 10, 10, true);
  f.view.DrawPinDot(f.ctx, 200, 10, false);  // outside the cull rectangle
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"Ellipse 8,8-13,13", "Rectangle 8,8-13,13"}));
  f.view.options.selectionAsFilledBox = true;
  f.view.DrawSelectionHighlight(f.ctx, {10, 10, 20, 20}, kItemSelected);
  f.view.DrawSelectionHighlight(f.ctx, {10, 10, 20, 20}, 0);
  f.view.paintMode = kPaintErase;
  f.view.DrawSelectionHighlight(f.ctx, {10, 10, 20, 20}, 0);
  EXPECT_EQ(f.dc.Take(), (std::vector<std::string>{"Rectangle 9,9-22,22", "Rectangle 8,8-23,23"}));
  f.view.paintMode = kPaintNormal;
  f.view.DrawSelectionBox(f.ctx, {5, 5, 5, 5});  // a single point
  EXPECT_TRUE(f.dc.Take().empty());
}

}  // namespace
}  // namespace orvx
