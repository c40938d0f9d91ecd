/*
 * Drives the settings page for distortion output without a window. The page state edits the
 * caller's settings in place, so the tests act through the page and then read the settings. List
 * lines reach items through the order array, while ticks, scales and formats are stored by item
 * and stay with it when lines move.
 */
#include "plots/distortion/distortion_output_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/analysis_kinds.h"

namespace orvx {
namespace {

class DistPage : public ::testing::Test {
 protected:
  void SetUp() override { InitDistortionOutputSettings(settings); }
  DistortionOutputSettings settings;
};

TEST_F(DistPage, ListMovesAndTicks) {
  DistortionOutputPageState page(&settings, kAnalysisHmDistortion, {});
  ASSERT_EQ(page.Lines().size(), 189u);
  EXPECT_EQ(page.Selected(), 0);
  EXPECT_EQ(page.Lines()[1], (DistPageLine{"VIN", 1, false}));
  EXPECT_FALSE(page.MoveSelected(-1));  // the first line up
  ASSERT_TRUE(page.MoveSelected(1));
  EXPECT_EQ(page.Selected(), 1);
  EXPECT_EQ(settings.order[0], 1);
  EXPECT_EQ(settings.order[1], 0);
  EXPECT_EQ(page.SelectedItem(), 0);
  EXPECT_TRUE(page.Modified());
  ASSERT_TRUE(page.Select(188));
  EXPECT_FALSE(page.MoveSelected(1));  // the last line down

  page.SetCheck(0, true);  // line 0 now shows item 1
  EXPECT_EQ(settings.shown[1], 1);
  page.TickAll(false);
  EXPECT_EQ(std::count(settings.shown.begin(), settings.shown.end(), 1), 0);
  page.TickAll(true);
  EXPECT_EQ(std::count(settings.shown.begin(), settings.shown.end(), 1), 189);
  page.Fill();  // the order and ticks survive a refill
  EXPECT_EQ(page.Lines()[0], (DistPageLine{"VIN", 1, true}));
  EXPECT_EQ(page.Selected(), 188);
}

TEST_F(DistPage, ScalingFormatsApplyToAllAndReset) {
  DistortionOutputPageState page(&settings, kAnalysisImDistortion, {0x24314240});
  page.Reset();
  // Reset marks the page as modified, which would hide whether the calls below do so.
  page.ClearModified();
  EXPECT_EQ(page.Lines().size(), 29u);  // one curve: 4 + 25 items
  ASSERT_TRUE(page.Select(20));  // H1V(dB)
  EXPECT_FALSE(page.SetScaleFactor("None"));  // unchanged: not modified
  EXPECT_FALSE(page.SetScaleUnits("Auto"));
  EXPECT_FALSE(page.Modified());
  EXPECT_TRUE(page.SetScaleFactor("m"));
  EXPECT_TRUE(page.SetScaleUnits("Volts"));
  EXPECT_EQ(page.Lines()[20].text, "H1V(mVolts)");
  EXPECT_TRUE(page.Modified());
  // The format is changed through a pointer, past the page, so FormatChanged has to tell it
  // afterwards.
  SetFormatSpec(page.SelectedFormat(), "5E");
  page.FormatChanged();
  EXPECT_EQ(page.FormatLabel(), settings.format[20].GetLabel());
  ASSERT_TRUE(page.ApplyToAll());
  for (int i = 0; i < 29; ++i) {
    EXPECT_EQ(settings.scaleFactor[i], "m");
    EXPECT_EQ(settings.scaleUnits[i], "Volts");
    EXPECT_STREQ(settings.format[i].text, "5E");
  }
  page.Reset();
  EXPECT_EQ(settings.scaleFactor[20], "None");
  EXPECT_STREQ(settings.format[20].text, "3");
  EXPECT_TRUE(page.Modified());

  // No selection: the scale texts, the format and Apply to all do nothing.
  ASSERT_TRUE(page.Select(-1));
  EXPECT_FALSE(page.SetScaleFactor("k"));
  EXPECT_EQ(page.SelectedFormat(), nullptr);
  EXPECT_FALSE(page.ApplyToAll());
  EXPECT_EQ(settings.scaleFactor[0], "None");
}

TEST_F(DistPage, ChoiceLists) {
  const std::vector<std::string> factors(DistScaleFactorChoices().begin(), DistScaleFactorChoices().end());
  EXPECT_EQ(factors, (std::vector<std::string>{"Auto", "None", "T", "G", "Meg", "K", "m", "u", "n", "p", "f"}));
  const auto units = DistScaleUnitChoices();
  ASSERT_EQ(units.size(), 37u);
  // The literal is split because C is a hex digit and would otherwise be read as part of the
  // escape. The degree sign is the single byte B0, not UTF-8.
  EXPECT_STREQ(units[3], "\xB0" "C");
  EXPECT_STREQ(units[33], "V/Sqrt(Hz)");
  EXPECT_STREQ(units[36], "Watts");
}

}  // namespace
}  // namespace orvx
