// CompactText: a text in the room of one pointer (a std::string takes 32
// bytes): up to six bytes are kept in that room itself, a longer text in
// one owned heap block. For texts that the records of a large circuit each
// carry and mostly leave empty or short (a sub-device's name, a value's
// text such as "1" or "10k"): a million records carry a million of them.
// A text may hold any byte, a zero too: the length is kept beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orvx {

class CompactText {
 public:
  CompactText() = default;
  CompactText(std::string_view text) { Assign(text); }  // NOLINT: reads like a string
  CompactText(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }  // NOLINT
  CompactText(const std::string& text) { Assign(text); }                                         // NOLINT
  CompactText(const CompactText& other) { Assign(other.view()); }
  CompactText(CompactText&& other) noexcept {
    std::memcpy(room_, other.room_, sizeof room_);
    other.SetEmpty();
  }
  ~CompactText() { Release(); }

  CompactText& operator=(const CompactText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(room_, other.room_, sizeof room_);
      other.SetEmpty();
    }
    return *this;
  }
  CompactText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  CompactText& operator=(const char* text) {
    Assign(text ? std::string_view(text) : std::string_view());
    return *this;
  }
  CompactText& operator=(const std::string& text) {
    Assign(text);
    return *this;
  }

  bool empty() const { return size() == 0; }
  std::size_t size() const {
    if (Inline()) return static_cast<unsigned char>(room_[0]) >> 1;
    std::uint32_t length;
    std::memcpy(&length, Block(), sizeof length);
    return length;
  }
  std::size_t length() const { return size(); }
  // The bytes, followed by a zero.
  const char* c_str() const { return Inline() ? room_ + 1 : Block() + sizeof(std::uint32_t); }
  const char* data() const { return c_str(); }
  std::string_view view() const { return {c_str(), size()}; }
  operator std::string_view() const { return view(); }  // NOLINT: reads like a string
  std::string str() const { return std::string(view()); }
  // Where a std::string is asked for, a copy (tables of names handed on).
  operator std::string() const { return str(); }  // NOLINT: reads like a string
  void clear() {
    Release();
    SetEmpty();
  }

  friend bool operator==(const CompactText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CompactText& a, const CompactText& b) { return a.view() == b.view(); }
  template <class Stream>
  friend auto operator<<(Stream& out, const CompactText& text) -> decltype(out << std::string_view()) {
    return out << text.view();
  }
  friend bool operator==(const CompactText& a, const char* b) {
    return a.view() == std::string_view(b ? b : "");
  }
  friend bool operator==(const CompactText& a, const std::string& b) {
    return a.view() == std::string_view(b);
  }

 private:
  // room_[0]: bit 0 set for a text kept here, its length in the bits above
  // and its bytes from room_[1] on, a zero after them; bit 0 clear: room_
  // holds the heap block's address (blocks are aligned, so its lowest bit
  // is clear), the block the length and then the bytes and a zero.
  static constexpr std::size_t kInlineBytes = 6;
  bool Inline() const { return (room_[0] & 1) != 0; }
  char* Block() const {
    char* block;
    std::memcpy(&block, room_, sizeof block);
    return block;
  }
  void SetEmpty() {
    std::memset(room_, 0, sizeof room_);
    room_[0] = 1;
  }
  void Release() {
    if (!Inline()) delete[] Block();
  }
  // A text given from the held one's own bytes stays readable where it was
  // as long as it fits there, as with a std::string: a caller may assign
  // the view it goes on reading.
  void Assign(std::string_view text) {
    if (text.data() == c_str() && text.size() == size()) return;
    if (!Inline() && text.size() > kInlineBytes && text.size() <= size()) {
      char* block = Block();
      const auto length = static_cast<std::uint32_t>(text.size());
      std::memmove(block + sizeof length, text.data(), length);
      std::memcpy(block, &length, sizeof length);
      block[sizeof length + length] = '\0';
      return;
    }
    if (text.size() <= kInlineBytes) {
      char room[sizeof room_] = {};
      room[0] = static_cast<char>(text.size() << 1 | 1);
      std::memcpy(room + 1, text.data(), text.size());
      Release();
      std::memcpy(room_, room, sizeof room_);
      return;
    }
    // No part's name or value comes near 4 GB: refused, never cut short.
    if (text.size() >= UINT32_MAX) throw std::length_error("CompactText");
    const auto length = static_cast<std::uint32_t>(text.size());
    char* block = new char[sizeof length + length + 1];
    std::memcpy(block, &length, sizeof length);
    std::memcpy(block + sizeof length, text.data(), length);
    block[sizeof length + length] = '\0';
    Release();
    std::memcpy(room_, &block, sizeof block);
  }

  alignas(char*) char room_[sizeof(char*)] = {1};
};
static_assert(sizeof(CompactText) == sizeof(char*));

}  // namespace orvx
