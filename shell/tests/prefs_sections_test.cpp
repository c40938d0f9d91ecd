/*
 * Checks the preferences that have stores of their own, namely text styles, rainbow colours and
 * slider defaults, both in their factory state and in the form they take in a file. Write and Read
 * run a section handler on text in memory, the slider keys go through a table of bindings, and the
 * last test sends palettes, rainbow and styles through a settings file. The stores are
 * program-wide, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/profile_names.h"
#include "core/tests/profile_test_util.h"
#include "shell/prefs/rainbow_colors.h"
#include "shell/prefs/slider_preferences.h"
#include "shell/prefs/text_styles.h"
#include "shell/settings/settings_file.h"
#include "shell/tests/settings_test_util.h"

namespace orvx {
namespace {

using testing::SectionBody;
using testing::SettingsRoot;

// Returns the text that a section handler writes. With hex the colours appear as #RRGGBB, without
// it as palette numbers.
template <typename Handler>
std::string Write(Handler handler, bool hex = true) {
  return testing::WrittenBy(handler, hex);
}
template <typename Handler>
void Read(Handler handler, const std::string& body) {
  testing::ReadBy(handler, body, FileVersion(11, 0));
}

// Splits at each line break and steps over both of its characters: in "A\r\nB\r\n" the second
// search starts at 3. Text behind the last break is not returned, so a closing break adds no empty
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

class PrefsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ResetTextStyles();
    ResetRainbowColors();
    ResetSliderDefaults();
  }
};

TEST_F(PrefsTest, FactoryStylesAreWrittenOneLineEach) {
  ResetTextStyles();
  const std::vector<std::string> lines = Lines(Write(MasterStyleSectionHandler));
  ASSERT_EQ(lines.size(), 9u);
  const std::vector<std::string> expected = {
      "Style=StyleName=\"Normal\",Height=-14,FStyle=0,Color=#000000,Name=\"Arial\"",
      "Style=StyleName=\"Big\",Height=-18,FStyle=0,Color=#000000,Name=\"Arial\"",
      "Style=StyleName=\"Small\",Height=-10,FStyle=0,Color=#000000,Name=\"Arial\"",
      "Style=StyleName=\"Normal Bold\",Height=-15,FStyle=4,Color=#000000,Name=\"Arial\"",
      "Style=StyleName=\"Normal Italic\",Height=-15,FStyle=2,Color=#000000,Name=\"Arial\"",
      "Style=StyleName=\"Maroon Comic\",Height=-14,FStyle=0,Color=#800000,Name=\"Comic Sans MS\"",
      "Style=StyleName=\"Blue Courier\",Height=-16,FStyle=0,Color=#0000FF,Name=\"Courier\"",
      "Style=StyleName=\"Green Sans Serif\",Height=-13,FStyle=0,Color=#008000,Name=\"MS Shell Dlg\"",
      "Style=StyleName=\"Hot\",Height=-14,FStyle=4,Color=#FF0000,Name=\"Garamond\""};
  EXPECT_EQ(lines, expected);
  // With palette numbers the colours are the nearest entries.
  EXPECT_EQ(Lines(Write(MasterStyleSectionHandler, false))[8],
            "Style=StyleName=\"Hot\",Height=-14,FStyle=4,Color=9,Name=\"Garamond\"");
}

TEST_F(PrefsTest, StyleLinesAreReadBack) {
  ResetTextStyles();
  const std::string written = Write(MasterStyleSectionHandler);
  // Emptied so that the styles written next can only come from the text.
  TextStyles().clear();
  Read(MasterStyleSectionHandler, written);
  EXPECT_EQ(Write(MasterStyleSectionHandler), written);

  // Reading replaces the list instead of adding to it: nine styles are there before, three after.
  // The key is matched without case, other keys are skipped, and a field that is absent keeps its
  // zero or empty value.
  Read(MasterStyleSectionHandler,
       "style=StyleName=A,Height=-20\r\n"
       "Other=StyleName=B\r\n"
       "STYLE=Height=-9,FStyle=2,Color=NONE,Name=\"Courier, New\"\r\n"
       "Style=StyleName=\"x, y\",Color=12\r\n");
  const std::vector<NamedTextStyle>& styles = TextStyles();
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_EQ(styles[0].name, "A");
  EXPECT_EQ(styles[0].font.height, -20);
  EXPECT_EQ(styles[0].font.style, 0);
  EXPECT_EQ(styles[0].font.colour, 0u);
  EXPECT_EQ(styles[0].font.face, 0);
  EXPECT_EQ(styles[1].name, "");  // no StyleName
  EXPECT_EQ(styles[1].font.colour, ColorNone);
  // A comma inside quotes belongs to the value and does not start a new field.
  EXPECT_EQ(FontFaceName(styles[1].font.face), "Courier, New");
  EXPECT_EQ(styles[2].name, "x, y");
  EXPECT_EQ(styles[2].font.colour, 0xFF0000u);  // palette entry 12

  // A quote or line break in a name would garble the line: it is written as
  // an apostrophe or a blank and the line still reads back whole.
  TextStyles() = {{styles[2].font, "say \"hi\"\r\nnow"}};
  // The argument is evaluated first, so the text is complete before the handler replaces the list
  // it was made from.
  Read(MasterStyleSectionHandler, Write(MasterStyleSectionHandler));
  ASSERT_EQ(TextStyles().size(), 1u);
  // The carriage return and the line feed are replaced one by one, which gives two blanks.
  EXPECT_EQ(TextStyles()[0].name, "say 'hi'  now");
  EXPECT_EQ(TextStyles()[0].font.colour, 0xFF0000u);
}

TEST_F(PrefsTest, StyleComboOffersTheNamesAndFindsTheMatchingStyle) {
  ResetTextStyles();
  const std::vector<StyleComboEntry> combo = FillStyleNameCombo();
  // The nine styles follow a prompt at position 0. The data is the index of the style, one less
  // than its position, and -1 for the prompt.
  ASSERT_EQ(combo.size(), 10u);
  EXPECT_EQ(combo[0].text, "<Select Style>");
  EXPECT_EQ(combo[0].data, -1);
  EXPECT_EQ(combo[9].text, "Hot");
  EXPECT_EQ(combo[9].data, 8);

  FontDesc hot = TextStyles()[8].font;
  EXPECT_EQ(SelectMatchingStyle(combo, hot), 9);
  hot.lineHeight = 20;  // not compared
  EXPECT_EQ(SelectMatchingStyle(combo, hot), 9);
  hot.colour = 0;
  // No style has this colour any more, so the selection goes back to the prompt.
  EXPECT_EQ(SelectMatchingStyle(combo, hot), 0);
  // Two equal styles: the first.
  EXPECT_EQ(SelectMatchingStyle(combo, TextStyles()[3].font), 4);
  TextStyles().push_back(TextStyles()[0]);
  // The list is built anew because the copy was added after combo was filled; the original at
  // position 1 still wins over the copy at the end.
  EXPECT_EQ(SelectMatchingStyle(FillStyleNameCombo(), TextStyles()[0].font), 1);
}

TEST_F(PrefsTest, RainbowHandsOutColoursInTurnAndIsNeverEmpty) {
  ResetRainbowColors();
  EXPECT_EQ(RainbowColors().size(), 64u);
  EXPECT_EQ(RainbowColor(0), 0x0000FFu);  // #FF0000
  EXPECT_EQ(RainbowColor(4), 0x0079FEu);  // #FE7900
  EXPECT_EQ(RainbowColor(15), 0x585858u);
  EXPECT_EQ(RainbowColor(16), 0xAB915Au);  // #5A91AB
  EXPECT_EQ(RainbowColor(17), 0x3D6283u);  // #83623D
  EXPECT_EQ(RainbowColor(18), 0x9107B8u);  // #B80791
  EXPECT_EQ(RainbowColor(24), 0x8D7DFFu);  // #FF7D8D
  EXPECT_EQ(RainbowColor(63), 0x202020u);  // #202020
  // The index wraps at the number of colours, so 64 starts again with the first.
  EXPECT_EQ(RainbowColor(64), RainbowColor(0));

  SetRainbowColors({0x0000FF, 0x00FF00, 0xFF0000});
  for (int branch : {0, 3, 6}) EXPECT_EQ(RainbowColor(branch), 0x0000FFu) << branch;
  // With three colours, 4 leaves a remainder of 1 and takes the second.
  EXPECT_EQ(RainbowColor(4), 0x00FF00u);

  EXPECT_EQ(Write(RainbowSectionHandler), "Color=#FF0000\r\nColor=#00FF00\r\nColor=#0000FF\r\n");
  // Four of the five lines count: NONE is kept as a colour of its own, 12 is looked up in the
  // palette, and the unreadable zz becomes black instead of being dropped.
  Read(RainbowSectionHandler, "Color=#00FF00\r\ncolor=NONE\r\nCOLOR=12\r\nOther=#FFFFFF\r\nColor=zz\r\n");
  EXPECT_EQ(RainbowColors(), (std::vector<ColorValue>{0x00FF00, ColorNone, 0xFF0000, 0}));
  EXPECT_EQ(Write(RainbowSectionHandler),
            "Color=#00FF00\r\nColor=None\r\nColor=#0000FF\r\nColor=#000000\r\n");

  Read(RainbowSectionHandler, "Other=1\r\n");
  // A section without a colour line does not keep the old colours; it leaves a single black entry.
  EXPECT_EQ(RainbowColors(), std::vector<ColorValue>{0});
  // An empty list is also turned into one black entry, so the lookup in turn always has a colour
  // to return.
  SetRainbowColors({});
  EXPECT_EQ(RainbowColor(5), 0u);
  EXPECT_EQ(RainbowColors().size(), 1u);
}

TEST_F(PrefsTest, SliderDefaultsAndTheirPreferenceKeys) {
  SliderPreferences& p = SliderDefaults();
  p.showSlider = 1;
  p.stepText = "25";
  p.dockSide = kSliderDockFloat;
  p.font.height = -40;
  SetFormatSpec(&p.format, "5E");
  ResetSliderDefaults();
  EXPECT_EQ(p.showSlider, 0);
  EXPECT_STREQ(p.format.text, "3");
  EXPECT_EQ(p.stepText, "10");
  EXPECT_EQ(p.dockSide, kSliderDockRight);
  EXPECT_EQ(FontFaceName(p.font.face), "Arial");
  EXPECT_EQ(p.font.height, ProgramDefaultFontHeight());

  SliderPreferences written;
  written.showSlider = 1;
  written.font.height = -12;
  // A font holds its face as an index into the table of face names, so the name is looked up here
  // and turned back with FontFaceName.
  written.font.face = static_cast<std::int16_t>(FontFaceIndex("Courier New"));
  SetFormatSpec(&written.format, "4G");
  written.stepText = "2.5";
  written.dockSide = kSliderDockBottom;
  // The bindings refer to the fields of the record passed in, so the record has to live as long as
  // the rows are in use.
  auto rows = SliderPreferenceBindings(written);
  std::string text;
  {
    CProfileFile f;
    f.OpenStringSink(&text);
    f.mode = 1;
    f.WriteBindings(rows.data(), static_cast<int>(rows.size()));
  }
  EXPECT_NE(text.find("Show Slider=Yes\r\n"), std::string::npos);
  EXPECT_NE(text.find("Slider Pos Default=Bottom\r\n"), std::string::npos);

  SliderPreferences back;
  auto backRows = SliderPreferenceBindings(back);
  CProfileFile f;
  // The side is given twice. Bottom is read first and the unknown Sideways after it, so the later
  // line decides.
  ASSERT_EQ(f.OpenMemoryText(text + "Slider Pos Default=Sideways\r\n[Next]\r\n"), 0);
  f.ExchangeSection(nullptr, backRows.data(), static_cast<int>(backRows.size()));
  EXPECT_EQ(back.showSlider, 1);
  EXPECT_FALSE(back.font.DiffersWithColour(written.font));
  EXPECT_STREQ(back.format.text, "4G");
  EXPECT_EQ(back.stepText, "2.5");
  EXPECT_EQ(back.dockSide, kSliderDockLeft);  // an unknown side is the left
}

// The three sections travel through the settings file with the rest.
TEST_F(PrefsTest, SettingsFileReadsAndWritesTheThreeSections) {
  SettingsRoot root;
  root.Write(
      "[Main]\r\nFileType=ORVX.DAT\r\nVersion=11.00\r\n"
      "[Palettes]\r\nPALETTE_2=#FFFFFF\r\nPALETTE_20=#FF8000\r\n"
      "[Rainbow]\r\nColor=#010203\r\nColor=#040506\r\n"
      "[Master Style]\r\nStyle=StyleName=\"Mine\",Height=-22,FStyle=1,Color=#00FF00,Name=\"Verdana\"\r\n");
  ASSERT_EQ(LoadSettings(nullptr), 0);
  // The file gives white for entry 2, yet the entry keeps its default, while entry 20 takes its
  // value: not every palette entry can be set from a file.
  EXPECT_EQ(ProgramColor(2), DefaultPaletteColor(2));
  EXPECT_EQ(ProgramColor(20), 0x0080FFu);
  EXPECT_EQ(RainbowColors(), (std::vector<ColorValue>{0x030201, 0x060504}));
  ASSERT_EQ(TextStyles().size(), 1u);
  EXPECT_EQ(TextStyles()[0].name, "Mine");

  ASSERT_EQ(SaveSettings(), 0);
  const std::string text = root.Read();
  const std::vector<std::string> palettes = SectionBody(text, "Palettes");
  // All 64 entries are written, changed or not, and entry 2 goes out with its default colour.
  ASSERT_EQ(palettes.size(), 64u);
  EXPECT_EQ(palettes[2], "PALETTE_2=#008000");
  EXPECT_EQ(palettes[20], "PALETTE_20=#FF8000");
  EXPECT_EQ(SectionBody(text, "Rainbow"), (std::vector<std::string>{"Color=#010203", "Color=#040506"}));
  EXPECT_EQ(SectionBody(text, "Master Style"),
            std::vector<std::string>{
                "Style=StyleName=\"Mine\",Height=-22,FStyle=1,Color=#00FF00,Name=\"Verdana\""});

  // The factory defaults put everything back.
  SetDefaultSettings(true);
  EXPECT_EQ(ProgramColor(20), DefaultPaletteColor(20));
  EXPECT_EQ(RainbowColors().size(), 64u);
  EXPECT_EQ(TextStyles().size(), 9u);
  // And the saved file reads back to the same settings.
  ASSERT_EQ(LoadSettings(nullptr), 0);
  ASSERT_EQ(SaveSettings(), 0);
  EXPECT_EQ(root.Read(), text);
}

}  // namespace
}  // namespace orvx
