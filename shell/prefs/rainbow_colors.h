// The rainbow colours: the list of colours handed out in turn to the
// branches of a curve drawn in rainbow mode (one branch per stepping or
// Monte Carlo case), kept in the settings file's section "Rainbow". The
// drawing layer makes pens and brushes from these colours where it paints.
#pragma once

#include <array>
#include <vector>

#include "core/profile/palette.h"

namespace orvx {

class CProfileFile;

inline constexpr int kDefaultRainbowSize = 64;
const std::array<ColorValue, kDefaultRainbowSize>& DefaultRainbow();

// The colour of branch i (i >= 0): entry i modulo the list's length. An
// empty list first gets one black entry.
ColorValue RainbowColor(int branch);
// A copy of the list, and the list replaced (as the preferences page does
// on OK and Cancel); an empty list becomes one black entry.
std::vector<ColorValue> RainbowColors();
void SetRainbowColors(const std::vector<ColorValue>& colors);
// The factory list.
void ResetRainbowColors();
// One black entry when the list is empty.
void EnsureRainbowColors();

// One "Color" line per entry, or the list read back from every "Color" line.
int RainbowSectionHandler(CProfileFile& file);

}  // namespace orvx
