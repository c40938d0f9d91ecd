#include "desktop/gui/draw_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/profile/fill_table.h"
#include "core/profile/palette.h"
#include "core/services/test_doubles.h"
#include "desktop/gui/recording_dc.h"
#include "desktop/gui/text_measure.h"

namespace orvx {
namespace {

using Calls = std::vector<std::string>;

class FillTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FreeFillPatterns();
    InitColors();
  }
  void TearDown() override { FreeFillPatterns(); }
  doubles::AcceptingPictures pictures_;  // names that need no file
  static ColorValue Picture(int mode) {
    FillRecord record;
    record.kind = kFillPicture;
    record.pictureFile = "logo" + std::to_string(mode) + ".png";
    record.pictureMode = mode;
    return FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(record));
  }
  static ColorValue Pattern() {
    FillRecord record;
    record.pattern = 4;
    record.color1 = 0x00FFFF;
    record.color2 = 0x800000;
    return FillEffectFlag | static_cast<ColorValue>(FindOrAddFillPattern(record));
  }
};

TEST(DashPatterns, StylesWidthsAndSpacing) {
  const struct {
    bool spacing;
    int width, style;
    std::vector<int> pattern;
  } kCases[] = {
      {false, 2, 0, {}},
      {false, 2, 1, {6, 2}},
      {false, 2, 2, {2, 2}},
      {false, 2, 3, {6, 2, 2, 2}},
      {false, 1, 4, {3, 1, 1, 1, 1, 1}},
      {false, 1, 5, {3, 1, 1, 1, 1, 1, 1, 1}},
      // The long forms: dot x3, dash x6, gap x3, the dash style's gap x6.
      {false, 1, 6, {18, 6}},
      {false, 1, 7, {3, 3}},
      {false, 1, 8, {18, 3, 3, 3}},
      {false, 1, 9, {18, 3, 3, 3, 3, 3}},
      {true, 2, 3, {4, 4, 1, 4}},
      {true, 3, 6, {36, 36}},
      {false, 1, 10, {}},
  };
  for (const auto& c : kCases) {
    int pattern[8] = {};
    const int n = GetDashPattern(pattern, c.spacing, c.width, c.style);
    EXPECT_EQ(std::vector<int>(pattern, pattern + n), c.pattern)
        << "style " << c.style << " width " << c.width;
  }
}

