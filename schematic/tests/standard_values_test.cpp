/*
 * Exercises fitting part values to standard values, from the text of a values file through the
 * combination table to the matched value, its formula, the part list and the report. A combination
 * fit needs BuildTable to have run, which the Fitter helper does, while Nearest works from the
 * value list alone. Several tests touch process-wide state: the report host, the key source, the
 * memory provider, the snap loader and the shared fitters with their settings. They put it back
 * themselves, or leftovers would reach later tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/file_test_util.h"
#include "core/numbers/engineering_numbers.h"
#include "core/profile/profile_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/utilities/memory_status.h"
#include "engine/context/thread.h"
#include "engine/devices/standard_value_snap.h"
#include "schematic/standard_values/combination_settings.h"
#include "schematic/standard_values/fit_run.h"
#include "schematic/standard_values/standard_value_fitter.h"

namespace orvx {
namespace {
using doubles::RecordingReportHost;
using doubles::ScriptedKeys;

// The values a file text gives, to 12 digits (products such as 2.2 x 10
// carry the last bit of their factors).
std::vector<double> ValuesOf(const std::string& text) {
  StandardValueFitter f(kFitKindResistor);
  f.ReadValuesText(text);
  for (double& v : f.standardValues) v = std::stod(FormatNumber(v, 12, 'G', 0));
  return f.standardValues;
}

// A fitter over the given values with its table built.
StandardValueFitter Fitter(int kind, std::vector<double> values, int elements) {
  // The count is read from the member, since the parameter has no guaranteed contents after
  // std::move. BuildTable comes last because the table depends on the values and on maxElements.
  StandardValueFitter f(kind);
  f.standardValues = std::move(values);
  f.valueCount = static_cast<int>(f.standardValues.size());
  f.maxElements = elements;
  EXPECT_EQ(f.BuildTable(), 0);
  return f;
}

// Registers a recording host for the length of a test. The destructor body runs before the host
// member is destroyed, so the registered pointer is cleared in time, also when a failed ASSERT
// returns early.
struct ReportHostGuard {
  RecordingReportHost host;
  ReportHostGuard() {
    host.mainWindow = true;
    Services::SetReportHost(&host);
  }
  ~ReportHostGuard() { Services::SetReportHost(nullptr); }
};

TEST(StandardValueFile, SectionsBuildValuesInFileOrder) {
  // The 3.3 stands before any section and yields nothing. Each digit runs through all the
  // multipliers before the next digit starts, so 2.2 gives 2.2, 22 and 220 in a row.
  const std::string base = "; header comment\n3.3\nDIGITS\n 1 ; first\n2.2\n4.7\nmultipliers\n1\n10\n100\n";
  EXPECT_EQ(ValuesOf(base), (std::vector<double>{1, 10, 100, 2.2, 22, 220, 4.7, 47, 470}));
  // Remove is exact; Add is appended even when it is also removed.
  EXPECT_EQ(ValuesOf(base + "Remove\n470\n2.3\nAdd\n1k\n470\n"),
            (std::vector<double>{1, 10, 100, 2.2, 22, 220, 4.7, 47, 1000, 470}));
  // Without multipliers the digits stand as they are.
  EXPECT_EQ(ValuesOf("Digits\n1\n1.5\n"), (std::vector<double>{1, 1.5}));
  StandardValueFitter f;
  f.ReadValuesText("Digits\n1\n");
  EXPECT_EQ(f.tolerance, "1%");
  f.ReadValuesText("Tolerance\n5%\n2% ; the last wins\nDigits\n1\n");
  EXPECT_EQ(f.tolerance, "2%");
}

TEST(StandardValueFile, LoadFindsReadsAndReports) {
  ReportHostGuard guard;
  StandardValueFitter f;
  f.file = "";
  EXPECT_EQ(f.Load(false), kFitLoadFailed);
  EXPECT_TRUE(guard.host.dialogs.empty());  // an empty name is silent

  const auto folder = testing::MakePrivateFolder("orvx_stdval");
  const auto path = folder / "orvx_stdval_test.res";
  std::ofstream(path) << "Tolerance\r\n5%\r\nDigits\r\n1\r\n2.2\r\nMultipliers\r\n1k\r\n";
  f.file = path.string();
  ASSERT_EQ(f.Load(true), 0);
  EXPECT_EQ(f.standardValues, (std::vector<double>{1000, 2200}));
  EXPECT_EQ(f.tolerance, "5%");
  // Two single values plus the unordered pairs (0,0), (0,1) and (1,1), so a new fitter allows two
  // elements per entry.
  EXPECT_EQ(f.entryCount, 2 + 3);
  std::filesystem::remove(path);

  f.file = path.string();
  EXPECT_EQ(f.Load(false), kFitLoadFailed);
  ASSERT_EQ(guard.host.dialogs.size(), 1u);
  std::filesystem::remove_all(folder);
  EXPECT_NE(guard.host.dialogs[0].text.find("orvx_stdval_test.res"), std::string::npos)
      << guard.host.dialogs[0].text;
}

// The loader generation asks for a part's own file: the kind's fitter with
// that file and no table; the nearest value; a missing file fails (reported).
TEST(StandardValueFile, SnappingLoaderUsesThePartsOwnFile) {
  ReportHostGuard guard;
  InstallStandardValueSnapping();
  const auto folder = testing::MakePrivateFolder("orvx_stdval_snap");
  const auto path = folder / "own.cap";
  std::ofstream(path) << "Digits\n1\n2.2\n4.7\nMultipliers\n1n\n10n\n";
  CThread context;
  std::shared_ptr<const StandardValueSnap> snap;
  ASSERT_EQ(LoadStandardValueSnap(context, kFitKindCapacitor, path.string(), &snap), 0);
  ASSERT_NE(snap, nullptr);
  // The file gives 1n, 10n, 2.2n, 22n, 4.7n and 47n. 3n lies 0.8n from 2.2n but 1.7n from 4.7n;
  // 40n lies 7n from 47n but 18n from 22n. A negative value comes back unchanged.
  EXPECT_DOUBLE_EQ(snap->Nearest(3e-9), 2.2e-9);
  EXPECT_DOUBLE_EQ(snap->Nearest(40e-9), 47e-9);
  EXPECT_EQ(snap->Nearest(-1), -1);
  // snap still holds the earlier result here, so the null check that follows proves that a failed
  // load clears the caller's pointer.
  EXPECT_EQ(LoadStandardValueSnap(context, kFitKindCapacitor, (folder / "none.cap").string(), &snap),
            kFitLoadFailed);
  EXPECT_EQ(snap, nullptr);
  EXPECT_EQ(guard.host.dialogs.size(), 1u);
  SetStandardValueSnapLoader(nullptr);
  std::filesystem::remove_all(folder);
}

TEST(CombinationTable, SizeLevelsAndOverflow) {
  // Level one holds the n values and level two adds the pairs, n(n+1)/2, which is 300 for 24
  // values. Level three joins each value with each pair, 24 x 300 more. Sizes are cumulative, and
  // -1 reports a count that does not fit.
  EXPECT_EQ(CombinationTableSize(24, 1), 24);
  EXPECT_EQ(CombinationTableSize(24, 2), 324);
  EXPECT_EQ(CombinationTableSize(24, 3), 324 + 24 * 300);
  EXPECT_EQ(CombinationTableSize(1000, 5), -1);  // far beyond a 32-bit index
  // 3 singles, 6 pairs and 18 triples make 27 entries. Indexes 0 to 2 are the singles, so index 3
  // is the first pair, 1 | 1 = 0.5. The target limits are a tenth of the smallest entry and ten
  // times the largest, 4.
  StandardValueFitter f = Fitter(kFitKindResistor, {1, 2, 4}, 3);
  ASSERT_EQ(f.entryCount, CombinationTableSize(3, 3));
  EXPECT_EQ(f.table[3].first, 0);  // level two starts with (0, 0)
  EXPECT_DOUBLE_EQ(f.table[3].value, 0.5);
  EXPECT_EQ(f.EntryParts(f.entryCount - 1), 3);
  EXPECT_DOUBLE_EQ(f.lowestTarget, 0.1 / 3);  // the smallest entry is 1 | 1 | 1
  EXPECT_DOUBLE_EQ(f.highestTarget, 40);
}

TEST(CombinationTable, LargeTablesAskAndEscStops) {
  ReportHostGuard guard;
  std::vector<double> many(200);
  for (int i = 0; i < 200; ++i) many[i] = 1 + i;
  StandardValueFitter f;
  f.standardValues = many;
  f.maxElements = 3;  // 200 + 20100 + 4020000 entries
  guard.host.dialogAnswer = 2;
  EXPECT_EQ(f.BuildTable(), kFitLoadFailed);
  ASSERT_EQ(guard.host.dialogs.size(), 1u);
  EXPECT_NE(guard.host.dialogs[0].text.find("may take excessively long"), std::string::npos);
  EXPECT_EQ(guard.host.dialogs[0].style & 15, 7u);

  f.maxElements = 5;  // overflows: whatever the answer, no table
  guard.host.dialogAnswer = 1;
  EXPECT_EQ(f.BuildTable(), kFitLoadFailed);
  EXPECT_EQ(guard.host.dialogs.back().style & 15, 8u);

  // A machine without the memory for the table refuses it before allocating.
  SetMemoryStatusProvider([](MemoryStatus* record) {
    *record = MemoryStatus();
    // Physical memory and page file are limited to 65536 bytes while the address space stays
    // large. With two elements the table needs 200 + 20100 = 20300 entries, each holding at least
    // a value and an index, which is far more.
    record->length = 64;
    record->totalPhys = record->availPhys = record->totalPageFile = record->availPageFile = 1 << 16;
    record->totalVirtual = record->availVirtual = 1ull << 40;
    return 1;
  });
  f.maxElements = 2;
  EXPECT_EQ(f.BuildTable(), 15002);
  // The same table size is built again below. With this provider still in place the memory check
  // would refuse it before the key could be noticed.
  SetMemoryStatusProvider(nullptr);

  ScriptedKeys keys;
  keys.keys = {27};
  Services::SetKeys(&keys);
  f.maxElements = 2;
  EXPECT_EQ(f.BuildTable(), kFitStoppedByUser);
  Services::SetKeys(nullptr);
  EXPECT_TRUE(f.table.empty());
}

TEST(Fitting, NearestLeavesOddValuesAlone) {
  StandardValueFitter f;
  f.standardValues = {1, 2.2, 4.7};
  // Zero, negative, tiny and huge values pass through with found 0. Otherwise the smaller
  // difference decides: 3.5 is 1.3 from 2.2 and 1.2 from 4.7. The part count is 1 either way.
  struct Case {
    double value, expected;
    int found;
  } cases[] = {{0, 0, 0}, {-3, -3, 0}, {1e-51, 1e-51, 0}, {1e50, 1e50, 0}, {3.0, 2.2, 1}, {3.5, 4.7, 1},
               {1.6, 1, 1} /* equal distance: the first */};
  for (const Case& c : cases) {
    double result = 0;
    int parts = 0;
    EXPECT_EQ(f.Nearest(result, c.value, parts), c.found) << c.value;
    EXPECT_DOUBLE_EQ(result, c.expected) << c.value;
    EXPECT_EQ(parts, 1);
  }
  std::string text;
  double result = 0;
  int parts = 0;
  EXPECT_EQ(f.FitValue(result, -1, text, false, parts), 0);
  EXPECT_EQ(text, kNoReasonableMatch);
  EXPECT_EQ(f.FitValue(result, 2.0, text, false, parts), 1);
  EXPECT_EQ(text, "2.2");
  ASSERT_EQ(f.partList.Entries().size(), 1u);
}

