#include "plots/distortion/distortion_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "core/files/text_file.h"
#include "core/services/services.h"
#include "core/services/test_doubles.h"
#include "core/tests/file_test_util.h"

namespace orvx {
namespace {

constexpr int kHarmonic = kAnalysisHmDistortion, kIntermod = kAnalysisImDistortion;

int Ticks(const DistortionOutputSettings& s, int length) {
  return static_cast<int>(std::count(s.shown.begin(), s.shown.begin() + length, 1));
}

TEST(plots_distortion_output, DefaultListsTicksAndTexts) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  EXPECT_EQ(s.automaticName, 1);
  // Harmonic: 21 levels, 56 ratios (THD ... with RMS forms of the harmonic
  // sum), 112 single harmonics H2 to H9.
  std::set<std::uint32_t> levels;
  for (int i = 0; i < 21; ++i) {
    EXPECT_NE(s.items[i].code & 0x1f, 0u) << i;
    levels.insert(s.items[i].code);
  }
  EXPECT_EQ(levels.size(), 21u);
  EXPECT_EQ(s.items[21].code & 0x1f, 0u);
  EXPECT_EQ(s.items[76].code, 0x200000u | 0x4100 | 0x200);
  EXPECT_EQ(s.items[77], (DistOutputItem{0x80200 | 0x2020, 2}));
  EXPECT_EQ(s.items[188], (DistOutputItem{0x80400 | 0x4100, 9}));
  EXPECT_EQ(Ticks(s, kDistOutputSlots), 14);  // one item per listed code
  for (int i = 0; i < kDistOutputSlots; ++i) {
    ASSERT_EQ(s.order[i], i);
    ASSERT_STREQ(s.format[i].text, "3");
    ASSERT_EQ(s.scaleFactor[i], "None");
    ASSERT_EQ(s.scaleUnits[i], "Auto");
  }

  s.fileName = "kept.IWNO";
  s.automaticName = 0;
  SetDefaultDistortionOutput(s, kIntermod);
  EXPECT_EQ(s.fileName, "kept.IWNO");
  EXPECT_EQ(s.automaticName, 0);
  EXPECT_EQ(s.items[20], (DistOutputItem{0x4012240, 0}));
  EXPECT_EQ(s.items[25], (DistOutputItem{0x8020, 0}));
  EXPECT_EQ(s.items[99], (DistOutputItem{0x8040, 18}));  // 75 curve items: 18 full curves and three
  // 14 level ticks and the 0x8040 and 0x8080 items of 19 curves.
  EXPECT_EQ(Ticks(s, kIntermodOutputMax), 14 + 2 * 19);
  EXPECT_EQ(s.order[99], 99);
  EXPECT_EQ(s.order[100], -1);
  EXPECT_EQ(s.scaleFactor[99], "None");
  EXPECT_EQ(s.scaleFactor[100], "");
  EXPECT_EQ(Ticks(s, kDistOutputSlots), Ticks(s, kIntermodOutputMax));
}

// An intermodulation plot of three curves loses its middle one: the items
// that follow it go, those of later curves follow them one lower, and the
// order keeps the other items where they were. A curve added again gets
// its four items back.
TEST(plots_distortion_output, IntermodItemsFollowDeletedAndAddedCurves) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  SetDefaultDistortionOutput(s, kAnalysisImDistortion);
  const int length = DistortionOutputLength(kAnalysisImDistortion, 3);
  NormalizeDistortionOutputOrder(s, kAnalysisImDistortion, 3);
  // The order reversed, and a tick, format and scaling that mark curve 2's
  // first item.
  std::reverse(s.order.begin(), s.order.begin() + length);
  const auto slotOf = [&](std::uint32_t code, int curve) {
    for (int i = 0; i < kDistOutputSlots; ++i)
      if (s.items[i].code == code && s.items[i].argument == curve) return i;
    return -1;
  };
  const int marked = slotOf(0x8020, 2);
  ASSERT_GE(marked, 0);
  s.shown[marked] = 1;
  s.scaleFactor[marked] = "m";
  const int fixedItems = slotOf(0x8020, 0);  // the items before the curves'
  ASSERT_GT(fixedItems, 0);
  std::vector<DistOutputItem> orderedBefore;
  for (int i = 0; i < length; ++i) {
    const DistOutputItem item = s.items[s.order[i]];
    if ((item.code & kDistFollowsCurve) && item.argument == 1) continue;
    orderedBefore.push_back({item.code, (item.code & kDistFollowsCurve) && item.argument == 2 ? 1 : item.argument});
  }

