#include "desktop/gui/style_pickers.h"

#include "core/profile/profile_names.h"

namespace orvx {

const char* LineStyleName(int style) { return LinePatternName(style, FileVersion(8, 0)); }

const char* LineStyleNameForVersion(int style, std::uint32_t version) {
  return LinePatternName(style, version);
}

int LineStyleFromName(const char* name, int* style) {
  std::uint8_t found = 0;
  if (!LinePatternFromName(&found, name)) return 0;
  *style = found;
  return 1;
}

int LineStyleValue(const char* name) { return LinePatternFromName(name); }

StyleComboFill PenStyleComboFill(int style) {
  StyleComboFill fill;
  for (int s = 0; s <= 10; ++s) fill.data.push_back(s);
  if (style >= 0) fill.selected = style <= 10 ? style : 0;
  return fill;
}

StyleComboFill HatchComboFill(int hatch) {
  StyleComboFill fill{{kHatchSolid, 0, 1, 2, 3, 4, 5}, 0};
  if (hatch >= 0 && hatch <= 5) fill.selected = hatch + 1;
  return fill;
}

StyleComboFill LineEndComboFill(int flags, bool startEnd) {
  StyleComboFill fill;
  const int shift = startEnd ? 12 : 0;
  fill.data = {0, kLineEndTriangle << shift, kLineEndArrow << shift, kLineEndCircle << shift,
               kLineEndDiamond << shift};
  fill.selected = 0;
  for (int i = 0; i < static_cast<int>(fill.data.size()); ++i)
    if (fill.data[i] & flags) {
      fill.selected = i;
      break;
    }
  return fill;
}

int HatchEntryFromCode(int code) {
  if (code == '\n') return 0;
  return code >= 0 && code <= 5 ? code + 1 : 0;
}

}  // namespace orvx
