// The thinning dialog's decisions: its choice texts, the ordinal rule, the
// leading-number reading and which controls can be used.
#include "core/utilities/reduce_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvx {
namespace {

TEST(ReduceData, ChoicesAndOrdinals) {
  std::vector<std::string> texts;
  for (int i = 0; i < kReduceChoiceCount; ++i) texts.push_back(OrdinalText(ReduceChoiceValue(i)));
  EXPECT_EQ(texts, (std::vector<std::string>{"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th",
                                             "9th", "10th", "15th", "20th", "30th", "40th", "50th", "100th",
                                             "200th", "300th", "400th", "500th", "1000th", "10000th",
                                             "100000th"}));
  EXPECT_EQ(ReduceChoiceValue(23), 0);
  struct Case {
    int n;
    const char* text;
  };
  for (const Case& c : {Case{0, "none"}, Case{11, "11th"}, Case{12, "12th"}, Case{13, "13th"},
                        Case{21, "21st"}, Case{22, "22nd"}, Case{23, "23rd"}, Case{111, "111th"},
                        Case{112, "112th"}, Case{101, "101st"}})
    EXPECT_EQ(OrdinalText(c.n), c.text) << c.n;
}

TEST(ReduceData, LeadingNumber) {
  struct Case {
    const char* text;
    int value;
  };
  for (const Case& c : {Case{"25", 25}, Case{"25th", 25}, Case{" 7 points", 7}, Case{"none", 0}, Case{"", 0},
                        Case{"99999999999999", 2147483647}})
    EXPECT_EQ(ParseOrdinalText(c.text), c.value) << c.text;
}

TEST(ReduceData, SettingsControls) {
  ReduceDataRequest r;
  r.templateId = kReduceSettingsTemplate;
  // Without data: keep-settings selected, thin-now disabled, save-every usable.
  auto s = reduce_dialog::Open(r);
  EXPECT_EQ(s.checkedRadio, kReduceKeepSettings);
  EXPECT_FALSE(s.thinNowEnabled);
  EXPECT_TRUE(s.saveEveryEnabled);
  EXPECT_EQ(reduce_dialog::RadioChecked(r, kReduceThinNow).checkedRadio, kReduceKeepSettings);
  // With data: thin-now selected, save-every only with keep-settings.
  r.hasData = 1;
  s = reduce_dialog::Open(r);
  EXPECT_EQ(s.checkedRadio, kReduceThinNow);
  EXPECT_FALSE(s.saveEveryEnabled);
  EXPECT_TRUE(reduce_dialog::RadioChecked(r, kReduceKeepSettings).saveEveryEnabled);
  // A curve that needs every point fixes plot-every.
  r.needsAllPoints = 1;
  EXPECT_FALSE(reduce_dialog::Open(r).plotEveryEnabled);
  // OK: texts without a number keep the value, 0 becomes 1.
  r.plotEvery = 4;
  r.saveEvery = 6;
  reduce_dialog::Accept(r, "none", "0", kReduceThinNow, false);
  EXPECT_EQ(r.plotEvery, 4);
  EXPECT_EQ(r.saveEvery, 1);
  EXPECT_EQ(r.thinNow, 1);
}

}  // namespace
}  // namespace orvx
