// Key groups and value codecs of the circuit file's settings sections:
// version gates, written-when-set rules and round trips through one table.
#include "circuit/file/settings_keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "circuit/file/settings_codecs.h"
#include "circuit/section_file_context.h"
#include "core/profile/profile_names.h"

namespace orvx {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;
using Builder = std::function<void(SectionFileContext&, SettingsKeyTable&)>;

// The key lines a table built by build writes for a target version.
Lines Written(std::uint32_t version, const Builder& build) {
  // Mode 1 makes the context a writer. Mode and version are set before build runs, because build
  // is handed f and the key groups choose their keys by it. The string sink is closed before text
  // is split, so the lines come from finished output.
  std::string text;
  SectionFileContext f;
  f.OpenStringSink(&text);
  f.mode = 1;
  f.version = version;
  SettingsKeyTable table;
  build(f, table);
  table.Write(f);
  f.Close();
  Lines lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    // The split is at the first '=', so a value may itself hold one. Blank lines and others
    // without '=' are dropped, which lets tests compare line counts with key counts.
    if (eq != std::string::npos) lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return lines;
}

// Applies lines to a table built for reading a file of version; returns
// how many keys the table took.
int Read(std::uint32_t version, const Lines& lines, const Builder& build) {
  // No file is opened here: mode 2 marks the context as reading, and the pairs go straight to
  // Apply. Its results are summed, so a key that the version does not have lowers the count.
  // Values land in the objects that build captured.
  SectionFileContext f;
  f.mode = 2;
  f.version = version;
  SettingsKeyTable table;
  build(f, table);
  int taken = 0;
  for (const auto& [key, value] : lines) taken += table.Apply(f, key.c_str(), value.c_str());
  return taken;
}

// The comparison is exact in case, and null means the key was not written. The pointer leads into
// lines, so with a temporary from Written it is good only until the end of the same expression.
const std::string* Find(const Lines& lines, const std::string& key) {
  for (const auto& [k, v] : lines)
    if (k == key) return &v;
  return nullptr;
}

TEST(SettingsCodecs, TextForms) {
  EXPECT_EQ(LastAnalysisKindForVersion(FileVersion(7, 0)), 2);
  EXPECT_EQ(LastAnalysisKindForVersion(FileVersion(9, 0)), 3);
  EXPECT_EQ(LastAnalysisKindForVersion(FileVersion(10, 1)), 4);
  EXPECT_EQ(LastAnalysisKindForVersion(FileVersion(11, 1)), 5);
  EXPECT_EQ(ScaleTypeFromText("log"), 2);
  EXPECT_EQ(ScaleTypeFromText("None"), 0);
  // An unknown scale word reads as 0, the same number that "None" gives.
  EXPECT_EQ(ScaleTypeFromText("bogus"), 0);
  EXPECT_STREQ(ScaleTypeName(0, true), "None");
  EXPECT_STREQ(ScaleTypeName(9), "");
  EXPECT_EQ(MethodFromText("Linear"), 0);
  // An unknown method word reads as 1, so it does not fall together with "Linear", which is 0.
  EXPECT_EQ(MethodFromText("zzz"), 1);
  EXPECT_STREQ(MethodText(7), "List");
  EXPECT_EQ(ParameterTypeFromText("Symbolic"), 0x20);
  EXPECT_STREQ(ParameterTypeText(0x80 | 0x8), "Component");
  EXPECT_STREQ(ParameterTypeText(0), "");

  // Only the part before the comma counts. "min,1.5k" gives kind 1 from its first word, while
  // "1.5k,MIN" below gives kind 0 with the value 1.5 * 1000 = 1500.
  EXPECT_EQ(ParseRangeBound("min,1.5k").kind, 1);
  EXPECT_EQ(ParseRangeBound("MAX").kind, 2);
  const RangeBound value = ParseRangeBound("1.5k,MIN");
  EXPECT_EQ(value.kind, 0);
  EXPECT_DOUBLE_EQ(value.value, 1500.0);
  EXPECT_EQ(FormatRangeBound({1, 0}), "MIN");
  // One third has no finite decimal text, so the way through text and back is held to 1e-10
  // instead of equality.
  EXPECT_NEAR(ParseRangeBound(FormatRangeBound({0, 1.0 / 3}).c_str()).value, 1.0 / 3, 1e-10);
}

TEST(SettingsCodecs, AnimateWaitReadsWordsAndDigitsAndWritesByTarget) {
  for (const char* text : {"Time", "2", "time"}) {
    // The binding is called directly, without a table. The word in either case and the digit must
    // all give 2, and wait starts at 0 so that a text not taken would show.
    std::int32_t wait = 0;
    SectionFileContext f;
    AnimateWaitBinding(f, text, &wait, -1);
    EXPECT_EQ(wait, 2) << text;
  }
  std::int32_t wait = 1;
  auto build = [&](SectionFileContext&, SettingsKeyTable& t) {
    t.Add("AnimateWait", &wait, PV_CALLBACK, AnimateWaitBinding);
  };
  // The stored 1 goes out as the word "Key" for an 11.1 target but as a digit for 9.0. The reader
  // above takes words and digits alike.
  EXPECT_EQ(*Find(Written(FileVersion(11, 1), build), "AnimateWait"), "Key");
  EXPECT_EQ(*Find(Written(FileVersion(9, 0), build), "AnimateWait"), "1");
}

TEST(SettingsCodecs, FormatSpecForOldTargets) {
  FormatSpec spec;
  SetFormatSpec(&spec, "6G");
  FormatSpec engineering;
  SetFormatSpec(&engineering, "4");
  FormatSpec exponent;
  SetFormatSpec(&exponent, "3E");
  auto build = [&](SectionFileContext&, SettingsKeyTable& t) {
    t.Add("A", &spec, PV_CALLBACK, FormatSpecCompatBinding);
    t.Add("B", &engineering, PV_CALLBACK, FormatSpecCompatBinding);
    t.Add("C", &exponent, PV_CALLBACK, FormatSpecCompatBinding);
  };
  // For a 5.20 target the digits move behind "5.": "6G" becomes "5.6" and "4" becomes "5.4". The
  // exponent format "3E" keeps its own text, and from the 6.0 target below "6G" does too.
  const Lines old = Written(FileVersion(5, 20), build);
  EXPECT_EQ(*Find(old, "A"), "5.6");
  EXPECT_EQ(*Find(old, "B"), "5.4");
  EXPECT_EQ(*Find(old, "C"), exponent.text);
  EXPECT_EQ(*Find(Written(FileVersion(6, 0), build), "A"), spec.text);
  FormatSpec empty;
  auto none = [&](SectionFileContext&, SettingsKeyTable& t) {
    t.Add("A", &empty, PV_CALLBACK, FormatSpecCompatBinding);
  };
  // A format that was never set writes no line at all, even for a target that has the key.
  EXPECT_TRUE(Written(FileVersion(11, 1), none).empty());
}

TEST(SettingsKeys, SteppingCaseKeysFollowTheVersion) {
  const std::pair<std::uint32_t, int> counts[] = {
      {FileVersion(6, 0), 10}, {FileVersion(9, 0), 20}, {FileVersion(10, 1), 22}, {FileVersion(11, 1), 52}};
  for (auto [version, n] : counts) {
    CaseSelection cases;
    // Entries left at 0 write no line, so all are set to 3. The number of lines then equals the
    // number of stepping keys the target has, and the 22 keys of 10.1 end at number 21.
    for (auto& s : cases.stepping) s = 3;
    const Lines lines = Written(version, [&](SectionFileContext& f, SettingsKeyTable& t) {
      AddCaseSelectionKeys(f, "", cases, kDocKindAnalysisPlot, t);
    });
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(n)) << std::hex << version;
  }
  // Key 21 is read from a 10.x file; key 22 only from an 11.x file.
  const Lines lines = {{"SteppingCase 21", "4"}, {"SteppingCase 22", "5"}};
  CaseSelection ten;
  Read(FileVersion(10, 1), lines, [&](SectionFileContext& f, SettingsKeyTable& t) {
    AddCaseSelectionKeys(f, "", ten, kDocKindAnalysisPlot, t);
  });
  EXPECT_EQ(ten.stepping[21], 4);
  // The refused key leaves the entry at its starting 0.
  EXPECT_EQ(ten.stepping[22], 0);
  CaseSelection eleven;
  Read(FileVersion(11, 1), lines, [&](SectionFileContext& f, SettingsKeyTable& t) {
    AddCaseSelectionKeys(f, "", eleven, kDocKindAnalysisPlot, t);
  });
  EXPECT_EQ(eleven.stepping[22], 5);
}

