#include "core/profile/palette.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace orvx {
namespace {
std::mutex g_paletteLock;
Palette g_palette{};

int Channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }
}  // namespace

void SetPalette(const Palette& palette) {
  std::lock_guard<std::mutex> hold(g_paletteLock);
  g_palette = palette;
}

Palette GetPalette() {
  std::lock_guard<std::mutex> hold(g_paletteLock);
  return g_palette;
}

std::uint32_t PaletteColor(std::int64_t index) {
  if (index >= 0 && index < 64) return GetPalette()[static_cast<std::size_t>(index)];
  if (index == 74 || index == -1 || index == kNoColor) return kNoColor;
  if (index == kColorMarkB || index == kDefaultColor) return static_cast<std::uint32_t>(index);
  return 0;
}

std::uint32_t NearestPaletteIndex(std::uint32_t color, bool sixteen) {
  if (color == kDefaultColor || color == kNoColor) return color;
  if (color & kFillIndexBit) return kColorMarkB;
  const Palette palette = GetPalette();
  const int count = sixteen ? 16 : 64;
  for (int i = 0; i < count; ++i)
    if (palette[static_cast<std::size_t>(i)] == color) return static_cast<std::uint32_t>(i);
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < count; ++i) {
    const std::uint32_t entry = palette[static_cast<std::size_t>(i)];
    int distance = 0;
    for (int shift : {0, 8, 16}) distance += std::abs(Channel(entry, shift) - Channel(color, shift));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return static_cast<std::uint32_t>(best);
}

std::uint32_t ParseHtmlColor(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  if (*text == '#') ++text;
  const std::uint32_t rgb = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)) & 0xFFFFFF;
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

std::string FormatHtmlColor(std::uint32_t color) {
  char text[16];
  const std::uint32_t rgb = (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
  std::snprintf(text, sizeof text, "#%06X", rgb);
  return text;
}

}  // namespace orvx
