// Lists of texts: the plain growable array of strings, and the named list
// that many documents, dialogs and the simulation contexts keep, which also
// carries a name and the index of its current entry.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvx {

class CStringArray {
 public:
  CStringArray() = default;
  virtual ~CStringArray() = default;

  int GetSize() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  // Index of the new element.
  int Add(std::string text) {
    items_.push_back(std::move(text));
    return GetSize() - 1;
  }
  // The element at an index; an index outside the array is an error of the
  // caller and throws std::out_of_range.
  const std::string& GetAt(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  std::string& ElementAt(int index) { return items_.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, std::string text) { ElementAt(index) = std::move(text); }
  // Grows the array with empty strings when the index lies beyond its end.
  void SetAtGrow(int index, std::string text) {
    if (index < 0) return;
    if (index >= GetSize()) items_.resize(static_cast<std::size_t>(index) + 1);
    items_[static_cast<std::size_t>(index)] = std::move(text);
  }
  void InsertAt(int index, std::string text) {
    if (index < 0) index = 0;
    if (index > GetSize()) index = GetSize();
    items_.insert(items_.begin() + index, std::move(text));
  }
  void RemoveAt(int index) {
    if (index >= 0 && index < GetSize()) items_.erase(items_.begin() + index);
  }
  void RemoveAll() { items_.clear(); }
  const std::string& operator[](int index) const { return GetAt(index); }
  std::string& operator[](int index) { return ElementAt(index); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::string> items_;
};

class CStringArray2 : public CStringArray {
 public:
  std::string ListName;
  std::int32_t ListIndex = -1;  // -1: no entry is current
};

}  // namespace orvx
