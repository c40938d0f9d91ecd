#include "core/profile/font_page_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvx {

std::string FontPointsText(int pixels, int pixelsPerInch) {
  const long points = (static_cast<long>(MulDiv(std::abs(pixels), 1440, pixelsPerInch)) + 10) / 20;
  return std::to_string(points);
}

int FontSizeTextHeight(std::string_view text, int pixelsPerInch) {
  std::string s(text);
  std::size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  const char* begin = s.c_str() + start;
  char* end = nullptr;
  const double points = std::strtod(begin, &end);
  if (end == begin) return 0;
  for (const char* p = end; *p; ++p)
    if (*p != ' ' && *p != '\t') return 0;
  const double height = pixelsPerInch * points * (-1.0 / 72.0);
  if (!std::isfinite(height) || std::fabs(height) > 1e9) return 0;
  return static_cast<int>(height);
}

void AddFontSize(std::vector<FontSizeItem>& items, int pixels, int pixelsPerInch) {
  const int n = std::abs(pixels);
  std::string text = FontPointsText(n, pixelsPerInch);
  for (const FontSizeItem& item : items)
    if (item.first == text) return;
  auto at = std::find_if(items.begin(), items.end(), [n](const FontSizeItem& item) { return item.second > n; });
  items.insert(at, {std::move(text), n});
}

std::vector<std::pair<int, int>> FontStyleEntries(unsigned flags) {
  std::vector<std::pair<int, int>> entries;
  if (flags & kStyleRegular) entries.emplace_back(kStrStyleRegular, kStyleRegular);
  if (flags & (kStyleBold | kStyleRegular)) entries.emplace_back(kStrStyleBold, kStyleBold);
  if (flags & (kStyleItalic | kStyleRegular)) entries.emplace_back(kStrStyleItalic, kStyleItalic);
  if (flags & (kStyleBold | kStyleItalic | kStyleRegular)) entries.emplace_back(kStrStyleBoldItalic, kStyleBoldItalic);
  return entries;
}

int FontStyleOf(const FontDesc& font) {
  const bool italic = (font.style & kFontItalic) != 0, bold = (font.style & kFontBold) != 0;
  if (italic && bold) return kStyleBoldItalic;
  if (bold) return kStyleBold;
  if (italic) return kStyleItalic;
  return kStyleRegular;
}

void ApplyFontStyle(LogFont& font, int style) {
  font.lfWeight = (style & kStyleBold) ? 700 : 400;
  font.lfItalic = (style & kStyleItalic) ? 1 : 0;
}

FontDesc SavedFontOf(const FontDesc& font) {
  FontDesc saved = font;
  saved.style = static_cast<std::uint8_t>(saved.style & ~kFontRotationBits);
  return saved;
}

void StoreEditedFont(const LogFont& edited, bool allowEffects, FontDesc& record) {
  LogFont font = edited;
  if (!allowEffects) {
    font.lfUnderline = 0;
    font.lfStrikeOut = 0;
  }
  font.lfHeight = std::clamp(font.lfHeight, kFontHeightMin, kFontHeightMax);
  const ColorValue colour = record.colour;
  record.FromLogFont(font);
  record.colour = colour;
  record.lineHeight = 0;
}

void SetTypedFace(LogFont& font, const std::string& name, const std::uint8_t* charSet,
                  const std::uint8_t* pitchAndFamily) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, name.data(), std::min<std::size_t>(name.size(), kMaxFaceName));
  font.lfCharSet = charSet ? *charSet : kDefaultCharSet;
  font.lfPitchAndFamily = pitchAndFamily ? *pitchAndFamily : 0;
}

const char* FontPropCaption(bool hasFont, bool hasColour) {
  if (hasFont && hasColour) return "Font And Color";
  if (hasFont) return "Font";
  return "Color";
}

}  // namespace orvx
