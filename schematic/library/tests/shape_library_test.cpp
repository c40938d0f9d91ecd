/*
 * Builds small shape libraries in memory and checks how the library code looks up, imports,
 * compares, measures, transforms, hit-tests and saves their shapes. Libraries go into the global
 * lists through the fixture, and calls that take a library number rely on the order in which a
 * test added them. A shape made by the fixture's helper already holds one 16 x 16 rectangle as
 * object 0, so a Root added to it afterwards is object 1. Geometry tests mostly use free-standing
 * shapes and objects, which belong to no library. Saving goes through a replaceable file service
 * that one test swaps for a recorder.
 */
#include "schematic/library/shape_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/drawing_item.h"
#include "core/errors/result_codes.h"
#include "core/services/services.h"
#include "schematic/library/shape_geometry.h"

namespace orvx {
namespace {

class ShapeLibraryTest : public ::testing::Test {
 protected:
  // The lists outlive a test, so leftovers would answer the next test's name lookups and shift its
  // library numbers. The recorder installed by the saving test is a local there, so the service
  // pointer is dropped before another test can call through it.
  void TearDown() override {
    ShapeLibraries().Clear();
    TitleBlockLibraries().Clear();
    RemoveAllLibraries();
    SetShapeLibraryFiles(nullptr);
  }

  // Shapes are appended in the order of the names, so shapes[i] belongs to names[i]. The path is
  // only a label here, since no file is read.
  ShapeLibrary* Library(const char* path, std::vector<const char*> names) {
    ShapeLibrary* library = ShapeLibraries().At(ShapeLibraries().Add(path));
    for (const char* name : names) {
      ShapeDef* shape = library->AddShape(name);
      // The returned pointer leads into the shape's object array, which may move when it grows, so
      // it is used at once and not kept across another add.
      AddShapeObject(*shape, kKindRectangle)->rect = {0, 0, 16, 16};
    }
    return library;
  }

  // Sets the link fields directly, with no check of the target, so tests can build cycles and
  // unresolved references. With a null target, callers overwrite the name with the one to be
  // resolved. The object's rect is left for the bounds computation to fill.
  static ShapeObject* AddRoot(ShapeDef& shape, ShapeDef* target, ShapePoint origin = {}) {
    ShapeObject* root = AddShapeObject(shape, kKindRoot);
    root->rootShape = target;
    root->rootName = target ? target->name : "Missing";
    root->rootOrigin = origin;
    return root;
  }

  // A fixture member is destroyed after TearDown has run, so the lists are emptied before this
  // object's destructor acts.
  ScopedServicesReset servicesReset_;
};

TEST_F(ShapeLibraryTest, FindShapeDefOrderAndBuiltins) {
  ShapeLibrary* a = Library("/lib/a.shp", {"Res", "AUTOMACRO"});
  ShapeLibrary* b = Library("/lib/b.shp", {"res", "Cap"});
  // The first library holds a shape of this name too, yet the built-in one wins. Case does not
  // matter in the comparison.
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), "automacro"), &AutoMacroShape());
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), "SHAPE NOT FOUND"), &PlaceholderShape());
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), "RES"), a->shapes[0].get());
  // The third argument names a library to skip. Without it the search stops at the first match in
  // list order, which is Res in the first library; with it the search goes on to res in the
  // second.
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), "RES", a), b->shapes[0].get());
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), nullptr), nullptr);
  EXPECT_EQ(FindShapeDef(ShapeLibraries(), "Ind"), nullptr);
  // With an index: a first letter without a slot is a miss.
  b->BuildNameIndex();
  EXPECT_EQ(FindShapeDefInLibrary(*b, "cap"), b->shapes[1].get());
  EXPECT_EQ(FindShapeDefInIndex(*b, "Zener"), nullptr);
  EXPECT_EQ(FindShapeDefInIndex(*a, "Res"), nullptr);  // no index
  // The placeholder is one 20 x 20 rectangle.
  ASSERT_EQ(PlaceholderShape().ObjectCount(), 1);
  EXPECT_EQ(PlaceholderShape().objects[0].kind, kKindRectangle);
  EXPECT_EQ(PlaceholderShape().objects[0].rect.right, 20);
  EXPECT_EQ(PlaceholderShape().objects[0].rect.bottom, 20);
}