TEST(SettingsKeys, CaseSelectionAllRoundTripsAndOldTargetsWriteZero) {
  CaseSelection cases;
  cases.tempCase = kCountAll;
  cases.mcCase = 2;
  cases.run = kCountAll;
  cases.dcVar2Case = 7;
  auto build = [&](CaseSelection& c) {
    // Capturing the reference parameter c binds the lambda to the caller's object, not to the
    // parameter, so it stays usable after build returns as long as that object lives. The same key
    // group thus serves cases for writing and back for reading.
    return [&c](SectionFileContext& f, SettingsKeyTable& t) {
      AddCaseSelectionKeys(f, "Y", c, kDocKindAnalysisPlot, t);
    };
  };
  const Lines now = Written(FileVersion(11, 1), build(cases));
  EXPECT_EQ(*Find(now, "YTempCase"), "All");
  CaseSelection back;
  Read(FileVersion(11, 1), now, build(back));
  // back starts from the defaults, so equality needs every set member to be read back and the rest
  // to stay untouched.
  EXPECT_EQ(back, cases);

  const Lines old = Written(FileVersion(6, 0), build(cases));
  // The key is still written for 6.0, but with 0 in place of the word, unlike the two keys below,
  // which are left out.
  EXPECT_EQ(*Find(old, "YTempCase"), "0");
  EXPECT_EQ(Find(old, "YRun"), nullptr);         // from 9.0
  EXPECT_EQ(Find(old, "YDCVar2Case"), nullptr);  // from 10.0

  // Monte Carlo windows: no "MCCase", stepping keys only from 11.0.
  CaseSelection mc;
  // mcCase is set on purpose: the single line expected for 11.1 is then the stepping entry, and
  // the empty result for 10.1 is not just a matter of defaults.
  mc.mcCase = 3;
  mc.stepping[0] = 1;
  auto mcBuild = [&](SectionFileContext& f, SettingsKeyTable& t) {
    AddCaseSelectionKeys(f, "", mc, kDocKindMonteCarlo, t);
  };
  EXPECT_TRUE(Written(FileVersion(10, 1), mcBuild).empty());
  EXPECT_EQ(Written(FileVersion(11, 1), mcBuild).size(), 1u);

  // An open that skips objects adds nothing.
  SectionFileContext f;
  f.readOptions = 0x8;
  SettingsKeyTable t;
  AddCaseSelectionKeys(f, "", cases, kDocKindAnalysisPlot, t);
  EXPECT_EQ(t.Count(), 0);
}