  DropIntermodOutputCurve(s, 1, 3);
  const int moved = slotOf(0x8020, 1);
  ASSERT_GE(moved, 0);
  EXPECT_EQ(s.scaleFactor[moved], "m");
  EXPECT_EQ(s.shown[moved], 1);
  const int shorter = DistortionOutputLength(kAnalysisImDistortion, 2);
  ASSERT_EQ(shorter, length - 4);
  std::vector<DistOutputItem> orderedAfter;
  for (int i = 0; i < shorter; ++i) orderedAfter.push_back(s.items[s.order[i]]);
  EXPECT_EQ(orderedAfter, orderedBefore);
  std::set<int> inOrder(s.order.begin(), s.order.begin() + shorter);
  EXPECT_EQ(static_cast<int>(inOrder.size()), shorter);

  SetIntermodOutputCurves(s, 3);
  for (const std::uint32_t code : {0x8020u, 0x8080u, 0x8040u, 0x8100u}) EXPECT_GE(slotOf(code, 2), 0) << code;
  std::set<int> grown(s.order.begin(), s.order.begin() + length);
  EXPECT_EQ(static_cast<int>(grown.size()), length);
  EXPECT_EQ(*grown.rbegin(), length - 1);
  // A delete of a curve the plot does not have changes nothing.
  const DistortionOutputSettings copy = s;
  DropIntermodOutputCurve(s, 5, 3);
  EXPECT_EQ(s.items, copy.items);
  EXPECT_EQ(s.order, copy.order);
}

TEST(plots_distortion_output, OrderIsMadeAPermutation) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  s.order[1] = 0;    // a repeat: item 1 is missing
  s.order[3] = 500;  // out of range: item 3 is missing
  NormalizeDistortionOutputOrder(s, kHarmonic, 0);
  EXPECT_EQ(s.order[0], 0);
  EXPECT_EQ(s.order[1], 2);
  EXPECT_EQ(s.order[2], 4);
  EXPECT_EQ(s.order[186], 188);
  EXPECT_EQ(s.order[187], 1);
  EXPECT_EQ(s.order[188], 3);
  // Intermodulation with two curves uses 33 positions.
  SetDefaultDistortionOutput(s, kIntermod);
  s.order[0] = 40;
  NormalizeDistortionOutputOrder(s, kIntermod, 2);
  EXPECT_EQ(s.order[0], 1);
  EXPECT_EQ(s.order[32], 0);
  EXPECT_EQ(DistortionOutputLength(kIntermod, 2), 33);
  EXPECT_EQ(DistortionOutputLength(kIntermod, 40), 100);
}

TEST(plots_distortion_output, ValidCountOfAnIntermodulationList) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  SetDefaultDistortionOutput(s, kIntermod);
  const std::vector<std::uint32_t> power = {0x24314240, 0x24324240, 0x24344240};
  EXPECT_EQ(CountDistortionOutputItems(s, kHarmonic, power, true), 189);
  EXPECT_EQ(CountDistortionOutputItems(s, kIntermod, power, true), 37);
  // An item that follows curve 5 of three ends the list there.
  s.items[30].argument = 5;
  EXPECT_EQ(CountDistortionOutputItems(s, kIntermod, power, true), 30);
  EXPECT_EQ(CountDistortionOutputItems(s, kIntermod, power, false), 37);
  // A dBm item following a voltage curve does not count on its own.
  const std::vector<std::uint32_t> voltage = {0x24312240};
  EXPECT_EQ(CountDistortionOutputItems(s, kIntermod, voltage, true), 29);
  s.items[28] = {0x8080, 0};
  EXPECT_EQ(CountDistortionOutputItems(s, kIntermod, voltage, true), 28);
  // The effective code takes the curve's code with the item's own unit and form bits.
  int n = -1;
  EXPECT_EQ(EffectiveItemCode(kIntermod, {0x8080, 7}, power, &n), (0x24344240u & ~0x1e0u) | 0x80);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(EffectiveItemCode(kHarmonic, {0x80220, 4}, power, &n), 0x80220u);
  EXPECT_EQ(n, 4);
}

