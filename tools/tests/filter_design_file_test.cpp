/*
 * Checks how CFilterDesignFile turns a filter design into an INI-like text and reads it back. The
 * first two tests fill a TestFilter, save it in a scratch folder, search the written text and load
 * it into a fresh filter for comparison, one for the active sheet and one for the passive. The
 * last test runs a table of hand-written bodies through the reader, including out-of-range,
 * unknown and misplaced input. The file object holds the path that SaveDesignFile writes to, so a
 * path must be set or a load tried before the first save.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/tests/file_test_util.h"
#include "tools/filters/design_file.h"

namespace orvx {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// KHN cells are missing from this library: a code naming them uses no stage.
class TestFilter : public CFilter {
 public:
  std::string GetStageCellName(bool, int topology, int) const override {
    return topology == kKHN ? "*" : "CELL";
  }
};

TEST(FilterDesignFile, ActiveDesignRoundTrips) {
  ScratchFolder dir;
  TestFilter design;
  design.spec.response = kElliptic;
  design.spec.filterType = kBandPass;
  // Slot 1 is the first number of a saved Circuits list, so this stage gives the leading 2 of
  // "2,0," below, and slot 2 of the delay row gives the 6 in "0,6,0".
  design.spec.topology[kLowPass][kElliptic][1] = kTowThomas;
  design.spec.topology[kDelay][kBessel][2] = kDABP;
  design.spec.bandPass.stopWidth = 321.5;
  design.spec.bnOrder = 7;
  design.spec.delaySeconds = 0.25;
  design.spec.fitting[0].method = 1;
  design.spec.fitting[2].method = 2;
  std::strcpy(design.spec.opampModel, "LF411");
  // 52 is the highest index the reader accepts. The long fraction makes the exact comparison after
  // loading fail if the writer drops digits.
  design.F0[52] = 1234.5678901234567;
  design.Gain[0] = 0.1;
  design.options.macroName = "lp.mac";
  design.options.dataPoints = 777;
  design.options.plotPhase = 1;
  CFilterDesignFile file(true);
  // The file does not exist yet, so the load fails with the base code 15950 plus errno. It still
  // leaves the path in the object, which the save on the next line depends on.
  ASSERT_EQ(file.LoadDesignFileAt(design, dir.Path("Active.flt")), 15950 + ENOENT);
  ASSERT_EQ(file.SaveDesignFile(design), 0);
  const std::string text = ReadBytes(dir.Path("Active.flt"));
  // Position 0 means the header must open the file, and the text also pins the CRLF line ends.
  EXPECT_EQ(text.find("[Main]\r\nFileType=Active.flt\r\nVersion=2.00\r\nProgram=Orvane\r\n"), 0u);
  // The response word list is indexed by code: elliptic is stored as "Bessel".
  EXPECT_NE(text.find("\r\nResponse=Bessel\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nLow-Pass Bessel Circuits=2,0,"), std::string::npos);
  // The same word list names these keys, so the kBessel row is written under "Elliptic". The two
  // delay keys searched for next must be absent altogether.
  EXPECT_NE(text.find("\r\nDelay Elliptic Circuits=0,6,0"), std::string::npos);
  EXPECT_EQ(text.find("Delay Bessel Circuits"), std::string::npos);
  EXPECT_EQ(text.find("Delay Inverse Chebyshev Circuits"), std::string::npos);
  EXPECT_NE(text.find("\r\nSallen-Key=0\r\nMFB=1\r\n"), std::string::npos);
  // Entry 0 of fitting is the resistor and entry 2 the capacitor. Entry 1, the inductor, has no
  // line on the active sheet.
  EXPECT_NE(text.find("[Use Values]\r\nResistor=Combinations\r\nCapacitor=SinglePart\r\n\r\n"),
            std::string::npos);
  // Order here is the delay order, still at its default of 3; the 7 set above belongs to bnOrder.
  EXPECT_NE(text.find("[Delay Mode 2]\r\nGain=0\r\nOrder=3\r\nDelay=0.25\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Source Load Resistor"), std::string::npos);

  TestFilter back;
  CFilterDesignFile reader(true);
  ASSERT_EQ(reader.LoadDesignFileAt(back, dir.Path("Active.flt")), 0);
  // The stored word was "Bessel", yet the code comes back as elliptic because reading uses the
  // same list as writing.
  EXPECT_EQ(back.spec.response, kElliptic);
  EXPECT_EQ(back.spec.filterType, kBandPass);
  EXPECT_EQ(back.spec.topology[kLowPass][kElliptic][1], kTowThomas);
  EXPECT_EQ(back.spec.topology[kDelay][kBessel][2], kDABP);
  EXPECT_EQ(back.spec.bandPass.stopWidth, 321.5);
  EXPECT_EQ(back.spec.bnOrder, 7);
  EXPECT_EQ(back.spec.delaySeconds, 0.25);
  EXPECT_EQ(back.spec.fitting[0].method, 1);
  EXPECT_EQ(back.spec.fitting[2].method, 2);
  EXPECT_STREQ(back.spec.opampModel, "LF411");
  EXPECT_EQ(back.F0[52], design.F0[52]);
  EXPECT_EQ(back.Gain[0], 0.1);
  EXPECT_EQ(back.options.macroName, "lp.mac");
  EXPECT_EQ(back.options.dataPoints, 777);
  EXPECT_EQ(back.options.plotPhase, 1);
  EXPECT_STREQ(back.options.formatPoly.text, "5G");
  // Saved again, the file is the same byte for byte.
  ASSERT_EQ(reader.SaveDesignFile(back), 0);
  // The reader saves to the path it loaded from, overwriting the file, so the comparison needs the
  // text taken before that.
  EXPECT_EQ(ReadBytes(dir.Path("Active.flt")), text);
}

TEST(FilterDesignFile, PassiveDesignRoundTripsWithoutActiveKeys) {
  ScratchFolder dir;
  TestFilter design;
  design.spec.ladderForm = 1;
  design.spec.sourceLoadResistor = 600;
  design.spec.fitting[1].method = 1;
  CFilterDesignFile file(false);
  // Setting the path directly replaces the failed first load of the active test.
  file.path = dir.Path("Passive.flt");
  ASSERT_EQ(file.SaveDesignFile(design), 0);
  const std::string text = ReadBytes(file.path);
  EXPECT_NE(text.find("FileType=Passive.flt"), std::string::npos);
  EXPECT_NE(text.find("\r\nCircuit=Dual\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nInductor=Combinations\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSource Load Resistor=600\r\n"), std::string::npos);
  // These are plain case-sensitive substring searches. "Circuits" does not collide with the
  // "Circuit=Dual" line, which must be there.
  for (const char* absent :
       {"Opamp Model", "Same Circuit", "Gain Adjust", "Gain 0", "Delay mode", "[Delay Mode 2]", "Circuits"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  TestFilter back;
  ASSERT_EQ(file.LoadDesignFileAt(back, file.path), 0);
  EXPECT_EQ(back.spec.ladderForm, 1);
  EXPECT_EQ(back.spec.sourceLoadResistor, 600);
  EXPECT_EQ(back.spec.fitting[1].method, 1);
}

TEST(FilterDesignFile, ReaderQuirks) {
  struct Case {
    const char* name;
    bool active;
    // A null body is built in the loop below, which recognises the case by its name.
    const char* body;
    int result;
    std::function<void(const CFilter&)> check;
  };
  const std::string legend = "Sallen-Key=0\nMFB=1\nTow-Thomas=2\nFleischer-Tow=3\nKHN=4\n";
  const Case cases[] = {
      {"few points", true, "[Data]\nNumber of Data Points=50\n", 0,
       [](const CFilter& f) { EXPECT_EQ(f.options.dataPoints, 200); }},
      {"many points", true, "[Data]\nNumber of Data Points=20000\n", 0,
       [](const CFilter& f) { EXPECT_EQ(f.options.dataPoints, 10000); }},
      {"type in other case", true, "[Data]\nType=bandpass\nResponse=inverse chebyshev\n", 0,
       [](const CFilter& f) {
         EXPECT_EQ(f.spec.filterType, kBandPass);
         EXPECT_EQ(f.spec.response, kInverseChebyshev);
       }},
      {"unknown words", true, "[Data]\nType=BandPass2\nResponse=Gauss\n", 0,
       [](const CFilter& f) {
         EXPECT_EQ(f.spec.filterType, kLowPass);
         EXPECT_EQ(f.spec.response, kButterworth);
       }},
      {"circuits through the legend", true, nullptr, 0,
       [](const CFilter& f) {
         // The list is 1,1,9,4,2. The two 1s fill slots 1 and 2, then 9 and 4 are dropped without
         // taking a slot, so the 2 lands in slot 3 and slot 4 keeps 0.
         const int* t = f.spec.topology[kLowPass][kButterworth];
         EXPECT_EQ(t[1], kMultipleFeedback);
         EXPECT_EQ(t[2], kMultipleFeedback);
         EXPECT_EQ(t[3], kTowThomas);  // 9 has no legend entry, KHN (4) no cell
         EXPECT_EQ(t[4], 0);
       }},
      {"circuits before the legend", true, "[Data]\nLow-Pass Butterworth Circuits=1,1,2\nMFB=1\n", 0,
       [](const CFilter& f) { EXPECT_EQ(f.spec.topology[kLowPass][kButterworth][1], 0); }},
      {"legend of other numbers", true, "[Data]\nMFB=7\nDABP=1\nHigh-Pass Chebyshev Circuits=1,7\n", 0,
       [](const CFilter& f) {
         // Numbers mean what the file's own legend says: here 1 is DABP and 7 is MFB, whatever the
         // program's codes are.
         EXPECT_EQ(f.spec.topology[kHighPass][kChebyshev][1], kDABP);
         EXPECT_EQ(f.spec.topology[kHighPass][kChebyshev][2], kMultipleFeedback);
       }},
      {"array indexes", true, "[Data]\nF0 53=5\nF0 -1=6\nF0 52=7\nQ0 x=8\nFN 0=9\nGain 52=3\n", 0,
       [](const CFilter& f) {
         // Index 53 is dropped and not clamped to 52. Likewise, -1 and "x" must not fall back to
         // index 0, as the next two checks show.
         EXPECT_EQ(f.F0[52], 7);
         EXPECT_EQ(f.F0[0], 0);
         EXPECT_EQ(f.Q0[0], 0);
         EXPECT_EQ(f.FN[0], 9);
         EXPECT_EQ(f.Gain[52], 3);
       }},
      {"keys of the active sheet on the passive", false,
       "[Data]\nSame Circuit=No\nOpamp Model=X\nGain 3=5\nGain Adjust Stage=0\nDelay mode=1\n"
       "Low-Pass Butterworth Circuits=1\nCircuit=Sideways\n[Delay Mode 2]\nOrder=9\n",
       0,
       [](const CFilter& f) {
         // Keys of the other sheet are skipped, so these fields keep their defaults, and the
         // unknown word "Sideways" leaves ladderForm at 0.
         EXPECT_EQ(f.spec.sameCircuit, 1);
         EXPECT_STREQ(f.spec.opampModel, "$IDEAL");
         EXPECT_EQ(f.Gain[3], 1);
         EXPECT_EQ(f.spec.gainAdjustStage, 1);
         EXPECT_EQ(f.spec.mode[kDelay], 2);
         EXPECT_EQ(f.spec.ladderForm, 0);
         EXPECT_EQ(f.spec.delayOrder, 3);
       }},
      {"key of the passive sheet on the active", true,
       "[Data]\nSource Load Resistor=75\nNotch mode=2\n[Delay Mode 2]\nOrder=9\n", 0,
       [](const CFilter& f) {
         EXPECT_EQ(f.spec.sourceLoadResistor, 50);
         EXPECT_EQ(f.spec.mode[kNotch], 2);
         EXPECT_EQ(f.spec.delayOrder, 9);
       }},
      {"file of the other designer", true, "[Main]\nFileType=Passive.flt\n[Data]\nType=Notch\n", 15009,
       [](const CFilter& f) { EXPECT_EQ(f.spec.filterType, kLowPass); }},
      {"over-long texts", true, nullptr, 0,
       [](const CFilter& f) {
         // Texts are cut, not refused: 300 characters become 259 and 60 become 49.
         EXPECT_EQ(f.options.macroName, std::string(259, 'm'));
         EXPECT_EQ(std::string(f.spec.opampModel), std::string(49, 'o'));
       }},
      {"words of flags and methods", true,
       "[Data]\nAuto Macro Name=Yes\nPlot Phase=yes\nSave To=Current\nSave As=circuit\nMacro Name\n"
       "[Use Values]\nResistor=combinations\nCapacitor=Best\nInductor=SinglePart\n",
       0,
       [](const CFilter& f) {
         // The loop presets this flag to 1, so the 0 shows that the reader stored a value for
         // "Yes".
         EXPECT_EQ(f.options.autoMacroName, 0);
         EXPECT_EQ(f.options.plotPhase, 1);
         EXPECT_EQ(f.options.saveTo, 2);
         EXPECT_EQ(f.options.saveAs, 1);
         // A key without an equals sign clears the text; the loop had preset it to "before".
         EXPECT_EQ(f.options.macroName, "");
         EXPECT_EQ(f.spec.fitting[0].method, 1);
         EXPECT_EQ(f.spec.fitting[2].method, 0);
         EXPECT_EQ(f.spec.fitting[1].method, 0);  // no inductors on the active sheet
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    std::string body = c.body ? c.body : "";
    // Renaming this case or the over-long one in the table without changing the name here would
    // leave its body empty.
    if (std::string(c.name) == "circuits through the legend")
      body = "[Data]\n" + legend + "Low-Pass Butterworth Circuits=1,1,9,4,2\n";
    if (std::string(c.name) == "over-long texts")
      body = "[Data]\nMacro Name=" + std::string(300, 'm') + "\nOpamp Model=" + std::string(60, 'o') + "\n";
    TestFilter f;
    f.options.macroName = "before";
    f.options.autoMacroName = 1;
    CFilterDesignFile file(c.active);
    EXPECT_EQ(
        file.LoadDesignFileAt(
            f, dir.Write("d.flt", "[Main]\nFileType=" + std::string(file.GetDesignFileName()) + "\n" + body)),
        c.result);
    // The check also runs after a refused load. A body with Passive.flt on the active sheet must
    // return 15009 and leave the type at low-pass, though the text asks for a notch.
    c.check(f);
  }
}

}  // namespace
}  // namespace orvx