TEST_F(ShapeLibraryTest, SourceNamesAndImportOfReferencedShapes) {
  ShapeLibrary* standard = Library("/lib/std.shp", {"Gate", "Leg"});
  ShapeDef* gate = standard->shapes[0].get();
  ShapeDef* leg = standard->shapes[1].get();
  AddRoot(*gate, leg);
  AddRoot(*leg, gate);  // mutual references must end
  ShapeLibrary* import = Library("/lib/import.shp", {});
  ShapeDef* mine = import->AddShape("Mine");
  // The name is spelled in lower case and has no target, so the import has to find Gate in the
  // other library regardless of case.
  AddRoot(*mine, nullptr)->rootName = "gate";
  ShapeDef* renamed = import->AddShape("Leg2");
  // Stands for a shape that was renamed: Roots that still use OldLeg must be led to it under its
  // present name, Leg2.
  renamed->sourceName = "OldLeg";
  ShapeDef* user = import->AddShape("User");
  AddRoot(*user, nullptr)->rootName = "OldLeg";
  AddRoot(*user, nullptr)->rootName = "Nowhere";

  // Library 1 is the importing one, as it was added second. A name found in no library is left
  // untouched.
  ImportReferencedShapes(ShapeLibraries(), 1);
  EXPECT_EQ(user->objects[0].rootName, "Leg2");
  EXPECT_EQ(user->objects[1].rootName, "Nowhere");
  ShapeDef* gateCopy = FindShapeDefInLibrary(*import, "Gate");
  ShapeDef* legCopy = FindShapeDefInLibrary(*import, "Leg");
  ASSERT_NE(gateCopy, nullptr);
  ASSERT_NE(legCopy, nullptr);
  EXPECT_EQ(gateCopy->sourceName, "Gate");
  // The three shapes made above plus Gate and Leg. Leg comes in only because the copied Gate has a
  // Root to it, so the import also follows the references of what it has just copied.
  EXPECT_EQ(import->Count(), 5);
  // The originals are left as they were.
  EXPECT_EQ(gate->objects[1].rootName, "Leg");

  ResetShapeSourceNameFlags();
  EXPECT_EQ(FindShapeDefBySourceName("oldleg"), renamed);
  // This shape has no source name, and its ordinary name does not count in this search.
  EXPECT_EQ(FindShapeDefBySourceName("Mine"), nullptr);
}

TEST_F(ShapeLibraryTest, ShapesDifferOnlyInWhatCounts) {
  // Returns a fresh shape on each call, so every change below is compared on its own and
  // differences do not add up.
  auto make = [] {
    ShapeDef s("S");
    AddShapeObject(s, kKindRectangle)->rect = {0, 0, 8, 8};
    ShapeObject* poly = AddShapeObject(s, kKindPolyClosed);
    poly->points = {{0, 0}, {8, 0}, {8, 8}};
    ShapeObject* block = AddShapeObject(s, kKindBlock);
    LayoutBlockPins(*block, {0, 0, 40, 16}, nullptr, 16, -1);
    AddShapeObject(s, kKindRoot)->rootName = "Leg";
    return s;
  };
  const ShapeDef base = make();
  ShapeDef same = make();
  // Another line colour, weight, pattern or line end leaves two shapes equal in this comparison.
  same.objects[0].fColor = 0x123;
  same.objects[0].weight = 3;
  same.objects[0].pattern = 2;
  same.objects[1].lineEnds = 0x1001;
  EXPECT_EQ(ShapesDiffer(base, same), 0);
  using Change = void (*)(ShapeDef&);
  // Each entry alone must make the shapes differ. Root names are compared with case here, unlike
  // in the lookups: leg is not Leg. Setting the polygon's fColor to kNoColour counts, while the
  // rectangle's change to another colour above did not.
  const Change changes[] = {
      [](ShapeDef& s) { s.objects[1].points[2].x = 9; },
      [](ShapeDef& s) { s.objects[2].pins[0].style = kPinStyleClock; },
      [](ShapeDef& s) { s.objects[3].rootOrigin.x = 8; },
      [](ShapeDef& s) { s.objects[3].rootName = "leg"; },
      [](ShapeDef& s) { s.objects[0].bColor = 0; },
      [](ShapeDef& s) { s.objects[1].fColor = kNoColour; },
      [](ShapeDef& s) { s.objects.pop_back(); },
  };
  for (Change change : changes) {
    ShapeDef other = make();
    change(other);
    EXPECT_EQ(ShapesDiffer(base, other), 1);
  }
  EXPECT_EQ(ShapesDiffer(ShapeDef("A"), ShapeDef("B")), 1);  // no objects: different
}

