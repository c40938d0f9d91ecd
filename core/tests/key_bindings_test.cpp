/*
 * Tests the tables that tie a section's keys to variables, both reading and writing, through
 * CProfileFile. The rows or section handlers point at local variables, and ExchangeSection or
 * DispatchSections moves the values between them and the text. The version, line-break and colour
 * settings on the file object choose the text form, so they are set before the exchange. Command
 * names come from a table held outside the file object, which is installed first and cleared at
 * the end.
 */
#include "core/profile/key_bindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/profile/command_table.h"
#include "core/profile/fill_table.h"
#include "core/profile/number_format.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "core/str/str.h"
#include "core/tests/all_value_types.h"
#include "core/tests/profile_test_util.h"

using namespace orvx;
using orvx::testing::AllValues;
using orvx::testing::OpenProfileText;
using orvx::testing::ScratchFolder;
using orvx::testing::Sections;

namespace {

// The row count 3 is passed by hand wherever this table is installed. No_Such_Command and 12345
// must stay out of it, because the tests below rely on them being unknown.
const CommandEntry kCommands[] = {{"FILE_OPEN", 57601}, {"ZOOM_IN", 32795}, {"RUN", 32800}};

// Compares field by field, so a failure names the value type that went wrong. Number arrays are
// copied into vectors because comparing the arrays directly would compare addresses. A field added
// to AllValues goes unchecked until it gets a line here.
void ExpectEqual(const AllValues& a, const AllValues& b) {
  EXPECT_EQ(a.color, b.color);
  EXPECT_EQ(a.fill, b.fill);
  EXPECT_EQ(a.onOff, b.onOff);
  EXPECT_EQ(a.placement, b.placement);
  EXPECT_EQ(a.yesNo, b.yesNo);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.real, b.real);
  EXPECT_EQ(a.integer, b.integer);
  EXPECT_EQ(a.unsignedValue, b.unsignedValue);
  EXPECT_FALSE(a.font.DiffersWithColour(b.font));
  EXPECT_EQ(a.curve, b.curve);
  EXPECT_STREQ(a.string, b.string);
  EXPECT_EQ(a.cstring, b.cstring);
  EXPECT_EQ(a.trueFalse, b.trueFalse);
  EXPECT_EQ(a.trueFalseByte, b.trueFalseByte);
  EXPECT_EQ(a.slope, b.slope);
  EXPECT_EQ(a.byte120, b.byte120);
  EXPECT_EQ(a.linePattern, b.linePattern);
  EXPECT_EQ(std::vector<int>(a.rect, a.rect + 4), std::vector<int>(b.rect, b.rect + 4));
  EXPECT_EQ(a.byte, b.byte);
  EXPECT_EQ(a.onOffFlag, b.onOffFlag);
  EXPECT_EQ(std::vector<double>(a.onOffValues, a.onOffValues + 4),
            std::vector<double>(b.onOffValues, b.onOffValues + 4));
  EXPECT_EQ(a.quoted, b.quoted);
  EXPECT_EQ(a.multiline, b.multiline);
  EXPECT_EQ(a.list.items, b.list.items);
  EXPECT_EQ(a.align, b.align);
  EXPECT_EQ(a.textNumber, b.textNumber);
  EXPECT_EQ(a.graphic, b.graphic);
  EXPECT_EQ(a.spice, b.spice);
  EXPECT_EQ(a.pointStyle, b.pointStyle);
  EXPECT_EQ(a.curveKind, b.curveKind);
  EXPECT_STREQ(a.quotedString, b.quotedString);
  EXPECT_EQ(a.outputFlags, b.outputFlags);
  EXPECT_EQ(a.plotKind, b.plotKind);
  EXPECT_EQ(a.countAll, b.countAll);
  EXPECT_STREQ(a.autoString, b.autoString);
  EXPECT_EQ(a.layout, b.layout);
  EXPECT_EQ(a.fileView, b.fileView);
  EXPECT_EQ(a.dock, b.dock);
  EXPECT_EQ(std::vector<int>(a.pairRecord, a.pairRecord + 2),
            std::vector<int>(b.pairRecord, b.pairRecord + 2));
  EXPECT_EQ(a.callback, b.callback);
  EXPECT_EQ(a.runState, b.runState);
  EXPECT_EQ(a.sweep, b.sweep);
  EXPECT_EQ(a.transform, b.transform);
  EXPECT_EQ(std::vector<int>(a.pair, a.pair + 2), std::vector<int>(b.pair, b.pair + 2));
  EXPECT_EQ(a.titleBlock, b.titleBlock);
  EXPECT_EQ(a.command, b.command);
  EXPECT_EQ(a.hAlign, b.hAlign);
  EXPECT_EQ(a.vAlign, b.vAlign);
  EXPECT_EQ(a.angle, b.angle);
}

}  // namespace

