#include "core/utilities/time_texts.h"

#include <iomanip>
#include <sstream>

namespace orvx {
namespace {

std::locale UserTimeLocale() {
  try {
    return std::locale(std::locale::classic(), std::locale(""), std::locale::time);
  } catch (const std::exception&) {
    return std::locale::classic();
  }
}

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
  if (text.size() > room) text.resize(room);
  return text;
}

std::string FormatDateTimeStamp(bool withPrefix, std::size_t size) {
  return FormatDateTimeStamp(Now(), withPrefix, size);
}

}  // namespace orvx
