/*
 * Checks that binary shape libraries come back from disk as they were written, and that old or
 * broken files get the expected answer. One test builds a library in memory, writes it at four
 * versions and reads it into a separate library; another feeds in files put together field by
 * field. Messages land in a recorder, so a reported failure can be told from one that only returns
 * a code.
 */
#include "schematic/library/shape_library_binary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/errors/result_codes.h"
#include "core/files/file_codes.h"
#include "core/files/file_system.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"
#include "core/tests/le_bytes.h"
#include "schematic/library/shape_library_file.h"

namespace orvx {
namespace {

using testing::ScratchFolder;

struct Bytes : testing::LeBytes<Bytes> {};

class ShapeBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetMessages(&messages_); }
  void TearDown() override { ShapeLibraries().Clear(); }
  // Adds an empty library to the shared list under a path in the scratch folder. The writable flag
  // is set because the writer leaves other libraries alone and still returns 0, which would look
  // like success.
  ShapeLibrary& Fresh(const char* name) {
    ShapeLibrary& library = *ShapeLibraries().At(ShapeLibraries().Add(dir_.Path(name).c_str()));
    library.header.writable = 1;
    return library;
  }
  ScratchFolder dir_;
  doubles::RecordingMessages messages_;
};

TEST(RootPositions, StoredCornerAndInsertionPointConvertBothWays) {
  // The four distances from the origin differ (8, 16, 12 and 4), so a mixed-up side shows.
  // Unrotated, the insertion point is the corner less left and top: 100 + 8 and 50 + 16 give 108,
  // 66.
  const Rect r{-8, -16, 12, 4};
  EXPECT_EQ(InsertionRootPosition(r, 0, {100, 50}), (ShapePoint{108, 66}));
  EXPECT_EQ(StoredRootPosition(r, 0, {108, 66}), (ShapePoint{100, 50}));
  // Each rotation adds another pair of sides to 100, 50. Rotation 1 adds bottom 4 and left 8,
  // giving 104, 58; rotation 4 adds left 8 and bottom 4, giving 108, 54.
  const ShapePoint rows[8] = {{108, 66}, {104, 58}, {112, 54}, {116, 62},
                              {108, 54}, {104, 62}, {112, 66}, {116, 58}};
  for (int rotation = 0; rotation < 8; ++rotation) {
    EXPECT_EQ(InsertionRootPosition(r, rotation, {100, 50}), rows[rotation]) << rotation;
    EXPECT_EQ(StoredRootPosition(r, rotation, rows[rotation]), (ShapePoint{100, 50})) << rotation;
  }
}

TEST_F(ShapeBinaryTest, EveryKindSurvivesAWriteAndAReread) {
  ShapeLibrary& library = Fresh("old.shp");
  ShapeDef* inner = library.AddShape("Inner");
  ShapeObject* filled = AddShapeObject(*inner, kKindRectangle);
  filled->rect = {-8, -16, 12, 4};
  AddShapeObject(*inner, kKindEllipse)->fColor = kNoColour;
  ShapeObject* poly = AddShapeObject(*inner, kKindPolyOpen);
  poly->points = {{1, 2}, {3, 4}, {5, 6}};
  ShapeObject* block = AddShapeObject(*inner, kKindBlock);
  block->pins = {{kPinStyleClock, 7, 8}};
  ShapeObject* arc = AddShapeObject(*inner, kKindArc);
  arc->arcStart = {1, 1};
  arc->arcEnd = {-1, 2};
  ShapeObject* text = AddShapeObject(*inner, kKindText);
  text->text = "hello";
  text->font.height = 9;
  AddShapeObject(*inner, kKindAnimatedMotor);
  ShapeDef* outer = library.AddShape("A twenty char name!!");
  ShapeObject* root = AddShapeObject(*outer, kKindRoot);
  root->rootName = "Inner";
  root->rootShape = inner;
  root->rootOrigin = {108, 66};
  for (int version : {10, 11, 13, 14}) {
    EXPECT_EQ(WriteBinaryShapeLibrary(library, version), 0);
    EXPECT_TRUE(messages_.messages.empty());
    ShapeLibrary back;
    ASSERT_EQ(ReadBinaryShapeLibrary(back, library.Path(), true), 0) << version;
    EXPECT_EQ(back.header.version, static_cast<std::uint32_t>(version));
    ASSERT_EQ(back.Count(), 2);
    const ShapeDef& in = *back.shapes[0];
    ASSERT_EQ(in.ObjectCount(), 7);
    EXPECT_EQ(in.objects[0].rect.top, -16);
    EXPECT_NE(in.objects[0].fColor, kNoColour);
    EXPECT_EQ(in.objects[1].fColor, kNoColour);
    EXPECT_EQ(in.objects[2].points, (std::vector<ShapePoint>{{1, 2}, {3, 4}, {5, 6}}));
    EXPECT_EQ(in.objects[3].pins, (std::vector<BlockPin>{{kPinStyleClock, 7, 8}}));
    EXPECT_EQ(in.objects[4].arcEnd, (ShapePoint{-1, 2}));
    EXPECT_EQ(in.objects[5].text, "hello");
    EXPECT_EQ(in.objects[5].font.height, 9);
    // Animated kinds newer than the version are written as rectangles.
    EXPECT_EQ(in.objects[6].kind, version < 12 ? kKindRectangle : kKindAnimatedMotor);
    const ShapeDef& out = *back.shapes[1];
    // Below version 11 a name is cut to 16 characters, so two long names alike up to there would
    // come back equal.
    EXPECT_EQ(out.name, version < 11 ? "A twenty char na" : "A twenty char name!!");
    ASSERT_EQ(out.ObjectCount(), 1);
    // The reread Root has to point at the shape in its own library, not at inner in the library
    // that was written.
    EXPECT_EQ(out.objects[0].rootShape, &in);
    EXPECT_EQ(out.objects[0].rootOrigin, (ShapePoint{108, 66})) << version;
  }
  // A library that may not be written is left alone.
  library.header.writable = 0;
  library.header.fileName = dir_.Path("never.shp");
  EXPECT_EQ(WriteBinaryShapeLibrary(library, 14), 0);
  EXPECT_EQ(FileModTime(library.Path().c_str()), 0);
}

