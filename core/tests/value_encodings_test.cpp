/*
 * Checks the text forms in which colours, fills, fonts, styles, window placements and lists are
 * kept in a profile, both reading and writing. Decoders turn a value string into a number or a
 * record; writers go through CProfileFile, which Written points at a string so that the exact
 * line, CR LF included, can be compared. Colours, fills and font faces rest on program-wide
 * tables, so tests that name palette entries build the palette first, and those that fill a table
 * to its limit run in a child process.
 */
#include "core/profile/value_encodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/profile/fill_table.h"
#include "core/profile/font_faces.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/services/test_doubles.h"

using namespace orvx;

namespace {

// Runs one writer on a new in-memory file and returns the text it gave. The writer's return code
// is not looked at here, so a refused value shows up as an empty string.
std::string Written(const std::function<void(CProfileFile&)>& write, bool hex = true) {
  // Declared before the file, so that it is destroyed after it and the sink never points to a dead
  // string.
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  f.version = FileVersion(11, 1);
  f.colorsAsHex = hex;
  write(f);
  return text;
}

}  // namespace

TEST(ValueEncodings, Colours) {
  CreateProgramPalette();
  InitColors();
  // Red sits in the low byte, so #ff0000 becomes 0x0000FF. A plain number is a palette index: 5
  // gives 0x800080, 74 and -1 give the value for no colour, and 99 gives 0. 218103808 is 0xD000000
  // in decimal and passes through as a mark. From a font list only the Color part is taken.
  const struct {
    const char* text;
    std::uint32_t color;
  } decoded[] = {
      {"none", 0xF000000},
      {"#ff0000", 0x0000FF},
      {"  #0000FF", 0xFF0000},
      {"5", 0x800080},
      {"74", 0xF000000},
      {"-1", 0xF000000},
      {"218103808", 0xD000000},
      {"99", 0},
      {"Height=12,FStyle=1,Color=#00FF00,Name=Arial", 0x00FF00},
  };
  for (const auto& c : decoded) EXPECT_EQ(DecodeColor(c.text), c.color) << c.text;

  EXPECT_EQ(FormatColor(0xF000000, true), "NONE");
  EXPECT_EQ(FormatColor(0x0000FF, true), "#FF0000");
  EXPECT_EQ(FormatColor(0xD000000, true), "218103808");  // the mark survives the hexadecimal form
  EXPECT_EQ(DecodeColor(FormatColor(0xD000000, true).c_str()), 0xD000000u);
  // Not in the palette: the nearest entry (sum of channel differences), which reads back as that entry.
  EXPECT_EQ(FormatColor(0x1E1E1E, false), "63");
  // Entry 63 is 0x202020, which is 2 away in each channel, so the distance is 2 + 2 + 2 = 6. The
  // exact colour is lost in this form.
  EXPECT_EQ(DecodeColor(FormatColor(0x1E1E1E, false).c_str()), 0x202020u);
  // The writer spells the missing colour None, unlike the NONE that FormatColor gives.
  EXPECT_EQ(Written([](CProfileFile& f) { f.WriteColor("C", 0xF000000); }), "C=None\r\n");
}

TEST(ValueEncodings, NearestPaletteIndex) {
  CreateProgramPalette();
  InitColors();
  EXPECT_EQ(NearestPaletteIndex(0x202021), 63u);
  // With true as the second argument the neighbour at distance 1 is not accepted, and the result
  // is 0.
  EXPECT_EQ(NearestPaletteIndex(0x202021, true), 0u);
  // These values lie above the 24 colour bits and are marks, not colours, so they are returned
  // unchanged and not matched to an entry. The larger 0x10000005 turns into the mark 0xB000000,
  // which PaletteColor passes through in turn.
  EXPECT_EQ(NearestPaletteIndex(0xD000000), 0xD000000u);
  EXPECT_EQ(NearestPaletteIndex(0xF000000), 0xF000000u);
  EXPECT_EQ(NearestPaletteIndex(0x10000005), 0xB000000u);
  EXPECT_EQ(PaletteColor(0xB000000), 0xB000000u);
  EXPECT_EQ(ParseHtmlColor(nullptr), 0u);
  EXPECT_EQ(FormatHtmlColor(0x563412), "#123456");
}

