#include "core/utilities/time_texts.h"

#include <gtest/gtest.h>

#include "core/services/services.h"
#include "core/utilities/small_texts.h"

namespace orvx {
namespace {

class TimeTexts : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeTextLocale(&classic); }
  void TearDown() override {
    SetTimeTextLocale(nullptr);
    DateTimeStampSettings() = StampPreferences();
  }
  std::locale classic = std::locale::classic();
  // 17 Dec 2026, 09:05:03
  std::tm when = [] {
    std::tm t{};
    t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 17, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 3;
    return t;
  }();
};

TEST_F(TimeTexts, StampsFollowThePreferences) {
  StampPreferences& stamp = DateTimeStampSettings();
  EXPECT_EQ(FormatDateTimeStamp(when, true, 100), "");
  stamp.dateStamp = 1;
  EXPECT_EQ(FormatDateTimeStamp(when, true, 100), "Date 12/17/26");  // no blank after the date
  stamp.timeStamp = 1;
  EXPECT_EQ(FormatDateTimeStamp(when, true, 100), "Date 12/17/26 Time 09:05:03");
  EXPECT_EQ(FormatDateTimeStamp(when, false, 100), "12/17/26 09:05:03");
  EXPECT_EQ(FormatDateTimeStamp(when, false, 9), "12/17/26");  // cut to the buffer, no room for the blank
  EXPECT_EQ(FormatDateTimeStamp(when, false, 0), "");
  stamp.dateStamp = 0;
  EXPECT_EQ(FormatDateTimeStamp(when, true, 100), "Time 09:05:03");
  EXPECT_EQ(ShortDateOf(when), "12/17/26");
  EXPECT_EQ(TimeOf(when), "09:05:03");
}

TEST_F(TimeTexts, DurationsUseTheirStrings) {
  EXPECT_EQ(FormatDuration(0), "0 seconds");
  EXPECT_EQ(FormatDuration(59), "59 seconds");
  EXPECT_EQ(FormatDuration(60), "1 minutes");
  EXPECT_EQ(FormatDuration(120), "2 minutes");
  EXPECT_EQ(FormatDuration(125), "2 minutes 5 seconds");
  EXPECT_EQ(FormatDuration(3725), "62 minutes 5 seconds");
}

}  // namespace
}  // namespace orvx