TEST(plots_distortion_output, NamesTitleLinesAndPaths) {
  EXPECT_EQ(MakeIntermodItemName("FOUT", 250, 0x1), "F2OUT");
  EXPECT_EQ(MakeIntermodItemName("FOUT", 4, 0x1), "F2O");
  EXPECT_EQ(MakeIntermodItemName("VOUT", 250, 0x4), "VOUT");
  const std::vector<std::string> words = {"THDV", "H1V", "VIN"};
  EXPECT_TRUE(IsTitleLine("  thdv  VIN", words));
  EXPECT_FALSE(IsTitleLine(" THDV 1.2", words));
  EXPECT_FALSE(IsTitleLine("   ", words));

  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  MakeDistortionOutputName(s, kHarmonic, "");
  EXPECT_EQ(s.fileName, "");
  MakeDistortionOutputName(s, kHarmonic, "/home/user/c/amp.cir");
  EXPECT_EQ(s.fileName, "amp.HWNO");
  MakeDistortionOutputName(s, kIntermod, "/home/user/c/amp.cir");
  EXPECT_EQ(s.fileName, "amp.IWNO");
  s.automaticName = 0;
  s.fileName = "mine.txt";
  MakeDistortionOutputName(s, kIntermod, "/home/user/c/amp.cir");
  EXPECT_EQ(s.fileName, "mine.txt");
  EXPECT_EQ(GetDistortionOutputPath(s, kIntermod, "/home/user/c/amp.cir", false), "/home/user/c/mine.txt");
  // A stored name with a folder: used by the Write command, reduced to its
  // name for automatic writes, and kept as stored.
  s.fileName = "/elsewhere/out.txt";
  EXPECT_EQ(GetDistortionOutputPath(s, kIntermod, "/home/user/c/amp.cir", false), "/elsewhere/out.txt");
  EXPECT_EQ(GetDistortionOutputPath(s, kIntermod, "/home/user/c/amp.cir", true), "/home/user/c/out.txt");
  EXPECT_EQ(s.fileName, "/elsewhere/out.txt");
}

// A synthetic run: value = code-dependent base times the run's number.
double SyntheticValue(int run, std::uint32_t code, int harmonic) {
  return ((code & 0xfff) * 1e-3 + harmonic) * (run + 1) * ((code & 0x40) ? -1 : 1);
}

DistOutputSource HarmonicSource() {
  DistOutputSource src;
  src.analysisKind = kHarmonic;
  src.titleHeaderText = "TITLE\n";
  src.limitsText = "Cycles=5\n";
  src.cases = {{{0, 1}, " F0=1k", 50, 0, 1e-6}, {{2, 3, 4}, " F0=2k", 50, 0, 2e-6}};
  src.evaluate = [](int run, std::uint32_t code, int harmonic, double* value) {
    *value = SyntheticValue(run, code, harmonic);
    return run != 3;  // one value not available: written as 0
  };
  return src;
}

std::string WriteToString(DistortionOutputSettings& s, const DistOutputSource& src) {
  std::string text;
  CTextFile out;
  out.Init();
  EXPECT_EQ(out.OpenStringSink(&text), 0);
  EXPECT_EQ(WriteDistortionTables(s, src, out), 0);
  out.Close();
  return text;
}

// The expected tables below are the writer's text with LF line ends; run
// the tests with DIST_OUTPUT_PRINT=1 to print what is written.
std::string Lf(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(plots_distortion_output, HarmonicTables) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  std::fill(s.shown.begin(), s.shown.end(), 0);
  s.shown[1] = 1;     // VIN in dB
  s.shown[21] = 1;    // THD in %
  s.shown[77] = 1;    // H2 in %
  std::swap(s.order[1], s.order[21]);
  s.scaleFactor[77] = "m";
  const std::string text = WriteToString(s, HarmonicSource());
  if (std::getenv("DIST_OUTPUT_PRINT")) std::printf("%s", Lf(text).c_str());
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_EQ(Lf(text), R"(TITLE
Limits
======
Cycles=5
* F0=1k RLoad=50 Vnoise(RMS)=1e-06 Vnoise=1.41421e-06
       THDV        VIN        H2V
        (%)                  (m%)
   544.000m  -578.000m   2544.000
      1.088     -1.156   5088.000

* F0=2k RLoad=50 Vnoise(RMS)=2e-06 Vnoise=2.82843e-06
       THDV        VIN        H2V
        (%)                  (m%)
      1.632     -1.734   7632.000
      0.000      0.000      0.000
      2.720     -2.890  12720.000


)");
}