TEST(SettingsKeys, SharedKeyNamesAreStableAcrossThreads) {
  // The returned pointer is kept while four threads add 4 * 200 = 800 other names. A key table is
  // handed plain pointers, so an entry must not move when the shared store grows.
  const char* first = SharedKeyName("XSteppingCase 3");
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([i] {
      for (int n = 0; n < 200; ++n) SharedKeyName("T" + std::to_string(i) + "_" + std::to_string(n));
    });
  for (auto& t : threads) t.join();
  // This compares the two addresses, not the texts; the text is checked on the next line.
  EXPECT_EQ(SharedKeyName("XSteppingCase 3"), first);
  EXPECT_STREQ(first, "XSteppingCase 3");
}

TEST(SettingsKeys, CurveStyleWidthAndColourGates) {
  // style is taken by value, so each call binds the keys to its own copy and one CurveStyle can be
  // written for several targets.
  auto lines = [](CurveStyle style, std::uint32_t version) {
    return Written(version,
                   [&](SectionFileContext& f, SettingsKeyTable& t) { AddCurveStyleKeys(f, style, t); });
  };
  CurveStyle wide;
  wide.lineWidth = 9;
  wide.lineColor = 0xFF0000;
  wide.textColor = kNoColor;
  // Width 9 is cut to 7 for an 8.1 target and written whole for 11.1.
  EXPECT_EQ(*Find(lines(wide, FileVersion(8, 1)), "LWdth"), "7");
  EXPECT_EQ(*Find(lines(wide, FileVersion(11, 1)), "LWdth"), "9");
  EXPECT_EQ(Find(lines(wide, FileVersion(11, 1)), "Text Color"), nullptr);
  // A 5.20 target gets the line colour under the key "Color", and "Line Color" is left out.
  EXPECT_NE(Find(lines(wide, FileVersion(5, 20)), "Color"), nullptr);
  EXPECT_EQ(Find(lines(wide, FileVersion(5, 20)), "Line Color"), nullptr);
  EXPECT_EQ(Find(lines(wide, FileVersion(7, 0)), "DPS"), nullptr);
  EXPECT_EQ(Find(lines(wide, FileVersion(8, 1)), "Rainbow"), nullptr);
  CurveStyle thin;
  thin.lineWidth = 1;
  // Width 1 is not written, although the target has the key.
  EXPECT_EQ(Find(lines(thin, FileVersion(11, 1)), "LWdth"), nullptr);

  CurveStyle full;
  // A width of 12 lies above the 7 that older targets are held to, so the round trip also shows
  // that 11.1 applies no such limit in either direction.
  full.lineWidth = 12;
  full.rainbow = 1;
  full.lineColor = 0x00FF00;
  full.textColor = 0x0000FF;
  full.dataPointStyle = 2;
  full.curveKind = 1;
  full.linePattern = 3;
  CurveStyle back;
  Read(FileVersion(11, 1), lines(full, FileVersion(11, 1)),
       [&](SectionFileContext& f, SettingsKeyTable& t) { AddCurveStyleKeys(f, back, t); });
  EXPECT_EQ(back, full);
}

