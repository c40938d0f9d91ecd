/*
 * Pins the table of global analysis options and checks how option texts become numbers in a
 * CThread. A text is set by the dialog or read from the settings file, ApplyGlobalSettings
 * evaluates and limits it, writes a corrected text back, and stores the value in the context's
 * options. The texts, the integration method and the current analysis are shared by the whole
 * process, so the fixture resets them around each test. Later tests cover .OPTIONS lines in a deck
 * and settings in older forms.
 */
#include "shell/main_window/global_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/numbers/evaluate_text.h"
#include "core/profile/profile_file.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "engine/context/option_table.h"
#include "engine/context/thread.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

// The expected content of one option row. A control of 0 means that the option has no field in the
// dialog; inRun says whether a change is taken over while an analysis is open; zeroOff lets 0
// stand although it is below min.
struct Pinned {
  const char* name;
  unsigned control;
  int type;
  const char* standard;
  const char* power;
  double min, max;
  unsigned dialects;
  int inRun, zeroOff;
};

// The whole table as the settings file, the dialog and the dialect writer rely on it.
constexpr Pinned kTable[] = {
    {"ABSTOL", 5600, 2, "1pA", "1uA", 1e-18, 1, 0x143, 1, 0},
    {"CHGTOL", 5601, 2, ".01pC", "1nC", 1e-30, 1, 0x143, 1, 0},
    {"DEFAD", 5603, 2, "0", "0", 0, 1e30, 0x143, 1, 0},
    {"DEFAS", 5604, 2, "0", "0", 0, 1e30, 0x143, 1, 0},
    {"DEFL", 5605, 2, "100u", "100u", 1e-15, 1e30, 0x143, 1, 0},
    {"DEFW", 5606, 2, "100u", "100u", 1e-15, 1e30, 0x143, 1, 0},
    {"DEFNRD", 5607, 2, "0", "0", 0, 1e30, 0x141, 1, 0},
    {"DEFNRS", 5608, 2, "0", "0", 0, 1e30, 0x141, 1, 0},
    {"DEFPD", 5609, 2, "0", "0", 0, 1e30, 0x141, 1, 0},
    {"DEFPS", 5610, 2, "0", "0", 0, 1e30, 0x141, 1, 0},
    {"DIGDRVF", 5611, 2, "2", "2", 1, 1e30, 0x141, 0, 0},
    {"DIGDRVZ", 5612, 2, "20K", "20K", 1, 1e30, 0x141, 0, 0},
    {"DIGERRDEFAULT", 5613, 1, "20", "20", 1, 2147483647, 0x141, 0, 0},
    {"DIGERRLIMIT", 5614, 1, "0", "0", 0, 2147483647, 0x141, 0, 0},
    {"DIGFREQ", 5615, 2, "10GHz", "10GHz", 1, 1e30, 0x141, 0, 0},
    {"DIGINITSTATE", 5616, 1, "0", "0", 0, 2147483647, 0x141, 0, 0},
    {"DIGIOLVL", 5617, 1, "2", "2", 1, 5, 0x141, 0, 0},
    {"DIGMNTYMX", 5618, 1, "2", "2", 0, 5, 0x141, 0, 0},
    {"DIGMNTYSCALE", 5619, 2, "0.4", "0.4", 0, 1, 0x141, 0, 0},
    {"DIGOVRDRV", 5620, 2, "3", "3", 1, 1e30, 0x141, 0, 0},
    {"DIGTYMXSCALE", 5621, 2, "1.6", "1.6", 1, 1e30, 0x141, 0, 0},
    {"DIODE_MAX_IS", 5659, 2, "1e-6", "1e-6", 1e-25, 1e50, 0x080, 0, 0},
    {"GMIN", 5622, 2, "1p", "1n", 1e-20, 1e30, 0x143, 0, 0},
    {"INTERPOLATION_ORDER", 5654, 1, "2", "3", 1, 5, 0x080, 1, 0},
    {"ITL1", 5623, 1, "100", "200", 1, 2147483647, 0x143, 1, 0},
    {"ITL2", 5624, 1, "50", "50", 1, 2147483647, 0x143, 1, 0},
    {"ITL4", 5625, 1, "10", "50", 1, 2147483647, 0x143, 1, 0},
    {"NOOUTMSG", 5626, 3, "0", "0", 0, 1, 0x141, 1, 0},
    {"PIVREL", 5627, 2, "1m", "1m", 1e-50, 1, 0x143, 1, 0},
    {"PIVTOL", 5628, 2, ".1p", ".1p", 1e-50, 1, 0x143, 1, 0},
    {"RELTOL", 5629, 2, "1m", "10m", 1e-50, 1, 0x143, 1, 0},
    {"SANDH_PRECISION", 5653, 2, "1e-4", "1e-4", 1e-7, 0.001, 0x080, 0, 0},
    {"SD", 5630, 2, "2.58", "2.58", 1, 10, 0x080, 1, 0},
    {"SEED", 5650, 1, "0", "0", -1, 2147483647, 0x180, 1, 0},
    {"TEMP", 0, 2, "27", "27", 0, 500, 0x040, 1, 0},
    {"TNOM", 5631, 2, "27", "27", 0, 50, 0x143, 1, 0},
    {"TRTOL", 5632, 2, "7", "7", 1, 100, 0x143, 1, 0},
    {"TRYTOCOMPACT", 5633, 3, "0", "0", 0, 1, 0x140, 1, 0},
    {"VNTOL", 5634, 2, "1u", "1m", 1e-30, 1e30, 0x143, 1, 0},
    {"WIDTH", 5635, 1, "80", "80", 10, 1000, 0x141, 1, 0},
    {"PRIVATEDIGITAL", 5636, 4, "0", "0", 0, 1, 0x080, 0, 0},
    {"PRIVATEANALOG", 5637, 4, "1", "1", 0, 1, 0x080, 0, 0},
    {"PERFORM_M", 5655, 1, "2", "2", 0, 10, 0x080, 1, 0},
    {"RMIN", 5641, 2, "1u", "1u", 1e-30, 1e30, 0x080, 0, 0},
    {"R_NODE_GND", 5642, 2, "1e12", "1e6", 1e-30, 1e30, 0x080, 0, 0},
    {"PATH_TO_GROUND", 5656, 4, "1", "1", 0, 1, 0x080, 0, 0},
    {"VOLTAGE_LOOP_CHECK", 5657, 4, "1", "1", 0, 1, 0x080, 0, 0},
    {"FLOATING_NODES_CHECK", 5658, 4, "0", "0", 0, 1, 0x080, 0, 0},
    {"NUMERIC_DERIVATIVE", 5643, 4, "0", "0", 0, 1, 0x080, 0, 0},
    {"LTHRESH", 5644, 2, "1.5", "1.5", -1e30, 1e30, 0x140, 0, 0},
    {"LONE", 5645, 2, "3.5", "3.5", -1e30, 1e30, 0x140, 0, 0},
    {"LZERO", 5646, 2, ".3", ".3", -1e30, 1e30, 0x140, 0, 0},
    {"CSHUNT", 5602, 2, "0", "0", 1e-25, 1e10, 0x080, 0, 1},
    {"RSHUNT", 5651, 2, "0", "0", 1e-25, 1e50, 0x080, 0, 1},
    {"RP_FOR_ISOURCE", 5652, 2, "0", "0", 1e-25, 1e50, 0x080, 0, 1},
};
// A row added to the option table or taken from it stops the build here until kTable follows; the
// loop in TableIsPinned relies on equal lengths.
static_assert(std::size(kTable) == kGlobalOptionCount);