TEST(Fitting, CombinationTexts) {
  // The kind decides how a table entry combines parts: two 1K resistors in parallel give 500, two
  // 1n capacitors in series 0.5n. A fit can join two entries the other way, 1K + 500 = 1.5K, or
  // repeat one, 3 x 1K = 3K, which beats 1K + 2.2K = 3.2K.
  struct Case {
    int kind;
    std::vector<double> values;
    int elements;
    double target;
    const char* text;
    int parts;
  } cases[] = {
      {kFitKindResistor, {1000}, 2, 1500, "1.5K = 1K+(1K | 1K)", 3},
      {kFitKindResistor, {1000, 2200}, 1, 3000, "3K = (3 X 1K)", 3},
      {kFitKindResistor, {1000, 2200}, 2, 2200, "2.2K = 2.2K", 1},
      {kFitKindCapacitor, {1e-9}, 2, 1.5e-9, "1.5n = 1n | (1n+1n)", 3},
      {kFitKindCapacitor, {1, 2.2}, 1, 3, "3 = (3 |X| 1)", 3},
      {kFitKindResistor, {1000}, 2, 50, kNoReasonableMatch, 0},      // below 0.1 x 500
      {kFitKindResistor, {1000}, 2, 10001, kNoReasonableMatch, 0},  // above 10 x 1K
  };
  for (const Case& c : cases) {
    StandardValueFitter f = Fitter(c.kind, c.values, c.elements);
    double result = 0;
    int parts = 0;
    std::string text;
    f.FitCombination(result, c.target, text, parts);
    EXPECT_EQ(text, c.text) << c.target;
    EXPECT_EQ(parts, c.parts) << c.target;
  }
  StandardValueFitter f = Fitter(kFitKindResistor, {1000, 2200}, 1);
  double result = 0;
  int parts = 0;
  std::string text;
  ASSERT_EQ(f.FitCombination(result, 3000, text, parts), 1);
  ASSERT_EQ(f.partList.Entries().size(), 1u);
  EXPECT_EQ(f.partList.Entries()[0].text, "1K");
  EXPECT_EQ(f.partList.Entries()[0].count, 3);
}

