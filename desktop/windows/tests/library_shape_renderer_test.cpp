// The shape renderer through the recording device: a shape's objects drawn
// where the part stands, turned and mirrored as it is; a placed shape drawn
// inside its host; a shape no library holds drawn as its frame.
#include "desktop/windows/documents/library_shape_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/profile/fill_table.h"
#include "circuit/cir_thread.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/recording_dc.h"
#include "schematic/library/shape_def.h"
#include "schematic/library/shape_object.h"

namespace orvx {
namespace {

std::vector<std::string> Draw(const ComponentShape& shape, int x, int y, int rotation,
                              int paintMode = kPaintNormal) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  CCirThread document;
  CircuitDisplaySettings scheme{};
  scheme.componentColor = 0x800000;
  ShapeDrawRequest request;
  request.document = &document;
  request.scheme = &scheme;
  request.shape = &shape;
  request.x = x;
  request.y = y;
  request.rotation = rotation;
  request.paintMode = paintMode;
  request.brush = 0xFFFFFF;
  EXPECT_TRUE(TheLibraryShapeRenderer().DrawShape(ctx, request));
  return dc.Take();
}

ShapeDef Source() {
  ShapeDef shape("Source");
  ShapeObject* lead = AddShapeObject(shape, kKindLine);
  lead->rect = {0, 0, 12, 0};
  ShapeObject* body = AddShapeObject(shape, kKindEllipse);
  body->rect = {12, -12, 36, 12};
  ShapeObject* sign = AddShapeObject(shape, kKindText);
  sign->rect = {14, -6, 22, 6};
  sign->text = "+";
  ShapeObject* tick = AddShapeObject(shape, kKindPolyOpen);
  tick->points = {{40, 0}, {44, -4}, {48, 0}};
  return shape;
}

// A rectangle filled with a picture shows it under its outline, turned by
// the part's rotation and its own picture rotation together.
TEST(LibraryShapeRenderer, PictureFillsTurnWithThePart) {
  FreeFillPatterns();
  doubles::AcceptingPictures pictures;  // 20 x 10
  FillRecord record;
  record.kind = kFillPicture;
  record.pictureFile = "board.png";
  ShapeDef shape("Board");
  ShapeObject* box = AddShapeObject(shape, kKindRectangle);
  box->rect = {0, 0, 40, 20};
  box->fColor =
      static_cast<std::int32_t>(FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(record)));
  box->pictureRotation = 1;
  // The picture goes under a hollow brush, then the outline.
  const std::vector<std::string> flat = Draw(shape, 100, 50, 0);
  ASSERT_GE(flat.size(), 3u);
  EXPECT_EQ(flat[0], "SelectBrush hollow");
  EXPECT_EQ(flat[2], "DrawPictureOnto 140,50 140,70 100,50 src 0,0-20,10");
  // A further quarter turn of the part: a half turn in all, in the box the
  // part's turn makes.
  const std::vector<std::string> turned = Draw(shape, 100, 50, 1);
  ASSERT_GE(turned.size(), 3u);
  EXPECT_EQ(turned[2], "DrawPictureOnto 100,90 80,90 100,50 src 0,0-20,10");
  FreeFillPatterns();
}

TEST(LibraryShapeRenderer, DrawsTheObjectsWhereThePartStandsTurnedAsItIs) {
  const ShapeDef shape = Source();
  // Unturned at (100, 50): every point moved by the anchor, each object
  // in a pen of the page's component colour; the ellipse of the default
  // fill keeps the page's brush.
  EXPECT_EQ(Draw(shape, 100, 50, 0),
            (std::vector<std::string>{"SelectPen 800000", "MoveTo 100,50", "LineTo 112,50", "SelectPen 000000",
                                      "SelectPen 800000", "Ellipse 112,38-136,62", "SelectPen 000000",
                                      "SelectFont Arial 10", "SetBkMode 1", "TextOut 114,44 +", "SetBkMode 2",
                                      "SelectFont  0", "SelectPen 800000", "Polyline 140,50 144,46 148,50",
                                      "SelectPen 000000"}));
  // A quarter turn takes (x, y) to (-y, x); a mirrored one flips y too.
  const std::vector<std::string> turned = Draw(shape, 100, 50, 1);
  EXPECT_EQ(turned[1], "MoveTo 100,50");
  EXPECT_EQ(turned[2], "LineTo 100,62");
  EXPECT_EQ(turned[5], "Ellipse 88,62-112,86");
  const std::vector<std::string> mirrored = Draw(shape, 0, 0, 4);
  EXPECT_EQ(mirrored[13], "Polyline 40,0 44,4 48,0");
}

