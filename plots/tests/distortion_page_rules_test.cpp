// The distortion page's flag words and control rules without windows: the
// buttons a word shows and the word they make again, the enable rules with
// the choices that become invalid, the product labels, the plot split by X
// quantity and the harmonic number's limits.
#include "plots/performance/distortion_page_rules.h"

#include <gtest/gtest.h>

#include "catalog/analysis_kinds.h"
#include "core/numbers/engineering_numbers.h"

namespace orvx {
namespace {

constexpr int kHD = kAnalysisHmDistortion, kIM = kAnalysisImDistortion;

// Only the two flag words are set; the other members keep their defaults. The casts are needed
// because the selection stores the words as signed integers, while the tests write them as
// unsigned hex.
PerformanceSelection Selection(std::uint32_t x, std::uint32_t y) {
  PerformanceSelection s;
  s.distortionXFlags = static_cast<std::int32_t>(x);
  s.distortionYFlags = static_cast<std::int32_t>(y);
  return s;
}

TEST(DistortionFlags, TheTableHoldsTwentyOneEntries) {
  const auto& table = DistortionYControls();
  ASSERT_EQ(table.size(), 21u);
  int im = 0;
  // The comparison adds 1 for each intermodulation entry, so with 14 of them the other 7 of the 21
  // belong elsewhere. An entry added to the table has to be reflected in both counts.
  for (const DistortionYControl& e : table) im += e.analysis == kIM;
  EXPECT_EQ(im, 14);
  EXPECT_EQ(table.back().control, 2376);
  EXPECT_EQ(table.back().bit, 0x200000u);
}

TEST(DistortionFlags, XRadiosMapToTheirQuantities) {
  // The bits do not follow the control numbers: 2354 is 16 and 2355 is 8. Shifting 1 by the
  // distance from 2351 would swap those two, so the mapping has to be looked up.
  const std::pair<int, std::uint32_t> radios[] = {{2351, 1}, {2352, 2}, {2353, 4}, {2354, 16}, {2355, 8}};
  for (const auto& [radio, bit] : radios) {
    EXPECT_EQ(DistortionXQuantityOfRadio(radio), bit);
    // The added 0x240 carries peak form and dB, which the search for the quantity must ignore.
    EXPECT_EQ(DistortionXRadio(bit | 0x240, true), radio);
  }
  // A word without a quantity shows the default radio of the analysis.
  EXPECT_EQ(DistortionXRadio(0x240, true), 2351);
  // The second argument selects the fallback: true gives 2351 (bit 1), false gives 2355 (bit 8).
  EXPECT_EQ(DistortionXRadio(0x240, false), 2355);
}

// A word shown as buttons and read back is the same word, for the default
// words of new rows and the three intermodulation rows.
TEST(DistortionFlags, WordsRoundTripThroughTheButtons) {
  struct Case {
    int analysis;
    std::uint32_t x, y;
  };
  // The second case is RMS on both axes (0x400 in each word). It also pairs F with dB, which the
  // enable rules do not offer, so the conversion must translate a word as it stands and leave
  // corrections to DistortionEnableRules.
  const Case cases[] = {{kHD, kHarmonicXFlags, kHarmonicYFlags},
                        {kHD, 0x441, 0x84440},
                        {kIM, kIntermodXFlags, 0x24314240},
                        {kIM, kIntermodXFlags, 0x24324240},
                        {kIM, 0x250, 0x14344240}};
  for (const Case& c : cases) {
    // Two cases share an X word, so a failure is identified by its Y word, which is printed in
    // decimal.
    SCOPED_TRACE(c.y);
    const CheckedControls checked = DistortionControlsOf(c.analysis, Selection(c.x, c.y));
    EXPECT_EQ(DistortionXFlagsOf(c.analysis, checked, 0), c.x);
    EXPECT_EQ(DistortionYFlagsOf(c.analysis, checked), c.y);
  }
}

// The F2 divisor is tested for absence as well, because a set of checked ids could hold both
// divisors at once.
TEST(DistortionFlags, TheFirstHarmonicShowsTheDivisionByOne) {
  const CheckedControls checked = DistortionControlsOf(kIM, Selection(0x250, 0x10014240));
  EXPECT_TRUE(checked.count(kDistDivideOne));
  EXPECT_FALSE(checked.count(kDistDivideF2));
  EXPECT_TRUE(checked.count(kDistFirstHarmonic));
}

TEST(DistortionRules, PhaseForcesVoltageAndAbsolute) {
  // Power and dB chosen, then PHASE.
  CheckedControls checked = {kDistXVin, kDistXAbsolute, kDistRmsRadio, kDistPowerRadio, kDistYDb, kDistPhaseRadio};
  const DistortionControlStates s = DistortionEnableRules(kHD, checked, true, false);
  // The flag tells the caller that choices were changed; the corrected ones are in s.checked, and
  // the flag words must be built from that set.
  EXPECT_TRUE(s.moved);
  EXPECT_TRUE(s.checked.count(kDistVoltageRadio));
  EXPECT_FALSE(s.checked.count(kDistPowerRadio));
  EXPECT_TRUE(s.checked.count(kDistYAbsolute));
  EXPECT_FALSE(s.checked.count(kDistYDb));
  for (int id : {kDistPowerRadio, kDistYPercent, kDistYDb, kDistYDbm}) EXPECT_FALSE(s.enabled.at(id)) << id;
  // The mask takes voltage (0x2000), power (0x4000) and absolute (0x100). A result of 0x2100
  // proves that the power bit was cleared and not merely joined by the voltage bit.
  EXPECT_EQ(DistortionYFlagsOf(kHD, s.checked) & 0x6100u, 0x2100u);
}

// Levels VIN and VOUT allow dB but not dBm, powers allow both and F allows neither. Every case
// starts with dBm checked, so for VIN and VOUT the fallback is shown to be absolute even though dB
// is still available.
TEST(DistortionRules, DbmOnXOnlyForPowerAxes) {
  struct Case {
    int xRadio;
    bool dbm, db;
  };
  for (const Case c :
       {Case{kDistXVin, false, true}, Case{kDistXVout, false, true}, Case{kDistXPout, true, true},
        Case{kDistXPin, true, true}, Case{kDistXFrequency, false, false}}) {
    SCOPED_TRACE(c.xRadio);
    const DistortionControlStates s =
        DistortionEnableRules(kHD, {c.xRadio, kDistXDbm, kDistVoltageRadio, kDistYPercent}, true, false);
    EXPECT_EQ(s.enabled.at(kDistXDbm), c.dbm);
    EXPECT_EQ(s.enabled.at(kDistXDb), c.db);
    // dBm chosen where it is not allowed moves to absolute.
    EXPECT_EQ(s.checked.count(kDistXAbsolute) != 0, !c.dbm);
  }
}

// The product buttons open by order: 2315 (F1+F2) is available for IM2 while 2317 is not.
// Normalising is open for IM2 and closed for the first harmonic, so changing the quantity means
// running the rules again.
TEST(DistortionRules, IntermodProductsFollowTheirQuantity) {
  const DistortionControlStates im2 =
      DistortionEnableRules(kIM, {kDistXPout, kDistIm2Radio, kDistPowerRadio, kDistYDb}, true, false);
  EXPECT_TRUE(im2.enabled.at(2315));
  EXPECT_FALSE(im2.enabled.at(2317));
  EXPECT_FALSE(im2.enabled.at(kDistPlusFL));
  EXPECT_TRUE(im2.enabled.at(kDistNormalised));
  EXPECT_TRUE(im2.enabled.at(kDistYDbm));
  const DistortionControlStates first =
      DistortionEnableRules(kIM, {kDistXPout, kDistFirstHarmonic, kDistVoltageRadio, kDistYDbm}, true, true);
  EXPECT_FALSE(first.enabled.at(kDistDivideF2));
  EXPECT_FALSE(first.enabled.at(kDistNormalised));
  EXPECT_TRUE(first.enabled.at(kDistPlusFL));
  // Voltage has no dBm.
  EXPECT_FALSE(first.enabled.at(kDistYDbm));
  // dBm was checked on entry, so disabling it must also move the choice, or the word built from
  // the buttons would keep a scale that voltage lacks.
  EXPECT_TRUE(first.checked.count(kDistYAbsolute));
  // A buffer curve has nothing to choose but its branches.
  const DistortionControlStates buffer = DistortionEnableRules(kIM, {kDistXPout, kDistIm2Radio}, false, true);
  EXPECT_FALSE(buffer.enabled.at(2311));
  EXPECT_FALSE(buffer.enabled.at(2315));
  EXPECT_TRUE(buffer.branchSelectorEnabled);
}

// The arguments are the old word, then the new one. The result is 1 for linear, 0 for logarithmic
// and -1 to leave the axis alone, so callers must not treat it as a boolean. Values in dB are
// already logarithmic, which is why entering dB gives a linear axis.
TEST(DistortionRules, AxisSwitches) {
  EXPECT_EQ(XAxisLinearAfterChange(0x242, 0x241), 0);  // to F: logarithmic
  EXPECT_EQ(XAxisLinearAfterChange(0x241, 0x242), 1);  // to a level: linear
  EXPECT_EQ(XAxisLinearAfterChange(0x302, 0x242), 1);  // into dB
  EXPECT_EQ(XAxisLinearAfterChange(0x242, 0x302), 0);  // out of dB
  EXPECT_EQ(XAxisLinearAfterChange(0x242, 0x242), -1);
  // Going from percent to no scale bit neither enters nor leaves dB, so the axis stays. The last
  // argument gates the Y rule: with false, even the change to PHASE below gives -1.
  EXPECT_EQ(YAxisLinearAfterChange(0xA220, 0x2A200, true), -1);
  EXPECT_EQ(YAxisLinearAfterChange(0xA220, 0x202320, true), 1);  // PHASE
  EXPECT_EQ(YAxisLinearAfterChange(0xA220, 0x202320, false), -1);
  EXPECT_EQ(YAxisLinearAfterChange(0xA240, 0xA220, true), 0);
}

TEST(DistortionLabels, ProductFrequencies) {
  // An id without a label yields an empty string, so a missing product fails the comparison.
  const auto text = [](const std::vector<std::pair<int, std::string>>& labels, int control) {
    for (const auto& [id, t] : labels)
      if (id == control) return t;
    return std::string();
  };
  const auto plain = ProductLabels(1000, 1100, 0, false, false);
  EXPECT_EQ(text(plain, 2315), "F1+F2=" + FormatNumber(2100.0, 3, 0, 0));
  EXPECT_EQ(text(plain, 2316), "F2-F1=" + FormatNumber(100.0, 3, 0, 0));
  EXPECT_EQ(text(plain, 2319), "2F1-F2=" + FormatNumber(900.0, 3, 0, 0));
  EXPECT_EQ(text(plain, 2314), "F2=" + FormatNumber(1100.0, 3, 0, 0));
  // The expected labels are built with FormatNumber itself, so this literal check ties them to
  // real digits.
  EXPECT_EQ(FormatNumber(2100.0, 3, 0, 0).substr(0, 3), "2.1");
  // The fourth argument brings FL into the labels and the fifth picks its sign: 2100 - 50 = 2050
  // with true, 2100 + 50 = 2150 with false.
  const auto shifted = ProductLabels(1000, 1100, 50, true, true);
  EXPECT_EQ(text(shifted, 2315), "F1+F2-FL=" + FormatNumber(2050.0, 3, 0, 0));
  EXPECT_EQ(text(ProductLabels(1000, 1100, 50, true, false), 2315),
            "F1+F2+FL=" + FormatNumber(2150.0, 3, 0, 0));
}

TEST(DistortionRules, HarmonicNumberLimits) {
  EXPECT_EQ(ClampHarmonicNumber(0, 20), 1);
  EXPECT_EQ(ClampHarmonicNumber(-3, 20), 1);
  // Fractions are cut, not rounded: 3.9 gives 3.
  EXPECT_EQ(ClampHarmonicNumber(3.9, 20), 3);
  EXPECT_EQ(ClampHarmonicNumber(99, 20), 20);
  // A maximum of -1 sets no upper limit, but the value must still be brought into int range, since
  // converting 1e30 directly is undefined.
  EXPECT_EQ(ClampHarmonicNumber(1e30, -1), ClampToInt(1e30));
}

TEST(DistortionRules, IntermodChecksName) {
  // Both messages are returned together, so the check does not stop at the first problem.
  EXPECT_EQ(IntermodCheckMessages(0x20000), (std::vector<int>{10504, 10506}));
  EXPECT_EQ(IntermodCheckMessages(0x10040000), (std::vector<int>{10505}));
  EXPECT_TRUE(IntermodCheckMessages(0x24314240).empty());
}

TEST(DistortionRows, OKSplitsPlotsByXQuantity) {
  std::vector<PerformanceRow> rows(3);
  rows[0].selection.distortionXFlags = 0x242;  // VIN
  rows[1].selection.distortionXFlags = 0x241;  // F
  rows[2].selection.distortionXFlags = 0x302;  // VIN in absolute: same quantity
  for (PerformanceRow& r : rows) r.plotGroup = 1;
  EXPECT_TRUE(SplitPlotsByXQuantity(rows));
  // From the last row back: the VIN row leaves the F row first.
  EXPECT_EQ(rows[0].plotGroup, 1);
  // Row 2 is handled first and moves to plot 2. Row 1 then clashes with row 0, finds no plot of F
  // and opens plot 3, leaving row 0 on plot 1.
  EXPECT_EQ(rows[1].plotGroup, 3);
  EXPECT_EQ(rows[2].plotGroup, 2);
  // A second pass has nothing to do. VIN now occupies plots 1 and 2, but the function separates
  // mixed plots and does not merge matching ones.
  EXPECT_FALSE(SplitPlotsByXQuantity(rows));
  // A row whose quantity has a plot of its own goes there.
  rows.emplace_back();
  rows[3].selection.distortionXFlags = 0x241;
  rows[3].plotGroup = 1;
  EXPECT_TRUE(SplitPlotsByXQuantity(rows));
  EXPECT_EQ(rows[3].plotGroup, 3);
}

TEST(PerformanceRows, PlotChangesAndPropagation) {
  std::vector<PerformanceRow> rows(3);
  rows[0].selection.xVariable = kQuantityTemperature;
  rows[1].selection.xVariable = kQuantityStep + 0;
  rows[1].plotGroup = 2;
  rows[2].selection.xVariable = kQuantityTemperature;
  rows[2].plotGroup = 3;
  // Plot 2 holds a row over another X variable, so the move is refused. Plot 3 matches in
  // temperature, and plot 5 has no rows to conflict with.
  EXPECT_TRUE(PlotGroupChangeRefused(rows, 0, 2));
  EXPECT_FALSE(PlotGroupChangeRefused(rows, 0, 3));
  EXPECT_FALSE(PlotGroupChangeRefused(rows, 0, 5));
  rows[1].plotGroup = 1;
  rows[0].selection.distortionYFlags = 0x4000200;
  rows[1].selection.distortionYFlags = 0x2000400;
  rows[2].selection.distortionYFlags = 0x2000400;
  EXPECT_TRUE(PropagateFLSign(rows, 0));
  // Just the sign bits are copied: 0x2000400 becomes 0x4000400, and the row's own RMS bit stays
  // until the next call.
  EXPECT_EQ(rows[1].selection.distortionYFlags, 0x4000400);
  EXPECT_EQ(rows[2].selection.distortionYFlags, 0x2000400);  // another plot
  EXPECT_TRUE(PropagatePeakRms(rows, 0));
  EXPECT_EQ(rows[1].selection.distortionYFlags, 0x4000200);
  // The form reaches the X word too, keeping both axes of a row in agreement; here it was 0
  // before.
  EXPECT_EQ(rows[1].selection.distortionXFlags, 0x200);
  EXPECT_FALSE(PropagatePeakRms(rows, 0));
  rows[0].autoScale[0] = 0;
  ShareAutoScale(rows, 0, false);
  EXPECT_EQ(rows[1].autoScale[0], 0);
  EXPECT_EQ(rows[1].autoScale[1], 1);
  EXPECT_EQ(rows[2].autoScale[0], 1);
}

TEST(PerformanceRows, ApplyToAll) {
  std::vector<PerformanceRow> rows(2);
  rows[0].selection.distortionYFlags = 0xA220;
  rows[1].selection.distortionYFlags = 0xA241;  // a frequency row keeps its scale
  // The returned indexes tell the caller which rows to refresh. The new scale replaces the old
  // one, so 0xA220 becomes 0xA240, not 0xA260.
  EXPECT_EQ(ApplyYScaleToAll(rows, 0x40, true), (std::vector<int>{0}));
  EXPECT_EQ(rows[0].selection.distortionYFlags, 0xA240);
  EXPECT_EQ(ApplyYScaleToAll(rows, 0x100, true), (std::vector<int>{0, 1}));
  EXPECT_EQ(ApplyMeasureToAll(rows, 0x4000), (std::vector<int>{0, 1}));
  EXPECT_EQ(rows[0].selection.distortionYFlags & 0x6000, 0x4000);
  EXPECT_EQ(ApplyNamedQuantityToAll(rows, 1).size(), 2u);
  rows[1].selection.distortionXFlags = 0x241;
  // Row 1 is the source of the X word and is not listed among the changed rows.
  EXPECT_EQ(ApplyXFlagsToAll(rows, 1), (std::vector<int>{0}));
}

TEST(PerformanceRows, NewRowIdsAreUniqueInBothCopies) {
  std::vector<PerformanceRow> working(2), saved(1);
  working[0].rowId = 1;
  working[1].rowId = 3;
  saved[0].rowId = 2;
  // The lowest id free in both lists is taken: 1, 2 and 3 are used, giving 4. Once the saved row
  // has 5, the gap at 2 is filled instead of continuing at 6. Looking at the working rows alone
  // would give 2 in the first case and collide with the saved row.
  EXPECT_EQ(NewRowId(working, saved), 4);
  saved[0].rowId = 5;
  EXPECT_EQ(NewRowId(working, saved), 2);
}

}  // namespace
}  // namespace orvx