// Two line-break forms times two colour forms give four files. Each is read back twice, from
// memory and as a stream, which makes eight comparisons with what was written.
TEST(KeyBindings, AllFiftyTypesRoundTrip) {
  const Palette palette = DefaultPalette();
  CreateProgramPalette();
  InitColors();
  SetCommandTable(kCommands, 3);
  for (bool encode : {false, true}) {
    for (bool hex : {true, false}) {
      SCOPED_TRACE(std::string(encode ? "encoded breaks" : "per-line breaks") +
                   (hex ? ", hex" : ", palette"));
      ScratchFolder dir;
      const std::string path = dir.Path("all.txt");
      AllValues written;
      written.Fill(palette);
      {
        CProfileFile out;
        ASSERT_EQ(out.OpenOutputText(path.c_str()), 0);
        out.version = FileVersion(11, 1);
        out.encodeLineBreaks = encode;
        out.colorsAsHex = hex;
        out.WriteSectionHeader("Header");
        out.WriteHeader("TST", out.version);
        Sections sections(out, written);
        EXPECT_EQ(out.DispatchSections(sections.handlers.data(), 3), 0);
        EXPECT_EQ(out.Close(), 0);
      }
      for (bool inMemory : {true, false}) {
        SCOPED_TRACE(inMemory ? "memory" : "stream");
        CProfileFile in;
        ASSERT_EQ(
            inMemory ? in.OpenSourceDefault(path.c_str(), kLoadWithTrailer) : in.OpenInputText(path.c_str()),
            0);
        // The reader is given the writer's line-break form by hand. The colour form is not passed
        // on, so the reader has to accept both hex and palette colours without being told which
        // one it gets.
        in.encodeLineBreaks = encode;
        char first[100];
        ASSERT_EQ(in.ReadNonCommentLine(first, sizeof first, true), 0);
        EXPECT_STREQ(first, "[Header]");
        std::uint32_t version = 0;
        ASSERT_EQ(in.CheckHeader("TST", &version), 0);
        in.version = version;
        AllValues read;
        Sections sections(in, read);
        EXPECT_EQ(in.DispatchSections(sections.handlers.data(), 3), 0);
        EXPECT_EQ(in.Close(), 0);
        ExpectEqual(read, written);
      }
    }
  }
  SetCommandTable(nullptr, 0);
}