// Closed objects with a colour or a hatch pattern of their own are filled
// with it; the hatch cells start at the shape's corner on the 8-pixel grid,
// in the pattern's two colours. A drag outline is never filled, and erasing
// fills with the paper.
TEST(LibraryShapeRenderer, ColourAndPatternFillsFillClosedObjects) {
  FreeFillPatterns();
  FillRecord hatch;
  hatch.pattern = 6;
  hatch.color1 = 0x00FFFF;
  hatch.color2 = 0x800000;
  const ColorValue patterned = FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(hatch));
  ShapeDef shape("Filled");
  ShapeObject* box = AddShapeObject(shape, kKindRectangle);
  box->rect = {0, 0, 20, 10};
  box->fColor = static_cast<std::int32_t>(patterned);
  ShapeObject* disc = AddShapeObject(shape, kKindEllipse);
  disc->rect = {0, 0, 10, 10};
  disc->fColor = 0x00FF00;
  ShapeObject* gem = AddShapeObject(shape, kKindDiamond);
  gem->rect = {0, 0, 10, 10};
  gem->fColor = 0x0000FF;
  ShapeObject* wedge = AddShapeObject(shape, kKindPolyClosed);
  wedge->points = {{0, 0}, {8, 0}, {0, 8}};
  wedge->fColor = static_cast<std::int32_t>(patterned);
  const std::string brush = "SelectBrush pattern #" + std::to_string(patterned & ~FillEffectFlag) + " at ";
  EXPECT_EQ(Draw(shape, 100, 50, 0),
            (std::vector<std::string>{
                "SetTextColor 800000", "SetBkColor 00FFFF", brush + "4,2", "SelectPen 800000",
                "Polygon 100,50 120,50 120,60 100,60 100,50", "SelectPen 000000", "SelectBrush solid 000000",
                "SelectBrush solid 00FF00", "SelectPen 800000", "Ellipse 100,50-110,60", "SelectPen 000000",
                "SelectBrush solid 000000", "SelectBrush solid 0000FF", "SelectPen 800000",
                "Polygon 105,50 110,55 105,60 100,55 105,50", "SelectPen 000000", "SelectBrush solid 000000",
                "SetTextColor 800000", "SetBkColor 00FFFF", brush + "4,2", "SelectPen 800000",
                "Polygon 100,50 108,50 100,58 100,50", "SelectPen 000000", "SelectBrush solid 000000"}));
  // The remainder keeps its sign left of and above the origin.
  const std::vector<std::string> left = Draw(shape, -13, -3, 0);
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(left[2], brush + "-5,-3");
  // The rubber band (a drag) draws in white: no pattern, no colour of
  // the objects'.
  for (const std::string& call : Draw(shape, 0, 0, 0, kPaintXor)) {
    EXPECT_EQ(call.find("pattern"), std::string::npos) << call;
    EXPECT_EQ(call.find("00FF00"), std::string::npos) << call;
  }
  // Erasing keeps the paper pen and brush the page selected.
  for (const std::string& call : Draw(shape, 0, 0, 0, kPaintErase)) {
    EXPECT_EQ(call.find("SelectPen"), std::string::npos) << call;
    EXPECT_EQ(call.find("SelectBrush"), std::string::npos) << call;
  }
  FreeFillPatterns();
}

TEST(LibraryShapeRenderer, PlacedShapesAreDrawnInTheirHost) {
  ShapeDef inner = Source();
  ShapeDef host("Host");
  ShapeObject* root = AddShapeObject(host, kKindRoot);
  root->rootShape = &inner;
  root->rootOrigin = {10, 20};
  const std::vector<std::string> calls = Draw(host, 0, 0, 0);
  const auto first = std::find(calls.begin(), calls.end(), "MoveTo 10,20");
  ASSERT_NE(first, calls.end());
  ASSERT_NE(first + 1, calls.end());
  EXPECT_EQ(first[1], "LineTo 22,20");
  // A shape that places itself is drawn a bounded number of times.
  root->rootShape = &host;
  EXPECT_LT(Draw(host, 0, 0, 0).size(), 100u);
}

TEST(LibraryShapeRenderer, AShapeOutsideTheLibraryIsItsFrame) {
  const ComponentShape frame("Res", Rect{0, 0, 32, 16});
  const std::vector<std::string> calls = Draw(frame, 8, 8, 0);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("Rectangle 8,8-", 0), 0u) << calls[0];
}

// A bus connector of three lines two steps apart, its pin in the middle:
// the stub, the spine and the entries where its lines connect.
TEST(LibraryShapeRenderer, BusConnectorsMeetTheirLines) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  BusItem bus{};
  bus.x = 80;
  bus.y = 40;
  bus.nodeCount = 3;
  bus.spacing = 2;
  bus.nodePlacement = kBusPlacementMiddle;
  bus.wireNodeAlignment = kWireAlignStraight;
  TheLibraryShapeRenderer().DrawBusConnector(ctx, bus, kPaintNormal);
  const std::vector<std::string> calls = dc.Take();
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveTo 88,56", "LineTo 96,56", "MoveTo 88,40", "LineTo 88,72",
                                             "MoveTo 80,40", "LineTo 88,40", "MoveTo 80,56", "LineTo 88,56",
                                             "MoveTo 80,72", "LineTo 88,72"}));
  // The entries meet the points the bus connects its lines at.
  for (int line = 0; line < 3; ++line) {
    const GridPoint p = bus.GetPinOffset(line);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(),
                          "MoveTo " + std::to_string(p.x) + "," + std::to_string(p.y)) != calls.end())
        << line;
  }
}

}  // namespace
}  // namespace orvx
