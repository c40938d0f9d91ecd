/*
 * Checks how polygons and Roots are inserted into an edited shape, and which shapes the Root tool
 * may offer. An accepted insertion makes the new object the only selected one; a refused one
 * returns null and leaves the object count alone. Two tests without the fixture cover a new
 * shape's starting state and who frees shapes and group trees. The fixture's tests fill the global
 * library lists, which are emptied after each of them.
 */
#include "schematic/library/shape_object_inserts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/services/services.h"

namespace orvx {
namespace {

// Writes a rect as left,top,right,bottom, so one comparison covers all four sides and a failure
// shows the numbers.
std::string Text(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class ShapeInsertsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ShapeLibraries().Clear();
    TitleBlockLibraries().Clear();
  }
  ShapeLibrary* Library(const char* path, std::vector<const char*> names) {
    ShapeLibrary* library = ShapeLibraries().At(ShapeLibraries().Add(path));
    for (const char* name : names)
      AddShapeObject(*library->AddShape(name), kKindRectangle)->rect = {0, 0, 16, 16};
    return library;
  }
  // Counts the selected objects, so a test can tell a selection that moved to the new object from
  // one that merely grew.
  static int Selected(const ShapeDef& shape) {
    int selected = 0;
    for (const ShapeObject& object : shape.objects) selected += object.Selected() ? 1 : 0;
    return selected;
  }
  ScopedServicesReset servicesReset_;
};

TEST(ShapeDefRecord, StartsEmptyWithStaleBounds) {
  const ShapeDef shape;
  EXPECT_EQ(shape.nodeKind, kShapeNodeKind);
  EXPECT_EQ(shape.nodeKind, 11);
  EXPECT_EQ(shape.groupId, 0);
  EXPECT_EQ(shape.usedMark, 0);
  EXPECT_EQ(shape.ObjectCount(), 0);
  EXPECT_TRUE(shape.name.empty());
  EXPECT_EQ(Text(shape.Bounds()), "0,0,0,0");
  EXPECT_TRUE(shape.sourceName.empty());
  EXPECT_EQ(shape.nameClash, 0);
  // The zero rect above is not a measured result; the flag makes the first bounds request compute
  // it.
  EXPECT_TRUE(shape.boundsDirty);
  EXPECT_FALSE(shape.oldFormat);
}

TEST(ShapeLibraryLifetime, DestroyingFreesTheGroupTreeAndNothingHandedOver) {
  // Declared outside the inner block so that it outlives the temporary library whose shapes it
  // takes over.
  ShapeLibraryList receiver(true, "shp", kShapeFileFilter);
  ShapeLibrary* kept = receiver.At(receiver.Add("/lib/kept.shp"));
  {
    ShapeLibrary temporary;
    temporary.rootGroup.text = "temporary.shp";
    ComponentGroup* outer = AddChildGroup(&temporary.rootGroup, true, -1, 0);
    ASSERT_NE(AddChildGroup(outer, true, -1, 0), nullptr);
    AddShapeObject(*temporary.AddShape("Res"), kKindLine)->rect = {0, 0, 8, 0};
    AddShapeObject(*temporary.AddShape("Cap"), kKindLine)->rect = {0, 0, 0, 8};
    // The shapes change hands; the temporary keeps only its group tree.
    for (auto& shape : temporary.shapes) kept->shapes.push_back(std::move(shape));
    // Moving leaves an empty pointer in each slot. Clearing drops those, so the temporary is
    // destroyed with an empty shape list.
    temporary.shapes.clear();
  }
  // Under the sanitizers a shape freed with the temporary fails here, and a
  // group tree left behind fails at exit.
  ASSERT_EQ(kept->Count(), 2);
  EXPECT_EQ(kept->shapes[0]->name, "Res");
  EXPECT_EQ(Text(kept->shapes[1]->objects[0].rect), "0,0,0,8");
  { ShapeLibrary neverLoaded; }  // nothing to free

  ComponentGroup root;
  root.text = "root";
  root.id = 7;
  AddChildGroup(AddChildGroup(&root, true, -1, 0), true, -1, 0);
  // The root is a local variable, so only its children and text may be released, not the node.
  FreeComponentGroup(&root);
  EXPECT_EQ(root.ChildCount(), 0);
  EXPECT_TRUE(root.text.empty());
  EXPECT_EQ(root.id, 7);  // the node itself stays
}

TEST_F(ShapeInsertsTest, PolygonPointsRunDownTheDiagonalAndBadCountsAddNothing) {
  ShapeDef shape("Edited");
  // Selected beforehand to show that the insertion takes the selection away from older objects.
  AddShapeObject(shape, kKindRectangle)->flags = kObjectSelected;
  ShapeObject* polygon = AddPolygonWithPoints(shape, kKindPolyClosed, 4);
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->kind, kKindPolyClosed);
  EXPECT_EQ(polygon->points, (std::vector<ShapePoint>{{5, 5}, {10, 10}, {15, 15}, {20, 20}}));
  EXPECT_EQ(Text(polygon->rect), "5,5,20,20");
  EXPECT_TRUE(polygon->Selected());
  EXPECT_EQ(Selected(shape), 1);  // the new object is the selection
  ASSERT_NE(AddPolygonWithPoints(shape, kKindPolyOpen, 2), nullptr);
  EXPECT_EQ(shape.objects.back().kind, kKindPolyOpen);
  EXPECT_EQ(shape.objects.back().PointCount(), 2);
  EXPECT_NE(AddPolygonWithPoints(shape, kKindPolyOpen, kMaxPolygonPoints), nullptr);
  // Point i, counted from 1, lies at (5i, 5i), so the largest allowed polygon ends at 5 x 1000.
  EXPECT_EQ(shape.objects.back().points.back(), (ShapePoint{5000, 5000}));

