// The object list's edits without its window: the fields' bounds and
// number checks, a Root moved whole, an Animated Motor that takes no edit,
// points inserted and deleted, and the defaults of the objects it adds.
#include "schematic/library/shape_object_list.h"

#include <gtest/gtest.h>

#include "schematic/library/shape_geometry.h"

namespace orvx {
namespace {

constexpr int kLeft = kObjectFieldFirst, kTop = kLeft + 1, kRight = kLeft + 2;

TEST(ShapeObjectList, FieldsKeepTheirBoundsAndReadOnlyNumbers) {
  ShapeDef shape("Part");
  AddShapeObject(shape, kKindRectangle)->rect = {0, 0, 300, 300};
  std::int32_t ex = 0, ey = 0;
  ObjectListExtent(shape, ex, ey);
  EXPECT_EQ(ex, 1000);
  ShapeObject& r = shape.objects[0];
  struct Case {
    int field;
    const char* text;
    FieldEdit result;
  } cases[] = {
      {kRight, "2500", FieldEdit::kRefused}, {kRight, "ab", FieldEdit::kInvalid},
      {kLeft, "300", FieldEdit::kRefused},   {kTop, "-65", FieldEdit::kRefused},
      {kTop, "-64", FieldEdit::kApplied},    {kRight, "300", FieldEdit::kUnchanged},
      {kRight, "999", FieldEdit::kApplied},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyObjectField(r, c.field, 0, c.text, ex, ey), c.result) << c.text;
  EXPECT_EQ(r.rect.top, -64);
  EXPECT_EQ(r.rect.right, 999);

  // Polygon points: at least -64; rows count from the scroll position.
  ShapeObject polygon(kKindPolyClosed);
  polygon.points = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(ApplyObjectField(polygon, kLeft, 2, "-70", ex, ey), FieldEdit::kRefused);
  EXPECT_EQ(ApplyObjectField(polygon, kLeft, 2, "-64", ex, ey), FieldEdit::kApplied);
  EXPECT_EQ(polygon.points[2].x, -64);

  // A Root's x moves the whole object; a motor's fields are inert.
  ShapeObject root(kKindRoot);
  root.rect = {20, 20, 40, 30};
  root.rootOrigin = {20, 20};
  EXPECT_EQ(ApplyObjectField(root, kLeft, 0, "30", ex, ey), FieldEdit::kApplied);
  EXPECT_EQ(root.rootOrigin.x, 30);
  EXPECT_EQ(root.rect.left, 30);
  EXPECT_EQ(root.rect.right, 50);
  ShapeObject motor(kKindAnimatedMotor);
  motor.rect = {32, 32, 80, 72};
  EXPECT_EQ(ApplyObjectField(motor, kRight, 0, "90", ex, ey), FieldEdit::kUnchanged);
  EXPECT_EQ(motor.rect.right, 80);
}

TEST(ShapeObjectList, PointsAreInsertedAfterThemselvesAndKeepThree) {
  ShapeObject polygon(kKindPolyOpen);
  for (int i = 0; i < 10; ++i) polygon.points.push_back({i, i * 2});
  // Row 3 scrolled by 2 is point index 5.
  ASSERT_TRUE(InsertObjectPoint(polygon, 2 + 3));
  ASSERT_EQ(polygon.PointCount(), 11);
  EXPECT_EQ(polygon.points[5], polygon.points[6]);
  EXPECT_EQ(polygon.points[6], (ShapePoint{5, 10}));
  EXPECT_EQ(polygon.points[7], (ShapePoint{6, 12}));
  ShapeObject triangle(kKindPolyClosed);
  triangle.points = {{0, 0}, {8, 0}, {8, 8}};
  EXPECT_TRUE(DeleteObjectPoint(triangle, 0));
  EXPECT_FALSE(DeleteObjectPoint(triangle, 0));  // two points stay
  EXPECT_EQ(triangle.PointCount(), 2);
}

TEST(ShapeObjectList, AddedObjectsTakeTheirKindsDefaultRectangles) {
  ShapeDef shape("Part");
  const struct {
    int command;
    Rect rect;
  } cases[] = {{17570, {5, 5, 20, 20}},    {17612, {32, 40, 96, 152}}, {17615, {24, 24, 40, 40}},
               {17608, {16, 16, 64, 64}},  {17617, {32, 32, 80, 72}},  {17603, {16, 16, 32, 32}}};
  for (const auto& c : cases) {
    ShapeObject* added = AddDefaultObject(shape, c.command);
    ASSERT_NE(added, nullptr) << c.command;
    EXPECT_EQ(added->rect.left, c.rect.left) << c.command;
    EXPECT_EQ(added->rect.bottom, c.rect.bottom) << c.command;
    EXPECT_EQ(added->flags, 0);
  }
  EXPECT_EQ(shape.objects.back().fColor, kNoColour);
  EXPECT_GT(shape.objects.back().PinCount(), 0);
  ShapeObject* arc = AddDefaultObject(shape, 17572);
  EXPECT_EQ(arc->arcEnd, (ShapePoint{20, 20}));
  EXPECT_EQ(AddDefaultObject(shape, 17588), nullptr);  // the polygons ask first
  EXPECT_EQ(AddDefaultText(shape, "", FontDesc{}, 0), nullptr);
  EXPECT_EQ(AddDefaultText(shape, "Q", FontDesc{}, 1)->rect.left, 10);
}

}  // namespace
}  // namespace orvx
