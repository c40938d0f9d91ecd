/*
 * Follows the preferences from their factory values through the text of their section and back,
 * and on to what uses them: generation, new plot documents, plot rows and shortcut tables.
 * WriteSection and ReadSection run the same section call on text in memory, where the mode gives
 * the direction and the version the reading rules; some tests go through a whole settings file
 * instead. The preferences are program-wide, so the fixture sets the defaults before and after
 * each test. The last test changes the section's own text and checks that the defaults undo it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/program_globals.h"
#include "core/commands/command_ids.h"
#include "core/commands/command_table.h"
#include "core/files/spice_dialect.h"
#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/services/services.h"
#include "core/tests/profile_test_util.h"
#include "engine/context/documents.h"
#include "engine/context/numeric_output.h"
#include "engine/context/run_host.h"
#include "engine/gen/generation_services.h"
#include "shell/prefs/default_records.h"
#include "shell/prefs/preference_options.h"
#include "shell/prefs/preferences_section.h"
#include "shell/prefs/shortcuts.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

std::string WriteSection() {
  std::string text;
  SettingsFileContext f;
  // The context appends to text through the pointer, and mode 1 makes the shared section call
  // write instead of read.
  f.OpenStringSink(&text);
  f.mode = 1;
  f.version = kSettingsFileVersion;
  SettingsPreferencesSection(f);
  return text;
}

// Reads body as the content of the section under the rules of the given version and returns the
// section's result. The body must end with a line break, because the [Next] header is put straight
// behind it to close the section.
int ReadSection(const std::string& body, std::uint32_t version, bool document = false) {
  SettingsFileContext f;
  EXPECT_EQ(f.OpenMemoryText(body + "[Next]\r\n"), 0);
  f.version = version;
  f.documentContext = document;
  return SettingsPreferencesSection(f);
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDefaultPreferences(); }
  // Settings() is replaced as a whole before the defaults are applied. In this order the
  // preference defaults have the last word on any field that both of them set.
  void TearDown() override {
    Settings() = SettingsState();
    SetDefaultPreferences();
  }
  testing::SettingsRoot root;
};

// Finds an option by its key in the settings file, or returns null. Some rows have no key, so the
// pointer is tested before the comparison.
const PreferenceOption* Row(const char* key) {
  InitPreferenceOptions();
  for (int i = 0; i < PreferenceOptionCount(); ++i) {
    const PreferenceOption& row = PreferenceOptionTable()[static_cast<std::size_t>(i)];
    if (row.key && std::strcmp(row.key, key) == 0) return &row;
  }
  return nullptr;
}

TEST_F(PreferencesTest, OptionTableHoldsItsRowsByGroupOnce) {
  InitPreferenceOptions();
  // The second call must not add the rows again: the counts below are those of one filling.
  InitPreferenceOptions();
  ASSERT_EQ(PreferenceOptionCount(), 85);
  std::map<int, int> perGroup;
  int keyed = 0;
  for (const PreferenceOption& row : PreferenceOptionTable()) {
    ++perGroup[row.group];
    keyed += row.key != nullptr;
  }
  // The five groups add up to the 85 rows. With 81 keys, four rows have no key in the file.
  EXPECT_EQ(perGroup, (std::map<int, int>{{24153, 23}, {24154, 14}, {24155, 16}, {23000, 25}, {6600, 7}}));
  EXPECT_EQ(keyed, 81);
  const PreferenceOption* warning = Row("Warning Time");
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->type, kPrefReal);
  EXPECT_EQ(warning->maximum, 30);
  EXPECT_STREQ(warning->format, "%.5g");
  EXPECT_EQ(Row("NodeRecalc")->type, kPrefUnsigned);
  EXPECT_EQ(Row("DYK_MDLOptimize")->controlId, 6607);
  EXPECT_EQ(Row("IC Warning")->controlId, 23019);
}

TEST_F(PreferencesTest, ResetsRestoreTheirGroupAndKeepTheNames) {
  PreferenceVariables& p = Preferences();
  Settings().userName = "Ada";
  p.smoothingFraction = ".5";
  p.warnings.fill(0);
  p.sound = 0;
  p.recentFilesSize = 7;  // the variable is refreshed from the list first
  GetProgramGlobals().RecentList(kRecentFiles).SetSize(12);
  // Resetting one group leaves the others alone, so sound stays 0. The list of recent files stays
  // at 12 because the outdated 7 in the variable is replaced by the list's size before the
  // variable is used.
  ResetPreferenceOptions(kPrefGroupWarnings);
  for (std::int32_t flag : p.warnings) EXPECT_EQ(flag, 1);
  EXPECT_EQ(p.sound, 0);
  EXPECT_EQ(GetProgramGlobals().RecentList(kRecentFiles).size, 12);
  // The reset of all groups also sets the sizes of the recent lists, 30 files and 10 components,
  // but does not touch the user name.
  ResetPreferenceOptions(kPrefAllGroups);
  EXPECT_EQ(p.smoothingFraction, ".1");
  EXPECT_EQ(p.sound, 1);
  EXPECT_EQ(Settings().userName, "Ada");
  EXPECT_EQ(GetProgramGlobals().RecentList(kRecentFiles).size, 30);
  EXPECT_EQ(GetProgramGlobals().RecentList(kRecentComponents).size, 10);

  // The buffer size is held between 1 and 127: 0 is raised, 500 is cut, and 64 passes unchanged.
  for (auto [in, out] : {std::pair{0, 1}, {500, 127}, {64, 64}}) {
    p.dataPointBufferSize = in;
    ClampDataPointBufferSize();
    EXPECT_EQ(p.dataPointBufferSize, out);
  }
}

TEST_F(PreferencesTest, FactoryRecordsHaveTheirValues) {
  const NamedColorTable& colors = NamedColors();
  EXPECT_EQ(colors.names[16], nullptr);
  const int node = NamedColorIndex("Node Number");
  EXPECT_EQ(colors.fonts[static_cast<std::size_t>(node)].colour, 0xFF00FFu);
  EXPECT_EQ(colors.fonts[static_cast<std::size_t>(node)].height, MulDiv(ProgramDefaultFontHeight(), 6, 8));
  // Colour values keep red in the lowest byte, so 0x98F951 is #51F998 in the file's notation, and
  // the 0xFF0000 of the grid text below is blue.
  EXPECT_EQ(colors.fonts[static_cast<std::size_t>(NamedColorIndex("Block Select"))].colour, 0x98F951u);
  EXPECT_EQ(colors.fonts[static_cast<std::size_t>(NamedColorIndex("Text Encrypt"))].colour, 0x800080u);
  EXPECT_EQ(colors.fonts[static_cast<std::size_t>(NamedColorIndex("MDL Window Background"))].colour,
            ProgramColor(kColorSlotButtonFace));
  const DefaultRecords& d = Defaults();
  EXPECT_EQ(d.g2d.format.scaling.values, (std::array<std::int32_t, 8>{1, 1, 1, 1, 0, 5, 5, 0}));
  EXPECT_STREQ(d.g2d.format.axis.formats.first[0].text, "2");
  EXPECT_EQ(d.performance.axis.scaleUnit[1], "Auto");
  EXPECT_STREQ(d.optimize.text, "6");
  EXPECT_STREQ(d.calculator.text, "3e");
  EXPECT_EQ(d.object.style.lineColor, 0x800000u);
  EXPECT_EQ(d.gridText.font.colour, 0xFF0000u);
  EXPECT_EQ(d.gridText.justifyV, 2);
  EXPECT_EQ(d.g2d.format.options.endMode, 17576);
  EXPECT_EQ(d.g2d.format.options.flags[kPlotTrackerMouse], 1);
  EXPECT_EQ(d.g2d.format.options.flags[kPlotMarginText], 1);
  EXPECT_EQ(d.g2d.format.options.flags[kPlotRuler], 0);
  EXPECT_EQ(d.numericOutput[kNumOut2D].flags[kNumOutModels], 0);
  EXPECT_STREQ(d.g2d.format.axis.formats.third[0].text, "3E");
  EXPECT_EQ(d.g2d.fft.numberOfPoints, "8192");

  ScalingOptions s;
  // Positions 5 and 6 have a minimum of 2, so their 1 and 0 are raised. The others are switches: 5
  // and 9 are neither 0 nor 1 and become 0, while a valid 1 stays.
  s.values = {5, 1, 0, 1, 0, 1, 0, 9};
  ScalingOptions::Validate(s);
  EXPECT_EQ(s.values, (std::array<std::int32_t, 8>{0, 1, 0, 1, 0, 2, 2, 0}));

  NumericOutputOptions o;
  const struct {
    int type;
    const char *from, *to;
  } kRanges[] = {{1, "FMIN", "FMAX"},   {5, "FMIN", "FMAX"},   {2, "DCMIN", "DCMAX"},
                 {0, "TSTART", "TMAX"}, {4, "TSTART", "TMAX"}, {7, "TSTART", "TMAX"}};
  for (const auto& r : kRanges) {
    // The same record is used for all six types, so each call has to overwrite both ends left by
    // the one before.
    SetNumericOutputRange(o, r.type);
    EXPECT_EQ(o.range[0], r.from) << r.type;
    EXPECT_EQ(o.range[1], r.to) << r.type;
  }

  AxisFormats from, to;
  SetFormatSpec(&from.formats.third[0], "7");
  SetFormatSpec(&to.formats.third[0], "4");
  to.further[0] = "kept";
  // With false, the third formats and the further texts of the target are left out of the copy:
  // "4" is not replaced by "7".
  CopyAxisFormats(to, from, false);
  EXPECT_STREQ(to.formats.third[0].text, "4");
  EXPECT_EQ(to.further[0], "kept");
}

// Opened as binary so that the line breaks arrive as stored and can be compared exactly. A file
// that cannot be opened gives an empty string, which then fails the comparison with the golden
// text.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PreferencesTest, WrittenSectionMatchesTheGoldenFileAndReadsBack) {
  // This value and the next two are fixed here so that the text does not depend on the machine or
  // on what is loaded.
  Settings().englishShortcutKeys = false;
  ThreadSettings() = ThreadPreferences{3, 1, 1};  // not the machine's count
  // The factory end mode is a command, named only once the command table
  // is loaded: the current mode reads the same with or without it.
  Defaults().g2d.format.options.endMode = -1;
  const std::string written = WriteSection();
  const std::string golden = ReadFile(std::string(ORVX_TEST_DATA) + "/preferences_section.txt");
  EXPECT_EQ(written, golden);
  // These keys are understood when reading but not written. Where a line break stands in front, it
  // ties the search to the start of a line, since a longer key may end in the same words.
  for (const char* readOnly :
       {"Operational Options=", "Convergance Asset=", "TagFormat=", "\r\nFormulaFormat=", "\r\nAlignZ="})
    EXPECT_EQ(written.find(readOnly), std::string::npos) << readOnly;
  EXPECT_NE(written.find("\r\nFTT FFT_NPts=8192\r\n"), std::string::npos);
  EXPECT_NE(written.find("\r\nFFT Num Out Write Main Header="), std::string::npos);

  // Everything changes, then the section brings it back.
  Preferences().sound = 0;
  // The changes reach into separate stores (preferences, default records, named colours and
  // sliders), so an equal second writing shows that the section restores each of them.
  Defaults().g2d.format.axis.scaleUnit[0] = "x";
  NamedColors().fonts[3].colour = 1;
  SliderDefaults().stepText = "1";
  Defaults().g3dPatchColor = 4;
  ASSERT_EQ(ReadSection(written, kSettingsFileVersion), 0);
  EXPECT_EQ(WriteSection(), written);
}

// Generation copies "Inertial Cancellation" into the run from the live
// preference, so a setting read from the file reaches the digital engine;
// with nothing registered the preference's default (on) applies.
TEST_F(PreferencesTest, GenerationTakesTheInertialCancellationPreference) {
  ScopedServicesReset reset;
  EXPECT_EQ(GenerationServices().InertialCancellation(), 1);
  InstallRunPreferences();
  EXPECT_EQ(GenerationServices().InertialCancellation(), 1);
  // The preferences were installed before this read and are not installed again, so the 0 from the
  // service cannot be a value taken at installation.
  ReadSection("Inertial Cancellation=No\r\n", kSettingsFileVersion);
  EXPECT_EQ(Preferences().inertialCancellation, 0);
  EXPECT_EQ(GenerationServices().InertialCancellation(), 0);
}

TEST_F(PreferencesTest, OldFilesAndBadValuesAreRepaired) {
  // A 7.x file: the option word sets only what its bits say.
  ReadSection("Operational Options=2048\r\n", FileVersion(7, 0));
  PreferenceVariables& p = Preferences();
  EXPECT_EQ(p.timeStamp, 1);
  // Sound is 1 by default. It drops to 0 here because the option word decides it and its bit is
  // clear in 2048, which has a single bit set.
  EXPECT_EQ(p.sound, 0);
  EXPECT_EQ(p.warnings[kWarnQuit], 0);
  EXPECT_EQ(p.inertialCancellation, 0);
  EXPECT_EQ(GlobalSettingValue(5658), "0");
  // The option word has switched off several preferences; the version 9 text below has to start
  // from the defaults again.
  SetDefaultPreferences();

  DefaultRecords& d = Defaults();
  // Each line needs a repair or an older rule. The unknown key does not end the reading, as the
  // SpiceType line after it still takes effect.
  const std::string body =
      "G2D Number of Grids X=1\r\n"
      "PFM Static Grids=True\r\n"
      "G3D PatchColor=gray\r\n"
      "CUSTOM_COLOR_3=#FF0000\r\n"
      "CUSTOM_COLOR_16=#00FF00\r\n"
      "Derivative Threshold=-5\r\n"
      "FTT FFT_NPts=\r\n"
      "G2D AutoScale Harmonics=\r\n"
      "NumberOfProcessorsToUse=0\r\n"
      "TagFormat=5\r\n"
      "AlignZ=No\r\n"
      "Same Y Scales=No\r\n"
      "Unknown Key=1\r\n"
      "General=1\r\n"
      "SpiceType=PSPICE\r\n"
      "Check DC Path To Ground=Yes\r\n";
  ReadSection(body, FileVersion(9, 0));
  // A grid count of 1 is raised to 2, the same minimum that ScalingOptions::Validate applies.
  EXPECT_EQ(d.g2d.format.scaling.values[kGridsX], 2);
  EXPECT_EQ(d.performance.scaling.values[kStaticGrids], 1);
  EXPECT_EQ(d.g3dPatchColor, 2);
  // The file has red first and the stored value has it in the lowest byte, so #FF0000 becomes
  // 0x0000FF.
  EXPECT_EQ(CustomColors()[3], 0x0000FFu);
  EXPECT_EQ(p.derivativeThreshold, 0);
  // An empty count is replaced by the default text and not kept as empty; the harmonics below get
  // their "10" in the same way.
  EXPECT_EQ(d.fftWindow.fft.numberOfPoints, "8192");
  EXPECT_EQ(d.g2d.fft.autoScaleHarmonics, "10");
  EXPECT_EQ(ThreadSettings().processorsToUse, 1);
  EXPECT_STREQ(d.fftWindow.format.tagY.text, "5");
  EXPECT_EQ(d.g2d.format.options.flags[kPlotAlignZ], 0);
  EXPECT_EQ(d.g2d.format.scaling.values[kSameYScales], 0);
  EXPECT_EQ(GlobalSettingValue(5656), "1");
  EXPECT_EQ(DefaultSpiceType(), kPSpice);
  SetDefaultSpiceType(kSpiceTypeNotStated);
  for (const CurveStyle& c : d.fftWindow.format.curves) EXPECT_EQ(c.curveKind, 0);

  // Version 10 ignores the old AlignZ key; an unknown patch name keeps the index.
  ReadSection("AlignZ=Yes\r\nG3D PatchColor=Purple\r\n", FileVersion(10, 0));
  // This 0 is left from the version 9 text. If version 10 still took the key, its Yes would have
  // made it 1.
  EXPECT_EQ(d.g2d.format.options.flags[kPlotAlignZ], 0);
  EXPECT_EQ(d.g3dPatchColor, 2);
  // In an 8.0 file custom colours are decimal.
  ReadSection("CUSTOM_COLOR_3=#FF0000\r\n", FileVersion(8, 0));
  // A decimal number cannot begin with '#', so the entry becomes 0 and does not keep the 0x0000FF
  // read earlier.
  EXPECT_EQ(CustomColors()[3], 0u);
  // Inside a document's file the section is not the program's.
  ReadSection("Sound=No\r\n", kSettingsFileVersion, true);
  EXPECT_EQ(p.sound, 1);
}

// A new 2D plot document starts from the 2D numeric-output defaults as the
// settings file left them; a later change of the defaults does not reach it.
TEST_F(PreferencesTest, NewPlotDocumentsTakeTheNumericOutputDefaults) {
  ReadSection(
      "G2D Num Out Write Models=True\r\nG2D Num Out Write Limits=False\r\n"
      "G2D Num Out Column Format=Vertical\r\nPFM Num Out Write Limits=True\r\n",
      kSettingsFileVersion);
  CG2DDoc plot(kAnalysisAC, kPlotNoPerformanceTexts);
  const NumericOutputSettings& s = plot.numericOut.settings;
  EXPECT_EQ(s.models, 1);
  // The PFM line in the same text says True, so this 0 also shows that the document takes the G2D
  // record and not the performance one.
  EXPECT_EQ(s.limits, 0);
  EXPECT_EQ(s.columnFormat, 1);
  for (std::int32_t on : {s.write, s.mainHeader, s.branchHeader, s.zeroModels, s.undefinedModels,
                          s.operatingPoint, s.measurementValues, s.noise, s.values, s.waveformHeader})
    EXPECT_EQ(on, 1);
  EXPECT_EQ(s.fileName, "");
  Defaults().numericOutput[kNumOut2D].flags[kNumOutWrite] = 0;
  EXPECT_EQ(plot.numericOut.settings.write, 1);
  // A document made after the change starts with the new default, while the earlier one keeps its
  // own copy.
  EXPECT_EQ(CG2DDoc(kAnalysisAC, kPlotNoPerformanceTexts).numericOut.settings.write, 0);
}

// New plot rows take the 2D curve styles and the scale and cursor formats
// of the preferences, as set at the factory and as read from the file; the
// numeric-output formats stay the rows' own.
TEST_F(PreferencesTest, PlotRowsTakeThe2DCurveStylesAndFormats) {
  // Both are references into program-wide records, so the check at the end sees the refreshed rows
  // without fetching them again.
  const PrefPlotDefaults& rows = GetProgramGlobals().prefAnalysisDefaults.plot;
  const PlotFormat& g2d = Defaults().g2d.format;
  for (std::size_t i = 0; i < rows.curves.size(); ++i)
    EXPECT_EQ(rows.curves[i].lineColor, g2d.curves[i].lineColor);
  // Two different colours make the loop above meaningful: it could not pass with one colour copied
  // to all rows.
  EXPECT_NE(rows.curves[0].lineColor, rows.curves[1].lineColor);
  EXPECT_STREQ(rows.formats.first[1].text, "2");
  EXPECT_STREQ(rows.formats.second[1].text, "3");
  EXPECT_STREQ(rows.formats.third[1].text, "");
  Defaults().g2d.format.curves[1].lineColor = 0x123456;
  // The text has no keys. The new colour reaches the rows through the copying that goes with
  // reading the section, even if nothing in it was set.
  ReadSection("", kSettingsFileVersion);
  EXPECT_EQ(rows.curves[1].lineColor, 0x123456u);
}

TEST_F(PreferencesTest, EndModeIsStoredByCommandNameAndTheSectionsLoadWithTheFile) {
  // The end mode is held as a command number but stored by name, and the shortcut line names its
  // command too, so both rows must be installed before writing or loading.
  InstallCommandRows({{"SCALE", "", kCmdScale, 0x80, 0, 0, 0, 0, 0, -1, 0, 0, 0},
                      {"REPLACE", "", 102, 0x4, 0x248, 0, 0, 0, 0, -1, 0x248, 0, 0}});
  Defaults().g2d.format.options.endMode = kCmdScale;
  EXPECT_NE(WriteSection().find("\r\nG2D EndMode=SCALE\r\n"), std::string::npos);

  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=10.00\r\n"
      "[Preferences]\r\nSound=No\r\nG2D EndMode=CURRENT_MODE\r\nEnglishShortCutKeys=Yes\r\n"
      "[Shortcuts]\r\nREPLACE=1102 ; Alt+N\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  EXPECT_EQ(Preferences().sound, 0);
  // CURRENT_MODE stands for no particular command and is held as -1, which replaces the SCALE set
  // above.
  EXPECT_EQ(Defaults().g2d.format.options.endMode, -1);
  EXPECT_TRUE(Settings().englishShortcutKeys);
  ASSERT_TRUE(AcceleratorTableAt(3));  // the schematic view's table is built after loading
  EXPECT_EQ(AcceleratorTableAt(3)->at(0).key, 'N');
  ASSERT_EQ(SaveSettings(), 0);
  const std::string saved = root.Read();
  EXPECT_NE(saved.find("\r\nSound=No\r\n"), std::string::npos);
  EXPECT_NE(saved.find("[Shortcuts]\r\nREPLACE=1102 ; Alt+N\r\n"), std::string::npos);
  // The command table is program-wide; it is emptied so that later tests do not find these two
  // rows.
  InstallCommandRows({});
}

TEST_F(PreferencesTest, QuietBatchKeepsTheStatusBarOff) {
  struct QuietHost : IRunHost {
    bool QuietBatch() override { return true; }
  };
  // Read once without a host to show that the line does switch the status bar on. The false at the
  // end is then the host's doing.
  ReadSection("Status Bar=Yes\r\n", kSettingsFileVersion);
  EXPECT_TRUE(Settings().statusBarShown);
  QuietHost host;
  SetRunHost(&host);
  ReadSection("Status Bar=Yes\r\n", kSettingsFileVersion);
  // The host is a local object, so its pointer is withdrawn before it goes out of scope.
  SetRunHost(nullptr);
  EXPECT_FALSE(Settings().statusBarShown);
}

}  // namespace
}  // namespace orvx

namespace orvx {
namespace {

// Every value of the section changed where its type allows: the words of
// the switches turned over, the first number of a value moved by one,
// and any other text lengthened.
std::string ChangedValues(const std::string& section) {
  static const std::map<std::string, std::string> kOther = {{"True", "False"}, {"False", "True"}, {"Yes", "No"},
                                                             {"No", "Yes"},     {"On", "Off"},     {"Off", "On"}};
  std::istringstream lines(section);
  std::string line, out;
  while (std::getline(lines, line)) {
    // std::getline stops at the line feed and leaves the carriage return, with which "True" would
    // not be found among the switch words.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) {
      out += line + "\r\n";
      continue;
    }
    std::string value = line.substr(eq + 1);
    // The whole value has to be a switch word; a text that merely contains one falls through to
    // the digit or the lengthening.
    if (auto found = kOther.find(value); found != kOther.end()) {
      value = found->second;
    } else if (const std::size_t digit = value.find_first_of("0123456789"); digit != std::string::npos) {
      // Only the first digit changes, and 9 goes down to 8 so that nothing is carried and the
      // length stays: 8192 becomes 9192 and -14 becomes -24.
      value[digit] = value[digit] == '9' ? '8' : static_cast<char>(value[digit] + 1);
    } else {
      value += "x";
    }
    out += line.substr(0, eq + 1) + value + "\r\n";
  }
  return out;
}

// Pairs the lines of two texts by position, up to the end of the shorter one, and returns the
// pairs that differ. An empty result compared with "" makes a failure list the affected keys.
std::string DifferentLines(const std::string& a, const std::string& b) {
  std::istringstream x(a), y(b);
  std::string l, m, out;
  while (std::getline(x, l) && std::getline(y, m))
    if (l != m) out += l + "  /  " + m + "\n";
  return out;
}

// The factory defaults are every key's default: after a file changed every
// value it could, the defaults write the section exactly as a fresh start.
TEST_F(PreferencesTest, DefaultsResetEveryKeyOfTheSection) {
  MainWindowSettings().updateServer = "";
  const std::string factory = WriteSection();
  // The three keys are added by hand behind the changed lines, to give them values that the
  // general change would not produce.
  ASSERT_EQ(ReadSection(ChangedValues(factory) + "UpdateServer=https://updates.test\r\nUpdatePublicKey=ab\r\nSpiceType=PSPICE\r\n",
                        kSettingsFileVersion),
            0);
  const std::string changed = WriteSection();
  // Without this check the test would also pass if the changed text had had no effect at all.
  ASSERT_NE(changed, factory);
  EXPECT_EQ(MainWindowSettings().updateServer, "https://updates.test");
  SetDefaultPreferences();
  EXPECT_EQ(DifferentLines(factory, WriteSection()), "");
  EXPECT_EQ(MainWindowSettings().updateServer, "");
  EXPECT_EQ(MainWindowSettings().updatePublicKey, "");
  EXPECT_EQ(MainWindowSettings().autoCheckForUpdates, 1);
}

}  // namespace
}  // namespace orvx
