/*
 * Checks how drawing requests are adapted to a device before anything is painted: colours, line
 * coordinates, pens, brushes and dashes, and the names and combo box entries of the line and hatch
 * styles. A fake device supplies the properties a CDrawContext reads and writes down the path it
 * is told to draw, so results are compared as plain values and strings, without a window. The
 * black-and-white print setting and the fill table are shared between tests; a test that changes
 * one puts it back or empties it before it ends.
 */
#include "desktop/gui/draw_context.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/profile/fill_table.h"
#include "desktop/gui/style_pickers.h"

namespace orvx {
namespace {

// Records the path drawn as "M x,y" / "L x,y" words.
class RecordingDC : public CDC {
 public:
  // By default this is a plain display; a test sets the properties it needs before it constructs
  // the context.
  int technology = kDeviceRasterDisplay;
  bool enhanced = false, windowsMetafile = false, palette = false;
  int colours = -1;
  RectI clip;
  std::string path;

  int Technology() const override { return technology; }
  bool IsEnhancedMetafileDC() const override { return enhanced; }
  bool IsWindowsMetafile() const override { return windowsMetafile; }
  int NumColors() const override { return colours; }
  bool HasPalette() const override { return palette; }
  RectI MetafileClip() const override { return clip; }
  void MoveTo(int x, int y) override { Add('M', x, y); }
  void LineTo(int x, int y) override { Add('L', x, y); }