TEST(KeyBindings, ReadRules) {
  SetCommandTable(kCommands, 3);
  std::int32_t count = 5, integer = 9, command = 0, duplicateFirst = 0, duplicateSecond = 0;
  std::uint8_t b1 = 0, b2 = 0, b3 = 0;
  std::string multi;
  // Dup and DUP differ only in case and so compete for one key: dup=4 in the text matches both
  // rows.
  ProfileKeyBinding table[] = {
      {"Count", &count, nullptr, PV_COUNT_OR_ALL},
      {"Integer", &integer, nullptr, PV_INT},
      {"Command", &command, nullptr, PV_COMMAND},
      {"Dup", &duplicateFirst, nullptr, PV_INT},
      {"DUP", &duplicateSecond, nullptr, PV_INT},
      {"B1", &b1, nullptr, PV_BYTE_1_20},
      {"B2", &b2, nullptr, PV_BYTE_1_20},
      {"B3", &b3, nullptr, PV_BYTE_1_20},
      {"Multi", &multi, nullptr, PV_MULTILINE_CSTRING},
  };
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(
      OpenProfileText(f, dir,
                      "[S]\n  count = all \nInteger\nCommand=No_Such_Command\ndup=4\nB1=300\nB2=256\nB3=0\n"
                      "Multi=\"a\"\nMulti=\"b\"\n;comment=5\n[Next]\nInteger=7\n",
                      true),
      0);
  char line[50];
  f.ReadNonCommentLine(line, sizeof line, true);
  EXPECT_EQ(f.ExchangeSection("S", table, 9), 0);
  // The exchange stops at the next section line and leaves it in sectionLine for the caller.
  // Integer=7 stands below that line, so it is not applied and integer keeps its 0.
  EXPECT_STREQ(f.sectionLine, "[Next]");
  EXPECT_EQ(count, kCountAll);
  EXPECT_EQ(integer, 0);  // a key without "=" applies an empty value
  // A name missing from the command table reads as -1 and is no error: the exchange still returned
  // 0.
  EXPECT_EQ(command, -1);
  // The first matching row takes the key and the search ends there, so the second variable stays
  // untouched.
  EXPECT_EQ(duplicateFirst, 4);
  EXPECT_EQ(duplicateSecond, 0);
  EXPECT_EQ(b1, 20);  // 300 is 44 in 8 bits: above 20
  EXPECT_EQ(b2, 1);   // 256 is 0 in 8 bits
  EXPECT_EQ(b3, 1);
  // Each repeated Multi line adds one line of text, with CR LF between the lines and none after
  // the last.
  EXPECT_EQ(multi, "a\r\nb");
  // A comment line is a key no row has: passed over.
  EXPECT_EQ(ApplyBinding(f, table, 9, ";COMMENT", "5"), 0);
  // The result tells whether a row took the key: 1 here, matched without regard to case, and 0
  // above.
  EXPECT_EQ(ApplyBinding(f, table, 9, "integer", "12"), 1);
  EXPECT_EQ(integer, 12);
  f.Close();
  SetCommandTable(nullptr, 0);
}

