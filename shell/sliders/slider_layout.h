// The geometry of a slider bar in its client pixels: which way it lies,
// where its slider control sits, and the sizes it takes floating and
// docked. Text widths come from the bar's font (measured by the caller):
// L is the line height, F the frame width.
#pragma once

#include "shell/sliders/slider_values.h"

namespace orvx {

// Widths of the min, max and value texts and of the display name.
struct SliderTextWidths {
  int min = 0, max = 0, value = 0, name = 0;
};

inline constexpr int kSliderMinimumLength = 38;
inline constexpr int kSliderControlThickness = 22;

// Vertical when the client area is narrower than tall.
inline bool SliderBarVertical(int width, int height) { return width < height; }
// The slider control's rectangle (right and bottom exclusive).
SliderRect SliderControlRect(const SliderRect& client, int lineHeight, const SliderTextWidths& widths);
// The vertical width: 2F + the largest of 30 and the texts.
int SliderVerticalWidth(int frame, const SliderTextWidths& widths);
// The floating size normalised for its orientation (width, height in out).
void NormalizeSliderFloatSize(int* width, int* height, int lineHeight, int frame,
                              const SliderTextWidths& widths);
// A length dragged in one direction stops at the minimum.
inline int SliderDraggedLength(int length) {
  return length < kSliderMinimumLength ? kSliderMinimumLength : length;
}

}  // namespace orvx