TEST(Fitting, ReportTextsAndCommandHeader) {
  // The pair 1.2K | 1.2K gives 600, and 600 + 1000 meets 1600 exactly with three parts. No file
  // was loaded, so fullPath is assigned for the report to name. The original text 1.6k is echoed
  // as typed, while the result is formatted as 1.6K.
  StandardValueFitter f = Fitter(kFitKindResistor, {1000, 1200}, 2);
  f.fullPath = "std.res";
  FitRun run(nullptr, true, true);
  double result = 0;
  std::string combination, report;
  ASSERT_EQ(f.FitAndReport(result, "1.6k", 1600, combination, run, report), 1);
  EXPECT_EQ(report,
            "File = std.res\r\nOriginal Value = 1.6k\r\nCombinations Value = 1.6K\r\nPercent Error = 0\r\n"
            "Number of parts needed = 3\r\n1.6K = (1.2K | 1.2K)+1K");
  EXPECT_EQ(combination, "1.6K = (1.2K | 1.2K)+1K (e=0% n=3)");
  run.partList.Merge(f.partList);
  run.matchedParts = 1;
  std::string counts;
  run.PartCountText(counts, kFitKindResistor);
  EXPECT_EQ(counts, "Resistor part count:\r\n1.2K  2\r\n1K    1\r\nTotal 3\r\n\r\n");
  EXPECT_EQ(run.totalParts, 3);

  // Single-part method with a miss: reported, nothing appended to the text.
  FitRun single(nullptr, false, true);
  std::string text2, report2;
  EXPECT_EQ(f.FitAndReport(result, "0", 0, text2, single, report2), 0);
  EXPECT_EQ(report2, "File = std.res\r\nOriginal Value = 0\r\nCouldn't find a reasonable match");
  single.largestError = -12.5;
  single.unmatchedValues = 1;
  // The header is a box 46 characters wide, 48 with CR LF. Its text lines have 4 characters of
  // border on either side and are padded to 38, so 4 + 38 + 4 = 46. The error of -12.5 appears
  // without its fraction.
  const std::string header = single.HeaderText();
  EXPECT_EQ(header.substr(0, 48), std::string(46, '*') + "\r\n");
  for (const std::string line : {"Method = Single", "Unmatched values = 1", "Matched parts = 0"})
    EXPECT_NE(header.find("*   " + line + std::string(38 - line.size(), ' ') + "   *\r\n"), std::string::npos) << line;
  EXPECT_NE(header.find("Largest matching error = -12%"), std::string::npos);
}