TEST(ValueEncodings, Fills) {
  CreateProgramPalette();
  InitColors();
  // The table outlives a single test, so entries left by others are dropped first.
  FreeFillPatterns();
  doubles::AcceptingPictures decoder;  // the pictures' files need not exist
  const std::uint32_t pattern = DecodeFill("3, #FF0000, 5");
  // The flag tells a table index from a plain colour in the same 32 bits. It has to be masked off
  // before the rest can be used as an index.
  ASSERT_TRUE(pattern & FillEffectFlag);
  const FillRecord* record = GetFillPattern(static_cast<int>(pattern & ~FillEffectFlag));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, kFillPattern);
  EXPECT_EQ(record->pattern, 3);
  EXPECT_EQ(record->color2, 0x0000FFu);  // the first colour is the foreground
  // The palette index 5 is resolved while decoding; the record holds the colour and not the index.
  EXPECT_EQ(record->color1, PaletteColor(5));
  EXPECT_EQ(DecodeFill("3,#ff0000,5"), pattern);  // an equal record shares its entry

  // Mode names are matched without regard to case, and a blank after the comma is skipped. Stretch
  // and FIT_TO_SIZE lead to the same mode.
  const struct {
    const char* text;
    int mode;
  } pictures[] = {{"\"a.bmp\",Tile", kPictureTile},
                  {"\"b.bmp\", center", kPictureCenter},
                  {"\"c.bmp\",FIT_TO_SIZE", kPictureFitToSize},
                  {"\"d.bmp\",Stretch", kPictureFitToSize}};
  for (const auto& c : pictures) {
    const std::uint32_t fill = DecodeFill(c.text);
    const FillRecord* r = GetFillPattern(static_cast<int>(fill & ~FillEffectFlag));
    ASSERT_NE(r, nullptr) << c.text;
    EXPECT_EQ(r->kind, kFillPicture);
    EXPECT_EQ(r->pictureMode, c.mode) << c.text;
  }
  EXPECT_EQ(DecodeFill("\"\",Tile"), 0xC0C0C0u);  // refused by the table
  EXPECT_EQ(DecodeFill("none"), 0xF000000u);
  EXPECT_EQ(DecodeFill("#00FF00"), 0x00FF00u);

  const std::uint32_t tile = DecodeFill("\"a.bmp\",tile");
  // Colours are written in one form whatever the input was, so the 5 read above comes out as
  // #800080. Index 999 has no entry, which leaves only the key on its line.
  EXPECT_EQ(Written([&](CProfileFile& f) {
              f.WriteFill("P", pattern);
              f.WriteFill("T", tile);
              f.WriteFill("N", 0xF000000);
              f.WriteFill("X", FillEffectFlag | 999);
              f.WriteFill("C", 0x00FF00);
            }),
            "P=3,#FF0000,#800080\r\nT=\"a.bmp\",Tile\r\nN=None\r\nX\r\nC=#00FF00\r\n");

  // A picture name with a comma cannot be read back: refused, not written.
  FillRecord comma;
  comma.kind = kFillPicture;
  comma.pictureFile = "a,b.bmp";
  const int index = FindOrAddFillPattern(comma);
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  // The check comes before any output, so a refusal leaves no half-written line behind.
  EXPECT_EQ(f.WriteFill("P", FillEffectFlag | static_cast<std::uint32_t>(index)), 15010);
  EXPECT_EQ(text, "");
}

