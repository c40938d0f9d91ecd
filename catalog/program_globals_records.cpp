#include "catalog/program_globals_records.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/profile/palette.h"
#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"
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
  if (size < 1) return;
  if (!text) text = "";
  int found = size - 1;
  for (int i = 0; i < size; ++i) {
    char*& entry = entries[static_cast<std::size_t>(i)];
    // An empty slot on the way counts as the empty text, so an empty text
    // added takes the first of them.
    if (!entry) str_pcpy(&entry, "");
    if (strcasecmp(entry, text) == 0) {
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

void CRecentList::FillComboBox(IComboBoxFill& combo) const {
  combo.ResetContent();
  for (int i = 0; i < size; ++i) {
    const char* entry = entries[static_cast<std::size_t>(i)];
    if (entry && *entry) combo.AddString(entry);
  }
  combo.SetCurSel(0);
}

namespace {

constexpr std::size_t kCompanionTextMax = 309;

bool HasPrefix(const char* key, const char* prefix) {
  return prefix && strncasecmp(key, prefix, std::strlen(prefix)) == 0;
}

}  // namespace

int CRecentList::SlotOfNumber(const char* digits) {
  const long k = std::strtol(digits, nullptr, 10);
  if (k < 1 || k > maximum || k > kRecentListSlots) return -1;
  if (k > size) SetSize(static_cast<int>(k));
  return k <= size ? static_cast<int>(k - 1) : -1;
}

int CRecentList::ReadEntry(const char* key, const char* value) {
  if (!key || !HasPrefix(key, keyPrefix)) return 0;
  const int slot = SlotOfNumber(key + std::strlen(keyPrefix));
  if (slot >= 0) str_pcpy(&entries[static_cast<std::size_t>(slot)], value ? value : "");
  return 1;
}

int CRecentList::Write(CProfileFile& file, bool prefixedCountKey) {
  if (!keyPrefix) return 0;
  char key[100];
  if (file.mode == 1) {
    std::snprintf(key, sizeof key, "%sMax", prefixedCountKey ? keyPrefix : "");
    int rc = file.WriteInt(key, size);
    for (int i = 0; i < size; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      if (!entries[slot] || !*entries[slot]) continue;
      std::snprintf(key, sizeof key, "%s%d", keyPrefix, i + 1);
      rc = file.WriteValue(key, entries[slot]);
      if (!companionPrefix) continue;
      std::snprintf(key, sizeof key, "%s%d", companionPrefix, i + 1);
      if (companionIsText) {
        const char* text = companionTexts[slot];
        if (text && *text) rc = file.WriteValue(key, std::string(text).substr(0, kCompanionTextMax).c_str());
      } else {
        // The integer companion is a letter: its low byte, nothing for NUL.
        const char letter[2] = {static_cast<char>(companionIntegers[slot] & 0xff), 0};
        if (letter[0]) rc = file.WriteValue(key, letter);
      }
    }
    return rc;
  }
  char line[kRecentReadLineSize], k[kRecentReadKeySize], v[kRecentReadValueSize];
  while (file.ReadEntryLine(line, sizeof line)) {
    SplitKeyValue(line, k, sizeof k, v, sizeof v);
    if (std::strcmp(k, "MAX") == 0) {
      SetSize(static_cast<int>(std::strtol(v, nullptr, 10)));
    } else if (HasPrefix(k, keyPrefix)) {
      ReadEntry(k, v);
    } else if (HasPrefix(k, companionPrefix)) {
      const int slot = SlotOfNumber(k + std::strlen(companionPrefix));
      if (slot < 0) continue;
      if (companionIsText)
        str_pcpy(&companionTexts[static_cast<std::size_t>(slot)], v);
      else
        companionIntegers[static_cast<std::size_t>(slot)] = static_cast<unsigned char>(v[0]);
    }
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