TEST(CombinationSettings, SectionRoundTripsAndClamps) {
  ResetCombinationsSettings();
  ResistorFitter().maxError = 0.25;
  CapacitorFitter().maxElements = 3;
  InductorFitter().file = "<Lib>my.ind";
  FitSettings().method = kFitMethodSingle;
  FitSettings().createReport = 0;
  SetFormatSpec(&FittedValueFormat(), "4E");
  std::string text;
  {
    CProfileFile out;
    ASSERT_EQ(out.OpenStringSink(&text), 0);
    // The same function writes or reads the section, depending on how the profile file was opened:
    // a string sink here, memory text further down.
    SettingsCombinationsSection(out);
    out.Close();
  }
  EXPECT_EQ(text.find("[Combinations]"), 0u);
  const char* order[] = {"Format=4E", "Create Report=False", "Fit To Standards Method=Single Part",
                         "RES Maximum Error=0.25", "RES Maximum Parallel Elements=2", "RES Maximum Parts Count=5",
                         "RES File=", "IND Maximum Error", "IND File=\"<Lib>my.ind\"", "CAP Maximum Error",
                         "CAP Maximum Series Elements=3", "CAP Maximum Parts Count", "CAP File="};
  std::size_t at = 0;
  // Each search starts where the previous key was found, so the loop checks the order of the keys
  // as well as their presence.
  for (const char* key : order) {
    const std::size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    at = found;
  }

  // Without this reset the checks below could pass on values still in memory. The section's
  // heading line is then cut off, and [Next] ends the section. RES Maximum Parts Count occurs
  // twice, 5 from the saved text and then 20; the later one wins and is clamped to 10.
  ResetCombinationsSettings();
  CProfileFile in;
  const std::string body = text.substr(text.find('\n') + 1);
  ASSERT_EQ(in.OpenMemoryText(body + "RES Maximum Parts Count=20\r\n[Next]\r\n"), 0);
  SettingsCombinationsSection(in);
  EXPECT_DOUBLE_EQ(ResistorFitter().maxError, 0.25);
  EXPECT_EQ(ResistorFitter().maxPartsCount, 10);  // clamped
  EXPECT_EQ(CapacitorFitter().maxElements, 3);
  EXPECT_EQ(InductorFitter().file, "<Lib>my.ind");
  EXPECT_EQ(FitSettings().method, kFitMethodSingle);
  EXPECT_EQ(FitSettings().createReport, 0);
  EXPECT_STREQ(FittedValueFormat().text, "4E");
  for (const char* name : {"combinations", "COMBINATIONS"}) EXPECT_EQ(FitMethodFromName(name), kFitMethodCombinations);
  for (const char* name : {"Single Part", "whatever", ""}) EXPECT_EQ(FitMethodFromName(name), kFitMethodSingle);
  ResetCombinationsSettings();
}