TEST(ValueEncodings, FontsAndStyles) {
  CreateProgramPalette();
  InitColors();
  FontDesc font;
  font.height = 99;
  // The comma inside the quotes belongs to the name and does not end the list item. The old height
  // of 99 is overwritten.
  DecodeFont("Name=\"Courier, New\",Height=12", &font, true);
  EXPECT_EQ(font.height, 12);
  EXPECT_EQ(FontFaceName(font.face), "Courier, New");
  EXPECT_EQ(font.style, 0);

  // Against a reference only the differing parts are written: none while both are equal, then just
  // style and colour once those two change.
  FontDesc reference = font;
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteFontDiff(font, &reference); }), "");
  font.style = 4;
  font.colour = 0x0000FF;
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteFontDiff(font, &reference); }),
            "FStyle=4\r\nColor=#FF0000\r\n");
  // A null reference writes all four parts, one per line. The face needs no quotes there, as it
  // has the line to itself; WriteFont below puts everything in one list and must quote it because
  // of the comma.
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteFontDiff(font, nullptr); }),
            "Height=12\r\nFStyle=4\r\nColor=#FF0000\r\nFont=Courier, New\r\n");
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteFont("F", font); }),
            "F=Height=12,FStyle=4,Color=#FF0000,Name=\"Courier, New\"\r\n");
  FontDesc standard;
  standard.SetDefault();
  EXPECT_EQ(FontFaceName(standard.face), "Arial");
  EXPECT_EQ(standard.height, kDefaultFontHeight);

  GraphicStyle style;
  // A key missing from the text resets its field, so this 5 does not survive the parse. Fields at
  // their reset values, such as fill pattern 10, are left out again when the style is written.
  style.lineColor = 5;
  ParseGraphicStyle("Width=3", &style);
  EXPECT_EQ(style.lineColor, ColorNone);
  EXPECT_EQ(style.fillColor, ColorNone);
  EXPECT_EQ(style.width, 3);
  EXPECT_EQ(style.pattern, 0);
  EXPECT_EQ(style.fillPattern, 10);
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteGraphicStyle("G", style); }), "G=Width=3\r\n");

  // The value of Color is itself a piece of a font description here. It names no colour, which
  // gives 0, so black is written back and not left out. The width of 3 from the first parse is
  // gone as well.
  ParseGraphicStyle("Color=Height=8,Name=Arial,Fill=#0000FF,Pattern=DashDot6,FillPattern=cross", &style);
  EXPECT_EQ(style.lineColor, 0u);  // a font without colour
  EXPECT_EQ(style.fillColor, 0xFF0000u);
  EXPECT_EQ(style.pattern, 8);
  EXPECT_EQ(style.fillPattern, 4);
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteGraphicStyle("G", style); }),
            "G=Color=#000000,Fill=#0000FF,Pattern=DashDot6,FillPattern=Cross\r\n");

  CurveStyle curve;
  // Text=2 is a palette index and comes back as #008000. Names are accepted in lower case but
  // written in their fixed spelling.
  ParseCurveStyle("Line=#FF0000,Text=2,LineWidth=2,LinePattern=dot,Rainbow=yes,DPS=Open Squares,CS=Arrow",
                  &curve);
  EXPECT_EQ(curve.lineColor, 0x0000FFu);
  EXPECT_EQ(curve.textColor, 0x008000u);
  EXPECT_EQ(curve.lineWidth, 2);
  EXPECT_EQ(curve.linePattern, 2);
  EXPECT_EQ(curve.rainbow, 1);
  EXPECT_EQ(curve.dataPointStyle, 2);
  EXPECT_EQ(curve.curveKind, 3);
  EXPECT_EQ(
      Written([&](CProfileFile& f) { f.WriteCurveStyle("S", curve); }),
      "S=Line=#FF0000,Text=#008000,LineWidth=2,LinePattern=Dot,Rainbow=Yes,DPS=Open Squares,CS=Arrow\r\n");
}