TEST_F(ShapeLibraryTest, MarkingAndBoundsFollowRootsAndStopOnCycles) {
  ShapeDef a("A"), b("B"), c("C"), empty("E");
  AddShapeObject(a, kKindRectangle)->rect = {0, 0, 8, 8};
  AddRoot(a, &b, {100, 0});
  // The end points are stored in drawing order, here from the lower right to the upper left, so
  // bounds code has to sort them.
  AddShapeObject(b, kKindLine)->rect = {10, 10, 0, 0};
  AddRoot(b, &a);
  AddRoot(c, &empty);
  MarkShapeUsed(a);
  EXPECT_EQ(a.usedMark, 1);
  EXPECT_EQ(b.usedMark, 1);
  MarkShapeUsed(c);
  EXPECT_EQ(c.usedMark, 1);
  EXPECT_EQ(empty.usedMark, 0);  // no objects: neither marked nor followed

  // The shapes above are locals outside the library list, so clearing marks is tried on a shape
  // that a library owns.
  ShapeLibrary* lib = Library("/lib/m.shp", {"M"});
  lib->shapes[0]->usedMark = 1;
  ClearImportMarks();
  EXPECT_EQ(lib->shapes[0]->usedMark, 0);

  ComputeShapeBounds(a);  // a -> b -> a ends
  EXPECT_FALSE(a.boundsDirty);
  EXPECT_FALSE(b.boundsDirty);
  // The line in b runs from 10 to 0, so its left bound is 0, and the Root's origin moves that to 0
  // + 100.
  EXPECT_EQ(a.objects[1].rect.left, 100);

  ShapeDef none("N");
  ComputeShapeBounds(none);
  // An empty shape gets an extent of 1 by 1, so its width and height are not zero.
  EXPECT_EQ(none.Bounds().right, 1);
  EXPECT_EQ(none.Bounds().bottom, 1);
  ShapeDef line("L");
  AddShapeObject(line, kKindLine)->rect = {10, 10, 0, 0};
  ComputeShapeBounds(line);
  EXPECT_EQ(line.Bounds().left, 0);
  EXPECT_EQ(line.Bounds().right, 10);
  ShapeDef bar("Bar");
  ShapeObject* barObject = AddShapeObject(bar, kKindAnimatedAnalogBar);
  barObject->rect = {0, 0, 16, 48};
  barObject->flags = kObjectSelected;
  ComputeShapeBounds(bar);
  // This kind reaches beyond its rect: 10 on each side and a further 35 on the right. The rect
  // 0,0,16,48 thus gives -10,-10,61,58.
  EXPECT_EQ(bar.Bounds().left, -10);
  EXPECT_EQ(bar.Bounds().top, -10);
  EXPECT_EQ(bar.Bounds().right, 16 + 10 + 35);
  EXPECT_EQ(bar.Bounds().bottom, 58);
  // Computing the bounds also drops the selection, so a caller that needs it must note it
  // beforehand.
  EXPECT_FALSE(bar.objects[0].Selected());
  // Only a dirty shape is recomputed.
  bar.objects[0].rect.right = 100;
  ComputeShapeBounds(bar);
  // A fresh computation would give 100 + 10 + 35 = 145. Code that writes to an object's fields
  // directly must therefore set boundsDirty itself, or the old bounds stay in use.
  EXPECT_EQ(bar.Bounds().right, 61);
}

TEST_F(ShapeLibraryTest, ShapeVersionTable) {
  // Pairs of file version and expected shape version. The result does not simply grow with the
  // input: 0xb0000 gives 7, just as 0 does, although 0xa0001 below it maps to itself.
  const std::pair<std::uint32_t, std::uint32_t> rows[] = {
      {0x50014, 8},       {0x60000, 10},      {0x70000, 11},      {0x80000, 12}, {0x80001, 13}, {0x90000, 14},
      {0xa0000, 0xa0000}, {0xa0001, 0xa0001}, {0xb0001, 0xb0000}, {0xb0000, 7},  {0, 7}};
  for (auto [file, shape] : rows) EXPECT_EQ(ShapeVersionForFileVersion(file), shape) << std::hex << file;
}