// Each test starts with the Standard default texts, with no analysis open (-1) and with the
// integration method not locked. TearDown repeats the reset so that other tests in the process do
// not see changed options.
class GlobalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalOptionTexts(1);
    CurrentAnalysis().currentKind = -1;
    SetMethodGivenByOptions(false);
  }
  void TearDown() override {
    CurrentAnalysis().currentKind = -1;
    ResetGlobalOptionTexts(1);
    GlobalSettings().defaultSet = kDefaultSetStandard;
  }
  // Gives direct access to a stored text, past any clamping. The name has to be a keyword of the
  // table, because the row found is used as an index at once.
  std::string& Text(const char* name) { return GlobalSettings().texts[FindOptionRow(name)]; }
  CThread context;
};

TEST_F(GlobalSettingsTest, TableIsPinned) {
  // Rows are compared by position, so the order of the table is pinned as well as its content.
  for (int i = 0; i < kGlobalOptionCount; ++i) {
    const Pinned& p = kTable[i];
    const GlobalOption& row = GlobalOptionRow(i);
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(row.keyword, p.name);
    EXPECT_EQ(row.controlId, p.control);
    EXPECT_EQ(row.valueType, p.type);
    EXPECT_STREQ(row.standardDefault, p.standard);
    EXPECT_STREQ(row.powerDefault, p.power);
    EXPECT_EQ(row.minimum, p.min);
    EXPECT_EQ(row.maximum, p.max);
    EXPECT_EQ(row.dialects, p.dialects);
    EXPECT_EQ(row.changeableInRun, p.inRun);
    EXPECT_EQ(row.zeroIsOff, p.zeroOff);
    // TEMP has control 0 and cannot be found by control; the lookup of 0 below gives -1.
    if (p.control) {
      EXPECT_EQ(GlobalOptionRowOfControl(p.control), i);
    }
  }
  EXPECT_EQ(GlobalOptionRowOfControl(0), -1);
  EXPECT_EQ(GlobalOptionRowOfControl(5638), -1);  // a method button, no row
}

