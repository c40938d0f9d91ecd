// Font face names by index, and the font record of profile files.
#pragma once

#include <cstdint>
#include <string>

#include "core/utilities/small_dialogs.h"

namespace orvx {

inline constexpr int kMaxFaceName = 32;
inline constexpr std::int16_t kDefaultFontHeight = 10;

// Most faces the table holds; font records keep the index in 16 bits.
inline constexpr int kMaxFontFaces = 8192;

// Index of the face (compared ignoring case, at most 32 characters kept); a
// new face is appended. Index 0 is "Arial", the default face; it is also
// the answer for a name that cannot be stored (a line break, a control byte
// or a double quote) and for a new name once the table is full.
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