TEST(plots_distortion_output, IntermodulationTables) {
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  SetDefaultDistortionOutput(s, kIntermod);
  std::fill(s.shown.begin(), s.shown.end(), 0);
  s.shown[0] = 1;   // VIN
  s.shown[20] = 1;  // a ratio: gives a note
  s.shown[27] = 1;  // follows curve 0
  s.shown[31] = 1;  // follows curve 1
  DistOutputSource src;
  src.analysisKind = kIntermod;
  src.curveCodes = {0x24314240, 0x24344240};  // H1 and IM3 power sweeps
  src.f1 = 1e6;
  src.hasLoFrequency = true;
  src.separator = ',';
  src.cases = {{{0, 1}, " VIN = 1", 50, 2e6, 1e-6}, {{2}, " VIN = 2", 75, 2e6, 0}};
  src.evaluate = [](int run, std::uint32_t code, int harmonic, double* value) {
    *value = SyntheticValue(run, code, harmonic);
    return true;
  };
  s.titleHeader = 0;
  s.limits = 0;
  std::string text = WriteToString(s, src);
  if (std::getenv("DIST_OUTPUT_PRINT")) std::printf("%s", Lf(text).c_str());
  EXPECT_EQ(Lf(text), R"(Note: H1V(dB)=Magnitude of First Harmonic (F2)
      H1P(dB)=Magnitude of First Harmonic (F2)
      IM3P(dB)=(2F2-F1-FL) / 1

* F1=1e+06 VIN=1 FL=2e+06 RLoad=50 Vnoise(RMS)=1e-06 Vnoise=1.41421e-06
* Can't calculate P1dB. Never found 1dB point drop.
* 3rd order intercept (dB) : IIP3: Slope (0.972973) too inaccurate to calculate OIP3.
         VIN,       H1V,       H1P,      IM3P
            ,      (dB),      (dB),      (dB)
   -578.000m, -576.000m, -576.000m, -576.000m
      -1.156,    -1.152,    -1.152,    -1.152

* F1=1e+06 VIN=2 FL=2e+06 RLoad=75 Vnoise(RMS)=0 Vnoise=0
* Can't calculate P1dB. Never found 1dB point drop.
         VIN,       H1V,       H1P,      IM3P
            ,      (dB),      (dB),      (dB)
      -1.734,    -1.728,    -1.728,    -1.728


)");
  // A stepped load leaves the load out of the case header.
  src.loadStepped = true;
  text = Lf(WriteToString(s, src));
  EXPECT_EQ(text.find("RLoad"), std::string::npos);
  EXPECT_NE(text.find("* F1=1e+06 VIN=1 FL=2e+06 Vnoise(RMS)=1e-06"), std::string::npos) << text;
}

TEST(plots_distortion_output, BusyAndUnwritableOutputs) {
  testing::ScratchFolder folder;
  doubles::RecordingReportHost host;
  Services::SetReportHost(&host);
  DistortionOutputSettings s;
  InitDistortionOutputSettings(s);
  const std::string path = folder.Path("amp.HWNO");
  EXPECT_EQ(WriteDistortionOutputFile(s, HarmonicSource(), path, true), kDistOutputBusy);
  EXPECT_FALSE(std::filesystem::exists(path));
  const std::string bad = folder.Path("missing/amp.HWNO");
  EXPECT_NE(WriteDistortionOutputFile(s, HarmonicSource(), bad, false), 0);
  std::string reported;
  for (const auto& e : host.errorWindow) reported += e.text;
  for (const auto& b : host.batch) reported += b;
  for (const auto& d : host.dialogs) reported += d.formattedText + d.text;
  for (const auto& b : host.systemBoxes) reported += b;
  EXPECT_NE(reported.find(bad), std::string::npos) << reported;
  EXPECT_EQ(WriteDistortionOutputFile(s, HarmonicSource(), path, false), 0);
  EXPECT_NE(testing::ReadBytes(path).find("Limits"), std::string::npos);
  Services::SetReportHost(nullptr);
}

}  // namespace
}  // namespace orvx