 private:
  void Add(char op, int x, int y) {
    if (!path.empty()) path += ' ';
    // The char is added to a std::string, so it is prepended as a letter; added to a plain int it
    // would be summed as a number.
    path += op + std::to_string(x) + "," + std::to_string(y);
  }
};

TEST(DrawContext, DescribesTheDevice) {
  const CDrawContext none(nullptr);
  EXPECT_EQ(none.deviceKind, kDeviceRasterDisplay);
  EXPECT_FALSE(none.DrawsForPrint());

  // Technology() still answers raster display here, so the metafile kind can come only from
  // IsEnhancedMetafileDC().
  RecordingDC emf;
  emf.enhanced = true;
  const CDrawContext recorded(&emf);
  EXPECT_EQ(recorded.deviceKind, kDeviceMetafile);
  EXPECT_FALSE(recorded.IsMetafile());  // recorded against the display
  EXPECT_TRUE(recorded.DrawsForPrint());

  RecordingDC printer;
  printer.technology = kDeviceRasterPrinter;
  // A new context is built for each check, because the print setting is picked up at construction.
  EXPECT_EQ(CDrawContext(&printer).monochrome, 0);
  SetForceBlackAndWhitePrint(true);
  EXPECT_EQ(CDrawContext(&printer).monochrome, 1);
  RecordingDC screen;
  EXPECT_EQ(CDrawContext(&screen).monochrome, 0);  // the setting is for printers only
  SetForceBlackAndWhitePrint(false);
}

TEST(DrawContext, MapsColoursToGreyOrBlackAndWhite) {
  // Red is the low byte and blue the high one, so 0x0000FF takes the red weight and 0xFF0000 the
  // blue.
  EXPECT_EQ(GreyOf(0x0000FF), 0x4C4C4Cu);  // int(255 * 0.299) = 76
  EXPECT_EQ(GreyOf(0xFF0000), 0x1D1D1Du);  // int(255 * 0.114) = 29
  // Channels are truncated one by one: 29 + 149 + 76 = 254, not 255.
  EXPECT_EQ(GreyOf(0xFFFFFF), 0xFEFEFEu);

  CDrawContext ctx(nullptr);
  ctx.greyScale = 1;
  EXPECT_EQ(ctx.MapColor(0x00FF00, true), 0x959595u);
  // White is passed through: by the grey formula it would become 0xFEFEFE and tint the paper.
  EXPECT_EQ(ctx.MapColor(0xFFFFFF, true), 0xFFFFFFu);
  EXPECT_EQ(ctx.MapColor(ColorDefault, true), ColorDefault);
  // greyScale is still 1, so this also shows that black and white wins over grey. The second
  // argument then decides the result, true giving black and false white, until inverted turns it
  // round.
  ctx.blackAndWhite = 1;
  EXPECT_EQ(ctx.MapColor(0x123456, true), 0x000000u);
  EXPECT_EQ(ctx.MapColor(0x123456, false), 0xFFFFFFu);
  ctx.inverted = 1;
  EXPECT_EQ(ctx.MapColor(0x123456, true), 0xFFFFFFu);
  EXPECT_EQ(ctx.MapColor(ColorNone, false), ColorNone);
}

// Lines are cut to the box from 0 to 32757 when a coordinate is beyond ±20000 or force is set.
// From (-100, 0) to (100, 100), x = 0 lies halfway, so y becomes 50; with clampOnly x is moved to
// 0 and y stays 0. The last rows span more than an int can hold: INT_MAX - INT_MIN is 4294967295,
// so the slope needs wider arithmetic.
TEST(DrawContext, ClipLineKeepsCoordinatesDrawable) {
  const struct {
    int x1, y1, x2, y2, clampOnly, force;
    int visible, ex1, ey1, ex2, ey2;
  } kCases[] = {
      {0, 0, 40000, 0, 0, 0, 1, 0, 0, 32757, 0},                      // beyond ±20000: clipped
      {-50, 10, -1, 90, 0, 0, 0, -50, 10, -1, 90},                    // all at negative x: hidden
      {-100, 5, 100, 7, 0, 0, 1, -100, 5, 100, 7},                    // small: left as it is
      {-100, 0, 100, 100, 0, 1, 1, 0, 50, 100, 100},                  // forced: cut at x = 0
      {100, 100, -100, 0, 0, 1, 1, 100, 100, 0, 50},                  // the order comes back
      {-100, 0, 100, 100, 1, 1, 1, 0, 0, 100, 100},                   // clamp only keeps y
      {-200, 100, 100, -200, 0, 1, 0, -200, 100, 100, -200},          // passes outside the corner
      {5, -50000, 5, 50000, 0, 0, 1, 5, 0, 5, 32757},                 // vertical: y is cut too
      {0, 2000000000, 2000000000, -2000000000, 0, 1, 0, 0, 0, 0, 0},  // misses the box
      {-2000000000, -2000000000, 2000000000, 2000000000, 0, 0, 1, 0, 0, 32757, 32757},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 1, 0, 0, 32757, 32757},
  };
  const CDrawContext ctx(nullptr);
  for (const auto& c : kCases) {
    // ClipLine changes the ends in place, so it works on copies and the messages can still name
    // the original case.
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ctx.ClipLine(x1, y1, x2, y2, c.clampOnly, c.force), c.visible) << c.x1 << "," << c.y1;
    // For a hidden line the return value is all that is checked; the expected ends in those rows
    // are not compared.
    if (!c.visible) continue;
    EXPECT_EQ(x1, c.ex1) << c.x1 << "," << c.y1;
    EXPECT_EQ(y1, c.ey1) << c.x1 << "," << c.y1;
    EXPECT_EQ(x2, c.ex2) << c.x1 << "," << c.y1;
    EXPECT_EQ(y2, c.ey2) << c.x1 << "," << c.y1;
  }
}

// Small coordinates and no force, yet the line is cut: a Windows metafile's own clip rectangle
// applies regardless. The second line runs from x = 60 to 70, right of the clip's edge at 50, and
// is hidden.
TEST(DrawContext, ClipLineUsesTheEmulatedMetafileClip) {
  RecordingDC wmf;
  wmf.technology = kDeviceMetafile;
  wmf.windowsMetafile = true;
  wmf.clip = {10, 10, 50, 50};
  const CDrawContext ctx(&wmf);
  int x1 = 0, y1 = 0, x2 = 100, y2 = 100;
  EXPECT_EQ(ctx.ClipLine(x1, y1, x2, y2, 0, 0), 1);
  EXPECT_EQ(
      std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2),
      "10,10-50,50");
  int a = 60, b = 0, c = 70, d = 100;
  EXPECT_EQ(ctx.ClipLine(a, b, c, d, 0, 0), 0);
}

