#include "core/profile/profile_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/mem/mem.h"
#include "core/profile/palette.h"
#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/str/str.h"
#include "core/tests/profile_test_util.h"

using namespace orvx;
using orvx::testing::OpenProfileText;
using orvx::testing::ScratchFolder;

TEST(ProfileVersion, ParseAndFormat) {
  const struct {
    const char* text;
    std::uint32_t version;
  } cases[] = {{"11.01", 0xB0001}, {"1.5", 0x10032},  {"10", 0xA0000},
               {"11.1", 0xB000A},  {"9.99", 0x90063}, {"7.0", 0x70000}};
  for (const auto& c : cases) EXPECT_EQ(ParseVersion(c.text), c.version) << c.text;
  EXPECT_EQ(FormatVersion(0xB0001), "11.01");
  EXPECT_EQ(FormatVersion(0x10032), "1.50");
}

TEST(ProfileHeader, WrittenAndChecked) {
  std::string text;
  CProfileFile out;
  out.OpenStringSink(&text);
  out.WriteSectionHeader("Settings");
  out.WriteHeader("CIR", 0xB0001);
  EXPECT_EQ(text, "[Settings]\r\nFileType=CIR\r\nVersion=11.01\r\nProgram=Orvane\r\n");

  const struct {
    std::string body;
    int result;
  } cases[] = {
      {"FileType=CIR\nVersion=11.01\nProgram=Orvane\n", 0},
      {"filetype = cir\r\n; comment\r\nVERSION=11.01\r\nprogram=ORVANE\r\n", 0},
      {"FileType=CIR\nVersion=11.01\nProgram=Orvane V\n", 0},
      {"FileType=CMP\nVersion=11.01\nProgram=Orvane\n", 5355},
      {"Version=11.01\nFileType=CIR\nProgram=Orvane\n", 5355},
      {"FileType=CIR\nVersion=11.01\nProgram=Orvane X\n", 5355},
      {"FileType=CIR\nVersion=11.01\n", 5355},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    ScratchFolder dir;
    CProfileFile in;
    ASSERT_EQ(OpenProfileText(in, dir, c.body, true), 0);
    std::uint32_t version = 0;
    EXPECT_EQ(in.CheckHeader("cir", &version), c.result);
    if (c.result == 0) {
      EXPECT_EQ(version, 0xB0001u);
    }
    in.Close();
  }
}

TEST(ProfileWrite, SectionsKeysAndPoints) {
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  f.WriteSectionHeader("A");
  f.WriteValue("Empty", "");
  f.WriteInt("I", -5);
  f.WriteUInt("U", 4000000000u);
  f.WriteSize("S", 7);
  f.WriteDouble("D", 0.1);
  f.WriteBool("B", true);
  f.WriteYesNo("Y", false);
  f.WriteOnOff("O", true);
  f.WriteSectionHeader("B");
  const std::int32_t rect[4] = {1, 2, 3, 4};
  f.WriteRect("R", rect);
  f.WriteIntPair("P", -1, 2);
  f.WriteIndexedBool("Flag", 3, false);
  f.WriteIndexedInt("N", 0, 9);
  f.WriteIndexedValue("V", 12, "x");
  f.WriteVersion("Ver", 0x80005);
  // Grid steps of 8: a remainder of 4 or more rounds up; negatives are only truncated.
  f.WritePoint("Pos", "RawPos", 12, -12, false);
  f.WritePoint("Pos", "RawPos", 11, 3, false);
  f.WritePoint("Pos", "RawPos", 12, -12, true);
  f.version = 0x90000;
  f.WriteAnalysis(3);
  f.version = 0xA0000;
  f.WriteAnalysis(3);
  EXPECT_EQ(
      text,
      "[A]\r\nEmpty\r\nI=-5\r\nU=4000000000\r\nS=7\r\nD=0.10000000000000001\r\nB=True\r\nY=No\r\nO=On\r\n"
      "\r\n[B]\r\nR=1,2,3,4\r\nP=-1,2\r\nFlag[3]=False\r\nN[0]=9\r\nV[12]=x\r\nVer=8.05\r\n"
      "Pos=2,-1\r\nPos=1,0\r\nRawPos=12,-12\r\nAnalysis=Distortion\r\nAnalysis=HmDistortion\r\n");
}

