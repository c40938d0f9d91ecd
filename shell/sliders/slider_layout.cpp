/*
 * Computes slider bar geometry from the client area, line height and text widths, with separate
 * rules for upright and lying bars.
 */
#include "shell/sliders/slider_layout.h"

#include <algorithm>

namespace orvx {

SliderRect SliderControlRect(const SliderRect& client, int lineHeight, const SliderTextWidths& widths) {
  const int L = lineHeight;
  if (SliderBarVertical(client.Width(), client.Height()))
    return {client.left + 8, client.top + 3 * L + 4, client.left + 30, client.bottom - L - 4};
  SliderRect r;
  r.left = client.left + widths.min + 4;
  r.right = client.right - widths.max - 4;
  // Without room for a text line above, the control is aligned to the bottom edge instead.
  r.top = client.top + L > client.bottom ? client.bottom - kSliderControlThickness : client.top + L;
  r.bottom = r.top + kSliderControlThickness;
  return r;
}

int SliderVerticalWidth(int frame, const SliderTextWidths& w) {
  return 2 * frame + std::max({30, w.min, w.max, w.value, w.name});
}

void NormalizeSliderFloatSize(int* width, int* height, int lineHeight, int frame, const SliderTextWidths& w) {
  const int L = lineHeight;
  // A lying bar has a fixed height: line height 16 and frame 4 give 16 + 22 + 8 = 46. Only its
  // width can grow.
  if (*width > *height) {
    *height = L + std::max(L, kSliderControlThickness) + 2 * frame;
    *width = std::max(*width, w.min + w.max + 2 * frame + 50);
  } else {
    *width = SliderVerticalWidth(frame, w);
    *height = std::max(*height, 4 * L + 2 * frame + 50);
  }
}

}  // namespace orvx
