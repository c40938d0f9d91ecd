// The program's 64-entry colour palette and the colour texts of files.
// Colours are Windows colours 0x00BBGGRR, or one of the marks: 0xF000000 no
// colour, 0xD000000 the default colour, 0xB000000; a value with bit
// 0x10000000 is an index into the fill table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvx {

inline constexpr std::uint32_t kNoColor = 0xF000000;
inline constexpr std::uint32_t kDefaultColor = 0xD000000;
inline constexpr std::uint32_t kColorMarkB = 0xB000000;
inline constexpr std::uint32_t kFillIndexBit = 0x10000000;

using Palette = std::array<std::uint32_t, 64>;

// The window layer installs the program's colours at start-up; until then
// every entry is black.
void SetPalette(const Palette& palette);
Palette GetPalette();

// 0-63 the palette; 74, -1 and 0xF000000 give 0xF000000; 0xB000000 and
// 0xD000000 pass; anything else 0.
std::uint32_t PaletteColor(std::int64_t index);
// The equal entry among the first 64 (16 with the flag), else the nearest by
// the sum of absolute channel differences (the first of equals); marks pass,
// fill indexes give 0xB000000.
std::uint32_t NearestPaletteIndex(std::uint32_t color, bool sixteen = false);

// Leading blanks and an optional "#" skipped, hexadecimal red-green-blue ->
// Windows colour; null gives 0.
std::uint32_t ParseHtmlColor(const char* text);
// "#%06X" with red first.
std::string FormatHtmlColor(std::uint32_t color);

}  // namespace orvx