TEST(ValueEncodings, PlacementsNumbersAndLists) {
  WindowPlacement p;
  // The last four numbers are left, top, right and bottom. A length of 44 marks a placement that
  // can be used, and 0 marks one that was rejected.
  ParseWindowPlacement("2, 1, -1,-1, -8,-31, 10,20,810,620", &p);
  EXPECT_EQ(p.length, 44u);
  EXPECT_EQ(p.bottom, 620);
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteWindowPlacement("W", p); }),
            "W=2,1, -1,-1, -8,-31, 10,20,810,620\r\n");
  ParseWindowPlacement("2,1,0,0,0,0,10,20,10,620", &p);
  EXPECT_EQ(p.length, 0u);  // right equal to left: not kept
  // Setting the length again shows that the writer tests the rectangle too: left and right are
  // both 10, so nothing is written.
  p.length = 44;
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteWindowPlacement("W", p); }), "");

  std::int32_t rect[4];
  ParseRect(" 1, -2,3 ,4", rect);
  EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{1, -2, 3, 4}));
  std::int32_t flag = 0;
  double v[4];
  ParseOnOffValues("on, 1.5,2,3,-4e-3", &flag, v);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(v[3], -4e-3);
  const double zeros[4] = {0, 0, 0, 0};
  // Off with four zeros is left out altogether, while B is written because its values are not
  // zero. Numbers get 17 significant digits, enough for a double to read back exactly, which is
  // why -0.004 looks so long.
  EXPECT_EQ(Written([&](CProfileFile& f) {
              f.WriteOnOffValues("A", 0, zeros);
              f.WriteOnOffValues("B", 0, v);
            }),
            "B=Off,1.5,2,3,-0.0040000000000000001\r\n");

  StringList list;
  // Reading ends at the first thing that is not a comma followed by a quoted item. The junk after
  // "e" is therefore dropped, and in the second list the empty field hides "b".
  ParseStringList(" \"a b\" , \"c,d\",\"e\" junk", &list);
  EXPECT_EQ(list.items, (std::vector<std::string>{"a b", "c,d", "e"}));
  ParseStringList("\"a\",,\"b\"", &list);
  EXPECT_EQ(list.items, (std::vector<std::string>{"a"}));
  list.items = {"one", "two, three"};
  EXPECT_EQ(Written([&](CProfileFile& f) { f.WriteStringList("L", list); }), "L=\"one\",\"two, three\"\r\n");
  // One item with a quote, a line break or no text refuses the whole list: not even the good item
  // before it is written.
  for (const char* bad : {"say \"hi\"", "two\r\nlines", ""}) {
    list.items = {"first", bad, "last"};
    std::string text;
    CProfileFile f;
    f.OpenStringSink(&text);
    EXPECT_EQ(f.WriteStringList("L", list), 15009) << bad;
    EXPECT_EQ(text, "");
  }
}

TEST(ValueEncodings, TextHelpers) {
  char out[100];
  // The value keeps its quotes, and the comma between them does not end it. Key names match in
  // either case; a missing key gives an empty string.
  EXPECT_STREQ(GetKeyFromList(out, sizeof out, "Height=12, Name=\"A, B\" ,Color=#FF", "name"), "\"A, B\"");
  EXPECT_STREQ(GetKeyFromList(out, sizeof out, ",, Height = 12 ", "HEIGHT"), "12");
  EXPECT_STREQ(GetKeyFromList(out, sizeof out, "Height=12", "Width"), "");

  char text[] = " a, f(b,c) ,d";
  // Each call moves the cursor past one field, and at the end it rests on an empty string. With
  // true a comma inside brackets does not separate, so f(b,c) stays whole; the blank before the
  // next comma is kept.
  char* cursor = text;
  EXPECT_STREQ(NextCommaField(&cursor, false), "a");
  EXPECT_STREQ(NextCommaField(&cursor, true), "f(b,c) ");
  EXPECT_STREQ(NextCommaField(&cursor, true), "d");
  EXPECT_STREQ(cursor, "");

  char key[20], value[20];
  // The key is put in upper case, and blanks around both parts are removed, but not the one inside
  // the value. Text without = is all key.
  EXPECT_STREQ(SplitKeyValue(" name = x y ", key, sizeof key, value, sizeof value), "x y");
  EXPECT_STREQ(key, "NAME");
  SplitKeyValue("alone", key, sizeof key, value, sizeof value);
  EXPECT_STREQ(key, "ALONE");
  EXPECT_STREQ(value, "");

  // The byte 0xFE stands for a line break in stored text and is expanded to CR LF.
  char tokens[] = "  \"one\xFEtwo\",rest";
  EXPECT_STREQ(ParseQuotedToken(out, sizeof out, tokens, true), "one\r\ntwo");
  EXPECT_STREQ(tokens, ",rest");
  // The token is taken out of the buffer itself, which now begins with a comma. This call
  // therefore finds an empty field and removes the comma, leaving "rest".
  EXPECT_STREQ(ParseQuotedToken(out, sizeof out, tokens, true), "");
  EXPECT_STREQ(tokens, "rest");
}

