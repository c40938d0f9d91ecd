/*
 * Holds three independent rules for the tabbed bar: page placement, the fit-width toggle and key
 * routing. Only ToggleFitWidth changes anything, namely the caller's state.
 */
#include "shell/bars/tab_bar_layout.h"

namespace orvx {

namespace {
constexpr int kVkReturn = 0x0D, kVkControl = 0x11, kVkMenu = 0x12, kVkSpace = 0x20;
constexpr int kVkF1 = 0x70, kVkF24 = 0x87;
}  // namespace

TabPageLayout LayoutTabPages(int clientWidth, int clientHeight, TabSide side, int strip, int vertDockWidth) {
  const bool vertical = side == TabSide::Left || side == TabSide::Right;
  TabPageLayout page;
  // The strip is taken from one dimension only. A 300 by 200 client with a 20 pixel strip on top
  // gives a 291 by 169 page at 4,26.
  page.width = clientWidth - (vertical ? strip : 0) - (vertical ? 11 : 9);
  page.height = clientHeight - (vertical ? 0 : strip) - (vertical ? 9 : 11);
  page.borderAllowance = vertDockWidth - page.width;
  page.x = side == TabSide::Left ? strip + 6 : 4;
  page.y = side == TabSide::Top ? strip + 6 : 4;
  return page;
}

int ToggleFitWidth(FitWidthState& state, int width, bool hasView, int preferredWidth, int frameWidth) {
  if (width == state.fitted) {
    if (state.remembered < frameWidth - 20) return state.remembered;
  } else if (width == state.remembered) {
    // The fitted width is stored even if the frame is too narrow for it, in which case the current
    // width is returned.
    state.fitted = hasView ? preferredWidth + state.borderAllowance + 8 : 50;
    if (state.fitted < frameWidth - 20) return state.fitted;
  }
  return width;
}

bool DispatchKeyDirectly(const KeyFacts& k) {
  if (k.key == kVkMenu || k.systemKey) return false;
  if (k.key >= kVkF1 && k.key <= kVkF24) return false;
  // Control alone is refused too, since it is none of the four editing keys.
  if (k.key == kVkControl || k.controlHeld) {
    const bool editKey = k.key == 'C' || k.key == 'V' || k.key == 'X' || k.key == 'Z';
    return k.editWindow && editKey && !k.altHeld && !k.shiftHeld;
  }
  if ((k.key == kVkReturn || k.key == kVkSpace) && !k.editWindow) return false;
  return true;
}

}  // namespace orvx
