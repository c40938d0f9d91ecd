// The tabbed sizing bar's rules without windows: where its pages go inside
// the tab control, the fit-width toggle and which keys go straight to the
// focused control of a page.
#pragma once

#include "core/commands/command_ids.h"

namespace orvx {

inline constexpr int kTabBarTabsId = 18350;
inline constexpr int kTabBarImagesId = 18351;

enum class TabSide { Top, Bottom, Left, Right };

struct TabPageLayout {
  int x = 0, y = 0, width = 0, height = 0;
  int borderAllowance = 0;  // the vertical-dock width minus the page width
};
// `strip` is the tab rows times the first item's height (horizontal tabs)
// or width (vertical tabs).
TabPageLayout LayoutTabPages(int clientWidth, int clientHeight, TabSide side, int strip, int vertDockWidth);

// The fit-width toggle: the new vertical-dock width (unchanged when neither
// rule applies); `fitted` is updated when the width fits the view.
struct FitWidthState {
  int remembered = 0;  // the user's width
  int fitted = 0;      // the width last fitted to the page
  int borderAllowance = 0;
};
int ToggleFitWidth(FitWidthState& state, int vertDockWidth, bool hasView, int preferredWidth, int frameWidth);

// Whether a key message goes straight to its window. `key` is a virtual-key
// code; `editWindow` tells whether the window is an edit field.
struct KeyFacts {
  int key = 0;
  bool systemKey = false;  // a system key message (Alt held or F10)
  bool controlHeld = false;
  bool altHeld = false;
  bool shiftHeld = false;
  bool editWindow = false;
};
bool DispatchKeyDirectly(const KeyFacts& facts);

}  // namespace orvx