TEST(ProfileNames, Enumerations) {
  // Both keywords read as 3. Which one is written depends on the file version: the longer one from
  // 10.0 on.
  EXPECT_EQ(AnalysisFromKeyword("distortion"), 3);
  EXPECT_EQ(AnalysisFromKeyword("HmDistortion"), 3);
  EXPECT_EQ(AnalysisFromKeyword("Noise"), -1);
  EXPECT_STREQ(AnalysisKeyword(3, FileVersion(9, 99)), "Distortion");
  EXPECT_STREQ(AnalysisKeyword(3, FileVersion(10, 0)), "HmDistortion");
  // Every style must survive the way to its name and back; 17427 is just past the last one and has
  // no name.
  for (int style = 17421; style <= 17426; ++style) EXPECT_EQ(GridStyleFromName(GridStyleName(style)), style);
  EXPECT_EQ(GridStyleFromName("Dots"), 17421);
  EXPECT_EQ(GridStyleName(17427), nullptr);
  EXPECT_EQ(AlignLcrFromName("right", 0), 1547);
  // The second argument is what an unknown name gives.
  EXPECT_EQ(AlignLcrFromName("middle", 7), 7);
  EXPECT_EQ(TextNumberFromName("TEXT", 0), 1543);
  EXPECT_EQ(RunStateFromName("dontrun", 9), 2);
  EXPECT_EQ(TransformKindFromName("fourier"), 1655);
  EXPECT_EQ(TransformKindFromName("fft"), 1654);
  EXPECT_EQ(HAlignFromName("CENTER"), 4);
  EXPECT_EQ(HAlignFromName("Left"), 2);

  const struct {
    int pattern;
    const char* now;
    const char* old;
  } patterns[] = {{0, nullptr, nullptr}, {1, "Dash", "Dash"},        {5, "DashDotDotDot", "DashDotDot"},
                  {6, "Dash6", "Dash"},  {8, "DashDot6", "DashDot"}, {10, "DashDotDotDot6", "DashDotDot"},
                  {11, nullptr, nullptr}};
  // Version 8.0 is the first with the longer names. An older file gets a simpler name in their
  // place: pattern 8 is DashDot6 from 8.0 on but DashDot in 7.99. Patterns 0 and 11 have no name
  // in either.
  for (const auto& c : patterns) {
    const char* now = LinePatternName(c.pattern, FileVersion(8, 0));
    const char* old = LinePatternName(c.pattern, FileVersion(7, 99));
    // A std::string must not be built from null, so a missing name is compared as "-".
    EXPECT_EQ(now ? std::string(now) : "-", c.now ? std::string(c.now) : "-") << c.pattern;
    EXPECT_EQ(old ? std::string(old) : "-", c.old ? std::string(c.old) : "-") << c.pattern;
  }
  std::uint8_t pattern = 77;
  EXPECT_EQ(LinePatternFromName(&pattern, "dashdot"), 1);
  EXPECT_EQ(pattern, 3);
  EXPECT_EQ(LinePatternFromName(&pattern, "dash6"), 0);  // the later names are exact
  EXPECT_EQ(pattern, 3);
  EXPECT_EQ(LinePatternFromName("Nothing"), 0);

  EXPECT_EQ(FileViewFromName("details"), 28716);
  EXPECT_EQ(DockSideFromName("bottom"), 1883);
  // Unknown input falls back to a side instead of failing, both for names and for numbers.
  EXPECT_EQ(DockSideFromName("middle"), 1880);
  EXPECT_STREQ(DockSideName(1999), "Left");
  EXPECT_EQ(TitleBlockModeFromName("true"), 1);
  EXPECT_EQ(TitleBlockModeFromName("one"), 2);
  EXPECT_EQ(TitleBlockModeFromName("False"), 0);
  EXPECT_EQ(NumericLayoutFromName("\"vertical x,y pairs\""), 3);
  // Each name adds its bit, in any order, and the unknown one is skipped. The text form has a
  // fixed order of its own.
  EXPECT_EQ(OutputFlagsFromList("linearY, output,bogus"), 32 + 128);
  EXPECT_EQ(OutputFlagsText(32 + 64 + 128), "OUTPUT,LINEARX,LINEARY");
  EXPECT_EQ(SweepMethodFromName("list"), 64);
  EXPECT_STREQ(SweepMethodName(65), "Log");
  EXPECT_STREQ(AutoModeText("autoalways", FileVersion(7, 0)), "Auto");
  EXPECT_STREQ(AutoModeText("AutoAlways", FileVersion(8, 0)), "AutoAlways");
  // Sign and fraction are dropped and the full turn is taken off: 370 - 360 = 10.
  EXPECT_EQ(AngleFromText("-370.5"), 10);
  EXPECT_EQ(PlotStyleFromName("data only"), 2);
  // The two fallbacks differ: an unknown marker style gives 3, an unknown plot style 0.
  EXPECT_EQ(MarkerStyleFromName("unknown"), 3);
  EXPECT_EQ(MarkerStyleFromName("open squares"), 2);
  EXPECT_EQ(PlotStyleFromName("unknown"), 0);
  EXPECT_STREQ(MarkerStyleName(2), "Open Squares");
  EXPECT_EQ(PlotStyleName(4), nullptr);
}

