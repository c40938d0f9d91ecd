// What a refresh of the circuit window does for a set of hint bits, in
// order. The window layer runs the steps against its panes; planning them
// apart keeps the bit rules testable without a window.
#pragma once

#include <vector>

namespace orvx {

// Hint bits of a circuit-window refresh.
inline constexpr int kHintPaintPanes = 0x8;
inline constexpr int kHintCacheRanges = 0x10;
inline constexpr int kHintInContext = 0x20;
inline constexpr int kHintUpdateNodes = 0x400;
inline constexpr int kHintClearRanges = 0x800;
inline constexpr int kHintRecacheAfter = 0x1000;
inline constexpr int kHintOverlay1 = 0x2000;
inline constexpr int kHintOverlay2 = 0x4000;
inline constexpr int kHintFullPaint = 0x8000;
inline constexpr int kHintRefreshValues = 0x10000;
inline constexpr int kHintWireCleanUp = 0x20000;
inline constexpr int kHintKeepCursor = 0x40000;
inline constexpr int kHintPaintMode0 = 0x100000;
inline constexpr int kHintPaintMode2 = 0x200000;
inline constexpr int kHintPaintMode4 = 0x400000;
inline constexpr int kHintPaintMode0After = 0x800000;

enum class RefreshStep {
  RequestWireCleanUp,
  ClearTitleRelayout,
  UpdateNodes,
  CacheObjectRanges,
  ClearObjectRanges,
  SetRefreshFlag,
  TakeContext,     // hide the selection marks (and the cursor overlay unless kept)
  RefreshValues,   // grid-text formulas and the live display
  RedrawOverlay1,
  RedrawOverlay2,
  PaintPanes,
  RecacheAfterPaint,
  RedrawOverlay3,
  ReleaseContext,  // show the cursor overlay (unless kept) and the marks again
  ClearRefreshFlag,
};

// The view and document state the bit rules read.
struct RefreshState {
  int paintMode = 0;
  bool secondPaintFlag = false;
  bool borderShown = false;           // border or title block shown
  bool titleRelayoutPending = false;
  bool nodesNeedUpdate = false;
  bool formulaRefreshPending = false;
};

struct RefreshPlan {
  std::vector<RefreshStep> steps;
  int hints = 0;           // the bits after the rules replaced some
  int paintMode = 0;       // during the refresh
  int paintModeAfter = 0;  // once it is done
  bool fullPanePaint = false;
  bool keepCursor = false;
};

RefreshPlan PlanRefresh(int hints, const RefreshState& state);

}  // namespace orvx