TEST(KeyBindings, WriteRules) {
  SetCommandTable(kCommands, 3);
  // Run state 5, SPICE type 19607 and the binding type 51 have no written form: their rows leave
  // no line in either expected text, and the exchange still returns 0.
  std::int32_t all = kCountAll, unknownCommand = 12345, noCommand = -1, runState = 5, spice = 19607;
  // Holds both kinds of break. The per-line form splits at LF as well as at CR LF, giving three
  // Multi lines; the encoded form turns CR LF into the single byte 0xFE.
  std::string multi = "one\ntwo\r\nthree";
  ProfileKeyBinding table[] = {
      {"Count", &all, nullptr, PV_COUNT_OR_ALL},
      {"Cmd", &unknownCommand, nullptr, PV_COMMAND},
      {"Cmd2", &noCommand, nullptr, PV_COMMAND},
      {"Run", &runState, nullptr, PV_RUN_STATE},
      {"Spice", &spice, nullptr, PV_SPICE_TYPE},
      {"Multi", &multi, nullptr, PV_MULTILINE_CSTRING},
      {"Bad", &all, nullptr, 51},
      {"Note", nullptr, nullptr, PV_COMMENT},
  };
  // kCountAll is written as 0 in the 6.0 case and as All in the 7.0 case. An unknown command
  // number and -1 both become CURRENT_MODE, so 12345 is not preserved. The PV_COMMENT row needs no
  // variable, as its key alone makes the line.
  const struct {
    std::uint32_t version;
    bool encode;
    std::string expected;
  } cases[] = {
      {FileVersion(6, 0), false,
       "[S]\r\nCount=0\r\nCmd=CURRENT_MODE\r\nCmd2=CURRENT_MODE\r\nMulti=\"one\"\r\nMulti=\"two\"\r\nMulti="
       "\"three\"\r\n"
       ";Note\r\n"},
      // Under encoded breaks only CR is kept: the LF-only break is lost.
      {FileVersion(7, 0), true,
       "[S]\r\nCount=All\r\nCmd=CURRENT_MODE\r\nCmd2=CURRENT_MODE\r\nMulti=\"onetwo\xFEthree\"\r\n;Note\r\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    CProfileFile f;
    f.OpenStringSink(&text);
    f.version = c.version;
    f.encodeLineBreaks = c.encode;
    // The direction follows from how the file was opened: with a string sink the same call writes,
    // section line included.
    EXPECT_EQ(f.ExchangeSection("S", table, 8), 0);
    EXPECT_EQ(text, c.expected);
  }
  SetCommandTable(nullptr, 0);
}

TEST(KeyBindings, OlderSettingsFileReadsBack) {
  CreateProgramPalette();
  InitColors();
  CProfileFile f;
  ASSERT_EQ(f.OpenSourceDefault(ORVX_TEST_DATA "/older_settings.txt", kLoadWithTrailer), 0);
  f.encodeLineBreaks = 1;
  WindowPlacement main;
  std::int32_t dock = 0, points = 0, maxIter = 0;
  FontDesc font;
  GraphicStyle graphic;
  CurveStyle curve;
  std::string analysis, note;
  StringList recent;
  ProfileKeyBinding window[] = {
      {"Main", &main, nullptr, PV_WINDOW_PLACEMENT},
      {"Dock", &dock, nullptr, PV_DOCK_SIDE},
      {"Font", &font, nullptr, PV_FONT},
      {"GraphStyle", &graphic, nullptr, PV_GRAPHIC_STYLE},
      {"CurveStyle", &curve, nullptr, PV_CURVE_STYLE},
      {"Analysis", &analysis, nullptr, PV_CSTRING},
  };
  ProfileKeyBinding texts[] = {
      {"Note", &note, nullptr, PV_MULTILINE_CSTRING},
      {"Recent", &recent, nullptr, PV_STRING_LIST},
      {"Points", &points, nullptr, PV_COUNT_OR_ALL},
      {"MaxIter", &maxIter, nullptr, PV_INT},
  };
  std::uint32_t version = 0;
  // The dispatcher picks the section by name, so the handlers pass null to ExchangeSection instead
  // of repeating it.
  ProfileSectionHandler sections[] = {
      {"Header",
       [&] {
         if (int rc = f.CheckHeader("USR", &version)) return rc;
         return f.SkipSection();
       }},
      {"Window", [&] { return f.ExchangeSection(nullptr, window, 6); }},
      {"Texts", [&] { return f.ExchangeSection(nullptr, texts, 4); }},
  };
  EXPECT_EQ(f.DispatchSections(sections, 3), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(version, FileVersion(9, 5));
  EXPECT_EQ(main.length, 44u);
  EXPECT_EQ(main.showCmd, 3u);
  EXPECT_EQ(main.right, 1222);
  EXPECT_EQ(dock, 1883);
  EXPECT_EQ(font.height, -13);
  EXPECT_EQ(font.style, 1);
  EXPECT_EQ(FontFaceName(font.face), "Arial");
  EXPECT_EQ(graphic.lineColor, DefaultPalette()[12]);
  EXPECT_EQ(graphic.fillColor, 0x00FFFFu);
  EXPECT_EQ(graphic.width, 2);
  EXPECT_EQ(graphic.pattern, 3);
  EXPECT_EQ(graphic.fillPattern, 2);
  EXPECT_EQ(curve.lineColor, 0x0000FFu);
  EXPECT_EQ(curve.textColor, ColorNone);
  EXPECT_EQ(curve.lineWidth, 3);
  EXPECT_EQ(curve.dataPointStyle, 2);
  EXPECT_EQ(curve.curveKind, 1);
  EXPECT_EQ(AnalysisFromKeyword(analysis.c_str()), 3);
  EXPECT_EQ(note, "first line\r\nsecond line\r\n");
  // The second path contains a comma and a space, so the list reader must not split an item there.
  EXPECT_EQ(recent.items,
            (std::vector<std::string>{"C:\\Orvane\\Data\\amp.cir", "C:\\Orvane\\Data\\filter, 2.cir"}));
  EXPECT_EQ(points, kCountAll);
  EXPECT_EQ(maxIter, 100);
}