TEST(DashPatterns, SatDivSaturatesAtTheIntRange) {
  const struct {
    double a, b;
    int result;
  } kCases[] = {
      {5, 0, INT_MAX},    {-5, 0, INT_MIN},    {7, 2, 3}, {-7, 2, -3},
      {1e12, 3, INT_MAX}, {-1e12, 3, INT_MIN}, {0, 0, 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(SatDiv(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST_F(FillTableTest, BrushesAndPensOfColourValues) {
  BrushSpec brush;
  EXPECT_FALSE(CreateFillBrush(&brush, 0x123456));
  EXPECT_EQ(brush, (BrushSpec{BrushSpec::Solid, 0x123456}));
  // A picture has no brush of its own: white.
  EXPECT_TRUE(CreateFillBrush(&brush, Picture(kPictureTile)));
  EXPECT_EQ(brush, (BrushSpec{BrushSpec::Solid, 0xFFFFFF}));
  const ColorValue pattern = Pattern();
  EXPECT_TRUE(ReplaceFillBrush(&brush, pattern));
  EXPECT_EQ(brush.kind, BrushSpec::Pattern);
  EXPECT_EQ(brush.fillIndex, static_cast<int>(pattern & ~FillEffectFlag));

  const CRecordingDC screen;
  const CDrawContext ctx(const_cast<CRecordingDC*>(&screen));
  const PenSpec pen = CreateSolidPenForContext(&ctx, 0x0000FF);
  EXPECT_TRUE(pen.geometric);
  EXPECT_EQ(pen.capsAndJoins, 0x2100u);
  EXPECT_EQ(pen.colour, 0x0000FFu);
  PenSpec plain;
  ReplaceSolidPen(&plain, 0x00FF00);
  EXPECT_FALSE(plain.geometric);
  EXPECT_EQ(plain.colour, 0x00FF00u);
}

// A pattern fill's brush: made only from a bitmap-pattern entry; before a
// fill it takes the pattern's colours and the origin, except on an old-style
// metafile, which keeps no brush origin.
TEST_F(FillTableTest, PatternBrushesTakeTheirOriginExceptOnOldMetafiles) {
  const ColorValue pattern = Pattern();
  const int index = static_cast<int>(pattern & ~FillEffectFlag);
  BrushSpec brush{BrushSpec::Solid, 0x123456};
  EXPECT_FALSE(CreatePatternFillBrush(&brush, static_cast<int>(Picture(kPictureTile) & ~FillEffectFlag)));
  EXPECT_FALSE(CreatePatternFillBrush(&brush, 9999));
  EXPECT_EQ(brush, (BrushSpec{BrushSpec::Solid, 0x123456}));
  ASSERT_TRUE(CreatePatternFillBrush(&brush, index));
  EXPECT_EQ(brush, (BrushSpec{BrushSpec::Pattern, 0, index}));
  for (int technology : {kDeviceRasterDisplay, kDeviceRasterPrinter, kDeviceMetafile}) {
    CRecordingDC device(technology);
    CDrawContext ctx(&device);
    BrushSpec prepared = brush;
    ctx.PreparePatternBrush(pattern, &prepared, 3, -2);
    const bool origin = technology != kDeviceMetafile;
    EXPECT_EQ(prepared.originX, origin ? 3 : 0) << technology;
    EXPECT_EQ(prepared.originY, origin ? -2 : 0) << technology;
    EXPECT_EQ(device.Take(), (Calls{"SetTextColor 800000", "SetBkColor 00FFFF"})) << technology;
  }
}

TEST_F(FillTableTest, PicturesAreFittedCentredOrTiled) {
  const ColorValue fit = Picture(kPictureFitToSize), centre = Picture(kPictureCenter),
                   tile = Picture(kPictureTile);
  CRecordingDC dc;
  for (ColorValue v : {fit, centre, tile}) dc.pictureSizes[static_cast<int>(v & ~FillEffectFlag)] = {10, 8};
  CDrawContext ctx(&dc);
  const std::string f = std::to_string(fit & ~FillEffectFlag), c = std::to_string(centre & ~FillEffectFlag),
                    t = std::to_string(tile & ~FillEffectFlag);

  EXPECT_EQ(ctx.FillRectWithPicture({0, 0, 30, 20}, fit, 0xFFFFFF), 1);
  EXPECT_EQ(dc.Take(), (Calls{"FillRect 0,0-30,20 FFFFFF", "DrawPicture 0,0-30,20 #" + f + " src 0,0 10,8"}));

  // Narrower than the rectangle: its own size, centred; wider: the width.
  ctx.FillRectWithPicture({0, 0, 30, 20}, centre, ColorNone);
  ctx.FillRectWithPicture({0, 0, 6, 20}, centre, ColorNone);
  EXPECT_EQ(dc.Take(), (Calls{"DrawPicture 10,6-20,14 #" + c + " src 0,0 10,8",
                              "DrawPicture 0,6-6,14 #" + c + " src 0,0 10,8"}));

  // From x = 5 the first tile starts at source column 5, the next at x = 10:
  // tile edges on multiples of the picture size.
  ctx.FillRectWithPicture({5, 0, 30, 8}, tile, ColorNone);
  EXPECT_EQ(dc.Take(), (Calls{"DrawPicture 5,0-15,8 #" + t + " src 5,0 10,8",
                              "DrawPicture 10,0-20,8 #" + t + " src 0,0 10,8",
                              "DrawPicture 20,0-30,8 #" + t + " src 0,0 10,8"}));
  ctx.FillRectWithPicture({-3, 2, 4, 9}, tile, ColorNone);
  EXPECT_EQ(
      dc.Take(),
      (Calls{"DrawPicture -3,2-4,9 #" + t + " src 7,2 7,7", "DrawPicture -3,8-4,9 #" + t + " src 7,0 7,1",
             "DrawPicture 0,2-4,9 #" + t + " src 0,2 4,7", "DrawPicture 0,8-4,9 #" + t + " src 0,0 4,1"}));

  // A one-pixel picture over a whole page is repeated by the device.
  dc.pictureSizes[static_cast<int>(tile & ~FillEffectFlag)] = {1, 1};
  ctx.FillRectWithPicture({5, 0, 30000, 20000}, tile, ColorNone);
  EXPECT_EQ(dc.Take(), (Calls{"TilePicture 5,0-30000,20000 #" + t + " from 0,0"}));

  // A picture that cannot be loaded leaves the background.
  dc.pictureSizes.clear();
  ctx.FillRectWithPicture({0, 0, 5, 5}, tile, 0x00FF00);
  EXPECT_EQ(dc.Take(), (Calls{"FillRect 0,0-5,5 00FF00"}));
}

TEST_F(FillTableTest, ColourButtonFramesRaisedAndPushed) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  const std::string shadow = CRecordingDC::Hex(ProgramColor(kColorSlotButtonShadow));
  const std::string light = CRecordingDC::Hex(ProgramColor(kColorSlotButtonHighlight));
  ctx.DrawColorButton({0, 0, 20, 10}, false, 0x0000FF);
  EXPECT_EQ(dc.Take(), (Calls{"FillRect 2,2-18,8 0000FF", "Draw3dRect 1,1-19,9 E3E3E3 " + shadow,
                              "Draw3dRect 0,0-20,10 " + light + " 696969"}));
  ctx.DrawColorButton({0, 0, 20, 10}, true, 0x0000FF);
  EXPECT_EQ(dc.Take(), (Calls{"FillRect 2,2-18,8 0000FF", "Draw3dRect 1,1-19,9 696969 E3E3E3",
                              "Draw3dRect 0,0-20,10 " + shadow + " " + light}));
  // No colour: a plain button.
  ctx.DrawColorButton({0, 0, 20, 10}, true, ColorNone);
  EXPECT_EQ(dc.Take(), (Calls{"PushButton 0,0-20,10 pushed"}));
  // A pattern paints with its cells; a picture on white.
  const ColorValue pattern = Pattern(), picture = Picture(kPictureFitToSize);
  dc.pictureSizes[static_cast<int>(picture & ~FillEffectFlag)] = {4, 4};
  ctx.DrawColorButton({0, 0, 20, 10}, false, pattern);
  ctx.DrawColorButton({0, 0, 20, 10}, false, picture);
  const Calls calls = dc.Take();
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0], "SetTextColor 800000");
  EXPECT_EQ(calls[1], "SetBkColor 00FFFF");
  EXPECT_EQ(calls[2], "FillPatternRect 2,2-18,8 #" + std::to_string(pattern & ~FillEffectFlag) + " at 0,0");
  EXPECT_EQ(calls[5], "FillRect 2,2-18,8 FFFFFF");
  EXPECT_EQ(calls[6], "DrawPicture 2,2-18,8 #" + std::to_string(picture & ~FillEffectFlag) + " src 0,0 4,4");
}

class Strip : public CBitmap {
 public:
  int Width() const override { return 90; }
  int Height() const override { return 18; }
};

TEST_F(FillTableTest, ImageButtonsAndFramedRectangles) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  // Image width 24 - 2 x 1 - 4 = 18: image 2 starts at column 36.
  ctx.DrawImageButton(Strip(), 3, 4, 2, 24, 22, true, 1);
  EXPECT_EQ(dc.Take(), (Calls{"PushButton 3,4-27,26 pushed", "DrawBitmap src 36,0 18,18 to 6,7"}));
  ctx.FillFramedRect({1, 2, 3, 4}, 0x0000FF, 0x00FF00);
  EXPECT_EQ(dc.Take(), (Calls{"SelectPen 0000FF", "SelectBrush solid 00FF00", "Rectangle 1,2-3,4",
                              "SelectPen 000000", "SelectBrush solid 000000"}));
}

TEST(DrawSupport, ColourModes) {
  const struct {
    int grey, blackWhite, mono;
    int greyScale, mapping;
  } kCases[] = {
      {0, 0, 0, 0, 0}, {1, 0, 0, 1, 1},
      {0, 1, 0, 0, 1}, {0, 0, 1, 1, 1},  // a monochrome device is drawn in grey
      {0, 1, 1, 0, 1},
  };
  CRecordingDC dc;
  for (bool whitePaper : {false, true}) {
    SetWhitePaperSetting(whitePaper);
    for (const auto& c : kCases) {
      CDrawContext ctx(&dc);
      ctx.SetColorMode(c.grey, c.blackWhite, c.mono, 0x123456);
      EXPECT_EQ(ctx.greyScale, c.greyScale) << c.grey << c.blackWhite << c.mono;
      EXPECT_EQ(ctx.colorMapping, c.mapping) << c.grey << c.blackWhite << c.mono;
      EXPECT_EQ(ctx.monochrome, c.mono);
      EXPECT_EQ(ctx.inverted, whitePaper ? 1 : 0);
      EXPECT_EQ(ctx.background, 0u);
    }
  }
  SetWhitePaperSetting(false);
}

TEST(DrawSupport, OldMetafilesGetTheirTextAlignedHere) {
  // A picture measures on the screen: "abcd" is 24 wide there, a line 15 high.
  SetScreenDCFactory([] { return std::make_unique<CRecordingDC>(); });
  CRecordingDC picture(kDeviceMetafile);
  picture.charWidth = 50;
  CDrawContext ctx(&picture);
  ctx.DrawText("abcdef", {0, 0, 100, 40}, kDtCenter | kDtVCenter, 4);
  ctx.DrawText("ab", {0, 0, 100, 40}, kDtRight);
  EXPECT_EQ(picture.Take(), (Calls{"SetBkMode 1", "TextOut 38,12 abcd", "SetBkMode 2", "SetBkMode 1",
                                   "TextOut 88,0 ab", "SetBkMode 2"}));
  SetScreenDCFactory(nullptr);
  CRecordingDC screen;
  CDrawContext direct(&screen);
  direct.DrawText("abc", {1, 2, 3, 4}, kDtCenter);
  EXPECT_EQ(screen.Take(), (Calls{"DrawText abc 1,2-3,4 1"}));
}

TEST(DrawSupport, ClipsAndClippedLines) {
  CRecordingDC screen;
  CDrawContext ctx(&screen);
  ctx.SetClipRect(10, 20, 5, 8);
  ctx.ResetClip();
  EXPECT_EQ(screen.Take(), (Calls{"Clip 5,8-10,20", "Clip none"}));
  EXPECT_EQ(ctx.ClippedLine(-10, 5, 40000, 5, false, 0), 1);
  EXPECT_EQ(screen.Take(), (Calls{"MoveTo 0,5", "LineTo 32757,5"}));
  EXPECT_EQ(ctx.ClippedLine(-30000, -5, -25000, -8, false, 0), 0);
  EXPECT_TRUE(screen.Take().empty());
  EXPECT_EQ(ctx.ClippedLine(1, 2, 3, 4, true, 0), 1);
  EXPECT_EQ(screen.Take(), (Calls{"Rectangle 1,2-3,4"}));

  CRecordingDC picture(kDeviceMetafile);
  picture.windowsMetafile = true;
  CDrawContext old(&picture);
  old.ResetClip();
  EXPECT_EQ(picture.Take(), (Calls{"MetafileClip 0,0-0,0"}));
}

// Pictures of 20 x 10 pixels (the accepting decoder's) placed by rotation and
// zoom; each piece is the destination's three corners and the source part.
TEST_F(FillTableTest, PictureFillsTurnCropAndTileByRotationAndScale) {
  CRecordingDC dc;
  CDrawContext ctx(&dc);
  auto piece = [](const RectI& dest, int rotation, const RectI& src) {
    PointI c[3];
    PictureCorners(dest, rotation, c);
    auto xy = [](PointI p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    return "DrawPictureOnto " + xy(c[0]) + " " + xy(c[1]) + " " + xy(c[2]) + " src " +
           xy({src.left, src.top}) + "-" + xy({src.right, src.bottom});
  };
  const double one[2] = {1, 1}, two[2] = {2, 2};

  // Stretched: a quarter turn puts the picture's top edge down the right side.
  DrawPictureFill(ctx, Picture(kPictureFitToSize), {40, 20, 0, 0}, 1, one);
  EXPECT_EQ(dc.Take(), (Calls{"DrawPictureOnto 40,0 40,20 0,0 src 0,0-20,10"}));

  // Centred: too wide for the shape, equal columns cropped from both sides;
  // short enough, drawn at its own height in the middle.
  const ColorValue centre = Picture(kPictureCenter);
  DrawPictureFill(ctx, centre, {0, 0, 10, 30}, 0, one);
  // Turned a quarter at zoom 2 it is 20 wide: the crop falls on its top and
  // bottom rows, 2 pixels each.
  DrawPictureFill(ctx, centre, {0, 0, 10, 100}, 1, two);
  EXPECT_EQ(dc.Take(),
            (Calls{piece({0, 10, 10, 20}, 0, {5, 0, 15, 10}), piece({0, 30, 10, 70}, 1, {0, 2, 20, 8})}));

  // Tiled at a half turn: from the bottom-right corner, the first column and
  // row clipped, cropping the picture's right side and bottom (which the turn
  // puts at the left and top).
  const ColorValue tile = Picture(kPictureTile);
  DrawPictureFill(ctx, tile, {0, 0, 50, 15}, 2, one);
  EXPECT_EQ(dc.Take(),
            (Calls{piece({30, 5, 50, 15}, 2, {0, 0, 20, 10}), piece({30, 0, 50, 5}, 2, {0, 0, 20, 5}),
                   piece({10, 5, 30, 15}, 2, {0, 0, 20, 10}), piece({10, 0, 30, 5}, 2, {0, 0, 20, 5}),
                   piece({0, 5, 10, 15}, 2, {0, 0, 10, 10}), piece({0, 0, 10, 5}, 2, {0, 0, 10, 5})}));
  // Unturned: from the top-left, the last column clipped at the right.
  DrawPictureFill(ctx, tile, {0, 0, 30, 10}, 0, one);
  EXPECT_EQ(dc.Take(),
            (Calls{piece({0, 0, 20, 10}, 0, {0, 0, 20, 10}), piece({20, 0, 30, 10}, 0, {0, 0, 10, 10})}));

  // A zoom that makes a tile nothing wide, a plain colour and a pattern draw
  // nothing (and end).
  const double tiny[2] = {0.01, 1};
  DrawPictureFill(ctx, tile, {0, 0, 30, 10}, 0, tiny);
  DrawPictureFill(ctx, 0x123456, {0, 0, 30, 10}, 0, one);
  DrawPictureFill(ctx, Pattern(), {0, 0, 30, 10}, 0, one);
  EXPECT_TRUE(dc.Take().empty());
}

}  // namespace
}  // namespace orvx