TEST(CombinationSettings, PageClampsOnOkAndRestoresOnCancel) {
  ResetCombinationsSettings();
  CombinationsPageState page;
  page.Open();
  // The reference is to the shared fitter, which the page works on directly. Ok brings the values
  // into range: 20 to 10, 0 to 1 and -1 to 0.
  StandardValueFitter& res = ResistorFitter();
  const std::string file = res.file;
  res.maxPartsCount = 20;
  res.maxElements = 0;
  res.maxError = -1;
  page.Ok();
  EXPECT_EQ(res.maxPartsCount, 10);
  EXPECT_EQ(res.maxElements, 1);
  EXPECT_EQ(res.maxError, 0);

  // Opening again takes the clamped values as the new state to return to. Cancel therefore gives
  // maxPartsCount 10, neither the edited 3 nor the earlier 20.
  page.Open();
  res.maxPartsCount = 3;
  page.SetBrowsedFile(kFitKindResistor, "/somewhere/else.res");
  SetFormatSpec(&FittedValueFormat(), "6");
  page.Cancel();
  EXPECT_EQ(res.maxPartsCount, 10);
  EXPECT_EQ(res.file, file);
  EXPECT_STREQ(FittedValueFormat().text, "3");
  EXPECT_EQ(CombinationsPageState::BrowseTitle(kFitKindCapacitor), "Open Capacitor");
  ResetCombinationsSettings();
}

}  // namespace
}  // namespace orvx