TEST_F(ShapeLibraryTest, ObjectArrayDefaultsGrowthAndDeletion) {
  ShapeDef s("S");
  ShapeObject* block = AddShapeObject(s, kKindBlock);
  EXPECT_EQ(block->fColor, kNoColour);
  EXPECT_EQ(block->bColor, kDefaultColour);
  EXPECT_EQ(block->weight, 255);
  EXPECT_EQ(block->pattern, 255);
  EXPECT_EQ(AddShapeObject(s, kKindRectangle)->fColor, kDefaultColour);
  AddShapeObject(s, kKindText)->text = "ab";
  AddShapeObject(s, kKindRoot)->rootName = "short";
  // Copies of the shape's own objects while the array grows keep their texts.
  for (int i = 0; i < 40; ++i) ASSERT_NE(AddShapeObjectCopy(s, s.objects[2]), nullptr);
  EXPECT_EQ(s.objects[2].text, "ab");
  EXPECT_EQ(s.objects.back().text, "ab");
  EXPECT_EQ(s.objects[3].rootName, "short");

  ShapeObject outside(kKindLine);
  // An object that is not in the shape's array is recognised by its address and nothing is
  // removed.
  DeleteShapeObject(s, &outside);
  EXPECT_EQ(s.ObjectCount(), 44);
  EXPECT_EQ(IndexOfShapeObject(s, &s.objects[3]), 3);
  EXPECT_EQ(IndexOfShapeObject(s, &outside), -1);
  DeleteShapeObject(s, &s.objects[0]);
  EXPECT_EQ(s.objects[0].kind, kKindRectangle);
  ShapeDef one("One");
  AddShapeObject(one, kKindEllipse);
  DeleteShapeObject(one, &one.objects[0]);
  EXPECT_EQ(one.ObjectCount(), 0);

  ShapeDef copy("X");
  copy.groupId = 4;
  // Name and objects come from the source, while the group stays the target's own, so a copy does
  // not change its place in the group tree.
  CopyShapeContent(&copy, &s);
  EXPECT_EQ(copy.name, "S");
  EXPECT_EQ(copy.groupId, 4);
  EXPECT_EQ(copy.ObjectCount(), s.ObjectCount());
  CopyShapeContent(&copy, nullptr);

  EXPECT_EQ(KindFromKeyword("poly closed"), kKindPolyClosed);
  // Root is a kind but not a keyword: its name gives 0, the same answer as for an unknown word.
  EXPECT_EQ(KindFromKeyword("Root"), 0);
  EXPECT_EQ(KindFromKeyword(""), 0);
  EXPECT_EQ(KindFromKeyword("Blob"), 0);
  EXPECT_STREQ(KeywordFromKind(kKindAnimatedAnalogLedCircle), "Animated Analog Led Circle");
  EXPECT_STREQ(KeywordFromKind(0), "");
  EXPECT_EQ(CommandFromKind(kKindPicture), 17587);
  EXPECT_TRUE(IsFillableKind(kKindRoot));
  EXPECT_FALSE(IsFillableKind(kKindArc));
  EXPECT_TRUE(IsRectangleKind(kKindLine));
  EXPECT_FALSE(IsRectangleKind(kKindText));
  EXPECT_FALSE(HasLineColourKind(kKindSevenSegment));
}

TEST_F(ShapeLibraryTest, CopiesWithoutMemoryHaveNoPoints) {
  ShapeObject poly(kKindPolyOpen);
  // One point over the limit is refused as a whole; the object does not end up with a shortened
  // list.
  EXPECT_FALSE(AllocShapePoints(poly, kMaxShapeObjectPoints + 1));
  EXPECT_EQ(poly.PointCount(), 0);
  ASSERT_TRUE(AllocShapePoints(poly, 3));
  ShapeObject arc(kKindArc);
  arc.rect = {10, 10, 0, 0};
  ShapeObject arcCopy(kKindArc);
  // Copying puts an arc's rect in order: 10,10,0,0 arrives as 0,0,10,10.
  CopyShapeObject(arcCopy, arc);
  EXPECT_EQ(arcCopy.rect.left, 0);
  EXPECT_EQ(arcCopy.rect.right, 10);
}

