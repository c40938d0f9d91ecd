// Font face names by index, and the font record of profile files.
#pragma once

#include <cstdint>
#include <string>

#include "core/utilities/small_dialogs.h"

namespace orvx {

inline constexpr int kMaxFaceName = 32;
inline constexpr std::int16_t kDefaultFontHeight = 10;

// Index of the face (compared ignoring case, at most 32 characters kept); a
// new face is appended.
int FontFaceIndex(const char* face);
// Name of an index; "" outside the table.
std::string FontFaceName(int index);

// FontDesc is the program's font descriptor (core/utilities/small_dialogs.h):
// colour, height, face index, line height, style bits.

// "Arial" at the default height, no style.
void SetDefaultFont(FontDesc* font);
// Equal in the fields files keep: colour, height, face and style.
bool SameFont(const FontDesc& a, const FontDesc& b);

}  // namespace orvx
