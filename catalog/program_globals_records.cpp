#include "catalog/program_globals_records.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/str/str.h"

namespace orvx {

CRecentList::CRecentList(int capacity, const char* keyPrefix, int maximum, const char* companionPrefix,
                         int companionIsText)
    : maximum(maximum),
      keyPrefix(keyPrefix),
      companionPrefix(companionPrefix),
      companionIsText(companionIsText) {
  SetSize(capacity);
}

CRecentList::~CRecentList() {
  for (int i = 0; i < size; ++i) ClearSlot(i);
  size = 0;
  keyPrefix = nullptr;
  companionPrefix = nullptr;
}

void CRecentList::ClearSlot(int slot) {
  str_free(&entries[static_cast<std::size_t>(slot)]);
  str_free(&companionTexts[static_cast<std::size_t>(slot)]);
  companionIntegers[static_cast<std::size_t>(slot)] = 0;
}

void CRecentList::SetSize(int n) {
  // The slot arrays are fixed, so no maximum may reach past them.
  n = std::min({n, maximum, kRecentListSlots});
  if (n < 1 || n == size) return;
  for (int i = n; i < size; ++i) ClearSlot(i);
  size = n;
}

void CRecentList::Add(const char* text, std::uint32_t companionInteger, const char* companionText) {
  if (!text || !*text || size < 1) return;
  int found = size - 1;
  for (int i = 0; i < size; ++i) {
    const char* entry = entries[static_cast<std::size_t>(i)];
    if (entry && strcasecmp(entry, text) == 0) {
      found = i;
      break;
    }
  }
  // The slot taken out (an equal entry, or the last one) is reused at the head.
  ClearSlot(found);
  for (int i = found; i > 0; --i) {
    const auto to = static_cast<std::size_t>(i), from = to - 1;
    entries[to] = entries[from];
    companionTexts[to] = companionTexts[from];
    companionIntegers[to] = companionIntegers[from];
  }
  entries[0] = nullptr;
  companionTexts[0] = nullptr;
  str_pcpy(&entries[0], text);
  if (companionText) str_pcpy(&companionTexts[0], companionText);
  companionIntegers[0] = companionInteger;
}

void CRecentList::Clear() {
  for (int i = 0; i < size; ++i) ClearSlot(i);
}

int CRecentList::Exchange(CProfileFile& file, bool prefixedCountKey) {
  if (!keyPrefix) return 0;
  char countKey[80], key[100];
  std::snprintf(countKey, sizeof countKey, "%sMax", prefixedCountKey ? keyPrefix : "");
  if (file.mode == 1) {
    int rc = file.WriteInt(countKey, size);
    for (int i = 0; i < size && rc == 0; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      if (!entries[slot] || !*entries[slot]) continue;
      std::snprintf(key, sizeof key, "%s%d", keyPrefix, i + 1);
      rc = file.WriteValue(key, entries[slot]);
      if (rc || !companionPrefix) continue;
      std::snprintf(key, sizeof key, "%s%d", companionPrefix, i + 1);
      if (companionIsText) {
        if (companionTexts[slot]) rc = file.WriteValue(key, companionTexts[slot]);
      } else {
        const char letter[2] = {static_cast<char>(companionIntegers[slot]), 0};
        if (letter[0]) rc = file.WriteValue(key, letter);
      }
    }
    return rc;
  }
  const std::size_t prefixLength = std::strlen(keyPrefix);
  const std::size_t companionLength = companionPrefix ? std::strlen(companionPrefix) : 0;
  while (file.NextEntry()) {
    char *k = nullptr, *v = nullptr;
    file.SplitCurrentLine(&k, &v);
    if (!k) continue;
    if (strcasecmp(k, countKey) == 0) {
      SetSize(static_cast<int>(std::strtol(v, nullptr, 10)));
      continue;
    }
    const bool entry = strncasecmp(k, keyPrefix, prefixLength) == 0;
    const bool companion = companionPrefix && strncasecmp(k, companionPrefix, companionLength) == 0;
    if (!entry && !companion) continue;
    const char* digits = k + (entry ? prefixLength : companionLength);
    char* end = nullptr;
    const long n = std::strtol(digits, &end, 10);
    // Only slots the list has: a stored number never grows it.
    if (end == digits || *end || n < 1 || n > size) continue;
    const auto slot = static_cast<std::size_t>(n - 1);
    if (entry)
      str_pcpy(&entries[slot], v);
    else if (companionIsText)
      str_pcpy(&companionTexts[slot], v);
    else
      companionIntegers[slot] = static_cast<unsigned char>(v[0]);
  }
  return file.status;
}

CExprHistory::CExprHistory(int capacity, const char* keyPrefix, int maximum)
    : CRecentList(0, keyPrefix, maximum, nullptr, 0) {
  const int n = std::min({capacity, maximum, kRecentListSlots});
  size = n > 0 ? n : 0;
}

void InitTextStyle(TextStyle* style) {
  style->lineColor = ColorNone;
  style->fillColor = ColorNone;
  style->size = 10;
}

}  // namespace orvx