TEST_F(ShapeLibraryTest, OrientationsAndTurns) {
  EXPECT_EQ(OrientationTable[1][1], 2);
  EXPECT_EQ(OrientationTable[5][4], 3);
  // The middle arguments are an offset and the last two the centre. Code 1 turns the offset (3, 5)
  // into (-5, 3), which gives (10 - 5, 10 + 3).
  ShapePoint p = TransformPoint(1, 3, 5, 10, 10);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 13);

  struct LineCase {
    int code;
    Rect expected;
  };
  // Expected rects may have left greater than right, because a line keeps its direction when
  // turned. With code 1 about (20, 40), the start (10, 20) has the offset (-10, -20), which
  // becomes (20, -10) and lands on (40, 30).
  for (const LineCase& c : {LineCase{1, {40, 30, 0, 50}}, LineCase{4, {10, 60, 30, 20}}}) {
    ShapeDef s("S");
    ShapeObject* line = AddShapeObject(s, kKindLine);
    line->rect = {10, 20, 30, 60};
    // Without kTransformAll only selected objects are transformed, so the line has to be selected
    // first.
    line->flags = kObjectSelected;
    TransformSelection(s, c.code, 0, 20, 40);
    EXPECT_EQ(s.objects[0].rect.left, c.expected.left) << c.code;
    EXPECT_EQ(s.objects[0].rect.top, c.expected.top) << c.code;
    EXPECT_EQ(s.objects[0].rect.right, c.expected.right) << c.code;
    EXPECT_EQ(s.objects[0].rect.bottom, c.expected.bottom) << c.code;
  }
  for (int code = 1; code < 8; ++code) {
    ShapeObject arc(kKindArc);
    arc.rect = {0, 0, 40, 40};
    arc.arcStart = {40, 20};
    arc.arcEnd = {20, 0};
    TransformObject(arc, code, 20, 20, 20, 20);
    ShapePoint start;
    RotateOffset(code, &start.x, &start.y, 20, 0);
    start = {20 + start.x, 20 + start.y};
    // Codes 4 and 6 exchange the arc's two ends, so the image of the old start is then found in
    // arcEnd.
    const bool swapped = code == 4 || code == 6;
    EXPECT_EQ(swapped ? arc.arcEnd : arc.arcStart, start) << code;
  }
  // Text alignment and Root orientation compose with flag 2.
  ShapeDef s("S");
  AddShapeObject(s, kKindText)->textAlign = 1;
  AddShapeObject(s, kKindRoot)->rootRotation = 4;
  TransformSelection(s, 5, kTransformAll | kTransformComposeOrientation, 0, 0);
  // The table is indexed by the applied code first and the present orientation second. For the
  // Root below, code 5 on orientation 4 gives 3.
  EXPECT_EQ(s.objects[0].textAlign, OrientationTable[5][1]);
  EXPECT_EQ(s.objects[1].rootRotation, 3);

  // Block pins: a half turn reverses the list; a wide block turned by 1 keeps sides.
  std::vector<BlockPin> pins = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  // The calls work on one list in turn, so each result depends on the order left before it:
  // 1,2,3,4 is already 4,3,2,1 when the next call starts.
  ReorderBlockPins(pins, 2, true);
  EXPECT_EQ(pins[0].style, 4);
  ReorderBlockPins(pins, 1, true);
  EXPECT_EQ(pins[0].style, 3);
  ReorderBlockPins(pins, 1, false);
  EXPECT_EQ(pins[0].style, 1);
  ReorderBlockPins(pins, 7, false);
  EXPECT_EQ(pins[0].style, 1);
}

TEST_F(ShapeLibraryTest, SnapsZoomAndResizing) {
  EXPECT_EQ(SnapToStep(13, 8, 0), 16);
  EXPECT_EQ(SnapToStep(-13, 8, 0), -16);
  EXPECT_EQ(SnapToStep(11, 8, 0), 8);
  // The last argument shifts the grid: with 4 the stops are 4, 12, 20, so 11 goes to 12 and not to
  // 8.
  EXPECT_EQ(SnapToStep(11, 8, 4), 12);
  // The quotient 2.5 is rounded away from zero for both signs, so mirrored coordinates stay
  // mirrored.
  EXPECT_EQ(ZoomDivide(5, 2, 1), 3);
  EXPECT_EQ(ZoomDivide(-5, 2, 1), -3);

  ShapeObject poly(kKindPolyClosed);
  poly.points = {{0, 0}, {10, 0}, {10, 20}};
  // The points were assigned directly, so rect must be brought in line with them before a resize
  // can scale from it.
  PolyBounds(poly);
  EXPECT_EQ(poly.rect.bottom, 20);
  const std::vector<ShapePoint> before = poly.points;
  // Scaling to zero width would put every point on one x, and no later resize could spread them
  // again.
  SetObjectRect({5, 5, 5, 40}, poly);  // no width: unchanged
  EXPECT_EQ(poly.points, before);
  EXPECT_EQ(poly.rect.right, 10);
  SetObjectRect({0, 0, 20, 40}, poly);
  // The old frame is 10 x 20 and the new one 20 x 40, so the corner (10, 20) doubles to (20, 40).
  EXPECT_EQ(poly.points[2], (ShapePoint{20, 40}));

  ShapeObject arc(kKindArc);
  SetObjectRect({10, 10, 0, 0}, arc);
  EXPECT_EQ(arc.rect.left, 0);

  EXPECT_EQ(ObjectPointCount(poly), 3);
  EXPECT_EQ(ObjectPointCount(arc), 4);
  ShapeObject text(kKindText);
  text.text = "hello";
  EXPECT_EQ(ObjectDescription(text, 100), "TEXT (hello)");
  // When the full description does not fit the limit, the bracketed text is dropped as a whole and
  // not cut in the middle.
  EXPECT_EQ(ObjectDescription(text, 5), "TEXT");
  ShapeObject root(kKindRoot);
  EXPECT_EQ(ObjectDescription(root, 100), "Shape not Found");
  OffsetObject(root, 3, 4);
  EXPECT_EQ(root.rootOrigin, (ShapePoint{3, 4}));
}