TEST(SettingsKeys, FFTDefaultsAreLeftOut) {
  auto lines = [](FFTSettings fft, int owner, int kind, std::uint32_t version) {
    return Written(version, [&](SectionFileContext& f, SettingsKeyTable& t) {
      AddFFTSettingsKeys(f, fft, owner, kind, t);
    });
  };
  // For an AC analysis "FMIN" and "FMAX" are the default range, so neither is written. The number
  // of points is written, and its value stands in quotes.
  FFTSettings ac;
  ac.max = "FMAX";
  ac.min = "FMIN";
  ac.nPts = "8192";
  const Lines acLines = lines(ac, kDocKindAnalysisPlot, kAnalysisAC, FileVersion(10, 1));
  EXPECT_EQ(Find(acLines, "FFT_Min"), nullptr);
  EXPECT_EQ(Find(acLines, "FFT_Max"), nullptr);
  EXPECT_EQ(*Find(acLines, "FFT_NPts"), "\"8192\"");

  FFTSettings tran;
  tran.max = "TMAX";
  tran.min = "TSTART+1u";
  const Lines old = lines(tran, kDocKindAnalysisPlot, kAnalysisTransient, FileVersion(9, 0));
  EXPECT_EQ(Find(old, "FFT_Max"), nullptr);
  // A 9.0 target gets TSTART renamed to TMIN inside the expression and no quotes. The 10.1 target
  // below keeps TSTART and adds quotes. "TMAX" is the default here and is dropped.
  EXPECT_EQ(*Find(old, "FFT_Min"), "TMIN+1u");
  EXPECT_EQ(*Find(lines(tran, kDocKindAnalysisPlot, 0, FileVersion(10, 1)), "FFT_Min"), "\"TSTART+1u\"");
  tran.min = "TSTART";
  // TSTART alone is the default minimum and is left out; only the added "+1u" made it worth a line
  // above.
  EXPECT_EQ(Find(lines(tran, kDocKindAnalysisPlot, 0, FileVersion(11, 1)), "FFT_Min"), nullptr);

  FFTSettings window;
  window.max = "1e6";
  window.baseLine = "-100";
  window.method = kFourierMethodFourier;
  window.plotNegativeFrequencies = 1;
  window.autoScaleHarmonics = "10";
  // The method is set, so the missing key comes from the target version and not from a default.
  EXPECT_EQ(Find(lines(window, kDocKindFFT, 0, FileVersion(10, 1)), "Fourier_Method"), nullptr);
  FFTSettings back;
  Read(FileVersion(11, 1), lines(window, kDocKindFFT, 0, FileVersion(11, 1)),
       [&](SectionFileContext& f, SettingsKeyTable& t) { AddFFTSettingsKeys(f, back, kDocKindFFT, 0, t); });
  EXPECT_EQ(back, window);
}

