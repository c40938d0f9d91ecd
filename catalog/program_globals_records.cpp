#include "catalog/program_globals_records.h"

#include <algorithm>

#include "core/profile/palette.h"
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

CExprHistory::CExprHistory(int capacity, const char* keyPrefix, int maximum)
    : CRecentList(0, keyPrefix, maximum, nullptr, 0) {
  const int n = std::min({capacity, maximum, kRecentListSlots});
  size = n > 0 ? n : 0;
}

void InitTextStyle(TextStyle* style) {
  style->lineColor = kNoColor;
  style->fillColor = kNoColor;
  style->size = 10;
}

}  // namespace orvx