TEST_F(ShapeLibraryTest, BlockPinLayout) {
  ShapeObject block(kKindBlock);
  ASSERT_TRUE(LayoutBlockPins(block, {0, 0, 40, 16}, nullptr, 16, -1));
  // With a step of 16 the pins start half a step in, at 8 and 24. They sit one step outside the
  // block: 16 above the top, and at 16 + 16 = 32 below the bottom. The top side is listed first.
  const std::vector<BlockPin> expected = {
      {kPinStyleLine, 8, -16}, {kPinStyleLine, 24, -16}, {kPinStyleLine, 8, 32}, {kPinStyleLine, 24, 32}};
  EXPECT_EQ(block.pins, expected);
  EXPECT_EQ(block.rect.right, 40);
  // Too small for a pin, so the call fails and leaves the earlier pins in place.
  EXPECT_FALSE(LayoutBlockPins(block, {0, 0, 4, 2}, nullptr, 16, 0));
  EXPECT_EQ(block.pins, expected);

  // A tall block keeps its template's styles side by side when resized.
  ShapeObject tall(kKindBlock);
  ASSERT_TRUE(LayoutBlockPins(tall, {0, 0, 16, 40}, nullptr, 16, -1));
  ASSERT_EQ(tall.PinCount(), 4);
  tall.pins[0].style = kPinStyleClock;
  tall.pins[2].style = kPinStyleInv;
  SetObjectRect({0, 0, 16, 72}, tall);
  ASSERT_EQ(tall.PinCount(), 8);
  EXPECT_EQ(tall.pins[0].style, kPinStyleClock);
  EXPECT_EQ(tall.pins[1].style, kPinStyleLine);
  // Styles are carried over by side, not by list index. Going from two to four pins a side moves
  // the first pin of the right side from index 2 to 4, and its style moves with it.
  EXPECT_EQ(tall.pins[4].style, kPinStyleInv);
  EXPECT_EQ(tall.pins[4].x, 32);
}

TEST_F(ShapeLibraryTest, BoundsSelectionAndHitTests) {
  ShapeDef s("S");
  Rect r;
  // Returns the number of objects found. With none, the rect is still written, with a fallback
  // that does not describe real content.
  EXPECT_EQ(GetObjectsBounds(s, &r, 1, false), 0);
  EXPECT_EQ(r.left, 1000);
  EXPECT_EQ(r.bottom, 1000);
  ShapeObject* line = AddShapeObject(s, kKindLine);
  line->rect = {10, 20, 50, 20};
  AddShapeObject(s, kKindRectangle)->rect = {100, 100, 140, 140};
  EXPECT_EQ(GetObjectsBounds(s, &r, 0, true), 2);
  // A level line has no height, so its bounds are widened: 20 - 2 = 18.
  EXPECT_EQ(r.top, 18);
  EXPECT_EQ(r.right, 140);

  int handle = -1;
  EXPECT_EQ(HitTestObjects(s, {30, 21}, 1, 1, -1, &handle), 0);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(HitTestObjects(s, {30, 23}, 1, 1, -1, &handle), -1);
  EXPECT_EQ(HitTestObjects(s, {120, 120}, 1, 1, -1, &handle), 1);
  s.objects[1].flags = kObjectSelected;
  // The point lies just outside the rectangle. It still hits because the selected object has
  // resize handles, and the handle value combines the edges that the corner would drag.
  EXPECT_EQ(HitTestObjects(s, {141, 141}, 1, 1, -1, &handle), 1);
  EXPECT_EQ(handle, static_cast<int>(kEdgeRight | kEdgeBottom));

  Rect box{0, 0, 60, 60};
  // The box is both input and output: it shrinks from 0..60 to the bounds of what was selected.
  // Passing false keeps the earlier selection, so the rectangle still counts below.
  EXPECT_EQ(SelectObjectsInRect(s, box, false), 1);
  EXPECT_TRUE(s.objects[0].Selected());
  EXPECT_EQ(box.left, 8);
  EXPECT_EQ(box.right, 54);
  EXPECT_EQ(GetObjectsBounds(s, &r, kObjectSelected, false), 2);
  EXPECT_EQ(r.left, 10 - 3);
  EXPECT_EQ(r.right, 140 + 3 + 1);
}

