/*
 * Checks whether a point or a selection rectangle touches a drawn shape, with 1 for a hit and 0
 * for a miss. The first tests call the geometry functions directly with plain numbers and need no
 * document. Their tables work out each result while the array is built, and one loop then compares
 * it and prints the row's label on failure. Many rows come in pairs on either side of a limit, so
 * a tolerance that shifts by one unit shows up. The last test goes through HitTest on real items,
 * where a shape is asked only inside its bounding box.
 */
#include "schematic/shape_hit.h"

#include <gtest/gtest.h>

#include "circuit/tests/circuit_fixture.h"

namespace orvx {
namespace {

// Serves as the fill in the tables. What counts there is that it differs from ColorNone, which
// makes the inside of a shape count as a hit.
constexpr int kRed = 0x0000FF;

// Both tolerances use whole-number halves of the line width. For regions it is width / 2 but at
// least 1, so 9 gives 4; for lines it is width / 2 + 2, so 6 gives 5.
TEST(ShapeHit, Tolerances) {
  EXPECT_EQ(RegionTolerance(0), 1);
  EXPECT_EQ(RegionTolerance(1), 1);
  EXPECT_EQ(RegionTolerance(2), 1);
  EXPECT_EQ(RegionTolerance(9), 4);
  EXPECT_EQ(LineTolerance(0), 2);
  EXPECT_EQ(LineTolerance(1), 2);
  EXPECT_EQ(LineTolerance(6), 5);
}

TEST(ShapeHit, PointTable) {
  // On the left side at width 1 the unfilled strip takes x from -1 to 3: one unit of tolerance
  // outside and less than d = 4 inside. With a fill and width 3 the box grows by 3, so -3 hits and
  // -4 misses.
  const Rect box{0, 0, 100, 60};
  struct Case {
    const char* what;
    // Worked rows: (28, 12) is about 39.6 from the arc centre (0, 40), close enough to radius 40.
    // For the pie, (38, 2) is about 54 from that centre and misses, but reversing the corners
    // moves the centre to (40, 0), under 3 away.
    int got;
    int want;
  } cases[] = {
      // Unfilled rectangle: strips of d = max(4, width) inside each side.
      {"rect 3 inside left", HitRectangle(3, 30, box, 1, ColorNone), 1},
      {"rect 4 inside left", HitRectangle(4, 30, box, 1, ColorNone), 0},
      {"rect 1 outside left", HitRectangle(-1, 30, box, 1, ColorNone), 1},
      {"rect 2 outside left", HitRectangle(-2, 30, box, 1, ColorNone), 0},
      {"rect right edge", HitRectangle(100, 30, box, 1, ColorNone), 1},
      {"rect wide strip", HitRectangle(7, 30, box, 8, ColorNone), 1},
      {"rect centre unfilled", HitRectangle(50, 30, box, 1, ColorNone), 0},
      {"rect centre filled", HitRectangle(50, 30, box, 1, kRed), 1},
      {"rect filled grown by width", HitRectangle(-3, 30, box, 3, kRed), 1},
      {"rect filled past width", HitRectangle(-4, 30, box, 3, kRed), 0},
      // Ellipse: outline hits, centre only when filled.
      {"ellipse top outline", HitEllipse(50, 0, box, 1, ColorNone), 1},
      {"ellipse left outline", HitEllipse(0, 30, box, 0, ColorNone), 1},
      {"ellipse centre unfilled", HitEllipse(50, 30, box, 1, ColorNone), 0},
      {"ellipse centre filled", HitEllipse(50, 30, box, 1, kRed), 1},
      {"ellipse box corner", HitEllipse(1, 1, box, 1, kRed), 0},
      {"ellipse just outside", HitEllipse(50, -3, box, 1, ColorNone), 0},
      // Diamond through the side midpoints (50,0) (100,30) (50,60) (0,30).
      {"diamond vertex", HitDiamond(50, 0, box, 1, ColorNone), 1},
      {"diamond edge middle", HitDiamond(25, 15, box, 1, ColorNone), 1},
      {"diamond centre unfilled", HitDiamond(50, 30, box, 1, ColorNone), 0},
      {"diamond centre filled", HitDiamond(50, 30, box, 1, kRed), 1},
      {"diamond box corner filled", HitDiamond(5, 5, box, 1, kRed), 0},
      // Lines: a square of half-size width / 2 + 2, right and bottom open.
      {"line on", HitLine(10, 10, 0, 0, 40, 40, 1), 1},
      {"line 2 left of start", HitLine(-2, 0, 0, 0, 40, 0, 1), 1},
      {"line 3 left of start", HitLine(-3, 0, 0, 0, 40, 0, 1), 0},
      {"line 2 above", HitLine(20, -2, 0, 0, 40, 0, 0), 1},
      {"line 2 below", HitLine(20, 2, 0, 0, 40, 0, 0), 0},
      {"line wide", HitLine(20, 4, 0, 0, 40, 0, 6), 1},
      {"line away", HitLine(30, 5, 0, 0, 40, 40, 1), 0},
      // Quarter arc of radius 40 about (0,40), from (40,40) up to (0,0).
      {"arc on curve", HitArc(28, 12, 0, 0, 40, 40, 1), 1},
      {"arc centre", HitArc(0, 40, 0, 0, 40, 40, 1), 0},
      {"arc far corner", HitArc(40, 0, 0, 0, 40, 40, 1), 0},
      {"degenerate arc centre", HitArc(5, 5, 5, 5, 5, 5, 1), 1},
      {"degenerate arc beside", HitArc(8, 5, 5, 5, 5, 5, 1), 0},
      // Pie: quadrant of the same arc, straight sides included.
      {"pie inside filled", HitPie(10, 30, {0, 0, 40, 40}, 1, kRed), 1},
      {"pie inside unfilled", HitPie(10, 30, {0, 0, 40, 40}, 1, ColorNone), 0},
      {"pie straight side", HitPie(20, 40, {0, 0, 40, 40}, 1, ColorNone), 1},
      {"pie curve", HitPie(28, 12, {0, 0, 40, 40}, 1, ColorNone), 1},
      {"pie far corner", HitPie(38, 2, {0, 0, 40, 40}, 1, kRed), 0},
      {"pie reversed: centre moves to (40,0)", HitPie(38, 2, {40, 40, 0, 0}, 1, kRed), 1},
  };
  // The label goes into the message because the row's call is already reduced to a number here,
  // and a bare 0 against 1 would not tell which shape failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The caller passes each corner once and the closing edge is implied. The point (10, 10) lies
// inside the triangle but 10 units from the nearest edge, so it misses: a polyline has no inside
// to hit.
TEST(ShapeHit, PolylineClosesBackToFirstPoint) {
  const GridPoint tri[3] = {{0, 0}, {40, 0}, {0, 40}};
  EXPECT_EQ(HitPolyline(20, 20, tri, 3, 1), 1);  // the slanted edge
  EXPECT_EQ(HitPolyline(0, 20, tri, 3, 1), 1);  // the closing edge back to (0,0)
  EXPECT_EQ(HitPolyline(10, 10, tri, 3, 1), 0);
}

// A rectangle hits when it meets the outline, encloses the shape or, with a fill, lies within it.
// Meeting the bounding box is not enough: (0, 0)-(10, 10) overlaps the diamond's box, but its
// nearest corner gives 10/50 + 10/30, about 0.53, short of the 1 on the edge.
TEST(ShapeHit, SelectionRectangleTable) {
  // At width 1 the border reaches one unit outward, so a selection ending at x = -1 still touches
  // the left side and one ending at -3 does not.
  const Rect box{0, 0, 100, 60};
  struct Case {
    const char* what;
    int got;
    int want;
  } cases[] = {
      {"inside unfilled rect", RectTouchesRectangle({20, 20, 40, 40}, box, 1, ColorNone), 0},
      {"inside filled rect", RectTouchesRectangle({20, 20, 40, 40}, box, 1, kRed), 1},
      {"crossing border", RectTouchesRectangle({-10, 20, 10, 40}, box, 1, ColorNone), 1},
      {"within the tolerance", RectTouchesRectangle({-10, 20, -1, 40}, box, 1, ColorNone), 1},
      {"outside", RectTouchesRectangle({-20, 20, -3, 40}, box, 1, ColorNone), 0},
      {"enclosing", RectTouchesRectangle({-20, -20, 200, 200}, box, 1, ColorNone), 1},
      {"ellipse inside unfilled", RectTouchesEllipse({45, 25, 55, 35}, box, 1, ColorNone), 0},
      {"ellipse inside filled", RectTouchesEllipse({45, 25, 55, 35}, box, 1, kRed), 1},
      {"ellipse corner gap", RectTouchesEllipse({-5, -5, 5, 5}, box, 1, kRed), 0},
      {"ellipse crossing", RectTouchesEllipse({45, -10, 55, 5}, box, 1, ColorNone), 1},
      {"diamond inside unfilled", RectTouchesDiamond({45, 25, 55, 35}, box, 1, ColorNone), 0},
      {"diamond inside filled", RectTouchesDiamond({45, 25, 55, 35}, box, 1, kRed), 1},
      {"diamond corner gap", RectTouchesDiamond({0, 0, 10, 10}, box, 1, kRed), 0},
      {"diamond crossing edge", RectTouchesDiamond({20, 10, 30, 20}, box, 1, ColorNone), 1},
      {"pie inside unfilled", RectTouchesPie({5, 25, 10, 30}, {0, 0, 40, 40}, 1, ColorNone), 0},
      {"pie inside filled", RectTouchesPie({5, 25, 10, 30}, {0, 0, 40, 40}, 1, kRed), 1},
      {"pie other quadrant", RectTouchesPie({-30, 10, -10, 30}, {0, 0, 40, 40}, 1, kRed), 0},
      {"pie far corner", RectTouchesPie({35, 0, 40, 5}, {0, 0, 40, 40}, 1, kRed), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ShapeHit, DiamondPointsUseIntegerMidpoints) {
  // Four corners and a fifth that repeats the first, so the outline can be walked as a closed line
  // without special handling of the last edge.
  GridPoint p[5];
  DiamondPoints({0, 0, 7, 5}, p);
  // Midpoints are cut to whole numbers: (0 + 7) / 2 gives 3 and (0 + 5) / 2 gives 2. The corners
  // run from the top to the right and on round to the left.
  EXPECT_EQ(p[0].x, 3);
  EXPECT_EQ(p[0].y, 0);
  EXPECT_EQ(p[1].x, 7);
  EXPECT_EQ(p[1].y, 2);
  EXPECT_EQ(p[3].x, 0);
  EXPECT_EQ(p[4].x, p[0].x);
  EXPECT_EQ(p[4].y, p[0].y);
}

class ItemHitTest : public testing_support::CircuitTest {};

// HitTest combines two checks: the point must be in the item's box, and then the shape itself must
// agree. Each miss below fails a different one of them.
TEST_F(ItemHitTest, ShapesDecideInsideTheBox) {
  auto doc = NewCircuit();
  CCirThread& cir = doc->circuit;
  GraphicObjectItem* ellipse = cir.NewGraphicObject();
  // Type 2 is the ellipse, so the curve and not the box decides about points such as (2, 2).
  ellipse->objectType = 2;
  ellipse->x = ellipse->y = 0, ellipse->endX = 100, ellipse->endY = 60;
  ellipse->style.weight = 1;
  ellipse->style.fillColour = ColorNone;
  // The coordinates were written straight into the fields, so the box has to be marked out of date
  // before the first HitTest. Any test that moves an item this way needs the same line.
  ellipse->boundsDirty = 1;
  EXPECT_TRUE(HitTest(ellipse, 50, 0));
  EXPECT_FALSE(HitTest(ellipse, 50, 30));  // the centre of an outline
  EXPECT_FALSE(HitTest(ellipse, 2, 2));    // inside the box, off the curve
  EXPECT_FALSE(HitTest(ellipse, 50, 70));  // outside the box
  // Only the fill changes, which leaves the box valid. The same centre point that missed before
  // now hits.
  ellipse->style.fillColour = 0x00FF00;
  EXPECT_TRUE(HitTest(ellipse, 50, 30));

  WireItem* diagonal = cir.NewWire();
  diagonal->x = diagonal->y = 0, diagonal->endX = diagonal->endY = 80;
  diagonal->boundsDirty = 1;
  EXPECT_TRUE(HitTest(diagonal, 40, 41));
  // The point is inside the box of 80 by 80 but about 42 units from the diagonal, so a test of the
  // box alone would wrongly accept it.
  EXPECT_FALSE(HitTest(diagonal, 70, 10));
  WireItem* flat = cir.NewWire();
  flat->x = flat->y = 0, flat->endX = 80, flat->endY = 0;
  flat->boundsDirty = 1;
  EXPECT_TRUE(HitTest(flat, 40, 1));  // a straight wire: its box decides
}

}  // namespace
}  // namespace orvx
