/*
 * Checks date and time stamps, duration texts and the breakdown of stored times into calendar
 * fields. The fixture fixes the locale and one moment, and each stamp test switches the shared
 * preferences it needs. The locale, the preferences and the TZ variable are process-wide, so they
 * are put back afterwards.
 */
#include "core/utilities/time_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/services/services.h"
#include "core/utilities/small_texts.h"

namespace orvx {
namespace {

class TimeTexts : public ::testing::Test {
 protected:
  void SetUp() override { SetTimeTextLocale(&classic); }
  void TearDown() override {
    // The formatter was given a pointer to the fixture's own locale, so it has to be cleared
    // before the fixture is destroyed.
    SetTimeTextLocale(nullptr);
    DateTimeStampSettings() = StampPreferences();
  }
  std::locale classic = std::locale::classic();
  // 17 Dec 2026, 09:05:03
  std::tm when = [] {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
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
  // Minutes are the largest unit, so 3725 gives 62 * 60 + 5. Seconds are left out when zero,
  // except for a duration of 0.
  EXPECT_EQ(FormatDuration(120), "2 minutes");
  EXPECT_EQ(FormatDuration(125), "2 minutes 5 seconds");
  EXPECT_EQ(FormatDuration(3725), "62 minutes 5 seconds");
}

// A stored save time breaks down into calendar fields in the local zone;
// times the breakdown cannot take give none.
TEST(SystemTimes, StoredTimesBreakDownInTheLocalZone) {
  const char* kept = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer from getenv; later only its being null
  // matters.
  const std::string old = kept ? kept : "";
  setenv("TZ", "UTC", 1);
  tzset();
  SystemTime t;
  ASSERT_EQ(TimeToSystemTime(&t, 1797498303), 1);  // Thursday 17 Dec 2026, 09:05:03 UTC
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 17);
  EXPECT_EQ(t.dayOfWeek, 4);
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 3);
  EXPECT_EQ(t.milliseconds, 0);
  setenv("TZ", "EST5", 1);  // five hours behind: the evening before
  tzset();
  // Ten hours earlier is 23:05:03 UTC on the 16th, which is 18:05:03 in this zone.
  ASSERT_EQ(TimeToSystemTime(&t, 1797498303 - 10 * 3600), 1);
  EXPECT_EQ(t.day, 16);
  EXPECT_EQ(t.hour, 18);
  // The upper value is the first second of the year 3001 in UTC. A refused time also clears the
  // fields, so no old date remains.
  for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{32535216000}}) {
    EXPECT_EQ(TimeToSystemTime(&t, bad), 0) << bad;
    EXPECT_EQ(t.year, 0);
  }
  if (kept)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace orvx