namespace {

// The value of the one "key=value" line a writer gave.
std::string ValueOf(const std::string& line) {
  // Only the first = ends the key; later ones, as in Width=3, belong to the value.
  const std::size_t eq = line.find('=');
  std::string value = line.substr(eq + 1);
  EXPECT_EQ(value.size() >= 2 ? value.substr(value.size() - 2) : "", "\r\n");
  // The first CR or LF found must be the one that starts the ending pair, so a break inside the
  // value fails here.
  EXPECT_EQ(value.find_first_of("\r\n"), value.size() - 2) << "one line only";
  return value.substr(0, value.size() - 2);
}

}  // namespace

TEST(ValueEncodings, WrittenValuesReadBackEqual) {
  CreateProgramPalette();
  InitColors();
  {
    // Each case sets a field to a value that a writer might take for "not set". Kind 0 and kind -1
    // must stay apart, and a field left out of the text must be parsed back to the very value it
    // had.
    const struct {
      const char* name;
      CurveStyle style;
    } cases[] = {
        {"kind Normal", [] { CurveStyle c; c.curveKind = 0; return c; }()},
        {"kind Arrow", [] { CurveStyle c; c.curveKind = 3; return c; }()},
        {"no kind", [] { CurveStyle c; c.curveKind = -1; return c; }()},
        {"width 0", [] { CurveStyle c; c.lineWidth = 0; return c; }()},
        {"width 5", [] { CurveStyle c; c.lineWidth = 5; return c; }()},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      CurveStyle back;
      ParseCurveStyle(ValueOf(Written([&](CProfileFile& f) { f.WriteCurveStyle("C", c.style); })).c_str(), &back);
      EXPECT_EQ(back, c.style);
    }
  }
  for (const std::uint8_t width : {0, 1, 2, 255}) {
    SCOPED_TRACE(width);
    GraphicStyle style;
    // Parsing an empty text gives the reset values, so the width is the only thing that can
    // differ. 0 and 255 are the limits of its type.
    ParseGraphicStyle("", &style);
    style.width = width;
    GraphicStyle back;
    ParseGraphicStyle(ValueOf(Written([&](CProfileFile& f) { f.WriteGraphicStyle("G", style); })).c_str(), &back);
    EXPECT_EQ(back.width, width);
  }
  // Written without quotes, such names would be split at the comma or lose their outer blanks.
  for (const char* face : {"Foo, Bar", " Lead", "Tail ", "Plain", "a=b"}) {
    SCOPED_TRACE(face);
    FontDesc font;
    font.SetDefault();
    font.face = static_cast<std::int16_t>(FontFaceIndex(face));
    FontDesc back;
    DecodeFont(ValueOf(Written([&](CProfileFile& f) { f.WriteFont("F", font); })).c_str(), &back, true);
    EXPECT_EQ(FontFaceName(back.face), face);
  }
}

