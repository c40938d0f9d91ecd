// The waveform pages of a SPICE source: the VALUE a page builds, the page a
// VALUE fills, the field labels, and the built-in presets of the sources
// and stimuli.
#include "schematic/model_dialogs/source_waveforms.h"

#include <gtest/gtest.h>

#include "core/text/scan.h"
#include "schematic/model_dialogs/attribute_presets.h"

namespace orvx {
namespace {

// The parts come in a fixed order: DC, AC, the waveform's name, then its parameters. Empty parts
// are left out where the text stays readable without them.
TEST(SourceWaveforms, PageBuildsValue) {
  WaveformPage pulse;
  pulse.dc = "0";
  pulse.acMagnitude = "1";
  pulse.acPhase = "0";
  pulse.parameters[0] = "0";
  pulse.parameters[1] = "5";
  // Parameter 2 is left empty on purpose. Parameters are told apart by position, so the gap is
  // written as 0 to keep 10n in fourth place, while empty ones after the last are dropped.
  pulse.parameters[3] = "10n";
  EXPECT_EQ(BuildSourceValue(1, pulse), "DC 0 AC 1 0 Pulse 0 5 0 10n");

  WaveformPage phase;
  // A phase alone still needs a magnitude in front of it, so 0 is written there. No DC part
  // appears because that field is empty.
  phase.acPhase = "90";
  EXPECT_EQ(BuildSourceValue(2, phase), "AC 0 90 Sin");

  WaveformPage pwl;
  pwl.dc = "1";
  pwl.points = "0,0 1u,1";
  EXPECT_EQ(BuildSourceValue(kWaveformTabPwl, pwl), "DC 1 PWL 0,0 1u,1");

  WaveformPage define;
  // The DC field is filled to show that the Define page ignores it: the text is taken as it
  // stands.
  define.dc = "7";
  define.define = "MYSOURCE";
  EXPECT_EQ(BuildSourceValue(kWaveformTabDefine, define), "MYSOURCE");

  // An expression typed into a parameter field is braced there too.
  WaveformPage expression;
  expression.parameters[0] = " 2*VMAX ";
  expression.parameters[1] = "VMAX";
  EXPECT_EQ(BuildSourceValue(3, expression), "Exp {2*VMAX} VMAX");
  // Building the value also changes the page, so the field shows the same trimmed and braced text
  // that went into the value.
  EXPECT_EQ(expression.parameters[0], "{2*VMAX}");
}

TEST(SourceWaveforms, DefaultsAndLabels) {
  WaveformPage pages[kWaveformTabCount];
  // Filled beforehand to show that setting the defaults also empties the Define page and does not
  // only add texts.
  pages[kWaveformTabDefine].define = "old";
  SetWaveformPageDefaults(pages);
  EXPECT_EQ(BuildSourceValue(1, pages[1]), "DC 0 AC 1 0 Pulse 0 5 100n 10n 10n 400n 1u");
  EXPECT_EQ(BuildSourceValue(6, pages[6]), "DC 0 AC 1 0 Noise 10n 1 0 1u");
  EXPECT_EQ(pages[kWaveformTabPwl].points, "0,1 100n,2 400n,3 500n,4 600n,1 700n,2 1u,0");
  EXPECT_EQ(pages[kWaveformTabDefine].define, "");
  // Field numbers start at 0 but the labels at 1. The last argument picks the current source,
  // which gives I1 in place of V1.
  EXPECT_EQ(WaveformFieldLabel(1, 0, true), "I1");
  EXPECT_EQ(WaveformFieldLabel(1, 1, false), "V2");
  EXPECT_EQ(WaveformFieldLabel(2, 0, false), "VO");
  EXPECT_EQ(WaveformFieldLabel(5, 1, true), "IA");
  EXPECT_EQ(SavedValueName(7), "Saved_Gaussian");
  EXPECT_EQ(WaveformFieldHint(1, 0, true), 3061);
  EXPECT_EQ(WaveformFieldHint(1, 0, false), 3060);
  // Only labels that name a voltage or a current need two hints. The first Noise field has the
  // same one for both kinds of source, and a field without a hint gives 0.
  EXPECT_EQ(WaveformFieldHint(6, 0, true), WaveformFieldHint(6, 0, false));
  EXPECT_EQ(WaveformFieldHint(2, 6, false), 0);
  EXPECT_EQ(WaveformFieldHint(kWaveformTabPwl, 0, false), 0);
  const char* labels[] = {"None", "Pulse", "Sin", "Exp", "PWL", "SFFM", "Noise", "Gaussian", "Define"};
  for (int tab = 0; tab < kWaveformTabCount; ++tab) {
    EXPECT_STREQ(WaveformTabRow(tab).label, labels[tab]);
    // Tabs 1 to 3 use the templates in reverse, 246, 245 and 244, while the others follow 243 +
    // tab, so tab 4 has 247.
    EXPECT_EQ(WaveformTabRow(tab).pageTemplate, 243 + (tab == 1 ? 3 : tab == 2 ? 2 : tab == 3 ? 1 : tab));
  }
}

TEST(SourceWaveforms, ValueFillsItsPage) {
  // One page is used for all the calls, so each parse must also clear what the one before left.
  // That is why the DC field is expected to be empty after the empty text.
  WaveformPage page;
  EXPECT_EQ(ParseSourceValueText("DC 0 AC 1 0 Pulse 0 5 0 10n", nullptr, page), 1);
  EXPECT_EQ(page.dc, "0");
  EXPECT_EQ(page.acMagnitude, "1");
  EXPECT_EQ(page.parameters[1], "5");
  EXPECT_EQ(page.parameters[3], "10n");
  EXPECT_EQ(page.parameters[4], "");
  EXPECT_EQ(ParseSourceValueText("DC 2 PWL 0,0 1u,1", nullptr, page), kWaveformTabPwl);
  EXPECT_EQ(page.points, "0,0 1u,1");
  EXPECT_EQ(page.dc, "2");
  // Nothing to read: no waveform, empty fields.
  EXPECT_EQ(ParseSourceValueText("", nullptr, page), kWaveformTabNone);
  EXPECT_EQ(page.dc, "");
  // A text the reader cannot split stays whole on the Define page, so that
  // building a page's value never loses it.
  for (const char* odd : {"MYSRC", "DC 1 2 3 4"}) {
    // "DC 1 2 3 4" starts like a readable value but has numbers left over. It is kept whole and
    // not cut after the part that was understood.
    EXPECT_EQ(ParseSourceValueText(odd, nullptr, page), kWaveformTabDefine) << odd;
    EXPECT_EQ(page.define, odd);
  }
}

// The result tells whether the text was changed. Outer spaces are removed and an expression is
// braced, but a plain name, a text already in braces and a number with a LOT tolerance stay as
// they are.
TEST(SourceWaveforms, NumberTextNormalised) {
  struct Case {
    const char* typed;
    const char* shown;
    int changed;
  } cases[] = {{"10n", "10n", 0},     {"  4.7k ", "4.7k", 1},  {"VMAX", "VMAX", 0},
               {"{2*A}", "{2*A}", 0}, {"2*A", "{2*A}", 1},     {"1k LOT 5%", "1k LOT 5%", 0}};
  for (const Case& c : cases) {
    std::string text = c.typed;
    EXPECT_EQ(NormalizeNumberText(nullptr, text, 1), c.changed) << c.typed;
    EXPECT_EQ(text, c.shown) << c.typed;
  }
}

TEST(AttributePresets, BuiltInSourcePresets) {
  // The preset table is shared by the whole process, so it is emptied first to keep other tests
  // from affecting this one.
  WaveformPresets() = WaveformPresetTable{};
  WaveformPresets().entries[1][3][4] = {"Mine", "DC 1"};
  // The -1 restores every tab of block 1, which also removes the user's own entry put in slot 4 of
  // tab 3 above. The next call names one tab and leaves the others of its block empty.
  RestoreSourcePresets(1, -1);
  RestoreSourcePresets(kPresetBlockVoltageSource, 1);
  // These are references into the live table, so the checks after ClearSourcePresets see its
  // effect without a new lookup.
  const auto& current = WaveformPresets().entries[1];
  const auto& voltage = WaveformPresets().entries[kPresetBlockVoltageSource];
  EXPECT_EQ(current[1][1].value, "DC 0 AC 1 0 Pulse 0 5m 100n 20n 20n 400n 1u");
  // The same preset differs by kind of source: the pulse reaches 5 for a voltage and 5m for a
  // current.
  EXPECT_EQ(voltage[1][1].value, "DC 0 AC 1 0 Pulse 0 5 100n 20n 20n 400n 1u");
  EXPECT_EQ(current[1][3].value, "DC 0 AC 1 0 Pulse -5 5m 0 500n 500n 0 1u");
  EXPECT_EQ(current[5][2].value, "DC 0 AC 1 0 SFFM 2m 1m 8Meg 4 1Meg");
  EXPECT_EQ(current[3][4].name, "");
  EXPECT_EQ(current[0][0].name, "Default");
  EXPECT_EQ(current[8][0].name, "");
  EXPECT_EQ(voltage[2][1].name, "");  // only the Pulse tab of this block
  const std::string repeat3 = current[4][4].value;
  EXPECT_NE(repeat3.find("FOR 5  (325u,0)"), std::string::npos);
  EXPECT_NE(repeat3.find("(390u,0)  ENDREPEAT"), std::string::npos);
  ClearSourcePresets(1, 1, true);
  // With these arguments the Default in slot 0 survives and the other presets of the tab go.
  EXPECT_EQ(current[1][0].name, "Default");
  EXPECT_EQ(current[1][1].name, "");
}

TEST(AttributePresets, BuiltInStimulusPresets) {
  StimulusPresets().clear();
  // Two records of the user's own: one in a spare slot of width 4, which has built-in presets, and
  // one for width 3, which has none. Restoring everything must remove both.
  SaveStimulusPreset(4, 5, "Mine", "+0ns 1", "4");
  SaveStimulusPreset(3, 0, "Odd", "+0ns 1", "111");
  RestoreStimulusPresets(-1);
  ASSERT_EQ(StimulusPresets().size(), 5u);
  EXPECT_EQ(StimulusPresets()[2].key, 4);
  EXPECT_EQ(StimulusPresets()[2].name[3], "Repeat1");
  EXPECT_EQ(StimulusPresets()[2].format[1], "1111");
  EXPECT_EQ(StimulusPresets()[2].name[5], "");
  EXPECT_EQ(StimulusPresets()[3].value[1].substr(0, 24), "\r\n +label=Start \r\n +0ns ");
  SaveStimulusPreset(3, 0, "Odd", "+0ns 1", "111");
  RestoreStimulusPresets(4);
  ASSERT_EQ(StimulusPresets().size(), 6u);
  // Restoring one width takes its record out and appends a new one. The record for 3 was last at
  // index 5, slides to 4 when the old 4 goes, and the new 4 takes index 5.
  EXPECT_EQ(StimulusPresets()[4].key, 3);
  EXPECT_EQ(StimulusPresets()[5].key, 4);
  // A width without built-in presets only loses its records.
  RestoreStimulusPresets(3);
  EXPECT_EQ(StimulusPresets().size(), 5u);
  EXPECT_EQ(FindStimulusPreset(3), nullptr);
}

}  // namespace
}  // namespace orvx
