// Font face names by index, and the font record of profile files.
#pragma once

#include <cstdint>
#include <string>

namespace orvx {

inline constexpr int kMaxFaceName = 32;
inline constexpr std::int16_t kDefaultFontHeight = 10;

// Index of the face (compared ignoring case, at most 32 characters kept); a
// new face is appended.
int FontFaceIndex(const char* face);
// Name of an index; "" outside the table.
std::string FontFaceName(int index);

struct FontDesc {
  std::uint32_t color = 0;
  std::int16_t height = 0;
  std::uint16_t face = 0;
  std::uint8_t reserved1[2] = {};
  std::uint8_t style = 0;
  std::uint8_t reserved2 = 0;

  // "Arial" at the default height, no style.
  void SetDefault();
  bool operator==(const FontDesc& other) const {
    return color == other.color && height == other.height && face == other.face && style == other.style;
  }
};

}  // namespace orvx
