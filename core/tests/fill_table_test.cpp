/*
 * Checks the table that gives each distinct fill a small index, the parser that turns fill texts
 * into colours or such indexes, and the bytes of the patterns. The table is program-wide, so the
 * fixture empties it around each test; the expected indexes rely on that and count up from 0 in
 * order of adding. DecodeFill marks an index with FillEffectFlag, which the tests mask off before
 * looking the entry up.
 */
#include "core/profile/fill_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/profile/palette.h"
#include "core/profile/value_encodings.h"
#include "core/services/test_doubles.h"

namespace orvx {
namespace {

class FillTable : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateProgramPalette();
    InitColors();
    FreeFillPatterns();
  }
  void TearDown() override { FreeFillPatterns(); }
  static FillRecord Picture(const std::string& name, int placement) {
    FillRecord r;
    r.kind = kFillPicture;
    r.pictureFile = name;
    r.pictureMode = placement;
    return r;
  }
  static FillRecord Pattern(int pattern, std::uint32_t background, std::uint32_t foreground) {
    FillRecord r;
    r.pattern = pattern;
    r.color1 = background;
    r.color2 = foreground;
    return r;
  }
  // Made anew with the fixture for each test, so the decode count and the refused names do not
  // carry over.
  doubles::AcceptingPictures pictures_;
};

TEST_F(FillTable, EqualFillsShareOneEntry) {
  // The helpers above set just some fields, so these defaults decide the rest: pattern 0, black on
  // white, picture fitted to size.
  const FillRecord fresh;
  EXPECT_EQ(fresh.kind, kFillPattern);
  EXPECT_EQ(fresh.pattern, 0);
  EXPECT_EQ(fresh.color1, 0xFFFFFFu);
  EXPECT_EQ(fresh.color2, 0u);
  EXPECT_EQ(fresh.pictureMode, kPictureFitToSize);

  const int logo = FindOrAddFillPattern(Picture("Logo.PNG", kPictureTile));
  EXPECT_EQ(logo, 0);
  EXPECT_EQ(FindOrAddFillPattern(Picture("logo.png", kPictureTile)), logo);  // case of the name
  EXPECT_EQ(FindOrAddFillPattern(Picture("logo.png", kPictureCenter)), 1);   // another placement
  // Three picture requests but two decodes: the second request matched entry 0 and needed no
  // decoding.
  EXPECT_EQ(pictures_.fileDecodes, 2);                                       // decoded once each
  EXPECT_EQ(FindOrAddFillPattern(Pattern(6, 0xFFFFFF, 0)), 2);
  EXPECT_EQ(FindOrAddFillPattern(Pattern(6, 0x00FF00, 0)), 3);  // background differs
  EXPECT_EQ(FindOrAddFillPattern(Pattern(6, 0xFFFFFF, 0)), 2);
  EXPECT_EQ(FillTableCount(), 4);
  ASSERT_NE(GetFillPicture(logo), nullptr);
  EXPECT_EQ(GetFillPicture(logo)->width, 20);
  EXPECT_EQ(GetFillPicture(2), nullptr);
  EXPECT_EQ(GetFillPattern(4), nullptr);
  EXPECT_EQ(GetFillPattern(-1), nullptr);
}

TEST_F(FillTable, RefusedFillsLeaveTheTableAlone) {
  pictures_.refused.insert("broken.png");
  EXPECT_EQ(FindOrAddFillPattern(Picture("broken.png", kPictureFitToSize)), -1);
  EXPECT_EQ(FindOrAddFillPattern(Picture("", kPictureFitToSize)), -1);
  // Valid patterns run from 0 to 47; a number outside gives -1 and uses up no index.
  EXPECT_EQ(FindOrAddFillPattern(Pattern(48, 0xFFFFFF, 0)), -1);
  EXPECT_EQ(FindOrAddFillPattern(Pattern(-1, 0xFFFFFF, 0)), -1);
  EXPECT_EQ(FillTableCount(), 0);
  // Without the test decoder a name that is no file makes no entry.
  SetPictureDecoder(nullptr);
  EXPECT_EQ(FindOrAddFillPattern(Picture("no such picture file.png", kPictureTile)), -1);
  SetPictureDecoder(&pictures_);
  EXPECT_EQ(FillTableCount(), 0);
}