  const int before = shape.ObjectCount();
  // The smallest int is written as a subtraction because its digits alone do not fit an int. Both
  // extremes must be refused before they are used as a size.
  for (int count : {0, 1, -1, -2147483647 - 1, kMaxPolygonPoints + 1, 2147483647})
    EXPECT_EQ(AddPolygonWithPoints(shape, kKindPolyClosed, count), nullptr) << count;
  EXPECT_EQ(AddPolygonWithPoints(shape, kKindLine, 4), nullptr);
  EXPECT_EQ(shape.ObjectCount(), before);
}

TEST_F(ShapeInsertsTest, RootStartsAtTwentyAndNeverEmbedsTheEditedShape) {
  ShapeLibrary* library = Library("/lib/a.shp", {"Edited", "Other"});
  ShapeDef& edited = *library->shapes[0];
  ShapeDef& other = *library->shapes[1];
  other.objects[0].rect = {-8, 4, 24, 36};
  // The rect was changed directly, so the bounds must be marked stale or the insertion could place
  // the Root by old ones.
  other.boundsDirty = true;

  EXPECT_EQ(AddEmbeddedShape(edited, nullptr), nullptr);
  // A shape that contained itself would have no end when its Roots are followed.
  EXPECT_EQ(AddEmbeddedShape(edited, &edited), nullptr);
  EXPECT_EQ(edited.ObjectCount(), 1);

  ShapeObject* root = AddEmbeddedShape(edited, &other);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind, kKindRoot);
  EXPECT_EQ(root->rootShape, &other);
  EXPECT_EQ(root->rootName, "Other");
  EXPECT_EQ(root->rootRotation, 0);
  // The origin makes up for where the embedded shape's bounds start: 20 - (-8) = 28 and 20 - 4 =
  // 16. Its 32 x 32 extent then covers 20 to 52.
  EXPECT_EQ(root->rootOrigin, (ShapePoint{28, 16}));
  EXPECT_EQ(Text(root->rect), "20,20,52,52");
  EXPECT_EQ(Selected(edited), 1);
  // The shape's own bounds now take the Root in.
  EnsureShapeBounds(edited);
  EXPECT_EQ(Text(edited.Bounds()), "0,0,52,52");
}

TEST_F(ShapeInsertsTest, TheRootToolOffersTheLibraryOfTheEditedShapeOrGroup) {
  ShapeLibrary* single = Library("/lib/single.shp", {"Only"});
  ShapeLibrary* pair = Library("/lib/pair.shp", {"B", "A"});
  ComponentGroup* group = AddChildGroup(&pair->rootGroup, true, -1, 0);
  ShapeLibrary* blocks = TitleBlockLibraries().At(TitleBlockLibraries().Add("/lib/t.tbk"));
  blocks->AddShape("Frame");

  EXPECT_EQ(FindShapeLibraryOf(pair->shapes[1].get(), nullptr), pair);
  EXPECT_EQ(FindShapeLibraryOf(nullptr, group), pair);
  // Title block libraries are searched as well as shape libraries.
  EXPECT_EQ(FindShapeLibraryOf(blocks->shapes[0].get(), nullptr), blocks);
  EXPECT_EQ(FindShapeLibraryOf(nullptr, nullptr), nullptr);
  ShapeDef loose;
  EXPECT_EQ(FindShapeLibraryOf(&loose, nullptr), nullptr);

  EXPECT_TRUE(EmbeddableShapes(single).empty());  // only the edited shape
  EXPECT_TRUE(EmbeddableShapes(nullptr).empty());
  // Both shapes are offered, the edited one included, in library order and not sorted by name.
  // Picking the edited one is refused later by AddEmbeddedShape.
  EXPECT_EQ(EmbeddableShapes(pair), (std::vector<ShapeDef*>{pair->shapes[0].get(), pair->shapes[1].get()}));
}

}  // namespace
}  // namespace orvx
