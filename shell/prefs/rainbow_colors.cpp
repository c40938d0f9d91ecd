/*
 * Keeps one colour list for the whole program behind a mutex and moves it to and from the settings
 * file. The public functions that touch the list take the lock themselves. The section handler
 * works on copies through RainbowColors and SetRainbowColors, so the lock is not held during file
 * access.
 */
#include "shell/prefs/rainbow_colors.h"

#include <cstring>
#include <mutex>

#include "core/profile/profile_file.h"
#include "core/profile/value_encodings.h"

namespace orvx {
namespace {

// The first two rows mix strong colours so that neighbouring branches
// differ; the rest repeat the editable part of the factory palette, with two
// of its dark colours replaced.
std::array<ColorValue, kDefaultRainbowSize> MakeDefaultRainbow() {
  std::array<ColorValue, kDefaultRainbowSize> colors{};
  constexpr std::uint32_t kStrong[16] = {0xFF0000, 0x008000, 0x0000FF, 0xFF00FF, 0xFE7900, 0x008080,
                                         0x800080, 0x3E136C, 0x20FF58, 0xFF0000, 0xFE7900, 0xFFFF00,
                                         0x6363FF, 0xFF00FF, 0x8000A0, 0x585858};
  for (int i = 0; i < 16; ++i) colors[static_cast<std::size_t>(i)] = ColorFromRgbText(kStrong[i]);
  // This loop also fills entries 17 and 18, so their replacements have to come after it.
  for (int i = 16; i < kDefaultRainbowSize; ++i) colors[static_cast<std::size_t>(i)] = DefaultPaletteColor(i);
  colors[17] = ColorFromRgbText(0x83623D);
  colors[18] = ColorFromRgbText(0xB80791);
  return colors;
}
const std::array<ColorValue, kDefaultRainbowSize> kDefaultRainbow = MakeDefaultRainbow();

// Plot drawing may run off the UI thread, so the list has a lock.
std::mutex g_lock;
// Must stay below kDefaultRainbow: both are filled at start-up in order of definition, and this
// one copies the other.
std::vector<ColorValue> g_colors(kDefaultRainbow.begin(), kDefaultRainbow.end());

// The caller holds g_lock; taking it again here would deadlock, as std::mutex is not recursive.
void EnsureLocked() {
  if (g_colors.empty()) g_colors.push_back(0);
}

}  // namespace

const std::array<ColorValue, kDefaultRainbowSize>& DefaultRainbow() { return kDefaultRainbow; }

ColorValue RainbowColor(int branch) {
  std::lock_guard<std::mutex> hold(g_lock);
  EnsureLocked();
  // With 64 colours, branch 70 gets entry 70 % 64 = 6; a negative branch gets entry 0.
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
  // A section without a "Color" line still replaces the list, leaving a single black entry.
  SetRainbowColors(colors);
  return file.status;
}

}  // namespace orvx