TEST_F(GlobalSettingsTest, MethodAndDialectNames) {
  EXPECT_EQ(IntegrationMethodFromName("euler"), 0);
  EXPECT_EQ(IntegrationMethodFromName("Gear"), 1);
  EXPECT_EQ(IntegrationMethodFromName("TRAP"), 2);
  EXPECT_EQ(IntegrationMethodFromName("RK4"), -1);
  EXPECT_STREQ(IntegrationMethodName(0), "EULER");
  EXPECT_STREQ(IntegrationMethodName(1), "GEAR");
  // A number that is neither 0 nor 1 is named TRAP, so the name is usable even for a value out of
  // range. The opposite direction is strict and gives -1 for an unknown name.
  EXPECT_STREQ(IntegrationMethodName(7), "TRAP");
  EXPECT_EQ(GlobalSettings().integrationMethod, 2);
}

TEST_F(GlobalSettingsTest, ApplyClampsAndRewritesTexts) {
  // Below the minimum of 1e-18, so both the value and the text are raised to it.
  Text("ABSTOL") = "1e-25";
  // CSHUNT has a minimum of 1e-25, but its zero means off and is kept. RSHUNT follows the same
  // rule, yet 1e-30 is not zero and is therefore raised to the minimum.
  Text("CSHUNT") = "0";
  Text("RSHUNT") = "1e-30";
  // An integer option drops the fraction: 3.9 becomes 3. That lies within the limits, so the
  // user's text stays as typed, while -5 is below the minimum of 1 and is rewritten.
  Text("ITL1") = "3.9";
  Text("ITL2") = "-5";
  Text("GMIN") = "";  // empty: the Standard default
  ApplyGlobalSettings(&context, 1);
  EXPECT_EQ(context.options.ABSTOL, 1e-18);
  EXPECT_EQ(Text("ABSTOL"), "1e-18");
  EXPECT_EQ(context.options.CSHUNT, 0);
  EXPECT_EQ(Text("CSHUNT"), "0");
  EXPECT_EQ(context.options.RSHUNT, 1e-25);
  EXPECT_EQ(Text("RSHUNT"), "1e-25");
  EXPECT_EQ(context.options.ITL1, 3);
  EXPECT_EQ(Text("ITL1"), "3.9");  // truncation is no clamp
  EXPECT_EQ(context.options.ITL2, 1);
  EXPECT_EQ(Text("ITL2"), "1");
  EXPECT_EQ(Text("GMIN"), "1p");
  EXPECT_DOUBLE_EQ(context.options.GMIN, 1e-12);
  // Untouched options are applied too, with their unit suffix evaluated: the default text 20K
  // gives 20000.
  EXPECT_DOUBLE_EQ(context.options.DIGDRVZ, 20e3);
  EXPECT_EQ(context.options.integrationMethod, 2);
}

