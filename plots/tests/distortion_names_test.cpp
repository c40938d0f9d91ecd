/*
 * Checks the text forms of a distortion quantity, which is held as one 32-bit code plus a harmonic
 * number. One parser reads short names and a formatter builds them, while a second pair of
 * functions writes and reads the text kept in circuit files. The analysis kind goes in with a name
 * because the same letter or bit can mean different things in a harmonic and an intermodulation
 * run. Further tests pin which units a code accepts, how unit labels are put together and how the
 * codes of two axes are made to agree.
 */
#include <gtest/gtest.h>

#include "catalog/analysis_kinds.h"
#include "plots/distortion/distortion_measure_names.h"

namespace orvx {
namespace {

constexpr int kHm = kAnalysisHmDistortion;
constexpr int kIm = kAnalysisImDistortion;

// The parser fills in what a name leaves out: no _RMS gives peak, no unit gives plain, and a
// harmonic without V or P counts as power. So "H3_RMS" comes back as RMS, power and plain with n =
// 3. The harmonic number is held to 1..16384, which turns H0 into 1 and H20000 into 16384.
TEST(plots_distortion_names, ParsedCodes) {
  struct Case {
    int analysis;
    const char* name;
    std::uint32_t code;
    int n;
  } cases[] = {
      {kHm, "H3_RMS", kDistHarmonic | kDistRms | kDistPower | kDistPlain, 3},
      {kHm, "H0", kDistHarmonic | kDistPeak | kDistPower | kDistPlain, 1},
      {kHm, "H20000", kDistHarmonic | kDistPeak | kDistPower | kDistPlain, 16384},
      {kHm, "  THDV(%) ", kDistThd | kDistPeak | kDistVoltage | kDistPercent, 1},
      {kHm, "THDNP(dB)", kDistThdn | kDistPeak | kDistPower | kDistDb, 1},
      {kHm, "f", kDistFrequency | kDistPeak | kDistPlain, 1},
      {kIm, "F", kDistVin | kDistPeak | kDistPlain, 1},
      {kHm, "VOUT_RMS(dB)", kDistVout | kDistRms | kDistDb, 1},
      {kIm, "IM3V(dB)", kDistIm3 | kDistMinusLO | kDistVoltage | kDistDb | kDistPeak, 1},
      {kIm, "IM2NP(dBm)", kDistIm2 | kDistWithNoise | kDistMinusLO | kDistPower | kDistDbm | kDistPeak, 1},
      {kIm, "IM3P 2F1-F2+FL/F2",
       kDistIm3 | kDist2F1MinusF2 | kDistPlusLO | kDistRefF2 | kDistPower | kDistPlain | kDistPeak, 1},
  };
  for (const Case& c : cases) {
    // Starts at a number no case expects, so a name without a harmonic number must still have 1
    // written here.
    int n = -7;
    EXPECT_EQ(ParseDistMeasureName(c.analysis, c.name, &n), c.code) << c.name;
    EXPECT_EQ(n, c.n) << c.name;
  }
}

// Parsing and validity are separate steps: F(dB) still yields a full code with the dB bit, and the
// validity check is what turns it down. A caller that doesn't need the harmonic number passes
// null.
TEST(plots_distortion_names, UnitValidity) {
  EXPECT_FALSE(IsDistMeasureCodeValid(ParseDistMeasureName(kHm, "F(dB)", nullptr)));
  EXPECT_FALSE(IsDistMeasureCodeValid(ParseDistMeasureName(kHm, "VIN(dBm)", nullptr)));
  EXPECT_TRUE(IsDistMeasureCodeValid(ParseDistMeasureName(kHm, "POUT(dBm)", nullptr)));
  EXPECT_TRUE(IsDistMeasureCodeValid(ParseDistMeasureName(kHm, "VIN(dB)", nullptr)));
  EXPECT_EQ(ParseDistMeasureName(kHm, "F(dB)", nullptr), kDistFrequency | kDistPeak | kDistDb);
}

TEST(plots_distortion_names, BuiltNamesReadBack) {
  // Names the program builds parse to the code they were built from.
  const std::uint32_t harmonic[] = {kDistThd | kDistVoltage | kDistPercent | kDistPeak,
                                    kDistHarmonic | kDistRms | kDistPower | kDistDb,
                                    kDistSinad | kDistPower | kDistPlain | kDistPeak};
  for (std::uint32_t code : harmonic) {
    int n = 0;
    const std::string name = FormatDistMeasureName(kHm, code, 5, 0);
    EXPECT_EQ(ParseDistMeasureName(kHm, name, &n), code) << name;
  }
  EXPECT_EQ(FormatDistMeasureName(kHm, kDistHarmonic | kDistRms | kDistPower | kDistDb, 5, 0), "H5_RMSP(dB)");
  // Form 1 drops the unit, so the percent bit can't be recovered from this text.
  EXPECT_EQ(FormatDistMeasureName(kHm, kDistThd | kDistVoltage | kDistPercent, 1, 1), "THDV");
  // VIN comes out without a unit even in form 0, so its dB bit is lost and VIN_RMS reads back as
  // plain.
  EXPECT_EQ(FormatDistMeasureName(kHm, kDistVin | kDistRms | kDistDb, 1, 0), "VIN_RMS");
}

// The last argument picks the form: 0 is the short name, 2 puts an explanation after an equals
// sign, 3 and 4 put the products straight after the name. Several products are joined by plus
// signs, with the oscillator term once at the end.
TEST(plots_distortion_names, IntermodulationExpansions) {
  const std::uint32_t im3 = kDistIm3 | kDist2F2MinusF1 | kDist2F1MinusF2 | kDistMinusLO | kDistRefF2 |
                            kDistVoltage | kDistDb | kDistPeak;
  EXPECT_EQ(FormatDistMeasureName(kIm, im3, 1, 0), "IM3V(dB)");
  EXPECT_EQ(FormatDistMeasureName(kIm, im3, 1, 2), "IM3V(dB)=(2F2-F1 + 2F1-F2-FL) / F2");
  // Both reference bits are set, so the divisor is their sum; the noise bit adds the N in IM3NV.
  EXPECT_EQ(FormatDistMeasureName(kIm, im3 | kDistRefOne | kDistWithNoise, 1, 3),
            "IM3NV(dB)(2F2-F1 + 2F1-F2-FL) / (F2 + 1)");
  const std::uint32_t h1 = kDistH1 | kDistPower | kDistDbm | kDist2F2PlusF1 | kDistPeak;
  EXPECT_EQ(FormatDistMeasureName(kIm, h1, 1, 2), "H1P(dBm)=Magnitude of First Harmonic (F2)");
  // No reference bit is set, so nothing follows the slash.
  EXPECT_EQ(FormatDistMeasureName(kIm, h1, 1, 4), "H1P(dBm)(2F2+F1) / ");
}

TEST(plots_distortion_names, UnitTextsAndClasses) {
  EXPECT_EQ(FormatDistMeasureUnits(kDistPercent), "%");
  EXPECT_EQ(FormatDistMeasureUnits(kDistDbm), "dBm");
  EXPECT_EQ(FormatDistMeasureUnits(kDistPlain), "");
  // With a record the label is a scale prefix followed by a unit. Auto takes the prefix from
  // autoPrefix, where M is written MEG, and the unit from unitIndex, which gives MEGV.
  DistUnitsRecord r;
  r.scaleText = "Auto";
  r.autoPrefix = 'M';
  r.unitIndex = DistMeasureUnitKind(kHm, kDistHarmonic | kDistVoltage | kDistPlain);
  EXPECT_EQ(FormatDistMeasureUnits(kDistPlain, &r), "MEGV");
  r.scaleText = "m";
  r.unitText = "none";
  EXPECT_EQ(FormatDistMeasureUnits(kDistPlain, &r), "m");
  r.unitText = "Auto";
  EXPECT_EQ(FormatDistMeasureUnits(kDistDb, &r), "mdB");
  // An explicit unit takes the place of the code's dB, while the scale prefix stays in front.
  r.explicitUnit = "Ohm";
  EXPECT_EQ(FormatDistMeasureUnits(kDistDb, &r), "mOhm");

  const int volt = DistMeasureUnitKind(kHm, kDistVout | kDistPlain);
  const int watt = DistMeasureUnitKind(kHm, kDistPower | kDistHarmonic | kDistPlain);
  EXPECT_GE(volt, 0);
  EXPECT_NE(volt, watt);
  EXPECT_EQ(DistMeasureUnitKind(kHm, kDistFrequency | kDistPlain), DistMeasureUnitKind(kHm, kDistFrequency));
  // A plain THD is a ratio; in dB it has no unit at all.
  const int voltRatio = DistMeasureUnitKind(kHm, kDistThd | kDistVoltage | kDistPlain);
  EXPECT_NE(voltRatio, volt);
  EXPECT_EQ(DistMeasureUnitKind(kHm, kDistHarmonic | kDistVoltage | kDistPercent), voltRatio);
  EXPECT_EQ(DistMeasureUnitKind(kHm, kDistThd | kDistVoltage | kDistDb), -1);
  EXPECT_EQ(DistMeasureUnitKind(kIm, kDistIm3 | kDistPower | kDistDbm), -1);
  // In an intermodulation run the same bit is H1, a plain level.
  EXPECT_EQ(DistMeasureUnitKind(kIm, kDistH1 | kDistPower | kDistPlain), watt);
}

// The y axis takes over RMS from x, and x gains the dB bit because y is in dBm; its plain bit
// stays set beside it. The result tells whether a code changed, so a second call on the agreed
// pair gives false.
TEST(plots_distortion_names, AxisAgreement) {
  std::uint32_t x = kDistPin | kDistRms | kDistPlain, y = kDistH1 | kDistPeak | kDistPower | kDistDbm;
  EXPECT_TRUE(NormalizeDistAxisUnits(&x, &y, 0));
  EXPECT_EQ(x, kDistPin | kDistRms | kDistPlain | kDistDb);
  EXPECT_EQ(y, kDistH1 | kDistRms | kDistPower | kDistDbm);
  EXPECT_FALSE(NormalizeDistAxisUnits(&x, &y, 0));
  // Neither code says peak or RMS here, and x comes out as peak.
  std::uint32_t x7 = kDistPin | kDistPlain, y7 = kDistH1 | kDistPower;
  NormalizeDistAxisUnits(&x7, &y7, 7);
  EXPECT_EQ(x7, kDistPin | kDistPeak | kDistPlain);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The texts a circuit file keeps: names that read back to their code (and a
// harmonic's number) in any case; a code no name can hold stays in its code
// form, which reads back too; a text that names nothing gives 0.
TEST(plots_distortion_names, FileTextsReadBackToTheirCodes) {
  struct Case {
    int analysis;
    std::uint32_t code;
    int n;
    const char* text;
  } cases[] = {
      {kHm, kDistHarmonic | kDistVoltage | kDistDb | kDistPeak, 3, "H3V(dB)"},
      {kHm, kDistPout | kDistDb | kDistPeak, 0, "POUT(dB)"},
      {kHm, kDistVin | kDistRms | kDistPlain, 0, "VIN_RMS"},
      {kHm, kDistThd | kDistVoltage | kDistPercent | kDistPeak, 1, "THDV(%)"},
      {kHm, kDistFrequency | kDistPeak | kDistPlain, 0, "F"},
      // The default intermodulation quantity: IM3 at 2F2-F1 below the
      // oscillator, over F2; its F2-F1 bit goes with it.
      {kIm, 0x14344240u, 0, "IM3P(dB)(F2-F1 + 2F2-F1-FL) / F2"},
      // Two products of one kind: no name holds both.
      {kIm, kDistIm3 | kDist2F2MinusF1 | kDist2F1MinusF2 | kDistMinusLO | kDistPower | kDistDb | kDistPeak, 0,
       "0x4A44240"},
      // A THD kept with the number of a list entry.
      {kHm, kDistThd | kDistVoltage | kDistPercent | kDistPeak, 4, "0xA220:4"},
  };
  for (const Case& c : cases) {
    const std::string text = DistQuantityFileText(c.analysis, c.code, c.n);
    EXPECT_EQ(text, c.text);
    // Uppercasing also turns the 0x prefix into 0X, which has to be read as well.
    std::string upper = text;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& read : {text, upper}) {
      // Starts at the expected number: the rows with 0 show that a quantity without a number
      // leaves n alone, unlike ParseDistMeasureName, which writes 1.
      int n = c.n;
      EXPECT_EQ(ParseDistQuantityFileText(c.analysis, read, &n), c.code) << read;
      EXPECT_EQ(n, c.n) << read;
    }
  }
  // Unreadable texts give 0 and must leave this 7 in place; a bare 0x without digits counts as
  // unreadable.
  int n = 7;
  EXPECT_EQ(ParseDistQuantityFileText(kHm, "nonsense", &n), 0u);
  EXPECT_EQ(ParseDistQuantityFileText(kIm, "nonsense", &n), 0u);
  EXPECT_EQ(ParseDistQuantityFileText(kHm, "0x", &n), 0u);
  EXPECT_EQ(n, 7);
  // A harmonic's code read without its number is the first harmonic.
  EXPECT_EQ(ParseDistQuantityFileText(kHm, "0x82240", &n), 0x82240u);
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace orvx