TEST(ProfileWrite, LineBreaksInValues) {
  const char* value = "one\r\ntwo\nthree\r\r\nfive\r\n";
  const struct {
    bool encode;
    int perLine;
    bool quoted;
    std::string expected;
  } cases[] = {
      {false, 0, false, "K=one  two three   five  \r\n"},
      {false, 1, false, "K=one\r\nK=two\r\nK=three\r\nK=\r\nK=five\r\n"},
      {true, 1, false,
       "K=one\xFEtwothree\xFE\xFE"
       "five\xFE\r\n"},
      {false, 1, true, "K=\"one\"\r\nK=\"two\"\r\nK=\"three\"\r\nK=\"\"\r\nK=\"five\"\r\n"},
      {true, 0, true,
       "K=\"one\xFEtwothree\xFE\xFE"
       "five\xFE\"\r\n"},
      {false, 0, true, "K=\"one  two three   five  \"\r\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    CProfileFile f;
    f.OpenStringSink(&text);
    f.encodeLineBreaks = c.encode;
    if (c.quoted)
      f.WriteQuoted("K", value, c.perLine);
    else
      f.WriteValue("K", value, c.perLine);
    EXPECT_EQ(text, c.expected) << c.encode << c.perLine << c.quoted;
  }
}

TEST(ProfileRead, LogicalLines) {
  const std::string text = "\r\n  first  \r\n\n\tsecond\t \nlone\rcr\r\nenc\xFEoded\n   \n";
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "memory" : "stream");
    ScratchFolder dir;
    CProfileFile f;
    ASSERT_EQ(OpenProfileText(f, dir, text, inMemory), 0);
    f.encodeLineBreaks = 1;
    std::vector<std::string> lines;
    while (f.ReadLogicalLine() == 0 && f.Line()[0]) lines.push_back(f.Line());
    // Only blanks (0x20) are cut at the end; a lone CR stays inside its line.
    EXPECT_EQ(lines, (std::vector<std::string>{"  first", "\tsecond\t", "lone\rcr", "enc\r\noded"}));
    EXPECT_EQ(f.status, 0);
    f.Close();
  }
}

TEST(ProfileRead, FailedLineGrowthIsOutOfMemory) {
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(OpenProfileText(f, dir, std::string(250, 'x') + "\n", true), 0);
  FailNextHeapCalls(2);  // the request and its one retry
  EXPECT_EQ(f.ReadLogicalLine(), 15002);
  FailNextHeapCalls(0);
  EXPECT_EQ(f.status, 15002);
  EXPECT_EQ(f.NextEntry(), 0);
  f.Close();
}

TEST(ProfileRead, KeyValueForms) {
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(OpenProfileText(f, dir, "  ; comment\n\n  Key One = value with blanks  \nAlone\nA=b=c\n", false),
            0);
  char key[100], value[100];
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"KEY ONE", "value with blanks"}, {"ALONE", ""}, {"A", "b=c"}, {"", ""}};
  for (const auto& [k, v] : expected) {
    EXPECT_EQ(f.ReadKeyValue(key, sizeof key, value, sizeof value), 0);
    EXPECT_EQ(key, k);
    EXPECT_EQ(value, v);
  }
  f.Close();

  CProfileFile whole;
  ASSERT_EQ(whole.LoadWholeFile(dir.Write("w.ini", "; c\r\nName=first second \r\n\r\nx=1\n").c_str()), 0);
  EXPECT_EQ(whole.ReadBufferKeyValue(key, sizeof key, value, sizeof value), 1);
  EXPECT_STREQ(key, "NAME");
  EXPECT_STREQ(value, "first");  // the value ends at its first blank
  EXPECT_EQ(whole.ReadBufferKeyValue(key, sizeof key, value, sizeof value), 1);
  EXPECT_STREQ(key, "X");
  EXPECT_EQ(whole.ReadBufferKeyValue(key, sizeof key, value, sizeof value), 0);
  whole.FreeWholeFile();
}