TEST(SettingsKeys, RunOptionAndNumOutGatesHoldBothWays) {
  // Every option is on, so the line counts below show which keys the version, the kind and the
  // flag let through: none for 8.1, three for 9.0 and four for 11.1.
  RunOptions options{1, 1, 1, 1, 1};
  auto tran = [&](SectionFileContext& f, SettingsKeyTable& t) { AddRunOptionKeys(f, options, 0, false, t); };
  EXPECT_TRUE(Written(FileVersion(8, 1), tran).empty());
  EXPECT_EQ(Written(FileVersion(9, 0), tran).size(), 3u);
  EXPECT_EQ(Written(FileVersion(11, 1), tran).size(), 4u);
  auto clip = [&](SectionFileContext& f, SettingsKeyTable& t) { AddRunOptionKeys(f, options, 0, true, t); };
  EXPECT_NE(Find(Written(FileVersion(11, 1), clip), "DoPSS"), nullptr);
  auto dc = [&](SectionFileContext& f, SettingsKeyTable& t) { AddRunOptionKeys(f, options, 2, true, t); };
  // Kind 2 leaves just one line, even with the flag true and all options set.
  EXPECT_EQ(Written(FileVersion(11, 1), dc).size(), 1u);  // AutoScaleRanges
  // A 9.0 file's "FixedTimeStep" is not taken.
  RunOptions read;
  // Two lines go in and one is taken, which shows that the version gate also works when reading.
  // The two members checked next tell which one it was.
  EXPECT_EQ(Read(FileVersion(9, 0), {{"FixedTimeStep", "True"}, {"OperPoint", "True"}},
                 [&](SectionFileContext& f, SettingsKeyTable& t) { AddRunOptionKeys(f, read, 0, false, t); }),
            1);
  EXPECT_EQ(read.fixedTimeStep, 0);
  EXPECT_EQ(read.operPoint, 1);

  NumOutSettings numOut;
  numOut.writeLimits = 1;
  numOut.headerLeft = "left";
  numOut.delimiter = 9;
  // Both key groups go into one table, so switches and header texts are written and read back in a
  // single pass.
  auto all = [&](NumOutSettings& n) {
    return [&n](SectionFileContext& f, SettingsKeyTable& t) {
      AddNumOutSwitchKeys(f, n, t);
      AddNumOutHeaderKeys(f, n, t);
    };
  };
  // writeLimits is set to 1 above, so it is the 9.0 target that keeps the key out.
  EXPECT_EQ(Find(Written(FileVersion(9, 0), all(numOut)), "Num Out Write Limits"), nullptr);
  NumOutSettings back;
  Read(FileVersion(11, 1), Written(FileVersion(11, 1), all(numOut)), all(back));
  EXPECT_EQ(back, numOut);
}

TEST(SettingsKeys, NumberFormatsRoundTripAndGate) {
  CurveNumberFormats formats;
  SetFormatSpec(&formats.value[0], "4");
  SetFormatSpec(&formats.value[1], "6E");
  SetFormatSpec(&formats.scale[1], "3");
  SetFormatSpec(&formats.numOut[0], "8G");
  formats.scaleFactor[0] = "1k";
  formats.scaleUnits[1] = "V";
  auto build = [](CurveNumberFormats& n) {
    return [&n](SectionFileContext& f, SettingsKeyTable& t) { AddNumberFormatKeys(f, n, t); };
  };
  // X stands for index 0 and Y for index 1. scaleFactor[0] and numOut[0] have values, so their
  // absence comes from the 7.0 target. Only scale[1] was given a format, so "SFmtY" is written and
  // "SFmtX" is not.
  const Lines old = Written(FileVersion(7, 0), build(formats));
  EXPECT_EQ(Find(old, "ScaleFactorX"), nullptr);
  EXPECT_EQ(Find(old, "SFmtX"), nullptr);
  EXPECT_NE(Find(old, "SFmtY"), nullptr);
  EXPECT_EQ(Find(old, "NOFmtX"), nullptr);
  CurveNumberFormats back;
  Read(FileVersion(11, 1), Written(FileVersion(11, 1), build(formats)), build(back));
  EXPECT_EQ(back, formats);
}

TEST(SettingsKeys, BothMarginTextLinesSurvive) {
  SectionFileContext f;
  PlotWindowSettings margin;
  FontDesc font;
  font.height = 14;
  std::string text;
  {
    SectionFileContext w;
    w.OpenStringSink(&text);
    w.mode = 1;
    // The switch and the font are written under the same key name. The name alone therefore cannot
    // tell them apart, and ReadMarginTextKey has to go by the value.
    w.WriteBool("Margin Text", true);
    w.WriteFont("Margin Text", font);
    w.Close();
  }
  std::istringstream in(text);
  std::string line;
  int taken = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto eq = line.find('=');
    // Each call gets both destinations and returns 1 when it took the line. A sum of 2 means that
    // neither line was refused or lost to the other.
    taken += ReadMarginTextKey(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), margin.marginText,
                               margin.marginTextFont);
  }
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(margin.marginText, 1);
  EXPECT_EQ(margin.marginTextFont.height, 14);
  // A different key gives 0, even with a value that would do for the switch.
  EXPECT_EQ(ReadMarginTextKey("Margin Line", "True", margin.marginText, margin.marginTextFont), 0);
}

}  // namespace
}  // namespace orvx
