#include "ui/prefs/rainbow_colors.h"

#include <cstring>
#include <mutex>

#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"

namespace orvx {
namespace {

// Written #RRGGBB; stored 0x00BBGGRR.
constexpr ColorValue Rgb(std::uint32_t rrggbb) {
  return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

// The first rows mix strong colours so that neighbouring branches differ;
// the later rows repeat the editable part of the factory palette.
constexpr std::array<ColorValue, kDefaultRainbowSize> kDefaultRainbow = {
    Rgb(0xFF0000), Rgb(0x008000), Rgb(0x0000FF), Rgb(0xFF00FF), Rgb(0xFE7900), Rgb(0x008080), Rgb(0x800080),
    Rgb(0x3E136C), Rgb(0x20FF58), Rgb(0xFF0000), Rgb(0xFE7900), Rgb(0xFFFF00), Rgb(0x6363FF), Rgb(0xFF00FF),
    Rgb(0x8000A0), Rgb(0x585858), Rgb(0x5A91AB), Rgb(0x83623D), Rgb(0xB80791), Rgb(0xCDC01D), Rgb(0xBF9348),
    Rgb(0xAC450D), Rgb(0xDE0CBE), Rgb(0xB80791), Rgb(0xFF7D8D), Rgb(0xFF396B), Rgb(0xD2004F), Rgb(0xC40062),
    Rgb(0xDCB4F1), Rgb(0xF382F7), Rgb(0xCD5CF8), Rgb(0x7940BF), Rgb(0xF5FD62), Rgb(0xFDD844), Rgb(0xFCAD2A),
    Rgb(0xFE7900), Rgb(0xC96C27), Rgb(0xF86100), Rgb(0x83623D), Rgb(0x896156), Rgb(0xB0FFB0), Rgb(0x51F998),
    Rgb(0x20FF58), Rgb(0x80D154), Rgb(0x36C25C), Rgb(0x00AE57), Rgb(0x009F00), Rgb(0x006200), Rgb(0xC5C5FF),
    Rgb(0x9B9BFF), Rgb(0x7F7FFF), Rgb(0x6363FF), Rgb(0x8000E0), Rgb(0x8000C0), Rgb(0x8000A0), Rgb(0x800080),
    Rgb(0xE4E4E4), Rgb(0xC8C8C8), Rgb(0xACACAC), Rgb(0x909090), Rgb(0x747474), Rgb(0x585858), Rgb(0x3C3C3C),
    Rgb(0x202020),
};

// Plot drawing may run off the UI thread, so the list has a lock.
std::mutex g_lock;
std::vector<ColorValue> g_colors(kDefaultRainbow.begin(), kDefaultRainbow.end());

void EnsureLocked() {
  if (g_colors.empty()) g_colors.push_back(0);
}

}  // namespace

const std::array<ColorValue, kDefaultRainbowSize>& DefaultRainbow() { return kDefaultRainbow; }

ColorValue RainbowColor(int branch) {
  std::lock_guard<std::mutex> hold(g_lock);
  EnsureLocked();
  const std::size_t i = branch < 0 ? 0 : static_cast<std::size_t>(branch);
  return g_colors[i % g_colors.size()];
}

std::vector<ColorValue> RainbowColors() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_colors;
}

void SetRainbowColors(const std::vector<ColorValue>& colors) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_colors = colors;
  EnsureLocked();
}

void ResetRainbowColors() { SetRainbowColors({kDefaultRainbow.begin(), kDefaultRainbow.end()}); }

void EnsureRainbowColors() {
  std::lock_guard<std::mutex> hold(g_lock);
  EnsureLocked();
}

int RainbowSectionHandler(CProfileFile& file) {
  if (file.mode == 1) {
    for (ColorValue color : RainbowColors()) file.WriteColor("Color", color);
    return file.status;
  }
  std::vector<ColorValue> colors;
  while (file.NextEntry()) {
    char *key = nullptr, *value = nullptr;
    file.SplitCurrentLine(&key, &value);
    if (key && std::strcmp(key, "COLOR") == 0) colors.push_back(DecodeColor(value));
  }
  SetRainbowColors(colors);
  return file.status;
}

}  // namespace orvx