TEST_F(ShapeLibraryTest, TrackerSizesMetersInSteps) {
  std::vector<Rect> drawn;
  TrackerHost host;
  host.drawRubberBand = [&](const Rect& rect, const TrackerData&) { drawn.push_back(rect); };
  ResizeTracker tracker(host);
  TrackerData data;
  data.kind = kKindAnimatedMeter;
  tracker.Message(kTrackSetKind, data);
  data.flags = kEdgeRight | kEdgeBottom | kTrackDrawObject;
  data.rect = {0, 0, 0, 0};
  EXPECT_EQ(tracker.Message(kTrackBegin, data), 1);
  data.point = {20, 20};
  tracker.Message(kTrackMove, data);
  EXPECT_EQ(tracker.Message(kTrackEnd, data), 1);
  // The mouse asks for 20 x 20, but a meter takes only stepped sizes. The result is handed back in
  // the same data record.
  EXPECT_EQ(data.rect.right - data.rect.left, 32);
  EXPECT_EQ(data.rect.bottom - data.rect.top, 48);
  EXPECT_EQ(drawn.size(), 2u);  // drawn once, erased once

  // Dragging the left edge keeps the right side as anchor; a zero-size end answers 0.
  ResizeTracker plain;
  TrackerData drag;
  drag.flags = kEdgeLeft | kTrackNormalise;
  drag.rect = {10, 10, 50, 10};
  plain.Message(kTrackBegin, drag);
  EXPECT_EQ(plain.Anchor().x, 50);
  drag.point = {70, 10};
  plain.Message(kTrackMove, drag);
  plain.Message(kTrackEnd, drag);
  // The drag passes the anchor at 50 and stops at 70. kTrackNormalise sorts the sides, so the old
  // anchor becomes the left edge.
  EXPECT_EQ(drag.rect.left, 50);
  EXPECT_EQ(drag.rect.right, 70);
  drag.rect = {10, 10, 10, 10};
  plain.Message(kTrackBegin, drag);
  EXPECT_EQ(plain.Message(kTrackEnd, drag), 0);

  // Arc ends: taken from the object, exchanged, given back at the end.
  ShapeObject arc(kKindArc);
  arc.arcStart = {1, 2};
  arc.arcEnd = {3, 4};
  ResizeTracker arcs;
  TrackerData a;
  a.flags = kArcStartPoint;
  arcs.Message(kTrackBegin, a);
  a.object = &arc;
  arcs.Message(kTrackSetObject, a);
  // The drag goes along with the exchange: the dragged point (1, 2) becomes the end and (3, 4) the
  // start. The move to (9, 9) therefore changes arcEnd, and the object has to live until kTrackEnd
  // writes to it.
  arcs.Message(kTrackSwapArcEnds, a);
  arcs.Message(kTrackGetStart, a);
  EXPECT_EQ(a.point, (ShapePoint{3, 4}));
  a.point = {9, 9};
  arcs.Message(kTrackMove, a);  // now the end point is dragged
  arcs.Message(kTrackEnd, a);
  EXPECT_EQ(arc.arcStart, (ShapePoint{3, 4}));
  EXPECT_EQ(arc.arcEnd, (ShapePoint{9, 9}));
}

TEST_F(ShapeLibraryTest, DefinitionsFollowTheirShapes) {
  ShapeLibrary* a = Library("/lib/a.shp", {"Res", "ResEuro", "Old.1"});
  ComponentLibrary* lib = GetComponentLibrary(AddComponentLibrary("/lib/c.cmp"));
  ComponentDef* def = lib->AddDef();
  def->name = "R";
  def->shapeName = "res";
  ComponentDef* automacro = lib->AddDef();
  automacro->shapeName = "AutoMacro";
  ResolveComponentShapes();
  EXPECT_EQ(def->shape, a->shapes[0].get());
  EXPECT_EQ(automacro->shape, &AutoMacroShape());
  EXPECT_EQ(ShapeDisplayName(*automacro), "AutoMacro");
  // The name shown is the linked shape's own spelling, not the res stored in the definition.
  EXPECT_EQ(ShapeDisplayName(*def), "Res");

  EXPECT_EQ(SetAlias(*def, "Euro", "RESEURO"), 0);
  // Alias names are matched without case, so this replaces the first entry. A shape that cannot be
  // found gives -1 and leaves the list as it was.
  EXPECT_EQ(SetAlias(*def, "euro", "Res"), 0);
  EXPECT_EQ(def->aliases[0].shapeName, "Res");
  EXPECT_EQ(SetAlias(*def, "US", "Missing"), -1);
  EXPECT_EQ(def->aliases.size(), 1u);

  // Pushed straight into the list with no shape, past the check that SetAlias makes.
  def->aliases.push_back({"Dotted", nullptr, "Old.2", 0});
  def->aliases.push_back({"Gone", nullptr, "Nothing", 0});
  def->aliases.push_back({"Auto", nullptr, "AUTOMACRO", 0});
  EXPECT_TRUE(CheckAliases(*def));
  ASSERT_EQ(def->aliases.size(), 2u);
  EXPECT_EQ(def->aliases[1].shapeName, "Res");
  // The result tells whether something was changed. The first pass left two entries, so the second
  // finds nothing to do.
  EXPECT_FALSE(CheckAliases(*def));

  // Clears the links in definitions and in their aliases, so neither keeps a pointer to a shape
  // about to go.
  ForgetShapeInComponents(a->shapes[0].get());
  EXPECT_EQ(def->shape, nullptr);
  EXPECT_EQ(def->aliases[0].shape, nullptr);
  EXPECT_EQ(ShapeDisplayName(*def), "Shape not Found");

  InitBuiltinShapes();
  EXPECT_EQ(BuiltinComponentDef().shape, &PlaceholderShape());
  EXPECT_EQ(BuiltinComponentDef().type, 47);

  ShapeDef* leg = a->shapes[1].get();
  AddRoot(*a->shapes[2], leg);
  EXPECT_TRUE(IsShapeReferenced(*a, leg));
  EXPECT_FALSE(IsShapeReferenced(*a, a->shapes[0].get()));
  ComponentGroup* group = AddChildGroup(&a->rootGroup, true, -1, 0);
  ComponentGroup* sub = AddChildGroup(group, true, -1, 0);
  // The shape sits in the inner group while the outer one is queried, so usage has to be gathered
  // through nested groups.
  leg->groupId = sub->id;
  bool nonEmpty = false, referenced = false;
  GetGroupUsage(*a, group, &nonEmpty, &referenced);
  EXPECT_TRUE(nonEmpty);
  EXPECT_TRUE(referenced);
  EXPECT_TRUE(IsLibraryNameUsed(ShapeLibraries(), "/LIB/A.SHP", -1));
  // The last argument exempts one library by number, so a library does not clash with its own
  // path; -1 exempts none.
  EXPECT_FALSE(IsLibraryNameUsed(ShapeLibraries(), "/lib/a.shp", 0));
}

