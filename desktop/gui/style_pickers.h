// Line styles, hatches and line-end markers as files name them, and which
// entries the owner-drawn pickers hold and select. The painting of their
// samples belongs to the combo classes; this part needs no widget.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

inline constexpr int kNoLineStyle = 255;  // the pen-style painter draws nothing
inline constexpr int kHatchSolid = 10;

// Markers at the end of a line; the same markers at its start are << 12.
enum LineEndFlag : int {
  kLineEndTriangle = 0x1,
  kLineEndArrow = 0x2,
  kLineEndCircle = 0x4,
  kLineEndDiamond = 0x8,
  kLineStartTriangle = 0x1000,
  kLineStartArrow = 0x2000,
  kLineStartCircle = 0x4000,
  kLineStartDiamond = 0x8000,
};

// Names of styles 1-10 as the current files write them; null for 0 (solid
// writes nothing) and other numbers.
const char* LineStyleName(int style);
// Files before version 8.0 know only four dash names.
const char* LineStyleNameForVersion(int style, std::uint32_t version);
// 1 and *style set when the name is a style; unknown names leave *style.
int LineStyleFromName(const char* name, int* style);
// For the settings reader: the style, solid for a name that is none.
int LineStyleValue(const char* name);

// What a picker holds: the item data of its entries, in order, and the
// entry to select (-1: none).
struct StyleComboFill {
  std::vector<int> data;
  int selected = -1;
};

StyleComboFill PenStyleComboFill(int style);
StyleComboFill HatchComboFill(int hatch);
StyleComboFill LineEndComboFill(int flags, bool startEnd);
// A hatch stored as a character code: the line-feed code means solid.
int HatchEntryFromCode(int code);

}  // namespace orvx
