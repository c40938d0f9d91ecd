// Date and time stamps of printouts and output files, by the "Date Stamp"
// and "Time Stamp" preferences, in the user's locale (only its time category
// is taken: numbers stay in the C locale).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <locale>
#include <string>

namespace orvx {

// The two preferences (both off by default); the preferences own them.
struct StampPreferences {
  int dateStamp = 0;
  int timeStamp = 0;
};
StampPreferences& DateTimeStampSettings();

// The locale whose date and time formats the texts use: the C locale with
// the user's time category (the C locale alone when the environment names
// none that exists). A test may set another; the default comes back with
// SetTimeTextLocale(nullptr).
const std::locale& TimeTextLocale();
void SetTimeTextLocale(const std::locale* locale);

// The short date and the time of a moment in that locale.
std::string ShortDateOf(const std::tm& when);
std::string TimeOf(const std::tm& when);
std::string CurrentShortDate();
std::string CurrentTimeText();

// The calendar fields of a stored time (seconds since 1970-01-01 UTC) as
// the local time zone shows it: year, month 1-12, day of the week 0
// (Sunday) to 6, day, hour, minute, second; milliseconds 0. Saved-file
// dates and times are formatted from it. A time the breakdown cannot take
// (negative, or beyond the year 3000) has no calendar fields: all zero and
// the result 0; otherwise 1.
struct SystemTime {
  int year = 0, month = 0, dayOfWeek = 0, day = 0;
  int hour = 0, minute = 0, second = 0, milliseconds = 0;
};
int TimeToSystemTime(SystemTime* out, std::int64_t stored);

// "Date " (with prefix) and the short date when the date stamp is on; a blank
// when both are on and the text still has room; "Time " (with prefix) and the
// time when the time stamp is on. Cut to size - 1 characters; empty with
// both off. The first form takes the moment now.
std::string FormatDateTimeStamp(bool withPrefix, std::size_t size);
std::string FormatDateTimeStamp(const std::tm& when, bool withPrefix, std::size_t size);

}  // namespace orvx
