// The font page's rules at 96 dpi: size texts both ways with the height
// clamp, raster sizes, style entries, and what OK and Cancel store.
#include "core/profile/font_page_rules.h"

#include <gtest/gtest.h>

namespace orvx {
namespace {

TEST(FontPageRules, SizesAndTheHeightClamp) {
  EXPECT_EQ(FontPointsText(-16, 96), "12");
  // The sign is ignored here: 13 pixels are 9.75 points, shown as 10.
  EXPECT_EQ(FontPointsText(13, 96), "10");
  EXPECT_EQ(FontSizeTextHeight("12", 96), -16);
  // Surrounding blanks and tabs are skipped and fractions count: 10.5 * 96 / 72 = 14. Text that is
  // not wholly a number, or is out of range, gives 0.
  EXPECT_EQ(FontSizeTextHeight(" \t10.5 \t", 96), -14);
  for (const char* bad : {"", "   ", "abc", "12pt", "1e999"}) EXPECT_EQ(FontSizeTextHeight(bad, 96), 0) << bad;

  FontDesc record;
  record.colour = 0x123456;
  LogFont font;
  // 1000 points would be 1333 pixels, but the stored height stops at 266.
  font.lfHeight = FontSizeTextHeight("1000", 96);
  StoreEditedFont(font, true, record);
  EXPECT_EQ(record.height, -266);
  EXPECT_EQ(record.colour, 0x123456u);

  std::vector<FontSizeItem> sizes;
  // The repeated 16 is dropped and the list runs from small to large, whatever the order of
  // insertion.
  for (int pixels : {16, 13, 16, 11}) AddFontSize(sizes, pixels, 96);
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_EQ(sizes[0], FontSizeItem("8", 11));
  EXPECT_EQ(sizes[2], FontSizeItem("12", 16));
}

TEST(FontPageRules, StylesEffectsAndRotation) {
  using Entries = std::vector<std::pair<int, int>>;
  EXPECT_EQ(FontStyleEntries(kStyleRegular),
            (Entries{{65049, 64}, {65050, 32}, {65051, 1}, {65052, 33}}));
  // For a bold face the entries with 64 and 1 are left out, and those containing 32 remain.
  EXPECT_EQ(FontStyleEntries(kStyleBold), (Entries{{65050, 32}, {65052, 33}}));

  FontDesc rotated;
  rotated.style = kFontBold | kFontItalic | kFontRotated90;
  EXPECT_EQ(FontStyleOf(rotated), kStyleBoldItalic);
  EXPECT_EQ(SavedFontOf(rotated).style, kFontBold | kFontItalic);

  LogFont font;
  rotated.ToLogFont(&font);
  font.lfUnderline = 1;
  // Starts with the rotation bit set, so the check below proves that storing removes it. The
  // second argument decides whether underline is taken over.
  FontDesc plain = rotated;
  StoreEditedFont(font, false, plain);
  EXPECT_EQ(plain.style & (kFontUnderline | kFontRotationBits), 0);
  StoreEditedFont(font, true, plain);
  EXPECT_NE(plain.style & kFontUnderline, 0);

  const std::uint8_t charSet = 0, pitch = 34;
  // Null pointers stand for a face without known metrics: the default character set and pitch 0
  // replace whatever the font held before.
  SetTypedFace(font, "NoSuchFaceAnywhere", nullptr, nullptr);
  EXPECT_EQ(font.lfCharSet, kDefaultCharSet);
  EXPECT_EQ(font.lfPitchAndFamily, 0);
  SetTypedFace(font, "Listed", &charSet, &pitch);
  EXPECT_EQ(font.lfPitchAndFamily, 34);
  EXPECT_STREQ(font.lfFaceName, "Listed");

  EXPECT_STREQ(FontPropCaption(true, true), "Font And Color");
  EXPECT_STREQ(FontPropCaption(true, false), "Font");
  EXPECT_STREQ(FontPropCaption(false, true), "Color");
}

}  // namespace
}  // namespace orvx