TEST(ProfileRead, IndexedKeys) {
  int index = -1;
  EXPECT_EQ(ParseIndexedKey("Flag[12]", "Flag", &index), 0);
  EXPECT_EQ(index, 12);
  EXPECT_EQ(ParseIndexedKey("Flag", "Flag", &index), -1);
  EXPECT_NE(ParseIndexedKey("flag[1]", "Flag", &index), 0);
}

namespace {
// Section handlers that record which sections they saw.
struct Recorder {
  CProfileFile* file = nullptr;
  std::vector<std::string> calls;
  ProfileSectionHandler Row(const char* name) {
    return {name, [this, name] {
              calls.push_back(name);
              return file->SkipSection();
            }};
  }
};
}  // namespace

TEST(ProfileDispatch, ReadsOnlyTheRightSections) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> calls;
  } cases[] = {
      {"empty file", "", {}},
      {"only comments", "; a\n\n;b\n", {}},
      {"leading keys, unknown section",
       "Lead=1\nMore=2\n[Unknown]\nk=v\n[apple]\na=1\n[Alpha]\n[Berry]\nb=2\n",
       {"Apple", "Alpha", "Berry"}},
      {"same first letter", "[Alphabet]\n[ALPHA]\n", {"Alpha"}},
      {"section repeated", "[Berry]\n[Berry]\n", {"Berry", "Berry"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    CProfileFile f;
    ASSERT_EQ(OpenProfileText(f, dir, c.text, true), 0);
    Recorder recorder;
    recorder.file = &f;
    // Two rows named alike: the first one wins.
    ProfileSectionHandler table[] = {
        recorder.Row("Apple"), recorder.Row("Alpha"), recorder.Row("Berry"), {"Alpha", [] { return 99; }}};
    EXPECT_EQ(f.DispatchSections(table, 4), 0);
    EXPECT_EQ(recorder.calls, c.calls);
    EXPECT_EQ(f.Close(), 0);
  }
}

TEST(ProfileDispatch, HandlerFailureStopsTheDispatch) {
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(OpenProfileText(f, dir, "[A]\n[B]\n", false), 0);
  int calls = 0;
  ProfileSectionHandler table[] = {{"A",
                                    [&] {
                                      ++calls;
                                      return 15009;
                                    }},
                                   {"B", [&] {
                                      ++calls;
                                      return 0;
                                    }}};
  EXPECT_EQ(f.DispatchSections(table, 2), 15009);
  EXPECT_EQ(calls, 1);
  f.Close();
}

TEST(ProfileDispatch, WritingPutsABlankLineBetweenSections) {
  std::string text;
  CProfileFile f;
  f.OpenStringSink(&text);
  ProfileSectionHandler table[] = {{"One", [&] { return f.WriteInt("a", 1); }},
                                   {"Two", [&] { return f.WriteInt("b", 2); }}};
  EXPECT_EQ(f.DispatchSections(table, 2), 0);
  EXPECT_EQ(text, "[One]\r\na=1\r\n\r\n[Two]\r\nb=2\r\n");
}

TEST(ProfileFields, PositionalRoundTrip) {
  CreateProgramPalette();
  InitColors();
  ScratchFolder dir;
  const std::string path = dir.Path("fields.txt");
  const std::string longText(150, 'L');

  struct Values {
    std::uint8_t b = 0;
    std::int16_t s = 0;
    std::uint16_t us = 0;
    std::int32_t i = 0, p1 = 0, p2 = 0, rect[4] = {}, x = 0, y = 0, rx = 0, ry = 0, fixed = 0;
    std::uint32_t u = 0, color = 0;
    double d = 0;
    char token[50] = {};
    char* alloc = nullptr;
    char* line = nullptr;
  };
  auto exchange = [&](CProfileFile& f, Values& v) {
    f.ExchangeByte(&v.b);
    f.ExchangeShort(&v.s);
    f.ExchangeUShort(&v.us);
    f.ExchangeInt(&v.i);
    f.ExchangeUInt(&v.u, kFieldEndsLine);
    f.ExchangeIntPair(&v.p1, &v.p2);
    f.ExchangeDouble(&v.d);
    f.ExchangePaletteColor(&v.color, kFieldEndsLine);
    f.ExchangeRect(v.rect);
    f.ExchangePoint(&v.x, &v.y);
    f.ExchangePointRounded(&v.rx, &v.ry, kFieldEndsLine);
    f.ExchangeToken(v.token, sizeof v.token, kFieldEndsLine);
    f.ExchangeAllocString(&v.alloc, kFieldEndsLine);
    f.ExchangeFixedInt(42, &v.fixed);
    f.ExchangeMarker("END Of Record");
    f.ExchangeString(&v.line);
    return f.ExchangeLineEnd();
  };
  Values in;
  in.b = 200;
  in.s = -300;
  in.us = 65000;
  in.i = -70000;
  in.u = 4000000000u;
  in.p1 = -1;
  in.p2 = 2;
  in.d = 0.1 + 0.2;
  in.color = DefaultPalette()[9];
  in.rect[0] = 1, in.rect[1] = -2, in.rect[2] = 3, in.rect[3] = -4;
  in.x = 83, in.y = -20;
  in.rx = 84, in.ry = 83;
  std::strcpy(in.token, "a token");
  str_pcpy(&in.alloc, longText.c_str());
  str_pcpy(&in.line, "line\r\nbreak");
  CProfileFile out;
  ASSERT_EQ(out.OpenOutputText(path.c_str()), 0);
  out.encodeLineBreaks = 1;
  exchange(out, in);
  EXPECT_EQ(out.Close(), 0);
  EXPECT_EQ(in.fixed, 42);

  CProfileFile back;
  ASSERT_EQ(back.OpenSourceDefault(path.c_str(), kLoadWithTrailer), 0);
  back.encodeLineBreaks = 1;
  Values v;
  exchange(back, v);
  EXPECT_EQ(back.Close(), 0);
  EXPECT_EQ(v.b, 200);
  EXPECT_EQ(v.s, -300);
  EXPECT_EQ(v.us, 65000);
  EXPECT_EQ(v.i, -70000);
  EXPECT_EQ(v.u, 4000000000u);
  EXPECT_EQ(v.p1, -1);
  EXPECT_EQ(v.p2, 2);
  EXPECT_EQ(v.d, 0.1 + 0.2);  // written with round-trip precision
  EXPECT_EQ(v.color, DefaultPalette()[9]);
  EXPECT_EQ(std::vector<int>(v.rect, v.rect + 4), (std::vector<int>{1, -2, 3, -4}));
  EXPECT_EQ(v.x, 80);  // 83 / 8 = 10 grid steps
  EXPECT_EQ(v.y, -16);
  EXPECT_EQ(v.rx, 88);  // 84 is 10.5 steps: rounded up
  EXPECT_EQ(v.ry, 80);
  EXPECT_STREQ(v.token, "a token");
  EXPECT_EQ(std::string(v.alloc), longText);  // the whole line, not its first 90 characters
  EXPECT_EQ(v.fixed, 42);
  EXPECT_STREQ(v.line, "line\r\nbreak");
  for (char** p : {&in.alloc, &in.line, &v.alloc, &v.line}) str_free(p);
}

TEST(ProfileFields, MarkerMismatchAndShortRead) {
  ScratchFolder dir;
  CProfileFile f;
  ASSERT_EQ(OpenProfileText(f, dir, ":**** other ****\n7\n", true), 0);
  EXPECT_EQ(f.ExchangeMarker("Mine"), 15009);
  std::int32_t value = -1;
  EXPECT_EQ(f.ExchangeInt(&value), 0);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(f.ExchangeInt(&value), 15007);
  EXPECT_EQ(value, 7);  // a failed read leaves the target
  char* text = nullptr;
  EXPECT_EQ(f.ExchangeString(&text), 15007);
  str_free(&text);
  f.Close();
}

TEST(ProfileDispatch, LongReadsShowProgressUntilClosed) {
  ScopedServicesReset reset;
  doubles::RecordingStatus status;
  Services::SetStatus(&status);
  ScratchFolder dir;
  const std::string text = "[A]\nk=1\n[B]\nk=2\n";
  const std::string path = dir.Write("progress.txt", text);
  CProfileFile f;
  ASSERT_EQ(f.OpenInputText(path.c_str()), 0);
  f.progressStart -= 10;  // the first section is reached more than 2 seconds after opening
  ProfileSectionHandler table[] = {{"A", [&] { return f.SkipSection(); }},
                                   {"B", [&] { return f.SkipSection(); }}};
  EXPECT_EQ(f.DispatchSections(table, 2), 0);
  ASSERT_EQ(status.prompts.size(), 1u);
  EXPECT_EQ(status.prompts[0], "Loading File " + path + " percent 25% done.");  // 4 of 16 bytes read
  EXPECT_EQ(status.clears, 0);
  f.Close();
  EXPECT_EQ(status.clears, 1);
}

TEST(ProfileNames, LocalizedItemTextsAreLoadedOnce) {
  ScopedServicesReset reset;
  doubles::MapStrings strings;
  strings.texts[13960] = "Transient Analysis";
  strings.texts[13969] = "Tenth";
  Services::SetStrings(&strings);
  EXPECT_STREQ(LocalizedItemText(0), "Transient Analysis");
  strings.texts[13960] = "changed";
  EXPECT_STREQ(LocalizedItemText(0), "Transient Analysis");
  EXPECT_STREQ(LocalizedItemText(9), "Tenth");
  EXPECT_STREQ(LocalizedItemText(10), "");
}

TEST(ProfileFields, PointsOutsideTheCoordinateRangeAreRefused) {
  const struct {
    const char* text;
    int status;
    std::int32_t x, y;
  } cases[] = {
      {"300000000,7\n", 15950 + ERANGE, -1, -1},  // a failed read ends the reading
      {"-300000000,7\n", 15950 + ERANGE, -1, -1},
      {"7,99999999999999999999\n", 15950 + ERANGE, 56, -1},
      {"268435455,-268435456\n", 0, 268435455 * 8, -268435456 * 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScratchFolder dir;
    CProfileFile f;
    ASSERT_EQ(OpenProfileText(f, dir, c.text, true), 0);
    std::int32_t x = -1, y = -1;
    EXPECT_EQ(f.ExchangePoint(&x, &y), c.status);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    f.Close();
  }
}

TEST(ProfileRead, NulBytesAndSeeksStayInsideTheText) {
  const std::string text("[A]\nkey=a\0b\nnext=1\n", 20);
  for (bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "memory" : "stream");
    ScratchFolder dir;
    CProfileFile f;
    ASSERT_EQ(OpenProfileText(f, dir, text, inMemory), 0);
    f.Seek(-100);  // before the text: its start
    std::vector<std::string> lines;
    while (f.ReadLogicalLine() == 0 && f.Line()[0]) lines.push_back(f.Line());
    EXPECT_EQ(lines, (std::vector<std::string>{"[A]", "key=a b", "next=1"}));
    f.Close();
  }
}