// Entries alternate dash and gap, in multiples of the width. Style 8 at width 2 is 18, 3, 3, 3
// doubled, and style 12, past the last, gives the same pattern as 10.
TEST(DrawContext, DashPatternsScaleWithTheWidth) {
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(DashPattern(0, 2), V{});
  EXPECT_EQ(DashPattern(1, 2), (V{6, 2}));
  EXPECT_EQ(DashPattern(2, 1), (V{1, 1}));
  EXPECT_EQ(DashPattern(5, 1), (V{3, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(DashPattern(6, 1), (V{18, 6}));
  EXPECT_EQ(DashPattern(7, 1), (V{3, 3}));
  EXPECT_EQ(DashPattern(8, 2), (V{36, 6, 6, 6}));
  EXPECT_EQ(DashPattern(12, 1), DashPattern(10, 1));
}

TEST(DrawContext, StylePensFollowTheDevice) {
  RecordingDC emf;
  emf.enhanced = true;
  const CDrawContext metafile(&emf);
  // Indexed by style. A metafile pen carries no dash list, so the long styles 6 to 9 fall back to
  // the plain dash kinds.
  const int kMetafileDash[] = {
      kPenSolid, 1, 2, 3, 4, kPenDashDotDot, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenDashDotDot};
  for (int style = 0; style <= 10; ++style) {
    const PenSpec pen = CreateStylePen(&metafile, style, 3, 0x123456, 0);
    EXPECT_FALSE(pen.geometric) << style;
    EXPECT_EQ(pen.dash, kMetafileDash[style]) << style;
  }

  const CDrawContext screen(nullptr);
  const PenSpec dashed = CreateStylePen(&screen, 5, 2, 0x123456, 0x2100);
  EXPECT_TRUE(dashed.geometric);
  EXPECT_EQ(dashed.dash, kPenUserDashes);
  EXPECT_EQ(dashed.capsAndJoins, kPenCapFlat | kPenJoinMiter);
  // Style 5 is one dash and three dots, each followed by a gap: four pairs, eight entries.
  EXPECT_EQ(dashed.dashes.size(), 8u);

  const PenSpec solid = CreateSolidPen(0x00FF00);
  EXPECT_TRUE(solid.geometric);
  EXPECT_EQ(solid.capsAndJoins, 0x2100u);
  EXPECT_FALSE(CreateStylePen(nullptr, 0, 1, 0x00FF00, 0).geometric);

  // A pen cannot carry a fill effect, so the colour becomes white and the pen a simple one.
  const PenSpec special = CreateStylePen(&screen, 2, 1, FillEffectFlag | 3, 0x2100);
  EXPECT_EQ(special.colour, 0xFFFFFFu);
  EXPECT_FALSE(special.geometric);
}

TEST(DrawContext, ColourBrushesOfPlainColoursAndFills) {
  FreeFillPatterns();
  FillRecord pattern;
  pattern.pattern = 3;
  const int patternIndex = FindOrAddFillPattern(pattern);
  FillRecord picture;
  picture.kind = kFillPicture;
  picture.pictureFile = "logo.png";
  const int pictureIndex = FindOrAddFillPattern(picture);

  const BrushSpec plain = CreateColorBrush(0x00FF00);
  EXPECT_EQ(plain.kind, BrushSpec::Solid);
  EXPECT_EQ(plain.colour, 0x00FF00u);
  const BrushSpec patterned = CreateColorBrush(FillEffectFlag | patternIndex);
  EXPECT_EQ(patterned.kind, BrushSpec::Pattern);
  EXPECT_EQ(patterned.fillIndex, patternIndex);
  // A picture has no brush of its own and 999 is no entry in the table; both end as solid white.
  for (ColorValue white : {FillEffectFlag | pictureIndex, FillEffectFlag | 999}) {
    const BrushSpec brush = CreateColorBrush(white);
    EXPECT_EQ(brush.kind, BrushSpec::Solid);
    EXPECT_EQ(brush.colour, 0xFFFFFFu);
  }
  FreeFillPatterns();
}

TEST(DrawContext, DashedPolylineKeepsItsPhaseAtTheJoint) {
  RecordingDC dc;
  DashedLine line;
  line.Clear();
  line.dc = &dc;
  // A period is 4 units. The first segment is 5 long: dash to 3, gap to 4, then one unit of the
  // next dash, which leaves two for the segment going down.
  line.SetPattern({3, 1});
  line.MoveTo(0, 0);
  line.LineTo(5, 0);
  line.LineTo(5, 3);
  // The second segment starts one unit into a dash and ends where the next
  // dash begins.
  EXPECT_EQ(dc.path, "M0,0 L3,0 M4,0 L5,0 L5,2 M5,3");

  RecordingDC diagonal;
  line.dc = &diagonal;
  line.SetPattern({2, 2});
  line.MoveTo(0, 0);
  line.LineTo(-7, 3);
  // The points lie two units apart along x, the longer axis, with y rounded from the line: at x =
  // -6, 6 * 3 / 7 = 2.57 gives 3. The last unit falls in the gap, so nothing is recorded for the
  // end point.
  EXPECT_EQ(diagonal.path, "M0,0 L-2,1 M-4,2 L-6,3");  // ends in a gap

  RecordingDC solid;
  // With the pattern gone, LineTo passes the whole line to the device.
  line.Free();
  line.Clear();
  line.dc = &solid;
  line.MoveTo(1, 1);
  line.LineTo(9, 9);
  EXPECT_EQ(solid.path, "M1,1 L9,9");
}

// Style 9 has a name of its own in the newer version and the short DashDotDot in the older one.
// Some names match in any case, others only exactly: "dashdot" is found, "dashdotdotdot" is not.
TEST(StylePickers, NamesAcrossFileVersions) {
  EXPECT_EQ(LineStyleName(0), nullptr);
  EXPECT_STREQ(LineStyleName(10), "DashDotDotDot6");
  EXPECT_STREQ(LineStyleNameForVersion(9, 0x70005), "DashDotDot");
  EXPECT_STREQ(LineStyleNameForVersion(9, 0xB0001), "DashDotDot6");
  const struct {
    const char* name;
    int found, style;
  } kNames[] = {{"dashdot", 1, 3}, {"DashDotDotDot", 1, 5}, {"dashdotdotdot", 0, -1},
                {"dot6", 0, -1},   {"Dot6", 1, 7},          {"SOLID", 1, 0}};
  for (const auto& n : kNames) {
    // Starts at -1 to show that a name that is not found leaves the output alone.
    int style = -1;
    EXPECT_EQ(LineStyleFromName(n.name, &style), n.found) << n.name;
    EXPECT_EQ(style, n.style) << n.name;
  }
  // Unknown names give 0, the same value as Solid; a caller that must tell them apart needs
  // LineStyleFromName.
  EXPECT_EQ(LineStyleValue("Bogus"), 0);
}

TEST(StylePickers, FillAndSelection) {
  const StyleComboFill pens = PenStyleComboFill(4);
  EXPECT_EQ(pens.data.size(), 11u);
  EXPECT_EQ(pens.selected, 4);
  EXPECT_EQ(PenStyleComboFill(30).selected, 0);

  // The list starts with 10, so hatch n sits at entry n + 1: 3 is entry 4. Values not in the list,
  // such as 7, select entry 0.
  EXPECT_EQ(HatchComboFill(10).data, (std::vector<int>{10, 0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(HatchComboFill(10).selected, 0);
  EXPECT_EQ(HatchComboFill(3).selected, 4);
  EXPECT_EQ(HatchComboFill(7).selected, 0);
  // The newline character has code 10, the value of the first entry.
  EXPECT_EQ(HatchEntryFromCode('\n'), 0);
  EXPECT_EQ(HatchEntryFromCode(2), 3);

  // One value holds both line ends: 0x2001 is 0x2000 for the start plus 1 for the end, and the
  // flag picks the part to look up.
  const StyleComboFill start = LineEndComboFill(0x2001, true);
  EXPECT_EQ(start.data, (std::vector<int>{0, 0x1000, 0x2000, 0x4000, 0x8000}));
  EXPECT_EQ(start.data[start.selected], 0x2000);
  const StyleComboFill end = LineEndComboFill(0x2001, false);
  EXPECT_EQ(end.data[end.selected], 1);
  EXPECT_EQ(LineEndComboFill(0, false).selected, 0);
}

}  // namespace
}  // namespace orvx
