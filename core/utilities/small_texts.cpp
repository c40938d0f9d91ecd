/*
 * Turns byte counts, durations and ordinals into text and tests two rectangles for overlap. The
 * size and duration texts choose a message id by the magnitude of the value, fetch that message
 * through the string table service and put the number in place of its mark. No state is kept here.
 */
#include "core/utilities/small_texts.h"

#include <cstdio>

#include "core/services/services.h"

namespace orvx {
namespace {

// A message without the mark comes back unchanged, but an empty message gives the bare value, so
// the number still shows.
std::string FillPlaceholder(std::string text, const std::string& value, const char* mark = "%1") {
  std::size_t at = text.find(mark);
  if (at == std::string::npos) return text.empty() ? value : text;
  // The marks passed in, %1 and %2, are two characters long, which is the length replaced here.
  return text.replace(at, 2, value);
}

}  // namespace

void FormatByteSize(std::string& out, std::uint64_t n) {
  char number[64];
  int id;
  if (n < 1024) {
    std::snprintf(number, sizeof number, "%d", static_cast<int>(n));
    id = 15218;
  } else if (n < 1048576) {
    // 1536 bytes give 1536 / 1024 = "1.5"; the two larger units show two decimals.
    std::snprintf(number, sizeof number, "%0.1f", static_cast<double>(n) / 1024);
    id = 15219;
  } else if (n < 1073741824) {
    std::snprintf(number, sizeof number, "%0.2f", static_cast<double>(n) / 1048576);
    id = 15221;
  } else {
    std::snprintf(number, sizeof number, "%0.2f", static_cast<double>(n) / 1073741824);
    id = 15240;
  }
  out = FillPlaceholder(Services::Strings().GetString(id), number);
}

void FormatByteSize32(std::string& out, std::uint32_t n) { FormatByteSize(out, n); }

void OrdinalText(char* buffer, std::size_t size, int n) {
  if (!buffer || size == 0) return;
  if (n == 0) {
    std::snprintf(buffer, size, "none");
    return;
  }
  const char* suffix = "th";
  if (n % 10 == 1 && n != 11)
    suffix = "st";
  else if (n % 10 == 2 && n != 12)
    suffix = "nd";
  else if (n % 10 == 3 && n != 13)
    suffix = "rd";
  std::snprintf(buffer, size, "%d%s", n, suffix);
}

int RectsIntersect(const RECT* a, const RECT* b) {
  if (!a || !b) return 0;
  int left = a->left > b->left ? a->left : b->left;
  int right = a->right < b->right ? a->right : b->right;
  int top = a->top > b->top ? a->top : b->top;
  int bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  // The strict comparisons leave out rectangles that only touch: when one ends at 10 and the other
  // starts at 10, left and right are both 10 and the result is 0.
  return left < right && top < bottom ? 1 : 0;
}

int PumpMessagesUntilKey() { return Services::Keys().PollKey(); }

std::string FormatDuration(long long seconds) {
  IStringTable& strings = Services::Strings();
  if (seconds < 60) return FillPlaceholder(strings.GetString(15215), std::to_string(seconds));
  const std::string minutes = std::to_string(seconds / 60);
  if (seconds % 60 == 0) return FillPlaceholder(strings.GetString(15216), minutes);
  // 125 seconds put 2 in place of %1 first, then 5 in place of %2.
  return FillPlaceholder(FillPlaceholder(strings.GetString(15217), minutes), std::to_string(seconds % 60), "%2");
}

}  // namespace orvx