TEST_F(FillTable, DecodedFillTexts) {
  EXPECT_EQ(DecodeFill("NONE"), 0x0F000000u);
  // The text has red first, the value has red in the lowest byte: 10 20 30 becomes 0x302010.
  EXPECT_EQ(DecodeFill("#102030"), 0x302010u);
  const struct {
    const char* text;
    int placement;
  } pictures[] = {{"\"p.png\",FIT_TO_SIZE", kPictureFitToSize},
                  {"\"p.png\",TILE", kPictureTile},
                  {"\"p.png\",CENTER", kPictureCenter}};
  for (const auto& c : pictures) {
    const std::uint32_t fill = DecodeFill(c.text);
    ASSERT_TRUE(fill & FillEffectFlag) << c.text;
    const FillRecord* r = GetFillPattern(static_cast<int>(fill & ~FillEffectFlag));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, kFillPicture);
    EXPECT_EQ(r->pictureMode, c.placement) << c.text;
  }
  const std::uint32_t hatch = DecodeFill("47,#FF0000,#0000FF");
  EXPECT_EQ(hatch, FillEffectFlag | 3u);  // entry 3; the plain value 3 is a colour
  const FillRecord* r = GetFillPattern(3);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pattern, 47);
  EXPECT_EQ(r->color2, 0x0000FFu);  // foreground, the colour of the 0 bits, comes first
  EXPECT_EQ(r->color1, 0xFF0000u);
  // Numbers from a file outside the 48 patterns give the grey.
  for (const char* bad : {"48,#FF0000,#0000FF", "-1,#FF0000,#0000FF", "\"\",TILE"})
    EXPECT_EQ(DecodeFill(bad), 0xC0C0C0u) << bad;
  // Three pictures and one hatch make four; the three bad texts added nothing.
  EXPECT_EQ(FillTableCount(), 4);
  // A picture missing here is kept by name, without a picture, so that
  // saving the file writes the fill back.
  pictures_.refused.insert("gone.png");
  const std::uint32_t gone = DecodeFill("\"gone.png\",TILE");
  ASSERT_TRUE(gone & FillEffectFlag);
  // FindOrAddFillPattern refuses such a picture with -1, but here the entry must exist while its
  // picture is null, so callers have to check what GetFillPicture returns.
  EXPECT_EQ(GetFillPattern(static_cast<int>(gone & ~FillEffectFlag))->pictureFile, "gone.png");
  EXPECT_EQ(GetFillPicture(static_cast<int>(gone & ~FillEffectFlag)), nullptr);
}

TEST(PatternBits, RowsAndLayout) {
  auto rows = [](int pattern) {
    const std::uint8_t* b = GetPatternBits(pattern);
    std::string text;
    // Room for the longest piece, a blank and two digits, plus the closing zero.
    char hex[4];
    // Pattern rows lie two bytes apart: row 3 is read from b[6], and b[7] must be 0.
    for (int r = 0; r < 8; ++r) {
      EXPECT_EQ(b[2 * r + 1], 0) << pattern;  // each row is a 16-bit word
      std::snprintf(hex, sizeof hex, r ? " %02x" : "%02x", b[2 * r]);
      text += hex;
    }
    return text;
  };
  EXPECT_EQ(rows(0), "7f ff ff ff f7 ff ff ff");
  EXPECT_EQ(rows(6), "55 aa 55 aa 55 aa 55 aa");
  EXPECT_EQ(rows(29), "4e cf fc e4 27 3f f3 72");
  EXPECT_EQ(rows(47), "ef c7 83 01 83 c7 ef ff");
  EXPECT_EQ(GetPatternBits(48), nullptr);
  EXPECT_EQ(GetPatternBits(-1), nullptr);
}

}  // namespace
}  // namespace orvx