TEST_F(ShapeBinaryTest, OldFormsRenamesAndBadFiles) {
  // Version 12: the animated switch names of that release are swapped back.
  Bytes v12;
  // The length is given because the tag ends in a zero byte, where a plain C string would stop.
  v12.data = std::string("SHP\0", 4);
  v12.I32(12).Fixed("Orvane", 12).I32(0).I32(2);
  for (const char* name : {"Animated DPDT Switch", "Animated DPST Switch"})
    v12.I16(static_cast<int>(std::strlen(name))).Fixed(name, std::strlen(name)).I32(0).I32(0).I32(0).I32(0).I32(0);
  ShapeLibrary renamed;
  ASSERT_EQ(ReadBinaryShapeLibrary(renamed, dir_.Write("v12.shp", v12.data), true), 0);
  EXPECT_EQ(renamed.shapes[0]->name, "Animated DPST Switch");
  EXPECT_EQ(renamed.shapes[1]->name, "Animated SPDT Switch");

  // Untagged version 8: a filled-rectangle kind, an index-form Root to shape
  // 1 and a shape of index 0 that is dropped.
  Bytes v8;
  v8.I16(8).I16(3).I16(2);
  v8.I16(1).Fixed("Base", 16).I32(-8).I32(-16).I32(0).I32(0);
  // The block size counts a 2-byte object count, an 8-byte object head (two I16 and one I32) and
  // 16 bytes of rectangle.
  v8.I32(2 + 8 + 16).I16(1).I16(-7).I16(0).I32(16).I32(-8).I32(-16).I32(0).I32(0);
  v8.I16(0).Fixed("Dropped", 16).I32(0).I32(0).I32(0).I32(0).I32(0);
  v8.I16(2).Fixed("User", 16).I32(0).I32(0).I32(0).I32(0);
  // The object's kind is the index 1 of Base here, not a negative kind code. The stored corner
  // 100, 50 becomes 108, 66 through Base's left -8 and top -16.
  v8.I32(2 + 8 + 12).I16(1).I16(1).I16(0).I32(12).I32(100).I32(50).I16(0).I16(0);
  ShapeLibrary old;
  ASSERT_EQ(ReadBinaryShapeLibrary(old, dir_.Write("old.lib", v8.data), true), 0);
  ASSERT_EQ(old.Count(), 2);
  EXPECT_EQ(old.shapes[0]->objects[0].kind, kKindRectangle);
  EXPECT_NE(old.shapes[0]->objects[0].fColor, kNoColour);
  const ShapeObject& root = old.shapes[1]->objects[0];
  EXPECT_EQ(root.kind, kKindRoot);
  EXPECT_EQ(root.rootName, "Base");
  EXPECT_EQ(root.rootShape, old.shapes[0].get());
  EXPECT_EQ(root.rootOrigin, (ShapePoint{108, 66}));

  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    int result;
    // Whether the reader itself put up a message. It does for a version it refuses, and returns
    // kErrAlreadyReported; for damaged data it returns a code and stays silent.
    bool said;
  };
  Bytes untagged9;
  untagged9.I16(9).I16(0).I16(0);
  Bytes tagged15;
  tagged15.data = std::string("SHP\0", 4);
  tagged15.I32(15).Fixed("Orvane", 12).I32(0).I32(0);
  Bytes oversized;
  oversized.data = tagged15.data.substr(0, 4);
  oversized.I32(14).Fixed("Orvane", 12).I32(0).I32(2);
  // The object claims 99999 bytes while its block has only 4 left for them.
  oversized.I16(1).Fixed("K", 1).I32(0).I32(0).I32(0).I32(0).I32(2 + 8 + 4).I16(1).I16(-1).I16(0).I32(99999).I32(0);
  Bytes shortPoly = oversized;
  // Keeps the first 47 bytes, up to and including the four values after the name K, so that a new
  // block size can follow. The object then announces 500 points with 24 bytes to hold them.
  shortPoly.data = oversized.data.substr(0, 4 + 4 + 12 + 4 + 4 + 3 + 16);
  shortPoly.I32(2 + 8 + 28).I16(1).I16(-19).I16(0).I32(28).I16(500).I16(0).Fixed("", 24);
  const Case cases[] = {
      {"untagged version 9", untagged9.data, "a.lib", kErrAlreadyReported, true},
      {"tagged version 15", tagged15.data, "b.shp", kErrAlreadyReported, true},
      {"object larger than its block", oversized.data, "c.shp", kBadStringLength, false},
      {"point count beyond the data", shortPoly.data, "d.shp", kBadStringLength, false},
  };
  for (const Case& c : cases) {
    messages_.messages.clear();
    ShapeLibrary library;
    EXPECT_EQ(ReadBinaryShapeLibrary(library, dir_.Write(c.name, c.bytes), true), c.result) << c.what;
    EXPECT_EQ(messages_.messages.size(), c.said ? 1u : 0u) << c.what;
  }
}

}  // namespace
}  // namespace orvx