TEST_F(GlobalSettingsTest, WhileAnalysisIsOpenOnlyRunRowsAndUnlockedMethodApply) {
  // Gives the context known values first, so that what the later calls leave alone can be told
  // from what they change.
  ApplyGlobalSettings(&context, 1);
  // From here an analysis counts as open, and an apply with 0 takes only options marked as
  // changeable in a run. RELTOL is one and changes to 0.01; GMIN is not and keeps 1e-12.
  CurrentAnalysis().currentKind = 0;
  Text("GMIN") = "1n";
  Text("RELTOL") = "0.01";
  Text("TEMP") = "50";  // no control: only a forced apply takes it
  GlobalSettings().integrationMethod = 1;
  // While the method comes from an options statement, the setting must not replace it; the context
  // keeps 2 until the lock is released.
  SetMethodGivenByOptions(true);
  ApplyGlobalSettings(&context, 0);
  EXPECT_DOUBLE_EQ(context.options.GMIN, 1e-12);
  EXPECT_DOUBLE_EQ(context.options.RELTOL, 0.01);
  EXPECT_EQ(context.options.TEMP, 27);
  EXPECT_EQ(context.options.integrationMethod, 2);
  SetMethodGivenByOptions(false);
  ApplyGlobalSettings(&context, 0);
  EXPECT_EQ(context.options.integrationMethod, 1);
  // A forced apply ignores the open analysis and takes over GMIN and TEMP as well.
  ApplyGlobalSettings(&context, 1);
  EXPECT_DOUBLE_EQ(context.options.GMIN, 1e-9);
  EXPECT_EQ(context.options.TEMP, 50);
}

TEST_F(GlobalSettingsTest, LongTextIsKeptWhole) {
  // The dialog hands over texts by control number, and 5600 is ABSTOL. All thirteen digits must
  // survive, since the text is evaluated again at each apply.
  SetGlobalOptionText(5600, "1.234567890123e-9");
  EXPECT_EQ(Text("ABSTOL"), "1.234567890123e-9");
  ApplyGlobalSettings(&context, 1);
  EXPECT_DOUBLE_EQ(context.options.ABSTOL, 1.234567890123e-9);
  SetGlobalOptionText(4242, "5");  // no such control: nothing changes
  SetGlobalOptionText(5658, "1");
  EXPECT_EQ(Text("FLOATING_NODES_CHECK"), "1");
}

// Adds a settings file of its own. The root is built before SetUp runs and is destroyed after
// TearDown, so both work with it in place.
class GlobalSettingsFileTest : public GlobalSettingsTest {
 protected:
  testing::SettingsRoot root;
};

TEST_F(GlobalSettingsFileTest, SectionRoundTripsAndSelectsTheDefaultSet) {
  ASSERT_EQ(LoadSettings(nullptr), 0);  // a first start: the factory defaults
  EXPECT_EQ(Text("ABSTOL"), "1pA");
  Text("ABSTOL") = "2pA";
  GlobalSettings().integrationMethod = 0;
  ASSERT_EQ(SaveSettings(), 0);
  const std::string first = root.Read();
  const std::vector<std::string> body = testing::SectionBody(first, "Global Settings");
  // One line for the default set, 55 options in table order and one for the method make 57. Option
  // i is therefore at body[i + 1], which puts the last one, RP_FOR_ISOURCE, at 55.
  ASSERT_EQ(body.size(), 57u);
  EXPECT_EQ(body.front(), "Default=Standard");
  EXPECT_EQ(body[1], "ABSTOL=2pA");
  EXPECT_EQ(body[2], "CHGTOL=.01pC");
  EXPECT_EQ(body[55], "RP_FOR_ISOURCE=0");
  EXPECT_EQ(body.back(), "METHOD=EULER");

  std::string edited = first;
  // The numbers 16, 12 and 10 are the lengths of the replaced texts and have to change with them.
  edited.replace(edited.find("Default=Standard"), 16, "Default=Power");
  edited.replace(edited.find("METHOD=EULER"), 12, "METHOD=RK4");
  // The lower-case key also checks that keywords are matched without regard to case.
  edited.replace(edited.find("ABSTOL=2pA"), 10, "abstol=1e-25");
  root.Write(edited);
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(GlobalSettings().defaultSet, kDefaultSetPower);
  EXPECT_EQ(GlobalSettings().integrationMethod, 2);  // an unknown method leaves the default
  EXPECT_EQ(Text("ABSTOL"), "1e-18");                // applied after reading, clamped
  // The shared settings context may be absent; its value is compared only if there is one.
  if (CThread* settings = GetGlobalSettings()) {
    EXPECT_EQ(settings->options.ABSTOL, 1e-18);
  }

  // A second round of saving and loading shows that the chosen set is written from what was loaded
  // and does not fall back to Standard.
  ASSERT_EQ(SaveSettings(), 0);
  root.Write(root.Read());
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(testing::SectionBody(root.Read(), "Global Settings")[0], "Default=Power");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST(AddOptionsText, StatementLinesOutsideSubcircuitsOnly) {
  const std::string text =
      "* deck\r\n.options reltol=1m\r\n+ abstol=1p\r\n.SUBCKT X 1 2\r\n.OPTIONS GMIN=1n\r\n.ENDS\r\n"
      "R1 1 0 1k\r\n.OPT ITL1=50\r\n.OPTIMIZE\r\n";
  const std::vector<int> lines = OptionsStatementLines(text, kMaxOptionsLines);
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 7}));
  // The continuation has to go together with its statement; left behind, it would continue
  // whatever line then came before it.
  EXPECT_EQ(RemoveTextLines(text, lines),
            "* deck\r\n.SUBCKT X 1 2\r\n.OPTIONS GMIN=1n\r\n.ENDS\r\nR1 1 0 1k\r\n.OPTIMIZE\r\n");
  EXPECT_EQ(OptionsStatementLines(text, 2), (std::vector<int>{1, 2}));  // the cap
  // Any shortening of .OPTIONS down to .OPT is accepted, in either case and after blanks. The dot
  // is required, .OP is too short, and .OPTIMIZE departs from the word after .OPTI.
  for (const char* yes : {".OPTIONS", "  .option x", ".Opti", ".opt"}) EXPECT_TRUE(BeginsWithOptionsKeyword(yes)) << yes;
  for (const char* no : {".OPTIMIZE", "OPTIONS", ".OP", ""}) EXPECT_FALSE(BeginsWithOptionsKeyword(no)) << no;
}