TEST(ValueEncodings, FaceNamesNeverHoldALineBreak) {
  // The literal with 0xFE is in two parts because B is a hexadecimal digit and would otherwise be
  // read as part of the escape. Names with a line break, that byte, a quote or a tab are not
  // stored and give Arial.
  for (const char* face : {"A\r\nB", "A\xFE" "B", "Quo\"te", "Tab\tbed"}) {
    SCOPED_TRACE(face);
    EXPECT_EQ(FontFaceName(FontFaceIndex(face)), "Arial");
    FontDesc font;
    // Read from a file whose encoded line break became CR LF in the value.
    DecodeFont((std::string("Height=8,Name=") + face).c_str(), &font, true);
    // The result is not needed: the checks inside ValueOf make sure that the font was written as a
    // single line.
    ValueOf(Written([&](CProfileFile& f) { f.WriteFont("F", font); }));
  }
}

// Both tables are program-wide: the bound is tried in a child process so the
// full tables never reach another test.
TEST(ValueEncodingsDeathTest, FaceTableIsBoundedAndNeverWraps) {
  // 70000 names are more than 16 bits can count, so an unbounded table would wrap the index kept
  // in font.face. Once the table is full a new name may fall back to Arial, but known names must
  // still be found. The child reports its verdict through the exit code.
  EXPECT_EXIT(
      {
        for (int i = 0; i < 70000; ++i) FontFaceIndex(("Face" + std::to_string(i)).c_str());
        FontDesc font;
        DecodeFont("Name=Brand New", &font, true);
        const std::string name = FontFaceName(font.face);
        const bool known = FontFaceName(FontFaceIndex("arial")) == "Arial";
        std::exit(known && (name == "Brand New" || name == "Arial") && font.face >= 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ValueEncodingsDeathTest, FillTableIsIndexedAndBounded) {
  EXPECT_EXIT(
      {
        FreeFillPatterns();
        FillRecord record;
        int last = -1;
        for (int i = 0; i < kMaxFills; ++i) {
          // A different colour each time makes each record new, so the loop fills the table
          // exactly and colour 5 lands at index 5. Looking it up must still work in the full
          // table, while one more new record gives -1.
          record.color1 = static_cast<std::uint32_t>(i);
          last = FindOrAddFillPattern(record);
        }
        record.color1 = 5;
        const bool found = FindOrAddFillPattern(record) == 5;  // an equal record shares its entry
        record.color1 = static_cast<std::uint32_t>(kMaxFills);
        const bool refused = FindOrAddFillPattern(record) == -1;
        std::exit(last == kMaxFills - 1 && found && refused && FillTableCount() == kMaxFills ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
