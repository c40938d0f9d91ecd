// Sorted name index of a library with a first-letter table: the lookup path
// of every circuit and netlist read. Names sort with the case-insensitive
// comparison the search uses (letters in lower case); the table gives, for
// each upper-cased first byte, the first index position of names beginning
// with it (-1 none), so a search starts at its letter.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "core/str/str.h"

namespace orvx {

int CompareNamesNoCase(const char* a, const char* b);

// T has a std::string member `name`.
template <class T>
class NameIndex {
 public:
  NameIndex() { firstLetter_.fill(-1); }

  bool Built() const { return built_; }
  int Size() const { return static_cast<int>(entries_.size()); }
  const std::vector<T*>& Entries() const { return entries_; }

  void Clear() {
    entries_.clear();
    firstLetter_.fill(-1);
    built_ = false;
  }

  // Rebuilds from the items the filter accepts; false (no index) when memory
  // runs out.
  template <class Items, class Filter>
  bool Build(const Items& items, Filter include, bool caseInsensitive) {
    Clear();
    try {
      for (const auto& item : items)
        if (include(*item)) entries_.push_back(&*item);
    } catch (const std::bad_alloc&) {
      entries_.clear();
      return false;
    }
    std::stable_sort(entries_.begin(), entries_.end(), [caseInsensitive](const T* a, const T* b) {
      return caseInsensitive ? CompareNamesNoCase(a->name.c_str(), b->name.c_str()) < 0
                             : CompareNatural(a->name.c_str(), b->name.c_str()) < 0;
    });
    for (std::size_t i = entries_.size(); i-- > 0;)
      firstLetter_[Slot(entries_[i]->name.empty() ? '\0' : entries_[i]->name[0])] =
          static_cast<std::int32_t>(i);
    built_ = true;
    return true;
  }

  // Binary search from the first-letter slot to the end; the first entry of
  // that name the filter accepts. Null without an index, slot or hit.
  template <class Accept>
  T* Search(const char* name, Accept accept) const {
    if (!built_ || !name || !*name) return nullptr;
    const std::int32_t slot = firstLetter_[Slot(name[0])];
    if (slot < 0) return nullptr;
    auto it = std::lower_bound(entries_.begin() + slot, entries_.end(), name,
                               [](const T* entry, const char* wanted) {
                                 return CompareNamesNoCase(entry->name.c_str(), wanted) < 0;
                               });
    for (; it != entries_.end() && CompareNamesNoCase((*it)->name.c_str(), name) == 0; ++it)
      if (accept(**it)) return *it;
    return nullptr;
  }

 private:
  static std::size_t Slot(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
  }

  bool built_ = false;
  std::vector<T*> entries_;
  std::array<std::int32_t, 256> firstLetter_{};
};

}  // namespace orvx