// Records the writes a save makes.
class RecordingShapeFiles : public IShapeLibraryFiles {
 public:
  int Load(ShapeLibrary&) override { return 0; }
  int Write(ShapeLibrary& library, std::uint32_t version) override {
    writes.push_back({library.Path(), version});
    return result;
  }
  std::string ChooseConvertedName(const ShapeLibrary&, const std::string&) override {
    // Hands out the prepared answers in turn and starts over after the last. With none prepared,
    // the empty name stands for a user who declines.
    return answers.empty() ? std::string() : answers[asked++ % answers.size()];
  }
  std::vector<std::pair<std::string, std::uint32_t>> writes;
  std::vector<std::string> answers;
  std::size_t asked = 0;
  int result = 0;
};

TEST_F(ShapeLibraryTest, SavingRespectsWritabilityAndConversion) {
  RecordingShapeFiles files;
  SetShapeLibraryFiles(&files);
  ShapeLibrary* readOnly = Library("/lib/ro.shp", {"A"});
  readOnly->header.writable = 0;
  // Saving a library that is not writable counts as success, and the file service is not asked to
  // write.
  EXPECT_EQ(readOnly->Save(kShapeLibraryCurrentVersion), 0);
  EXPECT_TRUE(files.writes.empty());

  ShapeLibrary* writable = Library("/lib/w.shp", {"A"});
  writable->header.writable = 1;
  EXPECT_EQ(writable->SaveInVersion(12), 0);
  EXPECT_EQ(writable->SaveInVersion(0xa0001), 0);
  ASSERT_EQ(files.writes.size(), 2u);
  EXPECT_EQ(files.writes[1].second, 0xa0001u);
  files.result = 15950 + 28;
  // A failure code from the file service is turned into one that tells the caller not to report it
  // again.
  EXPECT_EQ(writable->Save(0xa0000), kErrAlreadyReported);

  // An old library declined for conversion leaves the list.
  writable->header.version = 0xa0001;
  // No answer is prepared yet, so the question counts as declined. The library is removed from the
  // list, and its pointer is not used after this.
  EXPECT_EQ(SaveAsCurrentVersion(ShapeLibraries(), 1), kErrAlreadyReported);
  EXPECT_EQ(ShapeLibraries().Count(), 1);
  // A taken name is asked again; the new path is saved as the current version.
  files.result = 0;
  readOnly->header.version = 0xa0000;
  readOnly->header.writable = 1;
  // Occupies the first prepared name, so the conversion must ask twice before it gets a free one.
  Library("/lib/other.shp", {});
  files.answers = {"/lib/other.shp", "/lib/new.shp"};
  EXPECT_EQ(SaveAsCurrentVersion(ShapeLibraries(), 0), 0);
  EXPECT_EQ(readOnly->Path(), "/lib/new.shp");
  EXPECT_EQ(files.writes.back().second, kShapeLibraryCurrentVersion);
  readOnly->header.version = kShapeLibraryCurrentVersion;
  EXPECT_EQ(SaveAsCurrentVersion(ShapeLibraries(), 0), 0);
}

}  // namespace
}  // namespace orvx
