/*
 * Exercises the conversions of FontDesc to and from LogFont, its unset, copy and compare
 * operations, the shared face table and the height arithmetic. The fixture installs a Display stub
 * through Services, so screen resolution, interface language and fixed-pitch answers come from
 * fields a test can change midway. The program default font height is global state: several tests
 * overwrite it and the fixture puts it back afterwards. Face indices also come from a shared
 * table, so the tests compare names or reuse an index instead of assuming a number, except for
 * Arial, which is expected at 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/profile/font_faces.h"
#include "core/services/services.h"

using namespace orvx;

namespace {

struct Display : IDisplayInfo {
  int dpi = 96;
  UiLanguageInfo language;
  // While true, every face is reported as fixed pitch. When false, only the exact spelling
  // "Courier New" passes, because strcmp is case-sensitive.
  bool fixedPitch = true;
  int LogPixelsY() override { return dpi; }
  UiLanguageInfo UiLanguage() override { return language; }
  bool IsFixedPitchFace(const char* face) override {
    return fixedPitch || std::strcmp(face, "Courier New") == 0;
  }
};

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { Services::SetDisplay(&display); }
  void TearDown() override { SetProgramDefaultFontHeight(kDefaultFontHeight); }
  Display display;
  // Declared after display, so it is destroyed first, while the object that SetUp handed to
  // Services still exists.
  ScopedServicesReset reset;
};

// Looks the face name up in the face table and narrows height to 16 bits and style to 8, so
// arguments must fit those ranges.
FontDesc Font(int height, int style, const char* face, ColorValue colour = 0) {
  FontDesc f;
  f.height = static_cast<std::int16_t>(height);
  f.style = static_cast<std::uint8_t>(style);
  f.face = static_cast<std::int16_t>(FontFaceIndex(face));
  f.colour = colour;
  return f;
}

}  // namespace

TEST_F(FontTest, ToLogFontMapsEveryField) {
  LogFont lf;
  Font(-13, kFontBold | kFontUnderline | kFontItalic | kFontStrikeOut, "Courier New").ToLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 700);
  EXPECT_EQ(lf.lfUnderline + lf.lfItalic + lf.lfStrikeOut, 3);
  EXPECT_STREQ(lf.lfFaceName, "Courier New");
  EXPECT_EQ(lf.lfCharSet, 1);
  EXPECT_EQ(lf.lfEscapement, 0);
  EXPECT_EQ(lf.lfOrientation, 0);

  // With two rotation bits set only one takes effect: 180 wins over 90, and 270 wins over 90. The
  // angles are in tenths of a degree, so 900 means 90 degrees.
  const struct {
    int style;
    int escapement;
  } rotations[] = {{kFontRotated90, 900},
                   {kFontRotated270, 2700},
                   {kFontRotated180, 1800},
                   {kFontRotated90 | kFontRotated180, 1800},
                   {kFontRotated90 | kFontRotated270, 2700}};
  for (const auto& r : rotations) {
    Font(-10, r.style, "Arial").ToLogFont(&lf);
    EXPECT_EQ(lf.lfEscapement, r.escapement) << r.style;
    EXPECT_EQ(lf.lfWeight, 400);
  }

  // Height 0: the program default, and 12 when that is 0 too.
  SetProgramDefaultFontHeight(-16);
  Font(0, 0, "Arial").ToLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, -16);
  SetProgramDefaultFontHeight(0);
  Font(0, 0, "Arial").ToLogFont(&lf);
  EXPECT_EQ(lf.lfHeight, 12);

  // A Japanese interface (by language or by character set) asks for its character set.
  display.language = {17, 0};
  Font(-10, 0, "Arial").ToLogFont(&lf);
  EXPECT_EQ(lf.lfCharSet, 128);
  display.language = {9, 128};
  Font(-10, 0, "Arial").ToLogFont(&lf);
  EXPECT_EQ(lf.lfCharSet, 128);
}

// The weight is compared for equality: 800 gives no bold, just as 600 gives none.
TEST_F(FontTest, FromLogFontTakesBoldOnlyAtSevenHundred) {
  for (int weight : {400, 600, 700, 800}) {
    LogFont lf;
    lf.lfWeight = weight;
    lf.lfUnderline = 1;
    lf.lfEscapement = 900;
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "times new roman");
    // Starts with a rotation and a colour to show what FromLogFont replaces. The style is rebuilt
    // from scratch, so the rotation bit disappears even though lfEscapement is 900, while the
    // colour survives because a LogFont has none.
    FontDesc f = Font(-10, kFontRotated90, "Arial", 0x123456);
    f.FromLogFont(lf);
    EXPECT_EQ(f.style, weight == 700 ? kFontBold | kFontUnderline : kFontUnderline) << weight;
    EXPECT_EQ(f.height, -20);
    EXPECT_EQ(f.colour, 0x123456u);
    EXPECT_EQ(FontFaceName(f.face), "times new roman");
  }
}

TEST_F(FontTest, UnsetFillCopyAndComparisons) {
  FontDesc f;
  // Each field has its own marker for "unset", which lets FillUnset decide field by field.
  f.SetUnset();
  EXPECT_TRUE(f.IsUnset());
  EXPECT_EQ(f.colour, 0xDD000000u);
  EXPECT_EQ(f.face, -1);
  EXPECT_EQ(f.style, 255);
  const FontDesc parent = Font(-12, kFontItalic, "Courier New", 0xFF);
  f.FillUnset(parent);
  EXPECT_FALSE(f.DiffersWithColour(parent));

  // Only the fields still unset take the parent's.
  FontDesc partly;
  partly.SetUnset();
  partly.height = -30;
  partly.colour = 0x00FF00;
  partly.FillUnset(parent);
  EXPECT_EQ(partly.height, -30);
  EXPECT_EQ(partly.colour, 0x00FF00u);
  EXPECT_EQ(partly.style, kFontItalic);
  EXPECT_EQ(partly.face, parent.face);

  FontDesc copy = Font(-8, 0, "Arial", 0x00FF00);
  // A non-zero line height shows that Copy does not keep the old measurement: 17 becomes 0. The
  // colour is the one field here that keeps its own value.
  copy.lineHeight = 17;
  copy.Copy(parent);
  EXPECT_EQ(copy.colour, 0x00FF00u);
  EXPECT_EQ(copy.lineHeight, 0);
  EXPECT_FALSE(copy.DiffersIgnoringColour(parent));
  EXPECT_TRUE(copy.DiffersWithColour(parent));

  FontDesc measured = parent;
  measured.lineHeight = 15;
  EXPECT_FALSE(measured.Equals(parent));  // the line height counts only here
  EXPECT_FALSE(measured.DiffersWithColour(parent));

  SetProgramDefaultFontHeight(-15);
  FontDesc standard = Font(-8, kFontBold, "Courier New", 0xFF);
  // SetDefault replaces every field set above, taking the height from the program default (-15)
  // and the face from table index 0.
  standard.SetDefault();
  EXPECT_EQ(FontFaceName(standard.face), "Arial");
  EXPECT_EQ(standard.face, 0);
  EXPECT_EQ(standard.height, -15);
  EXPECT_EQ(standard.style, 0);
  EXPECT_EQ(standard.colour, 0u);
}

// The circle is cut into quarters centred on 0, 90, 180 and 270 degrees, with the lower bound
// included: 134 still gives 90, and 135 already gives 180. Angles below 45 or from 315 up set no
// bit. The bold bit must survive, since rotation shares the style byte with it.
TEST_F(FontTest, RotationFromAngle) {
  const struct {
    int degrees;
    int bit;
  } cases[] = {{-10, 0},
               {0, 0},
               {44, 0},
               {45, kFontRotated90},
               {134, kFontRotated90},
               {135, kFontRotated180},
               {224, kFontRotated180},
               {225, kFontRotated270},
               {314, kFontRotated270},
               {315, 0},
               {360, 0}};
  for (const auto& c : cases) {
    FontDesc f;
    f.style = kFontBold;
    f.SetRotationFromAngle(c.degrees);
    EXPECT_EQ(f.style, kFontBold | c.bit) << c.degrees;
  }
}

TEST_F(FontTest, FaceTableIgnoresCaseAndCutsLongNames) {
  EXPECT_EQ(FontFaceIndex("Arial"), 0);
  EXPECT_EQ(FontFaceIndex("arial"), 0);
  const int index = FontFaceIndex("Face Of The Font Table Test");
  EXPECT_EQ(FontFaceIndex("FACE OF THE FONT TABLE TEST"), index);
  // Names are cut to 31 characters, which with the terminator fill the 32-character face field of
  // a LogFont. Lookups cut first too, so 40 and 35 letters find the same entry.
  const std::string longName(40, 'q');
  const int cut = FontFaceIndex(longName.c_str());
  EXPECT_EQ(FontFaceName(cut), std::string(31, 'q'));
  EXPECT_EQ(FontFaceIndex(std::string(35, 'Q').c_str()), cut);  // equal in the first 31
  EXPECT_EQ(FontFaceName(-1), "");
}

TEST_F(FontTest, FixedPitchFaceFallsBackToTheTextFont) {
  const FontDesc textFont = Font(-13, 0, "Courier New", 0x000080);
  FontDesc f = Font(-20, kFontBold, "Arial", 0xFF);
  f.EnsureFixedPitchFace(textFont);
  EXPECT_EQ(f.face, 0);  // the display says every face is fixed pitch
  display.fixedPitch = false;
  f.EnsureFixedPitchFace(textFont);
  // The fallback takes over the whole text font, including height, style and colour, not just its
  // face.
  EXPECT_TRUE(f.Equals(textFont));
  // The lower-case name finds the entry that textFont made as "Courier New". The height staying at
  // -9 rather than -1 shows that no fallback took place.
  FontDesc courier = Font(-9, 0, "courier new");
  courier.EnsureFixedPitchFace(Font(-1, 0, "Arial"));
  EXPECT_EQ(courier.height, -9);
}

TEST_F(FontTest, HeightConversionsRoundAsTheWindowSystemDoes) {
  EXPECT_EQ(MulDiv(7, 1, 2), 4);    // 3.5 up
  EXPECT_EQ(MulDiv(-7, 1, 2), -4);  // halves away from zero
  EXPECT_EQ(MulDiv(5, 1, 3), 2);
  // A zero divisor and a result too large for 32 bits both give -1, so this value cannot be told
  // apart from a genuine -1.
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 1), -1);  // no room in the result

  // 96 dots per inch.
  EXPECT_EQ(FontHeightToPoints(-13), 10);  // 9.75
  EXPECT_EQ(FontHeightToPoints(-16), 12);
  // A positive height is already in points and passes through unchanged, whereas a negative one is
  // in pixels: 13 * 72 / 96 = 9.75. The twips below follow the same split: 13 * 1440 / 96 = 195,
  // but 9 * 20 = 180.
  EXPECT_EQ(FontHeightToPoints(11), 11);
  EXPECT_EQ(FontHeightToTwips(static_cast<std::int16_t>(-13)), 195);
  EXPECT_EQ(FontHeightToTwips(static_cast<std::int16_t>(9)), 180);
  EXPECT_DOUBLE_EQ(FontHeightToTwips(-13.0), 195.0);
  EXPECT_DOUBLE_EQ(FontHeightToTwips(-14.0), 210.0);
  EXPECT_DOUBLE_EQ(FontHeightToTwips(9.0), 180.0);
  EXPECT_EQ(PointsToFontHeight(11), -15);  // 14.67
  EXPECT_EQ(PointsToFontHeight(10), -13);  // 13.33
  // The size is in tenths of a point and the resolution is passed in: 100 * 96 / 720 = 13.33, and
  // at 600 dots per inch 83.33.
  EXPECT_EQ(TenthsOfPointToFontHeight(100, 96), -13);
  EXPECT_EQ(TenthsOfPointToFontHeight(100, 600), -83);

  // The conversions ask Display for the resolution on each call, so the change takes effect at
  // once.
  display.dpi = 120;
  EXPECT_EQ(FontHeightToPoints(-16), 10);  // 9.6
  EXPECT_EQ(PointsToFontHeight(10), -17);  // 16.67
  // A 16-high system font gives an 11-point default.
  InitProgramDefaultFontHeight(16);
  EXPECT_EQ(ProgramDefaultFontHeight(), -18);  // 11 points at 120 dots per inch: 18.33
}