TEST(AddOptionsText, FieldsDifferingFromTheChosenSetShowBold) {
  const int abstol = FindOptionRow("ABSTOL"), privateAnalog = FindOptionRow("PRIVATEANALOG");
  // Blanks around the text do not count as a difference. ABSTOL is 1pA in the Standard set and 1uA
  // in the Power set, so the same text differs only from the second.
  EXPECT_FALSE(OptionDiffersFromSet(abstol, " 1pA ", kDefaultSetStandard));
  EXPECT_TRUE(OptionDiffersFromSet(abstol, "1pA", kDefaultSetPower));
  EXPECT_FALSE(OptionDiffersFromSet(privateAnalog, "1", kDefaultSetStandard));
  EXPECT_TRUE(OptionDiffersFromSet(privateAnalog, "0", kDefaultSetStandard));
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

TEST_F(GlobalSettingsFileTest, OlderPreferenceKeysReachTheOptionTexts) {
  // Both values are the opposite of the defaults, 0 for FLOATING_NODES_CHECK and 1 for
  // PATH_TO_GROUND, so the test cannot pass unless the old keys are really read. Yes becomes 1 and
  // No becomes 0.
  root.Write("[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n[Preferences]\r\n"
             "Floating Nodes Check=Yes\r\nCheck DC Path To Ground=No\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(Text("FLOATING_NODES_CHECK"), "1");
  EXPECT_EQ(Text("PATH_TO_GROUND"), "0");
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// The old block starts with a count, followed by that many values and then two formats. In the
// first text the count 3 covers 1p, 2p and 3p, which are skipped, and 5E and 4G go to the hook. In
// the second the count runs past the end, so no format is reached.
TEST(OldGlobalSettingsBlock, DropsTheValuesAndHandsOnTheFormats) {
  for (const char* text : {"3,1p,2p,3p,5E,4G,7,next\n", "999999999,1p\n"}) {
    CProfileFile file;
    ASSERT_EQ(file.OpenMemoryText(text), 0);
    file.mode = 2;
    // The dashes show afterwards whether the hook was called at all.
    std::string six = "-", one = "-";
    SetOldFormatHook([&](const char* a, const char* b) { six = a, one = b; });
    ResetGlobalOptionTexts(1);
    // With the text emptied, the 1pA found later must come from the defaults; the value in the
    // file would have given 1p.
    GlobalSettings().texts[0].clear();
    ReadOldGlobalSettings(file);  // a count past the end stops at the end
    // The hook refers to six and one, which end with this pass of the loop, so it is removed
    // before they go.
    SetOldFormatHook(nullptr);
    EXPECT_EQ(GlobalSettings().texts[0], "1pA") << text;  // empty texts filled
    if (std::strncmp(text, "3,", 2) == 0) {
      EXPECT_EQ(six, "5E");
      EXPECT_EQ(one, "4G");
    } else {
      EXPECT_EQ(six, "-");
    }
  }
}

}  // namespace
}  // namespace orvx
