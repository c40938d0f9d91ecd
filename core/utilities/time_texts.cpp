/*
 * Formats dates and times through a stream that carries the chosen locale, and breaks stored times
 * down into calendar fields. The stamp text reads the shared preferences on each call, so a change
 * there shows in the next stamp. The user's locale is built once, on first use, while a test
 * locale takes precedence as long as it is set.
 */
#include "core/utilities/time_texts.h"

#include <iomanip>
#include <sstream>

namespace orvx {
namespace {

std::locale UserTimeLocale() {
  try {
    // std::locale("") throws when the environment names a locale that does not exist, hence the
    // fallback below.
    return std::locale(std::locale::classic(), std::locale(""), std::locale::time);
  } catch (const std::exception&) {
    return std::locale::classic();
  }
}

// Not owned: the locale set here has to stay alive until it is replaced or reset to null.
const std::locale* g_testLocale = nullptr;

std::string Put(const std::tm& when, const char* format) {
  std::ostringstream out;
  out.imbue(TimeTextLocale());
  out << std::put_time(&when, format);
  return out.str();
}

std::tm Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

StampPreferences& DateTimeStampSettings() {
  static StampPreferences settings;
  return settings;
}

const std::locale& TimeTextLocale() {
  static const std::locale user = UserTimeLocale();
  return g_testLocale ? *g_testLocale : user;
}

void SetTimeTextLocale(const std::locale* locale) { g_testLocale = locale; }

std::string ShortDateOf(const std::tm& when) { return Put(when, "%x"); }
std::string TimeOf(const std::tm& when) { return Put(when, "%X"); }
std::string CurrentShortDate() { return ShortDateOf(Now()); }
std::string CurrentTimeText() { return TimeOf(Now()); }

std::string FormatDateTimeStamp(const std::tm& when, bool withPrefix, std::size_t size) {
  const StampPreferences& stamp = DateTimeStampSettings();
  std::string text;
  // Without this return, size - 1 would wrap around to a huge unsigned value.
  if (size == 0) return text;
  const std::size_t room = size - 1;
  if (stamp.dateStamp) {
    if (withPrefix) text += "Date ";
    text += ShortDateOf(when);
    if (stamp.timeStamp && text.size() < room) text += ' ';
  }
  if (stamp.timeStamp) {
    if (withPrefix) text += "Time ";
    text += TimeOf(when);
  }
  // With size 12 the room is 11, so "01/02/24 10:20:30" becomes "01/02/24 10".
  if (text.size() > room) text.resize(room);
  return text;
}

std::string FormatDateTimeStamp(bool withPrefix, std::size_t size) {
  return FormatDateTimeStamp(Now(), withPrefix, size);
}

int TimeToSystemTime(SystemTime* out, std::int64_t stored) {
  *out = SystemTime();
  // The last second of the year 3000 (UTC).
  constexpr std::int64_t kLastConvertible = 32535215999;
  // The fields were zeroed before this test, so a refused time leaves no old values in out.
  if (stored < 0 || stored > kLastConvertible) return 0;
  const std::time_t t = static_cast<std::time_t>(stored);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  out->year = local.tm_year + 1900;
  out->month = local.tm_mon + 1;
  out->dayOfWeek = local.tm_wday;
  out->day = local.tm_mday;
  out->hour = local.tm_hour;
  out->minute = local.tm_min;
  out->second = local.tm_sec;
  return 1;
}

}  // namespace orvx
